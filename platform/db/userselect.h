#pragma once
/** @file Statements a user types or a search hands back: accepted only as one SELECT, run read-only. */
#include "connection.h"
#include "recordset.h"
#include <QString>

namespace qv::db {

/** True when sql is one SELECT (or WITH ... SELECT) statement: comments and a final ";" allowed, no
 *  second statement, no quote or comment left open. */
bool IsSingleSelect(const QString& sql);

/** Runs sql as one read-only query, prepared before it runs so the server refuses a second command:
 *  SQLite under query_only, PostgreSQL in a READ ONLY transaction of its own that is always rolled back.
 *  A text that calls the advisory-lock functions itself is refused; a session lock that something it
 *  calls took is let go after the rollback, and the locks c held before stay held. nullptr when it is not
 *  one SELECT, when a transaction is open on c (the read must not end it), when the server refuses it or
 *  a lock it left will not go; *why then says why in Portuguese. rowsRead as Connection::OpenRecordset. */
RecordsetPtr RunReadOnlySelect(Connection& c, const QString& sql, QString* why = nullptr,
                               const Recordset::RowsRead& rowsRead = {});

} // namespace qv::db
