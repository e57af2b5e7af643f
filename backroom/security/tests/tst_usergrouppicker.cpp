// The user and group picker's list on both backends: the rows it offers and what a failed query gives.
#include "capturereporter.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include "usergrouppicker.h"
#include <QListWidget>
#include <QtTest>

using qv::security::FrmPickUsersGroups;

// Fills the user tables of a test database, opens the picker on it and compares the rows and the
// chosen code, then makes the group query fail and checks the report. Both tests run once per
// backend row and open their own SchemaDatabase. CaptureReporter is installed before a test and
// removed after it, so a failure can be read back as data.
class TstUserGroupPicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { CaptureReporter::install(); }
    void cleanup() { CaptureReporter::uninstall(); }

    void rows_data() { qv::test::AddBackendRows(); }
    void rows()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        qv::db::Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbGroups_Users_Links")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbUsers")) >= 0);
        // An empty table gives 0 + 1000 = 1000 and a highest id of 7 gives 1007, so the new
        // contact cannot collide with an existing one.
        const qint64 contact = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1000 FROM tbContactos")).toLongLong();
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, chave) VALUES (?, 'Ana Sousa', 'Ana')"), {contact}) == 1);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&0001', 'ana', ?)"), {contact}) == 1);
        // Without a contact there is no name to put in brackets, so the expected text is the login
        // and a trailing blank.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0002', 'rui')")) == 1);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0003', NULL)")) == 1);
        FrmPickUsersGroups f(&c, true);
        QStringList texts;
        for (int i = 0; i < f.List1->count(); ++i)
            texts << f.List1->item(i)->text();
        texts.sort(); // the backends place a Null login apart
        // a user without a login shows its code
        QCOMPARE(texts, (QStringList{"&0003", "ana (Ana Sousa)", "rui "}));
        f.List1->findItems(QStringLiteral("ana (Ana Sousa)"), Qt::MatchExactly).value(0)->setSelected(true);
        // The choice comes back as "#" and the code, not as the row's text.
        QCOMPARE(f.Chosen(), QStringList{"#&0001"});
        QVERIFY(CaptureReporter::reports().isEmpty());
    }

    void failure_data() { qv::test::AddBackendRows(); }
    void failure()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        qv::db::Connection& c = db.connection();
        // With the table renamed the group query fails; the false passed below asks for groups
        // instead of users.
        QVERIFY(c.Execute(QStringLiteral("ALTER TABLE tbGroups RENAME TO tbGroups_Antigos")) >= 0);
        FrmPickUsersGroups f(&c, false);
        QCOMPARE(f.List1->count(), 0);
        QCOMPARE(CaptureReporter::reports().size(), 1);
        QCOMPARE(CaptureReporter::reports().first().mid(2, 2), (QStringList{"frmPickUsersGroups", "Form_Load"}));
    }
};

QTEST_MAIN(TstUserGroupPicker)
#include "tst_usergrouppicker.moc"
