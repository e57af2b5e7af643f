// frmCounter: the records around a task in the time counter editors, their call-back, and the works
// assigned to the lawyer.
#include "frmcounter.h"
#include "modcode.h"
#include "taskeditors.h"
#include "statslistmodel.h"
#include "tasklistmodel.h"
#include "components.h"
#include "modencriptserial.h"
#include "prompter.h"
#include "qvvariant.h"
#include <QTabBar>
#include <QTreeView>

namespace timekeeper {

using namespace qv::outside;

namespace {

// Opens the records around a task in outside editors, and assigns works to the lawyer or removes
// them. An editor command takes an id from the selected row or the wizard, reads what it needs
// from the database, creates an editor by class identity, logs it in and calls a member by name. A
// step that fails with an error is reported and ends the command. An editor that received this
// window as its caller can answer through RemoteKey, which refills the lists. Some editors are
// held in members, where the next one of the same kind replaces them.
const QString kBreak = QStringLiteral("\n\r\n\r");

// The variant carries a copy of the recordset pointer, not of the rows, so openRelated and
// listView2DblClick close the recordset only after the editor's member has returned.
QVariant recordArg(const qv::db::RecordsetPtr& rs)
{
    return QVariant::fromValue(rs);
}

/** A null id where a chain of records needs one: the runtime's "Invalid use of Null". */
DbError nullId()
{
    return {94, QStringLiteral("Uso inválido de Null")};
}

} // namespace

QObject* FrmCounter::newEditor(const QString& identity, const QString& procedure)
{
    qv::ComponentError err;
    QObject* editor = qv::Components::CreateObject(identity, &err);
    if (!editor)
        report(procedure, {err.number, err.description});
    return editor;
}

// Comes after creation and before the first working member. False means that the call itself
// failed and has been reported, so callers simply return.
bool FrmCounter::loginEditor(QObject* editor, const QString& procedure)
{
    // The answer of Login is not examined: the next member is called all the same.
    QVariantList args{State().CurrentUser, modEncriptSerial::EncriptSerial(State().CurrentPassword)};
    const qv::ComponentError err = qv::CallByName(editor, QStringLiteral("Login"), args);
    if (err) {
        report(procedure, {err.number, err.description});
        return false;
    }
    return true;
}

void FrmCounter::mnListAbrir_Click()
{
    openRelated(RecordTable::Task, QStringLiteral("ObjectOpen"), QStringLiteral("mnListAbrir_Click"));
}

// Follows the ids from the selected task to the wanted table, then reads that record and gives it
// to an editor. For a dossier, starting at task 57: the task's trabalho_id, say 12, leads to work
// 12, whose Processo_ID, say 5, names the dossier to open. A work needs one step of this, a task
// none.
void FrmCounter::openRelated(RecordTable table, const QString& member, const QString& procedure)
{
    const int row = SelectedTask();
    if (Tasks->rowCount() == 0 || row < 0)
        return;
    // Row keys carry one character before the number, and mid(1) drops it.
    const qint32 tarefaId = Tasks->row(row).task.key.mid(1).toInt();
    DbError e;
    QVariant id = tarefaId;
    // Task, then its work, then the work's dossier: a missing row gives 0, a null id stops the command.
    const RecordTable chain[] = {RecordTable::Task, RecordTable::Work};
    const char* const next[] = {"trabalho_id", "Processo_ID"};
    const int steps = table == RecordTable::Work ? 1 : table == RecordTable::Dossier ? 2 : 0;
    for (int i = 0; i < steps; ++i) {
        qv::db::RecordsetPtr rs = ReadRecord(conn(), chain[i], id.toInt(), &e);
        if (!rs) {
            report(procedure, e);
            return;
        }
        id = rs->EOF_() ? QVariant(0) : rs->Value(QString::fromLatin1(next[i]));
        rs->Close();
        // Tested before the next toInt, which would turn a null into 0 and pass it off as a
        // missing row.
        if (qv::IsEmptyOrNull(id)) {
            report(procedure, nullId());
            return;
        }
    }
    qv::db::RecordsetPtr rs = ReadRecord(conn(), table, id.toInt(), &e);
    if (!rs) {
        report(procedure, e);
        return;
    }
    if (rs->EOF_())
        return;
    const QString identity = table == RecordTable::Task ? kTaskEditorClass : table == RecordTable::Work ? kWorkEditorClass : kDossierEditorClass;
    // One member per kind keeps the editor alive after this method returns, as it may call
    // RemoteKey later. The old editor is replaced only once the new one exists, so a failed
    // creation leaves it in place.
    std::unique_ptr<QObject>& slot = table == RecordTable::Task ? m_taskEditor : table == RecordTable::Work ? m_workEditor : m_dossierEditor;
    QObject* editor = newEditor(identity, procedure);
    if (!editor)
        return;
    slot.reset(editor); // replaces (and releases) the previous one
    if (!loginEditor(editor, procedure))
        return;
    const QVariant key = table == RecordTable::Task ? rs->Value(QStringLiteral("tarefa_id")) : QVariant(id.toInt());
    QVariantList args{recordArg(rs), key, QString(), QString(), QVariant::fromValue<QObject*>(this), 0, 0, 0};
    const qv::ComponentError err = qv::CallByName(editor, member, args);
    rs->Close();
    if (err)
        report(procedure, {err.number, err.description});
}

void FrmCounter::mnListLancamentoClick()
{
    const QString procedure = QStringLiteral("mnListLancamento_Click");
    const int row = SelectedTask();
    if (Tasks->rowCount() == 0 || row < 0)
        return;
    const qint32 tarefaId = Tasks->row(row).task.key.mid(1).toInt();
    DbError e;
    // Two kinds of failure come back and both are tested before the ids are used: e is a database
    // error and goes to the report, while failedStep selects a message shown directly to the user.
    const TaskChain chain = ReadTaskChain(conn(), tarefaId, &e);
    if (e) {
        report(procedure, e);
        return;
    }
    if (chain.failedStep) {
        qv::MsgBox(LookupMessage(chain.failedStep), qv::Mb::OkOnly | qv::Mb::Critical, kAppTitle);
        return;
    }
    QObject* editor = newEditor(kEntryEditorClass, procedure);
    if (!editor)
        return;
    m_entryEditor.reset(editor);
    if (!loginEditor(editor, procedure))
        return;
    QVariantList args{chain.contactoId, chain.processoId, tarefaId, State().CurrentAdvogado_ID, QVariant::fromValue<QObject*>(this)};
    const qv::ComponentError err = qv::CallByName(editor, QStringLiteral("NovoLancamento"), args);
    if (err)
        report(procedure, {err.number, err.description});
}

void FrmCounter::mnLancamentoNovoClick()
{
    const QString procedure = QStringLiteral("mnLancamentoNovo_Click");
    // Held for this call alone and released on return, unlike the wizard in mnNovaTarefaClick. It
    // is given no caller window, and nothing is refilled here afterwards.
    std::unique_ptr<QObject> wizard(newEditor(kWizardClass, procedure));
    if (!wizard || !loginEditor(wizard.get(), procedure))
        return;
    QVariantList none;
    const qv::ComponentError err = qv::CallByName(wizard.get(), QStringLiteral("AssistenteLancamento"), none);
    if (err)
        report(procedure, {err.number, err.description});
}

void FrmCounter::listView2DblClick()
{
    const QString procedure = QStringLiteral("ListView2_DblClick");
    const QModelIndex current = ListView2->currentIndex();
    if (Statistics->rowCount() == 0 || !current.isValid())
        return;
    // The view shows the model directly, without a sorting proxy, so its row number is also the
    // index in rows().
    const qint32 id = Statistics->rows().at(current.row()).key.mid(1).toInt();
    DbError e;
    qv::db::RecordsetPtr rs = ReadRecord(conn(), RecordTable::Entry, id, &e);
    if (!rs) {
        report(procedure, e);
        return;
    }
    if (rs->EOF_())
        return;
    std::unique_ptr<QObject> editor(newEditor(kEntryEditorClass, procedure));
    if (!editor || !loginEditor(editor.get(), procedure))
        return;
    QVariantList args{recordArg(rs), rs->Value(QStringLiteral("lancamento_id")), QString(), QString(),
                      QVariant::fromValue<QObject*>(this), 0, 0, 0};
    const qv::ComponentError err = qv::CallByName(editor.get(), QStringLiteral("ObjectOpen"), args);
    rs->Close();
    if (err)
        report(procedure, {err.number, err.description});
}

// Decides by Flag and leaves both references unchanged. 4004 refills what the shown tab displays:
// the statistics with ID on tab 1, the tasks on tab 0, nothing on tab 2. ID names an entry there,
// so Fill_Tarefas gets 0. 4003 refills the tasks with ID as the task, and another flag does so
// with 0.
void FrmCounter::RemoteKey(qint32& ID, qint32& Flag)
{
    // Only refills lists; an error is not passed back to the editor that called.
    if (Flag == kFlagEntry) {
        if (TabStrip1->currentIndex() == 1) {
            Fill_Lancamentos(ID);
            if (isVisible())
                ListView2->setFocus();
        } else if (TabStrip1->currentIndex() == 0) {
            Fill_Tarefas(0);
        }
        return;
    }
    Fill_Tarefas(Flag == kFlagTask ? ID : 0);
    if (isVisible())
        ListView1->setFocus();
}

// ------------------------------------------------------------------------------------------- works

void FrmCounter::mnNovaTarefaClick()
{
    // The wizard picks the work and this window assigns it; 0 from AtribuirTrabalho means that
    // none was picked. The date check comes before AssignWork, so a refusal there leaves the work
    // unassigned.
    const QString procedure = QStringLiteral("mnNovaTarefa_Click");
    QObject* wizard = newEditor(kWizardClass, procedure);
    if (!wizard)
        return;
    m_wizard.reset(wizard);
    if (!loginEditor(wizard, procedure))
        return;
    QVariantList none;
    QVariant chosen;
    qv::ComponentError err = qv::CallByName(wizard, QStringLiteral("AtribuirTrabalho"), none, &chosen);
    if (err) {
        report(procedure, {err.number, err.description});
        return;
    }
    const qint32 trabalhoId = chosen.toInt();
    if (trabalhoId == 0)
        return;
    DbError e;
    const WorkInfo work = ReadWork(conn(), trabalhoId, &e);
    if (e) {
        report(procedure, e);
        return;
    }
    if (work.exists && work.judicialRule && !askWorkDates(work))
        return;
    switch (AssignWork(conn(), trabalhoId, State().CurrentAdvogado_ID, &e)) {
    case AssignOutcome::NoOpenTasks:
        qv::MsgBox(QStringLiteral("O trabalho selecionado não tem tarefas pendentes."), qv::Mb::OkOnly | qv::Mb::Information, kAppTitle);
        return;
    case AssignOutcome::Running:
        qv::MsgBox(QStringLiteral("O trabalho selecionado tem tarefas em curso.") + kBreak
                       + QStringLiteral("As tarefas em produção devem ser terminadas antes de as adicionar à sua lista."),
                   qv::Mb::OkOnly | qv::Mb::Information, kAppTitle);
        return;
    case AssignOutcome::Failed:
        report(procedure, e);
        return;
    case AssignOutcome::Assigned:
        Fill_Tarefas(0);
        return;
    }
}

bool FrmCounter::askWorkDates(const WorkInfo& work)
{
    const QString procedure = QStringLiteral("mnNovaTarefa_Click");
    const QString title = QStringLiteral("Atribuir Novo Trabalho");
    const QString again = QStringLiteral("Pretende indicar essas datas agora?");
    // The work editor is created even when the dates are set: one that cannot be created stops the assignment.
    std::unique_ptr<QObject> editor(newEditor(kWorkEditorClass, procedure));
    if (!editor)
        return false;
    if (work.datesSet)
        return true;
    if (qv::MsgBox(QStringLiteral("O trabalho selecionado é do tipo Judicial, e para poder continuar tem de indicar a Data Legal e "
                                  "o Prazo de Escritório.")
                       + kBreak + again,
                   qv::Mb::YesNo | qv::Mb::Question, title)
        != qv::Mb::Yes)
        return false;
    if (!loginEditor(editor.get(), procedure))
        return false;
    // Ends in three ways: the editor reports the dates as set, its call fails, or the user does
    // not answer Yes. Only the first gives true and lets the assignment go on.
    for (;;) {
        // The same recordset serves each round, so it is put back on its first row in case the
        // round before moved it.
        work.row->MoveFirst();
        QVariantList args{recordArg(work.row), work.row->Value(QStringLiteral("trabalho_id")), QString(), QString(),
                          QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
        QVariant set;
        const qv::ComponentError err = qv::CallByName(editor.get(), QStringLiteral("ObjectOpenModal"), args, &set);
        if (err) {
            report(procedure, {err.number, err.description});
            return false;
        }
        if (set.toBool())
            return true;
        if (qv::MsgBox(QStringLiteral("As datas de escritório e prazo legal não foram definidas, para continuar tem de registar "
                                      "estas datas.")
                           + kBreak + again,
                       qv::Mb::YesNo | qv::Mb::Question, title)
            != qv::Mb::Yes)
            return false;
    }
}

void FrmCounter::mnListRemoverClick()
{
    const QString procedure = QStringLiteral("mnListRemover_Click");
    const int row = SelectedTask();
    if (Tasks->rowCount() == 0 || row < 0)
        return;
    // A copy, because the message box runs an event loop in which a RemoteKey call can refill the
    // list and change the row.
    const TaskRow task = Tasks->row(row).task;
    if (qv::MsgBox(QStringLiteral("Deseja retirar o trabalho '") + task.trabalho + QStringLiteral("' das minhas tarefas pendentes?"),
                   qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Retirar Trabalho"))
        != qv::Mb::Yes)
        return;
    DbError e;
    // Only Removed refills the list. NoTask ends without a message, Running tells the user why
    // nothing was removed, and Failed goes to the report.
    switch (RemoveWork(conn(), task.tarefaId, &e)) {
    case RemoveOutcome::NoTask:
        return;
    case RemoveOutcome::Running:
        qv::MsgBox(QStringLiteral("O trabalho selecionado tem tarefas em curso.") + kBreak
                       + QStringLiteral("Os trabalhos com tarefas em produção não podem ser removidos das suas tarefas.") + kBreak
                       + QStringLiteral("Finalize primeiro as tarefas em produção."),
                   qv::Mb::OkOnly | qv::Mb::Information, kAppTitle);
        return;
    case RemoveOutcome::Failed:
        report(procedure, e);
        return;
    case RemoveOutcome::Removed:
        Fill_Tarefas(0);
        return;
    }
}

} // namespace timekeeper
