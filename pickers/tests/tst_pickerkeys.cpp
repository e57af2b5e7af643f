// The picker's keys on a real X server (Xvfb of the test's own, no window manager), against an editor made
// for the save sequence: the clipboard seen from another process, "Gravar e Sair" answered No and Yes, and
// an editor that went away or lost the focus.
#include "frmmaillingsclientes.h"
#include "buslifetime.h"
#include "components.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// One name serves to start the picker, to end it in cleanup() and to derive the D-Bus service its
// test driver answers on.
const QString kClass = QStringLiteral("QvCampaignPicker.General");

// Short form for driver calls. A result that CallByName leaves unset is an invalid QVariant, which
// converts to false, an empty string or an empty list.
QVariant call(QObject* o, const QString& member, QVariantList args = {})
{
    QVariant result;
    qv::CallByName(o, member, args, &result);
    return result;
}

// Gives the process whose window holds the input focus, or 0 when there is no such window or it
// carries no _NET_WM_PID.
long pidOfFocus(Display* x)
{
    Window w = 0;
    int revert = 0;
    XGetInputFocus(x, &w, &revert);
    // None is 0 and PointerRoot is 1. Neither is a window, and asking for a property of one would
    // raise an X error.
    if (w <= 1)
        return 0;
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(x, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success && data) {
        // Xlib hands 32-bit property items back as unsigned long, whatever the size of long, so
        // the value is read through that type.
        if (n == 1)
            pid = long(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

} // namespace

class TstPickerKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void copyIsSeenByAnotherProgram();
    void answeredNoSendsNothing();
    void yesSavesAndCloses();
    void editorGoneOrFocusStolen_data();
    void editorGoneOrFocusStolen();

private:
    /** Starts the picker on the display with these answers and shows it for file. */
    void startPicker(const QList<int>& answers, const QString& file);
    /** Starts the editor on file and waits until it has the focus and the picker noted it. */
    void startEditor(const QString& file);
    QString clipboardSeenElsewhere();
    // The message boxes so far, oldest first, each as "MsgBox|title|text". It needs the driver
    // that startPicker() sets.
    QStringList prompts() { return call(m_driver.get(), QStringLiteral("Prompts")).toStringList(); }

    // Members are destroyed from the bottom up, so the editor, the driver and the picker go before
    // the bus and the display they depend on.
    std::unique_ptr<qv::test::PrivateDisplay> m_display;
    std::unique_ptr<qv::test::PrivateBus> m_bus;
    Display* m_x = nullptr;
    QTemporaryDir m_dir;
    std::unique_ptr<QObject> m_picker;
    std::unique_ptr<qv::RemoteObject> m_driver;
    QProcess m_editor;
};

// Runs once before the tests. A skip or a failure here keeps the test functions from running at
// all.
void TstPickerKeys::initTestCase()
{
    m_bus = std::make_unique<qv::test::PrivateBus>();
    QVERIFY(m_bus->ok());
    m_display = std::make_unique<qv::test::PrivateDisplay>();
    if (!m_display->ok())
        QSKIP("Xvfb is not installed");
    // A plain Xlib connection, because Qt in this process is not on that server. The tests use it
    // to read the focus and to move it.
    m_x = XOpenDisplay(m_display->display().toLocal8Bit().constData());
    QVERIFY(m_x);
    // The programs started from here run on the X server; this test stays offscreen.
    qputenv("DISPLAY", m_display->display().toUtf8());
    // Must be in the environment before startPicker() runs, since a program gets its variables
    // when it starts.
    qputenv("QV_TEST_DRIVER", "1");
}

// Runs after each test and each data row, also after a failed one. The proxies go first, then the
// program behind them.
void TstPickerKeys::cleanup()
{
    m_driver.reset();
    m_picker.reset();
    qv::EndProgram(kClass);
    // m_editor is reused by the next test, and QProcess refuses to start while its last program
    // still runs. Waiting after the kill makes sure it has ended.
    if (m_editor.state() != QProcess::NotRunning) {
        m_editor.kill();
        m_editor.waitForFinished();
    }
}

void TstPickerKeys::startPicker(const QList<int>& answers, const QString& file)
{
    QFile f(m_dir.filePath(QStringLiteral("answers")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One answer per line, in the order of the list. An empty list leaves an empty file, for tests
    // that expect no question.
    for (int a : answers)
        f.write(QByteArray::number(a) + '\n');
    f.close();
    qputenv("QV_PROMPTER_FILE", f.fileName().toUtf8());
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Only the program started by CreateObject is to use the X server, so the platform is switched
    // around that call and put back at once.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qv::ComponentError err;
    m_picker.reset(qv::Components::CreateObject(kClass, &err));
    qputenv("QT_QPA_PLATFORM", platform);
    QVERIFY2(m_picker, qPrintable(err.description));
    QVariantList args{file};
    // CallByName gives a value that tests as false on success, hence the negation.
    QVERIFY(!qv::CallByName(m_picker.get(), QStringLiteral("ShowForm"), args));
    m_driver = std::make_unique<qv::RemoteObject>(qv::Components::ServiceName(kClass), QStringLiteral("/TestDriver"));
    // Polls until the form is the one open window, so that the tests do not click before it is
    // there.
    QTRY_COMPARE(call(m_driver.get(), QStringLiteral("Windows")).toStringList(), QStringList{QStringLiteral("frmMaillingsClientes")});
}

void TstPickerKeys::startEditor(const QString& file)
{
    // Taken at this moment, so it holds the DISPLAY set by initTestCase(). The change of platform
    // stays in this copy.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_editor.setProcessEnvironment(env);
    m_editor.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qvfixtureeditor"), {file});
    QVERIFY(m_editor.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(pidOfFocus(m_x), long(m_editor.processId()), 10000);
    // Three of those periods. Without a noted window the key sender has no target and reports it
    // as lost.
    QTest::qWait(600); // the picker notes the active window every 200 ms
}

// Reads the clipboard in a process of its own, so the text has to come through the X server and
// not from the picker's memory.
QString TstPickerKeys::clipboardSeenElsewhere()
{
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    reader.setProcessEnvironment(env);
    reader.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qvfixtureeditor"), {QStringLiteral("--clipboard")});
    // This text matches none of the values the tests expect, so a reader that hangs makes the
    // comparison fail.
    if (!reader.waitForFinished(15000))
        return QStringLiteral("(no answer)");
    QString out = QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    // Drops the one character that encloses the text at each end. The 19 characters of
    // "<<no_contribuinte>>" arrive as 21, and mid(1, 19) gives them back; an empty clipboard
    // arrives as 2 and gives an empty string.
    return out.mid(1, out.size() - 2);
}

void TstPickerKeys::copyIsSeenByAnotherProgram()
{
    startPicker({}, QString());
    QVERIFY(call(m_driver.get(), QStringLiteral("Select"), {QStringLiteral("ListView1"), 0}).toBool());
    QVERIFY(call(m_driver.get(), QStringLiteral("Click"), {QStringLiteral("mnCopiar")}).toBool());
    // The picker's own view is awaited first, so the reader starts only once the copy has been
    // made.
    QTRY_COMPARE(call(m_driver.get(), QStringLiteral("Clipboard")).toString(), QStringLiteral("<<no_contribuinte>>"));
    QCOMPARE(clipboardSeenElsewhere(), QStringLiteral("<<no_contribuinte>>"));
}

void TstPickerKeys::answeredNoSendsNothing()
{
    const QString doc = m_dir.filePath(QStringLiteral("nao.txt"));
    QFile f(doc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<<nome>>");
    f.close();
    startPicker({qv::Mb::No}, doc);
    startEditor(doc);
    QVERIFY(call(m_driver.get(), QStringLiteral("Click"), {QStringLiteral("mnFicheiroGravar")}).toBool());
    QTRY_COMPARE(prompts().size(), 1);
    // Proving that nothing is sent takes time: keys would arrive after the answer, so the checks
    // wait 1.5 seconds.
    QTest::qWait(1500);
    QCOMPARE(m_editor.state(), QProcess::Running);
    // The focus is still with the editor and its document is untouched, so neither a save nor a
    // close reached it.
    QCOMPARE(pidOfFocus(m_x), long(m_editor.processId()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("<<nome>>"));
    QCOMPARE(call(m_driver.get(), QStringLiteral("Windows")).toStringList(), QStringList{QStringLiteral("frmMaillingsClientes")});
}

void TstPickerKeys::yesSavesAndCloses()
{
    const QString doc = m_dir.filePath(QStringLiteral("modelo.txt"));
    QFile f(doc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Caro <<nome>>");
    f.close();
    startPicker({qv::Mb::Yes}, doc);
    startEditor(doc);
    QVERIFY(call(m_driver.get(), QStringLiteral("Click"), {QStringLiteral("mnFicheiroGravar")}).toBool());
    // The editor saved over the document's path and was closed by Alt+F4.
    QVERIFY2(m_editor.waitForFinished(30000), qPrintable(QString::fromUtf8(m_editor.readAllStandardError()) + prompts().join(u'\n')));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first line is added by the editor when it saves, which shows that the editor wrote the
    // file and not the picker.
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("guardado pelo editor\nCaro <<nome>>"));
    // The picker closes its form after the editor has gone, so this is polled as well.
    QTRY_VERIFY_WITH_TIMEOUT(call(m_driver.get(), QStringLiteral("Windows")).toStringList().isEmpty(), 10000);
    // Exactly one box: the question was asked and no message about a lost editor followed.
    QCOMPARE(prompts(), QStringList{QStringLiteral("MsgBox|Campos Disponíveis|Pretende gravar o documento e sair?")});
    QCOMPARE(clipboardSeenElsewhere(), QString());
}

// Both rows must end in the same message. They differ in whether the editor's window vanishes or
// stays open without the focus.
void TstPickerKeys::editorGoneOrFocusStolen_data()
{
    QTest::addColumn<bool>("steal");
    QTest::newRow("editor gone") << false;
    QTest::newRow("focus stolen") << true;
}

void TstPickerKeys::editorGoneOrFocusStolen()
{
    QFETCH(bool, steal);
    const QString doc = m_dir.filePath(QStringLiteral("perdido.txt"));
    QFile f(doc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<<nome>>");
    f.close();
    startPicker({qv::Mb::Yes}, doc);
    startEditor(doc);
    Window thief = 0;
    if (steal) {
        // A window of this process takes the focus while the picker pauses after "%{TAB}".
        thief = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 600, 600, 50, 50, 0, 0, 0);
        const Atom pidAtom = XInternAtom(m_x, "_NET_WM_PID", False);
        const auto pid = static_cast<unsigned long>(QCoreApplication::applicationPid());
        // The sender compares processes, so the window needs a pid that differs from the editor's.
        // Format 32 data is passed as unsigned long.
        XChangeProperty(m_x, thief, pidAtom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XMapWindow(m_x, thief);
        // The window has to be viewable before XSetInputFocus, or the server answers with an
        // error. Mapping alone does not move the focus here, as no window manager runs.
        XSync(m_x, False);
    } else {
        // The server destroys the windows of a client that has gone, so the target the picker
        // noted no longer exists when it sends.
        m_editor.kill();
        m_editor.waitForFinished();
    }
    QVERIFY(call(m_driver.get(), QStringLiteral("Click"), {QStringLiteral("mnFicheiroGravar")}).toBool());
    if (steal) {
        // Gives the picker time to answer the question and switch back to the editor. Taking the
        // focus earlier would be undone by that switch.
        QTest::qWait(400);
        XSetInputFocus(m_x, thief, RevertToParent, CurrentTime);
        XSync(m_x, False);
    }
    // The first box is the question answered Yes, the second reports the lost editor.
    QTRY_COMPARE_WITH_TIMEOUT(prompts().size(), 2, 10000);
    QCOMPARE(prompts().at(1), QStringLiteral("MsgBox|Campos Disponíveis|") + pickers::EditorLostMessage());
    QCOMPARE(call(m_driver.get(), QStringLiteral("Windows")).toStringList(), QStringList{QStringLiteral("frmMaillingsClientes")});
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("<<nome>>"));
    if (steal) {
        QCOMPARE(m_editor.state(), QProcess::Running); // no Alt+F4 reached it
        // m_x stays open for the whole run, so the window would otherwise remain on the server for
        // later tests.
        XDestroyWindow(m_x, thief);
        XSync(m_x, False);
    }
}

QTEST_MAIN(TstPickerKeys)
#include "tst_pickerkeys.moc"
