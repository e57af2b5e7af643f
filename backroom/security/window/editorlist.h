#pragma once
/** @file The list and toolbar pieces the security editors share: a one-column list whose rows carry a
 *  key ("#" and an id or code), a small-icon number (1 or 2) and a tag; a toolbar whose buttons are
 *  actions named by their key; the tab strip switching two frames. */
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QFrame;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qv::security {

QTreeWidget* NewList(QWidget* parent, const QString& column);
QTreeWidgetItem* AddRow(QTreeWidget* list, const QString& key, const QString& text, int icon, const QString& tag = QString());
QString RowKey(const QTreeWidgetItem* item);
int RowIcon(const QTreeWidgetItem* item);
void SetRowIcon(QTreeWidgetItem* item, int icon);
QString RowTag(const QTreeWidgetItem* item);
/** The row with that key, nullptr when none. */
QTreeWidgetItem* FindRow(QTreeWidget* list, const QString& key);
/** A toolbar named name with one action per (key, caption), each named by its key; a click calls
 *  onClick with the key. */
QToolBar* NewToolbar(QWidget* parent, const QString& name, const QList<QPair<QString, QString>>& buttons,
                     const std::function<void(const QString&)>& onClick);
/** The tab strip: tab 0 shows first and hides second, any other the reverse. */
QTabBar* NewTabStrip(QWidget* parent, const QStringList& tabs, QFrame* first, QFrame* second);

} // namespace qv::security
