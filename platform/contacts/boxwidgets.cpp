/*
 * Lays out a wrapping row of buttons and builds the fields, combos, lists and money texts the
 * boxes use. In ButtonRow the width gives the columns and the columns give the lines; the size
 * hints and arrange() both work from these. The combo helpers rely on the empty item that
 * fillCombo puts at index 0: selectId falls back to it and chosenId reads it as no choice. Date
 * fields use their minimum date in the same way.
 */
#include "boxwidgets.h"
#include "columnfit.h"
#include "datebox.h"
#include "values.h"
#include "vbruntime.h"
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace qv::contacts::ui {

ButtonRow::ButtonRow(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ButtonRow::add(QPushButton* button)
{
    // The row becomes the button's parent, so it places the button in its own coordinates and
    // deletes it with itself.
    button->setParent(this);
    m_buttons << button;
    updateGeometry();
    arrange();
}

int ButtonRow::spacing() const
{
    const int s = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    // A style may answer -1 when it has no single spacing value; 6 pixels are used then.
    return s >= 0 ? s : 6;
}

int ButtonRow::oneLineWidth() const
{
    int w = 0;
    for (const QPushButton* b : m_buttons)
        w += b->sizeHint().width();
    return m_buttons.isEmpty() ? 0 : w + spacing() * int(m_buttons.size() - 1);
}

int ButtonRow::cellWidth() const
{
    int cell = 0;
    for (const QPushButton* b : m_buttons)
        cell = std::max(cell, b->sizeHint().width());
    return cell;
}

int ButtonRow::columnsAt(int w) const
{
    if (m_buttons.isEmpty() || w >= oneLineWidth())
        return 0;
    // n cells have n - 1 gaps between them, so one gap is added to w before dividing. With cells
    // of 80, a gap of 6 and w = 200, 206 / 86 gives 2 columns. The clamp keeps one column even
    // when w is less than a cell.
    return std::clamp((w + spacing()) / (cellWidth() + spacing()), 1, int(m_buttons.size()));
}

int ButtonRow::linesAt(int w) const
{
    const int columns = columnsAt(w);
    // Rounds up: 5 buttons in 2 columns take (5 + 1) / 2 = 3 lines.
    return columns == 0 ? 1 : (int(m_buttons.size()) + columns - 1) / columns;
}

int ButtonRow::lineHeight() const
{
    int h = 0;
    for (const QPushButton* b : m_buttons)
        h = std::max(h, b->sizeHint().height());
    return h;
}

QSize ButtonRow::sizeHint() const
{
    return {oneLineWidth(), minimumSizeHint().height()};
}

QSize ButtonRow::minimumSizeHint() const
{
    // Remembers the line count this height is for, so resizeEvent can see when it no longer holds.
    // The next call after updateGeometry() stores the new count, which ends the requests.
    m_lines = linesAt(width());
    return {cellWidth(), m_lines * lineHeight() + (m_lines - 1) * spacing()};
}

void ButtonRow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrange();
    // Not the lines its size was last given for: the box makes room for them.
    if (linesAt(width()) != m_lines)
        updateGeometry();
}

void ButtonRow::arrange()
{
    const int columns = columnsAt(width());
    const int h = lineHeight();
    const int cell = cellWidth();
    int x = 0;
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton* b = m_buttons.at(i);
        if (columns == 0) {
            b->setGeometry(x, 0, b->sizeHint().width(), h);
            x += b->sizeHint().width() + spacing();
        } else {
            b->setGeometry((i % columns) * (cell + spacing()), (i / columns) * (h + spacing()), cell, h);
        }
    }
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog a push button is auto-default, so Enter in a field could press it; this prevents
    // that.
    b->setAutoDefault(false);
    return b;
}

QComboBox* combo(QWidget* parent, const char* name, bool editable)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setEditable(editable);
    // Otherwise Enter would add the typed text to the list as an item without an id.
    if (editable)
        b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* e = qv::NewDateBox(parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    e->setMinimumDate(QDate(1900, 1, 1));
    // Qt ignores an empty special text and would show the minimum date, hence the space.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setCalendarPopup(true);
    e->setDate(e->minimumDate());
    return e;
}

QDate dateOf(const QDateEdit* e)
{
    // A real 01-01-1900 therefore also reads as no date.
    return e->date() <= e->minimumDate() ? QDate() : e->date();
}

void setDate(QDateEdit* e, const QDate& d)
{
    e->setDate(d.isValid() ? d : e->minimumDate());
}

void addField(QGridLayout* g, int row, int pair, const QString& caption, QWidget* field)
{
    // Each pair takes two grid columns, caption then field: pair 1 uses columns 2 and 3.
    auto* l = new QLabel(caption, g->parentWidget());
    l->setBuddy(field);
    g->addWidget(l, row, pair * 2);
    g->addWidget(field, row, pair * 2 + 1);
}

bool fillCombo(qv::db::Connection& c, QComboBox* box, const QString& sql, QString* error)
{
    // Text and id are taken before clear() would lose them. A failed query returns before the
    // clear, so the old items and choice stay.
    const QString typed = box->isEditable() ? box->currentText() : QString();
    const QVariant id = chosenId(box);
    auto rs = c.OpenRecordset(sql);
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    // Holds the signals back until return, so listeners hear neither the refill nor a choice that
    // falls to the empty item because its id is gone.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString(), QVariant());
    for (; !rs->EOF_(); rs->MoveNext())
        box->addItem(qv::TextOrEmpty(rs->Value(0)), rs->Value(1));
    // An editable combo gets back its text, not its item, so chosenId gives Null until an item is
    // picked.
    if (box->isEditable())
        box->setEditText(typed);
    else
        selectId(box, id);
    return true;
}

void selectId(QComboBox* box, const QVariant& id)
{
    // Ids are compared as 64-bit integers, whatever integer type each variant holds. If several
    // items share the id, the last is selected.
    int at = 0;
    if (id.isValid() && !id.isNull())
        for (int i = 1; i < box->count(); ++i)
            if (box->itemData(i).toLongLong() == id.toLongLong())
                at = i;
    box->setCurrentIndex(at);
}

QVariant chosenId(const QComboBox* box)
{
    const QVariant d = box->currentData();
    return box->currentIndex() <= 0 || !d.isValid() || d.isNull() ? QVariant() : d;
}

QTreeView* listView(QWidget* box, QVBoxLayout* layout, const QStringList& captions, QStandardItemModel** model)
{
    *model = new QStandardItemModel(0, int(captions.size()), box);
    (*model)->setHorizontalHeaderLabels(captions);
    auto* view = new QTreeView(box);
    view->setObjectName(QStringLiteral("ListView1"));
    // The view does not own the model; box, its parent, deletes it.
    view->setModel(*model);
    view->setRootIsDecorated(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    qv::KeepColumnsInView(view);
    layout->addWidget(view, 1);
    return view;
}

std::optional<qv::Currency> moneyOf(const QLineEdit* e, bool* ok)
{
    *ok = true;
    const QString t = e->text().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // An unreadable amount also returns nullopt, so a caller that ignores ok would take it for a
    // blank field.
    const auto m = qv::ToCurrency(t);
    *ok = m.has_value();
    return m;
}

QString moneyText(const std::optional<qv::Currency>& m)
{
    return m ? qv::Format(QVariant::fromValue(*m), QStringLiteral("0.00")) : QString();
}

} // namespace qv::contacts::ui
