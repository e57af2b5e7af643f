// The suite's date boxes under a real keyboard and mouse: a date typed over a selection, and two digits
// typed into the part a click selected.
#include "datebox.h"
#include "prompter.h"
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QDateTime kHeld(QDate(2025, 12, 17), QTime(9, 5));

/** A window with the box and a line edit that holds the focus first. */
struct Form {
    QWidget window;
    QDateTimeEdit* box = nullptr;
    QLineEdit* other = nullptr;
    explicit Form(const QString& format, bool time, bool popup)
    {
        auto* l = new QVBoxLayout(&window);
        box = time ? qv::NewDateTimeBox(&window) : qv::NewDateBox(&window);
        box->setDisplayFormat(format);
        box->setMinimumDate(QDate(1900, 1, 1));
        box->setCalendarPopup(popup);
        box->setDateTime(kHeld);
        other = new QLineEdit(&window);
        l->addWidget(box);
        l->addWidget(other);
        window.show();
    }
    QLineEdit* text() const { return box->findChild<QLineEdit*>(); }
    /** Clicks the box's text where the given prefix of its text ends. */
    void clickAfter(const QString& prefix) const
    {
        QLineEdit* t = text();
        const int x = t->fontMetrics().horizontalAdvance(prefix) + 3 + t->textMargins().left();
        QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(x, t->height() / 2));
    }
};

} // namespace

class TestDateBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeDateOverSelection_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("expected");
        const QTime held = kHeld.time();
        QTest::newRow("dashes") << "dd-MM-yyyy" << true << "01-01-2026" << QDateTime(QDate(2026, 1, 1), held);
        QTest::newRow("dashes, no pop-up") << "dd-MM-yyyy" << false << "01-01-2026" << QDateTime(QDate(2026, 1, 1), held);
        QTest::newRow("digits only") << "dd-MM-yyyy" << true << "01012026" << QDateTime(QDate(2026, 1, 1), held);
        QTest::newRow("one-digit parts") << "dd-MM-yyyy" << true << "1-1-2026" << QDateTime(QDate(2026, 1, 1), held);
        QTest::newRow("slashes into dashes") << "dd-MM-yyyy" << true << "1/2/2026" << QDateTime(QDate(2026, 2, 1), held);
        QTest::newRow("dashes into slashes") << "dd/MM/yyyy" << true << "01-01-2026" << QDateTime(QDate(2026, 1, 1), held);
        QTest::newRow("one-digit into slashes") << "dd/MM/yyyy" << false << "1-1-2026" << QDateTime(QDate(2026, 1, 1), held);
        QTest::newRow("date and time") << "dd-MM-yyyy HH:mm" << false << "31-12-2026 10:30" << QDateTime(QDate(2026, 12, 31), QTime(10, 30));
        QTest::newRow("date only into date and time") << "dd-MM-yyyy HH:mm" << false << "01-01-2026" << QDateTime(QDate(2026, 1, 1), held);
    }
    void wholeDateOverSelection()
    {
        QFETCH(QString, format);
        QFETCH(bool, popup);
        QFETCH(QString, typed);
        QFETCH(QDateTime, expected);
        Form f(format, format.contains(u'H'), popup);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.other->setFocus();
        // A click, Ctrl+A, the date, Tab.
        f.clickAfter(QStringLiteral("1"));
        QTest::keyClick(f.box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.text()->selectedText(), f.text()->text());
        QTest::keyClicks(f.box, typed);
        QTest::keyClick(f.box, Qt::Key_Tab);
        QCOMPARE(f.box->dateTime(), expected);
        // A drag over the whole text does as Ctrl+A does.
        f.box->setDateTime(kHeld);
        f.text()->selectAll();
        QTest::keyClicks(f.box, typed);
        QTest::keyClick(f.box, Qt::Key_Tab);
        QCOMPARE(f.box->dateTime(), expected);
    }

    void typedIntoEmptyBox()
    {
        // The member and contact boxes show no date as a blank text at their minimum.
        Form f(QStringLiteral("dd-MM-yyyy"), false, true);
        f.box->setSpecialValueText(QStringLiteral(" "));
        f.box->setDate(f.box->minimumDate());
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.other->setFocus();
        f.clickAfter(QString());
        QTest::keyClick(f.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.box, QStringLiteral("01-01-2026"));
        QTest::keyClick(f.box, Qt::Key_Tab);
        QCOMPARE(f.box->date(), QDate(2026, 1, 1));
        // Back to empty, then a click and a day only: today's month and year.
        f.box->setDate(f.box->minimumDate());
        f.clickAfter(QString());
        QTest::keyClicks(f.box, QStringLiteral("15"));
        QTest::keyClick(f.box, Qt::Key_Tab);
        QCOMPARE(f.box->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 15));
    }

    // Two digits typed into the part a click selected replace that part. A whole date typed after a click in
    // the month or the year part is that date, as typed; a date with no such day is refused in Portuguese and
    // the box keeps what it held.
    void typedAfterClickingPart_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<QString>("notice");
        const QDateTime end(QDate(2026, 12, 31), kHeld.time());
        QTest::newRow("day") << "dd-MM-yyyy" << "1" << "05" << QDateTime(QDate(2025, 12, 5), kHeld.time()) << QString();
        QTest::newRow("month") << "dd-MM-yyyy" << "17-1" << "03" << QDateTime(QDate(2025, 3, 17), kHeld.time()) << QString();
        QTest::newRow("year") << "dd-MM-yyyy" << "17-12-20" << "2024" << QDateTime(QDate(2024, 12, 17), kHeld.time()) << QString();
        QTest::newRow("minutes") << "dd-MM-yyyy HH:mm" << "17-12-2025 09:0" << "45" << QDateTime(kHeld.date(), QTime(9, 45))
                                 << QString();
        QTest::newRow("whole date, month") << "dd-MM-yyyy" << "17-1" << "31-12-2026" << end << QString();
        QTest::newRow("whole date, year") << "dd-MM-yyyy" << "17-12-20" << "31-12-2026" << end << QString();
        QTest::newRow("whole date, year, digits only") << "dd-MM-yyyy" << "17-12-20" << "31122026" << end << QString();
        QTest::newRow("whole date, month, one-digit parts")
            << "dd/MM/yyyy" << "17/1" << "5/3/2026" << QDateTime(QDate(2026, 3, 5), kHeld.time()) << QString();
        QTest::newRow("whole date, year, then the time") << "dd-MM-yyyy HH:mm" << "17-12-20" << "31-12-2026 10:30"
                                                         << QDateTime(QDate(2026, 12, 31), QTime(10, 30)) << QString();
        QTest::newRow("whole date with no such day") << "dd-MM-yyyy" << "17-12-20" << "31-02-2026" << kHeld
                                                     << QStringLiteral("A data «31-02-2026» não é válida.");
    }
    void typedAfterClickingPart()
    {
        QFETCH(QString, format);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QDateTime, expected);
        QFETCH(QString, notice);
        qv::ScriptedPrompter prompter;
        qv::setPrompter(&prompter);
        Form f(format, format.contains(u'H'), true);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.other->setFocus();
        f.clickAfter(before);
        QTest::keyClicks(f.box, typed);
        QTest::keyClick(f.box, Qt::Key_Tab);
        QCOMPARE(f.box->dateTime(), expected);
        QCOMPARE(prompter.notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        // A second click in the same box, once it holds the focus, selects its part again.
        f.box->setDateTime(kHeld);
        f.clickAfter(before);
        QTest::keyClicks(f.box, typed);
        qv::setPrompter(nullptr);
        QCOMPARE(f.box->dateTime(), expected);
    }
};

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
