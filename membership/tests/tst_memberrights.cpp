// Record-level rights (CheckObjectSecurity) and the entries a new record receives (GetDefaultPermitions), on
// both backends: one database per backend, one table row per case.
#include "connection.h"
#include "memberfixture.h"
#include "recordrights.h"
#include "testsupport.h"
#include <QtTest>

using namespace qv::membership;

// Exercises record rights and default entries against real databases rather than mocks.
// initTestCase fills one fixture database per available backend and keeps it in m_dbs for the
// whole run; the _data slots only describe rows, and the matching test slot looks up each row's
// connection through db() and skips when there is none. Since rows share a database, each test
// slot first rewrites the permission rows its own cases vary, then makes a single call and
// compares the outcome. Messages raised during a call are collected by m_prompter.
class TstMemberRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void checkObjectSecurity_data();
    void checkObjectSecurity();
    void getDefaultPermitions_data();
    void getDefaultPermitions();

private:
    qv::db::Connection* db(const QString& backend);
    // Declared before m_dbs so that it is constructed first and destroyed last, and the
    // directories outlive the databases.
    qv::test::SandboxDirs m_dirs; // the error reporter writes under the data root
    // Keyed by backend name. A missing key means the backend is unavailable, and the pointers
    // handed out by db() are good only until cleanupTestCase clears the map.
    std::map<QString, std::unique_ptr<qv::test::TestDatabase>> m_dbs;
    qv::test::ScopedPrompter m_prompter;
};

void TstMemberRights::initTestCase()
{
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Leaving PostgreSQL out of the map is not a failure: its rows are still generated, and
        // each one then skips itself. SQLite has no such way out.
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        auto d = std::make_unique<qv::test::TestDatabase>(b);
        QVERIFY2(d->ok(), qPrintable(d->error()));
        // Apply answers with an error text, so an empty string means the fixture was loaded.
        const QString e = memberfixture::Apply(d->connection(), QStringLiteral("ana"));
        QVERIFY2(e.isEmpty(), qPrintable(e));
        auto& c = d->connection();
        // a communication with its own entries, and a client row with a record entry
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos_Comunicacoes (comunicacao_id, contacto_id, estado_id, assunto, "
                                         "user_code, group_code) VALUES (9001, 501, 1, 'X', '&00111000', '')")) == 1);
        // An entry is a code followed by four digits, one for each of operations 0 to 3. $0001
        // with 1100 therefore lets ana change client 505 (operation 1) but not remove it
        // (operation 2), which the type 0 and type 10 cases check.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbClientes_Permitions (contacto_id, group_code, user_code) "
                                         "VALUES (505, '$00011100', '')")) == 1);
        // Stored only after every check above has passed, because a failing QVERIFY returns from
        // the function at once.
        m_dbs[b] = std::move(d);
    }
}

void TstMemberRights::cleanupTestCase()
{
    m_dbs.clear();
}

qv::db::Connection* TstMemberRights::db(const QString& backend)
{
    auto it = m_dbs.find(backend);
    // find is used because operator[] would insert a null pointer for an absent backend, which
    // would then be dereferenced.
    return it == m_dbs.end() ? nullptr : &it->second->connection();
}

// The member 700's entries, the user, the object type, the record, the operation, the answer. ana is &0011
// in $0001; rui &0012 in $0002; zed &0013 in no group; eva &0014 in $0003.
void TstMemberRights::checkObjectSecurity_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("users");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("allowed");
    // For groups and users, nullptr and "" differ: two nullptrs become null strings and no row is
    // written for member 700, while "" is stored as an empty entry beside the other one.
    struct Case {
        const char* name;
        const char* groups;
        const char* users;
        const char* user;
        int type, record, op;
        bool allowed;
    };
    // Operations are 0 open, 1 change, 2 remove, 3 re-permission and 4 create. In &00112111 the
    // user is &0011 and the digits are 2111, so operation 0 meets a 2 and is refused while 1 to 3
    // meet a 1 and are allowed.
    static const Case cases[] = {
        {"no permission row: nothing", nullptr, nullptr, "ana", 100, 700, 0, false},
        {"group grants every right", "$00011111", "", "ana", 100, 700, 3, true},
        {"own 1000 opens", "", "&00111000", "ana", 100, 700, 0, true},
        {"own 1000 does not change", "", "&00111000", "ana", 100, 700, 1, false},
        {"own 2111 does not open", "", "&00112111", "ana", 100, 700, 0, false},
        {"own 2111 changes", "", "&00112111", "ana", 100, 700, 1, true},
        {"own 2111 removes", "", "&00112111", "ana", 100, 700, 2, true},
        {"own 2111 re-permissions", "", "&00112111", "ana", 100, 700, 3, true},
        {"group 1000 opens over own 2000", "$00011000", "&00112000", "ana", 100, 700, 0, true},
        {"another group's entry", "$00021111", "", "ana", 100, 700, 0, false},
        {"a non-primary group counts", "$00031000", "", "eva", 100, 700, 0, true},
        {"no group link: own entry ignored", "", "&00131111", "zed", 100, 700, 0, false},
        {"type 0 is the clients file", nullptr, nullptr, "ana", 0, 505, 1, true},
        {"type 10 is the clients file", nullptr, nullptr, "ana", 10, 505, 2, false},
        {"type 8 reads the communication", nullptr, nullptr, "ana", 8, 9001, 0, true},
        {"type 8 never creates", nullptr, nullptr, "ana", 8, 0, 4, false},
        {"type 12 names no file", "$00011111", "", "ana", 12, 700, 0, false},
        {"operation 5 is none", "$00011111", "", "ana", 100, 700, 5, false},
        {"create: primary group listed", nullptr, nullptr, "ana", 100, 0, 4, true},
        {"create: the record id plays no part", nullptr, nullptr, "ana", 100, 123456, 4, true},
        {"create: group not listed", nullptr, nullptr, "rui", 100, 0, 4, false},
        {"create: no group link", nullptr, nullptr, "zed", 100, 0, 4, false},
        {"create: the user listed in Criar_Users", "@user", nullptr, "eva", 100, 0, 4, true},
    };
    // The backend prefix keeps row names distinct, as every case appears once per backend.
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")})
        for (const Case& k : cases)
            QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(k.name)))
                << b << (k.groups ? QString::fromUtf8(k.groups) : QString()) << (k.users ? QString::fromUtf8(k.users) : QString())
                << QString::fromLatin1(k.user) << k.type << k.record << k.op << k.allowed;
}

void TstMemberRights::checkObjectSecurity()
{
    QFETCH(QString, backend);
    QFETCH(QString, groups);
    QFETCH(QString, users);
    QFETCH(QString, user);
    QFETCH(int, type);
    QFETCH(int, record);
    QFETCH(int, operation);
    QFETCH(bool, allowed);
    qv::db::Connection* c = db(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // Removes what the previous row inserted, so the case without a permission row really has
    // none. Zero deleted rows is a normal result, hence >= 0.
    QVERIFY(c->Execute(QStringLiteral("DELETE FROM tbAssociados_Permitions WHERE contacto_id = 700")) >= 0);
    QVERIFY(c->Execute(QStringLiteral("DELETE FROM tbAssociados_Permitions_Criar_Users")) >= 0);
    // "@user" is a marker, not an entry: it puts eva's code &0014 in the list of users who may
    // create, and member 700 gets no row.
    if (groups == QLatin1String("@user"))
        QVERIFY(c->Execute(QStringLiteral("INSERT INTO tbAssociados_Permitions_Criar_Users (code) VALUES ('&0014')")) == 1);
    else if (!groups.isNull() || !users.isNull())
        QVERIFY(c->Execute(QStringLiteral("INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code) VALUES (700, ?, ?)"),
                           {groups, users}) == 1);
    // The record goes before the type here, the reverse of the column order. Both are ints, so a
    // swap would compile unnoticed.
    QCOMPARE(CheckObjectSecurity(*c, user, record, type, operation), allowed);
}

// file, the creation row of the primary group, the user; the entries that come back and the message.
void TstMemberRights::getDefaultPermitions_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("criarGroup");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("users");
    QTest::addColumn<QString>("message");
    // Compared in full with the prompted text, so any change of wording or accent makes the rows
    // fail.
    const QString noPrimary = QStringLiteral("O utilizador não tem um grupo primário definido, deverá comunicar esta situação ao "
                                             "administrador de segurança.");
    const QString noCreate = QStringLiteral("O utilizador não pertence a um grupo com permissões para criar um registo no ficheiro "
                                            "indicado, deverá pedir ao administrador de segurança para que lhe atribua as "
                                            "permissões necessárias.");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Returns the new row by reference so that the values can be streamed straight after the
        // name, in the order of the columns above.
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(name))); };
        row("a file by its name") << b << "Associados" << "$00011100" << "ana" << "$00011100" << "&00111000" << "";
        row("a table by its name") << b << "tbAssociados" << "$00011100" << "ana" << "$00011100" << "&00111000" << "";
        // With nothing stored for the group, the answer is the bare primary group code, without
        // rights digits.
        row("an empty group entry gives $0001") << b << "Associados" << "" << "ana" << "$0001" << "&00111000" << "";
        // Unlike the refusals below, which empty both strings and prompt, this case writes nothing
        // and stays silent.
        row("an unknown file leaves both") << b << "Fornecedores de Lua" << "$00011100" << "ana" << "untouched" << "untouched" << "";
        row("no primary group") << b << "Associados" << "$00011100" << "eva" << "" << "" << noPrimary;
        // rui's group is $0002, and the test body only updates the $0001 row, so the creation row
        // set here cannot help him.
        row("the primary group may not create") << b << "Associados" << "$00011100" << "rui" << "" << "" << noCreate;
        row("an empty login has no primary group") << b << "Associados" << "$00011100" << "" << "" << "" << noPrimary;
    }
}

void TstMemberRights::getDefaultPermitions()
{
    QFETCH(QString, backend);
    QFETCH(QString, file);
    QFETCH(QString, criarGroup);
    QFETCH(QString, user);
    QFETCH(QString, groups);
    QFETCH(QString, users);
    QFETCH(QString, message);
    qv::db::Connection* c = db(backend);
    if (!c)
        QSKIP("PostgreSQL not available");
    // Requiring exactly one updated row proves that the fixture has the $0001 creation row. The
    // user entry is fixed at &00111000, which is why the successful rows expect it back.
    QVERIFY(c->Execute(QStringLiteral("UPDATE tbAssociados_Permitions_Criar_Groups SET group_code = ?, user_code = '&00111000' "
                                      "WHERE code = '$0001'"),
                       {criarGroup}) == 1);
    // Without this, a message from an earlier refusal would still be listed and break the next
    // comparison.
    m_prompter.p.clear();
    // The marker text tells an output that was never written from one that was set to empty.
    QString login = user, g = QStringLiteral("untouched"), u = QStringLiteral("untouched");
    GetDefaultPermitions(*c, login, file, g, u);
    QCOMPARE(g, groups);
    QCOMPARE(u, users);
    // Comparing whole lists also catches a message shown twice, or one shown on a row that expects
    // none.
    QCOMPARE(m_prompter.p.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(login, user); // the caller's variable is never rewritten
}

QTEST_MAIN(TstMemberRights)
#include "tst_memberrights.moc"
