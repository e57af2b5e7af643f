#include "listatreeview.h"
#include <QHeaderView>

namespace qv::finder {

ListaTreeView::ListaTreeView(QTreeView* view) : ListaView(view), m_view(view) {}

int ListaTreeView::columnPixels(int column) const
{
    return m_view ? m_view->header()->sectionSize(column) : 0;
}

void ListaTreeView::setColumnPixels(int column, int pixels)
{
    if (m_view)
        m_view->header()->resizeSection(column, pixels);
}

int ListaTreeView::currentRow() const
{
    if (!m_view)
        return -1;
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListaTreeView::setCurrentRow(int row)
{
    if (!m_view || !m_view->model())
        return;
    const QModelIndex i = m_view->model()->index(row, 0);
    m_view->setCurrentIndex(i);
    m_view->scrollTo(i);
}

void ListaTreeView::setCountText(const QString& text)
{
    if (m_view)
        m_view->setToolTip(text);
}

void ListaTreeView::showAddedRows()
{
    // Laid out and painted at once: no other message runs while the rows are still being read. Once the
    // screen is full, only every half second (the scroll bar follows), or less often when a lay-out takes
    // more than a twentieth of that, since each lay-out walks every row.
    if (!m_view || !m_view->isVisible() || !m_view->model())
        return;
    if (m_view->model() != m_model) {
        // a new fill empties the model first: its first rows show at once, whatever the last fill showed
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = m_view->model();
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            m_screenFull = false;
            m_rowsShown = 0;
        });
        m_screenFull = false;
    }
    const int rows = m_view->model()->rowCount();
    if (rows < m_rowsShown)
        m_screenFull = false; // a new fill
    if (m_screenFull && m_sinceShown.isValid() && m_sinceShown.elapsed() < qMax<qint64>(500, 20 * m_layoutMs))
        return;
    QElapsedTimer layout;
    layout.start();
    m_view->doItemsLayout();
    m_view->viewport()->repaint();
    m_layoutMs = layout.elapsed();
    m_rowsShown = rows;
    m_sinceShown.start();
    m_screenFull = m_view->indexAt(QPoint(1, m_view->viewport()->height() - 1)).isValid();
}

void SetList(Lista& list, QTreeView* view)
{
    if (!view) {
        list.SetView(nullptr);
        return;
    }
    auto* binding = view->findChild<ListaTreeView*>(QString(), Qt::FindDirectChildrenOnly);
    if (!binding)
        binding = new ListaTreeView(view);
    list.SetView(binding);
    if (view->model() != list.model()) {
        view->setModel(list.model());
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true); // keeps large lists fast
        view->setAllColumnsShowFocus(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
}

} // namespace qv::finder
