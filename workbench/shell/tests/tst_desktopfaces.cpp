// The desktop as a user sees it: captions whole in the fonts in use, the header links clear of the title
// at the smallest size, one mark per tree node, focus visible on every control that takes it.
#include "dataenv.h"
#include "frmmain.h"
#include "modsession.h"
#include "outside.h"
#include "testsupport.h"
#include "vbruntime.h"
#include "windowprobe.h"
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

using namespace qv::workbench;

namespace {

bool exec(qv::db::Connection& c, const QString& sql)
{
    if (c.Execute(sql, {}) < 0) {
        qWarning().noquote() << sql << c.LastErrorText();
        return false;
    }
    return true;
}

int textTwips(const QLabel* l)
{
    return qv::PixelsToTwips(l->fontMetrics().horizontalAdvance(l->text()));
}

} // namespace

class tst_DesktopFaces : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qv::outside::RegisterOutsideComponents(); }
    void init()
    {
        m_dirs = std::make_unique<qv::test::SandboxDirs>();
        m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    }
    void cleanup()
    {
        Data::SetSqlServer(nullptr);
        m_db.reset();
        m_prompter.reset();
        m_dirs.reset();
    }

    void captionsAndMarks_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    void captionsAndMarks()
    {
        QFETCH(QString, backend);
        m_db = std::make_unique<qv::test::TestDatabase>(backend);
        QV_REQUIRE_DATABASE(*m_db);
        QVERIFY(seed());
        FrmMain f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.resize(qv::TwipsToPixels(17460), qv::TwipsToPixels(12270));
        QTRY_COMPARE(f.LastWidth(), f.TwWidth());

        // Left menu: every entry's whole text beside its arrow (or in the whole label without one).
        bool longEntry = false;
        for (int i = 0;; ++i) {
            auto* text = qobject_cast<QLabel*>(f.Control(QStringLiteral("Item_Texto"), i));
            QWidget* down = f.Control(QStringLiteral("Item_Down"), i);
            if (!text || text == f.Control(QStringLiteral("Item_Texto"), i - 1) || !text->isVisible())
                break;
            const QRect r = f.Twips(text);
            const int room = down->isVisible() ? f.Twips(down).left() - r.left() : r.width();
            QVERIFY2(textTwips(text) <= room, qPrintable(text->text()));
            longEntry = longEntry || text->text() == QLatin1String("Ferramentas Administrativas");
        }
        QVERIFY(longEntry);

        // Header links: as wide as their text, the underline under all of it.
        for (const char* link : {"FXSair", "FXOpcoes"}) {
            auto* l = qobject_cast<QLabel*>(f.Control(QString::fromLatin1(link)));
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), link);
            const QRect line = f.Twips(f.Control(QString::fromLatin1(link) + QStringLiteral("_Underline")));
            QVERIFY2(line.left() + line.width() >= f.Twips(l).left() + textTwips(l) - 30, link);
        }
        QVERIFY(f.Twips(f.Control(QStringLiteral("FXOpcoes"))).right() < f.Twips(f.Control(QStringLiteral("Image_Separator1"))).left());

        // The smallest window: 9000 x 7000 twips or wider, and "Sair" clear of the title.
        f.resize(100, 100);
        QTRY_COMPARE(f.LastWidth(), f.TwWidth());
        QVERIFY(f.TwWidth() >= 9000 && f.TwHeight() >= 7000);
        QCOMPARE(f.TwWidth(), qv::PixelsToTwips(qv::TwipsToPixels(f.MinimumTwips().width())));
        auto* title = qobject_cast<QLabel*>(f.Control(QStringLiteral("RIVuruzovo_Label")));
        QVERIFY(f.Twips(f.Control(QStringLiteral("FXSair_Icon"))).left() > f.Twips(title).left() + textTwips(title));

        // The open menu's tree: a sub-menu node shows its own arrow only, no second mark of the tree's.
        f.Item_Texto_Click(0);
        QTreeWidget* tree = f.TreeView1();
        QVERIFY(tree->topLevelItemCount() > 0);
        QCOMPARE(tree->visualItemRect(tree->topLevelItem(0)).left(), 0);
        QVERIFY(!tree->topLevelItem(0)->icon(0).isNull());
        f.hide();
    }

    void focusIsVisible()
    {
        m_db = std::make_unique<qv::test::TestDatabase>(QStringLiteral("sqlite"));
        QV_REQUIRE_DATABASE(*m_db);
        QVERIFY(seed());
        FrmMain f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.Item_Texto_Click(0);
        const QStringList unseen = qv::test::FocusNotShown(&f);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u' ')));
        f.hide();
    }

private:
    bool seed()
    {
        auto& c = m_db->connection();
        // A user of the test's own and a class entry with a long caption, after the shipped entries.
        if (!exec(c, QStringLiteral("INSERT INTO tbUsers (user_id, code, descrit) VALUES (990, '&0990', 'faces')"))
            || !exec(c, QStringLiteral("INSERT INTO tbMenu_Main (menu_id, descrit, obs, ordem, tipo, class, users_groups) "
                                       "SELECT MAX(menu_id) + 1, 'Ferramentas Administrativas', NULL, "
                                       "MAX(ordem) + 1, 2, 'Test.None', 'ALL' FROM tbMenu_Main")))
            return false;
        Data::SetSqlServer(&c);
        modSession::CUser() = QStringLiteral("faces");
        modSession::strREGKEY() = QStringLiteral("CONTABILIDADE");
        return true;
    }

    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::TestDatabase> m_db;
};

QTEST_MAIN(tst_DesktopFaces)
#include "tst_desktopfaces.moc"
