/*
 * Computes where the controls of a window go as its size changes, using plain numbers and no
 * widgets. The constructor fills a table of boxes by name. Form_Resize takes the change since the
 * last pass, sends it through the form-level rules and those of the selected tab, then records the
 * new size as the base for the next pass. Most rules end in helper, which turns a change into a
 * rounded share, and write, which checks, stores and logs one property. TabSwitch sends a late
 * change through the same tab rules, using per-tab marks that Form_Resize keeps. The host collects
 * results with takeLog and takeChanged.
 */
#include "memberlayout.h"
#include <cmath>
#include <limits>

namespace qv::membership {

// With the default rounding mode 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
qint32 RoundTwips(double value)
{
    const double r = std::nearbyint(value); // the default rounding mode sends halves to the even neighbour
    // The range is tested while the value is still a double, because converting an out-of-range
    // double to an integer is undefined. A share that fails the test becomes 0, so the control
    // stays as it is.
    if (r > std::numeric_limits<qint32>::max() || r < std::numeric_limits<qint32>::min())
        return 0;
    return qint32(r);
}

// Width and height are chosen separately by screen band. A 16000 x 12000 screen asks for 16000 - 2
// * 1040 = 13920 by 12000 - 2 * 1020 = 9960, which gives left (16000 - 13920) / 2 = 1040 and top
// (12000 - 9960 - 450) / 2 = 795.
Placement ComputePlacement(qint32 sw, qint32 sh, const std::function<void(double, double, qint32*, qint32*)>& reported)
{
    Placement p;
    // Both bounds are exclusive: 15360 itself asks for the full width and 19200 already gets the
    // fixed 18700.
    if (sw > 15360 && sw < 19200)
        p.askedWidth = sw - 2 * (sw * 0.065);
    else if (sw >= 19200)
        p.askedWidth = 18700;
    else
        p.askedWidth = sw;
    // Unlike the width band, the upper bound belongs to the band: 13500 asks for 13500 - 2295 =
    // 11205, and the fixed 13050 starts just above it.
    if (sh > 11520 && sh <= 13500)
        p.askedHeight = sh - 2 * (sh * 0.085);
    else if (sh > 13500)
        p.askedHeight = 13050;
    else
        p.askedHeight = sh - 450;
    qint32 w = RoundTwips(p.askedWidth), h = RoundTwips(p.askedHeight);
    // w and h already hold the rounded request, so a callback that leaves them alone gets the
    // default placement. Centring uses what comes back, not what was asked.
    if (reported)
        reported(p.askedWidth, p.askedHeight, &w, &h);
    p.left = RoundTwips((sw - w) / 2.0);
    p.top = RoundTwips((sh - h - 450) / 2.0);
    return p;
}

// Left and top are relative to the container named in the second argument, with an empty name for
// the form itself. These numbers are the starting point to which later changes are added, so
// altering one shifts that control at every size.
MemberLayout::MemberLayout()
{
    // form level
    add(QStringLiteral("TabStrip1"), {}, 135, 1350, 11745, 6510);
    add(QStringLiteral("BarraFundo"), {}, 45, 900, 11910, 375);
    add(QStringLiteral("Descrit1"), {}, 90, 960, 6795, 255);
    add(QStringLiteral("Descrit2"), {}, 6930, 960, 4635, 255);
    add(QStringLiteral("Command2"), {}, 6570, 885, 1515, 375, false);
    add(QStringLiteral("ucQvKindBox1"), {}, 11655, 990, 240, 240);
    add(QStringLiteral("Command3"), {}, 9495, 855, 390, 360, false);
    add(QStringLiteral("Command4"), {}, 9045, 855, 390, 360, false);
    add(QStringLiteral("Command5"), {}, 8595, 855, 390, 360, false);
    add(QStringLiteral("Command6"), {}, 8145, 855, 390, 360, false);
    add(QStringLiteral("FXActivo"), {}, 10260, 1395, 1545, 240);
    add(QStringLiteral("CoolBar1"), {}, 0, 0, 12000, 870);
    // the five frames
    add(QStringLiteral("Frame_Identificacao"), {}, 270, 1710, 11520, 5940);
    add(QStringLiteral("Frame_Outras"), {}, 270, 1755, 11475, 5940, false);
    add(QStringLiteral("Frame_Permitions"), {}, 270, 1710, 11475, 5940, false);
    add(QStringLiteral("Frame_Anexos"), {}, 270, 1800, 11475, 5940, false);
    add(QStringLiteral("Frame_Quotizacoes"), {}, 270, 1785, 11475, 5985, false);
    // tab 1
    const QString f1 = QStringLiteral("Frame_Identificacao");
    add(QStringLiteral("ucQvPictureBox1"), f1, 9120, 210, 2235, 1965);
    // Occupies nearly the same place as ucQvPersonBox1 and starts hidden. tab1 gives both the same
    // shares, so they stay matched whichever is visible.
    add(QStringLiteral("ucQvOrgBox1"), f1, 135, 180, 8745, 1995, false);
    add(QStringLiteral("ucQvPersonBox1"), f1, 135, 180, 8760, 1995);
    add(QStringLiteral("ucQvAddressBox1"), f1, 6240, 2340, 5115, 1620);
    add(QStringLiteral("ucQvPhoneBox1"), f1, 6300, 4185, 1905, 1680);
    add(QStringLiteral("ucQvPostBox1"), f1, 8415, 4185, 2895, 1650);
    add(QStringLiteral("FrameAssociados"), f1, 135, 3960, 5880, 1905);
    add(QStringLiteral("FrameEmpresa"), f1, 135, 2295, 5880, 1680);
    // This place equals what equipment() derives from the default slot: 135 + 3780 = 3915 and 180
    // + 1605 - 30 = 1755. Change the two together, or the first layout of tab 1 will move the
    // field.
    add(QStringLiteral("FXEquipamento_ID"), f1, 3915, 1755, 1365, 315, false);
    add(QStringLiteral("FXEquipamento_ID_Frame"), f1, 2475, 1800, 3075, 285, false);
    const QString fe = QStringLiteral("FrameEmpresa");
    add(QStringLiteral("FXNo_Empresa_Label"), fe, 225, 315, 1290, 285);
    add(QStringLiteral("FXNo_Empresa"), fe, 1530, 270, 870, 315);
    add(QStringLiteral("FXEmpresa"), fe, 2475, 255, 375, 330, false);
    add(QStringLiteral("FXData_Empresa_Label"), fe, 3105, 315, 1530, 285);
    add(QStringLiteral("FXData_Empresa"), fe, 4395, 270, 1245, 315);
    add(QStringLiteral("FXEmpresa_ID_Label"), fe, 225, 625, 1425, 285);
    add(QStringLiteral("FXEmpresa_ID"), fe, 1530, 585, 1320, 315);
    add(QStringLiteral("FXData_Empresa_Rescisao_Label"), fe, 3105, 625, 1620, 285);
    add(QStringLiteral("FXData_Empresa_Rescisao"), fe, 4395, 585, 1245, 315);
    add(QStringLiteral("FXCategoria_ID_Label"), fe, 225, 935, 1470, 285);
    add(QStringLiteral("FXCategoria_ID"), fe, 1530, 900, 1320, 315);
    add(QStringLiteral("FXData_Categoria_Label"), fe, 3105, 935, 1320, 285);
    add(QStringLiteral("FXData_Categoria"), fe, 4395, 900, 1245, 315);
    add(QStringLiteral("FXSituacao_Laboral_ID_Label"), fe, 225, 1245, 1290, 285);
    add(QStringLiteral("FXSituacao_Laboral_ID"), fe, 1530, 1215, 870, 315);
    add(QStringLiteral("FXSituacao_Laboral"), fe, 2475, 1215, 375, 330, false);
    add(QStringLiteral("FXData_Situacao_Laboral_Label"), fe, 3105, 1245, 1305, 285);
    add(QStringLiteral("FXData_Situacao_Laboral"), fe, 4395, 1215, 1245, 315);
    const QString fa = QStringLiteral("FrameAssociados");
    add(QStringLiteral("FXNo_Socio_Label"), fa, 225, 270, 1425, 285);
    add(QStringLiteral("FXNo_Socio"), fa, 1530, 225, 870, 315);
    add(QStringLiteral("FXAssociado"), fa, 2475, 195, 375, 330, false);
    add(QStringLiteral("FXData_Socio_Label"), fa, 3105, 270, 1320, 285);
    add(QStringLiteral("FXData_Socio"), fa, 4395, 225, 1245, 315);
    add(QStringLiteral("FXBase_ID_Label"), fa, 225, 573, 1545, 285);
    add(QStringLiteral("FXBase_ID"), fa, 1530, 529, 1320, 315);
    add(QStringLiteral("FXData_Rescisao_Label"), fa, 3105, 573, 1320, 285);
    add(QStringLiteral("FXData_Rescisao"), fa, 4395, 529, 1245, 315);
    add(QStringLiteral("FXModo_Pagamento_ID_Label"), fa, 225, 876, 1020, 285);
    add(QStringLiteral("FXModo_Pagamento_ID"), fa, 1530, 833, 1320, 315);
    add(QStringLiteral("FXNIB_Label"), fa, 3105, 876, 1020, 285);
    add(QStringLiteral("FXNIB"), fa, 4395, 833, 1245, 315);
    add(QStringLiteral("FXNo_Diverso1_Label"), fa, 225, 1185, 1335, 285);
    add(QStringLiteral("FXNo_Diverso1"), fa, 1530, 1137, 870, 315);
    add(QStringLiteral("FXMutualidade"), fa, 2475, 1115, 375, 330);
    add(QStringLiteral("FXData_Obito_Label"), fa, 3105, 1185, 1320, 285);
    add(QStringLiteral("FXData_Obito"), fa, 4395, 1137, 1245, 315);
    add(QStringLiteral("FXDiverso1_Label"), fa, 225, 1485, 1380, 285, false);
    add(QStringLiteral("FXDiverso1"), fa, 1530, 1440, 1320, 315, false);
    add(QStringLiteral("FXNo_Diverso2_Label"), fa, 3105, 1485, 1200, 285, false);
    add(QStringLiteral("FXNo_Diverso2"), fa, 4395, 1440, 1245, 315, false);
    // tab 2
    const QString f2 = QStringLiteral("Frame_Outras");
    add(QStringLiteral("ucQvTieBox1"), f2, 135, 135, 2985, 2850, false);
    add(QStringLiteral("Frame1"), f2, 135, 75, 2940, 295);
    add(QStringLiteral("ListView2"), f2, 135, 390, 4155, 2580);
    add(QStringLiteral("ucQvLinkline1"), f2, 4545, 135, 6810, 2850);
    add(QStringLiteral("ucQvNotesBox1"), f2, 135, 3240, 5640, 2580);
    add(QStringLiteral("ucQvLinksBox1"), f2, 6030, 3375, 5295, 2445);
    // tab 3
    const QString f3 = QStringLiteral("Frame_Permitions");
    add(QStringLiteral("ucQvAccessBox1"), f3, 585, 360, 8835, 5325);
    add(QStringLiteral("Command11"), f3, 9705, 1545, 1455, 375);
    add(QStringLiteral("Command12"), f3, 9705, 585, 1455, 375);
    add(QStringLiteral("Command13"), f3, 9705, 1065, 1455, 375);
    // tab 4
    add(QStringLiteral("ucQvFileCabinet1"), QStringLiteral("Frame_Anexos"), 135, 270, 11205, 5550);
    // tab 5
    const QString f5 = QStringLiteral("Frame_Quotizacoes");
    add(QStringLiteral("Toolbar2"), f5, 45, 90, 6405, 420);
    add(QStringLiteral("FXDD_Data_Fim"), f5, 9890, 165, 1410, 315);
    add(QStringLiteral("FXDD_Data_Fim_Label"), f5, 9045, 210, 915, 240);
    add(QStringLiteral("FXDD_Data_Inicio"), f5, 7470, 165, 1410, 315);
    add(QStringLiteral("FXDD_Data_Inicio_Label"), f5, 6480, 210, 915, 240);
    add(QStringLiteral("FXQuota_Tipo_ID"), f5, 4590, 165, 1725, 315);
    add(QStringLiteral("FXQuota_Tipo_ID_Label"), f5, 3825, 210, 645, 240);
    add(QStringLiteral("ListView1"), f5, 90, 585, 11220, 5190);
}

// Names must be unique: a repeated name would replace the box but appear twice in m_order.
void MemberLayout::add(const QString& name, const QString& parent, qint32 l, qint32 t, qint32 w, qint32 h, bool visible)
{
    m_boxes.insert(name, TwipsBox{l, t, w, h, visible});
    m_parent.insert(name, parent);
    m_order << name;
}

// The reference is live, so callers write straight into the table. Every unknown name shares the
// one m_dummy, so values written through one such name are seen through the next.
TwipsBox& MemberLayout::box(const QString& name)
{
    auto it = m_boxes.find(name);
    return it == m_boxes.end() ? m_dummy : *it;
}

const TwipsBox& MemberLayout::box(const QString& name) const
{
    auto it = m_boxes.find(name);
    return it == m_boxes.end() ? m_dummy : *it;
}

// Swapping with an empty list hands over the entries and clears the log in one step, so an entry
// is delivered once.
QStringList MemberLayout::takeLog()
{
    QStringList l;
    l.swap(m_log);
    return l;
}

QStringList MemberLayout::takeChanged()
{
    QStringList l;
    l.swap(m_changed);
    return l;
}

void MemberLayout::error(const QString& procedure, const QString& description)
{
    if (onError)
        onError(procedure, description);
}

// Returns false only when the value is refused; an unchanged value counts as success, so helper
// can go on to the move that follows. The value arrives as 64 bits so that a sum beyond the 32-bit
// range can be detected here instead of wrapping.
bool MemberLayout::write(const QString& ctrl, qint32 TwipsBox::*field, qint64 value, const char* property)
{
    TwipsBox& b = box(ctrl);
    // Left and top may go negative, but width and height may not. A refused value leaves the box,
    // the log and the change list untouched.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()
        || ((field == &TwipsBox::width || field == &TwipsBox::height) && value < 0)) {
        error(QStringLiteral("Rpl_") + QLatin1String(property), QStringLiteral("Valor de propriedade inválido (%1).").arg(ctrl));
        return false;
    }
    if (b.*field == value)
        return true; // unchanged: not written
    const bool shown = b.visible;
    if (shown)
        m_log << QStringLiteral("hide:") + ctrl;
    b.*field = qint32(value);
    m_log << QStringLiteral("%1.%2=%3").arg(ctrl, QLatin1String(property)).arg(value);
    if (shown)
        m_log << QStringLiteral("show:") + ctrl;
    // A control written several times in one pass is listed once, at the position of its first
    // change.
    if (!m_changed.contains(ctrl))
        m_changed << ctrl;
    return true;
}

// Computes one share and applies it to a single axis. With a change of 1000, Taxa 4 and Order 3,
// ExpandAlong adds 250 to the width and 500 to the left, while MoveAlong adds just the 500.
// Rounding happens per call, so two calls with Taxa 4 are not the same as one with Taxa 2: a
// change of 10 gives 2 + 2 = 4 against 5.
void MemberLayout::helper(Op op, const QString& ctrl, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size)
{
    // Zero stands for 1 in both parameters. This also keeps the division below valid, and the
    // correction is written back to the caller's variable.
    if (Taxa == 0)
        Taxa = 1;
    if (Order == 0)
        Order = 1;
    const bool along = op == Op::ExpandAlong || op == Op::MoveAlong;
    if ((op == Op::MoveAlong || op == Op::MoveBottom) && Order == 1)
        return; // nothing at all
    double change;
    // One nonzero size is enough to select the passed sizes for both axes. A catch-up of W = 300
    // and H = 0 therefore leaves heights alone instead of falling back to the form's own change.
    if (W_Size != 0 || H_Size != 0)
        change = along ? W_Size : H_Size;
    else
        change = along ? double(Width) - Last_Width : double(Height) - Last_Height;
    const qint32 step = RoundTwips(change / Taxa);
    TwipsBox& b = box(ctrl);
    // A refused size also cancels the move, so a control is not shifted without having been
    // resized.
    if (op == Op::ExpandAlong && !write(ctrl, &TwipsBox::width, qint64(b.width) + step, "Width"))
        return;
    if (op == Op::ExpandBottom && !write(ctrl, &TwipsBox::height, qint64(b.height) + step, "Height"))
        return;
    if (Order == 1)
        return;
    // The product is formed in 64 bits, since a large step times Order could exceed 32 bits before
    // the check.
    const qint64 shift = qint64(step) * (Order - 1);
    if (shift < std::numeric_limits<qint32>::min() || shift > std::numeric_limits<qint32>::max()) {
        error(QStringLiteral("Rpl_Move"), QStringLiteral("Capacidade excedida."));
        return;
    }
    if (along)
        write(ctrl, &TwipsBox::left, qint64(b.left) + shift, "Left");
    else
        write(ctrl, &TwipsBox::top, qint64(b.top) + shift, "Top");
}

// These four wrappers pass the caller's variables by reference, so a zero Order or Taxa comes back
// as 1.
void MemberLayout::Rpl_Expand_Along(const QString& c, qint32& o, qint32& t, qint32 W, qint32 H) { helper(Op::ExpandAlong, c, o, t, W, H); }
void MemberLayout::Rpl_Expand_Bottom(const QString& c, qint32& o, qint32& t, qint32 W, qint32 H) { helper(Op::ExpandBottom, c, o, t, W, H); }
void MemberLayout::Rpl_Move_Along(const QString& c, qint32& o, qint32& t, qint32 W, qint32 H) { helper(Op::MoveAlong, c, o, t, W, H); }
void MemberLayout::Rpl_Move_Bottom(const QString& c, qint32& o, qint32& t, qint32 W, qint32 H) { helper(Op::MoveBottom, c, o, t, W, H); }

// Takes order and taxa by value, which lets the rule tables pass constants where helper needs
// variables it can modify.
void MemberLayout::call(Op op, const QString& ctrl, qint32 order, qint32 taxa, qint32 W, qint32 H)
{
    helper(op, ctrl, order, taxa, W, H);
}

// Moves no box. It makes the difference between current and last size zero, so the next pass
// applies just what changes after loading.
void MemberLayout::Load(qint32 width, qint32 height)
{
    Width = width;
    Height = height;
    Last_Width = width;
    Last_Height = height;
}

void MemberLayout::Resize(qint32 width, qint32 height)
{
    Width = width;
    Height = height;
    Form_Resize();
}

// Going from 12105 to 13105 wide adds 1000 to the selected tab's width mark and gives the rules a
// change of 1000. The Last_ values must be updated at the end, because helper and tab2 read the
// difference from them while the rules run.
void MemberLayout::Form_Resize()
{
    // Returning before the Last_ values are touched keeps the old base, so the first pass after
    // restoring covers the whole difference.
    if (Minimised)
        return;
    // setting the size raises the handler again: the inner pass lays out and records the clamped size
    if (Width < MinWidth) {
        // The nested pass also checks the height and ends with the last size equal to the current
        // one. When control returns here the rest of the outer pass sees a change of 0 and moves
        // nothing further by shares.
        Width = MinWidth;
        Form_Resize();
    }
    if (Height < MinHeight) {
        Height = MinHeight;
        Form_Resize();
    }
    const int k = SelectedTab;
    // The mark arrays have 11 entries, so the index is checked before use. On this exit the last
    // size is not updated and the change carries over to the next pass.
    if (k < 0 || k > 10) {
        error(QStringLiteral("Form_Resize"), QStringLiteral("Índice fora do intervalo."));
        return;
    }
    // Adds this pass's change to the running total of the selected tab alone. The other tabs'
    // marks stay behind, and that gap is what TabSwitch later applies.
    Frame_Height_Applied[k] = Height + Frame_Height_Applied[k] - Last_Height;
    Frame_Width_Applied[k] = Width + Frame_Width_Applied[k] - Last_Width;
    formRules();
    StatusPanelWidth = Width - ChromeWidth - 100;
    Resize_Frame(k, 0, 0);
    Last_Width = Width;
    Last_Height = Height;
}

// Passing 0, 0 selects the form's change since the last pass. Order 2 with Taxa 1 moves a control
// by the full change, which keeps its distance to the right or bottom edge; Order 1 with Taxa 1
// stretches it by the full change.
void MemberLayout::formRules()
{
    call(Op::ExpandBottom, QStringLiteral("TabStrip1"), 1, 1, 0, 0);
    call(Op::ExpandAlong, QStringLiteral("TabStrip1"), 1, 1, 0, 0);
    call(Op::ExpandAlong, QStringLiteral("BarraFundo"), 1, 1, 0, 0);
    call(Op::MoveAlong, QStringLiteral("Descrit2"), 2, 1, 0, 0);
    call(Op::MoveAlong, QStringLiteral("Command2"), 2, 1, 0, 0);
    call(Op::MoveAlong, QStringLiteral("ucQvKindBox1"), 2, 1, 0, 0);
    call(Op::MoveBottom, QStringLiteral("Command2"), 2, 1, 0, 0);
    for (const char* c : {"Command3", "Command4", "Command5", "Command6"})
        call(Op::MoveBottom, QLatin1String(c), 2, 1, 0, 0);
    call(Op::MoveAlong, QStringLiteral("FXActivo"), 2, 1, 0, 0);
    call(Op::ExpandAlong, QStringLiteral("CoolBar1"), 1, 1, 0, 0);
}

// The frame and its contents receive the same W and H, because the boxes inside are relative to
// the frame. An index outside 1 to 5 is ignored without an error, although marks exist for 0 to
// 10.
void MemberLayout::Resize_Frame(qint32 index, qint32 W_Size, qint32 H_Size)
{
    static const char* frames[] = {"", "Frame_Identificacao", "Frame_Outras", "Frame_Permitions", "Frame_Anexos",
                                   "Frame_Quotizacoes"};
    if (index < 1 || index > 5)
        return;
    const QString frame = QLatin1String(frames[index]);
    call(Op::ExpandAlong, frame, 1, 1, W_Size, H_Size);
    call(Op::ExpandBottom, frame, 1, 1, W_Size, H_Size);
    if (index == 1)
        tab1(W_Size, H_Size);
    else if (index == 2)
        tab2(W_Size, H_Size);
    else
        tab3to5(index, W_Size, H_Size);
}

// Widths split the change by fifths in the top row and by halves and quarters below it. Heights
// split it in thirds: the top row has Order 1, FrameEmpresa and the address box Order 2, and the
// bottom row Order 3, so each row moves down by what the rows above have grown.
void MemberLayout::tab1(qint32 W, qint32 H)
{
    call(Op::ExpandAlong, QStringLiteral("ucQvPictureBox1"), 5, 5, W, H);
    call(Op::ExpandBottom, QStringLiteral("ucQvPictureBox1"), 1, 3, W, H);
    for (const char* c : {"ucQvOrgBox1", "ucQvPersonBox1"}) {
        // Four fifths cannot be written as one whole Taxa, so one fifth is added four times. This
        // matches the picture box's left, which moves by four rounded shares: a change of 1003
        // gives a share of 201 and 804 on both sides, keeping the gap.
        for (int i = 0; i < 4; ++i)
            call(Op::ExpandAlong, QLatin1String(c), 1, 5, W, H);
        call(Op::ExpandBottom, QLatin1String(c), 1, 3, W, H);
    }
    call(Op::ExpandAlong, QStringLiteral("ucQvAddressBox1"), 1, 2, W, H);
    call(Op::MoveAlong, QStringLiteral("ucQvAddressBox1"), 2, 2, W, H);
    call(Op::ExpandBottom, QStringLiteral("ucQvAddressBox1"), 2, 3, W, H);
    call(Op::ExpandAlong, QStringLiteral("ucQvPhoneBox1"), 1, 4, W, H);
    // Two moves of a quarter follow the address box's half. For a change of 1000 the phone box
    // goes right by 500 and widens by 250, and the post box goes right by 750 and widens by 250.
    call(Op::MoveAlong, QStringLiteral("ucQvPhoneBox1"), 2, 4, W, H);
    call(Op::MoveAlong, QStringLiteral("ucQvPhoneBox1"), 2, 4, W, H);
    call(Op::ExpandBottom, QStringLiteral("ucQvPhoneBox1"), 3, 3, W, H);
    call(Op::ExpandAlong, QStringLiteral("ucQvPostBox1"), 2, 4, W, H);
    call(Op::MoveAlong, QStringLiteral("ucQvPostBox1"), 2, 4, W, H);
    call(Op::MoveAlong, QStringLiteral("ucQvPostBox1"), 2, 4, W, H);
    call(Op::ExpandBottom, QStringLiteral("ucQvPostBox1"), 3, 3, W, H);
    call(Op::ExpandAlong, QStringLiteral("FrameAssociados"), 1, 2, W, H);
    call(Op::ExpandBottom, QStringLiteral("FrameAssociados"), 3, 3, W, H);
    call(Op::ExpandAlong, QStringLiteral("FrameEmpresa"), 1, 2, W, H);
    call(Op::ExpandBottom, QStringLiteral("FrameEmpresa"), 2, 3, W, H);

    // the inner frames: a width rule by column, then a row move per row
    struct Rule {
        const char* name;
        int kind; ///< 0 none, 1 EA(1,t), 2 MA(2,t), 3 MA(2,6) then EA(2,8)
        int taxa;
        int row;
    };
    // A button of kind 2 has the same Taxa as the field before it, so it moves by exactly what
    // that field grows. Change both together.
    static const Rule empresa[] = {
        {"FXNo_Empresa_Label", 1, 10, 1}, {"FXNo_Empresa", 1, 8, 1}, {"FXEmpresa", 2, 8, 1},
        {"FXData_Empresa_Label", 3, 0, 1}, {"FXData_Empresa", 3, 0, 1},
        {"FXEmpresa_ID_Label", 1, 10, 2}, {"FXEmpresa_ID", 1, 4, 2},
        {"FXData_Empresa_Rescisao_Label", 3, 0, 2}, {"FXData_Empresa_Rescisao", 3, 0, 2},
        {"FXCategoria_ID_Label", 1, 6, 3}, {"FXCategoria_ID", 1, 4, 3},
        {"FXData_Categoria_Label", 3, 0, 3}, {"FXData_Categoria", 3, 0, 3},
        {"FXSituacao_Laboral_ID_Label", 1, 6, 4}, {"FXSituacao_Laboral_ID", 1, 4, 4}, {"FXSituacao_Laboral", 2, 4, 4},
        {"FXData_Situacao_Laboral_Label", 3, 0, 4}, {"FXData_Situacao_Laboral", 3, 0, 4}};
    static const Rule socio[] = {
        {"FXNo_Socio_Label", 1, 10, 1}, {"FXNo_Socio", 1, 8, 1}, {"FXAssociado", 2, 8, 1},
        {"FXData_Socio_Label", 3, 0, 1}, {"FXData_Socio", 3, 0, 1},
        {"FXBase_ID_Label", 0, 0, 2}, {"FXBase_ID", 1, 4, 2},
        {"FXData_Rescisao_Label", 3, 0, 2}, {"FXData_Rescisao", 3, 0, 2},
        {"FXModo_Pagamento_ID_Label", 1, 6, 3}, {"FXModo_Pagamento_ID", 1, 4, 3},
        {"FXNIB_Label", 3, 0, 3}, {"FXNIB", 3, 0, 3},
        {"FXNo_Diverso1_Label", 1, 6, 4}, {"FXNo_Diverso1", 1, 4, 4}, {"FXMutualidade", 2, 4, 4},
        {"FXData_Obito_Label", 3, 0, 4}, {"FXData_Obito", 3, 0, 4},
        {"FXDiverso1_Label", 1, 6, 5}, {"FXDiverso1", 1, 4, 5},
        {"FXNo_Diverso2_Label", 3, 0, 5}, {"FXNo_Diverso2", 3, 0, 5}};
    auto widths = [&](const auto& rules) {
        for (const Rule& r : rules) {
            const QString n = QLatin1String(r.name);
            if (r.kind == 1)
                call(Op::ExpandAlong, n, 1, r.taxa, W, H);
            else if (r.kind == 2)
                call(Op::MoveAlong, n, 2, r.taxa, W, H);
            else if (r.kind == 3) {
                // The left edge moves by a sixth and then an eighth, and the width grows by an
                // eighth: a change of 480 gives left +80 + 60 = +140 and width +60.
                call(Op::MoveAlong, n, 2, 6, W, H);
                call(Op::ExpandAlong, n, 2, 8, W, H);
            }
        }
    };
    widths(empresa);
    widths(socio);
    // Order is row + 1 because helper moves by Order - 1 shares; passing the row itself would
    // leave row 1 still. With H = 300 the share is 20, so row 4 goes down 80 while its frame grows
    // by 100.
    for (const Rule& r : empresa)
        call(Op::MoveBottom, QLatin1String(r.name), r.row + 1, 15, W, H);
    for (const Rule& r : socio)
        call(Op::MoveBottom, QLatin1String(r.name), r.row + 1, 17, W, H);
    // Must come after the person box has been resized, since the slot is read from its new box.
    equipment();
}

// Places the equipment field and its frame from the person box instead of from shares. It stores
// left, top and width directly, so these entries have no hide and show lines around them, and the
// height stays as designed.
void MemberLayout::equipment()
{
    const TwipsBox person = box(QStringLiteral("ucQvPersonBox1"));
    const PersonSlot s = slotReader ? slotReader(person) : PersonSlot();
    auto set = [&](const QString& name, qint32 left, qint32 top, qint32 width) {
        TwipsBox& b = box(name);
        if (b.left == left && b.top == top && b.width == width)
            return;
        b.left = left;
        b.top = top;
        b.width = width;
        m_log << QStringLiteral("%1=%2,%3,%4").arg(name).arg(left).arg(top).arg(width);
        if (!m_changed.contains(name))
            m_changed << name;
    };
    set(QStringLiteral("FXEquipamento_ID"), person.left + s.fieldLeft, person.top + s.fieldTop - 30, s.fieldWidth);
    set(QStringLiteral("FXEquipamento_ID_Frame"), person.left + s.labelLeft, person.top + s.labelTop, s.labelWidth);
}

void MemberLayout::tab2(qint32 W, qint32 H)
{
    call(Op::ExpandAlong, QStringLiteral("ucQvTieBox1"), 1, 4, W, H);
    call(Op::ExpandBottom, QStringLiteral("ucQvTieBox1"), 1, 2, W, H);
    call(Op::ExpandAlong, QStringLiteral("ListView2"), 1, 4, W, H);
    call(Op::ExpandBottom, QStringLiteral("ListView2"), 1, 2, W, H);
    // The columns follow the list's quarter growth, split 80, 10 and 10 percent: a change of 1000
    // adds 200, 25 and 25. In a form pass W is 0 and the second value counts; in a catch-up after
    // a completed pass the second is 0 and W counts. Column changes enter neither the log nor the
    // change list, so the host must read ListView2Columns itself.
    for (const double change : {double(W), double(Width) - Last_Width}) {
        ListView2Columns[0] += RoundTwips(change * 0.8 * 0.25);
        ListView2Columns[1] += RoundTwips(change * 0.1 * 0.25);
        ListView2Columns[2] += RoundTwips(change * 0.1 * 0.25);
    }
    // Together these two calls move the left edge by a quarter, following the list beside it, and
    // widen the control by a quarter plus a half: a change of 1000 gives left +250 and width +750.
    call(Op::ExpandAlong, QStringLiteral("ucQvLinkline1"), 2, 4, W, H);
    call(Op::ExpandAlong, QStringLiteral("ucQvLinkline1"), 1, 2, W, H);
    call(Op::ExpandBottom, QStringLiteral("ucQvLinkline1"), 1, 2, W, H);
    call(Op::ExpandAlong, QStringLiteral("ucQvNotesBox1"), 1, 2, W, H);
    call(Op::ExpandBottom, QStringLiteral("ucQvNotesBox1"), 2, 2, W, H);
    call(Op::ExpandAlong, QStringLiteral("ucQvLinksBox1"), 2, 2, W, H);
    call(Op::ExpandBottom, QStringLiteral("ucQvLinksBox1"), 2, 2, W, H);
}

// Resize_Frame admits just 3, 4 and 5 here, so the last branch is tab 5. The main control of each
// tab takes the full change, and the controls that move keep their distance to the right edge.
void MemberLayout::tab3to5(qint32 index, qint32 W, qint32 H)
{
    if (index == 3) {
        call(Op::ExpandAlong, QStringLiteral("ucQvAccessBox1"), 1, 1, W, H);
        call(Op::ExpandBottom, QStringLiteral("ucQvAccessBox1"), 1, 1, W, H);
        for (const char* c : {"Command11", "Command12", "Command13"})
            call(Op::MoveAlong, QLatin1String(c), 2, 1, W, H);
    } else if (index == 4) {
        call(Op::ExpandAlong, QStringLiteral("ucQvFileCabinet1"), 1, 1, W, H);
        call(Op::ExpandBottom, QStringLiteral("ucQvFileCabinet1"), 1, 1, W, H);
    } else {
        for (const char* c : {"FXDD_Data_Fim", "FXDD_Data_Fim_Label", "FXDD_Data_Inicio", "FXDD_Data_Inicio_Label",
                              "FXQuota_Tipo_ID", "FXQuota_Tipo_ID_Label"})
            call(Op::MoveAlong, QLatin1String(c), 2, 1, W, H);
        call(Op::ExpandAlong, QStringLiteral("ListView1"), 1, 1, W, H);
        call(Op::ExpandBottom, QStringLiteral("ListView1"), 1, 1, W, H);
    }
}

// If tab 1 was shown while the form grew by 1000, its width mark is 1000 and tab 2's is 0, so
// switching lays out tab 2 by 1000 and copies the mark. Switching back then finds equal marks.
// SelectedTab is not changed here; the caller sets it.
void MemberLayout::TabSwitch(int s, int k)
{
    if (s <= 0 || s > 10 || k <= 0 || k > 10 || s == k)
        return;
    // This exit is required, not just a shortcut: two zero differences would make Resize_Frame use
    // the form's own change instead.
    if (Frame_Width_Applied[k] == Frame_Width_Applied[s] && Frame_Height_Applied[k] == Frame_Height_Applied[s])
        return;
    Resize_Frame(k, Frame_Width_Applied[s] - Frame_Width_Applied[k], Frame_Height_Applied[s] - Frame_Height_Applied[k]);
    Frame_Width_Applied[k] = Frame_Width_Applied[s];
    Frame_Height_Applied[k] = Frame_Height_Applied[s];
}

// Clears the marks alone; the boxes, the last size and the logs keep their values.
void MemberLayout::Unload()
{
    for (int i = 0; i < 11; ++i) {
        Frame_Width_Applied[i] = 0;
        Frame_Height_Applied[i] = 0;
    }
}

} // namespace qv::membership
