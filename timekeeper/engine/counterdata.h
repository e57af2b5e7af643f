#pragma once
/** @file What the counter reads and writes, on the working connection: the pending-task rows with their
 *  colours, starting and stopping time entries, hiding and finishing tasks, assigning and removing works,
 *  the statistics, and the records the editors open. Every value enters a statement as a parameter.
 *
 *  Time is never lost or doubled:
 *  - a task has at most one running entry per lawyer (a partial unique index on both backends); a start
 *    that meets one adopts it instead of inserting a second;
 *  - a start, an assignment and a removal run in one transaction that first locks the work's row, so a
 *    work cannot change lawyer while a timer is being started on it;
 *  - a stop closes or deletes the entry only while it still runs; when another counter closed it
 *    meanwhile nothing is stored;
 *  - lengths are taken from the server's clock, between instants. */
#include "connection.h"
#include "outcome.h"
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace timekeeper {

class CounterClock;

/** A failed statement: the connection's error number and description. */
struct DbError {
    int number = 0;
    QString description;
    explicit operator bool() const { return number != 0; }
};

/** Marks out failed with e (its text as it stands, its number). */
template <typename Out>
Out& FailWith(Out& out, const DbError& e)
{
    out.kind = qv::Outcome::Kind::Failed;
    out.message = e.description;
    out.errorNumber = e.number;
    return out;
}

/** The row colours of the pending-task list. */
namespace Colours {
inline QColor Blue() { return QColor(48, 92, 175); }
inline QColor DarkGrey() { return QColor(63, 63, 63); }
inline QColor DarkRed() { return QColor(192, 0, 0); }
inline QColor LightGrey() { return QColor(192, 192, 192); }
} // namespace Colours

/** One row of the pending-task list, with the texts it shows and the values kept with it. */
struct TaskRow {
    qint32 tarefaId = 0;
    QString key;            ///< "#" and the task id
    QString text;           ///< "Tarefas": the task's description
    QString tooltip;        ///< the client's name
    QString acumulado;      ///< booked minutes, "#,##0.00;- #,##0.00"
    QString dataLegal;      ///< "dd-mm-yyyy"
    QString trabalho;
    QString dossier;
    QString dataEscritorio; ///< "dd-mm-yyyy"
    QString startText;      ///< the running entry's start, "dd-mm-yyyy Hh:Nn:Ss" (" " when none runs)
    QDateTime start;        ///< the running entry's start on the server's clock; invalid when none runs
    QString entryId;        ///< the running entry's lancamento_id as text (" " when none runs)
    QString hiddenFlag;     ///< "0" or the task's escondida as text
    bool ticked = false;    ///< a running entry exists
    QVariant trabalhoId;    ///< Null when the task has no work
    QDate officeDeadline;   ///< data_escritorio's day; invalid when none
    QColor colour = Colours::DarkGrey();
};

/** Reads the open tasks of the lawyer's works in the list's order. A second row for a task already read
 *  stops the read with an error; the rows before it stay in *rows. */
DbError ReadTasks(qv::db::Connection& c, qint32 lawyer, QVector<TaskRow>* rows);
/** Colours the rows: works shaded alternately blue and dark grey, dark red from midnight of the day before
 *  the office deadline (compared with serverNow), light grey for hidden tasks unless showHidden. */
void PaintTasks(QVector<TaskRow>& rows, bool showHidden, const QDateTime& serverNow);

/** The work, dossier and client of a task: the first of them that is missing, null or 0 fails (2, 3, 4). */
struct TaskChain {
    qint32 trabalhoId = 0, processoId = 0, contactoId = 0;
    int failedStep = 0; ///< 0 when all were found
};
TaskChain ReadTaskChain(qv::db::Connection& c, qint32 tarefaId, DbError* error);
/** The failure texts of the chain and of the timed base and price (steps 2 to 6). */
QString LookupMessage(int step);

/** Done with what the start did (id: the running entry, Started or Adopted), or failed with the database's
 *  error (message, errorNumber). */
struct StartOutcome : qv::Outcome {
    enum Result { Started, Adopted, Stale, LookupFailed } result = Started;
    int failedStep = 0;  ///< LookupFailed: 2 work, 3 dossier, 4 client, 5 base, 6 price
    int errorNumber = 0; ///< failed: the database error's number
};
/** Starts the task's timer for the lawyer: looks up the work, dossier, client, timed base and price and
 *  the lawyer's price (0 when he has none), then, in one transaction with the work's row locked, inserts
 *  the running entry at the server's time and reads its key. Adopted: the lawyer already had a running
 *  entry on the task (nothing inserted). Stale: the work is no longer the lawyer's (nothing inserted). */
StartOutcome StartTimer(qv::db::Connection& c, qint32 tarefaId, qint32 lawyer, const CounterClock& clock);

/** Done with what the stop did, or failed with the database's error (message, errorNumber). */
struct StopOutcome : qv::Outcome {
    enum Result { NoEntry, Stale, Deleted, Closed } result = Closed;
    qint64 minutes = 0;
    int errorNumber = 0; ///< failed: the database error's number
};
/** Stops a running entry: its length in whole minutes from its start to the server's time now; under two
 *  minutes the entry is deleted, else closed with that length. Stale: the entry had stopped already (another
 *  counter), nothing stored. NoEntry: no row with that key. */
StopOutcome StopTimer(qv::db::Connection& c, qint32 lancamentoId, const CounterClock& clock);

DbError SetHidden(qv::db::Connection& c, qint32 tarefaId, bool hidden);
DbError FinishTask(qv::db::Connection& c, qint32 tarefaId);

/** The work chosen for an assignment and whether the judicial rule asks for its dates. */
struct WorkInfo {
    bool exists = false;
    bool judicialRule = false; ///< judicial dossier and prazos = 0
    bool datesSet = false;     ///< both data_legal and data_escritorio set
    qv::db::RecordsetPtr row;  ///< the work's row (all columns) when it exists
};
WorkInfo ReadWork(qv::db::Connection& c, qint32 trabalhoId, DbError* error);

enum class AssignOutcome { Assigned, NoOpenTasks, Running, Failed };
/** Assigns the work to the lawyer in one transaction with the work's row locked: refused when the work has
 *  no open task or any entry of it runs. A work without a row changes nothing and counts as assigned. */
AssignOutcome AssignWork(qv::db::Connection& c, qint32 trabalhoId, qint32 lawyer, DbError* error);

enum class RemoveOutcome { NoTask, Running, Removed, Failed };
/** Takes the task's work away from its lawyer in one transaction with the work's row locked: refused while
 *  an entry of the work runs (closed = 0). */
RemoveOutcome RemoveWork(qv::db::Connection& c, qint32 tarefaId, DbError* error);

/** A row of the statistics or the totals. */
struct StatsRow {
    QString key;       ///< "#" and the entry id (statistics); "" for the totals
    QStringList cells;
};
/** The lawyer's entries on base 1 started between first 00:00:00 and last 23:59:59; *minutes sums their
 *  unidades as stored (a fraction kept). A bound on 01-01-1900 (no date) gives no rows. */
DbError ReadStatistics(qv::db::Connection& c, qint32 lawyer, const QDate& first, const QDate& last,
                       QVector<StatsRow>* rows, double* minutes);
/** The same entries summed per client, dossier, work and task. */
DbError ReadTotals(qv::db::Connection& c, qint32 lawyer, const QDate& first, const QDate& last,
                   QVector<StatsRow>* rows, double* minutes);

/** The records the editors open. */
enum class RecordTable { Task, Work, Dossier, Entry };
/** The record's row (all columns), nullptr with *error set on failure; an empty set when there is none. */
qv::db::RecordsetPtr ReadRecord(qv::db::Connection& c, RecordTable table, qint32 id, DbError* error);

/** The lawyers the counter offers: the active ones (or of unknown state), by name (advogado_descrit). */
QString ActiveLawyersSql();

} // namespace timekeeper
