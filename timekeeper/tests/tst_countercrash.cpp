// The real QvTimeKeeper program, started through the session bus with a task running, is killed; the
// running entry survives, the restarted counter shows it ticked again, and clearing it books the whole run.
#include "counterfixture.h"
#include "taskeditors.h"
#include "frmcounter.h"
#include "general.h"
#include "modcode.h"
#include "tasklistmodel.h"
#include "components.h"
#include "dataenv.h"
#include "moddata.h"
#include "modencriptserial.h"
#include "shell.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <memory>

using namespace timekeeper;

namespace {

const QString kGeneral = QStringLiteral("QvTimeKeeper.General");

QDBusConnectionInterface* bus()
{
    return QDBusConnection::sessionBus().interface();
}

bool serving()
{
    return bus()->isServiceRegistered(qv::Components::ServiceName(kGeneral)).value();
}

/** Starts the program through the bus and runs its start-up; the error text, empty on success. */
QString startCounter()
{
    qv::ComponentError err;
    std::unique_ptr<QObject> general(qv::Components::CreateObject(kGeneral, &err));
    if (!general)
        return err.description;
    QVariantList none;
    err = qv::CallByName(general.get(), QStringLiteral("Run"), none);
    return err ? err.description : QString();
}

QStringList taskRows()
{
    qv::RemoteObject status(qv::Components::ServiceName(kGeneral), qv::Components::ObjectPath(QStringLiteral("QvTimeKeeper.Status")));
    QVariantList none;
    QVariant rows;
    status.call(QStringLiteral("TaskRows"), none, &rows);
    return rows.toStringList();
}

bool rowTicked(const QStringList& rows, qint32 task)
{
    return rows.filter(QStringLiteral("#%1|1|").arg(task)).size() == 1;
}

void endCounter(int signal)
{
    const uint pid = bus()->servicePid(qv::Components::ServiceName(kGeneral)).value();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), signal);
    QTRY_VERIFY_WITH_TIMEOUT(!serving(), 20000);
}

} // namespace

class TstCounterCrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        modEncriptSerial::UseEarlierForm(true);
        qv::outside::RegisterTaskCounterEditors(&timekeeper::OpenProfileConnection);
        FrmCounter::SetEndAction([] {});
    }
    void killedAndRestarted_data() { qv::test::AddBackendRows(); }
    void killedAndRestarted();
};

void TstCounterCrash::killedAndRestarted()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    CounterFixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    SetClock(nullptr); // the program runs on the real clocks; so does this process from here on
    f.rememberLogin();
    qv::db::Connection& c = f.admin();
    QVERIFY(!serving());

    // A task running, started now on the server's clock.
    const QDateTime now = modCode::GetServerDate(c).toDateTime();
    QVERIFY(now.isValid());
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, "
                                     "contacto_id, data, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, "
                                     "inprogress_time) VALUES (11, 1, 1, 511, ?, 501, 1, 0, 1, 0.75, 1, 0, ?)"),
                      {now, now}) == 1);
    QString failure = startCounter();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(rowTicked(taskRows(), f.A1), qPrintable(taskRows().join(QLatin1Char(' '))));

    // A second start in the same session leaves the first counter alone and ends.
    QProcess second;
    second.start(qv::ProgramDir() + QStringLiteral("/QvTimeKeeper"), {});
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(serving());

    // Killed: the entry stays open; its start moves 30 minutes back.
    endCounter(SIGKILL);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE inprogress <> 0 "
                                     "AND data_fim IS NULL")).toInt(), 1);
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos SET data = ?, inprogress_time = ?"),
                      {now.addSecs(-30 * 60), now.addSecs(-30 * 60)}) == 1);

    // Restarted: the row is ticked again. A log-off ends it without a question and the entry runs on.
    failure = startCounter();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(rowTicked(taskRows(), f.A1), qPrintable(taskRows().join(QLatin1Char(' '))));
    endCounter(SIGTERM);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE inprogress <> 0")).toInt(), 1);

    // The counter again, here: clearing the tick books the 30 minutes, in the same entry.
    General().Run();
    FrmCounter* w = FrmCounter::Loaded();
    QVERIFY(w);
    const int r = w->Tasks->findKey(QStringLiteral("#11"));
    QVERIFY(r >= 0 && w->Tasks->isTicked(r));
    w->Tasks->setData(w->Tasks->index(r, 0), Qt::Unchecked, Qt::CheckStateRole);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos")).toInt(), 1);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT unidades FROM tbProcessos_Trabalhos_Tarefas_Lancamentos")).toInt(), 30);
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QLatin1Char('/'))));
    delete w;
    QDBusConnection::sessionBus().unregisterService(qv::Components::ServiceName(kGeneral));
}

QTEST_MAIN(TstCounterCrash)
#include "tst_countercrash.moc"
