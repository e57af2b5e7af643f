#pragma once
/** @file Where each warehouse's document series keeps its next number and its chain tip.
 *
 *  A series is one client document type's doc_name in one warehouse. Warehouse 1 (kCounterRowWarehouse)
 *  keeps its state on the type's own tbContadores row (contador, hash, hash_inprogress), the row the
 *  console shows and edits; every other warehouse has a row of tbContadores_Series keyed by the name and
 *  the warehouse, made on first use from the warehouse's documents (highest number + 1, the signature of
 *  that document). Supplier counters stay plain tbContadores rows.
 *
 *  A database from before the per-warehouse series is brought over once (EnsureSeriesStore): the table
 *  is created and every name with documents gets, per warehouse, its highest number + 1 and its last
 *  document's signature, in one transaction, on both backends.
 *
 *  Takes lock the series row to the end of the caller's transaction (PostgreSQL: the row lock of the
 *  UPDATE; SQLite: the writer's lock from BEGIN IMMEDIATE), so writers of one series queue and two
 *  warehouses never wait on each other. */
#include "connection.h"
#include <QString>
#include <optional>

namespace qv::fiscal {

/** The warehouse whose series the type's tbContadores row numbers and chains. */
inline constexpr int kCounterRowWarehouse = 1;

/** The state of a series row. */
struct SeriesState {
    qint64 contador = 0;
    QString tip; ///< the last document's signature; "" when none
};

/** Makes sure the database has the per-warehouse store, upgrading an older one (see the file comment).
 *  Checked once per connection and database. False with *error when the upgrade failed (nothing of it
 *  stays). */
bool EnsureSeriesStore(qv::db::Connection& c, QString* error = nullptr);

/** Takes the next number of the series and its tip, inside the caller's transaction; the row stays
 *  locked to its end. The type's tbContadores row must exist ("Não existe o contador ..." otherwise); a
 *  warehouse's own row is made when missing. */
std::optional<std::pair<qint64, QString>> TakeSeriesNumber(qv::db::Connection& c, const QString& docName, int armazem,
                                                           QString* error);
/** The same for n numbers at once (n >= 1): the first of the block [first, first + n) and the tip the first
 *  of them chains to. */
std::optional<std::pair<qint64, QString>> TakeSeriesNumbers(qv::db::Connection& c, const QString& docName, int armazem, qint64 n,
                                                            QString* error);
/** Locks the series row (made when missing) for a re-signing and returns its state. */
std::optional<SeriesState> LockSeries(qv::db::Connection& c, const QString& docName, int armazem, QString* error);
/** Reads the series' state without locking; nullopt when it has no row yet (then *error stays empty) or
 *  the query failed (*error). */
std::optional<SeriesState> ReadSeries(qv::db::Connection& c, const QString& docName, int armazem, QString* error);
/** Stores the tip and clears hash_inprogress; a Null tip clears the flag only. */
bool StoreSeriesTip(qv::db::Connection& c, const QString& docName, int armazem, const QVariant& tip);

/** The end of a series as its documents tell it. */
struct SeriesEnd {
    std::optional<qint64> highest; ///< the highest whole documento_no of any state; nullopt: none
    QString tip;                    ///< the signature of the document holding it ("" when unsigned)
};
std::optional<SeriesEnd> SeriesEndOf(qv::db::Connection& c, const QString& docName, int armazem, QString* error);

/** Sets every warehouse's state of docName from its documents: highest + 1 and that document's
 *  signature; a warehouse without documents restarts at 1 (warehouse 1 too, when others have some). The
 *  tbContadores row is made when missing (the lost-counter path). Inside the caller's transaction. */
bool ResetSeriesCounters(qv::db::Connection& c, const QString& docName, QString* error);

/** SQL for a documento_no read as a whole number (up to 18 digits, an optional leading "-", blanks
 *  around): the number, or Null for any other text, on both backends. column must come from the code. */
QString WholeNumberSql(const qv::db::Dialect& d, const QString& column);

} // namespace qv::fiscal
