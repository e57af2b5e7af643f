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
