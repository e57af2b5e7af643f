// One value, one stored form: whatever road a statement takes (the driver's own prepared query, a first or a
// kept run of Execute, inside a transaction of either mode, the bulk insert), every kind of value the suite
// binds into every column type the schema uses is stored with the same type and text, or refused, exactly as
// the driver's road does it. And rows read back come as the driver reads them.
#include "connection.h"
#include "currency.h"
#include "schema.h"
#include "testsupport.h"
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <limits>

using namespace qv::db;

namespace {

// Compares what Connection writes and reads with what Qt's SQL driver does on the same database.
// The first test sends each value into each column by the driver and then by Connection's own
// roads, and compares the stored forms or the refusals. The second fills twin tables by bulk
// insert and row by row, then makes a bulk insert fail inside and outside a transaction. The third
// runs the same queries through QSqlQuery and OpenRecordset and compares columns and rows. Each
// test creates its own tables in the database its data row names.
struct Value {
    const char* kind;
    QVariant value;
};

// The list leans on edges: several kinds of null beside an empty text, numbers just past a type's
// range (9.3e18 is above the largest qint64), and doubles with and without a fraction. The text
// with NUL gives its length, as the conversion would otherwise stop at the zero byte. One literal
// is split before "b", because "b" is a hexadecimal digit and would be read into the \xfe escape.
QList<Value> values()
{
    using L = std::numeric_limits<qint64>;
    return {
        {"none", QVariant()},
        {"null text", QVariant(QMetaType::fromType<QString>())},
        {"null string", QString()},
        {"nullptr", QVariant::fromValue(nullptr)},
        {"null bytes", QByteArray()},
        {"empty text", QString(QLatin1String(""))},
        {"text", QStringLiteral("O'Neil ção € 𝄞 \\ %_")},
        {"text with NUL", QString::fromUtf8("a\0b", 3)},
        {"text with tab and line breaks", QStringLiteral("a\tb\nc\r\nd\\.")},
        {"text from invalid UTF-8", QString::fromUtf8("a\xff\xfe" "b")},
        {"digits as text", QStringLiteral("00123")},
        {"int min", std::numeric_limits<int>::min()},
        {"int max", std::numeric_limits<int>::max()},
        {"int64 min", L::min()},
        {"int64 max", L::max()},
        {"uint max", std::numeric_limits<uint>::max()},
        {"uint64 max", std::numeric_limits<quint64>::max()},
        {"double 1e20", 1e20},
        {"double 9.3e18", 9.3e18},
        {"double -1e300", -1e300},
        {"double infinity", std::numeric_limits<double>::infinity()},
        {"double NaN", std::numeric_limits<double>::quiet_NaN()},
        {"double 100000.0", 100000.0},
        {"double -3.0", -3.0},
        {"double 0.1", 0.1},
        {"double 0.0001", 0.0001},
        {"double 2.5", 2.5},
        {"double 1e-7", 1e-7},
        {"float 1.5", 1.5f},
        {"money", QVariant::fromValue(qv::Currency::fromRaw(12345678))},
        {"negative money", QVariant::fromValue(qv::Currency::fromRaw(-5))},
        {"bool true", true},
        {"bool false", false},
        {"date", QDate(2024, 2, 29)},
        {"date-time", QDateTime(QDate(2024, 7, 15), QTime(13, 45, 10))},
        {"date-time with ms", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 250))},
        {"invalid date-time", QDateTime()},
        {"time", QTime(8, 5, 3)},
        {"bytes", QByteArray("\x00\x01\xff", 3)},
        {"invalid UTF-8 bytes", QByteArray("a\xff\xfe")},
    };
}

// These must be the names of bind_t's columns. The test also uses the first character's code to
// make an id, so the first characters must differ.
const char* const kColumns[] = {"i", "g", "f", "t", "x", "m", "d", "b"};

// The test loops over the numeric values from Driver to Bulk. Driver must stay first, since the
// others are compared with its result, and a new road must stand before Bulk or it is not run.
enum class Road { Driver, First, Kept, FirstInTransaction, KeptInTransaction, KeptAllOrNothing, Bulk };

const char* roadName(Road r)
{
    switch (r) {
    case Road::Driver: return "driver";
    case Road::First: return "first run";
    case Road::Kept: return "kept run";
    case Road::FirstInTransaction: return "first run in a transaction";
    case Road::KeptInTransaction: return "kept run in a transaction";
    case Road::KeptAllOrNothing: return "kept run, all or nothing";
    case Road::Bulk: return "bulk insert";
    }
    return "";
}

/** The stored form of column of row id, read the same way whatever wrote it. */
QString storedForm(Connection& c, const QString& column, int id)
{
    // On SQLite the form is the storage class and the bytes in hexadecimal, so the text "ab" reads
    // "text:6162" and differs from a blob with the same bytes. Reals go through printf instead. On
    // PostgreSQL it is the type and the text form, with a mark that tells a null from an empty
    // text.
    const bool lite = c.backend() == Backend::SQLite;
    QSqlQuery q(c.database());
    q.prepare(lite ? QStringLiteral("SELECT typeof(%1) || ':' || CASE typeof(%1) WHEN 'real' THEN printf('%.17g', %1) "
                                    "WHEN 'null' THEN '' ELSE hex(%1) END FROM bind_t WHERE id = ?")
                         .arg(column)
                   : QStringLiteral("SELECT pg_typeof(%1)::text || ':' || COALESCE(%1::text, '<null>') FROM bind_t WHERE id = ?").arg(column));
    q.addBindValue(id);
    // A road that reports success but leaves no row gets a form of its own, which does not equal
    // the form of a row that was stored.
    if (!q.exec() || !q.next())
        return QStringLiteral("<no row>");
    return q.value(0).toString();
}

/** What tells one refusal from another: the server's error code where it gives one (PostgreSQL words a type
 *  that does not fit a parameter and a column differently under one code), else its first line. */
/** The server's own words of the connection's refusal (the error's detail; the description is Portuguese). */
QString serverRefusal(const Connection& c)
{
    // Takes the first error that carries a detail, and falls back on the general text when none
    // does.
    for (const Error& e : c.Errors())
        if (!e.detail.isEmpty())
            return e.detail;
    return c.LastErrorText();
}

// Reduces a refusal to what can be compared: a five-character code in brackets at the end of a
// line, so "... (23505)" gives "23505". Without such a code it takes the first line, starting at
// "ERROR:" when that occurs.
QString refusalWords(const QString& text)
{
    static const QRegularExpression code(QStringLiteral("\\(([0-9A-Z]{5})\\)\\s*(\\n|$)"));
    const QRegularExpressionMatch m = code.match(text);
    if (m.hasMatch())
        return m.captured(1);
    QString t = text;
    const int at = t.indexOf(QLatin1String("ERROR:"));
    if (at >= 0)
        t = t.mid(at);
    return t.section(u'\n', 0, 0).trimmed();
}

} // namespace

class TestBinding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameStoredValueOnEveryRoad_data() { qv::test::AddBackendRows(); }
    // Goes through 8 columns, 40 values and 7 roads, 2240 attempts in all. Differences are counted
    // and printed as warnings instead of ending the test, so one run shows them all; only the
    // count at the end decides.
    void sameStoredValueOnEveryRoad()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        if (c.backend() == Backend::PostgreSQL)
            QVERIFY(c.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")) >= 0);
        QVERIFY2(c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE bind_t (id INTEGER PRIMARY KEY, i INTEGER, g BIGINT, "
                                                               "f {{BOOL}}, t {{TEXT}}, x TEXT, m {{MONEY}}, d {{DATETIME}}, b {{BLOB}})"),
                                                c.backend()))
                     >= 0,
                 qPrintable(c.LastErrorText()));
        const QList<Value> all = values();
        int id = 0;
        int mismatches = 0;
        for (const char* col : kColumns) {
            const QString column = QString::fromLatin1(col);
            const QString kept = QStringLiteral("INSERT INTO bind_t (id, %1) VALUES (?, ?)").arg(column);
            // The negative id comes from the column's letter, "i" (105) giving -106, so it meets
            // neither another column's first row nor the ids counted up from 1.
            QVERIFY2(c.Execute(kept, {-1 - int(column.at(0).unicode()), QVariant()}) == 1, qPrintable(c.LastErrorText())); // the kept text has had its first run
            for (const Value& v : all) {
                QString driverForm, driverRefusal;
                for (int r = int(Road::Driver); r <= int(Road::Bulk); ++r) {
                    const Road road = Road(r);
                    // Each attempt takes a new id, refused or not, so storedForm() cannot read a
                    // row that another road wrote.
                    const int row = ++id;
                    const QVariantList params{row, v.value};
                    bool stored = false;
                    QString refusal;
                    switch (road) {
                    case Road::Driver: {
                        QSqlQuery q(c.database());
                        q.prepare(kept);
                        q.addBindValue(row);
                        // The driver's query gets the value after BindValue(), while the other
                        // roads get it raw and have to arrive at the same stored form themselves.
                        q.addBindValue(c.BindValue(v.value));
                        stored = q.exec();
                        // The driver can refuse a value before the server sees it, and then only
                        // the driver's text is filled.
                        refusal = q.lastError().databaseText().isEmpty() ? q.lastError().driverText() : q.lastError().databaseText();
                        break;
                    }
                    case Road::First:
                        // The row number in the SQL comment makes a text that has not run before,
                        // so no kept statement can serve it.
                        stored = c.Execute(kept + QStringLiteral(" /* %1 */").arg(row), params) == 1;
                        break;
                    case Road::Kept:
                        // The same text as the run before the value loop, so this one can use the
                        // kept statement.
                        stored = c.Execute(kept, params) == 1;
                        break;
                    case Road::FirstInTransaction:
                    case Road::KeptInTransaction:
                    case Road::KeptAllOrNothing: {
                        // A transaction for each attempt, so a refusal in one does not touch the
                        // next. Only a stored row is committed.
                        Transaction t(c, road == Road::KeptAllOrNothing ? TransactionMode::AllOrNothing : TransactionMode::StatementUndo);
                        const QString sql = road == Road::FirstInTransaction ? kept + QStringLiteral(" /* %1 */").arg(row) : kept;
                        stored = c.Execute(sql, params) == 1;
                        // Reads the refusal while the transaction is still open, before its end
                        // can bring other errors.
                        if (!stored)
                            refusal = serverRefusal(c);
                        // A commit that fails counts as not stored; its refusal is then read
                        // below.
                        stored = stored && t.commit();
                        break;
                    }
                    case Road::Bulk:
                        stored = c.InsertRows(QStringLiteral("bind_t"), {QStringLiteral("id"), column}, {params}) == 1;
                        break;
                    }
                    if (!stored && refusal.isEmpty())
                        refusal = serverRefusal(c);
                    const QString form = stored ? storedForm(c, column, row) : QStringLiteral("refused");
                    if (road == Road::Driver) {
                        driverForm = form;
                        driverRefusal = refusalWords(refusal);
                        continue;
                    }
                    // When both refuse, the forms are equal and the road's full text must contain
                    // the driver's code or first line. The whole text is searched, since the roads
                    // may put other words around it. A road that refuses what the driver stored
                    // already differs in form.
                    const bool same = form == driverForm && (stored || refusal.contains(driverRefusal));
                    if (!same) {
                        ++mismatches;
                        qWarning("%s into %s, %s: %s (%s), driver: %s (%s)", v.kind, col, roadName(road), qPrintable(form),
                                 qPrintable(refusalWords(refusal)), qPrintable(driverForm), qPrintable(driverRefusal));
                    }
                }
            }
        }
        QCOMPARE(mismatches, 0);
    }

    // One bulk insert whose rows take different roads (on PostgreSQL COPY where it stores as the driver, the
    // driver's literals in an INSERT where it would not: a fraction into an integer) stores each row as Execute
    // does, in their order. A row refused anywhere in it leaves nothing of the call, and the caller's
    // transaction goes on.
    void bulkRowsOfMixedRoads_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("refused"); // the row of the failing call that repeats a key
        for (const char* backend : {"sqlite", "postgres"}) {
            // Row 3001 carries an integer in column i (3001 % 7 is 5), whereas row 3006 carries
            // the fraction 2.5 (3006 % 7 is 3). The repeated key thus falls once in each kind of
            // row. A change to the formula in row() must keep this so.
            QTest::addRow("%s, refused in a copied row", backend) << QString::fromLatin1(backend) << 3001;
            QTest::addRow("%s, refused in an inserted row", backend) << QString::fromLatin1(backend) << 3006;
        }
    }
    void bulkRowsOfMixedRoads()
    {
        QFETCH(QString, backend);
        QFETCH(int, refused);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        if (c.backend() == Backend::PostgreSQL)
            QVERIFY(c.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")) >= 0);
        // Two tables of the same shape, one for the bulk insert and one for the single inserts.
        // Column n numbers the rows as they arrive, so reading by n also compares their order.
        for (const char* table : {"bulk_t", "bulk_ref"})
            QVERIFY2(c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE %1 (n {{IDENTITY}}, id INTEGER UNIQUE, i INTEGER, "
                                                                   "t {{TEXT}}, m {{MONEY}})")
                                                        .arg(QLatin1String(table)),
                                                    c.backend()))
                         >= 0,
                     qPrintable(c.LastErrorText()));
        // Makes row k from remainders, so the kinds alternate throughout the batch. The fraction
        // wins over the null where both apply, as at k = 38.
        const auto row = [](int k) -> QVariantList {
            const QVariant i = k % 7 == 3 ? QVariant(2.5) : k % 11 == 5 ? QVariant() : QVariant(k);
            // Tabs, line breaks, backslashes and "\N" have a meaning in PostgreSQL's COPY text
            // format and must come back as plain text. The rows with remainder 1 carry a null
            // string.
            const QVariant t = k % 5 == 0   ? QVariant(QStringLiteral("tab\there, line\nnext\r\nback\\slash \\N ção %1").arg(k))
                               : k % 5 == 1 ? QVariant(QString())
                                            : QVariant(QStringLiteral("n%1").arg(k));
            // The raw amounts run through negative values, zero at k = 24, and positive ones.
            return {k, i, t, QVariant::fromValue(qv::Currency::fromRaw(qint64(k) * 125 - 3000))};
        };
        const QStringList columns{QStringLiteral("id"), QStringLiteral("i"), QStringLiteral("t"), QStringLiteral("m")};
        QVector<QVariantList> rows;
        for (int k = 0; k < 3000; ++k)
            rows << row(k);
        QCOMPARE(c.InsertRows(QStringLiteral("bulk_t"), columns, rows), qint64(rows.size()));
        {
            Transaction t(c);
            for (const QVariantList& r : rows)
                QVERIFY2(c.Execute(QStringLiteral("INSERT INTO bulk_ref (id, i, t, m) VALUES (?, ?, ?, ?)"), r) == 1, qPrintable(c.LastErrorText()));
            QVERIFY(t.commit());
        }
        // Writes each field as type name and text, so two values that look alike but have
        // different types do not compare equal.
        const auto stored = [&c](const QString& table) {
            QStringList out;
            RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT id, i, t, m FROM %1 ORDER BY n").arg(table));
            for (rs->MoveFirst(); rs && !rs->EOF_(); rs->MoveNext())
                for (int f = 0; f < 4; ++f)
                    out << (rs->Value(f).isNull() ? QStringLiteral("<null>")
                                                  : QString::fromLatin1(rs->Value(f).metaType().name()) + u':' + rs->Value(f).toString());
            return out;
        };
        const QStringList bulk = stored(QStringLiteral("bulk_t"));
        // Expects 3000 rows of 4 fields, 12000 entries. Without this check two empty readings
        // would pass the comparison that follows.
        QCOMPARE(bulk.size(), rows.size() * 4);
        QCOMPARE(bulk, stored(QStringLiteral("bulk_ref")));

        // a later call with a key already there fails whole with the server's words, when the refused row is
        // followed by many more too; inside the caller's transaction the transaction goes on
        QVector<QVariantList> more;
        // The new ids start after the 3000 stored ones, except that the refused row takes id 10,
        // which is already there. Close to 20000 rows come after it, so the failure arises early
        // in a long batch.
        for (int k = 3000; k < 23000; ++k) {
            more << row(k);
            if (k == refused)
                more.last()[0] = 10;
        }
        QCOMPARE(c.InsertRows(QStringLiteral("bulk_t"), columns, more), qint64(-1));
        QCOMPARE(c.LastErrorText(), QStringLiteral("Erro na base de dados: Já existe um registo com este valor, que não se pode repetir."));
        // The description is the same on both backends; the server's own words are not. 23505 is
        // PostgreSQL's code for a unique violation, while SQLite names the UNIQUE constraint.
        QVERIFY2(serverRefusal(c).contains(c.backend() == Backend::PostgreSQL ? QLatin1String("23505") : QLatin1String("UNIQUE")),
                 qPrintable(serverRefusal(c)));
        {
            Transaction t(c);
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO bulk_t (id) VALUES (?)"), {5000}), qint64(1));
            QCOMPARE(c.InsertRows(QStringLiteral("bulk_t"), columns, more), qint64(-1));
            // Id 5001 is also among the rows of the failed call. This insert can only succeed if
            // that call left nothing behind and the transaction still accepts statements.
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO bulk_t (id) VALUES (?)"), {5001}), qint64(1));
            QVERIFY(t.commit());
        }
        // The 3000 rows of the first call and the two single inserts, 3002: neither failed call
        // added a row.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM bulk_t")).toInt(), rows.size() + 2);
    }

    // What a kept statement reads is what the driver reads: names, types and values, declared columns and
    // expressions, with rows and without.
    void readsAsTheDriver_data() { qv::test::AddBackendRows(); }
    void readsAsTheDriver()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        if (c.backend() == Backend::PostgreSQL)
            QVERIFY(c.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")) >= 0);
        QVERIFY(c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE r (id INTEGER, g BIGINT, f {{BOOL}}, t {{TEXT}}, m {{MONEY}}, "
                                                              "d {{DATETIME}}, b {{BLOB}}, n NUMERIC(9,2), z REAL)"),
                                               c.backend()))
                >= 0);
        // One row with a value in every column, the g value (2 to the power 40) being too large
        // for 32 bits. The second row sets only id, so its other columns read as null.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO r (id, g, f, t, m, d, b, n, z) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {1, qint64(1) << 40, true, QStringLiteral("ção"), QVariant::fromValue(qv::Currency::fromRaw(15)),
                           QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), QByteArray("\x01\x02", 2), 12.5, 0.25})
                == 1);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO r (id) VALUES (?)"), {2}) == 1);
        // The texts are chosen for how 0 and 1 change their result. "id > ?" gives two rows and
        // then one. The grouped query gives none for 0 and one for 1. The last has no GROUP BY, so
        // for 0 it still gives one row, of nulls.
        const QStringList texts{
            QStringLiteral("SELECT * FROM r WHERE id >= ? ORDER BY id"),
            QStringLiteral("SELECT * FROM r WHERE id > ? ORDER BY id"),
            QStringLiteral("SELECT id + 1 AS next, t || 'x' AS tx, NULL AS nada, g * 1.5 AS half, COUNT(*) AS n FROM r "
                           "WHERE id = ? GROUP BY id, t, g"),
            QStringLiteral("SELECT MAX(d) AS last, SUM(m) AS total FROM r WHERE id <= ?"),
        };
        for (const QString& sql : texts) {
            // The same text runs twice through OpenRecordset with different values, so a kept
            // statement that held on to the first value or its rows would show here.
            for (int run = 0; run < 2; ++run) { // a first run and a kept one
                QSqlQuery q(c.database());
                q.setForwardOnly(true);
                QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
                q.addBindValue(run ? 1 : 0);
                QVERIFY(q.exec());
                const RecordsetPtr driver = Recordset::FromQuery(q);
                const RecordsetPtr mine = c.OpenRecordset(sql, {run ? 1 : 0});
                QVERIFY2(mine, qPrintable(c.LastErrorText()));
                QCOMPARE(mine->FieldCount(), driver->FieldCount());
                QCOMPARE(mine->RecordCount(), driver->RecordCount());
                // Names and types are compared before any row is read, so a result without rows is
                // checked too.
                for (int i = 0; i < driver->FieldCount(); ++i) {
                    QCOMPARE(mine->FieldName(i), driver->FieldName(i));
                    QVERIFY2(mine->FieldType(i) == driver->FieldType(i),
                             qPrintable(QStringLiteral("%1 %2: %3 / driver %4").arg(sql, driver->FieldName(i)).arg(mine->FieldType(i)).arg(driver->FieldType(i))));
                }
                // Only the driver's end is tested, which works because the record counts were
                // found equal above; both sets must move together.
                for (driver->MoveFirst(), mine->MoveFirst(); !driver->EOF_(); driver->MoveNext(), mine->MoveNext())
                    for (int i = 0; i < driver->FieldCount(); ++i) {
                        const QVariant a = mine->Value(i), b = driver->Value(i);
                        // Type, nullness and text are compared separately, as a null and an empty
                        // text have the same toString().
                        QVERIFY2(a.metaType() == b.metaType() && a.isNull() == b.isNull() && a.toString() == b.toString(),
                                 qPrintable(QStringLiteral("%1 %2: %3 %4 / driver %5 %6")
                                                .arg(sql, driver->FieldName(i), QString::fromLatin1(a.metaType().name()), a.toString(),
                                                     QString::fromLatin1(b.metaType().name()), b.toString())));
                    }
            }
        }
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBinding)
#include "tst_binding.moc"
