#pragma once
/** @file Another database of the suite that an administrator names by typing a connection string (no
 *  widgets): opened read-only, and the copy of one whole search definition from it into the desktop's
 *  database. */
#include "moderrors.h"
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::db {
class Connection;
}

namespace qv::menuadmin {

/** Opens the typed ADO connection string (parsed into values, never spliced) read-only: a SQLite file
 *  that does not exist is not created and is opened without write access; a PostgreSQL session refuses
 *  every write. False when it does not open; the connection is then closed. */
bool OpenForeign(qv::db::Connection& foreign, const QString& connectionString);

/** A search table copied by the import: its name, the columns read and inserted (in that order) and which
 *  of them are numbers. */
struct SearchTable {
    QString table;
    QStringList columns;
    QStringList numbers;
};
/** The ten tables copied, in their order. */
const QVector<SearchTable>& CopiedSearchTables();
/** The sixteen tables cleared of the id, in their order. */
const QStringList& ClearedSearchTables();

/** A foreign text for a text column: without surrounding spaces; Null when Null, empty or blank. */
QVariant CopiedText(const QVariant& v);
/** A foreign value for a number column: the same number; Null when Null, blank or not a number
 *  ("1,5" reads as 1.5). */
QVariant CopiedNumber(const QVariant& v);

/** The pesquisa_id of the foreign search whose chave is key without surrounding spaces (the first row
 *  the server returns); 0 when there is none, its id is 0 or Null, or the read fails. */
qint64 FindForeignSearch(qv::db::Connection& foreign, const QString& key);
/** Whether the desktop's database has a search of that id. */
bool LocalSearchExists(qv::db::Connection& local, qint64 id, bool* exists, modErrors::RtError* error);
/** Clears the sixteen tables of the id and copies the ten from the foreign database, in one transaction
 *  on the local connection (begun only when none is open); any failure rolls it all back. */
bool CopySearch(qv::db::Connection& local, qv::db::Connection& foreign, qint64 id, modErrors::RtError* error);

} // namespace qv::menuadmin
