#pragma once
/** @file frmRelacoes, "Tipo de Relação entre Contactos": a relation type (description and the three kinds
 *  of contacts it links), modal without owner. OK refuses a type with no kind ticked, saves, and asks the
 *  console (MainForm, while it shows the relation types) to refresh the item or the whole list. */
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;

namespace qv::contactcat {

class frmRelacoes : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* MainForm READ mainForm WRITE setMainForm)
    Q_PROPERTY(qint32 Tipo_ID MEMBER m_id)
public:
    explicit frmRelacoes(QWidget* parent = nullptr);
    QObject* mainForm() const { return m_main; }
    void setMainForm(QObject* o) { m_main = o; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click() { reject(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    QLineEdit* m_text;
    QCheckBox* m_checks[3];
};

} // namespace qv::contactcat
