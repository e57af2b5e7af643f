// The account statement on both backends: the view's movements (each once, signs and dates by origin), the
// balance carried in, the running balance and totals in exact money, sign rules and colours, the period's
// bounds and guard, keys, and the three statements' T-SQL texts.
#include "ledgerfixture.h"
#include "statement.h"

using namespace qv::ledger;
using namespace ledgertest;
using Tint = StatementModel::Tint;

namespace {

StatementQuery period(int conta, const QDate& from, const QDate& to, bool unreconciled = false)
{
    return {conta, QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)), unreconciled};
}

/** The running balances as the list shows them, from row 1 on. */
QStringList balances(const StatementModel& m)
{
    QStringList out;
    for (int r = 1; r < m.rowCount(); ++r)
        out << m.Text(r, StatementModel::ColSaldo);
    return out;
}

} // namespace

class TestLedgerStatement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void carriedIn_data();
    void carriedIn();
    void signRules_data();
    void signRules();
    void movementsOncePerOrigin_data() { qv::test::AddBackendRows(); }
    void movementsOncePerOrigin();
    void boundsOrderAndColours_data() { qv::test::AddBackendRows(); }
    void boundsOrderAndColours();
    void guardAndNoAccount_data() { qv::test::AddBackendRows(); }
    void guardAndNoAccount();
    void tsqlTexts();
    void accountsAndOriginReceipts_data() { qv::test::AddBackendRows(); }
    void accountsAndOriginReceipts();
};

void TestLedgerStatement::carriedIn_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<bool>("unreconciled");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<int>("tint");
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    for (const QString& b : backends) {
        const QByteArray p = b.toLatin1() + ": ";
        // opening 1.000,00 on 01-01-2025; before March: +500 reconciled, -2.000 not reconciled
        QTest::newRow(p + "earlier movements") << b << QDate(2025, 3, 1) << false << "- - -" << "- 500,00" << int(Tint::Red);
        QTest::newRow(p + "earlier, unreconciled only") << b << QDate(2025, 3, 1) << true << "- - -" << "- 2.000,00"
                                                       << int(Tint::Red);
        QTest::newRow(p + "none earlier") << b << QDate(2025, 1, 1) << false << "01-01-2025" << "1.000,00"
                                          << int(Tint::WindowText);
        QTest::newRow(p + "none earlier, unreconciled only") << b << QDate(2025, 1, 1) << true << "01-01-2025" << "0,00"
                                                            << int(Tint::WindowText);
    }
}

void TestLedgerStatement::carriedIn()
{
    QFETCH(QString, backend);
    QFETCH(QDate, start);
    QFETCH(bool, unreconciled);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "1000", at(2025, 1, 1));
    f.clientReceipt(1, 1, a, at(2025, 2, 3, 10), "500", at(2025, 2, 10));
    f.supplierReceipt(1, 1, a, at(2025, 2, 15, 9), "2000");
    f.costReceipt(1, 1, a, at(2025, 3, 5, 9), "10");
    StatementModel m;
    QVERIFY(m.Fill(f.c(), period(a, start, QDate(2025, 3, 31), unreconciled), QDate(2025, 6, 1)).done());
    QCOMPARE(m.Key(0), QStringLiteral("#0"));
    QCOMPARE(m.Tag(0), QStringLiteral("0"));
    QTEST(m.Text(0, StatementModel::ColData), "dateText");
    QCOMPARE(m.Text(0, StatementModel::ColOrigem), QStringLiteral("S.A."));
    QCOMPARE(m.Text(0, StatementModel::ColEntidade), QStringLiteral("Saldo Anterior"));
    QTEST(m.Text(0, StatementModel::ColSaldo), "balance");
    QTEST(int(m.CellTint(0, StatementModel::ColSaldo)), "tint");
    QCOMPARE(m.Text(0, StatementModel::ColDataHora), QString());
    QVERIFY(!m.Checked(0));
    // The totals hold the listed movements only, never the carried-in row.
    const qv::Currency cost = money("10");
    QCOMPARE(m.CreditTotal(), start.month() == 3 ? cost : unreconciled ? money("2010") : money("2010"));
    QCOMPARE(m.DebitTotal(), start.month() == 3 || unreconciled ? qv::Currency() : money("500"));
    QCOMPARE(m.Balance(m.rowCount() - 1), m.Balance(0) + m.DebitTotal() - m.CreditTotal());
}

void TestLedgerStatement::signRules_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("origin");      // 1: debito from a receipt, 2: credito from a supplier receipt
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<int>("debitTint");
    QTest::addColumn<int>("creditTint");
    QTest::addColumn<QString>("debitTotal");
    QTest::addColumn<QString>("creditTotal");
    QTest::addColumn<QString>("balance"); // after the movement, from 100,00
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    const int w = int(Tint::WindowText), g = int(Tint::Green);
    for (const QString& b : backends) {
        const QByteArray p = b.toLatin1() + ": ";
        QTest::newRow(p + "debit") << b << 1 << "1234.56" << "€ 1.234,56" << " " << w << w << "1234.56" << "0" << "1.334,56";
        QTest::newRow(p + "negative debit shows as credit") << b << 1 << "-25" << " " << "€ 25,00" << w << g << "0" << "25"
                                                            << "75,00";
        QTest::newRow(p + "credit") << b << 2 << "40" << " " << "€ 40,00" << w << w << "0" << "40" << "60,00";
        QTest::newRow(p + "negative credit shows as debit") << b << 2 << "-40" << "€ 40,00" << " " << g << w << "40" << "0"
                                                            << "140,00";
        QTest::newRow(p + "half cent to even, total unrounded") << b << 1 << "0.125" << "€ 0,13" << " " << w << w
                                                                << "0.125" << "0" << "100,12";
        QTest::newRow(p + "zero") << b << 2 << "0" << " " << " " << w << w << "0" << "0" << "100,00";
    }
}

void TestLedgerStatement::signRules()
{
    QFETCH(QString, backend);
    QFETCH(int, origin);
    QFETCH(QString, amount);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "100", at(2025, 1, 1));
    const QByteArray v = amount.toLatin1();
    if (origin == 1)
        f.clientReceipt(1, 7, a, at(2025, 3, 2, 10), v.constData());
    else
        f.supplierReceipt(1, 7, a, at(2025, 3, 2, 10), v.constData());
    StatementModel m;
    QVERIFY(m.Fill(f.c(), period(a, QDate(2025, 3, 1), QDate(2025, 3, 31)), QDate(2025, 6, 1)).done());
    QCOMPARE(m.rowCount(), 2);
    QTEST(m.Text(1, StatementModel::ColDebito), "debit");
    QTEST(m.Text(1, StatementModel::ColCredito), "credit");
    QTEST(int(m.CellTint(1, StatementModel::ColDebito)), "debitTint");
    QTEST(int(m.CellTint(1, StatementModel::ColCredito)), "creditTint");
    QFETCH(QString, debitTotal);
    QFETCH(QString, creditTotal);
    QCOMPARE(m.DebitTotal(), *qv::Currency::parse(debitTotal));
    QCOMPARE(m.CreditTotal(), *qv::Currency::parse(creditTotal));
    QTEST(m.Text(1, StatementModel::ColSaldo), "balance");
}

void TestLedgerStatement::movementsOncePerOrigin()
{
    QFETCH(QString, backend);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "0", at(2025, 1, 1));
    const int b = f.account(QStringLiteral("B"), "0", at(2025, 1, 1));
    // A receipt of two payments moves its total once; its payments are not listed. A payment carries the
    // document's debt times peso, and the receipt's total sums valor times peso.
    f.clientReceipt(1, 10, a, at(2025, 3, 3, 9), "100");
    const int credit = f.document(1, at(2025, 3, 1), "30", 902);
    f.payment(1, credit, 10, at(2025, 3, 3, 9), "-30", 0);
    // A payment booked straight into the account, without a receipt.
    const int doc = f.document(1, at(2025, 3, 4), "55");
    f.payment(1, doc, qv::Null(), at(2025, 3, 4, 12), "55", a);
    f.costReceipt(3, 11, a, at(2025, 3, 5, 9), "12.5");
    f.patientReceipt(12, a, at(2025, 3, 6, 9), "20");
    // A transfer reconciled on the destination side only; a receipt whose reconciliation was undone
    // (data_documento) and one reconciled later (its debit date is its date on the statement).
    const int t = f.transfer(a, b, at(2025, 3, 7, 9), "300", {}, at(2025, 3, 9));
    f.clientReceipt(1, 13, a, at(2025, 3, 8, 9), "5", {}, at(2025, 3, 2, 8));
    f.clientReceipt(1, 14, a, at(2025, 3, 1, 9), "6", at(2025, 3, 20));

    StatementModel m;
    QVERIFY(m.Fill(f.c(), period(a, QDate(2025, 3, 1), QDate(2025, 3, 31)), QDate(2025, 6, 1)).done());
    QStringList keys;
    for (int r = 1; r < m.rowCount(); ++r)
        keys << m.Key(r) + QLatin1Char('@') + m.Text(r, StatementModel::ColDataHora);
    const QString tk = QString::number(t);
    QCOMPARE(keys, (QStringList{"#1113@02-03-2025 08:00", QStringLiteral("#1110@03-03-2025 09:00"),
                                QStringLiteral("#71%1@04-03-2025 12:00").arg(900 + 3), "#3311@05-03-2025 09:00",
                                "#10012@06-03-2025 09:00", QStringLiteral("#40%1@07-03-2025 09:00").arg(tk),
                                "#1114@20-03-2025 00:00"}));
    QCOMPARE(m.Text(2, StatementModel::ColDebito), QStringLiteral("€ 130,00"));
    QCOMPARE(m.Text(3, StatementModel::ColDebito), QStringLiteral("€ 55,00"));
    QCOMPARE(m.Text(4, StatementModel::ColCredito), QStringLiteral("€ 12,50"));
    QCOMPARE(m.Text(5, StatementModel::ColDebito), QStringLiteral("€ 20,00"));
    QCOMPARE(m.Text(6, StatementModel::ColCredito), QStringLiteral("€ 300,00"));
    QCOMPARE(m.Text(6, StatementModel::ColEntidade), QStringLiteral("B"));
    QVERIFY(!m.Checked(6));
    QVERIFY(m.Checked(7));
    QCOMPARE(m.Text(4, StatementModel::ColArmazem), QStringLiteral("3"));
    QCOMPARE(m.Text(4, StatementModel::ColDoc), QStringLiteral("11"));

    // The other side of the transfer: a debit of account B, reconciled through data_debito_destino.
    QVERIFY(m.Fill(f.c(), period(b, QDate(2025, 3, 1), QDate(2025, 3, 31)), QDate(2025, 6, 1)).done());
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.Key(1), QStringLiteral("#400") + tk);
    QCOMPARE(m.Text(1, StatementModel::ColDataHora), QStringLiteral("09-03-2025 00:00"));
    QCOMPARE(m.Text(1, StatementModel::ColDebito), QStringLiteral("€ 300,00"));
    QCOMPARE(m.Text(1, StatementModel::ColEntidade), QStringLiteral("A"));
    QVERIFY(m.Checked(1));
}

void TestLedgerStatement::boundsOrderAndColours()
{
    QFETCH(QString, backend);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "0", at(2025, 1, 1));
    f.supplierReceipt(1, 1, a, at(2025, 2, 28, 23, 59, 59), "1");     // summed into the balance carried in
    f.supplierReceipt(1, 2, a, at(2025, 3, 1), "2");                  // first of the period
    f.clientReceipt(1, 3, a, at(2025, 3, 10, 9), "3");                 // same moment: the reconciled one first
    f.clientReceipt(1, 4, a, at(2025, 3, 9), "4", at(2025, 3, 10, 9));
    f.clientReceipt(12, 5, a, at(2025, 3, 12), "5");                   // key #1125 ...
    f.clientReceipt(1, 25, a, at(2025, 3, 13), "25");                  // ... and again
    f.clientReceipt(1, 6, a, at(2025, 3, 20), "6", at(2025, 3, 21));  // reconciled, in the future
    f.supplierReceipt(1, 7, a, at(2025, 3, 31, 23, 59, 59), "7");     // last moment of the period
    f.supplierReceipt(1, 8, a, at(2025, 4, 1), "8");                  // outside

    StatementModel m;
    const auto r = m.Fill(f.c(), period(a, QDate(2025, 3, 1), QDate(2025, 3, 31)), QDate(2025, 3, 15));
    QVERIFY(r.done());
    QStringList keys;
    for (int i = 0; i < m.rowCount(); ++i)
        keys << m.Key(i);
    QCOMPARE(keys, (QStringList{"#0", "#212", "#114", "#113", "#1125", "#1125", "#116", "#217"}));
    QCOMPARE(m.Text(0, StatementModel::ColSaldo), QStringLiteral("- 1,00"));
    QCOMPARE(balances(m), (QStringList{"- 3,00", "1,00", "4,00", "9,00", "34,00", "40,00", "33,00"}));
    QCOMPARE(m.FindKey(QStringLiteral("#1125")), 4);
    QCOMPARE(m.Text(4, StatementModel::ColArmazem), QStringLiteral("12"));
    QCOMPARE(m.Text(5, StatementModel::ColArmazem), QStringLiteral("1"));
    // Reconciled: ticked and grey, the balance too; future rows take the highlight; the last row dated
    // today or earlier is the one selected.
    QVERIFY(m.Checked(2));
    QCOMPARE(m.data(m.index(2, 0), StatementModel::IconRole).toInt(), 2);
    QCOMPARE(m.CellTint(2, StatementModel::ColSaldo), Tint::Grey);
    QCOMPARE(m.CellTint(6, StatementModel::ColData), Tint::Highlight);
    QVERIFY(m.Checked(6));
    QCOMPARE(m.CellTint(7, StatementModel::ColSaldo), Tint::Highlight);
    QCOMPARE(r.selectedRow, 5);
    QCOMPARE(m.data(m.index(1, StatementModel::ColSaldo), Qt::FontRole).value<QFont>().bold(), true);

    // Everything in the future: nothing selected.
    QCOMPARE(m.Fill(f.c(), period(a, QDate(2025, 3, 1), QDate(2025, 3, 31)), QDate(2025, 2, 1)).selectedRow, -1);
    // An end before the start: only the carried-in row, totals 0.
    QVERIFY(m.Fill(f.c(), period(a, QDate(2025, 3, 20), QDate(2025, 3, 2)), QDate(2025, 6, 1)).done());
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.DebitTotal(), qv::Currency());
}

void TestLedgerStatement::guardAndNoAccount()
{
    QFETCH(QString, backend);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "1000", at(2025, 2, 10, 8, 30));
    const int empty = f.account(QStringLiteral("E"), "70", at(1900, 1, 1));
    f.supplierReceipt(1, 1, empty, at(2024, 5, 1), "5");
    StatementModel m;
    auto r = m.Fill(f.c(), period(a, QDate(2025, 1, 1), QDate(2025, 1, 31)), QDate(2025, 6, 1));
    QVERIFY(r.done());
    QVERIFY(r.startMoved && r.endMoved);
    QCOMPARE(r.start, at(2025, 2, 10, 8, 30));
    QCOMPARE(r.end, at(2025, 2, 10, 8, 30));
    QCOMPARE(m.Text(0, StatementModel::ColData), QStringLiteral("10-02-2025"));

    // The empty balance date sums nothing earlier: the opening balance stands.
    QVERIFY(m.Fill(f.c(), period(empty, QDate(2025, 1, 1), QDate(2025, 1, 31)), QDate(2025, 6, 1)).done());
    QCOMPARE(m.Text(0, StatementModel::ColData), QStringLiteral("01-01-1900"));
    QCOMPARE(m.Text(0, StatementModel::ColSaldo), QStringLiteral("70,00"));

    StatementQuery none{qv::Null(), at(2025, 1, 1), at(2025, 1, 31), false};
    QVERIFY(m.Fill(f.c(), none, QDate(2025, 6, 1)).done());
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.Text(0, StatementModel::ColData), QStringLiteral(" ")); // no zero date on show
    QCOMPARE(m.Text(0, StatementModel::ColSaldo), QStringLiteral("0,00"));
    QCOMPARE(m.CellTint(0, StatementModel::ColSaldo), Tint::WindowText);
}

void TestLedgerStatement::accountsAndOriginReceipts()
{
    QFETCH(QString, backend);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int open = f.account(QStringLiteral("Aberta"), "10", at(2025, 1, 1));
    const int locked = f.account(QStringLiteral("Protegida"), "10", at(2025, 1, 1), {}, true);
    auto listed = [&f](bool seesProtected, bool sorted) {
        QList<int> ids;
        auto rs = f.c().OpenRecordset(AccountsSql(seesProtected, sorted));
        if (!rs)
            return ids;
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
            ids << rs->Value(QStringLiteral("conta_id")).toInt();
        return ids;
    };
    for (bool sorted : {true, false}) {
        QVERIFY(listed(true, sorted).contains(open) && listed(true, sorted).contains(locked));
        QVERIFY(listed(false, sorted).contains(open) && !listed(false, sorted).contains(locked));
    }

    f.clientReceipt(3, 31, open, at(2025, 2, 1), "5");
    f.supplierReceipt(3, 32, open, at(2025, 2, 1), "6");
    f.costReceipt(3, 33, open, at(2025, 2, 1), "7");
    f.patientReceipt(34, open, at(2025, 2, 1), "8");
    struct Case { StatementOrigin origin; int armazem, doc; const char* name; };
    const QList<Case> cases{{StatementOrigin::ClientReceipt, 3, 31, "Cliente"},
                            {StatementOrigin::SupplierReceipt, 3, 32, "Fornecedor"},
                            {StatementOrigin::CostReceipt, 99, 33, "Custo"}, // the cost receipt's warehouse is not asked
                            {StatementOrigin::PatientReceipt, 0, 34, "Paciente"}};
    QString error;
    for (const Case& k : cases) {
        auto rs = OpenOriginReceipt(f.c(), int(k.origin), k.armazem, k.doc, &error);
        QVERIFY2(rs && error.isEmpty(), qPrintable(error));
        QCOMPARE(rs->RecordCount(), 1);
        rs->MoveFirst();
        QCOMPARE(rs->Value(QStringLiteral("nome")).toString(), QString::fromLatin1(k.name));
    }
    // A client receipt of another warehouse is another receipt; a payment of a document opens nothing.
    auto other = OpenOriginReceipt(f.c(), int(StatementOrigin::ClientReceipt), 4, 31, &error);
    QVERIFY(other && other->RecordCount() == 0);
    QVERIFY(!OpenOriginReceipt(f.c(), int(StatementOrigin::DocumentPayment), 3, 31, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(f.exec(QStringLiteral("DROP TABLE tbPacientes_Tratamentos_Recibos") +
                   (f.postgres() ? QStringLiteral(" CASCADE") : QString())));
    QVERIFY(!OpenOriginReceipt(f.c(), int(StatementOrigin::PatientReceipt), 0, 34, &error));
    QVERIFY(!error.isEmpty());
}

void TestLedgerStatement::tsqlTexts()
{
    const auto t = qv::db::Backend::TSql;
    QCOMPARE(StatementSql::Account(StatementSql::AccountId(qv::Null())),
             QStringLiteral("SELECT * FROM tbContas_Bancarias WHERE conta_id = null"));
    QCOMPARE(StatementSql::CarriedIn(t, QStringLiteral("5"), at(2025, 3, 1), at(2025, 1, 1, 10), true),
             QStringLiteral("SELECT SUM(debito - credito) as saldo FROM vwExtractos_Contas_Bancarias WHERE conta_id = 5 "
                            "AND data < CONVERT(DATETIME,'2025-03-01 00:00:00',102) AND data >= "
                            "CONVERT(DATETIME,'2025-01-01 00:00:00',102) AND concil = 0"));
    QCOMPARE(StatementSql::CarriedIn(t, QStringLiteral("5"), at(2025, 3, 1), at(1900, 1, 1), false),
             QStringLiteral("SELECT SUM(debito - credito) as saldo FROM vwExtractos_Contas_Bancarias WHERE conta_id = 5 "
                            "AND data < CONVERT(DATETIME,'2025-03-01 00:00:00',102) AND data >= null"));
    QCOMPARE(StatementSql::Movements(t, QStringLiteral("5"), at(2025, 3, 1), at(2025, 3, 31), false),
             QStringLiteral("SELECT * FROM vwExtractos_Contas_Bancarias WHERE conta_id = 5 AND data >= "
                            "CONVERT(DATETIME,'2025-03-01 00:00:00',102) AND data <=CONVERT(DATETIME,'2025-03-31 23:59:59',102) "
                            "ORDER BY data, concil DESC"));
    QVERIFY(StatementSql::Movements(t, QStringLiteral("5"), at(2025, 3, 1), at(2025, 3, 31), true)
                .endsWith(QStringLiteral(" AND concil = 0 ORDER BY data, concil DESC")));
}

QTEST_MAIN(TestLedgerStatement)
#include "tst_ledgerstatement.moc"
