/*
 * Shares a window's size change out among controls in a row or a column. Rpl divides the change by
 * sharing to get one control's part, grows the control by it when expanding, and from position 2
 * on shifts it by the parts of the controls before it. Sums are made in 64 bits and checked with
 * fits before write sets the twips. The caller must set position and sharing again after each
 * successful call, or the next one reads them as 1.
 */
#include "proportional.h"
#include "twips.h"
#include <QWidget>
#include <limits>

namespace qv::finder {

namespace {

bool fits(qint64 v) { return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max(); }

/** Writes one twips property, hiding a visible control meanwhile; nothing when unchanged. */
void write(QWidget* w, int which, int value)
{
    const TwRect r = TwGeometry(w);
    const int current = which == 0 ? r.left : which == 1 ? r.top : which == 2 ? r.width : r.height;
    if (current == value)
        return;
    const bool visible = w->isVisible();
    if (visible)
        w->hide();
    switch (which) {
    case 0: SetTwLeft(w, value); break;
    case 1: SetTwTop(w, value); break;
    case 2: SetTwWidth(w, value); break;
    default: SetTwHeight(w, value); break;
    }
    if (visible)
        w->show();
}

} // namespace

bool Rpl(RplKind kind, QWidget* control, int& position, int& sharing, int& explicitW, int& explicitH,
         const RplChange& change, QString* error)
{
    if (sharing == 0)
        sharing = 1;
    if (position == 0)
        position = 1;
    const bool along = kind == RplKind::ExpandAlong || kind == RplKind::MoveAlong;
    const bool expand = kind == RplKind::ExpandAlong || kind == RplKind::ExpandBottom;
    const bool explicitGiven = explicitW != 0 || explicitH != 0;
    // One explicit value switches off the window's change for both directions: with explicitH = 50
    // and explicitW = 0, an along call works with 0.
    const int d = explicitGiven ? (along ? explicitW : explicitH) : (along ? change.deltaWidth : change.deltaHeight);
    // With d = 300, sharing 3 and position 2, s and shift are both 100: an expanding control grows
    // by 100 and moves by 100.
    const int s = Rnd(double(d) / sharing);
    const qint64 shift = qint64(s) * (position - 1);
    if (!fits(shift)) {
        if (error)
            *error = QStringLiteral("Overflow");
        return false;
    }
    const TwRect r = TwGeometry(control);
    if (expand) {
        const qint64 size = qint64(along ? r.width : r.height) + s;
        if (!fits(size)) {
            if (error)
                *error = QStringLiteral("Overflow");
            return false;
        }
        write(control, along ? 2 : 3, int(size));
    }
    if (position > 1) {
        const qint64 place = qint64(along ? r.left : r.top) + shift;
        if (!fits(place)) {
            if (error)
                *error = QStringLiteral("Overflow");
            return false;
        }
        write(control, along ? 0 : 1, int(place));
    }
    sharing = 0;
    position = 0;
    return true;
}

} // namespace qv::finder
