#pragma once
/** @file frmTipoCusto, "Tipo de Custo": the cost type editor. Opened without owner by the console, which
 *  it disables until its unload calls Reactivate. A new cost type's blank row is made at load and deleted
 *  at every close that no successful OK preceded. */
#include <QDialog>
#include <QPointer>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;

namespace qv::catalogs {

class frmTipoCusto : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ parentForm WRITE setParentForm)
    Q_PROPERTY(bool IsNew MEMBER m_isNew)
    Q_PROPERTY(qint32 Custo_Tipo_ID MEMBER m_id)
public:
    explicit frmTipoCusto(QWidget* parent = nullptr);
    QObject* parentForm() const { return m_parent; }
    void setParentForm(QObject* o) { m_parent = o; }
    bool IsNew() const { return m_isNew; }
    qint32 Custo_Tipo_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QObject> m_parent;
    bool m_isNew = false;
    qint32 m_id = 0;
    bool m_loaded = false;
    QComboBox *m_grupo, *m_iva;
    QLineEdit *m_codigo, *m_descrit, *m_perc;
    QDateTimeEdit *m_inicio, *m_fim;
};

} // namespace qv::catalogs
