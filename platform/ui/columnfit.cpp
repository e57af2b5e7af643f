#include "columnfit.h"
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace qv {

namespace {

/** The visible column shown last, or -1. */
int LastColumn(const QHeaderView* header)
{
    for (int v = header->count() - 1; v >= 0; --v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            return header->logicalIndex(v);
    return -1;
}

} // namespace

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
    const int last = LastColumn(header);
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

namespace {

/** Fits view's columns to its width: each column wider than its need gives back its part of what they have
 *  beyond their needs until the columns fit (the rounding's few pixels from the first that still have some
 *  to give), and the last column takes what is left over. Needs wider than the list leave every column at
 *  least its need, and the list scrolls. */
void FitToView(QAbstractItemView* view)
{
    QHeaderView* header = ColumnHeader(view);
    const int room = view->viewport()->width();
    const int last = header ? LastColumn(header) : -1;
    if (!view->model() || room <= 0 || last < 0)
        return;
    QList<int> need(header->count(), 0), width(header->count(), 0), give(header->count(), 0);
    int total = 0, spare = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        need[c] = ColumnNeed(view, c);
        width[c] = qMax(need[c], header->sectionSize(c));
        total += width[c];
        spare += width[c] - need[c];
    }
    const int cut = qMin(total - room, spare);
    int given = 0;
    for (int c = 0; c < header->count() && cut > 0; ++c) {
        give[c] = int(qint64(width[c] - need[c]) * cut / spare);
        given += give[c];
    }
    for (int c = 0; c < header->count() && given < cut; ++c)
        if (width[c] - need[c] > give[c]) {
            ++give[c];
            ++given;
        }
    if (total < room)
        give[last] = total - room; // negative: the last column grows to the list's edge
    for (int c = 0; c < header->count(); ++c)
        if (give[c] != 0)
            header->resizeSection(c, width[c] - give[c]);
}

/** Widens a list's columns once its rows change; in view, also fits them to its width then and whenever
 *  it changes width. */
class ColumnKeeper : public QObject {
public:
    ColumnKeeper(QAbstractItemView* view, bool inView) : QObject(view), m_view(view), m_inView(inView)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            WidenColumns(m_view);
            if (m_inView && m_view->isVisible())
                FitToView(m_view);
        });
        const auto later = [this] { m_timer.start(); };
        QAbstractItemModel* model = view->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        if (inView) {
            // The keeper fills the list's width itself: a header's own fill keeps the last column at least
            // as wide as it was, past the list's edge.
            ColumnHeader(view)->setStretchLastSection(false);
            view->viewport()->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
            m_timer.start();
        return QObject::eventFilter(watched, e);
    }

private:
    QAbstractItemView* m_view;
    bool m_inView;
    QTimer m_timer;
};

} // namespace

void KeepColumnsWide(QAbstractItemView* view)
{
    if (view && view->model())
        new ColumnKeeper(view, false);
}

void KeepColumnsInView(QAbstractItemView* view)
{
    if (view && view->model() && ColumnHeader(view))
        new ColumnKeeper(view, true);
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
