// The safe file writer: a failure at any stage keeps the previous file whole and leaves no temporary file;
// rights are exactly those asked for whatever the umask.
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <sys/stat.h>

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
    void copyKeepsOldTarget();
    void systemTextInPortuguese_data();
    void systemTextInPortuguese();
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

QTEST_GUILESS_MAIN(TstSafeFile)
#include "tst_safefile.moc"
