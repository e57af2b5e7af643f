// The document imports as a new user meets them, on each backend (each in a process of its own): the
// demonstration database, the back office (the real QvBackroom plugin) logged in, "Importar Dados" →
// documents with the sample file into the signed series (final, numbered, the chain verified by the fiscal
// verifier and by openssl), then document payments of the payments sample on a new receipt: exact, short,
// a surplus with its advance pair, and the refused line in the run's log.
#include "roadfixture.h"
#include "capturereporter.h"
#include "components.h"
#include "fiscaltestdata.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "signingchain.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

/** Picks the row whose first column reads text in the receipts search, once it has listed every row. */
void PickInSearch(const QString& text, bool* picked)
{
    // The search window does not exist yet when this is called. The timer polls from the event
    // loop every 30 ms, so it can act even while the caller is still inside the action that opens
    // the window. The flag behind picked must stay valid until the row is found.
    auto* timer = new QTimer;
    timer->setInterval(30);
    // Shared, because the lambda holds copies: the state has to last from one tick to the next and
    // after this function has returned.
    auto listed = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, picked, listed] {
        QWidget* search = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("frmPesquisar") && w->isVisible())
                search = w;
        auto* list = search ? search->findChild<QAbstractItemView*>(QStringLiteral("ListView1")) : nullptr;
        if (!list)
            return;
        // The first tick that finds the list only asks for the rows; they are looked through from
        // the next tick on. The method is called by its name, so the test needs no header of the
        // form.
        if (!*listed) {
            *listed = true;
            QMetaObject::invokeMethod(search, "Listar", Q_ARG(bool, false), Q_ARG(QString, QString()));
            return;
        }
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 0).data().toString() == text) {
                // Stopped before the clicks, because they can close the window or run events, and
                // another tick would then pick again. The timer is deleted later since this code
                // runs inside its own signal.
                timer->stop();
                timer->deleteLater();
                *picked = true;
                // The rectangle is in viewport coordinates, which is why the clicks go to the
                // viewport and not to the list.
                const QPoint at = list->visualRect(list->model()->index(r, 0)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                return;
            }
    });
    timer->start();
}

// Text for a failed check: the prompter's messages, a bar, then the first captured report. With no
// report the part after the bar is empty.
QString diagnostics(const qv::test::ScopedPrompter& sp)
{
    return sp.p.messages().join(u'/') + u'|' + CaptureReporter::reports().value(0).join(u'/');
}

} // namespace

// One test function with a row for each backend. The signing key is made once with the object and
// serves both the program, as its key file, and the checks of the signatures.
class TstDocumentImportsRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Installed before the road starts, so the later checks for an empty report list cover the
        // whole run.
        CaptureReporter::install();
        // A failure here makes Qt Test skip the test functions, so the road does not run without a
        // key.
        QVERIFY2(m_key.ok(), "openssl genrsa failed");
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    fiscaltest::Key m_key;
};

// Three imports on one database, each resting on what the one before left: documents into the
// signed series, payments on a new receipt, and the same payments again on that receipt. The steps
// cannot be reordered, since the amounts expected last are the sums of both payment runs.
void TstDocumentImportsRoad::road()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);
    qv::test::Road road(backend, QStringLiteral("documents"));
    auto& dirs = road.dirs;
    auto& sp = road.sp;
    qv::test::ProgressRecorder& progress = *road.progress;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    qv::db::Connection& c = road.connection();
    // The login name to use for the console; empty when the sign-up failed.
    const QString ana = road.SignUp(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    QVERIFY2(!ana.isEmpty(), qPrintable(road.error()));
    // This value, the templates setting and the key file are all in place before the console
    // opens, so the forms find them whenever they read them.
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND"),
                                    QStringLiteral("DataServer"), QStringLiteral("Contabilidade"));
    road.WriteSetting(QStringLiteral("Templates"), road.ProgramFolder(QStringLiteral("Templates")));
    QFile keyFile(dirs.dataRoot() + QStringLiteral("/ChaveAssinatura.pem"));
    QVERIFY(QDir().mkpath(dirs.dataRoot()));
    // NewOnly makes the open fail if a key file is already there, so the test cannot sign with a
    // key other than its own. Only the owner may read or write the file.
    QVERIFY(keyFile.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    keyFile.write(m_key.text.toLatin1());
    keyFile.close();
    const QString samples = QCoreApplication::applicationDirPath() + QStringLiteral("/Samples/");
    // Reads a single number, whether a count, an id or a counter value.
    const auto count = [&c](const QString& sql, const QVariantList& params = {}) { return c.Scalar(sql, params).toLongLong(); };

    QWidget* console = road.OpenConsole(ana, QStringLiteral("ana-secret"));
    QVERIFY2(console, qPrintable(road.error()));

    // Documents: the sample into the signed series.
    sp.p.answer(samples + QStringLiteral("documentos.csv"));
    QAction* entry = console->findChild<QAction*>(QStringLiteral("mnImportarDadosDocumentos"));
    QVERIFY(entry);
    // The sample's path was queued beforehand, because the prompter has to have its answer ready
    // when the action asks for the file.
    entry->trigger();
    QTRY_VERIFY2(qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentos")), qPrintable(diagnostics(sp)));
    QWidget* w = qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentos"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Importação de Documentos"));
    auto* types = w->findChild<QComboBox*>(QStringLiteral("FXTipo_ID"));
    QVERIFY(types);
    // No type is preselected, so the import depends on the choice made next.
    QCOMPARE(types->currentIndex(), -1);
    types->setCurrentIndex(types->findText(QStringLiteral("Factura de Quotas Importadas")));
    // findText gives -1 for a missing description, which would leave nothing selected; this
    // catches it before the click.
    QVERIFY(types->currentIndex() >= 0);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    // The form closing is the sign that the run has ended, so the database is read only after
    // this.
    QTRY_VERIFY2(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentos")), qPrintable(diagnostics(sp)));
    QVERIFY2(sp.p.messages().contains(QStringLiteral("O processo de importação de Contactos foi concluído com sucesso.")),
             qPrintable(diagnostics(sp)));
    QCOMPARE(sp.p.shown.constLast().kind, QStringLiteral("Open"));

    // The type is found by its counter name, so the test does not depend on its id.
    const QString series = QStringLiteral("SELECT tipo_doc_id FROM tbDocumentos_Tipos WHERE doc_name = 'fq_importacao_no'");
    const int type = int(count(series));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = ? AND armazem_id = 1 AND finalizado = 1 "
                                  "AND hash IS NOT NULL"),
                   {type}),
             3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = ? AND contacto_id = 3 AND total = 25"), {type}), 1);
    // The chain is checked twice by separate means: here the program's own verifier goes through
    // the series of warehouse 1, and below openssl checks each stored signature against its signed
    // text.
    const qv::fiscal::ChainCheck check =
        qv::fiscal::VerifySeries(c, 1, qv::fiscal::ReadDocumentType(c, type), m_key.text);
    QVERIFY2(check.ok, qPrintable(check.invoiceNo + u' ' + check.reason));
    auto signedRows = c.OpenRecordset(QStringLiteral("SELECT hash_in, hash FROM tbDocumentos WHERE tipo_doc_id = ? ORDER BY documento_no"),
                                      {type});
    QVERIFY(signedRows);
    int verified = 0;
    for (; !signedRows->EOF_(); signedRows->MoveNext(), ++verified)
        QVERIFY(m_key.opensslVerifies(signedRows->Value(0).toString().toLatin1(), signedRows->Value(1).toString()));
    // Guards the loop above: with no rows it would check nothing and still pass.
    QCOMPARE(verified, 3);
    // The highest import id is that of the run just made, as no other import has started since.
    const qint64 documentsRun = count(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados"));
    // Operation 3 is the one the refused lines are logged under; the payments run below reads the
    // refusal's reason from such a row.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 3"),
                   {documentsRun}),
             2);

    // Document payments of the payments sample on a new receipt.
    sp.p.clear();
    sp.p.answer(samples + QStringLiteral("documentos_pagamentos.csv"));
    // Both answers are queued before the action starts: the file first, then No to the question
    // about using an existing receipt, which makes the import open a new one.
    sp.p.answer(qv::Mb::No); // no existing receipt
    entry = console->findChild<QAction*>(QStringLiteral("mnImportarDadosDocumentosPagamentos"));
    QVERIFY(entry);
    entry->trigger();
    QTRY_VERIFY2(qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentosPagamentos")), qPrintable(diagnostics(sp)));
    w = qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentosPagamentos"));
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QVERIFY(list);
    // Searches the first column, where the type's description stands; an empty result is caught
    // before first() is used.
    const auto found = list->findItems(QStringLiteral("Débito a Clientes"), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    found.first()->setCheckState(0, Qt::Checked);
    // The tick above is what chooses the type: the second payments run below leaves this call out
    // and works the same.
    list->setCurrentItem(found.first());
    // Read before the click, because the counter holds the next id to be given. If it reads 12,
    // the new receipt is 12 and the counter then stands at 13.
    const qint64 recibo = count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'recibo_id'"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    QTRY_VERIFY2(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentosPagamentos")), qPrintable(diagnostics(sp)));
    QVERIFY2(sp.p.messages().contains(QStringLiteral("O processo de importação de Pagamentos de Documentos foi concluído.")),
             qPrintable(diagnostics(sp)));
    QCOMPARE(sp.p.messages().first(), QStringLiteral("Deseja afectar os pagamentos selecionados a um recibo já existente?"));
    // What one contact paid on the receipt for documents of one type. The payment row is joined to
    // its document to reach the contact and the type; the parameters go in as receipt, contact,
    // type.
    const QString paid = QStringLiteral("SELECT SUM(p.valor) FROM tbDocumentos_Pagamentos p JOIN tbDocumentos d ON d.armazem_id = p.armazem_id "
                                        "AND d.documento_main_id = p.documento_main_id WHERE p.armazem_id = 1 AND p.recibo_id = ? "
                                        "AND d.contacto_id = ? AND d.tipo_doc_id = ?");
    const int debit = int(count(QStringLiteral("SELECT tipo_doc_id FROM tbDocumentos_Tipos WHERE doc_name = 'debito_clientes_no'")));
    // A sum over no rows is null and becomes zero here. The receipt is fixed by the capture, so
    // the later calls add up both payment runs.
    const auto money = [&](qint64 contact, int tipo) {
        return qv::Currency::fromVariant(c.Scalar(paid, {recibo, contact, tipo})).value_or(qv::Currency());
    };
    QCOMPARE(money(3, debit), qv::Currency::fromUnits(25));   // exact
    QCOMPARE(money(4, debit), qv::Currency::fromUnits(40));   // short: 40 of 50
    // Contact 7 paid 20: 12.50 settles the debit and the other 7.50 goes to the advance checked
    // below.
    QCOMPARE(money(7, debit), *qv::Currency::parse(QStringLiteral("12.5")));
    // the surplus of 7.50: a debit advance paid on the receipt and its credit twin left open
    const int debitAdvance = int(count(QStringLiteral("SELECT MIN(tipo_doc_id) FROM tbDocumentos_Tipos WHERE adiantamento <> 0")));
    // The advance types are found by their flags; MIN settles on one id should several types carry
    // the flag.
    const int creditAdvance = int(count(QStringLiteral("SELECT MIN(tipo_doc_id) FROM tbDocumentos_Tipos WHERE adiantamento_credito <> 0")));
    QCOMPARE(money(7, debitAdvance), *qv::Currency::parse(QStringLiteral("7.5")));
    // The twin has to be final and numbered although nothing was paid on it.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE contacto_id = 7 AND tipo_doc_id = ? AND total = 7.5 "
                                  "AND finalizado = 1 AND documento_no IS NOT NULL"),
                   {creditAdvance}),
             1);
    // Read again, since the payments import is a run of its own with a higher id.
    const qint64 paymentsRun = count(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados"));
    // The line whose contact could not be determined is logged with this reason, while the other
    // lines of the file were still paid.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT obs FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 3"), {paymentsRun})
                 .toString(),
             QStringLiteral("Não foi possível determinar o CONTACTO_ID ou conta corrente associada a este movimento."));
    QStringList titles;
    for (const auto& run : progress.runs())
        titles << run.title;
    // Each import must have reported its progress under its own title.
    QVERIFY2(titles.contains(QStringLiteral("Importação de Documentos")), qPrintable(titles.join(u'|')));
    QVERIFY2(titles.contains(QStringLiteral("Importação de Documentos (Pagamentos)")), qPrintable(titles.join(u'|')));
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(diagnostics(sp)));

    // The same file again on that receipt, picked in the receipts search: Rui's cut document is still owed
    // 10, so his 40 pays it and leaves an advance of 30; the others owe nothing now.
    sp.p.clear();
    sp.p.answer(samples + QStringLiteral("documentos_pagamentos.csv"));
    // Yes this time, so the receipt has to be chosen in the search window.
    sp.p.answer(qv::Mb::Yes);
    bool picked = false;
    // Has to be started before the action, which brings up the search. The text is warehouse and
    // receipt, so receipt 12 is looked for as "RC 1/12".
    PickInSearch(QStringLiteral("RC 1/%1").arg(recibo), &picked);
    entry->trigger();
    QTRY_VERIFY2(qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentosPagamentos")), qPrintable(diagnostics(sp)));
    w = qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentosPagamentos"));
    list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    list->findItems(QStringLiteral("Débito a Clientes"), Qt::MatchExactly).first()->setCheckState(0, Qt::Checked);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    QTRY_VERIFY2(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoDocumentosPagamentos")), qPrintable(diagnostics(sp)));
    // Shows that the receipt really came from the search window.
    QVERIFY(picked);
    // Still one past the first receipt, so the second run made no receipt of its own.
    QCOMPARE(count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'recibo_id'")), recibo + 1);
    // 40 from the first run and 10 from this one settle the document of 50.
    QCOMPARE(money(4, debit), qv::Currency::fromUnits(50));
    // The rest of the second 40 after those 10. Together with the debit this makes 80, the two
    // payments of 40.
    QCOMPARE(money(4, debitAdvance), qv::Currency::fromUnits(30));
    // The line without a contact is refused again, and now also those of contacts 3 and 7, whose
    // documents were settled by the first run.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 3"),
                   {count(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados"))}),
             3);
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(diagnostics(sp)));

    // The windows are closed first, so that none is still open when the back office is shut down.
    for (QWidget* top : QApplication::topLevelWidgets())
        top->close();
    road.CloseBackroom();
}

// The road drives real widgets, so it needs the main function that makes a QApplication.
QTEST_MAIN(TstDocumentImportsRoad)
#include "tst_documentimports_road.moc"
