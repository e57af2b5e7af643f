// The editors' loads and saves against real databases, once per backend: the definition lists with their
// value rules and both saves, and the per-user layouts with their fallbacks.
#include "definitionlists.h"
#include "layoutstore.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "unlockpassword.h"
#include "qvvariant.h"
#include "testsupport.h"
#include <QtTest>

using namespace qv::finder::editors;

// Slots whose _data function calls AddBackendRows run once for each backend, with a new Fixture
// each time; valueRules, nextFreeKey, budget and password use no Fixture. Qt Test pairs a slot
// with its _data function by name, so rename the two together.
class TestEditorsDb : public QObject {
    Q_OBJECT
private slots:
    void valueRules_data();
    void valueRules();
    void nextFreeKey();
    void loadDefinition_data() { qv::test::AddBackendRows(); }
    void loadDefinition();
    void twoFieldsOfOneNameStopTheLoad_data() { qv::test::AddBackendRows(); }
    void twoFieldsOfOneNameStopTheLoad();
    void unlockedSave_data() { qv::test::AddBackendRows(); }
    void unlockedSave();
    void lockedSave_data() { qv::test::AddBackendRows(); }
    void lockedSave();
    void layoutFallbacks_data() { qv::test::AddBackendRows(); }
    void layoutFallbacks();
    void printLayout_data() { qv::test::AddBackendRows(); }
    void printLayout();
    void desktopLayout_data() { qv::test::AddBackendRows(); }
    void desktopLayout();
    void budget_data();
    void budget();
    void password_data();
    void password();
};

namespace {
// The seed statements and several checks write 900 as a literal, so this number cannot be changed
// on its own.
constexpr int kSearch = 900;

// Seeds one small search and owns its database for the length of a test. An insert that fails only
// prints a warning, so a broken seed shows up later as a comparison that does not match. Without a
// usable database the constructor returns before seeding, and FIXTURE hands db to
// QV_REQUIRE_DATABASE right after.
struct Fixture {
    explicit Fixture(const QString& backend) : db(backend)
    {
        if (!db.ok())
            return;
        auto& c = db.connection();
        // The rows cover the edges: the ids do not follow the names, so a sort by id would show;
        // 'meio' has Null numbers; one field has no name; 'gone' is a list and print column
        // without a field row; and ana has her own widths for 'alfa' only.
        const char* const fields[] = {
            "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) "
            "VALUES (900, 1, 'zeta', 1, 'Zeta', NULL, 'Number', 900, 800)",
            "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) "
            "VALUES (900, 2, 'alfa', 0, 'Alfa', 'dd-mm-yyyy', 'Date', 1500, 1200)",
            "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) "
            "VALUES (900, 3, 'meio', NULL, 'Meio', NULL, 'Text', NULL, NULL)",
            "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption) VALUES (900, 4, NULL, 'Sem nome')",
            "INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (900, 1, 'Todos', 'SELECT 1 AS zeta')",
            "INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (900, 2, 'Alguns', NULL)",
            "INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, name, width, width_print) "
            "VALUES (900, 'ana', 'alfa', 1400, 2500)",
            "INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (900, 0, 'zeta')",
            "INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (900, 1, 'gone')",
            "INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (900, 0, 'alfa')",
            "INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (900, 0, 'alfa')",
            "INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (900, 1, 'meio')",
            "INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (900, 2, 'gone')",
        };
        for (const char* sql : fields)
            if (c.Execute(QString::fromLatin1(sql)) < 0)
                qWarning() << sql << c.LastErrorText();
    }
    qv::db::Connection& c() { return db.connection(); }
    // Puts each row in one text with '|' between the cells. Null is written as NULL, which keeps
    // it apart from an empty text, and a failed query comes back as a single error row, so the
    // comparison prints the database's message.
    QStringList rows(const QString& sql, const QVariantList& params = {})
    {
        QStringList out;
        auto rs = c().OpenRecordset(sql, params);
        if (!rs)
            return {"<error: " + c().LastErrorText() + ">"};
        for (; !rs->EOF_(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                const QVariant v = rs->Value(i);
                cells << (qv::IsEmptyOrNull(v) ? QStringLiteral("NULL") : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
    qv::test::TestDatabase db;
};

#define FIXTURE()                                                                                                      \
    QFETCH(QString, backend);                                                                                          \
    Fixture f(backend);                                                                                                \
    QV_REQUIRE_DATABASE(f.db);

// Writes an entry as key=text and adds the width only when there is one: a print column reads
// "#alfa=Alfa/2500", a list column "#alfa=Alfa".
QStringList keys(const QVector<LayoutEntry>& l)
{
    QStringList out;
    for (const LayoutEntry& e : l)
        out << e.key + '=' + e.text + (e.width.isEmpty() ? QString() : '/' + e.width);
    return out;
}
} // namespace

// Each row gives one text and what the three functions must make of it. Their answers can differ:
// "2,5" and "-5" are numbers for a parameter but not widths for a dialog, and a blank is a valid
// width that is stored as Null in a number column.
void TestEditorsDb::valueRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("asText");
    QTest::addColumn<QVariant>("asNumber");
    QTest::addColumn<bool>("isWidth");
    QTest::newRow("plain") << "3200" << QVariant("3200") << QVariant(qlonglong(3200)) << true;
    QTest::newRow("blanks around") << "  12 " << QVariant("12") << QVariant(qlonglong(12)) << true;
    QTest::newRow("one blank (Null)") << " " << QVariant("") << qv::Null() << true;
    QTest::newRow("empty") << "" << QVariant("") << qv::Null() << true;
    QTest::newRow("decimal comma") << "2,5" << QVariant("2,5") << QVariant(qlonglong(2)) << false;
    QTest::newRow("letters") << "abc" << QVariant("abc") << qv::Null() << false;
    QTest::newRow("negative") << "-5" << QVariant("-5") << QVariant(qlonglong(-5)) << false;
}

void TestEditorsDb::valueRules()
{
    QFETCH(QString, text);
    QFETCH(QVariant, asText);
    QFETCH(QVariant, asNumber);
    QFETCH(bool, isWidth);
    QCOMPARE(TextParameter(text), asText);
    const QVariant n = NumberParameter(text);
    // Null is compared on its own first, since reading a Null as a number gives 0 and would look
    // like a stored zero.
    QCOMPARE(qv::IsEmptyOrNull(n), qv::IsEmptyOrNull(asNumber));
    if (!qv::IsEmptyOrNull(asNumber))
        QCOMPARE(n.toLongLong(), asNumber.toLongLong());
    QCOMPARE(IsWidthText(text), isWidth);
}

void TestEditorsDb::nextFreeKey()
{
    QCOMPARE(NextFreeKey({}), QStringLiteral("#1"));
    QCOMPARE(NextFreeKey({"#1", "#2", "#3"}), QStringLiteral("#4"));
    // After a removal "#" + (count + 1) may be taken already.
    QCOMPARE(NextFreeKey({"#1", "#3"}), QStringLiteral("#4"));
    QCOMPARE(NextFreeKey({"#3", "#4"}), QStringLiteral("#5"));
}

void TestEditorsDb::loadDefinition()
{
    FIXTURE();
    // The load has to trim the blanks around the user name, or ana's width row would not be found.
    const DefinitionLists d = LoadDefinitionLists(f.c(), kSearch, QStringLiteral(" ana "));
    QVERIFY2(d.done(), qPrintable(d.message));
    QCOMPARE(d.fields.size(), 3); // the field without a name is left out
    QCOMPARE(d.fields[0].name, QStringLiteral("alfa"));
    QCOMPARE(d.fields[0].key, QStringLiteral("#alfa"));
    QCOMPARE(d.fields[0].at(FieldEntry::PrintWidth), QStringLiteral("2500")); // the user's own
    // Her row also holds a list width of 1400, but the load takes only the print width from it.
    QCOMPARE(d.fields[0].at(FieldEntry::Width), QStringLiteral("1500"));
    QCOMPARE(d.fields[1].name, QStringLiteral("meio"));
    QCOMPARE(d.fields[1].at(FieldEntry::Align), QStringLiteral(" "));
    QCOMPARE(d.fields[1].at(FieldEntry::PrintWidth), QStringLiteral(" "));
    QCOMPARE(d.fields[2].at(FieldEntry::Type), QStringLiteral("Number"));
    QCOMPARE(d.tables.size(), 2);
    // 'Alguns' has id 2 and still comes first, because the tables are sorted by name; the key
    // keeps the id of the row.
    QCOMPARE(d.tables[0].name, QStringLiteral("Alguns"));
    QCOMPARE(d.tables[0].key, QStringLiteral("#2"));
    QCOMPARE(d.tables[0].sql, QStringLiteral(" "));
}

void TestEditorsDb::twoFieldsOfOneNameStopTheLoad()
{
    FIXTURE();
    QVERIFY(f.c().Execute("INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption) VALUES (900, 9, 'ALFA', 'Outra')") >= 0);
    const DefinitionLists d = LoadDefinitionLists(f.c(), kSearch, QStringLiteral("ana"));
    QVERIFY(d.failed());
    QVERIFY(d.message.contains(QStringLiteral("dois campos")));
}

void TestEditorsDb::unlockedSave()
{
    FIXTURE();
    DefinitionLists d = LoadDefinitionLists(f.c(), kSearch, QStringLiteral("ana"));
    QVERIFY(d.done());
    d.fields[1].at(FieldEntry::Caption) = QStringLiteral("  Meio campo ");
    d.fields[1].at(FieldEntry::Width) = QStringLiteral("abc");
    FieldEntry added;
    added.key = QStringLiteral("#4");
    added.name = QStringLiteral("novo");
    // Follows the order of Sub, with the print width "1000" in fourth place and the alignment "2"
    // in fifth. The blank list width is stored as Null, the blank format as an empty text.
    added.sub = {"Novo", "Text", "", "1000", "2", "", "", "", ""};
    d.fields.append(added);
    d.tables.append({QStringLiteral("#3"), QStringLiteral(" Nova "), QStringLiteral("SELECT 2")});
    QString err;
    qv::db::Transaction tr(f.c());
    QVERIFY2(SaveDefinition(f.c(), kSearch, d.fields, d.tables, &err), qPrintable(err));
    QVERIFY(tr.commit());
    // 'Alguns' moves from id 2 to id 0, since ids are list positions, and its Null text comes back
    // empty.
    QCOMPARE(f.rows("SELECT id, name, sql_descrit FROM tbPesquisas_Tables WHERE pesquisa_id = 900 ORDER BY id"),
             QStringList({"0|Alguns|", "1|Todos|SELECT 1 AS zeta", "2|Nova|SELECT 2"}));
    // The print width 2500 of 'alfa' is ana's own, which the load laid over the definition's 1200
    // and this save writes into the definition. The row without a name is gone, as the load had
    // left it out. "abc" has become Null.
    QCOMPARE(f.rows("SELECT id, name, caption, align, width, width_print, format FROM tbPesquisas_Fields "
                    "WHERE pesquisa_id = 900 ORDER BY id"),
             QStringList({"0|alfa|Alfa|0|1500|2500|dd-mm-yyyy", "1|meio|Meio campo|NULL|NULL|NULL|",
                          "2|zeta|Zeta|1|900|800|", "3|novo|Novo|2|NULL|1000|"}));
}

void TestEditorsDb::lockedSave()
{
    FIXTURE();
    // bea has a list width of her own but no print width.
    QVERIFY(f.c().Execute("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, name, width) "
                          "VALUES (900, 'bea', 'zeta', 700)") >= 0);
    // Her row has no print width, so the entries carry the definition's: 1200 for 'alfa' and 800
    // for 'zeta'.
    DefinitionLists d = LoadDefinitionLists(f.c(), kSearch, QStringLiteral("bea"));
    QVERIFY(d.done());
    d.fields[0].at(FieldEntry::PrintWidth) = QStringLiteral("1200"); // alfa: equal to the definition
    d.fields[1].at(FieldEntry::PrintWidth) = QStringLiteral("abc");  // meio: no definition width, skipped
    d.fields[2].at(FieldEntry::PrintWidth) = QStringLiteral("650");  // zeta: her row takes it
    QString err;
    QVERIFY2(SaveUserPrintWidths(f.c(), kSearch, QStringLiteral("bea"), d.fields, &err), qPrintable(err));
    // Only 'zeta' has a row: 650 differs from 800 and fills the Null in it, while her list width
    // 700 stays. 'alfa' equals its definition, and 'meio' is skipped before "abc" is read.
    QCOMPARE(f.rows("SELECT name, width, width_print FROM tbPesquisas_Fields_UserDefaults WHERE user_descrit = 'bea' ORDER BY name"),
             QStringList({"zeta|700|650"}));
    // A new row takes the entry's list width; a width that is not a number fails.
    d.fields[0].at(FieldEntry::PrintWidth) = QStringLiteral("1300");
    QVERIFY(SaveUserPrintWidths(f.c(), kSearch, QStringLiteral("bea"), d.fields, &err));
    // 1300 differs from 1200 and she had no row for 'alfa', so one is inserted with the entry's
    // list width 1500. 'zeta' already holds 650 and is not written again.
    QCOMPARE(f.rows("SELECT name, width, width_print FROM tbPesquisas_Fields_UserDefaults WHERE user_descrit = 'bea' ORDER BY name"),
             QStringList({"alfa|1500|1300", "zeta|700|650"}));
    // 'zeta' has a definition width, so its blank is an error and is not passed over like the text
    // of 'meio'.
    d.fields[2].at(FieldEntry::PrintWidth) = QStringLiteral(" ");
    QVERIFY(!SaveUserPrintWidths(f.c(), kSearch, QStringLiteral("bea"), d.fields, &err));
    QVERIFY(err.contains(QStringLiteral("zeta")));
    // The four seeded fields, the nameless one included, are still there, because the locked save
    // only reads this table.
    QCOMPARE(f.rows("SELECT COUNT(*) FROM tbPesquisas_Fields WHERE pesquisa_id = 900"), QStringList({"4"}));
}

void TestEditorsDb::layoutFallbacks()
{
    FIXTURE();
    // ana has no list rows yet, so her chosen columns and her sort keys both come from the
    // definition.
    LayoutLists l = LoadLayout(f.c(), ListColumnTables(), kSearch, QStringLiteral("ana"));
    QVERIFY2(l.done(), qPrintable(l.message));
    QVERIFY(!l.userRows);
    QCOMPARE(keys(l.available), QStringList({"#alfa=Alfa", "#meio=Meio"}));
    QCOMPARE(keys(l.chosen), QStringList({"#zeta=Zeta", "#gone=gone"})); // a gone field shows its name
    QVERIFY(l.chosen[1].missing);
    QCOMPARE(keys(l.order), QStringList({"#alfa=Alfa"}));

    // Her own columns; the sort keys still fall back to the definition's.
    QString err;
    QVERIFY(SaveLayout(f.c(), ListColumnTables(), kSearch, QStringLiteral("ana"), {"meio", "zeta"}, {}, &err));
    l = LoadLayout(f.c(), ListColumnTables(), kSearch, QStringLiteral("ana"));
    QVERIFY(l.userRows);
    QCOMPARE(keys(l.available), QStringList({"#alfa=Alfa"}));
    QCOMPARE(keys(l.chosen), QStringList({"#meio=Meio", "#zeta=Zeta"}));
    QCOMPARE(keys(l.order), QStringList({"#alfa=Alfa"}));
    QCOMPARE(f.rows("SELECT id, descrit FROM tbPesquisas_List_UserDefaults WHERE user_descrit = 'ana' ORDER BY id"),
             QStringList({"0|meio", "1|zeta"}));
    // Another user still follows the defaults; an empty chosen list deletes her rows.
    QCOMPARE(keys(LoadLayout(f.c(), ListColumnTables(), kSearch, QStringLiteral("rui")).chosen).size(), 2);
    // The reverse of the first save: no columns of her own, but one sort key. Each list falls back
    // by itself.
    QVERIFY(SaveLayout(f.c(), ListColumnTables(), kSearch, QStringLiteral("ana"), {}, {"zeta"}, &err));
    l = LoadLayout(f.c(), ListColumnTables(), kSearch, QStringLiteral("ana"));
    QVERIFY(!l.userRows);
    QCOMPARE(keys(l.order), QStringList({"#zeta=Zeta"}));
    // The search-field layout has no order list.
    l = LoadLayout(f.c(), SearchFieldTables(), kSearch, QStringLiteral("ana"));
    QVERIFY(l.done());
    // The seed has no rows for this layout, so no field is taken and the three named ones are
    // available.
    QCOMPARE(keys(l.available), QStringList({"#alfa=Alfa", "#meio=Meio", "#zeta=Zeta"}));
    QVERIFY(l.order.isEmpty());
}

void TestEditorsDb::printLayout()
{
    FIXTURE();
    // 'alfa' has 1200 in the definition and 2500 in ana's row, so loading as ana shows which of
    // the two wins.
    const LayoutLists l = LoadLayout(f.c(), PrintColumnTables(), kSearch, QStringLiteral("ana"));
    QVERIFY2(l.done(), qPrintable(l.message));
    // Her own width first; a field without any width counts 1000 when chosen, " " when available; a gone
    // field is left out of the chosen list.
    QCOMPARE(keys(l.chosen), QStringList({"#alfa=Alfa/2500", "#meio=Meio/1000"}));
    QCOMPARE(keys(l.available), QStringList({"#zeta=Zeta/800"}));
    QVERIFY(l.order.isEmpty());
    QVERIFY(f.c().Execute("UPDATE tbPesquisas_Fields SET width_print = NULL WHERE pesquisa_id = 900 AND name = 'zeta'") >= 0);
    QCOMPARE(LoadLayout(f.c(), PrintColumnTables(), kSearch, QStringLiteral("ana")).available[0].width, QStringLiteral(" "));
    // The demonstration's groups and policies searches come with print columns and a print order.
    for (int search : {2, 3}) {
        const LayoutLists demo = LoadLayout(f.c(), PrintColumnTables(), search, QStringLiteral("ana"));
        QCOMPARE(demo.chosen.size(), 3);
        QCOMPARE(demo.order.size(), 1);
    }
}

void TestEditorsDb::desktopLayout()
{
    FIXTURE();
    auto& c = f.c();
    // Ties desktop list 9001 to search 900; without this row the joins would find no field for the
    // list.
    QVERIFY(c.Execute("INSERT INTO tbMenu_Main_Items (list_id, pesquisa_id) VALUES (9001, 900)") >= 0);
    QVERIFY(c.Execute("INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (9001, 0, 'zeta')") >= 0);
    QVERIFY(c.Execute("INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (9001, 0, 'zeta')") >= 0);
    QVERIFY(c.Execute("UPDATE tbPesquisas_Fields SET caption = 'Bravo' WHERE pesquisa_id = 900 AND name = 'meio'") >= 0);
    LayoutLists l = LoadLayout(c, DesktopListTables(), 9001, QStringLiteral("ana"));
    QVERIFY2(l.done(), qPrintable(l.message));
    QCOMPARE(keys(l.available), QStringList({"#alfa=Alfa", "#meio=Bravo"})); // by caption
    QCOMPARE(keys(l.chosen), QStringList({"#zeta=Zeta"}));
    QCOMPARE(keys(l.order), QStringList({"#zeta=Zeta"}));
    QString err;
    QVERIFY(SaveLayout(c, DesktopListTables(), 9001, QStringLiteral("ana"), {"meio", "zeta"}, {"meio"}, &err));
    QCOMPARE(f.rows("SELECT id, list_id, descrit, user_descrit FROM tbMenu_Main_Items_Fields_UserDefaults ORDER BY id"),
             QStringList({"0|9001|meio|ana", "1|9001|zeta|ana"}));
    l = LoadLayout(c, DesktopListTables(), 9001, QStringLiteral("ana"));
    // Only 'alfa' is not among her columns. The sort keys have no effect on what is available.
    QCOMPARE(keys(l.available), QStringList({"#alfa=Alfa"}));
    QCOMPARE(keys(l.order), QStringList({"#meio=Bravo"}));
}

void TestEditorsDb::budget_data()
{
    QTest::addColumn<QList<int>>("loaded");
    QTest::addColumn<int>("take");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("disp");
    QTest::addColumn<int>("util");
    // The loaded widths are counted without a test, then one more is tried: 10500 - 3000 - 2000
    // leaves 5500. In a refused row the counters show the loaded widths alone, as with 3500 and
    // 7000 two rows down.
    QTest::newRow("fits") << QList<int>{3000} << 2000 << true << 5500 << 5000;
    QTest::newRow("exact fit") << QList<int>{3000, 4000} << 3500 << true << 0 << 10500;
    QTest::newRow("one twip over") << QList<int>{3000, 4000} << 3501 << false << 3500 << 7000;
    QTest::newRow("loaded over the page refuses all") << QList<int>{8000, 4000} << 0 << false << -1500 << 12000;
    // The page is full, yet a blank width still fits, because it counts as 0 and 0 is left.
    QTest::newRow("blank width costs nothing") << QList<int>{10500} << PrintBudget::WidthOf(" ") << true << 0 << 10500;
}

void TestEditorsDb::budget()
{
    QFETCH(QList<int>, loaded);
    QFETCH(int, take);
    QFETCH(bool, taken);
    QFETCH(int, disp);
    QFETCH(int, util);
    PrintBudget b;
    for (int w : loaded)
        b.use(w);
    QCOMPARE(b.take(take), taken);
    QCOMPARE(b.disp(), disp);
    QCOMPARE(b.util(), util);
    // Holds after a refused take as well, since take() then changes neither counter.
    QCOMPARE(b.disp() + b.util(), PrintBudget::Page);
    QVERIFY(PrintBudget::Gauge(b.disp()) >= 0 && PrintBudget::Gauge(b.util()) <= PrintBudget::Page);
}

void TestEditorsDb::password_data()
{
    QTest::addColumn<QString>("dataServer");
    QTest::addColumn<QString>("stored"); ///< "<none>": no value; "=x": x scrambled; else as it stands
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocks");
    QTest::newRow("right") << "Contabilidade" << "=Segredo1" << "Segredo1" << true;
    QTest::newRow("case counts") << "Contabilidade" << "=Segredo1" << "segredo1" << false;
    QTest::newRow("empty typed") << "Contabilidade" << "=Segredo1" << "" << false;
    // Nothing is stored and nothing is typed, so a plain comparison of the two texts would match;
    // the empty text has to be refused first.
    QTest::newRow("no setting") << "Contabilidade" << "<none>" << "" << false;
    QTest::newRow("empty setting") << "Contabilidade" << "" << "" << false;
    // Without the "=" the value is written as it stands and does not unscramble, so typing the
    // same text is refused.
    QTest::newRow("stored in the clear") << "Contabilidade" << "Segredo1" << "Segredo1" << false;
    // The password is still stored in its section here; what is missing is the setting that names
    // this section.
    QTest::newRow("no DataServer") << "" << "=Segredo1" << "Segredo1" << false;
}

void TestEditorsDb::password()
{
    QFETCH(QString, dataServer);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, unlocks);
    qv::test::SandboxDirs dirs;
    if (!dataServer.isEmpty())
        modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND"),
                                        QStringLiteral("DataServer"), dataServer);
    if (stored != QLatin1String("<none>"))
        modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"),
                                        QStringLiteral("DefinirCamposPassword"),
                                        stored.startsWith('=') ? modEncriptSerial::EncriptSerial(stored.mid(1)) : stored);
    QCOMPARE(PasswordUnlocks(typed), unlocks);
}

// The tests open no window, so an application without a GUI is enough. The moc file is included
// below because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestEditorsDb)
#include "tst_editorsdb.moc"
