#pragma once
/** @file A lock held to the end of the caller's transaction: PostgreSQL's transaction advisory lock on the name;
 *  SQLite's transactions already write from their start (immediate), so nothing more is needed there.
 *  Also the member row's lock (FOR UPDATE on PostgreSQL). Call inside a transaction. */
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

bool LockFor(qv::db::Connection& c, const QString& name, QString* error);
/** Locks the member's tbAssociados row; false with *error on a failure (a missing row is no failure). */
bool LockMemberRow(qv::db::Connection& c, qint32 contactId, QString* error);

} // namespace qv::membership::fund
