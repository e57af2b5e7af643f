/*
 * Stores a widget's place in twips on the widget itself and derives its pixels from that, so edits
 * do not build on rounded pixel values. The single-edge setters read all four values, change one
 * and write the set back through apply, which both stores and moves.
 */
#include "twips.h"
#include "vbruntime.h"
#include <QVariant>

namespace qv::finder {

namespace {
const char* const kLeft = "twLeft";
const char* const kTop = "twTop";
const char* const kWidth = "twWidth";
const char* const kHeight = "twHeight";

void apply(QWidget* w, const TwRect& r)
{
    // The stored values are not clamped: a width of -30 shows as 0 pixels, but TwWidth still
    // returns -30.
    w->setProperty(kLeft, r.left);
    w->setProperty(kTop, r.top);
    w->setProperty(kWidth, r.width);
    w->setProperty(kHeight, r.height);
    // Negative sizes (a column narrower than its margins) show as nothing.
    w->setGeometry(TwToPx(r.left), TwToPx(r.top), qMax(0, TwToPx(r.width)), qMax(0, TwToPx(r.height)));
}
} // namespace

int Rnd(double value) { return static_cast<int>(qv::ToLongHalfEven(value)); }
int TwToPx(double twips) { return qv::TwipsToPixels(twips); }
double PxToTw(double pixels) { return pixels * kTwipsPerPixel; }

TwRect TwGeometry(const QWidget* w)
{
    // Testing one property is enough because apply writes all four together. Once they exist, a
    // move made directly in pixels is not seen here; before that, 10 pixels read as 150 twips.
    if (!w->property(kLeft).isValid()) {
        const QRect g = w->geometry();
        return {Rnd(PxToTw(g.x())), Rnd(PxToTw(g.y())), Rnd(PxToTw(g.width())), Rnd(PxToTw(g.height()))};
    }
    return {w->property(kLeft).toInt(), w->property(kTop).toInt(), w->property(kWidth).toInt(),
            w->property(kHeight).toInt()};
}

void SetTwGeometry(QWidget* w, const TwRect& r) { apply(w, r); }
int TwLeft(const QWidget* w) { return TwGeometry(w).left; }
int TwTop(const QWidget* w) { return TwGeometry(w).top; }
int TwWidth(const QWidget* w) { return TwGeometry(w).width; }
int TwHeight(const QWidget* w) { return TwGeometry(w).height; }

void SetTwLeft(QWidget* w, int v) { TwRect r = TwGeometry(w); r.left = v; apply(w, r); }
void SetTwTop(QWidget* w, int v) { TwRect r = TwGeometry(w); r.top = v; apply(w, r); }
void SetTwWidth(QWidget* w, int v) { TwRect r = TwGeometry(w); r.width = v; apply(w, r); }
void SetTwHeight(QWidget* w, int v) { TwRect r = TwGeometry(w); r.height = v; apply(w, r); }

} // namespace qv::finder
