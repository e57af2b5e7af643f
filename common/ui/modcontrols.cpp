/*
 * Moves values between database fields, form controls and SQL text, steered by a numeric kind. For
 * the numeric kinds a line edit has two faces: its Tag property keeps the raw number with a
 * decimal comma, and its text shows a formatted version. LoadControl() fills both,
 * SelectAllOnFocus() shows an editable number when the box gains focus, FormatOnLostFocus() writes
 * what was typed back to Tag and formats it again, and ControlToSql() reads Tag for the statement.
 * AttachFormatting() ties the two focus steps to a box. Lists and drop-downs work through the id
 * stored under ItemDataRole instead.
 */
#include "modcontrols.h"
#include "dataenv.h"
#include "moddata.h"
#include "qvvariant.h"
#include "rtftemplate.h"
#include "vbruntime.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace modControls {

namespace {

// Stands for "no date" in a date picker: LoadControl() sets it for values that are not dates, and
// ControlToSql() writes it as null.
const QDate kNoDate(1900, 1, 1);

// The kinds whose raw value lives in Tag. Kind 0 is not among them, although it may use Tag as
// well.
bool isNumericKind(int kind)
{
    return kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 8;
}

// Patterns for a value shown from its Tag or loaded into a label. Kind 6 has none because its
// callers write whole numbers themselves.
QString displayPattern(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("#,##0.00;- #,##0.00");
    case 4: return QStringLiteral("€ #,##0.00;€ -#,##0.00");
    case 5: return QStringLiteral("0.00 %");
    case 7: return QStringLiteral("€ #,##0.000;€ -#,##0.000");
    case 8: return QStringLiteral("#,##0.000;- #,##0.000");
    default: return QString();
    }
}

// Patterns for a value just typed. Kinds 2 and 8 have a single section here, while
// displayPattern() gives them a second one for negatives, with a space after the minus.
QString leavePattern(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("#,##0.00");
    case 4: return QStringLiteral("€ #,##0.00;€ -#,##0.00");
    case 5: return QStringLiteral("0.00 %");
    case 7: return QStringLiteral("€ #,##0.000;€ -#,##0.000");
    case 8: return QStringLiteral("#,##0.000");
    default: return QString();
    }
}

/** A number as the runtime writes it: decimal comma, no grouping. */
QString rawNumber(double d, int significant = 15)
{
    // The 'g' format drops trailing zeros, so 12.50 becomes "12,5".
    return QString::number(d, 'g', significant).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString dateText(const QVariant& value)
{
    if (qv::IsDate(value))
        return qv::Format(QVariant(qv::ToDate(value)), QStringLiteral("dd-mm-yyyy"));
    return qv::Format(value, QStringLiteral("dd-mm-yyyy"));
}

/** What a Portuguese user means by a typed amount: with a comma, points group thousands ("1.234,5");
 *  without one, a single point is the decimal point ("1.5") and several points group thousands. */
QString typedToRaw(const QString& typed)
{
    // Worked cases: "1.234,5" gives "1234,5", "1.234.567" gives "1234567" and "1.5" gives "1,5". A
    // lone point is taken as decimal even before three digits, so "1.234" gives "1,234".
    QString t = typed.trimmed();
    const int points = t.count(QLatin1Char('.'));
    if (t.contains(QLatin1Char(',')) || points > 1)
        t.remove(QLatin1Char('.'));
    else
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

bool itemDataMatches(const QVariant& data, double wanted)
{
    bool ok = false;
    const double d = data.toDouble(&ok);
    // An entry without item data converts to 0 with ok false; without this test it would match a
    // wanted id of 0.
    return ok && d == wanted;
}

// Calls the two focus steps for one line edit with a fixed kind. The box is its parent, so the
// filter dies with it.
class FormattingFilter : public QObject {
public:
    FormattingFilter(QLineEdit* box, int kind) : QObject(box), m_kind(kind) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && e->type() == QEvent::FocusIn)
            SelectAllOnFocus(box, m_kind);
        else if (box && e->type() == QEvent::FocusOut)
            FormatOnLostFocus(box, m_kind);
        // The event is passed on, since the line edit still needs it for its cursor and focus
        // frame.
        return false;
    }

private:
    int m_kind;
};

// Null empties both text and Tag whatever the kind. The result is false only when a kind 6 value
// cannot be converted to a number.
bool loadTextBox(QLineEdit* box, const QVariant& value, int kind)
{
    if (qv::IsNull(value)) {
        box->setText(QString());
        SetTag(box, QString());
        return true;
    }
    const QString text = modData::ValueText(value);
    switch (kind) {
    case 0:
        if (qv::IsNumeric(value))
            SetTag(box, text);
        box->setText(text);
        return true;
    case 1:
        SetTag(box, QString());
        box->setText(dateText(value));
        return true;
    case 2: case 4: case 5: case 7: case 8:
        SetTag(box, text);
        // Reads the Tag set just above, so the order matters. With an empty Tag it leaves the old
        // text standing.
        FormatFieldByTag(box, kind);
        return true;
    case 3:
        SetTag(box, QString());
        box->setText(text);
        return true;
    case 6: {
        SetTag(box, text);
        if (qv::IsEmpty(value)) {
            box->setText(QStringLiteral("0")); // an empty value converts to 0
            return true;
        }
        bool ok = false;
        const double d = qv::ToDouble(value, &ok);
        if (!ok)
            return false; // Tag is set already; the caller's trap reports the conversion
        // Only the text is rounded: 2.5 shows "2" while Tag keeps the unrounded value until the
        // box gets the focus.
        box->setText(QString::number(qv::ToLongHalfEven(d)));
        return true;
    }
    default:
        return true;
    }
}

// Follows loadTextBox(), but formats the text directly instead of going through
// FormatFieldByTag(), and in kind 6 shows a date as it is instead of failing.
bool loadLabel(QLabel* label, const QVariant& value, int kind)
{
    if (qv::IsNull(value)) {
        label->setText(QString());
        return true;
    }
    const QString text = modData::ValueText(value);
    switch (kind) {
    case 0:
        if (qv::IsNumeric(value))
            SetTag(label, text);
        label->setText(text);
        return true;
    case 1:
        SetTag(label, QString());
        label->setText(dateText(value));
        return true;
    case 2: case 4: case 5: case 7: case 8:
        SetTag(label, text);
        label->setText(qv::Format(text, displayPattern(kind)));
        return true;
    case 3:
        SetTag(label, QString());
        label->setText(text);
        return true;
    case 6:
        SetTag(label, text);
        if (qv::IsEmpty(value) || qv::IsNumeric(value)) { // an empty value shows 0
            label->setText(QString::number(qv::ToLongHalfEven(qv::ToDouble(value))));
            return true;
        }
        if (qv::IsDate(value)) {
            label->setText(text);
            return true;
        }
        return false;
    default:
        return true;
    }
}

// Selects the first entry whose id equals the value. An empty, Null or non-numeric value clears
// the selection, whereas a number that no entry carries leaves the current selection unchanged.
void selectByItemData(QObject* control, const QVariant& value)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    auto* list = qobject_cast<QListWidget*>(control);
    if (qv::IsEmptyOrNull(value) || !qv::IsNumeric(value)) {
        if (combo)
            combo->setCurrentIndex(-1);
        if (list)
            list->setCurrentRow(-1);
        return;
    }
    // Compared as doubles without rounding, so 3.5 finds neither id 3 nor id 4.
    const double wanted = qv::ToDouble(value);
    if (combo) {
        for (int i = 0; i < combo->count(); ++i)
            if (itemDataMatches(combo->itemData(i, ItemDataRole), wanted)) {
                combo->setCurrentIndex(i);
                return;
            }
    } else if (list) {
        for (int i = 0; i < list->count(); ++i)
            if (itemDataMatches(list->item(i)->data(ItemDataRole), wanted)) {
                list->setCurrentRow(i);
                return;
            }
    }
}

} // namespace

QString Tag(const QObject* control)
{
    return control ? control->property(TagProperty).toString() : QString();
}

void SetTag(QObject* control, const QString& tag)
{
    if (control)
        control->setProperty(TagProperty, tag);
}

// Dispatches on the control's class. The kind matters only for line edits and labels, and only
// they can return false; a control of an unknown class is left alone and counts as loaded.
bool LoadControl(QObject* control, const QVariant& value, int kind)
{
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return loadTextBox(box, value, kind);
    if (auto* label = qobject_cast<QLabel*>(control))
        return loadLabel(label, value, kind);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A fixed drop-down is matched by id, an editable one simply takes the value as text.
        if (!combo->isEditable())
            selectByItemData(combo, value);
        else
            combo->setEditText(qv::IsEmptyOrNull(value) ? QString() : modData::ValueText(value));
        return true;
    }
    if (qobject_cast<QListWidget*>(control)) {
        selectByItemData(control, value);
        return true;
    }
    if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
        if (!qv::IsEmptyOrNull(value) && qv::IsDate(value))
            picker->setDateTime(qv::ToDate(value));
        else
            picker->setDateTime(QDateTime(kNoDate, QTime(0, 0)));
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // Any number other than 0 checks the button, so -1 and 1 do the same; anything not numeric
        // unchecks it. Other buttons are not changed.
        if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control))
            button->setChecked(qv::IsNumeric(value) && qv::ToDouble(value) != 0.0);
        return true;
    }
    return true;
}

// Rebuilds the visible text from Tag. Without a Tag, or for kinds 0, 1 and 3, the text stays as it
// is.
void FormatFieldByTag(QLineEdit* box, int kind)
{
    if (!box)
        return;
    const QString tag = Tag(box);
    if (tag.isEmpty())
        return;
    if (kind == 2 || kind == 4 || kind == 5 || kind == 7 || kind == 8)
        box->setText(qv::Format(tag, displayPattern(kind)));
    else if (kind == 6)
        box->setText(tag);
}

// Swaps the formatted text for a number that can be edited and selects it. FormatOnLostFocus() is
// the way back.
void SelectAllOnFocus(QLineEdit* box, int kind)
{
    if (!box)
        return;
    if (isNumericKind(kind)) {
        const QString tag = Tag(box);
        // No raw value means nothing to edit, so formatted text left in the box is removed.
        if (tag.isEmpty()) {
            SetTag(box, QString());
            box->setText(QString());
            return;
        }
        bool ok = false;
        const double d = qv::ToDouble(tag, &ok);
        switch (kind) {
        case 2: case 4:
            box->setText(tag);
            break;
        case 5:
            // single precision, as the raw value was written, shown with at most seven digits
            box->setText(ok ? rawNumber(double(float(d) * 100.0f), 7) : tag);
            break;
        case 6:
            if (ok) {
                const QString whole = QString::number(qv::ToLongHalfEven(d));
                // Tag is rounded as well, so that the number shown and the number saved agree.
                SetTag(box, whole);
                box->setText(whole);
            } else {
                box->setText(tag);
            }
            break;
        case 7: case 8:
            // Tag itself is not rounded here. With "1,23456" the box shows "1,235", and leaving it
            // then stores "1,235" in Tag.
            box->setText(ok ? rawNumber(qv::RoundHalfEven(d, 3)) : tag);
            break;
        }
        box->selectAll();
        return;
    }
    if (kind == 3)
        box->selectAll();
}

// Takes the typed text into Tag as a raw number, then shows it formatted. Kinds 0 and 1 are not
// touched.
void FormatOnLostFocus(QLineEdit* box, int kind)
{
    if (!box)
        return;
    if (isNumericKind(kind)) {
        // The kept Tag does not reach the database, because ControlToSql() tests the text first
        // and returns null when it is empty.
        if (box->text().isEmpty())
            return; // Tag keeps the last raw value
        // Text that is not a number counts as 0, so the conversions below have something to work
        // on.
        if (!qv::IsNumeric(box->text()))
            box->setText(QStringLiteral("0"));
    }
    switch (kind) {
    case 2: case 4: case 7: case 8: {
        // Tag must be set first, since the next line formats from it and not from the text.
        SetTag(box, typedToRaw(box->text()));
        box->setText(qv::Format(Tag(box), leavePattern(kind)));
        break;
    }
    case 5: {
        const double typed = qv::ToDouble(box->text());
        // Typing "10" stores "0,1". Seven significant digits hide the single-precision noise,
        // which would otherwise show as 0,100000001490116.
        SetTag(box, rawNumber(double(float(typed) / 100.0f), 7));
        box->setText(qv::Format(Tag(box), leavePattern(kind)));
        break;
    }
    case 6: {
        const double typed = qv::ToDouble(typedToRaw(box->text()));
        // "1.234,5" is read as 1234.5 and becomes "1234", the even neighbour.
        const QString whole = QString::number(qv::ToLongHalfEven(typed));
        SetTag(box, whole);
        box->setText(whole);
        break;
    }
    case 3:
        SetTag(box, QString());
        break;
    default:
        break;
    }
}

QString ControlToSql(QObject* control, int kind)
{
    return ControlToSql(control, kind, Data::Backend());
}

// Returns the control's value as SQL text. An empty box or a missing selection gives the word
// null, while an unknown kind or control class gives an empty string, which callers must not take
// for a value.
QString ControlToSql(QObject* control, int kind, qv::db::Backend backend)
{
    const QString null = QStringLiteral("null");
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        const QString text = box->text();
        if (text.isEmpty())
            return null;
        switch (kind) {
        case 0: {
            const QString tag = Tag(box);
            if (!tag.isEmpty() && qv::IsNumeric(tag)) {
                // A Tag of "12,5" goes out as 12.5. If the result is not a plain number, the
                // visible text is written in quotes instead.
                const QString number = ReplaceChar(tag, QStringLiteral(","), QStringLiteral("."));
                if (modData::IsPlainNumber(number))
                    return number; // only a plain number goes into the statement unquoted
            }
            return QLatin1Char('\'') + modData::Trtf(text, backend) + QLatin1Char('\'');
        }
        case 1:
            return modData::SqlValue(text, 1, backend);
        case 3:
            return modData::SqlValue(text, 3, backend);
        case 2: case 4: case 5: case 6: case 7: case 8:
            // Tag is used because the text may carry grouping, a currency sign or a percent sign.
            // A typed amount therefore counts only after FormatOnLostFocus() has run. The 2 is
            // SqlValue's own code, not the control's kind.
            return modData::SqlValue(Tag(box), 2, backend);
        default:
            return QString();
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (!combo->isEditable()) {
            // Tested first because a missing selection has no item data, and toInt() would turn
            // that into 0 instead of null.
            if (combo->currentIndex() < 0)
                return null;
            return QString::number(combo->itemData(combo->currentIndex(), ItemDataRole).toInt());
        }
        if (combo->currentText().isEmpty())
            return null;
        return modData::SqlValue(combo->currentText(), 3, backend);
    }
    if (auto* list = qobject_cast<QListWidget*>(control)) {
        // A list can keep a current row that is no longer selected, so both are checked.
        if (list->currentRow() < 0 || !list->currentItem() || !list->currentItem()->isSelected())
            return null;
        return QString::number(list->currentItem()->data(ItemDataRole).toInt());
    }
    if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
        if (picker->date() == kNoDate)
            return null;
        return modData::SqlValue(picker->dateTime(), 5, backend);
    }
    if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control))
        return static_cast<QAbstractButton*>(control)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

QString ReplaceChar(const QVariant& text, const QString& find, const QString& replacement)
{
    // Works on exactly one character for one character; any other length gives an empty string,
    // not the unchanged text.
    if (find.size() != 1 || replacement.size() != 1)
        return QString();
    QString t = text.typeId() == QMetaType::QString ? text.toString() : modData::ValueText(text);
    return t.replace(find.at(0), replacement.at(0), Qt::CaseSensitive);
}

QString ReplaceString(const QVariant& text, const QString& find, QString& replacement)
{
    const QString source = text.typeId() == QMetaType::QString ? text.toString() : modData::ValueText(text);
    // Returns before the replacement is looked at, so in these cases the caller's variable is not
    // altered.
    if (find.isEmpty() || source.isEmpty())
        return source;
    if (replacement.isEmpty())
        replacement = QStringLiteral(" "); // the caller's variable too
    return qv::rtf::ReplaceString(source, find, replacement);
}

QString ReplaceString(const QVariant& text, const QString& find, const QString& replacement)
{
    // The copy absorbs the change to an empty replacement. Being a non-const variable, it also
    // selects the other overload; passing the parameter itself would recurse without end.
    QString copy = replacement;
    return ReplaceString(text, find, copy);
}

// Call it once per box: each call installs another filter, and the focus steps would then run
// twice.
void AttachFormatting(QLineEdit* box, int kind)
{
    if (box)
        box->installEventFilter(new FormattingFilter(box, kind));
}

void SetButtonFace(QWidget* box, bool buttonFace)
{
    // A line edit paints its panel with the Base colour, whatever its background role; a drop-down list
    // paints its face with Button, so it takes the same colour.
    const QColor colour = QApplication::palette(box).color(buttonFace ? QPalette::Button : QPalette::Base);
    // Starts from the box's own palette, so its other colours, such as the text colour, are kept.
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    if (const auto* combo = qobject_cast<const QComboBox*>(box); combo && !combo->isEditable())
        p.setColor(QPalette::Button, colour);
    box->setPalette(p);
}

} // namespace modControls
