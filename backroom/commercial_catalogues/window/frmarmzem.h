#pragma once
/** @file frmArmzem, "Armazém": the warehouse editor. Opened without owner by the console, which it
 *  disables until its unload calls Reactivate. A new warehouse's row is made at load (the next MAX + 1
 *  id) and deleted at every close that no successful OK preceded. The stored synchronisation password is
 *  never shown: its box offers a placeholder and only a newly typed one is written. */
#include <QDialog>
#include <QHash>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv::catalogs {

class frmArmzem : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ parentForm WRITE setParentForm)
    Q_PROPERTY(bool IsNew MEMBER m_isNew)
    Q_PROPERTY(qint32 Armazem_ID MEMBER m_id)
public:
    explicit frmArmzem(QWidget* parent = nullptr);

    QObject* parentForm() const { return m_parent; }
    void setParentForm(QObject* o) { m_parent = o; }
    bool IsNew() const { return m_isNew; }
    qint32 Armazem_ID() const { return m_id; }
    bool HadStocks() const { return m_hadStocks; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* box(const char* name, const char* column);
    QCheckBox* check(const char* name, const char* column, const QString& caption);
    QVariantHash values() const;
    bool lastUpdateValid() const;

    QPointer<QObject> m_parent;
    bool m_isNew = false;
    qint32 m_id = 0;
    bool m_hadStocks = false;
    bool m_loaded = false;
    bool m_passwordTyped = false;
    bool m_blockClick = false;
    QHash<QString, QLineEdit*> m_boxes;    ///< column -> box
    QHash<QString, QCheckBox*> m_checks;   ///< column -> check box
    QLineEdit* m_lastUpdate = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace qv::catalogs
