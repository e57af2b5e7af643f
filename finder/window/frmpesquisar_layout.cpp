// The search window's skin commands, column-header bar, layout and list expansion.
#include "frmpesquisar.h"
#include "frmpesquisar_p.h"
#include "criteria.h"
#include "finderdata.h"
#include "frmpesquisar_menus.h"
#include "listatreeview.h"
#include "listquery.h"
#include "moderrors.h"
#include "modtestconnection.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordopen.h"
#include "reportquery.h"
#include "roundedoutline.h"
#include "sqltext.h"
#include "userdefaults.h"
#include "vbruntime.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QGuiApplication>

namespace qv::finder {

using namespace searchwindow;

// ---- Skin ----------------------------------------------------------------------------------------------

void frmPesquisar::GroundZero(const QString& exceptObject)
{
    // A hidden window is left as it is, overlays included. Otherwise this one call both shows the
    // overlay named in exceptObject and hides the others it may touch, so an empty or unknown name
    // clears the hover state.
    if (!isVisible())
        return;
    // isHidden() gives the widget's own flag, not what is on screen, so hidden and wanted leads to
    // a show, shown and unwanted to a hide, and the other two cases write nothing. That keeps
    // repeated calls during mouse movement from causing repaints.
    auto mark = [&exceptObject](QWidget* w, const QString& name) {
        const bool want = exceptObject == name;
        if (w->isHidden() == want) // written only when it changes
            w->setVisible(want);
    };
    for (const char* n : {"Image_Minimize_Over", "Image_Maximize_Over", "Image_Close_Over", "FXProcurar_Over"})
        mark(m_skin.value(QString::fromLatin1(n)), QString::fromLatin1(n));
    // A disabled caption is skipped altogether: its underline is neither shown nor hidden here and
    // keeps the state it had when the caption was disabled.
    for (const char* c : {"FXSair", "FXOpcoes", "FXRefrescar", "FXLimpar"}) {
        const QString caption = QString::fromLatin1(c);
        if (m_skin.value(caption)->isEnabled())
            mark(m_skin.value(caption + QStringLiteral("_Over")), caption + QStringLiteral("_Over"));
    }
    if (!m_skin.value(QStringLiteral("FXLimpar2"))->isHidden())
        mark(m_skin.value(QStringLiteral("FXLimpar2_Over")), QStringLiteral("FXLimpar2_Over"));
    // The column overlays are numbered from 0, so the third column answers to "ListView1_Over_2".
    // With a single image, or none, the loop is skipped and no column overlay changes.
    const QVector<SkinControl*>& over = m_bar->hoverImages();
    if (over.size() > 1)
        for (int i = 0; i < over.size(); ++i)
            mark(over[i], QStringLiteral("ListView1_Over_") + QString::number(i));
}

// The skin caption stands in for Command3 and follows its enabled state: with Command3 disabled
// the click does nothing. The caption is disabled before the command runs, and this handler does
// not enable it again itself, unlike FXRefrescar_Click.
void frmPesquisar::FXLimpar_Click()
{
    if (!Command3->isEnabled())
        return;
    m_skin.value(QStringLiteral("FXLimpar"))->setEnabled(false);
    Command3_Click();
}

// The menu opens at the mouse pointer, and popup() returns at once without waiting for a choice.
// The chosen item arrives later through its own action. Before m_menus is set the click is
// ignored.
void frmPesquisar::FXOpcoes_Click()
{
    if (m_menus)
        m_menus->mnO->popup(QCursor::pos());
}

void frmPesquisar::FXRefrescar_Click()
{
    if (!Command8->isEnabled())
        return;
    // The caption is disabled only while Command8_Click runs and is enabled again afterwards
    // whatever the outcome, so GroundZero leaves its underline alone in the meantime.
    SkinControl* caption = m_skin.value(QStringLiteral("FXRefrescar"));
    caption->setEnabled(false);
    Command8_Click();
    caption->setEnabled(true);
}

// Passes a drag on a grip or on the title area to the window system, which then moves or sizes the
// window itself. The code is one of the HitTest values; any other code falls to the default and
// does nothing. Pending events are handled before and after the request.
void frmPesquisar::moveSystem(int hitTest)
{
    QCoreApplication::processEvents();
    // windowHandle() is null until the widget has a native window, and then there is nothing to
    // drag.
    if (QWindow* w = windowHandle()) {
        switch (hitTest) {
        case HtCaption: w->startSystemMove(); break;
        case HtLeft: w->startSystemResize(Qt::LeftEdge); break;
        case HtRight: w->startSystemResize(Qt::RightEdge); break;
        case HtTop: w->startSystemResize(Qt::TopEdge); break;
        case HtBottom: w->startSystemResize(Qt::BottomEdge); break;
        // A corner is the union of its two edges, so one drag changes width and height together.
        case HtTopLeft: w->startSystemResize(Qt::TopEdge | Qt::LeftEdge); break;
        case HtTopRight: w->startSystemResize(Qt::TopEdge | Qt::RightEdge); break;
        case HtBottomLeft: w->startSystemResize(Qt::BottomEdge | Qt::LeftEdge); break;
        case HtBottomRight: w->startSystemResize(Qt::BottomEdge | Qt::RightEdge); break;
        default: break;
        }
    }
    QCoreApplication::processEvents();
}

void frmPesquisar::maximizeToggle()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// ---- Column-header bar -----------------------------------------------------------------------------------

void frmPesquisar::ListView1_FillHeaders() { m_bar->FillHeaders(); }
void frmPesquisar::ListView1_ClearHeaders() { m_bar->ClearHeaders(); }
// The bar does the ordering and returns false for an index it refuses. That refusal goes to the
// error reporter as number 340 and does not stop the caller.
void frmPesquisar::ListView1_SetColumnOrder(int index)
{
    if (!m_bar->SetColumnOrder(index))
        report(QStringLiteral("ListView1_SetColumnOrder"), 340, QStringLiteral("Control array element doesn't exist"));
}

// ---- Layout and list expansion -----------------------------------------------------------------------------

void frmPesquisar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The outline takes the new size before anything repaints: what is painted under the outline of the
    // former size leaves the new edges (the commands on the right, the close box, the sums) unpainted.
    if (isVisible() && !isMinimized())
        setOutline(e->size());
    // Called for every resize, including those that Form_Resize causes itself. Its own checks turn
    // away the calls that must not lay anything out.
    Form_Resize();
}

// Cuts the window to a rounded shape for the given pixel size. The size goes through whole twips
// and back, and 15 twips are added to the height on the way. With 15 twips to the pixel, a height
// of 400 px becomes 6000, then 6015, then 401 px.
void frmPesquisar::setOutline(const QSize& size)
{
    const int w = Rnd(PxToTw(size.width()));
    const int h = Rnd(PxToTw(size.height()));
    const QRegion outline = qv::RoundedOutline(Rnd(w / kTwipsPerPixel), Rnd((h + 15) / kTwipsPerPixel));
    // Setting a mask is skipped when the shape is unchanged, which makes it cheap for resizeEvent
    // and Form_Resize to both call this for one size.
    if (outline != mask()) {
        setMask(outline);
        update(); // a top-level window is not repainted for a new outline by itself
    }
}

void frmPesquisar::Form_Resize()
{
    // A minimised or hidden window is not laid out, and LastWidth and LastHeight keep their
    // values, so the next pass covers the whole difference. m_inResize is set only around the
    // move() near the end.
    if (isMinimized() || !isVisible() || m_inResize)
        return;
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // A size in the settings replaces the real screen, each dimension on its own, with 0 meaning
    // the real one. The 1920 by 1080 rectangle serves only when there is no primary screen.
    const int sw = settings().screenW ? settings().screenW : Rnd(PxToTw(screen.width()));
    const int sh = settings().screenH ? settings().screenH : Rnd(PxToTw(screen.height()));
    // A window below the minimum is not held at the minimum but takes the full screen width, and
    // below 5500 in height the full screen height.
    if (TwWindowWidth() < 6500)
        SetTwSize(sw, TwWindowHeight()); // runs a nested pass
    if (TwWindowHeight() < 5500)
        SetTwSize(TwWindowWidth(), sh);

    // Taken after the two minimum checks on purpose. If one of them resized the window, the nested
    // pass has already moved the controls and updated LastWidth and LastHeight, so the change here
    // is 0 and nothing moves twice. Growing from 17000 to 17500 twips gives a deltaWidth of 500.
    const RplChange change{TwWindowWidth() - LastWidth, TwWindowHeight() - LastHeight};
    // Looks for the control among the skin first, then among the window's direct children, and
    // skips a name found in neither. The working values are set anew for every call, so nothing
    // carries over between controls. A failure is reported and the pass goes on with the next
    // control.
    auto call = [this, &change](RplKind kind, const char* name) {
        QWidget* w = m_skin.value(QString::fromLatin1(name));
        if (!w)
            w = findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        if (!w)
            return;
        const bool size = kind == RplKind::ExpandAlong || kind == RplKind::ExpandBottom;
        int position = size ? 1 : 2;
        int sharing = 1;
        int ew = 0;
        int eh = 0;
        QString err;
        if (!Rpl(kind, w, position, sharing, ew, eh, change, &err))
            report(size ? QStringLiteral("Rpl_Expand_Along") : QStringLiteral("Rpl_Move_Along"), 6, err);
    };
    using K = RplKind;
    // Title-bar drag area and buttons.
    call(K::ExpandAlong, "ButtonTop");
    call(K::MoveAlong, "ButtonClose");
    call(K::MoveAlong, "ButtonMax");
    call(K::MoveAlong, "ButtonMin");
    // Frame images.
    call(K::ExpandAlong, "ImageTop");
    call(K::MoveAlong, "ImageTopRight");
    call(K::ExpandBottom, "ImageLeft");
    // A control on the right edge needs two calls, one to grow with the height and one to follow
    // the width. Controls in the bottom right corner likewise take two moves, one for each
    // direction.
    call(K::ExpandBottom, "ImageRight");
    call(K::MoveAlong, "ImageRight");
    call(K::MoveBottom, "ImageBottomLeft");
    call(K::MoveBottom, "ImageBottomRight");
    call(K::MoveAlong, "ImageBottomRight");
    call(K::ExpandAlong, "ImageBottom");
    call(K::MoveBottom, "ImageBottom");
    // Borders.
    call(K::ExpandAlong, "BorderBottom");
    call(K::MoveBottom, "BorderBottom");
    call(K::ExpandAlong, "BorderTop");
    call(K::ExpandBottom, "BorderLeft");
    call(K::ExpandBottom, "BorderRight");
    call(K::MoveAlong, "BorderRight");
    call(K::MoveAlong, "BorderTopRight");
    call(K::MoveBottom, "BorderBottomLeft");
    call(K::MoveBottom, "BorderBottomRight");
    call(K::MoveAlong, "BorderBottomRight");
    // Title-button hover images.
    call(K::MoveAlong, "Image_Minimize_Over");
    call(K::MoveAlong, "Image_Maximize_Over");
    call(K::MoveAlong, "Image_Close_Over");
    // The top bar, the list bar, the restrictions list and its frame lines, the list.
    call(K::ExpandAlong, "ImageTopBar");
    {
        // The strip belongs to the header bar and is passed directly, not looked up by name. No
        // error text is asked for, so a failure here is not reported.
        int position = 1, sharing = 1, ew = 0, eh = 0;
        Rpl(K::ExpandAlong, m_bar->strip(), position, sharing, ew, eh, change);
    }
    call(K::ExpandAlong, "List2");
    call(K::ExpandAlong, "List2_Top");
    call(K::ExpandAlong, "List2_Bottom");
    call(K::MoveAlong, "List2_Right");
    call(K::ExpandAlong, "ListView1");
    call(K::ExpandBottom, "ListView1");
    // Sums.
    for (const char* n : {"DSUM1_Label", "DSUM1_Separator", "DSUM2_Label", "DSUM2_Separator", "DSUM3_Label", "DSUM3_Separator"}) {
        call(K::MoveAlong, n);
        call(K::MoveBottom, n);
    }
    // Skin commands: captions, icons and separators.
    for (const char* n : {"FXLimpar", "FXLimpar_Icon", "FXRefrescar", "FXRefrescar_Icon", "FXOpcoes", "FXOpcoes_Icon",
                          "FXSair", "FXSair_Icon", "Image_Separator1", "Image_Separator2", "Image_Separator3"})
        call(K::MoveAlong, n);
    // The hover underlines move with them, without hiding.
    for (const char* n : {"FXLimpar_Over", "FXRefrescar_Over", "FXOpcoes_Over", "FXSair_Over"}) {
        // Shifted by hand and only sideways: a deltaWidth of 500 adds 500 twips to the left edge.
        // A change of height alone leaves them where they are.
        QWidget* w = m_skin.value(QString::fromLatin1(n));
        if (change.deltaWidth != 0)
            SetTwLeft(w, TwLeft(w) + Rnd(change.deltaWidth));
    }

    // The controls now stand for this size: a window held inside the screen below is laid out from here
    // by the nested pass, which moves them back by what the screen takes off.
    LastWidth = TwWindowWidth();
    LastHeight = TwWindowHeight();
    if (!isMaximized()) {
        // Only a window that is not maximised is held inside the screen. With sw at 20000 and a
        // width of 21000, LastWidth is already 21000, so the nested pass sees a change of -1000
        // and draws the controls back by that much.
        if (TwWindowWidth() > sw || TwWindowHeight() > sh)
            SetTwSize(qMin(TwWindowWidth(), sw), qMin(TwWindowHeight(), sh));
        // Any layout pass set off while the window is being moved returns at once, since a move
        // changes no sizes.
        m_inResize = true;
        const int top = Rnd(PxToTw(y()));
        const int left = Rnd(PxToTw(x()));
        // Each axis is corrected on its own. A position under 50 twips, negative ones included, or
        // beyond the screen size goes to 0, while the other axis keeps its place: left at 30 and
        // top at 900 moves only x.
        if (top < 50 || top > sh || left < 50 || left > sw)
            move(left < 50 || left > sw ? 0 : x(), top < 50 || top > sh ? 0 : y());
        m_inResize = false;
    }
    // Recorded again after the clamping, so the next change is counted from the size the window
    // really ended with.
    LastWidth = TwWindowWidth();
    LastHeight = TwWindowHeight();
    QCoreApplication::processEvents();
    // The outline set in resizeEvent was for the size before any clamping, so it is set once more
    // for the final one.
    setOutline(size());
}

// Switches between the normal view and one where the list also takes the room of the search fields
// above it. Asking for the state already in force does nothing, so the geometry and focus are not
// disturbed.
void frmPesquisar::ExpandirListagem(bool expand)
{
    if (expand == m_st.ListExpanded)
        return;
    QWidget* current = m_skin.value(QStringLiteral("ImageCurrent_Item"));
    QWidget* divider = m_skin.value(QStringLiteral("ImageCentralDivider"));
    QWidget* bottom = m_skin.value(QStringLiteral("ImageBottom"));
    SkinControl* strip = m_bar->strip();
    // Everything that gives way to the expanded list. These controls are only hidden and keep
    // their geometry, which is why the tops of current and divider can still be read when the list
    // is collapsed again.
    const QList<QWidget*> upper = {List2, m_skin.value(QStringLiteral("List2_Bottom")), m_skin.value(QStringLiteral("List2_Left")),
                                   m_skin.value(QStringLiteral("List2_Right")), m_skin.value(QStringLiteral("List2_Top")),
                                   Parametros, m_skin.value(QStringLiteral("ImageTopBar")), current,
                                   m_skin.value(QStringLiteral("FXCurrent_Label")), divider};
    int stripTop;
    if (expand) {
        // The strip goes where the current-item image was and the list directly below it. The top
        // must be set before the height, which is worked out from it: with current at 600, a strip
        // of 300, a window of 9000 and a bottom image of 150, the list starts at 900 and is 7950
        // high.
        SetTwTop(ListView1, TwHeight(strip) + TwTop(current));
        stripTop = TwTop(current);
        SetTwHeight(ListView1, TwWindowHeight() - TwTop(ListView1) - TwHeight(bottom));
        for (QWidget* w : upper)
            w->hide();
    } else {
        // When collapsing, the strip returns to just under the divider and the list follows below
        // it, again with top before height.
        stripTop = TwTop(divider) + TwHeight(divider);
        SetTwTop(ListView1, stripTop + TwHeight(strip));
        SetTwHeight(ListView1, TwWindowHeight() - TwTop(ListView1) - TwHeight(bottom));
        for (QWidget* w : upper)
            w->show();
    }
    m_bar->MoveToStripTop(stripTop);
    // Focus moves only in a window on screen: to the list when expanding, since the fields above
    // are now hidden, and back to the text box when collapsing, provided its frame is shown.
    if (isVisible()) {
        if (expand)
            ListView1->setFocus();
        else if (!FrameTexto->isHidden())
            Text1->setFocus();
    }
    // The loop above shows every upper control without distinction, so TParametros runs after it.
    // ListExpanded still holds true at that moment, as the flag is written last.
    if (!expand)
        TParametros();
    m_st.ListExpanded = expand;
}

void frmPesquisar::mnExpandirListagem_Click()
{
    ExpandirListagem(!m_st.ListExpanded);
}

} // namespace qv::finder
