#include "columnfit.h"
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

namespace qv {

QHeaderView* ColumnHeader(const QAbstractItemView* view)
{
    if (auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

int ColumnNeed(const QAbstractItemView* view, int column)
{
    QHeaderView* header = ColumnHeader(view);
    if (!header || header->isSectionHidden(column))
        return 0;
    // The cells: the view's own measure (its delegate, indentation and decorations), over up to 1,000 rows.
    header->setResizeContentsPrecision(1000);
    int need = view->sizeHintForColumn(column);
    if (!header->isHidden())
        need = qMax(need, header->sectionSizeHint(column));
    return need;
}

void WidenColumns(QAbstractItemView* view)
{
    QHeaderView* header = ColumnHeader(view);
    if (!header || !view->model())
        return;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && header->sectionSize(c) < ColumnNeed(view, c))
            header->resizeSection(c, ColumnNeed(view, c));
}

void FitColumns(QAbstractItemView* view, const QList<int>& floors, const QList<double>& weights)
{
    QHeaderView* header = ColumnHeader(view);
    if (!header || !view->model())
        return;
    QList<int> need(header->count(), 0);
    int fixed = 0;
    double weightSum = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        need[c] = ColumnNeed(view, c);
        const double w = weights.value(c, 0);
        if (w > 0) {
            weightSum += w;
        } else {
            need[c] = qMax(need[c], floors.value(c, header->sectionSize(c)));
            fixed += need[c];
        }
    }
    const int rest = qMax(0, view->viewport()->width() - fixed);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const double w = weights.value(c, 0);
        const int share = w > 0 && weightSum > 0 ? int(rest * w / weightSum) : 0;
        header->resizeSection(c, qMax(need[c], share));
    }
}

} // namespace qv
