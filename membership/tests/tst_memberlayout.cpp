// The member record's layout model: placement by screen, the proportional rules of the form and of each
// tab (vectors of the design), rounding halves to even, the lazy per-tab catch-up and the helpers' rules.
#include "memberlayout.h"
#include <QtTest>

using namespace qv::membership;

namespace {

/** The change of one property of a control between two states. */
qint32 delta(const TwipsBox& before, const TwipsBox& after, const QString& property)
{
    if (property == QLatin1String("left"))
        return after.left - before.left;
    if (property == QLatin1String("top"))
        return after.top - before.top;
    if (property == QLatin1String("width"))
        return after.width - before.width;
    return after.height - before.height;
}

QHash<QString, TwipsBox> snapshot(const MemberLayout& l)
{
    QHash<QString, TwipsBox> s;
    for (const QString& n : l.names())
        s.insert(n, l.box(n));
    return s;
}

} // namespace

class TstMemberLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
    void resizeVectors_data();
    void resizeVectors();
    void halvesToEven_data();
    void halvesToEven();
    void catchUp();
    void helpers();
    void passesThatChangeNothing();
    void minimumSize();
};

void TstMemberLayout::placement_data()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<double>("askedW");
    QTest::addColumn<double>("askedH");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("1024 x 768") << 15360 << 11520 << 15360.0 << 11070.0 << 0 << 0;
    QTest::newRow("1280 x 1024") << 19200 << 15360 << 18700.0 << 13050.0 << 250 << 930;
    QTest::newRow("1152 x 864") << 17280 << 12960 << 15033.6 << 10756.8 << 1123 << 876;
    QTest::newRow("800 x 600") << 12000 << 9000 << 12000.0 << 8550.0 << 0 << 0;
}

// The asked size by screen class; the centring uses the size the window reports (the 1152 x 864 window is
// asked 15033.6 x 10756.8 and reports whole twips).
void TstMemberLayout::placement()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(double, askedW);
    QFETCH(double, askedH);
    QFETCH(int, left);
    QFETCH(int, top);
    double gotW = 0, gotH = 0;
    const Placement p = ComputePlacement(sw, sh, [&](double w, double h, qint32* rw, qint32* rh) {
        gotW = w;
        gotH = h;
        *rw = RoundTwips(w);
        *rh = RoundTwips(h);
    });
    QVERIFY(qAbs(p.askedWidth - askedW) < 1e-6);
    QVERIFY(qAbs(p.askedHeight - askedH) < 1e-6);
    QVERIFY(qAbs(gotW - askedW) < 1e-6 && qAbs(gotH - askedH) < 1e-6);
    QCOMPARE(p.left, left);
    QCOMPARE(p.top, top);
}

// One resize from the design size while a tab is shown: the change of each control, as the design vectors say.
void TstMemberLayout::resizeVectors_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("dW");
    QTest::addColumn<int>("dH");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("change");
    auto row = [](const char* name, int tab, int dW, int dH, const char* control, const char* property, int change) {
        QTest::newRow(name) << tab << dW << dH << QString::fromLatin1(control) << QString::fromLatin1(property) << change;
    };
    // tab 1, 1000 wider
    row("W: person box width", 1, 1000, 0, "ucQvPersonBox1", "width", 800);
    row("W: institution box width", 1, 1000, 0, "ucQvOrgBox1", "width", 800);
    row("W: photo moves", 1, 1000, 0, "ucQvPictureBox1", "left", 800);
    row("W: photo grows", 1, 1000, 0, "ucQvPictureBox1", "width", 200);
    row("W: addresses move", 1, 1000, 0, "ucQvAddressBox1", "left", 500);
    row("W: addresses grow", 1, 1000, 0, "ucQvAddressBox1", "width", 500);
    row("W: telephones move", 1, 1000, 0, "ucQvPhoneBox1", "left", 500);
    row("W: telephones grow", 1, 1000, 0, "ucQvPhoneBox1", "width", 250);
    row("W: e-mails move", 1, 1000, 0, "ucQvPostBox1", "left", 750);
    row("W: e-mails grow", 1, 1000, 0, "ucQvPostBox1", "width", 250);
    row("W: labour frame grows", 1, 1000, 0, "FrameEmpresa", "width", 500);
    row("W: member frame grows", 1, 1000, 0, "FrameAssociados", "width", 500);
    row("W: right-column date moves", 1, 1000, 0, "FXData_Socio", "left", 292);
    row("W: right-column date grows", 1, 1000, 0, "FXData_Socio", "width", 125);
    row("W: right-column label moves", 1, 1000, 0, "FXData_Empresa_Rescisao_Label", "left", 292);
    row("W: company list", 1, 1000, 0, "FXEmpresa_ID", "width", 250);
    row("W: member number", 1, 1000, 0, "FXNo_Socio", "width", 125);
    row("W: member number label", 1, 1000, 0, "FXNo_Socio_Label", "width", 100);
    row("W: base label stays", 1, 1000, 0, "FXBase_ID_Label", "width", 0);
    row("W: labour button moves a quarter", 1, 1000, 0, "FXSituacao_Laboral", "left", 250);
    row("W: tab strip", 1, 1000, 0, "TabStrip1", "width", 1000);
    row("W: header's right text", 1, 1000, 0, "Descrit2", "left", 1000);
    row("W: active box", 1, 1000, 0, "FXActivo", "left", 1000);
    row("W: frame of the tab", 1, 1000, 0, "Frame_Identificacao", "width", 1000);
    row("W: another tab's frame waits", 1, 1000, 0, "Frame_Outras", "width", 0);
    // tab 1, 300 higher
    row("H: top band", 1, 0, 300, "ucQvPersonBox1", "height", 100);
    row("H: labour frame moves", 1, 0, 300, "FrameEmpresa", "top", 100);
    row("H: labour frame grows", 1, 0, 300, "FrameEmpresa", "height", 100);
    row("H: labour row 1", 1, 0, 300, "FXNo_Empresa", "top", 20);
    row("H: labour row 2", 1, 0, 300, "FXEmpresa_ID", "top", 40);
    row("H: labour row 3", 1, 0, 300, "FXCategoria_ID", "top", 60);
    row("H: labour row 4", 1, 0, 300, "FXSituacao_Laboral_ID", "top", 80);
    row("H: member frame moves", 1, 0, 300, "FrameAssociados", "top", 200);
    row("H: member frame grows", 1, 0, 300, "FrameAssociados", "height", 100);
    row("H: member row 1", 1, 0, 300, "FXNo_Socio", "top", 18);
    row("H: member row 2", 1, 0, 300, "FXBase_ID_Label", "top", 36);
    row("H: member row 3", 1, 0, 300, "FXNIB", "top", 54);
    row("H: member row 4", 1, 0, 300, "FXMutualidade", "top", 72);
    row("H: member row 5", 1, 0, 300, "FXNo_Diverso2", "top", 90);
    row("H: hidden buttons follow the bottom", 1, 0, 300, "Command4", "top", 300);
    // tab 2, 1000 wider
    row("tab 2: modalities list", 2, 1000, 0, "ListView2", "width", 250);
    row("tab 2: communications move", 2, 1000, 0, "ucQvLinkline1", "left", 250);
    row("tab 2: communications grow", 2, 1000, 0, "ucQvLinkline1", "width", 750);
    row("tab 2: relations move", 2, 1000, 0, "ucQvLinksBox1", "left", 500);
    row("tab 2 H: notes move", 2, 0, 300, "ucQvNotesBox1", "top", 150);
    // tabs 3 to 5
    row("tab 3: buttons keep to the right", 3, 1000, 0, "Command12", "left", 1000);
    row("tab 3: permissions grow", 3, 0, 300, "ucQvAccessBox1", "height", 300);
    row("tab 4: archive grows", 4, 1000, 0, "ucQvFileCabinet1", "width", 1000);
    row("tab 5: date filter keeps to the right", 5, 1000, 0, "FXDD_Data_Fim", "left", 1000);
    row("tab 5: quota list grows", 5, 0, 300, "ListView1", "height", 300);
    row("tab 5: its tool strip stays", 5, 1000, 0, "Toolbar2", "width", 0);
}

void TstMemberLayout::resizeVectors()
{
    QFETCH(int, tab);
    QFETCH(int, dW);
    QFETCH(int, dH);
    QFETCH(QString, control);
    QFETCH(QString, property);
    QFETCH(int, change);
    MemberLayout l;
    l.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    l.SelectedTab = tab;
    const auto before = snapshot(l);
    l.Resize(MemberLayout::DesignWidth + dW, MemberLayout::DesignHeight + dH);
    QVERIFY(l.has(control));
    QCOMPARE(delta(before.value(control), l.box(control), property), change);
    QCOMPARE(l.Frame_Width_Applied[tab], dW);
    QCOMPARE(l.Frame_Height_Applied[tab], dH);
}

// change / Taxa with halves sent to the even neighbour: 10 / 4 = 2.5 -> 2, 30 / 4 = 7.5 -> 8.
void TstMemberLayout::halvesToEven_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("step");
    QTest::newRow("2.5 -> 2") << 10 << 2;
    QTest::newRow("7.5 -> 8") << 30 << 8;
    QTest::newRow("-2.5 -> -2") << -10 << -2;
    QTest::newRow("whole") << 400 << 100;
}

void TstMemberLayout::halvesToEven()
{
    QFETCH(int, change);
    QFETCH(int, step);
    MemberLayout l;
    l.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    qint32 order = 1, taxa = 4;
    const qint32 before = l.box(QStringLiteral("ListView2")).width;
    l.Rpl_Expand_Along(QStringLiteral("ListView2"), order, taxa, change, 0);
    QCOMPARE(l.box(QStringLiteral("ListView2")).width - before, step);
}

// Two widenings of 1000 on tab 1 move its right-column dates by 584; made while tab 2 is shown, tab 1 catches
// up once when shown again and the whole change rounds once: 583. Switching straight back lays nothing out;
// a change of height only reaches the other tab as height rules.
void TstMemberLayout::catchUp()
{
    const QString date = QStringLiteral("FXData_Socio");
    MemberLayout a;
    a.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    const qint32 start = a.box(date).left;
    a.Resize(MemberLayout::DesignWidth + 1000, MemberLayout::DesignHeight);
    a.Resize(MemberLayout::DesignWidth + 2000, MemberLayout::DesignHeight);
    QCOMPARE(a.box(date).left - start, 584);

    MemberLayout b;
    b.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    b.TabSwitch(1, 2); // nothing to catch up yet
    b.SelectedTab = 2;
    b.Resize(MemberLayout::DesignWidth + 1000, MemberLayout::DesignHeight);
    b.Resize(MemberLayout::DesignWidth + 2000, MemberLayout::DesignHeight);
    QCOMPARE(b.box(date).left, start); // tab 1 waits
    b.takeChanged();
    b.TabSwitch(2, 1);
    QCOMPARE(b.box(date).left - start, 583);
    QCOMPARE(b.Frame_Width_Applied[1], 2000);
    b.takeChanged();
    b.TabSwitch(1, 2);
    QVERIFY(b.takeChanged().isEmpty());

    MemberLayout h;
    h.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    h.Resize(MemberLayout::DesignWidth, MemberLayout::DesignHeight + 300);
    const TwipsBox list = h.box(QStringLiteral("ListView2"));
    h.TabSwitch(1, 2);
    QCOMPARE(h.box(QStringLiteral("ListView2")).width, list.width);
    QCOMPARE(h.box(QStringLiteral("ListView2")).height, list.height + 150);
    QCOMPARE(h.ListView2Columns[0], 1050);

    MemberLayout w; // tab 2's list columns take their share of the list's growth
    w.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    w.Resize(MemberLayout::DesignWidth + 1000, MemberLayout::DesignHeight);
    w.TabSwitch(1, 2);
    QCOMPARE(w.ListView2Columns[0], 1250);
    QCOMPARE(w.ListView2Columns[1], 925);
    QCOMPARE(w.ListView2Columns[2], 925);
    QCOMPARE(w.ListView2Columns[3], 850);
}

// The helpers: a Move helper with Order 1 does nothing at all; 0 is used as 1 and written back; a visible
// control is hidden around each write, an invisible one stays invisible; the equipment field follows the
// person box's slot, hidden as it is.
void TstMemberLayout::helpers()
{
    MemberLayout l;
    l.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    qint32 order = 1, taxa = 1;
    l.Rpl_Move_Along(QStringLiteral("Descrit2"), order, taxa, 500, 0);
    QVERIFY(l.takeLog().isEmpty());
    order = 0;
    taxa = 0;
    l.Rpl_Expand_Along(QStringLiteral("Descrit2"), order, taxa, 500, 0);
    QCOMPARE(order, 1);
    QCOMPARE(taxa, 1);
    QCOMPARE(l.takeLog(), (QStringList{"hide:Descrit2", "Descrit2.Width=5135", "show:Descrit2"}));
    order = 2;
    taxa = 1;
    l.Rpl_Move_Bottom(QStringLiteral("Command3"), order, taxa, 0, 40); // hidden in the design
    QCOMPARE(l.takeLog(), QStringList{"Command3.Top=895"});
    QVERIFY(!l.box(QStringLiteral("Command3")).visible);
    QCOMPARE(order, 2);

    l.slotReader = [](const TwipsBox&) { return PersonSlot{100, 200, 300, 400, 500, 600}; };
    l.Resize_Frame(1, 1000, 0);
    const TwipsBox person = l.box(QStringLiteral("ucQvPersonBox1"));
    const TwipsBox field = l.box(QStringLiteral("FXEquipamento_ID"));
    QCOMPARE(field.left, person.left + 100);
    QCOMPARE(field.top, person.top + 200 - 30);
    QCOMPARE(field.width, 300);
    QVERIFY(!field.visible);
    const TwipsBox label = l.box(QStringLiteral("FXEquipamento_ID_Frame"));
    QCOMPARE(label.left, person.left + 400);
    QCOMPARE(label.top, person.top + 500);
    QCOMPARE(label.width, 600);
}

// Nothing moves: a minimised form, a form restored to the size it had, a frame index of 0 or 6, a frame
// laid out by no change; a form loaded again starts from zero marks.
void TstMemberLayout::passesThatChangeNothing()
{
    MemberLayout l;
    l.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    l.Minimised = true;
    l.Resize(3000, 2000);
    QVERIFY(l.takeChanged().isEmpty());
    QCOMPARE(l.Last_Width, MemberLayout::DesignWidth);
    l.Minimised = false;
    l.Resize(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    QVERIFY(l.takeChanged().isEmpty());
    l.Resize_Frame(0, 500, 500);
    l.Resize_Frame(6, 500, 500);
    l.Resize_Frame(2, 0, 0);
    QVERIFY(l.takeChanged().isEmpty());
    l.Resize(MemberLayout::DesignWidth + 600, MemberLayout::DesignHeight + 90);
    QVERIFY(l.Frame_Width_Applied[1] == 600 && l.Frame_Height_Applied[1] == 90);
    l.Unload();
    for (int i = 0; i < 11; ++i)
        QVERIFY(l.Frame_Width_Applied[i] == 0 && l.Frame_Height_Applied[i] == 0);
}

// Dragged below 11175 x 6000 the form is held there and laid out as for a resize to that size.
void TstMemberLayout::minimumSize()
{
    MemberLayout l;
    l.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    const qint32 strip = l.box(QStringLiteral("TabStrip1")).width;
    l.Resize(9000, 4000);
    QCOMPARE(l.Width, MemberLayout::MinWidth);
    QCOMPARE(l.Height, MemberLayout::MinHeight);
    QCOMPARE(l.Last_Width, MemberLayout::MinWidth);
    QCOMPARE(l.box(QStringLiteral("TabStrip1")).width, strip + MemberLayout::MinWidth - MemberLayout::DesignWidth);
    QCOMPARE(l.Frame_Width_Applied[1], MemberLayout::MinWidth - MemberLayout::DesignWidth);
    QCOMPARE(l.Frame_Height_Applied[1], MemberLayout::MinHeight - MemberLayout::DesignHeight);
}

QTEST_MAIN(TstMemberLayout)
#include "tst_memberlayout.moc"
