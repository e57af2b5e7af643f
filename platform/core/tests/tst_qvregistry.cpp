// The file-backed registry: values, keys, enumeration, export and import, and two writers at once.
#include "registrystore.h"
#include "shell.h"
#include "testsupport.h"

#include <QProcess>
#include <QtTest>

using qv::RegistryStore;

// Exercises the file-backed registry through the static functions of RegistryStore, reading back
// through the same interface what was written. Qt Test calls init before each test slot and
// cleanup after it, so each slot gets a sandbox of its own and may assume that no keys exist yet.
// One slot also looks at the files on disk, and the last one lets two helper processes write to
// the same store while the test waits.
class TstQvRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanup() { m_sandbox.reset(); }
    void valuesAndKinds();
    void caseInsensitive();
    void keysAndEnumeration();
    void deleting();
    void unknownRoot();
    void textWithSpecialCharacters();
    void exportImport();
    void twoProcessesWriting();

private:
    // Held by pointer so that it can be destroyed and built anew around each slot.
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

// Spelled with the long root name; other tests reach the same key through HKLM, which must lead to
// the same place.
static const QString Key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");

void TstQvRegistry::valuesAndKinds()
{
    // Query returns an empty result for a missing value, which keeps "not there" apart from a
    // value that is empty.
    QVERIFY(!RegistryStore::Query(Key, QStringLiteral("dtDataSource")));
    QVERIFY(RegistryStore::SetText(Key, QStringLiteral("dtDataSource"), QStringLiteral("(local)")));
    QVERIFY(RegistryStore::SetDWord(Key, QStringLiteral("LoadQvDialer"), 1));
    auto t = RegistryStore::Query(Key, QStringLiteral("dtDataSource"));
    QVERIFY(t);
    QCOMPARE(t->kind, qv::RegKind::Text);
    QCOMPARE(t->text, QStringLiteral("(local)"));
    auto d = RegistryStore::Query(Key, QStringLiteral("LoadQvDialer"));
    QCOMPARE(d->kind, qv::RegKind::DWord);
    QCOMPARE(d->dword, 1u);
    // Overwriting changes the kind.
    QVERIFY(RegistryStore::SetDWord(Key, QStringLiteral("dtDataSource"), 0xFFFFFFFFu));
    // The largest 32-bit number comes back unsigned and whole, from a value that held text before.
    QCOMPARE(RegistryStore::Query(Key, QStringLiteral("dtDataSource"))->dword, 0xFFFFFFFFu);
    // Machine and user roots live in their own files under the data root.
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKCU\\Software\\Quorvel"), QStringLiteral("U"), QStringLiteral("u")));
    QVERIFY(QFile::exists(qv::CommonAppDataDir() + QStringLiteral("/Registry/machine.reg")));
    // The user file's name has a part that varies, hence the wildcard.
    QVERIFY(!QDir(qv::CommonAppDataDir() + QStringLiteral("/Registry")).entryList({QStringLiteral("user-*.reg")}).isEmpty());
    // The same path exists under the machine root, through Key, but the value was written under
    // the user root and must not show through.
    QVERIFY(!RegistryStore::Query(QStringLiteral("HKLM\\Software\\Quorvel"), QStringLiteral("U")));
    // Scrambled credentials live here: owner only.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Masks out everything except the group and other bits; an empty result means that neither may
    // read or write the file.
    QCOMPARE(QFile(qv::CommonAppDataDir() + QStringLiteral("/Registry/machine.reg")).permissions() & others, QFile::Permissions());
}

void TstQvRegistry::caseInsensitive()
{
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\Software\\Quorvel\\Main"), QStringLiteral("ServerName"), QStringLiteral("a")));
    // Long root name, other case and a trailing backslash: all of it must resolve to the key and
    // value written above.
    QVERIFY(RegistryStore::SetText(QStringLiteral("hkey_local_machine\\SOFTWARE\\QUORVEL\\main\\"), QStringLiteral("SERVERNAME"), QStringLiteral("b")));
    QCOMPARE(RegistryStore::Query(QStringLiteral("HKEY_LOCAL_MACHINE\\software\\quorvel\\MAIN"), QStringLiteral("servername"))->text,
             QStringLiteral("b"));
    // One value, keeping the case it was first written with.
    QCOMPARE(RegistryStore::ValueNames(QStringLiteral("HKLM\\SOFTWARE\\Quorvel\\Main")), QStringList{QStringLiteral("ServerName")});
    // The second spelling of the key adds no second entry, and the first one is kept.
    QCOMPARE(RegistryStore::SubKeys(QStringLiteral("HKLM\\SOFTWARE\\Quorvel")), QStringList{QStringLiteral("Main")});
}

void TstQvRegistry::keysAndEnumeration()
{
    // Creating a deep key creates its parents too, so A\B exists without a call of its own.
    QVERIFY(RegistryStore::CreateKey(QStringLiteral("HKLM\\A\\B\\C")));
    QVERIFY(RegistryStore::KeyExists(QStringLiteral("HKLM\\A\\B")));
    QVERIFY(RegistryStore::KeyExists(QStringLiteral("HKLM\\A\\B\\C")));
    QVERIFY(!RegistryStore::KeyExists(QStringLiteral("HKLM\\A\\X")));
    // A root alone counts as an existing key, even though nobody creates it.
    QVERIFY(RegistryStore::KeyExists(QStringLiteral("HKEY_LOCAL_MACHINE")));
    // Writing a value creates its key when it is missing, so no CreateKey is needed first.
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\A\\Zeta"), QStringLiteral("v2"), QString()));
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\A\\Alfa"), QStringLiteral("v1"), QString()));
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\A"), QStringLiteral("second"), QStringLiteral("2")));
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\A"), QStringLiteral("first"), QStringLiteral("1")));
    // Children come in order of creation, not by alphabet: B from the CreateKey above, then Zeta,
    // then Alfa. C is a grandchild and is not listed.
    QCOMPARE(RegistryStore::SubKeys(QStringLiteral("HKLM\\A")), QStringList({QStringLiteral("B"), QStringLiteral("Zeta"), QStringLiteral("Alfa")}));
    // Value names keep the order of writing as well, so "second" stays ahead of "first".
    QCOMPARE(RegistryStore::ValueNames(QStringLiteral("HKLM\\A")), QStringList({QStringLiteral("second"), QStringLiteral("first")}));
    QCOMPARE(RegistryStore::SubKeys(QStringLiteral("HKLM")), QStringList{QStringLiteral("A")});
    // An empty text value is a value, not a missing one.
    QCOMPARE(RegistryStore::Query(QStringLiteral("HKLM\\A\\Alfa"), QStringLiteral("v1"))->kind, qv::RegKind::Text);
}

void TstQvRegistry::deleting()
{
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\P\\Q\\R"), QStringLiteral("x"), QStringLiteral("1")));
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\P\\Q"), QStringLiteral("y"), QStringLiteral("2")));
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\PQ"), QStringLiteral("z"), QStringLiteral("3")));
    // Takes the whole branch with it, R and its value included, and finds the key although the
    // case differs.
    QVERIFY(RegistryStore::DeleteKey(QStringLiteral("HKLM\\p\\q")));
    QVERIFY(!RegistryStore::KeyExists(QStringLiteral("HKLM\\P\\Q\\R")));
    // The parent stays, even though Q was all it held.
    QVERIFY(RegistryStore::KeyExists(QStringLiteral("HKLM\\P")));
    // A sibling whose name merely begins the same stays.
    QCOMPARE(RegistryStore::Query(QStringLiteral("HKLM\\PQ"), QStringLiteral("z"))->text, QStringLiteral("3"));
    // Deleting a key that does not exist counts as success, since the outcome is the one asked
    // for; a root can never be deleted.
    QVERIFY(RegistryStore::DeleteKey(QStringLiteral("HKLM\\Nothing\\Here")));
    QVERIFY(!RegistryStore::DeleteKey(QStringLiteral("HKLM")));
}

// Only known roots are accepted, in any case. With another root, or none, writes return false and
// reads find nothing.
void TstQvRegistry::unknownRoot()
{
    QVERIFY(!RegistryStore::IsKnownRoot(QStringLiteral("HKEY_CLASSES_ROOT")));
    QVERIFY(RegistryStore::IsKnownRoot(QStringLiteral("hkcu")));
    QVERIFY(!RegistryStore::SetText(QStringLiteral("HKEY_CLASSES_ROOT\\X"), QStringLiteral("a"), QStringLiteral("b")));
    QVERIFY(!RegistryStore::Query(QStringLiteral("HKEY_USERS\\X"), QStringLiteral("a")));
    // "Software" stands where the root should be, so the path is refused and not placed under some
    // default root.
    QVERIFY(!RegistryStore::CreateKey(QStringLiteral("Software\\X")));
    QVERIFY(!RegistryStore::SetText(QString(), QStringLiteral("a"), QStringLiteral("b")));
}

void TstQvRegistry::textWithSpecialCharacters()
{
    // Holds the characters that mean something in the file format, such as quotes, backslashes,
    // brackets and line breaks, along with letters beyond ASCII. Unless they are escaped on
    // writing, the value would be cut short or read as another entry.
    const QString tricky = QStringLiteral("a\"b\\c\nd\r\n[e]=\"f\" ção €");
    // The name needs the same care: its own quote and equals sign must not be taken for the end of
    // the name.
    QVERIFY(RegistryStore::SetText(Key, QStringLiteral("na\"me=x"), tricky));
    // An empty name is a value in its own right, the key's default value, and does not collide
    // with the named ones.
    QVERIFY(RegistryStore::SetText(Key, QString(), QStringLiteral("default")));
    QCOMPARE(RegistryStore::Query(Key, QStringLiteral("na\"me=x"))->text, tricky);
    QCOMPARE(RegistryStore::Query(Key, QString())->text, QStringLiteral("default"));
}

void TstQvRegistry::exportImport()
{
    QVERIFY(RegistryStore::SetText(Key, QStringLiteral("dtUser"), QStringLiteral("sa")));
    QVERIFY(RegistryStore::SetDWord(Key + QStringLiteral("\\MEN"), QStringLiteral("LoadQvDialer"), 7));
    // Lies outside the exported branch, to show that neither the delete nor the import touches its
    // neighbours.
    QVERIFY(RegistryStore::SetText(QStringLiteral("HKLM\\SOFTWARE\\Other"), QStringLiteral("keep"), QStringLiteral("out")));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.reg"));
    QVERIFY(RegistryStore::ExportKey(QStringLiteral("HKLM\\SOFTWARE\\Quorvel"), file));
    // Exporting a missing key fails, and does not pass off an empty file as a success.
    QVERIFY(!RegistryStore::ExportKey(QStringLiteral("HKLM\\SOFTWARE\\Missing"), dir.filePath(QStringLiteral("none.reg"))));

    // The branch is removed first, so that whatever is found after the import can only have come
    // from the file.
    QVERIFY(RegistryStore::DeleteKey(QStringLiteral("HKLM\\SOFTWARE\\Quorvel")));
    QVERIFY(!RegistryStore::KeyExists(Key));
    QVERIFY(RegistryStore::ImportFile(file));
    QCOMPARE(RegistryStore::Query(Key, QStringLiteral("dtUser"))->text, QStringLiteral("sa"));
    // The subkey MEN was exported with its parent and its number is still a number after the round
    // trip.
    QCOMPARE(RegistryStore::Query(Key + QStringLiteral("\\MEN"), QStringLiteral("LoadQvDialer"))->dword, 7u);
    QCOMPARE(RegistryStore::Query(QStringLiteral("HKLM\\SOFTWARE\\Other"), QStringLiteral("keep"))->text, QStringLiteral("out"));

    // A damaged file is refused and changes nothing.
    QFile bad(dir.filePath(QStringLiteral("bad.reg")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Header and key line are well formed; only the data is wrong, since oops is neither quoted
    // text nor a number. That is enough to refuse the import, and dtUser keeps "sa".
    bad.write("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade]\r\n\"dtUser\"=oops\r\n");
    // Closing flushes the buffer, without which ImportFile could read an incomplete file.
    bad.close();
    QVERIFY(!RegistryStore::ImportFile(bad.fileName()));
    QCOMPARE(RegistryStore::Query(Key, QStringLiteral("dtUser"))->text, QStringLiteral("sa"));
}

void TstQvRegistry::twoProcessesWriting()
{
    // A helper program that must stand beside the test binary; it takes the key, a name prefix and
    // a count.
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/qvregwriter");
    QVERIFY(QFile::exists(writer));
    const int count = 150;
    QProcess a, b;
    for (QProcess* p : {&a, &b})
        p->setProcessChannelMode(QProcess::ForwardedChannels);
    a.start(writer, {Key, QStringLiteral("a"), QString::number(count)});
    // Both are started before either is waited for, so that their writes overlap.
    b.start(writer, {Key, QStringLiteral("b"), QString::number(count)});
    // Up to two minutes for each, as every write has to take its turn with those of the other
    // process.
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    const QStringList names = RegistryStore::ValueNames(Key);
    // 2 * 150 = 300 names. If one process saved over the other's changes, some would be missing
    // here.
    QCOMPARE(names.size(), 2 * count);
    for (const QString& prefix : {QStringLiteral("a"), QStringLiteral("b")})
        for (int i = 0; i < count; ++i) {
            const auto v = RegistryStore::Query(Key, prefix + QString::number(i));
            QVERIFY2(v, qPrintable(prefix + QString::number(i)));
            // The writer alternates the kinds, so a3 holds the number 3 and a4 the text "valor 4".
            // Checking the content catches values that survived by name only.
            if (i % 2)
                QCOMPARE(v->dword, quint32(i));
            else
                QCOMPARE(v->text, QStringLiteral("valor %1").arg(i));
        }
}

// A core application without a display is enough, as no widgets are used.
QTEST_GUILESS_MAIN(TstQvRegistry)
#include "tst_qvregistry.moc"
