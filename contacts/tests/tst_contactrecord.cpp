// The contact record class QvContacts.General and its window, as the desktop and the search window drive
// them: login, opening over the caller's record set, moves, the save question, a new contact of each kind,
// removal, and the call back when the window closes.
#include "dataenv.h"
#include "frmcontacto.h"
#include "frmnovo.h"
#include "general.h"
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvchannelboxes.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "testsupport.h"
#include "viewfixture.h"
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace qv::contacts;

namespace {

/** The desktop's side: records the calls back. */
class Caller : public QWidget {
    Q_OBJECT
public:
    // Each entry is the method name and its arguments joined by colons: RemoteActivate:104:3:2:7
    // is contact 104 for index 3, instance 2 and list 7.
    QStringList calls;
    // The call arrives by name at run time, so after a rename or without Q_INVOKABLE this would
    // still compile, but nothing would be recorded.
    Q_INVOKABLE void RemoteActivate(QVariant& ID, qint32& index, qint32& instance, qint32& listId, qint32& flags)
    {
        Q_UNUSED(flags);
        calls << QStringLiteral("RemoteActivate:%1:%2:%3:%4").arg(ID.toString()).arg(index).arg(instance).arg(listId);
    }
    Q_INVOKABLE void RemoteKey(QVariant& ID) { calls << QStringLiteral("RemoteKey:") + ID.toString(); }
};

/** Answers the next frmNovo: 0 person, 1 institution, -1 cancel. */
void answerChooser(int choice)
{
    // The chooser holds up its caller until it is answered, so the click is queued beforehand and
    // runs in the chooser's event loop. Call this just before the step that opens it: the timer
    // fires once, and with no visible frmNovo it clicks nothing.
    QTimer::singleShot(0, [choice] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmNovo*>(w); d && d->isVisible()) {
                if (choice < 0) {
                    d->Command2->click();
                    return;
                }
                (choice == 0 ? d->Option1 : d->Option2)->setChecked(true);
                d->Command1->click();
                return;
            }
    });
}

} // namespace

// Every test runs once for each backend row and takes the backend name from it. init sets up the
// folders and the prompter, the test itself makes the database through prepare or loggedIn, and
// cleanup puts the shared library state back, so that no run starts with the login of the one
// before.
class TstContactRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void login_data() { qv::test::AddBackendRows(); }
    void login();
    void openMoveAndClose_data() { qv::test::AddBackendRows(); }
    void openMoveAndClose();
    void newContacts_data() { qv::test::AddBackendRows(); }
    void newContacts();
    void removal_data() { qv::test::AddBackendRows(); }
    void removal();

private:
    /** The database with the fixture and the settings Login reads; user and scrambled password in *user / *pw. */
    void prepare(const QString& backend, QString* user, QString* pw);
    /** prepare, then g logged in as the user. */
    void loggedIn(const QString& backend, General& g);
    // The members are filled from top to bottom and emptied by cleanup in reverse, so the database
    // is made last and goes first.
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    QStringList m_roles;
};

void TstContactRecord::init()
{
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
}

void TstContactRecord::cleanup()
{
    // The windows hold a reference to the library connection, so they go before it is closed.
    // Deleting them does not pass through closeEvent, so a window left with unsaved edits by a
    // failed test does not bring up the save question.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmContacto*>(w))
            delete w;
    // The library connection is open on the test database, so it is closed before m_db is
    // released.
    Data::SqlServer().Close();
    // The login state is one object for the whole process. Without a fresh one LoggedIn would
    // still be true when the next run checks that calls before a login do nothing.
    ContactsLibrary::instance() = ContactsLibrary();
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

void TstContactRecord::prepare(const QString& backend, QString* user, QString* pw)
{
    m_db = std::make_unique<qv::test::TestDatabase>(backend);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    auto& c = m_db->connection();
    QVERIFY(fixture::Apply(c).isEmpty());
    qv::db::ConnectionValues app = m_db->values();
    QString plain;
    // SQLite gets two logins, svc for the application and ana for the user, so the two roles can
    // be told apart. The other backends use the one login of the test database for both roles and
    // name its catalog as well.
    if (backend == QLatin1String("sqlite")) {
        QVERIFY(qv::db::Logins::Create(c, QStringLiteral("svc"), QStringLiteral("servico")));
        QVERIFY(qv::db::Logins::Create(c, QStringLiteral("ana"), QStringLiteral("segredo")));
        app.user = QStringLiteral("svc");
        app.password = QStringLiteral("servico");
        *user = QStringLiteral("ana");
        plain = QStringLiteral("segredo");
    } else {
        *user = app.user;
        plain = app.password;
        app.initialCatalog = m_db->name();
    }
    *pw = modEncriptSerial::EncriptSerial(plain);
    // Login reads these five values. The application's password is stored scrambled, just as the
    // user's password is handed to Login scrambled.
    const QString k = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
    modRegistry::DefinirValorString(k, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
    modRegistry::DefinirValorString(k, QStringLiteral("dtUser"), app.user);
    modRegistry::DefinirValorString(k, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(app.password));
    modRegistry::DefinirValorString(k, QStringLiteral("dtInitialCatalog"), app.initialCatalog);
    modRegistry::DefinirValorString(k, QStringLiteral("dtDataSource"), app.dataSource);
}

// A failed QVERIFY leaves only this helper and not the test that called it, so callers check
// currentTestFailed before they go on.
void TstContactRecord::loggedIn(const QString& backend, General& g)
{
    QString u, p;
    prepare(backend, &u, &p);
    QVariant user(u), pw(p);
    QVERIFY(g.Login(user, pw));
}

// Login proves the user's own login; once logged in a second Login answers True without looking.
void TstContactRecord::login()
{
    QFETCH(QString, backend);
    General g;
    QVariant user(QStringLiteral("ana")), pw(QStringLiteral("x"));
    QVERIFY(!g.Login(user, pw)); // no settings yet
    QString u, p;
    prepare(backend, &u, &p);
    user = u;
    // The user is right and the password has the scrambled form Login expects, so the refusal can
    // only be about its value.
    pw = modEncriptSerial::EncriptSerial(QStringLiteral("errada"));
    QVERIFY(!g.Login(user, pw));
    QVERIFY(!ContactsLibrary::instance().LoggedIn);
    // calls before a login do nothing
    QVariant rs, key(101), none;
    qint32 i = 1, j = 1, l = 1;
    // The key 101 is a contact of the fixture, yet no window may open. lastWindow stays null
    // because open sets it only after the login check.
    g.ObjectOpen(rs, key, none, none, nullptr, i, j, l);
    QVERIFY(!g.lastWindow());
    pw = p;
    QVERIFY(g.Login(user, pw));
    QCOMPARE(ContactsLibrary::instance().CurrentUser, u);
    QCOMPARE(ContactsLibrary::instance().CurrentPassword, p);
    QCOMPARE(Data::SqlServer().State(), 1);
    // Login would refuse this pair if it looked at it. CurrentUser must still be the first user
    // afterwards.
    QVariant other(QStringLiteral("outro")), wrong(QStringLiteral("y"));
    QVERIFY(g.Login(other, wrong));
    QCOMPARE(ContactsLibrary::instance().CurrentUser, u);
}

// Opened from a desktop cell over its list: the key's row, moves through the list, the save question on close
// (Cancel keeps the window and calls nobody), then the desktop hears of the contact shown.
void TstContactRecord::openMoveAndClose()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    // The order by id fixes the path of the moves below: from 102 to 103, then to 104 as the last
    // row.
    auto list = m_db->connection().OpenRecordset(QStringLiteral("SELECT contacto_id, nome_union FROM tbContactos ORDER BY contacto_id"));
    QVERIFY(list);
    // The list has no modification columns, so the status text checked below has to come from the
    // window's own reading of the contact. The time 9:07:02 also pins the format: no leading zero
    // for the hour, but one for minutes and seconds.
    QVERIFY(m_db->connection().Execute(QStringLiteral("UPDATE tbContactos SET modified_by = 'rui', modified_date = ?, created_by = NULL "
                                                      "WHERE contacto_id = 102"),
                                       {QDateTime(QDate(2010, 3, 5), QTime(9, 7, 2))})
            == 1);
    Caller desk;
    QVariant rs = QVariant::fromValue(list), key(QStringLiteral("102")), none;
    // Three different numbers, so that two swapped arguments would show in the recorded call.
    qint32 index = 3, instance = 2, listId = 7;
    g.ObjectOpen(rs, key, none, none, &desk, index, instance, listId);
    // A closed window is deleted later by the event loop and not inside close(). The QPointer
    // turns null at that moment, which is what the QTRY_VERIFY(!w) lines wait for.
    QPointer<frmContacto> w = qobject_cast<frmContacto*>(g.lastWindow());
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->Contacto_ID(), 102);
    QCOMPARE(w->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->currentMessage(),
             QStringLiteral("Modificado por rui em 05-03-2010 9:07:02"));
    QVERIFY(!w->isSingular());
    QVERIFY(w->boxes().org->isVisibleTo(w) && !w->boxes().person->isVisibleTo(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("Empresa Teste, Lda. (Contacto)"));
    QCOMPARE(list->Value(QStringLiteral("contacto_id")).toInt(), 102); // the caller's own record set moved
    w->MoveSeguinte();
    QCOMPARE(w->Contacto_ID(), 103);
    w->MoveUltimo();
    QCOMPARE(w->Contacto_ID(), 104);
    QCOMPARE(w->descrit1(), QStringLiteral("Título sem catálogo Quarenta, Rui"));
    w->MoveSeguinte(); // past the last row: stays
    QCOMPARE(w->Contacto_ID(), 104);
    QVERIFY(!w->prpAlteracoes());

    // an edit, then closing: Cancel keeps the window, No closes it without saving
    auto* nome = w->boxes().person->findChild<QLineEdit*>(QStringLiteral("FXNome"));
    QTest::keyClicks(nome, QStringLiteral("Ze"));
    QVERIFY(w->prpAlteracoes());
    QVERIFY(w->action(QStringLiteral("btGravar"))->isEnabled());
    // The answer is set first, because close() asks the question before it returns.
    m_prompter->p.answer(qv::Mb::Cancel);
    w->close();
    QVERIFY(w && w->isVisible());
    QVERIFY(desk.calls.isEmpty());
    QCOMPARE(m_prompter->p.messages(),
             QStringList{QStringLiteral("Foram feitas alterações a esta ficha.\n\r\n\rDeseja gravar as alterações efectuadas?")});
    m_prompter->p.answer(qv::Mb::No);
    w->close();
    QTRY_VERIFY(!w);
    // The id is the contact shown last, 104, and not the 102 first opened. Index 3, instance 2 and
    // list 7 come back as they were given.
    QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteActivate:104:3:2:7")});
    // Ze was typed into the name, so a save in spite of No would have left something other than
    // Rui here.
    QCOMPARE(m_db->connection().Scalar(QStringLiteral("SELECT nome FROM tbContactos_Singulares WHERE contacto_id = 104")).toString(),
             QStringLiteral("Rui"));

    // opened from a search window: RemoteKey
    desk.calls.clear();
    QVariant key2(QStringLiteral("101"));
    // Registo sends index 0, which makes the window call RemoteKey. The record set was left on
    // 104, and open moves it back to the row of 101.
    g.Registo(rs, key2, none, none, &desk);
    w = qobject_cast<frmContacto*>(g.lastWindow());
    QVERIFY(w);
    QCOMPARE(w->Contacto_ID(), 101);
    w->close();
    QTRY_VERIFY(!w);
    QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteKey:101")});
}

// "Novo" asks the kind; a company and a person are created, the window reports the new id; cancelling the
// question opens nothing and frees the caller's cell. The company is put in a group of "Outros Contactos" with the
// kind box's "..." button: it joins that file; the person, in no group, joins none.
void TstContactRecord::newContacts()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    Caller desk;
    QVariant table(QStringLiteral(" ")), none;
    qint32 index = 1, instance = 1, listId = 1;
    // ObjectNew asks for the kind before it makes a window, so a cancel leaves lastWindow null and
    // reports id 0 for the cell.
    answerChooser(-1);
    g.ObjectNew(table, none, none, &desk, index, instance, listId);
    QVERIFY(!g.lastWindow());
    QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteActivate:0:1:1:1")});

    desk.calls.clear();
    answerChooser(1);
    g.ObjectNew(table, none, none, &desk, index, instance, listId);
    QPointer<frmContacto> w = qobject_cast<frmContacto*>(g.lastWindow());
    QVERIFY(w && w->isNew() && !w->isSingular());
    QVERIFY(w->boxes().org->isVisibleTo(w));
    // Key clicks make the field emit textEdited as real typing does, which setText would not.
    auto type = [&](QWidget* box, const char* field, const QString& text) {
        auto* e = box->findChild<QLineEdit*>(QLatin1String(field));
        QVERIFY2(e, field);
        QTest::keyClicks(e, text);
    };
    type(w->boxes().org, "FXNome", QStringLiteral("Nova Empresa, S.A."));
    type(w->boxes().org, "FXChave", QStringLiteral("Nova Empresa"));
    QVERIFY(!w->Gravar()); // no tax number: refused, nothing written
    QCOMPARE(m_prompter->p.messages().last(),
             QStringLiteral("Não é possivel gravar este registo sem indicar o número de contribuinte."));
    type(w->boxes().org, "FXNo_Contribuinte", QStringLiteral("509999999"));
    auto* kind = w->findChild<QWidget*>(QStringLiteral("ucQvKindBox1"));
    QVERIFY(kind);
    QTest::mouseClick(kind->findChild<QToolButton*>(QStringLiteral("FXTipo")), Qt::LeftButton);
    auto* groups = kind->findChild<QMenu*>(QStringLiteral("mnTipos"));
    // The groups are offered in a popup menu, so the entries are read only once it is visible.
    QTRY_VERIFY(groups && groups->isVisible());
    QStringList offered;
    for (QAction* a : groups->actions())
        offered << a->text();
    QVERIFY2(offered.contains(QStringLiteral("Grupo B")), qPrintable(offered.join(QLatin1Char('/'))));
    // The entry is found by its text, so its position in the menu does not matter. trigger() picks
    // it without closing the popup, which is therefore hidden by hand.
    groups->actions().at(int(offered.indexOf(QStringLiteral("Grupo B"))))->trigger();
    groups->hide();
    QVERIFY(w->prpAlteracoes());
    QVERIFY(w->Gravar());
    // The first contact saved here gets id 200 and the person further down 201; the queries below
    // are written for these numbers.
    QCOMPARE(w->Contacto_ID(), 200);
    auto& db = m_db->connection();
    // Picking Grupo B has to write two rows in the same save: group 2 in tbOutros_Contactos, and a
    // single link to the type whose related table is that one.
    QCOMPARE(db.Scalar(QStringLiteral("SELECT tipo_id FROM tbOutros_Contactos WHERE contacto_id = 200")).toInt(), 2);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links l JOIN tbContactos_Tipos t ON "
                                      "t.contacto_tipo_id = l.contacto_tipo_id WHERE l.contacto_id = 200 AND "
                                      "t.related = 'tbOutros_Contactos'")).toInt(),
             1);
    QVERIFY(!w->isNew() && !w->prpAlteracoes());
    QCOMPARE(m_db->connection().Scalar(QStringLiteral("SELECT genero_id FROM tbContactos WHERE contacto_id = 200")).toInt(), 2);
    // "Novo" in the window: a person this time
    answerChooser(0);
    // Nothing is unsaved at this point, so Novo goes straight to the kind question and the one
    // queued answer is enough.
    w->Novo();
    // The window is reused, so nothing of company 200 may remain: the id is back at 0 until the
    // next save, and the person box has no tax number.
    QVERIFY(w->isNew() && w->isSingular() && w->Contacto_ID() == 0);
    QVERIFY(w->boxes().person->TaxNumber().isEmpty());
    type(w->boxes().person, "FXNome", QStringLiteral("Pedro"));
    type(w->boxes().person, "FXApelido", QStringLiteral("Novo"));
    // The text is the person's title, a space, the surname, a comma and the name. With no title
    // entered, that space is left at the start.
    QCOMPARE(w->windowTitle(), QStringLiteral(" Novo, Pedro (Contacto)"));
    type(w->boxes().person, "FXChave", QStringLiteral("Pedro N"));
    type(w->boxes().person, "FXNo_Contribuinte", QStringLiteral("208888888"));
    m_prompter->p.answer(qv::Mb::Yes); // the save question on close saves it
    w->close();
    QTRY_VERIFY(!w);
    // The save comes before the call back, so the desktop receives the new id 201 and not 0.
    // Saving company 200 earlier made no call, since the window reports only when it closes.
    QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteActivate:201:1:1:1")});
    QCOMPARE(m_db->connection().Scalar(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = 201")).toString(),
             QStringLiteral("Pedro Novo"));
    // No group was picked for the person, so neither of the two rows checked for the company may
    // exist.
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos WHERE contacto_id = 201")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 201")).toInt(), 0);
}

// "Apagar": a protected contact is refused; another asks, then goes with every row, and the window closes.
void TstContactRecord::removal()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    Caller desk;
    // rs stays empty, so the window finds the contact by its key alone, without a list behind it.
    QVariant rs, key(QStringLiteral("103")), none;
    qint32 index = 2, instance = 1, listId = 1;
    g.ObjectOpen(rs, key, none, none, &desk, index, instance, listId);
    QPointer<frmContacto> w = qobject_cast<frmContacto*>(g.lastWindow());
    QVERIFY(w);
    QCOMPARE(w->Contacto_ID(), 103);
    // The refusal comes before the question: its message is the only one recorded, and no answer
    // has been set up to this point.
    QVERIFY(!w->Apagar());
    QCOMPARE(m_prompter->p.messages(), QStringList{QStringLiteral("Não é possível remover esta ficha porque está protegida pelo sistema.")});
    w->close();
    QTRY_VERIFY(!w);

    auto& c = m_db->connection();
    // Ties contact 104 to a user, which gives the loop below one contact that cannot be removed
    // and one, 101, that can.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbUsers SET contacto_id = 104 WHERE code = '&0002'")) == 1);
    for (int id : {104, 101}) {
        desk.calls.clear();
        // The messages are cleared on each pass, so first() and last() below speak of this contact
        // alone.
        m_prompter->p.clear();
        QVariant k(id);
        g.ObjectOpen(rs, k, none, none, &desk, index, instance, listId);
        w = qobject_cast<frmContacto*>(g.lastWindow());
        QVERIFY(w);
        m_prompter->p.answer(qv::Mb::No);
        QVERIFY(!w->Apagar()); // "No" keeps it
        m_prompter->p.answer(qv::Mb::Yes);
        // Both contacts get a Yes, so for 104 the false result comes from the failed removal and
        // not from the answer.
        const bool gone = w->Apagar();
        QCOMPARE(gone, id == 101);
        // A failed removal leaves the window open, so it is closed by hand before the next pass.
        // After the removal of 101 the window closes by itself.
        if (id == 104) {
            QCOMPARE(m_prompter->p.messages().last(),
                     QStringLiteral("Erro: não é possível eliminar o registo porque o contacto está associado ao utilizador rui."));
            w->close();
            QTRY_VERIFY(!w);
            continue;
        }
        QCOMPARE(m_prompter->p.messages().first(), QStringLiteral("Deseja apagar o contacto Ana Teste?"));
        QTRY_VERIFY(!w);
        // Closing after a removal still calls back, with the id of the contact that has just gone.
        QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteActivate:101:2:1:1")});
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE contacto_id = 101")).toInt(), 0);
        // A row left here would mean that only the main row of the contact was removed.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = 101")).toInt(), 0);
    }
}

// With the widgets module in use QTEST_MAIN builds a QApplication, which the windows and
// topLevelWidgets() need.
QTEST_MAIN(TstContactRecord)
#include "tst_contactrecord.moc"
