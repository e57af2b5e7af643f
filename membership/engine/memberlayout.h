#pragma once
/** @file The member record's layout as a geometry model, in twips: every control that follows the window's
 *  size, with its container and design place (client area 11985 x 8250), the form's size and the size at
 *  its last layout pass, and the per-tab marks of the change already applied to each tab's frame.
 *
 *  The rules: a resize lays out the form-level controls and the shown tab's frame by the change since the
 *  last pass (the form is held at 11175 x 6000 or more; a minimised form is left alone); a tab shown later
 *  is brought up to date once, by the difference between the shown tab's marks and its own (TabSwitch).
 *  Each control moves or grows by a share of the change (Rpl_* helpers): the share is the change divided by
 *  Taxa, rounded to a whole twip with halves to the even neighbour, and a control at place Order moves by
 *  (Order - 1) shares. A property is written only when it changes; a visible control is hidden while it is
 *  written and shown again after (the model logs both); an invisible one stays invisible. The equipment
 *  field of tab 1 follows the slot the person box reports after its own resize.
 *
 *  Placement(): the window's first size and place for a screen, before the resize handling. */
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::membership {

struct TwipsBox {
    qint32 left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
};

/** Where the person box keeps room for one field of its host, relative to the box (twips). */
struct PersonSlot {
    qint32 fieldLeft = 3780, fieldTop = 1605, fieldWidth = 1365;
    qint32 labelLeft = 2340, labelTop = 1620, labelWidth = 3075;
};

/** The window's first place: width and height asked for, then left and top from the size the window
 *  reports (reported(w, h) gives it back; the identity by default). */
struct Placement {
    double askedWidth = 0, askedHeight = 0;
    qint32 left = 0, top = 0;
};
Placement ComputePlacement(qint32 screenWidth, qint32 screenHeight,
                           const std::function<void(double w, double h, qint32* rw, qint32* rh)>& reported = {});

class MemberLayout {
public:
    /** Design outer size of the form (client 11985 x 8250 plus borders, title and menu). */
    static constexpr qint32 DesignWidth = 12105;
    static constexpr qint32 DesignHeight = 8940;
    static constexpr qint32 ChromeWidth = 120;
    static constexpr qint32 ChromeHeight = 690;
    static constexpr qint32 MinWidth = 11175;
    static constexpr qint32 MinHeight = 6000;

    MemberLayout();

    /** The control's box (an unknown name gives a dummy box kept apart). */
    TwipsBox& box(const QString& name);
    const TwipsBox& box(const QString& name) const;
    bool has(const QString& name) const { return m_boxes.contains(name); }
    /** The container a control is placed in ("" for the form's client area). */
    QString container(const QString& name) const { return m_parent.value(name); }
    QStringList names() const { return m_order; }

    // form state
    qint32 Width = DesignWidth, Height = DesignHeight;
    qint32 Last_Width = DesignWidth, Last_Height = DesignHeight;
    qint32 Frame_Width_Applied[11] = {};
    qint32 Frame_Height_Applied[11] = {};
    int SelectedTab = 1;
    bool Minimised = false;
    /** The first panel of StatusBar1 (the status bar spans the client area). */
    qint32 StatusPanelWidth = DesignWidth - ChromeWidth - 100;
    /** Column widths of ListView2 ("Descrição", "Data Início", "Data Fim", "Taxa"). */
    qint32 ListView2Columns[4] = {1050, 900, 900, 850};
    /** Reads the person box's slot after the box was laid out (the host's box; a fixed slot by default). */
    std::function<PersonSlot(const TwipsBox& personBox)> slotReader;
    /** Errors of the rules (reported by the host; the layout goes on as the rules say). */
    std::function<void(const QString& procedure, const QString& description)> onError;

    /** Form_Load: the size at load becomes the last pass's size. */
    void Load(qint32 width, qint32 height);
    /** The form's resize: the new outer size, then the pass (Form_Resize). */
    void Resize(qint32 width, qint32 height);
    void Form_Resize();
    /** Lays out the frame of tab index (1-5) by W and H (both 0: the form's change since the last pass). */
    void Resize_Frame(qint32 index, qint32 W_Size, qint32 H_Size);
    /** The tab switch's catch-up from the shown tab s to the chosen tab k (s 0: nothing). */
    void TabSwitch(int s, int k);
    /** Form_Unload: every mark back to 0. */
    void Unload();

    void Rpl_Expand_Along(const QString& ctrl, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size);
    void Rpl_Expand_Bottom(const QString& ctrl, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size);
    void Rpl_Move_Along(const QString& ctrl, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size);
    void Rpl_Move_Bottom(const QString& ctrl, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size);

    /** What was written since the last take, in order: "hide:X", "X.Width=n", "show:X", ... */
    QStringList takeLog();
    /** Names of the controls whose box changed since the last take. */
    QStringList takeChanged();

private:
    enum class Op { ExpandAlong, ExpandBottom, MoveAlong, MoveBottom };
    void add(const QString& name, const QString& parent, qint32 l, qint32 t, qint32 w, qint32 h, bool visible = true);
    void helper(Op op, const QString& ctrl, qint32& Order, qint32& Taxa, qint32 W_Size, qint32 H_Size);
    bool write(const QString& ctrl, qint32 TwipsBox::*field, qint64 value, const char* property);
    void call(Op op, const QString& ctrl, qint32 order, qint32 taxa, qint32 W, qint32 H);
    void formRules();
    void tab1(qint32 W, qint32 H);
    void tab2(qint32 W, qint32 H);
    void tab3to5(qint32 index, qint32 W, qint32 H);
    void equipment();
    void error(const QString& procedure, const QString& description);

    QHash<QString, TwipsBox> m_boxes;
    QHash<QString, QString> m_parent;
    QStringList m_order;
    TwipsBox m_dummy;
    QStringList m_log;
    QStringList m_changed;
};

/** Half to the even neighbour. */
qint32 RoundTwips(double value);

} // namespace qv::membership
