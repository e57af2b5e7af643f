/*
 * Builds the window outline row by row from a table of corner insets.
 */
#include "roundedoutline.h"
#include <algorithm>

namespace qv {

QRegion RoundedOutline(int width, int height)
{
    static const int inset[5] = {5, 3, 2, 1, 1};
    QRegion r;
    const auto row = [&](int y, int in) { r += QRect(in, y, width - 2 * in, 1); };
    for (int y = 0; y < std::min(5, height); ++y)
        row(y, inset[y]);
    if (height > 10)
        r += QRect(0, 5, width, height - 10);
    // Starting at 5 or later keeps low windows from adding a top row twice.
    for (int y = std::max(5, height - 5); y < height; ++y)
        row(y, inset[height - 1 - y]);
    return r;
}

} // namespace qv
