#pragma once
/** @file frmAdvogadosDespesas, "Tipos de Despesas": an expense type (description, price, calculation
 *  base), modeless and owned by the console. OK checks base then description, saves and refreshes the
 *  console's list (the saved row selected) while it shows the expense types. */
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;

namespace qv::contactcat {

class frmAdvogadosDespesas : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
    Q_PROPERTY(qint32 Preco_ID MEMBER m_id)
public:
    explicit frmAdvogadosDespesas(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    bool m_priceTyped = false;
    QLineEdit* m_descrit;
    QLineEdit* m_preco;
    QComboBox* m_base;
};

} // namespace qv::contactcat
