#pragma once
/** @file Keys that a table computes itself (MAX + 1), taken safely inside the writer's transaction.
 *  LockTable serialises every writer of one table until its transaction ends: PostgreSQL takes
 *  pg_advisory_xact_lock on the table's name; SQLite needs nothing more, as every transaction there is a
 *  write transaction from its start (BEGIN IMMEDIATE). NextKey locks, then reads MAX(column) + 1 (1 on an
 *  empty table); the caller inserts with it before committing. Both refuse to work outside a transaction,
 *  where the lock would end with the statement. Table and column names must be plain identifiers from the
 *  program (never from data). */
#include "connection.h"
#include <optional>

namespace qv::catalogs {

/** False (with an error on c) when no transaction is open, a name is not an identifier or the lock fails. */
bool LockTable(qv::db::Connection& c, const QString& table);
/** MAX(column) + 1 under LockTable; nullopt on failure (the reason on c's errors or *error). */
std::optional<qint64> NextKey(qv::db::Connection& c, const QString& table, const QString& column, QString* error = nullptr);

} // namespace qv::catalogs
