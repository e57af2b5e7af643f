/*
 * Turns a window's change of outer size into new positions and sizes for its controls. The four
 * public operations all go through run, which reads the control's twips rectangle, lets Apply
 * alter it and writes it back. The change is the current size minus the remembered one, so
 * Remember has to follow a resize, after the controls have been handled.
 */
#include "modresize.h"
#include "moderrors.h"
#include "vbruntime.h"
#include "windowplace.h"
#include <QVariant>
#include <QWidget>

namespace {

qint32 twipsProperty(const QWidget* w, const char* name, int pixels)
{
    // A stored property wins over the pixel geometry, so a widget moved by other means than
    // SetGeometry still reports its stored rectangle here.
    const QVariant v = w->property(name);
    return v.isValid() ? v.toInt() : qv::PixelsToTwips(pixels);
}

} // namespace

ProportionalResize::ProportionalResize(QWidget* window)
    : m_window(window)
{
}

qint32 ProportionalResize::WindowWidth() const
{
    return m_window ? qv::PixelsToTwips(m_window->frameGeometry().width()) : 0;
}

qint32 ProportionalResize::WindowHeight() const
{
    return m_window ? qv::PixelsToTwips(m_window->frameGeometry().height()) : 0;
}

void ProportionalResize::Remember()
{
    m_width = qint32(qv::RoundHalfEven(WindowWidth(), 0));
    m_height = qint32(qv::RoundHalfEven(WindowHeight(), 0));
}

TwipsRect ProportionalResize::Geometry(const QWidget* w)
{
    TwipsRect r;
    if (!w)
        return r;
    const QRect g = w->geometry();
    r.Left = twipsProperty(w, "TwipsLeft", g.x());
    r.Top = twipsProperty(w, "TwipsTop", g.y());
    r.Width = twipsProperty(w, "TwipsWidth", g.width());
    r.Height = twipsProperty(w, "TwipsHeight", g.height());
    return r;
}

void ProportionalResize::SetGeometry(QWidget* w, const TwipsRect& r)
{
    if (!w)
        return;
    // Pixels alone would lose fractions: a Left of 50 twips lands on pixel 3, which would read
    // back as 45.
    w->setProperty("TwipsLeft", r.Left);
    w->setProperty("TwipsTop", r.Top);
    w->setProperty("TwipsWidth", r.Width);
    w->setProperty("TwipsHeight", r.Height);
    w->setGeometry(qv::TwipsToPixels(r.Left), qv::TwipsToPixels(r.Top), qv::TwipsToPixels(r.Width),
                   qv::ui::InputHeight(w, qv::TwipsToPixels(r.Height)));
}

void ProportionalResize::run(Op op, const char* name, QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size,
                             qint32& H_Size)
{
    QString error;
    if (!Ctrl) {
        error = QStringLiteral("Object required");
    } else {
        TwipsRect r = Geometry(Ctrl);
        // Until a size is remembered, m_width and m_height are 0 and the whole window counts as
        // change. Growing by 10 pixels gives 150 twips, a share of 50 when Taxa is 3.
        const bool ok = Apply(op, r, Order, Taxa, W_Size, H_Size, WindowWidth() - m_width, WindowHeight() - m_height,
                              &error);
        // After a failure the rectangle is still written if its width or height was altered before
        // the error; a change of Left or Top alone is dropped.
        if (ok || r.Width != Geometry(Ctrl).Width || r.Height != Geometry(Ctrl).Height)
            SetGeometry(Ctrl, r);
        if (ok)
            return;
    }
    modErrors::ReportDescription(QString(), QString(), m_window ? m_window->objectName() : QString(),
                                 QString::fromLatin1(name), {380, error}, true, true);
}

void ProportionalResize::Rpl_Expand_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    run(Op::ExpandAlong, "Rpl_Expand_Along", Ctrl, Order, Taxa, W_Size, H_Size);
}

void ProportionalResize::Rpl_Expand_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    run(Op::ExpandBottom, "Rpl_Expand_Bottom", Ctrl, Order, Taxa, W_Size, H_Size);
}

void ProportionalResize::Rpl_Move_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    run(Op::MoveAlong, "Rpl_Move_Along", Ctrl, Order, Taxa, W_Size, H_Size);
}

void ProportionalResize::Rpl_Move_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    run(Op::MoveBottom, "Rpl_Move_Bottom", Ctrl, Order, Taxa, W_Size, H_Size);
}
