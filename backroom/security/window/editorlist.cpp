/*
 * Builds the widgets the security editors have in common and runs the life of an editor window. A
 * row keeps its key, icon number and tag as item data, which LinksOf later turns back into group
 * links for saving. EditorWindow lays out the frames and buttons, calls the subclass's load on the
 * first show and its save on OK. A subclass's save hands its result to Finish, which decides
 * whether the window hides or stays open. Hiding is also how Cancel and the close box end an
 * editor.
 */
#include "editorlist.h"
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::security {

namespace {
// These roles hold a row's data in column 0. frmGroup stores a name under Qt::UserRole + 3, so a
// further role here must not take that number.
constexpr int KeyRole = Qt::UserRole;
constexpr int IconRole = Qt::UserRole + 1;
constexpr int TagRole = Qt::UserRole + 2;
} // namespace

QTreeWidget* NewList(QWidget* parent, const QString& column)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QStringLiteral("ListView1"));
    l->setColumnCount(1);
    l->setHeaderLabels({column});
    l->setRootIsDecorated(false);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers); // labels are never edited
    return l;
}

// Constructing the item with the list as parent appends it and gives the list ownership; the
// returned pointer is valid until the row is deleted or the list cleared.
QTreeWidgetItem* AddRow(QTreeWidget* list, const QString& key, const QString& text, int icon, const QString& tag)
{
    auto* item = new QTreeWidgetItem(list, {text});
    item->setData(0, KeyRole, key);
    item->setData(0, TagRole, tag);
    SetRowIcon(item, icon);
    return item;
}

QString RowKey(const QTreeWidgetItem* item) { return item->data(0, KeyRole).toString(); }
int RowIcon(const QTreeWidgetItem* item) { return item->data(0, IconRole).toInt(); }
QString RowTag(const QTreeWidgetItem* item) { return item->data(0, TagRole).toString(); }

// The number is stored beside the picture because RowIcon and LinksOf read the number back, so a
// changed icon must go through here. 2 shows the home picture, any other number the file picture.
void SetRowIcon(QTreeWidgetItem* item, int icon)
{
    item->setData(0, IconRole, icon);
    const QStyle* s = QApplication::style();
    item->setIcon(0, s->standardIcon(icon == 2 ? QStyle::SP_DirHomeIcon : QStyle::SP_FileIcon));
}

QTreeWidgetItem* FindRow(QTreeWidget* list, const QString& key)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (RowKey(list->topLevelItem(i)) == key)
            return list->topLevelItem(i);
    return nullptr;
}

QToolBar* NewToolbar(QWidget* parent, const QString& name, const QList<QPair<QString, QString>>& buttons,
                     const std::function<void(const QString&)>& onClick)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& [key, caption] : buttons) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(key);
        // The key and the callback are copied into the lambda, since a click comes long after the
        // caller's button list may be gone. With bar as context the connection ends with the
        // toolbar.
        QObject::connect(a, &QAction::triggered, bar, [onClick, key = key] { onClick(key); });
    }
    return bar;
}

QTabBar* NewTabStrip(QWidget* parent, const QStringList& tabs, QFrame* first, QFrame* second)
{
    auto* t = new QTabBar(parent);
    t->setObjectName(QStringLiteral("TabStrip1"));
    for (const QString& s : tabs)
        t->addTab(s);
    // Connected after the tabs are added, so the currentChanged sent for the first tab is not seen
    // here; the hide below sets the starting state instead.
    QObject::connect(t, &QTabBar::currentChanged, t, [first, second](int i) {
        first->setVisible(i == 0);
        second->setVisible(i != 0);
    });
    second->hide();
    return t;
}


} // namespace qv::security

#include "editorrun.h"
#include "prompter.h"
#include "qvvariant.h"
#include "telloutcome.h"
#include "values.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::security {

Busy::Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Busy::~Busy() { QApplication::restoreOverrideCursor(); }

QList<Link> LinksOf(const QTreeWidget* list)
{
    QList<Link> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = list->topLevelItem(i);
        // Drops the "#" and reads the rest as the id: key "#12" with icon 2 gives id 12 as
        // primary, with icon 1 as ordinary.
        out.append({RowKey(it).mid(1).toLongLong(), RowIcon(it) != 1});
    }
    return out;
}

// The returned layout has no parent yet; the caller must add it to another layout, which then owns
// it. The buttons belong to parent from the start.
QHBoxLayout* ButtonRow(QWidget* parent, const QString& ok, QPushButton** command1, QPushButton** command2)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    *command1 = new QPushButton(ok, parent);
    (*command1)->setObjectName(QStringLiteral("Command1"));
    *command2 = new QPushButton(QStringLiteral("&Cancelar"), parent);
    (*command2)->setObjectName(QStringLiteral("Command2"));
    row->addWidget(*command1);
    row->addWidget(*command2);
    return row;
}

EditorWindow::EditorWindow(const QString& name, const QString& caption, QStyle::StandardPixmap picture, const QStringList& tabs)
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(picture).pixmap(32));
    top->addWidget(Image1);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // Both frames must exist by now, because the strip keeps their pointers and hides the second
    // at once.
    TabStrip1 = NewTabStrip(this, tabs, Frame1, Frame2);
    top->addWidget(TabStrip1);
    top->addWidget(Frame1);
    top->addWidget(Frame2);
    top->addLayout(ButtonRow(this, QStringLiteral("&OK"), &Command1, &Command2));
    // The lambda calls save at click time, when the subclass is complete; in this constructor save
    // is still pure virtual.
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        Cancelar = true;
        hide();
    });
}

bool EditorWindow::Finish(const Result& r, const QString& exhausted)
{
    // Tested before TellOutcome, whose false result leaves the window open. Here the window hides
    // although the return value is false, so false alone does not mean that the editor is still
    // shown.
    if (r.refused() && r.message == exhausted) {
        qv::MsgBox(r.message, qv::Mb::Information);
        Cancelar = false;
        hide();
        return false;
    }
    if (!qv::TellOutcome(r, objectName(), QStringLiteral("Command1_Click"), windowTitle()))
        return false;
    Cancelar = false;
    hide();
    return true;
}

void EditorWindow::showEvent(QShowEvent* e)
{
    if (!m_loaded) {
        // Set before load, so that a further show event arriving while load runs a message box
        // cannot load twice. Later shows keep what the fields hold.
        m_loaded = true;
        load();
    }
    QWidget::showEvent(e);
}

void EditorWindow::closeEvent(QCloseEvent* e)
{
    // A hidden window skips this branch and the event stays accepted, so a close then goes
    // through.
    if (isVisible()) {
        e->ignore();
        hide();
    }
}

} // namespace qv::security
