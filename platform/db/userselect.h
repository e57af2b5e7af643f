#pragma once
/** @file Statements a user types or a search hands back: accepted only as one SELECT, run read-only. */
#include "connection.h"
#include "recordset.h"
#include <QString>

namespace qv::db {

/** True when sql, read as backend b reads it (sqltokens.h: its quotes and comments), is one statement that
 *  only reads: a SELECT, or a WITH whose queries and main statement are SELECTs (VALUES and TABLE too);
 *  comments and a final ";" allowed, no second statement, no quote or comment left open. */
bool IsSingleSelect(const QString& sql, Backend b);

/** Runs sql as one read-only query, prepared before it runs so the server refuses a second command:
 *  SQLite under query_only, PostgreSQL in a READ ONLY transaction of its own, as Logins::ReaderRole() (SET
 *  LOCAL ROLE), that is always rolled back. Refused before it runs, whatever the spelling of the name
 *  ("quoted", U&"..." with UESCAPE, pg_catalog."..."): a call of the advisory-lock functions, of dblink*,
 *  pg_terminate_backend, pg_cancel_backend, pg_*replication_slot*, pg_stat_reset*, pg_switch_wal,
 *  pg_reload_conf, pg_read_*file, pg_ls_*, lo_* (PostgreSQL) or load_extension (SQLite). What gets past the
 *  scan (a function that wraps one of those) the reader role's rights stop on the server. A session lock
 *  that something it calls took is let go after the rollback, and the locks c held before stay held in
 *  their own form, even when something it calls lets go of them (held at least once again: how often they
 *  had been taken is not kept). nullptr when it is not one such SELECT, when a transaction is open on c (the
 *  read must not end it), when the server refuses it or a lock will not go or come back; *why then says
 *  why in Portuguese. rowsRead as Connection::OpenRecordset. Statements the suite reads from its tables or
 *  definitions and runs as lists (list statements, list fields, rows of menu items) come this way too. */
RecordsetPtr RunReadOnlySelect(Connection& c, const QString& sql, QString* why = nullptr,
                               const Recordset::RowsRead& rowsRead = {});

} // namespace qv::db
