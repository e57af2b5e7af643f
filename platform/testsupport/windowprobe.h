#pragma once
/** @file What a user sees of a window's controls: whether each shows its whole caption in the font in
 *  use, whether each shows that it has the keyboard focus, and whether a list draws its cells under their
 *  column's caption (header only: tests that include it already link Qt Widgets). */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTreeView>
#include <QWidget>

namespace qv::test {

/** The controls of window that Tab reaches but that look the same with and without the focus, by
 *  objectName (class name when unnamed). The window must be shown and active. */
inline QStringList FocusNotShown(QWidget* window)
{
    QStringList out;
    // Reached by Tab: the window is marked as keyboard-driven, as the Tab key marks it.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window) || w->focusProxy())
            continue;
        // The look that carries the focus is that of the outermost control handing its focus on to w.
        QWidget* face = w;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (p->focusProxy() == face)
                face = p;
        w->clearFocus();
        QApplication::processEvents();
        const QImage before = face->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (!w->hasFocus())
            continue;
        if (face->grab().toImage() == before)
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        w->clearFocus();
    }
    return out;
}

/** The shown controls of window whose caption does not fit them in their font: plain one-line labels
 *  narrower than their text, buttons narrower than their size hint, tab bars that would scroll. */
inline QStringList CaptionsCut(QWidget* window)
{
    QStringList out;
    const auto name = [](const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + u':' : w->objectName();
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text()) || !l->pixmap().isNull())
                continue;
            l->ensurePolished();
            const int need = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 2 * l->frameWidth();
            if (need > l->width())
                out << name(l) + l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            // A push button's hint has a minimum width of the style's; its text and margins must fit.
            QString shown = b->text();
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(QStringLiteral("\x01"), QStringLiteral("&"));
            const int need = qobject_cast<QPushButton*>(b) ? b->fontMetrics().horizontalAdvance(shown) + 6
                                                            : b->sizeHint().width();
            if (need > b->width())
                out << name(b) + b->text();
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            if (t->sizeHint().width() > t->width())
                out << name(t);
        }
    }
    return out;
}

namespace probe {

inline QString Name(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + u':' : w->objectName();
}

/** The part of w (in window coordinates) its caption is painted on; empty when w shows no caption. */
inline QRect CaptionRect(QWidget* w, QWidget* window)
{
    QRect r;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return QRect();
        const int flags = int(QStyle::visualAlignment(l->layoutDirection(), l->alignment())) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
        r = l->fontMetrics().boundingRect(l->contentsRect(), flags, l->text()) & l->contentsRect();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return QRect();
        r = qobject_cast<QPushButton*>(b) ? b->rect() : QRect(QPoint(0, 0), b->sizeHint().boundedTo(b->size()));
    } else {
        return QRect();
    }
    return QRect(w->mapTo(window, r.topLeft()), r.size());
}

/** Whether w is a control that hides what lies below it. */
inline bool Opaque(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QTabBar*>(w) || w->autoFillBackground()
           || (qobject_cast<const QLabel*>(w) && !static_cast<const QLabel*>(w)->text().isEmpty());
}

/** Whether a is painted above b (neither holds the other). */
inline bool Above(QWidget* a, QWidget* b)
{
    QList<QWidget*> chainB;
    for (QWidget* p = b; p; p = p->parentWidget())
        chainB << p;
    QWidget* childA = a;
    for (QWidget* p = a->parentWidget(); p; childA = p, p = p->parentWidget()) {
        const qsizetype at = chainB.indexOf(p);
        if (at > 0) {
            QWidget* childB = chainB.at(at - 1);
            const QObjectList& kids = p->children();
            return kids.indexOf(childA) > kids.indexOf(childB);
        }
    }
    return false;
}

} // namespace probe

/** Captions that another control hides: a label's or button's caption area overlapped by a shown control
 *  painted above it that neither holds nor is held by it, "caption < control" each. */
inline QStringList CaptionsCovered(QWidget* window)
{
    QStringList out;
    QList<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && w->width() > 0 && w->height() > 0)
            shown << w;
    for (QWidget* w : std::as_const(shown)) {
        // A tab bar's captions are its tabs'.
        QList<std::pair<QString, QRect>> captions;
        if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    captions.append({probe::Name(t) + u'/' + t->tabText(i), QRect(t->mapTo(window, t->tabRect(i).topLeft()), t->tabRect(i).size())});
        } else if (const QRect r = probe::CaptionRect(w, window); !r.isEmpty()) {
            const auto* l = qobject_cast<QLabel*>(w);
            captions.append({probe::Name(w) + (l ? QStringLiteral(" «") + l->text() + QStringLiteral("»") : QString()), r});
        }
        for (const auto& [caption, area] : std::as_const(captions))
            for (QWidget* o : std::as_const(shown)) {
                if (o == w || !probe::Opaque(o) || o->isAncestorOf(w) || w->isAncestorOf(o))
                    continue;
                // A label hides only where its own text is painted, unless it fills its background.
                const QRect cover = qobject_cast<QLabel*>(o) && !o->autoFillBackground() ? probe::CaptionRect(o, window)
                                                                                         : QRect(o->mapTo(window, QPoint(0, 0)), o->size());
                const QRect over = area & cover;
                if (over.width() > 2 && over.height() > 2 && probe::Above(o, w))
                    out << caption + QStringLiteral(" < ") + probe::Name(o)
                               + QStringLiteral(" em %1,%2 %3x%4").arg(over.x()).arg(over.y()).arg(over.width()).arg(over.height());
            }
    }
    return out;
}

/** Where view draws the text of the cell at index, in its viewport's coordinates, as its delegate lays it
 *  out: the style's text area (after check box and icon) less the text margin, the text placed there by
 *  the cell's alignment; a text wider than that area is elided to it. */
inline QRect CellTextRect(const QTreeView* view, const QModelIndex& index)
{
    struct Delegate : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    } delegate;
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.widget = view;
    opt.font = view->font();
    const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
    opt.rect = view->visualRect(index);
    delegate.initStyleOption(&opt, index);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect area = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, view).adjusted(margin, 0, -margin, 0);
    const int width = qMin(QFontMetrics(opt.font).horizontalAdvance(opt.text), area.width());
    return QStyle::alignedRect(view->layoutDirection(), opt.displayAlignment, QSize(width, area.height()), area);
}

/** Where view's header draws the caption of column, in the header's coordinates. */
inline QRect CaptionTextRect(const QTreeView* view, int column)
{
    const QHeaderView* h = view->header();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QRect area(h->sectionViewportPosition(column) + margin, 0, h->sectionSize(column) - 2 * margin, h->height());
    const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
    const QVariant own = view->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    const Qt::Alignment align = own.isValid() ? Qt::Alignment(own.toInt()) : h->defaultAlignment();
    const int width = qMin(h->fontMetrics().horizontalAdvance(caption), area.width());
    return QStyle::alignedRect(view->layoutDirection(), align, QSize(width, area.height()), area);
}

/** The cells of view (its first 300 rows; columns, or every visible column when empty) not drawn under
 *  their caption: a text that shares no part of its caption's width, lies outside its column, or outside
 *  what the list's viewport shows in its window. "lista «name», coluna «caption»: «text» em a..b, título
 *  em c..d" each, in the list's coordinates. */
inline QStringList CellsAwayFromCaption(const QTreeView* view, QList<int> columns = {})
{
    QStringList out;
    const QAbstractItemModel* model = view->model();
    if (!model)
        return out;
    if (columns.isEmpty())
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
            if (!view->isColumnHidden(c))
                columns << c;
    const QWidget* viewport = view->viewport();
    const QPoint cellsAt = viewport->mapTo(view, QPoint(0, 0)), captionsAt = view->header()->mapTo(view, QPoint(0, 0));
    const int rows = qMin(model->rowCount(view->rootIndex()), 300);
    for (int c : std::as_const(columns)) {
        const QRect caption = CaptionTextRect(view, c).translated(captionsAt);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = model->index(r, c, view->rootIndex());
            const QString text = i.data(Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty())
                continue;
            const QRect cell = CellTextRect(view, i);
            const QRect column = view->visualRect(i);
            const QRect drawn = cell.translated(cellsAt);
            const bool under = drawn.left() <= caption.right() && drawn.right() >= caption.left();
            const bool inColumn = cell.left() >= column.left() && cell.right() <= column.right();
            const bool shown = viewport->rect().contains(cell) && (QRegion(cell) - viewport->visibleRegion()).isEmpty();
            if (!under || !inColumn || !shown)
                out << QStringLiteral("lista «%1», coluna «%2»: «%3» em %4..%5, título em %6..%7%8")
                           .arg(view->objectName(), model->headerData(c, Qt::Horizontal).toString(), text)
                           .arg(drawn.left())
                           .arg(drawn.right())
                           .arg(caption.left())
                           .arg(caption.right())
                           .arg(shown ? QString() : QStringLiteral(", fora da parte visível"));
        }
    }
    return out;
}

/** What keeps a shown window from showing its whole content on its screen: larger than the screen's
 *  free area, or no shown control inside it. Empty when it fits. */
inline QStringList WindowFaults(QWidget* window)
{
    QStringList out;
    const QScreen* screen = window->screen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    const QRect outer = window->frameGeometry();
    if (free.isValid() && (outer.width() > free.width() || outer.height() > free.height()))
        out << QStringLiteral("maior do que o ecrã: %1 x %2").arg(outer.width()).arg(outer.height());
    // Asked to keep its size before it has one: the window system takes the size the window has when it
    // is created (100 x 30 for a dialog with an owner), unless the window fixed its size beforehand.
    if ((window->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) && window->minimumSize() != window->maximumSize())
        out << QStringLiteral("tamanho fixo pedido sem tamanho fixado: %1 x %2").arg(window->width()).arg(window->height());
    bool content = false;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && w->width() > 4 && w->height() > 4
            && (QRect(w->mapTo(window, QPoint(0, 0)), w->size()) & window->rect()).width() > 4) {
            content = true;
            break;
        }
    if (!content || window->width() < 120 || window->height() < 40)
        out << QStringLiteral("sem conteúdo à vista: %1 x %2").arg(window->width()).arg(window->height());
    return out;
}

} // namespace qv::test
