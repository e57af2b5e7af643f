#include "datebox.h"
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include "prompter.h"
#include <memory>

namespace qv {

namespace {

/** Set on a box between a typed character and the end of its typing. */
constexpr const char* kTyping = "qvTypingDate";

/** The text that follows each field of a display format ("dd-MM-yyyy HH:mm" gives "-", "-", " ", ":"). */
QStringList separatorsOf(const QString& format)
{
    QStringList seps;
    QString run;
    QChar field;
    for (const QChar c : format) {
        if (c.isLetter()) {
            if (!field.isNull() && (c != field || !run.isEmpty()))
                seps << run;
            if (c != field || !run.isEmpty())
                run.clear();
            field = c;
        } else {
            run += c;
        }
    }
    return seps;
}

/** Watches a box's keys and its text's clicks. */
class DateTyping : public QObject {
public:
    explicit DateTyping(QDateTimeEdit* box) : QObject(box), m_box(box), m_text(box->findChild<QLineEdit*>())
    {
        box->installEventFilter(this);
        if (m_text)
            m_text->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_text) {
            if (e->type() == QEvent::MouseButtonPress) {
                m_filled = false;
                m_run.clear();
            }
            // A plain click (not a drag or a double click, which select on their own) selects its part.
            if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton
                && !m_text->hasSelectedText())
                m_box->setSelectedSection(m_box->currentSection());
            return false;
        }
        if (e->type() == QEvent::FocusOut || e->type() == QEvent::FocusIn)
            m_run.clear();
        if (e->type() == QEvent::FocusOut) {
            m_filled = false;
            m_box->setProperty(kTyping, false);
        }
        if (e->type() != QEvent::KeyPress || !m_text)
            return false;
        return key(static_cast<QKeyEvent*>(e));
    }

private:
    /** True when the key is done with here. */
    bool key(QKeyEvent* e)
    {
        const QString t = e->text();
        const bool typed = t.size() == 1 && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // The last digit filled its part and the box moved on by itself.
        const bool movedOn = m_filled && m_box->currentSectionIndex() != m_before;
        m_filled = false;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            m_box->setProperty(kTyping, false);
        if (!typed) {
            m_run.clear();
            return false;
        }
        m_box->setProperty(kTyping, true);
        if (wholeDateFromLaterPart(t))
            return true;
        if (t.at(0).isDigit()) {
            // An empty box (its minimum shown as a blank text) starts from today, its parts then typed over.
            if (!m_box->specialValueText().isEmpty() && m_box->date() == m_box->minimumDate()) {
                const QDateTime today(QDate::currentDate(), m_box->time());
                m_box->setDateTime(qBound(m_box->minimumDateTime(), today, m_box->maximumDateTime()));
                m_text->selectAll();
            }
            // Typed over several parts: the typing starts in the first of them.
            if (m_text->hasSelectedText() && m_text->selectedText() != m_box->sectionText(m_box->currentSection())) {
                m_text->setCursorPosition(m_text->selectionStart());
                m_box->setSelectedSection(m_box->currentSection());
            }
            m_before = m_box->currentSectionIndex();
            m_filled = true;
            return false;
        }
        // Any other character separates parts: none is needed after a part the digits filled; else it
        // moves on to the next part, whichever separator the box shows there.
        if (movedOn)
            return true;
        const int at = m_box->currentSectionIndex();
        if (at < 0 || at + 1 >= m_box->sectionCount())
            return true;
        const QStringList seps = separatorsOf(m_box->displayFormat());
        const QString own = at < seps.size() ? seps.at(at).trimmed() : QString();
        if (own.size() == 1 && t == own)
            return false;
        m_box->setSelectedSection(m_box->sectionAt(at + 1));
        return true;
    }

    /** A run of typing that began in a part after the day and that now spells a whole date (day, month,
     *  year) is that date, as from the day part: the box takes it, or refuses it when there is no such
     *  day. True when the key is done with. */
    bool wholeDateFromLaterPart(const QString& t)
    {
        if (m_run.isEmpty()) {
            m_runStart = m_box->currentSectionIndex();
            m_runFrom = m_box->dateTime();
        }
        m_run += t;
        if (m_runStart <= 0 || m_box->sectionAt(0) != QDateTimeEdit::DaySection || m_box->sectionCount() < 3
            || m_box->sectionAt(1) != QDateTimeEdit::MonthSection || m_box->sectionAt(2) != QDateTimeEdit::YearSection)
            return false;
        static const QRegularExpression whole(QStringLiteral("^(\\d{1,2})\\D(\\d{1,2})\\D(\\d{4})$|^(\\d{2})(\\d{2})(\\d{4})$"));
        const QRegularExpressionMatch m = whole.match(m_run);
        if (!m.hasMatch())
            return false;
        const int g = m.capturedLength(1) > 0 ? 1 : 4;
        const QDate date(m.captured(g + 2).toInt(), m.captured(g + 1).toInt(), m.captured(g).toInt());
        const QString typed = m_run;
        m_run.clear();
        const QDateTime wanted(date, m_runFrom.time());
        if (!date.isValid() || wanted < m_box->minimumDateTime() || wanted > m_box->maximumDateTime()) {
            m_box->setDateTime(m_runFrom);
            m_box->setSelectedSection(m_box->sectionAt(0));
            prompter().Notice(QStringLiteral("A data «%1» não é válida.").arg(typed));
            return true;
        }
        m_box->setDateTime(wanted);
        // The parts after the date (the time) are typed next.
        m_box->setSelectedSection(m_box->sectionAt(m_box->sectionCount() > 3 ? 3 : 2));
        m_filled = true;
        m_before = -1;
        return true;
    }

    QDateTimeEdit* m_box;
    QLineEdit* m_text;
    QString m_run;
    int m_runStart = -1;
    QDateTime m_runFrom;
    int m_before = -1;
    bool m_filled = false;
};

} // namespace

void GiveDateTyping(QDateTimeEdit* box)
{
    if (!box || box->property("qvDateTyping").toBool())
        return;
    box->setProperty("qvDateTyping", true);
    new DateTyping(box);
}

void WhenDateSettles(QDateTimeEdit* box, QObject* context, const std::function<void()>& run)
{
    auto pending = std::make_shared<bool>(false);
    QObject::connect(box, &QDateTimeEdit::dateTimeChanged, context, [box, pending, run] {
        if (box->property(kTyping).toBool()) {
            *pending = true;
            return;
        }
        *pending = false;
        run();
    });
    QObject::connect(box, &QAbstractSpinBox::editingFinished, context, [pending, run] {
        if (!*pending)
            return;
        *pending = false;
        run();
    });
}

QDateEdit* NewDateBox(QWidget* parent)
{
    auto* box = new QDateEdit(parent);
    GiveDateTyping(box);
    return box;
}

QDateTimeEdit* NewDateTimeBox(QWidget* parent)
{
    auto* box = new QDateTimeEdit(parent);
    GiveDateTyping(box);
    return box;
}

} // namespace qv
