// The printed documents: the print dialog's escaping, the statement (repeated row, "<doc_no>", amounts),
// the transfer's tokens by case, the receipt's copy label and sums, the sales document's copies and labels,
// and what the builders tell the user when the setting, the template or the output fails.
#include "../../common/tests/capturereporter.h"
#include "documents.h"
#include "ledgerfixture.h"
#include "rtfreader.h"
#include "textfile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using namespace qv::ledger;
using namespace ledgertest;

namespace {

// An open failure returns a marker text instead of an empty array, so a comparison with expected
// output fails and shows the reason in the diff.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Creates the parent folders first, because QFile does not create them. QVERIFY returns from this
// helper alone: after a failed open the calling test is marked as failed but carries on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

/** A table whose second row repeats: header row, the marker row, closing text. */
const QString kTable = QStringLiteral("{H\\row R<data>|<origem>|<entidade>|<ref>|<doc_no>|<debito>|<credito>|<saldo>\\row T}");

// Builds one statement row of nine cells, in the order the merge reads them by position. The type
// and number cells share one token, <doc_no>, which is why nine cells fill the eight tokens of
// kTable. A single space stands for a blank cell.
QStringList line(const QString& data, const QString& tipo = QStringLiteral(" "), const QString& numero = QStringLiteral(" "),
                 const QString& debito = QStringLiteral(" "))
{
    return {data, QStringLiteral("S.A."), QStringLiteral("Saldo Anterior"), QStringLiteral(" "), tipo, numero, debito,
            QStringLiteral(" "), QStringLiteral("1.000,00")};
}

} // namespace

// Each data-driven test pairs a _data slot, which declares columns and rows, with a slot of the
// same name that fetches them. Qt Test calls init and cleanup around every data row, so the
// capturing reporter is put in and taken out once per row.
class TestLedgerDocs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { CaptureReporter::install(); }
    void cleanup() { CaptureReporter::uninstall(); }
    void printEscape_data();
    void printEscape();
    void statementRows_data();
    void statementRows();
    void statementHeader();
    void transferTokens_data();
    void transferTokens();
    void receipt_data() { qv::test::AddBackendRows(); }
    void receipt();
    void salesCopies_data();
    void salesCopies();
    void builderFailures_data();
    void builderFailures();
    void valuesHoldingTokens_data();
    void valuesHoldingTokens();
};

void TestLedgerDocs::printEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rtf");
    // Empty or blank text becomes exactly three spaces, whatever its own length. The same three
    // spaces turn up in the merged documents below wherever a cell or field is blank.
    QTest::newRow("empty") << "" << "   ";
    QTest::newRow("blanks") << "  " << "   ";
    QTest::newRow("text") << "Ana" << "Ana";
    QTest::newRow("special characters") << "{a\\b}" << "\\{a\\\\b\\}";
    // Characters outside ASCII are written as a backslash, an apostrophe and their Windows-1252
    // code in hex: ó is F3.
    QTest::newRow("accents") << "Cópia" << "C\\'f3pia";
}

void TestLedgerDocs::printEscape()
{
    QFETCH(QString, text);
    QTEST(PrintStringRTF(text), "rtf");
}

void TestLedgerDocs::statementRows_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("expected");
    // The text between the first and second \row is written once per list entry. Blank cells print
    // as three spaces, type "Recibo" with number "12" becomes "Recibo [12]", and "€ 1.234,56"
    // loses its euro sign but keeps the space after it.
    QTest::newRow("rows in list order, the carried-in row first")
        << kTable << QList<QStringList>{line("- - -"), line("01-03-2025", "Recibo", "12", "€ 1.234,56"), line("02-03-2025")}
        << "{H\\row R- - -|S.A.|Saldo Anterior|   |   |   |   |1.000,00"
           "\\row R01-03-2025|S.A.|Saldo Anterior|   |Recibo [12]| 1.234,56|   |1.000,00"
           "\\row R02-03-2025|S.A.|Saldo Anterior|   |   |   |   |1.000,00\\row T}";
    // With an empty list the row is still kept once, and each token becomes one space, not the
    // three that a blank cell gives.
    QTest::newRow("no items: the row once, tokens blank")
        << kTable << QList<QStringList>{} << "{H\\row R | | | | | | | \\row T}";
    // The marker stands before the first \row, so there is no row to repeat: the entry's date is
    // not printed, and the leftover tokens become one space each.
    QTest::newRow("marker in the first row: nothing repeats")
        << "{R<data>|<tipo>\\row T}" << QList<QStringList>{line("01-03-2025")} << "{R | \\row T}";
    // Covers the two half-filled forms of <doc_no> as well: a number without a type prints "12"
    // with no brackets, and a type without a number prints "X" alone.
    QTest::newRow("the origin marks the row without a date token")
        << "{H\\row <origem>:<doc_no>\\row}" << QList<QStringList>{line("x", " ", "12"), line("y", "X", " ")}
        << "{H\\row S.A.:12\\row S.A.:X\\row}";
}

void TestLedgerDocs::statementRows()
{
    QFETCH(QString, templ);
    QFETCH(QList<QStringList>, rows);
    StatementDocument d;
    d.account = QStringLiteral("Conta");
    d.rows = rows;
    QTEST(MergeStatement(templ, d), "expected");
}

void TestLedgerDocs::statementHeader()
{
    StatementDocument d;
    d.account = QStringLiteral("Conta {A}\\1");
    d.today = at(2026, 3, 15, 10);
    d.start = QDate(2026, 3, 1);
    d.end = QDate(2026, 3, 31);
    d.rows = {line("01-03-2026")};
    // Header tokens match in any case, so the upper-case and lower-case account tokens are both
    // filled. The current date prints with the month name and without its time, while the period's
    // dates print as day-month-year numbers.
    const QString out = MergeStatement(QStringLiteral("<<CONTA_DESCRIT>>;<<data>>;<<data_inicio>>;<<Data_Fim>>;<<conta_descrit>>"), d);
    // Database text never brings RTF fields: the account is escaped like every other value.
    QCOMPARE(out, QStringLiteral("Conta \\{A\\}\\\\1;15 mar\\'e7o 2026;01-03-2026;31-03-2026;Conta \\{A\\}\\\\1"));
}

void TestLedgerDocs::transferTokens_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QVariant>("user");
    QTest::addColumn<QString>("expected");
    const QVariant ana(QStringLiteral("Ana {Silva}"));
    // Field tokens must match exactly, so <Valor> and <ORIGEM> stay in the text, while the user
    // and date tokens match in any case. The amount is raw text with a decimal comma: "1234,5"
    // prints as "1.234,50".
    QTest::newRow("exact field tokens, any-case user and date")
        << "<USER>|<Today>|<valor>|<Valor>|<origem>|<ORIGEM>" << "1234,5" << ana
        << "Ana \\{Silva\\}|15 mar\\'e7o 2026|1.234,50|<Valor>|Conta \\{1\\}|<ORIGEM>";
    // A negative amount prints its minus sign with a space on both sides.
    QTest::newRow("negative amount") << "<valor>" << "-5" << ana << " - 5,00";
    QTest::newRow("empty amount") << "<valor>" << "" << ana << "0,00";
    // A null name and an absent user are different cases: the null value fills the token with two
    // spaces, while the invalid QVariant of the next row leaves the token in place.
    QTest::newRow("user without a name") << "[<user>]" << "1" << QVariant(qv::Null()) << "[  ]";
    QTest::newRow("user without a row: the token stays") << "[<user>]" << "1" << QVariant() << "[<user>]";
    QTest::newRow("empty observations and no destination") << "[<obs>][<destino>]" << "1" << ana << "[ ][ ]";
    // 1 January 1900 stands for "no date" in this data, yet it prints like an ordinary date. The
    // destination date drops its time of 08:05.
    QTest::newRow("empty debit date") << "<origem_data_debito>|<destino_data>" << "1" << ana << "01-01-1900|10-03-2026";
    QTest::newRow("no token at all") << "{\\rtf1 nada}" << "1" << ana << "{\\rtf1 nada}";
}

void TestLedgerDocs::transferTokens()
{
    QFETCH(QString, templ);
    QFETCH(QString, amount);
    QFETCH(QVariant, user);
    TransferDocument d;
    d.userName = user;
    d.today = at(2026, 3, 15, 9);
    // Each pair of dates shares one value, so these rows would not notice the origin and
    // destination dates being swapped.
    d.data = d.dataDestino = at(2026, 3, 10, 8, 5);
    d.dataDebito = d.dataDebitoDestino = at(1900, 1, 1);
    d.origem = QStringLiteral("Conta {1}");
    d.amountRaw = amount;
    QTEST(MergeTransfer(templ, d), "expected");
}

void TestLedgerDocs::receipt()
{
    QFETCH(QString, backend);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    qv::test::ScopedPrompter sp;
    const QString folder = f.dirs().dataRoot() + QStringLiteral("/Modelos");
    f.writeSettings(folder);
    // The template mixes token cases, as receipt tokens match in any case. The text after the
    // first \row repeats for each paid document, and the text after the second holds the sums.
    writeAll(folder + QStringLiteral("/Recibo.doc"),
             "{<<copia>> <<NOME>> <<data_doc>> [<<morada>>]\\row <<tipo>>|<<documento_no>>|<<documento_total>>|<<valor>>|"
             "<<documento_divida>>\\row <<sum_documento_total>>|<<sum_valor>>|<<sum_documento_divida>>}");
    const int a = f.account(QStringLiteral("A"), "0", at(2025, 1, 1));
    f.clientReceipt(1, 40, a, at(2025, 3, 2, 10), "100.5");
    const int credit = f.document(1, at(2025, 3, 1), "100", 902);
    f.payment(1, credit, 40, at(2025, 3, 2, 10), "100", 0);
    f.exec(QStringLiteral("UPDATE tbDocumentos_Recibos SET nome = 'Ana' WHERE recibo_id = 40"));
    f.exec(QStringLiteral("UPDATE tbDocumentos SET nome = 'Ana', morada = '' WHERE documento_main_id IN (901, 902)"));
    // The label follows the number of earlier prints and stops at the third one, so a fourth build
    // still says "Triplicado".
    const QStringList labels{"Original", "Duplicado", "Triplicado", "Triplicado"};
    for (const QString& label : labels) {
        // A fresh empty path on each pass makes the builder choose the output file itself; it must
        // return the same path that it stores here.
        QString out;
        const QString path = BuildReceipt(f.c(), out, 40, 1);
        QCOMPARE(path, out);
        // The sums add up the two lines: totals 100,5 + 100 = 200,50, payments 100,50 - 100,00 =
        // 0,50 and debts 0,00 + 200,00 = 200,00. The closing line break is not in the template;
        // the builder adds it.
        const QString text = qv::FromCp1252(readAll(path));
        // The credit note's payment counts against the sum; an empty (not null) address prints three spaces.
        QCOMPARE(text, QStringLiteral("{") + label + QStringLiteral(" Ana 02-03-2025 [   ]\\row Factura T|901|100,5|100,50|0,00\\row Crédito T|902|100|"
                                              "- 100,00|200,00\\row 200,50|0,50|200,00}\r\n").replace(u"é"_qs, u"\\'e9"_qs));
    }
    // Each of the four builds raised the print counter by one, and this counter is what moves the
    // copy label on.
    QCOMPARE(f.c().Scalar(QStringLiteral("SELECT imprimido FROM tbDocumentos_Recibos WHERE recibo_id = 40")).toInt(), 4);
    // No receipt: nothing written, no counter raised.
    QString out;
    QCOMPARE(BuildReceipt(f.c(), out, 41, 1), QString());
    QVERIFY(out.isEmpty());
    QVERIFY(sp.p.messages().isEmpty());
}

void TestLedgerDocs::salesCopies_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("lines");
    // The backends are listed here instead of through AddBackendRows because each one is crossed
    // with the copy and line cases. PostgreSQL rows appear when a server is available.
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    for (const QString& b : backends) {
        const QByteArray p = b.toLatin1() + ": ";
        QTest::newRow(p + "two copies") << b << 2 << true;
        QTest::newRow(p + "six copies, labels run out") << b << 6 << true;
        QTest::newRow(p + "no lines") << b << 1 << false;
        // Zero copies still yields a file, made of the prolog and the closing brace, and leaves
        // the print counter at 0.
        QTest::newRow(p + "no copy") << b << 0 << true;
    }
}

void TestLedgerDocs::salesCopies()
{
    QFETCH(QString, backend);
    QFETCH(int, copies);
    QFETCH(bool, lines);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    qv::test::ScopedPrompter sp;
    const QString folder = f.dirs().dataRoot() + QStringLiteral("/Modelos");
    f.writeSettings(folder);
    // Tokens in the prolog (before the first "\par") stay; the template ends with its brace and a line break.
    writeAll(folder + QStringLiteral("/Venda.doc"),
             "{\\rtf1 <<nome>>\\par <<COPIA>>:<<nome>>:<<data_doc_hora>>:<<obs>>:<<total>>\\row "
             "<<descrit>>|<<quantidade>>|<<preco>>|<<desconto>>|<<iva>>|<<preco_total>>\\row "
             "\\row <<txiva>>|<<incidencia>>|<<valoriva>>\\row}\r\n");
    // The document type row decides both the template file name and how many copies one build
    // writes.
    f.exec(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, filename, no_copias) VALUES (950, 'Venda', 1, "
                          "'Venda.doc', ?)"),
           {copies});
    // The observations are stored as RTF. The merge must print their plain text, "Pago em
    // dinheiro", because the nested braces and control words would otherwise end up inside the
    // document.
    f.exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, data, imprimido, nome, "
                          "valor, iva, total, obs) VALUES (1, 950, 950, '7', ?, 0, 'Ana', 100, 23, 1230.5, ?)"),
           {at(2024, 3, 5, 9, 7), QStringLiteral("{\\rtf1 Pago {\\b em} dinheiro}")});
    if (lines) {
        // Expected line total: 20 x 1,5 = 30, less 10 % = 27,00; VAT at 23 % of that is 6,21.
        f.exec(QStringLiteral("INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, "
                              "taxa_iva, desconto, quantidade) VALUES (1, 950, 1, 'Livro', 20, 0.23, 0.1, 1.5)"));
        // A negative line prints in parentheses in the item row, (10,00), but with a minus sign in
        // the VAT summary, -10,00 and -0,60. It is inserted second, yet its 6 % rate comes first
        // there, since the summary runs by rising rate.
        f.exec(QStringLiteral("INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, "
                              "taxa_iva, desconto, quantidade) VALUES (1, 950, 2, 'Devolução', -10, 0.06, 0, 1)"));
    }
    QString out;
    const QString path = BuildSalesDocument(f.c(), out, 950, 950, 1);
    // The last captured report is the failure text, which shows why no path came back. The
    // emptiness check is needed because last() must not be called on an empty list.
    QVERIFY2(!path.isEmpty(), qPrintable(CaptureReporter::reports().isEmpty() ? QString() : CaptureReporter::reports().last().join('|')));
    const QString text = qv::FromCp1252(readAll(path));
    // Without lines, both table rows remain once and each token becomes two spaces; the third
    // space after \row belongs to the template.
    QString body;
    if (lines)
        body = QStringLiteral("\\row Livro|1,5|20,00|10,00 %|23,00 %|27,00\\row Devolução|1|(10,00)|0,00 %|6,00 %|(10,00)"
                              "\\row \\row 6,0%|-10,00|-0,60\\row 23,0%|27,00|6,21\\row");
    else
        body = QStringLiteral("\\row   |  |  |  |  |  \\row \\row   |  |  \\row");
    // The body is spelled with readable accents above and turned into RTF escapes here, the form
    // in which the file holds them.
    body.replace(u"ç"_qs, u"\\'e7"_qs).replace(u"ã"_qs, u"\\'e3"_qs);
    // Four copies have their own label; from the fifth on, the label is the general one.
    const QStringList labels{"Original", "Duplicado", "Triplicado", "Quadriplicado", "C\\'f3pia", "C\\'f3pia"};
    // The prolog, up to the first \par, is written once with its tokens untouched, followed by a
    // line break.
    QString expected = QStringLiteral("{\\rtf1 <<nome>>\r\n");
    // Each copy repeats the text from the first \par up to the closing brace. A page break goes
    // between copies but not after the last, which would print an empty page.
    for (int k = 0; k < copies; ++k)
        expected += QStringLiteral("\\par ") + labels.at(k) + QStringLiteral(":Ana:05-03-2024 09:07:Pago em dinheiro:1.230,50")
                    + body + (k + 1 < copies ? QStringLiteral(" \\page \r\n") : QStringLiteral("\r\n"));
    expected += QStringLiteral("}\r\n");
    QCOMPARE(text, expected);
    // One build raises the counter by the number of copies written, not by one.
    QCOMPARE(f.c().Scalar(QStringLiteral("SELECT imprimido FROM tbDocumentos WHERE documento_main_id = 950")).toInt(), copies);
    // A type without a row: nothing at all.
    QString none;
    QCOMPARE(BuildSalesDocument(f.c(), none, 951, 950, 1), QString());
    QVERIFY(sp.p.messages().isEmpty());
}

void TestLedgerDocs::builderFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("written");
    QTest::newRow("no Templates setting") << "nosetting"
                                          << "Erro nas definições do Registry, não está definida a string de Templates." << ""
                                          << false << false;
    // The %1 stands for the sandbox's template folder, known only at run time, and is filled in by
    // the test. Of these failures, this one alone also reaches the error reporter.
    QTest::newRow("template missing") << "notemplate" << "Não foi possível ler o modelo '%1/Extrato_Conta.doc'." << "Impressões"
                                      << true << false;
    // A folder already sits at the output path, so the file cannot be opened for writing. The user
    // gets the same message as for a document still open in another program.
    QTest::newRow("output is a folder") << "folder"
                                        << "Tem uma impressão aberta. Feche esse ficheiro antes de iniciar uma nova impressão."
                                        << "Impressões" << false << false;
    QTest::newRow("setting ending in a backslash") << "backslash" << "" << "" << false << true;
    QTest::newRow("chosen path kept") << "chosen" << "" << "" << false << true;
}

void TestLedgerDocs::builderFailures()
{
    QFETCH(QString, setup);
    // No database fixture is needed: a statement is built from the values in its structure, and
    // only folders, settings and the prompter are involved.
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    LedgerLibrary::instance().SetSection(QStringLiteral("Contabilidade"));
    const QString folder = dirs.dataRoot() + QStringLiteral("/Modelos");
    if (setup != QLatin1String("notemplate"))
        writeAll(folder + QStringLiteral("/Extrato_Conta.doc"), "{<<conta_descrit>>}");
    if (setup != QLatin1String("nosetting"))
        modRegistry::DefinirValorString(kSection, QStringLiteral("Templates"),
                                        setup == QLatin1String("backslash") ? folder + QStringLiteral("\\") : folder);
    // An empty path lets the builder choose the file, named after the template. The "folder" and
    // "chosen" cases set a path beforehand to test how a given one is treated.
    QString out;
    if (setup == QLatin1String("folder"))
        out = dirs.desktop() + QStringLiteral("/pasta");
    if (setup == QLatin1String("chosen"))
        out = dirs.desktop() + QStringLiteral("/extrato sem extensão");
    QDir().mkpath(dirs.desktop() + QStringLiteral("/pasta"));
    // BuildStatement may change its path argument, so the original is kept to prove that a chosen
    // path, even without an extension, comes back unaltered.
    const QString given = out;
    StatementDocument d;
    d.account = QStringLiteral("A");
    d.rows = {line("x")};
    const QString result = BuildStatement(out, d);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(bool, reported);
    QFETCH(bool, written);
    QCOMPARE(!result.isEmpty(), written);
    const QString shown = message.contains(QLatin1String("%1")) ? message.arg(folder) : message;
    QCOMPARE(sp.p.messages(), message.isEmpty() ? QStringList() : QStringList{shown});
    // The caption is checked only when a message was expected, as the list of shown prompts is
    // otherwise empty and last() would be invalid.
    if (!message.isEmpty())
        QCOMPARE(sp.p.shown.last().title, caption);
    QCOMPARE(!CaptureReporter::reports().isEmpty(), reported);
    if (setup == QLatin1String("nosetting"))
        QVERIFY(out.isEmpty()); // OutFile left as it was
    if (written) {
        QCOMPARE(result, out);
        QCOMPARE(readAll(result), QByteArray("{A}\r\n"));
        if (setup == QLatin1String("chosen"))
            QCOMPARE(out, given);
        else
            QCOMPARE(QFileInfo(out).fileName(), QStringLiteral("Extrato_Conta.doc"));
    }
    if (reported)
        QCOMPARE(CaptureReporter::reports().last().at(3), QStringLiteral("DoReport"));
}

// A value holding another field's token prints as it is: each document is merged without searching what it
// has placed (header, rows and sums alike).
void TestLedgerDocs::valuesHoldingTokens_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");
    // In each row the first value contains the token of a later field. The token must survive as
    // text while the braces after it come out escaped, and the real later token must still get its
    // own value.
    QTest::newRow("statement header") << "statement header" << "<<data_inicio>> \\}\\{|01-03-2026";
    QTest::newRow("statement row") << "statement row" << "{H\\row R<origem> \\}\\{|S.A.|Saldo Anterior\\row T}";
    QTest::newRow("transfer") << "transfer" << "<destino> \\}\\{|B";
    QTest::newRow("receipt") << "receipt" << "<<morada>> \\}\\{|Rua X|R1";
    QTest::newRow("sales copy") << "sales copy" << "<<morada>> \\}\\{|Rua X|Artigo";
}

void TestLedgerDocs::valuesHoldingTokens()
{
    QFETCH(QString, document);
    const QString value = QStringLiteral("<<morada>> }{");
    QString out;
    if (document.startsWith(QLatin1String("statement"))) {
        StatementDocument d;
        d.start = QDate(2026, 3, 1);
        if (document == QLatin1String("statement header")) {
            d.account = QStringLiteral("<<data_inicio>> }{");
            d.rows = {line("01-03-2026")};
            out = MergeStatement(QStringLiteral("<<conta_descrit>>|<<data_inicio>>"), d);
        } else {
            d.account = QStringLiteral("Conta");
            // The date cell carries the <origem> token, which the next column also uses, so a
            // merge that replaced tokens one after another over the whole row would fill it with
            // "S.A.".
            d.rows = {line(QStringLiteral("<origem> }{"))};
            out = MergeStatement(QStringLiteral("{H\\row R<data>|<origem>|<entidade>\\row T}"), d);
        }
    } else if (document == QLatin1String("transfer")) {
        TransferDocument d;
        d.origem = QStringLiteral("<destino> }{");
        d.destino = QStringLiteral("B");
        out = MergeTransfer(QStringLiteral("<origem>|<destino>"), d);
    } else {
        // An in-memory recordset replaces the database here. MoveFirst puts it on its single row
        // before the merge reads the current record.
        const auto header = qv::db::Recordset::FromRows({"nome", "morada", "recibo_no"}, {{value, "Rua X", "R1"}});
        header->MoveFirst();
        if (document == QLatin1String("receipt")) {
            out = MergeReceipt(QStringLiteral("<<nome>>|<<morada>>|<<recibo_no>>"), *header, {}).text;
        } else {
            auto lines = qv::db::Recordset::FromRows({"nome"}, {{"Artigo"}});
            lines->MoveFirst();
            out = MergeSalesCopy(QStringLiteral("<<nome>>|<<morada>>|\\row <<descrit>>\\row"), *header, lines.get(), nullptr, 1);
            // The row marks are stripped to compare the values alone. The form with a trailing
            // space goes first; the other order would leave that space in front of "Artigo".
            out.remove(QStringLiteral("\\row "));
            out.remove(QStringLiteral("\\row"));
        }
    }
    QTEST(out, "expected");
}

QTEST_MAIN(TestLedgerDocs)
#include "tst_ledgerdocs.moc"
