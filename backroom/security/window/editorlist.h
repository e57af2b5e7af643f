#pragma once
/** @file The list and toolbar pieces the security editors share: a one-column list whose rows carry a
 *  key ("#" and an id or code), a small-icon number (1 or 2) and a tag; a toolbar whose buttons are
 *  actions named by their key; the tab strip switching two frames. */
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QFrame;
class QLineEdit;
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

#include "securitystore.h"
#include <QStyle>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace qv::security {

/** The busy pointer for the life of the object. */
struct Busy {
    Busy();
    ~Busy();
};

/** The group links a list shows, in its order (key "#" + id; icon 1 ordinary, else primary). */
QList<Link> LinksOf(const QTreeWidget* list);

/** "&OK"/"&Confirmar" (Command1) and "&Cancelar" (Command2) at the right of a row. */
QHBoxLayout* ButtonRow(QWidget* parent, const QString& ok, QPushButton** command1, QPushButton** command2);

/** The shape of the account, group and policy editors: the picture Image1, the tab strip TabStrip1 over the
 *  frames Frame1 and Frame2, "&OK" (save) and "&Cancelar" (Cancelar True, hide). Loaded when first shown;
 *  while shown, the close box only hides it (Cancelar unchanged); its caller deletes it. */
class EditorWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Cancelar MEMBER Cancelar)
public:
    bool Cancelar = false;
    QLabel* Image1 = nullptr;
    QTabBar* TabStrip1 = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    EditorWindow(const QString& name, const QString& caption, QStyle::StandardPixmap picture, const QStringList& tabs);
    virtual void load() = 0;
    virtual void save() = 0;
    /** The end of a save: the exhausted counter's message ends the editor as after a save; another message
     *  keeps it open; a failure is reported under the window's name; a save hides it with Cancelar False.
     *  True when the save went through. */
    bool Finish(const Result& r, const QString& exhausted);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_loaded = false;
};

} // namespace qv::security
