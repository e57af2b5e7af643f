#pragma once
/** @file Window geometry in twips. Each control keeps its place in twips (dynamic properties) and is
 *  placed in pixels at 15 twips per pixel; fractions round half to even. */
#include <QRect>
#include <QWidget>

namespace qv::finder {

/** Twips per pixel at 96 dots per inch. */
constexpr double kTwipsPerPixel = 15.0;

/** Nearest whole number, halves to even. */
int Rnd(double value);
/** Twips to pixels and back (halves to even). */
int TwToPx(double twips);
double PxToTw(double pixels);

/** A place in twips: left, top, width, height. */
struct TwRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwRect&) const = default;
};

/** The control's place in twips (from its pixels when it was never placed in twips). */
TwRect TwGeometry(const QWidget* w);
/** Stores the place in twips and moves the control to the matching pixels. */
void SetTwGeometry(QWidget* w, const TwRect& r);
int TwLeft(const QWidget* w);
int TwTop(const QWidget* w);
int TwWidth(const QWidget* w);
int TwHeight(const QWidget* w);
void SetTwLeft(QWidget* w, int v);
void SetTwTop(QWidget* w, int v);
void SetTwWidth(QWidget* w, int v);
void SetTwHeight(QWidget* w, int v);

} // namespace qv::finder
