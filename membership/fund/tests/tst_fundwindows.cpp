// The mutual fund's windows as the member window opens them (centred on the screen), offscreen on both
// backends: the tick draws the next number into the member window's FXNo_Diverso1 (marking the member
// changed), incomes through their dialog with the member row's copy of the newest, a benefit of 25 %, "&OK",
// leaving and rejoining with the number kept, the change right asked before each write, the income history
// from the menu, and the cards.
#include "capturereporter.h"
#include "dataenv.h"
#include "frminicial.h"
#include "frmmutualidade.h"
#include "frmrendimento.h"
#include "frmrendimentos.h"
#include "frmseguro.h"
#include "frmsite.h"
#include "fundui.h"
#include "memberfixture.h"
#include "membergeneral.h"
#include "membershiplibrary.h"
#include "memberstandins.h"
#include "components.h"
#include "modcontrols.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "membercard.h"
#include "previewrecorder.h"
#include "testsupport.h"
#include "windowprobe.h"
#include <QAction>
#include <QPageLayout>
#include <QPdfWriter>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <sys/file.h>

using namespace qv::membership;
using namespace qv::membership::fund;

// Opens the member window on a fresh test database, drives the dialogs it leads to, and checks
// each step against the widgets, the recorded messages and the database columns. A test starts
// with openMember, which builds the database, logs in and hands back the form; the test then
// reaches child dialogs through that form by type and their boxes by object name. The database,
// login, member list, prompter and sandbox folders are shared through the fixture's fields. init
// makes the folders and the prompter, and cleanup takes everything down from the windows back to
// the folders. Dialogs delete themselves on closing, so tests wait for that before searching for
// the next one.
class TstFundWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around each data row, so the SQLite and PostgreSQL runs of one
    // test share no fixture object.
    void init();
    void cleanup();
    // Qt Test pairs a slot with the one of the same name plus "_data"; the rows added here supply
    // the "backend" column that the test reads with QFETCH.
    void subscription_data() { qv::test::AddBackendRows(); }
    void subscription();
    void healthPlan_data() { qv::test::AddBackendRows(); }
    void healthPlan();
    void credentialsAndLabour_data() { qv::test::AddBackendRows(); }
    void credentialsAndLabour();
    void healthCard();
    void memberCards_data() { qv::test::AddBackendRows(); }
    void memberCards();
    void incomeHistory_data() { qv::test::AddBackendRows(); }
    void incomeHistory();

private:
    // Returns null when PostgreSQL is asked for but not available, which the tests running on both
    // backends turn into a skip; a failure in the set-up itself ends the program through qFatal.
    frmInicial* openMember(const QString& backend, int id, bool plan = false);
    // Valid only once openMember has created m_db.
    qv::db::Connection& c() { return m_db->connection(); }
    QVariant value(const QString& sql) { return c().Scalar(sql); }
    // The fields are declared in the order they are built, so even plain destruction, which runs
    // backwards, would release the list and login before the database, and the folders last.
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    std::unique_ptr<General> m_general;
    // The member list given to ObjectOpen. It reads from m_db's connection, so it has to be
    // released before the database.
    qv::db::RecordsetPtr m_list;
};

void TstFundWindows::init()
{
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    // Registered before a member window can be created, and taken out again in cleanup so that the
    // class table is left as it was found.
    qv::Components::RegisterClass(FileCabinetClass(), [] { return new FileCabinetStandIn; });
}

void TstFundWindows::cleanup()
{
    // The forms are gathered first and deleted afterwards. With guarded pointers, a form that
    // disappears along with another turns null, and deleting null does nothing.
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmInicial*>(w))
            forms << w;
    qDeleteAll(forms);
    // The order matters from here on: the windows are already gone, then the recordset, the login
    // and the shared server connection go, and only then the database they were working on.
    m_list.reset();
    m_general.reset();
    Data::SqlServer().Close();
    MembershipLibrary::Reset();
    qv::Components::UnregisterClass(FileCabinetClass());
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

frmInicial* TstFundWindows::openMember(const QString& backend, int id, bool plan)
{
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        return nullptr;
    // A new database for each call, so numbers drawn or rows removed by one test are not seen by
    // the next.
    m_db = std::make_unique<qv::test::TestDatabase>(backend);
    if (!m_db->ok())
        qFatal("%s", qPrintable(m_db->error()));
    QString user, plain;
    QString e = memberfixture::LibrarySettings(*m_db, &user, &plain);
    // e keeps the first error. Later steps run only while it is empty, so the qFatal below reports
    // the cause and not a follow-on failure.
    if (e.isEmpty())
        e = memberfixture::Apply(c(), user);
    // Brings the tables to a known start. The blanket NULL has to run before member 502 gets '7':
    // that leaves 7 as the only fund number in use, so the next one drawn is 8, as subscription()
    // expects. The two causes and the benefit type get fixed ids because the tests select them by
    // id.
    for (const char* st : {"DELETE FROM tbAssociados_Rendimentos", "DELETE FROM tbAssociados_Beneficios",
                           "DELETE FROM tbAssociados_Beneficios_Tipos", "DELETE FROM tbPlano_Saude_Familias",
                           "DELETE FROM tbPlano_Saude_Movimentos", "DELETE FROM tbAssociados_Situacoes_Laborais_Causas",
                           "INSERT INTO tbAssociados_Situacoes_Laborais_Causas (situacao_laboral_causa_id, descrit) VALUES (1, 'Doença')",
                           "INSERT INTO tbAssociados_Situacoes_Laborais_Causas (situacao_laboral_causa_id, descrit) VALUES (2, 'Acidente')",
                           "INSERT INTO tbAssociados_Beneficios_Tipos (tipo_id, descrit) VALUES (1, 'Funeral')",
                           "UPDATE tbAssociados SET no_diverso1 = NULL, mutualidade_no_ant = NULL",
                           "UPDATE tbAssociados SET no_diverso1 = '7' WHERE contacto_id = 502"})
        if (e.isEmpty() && c().Execute(QLatin1String(st)) < 0)
            e = c().LastErrorText();
    // With this setting at 2, the member window's FXMutualidade button opens frmSeguro in place of
    // frmMutualidade.
    if (e.isEmpty() && plan && c().Execute(QStringLiteral("UPDATE tbAssociados_Defs SET mutualidade = 2")) < 0)
        e = c().LastErrorText();
    if (!e.isEmpty())
        qFatal("%s", qPrintable(e));
    m_general = std::make_unique<General>();
    // Login is given the password in its EncriptSerial form, not the plain text that
    // LibrarySettings returned.
    QVariant u(user), pw(modEncriptSerial::EncriptSerial(plain));
    if (!m_general->Login(u, pw))
        qFatal("login");
    m_list = c().OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbAssociados ORDER BY contacto_id"));
    // The member to open is passed as text, "501" for the number 501, next to the list of ids.
    QVariant rs = QVariant::fromValue(m_list), key(QString::number(id)), tab, none;
    qint32 i = 0, j = 0, l = 0;
    m_general->ObjectOpen(rs, key, tab, none, nullptr, i, j, l);
    return m_general->lastForm();
}

namespace {

// Finds the toolbar by object name and the action by its key. Triggering that action goes through
// the window's own handling of the button, not around it.
QAction* button(QWidget* w, const char* bar, const char* key)
{
    return ToolbarButton(w->findChild<QToolBar*>(QLatin1String(bar)), QLatin1String(key));
}

// A typed value: the box's focus handling as the user leaves it.
void type(QWidget* w, const char* name, const QString& text, int kind)
{
    // The focus steps are called directly, so the result does not depend on the offscreen window
    // really getting focus. The same kind goes to both calls; the tests pass 4 for amounts and 5
    // for the percentage.
    auto* box = w->findChild<QLineEdit*>(QLatin1String(name));
    modControls::SelectAllOnFocus(box, kind);
    box->setText(text);
    modControls::FormatOnLostFocus(box, kind);
}

/** The window's frame centred on its screen's free area (to a pixel of rounding). */
bool centredOnScreen(const QWidget* w)
{
    // QRect centres are whole pixels, so odd and even sizes can differ by one. In a free area 800
    // wide from 0 the centre is 399; a frame 301 wide starting at 250 ends at 550 and has its
    // centre at 400, which still passes.
    const QPoint d = w->frameGeometry().center() - w->screen()->availableGeometry().center();
    return qAbs(d.x()) <= 1 && qAbs(d.y()) <= 1;
}

// Qt lists children in the order they were added, so the last match is the dialog opened most
// recently. Null means none is left, which callers poll for to learn that a dialog has been
// deleted.
template <typename T>
T* newest(QWidget* owner)
{
    const QList<T*> all = owner->findChildren<T*>();
    return all.isEmpty() ? nullptr : all.last();
}

// Adds one income the way a user does: toolbar button, date, two amounts, OK. It returns only
// after the dialog has gone, so the next call cannot pick up the old one.
void income(frmMutualidade* m, int year, const char* r1, const char* r2)
{
    button(m, "Toolbar3", "adicionar")->trigger();
    auto* d = newest<frmRendimento>(m);
    QVERIFY(d);
    // Polled, because the window may reach its final position only after the event loop has run.
    // The message gives the actual position if it never gets there.
    QTRY_VERIFY2(centredOnScreen(d), qPrintable(QStringLiteral("%1,%2").arg(d->x()).arg(d->y())));
    d->findChild<QDateTimeEdit*>(QStringLiteral("FXData"))->setDateTime(QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    type(d, "FXRend1", QLatin1String(r1), 4);
    type(d, "FXRend2", QLatin1String(r2), 4);
    d->Command2_Click();
    // The search goes through the owner again; d may already point to a deleted dialog at this
    // moment.
    QTRY_VERIFY(!newest<frmRendimento>(m)); // closed and gone
}

} // namespace

void TstFundWindows::subscription()
{
    QFETCH(QString, backend);
    frmInicial* f = openMember(backend, 501);
    if (!f)
        QSKIP("PostgreSQL not available");
    f->show();
    // Cleared so that the check after the tick proves that the tick itself marked the member as
    // changed.
    f->setPrpAlteracoes(false);
    f->FXMutualidade_ButtonClick();
    // A guarded pointer: it turns null when the window is deleted, which is how the test later
    // sees that OK closed it.
    QPointer<frmMutualidade> m = f->findChild<frmMutualidade*>();
    QVERIFY(m);
    QTRY_VERIFY2(centredOnScreen(m), qPrintable(QStringLiteral("%1,%2").arg(m->x()).arg(m->y())));
    auto* box = m->findChild<QCheckBox*>(QStringLiteral("FXActivo"));
    auto* number = m->findChild<QLineEdit*>(QStringLiteral("FXMutualidade_No"));
    QVERIFY(!box->isChecked());
    QCOMPARE(m->findChild<QLabel*>(QStringLiteral("FXNome_Union"))->text(), QStringLiteral("Ana Sócia"));
    QCOMPARE(m->findChild<QLabel*>(QStringLiteral("FXSocio_No"))->text(), QStringLiteral("Nº: 7"));
    // Until the member has joined the fund, the income list is disabled.
    QVERIFY(!m->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    // Member 502 holds 7, so the number drawn is 8. The query below runs before OK, which shows
    // that the first tick stores the number at once.
    QCOMPARE(number->text(), QStringLiteral("8"));
    QCOMPARE(value(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("8"));
    QCOMPARE(static_cast<QLineEdit*>(f->control(QStringLiteral("FXNo_Diverso1")))->text(), QStringLiteral("8"));
    QVERIFY(f->prpAlteracoes());

    // Entered oldest first; the 2023 income is then row 2 of the list and the newest.
    income(m, 2021, "2100", "21");
    income(m, 2022, "2200", "22");
    income(m, 2023, "2300", "23");
    auto* incomes = m->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QCOMPARE(incomes->topLevelItemCount(), 3);
    QCOMPARE(incomes->topLevelItem(2)->text(1), QStringLiteral("€ 2.300,00"));
    // The member row carries a copy of the newest income: 2300 while the 2023 row exists, and 2200
    // once that row is removed further down.
    QCOMPARE(value(QStringLiteral("SELECT rend1 FROM tbAssociados WHERE contacto_id = 501")).toDouble(), 2300.0);
    incomes->setCurrentItem(incomes->topLevelItem(2));
    button(m, "Toolbar3", "remover")->trigger(); // the scripted prompter answers Yes
    QCOMPARE(incomes->topLevelItemCount(), 2);
    QCOMPARE(value(QStringLiteral("SELECT rend1 FROM tbAssociados WHERE contacto_id = 501")).toDouble(), 2200.0);

    button(m, "Toolbar1", "adicionar")->trigger();
    auto* b = newest<frmBeneficio>(m);
    QVERIFY(b);
    QTRY_VERIFY(centredOnScreen(b));
    // OK without a type is refused and the dialog stays open, so the same b is filled in and
    // confirmed below.
    b->Command2_Click(); // no type
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Tem de indicar o tipo de benefício."));
    // The percentage is typed as 25, stored as the fraction 0.25 and listed as "25,00 %".
    type(b, "FXPercentagem", QStringLiteral("25"), 5);
    auto* tipo = b->findChild<QComboBox*>(QStringLiteral("FXTipo"));
    // The combo keeps each entry's id under ItemDataRole, so the entry is chosen by id 1 and not
    // by its position or text.
    tipo->setCurrentIndex(tipo->findData(1, modControls::ItemDataRole));
    b->Command2_Click();
    QTRY_VERIFY(!newest<frmBeneficio>(m));
    QCOMPARE(value(QStringLiteral("SELECT percentagem FROM tbAssociados_Beneficios WHERE contacto_id = 501")).toDouble(), 0.25);
    // Capital was never typed in, and an amount left empty is stored as NULL, not as zero.
    QVERIFY(value(QStringLiteral("SELECT capital FROM tbAssociados_Beneficios WHERE contacto_id = 501")).isNull());
    auto* benefits = m->findChild<QTreeWidget*>(QStringLiteral("ListView2"));
    QCOMPARE(benefits->topLevelItem(0)->text(1), QStringLiteral("25,00 %"));
    // amounts under their captions; the last column keeps its width (Complemento's that of Rendimento, Capital's
    // 1,800 twips) rather than take the rest of the list's
    for (const QTreeWidget* list : {incomes, benefits}) {
        const QStringList away = qv::test::CellsAwayFromCaption(list);
        QVERIFY2(away.isEmpty(), qPrintable(away.join(u'\n')));
    }
    QCOMPARE(incomes->columnWidth(2), incomes->columnWidth(1));
    // At 96 dots per inch a pixel is 15 twips, so 1800 twips make 120 pixels.
    QCOMPARE(benefits->columnWidth(3), 1800 / 15);

    m->Command2_Click();
    // This wait must come before the next findChild on the form, which returns the first match and
    // could otherwise find the closing window.
    QTRY_VERIFY(!m);
    QCOMPARE(value(QStringLiteral("SELECT mutualidade_activo FROM tbAssociados WHERE contacto_id = 501")).toInt(), 1);

    // leave and come back: the number returns, none is drawn
    f->FXMutualidade_ButtonClick();
    m = f->findChild<frmMutualidade*>();
    box = m->findChild<QCheckBox*>(QStringLiteral("FXActivo"));
    number = m->findChild<QLineEdit*>(QStringLiteral("FXMutualidade_No"));
    QVERIFY(box->isChecked());
    // The box is ticked at this point, so the click means leaving the fund. OK then empties
    // no_diverso1 and moves the 8 to mutualidade_no_ant.
    QTest::mouseClick(box, Qt::LeftButton);
    m->Command2_Click();
    QTRY_VERIFY(!m);
    QVERIFY(value(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).isNull());
    QCOMPARE(value(QStringLiteral("SELECT mutualidade_no_ant FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("8"));
    QCOMPARE(static_cast<QLineEdit*>(f->control(QStringLiteral("FXNo_Diverso1")))->text(), QString());
    f->FXMutualidade_ButtonClick();
    m = f->findChild<frmMutualidade*>();
    box = m->findChild<QCheckBox*>(QStringLiteral("FXActivo"));
    number = m->findChild<QLineEdit*>(QStringLiteral("FXMutualidade_No"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(number->text(), QStringLiteral("8"));
    // Unlike the first tick, which wrote its newly drawn number at once, rejoining only shows the
    // old 8. The column stays NULL until OK.
    QVERIFY(value(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).isNull());
    m->Command2_Click();
    QTRY_VERIFY(!m);
    QCOMPARE(value(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("8"));

    // without the change right the box and "&OK" write nothing
    c().Execute(QStringLiteral("UPDATE tbAssociados_Permitions SET group_code = '$00011000' WHERE contacto_id = 501"));
    f->FXMutualidade_ButtonClick();
    m = f->findChild<frmMutualidade*>();
    box = m->findChild<QCheckBox*>(QStringLiteral("FXActivo"));
    QTest::mouseClick(box, Qt::LeftButton);
    // The click would have unticked the box; after the refusal it is ticked again, in line with
    // the stored state.
    QVERIFY(box->isChecked());
    QVERIFY(m_prompter->p.messages().last().startsWith(QStringLiteral("Não tem permissões para alterar")));
    m->Command2_Click();
    // A refused OK leaves the window open, and both number columns stay as the rejoining left
    // them.
    QVERIFY(m);
    QCOMPARE(value(QStringLiteral("SELECT mutualidade_no_ant FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("8"));
    QCOMPARE(value(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("8"));
}

// The plan in place of the fund: the tick's server dates, a family member added and selected, a removal
// refused by a movement and another done, "&OK" writing 1 to seguro and no_diverso1 and showing "Sim".
void TstFundWindows::healthPlan()
{
    QFETCH(QString, backend);
    frmInicial* f = openMember(backend, 501, true);
    if (!f)
        QSKIP("PostgreSQL not available");
    // The movement carries family code C, so it belongs to the relative added below with code 3
    // and not to the spouse, whose code 2 is listed as B. That is why one removal is refused and
    // the other goes through.
    c().Execute(QStringLiteral("INSERT INTO tbPlano_Saude_Movimentos (socio_id, codABC) VALUES (501, 'C')"));
    f->show();
    f->FXMutualidade_ButtonClick();
    QPointer<frmSeguro> s = f->findChild<frmSeguro*>();
    QVERIFY(s);
    auto* box = s->findChild<QCheckBox*>(QStringLiteral("FXActivo"));
    auto* list = s->findChild<QTreeWidget*>(QStringLiteral("ListView2"));
    QVERIFY(!box->isChecked() && !list->isEnabled());
    QVERIFY(!s->findChild<QDateTimeEdit*>(QStringLiteral("FXData"))->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    const QDate today = QDate::currentDate();
    // The dates come from the server, whose clock or time zone may already be on another day than
    // this machine around midnight, hence the day of tolerance.
    QVERIFY(qAbs(s->findChild<QDateTimeEdit*>(QStringLiteral("FXData"))->date().daysTo(today)) <= 1);
    QVERIFY(qAbs(s->findChild<QDateTimeEdit*>(QStringLiteral("FXData_Carencia"))->date().daysTo(today)) <= 1);
    // Adds one family member through the record dialog. The caller waits for the dialog to go,
    // since the new row is checked only after that.
    auto add = [&](const char* nome, int code) {
        s->Toolbar1_ButtonClick(QStringLiteral("adicionar"));
        auto* r = s->findChildren<frmFamilias_record*>().last();
        r->findChild<QLineEdit*>(QStringLiteral("FXNome"))->setText(QLatin1String(nome));
        auto pick = [&](const char* name, int id) {
            auto* cb = r->findChild<QComboBox*>(QLatin1String(name));
            cb->setCurrentIndex(cb->findData(id, modControls::ItemDataRole));
        };
        pick("FXCodABC", code);
        pick("FXSexo", 1);
        r->findChild<QDateTimeEdit*>(QStringLiteral("FXData_Nascimento"))->setDateTime(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
        r->Command1_Click();
    };
    add("Rui Filho", 3);
    // If the dialog stays open, the recorded messages appear in the failure text and tell which
    // check refused the record.
    QTRY_VERIFY2(s->findChildren<frmFamilias_record*>().isEmpty(), qPrintable(m_prompter->p.messages().join('|')));
    QTRY_VERIFY(s->findChildren<frmFamilias_record*>().isEmpty());
    // After saving, the list selects the record just added, wherever it stands.
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("Rui Filho"));
    add("Eva Cônjuge", 2);
    QTRY_VERIFY(s->findChildren<frmFamilias_record*>().isEmpty());
    QCOMPARE(list->currentItem()->text(1), QStringLiteral("B - Cônjuge"));
    QCOMPARE(list->topLevelItemCount(), 2); // no system row until the member subscribes
    // Rows are found by name, so the test does not depend on the order in which the list sorts
    // them.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QLatin1String("Rui Filho"))
            list->setCurrentItem(list->topLevelItem(i));
    s->Toolbar1_ButtonClick(QStringLiteral("remover"));
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Não é possível remover este familiar porque tem lançamentos associados."));
    QCOMPARE(list->topLevelItemCount(), 2);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QLatin1String("Eva Cônjuge"))
            list->setCurrentItem(list->topLevelItem(i));
    s->Toolbar1_ButtonClick(QStringLiteral("remover"));
    QCOMPARE(list->topLevelItemCount(), 1);
    // One row is left, the spouse. The removals have reached the table before OK is pressed.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tbPlano_Saude_Familias")).toInt(), 1);
    s->Command2_Click();
    QTRY_VERIFY(!s);
    QCOMPARE(value(QStringLiteral("SELECT seguro FROM tbAssociados WHERE contacto_id = 501")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("1"));
    QCOMPARE(static_cast<QLineEdit*>(f->control(QStringLiteral("FXNo_Diverso1")))->text(), QStringLiteral("Sim"));
    // reopened: the member's own system row leads the list and cannot be opened
    f->FXMutualidade_ButtonClick();
    s = f->findChild<frmSeguro*>();
    list = s->findChild<QTreeWidget*>(QStringLiteral("ListView2"));
    QCOMPARE(list->topLevelItemCount(), 2);
    // The "#" stored under Qt::UserRole marks the system row; with the spouse it makes the two
    // rows counted above.
    QCOMPARE(list->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("#"));
    list->setCurrentItem(list->topLevelItem(0));
    s->Toolbar1_ButtonClick(QStringLiteral("abrir"));
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Não pode alterar este registo. É uma informação gerada pelo sistema automaticamente."));
    // the member save keeps the flag: "Sim" is not written back
    QVERIFY(f->GravarCampos(1));
    QCOMPARE(value(QStringLiteral("SELECT no_diverso1 FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("1"));
}

// The credentials: generated password, trimmed on store, handed back as typed, kept by the member save. The
// labour dialog: a replaced situation archived, a correction not, the member window set without a question
// and left unchanged, and its save keeping the values.
void TstFundWindows::credentialsAndLabour()
{
    QFETCH(QString, backend);
    frmInicial* f = openMember(backend, 501);
    if (!f)
        QSKIP("PostgreSQL not available");
    f->show();
    f->mnSite_Click();
    QPointer<frmSite> site = f->findChild<frmSite*>();
    QVERIFY(site);
    auto* user = site->findChild<QLineEdit*>(QStringLiteral("FXSite_Username"));
    auto* password = site->findChild<QLineEdit*>(QStringLiteral("FXSite_Password"));
    QCOMPARE(user->text(), QStringLiteral("ana7"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    site->findChild<QCheckBox*>(QStringLiteral("FXMostrar"))->setChecked(true);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    site->Command3_Click();
    // Copied now because the window and its box are deleted on OK; the copy is compared with the
    // stored password at the end of this part.
    const QString drawn = password->text();
    // The generated password is exactly five characters, each a digit or a letter from a to f in
    // lower case.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{5}$")).match(drawn).hasMatch());
    user->setText(QStringLiteral("  ana.s  "));
    site->findChild<QCheckBox*>(QStringLiteral("FXSite_Activado"))->setChecked(true);
    site->Command2_Click();
    QTRY_VERIFY(!site);
    QCOMPARE(value(QStringLiteral("SELECT site_username FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("ana.s"));
    QCOMPARE(value(QStringLiteral("SELECT site_activo FROM tbAssociados WHERE contacto_id = 501")).toInt(), 1);
    // The member window keeps the name with its outer spaces while the column holds "ana.s". The
    // member save that follows must not carry those spaces into the database.
    QCOMPARE(f->Site_Username, QStringLiteral("  ana.s  "));
    QVERIFY(f->GravarCampos(1));
    QCOMPARE(value(QStringLiteral("SELECT site_username FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("ana.s"));
    QCOMPARE(value(QStringLiteral("SELECT site_password FROM tbAssociados WHERE contacto_id = 501")).toString(), drawn);

    // Fills in the labour dialog and confirms it. A cause of 0 leaves the cause combo alone. The
    // change flag is cleared first, so the check after the call shows whether the dialog's own
    // update of the member window set it.
    auto labour = [&](int situation, const QDate& day, int cause, const QString& obs) {
        f->setPrpAlteracoes(false);
        f->FXSituacao_Laboral_ButtonClick();
        QPointer<frmSituacao_Laboral> d = f->findChild<frmSituacao_Laboral*>();
        QVERIFY(d);
        auto* list = d->findChild<QComboBox*>(QStringLiteral("FXSituacao_Laboral_ID"));
        list->setCurrentIndex(list->findData(situation, modControls::ItemDataRole));
        auto* causes = d->findChild<QComboBox*>(QStringLiteral("FXSituacao_Laboral_Causa_ID"));
        if (cause)
            causes->setCurrentIndex(causes->findData(cause, modControls::ItemDataRole));
        d->findChild<QDateTimeEdit*>(QStringLiteral("FXData"))->setDate(day);
        d->findChild<QPlainTextEdit*>(QStringLiteral("FXSituacao_Laboral_Obs"))->setPlainText(obs);
        d->Command2_Click();
        QTRY_VERIFY(!d);
    };
    // The message count is compared before and after, so any question asked on the way would show.
    const int before = m_prompter->p.messages().size();
    labour(2, QDate(2024, 6, 1), 2, QStringLiteral("  Linha 1\nLinha 2 "));
    QCOMPARE(m_prompter->p.messages().size(), before); // setting the member window asked nothing
    QVERIFY(!f->prpAlteracoes());
    QCOMPARE(static_cast<QComboBox*>(f->control(QStringLiteral("FXSituacao_Laboral_ID")))->currentData(modControls::ItemDataRole).toInt(), 2);
    QCOMPARE(static_cast<QDateEdit*>(f->control(QStringLiteral("FXData_Situacao_Laboral")))->date(), QDate(2024, 6, 1));
    // The history must hold the situation being replaced, with its own cause, date and note, not
    // the values just entered.
    auto rs = c().OpenRecordset(QStringLiteral("SELECT situacao_laboral_id, situacao_laboral_causa_id, data, obs FROM "
                                               "tbAssociados_Situacoes_Laborais_Historico WHERE contacto_id = 501"));
    QVERIFY(rs && !rs->EOF_());
    QCOMPARE(rs->Value(0).toInt(), 1);
    QCOMPARE(rs->Value(1).toInt(), 1);
    QCOMPARE(rs->Value(2).toDateTime().date(), QDate(2021, 2, 1));
    QCOMPARE(rs->Value(3).toString(), QStringLiteral("Nota"));
    // Only the outer blanks are trimmed; the line break inside the note is kept.
    QCOMPARE(value(QStringLiteral("SELECT situacao_laboral_obs FROM tbAssociados WHERE contacto_id = 501")).toString(),
             QStringLiteral("Linha 1\nLinha 2"));
    QCOMPARE(value(QStringLiteral("SELECT situacao_laboral_causa_id FROM tbAssociados WHERE contacto_id = 501")).toInt(), 2);
    // one change alone is a correction: no history row
    labour(1, QDate(2024, 6, 1), 0, QString());
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Situacoes_Laborais_Historico")).toInt(), 1);
    // With no cause chosen, the column is NULL, and the cause 2 of the replaced situation does not
    // linger.
    QVERIFY(value(QStringLiteral("SELECT situacao_laboral_causa_id FROM tbAssociados WHERE contacto_id = 501")).isNull());
    // the member save keeps the situation and archives nothing more
    QVERIFY(f->GravarCampos(1));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Situacoes_Laborais_Historico")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT situacao_laboral_id FROM tbAssociados WHERE contacto_id = 501")).toInt(), 1);
    // the history lists the archived row and removes it
    f->setPrpAlteracoes(false);
    f->FXSituacao_Laboral_ButtonClick();
    QPointer<frmSituacao_Laboral> d = f->findChild<frmSituacao_Laboral*>();
    auto* history = d->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QCOMPARE(history->topLevelItemCount(), 1);
    QCOMPARE(history->topLevelItem(0)->text(1), QStringLiteral("No activo"));
    history->setCurrentItem(history->topLevelItem(0));
    d->Toolbar3_ButtonClick(QStringLiteral("remover"));
    QCOMPARE(history->topLevelItemCount(), 0);
    d->Command1_Click();
}

// The card's menu entry: written to the desktop's "QV Reports" and opened. The card still held by another
// program is the open print; a folder at the output and a missing template go to the error reporter; none of
// them opens anything.
void TstFundWindows::healthCard()
{
    // Installed before the form opens, so reports raised by the prints are collected in a list
    // that the test can count and read.
    CaptureReporter::install();
    frmInicial* f = openMember(QStringLiteral("sqlite"), 501);
    QVERIFY(f);
    f->action(QStringLiteral("mnImprimirCartaoPlanoSaude"))->trigger();
    const QString out = m_dirs->desktop() + QStringLiteral("/QV Reports/CartaoSaude.doc");
    QVERIFY(QFile::exists(out));
    // The prompter records the request to open the document, and its text is the full path of the
    // file written.
    QCOMPARE(m_prompter->p.shown.last().kind, QStringLiteral("Open"));
    QCOMPARE(m_prompter->p.shown.last().text, out);
    int shown = m_prompter->p.shown.size();
    {
        QFile held(out); // the word processor still shows the first card
        // A flock lock belongs to the open file, not to the process, so a second opening of the
        // card by this same program meets the lock. Leaving the block closes the file and frees
        // it.
        QVERIFY(held.open(QIODevice::ReadWrite) && ::flock(held.handle(), LOCK_EX) == 0);
        f->action(QStringLiteral("mnImprimirCartaoPlanoSaude"))->trigger();
    }
    // Exactly one new record, the message; an "Open" record on top of it would make the count too
    // high.
    QCOMPARE(m_prompter->p.shown.size(), shown + 1);
    const qv::PromptRecord& busy = m_prompter->p.shown.last();
    QCOMPARE(busy.text, QStringLiteral("Tem uma impressão aberta. Feche esse ficheiro antes de iniciar uma nova impressão."));
    QCOMPARE(busy.title, QStringLiteral("Impressões"));
    QCOMPARE(busy.style, int(qv::Mb::OkOnly | qv::Mb::Information) | 4096);
    QVERIFY(CaptureReporter::reports().isEmpty());

    shown = m_prompter->p.shown.size();
    QFile::remove(out);
    // The card from the first print has to be deleted first, since a folder cannot be made where a
    // file of that name exists.
    QVERIFY(QDir().mkpath(out)); // a folder where the output goes
    f->action(QStringLiteral("mnImprimirCartaoPlanoSaude"))->trigger();
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(CaptureReporter::reports().last().at(3), QStringLiteral("DoReport"));
    // Points the templates at a folder without the card's template. The output path is still a
    // folder here, yet the report names the template, so the template is read before the output is
    // written.
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("UserTemplates"), m_dirs->dataRoot());
    f->action(QStringLiteral("mnImprimirCartaoPlanoSaude"))->trigger();
    QCOMPARE(CaptureReporter::reports().size(), 2);
    QVERIFY2(CaptureReporter::reports().last().at(4).contains(
                 QStringLiteral("Não foi possível ler o modelo '%1/Seguros/CartaoSaude.doc'.").arg(m_dirs->dataRoot())),
             qPrintable(CaptureReporter::reports().last().join(u'|')));
    // Both failures went to the reporter alone: the prompter has no record beyond those counted
    // before them.
    QCOMPARE(m_prompter->p.shown.size(), shown); // nothing told, nothing opened
    CaptureReporter::uninstall();
}

// The member card through the modal preview: the second copy, then the first, which never shows "(Segunda Via)";
// each box at its place inside the one-inch margins, the member's values in them.
void TstFundWindows::memberCards()
{
    QFETCH(QString, backend);
    // Set up before anything is printed; it keeps the previews in the order shown, so shown[0] is
    // the second copy and shown[1] the first.
    qv::test::PreviewRecorder preview;
    frmInicial* f = openMember(backend, 501);
    if (!f)
        QSKIP("PostgreSQL not available");
    // Checking for one changed row makes a missing fixture row fail here, and not later as a wrong
    // text on the card.
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Empresas SET chave = 'EMP-1' WHERE empresa_id = 1")) == 1);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET no_socio = '4711' WHERE contacto_id = 501")) == 1);
    f->action(QStringLiteral("mnImprimirCartaoAssociado2"))->trigger();
    f->action(QStringLiteral("mnImprimirCartaoAssociado"))->trigger();
    // Neither print may show a message or a question; if one does, its text becomes the failure
    // message.
    QVERIFY2(m_prompter->p.shown.isEmpty(), qPrintable(m_prompter->p.messages().join(u'|')));
    QCOMPARE(preview.shown.size(), 2);
    const struct {
        const char* name;
        QRect box;
        const char* text;
    } boxes[] = {{"Label1", QRect(3742, 1136, 1920, 285), "(Segunda Via)"},
                 {"Text2", QRect(2154, 1531, 2385, 735), "Ana Sócia"},
                 {"Text1", QRect(3062, 2270, 1710, 285), "4711"},
                 {"Text10", QRect(3232, 2723, 1710, 285), "10-01-2020"},
                 {"Text5", QRect(2892, 3120, 1710, 285), "EMP-1"}};
    for (int copy = 0; copy < 2; ++copy) {
        const qv::test::PreviewRecorder::Shown& card = preview.shown[copy];
        QCOMPARE(card.name, QStringLiteral("Print_Cartao"));
        QCOMPARE(card.owner, f);
        QCOMPARE(card.pages, 1);
        for (const auto& b : boxes) {
            // Copy 0 must have all five boxes; copy 1 must have all but Label1, the "(Segunda
            // Via)" caption.
            const bool expected = copy == 0 || qstrcmp(b.name, "Label1") != 0;
            // For a box that is not on the card, item() gives back an entry with an empty name, so
            // absence is tested through the name.
            QCOMPARE(card.item(QLatin1String(b.name)).name.isEmpty(), !expected);
            if (!expected)
                continue;
            QCOMPARE(card.item(QLatin1String(b.name)).box, b.box);
            // The expected texts are plain char strings, and the accent in "Ana Sócia" takes two
            // bytes in UTF-8, so they are decoded before comparing.
            QCOMPARE(card.item(QLatin1String(b.name)).text, QString::fromUtf8(b.text));
        }
        const QString text = card.text();
        QVERIFY2(text.contains(QStringLiteral("Ana Sócia")) && text.contains(QStringLiteral("EMP-1")), qPrintable(text));
        // Looks at the whole page as well, so the caption cannot turn up in the first copy under
        // another box.
        QCOMPARE(text.contains(QStringLiteral("(Segunda Via)")), copy == 0);
    }
    // The page keeps one inch on every side.
    QPdfWriter probe(m_dirs->dataRoot() + QStringLiteral("/probe.pdf"));
    qv::report::Report card = fund::MemberCardLayout(false);
    QCOMPARE(qv::report::Render(probe, card), 1);
    // Page margins are read in points, 72 to the inch, and only after Render has worked on the
    // writer.
    QCOMPARE(probe.pageLayout().margins(QPageLayout::Point), QMarginsF(72, 72, 72, 72));
}

// The menu's income history: an empty list's messages, an income added, removals keeping the newest copy.
void TstFundWindows::incomeHistory()
{
    QFETCH(QString, backend);
    frmInicial* f = openMember(backend, 501);
    if (!f)
        QSKIP("PostgreSQL not available");
    f->show();
    f->mnRendimentos_Click();
    QPointer<frmRendimentos> h = f->findChild<frmRendimentos*>();
    QVERIFY(h);
    auto* list = h->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    // Removing from an empty list gives a message, not a confirmation or an error.
    h->Toolbar3_ButtonClick(QStringLiteral("remover"));
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Não existem registos listados."));
    h->Toolbar3_ButtonClick(QStringLiteral("adicionar"));
    auto* d = h->findChild<frmRendimento*>();
    d->findChild<QDateTimeEdit*>(QStringLiteral("FXData"))->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    type(d, "FXRend1", QStringLiteral("abc"), 4); // not a number: zero, refused as not above zero
    // The refused dialog stays open, so the same d takes the corrected amount and is confirmed
    // again.
    d->Command2_Click();
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("O valor introduzido na campo rendimento tem de ser superior a zero."));
    type(d, "FXRend1", QStringLiteral("900"), 4);
    d->Command2_Click();
    // The count is polled because the list may be filled again only once the dialog has closed.
    QTRY_COMPARE(list->topLevelItemCount(), 1);
    // Dates are listed day first: 1 March 2024 appears as 01-03-2024.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("01-03-2024"));
    const QStringList away = qv::test::CellsAwayFromCaption(list);
    QVERIFY2(away.isEmpty(), qPrintable(away.join(u'\n')));
    QCOMPARE(list->columnWidth(2), list->columnWidth(1)); // "Complemento" as wide as "Rendimento", not stretched
    list->setCurrentItem(list->topLevelItem(0));
    h->Toolbar3_ButtonClick(QStringLiteral("remover"));
    QCOMPARE(list->topLevelItemCount(), 0);
    // the only row removed: the member's copy stays
    QCOMPARE(value(QStringLiteral("SELECT rend1 FROM tbAssociados WHERE contacto_id = 501")).toDouble(), 900.0);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstFundWindows)
#include "tst_fundwindows.moc"
