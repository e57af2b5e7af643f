// Formatted controls: load, focus, leave and save of every value kind; lists, dates, check boxes;
// the two replace helpers.
#include "modcontrols.h"
#include "qvvariant.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace modControls;
using qv::db::Backend;

// Checks how a control's value travels between the database, the visible text and SQL. LoadControl
// sets the text and, for numeric kinds, keeps the raw value in the control's tag; SelectAllOnFocus
// swaps in an editable form, FormatOnLostFocus reads the typed text back and formats it, and
// ControlToSql writes the literal. The kind number passed to each call picks the format, so one
// control must get the same kind throughout. Other tests cover labels, lists, dates, check boxes,
// the replace helpers and the wiring to real focus events.
class TestModControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Load, then focus, then leave without typing, then save.
    void textBoxCycle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        // The columns follow the life of the box: tag and shown hold after the load, editing after
        // focus, left after leaving, and sql is the saved literal.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("editing");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("sql");
        QTest::newRow("amount") << 2 << QVariant(1234.5) << "1234,5" << "1.234,50" << "1234,5" << "1.234,50" << "1234.5";
        // The two formatting steps differ for negatives: the load puts a blank after the minus
        // sign, leaving the box does not.
        QTest::newRow("negative amount") << 2 << QVariant(-1234.5) << "-1234,5" << "- 1.234,50" << "-1234,5" << "-1.234,50" << "-1234.5";
        QTest::newRow("euro") << 4 << QVariant(-3) << "-3" << "€ -3,00" << "-3" << "€ -3,00" << "-3";
        QTest::newRow("euro three") << 7 << QVariant(2.5) << "2,5" << "€ 2,500" << "2,5" << "€ 2,500" << "2.5";
        QTest::newRow("three decimals") << 8 << QVariant(2.5) << "2,5" << "2,500" << "2,5" << "2,500" << "2.5";
        // The tag keeps the fraction 0,15 while the user edits 15. Leaving divides by 100 again,
        // so the saved value is 0.15 and not 15.
        QTest::newRow("percentage") << 5 << QVariant(0.15) << "0,15" << "15,00 %" << "15" << "15,00 %" << "0.15";
        // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 in the next row gives 4. The
        // tag still holds 2,5 after the load, but focus offers the rounded 2 and that is what gets
        // saved.
        QTest::newRow("whole even down") << 6 << QVariant(2.5) << "2,5" << "2" << "2" << "2" << "2";
        QTest::newRow("whole even up") << 6 << QVariant(3.5) << "3,5" << "4" << "4" << "4" << "4";
        // An empty value (not Null) converts to 0; with no raw value, focus empties the box.
        QTest::newRow("whole from empty") << 6 << QVariant() << "" << "0" << "" << "" << "null";
        // Loading accepts text that is no number and shows it as it is. Only leaving the box
        // converts it, and then abc becomes 0.
        QTest::newRow("text in amount") << 2 << QVariant(QStringLiteral("abc")) << "abc" << "abc" << "abc" << "0,00" << "0";
        // Text kinds keep no raw value in the tag. The outer blanks stay in the box through every
        // step and are trimmed only in the SQL literal.
        QTest::newRow("plain text") << 3 << QVariant(QStringLiteral(" O'Neil ")) << "" << " O'Neil " << " O'Neil " << " O'Neil "
                                    << "'O' + CHAR(39) + 'Neil'";
        QTest::newRow("date") << 1 << QVariant(QDate(2009, 3, 7)) << "" << "07-03-2009" << "07-03-2009" << "07-03-2009"
                              << "CONVERT(DATETIME,'2009-03-07 00:00:00',102)";
        QTest::newRow("kind 0 number") << 0 << QVariant(12) << "12" << "12" << "12" << "12" << "12";
    }
    void textBoxCycle()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, tag);
        QFETCH(QString, shown);
        QFETCH(QString, editing);
        QFETCH(QString, left);
        QFETCH(QString, sql);
        QLineEdit box;
        QVERIFY(LoadControl(&box, value, kind));
        // The tag is compared before focus and leaving, because leaving rewrites it from the text,
        // as the typing test shows.
        QCOMPARE(Tag(&box), tag);
        QCOMPARE(box.text(), shown);
        SelectAllOnFocus(&box, kind);
        QCOMPARE(box.text(), editing);
        // Selecting the whole text is expected of the numeric kinds only; kinds 0, 1 and 3 are
        // left out of the check.
        if (kind >= 2 && kind != 3)
            QCOMPARE(box.selectedText(), editing);
        FormatOnLostFocus(&box, kind);
        QCOMPARE(box.text(), left);
        QCOMPARE(ControlToSql(&box, kind, Backend::TSql), sql);
    }

    // What the user types into a numeric box, and what is kept and saved.
    void typing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sql");
        // A lone point before one digit counts as the decimal mark. In the next row a comma is
        // present too, so there the point separates thousands.
        QTest::newRow("point decimal") << 2 << "1.5" << "1,5" << "1,50" << "1.5";
        QTest::newRow("thousands and comma") << 2 << "1.234,5" << "1234,5" << "1.234,50" << "1234.5";
        // A number can have just one decimal mark, so with two points both are read as thousands
        // separators.
        QTest::newRow("several thousands") << 4 << "1.234.567" << "1234567" << "€ 1.234.567,00" << "1234567";
        QTest::newRow("not a number") << 4 << "xyz" << "0" << "€ 0,00" << "0";
        // The user types percent, the tag keeps the fraction: 12,5 / 100 = 0,125, shown again as
        // 12,50 %.
        QTest::newRow("percentage") << 5 << "12,5" << "0,125" << "12,50 %" << "0.125";
        // 1234,5 lies halfway and goes to the even 1234. Unlike the amounts, a whole number is
        // shown without a thousands point.
        QTest::newRow("whole with thousands") << 6 << "1.234,5" << "1234" << "1234" << "1234";
        QTest::newRow("three decimals") << 8 << "-2,5" << "-2,5" << "-2,500" << "-2.5";
    }
    void typing()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, tag);
        QFETCH(QString, shown);
        QFETCH(QString, sql);
        QLineEdit box;
        // The text is set without a load, so there is no earlier tag to fall back on and the
        // result comes from the typed text alone.
        box.setText(typed);
        FormatOnLostFocus(&box, kind);
        QCOMPARE(Tag(&box), tag);
        QCOMPARE(box.text(), shown);
        QCOMPARE(ControlToSql(&box, kind, Backend::TSql), sql);
    }

    // Leaving an emptied box does not touch the tag, so the old number survives there. Saving
    // looks at the empty text and writes null, while the next focus brings 1234,5 back from the
    // tag. A caller must therefore not take the tag as the current value of an empty box.
    void clearedBoxKeepsRawValue()
    {
        QLineEdit box;
        LoadControl(&box, 1234.5, 2);
        SelectAllOnFocus(&box, 2);
        box.clear();
        FormatOnLostFocus(&box, 2);
        QCOMPARE(box.text(), QString());
        QCOMPARE(Tag(&box), QStringLiteral("1234,5"));
        QCOMPARE(ControlToSql(&box, 2, Backend::TSql), QStringLiteral("null"));
        SelectAllOnFocus(&box, 2);
        QCOMPARE(box.text(), QStringLiteral("1234,5"));
    }

    // Null clears both text and tag of an edit box for each kind from 0 to 8, so no number from an
    // earlier record can return on focus. A label loses only its text; its tag stays.
    void nullLoads()
    {
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
            QLineEdit box;
            SetTag(&box, QStringLiteral("old"));
            box.setText(QStringLiteral("old"));
            LoadControl(&box, qv::Null(), kind);
            QCOMPARE(box.text(), QString());
            QCOMPARE(Tag(&box), QString());
        }
        QLabel label(QStringLiteral("old"));
        SetTag(&label, QStringLiteral("keep"));
        LoadControl(&label, qv::Null(), 2);
        QCOMPARE(label.text(), QString());
        QCOMPARE(Tag(&label), QStringLiteral("keep"));
    }

    // With kind 0 a numeric tag wins over the visible text: the box reads "changed", yet 12 is
    // saved. Without such a tag the text is quoted and, unlike kind 3, keeps its outer blanks.
    void kindZeroText()
    {
        QLineEdit box;
        LoadControl(&box, 12, 0);
        box.setText(QStringLiteral("changed"));
        QCOMPARE(ControlToSql(&box, 0, Backend::TSql), QStringLiteral("12"));
        QLineEdit text;
        LoadControl(&text, QStringLiteral(" O'Neil "), 0);
        QCOMPARE(ControlToSql(&text, 0, Backend::TSql), QStringLiteral("' O' + CHAR(39) + 'Neil '"));
        SetTag(&text, QStringLiteral("5); DROP TABLE x; --")); // only a plain number leaves the quotes
        // The embedded quote is written per backend: doubled for SQLite, joined in through
        // CHAR(39) for T-SQL.
        QCOMPARE(ControlToSql(&text, 0, Backend::SQLite), QStringLiteral("' O''Neil '"));
    }

    // Kind 6 has to convert while loading, so text that is no number makes LoadControl return
    // false, where kind 2 accepts it. The tag is written before the conversion and still holds
    // "abc" after the failure.
    void wholeNumberFromText()
    {
        QLineEdit box;
        QVERIFY(!LoadControl(&box, QStringLiteral("abc"), 6));
        QCOMPARE(Tag(&box), QStringLiteral("abc"));
    }

    void labels()
    {
        QLabel label;
        LoadControl(&label, -1234.5, 2);
        QCOMPARE(label.text(), QStringLiteral("- 1.234,50"));
        QCOMPARE(Tag(&label), QStringLiteral("-1234,5"));
        LoadControl(&label, 2.5, 6);
        QCOMPARE(label.text(), QStringLiteral("2"));
        // An empty QVariant is not Null: it converts to 0 and is shown, whereas qv::Null() would
        // clear the label.
        QVERIFY(LoadControl(&label, QVariant(), 6));
        QCOMPARE(label.text(), QStringLiteral("0"));
        LoadControl(&label, QStringLiteral("x"), 3);
        QCOMPARE(label.text(), QStringLiteral("x"));
        QCOMPARE(Tag(&label), QString());
        // A label has nothing to save, so the result is an empty string and not the word null.
        QCOMPARE(ControlToSql(&label, 3, Backend::TSql), QString());
    }

    // Entries are found by the id in their item data, not by text or position: 5 selects index 1.
    // An id that no entry carries leaves the current selection, so 5 stays selected after 7 is
    // loaded; only Null removes it. No selection is saved as null.
    void dropDownList()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("a"), 3);
        combo.addItem(QStringLiteral("b"), 5);
        // Qt makes the first entry added to an empty combo current, so the selection has to be
        // removed to test the unselected state.
        combo.setCurrentIndex(-1);
        QCOMPARE(ControlToSql(&combo, 0, Backend::TSql), QStringLiteral("null"));
        LoadControl(&combo, 5, 0);
        QCOMPARE(combo.currentIndex(), 1);
        QCOMPARE(ControlToSql(&combo, 0, Backend::TSql), QStringLiteral("5"));
        LoadControl(&combo, 7, 0); // no entry carries 7
        QCOMPARE(combo.currentIndex(), 1);
        LoadControl(&combo, qv::Null(), 0);
        QCOMPARE(combo.currentIndex(), -1);

        QComboBox editable;
        // An editable combo is loaded and saved by its text, like an edit box of kind 3, and needs
        // no matching entry.
        editable.setEditable(true);
        LoadControl(&editable, QStringLiteral("Rua d'Ouro"), 3);
        QCOMPARE(ControlToSql(&editable, 3, Backend::TSql), QStringLiteral("'Rua d' + CHAR(39) + 'Ouro'"));
        LoadControl(&editable, qv::Null(), 3);
        QCOMPARE(ControlToSql(&editable, 3, Backend::TSql), QStringLiteral("null"));
    }

    void listBox()
    {
        QListWidget list;
        for (int i = 1; i <= 3; ++i) {
            auto* item = new QListWidgetItem(QString::number(i));
            // The ids are 10, 20 and 30 for the texts 1, 2 and 3, so a lookup by text or row could
            // not pass for one by id.
            item->setData(ItemDataRole, i * 10);
            list.addItem(item);
        }
        QCOMPARE(ControlToSql(&list, 0, Backend::TSql), QStringLiteral("null"));
        LoadControl(&list, 20, 0);
        QCOMPARE(ControlToSql(&list, 0, Backend::TSql), QStringLiteral("20"));
        // Loading a text that is no id drops the selection of 20, so the save gives null instead
        // of the previous id.
        LoadControl(&list, QStringLiteral("abc"), 0);
        QCOMPARE(ControlToSql(&list, 0, Backend::TSql), QStringLiteral("null"));
    }

    void datePickerAndCheckBox()
    {
        QDateEdit picker;
        LoadControl(&picker, QStringLiteral("não é data"), 1);
        // A QDateEdit always holds a date, so 1 January 1900 stands for "no date". Unreadable text
        // lands on it, and saving turns it back into null.
        QCOMPARE(picker.date(), QDate(1900, 1, 1));
        QCOMPARE(ControlToSql(&picker, 1, Backend::TSql), QStringLiteral("null"));
        LoadControl(&picker, QStringLiteral("25-12-2009"), 1);
        QCOMPARE(ControlToSql(&picker, 1, Backend::TSql), QStringLiteral("CONVERT(DATETIME,'2009-12-25 00:00:00',102)"));

        QCheckBox check;
        // Each nonzero number counts as checked, and the save gives 1 instead of the loaded -1.
        // Text that is no number and Null both uncheck the box, and an unchecked box saves as 0,
        // not null.
        LoadControl(&check, -1, 0);
        QVERIFY(check.isChecked());
        QCOMPARE(ControlToSql(&check, 0, Backend::TSql), QStringLiteral("1"));
        LoadControl(&check, QStringLiteral("x"), 0);
        QVERIFY(!check.isChecked());
        LoadControl(&check, true, 0);
        QVERIFY(check.isChecked());
        LoadControl(&check, qv::Null(), 0);
        QCOMPARE(ControlToSql(&check, 0, Backend::TSql), QStringLiteral("0"));
    }

    void replaceHelpers()
    {
        QCOMPARE(ReplaceChar(QStringLiteral("1.234.5"), QStringLiteral("."), QStringLiteral(",")), QStringLiteral("1,234,5"));
        // ReplaceChar looks for a single character; a longer search text gives an empty result,
        // not the unchanged input.
        QCOMPARE(ReplaceChar(QStringLiteral("abc"), QStringLiteral("ab"), QStringLiteral("x")), QString());
        QCOMPARE(ReplaceString(QStringLiteral("A <<owner_morada>> e <<OWNER_MORADA>>."), QStringLiteral("<<owner_morada>>"),
                               QStringLiteral("Rua")),
                 QStringLiteral("A Rua e Rua."));
        // Inserted text is not searched again: each of the three letters becomes two, giving six.
        // Rescanning the output would never end here.
        QCOMPARE(ReplaceString(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaaaaa"));
        QString empty;
        // An empty replacement is turned into one blank, and that blank is written back into the
        // caller's variable. This is why a named string is passed and checked afterwards.
        QCOMPARE(ReplaceString(QStringLiteral("x-y"), QStringLiteral("-"), empty), QStringLiteral("x y"));
        QCOMPARE(empty, QStringLiteral(" "));
        // An empty search text matches nothing and returns the input as it is.
        QCOMPARE(ReplaceString(QStringLiteral("abc"), QString(), QStringLiteral("z")), QStringLiteral("abc"));
    }

    void focusWiring()
    {
        QWidget w;
        auto* box = new QLineEdit(&w);
        auto* other = new QLineEdit(&w);
        // From here on the box reacts to focus events by itself; the test never calls the focus
        // and leave functions directly.
        AttachFormatting(box, 2);
        LoadControl(box, 1234.5, 2);
        w.show();
        // Focus events reach the boxes only once the window is on screen, so the test waits before
        // moving the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        box->setFocus();
        // The focus change may be delivered later through the event loop, so the text is polled
        // and not compared once.
        QTRY_COMPARE(box->text(), QStringLiteral("1234,5"));
        other->setFocus();
        QTRY_COMPARE(box->text(), QStringLiteral("1.234,50"));
    }
};

QTEST_MAIN(TestModControls)
#include "tst_modcontrols.moc"
