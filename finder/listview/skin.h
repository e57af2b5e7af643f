#pragma once
/** @file The search window's own pictures and the transparent controls laid over them. Every picture
 *  is drawn here, scaled to the control that shows it. */
#include <QColor>
#include <QCursor>
#include <QPainter>
#include <QWidget>

namespace qv::finder {

/** The pictures of the skin. */
enum class Pic {
    None,
    TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight,
    Emblem, MinimizeOver, MaximizeOver, CloseOver, Separator,
    IconSair, IconOpcoes, IconRefrescar, IconLimpar,
    ProcurarFundo, ProcurarOver, ProcurarClick,
    Limpar2Fundo, Limpar2Over, Limpar2Click,
    CurrentItem, CentralDivider, TopBar, ListFrame, Background,
    BarFundo, ColumnSeparator, ColumnOver, ColumnClick, SortMark
};

/** The steel blue of the title bar, hover pictures and pressed buttons. */
QColor SkinBlue();
/** Draws a picture into rect. */
void PaintPicture(QPainter& p, Pic pic, const QRectF& rect);
/** The hand pointer: 32 x 32 with its hot spot at (14, 8). */
QCursor HandCursor();

/** A window element of the skin: a picture, a transparent label, or both. It reports presses,
 *  releases, moves (in twips, relative to itself) and clicks; it fills no background of its own. */
class SkinControl : public QWidget {
    Q_OBJECT
public:
    explicit SkinControl(QWidget* parent = nullptr, Pic pic = Pic::None, const QString& name = QString());

    Pic picture() const { return m_pic; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& text);
    /** 0 left, 1 right, 2 centre. */
    int alignment() const { return m_align; }
    void setAlignment(int align) { m_align = align; update(); }
    void setTextColor(const QColor& c) { m_color = c; update(); }
    /** Grows to fit the caption (labels with auto size). */
    void setAutoSize(bool on);
    /** Horizontal line element (an underline): drawn as a one-pixel white line along its top. */
    void setLine(bool on) { m_line = on; update(); }

signals:
    void pressed(int button, double x, double y);
    void released(int button, double x, double y);
    void moved(int buttons, double x, double y);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void fit();
    Pic m_pic = Pic::None;
    QString m_caption;
    int m_align = 0;
    QColor m_color = Qt::black;
    bool m_autoSize = false;
    bool m_line = false;
    bool m_down = false;
};

/** VB mouse button value of a Qt button mask (1 left, 2 right, 4 middle). */
int VbButtons(Qt::MouseButtons b);

} // namespace qv::finder
