// The archive on disk: free names, the name check, listings, copies that never overwrite, renames that never
// replace (on disks without links too), folders cleared of killed writers' files, the storage root,
// GetFolder and the icons by extension.
#include "archivestore.h"
#include "modregistry.h"
#include "safefile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>

using namespace qv::archive;

namespace {

// Makes a file with known content, emptying one that is already there. The file is closed on
// return, so other code can read or copy it straight away.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened gives an empty array, so comparing with a non-empty text also fails
// when the file is missing.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test works on real files in temporary folders that vanish with it, and checks both the
// answer and what is left on disk. The name rules are tested as tables without touching files; the
// copies and renames are then tested under the conditions that could break those rules, such as
// links, missing disk features and killed processes.
class TestArchiveStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fault set by withoutLinks() would otherwise stay active for later tests. Cleared here, it
    // goes even when a check ends the test early.
    void cleanup() { qv::ClearSafeFileFault(); }
    void freeName_data()
    {
        // The suffix goes in front of the last dot, counting from 1 until a name is free. With
        // Contrato.pdf and Contrato_1.pdf taken, the answer is Contrato_2.pdf.
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "Contrato.pdf" << QStringList{"Outro.pdf"} << "Contrato.pdf";
        QTest::newRow("taken") << "Contrato.pdf" << QStringList{"Contrato.pdf"} << "Contrato_1.pdf";
        QTest::newRow("taken twice") << "Contrato.pdf" << QStringList{"Contrato.pdf", "Contrato_1.pdf"} << "Contrato_2.pdf";
        // A suffix already in the name is treated as part of it and not counted up, so
        // Contrato_1.pdf becomes Contrato_1_1.pdf and not Contrato_2.pdf.
        QTest::newRow("suffixes never pile up") << "Contrato_1.pdf" << QStringList{"Contrato_1.pdf"} << "Contrato_1_1.pdf";
        QTest::newRow("no dot") << "LEIAME" << QStringList{"LEIAME"} << "LEIAME_1";
        QTest::newRow("several dots") << "acta.2010.doc" << QStringList{"acta.2010.doc"} << "acta.2010_1.doc";
        QTest::newRow("version of several dots") << "Parecer.final.pdf" << QStringList{"Parecer.final.pdf"} << "Parecer.final_1.pdf";
        // The only dot is the first character, so the part in front of it is empty and the suffix
        // comes first.
        QTest::newRow("only dot first") << ".perfil" << QStringList{".perfil"} << "_1.perfil";
        QTest::newRow("ends with a dot") << "nota." << QStringList{"nota."} << "nota_1.";
        // Names that differ only in case count as the same, even where the disk could keep both.
        QTest::newRow("other case is taken") << "Contrato.pdf" << QStringList{"CONTRATO.PDF"} << "Contrato_1.pdf";
        // Accented letters are compared without case as well: AÇÃO.DOC blocks the name itself and
        // ação_1.doc blocks the first suffix, which leaves _2. The result keeps the case that was
        // asked for.
        QTest::newRow("accented case") << "Ação.doc" << QStringList{"AÇÃO.DOC", "ação_1.doc"} << "Ação_2.doc";
        QTest::newRow("gap is used") << "x.pdf" << QStringList{"x.pdf", "x_2.pdf"} << "x_1.pdf";
    }
    void freeName()
    {
        QFETCH(QString, wanted);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QCOMPARE(FreeName(wanted, taken), expected);
    }

    void safeName_data()
    {
        // A safe name is a single level: no separator of either kind, and not made of dots alone.
        // Extra dots, a leading dot and blanks are allowed.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "Contratos" << true;
        QTest::newRow("with extension") << "contrato.pdf.jpg" << true;
        QTest::newRow("dotfile") << ".perfil" << true;
        QTest::newRow("blanks") << " a b " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dots") << "..." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("leading slash") << "/etc" << false;
        // The backslash is refused too, although it is an ordinary character in file names on
        // Linux.
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("up and out") << "../x" << false;
        // A QString can carry a NUL in the middle, but C file functions stop there, so the name
        // checked and the name used would differ. The character is added separately to get it into
        // the string.
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
    }
    void safeName()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeName(name), safe);
        QTemporaryDir base;
        // In an empty folder there is nothing on disk to object to, so both checks must agree.
        QCOMPARE(IsSafeNameIn(base.path(), name), safe);
    }

    void linkLeadingOutIsRefused()
    {
        QTemporaryDir base, outside;
        // The name "Contratos" is harmless as text. Only a look at the disk shows that it is a
        // link leading to another folder, which is why IsSafeNameIn takes the base folder as well.
        QVERIFY(QFile::link(outside.path(), base.path() + "/Contratos"));
        QVERIFY(!IsSafeNameIn(base.path(), "Contratos"));
        QVERIFY(QDir().mkdir(base.path() + "/Facturas"));
        QVERIFY(IsSafeNameIn(base.path(), "Facturas"));
        QVERIFY(IsSafeNameIn(base.path(), "Nova")); // not there yet
    }

    void listings()
    {
        QTemporaryDir dir;
        for (const char* n : {"b.txt", "A.pdf", ".oculto", "c.doc"})
            touch(dir.path() + "/" + n);
        QVERIFY(QDir().mkdir(dir.path() + "/Sub"));
        QVERIFY(QDir().mkdir(dir.path() + "/.git"));
        QVERIFY(QDir().mkdir(dir.path() + "/antes"));
        // Hidden files and folders are left out, and the order ignores case. In plain character
        // order "Sub" would come before "antes".
        QCOMPARE(*ListFiles(dir.path()), (QStringList{"A.pdf", "b.txt", "c.doc"}));
        QCOMPARE(*ListFolders(dir.path()), (QStringList{"antes", "Sub"}));
        // Unlike the two listings, this one mixes files and folders and includes hidden entries,
        // because any of them would collide with a new file.
        const QStringList taken = *TakenNames(dir.path());
        QVERIFY(taken.contains(".oculto")); // hidden files count as taken
        QVERIFY(taken.contains("Sub"));
        QString error;
        // A folder that cannot be read gives no list at all, which callers can tell from an empty
        // folder.
        QVERIFY(!ListFiles(dir.path() + "/nada", &error));
        QVERIFY(!error.isEmpty());
    }

    void copyNeverOverwrites()
    {
        QTemporaryDir src, target;
        touch(src.path() + "/Contrato.pdf", "novo");
        // Two names that differ only in case exist side by side, so this test needs a disk that
        // tells them apart.
        touch(target.path() + "/contrato.PDF", "antigo");
        touch(target.path() + "/Contrato.pdf", "outro");
        // The listing missed the name another user took meanwhile: the next name is used.
        QString error;
        const std::optional<QString> stored =
            CopyToFreeName(src.path() + "/Contrato.pdf", target.path(), "Contrato.pdf", {"contrato.PDF"}, &error);
        QVERIFY2(stored, qPrintable(error));
        QCOMPARE(*stored, QStringLiteral("Contrato_1.pdf"));
        QCOMPARE(contents(target.path() + "/Contrato_1.pdf"), QByteArray("novo"));
        QCOMPARE(contents(target.path() + "/Contrato.pdf"), QByteArray("outro"));
        QCOMPARE(contents(target.path() + "/contrato.PDF"), QByteArray("antigo"));

        // A missing source copies nothing and leaves nothing.
        const int before = QDir(target.path()).count();
        QVERIFY(!CopyToFreeName(src.path() + "/nada.pdf", target.path(), "nada.pdf", {}, &error));
        QVERIFY(!error.isEmpty());
        // The folder is listed again through a new QDir. Both counts include the same extra
        // entries, so only a file left behind could make them differ.
        QCOMPARE(QDir(target.path()).count(), uint(before));
    }

    // A link made under the chosen name since the listing is refused with its message: nothing is written
    // through it, nothing is left beside it.
    void linkUnderTheNameIsRefused_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to no file") << true;
        QTest::newRow("link to a file outside") << false;
    }
    void linkUnderTheNameIsRefused()
    {
        QFETCH(bool, dangling);
        QTemporaryDir src, target, outside;
        touch(src.path() + "/Carta.txt", "carta");
        // For the dangling case the target is not created, yet the link made below still points at
        // its path.
        if (!dangling)
            touch(outside.path() + "/alvo.txt", "fora");
        const QString link = target.path() + "/Carta.txt";
        QVERIFY(QFile::link(outside.path() + "/alvo.txt", link));
        QString error;
        bool refused = false;
        // The list of taken names is empty, so the copy goes for the link's own name and meets the
        // link only when it stores the file.
        QVERIFY(!CopyToFreeName(src.path() + "/Carta.txt", target.path(), "Carta.txt", {}, &error, &refused));
        // The flag tells this refusal apart from other failures, and the message names the link's
        // path.
        QVERIFY(refused);
        QCOMPARE(error, LinkedFileMessage(link));
        // QDir::System is needed here, since Qt leaves links without a target out of a listing
        // otherwise. Just the link may remain, with no temporary file beside it.
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"Carta.txt"});
        QVERIFY(QFileInfo(link).isSymLink());
        // Writing through a dangling link would have created alvo.txt in the other folder, so in
        // that case the folder must still be empty.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), dangling ? QStringList() : QStringList{"alvo.txt"});
        if (!dangling)
            QCOMPARE(contents(outside.path() + "/alvo.txt"), QByteArray("fora"));
        // Listed, the link's name is passed over as any taken name.
        QCOMPARE(*CopyToFreeName(src.path() + "/Carta.txt", target.path(), "Carta.txt", *TakenNames(target.path())),
                 QStringLiteral("Carta_1.txt"));
    }

    // Copies and renames on a disk without the no-replace rename and without links (exFAT, vfat): the name is
    // reserved first, so a taken name is still passed over and never overwritten. A disk that refuses that
    // too gets a message saying what it lacks, not one about permissions.
    void withoutLinks_data()
    {
        // Each column holds the errno that the matching call is made to fail with; 0 leaves the
        // call to the system. The rows take away one way after another of claiming a name without
        // overwriting.
        QTest::addColumn<int>("renameAnswer");
        QTest::addColumn<int>("linkAnswer");
        QTest::addColumn<int>("createAnswer");
        QTest::newRow("the system's calls") << 0 << 0 << 0;
        // EINVAL is what Linux answers when a file system does not know the no-replace flag, and
        // EPERM when it has no hard links.
        QTest::newRow("no no-replace rename nor links") << EINVAL << EPERM << 0;
        QTest::newRow("nor an exclusive create") << EINVAL << EPERM << EPERM;
    }
    void withoutLinks()
    {
        QFETCH(int, renameAnswer);
        QFETCH(int, linkAnswer);
        QFETCH(int, createAnswer);
        QTemporaryDir src, target;
        // Written before the fault is set, so the source file is made under normal conditions.
        touch(src.path() + "/Contrato.pdf", "novo");
        qv::SafeFileFault fault;
        fault.namedTemp = true;
        fault.noReplaceRenameAnswer = renameAnswer;
        fault.linkAnswer = linkAnswer;
        fault.exclusiveCreateAnswer = createAnswer;
        qv::SetSafeFileFault(fault);
        QString error;
        const std::optional<QString> first = CopyToFreeName(src.path() + "/Contrato.pdf", target.path(), "Contrato.pdf", {}, &error);
        // With every way closed the copy must fail and leave the folder empty. The rest of the
        // test needs a first copy, so the row ends here.
        if (createAnswer) {
            QVERIFY(!first);
            QVERIFY2(error.contains("o disco não permite criar ficheiros com segurança") && !error.contains("permissões"),
                     qPrintable(error));
            QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        QVERIFY2(first, qPrintable(error));
        QCOMPARE(*first, QStringLiteral("Contrato.pdf"));
        // Different content under the same source name, so that the two copies can be told apart
        // below.
        touch(src.path() + "/Contrato.pdf", "segunda");
        // The listing missed the first copy: its name is taken, the next one used.
        QCOMPARE(CopyToFreeName(src.path() + "/Contrato.pdf", target.path(), "Contrato.pdf", {}, &error).value_or(error),
                 QStringLiteral("Contrato_1.pdf"));
        QCOMPARE(contents(target.path() + "/Contrato.pdf"), QByteArray("novo"));
        QCOMPARE(contents(target.path() + "/Contrato_1.pdf"), QByteArray("segunda"));

        // A rename never replaces either.
        QVERIFY(!RenameNoReplace(target.path() + "/Contrato_1.pdf", target.path() + "/Contrato.pdf", &error));
        // Checked by its text, so that a failure for some other reason does not pass as the
        // refusal of a taken name.
        QVERIFY2(error.startsWith("Já existe um ficheiro com este nome"), qPrintable(error));
        QCOMPARE(contents(target.path() + "/Contrato.pdf"), QByteArray("novo"));
        QVERIFY2(RenameNoReplace(target.path() + "/Contrato_1.pdf", target.path() + "/Adenda.pdf", &error), qPrintable(error));
        // Exactly two entries, hidden ones included: the old name is gone and no file used to
        // reserve a name has stayed behind.
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"Adenda.pdf", "Contrato.pdf"}));
        QCOMPARE(contents(target.path() + "/Adenda.pdf"), QByteArray("segunda"));
    }

    void renameNeverReplaces()
    {
        QTemporaryDir dir;
        touch(dir.path() + "/a.txt", "a");
        touch(dir.path() + "/b.txt", "b");
        QString error;
        // The target exists, so the rename is refused and b.txt keeps its own content.
        QVERIFY(!RenameNoReplace(dir.path() + "/a.txt", dir.path() + "/b.txt", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(dir.path() + "/b.txt"), QByteArray("b"));
        // A change of case only is a proper rename and has to go through, although FreeName would
        // count the two names as equal.
        QVERIFY(RenameNoReplace(dir.path() + "/a.txt", dir.path() + "/A.txt", &error));
        QCOMPARE(contents(dir.path() + "/A.txt"), QByteArray("a"));
    }

    // Preparing a folder removes what writers killed there left (a copy of another name, on a disk without
    // unnamed files), never a live writer's file.
    void preparingClearsKilledWriters()
    {
        QTemporaryDir root;
        QString folder;
        QVERIFY(PrepareTargetFolder(root.path(), 7, "Contratos", &folder));
        // Real processes are needed, since only a separate process can be killed while it holds
        // its file. Both are stopped halfway through writing when the folder is prepared again.
        QProcess live, killed;
        QVERIFY(qv::test::StartSlowWriter(live, folder + "/viva.pdf", true));
        QVERIFY(qv::test::StartSlowWriter(killed, folder + "/copia1.pdf", true));
        ::kill(pid_t(killed.processId()), SIGKILL);
        // SIGKILL gives the process no chance to tidy up. Waiting until it is gone makes sure its
        // file no longer belongs to a running writer when the folder is prepared.
        QVERIFY(killed.waitForFinished(10000));
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        // One unfinished file from each writer, both still there before the second preparation.
        QCOMPARE(QDir(folder).entryList(all).size(), 2);
        QVERIFY(PrepareTargetFolder(root.path(), 7, "Contratos", &folder));
        // Only the killed writer's file was removed. Which one survived is shown by the live
        // writer finishing properly below.
        QCOMPARE(QDir(folder).entryList(all).size(), 1);
        // The line is the signal the slow writer waits for; it then completes its file under the
        // final name.
        live.write("\n");
        QVERIFY(live.waitForFinished(10000));
        QCOMPARE(live.exitCode(), 0);
        QCOMPARE(QDir(folder).entryList(all), QStringList{"viva.pdf"});
    }

    void rootAndFolders()
    {
        qv::test::SandboxDirs sandbox;
        // An empty section name has no root, and the answer is an empty string, not a default
        // folder.
        QCOMPARE(StorageRoot(QString()), QString());
        QCOMPARE(StorageRoot("Contabilidade"), QString()); // nothing stored, nothing written back
        QCOMPARE(modRegistry::ObterValorShadow(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), "ArquivoDocumental"), QString());
        QVERIFY(modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), "ArquivoDocumental", sandbox.dataRoot() + "/arq/"));
        QCOMPARE(StorageRoot("Contabilidade"), sandbox.dataRoot() + "/arq/"); // as stored
        // The stored root keeps its closing slash and ContactFolder adds one of its own, which
        // gives "arq//1234". The double slash is harmless in a path.
        QCOMPARE(ContactFolder(StorageRoot("Contabilidade"), 1234), sandbox.dataRoot() + "/arq//1234");
        QCOMPARE(DefaultStorageRoot(), sandbox.dataRoot() + "/ArquivoDocumental");

        // The root is never created: a missing root fails the contact folder.
        QString target, error;
        QVERIFY(!PrepareTargetFolder(sandbox.dataRoot() + "/arq", 7, "Contratos", &target, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(sandbox.dataRoot() + "/arq"));
        // With the root in place, the missing levels 7 and Contratos are both created below it.
        QVERIFY(QDir().mkdir(sandbox.dataRoot() + "/arq"));
        QVERIFY(PrepareTargetFolder(sandbox.dataRoot() + "/arq", 7, "Contratos", &target, &error));
        QCOMPARE(target, sandbox.dataRoot() + "/arq/7/Contratos");
        QVERIFY(PrepareTargetFolder(sandbox.dataRoot() + "/arq", 7, "Contratos", &target, &error)); // exists: fine
        // A file holds the name the folder would need, so the preparation has to fail and not
        // treat "already exists" as success.
        touch(sandbox.dataRoot() + "/arq/7/ficheiro");
        QVERIFY(!PrepareTargetFolder(sandbox.dataRoot() + "/arq", 7, "ficheiro", &target, &error)); // a file is no folder
    }

    void getFolder_data()
    {
        // GetFolder returns what follows the last separator, whichever of the two kinds it is:
        // "a\\b/c" gives "c". Text without a separator gives an empty string, not the whole text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backslashes") << "C:\\Arquivo\\123\\Contratos" << "Contratos";
        QTest::newRow("slashes") << "/srv/arquivo/123/Contratos" << "Contratos";
        QTest::newRow("mixed") << "a\\b/c" << "c";
        QTest::newRow("no separator") << "Contratos" << "";
        // Nothing follows the last separator, so the folder before it is not returned.
        QTest::newRow("ends with backslash") << "C:\\Arquivo\\" << "";
        QTest::newRow("ends with slash") << "/srv/arquivo/" << "";
        QTest::newRow("empty") << "" << "";
    }
    void getFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(GetFolder(text), expected);
    }

    void icons_data()
    {
        // The icon is chosen by the part after the last dot, without regard to case. Names with no
        // extension, an empty one or an unlisted one share icon 3.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("icon");
        QTest::newRow("pdf, several dots") << "Acta.final.pdf" << 6;
        // Only "gz" is looked at, not "tar.gz", and it is not in the list.
        QTest::newRow("gz not listed") << "backup.tar.gz" << 3;
        QTest::newRow("no dot") << "LEIAME" << 3;
        QTest::newRow("mixed case") << "Carta.Docx" << 5;
        QTest::newRow("eml") << "m.eml" << 7;
        QTest::newRow("msg") << "m.MSG" << 15;
        QTest::newRow("excel") << "c.xlsx" << 8;
        QTest::newRow("html") << "p.htm" << 9;
        QTest::newRow("media") << "s.wav" << 10;
        QTest::newRow("access") << "b.mdb" << 11;
        QTest::newRow("image") << "Imagem.jpg" << 12;
        QTest::newRow("tiff") << "Imagem.tif" << 12;
        QTest::newRow("text") << "q.sql" << 13;
        QTest::newRow("archive") << "a.zip" << 14;
        QTest::newRow("ends with dot") << "nota." << 3;
        QTest::newRow("unknown") << "x.odt" << 3;
    }
    void icons()
    {
        QFETCH(QString, name);
        QFETCH(int, icon);
        QCOMPARE(FileIcon(name), icon);
    }
};

// Nothing here needs a window, so the tests run with a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestArchiveStore)
#include "tst_archivestore.moc"
