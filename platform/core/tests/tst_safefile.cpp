// The safe file writer: a failure at any stage keeps the previous file whole and leaves no temporary file,
// nor does a writer killed mid-write; rights are exactly those asked for whatever the umask; a target that is
// a symbolic link is written through or refused.
#include "safefile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

class TstSafeFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ClearSafeFileFault(); }
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void largeStreamedWrite();
    void rightsUnderUmask_data();
    void rightsUnderUmask();
    void newNameNeverReplaces();
    void newNameWithoutLinks_data();
    void newNameWithoutLinks();
    void placeholderGoesOnFailure();
    void killedReservationGoes_data();
    void killedReservationGoes();
    void copyKeepsOldTarget();
    void systemTextInPortuguese_data();
    void systemTextInPortuguese();
    void killedWriterLeavesNothing_data();
    void killedWriterLeavesNothing();
    void liveWriterKeepsItsFile();
    void symbolicLinkTarget_data();
    void symbolicLinkTarget();
};

static QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

static int ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

static QStringList EntriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

void TstSafeFile::failureKeepsOldFile_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<qint64>("afterBytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("open") << int(SafeFileFault::Stage::Open) << qint64(0) << "o disco está cheio";
    QTest::newRow("first write") << int(SafeFileFault::Stage::Write) << qint64(0) << "o disco está cheio";
    QTest::newRow("disk full after 8 KB") << int(SafeFileFault::Stage::Write) << qint64(8192) << "o disco está cheio";
    QTest::newRow("sync") << int(SafeFileFault::Stage::Sync) << qint64(0) << "o disco está cheio";
    QTest::newRow("rename") << int(SafeFileFault::Stage::Rename) << qint64(0) << "o disco está cheio";
}

void TstSafeFile::failureKeepsOldFile()
{
    QFETCH(int, stage);
    QFETCH(qint64, afterBytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados.xml"));
    const QByteArray old = "conteúdo anterior\r\n";
    QVERIFY(WriteFileSafely(path, old));

    SafeFileFault fault;
    fault.stage = SafeFileFault::Stage(stage);
    fault.afterBytes = afterBytes;
    fault.pathContains = QStringLiteral("dados.xml");
    SetSafeFileFault(fault);

    QString error;
    QVERIFY(!WriteFileSafely(path, QByteArray(200000, 'x'), PrivateFileMode, &error));
    QVERIFY2(error.contains(reason) && error.contains(QStringLiteral("dados.xml")), qPrintable(error));
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dados.xml")});
}

void TstSafeFile::largeStreamedWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.txt"));
    SafeFile f(path);
    QVERIFY(f.open());
    QTextStream out(&f);
    QByteArray expected;
    for (int i = 0; i < 50000; ++i) {
        out << "linha " << i << "\n";
        expected += "linha " + QByteArray::number(i) + "\n";
    }
    out.flush();
    QVERIFY(!QFile::exists(path));
    QVERIFY(f.commit());
    QCOMPARE(ReadAll(path), expected);
}

void TstSafeFile::rightsUnderUmask_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("dirMode");
    QTest::newRow("private") << PrivateFileMode << PrivateDirMode;
    QTest::newRow("shared archive") << SharedFileMode << SharedDirMode;
}

void TstSafeFile::rightsUnderUmask()
{
    QFETCH(int, fileMode);
    QFETCH(int, dirMode);
    const mode_t old = ::umask(022);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    QVERIFY(MakeFolder(folder, dirMode));
    const QString path = folder + QStringLiteral("/f.txt");
    QVERIFY(WriteFileSafely(path, "x", fileMode));
    ::umask(old);
    QCOMPARE(ModeOf(dir.filePath(QStringLiteral("a"))), dirMode);
    QCOMPARE(ModeOf(folder), dirMode);
    QCOMPARE(ModeOf(path), fileMode);
}

// commitNew never replaces a file: a name taken meanwhile leaves the finished file for another name.
void TstSafeFile::newNameNeverReplaces()
{
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("Carta.doc"));
    QVERIFY(WriteFileSafely(taken, "outro"));
    SafeFile f(taken, SharedFileMode);
    QVERIFY(f.open());
    QCOMPARE(f.write("novo"), qint64(4));
    bool nameTaken = false;
    QVERIFY(!f.commitNew(&nameTaken));
    QVERIFY(nameTaken);
    QVERIFY(!f.failed());
    QCOMPARE(ReadAll(taken), QByteArray("outro"));
    f.setPath(dir.filePath(QStringLiteral("Carta_1.doc")));
    QVERIFY(f.commitNew(&nameTaken));
    QVERIFY(!nameTaken);
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("Carta_1.doc"))), QByteArray("novo"));
    QCOMPARE(ModeOf(dir.filePath(QStringLiteral("Carta_1.doc"))), SharedFileMode);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Carta.doc", "Carta_1.doc"}));
}

void TstSafeFile::newNameWithoutLinks_data()
{
    QTest::addColumn<int>("renameAnswer");
    QTest::addColumn<int>("linkAnswer");
    QTest::addColumn<int>("createAnswer");
    QTest::newRow("no no-replace rename (FUSE)") << EINVAL << 0 << 0;
    QTest::newRow("nor links (exFAT, vfat)") << EINVAL << EPERM << 0;
    QTest::newRow("nor links, no rename2 call") << ENOSYS << EOPNOTSUPP << 0;
    QTest::newRow("nor an exclusive create") << EINVAL << EPERM << EPERM;
}

// On a file system without the no-replace rename or links, commitNew still places the file without ever
// replacing one; one with no way at all to do so says what the disk lacks.
void TstSafeFile::newNameWithoutLinks()
{
    QFETCH(int, renameAnswer);
    QFETCH(int, linkAnswer);
    QFETCH(int, createAnswer);
    QTemporaryDir dir;
    SafeFileFault fault;
    fault.namedTemp = true;
    fault.noReplaceRenameAnswer = renameAnswer;
    fault.linkAnswer = linkAnswer;
    fault.exclusiveCreateAnswer = createAnswer;
    SetSafeFileFault(fault);
    const QString path = dir.filePath(QStringLiteral("Carta.pdf"));
    bool taken = true;
    SafeFile first(path, SharedFileMode);
    QVERIFY(first.open());
    QCOMPARE(first.write("primeira"), qint64(8));
    if (createAnswer) {
        QVERIFY(!first.commitNew(&taken));
        QVERIFY(!taken);
        QVERIFY2(first.errorText().contains(QStringLiteral("Carta.pdf: o disco não permite criar ficheiros com segurança"))
                     && !first.errorText().contains(QStringLiteral("permissões")),
                 qPrintable(first.errorText()));
        QCOMPARE(EntriesOf(dir.path()), QStringList());
        return;
    }
    QVERIFY2(first.commitNew(&taken), qPrintable(first.errorText()));
    QCOMPARE(ReadAll(path), QByteArray("primeira"));
    QCOMPARE(ModeOf(path), SharedFileMode);

    // A second copy to the name is refused as taken, the first untouched; so is a name that is a link.
    SafeFile second(path, SharedFileMode);
    QVERIFY(second.open());
    QCOMPARE(second.write("segunda"), qint64(7));
    QVERIFY(!second.commitNew(&taken));
    QVERIFY(taken && !second.failed());
    QCOMPARE(ReadAll(path), QByteArray("primeira"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("fora.pdf")), dir.filePath(QStringLiteral("Elo.pdf"))));
    second.setPath(dir.filePath(QStringLiteral("Elo.pdf")));
    QVERIFY(!second.commitNew(&taken));
    QVERIFY(taken && !second.failed());
    second.setPath(dir.filePath(QStringLiteral("Carta_1.pdf")));
    QVERIFY2(second.commitNew(&taken), qPrintable(second.errorText()));
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("Carta_1.pdf"))), QByteArray("segunda"));
    QCOMPARE(EntriesOf(dir.path()), (QStringList{"Carta.pdf", "Carta_1.pdf", "Elo.pdf"}));
}

// A rename over the reserved name that fails takes the placeholder away, and nothing else.
void TstSafeFile::placeholderGoesOnFailure()
{
    QTemporaryDir dir;
    SafeFileFault fault;
    fault.noReplaceRenameAnswer = EINVAL;
    fault.linkAnswer = EPERM;
    SetSafeFileFault(fault);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    // A folder is not renamed over a file.
    QCOMPARE(RenameToNewName(dir.filePath(QStringLiteral("pasta")), dir.filePath(QStringLiteral("novo.txt"))), ENOTDIR);
    QCOMPARE(EntriesOf(dir.path()), QStringList{QStringLiteral("pasta")});
    QVERIFY(WriteFileSafely(dir.filePath(QStringLiteral("a.txt")), "a"));
    QCOMPARE(RenameToNewName(dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("b.txt"))), 0);
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("b.txt"))), QByteArray("a"));
    QCOMPARE(EntriesOf(dir.path()), (QStringList{"b.txt", "pasta"}));
}

void TstSafeFile::killedReservationGoes_data()
{
    QTest::addColumn<QString>("next"); // what comes after the kill
    QTest::newRow("the next copy of the name") << "copy";
    QTest::newRow("a rename to the name") << "rename";
    QTest::newRow("a write of another name in the folder") << "sweep";
}

// On a disk without links, a writer killed between reserving the name and its rename leaves the empty
// placeholder and its record: the next copy of that name, a rename to it or the next write in the folder
// takes them away instead of finding the name taken. A user's own empty file of a name is never taken for one.
void TstSafeFile::killedReservationGoes()
{
    QFETCH(QString, next);
    QTemporaryDir dir;
    SafeFileFault fault;
    fault.namedTemp = true;
    fault.noReplaceRenameAnswer = EINVAL;
    fault.linkAnswer = EPERM;
    fault.killAfterReserve = true;
    SetSafeFileFault(fault);
    const QString path = dir.filePath(QStringLiteral("Fatura 7.pdf"));
    QVERIFY(WriteFileSafely(dir.filePath(QStringLiteral("Vazio.pdf")), QByteArray())); // the user's, empty
    {
        SafeFile killed(path, SharedFileMode);
        bool taken = false;
        QVERIFY(killed.open() && killed.write("morta") == 5);
        QVERIFY(!killed.commitNew(&taken) && !taken);
    }
    QCOMPARE(EntriesOf(dir.path()), (QStringList{".Fatura 7.pdf.qvres", "Fatura 7.pdf", "Vazio.pdf"}));
    QCOMPARE(QFileInfo(path).size(), qint64(0));

    fault.killAfterReserve = false;
    SetSafeFileFault(fault);
    if (next == QLatin1String("copy")) {
        SafeFile copy(path, SharedFileMode);
        bool taken = true;
        QVERIFY(copy.open() && copy.write("viva") == 4);
        QVERIFY2(copy.commitNew(&taken), qPrintable(copy.errorText()));
        QCOMPARE(ReadAll(path), QByteArray("viva"));
    } else if (next == QLatin1String("rename")) {
        QVERIFY(WriteFileSafely(dir.filePath(QStringLiteral("origem.pdf")), "viva"));
        QCOMPARE(RenameToNewName(dir.filePath(QStringLiteral("origem.pdf")), path, SharedFileMode), 0);
        QCOMPARE(ReadAll(path), QByteArray("viva"));
    } else {
        QVERIFY(WriteFileSafely(dir.filePath(QStringLiteral("outra.pdf")), "outra"));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("outra.pdf"))));
    }
    QCOMPARE(EntriesOf(dir.path()), next == QLatin1String("sweep") ? QStringList{"Vazio.pdf"} : (QStringList{"Fatura 7.pdf", "Vazio.pdf"}));
    // The user's empty file, with no record beside it, is a name taken.
    SafeFile over(dir.filePath(QStringLiteral("Vazio.pdf")), SharedFileMode);
    bool taken = false;
    QVERIFY(over.open() && over.write("x") == 1);
    QVERIFY(!over.commitNew(&taken) && taken);
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("Vazio.pdf"))).size(), qint64(0));
}

void TstSafeFile::copyKeepsOldTarget()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("origem.txt")), target = dir.filePath(QStringLiteral("destino.txt"));
    QVERIFY(WriteFileSafely(source, QByteArray(100000, 'n')));
    QVERIFY(WriteFileSafely(target, "antigo"));
    SafeFileFault fault;
    fault.stage = SafeFileFault::Stage::Write;
    fault.afterBytes = 70000;
    fault.pathContains = QStringLiteral("destino");
    SetSafeFileFault(fault);
    QString error;
    QVERIFY(!CopyFileSafely(source, target, PrivateFileMode, &error));
    QVERIFY2(error.contains(QStringLiteral("o disco está cheio")), qPrintable(error));
    QCOMPARE(ReadAll(target), QByteArray("antigo"));
    ClearSafeFileFault();
    QVERIFY(!CopyFileSafely(dir.filePath(QStringLiteral("nada.txt")), target, PrivateFileMode, &error));
    QVERIFY2(error.contains(QStringLiteral("o ficheiro não existe")), qPrintable(error));
    QVERIFY(CopyFileSafely(source, target));
    QCOMPARE(ReadAll(target), QByteArray(100000, 'n'));
}

// Texts the system words in English reach the user after a Portuguese sentence.
void TstSafeFile::systemTextInPortuguese_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "No such file or directory" << "o ficheiro ou a pasta não existe";
    QTest::newRow("long name") << "File name too long" << "o nome do ficheiro é demasiado longo";
    QTest::newRow("full disk") << "database or disk is full" << "o disco está cheio";
    QTest::newRow("no rights") << "Permission denied" << "não tem permissões para escrever neste local";
    QTest::newRow("unknown") << "Something odd" << "";
}

void TstSafeFile::systemTextInPortuguese()
{
    QFETCH(QString, english);
    QFETCH(QString, reason);
    QCOMPARE(SystemReason(english), reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b.txt"));
    const QString text = FileErrorText(path, english, QStringLiteral("ler"));
    QVERIFY2(text.startsWith(QStringLiteral("Não foi possível ler o ficheiro ")), qPrintable(text));
    QVERIFY(text.contains(reason.isEmpty() ? QStringLiteral("o ficheiro não existe") : reason));
}

void TstSafeFile::killedWriterLeavesNothing_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("next"); // the file written after the kills
    QTest::newRow("unnamed temporary file") << false << "copia1.pdf";
    QTest::newRow("named temporary file") << true << "copia1.pdf";
    QTest::newRow("named, next write of another name") << true << "copia2.pdf";
}

// Writers of copia1.pdf killed mid-write leave nothing once the next write in the folder is done, whatever
// its name; a live writer of a third name there keeps its file and finishes. A user's hidden files stay, also
// those named as an older build named its temporary files (".copia1.pdf.AbC123").
void TstSafeFile::killedWriterLeavesNothing()
{
    QFETCH(bool, named);
    QFETCH(QString, next);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copia1.pdf"));
    QVERIFY(WriteFileSafely(path, "anterior"));
    const QStringList users{QStringLiteral(".copia1.pdf.AbC123"), QStringLiteral(".copia1.pdf.backup"), QStringLiteral(".notas.backup")};
    for (const QString& name : users)
        QVERIFY(WriteFileSafely(dir.filePath(name), "do utilizador"));
    QProcess live;
    QVERIFY(test::StartSlowWriter(live, dir.filePath(QStringLiteral("viva.pdf")), true));
    for (int i = 0; i < 2; ++i) { // two left behind
        QProcess w;
        QVERIFY(test::StartSlowWriter(w, path, named));
        QCOMPARE(ReadAll(path), QByteArray("anterior"));
        QCOMPARE(EntriesOf(dir.path()).size(), named ? 6 : 5); // an unnamed file shows nowhere
        ::kill(pid_t(w.processId()), SIGKILL);
        QVERIFY(w.waitForFinished(10000));
    }
    QVERIFY(WriteFileSafely(dir.filePath(next), "novo"));
    QCOMPARE(ReadAll(dir.filePath(next)), QByteArray("novo"));
    QStringList files = users + QStringList{QStringLiteral("copia1.pdf"), next, QStringLiteral("viva.pdf")};
    files.removeDuplicates();
    files.sort();
    QCOMPARE(EntriesOf(dir.path()).size(), files.size()); // the live writer's file instead of viva.pdf
    live.write("\n");
    QVERIFY(live.waitForFinished(10000));
    QCOMPARE(live.exitCode(), 0);
    QCOMPARE(EntriesOf(dir.path()), files);
}

// A new write clears left files but never a live writer's: the other process and another writer of this one
// both finish.
void TstSafeFile::liveWriterKeepsItsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados.xml"));
    QProcess w;
    QVERIFY(test::StartSlowWriter(w, path, true));
    QCOMPARE(EntriesOf(dir.path()).size(), 1); // its temporary file

    SafeFileFault fault;
    fault.namedTemp = true;
    SetSafeFileFault(fault);
    SafeFile mine(path);
    QVERIFY(mine.open());
    QCOMPARE(mine.write("meu"), qint64(3));
    QVERIFY(WriteFileSafely(path, "terceiro"));
    QCOMPARE(EntriesOf(dir.path()).size(), 3); // the target and both live writers' files
    QVERIFY(mine.commit());
    QCOMPARE(ReadAll(path), QByteArray("meu"));

    w.write("\n");
    QVERIFY(w.waitForFinished(10000));
    QCOMPARE(w.exitCode(), 0);
    QCOMPARE(ReadAll(path), QByteArray(512 * 1024, 'v'));
    QCOMPARE(EntriesOf(dir.path()), QStringList{QStringLiteral("dados.xml")});
}

void TstSafeFile::symbolicLinkTarget_data()
{
    QTest::addColumn<QString>("link");  // what the target's name links to
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("written"); // the file that gets the bytes, "" when refused
    QTest::newRow("follow, another folder") << "outra/real.xml" << false << "outra/real.xml";
    QTest::newRow("follow, a chain of links") << "elo.xml" << false << "fim.xml";
    QTest::newRow("follow, a link to no file yet") << "outra/novo.xml" << false << "outra/novo.xml";
    QTest::newRow("refuse") << "outra/real.xml" << true << "";
}

void TstSafeFile::symbolicLinkTarget()
{
    QFETCH(QString, link);
    QFETCH(bool, refuse);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("outra")));
    QVERIFY(WriteFileSafely(dir.filePath(QStringLiteral("outra/real.xml")), "real"));
    QVERIFY(WriteFileSafely(dir.filePath(QStringLiteral("fim.xml")), "fim"));
    QVERIFY(QFile::link(QStringLiteral("fim.xml"), dir.filePath(QStringLiteral("elo.xml"))));
    const QString path = dir.filePath(QStringLiteral("ligado.xml"));
    QVERIFY(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(path).constData()) == 0);
    const QStringList before = EntriesOf(dir.path());

    for (bool replace : {true, false}) {
        SafeFile f(path);
        if (refuse)
            f.setLinks(SafeFile::Links::Refuse);
        bool taken = false;
        const bool ok = f.open() && f.write("novo") == 4 && (replace ? f.commit() : f.commitNew(&taken));
        if (!replace && !refuse) { // placing under a new name never replaces anything: a link's name is taken
            QVERIFY(!ok && taken);
            continue;
        }
        QCOMPARE(ok, !refuse);
        QCOMPARE(f.linkRefused(), refuse);
        QVERIFY(QFileInfo(path).isSymLink());
        if (refuse) {
            QVERIFY2(f.errorText().contains(QStringLiteral("é uma ligação (atalho)")) && f.errorText().contains(path),
                     qPrintable(f.errorText()));
            QCOMPARE(ReadAll(dir.filePath(QStringLiteral("outra/real.xml"))), QByteArray("real"));
        } else {
            QCOMPARE(ReadAll(dir.filePath(written)), QByteArray("novo"));
        }
    }
    QCOMPARE(EntriesOf(dir.path()), before); // no temporary file left, the links kept
    QCOMPARE(EntriesOf(dir.filePath(QStringLiteral("outra"))).size(), link == QLatin1String("outra/novo.xml") ? 2 : 1);
}

QTEST_GUILESS_MAIN(TstSafeFile)
#include "tst_safefile.moc"
