// The dues windows offscreen on both backends: a new user's road on the member's quota tab (an income quota
// priced 1000 + 200 at 5 %, repeated over months, listed; "Liquidar" into a new receipt; an unpaid quota
// removed), the clearing window, a desktop list opening a quota through QvMembership.Quotas with the call back,
// the year and month checks, the read-only states, the dialog's faults, the picked and remembered receipts, the
// class before a login, and the date prompt.
#include "capturereporter.h"
#include "components.h"
#include "dataenv.h"
#include "duesfixture.h"
#include "frminicial.h"
#include "frmliquidarcontasantigas.h"
#include "frmmaindata.h"
#include "frmmodalidade.h"
#include "frmquota.h"
#include "logins.h"
#include "membergeneral.h"
#include "membershiplibrary.h"
#include "memberstandins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "quotasclass.h"
#include "quotapayments.h"
#include "testsupport.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace qv::membership;
using qv::Currency;

namespace {

// Stands in for the desktop list that opened a quota. Q_INVOKABLE puts both methods in the
// meta-object, so a caller holding only a widget pointer can reach them by name; a lookup by name
// also goes by the argument types, so the signatures have to stay as they are.
class Desk : public QWidget {
    Q_OBJECT
public:
    // The calls in order of arrival, each as one text, so that a test can compare the whole list
    // and see an extra call as well as a missing one.
    QStringList calls;
    // Joins the key and the three numbers with colons: index 3, instance 1 and list 7 end the text
    // in ":3:1:7".
    Q_INVOKABLE void RemoteActivate(QVariant& ID, qint32& index, qint32& instance, qint32& listId)
    {
        calls << QStringLiteral("RemoteActivate:%1:%2:%3:%4").arg(ID.toString()).arg(index).arg(instance).arg(listId);
    }
    Q_INVOKABLE void RemoteKey(QVariant& ID) { calls << QStringLiteral("RemoteKey:") + ID.toString(); }
};

/** The receipt search: answers the key it is told, and records its arguments. */
class Finder : public QObject {
    Q_OBJECT
public:
    // Static because the factory registered in init() makes the object and the test never holds a
    // pointer to it. The answer stays set from one test to the next; init() clears the calls only.
    static inline QVariant answer;
    static inline QStringList calls;
    // Accepts any user. The second argument is left out of the record, so the expected text needs
    // the user name alone.
    Q_INVOKABLE bool Login(const QString& u, const QString&) { calls << QStringLiteral("Login:") + u; return true; }
    // Keeps the three arguments the test cares about: the key, the second argument as 0 or 1, and
    // the filter. The other parameters are there to match the signature of the call.
    Q_INVOKABLE QVariant OpenSearch(QVariant& key, QVariant& over, QVariant&, QVariant&, QVariant& where, QVariant&, QVariant&,
                                    QObject*, qint32, qint32, qint32)
    {
        calls << QStringLiteral("OpenSearch:%1:%2:%3").arg(key.toString()).arg(over.toBool()).arg(where.toString());
        return answer;
    }
    // Has an empty body but must exist, so that a caller can end the search as it would with the
    // real component.
    Q_INVOKABLE void ShutDown() {}
};

// Searches all levels below the widget by object name and gives null when no line edit has that
// name. type() turns the null into a test failure.
QLineEdit* edit(QWidget* w, const char* name)
{
    return w->findChild<QLineEdit*>(QLatin1String(name));
}

/** Types a value into a box as a user does: focus in, text, focus out to another box. */
void type(QWidget* w, const char* name, const QString& text, const char* next)
{
    // The order of steps matters: the text is set while the box has the focus, and it is the loss
    // of focus that makes the dialog check the entry or price it again. Events are processed after
    // each move so that those handlers have run before the caller looks at the result.
    QLineEdit* e = edit(w, name);
    // On failure this leaves type() only; the calling test goes on to its next line with the
    // failure already recorded.
    QVERIFY2(e, name);
    e->setFocus();
    QApplication::processEvents();
    e->setText(text);
    // The second box has to exist in the same window. It can be any line edit other than the
    // first, since it only serves to take the focus away.
    edit(w, next)->setFocus();
    QApplication::processEvents();
}

// The text must parse, because the result is dereferenced unchecked. Literals here use a point for
// decimals, as in "1234.50", while the boxes on screen show a comma.
Currency money(const char* t) { return *Currency::parse(QLatin1String(t)); }

} // namespace

// Drives the real dialogs through their named controls and then compares the screen, the queued
// prompts and the database rows. Qt Test runs init() and cleanup() around each data row, so every
// backend row starts with a new sandbox and prompter. The database comes later, from loggedIn(),
// which a test calls itself; until then c() and count() have nothing to work on. Answers to
// prompts must be queued before the click that raises them.
class TstQuotaWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void road_data() { qv::test::AddBackendRows(); }
    void road();
    void clearingWindow_data() { qv::test::AddBackendRows(); }
    void clearingWindow();
    void quotasClass_data() { qv::test::AddBackendRows(); }
    void quotasClass();
    void dialogChecks_data() { qv::test::AddBackendRows(); }
    void dialogChecks();
    void receipts_data() { qv::test::AddBackendRows(); }
    void receipts();
    void datePrompt();
    void modalities_data() { qv::test::AddBackendRows(); }
    void modalities();

private:
    // Uses QVERIFY inside, which returns from this helper only. A caller therefore has to ask
    // QTest::currentTestFailed() afterwards and stop by itself.
    void loggedIn(const QString& backend);
    // Valid only after loggedIn(), which creates m_db.
    qv::db::Connection& c() { return m_db->connection(); }
    qint64 count(const QString& sql) { return c().Scalar(sql).toLongLong(); }
    dues::frmQuota* lastQuotaDialog();
    // The members are released by hand in cleanup(), in the reverse of this order, so that the
    // database goes while the sandbox and the prompter still exist.
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    // Written by loggedIn() and read again in receipts(), where the search must be logged in with
    // the same name.
    QString m_user;
};

void TstQuotaWindows::init()
{
    // A sandbox and a prompter for each test row: settings written and answers left in the queue
    // by one row do not reach the next.
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    qv::Components::RegisterClass(FileCabinetClass(), [] { return new FileCabinetStandIn; });
    qv::Components::RegisterClass(QStringLiteral("QvFinder.General"), [] { return new Finder; });
    // These recorders are static and outlive a test. Without the reset, receipts() on the second
    // backend would also find the calls of the first.
    Finder::calls.clear();
    StandInCalls().clear();
    // Drops the answering function that modalities() installs, so that no later row gets its dates
    // from it.
    DateAnswer() = nullptr;
}

void TstQuotaWindows::cleanup()
{
    // Windows are closed before anything is torn down, so that whatever they do on closing still
    // finds the connection and the library alive.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w->isVisible())
            w->close();
    // Guarded pointers, because deleting one window may delete another in the list. The entry then
    // reads as null, and deleting null does nothing.
    QList<QPointer<QWidget>> owned;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            owned << w;
    qDeleteAll(owned);
    // The shared connection is closed only once no window is left to use it, and before the test
    // database itself is released.
    Data::SqlServer().Close();
    // The login and the remembered receipt live outside the test object. Left in place, they would
    // let the next row start logged in, or be offered a receipt from a database that is gone.
    MembershipLibrary::Reset();
    dues::RememberedReceipt() = {};
    qv::Components::UnregisterClass(FileCabinetClass());
    qv::Components::UnregisterClass(QStringLiteral("QvFinder.General"));
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

void TstQuotaWindows::loggedIn(const QString& backend)
{
    // Order matters: the library settings supply m_user, the dues fixture is applied for that
    // user, and the login comes last, when the rows and settings it may need are in place.
    m_db = std::make_unique<qv::test::TestDatabase>(backend);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QString plain;
    // Both fixture helpers answer with an error text, empty when all went well, hence the
    // isEmpty() checks.
    const QString settings = memberfixture::LibrarySettings(*m_db, &m_user, &plain);
    QVERIFY2(settings.isEmpty(), qPrintable(settings));
    const QString e = duesfixture::Apply(c(), m_user);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    const QString k = MainKey();
    // The warehouse the engine writes its documents under. dialogChecks() empties this setting to
    // make the engine fail.
    modRegistry::DefinirValorString(k, QStringLiteral("Armazem"), QStringLiteral("1"));
    // A local object is enough: the login outlasts it, and the tests go on with General and Quotas
    // objects that never log in themselves.
    dues::Quotas q;
    // The password is handed over in encrypted form, made here from the plain text the fixture
    // returned.
    QVariant user(m_user), pw(modEncriptSerial::EncriptSerial(plain));
    QVERIFY(q.Login(user, pw)); // one login for General and Quotas
}

// Null when no quota dialog is visible, which the tests use as proof that a dialog has closed.
// With several visible it gives the last one that allWidgets() lists, so callers keep one open at
// a time.
dues::frmQuota* TstQuotaWindows::lastQuotaDialog()
{
    dues::frmQuota* found = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<dues::frmQuota*>(w); d && d->isVisible())
            found = d;
    return found;
}

// A macro and not a function, because QFETCH declares "backend" in the test's own scope, and both
// QSKIP and the return must leave the test itself.
#define LOGGED_IN()                                                                                                            \
    QFETCH(QString, backend);                                                                                                  \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                              \
        QSKIP("PostgreSQL is not available");                                                                                  \
    loggedIn(backend);                                                                                                         \
    if (QTest::currentTestFailed())                                                                                            \
        return;

// A new user's road on the member's quota tab.
void TstQuotaWindows::road()
{
    LOGGED_IN();
    // Makes type 2 the only predefined one, so that a new quota dialog opens on the income type.
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Quotas_Tipos SET predef = CASE WHEN tipo_id = 2 THEN 1 ELSE 0 END")) >= 0);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET rend1 = 1000, rend2 = 200 WHERE contacto_id = 501")) >= 0);
    // A quota for February 2011 without a document. It makes March the month proposed next, and it
    // stays out of the join on documents further down.
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor) "
                                       "VALUES (501, '2011-02-01 00:00:00', 2011, 2, 2, 0)")) >= 0);
    General g;
    auto list = c().OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbAssociados ORDER BY contacto_id"));
    // The record list, the key to stand on and the tab to open; "Quotas" has to lead to tab 5.
    QVariant rs = QVariant::fromValue(list), key(QStringLiteral("501")), tab(QStringLiteral("Quotas")), none;
    g.Registo(rs, key, tab, none, nullptr);
    QPointer<frmInicial> f = g.lastForm();
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->selectedTab(), 5);
    // The list filters by date. The range is set to the whole of 2011 so that the February quota
    // and those made below fall inside it.
    static_cast<QDateEdit*>(f->control(QStringLiteral("FXDD_Data_Inicio")))->setDate(QDate(2011, 1, 1));
    static_cast<QDateEdit*>(f->control(QStringLiteral("FXDD_Data_Fim")))->setDate(QDate(2011, 12, 31));
    QVERIFY2(f->quotaList()->topLevelItemCount() == 1, qPrintable(StandInCalls().join(QStringLiteral(" / "))
                                                                 + m_prompter->p.messages().join(QStringLiteral(" / "))));

    // "Criar Quota ": the income type proposed, 1000 + 200 at 5 %, the month after the latest quota of the type
    QAction* criar = f->control(QStringLiteral("Toolbar2"))->findChild<QAction*>(QStringLiteral("criar"));
    QVERIFY(criar);
    QCOMPARE(criar->text(), QStringLiteral("Criar Quota "));
    criar->trigger();
    // Triggering the action returns while the dialog is still open, so the test can go on and work
    // in it.
    dues::frmQuota* d = lastQuotaDialog();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Quota"));
    QCOMPARE(static_cast<QLabel*>(d->control(QStringLiteral("FXNome")))->text(), QStringLiteral("Ana Sócia"));
    QCOMPARE(static_cast<QComboBox*>(d->control(QStringLiteral("FXTipo_ID")))->currentText(), QStringLiteral("Rendimentos"));
    // Visibility is asked relative to the dialog, which shows whether the type logic hid the box,
    // whatever the state of the window itself.
    QVERIFY(edit(d, "FXRend1")->isVisibleTo(d));
    QCOMPARE(edit(d, "FXAno")->text(), QStringLiteral("2011"));
    QCOMPARE(edit(d, "FXMes")->text(), QStringLiteral("3"));
    QCOMPARE(edit(d, "FXTaxa")->text(), QStringLiteral("5,00 %"));
    // (1000 + 200) × 0.05 = 60, shown with the decimal comma and the euro sign.
    QCOMPARE(edit(d, "FXValor")->text(), QStringLiteral("€ 60,00"));
    type(d, "FXRend2", QStringLiteral("400"), "FXRend1"); // 1400 × 5 %
    QCOMPARE(edit(d, "FXValor")->text(), QStringLiteral("€ 70,00"));
    // Puts the second income back, so that the quotas saved below are worth 60 and not 70.
    type(d, "FXRend2", QStringLiteral("200"), "FXRend1");
    auto* repetir = static_cast<QCheckBox*>(d->control(QStringLiteral("FXRepetir")));
    repetir->click();
    auto* until = static_cast<QDateEdit*>(d->control(QStringLiteral("FXRepetir_Data")));
    QVERIFY(until->isEnabled());
    // Ticking the repeat box enables the date and starts it at the first day of the quota's own
    // month.
    QCOMPARE(until->date(), QDate(2011, 3, 1));
    // A day within May: the repetition goes by month, so March, April and May get a quota and June
    // does not.
    until->setDate(QDate(2011, 5, 20));
    static_cast<QPushButton*>(d->control(QStringLiteral("Command1")))->click();
    // No visible dialog means the save went through; otherwise the prompts shown so far are
    // printed as the reason.
    QVERIFY2(!lastQuotaDialog(), qPrintable(m_prompter->p.messages().join(QStringLiteral(" / "))));
    // A document is identified by warehouse and number together, so both joins compare the two
    // columns. Inner joins also require that each quota has its header and its line.
    auto rows = c().OpenRecordset(QStringLiteral("SELECT q.mes, q.valor, d.documento_no, l.nome, q.documento_main_id FROM "
                                                 "tbAssociados_Quotas q JOIN tbDocumentos d ON d.armazem_id = q.armazem_id AND "
                                                 "d.documento_main_id = q.documento_main_id JOIN tbDocumentos_Details l ON "
                                                 "l.armazem_id = d.armazem_id AND l.documento_main_id = d.documento_main_id "
                                                 "ORDER BY q.mes"));
    QStringList got;
    for (; !rows->EOF_(); rows->MoveNext())
        got << QStringLiteral("%1|%2|%3|%4|%5").arg(rows->Value(0).toInt()).arg(Currency::fromVariant(rows->Value(1))->toString(),
                                                    rows->Value(2).toString(), rows->Value(3).toString())
                   .arg(rows->Value(4).toInt());
    // Document ids 100 to 102 and numbers 20 to 22 run on without a gap, in the order of the
    // months. Ids 100 and 101 are used again below for March and April.
    QCOMPARE(got, (QStringList{"3|60.0000|20|Quotização: Rendimentos, Ano 2011, Mês 03|100",
                               "4|60.0000|21|Quotização: Rendimentos, Ano 2011, Mês 04|101",
                               "5|60.0000|22|Quotização: Rendimentos, Ano 2011, Mês 05|102"}));
    // Each of the three months gets an income row of its own, not one row for the whole
    // repetition.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Rendimentos WHERE contacto_id = 501 AND rend1 = 1000")), 3);
    // The February quota and the three new ones. February comes first, so March is row 1.
    QCOMPARE(f->quotaList()->topLevelItemCount(), 4);
    QTreeWidgetItem* march = f->quotaList()->topLevelItem(1);
    QCOMPARE(march->text(1), QStringLiteral("3"));
    // Column 5 shows the two incomes added up, 1000 + 200; column 7 shows what is still owed, in
    // bold while it is not zero.
    QCOMPARE(march->text(5), QStringLiteral("€ 1.200,00"));
    QCOMPARE(march->text(7), QStringLiteral("€ 60,00"));
    QVERIFY(march->font(7).bold());

    // "Liquidar" on March: a new receipt and a payment of divida × peso; the row turns settled at once
    f->quotaList()->setCurrentItem(march);
    QAction* abrir = f->control(QStringLiteral("Toolbar2"))->findChild<QAction*>(QStringLiteral("abrir"));
    abrir->trigger();
    d = lastQuotaDialog();
    QVERIFY(d && d->control(QStringLiteral("Command3"))->isVisibleTo(d));
    // An existing quota keeps its type: the combo is locked, though the quota can still be
    // settled.
    QVERIFY(!d->control(QStringLiteral("FXTipo_ID"))->isEnabled());
    m_prompter->p.answer(int(qv::Mb::Yes)); // a new receipt
    static_cast<QPushButton*>(d->control(QStringLiteral("Command3")))->click();
    QVERIFY2(!lastQuotaDialog(), qPrintable(m_prompter->p.messages().join(QStringLiteral(" / "))));
    // The new receipt is left open (finalizado = 0), so it can be offered again for later quotas.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Recibos WHERE recibo_id = 30 AND finalizado = 0")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE pag_id = 40 AND recibo_id = 30 AND "
                                  "documento_main_id = 100 AND valor = 60")), 1);
    // Settling also remembers the receipt outside the dialog, which is what receipts() relies on
    // and cleanup() clears.
    QCOMPARE(dues::RememberedReceipt().recibo, 30);
    // The row is refreshed in place: nothing owed, no bold, and the selection still on March.
    QCOMPARE(f->quotaList()->topLevelItem(1)->text(7), QStringLiteral("€ 0,00"));
    QVERIFY(!f->quotaList()->topLevelItem(1)->font(7).bold());
    QCOMPARE(f->quotaList()->currentItem(), f->quotaList()->topLevelItem(1));

    // removing the unpaid April quota: header, lines and quota in one transaction; the row leaves the list
    f->quotaList()->setCurrentItem(f->quotaList()->topLevelItem(2));
    m_prompter->p.answer(int(qv::Mb::Yes));
    f->control(QStringLiteral("Toolbar2"))->findChild<QAction*>(QStringLiteral("remover"))->trigger();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE mes = 4")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE documento_main_id = 101")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Details WHERE documento_main_id = 101")), 0);
    QCOMPARE(f->quotaList()->topLevelItemCount(), 3);
    // the settled March quota: a finalised receipt refuses its removal
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbDocumentos_Recibos SET finalizado = 1")) >= 0);
    // With April gone, March is still row 1.
    f->quotaList()->setCurrentItem(f->quotaList()->topLevelItem(1));
    // Clears the earlier prompts. The Yes queued next agrees to the removal, so the refusal can
    // come only from the finalised receipt.
    m_prompter->p.clear();
    m_prompter->p.answer(int(qv::Mb::Yes));
    f->QuotaRemover();
    QCOMPARE(m_prompter->p.messages().last(), dues::Msg::PagamentosFinalizados());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE mes = 3")), 1);
}

// The clearing window: its start state, no type checked, nothing to remove, No, and a run under the progress window.
void TstQuotaWindows::clearingWindow()
{
    LOGGED_IN();
    // Two quotas of type 12, dated 1 January and 1 February 2011, neither with a document.
    for (int mes : {1, 2}) {
        QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor, "
                                           "documento_main_id, armazem_id) VALUES (501, ?, 2011, ?, 12, 10, 0, 0)"),
                            {QDateTime(QDate(2011, mes, 1), QTime(0, 0)), mes}) >= 0);
    }
    // Has to exist before the run, so that it can record the progress calls made during it.
    qv::test::ProgressRecorder progress;
    dues::Quotas q;
    Desk desk;
    // An empty text means the window opened without an error.
    QCOMPARE(q.ShowRemoverQuotas(&desk), QString());
    auto* w = qobject_cast<dues::frmLiquidarContasAntigas*>(q.lastClearing());
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Remover Lançamentos Automáticos não Liquidados"));
    QCOMPARE(w->list()->topLevelItemCount(), 12);
    // The default is 1 January of last year, worked out from today's date so that the test holds
    // in any year.
    QCOMPARE(w->date()->date(), QDate(QDate::currentDate().year() - 1, 1, 1));
    // Unchecks every type, so that the first command runs into the check for at least one.
    for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
        w->list()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    w->Command2_Click();
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Tem de indicar pelo menos um tipo de lançamento."));
    w->list()->findItems(QStringLiteral("Livre"), Qt::MatchExactly).first()->setCheckState(0, Qt::Checked);
    // One day before the earlier quota, so the interval is empty even with the right type checked.
    w->date()->setDate(QDate(2010, 12, 31));
    w->Command2_Click();
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Não existem registos no intervalo indicado."));
    // The limit counts as inside: the quota dated 1 February is included, which gives the 2 in the
    // question below.
    w->date()->setDate(QDate(2011, 2, 1));
    m_prompter->p.answer(int(qv::Mb::No));
    w->Command2_Click();
    // After a No both quotas are still there.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 2);
    m_prompter->p.answer(int(qv::Mb::Yes));
    w->Command2_Click();
    // The question is the last prompt but one, because the message of success follows it.
    QCOMPARE(m_prompter->p.shown.at(m_prompter->p.shown.size() - 2).text,
             QStringLiteral("Deseja mesmo processar este comando?\n\r\n\rSerão removidos 2 registos se continuar com este procedimento."));
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Os registos foram removidos com sucesso."));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 0);
    // Start takes the total of 2, each record then advances by 1, and Close ends the run.
    QCOMPARE(progress.runs().last().calls,
             (QStringList{"Start(2, \"Removendo os registos selecionados\", \"Remover Lançamentos\", 0)", "Advance(1)", "Advance(1)",
                          "Close()"}));
}

// QvMembership.Quotas: nothing before a login, silent always, a list opening a quota (the right checked on the
// quota's own member), the call back on closing.
void TstQuotaWindows::quotasClass()
{
    // Written out instead of using LOGGED_IN(), because the first calls below must run before
    // there is a login.
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL is not available");
    dues::Quotas q;
    qint32 contacto = 501, quota = 0, tipo = duesfixture::Fixa, ano = 2011, mes = 3, repetir = 0;
    Currency valor = money("25"), taxa, r1, r2;
    QDateTime until;
    bool silent = false, allowZero = false, override_ = false, ignore = false, force = false, importing = false;
    // Without a login the call returns an empty text, just as a successful one does. That nothing
    // was written can be checked only after loggedIn(), where the count is 0.
    QCOMPARE(q.ProcessarQuota(contacto, quota, tipo, valor, ano, mes, nullptr, taxa, r1, r2, repetir, until, silent, allowZero,
                              override_, ignore, force, importing),
             QString());
    qint32 flags = 0;
    QVERIFY(!q.ProcessarRendimento(contacto, ano, mes, r1, r2, flags, importing));
    loggedIn(backend);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 0);
    QCOMPARE(q.ProcessarQuota(contacto, quota, tipo, valor, ano, mes, nullptr, taxa, r1, r2, repetir, until, silent, allowZero,
                              override_, ignore, force, importing),
             QString());
    // The key of the new quota comes back through the argument, which was 0 before the call.
    QVERIFY(quota > 0);
    QVERIFY(!silent); // the caller's flag is not touched
    // A second key starting at 0, so that this is a new request for the same member, type and
    // month and not a change of the first quota.
    qint32 again = 0;
    QCOMPARE(q.ProcessarQuota(contacto, again, tipo, valor, ano, mes, nullptr, taxa, r1, r2, repetir, until, silent, allowZero,
                              override_, ignore, force, importing),
             QString()); // the duplicate is skipped silently
    // a fault belongs to the object that met it: its LendConnection hands it over once, another object's has none
    dues::Quotas other;
    // Month 13 makes the engine fail, yet the call still returns an empty text; the fault is kept
    // for LendConnection().
    qint32 fresh = 0, badMonth = 13;
    QCOMPARE(q.ProcessarQuota(contacto, fresh, tipo, valor, ano, badMonth, nullptr, taxa, r1, r2, repetir, until, silent,
                              allowZero, override_, ignore, force, importing),
             QString());
    QCOMPARE(other.LendConnection(nullptr), QString());
    QCOMPARE(q.LendConnection(nullptr), QStringLiteral("O mês ou o ano da quota não é válido."));
    QCOMPARE(q.LendConnection(nullptr), QString());
    // Inserted directly, past the class, so that a quota exists for a member this user may not
    // open.
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor) "
                                       "VALUES (504, '2011-03-01 00:00:00', 2011, 3, 12, 8)")) >= 0);
    const qint32 restricted = c().Scalar(QStringLiteral("SELECT quota_id FROM tbAssociados_Quotas WHERE contacto_id = 504")).toInt();

    // a desktop list whose first row is 501's: the quota of 504 is refused on 504's own right
    auto list = c().OpenRecordset(QStringLiteral("SELECT quota_id, contacto_id FROM vwAssociados_Quotas ORDER BY contacto_id"));
    Desk desk;
    QVariant rs = QVariant::fromValue(list), key(restricted), none;
    qint32 index = 3, instance = 1, listId = 7;
    q.ObjectOpen(rs, key, none, none, &desk, index, instance, listId);
    // The refusal shows as a security prompt and leaves no dialog behind.
    QVERIFY(!q.lastDialog());
    QCOMPARE(m_prompter->p.shown.last().title, QStringLiteral("Sistema de Segurança"));
    key = quota;
    q.ObjectOpen(rs, key, none, none, &desk, index, instance, listId);
    QPointer<dues::frmQuota> d = q.lastDialog();
    QVERIFY(d && d->isVisible());
    // The dialog gets its member from the quota, since only the quota's key was passed.
    QCOMPARE(d->Contacto_ID, 501);
    QCOMPARE(edit(d, "FXValor")->text(), QStringLiteral("€ 25,00"));
    d->close();
    // One entry in all: the refused quota made no call, and the three numbers passed to ObjectOpen
    // come back unchanged with the key.
    QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteActivate:%1:3:1:7").arg(quota)});
    // Opened through Registo, which takes no index, instance or list, the dialog reports its key
    // through RemoteKey instead.
    q.Registo(rs, key, none, none, &desk);
    q.lastDialog()->close();
    QCOMPARE(desk.calls.last(), QStringLiteral("RemoteKey:%1").arg(quota));
}

// The dialog's checks: year and month out of range keep the focus; a quota without a document and a paid one are
// read-only; an engine message keeps the dialog open titled "Quota".
void TstQuotaWindows::dialogChecks()
{
    LOGGED_IN();
    auto* d = new dues::frmQuota;
    d->Contacto_ID = 501;
    // The form's load step is called by hand, after the member is set, because it reads the member
    // to fill the boxes.
    d->Form_Load();
    d->show();
    // Focus events need an active window, and the checks below depend on them.
    QApplication::setActiveWindow(d);
    // A year out of range: the message comes when the box loses the focus, and the focus is put
    // back on it.
    type(d, "FXAno", QStringLiteral("1949"), "FXMes");
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("O ano introduzido não é válido."));
    QCOMPARE(QApplication::focusWidget(), edit(d, "FXAno"));
    type(d, "FXAno", QStringLiteral("2012"), "FXMes");
    type(d, "FXMes", QStringLiteral("13"), "FXAno");
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("O mês introduzido não é válido. O valor tem de estar no intervalo [1-12]."));
    QCOMPARE(QApplication::focusWidget(), edit(d, "FXMes"));
    type(d, "FXMes", QStringLiteral("12"), "FXAno");
    // Still two messages: the valid year 2012 and month 12 raised none.
    QCOMPARE(m_prompter->p.messages().size(), 2);
    // Saves without a click. True means written, and Quota_ID then holds the new key.
    QVERIFY(d->Gravar());
    QVERIFY(d->Quota_ID > 0);
    // the same month again: the engine's message, the dialog stays
    auto* again = new dues::frmQuota;
    // A second dialog for the same member, set to 12/2012 again, so that the save meets the quota
    // just written.
    again->Contacto_ID = 501;
    again->Form_Load();
    again->show();
    type(again, "FXAno", QStringLiteral("2012"), "FXMes");
    type(again, "FXMes", QStringLiteral("12"), "FXAno");
    QVERIFY(!again->Gravar());
    QCOMPARE(m_prompter->p.shown.last().text, QStringLiteral("Já existe uma quota para o Mês (12) do Ano (2012)."));
    QCOMPARE(m_prompter->p.shown.last().title, QStringLiteral("Quota"));
    again->close();

    // read-only: paid in part; without a document
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, valor) "
                                       "VALUES (1, 1, 100, 1, 5)")) >= 0);
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor, "
                                       "documento_main_id, armazem_id) VALUES (501, '2013-01-01 00:00:00', 2013, 1, 12, 0, 0, 0)")) >= 0);
    // Document 100 is the one the first dialog made, now with 5 paid on it; the 2013 quota has
    // document 0. Both must open with saving and settling hidden and the value locked.
    for (const QString& where : {QStringLiteral("documento_main_id = 100"), QStringLiteral("ano = 2013")}) {
        auto* r = new dues::frmQuota;
        r->Contacto_ID = 501;
        r->Quota_ID = c().Scalar(QStringLiteral("SELECT quota_id FROM tbAssociados_Quotas WHERE ") + where).toInt();
        r->Form_Load();
        r->show();
        QVERIFY(!r->control(QStringLiteral("Command1"))->isVisibleTo(r));
        QVERIFY(!r->control(QStringLiteral("Command3"))->isVisibleTo(r));
        // With nothing left to save, the second button only closes and says so.
        QCOMPARE(static_cast<QPushButton*>(r->control(QStringLiteral("Command2")))->text(), QStringLiteral("&Fechar"));
        QVERIFY(edit(r, "FXValor")->isReadOnly());
        r->close();
    }

    // a read of the type logic that fails is reported; an engine that fails (no warehouse set) keeps the dialog
    // open with its entries, nothing written
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Quotas_Tipos SET predef = CASE WHEN tipo_id = 2 THEN 1 ELSE 0 END")) >= 0);
    // Renaming the table makes the read of incomes fail without touching the other tables. The
    // name is put back before the next dialog opens.
    QVERIFY(c().Execute(QStringLiteral("ALTER TABLE tbAssociados_Rendimentos RENAME TO tbAssociados_Rendimentos_Fora")) >= 0);
    CaptureReporter::install();
    auto* broken = new dues::frmQuota;
    broken->Contacto_ID = 501;
    broken->Form_Load(); // the second run of the type logic reads the proposed month's incomes
    // Copied before the reporter is taken out, so that the comparison below does not depend on it.
    const QList<QStringList> seen = CaptureReporter::reports();
    CaptureReporter::uninstall();
    delete broken;
    QVERIFY(c().Execute(QStringLiteral("ALTER TABLE tbAssociados_Rendimentos_Fora RENAME TO tbAssociados_Rendimentos")) >= 0);
    QCOMPARE(seen.size(), 1);
    // Items 2 and 3 of a report name the class and the method the fault came from.
    QCOMPARE(seen.first().mid(2, 2), (QStringList{QStringLiteral("frmQuota"), QStringLiteral("FXTipo_ID_Click")}));
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("Armazem"), QString());
    // A guarded pointer, so that the check after the click can also tell whether the dialog was
    // destroyed.
    QPointer<dues::frmQuota> failing = new dues::frmQuota;
    failing->Contacto_ID = 501;
    failing->Form_Load();
    failing->show();
    const QString month = edit(failing, "FXMes")->text();
    const qint64 quotas = count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas"));
    static_cast<QPushButton*>(failing->control(QStringLiteral("Command1")))->click();
    QVERIFY(failing && failing->isVisible());
    QCOMPARE(edit(failing, "FXMes")->text(), month);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), quotas);
    // With the warehouse back, the same dialog saves with the entries it kept, and the count rises
    // by one.
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("Armazem"), QStringLiteral("1"));
    QVERIFY(failing->Gravar());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), quotas + 1);
    failing->close();
}

// Picked and remembered receipts: the search is asked for open receipts; the remembered receipt is offered while it
// stays open; a finalised one falls through to the three-button question.
void TstQuotaWindows::receipts()
{
    LOGGED_IN();
    // Three unpaid quotas of 8 for January to March, one for each of the three answers tried
    // below.
    for (int mes : {1, 2, 3}) {
        dues::Quotas q;
        qint32 contacto = 501, quota = 0, tipo = duesfixture::Livre, ano = 2011, m = mes, repetir = 0;
        Currency valor = money("8"), taxa, r1, r2;
        QDateTime until;
        bool silent = true, allowZero = false, override_ = false, ignore = false, force = false, importing = false;
        QCOMPARE(q.ProcessarQuota(contacto, quota, tipo, valor, ano, m, nullptr, taxa, r1, r2, repetir, until, silent, allowZero,
                                  override_, ignore, force, importing),
                 QString());
    }
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, finalizado) VALUES (7, 1, 0)")) >= 0);
    // The search answers with the receipt's key in the view, not with its number 7; the dialog has
    // to find the receipt from that key.
    Finder::answer = c().Scalar(QStringLiteral("SELECT recibo_master_id FROM vwDocumentos_Recibos WHERE recibo_id = 7"));
    // Opens the quota of the given month and presses the settle button. The answer must be queued
    // beforehand, and the dialog stays open when the user cancels.
    auto settle = [this](int mes) {
        auto* d = new dues::frmQuota;
        d->Contacto_ID = 501;
        d->Quota_ID = c().Scalar(QStringLiteral("SELECT quota_id FROM tbAssociados_Quotas WHERE mes = ?"), {mes}).toInt();
        d->Form_Load();
        d->show();
        static_cast<QPushButton*>(d->control(QStringLiteral("Command3")))->click();
    };
    m_prompter->p.answer(int(qv::Mb::No)); // pick an existing receipt
    settle(1);
    // One login and one search. The filter lets through receipts not finalised, those with no
    // value in the column included.
    QCOMPARE(Finder::calls, (QStringList{QStringLiteral("Login:") + m_user,
                                         "OpenSearch:CONTABILIDADE_RECIBOS:0:(finalizado = 0 OR finalizado is null)"}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE recibo_id = 7 AND valor = 8")), 1);
    QCOMPARE(dues::RememberedReceipt().recibo, 7);
    // Yes answers another question here: whether to use the remembered receipt 7. The count of
    // payments on it going from 1 to 2 shows that no new receipt was made.
    m_prompter->p.answer(int(qv::Mb::Yes)); // the remembered receipt
    settle(2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE recibo_id = 7")), 2);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbDocumentos_Recibos SET finalizado = 1")) >= 0);
    m_prompter->p.clear();
    m_prompter->p.answer(int(qv::Mb::Cancel));
    settle(3);
    // Exactly one prompt: the finalised receipt is no longer offered, so the general question
    // comes at once.
    QCOMPARE(m_prompter->p.shown.size(), 1);
    QVERIFY(m_prompter->p.shown.first().text.startsWith(QLatin1String("Pretende incluir o pagamento desta quota num novo recibo?")));
    QVERIFY(lastQuotaDialog()); // Cancel keeps the dialog open
}

// The date prompt: OK and the close box only hide it while shown, the date shown is taken, a second close closes.
void TstQuotaWindows::datePrompt()
{
    for (bool closeBox : {false, true}) {
        // Queued beforehand, because AskDateDialog() does not return until the prompt is done; the
        // timer fires inside the prompt's event loop and works the dialog from there.
        QTimer::singleShot(0, [closeBox] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<dues::frmMainData*>(w); d && d->isVisible()) {
                    QCOMPARE(d->windowTitle(), QStringLiteral("Data Início"));
                    QCOMPARE(d->Label1->text(), QStringLiteral("Natação"));
                    QCOMPARE(d->Label2->text(), QStringLiteral("Data Início:"));
                    d->DTPicker1->setDate(QDate(2024, 9, 1));
                    // Both ways out must give the date picked, 1 September, and not the proposed 1
                    // January.
                    if (closeBox)
                        d->close();
                    else
                        d->Command1_Click();
                }
        });
        QCOMPARE(dues::AskDateDialog(nullptr, QStringLiteral("Natação"), QStringLiteral("Data Início"), QStringLiteral("Data Início:"),
                                     QDate(2024, 1, 1)),
                 QDate(2024, 9, 1));
    }
    // Used directly, without AskDateDialog(), to see what close() does to the window itself.
    dues::frmMainData d;
    d.show();
    d.close();
    QVERIFY(!d.isVisible());
    d.close(); // hidden now: really closes
}

// The modality list: a tick asks the start date and proposes the type's fee, an untick asks the end date and
// keeps the rest; the dialog writes into its own modality's row even when another row is selected by then, and a
// grouped hidden fee is saved as its amount.
void TstQuotaWindows::modalities()
{
    LOGGED_IN();
    // Links the modality with id 2 to quota type 12, whose fee of 8 is then proposed when the
    // modality is ticked.
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbContactos_Eventos_Tipos SET tipo_quota_id = 12 WHERE evento_id = 2")) >= 0);
    General g;
    auto list = c().OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbAssociados ORDER BY contacto_id"));
    QVariant rs = QVariant::fromValue(list), key(QStringLiteral("501")), none;
    g.Registo(rs, key, none, none, nullptr);
    QPointer<frmInicial> f = g.lastForm();
    QVERIFY(f);
    f->selectTab(2);
    QTreeWidget* l = f->modalities();
    // value(0) gives null when there is no match, so a missing row fails the check below instead
    // of reading past the list.
    QTreeWidgetItem* gym = l->findItems(QStringLiteral("Ginásio"), Qt::MatchExactly).value(0);
    QTreeWidgetItem* swim = l->findItems(QStringLiteral("Natação"), Qt::MatchExactly).value(0);
    QVERIFY(gym && swim);
    // the prompt itself is datePrompt's; here it answers by its caption
    DateAnswer() = [](const QString& caption, const QDate&) {
        // The caption alone tells the two questions apart: the start date gets 1 September, any
        // other caption 31 December.
        return caption == QStringLiteral("Data Início") ? QDate(2024, 9, 1) : QDate(2024, 12, 31);
    };
    // Changing the check state in code sets off the same handling as a user's tick, so the date is
    // asked for during this call.
    gym->setCheckState(0, Qt::Checked);
    QCOMPARE(gym->text(1), QStringLiteral("01-09-2024"));
    QVERIFY(StandInCalls().contains(QStringLiteral("frmMainData:Ginásio|Data Início|Data Início:")));
    QCOMPARE(gym->text(3), QStringLiteral("€ 8,00"));
    // The fee is held twice: formatted in column 3 for the eye, and as a plain amount under a user
    // role of column 0, which the dialog works from.
    QCOMPARE(gym->data(0, Qt::UserRole + 6).toString(), QStringLiteral("8,00"));
    // The untick fills the end date in column 2 and leaves the start date and the fee alone.
    gym->setCheckState(0, Qt::Unchecked);
    QCOMPARE(gym->text(2), QStringLiteral("31-12-2024"));
    QCOMPARE(gym->text(1), QStringLiteral("01-09-2024"));
    QVERIFY(StandInCalls().contains(QStringLiteral("frmMainData:Ginásio|Data Início|Data Início:")));
    QCOMPARE(gym->text(3), QStringLiteral("€ 8,00"));

    // An amount with a point between thousands and a comma for decimals, to show that the grouping
    // survives the dialog and the save.
    gym->setData(0, Qt::UserRole + 6, QStringLiteral("1.234,50"));
    l->setCurrentItem(gym);
    f->mnModalidadesPropriedades_Click();
    dues::frmModalidade* d = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<dues::frmModalidade*>(w))
            d = m;
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Modalidade"));
    // The modality is unticked at this point, so the end date can be edited and the start date
    // cannot; ticking it below locks the end date as well.
    QVERIFY(!d->control(QStringLiteral("FXData_Inicio"))->isEnabled());
    QVERIFY(d->control(QStringLiteral("FXData_Fim"))->isEnabled());
    static_cast<QCheckBox*>(d->control(QStringLiteral("FXActivado")))->click();
    QVERIFY(!d->control(QStringLiteral("FXData_Fim"))->isEnabled());
    l->setCurrentItem(swim); // the user moves on before OK
    // Clears the form's change mark, so that finding it set after OK proves the dialog set it.
    f->setPrpAlteracoes(false);
    const QString swimBefore = swim->text(3);
    d->Command2_Click();
    QCOMPARE(gym->checkState(0), Qt::Checked);
    // Active again, so the end date is dropped; the dashes stand for no date.
    QCOMPARE(gym->text(2), QStringLiteral("- - -"));
    QCOMPARE(gym->text(3), QStringLiteral("€ 1.234,50"));
    QCOMPARE(swim->text(3), swimBefore);
    QVERIFY(f->prpEventos && f->prpAlteracoes());
    // Saves tab 2 only, the one with the modalities.
    QVERIFY(f->GravarCampos(2));
    // "1.234,50" must reach the table as 1234.50; compared as Currency, so the number type of each
    // backend does not matter.
    QCOMPARE(Currency::fromVariant(c().Scalar(QStringLiteral("SELECT taxa FROM tbContactos_Eventos WHERE contacto_id = 501 AND evento_id = 2"))),
             money("1234.50"));
}

// The widgets need a full QApplication, which this macro creates. The moc output is included after
// it because classes with Q_OBJECT are declared in this source and not in a header.
QTEST_MAIN(TstQuotaWindows)
#include "tst_quotawindows.moc"
