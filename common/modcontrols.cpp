/*
 * Keeps a text tag on a control as the Qt property TagProperty, and turns values into text without
 * replacing characters in them.
 */
#include "modcontrols.h"
#include <QLineEdit>
#include <QObject>

namespace modControls {
// A null control and a control that was never tagged both read as an empty string.
QString Tag(const QObject* c) { return c ? c->property(TagProperty).toString() : QString(); }
void SetTag(QObject* c, const QString& t) { if (c) c->setProperty(TagProperty, t); }
bool LoadControl(QObject*, const QVariant&, int) { return true; }
QString ControlToSql(QObject*, int) { return QString(); }
QString ControlToSql(QObject*, int, qv::db::Backend) { return QString(); }
void SelectAllOnFocus(QLineEdit*, int) {}
void FormatOnLostFocus(QLineEdit*, int) {}
void FormatFieldByTag(QLineEdit*, int) {}
// The variant's own conversion decides the text, so a null variant gives an empty string.
QString ReplaceChar(const QVariant& t, const QString&, const QString&) { return t.toString(); }
QString ReplaceString(const QVariant& t, const QString&, QString&) { return t.toString(); }
QString ReplaceString(const QVariant& t, const QString&, const QString&) { return t.toString(); }
void AttachFormatting(QLineEdit*, int) {}
} // namespace modControls
