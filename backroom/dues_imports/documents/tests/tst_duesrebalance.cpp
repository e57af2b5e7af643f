// Receipt rebalancing on both backends: the cases of a contact's payments against the amount paid, in
// exact money; a surplus becomes an advance; payments outside the row are never touched.
#include "duestestdata.h"
#include "rebalance.h"

using namespace qv::dues;
using duestest::Fixture;
using duestest::kReceipt;
using duestest::kUser;
using duestest::kWarehouse;
using duestest::money;

namespace {

// pay stores one of these two ids on each document, and prepare inserts the same numbers as
// literals in its SQL, so a change here has to be made there too.
constexpr int kDebitType = 9801;
constexpr int kCreditType = 9802;

/** Documents and payments of the contact on the receipt from "d30,c10,...": d a debit, c a credit, each
 *  paid its whole (unsigned) amount. Returns the payment ids in order. */
QList<qint64> pay(Fixture& f, qint64 contact, const QString& payments, qint64* nextId)
{
    // The text decides how much is set up: an empty string yields no parts and so no ids, which is
    // how the "nothing paid" case gets a receipt without payments for its contact.
    QList<qint64> ids;
    for (const QString& p : payments.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The same id is used for the document and for its payment. The counter belongs to the
        // caller and runs on between calls, so ids stay distinct within a fixture: "d30,d50,d20"
        // from 70001 takes 70001 to 70003, and the next contact starts at 70004.
        const qint64 id = (*nextId)++;
        const int type = p.startsWith(QLatin1Char('c')) ? kCreditType : kDebitType;
        // The letter is cut off and the rest must parse, because the result is dereferenced
        // without a test. "c10" is stored as plain 10; only the document type tells that it is a
        // credit.
        const QVariant amount = QVariant::fromValue(*qv::Currency::parse(p.mid(1)));
        f.exec("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, contacto_id, finalizado, total) "
               "VALUES (?, ?, ?, ?, 1, ?)",
               {kWarehouse, id, type, contact, amount});
        f.exec("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, valor) "
               "VALUES (?, ?, ?, ?, ?)",
               {kWarehouse, id, id, kReceipt, amount});
        ids << id;
    }
    return ids;
}

/** The payments' unsigned amounts in order, "x" for a deleted one. */
QString amounts(Fixture& f, const QList<qint64>& ids)
{
    QStringList out;
    for (qint64 id : ids) {
        const QVariant v = f.value(QStringLiteral("SELECT valor FROM tbDocumentos_Pagamentos WHERE armazem_id = ? AND pag_id = ?"),
                                   {kWarehouse, id});
        // An invalid value means that no row was found, so the payment was deleted. Otherwise the
        // text is cut from four decimals to two, 30.0000 to 30.00, to match the way the expected
        // lists are written.
        out << (v.isValid() ? qv::Currency::fromVariant(v).value().rounded(2).toString().chopped(2) : QStringLiteral("x"));
    }
    return out.join(QLatin1Char(','));
}

void prepare(Fixture& f)
{
    // The weights 1 and -1 give debits and credits their opposite signs. Both tests run this
    // before pay, so the types exist by the time documents refer to them.
    f.exec("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo) VALUES (9801, 'Débito', 1, 0)");
    f.exec("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo) VALUES (9802, 'Crédito', -1, 0)");
}

} // namespace

// Checks AdjustPagamento through the rows it leaves in the database as well as through its result.
// Each data row builds its own Fixture, so both tests can start their ids at 70001 again.
class TstDuesRebalance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cases_data();
    void cases();
    void onlyTheRowsPayments_data() { qv::test::AddBackendRows(); }
    void onlyTheRowsPayments();
};

void TstDuesRebalance::cases_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("payments");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("advance");
    // settled is the expected done(); false stands for a refusal that is not a failure, after
    // which the payments must be unchanged. An empty advance means that none may be made.
    struct Case {
        const char *name, *payments, *amount;
        bool settled;
        const char *after, *advance;
    };
    // In "cut and delete", 60 covers the 30, leaves 30 for the 50 and nothing for the 20, which is
    // deleted. In "credit walked first", 30 - 10 + 20 makes 40, so the credit stays whole and the
    // last debit is cut. 9.99999 equals 10 once rounded to 4 decimals. A credit of 30 against -10
    // is cut to 10, but against -40 it stays whole and brings no advance.
    const Case cases[] = {
        {"cut and delete", "d30,d50,d20", "60", true, "30.00,30.00,x", ""},
        {"equal", "d30,d50,d20", "100", true, "30.00,50.00,20.00", ""},
        {"surplus", "d30,d50,d20", "130", true, "30.00,50.00,20.00", "30.00"},
        {"remainder zero", "d30,d50,d20", "80", true, "30.00,50.00,x", ""},
        {"credit walked first", "d30,c10,d50", "40", true, "30.00,10.00,20.00", ""},
        {"equal at 4 decimals", "d10", "9.99999", true, "10.00", ""},
        {"exact cents", "d123456.78", "123456.77", true, "123456.77", ""},
        {"nothing paid", "", "10", false, "", ""},
        {"debits and credits cancel", "d10,c10", "5", false, "10.00,10.00", ""},
        {"negative amount", "d30", "-5", false, "30.00", ""},
        {"credit total, less credit", "c30", "-10", true, "10.00", ""},
        {"credit total, positive amount", "c30", "10", false, "30.00", ""},
        {"credit total, more credit", "c30", "-40", true, "30.00", ""},
    };
    // The 13 cases run once per backend, 26 rows in all, and the backend leads the row name so
    // that a failure shows where it happened.
    for (const char* b : {"sqlite", "postgres"})
        for (const Case& c : cases)
            QTest::addRow("%s %s", b, c.name) << QString::fromLatin1(b) << QString::fromLatin1(c.payments)
                                              << QString::fromLatin1(c.amount) << c.settled << QString::fromLatin1(c.after)
                                              << QString::fromLatin1(c.advance);
}

void TstDuesRebalance::cases()
{
    QFETCH(QString, backend);
    QFETCH(QString, payments);
    QFETCH(QString, amount);
    QFETCH(bool, settled);
    QFETCH(QString, after);
    QFETCH(QString, advance);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    prepare(f);
    const qint64 contact = f.contact(QStringLiteral("Cliente Pagador"), QStringLiteral("500100200"));
    const qint64 other = f.contact(QStringLiteral("Outro Cliente"), QStringLiteral("500100300"));
    qint64 next = 70001;
    const QList<qint64> ids = pay(f, contact, payments, &next);
    // This payment sits on the same receipt under another contact, so it shows whether the
    // adjustment keeps to the contact it was given.
    const QList<qint64> others = pay(f, other, QStringLiteral("d40"), &next);

    // The empty list names no payments, which leaves the contact as the only limit within the
    // receipt.
    const RebalanceResult r =
        AdjustPagamento(f.c(), kWarehouse, kReceipt, *qv::Currency::parse(amount), int(contact), {}, kUser);
    // A refusal passes this check and is judged on the next line against settled; only a real
    // failure stops here with its message.
    QVERIFY2(!r.failed(), qPrintable(r.message));
    QCOMPARE(r.done(), settled);
    QCOMPARE(amounts(f, ids), after);
    QCOMPARE(amounts(f, others), QStringLiteral("40.00"));
    if (advance.isEmpty()) {
        QCOMPARE(r.advance.paidDocument, qint64(0));
    } else {
        QVERIFY(r.advance.done());
        QCOMPARE(f.money(QStringLiteral("SELECT valor FROM tbDocumentos_Pagamentos WHERE armazem_id = ? AND pag_id = ?"),
                         {kWarehouse, r.advance.pagId}),
                 money(advance.toLatin1().constData()));
        // count serves here to read one number, the contact id, and not to count rows: the
        // advance's open document must belong to the payer.
        QCOMPARE(f.count(QStringLiteral("SELECT contacto_id FROM tbDocumentos WHERE armazem_id = ? AND documento_main_id = ?"),
                         {kWarehouse, r.advance.openDocument}),
                 contact);
    }
}

// With the row's payments named, an earlier row's payment of the same contact and the other contacts'
// stay whole; contact 0 without names sums the whole receipt.
void TstDuesRebalance::onlyTheRowsPayments()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    prepare(f);
    const qint64 contact = f.contact(QStringLiteral("Cliente Pagador"), QStringLiteral("500100200"));
    qint64 next = 70001;
    const QList<qint64> earlier = pay(f, contact, QStringLiteral("d50"), &next);
    const QList<qint64> row = pay(f, contact, QStringLiteral("d30,d20"), &next);
    // Only the named 30 and 20 are summed, so the total is 50 and not 100. The amount of 10 cuts
    // the first to 10 and removes the second.
    const RebalanceResult r = AdjustPagamento(f.c(), kWarehouse, kReceipt, money("10"), int(contact), row, kUser);
    QVERIFY2(r.done(), qPrintable(r.message));
    QCOMPARE(r.total, money("50"));
    QCOMPARE(amounts(f, earlier), QStringLiteral("50.00"));
    QCOMPARE(amounts(f, row), QStringLiteral("10.00,x"));

    // This call works on what the first one left: 50 and 10 make 60. Of the 55, 50 goes to the
    // earlier payment and 5 to the next, while the deleted one stays "x".
    const RebalanceResult all = AdjustPagamento(f.c(), kWarehouse, kReceipt, money("55"), 0, {}, kUser);
    QVERIFY2(all.done(), qPrintable(all.message));
    QCOMPARE(all.total, money("60"));
    QCOMPARE(amounts(f, earlier + row), QStringLiteral("50.00,5.00,x"));
}

// The tests run under QCoreApplication, so they can't create widgets. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstDuesRebalance)
#include "tst_duesrebalance.moc"
