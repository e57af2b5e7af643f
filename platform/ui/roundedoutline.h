#pragma once
/** @file The rounded outline of the suite's frameless windows (login, loading, search). */
#include <QRegion>

namespace qv {

/** The outline of a window width x height pixels, for `setMask`: rows 0 to 4 inset 5, 3, 2, 1, 1 pixels from
 *  both sides, the last five rows 1, 1, 2, 3, 5, the rows between at full width. On a window lower than 10
 *  pixels a row within the top five takes the top inset. */
QRegion RoundedOutline(int width, int height);

} // namespace qv
