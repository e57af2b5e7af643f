#pragma once
/** @file The rows of the document archive (tbArquivo_Documental and its catalogues), without widgets.
 *  Every statement runs on the connection the caller gives (the control's DataServer, the members
 *  library's own); values travel as parameters. A failure gives a DbFailure with the number and the
 *  description of the connection's error. */
#include "connection.h"
#include "outcome.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace qv::archive {

struct DbFailure {
    int number = 0;
    QString description;
    explicit operator bool() const { return number != 0; }
    /** The connection's last error (a generic one when it kept none). */
    static DbFailure From(qv::db::Connection& c);
};

/** What a new row holds; 0 in tipoId/relatedId and "" in user/subfolder are stored as NULL. */
struct NewDocument {
    qint64 contactId = 0;
    qint64 tipoId = 0;
    qint64 relatedId = 0;
    QString filename;
    QString path; ///< the folder, ending with "/"
    QString user;
    QString subfolder; ///< "" = the contact folder (the column is then left out)
};

/** Whether tbArquivo_Documental has the column subfolder (databases of an older schema lack it). */
bool HasSubfolderColumn(qv::db::Connection& c, DbFailure* error = nullptr);
/** Inserts the row with the server's clock as created_date and reads the new key back on the same
 *  connection (SELECT @@Identity AS last). *docId: the key, Null when none could be read. */
bool InsertDocument(qv::db::Connection& c, const NewDocument& d, QVariant* docId, DbFailure* error = nullptr);

/** Which rows the file list shows. */
struct ListSelection {
    qint64 contactId = 0;
    qint64 tipoId = 0;
    qint64 relatedId = 0;
    bool contactView = false; ///< the contact view lists only rows without type and related record
    QString subfolder;        ///< trimmed; "" = rows filed under no subfolder
};
/** The list statement and its parameters (every column of the row plus descrit_class). Without the
 *  subfolder column the subfolder is not looked at. Rows in key order. */
QString ListSql(const ListSelection& s, bool hasSubfolderColumn, QVariantList* params);

/** One item of the file list. */
struct ListItem {
    QString key;       ///< "#" followed by doc_id
    QString text;      ///< filename; "#Ficheiro Inválido#" when Null
    int icon = 3;      ///< by extension
    QString descrit;   ///< the class's label, else the row's description, else " "
    QString created;   ///< "yyyy-mm-dd hh:nn", " " when Null
    QString createdBy; ///< " " when Null
    QString path;      ///< "#Pasta Inválida#" when Null
};
std::optional<QVector<ListItem>> ReadList(qv::db::Connection& c, const ListSelection& s, DbFailure* error = nullptr);

/** The contact tree's sources. */
struct TreeEntry {
    qint64 id = 0;
    QString text;
};
/** nome_union of the contact; "Contacto Desconhecido" when there is no row or it is Null. */
std::optional<QString> ContactName(qv::db::Connection& c, qint64 contactId, DbFailure* error = nullptr);
/** Every document type (tipo_id, descrit; " " for a Null label), in the server's order. */
std::optional<QVector<TreeEntry>> DocumentTypes(qv::db::Connection& c, DbFailure* error = nullptr);
/** The contact's policies (apolice_main_id, apolice_no; "Apólice sem número" when Null). */
std::optional<QVector<TreeEntry>> ContactPolicies(qv::db::Connection& c, qint64 contactId, DbFailure* error = nullptr);
/** The claims with type 2 documents of the contact (sinistro_id, processo_no; "Sinistro sem número"). */
std::optional<QVector<TreeEntry>> ContactClaims(qv::db::Connection& c, qint64 contactId, DbFailure* error = nullptr);
/** The proposed subfolder names (tbArquivo_Documental_Folders, by descrit, Null names left out). */
std::optional<QStringList> FolderCatalogue(qv::db::Connection& c, DbFailure* error = nullptr);

/** One stored row as the commands and the properties form read it. */
struct DocumentRow {
    qint64 docId = 0;
    qint64 contactId = 0;
    QVariant filename, path, createdDate, createdBy, descrit, descritId, obs;
    /** path + filename as stored (no separator added). */
    QString fullPath() const { return path.toString() + filename.toString(); }
};
/** The row of a key; nullopt when there is none (*error set only on a failure). */
std::optional<DocumentRow> ReadDocument(qv::db::Connection& c, qint64 docId, DbFailure* error = nullptr);
/** True when the contact already has a row naming folder + name (the test of linking). */
bool IsAttached(qv::db::Connection& c, qint64 contactId, const QString& folder, const QString& name,
                DbFailure* error = nullptr);
/** Keys of the rows (any contact, but exceptDocId) whose file is the file at fullPath. */
std::optional<QVector<qint64>> RowsNamingFile(qv::db::Connection& c, const QString& fullPath, qint64 exceptDocId = 0,
                                             DbFailure* error = nullptr);
/** Keys of the other rows (any contact) whose file is the same file as that of docId's row. */
std::optional<QVector<qint64>> OtherRowsNamingFile(qv::db::Connection& c, const DocumentRow& row,
                                                  DbFailure* error = nullptr);

/** Removal of a row, with or without its file. */
enum class RemoveOutcome {
    NoRow,          ///< the row was gone already: nothing done
    LinkRemoved,    ///< the row only (asked for)
    FileRemoved,    ///< the file and then its row
    FileKept,       ///< file and link asked, but other rows name the file: the row only
    DeleteFailed,   ///< the file could not be deleted: nothing changed (message: the system's text)
    BadName,        ///< the row's file name is no plain name, or its folder in the archive is a link (message says so):
                    ///< nothing changed
    DbFailed        ///< a statement failed: nothing changed
};
/** Done (NoRow, LinkRemoved, FileRemoved, FileKept), refused (BadName: message says why, "" for the plain
 *  name message) or failed (DeleteFailed: message is the system's text; DbFailed: db, its text in message). */
struct RemoveResult : qv::Outcome {
    RemoveOutcome outcome = RemoveOutcome::NoRow;
    DbFailure db;
};
/** Removes a row; withFile also deletes its file from disk, unless another row names that file. The row's
 *  deletion is committed only once the file is gone. A file of the archive under root is deleted only
 *  when no folder between the root and it is a link (InsideRoot). */
RemoveResult RemoveDocument(qv::db::Connection& c, qint64 docId, bool withFile, const QString& root);

/** Renaming a row's file inside its own folder. */
enum class RenameOutcome {
    NoRow,       ///< the row was gone: nothing done
    BadName,     ///< the new name (or the stored one) is no plain name, or the file's folder in the archive is a
                 ///< link (message says so): nothing done
    DiskFailed,  ///< the disk refused (message: the system's text)
    RowFailed,   ///< the row update failed; the file was renamed back (db: the failure)
    Renamed
};
/** Done (NoRow, Renamed), refused (BadName: message says why, "" for the plain name message) or failed
 *  (DiskFailed: message is the system's text; RowFailed: db, its text in message). */
struct RenameResult : qv::Outcome {
    RenameOutcome outcome = RenameOutcome::NoRow;
    DbFailure db;
};
/** Renames a row's file inside its folder; a file of the archive under root only when no folder between the
 *  root and it is a link (InsideRoot). */
RenameResult RenameDocument(qv::db::Connection& c, qint64 docId, const QString& newName, const QString& root);

/** The properties form's save: description, class and notes (Null for blank/0/empty). */
bool SaveDetails(qv::db::Connection& c, qint64 docId, const QString& descrit, const QVariant& descritId,
                 const QVariant& obs, DbFailure* error = nullptr);

/** Whom a file is mailed to: the contact's first default e-mail address and his name ("" when none). */
struct MailRecipient {
    QString address;
    QString name;
};
std::optional<MailRecipient> DefaultRecipient(qv::db::Connection& c, qint64 contactId, DbFailure* error = nullptr);

/** The document classes the details window offers (whole rows, by descrit). */
QString DocumentClassesSql();

} // namespace qv::archive
