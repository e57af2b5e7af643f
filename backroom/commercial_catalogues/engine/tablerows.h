#pragma once
/** @file The one-row save every catalogue editor makes: an update of the row by its key (a row removed
 *  meanwhile is refused with RemovedMeanwhile()) or an insert under a new key, in one transaction. Column
 *  and table names come from the program only. */
#include "catalogoutcome.h"
#include "connection.h"
#include <QStringList>
#include <functional>

namespace qv::catalogs {

/** Where a new row's key comes from. */
enum class NewKey {
    Identity,   ///< the table's identity, read back (0 when none can be read)
    MaxPlusOne, ///< NextKey under the table lock, written with the row
    Returning   ///< the table's identity, read back by the insert itself (INSERT ... RETURNING key)
};

/** id 0 inserts (Outcome.id the new key), otherwise updates. beforeUpdate runs inside the transaction
 *  before an update; a refusal or failure it answers ends the save. */
Outcome SaveRow(qv::db::Connection& c, qint32 id, const QString& table, const QString& key, const QStringList& columns,
                const QVariantList& values, NewKey how, const std::function<Outcome()>& beforeUpdate = {});
/** SaveRow inside the caller's transaction, for a save that writes more in it: Outcome::Done(the row's key) once
 *  written; the caller commits. */
Outcome WriteRow(qv::db::Connection& c, qint32 id, const QString& table, const QString& key, const QStringList& columns,
                 const QVariantList& values, NewKey how, const std::function<Outcome()>& beforeUpdate = {});

/** A catalogue row by its key, the whole row, for its editor; null when the read fails (why on c), or when a
 *  name is not a plain identifier. Table and column names come from the program only. */
qv::db::RecordsetPtr ReadRow(qv::db::Connection& c, const QString& table, const QString& key, const QVariant& id);
/** The statement a catalogue picker fills from: every row of a table or view in one column's order ("" when a
 *  name is not a plain identifier). */
QString OrderedRowsSql(const QString& table, const QString& order);
/** The statement of the pickers that choose a user: each account with its contact's id, short key (chave)
 *  and name (nome_union), in the order of one of those columns. */
QString UsersWithContactSql(const QString& order);

/** A typed text without its surrounding blanks; Null when nothing is left. */
QVariant TrimmedOrNull(const QString& typed);

} // namespace qv::catalogs
