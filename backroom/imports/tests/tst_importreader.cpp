// The import file reader on real files: encodings, separators, quotes, cells, and every refusal with its line.
#include "importreader.h"
#include "qvvariant.h"
#include <QtTest>

using qv::imports::ReadImportFile;
using qv::imports::ReadResult;

namespace {
// Puts the bytes in a real file, since the reader takes a path and also judges the name. The
// directory is deleted on return, so the result has to hold its records without the file.
ReadResult readBytes(const QByteArray& bytes, const QString& name = QStringLiteral("f.csv"))
{
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return ReadResult();
    f.write(bytes);
    // Closing flushes the bytes to disk before the reader opens the same path.
    f.close();
    return ReadImportFile(path);
}

/** The record set as text: "h1|h2" then one line per row, cells "<null>" for Null. */
QString dump(const qv::db::RecordsetPtr& rs)
{
    if (!rs)
        return QStringLiteral("<none>");
    QStringList heads, out;
    for (int i = 0; i < rs->FieldCount(); ++i)
        heads << rs->FieldName(i);
    out << heads.join(u'|');
    // Walks the set with its own cursor, which is left past the last row.
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        QStringList cells;
        // Null and empty text are kept apart here, because the reader gives them different
        // meanings.
        for (int i = 0; i < rs->FieldCount(); ++i)
            cells << (qv::IsNull(rs->Value(i)) ? QStringLiteral("<null>") : rs->Value(i).toString());
        out << cells.join(u'|');
    }
    return out.join(u'\n');
}
} // namespace

class TstImportReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void noRecords();
    void bigFieldStopsEarly();
};

void TstImportReader::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Separators and line breaks inside quotes belong to the field, so the CR LF between b and c
    // comes through unchanged.
    QTest::newRow("utf8 bom, quoted separator and line break")
        << QByteArray("\xEF\xBB\xBFnome;obs\r\n\"Jos\xC3\xA9\";\"a;b\r\nc\"\r\n")
        << QStringLiteral("nome|obs\nJosé|a;b\r\nc");
    // A lone E9 byte is not valid UTF-8, so the file is read as windows-1252, where it is é. The
    // next row has no mark either but is valid UTF-8, and is read as that.
    QTest::newRow("windows-1252, comma, CR LF") << QByteArray("nome,loc\r\nJos\xE9,\xC9vora\r\n") << QStringLiteral("nome|loc\nJosé|Évora");
    QTest::newRow("utf8 without bom") << QByteArray("nome;loc\n\xC3\x89vora;x\n") << QStringLiteral("nome|loc\nÉvora|x");
    // One semicolon and one comma in the heading is a tie, so b,c stays a single heading.
    QTest::newRow("tie goes to semicolon") << QByteArray("a;b,c\n1;2,3\n") << QStringLiteral("a|b,c\n1|2,3");
    // Two commas beat one semicolon, and c;d stays one column.
    QTest::newRow("commonest wins") << QByteArray("a,b,c;d\n1,2,3;4\n") << QStringLiteral("a|b|c;d\n1|2|3;4");
    QTest::newRow("tab") << QByteArray("a\tb\n1\t2\n") << QStringLiteral("a|b\n1|2");
    // The comma lies inside quotes and is not counted, which leaves the semicolon as the only
    // candidate.
    QTest::newRow("separator only outside quotes") << QByteArray("\"a,b\";c\n1;2\n") << QStringLiteral("a,b|c\n1|2");
    QTest::newRow("no separator: one column") << QByteArray("nome\nAna\n") << QStringLiteral("nome\nAna");
    // Nothing between separators is Null, a quoted nothing is empty text, and 007 stays text with
    // its zeros.
    QTest::newRow("null, empty text, zeros kept") << QByteArray("a;b;c\n;\"\";007\n") << QStringLiteral("a|b|c\n<null>||007");
    // A quote opens a quoted field only as its first character; later it is plain text. Inside a
    // quoted field two quotes stand for one: z""w becomes z"w.
    QTest::newRow("quote inside unquoted field") << QByteArray("a;b\nx\"y;\"z\"\"w\"\n") << QStringLiteral("a|b\nx\"y|z\"w");
    // CR, LF and CR LF each end a line. In CR CR LF the first CR ends the heading and the rest is
    // an empty line, which is skipped.
    QTest::newRow("CR and LF line ends, empty lines skipped") << QByteArray("a;b\r\r\n1;2\r\n\n3;4\r") << QStringLiteral("a|b\n1|2\n3|4");
    QTest::newRow("headings verbatim") << QByteArray("Nome ;nome_completo\n1;2\n") << QStringLiteral("Nome |nome_completo\n1|2");
    // Columns without a heading are dropped at the right edge when no row has data in them.
    QTest::newRow("trailing empty columns dropped") << QByteArray("a;b;;\n1;2;;\n3;4;;\n") << QStringLiteral("a|b\n1|2\n3|4");
    QTest::newRow("no final line end") << QByteArray("a;b\n1;\"2\"") << QStringLiteral("a|b\n1|2");
}

void TstImportReader::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const ReadResult r = readBytes(bytes);
    QVERIFY2(!r.refused(), qPrintable(r.message));
    QCOMPARE(dump(r.records), expected);
}

void TstImportReader::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    const QString csv = QStringLiteral("f.csv");
    QTest::newRow("bad utf8 after bom") << QByteArray("\xEF\xBB\xBFnome\nAna\nJos\xE9\n") << csv << 3 << "UTF-8 válido";
    QTest::newRow("mixed encodings") << QByteArray("nome\n\xC3\x89vora\nJos\xE9\n") << csv << 3 << "mistura";
    // Byte 81 alone is not UTF-8 and has no character in windows-1252.
    QTest::newRow("byte 81") << QByteArray("nome\nA\x81\n") << csv << 2 << "byte 81";
    // The length is given because the constructor would otherwise stop at the zero byte.
    QTest::newRow("nul") << QByteArray("nome\nA\0B\n", 9) << csv << 2 << "nulos";
    QTest::newRow("utf-16") << QByteArray("\xFF\xFEn\0o\0") << csv << 1 << "UTF-16";
    // The content is plain text, so the name alone causes the refusal; the next row has a plain
    // name and is refused for its first bytes.
    QTest::newRow("xlsx name") << QByteArray("nome\nAna\n") << QStringLiteral("contactos.xlsx") << 1 << "folha de cálculo";
    QTest::newRow("zip content") << QByteArray("PK\x03\x04rest") << csv << 1 << "folha de cálculo";
    QTest::newRow("more fields") << QByteArray("a;b\n1;2\n1;2;3\n") << csv << 3 << "3 campos";
    QTest::newRow("fewer fields after a multi-line record") << QByteArray("a;b\n\"1\n1\";2\n9\n") << csv << 4 << "1 campos";
    // The line named is where the quote opened, not the end of the file where its absence is
    // noticed.
    QTest::newRow("open quote") << QByteArray("a;b\n1;2\n3;\"4\n5\n") << csv << 3 << "aspas";
    QTest::newRow("text after closing quote") << QByteArray("a;b\n1;\"2\"x\n") << csv << 2 << "depois das aspas";
    // Headings that differ only in case are repeats, since fields are looked up without regard to
    // case.
    QTest::newRow("repeated heading") << QByteArray("Nome;NOME\n1;2\n") << csv << 1 << "repetida";
    QTest::newRow("empty heading") << QByteArray("a;;b\n1;2;3\n") << csv << 1 << "sem nome";
    QTest::newRow("data under a dropped heading") << QByteArray("a;b;\n1;2;\n3;4;x\n") << csv << 1 << "sem nome";
}

void TstImportReader::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, line);
    QFETCH(QString, reason);
    const ReadResult r = readBytes(bytes, name);
    QVERIFY(r.refused());
    QVERIFY(!r.records);
    QCOMPARE(r.line, line);
    QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
    QVERIFY(r.message.startsWith(QStringLiteral("O ficheiro não foi importado: linha %1: ").arg(line)));
}

void TstImportReader::noRecords()
{
    // A file without data rows is not refused yet has no records, so a caller has to test both.
    QVERIFY(!readBytes(QByteArray()).refused());
    QVERIFY(!readBytes(QByteArray()).records);
    const ReadResult heading = readBytes("nome;apelido\r\n\r\n");
    QVERIFY(!heading.refused());
    QVERIFY(!heading.records);
}

void TstImportReader::bigFieldStopsEarly()
{
    QByteArray bytes("a;b\n1;\"");
    bytes += QByteArray(10 * 1024 * 1024, 'x');
    bytes += "\"\n";
    const ReadResult r = readBytes(bytes);
    QCOMPARE(r.line, 2);
    QVERIFY(r.reason.contains(QStringLiteral("32767")));
}

QTEST_GUILESS_MAIN(TstImportReader)
#include "tst_importreader.moc"
