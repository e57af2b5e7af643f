#pragma once
/** @file The console window's geometry in twips: its placement by the screen size when it loads, its
 *  minimum size, and the layout rule that shares a change of the window's size between the tree (one
 *  third of the width) and the list (two thirds), through the common proportional helpers. */
#include "twipsresize.h"

namespace qv::console {

/** Design places of the controls (twips): the client area is 13425 x 8805. */
inline constexpr TwipsRect DesignTree{45, 0, 3525, 8520};
inline constexpr TwipsRect DesignList{3600, -15, 9780, 8550};
inline constexpr TwipsRect DesignStatusBar{0, 8520, 13425, 285};
inline constexpr int DesignWidth = 13425;
inline constexpr int DesignHeight = 8805;
inline constexpr int MinWidth = 4000;
inline constexpr int MinHeight = 2000;

struct Placement {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
};

/** Where the console goes on a screen of screenWidth x screenHeight twips. */
Placement ConsolePlacement(int screenWidth, int screenHeight);

/** The size a resize leaves: a width not greater than 4000 becomes 4000, a height not greater than 2000
 *  becomes 2000. */
int ClampWidth(int width);
int ClampHeight(int height);

struct ConsoleControls {
    TwipsRect tree;
    TwipsRect list;
    bool operator==(const ConsoleControls& o) const
    {
        return tree.Left == o.tree.Left && tree.Top == o.tree.Top && tree.Width == o.tree.Width && tree.Height == o.tree.Height
            && list.Left == o.list.Left && list.Top == o.list.Top && list.Width == o.list.Width && list.Height == o.list.Height;
    }
};

/** The layout rule for a change of dW x dH twips since the last pass (steps a to e). False when a control
 *  would get a negative size (the rects are then as far as the steps got). */
bool ConsoleLayout(ConsoleControls& controls, int dW, int dH, QString* error = nullptr);

} // namespace qv::console
