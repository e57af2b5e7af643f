// Advance documents on both backends: the types made on first use, direction, the receipt's contact,
// the client's salesperson and condition, a type without a counter name, refusals that write nothing, and
// a failure half-way that leaves nothing behind.
#include "advances.h"
#include "duestestdata.h"

using namespace qv::dues;
using duestest::Fixture;
using duestest::kReceipt;
using duestest::kUser;
using duestest::kWarehouse;
using duestest::money;

namespace {

// The columns of a document as the database gives them. They stay variants so that a test can tell
// a null number, contact or name from a zero or an empty conversion.
struct Doc {
    QVariant tipo, numero, contacto, nome, morada, utilizador, cond, total, finalizado;
};

// Reads one document of the test warehouse by its main id. When there is no such row every field
// is an invalid variant.
Doc readDoc(Fixture& f, qint64 id)
{
    auto rs = f.c().OpenRecordset(QStringLiteral("SELECT tipo_doc_id, documento_no, contacto_id, nome, morada, "
                                                 "utilizador_id, cond_pag_id, total, finalizado FROM tbDocumentos "
                                                 "WHERE armazem_id = ? AND documento_main_id = ?"),
                                  {kWarehouse, id});
    if (!rs || rs->EOF_())
        return {};
    // Filled by position: the order of the SELECT list must stay that of the fields of Doc.
    return {rs->Value(0), rs->Value(1), rs->Value(2), rs->Value(3), rs->Value(4),
            rs->Value(5), rs->Value(6), rs->Value(7), rs->Value(8)};
}

// Counts the whole test warehouse, which the fixture leaves without documents, so 0 means that
// nothing was written.
qint64 documents(Fixture& f)
{
    return f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE armazem_id = ?"), {kWarehouse});
}

} // namespace

// Each test builds its own Fixture, so types, counters and documents made by one are not carried
// to the next by the object. The data rows repeat each case on both backends.
class TstDuesAdvances : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstUse_data();
    void firstUse();
    void receiptContact_data() { qv::test::AddBackendRows(); }
    void receiptContact();
    void nothingToWrite_data();
    void nothingToWrite();
    void typeWithoutCounterName_data() { qv::test::AddBackendRows(); }
    void typeWithoutCounterName();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
};

void TstDuesAdvances::firstUse_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("direction");
    for (const char* b : {"sqlite", "postgres"}) {
        // Direction 1 pays the debit document. Both -1 and 0 pay the credit one, so 0 has a row of
        // its own to hold that rule.
        QTest::addRow("%s debit first", b) << QString::fromLatin1(b) << 1;
        QTest::addRow("%s credit first (-1)", b) << QString::fromLatin1(b) << -1;
        QTest::addRow("%s credit first (0)", b) << QString::fromLatin1(b) << 0;
    }
}

// No advance type yet: both are made with their counters, each document is numbered 1 of its own
// series, the first is paid the whole amount and the second stays open.
void TstDuesAdvances::firstUse()
{
    QFETCH(QString, backend);
    QFETCH(int, direction);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    const qint64 contact = f.contact(QStringLiteral("Ana Cliente"), QStringLiteral("501 234 567"));
    // A condition of the test's own is made the default, and the next statement takes the mark
    // from the others. Only one row can then be the expected condition.
    f.exec("INSERT INTO tbCondicoes_Pagamento (cond_pag_id, descrit, no_dias, predef) "
           "SELECT MAX(cond_pag_id) + 1, 'Predefinida de teste', 30, 1 FROM tbCondicoes_Pagamento");
    f.exec("UPDATE tbCondicoes_Pagamento SET predef = 0 WHERE descrit <> 'Predefinida de teste'");
    const QVariant condition = f.value(QStringLiteral("SELECT cond_pag_id FROM tbCondicoes_Pagamento WHERE predef <> 0"));
    // The counters are noted first and compared by difference, so the demonstration data may start
    // them anywhere.
    const qint64 main = f.counter(QStringLiteral("documento_main_id"));
    const qint64 item = f.counter(QStringLiteral("documento_item_id"));
    const qint64 pag = f.counter(QStringLiteral("pag_id"));

    // A variable and not a literal, because the routine takes the contact by reference and may
    // hand one back.
    int contacto = int(contact);
    const AdvanceResult r =
        AdjustPagamentoCriarDocumento(f.c(), kWarehouse, kReceipt, money("25.00"), direction, contacto, kUser);
    QVERIFY2(r.done(), qPrintable(r.message));
    // Two documents with one line each but a single payment: from 100, 200 and 300 the counters go
    // to 102, 202 and 301.
    QCOMPARE(f.counter(QStringLiteral("documento_main_id")), main + 2);
    QCOMPARE(f.counter(QStringLiteral("documento_item_id")), item + 2);
    QCOMPARE(f.counter(QStringLiteral("pag_id")), pag + 1);
    // The warehouse's own series of each type (backroom/fiscal's series store).
    for (const char* name : {"10123_no", "10124_no"})
        QCOMPARE(f.count(QStringLiteral("SELECT contador FROM tbContadores_Series WHERE nome = ? AND armazem_id = ?"),
                         {QLatin1String(name), kWarehouse}),
                 2);
    // The debit type weighs 1 and the credit type -1, and each carries only its own flag. Later
    // advances find the types by these flags.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Tipos WHERE tipo_doc_id = 10123 AND peso = 1 "
                                    "AND adiantamento = 1 AND adiantamento_credito = 0 AND doc_name = '10123_no'")),
             1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Tipos WHERE tipo_doc_id = 10124 AND peso = -1 "
                                    "AND adiantamento = 0 AND adiantamento_credito = 1 AND doc_name = '10124_no'")),
             1);

    const Doc paid = readDoc(f, r.paidDocument);
    const Doc open = readDoc(f, r.openDocument);
    // The paid document follows the direction and the open one is always the opposite type.
    QCOMPARE(paid.tipo.toInt(), direction == 1 ? kDebitAdvanceType : kCreditAdvanceType);
    QCOMPARE(open.tipo.toInt(), direction == 1 ? kCreditAdvanceType : kDebitAdvanceType);
    for (const Doc& d : {paid, open}) {
        // Both are number 1, because each belongs to a different series.
        QCOMPARE(d.numero.toString(), QStringLiteral("1"));
        QCOMPARE(d.finalizado.toInt(), 1);
        QCOMPARE(d.contacto.toLongLong(), contact);
        QCOMPARE(d.nome.toString(), QStringLiteral("Ana Cliente"));
        // The fixture stores this address with a blank on either side; the document has it
        // trimmed.
        QCOMPARE(d.morada.toString(), QStringLiteral("Rua Direita 1"));
        QCOMPARE(d.utilizador.toInt(), 77); // the user's contact: no client row
        QCOMPARE(d.cond, condition);
        QCOMPARE(qv::Currency::fromVariant(d.total).value(), money("25"));
    }
    // One line for each of the two documents, carrying the whole amount as the price of one unit.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Details WHERE armazem_id = ? AND nome = ? "
                                    "AND preco = 25 AND quantidade = 1 AND tipo_detail_id = 2"),
                     {kWarehouse, kAdvanceLine}),
             2);
    // whatever the paid document's peso, the payment is the unsigned amount
    QCOMPARE(f.money(QStringLiteral("SELECT valor FROM tbDocumentos_Pagamentos WHERE armazem_id = ? AND pag_id = ? "
                                    "AND recibo_id = ? AND documento_main_id = ?"),
                     {kWarehouse, r.pagId, kReceipt, r.paidDocument}),
             money("25"));
    // The open document must have no payment at all, or the surplus would not remain available to
    // the contact.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE armazem_id = ? "
                                    "AND documento_main_id = ?"),
                     {kWarehouse, r.openDocument}),
             0);

    // a second advance finds the types by their flags and numbers on
    const AdvanceResult again =
        AdjustPagamentoCriarDocumento(f.c(), kWarehouse, kReceipt, money("1.5"), direction, contacto, kUser);
    QVERIFY2(again.done(), qPrintable(again.message));
    // The series goes on from the first advance, and the next check shows that no second pair of
    // types was made.
    QCOMPARE(readDoc(f, again.paidDocument).numero.toString(), QStringLiteral("2"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Tipos WHERE tipo_doc_id IN (10123, 10124)")), 2);
}

// Contact 0: the receipt's contact is used and handed back; a client's salesperson and condition win.
void TstDuesAdvances::receiptContact()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    const qint64 contact = f.contact(QStringLiteral("Empresa Recibo Lda"), QStringLiteral("509999999"));
    // The receipt of the fixture has no contact yet; it gets one here because the call below
    // passes contact 0.
    f.exec("UPDATE tbDocumentos_Recibos SET contacto_id = ? WHERE armazem_id = 8 AND recibo_id = 501", {contact});
    // 4321 and 9876 differ from the user's contact 77 and from any default the routine could fall
    // back on, so finding them proves that the client row was used.
    f.exec("INSERT INTO tbClientes (contacto_id, comercial_id, cond_pag_id) VALUES (?, 4321, 9876)", {contact});
    int contacto = 0;
    const AdvanceResult r = AdjustPagamentoCriarDocumento(f.c(), kWarehouse, kReceipt, money("10"), 1, contacto, kUser);
    QVERIFY2(r.done(), qPrintable(r.message));
    // The caller's variable was 0 and now holds the receipt's contact.
    QCOMPARE(qint64(contacto), contact);
    const Doc d = readDoc(f, r.openDocument);
    QCOMPARE(d.contacto.toLongLong(), contact);
    QCOMPARE(d.nome.toString(), QStringLiteral("Empresa Recibo Lda"));
    QCOMPARE(d.utilizador.toInt(), 4321);
    QCOMPARE(d.cond.toInt(), 9876);

    // a contact without a row in the contacts view: documents without contact, name or address
    int unknown = 987654;
    const AdvanceResult n = AdjustPagamentoCriarDocumento(f.c(), kWarehouse, kReceipt, money("10"), 1, unknown, kUser);
    QVERIFY2(n.done(), qPrintable(n.message));
    const Doc u = readDoc(f, n.paidDocument);
    // The unknown id is not copied to the document, yet the advance itself succeeds.
    QVERIFY(qv::IsEmptyOrNull(u.contacto));
    QVERIFY(qv::IsEmptyOrNull(u.nome));
    QVERIFY(qv::IsEmptyOrNull(u.morada));
}

// Two kinds of call that write nothing. With neither receipt nor contact the routine refuses with
// a message; an amount of zero or below counts as done, silently, because there is no surplus to
// book.
void TstDuesAdvances::nothingToWrite_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<qint64>("receipt");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    for (const char* b : {"sqlite", "postgres"}) {
        const QString backend = QString::fromLatin1(b);
        QTest::addRow("%s no receipt nor contact", b) << backend << qint64(0) << "25" << false << kAdvanceNoReceiptNorContact;
        QTest::addRow("%s zero", b) << backend << kReceipt << "0" << true << QString();
        QTest::addRow("%s negative", b) << backend << kReceipt << "-3" << true << QString();
    }
}

void TstDuesAdvances::nothingToWrite()
{
    QFETCH(QString, backend);
    QFETCH(qint64, receipt);
    QFETCH(QString, amount);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    int contacto = 0;
    const qint64 main = f.counter(QStringLiteral("documento_main_id"));
    // The contact is 0 in every row, so with receipt 0 there is nobody to make the advance for.
    const AdvanceResult r =
        AdjustPagamentoCriarDocumento(f.c(), kWarehouse, receipt, *qv::Currency::parse(amount), 1, contacto, kUser);
    QCOMPARE(r.done(), ok);
    // The refusal is also shown to the user once; with no message expected, no prompt at all may
    // appear.
    QCOMPARE(f.sp.p.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(documents(f), 0);
    QCOMPARE(f.counter(QStringLiteral("documento_main_id")), main);
    // The advance types are made on first use, but not by a call that has nothing to write.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Tipos WHERE tipo_doc_id IN (10123, 10124)")), 0);
}

// A user-defined advance type without doc_name: its document is final without a number.
void TstDuesAdvances::typeWithoutCounterName()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    // Only the debit flag is set, so the credit type is still missing and is made by the call.
    f.exec("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo, doc_name, centro_id, adiantamento, "
           "adiantamento_credito) VALUES (7701, 'Adiantamento sem série', 1, 0, NULL, 12, 1, 0)");
    int contacto = 0;
    const AdvanceResult r = AdjustPagamentoCriarDocumento(f.c(), kWarehouse, kReceipt, money("7"), 1, contacto, kUser);
    QVERIFY2(r.done(), qPrintable(r.message));
    const Doc d = readDoc(f, r.paidDocument);
    QCOMPARE(d.tipo.toInt(), 7701);
    // No counter name means no number is drawn, and the document is still closed as final.
    QVERIFY(qv::IsEmptyOrNull(d.numero));
    QCOMPARE(d.finalizado.toInt(), 1);
    // The count helper reads a plain value here: the document takes over cost centre 12 from its
    // type.
    QCOMPARE(f.count(QStringLiteral("SELECT centro_id FROM tbDocumentos WHERE armazem_id = ? AND documento_main_id = ?"),
                     {kWarehouse, r.paidDocument}),
             12);
    // The credit document belongs to the type just made, which has a counter, so it is numbered as
    // usual.
    QCOMPARE(readDoc(f, r.openDocument).numero.toString(), QStringLiteral("1"));
}

// Three missing counters, each with and without a transaction of the caller, on two backends: 12
// rows. The counters serve different steps (the payment, the document lines and the number of the
// open document), so the routine is stopped at different points.
void TstDuesAdvances::failureLeavesNothing_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("callerTransaction");
    QTest::addColumn<QString>("counter");
    for (const char* b : {"sqlite", "postgres"}) {
        for (const char* counter : {"pag_id", "documento_item_id", "10124_no"}) {
            QTest::addRow("%s own transaction, no %s", b, counter) << QString::fromLatin1(b) << false << QString::fromLatin1(counter);
            QTest::addRow("%s caller's transaction, no %s", b, counter) << QString::fromLatin1(b) << true << QString::fromLatin1(counter);
        }
    }
}

// A missing counter half-way: refused naming it; nothing of the advance stays, and a caller's transaction
// stays open for the caller to undo.
void TstDuesAdvances::failureLeavesNothing()
{
    QFETCH(QString, backend);
    QFETCH(bool, callerTransaction);
    QFETCH(QString, counter);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    // Both types and their counters are put in by hand, so that the routine finds them and does
    // not make them anew together with the counter this test takes away.
    f.exec("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, adiantamento) "
           "VALUES (10123, 'Adiantamento', 1, '10123_no', 1)");
    f.exec("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, adiantamento_credito) "
           "VALUES (10124, 'Adiantamento', -1, '10124_no', 1)");
    f.exec("INSERT INTO tbContadores (nome, contador) VALUES ('10123_no', 1)");
    f.exec("INSERT INTO tbContadores (nome, contador) VALUES ('10124_no', 1)");
    // Takes away just the counter of this data row; the other ones stay usable.
    f.exec("DELETE FROM tbContadores WHERE nome = ?", {counter});
    const qint64 main = f.counter(QStringLiteral("documento_main_id"));
    // With a transaction already open the routine has to work inside it; otherwise it opens and
    // ends its own.
    if (callerTransaction)
        QVERIFY(f.c().BeginTrans());
    int contacto = 0;
    const AdvanceResult r = AdjustPagamentoCriarDocumento(f.c(), kWarehouse, kReceipt, money("5"), 1, contacto, kUser);
    QVERIFY(!r.done());
    QCOMPARE(r.message, QStringLiteral("Não existe o contador \"%1\".").arg(counter));
    // The routine's own transaction must be over by now, while the caller's must still be open,
    // since it may hold other work that only the caller can decide on.
    QCOMPARE(f.c().InTransaction(), callerTransaction);
    // In this case the rollback is what removes the partial writes. Without a caller's transaction
    // the routine has already undone them itself, so the checks below hold for both.
    if (callerTransaction)
        QVERIFY(f.c().RollbackTrans());
    QCOMPARE(documents(f), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE armazem_id = ?"), {kWarehouse}), 0);
    // The counters are part of the transaction: a number drawn before the failure is given back,
    // so no gap is left in the ids.
    QCOMPARE(f.counter(QStringLiteral("documento_main_id")), main);
    // The debit series also stands at its starting 1, so the failed advance used up no document
    // number.
    QCOMPARE(f.counter(QStringLiteral("10123_no")), counter == QLatin1String("10123_no") ? 0 : 1);
}

// Only the database and the routine are exercised, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TstDuesAdvances)
#include "tst_duesadvances.moc"
