#pragma once
// tst_everyform's date check: every date box a window shows takes a whole date typed over its selection
// (a click, Ctrl+A, the date, Tab) or after a click in its month or year part, and two digits typed into the
// part a click selected. Each box is tried
// once a run, and gets its own value back afterwards.
#include "prompter.h"
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSet>
#include <QStringList>
#include <QTest>

namespace everyform {

/** A record whose dates were typed and given back still counts as changed: on closing it, the road does
 *  not save it. Other prompts keep what the prompter answered before. */
inline void DoNotSaveTypedDates(qv::ScriptedPrompter& prompter)
{
    const auto before = prompter.handler;
    prompter.handler = [before](const qv::PromptRecord& r) -> QVariant {
        if (r.kind == QLatin1String("MsgBox") && r.text.contains(QStringLiteral("Deseja gravar as alterações efectuadas?")))
            return qv::Mb::No;
        return before ? before(r) : QVariant();
    };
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
        // A date the window takes as it stands: the next day, or 01-01-2026 in an empty box (a window may
        // move a date outside its period, as the statement does).
        const QDate next = held.date().year() > 1900 ? held.date().addDays(1) : QDate(2026, 1, 1);
        const QDateTime target(next, time ? QTime(10, 30) : held.time());
        if (target < box->minimumDateTime() || target > box->maximumDateTime())
            continue;
        // The whole date over a selection: a click, Ctrl+A, the date, Tab.
        const QString typed = target.toString(format);
        const QPoint firstPart(text->textMargins().left() + 4, text->height() / 2);
        QTest::mouseClick(text, Qt::LeftButton, {}, firstPart);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Tab);
        const QTime got = box->dateTime().time();
        if (box->dateTime().date() != target.date() || (time && (got.hour() != 10 || got.minute() != 30)))
            out << QStringLiteral("%1: «%2» escrito sobre a seleção dá %3").arg(name, typed, box->text());
        // Two digits into the part a click selects: the day.
        if (!format.startsWith(QLatin1String("dd"))) {
            box->setDateTime(held);
            continue;
        }
        box->setDateTime(target);
        QTest::mouseClick(text, Qt::LeftButton, {}, firstPart);
        QTest::keyClicks(box, QStringLiteral("05"));
        QTest::keyClick(box, Qt::Key_Tab);
        if (box->date() != QDate(next.year(), next.month(), 5))
            out << QStringLiteral("%1: «05» depois de um clique no dia dá %2").arg(name, box->text());
        // The whole date typed after a click in the month or the year part: the date as typed.
        for (const QString& part : {QStringLiteral("MM"), QStringLiteral("yyyy")}) {
            const int at = format.indexOf(part);
            if (at < 0)
                continue;
            box->setDateTime(held);
            const int x = text->textMargins().left() + 3 + text->fontMetrics().horizontalAdvance(text->text().left(at + 1));
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
            QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_Tab);
            const QTime t = box->dateTime().time();
            if (box->dateTime().date() != target.date() || (time && (t.hour() != 10 || t.minute() != 30)))
                out << QStringLiteral("%1: «%2» depois de um clique %3 dá %4")
                           .arg(name, typed, part == QLatin1String("MM") ? QStringLiteral("no mês") : QStringLiteral("no ano"),
                                box->text());
        }
        box->setDateTime(held);
    }
    return out;
}

} // namespace everyform
