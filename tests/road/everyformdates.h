#pragma once
// tst_everyform's date check: every date box a window shows takes a whole date typed over its selection
// (a click, Ctrl+A, the date, Tab) and two digits typed into the part a click selected. Each box is tried
// once a run, and gets its own value back afterwards.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSet>
#include <QStringList>
#include <QTest>

namespace everyform {

/** The x, in the box's text, of the middle of its second part (the one after the first separator). */
inline int SecondPartX(QLineEdit* text)
{
    const QString s = text->text();
    int at = 0;
    while (at < s.size() && s.at(at).isDigit())
        ++at;
    while (at < s.size() && !s.at(at).isDigit())
        ++at;
    return text->textMargins().left() + 3 + text->fontMetrics().horizontalAdvance(s.left(at + 1));
}

/** Two digits for a part, and the date and time they make of was. */
inline bool TwoDigits(QDateTimeEdit::Section part, const QDateTime& was, QString* typed, QDateTime* made)
{
    switch (part) {
    case QDateTimeEdit::DaySection:
        *typed = QStringLiteral("05");
        *made = QDateTime(QDate(was.date().year(), was.date().month(), 5), was.time());
        return true;
    case QDateTimeEdit::MonthSection:
        *typed = QStringLiteral("03");
        *made = QDateTime(QDate(was.date().year(), 3, was.date().day()), was.time());
        return true;
    case QDateTimeEdit::MinuteSection:
        *typed = QStringLiteral("45");
        *made = QDateTime(was.date(), QTime(was.time().hour(), 45));
        return true;
    default:
        return false;
    }
}

/** The faults of the date boxes window shows now, "date box «name»: …"; tried holds the boxes done. */
inline QStringList DateBoxFaults(QWidget* window, QSet<QString>& tried)
{
    QStringList out;
    for (QDateTimeEdit* box : window->findChildren<QDateTimeEdit*>()) {
        const QString key = window->objectName() + u'/' + box->objectName() + u'/' + box->displayFormat();
        QLineEdit* text = box->findChild<QLineEdit*>();
        if (!text || !box->isVisibleTo(window) || !box->isEnabled() || box->isReadOnly() || tried.contains(key))
            continue;
        const QString format = box->displayFormat();
        if (format.contains(QLatin1String("MMM")) || format.contains(QLatin1String("ddd")) || !format.contains(u'd'))
            continue;
        tried << key;
        const QString name = QStringLiteral("caixa de data «%1»").arg(box->objectName());
        const QDateTime held = box->dateTime();
        const bool time = box->displayedSections() & QDateTimeEdit::TimeSections_Mask;
        QDateTime target(QDate(2026, 1, 1), time ? QTime(10, 30) : held.time());
        if (target < box->minimumDateTime() || target > box->maximumDateTime())
            continue;
        // The whole date over a selection.
        const QString typed = target.toString(format);
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->textMargins().left() + 4, text->height() / 2));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Tab);
        if (box->dateTime().date() != target.date() || (time && box->dateTime().time() != target.time()))
            out << QStringLiteral("%1: «%2» escrito sobre a seleção dá %3").arg(name, typed, box->text());
        // Two digits into the part a click selects.
        box->setDateTime(target);
        QString digits;
        QDateTime made;
        box->setCurrentSectionIndex(0);
        const int x = SecondPartX(text);
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
        const QDateTimeEdit::Section part = box->currentSection();
        if (TwoDigits(part, target, &digits, &made)) {
            QTest::keyClicks(box, digits);
            QTest::keyClick(box, Qt::Key_Tab);
            if (box->dateTime().date() != made.date() || box->dateTime().time().minute() != made.time().minute())
                out << QStringLiteral("%1: «%2» depois de um clique na segunda parte dá %3").arg(name, digits, box->text());
        } else {
            out << QStringLiteral("%1: um clique na segunda parte não a escolhe").arg(name);
        }
        box->setDateTime(held);
    }
    return out;
}

} // namespace everyform
