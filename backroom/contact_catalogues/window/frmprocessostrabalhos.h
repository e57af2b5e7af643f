#pragma once
/** @file frmProcessosTrabalhos, "Definições de Trabalhos": a work type and its ordered definitions,
 *  modeless and owned by the console. "+" appends as typed; "Abrir" (or a double click) and "-" act on
 *  the first entry equal to the selected text. OK writes the type and the whole list in one transaction
 *  and refreshes the console's work types while it shows them. */
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QListWidget;

namespace qv::contactcat {

class frmProcessosTrabalhos : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
    Q_PROPERTY(qint32 Tipo_ID MEMBER m_id)
public:
    explicit frmProcessosTrabalhos(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void List1_Adicionar_Click();
    Q_INVOKABLE void List1_Abrir_Click();
    Q_INVOKABLE void List1_Remover_Click();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    int firstEqualToSelected() const;

    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    QLineEdit* m_descrit;
    QListWidget* m_list;
};

} // namespace qv::contactcat
