/*
 * Hands out document numbers and keeps the signature the next document chains to, in one counter
 * row per document name and warehouse. Taking and locking go through onSeriesRow, which picks the
 * table, makes a missing warehouse row from its documents and reads the new state from the
 * UPDATE's own answer. Both set hash_inprogress, and StoreSeriesTip clears it when the new
 * signature is stored. On PostgreSQL these updates share the row's last place, kept as a property
 * of the connection. EnsureSeriesStore comes first, since it creates the table the other
 * warehouses need.
 */
#include "seriesstore.h"
#include "parentlocks.h"
#include "schema.h"
#include "values.h"
#include <QMap>
#include <limits>

namespace qv::fiscal {

namespace {

using qv::db::Connection;

// Holds the identity of the database already checked, not a plain flag, so a connection moved to
// another database does not pass for ready.
const char* const kReadyProperty = "qvFiscalSeriesStore";
// Holds a map from row key to ctid; its "#" entry is the serial of the transaction the places
// belong to.
const char* const kPlacesProperty = "qvFiscalSeriesPlaces";

/** PostgreSQL, inside a transaction: where its last change left a series row (its ctid), by table and key.
 *  Every change of a row leaves a version kept to the transaction's end, and finding the row by its key
 *  walks them all; the next change goes straight to the place ("" when unknown). */
QString seriesPlace(const Connection& c, const QString& key)
{
    const quint64 serial = c.TransactionSerial();
    if (serial == 0 || c.backend() != qv::db::Backend::PostgreSQL)
        return QString();
    const QVariantMap places = c.property(kPlacesProperty).toMap();
    // Places noted in another transaction are ignored, because the row may have moved since then.
    if (places.value(QStringLiteral("#")).toULongLong() != serial)
        return QString();
    return places.value(key).toString();
}

void setSeriesPlace(Connection& c, const QString& key, const QString& place)
{
    const quint64 serial = c.TransactionSerial();
    if (serial == 0 || c.backend() != qv::db::Backend::PostgreSQL)
        return;
    QVariantMap places = c.property(kPlacesProperty).toMap();
    // The first place noted in a new transaction replaces the whole map, so places of an earlier
    // one cannot be mixed in under the new serial.
    if (places.value(QStringLiteral("#")).toULongLong() != serial)
        places = {{QStringLiteral("#"), serial}};
    places.insert(key, place);
    c.setProperty(kPlacesProperty, places);
}

/** Runs an UPDATE of a series row (its text with %1 for the table and %2 for the key condition, ending in
 *  RETURNING): at the row's known place first on PostgreSQL, by the key when not found there. The last
 *  column returned is the row's new place on PostgreSQL (the text's columns are followed by ctid). */
qv::db::RecordsetPtr updateSeriesRow(Connection& c, const QString& sql, const QString& table, const QString& where,
                                     const QVariantList& key, const QVariantList& set = {})
{
    const bool pg = c.backend() == qv::db::Backend::PostgreSQL && c.TransactionSerial() != 0;
    // The ctid is appended to the end of the text, which is why the statement must finish with its
    // RETURNING list.
    const QString text = sql.arg(table, where) + (pg ? QStringLiteral(", ctid") : QString());
    // For warehouse 1 the key has one value and the last part stays empty, as in
    // "tbContadores|X|"; another warehouse gives "tbContadores_Series|X|2".
    const QString placeKey = table + QLatin1Char('|') + key.value(0).toString() + QLatin1Char('|') + key.value(1).toString();
    const QString place = pg ? seriesPlace(c, placeKey) : QString();
    if (!place.isEmpty()) {
        // The key condition stays beside the ctid so that a place now holding another row matches
        // nothing instead of changing that row. The parameters follow the order of the question
        // marks: SET values, place, key.
        auto rs = c.OpenRecordset(sql.arg(table, QStringLiteral("ctid = CAST(? AS tid) AND ") + where) + QStringLiteral(", ctid"),
                                  set + QVariantList{place} + key);
        if (!rs)
            return rs;
        // An empty answer means nothing was updated, so running the statement again by key below
        // cannot add to the counter twice.
        if (!rs->EOF_()) {
            // The update has just moved the row to a new version, so the place used for it is
            // already out of date and must be replaced.
            setSeriesPlace(c, placeKey, rs->Value(rs->FieldCount() - 1).toString());
            return rs;
        }
    }
    auto rs = c.OpenRecordset(text, set + key);
    if (rs && pg && !rs->EOF_())
        setSeriesPlace(c, placeKey, rs->Value(rs->FieldCount() - 1).toString());
    return rs;
}
// Serialises two first uses of an older database on PostgreSQL (SQLite: BEGIN IMMEDIATE does).
constexpr qint64 kUpgradeLock = 0x5176536572696573LL;

// The same table as the schema fragment's (backroom/fiscal/schema/01_tables.sql).
const QString kTableDdl = QStringLiteral("CREATE TABLE tbContadores_Series (\n"
                                         "  nome {{TEXT}} NOT NULL,\n"
                                         "  armazem_id INTEGER NOT NULL,\n"
                                         "  contador INTEGER NULL,\n"
                                         "  hash VARCHAR(1000) NULL,\n"
                                         "  hash_inprogress INTEGER NULL DEFAULT 0,\n"
                                         "  PRIMARY KEY (nome, armazem_id)\n"
                                         ")");

QString dbError(Connection& c)
{
    // The fixed text stands in when the connection reports none, so a failure does not reach the
    // caller with an empty message.
    const QString e = c.LastErrorText();
    return e.isEmpty() ? QStringLiteral("Erro na base de dados.") : e;
}

QString missingCounter(const QString& docName)
{
    return QStringLiteral("Não existe o contador \"%1\".").arg(docName);
}

bool ownRow(int armazem)
{
    return armazem == kCounterRowWarehouse;
}

/** The database a connection is on, so a reopened connection is checked again. */
QString identity(const Connection& c)
{
    const qv::db::ConnectionValues v = c.Values();
    // On a server both the data source and the catalog count, since one server can hold several
    // databases.
    return v.backend() == qv::db::Backend::SQLite ? v.sqliteFile() : v.dataSource + QLatin1Char('|') + v.initialCatalog;
}

/** The documents of a name in a warehouse, as a FROM clause with one "?" for the name (and one for the
 *  warehouse when byWarehouse). */
QString documentsOf(bool byWarehouse)
{
    // The text ends inside its WHERE clause, so callers can add further AND conditions or a GROUP
    // BY; the name is bound before the warehouse.
    return QStringLiteral("FROM tbDocumentos d JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id WHERE t.doc_name = ?")
           + (byWarehouse ? QStringLiteral(" AND d.armazem_id = ?") : QString());
}

/** The signature of the document numbered n in the warehouse ("" when it has none). */
std::optional<QString> signatureOf(Connection& c, const QString& docName, int armazem, qint64 n)
{
    // Several documents can carry the same number. The order prefers one whose hash is not Null,
    // then the higher finalizado, then the lowest documento_main_id, so the choice is the same on
    // each call.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT d.hash ") + documentsOf(true) + QStringLiteral(" AND ")
                                  + WholeNumberSql(c.dialect(), QStringLiteral("d.documento_no"))
                                  + QStringLiteral(" = ? ORDER BY CASE WHEN d.hash IS NULL THEN 1 ELSE 0 END, "
                                                   "COALESCE(d.finalizado, 0) DESC, d.documento_main_id"),
                              {docName, armazem, n});
    if (!rs)
        return std::nullopt;
    // No document and a Null hash both give an empty text; nullopt is kept for a failed query.
    return rs->EOF_() || rs->Value(0).isNull() ? QString() : rs->Value(0).toString();
}

bool counterRowExists(Connection& c, const QString& docName, bool* ok)
{
    // A failed query also answers false, so callers look at ok before they trust the result.
    return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContadores WHERE nome = ?"), {docName}, ok).toLongLong() > 0;
}

/** A warehouse's own row, made from its documents; an existing row stays. */
bool makeWarehouseRow(Connection& c, const QString& docName, int armazem, QString* error)
{
    const auto end = SeriesEndOf(c, docName, armazem, error);
    if (!end)
        return false;
    // If another connection made the row in the meantime, its values stay and this insert does
    // nothing; the caller then updates whichever row is there. With 41 as the highest number the
    // new row starts at 42, and without numbered documents at 1.
    if (c.Execute(QStringLiteral("INSERT INTO tbContadores_Series (nome, armazem_id, contador, hash, hash_inprogress) "
                                 "VALUES (?, ?, ?, ?, 0) ON CONFLICT (nome, armazem_id) DO NOTHING"),
                  {docName, armazem, end->highest ? *end->highest + 1 : 1, end->tip})
        < 0) {
        *error = dbError(c);
        return false;
    }
    return true;
}

/** Runs an UPDATE ... RETURNING on the series row (its text with %1 for the table and %2 for the key
 *  condition); a warehouse's missing row is made once and the statement run again. */
std::optional<SeriesState> onSeriesRow(Connection& c, const QString& docName, int armazem, const QString& sql, QString* error,
                                       const QVariantList& set = {})
{
    const bool own = ownRow(armazem);
    if (!own) {
        bool ok = false;
        // Checked before the warehouse's table is touched, otherwise a name without a counter
        // would have a series row made for it.
        const bool exists = counterRowExists(c, docName, &ok);
        if (!ok || !exists) {
            *error = ok ? missingCounter(docName) : dbError(c);
            return std::nullopt;
        }
    }
    const QString table = own ? QStringLiteral("tbContadores") : QStringLiteral("tbContadores_Series");
    const QString where = own ? QStringLiteral("nome = ?") : QStringLiteral("nome = ? AND armazem_id = ?");
    const QVariantList key = own ? QVariantList{docName} : QVariantList{docName, armazem};
    // The second round is only for a warehouse row made at the end of the first; a row that exists
    // is updated once and returned.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto rs = updateSeriesRow(c, sql, table, where, key, set);
        if (!rs) {
            *error = dbError(c);
            return std::nullopt;
        }
        if (!rs->EOF_()) {
            // Adding to a Null counter gives Null again, so a take on such a row ends here with an
            // error instead of handing out a number.
            if (rs->Value(0).isNull()) {
                *error = QStringLiteral("O contador \"%1\" não tem valor.").arg(docName);
                return std::nullopt;
            }
            return SeriesState{rs->Value(0).toLongLong(), qv::TextOrEmpty(rs->Value(1))};
        }
        // Warehouse 1's row is not made here; only ResetSeriesCounters inserts a missing
        // tbContadores row.
        if (own) {
            *error = missingCounter(docName);
            return std::nullopt;
        }
        if (attempt == 0 && !makeWarehouseRow(c, docName, armazem, error))
            return std::nullopt;
    }
    *error = missingCounter(docName);
    return std::nullopt;
}

/** Creates the store in an older database and carries every name's counters over. */
bool upgrade(Connection& c, QString* error)
{
    // Expand fills in the {{TEXT}} type for the backend in use, so the one definition serves both.
    if (c.Execute(qv::db::SchemaRunner::Expand(kTableDdl, c.backend())) < 0) {
        *error = dbError(c);
        return false;
    }
    // Only names that already have a tbContadores row are carried over, so the reset below updates
    // that row, or keeps its value when the name has no numbered documents.
    auto names = c.OpenRecordset(QStringLiteral("SELECT DISTINCT t.doc_name FROM tbDocumentos_Tipos t "
                                                "WHERE t.doc_name IS NOT NULL AND t.doc_name <> '' "
                                                "AND EXISTS (SELECT 1 FROM tbContadores k WHERE k.nome = t.doc_name)"));
    if (!names) {
        *error = dbError(c);
        return false;
    }
    QStringList list;
    // The names are copied out first, so the resets do not run their own statements while this
    // recordset is still being walked.
    for (names->MoveFirst(); !names->EOF_(); names->MoveNext())
        list << names->Value(0).toString();
    for (const QString& name : std::as_const(list))
        if (!ResetSeriesCounters(c, name, error))
            return false;
    return true;
}

} // namespace

QString WholeNumberSql(const qv::db::Dialect& d, const QString& column)
{
    // SQLite has no regular expressions built in, so GLOB checks that no character other than a
    // digit occurs, after an optional leading "-". " 42 " gives 42 and "-3" gives -3, while "12A"
    // falls through the CASE to Null.
    if (d.isSqlite()) {
        const QString t = QStringLiteral("TRIM(%1)").arg(column);
        return QStringLiteral("CASE WHEN LENGTH(%1) BETWEEN 1 AND 19 AND (%1 NOT GLOB '*[^0-9]*' OR (%1 GLOB '-[0-9]*' AND "
                              "SUBSTR(%1, 2) NOT GLOB '*[^0-9]*')) THEN CAST(%1 AS INTEGER) END")
            .arg(t);
    }
    // The cast stands inside the CASE because PostgreSQL raises an error when it casts a text such
    // as "12A"; here that text gives Null and MAX passes over it.
    return QStringLiteral("CASE WHEN %1 ~ '^\\s*-?[0-9]{1,18}\\s*$' THEN CAST(%1 AS BIGINT) END").arg(column);
}

bool EnsureSeriesStore(Connection& c, QString* error)
{
    QString local;
    QString* err = error ? error : &local;
    const QString id = identity(c);
    // The usual way out after the first call: no query is run while the connection stays on the
    // same database.
    if (c.property(kReadyProperty).toString() == id)
        return true;
    const QString exists = c.dialect().TableExistsSql();
    bool ok = false;
    if (c.Scalar(exists, {QStringLiteral("tbContadores_Series")}, &ok).isValid() && ok) {
        c.setProperty(kReadyProperty, id);
        return true;
    }
    // A query that failed must not be taken for a missing table, which would start the upgrade.
    if (!ok) {
        *err = dbError(c);
        return false;
    }
    qv::db::Transaction tx(c, qv::db::TransactionMode::StatementUndo, qv::db::BeginLater{});
    if (!qv::db::BeginJob(tx, c, kUpgradeLock)) {
        *err = dbError(c);
        return false;
    }
    // Another first use may have done it meanwhile.
    const bool done = c.Scalar(exists, {QStringLiteral("tbContadores_Series")}, &ok).isValid();
    // The order matters: a failed check stops before the upgrade, a table found by now skips it,
    // and the commit is reached only when what came before succeeded.
    if (!ok || (!done && !upgrade(c, err)) || !tx.commit()) {
        // upgrade writes its own message; the check and the commit do not, so theirs is taken from
        // the connection.
        if (err->isEmpty())
            *err = dbError(c);
        return false;
    }
    // Inside a caller's transaction the upgrade is the caller's to keep: checked again next time.
    if (tx.began())
        c.setProperty(kReadyProperty, id);
    return true;
}

std::optional<std::pair<qint64, QString>> TakeSeriesNumber(Connection& c, const QString& docName, int armazem, QString* error)
{
    return TakeSeriesNumbers(c, docName, armazem, 1, error);
}

std::optional<std::pair<qint64, QString>> TakeSeriesNumbers(Connection& c, const QString& docName, int armazem, qint64 n,
                                                            QString* error)
{
    // Zero would answer a number that was not reserved, and a negative count would move the
    // counter back over numbers already given out.
    if (n < 1) {
        *error = QStringLiteral("Não é possível reservar %1 números da série \"%2\".").arg(n).arg(docName);
        return std::nullopt;
    }
    // the row answers its new value: the block is the n numbers below it
    const auto s = onSeriesRow(c, docName, armazem,
                               QStringLiteral("UPDATE %1 SET contador = contador + ?, hash_inprogress = 1 WHERE %2 "
                                              "RETURNING contador, hash"),
                               error, {n});
    if (!s)
        return std::nullopt;
    // With the counter at 42 and n = 3 the row goes to 45 and 42 is returned, so the block is 42
    // to 44. The UPDATE leaves hash alone, so the tip is still the signature stored before the
    // block.
    return std::make_pair(s->contador - n, s->tip);
}

std::optional<SeriesState> LockSeries(Connection& c, const QString& docName, int armazem, QString* error)
{
    // An UPDATE is used instead of a read because it takes the row lock. A Null counter is
    // answered as 1, so it does not raise the missing value error a take would; the stored value
    // stays Null.
    return onSeriesRow(c, docName, armazem,
                       QStringLiteral("UPDATE %1 SET hash_inprogress = 1 WHERE %2 RETURNING COALESCE(contador, 1), hash"), error);
}

std::optional<SeriesState> ReadSeries(Connection& c, const QString& docName, int armazem, QString* error)
{
    const bool own = ownRow(armazem);
    auto rs = own ? c.OpenRecordset(QStringLiteral("SELECT contador, hash FROM tbContadores WHERE nome = ?"), {docName})
                  : c.OpenRecordset(QStringLiteral("SELECT contador, hash FROM tbContadores_Series WHERE nome = ? AND armazem_id = ?"),
                                    {docName, armazem});
    if (!rs) {
        *error = dbError(c);
        return std::nullopt;
    }
    // *error is left untouched here, which is how a caller tells a series without a row from a
    // failed query.
    if (rs->EOF_())
        return std::nullopt;
    return SeriesState{rs->Value(0).toLongLong(), qv::TextOrEmpty(rs->Value(1))};
}

bool StoreSeriesTip(Connection& c, const QString& docName, int armazem, const QVariant& tip)
{
    const bool own = ownRow(armazem);
    const QString table = own ? QStringLiteral("tbContadores") : QStringLiteral("tbContadores_Series");
    const QString where = own ? QStringLiteral("nome = ?") : QStringLiteral("nome = ? AND armazem_id = ?");
    QVariantList params = own ? QVariantList{docName} : QVariantList{docName, armazem};
    // With a Null tip the hash column is left out of the statement, so the signature already
    // stored stays.
    const QString set = tip.isNull() ? QStringLiteral("hash_inprogress = 0") : QStringLiteral("hash = ?, hash_inprogress = 0");
    if (c.backend() == qv::db::Backend::PostgreSQL && c.TransactionSerial() != 0) {
        // Goes through updateSeriesRow to use and renew the place left by the take. RETURNING
        // needs a column of its own before the ctid is added, hence the 1.
        const auto rs = updateSeriesRow(c, QStringLiteral("UPDATE %1 SET ") + set + QStringLiteral(" WHERE %2 RETURNING 1"), table,
                                        where, params, tip.isNull() ? QVariantList{} : QVariantList{tip});
        // Success means exactly one row was changed: a missing row gives false and is not made
        // here.
        return rs && rs->RecordCount() == 1;
    }
    if (!tip.isNull())
        params.prepend(tip);
    return c.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set, where), params) == 1;
}

std::optional<SeriesEnd> SeriesEndOf(Connection& c, const QString& docName, int armazem, QString* error)
{
    bool ok = false;
    const QVariant max = c.Scalar(QStringLiteral("SELECT MAX(") + WholeNumberSql(c.dialect(), QStringLiteral("d.documento_no"))
                                      + QStringLiteral(") ") + documentsOf(true),
                                  {docName, armazem}, &ok);
    if (!ok) {
        *error = dbError(c);
        return std::nullopt;
    }
    SeriesEnd end;
    // No document has a whole number: this is a valid answer with highest unset and an empty tip,
    // unlike the nullopt of a failed query.
    if (max.isNull() || !max.isValid())
        return end;
    end.highest = max.toLongLong();
    const auto tip = signatureOf(c, docName, armazem, *end.highest);
    if (!tip) {
        *error = dbError(c);
        return std::nullopt;
    }
    end.tip = *tip;
    return end;
}

bool ResetSeriesCounters(Connection& c, const QString& docName, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT d.armazem_id, MAX(") + WholeNumberSql(c.dialect(), QStringLiteral("d.documento_no"))
                                  + QStringLiteral(") ") + documentsOf(false) + QStringLiteral(" GROUP BY d.armazem_id"),
                              {docName});
    if (!rs) {
        *error = dbError(c);
        return false;
    }
    // A warehouse whose documents have no whole number gets no entry, so it counts as having no
    // documents.
    QMap<int, qint64> highest;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        if (!rs->Value(1).isNull())
            highest.insert(rs->Value(0).toInt(), rs->Value(1).toLongLong());
    bool ok = false;
    const bool hasRow = counterRowExists(c, docName, &ok);
    if (!ok) {
        *error = dbError(c);
        return false;
    }
    // A name without documents keeps the value its row holds.
    if (highest.isEmpty() && hasRow) {
        // The other warehouses' rows go; each is made again from its documents at its next take or
        // lock.
        if (c.Execute(QStringLiteral("DELETE FROM tbContadores_Series WHERE nome = ?"), {docName}) >= 0)
            return true;
        *error = dbError(c);
        return false;
    }
    // A counter holds 32 bits: a series numbered beyond that cannot go on from its end.
    for (auto it = highest.cbegin(); it != highest.cend(); ++it)
        if (it.value() >= std::numeric_limits<qint32>::max()) {
            *error = QStringLiteral("Não é possível repor o contador \"%1\": o armazém %2 já tem o documento número %3, "
                                    "acima do maior valor que um contador guarda.")
                         .arg(docName)
                         .arg(it.key())
                         .arg(it.value());
            // Tested before the first write, so a refusal leaves the counters as they were. A
            // highest number of 2147483646 still passes, because the counter then becomes
            // 2147483647, the largest value that fits.
            return false;
        }
    // Gives the next number and the tip: a highest of 41 gives 42 with the signature of document
    // 41, and a warehouse without an entry gives 1 with no signature. nullopt means the signature
    // could not be read.
    auto stateOf = [&](int armazem) -> std::optional<std::pair<qint64, QString>> {
        if (!highest.contains(armazem))
            return std::make_pair(qint64(1), QString());
        const auto tip = signatureOf(c, docName, armazem, highest.value(armazem));
        if (!tip)
            return std::nullopt;
        return std::make_pair(highest.value(armazem) + 1, *tip);
    };
    const auto own = stateOf(kCounterRowWarehouse);
    if (!own) {
        *error = dbError(c);
        return false;
    }
    // One list serves both statements below, because the INSERT names its columns in the order of
    // the UPDATE's question marks, with nome last.
    const QVariantList ownValues{own->first, own->second, docName};
    // All series rows of the name are deleted after warehouse 1 is set, so the plain inserts below
    // meet no existing key and no row is left for a warehouse without documents.
    if ((hasRow ? c.Execute(QStringLiteral("UPDATE tbContadores SET contador = ?, hash = ?, hash_inprogress = 0 WHERE nome = ?"), ownValues)
                : c.Execute(QStringLiteral("INSERT INTO tbContadores (contador, hash, hash_inprogress, nome) VALUES (?, ?, 0, ?)"), ownValues))
            < 0
        || c.Execute(QStringLiteral("DELETE FROM tbContadores_Series WHERE nome = ?"), {docName}) < 0) {
        *error = dbError(c);
        return false;
    }
    for (auto it = highest.cbegin(); it != highest.cend(); ++it) {
        // Warehouse 1 was written to tbContadores above; a second row here would keep its state in
        // two places.
        if (it.key() == kCounterRowWarehouse)
            continue;
        const auto s = stateOf(it.key());
        if (!s || c.Execute(QStringLiteral("INSERT INTO tbContadores_Series (nome, armazem_id, contador, hash, hash_inprogress) "
                                           "VALUES (?, ?, ?, ?, 0)"),
                            {docName, it.key(), s->first, s->second})
                      < 0) {
            *error = dbError(c);
            return false;
        }
    }
    return true;
}

} // namespace qv::fiscal
