// QvTimeKeeper: publishes QvTimeKeeper.General on the session bus; started by a user (without "-Embedding")
// it runs the start-up itself. One counter per user session: a second start shows the first one's window.
#include "taskeditors.h"
#include "frmcounter.h"
#include "general.h"
#include "modcode.h"
#include "startup.h"
#include "components.h"
#include "faultlog.h"
#include "modencriptserial.h"
#include "qtprompter.h"
#include "programsupport.h"
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

/** Log-off and shut-down (SIGTERM, SIGHUP, the session manager) end the program without a question;
 *  running entries stay open in the database. */
void watchEndOfSession(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { timekeeper::FrmCounter::EndProgram(); });
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) { timekeeper::FrmCounter::EndProgram(); });
}

/** Another counter serves this session: its window is shown (or, before its login, its start-up runs). */
int askFirstCounter()
{
    const QString service = qv::Components::ServiceName(QStringLiteral("QvTimeKeeper.General"));
    QVariantList none;
    qv::RemoteObject window(service, qv::Components::ObjectPath(QStringLiteral("QvTimeKeeper.frmCounter")));
    if (!window.call(QStringLiteral("mnContador_Click"), none, nullptr))
        return 0;
    qv::RemoteObject general(service, qv::Components::ObjectPath(QStringLiteral("QvTimeKeeper.General")));
    const qv::ComponentError err = general.call(QStringLiteral("Run"), none, nullptr);
    if (err)
        std::fprintf(stderr, "QvTimeKeeper: %s\n", qPrintable(err.description));
    return err ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral("QvTimeKeeper"));
    QApplication::setQuitOnLastWindowClosed(false);
    qv::SetApplicationTitle(timekeeper::kAppTitle, timekeeper::kAppLabel);
    qv::InstallQtPrompter();
    modEncriptSerial::UseEarlierForm(true);
    qv::outside::RegisterTaskCounterEditors(&timekeeper::OpenProfileConnection);
    const bool embedding = app.arguments().contains(QStringLiteral("-Embedding"), Qt::CaseInsensitive);

    timekeeper::General general;
    timekeeper::Status status;
    qv::ComponentError err;
    if (!qv::Components::Publish(QStringLiteral("QvTimeKeeper.General"), &general, &err)) {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (!embedding && bus && bus->isServiceRegistered(qv::Components::ServiceName(QStringLiteral("QvTimeKeeper.General"))))
            return askFirstCounter();
        std::fprintf(stderr, "QvTimeKeeper: %s\n", qPrintable(err.description));
        return 1;
    }
    qv::Components::Publish(QStringLiteral("QvTimeKeeper.Status"), &status);

    // The end is immediate: no further event of any window runs.
    timekeeper::FrmCounter::SetEndAction([] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
    watchEndOfSession(app);
    // A start-up given up leaves nothing of the counter: the program ends once the caller has its answer.
    general.SetAfterRun([] {
        if (!timekeeper::FrmCounter::Loaded() && !timekeeper::StartUpRunning())
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    if (!embedding)
        QTimer::singleShot(0, &general, &timekeeper::General::Run);
    return app.exec();
}
