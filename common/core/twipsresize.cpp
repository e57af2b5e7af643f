/*
 * Fits one rectangle to a change in its window's size. Apply picks the change for the axis, has
 * Share divide and round it, then adds the share to a size, a position or both. Sums are made in
 * 64 bits and checked before they are narrowed.
 */
#include "twipsresize.h"
#include "vbruntime.h"
#include <limits>

namespace modResize {

namespace {

bool fits32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

} // namespace

qint32 Share(qint32 change, qint32 taxa)
{
    if (taxa == 0)
        taxa = 1;
    // A tie goes to the even neighbour: 5 over 2 gives 2, 7 over 2 gives 4.
    return qint32(qv::RoundHalfEven(double(change) / double(taxa), 0));
}

bool Apply(Op op, TwipsRect& r, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size,
           qint32 widthChange, qint32 heightChange, QString* error)
{
    if (Taxa == 0)
        Taxa = 1;
    if (Order == 0)
        Order = 1;
    const bool along = op == Op::ExpandAlong || op == Op::MoveAlong;
    qint32 change;
    // One nonzero value selects the pair, so an along operation with W_Size 0 and H_Size 50 gets a
    // change of 0.
    if (W_Size != 0 || H_Size != 0)
        change = along ? W_Size : H_Size;
    else
        change = along ? widthChange : heightChange;
    const qint32 share = Share(change, Taxa);

    if (op == Op::ExpandAlong || op == Op::ExpandBottom) {
        qint32& size = op == Op::ExpandAlong ? r.Width : r.Height;
        const qint64 grown = qint64(size) + share;
        if (grown < 0 || !fits32(grown)) {
            if (error)
                *error = grown < 0 ? QStringLiteral("Invalid property value") : QStringLiteral("Overflow");
            return false;
        }
        size = qint32(grown);
    }
    if (Order != 1) {
        qint32& pos = along ? r.Left : r.Top;
        // Order counts from 1: a change of 90 with Taxa 3 shifts the third control by 60.
        const qint64 offset = qint64(share) * (qint64(Order) - 1);
        if (!fits32(offset) || !fits32(qint64(pos) + offset)) {
            if (error)
                *error = QStringLiteral("Overflow");
            return false;
        }
        pos = qint32(pos + offset);
    }
    Taxa = 0;
    Order = 0;
    return true;
}

} // namespace modResize
