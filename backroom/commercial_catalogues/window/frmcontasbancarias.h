#pragma once
/** @file frmContasBancarias, "Conta Bancária": the bank account editor, modeless without owner (the
 *  console stays enabled; several may be open). Paint() locks the bank fields while a warehouse is
 *  chosen. The save (engine: SaveAccount) needs the policy "#2303" and refreshes the console's list. */
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;

namespace qv::catalogs {

class frmContasBancarias : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ parentForm WRITE setParentForm)
    Q_PROPERTY(bool IsNew MEMBER m_isNew)
    Q_PROPERTY(qint32 Conta_ID MEMBER m_id)
public:
    explicit frmContasBancarias(QWidget* parent = nullptr);
    QObject* parentForm() const { return m_parent; }
    void setParentForm(QObject* o) { m_parent = o; }
    qint32 Conta_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    /** Locks or frees the bank, account number and NIB by the warehouse choice (not a repaint). */
    Q_INVOKABLE void Paint();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QVariantHash values() const;

    QPointer<QObject> m_parent;
    bool m_isNew = false;
    qint32 m_id = 0;
    bool m_loaded = false;
    QComboBox *m_tipo, *m_banco, *m_armazem, *m_utilizador;
    QLineEdit *m_code, *m_descrit, *m_contaNo, *m_nib, *m_saldo;
    QCheckBox *m_inactivo, *m_protected;
    QDateTimeEdit *m_saldoData, *m_dataClosed;
};

} // namespace qv::catalogs
