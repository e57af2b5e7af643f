// The VAT rates and cost document types on the demonstration database of each backend: the checks in
// order, codes in capitals, exact rates, new keys by MAX + 1 under the lock (with the PostgreSQL race),
// saves of rows removed meanwhile; and the VAT rate editor as the console opens it.
#include "capturereporter.h"
#include "dataenv.h"
#include "costcentres.h"
#include "coverages.h"
#include "frmcobertura.h"
#include "documentconsole.h"
#include "frmcentrocusto.h"
#include "documenttypes.h"
#include "frmdocumentostipos.h"
#include "frmadmin.h"
#include "frmiva.h"
#include "recordcatalogues.h"
#include "recordeditors.h"
#include "backroomclasses.h"
#include "taxcatalogues.h"
#include "testsupport.h"
#include "vbruntime.h"
#include "windowprobe.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QToolBar>
#include <QTreeView>
#include <QSet>
#include <QtTest>

using namespace qv::catalogs;
using qv::Outcome;

namespace {
// Tests use this both to get an open form and to wait until it has closed, when the answer becomes
// nullptr.
QWidget* window(const QString& name)
{
    // The list of all widgets also holds child widgets and hidden windows, so the name alone would
    // not prove that the form is open.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isWindow() && w->isVisible())
            return w;
    return nullptr;
}

/** Loads and shows the console with the list of the node key. */
bool showConsoleAt(qv::backroom::frmAdmin& a, const QString& key)
{
    a.Load();
    a.show();
    // Waits for the window to be on screen, because later steps depend on focus and visibility.
    if (!QTest::qWaitForWindowExposed(&a))
        return false;
    a.TreeView1()->setCurrentIndex(a.console().tree().IndexOf(key));
    // The list is filled by an explicit call, so the rows are there when the function returns.
    a.Fill_List(key);
    return true;
}

// One side of the race in concurrentRates, working on a connection of its own. Both sides use the
// rate 0.05 on purpose: a new row may repeat a rate, so the only thing to compete for is the key.
class RateAdder : public qv::test::ConnectionThread {
public:
    QString code;
    Outcome result;
    // Records the reason as a failed outcome, so a thread that never reached work shows up in the
    // test's message.
    void cannotOpen(const QString& why) override { result = Outcome::Fail(why); }
    void work(qv::db::Connection& c) override
    {
        result = SaveVatRate(c, 0, {QStringLiteral("0,05"), QStringLiteral("5,00 %"), code, QStringLiteral("Taxa ") + code});
    }
};
// One side of the race in concurrentDocumentTypes: it checks and then saves, as the editor does.
// The other thread may save between the two calls, which is the gap that the second duplicates
// call under the lock has to close.
class TypeSaver : public qv::test::ConnectionThread {
public:
    DocumentType type;
    Outcome result;
    void cannotOpen(const QString& why) override { result = Outcome::Fail(why); }
    void work(qv::db::Connection& c) override
    {
        result = CheckDocumentType(c, 0, type);
        if (result.done())
            result = SaveDocumentType(c, 0, type, false);
    }
};

// With the defaults of DocumentType, a weight and stock weight of 1, one copy and a needed
// receipt, this gives a client type that passes the checks as long as its names are free and the
// counter ends in _no. Tests then spoil one field at a time.
DocumentType newType(const QString& descrit, const QString& counter)
{
    DocumentType t;
    t.descrit = descrit;
    t.docName = counter;
    t.filename = QStringLiteral("documento.doc");
    return t;
}
} // namespace

// The demonstration database of the row's backend as db (the row skipped without a PostgreSQL cluster).
#define OPEN_DATABASE()                                                                                                \
    QFETCH(QString, backend);                                                                                          \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                        \
        QSKIP("PostgreSQL not available");                                                                             \
    qv::test::TestDatabase db(backend);                                                                                \
    QVERIFY2(db.ok(), qPrintable(db.error()))

// Qt Test calls each private slot as a test and uses the slot of the same name ending in _data to
// supply its rows, here one per backend. Slots without such a partner choose their database
// themselves or need none.
class TstDocumentCatalogues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once, before the first test. The form tests later read
    // CaptureReporter::reports() and expect it to be empty, so the reporter has to be installed
    // before a form is opened.
    void initTestCase()
    {
        CaptureReporter::install();
        qv::backroom::RegisterClasses();
        RegisterTaxForms();
        RegisterDocumentCatalogues();
        RegisterDocumentTypeForms();
        RegisterCostCentreForms();
        RegisterRecordForms();
        RegisterCoverageForms();
    }
    void vatRates_data() { qv::test::AddBackendRows(); }
    void vatRates();
    void costDocTypes_data() { qv::test::AddBackendRows(); }
    void costDocTypes();
    void vatEditor();
    void concurrentRates();
    void counterNames();
    void documentTypes_data() { qv::test::AddBackendRows(); }
    void documentTypes();
    void demoTypeNames_data() { qv::test::AddBackendRows(); }
    void demoTypeNames();
    void concurrentDocumentTypes();
    void documentTypesConsole_data() { qv::test::AddBackendRows(); }
    void documentTypesConsole();
    void supplierTypes_data() { qv::test::AddBackendRows(); }
    void supplierTypes();
    void costCentres_data() { qv::test::AddBackendRows(); }
    void costCentres();
    void records_data() { qv::test::AddBackendRows(); }
    void records();
    void templateEditor_data() { qv::test::AddBackendRows(); }
    void templateEditor();
    void templateBrowse();
    void coverages_data() { qv::test::AddBackendRows(); }
    void coverages();
    void coverageEditors_data() { qv::test::AddBackendRows(); }
    void coverageEditors();
    void invoiceTypeList_data() { qv::test::AddBackendRows(); }
    void invoiceTypeList();
};

// Covers the refusals, the insert and the update of a VAT rate on each backend. The rows build on
// one another, so the order of the steps matters.
void TstDocumentCatalogues::vatRates()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    // Leaves at most keys 1 and 2, and the next statement adds 9. The gap makes MAX + 1 give 10,
    // where counting rows would give 4.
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
    // Each case passes the checks before the one it aims at. The first leaves everything empty and
    // must still report the code, which shows that the code is judged before the rate and the
    // description.
    const Case refused[] = {{"", "", "", QStringLiteral("Tem de preencher o código."), "FXCodigo"},
                            {"0,1", " NOR", "x", format, "FXCodigo"},
                            {"0,1", "NORMAL", "x", format, "FXCodigo"},
                            {"1,5", "NOR", "x", range, "FXTX"},
                            {"-0,05", "NOR", "x", range, "FXTX"},
                            {"", "NOR", "x", range, "FXTX"},
                            {"0,1", "NOR", "   ", QStringLiteral("Tem de indicar uma descrição para a taxa."), "FXDescrit"}};
    for (const Case& k : refused) {
        // Goes through SaveVatRate and not CheckVatRate, so it also shows that the save itself
        // refuses bad input.
        const Outcome o = SaveVatRate(c, 0, {QLatin1String(k.tx), QString(), QLatin1String(k.codigo), QLatin1String(k.descrit)});
        QCOMPARE(o.message, k.message);
        QCOMPARE(o.focus, QLatin1String(k.field));
    }
    // Still the three rows prepared above, so no refused case wrote anything.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva")).toInt(), 3);

    // New: 10 over {1, 2, 9}, the code in capitals; a new row may repeat a rate.
    Outcome o = SaveVatRate(c, 0, {QStringLiteral("0,23"), QStringLiteral("23,00 %"), QStringLiteral("nor"), QStringLiteral(" Normal 2 ")});
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    QCOMPARE(o.id, qint64(10));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT codigo FROM tbTaxas_Iva WHERE iva_id = 10")).toString(), QStringLiteral("NOR"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT descrit FROM tbTaxas_Iva WHERE iva_id = 10")).toString(), QStringLiteral("Normal 2"));
    // Updates: another row's rate refused (exactly), the row's own accepted.
    QCOMPARE(SaveVatRate(c, 9, {QStringLiteral("0,23"), QStringLiteral("23,00 %"), QStringLiteral("NOR"), QStringLiteral("Normal")}).message,
             QStringLiteral("Não pode definir a taxa de 23,00 % porque esta já está definida nesta tabela."));
    // Moves the other row away by 0.0001. The save that follows must now succeed, which it would
    // not do if rates were compared after rounding to whole percents.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbTaxas_Iva SET tx = 0.2301 WHERE iva_id = 10")) >= 0);
    QVERIFY(SaveVatRate(c, 9, {QStringLiteral("0,23"), QStringLiteral("23,00 %"), QStringLiteral("NOR"), QStringLiteral("Normal")}).done());
    // The rate 0.3 is held by no other row, so the missing key 77 is what causes the refusal.
    QCOMPARE(SaveVatRate(c, 77, {QStringLiteral("0,3"), QStringLiteral("30,00 %"), QStringLiteral("OUT"), QStringLiteral("Outra")}).message,
             RemovedMeanwhile());
    // After a mix of successes and refusals no transaction may be left open on the connection.
    QVERIFY(!c.InTransaction());
}

// Follows one cost document type through insert, update and a save after its row was deleted.
void TstDocumentCatalogues::costDocTypes()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    // Sets the highest key to 7, so the new row below must get 8.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbCustos_Tipos_Documentos (doc_tipo_id, descrit, peso) VALUES (7, 'Recibo', 1)")) >= 0);
    // Spaces for a description and no weight are accepted; the check on row 8 shows that the blank
    // text became Null.
    Outcome o = SaveCostDocType(c, 0, QStringLiteral("  "), QVariant());
    QVERIFY2(o.done(), qPrintable(o.message));
    QCOMPARE(o.id, qint64(8));
    QVERIFY(c.Scalar(QStringLiteral("SELECT descrit FROM tbCustos_Tipos_Documentos WHERE doc_tipo_id = 8")).isNull());
    QVERIFY(SaveCostDocType(c, 8, QStringLiteral("Nota de Débito"), 2).done());
    QCOMPARE(c.Scalar(QStringLiteral("SELECT peso FROM tbCustos_Tipos_Documentos WHERE doc_tipo_id = 8")).toInt(), 2);
    // Deletes the row behind the save's back, as another user might, so the next call must report
    // the removal and not insert the row anew.
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbCustos_Tipos_Documentos WHERE doc_tipo_id = 8")) >= 0);
    QCOMPARE(SaveCostDocType(c, 8, QStringLiteral("x"), 1).message, RemovedMeanwhile());
}

// Drives the VAT editor through the console, from the menu entry to the stored row. It runs on
// SQLite alone, since the save itself is tested on both backends in vatRates.
void TstDocumentCatalogues::vatEditor()
{
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // The forms take their connection from this shared setting, so it has to point at the test
    // database before the console is created.
    Data::SetSqlServer(&db.connection());
    qv::test::ScopedPrompter sp;
    {
        // Lives in an inner block so that the console and its windows are destroyed before the
        // shared connection is cleared.
        qv::backroom::frmAdmin a;
        QVERIFY(showConsoleAt(a, QStringLiteral("t_iva")));
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesNovo")));
        QWidget* e = window(QStringLiteral("frmIVA"));
        QVERIFY(e);
        auto* tx = e->findChild<QLineEdit*>(QStringLiteral("FXTX"));
        QCOMPARE(tx->text(), QStringLiteral("0,00 %"));
        // Typed 23 and left: 0.23 kept, "23,00 %" shown.
        QApplication::setActiveWindow(e);
        tx->setFocus();
        // The box converts its text when focus leaves it, so the test must be sure that it had the
        // focus first.
        QTRY_VERIFY(tx->hasFocus());
        tx->setText(QStringLiteral("23"));
        // Moving the focus to another box triggers the conversion of 23 into the fraction 0.23,
        // shown as a percentage.
        e->findChild<QLineEdit*>(QStringLiteral("FXCodigo"))->setFocus();
        QTRY_COMPARE(tx->text(), QStringLiteral("23,00 %"));
        e->findChild<QLineEdit*>(QStringLiteral("FXCodigo"))->setText(QStringLiteral("out"));
        e->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->setText(QStringLiteral("Outra taxa"));
        QMetaObject::invokeMethod(e, "Command1_Click", Q_ARG(qint32, 1));
        // A window that has gone means that the save was accepted; after a refusal the form would
        // still be open.
        QTRY_VERIFY(!window(QStringLiteral("frmIVA")));
        // Key 5 follows from the highest key in the demonstration rows being 4. The code typed as
        // "out" must come back in capitals.
        QCOMPARE(db.connection().Scalar(QStringLiteral("SELECT codigo FROM tbTaxas_Iva WHERE iva_id = 5")).toString(), QStringLiteral("OUT"));
        // Compares through Currency with its four decimals, so the check does not depend on how
        // each driver returns the number.
        QCOMPARE(qv::Currency::fromVariant(db.connection().Scalar(QStringLiteral("SELECT tx FROM tbTaxas_Iva WHERE iva_id = 5")))->toString(),
                 QStringLiteral("0.2300"));
        // A list key is "#" followed by the row's id, so "#5" shows that the console selected the
        // new row.
        QCOMPARE(a.console().list().Row(a.console().list().CurrentRow()).key, QStringLiteral("#5"));
        QVERIFY(sp.p.shown.isEmpty());
    }
    // Cleared before db goes out of scope, so the shared setting never points at a closed
    // database.
    Data::SetSqlServer(nullptr);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// Two threads insert at the same moment. Without the table lock both could read the same MAX and
// one insert would fail on a duplicate key.
void TstDocumentCatalogues::concurrentRates()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // Both threads are handed this semaphore, and releasing two permits at once lets them begin as
    // close together as possible.
    QSemaphore go;
    RateAdder a, b;
    a.values = b.values = db.values();
    a.go = b.go = &go;
    a.code = QStringLiteral("RED");
    b.code = QStringLiteral("OUT");
    a.start();
    b.start();
    go.release(2);
    // The results belong to the threads until they have finished, so nothing may be read from them
    // before both waits return. The limit of 60000 milliseconds keeps a deadlock from hanging the
    // run.
    QVERIFY(a.wait(60000) && b.wait(60000));
    QVERIFY2(a.result.done() && b.result.done(), qPrintable(a.result.message + b.result.message));
    // Compared as sets because either thread may win the lock; what matters is that the keys are 5
    // and 6 without a repeat.
    QCOMPARE((QSet<qint64>{a.result.id, b.result.id}), (QSet<qint64>{5, 6}));
}

// Works on plain text and needs no database. The cases cover the derived name, a box already
// filled, a missing suffix, a suffix in capitals and an empty box.
void TstDocumentCatalogues::counterNames()
{
    QCOMPARE(CounterNameOnEnter(QString(), QStringLiteral("Nota de Débito")), QStringLiteral("notadedébito_no"));
    // A name already in the box wins over the description, so entering the box does not overwrite
    // it.
    QCOMPARE(CounterNameOnEnter(QStringLiteral("x_no"), QStringLiteral("Nota de Débito")), QStringLiteral("x_no"));
    QCOMPARE(CounterNameOnLeave(QStringLiteral("Fatura")), QStringLiteral("fatura_no"));
    QCOMPARE(CounterNameOnLeave(QStringLiteral("Fatura_NO")), QStringLiteral("fatura_no"));
    QCOMPARE(CounterNameOnLeave(QStringLiteral("ab")), QStringLiteral("ab_no"));
    // Only the space goes; the tab stays in the name, which pins down that the rule is not about
    // white space in general.
    QCOMPARE(CounterNameOnLeave(QStringLiteral("Nota\tde crédito")), QStringLiteral("nota\tdecrédito_no"));
    QCOMPARE(CounterNameOnLeave(QString()), QString());
}

// The demonstration's client and supplier document types each carry a name of their own, so the lists that
// offer them tell them apart.
void TstDocumentCatalogues::demoTypeNames()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    for (const char* table : {"tbDocumentos_Tipos", "tbDocumentos_Fornec_Tipos"}) {
        auto rs = c.OpenRecordset(QStringLiteral("SELECT descrit, COUNT(*) FROM %1 GROUP BY descrit HAVING COUNT(*) > 1")
                                      .arg(QLatin1String(table)));
        QVERIFY(rs);
        // Collects the repeated names instead of stopping at the first, so a failure lists them
        // all next to the table's name.
        QStringList twice;
        for (; !rs->EOF_(); rs->MoveNext())
            twice << rs->Value(0).toString();
        QVERIFY2(twice.isEmpty(), qPrintable(QLatin1String(table) + QStringLiteral(": ") + twice.join(QStringLiteral(", "))));
    }
    QCOMPARE(c.Scalar(QStringLiteral("SELECT descrit FROM tbDocumentos_Tipos WHERE tipo_doc_id = 4")).toString(),
             QStringLiteral("Adiantamento de Cliente"));
}

// The long path for client types: the checks, the first save, the flags, moving documents,
// rebuilding a lost counter and saving a deleted row. Later steps rely on type 10 and its
// documents made earlier.
void TstDocumentCatalogues::documentTypes()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    const auto exec = [&c](const QString& sql, const QVariantList& p = {}) { return c.Execute(sql, p) >= 0; };
    // Leaves client types 1 and 2, so with type 9 added below the next key is 10.
    QVERIFY(exec(QStringLiteral("DELETE FROM tbDocumentos_Tipos WHERE tipo_doc_id > 2")));
    QVERIFY(exec(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, filename) VALUES (9, 'Recibo', 1, 'recibo9_no', 'r.doc')")));
    // The conversion pickers list every other type, the edited one bound.
    auto others = c.OpenRecordset(OtherDocumentTypesSql(), {9});
    QVERIFY2(others, qPrintable(c.LastErrorText()));
    QSet<int> otherIds;
    for (; !others->EOF_(); others->MoveNext())
        otherIds << others->Value(QStringLiteral("tipo_doc_id")).toInt();
    // The second half guards against an empty result, which would satisfy the first half without
    // proving anything.
    QVERIFY(!otherIds.contains(9) && !otherIds.isEmpty());

    // The checks in order.
    DocumentType t = newType(QStringLiteral("Nota de Débito"), QStringLiteral("notadedébito_no"));
    struct Case {
        const char* what;
        std::function<void(DocumentType&)> change;
        QString message;
    };
    const QList<Case> cases{
        {"weight 2", [](DocumentType& x) { x.peso = QStringLiteral("2"); },
         QStringLiteral("O valor para o campo 'Peso do documento na Conta Corrente' tem de ser igual a 1, 0 ou -1.")},
        {"weight 0 with an invoice type", [](DocumentType& x) { x.peso = QStringLiteral("0"); x.invoiceTypeId = 1; },
         QStringLiteral("Os documentos com peso 0 (Zero) não podem ter o campo (InvoiceType) indicado.")},
        {"stocks empty", [](DocumentType& x) { x.changeStocks.clear(); },
         QStringLiteral("O valor para o campo 'Peso do documento na modificação de stocks' tem de ser igual a 1, 0 ou -1.")},
        {"copies empty", [](DocumentType& x) { x.noCopias.clear(); },
         QStringLiteral("Tem de indicar um valor numerico para o número de cópias do documento.")},
        {"copies 0", [](DocumentType& x) { x.noCopias = QStringLiteral("0"); },
         QStringLiteral("Tem de indicar um valor numerico superior a zero para o número de cópias do documento.")},
        {"copies 15", [](DocumentType& x) { x.noCopias = QStringLiteral("15"); },
         QStringLiteral("Tem de indicar um valor numerico inferior a 15 para o número de cópias do documento.")},
        {"copies 14", [](DocumentType& x) { x.noCopias = QStringLiteral("14"); }, QString()},
        {"both receipts", [](DocumentType& x) { x.isRecibo = true; },
         QStringLiteral("O documento configurado não pode ser simultaneamente configurado para equivaler a um recibo e necessitar de um recibo "
                        "ao mesmo tempo.")},
        {"counter suffix", [](DocumentType& x) { x.docName = QStringLiteral("nd"); },
         QStringLiteral("O nome do contador de documentos tem de terminar com a seguinte sequencia de caracteres:\n\r\n\r''_no''")},
        {"same description", [](DocumentType& x) { x.descrit = QStringLiteral("Recibo"); },
         QStringLiteral("Não é possível gravar este registo porque já existe um outro tipo de documento com a mesma descrição.")},
        {"same counter", [](DocumentType& x) { x.docName = QStringLiteral("recibo9_no"); },
         QStringLiteral("Não é possível gravar este registo porque já existe um outro tipo de documento com o mesma Nome de Contador.")},
    };
    for (const Case& k : cases) {
        // Each case changes a fresh copy of the valid type, so one case cannot influence the next
        // and the message can only come from the changed field.
        DocumentType x = t;
        k.change(x);
        // Two cases need a closer look: 14 copies expects an empty message, being the highest
        // number accepted, and "both receipts" sets only isRecibo because needsRecibo is already
        // true by default.
        QVERIFY2(CheckDocumentType(c, 0, x).message == k.message, k.what);
    }
    // The message alone does not prove where the cursor goes, so the field named for the focus is
    // checked separately.
    QCOMPARE(CheckDocumentType(c, 0, [] { DocumentType x = newType(QStringLiteral("a"), QStringLiteral("a_no")); x.peso = QStringLiteral("0"); x.invoiceTypeId = 1; return x; }()).focus,
             QStringLiteral("FXInvoice_Type_ID"));
    // Types 1, 2 and 9 remain: checking writes nothing, even for the accepted case.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos_Tipos")).toInt(), 3);

    // New: 10 over {1, 2, 9}, its counter at 1.
    Outcome o = SaveDocumentType(c, 0, t, false);
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    QCOMPARE(o.id, qint64(10));
    // No document uses the new type yet, so its counter starts at 1.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'notadedébito_no'")).toInt(), 1);
    // A counter that exists without a type refuses a new type.
    QVERIFY(exec(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('solto_no', 3)")));
    // The description and the counter name are free among the types. The refusal comes from the
    // leftover row in tbContadores, which only a new type is tested against.
    QCOMPARE(SaveDocumentType(c, 0, newType(QStringLiteral("Solto"), QStringLiteral("solto_no")), false).message,
             QStringLiteral("O nome do contador indicado já existe na base de dados, deve indicar um novo nome."));

    // The advance flag: the only advance type, weights forced.
    QVERIFY(exec(QStringLiteral("UPDATE tbDocumentos_Tipos SET adiantamento = 1 WHERE tipo_doc_id = 9")));
    t.adiantamento = true;
    // Deliberately the opposite of what an advance type must have. SaveDocumentType is called
    // without the checks and has to replace both values itself.
    t.peso = QStringLiteral("0");
    t.needsRecibo = false;
    QVERIFY(SaveDocumentType(c, 10, t, false).done());
    // Row 9 held the flag a moment ago; a count of 1 shows that it was taken away when type 10
    // received it.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos_Tipos WHERE adiantamento = 1")).toInt(), 1);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT peso FROM tbDocumentos_Tipos WHERE tipo_doc_id = 10")).toInt(), 1);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT needs_recibo FROM tbDocumentos_Tipos WHERE tipo_doc_id = 10")).toInt(), 1);

    // A cost centre: 3 documents elsewhere and 2 without; the count names 3, the move takes 5.
    for (int n = 1; n <= 5; ++n)
        QVERIFY(exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, centro_id, hash) "
                                    "VALUES (1, ?, 10, ?, ?, ?)"),
                     {700 + n, QString::number(n), n <= 3 ? QVariant(2) : QVariant(), QStringLiteral("sig%1").arg(n)}));
    bool ok = false;
    // Documents 1 to 3 are in centre 2, while 4 and 5 have none and are not counted as being
    // elsewhere.
    QCOMPARE(DocumentsElsewhere(c, DocumentSide::Client, 10, 1, &ok), qint64(3));
    t.centroId = 1;
    QVERIFY(SaveDocumentType(c, 10, t, true).done());
    // All five documents are now in centre 1, including the two without a centre that the count
    // above did not report.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos WHERE tipo_doc_id = 10 AND centro_id = 1")).toInt(), 5);

    // The counter gone: it comes back one above the series' highest number, with that document's signature;
    // the row is warehouse 1's, and warehouse 7's series gets its own from its documents.
    for (int n = 1; n <= 3; ++n)
        QVERIFY(exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, hash) "
                                    "VALUES (7, ?, 10, ?, ?)"),
                     {710 + n, QString::number(n), QStringLiteral("w7sig%1").arg(n)}));
    // Deleting the counter makes the next save rebuild it. By now warehouse 1 holds numbers 1 to 5
    // of this type and warehouse 7 holds 1 to 3.
    QVERIFY(exec(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'notadedébito_no'")));
    QVERIFY(SaveDocumentType(c, 10, t, false).done());
    // The highest number in warehouse 1 is 5, so the next is 6; adding warehouse 7's documents to
    // it would give a different figure.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'notadedébito_no'")).toInt(), 6);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT hash FROM tbContadores WHERE nome = 'notadedébito_no'")).toString(), QStringLiteral("sig5"));
    // The second warehouse must not add another row of the same name here; its series is kept in
    // tbContadores_Series.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome = 'notadedébito_no'")).toInt(), 1);
    // Warehouse 7 continues from its own highest number, 3, so its counter stands at 4 with the
    // signature of its third document.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores_Series WHERE nome = 'notadedébito_no' AND armazem_id = 7")).toInt(), 4);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT hash FROM tbContadores_Series WHERE nome = 'notadedébito_no' AND armazem_id = 7")).toString(),
             QStringLiteral("w7sig3"));
    // A number beyond 32 bits is read whole on both backends: the counter cannot follow it, and says so.
    QVERIFY(exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (2, 720, 10, '4294967296')")));
    QVERIFY(exec(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'notadedébito_no'")));
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would read as 0 and the series would
    // seem unused, so the save has to fail and name the document.
    const Outcome big = SaveDocumentType(c, 10, t, false);
    QVERIFY(!big.done());
    QVERIFY2(big.message.contains(QStringLiteral("o armazém 2 já tem o documento número 4294967296")), qPrintable(big.message));
    // The failed save must leave no half-made counter behind.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome = 'notadedébito_no'")).toInt(), 0);
    QVERIFY(exec(QStringLiteral("DELETE FROM tbDocumentos WHERE documento_main_id = 720")));
    // With the oversized document gone the same save works again, so the failure left nothing that
    // blocks later saves.
    QVERIFY(SaveDocumentType(c, 10, t, false).done());

    // A row removed meanwhile.
    QVERIFY(exec(QStringLiteral("DELETE FROM tbDocumentos_Tipos WHERE tipo_doc_id = 9")));
    // Type 9 was deleted just above, so the update finds no row. The outcome must be the removal
    // message and not a new type.
    QCOMPARE(SaveDocumentType(c, 9, newType(QStringLiteral("Recibo"), QStringLiteral("recibo9_no")), false).message, RemovedMeanwhile());
    // Covers the refused and failed saves above as well as the good ones: each must have closed
    // its transaction.
    QVERIFY(!c.InTransaction());
}

// Races two new client types, first with different counters and then with the same one. The first
// round is about keys, the second about the name.
void TstDocumentCatalogues::concurrentDocumentTypes()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.connection().Execute(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, doc_name) VALUES (9, 'Nove', 'nove_no')")) >= 0);
    // Read from the database and not written as a number, so the test does not depend on how many
    // types the demonstration data holds.
    const qint64 next = db.connection().Scalar(QStringLiteral("SELECT MAX(tipo_doc_id) FROM tbDocumentos_Tipos")).toLongLong() + 1;
    for (bool sameCounter : {false, true}) {
        QSemaphore go;
        TypeSaver a, b;
        a.values = b.values = db.values();
        a.go = b.go = &go;
        // Gives the second round names that the first has not used, so its only clash is the one
        // between its own two threads.
        const QString suffix = sameCounter ? QStringLiteral("b") : QStringLiteral("a");
        a.type = newType(QStringLiteral("Primeiro ") + suffix, QStringLiteral("primeiro") + suffix + QStringLiteral("_no"));
        // The descriptions always differ. In the second round the shared counter name is therefore
        // the single reason for a refusal.
        b.type = newType(QStringLiteral("Segundo ") + suffix, sameCounter ? a.type.docName : QStringLiteral("segundo_no"));
        a.start();
        b.start();
        go.release(2);
        QVERIFY(a.wait(60000) && b.wait(60000));
        // A refusal is allowed at this point but a failure is not: losing the race must not
        // surface as a database error.
        QVERIFY2(!a.result.failed() && !b.result.failed(), qPrintable(a.result.message + b.result.message));
        if (!sameCounter) {
            // Both saves succeed and take the next two keys, in whichever order they got the lock.
            QCOMPARE((QSet<qint64>{a.result.id, b.result.id}), (QSet<qint64>{next, next + 1}));
            QCOMPARE(db.connection().Scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome IN ('primeiroa_no', 'segundo_no')")).toInt(), 2);
        } else {
            // Exactly one thread may save the shared name. Which one it is depends on timing, so
            // the message is read from whichever lost.
            QCOMPARE(int(a.result.done()) + int(b.result.done()), 1);
            QCOMPARE((a.result.done() ? b.result : a.result).message,
                     QStringLiteral("Não é possível gravar este registo porque já existe um outro tipo de documento com o mesma Nome de Contador."));
        }
    }
}

// Takes client types through the console's menu entries for new, open and remove, then repeats the
// creation for supplier types. It covers what the engine tests cannot see: the names filled in on
// focus, frozen fields and the list's selection.
void TstDocumentCatalogues::documentTypesConsole()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    Data::SetSqlServer(&c);
    qv::test::ScopedPrompter sp;
    {
        qv::backroom::frmAdmin a;
        QVERIFY(showConsoleAt(a, QStringLiteral("t_tipos_documentos")));
        const int types = a.console().list().Count();
        QCOMPARE(a.console().list().Columns().at(2).caption, QStringLiteral("Nº Cópias"));

        // "Novo": the counter name comes from the description; OK saves, the list shows the new type selected.
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesDocumentosTiposNovo")));
        QWidget* e = window(QStringLiteral("frmDocumentosTipos"));
        QVERIFY(e);
        // The description has to be set before the counter box gets the focus, because entering
        // the empty box is what derives the name.
        e->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->setText(QStringLiteral("Nota de Débito"));
        QApplication::setActiveWindow(e);
        auto* counter = e->findChild<QLineEdit*>(QStringLiteral("FXDoc_Name"));
        counter->setFocus();
        QTRY_COMPARE(counter->text(), QStringLiteral("notadedébito_no"));
        QMetaObject::invokeMethod(e, "Command2_Click");
        QTRY_VERIFY(!window(QStringLiteral("frmDocumentosTipos")));
        // An accepted save asks nothing. If something was shown, its text becomes the failure
        // message.
        QVERIFY2(sp.p.shown.isEmpty(), qPrintable(sp.p.messages().join(QLatin1Char('/'))));
        QCOMPARE(a.console().list().Count(), types + 1);
        const QString key = a.console().list().Row(a.console().list().CurrentRow()).key;
        // The first character of the key is a mark and the rest is the id, so mid(1) gives the
        // number for the query.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT descrit FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"), {key.mid(1).toInt()}).toString(),
                 QStringLiteral("Nota de Débito"));
        // Reopened: the five fields frozen, the three boxes in the button-face colour.
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesDocumentosTiposAbrir")));
        e = window(QStringLiteral("frmDocumentosTipos"));
        QVERIFY(e && e->findChild<QLineEdit*>(QStringLiteral("FXDoc_Name"))->isReadOnly());
        QVERIFY(!e->findChild<QCheckBox*>(QStringLiteral("FXIs_Recibo"))->isEnabled());
        for (const char* name : {"FXPeso", "FXChange_Stocks", "FXDoc_Name"})
            QCOMPARE(e->findChild<QLineEdit*>(QLatin1String(name))->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
        QCOMPARE(e->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        e->close();
        QTRY_VERIFY(!window(QStringLiteral("frmDocumentosTipos")));

        // "Remover": 12 documents refuse; a free type goes with its counter.
        for (int n = 1; n <= 12; ++n)
            QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (1, ?, 2, ?)"),
                              {600 + n, QString::number(n)})
                    >= 0);
        // Read back from the table because the demonstration data may already hold documents of
        // type 2 besides the twelve added here.
        const int before = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos WHERE tipo_doc_id = 2")).toInt();
        a.console().list().SetCurrentRow(a.console().list().FindKey(QStringLiteral("#2")));
        // Forgets earlier prompts so that the comparison below sees only the refusal.
        sp.p.clear();
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesDocumentosTiposRemover")));
        QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Não é possível remover este tipo de documento porque existem %1 registos associados.").arg(before)});
        a.console().list().SetCurrentRow(a.console().list().FindKey(key));
        // The answer is queued before the entry runs, since the question is asked and answered
        // inside that call.
        sp.p.answer(int(qv::Mb::Yes));
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesDocumentosTiposRemover")));
        // FindKey gives -1 when no row has the key, so the removed type has left the list as well
        // as the table.
        QCOMPARE(a.console().list().FindKey(key), -1);
        // Removing a client type takes its counter along; supplierTypes shows that the other side
        // keeps it.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome = 'notadedébito_no'")).toInt(), 0);

        // The supplier twin: its own form and list; the counter name kept as typed.
        a.TreeView1()->setCurrentIndex(a.console().tree().IndexOf(QStringLiteral("t_tipos_documentos_fornec")));
        a.Fill_List(QStringLiteral("t_tipos_documentos_fornec"));
        const int suppliers = a.console().list().Count();
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesDocumentosTiposFornecNovo")));
        e = window(QStringLiteral("frmDocumentosTiposFornec"));
        QVERIFY(e);
        // Supplier types have no print template, so their form must not carry the box at all.
        QVERIFY(!e->findChild<QLineEdit*>(QStringLiteral("FXFilename")));
        e->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->setText(QStringLiteral("Recibo de Fornecedor"));
        // Capitals are kept, and the counter query below looks for exactly this spelling.
        e->findChild<QLineEdit*>(QStringLiteral("FXDoc_Name"))->setText(QStringLiteral("Recibo_Forn_no"));
        QMetaObject::invokeMethod(e, "Command2_Click");
        QTRY_VERIFY(!window(QStringLiteral("frmDocumentosTiposFornec")));
        QCOMPARE(a.console().list().Count(), suppliers + 1);
        QCOMPARE(a.console().list().Cell(a.console().list().CurrentRow(), 1), QStringLiteral("Recibo de Fornecedor"));
        // A new supplier series without documents starts at 1, as a client series does.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'Recibo_Forn_no'")).toInt(), 1);
    }
    Data::SetSqlServer(nullptr);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// Checks the cost centre and group saves directly and then one centre through its editor. The
// second half proves the default validity dates, which only the form supplies.
void TstDocumentCatalogues::costCentres()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    // The date checks, in order; blanks stored as Null.
    const QDateTime day(QDate(2024, 1, 1), QTime(0, 0));
    QCOMPARE(SaveCostCentre(c, 0, {QString(), QString(), QVariant(), qv::NoDate(), qv::NoDate()}).message,
             QStringLiteral("Não é possível gravar as informações porque o campo da data de inicio de validade não está preenchido."));
    // The start date is now given and the end date is missing, so this reaches the next check;
    // here the title of the message is compared.
    QCOMPARE(SaveCostCentre(c, 0, {QString(), QString(), QVariant(), day, qv::NoDate()}).title, QStringLiteral("Tipos de Custos"));
    Outcome o = SaveCostCentreGroup(c, 0, QStringLiteral("  "), QStringLiteral(" Norte "));
    QVERIFY2(o.done(), qPrintable(o.message));
    // Two spaces typed as a code must be stored as Null, while " Norte " loses its outer spaces in
    // the next check.
    QVERIFY(c.Scalar(QStringLiteral("SELECT codigo FROM tbCentros_Custo_Grupos WHERE grupo_id = ?"), {o.id}).isNull());
    QCOMPARE(c.Scalar(QStringLiteral("SELECT descrit FROM tbCentros_Custo_Grupos WHERE grupo_id = ?"), {o.id}).toString(), QStringLiteral("Norte"));
    // No centre has the id 999, and both dates are valid, so the refusal comes from the missing
    // row.
    QCOMPARE(SaveCostCentre(c, 999, {QStringLiteral("X"), QString(), QVariant(), day, day}).message, RemovedMeanwhile());

    // The editor from the console, untouched: validity 2000-01-01 to 2050-01-01, the new row selected.
    Data::SetSqlServer(&c);
    qv::test::ScopedPrompter sp;
    {
        qv::backroom::frmAdmin a;
        QVERIFY(showConsoleAt(a, QStringLiteral("t_centros_custo")));
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesNovo")));
        QWidget* e = window(QStringLiteral("frmCentroCusto"));
        QVERIFY(e);
        // Only the description is typed; the dates read back below are therefore the ones the form
        // started with.
        e->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->setText(QStringLiteral("Armazém"));
        QMetaObject::invokeMethod(e, "Command2_Click");
        QTRY_VERIFY(!window(QStringLiteral("frmCentroCusto")));
        // Taken from the selected row, so the queries below also fail if the console selected
        // another centre.
        const QString key = a.console().list().Row(a.console().list().CurrentRow()).key;
        QCOMPARE(c.Scalar(QStringLiteral("SELECT descrit FROM tbCentros_Custo WHERE centro_id = ?"), {key.mid(1).toInt()}).toString(),
                 QStringLiteral("Armazém"));
        QCOMPARE(qv::ToDate(c.Scalar(QStringLiteral("SELECT validade_inicio FROM tbCentros_Custo WHERE centro_id = ?"), {key.mid(1).toInt()})).date(),
                 QDate(2000, 1, 1));
        QCOMPARE(qv::ToDate(c.Scalar(QStringLiteral("SELECT validade_fim FROM tbCentros_Custo WHERE centro_id = ?"), {key.mid(1).toInt()})).date(),
                 QDate(2050, 1, 1));
        // Reached without a single prompt, which means that the default dates pass the date
        // checks.
        QVERIFY(sp.p.shown.isEmpty());
    }
    Data::SetSqlServer(nullptr);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// Hospitals, templates and validators in turn, called directly without their forms.
void TstDocumentCatalogues::records()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    // Hospitals: texts trimmed, blanks stored as Null, leading zeros kept.
    Outcome o = SaveHospital(c, 0, {QStringLiteral(" 007 "), QStringLiteral("Hospital Novo"), QStringLiteral("  ")});
    QVERIFY2(o.done(), qPrintable(o.message));
    // Compared as text: a code read as a number would lose its zeros and come back as 7.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT code FROM tbPlano_Saude_Hospitais WHERE hospital_id = ?"), {o.id}).toString(), QStringLiteral("007"));
    // Only three of the eight values were passed. The address was blank, and the columns after it
    // were not given at all.
    QVERIFY(c.Scalar(QStringLiteral("SELECT morada FROM tbPlano_Saude_Hospitais WHERE hospital_id = ?"), {o.id}).isNull());
    QCOMPARE(SaveHospital(c, 999, {QStringLiteral("x")}).message, RemovedMeanwhile());
    // Templates: only the two template tables.
    QVERIFY(SaveTemplate(c, QStringLiteral("tbDocumentos_Recibos_Templates"), 0, QStringLiteral("Recibo d'aviso"), QStringLiteral(" /t/r.doc ")).done());
    // The apostrophe in the description is typed as it is in the call and doubled only in this
    // literal SQL, which shows that the save binds the text.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT path FROM tbDocumentos_Recibos_Templates WHERE descrit = 'Recibo d''aviso'")).toString(),
             QStringLiteral("/t/r.doc"));
    // A table outside the two permitted ones has to be turned away before any statement is built.
    QVERIFY(!SaveTemplate(c, QStringLiteral("tbUsers"), 0, QStringLiteral("x"), QString()).message.isEmpty());

    // Validators: the list checks, the policy, one row per user.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&0101', 'ana', 1)")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&0102', 'rui', 2)")) >= 0);
    // Puts ana into a group and leaves rui without one. That difference is what decides the
    // permission checks below.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id) SELECT u.user_id, g.group_id FROM tbUsers u, tbGroups g "
                                     "WHERE u.code = '&0101' AND g.code = '$0001'"))
            >= 0);
    QCOMPARE(SaveValidator(c, QStringLiteral("ana"), 0, QVariant(), QVariant()).message, QStringLiteral("Tem de indicar um utilizador autorizado."));
    // The user is now given and the level is missing, so the second check answers and names its
    // own field.
    QCOMPARE(SaveValidator(c, QStringLiteral("ana"), 0, 1, QVariant()).focus, QStringLiteral("FXLevel_ID"));
    // Both picks are valid, so the refusal can only come from the policy, recognised here by its
    // title.
    QCOMPARE(SaveValidator(c, QStringLiteral("rui"), 0, 1, 1).title, QStringLiteral("Políticas de Segurança"));
    o = SaveValidator(c, QStringLiteral("ana"), 0, 1, 1);
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    // Another level does not help: the same user may not have a second row.
    QCOMPARE(SaveValidator(c, QStringLiteral("ana"), 0, 1, 2).message,
             QStringLiteral("Não pode criar este registo porque o utilizador selecionado já está registado e autorizado."));
    // The unique index holds also when the query before the insert is passed by.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbValidadores (contacto_id, level_id) VALUES (1, 2)")) < 0);
    // Changing the level of the existing row is allowed, although the same user and level were
    // refused as a new row just before.
    QVERIFY(SaveValidator(c, QStringLiteral("ana"), qint32(o.id), 1, 2).done());
    QCOMPARE(c.Scalar(QStringLiteral("SELECT level_id FROM tbValidadores WHERE validador_id = ?"), {o.id}).toInt(), 2);
    // The level exists and ana has the permission, so the unknown id 999 is the cause.
    QCOMPARE(SaveValidator(c, QStringLiteral("ana"), 999, 1, 2).message, RemovedMeanwhile());
}

// The template editor from the console: its save rebuilds the list with no row selected.
void TstDocumentCatalogues::templateEditor()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    Data::SetSqlServer(&c);
    {
        // Declared before the console so that it outlives it and can still answer a prompt raised
        // while the windows close.
        qv::test::ScopedPrompter sp;
        qv::backroom::frmAdmin a;
        QVERIFY(showConsoleAt(a, QStringLiteral("t_templates_documentos")));
        const int before = a.console().list().Count();
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesNovo")));
        QWidget* e = window(QStringLiteral("frmTemplatesClientes"));
        QVERIFY(e);
        e->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->setText(QStringLiteral(" Factura A4 "));
        QMetaObject::invokeMethod(e, "Command2_Click");
        QTRY_VERIFY(!window(QStringLiteral("frmTemplatesClientes")));
        QCOMPARE(a.console().list().Count(), before + 1);
        // Unlike the other editors tested here, this one leaves no row selected, so the new
        // template is found by its description.
        QCOMPARE(a.console().list().CurrentRow(), -1);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos_Templates WHERE descrit = 'Factura A4'")).toInt(), 1);
    }
    Data::SetSqlServer(nullptr);
}

// Tries the browse button on a form created directly, without the console or a database. The
// queued answers stand for what the user picks in the file dialog.
void TstDocumentCatalogues::templateBrowse()
{
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    frmTemplatesClientes e;
    // Set from outside as a property, the way an opener tells the form which template table it
    // edits.
    e.setProperty("strTable", QStringLiteral("tbDocumentos_Templates"));
    auto* path = e.findChild<QLineEdit*>(QStringLiteral("FXPath"));
    path->setText(QStringLiteral("antigo.doc"));
    sp.p.answer(QString()); // cancelled: the path stays
    e.Command3_Click();
    QCOMPARE(path->text(), QStringLiteral("antigo.doc"));
    sp.p.answer(QStringLiteral("/modelos/Factura.doc"));
    e.Command3_Click();
    QCOMPARE(path->text(), QStringLiteral("/modelos/Factura.doc"));
    // Confirms that the path came from a dialog for opening a file and not from another kind of
    // prompt.
    QCOMPARE(sp.p.shown.last().kind, QStringLiteral("OpenFile"));
    QCOMPARE(sp.p.shown.last().title, QStringLiteral("Template para Aviso de Recibos"));
}

// Runs the supplier side of the same engine functions and pins down where it differs from the
// client side: looser checks, the name as typed, other tables and a counter that outlives its
// type.
void TstDocumentCatalogues::supplierTypes()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    DocumentType t;
    t.side = DocumentSide::Supplier;
    t.descrit = QStringLiteral("Factura de Fornecedor"); // the same description as demo type 1: allowed
    t.docName = QStringLiteral("Forn_no");
    // A number out of range, an empty text and a text that is no number all end in the same
    // refusal.
    for (const char* weight : {"2", "", "x"}) {
        DocumentType x = t;
        x.peso = QLatin1String(weight);
        QCOMPARE(CheckDocumentType(c, 0, x).message,
                 QStringLiteral("O valor para o campo 'Peso do documento na Conta Corrente' tem de ser igual a 1, 0 ou -1."));
    }
    QVERIFY(CheckDocumentType(c, 0, t).done()); // no template, copies or duplicates on this side
    // Read first so that the expected key does not depend on the demonstration rows.
    const int max = c.Scalar(QStringLiteral("SELECT MAX(tipo_doc_id) FROM tbDocumentos_Fornec_Tipos")).toInt();
    t.adiantamento = true;
    Outcome o = SaveDocumentType(c, 0, t, false);
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    QCOMPARE(o.id, qint64(max + 1));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT doc_name FROM tbDocumentos_Fornec_Tipos WHERE tipo_doc_id = ?"), {o.id}).toString(), QStringLiteral("Forn_no"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'Forn_no'")).toInt(), 1);
    // Only the new type may hold the advance flag, whatever the demonstration types held before.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos_Fornec_Tipos WHERE adiantamento = 1")).toInt(), 1);
    // Supplier documents of the type: the count for the centre question, the move, the removal's refusal.
    for (int n = 1; n <= 3; ++n)
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Fornec (armazem_id, documento_main_id, tipo_doc_id, documento_no, centro_id) "
                                         "VALUES (1, ?, ?, ?, ?)"),
                          {n, o.id, QString::number(n), n == 1 ? QVariant() : QVariant(2)})
                >= 0);
    bool ok = false;
    // Two of the three documents are in centre 2; the first has no centre and is not counted.
    QCOMPARE(DocumentsElsewhere(c, DocumentSide::Supplier, qint32(o.id), 1, &ok), qint64(2));
    t.centroId = 1;
    QVERIFY(SaveDocumentType(c, qint32(o.id), t, true).done());
    // The move takes the document without a centre too, so all three end up in centre 1.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos_Fornec WHERE centro_id = 1")).toInt(), 3);
    // Three documents still use the type, so the removal is refused and tells the user how many.
    QCOMPARE(RemoveDocumentType(c, DocumentSide::Supplier, qint32(o.id)).message,
             QStringLiteral("Não é possível remover este tipo de documento porque existem 3 registos associados."));
    // The counter lost: back one above the supplier series' highest number.
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'Forn_no'")) >= 0);
    QVERIFY(SaveDocumentType(c, qint32(o.id), t, false).done());
    // The documents are numbered 1 to 3, so the rebuilt counter must be 4 and not start over.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'Forn_no'")).toInt(), 4);
    // A free supplier type goes; its counter stays.
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbDocumentos_Fornec WHERE tipo_doc_id = ?"), {o.id}) >= 0);
    QVERIFY(RemoveDocumentType(c, DocumentSide::Supplier, qint32(o.id)).done());
    // The counter stays behind when a supplier type is removed, unlike the client removal in
    // documentTypesConsole.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome = 'Forn_no'")).toInt(), 1);
}

// Covers main coverages and their sub-coverages, which share one table: a row with a Null
// rubrica_id_main is a main coverage, otherwise the column holds the parent's id.
void TstDocumentCatalogues::coverages()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    const auto count = [&c](const QString& sql, const QVariantList& p = {}) { return c.Scalar(sql, p).toLongLong(); };
    // The starting count, against which the refused saves below are shown to have written nothing.
    const qint64 rows = count(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds"));

    // The main coverage's checks in order, each naming its field.
    struct Check {
        QStringList kept;
        QString message, field;
    };
    const Check checks[] = {
        {{QString(), QStringLiteral("x")}, QStringLiteral("Tem de indicar um valor para o campo código."), QStringLiteral("FXCode")},
        {{QStringLiteral("12a"), QStringLiteral("x")}, QStringLiteral("O valor indicado para o campo código tem de ser numérico."), QStringLiteral("FXCode")},
        {{QStringLiteral("12"), QStringLiteral("  ")}, QStringLiteral("Tem de indicar um valor para o campo Rubrica."), QStringLiteral("FXDescrit")},
    };
    for (const Check& k : checks) {
        // The lists are shorter than the set of columns, which the save has to accept because the
        // first failing check ends it.
        const Outcome o = SaveCoverage(c, 0, k.kept);
        QCOMPARE(o.message, k.message);
        QCOMPARE(o.focus, k.field);
    }
    QCOMPARE(count(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds")), rows);

    // A new main coverage: empty limits stored as Null, amounts exact.
    Outcome o = SaveCoverage(c, 0, {QStringLiteral("12"), QStringLiteral("Estomatologia"), QStringLiteral("1234,5678"), QString()});
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    const qint64 main = o.id;
    QVERIFY(main > 0);
    QVERIFY(c.Scalar(QStringLiteral("SELECT rubrica_id_main FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {main}).isNull());
    // All four decimals have to survive. A limit rounded to cents would read 1234.5700 here.
    QCOMPARE(qv::Currency::fromVariant(c.Scalar(QStringLiteral("SELECT agregado FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {main}))->toString(),
             QStringLiteral("1234.5678"));
    QVERIFY(c.Scalar(QStringLiteral("SELECT socio FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {main}).isNull());

    // Sub-coverages: every box empty still makes the row under its parent; the share kept as a fraction,
    // the receipt counts as whole numbers.
    o = SaveSubCoverage(c, 0, qint32(main), {});
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    const qint64 empty = o.id;
    QCOMPARE(count(QStringLiteral("SELECT rubrica_id_main FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {empty}), main);
    // Walks the whole column list, so a column added later is covered without changing the test.
    for (const QString& col : SubCoverageColumns())
        QVERIFY2(c.Scalar(QStringLiteral("SELECT %1 FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?").arg(col), {empty}).isNull(), qPrintable(col));
    // Starts with every value blank, and the lines below fill five of them by their index in
    // SubCoverageColumns(). Reordering the columns would move these values.
    QStringList kept(SubCoverageColumns().size());
    kept[0] = QStringLiteral("12.1");
    kept[1] = QStringLiteral("Próteses");
    kept[2] = QStringLiteral("0,8");
    kept[5] = QStringLiteral("3");
    // Index 15 is the last of the sixteen columns, so the pairing of values and columns is checked
    // at its far end.
    kept[15] = QStringLiteral("7,5");
    o = SaveSubCoverage(c, 0, qint32(main), kept);
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    const qint64 sub = o.id;
    QCOMPARE(qv::Currency::fromVariant(c.Scalar(QStringLiteral("SELECT percent FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}))->toString(),
             QStringLiteral("0.8000"));
    QCOMPARE(count(QStringLiteral("SELECT nomax_recibos_socio FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}), 3);
    QCOMPARE(qv::Currency::fromVariant(c.Scalar(QStringLiteral("SELECT franquia_familiar_lan FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}))
                 ->toString(),
             QStringLiteral("7.5000"));
    // The update rewrites the sixteen columns and leaves the parent.
    kept[2] = QString();
    // The parent is passed as 0, which an insert refuses. The update accepts it, and the check
    // below shows that the stored parent did not change.
    QVERIFY(SaveSubCoverage(c, qint32(sub), 0, kept).done());
    QVERIFY(c.Scalar(QStringLiteral("SELECT percent FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}).isNull());
    QCOMPARE(count(QStringLiteral("SELECT rubrica_id_main FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}), main);

    QList<qv::console::ListRow> list;
    QString error;
    QVERIFY(ReadSubCoverages(c, qint32(main), &list, &error));
    // The row with every box empty and the filled one; the main coverage itself is not in the
    // list.
    QCOMPARE(list.size(), 2);

    // Refusals that write nothing: no parent, a parent or a row removed meanwhile.
    const qint64 before = count(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds"));
    QCOMPARE(SaveSubCoverage(c, 0, 0, kept).message, QStringLiteral("Não é possivel gravar este registo, não foi definido o parametro de 'Rubrica_ID_Main'"));
    // The parent 999999 does not exist, so an insert has to look for its parent before writing or
    // it would leave an orphan.
    QCOMPARE(SaveSubCoverage(c, 0, 999999, kept).message, RemovedMeanwhile());
    QCOMPARE(SaveSubCoverage(c, 999999, qint32(main), kept).message, RemovedMeanwhile());
    QCOMPARE(SaveCoverage(c, 999999, {QStringLiteral("1"), QStringLiteral("x")}).message, RemovedMeanwhile());
    QCOMPARE(count(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds")), before);

    // Removal: a movement in any of the three tables keeps the row; a free one goes.
    for (const char* table : {"tbPlano_Saude_Movimentos", "tbPlano_Saude_Movimentos_Historico", "tbPlano_Saude_Movimentos_Inactivos"}) {
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO %1 (rubrica_id) VALUES (?)").arg(QLatin1String(table)), {sub}) >= 0);
        // Each table is tried alone, with its row deleted again afterwards, so a check that forgot
        // one of the three would fail in that round.
        QCOMPARE(RemoveSubCoverage(c, qint32(sub)).message, QStringLiteral("Não é possivel apagar o registo porque existem lançamentos dependentes."));
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM %1 WHERE rubrica_id = ?").arg(QLatin1String(table)), {sub}) >= 0);
    }
    // The three refused removals must not have deleted the row before the next line removes it for
    // good.
    QCOMPARE(count(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}), 1);
    QVERIFY(RemoveSubCoverage(c, qint32(sub)).done());
    QCOMPARE(count(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}), 0);
    QVERIFY(!c.InTransaction());
}

// Uses the main editor and the sub-coverage editor together: the sub-form belongs to the main form
// and refreshes the main form's list after saving. Steps depend on the coverage and sub-coverage
// made earlier.
void TstDocumentCatalogues::coverageEditors()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    Data::SetSqlServer(&c);
    qv::test::ScopedPrompter sp;
    {
        qv::backroom::frmAdmin a;
        QVERIFY(showConsoleAt(a, QStringLiteral("t_saude_plafonds")));

        // A new coverage: the toolbar refuses until saved; "12a" refused; OK selects the new row.
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesNovo")));
        auto* e = qobject_cast<frmCobertura*>(window(QStringLiteral("frmCobertura")));
        QVERIFY(e);
        QCOMPARE(e->list().Count(), 0);
        for (const char* key : {"adicionar", "abrir", "remover"})
            e->Toolbar1_ButtonClick(QLatin1String(key));
        // One message for each of the three buttons: without a saved main coverage there is no
        // parent id for a sub-coverage.
        QCOMPARE(sp.p.messages(), QStringList(3, QStringLiteral("Tem de primeiro gravar a rubrica principal. Clique em OK.")));
        for (const qv::PromptRecord& r : std::as_const(sp.p.shown))
            QVERIFY2(r.title.isEmpty(), qPrintable(r.title)); // the application's title
        e->findChild<QLineEdit*>(QStringLiteral("FXCode"))->setText(QStringLiteral("12a"));
        e->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->setText(QStringLiteral("Estomatologia"));
        e->Command2_Click();
        QCOMPARE(sp.p.messages().last(), QStringLiteral("O valor indicado para o campo código tem de ser numérico."));
        // A refusal has to leave the form open with its contents, so that the code can be
        // corrected and OK pressed again.
        QVERIFY(e->isVisible());
        e->findChild<QLineEdit*>(QStringLiteral("FXCode"))->setText(QStringLiteral("12"));
        e->Command2_Click();
        QTRY_VERIFY(!window(QStringLiteral("frmCobertura")));
        const QString key = a.console().list().Row(a.console().list().CurrentRow()).key;
        // Kept for the queries below; it is the id of the coverage that the console selected after
        // the save.
        const qint32 main = key.mid(1).toInt();
        QCOMPARE(c.Scalar(QStringLiteral("SELECT descrit FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {main}).toString(),
                 QStringLiteral("Estomatologia"));

        // Reopened: "adicionar" opens a sub-coverage owned by the editor; 80 typed is kept as 0.8 and the
        // editor's list shows the new row selected.
        QVERIFY(a.RunEntry(QStringLiteral("mnOpcoesAlterar")));
        // Looked up anew because the earlier form has closed and the old pointer must no longer be
        // used.
        e = qobject_cast<frmCobertura*>(window(QStringLiteral("frmCobertura")));
        QVERIFY(e);
        QCOMPARE(e->findChild<QLineEdit*>(QStringLiteral("FXCode"))->text(), QStringLiteral("12"));
        e->Toolbar1_ButtonClick(QStringLiteral("adicionar"));
        auto* s = qobject_cast<frmCobertura_Sub*>(window(QStringLiteral("frmCobertura_Sub")));
        // Being the parent makes the main editor the owner, so its destruction would take the
        // sub-form with it.
        QVERIFY(s && s->parent() == e);
        QApplication::setActiveWindow(s);
        auto* percent = s->findChild<QLineEdit*>(QStringLiteral("FXPercent"));
        percent->setFocus();
        // The conversion of the percentage happens on leaving the box, so setting the text without
        // a confirmed focus would prove nothing.
        QTRY_VERIFY(percent->hasFocus());
        percent->setText(QStringLiteral("80"));
        s->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->setFocus();
        QTRY_COMPARE(percent->text(), QStringLiteral("80,00 %"));
        s->findChild<QLineEdit*>(QStringLiteral("FXCode"))->setText(QStringLiteral("12.1"));
        s->findChild<QLineEdit*>(QStringLiteral("FXnomax_recibos_socio"))->setText(QStringLiteral("3"));
        s->Command2_Click();
        QTRY_VERIFY(!window(QStringLiteral("frmCobertura_Sub")));
        QCOMPARE(e->list().Count(), 1);
        QCOMPARE(e->list().CurrentRow(), 0);
        const qint32 sub = e->list().Row(0).key.mid(1).toInt();
        QCOMPARE(e->list().Cell(0, 2), QStringLiteral("80,00 %"));
        // widened until its list holds every column: each value under its caption, and "Familiares" keeps its
        // width (that of "Familiar") rather than take the rest of the list's
        auto* view = e->findChild<QTreeView*>(QStringLiteral("ListView1"));
        // The header's length less the viewport's width is what the columns lack, and 200 is room
        // to spare. With a form of 600, a viewport of 560 and columns of 700 the new width is 940.
        const int wide = e->width() + view->header()->length() - view->viewport()->width() + 200;
        e->resize(wide, e->height());
        QTRY_COMPARE(e->width(), wide);
        const QStringList away = qv::test::CellsAwayFromCaption(view);
        // The text lists the misplaced cells, one on each line, so a failure shows which columns
        // moved.
        QVERIFY2(away.isEmpty(), qPrintable(away.join(u'\n')));
        QCOMPARE(view->columnWidth(6), view->columnWidth(5));
        QCOMPARE(qv::Currency::fromVariant(c.Scalar(QStringLiteral("SELECT percent FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}))->toString(),
                 QStringLiteral("0.8000"));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT nomax_recibos_socio FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}).toInt(), 3);

        // "abrir" loads it again (the share offered as 80 when entered).
        e->Toolbar1_ButtonClick(QStringLiteral("abrir"));
        s = qobject_cast<frmCobertura_Sub*>(window(QStringLiteral("frmCobertura_Sub")));
        QVERIFY(s);
        // The description was given the focus earlier but never a text, so it must still come back
        // empty.
        QCOMPARE(s->findChild<QLineEdit*>(QStringLiteral("FXDescrit"))->text(), QString());
        QCOMPARE(s->findChild<QLineEdit*>(QStringLiteral("FXCode"))->text(), QStringLiteral("12.1"));
        QCOMPARE(s->findChild<QLineEdit*>(QStringLiteral("FXPercent"))->text(), QStringLiteral("80,00 %"));
        s->close();
        QTRY_VERIFY(!window(QStringLiteral("frmCobertura_Sub")));

        // A sub-coverage whose parent was never given: the message, nothing written, then the opener's list
        // refreshed and the window closed as after a save.
        auto* orphan = new frmCobertura_Sub(e);
        // Created with new and not by the editor, so closing has to delete it.
        orphan->setAttribute(Qt::WA_DeleteOnClose);
        // Tells the form whose list to refresh, but gives it no parent coverage id. That is the
        // case the message below is about.
        orphan->setMain(e);
        orphan->show();
        const qint64 rows = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds")).toLongLong();
        orphan->Command2_Click();
        QCOMPARE(sp.p.messages().last(), QStringLiteral("Não é possivel gravar este registo, não foi definido o parametro de 'Rubrica_ID_Main'"));
        QTRY_VERIFY(!window(QStringLiteral("frmCobertura_Sub")));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds")).toLongLong(), rows);
        QCOMPARE(e->list().Count(), 1);
        // The refreshed list has no assured selection, and the remove button below works on the
        // current row.
        e->list().SetCurrentRow(0);

        // "remover": No keeps it; an inactive member's movement refuses; Yes on a free row removes it at once.
        sp.p.clear();
        // The answers are queued one by one before each click, because the confirmation is asked
        // inside the click.
        sp.p.answer(int(qv::Mb::No));
        e->Toolbar1_ButtonClick(QStringLiteral("remover"));
        QCOMPARE(e->list().Count(), 1);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbPlano_Saude_Movimentos_Inactivos (rubrica_id) VALUES (?)"), {sub}) >= 0);
        sp.p.answer(int(qv::Mb::Yes));
        e->Toolbar1_ButtonClick(QStringLiteral("remover"));
        // The user agreed, yet a movement in the inactive table still prevents the removal.
        QCOMPARE(sp.p.messages().last(), QStringLiteral("Não é possivel apagar o registo porque existem lançamentos dependentes."));
        QVERIFY(sp.p.shown.last().title.isEmpty());
        QCOMPARE(e->list().Count(), 1);
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbPlano_Saude_Movimentos_Inactivos WHERE rubrica_id = ?"), {sub}) >= 0);
        sp.p.answer(int(qv::Mb::Yes));
        e->Toolbar1_ButtonClick(QStringLiteral("remover"));
        // The list is checked as well as the table, since the editor has to refresh itself after
        // the removal.
        QCOMPARE(e->list().Count(), 0);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ?"), {sub}).toInt(), 0);
        e->close();
    }
    Data::SetSqlServer(nullptr);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// Checks the invoice type picker of the client form: what each entry says, the order of the
// entries and the one selected for an existing type.
void TstDocumentCatalogues::invoiceTypeList()
{
    OPEN_DATABASE();
    qv::db::Connection& c = db.connection();
    // The SAF-T invoice types belong to the fiscal documents; where their table is not there yet the test
    // makes its own, with its own rows either way.
    bool ok = false;
    // A Null answer means that the table does not exist, so the test creates a small one with the
    // three columns it fills.
    if (c.Scalar(c.dialect().TableExistsSql(), {QStringLiteral("tbDocumentos_Tipos_InvoiceTypes")}, &ok).isNull())
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE tbDocumentos_Tipos_InvoiceTypes (invoice_type_id INTEGER NOT NULL PRIMARY KEY, "
                                         "codigo VARCHAR(10), descrit VARCHAR(60))"))
                >= 0);
    // Clears the references first, so that deleting the invoice types cannot leave a document type
    // pointing at a missing row or break a foreign key.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbDocumentos_Tipos SET invoice_type_id = NULL")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbDocumentos_Tipos_InvoiceTypes")) >= 0);
    // Inserted before number 1 on purpose: the picker must show FT first, so it cannot be relying
    // on the order of insertion.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (3, 'NC', 'Nota de crédito')")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (1, 'FT', 'Factura')")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbDocumentos_Tipos SET invoice_type_id = 3 WHERE tipo_doc_id = 2")) >= 0);
    Data::SetSqlServer(&c);
    {
        frmDocumentosTipos e;
        // The id is set before the form is shown, so that the form opens on type 2 and not as a
        // new type.
        e.setProperty("Tipo_Doc_ID", 2);
        e.show();
        auto* list = e.findChild<QComboBox*>(QStringLiteral("FXInvoice_Type_ID"));
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QStringLiteral("FT - Factura"));
        // Type 2 was linked to invoice type 3 above, so the second entry must be the selected one
        // although the list starts with another.
        QCOMPARE(list->currentText(), QStringLiteral("NC - Nota de crédito"));
    }
    Data::SetSqlServer(nullptr);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// Supplies main with a QApplication, which the widget tests need. The moc include after it is
// required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TstDocumentCatalogues)
#include "tst_documentcatalogues.moc"
