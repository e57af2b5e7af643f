#pragma once
/** @file frmTitulos, "Títulos": asks a title and its salutation for its opener. It checks and writes
 *  nothing: OK hides it with Cancelar False; "&Cancelar" and the close box hide it with Cancelar True.
 *  It never closes itself; the opener reads it and deletes it. */
#include <QDialog>

class QLineEdit;

namespace qv::contactcat {

class frmTitulos : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool Cancelar MEMBER m_cancelar)
public:
    explicit frmTitulos(QWidget* parent = nullptr);
    bool Cancelar() const { return m_cancelar; }
    QLineEdit* FXTitulo() const { return m_titulo; }
    QLineEdit* FXTitulo_Mailing() const { return m_mailing; }

    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override { Command2_Click(); }

private:
    bool m_cancelar = false;
    QLineEdit* m_titulo;
    QLineEdit* m_mailing;
};

} // namespace qv::contactcat
