/*
 * Builds and moves the drawn header above a list from parallel vectors of controls, in which entry
 * k belongs to list column k + 1. The constructor makes entry 0 of each family as a template;
 * FillHeaders copies it for further columns, and once copies exist ClearHeaders must run before
 * another fill. Mouse signals reach the Handle and Caption methods through wire: a drag writes new
 * widths back through HeaderColumns and shifts what lies to the right, while caption clicks leave
 * through the hooks. Horizontal places are whole twips counted from m_origin.
 */
#include "columnheaderbar.h"
#include "faultlog.h"
#include "twips.h"
#include <QCoreApplication>

namespace qv::finder {

namespace {
enum Family { Label, Separator, Handle, Over, Click };
struct Design {
    TwRect strip, over, click, separator, label, handle, mark;
};
// Member 0 of each family and the single elements where the window's design puts them.
const Design kSearch{{60, 4605, 17340, 315}, {60, 4605, 615, 315},  {60, 4605, 285, 315}, {1170, 4605, 75, 315},
                     {120, 4665, 675, 225},  {1350, 4605, 75, 345}, {945, 4755, 120, 60}};
// The search layout shifted 2925 right and 2955 up, except the mark, which sits 135 below the
// strip top here and 150 there.
const Design kDesktop{{2985, 1650, 14445, 315}, {2985, 1650, 615, 315},  {2985, 1650, 285, 315},
                      {4095, 1650, 75, 315},    {3045, 1710, 675, 225},  {4275, 1650, 75, 345},
                      {3870, 1785, 120, 60}};
// Fifteen twips inside the strip; the search bar starts its columns 45 inside, at 60 + 45 = 105.
constexpr int kDesktopOrigin = 3000;

void setLeftIfChanged(QWidget* w, int left)
{
    if (TwLeft(w) != left)
        SetTwLeft(w, left);
}
void setWidthIfChanged(QWidget* w, int width)
{
    if (TwWidth(w) != width)
        SetTwWidth(w, width);
}
} // namespace

// The controls are children of host, so they live as long as host does. The column functions are
// copied, so whatever they capture must outlive the bar.
ColumnHeaderBar::ColumnHeaderBar(QWidget* host, const HeaderColumns& columns, QObject* parent, Variant variant)
    : QObject(parent), m_host(host), m_variant(variant), m_cols(columns)
{
    const Design& at = variant == Variant::Desktop ? kDesktop : kSearch;
    m_strip = new SkinControl(host, Pic::BarFundo, QStringLiteral("ListView1_Bar_Fundo"));
    SetTwGeometry(m_strip, at.strip);
    // The bare strip passes an empty name, where a caption passes the name of its hover image.
    connect(m_strip, &SkinControl::moved, this, [this] { if (groundZero) groundZero(QString()); });

    auto* over = new SkinControl(host, Pic::ColumnOver, QStringLiteral("ListView1_Over"));
    SetTwGeometry(over, at.over);
    auto* click = new SkinControl(host, Pic::ColumnClick, QStringLiteral("ListView1_Click"));
    SetTwGeometry(click, at.click);
    auto* sep = new SkinControl(host, Pic::ColumnSeparator, QStringLiteral("ColumnBar"));
    SetTwGeometry(sep, at.separator);
    auto* label = new SkinControl(host, Pic::None, QStringLiteral("ListView1_Texto"));
    SetTwGeometry(label, at.label);
    label->setCaption(QStringLiteral("Texto descrit"));
    label->setTextColor(QPalette().color(QPalette::WindowText));
    auto* handle = new SkinControl(host, Pic::None, QStringLiteral("ColumnBar_Over"));
    SetTwGeometry(handle, at.handle);
    handle->setCursor(Qt::SplitHCursor);
    m_mark = new SkinControl(host, Pic::SortMark, QStringLiteral("ListView1_Sorted"));
    SetTwGeometry(m_mark, at.mark);

    for (SkinControl* c : {over, click, sep, label, handle, m_mark})
        c->hide();
    m_over = {over};
    m_click = {click};
    m_separators = {sep};
    m_labels = {label};
    m_handles = {handle};
    wire(label, Label, 0);
    wire(handle, Handle, 0);
    // The strip spans the whole bar; above its siblings it would cover the captions and take their
    // mouse events.
    m_strip->lower();
    m_origin = variant == Variant::Desktop ? kDesktopOrigin : Rnd(TwLeft(m_strip) + 45);
}

QString ColumnHeaderBar::formName() const
{
    return m_variant == Variant::Desktop ? QStringLiteral("FrmMain") : QStringLiteral("frmPesquisar");
}

void ColumnHeaderBar::setLeft(QWidget* w, int left)
{
    if (m_variant == Variant::Desktop)
        SetTwLeft(w, left);
    else
        setLeftIfChanged(w, left);
}

void ColumnHeaderBar::setWidth(QWidget* w, int width)
{
    if (m_variant == Variant::Desktop)
        SetTwWidth(w, width);
    else
        setWidthIfChanged(w, width);
}

// The index is captured by value, which stays right because entries are only appended and dropped
// from the end. Call it once per control: a second call would deliver each event twice.
void ColumnHeaderBar::wire(SkinControl* c, int family, int index)
{
    c->setProperty("Index", index);
    if (family == Label) {
        connect(c, &SkinControl::moved, this, [this, index] { CaptionMove(index); });
        connect(c, &SkinControl::pressed, this, [this, index] { CaptionDown(index); });
        connect(c, &SkinControl::released, this, [this, index](int b) { CaptionUp(index, b); });
    } else if (family == Handle) {
        connect(c, &SkinControl::pressed, this, [this, index](int b, double x) { HandleDown(index, b, x); });
        connect(c, &SkinControl::moved, this, [this, index](int b, double x) { HandleMove(index, b, x); });
        connect(c, &SkinControl::released, this, [this, index] { HandleUp(index); });
    }
}

// Top and height come from the template, so a fill after MoveToStripTop lands at the new height
// and the caller sets only left and width. The copy is hidden and reacts to nothing until wired.
SkinControl* ColumnHeaderBar::copyOf(SkinControl* zero, int index)
{
    auto* c = new SkinControl(m_host, zero->picture(), zero->objectName());
    SetTwGeometry(c, TwGeometry(zero));
    c->setCursor(zero->cursor());
    c->setFont(zero->font());
    c->setTextColor(zero->palette().color(QPalette::WindowText));
    c->setTextColor(QPalette().color(QPalette::WindowText));
    c->setProperty("Index", index);
    c->hide();
    return c;
}

// Centres the control on a column's right edge: one 75 wide starts 37 or 38 twips before it.
void ColumnHeaderBar::placeOnBoundary(SkinControl* c, double boundary)
{
    setLeftIfChanged(c, Rnd(boundary - Rnd(TwWidth(c) / 2.0)));
}

// Handlers, this bar's own included, can run inside this call, so the caller must be in a
// consistent state.
void ColumnHeaderBar::pump()
{
    if (processEvents)
        processEvents();
    else
        QCoreApplication::processEvents();
}

// s is the left edge of the current column, counted from the origin. With origin 105 and widths
// 1500 and 2000, column 1 ends at 105 + 1500 = 1605; caption 2 starts at 1650, is 1895 wide, and
// its column ends at 3605.
void ColumnHeaderBar::FillHeaders()
{
    // The search bar builds hidden and shows everything at once; the desktop's shows each element as it
    // places it, with no pause for messages.
    const bool desktop = m_variant == Variant::Desktop;
    if (!desktop)
        for (auto* fam : {&m_labels, &m_separators, &m_handles})
            for (SkinControl* c : *fam)
                c->hide();
    const int n = m_cols.count ? m_cols.count() : 0;
    double s = 0;
    for (int c = 1; c <= n; ++c) {
        const double w = m_cols.width(c);
        // Column 1 reuses the entries 0, whose captions and images keep their design left edges.
        // Their images are w - 15 wide until HandleDown makes them w - 30 like the rest.
        if (c == 1) {
            placeOnBoundary(m_separators[0], m_origin + s + w);
            m_separators[0]->show();
            placeOnBoundary(m_handles[0], m_origin + s + w);
            m_handles[0]->show();
            setWidth(m_labels[0], Rnd(w - 105));
            m_labels[0]->setAlignment(m_cols.alignment(c));
            m_labels[0]->setCaption(m_cols.text(c));
            m_labels[0]->show();
            setWidth(m_over[0], Rnd(w - 15));
            setWidth(m_click[0], Rnd(w - 15));
        } else {
            const int k = c - 1;
            // The five families grow together, so one size answers for all.
            if (k < m_over.size()) {
                // The families must hold only their members 0: the bar was not cleared.
                qv::ReportError(formName(), QStringLiteral("ListView1_FillHeaders"), 360,
                                QStringLiteral("Object already loaded"));
                return;
            }
            auto* over = copyOf(m_over[0], k);
            SetTwLeft(over, Rnd(m_origin + s + 15));
            SetTwWidth(over, Rnd(w - 30));
            // Stacking ends as hover, pressed, separator, caption, handle: the caption gets the
            // mouse above its images, and the handle gets it at the boundary.
            over->raise();
            m_over.append(over);
            auto* click = copyOf(m_click[0], k);
            SetTwLeft(click, Rnd(m_origin + s + 15));
            SetTwWidth(click, Rnd(w - 30));
            click->raise();
            m_click.append(click);
            auto* sep = copyOf(m_separators[0], k);
            placeOnBoundary(sep, m_origin + s + w);
            sep->setVisible(desktop);
            m_separators.append(sep);
            auto* label = copyOf(m_labels[0], k);
            SetTwLeft(label, Rnd(m_origin + s + 45));
            SetTwWidth(label, Rnd(w - 105));
            label->setAlignment(m_cols.alignment(c));
            label->setCaption(m_cols.text(c));
            label->setVisible(desktop);
            label->raise();
            m_labels.append(label);
            wire(label, Label, k);
            auto* handle = copyOf(m_handles[0], k);
            placeOnBoundary(handle, m_origin + s + w);
            handle->setVisible(desktop);
            handle->raise();
            m_handles.append(handle);
            wire(handle, Handle, k);
            // The desktop bar returns before the restacking at the end, so each new column does it
            // here.
            if (desktop) {
                m_strip->lower();
                m_mark->raise();
            }
        }
        s = Rnd(s + w);
    }
    if (desktop)
        return;
    for (auto* fam : {&m_labels, &m_separators, &m_handles})
        for (SkinControl* c : *fam)
            c->show();
    pump();
    m_strip->lower();
    m_mark->raise();
}

// Leaves each family with its hidden entry 0, ready for FillHeaders. m_order is kept.
void ColumnHeaderBar::ClearHeaders()
{
    m_mark->hide();
    // Members go later: a caption's own release may be what cleared the bar. They lose their names at
    // once, so a host that counts the members by name finds only the members 0.
    auto unload = [](SkinControl* c) {
        c->hide();
        c->setObjectName(QString());
        c->deleteLater();
    };
    while (m_labels.size() > 1)
        unload(m_labels.takeLast());
    m_labels[0]->hide();
    for (auto* fam : {&m_over, &m_click, &m_separators, &m_handles}) {
        for (int i = 1; i < fam->size(); ++i)
            unload((*fam)[i]);
        // The vectors drop the copies before their deferred deletion, so no later call reaches a
        // dying control.
        fam->resize(1);
        (*fam)[0]->hide();
    }
}

// The index is kept even when false is returned, and HandleMove passes it back in at each step of
// a drag.
bool ColumnHeaderBar::SetColumnOrder(int index)
{
    m_order = index;
    if (index < 0 || index >= m_labels.size())
        return false;
    SkinControl* label = m_labels[index];
    // The mark goes to the end away from the text. For a caption at 1650 that is 1895 wide, right
    // alignment gives 1850 and the others 3345.
    const int left = label->alignment() == 1 ? TwLeft(label) + 200 : TwLeft(label) + TwWidth(label) - 200;
    setLeftIfChanged(m_mark, left);
    if (!m_mark->isVisible())
        m_mark->show();
    return true;
}

// Elements are hidden while they move, so a half-moved bar is not seen. The offsets 60 and 150
// match kSearch (4665 - 4605 and 4755 - 4605). Each pump stands between loops, since a handler it
// runs may change the vectors.
void ColumnHeaderBar::MoveToStripTop(int stripTop)
{
    if (TwTop(m_strip) != stripTop)
        SetTwTop(m_strip, stripTop);
    for (auto* fam : {&m_labels, &m_separators, &m_handles})
        for (SkinControl* c : *fam)
            c->hide();
    pump();
    for (SkinControl* c : m_labels)
        SetTwTop(c, stripTop + 60);
    for (auto* fam : {&m_over, &m_click, &m_separators, &m_handles})
        for (SkinControl* c : *fam)
            SetTwTop(c, stripTop);
    for (auto* fam : {&m_labels, &m_separators, &m_handles})
        for (SkinControl* c : *fam)
            c->show();
    pump();
    SetTwTop(m_mark, stripTop + 150);
}

// Lays the columns out again from the view's present widths, so the drag starts from what the list
// shows. m_x keeps where in the handle the pointer went down.
void ColumnHeaderBar::HandleDown(int /*index*/, int /*button*/, double x)
{
    m_x = Rnd(x);
    // The view may have another number of columns than the bar; only those on both sides are laid
    // out.
    const int n = qMin<int>(m_cols.count ? m_cols.count() : 0, m_labels.size());
    double s = 0;
    for (int c = 1; c <= n; ++c) {
        const int k = c - 1;
        const double w = m_cols.width(c);
        // Nothing is hidden here: hiding the pressed handle would end its mouse grab.
        placeOnBoundary(m_separators[k], m_origin + s + w);
        placeOnBoundary(m_handles[k], m_origin + s + w);
        if (k >= 1) {
            setLeft(m_labels[k], Rnd(m_origin + s + 45));
            setLeft(m_over[k], Rnd(m_origin + s + 15));
            setLeft(m_click[k], Rnd(m_origin + s + 15));
        }
        setWidth(m_labels[k], Rnd(w - 105));
        setWidth(m_over[k], Rnd(w - 30));
        setWidth(m_click[k], Rnd(w - 30));
        s = Rnd(s + w);
    }
    if (groundZero)
        groundZero(QString());
}

// x is relative to the handle, which stays put until HandleUp, so the change in x is the pointer's
// step. From 30 to 90 the step is 60: a width of 1500 becomes 1560 and everything to the right
// moves by 60.
void ColumnHeaderBar::HandleMove(int index, int buttons, double x)
{
    if (buttons == 0)
        return;
    const int n = m_separators.size();
    if (x != double(m_x) && index >= 0 && index < n) {
        const double d = x - m_x;
        bool allowed;
        // A step that goes too far is refused whole, not shortened. With separators at 1567 and
        // 3567, dragging the second by -1880 reaches 1687 = 1567 + 120 and is allowed; -1881 is
        // not.
        if (index >= 1)
            allowed = float(TwLeft(m_separators[index]) + d) >= float(TwLeft(m_separators[index - 1]) + 120);
        else
            allowed = TwLeft(m_separators[0]) + d >= double(m_origin) + 90;
        if (allowed) {
            // This column's right edge moves, so its separator is included; captions and images
            // shift only from the next column on.
            for (int i = index; i < n; ++i)
                setLeft(m_separators[i], Rnd(TwLeft(m_separators[i]) + d));
            for (int i = index + 1; i < n; ++i) {
                setLeft(m_labels[i], Rnd(TwLeft(m_labels[i]) + d));
                setLeft(m_over[i], Rnd(TwLeft(m_over[i]) + d));
                setLeft(m_click[i], Rnd(TwLeft(m_click[i]) + d));
            }
            const double w = m_cols.width(index + 1) + d;
            m_cols.setWidth(index + 1, w);
            setWidth(m_labels[index], Rnd(w - 105));
            setWidth(m_over[index], Rnd(w - 30));
            setWidth(m_click[index], Rnd(w - 30));
        }
    }
    // Updated after a refused step too, so the next step counts from the pointer's last place.
    m_x = Rnd(x);
    SetColumnOrder(m_order); // a failure here is ignored during a drag
}

// Brings the handles, left behind during the drag, back onto their separators. Equal lefts are
// enough because both are 75 wide. Those before index have not moved.
void ColumnHeaderBar::HandleUp(int index)
{
    const int n = m_handles.size();
    if (m_variant == Variant::Desktop) {
        for (int i = index; i < n; ++i)
            SetTwLeft(m_handles[i], TwLeft(m_separators[i]));
        return;
    }
    for (int i = index; i < n; ++i)
        m_handles[i]->hide();
    pump();
    for (int i = index; i < n; ++i) {
        setLeftIfChanged(m_handles[i], TwLeft(m_separators[i]));
        m_handles[i]->show();
    }
}

// The third column sends "ListView1_Over_2".
void ColumnHeaderBar::CaptionMove(int index)
{
    if (groundZero)
        groundZero(QStringLiteral("ListView1_Over_") + QString::number(index));
}

void ColumnHeaderBar::CaptionDown(int index)
{
    if (index < m_click.size() && m_click[index]->isHidden())
        m_click[index]->show();
}

// The pressed image is hidden before a hook runs, because the hook may clear the bar; nothing here
// uses the controls afterwards.
void ColumnHeaderBar::CaptionUp(int index, int button)
{
    if (index < m_click.size() && !m_click[index]->isHidden())
        m_click[index]->hide();
    if (button == 2) {
        if (captionMenu)
            captionMenu(index);
        return;
    }
    if (captionClicked)
        captionClicked(index);
}

} // namespace qv::finder
