// The template routines: token replace, split, repeating rows, and the bytes of written documents.
#include "documentwriter.h"
#include "rtfreader.h"
#include "rtftemplate.h"
#include "stringrtf.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::rtf;

namespace {

// A file that cannot be opened gives a text no expected document equals, so the comparison fails
// and shows the reason instead of passing as an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A failing check returns from this helper only: the test is marked as failed, but the calling
// slot runs on. The file is closed on return, so the caller can open the path at once.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

} // namespace

// Covers the routines one by one on short strings, then the bytes DocumentWriter puts on disk, and
// last the whole way from template file to text read back. Slots that touch files use a temporary
// folder of their own, which is removed when the slot ends.
class TestRtfTemplate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("expected");
        QTest::newRow("any case, every occurrence") << "Caro <<NOME>> e <<nome>>." << "<<nome>>" << "Ana" << false
                                                    << "Caro Ana e Ana.";
        QTest::newRow("accented letters in any case") << u"<<ÇÃO>>"_qs << u"<<ção>>"_qs << "x" << false << "x";
        // The search goes on behind the inserted "x<<a>>", so two tokens give two replacements and
        // the loop ends.
        QTest::newRow("value holding its token") << "<<a>>-<<a>>" << "<<a>>" << "x<<a>>" << false << "x<<a>>-x<<a>>";
        QTest::newRow("empty value leaves a blank") << "a<<t>>b" << "<<t>>" << "" << false << "a b";
        QTest::newRow("empty text") << "" << "<<t>>" << "v" << false << "";
        QTest::newRow("empty find") << "a<<t>>" << "" << "v" << false << "a<<t>>";
        // The closing ">>" belongs to the token, so "<<data>>" does not match at the start of
        // "<<data_p>>".
        QTest::newRow("no token inside a longer one") << "<<data_p>> <<data>>" << "<<data>>" << "1" << false
                                                      << "<<data_p>> 1";
        // The match at 0 uses up two letters; the search resumes at 2, where a single "a" is left,
        // hence "ba".
        QTest::newRow("left to right, no overlap") << "aaa" << "aa" << "b" << false << "ba";
        QTest::newRow("exact case") << "<<t>> <<T>>" << "<<t>>" << "v" << true << "v <<T>>";
    }
    void replace()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceString(text, find, value, exact ? Qt::CaseSensitive : Qt::CaseInsensitive), expected);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("prolog");
        QTest::addColumn<QString>("body");
        // "\pard" begins with "\par", so the cut falls right before it. The blank before the
        // closing brace stays in the body, because trimming stops at the brace and does not resume
        // after it is cut.
        QTest::newRow("split inside pard, brace cut") << R"({\rtf1 X\pard A\par })" << true << R"({\rtf1 X)"
                                                      << R"(\pard A\par )";
        QTest::newRow("capitals") << R"({\rtf1 X\PAR A})" << true << R"({\rtf1 X)" << R"(\PAR A)";
        QTest::newRow("brace then CR LF") << "{\\rtf1 X\\par A}\r\n" << true << R"({\rtf1 X)" << R"(\par A)";
        // Five characters follow the brace: CR, LF, blank, NUL and LF. All are dropped before the
        // brace is looked for; a NUL that stopped the trimming would leave the brace in the body.
        QTest::newRow("blanks and NUL after the brace") << u"{\\rtf1 X\\par A}\r\n \u0000\n"_qs << true << R"({\rtf1 X)"
                                                        << R"(\par A)";
        // Without a closing brace the trailing CR LF is still dropped.
        QTest::newRow("line break without brace") << "{\\rtf1 X\\par A\r\n" << true << R"({\rtf1 X)" << R"(\par A)";
        // Two braces end the text and just one is cut, so the inner group stays balanced.
        QTest::newRow("inner braces stay") << R"({\rtf1 X\par {A}})" << true << R"({\rtf1 X)" << R"(\par {A})";
        QTest::newRow("no par") << R"({\rtf1 X})" << false << "" << "";
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, prolog);
        QFETCH(QString, body);
        TemplateParts parts;
        // In the "no par" case the parts are not written, so the freshly built, empty strings are
        // what the next two checks compare.
        QCOMPARE(SplitTemplate(text, &parts), ok);
        QCOMPARE(parts.prolog, prolog);
        QCOMPARE(parts.body, body);
    }

    void rows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("tables");
        const QStringList two{QStringLiteral("1"), QStringLiteral("2")};
        // The stretch copied is "\row R <<recibo_no>> Y"; the second "\row" is not part of it and
        // appears once, before "Z".
        QTest::newRow("byte-exact vector") << R"(\par X\row R <<recibo_no>> Y\row Z)" << "<<recibo_no>>" << two
                                           << R"(\par X\row R 1 Y\row R 2 Y\row Z)" << 1;
        QTest::newRow("marker in capitals") << R"(\par X\row R <<RECIBO_NO>> Y\row Z)" << "<<recibo_no>>" << two
                                            << R"(\par X\row R 1 Y\row R 2 Y\row Z)" << 1;
        // The marker is found in any case but "\row" is not, so "\ROW" does not bound a row.
        QTest::newRow("row word matched with case") << R"(\par X\ROW R <<m>> Y\ROW Z)" << "<<m>>" << two
                                                    << R"(\par X\ROW R <<m>> Y\ROW Z)" << 0;
        // After the first table the search resumes at its closing "\row". The next marker's
        // nearest "\row" is the one after "b", so "b" is not repeated.
        QTest::newRow("two tables, same records") << R"(a\row <<m>>\row b\row <<m>>\row c)" << "<<m>>" << two
                                                  << R"(a\row 1\row 2\row b\row 1\row 2\row c)" << 2;
        QTest::newRow("marker twice in one row") << R"(x\row <<m>>-<<m>>\row y)" << "<<m>>" << two
                                                 << R"(x\row 1-1\row 2-2\row y)" << 1;
        // The first copy keeps a literal "<<m>>" that came from its value. Searching from the
        // start of the text again would find it and fill the row once more.
        QTest::newRow("value holding the marker") << R"(x\row <<m>>\row y)" << "<<m>>"
                                                  << QStringList{QStringLiteral("<<m>>"), QStringLiteral("b")}
                                                  << R"(x\row <<m>>\row b\row y)" << 1;
        QTest::newRow("first row of the first table") << R"(\par <<m>>\row y)" << "<<m>>" << two
                                                      << R"(\par <<m>>\row y)" << 0;
        // The second "\row" stands before the marker but none follows, so the stretch is not
        // closed and the text stays.
        QTest::newRow("after the last table") << R"(x\row a\row <<m>> z)" << "<<m>>" << two << R"(x\row a\row <<m>> z)"
                                              << 0;
        // The second marker has the first table's closing "\row" before it and none after it,
        // which ends the loop with one table counted.
        QTest::newRow("text after a filled table stays") << R"(x\row <<m>>\row y <<m>>)" << "<<m>>" << two
                                                         << R"(x\row 1\row 2\row y <<m>>)" << 1;
        QTest::newRow("no records") << R"(x\row <<m>>\row y)" << "<<m>>" << QStringList() << R"(x\row <<m>>\row y)"
                                    << 0;
    }
    void rows()
    {
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QFETCH(int, tables);
        QList<int> seenTables;
        // The callback receives a fresh copy for each record. Replacing every occurrence in it is
        // what makes the row with two markers come out as "1-1" and "2-2".
        const int filled = FillRepeatingRows(text, marker, int(values.size()), [&](int table, int record, QString copy) {
            seenTables << table;
            return ReplaceString(copy, marker, values.at(record));
        });
        QCOMPARE(text, expected);
        QCOMPARE(filled, tables);
        // The merge runs once per table and record: two tables with two values make four calls,
        // and no records make none.
        QCOMPARE(seenTables.size(), tables * values.size());
    }

    // A row without its closing "\row": no repeating row, but a user whose rule runs it to the end sees it.
    void openRow()
    {
        const QString text = QStringLiteral(R"(x\row <<m>> tail)");
        const RowSpan span = FindRepeatingRow(text, u"<<M>>");
        QVERIFY(!span.found());
        // "x" is at 0, "\row" starts at 1, a blank is at 5 and the marker starts at 6. A search
        // from 7 therefore misses it.
        QCOMPARE(span.start, qsizetype(1));
        QCOMPARE(span.end(), text.size());
        QCOMPARE(span.marker, qsizetype(6));
        QVERIFY(FindRepeatingRow(text, u"<<m>>", 7).marker < 0);
    }

    void document_data()
    {
        // An index into the layouts array of document(): 0 is Mailing, 1 is Letters and 2 is
        // Copies. Both lists must keep the same order.
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("prolog");
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<QByteArray>("bytes");
        const QStringList body2{QStringLiteral(R"(\pard A\par )"), QStringLiteral(R"(\pard A\par )")};
        // In this layout the first letter follows the prolog directly, while the mailing layout
        // puts a CR LF between them. The page break stands between letters and not after the last.
        QTest::newRow("personalised letters, two")
            << 1 << R"({\rtf1 X)" << body2 << QByteArray("{\\rtf1 X\\pard A\\par \\page\r\n\\pard A\\par \r\n}\r\n");
        QTest::newRow("personalised letters, one")
            << 1 << R"({\rtf1 X)" << body2.mid(1) << QByteArray("{\\rtf1 X\\pard A\\par \r\n}\r\n");
        // With no letter, the brace closes the prolog without a line break before it.
        QTest::newRow("personalised letters, none") << 1 << R"({\rtf1 X)" << QStringList() << QByteArray("{\\rtf1 X}\r\n");
        QTest::newRow("mailing, three letters")
            << 0 << "{P" << QStringList{"\\par 1", "\\par 2", "\\par 3"}
            << QByteArray("{P\r\n\\par 1\\page\r\n\\par 2\\page\r\n\\par 3\r\n}\r\n");
        // Here the page break has a blank on both sides, which the byte comparison would notice if
        // lost.
        QTest::newRow("copies, two") << 2 << "{P" << QStringList{"\\par 1", "\\par 2"}
                                     << QByteArray("{P\r\n\\par 1 \\page \r\n\\par 2\r\n}\r\n");
        QTest::newRow("unescaped euro and others") << 0 << "{P" << QStringList{u"\\par € - 1,50 ç Ł"_qs}
                                                   << QByteArray("{P\r\n\\par \x80 - 1,50 \xe7 \\u321?\r\n}\r\n");
    }
    void document()
    {
        QFETCH(int, layout);
        QFETCH(QString, prolog);
        QFETCH(QStringList, letters);
        QFETCH(QByteArray, bytes);
        const DocumentWriter::Layout layouts[] = {DocumentWriter::Layout::Mailing(), DocumentWriter::Layout::Letters(),
                                                  DocumentWriter::Layout::Copies()};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.doc"));
        // At 500 bytes the old file is longer than any expected document, so a tail left behind
        // would show in the comparison.
        writeAll(path, QByteArray(500, 'x')); // an earlier document is emptied
        DocumentWriter w(layouts[layout]);
        // open() returns a FileError, which is true on failure, so success is the negated form;
        // the write calls and finish() return true on success.
        QVERIFY(!w.open(path));
        QVERIFY(w.writeProlog(prolog));
        for (const QString& letter : letters)
            QVERIFY(w.writeLetter(letter));
        QVERIFY(w.finish());
        QCOMPARE(qsizetype(w.letters()), letters.size());
        QCOMPARE(readAll(path), bytes);

        // The same letters written in pieces give the same bytes.
        DocumentWriter pieces(layouts[layout]);
        QVERIFY(!pieces.open(path));
        pieces.writeProlog(prolog);
        for (const QString& letter : letters) {
            // Three characters end inside a control word: "\par 1" is written as "\pa" and "r 1".
            // The writer must join the pieces without adding anything between them.
            pieces.appendToLetter(QStringView(letter).left(3));
            pieces.appendToLetter(QStringView(letter).mid(3));
            pieces.endLetter();
        }
        QVERIFY(pieces.finish());
        QCOMPARE(readAll(path), bytes);
    }

    void fileErrors()
    {
        QTemporaryDir dir;
        QString text = QStringLiteral("kept");
        QCOMPARE(ReadTemplate(dir.filePath(QStringLiteral("none.doc")), &text).number, 53);
        // The path exists but is a folder, not a regular file, so it counts as not found (53) and
        // not as permission denied.
        QCOMPARE(ReadTemplate(dir.path(), &text).number, 53);
        QCOMPARE(text, QStringLiteral("kept"));

        // A folder with the document's name makes opening for writing fail even where the user has
        // full rights.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Carta.doc")));
        DocumentWriter w;
        QCOMPARE(w.open(dir.filePath(QStringLiteral("Carta.doc"))).number, 70);
        // After the failed open both calls must report failure, and error() must still give the 70
        // of that open.
        QVERIFY(!w.writeLetter(u"x"));
        QVERIFY(!w.finish());
        QCOMPARE(w.error().number, 70);
        QCOMPARE(w.open(dir.filePath(QStringLiteral("missing/Carta.doc"))).number, 76);
        QCOMPARE(WriteDocument(dir.filePath(QStringLiteral("Carta.doc")), u"x").number, 70);
    }

    // Every byte of a Windows-1252 template, unassigned ones included, reaches the document unchanged.
    void templateBytesRoundTrip()
    {
        QTemporaryDir dir;
        QByteArray all;
        // Values 1 to 255, so 255 bytes; NUL is left out. The size check below expects one UTF-16
        // unit for each byte.
        for (int b = 1; b < 256; ++b)
            all += char(b);
        writeAll(dir.filePath(QStringLiteral("t.doc")), all);
        QString text;
        QVERIFY(!ReadTemplate(dir.filePath(QStringLiteral("t.doc")), &text));
        QCOMPARE(text.size(), all.size());
        QVERIFY(!WriteDocument(dir.filePath(QStringLiteral("o.doc")), text));
        // WriteDocument ends the text with a CR LF of its own, the only difference from the
        // template's bytes.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("o.doc"))), all + "\r\n");
    }

    // A template file through every routine: read, split, merge with escaped values and rows, write, read back.
    void letterRoad()
    {
        QTemporaryDir dir;
        const QString tpl = dir.filePath(QStringLiteral("Aviso.doc"));
        // The first "<<nome>>" stands before "\pard" and so falls into the prolog, which is not
        // merged: it must reach the document as it is. The second is in capitals to exercise the
        // search in any case.
        writeAll(tpl, "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}<<nome>>\\pard\\f0 Caro <<NOME>>, cora\xe7\xe3o\\par\r\n"
                      "\\trowd\\cellx900 N.\\cell\\row\\trowd\\cellx900 <<recibo_no>>\\cell\\row\\pard Fim\\par\r\n}\r\n");
        QString text;
        QVERIFY(!ReadTemplate(tpl, &text));
        TemplateParts parts;
        QVERIFY(SplitTemplate(text, &parts));

        struct Letter {
            QString name;
            QStringList receipts;
        };
        // The first name needs escaping for its braces and backslash, and the second receipt holds
        // the row marker itself, which must be printed and not filled again.
        const QList<Letter> letters{{u"Jo\u00e3o {Bloco\\B}"_qs, {QStringLiteral("R1"), QStringLiteral("<<recibo_no>>")}},
                                    {QStringLiteral("Ana"), {QStringLiteral("R3")}}};
        const QString out = dir.filePath(QStringLiteral("Reports.doc"));
        DocumentWriter w(DocumentWriter::Layout::Mailing());
        QVERIFY(!w.open(out));
        QVERIFY(w.writeProlog(parts.prolog));
        for (const Letter& l : letters) {
            // The value is escaped before it is placed; doing it on the merged body would escape
            // the template's own control words as well.
            QString body = ReplaceString(parts.body, u"<<nome>>", StringRTF(l.name));
            QCOMPARE(FillRepeatingRows(body, u"<<recibo_no>>", int(l.receipts.size()),
                                       [&](int, int k, QString row) {
                                           return ReplaceString(row, u"<<recibo_no>>", StringRTF(l.receipts.at(k)));
                                       }),
                     1);
            QVERIFY(w.writeLetter(body));
        }
        QVERIFY(w.finish());

        // Merged values carry "ã" as \'e3, while the template's own text keeps the raw bytes. The
        // body retains the CR LF before its cut brace, so the writer's own CR LF makes two before
        // the final brace.
        const QByteArray expected =
            "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}<<nome>>\r\n"
            "\\pard\\f0 Caro Jo\\'e3o \\{Bloco\\\\B\\}, cora\xe7\xe3o\\par\r\n"
            "\\trowd\\cellx900 N.\\cell\\row\\trowd\\cellx900 R1\\cell\\row\\trowd\\cellx900 <<recibo_no>>\\cell"
            "\\row\\pard Fim\\par\r\n\\page\r\n"
            "\\pard\\f0 Caro Ana, cora\xe7\xe3o\\par\r\n"
            "\\trowd\\cellx900 N.\\cell\\row\\trowd\\cellx900 R3\\cell\\row\\pard Fim\\par\r\n\r\n"
            "}\r\n";
        const QByteArray bytes = readAll(out);
        QCOMPARE(bytes, expected);
        // Latin-1 maps each byte to the same unit, which suits the accented bytes used here.
        // "\cell\row" reads as one break, and the two breaks after the first "Fim" come from
        // "\par" and "\page".
        QCOMPARE(ToPlainText(QString::fromLatin1(bytes)),
                 u"<<nome>>Caro Jo\u00e3o {Bloco\\B}, cora\u00e7\u00e3o\r\nN.\r\nR1\r\n<<recibo_no>>\r\nFim\r\n\r\n"
                 "Caro Ana, cora\u00e7\u00e3o\r\nN.\r\nR3\r\nFim\r\n"_qs);
    }
};

QTEST_GUILESS_MAIN(TestRtfTemplate)
#include "tst_rtftemplate.moc"
