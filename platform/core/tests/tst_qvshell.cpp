// Special folders and processes.
#include "shell.h"
#include "testsupport.h"

#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Checks the qv shell helpers against the real system: folders and modes on disk, the process
// table and live child processes. QtTest calls the slots in turn, and pathUnder runs once for each
// row that pathUnder_data sets up. The environment and the umask belong to the whole process, so
// what one slot changes there can reach the slots after it.
class TstQvShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folders();
    void pathUnder_data();
    void pathUnder();
    void privateFoldersUnderUmask();
    void processList();
    void killOnlyTheExactName();
    void volumeSerial();
};

void TstQvShell::folders()
{
    qv::test::SandboxDirs sandbox;
    QCOMPARE(qv::CommonAppDataDir(), sandbox.dataRoot());
    QCOMPARE(qv::DesktopDir(), sandbox.desktop());
    QVERIFY(qv::TempDir().endsWith(u'/'));
    QVERIFY(QFileInfo(qv::TempDir()).isDir());
    QCOMPARE(qv::ProgramDir(), QCoreApplication::applicationDirPath());

    // Created on demand.
    QTemporaryDir dir;
    qputenv("QV_DATA_ROOT", dir.filePath(QStringLiteral("new/root")).toLocal8Bit());
    QVERIFY(QFileInfo(qv::CommonAppDataDir()).isDir());

    qputenv("QV_PROGRAM_DIR", dir.path().toLocal8Bit());
    const QByteArray oldPlugins = qgetenv("QV_PLUGIN_DIR");
    // With this variable gone, PluginDir has to derive its answer from the program folder.
    qunsetenv("QV_PLUGIN_DIR");
    // The same call gave the executable's folder above, so a value cached from then would fail
    // here.
    QCOMPARE(qv::ProgramDir(), dir.path());
    QCOMPARE(qv::PluginDir(), dir.path() + QStringLiteral("/plugins"));
    qunsetenv("QV_PROGRAM_DIR");
    qputenv("QV_PLUGIN_DIR", oldPlugins);
}

void TstQvShell::pathUnder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("under");
    QTest::newRow("inside") << "root/a/b.txt" << true;
    QTest::newRow("itself") << "root" << true;
    QTest::newRow("not yet existing") << "root/new/deep/file" << true;
    // Climbs from root/a past root and ends in other/x, although the text begins with root.
    QTest::newRow("dot-dot escape") << "root/a/../../other/x" << false;
    QTest::newRow("dot-dot inside") << "root/a/../b" << true;
    // Comparing text alone would accept this, since "rootx" begins with "root"; the match has to
    // end at a folder boundary.
    QTest::newRow("same prefix") << "rootx/file" << false;
    // The link leads to the sibling folder other, so the path has to be resolved on disk, not just
    // tidied as text.
    QTest::newRow("link out") << "root/link/x" << false;
}

void TstQvShell::pathUnder()
{
    QFETCH(QString, path);
    QFETCH(bool, under);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("root/a"));
    QDir(dir.path()).mkpath(QStringLiteral("other"));
    QFile::link(dir.filePath(QStringLiteral("other")), dir.filePath(QStringLiteral("root/link")));
    QCOMPARE(qv::IsPathUnder(dir.filePath(path), dir.filePath(QStringLiteral("root"))), under);
}

static int ModeOf(const QString& path)
{
    struct stat st {};
    // lstat describes a link itself, not what it points to. The -1 for a failed call equals no
    // real mode, so a missing path fails the comparison.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// What the suite makes for itself is closed to other users whatever the umask: the data root and the
// private temporary folder, which never follows a link someone else left at its name.
void TstQvShell::privateFoldersUnderUmask()
{
    QTemporaryDir dir;
    const QByteArray oldRoot = qgetenv("QV_DATA_ROOT"), oldTemp = qgetenv("TMPDIR");
    // Under 022 a folder made with mode 0777 would end up 0755, so 0700 shows that the rights were
    // narrowed on purpose.
    const mode_t oldMask = ::umask(022);
    qputenv("QV_DATA_ROOT", dir.filePath(QStringLiteral("dados/Quorvel")).toLocal8Bit());
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const QString root = qv::CommonAppDataDir();
    const QString base = dir.filePath(QStringLiteral("quorvel-")) + QString::number(::getuid());
    QTemporaryDir elsewhere;
    // Occupies the name with a link, for user id 1000 quorvel-1000, before the folder is asked
    // for.
    QVERIFY(QFile::link(elsewhere.path(), base));
    const QString temp = qv::PrivateTempFolder();
    ::umask(oldMask);
    qputenv("QV_DATA_ROOT", oldRoot);
    qputenv("TMPDIR", oldTemp);

    QCOMPARE(ModeOf(root), 0700);
    // The parent made along the way must be closed too, not only the last level.
    QCOMPARE(ModeOf(dir.filePath(QStringLiteral("dados"))), 0700);
    QVERIFY(!temp.isEmpty() && temp.endsWith(u'/'));
    QVERIFY(!QFileInfo(temp).canonicalFilePath().startsWith(QFileInfo(elsewhere.path()).canonicalFilePath()));
    QVERIFY(temp.startsWith(dir.path()));
    // The final slash has to go: with it, lstat would follow a link and report its target's mode.
    QCOMPARE(ModeOf(temp.chopped(1)), 0700);
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TstQvShell::processList()
{
    const QList<qv::ProcessInfo> list = qv::ListProcesses();
    bool self = false;
    for (const qv::ProcessInfo& p : list) {
        self = self || (p.pid == QCoreApplication::applicationPid() && p.name == QStringLiteral("tst_qvshell"));
        // Only the current user's processes (one that ended since the listing is passed over).
        const QFileInfo entry(QStringLiteral("/proc/%1").arg(p.pid));
        if (entry.exists())
            QCOMPARE(entry.ownerId(), uint(::getuid()));
    }
    // Finding this process also proves the list is not empty, which the loop alone would let pass.
    // It relies on the executable being named tst_qvshell.
    QVERIFY(self);
    if (::getuid() != 0)
        for (const qv::ProcessInfo& p : list)
            QVERIFY(p.pid != 1);
}

void TstQvShell::killOnlyTheExactName()
{
    // Three copies of sleep: the target, a longer name ending the same, and a name in another case.
    QTemporaryDir dir;
    const QString sleepBin = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!sleepBin.isEmpty());
    const QString target = dir.filePath(QStringLiteral("QvUpgradeTest"));
    const QString longer = dir.filePath(QStringLiteral("XQvUpgradeTest"));
    const QString otherCase = dir.filePath(QStringLiteral("qvupgradetest"));
    for (const QString& p : {target, longer, otherCase})
        QVERIFY(QFile::copy(sleepBin, p));
    QProcess a, b, c;
    // Sixty seconds outlasts the 5-second waits below, so a copy that finishes within them was
    // killed and did not simply run out.
    a.start(target, {QStringLiteral("60")});
    b.start(longer, {QStringLiteral("60")});
    c.start(otherCase, {QStringLiteral("60")});
    for (QProcess* p : {&a, &b, &c})
        QVERIFY(p->waitForStarted());

    // Two are hit, target and otherCase: the .exe ending is dropped and case is ignored, but the
    // whole name must match.
    QCOMPARE(qv::KillProcessesByName(QStringLiteral("QvUpgradeTest.exe")), 2);
    QVERIFY(a.waitForFinished(5000));
    QVERIFY(c.waitForFinished(5000));
    QCOMPARE(b.state(), QProcess::Running);
    QCOMPARE(qv::KillProcessesByName(QStringLiteral("QvUpgradeTest")), 0);

    // The caller itself is passed over unless asked.
    QCOMPARE(qv::KillProcessesByName(QStringLiteral("tst_qvshell")), 0);
    QCOMPARE(qv::KillProcessesByName(QString()), 0);
    // The longer copy is still running, so 0 shows that a path is not cut down to its last part.
    QCOMPARE(qv::KillProcessesByName(QStringLiteral("../XQvUpgradeTest")), 0);

    QCOMPARE(qv::KillProcessesByName(QStringLiteral("XQvUpgradeTest")), 1);
    QVERIFY(b.waitForFinished(5000));
}

void TstQvShell::volumeSerial()
{
    const quint32 a = qv::SystemVolumeSerial();
    QCOMPARE(qv::SystemVolumeSerial(), a);
    // The value differs between machines, so only its being repeatable and nonzero can be checked.
    QVERIFY(a != 0);
}

// Supplies the QCoreApplication that applicationDirPath needs, without a display.
QTEST_GUILESS_MAIN(TstQvShell)
#include "tst_qvshell.moc"
