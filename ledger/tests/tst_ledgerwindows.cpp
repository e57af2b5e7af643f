// The statement window's outside editors (recording doubles under their class identities) and the print
// dialog: what each editor is handed and how it calls back, the dialog's actions and its return of the
// window, and the builders that read their keys by name from the dialog's opener.
#include "../../common/tests/capturereporter.h"
#include "components.h"
#include "documents.h"
#include "frmdata.h"
#include "frmimpressoes.h"
#include "frmmain.h"
#include "ledgerfixture.h"
#include "modfiles.h"
#include "outside.h"
#include "shell.h"
#include "vbruntime.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

using namespace qv::ledger;
using namespace ledgertest;

namespace {

struct Call {
    QString cls, member;
    QVariantList args;
};
QList<Call> g_calls;
QPointer<QObject> g_lastCaller;

/** An outside editor that records what it is given. */
class RecordingEditor : public QObject {
    Q_OBJECT
public:
    explicit RecordingEditor(const QString& cls) : m_cls(cls) {}
    Q_INVOKABLE bool Login(const QString& user, const QString& password)
    {
        g_calls.append({m_cls, QStringLiteral("Login"), {user, password}});
        return false; // not looked at
    }
    Q_INVOKABLE void Registo(QVariant& rs, const QVariant& key, const QVariant& table, const QVariant& filter, QObject* caller)
    {
        const auto r = rs.value<qv::db::RecordsetPtr>();
        const QVariant id = r && !r->EOF_() ? r->Value(QStringLiteral("recibo_id")) : QVariant();
        g_calls.append({m_cls, QStringLiteral("Registo"), {id, key, table, filter}});
        g_lastCaller = caller;
    }

private:
    QString m_cls;
};

/** An opener that names a receipt and a sales document by member name. */
class Opener : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 Recibo_ID MEMBER recibo)
    Q_PROPERTY(qint32 Armazem_ID MEMBER armazem)
    Q_PROPERTY(qint32 Tipo_Doc_ID MEMBER tipo)
    Q_PROPERTY(qint32 Documento_Main_ID MEMBER documento)
public:
    qint32 recibo = 0, armazem = 0, tipo = 0, documento = 0;
};

} // namespace

class TestLedgerWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& cls : {qv::outside::ClientReceiptClass, qv::outside::SupplierReceiptClass, qv::outside::CostReceiptClass,
                                   qv::outside::PatientPaymentsClass})
            qv::Components::RegisterClass(cls, [cls] { return new RecordingEditor(cls); });
    }
    void init()
    {
        g_calls.clear();
        CaptureReporter::install();
    }
    void cleanup()
    {
        CaptureReporter::uninstall();
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }
    void openMovements_data() { qv::test::AddBackendRows(); }
    void openMovements();
    void printDialog_data() { qv::test::AddBackendRows(); }
    void printDialog();
    void buildersReadTheirOpener_data() { qv::test::AddBackendRows(); }
    void buildersReadTheirOpener();
    void reconciliationCalendarInPortuguese();
    void placedByItsFrame();
};

namespace {

/** A logged-in library over the fixture and its statement window on account a, March 2025. */
FrmMain* statementWindow(Fixture& f, int a)
{
    const QString user = f.user(QStringLiteral("ana"), QStringLiteral("segredo"));
    f.writeSettings();
    if (!LedgerLibrary::instance().Login(user, modEncriptSerial::EncriptSerial(QStringLiteral("segredo"))))
        return nullptr;
    auto* w = new FrmMain;
    w->Load();
    w->show();
    w->FXConta_ID->setCurrentIndex(w->FXConta_ID->findData(a));
    Q_EMIT w->FXConta_ID->activated(w->FXConta_ID->currentIndex());
    w->FXData_Inicio->setDate(QDate(2025, 3, 1));
    w->FXData_Fim->setDate(QDate(2025, 3, 31));
    return w;
}

} // namespace

void TestLedgerWindows::openMovements()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "0", at(2025, 1, 1));
    f.clientReceipt(1, 25, a, at(2025, 3, 2), "10");
    f.clientReceipt(12, 5, a, at(2025, 3, 3), "20"); // its key "#1125" is the first one's too
    f.costReceipt(3, 8, a, at(2025, 3, 4), "5");
    f.patientReceipt(4, a, at(2025, 3, 5), "7");
    f.payment(1, f.document(1, at(2025, 3, 6), "9"), qv::Null(), at(2025, 3, 6), "9", a);
    FrmMain* w = statementWindow(f, a);
    QVERIFY(w);
    const QString user = LedgerLibrary::instance().user(), password = LedgerLibrary::instance().password();

    w->Abrir(1, 1, 25);
    QCOMPARE(g_calls.size(), 2);
    QCOMPARE(g_calls.at(0).args, (QVariantList{user, password}));
    QCOMPARE(g_calls.at(1).args.at(0).toInt(), 25);
    QCOMPARE(g_calls.at(1).args.at(1).toString(), QStringLiteral("125"));
    QCOMPARE(g_calls.at(1).args.at(2), QVariant(QString()));
    QCOMPARE(g_lastCaller.data(), static_cast<QObject*>(w));
    QObject* first = w->OutsideEditor(1);
    w->Abrir(1, 12, 5);
    QVERIFY(w->OutsideEditor(1) != first); // the second replaces the window's reference
    // A cost receipt: chosen by its id alone, handed the warehouse and id as its key.
    w->Abrir(3, 3, 8);
    QCOMPARE(g_calls.last().cls, qv::outside::CostReceiptClass);
    QCOMPARE(g_calls.last().args.at(1).toString(), QStringLiteral("38"));
    // A patient receipt: the id alone, the table and filter left out.
    w->Abrir(10, 0, 4);
    QCOMPARE(g_calls.last().cls, qv::outside::PatientPaymentsClass);
    QCOMPARE(g_calls.last().args.at(1).toString(), QStringLiteral("4"));
    QVERIFY(qv::IsEmpty(g_calls.last().args.at(2)));
    // Document payments and missing rows open nothing.
    const int calls = int(g_calls.size());
    w->Abrir(7, 1, 901);
    w->Abrir(1, 1, 999);
    QCOMPARE(g_calls.size(), calls);

    // The editor's call back: the list is refilled and the first row with the key is selected.
    w->SelectRow(0);
    QVariantList args{QStringLiteral("125"), 2004};
    QVERIFY(!qv::CallByName(g_lastCaller ? g_lastCaller.data() : w, QStringLiteral("RemoteKey"), args));
    QCOMPARE(w->SelectedRow(), 1);
    QCOMPARE(w->model()->Text(1, StatementModel::ColArmazem), QStringLiteral("1"));
    // A flag outside the table refills and keeps what the refill selected; so does a key not listed.
    w->RemoteKey(QStringLiteral("125"), 1999);
    QCOMPARE(w->SelectedRow(), 5);
    w->RemoteKey(QStringLiteral("999"), 2004);
    QCOMPARE(w->SelectedRow(), 5);
    // Not visible: nothing happens.
    w->hide();
    w->SelectRow(2);
    w->RemoteKey(QStringLiteral("125"), 2004);
    QCOMPARE(w->SelectedRow(), 2);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TestLedgerWindows::printDialog()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "100", at(2025, 1, 1));
    f.supplierReceipt(1, 1, a, at(2025, 3, 2), "10");
    qv::test::ScopedPrompter sp;
    FrmMain* w = statementWindow(f, a);
    QVERIFY(w);
    auto open = [w]() {
        w->Toolbar1_ButtonClick(8);
        FrmImpressoes* d = w->findChild<FrmImpressoes*>();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<FrmImpressoes*>(t); p && p->isVisible())
                d = p;
        return d;
    };
    // Escape closes without building anything and gives the window back.
    FrmImpressoes* d = open();
    QVERIFY(d && d->isVisible());
    QVERIFY(!w->isEnabled());
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(w->isEnabled());
    QVERIFY(sp.p.shown.isEmpty());
    // "Ficheiro" cancelled in the save dialog: nothing written, the dialog closed.
    d = open();
    sp.p.answer(QString());
    d->ToolbarButton(5)->trigger();
    QVERIFY(w->isEnabled());
    QCOMPARE(sp.p.shown.size(), 1);
    QCOMPARE(sp.p.shown.last().kind, QStringLiteral("SaveFile"));
    QCOMPARE(sp.p.shown.last().title, QStringLiteral("Gravar Documento:"));
    QCOMPARE(sp.p.shown.last().text, modDirectorios::GetSpecialFolder(modDirectorios::CSIDL_DESKTOP));
    QCOMPARE(sp.p.shown.last().detail, QStringLiteral("|doc|*.*|*.*")); // the bare "doc", then every file
    // A name without extension is written exactly so, over what was there.
    const QString chosen = QDir(qv::PrivateTempFolder()).filePath(QStringLiteral("extrato"));
    QFile old(chosen);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("antes") == 5);
    old.close();
    d = open();
    sp.p.answer(chosen);
    d->ToolbarButton(5)->trigger();
    QVERIFY(w->isEnabled());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().startsWith("{\\rtf"));
    QVERIFY(!QFileInfo::exists(chosen + QStringLiteral(".doc")));
    // "Visualizar" and "Impressora" hand the statement in the private temporary folder to the desktop.
    for (const auto& [index, verb] : {std::pair{2, "open"}, std::pair{1, "print"}}) {
        d = open();
        d->ToolbarButton(index)->trigger();
        QCOMPARE(sp.p.shown.last().kind, index == 2 ? QStringLiteral("Open") : QStringLiteral("Print"));
        QCOMPARE(QFileInfo(sp.p.shown.last().text).fileName(), QStringLiteral("Extrato_Conta.doc"));
        QCOMPARE(QFileInfo(sp.p.shown.last().text).path() + QLatin1Char('/'), qv::PrivateTempFolder());
        QVERIFY(w->isEnabled());
        Q_UNUSED(verb);
    }
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TestLedgerWindows::buildersReadTheirOpener()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    qv::test::ScopedPrompter sp;
    f.writeSettings();
    const int a = f.account(QStringLiteral("A"), "0", at(2025, 1, 1));
    f.clientReceipt(1, 60, a, at(2025, 3, 2), "10");
    Opener opener;
    opener.recibo = 60;
    opener.armazem = 1;
    opener.tipo = 901;
    opener.documento = 901;
    auto* d = new FrmImpressoes;
    d->setParentForm(&opener);
    QString out;
    const QString receipt = d->ConstructRecibo(out);
    QVERIFY(!receipt.isEmpty());
    QCOMPARE(QFileInfo(receipt).fileName(), QStringLiteral("Recibo.doc"));
    QCOMPARE(f.c().Scalar(QStringLiteral("SELECT imprimido FROM tbDocumentos_Recibos WHERE recibo_id = 60")).toInt(), 1);
    out.clear();
    const QString sale = d->ConstructDoc(out);
    QVERIFY(!sale.isEmpty());
    QCOMPARE(QFileInfo(sale).fileName(), QStringLiteral("Factura.doc"));
    QCOMPARE(f.c().Scalar(QStringLiteral("SELECT imprimido FROM tbDocumentos WHERE documento_main_id = 901")).toInt(), 2);
    // An opener without the member: the action ends with a report and writes nothing.
    QObject bare;
    d->setParentForm(&bare);
    out.clear();
    QCOMPARE(d->ConstructRecibo(out), QString());
    QVERIFY(out.isEmpty());
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(CaptureReporter::reports().last().at(3), QStringLiteral("ConstructRecibo"));
    d->setParentForm(nullptr);
    delete d;
}

// The reconciliation's date dialog under the test command's C locale: Portuguese month and day names.
void TestLedgerWindows::reconciliationCalendarInPortuguese()
{
    FrmData d;
    d.MonthView1->setSelectedDate(QDate(2025, 12, 1));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* month = d.MonthView1->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), QStringLiteral("dezembro"));
    auto* days = d.MonthView1->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(days);
    QStringList names;
    for (int c = 0; c < days->model()->columnCount(); ++c)
        names << days->model()->index(0, c).data().toString().toLower();
    QVERIFY2(names.contains(QStringLiteral("segunda")) && !names.contains(QStringLiteral("mon")), qPrintable(names.join(u'|')));
    // Each day name whole in its column, and the dialog on a 1,280 x 800 screen.
    auto* table = qobject_cast<QTableView*>(days);
    QVERIFY(table);
    for (int c = 0; c < days->model()->columnCount(); ++c) {
        const QModelIndex i = days->model()->index(0, c);
        QStyleOptionViewItem option;
        option.initFrom(days);
        option.widget = days;
        option.font = days->font();
        const int need = days->itemDelegateForIndex(i)->sizeHint(option, i).width();
        QVERIFY2(need <= table->columnWidth(c), qPrintable(QStringLiteral("%1: %2 > %3").arg(i.data().toString()).arg(need).arg(table->columnWidth(c))));
    }
    QVERIFY(d.width() <= 1280 && d.height() <= 800);
    d.close();
}

// On a screen wider than 15,360 twips (this test's 1,280 x 800) the window's frame, title bar included, lies
// 1.5 % in from the sides and 250 twips above 3.5 % of the height, the whole frame on the screen.
void TestLedgerWindows::placedByItsFrame()
{
    Fixture f(QStringLiteral("sqlite"));
    QVERIFY2(f.ok(), qPrintable(f.error()));
    FrmMain* w = statementWindow(f, f.account(QStringLiteral("A"), "0", at(2025, 1, 1)));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect screen = w->screen()->geometry();
    QCOMPARE(screen.size(), QSize(1280, 800));
    const int sw = qv::PixelsToTwips(screen.width()), sh = qv::PixelsToTwips(screen.height());
    QCOMPARE(w->frameGeometry().topLeft(), QPoint(qv::TwipsToPixels(int(sw * 0.015)), qv::TwipsToPixels(int(sh * 0.035) - 250)));
    QVERIFY(screen.contains(w->frameGeometry()));
}

QTEST_MAIN(TestLedgerWindows)
#include "tst_ledgerwindows.moc"
