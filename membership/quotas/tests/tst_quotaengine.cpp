// The quota engine, the incomes, the removal, the clearing and the settlement on both backends: every message of
// the engine with what it leaves written, a created month and its document, line and counters, a run of months,
// the member's own price, the update below what was paid, the rules' boundaries, the caller's transaction, the
// signed document, the incomes' cases, removal and clearing with payments on open and finalised receipts,
// settlement into a new and a given receipt, and PostgreSQL clients writing at once.
#include "components.h"
#include "connection.h"
#include "counters.h"
#include "duesfixture.h"
#include "iquotas.h"
#include "quotareads.h"
#include "modregistry.h"
#include "membershiplibrary.h"
#include "qvvariant.h"
#include "quotaengine.h"
#include "quotapayments.h"
#include "signer.h"
#include "signingchain.h"
#include "statementlog.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QProcess>
#include <QtTest>
#include <thread>

using namespace qv::membership;
using qv::Currency;

namespace {

// Takes literals that are known to parse: the optional is dereferenced without a test, so text
// that is not a number must not be passed here.
Currency money(const char* text)
{
    return *Currency::parse(QLatin1String(text));
}

/** The engine's request with the dialog's defaults; a run writes back what the engine answers. */
struct Call {
    // The defaults describe a valid call: member 501, type Fixa, 25 for 03/2011. A test therefore
    // sets just the fields it is about. A quota of 0 asks for a new one.
    qint32 contacto = 501, quota = 0, tipo = duesfixture::Fixa;
    Currency valor = money("25");
    qint32 ano = 2011, mes = 3;
    QObject* frm = nullptr;
    Currency taxa, rend1, rend2;
    qint32 repetir = 0;
    QDateTime repetirData;
    bool silent = false, allowZero = false, ignorePagamentos = false, forceCreation = false, importing = false;
    // Null by default; runCache() passes the same cache to several calls to see what is kept
    // between them.
    modCode::RunCache* cache = nullptr;

    // The full answer of the last run. A fault shows up in result.outcome while the text returned
    // by run() stays empty, so tests of faults must look here.
    modCode::QuotaResult result;

    // Copies the fields into a request, runs the engine as user "ana" and returns its message, ""
    // when there is none.
    QString run(qv::db::Connection& c)
    {
        modCode::QuotaRequest r;
        r.contactId = contacto;
        r.quotaId = quota;
        r.tipoId = tipo;
        r.value = valor;
        r.ano = ano;
        r.mes = mes;
        r.taxa = taxa;
        r.rend1 = rend1;
        r.rend2 = rend2;
        r.repetir = repetir;
        r.repetirData = repetirData;
        r.silent = silent;
        r.allowZero = allowZero;
        r.ignorePagamentos = ignorePagamentos;
        r.forceCreation = forceCreation;
        r.importing = importing;
        // The callbacks are set when a form is given and stay empty otherwise, so calls without a
        // form also cover the engine running with neither of them.
        if (QObject* f = frm) {
            r.busy = [f] { f->setProperty("MousePointer", 11); };
            // The call goes through CallByName, by method name and with a list of arguments, which
            // is why Form declares Fill_Quotas as invokable.
            r.written = [f](qint32 id) {
                QVariantList args{id};
                qv::CallByName(f, QStringLiteral("Fill_Quotas"), args);
            };
        }
        result = modCode::ProcessarQuotaOn(c, QStringLiteral("ana"), r, cache);
        // Writing the id back turns a second run of the same object, or of a copy, into an update
        // of that quota. A test that wants another new quota needs a fresh Call.
        quota = result.quotaId;
        valor = result.value;
        // The engine can switch silent on by itself: a run of months comes back with it true.
        silent = result.silent;
        rend1 = result.rend1;
        rend2 = result.rend2;
        return result.text;
    }
};

/** Records the engine's calls by name. */
class Form : public QObject {
    Q_OBJECT
    Q_PROPERTY(int MousePointer MEMBER MousePointer)
public:
    // Exposed through MEMBER, so setProperty() writes straight into this field and the test can
    // read it without a setter.
    int MousePointer = 0;
    // The ids received, in order of arrival; its size tells how often the engine reported a
    // written quota.
    QList<qint32> filled;
    Q_INVOKABLE void Fill_Quotas(qint32& id) { filled << id; }
};

} // namespace

// Runs the same cases against each available backend, with the backend name as the first data
// column. The databases are created once and kept in m_dbs; at the start of a test fresh() points
// m_c at one of them and resets its rows, so the helpers count(), value(), counter() and written()
// must not be used before that. Most tests then drive the engine through Call and compare the
// tables, the counters and the returned message with fixed numbers from the dues fixture.
class TstQuotaEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void messages_data();
    void messages();
    void faults_data();
    void faults();
    void createdMonth_data() { qv::test::AddBackendRows(); }
    void createdMonth();
    void runOfMonths_data() { qv::test::AddBackendRows(); }
    void runOfMonths();
    void ownPrice_data();
    void ownPrice();
    void updateBelowPaid_data() { qv::test::AddBackendRows(); }
    void updateBelowPaid();
    void ruleOne_data();
    void ruleOne();
    void callersTransaction_data() { qv::test::AddBackendRows(); }
    void callersTransaction();
    void runCache_data() { qv::test::AddBackendRows(); }
    void runCache();
    void signedSeries_data() { qv::test::AddBackendRows(); }
    void signedSeries();
    void incomes_data();
    void incomes();
    void removal_data() { qv::test::AddBackendRows(); }
    void removal();
    void clearing_data() { qv::test::AddBackendRows(); }
    void clearing();
    void settlement_data() { qv::test::AddBackendRows(); }
    void settlement();
    void concurrentClients();
    void reads_data() { qv::test::AddBackendRows(); }
    void reads();
    void dialogReads_data() { qv::test::AddBackendRows(); }
    void dialogReads();

private:
    qv::db::Connection* fresh(const QString& backend);
    qint64 count(const QString& sql) { return m_c->Scalar(sql).toLongLong(); }
    // A value that cannot be converted becomes raw -1, an amount no check here expects, so an
    // unreadable result fails the comparison instead of passing as zero.
    Currency value(const QString& sql) { return Currency::fromVariant(m_c->Scalar(sql)).value_or(Currency::fromRaw(-1)); }
    // A counter that is missing or cannot be read shows as -1, which differs from the values the
    // fixture sets.
    qint64 counter(const QString& name) { return qv::db::Counters::Peek(*m_c, name).value_or(-1); }
    /** Rows the engine writes, as one text, to tell "nothing written". */
    QString written()
    {
        // The order is quotas, documents, lines, next document id, next line id. After the fixture
        // it reads 0/0/0/100/500, and one created quota makes it 1/1/1/101/501. Including the
        // counters shows that a refused month did not use up an id either.
        return QStringLiteral("%1/%2/%3/%4/%5").arg(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")))
            .arg(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos")))
            .arg(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Details")))
            .arg(counter(QStringLiteral("documento_main_id")))
            .arg(counter(QStringLiteral("documento_item_id")));
    }
    // Declared before the databases, so it is constructed first and destroyed after them.
    qv::test::SandboxDirs m_dirs;
    std::map<QString, std::unique_ptr<qv::test::SchemaDatabase>> m_dbs;
    // Collects the messages the engine shows instead of returning; fresh() empties it so that a
    // test sees its own messages.
    qv::test::ScopedPrompter m_prompter;
    // Points into an entry of m_dbs and does not own it; it is valid until cleanupTestCase()
    // clears the map.
    qv::db::Connection* m_c = nullptr;
};

void TstQuotaEngine::initTestCase()
{
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Without a PostgreSQL server the entry is left out of the map. The data rows for it still
        // exist, and fresh() returning null is what later turns them into skips.
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        auto d = std::make_unique<qv::test::SchemaDatabase>(b);
        QVERIFY2(d->ok(), qPrintable(d->error()));
        m_dbs[b] = std::move(d);
    }
}

void TstQuotaEngine::cleanupTestCase()
{
    m_dbs.clear();
}

// Returns null when the backend has no database, and otherwise leaves the connection with no open
// transaction, the fixture rows in place and the state outside the database reset.
qv::db::Connection* TstQuotaEngine::fresh(const QString& backend)
{
    auto it = m_dbs.find(backend);
    if (it == m_dbs.end())
        return nullptr;
    m_c = &it->second->connection();
    // The rollback must come before the fixture: otherwise its statements would run inside the old
    // transaction and disappear with it.
    if (m_c->InTransaction()) // left by a failed test
        m_c->RollbackTrans();
    const QString e = duesfixture::Apply(*m_c, QStringLiteral("ana"));
    if (!e.isEmpty())
        qWarning("%s", qPrintable(e));
    // The warehouse is an installation setting and not a row, so the fixture does not restore it.
    // Tests that switch it to 7 or to "x" rely on this line to leave warehouse 1 for the next one.
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("Armazem"), QStringLiteral("1"));
    // The remembered receipt lives as long as the process, so it would otherwise carry a receipt
    // of one test into the next.
    dues::RememberedReceipt() = {};
    m_prompter.p.clear();
    return m_c;
}

// A macro and not a function for two reasons: QSKIP has to return from the test itself, and QFETCH
// declares the local variable backend, which runCache() goes on to use.
#define FRESH()                                                                                                                \
    QFETCH(QString, backend);                                                                                                  \
    if (!fresh(backend))                                                                                                       \
        QSKIP("PostgreSQL is not available");

// Every refusal of the engine, and what each leaves written (quotas/documents/lines/document id/line id).
void TstQuotaEngine::messages_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("contacto");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("allowZero");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written");
    // A refused case must leave the counters at their starting values as well as the tables empty;
    // a written one moves both counters by exactly one.
    const QString none = QStringLiteral("0/0/0/100/500"), one = QStringLiteral("1/1/1/101/501");
    // The same rows run on both backends. Several expect an empty message with nothing written:
    // there the engine answers by a prompt (no rule) or by the outcome (a column that does not
    // exist). "rounds to zero" passes the first check, since 0.004 is above zero, and is stopped
    // as blocked once it has become 0.00.
    const struct {
        const char* name;
        int contacto, tipo;
        const char* valor;
        bool allowZero, force;
        QString message, written;
    } rows[] = {
        {"zero", 501, duesfixture::Fixa, "0", false, false, modCode::Msg::ValorZero(), none},
        {"negative", 501, duesfixture::Fixa, "-5", false, false, modCode::Msg::ValorZero(), none},
        {"unknown type", 501, 99, "5", false, false, modCode::Msg::TipoDoc(), none},
        {"type without tipo_doc_id", 501, duesfixture::SemTipoDoc, "5", false, false, modCode::Msg::TipoDoc(), none},
        {"null doc_name", 501, duesfixture::NomeNulo, "5", false, false, modCode::Msg::TipoDoc(), none},
        {"no document type row", 501, duesfixture::SemDocTipo, "5", false, false, modCode::Msg::TipoDoc(), none},
        {"missing number counter", 501, duesfixture::SemContador, "5", false, false, modCode::Msg::Contador("91_no"), none},
        {"modality not subscribed", 504, duesfixture::Modalidade, "10", false, false, modCode::Msg::Modalidade(), none},
        {"modality forced", 504, duesfixture::Modalidade, "10", false, true, QString(), one},
        {"health plan", 501, duesfixture::Seguro, "5", false, false, modCode::Msg::PlanoSaude(), none},
        {"group flag", 501, duesfixture::Grupo, "5", false, false, modCode::Msg::Grupo(), none},
        {"group flag forced", 501, duesfixture::Grupo, "5", false, true, QString(), one},
        {"blocked -1", 501, duesfixture::Livre, "-1", true, false, modCode::Msg::Bloqueada(), none},
        {"rounds to zero", 501, duesfixture::Livre, "0.004", false, false, modCode::Msg::Bloqueada(), none},
        {"zero allowed", 501, duesfixture::Livre, "0", true, false, QString(), one},
        {"no rule", 501, duesfixture::SemRegra, "5", false, false, QString(), none},
        {"rule column is no column", 501, duesfixture::ColunaErrada, "5", false, false, QString(), none},
        {"member without contact", 599, duesfixture::Livre, "5", false, false, QString(), none},
        {"written", 501, duesfixture::Fixa, "25", false, false, QString(), one},
    };
    // The row name carries the backend in front, so one case can be run alone on one backend.
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")})
        for (const auto& r : rows)
            QTest::addRow("%s %s", qPrintable(b), r.name)
                << b << r.contacto << r.tipo << QString::fromLatin1(r.valor) << r.allowZero << r.force << r.message << r.written;
}

void TstQuotaEngine::messages()
{
    FRESH();
    QFETCH(int, contacto);
    QFETCH(int, tipo);
    QFETCH(QString, valor);
    QFETCH(bool, allowZero);
    QFETCH(bool, force);
    QFETCH(QString, message);
    QFETCH(QString, written);
    Call call;
    call.contacto = contacto;
    call.tipo = tipo;
    // The texts in the table are all numbers, which the unchecked dereference depends on.
    call.valor = *Currency::parse(valor);
    call.allowZero = allowZero;
    call.forceCreation = force;
    QCOMPARE(call.run(*m_c), message);
    // this-> is needed: the fetched column named written hides the member function in this scope.
    QCOMPARE(this->written(), written);
    // A type without a rule is reported through the prompter and not in the returned text, and
    // exactly one message is expected.
    if (tipo == duesfixture::SemRegra)
        QCOMPARE(m_prompter.p.messages(), QStringList{qv::QuotaText::SemIntervalo()});

    // A second quota of a single type for the month is refused (and skipped silently for a silent caller).
    if (message.isEmpty() && tipo == duesfixture::Fixa) {
        // Reached by the row "written" alone, the one Fixa case with an empty message. The
        // defaults of Call repeat that row's member, type and month, so this asks for the same
        // quota again.
        Call again;
        QCOMPARE(again.run(*m_c), modCode::Msg::Existe(3, 2011));
        // The same object can be run again because the refused call created no quota; silent
        // changes the answer to "" but still writes nothing.
        again.silent = true;
        QCOMPARE(again.run(*m_c), QString());
        QCOMPARE(this->written(), written);
    }
}

// A fault comes back in the call's result, with nothing of its month written: a type naming no column, no
// warehouse, a month out of range, a statement the database refuses (a document number taken already).
void TstQuotaEngine::faults_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("mes");
    QTest::addColumn<QString>("fault"); // "" for the database's own text
    QTest::addColumn<QString>("written");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::addRow("%s rule column is no column", qPrintable(b))
            << b << "" << int(duesfixture::ColunaErrada) << 3
            << QStringLiteral("A coluna \"nao_existe\" não existe na tabela tbAssociados.") << "0/0/0/100/500";
        QTest::addRow("%s no warehouse", qPrintable(b))
            << b << "warehouse" << int(duesfixture::Fixa) << 3
            << QStringLiteral("O armazém desta instalação (Armazem) não está definido.") << "0/0/0/100/500";
        QTest::addRow("%s month out of range", qPrintable(b))
            << b << "" << int(duesfixture::Fixa) << 13 << QStringLiteral("O mês ou o ano da quota não é válido.")
            << "0/0/0/100/500";
        // The expected text is empty because the wording belongs to the database. The counts are
        // those of the first quota, and 100/501 shows the document counter where the test put it
        // back and the line counter not moved by the failed month.
        QTest::addRow("%s document number taken", qPrintable(b))
            << b << "number" << int(duesfixture::Fixa) << 4 << "" << "1/1/1/100/501";
    }
}

void TstQuotaEngine::faults()
{
    FRESH();
    QFETCH(QString, setup);
    QFETCH(int, tipo);
    QFETCH(int, mes);
    QFETCH(QString, fault);
    QFETCH(QString, written);
    // A warehouse that is not a number is treated like one that is not set.
    if (setup == QLatin1String("warehouse"))
        modRegistry::DefinirValorString(MainKey(), QStringLiteral("Armazem"), QStringLiteral("x"));
    // The first quota takes document 100 and moves the counter to 101. Setting it back to 100
    // makes the next quota ask for an id already in use, so the insert itself fails, after the
    // engine's own checks have passed.
    if (setup == QLatin1String("number")) {
        Call first;
        QCOMPARE(first.run(*m_c), QString());
        QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbContadores SET contador = 100 WHERE nome = 'documento_main_id'")) >= 0);
    }
    Call call;
    call.tipo = tipo;
    call.mes = mes;
    // A fault is not one of the engine's messages: the text is empty and the outcome alone says
    // that the call failed.
    QCOMPARE(call.run(*m_c), QString());
    QVERIFY(call.result.outcome.failed());
    if (fault.isEmpty())
        QVERIFY(!call.result.outcome.message.isEmpty());
    else
        QCOMPARE(call.result.outcome.message, fault);
    QCOMPARE(this->written(), written);

    // The next call answers for itself: no fault of an earlier one comes with it.
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("Armazem"), QStringLiteral("1"));
    // 200 is clear of the ids used so far, so the follow-up call cannot meet the taken document
    // again. Month 5 avoids the single type's duplicate check.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbContadores SET contador = 200 WHERE nome = 'documento_main_id'")) >= 0);
    Call next;
    next.mes = 5;
    QCOMPARE(next.run(*m_c), QString());
    QVERIFY2(next.result.outcome.done(), qPrintable(next.result.outcome.message));
}

// A created month: quota, final document of one line, the number of its type, the income row, the callbacks;
// then an update rewrites the four values together and writes the month without a leading zero.
void TstQuotaEngine::createdMonth()
{
    FRESH();
    Form form;
    Call call;
    call.tipo = duesfixture::Rendimentos;
    // 60 is the price these incomes lead to: (1000 + 200) × 0.05. The engine receives it ready
    // made together with its parts, and the checks below look for both.
    call.valor = money("60");
    call.rend1 = money("1000");
    call.rend2 = money("200");
    call.taxa = money("0.05");
    call.frm = &form;
    call.allowZero = true;
    QCOMPARE(call.run(*m_c), QString());
    QVERIFY(call.quota > 0);
    // Shows that both callbacks ran: busy set the property, and written passed the id of the new
    // quota.
    QCOMPARE(form.MousePointer, 11);
    QCOMPARE(form.filled, QList<qint32>{call.quota});

    auto q = m_c->OpenRecordset(QStringLiteral("SELECT * FROM tbAssociados_Quotas WHERE quota_id = ?"), {call.quota});
    QVERIFY(q && !q->EOF_());
    // A quota is dated at midnight on the first day of its month, which is the date the clearing
    // of old quotas compares.
    QCOMPARE(q->Value(QStringLiteral("data")).toDateTime(), QDateTime(QDate(2011, 3, 1), QTime(0, 0)));
    QCOMPARE(q->Value(QStringLiteral("documento_main_id")).toInt(), 100);
    QCOMPARE(q->Value(QStringLiteral("armazem_id")).toInt(), 1);
    QCOMPARE(Currency::fromVariant(q->Value(QStringLiteral("valor"))), money("60"));
    QCOMPARE(Currency::fromVariant(q->Value(QStringLiteral("taxa"))), money("0.05"));
    auto d = m_c->OpenRecordset(QStringLiteral("SELECT * FROM tbDocumentos WHERE documento_main_id = 100 AND armazem_id = 1"));
    QVERIFY(d && !d->EOF_());
    // Document id and document number come from different counters: documento_main_id gives 100,
    // while the type's own 90_no gives 20 and stands at 21 afterwards.
    QCOMPARE(d->Value(QStringLiteral("documento_no")).toString(), QStringLiteral("20"));
    QCOMPARE(d->Value(QStringLiteral("finalizado")).toInt(), 1);
    // Condition 2 is the one marked predef in the fixture, and centre 7 comes from document type
    // 90.
    QCOMPARE(d->Value(QStringLiteral("cond_pag_id")).toInt(), 2);
    QCOMPARE(d->Value(QStringLiteral("centro_id")).toInt(), 7);
    QCOMPARE(d->Value(QStringLiteral("created_by")).toString(), QStringLiteral("ana"));
    QCOMPARE(d->Value(QStringLiteral("nome")).toString(), QStringLiteral("Ana Sócia"));
    QCOMPARE(d->Value(QStringLiteral("contribuinte")).toString(), QStringLiteral("501501501"));
    QVERIFY(qv::IsEmptyOrNull(d->Value(QStringLiteral("utilizador_id"))));
    QCOMPARE(Currency::fromVariant(d->Value(QStringLiteral("total"))), money("60"));
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT nome FROM tbDocumentos_Details WHERE documento_item_id = 500")).toString(),
             QStringLiteral("Quotização: Rendimentos, Ano 2011, Mês 03"));
    QCOMPARE(counter(QStringLiteral("90_no")), 21);
    // The incomes land in two places: the row of the month and the member's own row.
    QCOMPARE(value(QStringLiteral("SELECT rend1 FROM tbAssociados_Rendimentos WHERE contacto_id = 501")), money("1000"));
    QCOMPARE(value(QStringLiteral("SELECT rend2 FROM tbAssociados WHERE contacto_id = 501")), money("200"));
    // Nothing has been paid yet, so the debt equals the full value.
    QCOMPARE(value(QStringLiteral("SELECT divida FROM vwAssociados_Quotas")), money("60"));

    // The copy carries the quota id, so this run updates the quota above. It also carries the
    // form, which is how the check on filled can show that an update does not call back.
    Call upd = call;
    upd.valor = money("12.125");
    upd.mes = 4;
    QCOMPARE(upd.run(*m_c), QString());
    // The half cent is not rounded up: 12.125 becomes 12.12. The rounded value goes back to the
    // caller and is the same in the quota, the document and the line, so the three cannot drift
    // apart by a cent.
    QCOMPARE(upd.valor, money("12.12"));
    QCOMPARE(value(QStringLiteral("SELECT valor FROM tbAssociados_Quotas")), money("12.12"));
    QCOMPARE(value(QStringLiteral("SELECT total FROM tbDocumentos")), money("12.12"));
    QCOMPARE(value(QStringLiteral("SELECT preco FROM tbDocumentos_Details")), money("12.12"));
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT nome FROM tbDocumentos_Details")).toString(),
             QStringLiteral("Quotização: Rendimentos, Ano 2011, Mês 4"));
    // The update to month 4 changes the text of the line, but the date of the quota stays on 1
    // March.
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT data FROM tbAssociados_Quotas")).toDateTime().date(), QDate(2011, 3, 1));
    QCOMPARE(form.filled.size(), 1); // the update refreshes nothing

    // A signed document does not change.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbDocumentos SET hash = 'abc'")) >= 0);
    // The value returned by the previous run is replaced by 50, a real change, so the unchanged
    // total below proves the refusal.
    upd.valor = money("50");
    QCOMPARE(upd.run(*m_c), modCode::Msg::Assinado());
    QCOMPARE(value(QStringLiteral("SELECT total FROM tbDocumentos")), money("12.12"));
}

// A quota billed on a signed type is numbered in its warehouse's series and signed when it is written,
// through the one finalisation routine: warehouse 7 starts its own series at 1 while warehouse 1's goes on.
void TstQuotaEngine::signedSeries()
{
    FRESH();
    QProcess openssl;
    // Makes a throwaway RSA key for this run. The -traditional option asks openssl for the older
    // PKCS#1 text form of the key.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")});
    QVERIFY(openssl.waitForFinished(30000));
    const QString key = QString::fromLatin1(openssl.readAllStandardOutput());
    QVERIFY(qv::fiscal::StoreSigningKey(key));
    // Giving the document type an invoice type is what makes its documents signed; the fixture
    // inserts type 90 without one, so the other tests are not affected.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbDocumentos_Tipos SET invoice_type_id = 1 WHERE tipo_doc_id = 90")) >= 0);
    Call one;
    QCOMPARE(one.run(*m_c), QString());
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("Armazem"), QStringLiteral("7"));
    Call seven;
    // Type Fixa allows one quota per month for a member, so the second warehouse needs another
    // month to get a quota at all.
    seven.mes = 4;
    QCOMPARE(seven.run(*m_c), QString());
    // Put back before the checks, so that a failing check cannot leave warehouse 7 set.
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("Armazem"), QStringLiteral("1"));
    // Sorted by warehouse, so the first row is the document of warehouse 1 and the second that of
    // warehouse 7.
    auto d = m_c->OpenRecordset(QStringLiteral("SELECT armazem_id, documento_no, finalizado, hash, hash_in FROM tbDocumentos ORDER BY armazem_id"));
    QVERIFY(d && d->RecordCount() == 2);
    QCOMPARE(d->Value(1).toString(), QStringLiteral("20"));
    // The signed text names the document as type name, warehouse and number, followed by the total
    // with two decimals: "90_no 1/20" and 25.00.
    QVERIFY(d->Value(4).toString().contains(QStringLiteral(";90_no 1/20;25.00;")));
    QVERIFY(qv::fiscal::VerificarAssinatura(d->Value(4).toString(), d->Value(3).toString(), key));
    d->MoveNext();
    QCOMPARE(d->Value(0).toInt(), 7);
    QCOMPARE(d->Value(1).toString(), QStringLiteral("1"));
    QCOMPARE(d->Value(2).toInt(), 1);
    QVERIFY(d->Value(4).toString().contains(QStringLiteral(";90_no 7/1;25.00;")));
    QVERIFY(qv::fiscal::VerificarAssinatura(d->Value(4).toString(), d->Value(3).toString(), key));
    // Checks the series of warehouse 7 as a whole, where the checks above verify one signature at
    // a time.
    const qv::fiscal::ChainCheck check = qv::fiscal::VerifySeries(*m_c, 7, qv::fiscal::ReadDocumentType(*m_c, 90), key);
    QVERIFY2(check.ok, qPrintable(check.text()));
    // The counter moved from 20 to 21 for warehouse 1. The document of warehouse 7 took its number
    // from its own series and did not advance it.
    QCOMPARE(counter(QStringLiteral("90_no")), 21);
}

// 11/2011 to 15-02-2012: four quotas, each with its own document and number; a single type skips a month that
// has one already; the run is silent; a limit before the first month gives exactly one.
void TstQuotaEngine::runOfMonths()
{
    FRESH();
    Form form;
    // December exists before the run and holds document 100 with number 20. The run starts in
    // November and has to step over it.
    Call pre;
    pre.mes = 12;
    QCOMPARE(pre.run(*m_c), QString());
    Call call;
    call.ano = 2011;
    call.mes = 11;
    call.repetir = 1;
    call.repetirData = QDateTime(QDate(2012, 2, 15), QTime(10, 0));
    call.frm = &form;
    QCOMPARE(call.run(*m_c), QString());
    // The engine turned silent on by itself, which is why the occupied December produced no
    // message and the form was not called.
    QVERIFY(call.silent);
    QVERIFY(form.filled.isEmpty());
    auto rs = m_c->OpenRecordset(QStringLiteral("SELECT q.ano, q.mes, q.quota_id, q.documento_main_id, d.documento_no FROM "
                                                "tbAssociados_Quotas q JOIN tbDocumentos d ON d.armazem_id = q.armazem_id AND "
                                                "d.documento_main_id = q.documento_main_id ORDER BY q.ano, q.mes"));
    QStringList got;
    qint32 lastId = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
        got << QStringLiteral("%1-%2:%3:%4").arg(rs->Value(0).toInt()).arg(rs->Value(1).toInt()).arg(rs->Value(3).toInt())
                   .arg(rs->Value(4).toString());
        lastId = rs->Value(2).toInt();
    }
    // December keeps 100 and 20 from before the run. November, January and February take 101 to
    // 103 and 21 to 23 without a gap, so the skipped month used up neither an id nor a number.
    QCOMPARE(got, (QStringList{"2011-11:101:21", "2011-12:100:20", "2012-1:102:22", "2012-2:103:23"}));
    // After a run the call holds the id of the last quota created, here that of February 2012, the
    // last row in date order.
    QCOMPARE(call.quota, lastId);

    Call early;
    // Livre is not a single type and 2013 has no quotas yet, so the count of 1 depends on the
    // limit date alone.
    early.tipo = duesfixture::Livre;
    early.valor = money("8");
    early.ano = 2013;
    early.repetir = 1;
    early.repetirData = QDateTime(QDate(2012, 1, 1), QTime());
    QCOMPARE(early.run(*m_c), QString());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE ano = 2013")), 1);
}

// The call always brings 25, so an expected 25 means that the member's own price was not used:
// because of mutualidade 2, the switch being off, or a text that is not a number. A usable text
// replaces the 25, with comma or euro sign accepted and 12,125 rounded to 12.12.
void TstQuotaEngine::ownPrice_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("mutualidade");
    QTest::addColumn<int>("switchOn");
    QTest::addColumn<QString>("diverso2");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::addRow("%s own price", qPrintable(b)) << b << 1 << 1 << "12,125" << "12.12" << QString();
        QTest::addRow("%s euro text", qPrintable(b)) << b << 1 << 1 << "€ 12,50" << "12.5" << QString();
        QTest::addRow("%s health plan", qPrintable(b)) << b << 2 << 1 << "12,5" << "25" << QString();
        QTest::addRow("%s switch off", qPrintable(b)) << b << 1 << 0 << "12,5" << "25" << QString();
        QTest::addRow("%s not a number", qPrintable(b)) << b << 1 << 1 << "doze" << "25" << QString();
        // An own price of 0 is taken as a price and blocks the quota; it does not fall back to the
        // 25 of the call.
        QTest::addRow("%s blocked at zero", qPrintable(b)) << b << 1 << 1 << "0" << "0" << modCode::Msg::Bloqueada();
    }
}

void TstQuotaEngine::ownPrice()
{
    FRESH();
    QFETCH(int, mutualidade);
    QFETCH(int, switchOn);
    QFETCH(QString, diverso2);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados_Defs SET mutualidade = ?, no_diverso2_base_for_quotas = ?"),
                         {mutualidade, switchOn}) >= 0);
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso2 = ? WHERE contacto_id = 501"), {diverso2}) >= 0);
    Call call;
    QCOMPARE(call.run(*m_c), message);
    // The price is written back to the caller even when the quota is blocked, so the window can
    // show the value that was applied.
    QCOMPARE(call.valor, *Currency::parse(expected));
    if (message.isEmpty())
        QCOMPARE(value(QStringLiteral("SELECT total FROM tbDocumentos")), *Currency::parse(expected));
    else
        QCOMPARE(written(), QStringLiteral("0/0/0/100/500"));
}

// A quota of 30 of which 20 is paid cannot go below 20 unless the caller ignores the payments.
void TstQuotaEngine::updateBelowPaid()
{
    FRESH();
    Call call;
    call.valor = money("30");
    QCOMPARE(call.run(*m_c), QString());
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, finalizado) VALUES (1, 1, 1)")) >= 0);
    // Document 100 is the one the quota above was given, so this payment counts against it: 30 -
    // 20 leaves the debt of 10 checked below.
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, valor) "
                                        "VALUES (1, 1, 100, 1, 20)")) >= 0);
    QCOMPARE(value(QStringLiteral("SELECT divida FROM vwAssociados_Quotas")), money("10"));
    Call upd = call;
    upd.valor = money("15");
    // The lowest value allowed is what has been paid, 20, and the message shows it with a decimal
    // comma.
    QCOMPARE(upd.run(*m_c), modCode::Msg::Minimo(money("20")));
    QCOMPARE(modCode::Msg::Minimo(money("20")), QStringLiteral("Não é possivel gravar o registo, o valor mínimo da quota é 20,00."));
    QCOMPARE(value(QStringLiteral("SELECT valor FROM tbAssociados_Quotas")), money("30"));
    upd.valor = money("20");
    QCOMPARE(upd.run(*m_c), QString()); // exactly what was paid
    // The value is set again before each run because run() replaces it with the engine's answer.
    upd.valor = money("15");
    upd.ignorePagamentos = true;
    QCOMPARE(upd.run(*m_c), QString());
    QCOMPARE(value(QStringLiteral("SELECT valor FROM tbAssociados_Quotas")), money("15"));
}

// Rule 1 of type Fixa compares two dates of the member with the month billed, here 03/2011.
// Leaving at or before the first moment of the 1st excludes the month, and one second later it is
// billed. Joining counts up to midnight of the 28th, and from the 29th the month is not billed. An
// empty date stands for no date at all.
void TstQuotaEngine::ruleOne_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("rescisao");
    QTest::addColumn<QString>("socio");
    QTest::addColumn<bool>("written");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::addRow("%s left at midnight of the 1st", qPrintable(b)) << b << "2011-03-01 00:00:00" << "" << false;
        QTest::addRow("%s left later that day", qPrintable(b)) << b << "2011-03-01 00:00:01" << "" << true;
        QTest::addRow("%s joined at midnight of the 28th", qPrintable(b)) << b << "" << "2011-03-28 00:00:00" << true;
        QTest::addRow("%s joined on the 29th", qPrintable(b)) << b << "" << "2011-03-29 00:00:00" << false;
    }
}

void TstQuotaEngine::ruleOne()
{
    FRESH();
    QFETCH(QString, rescisao);
    QFETCH(QString, socio);
    QFETCH(bool, written);
    // An empty text becomes an invalid QVariant, which is bound as NULL, so the rule sees a member
    // without that date.
    auto date = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss")); };
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados SET data_rescisao = ?, data_socio = ? WHERE contacto_id = 501"),
                         {date(rescisao), date(socio)}) >= 0);
    Call call;
    // A month outside the rule is no error: the message is empty whether a quota was written or
    // not, and the row count tells the two apart.
    QCOMPARE(call.run(*m_c), QString());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), written ? 1 : 0);
}

// Inside the caller's transaction the engine commits nothing; a refused month writes nothing there either.
void TstQuotaEngine::callersTransaction()
{
    FRESH();
    QVERIFY(m_c->BeginTrans());
    Call call;
    QCOMPARE(call.run(*m_c), QString());
    Call refused;
    refused.tipo = duesfixture::SemContador;
    QCOMPARE(refused.run(*m_c), modCode::Msg::Contador(QStringLiteral("91_no")));
    // The refusal must leave the caller's transaction open. If the engine had rolled back, the
    // first quota would be missing from the counts below.
    QVERIFY(m_c->InTransaction());
    QCOMPARE(written(), QStringLiteral("1/1/1/101/501"));
    QVERIFY(m_c->RollbackTrans());
    // The counters return to 100 and 500 with the rows, which shows that they are moved inside the
    // caller's transaction and not in one of their own.
    QCOMPARE(written(), QStringLiteral("0/0/0/100/500"));
}

// What a run reads once serves its transaction only: the next transaction reads the type, its document type
// and the payment condition again; in one transaction each type keeps its own. The header's member fields are
// the members' view's.
void TstQuotaEngine::runCache()
{
    FRESH();
    modCode::RunCache cache;
    // Creates one quota through the shared cache and returns its id, or -1 when the engine answers
    // with a message.
    const auto month = [&](qint32 tipo, qint32 mes) {
        Call call;
        call.tipo = tipo;
        call.mes = mes;
        call.cache = &cache;
        const QString r = call.run(*m_c);
        return r.isEmpty() ? call.quota : -1;
    };
    // Reads one header column of a quota's document. The column name goes into the text because a
    // name cannot be bound; it comes from literals in this test.
    const auto of = [&](qint32 quota, const char* column) {
        return m_c->Scalar(QStringLiteral("SELECT d.%1 FROM tbAssociados_Quotas q JOIN tbDocumentos d ON d.documento_main_id = "
                                          "q.documento_main_id AND d.armazem_id = q.armazem_id WHERE q.quota_id = ?")
                               .arg(QLatin1String(column)),
                           {quota})
            .toString();
    };
    const auto line = [&](qint32 quota) {
        return m_c->Scalar(QStringLiteral("SELECT l.nome FROM tbAssociados_Quotas q JOIN tbDocumentos_Details l ON "
                                          "l.documento_main_id = q.documento_main_id AND l.armazem_id = q.armazem_id WHERE q.quota_id = ?"),
                           {quota})
            .toString();
    };
    // the header takes the member's fields as the members' view gives them: the default address, its postal code
    const auto header = [&](qint32 quota) {
        // A failed read gives an empty text here and in view(), and two empty texts would compare
        // as equal. The separate checks for the address text rule that out.
        auto rs = m_c->OpenRecordset(QStringLiteral("SELECT d.nome, d.morada, d.cod_postal, d.localidade, d.contribuinte FROM "
                                                    "tbAssociados_Quotas q JOIN tbDocumentos d ON d.documento_main_id = "
                                                    "q.documento_main_id AND d.armazem_id = q.armazem_id WHERE q.quota_id = ?"),
                                     {quota});
        QStringList l;
        for (int i = 0; rs && !rs->EOF_() && i < 5; ++i)
            l << rs->Value(i).toString();
        return l.join(u'|');
    };
    const auto view = [&] {
        auto rs = m_c->OpenRecordset(QStringLiteral("SELECT nome_union, morada, cod_postal, localidade, no_contribuinte FROM "
                                                    "vwAssociados_Completos WHERE contacto_id = 501"));
        QStringList l;
        for (int i = 0; rs && !rs->EOF_() && i < 5; ++i)
            l << rs->Value(i).toString();
        return l.join(u'|');
    };
    QVERIFY(m_c->Execute(QStringLiteral("DELETE FROM tbContactos_Moradas WHERE contacto_id = 501")) >= 0);
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbContactos_Moradas_Cpostais (codigo, localidade) VALUES ('1000-001', 'Lisboa')")) >= 0);
    // MAX takes the newest row when the postal code is present more than once.
    const QVariant postal = m_c->Scalar(QStringLiteral("SELECT MAX(cpostal_id) FROM tbContactos_Moradas_Cpostais WHERE codigo = '1000-001'"));
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, morada_default) "
                                        "VALUES (501, 'Rua Velha', '2000-002', 'Santarém', 0)")) >= 0);
    // The default address has both a link to the postal code table and texts of its own that say
    // something else, so the header shows which was used: 1000-001 and Lisboa while the link is
    // there, 9999-999 and Outra once it has been removed.
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal_id, cpostal, localidade_descrit, "
                                        "morada_default) VALUES (501, 'Rua Nova', ?, '9999-999', 'Outra', 1)"), {postal}) >= 0);
    QVERIFY(m_c->BeginTrans(qv::db::TransactionMode::AllOrNothing));
    // Two types share the cache in one transaction. Had the cache kept a single type, the second
    // line text would carry the name of the first.
    const qint32 fixa = month(duesfixture::Fixa, 3), livre = month(duesfixture::Livre, 3);
    QCOMPARE(header(fixa), view());
    QVERIFY(header(fixa).contains(QStringLiteral("|Rua Nova|1000-001|Lisboa|")));
    QVERIFY(fixa > 0 && livre > 0);
    QCOMPARE(line(fixa), QStringLiteral("Quotização: Fixa, Ano 2011, Mês 03"));
    QCOMPARE(line(livre), QStringLiteral("Quotização: Livre, Ano 2011, Mês 03"));
    QCOMPARE(month(duesfixture::Fixa, 3), -1); // the month's duplicate, in the same transaction
    QCOMPARE(of(fixa, "cond_pag_id"), QStringLiteral("2"));
    {
        // PostgreSQL: a further month of the run reads none of it again and sends no savepoint
        std::optional<qv::test::StatementLog> sent;
        // The log starts after the cache has been filled by the calls above, so it measures a
        // later month of the run and not the first reads.
        if (backend == QLatin1String("postgres"))
            sent.emplace(*m_c);
        // March is taken, so a further quota of this type needs another month.
        QVERIFY(month(duesfixture::Fixa, 5) > 0);
        if (sent) {
            QVERIFY2(sent->ok(), qPrintable(sent->error()));
            const QStringList run = sent->take();
            QCOMPARE(qv::test::StatementLog::overhead(run), QString());
            // the member's price, lock, duplicate and data, two numbers with the header and the line, the
            // finalisation's four (document, series number, document's number, series tip) and the quota
            QVERIFY2(run.size() <= 13, qPrintable(run.join(QLatin1Char('\n'))));
        }
    }
    QVERIFY(m_c->CommitTrans());

    // These changes fall between two transactions. The same cache object is used again afterwards,
    // so a value left over from the first transaction would show in the new document.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados_Quotas_Tipos SET descrit = 'Fixa nova' WHERE tipo_id = 1")) >= 0);
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbDocumentos_Tipos SET centro_id = 8 WHERE tipo_doc_id = 90")) >= 0);
    // With no condition marked as default the engine takes the lowest cond_pag_id, so the next
    // document must carry 1 instead of 2.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbCondicoes_Pagamento SET predef = 0")) >= 0);
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbContactos_Moradas SET cpostal_id = NULL WHERE contacto_id = 501")) >= 0);
    const QString firstCondition = m_c->Scalar(QStringLiteral("SELECT MIN(cond_pag_id) FROM tbCondicoes_Pagamento")).toString();
    QVERIFY(m_c->BeginTrans(qv::db::TransactionMode::AllOrNothing));
    // Each check below matches one change above: the type's name in the line, the centre of the
    // document type, the postal code text and the payment condition.
    const qint32 next = month(duesfixture::Fixa, 4);
    QVERIFY(next > 0);
    QCOMPARE(line(next), QStringLiteral("Quotização: Fixa nova, Ano 2011, Mês 04"));
    QCOMPARE(of(next, "centro_id"), QStringLiteral("8"));
    QCOMPARE(header(next), view());
    QVERIFY(header(next).contains(QStringLiteral("|Rua Nova|9999-999|Outra|")));
    QCOMPARE(of(next, "cond_pag_id"), firstCondition.isEmpty() ? QStringLiteral("0") : firstCondition);
    QVERIFY(m_c->CommitTrans());
    // The earlier document keeps centre 7: the change applies to new documents and does not reach
    // back.
    QCOMPARE(of(fixa, "centro_id"), QStringLiteral("7"));
    // Removes the addresses added by this test, so that later tests do not find them on member
    // 501.
    QVERIFY(m_c->Execute(QStringLiteral("DELETE FROM tbContactos_Moradas WHERE contacto_id = 501")) >= 0);
}

void TstQuotaEngine::incomes_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("before"); // existing month's row "rend1/rend2" (rend2 may be "null"), "" for none
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("r1");
    QTest::addColumn<QString>("r2");
    QTest::addColumn<QString>("after");  // the month's row afterwards, "" for none
    QTest::addColumn<QString>("r2back");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // An income of zero leaves the month without a row, and the second amount comes back as it
        // was given.
        QTest::addRow("%s zero income", qPrintable(b)) << b << "" << 0 << "0" << "150" << "" << "150";
        // flags chooses the operation: 1 adds, -1 subtracts and 0 replaces. Without a row the
        // start is zero, so subtracting 100 and 20 leaves -100/-20.
        QTest::addRow("%s first, subtracting", qPrintable(b)) << b << "" << -1 << "100" << "20" << "-100/-20" << "20";
        // The sign of an amount is dropped before it is used: 50 and -20 make 70, and 20 comes
        // back to the caller.
        QTest::addRow("%s adding", qPrintable(b)) << b << "500/50" << 1 << "100" << "-20" << "600/70" << "20";
        // A null stored amount counts as zero: 0 - 5 gives -5, and 500 - 10 gives 490.
        QTest::addRow("%s subtracting from null", qPrintable(b)) << b << "500/null" << -1 << "10" << "5" << "490/-5" << "5";
        QTest::addRow("%s replacing", qPrintable(b)) << b << "500/50" << 0 << "-300" << "0" << "300/0" << "0";
    }
}

void TstQuotaEngine::incomes()
{
    FRESH();
    QFETCH(QString, before);
    QFETCH(int, flags);
    QFETCH(QString, r1);
    QFETCH(QString, r2);
    QFETCH(QString, after);
    QFETCH(QString, r2back);
    if (!before.isEmpty()) {
        const QStringList v = before.split(QLatin1Char('/'));
        // The amounts are placed in the statement as text so that "null" becomes a real SQL NULL.
        QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES "
                                            "(501, '2024-12-01 00:00:00', %1, %2)").arg(v[0], v[1])) >= 0);
    }
    // A row outside the month's range, and a later one in it, stay as they are.
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES "
                                        "(501, '2025-01-01 00:00:00', 1, 1)")) >= 0);
    // This second row of December is there to show that the change goes to the earlier row of the
    // month and not to the last one.
    if (!before.isEmpty())
        QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES "
                                            "(501, '2024-12-31 23:00:00', 2, 2)")) >= 0);
    const modCode::IncomeResult done =
        modCode::UpdateRendimentosOn(*m_c, {501, 2024, 12, *Currency::parse(r1), *Currency::parse(r2), flags, true});
    QVERIFY(done.outcome.done());
    QCOMPARE(done.rend2, *Currency::parse(r2back));
    // The date limit leaves out both extra rows, so what remains is the row the call changed or
    // created, or none.
    auto rs = m_c->OpenRecordset(QStringLiteral("SELECT rend1, rend2, inprogress FROM tbAssociados_Rendimentos WHERE contacto_id = 501 "
                                                "AND data < '2024-12-31 00:00:00'"));
    if (after.isEmpty()) {
        QVERIFY(rs->EOF_());
        return;
    }
    QVERIFY(!rs->EOF_());
    const QStringList v = after.split(QLatin1Char('/'));
    QCOMPARE(Currency::fromVariant(rs->Value(0)), Currency::parse(v[0]));
    QCOMPARE(Currency::fromVariant(rs->Value(1)), Currency::parse(v[1]));
    QCOMPARE(rs->Value(2).toInt(), 1);
    // The member's row takes rend1 from the January 2025 row, the latest by date, even though the
    // call changed December 2024.
    QCOMPARE(value(QStringLiteral("SELECT rend1 FROM tbAssociados WHERE contacto_id = 501")), money("1")); // the newest row
}

// The removal's checks and writes: nothing paid; everything paid on open receipts (asked, those payments go too);
// a payment on a finalised receipt refuses; a signed document refuses; a payment without a receipt, or whose
// receipt row is missing, counts as finalised.
void TstQuotaEngine::removal()
{
    FRESH();
    // Six months of one type give documents 100 to 105, so the quota of month n has document 99 +
    // n; the statements below use those ids.
    for (int mes : {1, 2, 3, 4, 5, 6}) {
        Call call;
        call.mes = mes;
        QCOMPARE(call.run(*m_c), QString());
    }
    auto quota = [this](int mes) {
        return m_c->Scalar(QStringLiteral("SELECT quota_id FROM tbAssociados_Quotas WHERE mes = ?"), {mes}).toInt();
    };
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, finalizado) VALUES (1, 1, 0), (2, 1, 1)")) >= 0);
    // Document 101 is paid on open receipt 1 and 102 in part on finalised receipt 2. Document 104
    // is paid without a receipt, and 105 names receipt 7, which does not exist.
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, valor) "
                                        "VALUES (1, 1, 101, 1, 25), (1, 2, 102, 2, 5), (1, 3, 104, NULL, 25), (1, 4, 105, 7, 25)")) >= 0);
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbDocumentos SET hash = 'x' WHERE documento_main_id = 103")) >= 0);
    QCOMPARE(dues::CheckQuotaRemoval(*m_c, quota(1)).kind, dues::RemovalCheck::Plain);
    QCOMPARE(dues::CheckQuotaRemoval(*m_c, quota(2)).kind, dues::RemovalCheck::AskPayments);
    QCOMPARE(dues::CheckQuotaRemoval(*m_c, quota(3)).kind, dues::RemovalCheck::Refused);
    QCOMPARE(dues::CheckQuotaRemoval(*m_c, quota(4)).kind, dues::RemovalCheck::Signed);
    QCOMPARE(dues::CheckQuotaRemoval(*m_c, quota(5)).kind, dues::RemovalCheck::Refused);
    QCOMPARE(dues::CheckQuotaRemoval(*m_c, quota(6)).kind, dues::RemovalCheck::Refused);
    QCOMPARE(dues::CheckQuotaRemoval(*m_c, 99999).kind, dues::RemovalCheck::Nothing);
    // The signed quota is refused by RemoveQuota itself, not just by the check before it, so a
    // caller that skips the check cannot remove it.
    QVERIFY(!dues::RemoveQuota(*m_c, quota(4), false));

    QVERIFY(dues::RemoveQuota(*m_c, quota(1), false));
    // true includes the payment on the open receipt: one of the four payments goes with its quota,
    // which leaves the three counted below.
    QVERIFY(dues::RemoveQuota(*m_c, quota(2), true));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE documento_main_id IN (100, 101)")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Details WHERE documento_main_id IN (100, 101)")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos")), 3);
    // Six quotas were created and two removed; the signed one is still among the four.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 4);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Recibos")), 2); // receipts stay
}

// Old unpaid quotas of the chosen types up to a date; the date at 00:00 is in, later that day is not; partly paid,
// zero and signed quotas stay; payments on open receipts go, on finalised ones stay.
void TstQuotaEngine::clearing()
{
    FRESH();
    // Livre allows several quotas in a month, so the zero quota added below can share March with
    // one of these.
    for (int mes : {1, 2, 3, 4, 5}) {
        Call call;
        call.tipo = duesfixture::Livre;
        call.valor = money("10");
        call.mes = mes;
        QCOMPARE(call.run(*m_c), QString());
    }
    Call zero;
    zero.tipo = duesfixture::Livre;
    zero.valor = Currency();
    zero.allowZero = true;
    QCOMPARE(zero.run(*m_c), QString());
    Call other;
    QCOMPARE(other.run(*m_c), QString()); // type Fixa, not chosen
    // 100 Jan unpaid; 101 Feb: a cancelled payment on an open receipt and 0 on a finalised one; 102 Mar partly
    // paid; 103 Apr signed; 104 May dated 10:00 on the limit day.
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, finalizado) VALUES (1, 1, 0), (2, 1, 1)")) >= 0);
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, valor, anulado) "
                                        "VALUES (1, 1, 101, 1, 10, 1), (1, 2, 101, 2, 0, 0), (1, 3, 102, 2, 0.01, 0)")) >= 0);
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbDocumentos SET hash = 'x' WHERE documento_main_id = 103")) >= 0);
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados_Quotas SET data = '2011-05-01 10:00:00' WHERE mes = 5")) >= 0);
    const QDateTime upTo(QDate(2011, 5, 1), QTime(0, 0));
    const QList<qint32> types{duesfixture::Livre};
    // January and February qualify. The cent paid in March brings its debt to 9.99, below the
    // value of 10, and that is enough to keep the quota.
    QCOMPARE(dues::CountRemovable(*m_c, upTo, types), 2);
    // An invalid date selects nothing; it is not read as "no limit".
    QCOMPARE(dues::CountRemovable(*m_c, QDateTime(), types), 0);
    int advanced = 0;
    QCOMPARE(dues::RemoveUnpaid(*m_c, upTo, types, [&] { ++advanced; }), 2);
    QCOMPARE(advanced, 2);
    // Seven quotas were created, the five months, the zero one and the Fixa one, and two were
    // removed.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 5);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE documento_main_id IN (100, 101)")), 0);
    // The ids 1, 2 and 3 add up to 6, so a sum of 5 means that payment 1, on the open receipt, is
    // the one that went. Payment 2 stays although its document has been removed.
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT SUM(pag_id) FROM tbDocumentos_Pagamentos")).toInt(), 5); // 2 and 3 stay
}

// A new receipt and a payment of divida × peso settle the document; a settled one is refused; a given receipt takes
// the payment; a missing counter and another warehouse are refused, a payment that cannot be written fails, and
// none of them writes anything.
void TstQuotaEngine::settlement()
{
    FRESH();
    for (int mes : {1, 2}) {
        Call call;
        call.valor = money("12.5");
        call.mes = mes;
        QCOMPARE(call.run(*m_c), QString());
    }
    const qint32 q1 = m_c->Scalar(QStringLiteral("SELECT quota_id FROM tbAssociados_Quotas WHERE mes = 1")).toInt();
    const qint32 q2 = m_c->Scalar(QStringLiteral("SELECT quota_id FROM tbAssociados_Quotas WHERE mes = 2")).toInt();
    dues::QuotaDocument d = dues::ReadQuotaDocument(*m_c, q1);
    QCOMPARE(d.state, dues::QuotaDocument::Open);
    QCOMPARE(d.divida, money("12.5"));
    // 0 asks for a new receipt. The variable is used through the refusals and the failure below,
    // and must still be 0 when the payment finally succeeds.
    qint32 recibo = 0;
    // The quota's document belongs to warehouse 1, so a receipt in warehouse 2 is refused before a
    // counter moves.
    qv::Outcome paid = dues::RecordPayment(*m_c, QStringLiteral("ana"), d, recibo, 2);
    QVERIFY(paid.refused());
    QCOMPARE(paid.message, dues::Msg::OutroArmazem());
    // Renaming the row makes the counter missing without losing its value of 40, which the later
    // checks need.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbContadores SET nome = 'pag_x' WHERE nome = 'pag_id'")) >= 0);
    paid = dues::RecordPayment(*m_c, QStringLiteral("ana"), d, recibo, 1);
    QVERIFY(paid.refused());
    QCOMPARE(paid.message, dues::Msg::ContadorPagamento(QStringLiteral("pag_id")));
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbContadores SET nome = 'pag_id' WHERE nome = 'pag_x'")) >= 0);
    // the payments' table cannot be written: a failure with the database's text, the receipt and counters undone
    QVERIFY(m_c->Execute(QStringLiteral("ALTER TABLE tbDocumentos_Pagamentos RENAME TO tbDocumentos_Pagamentos_Fora")) >= 0);
    paid = dues::RecordPayment(*m_c, QStringLiteral("ana"), d, recibo, 1);
    // The table gets its name back before the result is checked, because a failing check returns
    // at once and would leave the database without it.
    QVERIFY(m_c->Execute(QStringLiteral("ALTER TABLE tbDocumentos_Pagamentos_Fora RENAME TO tbDocumentos_Pagamentos")) >= 0);
    QVERIFY(paid.failed());
    QVERIFY(!paid.message.isEmpty());
    // The caller's receipt number is untouched by the failure, and both counters still hold 30 and
    // 40. The receipt was therefore undone together with the payment that could not be written.
    QCOMPARE(recibo, 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Recibos")), 0);
    QCOMPARE(counter(QStringLiteral("recibo_id")), 30);
    QCOMPARE(counter(QStringLiteral("pag_id")), 40);

    QVERIFY(dues::RecordPayment(*m_c, QStringLiteral("ana"), d, recibo, 1).done());
    QCOMPARE(recibo, 30);
    QCOMPARE(counter(QStringLiteral("recibo_id")), 31);
    QCOMPARE(counter(QStringLiteral("pag_id")), 41);
    // 12.5 is the debt times the document's weight: 12.5 × 1, as type 90 has peso 1.
    QCOMPARE(value(QStringLiteral("SELECT valor FROM tbDocumentos_Pagamentos WHERE pag_id = 40")), money("12.5"));
    QCOMPARE(value(QStringLiteral("SELECT divida FROM vwAssociados_Quotas WHERE mes = 1")), Currency());
    // The document has to be read again to see this: the copy in d still says Open with a debt of
    // 12.5.
    QCOMPARE(dues::ReadQuotaDocument(*m_c, q1).state, dues::QuotaDocument::Settled);
    QVERIFY(dues::ReceiptIsOpen(*m_c, 30, 1));
    qint32 r = 0, w = 0;
    QVERIFY(dues::ReceiptByMasterId(*m_c, m_c->Scalar(QStringLiteral("SELECT recibo_master_id FROM vwDocumentos_Recibos")).toLongLong(), r, w));
    QCOMPARE(r, 30);
    QCOMPARE(w, 1);

    d = dues::ReadQuotaDocument(*m_c, q2);
    // r holds 30 from the lookup above, so this payment joins the existing receipt. Were it 0, a
    // second receipt would be created.
    QVERIFY(dues::RecordPayment(*m_c, QStringLiteral("ana"), d, r, 1).done());
    QCOMPARE(r, 30);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE recibo_id = 30")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM vwAssociados_Quotas WHERE divida <= 0.0099")), 2);
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbDocumentos_Recibos SET finalizado = 1")) >= 0);
    QVERIFY(!dues::ReceiptIsOpen(*m_c, 30, 1));
}

// Four PostgreSQL clients create quotas at once: distinct ids, consecutive numbers; two writing the same month of
// a single type get one quota.
void TstQuotaEngine::concurrentClients()
{
    // The test has no data rows, so it names its backend itself and cannot use the macro, which
    // fetches a column.
    if (!fresh(QStringLiteral("postgres")))
        QSKIP("PostgreSQL is not available");
    const qv::db::ConnectionValues values = m_dbs[QStringLiteral("postgres")]->values();
    std::vector<std::thread> clients;
    // Each thread appends to its own list, so the lists need no lock; they are read after the
    // join.
    QStringList results[4];
    for (int k = 0; k < 4; ++k)
        clients.emplace_back([&, k] {
            // Each client opens a connection of its own, since the competition between separate
            // sessions is what is being tested. A client that cannot connect returns with an empty
            // list, and the comparison after the join reports it, because the test macros are not
            // used inside the threads.
            qv::db::Connection c;
            if (!c.Open(values))
                return;
            for (int i = 0; i < 5; ++i) {
                Call call;
                call.tipo = duesfixture::Livre;
                call.valor = money("8");
                // The year depends on the client, so these quotas never collide and all twenty
                // must be written.
                call.ano = 2020 + k;
                call.mes = i + 1;
                results[k] << call.run(c);
                Call same; // every client writes 06/2030 of the single type
                same.ano = 2030;
                same.mes = 6;
                // silent makes the refusal of an existing month come back as "", so the nineteen
                // calls that lose give the same answer as the one that wins.
                same.silent = true;
                results[k] << same.run(c);
            }
            c.Close();
        });
    for (auto& t : clients)
        t.join();
    // Ten empty answers per client: five rounds with two calls each.
    for (const QStringList& r : results)
        QCOMPARE(r, QStringList(10, QString()));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE ano = 2030")), 1);
    // 4 clients × 5 months gives 20, plus the one shared quota of 06/2030.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 21);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT documento_main_id) FROM tbAssociados_Quotas")), 21);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT documento_no) FROM tbDocumentos")), 21);
    // Numbers 20 to 40 are 21 values for 21 documents, so with the distinct count above there is
    // neither a duplicate nor a gap. The cast is needed because the number is read as text
    // elsewhere, and text would not sort by value.
    QCOMPARE(count(QStringLiteral("SELECT MIN(CAST(documento_no AS INTEGER)) FROM tbDocumentos")), 20);
    QCOMPARE(count(QStringLiteral("SELECT MAX(CAST(documento_no AS INTEGER)) FROM tbDocumentos")), 40);
    // 100 + 21: the calls that found the month already written did not use up an id.
    QCOMPARE(counter(QStringLiteral("documento_main_id")), 121);
}

// What the dues windows show, read through the engine.
void TstQuotaEngine::reads()
{
    QFETCH(QString, backend);
    if (!fresh(backend))
        QSKIP("PostgreSQL not available");
    auto types = dues::OpenQuotaTypes(*m_c);
    QVERIFY2(types, qPrintable(m_c->LastErrorText()));
    QCOMPARE(qint64(types->RecordCount()), count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas_Tipos")));
    QCOMPARE(dues::EventQuotaValue(*m_c, 1).value_or(QVariant()).toInt(), 10); // Natação bills quota type 3
    QVERIFY(!dues::EventQuotaValue(*m_c, 2)); // Ginásio bills none
    // Inserted directly and without a document, since this read needs nothing but the quota's own
    // row.
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbAssociados_Quotas (quota_id, contacto_id, tipo_id, ano, mes) "
                                        "VALUES (9001, 501, 1, 2024, 3)")) == 1);
    QCOMPARE(dues::QuotaMember(*m_c, 9001).toInt(), 501);
    QVERIFY(qv::IsEmptyOrNull(dues::QuotaMember(*m_c, 9002)));
}

// What the quota dialog loads and prices from: the types by name and the proposed one, the quota with its
// balance and member, the member's own value, a modality's rate, the incomes of a month and the last month.
void TstQuotaEngine::dialogReads()
{
    QFETCH(QString, backend);
    if (!fresh(backend))
        QSKIP("PostgreSQL not available");
    // Returns an invalid value for a failed read as well as for an empty one, so the comparisons
    // below fail in both cases.
    auto first = [](const qv::db::RecordsetPtr& rs, int column) { return rs && !rs->EOF_() ? rs->Value(column) : QVariant(); };
    QCOMPARE(first(m_c->OpenRecordset(dues::QuotaTypesQuery()), 1).toString(), QStringLiteral("Coluna errada"));
    QCOMPARE(dues::DefaultQuotaType(*m_c).toInt(), 1);
    auto type = dues::OpenQuotaType(*m_c, 3);
    QVERIFY(type && !type->EOF_());
    QCOMPARE(type->Value(QStringLiteral("campo_intervalo")).toString(), QStringLiteral("evento_id"));
    // An unknown type gives an open recordset at its end and not a null pointer, which is kept for
    // a failed read.
    QVERIFY(dues::OpenQuotaType(*m_c, 99) && dues::OpenQuotaType(*m_c, 99)->EOF_());

    QCOMPARE(dues::MemberOwnQuota(*m_c, 501).toString(), QStringLiteral("€ 12,00"));
    QVERIFY(qv::IsEmptyOrNull(dues::MemberOwnQuota(*m_c, 503)));
    QVERIFY(qv::IsEmptyOrNull(dues::MemberOwnQuota(*m_c, 9999)));
    QCOMPARE(dues::ModalityRate(*m_c, 3, 501).value_or(QVariant()).toInt(), 15); // Natação, subscribed
    QVERIFY(!dues::ModalityRate(*m_c, 3, 502));                                // not subscribed
    QVERIFY(!dues::ModalityRate(*m_c, 1, 501));                                // no modality bills type 1
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbContactos_Eventos SET activado = 0 WHERE contacto_id = 501 AND evento_id = 1")) == 1);
    QVERIFY(!dues::ModalityRate(*m_c, 3, 501)); // the subscription ended

    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados SET rend1 = 700, rend2 = 50 WHERE contacto_id = 501")) == 1);
    QCOMPARE(first(dues::OpenMemberIncomes(*m_c, 501), 0).toInt(), 700);
    // The two February rows are inserted with the later one first, so the order 810, 820 must come
    // from the query. The row of 1 March and the one of member 502 must both stay out.
    for (const char* row : {"(501, '2024-02-29 23:59:59', 820, 1)", "(501, '2024-02-01 00:00:00', 810, 2)",
                            "(501, '2024-03-01 00:00:00', 830, 3)", "(502, '2024-02-10 00:00:00', 900, 4)"})
        QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES %1")
                                 .arg(QLatin1String(row)))
                == 1);
    auto month = dues::OpenMonthIncomes(*m_c, 501, 2024, 2);
    QVERIFY2(month, qPrintable(m_c->LastErrorText()));
    QStringList incomes;
    // Cuts off the decimals, so that the comparison does not depend on how a backend writes the
    // amount as text.
    for (; !month->EOF_(); month->MoveNext())
        incomes << month->Value(0).toString().section(QLatin1Char('.'), 0, 0);
    QCOMPARE(incomes, QStringList({QStringLiteral("810"), QStringLiteral("820")}));

    // The quota of 2025/1 belongs to type 2. It is later than 2024/12, so the answer for type 1
    // would be wrong if the type were ignored.
    for (const char* q : {"(9001, 501, 1, 2024, 3, 25)", "(9002, 501, 1, 2024, 12, 25)", "(9003, 501, 2, 2025, 1, 25)"})
        QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbAssociados_Quotas (quota_id, contacto_id, tipo_id, ano, mes, valor) VALUES %1")
                                 .arg(QLatin1String(q)))
                == 1);
    auto last = dues::OpenLastQuotaMonth(*m_c, 501, 1);
    QVERIFY(last && !last->EOF_());
    QCOMPARE(QStringLiteral("%1/%2").arg(last->Value(QStringLiteral("max_ano")).toInt()).arg(last->Value(QStringLiteral("max_mes")).toInt()),
             QStringLiteral("2024/12"));
    // Without a chosen type the read still succeeds and is empty, so the dialog can tell "nothing
    // billed" from a failure.
    QVERIFY(dues::OpenLastQuotaMonth(*m_c, 501, QVariant()) && dues::OpenLastQuotaMonth(*m_c, 501, QVariant())->EOF_());
    QCOMPARE(first(dues::OpenQuota(*m_c, 9002), 0).toInt(), 9002);
    auto balance = dues::OpenQuotaBalance(*m_c, 9002);
    QVERIFY(balance && !balance->EOF_());
    QCOMPARE(Currency::fromVariant(balance->Value(0)), std::optional<Currency>(money("25")));
    QCOMPARE(Currency::fromVariant(balance->Value(1)), std::optional<Currency>(money("25"))); // no document: all owed
    auto holder = dues::OpenQuotaHolder(*m_c, 501);
    QVERIFY(holder && !holder->EOF_());
    QCOMPARE(holder->Value(0).toString(), QStringLiteral("Ana Sócia"));
    QCOMPARE(holder->Value(1).toString(), QStringLiteral("E-1"));
    // With no type marked predef there is nothing to propose: the result is an invalid value and
    // not the lowest id.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados_Quotas_Tipos SET predef = 0")) > 0);
    QVERIFY(!dues::DefaultQuotaType(*m_c).isValid());
}

// The moc file has to be included after this line because the classes with Q_OBJECT are declared
// in this source file and not in a header.
QTEST_MAIN(TstQuotaEngine)
#include "tst_quotaengine.moc"
