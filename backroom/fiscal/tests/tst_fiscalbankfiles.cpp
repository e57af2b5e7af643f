// The Multibanco references file, the payroll-deduction file and the members listings on both backends,
// with the fixed-width fields under Portuguese regional settings; the references file's mark against a
// refused commit and a failed rename; every fiscal file against a full disk.
#include "bankfiles.h"
#include "capturereporter.h"
#include "fiscaltestdata.h"
#include "safefile.h"
#include "saftexport.h"
#include "signingchain.h"
#include "stringrtf.h"
#include "testsupport.h"
#include <QLocale>

using namespace qv::fiscal;
using namespace fiscaltest;

namespace {

// Reads the text as local time; text that doesn't follow the pattern gives an invalid QDateTime.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Splits a written file into its lines and checks that the last one is closed too. The final CR LF
// is cut first, as the split would otherwise add an empty line: "a", CR LF, "b", CR LF gives two
// lines. An unreadable file gives no lines, and a missing end gives one line that says so, so both
// fail the callers' comparisons. Latin-1 turns each byte into one character, so a line's size is
// its width in bytes.
QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    if (!all.endsWith("\r\n"))
        return {QStringLiteral("no final CR LF")};
    all.chop(2);
    return QString::fromLatin1(all).split(QStringLiteral("\r\n"));
}

// Names of tables and columns can't be bound as parameters, so they are put into the text, while
// the description is bound. MAX picks the newest row if the description occurs more than once; no
// row at all gives 0.
qint64 idOf(qv::db::Connection& c, const char* table, const char* key, const QString& descrit)
{
    return c.Scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE descrit = ?").arg(QLatin1String(key), QLatin1String(table)),
                    {descrit})
        .toLongLong();
}

// The ids the database gave to the two companies and two payment modes; 0 until members() has
// filled them in.
struct Members {
    qint64 empresaA = 0, empresaB = 0, modo = 0, outroModo = 0;
};

/** Three members of two companies (numbers 123, 123 and 7; the third pays another way), their documents. */
bool members(qv::db::Connection& c, Members* m)
{
    bool ok = addSeries(c)
              && exec(c, QStringLiteral("INSERT INTO tbAssociados_Empresas (descrit) VALUES ('Empresa A & Filhos')"))
              && exec(c, QStringLiteral("INSERT INTO tbAssociados_Empresas (descrit) VALUES ('Empresa B')"))
              && exec(c, QStringLiteral("INSERT INTO tbAssociados_Modos_Pagamentos (descrit) VALUES ('Desconto teste')"))
              && exec(c, QStringLiteral("INSERT INTO tbAssociados_Modos_Pagamentos (descrit) VALUES ('Multibanco teste')"));
    m->empresaA = idOf(c, "tbAssociados_Empresas", "empresa_id", QStringLiteral("Empresa A & Filhos"));
    m->empresaB = idOf(c, "tbAssociados_Empresas", "empresa_id", QStringLiteral("Empresa B"));
    m->modo = idOf(c, "tbAssociados_Modos_Pagamentos", "modo_pagamento_id", QStringLiteral("Desconto teste"));
    m->outroModo = idOf(c, "tbAssociados_Modos_Pagamentos", "modo_pagamento_id", QStringLiteral("Multibanco teste"));
    // Each person gets a company and a mode so that the filters can be told apart: Ana and Bruno
    // share the mode but not the company, Ana and Carla the company but not the mode. Carla's
    // company number is null.
    const struct {
        int id;
        const char* nome;
        qint64 empresa;
        QVariant numero;
        qint64 modo;
    } people[] = {{98001, "Ana {Sócia}", m->empresaA, QStringLiteral("123"), m->modo},
                  {98002, "Bruno Sócio", m->empresaB, QStringLiteral("123"), m->modo},
                  {98003, "Carla Sócia", m->empresaA, QVariant(), m->outroModo}};
    for (const auto& p : people)
        ok = ok && exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id) VALUES (?, ?, 1)"),
                        {p.id, QString::fromUtf8(p.nome)})
             && exec(c, QStringLiteral("INSERT INTO tbAssociados (contacto_id, empresa_id, no_empresa, modo_pagamento_id) VALUES (?, ?, ?, ?)"),
                     {p.id, p.empresa, p.numero, p.modo});
    // Ana: 40 + 5.5 in May; Bruno: 1234.5; Carla: 10; an open one, a cancelled one, one of June.
    const struct {
        // The last two columns set whether a document is finalised and whether it is cancelled. Of
        // the seven, 98101 to 98104 are finalised, not cancelled and dated in May; the other three
        // each miss one of these conditions.
        int id, contacto;
        const char* total;
        const char* data;
        bool finalised;
        int anulado;
    } docs[] = {{98101, 98001, "40", "2010-05-03 10:00:00", true, 0}, {98102, 98001, "5.5", "2010-05-20 10:00:00", true, 0},
                {98103, 98002, "1234.5", "2010-05-04 10:00:00", true, 0}, {98104, 98003, "10", "2010-05-05 10:00:00", true, 0},
                {98105, 98001, "99", "2010-05-06 10:00:00", false, 0}, {98106, 98001, "77", "2010-05-07 10:00:00", true, 1},
                {98107, 98001, "66", "2010-06-01 10:00:00", true, 0}};
    // Numbers the documents 1 to 7 in the order of the table, so 98102 is number 2 of the series,
    // as the expected reference in aeps() relies on.
    int n = 0;
    for (const auto& d : docs)
        ok = ok && addDocument(c, d.id, kType, QString::number(++n), at(d.data), QString::fromLatin1(d.total), d.finalised)
             && exec(c, QStringLiteral("UPDATE tbDocumentos SET contacto_id = ?, anulado = ? WHERE documento_main_id = ?"),
                     {d.contacto, d.anulado, d.id});
    return ok;
}

// Asks for both companies but for one payment mode, so Carla is left out by her mode and not by
// her company. The end is the last second of May, which keeps the document of 1 June outside.
PayrollRequest payroll(const Members& m, const QString& folder)
{
    PayrollRequest r;
    r.modoPagamentoId = m.modo;
    r.tipoDocId = kType;
    r.tipoText = QStringLiteral("Quotas");
    r.empresas = {int(m.empresaA), int(m.empresaB)};
    r.inicio = at("2010-05-01 00:00:00");
    r.fim = at("2010-05-31 23:59:59");
    r.folder = folder;
    return r;
}

} // namespace

class TstFiscalBankFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The files keep the decimal comma and "." thousands whatever the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void fields_data();
    void fields();
    void negativeWidth();
    void aeps_data() { qv::test::AddBackendRows(); }
    void aeps();
    void payrollFile_data() { qv::test::AddBackendRows(); }
    void payrollFile();
    void listings_data() { qv::test::AddBackendRows(); }
    void listings();
    void aepsCommitAndRename_data() { qv::test::AddBackendRows(); }
    void aepsCommitAndRename();
    void fullDisk_data();
    void fullDisk();
};

// The helpers are called while the rows are built, and fields() just compares the strings.
// initTestCase has already made the default locale American by then, so the decimal commas below
// come from the helpers themselves.
void TstFiscalBankFiles::fields_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    // Fields are filled from the left: "AB" in a width of 4 gets two blanks before it. A null
    // counts as empty text, and text that is too long keeps its first characters.
    QTest::newRow("spaces") << DoFillSpaces(QStringLiteral("AB"), 4) << "  AB";
    QTest::newRow("spaces null") << DoFillSpaces(QVariant(), 5) << "     ";
    QTest::newRow("spaces cut") << DoFillSpaces(QStringLiteral("0123456789"), 8) << "01234567";
    QTest::newRow("zeros") << DoFillZeros(7, 2) << "07";
    QTest::newRow("zeros exact") << DoFillZeros(2010, 4) << "2010";
    QTest::newRow("zeros null") << DoFillZeros(QVariant(), 8) << "00000000";
    // Too long a number loses its last digits and so becomes another number, 12345 for 123456.
    // Callers must check the length first where that matters.
    QTest::newRow("zeros cut") << DoFillZeros(123456, 5) << "12345";
    // The zeros go before the sign, because the number is filled as plain text: "-5" has two
    // characters and gets two zeros.
    QTest::newRow("zeros minus") << DoFillZeros(-5, 4) << "00-5";
    QTest::newRow("zeros comma") << DoFillZeros(QStringLiteral("12,50"), 10) << "0000012,50";
    QTest::newRow("zeros number") << DoFillZeros(12.5, 6) << "0012,5";
    QTest::newRow("zeros blank kept") << DoFillZeros(QStringLiteral(" 1"), 3) << "0 1";
    // The client takes four digits and the document five: 12 gives 0012, 345 gives 00345, nine
    // digits together.
    QTest::newRow("reference") << GetSIBSReferencia(12, 345) << "001200345";
    QTest::newRow("reference null") << GetSIBSReferencia(QVariant(), QVariant()) << "000000000";
    QTest::newRow("#.00") << FormatHashDot00(*qv::Currency::parse(QStringLiteral("12.5"))) << "12,50";
    // This format writes no zero before the comma, so half a unit is ",50" and nothing at all is
    // ",00".
    QTest::newRow("#.00 below 1") << FormatHashDot00(*qv::Currency::parse(QStringLiteral("0.5"))) << ",50";
    QTest::newRow("#.00 zero") << FormatHashDot00(qv::Currency()) << ",00";
    // An exact half rounds away from zero: 0.125 gives ,13, where rounding to the even digit would
    // give ,12. The last row shows the same for a negative amount.
    QTest::newRow("#.00 half") << FormatHashDot00(*qv::Currency::parse(QStringLiteral("0.125"))) << ",13";
    // "-12,50" has six characters, so twelve zeros fill the width of 18, again before the sign.
    QTest::newRow("0.00 negative") << ZeroPadded(Format0Dot00(*qv::Currency::parse(QStringLiteral("-12.5"))), 18) << "000000000000-12,50";
    // Unlike DoFillZeros, ZeroPadded doesn't cut: these 22 characters stay whole in a width of 18,
    // so no amount loses digits.
    QTest::newRow("0.00 long kept") << ZeroPadded(QStringLiteral("1234567890123456789,00"), 18) << "1234567890123456789,00";
    QTest::newRow("#,##0.00") << FormatGrouped(*qv::Currency::parse(QStringLiteral("1234567.891"))) << "1.234.567,89";
    QTest::newRow("#,##0.00 negative half") << FormatGrouped(*qv::Currency::parse(QStringLiteral("-1234.565"))) << "-1.234,57";
}

void TstFiscalBankFiles::fields()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

// A width below 0 gives an empty field and goes to the error reporter under the helper's name.
void TstFiscalBankFiles::negativeWidth()
{
    CaptureReporter::install();
    QCOMPARE(DoFillSpaces(QStringLiteral("AB"), -1), QString());
    QCOMPARE(DoFillZeros(7, -3), QString());
    // A width of 0 also gives an empty field but is no error, which is why just two reports are
    // expected from the three calls.
    QCOMPARE(DoFillZeros(7, 0), QString());
    // The reports are copied and the reporter removed before they are compared, since a failing
    // QCOMPARE returns at once and would leave the reporter in place for the tests that follow.
    const QList<QStringList> reports = CaptureReporter::reports();
    CaptureReporter::uninstall();
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0].value(3), QStringLiteral("DoFillSpaces"));
    QCOMPARE(reports[1].value(3), QStringLiteral("DoFillZeros"));
}

void TstFiscalBankFiles::aeps()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    Members m;
    QVERIFY(members(c, &m));
    // Cleared so that the header is built from known values. Two rows are then added: the first
    // supplies the header's fields, while the new mark must reach both.
    QVERIFY(exec(c, QStringLiteral("DELETE FROM tbSIBS")));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbSIBS (A002, A003, A004, A006, A007, A033) VALUES ('12', 'ABCDEFGHIJ', NULL, '978', NULL, '5')")));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbSIBS (A002) VALUES ('second')")));
    QTemporaryDir out;
    AepsRequest r;
    r.tipoDocId = kType;
    // Starting on 15 May leaves one document that qualifies, 98102 for 5.5, so the file has a
    // single detail line to check.
    r.inicio = at("2010-05-15 00:00:00");
    r.fim = at("2010-05-31 23:59:59");
    r.folder = out.path();
    // The day of the run is given and not read from the clock, because it goes into the mark and
    // the detail lines.
    r.today = QDate(2010, 6, 2);
    // A client number of five digits would be cut into another client's reference: refused, no file.
    BankFileResult res = ExportAeps(c, r);
    QVERIFY(res.kind == BankFileResult::Kind::Refused);
    QVERIFY2(res.message.contains(QStringLiteral("98001")), qPrintable(res.message));
    QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbSIBS WHERE A007 IS NOT NULL")).toInt(), 0);

    // Client 7 fits the four digits of the reference, so the same request now goes through.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET contacto_id = 7 WHERE documento_main_id BETWEEN 98101 AND 98107")));
    res = ExportAeps(c, r);
    QVERIFY2(res.kind == BankFileResult::Kind::Done, qPrintable(res.message));
    QCOMPARE(res.file, out.filePath(QStringLiteral("AEPS201005.txt")));
    QCOMPARE(res.message, bankfiles::kFileDone);
    const QStringList lines = fileLines(res.file);
    QCOMPARE(lines.size(), 3);
    // Header, detail and closing line share one fixed width of 50 characters.
    for (const QString& l : lines)
        QCOMPARE(l.size(), 50);
    // A002 is filled to four characters, A003 is cut to eight and the null A004 becomes eight
    // blanks. Then comes the new mark, the date 20100602 followed by 1. The first nine of the
    // thirteen blanks are the place of the previous mark, and there is none yet.
    QCOMPARE(lines[0], QStringLiteral("0  12ABCDEFGH") + QString(8, QLatin1Char(' ')) + QStringLiteral("201006021")
                           + QString(13, QLatin1Char(' ')) + QStringLiteral("5978   "));
    // Document 2 of client 7, dated 20 May: reference 000700002, 180 days later 16 November.
    QCOMPARE(lines[1], QStringLiteral("180") + QStringLiteral("000700002") + QStringLiteral("20101116") + QStringLiteral("0000005,50")
                           + QStringLiteral("20100602") + QStringLiteral("0000005,50") + QStringLiteral("  "));
    // The closing line starts with 9, carries 00000001 for a run with one document, and is filled
    // with blanks to the width of 50.
    QCOMPARE(lines[2], QStringLiteral("900000001") + QString(41, QLatin1Char(' ')));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbSIBS WHERE A007 = '201006021'")).toInt(), 2);

    // The next file's header repeats the previous mark.
    r.inicio = at("2010-05-01 00:00:00");
    r.today = QDate(2010, 6, 3);
    res = ExportAeps(c, r);
    QVERIFY2(res.kind == BankFileResult::Kind::Done, qPrintable(res.message));
    const QStringList again = fileLines(res.file);
    QCOMPARE(again.size(), 2 + 4);
    // The fields before the marks take 1 + 4 + 8 + 8 = 21 characters, so position 21 holds the new
    // mark and, right after it, the one the first run stored.
    QCOMPARE(again[0].mid(21, 18), QStringLiteral("201006031201006021"));

    r.tipoDocId = QVariant();
    QCOMPARE(ExportAeps(c, r).message, bankfiles::kNoType);
    r.tipoDocId = kType;
    // An end before the start is not an error of its own: no document falls in the period, and the
    // answer is that there are no rows.
    r.fim = r.inicio.addSecs(-1);
    QCOMPARE(ExportAeps(c, r).message, bankfiles::kNoRows);
}

void TstFiscalBankFiles::payrollFile()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    Members m;
    QVERIFY(members(c, &m));
    QTemporaryDir out;
    // Counts the locked documents of warehouse 7. Each run of the export must move this number by
    // what it wrote, or not at all.
    auto marked = [&] {
        return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE bloqueado = 1 AND armazem_id = 7")).toInt();
    };
    PayrollRequest r = payroll(m, out.path());
    // Each entry spoils one field of a fresh copy of the request, so the message can be due to
    // that field alone.
    const struct {
        void (*change)(PayrollRequest&);
        QString message;
    } checks[] = {{[](PayrollRequest& x) { x.modoPagamentoId = QVariant(); }, bankfiles::kNoMode},
                  {[](PayrollRequest& x) { x.tipoDocId = QVariant(); }, bankfiles::kNoType},
                  {[](PayrollRequest& x) { x.empresas.clear(); }, bankfiles::kNoCompany}};
    for (const auto& k : checks) {
        PayrollRequest x = r;
        k.change(x);
        QCOMPARE(ExportPayroll(c, x).message, k.message);
    }
    // A run that cannot write its file marks nothing.
    PayrollRequest broken = r;
    // The folder doesn't exist, so the file can't be made. The documents must stay unlocked, or
    // they would be missing from the next run without having been sent.
    broken.folder = out.filePath(QStringLiteral("no/such/folder"));
    QCOMPARE(int(ExportPayroll(c, broken).kind), int(BankFileResult::Kind::Failed));
    QCOMPARE(marked(), 0);

    const BankFileResult res = ExportPayroll(c, r);
    QVERIFY2(res.kind == BankFileResult::Kind::Done, qPrintable(res.message));
    QCOMPARE(res.file, out.filePath(QStringLiteral("Quotas_201005_31.txt")));
    const QStringList lines = fileLines(res.file);
    // Each line holds the company number in six digits, year and month, first and last day, and
    // the amount in 18 characters. Ana's 40 and 5.5 are added up to 45,50. Bruno has the same
    // number 123 in another company and gets a line of his own.
    QCOMPARE(lines, (QStringList{QStringLiteral("0001232010050131") + QString(13, QLatin1Char('0')) + QStringLiteral("45,50"),
                                 QStringLiteral("0001232010050131") + QString(11, QLatin1Char('0')) + QStringLiteral("1234,50")}));
    QCOMPARE(marked(), 3); // exactly the three documents the two lines add up
    // Locked documents are not exported twice, so the same request now finds nothing.
    QCOMPARE(ExportPayroll(c, r).message, bankfiles::kNoRows);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);

    // The type's text becomes part of the file name, and these characters would place the file
    // outside the chosen folder. The export must fail and lock nothing.
    r.tipoText = QStringLiteral("../Quotas");
    // Unlocked first, so that the run has rows to write and fails because of the name.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET bloqueado = 0")));
    QCOMPARE(int(ExportPayroll(c, r).kind), int(BankFileResult::Kind::Failed));
    QCOMPARE(marked(), 0);
}

void TstFiscalBankFiles::listings()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    Members m;
    QVERIFY(members(c, &m));
    QTemporaryDir out;
    const QString templates = QStringLiteral(QV_FISCAL_TEMPLATES);
    const PayrollRequest r = payroll(m, out.path());
    // Gives the text of the listing, or the tool's message when it wasn't written or can't be
    // read, so a failed check shows the reason.
    auto listing = [&](ListingKind kind, const PayrollRequest& req) {
        const BankFileResult res = WriteListing(c, kind, req, templates);
        QFile f(res.file);
        return res.kind == BankFileResult::Kind::Done && f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : res.message;
    };
    const QString list = listing(ListingKind::Payroll, r);
    // Braces have a meaning in RTF and must be escaped, and the accented letter is written as its
    // hexadecimal code, f3.
    QVERIFY2(list.contains(QStringLiteral("Ana \\{S\\'f3cia\\}")), qPrintable(list));
    QVERIFY(list.contains(QStringLiteral("Bruno")));
    QVERIFY(!list.contains(QStringLiteral("Carla")));
    // Three documents qualify, but the two of Ana make one record, so the count is 2.
    QVERIFY(list.contains(QStringLiteral("N.\\'ba de registos: 2,00")));
    // The total is 45.5 for Ana plus 1234.5 for Bruno, 1280 in all.
    QVERIFY(list.contains(QStringLiteral("Total: ") + qv::rtf::StringRTF(FormatGrouped(qv::Currency::fromUnits(1280)))));
    QVERIFY(list.contains(QStringLiteral("Per\\'edodo: 01-05-2010 a 31-05-2010")));
    QVERIFY(list.endsWith(QStringLiteral("}\r\n")));

    // The check-up listing shows Carla, whose payment mode is not the requested one, and leaves
    // out Bruno, whose mode is.
    const QString check = listing(ListingKind::CheckUp, r);
    QVERIFY(check.contains(QStringLiteral("Carla")));
    QVERIFY(!check.contains(QStringLiteral("Bruno")));
    QVERIFY(check.contains(QStringLiteral("  \\cell"))); // no member number: two blanks

    PayrollRequest aeps = r;
    // The references listing needs neither companies nor a payment mode. The same request is
    // refused for the payroll listing further down.
    aeps.empresas.clear();
    aeps.modoPagamentoId = QVariant();
    const QString open = listing(ListingKind::Aeps, aeps);
    QVERIFY(open.contains(QStringLiteral("N.\\'ba de registos: 3,00"))); // open documents count too
    QCOMPARE(listing(ListingKind::Payroll, aeps), bankfiles::kNoCompany);
    QCOMPARE(WriteListing(c, ListingKind::Payroll, r, QString()).message, bankfiles::kNoTemplates);
    // The listings read the documents without locking them; locking is left to the payroll file
    // itself.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE bloqueado = 1 AND armazem_id = 7")).toInt(), 0);
}

namespace {

/** Makes the database refuse the commit of any change to tbSIBS (a check deferred to the commit). */
bool refuseSibsCommits(qv::db::Connection& c)
{
    if (c.backend() == qv::db::Backend::PostgreSQL)
        return exec(c, QStringLiteral("CREATE FUNCTION tst_recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                      "RAISE EXCEPTION 'recusado'; END $$"))
               && exec(c, QStringLiteral("CREATE CONSTRAINT TRIGGER tst_sibs AFTER UPDATE ON tbSIBS DEFERRABLE INITIALLY DEFERRED "
                                         "FOR EACH ROW EXECUTE FUNCTION tst_recusa()"));
    return exec(c, QStringLiteral("PRAGMA foreign_keys = ON")) && exec(c, QStringLiteral("CREATE TABLE tst_pai (id INTEGER PRIMARY KEY)"))
           && exec(c, QStringLiteral("CREATE TABLE tst_filho (pai INTEGER REFERENCES tst_pai (id) DEFERRABLE INITIALLY DEFERRED)"))
           && exec(c, QStringLiteral("CREATE TRIGGER tst_sibs AFTER UPDATE ON tbSIBS BEGIN INSERT INTO tst_filho VALUES (1); END"));
}

bool allowSibsCommits(qv::db::Connection& c)
{
    // Dropping the trigger is enough, as nothing else uses the function or the tables that stay
    // behind. PostgreSQL wants the table named, SQLite doesn't.
    return c.backend() == qv::db::Backend::PostgreSQL ? exec(c, QStringLiteral("DROP TRIGGER tst_sibs ON tbSIBS"))
                                                      : exec(c, QStringLiteral("DROP TRIGGER tst_sibs"));
}

// An unreadable file gives a text of its own, so that it can't be mistaken for an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

// The file is written and flushed, then the mark committed, then the file put in place: a commit the
// database refuses leaves the previous file and mark; a rename that fails after the commit gives the
// previous mark back and says so.
void TstFiscalBankFiles::aepsCommitAndRename()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    Members m;
    QVERIFY(members(c, &m));
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET contacto_id = 7 WHERE documento_main_id BETWEEN 98101 AND 98107")));
    // Sets the previous mark that both failed runs below must leave in place.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbSIBS SET A007 = '201005011'")));
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("AEPS201005.txt"));
    QVERIFY(qv::WriteFileSafely(file, "earlier"));
    AepsRequest r;
    r.tipoDocId = kType;
    r.inicio = at("2010-05-01 00:00:00");
    r.fim = at("2010-05-31 23:59:59");
    r.folder = out.path();
    r.today = QDate(2010, 6, 2);
    auto mark = [&] { return c.Scalar(QStringLiteral("SELECT A007 FROM tbSIBS")).toString(); };
    // Hidden files are listed too, so a temporary file left behind by a failed run would be
    // noticed.
    auto alone = [&] { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("AEPS201005.txt")}; };

    QVERIFY(refuseSibsCommits(c));
    BankFileResult res = ExportAeps(c, r);
    QCOMPARE(int(res.kind), int(BankFileResult::Kind::Failed));
    QCOMPARE(mark(), QStringLiteral("201005011"));
    QCOMPARE(contents(file), QByteArray("earlier"));
    QVERIFY(alone());
    QVERIFY(allowSibsCommits(c));

    qv::SafeFileFault rename;
    // The fault strikes at the rename, the last step, when the new mark has already been
    // committed. A rollback is no longer possible then, so the old mark has to be written back.
    rename.stage = qv::SafeFileFault::Stage::Rename;
    rename.pathContains = QStringLiteral("AEPS201005");
    qv::SetSafeFileFault(rename);
    res = ExportAeps(c, r);
    // Cleared before the checks: a failing check returns at once and would leave the fault active
    // for later tests.
    qv::ClearSafeFileFault();
    QCOMPARE(int(res.kind), int(BankFileResult::Kind::Failed));
    QVERIFY2(res.message.contains(QStringLiteral("A marca do ficheiro anterior (201005011) foi reposta.")), qPrintable(res.message));
    QCOMPARE(mark(), QStringLiteral("201005011"));
    QCOMPARE(contents(file), QByteArray("earlier"));
    QVERIFY(alone());

    // With both obstacles gone the same request succeeds, so neither failure left anything behind
    // that blocks a new run. The mark is the day of the run, 20100602, followed by 1.
    res = ExportAeps(c, r);
    QVERIFY2(res.kind == BankFileResult::Kind::Done, qPrintable(res.message));
    QCOMPARE(mark(), QStringLiteral("201006021"));
    QVERIFY(contents(file).startsWith("0"));
}

// Every file of the fiscal tools against a full disk: the run reports the failure in Portuguese, changes
// nothing in the database, and the previous file stays byte for byte.
void TstFiscalBankFiles::fullDisk_data()
{
    QTest::addColumn<QString>("writer");
    for (const char* w : {"SAF-T", "AEPS", "payroll", "listing", "signing key"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TstFiscalBankFiles::fullDisk()
{
    QFETCH(QString, writer);
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    Members m;
    QVERIFY(members(c, &m));
    QTemporaryDir out;
    const Key key;
    QVERIFY(key.ok());
    QString file;
    // Each branch below sets the target file and the call that writes it, and the rest of the test
    // is common to them. The pair holds whether the run succeeded and its message.
    std::function<std::pair<bool, QString>()> run;
    if (writer == QLatin1String("SAF-T")) {
        // The document starts in warehouse 8 without a number and is then finalised with the key,
        // so it carries a real signature. The members' documents carry none from this key and lie
        // outside the warehouse exported here.
        QVERIFY(addDocument(c, 98201, kCreditType, QVariant(), at("2010-05-03 10:00:00"), QStringLiteral("1"), false, 8));
        QVERIFY(FinaliseDocument(c, 8, 98201, key.text).ok);
        file = out.filePath(kSaftFileName);
        run = [&] {
            SaftOptions o;
            o.armazem = 8;
            o.inicio = QDate(2010, 5, 1);
            o.fim = QDate(2010, 5, 31);
            o.folder = out.path();
            o.keyText = key.text;
            o.producer.taxId = QStringLiteral("509999999");
            const SaftResult r = ExportSaft(c, o);
            return std::make_pair(r.kind == SaftResult::Kind::Done, r.message);
        };
    } else if (writer == QLatin1String("AEPS")) {
        QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET contacto_id = 7 WHERE documento_main_id BETWEEN 98101 AND 98107")));
        file = out.filePath(QStringLiteral("AEPS201005.txt"));
        run = [&] {
            AepsRequest r;
            r.tipoDocId = kType;
            r.inicio = at("2010-05-01 00:00:00");
            r.fim = at("2010-05-31 23:59:59");
            r.folder = out.path();
            r.today = QDate(2010, 6, 2);
            const BankFileResult b = ExportAeps(c, r);
            return std::make_pair(b.kind == BankFileResult::Kind::Done, b.message);
        };
    } else if (writer == QLatin1String("payroll") || writer == QLatin1String("listing")) {
        const bool listing = writer == QLatin1String("listing");
        file = out.filePath(listing ? bankfiles::kListingName : QStringLiteral("Quotas_201005_31.txt"));
        // The flag is captured by value because it is local to this branch and the call happens
        // after the branch has ended. The objects captured by reference live until the end of the
        // test.
        run = [&, listing] {
            const PayrollRequest r = payroll(m, out.path());
            const BankFileResult b = listing ? WriteListing(c, ListingKind::Payroll, r, QStringLiteral(QV_FISCAL_TEMPLATES))
                                             : ExportPayroll(c, r);
            return std::make_pair(b.kind == BankFileResult::Kind::Done, b.message);
        };
    } else {
        // Stored once before the fault is set; the run then tries to replace it with a second key.
        QVERIFY(StoreSigningKey(key.text));
        file = SigningKeyFile();
        run = [&] {
            const Key other;
            QString error;
            const bool ok = StoreSigningKey(other.text, &error);
            return std::make_pair(ok, error);
        };
    }
    // Puts known contents in the target while writing still works. If this fails, before stays
    // empty and the next check stops the test.
    const QByteArray before = qv::WriteFileSafely(file, "earlier") ? QByteArray("earlier") : QByteArray();
    QVERIFY(!before.isEmpty());
    // COALESCE turns a null mark into empty text, so the values read before and after the run can
    // be compared as strings.
    const QString sibs = c.Scalar(QStringLiteral("SELECT COALESCE(A007, '') FROM tbSIBS")).toString();
    const int blocked = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE bloqueado = 1")).toInt();
    qv::SafeFileFault full;
    full.stage = qv::SafeFileFault::Stage::Write;
    // The fault is tied to the target's file name, so writes to other files are not disturbed.
    full.pathContains = QFileInfo(file).fileName();
    qv::SetSafeFileFault(full);
    const auto [ok, message] = run();
    qv::ClearSafeFileFault();
    QVERIFY2(!ok, qPrintable(writer));
    QVERIFY2(message.contains(QStringLiteral("o disco está cheio")), qPrintable(message));
    QCOMPARE(contents(file), before);
    // Looks for hidden files named with a dot, anything, and the target's name; a failed write
    // must leave no such partial file beside it.
    QCOMPARE(QDir(QFileInfo(file).path()).entryList({QStringLiteral(".*") + QFileInfo(file).fileName() + QStringLiteral("*")},
                                                   QDir::Files | QDir::Hidden),
             QStringList());
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE bloqueado = 1")).toInt(), blocked);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COALESCE(A007, '') FROM tbSIBS")).toString(), sibs);
}

// No window is shown here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TstFiscalBankFiles)
#include "tst_fiscalbankfiles.moc"
