// Every statement the suite ships reads on the data layer's own SQLite road as it reads through Qt's SQLite
// driver: each view, each desktop menu item's list statement and each search definition's statements, over the
// demonstration rows and over rows whose columns without a declared type change kind from row to row (a whole
// 0 first, then 12.5; Null first). The same columns and record types, each cell of the same kind and value (the
// driver's own, where the layer converts none), and the same text in a list.
#include "connection.h"
#include "lista.h"
#include "testsupport.h"
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace qv::db;

namespace {

/** A statement of the suite and the format its list gives each column (by name; none for a view). */
struct Shipped {
    QString what, sql;
    QHash<QString, QString> formats;
};

QHash<QString, QString> searchFormats(Connection& c, const QVariant& pesquisaId)
{
    QHash<QString, QString> out;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT name, format FROM tbPesquisas_Fields WHERE pesquisa_id = ? AND format IS NOT NULL"),
                              {pesquisaId});
    for (; rs && !rs->EOF_(); rs->MoveNext())
        out.insert(rs->Value(0).toString().toLower(), rs->Value(1).toString());
    return out;
}

QList<Shipped> shipped(Connection& c)
{
    QList<Shipped> out;
    auto views = c.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
    for (; views && !views->EOF_(); views->MoveNext())
        out.append({views->Value(0).toString(), QStringLiteral("SELECT * FROM ") + views->Value(0).toString(), {}});
    auto items = c.OpenRecordset(QStringLiteral("SELECT list_id, descrit, sql_command, pesquisa_id FROM tbMenu_Main_Items "
                                                "WHERE sql_command IS NOT NULL ORDER BY list_id"));
    for (; items && !items->EOF_(); items->MoveNext())
        out.append({QStringLiteral("menu item %1 \"%2\"").arg(items->Value(0).toString(), items->Value(1).toString()),
                    items->Value(2).toString(), searchFormats(c, items->Value(3))});
    for (const char* table : {"tbPesquisas_Tables", "tbPesquisas_Fields"}) {
        auto defs = c.OpenRecordset(QStringLiteral("SELECT pesquisa_id, name, sql_descrit FROM %1 WHERE sql_descrit IS NOT NULL "
                                                   "ORDER BY pesquisa_id, id").arg(QLatin1String(table)));
        for (; defs && !defs->EOF_(); defs->MoveNext())
            out.append({QStringLiteral("%1 %2 \"%3\"").arg(QLatin1String(table), defs->Value(0).toString(), defs->Value(1).toString()),
                        defs->Value(2).toString(), searchFormats(c, defs->Value(0))});
    }
    return out;
}

QString cell(const QVariant& v)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(v.metaType().name()), v.isNull() ? QStringLiteral("Null") : v.toString());
}

bool sameCell(const QVariant& a, const QVariant& b)
{
    return a.metaType() == b.metaType() && a.isNull() == b.isNull() && a.toString() == b.toString();
}

/** The text a list shows in each cell of rs, each column with its format. */
QStringList listed(const RecordsetPtr& rs, const QHash<QString, QString>& formats)
{
    qv::finder::ListaModel model;
    QStringList columnFormats;
    QVector<int> fields;
    for (int i = 0; i < rs->FieldCount(); ++i) {
        columnFormats << formats.value(rs->FieldName(i).toLower());
        fields << i;
    }
    model.beginRows(columnFormats);
    model.setSource(rs->Clone(), fields);
    for (int r = 0; r < rs->RecordCount(); ++r)
        model.addRow(QVariant(qlonglong(r + 1)), 0, r);
    model.showRows();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int i = 0; i < fields.size(); ++i)
            out << model.cellText(r, i);
    return out;
}

/** What differs between the layer's own road and the driver for sql; empty when nothing does. */
QStringList differences(Connection& c, const Shipped& s)
{
    const QString at = s.what + QStringLiteral(": ");
    // the driver's own values, then the same through the driver's road of the layer (its money and date
    // conversions), then the layer's own road
    QSqlQuery raw(c.database());
    raw.setForwardOnly(true);
    const bool driverRan = raw.exec(s.sql);
    const QSqlRecord record = raw.record();
    const QString driverError = raw.lastError().text();
    QList<QVariantList> rawRows;
    while (raw.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i)
            row << raw.value(i);
        rawRows << row;
    }
    raw.finish();
    const RecordsetPtr mine = c.OpenRecordset(s.sql);
    if (!driverRan || !mine)
        return driverRan == bool(mine) ? QStringList() : QStringList{at + QStringLiteral("driver %1, layer %2").arg(driverError, c.LastErrorText())};
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.exec(s.sql))
        return {at + q.lastError().text()};
    const RecordsetPtr driver = Recordset::FromQuery(q);
    QStringList out;
    if (mine->FieldCount() != driver->FieldCount() || mine->RecordCount() != driver->RecordCount())
        return {at + QStringLiteral("%1 columns, %2 rows; driver %3, %4")
                         .arg(mine->FieldCount()).arg(mine->RecordCount()).arg(driver->FieldCount()).arg(driver->RecordCount())};
    for (int i = 0; i < driver->FieldCount(); ++i)
        if (mine->FieldName(i) != driver->FieldName(i) || mine->FieldType(i) != driver->FieldType(i))
            out << at + QStringLiteral("column %1 %2 %3; driver %4 %5")
                            .arg(i).arg(mine->FieldName(i)).arg(mine->FieldType(i)).arg(driver->FieldName(i)).arg(driver->FieldType(i));
    int r = 0;
    for (mine->MoveFirst(), driver->MoveFirst(); !driver->EOF_(); mine->MoveNext(), driver->MoveNext(), ++r)
        for (int i = 0; i < driver->FieldCount(); ++i) {
            const QVariant a = mine->Value(i), b = driver->Value(i), own = rawRows.at(r).at(i);
            // a column the layer converts (money, dates) has another record type than the driver's
            const bool converted = mine->FieldType(i) != record.field(i).metaType().id();
            if (!sameCell(a, b) || (!converted && !sameCell(a, own)))
                out << at + QStringLiteral("row %1 %2: %3; driver %4 (%5)").arg(r + 1).arg(driver->FieldName(i), cell(a), cell(b), cell(own));
        }
    const QStringList shownMine = listed(mine, s.formats), shownDriver = listed(driver, s.formats);
    for (int k = 0; k < shownDriver.size(); ++k)
        if (shownMine.at(k) != shownDriver.at(k))
            out << at + QStringLiteral("cell %1 of the list shows \"%2\"; driver \"%3\"").arg(k).arg(shownMine.at(k), shownDriver.at(k));
    return out;
}

} // namespace

class TestDriverReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedStatements_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("demonstration") << QStringList();
        // the quotas' debt, a CASE of a view: its first row a whole 0 (a quota without document), then 12.5
        QTest::newRow("whole 0, then 12.5") << QStringList{
            QStringLiteral("UPDATE tbAssociados_Quotas SET documento_main_id = NULL, armazem_id = NULL, valor = 0 WHERE quota_id = 1"),
            QStringLiteral("UPDATE tbAssociados_Quotas SET documento_main_id = NULL, armazem_id = NULL, valor = 12.5 WHERE quota_id = 2")};
        QTest::newRow("Null first") << QStringList{
            QStringLiteral("UPDATE tbAssociados_Quotas SET documento_main_id = NULL, armazem_id = NULL, valor = NULL WHERE quota_id = 1"),
            QStringLiteral("UPDATE tbAssociados_Quotas SET documento_main_id = NULL, armazem_id = NULL, valor = 0 WHERE quota_id = 2")};
    }
    void shippedStatements()
    {
        QFETCH(QStringList, changes);
        qv::test::TestDatabase db(QStringLiteral("sqlite"));
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        for (const QString& change : changes)
            QVERIFY2(c.Execute(change) == 1, qPrintable(change + u' ' + c.LastErrorText()));
        const QList<Shipped> statements = shipped(c);
        QStringList what;
        for (const Shipped& s : statements)
            what << s.what;
        QVERIFY2(what.contains(QStringLiteral("vwAssociados_Quotas")) && what.contains(QStringLiteral("menu item 5 \"Quotas por liquidar\"")),
                 qPrintable(what.join(u'\n')));
        QStringList found;
        for (const Shipped& s : statements)
            found << differences(c, s);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A kept statement reads each run as the driver: a column without a declared type whose first row is
    // now a whole number, now Null, now text, now 12.5, now a blob.
    void kindsChangeBetweenRuns()
    {
        qv::test::TestDatabase db(QStringLiteral("sqlite"), false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY, m MONEY, v)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO k (id, m, v) VALUES (1, 0, 0), (2, 12.5, 12.5), (3, NULL, NULL), (4, 10, 'dez')")) == 4);
        const Shipped s{QStringLiteral("k"), QStringLiteral("SELECT id, v, CASE WHEN id > 0 THEN m END AS divida, m + 0 AS soma FROM k ORDER BY id"),
                        {{QStringLiteral("divida"), QStringLiteral("€ #,##0.00;€ -#,##0.00")}}};
        for (const char* first : {"0", "NULL", "'texto'", "12.5", "x'00ff'", "7"}) {
            QVERIFY(c.Execute(QStringLiteral("UPDATE k SET v = %1, m = %1 WHERE id = 1").arg(QLatin1String(first))) == 1);
            const QStringList found = differences(c, s);
            QVERIFY2(found.isEmpty(), qPrintable(QLatin1String(first) + u'\n' + found.join(u'\n')));
        }
    }
};

QTEST_GUILESS_MAIN(TestDriverReads)
#include "tst_driverreads.moc"
