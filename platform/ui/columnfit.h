#pragma once
/** @file Column widths that show what a list holds: each visible column at least as wide as its header's
 *  caption and its widest cell (the first 1,000 rows), and never narrower than the width its window gives
 *  it. Call after the rows are loaded and after the list changes width. */
#include <QList>

class QAbstractItemView;
class QHeaderView;

namespace qv {

/** The header of view's columns (a tree's or a table's), or null. */
QHeaderView* ColumnHeader(const QAbstractItemView* view);
/** The width, in pixels, that column needs for its caption and its cells whole. */
int ColumnNeed(const QAbstractItemView* view, int column);
/** Widens each visible column of view that is narrower than its need; no column gets narrower. */
void WidenColumns(QAbstractItemView* view);
/** Widens view's columns (WidenColumns) whenever its model's rows change, once the change is done; for
 *  lists whose window gives their columns no width of their own. */
void KeepColumnsWide(QAbstractItemView* view);
/** KeepColumnsWide, and the columns fitted to the list's width then and whenever it changes width: columns
 *  wider than their need give back what they have beyond it while the list would scroll, and the last
 *  column fills what is left. For lists whose columns take Qt's default widths: the list scrolls sideways
 *  only when what its columns show is wider than it. */
void KeepColumnsInView(QAbstractItemView* view);
/** Lays out view's visible columns. A column of weight 0 gets its floor (pixels; the window's width) or
 *  its need, whichever is wider. The weighted columns (free text) share what is left of the list's width
 *  by their weights, each at least its need, so a list wider than the window scrolls rather than cut. */
void FitColumns(QAbstractItemView* view, const QList<int>& floors, const QList<double>& weights);

} // namespace qv
