#pragma once
/** @file Proportional resizing: a window shares its change of width/height among its controls.
 *  Sizes are twips (15 per pixel). A control's exact twips geometry is kept in the dynamic properties
 *  "TwipsLeft", "TwipsTop", "TwipsWidth", "TwipsHeight" so repeated resizes do not drift.
 *  Shares are change / Taxa rounded half to even. Usage in a window's resizeEvent:
 *    Order = 1; Taxa = 3; W = 0; H = 0; m_rpl.Rpl_Expand_Along(tree, Order, Taxa, W, H); ... m_rpl.Remember(); */
#include "twipsresize.h"
#include <QRect>
#include <QString>

class QWidget;

class ProportionalResize {
public:
    explicit ProportionalResize(QWidget* window = nullptr);

    /** Remembers the window's current outer Width and Height (twips, half to even). */
    void Remember();
    void SetRemembered(qint32 width, qint32 height) { m_width = width; m_height = height; }
    qint32 RememberedWidth() const { return m_width; }
    qint32 RememberedHeight() const { return m_height; }
    /** The window's current outer size in twips. */
    qint32 WindowWidth() const;
    qint32 WindowHeight() const;

    void Rpl_Expand_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    void Rpl_Expand_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    void Rpl_Move_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    void Rpl_Move_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);

    /** The arithmetic on a twips rectangle (twipsresize.h). */
    using Op = modResize::Op;
    static bool Apply(Op op, TwipsRect& r, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size,
                      qint32 widthChange, qint32 heightChange, QString* error = nullptr)
    { return modResize::Apply(op, r, Order, Taxa, W_Size, H_Size, widthChange, heightChange, error); }
    static qint32 Share(qint32 change, qint32 taxa) { return modResize::Share(change, taxa); }

    /** A widget's geometry in twips (from the Twips* properties when set) and back. */
    static TwipsRect Geometry(const QWidget* w);
    static void SetGeometry(QWidget* w, const TwipsRect& r);

private:
    void run(Op op, const char* name, QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    QWidget* m_window;
    qint32 m_width = 0;
    qint32 m_height = 0;
};
