#pragma once
/** @file What a user sees of a window's controls: whether each shows its whole caption in the font in
 *  use, and whether each shows that it has the keyboard focus (header only: tests that include it
 *  already link Qt Widgets). */
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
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
        if (!w->isVisibleTo(window))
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

} // namespace qv::test
