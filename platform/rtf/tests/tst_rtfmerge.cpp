// The merge engine: header fields in order, the repeating row per record, blanks when nothing repeats.
#include "rtfmerge.h"
#include <QTest>

using namespace qv::rtf;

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
        const QString table = QStringLiteral("{H\\row A<x>|<y>\\row T}");
        QTest::newRow("three records, consecutive rows") << table << QStringList{"<x>"} << 3 << true
                                                         << "{H\\row A1|a\\row A2|b\\row A3|c\\row T}";
        QTest::newRow("one record") << table << QStringList{"<x>"} << 1 << true << "{H\\row A1|a\\row T}";
        QTest::newRow("no record: row once, tokens blank") << table << QStringList{"<x>"} << 0 << false
                                                           << "{H\\row A_|_\\row T}";
        QTest::newRow("marker in the first row") << "{A<x>|<y>\\row T}" << QStringList{"<x>"} << 2 << false
                                                 << "{A_|_\\row T}";
        QTest::newRow("no row after the marker") << "{H\\row A<x>|<y>}" << QStringList{"<x>"} << 2 << false
                                                 << "{H\\row A_|_}";
        QTest::newRow("later marker when the first is absent") << table << QStringList{"<z>", "<Y>"} << 2 << true
                                                               << "{H\\row A1|a\\row A2|b\\row T}";
        QTest::newRow("no marker at all") << table << QStringList{"<z>"} << 2 << false << "{H\\row A_|_\\row T}";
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
        set.tokens = {QStringLiteral("<x>"), QStringLiteral("<y>")};
        set.blank = QStringLiteral("_");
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
        QCOMPARE(text, QStringLiteral("   "));
    }

    void fieldsInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("long token before the one inside it") << "<<data>> <data>" << "D <data>";
        QTest::newRow("any case by default") << "<<DATA>>" << "D";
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
};

QTEST_APPLESS_MAIN(TestRtfMerge)
#include "tst_rtfmerge.moc"
