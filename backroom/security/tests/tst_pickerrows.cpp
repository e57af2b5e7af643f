// The picker's two lists on both backends: users with their contact's name, groups, each by descrit.
#include "connection.h"
#include "pickerrows.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QtTest>

// Runs its one test once for each backend row, on a database of its own.
class TstPickerRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_data() { qv::test::AddBackendRows(); }
    void rows();
};

// Checks order and joined names with exact lists, so an extra, missing or misplaced row fails.
void TstPickerRows::rows()
{
    QFETCH(QString, backend);
    qv::test::SchemaDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    // The tables are emptied first, since the fixture's own users and groups would appear in the
    // lists compared below. Rows go in against the expected order (zelia before abel, Tesouraria
    // before Direcção), so insertion order cannot pass for sorting.
    for (const char* s : {"DELETE FROM tbGroups_Users_Links", "DELETE FROM tbUsers", "DELETE FROM tbGroups",
                          "INSERT INTO tbContactos (contacto_id, nome_union) VALUES (9801, 'Zélia Contacto')",
                          "INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES ('&0091', 'zelia', 9801, 0)",
                          "INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES ('&0092', 'abel', NULL, 0)",
                          "INSERT INTO tbGroups (code, descrit) VALUES ('$0009', 'Tesouraria')",
                          "INSERT INTO tbGroups (code, descrit) VALUES ('$0008', 'Direcção')"})
        QVERIFY2(c.Execute(QString::fromUtf8(s)) >= 0, s);
    auto users = qv::security::OpenPickerRows(c, true);
    QVERIFY2(users, qPrintable(c.LastErrorText()));
    QStringList got;
    for (; !users->EOF_(); users->MoveNext())
        got << users->Value(QStringLiteral("code")).toString() + u'/' + users->Value(QStringLiteral("nome_union")).toString();
    // abel has no contact: he must still be listed, and his Null nome_union reads as empty text,
    // giving "&0092/".
    QCOMPARE(got, QStringList({QStringLiteral("&0092/"), QStringLiteral("&0091/Zélia Contacto")}));
    auto groups = qv::security::OpenPickerRows(c, false);
    QVERIFY2(groups, qPrintable(c.LastErrorText()));
    got.clear();
    for (; !groups->EOF_(); groups->MoveNext())
        got << groups->Value(QStringLiteral("code")).toString();
    // Direcção sorts before Tesouraria, so $0008 comes first although it was inserted last.
    QCOMPARE(got, QStringList({QStringLiteral("$0008"), QStringLiteral("$0009")}));
}

QTEST_MAIN(TstPickerRows)
#include "tst_pickerrows.moc"
