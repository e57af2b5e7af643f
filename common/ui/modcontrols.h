#pragma once
/** @file modControls: typed form controls tied to stored values.
 *  Controls handled (by type): text box QLineEdit; label QLabel; combo box QComboBox (not editable =
 *  Style 2 drop-down list, editable = any other style); list box QListWidget; date picker QDateTimeEdit
 *  (and QDateEdit); option button QRadioButton; check box QCheckBox. Item data is the entry's
 *  ItemDataRole value (a 32-bit integer). The raw value of a numeric box or label is kept in the dynamic
 *  property "Tag" (a QString: decimal comma, no thousands separators, e.g. "1234,5"; "" for none).
 *  Value kinds: 0 as is; 1 date dd-mm-yyyy; 2 amount #,##0.00; 3 text; 4 euro € #,##0.00; 5 percentage
 *  stored as a fraction, 0.00 %; 6 whole number; 7 euro three decimals; 8 number three decimals.
 *  Formatting uses qv::Format (Portuguese conventions), never the machine locale. */
#include "dialect.h"
#include <QString>
#include <QVariant>
#include <Qt>

class QLineEdit;
class QObject;
class QWidget;

namespace modControls {

inline constexpr const char* TagProperty = "Tag";
inline constexpr int ItemDataRole = Qt::UserRole;

QString Tag(const QObject* control);
void SetTag(QObject* control, const QString& tag);

/** Shows value in control according to kind. False when a kind-6 value could not be converted
 *  (Tag has been set already); the caller's trap reports that. */
bool LoadControl(QObject* control, const QVariant& value, int kind);
/** The control's value as an SQL literal (for the shared connection's backend), or "". */
QString ControlToSql(QObject* control, int kind);
QString ControlToSql(QObject* control, int kind, qv::db::Backend backend);
/** Got focus of a numeric box: raw value into the text, all selected. */
void SelectAllOnFocus(QLineEdit* box, int kind);
/** Lost focus: typed text back into Tag, text formatted again. Typed Portuguese amounts with thousands
 *  points ("1.234,5") are read as the number they mean. */
void FormatOnLostFocus(QLineEdit* box, int kind);
/** Text = Tag in the kind's display format (nothing when Tag is empty). */
void FormatFieldByTag(QLineEdit* box, int kind);
/** Every find character replaced; "" unless find and replacement are one character each. */
QString ReplaceChar(const QVariant& text, const QString& find, const QString& replacement);
/** Every occurrence of find (any case) replaced, left to right, never inside an inserted replacement;
 *  an empty replacement becomes " " (also written back). */
QString ReplaceString(const QVariant& text, const QString& find, QString& replacement);
QString ReplaceString(const QVariant& text, const QString& find, const QString& replacement);

/** Wires a box's focus-in/out to SelectAllOnFocus/FormatOnLostFocus with kind (an event filter). */
void AttachFormatting(QLineEdit* box, int kind);
/** The locked look of a box (its panel in the button-face colour; a drop-down list's face too), or the
 *  window colour again. */
void SetButtonFace(QWidget* box, bool buttonFace);

} // namespace modControls
