/*
 * Paints the window's pictures with QPainter calls and provides the widget that shows them.
 * PaintPicture tries paintFrame, paintIcon and paintList in turn; each switches on the picture and
 * returns false for one it does not know. SkinControl draws a picture with a caption over it and
 * turns Qt mouse events into signals with button masks and positions in twips, while the painting
 * itself works in pixels. The painting helpers leave their pen, brush and hints set and rely on
 * PaintPicture to restore them.
 */
#include "skin.h"
#include "twips.h"
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPixmap>

namespace qv::finder {

namespace {

const QColor kTopLight(146, 164, 192);
const QColor kTopHigh(86, 109, 150);
// Ends the title gradient and also fills the side borders, so the frame shows no step where the
// title stops.
const QColor kTopLow(125, 144, 175);
const QColor kGlyph(220, 220, 220);
const QColor kButtonGrey(243, 243, 243);
const QColor kPressed(130, 149, 176);
const QColor kEdge(96, 118, 156);

void titleGradient(QPainter& p, const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kTopHigh);
    g.setColorAt(1, kTopLow);
    p.fillRect(r, g);
    p.setPen(kTopLight);
    // The half pixel puts the line on the centre of the first row; on the boundary, antialiasing
    // would spread it over two.
    p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
}

// The round caps reach w / 2 beyond r, so callers leave some room around it.
void cross(QPainter& p, const QRectF& r, const QColor& c, qreal w)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// The lens takes 60% of the height. The handle starts at 0.85 of its diameter, where the rim
// crosses the diagonal (0.5 + 0.5 * 0.707 = 0.854). For a height of 20 the lens is 12 wide and the
// handle starts 10.2 in.
void magnifier(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal d = r.height() * 0.6;
    p.setPen(QPen(c, qMax<qreal>(1.5, r.height() / 9)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(r.left(), r.top(), d, d));
    p.drawLine(QPointF(r.left() + d * 0.85, r.top() + d * 0.85), QPointF(r.left() + r.height() * 0.95, r.bottom()));
}

// The can is inset 12% on each side (12 + 76 + 12) below a lid of 15%, with two ribs at one and
// two thirds of its width.
void bin(QPainter& p, const QRectF& r, const QColor& body, const QColor& lines)
{
    const QRectF lid(r.left(), r.top(), r.width(), r.height() * 0.15);
    const QRectF can(r.left() + r.width() * 0.12, lid.bottom() + 1, r.width() * 0.76, r.height() * 0.8);
    p.setPen(QPen(lines, 1));
    p.setBrush(body);
    p.drawRect(lid);
    p.drawRoundedRect(can, 1.5, 1.5);
    for (int i = 1; i <= 2; ++i) {
        const qreal x = can.left() + can.width() * i / 3.0;
        p.drawLine(QPointF(x, can.top() + 2), QPointF(x, can.bottom() - 2));
    }
}

// Six pictures are two buttons in three states; these flags choose the box, icon, word and colours
// below.
void pictureButton(QPainter& p, const QRectF& r, Pic pic)
{
    const bool procurar = pic == Pic::ProcurarFundo || pic == Pic::ProcurarOver || pic == Pic::ProcurarClick;
    const bool pressed = pic == Pic::ProcurarClick || pic == Pic::Limpar2Click;
    const bool over = pic == Pic::ProcurarOver || pic == Pic::Limpar2Over;
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (pressed) {
        p.setPen(QPen(kEdge, 1));
        p.setBrush(kPressed);
    } else {
        p.setPen(QPen(over ? kEdge : QColor(200, 200, 200), 1));
        p.setBrush(kButtonGrey);
    }
    // The clear button at rest has no box, only its icon and word.
    if (procurar || over || pressed)
        p.drawRoundedRect(b, 3, 3);
    if (over) { // raised: a light top-left edge
        p.setPen(Qt::white);
        p.drawLine(b.topLeft() + QPointF(2, 1), b.topRight() + QPointF(-2, 1));
    }
    const QColor ink = pressed ? Qt::white : QColor(40, 40, 40);
    const qreal icon = r.height() * 0.6;
    // A button 30 high gets an icon of 18, placed 7.5 from the left and 6 from the top.
    const QRectF iconRect(r.left() + r.height() * 0.25, r.center().y() - icon / 2, icon, icon);
    if (procurar)
        magnifier(p, iconRect, pressed ? Qt::white : QColor(60, 80, 120));
    else
        bin(p, iconRect, pressed ? kPressed.lighter(120) : QColor(190, 200, 215), ink);
    const QString word = procurar ? QStringLiteral("Procurar") : QStringLiteral("Limpar Resultados");
    // The text starts 4 px after the icon and stops 2 px before the button's edge, hence the 6.
    const QRectF textRect(iconRect.right() + 4, r.top(), r.right() - iconRect.right() - 6, r.height());
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    int px = qMax(7, int(r.height() * 0.38));
    f.setPixelSize(px);
    // Shrinks one pixel at a time and stops at 7, even if the word is still too wide. A height of
    // 30 starts at 11.
    while (px > 7 && QFontMetricsF(f).horizontalAdvance(word) > textRect.width())
        f.setPixelSize(--px); // the word fits its button
    p.setFont(f);
    p.setPen(ink);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, word);
}

} // namespace

// Close to kTopHigh but not equal to it (111, 151 against 109, 150), so the two cannot be swapped
// unnoticed.
QColor SkinBlue() { return QColor(86, 111, 151); }

namespace {

/** The window frame: title, borders, emblem, title-button hovers and separators. False for a picture of another group. */
bool paintFrame(QPainter& p, Pic pic, const QRectF& r)
{
    switch (pic) {
    case Pic::Top:
        titleGradient(p, r);
        break;
    case Pic::TopLeft:
    case Pic::TopRight: {
        // PaintPicture turned antialiasing on; it is off here so the border lines stay sharp, and
        // on again for the glyphs.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The gradient covers at most 52 px. A corner 80 high gets 28 px more of its end colour,
        // instead of a stretched gradient.
        titleGradient(p, QRectF(r.left(), r.top(), r.width(), qMin(r.height(), 52.0)));
        if (r.height() > 52)
            p.fillRect(QRectF(r.left(), r.top() + 52, r.width(), r.height() - 52), kTopLow);
        p.setPen(kEdge.darker(130));
        if (pic == Pic::TopLeft)
            p.drawLine(QPointF(r.left(), r.top() + 5), QPointF(r.left(), r.bottom()));
        else
            p.drawLine(QPointF(r.right(), r.top() + 5), QPointF(r.right(), r.bottom()));
        if (pic == Pic::TopRight) { // the three title-button glyphs, 17 px apart, in light grey
            p.setRenderHint(QPainter::Antialiasing, true);
            // The glyphs sit at fixed pixels, from 3 to 48 across, and do not scale with r.
            const qreal y = r.top() + 7;
            p.setPen(QPen(kGlyph, 2));
            p.drawLine(QPointF(r.left() + 3, y + 8), QPointF(r.left() + 11, y + 8));
            p.setPen(QPen(kGlyph, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(r.left() + 21, y, 9, 9));
            cross(p, QRectF(r.left() + 39, y, 9, 9), kGlyph, 1.8);
        }
        break;
    }
    case Pic::Left:
    case Pic::Right:
        p.fillRect(r, kTopLow);
        p.setPen(kEdge.darker(130));
        // The dark line lies on the outer side of the window.
        p.drawLine(pic == Pic::Left ? r.topLeft() : r.topRight(), pic == Pic::Left ? r.bottomLeft() : r.bottomRight());
        break;
    case Pic::BottomLeft:
    case Pic::Bottom:
    case Pic::BottomRight: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(232, 236, 242));
        g.setColorAt(1, QColor(196, 206, 222));
        p.fillRect(r, g);
        p.setPen(kEdge);
        p.drawLine(r.topLeft(), r.topRight());
        break;
    }
    case Pic::Emblem: {
        const QRectF s = r.adjusted(2, 2, -2, -2);
        p.setPen(QPen(Qt::white, 1.5));
        // An alpha of 40 out of 255 lets the title show through.
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawRoundedRect(s, 4, 4);
        magnifier(p, s.adjusted(s.width() * 0.2, s.height() * 0.2, -s.width() * 0.15, -s.height() * 0.15), Qt::white);
        break;
    }
    case Pic::MinimizeOver:
    case Pic::MaximizeOver:
    case Pic::CloseOver: {
        p.fillRect(r, SkinBlue());
        // The glyph takes the middle 60%: a button 20 px wide keeps 4 px free on each side.
        const QRectF g = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
        p.setPen(QPen(Qt::white, 1.8));
        p.setBrush(Qt::NoBrush);
        if (pic == Pic::MinimizeOver)
            p.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
        else if (pic == Pic::MaximizeOver)
            p.drawRect(g);
        else
            cross(p, g, Qt::white, 1.8);
        break;
    }
    case Pic::Separator: {
        p.setRenderHint(QPainter::Antialiasing, false);
        // A light half beside a dark half reads as a groove; without antialiasing no pixel column
        // mixes them.
        const qreal half = r.width() / 2;
        p.fillRect(QRectF(r.left(), r.top(), half, r.height()), QColor(200, 205, 215));
        p.fillRect(QRectF(r.left() + half, r.top(), r.width() - half, r.height()), kTopHigh.darker(115));
        break;
    }
    default:
        return false;
    }
    return true;
}

/** The link icons and the two drawn buttons. False for a picture of another group. */
bool paintIcon(QPainter& p, Pic pic, const QRectF& r)
{
    switch (pic) {
    case Pic::IconSair: { // a red round switch
        const QRectF c = r.adjusted(1.5, 1.5, -1.5, -1.5);
        p.setBrush(QColor(200, 40, 40));
        p.setPen(QPen(QColor(120, 10, 10), 1));
        p.drawEllipse(c);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF a = c.adjusted(c.width() * 0.25, c.height() * 0.25, -c.width() * 0.25, -c.height() * 0.25);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. From 120
        // over 300 degrees the arc ends at 60, leaving a gap at the top for the stroke drawn next.
        p.drawArc(a, 120 * 16, 300 * 16);
        p.drawLine(QPointF(c.center().x(), a.top() - 1), QPointF(c.center().x(), c.center().y()));
        break;
    }
    case Pic::IconOpcoes: { // a list sheet
        const QRectF s = r.adjusted(2, 1, -2, -1);
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRect(s);
        p.setPen(QPen(SkinBlue(), 1));
        for (int i = 1; i <= 4; ++i) {
            // Four lines at fifths of the height: on a sheet 15 high they are 3 px apart.
            const qreal y = s.top() + s.height() * i / 5.0;
            p.drawLine(QPointF(s.left() + 2, y), QPointF(s.right() - 2, y));
        }
        break;
    }
    case Pic::IconRefrescar: { // a circular arrow
        const QRectF c = r.adjusted(2.5, 2.5, -2.5, -2.5);
        p.setPen(QPen(QColor(60, 170, 70), 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Runs from 60 degrees to 340, leaving the gap at the upper right. The head belongs at the
        // start of the arc, whose x is the centre plus half the width times cos 60, the 0.25 used
        // for the tip.
        p.drawArc(c, 60 * 16, 280 * 16);
        QPainterPath head;
        const QPointF tip(c.center().x() + c.width() * 0.25, c.top() - 1);
        head.moveTo(tip + QPointF(-3, -3));
        head.lineTo(tip + QPointF(2, 1));
        head.lineTo(tip + QPointF(-3, 4));
        head.closeSubpath();
        p.setBrush(QColor(60, 170, 70));
        p.drawPath(head);
        break;
    }
    case Pic::IconLimpar:
        bin(p, r.adjusted(2, 1, -2, -1), QColor(220, 225, 235), QColor(60, 60, 60));
        break;
    case Pic::ProcurarFundo:
    case Pic::ProcurarOver:
    case Pic::ProcurarClick:
    case Pic::Limpar2Fundo:
    case Pic::Limpar2Over:
    case Pic::Limpar2Click:
        pictureButton(p, r, pic);
        break;
    default:
        return false;
    }
    return true;
}

/** The list area: bars, divider, column header parts and the sort mark. False for a picture of another group. */
bool paintList(QPainter& p, Pic pic, const QRectF& r)
{
    switch (pic) {
    case Pic::CurrentItem:
    case Pic::TopBar: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(226, 232, 241));
        g.setColorAt(1, QColor(198, 209, 226));
        p.fillRect(r, g);
        p.setPen(QColor(160, 172, 192));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    }
    case Pic::CentralDivider:
        p.fillRect(r, QColor(198, 209, 226));
        p.setPen(QColor(160, 172, 192));
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topRight(), r.bottomRight());
        break;
    case Pic::ListFrame:
        p.fillRect(r, QColor(160, 172, 192));
        break;
    case Pic::Background:
        p.fillRect(r, QColor(236, 239, 244));
        break;
    case Pic::BarFundo: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(250, 250, 252));
        g.setColorAt(1, QColor(218, 224, 233));
        p.fillRect(r, g);
        p.setPen(QColor(165, 175, 190));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    }
    case Pic::ColumnSeparator: {
        p.setRenderHint(QPainter::Antialiasing, false);
        // A dark line with a white one beside it looks engraved; both stop 3 px short of the ends.
        const qreal x = r.center().x();
        p.setPen(QColor(165, 175, 190));
        p.drawLine(QPointF(x, r.top() + 3), QPointF(x, r.bottom() - 3));
        p.setPen(Qt::white);
        p.drawLine(QPointF(x + 1, r.top() + 3), QPointF(x + 1, r.bottom() - 3));
        break;
    }
    case Pic::ColumnOver: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(203, 218, 240));
        p.fillRect(r, g);
        // Painted after the gradient so that it covers its lowest 2 px.
        p.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 2), QColor(250, 190, 60));
        break;
    }
    case Pic::ColumnClick: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        // Darker at the top, the reverse of the hover image, so the caption looks pushed in.
        g.setColorAt(0, QColor(180, 196, 220));
        g.setColorAt(1, QColor(215, 225, 240));
        p.fillRect(r, g);
        break;
    }
    case Pic::SortMark: { // a small triangle pointing up: ascending
        QPainterPath t;
        t.moveTo(r.left(), r.bottom());
        t.lineTo(r.center().x(), r.top());
        t.lineTo(r.right(), r.bottom());
        t.closeSubpath();
        // Without an outline the tiny shape keeps its size: 120 by 60 twips is 8 by 4 px at 96
        // dpi.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 120, 140));
        p.drawPath(t);
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace

void PaintPicture(QPainter& p, Pic pic, const QRectF& r)
{
    // The groups change pen, brush, font and hints freely; save and restore give the caller its
    // painter back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The first group that knows the picture draws it and the rest are skipped. A value that none
    // knows paints nothing.
    if (pic != Pic::None && !paintFrame(p, pic, r) && !paintIcon(p, pic, r))
        paintList(p, pic, r);
    p.restore();
}

QCursor HandCursor()
{
    // Drawn once, at the first call, and then shared. A QPixmap needs the application object, so
    // that call must come after it is created.
    static const QCursor cursor = [] {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath hand; // index finger up, tip at (14, 8)
        hand.moveTo(12.5, 19);
        hand.lineTo(12.5, 9.5);
        hand.quadTo(14, 7, 15.5, 9.5);
        hand.lineTo(15.5, 17);
        hand.lineTo(21, 17.5);
        hand.quadTo(24, 18, 24, 21);
        hand.lineTo(23, 27);
        hand.lineTo(14, 27);
        hand.lineTo(9, 21);
        hand.quadTo(9.5, 18.5, 12.5, 20.5);
        hand.closeSubpath();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPath(hand);
        p.end();
        // The finger's curve peaks at x 14, y 8.25, so the hot spot lies on its tip.
        return QCursor(pm, 14, 8);
    }();
    return cursor;
}

// The values add up: left and right held together give 3. Other buttons, such as back, give 0.
int VbButtons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

SkinControl::SkinControl(QWidget* parent, Pic pic, const QString& name)
    : QWidget(parent), m_pic(pic)
{
    if (!name.isEmpty())
        setObjectName(name);
    // Without tracking, Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground, false);
}

void SkinControl::setCaption(const QString& text)
{
    m_caption = text;
    if (m_autoSize)
        fit();
    update();
}

// Turning it off keeps the present size.
void SkinControl::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        fit();
}

// Measures with the font of the moment, so set the font before the caption. The size passes
// through twips like the rest of the geometry.
void SkinControl::fit()
{
    const QFontMetrics fm(font());
    const QSize s(fm.horizontalAdvance(m_caption) + 2, fm.height());
    SetTwWidth(this, Rnd(PxToTw(s.width())));
    SetTwHeight(this, Rnd(PxToTw(s.height())));
}

void SkinControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A line control draws one white row at its top and ignores picture and caption.
    if (m_line) {
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(0, 0, width(), 0);
        return;
    }
    if (m_pic != Pic::None)
        PaintPicture(p, m_pic, QRectF(rect()));
    if (!m_caption.isEmpty()) {
        p.setFont(font());
        // Disabled text keeps its colour at an alpha of 110 out of 255, about 43%.
        p.setPen(isEnabled() ? m_color : QColor(m_color.red(), m_color.green(), m_color.blue(), 110));
        // 1 is right and 2 is centre; other values fall back to left.
        const Qt::Alignment h = m_align == 1 ? Qt::AlignRight : m_align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        QString text = m_caption;
        // Ampersands are dropped only while painting, so "&Sair" shows as "Sair" and m_caption
        // keeps the original.
        text.remove(QLatin1Char('&'));
        p.drawText(rect(), h | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    }
}

// The base handler is not called, so the event stays accepted and does not go on to the parent.
void SkinControl::mousePressEvent(QMouseEvent* e)
{
    m_down = true;
    emit pressed(VbButtons(e->button()), PxToTw(e->position().x()), PxToTw(e->position().y()));
}

void SkinControl::mouseReleaseEvent(QMouseEvent* e)
{
    // Both facts are taken before released is emitted, since a slot may change the control's state
    // or geometry. The control must survive that signal, which is why ClearHeaders uses
    // deleteLater.
    const bool inside = rect().contains(e->position().toPoint());
    const bool wasDown = m_down;
    m_down = false;
    emit released(VbButtons(e->button()), PxToTw(e->position().x()), PxToTw(e->position().y()));
    if (wasDown && inside && e->button() == Qt::LeftButton)
        emit clicked();
}

// Sends the buttons held, not the one that changed, so plain hovering gives 0. During a drag Qt
// keeps sending moves here, and x can be negative or beyond the width.
void SkinControl::mouseMoveEvent(QMouseEvent* e)
{
    emit moved(VbButtons(e->buttons()), PxToTw(e->position().x()), PxToTw(e->position().y()));
}

// Qt sends this in place of the second press, so m_down stays false and the release that follows
// emits released but no second clicked.
void SkinControl::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

} // namespace qv::finder
