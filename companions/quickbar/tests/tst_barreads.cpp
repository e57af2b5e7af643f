// The shortcut bar's reads: the user's contact key on both backends, and the shortcuts of a bar file.
#include "barreads.h"
#include "connection.h"
#include "testsupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstBarReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void userKey_data() { qv::test::AddBackendRows(); }
    void userKey();
    void shortcuts();
};

// The key of the user's contact; "" for a Null key; nothing for a user without a contact or unknown.
void TstBarReads::userKey()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    for (const char* s : {"INSERT INTO tbContactos (contacto_id, nome_union, chave) VALUES (9811, 'Rita', 'Rita K')",
                          "INSERT INTO tbContactos (contacto_id, nome_union, chave) VALUES (9812, 'Nulo', NULL)",
                          "INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES ('&0081', 'rita', 9811, 0)",
                          "INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES ('&0082', 'nulo', 9812, 0)",
                          "INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES ('&0083', 'solto', NULL, 0)"})
        QVERIFY2(c.Execute(QString::fromUtf8(s)) >= 0, s);
    QCOMPARE(quickbar::UserContactKey(c, QStringLiteral("rita")), std::optional<QString>(QStringLiteral("Rita K")));
    QCOMPARE(quickbar::UserContactKey(c, QStringLiteral("nulo")), std::optional<QString>(QString()));
    QVERIFY(!quickbar::UserContactKey(c, QStringLiteral("solto")));
    QVERIFY(!quickbar::UserContactKey(c, QStringLiteral("ninguem")));
}

// The bar's file lists its shortcuts by ID and finds one by ID.
void TstBarReads::shortcuts()
{
    QTemporaryDir dir;
    qv::db::ConnectionValues v;
    v.dataSource = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("Menu.mdb"));
    v.initialCatalog = QStringLiteral("Menu");
    QFile empty(dir.filePath(QStringLiteral("Menu.mdb"))); // an empty file is an empty database
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    qv::db::Connection c;
    QVERIFY2(c.Open(v), qPrintable(c.LastErrorText()));
    for (const char* s : {"CREATE TABLE tbShortcuts (ID INTEGER NOT NULL PRIMARY KEY, caption TEXT NOT NULL, Action TEXT)",
                          "INSERT INTO tbShortcuts (ID, caption, Action) VALUES (7, 'Sete', 'QvKickoff')",
                          "INSERT INTO tbShortcuts (ID, caption, Action) VALUES (2, 'Dois', NULL)"})
        QVERIFY2(c.Execute(QString::fromUtf8(s)) >= 0, s);
    auto all = quickbar::OpenShortcuts(c);
    QVERIFY(all);
    QStringList got;
    for (; !all->EOF_(); all->MoveNext())
        got << all->Value(QStringLiteral("caption")).toString();
    QCOMPARE(got, QStringList({QStringLiteral("Dois"), QStringLiteral("Sete")}));
    auto one = quickbar::OpenShortcut(c, 7);
    QVERIFY(one && !one->EOF_());
    QCOMPARE(one->Value(QStringLiteral("Action")).toString(), QStringLiteral("QvKickoff"));
    QVERIFY(quickbar::OpenShortcut(c, 8) && quickbar::OpenShortcut(c, 8)->EOF_());
}

QTEST_MAIN(TstBarReads)
#include "tst_barreads.moc"
