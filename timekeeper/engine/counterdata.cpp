// What the counter reads and writes on the working connection.
#include "counterdata.h"
#include "counterclock.h"
#include "elapsed.h"
#include "currency.h"
#include "moddata.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include <QSet>

namespace timekeeper {

namespace {

using qv::db::Connection;
using qv::db::RecordsetPtr;

// Prefers the newest entry of the connection's error list when it carries a number, and otherwise
// falls back on the error text under ErrCommand, with a fixed sentence if that is empty too. Call
// it before running anything else on the connection, which could replace the error.
DbError lastError(const Connection& c)
{
    const QList<qv::db::Error> errors = c.Errors();
    if (!errors.isEmpty() && errors.last().number != 0)
        return {errors.last().number, errors.last().description};
    const QString text = c.LastErrorText();
    return {qv::db::ErrCommand, text.isEmpty() ? QStringLiteral("Erro de acesso à base de dados.") : text};
}

/** First column of the first row; Empty when there is no row; *error set on failure. */
QVariant scalar(Connection& c, const QString& sql, const QVariantList& params, DbError* error)
{
    bool ok = false;
    const QVariant v = c.Scalar(sql, params, &ok);
    // The error is left untouched on success, so a caller can pass the same DbError through
    // several reads and test it after each.
    if (!ok && error)
        *error = lastError(c);
    return v;
}

/** A whole-number id; 0 for Empty, Null or anything that is not a number. */
qint32 idOf(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Callers take 0 to mean that nothing was found, so a row whose id really is 0 would be
    // treated as missing.
    return ok ? qint32(n) : 0;
}

// The NoDate value, 01-01-1900, counts as no date, just like Empty and Null.
bool isDate(const QVariant& v)
{
    return !qv::IsEmptyOrNull(v) && !qv::IsNoDate(v);
}

/** A cell as ListField shows it: " " for Empty or Null; kind 1 "dd-mm-yyyy", 2 "#,##0.00;- #,##0.00",
 *  3 the text, 7 "dd-mm-yyyy Hh:Nn:Ss". */
QString cellText(const QVariant& v, int kind)
{
    if (qv::IsEmptyOrNull(v))
        return QStringLiteral(" ");
    switch (kind) {
    case 1:
    case 7:
        // A real date-time goes straight through Qt, whose pattern letters differ from those of
        // qv::Format below: in Qt MM is the month and mm the minutes, while Format takes mm for
        // the month and Nn for the minutes. Do not swap the patterns.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(kind == 1 ? QStringLiteral("dd-MM-yyyy") : QStringLiteral("dd-MM-yyyy HH:mm:ss"));
        return qv::Format(qv::IsDate(v) ? QVariant(qv::ToDate(v)) : v,
                          kind == 1 ? QStringLiteral("dd-mm-yyyy") : QStringLiteral("dd-mm-yyyy Hh:Nn:Ss"));
    case 2:
        return qv::Format(v, QStringLiteral("#,##0.00;- #,##0.00"));
    default:
        return modData::ValueText(v);
    }
}

QString field(const RecordsetPtr& rs, const char* name, int kind)
{
    return modData::ListField(rs, QString::fromLatin1(name), kind);
}

/** The lawyer's running entry on the task, 0 when none. */
qint32 runningEntry(Connection& c, qint32 tarefaId, qint32 lawyer, DbError* error)
{
    // An entry runs while inprogress is set and it has no end. A failed read also comes back as 0,
    // so callers must look at the error before trusting the id.
    return idOf(scalar(c,
                       QStringLiteral("SELECT lancamento_id FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE tarefa_id = ? "
                                      "AND advogado_id = ? AND inprogress <> 0 AND data_fim IS NULL"),
                       {tarefaId, lawyer}, error));
}

/** Locks the work's row until the transaction ends (a write that changes nothing); the number of rows. */
qint64 lockWork(Connection& c, qint32 trabalhoId)
{
    // Call it inside a transaction, or the lock ends with the statement. A negative result is a
    // failure, and 0 means there is no such work and nothing was locked.
    return c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos SET advogado_id = advogado_id WHERE trabalho_id = ?"),
                     {trabalhoId});
}

// Turns a day into one end of an inclusive range: 5 March 2025 gives 00:00:00 as the first bound
// and 23:59:59 as the last. A comparison with Null is never true in SQL, so one missing day is
// enough to empty the result.
QVariant dayBound(const QDate& day, const QTime& time)
{
    if (!day.isValid() || day == qv::NoDate().date())
        return QVariant(); // no date: binds Null, so nothing is in the range
    return QDateTime(day, time);
}

} // namespace

// ------------------------------------------------------------------------------------------- task list

DbError ReadTasks(Connection& c, qint32 lawyer, QVector<TaskRow>* rows)
{
    rows->clear();
    // NULLS FIRST is spelt out because PostgreSQL sorts nulls last by default and SQLite first,
    // and the list should have the same order on both. The order matters to PaintTasks too, which
    // changes shade whenever the work differs from the one before.
    RecordsetPtr rs = c.OpenRecordset(
        QStringLiteral("SELECT * FROM vwProcessos_Trabalhos_Tarefas WHERE closed = 0 AND advogado_id = ? ORDER BY "
                       "escondida NULLS FIRST, data_escritorio NULLS FIRST, trabalho_id NULLS FIRST, data NULLS FIRST, "
                       "processo_no_completo NULLS FIRST"),
        {lawyer});
    if (!rs)
        return lastError(c);
    // Columns looked up once; each cell as ListField shows it (" " for a missing field or a null).
    enum { Id, Descrit, Cliente, Total, Legal, Trabalho, Dossier, Escritorio, Inicio, Entry, Hidden, Running, Work, Count };
    // The names stand in the order of the enum above, and Count sizes both arrays, so a new column
    // has to be added at the same place in both.
    static const char* const names[Count] = {"tarefa_id", "descrit", "cliente", "total_tempo", "data_legal", "trabalho",
                                             "processo_no_completo", "data_escritorio", "data_inicio", "lancamento_id",
                                             "escondida", "inprogress", "trabalho_id"};
    int col[Count];
    for (int i = 0; i < Count; ++i)
        col[i] = rs->FieldIndex(QString::fromLatin1(names[i]));
    // A column the view does not have gives an empty value instead of an error, and cellText then
    // shows it as a blank.
    auto value = [&](int which) { return col[which] < 0 ? QVariant() : rs->Value(col[which]); };
    auto text = [&](int which, int kind) { return cellText(value(which), kind); };
    QSet<qint32> seen;
    for (; !rs->EOF_(); rs->MoveNext()) {
        TaskRow r;
        r.tarefaId = idOf(value(Id));
        // The task id serves as the row's key, so a second row with the same id ends the read with
        // an error. The rows gathered before it stay in the caller's list. Ids that cannot be read
        // become 0 and would collide here as well.
        if (seen.contains(r.tarefaId)) {
            rs->Close();
            return {457, QStringLiteral("Esta chave já está associada a um elemento desta colecção.")};
        }
        seen.insert(r.tarefaId);
        r.key = QStringLiteral("#") + QString::number(r.tarefaId);
        r.text = text(Descrit, 3);
        r.tooltip = text(Cliente, 3);
        r.acumulado = text(Total, 2);
        r.dataLegal = text(Legal, 1);
        r.trabalho = text(Trabalho, 3);
        r.dossier = text(Dossier, 3);
        r.dataEscritorio = text(Escritorio, 1);
        r.startText = text(Inicio, 7);
        r.entryId = text(Entry, 3);
        const QVariant hidden = value(Hidden);
        // A null flag counts as not hidden. PaintTasks compares this text with "0", so any other
        // stored value hides the task.
        r.hiddenFlag = qv::IsEmptyOrNull(hidden) ? QStringLiteral("0") : modData::ValueText(hidden);
        r.ticked = qv::IsNonZero(value(Running));
        const QVariant start = value(Inicio);
        // Without a usable start, including 01-01-1900, r.start keeps its default value.
        if (isDate(start))
            r.start = qv::ToDate(start);
        // Kept as read, not turned into a number, so that PaintTasks can tell a task without a
        // work from one that has it.
        r.trabalhoId = value(Work);
        const QVariant deadline = value(Escritorio);
        if (!qv::IsEmptyOrNull(deadline))
            r.officeDeadline = qv::ToDate(deadline).date();
        rows->append(r);
    }
    rs->Close();
    return {};
}

// Colours are assigned in rising priority: the work's shade, then dark red for a near deadline,
// then light grey for a hidden task. Each later assignment replaces the earlier one, so the order
// of the three steps decides the result.
void PaintTasks(QVector<TaskRow>& rows, bool showHidden, const QDateTime& serverNow)
{
    bool shade = false;
    QString lastWork;
    for (TaskRow& r : rows) {
        // The shade flips when the work changes, and a row without a work keeps the current one.
        // Works 4, 4, 9, none, 9 come out as blue, blue, dark grey, dark grey, dark grey.
        if (!qv::IsEmptyOrNull(r.trabalhoId)) {
            const QString work = modData::ValueText(r.trabalhoId);
            if (work != lastWork) {
                lastWork = work;
                shade = !shade;
            }
        }
        r.colour = shade ? Colours::Blue() : Colours::DarkGrey();
        // The warning begins at midnight on the day before the office deadline: a deadline of 10
        // March turns red from 9 March 00:00 by the server's clock, and stays red afterwards.
        if (r.officeDeadline.isValid() && QDateTime(r.officeDeadline.addDays(-1), QTime(0, 0)) <= serverNow)
            r.colour = Colours::DarkRed();
        if (!showHidden && r.hiddenFlag != QLatin1String("0"))
            r.colour = Colours::LightGrey();
    }
}

// ------------------------------------------------------------------------------------------- timing

TaskChain ReadTaskChain(Connection& c, qint32 tarefaId, DbError* error)
{
    // Climbs from the task to its work, then to the case and its contact, and stops at the first
    // link that is missing. A missing link is reported in failedStep and a database failure in the
    // error, so callers have to check both.
    TaskChain ch;
    DbError e;
    ch.trabalhoId = idOf(scalar(c, QStringLiteral("SELECT trabalho_id FROM tbProcessos_Trabalhos_Tarefas WHERE tarefa_id = ?"),
                                {tarefaId}, &e));
    // Steps 2, 3 and 4 are the numbers LookupMessage turns into field names. StartTimer adds 5 for
    // the base and 6 for the price.
    if (!e && ch.trabalhoId == 0)
        ch.failedStep = 2;
    if (!e && !ch.failedStep) {
        ch.processoId = idOf(scalar(c, QStringLiteral("SELECT Processo_ID FROM tbProcessos_Trabalhos WHERE trabalho_id = ?"),
                                    {ch.trabalhoId}, &e));
        if (!e && ch.processoId == 0)
            ch.failedStep = 3;
    }
    if (!e && !ch.failedStep) {
        ch.contactoId = idOf(scalar(c, QStringLiteral("SELECT Contacto_ID FROM tbProcessos WHERE processo_id = ?"),
                                    {ch.processoId}, &e));
        if (!e && ch.contactoId == 0)
            ch.failedStep = 4;
    }
    if (error)
        *error = e;
    return ch;
}

QString LookupMessage(int step)
{
    static const char* const fields[] = {"TRABALHO_ID", "Processo_ID", "Contacto_ID", "Base_ID", "Preco_ID"};
    if (step < 2 || step > 6)
        return QString();
    // The table starts at step 2, so step 5 reads index 3 and names Base_ID. Steps outside 2 to 6
    // were given an empty text above.
    return QStringLiteral("Erro no campo %1. Não foi possível iniciar o registo. Contacto o Administrador do Sistema.")
        .arg(QString::fromLatin1(fields[step - 2]));
}

// Looks up everything the entry needs first, then opens a transaction, locks the work and checks
// again who owns it and whether a run exists before inserting. The outcome tells a new entry
// (Started) from one already running (Adopted), a work that has another lawyer (Stale), a missing
// link and a database error.
StartOutcome StartTimer(Connection& c, qint32 tarefaId, qint32 lawyer, const CounterClock& clock)
{
    StartOutcome out;
    auto failed = [&](const DbError& e) { return FailWith(out, e); };
    auto lookupFailed = [&](int step) {
        out.result = StartOutcome::LookupFailed;
        out.failedStep = step;
        return out;
    };
    DbError e;
    const TaskChain ch = ReadTaskChain(c, tarefaId, &e);
    // The error is tested before failedStep, because a read that failed leaves failedStep unset
    // and the chain incomplete.
    if (e)
        return failed(e);
    if (ch.failedStep)
        return lookupFailed(ch.failedStep);
    const qint32 base = idOf(scalar(
        c, QStringLiteral("SELECT Base_ID FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases WHERE counter <> 0"), {}, &e));
    if (e)
        return failed(e);
    if (base == 0)
        return lookupFailed(5);
    const qint32 price = idOf(scalar(
        c, QStringLiteral("SELECT Preco_ID FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos WHERE counter <> 0"), {}, &e));
    if (e)
        return failed(e);
    if (price == 0)
        return lookupFailed(6);
    // The lawyer's price per minute; none (or no row) books 0.
    const QVariant lawyerPrice = c.Scalar(QStringLiteral("SELECT preco FROM tbAdvogados WHERE contacto_id = ?"), {lawyer});
    const qv::Currency preco = qv::MoneyOrZero(lawyerPrice);

    qv::db::Transaction tx(c);
    // The constructor returns no result, so this test is how a transaction that could not be
    // opened is noticed.
    if (!c.InTransaction())
        return failed(lastError(c));
    // The lock comes before the owner and the running entry are read. AssignWork and RemoveWork
    // lock the same row, so they cannot move the work to someone else between these checks and the
    // insert.
    if (lockWork(c, ch.trabalhoId) < 0)
        return failed(lastError(c));
    const qint32 owner = idOf(scalar(c, QStringLiteral("SELECT advogado_id FROM tbProcessos_Trabalhos WHERE trabalho_id = ?"),
                                     {ch.trabalhoId}, &e));
    if (e)
        return failed(e);
    // The work may have been reassigned or released since the caller's list was read. An owner
    // that is null or missing reads as 0 and also ends here for a real lawyer.
    if (owner != lawyer) {
        out.result = StartOutcome::Stale;
        return out;
    }
    out.id = runningEntry(c, tarefaId, lawyer, &e);
    if (e)
        return failed(e);
    // Starting a task that already runs for this lawyer returns the existing entry, so no second
    // one is made. Nothing needs committing, as the lock changed no value.
    if (out.id != 0) {
        out.result = StartOutcome::Adopted;
        return out;
    }
    const QDateTime now = clock.Server(c);
    if (!now.isValid())
        return failed(lastError(c));
    // A lawyer without a row (or removed meanwhile) still books his time, at the price 0.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbAdvogados"), QStringLiteral("contacto_id"), lawyer, true},
                                      {QStringLiteral("tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos"), QStringLiteral("preco_id"), price}}))
        return failed(lastError(c));
    // The null end and inprogress = 1 are what runningEntry and StopTimer recognise as a running
    // entry. The units stay 0 until StopTimer writes the minutes, and the same server time fills
    // both data and inprogress_time.
    const qint64 n = c.Execute(
        QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, "
                       "data, data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, inprogress_time) "
                       "VALUES (?, ?, ?, ?, ?, NULL, ?, ?, 0, ?, ?, 1, 0, ?)"),
        {tarefaId, ch.trabalhoId, ch.processoId, ch.contactoId, now, lawyer, base, price, QVariant::fromValue(preco), now});
    if (n < 0) {
        // Saved before the next query, which could replace the connection's error. It is what gets
        // reported if no running entry turns up.
        const DbError insertError = lastError(c);
        // Another counter got there first: its entry is the task's running entry.
        out.id = runningEntry(c, tarefaId, lawyer, &e);
        if (!e && out.id != 0) {
            out.result = StartOutcome::Adopted;
            return out;
        }
        return failed(insertError);
    }
    bool read = false;
    out.id = idOf(c.LastIdentity(&read));
    if (!read)
        e = lastError(c);
    // An id of 0 is refused even when the read itself worked, because the caller needs the id to
    // stop the run later.
    if (e || out.id == 0)
        return failed(e ? e : lastError(c));
    if (!tx.commit())
        return failed(lastError(c));
    out.result = StartOutcome::Started;
    return out;
}

// Reads the entry, works out its minutes from the server's clock and then either deletes or closes
// it. A missing entry gives NoEntry, and one that is no longer running gives Stale.
StopOutcome StopTimer(Connection& c, qint32 lancamentoId, const CounterClock& clock)
{
    StopOutcome out;
    RecordsetPtr rs = c.OpenRecordset(
        QStringLiteral("SELECT data, inprogress, data_fim FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE lancamento_id = ?"),
        {lancamentoId});
    if (!rs)
        return FailWith(out, lastError(c));
    if (rs->EOF_()) {
        out.result = StopOutcome::NoEntry;
        return out;
    }
    const bool running = qv::IsNonZero(rs->Value(1)) && qv::IsEmptyOrNull(rs->Value(2));
    const QDateTime start = qv::ToDate(rs->Value(0));
    rs->Close();
    if (!running) {
        out.result = StopOutcome::Stale;
        return out;
    }
    const QDateTime now = clock.Server(c);
    // Two different failures meet here: if the server's time could not be read the connection's
    // error is returned, and if the stored start is unusable a type mismatch, 13, is built by
    // hand.
    if (!now.isValid() || !start.isValid())
        return FailWith(out, now.isValid() ? DbError{13, QStringLiteral("Tipo incompatível (data do lançamento).")}
                                           : lastError(c));
    out.minutes = RunMinutes(start, now);
    // Both writes repeat the test for a running entry. If another counter stopped it after the
    // read above, no row matches, n is 0 and the result is Stale, so the other counter's end time
    // is not overwritten.
    const QString stillRunning = QStringLiteral(" WHERE lancamento_id = ? AND inprogress <> 0 AND data_fim IS NULL");
    qint64 n = 0;
    // A run under two minutes is not kept: 1 minute deletes the entry, while 2 minutes closes it
    // with 2 units.
    if (out.minutes < 2)
        n = c.Execute(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos") + stillRunning, {lancamentoId});
    else
        n = c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos SET data_fim = ?, inprogress = 0, unidades = ?")
                          + stillRunning,
                      {now, out.minutes, lancamentoId});
    if (n < 0)
        return FailWith(out, lastError(c));
    out.result = n == 0 ? StopOutcome::Stale : out.minutes < 2 ? StopOutcome::Deleted : StopOutcome::Closed;
    return out;
}

DbError SetHidden(Connection& c, qint32 tarefaId, bool hidden)
{
    // Just a negative count is an error, so an id that matches no task passes silently. FinishTask
    // behaves the same way.
    if (c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas SET escondida = ? WHERE tarefa_id = ?"),
                  {hidden ? 1 : 0, tarefaId}) < 0)
        return lastError(c);
    return {};
}

// A closed task drops out of the list at the next ReadTasks, which asks for closed = 0.
DbError FinishTask(Connection& c, qint32 tarefaId)
{
    if (c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas SET closed = 1 WHERE tarefa_id = ?"), {tarefaId}) < 0)
        return lastError(c);
    return {};
}

// ------------------------------------------------------------------------------------------- works

WorkInfo ReadWork(Connection& c, qint32 trabalhoId, DbError* error)
{
    // The record set is handed back open in w.row for the caller to read further fields. The error
    // is written on failure alone and must not be null; a work that does not exist is no error and
    // shows as exists = false.
    WorkInfo w;
    w.row = c.OpenRecordset(QStringLiteral("SELECT * FROM tbProcessos_Trabalhos WHERE trabalho_id = ?"), {trabalhoId});
    if (!w.row) {
        *error = lastError(c);
        return w;
    }
    w.exists = !w.row->EOF_();
    if (!w.exists)
        return w;
    const QVariant prazos = w.row->Value(QStringLiteral("prazos"));
    // Both the legal and the office date must be set; one of them alone, or the 01-01-1900 value,
    // does not count.
    w.datesSet = isDate(w.row->Value(QStringLiteral("data_legal"))) && isDate(w.row->Value(QStringLiteral("data_escritorio")));
    DbError e;
    const QVariant judicial = scalar(c, QStringLiteral("SELECT judicial FROM tbProcessos WHERE processo_id = ?"),
                                     {idOf(w.row->Value(QStringLiteral("Processo_ID")))}, &e);
    if (e) {
        *error = e;
        return w;
    }
    // Holds when the case is judicial and prazos is stored as 0. A null prazos does not trigger
    // the rule, which is why it is tested before toInt would turn it into 0.
    w.judicialRule = qv::IsNonZero(judicial) && !qv::IsEmptyOrNull(prazos) && prazos.toInt() == 0;
    return w;
}

// Gives a work to a lawyer in one transaction, provided it still has an open task and nobody is
// timing it. The error must not be null, since the failure path writes to it unchecked.
AssignOutcome AssignWork(Connection& c, qint32 trabalhoId, qint32 lawyer, DbError* error)
{
    auto failed = [&](const DbError& e) {
        *error = e;
        return AssignOutcome::Failed;
    };
    qv::db::Transaction tx(c);
    if (!c.InTransaction())
        return failed(lastError(c));
    // Taken before the counts, so that StartTimer, which locks the same row, cannot begin a run
    // between the check and the update.
    const qint64 locked = lockWork(c, trabalhoId);
    if (locked < 0)
        return failed(lastError(c));
    if (locked > 0) {
        DbError e;
        // A task whose closed flag is null counts as open here.
        const qint64 open = scalar(c, QStringLiteral("SELECT COUNT(*) AS no FROM tbProcessos_Trabalhos_Tarefas WHERE trabalho_id = ? "
                                                     "AND (closed = 0 OR closed IS NULL)"),
                                   {trabalhoId}, &e).toLongLong();
        if (e)
            return failed(e);
        if (open == 0)
            return AssignOutcome::NoOpenTasks;
        // Entries of any lawyer count, so a run by someone else on this work also stops the
        // assignment.
        const qint64 running = scalar(c, QStringLiteral("SELECT COUNT(*) AS no FROM tbProcessos_Trabalhos_Tarefas_Lancamentos "
                                                        "WHERE trabalho_id = ? AND inprogress <> 0"),
                                      {trabalhoId}, &e).toLongLong();
        if (e)
            return failed(e);
        if (running > 0)
            return AssignOutcome::Running;
    }
    if (c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos SET advogado_id = ? WHERE trabalho_id = ?"), {lawyer, trabalhoId}) < 0)
        return failed(lastError(c));
    if (!tx.commit())
        return failed(lastError(c));
    return AssignOutcome::Assigned;
}

// Starts from a task but releases its whole work, so the work's other tasks leave the lawyer's
// list with it. Refuses while an entry on the work is running.
RemoveOutcome RemoveWork(Connection& c, qint32 tarefaId, DbError* error)
{
    auto failed = [&](const DbError& e) {
        *error = e;
        return RemoveOutcome::Failed;
    };
    RecordsetPtr task = c.OpenRecordset(QStringLiteral("SELECT trabalho_id FROM tbProcessos_Trabalhos_Tarefas WHERE tarefa_id = ?"),
                                        {tarefaId});
    if (!task)
        return failed(lastError(c));
    if (task->EOF_())
        return RemoveOutcome::NoTask;
    const QVariant work = task->Value(0);
    task->Close();
    qv::db::Transaction tx(c);
    if (!c.InTransaction())
        return failed(lastError(c));
    if (lockWork(c, idOf(work)) < 0)
        return failed(lastError(c));
    DbError e;
    // Here an entry must also have closed = 0 to count as running, whereas AssignWork looks at
    // inprogress alone.
    const qint64 running = scalar(c, QStringLiteral("SELECT COUNT(*) AS no FROM tbProcessos_Trabalhos_Tarefas_Lancamentos "
                                                    "WHERE trabalho_id = ? AND closed = 0 AND inprogress <> 0"),
                                  {work}, &e).toLongLong();
    if (e)
        return failed(e);
    if (running > 0)
        return RemoveOutcome::Running;
    // With no lawyer the work no longer matches the advogado_id filter in ReadTasks, and
    // StartTimer answers Stale for a list read earlier.
    if (c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos SET advogado_id = NULL WHERE trabalho_id = ?"), {work}) < 0)
        return failed(lastError(c));
    if (!tx.commit())
        return failed(lastError(c));
    return RemoveOutcome::Removed;
}

// ------------------------------------------------------------------------------------------- statistics

DbError ReadStatistics(Connection& c, qint32 lawyer, const QDate& first, const QDate& last, QVector<StatsRow>* rows,
                       double* minutes)
{
    rows->clear();
    *minutes = 0;
    // An entry belongs to the day it started: one begun at 23:50 counts for that day even if it
    // ended after midnight. The id in the sort keeps entries with the same start in a fixed order.
    RecordsetPtr rs = c.OpenRecordset(
        QStringLiteral("SELECT lancamento_id, data, data_fim, tarefa, trabalho, processo_no_completo, unidades "
                       "FROM vwProcessos_Trabalhos_Tarefas_Lancamentos WHERE base_id = 1 AND advogado_id = ? AND data >= ? "
                       "AND data <= ? ORDER BY data, lancamento_id"),
        {lawyer, dayBound(first, QTime(0, 0)), dayBound(last, QTime(23, 59, 59))});
    if (!rs)
        return lastError(c);
    for (; !rs->EOF_(); rs->MoveNext()) {
        StatsRow r;
        r.key = QStringLiteral("#") + modData::ValueText(rs->Value(0));
        r.cells = QStringList{field(rs, "data", 1), field(rs, "data_fim", 1), field(rs, "tarefa", 3), field(rs, "trabalho", 3),
                              field(rs, "processo_no_completo", 3), field(rs, "unidades", 2)};
        // Index 6 is unidades in the SELECT above. The sum uses the stored number, not the
        // formatted cell, so rounding for display does not reach the total.
        const QVariant units = rs->Value(6);
        // as stored: another writer may have left a fraction (SQLite keeps 7.5 in the column)
        if (!qv::IsEmptyOrNull(units))
            *minutes += units.toDouble();
        rows->append(r);
    }
    rs->Close();
    return {};
}

DbError ReadTotals(Connection& c, qint32 lawyer, const QDate& first, const QDate& last, QVector<StatsRow>* rows,
                   double* minutes)
{
    rows->clear();
    *minutes = 0;
    // Same filter as ReadStatistics, but with a row for each contact, case, work and task: entries
    // of 30 and 45 units on one task become a single row of 75. The left join keeps entries whose
    // contact has no row, under a null name sorted first.
    RecordsetPtr rs = c.OpenRecordset(
        QStringLiteral("SELECT ct.nome_union, v.processo_no_completo, v.trabalho, v.tarefa, SUM(v.unidades) AS total "
                       "FROM vwProcessos_Trabalhos_Tarefas_Lancamentos v LEFT JOIN tbContactos ct ON v.contacto_id = ct.contacto_id "
                       "WHERE v.base_id = 1 AND v.advogado_id = ? AND v.data >= ? AND v.data <= ? "
                       "GROUP BY ct.nome_union, v.processo_no_completo, v.trabalho, v.tarefa "
                       "ORDER BY ct.nome_union NULLS FIRST, v.processo_no_completo NULLS FIRST, v.trabalho NULLS FIRST, "
                       "v.tarefa NULLS FIRST"),
        {lawyer, dayBound(first, QTime(0, 0)), dayBound(last, QTime(23, 59, 59))});
    if (!rs)
        return lastError(c);
    for (; !rs->EOF_(); rs->MoveNext()) {
        StatsRow r;
        r.cells = QStringList{field(rs, "nome_union", 3), field(rs, "processo_no_completo", 3), field(rs, "trabalho", 3),
                              field(rs, "tarefa", 3), field(rs, "total", 2)};
        const QVariant total = rs->Value(4);
        // SUM gives null when a group has no units at all; such a group is listed but adds nothing
        // to the minutes.
        if (!qv::IsEmptyOrNull(total))
            *minutes += total.toDouble();
        rows->append(r);
    }
    rs->Close();
    return {};
}

RecordsetPtr ReadRecord(Connection& c, RecordTable table, qint32 id, DbError* error)
{
    // Indexed by the value of RecordTable, so the statements must stay in the order of that enum.
    static const char* const sql[] = {
        "SELECT * FROM tbProcessos_Trabalhos_Tarefas WHERE tarefa_id = ?",
        "SELECT * FROM tbProcessos_Trabalhos WHERE trabalho_id = ?",
        "SELECT * FROM tbProcessos WHERE processo_id = ?",
        "SELECT * FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE lancamento_id = ?",
    };
    RecordsetPtr rs = c.OpenRecordset(QString::fromLatin1(sql[int(table)]), {id});
    // Null is returned on failure alone; an id that matches nothing gives an open record set
    // without rows. The error pointer may be null here.
    if (!rs && error)
        *error = lastError(c);
    return rs;
}

QString ActiveLawyersSql()
{
    // A lawyer whose activo is null counts as active, so just those explicitly set to 0 are left
    // out.
    return QStringLiteral("SELECT * FROM vwAdvogados WHERE activo <> 0 OR activo is null ORDER BY advogado_descrit");
}

} // namespace timekeeper
