// The search engine against real databases: criteria, list statements, columns, sums, per-user saves and
// the definition load, once per backend.
#include "criteria.h"
#include "definition.h"
#include "listquery.h"
#include "qvvariant.h"
#include "sums.h"
#include "testsupport.h"
#include "userdefaults.h"
#include <QtTest>

using namespace qv::finder;

// Each test runs once per row of its _data function and builds its own Fixture, so the changes one
// test makes to tbUsers are replaced before the next one looks at it. criteriaRun lists its own
// cases because it needs more columns than the backend's name.
class TestFinderDb : public QObject {
    Q_OBJECT
private slots:
    void criteriaRun_data();
    void criteriaRun();
    void listStatement_data() { qv::test::AddBackendRows(); }
    void listStatement();
    void listColumns_data() { qv::test::AddBackendRows(); }
    void listColumns();
    void conditions_data() { qv::test::AddBackendRows(); }
    void conditions();
    void sums_data() { qv::test::AddBackendRows(); }
    void sums();
    void saveDefaults_data() { qv::test::AddBackendRows(); }
    void saveDefaults();
    void columnWidths_data() { qv::test::AddBackendRows(); }
    void columnWidths();
    void resetOwnsOnlyItsTransaction_data() { qv::test::AddBackendRows(); }
    void resetOwnsOnlyItsTransaction();
    void loadDefinition_data() { qv::test::AddBackendRows(); }
    void loadDefinition();
    void fieldListRunsReadOnly_data() { qv::test::AddBackendRows(); }
    void fieldListRunsReadOnly();
};

namespace {
// Owns the test database and replaces the users with four known rows. If the database does not
// open, the constructor leaves it as it is, so a test has to pass QV_REQUIRE_DATABASE before it
// uses c().
struct Fixture {
    explicit Fixture(const QString& backend) : db(backend)
    {
        if (!db.ok())
            return;
        auto& c = db.connection();
        c.Execute("DELETE FROM tbUsers");
        // The names are chosen for the comparisons: an accent, an apostrophe, and one disabled
        // user, rui. The ids are left to the database, so tests read them back and do not assume
        // that they start at 1.
        const QVariantList rows[] = {{"ana", "Ana Silva", 0}, {"avila", "d'Ávila", 0}, {"rui", "Rui Porto", 1},
                                     {"ze", "Zé", 0}};
        for (const auto& r : rows)
            c.Execute("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, ?, ?)", r);
    }
    qv::db::Connection& c() { return db.connection(); }
    QStringList codes(const QString& sql)
    {
        QStringList out;
        auto rs = c().OpenRecordset(sql);
        // The error text is returned as the only code, so a failed statement cannot pass for an
        // empty result and the comparison prints the database's reason.
        if (!rs)
            return {"<error: " + c().LastErrorText() + ">"};
        for (; !rs->EOF_(); rs->MoveNext())
            out << rs->Value("code").toString();
        return out;
    }
    qv::test::TestDatabase db;
};

// A macro and not a function, because QFETCH declares backend in the test's own body and f has to
// live until that body ends.
#define FIXTURE()                                                                                                      \
    QFETCH(QString, backend);                                                                                          \
    Fixture f(backend);                                                                                                \
    QV_REQUIRE_DATABASE(f.db);
} // namespace

void TestFinderDb::criteriaRun_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("logica");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    // One table serves both backends, so a pattern has to select the same users on each. For
    // example "[ar]" with "Parte Inicial" means a first letter a or r, which gives Ana Silva and
    // Rui Porto, while "a" with "Diferente" leaves Rui Porto and Zé, the two names without that
    // letter.
    const struct {
        const char* name;
        const char* kind;
        const char* logica;
        const char* campo;
        const char* value;
        QStringList expected;
    } cases[] = {
        {"any, case-insensitive", "text", "Igual", "Qualquer Parte", "SILVA", {"ana"}},
        {"blanks as wildcards", "text", "Igual", "Qualquer Parte", "ana silva", {"ana"}},
        {"not like", "text", "Diferente", "Qualquer Parte", "a", {"rui", "ze"}},
        {"apostrophe", "text", "Igual", "Parte Inicial", "d'Á", {"avila"}},
        {"accent-sensitive", "text", "Igual", "Parte Inicial", "d'A", {}},
        {"end", "text", "Igual", "Parte Final", "porto", {"rui"}},
        {"whole", "text", "Igual", "Inteiro", "zé", {"ze"}},
        {"whole not", "text", "Diferente", "Inteiro", "Zé", {"ana", "avila", "rui"}},
        {"class", "text", "Igual", "Parte Inicial", "[ar]", {"ana", "rui"}},
        {"list text", "listtext", "Igual", "Qualquer Parte", "Porto", {"rui"}},
        {"list number", "listnumber", "Diferente", "", "1", {"ana", "avila", "ze"}},
        {"yes", "boolean", "Igual", "", "Sim", {"rui"}},
        {"not no", "boolean", "Diferente", "", "Não", {"rui"}},
    };
    // The backend's name goes into the row's name because the 13 cases appear twice, and a failure
    // has to show which database it came from.
    for (const QString backend : {"sqlite", "postgres"})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(backend + ": " + c.name))
                << backend << c.kind << c.logica << c.campo << c.value << c.expected;
}

void TestFinderDb::criteriaRun()
{
    QFETCH(QString, backend);
    QFETCH(QString, kind);
    QFETCH(QString, logica);
    QFETCH(QString, campo);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    const auto& d = f.c().dialect();
    CriterionOptions o;
    o.logica = logica;
    o.campo = campo;
    Criterion c;
    // The kind picks the builder. Those for text and numbers are handed the dialect; Sel_Boolean
    // builds its test without it. A kind not named here falls through to Sel_Boolean, so a new one
    // needs its own branch.
    if (kind == "text")
        c = Sel_Text("descrit", value, o, d);
    else if (kind == "listtext")
        c = Sel_ListText("descrit", value, o, d);
    else if (kind == "listnumber")
        c = Sel_ListNumber("disabled", "Inactivo", value.toLongLong(), o, d);
    else
        c = Sel_Boolean("disabled", value, o);
    QVERIFY(c.ok);
    QString where;
    // ApplyCriterion extends the text it is given. The statement below puts no blank after WHERE,
    // so the text has to begin with something that can follow the keyword directly.
    ApplyCriterion(where, c, "Nome", "e");
    QCOMPARE(f.codes("SELECT code FROM tbUsers WHERE" + where + " ORDER BY code"), expected);
}

void TestFinderDb::listStatement()
{
    FIXTURE();
    auto& c = f.c();
    const auto& d = c.dialect();
    // Ranges run on every backend: the "column" is a literal inside the range or not.
    CriterionOptions o;
    QString where;
    // 15 March lies between 1 and 31 March, and 14:45 below lies between 14:30 and 15:00, so these
    // two criteria hold for every row. Only the number range narrows the result, which also shows
    // that "e" joins with AND: with OR all four users would come back.
    ApplyCriterion(where, Sel_Date(d.DayLiteral(QDate(2010, 3, 15)), "Data", QDate(2010, 3, 1), QDate(2010, 3, 31), o, d),
                   "Data", "e");
    ApplyCriterion(where, Sel_Hora(d.DateLiteral(QDateTime(QDate(1900, 1, 1), QTime(14, 45))), "Hora", "14:30", "15:00", o, d),
                   "Hora", "e");
    // The lowest id is read because deleting rows need not reset the database's counter. With lo 5
    // the range is 5 to 6, the first two users inserted.
    const QString lo = c.Scalar("SELECT MIN(user_id) FROM tbUsers").toString();
    const QString hi = QString::number(lo.toInt() + 1);
    ApplyCriterion(where, Sel_Number("user_id", "Número", lo, hi, lo, hi, QString(), o), "Número", "e");
    QCOMPARE(f.codes("SELECT code FROM tbUsers WHERE" + where + " ORDER BY code"), (QStringList{"ana", "avila"}));
    // "Diferente" turns the range round: the day lies inside it, so no row is left. An SQL error
    // would show as an "<error" entry and not as an empty list.
    o.logica = "Diferente";
    QString outside;
    ApplyCriterion(outside, Sel_Date(d.DayLiteral(QDate(2010, 3, 15)), "Data", QDate(2010, 3, 1), QDate(2010, 3, 31), o, d),
                   "Data", "e");
    QCOMPARE(f.codes("SELECT code FROM tbUsers WHERE" + outside), QStringList());

    // The demonstration search of users: table statement, the definition's order, a clicked column.
    ListRequest r;
    r.pesquisaId = 1;
    r.tableName = "Utilizadores";
    r.user = "tester";
    // The window's restriction and the forced one are each put in brackets before AND joins them,
    // so an OR inside one could not reach into the other. The text is compared to the letter,
    // blanks included.
    r.strWhere = " (descrit Like ('%a%'))";
    r.forcedWhere = "disabled = 0";
    ListStatement s = AssembleListStatement(c, r);
    QVERIFY2(s.done(), qPrintable(s.message));
    QCOMPARE(s.tableName, QString("Utilizadores"));
    QCOMPARE(s.sql, QString("SELECT user_id, code, descrit, disabled, CASE WHEN disabled <> 0 THEN 'Não' ELSE 'Sim' END "
                            "as activo FROM tbUsers  WHERE ( (descrit Like ('%a%'))) AND (disabled = 0) ORDER BY descrit"));
    QCOMPARE(f.codes(s.sql), (QStringList{"ana", "avila"}));

    // The user's own sort rows replace the definition's; a clicked column goes first.
    c.Execute("INSERT INTO tbPesquisas_List_Order_UserDefaults (pesquisa_id, id, descrit, user_descrit) VALUES (1, 1, "
              "'activo', 'tester')");
    r.strWhere.clear();
    r.forcedWhere.clear();
    r.orderByCommand = "code";
    s = AssembleListStatement(c, r);
    QVERIFY(s.done());
    // The sort row names the alias activo, but the statement sorts by the expression behind it.
    // The clicked column stands before it, and the definition's descrit is gone.
    QVERIFY2(s.sql.endsWith(" ORDER BY  code,  CASE WHEN disabled <> 0 THEN 'Não' ELSE 'Sim' END"), qPrintable(s.sql));
    QCOMPARE(f.codes(s.sql), (QStringList{"ana", "avila", "rui", "ze"}));

    // No table row: no statement, and the listing stops.
    qv::test::ScopedPrompter sp;
    // The request is otherwise the one that has just worked, so the failure comes from the table's
    // name alone.
    r.tableName = "Inexistente";
    s = AssembleListStatement(c, r);
    QVERIFY(s.failed());
}

void TestFinderDb::listColumns()
{
    FIXTURE();
    auto& c = f.c();
    c.Execute("INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width) VALUES "
              "(1, 9, 'comissao_m', 1, 'Comissão', '#,##0.00', 'Number', 1200)");
    // The withheld column sits between others.
    c.Execute("UPDATE tbPesquisas_List SET id = id + 10 WHERE pesquisa_id = 1 AND id >= 1");
    // Two steps move each row up by one, 1 to 11 to 2 and 2 to 12 to 3, so no row lands on an id
    // its neighbour still holds. That frees id 1 for comissao_m, between code and descrit.
    c.Execute("UPDATE tbPesquisas_List SET id = id - 9 WHERE pesquisa_id = 1 AND id >= 11");
    c.Execute("INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1, 1, 'comissao_m')");
    c.Execute("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, name, width) VALUES (1, 'tester', "
              "'descrit', 4200)");
    QStringList asked;
    // Answers True for one policy code and notes each question as user and code run together, so
    // the test can also prove for whom the policy was asked. Here holding the policy withholds the
    // column.
    const PolicyCheck holds0060 = [&](const QString& user, const QString& code) {
        asked << user + code;
        return code == "#0060";
    };
    bool ok = false;
    QVector<ListColumn> cols = ReadListColumns(c, 1, "tester", holds0060, &ok);
    QVERIFY(ok);
    // Three of the four columns are left, so index 1 is now descrit, with the width saved for
    // tester.
    QCOMPARE(cols.size(), 3);
    QCOMPARE(cols[0].field, QString("code"));
    QCOMPARE(cols[1].width, 4200); // the user's width
    QCOMPARE(cols[2].caption, QString("Activo"));
    QCOMPARE(cols[2].align, 2);
    for (int i = 0; i < cols.size(); ++i)
        QCOMPARE(cols[i].position, i); // the columns after the withheld one close the gap
    QVERIFY(asked.contains("tester#0060"));
    // Another user without the policy sees all four columns, and descrit, now at index 2, has the
    // definition's 3500: the width saved for tester does not leak to others.
    cols = ReadListColumns(c, 1, "outro", [](const QString&, const QString&) { return false; }, &ok);
    QCOMPARE(cols.size(), 4);
    QCOMPARE(cols[2].width, 3500);
    QCOMPARE(cols[1].format, QString("#,##0.00"));
    QCOMPARE(cols[3].position, 3);
    // The user's own columns replace the definition's as a whole.
    c.Execute("INSERT INTO tbPesquisas_List_UserDefaults (pesquisa_id, id, descrit, user_descrit) VALUES (1, 0, "
              "'descrit', 'tester')");
    // One row of the user's own is enough to drop every column of the definition; the two lists
    // are not merged.
    cols = ReadListColumns(c, 1, "tester", holds0060, &ok);
    QCOMPARE(cols.size(), 1);
    QCOMPARE(cols[0].caption, QString("Nome"));
    // Search fields withhold more than columns.
    QVERIFY(FieldWithheld("origem_id", "u", [](const QString&, const QString& p) { return p == "#0056"; }, true));
    // The same field and the same policy: the last argument alone decides whether origem_id is
    // withheld.
    QVERIFY(!FieldWithheld("origem_id", "u", [](const QString&, const QString& p) { return p == "#0056"; }, false));
}

void TestFinderDb::conditions()
{
    FIXTURE();
    auto& c = f.c();
    c.Execute("INSERT INTO tbPesquisas_Conditions (pesquisa_id, id, image_id, field, type, valor) VALUES "
              "(1, 1, 3, 'disabled', 'Long', '1'), (1, 2, 2, 'code', 'String', 'ana'), (1, 3, 4, 'x', 'Other', 'v')");
    bool ok = false;
    const auto conds = ReadConditions(c, 1, &ok);
    QVERIFY(ok);
    QCOMPARE(conds.size(), 3);
    QCOMPARE(conds[0].imageId, 2);
    QCOMPARE(conds[0].value.typeId(), QMetaType::QString);
    // The database holds the value as text, and the Long type turns '1' into a 32-bit integer. The
    // type is checked separately because numeric variants of different widths can compare equal.
    QCOMPARE(conds[1].value, QVariant(qint32(1)));
    QCOMPARE(conds[1].value.typeId(), QMetaType::Int);
    bool good = true;
    // good starts as true, so the call itself has to report that Null is no value for a Long.
    ConditionValue("Long", qv::Null(), &good);
    QVERIFY(!good);
    // The text is read with a decimal comma: "2,5" becomes the float 2.5.
    QCOMPARE(ConditionValue("Single", "2,5", &good), QVariant(2.5f));
}

void TestFinderDb::sums()
{
    FIXTURE();
    auto rs = f.c().OpenRecordset("SELECT user_id, disabled, code FROM tbUsers ORDER BY user_id");
    QVERIFY(rs);
    // There are always three places. An empty spec keeps its place but stays invisible, so the
    // third sum is still found at index 2.
    std::array<SumSpec, 3> specs{SumSpec{"Total", "user_id", "#,##0.00"}, SumSpec{}, SumSpec{"Inactivos", "disabled", ""}};
    rs->MoveLast();
    rs->MoveFirst();
    SumsResult r = GetTotais(*rs, specs);
    QVERIFY(r.done());
    QVERIFY(r.sums[0].visible && !r.sums[1].visible && r.sums[2].visible);
    const qlonglong total = f.c().Scalar("SELECT SUM(user_id) FROM tbUsers").toLongLong();
    // The expected text has no thousands separator, so it holds while the ids add up to less than
    // 1000: ids 1 to 4 give "Total:  10,00".
    QCOMPARE(r.sums[0].caption, QString("Total:  %1,00").arg(total));
    QCOMPARE(r.sums[2].caption, QString("Inactivos:  1"));
    // Summing walks through the rows, and the list shares the record set, so the cursor has to be
    // back on the first row.
    QCOMPARE(rs->AbsolutePosition(), 1);
    // Null values are skipped.
    auto money = qv::db::Recordset::FromRows({"v"}, {{QVariant(0.1)}, {QVariant(0.2)}, {qv::Null()}, {QVariant(0.3)}});
    // 0.1, 0.2 and 0.3 give 0,60: the Null between them neither ends the sum nor makes it Null.
    r = GetTotais(*money, {SumSpec{"S", "v", "0.00"}, SumSpec{}, SumSpec{}});
    QCOMPARE(r.sums[0].caption, QString("S:  0,60"));
    // Empty result and a missing column.
    auto empty = f.c().OpenRecordset("SELECT user_id FROM tbUsers WHERE user_id < 0");
    // An empty result has its own flag, apart from the failure that a missing column causes below.
    QVERIFY(GetTotais(*empty, specs).emptyResult);
    rs->MoveFirst();
    QVERIFY(GetTotais(*rs, {SumSpec{"X", "missing", ""}, SumSpec{}, SumSpec{}}).failed());
    // The zero caption is written differently from a real sum: one blank and no colon.
    QCOMPARE(ZeroSumCaption("Total", "#,##0.00"), QString("Total 0,00"));
}

void TestFinderDb::saveDefaults()
{
    FIXTURE();
    auto& c = f.c();
    SearchDefaultsValues v;
    v.pesquisaId = 1;
    // The blanks are there on purpose: the row is looked up as 'tester' below, so the name must be
    // trimmed before it is stored.
    v.user = " tester ";
    v.autoexpand = true;
    v.logica = "Igual";
    v.paramet = "Nome";
    v.tabela = "Utilizadores";
    v.campo = "Inteiro";
    v.grupos = "ou";
    v.placement = QRect(100, 200, 9000, 7000);
    QString error;
    QVERIFY2(SaveDefaults_Pesquisas(c, v, &error), qPrintable(error));
    auto rs = c.OpenRecordset("SELECT * FROM tbPesquisas_UserDefaults WHERE pesquisa_id = 1 AND user_descrit = 'tester'");
    QVERIFY(rs && !rs->EOF_());
    QCOMPARE(rs->Value("autoexpand").toInt(), 1);
    QCOMPARE(rs->Value("autoselection").toInt(), 1);
    QCOMPARE(rs->Value("opcoes").toInt(), 0);
    QCOMPARE(rs->Value("grupos").toString(), QString("ou"));
    QCOMPARE(rs->Value("window_width").toInt(), 9000);
    // defaultColumns is still off, so the default table is not written and stays Null.
    QVERIFY(qv::IsNull(rs->Value("defaulttable")));
    // The clear's save: default columns on, placement off keeps the stored placement; blank text is "".
    v.placement.reset();
    v.defaultColumns = true;
    v.defaultTable = "Utilizadores";
    v.defaultWhere = "";
    v.paramet = "  ";
    QVERIFY(SaveDefaults_Pesquisas(c, v, &error));
    rs = c.OpenRecordset("SELECT * FROM tbPesquisas_UserDefaults WHERE pesquisa_id = 1");
    // The second save has to find the first one's row and update it; one more row would mean that
    // the user has two sets of defaults.
    QCOMPARE(rs->RecordCount(), 1);
    // Without a placement the window columns are left out of the UPDATE, so the 9000 of the first
    // save survives.
    QCOMPARE(rs->Value("window_width").toInt(), 9000);
    QCOMPARE(rs->Value("defaulttable").toString(), QString("Utilizadores"));
    // Null also reads as an empty string, so the text check below cannot tell the two apart: a
    // cleared restriction is stored as "", not as Null.
    QVERIFY(!qv::IsNull(rs->Value("defaultwhere")));
    QCOMPARE(rs->Value("defaultwhere").toString(), QString());
    QCOMPARE(rs->Value("paramet").toString(), QString());
    // The texts of the statements, insert without optional groups and update with both.
    SearchDefaultsValues b;
    // The texts fix the order in which values are bound. The insert has 12 placeholders, opcoes
    // among them.
    QCOMPARE(BuildSaveDefaults(b, false).sql,
             QString("INSERT INTO tbPesquisas_UserDefaults (pesquisa_id, user_descrit, autoexpand, autolimpar, "
                     "autoselection, ignorar, logica, paramet, tabela, campo, grupos, opcoes) VALUES (?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?)"));
    b.defaultColumns = true;
    b.placement = QRect(1, 2, 3, 4);
    // Here opcoes is a literal 0. The placeholders are 9 for the plain values, 4 for the
    // placement, 2 for the default columns and last 2 for the key, 17 in all, so a group added
    // before WHERE must bind its values before the key.
    QCOMPARE(BuildSaveDefaults(b, true).sql,
             QString("UPDATE tbPesquisas_UserDefaults SET autoexpand = ?, autolimpar = ?, autoselection = ?, ignorar = "
                     "?, logica = ?, paramet = ?, tabela = ?, campo = ?, grupos = ?, opcoes = 0, window_left = ?, "
                     "window_top = ?, window_width = ?, window_height = ?, defaultwhere = ?, defaulttable = ? WHERE "
                     "pesquisa_id = ? AND user_descrit = ?"));
}

void TestFinderDb::columnWidths()
{
    FIXTURE();
    auto& c = f.c();
    // Gives Empty when the user has no row for the column, which is how the test tells "not
    // written" from a stored width.
    auto width = [&](const QString& name) {
        return c.Scalar("SELECT width FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = 1 AND user_descrit = "
                        "'tester' AND name = ?",
                        {name});
    };
    QString error;
    // At the definition's width nothing is written; halves go to even; the print width is copied.
    QVERIFY2(SaveDefaults_ColumnsWidth(c, 1, "tester", {{"code", 1500}, {"descrit", 10.5}, {"activo", 11.5}, {"", 5}}, &error),
             qPrintable(error));
    QVERIFY(qv::IsEmpty(width("code")));
    // Both halves go to the even neighbour: 10.5 to 10 and 11.5 to 12. The entry with an empty
    // name is passed over without failing the save.
    QCOMPARE(width("descrit").toInt(), 10);
    QCOMPARE(width("activo").toInt(), 12);
    QCOMPARE(c.Scalar("SELECT width_print FROM tbPesquisas_Fields_UserDefaults WHERE name = 'descrit'").toInt(), 3000);
    // Widening back to the definition's width is saved.
    QVERIFY(SaveDefaults_ColumnsWidth(c, 1, "tester", {{"descrit", 3500}}, &error));
    // 3500 is the definition's width, but the user's row held 10. The comparison is with the
    // stored width when there is one; otherwise a user could not get back to the default.
    QCOMPARE(width("descrit").toInt(), 3500);
    // A stored Null width is treated as different and updated, and later columns are saved too.
    c.Execute("UPDATE tbPesquisas_Fields_UserDefaults SET width = NULL WHERE name = 'activo'");
    QVERIFY(SaveDefaults_ColumnsWidth(c, 1, "tester", {{"activo", 900}, {"code", 777}}, &error));
    // Null equals no width, so a plain comparison would skip this row; the save has to treat it as
    // changed and go on to code.
    QCOMPARE(width("activo").toInt(), 900);
    QCOMPARE(width("code").toInt(), 777);
}

void TestFinderDb::resetOwnsOnlyItsTransaction()
{
    FIXTURE();
    auto& c = f.c();
    auto count = [&] {
        return c.Scalar("SELECT COUNT(*) FROM tbPesquisas_UserDefaults WHERE user_descrit = 'tester'").toInt();
    };
    c.Execute("INSERT INTO tbPesquisas_UserDefaults (pesquisa_id, user_descrit, opcoes) VALUES (1, 'tester', 0)");
    c.Execute("INSERT INTO tbPesquisas_List_UserDefaults (pesquisa_id, id, descrit, user_descrit) VALUES (1, 0, 'code', 'tester')");
    // Inside a caller's transaction the reset neither commits nor ends it.
    QVERIFY(c.BeginTrans());
    bool insideRan = false;
    // The last argument is called during the reset, and the flag it sets shows both that it ran
    // and that the transaction was open at that moment.
    QVERIFY(ResetUserDefaults(c, 1, "tester", nullptr, [&] { insideRan = c.InTransaction(); }));
    QVERIFY(insideRan);
    QVERIFY(c.InTransaction());
    QCOMPARE(count(), 0);
    // The rows seem gone inside the transaction, yet the caller's rollback brings them back, which
    // could not happen if the reset had committed.
    QVERIFY(c.RollbackTrans());
    QCOMPARE(count(), 1);
    // On its own it begins and commits.
    QVERIFY(ResetUserDefaults(c, 1, "tester"));
    QVERIFY(!c.InTransaction());
    QCOMPARE(count(), 0);
    // Counted without a user: the definition ships no rows here, so the reset must have cleared
    // this table along with tbPesquisas_UserDefaults.
    QCOMPARE(c.Scalar("SELECT COUNT(*) FROM tbPesquisas_List_UserDefaults").toInt(), 0);
    QCOMPARE(UserDefaultTables().size(), 7);
}

void TestFinderDb::loadDefinition()
{
    FIXTURE();
    auto& c = f.c();
    // No policy is held, so no field is withheld and the counts below are those of the whole
    // definition.
    const PolicyCheck none = [](const QString&, const QString&) { return false; };
    LoadedDefinition d = LoadDefinition(c, "USERS01", "tester", 0, none);
    QVERIFY2(d.done(), qPrintable(d.message));
    QVERIFY(d.found);
    QCOMPARE(d.pesquisaId, 1);
    QCOMPARE(d.title, QString("Pesquisar Utilizadores"));
    QCOMPARE(d.primaryKey.toString(), QString("user_id"));
    QCOMPARE(d.fields.size(), 4);
    QCOMPARE(d.fields[0].key, QString("#1"));
    QCOMPARE(d.fields[0].caption, QString("Nome"));
    QCOMPARE(d.fields[0].listField, QString(" "));
    QCOMPARE(d.fields[3].toolTip(), QString("Boolean (disabled)"));
    QCOMPARE(d.tables.size(), 2);
    // Without a user row the defaults come from the definition, and fromUser tells the two apart.
    QVERIFY(d.defaults && !d.defaults->fromUser);
    QCOMPARE(d.defaults->width, 15000);
    QVERIFY(d.defaults->autoselection && !d.defaults->autoexpand);
    // The user's own search fields replace the definition's; a user row of defaults wins as a whole.
    c.Execute("INSERT INTO tbPesquisas_Parametros_UserDefaults (pesquisa_id, id, descrit, user_descrit) VALUES (1, 5, 'code', 'tester')");
    c.Execute("INSERT INTO tbPesquisas_UserDefaults (pesquisa_id, user_descrit, window_left, autoselection) VALUES (1, 'tester', 300, 0)");
    // The leading blank in the name must not hide the rows stored under 'tester'.
    d = LoadDefinition(c, "USERS01", " tester", 0, none);
    QCOMPARE(d.fields.size(), 1);
    QCOMPARE(d.fields[0].caption, QString("Código"));
    QVERIFY(d.defaults->fromUser);
    QCOMPARE(d.defaults->left, 300);
    // The user's row gives no height, and the result is the 11000 that a fresh DefaultsRow also
    // has. logica below stays Null and is not taken from the definition's row.
    QCOMPARE(d.defaults->height, 11000);
    QVERIFY(!d.defaults->autoselection);
    QVERIFY(qv::IsNull(d.defaults->logica));
    // The search's own row, by key or by id.
    auto byKey = OpenSearchRow(c, QStringLiteral("USERS01"));
    QVERIFY(byKey && !byKey->EOF_());
    QCOMPARE(byKey->Value(QStringLiteral("pesquisa_id")).toInt(), 1);
    auto byId = OpenSearchRow(c, 1);
    QVERIFY(byId && !byId->EOF_());
    QCOMPARE(byId->Value(QStringLiteral("chave")).toString(), QStringLiteral("USERS01"));
    // The key is looked up as plain text, quotes included, so it matches no row and cannot widen
    // the condition.
    QVERIFY(OpenSearchRow(c, QStringLiteral("USERS01' OR '1'='1"))->EOF_());
    // An unknown key keeps the window's id.
    d = LoadDefinition(c, "NOPE", "tester", 7, none);
    // Not found is not a failure: the id passed in, 7, comes back so the window keeps its search.
    QVERIFY(!d.found);
    QCOMPARE(d.pesquisaId, 7);
    // A picture named outside the program's Media folder is refused.
    c.Execute("INSERT INTO tbPesquisas_Images (pesquisa_id, id, descrit) VALUES (1, 1, '../../etc/passwd')");
    d = LoadDefinition(c, "USERS01", "tester", 0, none);
    // One bad picture name fails the whole load, and the list of files stays empty.
    QVERIFY(d.failed());
    QVERIFY(d.imageFiles.isEmpty());

    // Placement rules.
    DefaultsRow row;
    // The last two arguments are the width and height to fit into. Here the row's own placement is
    // used as it stands.
    QCOMPARE(*ComputePlacement(row, QVariant(1), true, -1, false, 20000, 12000), QRect(60, 60, 15000, 11000));
    DefaultsRow flat;
    flat.height = 0;
    // A height of 0 gives no placement at all, so a caller has to test the result before using it.
    QVERIFY(!ComputePlacement(flat, QVariant(0), true, 0, false, 20000, 12000));
    // In this call and the two below the size is worked out from the area. At 15360 the window
    // takes the full width; at 20000 it keeps 500 free on each side, leaving 19000; with the fifth
    // argument True it keeps 1600, leaving 16800.
    QCOMPARE(*ComputePlacement(row, QVariant(), true, 0, false, 15360, 12000), QRect(0, 0, 15360, 11550));
    QCOMPARE(*ComputePlacement(row, QVariant(), true, 0, false, 20000, 12000), QRect(500, 220, 19000, 11010));
    QCOMPARE(*ComputePlacement(row, QVariant(), true, 0, true, 20000, 12000), QRect(1600, 1000, 16800, 9450));
}

// A search field's list statement is stored in its definition: it runs as one read-only SELECT, so one that
// writes or holds a second statement is refused with the reason and writes nothing; every shipped field's fills.
void TestFinderDb::fieldListRunsReadOnly()
{
    FIXTURE();
    auto& c = f.c();
    const PolicyCheck none = [](const QString&, const QString&) { return false; };
    auto searches = c.OpenRecordset("SELECT chave FROM tbPesquisas WHERE chave IS NOT NULL ORDER BY pesquisa_id");
    QVERIFY(searches && searches->RecordCount() > 0);
    for (; !searches->EOF_(); searches->MoveNext()) {
        const LoadedDefinition d = LoadDefinition(c, searches->Value(0).toString(), "tester", 0, none);
        QVERIFY2(d.done(), qPrintable(d.message));
        for (const SearchField& field : d.fields) {
            QString why;
            // A field without a statement has no list to open and passes; for the others a failure
            // names the field and the reason.
            QVERIFY2(field.listSql.trimmed().isEmpty() || OpenFieldList(c, field, &why),
                     qPrintable(field.caption + ": " + why));
        }
    }
    SearchField field;
    field.listSql = "SELECT code FROM tbUsers ORDER BY code";
    QString why;
    auto rows = OpenFieldList(c, field, &why);
    QVERIFY2(rows, qPrintable(why));
    // All four users of the fixture, which is also the count that must still stand after the
    // refused statements.
    QCOMPARE(rows->RecordCount(), 4);
    // The second text begins with a valid SELECT, so a check of the first word alone would let it
    // through. Counting after each one shows that the DELETE did not run, not merely that an error
    // came back.
    for (const char* sql : {"DELETE FROM tbUsers", "SELECT code FROM tbUsers; DELETE FROM tbUsers"}) {
        field.listSql = sql;
        QVERIFY(!OpenFieldList(c, field, &why));
        QCOMPARE(why, QString("O comando SQL só pode ser uma única instrução SELECT."));
        QCOMPARE(c.Scalar("SELECT COUNT(*) FROM tbUsers").toInt(), 4);
    }
}

// The Q_OBJECT class is declared in this source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestFinderDb)
#include "tst_finderdb.moc"
