// Pick mode through the real search window: OpenSearch waits, the user double-clicks a row, and the call
// returns that row's key with the window's statement and table.
#include "finderdata.h"
#include "frmpesquisar.h"
#include "general.h"
#include "lista.h"
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"
#include "testsupport.h"
#include <QTimer>
#include <QtTest>

using namespace qv::finder;

// The test runs the pick without a person: a timer set before the call plays the user while
// OpenSearch is still waiting.
class TestFinderPick : public QObject {
    Q_OBJECT
private slots:
    void pickWithTheSearchWindow();
};

void TestFinderPick::pickWithTheSearchWindow()
{
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter prompter;
    qv::test::TestDatabase db("sqlite");
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    QVERIFY(qv::db::Logins::Create(c, "svc", "servico"));
    QVERIFY(qv::db::Logins::Create(c, "ana", "segredo"));
    c.Execute("DELETE FROM tbUsers");
    // With the table emptied first, exactly these three rows can be listed, which is the count the
    // timer waits for.
    for (const char* code : {"ana", "rui", "ze"})
        c.Execute("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, ?, 0)", {code, QString(code).toUpper()});
    // The id comes from the database, so it is read back by code instead of being assumed.
    const QString ruiId = c.Scalar("SELECT user_id FROM tbUsers WHERE code = 'rui'").toString();
    const QString fnd = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND";
    // This value names the key below it, Contabilidade, where the connection settings are written.
    // They log on as svc, while the user who searches is ana.
    modRegistry::DefinirValorString(fnd, "DataServer", "Contabilidade");
    const QString k = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade";
    modRegistry::DefinirValorString(k, "dtSecurityInfo", "True");
    modRegistry::DefinirValorString(k, "dtUser", "svc");
    modRegistry::DefinirValorString(k, "dtPassword", modEncriptSerial::EncriptSerial("servico"));
    modRegistry::DefinirValorString(k, "dtInitialCatalog", "QVTEST");
    modRegistry::DefinirValorString(k, "dtDataSource", "sqlite:" + db.values().sqliteFile());
    QVERIFY(HasSearchWindowFactory());

    General g;
    g.Login("ana", modEncriptSerial::EncriptSerial("segredo"));
    bool picked = false;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
        auto* w = dynamic_cast<frmPesquisar*>(g.searchWindow());
        // Ticks come every 20 ms, so early ones find no window, a hidden one or a list still
        // filling, and return. Once picked is set, later ticks do nothing, so the row is chosen
        // once.
        if (!w || !w->isVisible() || !w->Tlista() || w->Tlista()->model()->rowCount() < 3 || picked)
            return;
        picked = true;
        // A list key is the id followed by "#". The result compared below is the bare id.
        QVERIFY(w->Tlista()->SelectKey(ruiId + "#"));
        w->ListView1_DblClick();
    });
    timer.start();
    // OpenSearch also reports through its arguments: table and where go in empty and are checked
    // afterwards for the window's table and statement.
    QVariant key("USERS01"), over, cls, table, where, hide, expand(true);
    const QVariant result = g.OpenSearch(key, over, cls, table, where, hide, expand);
    QVERIFY(picked);
    QCOMPARE(result.toString(), ruiId);
    QCOMPARE(table.toString(), QString("Utilizadores"));
    QVERIFY2(where.toString().contains("FROM tbUsers"), qPrintable(where.toString()));
    g.ShutDown();
    FinderData::instance().CloseAll();
}

QTEST_MAIN(TestFinderPick)
#include "tst_finderpick.moc"
