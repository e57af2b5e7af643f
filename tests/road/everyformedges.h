#pragma once
/** @file tst_everyform's check of what runs past a window's right edge at the size it opens at: a scroll
 *  area holding the window's content that shows a horizontal scroll bar, an input or a list column whose
 *  right edge lies outside the visible area (the window, and the viewport of the scroll area that holds
 *  scrolled content). A list scrolling its own columns is not one: ColumnFaults checks their widths
 *  (header only, included by tst_everyform). */
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

namespace everyform {

namespace edges {

inline QString Name(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + u':' : w->objectName();
}

/** The scroll area whose viewport w is, or null. */
inline QAbstractScrollArea* ViewportOf(const QWidget* w)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w ? area : nullptr;
}

/** How far a right edge at right (in from's coordinates) runs past the visible area of window, 0 when it
 *  lies inside: each holder clips it, a content scroll area's viewport as if scrolled to its left end (what
 *  the user sees without moving the bar). The name of the holder that cuts it goes to cutBy. */
inline int PastRight(QWidget* from, int right, QWidget* window, QString* cutBy)
{
    for (QWidget* c = from; c != window && c->parentWidget(); c = c->parentWidget()) {
        QWidget* p = c->parentWidget();
        // The content of a scroll area starts at its viewport's left edge.
        right += ViewportOf(p) ? 0 : c->x();
        if (right > p->width()) {
            *cutBy = Name(ViewportOf(p) ? ViewportOf(p) : p);
            return right - p->width();
        }
    }
    return 0;
}

/** Whether w is a control the user types or picks in (not the line edit inside a combo or date box). */
inline bool Input(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    if (qobject_cast<const QLineEdit*>(w))
        return !qobject_cast<const QAbstractSpinBox*>(p) && !qobject_cast<const QComboBox*>(p);
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

/** Whether w sits in the rows of a list (an editor or a cell's widget): the list's columns are checked. */
inline bool InList(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

} // namespace edges

/** The faults of what window shows now past its right edge: "barra de deslocamento horizontal em «area»",
 *  "«input» passa N px além de «holder»", "lista «name», coluna «caption» passa N px além de «holder»". */
inline QStringList EdgeFaults(QWidget* window)
{
    using namespace edges;
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->horizontalScrollBar()->isVisibleTo(window))
                out << QStringLiteral("barra de deslocamento horizontal em «%1»: conteúdo de %2 px em %3")
                           .arg(Name(area)).arg(area->widget() ? area->widget()->width() : 0).arg(area->viewport()->width());
            continue;
        }
        QString cutBy;
        if (Input(w) && !InList(w, window)) {
            if (const int past = PastRight(w, w->width(), window, &cutBy))
                out << QStringLiteral("«%1» passa %2 px além de «%3»").arg(Name(w)).arg(past).arg(cutBy);
            continue;
        }
        auto* view = qobject_cast<QAbstractItemView*>(w);
        QHeaderView* header = nullptr;
        if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        else if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        if (!header || !view->model() || view->objectName().startsWith(QLatin1String("qt_")) || InList(w, window))
            continue;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) <= 0)
                continue;
            // The column's right edge in the list's viewport, the list scrolled to its left end; what lies
            // past the viewport is the list's own to scroll to (its columns' widths are ColumnFaults').
            const int right = std::min(header->sectionPosition(c) + header->sectionSize(c), view->viewport()->width());
            if (const int past = PastRight(view->viewport(), right, window, &cutBy))
                out << QStringLiteral("lista «%1», coluna «%2» passa %3 px além de «%4»")
                           .arg(Name(view), view->model()->headerData(c, Qt::Horizontal).toString())
                           .arg(past)
                           .arg(cutBy);
        }
    }
    return out;
}

} // namespace everyform
