// The bank statement as a clerk walks it, on each backend: the demonstration database built by the
// launcher, the demonstration administrator's login, "Tesouraria" in the desktop (QvLedger.General: Login,
// then Show), account A in March. After each step every running balance, the balance carried in and both
// totals equal exact sums the test makes from the movements: a new transfer (account B shows its other
// side), the transfer reopened with a new amount and an earlier date, a receipt its editor moves before the
// period, the transfer deleted, a movement after the closing date ticked through the date dialog and
// unticked (also with the unreconciled filter), the statement saved to a file and sent by e-mail; "Novo Custo",
// whose editor is not part of this installation, says so at each click.
#include "compose.h"
#include "components.h"
#include "connection.h"
#include "currency.h"
#include "general.h"
#include "launchersettings.h"
#include "modregistry.h"
#include "prompter.h"
#include "roadsupport.h"
#include "testsupport.h"
#include "textfile.h"
#include "vbruntime.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <algorithm>

using namespace launcher;
using qv::Currency;
using qv::test::VisibleWindow;

namespace {

// The role under which column 0 gives a row's key; rowOf and check depend on the list's model
// using the same number.
constexpr int KeyRole = Qt::UserRole + 1;

QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Backends may hand a date back as a QDateTime or as text. Only the first 19 characters are read,
// so "2025-03-16 00:00:00.000" loses its fraction; null, or a text with no time, gives an invalid
// date.
QDateTime dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString balanceText(const Currency& c)
{
    return qv::Format(QVariant::fromValue(c), QStringLiteral("#,##0.00;- #,##0.00"));
}

// The currency sign comes before the minus. A half cent is rounded up here, so 120.125 reads "€
// 120,13", unlike rounded(2) in the running balance.
QString amountText(const Currency& c)
{
    return qv::Format(QVariant::fromValue(c), QStringLiteral("€ #,##0.00;€ -#,##0.00"));
}

/** The statement the test expects, made from the account's movements. */
struct Expected {
    QString carriedDate;
    Currency carried;
    // Parallel lists: entry i describes the view's row i + 1, because row 0 shows the balance
    // carried in.
    QStringList keys, balances, debits, credits, dates, docs;
    Currency debitTotal, creditTotal;
};

// Filled by position from the columns of vwExtractos_Contas_Bancarias, so the order of the fields
// has to follow the append in expected().
struct Movement {
    QDateTime when;
    int concil = 0, origin = 0;
    qint64 armazem = 0, doc = 0;
    Currency debito, credito;
    QString modo, numero;
};

/** A recording compose seam: keeps the message instead of showing it. */
class RecordingComposer : public qv::mail::Composer {
public:
    QList<qv::mail::Message> composed;
    bool Compose(const qv::mail::Message& m) override
    {
        composed.append(m);
        return true;
    }
};

} // namespace

// Qt Test runs only the slots, initTestCase and road; the steps are plain private methods, so they
// run only when road passes them to RunSteps. They share the window, the connection and the
// transfer through members, so a step cannot run without those before it.
class TstLedgerRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        // The launcher's end action is replaced with an empty one, so that closing the desktop in
        // leave() does not end the process before the checks finish.
        SetEndLauncherAction([] {});
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    // the road's steps, in order; each goes on from where the one before left the statement
    void seedAccounts();
    void openStatement();
    void newTransfer();
    void transferReopened();
    void receiptMovedBeforePeriod();
    void transferDeleted();
    void debitDates();
    void statementSaved();
    void statementByMail();
    void newCostAbsent();
    void leave();

    void exec(const QString& sql, const QVariantList& p = {});
    Expected expected(qv::db::Connection& c, int conta, bool unreconciledOnly);
    void check(qv::db::Connection& c, int conta, bool unreconciledOnly = false);
    int rowOf(const QString& key) const;
    void select(int row);
    void openRow(const QString& key);
    void chooseAccount(int conta);
    void tick(const QString& key, const QDate& day);
    void untick(const QString& key);
    QWidget* waitFor(const QString& name);
    QAction* button(QWidget* window, const char* toolbar, int index);

    QWidget* m_window = nullptr;
    QAbstractItemView* m_list = nullptr;
    // This pointer, like m_dirs and m_c, refers to a local of road() and is valid only while
    // road() runs.
    qv::test::ScopedPrompter* m_sp = nullptr;
    qv::test::SandboxDirs* m_dirs = nullptr;
    qv::db::Connection* m_c = nullptr;
    QWidget* m_desktop = nullptr;
    bool m_pg = false;
    QString m_user;      // who built the demonstration database
    int m_trf = 0;       // the transfer of this road
    // Built from m_trf once newTransfer has saved; the later steps find the transfer's row by it.
    QString m_out;       // its row in account A
    // seedAccounts writes these ids as literals in its SQL, so a change here has to be made there
    // too.
    static constexpr int A = 951, B = 952;
    // The same two dates are typed into the window and used by expected(), which keeps the list
    // and the sums on one period.
    QDate m_start = QDate(2025, 3, 1), m_end = QDate(2025, 3, 31);
};

// Polls for up to five seconds while events go on being handled; the lambda leaves the window it
// found in w.
QWidget* TstLedgerRoad::waitFor(const QString& name)
{
    QWidget* w = nullptr;
    // No window in time leaves w null, which the caller checks.
    if (!QTest::qWaitFor([&] { return (w = VisibleWindow(name)) != nullptr; }, 5000))
        return nullptr;
    return w;
}

// Buttons are counted from 1, separators included, since a toolbar keeps those as actions too. A
// missing toolbar or an index out of range gives null.
QAction* TstLedgerRoad::button(QWidget* window, const char* toolbar, int index)
{
    auto* bar = window->findChild<QToolBar*>(QLatin1String(toolbar));
    return bar && index >= 1 && index <= bar->actions().size() ? bar->actions().at(index - 1) : nullptr;
}

// Works the statement out anew from the stored account and the view, never from the window: sort
// the movements, add up those before the period, then walk through the period row by row. The
// account has to exist, because its opening balance is read unchecked.
Expected TstLedgerRoad::expected(qv::db::Connection& c, int conta, bool unreconciledOnly)
{
    Expected e;
    auto acc = c.OpenRecordset(QStringLiteral("SELECT saldo, saldo_data FROM tbContas_Bancarias WHERE conta_id = ?"), {conta});
    const Currency opening = *Currency::fromVariant(acc->Value(0));
    const QDateTime balanceDate = dateOf(acc->Value(1));
    auto rs = c.OpenRecordset(QStringLiteral("SELECT data, concil, origem_id, armazem_id, doc_id, debito, credito, modo_pagamento, "
                                             "doc_no FROM vwExtractos_Contas_Bancarias WHERE conta_id = ?"),
                              {conta});
    QList<Movement> all;
    for (; !rs->EOF_(); rs->MoveNext())
        all.append({dateOf(rs->Value(0)), rs->Value(1).toInt(), rs->Value(2).toInt(), rs->Value(3).toLongLong(),
                    rs->Value(4).toLongLong(), *Currency::fromVariant(rs->Value(5)), *Currency::fromVariant(rs->Value(6)),
                    rs->Value(7).toString(), rs->Value(8).toString()});
    std::sort(all.begin(), all.end(), [](const Movement& a, const Movement& b) {
        // The two concil values are swapped between the sides, which sorts that field downwards
        // and the others upwards. Of two movements at the same moment, the one with concil 1 comes
        // before the one with 0; origin, armazem and doc settle the remaining ties.
        return std::tie(a.when, b.concil, a.origin, a.armazem, a.doc) < std::tie(b.when, a.concil, b.origin, b.armazem, b.doc);
    });
    // The end reaches the last second of the day, so a movement on the afternoon of the 31st is
    // still inside the period.
    const QDateTime start(m_start, QTime(0, 0)), end(m_end, QTime(23, 59, 59));
    bool earlier = false;
    Currency sum;
    for (const Movement& m : all)
        if (m.when < start && m.when >= QDateTime(balanceDate.date(), QTime(0, 0)) && (!unreconciledOnly || m.concil == 0)) {
            // Only movements from the start of the balance day up to the period get here; the time
            // in saldo_data is ignored. For account A, February's receipt of 200 makes the carried
            // balance 1000 + 200 = 1200.
            earlier = true;
            sum += m.debito - m.credito;
        }
    // With the unreconciled filter the opening balance is left out, and the sum starts from zero.
    e.carried = (unreconciledOnly ? Currency() : opening) + sum;
    // Dashes stand for a sum of several dates; with nothing before the period, row 0 shows the
    // date of the opening balance.
    e.carriedDate = earlier ? QStringLiteral("- - -") : balanceDate.toString(QStringLiteral("dd-MM-yyyy"));
    Currency balance = e.carried;
    for (const Movement& m : all) {
        if (m.when < start || m.when > end || (unreconciledOnly && m.concil != 0))
            continue;
        // The parts are joined without separators: origin 1, armazem 1 and document 955 give
        // "#11955".
        e.keys << QStringLiteral("#%1%2%3").arg(m.origin).arg(m.armazem).arg(m.doc);
        // Each amount is rounded to cents before it is added, and rounded(2) takes a half cent to
        // the even digit: 1200 + 120.125 gives 1320.12, although the row shows 120,13. Rounding
        // the final sum instead would give other balances.
        balance = balance - m.credito.rounded(2) + m.debito.rounded(2);
        e.balances << balanceText(balance);
        const Currency zero;
        // An empty cell is one space, not an empty text; the comparison in check() depends on it.
        QString debit = QStringLiteral(" "), credit = QStringLiteral(" ");
        if (m.debito > zero) {
            debit = amountText(m.debito);
            // The totals add the unrounded amounts. Receipts of 120.125 and 60.375 total 180.50,
            // while the amounts as shown, 120,13 and 60,38, would give 180,51.
            e.debitTotal += m.debito;
        } else if (m.debito < zero) {
            // A negative debit moves to the other column with its sign turned: -50 is listed and
            // totalled as a credit of 50.
            credit = amountText(-m.debito);
            e.creditTotal += -m.debito;
        }
        // The test on debito keeps a negative debit's place in the credit column: when there is
        // one, the row's own credit is not shown or totalled.
        if (m.debito >= zero && m.credito > zero) {
            credit = amountText(m.credito);
            e.creditTotal += m.credito;
        } else if (m.debito >= zero && m.credito < zero) {
            debit = amountText(-m.credito);
            e.debitTotal += -m.credito;
        }
        e.debits << debit;
        e.credits << credit;
        // Dates and docs are not compared by check(); statementSaved uses them to build the
        // expected file.
        e.dates << m.when.toString(QStringLiteral("dd-MM-yyyy"));
        e.docs << m.modo + QStringLiteral(" [") + m.numero + QStringLiteral("]");
    }
    return e;
}

// The list must already show this account and filter, for nothing is selected here. Whole lists
// are compared, so a missing, extra or misplaced row fails as well as a wrong figure. A failed
// QCOMPARE returns from this method only, not from the step that called it.
void TstLedgerRoad::check(qv::db::Connection& c, int conta, bool unreconciledOnly)
{
    const Expected e = expected(c, conta, unreconciledOnly);
    const QAbstractItemModel* m = m_list->model();
    QStringList keys, balances, debits, credits;
    // Starts at 1 because row 0 is the carried balance, compared on its own below. Columns 6, 7
    // and 8 hold debit, credit and balance.
    for (int r = 1; r < m->rowCount(); ++r) {
        keys << m->index(r, 0).data(KeyRole).toString();
        balances << m->index(r, 8).data().toString();
        debits << m->index(r, 6).data().toString();
        credits << m->index(r, 7).data().toString();
    }
    QCOMPARE(m->index(0, 0).data().toString(), e.carriedDate);
    QCOMPARE(m->index(0, 8).data().toString(), balanceText(e.carried));
    QCOMPARE(keys, e.keys);
    QCOMPARE(balances, e.balances);
    QCOMPARE(debits, e.debits);
    QCOMPARE(credits, e.credits);
    QCOMPARE(m_window->findChild<QLineEdit*>(QStringLiteral("FXDebitos"))->text(), amountText(e.debitTotal));
    QCOMPARE(m_window->findChild<QLineEdit*>(QStringLiteral("FXCreditos"))->text(), amountText(e.creditTotal));
}

// Gives -1 when no row has the key. The steps ask for a result above 0, since row 0 is not a
// movement.
int TstLedgerRoad::rowOf(const QString& key) const
{
    const QAbstractItemModel* m = m_list->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(KeyRole).toString() == key)
            return r;
    return -1;
}

void TstLedgerRoad::select(int row)
{
    m_list->setCurrentIndex(m_list->model()->index(row, 1));
}

void TstLedgerRoad::openRow(const QString& key)
{
    const int row = rowOf(key);
    QVERIFY2(row > 0, qPrintable(key));
    select(row);
    const QModelIndex i = m_list->model()->index(row, 2);
    // The click needs a point inside the viewport, and a row scrolled out of sight would have its
    // rectangle outside it. Column 2 keeps the click away from the tick box in column 0.
    m_list->scrollTo(i);
    const QPoint p = m_list->visualRect(i).center();
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, p);
}

void TstLedgerRoad::chooseAccount(int conta)
{
    auto* combo = m_window->findChild<QComboBox*>(QStringLiteral("FXConta_ID"));
    const int idx = combo->findData(conta);
    QVERIFY(idx >= 0);
    combo->setCurrentIndex(idx);
    // Qt sends activated only when a user chooses an entry, not on setCurrentIndex, so the signal
    // is sent by hand.
    Q_EMIT combo->activated(idx);
}

/** Ticks a row's box; the date dialog, when it comes, gets day and OK. */
void TstLedgerRoad::tick(const QString& key, const QDate& day)
{
    bool answered = false;
    QTimer t;
    t.setInterval(20);
    // The date dialog can hold up setData until it is closed, so a timer started beforehand has to
    // answer it from within the dialog's event loop.
    connect(&t, &QTimer::timeout, this, [&] {
        QWidget* d = VisibleWindow(QStringLiteral("frmData"));
        // Without the answered flag, a dialog still visible at the next tick, 20 ms later, would
        // be clicked a second time.
        if (!d || answered)
            return;
        answered = true;
        d->findChild<QCalendarWidget*>(QStringLiteral("MonthView1"))->setSelectedDate(day);
        d->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    t.start();
    const int row = rowOf(key);
    QVERIFY2(row > 0, qPrintable(key));
    QVERIFY(m_list->model()->setData(m_list->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    // The dialog has to appear, or the step fails here, even for a day that is then refused. The
    // wait also keeps the locals used by the lambda alive until it has run.
    QTRY_VERIFY(answered);
    // Lets events still queued after the dialog run before the caller reads the list.
    QTest::qWait(50);
}

void TstLedgerRoad::untick(const QString& key)
{
    // The answer is queued first, because the question comes up while setData is running.
    m_sp->p.answer(qv::Mb::Yes);
    const int row = rowOf(key);
    QVERIFY2(row > 0, qPrintable(key));
    QVERIFY(m_list->model()->setData(m_list->model()->index(row, 0), Qt::Unchecked, Qt::CheckStateRole));
    QTest::qWait(50);
}

void TstLedgerRoad::road()
{
    QFETCH(QString, backend);
    // The library keeps its first login and connection for the life of the process, as the desktop's
    // process does: each backend runs in a process of its own.
    QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);
    m_pg = backend == QLatin1String("postgres");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    m_dirs = &dirs;
    m_sp = &sp;
    // On PostgreSQL the demonstration database lives on the server, outside the sandbox folders,
    // and can be left from an earlier run.
    if (m_pg)
        roadtest::DropDemoDatabase();

    // The demonstration database and its administrator, as a new user starts.
    General launcherGeneral;
    roadtest::RoadSession session;
    roadtest::StartAndLogIn(launcherGeneral, sp, m_pg, &session);
    // A failed check inside the helper returns only from the helper, so this stops the road before
    // it uses a session that was not filled.
    if (QTest::currentTestFailed())
        return;
    m_desktop = session.main;
    m_user = session.user;
    // The test reads through a connection of its own, so it sees what the application has really
    // written to the database.
    qv::db::Connection c;
    QVERIFY2(c.Open(roadtest::DemoValues(m_pg, session)), qPrintable(c.LastErrorText()));
    m_c = &c;

    qv::test::RunSteps(this, {&TstLedgerRoad::seedAccounts, &TstLedgerRoad::openStatement,
                              &TstLedgerRoad::newTransfer, &TstLedgerRoad::transferReopened,
                              &TstLedgerRoad::receiptMovedBeforePeriod, &TstLedgerRoad::transferDeleted,
                              &TstLedgerRoad::debitDates, &TstLedgerRoad::statementSaved,
                              &TstLedgerRoad::statementByMail, &TstLedgerRoad::newCostAbsent, &TstLedgerRoad::leave});
}

void TstLedgerRoad::exec(const QString& sql, const QVariantList& p)
{
    // QVERIFY2 leaves only this helper: the test is marked as failed, but the calling step carries
    // on with its next line.
    QVERIFY2(m_c->Execute(sql, p) >= 0, qPrintable(m_c->LastErrorText()));
}

void TstLedgerRoad::seedAccounts()
{
    // The accounts and movements of this road: A closed up to 10 March, B; movements in February and March.
    // the user who built the database is one of the demonstration administrators
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, "
                                     "g.group_id, 1 FROM tbUsers u, tbGroups g WHERE u.descrit = ? AND g.code = '$0001' "
                                     "AND NOT EXISTS (SELECT 1 FROM tbGroups_Users_Links l WHERE l.user_id = u.user_id "
                                     "AND l.group_id = g.group_id)"),
                      {m_user}) >= 0);
    // An insert that selects no user or no group is not an error, so the count is needed to prove
    // that the link is there, and there once.
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links l JOIN tbUsers u ON u.user_id = l.user_id "
                                     "JOIN tbGroups g ON g.group_id = l.group_id WHERE u.descrit = ? AND g.code = '$0001'"),
                      {m_user}).toInt(), 1);
    // The closing date has an hour, 18:00 on 10 March, so only later moments are open in account
    // A.
    exec(QStringLiteral("INSERT INTO tbContas_Bancarias (conta_id, descrit, saldo, saldo_data, data_closed, protected) VALUES "
                        "(951, 'Conta A', 1000, ?, ?, 0)"),
         {at(2025, 1, 1), at(2025, 3, 10, 18)});
    exec(QStringLiteral("INSERT INTO tbContas_Bancarias (conta_id, descrit, saldo, saldo_data, protected) VALUES "
                        "(952, 'Conta B', 0, ?, 0)"),
         {at(2025, 1, 1)});
    const struct {
        int recibo;
        QDateTime when, debit;
        const char* amount;
    } receipts[] = {{951, at(2025, 2, 20, 10), at(2025, 2, 21), "200"},
                    {952, at(2025, 3, 4, 9), at(2025, 3, 5), "120.125"},
                    {955, at(2025, 3, 25, 16), QDateTime(), "60.375"}};
    // Each entry becomes a document, a receipt and a payment under one number. Receipt 951 falls
    // in February and goes into the carried balance; 952 and 955 are listed in March.
    for (const auto& r : receipts) {
        exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, "
                            "finalizado, imprimido, nome, valor, iva, total) VALUES (1, ?, 1, ?, 2, ?, 1, 0, 'João', ?, 0, ?)"),
             {r.recibo, QString::number(r.recibo), r.when, QString::fromLatin1(r.amount), QString::fromLatin1(r.amount)});
        exec(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, nome, "
                            "conta_id, data_debito) VALUES (?, 1, ?, 1, 0, 0, 'João', 951, ?)"),
             {r.recibo, r.when, r.debit.isValid() ? QVariant(r.debit) : QVariant()});
        exec(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor, "
                            "anulado) VALUES (1, ?, ?, ?, ?, ?, 0)"),
             {r.recibo, r.recibo, r.recibo, r.when, QString::fromLatin1(r.amount)});
    }
    // No debit date is given, so this receipt starts unticked; debitDates relies on that when it
    // ticks and unticks key "#21953".
    exec(QStringLiteral("INSERT INTO tbDocumentos_Fornec_Recibos (recibo_id, armazem_id, conta_id, data, nome, valor, anulado) "
                        "VALUES (953, 1, 951, ?, 'Papelaria', 45.5, 0)"),
         {at(2025, 3, 15, 11)});
    exec(QStringLiteral("INSERT INTO tbCustos_Recibos (recibo_id, armazem_id, conta_id, data, nome, valor, anulado) "
                        "VALUES (954, 1, 951, ?, 'Transportes', 80, 0)"),
         {at(2025, 3, 22, 10)});
}

void TstLedgerRoad::openStatement()
{
    // "Tesouraria": the desktop creates QvLedger.General, logs it in and shows the statement.
    QLabel* treasury = nullptr;
    // The desktop's items share one object name, so only the text tells them apart.
    for (QLabel* l : m_desktop->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Tesouraria"))
            treasury = l;
    QVERIFY(treasury);
    QTest::mouseClick(treasury, Qt::LeftButton);
    m_window = waitFor(QStringLiteral("frmMain"));
    // If the window does not come, the failure prints the messages the prompter caught, which may
    // tell why.
    QVERIFY2(m_window, qPrintable(m_sp->p.messages().join(QStringLiteral(" / "))));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Análise de Contas Bancárias"));
    QVERIFY(!m_window->parentWidget());
    m_list = m_window->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QVERIFY(m_list);
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(m_sp->p.messages().join(QStringLiteral(" / "))));
    // Not a check: with QV_LEDGER_SHOT set, saves the window on the demonstration current account.
    if (!qEnvironmentVariableIsEmpty("QV_LEDGER_SHOT") && !m_pg) {
        chooseAccount(1);
        m_window->resize(1280, 720);
        QTest::qWait(100);
        m_window->grab().save(QString::fromLocal8Bit(qgetenv("QV_LEDGER_SHOT")));
    }

    // Account A, March.
    chooseAccount(A);
    m_window->findChild<QDateEdit*>(QStringLiteral("FXData_Inicio"))->setDate(m_start);
    m_window->findChild<QDateEdit*>(QStringLiteral("FXData_Fim"))->setDate(m_end);
    check(*m_c, A);
    QCOMPARE(m_list->model()->index(1, 6).data().toString(), QStringLiteral("€ 120,13")); // 120,125; the balance adds 120,12
}

void TstLedgerRoad::newTransfer()
{
    // A new transfer to B: a zero amount is refused first, then the transfer is saved and selected.
    button(m_window, "Toolbar1", 4)->trigger();
    QWidget* editor = waitFor(QStringLiteral("frmTransferencia"));
    QVERIFY(editor);
    auto* destino = editor->findChild<QComboBox*>(QStringLiteral("FXDestino_ID"));
    // Only the destination is chosen. The query by origem_id 951 further down proves that the
    // editor took the origin from the account on show.
    destino->setCurrentIndex(destino->findData(B));
    for (const char* name : {"FXData", "FXData_Destino"})
        editor->findChild<QDateTimeEdit*>(QLatin1String(name))->setDateTime(at(2025, 3, 18, 10));
    auto* valor = editor->findChild<QLineEdit*>(QStringLiteral("FXValor"));
    m_sp->p.clear();
    editor->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QCOMPARE(m_sp->p.messages(), QStringList{QStringLiteral("Tem de indicar o valor para a transferência.")});
    // The refused save must leave no row. It also shows that account A has no other outgoing
    // transfer, so the later query for trf_id can only find the new one.
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContas_Bancarias_Transferencias WHERE origem_id = 951")).toInt(), 0);
    // The amount sits both in the Tag property, as the raw value, and in the text; setting them
    // from code replaces the typing.
    valor->setProperty("Tag", QStringLiteral("300"));
    valor->setText(QStringLiteral("300"));
    m_sp->p.clear();
    editor->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(m_sp->p.messages().join(QStringLiteral(" / "))));
    QTRY_VERIFY(!VisibleWindow(QStringLiteral("frmTransferencia")));
    m_trf = m_c->Scalar(QStringLiteral("SELECT trf_id FROM tbContas_Bancarias_Transferencias WHERE origem_id = 951")).toInt();
    QVERIFY(m_trf > 0);
    // A transfer has armazem 0, and origin 4 marks the side that pays: transfer 7 would be "#407"
    // here and "#4007" in account B.
    m_out = QStringLiteral("#40") + QString::number(m_trf);
    QCOMPARE(m_list->currentIndex().row(), rowOf(m_out));
    check(*m_c, A);
    chooseAccount(B);
    // B has no other movement in March, so the transfer comes straight after the carried balance.
    QCOMPARE(rowOf(QStringLiteral("#400") + QString::number(m_trf)), 1);
    check(*m_c, B);
    // The next step opens the transfer from account A's list, so A has to be on show again.
    chooseAccount(A);
}

void TstLedgerRoad::transferReopened()
{
    // Reopened from the list: a new amount and an earlier date.
    openRow(m_out);
    QWidget* editor = waitFor(QStringLiteral("frmTransferencia"));
    QVERIFY(editor);
    QCOMPARE(editor->property("TRF_ID").toInt(), m_trf);
    auto* valor = editor->findChild<QLineEdit*>(QStringLiteral("FXValor"));
    // Only Tag changes this time, written with the decimal comma that the raw amount uses.
    valor->setProperty("Tag", QStringLiteral("350,25"));
    // The 11th at 09:00 is before the old date but after A's closing on the 10th at 18:00. A date
    // up to that moment would lock the origin side, as ComputeLocks describes.
    for (const char* name : {"FXData", "FXData_Destino"})
        editor->findChild<QDateTimeEdit*>(QLatin1String(name))->setDateTime(at(2025, 3, 11, 9));
    editor->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QTRY_VERIFY(!VisibleWindow(QStringLiteral("frmTransferencia")));
    // Row 1 is the receipt of 4 March, so the transfer moves up to row 2.
    QCOMPARE(rowOf(m_out), 2); // now before the supplier's receipt of the 15th
    QCOMPARE(m_list->currentIndex().row(), 2);
    check(*m_c, A);
}

void TstLedgerRoad::receiptMovedBeforePeriod()
{
    // The receipt editor moves its receipt before the period: the balance carried in takes it.
    openRow(QStringLiteral("#11955"));
    QWidget* receipt = waitFor(QStringLiteral("frmRegisto"));
    QVERIFY(receipt);
    // The date is changed straight in the table while the editor is open, so the row can only
    // leave the list if the statement is read again after the editor closes.
    exec(QStringLiteral("UPDATE tbDocumentos_Recibos SET data = ? WHERE recibo_id = 955"), {at(2025, 2, 26, 12)});
    receipt->close();
    QTRY_COMPARE(rowOf(QStringLiteral("#11955")), -1);
    // The receipt's 60.375 now counts before the period: 1000 + 200 + 60.375 = 1260.375 carried
    // in.
    check(*m_c, A);
}

void TstLedgerRoad::transferDeleted()
{
    // The transfer deleted.
    openRow(m_out);
    QWidget* editor = waitFor(QStringLiteral("frmTransferencia"));
    QVERIFY(editor);
    // Queued before the click, because the confirmation is asked while the click is being handled.
    m_sp->p.answer(qv::Mb::Yes);
    editor->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    QTRY_VERIFY(!VisibleWindow(QStringLiteral("frmTransferencia")));
    QCOMPARE(rowOf(m_out), -1);
    check(*m_c, A);
}

void TstLedgerRoad::debitDates()
{
    // After the closing date: a debit day before the limit is refused and nothing is written.
    const QString supplier = QStringLiteral("#21953");
    m_sp->p.clear();
    // The 9th lies before the closing date of 10 March, so the dialog accepts the day and the
    // refusal follows.
    tick(supplier, QDate(2025, 3, 9));
    QCOMPARE(m_sp->p.messages(),
             QStringList{QStringLiteral("A data de débito tem de ser superior a 10-03-2025 (limite inferior da conta monetária).")});
    QVERIFY(qv::IsEmptyOrNull(m_c->Scalar(QStringLiteral("SELECT data_debito FROM tbDocumentos_Fornec_Recibos WHERE recibo_id = 953"))));
    QVERIFY(m_list->model()->index(rowOf(supplier), 0).data(Qt::CheckStateRole).toInt() == Qt::Unchecked);
    // Ticked on the 16th, then unticked.
    tick(supplier, QDate(2025, 3, 16));
    // The chosen day is stored at midnight, with no time of day.
    QCOMPARE(dateOf(m_c->Scalar(QStringLiteral("SELECT data_debito FROM tbDocumentos_Fornec_Recibos WHERE recibo_id = 953"))),
             at(2025, 3, 16));
    QCOMPARE(m_list->model()->index(rowOf(supplier), 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m_list->currentIndex().row(), rowOf(supplier));
    check(*m_c, A);
    untick(supplier);
    QTRY_VERIFY(qv::IsEmptyOrNull(m_c->Scalar(QStringLiteral("SELECT data_debito FROM tbDocumentos_Fornec_Recibos WHERE recibo_id = 953"))));
    check(*m_c, A);
    // The same with the unreconciled filter: the ticked row leaves the list.
    auto* filter = m_window->findChild<QCheckBox*>(QStringLiteral("FXConcil_Only"));
    filter->setChecked(true);
    check(*m_c, A, true);
    tick(supplier, QDate(2025, 3, 17));
    QTRY_COMPARE(rowOf(supplier), -1);
    check(*m_c, A, true);
    // The filter has to go off first: untick looks the row up in the list, and the filter hides it
    // while it is ticked.
    filter->setChecked(false);
    untick(supplier);
    QTRY_VERIFY(qv::IsEmptyOrNull(m_c->Scalar(QStringLiteral("SELECT data_debito FROM tbDocumentos_Fornec_Recibos WHERE recibo_id = 953"))));
    check(*m_c, A);
}

void TstLedgerRoad::statementSaved()
{
    // The statement saved to a file, from a template of this road.
    const QString templates = m_dirs->dataRoot() + QStringLiteral("/Modelos");
    QDir().mkpath(templates);
    {
        QFile t(templates + QStringLiteral("/Extrato_Conta.doc"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        // Names in double brackets are replaced once; the stretch between the two \row marks is
        // repeated for every line of the list, the carried balance included.
        t.write("{\\rtf1 <<conta_descrit>> <<data_inicio>> <<data_fim>>\\par\r\nH\\row <data>|<doc_no>|<debito>|<credito>|<saldo>\\row}");
    }
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"),
                                    QStringLiteral("Templates"), templates);
    const QString saved = m_dirs->desktop() + QStringLiteral("/extrato março");
    // The queued answer is the path for the save prompt. It has no extension, and the file is
    // later opened under exactly this name.
    m_sp->p.answer(saved);
    button(m_window, "Toolbar1", 8)->trigger();
    QWidget* prints = waitFor(QStringLiteral("frmImpressoes"));
    QVERIFY(prints);
    // The statement is blocked while the print window is open and has to be usable again once that
    // closes.
    QVERIFY(!m_window->isEnabled());
    button(prints, "Toolbar2", 5)->trigger();
    QTRY_VERIFY(!VisibleWindow(QStringLiteral("frmImpressoes")));
    QVERIFY(m_window->isEnabled());
    const Expected e = expected(*m_c, A, false);
    QString rtf = QStringLiteral("{\\rtf1 Conta A 01-03-2025 31-03-2025\\par\r\nH");
    // A blank amount is written as three spaces, the same as the empty cells of the carried
    // balance's line.
    auto cell = [](const QString& s) { return qv::VbTrim(s).isEmpty() ? QStringLiteral("   ") : s; };
    rtf += QStringLiteral("\\row ") + e.carriedDate + QStringLiteral("|   |   |   |") + balanceText(e.carried);
    // Only the euro sign is taken out, so the space after it stays: "€ 120,13" becomes " 120,13".
    // Balances have no sign to remove.
    for (int i = 0; i < e.keys.size(); ++i)
        rtf += QStringLiteral("\\row ") + e.dates.at(i) + QLatin1Char('|') + e.docs.at(i) + QLatin1Char('|')
               + cell(QString(e.debits.at(i)).remove(QChar(0x20AC))) + QLatin1Char('|')
               + cell(QString(e.credits.at(i)).remove(QChar(0x20AC))) + QLatin1Char('|') + e.balances.at(i);
    // The template stops at the closing brace; the saved file is expected to have a line end after
    // it.
    rtf += QStringLiteral("\\row}\r\n");
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read as code page 1252, where ê is byte EA, so RTF writes it as \'ea; the
    // expected text gets the same escape before the comparison.
    QCOMPARE(qv::FromCp1252(file.readAll()), rtf.replace(QStringLiteral("Transferência"), QStringLiteral("Transfer\\'eancia")));
}

void TstLedgerRoad::statementByMail()
{
    // By e-mail: the compose seam gets the statement to attach.
    RecordingComposer composer;
    qv::mail::setComposer(&composer);
    button(m_window, "Toolbar1", 8)->trigger();
    QWidget* prints = waitFor(QStringLiteral("frmImpressoes"));
    button(prints, "Toolbar2", 4)->trigger();
    QTRY_VERIFY(!VisibleWindow(QStringLiteral("frmImpressoes")));
    // Taken back before the comparisons, because a failed one returns at once and the composer is
    // a local of this step.
    qv::mail::setComposer(nullptr);
    QCOMPARE(composer.composed.size(), 1);
    const qv::mail::Message& mail = composer.composed.first();
    QCOMPARE(mail.to, QString());
    QCOMPARE(mail.subject, QStringLiteral("Extrato de Conta Nº Conta A"));
    // The line breaks are LF followed by CR, in that order, and the text is compared character by
    // character.
    QVERIFY(mail.text.startsWith(QStringLiteral(" \n\r\n\rExmos Senhores, \n\r\n\rJunto enviamos em anexo o ficheiro com a "
                                                "Extrato de Conta Nº Conta A.\n\r\n\r")));
    QVERIFY(mail.text.endsWith(QStringLiteral("\n\r") + QString(36, QLatin1Char('-')) + QStringLiteral("\n\r")));
    // The name shown to the recipient differs from the file's own name, which is that of the
    // template.
    QCOMPARE(mail.attachmentNames, QStringList{QStringLiteral("Documento.doc")});
    QCOMPARE(QFileInfo(mail.attachments.value(0)).fileName(), QStringLiteral("Extrato_Conta.doc"));
    QVERIFY(mail.returnReceipt);
}

void TstLedgerRoad::newCostAbsent()
{
    // "Novo Custo": one notice per click, and nothing else.
    m_sp->p.clear();
    QAction* cost = button(m_window, "Toolbar1", 10);
    QVERIFY(cost && cost->text().contains(QStringLiteral("Novo &Custo")));
    QWidget* costButton = m_window->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->widgetForAction(cost);
    // Real mouse clicks on the button's widget, not trigger(), so that a notice doubled or lost by
    // the click handling would show.
    QTest::mouseClick(costButton, Qt::LeftButton);
    QTest::mouseClick(costButton, Qt::LeftButton);
    const QString absent = QStringLiteral("Custos: este componente não faz parte desta instalação.");
    QCOMPARE(m_sp->p.notices(), (QStringList{absent, absent}));
    // Counts prompts of every kind, so a question or an error beside the two notices would fail.
    QCOMPARE(m_sp->p.shown.size(), 2);
}

void TstLedgerRoad::leave()
{
    m_window->close();
    m_c->Close();
    // Closing may delete the desktop. The guarded pointer then turns null, so the wait below
    // passes for a deleted window as well as a hidden one.
    QPointer<QWidget> guard(m_desktop);
    // Queued for the question that closing the desktop may ask.
    m_sp->p.answer(qv::Mb::Yes);
    m_desktop->close();
    QTRY_VERIFY(!guard || !guard->isVisible());
    roadtest::CloseLauncherWindows(m_pg);
}

QTEST_MAIN(TstLedgerRoad)
#include "tst_ledger_road.moc"
