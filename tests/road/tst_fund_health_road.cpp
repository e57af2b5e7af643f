// The mutual fund and the health plan as a clerk meets them, on each backend in a process of its own: the
// demonstration database and login, a member from the desktop's "Associados activos" list, the fund button:
// the tick draws the next number into the member window, incomes 2021-2023 with the newest copied to the
// member, a 25 % benefit, leaving and rejoining with the number kept; then the health plan in its place: a
// quota bound to it refused, the tick's dates, the family, "&OK", the quota taken; the income history, the
// site credentials and the labour dialog, each kept by a member save; and both member cards.
#include "components.h"
#include "previewrecorder.h"
#include "roadsupport.h"
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace launcher;
using namespace qv::test;
using namespace roadtest;

namespace {

// Plays a clerk's session through real mouse clicks and typed text, then compares what the windows
// show with what a second database connection reads. road() starts the application, resets one
// member by SQL, opens that member's window and hands the same window, connection and id to
// fund(), healthPlan() and personal(), in that order, because the later parts build on rows and
// settings the earlier ones leave. The small helpers reach widgets by object name and hold checks
// of their own. A failed check leaves only the function it stands in, so road() asks
// QTest::currentTestFailed() after each part before going on.
template <class T = QWidget>
T* find(QObject* in, const char* name)
{
    T* w = in ? in->findChild<T*>(QLatin1String(name)) : nullptr;
    // The null still goes back to the caller; the warning tells which name was missing, which a
    // bare failed check on a pointer would not.
    if (!w)
        qWarning() << "not found:" << name;
    return w;
}

/** The newest visible window of that name owned (at any depth) by owner. */
QWidget* dialog(QWidget* owner, const char* name)
{
    // Qt lists later children of one parent after earlier ones, so walking backwards meets the
    // newest dialog first. Hidden ones are passed over, because a closed dialog can stay in the
    // object tree until its deletion is processed.
    const QList<QWidget*> all = owner->findChildren<QWidget*>(QLatin1String(name));
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i]->isWindow() && all[i]->isVisible())
            return all[i];
    // Null also serves as the closing signal: callers wait with QTRY_VERIFY(!dialog(...)) until no
    // visible window of that name is left.
    return nullptr;
}

/** Types into a formatted box as the user does: focus in, the text, focus out (the box formats itself). */
void type(QWidget* w, const char* name, const QString& text)
{
    auto* box = find<QLineEdit>(w, name);
    QVERIFY(box);
    // The focus events are sent straight to the box, so its handlers run at once and do not depend
    // on the test window really holding the keyboard focus.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    // setText replaces the whole content in one go; no single keystrokes reach the box.
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Callers look for the opened dialog right after this returns, so it suits buttons whose handler
// shows a window without blocking until that window closes.
void click(QWidget* w, const char* button)
{
    auto* b = find<QAbstractButton>(w, button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Fires a menu entry without opening its menu. A disabled QAction emits nothing, so such a case
// shows only in the check that follows the call.
void trigger(QWidget* w, const char* action)
{
    auto* a = find<QAction>(w, action);
    QVERIFY(a);
    a->trigger();
}

/** The toolbar action with that key inside the named toolbar. */
void toolbar(QWidget* w, const char* bar, const char* key)
{
    // The bar is found first because one window can hold several toolbars with the same keys: the
    // fund window has "adicionar" in both Toolbar1 and Toolbar3.
    QWidget* b = find(w, bar);
    QVERIFY(b);
    for (QAction* a : b->actions())
        if (a->objectName() == QLatin1String(key) || a->data().toString() == QLatin1String(key)) {
            // Only the first action that matches, by object name or by its data, is fired.
            a->trigger();
            return;
        }
    QFAIL(key);
}

// Selects the first entry that begins with the text, ignoring case, so "C - " is enough to pick a
// code without knowing the description behind it. An absent entry fails with the text looked for.
void choose(QComboBox* box, const QString& text)
{
    QVERIFY(box);
    const int i = box->findText(text, Qt::MatchStartsWith);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

/** The next fund number as the rule gives it: the greatest whole number among the two columns, plus one. */
qint64 nextFundNumber(qv::db::Connection& c)
{
    // Starting from 0 makes the first number 1 when neither column holds a usable one.
    qint64 best = 0;
    // Both columns count because a member who left the fund keeps the number in
    // mutualidade_no_ant, and that number must not be drawn for somebody else.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT no_diverso1 FROM tbAssociados UNION ALL SELECT mutualidade_no_ant FROM tbAssociados"));
    for (; rs && !rs->EOF_(); rs->MoveNext()) {
        const QString t = rs->Value(0).toString().trimmed();
        // Null and blank values end up as empty text and are left out, as is text with any
        // character that is not a digit. With "7", "12A", null and " 41 " the numbers kept are 7
        // and 41, and the result is 42.
        bool ok = !t.isEmpty();
        for (QChar ch : t)
            ok = ok && ch.isDigit();
        if (ok)
            best = qMax(best, t.toLongLong());
    }
    return best + 1;
}

} // namespace

// QtTest runs road() once for each row that road_data() adds; the private methods are no slots, so
// they run only when road() calls them.
class TstFundHealthRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        // The action set here does nothing, which leaves the waiting and tidying after the main
        // window closes to road() itself.
        SetEndLauncherAction([] {});
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    // The order matters: fund() leaves the incomes of 2021 and 2022, which personal() counts on,
    // and healthPlan() switches the installation from the fund to the plan and clears the fund
    // number.
    void fund(QWidget* record, qv::db::Connection& c, qint64 id);
    void healthPlan(QWidget* record, qv::db::Connection& c, qint64 id, qv::test::ScopedPrompter& sp);
    void personal(QWidget* record, qv::db::Connection& c, qint64 id, qv::test::ScopedPrompter& sp);
};

void TstFundHealthRoad::road()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    bool passed = false;
    // True means the row has already run in a process of its own, so this one only passes on the
    // result. In that other process the call gives false and the road below is walked.
    if (qv::test::RunRowInOwnProcess(QStringLiteral("road"), backend, &passed)) {
        QVERIFY(passed);
        return;
    }
    // Locals are destroyed in reverse order, so the sandbox directories, declared first, outlive
    // the prompter, the recorder, the session and the connection.
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    qv::test::PreviewRecorder preview;
    if (pg)
        DropDemoDatabase();
    General launcherGeneral;
    RoadSession session;
    StartAndLogIn(launcherGeneral, sp, pg, &session);
    if (QTest::currentTestFailed())
        return;
    // A connection of the test's own shows what was really stored, not what the windows hold in
    // memory.
    qv::db::Connection c;
    QVERIFY2(c.Open(DemoValues(pg, session)), qPrintable(c.LastErrorText()));

    // "Associados" -> "Associados activos": the first member opens in the member window.
    QLabel* members = nullptr;
    // The menu captions share one object name, so the text tells them apart.
    for (QLabel* l : session.main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Associados"))
            members = l;
    QVERIFY(members);
    QTest::mouseClick(members, Qt::LeftButton);
    auto* tree = session.main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QVERIFY(tree && ClickNode(tree, QStringLiteral("#SQL4")));
    auto* list = session.main->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QVERIFY(list && list->model()->rowCount() > 0);
    // The list keeps the member's id in the user role of the first column; the opened window must
    // later report the same id in Contacto_ID.
    const qint64 id = list->model()->index(0, 0).data(Qt::UserRole).toLongLong();
    // The member as this road needs it: out of the fund and the plan, no incomes, benefits or family, open to
    // the administrators' group; a benefit type of the road's own.
    for (const QString& st : {QStringLiteral("UPDATE tbAssociados SET no_diverso1 = NULL, mutualidade_no_ant = NULL, mutualidade_activo = 0, "
                                             "seguro = 0 WHERE contacto_id = ?"),
                              QStringLiteral("DELETE FROM tbAssociados_Rendimentos WHERE contacto_id = ?"),
                              QStringLiteral("DELETE FROM tbAssociados_Beneficios WHERE contacto_id = ?"),
                              QStringLiteral("DELETE FROM tbAssociados_Quotas WHERE contacto_id = ?"),
                              QStringLiteral("DELETE FROM tbPlano_Saude_Familias WHERE socio_id = ?"),
                              QStringLiteral("DELETE FROM tbAssociados_Permitions WHERE contacto_id = ?"),
                              QStringLiteral("INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code) VALUES (?, '$00011111', '')")})
        QVERIFY2(c.Execute(st, {id}) >= 0, qPrintable(c.LastErrorText()));
    // The type's id is one above the greatest, or 1 in an empty table, so it cannot clash with an
    // existing type.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbAssociados_Beneficios_Tipos (tipo_id, descrit) "
                                     "SELECT COALESCE(MAX(tipo_id), 0) + 1, 'Benefício da estrada' FROM tbAssociados_Beneficios_Tipos")) == 1);
    // The installation shows the fund button and the "Diversos" menu (incomes, site access).
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbAssociados_Defs SET mutualidade = 1, show_rendimentos = 1")) >= 1);
    // The member is opened only now, after the rows above were changed, so that its window starts
    // from the reset state.
    const QRect at = list->visualRect(list->model()->index(0, 0));
    // An item view takes a double click only on the index pressed before it, hence the single
    // click first. Both go to the viewport, whose coordinates visualRect uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QWidget* record = VisibleWindow(QStringLiteral("frmInicial"));
    QVERIFY(record);
    QCOMPARE(record->property("Contacto_ID").toLongLong(), id);
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));

    fund(record, c, id);
    if (QTest::currentTestFailed())
        return;
    healthPlan(record, c, id, sp);
    if (QTest::currentTestFailed())
        return;
    personal(record, c, id, sp);
    if (QTest::currentTestFailed())
        return;

    // Both member cards in the preview, "(Segunda Via)" on the second alone.
    trigger(record, "mnImprimirCartaoAssociado");
    trigger(record, "mnImprimirCartaoAssociado2");
    QCOMPARE(preview.shown.size(), 2);
    const QString name = c.Scalar(QStringLiteral("SELECT nome_union FROM vwAssociados_Completos WHERE contacto_id = ?"), {id}).toString();
    QCOMPARE(preview.shown[0].item(QStringLiteral("Text2")).text, name);
    // An empty item name is how the recorder answers for a label that is not on the first card.
    QVERIFY(preview.shown[0].item(QStringLiteral("Label1")).name.isEmpty());
    QCOMPARE(preview.shown[1].item(QStringLiteral("Label1")).text, QStringLiteral("(Segunda Via)"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));

    // The pointer turns null when the window is destroyed, so the wait below covers a deletion
    // that comes later through the event loop.
    QPointer<QWidget> guard(record);
    sp.p.answer(qv::Mb::No); // nothing left unsaved to keep
    Toolbar(record, "btSair");
    QTRY_VERIFY(!guard);
    c.Close();
    sp.p.clear();
    sp.p.answer(qv::Mb::Yes);
    QPointer<QWidget> mainGuard(session.main);
    session.main->close();
    // Being hidden is enough here; the main window need not be destroyed.
    QTRY_VERIFY(!mainGuard || !mainGuard->isVisible());
    CloseLauncherWindows(pg);
}

void TstFundHealthRoad::fund(QWidget* record, qv::db::Connection& c, qint64 id)
{
    // A bound parameter can carry only a value, never a column name, so the name is put into the
    // text and the id alone is bound. Each call reads the database afresh.
    auto value = [&](const char* column) {
        return c.Scalar(QStringLiteral("SELECT %1 FROM tbAssociados WHERE contacto_id = ?").arg(QLatin1String(column)), {id});
    };
    // Worked out before the tick, since the tick itself may use the number up.
    const qint64 drawn = nextFundNumber(c);
    // Cleared first, so that the flag found set further down can only come from the tick.
    record->setProperty("prpAlteracoes", false);
    click(record, "FXMutualidade");
    QPointer<QWidget> m = dialog(record, "frmMutualidade");
    QVERIFY(m);
    auto* tick = find<QCheckBox>(m, "FXActivo");
    QVERIFY(tick && !tick->isChecked());
    QTest::mouseClick(tick, Qt::LeftButton);
    QCOMPARE(find<QLineEdit>(m, "FXMutualidade_No")->text(), QString::number(drawn));
    QCOMPARE(find<QLineEdit>(record, "FXNo_Diverso1")->text(), QString::number(drawn));
    QVERIFY(record->property("prpAlteracoes").toBool());

    for (int year : {2021, 2022, 2023}) {
        toolbar(m, "Toolbar3", "adicionar");
        QWidget* d = dialog(m, "frmRendimento");
        QVERIFY(d);
        find<QDateTimeEdit>(d, "FXData")->setDateTime(QDateTime(QDate(year, 1, 1), QTime(0, 0)));
        // Each year gives its own amounts: 2021 types 20210 and 21, 2023 types 20230 and 23. The
        // figures copied to the member therefore tell which year they came from.
        type(d, "FXRend1", QString::number(year * 10));
        type(d, "FXRend2", QString::number(year - 2000));
        click(d, "Command2");
        QTRY_VERIFY(!dialog(m, "frmRendimento"));
    }
    auto* incomes = find<QTreeWidget>(m, "ListView1");
    QCOMPARE(incomes->topLevelItemCount(), 3);
    QCOMPARE(value("rend1").toDouble(), 20230.0);
    // The third row is the income of 2023. Once it is gone the member must fall back to the newest
    // one left, 2022, with 20220 and 22.
    incomes->setCurrentItem(incomes->topLevelItem(2));
    toolbar(m, "Toolbar3", "remover");
    QCOMPARE(incomes->topLevelItemCount(), 2);
    QCOMPARE(value("rend1").toDouble(), 20220.0);
    QCOMPARE(value("rend2").toDouble(), 22.0);

    toolbar(m, "Toolbar1", "adicionar");
    QWidget* b = dialog(m, "frmBeneficio");
    QVERIFY(b);
    type(b, "FXPercentagem", QStringLiteral("25"));
    choose(find<QComboBox>(b, "FXTipo"), QStringLiteral("Benefício da estrada"));
    click(b, "Command2");
    QTRY_VERIFY(!dialog(m, "frmBeneficio"));
    // The box takes a percentage and the table keeps a fraction: 25 becomes 0.25.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT percentagem FROM tbAssociados_Beneficios WHERE contacto_id = ?"), {id}).toDouble(), 0.25);
    // A capital left blank must be stored as null, not as 0.
    QVERIFY(c.Scalar(QStringLiteral("SELECT capital FROM tbAssociados_Beneficios WHERE contacto_id = ?"), {id}).isNull());
    click(m, "Command2");
    QTRY_VERIFY(!m);
    // The member window has not been saved yet, so these values were written by the fund window
    // itself.
    QCOMPARE(value("mutualidade_activo").toInt(), 1);
    QCOMPARE(value("no_diverso1").toString(), QString::number(drawn));

    // Out and in again: the number comes back, none is drawn.
    click(record, "FXMutualidade");
    m = dialog(record, "frmMutualidade");
    QVERIFY(m);
    // The box was ticked, so this click clears it: the member leaves the fund.
    QTest::mouseClick(find<QCheckBox>(m, "FXActivo"), Qt::LeftButton);
    click(m, "Command2");
    QTRY_VERIFY(!m);
    // Leaving moves the number from no_diverso1 to mutualidade_no_ant, from where rejoining takes
    // it back.
    QVERIFY(value("no_diverso1").isNull());
    QCOMPARE(value("mutualidade_no_ant").toString(), QString::number(drawn));
    click(record, "FXMutualidade");
    m = dialog(record, "frmMutualidade");
    QVERIFY(m);
    QTest::mouseClick(find<QCheckBox>(m, "FXActivo"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>(m, "FXMutualidade_No")->text(), QString::number(drawn));
    click(m, "Command2");
    QTRY_VERIFY(!m);
    QCOMPARE(value("no_diverso1").toString(), QString::number(drawn));
    // The next free number is still just one above the drawn one; a second draw on rejoining would
    // have pushed it further.
    QCOMPARE(nextFundNumber(c), drawn + 1);
}

void TstFundHealthRoad::healthPlan(QWidget* record, qv::db::Connection& c, qint64 id, qv::test::ScopedPrompter& sp)
{
    // The member window keeps the drawn number: saved before anything else.
    sp.p.clear();
    Toolbar(record, "btGravar");
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    QVERIFY(!record->property("prpAlteracoes").toBool());
    // The same button now opens frmSeguro instead of frmMutualidade: this setting decides between
    // fund and plan.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbAssociados_Defs SET mutualidade = 2")) >= 1);
    // The plan uses the column that held the fund number, so it is emptied before the plan is
    // ticked.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso1 = NULL WHERE contacto_id = ?"), {id}) == 1);
    // Only quota types tied to the "seguro" column depend on the plan. MIN picks the same one on
    // every run and gives null, hence empty text, when there is none.
    const QString planType = c.Scalar(QStringLiteral("SELECT MIN(descrit) FROM tbAssociados_Quotas_Tipos WHERE campo_intervalo = 'seguro'")).toString();
    QVERIFY(!planType.isEmpty());
    // Fills in a quota for March 2024 and confirms it, without judging the outcome: the first call
    // must be refused and the second accepted.
    auto quota = [&] {
        auto* tabs = find<QTabBar>(record, "TabStrip1_Tabs");
        tabs->setCurrentIndex(4);
        toolbar(record, "Toolbar2", "criar");
        QWidget* q = dialog(record, "frmQuota");
        QVERIFY(q);
        choose(find<QComboBox>(q, "FXTipo_ID"), planType);
        type(q, "FXAno", QStringLiteral("2024"));
        type(q, "FXMes", QStringLiteral("3"));
        type(q, "FXValor", QStringLiteral("5"));
        click(q, "Command1");
    };
    const qint64 quotas = Count(c, QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE contacto_id = ?"), {id});
    sp.p.clear();
    quota();
    // value(0) yields empty text when no message came, so a missing refusal fails the comparison
    // instead of reading past the end of the list.
    QCOMPARE(sp.p.messages().value(0), QStringLiteral("O associado não está inscrito no plano de saude."));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE contacto_id = ?"), {id}), quotas);
    // The refused quota window may still be open; it is left through its other button so that the
    // second attempt starts with a new one.
    if (QWidget* q = dialog(record, "frmQuota"))
        click(q, "Command2");
    QTRY_VERIFY(!dialog(record, "frmQuota"));

    click(record, "FXMutualidade");
    QPointer<QWidget> s = dialog(record, "frmSeguro");
    QVERIFY(s);
    QTest::mouseClick(find<QCheckBox>(s, "FXActivo"), Qt::LeftButton);
    const QDate today = QDate::currentDate();
    // One day of tolerance covers a run across midnight: a date set at 23:59 and compared a minute
    // later is one day away from today.
    QVERIFY(qAbs(find<QDateTimeEdit>(s, "FXData")->date().daysTo(today)) <= 1);
    QVERIFY(qAbs(find<QDateTimeEdit>(s, "FXData_Carencia")->date().daysTo(today)) <= 1);
    auto* family = find<QTreeWidget>(s, "ListView2");
    auto add = [&](const QString& nome, const QString& code) {
        toolbar(s, "Toolbar1", "adicionar");
        QWidget* r = dialog(s, "frmFamilias_record");
        QVERIFY(r);
        find<QLineEdit>(r, "FXNome")->setText(nome);
        choose(find<QComboBox>(r, "FXCodABC"), code + QStringLiteral(" - "));
        find<QComboBox>(r, "FXSexo")->setCurrentIndex(0);
        find<QDateTimeEdit>(r, "FXData_Nascimento")->setDateTime(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
        click(r, "Command1");
        // A refused entry keeps its window open, so on a timeout the failure carries the messages
        // shown.
        QTRY_VERIFY2(!dialog(s, "frmFamilias_record"), qPrintable(Messages(sp)));
    };
    add(QStringLiteral("Rui Filho"), QStringLiteral("C"));
    // The entry just added must become the current row, wherever the list places it.
    QCOMPARE(family->currentItem()->text(0), QStringLiteral("Rui Filho"));
    add(QStringLiteral("Eva Cônjuge"), QStringLiteral("B"));
    QCOMPARE(family->currentItem()->text(0), QStringLiteral("Eva Cônjuge"));
    // A movement of the member on code C keeps Rui; Eva goes.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbPlano_Saude_Movimentos (socio_id, codABC) VALUES (?, 'C')"), {id}) == 1);
    // Looks the person up by name, so nothing here depends on the order of the rows.
    auto select = [&](const QString& nome) {
        for (int i = 0; i < family->topLevelItemCount(); ++i)
            if (family->topLevelItem(i)->text(0) == nome)
                family->setCurrentItem(family->topLevelItem(i));
    };
    select(QStringLiteral("Rui Filho"));
    sp.p.clear();
    toolbar(s, "Toolbar1", "remover");
    QVERIFY2(sp.p.messages().contains(QStringLiteral("Não é possível remover este familiar porque tem lançamentos associados.")),
             qPrintable(Messages(sp)));
    select(QStringLiteral("Eva Cônjuge"));
    toolbar(s, "Toolbar1", "remover");
    // Counted after both attempts: two were added, Rui's removal was refused and Eva's went
    // through, which leaves one.
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbPlano_Saude_Familias WHERE socio_id = ?"), {id}), 1);
    click(s, "Command2");
    QTRY_VERIFY(!s);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT seguro FROM tbAssociados WHERE contacto_id = ?"), {id}).toInt(), 1);
    // The plan stores a plain "1" where the fund kept its number, and the member window shows it
    // as "Sim".
    QCOMPARE(c.Scalar(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = ?"), {id}).toString(), QStringLiteral("1"));
    QCOMPARE(find<QLineEdit>(record, "FXNo_Diverso1")->text(), QStringLiteral("Sim"));

    sp.p.clear();
    // The very quota refused before must now pass without a message and add exactly one row.
    quota();
    QTRY_VERIFY(!dialog(record, "frmQuota"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE contacto_id = ?"), {id}), quotas + 1);
}

void TstFundHealthRoad::personal(QWidget* record, qv::db::Connection& c, qint64 id, qv::test::ScopedPrompter& sp)
{
    auto value = [&](const char* column) {
        return c.Scalar(QStringLiteral("SELECT %1 FROM tbAssociados WHERE contacto_id = ?").arg(QLatin1String(column)), {id});
    };
    // Old messages are cleared first, so only those of this save can fail the check.
    auto save = [&] {
        sp.p.clear();
        Toolbar(record, "btGravar");
        QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    };
    // The income history from the menu: one more year, the newest copied; the member save keeps it.
    trigger(record, "mnRendimentos");
    QPointer<QWidget> h = dialog(record, "frmRendimentos");
    QVERIFY2(h, qPrintable(Messages(sp)));
    toolbar(h, "Toolbar3", "adicionar");
    QWidget* d = dialog(h, "frmRendimento");
    QVERIFY(d);
    find<QDateTimeEdit>(d, "FXData")->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // Less than the 20220 copied earlier on purpose of the check: the member must take the newest
    // income by date, not the greatest.
    type(d, "FXRend1", QStringLiteral("1500"));
    type(d, "FXRend2", QStringLiteral("15"));
    click(d, "Command2");
    QTRY_VERIFY(!dialog(h, "frmRendimento"));
    // Two incomes are left from fund(), 2021 and 2022, and 2024 makes three.
    QCOMPARE(find<QTreeWidget>(h, "ListView1")->topLevelItemCount(), 3);
    click(h, "Command1");
    QTRY_VERIFY(!h);
    // The value is read after the save, which shows that the open member window does not write an
    // older income back over the copied one.
    save();
    QCOMPARE(value("rend1").toDouble(), 1500.0);

    // The site credentials: a login and a generated password, stored trimmed, kept by the member save.
    trigger(record, "mnSite");
    QPointer<QWidget> site = dialog(record, "frmSite");
    QVERIFY(site);
    find<QLineEdit>(site, "FXSite_Username")->setText(QStringLiteral("  socio.estrada  "));
    click(site, "Command3");
    // Read while the window is still open, because the box goes away with it.
    const QString password = find<QLineEdit>(site, "FXSite_Password")->text();
    QVERIFY(!password.isEmpty());
    click(site, "Command2");
    QTRY_VERIFY(!site);
    save();
    QCOMPARE(value("site_username").toString(), QStringLiteral("socio.estrada"));
    QCOMPARE(value("site_password").toString(), password);

    // The labour situation: a new one with its date; the member window shows it and the save keeps it.
    const qint32 situation = c.Scalar(QStringLiteral("SELECT MIN(situacao_laboral_id) FROM tbAssociados_Situacoes_Laborais "
                                                     "WHERE need_causa = 0 AND situacao_laboral_id <> COALESCE((SELECT situacao_laboral_id "
                                                     "FROM tbAssociados WHERE contacto_id = ?), -1)"),
                                      {id})
                                 .toInt();
    // The query looks for a situation that needs no cause and differs from the present one, so
    // that the change is a real one. COALESCE turns a missing situation into -1, since a
    // comparison with null would drop every row. No match gives null, read as 0, and stops here.
    QVERIFY(situation > 0);
    const QString situationText =
        c.Scalar(QStringLiteral("SELECT descrit FROM tbAssociados_Situacoes_Laborais WHERE situacao_laboral_id = ?"), {situation}).toString();
    auto* tabs = find<QTabBar>(record, "TabStrip1_Tabs");
    // Turns the tabs one by one until the button can be seen, so its page need not be known by
    // number.
    for (int t = 0; t < tabs->count() && !find(record, "FXSituacao_Laboral")->isVisible(); ++t)
        tabs->setCurrentIndex(t);
    click(record, "FXSituacao_Laboral");
    QPointer<QWidget> labour = dialog(record, "frmSituacao_Laboral");
    QVERIFY2(labour, qPrintable(Messages(sp)));
    choose(find<QComboBox>(labour, "FXSituacao_Laboral_ID"), situationText);
    find<QDateTimeEdit>(labour, "FXData")->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    click(labour, "Command2");
    QTRY_VERIFY2(!labour, qPrintable(Messages(sp)));
    // Stored by the dialog itself, before any member save; the cleared flag below confirms that
    // nothing is left pending.
    QCOMPARE(value("situacao_laboral_id").toInt(), situation);
    QVERIFY(!record->property("prpAlteracoes").toBool());
    save();
    // Checked again because a save from the open window could have put the former situation back.
    QCOMPARE(value("situacao_laboral_id").toInt(), situation);
    QCOMPARE(value("data_situacao_laboral").toDate(), QDate(2024, 6, 1));
}

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(TstFundHealthRoad)
#include "tst_fund_health_road.moc"
