/*
 * Builds and runs the SQL that lists, inserts, edits, renames and removes archive rows, and keeps
 * files on disk in step with rows that are renamed or removed. Reads go through query and writes
 * through execute, which turn a failed statement into a DbFailure; readers then give nullopt, so
 * an empty result stays distinct from a failure. No state is kept between calls: the caller's
 * connection carries the transaction, the last error and the last identity, so the order of
 * statements on it matters. RemoveDocument and RenameDocument wrap internal functions that do the
 * work and translate their outcome into the kind and message a caller shows.
 */
#include "archiverows.h"

#include "archivestore.h"
#include "parentlocks.h"
#include "qvvariant.h"

namespace qv::archive {

using qv::db::Connection;
using qv::db::RecordsetPtr;

namespace {

// Has to stay non-zero: DbFailure converts to true only when its number is not 0.
constexpr int kGenericFailure = -2147217900; // the statement failed on the server

// Stores "no type" and "no related record" as NULL; ListSql still accepts both NULL and 0 when it
// looks for such rows.
QVariant nullWhenZero(qint64 v)
{
    return v == 0 ? qv::Null() : QVariant(v);
}

// Returns the trimmed text, not the original: "  Ana " is stored as "Ana", and "   " becomes NULL.
QVariant nullWhenBlank(const QString& s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? qv::Null() : QVariant(t);
}

// Does not trim, unlike nullWhenBlank: a file name or folder has to be stored exactly as it is on
// disk, outer spaces included, or the row would no longer lead to its file.
QVariant nullWhenEmpty(const QString& s)
{
    return s.isEmpty() ? qv::Null() : QVariant(s);
}

// A null pointer means the statement failed; a statement that finds nothing gives a recordset
// already at its end. The error is taken at once, before another statement runs on the connection,
// and *error is left untouched on success.
RecordsetPtr query(Connection& c, const QString& sql, const QVariantList& params, DbFailure* error)
{
    RecordsetPtr rs = c.OpenRecordset(sql, params);
    if (!rs && error)
        *error = DbFailure::From(c);
    return rs;
}

// Only a negative result counts as failure. An UPDATE or DELETE that matches no row returns 0 and
// is therefore a success here.
bool execute(Connection& c, const QString& sql, const QVariantList& params, DbFailure* error)
{
    if (c.Execute(sql, params) >= 0)
        return true;
    if (error)
        *error = DbFailure::From(c);
    return false;
}

QString textOr(const QVariant& v, const QString& fallback)
{
    return qv::IsEmptyOrNull(v) ? fallback : v.toString();
}

// Shared reader of the tree lists. Both column names must appear in the statement's select list;
// rows keep the server's order, and no rows gives an empty vector rather than nullopt.
std::optional<QVector<TreeEntry>> entries(Connection& c, const QString& sql, const QVariantList& params,
                                          const QString& idColumn, const QString& textColumn,
                                          const QString& nullText, DbFailure* error)
{
    RecordsetPtr rs = query(c, sql, params, error);
    if (!rs)
        return std::nullopt;
    QVector<TreeEntry> out;
    for (; !rs->EOF_(); rs->MoveNext())
        out.append({rs->Value(idColumn).toLongLong(), textOr(rs->Value(textColumn), nullText)});
    return out;
}

// Copies the current record without moving, so the recordset must stand on a row. Columns other
// than the two keys stay QVariant, which lets callers tell a Null from an empty text.
DocumentRow rowFrom(const RecordsetPtr& rs)
{
    DocumentRow r;
    r.docId = rs->Value(QStringLiteral("doc_id")).toLongLong();
    r.contactId = rs->Value(QStringLiteral("contacto_id")).toLongLong();
    r.filename = rs->Value(QStringLiteral("filename"));
    r.path = rs->Value(QStringLiteral("path"));
    r.createdDate = rs->Value(QStringLiteral("created_date"));
    r.createdBy = rs->Value(QStringLiteral("created_by"));
    r.descrit = rs->Value(QStringLiteral("descrit"));
    r.descritId = rs->Value(QStringLiteral("descrit_id"));
    r.obs = rs->Value(QStringLiteral("obs"));
    return r;
}

} // namespace

// Takes the first error in the connection's list. A missing error or one numbered 0 gets the
// generic number, so the result always tests as a failure.
DbFailure DbFailure::From(Connection& c)
{
    const QList<qv::db::Error> errors = c.Errors();
    if (errors.isEmpty())
        return {kGenericFailure, QStringLiteral("Ocorreu um erro na base de dados.")};
    const qv::db::Error& e = errors.first();
    return {e.number != 0 ? e.number : kGenericFailure, e.description};
}

// False means either "no such column" or "the question failed"; only *error separates the two, so
// a caller that must know passes it and tests it first. A valid value means the catalogue query
// returned something.
bool HasSubfolderColumn(Connection& c, DbFailure* error)
{
    bool ok = true;
    const QVariant v = c.Scalar(c.dialect().ColumnExistsSql(),
                                {QStringLiteral("tbArquivo_Documental"), QStringLiteral("subfolder")}, &ok);
    if (!ok) {
        if (error)
            *error = DbFailure::From(c);
        return false;
    }
    return v.isValid();
}

// The column list, the placeholders and the parameters grow side by side and must keep the same
// order. The clock is SQL text inside the statement and takes no parameter, so the basic form has
// seven columns but six parameters.
bool InsertDocument(Connection& c, const NewDocument& d, QVariant* docId, DbFailure* error)
{
    QString columns = QStringLiteral("contacto_id, tipo_id, related_id, filename, path, created_date, created_by");
    QString values = QStringLiteral("?, ?, ?, ?, ?, ") + c.dialect().Now() + QStringLiteral(", ?");
    QVariantList params{d.contactId, nullWhenZero(d.tipoId), nullWhenZero(d.relatedId), nullWhenEmpty(d.filename),
                        nullWhenEmpty(d.path), nullWhenBlank(d.user)};
    // The column is named only when there is a subfolder to store, so that filing straight into
    // the contact folder also works on a database without it.
    const QString subfolder = d.subfolder.trimmed();
    if (!subfolder.isEmpty()) {
        columns += QStringLiteral(", subfolder");
        values += QStringLiteral(", ?");
        params << subfolder;
    }
    if (!execute(c, QStringLiteral("INSERT INTO tbArquivo_Documental (%1) VALUES (%2)").arg(columns, values), params, error))
        return false;
    bool read = false;
    // The identity belongs to this connection's latest insert, so no other statement may come
    // between the INSERT and this read.
    const QVariant last = c.LastIdentity(&read);
    if (!read) {
        if (error)
            *error = DbFailure::From(c);
        return false;
    }
    // A key that comes back Null is not a failure: the row exists, and the caller is told that its
    // key is unknown.
    if (docId)
        *docId = qv::IsEmptyOrNull(last) ? qv::Null() : QVariant(last.toLongLong());
    return true;
}

// Clears *params, which must not be null, then appends one value for each placeholder in the order
// they appear. Contact 7, type 2, related record 15 and no subfolder give "contacto_id = ? AND
// subfolder IS NULL AND tipo_id = ? AND related_id = ?" with 7, 2, 15.
QString ListSql(const ListSelection& s, bool hasSubfolderColumn, QVariantList* params)
{
    // The LEFT JOIN keeps documents that have no class; an inner join would drop them from the
    // list.
    QString sql = QStringLiteral(
        "SELECT a.*, c.descrit AS descrit_class FROM tbArquivo_Documental a"
        " LEFT JOIN tbArquivo_Documental_Classes c ON c.descrit_id = a.descrit_id WHERE a.contacto_id = ?");
    params->clear();
    params->append(s.contactId);
    if (hasSubfolderColumn) {
        const QString sub = s.subfolder.trimmed();
        // Matches what InsertDocument leaves behind: a blank subfolder is never written, so those
        // rows hold NULL, which "= ?" would not find.
        if (sub.isEmpty()) {
            sql += QStringLiteral(" AND a.subfolder IS NULL");
        } else {
            sql += QStringLiteral(" AND a.subfolder = ?");
            params->append(sub);
        }
    }
    // The column name is spliced into the text and so must be a literal of this function; the
    // value travels as a parameter. The contact view ignores the given ids and asks for unset
    // ones, whether stored as NULL or as 0.
    const auto condition = [&](const char* column, qint64 value) {
        const QString col = QString::fromLatin1(column);
        if (!s.contactView && value != 0) {
            sql += QStringLiteral(" AND a.%1 = ?").arg(col);
            params->append(value);
        } else {
            sql += QStringLiteral(" AND (a.%1 IS NULL OR a.%1 = 0)").arg(col);
        }
    };
    condition("tipo_id", s.tipoId);
    condition("related_id", s.relatedId);
    return sql + QStringLiteral(" ORDER BY a.doc_id");
}

std::optional<QVector<ListItem>> ReadList(Connection& c, const ListSelection& s, DbFailure* error)
{
    DbFailure probeError;
    const bool hasColumn = HasSubfolderColumn(c, &probeError);
    // Checked before hasColumn is used: a failed probe also answers false, and the list would then
    // silently mix the rows of all subfolders.
    if (probeError) {
        if (error)
            *error = probeError;
        return std::nullopt;
    }
    QVariantList params;
    RecordsetPtr rs = query(c, ListSql(s, hasColumn, &params), params, error);
    if (!rs)
        return std::nullopt;
    const QString blank = QStringLiteral(" ");
    QVector<ListItem> out;
    for (; !rs->EOF_(); rs->MoveNext()) {
        ListItem item;
        item.key = QLatin1Char('#') + QString::number(rs->Value(QStringLiteral("doc_id")).toLongLong());
        const QVariant name = rs->Value(QStringLiteral("filename"));
        item.text = textOr(name, QStringLiteral("#Ficheiro Inválido#"));
        item.icon = qv::IsEmptyOrNull(name) ? 3 : FileIcon(name.toString());
        // The inner call supplies the fallback of the outer one: the class label wins, then the
        // row's own description, then a single space.
        item.descrit = textOr(rs->Value(QStringLiteral("descrit_class")), textOr(rs->Value(QStringLiteral("descrit")), blank));
        const QVariant created = rs->Value(QStringLiteral("created_date"));
        item.created = qv::IsEmptyOrNull(created) ? blank : created.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        item.createdBy = textOr(rs->Value(QStringLiteral("created_by")), blank);
        item.path = textOr(rs->Value(QStringLiteral("path")), QStringLiteral("#Pasta Inválida#"));
        out.append(item);
    }
    return out;
}

// A contact that does not exist is not an error here: nullopt is returned only when the statement
// failed.
std::optional<QString> ContactName(Connection& c, qint64 contactId, DbFailure* error)
{
    RecordsetPtr rs = query(c, QStringLiteral("SELECT * FROM tbContactos WHERE contacto_id = ?"), {contactId}, error);
    if (!rs)
        return std::nullopt;
    const QString unknown = QStringLiteral("Contacto Desconhecido");
    return rs->EOF_() ? unknown : textOr(rs->Value(QStringLiteral("nome_union")), unknown);
}

std::optional<QVector<TreeEntry>> DocumentTypes(Connection& c, DbFailure* error)
{
    return entries(c, QStringLiteral("SELECT tipo_id, descrit FROM tbArquivo_Documental_Tipos ORDER BY tipo_id"), {},
                   QStringLiteral("tipo_id"), QStringLiteral("descrit"), QStringLiteral(" "), error);
}

std::optional<QVector<TreeEntry>> ContactPolicies(Connection& c, qint64 contactId, DbFailure* error)
{
    return entries(c,
                   QStringLiteral("SELECT apolice_main_id, apolice_no FROM vwClientes_Apolices WHERE contacto_id = ?"
                                  " ORDER BY apolice_main_id"),
                   {contactId}, QStringLiteral("apolice_main_id"), QStringLiteral("apolice_no"),
                   QStringLiteral("Apólice sem número"), error);
}

// Starts from the filed documents: for type 2 rows related_id holds the claim's key, so a claim
// without such a document is not listed. The grouping folds repeats, so a claim with three
// documents appears once.
std::optional<QVector<TreeEntry>> ContactClaims(Connection& c, qint64 contactId, DbFailure* error)
{
    return entries(c,
                   QStringLiteral("SELECT s.sinistro_id, s.processo_no FROM tbClientes_Sinistros s"
                                  " JOIN tbArquivo_Documental a ON a.related_id = s.sinistro_id"
                                  " WHERE a.tipo_id = 2 AND a.contacto_id = ?"
                                  " GROUP BY s.sinistro_id, s.processo_no ORDER BY s.sinistro_id"),
                   {contactId}, QStringLiteral("sinistro_id"), QStringLiteral("processo_no"),
                   QStringLiteral("Sinistro sem número"), error);
}

std::optional<QStringList> FolderCatalogue(Connection& c, DbFailure* error)
{
    RecordsetPtr rs = query(c, QStringLiteral("SELECT * FROM tbArquivo_Documental_Folders ORDER BY descrit"), {}, error);
    if (!rs)
        return std::nullopt;
    QStringList out;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant v = rs->Value(QStringLiteral("descrit"));
        if (!qv::IsEmptyOrNull(v))
            out << v.toString();
    }
    return out;
}

// Both a failure and a missing row give nullopt. removeDocument and renameDocument tell them apart
// by the DbFailure, which must therefore be empty before the call.
std::optional<DocumentRow> ReadDocument(Connection& c, qint64 docId, DbFailure* error)
{
    RecordsetPtr rs = query(c, QStringLiteral("SELECT * FROM tbArquivo_Documental WHERE doc_id = ?"), {docId}, error);
    if (!rs || rs->EOF_())
        return std::nullopt;
    return rowFrom(rs);
}

// Compares the texts as stored, not the files on disk, so folder has to end with "/" just as the
// path column does. A failed query also returns false; *error shows the difference.
bool IsAttached(Connection& c, qint64 contactId, const QString& folder, const QString& name, DbFailure* error)
{
    RecordsetPtr rs = query(c,
                            QStringLiteral("SELECT doc_id FROM tbArquivo_Documental WHERE contacto_id = ? AND path = ?"
                                           " AND filename = ?"),
                            {contactId, folder, name}, error);
    return rs && !rs->EOF_();
}

// Works in two steps: SQL picks rows with the same file name, then SameFile decides on disk, so
// two spellings of one folder still count as the same file. The contact is not part of the search,
// since rows of different contacts may share a file.
std::optional<QVector<qint64>> RowsNamingFile(Connection& c, const QString& fullPath, qint64 exceptDocId, DbFailure* error)
{
    QVector<qint64> out;
    // "/arq/7/x.pdf" gives "x.pdf". Without a slash lastIndexOf returns -1 and the whole text is
    // the name; a path ending in "/" leaves nothing to search for.
    const QString name = fullPath.mid(fullPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty())
        return out;
    // The name narrows the search; the folders are compared as the disk resolves them.
    RecordsetPtr rs = query(c,
                            QStringLiteral("SELECT doc_id, path, filename FROM tbArquivo_Documental"
                                           " WHERE doc_id <> ? AND filename = ?"),
                            {exceptDocId, name}, error);
    if (!rs)
        return std::nullopt;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString theirs = rs->Value(QStringLiteral("path")).toString() + rs->Value(QStringLiteral("filename")).toString();
        if (SameFile(fullPath, theirs))
            out << rs->Value(QStringLiteral("doc_id")).toLongLong();
    }
    return out;
}

// An empty list can also mean that the row's name is Null or not a plain one, so it is no
// permission to delete: removeDocument tests the name again before it touches the disk.
std::optional<QVector<qint64>> OtherRowsNamingFile(Connection& c, const DocumentRow& row, DbFailure* error)
{
    if (qv::IsEmptyOrNull(row.filename) || !IsSafeName(row.filename.toString()))
        return QVector<qint64>();
    return RowsNamingFile(c, row.fullPath(), row.docId, error);
}

namespace {

// Everything runs in one transaction, and a return before the commit leaves the deletion
// uncommitted. With withFile set and no other row naming the file, the inner branch removes row
// and file and returns; otherwise control falls through to the end, where only the row goes.
RemoveResult removeDocument(Connection& c, qint64 docId, bool withFile, const QString& root)
{
    RemoveResult r;
    qv::db::Transaction tx(c);
    const QString del = QStringLiteral("DELETE FROM tbArquivo_Documental WHERE doc_id = ?");
    const std::optional<DocumentRow> row = ReadDocument(c, docId, &r.db);
    if (!row) {
        r.outcome = r.db ? RemoveOutcome::DbFailed : RemoveOutcome::NoRow;
        return r;
    }
    if (withFile) {
        const std::optional<QVector<qint64>> others = OtherRowsNamingFile(c, *row, &r.db);
        if (!others) {
            r.outcome = RemoveOutcome::DbFailed;
            return r;
        }
        if (others->isEmpty()) {
            if (!IsSafeName(row->filename.toString())) {
                r.outcome = RemoveOutcome::BadName;
                return r;
            }
            // The archive's own file is deleted only through real folders of the archive.
            if (UnderRoot(root, row->fullPath()) && !InsideRoot(root, row->fullPath())) {
                r.outcome = RemoveOutcome::BadName;
                r.message = LinkedFolderMessage();
                return r;
            }
            // The row is deleted first because that statement can be rolled back while a deleted
            // file cannot: if the database refuses, the file has not been touched.
            if (!execute(c, del, {docId}, &r.db)) {
                r.outcome = RemoveOutcome::DbFailed;
                return r;
            }
            // The row goes only once its file is gone: a refused deletion undoes the statement.
            if (!DeleteFile(row->fullPath(), &r.message)) {
                tx.rollback();
                r.outcome = RemoveOutcome::DeleteFailed;
                return r;
            }
            if (!tx.commit()) {
                r.db = DbFailure::From(c);
                r.outcome = RemoveOutcome::DbFailed;
                return r;
            }
            r.outcome = RemoveOutcome::FileRemoved;
            return r;
        }
    }
    // Reached when only the link is to go or when other rows still need the file. The commit is
    // tried only after the DELETE succeeded.
    if (!execute(c, del, {docId}, &r.db) || !tx.commit()) {
        // execute has already filled r.db when the DELETE failed; it is still empty only when the
        // commit did, and the error is then read here.
        if (!r.db)
            r.db = DbFailure::From(c);
        r.outcome = RemoveOutcome::DbFailed;
        return r;
    }
    r.outcome = withFile ? RemoveOutcome::FileKept : RemoveOutcome::LinkRemoved;
    return r;
}

// Renames on disk first and updates the row second; when the update fails, the disk rename is
// reversed. No transaction is opened, as there is a single statement to write.
RenameResult renameDocument(Connection& c, qint64 docId, const QString& newName, const QString& root)
{
    RenameResult r;
    const std::optional<DocumentRow> row = ReadDocument(c, docId, &r.db);
    if (!row) {
        r.outcome = r.db ? RenameOutcome::RowFailed : RenameOutcome::NoRow;
        return r;
    }
    // The stored name is tested as well as the new one, because the source path is made by joining
    // it to the folder.
    if (!IsSafeName(newName) || !IsSafeName(row->filename.toString())) {
        r.outcome = RenameOutcome::BadName;
        return r;
    }
    const QString from = row->fullPath();
    // The stored path already ends with "/": "/arq/7/" and "b.pdf" give "/arq/7/b.pdf".
    const QString to = row->path.toString() + newName;
    // Both ends are tested because the new name may itself be a link. A path that does not lie
    // under root is not held to this test.
    if ((UnderRoot(root, from) && !InsideRoot(root, from)) || (UnderRoot(root, to) && !InsideRoot(root, to))) {
        r.outcome = RenameOutcome::BadName;
        r.message = LinkedFolderMessage();
        return r;
    }
    if (!RenameNoReplace(from, to, &r.message)) {
        r.outcome = RenameOutcome::DiskFailed;
        return r;
    }
    if (!execute(c, QStringLiteral("UPDATE tbArquivo_Documental SET filename = ? WHERE doc_id = ?"), {newName, docId}, &r.db)) {
        QString back;
        RenameNoReplace(to, from, &back);
        r.outcome = RenameOutcome::RowFailed;
        return r;
    }
    r.outcome = RenameOutcome::Renamed;
    return r;
}

} // namespace

// Sets the kind only for refusals and failures; the other outcomes keep the default of
// qv::Outcome. A new RemoveOutcome that is not a success needs its own case here.
RemoveResult RemoveDocument(Connection& c, qint64 docId, bool withFile, const QString& root)
{
    RemoveResult r = removeDocument(c, docId, withFile, root);
    if (r.outcome == RemoveOutcome::BadName)
        r.kind = qv::Outcome::Kind::Refused;
    else if (r.outcome == RemoveOutcome::DeleteFailed || r.outcome == RemoveOutcome::DbFailed)
        r.kind = qv::Outcome::Kind::Failed;
    // Only a database failure takes its text from db; the messages for a refused name or a failed
    // deletion were set where they arose and must not be overwritten.
    if (r.outcome == RemoveOutcome::DbFailed)
        r.message = r.db.description;
    return r;
}

// Follows the same scheme as RemoveDocument: BadName is a refusal, DiskFailed and RowFailed are
// failures, and NoRow and Renamed keep the default kind.
RenameResult RenameDocument(Connection& c, qint64 docId, const QString& newName, const QString& root)
{
    RenameResult r = renameDocument(c, docId, newName, root);
    if (r.outcome == RenameOutcome::BadName)
        r.kind = qv::Outcome::Kind::Refused;
    else if (r.outcome == RenameOutcome::DiskFailed || r.outcome == RenameOutcome::RowFailed)
        r.kind = qv::Outcome::Kind::Failed;
    if (r.outcome == RenameOutcome::RowFailed)
        r.message = r.db.description;
    return r;
}

bool SaveDetails(Connection& c, qint64 docId, const QString& descrit, const QVariant& descritId, const QVariant& obs,
                 DbFailure* error)
{
    // A class of 0 means none and must become NULL, since 0 would otherwise be stored as a
    // reference to a class.
    const QVariant classId = (qv::IsEmptyOrNull(descritId) || descritId.toLongLong() == 0) ? qv::Null()
                                                                                           : QVariant(descritId.toLongLong());
    // Notes are stored untrimmed, while the description goes through nullWhenBlank and loses its
    // outer spaces.
    const QVariant notes = (qv::IsEmptyOrNull(obs) || obs.toString().isEmpty()) ? qv::Null() : QVariant(obs.toString());
    // Opened before the class row is locked, so that the lock and the update belong to the same
    // transaction.
    qv::db::Transaction tx(c);
    // The class row is kept until the change commits (its removal counts this row or waits for it).
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbArquivo_Documental_Classes"), QStringLiteral("descrit_id"), classId}})) {
        if (error)
            *error = DbFailure::From(c);
        return false;
    }
    if (!execute(c, QStringLiteral("UPDATE tbArquivo_Documental SET descrit = ?, descrit_id = ?, obs = ? WHERE doc_id = ?"),
                 {nullWhenBlank(descrit), classId, notes, docId}, error))
        return false;
    if (tx.commit())
        return true;
    if (error)
        *error = DbFailure::From(c);
    return false;
}

// Uses two queries so that a contact without a default address still yields a name. Missing rows
// leave the fields empty, and nullopt means that one of the queries failed.
std::optional<MailRecipient> DefaultRecipient(Connection& c, qint64 contactId, DbFailure* error)
{
    MailRecipient r;
    RecordsetPtr rs = query(c,
                            QStringLiteral("SELECT email FROM tbContactos_Emails WHERE email_default = 1 AND contacto_id = ?"
                                           " ORDER BY email_id"),
                            {contactId}, error);
    if (!rs)
        return std::nullopt;
    // Only the first row is read, so with several addresses marked as default the lowest email_id
    // wins: of keys 4 and 9, the address of 4.
    if (!rs->EOF_())
        r.address = textOr(rs->Value(QStringLiteral("email")), QString());
    rs = query(c, QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {contactId}, error);
    if (!rs)
        return std::nullopt;
    if (!rs->EOF_())
        r.name = textOr(rs->Value(QStringLiteral("nome_union")), QString());
    return r;
}

// Gives only the text of the statement; running it and handling its errors is left to the caller.
QString DocumentClassesSql()
{
    return QStringLiteral("SELECT * FROM tbArquivo_Documental_Classes ORDER BY descrit");
}

} // namespace qv::archive
