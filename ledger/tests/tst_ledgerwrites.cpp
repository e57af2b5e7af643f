// What the statement window and the transfer editor write, on both backends: ticking and unticking a
// movement of each reconcilable origin, the transfer checks, locks, save and removal, each one transaction.
#include "ledgerfixture.h"
#include "reconcile.h"
#include "statement.h"
#include "transfer.h"

using namespace qv::ledger;
using namespace ledgertest;

namespace {

// Runs a query for one date and gives an invalid QDateTime when the value is empty or null, so the
// tests can use isValid() to ask whether a column holds a date.
QDateTime stored(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    const QVariant v = c.Scalar(sql, params);
    if (qv::IsEmptyOrNull(v))
        return QDateTime();
    // A backend may hand the date back as text. The first 19 characters are exactly "yyyy-MM-dd
    // HH:mm:ss", so a fraction of a second after them is cut off before parsing; text in another
    // form comes back invalid, just like a null.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                : QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/** Where each origin keeps the movement the tests make, and how to read a date column of it. */
QString rowOf(int origin)
{
    // The result is the tail of a SELECT or the like, put after "... FROM ". Its ids have to match
    // what movement() creates: receipts are number 5, the payment and the transfer 901. Origins 4
    // and 40 both reach the default because the two sides of a transfer share one row and differ
    // only in their columns.
    switch (origin) {
    case 1: return QStringLiteral("tbDocumentos_Recibos WHERE armazem_id = 2 AND recibo_id = 5");
    case 2: return QStringLiteral("tbDocumentos_Fornec_Recibos WHERE armazem_id = 2 AND recibo_id = 5");
    case 3: return QStringLiteral("tbCustos_Recibos WHERE recibo_id = 5");
    case 7: return QStringLiteral("tbDocumentos_Pagamentos WHERE armazem_id = 2 AND pag_id = 901");
    default: return QStringLiteral("tbContas_Bancarias_Transferencias WHERE trf_id = 901");
    }
}

/** One movement of the origin on account a: dated 10-03-2025 09:30, the document's date (receipts) on the
 *  8th; a transfer's destination side on the 11th. */
void movement(Fixture& f, int origin, int a, int b)
{
    const QDateTime d = at(2025, 3, 10, 9, 30);
    switch (origin) {
    case 1:
        // The document's date, the 8th at 14:00, differs from the movement's own date on purpose:
        // tick() can then tell which of the two an automatic tick has taken.
        f.clientReceipt(2, 5, a, d, "10", {}, at(2025, 3, 8, 14));
        break;
    case 2:
        f.supplierReceipt(2, 5, a, d, "10");
        // The document date is set afterwards by SQL. The statement has no WHERE, which suits a
        // fixture where this is the only supplier receipt.
        f.exec(QStringLiteral("UPDATE tbDocumentos_Fornec_Recibos SET data_documento = ?"), {at(2025, 3, 8, 14)});
        break;
    case 3:
        f.costReceipt(2, 5, a, d, "10");
        break;
    case 7:
        f.payment(2, f.document(2, d, "10"), qv::Null(), d, "10", a);
        break;
    default:
        // One transfer serves both origins: account a sees it as 4, going out on the 10th, and
        // account b as 40, coming in on the 11th at 16:00. A test of origin 40 therefore has to
        // look at b.
        f.transfer(a, b, d, "10", {}, {}, at(2025, 3, 11, 16));
        break;
    }
}

// An input that passes every check of CheckTransfer, which the tests then spoil or edit one field
// at a time. 01-01-1900 stands for an empty date, so both debit dates start out unset. The 42
// seconds are there for saveRespectsLocks, which expects them to be dropped on saving.
TransferInput validInput(int a, int b)
{
    TransferInput in;
    in.origemId = a;
    in.destinoId = b;
    in.origemText = QStringLiteral("A");
    in.destinoText = QStringLiteral("B");
    // The text as typed, with a decimal comma, which the checks look at. SaveTransfer is handed
    // the amount separately as a Currency, so a test that saves sets the stored amount through
    // that argument.
    in.amountRaw = QStringLiteral("250,5");
    in.data = at(2025, 3, 10, 9, 30, 42);
    in.dataDestino = at(2025, 3, 10, 9, 30, 42);
    in.dataDebito = at(1900, 1, 1);
    in.dataDebitoDestino = at(1900, 1, 1);
    return in;
}

} // namespace

// Tests that touch the database build their own Fixture for each data row, so no row sees what
// another has written. The reselect, checks and locks tests need no database: they call the rules
// directly with values made up in the test.
class TestLedgerWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tick_data();
    void tick();
    void untick_data();
    void untick();
    void reselect_data();
    void reselect();
    void checks_data();
    void checks();
    void locks_data();
    void locks();
    // Where the backend is the only thing that varies, the shared helper supplies the rows. Tests
    // that cross the backends with further cases build their own list in their _data function.
    void saveRespectsLocks_data() { qv::test::AddBackendRows(); }
    void saveRespectsLocks();
    void saveJudgesLocksAtWriting_data();
    void saveJudgesLocksAtWriting();
    void failedSaveWritesNothing_data() { qv::test::AddBackendRows(); }
    void failedSaveWritesNothing();
    void removal_data() { qv::test::AddBackendRows(); }
    void removal();
};

void TestLedgerWrites::tick_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QDateTime>("automatic"); // the movement's own date
    QStringList backends{QStringLiteral("sqlite")};
    // PostgreSQL rows are added only where a server can be reached; elsewhere the SQLite rows run
    // alone.
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    for (const QString& b : backends) {
        const QByteArray p = b.toLatin1() + ": ";
        // The expected dates repeat what movement() writes: client and supplier receipts are
        // reconciled on the document's date, the 8th, and the others on the date of the movement
        // or of the transfer's side.
        QTest::newRow(p + "client receipt, document date") << b << 1 << "data_debito" << at(2025, 3, 8, 14);
        QTest::newRow(p + "supplier receipt, document date") << b << 2 << "data_debito" << at(2025, 3, 8, 14);
        QTest::newRow(p + "cost receipt, own date") << b << 3 << "data_debito" << at(2025, 3, 10, 9, 30);
        QTest::newRow(p + "transfer, origin side") << b << 4 << "data_debito" << at(2025, 3, 10, 9, 30);
        QTest::newRow(p + "transfer, destination side") << b << 40 << "data_debito_destino" << at(2025, 3, 11, 16);
        QTest::newRow(p + "document payment") << b << 7 << "data_debito" << at(2025, 3, 10, 9, 30);
    }
}

void TestLedgerWrites::tick()
{
    QFETCH(QString, backend);
    QFETCH(int, origin);
    QFETCH(QString, column);
    QFETCH(QDateTime, automatic);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "0", at(2025, 1, 1)), b = f.account(QStringLiteral("B"), "0", at(2025, 1, 1));
    movement(f, origin, a, b);
    // The key as the statement would pass it: a transfer has no warehouse and goes with 0, the
    // rest are in warehouse 2. The ids agree with those in rowOf(), so the write and the read meet
    // on the same row.
    const qint64 armazem = origin == 4 || origin == 40 ? 0 : 2, doc = origin == 7 || origin == 4 || origin == 40 ? 901 : 5;
    const QString read = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + rowOf(origin);
    QString error;
    // In automatic mode the date argument is not used, so a null QDate is enough; the date comes
    // from the movement's own row.
    QVERIFY2(TickMovement(f.c(), origin, armazem, doc, true, QDate(), &error), qPrintable(error));
    QCOMPARE(stored(f.c(), read), automatic);
    // With automatic off the given day is stored at midnight. The movement is already ticked here,
    // so this also shows that a new date replaces the earlier one.
    QVERIFY(TickMovement(f.c(), origin, armazem, doc, false, QDate(2025, 4, 2)));
    QCOMPARE(stored(f.c(), read), at(2025, 4, 2));
    // The empty date leaves the movement unreconciled.
    QVERIFY(TickMovement(f.c(), origin, armazem, doc, false, QDate(1900, 1, 1)));
    // A stored 01-01-1900 would be read back as a valid date and fail here, so the column itself
    // has to be emptied.
    QVERIFY(!stored(f.c(), read).isValid());
    // The statement follows: reconciled rows take their debit date and a ticked box.
    QVERIFY(TickMovement(f.c(), origin, armazem, doc, false, QDate(2025, 3, 20)));
    StatementModel m;
    // The incoming side of a transfer is listed on the destination account's statement.
    const int conta = origin == 40 ? b : a;
    QVERIFY(m.Fill(f.c(), {conta, at(2025, 3, 1), at(2025, 3, 31), false}, QDate(2025, 6, 1)).done());
    QCOMPARE(m.rowCount(), 2);
    QVERIFY(m.Checked(1));
    // The list shows the debit date, 20 March, and no longer the movement's own 10 March 09:30.
    // The movement is in row 1, below the statement's first row.
    QCOMPARE(m.Text(1, StatementModel::ColDataHora), QStringLiteral("20-03-2025 00:00"));
}

void TestLedgerWrites::untick_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("origin");
    QTest::addColumn<QDateTime>("closed");
    // Whether the movement's own date takes over the debit date when the tick is removed. The
    // debit date is 20 March in each row: with the account closed until the 25th it is kept, with
    // the 15th the own date stays as it was. With no closing date the limit is ZeroDate(), which
    // lies before the 20th, so nothing is carried over.
    QTest::addColumn<bool>("kept");
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    for (const QString& b : backends) {
        const QByteArray p = b.toLatin1() + ": ";
        QTest::newRow(p + "receipt, debit before the closing date") << b << 1 << at(2025, 3, 25) << true;
        QTest::newRow(p + "receipt, debit after the closing date") << b << 1 << at(2025, 3, 15) << false;
        QTest::newRow(p + "receipt, no closing date") << b << 1 << QDateTime() << false;
        QTest::newRow(p + "transfer in, before") << b << 40 << at(2025, 3, 25) << true;
        QTest::newRow(p + "payment, before") << b << 7 << at(2025, 3, 25) << true;
    }
}

void TestLedgerWrites::untick()
{
    QFETCH(QString, backend);
    QFETCH(int, origin);
    QFETCH(QDateTime, closed);
    QFETCH(bool, kept);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "0", at(2025, 1, 1), closed), b = f.account(QStringLiteral("B"), "0", at(2025, 1, 1), closed);
    movement(f, origin, a, b);
    const qint64 armazem = origin == 40 ? 0 : 2, doc = origin == 1 ? 5 : 901;
    // The column names come from the table the code under test uses, so the queries below follow
    // it if a column changes.
    const auto t = ReconcileTableOf(origin);
    QVERIFY(t);
    QVERIFY(TickMovement(f.c(), origin, armazem, doc, false, QDate(2025, 3, 20)));
    const QString own = QStringLiteral("SELECT ") + t->ownDateColumn + QStringLiteral(" FROM ") + rowOf(origin);
    // Read once the movement is ticked and before it is unticked: the value that must still be
    // there in the rows where nothing is carried over.
    const QDateTime before = stored(f.c(), own);
    bool ok = false;
    // The limit belongs to the account on whose statement the movement is shown, so origin 40 asks
    // for b. The ok flag tells a failed read apart from an account with no closing date, which
    // gives ZeroDate().
    const QDateTime limit = ClosingLimit(f.c(), origin == 40 ? b : a, &ok);
    QVERIFY(ok);
    QCOMPARE(limit, closed.isValid() ? closed : ZeroDate());
    QVERIFY(UntickMovement(f.c(), origin, armazem, doc, limit));
    QVERIFY(!stored(f.c(), QStringLiteral("SELECT ") + t->debitColumn + QStringLiteral(" FROM ") + rowOf(origin)).isValid());
    QCOMPARE(stored(f.c(), own), kept ? at(2025, 3, 20) : before);
    // Unticking again has no debit date to keep.
    QVERIFY(UntickMovement(f.c(), origin, armazem, doc, limit));
    QCOMPARE(stored(f.c(), own), kept ? at(2025, 3, 20) : before);
}

void TestLedgerWrites::reselect_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<qint64>("armazem");
    QTest::addColumn<qint64>("doc");
    // A row key is "#", the origin, the warehouse and the id run together without separators:
    // origin 40, warehouse 0 and id 31 give "#40031". A patient receipt has an empty key, as
    // nothing is selected after the refill.
    QTest::addColumn<QString>("key"); // the row key the reselection finds
    QTest::newRow("client receipt") << 1 << qint64(1) << qint64(25) << "#1125";
    QTest::newRow("supplier receipt") << 2 << qint64(0) << qint64(57) << "#2057";
    QTest::newRow("cost receipt") << 3 << qint64(3) << qint64(8) << "#338";
    QTest::newRow("transfer out") << 4 << qint64(0) << qint64(31) << "#4031";
    QTest::newRow("transfer in") << 40 << qint64(0) << qint64(31) << "#40031";
    QTest::newRow("document payment") << 7 << qint64(2) << qint64(9) << "#729";
    QTest::newRow("patient receipt: refill only") << 10 << qint64(0) << qint64(4) << "";
}

void TestLedgerWrites::reselect()
{
    QFETCH(int, origin);
    QFETCH(qint64, armazem);
    QFETCH(qint64, doc);
    const Reselect r = ReselectFor(origin, armazem, doc);
    const QString prefix = RemoteKeyPrefix(r.flag);
    // ReselectFor gives a flag and a key without its prefix; the flag decides the prefix. When the
    // flag has none, the key is left out of the comparison, since the window then only refills.
    QTEST(prefix.isEmpty() ? QString() : prefix + r.key, "key");
    // The transfer editor's call: "0" + id with 2050.
    QCOMPARE(RemoteKeyPrefix(2050) + QStringLiteral("031"), QStringLiteral("#4031"));
    QCOMPARE(RemoteKeyPrefix(1999), QString());
}

void TestLedgerWrites::checks_data()
{
    QTest::addColumn<QString>("change");
    // The number of the first check that fails, or 0 when the input passes. The checks run in this
    // order and stop at the first failure, so each row spoils only the field its own check looks
    // at.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // origin limit: 31-12-2024 (closing date); destination limit 15-02-2025 (opening balance date)
    QTest::newRow("no origin") << "origem" << 1 << "Tem de indicar qual a conta de origem para a transferência." << "FXOrigem_ID";
    QTest::newRow("no destination") << "destino" << 2 << "Tem de indicar qual a conta de destino para a transferência."
                                    << "FXDestino_ID";
    // The comparison goes by the text shown for the accounts: the two ids are still 1 and 2 in
    // this row.
    QTest::newRow("same account text") << "same" << 3 << "A conta de destino tem de ser diferente à conta de origem."
                                       << "FXDestino_ID";
    const QString amount = QStringLiteral("Tem de indicar o valor para a transferência.");
    QTest::newRow("amount zero") << "valor=0" << 4 << amount << "FXValor";
    QTest::newRow("amount 0,00") << "valor=0,00" << 4 << amount << "FXValor";
    QTest::newRow("amount empty") << "valor=" << 4 << amount << "FXValor";
    QTest::newRow("amount not a number") << "valor=abc" << 4 << amount << "FXValor";
    QTest::newRow("no date") << "data=empty" << 5 << "A data não foi definida." << "FXData";
    QTest::newRow("date before origin limit") << "data=early" << 6
                                              << "A data tem de ser superior a 31-12-2024 (limite inferior da conta de origem)."
                                              << "FXData";
    QTest::newRow("debit date before origin limit") << "debito=early" << 7
                                                    << "A data de débito tem de ser superior a 31-12-2024 (limite inferior da conta de origem)."
                                                    << "FXData_Debito";
    QTest::newRow("no destination date") << "destino_data=empty" << 8 << "A data de destino não foi definida." << "FXData_Destino";
    QTest::newRow("destination date before limit") << "destino_data=early" << 9
                                                   << "A data tem de ser superior a 15-02-2025 (limite inferior da conta de destino)."
                                                   << "FXData_Destino";
    QTest::newRow("destination debit before limit") << "destino_debito=early" << 10
                                                    << "A data de débito tem de ser superior a 15-02-2025 (limite inferior da conta de destino)."
                                                    << "FXData_Debito_Destino";
    // Only a date below the limit is turned down; 31-12-2024 00:00, equal to it, passes.
    QTest::newRow("date equal to the limit passes") << "data=limit" << 0 << "" << "";
    // The date is still too early, but both origin pickers are disabled, and a disabled picker
    // keeps what is stored, so its value is not judged.
    QTest::newRow("locked picker is not checked") << "data=early,locked" << 0 << "" << "";
    QTest::newRow("valid") << "" << 0 << "" << "";
}

void TestLedgerWrites::checks()
{
    QFETCH(QString, change);
    TransferInput in = validInput(1, 2);
    // One minute before the origin limit of 31-12-2024 00:00, so the comparison has to heed the
    // time of day at the boundary.
    const QDateTime early = at(2024, 12, 30, 23, 59);
    for (const QString& c : change.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (c == QLatin1String("origem")) in.origemId = qv::Null();
        else if (c == QLatin1String("destino")) in.destinoId = qv::Null();
        else if (c == QLatin1String("same")) in.destinoText = in.origemText;
        else if (c.startsWith(QLatin1String("valor="))) in.amountRaw = c.mid(6);
        else if (c == QLatin1String("data=empty")) in.data = at(1900, 1, 1);
        else if (c == QLatin1String("data=early")) in.data = early;
        else if (c == QLatin1String("data=limit")) in.data = at(2024, 12, 31);
        else if (c == QLatin1String("locked")) in.dataEnabled = in.dataDebitoEnabled = false;
        else if (c == QLatin1String("debito=early")) in.dataDebito = early;
        else if (c == QLatin1String("destino_data=empty")) in.dataDestino = at(1900, 1, 1);
        else if (c == QLatin1String("destino_data=early")) in.dataDestino = at(2025, 2, 14, 23);
        else if (c == QLatin1String("destino_debito=early")) in.dataDebitoDestino = at(2025, 2, 14, 23);
    }
    QStringList read;
    // CheckTransfer asks for the account limits through this callback, which lets the test supply
    // them without a database and record which accounts are read and in what order.
    const TransferCheck r = CheckTransfer(in, [&read](const QVariant& id) {
        read << id.toString();
        AccountLimits l;
        l.exists = true;
        // Account 1 has both dates, and its limit is the closing date, not the earlier opening
        // balance of 01-01-2024. Account 2 has no closing date, so the opening balance date,
        // 15-02-2025, is its limit.
        if (id.toInt() == 1) {
            l.saldoData = at(2024, 1, 1);
            l.dataClosed = at(2024, 12, 31);
        } else {
            l.saldoData = at(2025, 2, 15);
        }
        return l;
    });
    QTEST(r.number, "number");
    QTEST(r.message, "message");
    QTEST(r.focus, "focus");
    QFETCH(int, number);
    // Checks 1 to 4 need no account data and must fail before anything is read. From check 5 on,
    // and when all pass, both accounts have been read, even if the fault is on the origin side.
    const QStringList expectedReads = number >= 1 && number <= 4 ? QStringList() : QStringList{"1", "2"};
    QCOMPARE(read, expectedReads); // origin first, after check 4
}

void TestLedgerWrites::locks_data()
{
    QTest::addColumn<QDateTime>("closed");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QDateTime>("debit");
    QTest::addColumn<bool>("locked");
    // A closing date equal to the transfer's moment already locks the side.
    QTest::newRow("closed on the transfer's moment") << at(2023, 12, 31) << at(2023, 12, 31) << QDateTime() << true;
    // The debit date of 01-01-1900 lies before the closing date but counts as empty, so it does
    // not lock.
    QTest::newRow("closed before") << at(2023, 12, 30) << at(2023, 12, 31) << at(1900, 1, 1) << false;
    // The transfer's date is a day after the closing, yet the debit date falls on it: either of
    // the two is enough to lock.
    QTest::newRow("closed on the debit date") << at(2024, 1, 5) << at(2024, 1, 6) << at(2024, 1, 5) << true;
    QTest::newRow("no closing date") << QDateTime() << at(2023, 12, 31) << QDateTime() << false;
}

void TestLedgerWrites::locks()
{
    QFETCH(QDateTime, closed);
    QFETCH(QDateTime, date);
    QFETCH(QDateTime, debit);
    AccountLimits a;
    a.exists = true;
    a.dataClosed = closed;
    TransferRecord shown;
    // Both sides get the same dates, so the destination can only stay unlocked because its
    // AccountLimits is empty.
    shown.data = shown.dataDestino = date;
    shown.dataDebito = shown.dataDebitoDestino = debit;
    const TransferLocks l = ComputeLocks(a, AccountLimits{}, shown);
    QTEST(l.origin, "locked");
    QVERIFY(!l.destination); // no account chosen on that side
    QCOMPARE(a.lower(), closed.isValid() ? closed : ZeroDate());
}

void TestLedgerWrites::saveRespectsLocks()
{
    QFETCH(QString, backend);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // A is closed until noon on 10 March, and the transfer is dated 09:30 that day, so its origin
    // side is locked as soon as it is reopened.
    const int a = f.account(QStringLiteral("A"), "0", at(2024, 1, 1), at(2025, 3, 10, 12)), b = f.account(QStringLiteral("B"), "0", at(2024, 1, 1));
    TransferInput in = validInput(a, b);
    in.obs = QString();
    // Id 0 inserts a new transfer and the result carries its id. The save goes through although
    // the date lies in A's closed period: for a new transfer the limits are CheckTransfer's
    // concern, to be run beforehand.
    TransferWrite w = SaveTransfer(f.c(), 0, in, money("250.5"));
    QVERIFY2(w.done(), qPrintable(w.error));
    QVERIFY(w.id > 0);
    std::optional<TransferRecord> t = LoadTransfer(f.c(), w.id);
    QVERIFY(t);
    QCOMPARE(t->data, at(2025, 3, 10, 9, 30)); // seconds dropped
    QVERIFY(!t->dataDebito.isValid());          // the empty date is stored as null
    QCOMPARE(t->valor.value<qv::Currency>(), money("250.5"));
    // A null QString must arrive as a database null, not as an empty string.
    QVERIFY(qv::IsNull(f.c().Scalar(QStringLiteral("SELECT obs FROM tbContas_Bancarias_Transferencias WHERE trf_id = ?"), {w.id})));

    // Reopened: the origin side lies inside A's closed period. A save changes the destination side and
    // the observations only; the origin's columns and the amount keep what is stored.
    const TransferLocks l = ComputeLocks(ReadAccountLimits(f.c(), a), ReadAccountLimits(f.c(), b), *t);
    QVERIFY(l.origin && !l.destination);
    TransferInput edit = in;
    edit.data = at(2025, 3, 11);
    // The disabled pickers tell SaveTransfer that the origin side is locked. It then leaves that
    // side's columns alone, so the 11 March set above must not be stored. Were they still enabled,
    // the save would be refused, as saveJudgesLocksAtWriting shows.
    edit.dataEnabled = edit.dataDebitoEnabled = false;
    edit.dataDestino = at(2025, 3, 12, 8);
    edit.obs = QStringLiteral("acerto");
    // The 999 is passed to show that the amount is held by the origin's lock as well: 250.5 stays.
    w = SaveTransfer(f.c(), t->trfId, edit, money("999"));
    QVERIFY(w.done());
    t = LoadTransfer(f.c(), w.id);
    QCOMPARE(t->data, at(2025, 3, 10, 9, 30));
    QCOMPARE(t->dataDestino, at(2025, 3, 12, 8));
    QCOMPARE(t->valor.value<qv::Currency>(), money("250.5"));
    QCOMPARE(t->obs, QStringLiteral("acerto"));
}

void TestLedgerWrites::saveJudgesLocksAtWriting_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("closedSide"); // 0 none, 1 origin, 2 destination
    QTest::addColumn<QDateTime>("closedUntil");
    QTest::addColumn<QString>("message");
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    const QString origin = QStringLiteral("Não pode gravar esta transferência porque a conta de origem está fechada até 31-03-2025.");
    const QString destination = QStringLiteral("Não pode gravar esta transferência porque a conta de destino está fechada até 05-03-2025.");
    for (const QString& b : backends) {
        const QByteArray p = b.toLatin1() + ": ";
        QTest::newRow(p + "both sides still open: the later save wins") << b << 0 << QDateTime() << QString();
        // The dates judged are those stored by the first save, not the new ones: 3 March 09:00 is
        // inside a period closed until 31 March 18:00, although the second editor asks for 1
        // April. The message gives the closing day without its time.
        QTest::newRow(p + "origin closed meanwhile") << b << 1 << at(2025, 3, 31, 18) << origin;
        QTest::newRow(p + "destination closed meanwhile") << b << 2 << at(2025, 3, 5) << destination;
        // Closed until 28 February, before the stored 3 March, so the side is still open and the
        // second save goes through.
        QTest::newRow(p + "closed before the stored dates") << b << 1 << at(2025, 2, 28) << QString();
    }
}

void TestLedgerWrites::saveJudgesLocksAtWriting()
{
    QFETCH(QString, backend);
    QFETCH(int, closedSide);
    QFETCH(QDateTime, closedUntil);
    QFETCH(QString, message);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "0", at(2024, 1, 1)), b = f.account(QStringLiteral("B"), "0", at(2024, 1, 1));
    const int id = f.transfer(a, b, at(2025, 3, 1, 10), "75");
    // Two editors open the transfer with both sides open; one saves new values on both sides.
    TransferInput first = validInput(a, b);
    first.data = at(2025, 3, 3, 9);
    first.dataDestino = at(2025, 3, 4, 9);
    first.obs = QStringLiteral("primeiro");
    QVERIFY(SaveTransfer(f.c(), id, first, money("80")).done());
    // Another workstation closes an account's period before the second editor saves.
    const std::optional<TransferRecord> before = LoadTransfer(f.c(), id);
    if (closedSide != 0)
        QVERIFY(f.exec(QStringLiteral("UPDATE tbContas_Bancarias SET data_closed = ? WHERE conta_id = ?"),
                       {closedUntil, closedSide == 1 ? a : b}));
    // This editor was opened before the closing, so its pickers on both sides are still enabled.
    // SaveTransfer must therefore read the closing dates again itself instead of relying on the
    // input.
    TransferInput second = validInput(a, b);
    second.data = at(2025, 4, 1, 9);
    second.dataDestino = at(2025, 4, 2, 9);
    second.obs = QStringLiteral("segundo");
    const TransferWrite w = SaveTransfer(f.c(), id, second, money("90"));
    const std::optional<TransferRecord> after = LoadTransfer(f.c(), id);
    QVERIFY(after);
    if (message.isEmpty()) {
        QVERIFY2(w.done(), qPrintable(w.error));
        QCOMPARE(after->data, at(2025, 4, 1, 9));
        QCOMPARE(after->dataDestino, at(2025, 4, 2, 9));
        QCOMPARE(after->valor.value<qv::Currency>(), money("90"));
        QCOMPARE(after->obs, QStringLiteral("segundo"));
        return;
    }
    // Refused: the editor stays open and nothing of the second save is written.
    QVERIFY(w.refused());
    QCOMPARE(w.message, message);
    // A refusal carries only a message for the user. A failure, as in failedSaveWritesNothing,
    // also fills in error.
    QVERIFY(w.error.isEmpty());
    QCOMPARE(after->data, before->data);
    QCOMPARE(after->dataDestino, before->dataDestino);
    QCOMPARE(after->dataDebitoDestino, before->dataDebitoDestino);
    QCOMPARE(after->valor.value<qv::Currency>(), money("80"));
    QCOMPARE(after->obs, QStringLiteral("primeiro"));
    // A refusal must end the transaction too; one left open would hold up later writes on the
    // connection.
    QVERIFY(!f.c().InTransaction());
}

void TestLedgerWrites::failedSaveWritesNothing()
{
    QFETCH(QString, backend);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // The last statement of a save fails: the insert and the updates before it are undone.
    if (f.postgres()) {
        // The trigger acts on updates alone, so the insert of a new transfer gets through, and the
        // failure comes when the observations are written.
        QVERIFY(f.exec(QStringLiteral("CREATE FUNCTION qv_test_fail() RETURNS trigger AS $$ BEGIN IF NEW.obs = 'falha' THEN "
                                      "RAISE EXCEPTION 'falha'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
        QVERIFY(f.exec(QStringLiteral("CREATE TRIGGER qv_test_fail BEFORE UPDATE ON tbContas_Bancarias_Transferencias "
                                      "FOR EACH ROW EXECUTE FUNCTION qv_test_fail()")));
    } else {
        // In SQLite, RAISE(ABORT) undoes only the statement that failed and leaves the transaction
        // open. The earlier statements disappear only if SaveTransfer rolls back, which is what
        // the test is after.
        QVERIFY(f.exec(QStringLiteral("CREATE TRIGGER qv_test_fail BEFORE UPDATE OF obs ON tbContas_Bancarias_Transferencias "
                                      "WHEN NEW.obs = 'falha' BEGIN SELECT RAISE(ABORT, 'falha'); END")));
    }
    const int a = f.account(QStringLiteral("A"), "0", at(2024, 1, 1)), b = f.account(QStringLiteral("B"), "0", at(2024, 1, 1));
    TransferInput in = validInput(a, b);
    in.obs = QStringLiteral("falha");
    TransferWrite w = SaveTransfer(f.c(), 0, in, money("10"));
    QVERIFY(w.failed());
    QCOMPARE(w.message, QStringLiteral("Erro no registo da transferência. Contacto o administrador."));
    QVERIFY(!w.error.isEmpty());
    // No row may be left from the insert that had succeeded before the failing update.
    QCOMPARE(f.c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContas_Bancarias_Transferencias")).toInt(), 0);

    const int id = f.transfer(a, b, at(2025, 3, 1, 10), "75");
    in.amountRaw = QStringLiteral("80");
    // The same failure on an existing transfer, as obs is still "falha": the date and the amount
    // of 75 must come back as they were.
    w = SaveTransfer(f.c(), id, in, money("80"));
    QVERIFY(!w.done());
    const std::optional<TransferRecord> t = LoadTransfer(f.c(), id);
    QCOMPARE(t->data, at(2025, 3, 1, 10));
    QCOMPARE(t->valor.value<qv::Currency>(), money("75"));
    QVERIFY(!f.c().InTransaction());
}

void TestLedgerWrites::removal()
{
    QFETCH(QString, backend);
    Fixture f(backend, true);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const int a = f.account(QStringLiteral("A"), "0", at(2024, 1, 1)), b = f.account(QStringLiteral("B"), "0", at(2024, 1, 1), at(2025, 3, 31, 18));
    const int id = f.transfer(a, b, at(2025, 3, 1, 10), "75");
    const std::optional<TransferRecord> t = LoadTransfer(f.c(), id);
    const TransferLocks l = ComputeLocks(ReadAccountLimits(f.c(), a), ReadAccountLimits(f.c(), b), *t);
    QVERIFY(!l.origin && l.destination);
    // One locked side is enough to refuse the removal; here it is the destination, closed until 31
    // March 18:00.
    TransferWrite w = DeleteTransfer(f.c(), id, l);
    QVERIFY(w.refused());
    QCOMPARE(w.message, QStringLiteral("Não pode apagar esta transferência porque a conta está fechada até 31-03-2025."));
    QVERIFY(LoadTransfer(f.c(), id));
    // DeleteTransfer goes by the locks it is handed: with none set it removes the transfer, though
    // B is still closed. A caller has to compute them from the current limits first.
    w = DeleteTransfer(f.c(), id, TransferLocks{});
    QVERIFY(w.done());
    bool ok = false;
    // LoadTransfer returns nothing both for a missing row and for a failed read. The ok flag shows
    // that the read worked and the transfer is really gone.
    QVERIFY(!LoadTransfer(f.c(), id, &ok));
    QVERIFY(ok);
}

// The test class is declared in this source file, so its moc output has to be included after it;
// without that the meta-object would be missing at link time.
QTEST_MAIN(TestLedgerWrites)
#include "tst_ledgerwrites.moc"
