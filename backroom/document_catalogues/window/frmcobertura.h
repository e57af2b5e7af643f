#pragma once
/** @file frmCobertura, "Cobertura (Plano de Saúde)": one main coverage of the health plan (number,
 *  description, group limits) with the list of its sub-coverages, opened by the console's "&Novo"/"&Abrir"
 *  on "t_saude_plafonds"; and frmCobertura_Sub, one sub-coverage, opened by the coverage editor's toolbar.
 *  Both are modeless; the sub-coverage editor holds its opener weakly and refreshes its list after a save. */
#include "catalogueeditor.h"

class QLineEdit;
class QToolBar;
class QTreeView;

namespace qv::console {
class ConsoleListModel;
}

namespace qv::catalogs {

class frmCobertura : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Rubrica_ID MEMBER m_id)
public:
    explicit frmCobertura(QWidget* parent = nullptr);
    qint32 Rubrica_ID() const { return m_id; }
    qv::console::ConsoleListModel& list() { return *m_list; }
    QTreeView* ListView1() const { return m_view; }
    /** Selects the row with that key and scrolls to it; false when it is not listed. */
    bool SelectKey(const QString& key);

    Q_INVOKABLE void Fill_Coberturas();
    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }
    /** "adicionar", "abrir", "remover"; any other key does nothing. */
    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);

private:
    void openSub(qint32 id);
    QList<QLineEdit*> m_fields; ///< in CoverageColumns() order
    qv::console::ConsoleListModel* m_list;
    QTreeView* m_view;
    QToolBar* m_toolbar;
};

class frmCobertura_Sub : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Rubrica_ID MEMBER m_id)
    Q_PROPERTY(qint32 Rubrica_ID_Main MEMBER m_mainId)
public:
    explicit frmCobertura_Sub(QWidget* parent = nullptr);
    qint32 Rubrica_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

private:
    qint32 m_mainId = 0;
    QList<QLineEdit*> m_fields; ///< in SubCoverageColumns() order
};

/** Registers frmCobertura in the back-office window registry. */
void RegisterCoverageForms();

} // namespace qv::catalogs
