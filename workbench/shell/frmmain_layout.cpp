// The main window's layout: the proportional rules on resize, and the stacking of menus and the list area.
#include "frmmain.h"
#include "frmmain_p.h"
#include "artwork.h"
#include "components.h"
#include "connection.h"
#include "desktoplist.h"
#include "frmmainmenus.h"
#include "menustore.h"
#include "modcheckpermissions.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modregistry.h"
#include "modrights.h"
#include "modsession.h"
#include "prompter.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

namespace qv::workbench {

using namespace frmmain;

// ---------------------------------------------------------------------------------------------------------
// Layout

int FrmMain::TwWidth() const
{
    // Layout arithmetic runs in twips, the unit of the rectangles in m_tw, so the window's pixel
    // size is converted here and in TwHeight before it is compared or added.
    return qv::PixelsToTwips(width());
}

int FrmMain::TwHeight() const
{
    return qv::PixelsToTwips(height());
}

void FrmMain::resizeEvent(QResizeEvent* event)
{
    // A hidden or minimized window gets no new outline here. Form_Resize makes the same test
    // itself, so it can be called unconditionally.
    QWidget::resizeEvent(event);
    // The outline takes the new size before anything repaints: what is painted under the outline of the
    // former size leaves the new edges unpainted.
    if (isVisible() && !isMinimized())
        applyOutline(event->size());
    Form_Resize();
}

// Builds the window's mask one pixel row at a time. The five rows at the top and the five at the
// bottom are drawn in by the inset table and the rows between keep the full width. With wpx =
// 1000, row 0 covers x 5 to 994, row 2 covers 2 to 997 and row 5 covers 0 to 999.
void FrmMain::applyOutline(const QSize& size)
{
    // rounded outline: the height counts 15 twips more
    const int wpx = static_cast<int>(qv::ToLongHalfEven(qv::PixelsToTwips(size.width()) / 15.0));
    const int hpx = static_cast<int>(qv::ToLongHalfEven((qv::PixelsToTwips(size.height()) + 15) / 15.0));
    const int inset[5] = {5, 3, 2, 1, 1};
    QRegion region;
    for (int y = 0; y < hpx; ++y) {
        int in = 0;
        // The bottom corners mirror the top ones: the last row, y = hpx - 1, reads inset[0] and
        // the fifth from the end reads inset[4].
        if (y < 5)
            in = inset[y];
        else if (hpx - 1 - y < 5)
            in = inset[hpx - 1 - y];
        region += QRect(in, y, wpx - 2 * in, 1);
    }
    // One resize can bring two calls with the same size, from resizeEvent and from Form_Resize.
    // The comparison keeps the second from setting the mask and repainting again.
    if (region != mask()) {
        setMask(region);
        update(); // a top-level window is not repainted for a new outline by itself
    }
}

void FrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Form_Resize returns at once while the window is hidden, so size changes made before showing
    // are caught up here, measured from m_lastWidth and m_lastHeight.
    Form_Resize();
}

namespace {

// Rounds halves to the even neighbour: a change of 5 over taxa 2 gives 2, a change of 7 gives 4.
// taxa must not be zero; rplStep turns zero into 1 before calling.
qint32 share(qint32 change, qint32 taxa)
{
    return static_cast<qint32>(qv::ToLongHalfEven(static_cast<double>(change) / taxa));
}

} // namespace

// One step of the proportional rules: the control takes its share (change / Taxa) of the window's change
// along one axis, grown by it (expand) and moved by it times (Order - 1).
void FrmMain::rplStep(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size, bool along, bool expand)
{
    if (Taxa == 0)
        Taxa = 1;
    if (Order == 0)
        Order = 1;
    // If either size is non-zero, the caller's value for this axis is used, even when that value
    // is itself 0. With both at zero, the change is the window's growth since the last finished
    // layout pass.
    const qint32 given = along ? W_Size : H_Size;
    const qint32 change = (W_Size != 0 || H_Size != 0) ? given
                          : along ? TwWidth() - m_lastWidth : TwHeight() - m_lastHeight;
    const qint32 d = share(change, Taxa);
    if (Ctrl && d != 0 && (expand || Order != 1)) {
        // The rectangle starts from the twips in m_tw and not from the widget's pixel geometry.
        // Widening keeps the left edge and moving keeps the width, so the two changes don't
        // disturb each other. With a change of 300, Taxa 2 and Order 3, an expanding control grows
        // by 150 and moves by 300.
        QRect r = m_tw.value(Ctrl);
        if (expand)
            along ? r.setWidth(r.width() + d) : r.setHeight(r.height() + d);
        if (Order != 1)
            along ? r.moveLeft(r.left() + d * (Order - 1)) : r.moveTop(r.top() + d * (Order - 1));
        setTw(Ctrl, r);
    }
    // Both are references, so the caller's variables come back as zero and count as 1 in the next
    // call. A caller that wants other values must set them before each call.
    Order = 0;
    Taxa = 0;
}

void FrmMain::Rpl_Expand_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    rplStep(Ctrl, Order, Taxa, W_Size, H_Size, true, true);
}

void FrmMain::Rpl_Expand_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    rplStep(Ctrl, Order, Taxa, W_Size, H_Size, false, true);
}

void FrmMain::Rpl_Move_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    rplStep(Ctrl, Order, Taxa, W_Size, H_Size, true, false);
}

void FrmMain::Rpl_Move_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    rplStep(Ctrl, Order, Taxa, W_Size, H_Size, false, false);
}

// Lays out the window in one pass: enforce the minimum size, shift or stretch the controls by the
// change since the last pass, record the new size, then fit the list, the outline and the menu
// stack. A second pass at an unchanged size has a change of zero and moves no control by the
// rules.
void FrmMain::Form_Resize()
{
    if (!isVisible() || isMinimized() || m_inResize)
        return;
    if (TwWidth() < m_minWidth || TwHeight() < 7000) {
        // The resize event may arrive inside this call. m_inResize is still false then, so the
        // nested Form_Resize does the whole layout and stores the new size, and the rest of this
        // pass finds no change left to apply.
        resize(px(qMax(TwWidth(), m_minWidth)), px(qMax(TwHeight(), 7000)));
        if (TwWidth() < m_minWidth || TwHeight() < 7000)
            return; // the resize arrives later; that pass lays out
    }
    m_inResize = true;
    enum Rule { EA, EB, MA, MB };
    const struct {
        const char* name;
        Rule rules[2];
        int count;
    } table[] = {
        {"ButtonTop", {EA}, 1}, {"ButtonClose", {MA}, 1}, {"ButtonMax", {MA}, 1}, {"ButtonMin", {MA}, 1},
        {"ImageBottomLeft", {MB}, 1}, {"ImageBottomRight", {MB, MA}, 2}, {"ImageTopRight", {MA}, 1},
        {"ImageTop", {EA}, 1}, {"ImageLeft", {EB}, 1}, {"ImageRight", {MA, EB}, 2}, {"ImageBottom", {EA, MB}, 2},
        {"BorderBottom", {MB, EA}, 2}, {"BorderBottomRight", {MB, MA}, 2}, {"BorderTop", {EA}, 1},
        {"BorderTopRight", {MA}, 1}, {"BorderLeft", {EB}, 1}, {"BorderRight", {EB, MA}, 2},
        {"BorderBottomLeft", {MB}, 1}, {"ImageTopBar", {EA}, 1}, {"ImageTopBar2", {EA}, 1},
        {"ImageCentralDivider", {EB}, 1}, {"FXFind", {MA}, 1}, {"FXFind_Border", {MA}, 1}, {"FXFind_Icon", {MA}, 1},
        {"FXSair_Icon", {MA}, 1}, {"ListView1", {EA, EB}, 2}, {"Image_Separator1", {MA}, 1}, {"FXOpcoes", {MA}, 1},
        {"FXOpcoes_Icon", {MA}, 1}, {"Image_Separator2", {MA}, 1}, {"FXSair", {MA}, 1},
        {"Image_Minimize_Over", {MA}, 1}, {"Image_Maximize_Over", {MA}, 1}, {"Image_Close_Over", {MA}, 1},
        {"FXCounter", {MA}, 1}, {"FXAjuda", {MA}, 1}, {"FXCurrent_Label_Selected", {EA}, 1},
        {"FXData_Inicio", {MA}, 1}, {"FXData_Inicio_Border", {MA}, 1}, {"FXData_Inicio_Label", {MA}, 1},
        {"FXData_Fim", {MA}, 1}, {"FXData_Fim_Border", {MA}, 1}, {"FXData_Fim_Label", {MA}, 1},
        {"FXFriendlyName", {MB}, 1}, {"ImageFundoLeft", {EB}, 1}, {"FXUser", {MB}, 1}, {"FXVersao", {MB}, 1},
        {"ListView1_Bar_Fundo", {EA}, 1}, {"DSUM1_Label", {MA, MB}, 2}, {"DSUM2_Label", {MA, MB}, 2},
        {"DSUM3_Label", {MA, MB}, 2}, {"DSUM1_Separator", {MA, MB}, 2}, {"DSUM2_Separator", {MA, MB}, 2},
        {"DSUM3_Separator", {MA, MB}, 2},
    };
    // A control with two rules is handled once per axis. Names without a control in m_controls are
    // skipped.
    for (const auto& row : table) {
        QWidget* ctrl = m_controls.value(QString::fromLatin1(row.name));
        if (!ctrl)
            continue;
        for (int i = 0; i < row.count; ++i) {
            // Order 1 leaves an expanding control where it is and order 2 moves a control by one
            // share. With taxa 1 the share is the whole change: when the window widens by 300
            // twips, ButtonTop grows by 300 and ButtonClose moves right by 300.
            qint32 order = (row.rules[i] == EA || row.rules[i] == EB) ? 1 : 2, taxa = 1, w = 0, h = 0;
            switch (row.rules[i]) {
            case EA: Rpl_Expand_Along(ctrl, order, taxa, w, h); break;
            case EB: Rpl_Expand_Bottom(ctrl, order, taxa, w, h); break;
            case MA: Rpl_Move_Along(ctrl, order, taxa, w, h); break;
            case MB: Rpl_Move_Bottom(ctrl, order, taxa, w, h); break;
            }
        }
    }
    const qint32 dx = static_cast<qint32>(qv::ToLongHalfEven(TwWidth() - m_lastWidth));
    if (dx != 0) {
        // The underlines are not in the table; they follow the right edge by the full horizontal
        // change, as the MA rows do.
        for (const char* n : {"FXOpcoes_Underline", "FXSair_Underline"}) {
            QWidget* line = m_controls.value(QString::fromLatin1(n));
            QRect r = m_tw.value(line);
            r.moveLeft(r.left() + dx);
            setTw(line, r);
        }
    }
    // These are the base for the next pass. Storing them before the table and the underlines are
    // done would make the remaining changes zero.
    m_lastWidth = TwWidth();
    m_lastHeight = TwHeight();
    if (m_list->geometry() != rect())
        m_list->setGeometry(rect());
    updateListMask();

    applyOutline(size());
    m_inResize = false;

    bool numeric = false;
    // The label's Tag holds the index of the menu entry to stack below; text that is not a number
    // counts as entry 0.
    int k = m_fxCurrentLabel->property("Tag").toString().toInt(&numeric);
    SetMaximumHeight(numeric ? k : 0);
}

void FrmMain::updateListMask()
{
    // The list area spans the window; it takes the pointer only over its own regions (the list with its
    // header bands, the foot band with the totals, the find box), whatever it creates there later.
    const int W = TwWidth(), H = TwHeight(), dx = W - DesignWidth;
    const auto r = [](int l, int t, int w, int h) { return QRect(px(l), px(t), px(w), px(h)); };
    QRegion region;
    // At the design size, 17460 by 12270, the list region runs from 780 down to 11865, where the
    // foot band begins, so the two meet without a gap. The find box region moves with the right
    // edge through dx.
    region += r(2985, 780, W - 2985 - 60, H - 780 - 405);
    region += r(2985, H - 405, W - 2985 - 255, 405);
    region += r(13500 + dx, 255, 2985, 345);
    m_list->setMask(region);
}

// ---------------------------------------------------------------------------------------------------------
// Menu stacking and the list area's reset

void FrmMain::SetMaximumHeight(int index)
{
    // The height of the first entry stands for all of them below, so there must be at least one.
    if (m_items.isEmpty())
        return;
    QWidget* border = m_controls.value(QStringLiteral("TreeView1_Border"));
    const int n = m_menuCount;
    const auto h = [this](const char* name) { return m_tw.value(m_controls.value(QString::fromLatin1(name))).height(); };
    const int F = TwHeight() - m_tw.value(m_items.at(0).fundo).height() * n - h("ImageBottom") - h("ImageCurrent_Item")
                  - h("ImageTop") - h("FXUser") - h("FXVersao") - 75;
    // The open menu's tree fills the room the entries leave it, whatever its number of nodes: a box sized
    // by node count showed its own scroll bar above an empty column once rows were taller than 240 twips.
    const int frame = F;
    // The tree is 135 twips lower than its frame, or 150 when the frame is shrinking: F = 3000
    // gives 2850 under a border of 4000 and 2865 under one of 2000. The test needs the border's
    // former height, so it comes before the border is set.
    const int tree = F < m_tw.value(border).height() ? F - 150 : F - 135;
    // more entries than the window can stack: the tree has no room
    setHeight(border, qMax(0, frame));
    setHeight(m_tree, qMax(0, tree));
    MoveToolbar(index, qMax(0, frame));
}

void FrmMain::MoveToolbar(int index, int treeHeight)
{
    // An index outside the entries moves nothing.
    if (index < 0 || index >= m_menuCount)
        return;
    const Item& base = m_items.at(index);
    const int h = m_tw.value(base.fundo).height() - 15;
    // Entries up to index stay put; later ones are placed from the base entry, not from their own
    // former place, so repeated calls give the same result. With a base top of 1000, an entry
    // height of 375 and a tree of 3000, the second entry below lands at 1000 + 3000 + 2 * 360 =
    // 4720.
    for (int j = index + 1; j < m_menuCount; ++j) {
        const int k = j - index;
        const Item& it = m_items.at(j);
        setTop(it.fundo, m_tw.value(base.fundo).top() + treeHeight + k * h);
        setTop(it.fundoOver, m_tw.value(base.fundo).top() + treeHeight + k * h);
        setTop(it.texto, m_tw.value(base.texto).top() + treeHeight + k * h);
        setTop(it.down, m_tw.value(base.down).top() + treeHeight + k * h);
        setTop(it.up, m_tw.value(base.up).top() + treeHeight + k * h);
    }
}

void FrmMain::ResetToolbar()
{
    for (int i = 0; i < m_menuCount && i < m_items.size(); ++i) {
        const Item& it = m_items.at(i);
        it.up->hide();
        // An entry tagged OFF does not get its down picture shown again.
        if (it.down->property("Tag").toString() != QLatin1String("OFF"))
            it.down->show();
    }
    // Closes the gap left for the tree by stacking each entry on the one before it, with an
    // overlap of 15 twips. The loop must run upwards, because each step reads the top just set for
    // the previous entry.
    for (int i = 1; i < m_menuCount && i < m_items.size(); ++i) {
        const Item& it = m_items.at(i);
        const Item& prev = m_items.at(i - 1);
        const int step = m_tw.value(it.fundo).height() - 15;
        setTop(it.fundo, m_tw.value(prev.fundo).top() + step);
        setTop(it.fundoOver, m_tw.value(prev.fundoOver).top() + step);
        setTop(it.texto, m_tw.value(prev.texto).top() + step);
        setTop(it.down, m_tw.value(prev.down).top() + step);
        setTop(it.up, m_tw.value(prev.up).top() + step);
    }
}

void FrmMain::ClearForm()
{
    // While the list refills, neither the list nor the buttons and menu entries are touched.
    if (m_list->Refilling())
        return;
    m_list->ClearListArea();
    for (const char* b : ActionButtons)
        setCover(QString::fromLatin1(b), true);
    // Entry gives nullptr for an unknown name and its result is used directly, so these names must
    // match the ones FrmMainMenus registers.
    for (const char* n : {"mnAbrir", "mnNovo", "mnApagar", "mnImprimir", "mnPesquisaAvancada"})
        if (m_menus)
            m_menus->Entry(QString::fromLatin1(n))->setEnabled(false);
}

} // namespace qv::workbench
