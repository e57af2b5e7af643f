// QvLedger.General on both backends: Login proves the user with the data layer's login proof and opens the
// one library connection as the application login; Show checks policy "#2301" and opens the statement
// window modeless and without an owner; the plugin creates the class by name.
#include "components.h"
#include "frmmain.h"
#include "general.h"
#include "ledgerfixture.h"
#include <QHeaderView>
#include <QTreeView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

using namespace qv::ledger;
using namespace ledgertest;

namespace {

QString scrambled(const QString& plain)
{
    return modEncriptSerial::EncriptSerial(plain);
}

} // namespace

class TestLedgerGeneral : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void login_data() { qv::test::AddBackendRows(); }
    void login();
    void show_data() { qv::test::AddBackendRows(); }
    void show();
    void lateBinding();
    void cleanup()
    {
        Data::SqlServer().Close();
        LedgerLibrary::instance().ResetForTesting();
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMain"))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }
};

void TestLedgerGeneral::login()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const QString ana = f.user(QStringLiteral("ana"), QStringLiteral("segredo"));
    const QString rui = f.user(QStringLiteral("rui"), QStringLiteral("outro"));
    f.writeSettings();
    Data::SetSqlServer(nullptr); // the library's own connection
    LedgerLibrary& lib = LedgerLibrary::instance();
    General g;

    // An empty user is never tried (to the server it would be the system user).
    QVERIFY(!g.Login(QString(), QString()));
    QVERIFY(!g.Login(QStringLiteral("  "), scrambled(QStringLiteral("segredo"))));
    QVERIFY(!g.Login(ana, scrambled(QStringLiteral("errado"))));
    QCOMPARE(Data::SqlServer().State(), 0);
    QVERIFY(g.Login(ana, scrambled(QStringLiteral("segredo"))));
    QCOMPARE(Data::SqlServer().State(), 1);
    QCOMPARE(Data::SqlServer().Values().user, f.postgres() ? f.db().values().user : QStringLiteral("svc"));
    // A second Login returns at once and the first user stays, whatever it passes.
    QVERIFY(g.Login(rui, scrambled(QStringLiteral("errado"))));
    QCOMPARE(lib.user(), ana);
    QCOMPARE(lib.password(), scrambled(QStringLiteral("segredo")));

    // A missing connection value ends Login before any connection is tried.
    Data::SqlServer().Close();
    lib.ResetForTesting();
    modRegistry::DefinirValorString(kSection, QStringLiteral("dtInitialCatalog"), QString());
    QVERIFY(!g.Login(ana, scrambled(QStringLiteral("segredo"))));
    QCOMPARE(Data::SqlServer().State(), 0);
    Q_UNUSED(rui);
}

void TestLedgerGeneral::show()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const QString ana = f.user(QStringLiteral("ana"), QStringLiteral("segredo"));
    const QString ze = f.user(QStringLiteral("ze"), QStringLiteral("outro"), false);
    f.writeSettings();
    const int a = f.account(QStringLiteral("Aberta"), "10", at(2025, 1, 1));
    const int p = f.account(QStringLiteral("Protegida"), "20", at(2025, 1, 1), {}, true);
    modRegistry::DefinirValorString(kSection, QStringLiteral("Conta_ID"), QString::number(p));
    Data::SetSqlServer(nullptr);
    qv::test::ScopedPrompter sp;
    {
        // Without a Login nothing opens and nothing is said.
        General g;
        g.Show();
        QVERIFY(!g.window()->isVisible());
        QVERIFY(sp.p.shown.isEmpty());
    }
    {
        // A user without "#2301" gets the security message.
        General g;
        QVERIFY(g.Login(ze, scrambled(QStringLiteral("outro"))));
        g.Show();
        QVERIFY(!g.window()->isVisible());
        QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Não tem permissões para abrir este registo, contacte o administrador "
                                                             "do sistema para que este lhe estabeleça as permissões necessárias.")});
        QCOMPARE(sp.p.shown.last().title, QStringLiteral("Sistema de Segurança"));
        // Without "#2302" protected accounts are not listed, and a stored one leaves no selection.
        auto* w = g.window();
        w->Load();
        QVERIFY(w->FXConta_ID->findData(p) < 0);
        QVERIFY(w->FXConta_ID->findData(a) >= 0);
        QCOMPARE(w->FXConta_ID->currentIndex(), -1);
        QCOMPARE(w->model()->rowCount(), 1);
        // No account: the carried-in row shows no date (the zero date stays out of sight).
        const QModelIndex date = w->ListView1->model()->index(0, StatementModel::ColData);
        QCOMPARE(date.data().toString().trimmed(), QString());
        QCOMPARE(w->ListView1->model()->index(0, StatementModel::ColEntidade).data().toString(), QStringLiteral("Saldo Anterior"));
    }
    Data::SqlServer().Close();
    LedgerLibrary::instance().ResetForTesting();
    sp.p.clear();
    QPointer<FrmMain> shown;
    {
        General g;
        QVERIFY(g.Login(ana, scrambled(QStringLiteral("segredo"))));
        g.Show();
        shown = g.window();
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->parentWidget());
        QCOMPARE(shown->windowTitle(), QStringLiteral("Análise de Contas Bancárias"));
        QCOMPARE(shown->FXConta_ID->currentData().toInt(), p);
        QCOMPARE(shown->Label->text(), shown->FXConta_ID->currentText());
        QCOMPARE(shown->FXData_Inicio->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(shown->FXData_Fim->date(), QDate::currentDate().addDays(90));
        QCOMPARE(shown->model()->Text(0, StatementModel::ColSaldo), QStringLiteral("20,00"));
        g.Show(); // brought forward, the same window
        QCOMPARE(g.window(), shown.data());
    }
    // The object is gone; its open window stays.
    QVERIFY(shown && shown->isVisible());
    // A wide window's columns fit its list: "Saldo", the last one, shows whole. In a narrow one the dates and
    // amounts stay whole and the list scrolls sideways.
    for (const int width : {800, 1552, 1900}) {
        shown->resize(width, shown->height());
        QApplication::processEvents();
        const QHeaderView* header = shown->ListView1->header();
        const int right = header->sectionViewportPosition(StatementModel::ColSaldo) + header->sectionSize(StatementModel::ColSaldo);
        if (width > 800)
            QVERIFY2(right <= shown->ListView1->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(width).arg(right).arg(shown->ListView1->viewport()->width())));
        for (const int c : {int(StatementModel::ColData), int(StatementModel::ColDebito), int(StatementModel::ColSaldo)})
            QVERIFY(header->sectionSize(c) >= static_cast<const QAbstractItemView*>(shown->ListView1)->sizeHintForColumn(c));
        QVERIFY(header->sectionSize(StatementModel::ColDebito) >= header->sectionSizeHint(StatementModel::ColDebito) - 4);
    }
    QVERIFY(sp.p.shown.isEmpty());
    shown->close();
}

void TestLedgerGeneral::lateBinding()
{
    qv::ComponentError e;
    QObject* o = qv::Components::CreateObject(QStringLiteral("QvLedger.General"), &e);
    QVERIFY2(o, qPrintable(e.description));
    QVERIFY(qobject_cast<qv::ILedgerGeneral*>(o));
    QVariantList args{QString(), QString()};
    QVariant result;
    QVERIFY(!qv::CallByName(o, QStringLiteral("Login"), args, &result));
    QCOMPARE(result.toBool(), false); // no settings in this process: not logged in
    delete o;
}

QTEST_MAIN(TestLedgerGeneral)
#include "tst_ledgergeneral.moc"
