// The VAT rates and cost document types on the demonstration database of each backend: the checks in
// order, codes in capitals, exact rates, new keys by MAX + 1 under the lock (with the PostgreSQL race),
// saves of rows removed meanwhile; and the VAT rate editor as the console opens it.
#include "capturereporter.h"
#include "dataenv.h"
#include "frmadmin.h"
#include "frmiva.h"
#include "standins.h"
#include "taxcatalogues.h"
#include "testsupport.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTreeView>
#include <QtTest>

using namespace qv::catalogs;

namespace {
QWidget* window(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isWindow() && w->isVisible())
            return w;
    return nullptr;
}

class RateAdder : public QThread {
public:
    qv::db::ConnectionValues values;
    QSemaphore* go = nullptr;
    QString code;
    Outcome result;
    void run() override
    {
        qv::db::Connection c;
        if (!c.Open(values)) {
            result = Failed(c.LastErrorText());
            return;
        }
        go->acquire();
        result = SaveVatRate(c, 0, {QStringLiteral("0,05"), QStringLiteral("5,00 %"), code, QStringLiteral("Taxa ") + code});
    }
};
} // namespace

class TstDocumentCatalogues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        qv::backroom::RegisterStandIns();
        RegisterTaxForms();
    }
    void vatRates_data() { qv::test::AddBackendRows(); }
    void vatRates();
    void costDocTypes_data() { qv::test::AddBackendRows(); }
    void costDocTypes();
    void vatEditor();
    void concurrentRates();
};

void TstDocumentCatalogues::vatRates()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbTaxas_Iva WHERE iva_id > 2")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbTaxas_Iva (iva_id, tx, codigo, descrit) VALUES (9, 0.23, 'NOR', 'Normal')")) >= 0);

    const QString format = QStringLiteral("O código está num formato errado.\n\r\n\rDeve ser utilizador um dos seguintes codigos:\n\rRED\n\rINT\n\rNOR\n\rISE\n\rOUT");
    const QString range = QStringLiteral("A taxa tem de estar compreendida entre 0 e 100%.");
    struct Case {
        const char* tx;
        const char* codigo;
        const char* descrit;
        QString message;
        const char* field;
    };
    const Case refused[] = {{"", "", "", QStringLiteral("Tem de preencher o código."), "FXCodigo"},
                            {"0,1", " NOR", "x", format, "FXCodigo"},
                            {"0,1", "NORMAL", "x", format, "FXCodigo"},
                            {"1,5", "NOR", "x", range, "FXTX"},
                            {"-0,05", "NOR", "x", range, "FXTX"},
                            {"", "NOR", "x", range, "FXTX"},
                            {"0,1", "NOR", "   ", QStringLiteral("Tem de indicar uma descrição para a taxa."), "FXDescrit"}};
    for (const Case& k : refused) {
        const Outcome o = SaveVatRate(c, 0, {QLatin1String(k.tx), QString(), QLatin1String(k.codigo), QLatin1String(k.descrit)});
        QCOMPARE(o.message, k.message);
        QCOMPARE(o.field, QLatin1String(k.field));
    }
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva")).toInt(), 3);

    // New: 10 over {1, 2, 9}, the code in capitals; a new row may repeat a rate.
    Outcome o = SaveVatRate(c, 0, {QStringLiteral("0,23"), QStringLiteral("23,00 %"), QStringLiteral("nor"), QStringLiteral(" Normal 2 ")});
    QVERIFY2(o.ok, qPrintable(o.error + o.message));
    QCOMPARE(o.id, qint64(10));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT codigo FROM tbTaxas_Iva WHERE iva_id = 10")).toString(), QStringLiteral("NOR"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT descrit FROM tbTaxas_Iva WHERE iva_id = 10")).toString(), QStringLiteral("Normal 2"));
    // Updates: another row's rate refused (exactly), the row's own accepted.
    QCOMPARE(SaveVatRate(c, 9, {QStringLiteral("0,23"), QStringLiteral("23,00 %"), QStringLiteral("NOR"), QStringLiteral("Normal")}).message,
             QStringLiteral("Não pode definir a taxa de 23,00 % porque esta já está definida nesta tabela."));
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbTaxas_Iva SET tx = 0.2301 WHERE iva_id = 10")) >= 0);
    QVERIFY(SaveVatRate(c, 9, {QStringLiteral("0,23"), QStringLiteral("23,00 %"), QStringLiteral("NOR"), QStringLiteral("Normal")}).ok);
    QCOMPARE(SaveVatRate(c, 77, {QStringLiteral("0,3"), QStringLiteral("30,00 %"), QStringLiteral("OUT"), QStringLiteral("Outra")}).message,
             RemovedMeanwhile());
    QVERIFY(!c.InTransaction());
}

void TstDocumentCatalogues::costDocTypes()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbCustos_Tipos_Documentos (doc_tipo_id, descrit, peso) VALUES (7, 'Recibo', 1)")) >= 0);
    Outcome o = SaveCostDocType(c, 0, QStringLiteral("  "), QVariant());
    QVERIFY2(o.ok, qPrintable(o.error));
    QCOMPARE(o.id, qint64(8));
    QVERIFY(c.Scalar(QStringLiteral("SELECT descrit FROM tbCustos_Tipos_Documentos WHERE doc_tipo_id = 8")).isNull());
    QVERIFY(SaveCostDocType(c, 8, QStringLiteral("Nota de Débito"), 2).ok);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT peso FROM tbCustos_Tipos_Documentos WHERE doc_tipo_id = 8")).toInt(), 2);
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbCustos_Tipos_Documentos WHERE doc_tipo_id = 8")) >= 0);
    QCOMPARE(SaveCostDocType(c, 8, QStringLiteral("x"), 1).message, RemovedMeanwhile());
}

void TstDocumentCatalogues::vatEditor()
{
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Data::SetSqlServer(&db.connection());
    qv::test::ScopedPrompter sp;
    {
        qv::backroom::frmAdmin a;
        a.Load();
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        a.TreeView1()->setCurrentIndex(a.console().tree().IndexOf(QStringLiteral("t_iva")));
        a.Fill_List(QStringLiteral("t_iva"));
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesNovo")));
        QWidget* e = window(QStringLiteral("frmIVA"));
        QVERIFY(e);
        auto* tx = e->findChild<QLineEdit*>(QStringLiteral("FXTX"));
        QCOMPARE(tx->text(), QStringLiteral("0,00 %"));
        // Typed 23 and left: 0.23 kept, "23,00 %" shown.
        QApplication::setActiveWindow(e);
        tx->setFocus();
        QTRY_VERIFY(tx->hasFocus());
        tx->setText(QStringLiteral("23"));
        e->findChild<QLineEdit*>(QStringLiteral("FXCodigo"))->setFocus();
        QTRY_COMPARE(tx->text(), QStringLiteral("23,00 %"));
        e->findChild<QLineEdit*>(QStringLiteral("FXCodigo"))->setText(QStringLiteral("out"));
        e->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->setText(QStringLiteral("Outra taxa"));
        QMetaObject::invokeMethod(e, "Command1_Click", Q_ARG(qint32, 1));
        QTRY_VERIFY(!window(QStringLiteral("frmIVA")));
        QCOMPARE(db.connection().Scalar(QStringLiteral("SELECT codigo FROM tbTaxas_Iva WHERE iva_id = 5")).toString(), QStringLiteral("OUT"));
        QCOMPARE(qv::Currency::fromVariant(db.connection().Scalar(QStringLiteral("SELECT tx FROM tbTaxas_Iva WHERE iva_id = 5")))->toString(),
                 QStringLiteral("0.2300"));
        QCOMPARE(a.console().list().Row(a.console().list().CurrentRow()).key, QStringLiteral("#5"));
        QVERIFY(sp.p.shown.isEmpty());
    }
    Data::SetSqlServer(nullptr);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstDocumentCatalogues::concurrentRates()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QSemaphore go;
    RateAdder a, b;
    a.values = b.values = db.values();
    a.go = b.go = &go;
    a.code = QStringLiteral("RED");
    b.code = QStringLiteral("OUT");
    a.start();
    b.start();
    go.release(2);
    QVERIFY(a.wait(60000) && b.wait(60000));
    QVERIFY2(a.result.ok && b.result.ok, qPrintable(a.result.error + b.result.error));
    QCOMPARE((QSet<qint64>{a.result.id, b.result.id}), (QSet<qint64>{5, 6}));
}

QTEST_MAIN(TstDocumentCatalogues)
#include "tst_documentcatalogues.moc"
