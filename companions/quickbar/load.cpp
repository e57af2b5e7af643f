/*
 * Keeps one shortcut bar per process, made by the first Load and shown again by later ones, and
 * starts the programs that shortcuts name. The countdown calls and ShutDown act on that bar and
 * pass it over while there is none. The runner works apart from the bar: it turns its argument
 * from a shortcut's action into the title of the window to raise, or into nothing.
 */
#include "load.h"
#include "barstate.h"
#include "shell.h"
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include "x11windows.h"

namespace quickbar {

namespace {

QPointer<frmAtalhos>& bar()
{
    static QPointer<frmAtalhos> b;
    return b;
}

std::function<void(frmAtalhos*)>& barSetup()
{
    static std::function<void(frmAtalhos*)> s;
    return s;
}

} // namespace

void QuickBarLoad::SetBarSetup(std::function<void(frmAtalhos*)> setup)
{
    barSetup() = std::move(setup);
}

bool QuickBarLoad::Login(QString& User, QString& Password, QString& Current_User)
{
    return quickbar::Login(User, Password, Current_User);
}

bool QuickBarLoad::Load()
{
    if (!bar()) {
        bar() = new frmAtalhos;
        // Runs before show, because the first showing triggers the activation and the hooks must
        // be in place by then.
        if (barSetup())
            barSetup()(bar());
    }
    bar()->show();
    return false;
}

bool QuickBarLoad::ShutDown()
{
    if (QObject* runner = State().actionRunner)
        runner->deleteLater();
    State().actionRunner.clear();
    if (frmAtalhos* b = bar()) {
        // Cleared before closing, so that a later Load makes a new bar instead of showing this
        // one.
        bar().clear();
        b->close();
    }
    return false;
}

QVariant QuickBarLoad::StarCountDown()
{
    if (frmAtalhos* b = bar()) {
        b->Timer4->Rearm(0);
        b->Timer3->Rearm(50);
    }
    return QVariant();
}

QVariant QuickBarLoad::StopCountDown()
{
    if (frmAtalhos* b = bar()) {
        b->Timer4->SetEnabled(false);
        bool playFile = false;
        b->Apear(playFile);
    }
    return QVariant();
}

void ShortcutRunner::Run(QString& Action)
{
    const QString program = Action.section(u'|', 0, 0).trimmed();
    // "calc|Sums|2" gives the program "calc" and the title "Sums|2".
    const QString title = Action.contains(u'|') ? Action.section(u'|', 1) : QString();
    // Emptied here so that every early return below answers no title.
    Action.clear();
    if (program.isEmpty() || program.contains(u'/') || program.contains(QStringLiteral("..")))
        return;
    const QFileInfo fi(QDir(qv::ProgramDir()).filePath(program));
    if (!fi.isFile() || !fi.isExecutable())
        return;
    if (!QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath()))
        return;
    // The bar brings the title's window to the front 1 ms after we answer: give the program the time to
    // show it (up to 10 s, events running).
    QElapsedTimer waited;
    waited.start();
    while (!title.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb") && !WindowWithTitleExists(title)
           && waited.elapsed() < 10000) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Action = title;
}

} // namespace quickbar
