// The search window as the library's public class opens it: the registered factory, open-record mode
// with an opener told at unload, and pick mode handing back the picked key.
#include "finderdata.h"
#include "frmpesquisar.h"
#include "frmpesquisar_menus.h"
#include "general.h"
#include "lista.h"
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"
#include "testsupport.h"
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace qv::finder;

/** An opener that wants to know when its search window closes. */
class Opener : public QObject {
    Q_OBJECT
public:
    // Arguments of the last call in the order they were declared, empty as long as no call came.
    QVariantList got;
    // Q_INVOKABLE enters the method in Qt's meta-object, so it can be called by name on a plain
    // QObject. Name and parameter types are therefore part of the contract with the caller.
    Q_INVOKABLE void RemoteActivate(qint16 ID, qint32& index, qint32& object, qint32& related, qint16 flags)
    {
        got = {ID, index, object, related, flags};
    }
};

// Both tests enter through General, as a program using the library would: log in, open a search,
// and look at the window it made. init() gives each test a database of its own and the registry
// values that lead the login to it.
class tst_SearchWindowGeneral : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FinderData::instance().SetRetryPrompt([] { return false; });
        frmPesquisar::SetScreenTwips(28800, 16200);
    }
    void init()
    {
        m_dirs = std::make_unique<qv::test::SandboxDirs>();
        m_db = std::make_unique<qv::test::TestDatabase>(QStringLiteral("sqlite"));
        // Checked before the connection is used for the logins and users below.
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        auto& c = m_db->connection();
        // Two logins with different parts: svc is the one written to the registry values below,
        // and ana is the user who logs in through General.
        QVERIFY(qv::db::Logins::Create(c, QStringLiteral("svc"), QStringLiteral("servico")));
        QVERIFY(qv::db::Logins::Create(c, QStringLiteral("ana"), QStringLiteral("segredo")));
        c.Execute(QStringLiteral("DELETE FROM tbUsers"));
        // Inserted out of alphabetical order, so ANA as the first row of the list shows that the
        // list is sorted by name.
        for (const char* code : {"rui", "ana", "ze"})
            c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, ?, 0)"),
                      {QString::fromLatin1(code), QString::fromLatin1(code).toUpper()});
        // The DataServer value names the key that holds the connection settings, so it must equal
        // the last part of the path in k.
        const QString fnd = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND");
        modRegistry::DefinirValorString(fnd, QStringLiteral("DataServer"), QStringLiteral("Contabilidade"));
        const QString k = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
        modRegistry::DefinirValorString(k, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
        modRegistry::DefinirValorString(k, QStringLiteral("dtUser"), QStringLiteral("svc"));
        // Stored in the encoded form, the same form in which the tests hand a password to Login().
        modRegistry::DefinirValorString(k, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(QStringLiteral("servico")));
        modRegistry::DefinirValorString(k, QStringLiteral("dtInitialCatalog"), QStringLiteral("QVTEST"));
        // Points to the file behind m_db, so rows inserted through m_db are those the window
        // finds.
        modRegistry::DefinirValorString(k, QStringLiteral("dtDataSource"), QStringLiteral("sqlite:") + m_db->values().sqliteFile());
    }
    void cleanup()
    {
        // Connections are closed before the database and its directories are removed.
        FinderData::instance().CloseAll();
        m_db.reset();
        m_dirs.reset();
    }

    void openRecordModeTellsTheOpener()
    {
        qv::test::ScopedPrompter prompter;
        General g;
        QVERIFY(g.Login(QStringLiteral("ana"), modEncriptSerial::EncriptSerial(QStringLiteral("segredo"))));
        Opener opener;
        QVariant key(QStringLiteral("USERS01")), over(true), cls, table, where, hide(true), expand(true);
        // This mode returns an empty value at once and leaves the window open. The 7, 8 and 9 are
        // kept for the opener and come back when the window closes.
        QVERIFY(qv::IsEmpty(g.OpenSearch(key, over, cls, table, where, hide, expand, &opener, 7, 8, 9)));
        auto* w = dynamic_cast<frmPesquisar*>(g.searchWindow());
        QVERIFY(w); // the window library's factory made it
        QVERIFY(w->isVisible());
        QVERIFY(w->Menus()->item(QStringLiteral("mnRestringuir"))->isVisible()); // hide-menus kept, not applied
        QVERIFY(w->state().ListExpanded); // oExpandir asked for the expanded list
        QCOMPARE(w->control(QStringLiteral("RIVuruzovo_Nome"))->caption(), QStringLiteral("Pesquisar Utilizadores"));
        QCOMPARE(w->Menus()->item(QStringLiteral("mnRegisto"))->text(), QStringLiteral("&Abrir"));
        // The click is delivered before the call returns, so the opener can be checked straight
        // after it.
        QTest::mouseClick(w->control(QStringLiteral("ButtonClose")), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(opener.got, (QVariantList{0, 7, 8, 9, 9000}));
        // The older entry applies it: the search items are hidden.
        QVariant noExpand;
        // The window is shown again through the pointer obtained earlier: closing it has hidden
        // it, not destroyed it.
        QVERIFY(qv::IsEmpty(g.AppShow(key, over, cls, table, where, hide, noExpand)));
        QVERIFY(w->isVisible());
        QVERIFY(!w->Menus()->item(QStringLiteral("mnRestringuir"))->isVisible());
        QVERIFY(w->Menus()->item(QStringLiteral("mnImprimir"))->isVisible());
        g.ShutDown();
    }

    void pickModeHandsBackTheKey()
    {
        qv::test::ScopedPrompter prompter;
        General g;
        QVERIFY(g.Login(QStringLiteral("ana"), modEncriptSerial::EncriptSerial(QStringLiteral("segredo"))));
        // Asked from the database, because ana is not the first user inserted.
        const QString anaId = m_db->connection().Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = 'ana'")).toString();
        // Once the window shows: list, pick the first row (by name: ANA) with a double click.
        QTimer timer;
        // OpenSearch() does not return until a key is picked, so the picking has to come from a
        // timer that fires while it waits.
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&g, &timer] {
            auto* w = dynamic_cast<frmPesquisar*>(g.searchWindow());
            // Early ticks may find no window, or one that is not ready, and simply wait for the
            // next tick.
            if (!w || !w->isVisible() || !w->state().Working)
                return;
            // Stopped before listing, so no further tick can start a second pick.
            timer.stop();
            w->Listar(false, QString());
            const QModelIndex first = w->ListView1->model()->index(0, 0);
            w->ListView1->setCurrentIndex(first);
            // The position is relative to the viewport, which is also the coordinate system of
            // visualRect().
            QTest::mouseDClick(w->ListView1->viewport(), Qt::LeftButton, {}, w->ListView1->visualRect(first).center());
        });
        timer.start();
        // Only the key has a value. The flag after it, true in the other test, stays unset here.
        QVariant key(QStringLiteral("USERS01")), over, cls, table, where, hide, expand;
        const QVariant picked = g.OpenSearch(key, over, cls, table, where, hide, expand);
        QCOMPARE(picked.toString(), anaId);
        // Table and condition were passed empty and are filled in by the call, along with the
        // returned key.
        QCOMPARE(table.toString(), QStringLiteral("Utilizadores"));
        QVERIFY(where.toString().contains(QStringLiteral("FROM tbUsers")));
        g.ShutDown();
    }

private:
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::TestDatabase> m_db;
};

QTEST_MAIN(tst_SearchWindowGeneral)
#include "tst_searchwindowgeneral.moc"
