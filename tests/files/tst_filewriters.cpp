// Every writer of the suite's files. A full disk: the checked writer's seam fails the write, the caller reports
// the failure, and the file it was replacing (or its absence) is left exactly as it was. Rights under umask
// 022: the suite's own files and folders are owner-only, the archive's and the shared templates' keep the
// group's rights.
#include "archivestore.h"
#include "documentwriter.h"
#include "healthcard.h"
#include "lettertemplates.h"
#include "modprofiles.h"
#include "modregistry.h"
#include "printoutputs.h"
#include "protectedpassword.h"
#include "registrystore.h"
#include "safefile.h"
#include "shell.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file and
// an empty one compare differently. That lets the failure test treat absence as a state: when
// nothing was there before the failed write, the marker must come back afterwards too.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem ficheiro>");
}

// Makes the parent folder and overwrites the file through plain QFile, outside the checked writer,
// so an armed fault never hits the sources and templates prepared here. A failed open is silent
// and only shows in what the caller does next.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

/** One writer: the file it writes, and a write of the given text; the failure the caller reports, "" when
 *  it reports success. */
struct Writer {
    // Its content is compared before and after the failed write, its folder is listed, and its
    // bare name becomes the fault's path filter.
    QString file;
    // Stays an empty function when the writer's name is unknown, which the test checks before
    // calling it.
    std::function<QString(const QString& text)> write;
};

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Disco");

// Turns a row name into its writer. The paths are worked out during the call, so the sandbox
// folders must be in place first. The lambdas copy dir but keep db as a bare pointer, so the
// connection must outlive the Writer; db may be null except for the health-plan card, which
// dereferences it.
Writer writerFor(const QString& name, const QString& dir, qv::db::Connection* db)
{
    const QString data = qv::CommonAppDataDir();
    if (name == QLatin1String("settings shadow"))
        return {modRegistry::ShadowFile(), [](const QString& text) {
                    // These calls answer only true or false, so a fixed word stands in for the
                    // failure text. An unavailable shadow counts as a refusal and the value is
                    // then not written.
                    return modRegistry::ShadowDisponivel() && modRegistry::DefinirValorShadow(kKey, QStringLiteral("Valor"), text)
                               ? QString()
                               : QStringLiteral("recusado");
                }};
    if (name == QLatin1String("settings profile"))
        return {launcher::ProfilePath(QStringLiteral("Sede")), [](const QString& text) {
                    launcher::ProfileValues v;
                    // The name stays the same for both writes so that they land on the same
                    // profile file; the text goes into the user field to make the contents differ.
                    v.friendlyName = QStringLiteral("Sede");
                    v.user = text;
                    QString error;
                    return launcher::WriteProfile(v, &error) ? QString() : error;
                }};
    if (name == QLatin1String("registry store"))
        return {data + QStringLiteral("/Registry/machine.reg"), [](const QString& text) {
                    return qv::RegistryStore::SetText(QStringLiteral("HKLM\\SOFTWARE\\Quorvel\\Disco"), QStringLiteral("Valor"), text)
                               ? QString()
                               : QStringLiteral("recusado");
                }};
    if (name == QLatin1String("registry export"))
        return {dir + QStringLiteral("/Disco.reg"), [dir](const QString& text) {
                    // Puts the new value in the store so the export has something different to
                    // write. The fault filters on Disco.reg, so this step, which goes to
                    // machine.reg, is not the one meant to fail.
                    qv::RegistryStore::SetText(QStringLiteral("HKLM\\SOFTWARE\\Quorvel\\Disco"), QStringLiteral("Valor"), text);
                    return qv::RegistryStore::ExportKey(QStringLiteral("HKLM\\SOFTWARE\\Quorvel\\Disco"), dir + QStringLiteral("/Disco.reg"))
                               ? QString()
                               : QStringLiteral("recusado");
                }};
    if (name == QLatin1String("print outputs"))
        return {dir + QStringLiteral("/Mailing.doc"), [dir](const QString& text) {
                    put(dir + QStringLiteral("/carta.doc"), text.toUtf8());
                    return qv::membership::fund::CopyReplacing(dir + QStringLiteral("/carta.doc"), dir + QStringLiteral("/Mailing.doc"));
                }};
    // The first write does nothing and reports success, so the state to be kept is the absence of
    // the key file.
    if (name == QLatin1String("protected password key"))
        return {qv::mail::MachineKeyPath(), [](const QString& text) {
                    QString error;
                    // The key is made once: only its first making can fail.
                    if (text == QLatin1String("antigo"))
                        return QString();
                    // An empty result means the password was not protected, and the error text
                    // becomes the reported failure.
                    return qv::mail::ProtectPassword(QStringLiteral("segredo"), &error).isEmpty() ? error : QString();
                }};
    if (name == QLatin1String("RTF document writer"))
        return {dir + QStringLiteral("/Cartas.doc"), [dir](const QString& text) {
                    qv::rtf::DocumentWriter w;
                    if (w.open(dir + QStringLiteral("/Cartas.doc")))
                        return w.error().description;
                    w.writeProlog(u"{\\rtf1");
                    // Nothing is checked between the prolog and the last letter: a write that
                    // fails on the way has to surface in finish(), with its text in error().
                    for (int i = 0; i < 3; ++i)
                        w.writeLetter(text);
                    return w.finish() ? QString() : w.error().description;
                }};
    if (name == QLatin1String("RTF document of one record"))
        return {dir + QStringLiteral("/Extrato.doc"), [dir](const QString& text) {
                    return qv::rtf::WriteDocument(dir + QStringLiteral("/Extrato.doc"), text).description;
                }};
    if (name == QLatin1String("health-plan card"))
        return {dir + QStringLiteral("/CartaoSaude.doc"), [dir, db](const QString& text) {
                    // The template is rewritten with each text, so a card that was wrongly
                    // replaced would differ from the old one.
                    put(dir + QStringLiteral("/modelo.doc"), "{\\rtf1 " + text.toUtf8() + " <nome>\\par}");
                    const auto r = qv::membership::fund::MakeHealthCard(*db, 1, dir + QStringLiteral("/modelo.doc"),
                                                                        dir + QStringLiteral("/CartaoSaude.doc"));
                    return r.done() ? QString() : r.message;
                }};
    if (name == QLatin1String("archive copy"))
        return {dir + QStringLiteral("/arquivo/7/Carta.doc"), [dir](const QString& text) {
                    put(dir + QStringLiteral("/origem.doc"), text.toUtf8());
                    const QString folder = dir + QStringLiteral("/arquivo/7");
                    QDir().mkpath(folder);
                    // The first copy takes the name; a later one would be a new version beside it.
                    if (QFile::exists(folder + QStringLiteral("/Carta.doc"))) {
                        // This replaces the fault the test armed, which matches only paths
                        // containing Carta.doc. The second copy goes to another name, so the fault
                        // here carries no path filter.
                        qv::SafeFileFault f;
                        f.stage = qv::SafeFileFault::Stage::Write;
                        qv::SetSafeFileFault(f);
                    }
                    QString error;
                    // The taken names are read again on each call, so the second copy sees the
                    // Carta.doc left by the first.
                    return qv::archive::CopyToFreeName(dir + QStringLiteral("/origem.doc"), folder, QStringLiteral("Carta.doc"),
                                                       *qv::archive::TakenNames(folder), &error)
                               ? QString()
                               : error;
                }};
    if (name == QLatin1String("letter template"))
        return {dir + QStringLiteral("/modelos/Aviso.doc"), [dir](const QString& text) {
                    put(dir + QStringLiteral("/base.doc"), text.toUtf8());
                    // The folder is made even on the first call, so the listing taken before the
                    // failure is of a folder that exists.
                    QDir().mkpath(dir + QStringLiteral("/modelos"));
                    if (text == QLatin1String("antigo"))
                        return QString(); // made once: the new one has nothing to replace
                    QString error;
                    return letters::CreateTemplate(dir + QStringLiteral("/modelos"), QStringLiteral("Aviso"), dir + QStringLiteral("/base.doc"),
                                                   &error)
                                   == letters::CreateOutcome::Created
                               ? QString()
                               : error;
                }};
    return {};
}

} // namespace

class TstFileWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row, also when a check ended the row early, so an armed fault cannot
    // reach the next row.
    void cleanup() { qv::ClearSafeFileFault(); }
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        // Each name is both the row's label and the text writerFor compares, so renaming one means
        // changing both places.
        for (const char* w : {"settings shadow", "settings profile", "registry store", "registry export", "print outputs",
                              "protected password key", "RTF document writer", "RTF document of one record", "health-plan card",
                              "archive copy", "letter template"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        qv::test::SandboxDirs dirs;
        QTemporaryDir dir;
        std::unique_ptr<qv::test::TestDatabase> db;
        if (writer == QLatin1String("health-plan card")) {
            db = std::make_unique<qv::test::TestDatabase>(QStringLiteral("sqlite"));
            QVERIFY2(db->ok(), qPrintable(db->error()));
        }
        const Writer w = writerFor(writer, dir.path(), db ? &db->connection() : nullptr);
        QVERIFY(w.write);
        const QString first = w.write(QStringLiteral("antigo"));
        QVERIFY2(first.isEmpty(), qPrintable(first));
        const QByteArray old = bytesOf(w.file);
        // Taken after the first write, so helper files such as carta.doc are already listed.
        // Hidden files are included so that a leftover temporary file with a dot name shows up as
        // well.
        const QStringList before = QDir(QFileInfo(w.file).path()).entryList(QDir::Files | QDir::Hidden);

        qv::SafeFileFault fault; // a full disk at the first byte that reaches it
        fault.stage = qv::SafeFileFault::Stage::Write;
        fault.pathContains = QFileInfo(w.file).fileName();
        qv::SetSafeFileFault(fault);
        const QString failure = w.write(QStringLiteral("novo"));
        // Disarmed before the checks, so only the second write runs under the fault.
        qv::ClearSafeFileFault();

        QVERIFY2(!failure.isEmpty(), "the caller reported success");
        QCOMPARE(bytesOf(w.file), old);
        QCOMPARE(QDir(QFileInfo(w.file).path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    void rightsUnderUmask_data()
    {
        QTest::addColumn<QString>("what");
        for (const char* w : {"data root", "settings folder and shadow file", "profiles folder and profile", "RTF document",
                              "archive folders and copy", "templates folder and template"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void rightsUnderUmask()
    {
        QFETCH(QString, what);
        qv::test::SandboxDirs dirs;
        QTemporaryDir dir;
        const QByteArray oldRoot = qgetenv("QV_DATA_ROOT");
        const QString root = dir.path() + QStringLiteral("/dados");
        // The folder does not exist yet, so its rights come from the code under test and not from
        // QTemporaryDir.
        qputenv("QV_DATA_ROOT", root.toLocal8Bit()); // made by the suite below
        // The mask takes the group's write right from newly created entries: 0770 would become
        // 0750 and 0660 would become 0640. The shared rows therefore pass only if the rights are
        // set regardless of the mask. It holds for the whole process, so the old value is kept for
        // restoring.
        const mode_t oldMask = ::umask(022);
        QList<std::pair<QString, int>> expected;
        if (what == QLatin1String("data root")) {
            // Nothing else in this branch makes the folder, so the call that returns the path must
            // also have created it.
            expected = {{qv::CommonAppDataDir(), 0700}};
        } else if (what.startsWith(QLatin1String("settings"))) {
            QVERIFY(modRegistry::ShadowDisponivel());
            QVERIFY(modRegistry::DefinirValorShadow(kKey, QStringLiteral("Valor"), QStringLiteral("x")));
            expected = {{modRegistry::ShadowFolder(), 0700}, {modRegistry::ShadowFile(), 0600}};
        } else if (what.startsWith(QLatin1String("profiles"))) {
            launcher::ProfileValues v;
            v.friendlyName = QStringLiteral("Sede");
            QVERIFY(launcher::WriteProfile(v));
            const QString profile = launcher::ProfilePath(QStringLiteral("Sede"));
            expected = {{QFileInfo(profile).path(), 0700}, {profile, 0600}};
        } else if (what == QLatin1String("RTF document")) {
            QVERIFY(!qv::rtf::WriteDocument(dir.path() + QStringLiteral("/Extrato.doc"), u"{\\rtf1 x}"));
            expected = {{dir.path() + QStringLiteral("/Extrato.doc"), 0600}};
        } else if (what.startsWith(QLatin1String("archive"))) {
            const QString archive = dir.path() + QStringLiteral("/arquivo");
            // The archive's root is made by plain Qt and is left out of the expected list; only
            // the folders below it come from the suite.
            QVERIFY(QDir().mkpath(archive));
            QString folder;
            QVERIFY(qv::archive::PrepareTargetFolder(archive, 7, QStringLiteral("Contratos"), &folder));
            // Under this mask the source gets 0644, so the 0660 expected of the copy cannot simply
            // be inherited from it.
            put(dir.path() + QStringLiteral("/origem.doc"), "x");
            QVERIFY(qv::archive::CopyToFreeName(dir.path() + QStringLiteral("/origem.doc"), folder, QStringLiteral("Carta.doc"), {}));
            expected = {{archive + QStringLiteral("/7"), 0770}, {folder, 0770}, {folder + QStringLiteral("/Carta.doc"), 0660}};
        } else {
            // The last branch takes whatever row the earlier ones did not match, here the
            // templates.
            put(dir.path() + QStringLiteral("/base.doc"), "x");
            const QString folder = dir.path() + QStringLiteral("/Templates/UserTemplates");
            QVERIFY(qv::MakeFolder(folder, qv::SharedDirMode));
            QString error;
            QCOMPARE(letters::CreateTemplate(folder, QStringLiteral("Aviso"), dir.path() + QStringLiteral("/base.doc"), &error),
                     letters::CreateOutcome::Created);
            expected = {{folder, 0770}, {folder + QStringLiteral("/Aviso.doc"), 0660}};
        }
        ::umask(oldMask);
        // The mask and the variable are put back before the modes are checked, so a wrong mode
        // does not leave them changed for later rows.
        qputenv("QV_DATA_ROOT", oldRoot);
        for (const auto& [path, mode] : expected) {
            struct stat st {};
            QVERIFY2(::stat(QFile::encodeName(path).constData(), &st) == 0, qPrintable(path));
            // Only the nine permission bits are compared; the file type and the set-id and sticky
            // bits are masked off. The message prints the mode in octal, so 0755 reads as 755.
            QVERIFY2(int(st.st_mode & 0777) == mode, qPrintable(QStringLiteral("%1: %2").arg(path).arg(st.st_mode & 0777, 0, 8)));
        }
    }
};

// Runs with a core application only, so no row may need a window or a display.
QTEST_GUILESS_MAIN(TstFileWriters)
#include "tst_filewriters.moc"
