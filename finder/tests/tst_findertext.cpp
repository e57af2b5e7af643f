// The pure text of the search engine: statement routines, list statement assembly and criteria, with the
// exact T-SQL texts.
#include "criteria.h"
#include "listquery.h"
#include "prompter.h"
#include "qvvariant.h"
#include "sqltext.h"
#include "finderdata.h"
#include "recordopen.h"
#include "testsupport.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace qv::finder;
using qv::db::Backend;
using qv::db::Dialect;

class TestFinderText : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the _data function first and then runs the test of the same name once for each
    // row it added, so a new case needs only a new row there.
    void getValid_data();
    void getValid();
    void getCalcField_data();
    void getCalcField();
    void getCalcFieldEmptyArguments();
    void tselectAndTransf();
    void fillExact_data();
    void fillExact();
    void orderBy_data();
    void orderBy();
    void where_data();
    void where();
    void textCriteria_data();
    void textCriteria();
    void listCriteria_data();
    void listCriteria();
    void rangeCriteria();
    void booleanCriteria_data();
    void booleanCriteria();
    void joiningAndLines();
    void quotingPerBackend();
    void programFilesOnly();
    void keyLiterals();
};

void TestFinderText::getValid_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "SELECT a FROM t" << "WHERE a = 1" << "SELECT a FROM t WHERE a = 1";
    // The condition goes in before the UNION and again at the end, so both SELECTs are filtered.
    // The inserted copy has two blanks before it, the final one has one, and the exact comparison
    // depends on them.
    QTest::newRow("union") << "SELECT a FROM t UNION SELECT a FROM u" << "WHERE a = 1"
                           << "SELECT a FROM t  WHERE a = 1 UNION SELECT a FROM u WHERE a = 1";
    // UNION is found in either case and keeps the case it was written in.
    QTest::newRow("lower union") << "SELECT a FROM t union SELECT a FROM u" << "WHERE a = 1"
                                 << "SELECT a FROM t  WHERE a = 1 union SELECT a FROM u WHERE a = 1";
    // The joining blank is added even when there is nothing to join.
    QTest::newRow("empty condition") << "SELECT a FROM t" << "" << "SELECT a FROM t ";
    // The search works on plain text and does not look at quotes, so a UNION within a literal also
    // receives the condition.
    QTest::newRow("union in quotes") << "SELECT ' UNION ' FROM t" << "W" << "SELECT '  W UNION ' FROM t W";
    QTest::newRow("two unions") << "SELECT a FROM t UNION SELECT a FROM u UNION SELECT a FROM v" << "W"
                                << "SELECT a FROM t  W UNION SELECT a FROM u W UNION SELECT a FROM v W";
    // The condition is not trimmed: its own leading blank follows the joining one, which gives
    // two, and its trailing blank stays.
    QTest::newRow("list where") << "SELECT id FROM t" << " WHERE (x) " << "SELECT id FROM t  WHERE (x) ";
}

void TestFinderText::getValid()
{
    QFETCH(QString, statement);
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    QCOMPARE(GetValid(statement, condition), expected);
}

void TestFinderText::getCalcField_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    const QString s = "SELECT id, nome, preco * 1.23 as total, 'x,y' + nome AS etiqueta FROM t";
    // The result is the text between the comma before the column and its "as", leading blank
    // included: for total that is " preco * 1.23".
    QTest::newRow("calculated") << "total" << s << " preco * 1.23";
    QTest::newRow("capitals") << "TOTAL" << s << " preco * 1.23";
    // The comma in 'x,y' does not split the column, so the whole expression comes back.
    QTest::newRow("quoted comma") << "etiqueta" << s << " 'x,y' + nome";
    // Without an expression to return, as for a plain column or an alias that is not in the
    // statement, the alias itself comes back and can still be used as a column name.
    QTest::newRow("plain column") << "nome" << s << "nome";
    QTest::newRow("absent") << "valor" << s << "valor";
    // No comma comes before the first column, so its expression is not extracted and the alias is
    // returned.
    QTest::newRow("first column") << "dobro" << "SELECT preco * 2 as dobro, nome FROM t" << "dobro";
    // The first place where the alias text occurs decides, even within another word. Here "c" is
    // met in SELECT itself. In the two rows below, nome is met first in apelido_nome, which has no
    // expression, and then in nomex, whose expression a+b is returned.
    QTest::newRow("first occurrence in select") << "c" << "SELECT a, b as c FROM t" << "c";
    QTest::newRow("inside earlier name") << "nome" << "SELECT id, apelido_nome, c+d as nome FROM t" << "nome";
    QTest::newRow("other column's expression") << "nome" << "SELECT id, a+b as nomex, c+d as nome FROM t" << " a+b";
}

void TestFinderText::getCalcField()
{
    QFETCH(QString, alias);
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QCOMPARE(GetCalcField(alias, statement), expected);
}

void TestFinderText::getCalcFieldEmptyArguments()
{
    // The prompter collects the messages, so nothing waits for an answer and their order can be
    // compared: one for the missing field, then one for the missing statement.
    qv::test::ScopedPrompter sp;
    QCOMPARE(GetCalcField(QString(), "SELECT a FROM t"), QString());
    QCOMPARE(GetCalcField("a", QString()), QString());
    QCOMPARE(sp.p.messages(),
             (QStringList{"Não foi definido um campo para a determinação da string de retorno.",
                          "Não foi definido um command SQL para a determinação da string de retorno."}));
}

void TestFinderText::tselectAndTransf()
{
    QString a = "SELECT a FROM t";
    // TSelect edits the string it is given and also returns it, so both are checked. The argument
    // has to be a variable, and a caller that still needs the original statement must copy it
    // first.
    QCOMPARE(TSelect(a), QString("SELECT a , 'TEMP' AS Campo1 FROM t"));
    QCOMPARE(a, QString("SELECT a , 'TEMP' AS Campo1 FROM t"));
    // The extra column goes into both SELECTs, which keeps the number of columns equal, as a UNION
    // requires.
    QString b = "SELECT a FROM t UNION SELECT b FROM u";
    QCOMPARE(TSelect(b), QString("SELECT a , 'TEMP' AS Campo1 FROM t UNION SELECT b , 'TEMP' AS Campo1 FROM u"));
    // Only capital FROM is matched, so a statement in small letters comes back unchanged.
    QString c = "select a from t";
    QCOMPARE(TSelect(c), QString("select a from t"));
    // No word boundary is needed: the text goes in directly before the letters FROM, even in the
    // middle of a name.
    QString d = "SELECT XFROMY";
    QCOMPARE(TSelect(d), QString("SELECT X, 'TEMP' AS Campo1 FROMY"));
    QString e = "rua do carmo", f = " a  b ", g;
    QCOMPARE(Transf(e), QString("rua%do%carmo"));
    // One % replaces one blank, with no trimming or merging: the two blanks between a and b become
    // %%, and the edge blanks become % as well.
    QCOMPARE(Transf(f), QString("%a%%b%"));
    QCOMPARE(Transf(g), QString());
}

void TestFinderText::fillExact_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << "ab" << 5 << "ab   ";
    // A value that is too long is cut to one less than n: six characters with n = 5 leave four. A
    // value of exactly n characters is kept whole, as the next row shows.
    QTest::newRow("cut to n-1") << "abcdef" << 5 << "abcd";
    QTest::newRow("exact") << "abcde" << 5 << "abcde";
    QTest::newRow("invalid n") << "abc" << 0 << "";
}

void TestFinderText::fillExact()
{
    QFETCH(QString, value);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(FillExact(value, n), expected);
}

void TestFinderText::orderBy_data()
{
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "" << "";
    QTest::newRow("clicked only") << QStringList{} << "A" << " ORDER BY A";
    QTest::newRow("two terms") << QStringList{"A", "B"} << "" << " ORDER BY A,B";
    // The clicked column goes in front of the stored terms, so it becomes the main sort and the
    // others only break ties.
    QTest::newRow("clicked first") << QStringList{"A", "B"} << "C" << " ORDER BY  C, A,B";
    QTest::newRow("already sorted") << QStringList{"A", "B"} << "B" << " ORDER BY A,B";
    // The clicked name is looked for as text inside the terms, ignoring case. Since nome is part
    // of nome_completo it counts as already sorted, and the order stays as it was.
    QTest::newRow("part of a name") << QStringList{"nome_completo"} << "nome" << " ORDER BY nome_completo";
    QTest::newRow("case-insensitive") << QStringList{"Nome"} << "nome" << " ORDER BY Nome";
    QTest::newRow("blank clicked") << QStringList{"A"} << "  " << " ORDER BY A";
}

void TestFinderText::orderBy()
{
    QFETCH(QStringList, terms);
    QFETCH(QString, clicked);
    QFETCH(QString, expected);
    QCOMPARE(BuildOrderBy(terms, clicked), expected);
}

void TestFinderText::where_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("expected");
    // A forced condition made only of blanks counts as none, so no empty WHERE () is produced.
    QTest::newRow("none") << "" << "  " << "";
    QTest::newRow("forced only") << "" << "a = 1" << " WHERE (a = 1)";
    QTest::newRow("criteria only") << " (b = 2)" << "" << " WHERE ( (b = 2)) ";
    // Criteria and forced condition each get their own brackets. An OR among the criteria
    // therefore cannot bypass the forced condition, because AND applies to the whole group.
    QTest::newRow("both") << " (b = 2)" << "a = 1" << " WHERE ( (b = 2)) AND (a = 1)";
}

void TestFinderText::where()
{
    QFETCH(QString, criteria);
    QFETCH(QString, forced);
    QFETCH(QString, expected);
    QCOMPARE(BuildWhere(criteria, forced), expected);
    // The statement is followed by one blank even when the WHERE text is empty, so the first row
    // expects two blanks before ORDER BY.
    QCOMPARE(BuildListStatement("SELECT a FROM t", BuildWhere(criteria, forced), " ORDER BY a"),
             "SELECT a FROM t " + expected + " ORDER BY a");
}

void TestFinderText::textCriteria_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("logica");
    QTest::addColumn<bool>("ignorar");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("line");
    // The fragment ends with one bracket more than it opens, because ApplyCriterion writes the
    // opening one. With ignorar on, blanks become %, so "ana silva" also finds "ana maria silva".
    // The line for the user shows * and the text as typed.
    QTest::newRow("any equal") << "Qualquer Parte" << "Igual" << true << "ana silva"
                               << "nome Like ('%ana%silva%'))" << "  =  *ana silva*";
    QTest::newRow("any not") << "Qualquer Parte" << "Diferente" << true << "ana"
                             << "nome Not Like ('%ana%'))" << "  <>  *ana*";
    // For T-SQL an apostrophe is taken out of the literal and joined back as CHAR(39), while the
    // line keeps d'Ávila.
    QTest::newRow("start") << "Parte Inicial" << "Igual" << true << "d'Ávila"
                           << "nome Like ('d' + CHAR(39) + 'Ávila%'))" << "  =  d'Ávila*";
    // With ignorar off, the blank inside the text stays a blank and must match as such.
    QTest::newRow("start not") << "Parte Inicial" << "Diferente" << false << "a b"
                               << "nome Not Like ('a b%'))" << "  <>  a b*";
    QTest::newRow("end") << "Parte Final" << "Igual" << true << "x" << "nome Like ('%x'))" << "  =  *x";
    QTest::newRow("end not") << "Parte Final" << "Diferente" << true << "x" << "nome Not Like ('%x'))" << "  <>  *x";
    // A whole-value search compares with = and keeps the edge blanks, although ignorar is on.
    QTest::newRow("whole keeps blanks") << "Inteiro" << "Igual" << true << " Porto " << "nome=' Porto ')"
                                        << "  =   Porto ";
    QTest::newRow("whole not") << "Inteiro" << "Diferente" << true << "Porto" << "nome<>'Porto')" << "  <>  Porto";
    // An unknown mode falls back to an any-part search for equality, even though the logic given
    // is Diferente.
    QTest::newRow("other mode") << "Outro" << "Diferente" << true << "a" << "nome Like ('%a%'))" << "  =  *a*";
    // The logic is compared with its capital letter: "igual" is not "Igual" and so gives the
    // negated form.
    QTest::newRow("other logic") << "Qualquer Parte" << "igual" << true << "a" << "nome Not Like ('%a%'))"
                                 << "  <>  *a*";
    QTest::newRow("blank text") << "Qualquer Parte" << "Igual" << true << "   " << "" << "";
    QTest::newRow("edge blanks to %") << "Qualquer Parte" << "Igual" << true << " a " << "nome Like ('%%a%%'))"
                                      << "  =  * a *";
    // The NUL character is dropped from the SQL fragment only. The line for the user still carries
    // it.
    QTest::newRow("NUL removed") << "Parte Inicial" << "Igual" << true << QString("an") + QChar(0) + "a"
                                 << "nome Like ('ana%'))" << QString("  =  an") + QChar(0) + "a*";
}

void TestFinderText::textCriteria()
{
    QFETCH(QString, campo);
    QFETCH(QString, logica);
    QFETCH(bool, ignorar);
    QFETCH(QString, typed);
    QFETCH(QString, fragment);
    QFETCH(QString, line);
    CriterionOptions o;
    o.campo = campo;
    o.logica = logica;
    o.ignorar = ignorar;
    const Criterion c = Sel_Text("nome", typed, o, Dialect(Backend::TSql));
    // Rows with an empty expected fragment stand for a criterion that must be refused, so a single
    // column covers both outcomes.
    QCOMPARE(c.ok, !fragment.isEmpty());
    QCOMPARE(c.fragment, fragment);
    QCOMPARE(c.lineTail, line);
}

void TestFinderText::listCriteria_data()
{
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("logica");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("data");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("line");
    QTest::newRow("text any") << false << "Igual" << "Lis" << 0LL << "distrito Like ('%Lis%'))" << "  =  *Lis*";
    QTest::newRow("text quote") << false << "Igual" << "d'Ouro" << 0LL << "distrito Like ('%d' + CHAR(39) + 'Ouro%'))"
                                << "  =  *d'Ouro*";
    // Unlike typed text, blanks picked from a list are a real value. Two blanks become %% and the
    // any-part search adds one % on each side, four in all.
    QTest::newRow("blanks are a value") << false << "Igual" << "  " << 0LL << "distrito Like ('%%%%'))" << "  =  *  *";
    // A numeric list compares the number stored with the item, here 3, and shows the item's text,
    // Activo, to the user.
    QTest::newRow("number") << true << "Diferente" << "Activo" << 3LL << "distrito <> 3)" << "  <>  Activo";
    // Data 0 means the item has no number of its own, so the next row compares the field with the
    // item's text as a quoted literal.
    QTest::newRow("number equal") << true << "Igual" << "Activo" << 3LL << "distrito = 3)" << "  =  Activo";
    QTest::newRow("data 0 by text") << true << "Igual" << "O'Neil" << 0LL << "distrito = 'O' + CHAR(39) + 'Neil')"
                                    << "  =  O'Neil";
}

void TestFinderText::listCriteria()
{
    QFETCH(bool, number);
    QFETCH(QString, logica);
    QFETCH(QString, text);
    QFETCH(qlonglong, data);
    QFETCH(QString, fragment);
    QFETCH(QString, line);
    CriterionOptions o;
    o.logica = logica;
    const Dialect t(Backend::TSql);
    const Criterion c = number ? Sel_ListNumber("distrito", text, data, o, t) : Sel_ListText("distrito", text, o, t);
    QVERIFY(c.ok);
    QCOMPARE(c.fragment, fragment);
    QCOMPARE(c.lineTail, line);
}

void TestFinderText::rangeCriteria()
{
    const Dialect t(Backend::TSql);
    CriterionOptions o;
    // Igual means inside the range with both days included. Both bounds carry the time 00:00:00.
    Criterion c = Sel_Date("data_inicio", "Data", QDate(2010, 3, 1), QDate(2010, 3, 31), o, t);
    QCOMPARE(c.fragment, QString("(data_inicio >= CONVERT(DATETIME,'2010-03-01 00:00:00', 102)) AND (data_inicio <= "
                                 "CONVERT(DATETIME,'2010-03-31 00:00:00', 102)))"));
    QString w;
    // With w still empty the joining word is left out of both the statement and the line. The
    // second call finds a criterion there, so its line starts with "(ou) ".
    QCOMPARE(ApplyCriterion(w, c, "Data", "ou"), QString("Data  >=  01-03-2010  e  Data  <=  31-03-2010"));
    QCOMPARE(w, QString(" ((data_inicio >= CONVERT(DATETIME,'2010-03-01 00:00:00', 102)) AND (data_inicio <= "
                        "CONVERT(DATETIME,'2010-03-31 00:00:00', 102)))"));
    QCOMPARE(ApplyCriterion(w, c, "Data", "ou").left(16), QString("(ou) Data  >=  0"));
    o.logica = "Diferente";
    // Diferente turns the range inside out: strictly before the first day or strictly after the
    // last. The joining word in the line changes from e to ou accordingly.
    c = Sel_Date("d", "Data", QDate(2010, 3, 1), QDate(2010, 3, 31), o, t);
    QCOMPARE(c.fragment, QString("(d < CONVERT(DATETIME,'2010-03-01 00:00:00', 102)) OR (d > "
                                 "CONVERT(DATETIME,'2010-03-31 00:00:00', 102)))"));
    QCOMPARE(c.lineTail, QString("  <  01-03-2010  ou  Data  >  31-03-2010"));

    o.logica = "Igual";
    // Times are completed to hh:mm:ss, so 14:30 becomes 14:30:00 and 9:05:07 becomes 09:05:07, and
    // are set on 1900-01-01, the date SQL Server gives a time without one. The bounds are used in
    // the order given, even when the first is later.
    c = Sel_Hora("hora", "Hora", "14:30", "9:05:07", o, t);
    QCOMPARE(c.fragment, QString("(hora >= CONVERT(DATETIME,' 1900-01-01 14:30:00 ', 103)) AND (hora <= "
                                 "CONVERT(DATETIME,' 1900-01-01 09:05:07 ',103)))"));
    QCOMPARE(c.lineTail, QString("  >=  14:30:00  e  Hora  <=  09:05:07"));
    o.logica = "Diferente";
    c = Sel_Hora("hora", "Hora", "14:30", "15:00", o, t);
    QCOMPARE(c.fragment, QString("(hora < CONVERT(DATETIME,' 1900-01-01 14:30:00 ',103)) OR (hora > "
                                 "CONVERT(DATETIME,' 1900-01-01 15:00:00 ',103)))"));
    QString error;
    // An empty bound refuses the criterion and fills the error text. The error argument is
    // optional, as the next call shows.
    QVERIFY(!Sel_Hora("hora", "Hora", "", "15:00", o, t, &error).ok);
    QVERIFY(!error.isEmpty());
    QVERIFY(!Sel_Hora("hora", "Hora", "abc", "15:00", o, t).ok);

    o.logica = "Igual";
    // The first pair of texts goes into the statement with the decimal comma changed to a point,
    // 20,5 to 20.5. The second pair is what the user reads, shown unchanged when the format is
    // empty.
    c = Sel_Number("valor", "Valor", "10", "20,5", "10,00", "20,50", QString(), o);
    QCOMPARE(c.fragment, QString("((valor) >= 10 ) AND ((valor) <= 20.5 ))"));
    QCOMPARE(c.lineTail, QString("  >=  10,00  e  Valor  <=  20,50"));
    o.logica = "Diferente";
    // With a format the line shows the numbers in that format instead: 1234,5 becomes 1.234,5 and
    // 2 becomes 2,0.
    c = Sel_Number("valor", "Valor", "1234,5", "2", "1.234,50", "2,00", "#,##0.0", o);
    QCOMPARE(c.fragment, QString("((valor) < 1234.5 ) OR ((valor) > 2 ))"));
    QCOMPARE(c.lineTail, QString("  <  1.234,5  ou  Valor  >  2,0"));
    // Only numbers reach the statement.
    QVERIFY(!Sel_Number("valor", "Valor", "1); DROP TABLE t; --", "2", "x", "2", QString(), o).ok);
    // Floating-point parsers may accept words such as inf and nan, but in a statement they would
    // stand as bare names, so they have to be refused too.
    for (const char* notNumber : {"inf", "-inf", "nan", "infinity", "NaN"})
        QVERIFY2(!Sel_Number("valor", "Valor", notNumber, "2", "x", "2", QString(), o).ok, notNumber);
}

void TestFinderText::booleanCriteria_data()
{
    QTest::addColumn<QString>("logica");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("line");
    // Yes is tested as <> 0, so a field that stores -1 for true matches as well as one that stores
    // 1.
    QTest::newRow("equal yes") << "Igual" << "Sim" << "activo <> 0)" << "  =  Sim";
    QTest::newRow("equal no") << "Igual" << "Não" << "activo = 0)" << "  =  Não";
    // Negation swaps the operator in the statement, while the line keeps the user's choice behind
    // <>.
    QTest::newRow("not yes") << "Diferente" << "Sim" << "activo = 0)" << "  <>  Sim";
    QTest::newRow("not no") << "Diferente" << "Não" << "activo <> 0)" << "  <>  Não";
}

void TestFinderText::booleanCriteria()
{
    QFETCH(QString, logica);
    QFETCH(QString, choice);
    QFETCH(QString, fragment);
    QFETCH(QString, line);
    CriterionOptions o;
    o.logica = logica;
    const Criterion c = Sel_Boolean("activo", choice, o);
    QCOMPARE(c.fragment, fragment);
    QCOMPARE(c.lineTail, line);
    QVERIFY(!Sel_Boolean("activo", "", o).ok);
}

void TestFinderText::joiningAndLines()
{
    const Dialect t(Backend::TSql);
    CriterionOptions o;
    QString w;
    QCOMPARE(ApplyCriterion(w, Sel_Text("nome", "ana", o, t), "Nome", "ou"), QString("Nome  =  *ana*"));
    o.campo = "Inteiro";
    o.logica = "Diferente";
    QCOMPARE(ApplyCriterion(w, Sel_Text("localidade", "Porto", o, t), "Localidade", "ou"),
             QString("(ou) Localidade  <>  Porto"));
    // The options are shared between calls, so they are reset here to drop Inteiro and Diferente
    // from the step before.
    o = CriterionOptions();
    QCOMPARE(ApplyCriterion(w, Sel_Boolean("activo", "Sim", o), "Activo", "e"), QString("(e) Activo  =  Sim"));
    // Fragments are joined in the order they were added, without outer brackets. SQL applies AND
    // before OR, so the last two conditions bind together here.
    QCOMPARE(w, QString(" (nome Like ('%ana%')) OR (localidade<>'Porto') AND (activo <> 0)"));
    // A criterion that cannot be completed changes nothing.
    const QString before = w;
    QCOMPARE(ApplyCriterion(w, Sel_Text("nome", " ", o, t), "Nome", "e"), QString());
    QCOMPARE(w, before);
}

void TestFinderText::quotingPerBackend()
{
    CriterionOptions o;
    o.campo = "Parte Inicial";
    // The same criterion on SQLite doubles the apostrophe, since CHAR(39) joined with + is the
    // T-SQL form.
    const Criterion c = Sel_Text("nome", "d'Ávila", o, Dialect(Backend::SQLite));
    QVERIFY(c.ok);
    QVERIFY(!c.fragment.contains("CHAR(39)"));
    QVERIFY(c.fragment.contains("d''Ávila"));
    // SqlText trims the value before quoting it, and a Null becomes an empty literal, not the word
    // null.
    QCOMPARE(SqlText(" a'b ", Dialect(Backend::TSql)), QString("'a' + CHAR(39) + 'b'"));
    QCOMPARE(SqlText(" a'b ", Dialect(Backend::PostgreSQL)), QString("'a''b'"));
    QCOMPARE(SqlText(qv::Null(), Dialect(Backend::TSql)), QString("''"));
    QCOMPARE(SqlNumber("12,5"), QString("12.5"));
    // Text that is not a finite number becomes the bare word null, so the statement remains valid
    // SQL and the typed text never enters it.
    QCOMPARE(SqlNumber("x"), QString("null"));
    QCOMPARE(SqlNumber("inf"), QString("null"));
    QCOMPARE(SqlNumber("nan"), QString("null"));
    QCOMPARE(SqlText(QString("a") + QChar(0) + "b", Dialect(Backend::PostgreSQL)), QString("'ab'"));
    QCOMPARE(SqlNumber(QVariant()), QString("null"));
}

void TestFinderText::programFilesOnly()
{
    QTemporaryDir program;
    // ProgramFile resolves against this folder. Only Media is created, not the icon, so the checks
    // below show that a path is returned without the file having to exist.
    qputenv("QV_PROGRAM_DIR", program.path().toUtf8());
    QDir(program.path()).mkpath("Media");
    QCOMPARE(ProgramFile("Media", "icone.bmp"), program.path() + "/Media/icone.bmp");
    QCOMPARE(ProgramFile("Media", "sub\\icone.bmp"), program.path() + "/Media/sub/icone.bmp");
    // A name that climbs out of the folder or starts at the root gives an empty string instead of
    // a path.
    QCOMPARE(ProgramFile("Media", "../../etc/passwd"), QString());
    QCOMPARE(ProgramFile("Media", "/etc/passwd"), QString());
    qv::test::ScopedPrompter sp;
    QVERIFY(!OpenHelpFile("../outside.chm"));
    QVERIFY(OpenHelpFile("ajuda.pdf"));
    // Only one entry is recorded: the refused file outside the folder was never shown. Help files
    // are looked up in the program folder itself, not in Media.
    QCOMPARE(sp.p.shown.size(), 1);
    QCOMPARE(sp.p.shown.first().text, program.path() + "/ajuda.pdf");
    // The variable belongs to the whole process, so it is removed before the next test runs.
    qunsetenv("QV_PROGRAM_DIR");
}

void TestFinderText::keyLiterals()
{
    const Dialect t(Backend::TSql);
    // A numeric key is written bare and a text key is quoted by the dialect's rules, so the
    // literal suits either type of key column.
    QCOMPARE(KeyLiteral(15, t), QString("15"));
    QCOMPARE(KeyLiteral("A'1", t), QString("'A' + CHAR(39) + '1'"));
    // The key condition reaches both SELECTs of the union, as with GetValid. It starts with a
    // blank of its own, hence three blanks before the first WHERE and two before the last.
    QCOMPARE(OneRecordQuery("SELECT id FROM t UNION SELECT id FROM u", "id", 7, t),
             QString("SELECT id FROM t   WHERE id = 7 UNION SELECT id FROM u  WHERE id = 7"));
}

QTEST_MAIN(TestFinderText)
#include "tst_findertext.moc"
