// The archive's rows on both backends: the insert and its key, the list conditions, the subfolder probe on an
// older schema, filing (an insert that fails takes its copy back; a disk without links), removal and renaming
// against the disk, and the demonstration's documents (filed once, also by two callers at once; a failed run
// leaves nothing).
#include "archivefiling.h"
#include "archiverows.h"
#include "archivestore.h"
#include "qvvariant.h"
#include "safefile.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

using namespace qv::archive;
using qv::db::Connection;

namespace {

// A failed QVERIFY here marks the test as failed but returns from touch only, so the calling test
// runs on. WriteOnly truncates, so a second call on the same path replaces the content;
// filingWithoutLinks uses that to give Carta.doc a second text.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Gives the new row's key as a number. A failure is only logged, and an unset id reads as 0, so a
// caller that depends on the row has to check for a key above 0.
qint64 insert(Connection& c, const NewDocument& d)
{
    QVariant id;
    DbFailure error;
    if (!InsertDocument(c, d, &id, &error))
        qWarning("insert: %s", qPrintable(error.description));
    return id.toLongLong();
}

// The texts of the listed rows, in the order ReadList gives them. A failed read looks the same as
// a list without rows; where that difference matters, test the optional from ReadList itself, as
// demoDocuments does.
QStringList listed(Connection& c, const ListSelection& s)
{
    QStringList out;
    const std::optional<QVector<ListItem>> items = ReadList(c, s);
    if (items)
        for (const ListItem& it : *items)
            out << it.text;
    return out;
}

/** Makes every update or insert of a filename that starts with prefix fail on the server (plain letters only). */
bool refuse(Connection& c, const char* when, const char* prefix = "proibido")
{
    // The default gives the pattern proibido%, which catches proibido.doc in filing and
    // proibido.pdf in rename. LIKE ignores the case of plain letters on SQLite but not on
    // PostgreSQL, so the prefix must be written in the same case as the file names.
    const QString like = QString::fromLatin1(prefix) + QLatin1Char('%');
    // SQLite keeps the trigger's body in the trigger itself. RAISE(ABORT) undoes the refused
    // statement but leaves an open transaction open, so rolling back is still the caller's task.
    if (c.backend() == qv::db::Backend::SQLite)
        return c.Execute(QStringLiteral("CREATE TRIGGER tr_refuse BEFORE %1 ON tbArquivo_Documental WHEN NEW.filename LIKE '%2'"
                                        " BEGIN SELECT RAISE(ABORT, 'recusado'); END")
                             .arg(QString::fromLatin1(when), like))
            >= 0;
    // PostgreSQL needs a function first and then a trigger that calls it, so the second statement
    // is tried only when the first worked. RETURN NEW lets the other rows through; a BEFORE
    // trigger that returned NULL would drop them without an error.
    return c.Execute(QStringLiteral("CREATE FUNCTION fn_refuse() RETURNS trigger AS $$ BEGIN IF NEW.filename LIKE '%1' THEN "
                                    "RAISE EXCEPTION 'recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                         .arg(like))
            >= 0
        && c.Execute(QStringLiteral("CREATE TRIGGER tr_refuse BEFORE %1 ON tbArquivo_Documental FOR EACH ROW EXECUTE FUNCTION fn_refuse()")
                         .arg(QString::fromLatin1(when)))
            >= 0;
}

// PostgreSQL names triggers per table, hence the ON clause. The function fn_refuse stays behind
// there, and CREATE FUNCTION without OR REPLACE fails on an existing one, so refuse works once per
// database on that backend.
bool stopRefusing(Connection& c)
{
    return c.Execute(c.backend() == qv::db::Backend::SQLite ? QStringLiteral("DROP TRIGGER tr_refuse")
                                                             : QStringLiteral("DROP TRIGGER tr_refuse ON tbArquivo_Documental"))
        >= 0;
}

/** Every file under folder, at any depth, hidden ones too. */
QStringList filesUnder(const QString& folder)
{
    QStringList out;
    // The Hidden flag makes a leftover temporary file with a leading dot show up in the
    // comparisons. A folder that does not exist gives an empty list, not an error.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    // The iterator promises no order. filesOfRows sorts the same way, so the two lists can be
    // compared directly.
    out.sort();
    return out;
}

/** The files the contact's rows name, in order. */
QStringList filesOfRows(Connection& c, qint64 contactId)
{
    // The stored path ends in a slash, so path and filename joined give the full name in the form
    // filesUnder returns. A query that fails gives an empty list, so callers check the size before
    // comparing it with the disk.
    QStringList out;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT path, filename FROM tbArquivo_Documental WHERE contacto_id = ?"), {contactId});
    if (rs)
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
            out << rs->Value(0).toString() + rs->Value(1).toString();
    out.sort();
    return out;
}

/** A wizard's filing of the demonstration documents on a connection of its own, released with the others. */
class DemoFiling : public qv::test::ConnectionThread {
public:
    QString root;
    // Stays at -1 until work has run, so a thread that never got a connection cannot be taken for
    // one that found the documents already filed and returned 0.
    int filed = -1;
    QString error;
    // Runs on the thread's own connection with the same contact and user as its twin, so both
    // calls compete for the same four documents. The main thread reads the result only after wait
    // has returned.
    void work(Connection& c) override { filed = FileDemoDocuments(c, root, 1, QStringLiteral("sa")); }
    void cannotOpen(const QString& why) override { error = why; }
};

} // namespace

// Each test with a _data twin runs once per backend row and opens a TestDatabase of its own, so
// keys and contact ids may repeat between tests. The sandbox is shared by the whole class, which
// is why folders made under its data root carry the backend in their names.
class TestArchiveRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Must exist before the first test, since several of them build their archive root from its
    // dataRoot.
    void initTestCase() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanupTestCase() { m_sandbox.reset(); }
    // Runs after each test row, also when a check failed and returned early. filingWithoutLinks
    // leaves its simulated disk faults set, and without this they would reach the tests after it.
    void cleanup() { qv::ClearSafeFileFault(); }

    void documentClasses_data() { qv::test::AddBackendRows(); }
    void documentClasses();
    void insertAndList_data() { qv::test::AddBackendRows(); }
    void insertAndList()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        // The values are contact, type, related record, file name, folder, user and subfolder. The
        // test creates none of these files: the insert and the list work on the rows alone.
        const qint64 a = insert(c, {900, 0, 0, "a.pdf", "/arq/900/", "  ana  ", ""});
        QVERIFY(a > 0);
        insert(c, {900, 0, 0, "b.pdf", "/arq/900/Contratos/", "", " Contratos "});
        insert(c, {900, 1, 17, "apolice.pdf", "/arq/900/", "ana", ""});
        insert(c, {900, 2, 5, "sinistro.pdf", "/arq/900/", "ana", "Contratos"});
        insert(c, {901, 0, 0, "outro.pdf", "/arq/901/", "ana", ""});
        // Written past InsertDocument to get a row with NULL name and folder, and with zeros where
        // InsertDocument stores NULL. The list below still shows it in the contact view, so 0 and
        // NULL both count as no type there.
        QVERIFY(c.Execute("INSERT INTO tbArquivo_Documental (contacto_id, tipo_id, related_id, filename, path) VALUES (900, 0, 0, NULL, NULL)") == 1);

        const std::optional<DocumentRow> row = ReadDocument(c, a);
        QVERIFY(row);
        QCOMPARE(row->createdBy.toString(), QStringLiteral("ana")); // trimmed
        QVERIFY(row->createdDate.toDateTime().isValid());
        // Relies on the keys of a fresh database being consecutive: b.pdf was inserted right after
        // a.pdf, so its key is a + 1.
        QVERIFY(qv::IsNull(ReadDocument(c, a + 1)->createdBy)); // blank user: NULL
        // A type and related record of 0 are stored as NULL, which holds for a.pdf, b.pdf and
        // outro.pdf; the row from the plain INSERT keeps its zeros and does not count.
        QVERIFY(c.Scalar("SELECT COUNT(*) FROM tbArquivo_Documental WHERE tipo_id IS NULL AND related_id IS NULL").toInt() >= 2);
        QCOMPARE(c.Scalar("SELECT subfolder FROM tbArquivo_Documental WHERE filename = 'b.pdf'").toString(), QStringLiteral("Contratos"));
        QVERIFY(qv::IsNull(c.Scalar("SELECT subfolder FROM tbArquivo_Documental WHERE filename = 'a.pdf'")));

        // The list: the contact view shows rows without type and related record; the subfolder view the
        // current type and related record; both in the current subfolder (trimmed, compared as text).
        QCOMPARE(listed(c, {900, 0, 0, false, ""}), (QStringList{"a.pdf", "#Ficheiro Inválido#"}));
        // Blanks and letter case are both ignored: " contratos " finds the row stored under
        // "Contratos".
        QCOMPARE(listed(c, {900, 0, 0, false, " contratos "}), QStringList{"b.pdf"});
        QCOMPARE(listed(c, {900, 1, 17, false, ""}), QStringList{"apolice.pdf"});
        // The fourth value forces the contact view, so type 1 and related record 17 are passed
        // over and the result is the same as with zeros.
        QCOMPARE(listed(c, {900, 1, 17, true, ""}), (QStringList{"a.pdf", "#Ficheiro Inválido#"}));
        QCOMPARE(listed(c, {900, 2, 5, false, "Contratos"}), QStringList{"sinistro.pdf"});
        // The type alone is not enough: sinistro.pdf has type 2, but its related record is 5, not
        // 0.
        QCOMPARE(listed(c, {900, 2, 0, false, "Contratos"}), QStringList{});

        const std::optional<QVector<ListItem>> items = ReadList(c, {900, 0, 0, false, ""});
        // The list key is the row's doc_id behind a "#", so a row with doc_id 12 has the key
        // "#12".
        QCOMPARE(items->at(0).key, QStringLiteral("#%1").arg(a));
        QCOMPARE(items->at(0).icon, 6);
        QCOMPARE(items->at(0).path, QStringLiteral("/arq/900/"));
        // Item 1 is the row with NULL columns. A missing folder gets a visible placeholder, while
        // a missing description or user becomes a single blank.
        QCOMPARE(items->at(1).path, QStringLiteral("#Pasta Inválida#"));
        QCOMPARE(items->at(1).descrit, QStringLiteral(" "));
        QCOMPARE(items->at(1).createdBy, QStringLiteral(" "));
        QCOMPARE(items->at(1).icon, 3);

        // The class's label wins over the row's own description.
        QVERIFY(SaveDetails(c, a, "  Descrição própria  ", 2, QVariant()));
        // Class 2 is set, so its label is shown although the row has a text of its own. The next
        // save clears the class, and the row's text then appears without its outer blanks.
        QCOMPARE(ReadList(c, {900, 0, 0, false, ""})->at(0).descrit, QStringLiteral("Correspondência"));
        QVERIFY(SaveDetails(c, a, "  Descrição própria  ", QVariant(), QStringLiteral("notas")));
        QCOMPARE(ReadList(c, {900, 0, 0, false, ""})->at(0).descrit, QStringLiteral("Descrição própria"));
        // A blank description, a class of 0 and a null string for the notes each end up as NULL,
        // not as an empty value.
        QVERIFY(SaveDetails(c, a, "   ", 0, QString()));
        QVERIFY(qv::IsNull(ReadDocument(c, a)->descrit));
        QVERIFY(qv::IsNull(ReadDocument(c, a)->descritId));
        QVERIFY(qv::IsNull(ReadDocument(c, a)->obs));
        QCOMPARE(c.Scalar("SELECT created_date FROM tbArquivo_Documental WHERE doc_id = ?", {a}).toDateTime(),
                 row->createdDate.toDateTime()); // the properties leave the filing date alone

        // Contact, folder and name must all match. The two checks below change one of them at a
        // time, first the letter case of the name and then the contact.
        QVERIFY(IsAttached(c, 900, "/arq/900/", "a.pdf"));
        QVERIFY(!IsAttached(c, 900, "/arq/900/", "A.pdf")); // file names are exact on this disk
        QVERIFY(!IsAttached(c, 901, "/arq/900/", "a.pdf"));
    }

    void olderSchema_data() { qv::test::AddBackendRows(); }
    void olderSchema()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QVERIFY(HasSubfolderColumn(c));
        QVERIFY(c.Execute("ALTER TABLE tbArquivo_Documental DROP COLUMN subfolder") >= 0);
        // The answer has to change on the same connection once the column is dropped, so a result
        // remembered per connection would fail here.
        QVERIFY(!HasSubfolderColumn(c));
        insert(c, {900, 0, 0, "a.pdf", "/arq/900/", "ana", ""});
        // Without the column a subfolder is not looked at.
        QCOMPARE(listed(c, {900, 0, 0, false, "Contratos"}), QStringList{"a.pdf"});

        const QString root = m_sandbox->dataRoot() + "/old-" + backend;
        QVERIFY(QDir().mkpath(root));
        // Asking for a subfolder that the table cannot record is refused in Prepare, before the
        // contact's folder is made. The same contact without a subfolder, checked below, can still
        // be filed on the older schema.
        ArchiveFiler filer(c, {900, 0, 0, "ana", "Contratos", root});
        QCOMPARE(filer.Prepare(), FilingStatus::NoSubfolderColumn);
        QVERIFY(!QFileInfo::exists(root + "/900")); // nothing written
        ArchiveFiler main(c, {900, 0, 0, "ana", "", root});
        QCOMPARE(main.Prepare(), FilingStatus::Ready);
    }

    void filing_data() { qv::test::AddBackendRows(); }
    void filing()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QTemporaryDir src;
        touch(src.path() + "/Carta.doc", "carta");
        touch(src.path() + "/proibido.doc", "x");
        const QString root = m_sandbox->dataRoot() + "/filing-" + backend;

        // An empty root and a root that is set but absent are told apart: the first is NoRoot, the
        // second FolderError with a message.
        ArchiveFiler noRoot(c, {7, 0, 0, "ana", "", ""});
        QCOMPARE(noRoot.Prepare(), FilingStatus::NoRoot);
        ArchiveFiler missingRoot(c, {7, 0, 0, "ana", "", root});
        QCOMPARE(missingRoot.Prepare(), FilingStatus::FolderError);
        QVERIFY(!missingRoot.error().isEmpty());
        QVERIFY(!QFileInfo::exists(root)); // the root is never created
        QVERIFY(QDir().mkdir(root));

        // A subfolder must be a single plain name. The backslash is refused too, although this
        // disk would accept it inside a name. The refusal comes before the contact's folder is
        // created, as the check after the loop shows.
        for (const QString& bad : {QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral(".")}) {
            ArchiveFiler f(c, {7, 0, 0, "ana", bad, root});
            QCOMPARE(f.Prepare(), FilingStatus::BadName);
        }
        QVERIFY(!QFileInfo::exists(root + "/7"));

        // One Prepare serves several File calls. The second filing of Carta.doc finds the name
        // taken and becomes Carta_1.doc; storedName, storedPath and docId then describe this
        // latest filing, not the first.
        ArchiveFiler filer(c, {7, 1, 3, "ana", "Cartas", root});
        QCOMPARE(filer.Prepare(), FilingStatus::Ready);
        QCOMPARE(filer.File(src.path() + "/Carta.doc", "Carta.doc"), FilingStatus::Filed);
        QCOMPARE(filer.File(src.path() + "/Carta.doc", "Carta.doc"), FilingStatus::Filed);
        QCOMPARE(filer.storedName(), QStringLiteral("Carta_1.doc"));
        QCOMPARE(filer.storedPath(), root + "/7/Cartas/Carta_1.doc");
        const std::optional<DocumentRow> row = ReadDocument(c, filer.docId().toLongLong());
        QVERIFY(row);
        QCOMPARE(row->path.toString(), root + "/7/Cartas/");
        QCOMPARE(row->filename.toString(), QStringLiteral("Carta_1.doc"));
        QCOMPARE(c.Scalar("SELECT subfolder FROM tbArquivo_Documental WHERE doc_id = ?", {row->docId}).toString(), QStringLiteral("Cartas"));
        QCOMPARE(c.Scalar("SELECT tipo_id FROM tbArquivo_Documental WHERE doc_id = ?", {row->docId}).toInt(), 1);

        // The source does not exist. The failed copy must not leave an empty or reserved file
        // under the target name.
        QCOMPARE(filer.File(src.path() + "/nada.doc", "nada.doc"), FilingStatus::CopyError);
        QVERIFY(!QFileInfo::exists(root + "/7/Cartas/nada.doc"));
        // The target name is checked in each File call, since Prepare only sees the contact and
        // the subfolder.
        QCOMPARE(filer.File(src.path() + "/Carta.doc", "../Carta.doc"), FilingStatus::BadName);

        // A row the server refuses takes its copy away again: no file without its row.
        QVERIFY(refuse(c, "INSERT"));
        QCOMPARE(filer.File(src.path() + "/proibido.doc", "proibido.doc"), FilingStatus::InsertError);
        // The filer keeps the server's error after taking the copy back, so the caller can still
        // report why the row was refused.
        QVERIFY(filer.db().number != 0);
        QVERIFY(!QFileInfo::exists(root + "/7/Cartas/proibido.doc"));
        // The two files are Carta.doc and Carta_1.doc from above; the failed calls added none.
        QCOMPARE(QDir(root + "/7/Cartas").entryList(QDir::Files).size(), 2);
    }

    // Filing and renaming on a disk without the no-replace rename and without links (an exFAT USB disk):
    // copies are placed, a taken name is passed over and never overwritten; a disk that cannot even reserve
    // a name says what it lacks and files nothing.
    void filingWithoutLinks_data() { qv::test::AddBackendRows(); }
    void filingWithoutLinks()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QTemporaryDir src, root;
        touch(src.path() + "/Carta.doc", "carta");
        qv::SafeFileFault fault;
        fault.namedTemp = true;
        // EINVAL is how Linux answers a no-replace rename on a file system without support for it,
        // and EPERM is its answer to a hard link where the file system has none. Together they
        // force the remaining way of placing a file.
        fault.noReplaceRenameAnswer = EINVAL;
        fault.linkAnswer = EPERM;
        qv::SetSafeFileFault(fault);

        ArchiveFiler filer(c, {7, 0, 0, "ana", "", root.path()});
        QCOMPARE(filer.Prepare(), FilingStatus::Ready);
        QCOMPARE(filer.File(src.path() + "/Carta.doc", "Carta.doc"), FilingStatus::Filed);
        const qint64 first = filer.docId().toLongLong();
        // The source gets a different text, so reading Carta.doc afterwards shows whether the
        // second filing wrote over the first.
        touch(src.path() + "/Carta.doc", "segunda");
        QCOMPARE(filer.File(src.path() + "/Carta.doc", "Carta.doc"), FilingStatus::Filed);
        QCOMPARE(filer.storedName(), QStringLiteral("Carta_1.doc"));
        const QString folder = root.path() + "/7/";
        // Hidden entries are included so that a temporary file or a reserved name left behind
        // fails the comparison.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{"Carta.doc", "Carta_1.doc"}));
        QFile f(folder + "Carta.doc");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("carta"));

        // Carta_1.doc is taken by the second filing. The rename has to fail on the disk and leave
        // the row with its old name; the free name tried next goes through under the same faults.
        RenameResult r = RenameDocument(c, first, "Carta_1.doc", root.path());
        QCOMPARE(r.outcome, RenameOutcome::DiskFailed);
        QCOMPARE(ReadDocument(c, first)->filename.toString(), QStringLiteral("Carta.doc"));
        QCOMPARE(RenameDocument(c, first, "Contrato.doc", root.path()).outcome, RenameOutcome::Renamed);
        QVERIFY(QFile::exists(folder + "Contrato.doc") && !QFile::exists(folder + "Carta.doc"));

        // Adds the refusal of an exclusive create to the faults already set. With no way left to
        // reserve a name, filing and renaming must both stop before they change anything.
        fault.exclusiveCreateAnswer = EPERM;
        qv::SetSafeFileFault(fault);
        const QVariant rows = c.Scalar("SELECT COUNT(*) FROM tbArquivo_Documental");
        QCOMPARE(filer.File(src.path() + "/Carta.doc", "Carta.doc"), FilingStatus::CopyError);
        // EPERM could easily be reported as missing permissions, which would send the user the
        // wrong way, so the message must name the disk's limit and not mention permissions.
        QVERIFY2(filer.error().contains("o disco não permite criar ficheiros com segurança") && !filer.error().contains("permissões"),
                 qPrintable(filer.error()));
        QCOMPARE(c.Scalar("SELECT COUNT(*) FROM tbArquivo_Documental"), rows);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{"Carta_1.doc", "Contrato.doc"}));
        r = RenameDocument(c, first, "Nova.doc", root.path());
        QCOMPARE(r.outcome, RenameOutcome::DiskFailed);
        QVERIFY2(r.message.contains("O disco não permite criar ficheiros com segurança") && !r.message.contains("permissões"),
                 qPrintable(r.message));
    }

    void remove_data() { qv::test::AddBackendRows(); }
    void remove()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        touch(folder + "só.pdf");
        touch(folder + "partilhado.pdf");
        touch(folder + "ligado.pdf");
        const qint64 only = insert(c, {7, 0, 0, "só.pdf", folder, "ana", ""});
        const qint64 shared1 = insert(c, {7, 0, 0, "partilhado.pdf", folder, "ana", ""});
        // Belongs to another contact and spells the same folder with an extra "/./", so a plain
        // text comparison of the paths would miss that both rows name one file.
        const qint64 shared2 = insert(c, {8, 0, 0, "partilhado.pdf", dir.path() + "/./", "ana", ""});
        const qint64 link = insert(c, {7, 0, 0, "ligado.pdf", folder, "ana", ""});
        // The name climbs out of the folder; the deletion further down must refuse it and keep the
        // row.
        const qint64 bad = insert(c, {7, 0, 0, "../fora.pdf", folder, "ana", ""});

        // With false only the row goes and the file is left alone; with true the file is to be
        // deleted as well.
        QCOMPARE(RemoveDocument(c, link, false, dir.path()).outcome, RemoveOutcome::LinkRemoved);
        QVERIFY(QFile::exists(folder + "ligado.pdf"));
        QVERIFY(!ReadDocument(c, link));

        // Another row (another contact, another spelling of the folder) names the file: the row goes, the file stays.
        QCOMPARE(RemoveDocument(c, shared1, true, dir.path()).outcome, RemoveOutcome::FileKept);
        QVERIFY(QFile::exists(folder + "partilhado.pdf"));
        QVERIFY(!ReadDocument(c, shared1));
        // shared1 is gone, so this is the last row that names the file, and now the file goes too.
        QCOMPARE(RemoveDocument(c, shared2, true, dir.path()).outcome, RemoveOutcome::FileRemoved);
        QVERIFY(!QFile::exists(folder + "partilhado.pdf"));

        QCOMPARE(RemoveDocument(c, bad, true, dir.path()).outcome, RemoveOutcome::BadName);
        QVERIFY(ReadDocument(c, bad));

        // The disk refuses (a folder without write permission; root is not refused): the row stays.
        if (::geteuid() != 0) {
            // Deleting a file needs write permission on its folder, not on the file. Root passes
            // over these permission bits, so as root the deletion would succeed and the check
            // would not hold.
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
            const RemoveResult r = RemoveDocument(c, only, true, dir.path());
            // Restored before the result is compared: a failed QCOMPARE returns at once, and the
            // temporary folder could then not be emptied.
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QCOMPARE(r.outcome, RemoveOutcome::DeleteFailed);
            QVERIFY(!r.message.isEmpty());
            QVERIFY(ReadDocument(c, only));
        }
        // A file already gone cannot be deleted: the row is kept (the link alone can still go).
        const qint64 gone = insert(c, {7, 0, 0, "sumido.pdf", folder, "ana", ""});
        const RemoveResult r = RemoveDocument(c, gone, true, dir.path());
        QCOMPARE(r.outcome, RemoveOutcome::DeleteFailed);
        QVERIFY(r.failed());
        QVERIFY(ReadDocument(c, gone));
        QCOMPARE(RemoveDocument(c, gone, false, dir.path()).outcome, RemoveOutcome::LinkRemoved);
        QCOMPARE(RemoveDocument(c, 999999, true, dir.path()).outcome, RemoveOutcome::NoRow);
    }

    void rename_data() { qv::test::AddBackendRows(); }
    void rename()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QTemporaryDir dir;
        // The document lies one level below the root on purpose. A rename to "../x.pdf" that got
        // through would land in the root as x.pdf, still inside the archive, and the check after
        // the loop looks for it there.
        const QString folder = dir.path() + "/pasta/";
        QVERIFY(QDir().mkpath(folder));
        touch(folder + "a.pdf", "a");
        touch(folder + "ocupado.pdf", "o");
        const qint64 id = insert(c, {7, 0, 0, "a.pdf", folder, "ana", ""});

        for (const QString& bad : {QStringLiteral("/tmp/x.pdf"), QStringLiteral("..\\x.pdf"), QStringLiteral(".."), QStringLiteral("."),
                                   QStringLiteral("../x.pdf")}) {
            QCOMPARE(RenameDocument(c, id, bad, dir.path()).outcome, RenameOutcome::BadName);
            QVERIFY(QFile::exists(folder + "a.pdf"));
        }
        QVERIFY(!QFileInfo::exists(dir.path() + "/x.pdf"));
        // The name belongs to another file. The rename must fail instead of replacing it, and the
        // row keeps a.pdf.
        RenameResult r = RenameDocument(c, id, "ocupado.pdf", dir.path());
        QCOMPARE(r.outcome, RenameOutcome::DiskFailed);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(ReadDocument(c, id)->filename.toString(), QStringLiteral("a.pdf"));

        // The new name is taken as typed: the old .pdf is not added to it, on the disk or in the
        // row.
        QCOMPARE(RenameDocument(c, id, "Sem extensão", dir.path()).outcome, RenameOutcome::Renamed);
        QVERIFY(QFile::exists(folder + "Sem extensão"));
        QCOMPARE(ReadDocument(c, id)->filename.toString(), QStringLiteral("Sem extensão"));

        // The row cannot take the name: the file gets its old name back.
        QVERIFY(refuse(c, "UPDATE"));
        // The name is free on the disk, so only the row's update fails. RowFailed tells this apart
        // from DiskFailed, where the file never moved.
        r = RenameDocument(c, id, "proibido.pdf", dir.path());
        QCOMPARE(r.outcome, RenameOutcome::RowFailed);
        QVERIFY(QFile::exists(folder + "Sem extensão"));
        QVERIFY(!QFile::exists(folder + "proibido.pdf"));
        QCOMPARE(RenameDocument(c, 999999, "x.pdf", dir.path()).outcome, RenameOutcome::NoRow);
    }

    // A contact folder or subfolder that is a symbolic link never carries a copy, a rename or a deletion out
    // of the archive; the root itself may be a link.
    void linkedFoldersRefused_data()
    {
        // Builds its own table, because each backend is combined with several operations and with
        // two layouts of links.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("rootIsLink");
        QTest::addColumn<bool>("refused");
        for (const char* b : {"sqlite", "postgres"}) {
            const QString backend = QString::fromLatin1(b);
            // Without a PostgreSQL server its rows are left out, and the SQLite rows still run.
            if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
                continue;
            for (const char* op : {"file", "file in a linked subfolder", "remove", "rename"})
                QTest::addRow("%s: %s through a linked contact folder", b, op) << backend << QString::fromLatin1(op) << false << true;
            // Here only the root is a link and the contact folder is real, so the operation is
            // expected to work. Rename has no such row.
            QTest::addRow("%s: file under a root that is a link", b) << backend << "file" << true << false;
            QTest::addRow("%s: remove under a root that is a link", b) << backend << "remove" << true << false;
        }
    }
    void linkedFoldersRefused()
    {
        QFETCH(QString, backend);
        QFETCH(QString, operation);
        QFETCH(bool, rootIsLink);
        QFETCH(bool, refused);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QTemporaryDir dir, out, src;
        const QString real = dir.path() + "/arquivo";
        QVERIFY(QDir().mkpath(real + "/4322"));
        QString root = real;
        if (rootIsLink) {
            root = dir.path() + "/ligacao";
            // QFile::link takes the existing target first and the link's name second.
            QVERIFY(QFile::link(real, root));
            QVERIFY(QDir().mkpath(real + "/4321"));
        } else {
            QVERIFY(QFile::link(out.path(), real + "/4321")); // ln -s OUT R/4321
            // Contact 4322 has a real folder with a linked subfolder, while the folder of contact
            // 4321 is itself the link. Both lead to the same outside folder.
            QVERIFY(QFile::link(out.path(), real + "/4322/Sub"));
        }
        touch(src.path() + "/Carta.doc", "carta");
        const QString contact = root + "/4321";
        touch(contact + "/guardado.pdf", "guardado"); // lands in OUT when the contact folder is the link
        // The row names the file through the archive's path, so nothing in the text of the path
        // shows that it leads outside.
        const qint64 id = insert(c, {4321, 0, 0, "guardado.pdf", contact + "/", "ana", ""});

        if (operation == QLatin1String("file") || operation.startsWith(QLatin1String("file in"))) {
            const bool sub = operation != QLatin1String("file");
            ArchiveFiler filer(c, {sub ? 4322 : 4321, 0, 0, "ana", sub ? "Sub" : "", root});
            // The refusal has to come from Prepare already, so the refused cases never reach File.
            const FilingStatus status = filer.Prepare();
            if (refused) {
                QCOMPARE(status, FilingStatus::BadName);
            } else {
                QCOMPARE(status, FilingStatus::Ready);
                QCOMPARE(filer.File(src.path() + "/Carta.doc", "Carta.doc"), FilingStatus::Filed);
                QVERIFY(QFile::exists(real + "/4321/Carta.doc"));
            }
            // The exact message is compared only for a linked contact folder; for the linked
            // subfolder the test checks just the status.
            if (refused && !sub)
                QCOMPARE(filer.error(), LinkedFolderMessage());
        } else if (operation == QLatin1String("remove")) {
            const RemoveResult r = RemoveDocument(c, id, true, root);
            QCOMPARE(r.outcome, refused ? RemoveOutcome::BadName : RemoveOutcome::FileRemoved);
            QCOMPARE(r.refused(), refused);
            // File and row share one fate: both are still there after a refusal, and both are gone
            // after a removal.
            QCOMPARE(QFile::exists(contact + "/guardado.pdf"), refused);
            QCOMPARE(bool(ReadDocument(c, id)), refused);
            if (refused)
                QCOMPARE(r.message, LinkedFolderMessage());
        } else {
            const RenameResult r = RenameDocument(c, id, "novo.pdf", root);
            // The data holds only refused renames, so this branch expects BadName without looking
            // at the flag.
            QCOMPARE(r.outcome, RenameOutcome::BadName);
            QVERIFY(r.refused());
            QCOMPARE(r.message, LinkedFolderMessage());
            QVERIFY(QFile::exists(out.path() + "/guardado.pdf"));
            QCOMPARE(ReadDocument(c, id)->filename.toString(), QStringLiteral("guardado.pdf"));
        }
        // Nothing new was written outside the archive.
        const QStringList outside = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        // Only guardado.pdf, put there through the link by the test itself, may be found outside;
        // with a linked root the folder stays empty. Carta.doc or novo.pdf here would mean that an
        // operation followed the link.
        QVERIFY2(outside.isEmpty() || outside == QStringList{"guardado.pdf"}, qPrintable(outside.join(u',')));
    }

    void demoDocuments_data() { qv::test::AddBackendRows(); }
    void demoDocuments()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        const QString root = m_sandbox->dataRoot() + "/demo-" + backend;
        QVERIFY(QDir().mkdir(root));
        {
            // Inside a caller's transaction it could not take its copies back with a rollback: nothing is filed.
            qv::db::Transaction outer(c);
            QCOMPARE(FileDemoDocuments(c, root, 1, "sa"), 0);
            QCOMPARE(filesUnder(root), QStringList());
        }
        QCOMPARE(FileDemoDocuments(c, root, 1, "sa"), 4);
        QCOMPARE(*ListFolders(root + "/1"), (QStringList{"Contratos", "Correspondência"}));
        QCOMPARE(listed(c, {1, 0, 0, false, "Contratos"}).size(), 2);
        QCOMPARE(FileDemoDocuments(c, root, 1, "sa"), 0); // once only
        for (const QString& sub : {QStringLiteral("Contratos"), QStringLiteral("Correspondência")}) {
            const std::optional<QVector<ListItem>> items = ReadList(c, {1, 0, 0, false, sub});
            QVERIFY(items);
            // The stored folder ends in a slash, so folder and text joined give the file's full
            // path.
            for (const ListItem& it : *items)
                QVERIFY2(QFile::exists(it.path + it.text), qPrintable(it.path + it.text));
        }
    }

    // Two wizards filing the demonstration documents of one database into one archive at once: one files the
    // four, the other waits and finds them there. Four rows in all, each with its file, and no other file.
    void demoDocumentsTwiceAtOnce_data() { qv::test::AddBackendRows(); }
    void demoDocumentsTwiceAtOnce()
    {
        QFETCH(QString, backend);
        // How far the two threads overlap depends on timing, so the race is run three times. Each
        // round has a new database and a new root, since the documents are filed only once per
        // archive.
        for (int round = 0; round < 3; ++round) {
            qv::test::TestDatabase db(backend);
            QV_REQUIRE_DATABASE(db);
            const QString root = m_sandbox->dataRoot() + QStringLiteral("/demo-at-once-%1-%2").arg(backend).arg(round);
            QVERIFY(QDir().mkdir(root));
            // Declared before the threads, so it is destroyed after them and outlives any use they
            // make of it.
            QSemaphore go;
            DemoFiling both[2];
            for (DemoFiling& f : both) {
                // The connection values, the root and the semaphore must be set before start,
                // because the thread may read them at once.
                f.values = db.values();
                f.root = root;
                f.go = &go;
                f.start();
            }
            // Two permits, one for each thread, given only after both have been started.
            go.release(2);
            for (DemoFiling& f : both)
                QVERIFY(f.wait(60000));
            QList<int> filed;
            for (const DemoFiling& f : both) {
                QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
                filed << f.filed;
            }
            // Either thread may win, so the counts are sorted before they are compared with 0 and
            // 4.
            std::sort(filed.begin(), filed.end());
            QCOMPARE(filed, (QList<int>{0, 4}));
            const QStringList rows = filesOfRows(db.connection(), 1);
            // Checked before the comparison with the disk, which two empty lists would also pass.
            QCOMPARE(rows.size(), 4);
            // Equal lists of full paths prove both directions: each row has its file, and no file
            // or hidden leftover lacks a row.
            QCOMPARE(filesUnder(root + "/1"), rows);
        }
    }

    // A run whose third document the server refuses leaves nothing: the two filed before it lose their rows
    // with the transaction and their copies with it. The run after it files the four.
    void demoDocumentsFailPartWay_data() { qv::test::AddBackendRows(); }
    void demoDocumentsFailPartWay()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        const QString root = m_sandbox->dataRoot() + "/demo-refused-" + backend;
        QVERIFY(QDir().mkdir(root));
        QVERIFY(refuse(c, "INSERT", "Carta"));
        QCOMPARE(FileDemoDocuments(c, root, 1, "sa"), 0);
        QCOMPARE(c.Scalar("SELECT COUNT(*) FROM tbArquivo_Documental WHERE contacto_id = 1").toInt(), 0);
        QCOMPARE(filesUnder(root + "/1"), QStringList());
        // The failed run must also close its transaction. FileDemoDocuments files nothing while
        // one is open, so a transaction left behind would make the second run return 0 as well.
        QVERIFY(!c.InTransaction());

        QVERIFY(stopRefusing(c));
        QCOMPARE(FileDemoDocuments(c, root, 1, "sa"), 4);
        const QStringList rows = filesOfRows(c, 1);
        QCOMPARE(rows.size(), 4);
        // The files have to match the rows exactly, so a copy left over from the failed run would
        // show up here as an extra file.
        QCOMPARE(filesUnder(root + "/1"), rows);
    }

private:
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

// The details window's class picker: every document class, by name.
void TestArchiveRows::documentClasses()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    auto rs = db.connection().OpenRecordset(DocumentClassesSql());
    QVERIFY2(rs, qPrintable(db.connection().LastErrorText()));
    // Compares the number of rows only; the order of the classes is not checked here.
    QCOMPARE(qint64(rs->RecordCount()),
             db.connection().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbArquivo_Documental_Classes")).toLongLong());
}

// Runs the tests under QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestArchiveRows)
#include "tst_archiverows.moc"
