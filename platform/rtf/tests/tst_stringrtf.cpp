// Escaping values for RTF, and reading RTF back as plain text.
#include "rtfreader.h"
#include "stringrtf.h"
#include <QRandomGenerator>
#include <QTest>

using qv::rtf::FragmentToPlainText;
using qv::rtf::StringRTF;
using qv::rtf::ToPlainText;

// Two tables of cases pin the exact output of StringRTF and of ToPlainText, and a third joins the
// two directions: a value is escaped and then read back both alone and inside a small document.
// Each _data slot fills the rows that the slot of the same name fetches by column name, so a
// renamed column must change in both. The last slot has no table; it feeds the reader random input
// built from RTF's own characters and checks the size of the result.
class TestStringRtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rtf");
        QTest::newRow("plain") << "abc" << "abc";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks stay") << "   " << "   ";
        QTest::newRow("path and braces") << R"(C:\Docs\{Ana})" << R"(C:\\Docs\\\{Ana\})";
        QTest::newRow("accents lower hex") << u"ação"_qs << R"(a\'e7\'e3o)";
        QTest::newRow("euro and ordinals") << u"€ºªÉ"_qs << R"(\'80\'ba\'aa\'c9)";
        QTest::newRow("outside the code page") << u"Łódź"_qs << R"(\u321?\'f3d\u378?)";
        QTest::newRow("above 32767 is negative") << u"\uFB01"_qs << R"(\u-1279?)";
        // U+1F600 is the UTF-16 pair D83D DE00, so each half is written by itself: 55357 - 65536 =
        // -10179 and 56832 - 65536 = -8704.
        QTest::newRow("surrogate pair gives two") << u"\U0001F600"_qs << R"(\u-10179?\u-8704?)";
        QTest::newRow("CR LF") << "Rua A\r\nLote 2" << "Rua A\\par\r\nLote 2";
        QTest::newRow("LF CR is one break") << "a\n\rb" << "a\\par\r\nb";
        QTest::newRow("lone LF") << "a\nb" << "a\\par\r\nb";
        QTest::newRow("lone CR") << "a\rb" << "a\\par\r\nb";
        QTest::newRow("two LF are two breaks") << "a\n\nb" << "a\\par\r\n\\par\r\nb";
        QTest::newRow("trailing break") << "a\r\n" << "a\\par\r\n";
        // The CR LF after \par ends the control word; with the digit directly behind it, \par1
        // would read as a parameter.
        QTest::newRow("digit after break stays text") << "a\n1" << "a\\par\r\n1";
        QTest::newRow("tab then digit") << "\t-5" << "\\tab -5";
        QTest::newRow("controls dropped") << u"a\u0001b\u007Fc\u0085d\u0000e"_qs << "abcde";
    }
    void escape()
    {
        QFETCH(QString, text);
        QFETCH(QString, rtf);
        QCOMPARE(StringRTF(text), rtf);
    }

    void read_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("not RTF stays as is") << R"(Nota {simples} \par aqui)" << R"(Nota {simples} \par aqui)";
        QTest::newRow("blank before the header") << "\r\n {\\rtf1 a}" << "a";
        QTest::newRow("header and tables skipped")
            << R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red255\green0\blue0;})"
               R"({\stylesheet{\s0 Normal;}}{\info{\title T\'edtulo}}\pard\f0\fs20 Ol\'e1\par })"
            << "Olá\r\n";
        // One blank after a control word is its delimiter and vanishes, so of the two after \b0
        // only the second is text.
        QTest::newRow("parameters and delimiters") << R"({\rtf1\fs24 a\b1 b\b0  c\li-720 d})" << "ab cd";
        QTest::newRow("escaped symbols") << R"({\rtf1 \\ \{ \} a\~b\-c\_d})" << u"\\ { } a\u00A0bc-d"_qs;
        QTest::newRow("starred destinations")
            << R"({\rtf1 a{\*\generator Riched20;}b{\*\unknown {x}y}c})" << "abc";
        // The six characters after "\bin6 " are }{}}\' and must be skipped as data. The next }
        // therefore closes \objdata, and c still stands in the \object group, whose own text is
        // expected in the result.
        QTest::newRow("picture and binary")
            << "{\\rtf1 a{\\pict\\pngblip 89504e47}b{\\object{\\*\\objdata \\bin6 }{}}\\'zz}c}" << "abc";
        QTest::newRow("code page 1250") << R"({\rtf1\ansi\ansicpg1250 \'b9\'e6})" << u"ąć"_qs;
        QTest::newRow("unknown code page reads as 1252") << R"({\rtf1\ansicpg99999 \'e7})" << u"ç"_qs;
        QTest::newRow("unicode with fallback") << R"({\rtf1 \u321?\'f3d\u378\'3f!})" << u"Łódź!"_qs;
        QTest::newRow("uc0 and uc2") << R"({\rtf1\uc0\u321 a{\uc2\u322\'3f\'3fb}})" << u"Łałb"_qs;
        QTest::newRow("fallback ends at a group") << R"({\rtf1\uc3\u321{x}y})" << u"Łxy"_qs;
        QTest::newRow("surrogate pair") << R"({\rtf1 \u-10179?\u-8704?})" << u"\U0001F600"_qs;
        QTest::newRow("breaks") << R"({\rtf1 a\par b\line c\page d\sect e})" << "a\r\nb\r\nc\r\nd\r\ne";
        // Four \cell give four breaks; \row adds none.
        QTest::newRow("table rows")
            << R"({\rtf1 \trowd\cellx1000\cellx2000 A\cell B\cell\row C\cell D\cell\row})" << "A\r\nB\r\nC\r\nD\r\n";
        QTest::newRow("tab and quotes") << R"({\rtf1 a\tab b \ldblquote c\rdblquote  \emdash})"
                                        << u"a\tb \u201Cc\u201D \u2014"_qs;
        QTest::newRow("raw line ends ignored, backslash-newline breaks") << "{\\rtf1 a\r\nb\\\nc}" << "ab\r\nc";
        QTest::newRow("stray closing braces") << R"({\rtf1 a}}}b{)" << "ab";
        QTest::newRow("cut inside an escape") << R"({\rtf1 a\'e)" << "a";
        QTest::newRow("cut after a backslash") << "{\\rtf1 a\\" << "a";
        QTest::newRow("cut inside the font table") << R"({\rtf1{\fonttbl{\f0 Ari)" << "";
        // The \bin count runs far past the end of the input, so everything after a is swallowed.
        QTest::newRow("huge parameters") << R"({\rtf1\fs99999999999999999 a\bin99999999999999 b})" << "a";
    }
    void read()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, text);
        QCOMPARE(ToPlainText(rtf), text);
    }

    // What StringRTF writes, in a document or alone, reads back as the value.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        // A column of its own, because reading back turns every kind of break into CR LF and
        // dropped controls do not return.
        QTest::addColumn<QString>("expected");
        QTest::newRow("address") << u"Rua D. João V, 3º {Bloco\\B}"_qs << u"Rua D. João V, 3º {Bloco\\B}"_qs;
        QTest::newRow("leading blanks") << "  x  " << "  x  ";
        QTest::newRow("lines") << "a\nb\r\nc\rd\n\re\r\n" << "a\r\nb\r\nc\r\nd\r\ne\r\n";
        QTest::newRow("tab and digits") << "1\t-2\t3" << "1\t-2\t3";
        QTest::newRow("outside the code page") << u"Łódź € \U0001F600 ﬁ"_qs << u"Łódź € \U0001F600 ﬁ"_qs;
        QTest::newRow("controls dropped") << u"a\u0002b"_qs << "ab";
        QTest::newRow("empty") << "" << "";
    }
    void roundTrip()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QString rtf = StringRTF(value);
        QCOMPARE(FragmentToPlainText(rtf), expected);
        // The blank after \f0 is the delimiter, so leading blanks of the value survive; the
        // closing \par accounts for the extra CR LF.
        QCOMPARE(ToPlainText(u"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\pard\\f0 "_qs + rtf + u"\\par }"_qs),
                 expected + u"\r\n"_qs);
    }

    // Random mixes of RTF's own characters: the reader ends, and never gives more than it read.
    void readerAlwaysEnds()
    {
        const QString alphabet = QStringLiteral("{}\\'*uc0123456789-abinparowcel ?\r\n\x80\xe7");
        // The fixed seed gives the same inputs on every run, so a failing one can be repeated.
        QRandomGenerator rng(4711);
        for (int round = 0; round < 3000; ++round) {
            QString s = QStringLiteral("{\\rtf1 ");
            const int len = int(rng.bounded(60));
            for (int k = 0; k < len; ++k)
                s += alphabet.at(int(rng.bounded(alphabet.size())));
            QVERIFY2(FragmentToPlainText(s).size() <= 2 * s.size(), qPrintable(s));
        }
    }
};

QTEST_GUILESS_MAIN(TestStringRtf)
#include "tst_stringrtf.moc"
