#pragma once
/** @file What the catalogue editors share. How they call their console back: by member name (Main.Fill_Advogados()), so
 *  any object with those members serves, and only while the console is open and still shows the
 *  editor's own node (a refill under another node would put rows of this table under that node's
 *  menus). */
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class QLineEdit;

namespace qv::contactcat {

/** True when the console is there and its selected tree key is node. */
bool ShowsNode(const QPointer<QObject>& console, const QString& node);
/** Calls member(args) on the console by name when it shows node; false when skipped. */
bool CallIfShown(const QPointer<QObject>& console, const QString& node, const QString& member, QVariantList args = {});

/** A euro box's value (kind 4): Null when its text is empty, else the qv::Currency its tag holds. */
QVariant EuroBoxValue(QLineEdit* box);

} // namespace qv::contactcat
