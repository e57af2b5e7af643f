#include "modresize.h"
#include "moderrors.h"
#include "vbruntime.h"
#include <QVariant>
#include <QWidget>
#include <limits>

namespace {

bool fits32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

qint32 twipsProperty(const QWidget* w, const char* name, int pixels)
{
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

qint32 ProportionalResize::Share(qint32 change, qint32 taxa)
{
    if (taxa == 0)
        taxa = 1;
    return qint32(qv::RoundHalfEven(double(change) / double(taxa), 0));
}

bool ProportionalResize::Apply(Op op, TwipsRect& r, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size,
                               qint32 widthChange, qint32 heightChange, QString* error)
{
    if (Taxa == 0)
        Taxa = 1;
    if (Order == 0)
        Order = 1;
    const bool along = op == Op::ExpandAlong || op == Op::MoveAlong;
    qint32 change;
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
    w->setProperty("TwipsLeft", r.Left);
    w->setProperty("TwipsTop", r.Top);
    w->setProperty("TwipsWidth", r.Width);
    w->setProperty("TwipsHeight", r.Height);
    w->setGeometry(qv::TwipsToPixels(r.Left), qv::TwipsToPixels(r.Top), qv::TwipsToPixels(r.Width),
                   qv::TwipsToPixels(r.Height));
}

void ProportionalResize::run(Op op, const char* name, QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size,
                             qint32& H_Size)
{
    QString error;
    if (!Ctrl) {
        error = QStringLiteral("Object required");
    } else {
        TwipsRect r = Geometry(Ctrl);
        const bool ok = Apply(op, r, Order, Taxa, W_Size, H_Size, WindowWidth() - m_width, WindowHeight() - m_height,
                              &error);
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
