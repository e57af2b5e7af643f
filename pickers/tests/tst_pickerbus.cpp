// The merge-field picker offscreen: its window object and list in this process, and both real programs
// on a bus of the test's own (how long they live, who ends them).
#include "general.h"
#include "buslifetime.h"
#include "components.h"
#include "mergefields.h"
#include "modresize.h"
#include "testsupport.h"
#include "vbruntime.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <memory>

using namespace pickers;

namespace {

// Asks the bus itself, so it also sees classes served by other processes.
bool serviceUp(const QString& className)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(qv::Components::ServiceName(className)).value();
}

/** The driver a started picker publishes beside its class. */
std::unique_ptr<qv::RemoteObject> driverOf(const QString& deliverable)
{
    return std::make_unique<qv::RemoteObject>(qv::Components::ServiceName(deliverable + QStringLiteral(".General")),
                                              QStringLiteral("/TestDriver"));
}

// With an error pointer the caller's object is overwritten on success too, so one err can serve
// several calls in a row. Without one, a failure shows only in the returned value or in a later
// check.
QVariant call(QObject* o, const QString& member, QVariantList args = {}, qv::ComponentError* error = nullptr)
{
    QVariant result;
    const qv::ComponentError e = qv::CallByName(o, member, args, &result);
    if (error)
        *error = e;
    return result;
}

// The -1 for a missing or unloaded window keeps that case apart from an empty list, which gives 0.
int rowCount(const General& g)
{
    return g.window() && g.window()->form() ? g.window()->form()->ListView1->topLevelItemCount() : -1;
}

} // namespace

// Tests the picker in two ways. The first group makes a General in this process, with no key
// sender or a recording one, and looks straight at its window. The second group runs the real
// programs and reaches them through proxies and their test drivers. A test makes its own General
// or proxies, so what carries over between tests is the clipboard and any program still running,
// and cleanup deals with both.
class TstPickerBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void catalogue_data();
    void catalogue();
    void copyPutsTheToken_data();
    void copyPutsTheToken();
    void showFormCases();
    void placement_data();
    void placement();
    void resize_data();
    void resize();
    void parseKeys_data();
    void parseKeys();
    void scripts_data();
    void scripts();
    void sequenceStops_data();
    void sequenceStops();

    void bothBuildsAtOnce();
    void heldAfterCloseIsServed();
    void holderKilledEndsIt();
    void anotherBusSurvives();

private:
    // A member, so that the bus lasts from initTestCase to the end of the run.
    std::unique_ptr<qv::test::PrivateBus> m_bus;
};

void TstPickerBus::initTestCase()
{
    // Before anything touches the session bus: the programs started here live on our own bus.
    m_bus = std::make_unique<qv::test::PrivateBus>();
    // When initTestCase fails, Qt Test runs no test functions, so no picker is started without the
    // private bus.
    QVERIFY(m_bus->ok());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    // Set before the first program starts, because a child process gets its copy of the
    // environment at its start.
    qputenv("QV_TEST_DRIVER", "1");
}

// Qt Test calls this after each test function and data row, failed ones included, so a picker left
// running by a failed test does not reach the next one. The result of EndProgram is ignored, since
// after the in-process tests there is no program to end.
void TstPickerBus::cleanup()
{
    for (const QString& c : {QStringLiteral("QvCampaignPicker.General"), QStringLiteral("QvPeoplePicker.General")})
        qv::EndProgram(c);
    // Text left by one row could otherwise satisfy the next row's comparison.
    QApplication::clipboard()->clear();
}

// ---------------------------------------------------------------------------------------------
// In this process

void TstPickerBus::catalogue_data()
{
    QTest::addColumn<bool>("members");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("last");
    // The 43 contact rows and 17 member rows make 60. The last caption shows that the list also
    // ends at the right row.
    QTest::newRow("contacts") << false << 43 << QStringLiteral("Empresa: Nº");
    QTest::newRow("members") << true << 60 << QStringLiteral("Sócio: Modo Pagamento");
}

void TstPickerBus::catalogue()
{
    QFETCH(bool, members);
    QFETCH(int, rows);
    QFETCH(QString, last);
    // A null function is accepted: ShowForm then passes a null key sender, which is enough as long
    // as nothing is saved.
    General g(CampaignBuild(), nullptr);
    g.setbAssociados(members);
    g.ShowForm();
    QTreeWidget* list = g.window()->form()->ListView1;
    QCOMPARE(list->topLevelItemCount(), rows);
    QCOMPARE(list->topLevelItem(rows - 1)->text(0), last);
    // Table order, not alphabetical; each key is its position; no column twice.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Nº Contribuinte"));
    QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("Nome Chave"));
    QCOMPARE(list->topLevelItem(29)->text(0), QStringLiteral("Área de Negócio"));
    QSet<QString> columns;
    for (int n = 0; n < rows; ++n) {
        // Items count from 0 and keys from 1, so item 17 must carry "#18".
        QCOMPARE(list->topLevelItem(n)->data(0, Qt::UserRole).toString(), u'#' + QString::number(n + 1));
        columns.insert(list->topLevelItem(n)->data(0, Qt::UserRole + 1).toString());
    }
    // A set drops repeats, so a column used twice would leave fewer entries than rows.
    QCOMPARE(columns.size(), rows);
    // Without members the last index is 42, and topLevelItem(43) would return null.
    if (members)
        QCOMPARE(list->topLevelItem(43)->data(0, Qt::UserRole + 1).toString(), QStringLiteral("socio_no"));
}

void TstPickerBus::copyPutsTheToken_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("token");
    // The numbers count from 1, like the keys. "Grupo" proves that the token comes from the column
    // and not from the caption, and rows 18 and 39 hold the two spellings that differ by one l.
    QTest::newRow("1 Nº Contribuinte") << 1 << QStringLiteral("<<no_contribuinte>>");
    QTest::newRow("5 Grupo") << 5 << QStringLiteral("<<tipo>>");
    QTest::newRow("18 two l's") << 18 << QStringLiteral("<<titulo_mailling>>");
    QTest::newRow("39 one l") << 39 << QStringLiteral("<<relacao_titulo_mailing>>");
    QTest::newRow("44 first member field") << 44 << QStringLiteral("<<socio_no>>");
}

void TstPickerBus::copyPutsTheToken()
{
    QFETCH(int, row);
    QFETCH(QString, token);
    General g(CampaignBuild(), nullptr);
    // Row 44 exists only with the flag set. The contact rows keep their places, as the member rows
    // follow them.
    g.setbAssociados(true);
    g.ShowForm();
    // A known text first: if the action copied nothing, the comparison would find "antes" and
    // fail.
    QApplication::clipboard()->setText(QStringLiteral("antes"));
    PickerForm* f = g.window()->form();
    f->ListView1->setCurrentItem(f->ListView1->topLevelItem(row - 1));
    f->mnCopiar->trigger();
    QCOMPARE(QApplication::clipboard()->text(), token);
    // Captions cannot be edited.
    QVERIFY(!(f->ListView1->topLevelItem(row - 1)->flags() & Qt::ItemIsEditable));
    QCOMPARE(f->ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Takes one General through its life: no window, loaded, shown again, closed by the user,
// unloaded. The parts build on the state left by the ones before, so their order matters.
void TstPickerBus::showFormCases()
{
    General g(CampaignBuild(), nullptr);
    // Nothing to unload before the first ShowForm.
    g.UnloadForm();
    QVERIFY(!g.window());

    g.ShowForm();
    // Kept to compare by address later, which tells a reused object from a new one.
    frmMaillingsClientes* w = g.window();
    QVERIFY(w && w->form() && w->form()->isVisible());
    QCOMPARE(w->strFilename(), QString());
    QCOMPARE(w->form()->windowTitle(), QStringLiteral("Campos Disponíveis"));

    // Loaded: the flag is stored, the list is not rebuilt; a path replaces the old one.
    g.setbAssociados(true);
    g.ShowForm(QStringLiteral("/t/a.eml"));
    QCOMPARE(g.window(), w);
    QVERIFY(w->Associados());
    QCOMPARE(rowCount(g), 43);
    QCOMPARE(w->strFilename(), QStringLiteral("/t/a.eml"));
    g.ShowForm(QString());
    QCOMPARE(w->strFilename(), QStringLiteral("/t/a.eml"));

    // Closed by the user: the same object loads again, with the current flag and its path kept.
    w->form()->move(0, 0);
    // Closing takes away the form but not the object: form() becomes null while window() still
    // returns w.
    QVERIFY(w->form()->close());
    QVERIFY(!w->form());
    w->setstrFilename(QStringLiteral("/t/b.eml"));
    // Changes the window object only. General still holds true and ShowForm copies it over this
    // value, which is why 60 rows are expected below and not 43.
    w->setAssociados(false);
    QVERIFY(!w->form()); // setting members never loads the window
    g.ShowForm();
    QCOMPARE(g.window(), w);
    QCOMPARE(rowCount(g), 60);
    QCOMPARE(w->strFilename(), QStringLiteral("/t/b.eml"));
    // The window was moved to x = 0 before it closed, so a positive x shows that loading placed it
    // again.
    QVERIFY(w->form()->frameGeometry().x() > 0);

    // UnloadForm drops the object: the next ShowForm has a fresh one without a path.
    g.UnloadForm();
    QVERIFY(!g.window());
    // The flag belongs to General and survives UnloadForm, so it has to be reset here to get 43
    // rows again.
    g.setbAssociados(false);
    g.ShowForm();
    QVERIFY(g.window());
    QCOMPARE(g.window()->strFilename(), QString());
    QCOMPARE(rowCount(g), 43);
}

void TstPickerBus::placement_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("left");
    // The left edge is screen minus outer width minus 500: 15360 - 3525 - 500 = 11335. The last
    // row gives 3000 - 3525 - 500 = -1025, so a negative result is passed on and not raised to 0.
    QTest::newRow("designed window") << 15360 << 3525 << 11335;
    QTest::newRow("wider window") << 15360 << 4525 << 10335;
    QTest::newRow("window wider than the screen") << 3000 << 3525 << -1025;
}

void TstPickerBus::placement()
{
    QFETCH(int, screen);
    QFETCH(int, outer);
    QFETCH(int, left);
    QCOMPARE(PlacementLeft(screen, outer), left);

    // The real window: top right, 500 twips from the top and from the right edge.
    General g(PeopleBuild(), nullptr);
    g.ShowForm();
    PickerForm* f = g.window()->form();
    // Measured from the real screen and frame, so the check does not depend on one screen size.
    const int screenTwips = qv::PixelsToTwips(QGuiApplication::primaryScreen()->geometry().width());
    const int outerTwips = qv::PixelsToTwips(f->frameGeometry().width());
    QCOMPARE(f->frameGeometry().x(), qv::TwipsToPixels(PlacementLeft(screenTwips, outerTwips)));
    QCOMPARE(f->frameGeometry().y(), qv::TwipsToPixels(PlacementTop));
    // After loading, LastWidth holds the outer width in twips; the resize test takes it as its
    // starting value.
    QCOMPARE(g.window()->LastWidth(), outerTwips);
}

void TstPickerBus::resize_data()
{
    QTest::addColumn<int>("dw"); // pixels; 20 px are 300 twips
    QTest::addColumn<int>("dh");
    QTest::newRow("wider by 300 twips") << 20 << 0;
    QTest::newRow("higher by 300 twips") << 0 << 20;
    QTest::newRow("narrower by 300 twips") << -20 << 0;
    // Two zeros are the sign for resize() to minimise the window instead of resizing it.
    QTest::newRow("minimised") << 0 << 0;
}

// The list, the panel and the column must take up the whole change in the window's width, and the
// list the whole change in height, while the list's left and top edges stay put.
void TstPickerBus::resize()
{
    QFETCH(int, dw);
    QFETCH(int, dh);
    General g(CampaignBuild(), nullptr);
    g.ShowForm();
    PickerForm* f = g.window()->form();
    const TwipsRect list = ProportionalResize::Geometry(f->ListView1);
    const int panel = f->PanelWidth();
    const int column = f->ColumnWidth();
    const int lastWidth = g.window()->LastWidth();
    if (dw == 0 && dh == 0) {
        f->showMinimized();
        // Minimising must change no size, so there is no new value to poll for; the wait gives the
        // events time to arrive.
        QTest::qWait(50);
    } else {
        f->resize(f->width() + dw, f->height() + dh);
        // Polls because the resize may be handled later. With dw = 20 LastWidth must rise by 20 *
        // 15 = 300.
        QTRY_COMPARE(g.window()->LastWidth(), lastWidth + dw * 15);
    }
    const TwipsRect now = ProportionalResize::Geometry(f->ListView1);
    // With dw = -20 the list must lose 300 twips; with 0, as when minimised, it must keep its
    // width.
    QCOMPARE(now.Width, list.Width + dw * 15);
    QCOMPARE(now.Height, list.Height + dh * 15);
    QCOMPARE(now.Left, list.Left);
    QCOMPARE(now.Top, list.Top);
    QCOMPARE(f->PanelWidth(), panel + dw * 15);
    QCOMPARE(f->ColumnWidth(), column + dw * 15);
}

void TstPickerBus::parseKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("ctrl");
    // A single character comes back in lower case, "f", while a name such as "F4" comes back in
    // upper case.
    QTest::newRow("Alt+F") << QStringLiteral("%{F}") << true << QStringLiteral("f") << true << false;
    QTest::newRow("Ctrl+V") << QStringLiteral("^{v}") << true << QStringLiteral("v") << false << true;
    QTest::newRow("Down") << QStringLiteral("{DOWN}") << true << QStringLiteral("DOWN") << false << false;
    QTest::newRow("Alt+F4") << QStringLiteral("%{F4}") << true << QStringLiteral("F4") << true << false;
    QTest::newRow("plain character") << QStringLiteral("x") << true << QStringLiteral("x") << false << false;
    // In the invalid rows the last three columns are fillers: parseKeys returns before it reads
    // them.
    QTest::newRow("unclosed brace") << QStringLiteral("{DOWN") << false << QString() << false << false;
    QTest::newRow("modifier at the end") << QStringLiteral("%") << false << QString() << false << false;
    QTest::newRow("unknown name") << QStringLiteral("{XYZ}") << false << QString() << false << false;
}

void TstPickerBus::parseKeys()
{
    QFETCH(QString, keys);
    QFETCH(bool, valid);
    const auto chords = ParseKeys(keys);
    QCOMPARE(chords.has_value(), valid);
    if (!valid)
        return;
    QFETCH(QString, key);
    QFETCH(bool, alt);
    QFETCH(bool, ctrl);
    QCOMPARE(chords->size(), 1);
    // Compares the whole chord with shift fixed at false, so a stray modifier fails the test too.
    QCOMPARE(chords->first(), (KeyChord{alt, ctrl, false, key}));
}

void TstPickerBus::scripts_data()
{
    QTest::addColumn<bool>("campaign");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("pauses");
    // These are the 12 key strings among the script's 15 steps; the other three steps are
    // PutFilename, ClearClipboard and Unload. The pauses add up as 0.3 + 4 * 0.1 + 0.2 + 0.1 + 0.2
    // + 0.1 + 0.5 = 1.8.
    QTest::newRow("9a QvCampaignPicker") << true
                                         << QStringList{"%{TAB}", "%{F}",     "{DOWN}", "{DOWN}", "{DOWN}", "{DOWN}",
                                                        "{ENTER}", "^{v}",    "{ENTER}", "{LEFT}", "{ENTER}", "%{F4}"}
                                         << 1.8;
    QTest::newRow("9b QvPeoplePicker") << false << QStringList{"%{TAB}", "%{F4}"} << 0.5;
}

// Runs a whole save through the menu action with a recording sender. The sequence has to be
// finished when trigger() returns, because the elapsed time and the results are read straight
// afterwards.
void TstPickerBus::scripts()
{
    QFETCH(bool, campaign);
    QFETCH(QStringList, keys);
    QFETCH(double, pauses);
    const PickerBuild build = campaign ? CampaignBuild() : PeopleBuild();
    // Sums of values like 0.1 are not exact in binary, so the totals are compared with a
    // tolerance.
    QVERIFY(qAbs(PauseTotal(build.script) - pauses) < 1e-9);

    auto fake = std::make_shared<RecordingKeySender>();
    // The test shares ownership of the sender, so its record can still be read after the window
    // has been unloaded.
    General g(build, [fake] { return fake; });
    g.ShowForm(QStringLiteral("/modelos/carta.eml"));
    qv::test::ScopedPrompter sp;
    // The answer is set before the trigger, because the question comes up while trigger() is
    // running.
    sp.p.answer(qv::Mb::Yes);
    // Stands for a token the user copied earlier: the campaign sequence must clear it and the
    // letter sequence must leave it.
    QApplication::clipboard()->setText(QStringLiteral("<<chave>>"));
    QElapsedTimer clock;
    clock.start();
    g.window()->form()->mnFicheiroGravar->trigger();
    const qint64 took = clock.elapsed();

    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Pretende gravar o documento e sair?")});
    QCOMPARE(sp.p.shown.first().style, int(qv::Mb::YesNo | qv::Mb::Question));
    QCOMPARE(sp.p.shown.first().title, QStringLiteral("Campos Disponíveis"));
    QStringList sent;
    for (const auto& s : std::as_const(fake->sent))
        sent << s.keys;
    QCOMPARE(sent, keys);
    // A wait may take longer than asked, so only the lower bound is checked.
    QVERIFY2(took >= qint64(pauses * 1000), qPrintable(QString::number(took)));
    // Each pause lies between a key string and the next one.
    QList<double> expected;
    // acc is the pause time that comes before a step. For the campaign the first key strings get
    // 0, 0.3 and 0.4. Steps that send nothing add their pauses as well, so the 0.1 after
    // PutFilename counts towards "^{v}".
    double acc = 0;
    for (const KeyStep& s : build.script) {
        if (s.action == KeyStep::Send)
            expected << acc;
        acc += s.pause;
    }
    // Times are taken relative to the first key string, because the sender's clock started when
    // the sender was made. The one millisecond of slack covers rounding to whole milliseconds.
    for (int i = 1; i < fake->sent.size(); ++i)
        QVERIFY2(fake->sent[i].atMs - fake->sent[0].atMs >= qint64((expected[i] - expected[0]) * 1000) - 1,
                 qPrintable(fake->sent[i].keys));
    QVERIFY(!g.window()->form()); // unloaded at the end
    if (campaign) {
        // Index 7 is the eighth key string; the sender noted the clipboard's text at that moment,
        // before the script cleared it.
        QCOMPARE(fake->sent[7].clipboard, QStringLiteral("/modelos/carta.eml")); // pasted by ^{v}
        QCOMPARE(QApplication::clipboard()->text(), QString());
    } else {
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("<<chave>>"));
    }
}

void TstPickerBus::sequenceStops_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("loseAfter");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("message");
    // The rows stop the sequence at three points: at the question, before the first key, and after
    // "%{TAB}" and "%{F}", when the first "{DOWN}" is refused. An empty message means that only
    // the question appears, and -1 means the target is never lost.
    QTest::newRow("answered No") << int(qv::Mb::No) << true << -1 << 0 << QString();
    QTest::newRow("no display") << int(qv::Mb::Yes) << false << -1 << 0 << NoKeysMessage();
    QTest::newRow("focus lost after Alt+F") << int(qv::Mb::Yes) << true << 2 << 2 << EditorLostMessage();
}

void TstPickerBus::sequenceStops()
{
    QFETCH(int, answer);
    QFETCH(bool, available);
    QFETCH(int, loseAfter);
    QFETCH(int, sent);
    QFETCH(QString, message);
    auto fake = std::make_shared<RecordingKeySender>();
    fake->available = available;
    fake->loseTargetAfter = loseAfter;
    General g(CampaignBuild(), [fake] { return fake; });
    g.ShowForm(QStringLiteral("/modelos/a.eml"));
    qv::test::ScopedPrompter sp;
    sp.p.answer(answer);
    g.window()->form()->mnFicheiroGravar->trigger();
    QCOMPARE(fake->sent.size(), sent);
    QStringList messages{QStringLiteral("Pretende gravar o documento e sair?")};
    if (!message.isEmpty())
        messages << message;
    QCOMPARE(sp.p.messages(), messages);
    // Unload is the script's last step, so a sequence that stops early must not reach it.
    QVERIFY(g.window()->form() && g.window()->form()->isVisible()); // the window stays
}

// ---------------------------------------------------------------------------------------------
// The programs

void TstPickerBus::bothBuildsAtOnce()
{
    qv::ComponentError err;
    std::unique_ptr<QObject> campaign(qv::Components::CreateObject(QStringLiteral("QvCampaignPicker.General"), &err));
    QVERIFY2(campaign, qPrintable(err.description));
    std::unique_ptr<QObject> people(qv::Components::CreateObject(QStringLiteral("QvPeoplePicker.General"), &err));
    QVERIFY2(people, qPrintable(err.description));
    QVERIFY(serviceUp(QStringLiteral("QvCampaignPicker.General")) && serviceUp(QStringLiteral("QvPeoplePicker.General")));

    // Set in one program only: the other must still answer false, as the two share no state.
    call(campaign.get(), QStringLiteral("bAssociados"), {true});
    QCOMPARE(call(campaign.get(), QStringLiteral("bAssociados")).toBool(), true);
    QCOMPARE(call(people.get(), QStringLiteral("bAssociados")).toBool(), false);
    call(campaign.get(), QStringLiteral("ShowForm"), {QStringLiteral("/modelos/a.eml")}, &err);
    QVERIFY2(!err, qPrintable(err.description));
    call(people.get(), QStringLiteral("ShowForm"), {}, &err);
    QVERIFY2(!err, qPrintable(err.description));

    // The driver is a second object on the picker's own service; it gives the test a view of the
    // window's rows, menu and clipboard from outside.
    auto campaignDriver = driverOf(QStringLiteral("QvCampaignPicker"));
    auto peopleDriver = driverOf(QStringLiteral("QvPeoplePicker"));
    QCOMPARE(call(campaignDriver.get(), QStringLiteral("Rows"), {QStringLiteral("ListView1")}).toStringList().size(), 60);
    QCOMPARE(call(peopleDriver.get(), QStringLiteral("Rows"), {QStringLiteral("ListView1")}).toStringList().size(), 43);
    QCOMPARE(call(campaignDriver.get(), QStringLiteral("Windows")).toStringList(), QStringList{QStringLiteral("frmMaillingsClientes")});

    // Copying in the program: its clipboard holds the token.
    QVERIFY(call(campaignDriver.get(), QStringLiteral("Select"), {QStringLiteral("ListView1"), 17}).toBool());
    QVERIFY(call(campaignDriver.get(), QStringLiteral("Click"), {QStringLiteral("mnCopiar")}).toBool());
    // The selection counts from 0, so 17 is row 18 with its two l's.
    QTRY_COMPARE(call(campaignDriver.get(), QStringLiteral("Clipboard")).toString(), QStringLiteral("<<titulo_mailling>>"));

    // Released, and no window left: each program is gone within 5 s.
    call(campaign.get(), QStringLiteral("UnloadForm"));
    call(people.get(), QStringLiteral("UnloadForm"));
    // Both conditions for ending are needed: a program stays while its window is open or while a
    // client holds it.
    campaign.reset();
    people.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!serviceUp(QStringLiteral("QvCampaignPicker.General")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!serviceUp(QStringLiteral("QvPeoplePicker.General")), 5000);
}

void TstPickerBus::heldAfterCloseIsServed()
{
    qv::ComponentError err;
    std::unique_ptr<QObject> picker(qv::Components::CreateObject(QStringLiteral("QvPeoplePicker.General"), &err));
    QVERIFY2(picker, qPrintable(err.description));
    call(picker.get(), QStringLiteral("ShowForm"), {QString()}, &err);
    QVERIFY2(!err, qPrintable(err.description));
    auto driver = driverOf(QStringLiteral("QvPeoplePicker"));
    QVERIFY(call(driver.get(), QStringLiteral("Close"), {QStringLiteral("frmMaillingsClientes")}).toBool());
    // The proxy is still held here, so from now on the hold alone keeps the program running.
    QTRY_VERIFY(call(driver.get(), QStringLiteral("Windows")).toStringList().isEmpty());
    // No window, still held: the program stays and answers the next ShowForm.
    QTest::qWait(2500);
    QVERIFY(serviceUp(QStringLiteral("QvPeoplePicker.General")));
    // Changed between the close and the next ShowForm: 60 rows below prove that the list was built
    // anew with the current flag.
    call(picker.get(), QStringLiteral("bAssociados"), {true});
    call(picker.get(), QStringLiteral("ShowForm"), {QString()}, &err);
    QVERIFY2(!err, qPrintable(err.description));
    QCOMPARE(call(driver.get(), QStringLiteral("Rows"), {QStringLiteral("ListView1")}).toStringList().size(), 60);
}

void TstPickerBus::holderKilledEndsIt()
{
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qvpickerholder"), {QStringLiteral("QvCampaignPicker.General")});
    QVERIFY(holder.waitForStarted());
    // Each read returns only the new bytes, so they are gathered in case "held" arrives in pieces.
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("held"), 15000);
    QVERIFY(serviceUp(QStringLiteral("QvCampaignPicker.General")));
    // The holder shows no window, so over this wait only its hold can keep the picker alive.
    QTest::qWait(1500);
    QVERIFY(serviceUp(QStringLiteral("QvCampaignPicker.General")));
    // On Unix kill() sends SIGKILL, so the holder cannot release the picker itself; the picker has
    // to notice that its client is gone.
    holder.kill();
    holder.waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(!serviceUp(QStringLiteral("QvCampaignPicker.General")), 5000);
}

void TstPickerBus::anotherBusSurvives()
{
    // A picker on a second bus, started as CreateObject starts one.
    qv::test::PrivateBus other(false);
    QVERIFY(other.ok());
    QDBusConnection otherBus = QDBusConnection::connectToBus(other.address(), QStringLiteral("other"));
    QVERIFY(otherBus.isConnected());
    QProcess elsewhere;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Changes the child's environment only, so this process stays on its own bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), other.address());
    elsewhere.setProcessEnvironment(env);
    elsewhere.start(QCoreApplication::applicationDirPath() + QStringLiteral("/QvCampaignPicker"), {QStringLiteral("-Embedding")});
    QVERIFY(elsewhere.waitForStarted());
    const QString service = qv::Components::ServiceName(QStringLiteral("QvCampaignPicker.General"));
    // Asked through otherBus, because serviceUp looks at this process's session bus and would not
    // see that picker.
    QTRY_VERIFY_WITH_TIMEOUT(otherBus.interface()->isServiceRegistered(service).value(), 10000);

    qv::ComponentError err;
    std::unique_ptr<QObject> ours(qv::Components::CreateObject(QStringLiteral("QvCampaignPicker.General"), &err));
    QVERIFY2(ours, qPrintable(err.description));
    call(ours.get(), QStringLiteral("ShowForm"), {QString()});
    const uint ourPid = QDBusConnection::sessionBus().interface()->servicePid(service).value();
    // The service name is the same on both buses, so the process ids have to show that these are
    // two programs.
    QVERIFY(ourPid != 0 && qint64(ourPid) != elsewhere.processId());

    // Ending our picker leaves the one on the other bus running.
    QVERIFY(qv::EndProgram(QStringLiteral("QvCampaignPicker.General")));
    QVERIFY(!serviceUp(QStringLiteral("QvCampaignPicker.General")));
    QCOMPARE(elsewhere.state(), QProcess::Running);
    QVERIFY(otherBus.interface()->isServiceRegistered(service).value());
    // The proxy of an ended program answers 462.
    call(ours.get(), QStringLiteral("ShowForm"), {QString()}, &err);
    // The proxy outlives its program, and a call on it must come back with an error.
    QCOMPARE(err.number, qv::ErrRemoteFailed);

    elsewhere.kill();
    elsewhere.waitForFinished();
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(TstPickerBus)
#include "tst_pickerbus.moc"
