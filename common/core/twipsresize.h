#pragma once
/** @file The arithmetic of proportional resizing, without windows: a control's twips rectangle takes its
 *  share (change / Taxa, rounded half to even) of a window's change of width or height. ProportionalResize
 *  (modresize.h) applies it to widgets; engines apply it to their own rectangles. */
#include <QString>
#include <QtGlobal>

/** A control's geometry in twips. */
struct TwipsRect {
    qint32 Left = 0, Top = 0, Width = 0, Height = 0;
};

namespace modResize {

enum class Op { ExpandAlong, ExpandBottom, MoveAlong, MoveBottom };

/** change / taxa rounded half to even (a taxa of 0 counts as 1). */
qint32 Share(qint32 change, qint32 taxa);

/** The arithmetic on a twips rectangle; widthChange/heightChange are the window's own change (W_Size or
 *  H_Size, when either is set, replaces them). False (Order/Taxa not reset) when the result would be a
 *  negative size or overflow 32 bits. */
bool Apply(Op op, TwipsRect& r, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size,
           qint32 widthChange, qint32 heightChange, QString* error = nullptr);

} // namespace modResize
