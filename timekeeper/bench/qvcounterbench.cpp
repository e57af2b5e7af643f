// QvCounterBench: with 500,000 time entries in the database, the counter window's Fill_Tarefas for a
// lawyer's 200 open tasks against a plain read of those task rows, on each backend.
//   QvCounterBench [entries [tasks]]   entries spread evenly over the tasks (default 500,000 over 100,000);
//   40 lawyers share the tasks, 5 to a work; the measured lawyer's first 200 are open, the rest of all closed.
//   PostgreSQL is measured when QV_TEST_PG_HOST is set; QV_BENCH_BACKEND names one backend.
//   Both sides run in turn until each has run a second; their medians are compared.
#include "benchreport.h"
#include "counterclock.h"
#include "frmcounter.h"
#include "modcode.h"
#include "tasklistmodel.h"
#include "dataenv.h"
#include "testsupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace qv::db;

namespace {

constexpr int Lawyers = 40;
// OpenTasks is a multiple of this, so the measured lawyer's 200 open tasks fill exactly 40 works
// and none of those works mixes open and closed tasks.
constexpr int TasksPerWork = 5;
constexpr int OpenTasks = 200;
constexpr qint32 Measured = 1001; // the lawyer whose open tasks are listed

struct Times {
    double plainMs = 0, fillMs = 0;
    int rows = 0;
};

// Each inner list of columns holds the values for one placeholder, in the order of the question
// marks in the SQL, so the lists of one call must have equal lengths.
bool batch(Connection& c, const QString& sql, const QList<QVariantList>& columns)
{
    auto q = c.Prepare(sql);
    if (!q)
        return false;
    if (!q->RunBatch(columns)) {
        std::fprintf(stderr, "%s\n", qPrintable(c.LastErrorText()));
        return false;
    }
    return true;
}

bool fill(Connection& c, int entries, int tasks)
{
    // The demonstration practice gives way.
    for (const char* table : {"tbProcessos_Trabalhos_Tarefas_Lancamentos", "tbProcessos_Trabalhos_Tarefas", "tbProcessos_Trabalhos",
                              "tbProcessos", "tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases"})
        if (c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)) < 0)
            return false;
    if (c.Execute(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) VALUES (1, 'Tempo', 1)")) < 0
        || c.Execute(QStringLiteral("INSERT INTO tbProcessos (processo_id, processo_no_completo, Contacto_ID, judicial) VALUES (1, '2025/1', 1, 0)")) < 0)
        return false;
    // With the default 100,000 tasks this is 2,500 per lawyer. main raises the task count to at
    // least 8,000, so the divisor in the loop is at least 200 and never zero.
    const int perLawyer = tasks / Lawyers;
    QVariantList workIds, works, workLawyers, taskIds, taskWorks, taskNames, closed;
    for (int t = 0; t < tasks; ++t) {
        // When the tasks do not divide evenly the remainder stays with the last lawyer: with
        // 100,039 tasks, task index 100,038 gives 40, cut to 39.
        const int lawyer = qMin(t / perLawyer, Lawyers - 1);
        const int work = t / TasksPerWork + 1;
        // A work is written once, at its first task, and takes that task's lawyer. Works are thus
        // numbered from 1 without gaps, which the lookup by work number below relies on.
        if (t % TasksPerWork == 0) {
            workIds << work;
            works << QStringLiteral("Trabalho %1").arg(work);
            workLawyers << Measured + lawyer;
        }
        taskIds << t + 1;
        taskWorks << work;
        taskNames << QStringLiteral("Tarefa %1").arg(t + 1);
        closed << (lawyer == 0 && t < OpenTasks ? 0 : 1);
    }
    if (!c.BeginTrans())
        return false;
    bool ok = batch(c, QStringLiteral("INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id) VALUES (?, 1, ?, ?)"),
                    {workIds, works, workLawyers})
        && batch(c, QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, closed, escondida) VALUES (?, ?, ?, ?, 0)"),
                 {taskIds, taskWorks, taskNames, closed});
    const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
    // Entries go in by blocks of 50,000, so the default run takes ten batches and the value lists
    // never hold the whole set in memory.
    for (int done = 0; ok && done < entries; done += 50000) {
        QVariantList taskOf, workOf, lawyerOf, dates, units;
        for (int i = done; i < qMin(entries, done + 50000); ++i) {
            // Entries go round the tasks in turn: with 100,000 tasks, entries 0 and 100,000 both
            // fall on task 1, and the default run gives 5 to a task.
            const int t = i % tasks;
            taskOf << t + 1;
            workOf << taskWorks.at(t);
            // Work numbers start at 1 and the list at 0: task index 7 belongs to work 2, whose
            // lawyer is at index 1.
            lawyerOf << workLawyers.at(taskWorks.at(t).toInt() - 1);
            // Starts are five minutes apart. The product is taken in 64 bits because an int would
            // overflow beyond about 7.1 million entries.
            dates << c.BindValue(start.addSecs(qint64(i) * 300));
            // Gives 2 to 91 units, so no entry is shorter than the two minutes below which
            // StopTimer deletes a run.
            units << (i % 90) + 2;
        }
        ok = batch(c, QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, "
                                     "contacto_id, data, data_fim, advogado_id, base_id, unidades, preco_id, inprogress, closed) "
                                     "VALUES (?, ?, 1, 1, ?, ?, ?, 1, ?, 1, 0, 0)"),
                   {taskOf, workOf, dates, dates, lawyerOf, units});
    }
    if (!ok || !c.CommitTrans())
        return false;
    // PostgreSQL refuses VACUUM inside a transaction, so it has to come after the commit. It also
    // refreshes the planner's statistics after the bulk load.
    if (c.backend() == Backend::PostgreSQL)
        c.Execute(QStringLiteral("VACUUM ANALYZE"));
    return true;
}

bool run(const QString& backend, int entries, int tasks, Times* out)
{
    qv::test::TestDatabase db(backend);
    if (!db.ok() || !fill(db.connection(), entries, tasks)) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(backend), qPrintable(db.error()), qPrintable(db.connection().LastErrorText()));
        return false;
    }
    Connection& c = db.connection();
    // The window works on this shared connection and the current lawyer, so both are set before it
    // is loaded. The database is local to this function, so the shared pointer is cleared on both
    // ways out below.
    Data::SetSqlServer(&c);
    timekeeper::State().CurrentAdvogado_ID = Measured;
    timekeeper::FrmCounter* w = timekeeper::FrmCounter::Load();
    const QString plain = QStringLiteral("SELECT t.* FROM tbProcessos_Trabalhos_Tarefas t JOIN tbProcessos_Trabalhos w ON w.trabalho_id = t.trabalho_id "
                                         "WHERE w.advogado_id = ? AND t.closed = 0");
    // Opening the record set and counting its rows are both timed, and a count other than 200 is
    // reported as a failure.
    const auto read = [&] {
        return qv::test::bench::TimeMs([&] {
            RecordsetPtr rs = c.OpenRecordset(plain, {Measured});
            return rs && rs->RecordCount() == OpenTasks;
        });
    };
    const auto fillTasks = [&] {
        return qv::test::bench::TimeMs([&] {
            w->Fill_Tarefas(0);
            return true;
        });
    };
    if (!qv::test::bench::MedianPair(read, fillTasks, &out->plainMs, &out->fillMs)) {
        std::fprintf(stderr, "plain read: %s\n", qPrintable(c.LastErrorText()));
        delete w;
        Data::SetSqlServer(nullptr);
        return false;
    }
    // Fill_Tarefas returns nothing to check while it is timed, so the rows it left in the list are
    // counted once here, and a wrong count fails the run.
    out->rows = w->Tasks->rowCount();
    delete w;
    Data::SetSqlServer(nullptr);
    return out->rows == OpenTasks;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen before QApplication is built, since Qt reads the variable there. A
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500000;
    // 40 lawyers times 200 open tasks makes 8,000 the least that gives the measured lawyer a full
    // list. Text that is not a number reads as 0 and ends up at 8,000 too.
    const int tasks = qMax(Lawyers * OpenTasks, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000);
    qv::test::SandboxDirs dirs;
    std::printf("%-9s %9s %9s %6s %12s %16s %8s\n", "backend", "entries", "tasks", "open", "plain ms", "Fill_Tarefas ms", "ratio");
    const QString job = QStringLiteral("Fill_Tarefas, 200 open tasks");
    const QString size = qv::test::bench::Count(entries) + QStringLiteral(" entries");
    const QString goal = QStringLiteral("<= 5x");
    int rc = 0;
    for (const QString& b : qv::test::bench::Backends()) {
        Times t;
        // A backend that fails gets its own verdict line and sets the exit code, and the loop goes
        // on to the next one. A ratio over the goal is passed to Verdict and leaves rc alone.
        if (!run(b, entries, tasks, &t)) {
            qv::test::bench::Verdict(job, b, size, QStringLiteral("failed"), QStringLiteral("-"), goal, false);
            rc = 1;
            continue;
        }
        const double ratio = t.fillMs / t.plainMs;
        std::printf("%-9s %9d %9d %6d %12.2f %16.2f %8.2f\n", qPrintable(b), entries, tasks, t.rows, t.plainMs, t.fillMs, ratio);
        qv::test::bench::Verdict(job, b, size, qv::test::bench::Ms(t.plainMs), qv::test::bench::Times(ratio), goal, ratio <= 5.0);
    }
    std::printf("target: ratio <= 5 (medians, each side run until it has taken a second; plain: the same 200 task rows read into "
                "a record set)\n");
    return rc;
}
