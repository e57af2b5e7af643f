// The member record's reads and writes beside the member's row, on both backends: the kind conversions, the
// quota tab's list and range, a modality's quota value, the cause flag, the lookup lists, the rows handed to
// other components and the removal of the member row.
#include "connection.h"
#include "memberfixture.h"
#include "prompter.h"
#include "recordreads.h"
#include "testsupport.h"
#include <QtTest>

using namespace qv::membership;

// Each backend gets one database, opened in initTestCase and shared by the tests; isolation comes
// from fresh, which lays the fixture down again for every data row. A test may therefore leave its
// own changes behind, but must start with FRESH.
class TstRecordReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void conversions_data();
    void conversions();
    void quotaList_data();
    void quotaList();
    void lookupsAndFlags_data() { qv::test::AddBackendRows(); }
    void lookupsAndFlags();
    void rowsAndRemoval_data() { qv::test::AddBackendRows(); }
    void rowsAndRemoval();

private:
    // Returns a pointer that m_dbs goes on owning, or nullptr when the backend has no database or
    // a fixture statement fails.
    qv::db::Connection* fresh(const QString& backend);
    qv::test::SandboxDirs m_dirs;
    // Keyed by backend name. A missing key means the backend was not set up, and fresh answers
    // that with nullptr.
    std::map<QString, std::unique_ptr<qv::test::TestDatabase>> m_dbs;
    qv::test::ScopedPrompter m_prompter;
};

void TstRecordReads::initTestCase()
{
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Without a server no entry is made for postgres. Its data rows still exist, and FRESH
        // turns each of them into a skip rather than a failure.
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        auto d = std::make_unique<qv::test::TestDatabase>(b);
        // QVERIFY2 leaves the function on failure, so a database that did not open is never stored
        // in m_dbs.
        QVERIFY2(d->ok(), qPrintable(d->error()));
        m_dbs[b] = std::move(d);
    }
}

void TstRecordReads::cleanupTestCase()
{
    m_dbs.clear();
}

/** The member fixture, three quota types (Natação bills type 3) and four quotas of Ana's over two years. */
qv::db::Connection* TstRecordReads::fresh(const QString& backend)
{
    auto it = m_dbs.find(backend);
    if (it == m_dbs.end())
        return nullptr;
    qv::db::Connection& c = it->second->connection();
    // An empty text means success here; the text also serves as the stop flag for the statements
    // below.
    QString e = memberfixture::Apply(c, QStringLiteral("ana"));
    // The quotas are deleted before the types they refer to. Ana's quotas go in out of order
    // (February, then type 2 of January, then type 1), so a list that merely kept insertion order
    // would fail the comparison. The last row belongs to member 502 and falls inside 2024, which
    // shows that the list keeps to one member.
    const QStringList more{
        QStringLiteral("DELETE FROM tbAssociados_Quotas"), QStringLiteral("DELETE FROM tbAssociados_Quotas_Tipos"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, quota_valor) VALUES (1, 'Sindical', 5)"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, quota_valor) VALUES (2, 'Anual', 60)"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, quota_valor) VALUES (3, 'Natação', 12.5)"),
        QStringLiteral("UPDATE tbContactos_Eventos_Tipos SET tipo_quota_id = 3 WHERE evento_id = 1"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor) VALUES "
                       "(501, '2024-02-01 00:00:00', 2024, 2, 1, 5)"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor) VALUES "
                       "(501, '2024-01-01 00:00:00', 2024, 1, 2, 60)"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor) VALUES "
                       "(501, '2024-01-31 00:00:00', 2024, 1, 1, 5)"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor) VALUES "
                       "(501, '2026-03-01 00:00:00', 2026, 3, 1, 5)"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor) VALUES "
                       "(502, '2024-01-15 00:00:00', 2024, 1, 1, 5)")};
    // After the first failure e is no longer empty, so the remaining statements are passed over
    // and the warning names the one that failed.
    for (const QString& st : more)
        if (e.isEmpty() && c.Execute(st) < 0)
            e = st + QStringLiteral(": ") + c.LastErrorText();
    if (!e.isEmpty())
        qWarning("%s", qPrintable(e));
    m_prompter.p.clear();
    return e.isEmpty() ? &c : nullptr;
}

// This has to be a macro: QSKIP and QFAIL return from the function they stand in, so inside a
// helper they would end only the helper and the test would run on with a null pointer. It also
// declares the connection under the name the test chose.
#define FRESH(c, backend)                                                                                                      \
    qv::db::Connection* c = fresh(backend);                                                                                  \
    if (!c) {                                                                                                                  \
        if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                          \
            QSKIP("PostgreSQL not available");                                                                               \
        QFAIL("fixture");                                                                                                     \
    }

// A conversion adds the kind's row only when missing and sets genero_id; a person needs a name.
void TstRecordReads::conversions_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("toPerson");
    QTest::addColumn<int>("id");
    // 0 means converted and 1 means refused for want of a name. The organisation rows carry 0 but
    // never compare it, since ConvertToOrganisation returns a bool.
    QTest::addColumn<int>("outcome"); // PersonConversion
    QTest::addColumn<int>("genero");
    QTest::addColumn<QString>("nome"); // the person's nome after it ("" for an organisation)
    for (const char* b : {"sqlite", "postgres"}) {
        const QString be = QString::fromLatin1(b);
        QTest::addRow("%s: a person made an organisation", b) << be << false << 501 << 0 << 2 << "";
        QTest::addRow("%s: an organisation made one again", b) << be << false << 503 << 0 << 2 << "";
        // The new person takes its nome from the contact's nome_union.
        QTest::addRow("%s: an organisation made a person", b) << be << true << 503 << 0 << 1 << "Clube Exemplo, Lda.";
        // Ana's nome_union is "Ana Sócia" while her person row says "Ana". Expecting "Ana" proves
        // that an existing row is not overwritten from the contact.
        QTest::addRow("%s: a person keeps its own row", b) << be << true << 501 << 0 << 1 << "Ana";
        // genero_id stays at the 2 it was inserted with, and no person row may appear.
        QTest::addRow("%s: no name, nothing written", b) << be << true << 507 << 1 << 2 << "";
    }
}

void TstRecordReads::conversions()
{
    QFETCH(QString, backend);
    QFETCH(bool, toPerson);
    QFETCH(int, id);
    QFETCH(int, outcome);
    QFETCH(int, genero);
    QFETCH(QString, nome);
    FRESH(c, backend);
    // Contact 507 has a null nome_union, which is the case the refused conversion needs.
    QVERIFY(c->Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id) VALUES (507, NULL, 2)")) >= 0);
    QString error;
    if (toPerson)
        QCOMPARE(static_cast<int>(ConvertToPerson(*c, id, &error)), outcome);
    else
        QVERIFY2(ConvertToOrganisation(*c, id, &error), qPrintable(error));
    // This holds for the refused conversion too: a missing name is reported through the outcome,
    // and the error text stays empty.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(c->Scalar(QStringLiteral("SELECT genero_id FROM tbContactos WHERE contacto_id = ?"), {id}).toInt(), genero);
    const QString table = toPerson ? QStringLiteral("tbContactos_Singulares") : QStringLiteral("tbContactos_Institucionais");
    const int rows = c->Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE contacto_id = ?").arg(table), {id}).toInt();
    // Exactly one row covers both directions of the rule: a missing row was added and an existing
    // one was not doubled. A refusal must leave none.
    QCOMPARE(rows, outcome == 1 ? 0 : 1);
    if (toPerson && outcome == 0)
        QCOMPARE(c->Scalar(QStringLiteral("SELECT nome FROM tbContactos_Singulares WHERE contacto_id = ?"), {id}).toString(), nome);
}

// The quota tab: a whole-day range, one type or all, by year, month and type id; one quota's row; the last year.
void TstRecordReads::quotaList_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // An invalid QVariant asks for every type; a valid one holds the type id.
    QTest::addColumn<QVariant>("tipo");
    QTest::addColumn<QString>("rows"); // ano/mes/tipo of each row
    for (const char* b : {"sqlite", "postgres"}) {
        const QString be = QString::fromLatin1(b);
        // Within January type 1 (Sindical) comes before type 2 (Anual). Ordering by the type's
        // name would put Anual first, so this row pins the order to the id.
        QTest::addRow("%s: the year, every type", b) << be << QDate(2024, 1, 1) << QDate(2024, 12, 31) << QVariant()
                                                    << "2024/1/Sindical 2024/1/Anual 2024/2/Sindical";
        QTest::addRow("%s: one type", b) << be << QDate(2024, 1, 1) << QDate(2026, 12, 31) << QVariant(1)
                                        << "2024/1/Sindical 2024/2/Sindical 2026/3/Sindical";
        // The range starts on 31 January and ends on 1 February, the very days of two quotas. Both
        // must be listed, while the Anual quota of 1 January falls out.
        QTest::addRow("%s: both ends count", b) << be << QDate(2024, 1, 31) << QDate(2024, 2, 1) << QVariant()
                                               << "2024/1/Sindical 2024/2/Sindical";
        QTest::addRow("%s: none in range", b) << be << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QVariant() << "";
    }
}

void TstRecordReads::quotaList()
{
    QFETCH(QString, backend);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QVariant, tipo);
    QFETCH(QString, rows);
    FRESH(c, backend);
    auto rs = OpenQuotaList(*c, 501, from, to, tipo);
    QVERIFY2(rs, qPrintable(c->LastErrorText()));
    QStringList got;
    QVariant firstId;
    for (; !rs->EOF_(); rs->MoveNext()) {
        got << QStringLiteral("%1/%2/%3").arg(rs->Value(QStringLiteral("ano")).toString(), rs->Value(QStringLiteral("mes")).toString(),
                                               rs->Value(QStringLiteral("tipo")).toString());
        // Only the first row's id is kept, to be read again on its own below.
        if (!firstId.isValid())
            firstId = rs->Value(QStringLiteral("quota_id"));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), rows);
    // The empty range leaves firstId invalid, so there is no single row to look up.
    if (firstId.isValid()) {
        auto one = OpenQuotaListRow(*c, firstId.toInt());
        QVERIFY(one && !one->EOF_());
        QCOMPARE(one->Value(QStringLiteral("nome_union")).toString(), QStringLiteral("Ana Sócia"));
        // Sections 0 to 1 of "2024/1/Sindical" give "2024/1", the year and month that the single
        // row must repeat.
        QCOMPARE(QStringLiteral("%1/%2").arg(one->Value(QStringLiteral("ano")).toString(), one->Value(QStringLiteral("mes")).toString()),
                 got.first().section(QLatin1Char('/'), 0, 1));
    }
    QCOMPARE(LastQuotaYear(*c, 501), std::optional<int>(2026));
    // Contact 503 has no quotas. The answer is then a real 0, not an empty optional.
    QCOMPARE(LastQuotaYear(*c, 503), std::optional<int>(0));
}

// The cause flag, a modality's quota value and the lookup lists by descrit.
void TstRecordReads::lookupsAndFlags()
{
    QFETCH(QString, backend);
    FRESH(c, backend);
    QString error;
    QCOMPARE(SituationNeedsCause(*c, 2, &error), std::optional<bool>(true));
    QCOMPARE(SituationNeedsCause(*c, 1, &error), std::optional<bool>(false));
    // Id 99 must give a definite false, again not an empty optional, and without an error text.
    QCOMPARE(SituationNeedsCause(*c, 99, &error), std::optional<bool>(false));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Modality 1 leads to quota type 3 through the tipo_quota_id set in fresh, hence 12.5.
    auto q = OpenModalityQuota(*c, 1);
    QVERIFY(q && !q->EOF_());
    QCOMPARE(q->Value(QStringLiteral("quota_valor")).toDouble(), 12.5);
    auto none = OpenModalityQuota(*c, 2);
    // A modality without a quota value yields an open recordset with no rows. A null recordset
    // would mean that the query itself failed, so the two are checked apart.
    QVERIFY(none && none->EOF_());
    auto types = c->OpenRecordset(LookupListQuery(QStringLiteral("tbAssociados_Quotas_Tipos")));
    QVERIFY2(types, qPrintable(c->LastErrorText()));
    QStringList names;
    for (; !types->EOF_(); types->MoveNext())
        names << types->Value(QStringLiteral("descrit")).toString();
    // The order is by descrit; by id it would be Sindical, Anual, Natação.
    QCOMPARE(names, QStringList({QStringLiteral("Anual"), QStringLiteral("Natação"), QStringLiteral("Sindical")}));
    // For these tables the test asks only that the query opens; their contents are not compared.
    for (const char* t : {"tbAssociados_Empresas", "tbAssociados_Bases", "tbAssociados_Categorias", "tbAssociados_Situacoes_Laborais",
                          "tbAssociados_Modos_Pagamentos", "tbAssociados_Equipamentos"})
        QVERIFY2(c->OpenRecordset(LookupListQuery(QLatin1String(t))), t);
}

// The rows other components get, and the member row's removal inside the caller's transaction.
void TstRecordReads::rowsAndRemoval()
{
    QFETCH(QString, backend);
    FRESH(c, backend);
    auto client = OpenClientRow(*c, 501);
    QVERIFY2(client && !client->EOF_(), qPrintable(c->LastErrorText()));
    // Contact 502 gives an empty recordset rather than a null one.
    QVERIFY(OpenClientRow(*c, 502) && OpenClientRow(*c, 502)->EOF_());
    auto contact = OpenContactRow(*c, 503);
    QVERIFY(contact && !contact->EOF_());
    QCOMPARE(contact->Value(QStringLiteral("nome_union")).toString(), QStringLiteral("Clube Exemplo, Lda."));
    auto member = OpenMemberRow(*c, 501);
    QVERIFY(member && !member->EOF_());
    QCOMPARE(member->Value(QStringLiteral("no_socio")).toString(), QStringLiteral("7"));
    QString error;
    {
        // The transaction is left without commit, so its destructor rolls back. The row is back
        // afterwards only if RemoveMemberRow does not commit on its own, which leaves the decision
        // with the caller.
        qv::db::Transaction t(*c);
        QVERIFY2(RemoveMemberRow(*c, 502, &error), qPrintable(error));
    } // rolled back
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = 502")).toInt(), 1);
    {
        qv::db::Transaction t(*c);
        QVERIFY2(RemoveMemberRow(*c, 502, &error), qPrintable(error));
        QVERIFY(t.commit());
    }
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = 502")).toInt(), 0);
    // Three other members remain, so the delete touched 502 alone.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados")).toInt(), 3);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here after
// the declaration.
QTEST_MAIN(TstRecordReads)
#include "tst_recordreads.moc"
