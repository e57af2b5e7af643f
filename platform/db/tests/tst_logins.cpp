/*
 * Takes database logins through their life on both backends and checks which ones may open a
 * connection. Logins are created, granted rights and dropped over the test database's own
 * connection, while passwords are proved from connection values, through Logins::Check or a
 * separate Connection. lifecycle() is one long sequence in which each step relies on the state
 * left by those before it. The other slots each build a small case: ownership on PostgreSQL, then
 * the open rule, the hash strength and the first login of a new file on SQLite.
 */
#include "connection.h"
#include "internal.h"
#include "logins.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QScopeGuard>
#include <QTest>

using namespace qv::db;

// PostgreSQL roles belong to the whole server and outlive a test database, so those tests use
// unique names and remove them. The SQLite tests can use fixed names, as their logins are kept in
// the file itself.
class TestLogins : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lifecycle_data() { qv::test::AddBackendRows(); }
    void lifecycle()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        // names are identifiers, never SQL: quotes and semicolons are part of the name
        const QString name = qv::test::UniqueName(QStringLiteral("qvl")) + QStringLiteral("\"; DROP TABLE tbContadores; --'");
        // Both quotes, a semicolon, a space and letters outside ASCII: a password pasted into SQL
        // or into a connection string without quoting would break on one of them.
        const QString password = QStringLiteral("pa'ss;wo\"rd ção");
        // A failing check returns from the test at once, so the destructor drops the login on that
        // path as well. On the normal path the login is already gone and Exists makes this do
        // nothing.
        struct Cleanup {
            Connection& c;
            QString name;
            ~Cleanup() { if (c.State() && Logins::Exists(c, name)) Logins::Drop(c, name); }
        } cleanup{c, name};

        QVERIFY(!Logins::Exists(c, name));
        QVERIFY(Logins::Create(c, name, password));
        QVERIFY(Logins::Exists(c, name));
        QVERIFY(!Logins::Create(c, name, password)); // already there
        // The table named inside the login's name is still there, so that part of the name was not
        // run as SQL.
        QVERIFY(c.Scalar(c.dialect().TableExistsSql(), {QStringLiteral("tbContadores")}).isValid());

        QVERIFY(Logins::Check(db.values(), name, password));
        QVERIFY(!Logins::Check(db.values(), name, QStringLiteral("wrong")));
        // A missing password must fail like a wrong one and not count as a login without a
        // password.
        QVERIFY(!Logins::Check(db.values(), name, QString()));
        QVERIFY(!Logins::Check(db.values(), QStringLiteral("nobody_here"), password));

        // opening as the login: right password in, wrong one refused
        ConnectionValues as = db.values();
        as.user = name;
        as.password = password;
        const bool pg = backend == QLatin1String("postgres");
        // Made before GrantAll so that the grant has a foreign function to leave alone. PostgreSQL
        // lets everyone execute a new function by default, so the later check also shows that this
        // right doesn't reach the login.
        if (pg)
            QVERIFY(c.Execute(QStringLiteral("CREATE FUNCTION qv_outra() RETURNS integer LANGUAGE sql AS 'SELECT 1'")) >= 0);
        QVERIFY(Logins::GrantAll(c, name));
        {
            Connection u;
            QVERIFY2(u.Open(as), qPrintable(u.LastErrorText()));
            // COUNT gives a value even for an empty table, so a valid result proves the right to
            // read and not that there are rows.
            QVERIFY(u.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContadores")).isValid());
        }
        if (pg) { // the suite's own functions only, and the role its reads take
            // Each question takes the login's name as its one parameter, so quotes in the name
            // need no care here.
            const auto may = [&](const QString& what) { return c.Scalar(what, {name}).toBool(); };
            QVERIFY(!may(QStringLiteral("SELECT has_function_privilege(?, 'qv_outra()', 'EXECUTE')")));
            QVERIFY(may(QStringLiteral("SELECT has_function_privilege(?, 'citext_eq(citext, citext)', 'EXECUTE')")));
            QVERIFY(may(QStringLiteral("SELECT pg_has_role(?, 'qv_reader', 'MEMBER')")));
        }
        as.password = QStringLiteral("wrong");
        {
            Connection u;
            QVERIFY(!u.Open(as));
            QCOMPARE(u.Errors().last().number, int(ErrLoginFailed));
            // The refused password must not be repeated in a message that may be shown or logged.
            QVERIFY(!u.LastErrorText().contains(QLatin1String("wrong")));
            QCOMPARE(u.State(), 0);
        }

        QVERIFY(Logins::ChangePassword(c, name, QStringLiteral("novo")));
        // The old password is tried as well as the new one, since a change that merely added a
        // second password would pass the other check.
        QVERIFY(!Logins::Check(db.values(), name, password));
        QVERIFY(Logins::Check(db.values(), name, QStringLiteral("novo")));

        // No role of this name was made beforehand, so GrantRole has to create it as well as grant
        // it; the catalogue query below finds it on PostgreSQL.
        const QString role = qv::test::UniqueName(QStringLiteral("qvr"));
        QVERIFY(Logins::GrantRole(c, name, role));
        QVERIFY(Logins::GrantRole(c, name, role)); // twice is fine
        if (backend == QLatin1String("postgres")) {
            QVERIFY(c.Scalar(QStringLiteral("SELECT 1 FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid "
                                            "JOIN pg_roles u ON u.oid = m.member WHERE r.rolname = ? AND u.rolname = ?"),
                             {role, name}).isValid());
        }

        QVERIFY(Logins::Drop(c, name));
        QVERIFY(!Logins::Exists(c, name));
        QVERIFY(!Logins::Check(db.values(), name, QStringLiteral("novo")));
        // Dropping the login leaves the role, which would otherwise stay on the server after the
        // test database is gone.
        if (backend == QLatin1String("postgres"))
            c.Execute(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
        QVERIFY(!Logins::Create(c, QString(), password));
    }

    // PostgreSQL: dropping a login never drops a table, a view or a row. What it owns passes to the
    // database's owner; a login that owns the database itself stays (Drop answers false) with everything.
    void dropKeepsWhatItOwned_data()
    {
        QTest::addColumn<bool>("ownsDatabase");
        QTest::newRow("owns a table and a view") << false;
        QTest::newRow("owns the database") << true;
    }
    void dropKeepsWhatItOwned()
    {
        QFETCH(bool, ownsDatabase);
        if (!qv::test::PostgresAvailable())
            QSKIP("PostgreSQL not available");
        qv::test::TestDatabase db(QStringLiteral("postgres"), false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        const QString name = qv::test::UniqueName(QStringLiteral("qvo"));
        const QString role = qv::test::UniqueName(QStringLiteral("qvr"));
        // Read before any ownership changes: it is the name that the objects must pass to and the
        // one the cleanup gives the database back to.
        const QString owner = c.Scalar(QStringLiteral("SELECT pg_catalog.pg_get_userbyid(datdba) FROM pg_catalog.pg_database "
                                                      "WHERE datname = current_database()")).toString();
        const QString database = c.Scalar(QStringLiteral("SELECT current_database()")).toString();
        QVERIFY(Logins::Create(c, name, QStringLiteral("pw")));
        QVERIFY(Logins::GrantRole(c, name, role));
        // PostgreSQL refuses to drop a role that still owns something, so the database and the
        // objects go back to the owner first. After a successful Drop the login no longer exists
        // and statements that name it just fail; their results are ignored.
        auto cleanup = qScopeGuard([&] {
            c.Execute(QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\"").arg(database, owner));
            c.Execute(QStringLiteral("REASSIGN OWNED BY \"%1\" TO \"%2\"").arg(name, owner));
            c.Execute(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(name));
            c.Execute(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
        });
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE dele (n INTEGER); INSERT INTO dele VALUES (1), (2), (3); "
                                         "CREATE VIEW vwdele AS SELECT n FROM dele; CREATE TABLE outra (n INTEGER)")) >= 0);
        // Besides the two owned objects the login gets a right on a table it doesn't own, because
        // PostgreSQL also refuses to drop a role that still holds rights.
        QVERIFY(c.Execute(QStringLiteral("ALTER TABLE dele OWNER TO \"%1\"; ALTER VIEW vwdele OWNER TO \"%1\"; "
                                         "GRANT SELECT ON outra TO \"%1\"").arg(name)) >= 0);
        if (ownsDatabase)
            QVERIFY(c.Execute(QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\"").arg(database, name)) >= 0);

        // Drop must answer true when the login owns just the table and view, and false when it
        // owns the database.
        QCOMPARE(Logins::Drop(c, name), !ownsDatabase);
        c.ClearErrors();
        // Counted through the table and through the view, so that both are shown to exist with all
        // 3 rows, whichever way Drop answered.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM dele")).toInt(), 3);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM vwdele")).toInt(), 3);
        QCOMPARE(Logins::Exists(c, name), ownsDatabase);
        if (!ownsDatabase) {
            QCOMPARE(c.Scalar(QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'dele'")).toString(), owner);
            // The role had this login as its one member, so no row may be left once the login is
            // dropped.
            QVERIFY(!c.Scalar(QStringLiteral("SELECT 1 FROM pg_roles r JOIN pg_auth_members m ON m.roleid = r.oid "
                                             "WHERE r.rolname = ?"),
                              {role}).isValid());
        }
    }

    // SQLite: a file with logins opens only for a proved login, or for its owner with no User ID
    void sqliteOpenRule()
    {
        qv::test::SchemaDatabase db(QStringLiteral("sqlite"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(Logins::Create(db.connection(), QStringLiteral("Ana"), QStringLiteral("segredo")));
        ConnectionValues v = db.values();
        Connection c;
        QVERIFY(c.Open(v)); // owner, no User ID
        v.user = QStringLiteral("ana"); // names compare without case
        v.password = QStringLiteral("segredo");
        QVERIFY(c.Open(v));
        // Only the first letter differs: case is ignored in the name but counts in the password.
        v.password = QStringLiteral("Segredo");
        QVERIFY(!c.Open(v));
        v.user = QStringLiteral("outro");
        QVERIFY(!c.Open(v));
        QCOMPARE(c.Errors().last().number, int(ErrLoginFailed));
    }

    // Hashes take 600,000 iterations; an older hash still proves its password and is made again then.
    void sqliteHashStrength()
    {
        qv::test::SchemaDatabase db(QStringLiteral("sqlite"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& owner = db.connection();
        QVERIFY(Logins::Create(owner, QStringLiteral("ana"), QStringLiteral("segredo")));
        // Asks the file again at each call, so it sees a hash that another connection has just
        // rewritten.
        auto iterations = [&] { return owner.Scalar(QStringLiteral("SELECT iterations FROM qv_logins WHERE name = 'ana'")).toInt(); };
        QVERIFY(iterations() >= 600000);
        const QByteArray salt("0123456789abcdef");
        // Puts an older hash in place of the new one: same password, a known salt and 100000
        // iterations, with salt and hash stored as hex text.
        QCOMPARE(owner.Execute(QStringLiteral("UPDATE qv_logins SET salt = ?, hash = ?, iterations = 100000 WHERE name = 'ana'"),
                               {QString::fromLatin1(salt.toHex()),
                                QString::fromLatin1(detail::HashPassword(QStringLiteral("segredo"), salt, 100000).toHex())}),
                 qint64(1));
        ConnectionValues v = db.values();
        v.user = QStringLiteral("ana");
        v.password = QStringLiteral("errada");
        Connection c;
        QVERIFY(!c.Open(v));
        // A wrong password must leave the stored hash alone, as only a proved password can be
        // hashed again.
        QCOMPARE(iterations(), 100000);
        v.password = QStringLiteral("segredo");
        QVERIFY(c.Open(v));
        QCOMPARE(iterations(), 600000);
        c.Close();
        // The second open is checked against the new hash, which shows that it was made from the
        // right password; the wrong one must still fail against it.
        QVERIFY(c.Open(v));
        v.password = QStringLiteral("errada");
        QVERIFY(!c.Open(v));
    }

    // CreateDatabase records the target's User ID as the file's first login
    void sqliteOwnerLogin()
    {
        QTemporaryDir dir;
        ConnectionValues v;
        v.dataSource = QStringLiteral("sqlite:") + dir.path() + QStringLiteral("/x.qvdb");
        v.initialCatalog = QStringLiteral("x");
        v.user = QStringLiteral("sa");
        // The semicolon separates the parts of a connection string, so this password survives
        // BuildConnectionString only if it is quoted there. A cut at the semicolon would leave
        // "p", which is tried last and must be refused.
        v.password = QStringLiteral("p;w");
        QVERIFY(SchemaRunner_CreateDatabase(v));
        Connection c;
        QVERIFY(c.Open(BuildConnectionString(v)));
        v.password = QStringLiteral("p");
        QVERIFY(!c.Open(v));
    }

private:
    static bool SchemaRunner_CreateDatabase(const ConnectionValues& v);
};

#include "schema.h"
bool TestLogins::SchemaRunner_CreateDatabase(const ConnectionValues& v)
{
    // The same values serve as both arguments. The message is printed as a warning because the
    // caller's QVERIFY would show no more than a false.
    const SchemaResult r = SchemaRunner::CreateDatabase(v, v);
    if (r.failed())
        qWarning("%s", qPrintable(r.message));
    return r.done();
}

QTEST_GUILESS_MAIN(TestLogins)
#include "tst_logins.moc"
