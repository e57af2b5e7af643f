/*
 * Sends a window's four resize operations down one path. Each Rpl_ method calls run with its own
 * Op and its own name as text, and the geometry functions answer with zeros.
 */
#include "modresize.h"
#include <QWidget>

ProportionalResize::ProportionalResize(QWidget* window) : m_window(window) {}
void ProportionalResize::Remember() {}
qint32 ProportionalResize::WindowWidth() const { return 0; }
qint32 ProportionalResize::WindowHeight() const { return 0; }
// The four numbers are passed on by reference, so run receives the caller's own variables and not
// copies. The same holds for the three methods below.
void ProportionalResize::Rpl_Expand_Along(QWidget* c, qint32& o, qint32& t, qint32& w, qint32& h) { run(Op::ExpandAlong, "Rpl_Expand_Along", c, o, t, w, h); }
void ProportionalResize::Rpl_Expand_Bottom(QWidget* c, qint32& o, qint32& t, qint32& w, qint32& h) { run(Op::ExpandBottom, "Rpl_Expand_Bottom", c, o, t, w, h); }
void ProportionalResize::Rpl_Move_Along(QWidget* c, qint32& o, qint32& t, qint32& w, qint32& h) { run(Op::MoveAlong, "Rpl_Move_Along", c, o, t, w, h); }
void ProportionalResize::Rpl_Move_Bottom(QWidget* c, qint32& o, qint32& t, qint32& w, qint32& h) { run(Op::MoveBottom, "Rpl_Move_Bottom", c, o, t, w, h); }
bool ProportionalResize::Apply(Op, TwipsRect&, qint32&, qint32&, qint32, qint32, qint32, qint32, QString*) { return false; }
qint32 ProportionalResize::Share(qint32, qint32) { return 0; }
// The empty braces give a rectangle of four zeros, from the defaults in TwipsRect.
TwipsRect ProportionalResize::Geometry(const QWidget*) { return {}; }
void ProportionalResize::SetGeometry(QWidget*, const TwipsRect&) {}
void ProportionalResize::run(Op, const char*, QWidget*, qint32&, qint32&, qint32&, qint32&) {}
