// The quota side of the dues imports as a new administrator meets it, on each backend (each in a process of its
// own): the demonstration database, the back office (the real QvBackroom plugin, whose runs lend their connection
// to the real QvMembership plugin), "Processar Quotas" for this month's automatic quota, then the quota payments
// of the sample file for the company EMP1 (an exact, a short and an excess payment with its advance pair, a number
// nobody has), then the same file again: every member's month already has payments, nothing more is paid.
#include "roadfixture.h"
#include "capturereporter.h"
#include "components.h"
#include "currency.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "prompter.h"
#include "testsupport.h"
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

} // namespace

// One long scenario on one database, where each block builds on the one before: the batch bills
// the quotas, two blocked runs must leave the payments as they were, and the loop then pays those
// same quotas. A block that breaks something on purpose must therefore repair it before it ends.
class TstDuesImportsRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed before the first row, so that road() can read the captured reports, clear the
    // expected ones and demand an empty list at the end.
    void initTestCase() { CaptureReporter::install(); }
    void road_data() { qv::test::AddBackendRows(); }
    void road();
};

void TstDuesImportsRoad::road()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);

    qv::test::Road road(backend, QStringLiteral("dues"));
    auto& sp = road.sp;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    qv::db::Connection& c = road.connection();
    const QString ana = road.SignUp(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    QVERIFY2(!ana.isEmpty(), qPrintable(road.error()));
    road.WriteSetting(QStringLiteral("Armazem"), QStringLiteral("1"));
    road.WriteSetting(QStringLiteral("Templates"), road.ProgramFolder(QStringLiteral("Templates")));
    const auto count = [&c](const QString& sql, const QVariantList& p = {}) { return c.Scalar(sql, p).toLongLong(); };
    const QString sample = QCoreApplication::applicationDirPath() + QStringLiteral("/Samples/quotizacoes_pagamentos.csv");
    // Answers the prompts by kind or by the start of their text; the rest get an empty QVariant.
    // The sample path is captured by reference, so it must stay alive while prompts can come.
    sp.p.handler = [&sample](const qv::PromptRecord& r) -> QVariant {
        if (r.kind == QLatin1String("OpenFile"))
            return sample;
        if (r.text.startsWith(QLatin1String("Deseja afectar")))
            return qv::Mb::No; // a new receipt
        return QVariant();
    };

    QWidget* console = road.OpenConsole(ana, QStringLiteral("ana-secret"));
    QVERIFY2(console, qPrintable(road.error()));

    // "Processar Quotas": this month of the automatic quota for every active member; EMP1's members have theirs
    const qint64 quotas = count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas"));
    // Taken before the batch, since the number of log lines and of new quotas is worked out from
    // it.
    const qint64 active = count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE activo <> 0"));
    QAction* batch = console->findChild<QAction*>(QStringLiteral("mnQuotas"));
    QVERIFY(batch);
    batch->trigger();
    // The form may open as a window of its own or inside the console, so either ends the wait.
    QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmProcessarQuotas")) || console->findChild<QWidget*>(QStringLiteral("frmProcessarQuotas")));
    QWidget* form = console->findChild<QWidget*>(QStringLiteral("frmProcessarQuotas"));
    QVERIFY(form);
    auto* type = form->findChild<QComboBox*>(QStringLiteral("FXTipo_ID"));
    type->setCurrentIndex(type->findText(QStringLiteral("Quota Sindical")));
    // findText gives -1 for a type that is not listed, and this catches it before the click.
    QVERIFY(type->currentIndex() >= 0);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    // Checked without waiting, so the run has to finish within the click. On failure the first
    // captured report is printed too.
    QVERIFY2(sp.p.messages().contains(QStringLiteral("O Processo foi terminado com sucesso.")),
             qPrintable(sp.p.messages().join(u'/') + u'|' + CaptureReporter::reports().value(0).join(u'/')));
    QCOMPARE(sp.p.shown.constLast().kind, QStringLiteral("Open")); // the report
    // Takes the newest batch run that has an end date; without one MAX is Null, and the check for
    // a positive id fails.
    const qint64 batchRun = count(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados WHERE tipo_id = 100 AND data_fim IS NOT NULL"));
    QVERIFY(batchRun > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {batchRun}), active);
    // a member that already had this month's quota of a single type is processed without a new one
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 2 AND related_id = 0"),
                   {batchRun}), 3);
    // The three members logged with operation 2 and no related id got no new quota: with 20 active
    // members the table would grow by 17.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), quotas + active - 3);
    form->close();

    // The receipts' counter gone: each line that needs a receipt is undone, and the run's report says why.
    {
        // Kept so that the counter can be put back with the same value; the paying runs below need
        // it to number their receipt.
        const QVariant counter = c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'recibo_id'"));
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'recibo_id'")) == 1);
        const qint64 payments = count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos"));
        // Emptied so that the check on the last prompt sees this run alone.
        sp.p.shown.clear();
        console->findChild<QAction*>(QStringLiteral("mnImportarDadosQuotizacoesPagamentos"))->trigger();
        QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos")));
        QWidget* w = qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos"));
        auto* company = w->findChild<QComboBox*>(QStringLiteral("FXEmpresa_ID"));
        company->setCurrentIndex(company->findText(QStringLiteral("Metalúrgica Exemplo, S.A.")));
        w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->findItems(QStringLiteral("Quota Sindical"), Qt::MatchExactly)
            .value(0)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
        // The form closes by itself here: a missing counter refuses lines but does not stop the
        // run.
        QTRY_VERIFY(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos")));
        QCOMPARE(sp.p.shown.constLast().kind, QStringLiteral("Open")); // the run's report
        const qint64 id = count(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados WHERE tipo_id = 102"));
        // The log must name the missing counter, which is the text receipt() sets when it cannot
        // take a number.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND obs LIKE ?"),
                      {id, QStringLiteral("%contador 'recibo_id'%")}) > 0);
        // The refusal comes before the allocation and asks for an undo, so no payment may remain.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos")), payments);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('recibo_id', ?)"), {counter}) == 1);
        // The reports so far belong to the provoked fault and would fail the final check for an
        // empty list.
        CaptureReporter::reports().clear();
    }

    // The receipts refused as a revoked right refuses them: the run stops at its first payment, and the clerk
    // is told where and what was kept, once.
    {
        // PostgreSQL needs a function for the trigger to call, while SQLite takes the body in the
        // trigger itself. Both refuse the insert of a receipt and leave other tables alone, so the
        // run gets as far as receipt().
        const bool pg = backend == QLatin1String("postgres");
        if (pg) {
            // 42501 is PostgreSQL's code for insufficient privilege, so the error looks like a
            // genuinely revoked right.
            QVERIFY(c.Execute(QStringLiteral("CREATE FUNCTION qv_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                                             "EXCEPTION 'permission denied for table tbdocumentos_recibos' USING ERRCODE = '42501'; "
                                             "END $$")) >= 0);
            QVERIFY(c.Execute(QStringLiteral("CREATE TRIGGER qv_refuse BEFORE INSERT ON tbDocumentos_Recibos FOR EACH ROW "
                                             "EXECUTE FUNCTION qv_refuse()")) >= 0);
        } else {
            QVERIFY(c.Execute(QStringLiteral("CREATE TRIGGER qv_refuse BEFORE INSERT ON tbDocumentos_Recibos BEGIN SELECT "
                                             "RAISE(ABORT, 'permission denied for table tbDocumentos_Recibos'); END")) >= 0);
        }
        const qint64 payments = count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos"));
        sp.p.shown.clear();
        console->findChild<QAction*>(QStringLiteral("mnImportarDadosQuotizacoesPagamentos"))->trigger();
        QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos")));
        QWidget* w = qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos"));
        auto* company = w->findChild<QComboBox*>(QStringLiteral("FXEmpresa_ID"));
        company->setCurrentIndex(company->findText(QStringLiteral("Metalúrgica Exemplo, S.A.")));
        auto* types = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        types->findItems(QStringLiteral("Quota Sindical"), Qt::MatchExactly).value(0)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
        // Unlike the missing counter, a failed insert ends the run, so one notice is expected and
        // not one for each line.
        const qsizetype notices = sp.p.notices().size(); // the reporter's notices first shown
        // Gathers the prompts shown as kind and text, to explain a failed check below.
        QStringList all;
        for (const qv::PromptRecord& r : std::as_const(sp.p.shown))
            all << r.kind + u':' + r.text;
        QVERIFY2(notices == 1, qPrintable(all.join(QStringLiteral(" / "))));
        const QString told = sp.p.notices().constFirst();
        // The notice must give the line, speak of permissions and say what became of the data;
        // either wording is accepted, that rows were kept or that nothing changed.
        QVERIFY2(told.contains(QStringLiteral("A importação parou na linha ")) && told.contains(QStringLiteral("permissões"))
                     && (told.contains(QStringLiteral("Ficaram gravadas")) || told.contains(QStringLiteral("Nenhuma alteração"))),
                 qPrintable(all.join(QStringLiteral(" / "))));
        // The database's own error wording must not reach the clerk.
        QVERIFY2(qv::test::ServerWordsIn(told).isEmpty(), qPrintable(told));
        QVERIFY(!sp.p.messages().contains(QStringLiteral("O processo de importação foi concluído com sucesso.")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos")), payments);
        // PostgreSQL names the table when dropping a trigger, SQLite the trigger alone. Left in
        // place, it would stop the runs below as well.
        QVERIFY(c.Execute(pg ? QStringLiteral("DROP TRIGGER qv_refuse ON tbDocumentos_Recibos") : QStringLiteral("DROP TRIGGER qv_refuse")) >= 0);
        // After a failure the form stays open, so the test closes it.
        w->close();
        QTRY_VERIFY(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos")));
        CaptureReporter::reports().clear();
    }

    // The first round pays the quotas and the second imports the same file again; the counts are
    // taken anew in each round.
    for (int run = 0; run < 2; ++run) {
        const qint64 payments = count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos"));
        const qint64 documents = count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos"));
        sp.p.shown.clear();
        QAction* entry = console->findChild<QAction*>(QStringLiteral("mnImportarDadosQuotizacoesPagamentos"));
        QVERIFY(entry);
        entry->trigger();
        QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos")));
        QWidget* w = qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Importação de Quotizações (Pagamentos)"));
        auto* company = w->findChild<QComboBox*>(QStringLiteral("FXEmpresa_ID"));
        company->setCurrentIndex(company->findText(QStringLiteral("Metalúrgica Exemplo, S.A.")));
        auto* types = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        const auto found = types->findItems(QStringLiteral("Quota Sindical"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        if (run == 0) {
            // two types ticked: the single-type options are cleared and locked; one again: cleared and free
            QTreeWidgetItem* other = types->topLevelItem(found.constFirst() == types->topLevelItem(0) ? 1 : 0);
            other->setCheckState(0, Qt::Checked);
            found.constFirst()->setCheckState(0, Qt::Checked);
            for (const char* name : {"FXAutoUpdate", "FXAnteriores", "FXRendimento"})
                QVERIFY(!w->findChild<QCheckBox*>(QLatin1String(name))->isEnabled());
            QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("FXDividas"))->isEnabled());
            other->setCheckState(0, Qt::Unchecked);
            QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("FXAutoUpdate"))->isEnabled());
        } else {
            found.constFirst()->setCheckState(0, Qt::Checked); // unticks the automatic adjustment: quotas stay as billed
        }
        // Both rounds arrive here with the adjustment off, so an existing quota keeps its billed
        // value and a short payment does not lower it.
        QVERIFY(!w->findChild<QCheckBox*>(QStringLiteral("FXAutoUpdate"))->isChecked());
        // This option makes settle() look for earlier payments, which is what refuses the second
        // round.
        QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("FXDividas"))->isChecked());
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
        QTRY_VERIFY2(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos")),
                     qPrintable(sp.p.messages().join(u'/') + u'|' + CaptureReporter::reports().value(0).join(u'/')));
        QVERIFY(sp.p.messages().contains(QStringLiteral("O processo de importação foi concluído com sucesso.")));
        QCOMPARE(sp.p.shown.constLast().kind, QStringLiteral("Open"));
        const qint64 id = count(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados WHERE tipo_id = 102"));
        const QString nobody = QStringLiteral("Não foi possível determinar o associado pelo Nº de Empresa Indicado.");
        // The sample has one number that belongs to nobody, and it is logged once in both rounds.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND obs = ?"), {id, nobody}), 1);
        if (run == 0) {
            // The prompt about an existing receipt is answered with No, so the newest receipt is
            // the one this run made.
            const qint64 receipt = count(QStringLiteral("SELECT MAX(recibo_id) FROM tbDocumentos_Recibos"));
            const QDate today = QDate::currentDate();
            // The month is padded to two digits as in ReceiptName: March 2024 gives "2024 03 EMP1
            // Quota Sindical".
            QCOMPARE(c.Scalar(QStringLiteral("SELECT nome FROM tbDocumentos_Recibos WHERE recibo_id = ?"), {receipt}).toString(),
                     QStringLiteral("%1 %2 EMP1 Quota Sindical").arg(today.year()).arg(today.month(), 2, 10, QLatin1Char('0')));
            // Lists one member's payments on this receipt in the order they were made, joined by
            // spaces. A failed query gives an empty text, so the comparison fails and the test
            // does not crash.
            const auto paid = [&](const char* auxiliar) {
                auto p = c.OpenRecordset(QStringLiteral("SELECT p.valor FROM tbDocumentos_Pagamentos p JOIN tbDocumentos d ON d.armazem_id = "
                                                        "p.armazem_id AND d.documento_main_id = p.documento_main_id JOIN tbAssociados a ON "
                                                        "a.contacto_id = d.contacto_id WHERE a.auxiliar = ? AND p.recibo_id = ? ORDER BY p.pag_id"),
                                         {QLatin1String(auxiliar), receipt});
                QStringList l;
                for (; p && !p->EOF_(); p->MoveNext())
                    l << qv::Currency::fromVariant(p->Value(0))->toString();
                return l.join(u' ');
            };
            QCOMPARE(paid("EMP1-001"), QStringLiteral("10.0000"));         // exact
            QCOMPARE(paid("EMP1-002"), QStringLiteral("6.0000"));          // short
            // 25 in total: 10 settles the quota and the remaining 15 goes to the advance.
            QCOMPARE(paid("EMP1-003"), QStringLiteral("10.0000 15.0000")); // excess: the quota, then the paid advance
            // The excess makes two documents, found by the advance and advance credit flags of
            // their types.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos d JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id "
                                          "JOIN tbAssociados a ON a.contacto_id = d.contacto_id WHERE a.auxiliar = 'EMP1-003' AND "
                                          "(t.adiantamento <> 0 OR t.adiantamento_credito <> 0)")), 2);
            // The advance pair accounts for the whole increase, because the exact and the short
            // payment go to documents that already existed.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos")), documents + 2);
        } else {
            const QString again = QStringLiteral("Já existem pagamentos para as quotas selecionadas (Quota Sindical).");
            // One refusal for each of the three members paid in the first round, the short payer
            // included: an earlier payment of any amount other than zero is enough.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND obs = ?"), {id, again}), 3);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos")), payments);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos")), documents);
        }
    }
    // The blocks with a provoked fault cleared their own reports, so one found here comes from a
    // run that should have had none.
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'/')));
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    road.CloseBackroom();
}

QTEST_MAIN(TstDuesImportsRoad)
#include "tst_duesimports_road.moc"
