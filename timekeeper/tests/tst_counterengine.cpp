// The counter's engine on both backends: lengths of runs, row colours, starting and stopping entries
// (never lost or doubled), works and statistics.
#include "counterdata.h"
#include "counterfixture.h"
#include "elapsed.h"
#include "modcheckpermissions.h"
#include "modcode.h"
#include "moddata.h"
#include "currency.h"
#include "qvvariant.h"
#include <QTest>

using namespace timekeeper;

// Exercises the time counter's engine from two sides: table-driven checks of rounding, elapsed
// text and row colours that need no database, and scenario tests that build their own database per
// backend. The scenarios start an entry, move a pinned clock, stop the entry and then read the
// table directly, so stored values are compared as well as returned outcomes. Time passes only
// when a test advances or sets that clock. Within a scenario the steps build on the rows left by
// earlier ones, so their order matters.
Q_DECLARE_METATYPE(timekeeper::TaskRow)

namespace {

// The condition is spliced into the SQL text while its values are bound through params. Passing "1
// = 1" counts the whole table.
qint64 count(qv::db::Connection& c, const QString& where, const QVariantList& params = {})
{
    return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE ") + where, params).toLongLong();
}

// A column name cannot be a bound parameter, so it is inserted with arg(); the entry id is bound.
QVariant entryValue(qv::db::Connection& c, qint32 id, const QString& column)
{
    return c.Scalar(QStringLiteral("SELECT %1 FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE lancamento_id = ?").arg(column), {id});
}

/** The row of a task; an empty row when it is not listed. */
TaskRow listed(const QVector<TaskRow>& rows, qint32 task)
{
    for (const TaskRow& r : rows)
        if (r.tarefaId == task)
            return r;
    return {};
}

// Fills only the fields the colour cases vary. An empty work text becomes a database null, the
// case of a task without a work, and the default QDate is null, meaning no office deadline.
TaskRow row(const QString& work, const QString& hidden = QStringLiteral("0"), const QDate& deadline = {})
{
    TaskRow r;
    r.trabalhoId = work.isEmpty() ? qv::Null() : QVariant(work.toInt());
    r.hiddenFlag = hidden;
    r.officeDeadline = deadline;
    return r;
}

} // namespace

// Qt Test calls each _data slot first and then runs its partner once per row. The slots that call
// AddBackendRows supply the "backend" column, which the partner must fetch by that exact name.
class TstCounterEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runMinutes_data();
    void runMinutes();
    void elapsedText_data();
    void elapsedText();
    void colours_data();
    void colours();
    void timing_data() { qv::test::AddBackendRows(); }
    void timing();
    void oneRunningEntry_data() { qv::test::AddBackendRows(); }
    void oneRunningEntry();
    void activeLawyers_data() { qv::test::AddBackendRows(); }
    void activeLawyers();
    void lookups_data() { qv::test::AddBackendRows(); }
    void lookups();
    void works_data() { qv::test::AddBackendRows(); }
    void works();
    void statistics_data() { qv::test::AddBackendRows(); }
    void statistics();
    void demonstration_data() { qv::test::AddBackendRows(); }
    void demonstration();
};

void TstCounterEngine::runMinutes_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<qint64>("minutes");
    const QDateTime t(QDate(2025, 3, 10), QTime(10, 0));
    QTest::newRow("80 s") << t << t.addSecs(80) << qint64(1);
    // 90 s is 1.5 minutes and goes to the even 2, which rounding halves up would give as well. The
    // 150 s row tells the two rules apart: 2.5 becomes 2, not 3. The 210 s row, 3.5 to 4, rules
    // out plain truncation.
    QTest::newRow("90 s, half to even") << t << t.addSecs(90) << qint64(2);
    QTest::newRow("100 s") << t << t.addSecs(100) << qint64(2);
    QTest::newRow("150 s, half to even") << t << t.addSecs(150) << qint64(2);
    QTest::newRow("210 s, half to even") << t << t.addSecs(210) << qint64(4);
    QTest::newRow("3 days") << t << t.addDays(3) << qint64(4320);
    // The times are local, so this row and the next hold only in a zone that changes its clocks
    // between 00:30 and 02:30 on those days. The clock face shows two hours, but an hour is
    // repeated here, giving 180 minutes.
    QTest::newRow("clocks back (27-10-2024)") << QDateTime(QDate(2024, 10, 27), QTime(0, 30))
                                              << QDateTime(QDate(2024, 10, 27), QTime(2, 30)) << qint64(180);
    // The opposite case: one hour of the two on the clock face does not exist, so 60 minutes
    // really pass.
    QTest::newRow("clocks forward (31-03-2024)") << QDateTime(QDate(2024, 3, 31), QTime(0, 30))
                                                 << QDateTime(QDate(2024, 3, 31), QTime(2, 30)) << qint64(60);
}

void TstCounterEngine::runMinutes()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QTEST(RunMinutes(start, end), "minutes");
}

void TstCounterEngine::elapsedText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "00:00";
    QTest::newRow("one second before the hour") << qint64(3599) << "59:59";
    // From 3600 seconds on the text gains an hours part; below that it is minutes and seconds
    // only. The next rows show that hours do not wrap at 24.
    QTest::newRow("one hour") << qint64(3600) << "01:00:00";
    QTest::newRow("25 hours show all their hours") << qint64(25 * 3600) << "25:00:00";
    QTest::newRow("3 days") << qint64(72 * 3600) << "72:00:00";
    // A negative count is held at zero, so no minus sign reaches the display.
    QTest::newRow("clock behind the start") << qint64(-5) << "00:00";
}

void TstCounterEngine::elapsedText()
{
    QFETCH(qint64, seconds);
    QTEST(ElapsedText(seconds), "text");
    QCOMPARE(MinutesToHours(90), 1.5);
    // Hours are rounded to two decimals: 100 / 60 = 1.666… gives 1.67.
    QCOMPARE(MinutesToHours(100), 1.67);
}

void TstCounterEngine::colours_data()
{
    QTest::addColumn<QVector<TaskRow>>("rows");
    QTest::addColumn<bool>("showHidden");
    QTest::addColumn<QList<QColor>>("colours");
    const QColor blue = Colours::Blue(), grey = Colours::DarkGrey(), red = Colours::DarkRed(), light = Colours::LightGrey();
    // The colour flips wherever the work differs from the one before: A and A are blue, B is grey,
    // and A is blue again.
    QTest::newRow("works A, A, B, A") << QVector<TaskRow>{row("1"), row("1"), row("2"), row("1")} << false
                                      << QList<QColor>{blue, blue, grey, blue};
    // A row without a work keeps the current colour and does not count as a change. Were the null
    // treated as a work of its own, the second row would turn grey.
    QTest::newRow("no work between two of A") << QVector<TaskRow>{row("1"), row(QString()), row("1"), row("2")} << false
                                              << QList<QColor>{blue, blue, blue, grey};
    // Today is the 10th at 10:00: red from midnight of the day before the deadline.
    QTest::newRow("deadlines 11th, 12th, 9th")
        << QVector<TaskRow>{row("1", "0", QDate(2025, 3, 11)), row("2", "0", QDate(2025, 3, 12)), row("3", "0", QDate(2025, 3, 9))}
        << false << QList<QColor>{red, grey, red};
    // With the box not ticked, light grey wins over the deadline: the second row is overdue since
    // the 9th and still does not turn red.
    QTest::newRow("hidden, box not ticked") << QVector<TaskRow>{row("1"), row("2", "1", QDate(2025, 3, 9))} << false
                                            << QList<QColor>{blue, light};
    // With the box ticked, a hidden row follows the ordinary rules, so the same overdue deadline
    // now gives red.
    QTest::newRow("hidden, box ticked") << QVector<TaskRow>{row("1"), row("2", "1", QDate(2025, 3, 9))} << true
                                        << QList<QColor>{blue, red};
}

void TstCounterEngine::colours()
{
    QFETCH(QVector<TaskRow>, rows);
    QFETCH(bool, showHidden);
    QFETCH(QList<QColor>, colours);
    // PaintTasks writes the colour into each row in place. The current time is passed in, which
    // keeps the deadline cases independent of the day the test runs.
    PaintTasks(rows, showHidden, QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
    QList<QColor> got;
    for (const TaskRow& r : rows)
        got << r.colour;
    QCOMPARE(got, colours);
}

// Runs on the application login's connection, so starting, stopping and listing are checked with
// the rights of that login and not with those of the administrator. The same entry table serves
// all the steps, and each run is stopped before the next start on its task.
void TstCounterEngine::timing()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    CounterFixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    auto c = f.openApplication();
    QVERIFY2(c->State() == 1, qPrintable(c->LastErrorText()));

    // A start books the lawyer's price on the timed base and price, running from the server's time.
    StartOutcome s = StartTimer(*c, f.A1, f.Lawyer, f.clock);
    QCOMPARE(s.result, StartOutcome::Started);
    QCOMPARE(entryValue(*c, s.id, QStringLiteral("inprogress")).toInt(), 1);
    // The raw currency value counts ten-thousandths, so 7500 is a price of 0.75.
    QCOMPARE(qv::Currency::fromVariant(entryValue(*c, s.id, QStringLiteral("preco"))), qv::Currency::fromRaw(7500));
    // 511 is the client's contact, taken from the dossier, and not the lawyer's own id, 501.
    QCOMPARE(entryValue(*c, s.id, QStringLiteral("contacto_id")).toInt(), 511);
    // The pinned workstation clock is 37 seconds behind the server, so this comparison would fail
    // if the start were stamped with the workstation's time.
    QCOMPARE(entryValue(*c, s.id, QStringLiteral("data")).toDateTime(), f.clock.server);
    QVector<TaskRow> rows;
    // ReadTasks returns an error value that is true on failure, hence the negation. The rows come
    // back through the pointer.
    QVERIFY(!ReadTasks(*c, f.Lawyer, &rows));
    QVERIFY(listed(rows, f.A1).ticked);
    QCOMPARE(listed(rows, f.A1).entryId, QString::number(s.id));
    QCOMPARE(listed(rows, f.A1).start, f.clock.server);

    // 10 minutes later: stored as 10, and the task's accumulated time follows.
    f.clock.advance(600);
    StopOutcome o = StopTimer(*c, s.id, f.clock);
    QCOMPARE(o.result, StopOutcome::Closed);
    QCOMPARE(entryValue(*c, s.id, QStringLiteral("unidades")).toInt(), 10);
    QCOMPARE(entryValue(*c, s.id, QStringLiteral("inprogress")).toInt(), 0);
    QVERIFY(!ReadTasks(*c, f.Lawyer, &rows));
    // The text uses a decimal comma and two places. Finding it also proves that the task is still
    // listed, so the unticked check below is not merely reading the empty row that listed()
    // returns for a missing task.
    QCOMPARE(listed(rows, f.A1).acumulado, QStringLiteral("10,00"));
    // A task without accumulated time shows a single space, not an empty string or a zero.
    QCOMPARE(listed(rows, f.A2).acumulado, QStringLiteral(" "));
    QVERIFY(!listed(rows, f.A1).ticked);

    // 80 seconds: thrown away.
    s = StartTimer(*c, f.A1, f.Lawyer, f.clock);
    f.clock.advance(80);
    // Rounding alone would make 80 seconds one minute, so discarding short runs is a separate rule
    // from RunMinutes: the entry is deleted instead of closed with 1.
    QCOMPARE(StopTimer(*c, s.id, f.clock).result, StopOutcome::Deleted);
    // The one entry left is the 10-minute run closed earlier.
    QCOMPARE(count(*c, QStringLiteral("tarefa_id = ?"), {f.A1}), 1);

    // A run started 3 days ago stores 4,320 minutes.
    s = StartTimer(*c, f.A1, f.Lawyer, f.clock);
    // Moves the stored start back instead of moving the clock, which shows that the stop measures
    // from the value in the table and not from anything remembered at the start.
    QVERIFY(c->Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos SET data = ? WHERE lancamento_id = ?"),
                       {f.clock.server.addDays(-3), s.id}) == 1);
    QCOMPARE(StopTimer(*c, s.id, f.clock).minutes, qint64(4320));
    QCOMPARE(entryValue(*c, s.id, QStringLiteral("unidades")).toInt(), 4320);

    // The days the clocks change: stored and measured between instants.
    const struct { QDate day; int minutes; } dst[] = {{QDate(2024, 10, 27), 180}, {QDate(2024, 3, 31), 60}};
    for (const auto& d : dst) {
        // Only the server clock is set; the workstation clock stays in 2025. The expected 180 and
        // 60 minutes therefore depend on both ends of the run being read from the server. The
        // first pass closes its entry, so the second gets a new start and not an adoption.
        f.clock.server = QDateTime(d.day, QTime(0, 30));
        s = StartTimer(*c, f.B1, f.Lawyer, f.clock);
        QCOMPARE(s.result, StartOutcome::Started);
        f.clock.server = QDateTime(d.day, QTime(2, 30));
        QCOMPARE(StopTimer(*c, s.id, f.clock).result, StopOutcome::Closed);
        QCOMPARE(entryValue(*c, s.id, QStringLiteral("unidades")).toInt(), d.minutes);
    }
}

// Two connections to one database stand for two workstations. The rule under test is one open
// running entry per task and lawyer, kept both by StartTimer and by the database itself.
void TstCounterEngine::oneRunningEntry()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    CounterFixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    auto one = f.openApplication();
    auto two = f.openApplication();

    // Two counters tick the same task: the second adopts the first one's entry.
    const StartOutcome first = StartTimer(*one, f.A1, f.Lawyer, f.clock);
    QCOMPARE(first.result, StartOutcome::Started);
    // Adoption returns the existing entry's id, so the second counter can later try to stop an
    // entry it did not create.
    const StartOutcome second = StartTimer(*two, f.A1, f.Lawyer, f.clock);
    QCOMPARE(second.result, StartOutcome::Adopted);
    QCOMPARE(second.id, first.id);
    QCOMPARE(count(*one, QStringLiteral("inprogress <> 0")), 1);

    // The index refuses a second running entry whoever writes it; a stopped one is fine.
    const QString insert = QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, advogado_id, "
                                          "inprogress, data_fim) VALUES (?, 1, ?, 1, ?)");
    // A null data_fim makes this a second open entry for the same task and lawyer, and Execute
    // reports the refusal as a negative number. The next two inserts each change one thing, an end
    // time or another lawyer, and pass although inprogress is 1 in both.
    QVERIFY(f.admin().Execute(insert, {f.A1, f.Lawyer, QVariant()}) < 0);
    QVERIFY(f.admin().Execute(insert, {f.A1, f.Lawyer, f.clock.server}) == 1);
    QVERIFY(f.admin().Execute(insert, {f.A1, f.Colleague, QVariant()}) == 1);

    // Both clear it: stored once, by the first; the second stores nothing.
    f.clock.advance(5 * 60);
    QCOMPARE(StopTimer(*one, first.id, f.clock).result, StopOutcome::Closed);
    f.clock.advance(5 * 60);
    // By now ten minutes have passed since the start. Had the late stop been stored, the units
    // would read 10; the check below still finds the first counter's 5.
    QCOMPARE(StopTimer(*two, first.id, f.clock).result, StopOutcome::Stale);
    QCOMPARE(entryValue(*one, first.id, QStringLiteral("unidades")).toInt(), 5);
    // The condition on units leaves out the stopped row inserted directly above, which was written
    // without units.
    QCOMPARE(count(*one, QStringLiteral("tarefa_id = ? AND advogado_id = ? AND unidades > 0"), {f.A1, f.Lawyer}), 1);
    // A deleted entry is no entry at all.
    QCOMPARE(StopTimer(*two, 999999, f.clock).result, StopOutcome::NoEntry);

    // A start on a work that moved to another lawyer meanwhile stores nothing.
    QVERIFY(f.admin().Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos SET advogado_id = ? WHERE trabalho_id = ?"),
                              {f.Colleague, f.WorkB}) == 1);
    // B1 belongs to work B, which has just passed to the colleague. The start compares the work's
    // lawyer as it is stored now, so a list read earlier cannot book time on it.
    QCOMPARE(StartTimer(*one, f.B1, f.Lawyer, f.clock).result, StartOutcome::Stale);
    QCOMPARE(count(*one, QStringLiteral("tarefa_id = ?"), {f.B1}), 0);
}

// A start needs a chain of values: the task's work, its dossier, the dossier's client, the timed
// base and the timed price. Each case breaks one link and expects that link's step number. The SQL
// repeats the fixture's ids as literals: 21 is B1, 2 is work B and 1 its dossier.
void TstCounterEngine::lookups()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    CounterFixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    qv::db::Connection& c = f.admin();
    // Each missing piece, then what restores it; every failed start stores nothing.
    const struct {
        const char* breakIt;
        const char* restore;
        int step;
    } cases[] = {
        {"UPDATE tbProcessos_Trabalhos_Tarefas SET trabalho_id = NULL WHERE tarefa_id = 21",
         "UPDATE tbProcessos_Trabalhos_Tarefas SET trabalho_id = 2 WHERE tarefa_id = 21", 2},
        {"UPDATE tbProcessos_Trabalhos SET Processo_ID = NULL WHERE trabalho_id = 2",
         "UPDATE tbProcessos_Trabalhos SET Processo_ID = 1 WHERE trabalho_id = 2", 3},
        {"UPDATE tbProcessos SET Contacto_ID = 0 WHERE processo_id = 1", "UPDATE tbProcessos SET Contacto_ID = 511 WHERE processo_id = 1", 4},
        {"UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases SET counter = 0",
         "UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases SET counter = 1 WHERE base_id = 1", 5},
        {"UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos SET counter = NULL",
         "UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos SET counter = 1", 6},
    };
    for (const auto& k : cases) {
        // Some of these statements have no WHERE and may change several rows, so only a negative
        // result, a failure, is refused.
        QVERIFY(c.Execute(QString::fromLatin1(k.breakIt)) >= 0);
        const StartOutcome s = StartTimer(c, f.B1, f.Lawyer, f.clock);
        QCOMPARE(s.result, StartOutcome::LookupFailed);
        QCOMPARE(s.failedStep, k.step);
        // The link must be repaired before the next case, or the next start would stop at this
        // earlier step and report the wrong number.
        QVERIFY(c.Execute(QString::fromLatin1(k.restore)) >= 0);
    }
    // Counts the whole table, so it has to come before the successful start below.
    QCOMPARE(count(c, QStringLiteral("1 = 1")), 0);
    QCOMPARE(LookupMessage(3),
             QStringLiteral("Erro no campo Processo_ID. Não foi possível iniciar o registo. Contacto o Administrador do Sistema."));
    // A lawyer without a price books 0.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbAdvogados SET preco = NULL")) == 2);
    const StartOutcome s = StartTimer(c, f.B1, f.Lawyer, f.clock);
    QCOMPARE(s.result, StartOutcome::Started);
    // A default Currency is zero. A missing price for the lawyer is therefore not a failed lookup,
    // unlike a missing timed price.
    QCOMPARE(qv::Currency::fromVariant(entryValue(c, s.id, QStringLiteral("preco"))), qv::Currency());
}

void TstCounterEngine::works()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    CounterFixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    qv::db::Connection& c = f.admin();
    // Returns the raw variant, so that a null lawyer can be told apart from an id of 0 once the
    // work is removed.
    auto lawyerOf = [&](qint32 work) { return c.Scalar(QStringLiteral("SELECT advogado_id FROM tbProcessos_Trabalhos WHERE trabalho_id = ?"), {work}); };
    DbError e;

    // The judicial rule: a judicial dossier and prazos 0 without both dates.
    struct Rule { const char* sql; bool applies; bool datesSet; };
    // The statements accumulate on work C and its dossier, so their order matters. The last one
    // changes only the dossier and relies on the prazos of 0 and the two dates set just before it:
    // the rule stops applying while datesSet stays true.
    const Rule rules[] = {
        {"UPDATE tbProcessos_Trabalhos SET prazos = 0 WHERE trabalho_id = 3", true, false},
        {"UPDATE tbProcessos_Trabalhos SET prazos = 1 WHERE trabalho_id = 3", false, false},
        {"UPDATE tbProcessos_Trabalhos SET prazos = NULL WHERE trabalho_id = 3", false, false},
        {"UPDATE tbProcessos_Trabalhos SET prazos = 0, data_legal = '2025-04-01 00:00:00', data_escritorio = '2025-03-25 00:00:00' "
         "WHERE trabalho_id = 3", true, true},
        {"UPDATE tbProcessos SET judicial = NULL WHERE processo_id = 2", false, true},
    };
    for (const Rule& r : rules) {
        QVERIFY(c.Execute(QString::fromLatin1(r.sql)) == 1);
        const WorkInfo w = ReadWork(c, f.WorkC, &e);
        QVERIFY(!e && w.exists);
        // The rule and the dates are reported separately: setting both dates does not switch the
        // rule off, as the fourth case shows.
        QVERIFY2(w.judicialRule == r.applies && w.datesSet == r.datesSet, r.sql);
    }
    QVERIFY(!ReadWork(c, 999, &e).exists);

    // Assigning: a work with an open task (a null "closed" counts as open) moves to the lawyer.
    QCOMPARE(AssignWork(c, f.WorkC, f.Lawyer, &e), AssignOutcome::Assigned);
    QCOMPARE(lawyerOf(f.WorkC).toInt(), f.Lawyer);
    // Closes the only task of work B, so the assignment that follows is refused and the lawyer
    // stays as he was.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas SET closed = 1 WHERE trabalho_id = 2")) == 1);
    QCOMPARE(AssignWork(c, f.WorkB, f.Colleague, &e), AssignOutcome::NoOpenTasks);
    QCOMPARE(lawyerOf(f.WorkB).toInt(), f.Lawyer);
    QCOMPARE(AssignWork(c, 999, f.Lawyer, &e), AssignOutcome::Assigned); // no row: nothing changes

    // A running task keeps its work with its lawyer: neither assignment nor removal moves it.
    const StartOutcome s = StartTimer(c, f.A1, f.Lawyer, f.clock);
    QCOMPARE(s.result, StartOutcome::Started);
    QCOMPARE(AssignWork(c, f.WorkA, f.Colleague, &e), AssignOutcome::Running);
    // RemoveWork takes a task id and acts on that task's work. A2 is not running itself, but A1 of
    // the same work is, and that is enough to refuse.
    QCOMPARE(RemoveWork(c, f.A2, &e), RemoveOutcome::Running);
    QCOMPARE(lawyerOf(f.WorkA).toInt(), f.Lawyer);
    // An entry marked closed still blocks the assignment but not the removal.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos SET closed = 1")) == 1);
    QCOMPARE(AssignWork(c, f.WorkA, f.Colleague, &e), AssignOutcome::Running);
    QCOMPARE(RemoveWork(c, f.A2, &e), RemoveOutcome::Removed);
    QVERIFY(qv::IsNull(lawyerOf(f.WorkA)));
    // Removing the work clears the lawyer on the work only. The entry keeps its own, so time
    // already booked stays with the person who did it.
    QCOMPARE(entryValue(c, s.id, QStringLiteral("advogado_id")).toInt(), f.Lawyer);
    QCOMPARE(RemoveWork(c, 999, &e), RemoveOutcome::NoTask);
}

void TstCounterEngine::statistics()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    CounterFixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    qv::db::Connection& c = f.admin();
    const QString insert = QStringLiteral(
        "INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, data_fim, "
        "advogado_id, base_id, unidades, inprogress, closed) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, 0)");
    const QDate first(2025, 3, 3), last(2025, 3, 9);
    struct Entry { qint32 task, work, client; QDateTime start; qint32 lawyer, base, units, running; };
    // The first two entries sit on the edges of the range: midnight of the first day and the last
    // second of the last. The entries that must be left out carry 500 units each, so a single one
    // slipping in would spoil the total plainly.
    const Entry entries[] = {
        {f.A1, f.WorkA, 511, QDateTime(first, QTime(0, 0)), f.Lawyer, 1, 30, 0},
        {f.A1, f.WorkA, 511, QDateTime(last, QTime(23, 59, 59)), f.Lawyer, 1, 60, 0},
        {f.A1, f.WorkA, 512, QDateTime(last, QTime(12, 0)), f.Lawyer, 1, 10, 0},     // another client: its own total
        {f.B1, f.WorkB, 511, QDateTime(last, QTime(13, 0)), f.Lawyer, 1, 0, 1},      // running
        {f.A1, f.WorkA, 511, QDateTime(last.addDays(1), QTime(0, 0)), f.Lawyer, 1, 500, 0},
        {f.A1, f.WorkA, 511, QDateTime(first.addDays(-1), QTime(23, 0)), f.Lawyer, 1, 500, 0},
        {f.A1, f.WorkA, 511, QDateTime(first, QTime(9, 0)), f.Lawyer, 2, 500, 0},   // not the timed base
        {f.A1, f.WorkA, 511, QDateTime(first, QTime(9, 0)), f.Colleague, 1, 500, 0},
    };
    // A stopped entry gets its start as its end time, and a running one gets null, which later
    // shows as a blank end cell.
    for (const Entry& x : entries)
        QVERIFY(c.Execute(insert, {x.task, x.work, x.client, x.start, x.running ? QVariant() : QVariant(x.start), x.lawyer, x.base,
                                   x.units, x.running}) == 1);
    QVector<StatsRow> rows;
    double minutes = 0;
    QVERIFY(!ReadStatistics(c, f.Lawyer, first, last, &rows, &minutes));
    QCOMPARE(rows.size(), 4);
    // 30 + 60 + 10 + 0: the running entry is listed but adds nothing.
    QCOMPARE(minutes, 100.0);
    QCOMPARE(rows.first().cells, (QStringList{"03-03-2025", "03-03-2025", "Tarefa a1", "Trabalho A", "2025/001", "30,00"}));
    // Rows are ordered by start and not by insertion: 12:00, 13:00 and 23:59:59 on the last day
    // put the running entry third, though it was inserted fourth.
    QCOMPARE(rows.at(2).cells.at(1), QStringLiteral(" ")); // the running entry has no end
    QCOMPARE(rows.at(2).cells.at(5), QStringLiteral("0,00"));

    // The same rows and minutes are passed again on purpose. The total must be replaced and not
    // added to, or it would read 200.
    QVERIFY(!ReadTotals(c, f.Lawyer, first, last, &rows, &minutes));
    QCOMPARE(minutes, 100.0);
    QStringList totals;
    for (const StatsRow& r : rows)
        totals << r.cells.join(QLatin1Char('|'));
    // Client, dossier, work and task together form a group: 30 + 60 gives 90,00 for Alfa, while
    // the same task for Beta stays apart with 10,00. A group with only a running entry is kept at
    // 0,00.
    QCOMPARE(totals, (QStringList{"Cliente Alfa|2025/001|Trabalho A|Tarefa a1|90,00", "Cliente Alfa|2025/001|Trabalho B|Tarefa b1|0,00",
                                  "Cliente Beta|2025/001|Trabalho A|Tarefa a1|10,00"}));

    // A fraction another writer stored (SQLite keeps it in the whole-number column) is summed as it stands.
    if (backend == QLatin1String("sqlite")) {
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos SET unidades = 7.5 WHERE unidades = 10")) == 1);
        // Moves the two larger entries off the timed base, so the fraction is all that remains in
        // the sum.
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos SET base_id = 2 WHERE unidades IN (30, 60)")) == 2);
        QVERIFY(!ReadStatistics(c, f.Lawyer, first, last, &rows, &minutes));
        QCOMPARE(minutes, 7.5);
        // 7.5 / 60 is exactly 0.125, and the half goes to the even digit, giving 0.12 and not
        // 0.13.
        QCOMPARE(MinutesToHours(minutes), 0.12);
        QVERIFY(!ReadTotals(c, f.Lawyer, first, last, &rows, &minutes));
        QCOMPARE(minutes, 7.5);
    }

    // A range turned round, or from the empty date: nothing.
    QVERIFY(!ReadStatistics(c, f.Lawyer, last, first, &rows, &minutes));
    QVERIFY(rows.isEmpty());
    // The range from 1900 would cover the entries by date alone, so the empty result shows that
    // this start date is treated specially.
    QVERIFY(!ReadStatistics(c, f.Lawyer, QDate(1900, 1, 1), last, &rows, &minutes));
    QVERIFY(rows.isEmpty());
}

// Uses the test database without the counter fixture, so the rows checked are those the database
// brings with it. There is no pinned clock here.
void TstCounterEngine::demonstration()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    const QString admin = c.Scalar(QStringLiteral("SELECT descrit FROM tbUsers WHERE code = '&0001'")).toString();
    const qint32 lawyer = c.Scalar(QStringLiteral("SELECT contacto_id FROM tbUsers WHERE code = '&0001'")).toInt();
    // The administrator is a lawyer at 0,75 a minute, with an active colleague, and may work for him.
    QCOMPARE(qv::Currency::fromVariant(c.Scalar(QStringLiteral("SELECT preco FROM tbAdvogados WHERE contacto_id = ?"), {lawyer})),
             qv::Currency::fromRaw(7500));
    QVERIFY(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM vwAdvogados WHERE contacto_id <> ? AND activo <> 0 AND advogado_descrit IS NOT NULL"),
                     {lawyer}).toInt() >= 1);
    QVERIFY(modCheckPermissions::CheckSecurityPolicy(c, admin, QStringLiteral("#3101")));
    // Base 1 and one price are timed: a start finds them; one dossier is judicial; nothing runs.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT base_id FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases WHERE counter <> 0")).toInt(), 1);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos WHERE counter <> 0")).toInt(), 1);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos WHERE judicial <> 0")).toInt(), 1);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE inprogress <> 0")).toInt(), 0);
    // His list: a deadline tomorrow shows red, one task is hidden, every task can be timed.
    QVector<TaskRow> rows;
    QVERIFY(!ReadTasks(c, lawyer, &rows));
    // Deadlines and entries are judged relative to the current day, so the time is taken from the
    // server.
    const QDateTime now = modCode::GetServerDate(c).toDateTime();
    PaintTasks(rows, false, now);
    int red = 0, hidden = 0;
    for (const TaskRow& r : rows) {
        red += r.colour == Colours::DarkRed();
        hidden += r.hiddenFlag != QLatin1String("0");
        // Written as an implication: a task due tomorrow must be red unless it is hidden, since
        // hidden rows are painted light grey when the box is not ticked.
        QVERIFY(r.officeDeadline != now.date().addDays(1) || r.colour == Colours::DarkRed() || r.hiddenFlag != QLatin1String("0"));
    }
    QVERIFY(red >= 1);
    QCOMPARE(hidden, 1);
    DbError e;
    for (const TaskRow& r : rows)
        QCOMPARE(ReadTaskChain(c, r.tarefaId, &e).failedStep, 0);
    // Stopped entries of the last weeks in his statistics.
    QVector<StatsRow> stats;
    double minutes = 0;
    QVERIFY(!ReadStatistics(c, lawyer, now.date().addDays(-28), now.date(), &stats, &minutes));
    QVERIFY(stats.size() >= 3);
    QVERIFY(minutes > 0);
}

// The counter's lawyer picker lists the active lawyers and those of unknown state, never an inactive one.
void TstCounterEngine::activeLawyers()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    auto rs = db.connection().OpenRecordset(ActiveLawyersSql());
    QVERIFY2(rs, qPrintable(db.connection().LastErrorText()));
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant activo = rs->Value(QStringLiteral("activo"));
        // Null has to be tested first: toInt() turns it into 0, which would make a lawyer of
        // unknown state look inactive.
        QVERIFY(activo.isNull() || activo.toInt() != 0);
    }
}

// Supplies main() and runs the slots of the class. The moc include after it has to stay, because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstCounterEngine)
#include "tst_counterengine.moc"
