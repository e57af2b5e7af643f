#pragma once
/** @file The bank-file windows the console opens modeless: frmSIBSAEPS, "Ficheiro de Movimentos" (the
 *  Multibanco references file and its members listing), and frmDescontos, "Descontos no Vencimento"
 *  (the payroll-deduction file, its listing and check-up). */
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QKeyEvent;
class QTreeWidget;
class QPushButton;

namespace qv::fiscal {

struct PayrollRequest;

class frmSIBSAEPS : public QWidget {
    Q_OBJECT
public:
    explicit frmSIBSAEPS(QWidget* parent = nullptr);
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click() { close(); }
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command3_Click();

private:
    QDateTimeEdit *m_inicio, *m_fim;
    QComboBox* m_tipo;
};

class frmDescontos : public QWidget {
    Q_OBJECT
public:
    explicit frmDescontos(QWidget* parent = nullptr);
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click() { close(); }
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command3_Click();
    Q_INVOKABLE void Command4_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void listing(bool checkUp);
    PayrollRequest request() const;
    QDateTimeEdit *m_inicio, *m_fim;
    QComboBox *m_modo, *m_tipo;
    QTreeWidget* m_empresas;
};

} // namespace qv::fiscal
