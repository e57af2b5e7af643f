#pragma once
/** @file frmCentroCusto, "Centro de Custo", and frmCentroCustoGrupo, "Centro de Custo (Grupo)": one cost
 *  centre or group, opened by the console's "&Novo"/"&Abrir" on their nodes, modeless over the console.
 *  After a save each refills the console's list (when it still shows the node) with the row selected. */
#include "catalogueeditor.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;

namespace qv::catalogs {

class frmCentroCusto : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Centro_ID MEMBER m_id)
public:
    explicit frmCentroCusto(QWidget* parent = nullptr);
    qint32 Centro_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit *m_codigo, *m_descrit;
    QComboBox* m_grupo;
    QDateTimeEdit *m_inicio, *m_fim;
};

class frmCentroCustoGrupo : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Grupo_ID MEMBER m_id)
public:
    explicit frmCentroCustoGrupo(QWidget* parent = nullptr);
    qint32 Grupo_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

private:
    QLineEdit *m_codigo, *m_descrit;
};

/** Registers both editors in the back-office window registry. */
void RegisterCostCentreForms();

} // namespace qv::catalogs
