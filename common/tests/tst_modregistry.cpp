// The settings store: shadow file first, references, defaults, DWORD values, keys, concurrent writers.
#include "modregistry.h"
#include "registrystore.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace modRegistry;

namespace {
// Checks a settings store with two layers: a shadow text file that is read first, and a registry
// behind it. The tests write through the store's functions, then compare the raw bytes of the file
// or query RegistryStore directly to see which layer took the value. They also cover references
// between keys, recorded defaults, number values, malformed paths and several processes writing at
// once. Sandbox and prompter are made anew for each test, and many checks count on both layers
// starting empty.
const QString kMain = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
const QString kFinder = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\Finder");

// Returns the file undecoded, so tests can check encoding and line ends. A file that cannot be
// opened and an empty one both give an empty array.
QByteArray shadowBytes()
{
    QFile f(ShadowFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The inode number tells whether a path still leads to the same file: writing in place keeps it,
// while putting another file there changes it. Zero means that stat failed.
ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

class TestModRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<qv::test::SandboxDirs>();
        m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    }
    void cleanup()
    {
        // Undone in the reverse order of init, so the prompter does not outlive the sandbox it was
        // made in.
        m_prompter.reset();
        m_sandbox.reset();
    }

    void shadowFileFormatAndPermissions()
    {
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtUser"), QStringLiteral("João")));
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtDataSource"), QStringLiteral("srv")));
        // An entry is key, colon, name, equals sign, value and CR LF, and new names go at the end.
        // The "ã" is the single byte E3, so the file is not UTF-8.
        QCOMPARE(shadowBytes(), QByteArray("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade:dtUser=Jo\xe3o\r\n"
                                           "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade:dtDataSource=srv\r\n"));
        // In QFileDevice the mask 0x0077 covers the group bits (0x0070) and those of other users
        // (0x0007). None may be set, as the file can hold login data.
        QCOMPARE(QFile::permissions(ShadowFile()) & 0x0077, QFileDevice::Permissions());
        QVERIFY(!qv::RegistryStore::Query(kMain, QStringLiteral("dtUser"))); // the registry is not touched
        QCOMPARE(ObterValorString(kMain, QStringLiteral("dtUser")), QVariant(QStringLiteral("João")));
    }

    void identicalWriteLeavesFileUntouched()
    {
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtUser"), QStringLiteral("sa")));
        const ino_t before = inode(ShadowFile());
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtUser"), QStringLiteral("sa")));
        // Writing the same value again must not replace the file, so the inode stays. The changed
        // value below does put a new file in its place.
        QCOMPARE(inode(ShadowFile()), before);
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtUser"), QStringLiteral("other")));
        QVERIFY(inode(ShadowFile()) != before);
    }

    void valueNamesThatSharePrefix()
    {
        const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Upgrade");
        // The longer name is stored first on purpose: a search for "Location" that did not include
        // the equals sign would stop at the LocationDefs line.
        QVERIFY(DefinirValorString(key, QStringLiteral("LocationDefs"), QStringLiteral("defs")));
        QVERIFY(DefinirValorString(key, QStringLiteral("Location"), QStringLiteral("loc")));
        QCOMPARE(ObterValorString(key, QStringLiteral("Location")).toString(), QStringLiteral("loc"));
        QVERIFY(DefinirValorString(key, QStringLiteral("Location"), QStringLiteral("loc2")));
        QCOMPARE(ObterValorString(key, QStringLiteral("LocationDefs")).toString(), QStringLiteral("defs"));
        QCOMPARE(ObterValorString(key, QStringLiteral("Location")).toString(), QStringLiteral("loc2"));
    }

    void duplicateLinesAreAllReplaced()
    {
        // Called before the file is opened by hand, because it sets up the shadow file and the
        // folder that holds it.
        QVERIFY(ShadowDisponivel());
        QFile f(ShadowFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("K:a=1\r\nK:b=2\r\nK:a=3\r\n");
        f.close();
        QVERIFY(DefinirValorShadow(QStringLiteral("K"), QStringLiteral("a"), QStringLiteral("9")));
        // The first line for "a" takes the new value 9, the later duplicate (a=3) is dropped, and
        // the line for "b" keeps its place between them.
        QCOMPARE(shadowBytes(), QByteArray("K:a=9\r\nK:b=2\r\n"));
    }

    void lineBreaksGoToRegistry_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb");
        QTest::newRow("CR alone") << QStringLiteral("a\rb");
        QTest::newRow("LF alone") << QStringLiteral("a\nb");
    }
    void lineBreaksGoToRegistry()
    {
        QFETCH(QString, value);
        // A line break would split an entry of the file in two, so such a value goes to the
        // registry. That write does not create a missing key, so the key is made first.
        QVERIFY(qv::RegistryStore::CreateKey(kMain));
        QVERIFY(DefinirValorString(kMain, QStringLiteral("obs"), value));
        QCOMPARE(shadowBytes(), QByteArray());
        QCOMPARE(ObterValorString(kMain, QStringLiteral("obs")).toString(), value);

        // A value the file cannot hold never deletes the line that is there.
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtDataSource"), QStringLiteral("srv")));
        // The file is read first, so a new text in the registry would stay hidden behind the
        // existing line. The call therefore returns false and the old value stays readable.
        QVERIFY(!DefinirValorString(kMain, QStringLiteral("dtDataSource"), value));
        QCOMPARE(shadowBytes(), QByteArray("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade:dtDataSource=srv\r\n"));
        QCOMPARE(ObterValorString(kMain, QStringLiteral("dtDataSource")).toString(), QStringLiteral("srv"));
    }

    void emptyShadowValueFallsThrough()
    {
        QVERIFY(qv::RegistryStore::SetText(kMain, QStringLiteral("dtUser"), QStringLiteral("fromRegistry")));
        // An empty text in the file counts as no value there, so the read goes on to the registry
        // and finds "fromRegistry" before the default is considered.
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtUser"), QString()));
        QCOMPARE(ObterValorString(kMain, QStringLiteral("dtUser"), QStringLiteral("dflt")).toString(), QStringLiteral("fromRegistry"));
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtOther"), QString()));
        QCOMPARE(ObterValorString(kMain, QStringLiteral("dtOther"), QStringLiteral("dflt")).toString(), QStringLiteral("dflt"));
        // An empty registry text is a value: the default is not used.
        QVERIFY(qv::RegistryStore::SetText(kMain, QStringLiteral("dtEmpty"), QString()));
        QCOMPARE(ObterValorString(kMain, QStringLiteral("dtEmpty"), QStringLiteral("dflt")), QVariant(QString()));
    }

    void references_data()
    {
        QTest::addColumn<bool>("inShadow");
        QTest::newRow("registry") << false;
        QTest::newRow("shadow") << true;
    }
    void references()
    {
        QFETCH(bool, inShadow);
        const QString mid = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Mid");
        // Stores the entry in the layer that the row asks for, so the same checks run for
        // references in the file and in the registry.
        auto put = [&](const QString& key, const QString& name, const QString& data) {
            if (inShadow) {
                QVERIFY(ShadowDisponivel());
                QVERIFY(DefinirValorShadow(key, name, data));
            } else {
                QVERIFY(qv::RegistryStore::SetText(key, name, data));
            }
        };
        put(kMain, QStringLiteral("dtUser"), QStringLiteral("sa"));
        put(mid, QStringLiteral("dtUser"), QStringLiteral("SREF=") + kMain);
        put(kFinder, QStringLiteral("dtUser"), QStringLiteral("SREF=") + mid);
        // A text "SREF=" plus a key means: read the same value name under that key. Here the read
        // goes from Finder to Mid to Contabilidade, two hops, and ends at "sa".
        QCOMPARE(ObterValorString(kFinder, QStringLiteral("dtUser"), qv::Null()).toString(), QStringLiteral("sa"));
        // A reference to a missing value gives the default.
        put(kFinder, QStringLiteral("dtPassword"), QStringLiteral("SREF=") + kMain);
        QCOMPARE(ObterValorString(kFinder, QStringLiteral("dtPassword"), QStringLiteral("d")).toString(), QStringLiteral("d"));
        // A cycle ends with no value instead of running for ever.
        put(kMain, QStringLiteral("loop"), QStringLiteral("SREF=") + mid);
        put(mid, QStringLiteral("loop"), QStringLiteral("SREF=") + kMain);
        // The first read uses a Null default because a Null default is not recorded, so the cycle
        // is still in place for the second read.
        QVERIFY(qv::IsNull(ObterValorString(kMain, QStringLiteral("loop"), qv::Null())));
        QCOMPARE(ObterValorString(kMain, QStringLiteral("loop"), QStringLiteral("x")).toString(), QStringLiteral("x"));
    }

    void defaults()
    {
        QVERIFY(ShadowDisponivel());
        QVERIFY(qv::IsNull(ObterValorString(kMain, QStringLiteral("missing"), qv::Null())));
        QCOMPARE(shadowBytes(), QByteArray()); // a Null default records nothing
        // A default that is not Null comes back with its own type, here the integer 0, and is also
        // written to the shadow file.
        QCOMPARE(ObterValorString(kMain, QStringLiteral("zero"), 0), QVariant(0));
        QCOMPARE(shadowBytes(), QByteArray("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade:zero=0\r\n"));
        // The recorded entry now wins over the new default 5. It comes back as the text "0",
        // because the file holds text.
        QCOMPARE(ObterValorString(kMain, QStringLiteral("zero"), 5), QVariant(QStringLiteral("0")));
        QVERIFY(!qv::RegistryStore::Query(kMain, QStringLiteral("zero")));
    }

    void malformedKeyPaths_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("message");
        // Root names must be in upper case, so this path counts as badly formed and the user is
        // told.
        QTest::newRow("lower-case root") << QStringLiteral("hkey_local_machine\\SOFTWARE") << true;
        QTest::newRow("trailing backslash") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\") << true;
        // The form is right but the root is not known: the result is still Null, this time without
        // a message.
        QTest::newRow("unknown root") << QStringLiteral("HKEY_NOWHERE\\SOFTWARE") << false;
    }
    void malformedKeyPaths()
    {
        QFETCH(QString, key);
        QFETCH(bool, message);
        QVERIFY(qv::IsNull(ValorString(key, QStringLiteral("v"))));
        if (message)
            QCOMPARE(m_prompter->p.messages(), QStringList{QStringLiteral("Formato Incorrecto:\n\n") + key});
        else
            QVERIFY(m_prompter->p.messages().isEmpty());
        // A list is ruled out just for the rows that show a message. The unknown root passes here
        // with either answer and is checked in enumerateKeys.
        QVERIFY(!Enumerar_Chaves(key, QString()).has_value() || !message);
    }

    void registryTextLimitsAndBlanks()
    {
        QVERIFY(qv::RegistryStore::SetText(kMain, QStringLiteral("long"), QString(3499, QLatin1Char('x'))));
        // 3499 characters is the longest text that is returned. With 3500 the result is Null, not
        // a shortened text.
        QCOMPARE(ValorString(kMain, QStringLiteral("long")).toString().size(), 3499);
        QVERIFY(qv::RegistryStore::SetText(kMain, QStringLiteral("long"), QString(3500, QLatin1Char('x'))));
        QVERIFY(qv::IsNull(ValorString(kMain, QStringLiteral("long"))));
        QVERIFY(qv::RegistryStore::SetText(kMain, QStringLiteral("blanks"), QStringLiteral("  ab  ")));
        // Leading blanks are cut and trailing ones kept: "  ab  " reads as "ab  ".
        QCOMPARE(ValorString(kMain, QStringLiteral("blanks")).toString(), QStringLiteral("ab  "));
    }

    void enumerateKeys()
    {
        QVERIFY(qv::RegistryStore::CreateKey(kMain + QStringLiteral("\\A")));
        QVERIFY(qv::RegistryStore::CreateKey(kMain + QStringLiteral("\\B")));
        QCOMPARE(Enumerar_Chaves(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE\\Quorvel\\Contabilidade")).value(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(Enumerar_Chaves(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE\\Quorvel\\Contabilidade\\A")).value(), QStringList());
        // A missing key gives an empty list, just like a key without sub-keys, so a caller cannot
        // tell them apart. An unknown root gives no list at all.
        QCOMPARE(Enumerar_Chaves(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE\\Nothing")).value(), QStringList());
        QVERIFY(!Enumerar_Chaves(QStringLiteral("HKEY_NOWHERE"), QStringLiteral("SOFTWARE")).has_value());
    }

    void freshEmptyShadowFile()
    {
        // This call creates the file, still empty. An empty file must not hide values in the
        // registry.
        QVERIFY(ShadowDisponivel());
        QVERIFY(QFile::exists(ShadowFile()));
        QVERIFY(qv::RegistryStore::SetText(kMain, QStringLiteral("v"), QStringLiteral("reg")));
        QCOMPARE(ObterValorString(kMain, QStringLiteral("v")).toString(), QStringLiteral("reg"));
        QVERIFY(DefinirValorString(kMain, QStringLiteral("v"), QStringLiteral("shadow")));
        QCOMPARE(ObterValorString(kMain, QStringLiteral("v")).toString(), QStringLiteral("shadow"));
        // ValorString skips the shadow file, so it still sees the old registry text after the
        // write above went to the file.
        QCOMPARE(ValorString(kMain, QStringLiteral("v")).toString(), QStringLiteral("reg"));
    }

    void shadowUnusableWritesToRegistry()
    {
        // A file where the maker folder should be: the shadow file cannot exist.
        QDir().mkpath(m_sandbox->dataRoot());
        QFile blocker(ShadowFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!ShadowDisponivel());
        // With no file to use, the write falls back to the registry, which refuses because the key
        // is missing. Once the key has been created, the same call succeeds.
        QVERIFY(!DefinirValorString(kMain, QStringLiteral("dtUser"), QStringLiteral("sa"))); // no such key
        QVERIFY(qv::RegistryStore::CreateKey(kMain));
        QVERIFY(DefinirValorString(kMain, QStringLiteral("dtUser"), QStringLiteral("sa")));
        QCOMPARE(ValorString(kMain, QStringLiteral("dtUser")).toString(), QStringLiteral("sa"));
        QVERIFY(!DefinirValorDWORD(kMain + QStringLiteral("\\Nenhuma"), QStringLiteral("Left"), -1)); // no such key
        QVERIFY(DefinirValorDWORD(kMain, QStringLiteral("Left"), -1));
        // A DWORD has no sign, so -1 is held as 0xFFFFFFFF. ObterValorDWORD turns it back into the
        // signed -1, which window positions left of the screen need.
        QCOMPARE(qv::RegistryStore::Query(kMain, QStringLiteral("Left"))->dword, 0xFFFFFFFFu);
        QCOMPARE(ObterValorDWORD(kMain, QStringLiteral("Left"), qv::Null()), QVariant(qint32(-1)));
    }

    void dwordValues()
    {
        const QString key = kFinder + QStringLiteral("\\Search1");
        QVERIFY(qv::RegistryStore::SetDWord(key, QStringLiteral("Use Defaults"), 7));
        QCOMPARE(ObterValorDWORD(key, QStringLiteral("Use Defaults"), qv::Null()), QVariant(qint32(7)));
        QVERIFY(ShadowDisponivel());
        QVERIFY(DefinirValorShadow(key, QStringLiteral("Use Defaults"), QStringLiteral("1")));
        // The type shows the layer: the registry gives a 32-bit integer, the shadow file gives
        // text. Callers must be ready for both.
        QCOMPARE(ObterValorDWORD(key, QStringLiteral("Use Defaults"), qv::Null()), QVariant(QStringLiteral("1")));
        QVERIFY(qv::IsNull(ObterValorDWORD(key, QStringLiteral("none"), qv::Null())));
        QCOMPARE(ObterValorDWORD(key, QStringLiteral("zero"), 0), QVariant(0));
        // The read above recorded its default 0 in the file, so even with a Null default this one
        // finds the text "0".
        QCOMPARE(ObterValorDWORD(key, QStringLiteral("zero"), qv::Null()), QVariant(QStringLiteral("0")));
        // A malformed key gives Empty, neither Null nor the default that was passed.
        QVERIFY(qv::IsEmpty(ObterValorDWORD(QStringLiteral("bad\\key"), QStringLiteral("x"), 0)));

        const QString frm = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\OUT\\frm001");
        QVERIFY(DefinirValorDWORD(frm, QStringLiteral("Left"), 1635));
        QVERIFY(DefinirValorDWORD(frm, QStringLiteral("Top"), -20));
        QVERIFY(DefinirValorDWORD(frm, QStringLiteral("Left"), 1635));
        QCOMPARE(ObterValorShadow(frm, QStringLiteral("Left")), QStringLiteral("1635"));
        QCOMPARE(ObterValorShadow(frm, QStringLiteral("Top")), QStringLiteral("-20"));
        // Left was written twice with the same number and must still have one line.
        QCOMPARE(shadowBytes().count("frm001:Left="), 1);
        QVERIFY(!qv::RegistryStore::KeyExists(frm));
    }

    void createAndDeleteKeys()
    {
        const QString key = kFinder + QStringLiteral("\\Restore");
        // Creating the child also creates the missing Restore key above it, which the check two
        // lines down relies on.
        QVERIFY(CriarChave(key + QStringLiteral("\\Child")));
        QVERIFY(!EliminarChave(key)); // still has a sub-key
        QVERIFY(qv::RegistryStore::KeyExists(key));
        // Keys go from the bottom up: once the child is deleted, the parent has no sub-key left
        // and can be deleted too.
        QVERIFY(EliminarChave(key + QStringLiteral("\\Child")));
        QVERIFY(EliminarChave(key));
        QVERIFY(!EliminarChave(key)); // missing
        QVERIFY(!CriarChave(QStringLiteral("HKEY_NOWHERE\\X")));
    }

    void concurrentWritersLoseNothing()
    {
        // The file is made before the fork, so all the children start from the same existing file.
        QVERIFY(ShadowDisponivel());
        constexpr int kWriters = 4, kEach = 25;
        QList<pid_t> children;
        for (int w = 0; w < kWriters; ++w) {
            // Separate processes are used, not threads, so a lock that works inside one process
            // alone would not be enough to pass.
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            // The child must leave through _exit. By returning it would run the remaining tests
            // and remove the sandbox that the parent and the other children still use.
            if (pid == 0) {
                bool ok = true;
                // The write stands before "&& ok", so it runs even after an earlier one failed.
                // Names differ by writer and number, from w0_0 to w3_24.
                for (int i = 0; i < kEach; ++i)
                    ok = DefinirValorShadow(kMain, QStringLiteral("w%1_%2").arg(w).arg(i), QString::number(i)) && ok;
                ::_exit(ok ? 0 : 1);
            }
            children.append(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        // All 4 x 25 = 100 entries must be there. If two writers had read the same old content,
        // the later one would have wiped out the other's entry.
        for (int w = 0; w < kWriters; ++w)
            for (int i = 0; i < kEach; ++i)
                QCOMPARE(ObterValorShadow(kMain, QStringLiteral("w%1_%2").arg(w).arg(i)), QString::number(i));
    }

private:
    // Declared before the prompter, so it is destroyed after it, in the same order as in cleanup.
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
};

// No widget is created in these tests, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestModRegistry)
#include "tst_modregistry.moc"
