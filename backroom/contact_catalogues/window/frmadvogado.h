#pragma once
/** @file frmAdvogado, "Definições de Advogado": a lawyer (contact, price per minute, available flag),
 *  modeless and owned by the console. The contact is only picked ("Procurar": the older search server
 *  with "CCC01"); OK saves and refreshes the console's lawyers while it shows them. */
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QToolBar;

namespace qv::contactcat {

class frmAdvogado : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
    Q_PROPERTY(qint32 ID MEMBER m_id)
public:
    explicit frmAdvogado(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Toolbar2_ButtonClick();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    bool m_priceTyped = false;
    QLineEdit* m_contacto;
    QLineEdit* m_preco;
    QCheckBox* m_activo;
    QToolBar* m_toolbar;
};

} // namespace qv::contactcat
