#pragma once
/** @file The layout editor frame shared by the search-field, list-column and print-column editors (and the
 *  desktop's list-column editor): the available list `List1`, the chosen list `List2`, the optional order
 *  list `List3`, the moves by ">" / "<", double-click and drag and drop, and the per-user load and save.
 *  The connection, user, tables and id are arguments; nothing is kept between editors.
 *  Drag and drop goes through the List*_OLE* functions; a real drag only calls them. */
#include "layoutstore.h"
#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;

namespace qv::db { class Connection; }

namespace qv::finder::editors {

class LayoutFrame;

/** A list of the frame: starts drags and takes drops through the frame's functions. */
class FrameList : public QListWidget {
    Q_OBJECT
public:
    FrameList(LayoutFrame* frame, const QString& name, QWidget* parent);

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    LayoutFrame* m_frame;
};

class LayoutFrame : public QWidget {
    Q_OBJECT
public:
    /** withOrder adds List3. Labels: available, chosen and order list captions. */
    LayoutFrame(bool withOrder, const QString& chosenLabel, const QString& orderLabel, QWidget* parent);

    FrameList *List1 = nullptr, *List2 = nullptr, *List3 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr; // ">" and "<"

    bool Changed = false;
    QString DragSource; ///< "List1" or "List2" while a drag is under way

    /** Asked before a move to the chosen list / back with the entry; false stops the move. */
    std::function<bool(QListWidgetItem*)> beforeChoose;
    std::function<bool(QListWidgetItem*)> beforeGiveBack;
    /** After the user clicked or selected an entry of List1 or List2 (the print editor's status line); not
     *  for the selection a move or the load makes. */
    std::function<void(QListWidgetItem*)> itemShown;

    void fill(const LayoutLists& lists);
    QStringList names(const QListWidget* list) const;

    Q_INVOKABLE void Command1_Click(); ///< ">"
    Q_INVOKABLE void Command2_Click(); ///< "<"
    void List1_DblClick() { Command1_Click(); }
    void List2_DblClick() { Command2_Click(); }
    void List3_DblClick() { removeOrder(); }
    /** Delete released while List3 has the focus. */
    void List3_KeyUp(int key);
    void List1_OLEStartDrag();
    void List2_OLEStartDrag();
    /** Whether List3 takes the drop of the drag under way. */
    bool List3_AcceptsDrop() const;
    void List1_OLEDragDrop();
    void List2_OLEDragDrop();
    void List3_OLEDragDrop();

    /** Entry helpers: key ("#" + field name), width text. */
    static QString keyOf(const QListWidgetItem* item);
    static QString widthOf(const QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void removeOrder();
    QListWidgetItem* add(QListWidget* list, const QString& key, const QString& text, const QString& width, int icon);
    void shown(QListWidgetItem* item);
    bool m_list3Accepts = false;
    bool m_moving = false; ///< a move or the load changes the selection: the status line stays
};

/** An editor window over the frame: loads the user's layout and saves it in one transaction. */
class LayoutEditor : public QWidget {
    Q_OBJECT
public:
    /** mainClass: the opener (the search window, or the desktop's main window). id: the search id or the
     *  desktop list id. */
    LayoutEditor(const QString& form, const QString& caption, QObject* mainClass, qv::db::Connection& c,
                 const QString& user, const LayoutTables& tables, int id, QWidget* owner);

    QPointer<QObject> MainClass;
    LayoutFrame* frame() const { return m_frame; }
    FrameList* List1() const { return m_frame->List1; }
    FrameList* List2() const { return m_frame->List2; }
    FrameList* List3() const { return m_frame->List3; }
    bool changed() const { return m_frame->Changed; }
    int layoutId() const { return m_id; }
    QString user() const { return m_user; }

protected:
    void placeFrame(LayoutFrame* frame) { m_frame = frame; }
    /** Reads the lists; a failure is reported and leaves what was read. */
    LayoutLists load();
    /** Writes both lists in one transaction (begun only when none is open); false after a reported failure
     *  (rolled back). */
    bool save(const QString& procedure);

    QString m_form;
    qv::db::Connection& m_c;
    QString m_user;
    LayoutTables m_tables;
    int m_id = 0;
    LayoutFrame* m_frame = nullptr;
};

} // namespace qv::finder::editors
