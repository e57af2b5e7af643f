// frmCounter: the pending-task list, its timers and its context menu.
#include "frmcounter.h"
#include "counterclock.h"
#include "elapsed.h"
#include "modcode.h"
#include "tasklistmodel.h"
#include "prompter.h"
#include "vbruntime.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>

namespace timekeeper {

namespace {

// Keeps the pending-task list in step with the stored time entries and turns ticks, clicks and
// menu choices into database calls. Fill_Tarefas reloads the model and measures the gap between
// the server and workstation clocks; Timer1_Timer then derives each running row's elapsed text
// from the adjusted start. A tick goes through startTask and an untick through stopRow, and both
// find rows by key because a refill replaces them. Mouse and focus events arrive through
// eventFilter. A key holds one leading character before the task id, which taskIdOf drops: "x12"
// gives 12.
qint32 taskIdOf(const QString& key)
{
    return key.mid(1).toInt();
}

} // namespace

void FrmCounter::Fill_Tarefas(qint32 tarefaId)
{
    Tasks->clear();
    QVector<TaskRow> rows;
    const DbError error = ReadTasks(conn(), State().CurrentAdvogado_ID, &rows);
    // The difference between the two clocks becomes the offset: server 10:05 against workstation
    // 10:00 gives +300000 ms, and a run stored as 10:04 becomes 09:59 here, one minute elapsed.
    // Without a server time the offset is 0 and starts stay as stored.
    const QDateTime workstation = Clock().Workstation();
    const QDateTime server = GetServerDate(conn());
    // The display runs on the workstation's clock; runs started on the server's clock are moved onto it.
    m_offsetMs = server == qv::NoDate() ? 0 : workstation.msecsTo(server);
    PaintTasks(rows, FXEscondidas->isChecked(), server);
    QVector<TaskListModel::Row> out;
    out.reserve(rows.size());
    int select = -1;
    for (int i = 0; i < rows.size(); ++i) {
        TaskListModel::Row r;
        r.task = rows.at(i);
        if (r.task.start.isValid())
            r.startWs = r.task.start.addMSecs(-m_offsetMs);
        // A nonzero id picks that task even when it is not running; with 0 the choice falls to a
        // ticked row, if there is one.
        if (r.task.tarefaId == tarefaId)
            select = i;
        if (r.task.ticked && tarefaId == 0)
            select = i; // with several running tasks the last one ends up selected
        out.append(r);
    }
    Tasks->setRows(std::move(out));
    if (select >= 0)
        selectTask(select);
    // Reported last, so the list and the clock offset are already in place by then.
    if (error)
        report(QStringLiteral("Startup"), error);
}

void FrmCounter::selectTask(int row)
{
    const QModelIndex index = Tasks->index(row, 0);
    ListView1->setCurrentIndex(index);
    ListView1->scrollTo(index);
}

int FrmCounter::SelectedTask() const
{
    const QModelIndex index = ListView1->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void FrmCounter::listItemCheck(int row, bool checked)
{
    const QString key = Tasks->row(row).task.key;
    if (checked) {
        startTask(key);
        return;
    }
    // Unticked before the stop, which may refill the list and make this row number outdated.
    Tasks->setTicked(row, false);
    stopRow(key, true);
}

void FrmCounter::startTask(const QString& key)
{
    const QString procedure = QStringLiteral("ListView1_ItemCheck");
    if (!FXMultitarefa->isChecked()) {
        // One task at a time: every other running task of the list stops first.
        QStringList others;
        // Only rows with an entry id have a run to close. Their keys are gathered first, because
        // stopRow refills the list and would upset a loop over row numbers.
        for (int r = 0; r < Tasks->rowCount(); ++r) {
            const TaskListModel::Row& row = Tasks->row(r);
            if (row.task.key != key && row.task.ticked && !row.task.entryId.trimmed().isEmpty())
                others << row.task.key;
        }
        for (const QString& other : std::as_const(others)) {
            int r = Tasks->findKey(other);
            // Checked again, since the refill after an earlier stop may have dropped this task or
            // shown it as stopped.
            if (r < 0 || !Tasks->isTicked(r) || Tasks->row(r).task.entryId.trimmed().isEmpty())
                continue;
            // A failed stop abandons the start, which keeps a second run from opening beside one
            // still active.
            if (!stopRow(other, true))
                return;
            r = Tasks->findKey(other);
            if (r >= 0)
                Tasks->setTicked(r, false);
        }
    }
    const qint32 id = taskIdOf(key);
    const StartOutcome o = StartTimer(conn(), id, State().CurrentAdvogado_ID, Clock());
    if (o.failed()) {
        report(procedure, {o.errorNumber, o.message});
        return;
    }
    switch (o.result) {
    case StartOutcome::LookupFailed: {
        qv::MsgBox(LookupMessage(o.failedStep), qv::Mb::OkOnly | qv::Mb::Critical, kAppTitle);
        const int r = Tasks->findKey(key);
        if (r >= 0)
            Tasks->setTicked(r, false);
        return;
    }
    case StartOutcome::Adopted:
    case StartOutcome::Stale:
        // Another counter started it, or the work left this lawyer: the list shows how things stand.
        Fill_Tarefas(id);
        break;
    case StartOutcome::Started: {
        const int r = Tasks->findKey(key);
        // The task may have left the list while others were being stopped, so there is no row to
        // update in place.
        if (r < 0) {
            Fill_Tarefas(id);
            break;
        }
        // No offset is needed here, because Timer1_Timer measures against the same workstation
        // clock.
        const QDateTime now = Clock().Workstation();
        Tasks->setTicked(r, true);
        Tasks->setRunning(r, now, qv::Format(now, QStringLiteral("dd-mm-yyyy Hh:Nn:Ss")), QString::number(o.id));
        break;
    }
    }
    Timer1->start(1000);
}

// Closes the row's open entry and returns false only when the stop failed, which makes startTask
// give up. A key no longer listed or a blank entry id counts as success, as there is nothing to
// stop. With refill set, Closed and Stale reload the list with this task selected.
bool FrmCounter::stopRow(const QString& key, bool refill)
{
    const int r = Tasks->findKey(key);
    if (r < 0)
        return true;
    const QString entry = Tasks->row(r).task.entryId.trimmed();
    if (entry.isEmpty())
        return true;
    const StopOutcome o = StopTimer(conn(), entry.toInt(), Clock());
    if (o.failed()) {
        report(QStringLiteral("ListView1_ItemCheck"), {o.errorNumber, o.message});
        return false;
    }
    switch (o.result) {
    case StopOutcome::NoEntry:
    case StopOutcome::Deleted:
        return true;
    case StopOutcome::Stale:
        // Closed elsewhere meanwhile: nothing is stored, the list shows the entry as it is.
        if (refill)
            Fill_Tarefas(taskIdOf(key));
        return true;
    case StopOutcome::Closed:
        if (refill) {
            Fill_Tarefas(taskIdOf(key));
            if (isVisible())
                ListView1->setFocus();
        }
        return true;
    }
    return true;
}

void FrmCounter::Timer1_Timer()
{
    if (!isVisible() || Tasks->rowCount() == 0)
        return;
    const QDateTime now = Clock().Workstation();
    for (int r = 0; r < Tasks->rowCount(); ++r) {
        const TaskListModel::Row& row = Tasks->row(r);
        if (!row.task.ticked) {
            // Written only on a change, so idle rows are not rewritten at every tick of the timer.
            if (row.contador != QLatin1String("..."))
                Tasks->setContador(r, QStringLiteral("..."), false);
            continue;
        }
        // Both times lie on the workstation's clock, so a plain difference works: 90500 ms gives
        // 90 seconds. A ticked row without a valid start counts as 0 seconds.
        const qint64 seconds = row.startWs.isValid() ? row.startWs.msecsTo(now) / 1000 : 0;
        Tasks->setContador(r, ElapsedText(seconds), true);
    }
}

// Marks that the press hit a row, which listMouseUp reads on release, and makes mnEsconder offer
// the opposite of the row's hidden state.
void FrmCounter::itemClick(int row)
{
    m_itemClickMark = true;
    const bool hidden = Tasks->row(row).task.hiddenFlag != QLatin1String("0");
    Action(QStringLiteral("mnEsconder"))->setText(hidden ? QStringLiteral("Tornar visível") : QStringLiteral("Esconder"));
}

void FrmCounter::listMouseUp(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button == Qt::RightButton) {
        for (const char* name : {"mnListAbrir", "mnListLancamento", "mnListRemover", "mnListTerminar", "mnListAbrirRelated"})
            Action(QString::fromLatin1(name))->setEnabled(m_itemClickMark);
        mnList->popup(globalPos);
    }
    // Cleared on every release, whichever the button, so a later click on empty space does not
    // inherit an earlier hit.
    m_itemClickMark = false;
}

bool FrmCounter::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ListView1->viewport()) {
        auto* me = static_cast<QMouseEvent*>(e);
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            // The filter sees the press before the view does, so the current index may still be
            // the old row; the mouse position gives the right one.
            const QModelIndex index = ListView1->indexAt(me->position().toPoint());
            if (index.isValid())
                itemClick(index.row());
            break;
        }
        case QEvent::MouseButtonRelease:
            listMouseUp(me->button(), me->globalPosition().toPoint());
            break;
        case QEvent::MouseButtonDblClick:
            if (Tasks->rowCount() > 0)
                mnListAbrir_Click();
            break;
        default:
            break;
        }
    } else if (watched == ListView2->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        listView2DblClick();
    } else if ((watched == FXData_Inicio || watched == FXData_Fim) && e->type() == QEvent::FocusOut) {
        fxDataLostFocus();
    }
    return QWidget::eventFilter(watched, e);
}

void FrmCounter::fxEscondidasClick()
{
    Fill_Tarefas(0);
}

void FrmCounter::mnEsconderClick()
{
    const int r = SelectedTask();
    if (Tasks->rowCount() == 0 || r < 0)
        return;
    const TaskRow task = Tasks->row(r).task;
    const bool hidden = task.hiddenFlag != QLatin1String("0");
    const DbError e = SetHidden(conn(), task.tarefaId, !hidden);
    if (e) {
        report(QStringLiteral("mnEsconder_Click"), e);
        return;
    }
    // A task made visible again stays selected. One just hidden may no longer be listed, so the
    // refill gets 0 and the first row is selected.
    if (hidden) {
        Fill_Tarefas(task.tarefaId);
        return;
    }
    Fill_Tarefas(0);
    if (Tasks->rowCount() > 0)
        selectTask(0);
}

void FrmCounter::mnListTerminarClick()
{
    const int r = SelectedTask();
    if (Tasks->rowCount() == 0 || r < 0)
        return;
    if (Tasks->isTicked(r)) {
        qv::MsgBox(QStringLiteral("Não pode finalizar esta tarefa sem primeiro terminar o contador activo."),
                   qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return;
    }
    if (qv::MsgBox(QStringLiteral("Deseja registar esta tarefa como concluída?"), qv::Mb::YesNo | qv::Mb::Question,
                   QStringLiteral("Terminar Tarefa"))
        != qv::Mb::Yes)
        return;
    const QString key = Tasks->row(r).task.key;
    const DbError e = FinishTask(conn(), taskIdOf(key));
    if (e) {
        report(QStringLiteral("mnListTerminar_Click"), e);
        return;
    }
    Tasks->removeRowAt(Tasks->findKey(key));
}

} // namespace timekeeper
