/*
 * Computes the console's first placement and its minimum size, and turns a change of window size
 * into a fixed series of modResize steps on the tree and list rectangles.
 */
#include "consolelayout.h"
#include "vbruntime.h"

namespace qv::console {

namespace {
int whole(double twips) { return int(qv::ToLongHalfEven(twips)); }
} // namespace

Placement ConsolePlacement(int screenWidth, int screenHeight)
{
    Placement p;
    // On a 20000 x 12000 screen this branch gives left 1300, width 17400, top 830 and height 9960;
    // a width of exactly 15360 still takes the other branch and fills the screen's width.
    if (screenWidth > 15360) {
        // Each property takes its whole expression rounded once, as an assignment of the computed value does.
        p.left = whole(screenWidth * 0.065);
        p.width = whole(screenWidth - 2 * (screenWidth * 0.065));
        p.top = whole(screenHeight * 0.09 - 250);
        p.height = whole(screenHeight - 2 * (screenHeight * 0.085));
    } else {
        p.left = 0;
        p.top = 0;
        p.width = screenWidth;
        p.height = screenHeight - 450;
    }
    return p;
}

int ClampWidth(int width) { return width <= MinWidth ? MinWidth : width; }

int ClampHeight(int height) { return height <= MinHeight ? MinHeight : height; }

bool ConsoleLayout(ConsoleControls& controls, int dW, int dH, QString* error)
{
    using Op = modResize::Op;
    struct Step {
        Op op;
        TwipsRect* rect;
        qint32 order;
        qint32 taxa;
    };
    // The tree has one ExpandAlong step and the list two, each with taxa 3, which is how the width
    // change splits into one third and two thirds.
    const Step steps[] = {
        {Op::ExpandAlong, &controls.tree, 1, 3},
        {Op::ExpandBottom, &controls.tree, 1, 1},
        {Op::ExpandAlong, &controls.list, 1, 3},
        {Op::ExpandAlong, &controls.list, 2, 3},
        {Op::ExpandBottom, &controls.list, 1, 1},
    };
    for (const Step& s : steps) {
        qint32 order = s.order, taxa = s.taxa;
        if (!modResize::Apply(s.op, *s.rect, order, taxa, 0, 0, dW, dH, error))
            return false;
    }
    return true;
}

} // namespace qv::console
