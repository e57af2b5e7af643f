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
 *  A text that calls the advisory-lock functions itself, however it spells their names ("quoted",
 *  U&"..." with UESCAPE, pg_catalog."..."), is refused; a session lock that something it calls took is let
 *  go after the rollback, and the locks c held before stay held in their own form, even when something it
 *  calls lets go of them (held at least once again: how often they had been taken is not kept). nullptr
 *  when it is not one SELECT, when a transaction is open on c (the read must not end it), when the server
 *  refuses it or a lock will not go or come back; *why then says why in Portuguese. rowsRead as
 *  Connection::OpenRecordset. Statements the suite reads from its tables or definitions and runs as lists
 *  (list statements, list fields, rows of menu items) come this way too. */
RecordsetPtr RunReadOnlySelect(Connection& c, const QString& sql, QString* why = nullptr,
                               const Recordset::RowsRead& rowsRead = {});

} // namespace qv::db
