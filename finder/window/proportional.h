#pragma once
/** @file The search window's proportional helpers (`Rpl_Expand_Along`, `Rpl_Expand_Bottom`,
 *  `Rpl_Move_Along`, `Rpl_Move_Bottom`) and its rounded outline. Twips throughout. */
#include <QString>

class QWidget;

namespace qv::finder {

enum class RplKind { ExpandAlong, ExpandBottom, MoveAlong, MoveBottom };

/** The window's size change since its last layout. */
struct RplChange {
    int deltaWidth = 0;  ///< current width less LastWidth
    int deltaHeight = 0; ///< current height less LastHeight
};

/** One helper call. position and sharing are read as 1 when 0 and written back, then set to 0 on
 *  completion; explicitW / explicitH replace the window's change when either is non-zero. A write whose
 *  value equals the current one is not made; a visible control is hidden while it is written. Returns
 *  false (with *error) on a 32-bit overflow, leaving position and sharing as read. */
bool Rpl(RplKind kind, QWidget* control, int& position, int& sharing, int& explicitW, int& explicitH,
         const RplChange& change, QString* error = nullptr);

} // namespace qv::finder
