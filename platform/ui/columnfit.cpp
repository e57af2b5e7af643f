#include "columnfit.h"
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>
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
    int last = -1;
    for (int v = header->count() - 1; v >= 0 && last < 0; --v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            last = header->logicalIndex(v);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int need = ColumnNeed(view, c);
        if (header->sectionSize(c) >= need)
            continue;
        // A last column that fills the list gives way to its text once the list is too narrow for it.
        if (c == last && header->stretchLastSection())
            header->setStretchLastSection(false);
        header->resizeSection(c, need);
    }
}

void KeepColumnsWide(QAbstractItemView* view)
{
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return;
    auto* timer = new QTimer(view);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, view, [view] { WidenColumns(view); });
    const auto later = [timer] { timer->start(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, timer, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, timer, later);
    QObject::connect(model, &QAbstractItemModel::dataChanged, timer, later);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, timer, later);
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
