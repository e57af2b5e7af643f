/*
 * Moves field entries between an available, a chosen and an optional order list and hands the
 * result to the layout store. Buttons, double-clicks and drops between List1 and List2 end in
 * Command1_Click or Command2_Click, which rebuild the entry in the target list and delete the old
 * one. A drag first records its source in DragSource, which the drop functions test before they
 * act. User moves set Changed and fill clears it, while m_moving keeps itemShown quiet. An editor
 * must place its frame before it calls load or save, since both use m_frame unchecked.
 */
#include "layoutframe.h"
#include "connection.h"
#include "editorsupport.h"
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>

namespace qv::finder::editors {

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int WidthRole = Qt::UserRole + 2;
// Marks drags begun by a FrameList, so that others are refused on entry. The drop does not read
// the payload, since DragSource already names the source.
const char* const kMime = "application/x-qv-layout-entry";

QLabel* caption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    return l;
}

QListWidgetItem* findKey(const QListWidget* list, const QString& key)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(KeyRole).toString() == key) // exact, case counts
            return list->item(i);
    return nullptr;
}

QListWidgetItem* findText(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}
} // namespace

// ---- Lists ----------------------------------------------------------------------------------------------------

FrameList::FrameList(LayoutFrame* frame, const QString& name, QWidget* parent) : QListWidget(parent), m_frame(frame)
{
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // labels are never edited
    // Order entries cannot be dragged; they leave List3 by double-click, by Delete, when their
    // column is given back or on a refill.
    setDragEnabled(name != QLatin1String("List3"));
    setAcceptDrops(true);
    setDropIndicatorShown(false);
}

// The frame's start function runs before exec, because the enter and move events during the drag
// already ask List3_AcceptsDrop. The base version, which would itself remove the dragged row after
// a move, is not called: the frame's drop functions do the moving.
void FrameList::startDrag(Qt::DropActions)
{
    if (!currentItem())
        return;
    if (objectName() == QLatin1String("List1"))
        m_frame->List1_OLEStartDrag();
    else
        m_frame->List2_OLEStartDrag();
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMime), objectName().toUtf8());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void FrameList::dragEnterEvent(QDragEnterEvent* e)
{
    if (!e->mimeData()->hasFormat(QString::fromLatin1(kMime)))
        return e->ignore();
    if (objectName() == QLatin1String("List3") && !m_frame->List3_AcceptsDrop())
        return e->ignore();
    e->acceptProposedAction();
}

void FrameList::dragMoveEvent(QDragMoveEvent* e)
{
    if (objectName() == QLatin1String("List3") && !m_frame->List3_AcceptsDrop())
        return e->ignore();
    e->acceptProposedAction();
}

// The base dropEvent is left out, so Qt inserts no item of its own beside the one the frame adds.
void FrameList::dropEvent(QDropEvent* e)
{
    e->acceptProposedAction();
    if (objectName() == QLatin1String("List1"))
        m_frame->List1_OLEDragDrop();
    else if (objectName() == QLatin1String("List2"))
        m_frame->List2_OLEDragDrop();
    else
        m_frame->List3_OLEDragDrop();
}

// ---- Frame ----------------------------------------------------------------------------------------------------

LayoutFrame::LayoutFrame(bool withOrder, const QString& chosenLabel, const QString& orderLabel, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LayoutFrame"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    List1 = new FrameList(this, QStringLiteral("List1"), this);
    List2 = new FrameList(this, QStringLiteral("List2"), this);
    Command1 = new QPushButton(QStringLiteral(">"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("<"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command1, Command2}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    g->addWidget(caption(this, QStringLiteral("Campos Disponíveis:")), 0, 0);
    // With an order list, List1 spans rows 1 to 3, level with List2 (row 1), the order caption
    // (row 2) and List3 (row 3).
    g->addWidget(List1, 1, 0, withOrder ? 3 : 1, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(Command1);
    moves->addWidget(Command2);
    moves->addStretch();
    g->addLayout(moves, 1, 1);
    g->addWidget(caption(this, chosenLabel), 0, 2);
    g->addWidget(List2, 1, 2);
    if (withOrder) {
        List3 = new FrameList(this, QStringLiteral("List3"), this);
        g->addWidget(caption(this, orderLabel), 2, 2);
        g->addWidget(List3, 3, 2);
        connect(List3, &QListWidget::itemDoubleClicked, this, [this] { List3_DblClick(); });
        // FrameList has no key handler, so the frame watches List3's events to catch the release
        // of Delete.
        List3->installEventFilter(this);
    }
    connect(Command1, &QPushButton::clicked, this, &LayoutFrame::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &LayoutFrame::Command2_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { List2_DblClick(); });
    // A click on the entry already selected shows it again; a selection moved by the keys shows the new one.
    for (QListWidget* l : {static_cast<QListWidget*>(List1), static_cast<QListWidget*>(List2)}) {
        connect(l, &QListWidget::itemClicked, this, &LayoutFrame::shown);
        connect(l, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
            if (!m_moving)
                shown(item);
        });
    }
}

// The item is null when a list has no current entry left. A click on a new entry can arrive twice,
// as selection change and as click, so itemShown must bear repeated calls.
void LayoutFrame::shown(QListWidgetItem* item)
{
    if (item && itemShown)
        itemShown(item);
}

QString LayoutFrame::keyOf(const QListWidgetItem* item) { return item->data(KeyRole).toString(); }
QString LayoutFrame::widthOf(const QListWidgetItem* item) { return item->data(WidthRole).toString(); }

QListWidgetItem* LayoutFrame::add(QListWidget* list, const QString& key, const QString& text, const QString& width, int icon)
{
    auto* item = new QListWidgetItem(EditorPicture(icon), text, list);
    item->setData(KeyRole, key);
    item->setData(WidthRole, width);
    return item;
}

// The guard holds until the return, because clearing a list can change its current entry. Order
// entries get no width. Changed goes back to false last, so a freshly loaded layout counts as
// unedited even if its read failed.
void LayoutFrame::fill(const LayoutLists& lists)
{
    const QScopedValueRollback<bool> moving(m_moving, true);
    DragSource.clear();
    for (QListWidget* l : {static_cast<QListWidget*>(List1), static_cast<QListWidget*>(List2), static_cast<QListWidget*>(List3)})
        if (l)
            l->clear();
    for (const LayoutEntry& e : lists.available)
        add(List1, e.key, e.text, e.width, 1);
    for (const LayoutEntry& e : lists.chosen)
        add(List2, e.key, e.text, e.width, 2);
    if (List3)
        for (const LayoutEntry& e : lists.order)
            add(List3, e.key, e.text, QString(), 3);
    Changed = false;
}

// Gives the keys in list order without their first character: "#Nome" becomes "Nome". A null list
// gives an empty result, which lets save pass the List3 of a frame built without one.
QStringList LayoutFrame::names(const QListWidget* list) const
{
    QStringList out;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            out << keyOf(list->item(i)).mid(1);
    return out;
}

// The current entry must also be selected, since Qt can keep a current item with no selection.
// beforeChoose is asked before anything is changed here, so a refusal leaves Changed as it was.
void LayoutFrame::Command1_Click()
{
    QListWidgetItem* item = List1->currentItem();
    if (!item || !item->isSelected())
        return;
    if (beforeChoose && !beforeChoose(item))
        return;
    // Selecting the new entry and deleting the old one both fire currentItemChanged, so the guard
    // must outlive the final delete.
    const QScopedValueRollback<bool> moving(m_moving, true);
    Changed = true;
    // A key already in List2 is not added twice; the entry then just leaves List1.
    if (!findKey(List2, keyOf(item))) {
        QListWidgetItem* added = add(List2, keyOf(item), item->text(), widthOf(item), 2);
        List2->setCurrentItem(added);
        List2->scrollToItem(added);
    }
    delete item;
}

// The mirror of Command1_Click, with beforeGiveBack as the veto. The entry returns to the end of
// List1, not to its former place.
void LayoutFrame::Command2_Click()
{
    QListWidgetItem* item = List2->currentItem();
    if (!item || !item->isSelected())
        return;
    if (beforeGiveBack && !beforeGiveBack(item))
        return;
    const QScopedValueRollback<bool> moving(m_moving, true);
    Changed = true;
    if (!findKey(List1, keyOf(item))) {
        QListWidgetItem* added = add(List1, keyOf(item), item->text(), widthOf(item), 1);
        List1->setCurrentItem(added);
        List1->scrollToItem(added);
        // A column given back stops being a sort key: the first order entry of the same caption goes.
        if (List3)
            delete findText(List3, item->text());
    }
    delete item;
}

// Needs no m_moving guard, because List3 is not connected to shown.
void LayoutFrame::removeOrder()
{
    if (!List3 || List3->count() == 0)
        return;
    QListWidgetItem* item = List3->currentItem();
    if (!item || !item->isSelected())
        return;
    Changed = true;
    delete item;
}

void LayoutFrame::List3_KeyUp(int key)
{
    if (key == Qt::Key_Delete)
        removeOrder();
}

bool LayoutFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == List3 && e->type() == QEvent::KeyRelease)
        List3_KeyUp(static_cast<QKeyEvent*>(e)->key());
    return QWidget::eventFilter(watched, e);
}

void LayoutFrame::List1_OLEStartDrag()
{
    DragSource = QStringLiteral("List1");
    m_list3Accepts = false;
}

// The answer for List3 is settled here for the whole drag: it takes the entry only if no order
// entry has the same caption.
void LayoutFrame::List2_OLEStartDrag()
{
    DragSource = QStringLiteral("List2");
    const QListWidgetItem* item = List2->currentItem();
    m_list3Accepts = List3 && item && !findText(List3, item->text());
}

bool LayoutFrame::List3_AcceptsDrop() const { return DragSource == QLatin1String("List2") && m_list3Accepts; }

// A drop of List1 on itself moves nothing and only ends the drag.
void LayoutFrame::List1_OLEDragDrop()
{
    if (DragSource == QLatin1String("List2"))
        List2_DblClick();
    DragSource.clear();
}

void LayoutFrame::List2_OLEDragDrop()
{
    if (DragSource == QLatin1String("List1"))
        List1_DblClick();
    DragSource.clear();
}

// Copies the entry, so the column stays chosen while it is also a sort key. New keys go to the
// end: dropping A and then B gives the order A, B. The drag's start compared captions; here the
// key is compared too.
void LayoutFrame::List3_OLEDragDrop()
{
    if (!List3 || DragSource != QLatin1String("List2") || !m_list3Accepts)
        return;
    Changed = true;
    const QListWidgetItem* item = List2->currentItem();
    if (item && !findKey(List3, keyOf(item)))
        add(List3, keyOf(item), item->text(), QString(), 3);
}

// ---- Editor ---------------------------------------------------------------------------------------------------

LayoutEditor::LayoutEditor(const QString& form, const QString& caption, QObject* mainClass, qv::db::Connection& c,
                           const QString& user, const LayoutTables& tables, int id, QWidget* owner)
    : MainClass(mainClass), m_form(form), m_c(c), m_user(user), m_tables(tables), m_id(id)
{
    setObjectName(form);
    setWindowTitle(caption);
    Q_UNUSED(owner);
}

LayoutLists LayoutEditor::load()
{
    const LayoutLists l = LoadLayout(m_c, m_tables, m_id, m_user);
    m_frame->fill(l);
    if (l.failed())
        ReportEditorError(m_form, QStringLiteral("Form_Load"), 5, l.message);
    return l;
}

bool LayoutEditor::save(const QString& procedure)
{
    qv::db::Transaction tr(m_c);
    QString err;
    // The commit runs only if SaveLayout succeeded, and a failure of either rolls back. When
    // SaveLayout left no text, the connection's last error is reported instead. Changed is not
    // touched, so the editor still counts as edited after a failure.
    if (!SaveLayout(m_c, m_tables, m_id, m_user, m_frame->names(List2()), m_frame->names(List3()), &err) || !tr.commit()) {
        tr.rollback();
        ReportEditorError(m_form, procedure, 5, err.isEmpty() ? m_c.LastErrorText() : err);
        return false;
    }
    return true;
}

} // namespace qv::finder::editors
