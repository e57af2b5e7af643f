// The mutual fund's engine on both backends: the number drawn at the tick (digits alone count, 64-bit, the
// former number kept), the save of the subscription, the income checks in order with the member row's copy of
// the newest income, benefits (fractions, Null capital), rows removed meanwhile, two clients at once, and the
// filing of a letter in the member's archive.
#include "connection.h"
#include "fundstore.h"
#include "healthcard.h"
#include "healthplan.h"
#include "incomemirror.h"
#include "incomes.h"
#include "memberfixture.h"
#include "modregistry.h"
#include "printoutputs.h"
#include "settingskey.h"
#include "testsupport.h"
#include <QScopeGuard>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <atomic>
#include <thread>

using namespace qv::membership::fund;

// A slot with a _data partner runs once per data row. The rows of the database tests name a
// backend, and fresh() resets that backend's shared database first, so one test does not build on
// the rows of another. A backend that is not there makes the row skip. The two race tests have no
// data rows and use PostgreSQL alone.
class TstFundStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void draw_data();
    void draw();
    void subscription_data() { qv::test::AddBackendRows(); }
    void subscription();
    void incomeChecks_data();
    void incomeChecks();
    void mirror_data() { qv::test::AddBackendRows(); }
    void mirror();
    void benefits_data() { qv::test::AddBackendRows(); }
    void benefits();
    void familyChecks_data();
    void familyChecks();
    void plan_data() { qv::test::AddBackendRows(); }
    void plan();
    void cardMerge_data();
    void cardMerge();
    void cardFile_data() { qv::test::AddBackendRows(); }
    void cardFile();
    void filing_data() { qv::test::AddBackendRows(); }
    void filing();
    void drawRace();
    void pickers_data();
    void pickers();
    void sameDayRace();

private:
    // Null when the backend has no entry in m_dbs; the data-driven tests answer that with QSKIP.
    qv::db::Connection* fresh(const QString& backend);
    // Declared before m_dbs, so it is built first and destroyed last.
    qv::test::SandboxDirs m_dirs;
    // Keyed by the backend's name as the data rows spell it.
    std::map<QString, std::unique_ptr<qv::test::TestDatabase>> m_dbs;
};

void TstFundStore::initTestCase()
{
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Without an entry in m_dbs the PostgreSQL rows skip instead of failing.
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        auto d = std::make_unique<qv::test::TestDatabase>(b);
        // A failure here makes Qt Test leave out the test functions, since they would have no
        // database to run on.
        QVERIFY2(d->ok(), qPrintable(d->error()));
        m_dbs[b] = std::move(d);
    }
}

void TstFundStore::cleanupTestCase()
{
    // Lets go of the databases while the sandbox folders still exist.
    m_dbs.clear();
}

qv::db::Connection* TstFundStore::fresh(const QString& backend)
{
    auto it = m_dbs.find(backend);
    if (it == m_dbs.end())
        return nullptr;
    qv::db::Connection& c = it->second->connection();
    // Apply returns an error text, empty on success. The loop below runs a statement only while e
    // is still empty, so the first error is the one logged.
    QString e = memberfixture::Apply(c, QStringLiteral("ana"));
    // Benefits are deleted before the types they refer to. Clearing no_diverso1 and
    // mutualidade_no_ant makes 1 the next number drawn, and clearing rend1 and rend2 lets a test
    // see whether the income copy was written.
    for (const char* st : {"DELETE FROM tbAssociados_Rendimentos", "DELETE FROM tbAssociados_Beneficios",
                           "DELETE FROM tbAssociados_Beneficios_Tipos", "DELETE FROM tbPlano_Saude_Familias",
                           "DELETE FROM tbPlano_Saude_Movimentos",
                           "INSERT INTO tbAssociados_Beneficios_Tipos (tipo_id, descrit) VALUES (1, 'Funeral')",
                           "UPDATE tbAssociados SET no_diverso1 = NULL, mutualidade_no_ant = NULL, rend1 = NULL, rend2 = NULL"})
        if (e.isEmpty() && c.Execute(QLatin1String(st)) < 0)
            e = c.LastErrorText();
    if (!e.isEmpty())
        qWarning("%s", qPrintable(e));
    return &c;
}

void TstFundStore::draw_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("numbers"); // no_diverso1 of 501, 502, 503
    QTest::addColumn<QString>("former");      // mutualidade_no_ant of 502
    QTest::addColumn<qint64>("expected");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // The backend is part of the row name, so the same case has a distinct name on each of the
        // two backends.
        auto row = [&](const char* n) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(n))); };
        // The former number counts too: the greatest of 1, 2, 7 and 9 is 9, so 10 is drawn.
        row("1, 2, 7, A3 and a former 9") << b << QStringList{"1", "2", "7"} << "9" << qint64(10);
        // Nothing here counts as a number, so the draw starts at 1, just as with no numbers at
        // all.
        row("text is nothing") << b << QStringList{"A3", "", "x"} << "" << qint64(1);
        row("none at all") << b << QStringList{"", "", ""} << "" << qint64(1);
        // Surrounding blanks and leading zeros are accepted: the values are 12, 7 and 0, so 13 is
        // drawn.
        row("blanks and zeros around digits") << b << QStringList{" 12 ", "007", "0"} << "" << qint64(13);
        // A sign, a decimal point or an exponent disqualifies the whole text. If 2e3 were read as
        // 2000 the result would be 2001; only the former 4 counts, which gives 5.
        row("signs and decimals are not numbers") << b << QStringList{"-50", "3.5", "2e3"} << "4" << qint64(5);
        // Twenty nines exceed the 64-bit limit of 9223372036854775807, so the text is passed over
        // without an overflow and 5 leads to 6.
        row("beyond 64 bits is no number") << b << QStringList{"99999999999999999999", "5", ""} << "" << qint64(6);
        // This lies far above 2^53, so arithmetic through a double would lose the final 1.
        row("the greatest 64-bit") << b << QStringList{"900000000000000000", "", ""} << "" << qint64(900000000000000001);
    }
}

// The number is drawn for 504 (no number of its own) and written into its no_diverso1.
void TstFundStore::draw()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, numbers);
    QFETCH(QString, former);
    QFETCH(qint64, expected);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    const int ids[] = {501, 502, 503};
    // An empty entry is stored as Null, not as an empty text.
    for (int i = 0; i < 3; ++i)
        c->Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso1 = ? WHERE contacto_id = ?"),
                   {numbers[i].isEmpty() ? QVariant() : QVariant(numbers[i]), ids[i]});
    // The former number sits in a column of its own, and the draw has to look at both columns.
    c->Execute(QStringLiteral("UPDATE tbAssociados SET mutualidade_no_ant = ? WHERE contacto_id = 502"),
               {former.isEmpty() ? QVariant() : QVariant(former)});
    QString error;
    const std::optional<qint64> n = DrawFundNumber(*c, 504, &error);
    // Checked before *n is read, since a failed draw holds no value.
    QVERIFY2(n, qPrintable(error));
    QCOMPARE(*n, expected);
    // The draw has also stored the number, as plain digits.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 504")).toString(),
             QString::number(expected));
    // The draw must end its own transaction, or later statements on this shared connection would
    // run inside it.
    QVERIFY(!c->InTransaction());
    // a member removed meanwhile draws nothing
    QVERIFY(!DrawFundNumber(*c, 999, &error));
    // A missing member is told with the same text that a refused save carries.
    QCOMPARE(error, RemovedMeanwhile());
}

// "&OK" ticked and unticked, the former number, and a row removed meanwhile.
void TstFundStore::subscription()
{
    QFETCH(QString, backend);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // The blanks check the trimming: 12 is what must be read back.
    QVERIFY(SaveFund(*c, 501, true, QStringLiteral(" 12 "), QDateTime(QDate(2024, 3, 1), QTime(10, 0)), QVariant()).done());
    QString error;
    std::optional<FundRow> r = ReadFundRow(*c, 501, &error);
    QVERIFY(r && r->found && r->subscribed());
    QCOMPARE(r->noDiverso1.toString(), QStringLiteral("12"));
    QCOMPARE(r->data.toDateTime().date(), QDate(2024, 3, 1));
    // Keeps the number in a place that outlives the unticked save below; the blank at the end must
    // be trimmed here as well.
    QVERIFY(KeepFormerNumber(*c, 501, QStringLiteral("12 ")).done());
    // Unticking wipes the number although 12 is passed in. The last argument, 1900-01-01, counts
    // as no date and must read back as Null.
    QVERIFY(SaveFund(*c, 501, false, QStringLiteral("12"), QVariant(), QDateTime(QDate(1900, 1, 1), QTime(0, 0))).done());
    r = ReadFundRow(*c, 501, &error);
    QVERIFY(!r->subscribed());
    QVERIFY(r->noDiverso1.isNull() && r->data.isNull() && r->dataRescisao.isNull());
    QCOMPARE(r->noAnt.toString(), QStringLiteral("12"));
    QCOMPARE(r->activo.toInt(), 0);
    // a number kept across leaving is not the greatest of nobody: another member draws 13
    QCOMPARE(DrawFundNumber(*c, 502, &error).value_or(-1), qint64(13));
    // An update that meets no row is a refusal with a message for the user, not a database
    // failure.
    const Outcome gone = SaveFund(*c, 999, true, QStringLiteral("1"), QVariant(), QVariant());
    QCOMPARE(int(gone.kind), int(Outcome::Kind::Refused));
    QCOMPARE(gone.message, RemovedMeanwhile());
    QCOMPARE(int(KeepFormerNumber(*c, 999, QStringLiteral("1")).kind), int(Outcome::Kind::Refused));
}

void TstFundStore::incomeChecks_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("id");       // 0 new, -1 the stored row of 2024-03-01
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("rend1");
    QTest::addColumn<QString>("rend2");
    QTest::addColumn<QString>("message"); // "" saved
    QTest::addColumn<QString>("focus");
    // The messages are compared whole. The date in this one is written day-month-year without a
    // time, even when the input carries one.
    const QString dup = QStringLiteral("Não pode introduzir este registo porque já existe um rendimento registado para a data '01-03-2024'.");
    const QString bad1 = QStringLiteral("O valor introduzido na campo rendimento não é válido.");
    const QString bad2 = QStringLiteral("O valor introduzido na campo complemento não é válido.");
    const QString zero = QStringLiteral("O valor introduzido na campo rendimento tem de ser superior a zero.");
    // day and later share a date and differ in time; other falls in another month and so does not
    // clash with the stored row.
    const QDateTime day(QDate(2024, 3, 1), QTime(0, 0)), later(QDate(2024, 3, 1), QTime(14, 30)), other(QDate(2024, 4, 1), QTime(9, 0));
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        auto row = [&](const char* n) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(n))); };
        row("same day at midnight") << b << 0 << day << "100" << "0" << dup << "FXData";
        row("same day at another time") << b << 0 << later << "100" << "0" << dup << "FXData";
        // Two faults at once, a day already taken and an income that is no number: the day is
        // reported, which fixes the order of the checks.
        row("the date before the numbers") << b << 0 << later << "x" << "" << dup << "FXData";
        row("income not a number") << b << 0 << other << "abc" << "" << bad1 << "FXRend1";
        // An empty complement is an error and is not read as zero.
        row("complement empty") << b << 0 << other << "100" << "" << bad2 << "FXRend2";
        row("both zero") << b << 0 << other << "0" << "0" << zero << "FXRend1";
        // The two amounts add up to 5, yet the save is refused: the income has to be positive by
        // itself.
        row("negative income") << b << 0 << other << "-5" << "10" << zero << "FXRend1";
        // The reverse case: 0.01 and -3.5 add up to less than zero and are still saved, so neither
        // the sum nor the sign of the complement is a bar.
        row("negative complement accepted") << b << 0 << other << "0,01" << "-3,5" << "" << "";
        // The day is accepted because the row found on it is the one being edited. The dot groups
        // thousands and the comma marks decimals, so the income is 1234.56.
        row("editing its own day") << b << -1 << later << "1.234,56" << "7" << "" << "";
    }
}

void TstFundStore::incomeChecks()
{
    QFETCH(QString, backend);
    QFETCH(int, id);
    QFETCH(QDateTime, date);
    QFETCH(QString, rend1);
    QFETCH(QString, rend2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // Inserted by plain SQL, past SaveIncome, so the member's rend1 and rend2 stay Null until the
    // code under test writes them.
    QVERIFY(c->Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) "
                                      "VALUES (501, '2024-03-01 00:00:00', 500, 50)")) > 0);
    // fresh() emptied the table, so the greatest key is that of the row just inserted.
    const qint32 stored = c->Scalar(QStringLiteral("SELECT MAX(rend_id) FROM tbAssociados_Rendimentos")).toInt();
    const Outcome o = SaveIncome(*c, {id < 0 ? stored : 0, 501, date, rend1, rend2});
    QCOMPARE(o.message, message);
    QCOMPARE(o.focus, focus);
    QVERIFY(!c->InTransaction());
    const int rows = c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Rendimentos WHERE contacto_id = 501")).toInt();
    // A saved new income makes two rows; an edit or a refusal leaves the one.
    QCOMPARE(rows, message.isEmpty() && id == 0 ? 2 : 1);
    if (message.isEmpty()) {
        // the member row holds the newest income, exact
        auto rs = c->OpenRecordset(QStringLiteral("SELECT rend1, rend2 FROM tbAssociados WHERE contacto_id = 501"));
        const qv::Currency r1 = *qv::Currency::fromVariant(rs->Value(0)), r2 = *qv::Currency::fromVariant(rs->Value(1));
        // The saved row is the newest in both accepted cases: April 2024 beats March 2024, and the
        // edit is of the sole row.
        QCOMPARE(r1, *RawMoney(rend1));
        QCOMPARE(r2, *RawMoney(rend2));
    } else {
        // A refused save must not have touched the member row.
        QVERIFY(c->Scalar(QStringLiteral("SELECT rend1 FROM tbAssociados WHERE contacto_id = 501")).isNull());
    }
}

// The copy follows the newest by date, then by key; a removal copies the newest left; none left: unchanged.
void TstFundStore::mirror()
{
    QFETCH(QString, backend);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // Adds an income dated 1 January of the given year; key 0 asks for a new row.
    auto save = [&](int year, const char* r1, const char* r2) {
        return SaveIncome(*c, {0, 501, QDateTime(QDate(year, 1, 1), QTime(0, 0)), QLatin1String(r1), QLatin1String(r2)}).done();
    };
    // Null comes back as -1, an amount that no case here uses, so it cannot pass for a stored
    // value.
    auto member = [&] {
        auto rs = c->OpenRecordset(QStringLiteral("SELECT rend1, rend2 FROM tbAssociados WHERE contacto_id = 501"));
        return qMakePair(qv::Currency::fromVariant(rs->Value(0)).value_or(qv::Currency::fromUnits(-1)),
                         qv::Currency::fromVariant(rs->Value(1)).value_or(qv::Currency::fromUnits(-1)));
    };
    // Finds the row by its year. The upper bound is excluded, which does no harm because save()
    // dates its rows 1 January.
    auto id = [&](int year) {
        return c->Scalar(QStringLiteral("SELECT rend_id FROM tbAssociados_Rendimentos WHERE contacto_id = 501 AND data >= ? AND data < ?"),
                         {QDateTime(QDate(year, 1, 1), QTime(0, 0)), QDateTime(QDate(year, 12, 31), QTime(0, 0))})
            .toInt();
    };
    // The newest year is saved first, so the check below holds only if the later saves of 2021 and
    // 2022 leave the copy alone.
    QVERIFY(save(2023, "2300", "23") && save(2021, "2100", "21") && save(2022, "2200", "22"));
    QCOMPARE(member(), qMakePair(qv::Currency::fromUnits(2300), qv::Currency::fromUnits(23)));
    // With 2023 gone, 2022 is the newest left and must be copied.
    QVERIFY(RemoveIncome(*c, id(2023), 501).done());
    QCOMPARE(member(), qMakePair(qv::Currency::fromUnits(2200), qv::Currency::fromUnits(22)));
    // The last removal leaves no income, and the copy keeps 2200 and 22 instead of turning Null.
    QVERIFY(RemoveIncome(*c, id(2021), 501).done() && RemoveIncome(*c, id(2022), 501).done());
    QCOMPARE(member(), qMakePair(qv::Currency::fromUnits(2200), qv::Currency::fromUnits(22)));
    // two rows on one date (the dues write month rows): the later key is the newer
    c->Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (501, '2024-05-01 00:00:00', 1, NULL)"));
    // Same date as the row before; this one gets the greater key, and that decides.
    c->Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (501, '2024-05-01 00:00:00', 2, NULL)"));
    QString error;
    // Plain inserts do not refresh the copy, so it is asked for here.
    QVERIFY2(qv::membership::MirrorNewestIncome(*c, 501, &error), qPrintable(error));
    QCOMPARE(member().first, qv::Currency::fromUnits(2));
    // A Null complement is copied as Null and replaces the 22 from before.
    QVERIFY(c->Scalar(QStringLiteral("SELECT rend2 FROM tbAssociados WHERE contacto_id = 501")).isNull());
    // an income saved without a date is kept but never taken as the newest
    QVERIFY(SaveIncome(*c, {0, 501, QVariant(), QStringLiteral("9000"), QStringLiteral("90")}).done());
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Rendimentos WHERE contacto_id = 501 AND data IS NULL")).toInt(), 1);
    // Still 2 and not 9000: the undated row did not reach the member row.
    QCOMPARE(member().first, qv::Currency::fromUnits(2));
    // an update of a row removed meanwhile
    const Outcome gone = SaveIncome(*c, {99999, 501, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QStringLiteral("1"), QStringLiteral("1")});
    // The table has no row with the key 99999, so the update changes nothing and is refused.
    QCOMPARE(gone.message, RemovedMeanwhile());
}

void TstFundStore::benefits()
{
    QFETCH(QString, backend);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // One input is changed step by step, so a field keeps its value until it is set again.
    BenefitInput in;
    in.contactId = 501;
    in.date = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    in.percentRaw = QStringLiteral("0,25");
    // tipoId has not been set yet; the save must refuse before it writes anything.
    const Outcome noType = SaveBenefit(*c, in);
    QCOMPARE(noType.message, QStringLiteral("Tem de indicar o tipo de benefício."));
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Beneficios")).toInt(), 0);
    in.tipoId = 1;
    QVERIFY(SaveBenefit(*c, in).done());
    QString error;
    qv::db::RecordsetPtr rs = BenefitList(*c, 501, &error);
    QVERIFY(rs && !rs->EOF_());
    // The typed 0,25 must come back as exactly 0.25; comparing Currency values keeps
    // floating-point rounding out of it.
    QCOMPARE(*qv::Currency::fromVariant(rs->Value(QStringLiteral("percentagem"))), qv::Currency::parse(QStringLiteral("0.25")).value());
    // The capital was left at the input's defaults and is stored as Null, not as zero.
    QVERIFY(rs->Value(QStringLiteral("capital")).isNull());
    QCOMPARE(rs->Value(QStringLiteral("descrit")).toString(), QStringLiteral("Funeral"));
    // an existing row: a blank percentage stores Null, a typed capital its amount, an emptied capital Null
    in.id = rs->Value(QStringLiteral("benef_id")).toInt();
    in.percentRaw.clear();
    in.capitalRaw = QStringLiteral("1500,5");
    in.capitalEmpty = false;
    // in.id now holds a stored key, so this save updates that row instead of adding one.
    QVERIFY(SaveBenefit(*c, in).done());
    std::optional<BenefitRow> b = ReadBenefit(*c, in.id, &error);
    QVERIFY(b->percentagem.isNull());
    QCOMPARE(*qv::Currency::fromVariant(b->capital), qv::Currency::parse(QStringLiteral("1500.5")).value());
    // capitalRaw still holds 1500,5: the flag wins over the text.
    in.capitalEmpty = true;
    QVERIFY(SaveBenefit(*c, in).done());
    QVERIFY(ReadBenefit(*c, in.id, &error)->capital.isNull());
    QVERIFY(RemoveBenefit(*c, in.id).done());
    // The same input now names a deleted row, so the update finds nothing.
    QCOMPARE(SaveBenefit(*c, in).message, RemovedMeanwhile());
}

void TstFundStore::familyChecks_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QVariant>("sexo");
    QTest::addColumn<QVariant>("birth");
    QTest::addColumn<QString>("message");
    // 1900-01-01 stands for the empty date and must be treated as none given.
    const QVariant birth = QDateTime(QDate(2010, 5, 4), QTime(0, 0)), none = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        auto row = [&](const char* n) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(n))); };
        // A name made of blanks counts as no name.
        row("blanks for a name") << b << "   " << QVariant(2) << QVariant(1) << birth << "Para gravar este registo tem de indicar o nome.";
        // Code, sex and birth date are all absent, and the code is the one reported: the checks
        // stop at the first that fails.
        row("no code before the rest") << b << "Rita" << QVariant() << QVariant() << none << "Para gravar este registo tem o grau de parentesco.";
        row("no sex") << b << "Rita" << QVariant(2) << QVariant() << birth << "Para gravar este registo tem o sexo.";
        row("no birth date") << b << "Rita" << QVariant(2) << QVariant(2) << none << "Para gravar este registo tem a data de nascimento.";
        row("saved trimmed") << b << "  Rita  " << QVariant(2) << QVariant(2) << birth << "";
    }
}

void TstFundStore::familyChecks()
{
    QFETCH(QString, backend);
    QFETCH(QString, nome);
    QFETCH(QVariant, code);
    QFETCH(QVariant, sexo);
    QFETCH(QVariant, birth);
    QFETCH(QString, message);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // The leading 0 asks for a new row. The optional values are two empty variants and a text of
    // blanks, and they must be read back as Null.
    FamilyInput in{0, 501, nome, code, sexo, birth, QVariant(), QVariant(), QStringLiteral("  "), false};
    qint32 id = 0;
    const Outcome o = SaveFamilyMember(*c, in, &id);
    QCOMPARE(o.message, message);
    // A refused input must leave the table as empty as fresh() made it.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbPlano_Saude_Familias")).toInt(), message.isEmpty() ? 1 : 0);
    if (message.isEmpty()) {
        QString error;
        const std::optional<FamilyRow> r = ReadFamilyMember(*c, id, &error);
        QVERIFY(r && r->found);
        QCOMPARE(r->nome.toString(), QStringLiteral("Rita"));
        QVERIFY(r->noEmpresa.isNull() && r->carencia.isNull() && r->seguradoraId.isNull());
        // The table holds one row, so a key 100 above it stands for a relative removed meanwhile.
        QVERIFY(SaveFamilyMember(*c, {id + 100, 501, QStringLiteral("X"), 2, 2, birth, {}, {}, {}, false}, &id).message == RemovedMeanwhile());
    }
}

// The subscription's save, the view's system row and family, a removal refused by a movement of the code.
void TstFundStore::plan()
{
    QFETCH(QString, backend);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    const QVariant birth = QDateTime(QDate(2012, 1, 2), QTime(0, 0));
    qint32 child = 0, spouse = 0;
    // The child is saved before the spouse, so key order and code order differ and the list below
    // shows which of them FamilyList follows.
    QVERIFY(SaveFamilyMember(*c, {0, 501, QStringLiteral("Filho"), 3, 1, birth, {}, {}, {}, false}, &child).done());
    QVERIFY(SaveFamilyMember(*c, {0, 501, QStringLiteral("Cônjuge"), 2, 2, birth, {}, {}, {}, false}, &spouse).done());
    // Confirms that the keys really run against the expected list order; otherwise the order check
    // would prove nothing.
    QVERIFY(child > 0 && spouse > child);
    QVERIFY(SavePlan(*c, 501, true, QDateTime(QDate(2024, 1, 1), QTime(9, 0)), QVariant(), QVariant()).done());
    QCOMPARE(c->Scalar(QStringLiteral("SELECT seguro FROM tbAssociados WHERE contacto_id = 501")).toInt(), 1);
    // Joining the plan writes 1 to no_diverso1; leaving it, further down, writes 0 and not Null.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("1"));
    QString error;
    qv::db::RecordsetPtr rs = FamilyList(*c, 501, &error);
    QStringList seen;
    // A Null in the first column marks the member's own row, which has no family record; it is
    // written as a bare # here.
    for (; rs && !rs->EOF_(); rs->MoveNext())
        seen << (rs->Value(0).isNull() ? QStringLiteral("#") : QStringLiteral("#%1").arg(rs->Value(0).toInt())) + QLatin1Char(' ')
                    + rs->Value(2).toString();
    // The letter of the code sets the order, so the spouse (B) comes before the child (C) although
    // the spouse has the greater key.
    QCOMPARE(seen, (QStringList{QStringLiteral("# A - Titular"), QStringLiteral("#%1 B - Cônjuge").arg(spouse),
                                QStringLiteral("#%1 C - Filho(a)").arg(child)}));
    // This movement matches the child by member and code. The next one has the spouse's code but
    // belongs to member 502, so it must not block the spouse's removal from 501.
    c->Execute(QStringLiteral("INSERT INTO tbPlano_Saude_Movimentos (socio_id, codABC) VALUES (501, 'C')"));
    c->Execute(QStringLiteral("INSERT INTO tbPlano_Saude_Movimentos (socio_id, codABC) VALUES (502, 'B')"));
    QCOMPARE(RemoveFamilyMember(*c, child, 501).message, QStringLiteral("Não é possível remover este familiar porque tem lançamentos associados."));
    QVERIFY(RemoveFamilyMember(*c, spouse, 501).done());
    // The child, whose removal was refused, is the one left.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbPlano_Saude_Familias")).toInt(), 1);
    QVERIFY(SavePlan(*c, 501, false, QVariant(), QVariant(), QDateTime(QDate(1900, 1, 1), QTime(0, 0))).done());
    QCOMPARE(c->Scalar(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("0"));
    QVERIFY(c->Scalar(QStringLiteral("SELECT seguro_data FROM tbAssociados WHERE contacto_id = 501")).isNull());
    QCOMPARE(SavePlan(*c, 999, true, {}, {}, {}).message, RemovedMeanwhile());
}

// Filing a letter in the member's archive: the copy under its name, then a free one, each with its row; a
// row the database refuses goes to the error report (no copy error is told) and its copy is removed again.
void TstFundStore::filing()
{
    QFETCH(QString, backend);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // Takes the message boxes in place of a user, so the test can read which ones were shown.
    qv::test::ScopedPrompter sp;
    // The root differs per backend: with a shared one the second run would find Carta.doc taken
    // and store its copy under another name.
    const QString root = m_dirs.dataRoot() + QStringLiteral("/Arquivo-") + backend;
    QVERIFY(QDir().mkpath(root));
    // ImportarFicheiro gets its root from this setting, under the same section name that is passed
    // to it below.
    QVERIFY(modRegistry::DefinirValorString(qv::SettingsKey({QStringLiteral("Contabilidade")}), QStringLiteral("ArquivoDocumental"), root));
    const QString letter = m_dirs.dataRoot() + QStringLiteral("/Carta.doc");
    QFile f(letter);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("{\\rtf1 Carta}") > 0);
    // Closing flushes the text, so the filing finds the whole letter on disk.
    f.close();
    // The statements in fresh() do not touch this table, so rows of 501 are removed here before
    // they can be counted.
    QVERIFY(c->Execute(QStringLiteral("DELETE FROM tbArquivo_Documental WHERE contacto_id = 501")) >= 0);
    const auto rows = [&] { return c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbArquivo_Documental WHERE contacto_id = 501")).toInt(); };
    QString failure;
    // The root is still empty, so this first filing also has to create the member's folder, named
    // after the contact id.
    QCOMPARE(ImportarFicheiro(*c, letter, 501, QStringLiteral("ana"), QStringLiteral("Contabilidade"), &failure),
             root + QStringLiteral("/501/Carta.doc"));
    QVERIFY(failure.isEmpty());

    const bool pg = backend == QLatin1String("postgres");
    // Set up before the trigger exists, so the trigger is dropped however the test leaves; the
    // database is shared, and one left behind would refuse later archive rows. The trigger goes
    // before the function, because PostgreSQL will not drop a function that a trigger still uses.
    const auto drop = qScopeGuard([&] {
        c->Execute(pg ? QStringLiteral("DROP TRIGGER IF EXISTS trrecusa ON tbArquivo_Documental") : QStringLiteral("DROP TRIGGER IF EXISTS trrecusa"));
        if (pg)
            c->Execute(QStringLiteral("DROP FUNCTION IF EXISTS recusa_arquivo()"));
    });
    // A PostgreSQL trigger needs a function to call, while SQLite can raise the error in the
    // trigger body.
    if (pg)
        QVERIFY(c->Execute(QStringLiteral("CREATE FUNCTION recusa_arquivo() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'recusado'; "
                                          "END $$ LANGUAGE plpgsql")) >= 0);
    // Either trigger refuses a new archive row, so the filing below fails at the insert and not at
    // the folder or the copy.
    QVERIFY2(c->Execute(pg ? QStringLiteral("CREATE TRIGGER trrecusa BEFORE INSERT ON tbArquivo_Documental FOR EACH ROW "
                                            "EXECUTE FUNCTION recusa_arquivo()")
                           : QStringLiteral("CREATE TRIGGER trrecusa BEFORE INSERT ON tbArquivo_Documental BEGIN "
                                            "SELECT RAISE(ABORT, 'recusado'); END")) >= 0,
             qPrintable(c->LastErrorText()));
    // Carta.doc is taken by now, so this copy goes to the free name Carta_1.doc, which must be
    // gone again afterwards.
    QCOMPARE(ImportarFicheiro(*c, letter, 501, QStringLiteral("ana"), QStringLiteral("Contabilidade"), &failure), QString());
    QVERIFY(!failure.isEmpty());
    // Neither the successful filing nor the refused one has shown a message box.
    QCOMPARE(sp.p.messages(), QStringList());
    QVERIFY(!QFile::exists(root + QStringLiteral("/501/Carta_1.doc")));
    // The row of the first filing is still there, and no second one was added.
    QCOMPARE(rows(), 1);
}

void TstFundStore::cardMerge_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("family"); // rows: (Filho, Rui), (Null, Null)
    QTest::addColumn<QString>("expected");
    const QString row = QStringLiteral("A\\row X<grau>|<familiar>\\row B");
    // 123 gets three zeros and 12345 gets one, to reach six characters; in the cases after these,
    // 12 and 123456 stay as they are.
    QTest::newRow("three characters padded") << "<no>" << "123" << 0 << "000123";
    QTest::newRow("five characters padded") << "<no>" << "12345" << 0 << "012345";
    QTest::newRow("two unchanged") << "<no>" << "12" << 0 << "12";
    QTest::newRow("six unchanged") << "<no>" << "123456" << 0 << "123456";
    // A Null value becomes two blanks, whereas a token left without a relative, further down,
    // becomes one.
    QTest::newRow("a Null is two blanks") << "[<no>][<nemp>]" << "" << 0 << "[  ][  ]";
    // The member's name is itself the text <familiar>. Its opening bracket is written as a hex
    // escape, so the merged value is not taken for a token, while the template's own <familiar>
    // becomes one blank.
    QTest::newRow("a value holding a token is not refilled") << "<nome>|<familiar>" << "1" << 0 << "\\'3cfamiliar>| ";
    // RTF gives backslash and braces a meaning, so they get a backslash in front; ç is written as
    // its hex code e7.
    QTest::newRow("escaped") << "<nome_guerra>" << "1" << 0 << "a\\\\b\\{c\\} \\'e7";
    // The part from X up to the second \row is repeated per relative: first Filho|Rui, then two
    // blanks on either side of the bar for the Null pair.
    QTest::newRow("rows repeated in order") << row << "1" << 2 << "A\\row XFilho|Rui\\row X  |  \\row B";
    // With no relatives the part stays once and its two tokens become one blank each.
    QTest::newRow("no family: the row once, blanks") << row << "1" << 0 << "A\\row X | \\row B";
    // A single \row encloses no part to repeat, so the two relatives are left out and the tokens
    // become blanks.
    QTest::newRow("no row: blanks only") << "X<grau>|<familiar>\\row" << "1" << 2 << "X | \\row";
}

void TstFundStore::cardMerge()
{
    QFETCH(QString, templ);
    QFETCH(QString, number);
    QFETCH(int, family);
    QFETCH(QString, expected);
    // <nome> is filled from the first field and <nome_guerra> from the second, so the awkward
    // texts there serve the escaping cases above. An empty number is passed as Null.
    CardMember m{QStringLiteral("<familiar>"), QStringLiteral("a\\b{c} ç"), QStringLiteral("QVD"),
                 number.isEmpty() ? QVariant() : QVariant(number), QVariant()};
    const QVector<CardFamily> rows{{QStringLiteral("Filho"), QStringLiteral("Rui")}, {QVariant(), QVariant()}};
    // mid(0, family) takes the first rows: 0 gives an empty list and 2 gives both.
    QCOMPARE(MergeHealthCard(templ, m, rows.mid(0, family)), expected);
}

// A three-family member against the expected file, byte for byte; the card held by another program; a missing
// template, output folder or a folder at the output.
void TstFundStore::cardFile()
{
    QFETCH(QString, backend);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    const QVariant birth = QDateTime(QDate(2012, 1, 2), QTime(0, 0));
    qint32 id = 0;
    // Accents here and braces in the third name take the escaping through a real file. The codes
    // are again saved out of order: 3, 2, 4.
    QVERIFY(SaveFamilyMember(*c, {0, 501, QStringLiteral("Zé Filho"), 3, 1, birth, {}, {}, {}, false}, &id).done());
    QVERIFY(SaveFamilyMember(*c, {0, 501, QStringLiteral("Eva Cônjuge"), 2, 2, birth, {}, {}, {}, false}, &id).done());
    QVERIFY(SaveFamilyMember(*c, {0, 501, QStringLiteral("Avó {Rosa}"), 4, 2, birth, {}, {}, {}, false}, &id).done());
    // The last field is true here and false in the three before; the card is expected to show
    // three relatives.
    QVERIFY(SaveFamilyMember(*c, {0, 501, QStringLiteral("Inactivo"), 3, 1, birth, {}, {}, {}, true}, &id).done());
    QTemporaryDir dir;
    const QString templ = QFINDTESTDATA("../templates/Seguros/CartaoSaude.doc");
    // QFINDTESTDATA returns an empty text when the file is not found; stopping here points to the
    // cause better than a failed merge would.
    QVERIFY(!templ.isEmpty());
    const CardResult r = MakeHealthCard(*c, 501, templ, dir.filePath(QStringLiteral("CartaoSaude.doc")));
    QVERIFY(r.done());
    QFile out(dir.filePath(QStringLiteral("CartaoSaude.doc"))), expected(QFINDTESTDATA("cartaosaude_501.doc"));
    QVERIFY(out.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
    // Neither file is opened in text mode, so line ends are compared too.
    QCOMPARE(out.readAll(), expected.readAll());
    // Closed before the same path is locked and written again.
    out.close();

    // Only a card another program holds, under a record lock or a flock, is the open print; a missing
    // template, a missing folder and a folder at the output fail, for the error reporter.
    const QString card = dir.filePath(QStringLiteral("CartaoSaude.doc"));
    for (const bool recordLock : {true, false}) {
        // Opened for writing as well, because F_WRLCK needs a writable descriptor.
        const int fd = ::open(QFile::encodeName(card).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // Zeroed because l_len 0 extends the lock to the end of the file, and
        // open-file-description locks require l_pid to be 0.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // Both locks belong to the open file description and not to the process, so they can
        // conflict with another descriptor in this same process. A plain F_SETLK lock could not
        // stand in for another program here.
        QVERIFY(recordLock ? ::fcntl(fd, F_OFD_SETLK, &fl) == 0 : ::flock(fd, LOCK_EX) == 0);
        const CardResult busy = MakeHealthCard(*c, 501, templ, card);
        ::close(fd);
        // The descriptor is closed before these checks, so a failing one leaves no lock behind.
        // Busy is a refusal the user can act on, unlike the failures further down.
        QVERIFY(busy.refused());
        QCOMPARE(busy.message, QStringLiteral("Tem uma impressão aberta. Feche esse ficheiro antes de iniciar uma nova impressão."));
        QCOMPARE(busy.title, QStringLiteral("Impressões"));
    }
    QVERIFY(MakeHealthCard(*c, 501, templ, card).done()); // let go: written again
    const CardResult missing = MakeHealthCard(*c, 501, dir.filePath(QStringLiteral("nenhum.doc")), dir.filePath(QStringLiteral("x.doc")));
    QVERIFY(missing.failed());
    QCOMPARE(missing.message, QStringLiteral("Não foi possível ler o modelo '%1'.").arg(dir.filePath(QStringLiteral("nenhum.doc"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta.doc")));
    // The first path is an existing folder; the second lies in a folder that was not created.
    for (const QString& where : {dir.filePath(QStringLiteral("pasta.doc")), dir.filePath(QStringLiteral("falta/CartaoSaude.doc"))}) {
        const CardResult r2 = MakeHealthCard(*c, 501, templ, where);
        // Only the presence of a message is checked, not its wording; where tells which of the two
        // paths went wrong.
        QVERIFY2(r2.failed() && !r2.message.isEmpty(), qPrintable(where));
    }
}

namespace {

// Two PostgreSQL clients run f at the same moment; each in its own connection.
template <typename F>
void together(const qv::db::ConnectionValues& v, F f, QString errors[2])
{
    // Counts the threads that are ready. f starts once it reaches 2, so that the two calls overlap
    // as closely as possible.
    std::atomic<int> ready{0};
    auto run = [&](int i) {
        // Made inside the thread, so the connection is used by that thread alone.
        qv::db::Connection c;
        const bool open = c.Open(v);
        // Raised even when the open failed, or the other thread would wait for ever in the loop
        // below.
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        // A thread writes to its own slot of errors, so no lock is needed.
        if (!open)
            errors[i] = c.LastErrorText();
        else
            f(c, i);
        c.Close();
    };
    std::thread a(run, 0), b(run, 1);
    // After both joins the results can be read, and the locals captured by reference are no longer
    // in use.
    a.join();
    b.join();
}

} // namespace

void TstFundStore::drawRace()
{
    if (!m_dbs.count(QStringLiteral("postgres")))
        QSKIP("PostgreSQL not available");
    // The reset leaves no number in use, so the two draws must give 1 and 2.
    QVERIFY(fresh(QStringLiteral("postgres")));
    qint64 got[2] = {-1, -1};
    QString errors[2];
    // The threads draw for different members, so what they compete for is the next number and not
    // a row of their own.
    together(m_dbs[QStringLiteral("postgres")]->values(), [&](qv::db::Connection& c, int i) {
        got[i] = DrawFundNumber(c, i == 0 ? 501 : 502, &errors[i]).value_or(-1);
    }, errors);
    QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
    // Compared as sets, since either thread may come first. If both drew 1, the set would hold one
    // element and differ.
    QCOMPARE(QSet<qint64>({got[0], got[1]}), QSet<qint64>({1, 2}));
}

void TstFundStore::sameDayRace()
{
    if (!m_dbs.count(QStringLiteral("postgres")))
        QSKIP("PostgreSQL not available");
    QVERIFY(fresh(QStringLiteral("postgres")));
    Outcome out[2];
    QString errors[2];
    together(m_dbs[QStringLiteral("postgres")]->values(), [&](qv::db::Connection& c, int i) {
        // Same member and same day, an hour apart: 00:00 and 01:00 must clash although the stored
        // times differ.
        out[i] = SaveIncome(c, {0, 501, QDateTime(QDate(2024, 6, 1), QTime(i, 0)), QStringLiteral("100"), QStringLiteral("0")});
    }, errors);
    // errors holds failed opens here; what became of a save is in out.
    QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
    // One save wins and the other is turned away; which one is left open, as it depends on timing.
    QCOMPARE(int(out[0].done()) + int(out[1].done()), 1);
    qv::db::Connection& c = m_dbs[QStringLiteral("postgres")]->connection();
    // Read through the test's own connection, so it sees what the two clients committed.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Rendimentos WHERE contacto_id = 501")).toInt(), 1);
}

void TstFundStore::pickers_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("textColumn");
    // The second value is the column expected at position 1 of the list; FamilyDegrees is the one
    // with a different name there.
    const QList<std::pair<FundPick, const char*>> picks{
        {FundPick::BenefitTypes, "descrit"}, {FundPick::FamilyDegrees, "grau_descrit"}, {FundPick::Sexes, "descrit"},
        {FundPick::FamilyInsurers, "descrit"}, {FundPick::WorkSituations, "descrit"}, {FundPick::WorkSituationCauses, "descrit"}};
    // The enumerator's number makes the row name unique, since several lists share the column name
    // descrit.
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")})
        for (const auto& [pick, column] : picks)
            QTest::newRow(qPrintable(b + QLatin1Char(' ') + QString::number(int(pick)))) << b << int(pick) << QString::fromLatin1(column);
}

// Each dialog's picker list runs on the backend, with the text column the picker shows.
void TstFundStore::pickers()
{
    QFETCH(QString, backend);
    QFETCH(int, pick);
    QFETCH(QString, textColumn);
    qv::db::Connection* c = fresh(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // The int from the data row is cast back to the enumerator. A table or column the backend does
    // not know makes the open fail here.
    auto rs = c->OpenRecordset(PickerSql(FundPick(pick)));
    QVERIFY2(rs, qPrintable(c->LastErrorText()));
    // Lower-cased so that the spelling a backend reports does not matter.
    QCOMPARE(rs->FieldName(1).toLower(), textColumn);
}

// Runs without a GUI, as the engine under test has no widgets. The .moc include after it is needed
// because a Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TstFundStore)
#include "tst_fundstore.moc"
