/*
 * Gives the window's source files one shared settings object, the table of resize grips and a few
 * small converters. A grip's code is what moveSystem() takes to start a drag, and its name is the
 * one Form_Resize uses to keep the control at its edge. Everything is inline, so several source
 * files can include it without duplicate definitions.
 */
#pragma once
// What the search window's source files share.
#include "frmpesquisar.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>

namespace qv::finder::searchwindow {

inline const QString kForm = QStringLiteral("frmPesquisar");
/** Settings of every search window: the layout editors' opener, a PDF file printing goes to, the screen
 *  size in twips (0: the real screen's). */
struct WindowSettings {
    frmPesquisar::EditorOpener editorOpener;
    QString printFile;
    int screenW = 0;
    int screenH = 0;
};
// Built on first use and shared by the whole program, because an inline function has a single
// static. Callers get a reference, so a change applies to every search window from then on.
inline WindowSettings& settings()
{
    static WindowSettings s;
    return s;
}

/** The windows hit-test codes the grips and the drag area pass on. */
enum HitTest { HtCaption = 2, HtLeft = 10, HtRight = 11, HtTop = 12, HtTopLeft = 13, HtTopRight = 14,
               HtBottom = 15, HtBottomLeft = 16, HtBottomRight = 17 };

// One resize handle: its control name, its place in twips at the design size, its cursor and the
// code to pass on. Opposite corners share a diagonal cursor.
struct Grip {
    const char* name;
    TwRect place;
    Qt::CursorShape cursor;
    int code;
};
inline const Grip kGrips[] = {
    {"BorderTop", {135, 0, 17175, 105}, Qt::SizeVerCursor, HtTop},
    {"BorderBottom", {105, 10215, 17175, 105}, Qt::SizeVerCursor, HtBottom},
    {"BorderLeft", {0, 150, 120, 11970}, Qt::SizeHorCursor, HtLeft},
    {"BorderRight", {17355, 150, 120, 11925}, Qt::SizeHorCursor, HtRight},
    {"BorderTopLeft", {-45, -30, 240, 225}, Qt::SizeFDiagCursor, HtTopLeft},
    {"BorderTopRight", {17310, 0, 195, 195}, Qt::SizeBDiagCursor, HtTopRight},
    {"BorderBottomLeft", {0, 10125, 240, 225}, Qt::SizeBDiagCursor, HtBottomLeft},
    {"BorderBottomRight", {17235, 10080, 285, 225}, Qt::SizeFDiagCursor, HtBottomRight},
};

inline QIcon fieldIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 80, 120));
    p.setBrush(QColor(220, 228, 240));
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 2, 2);
    p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
    p.drawLine(QPointF(5, 9.5), QPointF(9, 9.5));
    return QIcon(pm);
}

// Selects an entry only on an exact match, case included. Without one it returns false and the box
// keeps its current selection.
inline bool setComboText(QComboBox* box, const QString& text)
{
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    return true;
}

// Return and the keypad's Enter both give 13. Other keys keep only their low 16 bits: a letter
// stays as it is, Key_A being 65, while Key_Escape, 0x01000000, becomes 0.
inline int vbKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Control: return 17;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return e->key();
    return e->key() & 0xFFFF;
}

// Adds one bit per modifier, so Shift with Ctrl gives 3 and all three give 7.
inline int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace qv::finder::searchwindow
