#pragma once
/** @file frmCentroCusto, "Centro de Custo", and frmCentroCustoGrupo, "Centro de Custo (Grupo)": one cost
 *  centre or group, opened by the console's "&Novo"/"&Abrir" on their nodes, modeless over the console.
 *  After a save each refills the console's list (when it still shows the node) with the row selected. */
#include <QDialog>
#include <QPointer>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;

namespace qv::catalogs {

class frmCentroCusto : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 Centro_ID MEMBER m_id)
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
public:
    explicit frmCentroCusto(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    qint32 Centro_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    QLineEdit *m_codigo, *m_descrit;
    QComboBox* m_grupo;
    QDateTimeEdit *m_inicio, *m_fim;
};

class frmCentroCustoGrupo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 Grupo_ID MEMBER m_id)
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
public:
    explicit frmCentroCustoGrupo(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    qint32 Grupo_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    QLineEdit *m_codigo, *m_descrit;
};

/** Registers both editors in the back-office window registry. */
void RegisterCostCentreForms();

} // namespace qv::catalogs
