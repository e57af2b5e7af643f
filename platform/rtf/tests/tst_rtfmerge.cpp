// The merge engine: header fields in order, the repeating row per record, blanks when nothing repeats.
#include "rtfmerge.h"
#include "stringrtf.h"
#include <QTest>

using namespace qv::rtf;

// Checks of MergeRows, ReplaceFields and PlacedValues on short strings. Qt Test runs a slot once
// per row of the "_data" slot named after it, and each slot builds its own sets, so the order of
// the slots does not matter.
class TestRtfMerge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QString>("expected");
        // The repeating stretch here is "\row A<x>|<y>", from the first "\row" up to the second.
        // The second one stays behind the last copy, which is why each result ends in "\row T}".
        const QString table = QStringLiteral("{H\\row A<x>|<y>\\row T}");
        QTest::newRow("three records, consecutive rows") << table << QStringList{"<x>"} << 3 << true
                                                         << "{H\\row A1|a\\row A2|b\\row A3|c\\row T}";
        QTest::newRow("one record") << table << QStringList{"<x>"} << 1 << true << "{H\\row A1|a\\row T}";
        QTest::newRow("no record: row once, tokens blank") << table << QStringList{"<x>"} << 0 << false
                                                           << "{H\\row A_|_\\row T}";
        // With no "\row" before the marker there is nothing to repeat, even with two records: the
        // text stays single, its tokens are blanked and the result is false.
        QTest::newRow("marker in the first row") << "{A<x>|<y>\\row T}" << QStringList{"<x>"} << 2 << false
                                                 << "{A_|_\\row T}";
        // The mirrored case: a "\row" opens the row but none closes it, so it counts as not
        // repeating either.
        QTest::newRow("no row after the marker") << "{H\\row A<x>|<y>}" << QStringList{"<x>"} << 2 << false
                                                 << "{H\\row A_|_}";
        // Markers are tried in list order: "<z>" is absent, so "<Y>" decides, and it matches "<y>"
        // in any case. Both tokens of the row are still filled.
        QTest::newRow("later marker when the first is absent") << table << QStringList{"<z>", "<Y>"} << 2 << true
                                                               << "{H\\row A1|a\\row A2|b\\row T}";
        QTest::newRow("no marker at all") << table << QStringList{"<z>"} << 2 << false << "{H\\row A_|_\\row T}";
        // Unlike FillRepeatingRows, which goes on to later tables, this merge stops after the
        // first; the second "<x>" is left for the caller.
        QTest::newRow("only the first table repeats") << "{H\\row <x>\\row M\\row <x>\\row}" << QStringList{"<x>"} << 2
                                                      << true << "{H\\row 1\\row 2\\row M\\row _\\row}";
    }
    void rows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, markers);
        QFETCH(int, records);
        RowSet set;
        set.markers = markers;
        // A record's values pair with the tokens by position: the first goes to "<x>", the second
        // to "<y>".
        set.tokens = {QStringLiteral("<x>"), QStringLiteral("<y>")};
        set.blank = QStringLiteral("_");
        // Record 0 is "1" and "a", record 1 is "2" and "b", so a swapped record or column shows in
        // the expected text.
        for (int i = 0; i < records; ++i)
            set.records.append({QString::number(i + 1), QString(QChar(u'a' + i))});
        QTEST(MergeRows(text, set), "placed");
        // Tokens left outside the repeated row are blanked by the caller's later steps; here: second table.
        if (QTest::currentDataTag() == QLatin1String("only the first table repeats"))
            text = ReplaceString(text, u"<x>", u"_");
        QTEST(text, "expected");
    }

    void blankTokensOwnList()
    {
        // The statement blanks its marker "<tipo>" too, though no value replaces it in a copy.
        QString text = QStringLiteral("<tipo> <a>");
        RowSet set;
        set.markers = {QStringLiteral("<tipo>")};
        set.tokens = {QStringLiteral("<a>")};
        set.blankTokens = {QStringLiteral("<a>"), QStringLiteral("<tipo>")};
        QVERIFY(!MergeRows(text, set));
        // Three blanks: one for "<tipo>", the one that stood between the tokens, and one for
        // "<a>".
        QCOMPARE(text, QStringLiteral("   "));
    }

    void fieldsInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("long token before the one inside it") << "<<data>> <data>" << "D <data>";
        QTest::newRow("any case by default") << "<<DATA>>" << "D";
        // This field is declared case sensitive, so "<Valor>" stays and only the lower-case token
        // becomes 9.
        QTest::newRow("exact field keeps other cases") << "<Valor> <valor>" << "<Valor> 9";
        QTest::newRow("empty value leaves a blank") << "[<<vazio>>]" << "[ ]";
    }
    void fieldsInOrder()
    {
        QFETCH(QString, text);
        const QList<MergeField> fields{{QStringLiteral("<<data>>"), QStringLiteral("D")},
                                       {QStringLiteral("<valor>"), QStringLiteral("9"), Qt::CaseSensitive},
                                       {QStringLiteral("<<vazio>>"), QString()}};
        QTEST(ReplaceFields(text, fields), "expected");
    }

    // A value holding another field's token prints as it is: every merge step is one pass, and a merge of
    // several steps never searches what an earlier step placed.
    void insertedValuesNotSearched_data()
    {
        QTest::addColumn<QString>("merge");
        QTest::addColumn<QString>("expected");
        // StringRTF escapes the braces but leaves angle brackets alone, so the value still holds a
        // complete "<<morada>>" token that a second search would find.
        const QString value = StringRTF(QStringLiteral("<<morada>> }{"));
        QTest::newRow("fields") << "fields" << QStringLiteral("[%1|Rua]").arg(value);
        QTest::newRow("rows") << "rows" << QStringLiteral("{\\row %1|Rua\\row T}").arg(value);
        QTest::newRow("fields, then rows") << "steps" << QStringLiteral("[%1]{\\row 1|Rua\\row T}").arg(value);
        QTest::newRow("rows, then fields") << "steps reversed" << QStringLiteral("{\\row %1|Rua\\row T}[Rua]").arg(value);
    }
    void insertedValuesNotSearched()
    {
        QFETCH(QString, merge);
        const QString value = StringRTF(QStringLiteral("<<morada>> }{"));
        RowSet set;
        set.markers = {QStringLiteral("<<nome>>")};
        set.tokens = {QStringLiteral("<<nome>>"), QStringLiteral("<<morada>>")};
        QString text;
        if (merge == QLatin1String("fields")) {
            // The first field's value brings in a "<<morada>>" ahead of the template's own; only
            // the template's one may become "Rua".
            text = ReplaceFields(u"[<<nome>>|<<morada>>]", {{QStringLiteral("<<nome>>"), value}, {QStringLiteral("<<morada>>"), QStringLiteral("Rua")}});
        } else if (merge == QLatin1String("rows")) {
            text = QStringLiteral("{\\row <<nome>>|<<morada>>\\row T}");
            set.records = {{value, QStringLiteral("Rua")}};
            QVERIFY(MergeRows(text, set));
        } else if (merge == QLatin1String("steps")) {
            // The header's value holds the row marker and a row token: neither is found in it.
            PlacedValues held;
            // HoldFields puts marks in place of the values. With the value itself in the text, its
            // "<<morada>>" would be the first occurrence of the row marker, standing before any
            // "\row".
            text = ReplaceFields(u"[<<titulo>>]{\\row <<nome>>|<<morada>>\\row T}", held.HoldFields({{QStringLiteral("<<titulo>>"), value}}));
            set.markers = {QStringLiteral("<<morada>>")};
            set.records = {{QStringLiteral("1"), QStringLiteral("Rua")}};
            QVERIFY(MergeRows(text, held.HoldRows(set)));
            // Release comes after the last search step, since from here on the real values are
            // back in the text and their tokens could be found.
            text = held.Release(text);
        } else {
            PlacedValues held;
            text = QStringLiteral("{\\row <<nome>>|<<morada>>\\row T}[<<morada>>]");
            set.records = {{value, QStringLiteral("Rua")}};
            QVERIFY(MergeRows(text, held.HoldRows(set)));
            // The field replaced here has the same token that the row's value holds. The row still
            // carries a mark at this point, so only the "<<morada>>" behind the table turns into
            // "Rua".
            text = ReplaceFields(text, held.HoldFields({{QStringLiteral("<<morada>>"), QStringLiteral("Rua")}}));
            text = held.Release(text);
        }
        QTEST(text, "expected");
    }

    void placedValuesRelease()
    {
        PlacedValues held;
        QStringList marks;
        for (int i = 0; i < 40; ++i)
            marks << held.Hold(QString::number(i));
        // The expected text is "0-1-2" and so on up to 39: every mark must lead to its own value,
        // also once the index has two digits.
        QCOMPARE(held.Release(marks.join(u'-')), QStringList([] {
                     QStringList l;
                     for (int i = 0; i < 40; ++i)
                         l << QString::number(i);
                     return l;
                 }()).join(u'-'));
        // A value carrying mark characters cannot pass for a mark; an empty one is a blank.
        const QString forged = QString(QChar(0xE000)) + QChar(0xE010) + QChar(0xE001);
        const QString m = held.Hold(forged);
        // The three private-use characters come back as one "?" each, and the empty value adds the
        // final blank.
        QCOMPARE(held.Release(m + held.Hold(QString())), QStringLiteral("??? "));
        // A copy keeps what was held before it.
        PlacedValues copy = held;
        // The first mark was made by the original, the extra one by the copy; the copy must
        // resolve both.
        const QString extra = copy.Hold(u"novo");
        QCOMPARE(copy.Release(marks.first() + extra), QStringLiteral("0novo"));
    }
};

QTEST_APPLESS_MAIN(TestRtfMerge)
#include "tst_rtfmerge.moc"
