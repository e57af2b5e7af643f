// Users, groups and policies as the administrator meets them in the console, on each backend: a new
// account through the account editor and the password dialog, its groups through the picker, its
// password changed, a new group, the policy editor, and the deletions; then the file permission dialog.
#include "backroomforms.h"
#include "capturereporter.h"
#include "components.h"
#include "console.h"
#include "dataenv.h"
#include "frmadmin.h"
#include "logins.h"
#include "modcheckpermissions.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "outsideviews.h"
#include "securitycommands.h"
#include "securitypicker.h"
#include "securitystore.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QFrame>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using qv::backroom::frmAdmin;

namespace {

/** The picker double: hands back the codes the test set. */
class PickerDouble : public QObject {
    Q_OBJECT
public:
    // Static because the registered factory makes a new double each time; the test sets the list
    // before the editor has created its picker.
    static QStringList& next()
    {
        static QStringList n;
        return n;
    }
    // Both calls hand back the same list whatever the kind, so a test must set next() afresh
    // before each use of the picker.
    Q_INVOKABLE QStringList PickUsers(QObject*) { return next(); }
    Q_INVOKABLE QStringList PickGroups(QObject*) { return next(); }
};

// Hidden windows are passed over, so an editor that was closed but not yet deleted does not match
// a later one with the same name.
QWidget* shown(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

/** Runs fn on the window named name once it shows (from inside the editor's wait). */
void whenShown(const QString& name, std::function<void(QWidget*)> fn)
{
    // Polls every 10 ms from whichever event loop is running, including the nested one of a modal
    // window. If the window never shows, fn never runs and nothing fails here, so callers set a
    // flag in fn and check it afterwards.
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, t, [t, name, fn] {
        if (QWidget* w = shown(name)) {
            // Stopped before fn runs, because fn may open another window and wait in it; a live
            // timer would fire there and call fn again. deleteLater is used since this is the
            // timer's own slot.
            t->stop();
            t->deleteLater();
            fn(w);
        }
    });
    t->start();
}

// Searches the whole tree below w by type and objectName and gives null when nothing matches. The
// helpers below use the result unchecked, so the names in the tests must be those of the forms.
template <class T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// Returns only when the button's slots are done, including any modal window they open, so handlers
// for such a window must be set first. A disabled button ignores the click.
void click(QWidget* w, const char* button) { child<QPushButton>(w, button)->click(); }

void tool(QWidget* w, const char* bar, const char* key)
{
    child<QToolBar>(w, bar)->findChild<QAction*>(QLatin1String(key))->trigger();
}

// setText replaces the whole content and emits textChanged but not textEdited, unlike real typing.
void type(QWidget* w, const char* box, const QString& text) { child<QLineEdit>(w, box)->setText(text); }

// Rows are found by the key kept in column 0's user data, not by their text, which changes with
// the primary mark. Without a match the current row stays as it was.
void selectRow(QWidget* w, const QString& key)
{
    auto* l = child<QTreeWidget>(w, "ListView1");
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            l->setCurrentItem(l->topLevelItem(i));
}

/** Whether the box shows the button face behind its text. */
bool buttonFace(QWidget* w, const char* box)
{
    // The forms show a locked field by giving it the button colour as its background, so the two
    // palette colours are compared rather than a fixed colour.
    const QPalette p = child<QLineEdit>(w, box)->palette();
    return p.color(QPalette::Base) == p.color(QPalette::Button);
}

// Gives the first column in the list's own order; tests sort the result where the rows come from a
// read without an order.
QStringList rowTexts(QWidget* w)
{
    QStringList out;
    auto* l = child<QTreeWidget>(w, "ListView1");
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(0);
    return out;
}

// Works through a real mouse click, so the tree's own selection handling runs. A failed check in a
// helper returns from the helper only; the calling test goes on.
void clickNode(frmAdmin* a, const QString& key)
{
    QTreeView* t = a->TreeView1();
    const QModelIndex i = a->console().tree().IndexOf(key);
    QVERIFY2(i.isValid(), qPrintable(key));
    // Every ancestor is expanded first, since an item under a collapsed parent has no visible
    // rectangle to click.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        t->expand(p);
    t->scrollTo(i);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
    QCOMPARE(a->SelectedTreeKey(), key);
}

/** A right click on the row with that text ("" below the rows), choosing entry from the pop-up. */
void rightClick(frmAdmin* a, const QString& text, const QString& entry)
{
    // Stands in for running the pop-up, which would otherwise wait for a choice. The entry is
    // triggered only when enabled and visible, so a wrongly disabled one shows as a missing effect
    // later in the test.
    a->popupExec = [&](QMenu*) {
        if (QAction* e = a->Entry(entry); e && e->isEnabled() && e->isVisible())
            e->trigger();
    };
    QTreeView* l = a->ListView1();
    // The default point lies 4 pixels above the viewport's bottom edge, which is below the rows as
    // long as the list does not fill the view.
    QPoint at(10, l->viewport()->height() - 4);
    if (!text.isEmpty()) {
        const int row = a->console().list().FindText(text);
        QVERIFY2(row >= 0, qPrintable(text));
        const QModelIndex i = a->console().list().index(row, 0);
        l->scrollTo(i);
        at = l->visualRect(i).center();
    }
    QTest::mouseClick(l->viewport(), Qt::RightButton, {}, at);
    // The handler holds references to this call's arguments, so it must not outlive the call.
    a->popupExec = nullptr;
}

/** The older search server's double: picks the contact the test set. */
class SearchDouble : public QObject {
    Q_OBJECT
public:
    // The contact id to hand back, shared by every instance for the same reason as the picker's
    // list.
    static qint64& next()
    {
        static qint64 n = 0;
        return n;
    }
    Q_INVOKABLE bool Login(const QString&, const QString&) { return true; }
    Q_INVOKABLE QVariant Pesquisar(const QVariant& Key, const QVariant&, const QVariant& = {}, const QVariant& = {}, const QVariant& = {},
                                   const QVariant& = {}, const QVariant& = {})
    {
        // Only the key "CCC01" yields the chosen contact; any other gives 0, so an editor
        // searching with a different key cannot link the contact the test expects.
        return Key.toString() == QLatin1String("CCC01") ? next() : 0;
    }
};

/** QvFinder.General as the search stand-in calls it. */
class FinderDouble : public QObject {
    Q_OBJECT
public:
    // One log for every instance, in call order, so a test can check that Login came before the
    // search.
    static QStringList& calls()
    {
        static QStringList c;
        return c;
    }
    Q_INVOKABLE bool Login(const QString& u, const QString&) { calls() << QStringLiteral("Login:") + u; return true; }
    Q_INVOKABLE QVariant OpenSearch(QVariant& RegistryEntry, QVariant& overRegisto, QVariant&, QVariant&, QVariant&, QVariant&,
                                    QVariant&, QObject*, qint32, qint32, qint32)
    {
        // Records the key and the second argument as 0 or 1: key "CCC01" with false gives
        // "OpenSearch:CCC01:0". The fixed answer 7 lets the test see that the result is passed
        // through unchanged.
        calls() << QStringLiteral("OpenSearch:%1:%2").arg(RegistryEntry.toString()).arg(overRegisto.toBool());
        return 7;
    }
};

/** QvContacts.General as the account editor calls it: the record closes at once and calls back. */
class ContactRecordDouble : public QObject {
    Q_OBJECT
public:
    static QStringList& calls()
    {
        static QStringList c;
        return c;
    }
    Q_INVOKABLE bool Login(QString& User, QString&) { calls() << QStringLiteral("Login:") + User; return true; }
    // Logs the key and whether a real recordset came with it, as 1 or 0, then calls the editor
    // back before returning. RemoteKey is found by name at run time, so its parameters must stay
    // two QVariants.
    Q_INVOKABLE void Registo(QVariant& tRs, QVariant& PKey, QVariant&, QVariant&, QObject* Caller)
    {
        calls() << QStringLiteral("Registo:") + PKey.toString() + QLatin1Char(':') + QString::number(tRs.value<qv::db::RecordsetPtr>() != nullptr);
        QMetaObject::invokeMethod(Caller, "RemoteKey", Q_ARG(QVariant, PKey), Q_ARG(QVariant, QVariant()));
    }
};

} // namespace

// Drives the real windows against a database and checks the result by reading the tables directly.
// Only the picker, the search and the contact record are replaced by doubles; the tests with a
// _data slot run once for each backend.
class TstSecurityRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The doubles are registered before the security module registers its own classes:
    // RegisterUserGroupPicker, for one, leaves an identity alone when a class already holds it.
    void initTestCase()
    {
        CaptureReporter::install();
        qv::Components::RegisterClass(qv::security::PickerClassId, [] { return new PickerDouble; });
        qv::Components::RegisterClass(QStringLiteral("QvSearchServer.General"), [] { return new SearchDouble; });
        qv::security::RegisterSecurity();
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();
    void accountEditor_data() { qv::test::AddBackendRows(); }
    void accountEditor();
    void groupEditor_data() { qv::test::AddBackendRows(); }
    void groupEditor();
    void outsideComponents();
    void filePermissions();
};

// One continuous run in which each stage builds on the rows left by those before: the account gets
// "&0041", the new group "$0003", the policy then lists both, and the deletions take them out
// again. Moving a stage changes the codes and texts expected later.
void TstSecurityRoad::road()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::test::ScopedPrompter sp;
    qv::test::ProgressRecorder progress;
    qv::db::Connection& c = db.connection();
    // The forms reach the database through this shared pointer, not through an argument. It points
    // into the local db, so it is set back to null before the test ends.
    Data::SetSqlServer(&c);
    // Reads the tables behind the console's back, so a check does not depend on what the windows
    // show.
    auto scalar = [&](const QString& sql, const QVariantList& p = {}) { return c.Scalar(sql, p); };
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"),
                                    QStringLiteral("dtInitialCatalog"), db.values().initialCatalog);
    // Two groups of the fixture's, each with a policy of its own.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0050', 'Vendas')")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#0900', 'Vendas', '$0050')")) >= 0);
    // "$0002" is the fixture's group Colaboradores, which the new account joins later as an
    // ordinary member.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#0901', 'Equipa', '$0002')")) >= 0);
    // The counter holds the next number to give: 41 makes the new account "&0041" and leaves 42.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContadores SET contador = 41 WHERE nome = 'user_id'")) >= 0);
    auto& session = qv::console::BackroomSession::instance();
    // The session is filled in directly, so no sign-in window is needed.
    session.LoggedIn = true;
    session.CurrentUser = QStringLiteral("sa");
    // PostgreSQL roles belong to the whole server and not to one database, so a fixed name could
    // clash with another run's; the other backend can use a plain one.
    const QString login = backend == QLatin1String("postgres") ? qv::test::UniqueName(QStringLiteral("marta")) : QStringLiteral("marta");

    frmAdmin a;
    a.Load();
    a.show();
    // The mouse clicks below need real item positions, which exist only once the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    clickNode(&a, QStringLiteral("t_users"));
    QCOMPARE(a.console().list().Columns().at(0).caption, QStringLiteral("Login"));
    QVERIFY(a.console().list().FindText(QStringLiteral("sa")) >= 0);

    // "Novo Login": an empty login, confirmations differing in case or by a blank, the close box, an empty
    // password.
    bool passwordChecks = false, editorSeen = false, groupsSeen = false;
    // Set before the right click further down, which does not return until the editor is finished;
    // everything in this handler runs inside that wait.
    whenShown(QStringLiteral("frmUser"), [&](QWidget* u) {
        editorSeen = true;
        QCOMPARE(u->windowTitle(), QStringLiteral("Novo Utilizador"));
        QCOMPARE(child<QTabBar>(u, "TabStrip1")->count(), 1);
        // The console is disabled while the editor is open; the check after the right click sees
        // it enabled again.
        QVERIFY(!a.isEnabled());
        click(u, "Command1");
        QCOMPARE(sp.p.messages().last(), qv::security::Msg::LoginEmpty);
        type(u, "FXLogin", login);
        // The password handlers are nested in the same way: each is set just before the toolbar
        // action that opens the dialog, and the action returns once the dialog is closed.
        whenShown(QStringLiteral("frmUserPassword"), [&](QWidget* d) {
            type(d, "Text2", QStringLiteral("Segredo-1"));
            QCOMPARE(child<QLineEdit>(d, "Text2")->displayText(), QStringLiteral("*********"));
            for (const QString& confirmation : {QStringLiteral("segredo-1"), QStringLiteral("Segredo-1 ")}) {
                type(d, "Text3", confirmation);
                click(d, "Command1");
                QCOMPARE(sp.p.messages().last(), QStringLiteral("A nova palavra-passe e a confirmação da mesma não coincidem."));
                // A mismatch leaves the dialog open, which is why the loop can try the second
                // confirmation in the same window.
                QVERIFY(d->isVisible());
            }
            d->close();
            QVERIFY(!d->isVisible());
            // The close box counts as cancelling here, unlike a confirmed dialog, whose Cancelar
            // is false.
            QVERIFY(d->property("Cancelar").toBool());
        });
        tool(u, "Toolbar1", "Password");
        // Two empty new entries agree: the dialog ends as confirmed, without a message of its own.
        whenShown(QStringLiteral("frmUserPassword"), [&](QWidget* d) {
            // The number of messages is compared, since the last message alone could not show that
            // nothing new was said.
            const qsizetype before = sp.p.messages().size();
            click(d, "Command1");
            QVERIFY(!d->isVisible());
            QVERIFY(!d->property("Cancelar").toBool());
            QCOMPARE(sp.p.messages().size(), before);
        });
        tool(u, "Toolbar1", "Password");
        // Without a password the account is refused and nothing is created.
        click(u, "Command1");
        QCOMPARE(sp.p.messages().last(), qv::security::Msg::PasswordEmpty);
        QVERIFY(u->isVisible());
        whenShown(QStringLiteral("frmUserPassword"), [&](QWidget* d) {
            type(d, "Text2", QStringLiteral("Segredo-1"));
            type(d, "Text3", QStringLiteral("Segredo-1"));
            click(d, "Command1");
            passwordChecks = true;
        });
        tool(u, "Toolbar1", "Password");
        // Yes to the groups question: the new account opens on "Membro de ...".
        sp.p.answer(qv::Mb::Yes);
        // The reopened account has the same window name as the editor now on screen, so this finds
        // the right one only because the first is no longer visible by then.
        whenShown(QStringLiteral("frmUser"), [&](QWidget* g) {
            groupsSeen = true;
            QCOMPARE(child<QTabBar>(g, "TabStrip1")->currentIndex(), 1);
            // Three picks cover three cases: the first group added to an empty list becomes
            // primary, the second is ordinary, and the unknown "$9999" adds no row.
            PickerDouble::next() = {QStringLiteral("#$0050"), QStringLiteral("#$0002"), QStringLiteral("#$9999")};
            tool(g, "Toolbar2", "Adicionar");
            QCOMPARE(rowTexts(g), (QStringList{"Vendas (primário)", "Colaboradores"}));
            click(g, "Command1");
        });
        click(u, "Command1");
    });
    rightClick(&a, QString(), QStringLiteral("mnLoginNovo"));
    // Without these flags a window that never opened would skip its checks silently.
    QVERIFY(editorSeen && passwordChecks && groupsSeen);
    QVERIFY(a.isEnabled());
    // Proves that the login itself was made with the password typed, not just the tbUsers row.
    QVERIFY(qv::db::Logins::Check(c.Values(), login, QStringLiteral("Segredo-1")));
    // The id is numbered by the database, so it is looked up by login and kept for the checks
    // after the deletion, when the row is gone.
    const qint64 id = scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE descrit = ?"), {login}).toLongLong();
    QCOMPARE(scalar(QStringLiteral("SELECT code FROM tbUsers WHERE user_id = ?"), {id}).toString(), QStringLiteral("&0041"));
    QCOMPARE(scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'user_id'")).toInt(), 42);
    QCOMPARE(a.console().list().Cell(a.console().list().FindText(login), 1), QStringLiteral(" ")); // no contact
    // The marks seen in the editor must reach the links: predef 1 for "$0050", listed as primary,
    // and 0 for "$0002".
    QCOMPARE(scalar(QStringLiteral("SELECT l.predef FROM tbGroups_Users_Links l JOIN tbGroups g ON g.group_id = l.group_id "
                                   "WHERE l.user_id = ? AND g.code = '$0050'"), {id}).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT l.predef FROM tbGroups_Users_Links l JOIN tbGroups g ON g.group_id = l.group_id "
                                   "WHERE l.user_id = ? AND g.code = '$0002'"), {id}).toInt(), 0);
    // Membership alone gives a policy, primary or not: #0900 comes through "$0050" and #0901
    // through "$0002". The other two list neither her code nor one of her groups.
    for (const auto& [policy, held] : QList<QPair<QString, bool>>{{"#0900", true}, {"#0901", true}, {"#0001", false}, {"#0002", false}})
        QCOMPARE(modCheckPermissions::CheckSecurityPolicy(c, login, policy), held);

    // "Alterar Palavra-Passe": an empty new one or a wrong old one leaves the old one; the right one changes it.
    auto changePassword = [&](const QString& old, const QString& now) {
        whenShown(QStringLiteral("frmUserPassword"), [=](QWidget* d) {
            type(d, "Text1", old);
            type(d, "Text2", now);
            type(d, "Text3", now);
            click(d, "Command1");
        });
        rightClick(&a, login, QStringLiteral("mnLoginPassword"));
    };
    // An empty new password is refused with its reason.
    changePassword(QStringLiteral("Segredo-1"), QString());
    QCOMPARE(sp.p.messages().last(), qv::security::Msg::PasswordEmpty);
    QVERIFY(qv::db::Logins::Check(c.Values(), login, QStringLiteral("Segredo-1")));
    // The new password is valid here, so only the wrong old one can cause the refusal; the check
    // that follows shows the login untouched.
    changePassword(QStringLiteral("errada"), QStringLiteral("Segredo-2"));
    QCOMPARE(sp.p.messages().last(), qv::security::Msg::WrongOldPassword);
    QVERIFY(qv::db::Logins::Check(c.Values(), login, QStringLiteral("Segredo-1")));
    changePassword(QStringLiteral("Segredo-1"), QStringLiteral("Segredo-2"));
    QCOMPARE(sp.p.messages().last(), qv::security::Msg::PasswordChanged);
    QVERIFY(qv::db::Logins::Check(c.Values(), login, QStringLiteral("Segredo-2")));

    // "&Novo Grupo": a name differing in case from another is refused; the code comes from the counter.
    clickNode(&a, QStringLiteral("t_grupos"));
    bool groupSeen = false;
    whenShown(QStringLiteral("frmGroup"), [&](QWidget* g) {
        groupSeen = true;
        // The group Colaboradores exists already; the editor stays open after the refusal, so the
        // next name is typed in the same window.
        type(g, "FXDescrit", QStringLiteral("COLABORADORES"));
        click(g, "Command1");
        QCOMPARE(sp.p.messages().last(), qv::security::Msg::GroupExists);
        type(g, "FXDescrit", QStringLiteral("Auditores"));
        // Queued ahead of the click that asks; no handler is waiting here for a further window.
        sp.p.answer(qv::Mb::No);
        click(g, "Command1");
    });
    rightClick(&a, QString(), QStringLiteral("mnGroupsNovo"));
    QVERIFY(groupSeen);
    // The counter stood at 3, giving "$0003" and leaving 4. The refused first attempt used up no
    // number.
    QCOMPARE(scalar(QStringLiteral("SELECT code FROM tbGroups WHERE descrit = 'Auditores'")).toString(), QStringLiteral("$0003"));
    QCOMPARE(scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'group_id'")).toInt(), 4);
    QVERIFY(a.console().list().FindText(QStringLiteral("Auditores")) >= 0);

    // The policy editor: the group added, "$0001" kept, the holders saved in the order of their texts.
    clickNode(&a, QStringLiteral("t_politicas"));
    whenShown(QStringLiteral("frmPoliticaS"), [&](QWidget* p) {
        // "$0001" is already a holder of this policy, so picking it again must not list it twice.
        PickerDouble::next() = {QStringLiteral("#$0003"), QStringLiteral("#$0001")};
        tool(p, "Toolbar2", "AdicionarGrupo");
        PickerDouble::next() = {QStringLiteral("#&0041")};
        tool(p, "Toolbar2", "AdicionarUser");
        // The account has no contact, so its text is the login followed by a blank, as UserRowText
        // builds it.
        QCOMPARE(rowTexts(p), (QStringList{"Administradores", "Auditores", login + QLatin1Char(' ')}));
        QVERIFY(buttonFace(p, "FXDescrit") && buttonFace(p, "FXCode") && !buttonFace(p, "FXDescrit2"));
        // The administrators' group may not be taken out of this policy; the refusal keeps its
        // row, as the saved text below shows.
        selectRow(p, QStringLiteral("#$0001"));
        tool(p, "Toolbar2", "Remover");
        QCOMPARE(sp.p.messages().last(), QStringLiteral("Não pode remover o Grupo de Administradores desta politica de Segurança."));
        type(p, "FXDescrit2", QStringLiteral("Contas"));
        click(p, "Command1");
    });
    rightClick(&a, QStringLiteral("Utilizadores"), QStringLiteral("mnPoliciesPropriedades"));
    // Three entries of five characters without a separator, in the order of the texts
    // Administradores, Auditores and the login; the order in which they were picked plays no part.
    QCOMPARE(scalar(QStringLiteral("SELECT users_groups FROM tbSecurityPolicies WHERE code = '#0001'")).toString(),
             QStringLiteral("$0001$0003&0041"));
    QCOMPARE(a.console().list().Cell(a.console().list().FindText(QStringLiteral("Utilizadores")), 1), QStringLiteral("Contas"));
    // Now the new user holds "#0001" (but not "#0002"): the policy editor refuses her save.
    session.CurrentUser = login;
    whenShown(QStringLiteral("frmPoliticaS"), [&](QWidget* p) {
        click(p, "Command1");
        QVERIFY(sp.p.messages().last().startsWith(QStringLiteral("Não tem permissões para alterar as políticas de segurança")));
        QVERIFY(p->isVisible());
        // The refusal leaves the editor open, so it must be cancelled here or the right click
        // would never return.
        click(p, "Command2");
    });
    rightClick(&a, QStringLiteral("Utilizadores"), QStringLiteral("mnPoliciesPropriedades"));
    // Her own password: the sign-in password follows a change, and only a change.
    clickNode(&a, QStringLiteral("t_users"));
    // A marker value: it must survive the failed change and be replaced after the good one.
    session.CurrentPassword = QStringLiteral("antes");
    changePassword(QStringLiteral("errada"), QStringLiteral("Segredo-3"));
    QCOMPARE(session.CurrentPassword, QStringLiteral("antes"));
    changePassword(QStringLiteral("Segredo-2"), QStringLiteral("Segredo-3"));
    // The session keeps the encoded form of the password, not the typed text.
    QCOMPARE(session.CurrentPassword, modEncriptSerial::EncriptSerial(QStringLiteral("Segredo-3")));
    // Back to the system account, so that the deletions below are not judged by her rights.
    session.CurrentUser = QStringLiteral("sa");

    // Deleting the group takes its code out of every policy and its links.
    clickNode(&a, QStringLiteral("t_grupos"));
    // Confirms the deletion; queued first because the question is asked inside the right click.
    sp.p.answer(qv::Mb::Yes);
    rightClick(&a, QStringLiteral("Auditores"), QStringLiteral("mnGroupsApagar"));
    // "$0001$0003&0041" loses only its middle entry: the codes on either side close up and keep
    // their order.
    QCOMPARE(scalar(QStringLiteral("SELECT users_groups FROM tbSecurityPolicies WHERE code = '#0001'")).toString(), QStringLiteral("$0001&0041"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups WHERE descrit = 'Auditores'")).toInt(), 0);
    // FindText gives -1 when no row has the text, so the list on screen was refreshed as well as
    // the table.
    QCOMPARE(a.console().list().FindText(QStringLiteral("Auditores")), -1);
    rightClick(&a, QStringLiteral("Administradores"), QStringLiteral("mnGroupsApagar"));
    QCOMPARE(sp.p.messages().last(), QStringLiteral("Não é possível apagar este grupo. É um grupo criado pelo sistema."));

    // Deleting the user: policy entries, links, row and login; "sa" is refused.
    clickNode(&a, QStringLiteral("t_users"));
    rightClick(&a, QStringLiteral("sa"), QStringLiteral("mnLoginApagar"));
    QCOMPARE(sp.p.messages().last(), QStringLiteral("Não é possível apagar esta conta. É um utilizador de sistema."));
    sp.p.answer(qv::Mb::Yes);
    rightClick(&a, login, QStringLiteral("mnLoginApagar"));
    // "$0001&0041" loses "&0041", leaving the administrators alone.
    QCOMPARE(scalar(QStringLiteral("SELECT users_groups FROM tbSecurityPolicies WHERE code = '#0001'")).toString(), QStringLiteral("$0001"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links WHERE user_id = ?"), {id}).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbUsers WHERE user_id = ?"), {id}).toInt(), 0);
    // The login is kept by the server apart from the tbUsers row, so its removal is checked
    // separately.
    QVERIFY(!qv::db::Logins::Exists(c, login));
    QCOMPARE(a.console().list().FindText(login), -1);
    QCOMPARE(progress.runs().size(), 2);
    // The refusals above are messages for the user; none of them may also have been reported as an
    // error.
    QVERIFY(CaptureReporter::reports().isEmpty());
    Data::SetSqlServer(nullptr);
}

// The account editor on an existing account: its opening, the group commands, the contact link, the
// save of exactly what it shows; a cancelled editor on the groups tab; an account without contact.
void TstSecurityRoad::accountEditor()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::test::ScopedPrompter sp;
    qv::db::Connection& c = db.connection();
    Data::SetSqlServer(&c);
    qv::console::BackroomSession::instance().CurrentUser = QStringLiteral("sa");
    // The check returns from the lambda only, so a failed statement marks the test as failed but
    // does not stop it.
    auto exec = [&](const QString& sql) { QVERIFY2(c.Execute(sql) >= 0, qPrintable(sql + c.LastErrorText())); };
    // Ids are given by hand as the highest plus one. With a highest id of 50, Joana gets 51 and
    // the nameless contact 52, which is why nameless can be computed as joana + 1.
    exec(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union) SELECT MAX(contacto_id) + 1, 'Joana Lopes' FROM tbContactos"));
    exec(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union) SELECT MAX(contacto_id) + 1, NULL FROM tbContactos"));
    const qint64 joana = c.Scalar(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE nome_union = 'Joana Lopes'")).toLongLong();
    const qint64 nameless = joana + 1;
    // The account starts disabled, so the editor must open with Check1 ticked and the save must be
    // seen to clear it.
    exec(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES ('&0060', 'rita', %1, 1)").arg(joana));
    exec(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0061', 'rui')"));
    for (const char* g : {"'$0061', 'G1'", "'$0062', 'G2'", "'$0063', 'G3'"})
        exec(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES (%1)").arg(QLatin1String(g)));
    // Pairs the one account with every group whose code starts with "$006", giving three links, of
    // which only "$0061" is primary.
    exec(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, "
                        "CASE WHEN g.code = '$0061' THEN 1 ELSE 0 END FROM tbUsers u, tbGroups g WHERE u.code = '&0060' AND g.code LIKE '$006%'"));
    const qint64 rita = c.Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = '&0060'")).toLongLong();
    const qint64 rui = c.Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = '&0061'")).toLongLong();

    // The properties are set before show, because the form loads the account they name when it
    // opens. Painel counts from 1: 1 opens tab 0 and 2 opens tab 1.
    auto open = [](qint64 id, int painel) {
        auto* u = qv::backroom::BackroomForms::Create(QStringLiteral("frmUser"));
        u->setProperty("IsNew", false);
        u->setProperty("User_ID", qint32(id));
        u->setProperty("Painel", painel);
        u->show();
        return u;
    };
    std::unique_ptr<QWidget> u(open(rita, 1));
    QCOMPARE(u->windowTitle(), QStringLiteral("Utilizador: rita (Joana Lopes)"));
    QVERIFY(child<QCheckBox>(u.get(), "Check1")->isChecked());
    QCOMPARE(child<QLineEdit>(u.get(), "FXCode")->text(), QStringLiteral("&0060"));
    QVERIFY(child<QLineEdit>(u.get(), "FXLogin")->isReadOnly());
    QCOMPARE(child<QTabBar>(u.get(), "TabStrip1")->currentIndex(), 0);
    QVERIFY(child<QFrame>(u.get(), "Frame2")->isHidden());
    QStringList rows = rowTexts(u.get());
    // The links are read without an order, so the rows are sorted before they are compared.
    rows.sort();
    QCOMPARE(rows, (QStringList{"G1 (primário)", "G2", "G3"}));
    // Removing the primary group makes the first remaining row primary; "Def. Primário" moves it.
    selectRow(u.get(), QStringLiteral("#") + c.Scalar(QStringLiteral("SELECT group_id FROM tbGroups WHERE code = '$0061'")).toString());
    tool(u.get(), "Toolbar2", "Remover");
    // Either G2 or G3 may come first, so only the mark is checked and not the name.
    QCOMPARE(rowTexts(u.get()).first().endsWith(QStringLiteral(" (primário)")), true);
    QCOMPARE(rowTexts(u.get()).size(), 2);
    const QString g3 = QStringLiteral("#") + c.Scalar(QStringLiteral("SELECT group_id FROM tbGroups WHERE code = '$0063'")).toString();
    selectRow(u.get(), g3);
    tool(u.get(), "Toolbar2", "Primario");
    // Exactly one marked row may remain: the mark leaves its earlier holder when G3 takes it.
    QCOMPARE(rowTexts(u.get()).filter(QStringLiteral("(primário)")), QStringList{"G3 (primário)"});
    // Adding to a list that holds groups adds ordinary rows; a listed group and an unknown code add nothing.
    PickerDouble::next() = {QStringLiteral("#$0061"), QStringLiteral("#$0063"), QStringLiteral("#$0999")};
    tool(u.get(), "Toolbar2", "Adicionar");
    QCOMPARE(rowTexts(u.get()).size(), 3);
    // G1 was primary before its removal, but returns without the mark because the list already has
    // a primary group.
    QCOMPARE(rowTexts(u.get()).last(), QStringLiteral("G1"));
    // A contact without a name, linked through the search and returned by the record.
    SearchDouble::next() = nameless;
    tool(u.get(), "Toolbar1", "Registar");
    QCOMPARE(child<QLabel>(u.get(), "FXNome")->text(), QStringLiteral("(nome não definido)"));
    // The record's callback changes only the name shown. The contact to be saved stays the one
    // found by the search, as the check for nameless after the save proves.
    QVERIFY(QMetaObject::invokeMethod(u.get(), "RemoteKey", Q_ARG(QVariant, joana), Q_ARG(QVariant, QVariant())));
    QCOMPARE(child<QLabel>(u.get(), "FXNome")->text(), QStringLiteral("Joana Lopes"));
    child<QCheckBox>(u.get(), "Check1")->setChecked(false);
    click(u.get(), "Command1");
    QVERIFY(!u->isVisible());
    QVERIFY(!u->property("Cancelar").toBool());
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contacto_id FROM tbUsers WHERE user_id = ?"), {rita}).toLongLong(), nameless);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT disabled FROM tbUsers WHERE user_id = ?"), {rita}).toInt(), 0);
    // Three links again, G1, G2 and G3, with "$0063" now the primary one: the save replaces the
    // old set and does not add to it.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links WHERE user_id = ?"), {rita}).toInt(), 3);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT g.code FROM tbGroups_Users_Links l JOIN tbGroups g ON g.group_id = l.group_id "
                                     "WHERE l.user_id = ? AND l.predef = 1"), {rita}).toString(), QStringLiteral("$0063"));

    // Painel 2 opens on the groups; "&Cancelar" writes nothing.
    u.reset(open(rui, 2));
    QCOMPARE(child<QTabBar>(u.get(), "TabStrip1")->currentIndex(), 1);
    QCOMPARE(u->windowTitle(), QStringLiteral("Utilizador: rui"));
    // rui has no contacto_id, so there is no record to open and the editor says so.
    tool(u.get(), "Toolbar1", "Contacto");
    QCOMPARE(sp.p.messages().last(), QStringLiteral("Não é possível abrir porque este utilizador ainda não foi associado a nenhum contacto."));
    click(u.get(), "Command2");
    QVERIFY(!u->isVisible() && u->property("Cancelar").toBool());
    // The close box of the group editor hides it and leaves Cancelar as it was.
    std::unique_ptr<QWidget> g(qv::backroom::BackroomForms::Create(QStringLiteral("frmGroup")));
    g->show();
    g->close();
    QVERIFY(!g->isVisible() && !g->property("Cancelar").toBool());
    Data::SetSqlServer(nullptr);
}

// The group editor on an existing group: its members as the links give them, the primary member kept,
// users added through the picker, and the save of exactly the rows shown.
void TstSecurityRoad::groupEditor()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::test::ScopedPrompter sp;
    qv::db::Connection& c = db.connection();
    Data::SetSqlServer(&c);
    qv::console::BackroomSession::instance().CurrentUser = QStringLiteral("sa");
    auto exec = [&](const QString& sql) { QVERIFY2(c.Execute(sql) >= 0, qPrintable(sql + c.LastErrorText())); };
    exec(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0070', 'lia')"));
    exec(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0071', 'teo')"));
    exec(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0070', 'Equipa')"));
    const qint64 group = c.Scalar(QStringLiteral("SELECT group_id FROM tbGroups WHERE code = '$0070'")).toLongLong();
    const qint64 lia = c.Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = '&0070'")).toLongLong();
    const qint64 teo = c.Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = '&0071'")).toLongLong();
    exec(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) VALUES (%1, %2, 1)").arg(lia).arg(group));
    exec(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) VALUES (%1, %2, 0)").arg(teo).arg(group));
    // No tbUsers row has this id. The link must still be listed and must survive the save, which
    // the last count for 99999 checks.
    exec(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) VALUES (99999, %1, 0)").arg(group));

    std::unique_ptr<QWidget> g(qv::backroom::BackroomForms::Create(QStringLiteral("frmGroup")));
    g->setProperty("IsNew", false);
    g->setProperty("Group_ID", qint32(group));
    g->setProperty("Painel", 2);
    g->show();
    QCOMPARE(g->windowTitle(), QStringLiteral("Grupo: Equipa"));
    QVERIFY(buttonFace(g.get(), "FXCode"));
    QCOMPARE(child<QTabBar>(g.get(), "TabStrip1")->currentIndex(), 1);
    QStringList rows = rowTexts(g.get());
    rows.sort();
    // The link without a user shows as a single blank, which sorts first; the other two have a
    // login without a contact and so end in a blank.
    QCOMPARE(rows, (QStringList{" ", "lia ", "teo "}));
    // The member whose primary group this is stays; an ordinary member goes.
    selectRow(g.get(), QStringLiteral("#%1").arg(lia));
    tool(g.get(), "Toolbar2", "Remover");
    QVERIFY(sp.p.messages().last().startsWith(QStringLiteral("Este utilizador tem este grupo definido como primário.")));
    QCOMPARE(rowTexts(g.get()).size(), 3);
    selectRow(g.get(), QStringLiteral("#%1").arg(teo));
    tool(g.get(), "Toolbar2", "Remover");
    QCOMPARE(rowTexts(g.get()).size(), 2);
    // Added users show the login alone; a listed user and an unknown code add nothing.
    PickerDouble::next() = {QStringLiteral("#&0071"), QStringLiteral("#&0070"), QStringLiteral("#&9999")};
    tool(g.get(), "Toolbar2", "Adicionar");
    // A member added by the picker lacks the trailing blank that the same user had when read from
    // the links.
    QCOMPARE(rowTexts(g.get()).last(), QStringLiteral("teo"));
    QCOMPARE(rowTexts(g.get()).size(), 3);
    // An existing group may be saved with an empty name, which is stored as Null; only creating a
    // group asks for one.
    type(g.get(), "FXDescrit", QString());
    click(g.get(), "Command1");
    QVERIFY(!g->isVisible() && !g->property("Cancelar").toBool());
    QVERIFY(c.Scalar(QStringLiteral("SELECT descrit FROM tbGroups WHERE group_id = ?"), {group}).isNull());
    // lia, teo and the link without a user: one link for each row shown.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links WHERE group_id = ?"), {group}).toInt(), 3);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT user_id FROM tbGroups_Users_Links WHERE group_id = ? AND predef = 1"), {group}).toLongLong(), lia);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups_Users_Links WHERE group_id = ? AND user_id = 99999"), {group}).toInt(), 1);

    // A new group: a missing counter keeps the editor open; an exhausted one ends it with nothing created.
    auto newGroup = [&] {
        auto* w = qv::backroom::BackroomForms::Create(QStringLiteral("frmGroup"));
        w->setProperty("IsNew", true);
        w->show();
        type(w, "FXDescrit", QStringLiteral("Nova"));
        click(w, "Command1");
        return std::unique_ptr<QWidget>(w);
    };
    exec(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'group_id'"));
    g = newGroup();
    QVERIFY(!buttonFace(g.get(), "FXCode")); // a new group's empty code on the normal background
    QCOMPARE(sp.p.messages().last(), qv::security::Msg::NoGroupCounter);
    // The refusal keeps the window and what was typed, unlike the exhausted counter below, which
    // closes it.
    QVERIFY(g->isVisible());
    // Codes carry four digits, so 9999 is the last number that can be given and 10000 counts as
    // exhausted.
    exec(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('group_id', 10000)"));
    g = newGroup();
    QCOMPARE(sp.p.messages().last(), qv::security::Msg::NoMoreGroups);
    QVERIFY(!g->isVisible() && !g->property("Cancelar").toBool());
    // No id was handed out, so a caller reading Group_ID finds no new group.
    QCOMPARE(g->property("Group_ID").toInt(), 0);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbGroups WHERE descrit = 'Nova'")).toInt(), 0);
    Data::SetSqlServer(nullptr);
}

// The older search server hands "CCC01" to the search window in pick mode; the contact record opens the
// linked contact and calls the editor back.
void TstSecurityRoad::outsideComponents()
{
    qv::console::BackroomSession::instance().CurrentUser = QStringLiteral("sa");
    // Registered under the components' real names for this test only; both are taken out at the
    // end so that later tests do not meet them.
    qv::Components::RegisterClass(QStringLiteral("QvFinder.General"), [] { return new FinderDouble; });
    qv::Components::RegisterClass(QStringLiteral("QvContacts.General"), [] { return new ContactRecordDouble; });
    qv::outside::SearchServer search;
    search.Login(QStringLiteral("sa"), QStringLiteral("x"));
    // 7 is the finder's fixed answer, so the search server passes the chosen key on as it came.
    QCOMPARE(search.Pesquisar(QStringLiteral("CCC01"), false).toLongLong(), 7);
    QCOMPARE(FinderDouble::calls(), (QStringList{"Login:sa", "OpenSearch:CCC01:0"}));

    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    Data::SetSqlServer(&c);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union) SELECT MAX(contacto_id) + 1, 'Joana Lopes' FROM tbContactos")) >= 0);
    // Kept as text because it is compared with the call log, where the key is part of a string.
    const QString joana = c.Scalar(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE nome_union = 'Joana Lopes'")).toString();
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&0080', 'ines', ?)"), {joana}) >= 0);
    std::unique_ptr<QWidget> u(qv::backroom::BackroomForms::Create(QStringLiteral("frmUser")));
    // Only the account's id is set; IsNew and Painel keep the form's defaults.
    u->setProperty("User_ID", c.Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = '&0080'")).toInt());
    u->show();
    // The label already shows the name after loading. Clearing it means the text found below can
    // come only from the record's callback.
    child<QLabel>(u.get(), "FXNome")->clear();
    tool(u.get(), "Toolbar1", "Contacto");
    // The closing 1 says that the editor handed over an open recordset along with the contact's
    // key.
    QCOMPARE(ContactRecordDouble::calls(), (QStringList{"Login:sa", "Registo:" + joana + ":1"}));
    QCOMPARE(child<QLabel>(u.get(), "FXNome")->text(), QStringLiteral("Joana Lopes"));
    // The editor is destroyed while the connection and the doubles it used are still in place.
    u.reset();
    qv::Components::UnregisterClass(QStringLiteral("QvFinder.General"));
    qv::Components::UnregisterClass(QStringLiteral("QvContacts.General"));
    Data::SetSqlServer(nullptr);
}

// Walks the dialog forward and back without a database: Command2 goes on, Command1 goes back and
// Command3 closes.
void TstSecurityRoad::filePermissions()
{
    auto* f = qv::backroom::BackroomForms::Create(QStringLiteral("frmPermissoes"));
    QVERIFY(f);
    f->show();
    QCOMPARE(rowTexts(f), (QStringList{"Apólices", "Clientes", "Colaboradores", "Companhias de Seguros", "Contactos Empresariais",
                                       "Outsourcing (Comerciais)", "Processos de Sinistros"}));
    auto* list = child<QTreeWidget>(f, "ListView1");
    QVERIFY(list->selectedItems().isEmpty());
    child<QToolBar>(f, "Toolbar1")->findChild<QAction*>(QStringLiteral("SelecionarTodos"))->trigger();
    QCOMPARE(list->selectedItems().size(), 7);
    // There is nothing before the first page, so going back is disabled there, and again after the
    // return to it.
    QVERIFY(!child<QPushButton>(f, "Command1")->isEnabled());
    // The second click must not lead past Frame2: a single step back afterwards has to show Frame1
    // again.
    click(f, "Command2");
    click(f, "Command2");
    QVERIFY(child<QFrame>(f, "Frame1")->isHidden() && !child<QFrame>(f, "Frame2")->isHidden());
    click(f, "Command1");
    QVERIFY(!child<QFrame>(f, "Frame1")->isHidden() && !child<QPushButton>(f, "Command1")->isEnabled());
    // Changing pages keeps the seven selected rows.
    QCOMPARE(list->selectedItems().size(), 7);
    QVERIFY(!child<QPushButton>(f, "Command9")->isEnabled());
    // The dialog deletes itself when closed, perhaps only once the event loop runs. The QPointer
    // turns null at that moment, and QTRY_VERIFY keeps processing events until it does or the time
    // runs out.
    QPointer<QWidget> gone(f);
    click(f, "Command3");
    QTRY_VERIFY(!gone);
}

// Builds a main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT classes are defined in this source and not in a header.
QTEST_MAIN(TstSecurityRoad)
#include "tst_securityroad.moc"
