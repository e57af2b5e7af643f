// The list statement's text rules: placeholders, sort text, condition and date range, quick-find queries.
#include "listsql.h"
#include <QtTest>

using namespace qv::workbench::listsql;

// Qt Test finds the private slots through moc and runs a slot such as sortText once per row that
// its sortText_data partner adds, so the two names must stay matched. placeholders and findQueries
// have no data partner and run once. The expected texts are compared character for character,
// doubled spaces included.
class TestListSql : public QObject {
    Q_OBJECT
private slots:
    void sortText_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("sqlOrder");
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QStringList{} << QString() << QString() << QString();
        // The key " b*2" comes out as "b*2", so keys are trimmed before they are joined.
        QTest::newRow("keys") << QStringList{"a", " b*2"} << QString() << QString() << " ORDER BY a, b*2";
        QTest::newRow("fixed only") << QStringList{} << "data DESC" << QString() << " ORDER BY data DESC";
        // Fixes the order of the three sources: the forced column, then the fixed order, then the
        // keys. The forced and fixed parts each bring an extra leading space, which belongs to the
        // expected text.
        QTest::newRow("all three") << QStringList{"nome"} << "tipo" << "chave"
                                   << " ORDER BY  chave,  tipo, nome";
        // NOME is not added because nome_union already contains it once case is ignored; a match
        // inside a longer name is enough.
        QTest::newRow("forced already there, other case")
            << QStringList{"nome_union"} << QString() << "NOME" << " ORDER BY nome_union";
        QTest::newRow("blank fixed order") << QStringList{"nome"} << "  " << QString() << " ORDER BY nome";
    }
    void sortText()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, sqlOrder);
        QFETCH(QString, forced);
        QFETCH(QString, expected);
        QCOMPARE(BuildSortText(keys, sqlOrder, forced), expected);
    }

    void condition_data()
    {
        QTest::addColumn<QString>("w");
        QTest::addColumn<QString>("f");
        QTest::addColumn<bool>("security");
        QTest::addColumn<QString>("r");
        QTest::addColumn<QString>("expected");
        // A blank forced condition counts as none, and the rights text "R" is ignored because
        // security is false.
        QTest::newRow("empty") << "" << " " << false << "R" << "";
        // With nothing to combine, the rights text comes back bare, without the surrounding spaces
        // that the other parts get.
        QTest::newRow("rights only") << "" << "" << true << "(R)" << "(R)";
        QTest::newRow("forced") << "" << "x=1" << false << "" << " (x=1) ";
        QTest::newRow("forced and rights") << "" << "x=1" << true << "(R)" << " (x=1) AND (R)";
        QTest::newRow("where") << "a=1" << "" << false << "" << " (a=1) ";
        QTest::newRow("where and rights") << "a=1" << "" << true << "(R)" << " (a=1) AND (R)";
        QTest::newRow("all") << "a=1" << "x=1" << true << "(R)" << " (a=1) AND (x=1) AND (R)";
        // Security switched on with an empty rights text must yield a condition that is false for
        // all rows, not drop the restriction.
        QTest::newRow("rights of a user without group") << "a=1" << "" << true << "" << " (a=1) AND (1 = 0)";
    }
    void condition()
    {
        QFETCH(QString, w);
        QFETCH(QString, f);
        QFETCH(bool, security);
        QFETCH(QString, r);
        QFETCH(QString, expected);
        QCOMPARE(BuildCondition(w, f, security, r), expected);
    }

    void placeholders()
    {
        // The apostrophe in O'5 is doubled inside and outside quotes alike, and [xi] stays because
        // this placeholder is matched with its case.
        QCOMPARE(ResolveXi("id = [Xi] AND x = '[Xi]' AND [xi]", "O'5"), QString("id = O''5 AND x = 'O''5' AND [xi]"));
        // An empty value leaves the placeholder standing instead of erasing it.
        QCOMPARE(ResolveXi("id = [Xi]", ""), QString("id = [Xi]"));
        // Unlike [Xi], this placeholder is found in any mix of case.
        QCOMPARE(ResolveCurrentUser("u = '[currentUSER]' OR v = '[CurrentUser]'", "d'a"),
                 QString("u = 'd''a' OR v = 'd''a'"));
        QStringList asked;
        // The fake reader logs its requests as "key|name", so the test can check both how a
        // placeholder is split and how often a setting is read.
        const SettingReader read = [&](const QString& key, const QString& name) {
            asked << key + "|" + name;
            return QVariant(QStringLiteral("v'1"));
        };
        QString w = "a = '[reg:HKEY_LOCAL_MACHINE\\K,A,B]' OR b = '[reg:HKEY_LOCAL_MACHINE\\K,A,B]' OR [REG:X,Y]";
        QVERIFY(ResolveReg(w, read, nullptr));
        // One entry for two identical placeholders shows that the setting is read once and put in
        // both places. The split is at the last comma: the key keeps "K,A" and the name is "B".
        QCOMPARE(asked, QStringList{"HKEY_LOCAL_MACHINE\\K,A|B"});
        // [REG:X,Y] stays untouched and is not an error, since the call above still returned true.
        QCOMPARE(w, QString("a = 'v''1' OR b = 'v''1' OR [REG:X,Y]"));
        QString missing = "a = [REG:HKEY_LOCAL_MACHINE\\K,A]";
        QString error;
        // A Null answer from the reader makes the whole call fail with a message, rather than
        // putting empty text into the condition.
        QVERIFY(!ResolveReg(missing, [](const QString&, const QString&) { return QVariant(QMetaType::fromType<std::nullptr_t>()); }, &error));
        QVERIFY(!error.isEmpty());
    }

    void dateRange_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("no range, no condition") << "" << "" << "" << "" << true;
        QTest::newRow("no range") << " (a=1) " << "" << "" << " WHERE  (a=1) " << true;
        // Dates are read day first, so 01-02-2024 is 1 February. The end is stretched to 23:59:59
        // so that rows stamped during the last day still fall in the range.
        QTest::newRow("both") << "" << "01-02-2024" << "03-02-2024"
                              << " WHERE  (d >= '2024-02-01 00:00:00' AND d <= '2024-02-03 23:59:59') " << true;
        // The existing condition gets parentheses of its own before the AND, so an OR inside it
        // could not loosen the date limit.
        QTest::newRow("end only, with condition") << " (a=1) " << "" << "03-02-2024"
                                                  << " WHERE   ( (a=1) ) AND (d <= '2024-02-03 23:59:59')" << true;
        // 01-01-1900 stands for "no date" and is written as null. A comparison with null is never
        // true in SQL, so this range selects no row.
        QTest::newRow("no date start") << "" << "01-01-1900" << "" << " WHERE  (d >= null) " << true;
        QTest::newRow("not a date") << "" << "abc" << "" << "" << false;
    }
    void dateRange()
    {
        QFETCH(QString, condition);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        QFETCH(bool, ok);
        QString c = condition;
        QString error;
        QCOMPARE(AddDateRange(c, "d", start, end, qv::db::Backend::SQLite, &error), ok);
        // When the dates are refused, the condition text is not compared, so the "not a date" row
        // leaves its expected column empty.
        if (ok)
            QCOMPARE(c, expected);
    }

    void findQueries()
    {
        const auto b = qv::db::Backend::SQLite;
        // The first argument picks the column kind: 0 is text, 1 a number and 2 a date in these
        // calls. The flag after the value chooses a pattern search over an exact one.
        QVERIFY(QuickFindQuery(1, "v", "n", "abc", false, b).matchesNothing);
        for (const char* notNumber : {"inf", "nan", "-Infinity"})
            QVERIFY2(QuickFindQuery(1, "v", "n", notNumber, false, b).matchesNothing, notNumber);
        // The NUL is joined on as a QChar because a plain C string literal would end at it.
        const FindQuery withNul = QuickFindQuery(0, "v", "t", QString("an") + QChar(0) + "a", false, b);
        QCOMPARE(withNul.sql, QString("SELECT * FROM v WHERE t = ?"));
        // The "no date" value matches nothing in a quick find, without even building a comparison
        // with null.
        QVERIFY(QuickFindQuery(2, "v", "d", "01-01-1900", false, b).matchesNothing);
        QVERIFY(QuickFindQuery(2, "v", "d", "32-13-2024", true, b).matchesNothing);
        // A decimal comma is accepted: "12,5" is bound as the number 12.5.
        const FindQuery number = QuickFindQuery(1, "v", "n", "12,5", false, b);
        QCOMPARE(number.sql, QString("SELECT * FROM v WHERE n = ?"));
        QCOMPARE(number.params, QVariantList{12.5});
        const FindQuery exact = QuickFindQuery(0, "v", "t", " D'Almeida ", false, b);
        QCOMPARE(exact.sql, QString("SELECT * FROM v WHERE t = ?"));
        // The outer spaces are gone but the apostrophe is not doubled, because the value travels
        // as a bound parameter and not as SQL text.
        QCOMPARE(exact.params, QVariantList{QString("D'Almeida")});
        // Outer spaces are trimmed, then each inner space becomes a %, so two spaces give two of
        // them.
        QCOMPARE(ContainsPattern(" ana  silva "), QString("%ana%%silva%"));
        QCOMPARE(QuickFindQuery(0, "v", "t", "ana silva", true, b).params, QVariantList{QString("%ana%silva%")});
        const auto pg = qv::db::Backend::PostgreSQL;
        // The cast lets ILIKE work on columns that are not text, and the empty ESCAPE makes a
        // backslash in the pattern an ordinary character.
        QCOMPARE(QuickFindQuery(0, "v", "t", "a%", true, pg).sql, QString("SELECT * FROM v WHERE (t)::text ILIKE ? ESCAPE ''"));
        // A reversed range such as z-a can match no character, so the search is answered as empty.
        QVERIFY(QuickFindQuery(0, "v", "t", "[z-a]", true, pg).matchesNothing);
        // The condition handed to the search window, in the T-SQL rendering.
        QCOMPARE(QuickFindSearchCondition(0, "nome", "D'Almeida", qv::db::Backend::TSql),
                 QString("nome LIKE '%D' + CHAR(39) + 'Almeida%'"));
        // The day-first input 07-03-2009 becomes 7 March, written year first.
        QCOMPARE(QuickFindSearchCondition(2, "data", "07-03-2009", qv::db::Backend::TSql),
                 QString("data = CONVERT(DATETIME,'2009-03-07 00:00:00',102)"));
    }
};

// QTEST_MAIN supplies main(). The class with Q_OBJECT sits in a .cpp file, so moc's output has to
// be included after it.
QTEST_MAIN(TestListSql)
#include "tst_listsql.moc"
