/*
 * Draws the shell's pictures in code with QPainter, so a picture is found by its name rather than
 * loaded from an image. A Picture label redraws itself at each resize by passing its name and
 * current size to DrawPicture. That function makes a transparent pixmap and offers it to one
 * drawing function per group until one of them knows the name. A drawing function touches the
 * painter only in a matching branch, so one that returns false leaves it as it was for the next.
 * TreePicture stands apart and picks its small icon by number.
 */
#include "artwork.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv::workbench {

namespace {

const QColor Navy(24, 52, 92);
const QColor NavyLight(52, 96, 150);
const QColor Panel(226, 231, 238);

// Fills r from a at the top to b at the bottom. QRect::bottomLeft() is the last row inside r, so b
// is reached exactly on that row.
void vgrad(QPainter& p, const QRect& r, const QColor& a, const QColor& b)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(r, g);
}

// Matches on the start of the name, so the "_Over", "_Click" and "_Disabled" forms of a button
// share one caption. An empty result means the name is no toolbar button, which drawButton relies
// on for its "_Over" test.
QString buttonText(const QString& name)
{
    if (name.startsWith(QLatin1String("FXNovo")))
        return QStringLiteral("Novo");
    if (name.startsWith(QLatin1String("FXAbrir")))
        return QStringLiteral("Abrir");
    if (name.startsWith(QLatin1String("FXApagar")))
        return QStringLiteral("Apagar");
    if (name.startsWith(QLatin1String("FXImprimir")))
        return QStringLiteral("Imprimir");
    if (name.startsWith(QLatin1String("FXPesquisa_Avancada")))
        return QStringLiteral("Pesquisa Avançada");
    return QString();
}

/** The window frame and the toolbar band. False for a picture of another group. */
bool drawFrame(QPainter& p, const QString& name, const QRect& r)
{
    // "ImageTopBar" and "ImageTopBar2" also begin with "ImageTop", so they must be shut out here
    // to reach their own branches below.
    if (name.startsWith(QLatin1String("ImageTop")) && !name.startsWith(QLatin1String("ImageTopBar"))) {
        vgrad(p, r, NavyLight, Navy);
        if (name == QLatin1String("ImageTopRight")) {
            // the caption buttons' normal faces (minimise, maximise, close), 255 twips apart from the left
            p.setPen(QPen(QColor(220, 230, 245), 1.5));
            // Multiplying before dividing keeps the integer result from falling to zero. A 55 by
            // 52 picture gives w = 55 * 255 / 825 = 17, top = 6 and h = 11, so the three faces
            // start at x = 4, 21 and 39.
            const int w = r.width() * 255 / 825, top = r.height() * 90 / 780, h = r.height() * 165 / 780;
            const QRect mn(w * 0 + 4, top, w - 8, h), mx(w * 1 + 4, top, w - 8, h), cl(w * 2 + 5, top, w - 9, h);
            p.drawLine(mn.bottomLeft(), mn.bottomRight());
            p.drawRect(mx);
            p.drawLine(cl.topLeft(), cl.bottomRight());
            p.drawLine(cl.topRight(), cl.bottomLeft());
        }
    } else if (name == QLatin1String("ImageTopBar")) {
        vgrad(p, r, QColor(250, 250, 252), QColor(214, 221, 232));
        p.setPen(QColor(170, 180, 196));
        p.drawLine(r.bottomLeft(), r.bottomRight());
    } else if (name == QLatin1String("ImageTopBar2") || name == QLatin1String("Image2")) {
        vgrad(p, r, QColor(244, 246, 250), QColor(222, 228, 238));
        if (name == QLatin1String("Image2")) {
            // the five button faces, at their hot areas (twips relative to the toolbar's left 2970, top 1170)
            const int faces[5][2] = {{3030, 945}, {4080, 945}, {5130, 1095}, {6330, 1110}, {7545, 1920}};
            const char* texts[5] = {"Novo", "Abrir", "Apagar", "Imprimir", "Pesquisa Avançada"};
            p.setPen(QColor(40, 60, 90));
            for (int i = 0; i < 5; ++i) {
                // Dividing by 15 turns twips into pixels. The first face starts at (3030 - 2970) /
                // 15 = 4 and is 945 / 15 = 63 wide; the last starts at 305 and is 128 wide. These
                // positions are fixed and don't stretch with the picture's width, only the height
                // follows r.
                const QRect f((faces[i][0] - 2970) / 15, 3, faces[i][1] / 15, r.height() - 6);
                p.setBrush(QColor(255, 255, 255, 140));
                p.drawRoundedRect(f.adjusted(1, 1, -1, -1), 4, 4);
                // The captions are plain char strings with a non-ASCII letter, so they are decoded
                // as UTF-8 explicitly. Their order must match the rows of faces.
                p.drawText(f, Qt::AlignCenter, QString::fromUtf8(texts[i]));
            }
        }
    } else if (name == QLatin1String("ImageLeft") || name == QLatin1String("ImageRight")) {
        // The flat colour equals the lower end of the top band's gradient.
        p.fillRect(r, Navy);
    } else if (name.startsWith(QLatin1String("ImageBottom"))) {
        vgrad(p, r, NavyLight, Navy);
    } else if (name == QLatin1String("ImageFundoLeft")) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(236, 240, 245));
        g.setColorAt(1, Panel);
        p.fillRect(r, g);
    } else if (name == QLatin1String("ImageCentralDivider")) {
        p.fillRect(r, QColor(190, 198, 210));
    } else if (name == QLatin1String("ImageCurrent_Item")) {
        vgrad(p, r, QColor(92, 128, 176), NavyLight);
    } else {
        return false;
    }
    return true;
}

/** The entries of the main menu, the arrows and the bordered boxes. False for a picture of another group. */
bool drawMenuPiece(QPainter& p, const QString& name, const QRect& r)
{
    if (name == QLatin1String("Item_Fundo")) {
        vgrad(p, r, QColor(252, 252, 253), QColor(218, 225, 235));
        p.setPen(QColor(172, 184, 200));
        // A one-pixel outline drawn with drawRect reaches one pixel past the rectangle's width and
        // height. Without the -1 the right and bottom edges would fall outside the pixmap.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (name == QLatin1String("Item_Fundo_Over")) {
        vgrad(p, r, QColor(255, 244, 214), QColor(250, 214, 140));
        p.setPen(QColor(214, 160, 60));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (name == QLatin1String("Item_Up") || name == QLatin1String("Item_Down")) {
        QPainterPath path;
        if (name == QLatin1String("Item_Up")) {
            // The base lies at 70% of the height and the tip at 20%, so a height of 10 puts them
            // at y = 7 and y = 2. The other arrow mirrors this with 3 and 8.
            path.moveTo(0, r.height() * 0.7);
            path.lineTo(r.width(), r.height() * 0.7);
            path.lineTo(r.width() / 2.0, r.height() * 0.2);
        } else {
            path.moveTo(0, r.height() * 0.3);
            path.lineTo(r.width(), r.height() * 0.3);
            path.lineTo(r.width() / 2.0, r.height() * 0.8);
        }
        p.fillPath(path, Navy);
    } else if (name == QLatin1String("TreeView1_Border") || name == QLatin1String("FXFind_Border")) {
        p.setPen(QColor(150, 164, 184));
        p.setBrush(Qt::white);
        // With antialiasing, the half-pixel inset centres the one-pixel pen on the outermost
        // pixels, which keeps the straight edges sharp and inside the picture.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    } else {
        return false;
    }
    return true;
}

/** The toolbar buttons' faces, the caption buttons' hovers and the separators. False for a picture of another group. */
bool drawButton(QPainter& p, const QString& name, const QRect& r)
{
    // The caption test matters because the caption buttons' hovers end in "_Over" too. Without it
    // they would be drawn here as blank toolbar buttons and never reach their own branch.
    if (name.endsWith(QLatin1String("_Over")) && !buttonText(name).isEmpty()) {
        p.setPen(QColor(214, 160, 60));
        p.setBrush(QColor(255, 236, 180));
        p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
        p.setPen(QColor(40, 60, 90));
        p.drawText(r, Qt::AlignCenter, buttonText(name));
    } else if (name.endsWith(QLatin1String("_Click"))) {
        p.setPen(QColor(160, 110, 30));
        p.setBrush(QColor(240, 200, 120));
        p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
        p.setPen(QColor(30, 40, 60));
        // The text moves one pixel right and down against the hover face, which makes the button
        // look pressed.
        p.drawText(r.translated(1, 1), Qt::AlignCenter, buttonText(name));
    } else if (name.endsWith(QLatin1String("_Disabled"))) {
        vgrad(p, r, QColor(240, 242, 246), QColor(226, 230, 238));
        p.setPen(QColor(160, 166, 176));
        p.drawText(r, Qt::AlignCenter, buttonText(name));
    } else if (name == QLatin1String("Image_Minimize_Over") || name == QLatin1String("Image_Maximize_Over")
               || name == QLatin1String("Image_Close_Over")) {
        // An alpha of 60 out of 255 leaves the pixmap mostly see-through, so this is a light veil
        // and not a solid face.
        p.fillRect(r, QColor(255, 255, 255, 60));
        p.setPen(QPen(Qt::white, 2));
        const QRect g = r.adjusted(3, 3, -3, -3);
        if (name == QLatin1String("Image_Minimize_Over"))
            p.drawLine(g.bottomLeft(), g.bottomRight());
        else if (name == QLatin1String("Image_Maximize_Over"))
            p.drawRect(g);
        else {
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
        }
    } else if (name == QLatin1String("Image_Separator1") || name == QLatin1String("Image_Separator2")) {
        // One column in the middle, whatever the width: a picture 5 wide gets it at x = 2.
        p.fillRect(QRect(r.width() / 2, 0, 1, r.height()), QColor(255, 255, 255, 120));
    } else {
        return false;
    }
    return true;
}

/** The link icons, the logo and the loading picture. False for a picture of another group. */
bool drawEmblem(QPainter& p, const QString& name, const QRect& r)
{
    if (name == QLatin1String("FXSair_Icon")) {
        p.setPen(QPen(Qt::white, 1.5));
        p.drawRect(r.adjusted(2, 1, -6, -2));
        // The line runs from the centre out past the box's right side. At a width of 16 the box
        // ends at x = 10 and the line goes from 8 to 15.
        p.drawLine(QPointF(r.width() / 2.0, r.height() / 2.0), QPointF(r.width() - 1, r.height() / 2.0));
    } else if (name == QLatin1String("FXOpcoes_Icon") || name == QLatin1String("FXAjuda")) {
        p.setPen(QPen(name == QLatin1String("FXAjuda") ? Navy : QColor(Qt::white), 1.5));
        p.drawEllipse(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5));
        p.drawText(r, Qt::AlignCenter, name == QLatin1String("FXAjuda") ? QStringLiteral("?") : QStringLiteral("≡"));
    } else if (name == QLatin1String("Image1")) {
        p.setBrush(QColor(240, 170, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(r).adjusted(2, 2, -2, -2));
        QFont f = p.font();
        f.setBold(true);
        // The letter takes half the height but at least 8 pixels, since a tiny picture would
        // otherwise ask for a font size of zero, which Qt rejects.
        f.setPixelSize(qMax(8, r.height() / 2));
        p.setFont(f);
        // The pen was switched off for the disc, and text is drawn with the pen, so it has to be
        // set again.
        p.setPen(Navy);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Q"));
    } else if (name == QLatin1String("frmLoading")) {
        vgrad(p, r, NavyLight, Navy);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(42);
        p.setFont(f);
        p.setPen(Qt::white);
        // The text boxes and font sizes here are fixed in pixels; only the box width and the
        // background follow the picture's size.
        p.drawText(QRect(40, 60, r.width() - 80, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvel"));
        f.setBold(false);
        f.setPixelSize(18);
        p.setFont(f);
        p.drawText(QRect(42, 130, r.width() - 80, 40), Qt::AlignLeft, QStringLiteral("Gestão"));
    } else {
        return false;
    }
    return true;
}

} // namespace

QPixmap DrawPicture(const QString& name, const QSize& size)
{
    // An empty size would give a null pixmap, which can't be painted on, so it becomes a single
    // pixel.
    QPixmap pm(size.isEmpty() ? QSize(1, 1) : size);
    // A new pixmap's contents are undefined until filled, and several pictures leave part of their
    // area unpainted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = pm.rect();
    // The chain stops at the first function that returns true. The last result is ignored, so an
    // unknown name yields a fully transparent pixmap and no error.
    if (!drawFrame(p, name, r) && !drawMenuPiece(p, name, r) && !drawButton(p, name, r))
        drawEmblem(p, name, r);
    return pm;
}

// Index 3 is an arrow, 1 a folder with a magnifying glass, and any other value, negative ones
// included, the plain folder.
QPixmap TreePicture(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 3) {
        QPainterPath path;
        path.moveTo(5, 3);
        path.lineTo(12, 8);
        path.lineTo(5, 13);
        p.fillPath(path, Navy);
        return pm;
    }
    p.setPen(QColor(170, 120, 20));
    p.setBrush(QColor(250, 200, 80));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    // The folder's tab ends at y = 2.5 + 2 = 4.5, exactly where the body begins.
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    if (index == 1) {
        p.setPen(QPen(Navy, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 6, 5, 5));
        p.drawLine(QPointF(11.5, 10.5), QPointF(14.5, 13.5));
    }
    return pm;
}

Picture::Picture(const QString& name, QWidget* parent)
    : QLabel(parent)
{
    // The object name doubles as the picture's key, so renaming the label changes what the next
    // resize draws.
    setObjectName(name);
    setScaledContents(true);
}

void Picture::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // An "Art" property overrides the object name, which lets a label change its picture and keep
    // its name. An unset property reads as an empty string and falls back to the name. It is
    // looked up at each resize, so a value set later counts from the next one.
    const QString art = property("Art").toString();
    setPixmap(DrawPicture(art.isEmpty() ? objectName() : art, size()));
}

} // namespace qv::workbench
