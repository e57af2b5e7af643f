// The desktop's rights condition, notice texts and module grid, without a window; its menus on a database.
#include "connection.h"
#include "dialect.h"
#include "menustore.h"
#include "testsupport.h"
#include "modulegrid.h"
#include "modrights.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QtTest>

using namespace qv::workbench;

// Runs the shell's logic under Qt Test in two groups. The rights condition, notice and grid tests
// work on plain values, the grid ones passing lambdas in place of the real create and login steps,
// while the last two tests run menu and communication queries on a database. A slot ending in
// _data fills a table, and the slot of the same name then runs once for each row, reading its
// columns with QFETCH, so column names and types must agree between the two.
class TstShellEngine : public QObject {
    Q_OBJECT
private slots:
    void rightsCondition_data();
    void rightsCondition();
    void noticeText_data();
    void noticeText();
    void noticeSqlBindsAndNeverDangles();
    void gridReusesIdleCells();
    void gridFailedCreationKeepsEmptyCell();
    void gridLimits();
    // The test fetches a column named "backend", so the helper has to define it.
    void startupItemsAndCommunication_data() { qv::test::AddBackendRows(); }
    void startupItemsAndCommunication();
    void listItemRowsRunReadOnly_data();
    void listItemRowsRunReadOnly();
};

void TstShellEngine::rightsCondition_data()
{
    // The two lists are parallel: index i of both makes one RightsRow, so they need equal length.
    // The user code repeats on each row while the group changes. The expected text is compared
    // exactly, including the two spaces before OR.
    QTest::addColumn<QVariantList>("userCodes");
    QTest::addColumn<QVariantList>("groupCodes");
    QTest::addColumn<QString>("expected");
    const QVariant null = qv::Null();
    QTest::newRow("no link") << QVariantList{} << QVariantList{} << QString();
    QTest::newRow("user and two groups")
        << QVariantList{"&0003", "&0003"} << QVariantList{"$0001", "$0004"}
        << "( (users_groups LIKE '%&0003%'  OR users_groups LIKE '%$0001%'  OR users_groups LIKE '%$0004%' ) )";
    QTest::newRow("group without code, first and later rows")
        << QVariantList{"&0003", "&0003", "&0003"} << QVariantList{null, "$0002", null}
        << "( (users_groups LIKE '%&0003%'  OR users_groups LIKE '%$0002%' ) )";
    QTest::newRow("blank user code adds no term")
        << QVariantList{"  ", "  "} << QVariantList{"$0001", "$0002"}
        << "( (users_groups LIKE '%$0001%'  OR users_groups LIKE '%$0002%' ) )";
    // Rows without a usable code give a condition that is false for every record, unlike "no link"
    // above, where no rows at all give an empty string.
    QTest::newRow("null user code, blank group: admits nothing")
        << QVariantList{null} << QVariantList{""} << "( (1 = 0) )";
    QTest::newRow("quote stays inside the literal")
        << QVariantList{"&0'1"} << QVariantList{null} << "( (users_groups LIKE '%&0''1%' ) )";
}

void TstShellEngine::rightsCondition()
{
    QFETCH(QVariantList, userCodes);
    QFETCH(QVariantList, groupCodes);
    QFETCH(QString, expected);
    QVector<RightsRow> rows;
    for (int i = 0; i < userCodes.size(); ++i)
        rows.append({userCodes.at(i), groupCodes.at(i)});
    QCOMPARE(BuildMenuRightsCondition(rows), expected);
    // the menu filter never ends with a dangling operator
    const QString filter = MenuFilter(BuildMenuRightsCondition(rows));
    // Runs for every data row, including the one with an empty condition. A blank code turned into
    // LIKE '%%' would match any non-null users_groups and so open the item to everyone.
    QVERIFY(!filter.trimmed().endsWith(QLatin1String("OR")));
    QVERIFY(!filter.contains(QLatin1String("LIKE '%%'")));
}

void TstShellEngine::noticeText_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shown");
    QTest::newRow("79") << 79 << 79;
    QTest::newRow("80") << 80 << 80;
    // Cases sit on both sides of the cut: 80 characters pass whole, the 81st is dropped.
    QTest::newRow("81") << 81 << 80;
    QTest::newRow("empty") << 0 << 0;
}

void TstShellEngine::noticeText()
{
    QFETCH(int, length);
    QFETCH(int, shown);
    const QString subject(length, QLatin1Char('x'));
    // The dots are added whether or not the text was cut, so an empty subject gives just "...".
    QCOMPARE(notices::NoticeText(subject), QString(shown, QLatin1Char('x')) + QStringLiteral("..."));
    QCOMPARE(notices::NoticeCode(42), QStringLiteral("AbrirPendente#42"));
}

void TstShellEngine::noticeSqlBindsAndNeverDangles()
{
    const qv::db::Dialect t(qv::db::Backend::TSql);
    const QString cond = QStringLiteral("((user_code LIKE '%&00011%'))");
    // Only text is compared, no statement runs. The expected string takes the current-time
    // expression from the same dialect object, so its spelling is not fixed here.
    QCOMPARE(notices::PendingCountSql(t, cond),
             QStringLiteral("SELECT count(*) as no FROM tbContactos_Comunicacoes WHERE estado_id <= 1 AND datahora <= ")
                 + t.Now() + QStringLiteral(" AND ") + cond);
    const QString newRows = notices::NewRowsSql(t, cond);
    QVERIFY(newRows.startsWith(QLatin1String("SELECT * FROM tbContactos_Comunicacoes WHERE comunicacao_id > ? AND")));
    QVERIFY(newRows.endsWith(QLatin1String(" ORDER BY comunicacao_id")));
    // no rights condition: an always-false condition, never a trailing AND
    for (const QString& sql : {notices::PendingCountSql(t, QString()), notices::NewRowsSql(t, QString()),
                               notices::PendingSearchWhere(t, QString())}) {
        QVERIFY2(sql.contains(NoRowsCondition()), qPrintable(sql));
        QVERIFY2(!sql.trimmed().endsWith(QLatin1String("AND")), qPrintable(sql));
    }
}

namespace {
// Both lambdas capture this by reference, so the counts show which Load calls really created an
// object or logged one in.
struct Counter {
    int created = 0;
    int logins = 0;
};
} // namespace

void TstShellEngine::gridReusesIdleCells()
{
    ModuleGrid grid;
    Counter n;
    auto create = [&n](const QString&, QString*) -> QObject* {
        ++n.created;
        return new QObject;
    };
    auto login = [&n](QObject*) { ++n.logins; };
    int idx = 0, inst = 0;
    QCOMPARE(grid.Load(QStringLiteral("Mod.A"), create, login, &idx, &inst), ModuleGrid::Result::Ok);
    QCOMPARE(idx, 1);
    QCOMPARE(inst, 1);
    // Class and instance indexes start at 1. With cell (1, 1) busy, the next Load of this class
    // has to create instance 2.
    grid.SetBusy(1, 1, 1);
    QCOMPARE(grid.Load(QStringLiteral("MOD.a"), create, login, &idx, &inst), ModuleGrid::Result::Ok);
    QCOMPARE(idx, 1); // letter case does not make a new class
    QCOMPARE(inst, 2);
    grid.SetBusy(1, 2, 1);
    grid.SetBusy(1, 1, 0);
    grid.SetBusy(1, 2, 0);
    QCOMPARE(grid.Load(QStringLiteral("Mod.A"), create, login, &idx, &inst), ModuleGrid::Result::Ok);
    // Both instances are idle again and the lowest is handed back. Nothing is created or logged in
    // for it, so both counters stay at 2 after three loads.
    QCOMPARE(inst, 1);
    QCOMPARE(n.logins, 2);
    QCOMPARE(n.created, 2);
    QCOMPARE(grid.Load(QStringLiteral("Mod.B"), create, login, &idx, &inst), ModuleGrid::Result::Ok);
    QCOMPARE(idx, 2);
    // Names keep the spelling of their first load, in index order; "MOD.a" left no trace.
    QCOMPARE(grid.ClassNames(), QStringList({QStringLiteral("Mod.A"), QStringLiteral("Mod.B")}));
}

void TstShellEngine::gridFailedCreationKeepsEmptyCell()
{
    ModuleGrid grid;
    // Captured by reference, so the same create function fails on the first load and succeeds on
    // the second.
    bool fail = true;
    int logins = 0;
    auto create = [&fail](const QString&, QString* error) -> QObject* {
        if (fail) {
            *error = QStringLiteral("cannot create");
            return nullptr;
        }
        return new QObject;
    };
    int idx = 0, inst = 0;
    QString error;
    // Load reports Ok even though creation failed. A caller learns of it from the error text or
    // from a null Object, and login is not called.
    QCOMPARE(grid.Load(QStringLiteral("Mod.X"), create, [&](QObject*) { ++logins; }, &idx, &inst, &error),
             ModuleGrid::Result::Ok);
    QCOMPARE(error, QStringLiteral("cannot create"));
    QCOMPARE(grid.Object(idx, inst), nullptr);
    QCOMPARE(logins, 0);
    // the next load creates into the same empty cell, whatever its busy flag says
    grid.SetBusy(idx, inst, 1);
    fail = false;
    error.clear();
    QCOMPARE(grid.Load(QStringLiteral("Mod.X"), create, [&](QObject*) { ++logins; }, &idx, &inst, &error),
             ModuleGrid::Result::Ok);
    QCOMPARE(inst, 1);
    QVERIFY(grid.Object(1, 1));
    QCOMPARE(logins, 1);
}

void TstShellEngine::gridLimits()
{
    ModuleGrid grid;
    auto create = [](const QString&, QString*) -> QObject* { return new QObject; };
    int idx = 0, inst = 0;
    for (int i = 1; i <= ModuleGrid::MaxInstances; ++i) {
        QCOMPARE(grid.Load(QStringLiteral("Busy.Class"), create, {}, &idx, &inst), ModuleGrid::Result::Ok);
        QCOMPARE(inst, i);
        // Without this the next Load would return instance 1 again and the check on inst would
        // fail at i = 2.
        grid.SetBusy(idx, inst, 1);
    }
    QCOMPARE(grid.Load(QStringLiteral("Busy.Class"), create, {}, &idx, &inst), ModuleGrid::Result::AllBusy);
    // A refused load sets both indexes to 0, so the position of the last success does not linger
    // in them.
    QCOMPARE(idx, 0);
    QCOMPARE(inst, 0);
    // Starts at 2 because Busy.Class already holds the first row.
    for (int i = 2; i <= ModuleGrid::MaxClasses; ++i)
        grid.Load(QStringLiteral("Class.%1").arg(i), create, {}, &idx, &inst);
    QCOMPARE(idx, 256);
    QCOMPARE(grid.Load(QStringLiteral("One.Too.Many"), create, {}, &idx, &inst), ModuleGrid::Result::NoRow);
    QCOMPARE(grid.ClassNames().size(), 257);
    // Index 0 names no cell, so the values left by a refused load cannot mark anything busy.
    QCOMPARE(grid.SetBusy(0, 1, 1), false);
}

void TstShellEngine::startupItemsAndCommunication()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    // Clears the flag everywhere first, so the count of 1 below does not depend on the data the
    // database came with.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET startup = 0")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET startup = 1 WHERE list_id = "
                                     "(SELECT MIN(list_id) FROM tbMenu_Main_Items)")) == 1);
    auto items = qv::workbench::MenuStore::OpenStartupItems(c);
    QVERIFY2(items, qPrintable(c.LastErrorText()));
    QCOMPARE(items->RecordCount(), 1);
    const QVariant id = c.Scalar(QStringLiteral("SELECT MIN(comunicacao_id) FROM tbContactos_Comunicacoes"));
    // MIN over an empty table is null; the lookup of an existing communication is then left out.
    if (!qv::IsEmptyOrNull(id)) {
        auto row = qv::workbench::MenuStore::OpenCommunication(c, id.toDouble());
        QVERIFY2(row && row->RecordCount() == 1, qPrintable(c.LastErrorText()));
    }
    auto none = qv::workbench::MenuStore::OpenCommunication(c, qv::ToDouble(QStringLiteral("999999"))); // as the notice gives it
    // An unknown id gives an open recordset with no records, not a null pointer.
    QVERIFY(none && none->RecordCount() == 0);
}

// An "LST" item's text is the statement of its rows, as typed in the menu editor: it runs as one read-only
// SELECT; one that writes is refused with the reason, and nothing is written. The shipped menus read whole.
void TstShellEngine::listItemRowsRunReadOnly_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("refused");
    const QString groups = QStringLiteral("SELECT group_id AS id, descrit FROM tbGroups");
    // Each backend is crossed with three statements, giving six rows such as "sqlite a write".
    for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        const QByteArray b = backend.toLatin1();
        QTest::newRow(b + " rows") << backend << groups << false;
        QTest::newRow(b + " a write") << backend << QStringLiteral("DELETE FROM tbGroups") << true;
        // Starts as a valid SELECT, so looking at the first word alone would let the DELETE
        // through.
        QTest::newRow(b + " a second statement") << backend << groups + QStringLiteral("; DELETE FROM tbGroups") << true;
    }
}

void TstShellEngine::listItemRowsRunReadOnly()
{
    QFETCH(QString, backend);
    QFETCH(QString, rows);
    QFETCH(bool, refused);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    MenuStore store(c, QStringLiteral("sa"));
    QVector<MenuStore::TreeNode> nodes;
    auto menus = c.OpenRecordset(QStringLiteral("SELECT menu_id FROM tbMenu_Main ORDER BY menu_id"));
    QVERIFY(menus && menus->RecordCount() > 0);
    // Reads every menu before the test item is inserted, so a failure here comes from the existing
    // menus.
    for (; !menus->EOF_(); menus->MoveNext())
        QVERIFY2(store.ReadTree(menus->Value(0).toLongLong(), &nodes) == MenuStore::TreeResult::Ok, qPrintable(store.LastError()));
    // The statement is bound as a parameter and stored as typed, semicolon included. The id 901
    // must be unused and must match the key prefix counted at the end.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, ordem, "
                                     "users_groups) VALUES (901, 1, 1, 'LST', ?, 99, 'ALL')"),
                      {rows}) == 1);
    const int groups = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups")).toInt();
    // With an empty table, neither a DELETE that ran nor a list without rows would show up in the
    // counts.
    QVERIFY(groups > 0);
    const MenuStore::TreeResult r = store.ReadTree(1, &nodes);
    // Checked before the branch, so it covers both the refused and the accepted statements.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups")).toInt(), groups);
    if (refused) {
        QCOMPARE(r, MenuStore::TreeResult::Failed);
        QCOMPARE(store.LastError(), QStringLiteral("O comando SQL só pode ser uma única instrução SELECT."));
        return;
    }
    QCOMPARE(r, MenuStore::TreeResult::Ok);
    int listed = 0;
    // Adds 1 for each matching node. The closing # keeps an id such as 9010 from being counted.
    for (const MenuStore::TreeNode& n : std::as_const(nodes))
        listed += n.key.startsWith(QLatin1String("#LST901#"));
    QCOMPARE(listed, groups);
}

// The guiless main needs no display. The moc include after it is required because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstShellEngine)
#include "tst_shellengine.moc"
