#pragma once
/** @file Record permission entries as the permission tables store them: a run of nine-character entries, each
 *  a five-character code ("&" and four digits for a user, "$" and four digits for a group) followed by four
 *  digits for open, change, remove and change permissions ("1" grants; "0" and "2" do not). Text that is not
 *  a whole entry (an unknown code, a short tail) is kept as it was. */
#include "connection.h"
#include "contactsexport.h"
#include <QString>
#include <QVector>

namespace qv::contacts {

struct AccessEntry {
    QString code;   ///< "&0001", "$0001"; for a kept fragment, the fragment itself
    QString digits; ///< four digits; empty for a kept fragment
    QString name;   ///< the user's or group's name (descrit), "" when the code is unknown
    bool isGroup() const { return code.startsWith(QLatin1Char('$')); }
    bool whole() const { return digits.size() == 4; }
    QString text() const { return code + digits; }
};

/** Splits a stored text into entries; a tail shorter than nine characters is one kept fragment. */
QV_CONTACTS_EXPORT QVector<AccessEntry> ParseEntries(const QString& stored);
/** Joins entries back, in their order. */
QV_CONTACTS_EXPORT QString JoinEntries(const QVector<AccessEntry>& entries);
/** Fills each entry's name from tbUsers / tbGroups by code. */
QV_CONTACTS_EXPORT bool NameEntries(qv::db::Connection& c, QVector<AccessEntry>& entries, QString* error = nullptr);
/** The code of a user (tbUsers) or group (tbGroups) by its name; "" when there is none. */
QV_CONTACTS_EXPORT QString CodeByName(qv::db::Connection& c, bool group, const QString& name, QString* error = nullptr);
/** Sets one permission digit (0 open .. 3 permissions) granted or not; a digit "2" left ungranted stays "2". */
QV_CONTACTS_EXPORT void SetRight(AccessEntry& e, int operation, bool granted);
QV_CONTACTS_EXPORT bool HasRight(const AccessEntry& e, int operation);

} // namespace qv::contacts
