// The launcher's windows as a user meets them: the first-run wizards by keyboard (Enter answers the
// forward button in use, every control that Tab reaches shows its focus) and the access settings with
// whole texts in the fonts in use.
#include "windowprobe.h"
#include "frmdefinicoes.h"
#include "frminstalldemo.h"
#include "frmstartup.h"
#include "testsupport.h"
#include "wizardframe.h"
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace launcher;

class tst_LauncherWindows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_dirs = std::make_unique<qv::test::SandboxDirs>();
        m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_dirs.reset();
    }

    void enterAnswersTheForwardButton()
    {
        WizardFrame w(QStringLiteral("Assistente"), QStringLiteral("Passos"), 3);
        auto* box = new QLineEdit(w.Page(1));
        box->setObjectName(QStringLiteral("box"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy next(w.Command1, &QPushButton::clicked);
        QSignalSpy finish(w.Command2, &QPushButton::clicked);
        QSignalSpy back(w.Command3, &QPushButton::clicked);

        // In a text box on the first page: "Seguinte >".
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(next.count(), 1);
        QTest::keyClick(box, Qt::Key_Enter);
        QCOMPARE(next.count(), 2);

        // On the last page only "Finalizar" can be used: Enter finishes.
        w.ShowPage(3);
        w.Command1->setEnabled(false);
        w.Command2->setEnabled(true);
        w.Command3->setEnabled(true);
        w.setFocus();
        QTest::keyClick(&w, Qt::Key_Return);
        QCOMPARE(finish.count(), 1);
        QCOMPARE(next.count(), 2);

        // A focused button answers Enter itself.
        w.Command3->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.Command3, Qt::Key_Return);
        QCOMPARE(back.count(), 1);
        QCOMPARE(finish.count(), 1);

        // Nothing forward in use (a build running): Enter starts nothing.
        w.Command2->setEnabled(false);
        w.setFocus();
        QTest::keyClick(&w, Qt::Key_Return);
        QCOMPARE(finish.count(), 1);
        QCOMPARE(next.count(), 2);
    }

    void focusIsVisible_data()
    {
        QTest::addColumn<QString>("wizard");
        QTest::addColumn<int>("pages");
        QTest::newRow("settings") << QStringLiteral("frmStartUP") << 6;
        QTest::newRow("demonstration") << QStringLiteral("frmInstallDemo") << 4;
    }
    void focusIsVisible()
    {
        QFETCH(QString, wizard);
        QFETCH(int, pages);
        std::unique_ptr<WizardFrame> w;
        if (wizard == QLatin1String("frmStartUP"))
            w.reset(new FrmStartUP);
        else
            w.reset(new FrmInstallDemo);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        for (int page = 1; page <= pages; ++page) {
            w->ShowPage(page);
            for (QPushButton* b : {w->Command1, w->Command2, w->Command3})
                b->setEnabled(true);
            const QStringList unseen = qv::test::FocusNotShown(w.get());
            QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(unseen.join(u' '))));
        }
    }

    void accessSettingsShowWholeTexts()
    {
        auto* d = new FrmDefinicoes;
        QPointer<FrmDefinicoes> guard(d);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // All five tabs at once, no scroll arrows; every caption of every page whole.
        QVERIFY(d->TabStrip1->sizeHint().width() <= d->TabStrip1->width());
        QCOMPARE(d->TabStrip1->tabRect(d->TabStrip1->count() - 1).right() < d->TabStrip1->width(), true);
        for (int tab = 0; tab < d->TabStrip1->count(); ++tab) {
            d->TabStrip1->setCurrentIndex(tab);
            const QStringList cut = qv::test::CaptionsCut(d);
            QVERIFY2(cut.isEmpty(), qPrintable(d->TabStrip1->tabText(tab) + QStringLiteral(": ") + cut.join(QStringLiteral(", "))));
        }
        QVERIFY(d->Command2->geometry().right() < d->width());
        d->close();
        QTRY_VERIFY(!guard);
    }

private:
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
};

QTEST_MAIN(tst_LauncherWindows)
#include "tst_launcherwindows.moc"
