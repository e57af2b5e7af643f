#pragma once
/** @file Counters of tbContadores, each taken in one atomic statement inside the caller's transaction
 *  (UPDATE ... RETURNING), so two users never get the same number and a rolled-back writer gives it back.
 *  - Named counters (nome, contador): Take/Peek by name.
 *  - Column counters (contacto_id, mailling_no): a column of the table, not a row. The column is raised on
 *    every row that holds a number and the greatest prior value is the one taken; rows whose column is Null
 *    (named counters added later) neither count nor change. */
#include "connection.h"
#include <optional>

namespace qv::db {

class Counters {
public:
    /** Returns the value before raising it; nullopt when the counter row does not exist or the update fails. */
    static std::optional<qint64> Take(Connection& c, const QString& name);
    /** Takes n values at once (n >= 1) in the same one statement: the first of the block [first, first + n),
     *  as n Takes in a row would give them. A writer that takes what it will use and no more consumes no
     *  number it does not store. */
    static std::optional<qint64> TakeBlock(Connection& c, const QString& name, qint64 n);
    /** Reads without raising. */
    static std::optional<qint64> Peek(Connection& c, const QString& name);
    /** Takes a column counter ("contacto_id" or "mailling_no", any case): the greatest value the column
     *  held before this statement raised it. nullopt when no row holds a number (no counter), for any other
     *  column name, or when the statement fails (the failure is on c's Errors). */
    static std::optional<qint64> TakeColumn(Connection& c, const QString& column);
    /** Takes n numbers of a column counter at once (n >= 1): the first of the block, the block being
     *  [first, first + n). A writer inside one transaction that does not know how many it will use takes
     *  a block and gives the unused tail back with GiveBackColumn before it commits. */
    static std::optional<qint64> TakeColumnBlock(Connection& c, const QString& column, qint64 n);
    /** Gives back the last `unused` numbers of a block just taken (the counter must not have moved since,
     *  which the taker's open transaction guarantees); false when the statement fails. */
    static bool GiveBackColumn(Connection& c, const QString& column, qint64 unused);
    /** The value TakeColumn would give, without raising it. */
    static std::optional<qint64> PeekColumn(Connection& c, const QString& column);
    /** Takes n keys (n >= 1) of a table's identity column for rows the caller inserts with them, inside its
     *  transaction, in one statement: the keys the server would have given those rows, ascending.
     *  PostgreSQL draws them from the column's sequence (another session drawing at once may leave gaps
     *  between them); SQLite, whose writer holds the database, gives the n after the greatest ever used.
     *  Names must be plain identifiers. nullopt, with an Error on c, outside a transaction or on failure. */
    static std::optional<QList<qint64>> TakeIdentities(Connection& c, const QString& table, const QString& column, qint64 n);
};

} // namespace qv::db
