// The fiscal tools as a new administrator meets them, on each backend: the demonstration database, the
// back office (the real QvBackroom plugin) logged in, and from the console's menu: re-sign a series
// numbered 1, 2, 5; export the SAF-T file (checked with xmllint and openssl); write the Multibanco and
// payroll-deduction files; list; print copies.
#include "roadfixture.h"
#include "capturereporter.h"
#include "components.h"
#include "fiscaltestdata.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "shell.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringEncoder>
#include <QTreeWidget>

using namespace fiscaltest;

namespace {

// Picks the entry whose text equals the given one. A QVERIFY failing here returns from this helper
// alone: the failure is recorded, but the calling test goes on with the box as it was.
void choose(QComboBox* box, const QString& text)
{
    QVERIFY(box);
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

// Triggers the named menu action, lets the event loop handle what that posted, then looks for the
// visible window. Gives null when the action isn't found, so callers check the result before they
// use the window.
QWidget* openFromMenu(QWidget* console, const char* action, const char* window)
{
    auto* a = console->findChild<QAction*>(QLatin1String(action));
    if (!a)
        return nullptr;
    a->trigger();
    QApplication::processEvents();
    return qv::test::VisibleWindow(QLatin1String(window));
}

// An empty list gives a null string, since last() may not be called on an empty list. A missing
// message then shows up as a failed comparison and not as a crash.
QString lastMessage(const qv::test::ScopedPrompter& sp)
{
    return sp.p.messages().isEmpty() ? QString() : sp.p.messages().last();
}

// Reads the text as local time. Text that doesn't follow the pattern gives an invalid QDateTime,
// not an error.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/** The tests' series in warehouse 7 (1, 2, 5 and a credit note), a client "A & B <Lda>", a member. */
bool fixture(qv::db::Connection& c)
{
    // One && chain: the first statement that fails stops the rest, and the caller sees false.
    // Deleting warehouse 7 first lets the insert use the fixed id even if the row is there
    // already. The company and payment mode get their ids from the database, so the member's
    // insert looks them up by name, with MAX taking the newest of any namesakes. Document 95201
    // has the same type and number 1 but lies in warehouse 8, so the export can be checked for
    // leaving it out.
    return addSeries(c) && exec(c, QStringLiteral("DELETE FROM tbArmazens WHERE armazem_id = 7"))
           && exec(c, QStringLiteral("INSERT INTO tbArmazens (armazem_id, descrit, morada, localidade, cod_postal) "
                                     "VALUES (7, 'Loja', 'Rua do Armazém, 7', 'Porto', '4000-007')"))
           && exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, no_contribuinte) "
                                     "VALUES (9901, 'A & B <Lda>', 2, '123456789')"))
           && exec(c, QStringLiteral("INSERT INTO tbClientes (contacto_id) VALUES (9901)"))
           && exec(c, QStringLiteral("INSERT INTO tbAssociados_Empresas (descrit) VALUES ('Empresa da estrada')"))
           && exec(c, QStringLiteral("INSERT INTO tbAssociados_Modos_Pagamentos (descrit) VALUES ('Desconto da estrada')"))
           && exec(c, QStringLiteral("INSERT INTO tbAssociados (contacto_id, empresa_id, no_empresa, modo_pagamento_id) SELECT 9901, "
                                     "(SELECT MAX(empresa_id) FROM tbAssociados_Empresas WHERE descrit = 'Empresa da estrada'), '42', "
                                     "(SELECT MAX(modo_pagamento_id) FROM tbAssociados_Modos_Pagamentos WHERE descrit = 'Desconto da estrada')"))
           && exec(c, QStringLiteral("INSERT INTO tbProdutos (produto_id, codigo, descrit, tipo_id) VALUES (99001, 'P&1', 'Produto', 1)"))
           && addDocument(c, 95001, kType, QStringLiteral("1"), at("2024-01-10 09:05:03"), QStringLiteral("0"))
           && addDocument(c, 95002, kType, QStringLiteral("2"), at("2024-01-10 10:00:00"), QStringLiteral("0"))
           && addDocument(c, 95005, kType, QStringLiteral("5"), at("2024-02-20 16:30:00"), QStringLiteral("0"))
           && addDocument(c, 95101, kCreditType, QStringLiteral("1"), at("2024-02-21 10:00:00"), QStringLiteral("0"))
           && addDocument(c, 95201, kType, QStringLiteral("1"), at("2024-02-21 10:00:00"), QStringLiteral("0"), true, 8)
           && exec(c, QStringLiteral("UPDATE tbDocumentos SET contacto_id = 9901, nome = 'A & B <Lda>' WHERE documento_main_id IN (95001, 95002)"))
           && exec(c, QStringLiteral("UPDATE tbDocumentos SET desconto_perc = 0.1, desconto = 1.5 WHERE documento_main_id = 95002"))
           && exec(c, QStringLiteral("UPDATE tbDocumentos SET anulado = 1 WHERE documento_main_id = 95005"))
           && addLine(c, 95001, 1, QStringLiteral("50"), QStringLiteral("2"), QStringLiteral("0.23"))
           && exec(c, QStringLiteral("UPDATE tbDocumentos_Details SET produto_id = 99001, codigo = 'P&1' WHERE documento_main_id = 95001"))
           && addLine(c, 95002, 1, QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("0.06"))
           && addLine(c, 95101, 1, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("0.23"));
}

} // namespace

// One test function run once per backend row. Its steps form a chain: each tool works on what the
// earlier ones left in the database and on the desktop, so their order can't be changed freely.
class TstFiscalRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first row. If the key could not be made, the failure here stops QTest
    // from running the rows at all.
    void initTestCase()
    {
        CaptureReporter::install();
        QVERIFY2(m_key.ok(), "openssl genrsa failed");
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    // Made with the test object and shared by the rows: its text becomes the installation's key
    // file, and the same key then checks the signatures.
    Key m_key;
};

void TstFiscalRoad::road()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);
    qv::test::Road road(backend, QStringLiteral("fiscal"));
    auto& dirs = road.dirs;
    auto& sp = road.sp;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    qv::db::Connection& c = road.connection();
    const QString ana = road.SignUp(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    QVERIFY2(!ana.isEmpty(), qPrintable(road.error()));
    QVERIFY(fixture(c));
    // The fixture's series 1, 2 and 5 lies in warehouse 7, so the console must work as that
    // warehouse; the settings are written before it is opened.
    road.WriteSetting(QStringLiteral("Armazem"), QStringLiteral("7"));
    road.WriteSetting(QStringLiteral("SAFT_ProductCompanyTaxID"), QStringLiteral("509999999"));
    const QString templates = road.ProgramFolder(QStringLiteral("Templates"));
    road.WriteSetting(QStringLiteral("Templates"), templates);
    // The installation's signing key, owner-only, where the signer looks by default.
    QFile keyFile(dirs.dataRoot() + QStringLiteral("/ChaveAssinatura.pem"));
    // QFile does not create missing folders, so the data folder must exist before the key file is
    // opened.
    QVERIFY(QDir().mkpath(dirs.dataRoot()));
    // NewOnly makes the open fail if a key is already there, so no existing key is overwritten.
    // The permissions are given at creation, so the file isn't readable by others even for a
    // moment.
    QVERIFY(keyFile.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    keyFile.write(m_key.text.toLatin1());
    // Closing flushes the text to disk before the console's tools read the key.
    keyFile.close();

    QWidget* console = road.OpenConsole(ana, QStringLiteral("ana-secret"));
    QVERIFY2(console, qPrintable(road.error()));

    // Re-sign the series: fillers 3 and 4, every signature checks with openssl.
    QWidget* w = openFromMenu(console, "mnHash", "frmHash");
    QVERIFY(w);
    auto* types = qv::test::Child<QListWidget>(w, "List1");
    const auto found = types->findItems(QStringLiteral("Factura de teste"), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    types->setCurrentItem(found.first());
    // The answer is set before the click, because the click runs the tool at once and its question
    // is asked before Click returns.
    sp.p.answer(qv::Mb::Yes);
    qv::test::Click(w, "Command2");
    // value(0) gives an empty list when there is no report, so the failure text can be built in
    // either case.
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(QLatin1Char('|'))));
    QCOMPARE(lastMessage(sp), QStringLiteral("Foi reconstruida a assinatura em todos os documentos."));
    qv::test::Click(w, "Command1");
    auto rs = c.OpenRecordset(QStringLiteral("SELECT documento_no, hash, hash_in FROM tbDocumentos WHERE tipo_doc_id = ? "
                                             "AND armazem_id = 7"),
                              {kType});
    QVERIFY(rs);
    // Three documents came from the fixture and two are the fillers, 3 and 4, that close the gap
    // before 5.
    QCOMPARE(rs->RecordCount(), 5);
    // The signed text is stored in hash_in as characters, but a signature covers bytes. They must
    // be encoded as windows-1252 again, or an accented letter would give other bytes and the check
    // would fail.
    QStringEncoder enc("windows-1252");
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const QByteArray message = enc.encode(rs->Value(2).toString());
        QVERIFY(m_key.opensslVerifies(message, rs->Value(1).toString()));
        // Stricter than the verification above: the stored signature must equal the one openssl
        // makes from the same bytes with the same key.
        QCOMPARE(rs->Value(1).toString(), m_key.opensslSignature(message));
    }
    // Set before the credit series is signed and exported, so both steps see the new value. A
    // result of 0 or more counts as success here and in the statements below.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbDocumentos_Tipos SET peso = -1 WHERE tipo_doc_id = ?"), {kCreditType}) >= 0);
    sp.p.answer(qv::Mb::Yes);
    w = openFromMenu(console, "mnHash", "frmHash");
    types = qv::test::Child<QListWidget>(w, "List1");
    // The credit note 95101 is also in warehouse 7 and dated 2024, so its series is signed before
    // the year is exported.
    types->setCurrentItem(types->findItems(QStringLiteral("Nota de crédito de teste"), Qt::MatchExactly).value(0));
    qv::test::Click(w, "Command2");
    QCOMPARE(lastMessage(sp), QStringLiteral("Foi reconstruida a assinatura em todos os documentos."));
    w->close();

    // The SAF-T file of 2024 on the desktop, valid against the authority's schema.
    w = openFromMenu(console, "mnSAFT", "frmSAFT");
    QVERIFY(w);
    qv::test::Child<QDateEdit>(w, "FXData_Inicio")->setDate(QDate(2024, 1, 1));
    qv::test::Child<QDateEdit>(w, "FXData_Fim")->setDate(QDate(2024, 12, 31));
    sp.p.answer(qv::Mb::Yes);
    qv::test::Click(w, "Command2");
    QCOMPARE(lastMessage(sp), QStringLiteral("O processo de exportação chegou ao fim com sucesso."));
    const QString saft = dirs.desktop() + QStringLiteral("/Zelt_Saft_pt.xml");
    QVERIFY(QFile::exists(saft));
    QFile xsdIn(QStringLiteral(QV_FISCAL_TEST_DATA "/SAFTPT1.01_01.xsd"));
    QVERIFY(xsdIn.open(QIODevice::ReadOnly));
    QByteArray xsd = xsdIn.readAll();
    // The C++ literal stands for a backslash and a slash. XML Schema patterns have no such escape,
    // so xmllint would refuse the schema itself; a plain slash means the same there.
    xsd.replace("\\/", "/");
    QFile xsdOut(dirs.dataRoot() + QStringLiteral("/saft.xsd"));
    QVERIFY(xsdOut.open(QIODevice::WriteOnly));
    xsdOut.write(xsd);
    // Closed before xmllint starts, so that it reads the whole schema and not what has been
    // flushed so far.
    xsdOut.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsdOut.fileName(), saft});
    // False if xmllint could not be started or has not ended within 60 seconds, so a missing tool
    // fails the test instead of passing it.
    QVERIFY(lint.waitForFinished(60000));
    // xmllint ends with a code other than 0 when the file breaks the schema; what it wrote to
    // standard error becomes the failure text.
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
    QFile saftFile(saft);
    QVERIFY(saftFile.open(QIODevice::ReadOnly));
    const QByteArray saftBytes = saftFile.readAll();
    // The client's name is "A & B <Lda>": the ampersand is written as the letter E, while the
    // angle brackets are kept as XML entities.
    QVERIFY(saftBytes.contains("<CompanyName>A E B &lt;Lda&gt;</CompanyName>"));
    // Number 4 is a filler, so finding it shows that the re-signed series, and not just the
    // fixture's documents, reached the file.
    QVERIFY(saftBytes.contains("<InvoiceNo>tst901_no 7/4</InvoiceNo>"));
    // Document 95201 has the same type and falls in the same year; its warehouse, 8, is what keeps
    // it out.
    QVERIFY(!saftBytes.contains("<InvoiceNo>tst901_no 8/"));

    // A product type without its SAF-T code: the clerk is told what is missing and that no file was made.
    QVERIFY(saftFile.remove());
    // Keeps a copy of the codes, since the next statement clears them for every product type and
    // the rest of the test needs them back.
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE qv_tipos_saft AS SELECT tipo_id, codigo_saft FROM tbProdutos_Tipos")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbProdutos_Tipos SET codigo_saft = NULL")) >= 0);
    w = openFromMenu(console, "mnSAFT", "frmSAFT");
    qv::test::Child<QDateEdit>(w, "FXData_Inicio")->setDate(QDate(2024, 1, 1));
    qv::test::Child<QDateEdit>(w, "FXData_Fim")->setDate(QDate(2024, 12, 31));
    sp.p.answer(qv::Mb::Yes);
    // Counted before the click, so the test can ask for exactly one new notice whatever was shown
    // earlier.
    const qsizetype noticesBefore = sp.p.notices().size();
    qv::test::Click(w, "Command2");
    QCOMPARE(sp.p.notices().size(), noticesBefore + 1);
    const QString missing = sp.p.notices().constLast();
    QVERIFY2(missing.contains(QStringLiteral("O ficheiro SAF-T não foi criado. Falta o valor obrigatório de ProductType")),
             qPrintable(missing));
    QVERIFY(!QFile::exists(saft));
    // Gives each type its own code back, matched by tipo_id, and must run before the copy is
    // dropped.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbProdutos_Tipos SET codigo_saft = (SELECT k.codigo_saft FROM qv_tipos_saft k "
                                     "WHERE k.tipo_id = tbProdutos_Tipos.tipo_id)")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("DROP TABLE qv_tipos_saft")) >= 0);
    w->close();
    // Drops what the refused export may have reported, so the check for no reports near the end
    // covers the steps from here on.
    CaptureReporter::reports().clear();

    // A total changed after signing: refused, no new file.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbDocumentos SET total = 1 WHERE documento_main_id = 95002")) >= 0);
    w = openFromMenu(console, "mnSAFT", "frmSAFT");
    qv::test::Child<QDateEdit>(w, "FXData_Inicio")->setDate(QDate(2024, 1, 1));
    sp.p.answer(qv::Mb::Yes);
    qv::test::Click(w, "Command2");
    QVERIFY2(lastMessage(sp).contains(QStringLiteral("tst901_no 7/2")), qPrintable(lastMessage(sp)));
    QVERIFY(!QFile::exists(saft));
    w->close();

    // The Multibanco references file and the payroll-deduction file with its listing.
    w = openFromMenu(console, "mnSIBSMEPS", "frmSIBSAEPS");
    QVERIFY(w);
    // January holds the client's documents 95001 and 95002. The client number 9901 has four
    // digits, which still fits the reference.
    qv::test::Child<QDateTimeEdit>(w, "FXData_Inicio")->setDateTime(at("2024-01-01 00:00:00"));
    qv::test::Child<QDateTimeEdit>(w, "FXData_Fim")->setDateTime(at("2024-01-31 23:59:59"));
    choose(qv::test::Child<QComboBox>(w, "FXTipo_Doc_ID"), QStringLiteral("Factura de teste"));
    qv::test::Click(w, "Command2");
    QCOMPARE(lastMessage(sp), QStringLiteral("Ficheiro criado com sucesso.\n\r\n\rO ficheiro ficou gravado no seu ambiente de trabalho."));
    // The name carries the year and month of the period: January 2024 gives 202401.
    QVERIFY(QFile::exists(dirs.desktop() + QStringLiteral("/AEPS202401.txt")));

    w = openFromMenu(console, "mnExportarDescontos", "frmDescontos");
    QVERIFY(w);
    qv::test::Child<QDateTimeEdit>(w, "FXData_Inicio")->setDateTime(at("2024-01-01 00:00:00"));
    qv::test::Child<QDateTimeEdit>(w, "FXData_Fim")->setDateTime(at("2024-01-31 23:59:59"));
    choose(qv::test::Child<QComboBox>(w, "FXTipo_Doc_ID"), QStringLiteral("Factura de teste"));
    choose(qv::test::Child<QComboBox>(w, "FXModo_Pagamento_ID"), QStringLiteral("Desconto da estrada"));
    auto* companies = qv::test::Child<QTreeWidget>(w, "ListView1");
    QCOMPARE(companies->headerItem()->text(0), QStringLiteral("Empresa"));
    // The payroll tools work on the ticked companies, and a request without any is refused, so one
    // must be ticked before the buttons are used.
    companies->findItems(QStringLiteral("Empresa da estrada"), Qt::MatchExactly).value(0)->setCheckState(0, Qt::Checked);
    qv::test::Click(w, "Command3");
    QVERIFY(QFile::exists(dirs.desktop() + QStringLiteral("/Exportacao_dados.doc")));
    // Writing this file also locks its documents, so it comes after the listing, which changes
    // nothing in them.
    qv::test::Click(w, "Command2");
    QCOMPARE(lastMessage(sp), QStringLiteral("Documentos bloqueados com sucesso."));
    QVERIFY(QFile::exists(dirs.desktop() + QStringLiteral("/Factura de teste_202401_31.txt")));
    // The two are 95001 and 95002, the member's documents in January. The cancelled 95005 is of
    // February and stays unlocked.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE bloqueado = 1 AND armazem_id = 7")).toInt(), 2);

    // Copies of the series from its template, opened for the user.
    w = openFromMenu(console, "mnImprimirDuplicados", "frmImprimirCopiasDocumentos");
    QVERIFY(w);
    qv::test::Child<QDateEdit>(w, "FXData_Inicio")->setDate(QDate(2024, 1, 1));
    qv::test::Child<QDateEdit>(w, "FXData_Fim")->setDate(QDate(2024, 12, 31));
    choose(qv::test::Child<QComboBox>(w, "FXTipo_Doc_ID"), QStringLiteral("Factura de teste"));
    QCOMPARE(qv::test::Child<QComboBox>(w, "FXCopia")->currentText(), QStringLiteral("Triplicado"));
    qv::test::Click(w, "Command9");
    // The document may be opened after the click has returned, so the test keeps the event loop
    // running until the record appears or the wait runs out.
    QTRY_VERIFY(!sp.p.shown.isEmpty() && sp.p.shown.last().kind == QLatin1String("Open"));
    QVERIFY(QFile::exists(sp.p.shown.last().text));
    QVERIFY(CaptureReporter::reports().isEmpty());
    // Nothing on the desktop opens them: the user is told where they were written (the private folder).
    sp.p.handler = [](const qv::PromptRecord& p) { return p.kind == QLatin1String("Open") ? QVariant(false) : QVariant(); };
    const qsizetype notices = sp.p.notices().size();
    qv::test::Click(w, "Command9");
    QTRY_COMPARE(sp.p.notices().size(), notices + 1);
    // Taken away once the notice has come, so later prompts are not answered by it.
    sp.p.handler = nullptr;
    QVERIFY2(sp.p.notices().last().startsWith(QStringLiteral("Não foi possível abrir o documento. Foi gravado em: ") + qv::PrivateTempFolder()),
             qPrintable(sp.p.notices().last()));
    w->close();
}

// The test shows widgets, so it needs the main function that makes a QApplication.
QTEST_MAIN(TstFiscalRoad)
#include "tst_fiscal_road.moc"
