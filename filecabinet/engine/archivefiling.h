#pragma once
/** @file Filing copies into a contact's archive, without widgets: the steps every copying command shares
 *  (import, new version, scanning, and member printing's filing of letters).
 *
 *    ArchiveFiler filer(connection, {contactId, tipoId, relatedId, user, subfolder, root});
 *    if (filer.Prepare() == FilingStatus::Ready)
 *        filer.File(sourcePath, wantedName);   // copy under a free name, then the row
 *
 *  Prepare checks the root, the subfolder name and that the database can record a subfolder, then creates
 *  the contact folder and the subfolder (never the root). File copies without ever overwriting and inserts
 *  the row; when the insert fails the copy is deleted again, so no file is left without its row. */
#include "archiverows.h"
#include <QString>
#include <QVariant>

namespace qv::archive {

enum class FilingStatus {
    Ready,       ///< Prepare: the target folder exists
    Filed,       ///< File: copied and recorded
    NoRoot,      ///< no storage root (the caller shows its own message)
    BadName,     ///< a subfolder or wanted name that is no plain name, or a contact folder, subfolder or chosen
                 ///< name that is a symbolic link (error() then holds LinkedFolderMessage() or LinkedFileMessage())
    NoSubfolderColumn, ///< a subfolder on a database that cannot record one
    FolderError, ///< a folder could be neither created nor read
    CopyError,   ///< the copy failed; nothing was stored
    InsertError  ///< the row could not be written; the copy was removed again
};

/** Where and for whom a copy is filed. */
struct FilingTarget {
    qint64 contactId = 0;
    qint64 tipoId = 0;
    qint64 relatedId = 0;
    QString user;
    QString subfolder; ///< "" = the contact folder
    QString root;      ///< the storage root ("" = none), e.g. StorageRoot(section)
};

class ArchiveFiler {
public:
    ArchiveFiler(qv::db::Connection& c, FilingTarget target) : m_c(c), m_t(std::move(target)) {}

    /** Checks and creates the target folder. Ready, NoRoot, BadName, NoSubfolderColumn, FolderError
     *  (error() holds the system's description) or InsertError (the probe failed: db()). */
    FilingStatus Prepare();
    /** Copies source under a free form of wantedName and records it. Filed, BadName, FolderError (the
     *  target folder cannot be read), CopyError or InsertError. Needs a Ready Prepare. */
    FilingStatus File(const QString& source, const QString& wantedName);

    /** After Filed: the name the copy was stored under, its full path and the new key (Null when none). */
    QString storedName() const { return m_stored; }
    QString storedPath() const { return m_folder + QLatin1Char('/') + m_stored; }
    QVariant docId() const { return m_docId; }
    /** The system's description of the last disk failure. */
    QString error() const { return m_error; }
    DbFailure db() const { return m_db; }

private:
    qv::db::Connection& m_c;
    FilingTarget m_t;
    QString m_folder, m_stored, m_error;
    QVariant m_docId;
    DbFailure m_db;
    bool m_ready = false;
};

/** The messages the filing commands show (line breaks as the control writes them: LF then CR). */
QString FolderErrorMessage(const QString& description);
QString CopyErrorMessage(const QString& description);
QString NoSubfolderColumnMessage();

/** Files the four demonstration documents of a contact under root (two subfolders), when the contact has no
 *  archive rows yet; the files are small documents written here. One transaction of its own (called inside
 *  another it files nothing), under a lock: a second caller at once waits and then finds the rows. Returns 4,
 *  or 0 when nothing was filed; a run that fails part way keeps no row and removes the copies it made. */
int FileDemoDocuments(qv::db::Connection& c, const QString& root, qint64 contactId, const QString& user);

} // namespace qv::archive
