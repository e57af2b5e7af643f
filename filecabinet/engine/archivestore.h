#pragma once
/** @file The document archive on disk, without widgets: the storage root of a settings section, the
 *  contact folder and its subfolders, the one check every name under the root passes, the free-name rule,
 *  copies that never overwrite, renames that never replace, and the folder listings of the commands.
 *
 *  Layout: <root>/<contacto_id>[/<subfolder>]/<file>. The root is used as the settings store returns it
 *  (a root ending with "/" gives a doubled separator, kept as it is) and is never created. Folders in the
 *  rows end with "/". Errors carry the system's description of the failure. */
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::archive {

/** The storage root of a section: its "ArquivoDocumental" value as stored; "" (no root) when the section is
 *  empty, or the value is missing or empty. Reads the shadow file first; writes nothing. */
QString StorageRoot(const QString& section);
/** The root the demonstration setup and the access settings offer: <data root>/ArquivoDocumental. */
QString DefaultStorageRoot();
/** root + "/" + the contact number in decimal. */
QString ContactFolder(const QString& root, qint64 contactId);
/** The folder new copies go to: the contact folder, or its subfolder when one is named. */
QString TargetFolder(const QString& root, qint64 contactId, const QString& subfolder);

/** The message shown for a name that is not one plain file name. */
QString InvalidNameMessage();
/** A name fit to be one component of a path: not empty, not dots alone, no "/", "\" or NUL. */
bool IsSafeName(const QString& name);
/** IsSafeName, and base + "/" + name, resolved with symbolic links, lies inside base. */
bool IsSafeNameIn(const QString& base, const QString& name);
/** True when path lies inside the archive under root with no symbolic link on the way: no contact folder,
 *  subfolder or file between the root and path is a link (the root itself may be one), so the canonical
 *  path lies under the canonical root. A tail that does not exist yet is judged by what exists; a path
 *  with ".." is refused. */
bool InsideRoot(const QString& root, const QString& path);
/** True when path belongs to the archive under root: under it by its text or by its canonical form (a
 *  file attached where it lies elsewhere does not). */
bool UnderRoot(const QString& root, const QString& path);
/** The message shown when a folder of the archive is a symbolic link: nothing is written or deleted there. */
QString LinkedFolderMessage();
/** The message shown when a copy would be written through a symbolic link in the archive (path: the link). */
QString LinkedFileMessage(const QString& path);

/** Candidate k of the free-name rule: k = 0 is the name itself; else the part before the last "." (the
 *  whole name when it has none), "_", k, and the part from that dot on. */
QString NameCandidate(const QString& wanted, int k);
/** The first candidate that taken does not hold, names compared without regard to case. */
QString FreeName(const QString& wanted, const QStringList& taken);
/** Every name a folder holds (files and folders, hidden ones too): what a new name must not take.
 *  nullopt with *error when the folder cannot be read. */
std::optional<QStringList> TakenNames(const QString& folder, QString* error = nullptr);
/** The files directly in a folder for a command's listing: no hidden files, no folders, in name order. */
std::optional<QStringList> ListFiles(const QString& folder, QString* error = nullptr);
/** The folders directly in a folder: no hidden ones, in name order. */
std::optional<QStringList> ListFolders(const QString& folder, QString* error = nullptr);

/** Creates one folder when it is missing (never its parents). True when it exists afterwards. */
bool EnsureFolder(const QString& folder, QString* error = nullptr);
/** Creates the contact folder and, when named, the subfolder in it; gives the target folder. The root
 *  itself is never created, so a missing root fails here. */
bool PrepareTargetFolder(const QString& root, qint64 contactId, const QString& subfolder, QString* target,
                         QString* error = nullptr);
/** Copies source into folder under the first free candidate of wanted: taken (compared without regard to
 *  case) and every name that appears meanwhile (the copy is created exclusively) are passed over, so
 *  nothing is ever overwritten. A symbolic link found under the chosen name is refused (*linkRefused set,
 *  *error LinkedFileMessage()), never written through. The stored name, or nullopt with *error (nothing
 *  left behind). */
std::optional<QString> CopyToFreeName(const QString& source, const QString& folder, const QString& wanted,
                                      const QStringList& taken, QString* error = nullptr, bool* linkRefused = nullptr);
/** Renames a file, never replacing an existing one. */
bool RenameNoReplace(const QString& from, const QString& to, QString* error = nullptr);
/** Deletes a file for good. */
bool DeleteFile(const QString& path, QString* error = nullptr);
/** True when two paths name the same file (after resolving links), or are the same text when missing. */
bool SameFile(const QString& a, const QString& b);

/** The text after the last "/" or "\" of text; "" when there is none or text ends with one. */
QString GetFolder(const QString& text);
/** The extension of a file name: the text after its last "."; "" without one. */
QString FileExtension(const QString& filename);
/** The list icon of a file name by its extension (index into the control's image list; 3 = other). */
int FileIcon(const QString& filename);

} // namespace qv::archive
