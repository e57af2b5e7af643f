// The progress window: created by class identity, driven early and late bound, painted while the caller
// holds the thread, closed only by Close; and the recording double that tests of callers use.
#include "components.h"
#include "progressrecorder.h"
#include "progressrun.h"
#include "progresswindow.h"
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

class TestProgressWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createdByIdentityAndName_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("identity") << qv::ProgressWindowClassId;
        QTest::newRow("identity, lower case") << qv::ProgressWindowClassId.toLower();
        QTest::newRow("readable name") << qv::ProgressWindowClassName;
    }
    void createdByIdentityAndName()
    {
        QFETCH(QString, className);
        qv::ComponentError e;
        std::unique_ptr<QObject> o(qv::Components::CreateObject(className, &e));
        QVERIFY2(o, qPrintable(e.description));
        QVERIFY(qobject_cast<qv::IProgressWindow*>(o.get()));
        QVERIFY(qobject_cast<qv::ProgressWindow*>(o.get()));
    }

    void unknownIdentityRefused()
    {
        qv::ComponentError e;
        QVERIFY(!qv::Components::CreateObject(QStringLiteral("{00000000-1111-2222-3333-444444444444}"), &e));
        QCOMPARE(e.number, qv::ErrCannotCreate);
    }

    // Late bound as a caller by name would: values in, the window shows them; the bar stops at its end.
    void startAdvanceClose()
    {
        std::unique_ptr<QObject> o(qv::Components::CreateObject(qv::ProgressWindowClassId));
        auto* w = qobject_cast<qv::ProgressWindow*>(o.get());
        QVERIFY(w);
        QVariantList args{3, QStringLiteral("Publicando as cartas ..."), QStringLiteral("Maillings"), 0};
        QVERIFY(!qv::CallByName(o.get(), QStringLiteral("Start"), args));
        QVERIFY(w->window() && w->window()->isVisible());
        QCOMPARE(w->window()->objectName(), QStringLiteral("frmProgress"));
        QCOMPARE(w->window()->windowTitle(), QStringLiteral("Maillings"));
        QCOMPARE(w->window()->findChild<QLabel*>(QStringLiteral("lblMensagem"))->text(),
                 QStringLiteral("Publicando as cartas ..."));
        auto* bar = w->window()->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        QCOMPARE(bar->maximum(), 3);
        for (int k = 0; k < 5; ++k) {
            QVariantList step{1};
            QVERIFY(!qv::CallByName(o.get(), QStringLiteral("Advance"), step));
        }
        QCOMPARE(bar->value(), 3);

        // The user cannot close it mid-run; Close can, twice without harm.
        QVERIFY(!w->window()->close());
        QVERIFY(w->window()->isVisible());
        QVariantList none;
        QVERIFY(!qv::CallByName(o.get(), QStringLiteral("Close"), none));
        QVERIFY(!w->window());
        w->Close();
    }

    void closeWithoutStart()
    {
        qv::ProgressWindow w;
        w.Close();
        int step = 1;
        w.Advance(step);
        QVERIFY(!w.window());
    }

    // Advance paints at most every PaintInterval ms (and at the end), and runs no timer of the caller.
    void advancePaintsThrottledWithoutTimers()
    {
        bool fired = false;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&] { fired = true; });
        timer.start();

        qv::ProgressWindow w;
        int max = 20002, flag = 0, step = 1;
        QString message = QStringLiteral("A importar ..."), title = QStringLiteral("Importação");
        w.Start(max, message, title, flag);
        for (int k = 0; k < 20000; ++k)
            w.Advance(step);
        QVERIFY2(w.paints() <= 20, qPrintable(QString::number(w.paints())));
        QThread::msleep(qv::ProgressWindow::PaintInterval + 20);
        const int before = w.paints();
        w.Advance(step); // the interval has passed
        QCOMPARE(w.paints(), before + 1);
        w.Advance(step); // the bar is full
        QCOMPARE(w.paints(), before + 2);
        QCOMPARE(w.value(), max);
        QCOMPARE(w.window()->findChild<QProgressBar*>()->value(), max);
        QVERIFY(!fired);
        w.Close();
        QTRY_VERIFY(fired);
    }

    // The double records what callers do, through the same creation as the real window, and gives it back.
    void recorderAndRun()
    {
        {
            qv::test::ProgressRecorder recorder;
            {
                qv::ProgressRun run;
                QVERIFY(!run.error());
                run.Start(2, QStringLiteral("Publicando os documentos ..."), QStringLiteral("Construção de Documentos"));
                run.Advance();
                run.Advance();
                run.Close();
            }
            {
                qv::ProgressRun failing; // a failure path: started, never closed by the caller
                failing.Start(9, QStringLiteral("x"), QStringLiteral("y"));
            }
            const QList<qv::test::ProgressRecorder::Run> runs = recorder.runs();
            QCOMPARE(runs.size(), qsizetype(2));
            QCOMPARE(runs[0].calls, (QStringList{QStringLiteral("Start(2, \"Publicando os documentos ...\", "
                                                                "\"Construção de Documentos\", 0)"),
                                                 QStringLiteral("Advance(1)"), QStringLiteral("Advance(1)"),
                                                 QStringLiteral("Close()")}));
            QVERIFY(runs[0].closed && runs[0].released);
            QCOMPARE(runs[1].maximum, 9);
            QVERIFY(runs[1].closed && runs[1].released);
            QCOMPARE(recorder.calls().size(), qsizetype(6));
        }
        std::unique_ptr<QObject> o(qv::Components::CreateObject(qv::ProgressWindowClassName));
        QVERIFY(qobject_cast<qv::ProgressWindow*>(o.get()));
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
