// frmCounter: the tab strip, the lawyer's statistics and his totals per dossier.
#include "frmcounter.h"
#include "elapsed.h"
#include "modcode.h"
#include "statslistmodel.h"
#include "modcontrols.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeView>

namespace timekeeper {

// Switches between three lists that share one window and fills the two statistics lists on demand.
// A tab change shows the matching list and its controls, then reads tab 1 or 2 afresh for the
// current lawyer and the two dates; a date box losing focus refills the shown list the same way.
// Both fills empty their model, read rows with a sum of minutes, and write that sum to the shared
// FXTotal box.
void FrmCounter::tabStrip1Click()
{
    const int tab = TabStrip1->currentIndex();
    const bool tasks = tab == 0;
    FXMultitarefa->setVisible(tasks);
    FXEscondidas->setVisible(tasks);
    ListView1->setVisible(tasks);
    ListView2->setVisible(tab == 1);
    ListView3->setVisible(tab == 2);
    Frame3->setVisible(!tasks);
    if (tab == 1)
        Fill_Lancamentos(0);
    else if (tab == 2)
        Fill_Lancamentos_Totais(0);
}

void FrmCounter::refillShownTab()
{
    switch (TabStrip1->currentIndex()) {
    case 0: Fill_Tarefas(0); break;
    case 1: Fill_Lancamentos(0); break;
    case 2: Fill_Lancamentos_Totais(0); break;
    default: break;
    }
}

void FrmCounter::fxDataLostFocus()
{
    // The pending tasks are read without a period, so leaving a date box matters only on the other
    // tabs.
    if (TabStrip1->currentIndex() != 0)
        refillShownTab();
}

void FrmCounter::Fill_Lancamentos(qint32 lancamentoId)
{
    // Emptied before the read, so a failed query leaves a blank list rather than rows of an
    // earlier period or lawyer.
    Statistics->setRows({});
    QVector<StatsRow> rows;
    double minutes = 0;
    const DbError e = ReadStatistics(conn(), State().CurrentAdvogado_ID, FXData_Inicio->date(), FXData_Fim->date(), &rows, &minutes);
    if (e) {
        report(QStringLiteral("Fill_Lancamentos"), e, true);
        return;
    }
    Statistics->setRows(std::move(rows));
    const int r = Statistics->findKey(QStringLiteral("#") + QString::number(lancamentoId));
    if (r >= 0) {
        ListView2->setCurrentIndex(Statistics->index(r, 0));
        ListView2->scrollTo(Statistics->index(r, 0));
    }
    modControls::LoadControl(FXTotal, MinutesToHours(minutes), 2);
}

void FrmCounter::Fill_Lancamentos_Totais(qint32 id)
{
    Q_UNUSED(id);
    Totals->setRows({});
    QVector<StatsRow> rows;
    double minutes = 0;
    const DbError e = ReadTotals(conn(), State().CurrentAdvogado_ID, FXData_Inicio->date(), FXData_Fim->date(), &rows, &minutes);
    if (e) {
        report(QStringLiteral("Fill_Lancamentos_Totais"), e, true);
        return;
    }
    Totals->setRows(std::move(rows));
    modControls::LoadControl(FXTotal, MinutesToHours(minutes), 2);
}

} // namespace timekeeper
