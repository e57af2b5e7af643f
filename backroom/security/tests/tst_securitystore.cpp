// The security engine on both backends: accounts with their logins, codes and links; groups; the
// policies' holder lists and the removal of a code; concurrent creations on PostgreSQL.
#include "counters.h"
#include "logins.h"
#include "modcheckpermissions.h"
#include "securitystore.h"
#include "testsupport.h"
#include <QSet>
#include <QtTest>
#include <thread>

using namespace qv::security;
using qv::db::Connection;
using qv::db::Logins;

namespace {

// PostgreSQL roles belong to the whole server, not to one database, so a fixed login could clash
// with one left by another run. There the base goes through UniqueName; on the other backend it is
// used as it stands. Call it once per test and keep the result, as the tests do, since later
// checks must use the same name.
QString login(const QString& backend, const QString& base)
{
    return backend == QLatin1String("postgres") ? qv::test::UniqueName(base) : base;
}

// Reads the first value of a query as an int, which also serves for flags such as disabled or
// predef. QVariant turns Null into 0, so a check that must tell Null from zero calls Scalar and
// isNull() instead.
int count(Connection& c, const QString& sql, const QVariantList& p = {})
{
    return c.Scalar(sql, p).toInt();
}

// A counter for which Peek gives no value reads as -1, which no valid counter holds. That lets a
// test compare the state before and after a refused creation even when the row was deleted.
qint64 counter(Connection& c, const QString& name)
{
    return qv::db::Counters::Peek(c, name).value_or(-1);
}

} // namespace

// Qt Test runs a slot once for each row of its _data partner, and a slot without one,
// concurrent(), just once. The class keeps no members: each test that needs a database builds its
// own TestDatabase as a local, so no test relies on what another wrote. codes() and entries() work
// on plain strings.
class TstSecurityStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codes_data();
    void codes();
    void entries_data();
    void entries();
    void accounts_data() { qv::test::AddBackendRows(); }
    void accounts();
    void accountLimits_data();
    void accountLimits();
    void groups_data() { qv::test::AddBackendRows(); }
    void groups();
    void holders_data() { qv::test::AddBackendRows(); }
    void holders();
    void concurrent();
    void reads_data() { qv::test::AddBackendRows(); }
    void reads();
};

// Codes are a sign and four digits, padded with zeros. The rows cover zero, one, three and four
// digits; 9999 is the last number that fits, which is why the creation tests expect a refusal at
// 10000.
void TstSecurityStore::codes_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("code");
    QTest::newRow("0") << qint64(0) << "&0000";
    QTest::newRow("7") << qint64(7) << "&0007";
    QTest::newRow("123") << qint64(123) << "&0123";
    QTest::newRow("9999") << qint64(9999) << "&9999";
}

void TstSecurityStore::codes()
{
    QFETCH(qint64, n);
    QFETCH(QString, code);
    QCOMPARE(FormatCode(QLatin1Char('&'), n), code);
    // The same number must give the same digits under the group sign: &0007 becomes $0007.
    // replace() changes its string in place, so it works on a copy of the fetched code.
    QCOMPARE(FormatCode(QLatin1Char('$'), n), QString(code).replace(0, 1, QLatin1Char('$')));
}

// A list has no separators and is cut every five characters, so the edge cases are the lengths
// that do not divide by five. A lone rest of 3 gives nothing and one of 4 is an entry, but after a
// full entry a rest of 3 counts: 8 characters give 5 + 3, while 7 give only the first 5.
void TstSecurityStore::entries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("three characters") << "$00" << QStringList{};
    QTest::newRow("four characters: a short entry") << "$000" << QStringList{"$000"};
    QTest::newRow("two") << "&0007$0001" << QStringList{"&0007", "$0001"};
    QTest::newRow("trailing two ignored") << "&0007$0" << QStringList{"&0007"};
    QTest::newRow("trailing three kept") << "&0007$00" << QStringList{"&0007", "$00"};
}

void TstSecurityStore::entries()
{
    QFETCH(QString, list);
    QFETCH(QStringList, entries);
    QCOMPARE(Policies::Entries(list), entries);
}

// One long scenario whose steps build on each other: the account made from counter 41 is refused a
// second time, gets new passwords, joins and leaves groups, and is deleted. The id in r and the
// login in ana run through all of it, so a step that is moved or dropped changes what later checks
// see.
void TstSecurityStore::accounts()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    const QString ana = login(backend, QStringLiteral("ana"));
    // The counter holds the next number to give out, so fixing it makes the code predictable. Each
    // later &0041 and 42 follows from this value. A negative result of Execute counts as failure
    // here.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContadores SET contador = 41 WHERE nome = 'user_id'")) >= 0);

    // Refusals create nothing.
    QCOMPARE(Accounts::Create(c, QStringLiteral("  "), QStringLiteral("x"), {}, false, QStringLiteral("db")).message, Msg::LoginEmpty);
    QCOMPARE(Accounts::Create(c, ana, QString(), {}, false, QStringLiteral("db")).message, Msg::PasswordEmpty);
    // An empty last argument is reported through failed(), unlike the two refusals above, which
    // are recognised by their message.
    QVERIFY(Accounts::Create(c, ana, QStringLiteral("x"), {}, false, QString()).failed());
    QVERIFY(!Logins::Exists(c, ana));

    // Counter 41: &0041, the counter 42, the login in its role proves its password.
    const Result r = Accounts::Create(c, QLatin1Char(' ') + ana, QStringLiteral("Ana-1"), {}, false, QStringLiteral("db"));
    QVERIFY2(r.done(), qPrintable(r.message));
    QCOMPARE(r.code, QStringLiteral("&0041"));
    QCOMPARE(counter(c, QStringLiteral("user_id")), 42);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT descrit FROM tbUsers WHERE user_id = ?"), {r.id}).toString(), ana);
    // An account created without a contact stores Null, not 0.
    QVERIFY(c.Scalar(QStringLiteral("SELECT contacto_id FROM tbUsers WHERE user_id = ?"), {r.id}).isNull());
    QVERIFY(Logins::Check(c.Values(), ana, QStringLiteral("Ana-1")));
    // Differs from the valid password only in the case of its first letter, so the comparison must
    // be case-sensitive.
    QVERIFY(!Logins::Check(c.Values(), ana, QStringLiteral("ana-1")));
    // A second account of that login: the message, the first login stays.
    QCOMPARE(Accounts::Create(c, ana, QStringLiteral("y"), {}, false, QStringLiteral("db")).message, Msg::UserExists);
    QVERIFY(Logins::Check(c.Values(), ana, QStringLiteral("Ana-1")));
    // A refused creation must not use up a number.
    QCOMPARE(counter(c, QStringLiteral("user_id")), 42);

    // Passwords: a wrong old one changes nothing; the right one, or none, changes it; empty is refused.
    QCOMPARE(Accounts::ChangePassword(c, ana, QStringLiteral("nope"), QStringLiteral("Ana-2")), Accounts::Password::WrongOld);
    // The old password must still open the login after the refused change; the return value alone
    // would not prove that.
    QVERIFY(Logins::Check(c.Values(), ana, QStringLiteral("Ana-1")));
    QCOMPARE(Accounts::ChangePassword(c, ana, QStringLiteral("Ana-1"), QString()), Accounts::Password::Empty);
    QCOMPARE(Accounts::ChangePassword(c, ana, QStringLiteral("Ana-1"), QStringLiteral("Ana-2")), Accounts::Password::Changed);
    QVERIFY(Logins::Check(c.Values(), ana, QStringLiteral("Ana-2")));
    QCOMPARE(Accounts::ChangePassword(c, ana, QString(), QStringLiteral("Ana-3")), Accounts::Password::Changed);
    QVERIFY(Logins::Check(c.Values(), ana, QStringLiteral("Ana-3")));

    // Groups and links: the new user holds the policies of her groups only.
    const Result g = Groups::Create(c, QStringLiteral("Contabilidade"), QString());
    QVERIFY2(g.done(), qPrintable(g.message));
    // Only the code of the administrators' group is fixed, so its id is looked up.
    const qint64 admins = c.Scalar(QStringLiteral("SELECT group_id FROM tbGroups WHERE code = '$0001'")).toLongLong();
    // The starting point: without a link to the administrators the policy is not held, so the
    // change to true further down must come from the new membership.
    QVERIFY(!modCheckPermissions::CheckSecurityPolicy(c, ana, QStringLiteral("#0001")));
    // Each pair is a group id and its predef flag, so {g.id, true} is the link found with predef =
    // 1 below.
    QVERIFY(Accounts::Update(c, r.id, 0, true, {{g.id, true}, {admins, false}}).done());
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links WHERE user_id = ? AND predef = 1 AND group_id = ?"), {r.id, g.id}), 1);
    QCOMPARE(count(c, QStringLiteral("SELECT contacto_id FROM tbUsers WHERE user_id = ?"), {r.id}), 0);
    QCOMPARE(count(c, QStringLiteral("SELECT disabled FROM tbUsers WHERE user_id = ?"), {r.id}), 1);
    QVERIFY(modCheckPermissions::CheckSecurityPolicy(c, ana, QStringLiteral("#0001")));
    // The list replaces the links as a whole. Leaving out the administrators is enough to remove
    // that membership, and the policy is lost with it.
    QVERIFY(Accounts::Update(c, r.id, 0, false, {{g.id, true}}).done());
    QVERIFY(!modCheckPermissions::CheckSecurityPolicy(c, ana, QStringLiteral("#0001")));

    // Deleting: policy entries (first occurrence), links, row and login go; the counter stays. A table the
    // login owns stays with its rows (it passes to the database's owner).
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbSecurityPolicies SET users_groups = '$0001&0041&0041' WHERE code = '#0002'")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE tbDaAna (n INTEGER)")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbDaAna (n) VALUES (1), (2)")) == 2);
    // SQLite has no table owners. PostgreSQL refuses to drop a role that still owns objects, so
    // this table makes Delete deal with ownership before the login can go. The quotes keep the
    // login's exact spelling as an identifier.
    if (backend == QLatin1String("postgres"))
        QVERIFY(c.Execute(QStringLiteral("ALTER TABLE tbDaAna OWNER TO \"%1\"").arg(ana)) >= 0);
    // Success alone is not enough here: the message must be empty as well.
    const Result d = Accounts::Delete(c, r.id, ana);
    QVERIFY2(d.done() && d.message.isEmpty(), qPrintable(d.message));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT users_groups FROM tbSecurityPolicies WHERE code = '#0002'")).toString(), QStringLiteral("$0001&0041"));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links WHERE user_id = ?"), {r.id}), 0);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbUsers WHERE user_id = ?"), {r.id}), 0);
    QVERIFY(!Logins::Exists(c, ana));
    QVERIFY(!Logins::Check(c.Values(), ana, QStringLiteral("Ana-3")));
    // The number of a deleted account is not handed out again; the next account would get 42.
    QCOMPARE(counter(c, QStringLiteral("user_id")), 42);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbDaAna")), 2);
}

// Crosses each fixture with each backend, which is why it builds its rows itself instead of
// calling AddBackendRows. The PostgreSQL rows are left out when no server is available. Each
// fixture damages the database in one way before the creation is tried.
void TstSecurityStore::accountLimits_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message"); // "" for an error report
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        const QByteArray p = b.toLatin1() + ' ';
        QTest::newRow(p + "counter 10000") << b << "UPDATE tbContadores SET contador = 10000 WHERE nome = 'user_id'" << Msg::NoMoreUsers;
        QTest::newRow(p + "no counter row") << b << "DELETE FROM tbContadores WHERE nome = 'user_id'" << Msg::NoUserCounter;
        // A Null counter gives the same message as an exhausted one; only a missing row has a
        // message of its own.
        QTest::newRow(p + "counter Null") << b << "UPDATE tbContadores SET contador = NULL WHERE nome = 'user_id'" << Msg::NoMoreUsers;
        // Occupies a code beforehand, so that Create gets past its own checks and fails on
        // inserting the row. This depends on the new database's user counter standing at 2.
        QTest::newRow(p + "row insert fails") << b << "INSERT INTO tbUsers (code, descrit) VALUES ('&0002', 'outro')" << QString();
    }
}

// Whatever the reason, a creation that does not succeed must leave no trace: no login, no used
// number, no row and no open transaction.
void TstSecurityStore::accountLimits()
{
    QFETCH(QString, backend);
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(fixture) >= 0);
    // Both values are taken after the fixture, so its own changes do not count as a trace of
    // Create.
    const qint64 before = counter(c, QStringLiteral("user_id"));
    const int rows = count(c, QStringLiteral("SELECT COUNT(*) FROM tbUsers"));
    const QString rui = login(backend, QStringLiteral("rui"));
    const Result r = Accounts::Create(c, rui, QStringLiteral("pw"), {}, false, QStringLiteral("db"));
    QVERIFY(!r.done());
    // Only a refusal has a fixed message. The text of an error depends on the backend, so it is
    // mapped to the empty string, which the next line pairs with failed().
    QCOMPARE(r.refused() ? r.message : QString(), message);
    QCOMPARE(r.failed(), message.isEmpty());
    QVERIFY(!Logins::Exists(c, rui));
    QCOMPARE(counter(c, QStringLiteral("user_id")), before);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbUsers")), rows);
    // A transaction left open would swallow the later statements on this connection.
    QVERIFY(!c.InTransaction());
}

void TstSecurityStore::groups()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContadores SET contador = 123 WHERE nome = 'group_id'")) >= 0);
    QCOMPARE(Groups::Create(c, QString(), QString()).message, Msg::GroupEmpty);
    // Group names are compared without regard to case: the existing one is spelt Administradores.
    // The same holds for vendas against Vendas below.
    QCOMPARE(Groups::Create(c, QStringLiteral("ADMINISTRADORES"), QString()).message, Msg::GroupExists);
    const Result g = Groups::Create(c, QStringLiteral("Vendas"), QStringLiteral("Equipa comercial"));
    QVERIFY2(g.done(), qPrintable(g.message));
    QCOMPARE(g.code, QStringLiteral("$0123"));
    QCOMPARE(counter(c, QStringLiteral("group_id")), 124);
    QCOMPARE(Groups::Create(c, QStringLiteral("vendas"), QString()).message, Msg::GroupExists);
    // The refused duplicate did not use up number 124.
    QCOMPARE(counter(c, QStringLiteral("group_id")), 124);

    // Members: the links are exactly the rows; an emptied name is stored as Null.
    const qint64 sa = c.Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = '&0001'")).toLongLong();
    // The links are written as given: 999 is no account made in this test and still gets its row,
    // with predef set by the flag of its pair.
    QVERIFY(Groups::Update(c, g.id, QString(), QString(), {{sa, false}, {999, true}}).done());
    QVERIFY(c.Scalar(QStringLiteral("SELECT descrit FROM tbGroups WHERE group_id = ?"), {g.id}).isNull());
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links WHERE group_id = ?"), {g.id}), 2);
    QCOMPARE(count(c, QStringLiteral("SELECT predef FROM tbGroups_Users_Links WHERE group_id = ? AND user_id = 999"), {g.id}), 1);

    // Deleting removes its code from every policy and its links; the users stay.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbSecurityPolicies SET users_groups = '$0001$0123' WHERE code = '#0001'")) >= 0);
    QVERIFY(Groups::Delete(c, g.id).done());
    QCOMPARE(c.Scalar(QStringLiteral("SELECT users_groups FROM tbSecurityPolicies WHERE code = '#0001'")).toString(), QStringLiteral("$0001"));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links WHERE group_id = ?"), {g.id}), 0);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbUsers WHERE user_id = ?"), {sa}), 1);

    // The counter at 10000, or missing: a message, nothing written.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContadores SET contador = 10000 WHERE nome = 'group_id'")) >= 0);
    QCOMPARE(Groups::Create(c, QStringLiteral("Outro"), QString()).message, Msg::NoMoreGroups);
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'group_id'")) >= 0);
    QCOMPARE(Groups::Create(c, QStringLiteral("Outro"), QString()).message, Msg::NoGroupCounter);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbGroups WHERE descrit = 'Outro'")), 0);
}

// Follows a holder list through its whole path: cut into entries, each looked up as a row, the
// rows sorted and joined to a list again, then saved and emptied.
void TstSecurityStore::holders()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0050', 'zeca')")) >= 0);
    // A group without a name, to see which text a holder gets when there is nothing to show.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0050', NULL)")) >= 0);
    // A user and a group of one number are two rows; a vanished code and a short entry match nothing.
    QList<Holder> rows;
    // The list holds five entries, the last one only $00. Three of them exist: &0050, $0001 and
    // $0050.
    for (const QString& entry : Policies::Entries(QStringLiteral("&0050$0001&0999$0050$00"))) {
        // Starts as false so that FindHolder has to set it. Finding nothing is no failure: the
        // result is empty, but ok must still be true.
        bool ok = false;
        if (const std::optional<Holder> h = Policies::FindHolder(c, entry, &ok))
            rows << *h;
        QVERIFY(ok);
    }
    QCOMPARE(rows.size(), 3);
    // The login is followed by a space even though this account has no contact name to come after
    // it.
    QCOMPARE(rows.at(0).text, QStringLiteral("zeca "));
    QCOMPARE(rows.at(0).icon, 1);
    QCOMPARE(rows.at(1).text, QStringLiteral("Administradores"));
    QCOMPARE(rows.at(1).icon, 2);
    QCOMPARE(rows.at(2).text, QStringLiteral(" "));
    // The expected order follows the texts, not the codes: the single space comes first, then
    // Administradores, then zeca.
    QCOMPARE(Policies::SortAndJoin(rows), QStringLiteral("$0050$0001&0050"));
    // Two empty strings are saved but stored differently: users_groups becomes an empty text and
    // descrit2 becomes Null, as the checks below require.
    QVERIFY(Policies::Save(c, c.Scalar(QStringLiteral("SELECT permission_id FROM tbSecurityPolicies WHERE code = '#0002'")).toLongLong(),
                           QString(), QString())
                .done());
    // An emptied holder list is an empty text, not Null; so is the list its last holder's removal empties.
    const QVariant emptied = c.Scalar(QStringLiteral("SELECT users_groups FROM tbSecurityPolicies WHERE code = '#0002'"));
    QVERIFY(!emptied.isNull());
    QCOMPARE(emptied.toString(), QString());
    QVERIFY(c.Scalar(QStringLiteral("SELECT descrit2 FROM tbSecurityPolicies WHERE code = '#0002'")).isNull());
    // With a single holder in the list, its removal leaves nothing, which must again be stored as
    // an empty text.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbSecurityPolicies SET users_groups = '&0050' WHERE code = '#0002'")) == 1);
    QVERIFY(Policies::RemoveCode(c, QStringLiteral("&0050")));
    QVERIFY(!c.Scalar(QStringLiteral("SELECT users_groups FROM tbSecurityPolicies WHERE code = '#0002'")).isNull());
}

// Inserts one linked set, a contact, its account, a group and the link between them, with explicit
// ids so that the results can be compared with literals. Contact 9002 has no name, for the
// fallback text of ContactName.
void TstSecurityStore::reads()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id) VALUES (9001, 'Ana Sá', 1), "
                                     "(9002, NULL, 1)")) == 2);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (user_id, code, descrit, contacto_id, disabled) "
                                     "VALUES (9050, '&9050', 'ana', 9001, 1)")) == 1);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit, descrit2) VALUES (9060, '$9060', 'Vendas', 'Equipa')")) == 1);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) VALUES (9050, 9060, 1)")) == 1);
    // Returns a marker text when there is no recordset or no row, so a failed read shows up as a
    // failed comparison instead of a crash. Compared as a number the marker becomes 0, which
    // matches none of the ids.
    auto one = [](qv::db::RecordsetPtr rs, const char* column) {
        return rs && !rs->EOF_() ? rs->Value(QString::fromLatin1(column)) : QVariant(QStringLiteral("<sem linha>"));
    };
    QCOMPARE(one(Reads::Account(c, 9050), "nome_union").toString(), QStringLiteral("Ana Sá"));
    QCOMPARE(one(Reads::Account(c, 9050), "disabled").toInt(), 1);
    QCOMPARE(one(Reads::AccountByCode(c, QStringLiteral("&9050")), "user_id").toInt(), 9050);
    QCOMPARE(one(Reads::AccountGroups(c, 9050), "descrit").toString(), QStringLiteral("Vendas"));
    QCOMPARE(one(Reads::Group(c, 9060), "descrit2").toString(), QStringLiteral("Equipa"));
    QCOMPARE(one(Reads::GroupByCode(c, QStringLiteral("$9060")), "group_id").toInt(), 9060);
    QCOMPARE(one(Reads::GroupMembers(c, 9060), "nome_union").toString(), QStringLiteral("Ana Sá"));
    QCOMPARE(one(Reads::Policy(c, c.Scalar(QStringLiteral("SELECT permission_id FROM tbSecurityPolicies WHERE code = '#0001'"))
                                     .toLongLong()), "code").toString(),
             QStringLiteral("#0001"));
    QCOMPARE(one(Reads::Contact(c, 9001), "contacto_id").toInt(), 9001);
    // A code of the other kind, or a gone row, reads nothing.
    QVERIFY(Reads::AccountByCode(c, QStringLiteral("$9060"))->EOF_());
    QVERIFY(Reads::Account(c, 1234567)->EOF_());
    bool ok = false;
    QCOMPARE(Reads::ContactName(c, 9001, &ok), std::optional<QString>(QStringLiteral("Ana Sá")));
    QCOMPARE(Reads::ContactName(c, 9002, &ok), std::optional<QString>(QStringLiteral("(nome não definido)")));
    QVERIFY(ok);
    // A missing contact gives no value with ok true, while a contact with a Null name gives the
    // fallback text. && evaluates its left side first, so ok is read after the call has set it.
    QVERIFY(!Reads::ContactName(c, 9003, &ok) && ok);
}

// Two threads, each on its own connection, create four groups and four accounts each in the same
// database. If two creations could read the same counter value, a code would appear twice or an
// insert would fail.
void TstSecurityStore::concurrent()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // The role exists before the two writers start (the database wizard makes it).
    if (!Logins::Exists(db.connection(), AccountRole))
        db.connection().Execute(QStringLiteral("CREATE ROLE nao_faz_nada NOLOGIN"));
    // Also confirms that the name written out in the CREATE ROLE statement is the one AccountRole
    // holds.
    QVERIFY(Logins::Exists(db.connection(), AccountRole));
    // Each thread appends only to the lists at its own index, so no lock is needed.
    QStringList codes[2];
    QStringList logins[2];
    // Runs outside the main thread and therefore only records its results; failures are kept as
    // texts and checked after the joins. A connection that does not open ends the thread early,
    // which shows as fewer than 16 results.
    auto work = [&](int k) {
        Connection c;
        if (!c.Open(db.values()))
            return;
        for (int i = 0; i < 4; ++i) {
            const Result g = Groups::Create(c, QStringLiteral("g%1_%2").arg(k).arg(i), QString());
            codes[k] << (g.done() ? g.code : QStringLiteral("fail: ") + g.message);
            const QString l = qv::test::UniqueName(QStringLiteral("u%1").arg(k));
            const Result u = Accounts::Create(c, l, QStringLiteral("pw"), {}, false, QStringLiteral("db"));
            codes[k] << (u.done() ? u.code : QStringLiteral("fail: ") + u.message);
            // Recorded even when the creation failed, so the clean-up at the end covers every
            // login that was tried.
            logins[k] << l;
        }
    };
    std::thread a(work, 0), b(work, 1);
    // Both joins must come before the lists are read, and before the locals that the lambda holds
    // by reference go away.
    a.join();
    b.join();
    const QStringList all = codes[0] + codes[1];
    // 2 threads x 4 rounds x 2 creations. Groups and accounts differ in their sign, so a repeated
    // code can only come from two creations of the same kind.
    QCOMPARE(all.size(), 16);
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 16);
    for (const QString& code : all)
        QVERIFY2(!code.startsWith(QLatin1String("fail")), qPrintable(code));
    Connection& c = db.connection();
    // The roles belong to the server and would outlast the test database, so they are removed one
    // by one.
    for (const QString& l : logins[0] + logins[1]) {
        Logins::RevokeRole(c, l, AccountRole);
        Logins::Drop(c, l);
    }
}

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstSecurityStore)
#include "tst_securitystore.moc"
