// Permission checks: exact condition texts, and the answers of real queries on both backends.
#include "dataenv.h"
#include "modcheckpermissions.h"
#include "qvvariant.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QTest>

using namespace modCheckPermissions;
using qv::db::Backend;

namespace {
Membership m(const QVariant& user, const QVariant& group) { return Membership{user, group}; }
// User codes begin with & and group codes with $, which lets both kinds stand in one list without
// separators, as in $0001&0009&0007.
const QVariant u7 = QStringLiteral("&0007");
const QVariant g1 = QStringLiteral("$0001");
const QVariant g3 = QStringLiteral("$0003");
} // namespace

// The text tests feed hand-made memberships to BuildPermitionsCondition and need no database. The
// query tests ask a database for each backend, built by database() on first use and then shared,
// so they must only read from it.
class TestModCheckPermissions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Made before the first test, so it is in place when database() creates anything.
    void initTestCase() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanupTestCase() { m_sandbox.reset(); }

    // The expected texts are compared to the character, so the double blanks and the mixed Like
    // and LIKE are part of them.
    void conditionText_data()
    {
        QTest::addColumn<QList<Membership>>("rows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("deny");
        QTest::addColumn<QString>("allow");
        QTest::addColumn<QString>("expected");
        const QList<Membership> ana{m(u7, g1), m(u7, g3)};
        // With deny false and no allow pattern the bare code is searched for. The user code
        // appears once although both memberships carry it, followed by one term for each group.
        QTest::newRow("policy check") << ana << "users_groups" << false << ""
            << "( (users_groups Like '%&0007%'  OR users_groups LIKE '%$0001%'  OR users_groups LIKE '%$0003%' ) )";
        // An empty field selects the columns user_code and group_code. With deny, one code must be
        // followed by 1 and none may be followed by 2: &00071 or either group's 1 grants, while
        // &00072 or either group's 2 refuses.
        QTest::newRow("desktop lists") << ana << "" << true << ""
            << "( (user_code Like '%&00071%'  OR group_code LIKE '%$00011%'  OR group_code LIKE '%$00031%' )  AND "
               "(user_code NOT LIKE '%&00072%'  AND group_code NOT LIKE '%$00012%'  AND group_code NOT LIKE '%$00032%' ))";
        // The allow pattern follows each code in place of the single digit. This one wants 1 in
        // the first of four positions and takes 0, 1 or 2 in the others.
        QTest::newRow("record operation 0") << QList<Membership>{m(u7, g1)} << "" << false << "1[012][012][012]"
            << "( (user_code Like '%&00071[012][012][012]%'  OR group_code LIKE '%$00011[012][012][012]%' ) )";
        // A named field stands in for both columns, so user and group are searched for in the same
        // list.
        QTest::newRow("create right") << QList<Membership>{m(u7, g1)} << "code" << false << ""
            << "( (code Like '%&0007%'  OR code LIKE '%$0001%' ) )";
        // Null groups at the start and in the middle add no term, so the text equals that of the
        // first row.
        QTest::newRow("missing group anywhere") << QList<Membership>{m(u7, qv::Null()), m(u7, g1), m(u7, qv::Null()), m(u7, g3)}
            << "users_groups" << false << ""
            << "( (users_groups Like '%&0007%'  OR users_groups LIKE '%$0001%'  OR users_groups LIKE '%$0003%' ) )";
        // Without a user code its term drops out of both halves, and no stray OR or AND may be
        // left behind.
        QTest::newRow("null user code") << QList<Membership>{m(qv::Null(), g1)} << "" << true << ""
            << "( (group_code LIKE '%$00011%' )  AND (group_code NOT LIKE '%$00012%' ))";
        // A code of blanks counts as missing. With no group either there is nothing to compare,
        // and the expected condition is empty.
        QTest::newRow("blank user code, no group") << QList<Membership>{m(QStringLiteral("  "), qv::Null())} << "users_groups" << false << "" << "";
        QTest::newRow("no membership") << QList<Membership>{} << "users_groups" << false << "" << "";
    }
    void conditionText()
    {
        QFETCH(QList<Membership>, rows);
        QFETCH(QString, field);
        QFETCH(bool, deny);
        QFETCH(QString, allow);
        QFETCH(QString, expected);
        QCOMPARE(BuildPermitionsCondition(rows, field, deny, allow, QString(), Backend::TSql), expected);
        // The wanted text is the same for both backends, character classes included.
        QCOMPARE(BuildPermitionsCondition(rows, field, deny, allow, QString(), Backend::SQLite), expected);
    }

    void policies_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<bool>("holds");
        struct Row { const char* user; const char* policy; bool holds; };
        // The answers follow from the rows in database(): ana is &0007 in both groups, rui is
        // &0008 in none, eva is &0009 in $0003, and zed has no code but is in $0001. So #0005,
        // which lists $0001&0009&0007, holds for zed through the group alone.
        const Row rows[] = {
            {"ana", "#0001", true},  // through group $0003
            {"ana", "#0002", true},  // through the user's own code
            {"ana", "#0003", false}, // users_groups null
            {"ana", "#0004", false}, // users_groups empty
            {"ANA", "#0005", true},  // login names compare without case
            {"rui", "#0006", false}, // listed, but belongs to no group
            {"eva", "#0001", true},  // a link to a missing group does not stop the others
            {"eva", "#0002", false},
            {"zed", "#0004", false}, // a null user code must not match everything
            {"zed", "#0002", false},
            {"zed", "#0005", true},
            {"ninguem", "#0001", false},
        };
        // PostgreSQL rows are added only where a server is available; SQLite is tested in any
        // case.
        QStringList backends{QStringLiteral("sqlite")};
        if (qv::test::PostgresAvailable())
            backends << QStringLiteral("postgres");
        for (const QString& b : backends)
            for (const Row& r : rows)
                QTest::addRow("%s %s %s", qPrintable(b), r.user, r.policy) << b << QString::fromLatin1(r.user)
                                                                           << QString::fromLatin1(r.policy) << r.holds;
    }
    void policies()
    {
        QFETCH(QString, backend);
        QFETCH(QString, user);
        QFETCH(QString, policy);
        QFETCH(bool, holds);
        qv::db::Connection& c = database(backend);
        // The two-argument check takes its connection from Data::SqlServer(), so the test's own is
        // set there first and removed after the comparison.
        Data::SetSqlServer(&c);
        QCOMPARE(CheckSecurityPolicy(user, policy), holds);
        Data::SetSqlServer(nullptr);
    }

    void recordPermissions_data() { qv::test::AddBackendRows(); }
    void recordPermissions()
    {
        QFETCH(QString, backend);
        qv::db::Connection& c = database(backend);
        // Tests a list without storing it: the condition is run against a one-row subquery whose
        // only column is lista, and a count above 0 means that it matched.
        auto holds = [&](const QString& user, const QString& list, bool deny, const QString& allow) {
            const QString cond = ReadPermitionsDef(c, user, QStringLiteral("lista"), deny, allow, QString());
            // An empty condition would leave the WHERE without an expression, so it is taken as a
            // refusal.
            if (cond.isEmpty())
                return false;
            bool ok = false;
            const QVariant v = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT ? AS lista) AS t WHERE ") + cond, {list}, &ok);
            return ok && v.toInt() > 0;
        };
        // Holds 1200 for the user &0007 and 0100 for the group $0003. The first position is
        // granted by the user's 1 and the second by the group's 1, though the user has 2 there;
        // the third is 0 in both, so it is refused. With deny, &00071 grants and no code is
        // followed by 2.
        const QString list = QStringLiteral("&00071200$00030100");
        QVERIFY(holds(QStringLiteral("ana"), list, false, QStringLiteral("1[012][012][012]")));
        QVERIFY(holds(QStringLiteral("ana"), list, false, QStringLiteral("[012]1[012][012]")));
        QVERIFY(!holds(QStringLiteral("ana"), list, false, QStringLiteral("[012][012]1[012]")));
        QVERIFY(holds(QStringLiteral("ana"), list, true, QString()));
        // Here $00031 satisfies the granting half, but &00072 fails the NOT LIKE half.
        QVERIFY(!holds(QStringLiteral("ana"), QStringLiteral("&00072000$00031000"), true, QString())); // the user's own deny wins
    }

    // A narrow entry is a five-character code; a wide one has four more digits, so &00011200 is
    // nine characters long.
    void removeFromPermitions_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "&0001$0002&0003" << "&0001" << false << "$0002&0003";
        QTest::newRow("middle") << "&0001$0002&0003" << "$0002" << false << "&0001&0003";
        // The stored &000a has to be found by &000A, so case is ignored.
        QTest::newRow("last any case") << "&0001$0002&000a" << "&000A" << false << "&0001$0002";
        // Only the first occurrence goes; the second &0001 stays.
        QTest::newRow("twice") << "&0001$0002&0001" << "&0001" << false << "$0002&0001";
        QTest::newRow("absent") << "&0001" << "$0009" << false << "&0001";
        QTest::newRow("empty") << "" << "&0001" << false << "";
        QTest::newRow("wide") << "&00011200$00020100" << "&0001" << true << "$00020100";
        // The code is followed directly by another entry, not by digits. Cutting nine characters
        // regardless would leave just 2 instead of $0002.
        QTest::newRow("wide on narrow list") << "&0001$0002" << "&0001" << true << "$0002";
        // Only two of the four digits are there, so the removal ends with the string.
        QTest::newRow("wide truncated") << "$0002&000112" << "&0001" << true << "$0002";
    }
    void removeFromPermitions()
    {
        QFETCH(QString, list);
        QFETCH(QString, code);
        QFETCH(bool, wide);
        QFETCH(QString, expected);
        QCOMPARE(RemoveFromPermitions(list, code, wide), expected);
    }

    // A connection that was never opened must lead to a refusal, not to access.
    void closedConnectionAnswersFalse()
    {
        qv::db::Connection closed;
        QVERIFY(!CheckSecurityPolicy(closed, QStringLiteral("ana"), QStringLiteral("#0001")));
    }

private:
    // Builds the database for a backend on the first call and returns the same one afterwards. It
    // stays owned by m_dbs, so callers must not keep the reference beyond the test object.
    qv::db::Connection& database(const QString& backend)
    {
        // Indexing adds an empty pointer for a new backend, and the reference lets the code below
        // fill it in place.
        auto& db = m_dbs[backend];
        if (!db) {
            db = std::make_unique<qv::test::SchemaDatabase>(backend);
            // The function has to return a reference and so cannot report failure; qFatal ends the
            // run instead.
            if (!db->ok())
                qFatal("%s", qPrintable(db->error()));
            // The order of the statements matters. Links are deleted before the groups and users
            // they join, and new links come after the rows whose ids they select. The insert for
            // ana names no group, so it links her to both; eva also gets a link to group_id 99,
            // which stands for a missing group.
            qv::db::Connection& c = db->connection();
            // The fixture's own users, groups and policies only: no demonstration rows.
            const QStringList sql{
                QStringLiteral("DELETE FROM tbGroups_Users_Links"),
                QStringLiteral("DELETE FROM tbSecurityPolicies"),
                QStringLiteral("DELETE FROM tbGroups"),
                QStringLiteral("DELETE FROM tbUsers"),
                QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0007', 'ana')"),
                QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0008', 'rui')"),
                QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0009', 'eva')"),
                QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES (NULL, 'zed')"),
                QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0001', 'Contabilidade')"),
                QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0003', 'Direcção')"),
                QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 0 "
                               "FROM tbUsers u, tbGroups g WHERE u.descrit = 'ana'"),
                QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT user_id, 99, 1 FROM tbUsers WHERE descrit = 'eva'"),
                QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 0 "
                               "FROM tbUsers u, tbGroups g WHERE u.descrit = 'eva' AND g.code = '$0003'"),
                QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 1 "
                               "FROM tbUsers u, tbGroups g WHERE u.descrit = 'zed' AND g.code = '$0001'"),
                QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#0001', 'Utilizadores', '$0003')"),
                QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#0002', 'Politicas', '&0007')"),
                QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#0003', 'Nula', NULL)"),
                QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#0004', 'Vazia', '')"),
                QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#0005', 'Mista', '$0001&0009&0007')"),
                QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#0006', 'Rui', '&0008')"),
            };
            // Execute reports failure with a negative number, and the first failing statement
            // stops the run, as the expected answers depend on the complete set.
            for (const QString& s : sql)
                if (c.Execute(s) < 0)
                    qFatal("%s: %s", qPrintable(s), qPrintable(c.LastErrorText()));
        }
        return db->connection();
    }

    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
    std::map<QString, std::unique_ptr<qv::test::SchemaDatabase>> m_dbs;
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestModCheckPermissions)
#include "tst_modcheckpermissions.moc"
