// The member record as the desktop and the search window drive it, on both backends: opening over the
// caller's record set with the right checked on every member shown, moves, the call back, "Associado Activo",
// the tab guard and "Novo", the checks of a save (M1 to M9), a new member saved with its number, client row,
// permissions and site credentials, the modalities and permission tabs, the faults mended, and removal.
#include "capturereporter.h"
#include "dataenv.h"
#include "deletecontact.h"
#include "procedures.h"
#include "frminicial.h"
#include "logins.h"
#include "memberfixture.h"
#include "membergeneral.h"
#include "membershiplibrary.h"
#include "memberstandins.h"
#include "outside.h"
#include "outsideviews.h"
#include "components.h"
#include "modcontrols.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvaccessbox.h"
#include "qvchannelboxes.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "testsupport.h"
#include "windowprobe.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace qv::membership;

namespace {

/** The desktop's side: records the calls back. */
class Caller : public QWidget {
    Q_OBJECT
public:
    QStringList calls;
    Q_INVOKABLE void RemoteActivate(QVariant& ID, qint32& index, qint32& instance, qint32& listId)
    {
        calls << QStringLiteral("RemoteActivate:%1:%2:%3:%4").arg(ID.toString()).arg(index).arg(instance).arg(listId);
    }
    Q_INVOKABLE void RemoteKey(QVariant& ID) { calls << QStringLiteral("RemoteKey:") + ID.toString(); }
};

QString text(frmInicial* f, const char* name) { return static_cast<QLineEdit*>(f->control(QLatin1String(name)))->text(); }

void type(QWidget* parent, const char* name, const QString& value)
{
    auto* e = parent->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY2(e, name);
    e->clear();
    e->setFocus();
    e->insert(value);
}

void choose(frmInicial* f, const char* name, int itemData)
{
    auto* c = static_cast<QComboBox*>(f->control(QLatin1String(name)));
    c->setCurrentIndex(c->findData(itemData, modControls::ItemDataRole));
}

} // namespace

class TstMemberRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loginFailures_data();
    void loginFailures();
    void openMoveAndClose_data() { qv::test::AddBackendRows(); }
    void openMoveAndClose();
    void activeBox_data();
    void activeBox();
    void tabGuardAndNovo_data() { qv::test::AddBackendRows(); }
    void tabGuardAndNovo();
    void saveChecks_data();
    void saveChecks();
    void newMember_data() { qv::test::AddBackendRows(); }
    void newMember();
    void faults_data() { qv::test::AddBackendRows(); }
    void faults();
    void removal_data() { qv::test::AddBackendRows(); }
    void removal();
    void buttonsAndMenus_data() { qv::test::AddBackendRows(); }
    void buttonsAndMenus();
    void quotaDebts_data();
    void quotaDebts();

private:
    /** A database with the fixture, the settings Login reads, and g logged in. */
    void loggedIn(const QString& backend, General& g);
    frmInicial* open(General& g, int id, const QString& table = QString(), QObject* caller = nullptr, qint32 index = 0);
    qv::db::Connection& c() { return m_db->connection(); }
    qint64 count(const QString& sql) { return c().Scalar(sql).toLongLong(); }
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    qv::db::RecordsetPtr m_list;
    QString m_user;
};

void TstMemberRecord::init()
{
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    qv::Components::RegisterClass(FileCabinetClass(), [] { return new FileCabinetStandIn; });
    StandInCalls().clear();
    DateAnswer() = nullptr;
}

void TstMemberRecord::cleanup()
{
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmInicial*>(w))
            forms << w;
    qDeleteAll(forms);
    m_list.reset();
    Data::SqlServer().Close();
    MembershipLibrary::Reset();
    qv::Components::UnregisterClass(FileCabinetClass());
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

void TstMemberRecord::loggedIn(const QString& backend, General& g)
{
    m_db = std::make_unique<qv::test::TestDatabase>(backend);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QString plain;
    const QString settings = memberfixture::LibrarySettings(*m_db, &m_user, &plain);
    QVERIFY2(settings.isEmpty(), qPrintable(settings));
    const QString e = memberfixture::Apply(c(), m_user);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QVariant user(m_user), pw(modEncriptSerial::EncriptSerial(plain));
    QVERIFY(g.Login(user, pw));
    m_list = c().OpenRecordset(QStringLiteral("SELECT a.contacto_id, t.nome_union FROM tbAssociados a INNER JOIN tbContactos t "
                                              "ON t.contacto_id = a.contacto_id ORDER BY a.contacto_id"));
    QVERIFY(m_list);
}

frmInicial* TstMemberRecord::open(General& g, int id, const QString& table, QObject* caller, qint32 index)
{
    QVariant rs = QVariant::fromValue(m_list), key(QString::number(id)), tab(table), none;
    qint32 i = index, j = index ? 1 : 0, l = index ? 7 : 0;
    g.ObjectOpen(rs, key, tab, none, caller, i, j, l);
    return g.lastForm();
}

// A user the server refuses: False in silence. The user accepted but the library's own login refused: False,
// reported under "Login", the user kept and nobody logged in.
void TstMemberRecord::loginFailures_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<int>("reports");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::newRow(qPrintable(b + QStringLiteral(": the user's password refused"))) << b << true << 0;
        QTest::newRow(qPrintable(b + QStringLiteral(": the library's login refused"))) << b << false << 1;
    }
}

void TstMemberRecord::loginFailures()
{
    QFETCH(QString, backend);
    QFETCH(bool, wrongPassword);
    QFETCH(int, reports);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    m_db = std::make_unique<qv::test::TestDatabase>(backend);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QString plain;
    const QString settings = memberfixture::LibrarySettings(*m_db, &m_user, &plain);
    QVERIFY2(settings.isEmpty(), qPrintable(settings));
    if (!wrongPassword)
        modRegistry::DefinirValorString(MainKey(), QStringLiteral("dtUser"), QStringLiteral("ninguem"));
    CaptureReporter::install();
    General g;
    QVariant user(m_user), pw(modEncriptSerial::EncriptSerial(wrongPassword ? QStringLiteral("errada") : plain));
    const bool ok = g.Login(user, pw);
    const QList<QStringList> seen = CaptureReporter::reports();
    CaptureReporter::uninstall();
    QVERIFY(!ok);
    QCOMPARE(seen.size(), reports);
    if (reports)
        QCOMPARE(seen.constFirst().mid(2, 2), (QStringList{QStringLiteral("General"), QStringLiteral("Login")}));
    QVERIFY(!MembershipLibrary::instance().LoggedIn);
    QCOMPARE(MembershipLibrary::instance().CurrentUser, wrongPassword ? QString() : m_user);
    if (!reports)
        QVERIFY(m_prompter->p.shown.isEmpty());
}

// Opened from a desktop cell over its list; the pending subjects; the key's row, or the first one; the right
// checked on each member shown (504 may not be opened); moves over the caller's own record set; the quota
// tab by its exact name; the call back and the placement stored on close.
void TstMemberRecord::openMoveAndClose()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    Caller desk;
    QPointer<frmInicial> f = open(g, 503, QString(), &desk, 3);
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->Contacto_ID, 503);
    QVERIFY(!f->isSingular && f->boxes().org->isVisibleTo(f) && !f->boxes().person->isVisibleTo(f));
    QCOMPARE(f->windowTitle(), QStringLiteral("Clube Exemplo, Lda. (Associado)"));
    QCOMPARE(m_list->Value(QStringLiteral("contacto_id")).toInt(), 503);
    const auto* popup = qobject_cast<qv::outside::NotifyPopup*>(f->NotifyPopup.data());
    QVERIFY(popup && popup->isVisible());
    QCOMPARE(popup->title(), QStringLiteral("Assunto Pendente!"));
    QCOMPARE(popup->text(), QStringLiteral("Este associado tem 1 assunto pendente. Por favor verifique a situação."));
    QCOMPARE(popup->code(), QStringLiteral("SeeAssuntos"));
    QCOMPARE(text(f, "FXNo_Socio"), QStringLiteral("9"));
    QCOMPARE(static_cast<QComboBox*>(f->control(QStringLiteral("FXEmpresa_ID")))->currentText(), QStringLiteral("Empresa Dois"));

    f->Command4_Click(); // next is 504, which the user may not open: the record set goes back
    QCOMPARE(m_prompter->p.messages(), QStringList{QStringLiteral("Não tem permissões para abrir este registo, contacte o "
                                                                  "administrador do sistema para que este lhe estabeleça as "
                                                                  "permissões necessárias.")});
    QCOMPARE(f->Contacto_ID, 503);
    QCOMPARE(m_list->Value(QStringLiteral("contacto_id")).toInt(), 503);
    f->Command5_Click();
    QCOMPARE(f->Contacto_ID, 502);
    QVERIFY(f->isSingular && f->boxes().person->isVisibleTo(f));
    QVERIFY(!static_cast<QCheckBox*>(f->control(QStringLiteral("FXActivo")))->isChecked());
    QCOMPARE(static_cast<QDateEdit*>(f->control(QStringLiteral("FXData_Rescisao")))->date(), QDate(2023, 5, 31));
    f->Command6_Click();
    QCOMPARE(f->Contacto_ID, 501);
    QCOMPARE(f->windowTitle(), QStringLiteral("Dra. Sócia, Ana (Associado)"));
    QCOMPARE(f->Site_Password, QStringLiteral("abcde"));
    f->Command5_Click(); // before the first row: stays
    QCOMPARE(f->Contacto_ID, 501);
    QVERIFY(!f->prpAlteracoes());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE activo = 0")), 1); // moving wrote nothing

    // the header and status line of tab 2
    f->selectTab(2);
    QCOMPARE(static_cast<QLabel*>(f->control(QStringLiteral("Descrit1")))->text(), QStringLiteral("Dra. Sócia, Ana"));
    QCOMPARE(static_cast<QLabel*>(f->control(QStringLiteral("Descrit2")))->text(), QStringLiteral("Engenheira"));
    QCOMPARE(f->statusBar()->currentMessage(),
             QStringLiteral("Modificado por rui em 05-03-2010 9:07:02, Criado por ana em 02-01-2024 10:00:00"));
    QCOMPARE(f->modalities()->topLevelItemCount(), 2);
    const QStringList away = qv::test::CellsAwayFromCaption(f->modalities());
    QVERIFY2(away.isEmpty(), qPrintable(away.join(u'\n')));

    f->close();
    QTRY_VERIFY(!f);
    QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteActivate:501:3:1:7")});
    QCOMPARE(modRegistry::ObterValorDWORD(SharedOutKey() + QStringLiteral("\\frm001"), QStringLiteral("Frame")).toInt(), 2);

    // the key of a member not in the list: its first row; "quotas" in other letters is not the quota tab
    m_prompter->p.clear();
    desk.calls.clear();
    QVariant rs = QVariant::fromValue(m_list), key(QStringLiteral("999")), tab(QStringLiteral("quotas")), none;
    g.Registo(rs, key, tab, none, &desk);
    f = g.lastForm();
    QVERIFY(f);
    QCOMPARE(f->Contacto_ID, 501);
    QCOMPARE(f->selectedTab(), 1);
    f->close();
    QTRY_VERIFY(!f);
    QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteKey:501")});
    f = open(g, 502, QStringLiteral("Quotas"));
    QVERIFY(f);
    QCOMPARE(f->selectedTab(), 5);
    QVERIFY(StandInCalls().contains(QStringLiteral("Fill_Quotas:0")));
    f->close();
    QTRY_VERIFY(!f);
    // a member the user may not open gives no window
    QPointer<frmInicial> before = g.lastForm();
    open(g, 504);
    QVERIFY(g.lastForm() == before);
    QCOMPARE(m_prompter->p.messages().size(), 1);
}

// "Associado Activo" writes at once, for the user's click only, after the right to change the member.
void TstMemberRecord::activeBox_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("activo");
    QTest::addColumn<QString>("date"); // stored data_rescisao, "" none
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("storedActivo");
    QTest::addColumn<bool>("dateKept");
    QTest::addColumn<bool>("dateToday");
    QTest::addColumn<QString>("message");
    const QString question = QStringLiteral("Tem uma data de demissão definida.\r\n\r\nPretende remover a data de demissão deste "
                                            "associado?\r\n\r\nNota: se não remover a data de demissão do associado, este "
                                            "continuará inactivo.");
    const QString m2 = QStringLiteral("Não tem permissões para alterar (ou gravar) este registo, contacte o administrador do "
                                      "sistema para que este lhe estabeleça as permissões necessárias.");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        auto row = [&](const char* n) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(n))); };
        row("tick, no date: activo only") << b << 0 << "" << 0 << "$00011111" << 1 << false << false << "";
        row("tick with a date, No: the date stays") << b << 0 << "2023-05-31" << int(qv::Mb::No) << "$00011111" << 1 << true << false << question;
        row("tick with a date, Yes: the date goes") << b << 0 << "2023-05-31" << int(qv::Mb::Yes) << "$00011111" << 1 << false << false
                                                    << question;
        row("untick, a stored date not shown: today") << b << 1 << "2023-05-31" << 0 << "$00011111" << 0 << false << true << "";
        row("untick without a date: today") << b << 1 << "" << 0 << "$00011111" << 0 << false << true << "";
        row("no right to change: nothing") << b << 1 << "" << 0 << "$00011000" << 1 << false << false << m2;
    }
}

void TstMemberRecord::activeBox()
{
    QFETCH(QString, backend);
    QFETCH(int, activo);
    QFETCH(QString, date);
    QFETCH(int, answer);
    QFETCH(QString, rights);
    QFETCH(int, storedActivo);
    QFETCH(bool, dateKept);
    QFETCH(bool, dateToday);
    QFETCH(QString, message);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET activo = ?, data_rescisao = ? WHERE contacto_id = 501"),
                        {activo, date.isEmpty() ? QVariant() : QVariant(date + QStringLiteral(" 00:00:00"))}) == 1);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Permitions SET group_code = ? WHERE contacto_id = 501"), {rights}) == 1);
    QPointer<frmInicial> f = open(g, 501);
    QVERIFY(f);
    auto* box = static_cast<QCheckBox*>(f->control(QStringLiteral("FXActivo")));
    QCOMPARE(box->isChecked(), activo != 0);
    QVERIFY(m_prompter->p.messages().isEmpty()); // loading asked nothing
    if (answer)
        m_prompter->p.answer(answer);
    box->click();
    QCOMPARE(m_prompter->p.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(count(QStringLiteral("SELECT activo FROM tbAssociados WHERE contacto_id = 501")), storedActivo);
    QCOMPARE(box->isChecked(), storedActivo != 0);
    const QVariant stored = c().Scalar(QStringLiteral("SELECT data_rescisao FROM tbAssociados WHERE contacto_id = 501"));
    auto* field = static_cast<QDateEdit*>(f->control(QStringLiteral("FXData_Rescisao")));
    if (dateKept) {
        QCOMPARE(stored.toDateTime().date(), QDate(2023, 5, 31));
        QCOMPARE(field->date(), QDate(2023, 5, 31));
    } else if (dateToday) {
        QCOMPARE(stored.toDateTime().date(), QDate::currentDate());
        QCOMPARE(field->date(), QDate::currentDate());
        QVERIFY(field->isEnabled());
    } else {
        QVERIFY(stored.isNull());
    }
    QVERIFY(!f->prpAlteracoes());
}

// A new record stays on its first tab; the tab question (Cancel, No, Yes); clicking the tab shown only asks;
// "Novo" from another tab, with a telephone number; Cancel and a failed save stop "Novo".
void TstMemberRecord::tabGuardAndNovo()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    QVariant table(QStringLiteral(" ")), phone(QStringLiteral("912345678")), none;
    g.NovoRegistoTelefone(table, phone, none, none, nullptr);
    QPointer<frmInicial> f = g.lastForm();
    QVERIFY(f && f->isVisible() && f->isNew && f->Contacto_ID == 0);
    QVERIFY(f->prpAlteracoes()); // started with a number
    QVERIFY(f->boxes().phone->findChild<QAbstractItemView*>()->model()->rowCount() >= 1);
    QVERIFY(!f->control(QStringLiteral("FXActivo"))->isVisible());
    QVERIFY(static_cast<QCheckBox*>(f->control(QStringLiteral("FXActivo")))->isChecked());
    f->tabBar()->setCurrentIndex(1);
    QCOMPARE(m_prompter->p.messages(), QStringList{QStringLiteral("Tem de gravar primeiro as alterações efectuadas.")});
    QCOMPARE(f->selectedTab(), 1);
    QVERIFY(f->control(QStringLiteral("Frame_Identificacao"))->isVisible());
    m_prompter->p.answer(qv::Mb::No);
    f->close();
    QTRY_VERIFY(!f);

    m_prompter->p.clear();
    f = open(g, 501);
    QVERIFY(f);
    const QString question = QStringLiteral("Foram feitas alterações a esta ficha.\n\r\n\rDeseja gravar as alterações efectuadas?");
    type(f, "FXNIB", QStringLiteral("PT50000201231234567890154")); // 21 characters are kept
    QVERIFY(f->prpAlteracoes());
    m_prompter->p.answer(qv::Mb::Cancel);
    f->tabBar()->setCurrentIndex(1);
    QCOMPARE(f->selectedTab(), 1);
    QVERIFY(f->prpAlteracoes());
    QCOMPARE(m_prompter->p.messages(), QStringList{question});
    m_prompter->p.answer(qv::Mb::Cancel);
    f->selectTab(1); // the tab shown: only the question
    QCOMPARE(m_prompter->p.messages().size(), 2);
    m_prompter->p.answer(qv::Mb::Yes);
    f->tabBar()->setCurrentIndex(1);
    QCOMPARE(f->selectedTab(), 2);
    QCOMPARE(c().Scalar(QStringLiteral("SELECT nib FROM tbAssociados WHERE contacto_id = 501")).toString(),
             QStringLiteral("PT5000020123123456789"));

    // "Novo" from the archive tab: the identification tab, a person, nothing asked
    f->tabBar()->setCurrentIndex(3);
    QCOMPARE(f->selectedTab(), 4);
    QVERIFY(StandInCalls().contains(QStringLiteral("ucQvFileCabinet.Fill:501")));
    m_prompter->p.clear();
    QVERIFY(f->Novo());
    QVERIFY(m_prompter->p.messages().isEmpty());
    QCOMPARE(f->selectedTab(), 1);
    QVERIFY(f->control(QStringLiteral("Frame_Identificacao"))->isVisible() && !f->control(QStringLiteral("Frame_Anexos"))->isVisible());
    QVERIFY(f->boxes().person->isVisibleTo(f) && !f->boxes().org->isVisibleTo(f));
    QVERIFY(f->isNew && f->Contacto_ID == 0 && !f->prpAlteracoes());
    QVERIFY(static_cast<QLabel*>(f->control(QStringLiteral("Descrit1")))->text().isEmpty());
    QVERIFY(text(f, "FXNo_Socio").isEmpty());
    QCOMPARE(text(f, "FXNo_Diverso2"), QStringLiteral("€ 12,00")); // the installation's default

    // changes pending: a save that fails keeps the record; Cancel goes on as No, asked once
    type(f->boxes().person, "FXNome", QStringLiteral("Zé"));
    m_prompter->p.answer(qv::Mb::Yes); // the save refuses: no company
    QVERIFY(!f->Novo());
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Tem de indicar a empresa deste associado!"));
    QCOMPARE(f->boxes().person->findChild<QLineEdit*>(QStringLiteral("FXNome"))->text(), QStringLiteral("Zé"));
    m_prompter->p.clear();
    m_prompter->p.answer(qv::Mb::Cancel);
    QVERIFY(f->Novo());
    QCOMPARE(m_prompter->p.messages(), QStringList{question});
    QVERIFY(f->boxes().person->findChild<QLineEdit*>(QStringLiteral("FXNome"))->text().isEmpty());
    QVERIFY(f->isNew && f->Contacto_ID == 0 && !f->prpAlteracoes());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Singulares WHERE nome = 'Zé'")), 0);
}

// The checks of a save, in order, with their texts (LF CR as the system writes them); none writes anything.
void TstMemberRecord::saveChecks_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    const QString lfcr = QStringLiteral("\n\r");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        auto row = [&](const char* n) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(n))); };
        row("M1") << b << "nocreate" << "Não tem permissões para criar este registo, contacte o administrador do sistema para que "
                                        "este lhe estabeleça as permissões necessárias.";
        row("M2") << b << "nochange" << "Não tem permissões para alterar (ou gravar) este registo, contacte o administrador do "
                                        "sistema para que este lhe estabeleça as permissões necessárias.";
        row("M3") << b << "nocompany" << "Tem de indicar a empresa deste associado!";
        row("M4") << b << "number" << "Não é possível gravar esta ficha." + lfcr + lfcr
                                          + "Já existe na base de dados um associado com o mesmo número.";
        row("M5") << b << "notax" << "Não é possivel gravar este registo sem indicar o número de contribuinte.";
        row("M6") << b << "noname" << "Não é possivel gravar este registo sem indicar o nome do cliente.";
        row("M7") << b << "noorgname" << "Não é possivel gravar este registo sem indicar o nome da empresa.";
        row("M8") << b << "nokey" << "Não é possivel gravar este registo sem indicar o campo 'Chave'.";
        row("M9") << b << "taxused" << "Não é possivel gravar este contacto porque já existe na base de dados no(s) seguinte(s) "
                                       "ficheiro(s):" + lfcr + lfcr + "Clientes" + lfcr;
    }
}

void TstMemberRecord::saveChecks()
{
    QFETCH(QString, backend);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    QPointer<frmInicial> f;
    if (setup == QLatin1String("noorgname")) {
        f = open(g, 503);
        type(f->boxes().org, "FXNome", QString());
    } else if (setup == QLatin1String("nochange")) {
        QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Permitions SET group_code = '$00011000' WHERE contacto_id = 501")) == 1);
        f = open(g, 501);
    } else if (setup == QLatin1String("nocompany") || setup == QLatin1String("number")) {
        f = open(g, 501);
        if (setup == QLatin1String("number"))
            type(f, "FXNo_Socio", QStringLiteral(" 9 "));
        else
            static_cast<QComboBox*>(f->control(QStringLiteral("FXEmpresa_ID")))->setCurrentIndex(-1);
    } else {
        QVariant table(QStringLiteral(" ")), none;
        qint32 i = 0;
        g.ObjectNew(table, none, none, nullptr, i, i, i);
        f = g.lastForm();
        QVERIFY(f);
        choose(f, "FXEmpresa_ID", 1);
        type(f->boxes().person, "FXNome", setup == QLatin1String("noname") ? QString() : QStringLiteral("Nova"));
        type(f->boxes().person, "FXApelido", setup == QLatin1String("noname") ? QString() : QStringLiteral("Sócia"));
        type(f->boxes().person, "FXChave", setup == QLatin1String("nokey") ? QString() : QStringLiteral("Nova S"));
        type(f->boxes().person, "FXNo_Contribuinte",
             setup == QLatin1String("notax") ? QString() : setup == QLatin1String("taxused") ? QStringLiteral("505505505") : QStringLiteral("700700700"));
        if (setup == QLatin1String("nocreate"))
            QVERIFY(c().Execute(QStringLiteral("DELETE FROM tbAssociados_Permitions_Criar_Groups")) == 1);
    }
    QVERIFY(f);
    const qint64 contacts = count(QStringLiteral("SELECT COUNT(*) FROM tbContactos"));
    m_prompter->p.clear();
    QVERIFY(!f->GravarCampos(1));
    QCOMPARE(m_prompter->p.messages(), QStringList{message});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos")), contacts);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados")), 4);
    QCOMPARE(c().Scalar(QStringLiteral("SELECT no_socio FROM tbAssociados WHERE contacto_id = 501")).toString(), QStringLiteral("7"));
}

// A new member: the contact, its links to both files, the member row with the drawn number, the client row,
// permission rows from the creating group's defaults and site credentials; then a note and the modalities
// (one row per modality) on tab 2, and a group entry on tab 3.
void TstMemberRecord::newMember()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    QVariant table(QStringLiteral(" ")), none;
    qint32 i = 0;
    g.NovoRegisto(table, none, none, nullptr);
    QPointer<frmInicial> f = g.lastForm();
    QVERIFY(f);
    QWidget* person = f->boxes().person;
    type(person, "FXNome", QStringLiteral("Helena"));
    type(person, "FXApelido", QStringLiteral("Vasconcelos"));
    type(person, "FXChave", QStringLiteral("Helena V"));
    type(person, "FXNo_Contribuinte", QStringLiteral("123 987 654"));
    choose(f, "FXEmpresa_ID", 1);
    type(f, "FXNo_Empresa", QStringLiteral("E-77"));
    QVERIFY(f->GravarCampos(1));
    QVERIFY2(m_prompter->p.messages().isEmpty(), qPrintable(m_prompter->p.messages().join(QStringLiteral(" / "))));
    QCOMPARE(f->Contacto_ID, 600);
    QVERIFY(!f->isNew && !f->prpAlteracoes());
    QCOMPARE(text(f, "FXNo_Socio"), QStringLiteral("10"));
    QVERIFY(f->control(QStringLiteral("FXActivo"))->isVisible());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 600")), 2);
    auto row = c().OpenRecordset(QStringLiteral("SELECT no_socio, empresa_id, no_empresa, site_username, site_password, activo "
                                                "FROM tbAssociados WHERE contacto_id = 600"));
    QVERIFY(row && !row->EOF_());
    QCOMPARE(row->Value(0).toString(), QStringLiteral("10"));
    QCOMPARE(row->Value(1).toInt(), 1);
    QCOMPARE(row->Value(3).toString(), QStringLiteral("E-77"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{5}$")).match(row->Value(4).toString()).hasMatch());
    QCOMPARE(row->Value(4).toString(), f->Site_Password);
    QCOMPARE(row->Value(5).toInt(), 1);
    QCOMPARE(count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_um_no'")), 11);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbClientes WHERE contacto_id = 600")), 1);
    QCOMPARE(c().Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = 600")).toString(),
             QStringLiteral("$00011111"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbClientes_Permitions WHERE contacto_id = 600")), 1);

    // tab 2: a note and a modality ticked (its start date asked), saved together
    f->tabBar()->setCurrentIndex(1);
    QCOMPARE(f->Frame_Selected, 2);
    DateAnswer() = [](const QString&, const QDate&) { return QDate(2024, 9, 1); };
    QTreeWidgetItem* gym = f->modalities()->topLevelItem(0);
    QCOMPARE(gym->text(0), QStringLiteral("Ginásio"));
    gym->setCheckState(0, Qt::Checked);
    QVERIFY(f->prpEventos && f->prpAlteracoes());
    QCOMPARE(gym->text(1), QStringLiteral("01-09-2024"));
    f->boxes().notes->findChild<QPlainTextEdit*>(QStringLiteral("FXObs"))->setPlainText(QStringLiteral("Sócia desde a fundação"));
    const auto buttons = f->boxes().notes->findChildren<QPushButton*>(QStringLiteral("btAdicionar"));
    QVERIFY(!buttons.isEmpty());
    buttons.first()->click();
    QVERIFY2(f->GravarCampos(2), qPrintable(m_prompter->p.messages().join(QStringLiteral(" / "))));
    QVERIFY(!f->prpEventos);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos WHERE contacto_id = 600")), 2);
    QCOMPARE(count(QStringLiteral("SELECT activado FROM tbContactos_Eventos WHERE contacto_id = 600 AND evento_id = 2")), 1);
    QCOMPARE(count(QStringLiteral("SELECT activado FROM tbContactos_Eventos WHERE contacto_id = 600 AND evento_id = 1")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Obs WHERE contacto_id = 600")), 1);

    // tab 3: a group entry
    f->tabBar()->setCurrentIndex(2);
    m_prompter->p.answer(QStringLiteral("Secretaria"));
    QVERIFY(f->boxes().access->AddGroup());
    QVERIFY(f->GravarCampos(3));
    QVERIFY(c().Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = 600")).toString()
                .contains(QLatin1String("$0002")));
    Q_UNUSED(i);
}

// Faults mended: credentials of the member shown before, a contact save that
// fails, a member that cannot be added to its file, a box that fails, a refused save behind the question,
// the inactive list's permissions, a permission row that is missing, and a refused removal.
void TstMemberRecord::faults()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    // 501 has site credentials, 503 none: saving 503 after a move writes none
    QPointer<frmInicial> f = open(g, 501);
    QVERIFY(f && f->Site_Username == QLatin1String("ana7"));
    f->Command4_Click();
    f->Command4_Click();
    QCOMPARE(f->Contacto_ID, 503);
    QVERIFY(f->Site_Password.isEmpty() && f->Site_Username.isEmpty());
    QVERIFY(f->GravarCampos(1));
    QVERIFY(c().Scalar(QStringLiteral("SELECT site_password FROM tbAssociados WHERE contacto_id = 503")).isNull());

    // a refused save behind the question keeps the window where it is
    type(f, "FXNo_Socio", QStringLiteral("7"));
    m_prompter->p.clear();
    m_prompter->p.answer(qv::Mb::Yes);
    f->Command6_Click();
    QCOMPARE(f->Contacto_ID, 503);
    QVERIFY(f->prpAlteracoes());
    m_prompter->p.answer(qv::Mb::Yes);
    f->close();
    QVERIFY(f && f->isVisible());

    // a box that fails: nothing of the save stays, the change flag too
    m_prompter->p.answer(qv::Mb::No);
    f->close();
    QTRY_VERIFY(!f);
    if (backend == QLatin1String("sqlite")) {
        QVERIFY(c().Execute(QStringLiteral("CREATE TRIGGER qv_refuse BEFORE INSERT ON tbContactos_Telefones BEGIN "
                                           "SELECT RAISE(ABORT, 'recusado'); END")) >= 0);
    } else {
        QVERIFY(c().Execute(QStringLiteral("CREATE FUNCTION qv_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'recusado'; "
                                           "END $$ LANGUAGE plpgsql")) >= 0);
        QVERIFY(c().Execute(QStringLiteral("CREATE TRIGGER qv_refuse BEFORE INSERT ON tbContactos_Telefones FOR EACH ROW "
                                           "EXECUTE FUNCTION qv_refuse()")) >= 0);
    }
    f = open(g, 501);
    type(f, "FXNIB", QStringLiteral("NOVO"));
    type(f->boxes().phone, "FXTelefone", QStringLiteral("219999999"));
    f->boxes().phone->findChild<QPushButton*>(QStringLiteral("btAdicionar"))->click();
    m_prompter->p.clear();
    QVERIFY(!f->GravarCampos(1));
    QVERIFY2(m_prompter->p.messages().value(0).startsWith(QStringLiteral("Erro: gravação de telefones")),
             qPrintable(m_prompter->p.messages().join(QStringLiteral(" / "))));
    QVERIFY(c().Scalar(QStringLiteral("SELECT nib FROM tbAssociados WHERE contacto_id = 501")).isNull());
    QCOMPARE(c().Scalar(QStringLiteral("SELECT modified_by FROM tbContactos WHERE contacto_id = 501")).toString(),
             QStringLiteral("rui")); // the contact's own save went back too
    QVERIFY(f->prpAlteracoes());
    QVERIFY(c().Execute(QStringLiteral("DROP TRIGGER qv_refuse%1").arg(backend == QLatin1String("sqlite") ? QString()
                                                                                                          : QStringLiteral(" ON tbContactos_Telefones")))
            >= 0);
    m_prompter->p.answer(qv::Mb::No);
    f->close();
    QTRY_VERIFY(!f);

    // a new member whose contact save fails, or that cannot join "Associados": nothing is written, it stays new
    QVariant table(QStringLiteral(" ")), none;
    auto fresh = [&] {
        g.NovoRegisto(table, none, none, nullptr);
        frmInicial* n = g.lastForm();
        type(n->boxes().person, "FXNome", QStringLiteral("Rita"));
        type(n->boxes().person, "FXApelido", QStringLiteral("Nova"));
        type(n->boxes().person, "FXChave", QStringLiteral("Rita N"));
        type(n->boxes().person, "FXNo_Contribuinte", QStringLiteral("800800800"));
        choose(n, "FXEmpresa_ID", 1);
        return n;
    };
    // the tax number's file check cannot read the files: the save's error path (shown once, reported), nothing written
    f = fresh();
    type(f->boxes().person, "FXNo_Contribuinte", QStringLiteral("505505505")); // a client's
    QVERIFY(c().Execute(QStringLiteral("ALTER TABLE tbContactos_Tipos_Links RENAME TO tbContactos_Tipos_Links_Fora")) >= 0);
    m_prompter->p.clear();
    CaptureReporter::install();
    const bool saved = f->GravarCampos(1);
    const QList<QStringList> reports = CaptureReporter::reports();
    CaptureReporter::uninstall();
    QVERIFY(c().Execute(QStringLiteral("ALTER TABLE tbContactos_Tipos_Links_Fora RENAME TO tbContactos_Tipos_Links")) >= 0);
    QVERIFY(!saved);
    QCOMPARE(m_prompter->p.messages().size(), 1);
    QVERIFY(m_prompter->p.messages().first().startsWith(QStringLiteral("Erro na gravação.")));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().mid(2, 2), (QStringList{QStringLiteral("frmInicial"), QStringLiteral("GravarCampos")}));
    QVERIFY(f->isNew && f->Contacto_ID == 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'Rita Nova'")), 0);
    m_prompter->p.answer(qv::Mb::No);
    f->close();
    QTRY_VERIFY(!f);

    QVERIFY(c().Execute(QStringLiteral("UPDATE tbContadores SET contacto_id = NULL")) >= 1);
    f = fresh();
    m_prompter->p.clear();
    QVERIFY(!f->GravarCampos(1));
    QVERIFY(m_prompter->p.messages().value(0).startsWith(QStringLiteral("Erro na gravação.")));
    QVERIFY(f->isNew && f->Contacto_ID == 0 && f->prpAlteracoes());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'Rita Nova'")), 0);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbContadores SET contacto_id = 650 WHERE nome = 'user_id'")) == 1);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Permitions_Criar_Groups SET code = '$0009'")) == 1);
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Permitions_Criar_Users (code) VALUES ('&0011')")) == 1);
    m_prompter->p.clear();
    QVERIFY(!f->GravarCampos(1));
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Erro: enquanto adicionava o novo registo ao ficheiro de associados."));
    QVERIFY(f->isNew && f->Contacto_ID == 0 && f->prpAlteracoes());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'Rita Nova'")), 0);
    QCOMPARE(count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_um_no'")), 10);
    // "Clientes" refusing only warns: the member is saved
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Permitions_Criar_Groups SET code = '$0001'")) == 1);
    QVERIFY(c().Execute(QStringLiteral("DELETE FROM tbClientes_Permitions_Criar_Groups")) == 1);
    m_prompter->p.clear();
    QVERIFY(f->GravarCampos(1));
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Erro: enquanto adicionava o novo registo ao ficheiro de associados."));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = 650")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbClientes WHERE contacto_id = 650")), 0);
    f->close();
    QTRY_VERIFY(!f);

    // the inactive list's permissions are written where they were read; a missing row is a failure
    f = open(g, 502, QStringLiteral("Inactivos"));
    f->tabBar()->setCurrentIndex(2);
    m_prompter->p.answer(QStringLiteral("Secretaria"));
    QVERIFY(f->boxes().access->AddGroup());
    QVERIFY(f->GravarCampos(3));
    QVERIFY(c().Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions_Inactivos WHERE contacto_id = 502")).toString()
                .contains(QLatin1String("$0002")));
    QCOMPARE(c().Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = 502")).toString(),
             QStringLiteral("$00011111"));
    QVERIFY(c().Execute(QStringLiteral("DELETE FROM tbAssociados_Permitions_Inactivos WHERE contacto_id = 502")) == 1);
    m_prompter->p.clear();
    QVERIFY(!f->GravarCampos(3));
    QVERIFY(!m_prompter->p.messages().isEmpty());
    f->close();
    QTRY_VERIFY(!f);

    // a removal the procedure refuses (the contact is a user's) keeps the member row and the window
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbUsers SET contacto_id = 503 WHERE descrit = 'rui'")) == 1);
    f = open(g, 503);
    m_prompter->p.clear();
    m_prompter->p.answer(qv::Mb::Yes);
    m_prompter->p.answer(qv::Mb::Yes);
    f->mnRemover_Click();
    QVERIFY(m_prompter->p.messages().last().startsWith(QStringLiteral("Erro: não é possível eliminar o registo porque ")));
    QVERIFY(f && f->isVisible());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = 503")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 503")), 1);
    // a procedure that wrote before it refused: what it wrote goes back with the refusal
    qv::db::Procedures::Register(QStringLiteral("spDELETE_CONTACTO"), [](qv::db::Connection& conn, const QVariantList& args, bool* ok) {
        *ok = conn.Execute(QStringLiteral("DELETE FROM tbContactos_Tipos_Links WHERE contacto_id = ?"), {args.value(0)}) >= 0;
        return qv::db::Recordset::FromRows({QStringLiteral("error_number"), QStringLiteral("error_descrit")},
                                           {{5, QStringLiteral("o registo está em uso")}});
    });
    m_prompter->p.clear();
    m_prompter->p.answer(qv::Mb::Yes);
    m_prompter->p.answer(qv::Mb::Yes);
    f->mnRemover_Click();
    qv::contacts::RegisterContactProcedures();
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Erro: não é possível eliminar o registo porque o registo está em uso"));
    QVERIFY(f && f->isVisible());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 503")), 1);
}

// Removal of a member who is also a client: "Não" takes the member row and the link to "Associados" only; a
// member in one file with "Sim" goes with the contact; the opener hears of it.
void TstMemberRecord::removal()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    Caller desk;
    QPointer<frmInicial> f = open(g, 501, QString(), &desk, 2);
    m_prompter->p.answer(qv::Mb::Yes);
    m_prompter->p.answer(qv::Mb::No);
    f->mnRemover_Click();
    QTRY_VERIFY(!f);
    QCOMPARE(m_prompter->p.messages().value(0), QStringLiteral("Deseja apagar o contacto Dra. Sócia, Ana?"));
    QVERIFY2(m_prompter->p.messages().value(1).startsWith(QStringLiteral("Este contacto pertence a vários ficheiros, nomeadamente: ")),
             qPrintable(m_prompter->p.messages().join(QStringLiteral(" / "))));
    QCOMPARE(desk.calls, QStringList{QStringLiteral("RemoteActivate:501:2:1:7")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = 501")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 501 AND contacto_tipo_id = 100")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 501 AND contacto_tipo_id = 10")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE contacto_id = 501")), 1);

    m_prompter->p.clear();
    f = open(g, 502);
    m_prompter->p.answer(qv::Mb::Yes);
    m_prompter->p.answer(qv::Mb::Yes);
    f->mnRemover_Click();
    QTRY_VERIFY(!f);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE contacto_id = 502")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = 502")), 0);
}

// The popup's click, the mutual-fund and labour buttons, a labour situation that needs a cause, the site and
// incomes dialogs, billing, the transfer caption by the opener's table, and the kind conversions.
void TstMemberRecord::buttonsAndMenus()
{
    QFETCH(QString, backend);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    const QString saveFirst = QStringLiteral("Tem de gravar primeiro a ficha de associado.");
    QPointer<frmInicial> f = open(g, 501);
    f->RetornoQVNotify(0, QStringLiteral("Outro"));
    QCOMPARE(f->selectedTab(), 1);
    f->RetornoQVNotify(0, QStringLiteral("SeeAssuntos"));
    QCOMPARE(f->selectedTab(), 2);
    f->selectTab(1);
    StandInCalls().clear();
    f->FXMutualidade_ButtonClick();
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Defs SET mutualidade = 2")) == 1);
    f->FXMutualidade_ButtonClick();
    f->mnSite_Click();
    f->mnRendimentos_Click();
    // the billing record is not part of this installation: one notice per click, nothing else
    m_prompter->p.clear();
    auto* bar = f->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QWidget* billing = bar->widgetForAction(f->action(QStringLiteral("btCobranca")));
    QVERIFY(billing);
    QTest::mouseClick(billing, Qt::LeftButton);
    QTest::mouseClick(billing, Qt::LeftButton);
    const QString absent = qv::outside::AbsentText(QStringLiteral("Cobranças"));
    QCOMPARE(m_prompter->p.notices(), (QStringList{absent, absent}));
    QCOMPARE(m_prompter->p.shown.size(), 2);
    m_prompter->p.clear();
    for (const char* dialog : {"frmMutualidade", "frmSeguro", "frmSite", "frmRendimentos"})
        QVERIFY2(f->findChild<QWidget*>(QLatin1String(dialog)), dialog); // modeless, owned by the member window
    f->mnFicheiro_Click();
    QCOMPARE(f->action(QStringLiteral("mnTransferir"))->text(), QStringLiteral("&Transferir para Inactivos"));

    // the labour history needs a saved record; a situation that needs a cause offers to save and opens it
    type(f, "FXNIB", QStringLiteral("X"));
    f->FXSituacao_Laboral_ButtonClick();
    QCOMPARE(m_prompter->p.messages(), QStringList{saveFirst});
    StandInCalls().clear();
    choose(f, "FXSituacao_Laboral_ID", 2);
    m_prompter->p.answer(qv::Mb::Yes);
    f->FXSituacao_Laboral_ID_Click();
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("O tipo de situação laboral selecionado necessita de indicar uma "
                                                             "causa associada.\n\r\n\rPretende especificar a causa agora?"));
    QVERIFY(f->findChild<QWidget*>(QStringLiteral("frmSituacao_Laboral")));
    QCOMPARE(count(QStringLiteral("SELECT situacao_laboral_id FROM tbAssociados WHERE contacto_id = 501")), 2);

    // a new record: the dialogs wait for the first save
    m_prompter->p.clear();
    QVERIFY(f->Novo());
    f->FXMutualidade_ButtonClick();
    f->mnSite_Click();
    QCOMPARE(m_prompter->p.messages(), (QStringList{saveFirst, saveFirst}));
    f->close(); // nothing to save: no question
    QTRY_VERIFY(!f);

    f = open(g, 502, QStringLiteral("Inactivos"));
    f->mnFicheiro_Click();
    QCOMPARE(f->action(QStringLiteral("mnTransferir"))->text(), QStringLiteral("&Transferir para Activos"));
    f->close();
    QTRY_VERIFY(!f);

    // a company turned into a person and back keeps both detail rows
    f = open(g, 503);
    m_prompter->p.answer(qv::Mb::Yes);
    f->mnConverterSingular_Click();
    QVERIFY(f->isSingular && f->boxes().person->isVisibleTo(f));
    QCOMPARE(c().Scalar(QStringLiteral("SELECT nome FROM tbContactos_Singulares WHERE contacto_id = 503")).toString(),
             QStringLiteral("Clube Exemplo, Lda."));
    m_prompter->p.answer(qv::Mb::Yes);
    f->mnConverterInstitucional_Click();
    QVERIFY(!f->isSingular && f->boxes().org->isVisibleTo(f));
    QCOMPARE(count(QStringLiteral("SELECT genero_id FROM tbContactos WHERE contacto_id = 503")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Singulares WHERE contacto_id = 503")), 1);
}

// The quota tab's "Dívida" (a CASE of the view, with no declared type): each quota's debt as money whatever kind
// the first row's debt is, a blank where a quota has no value; the settled ones marked so; each amount drawn
// under its caption at the window's opening size (ctest runs this on 1,280 x 800 and 1,600 x 1,000 screens).
void TstMemberRecord::quotaDebts_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QVariantList>("values"); // of months 1, 2...: without a document the debt is the value
    QTest::addColumn<QStringList>("debts");
    const QVariant none;
    for (const char* backend : {"sqlite", "postgres"}) {
        QTest::addRow("%s, a whole 0 first", backend) << QString::fromLatin1(backend) << QVariantList{0, 12.5, none, 10}
                                                      << QStringList{"€ 0,00", "€ 12,50", " ", "€ 10,00"};
        QTest::addRow("%s, Null first", backend) << QString::fromLatin1(backend) << QVariantList{none, 12.5, 0}
                                                 << QStringList{" ", "€ 12,50", "€ 0,00"};
    }
}

void TstMemberRecord::quotaDebts()
{
    QFETCH(QString, backend);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, debts);
    General g;
    loggedIn(backend, g);
    if (QTest::currentTestFailed())
        return;
    const int year = QDate::currentDate().year();
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor) "
                                            "VALUES (501, ?, ?, ?, 1, ?)"),
                             {QDateTime(QDate(year, i + 1, 1), QTime(0, 0)), year, i + 1, values.at(i)}),
                 qint64(1));
    QPointer<frmInicial> f = open(g, 501, QStringLiteral("Quotas"));
    QVERIFY(f);
    QCOMPARE(f->selectedTab(), 5);
    auto* list = static_cast<QTreeWidget*>(f->control(QStringLiteral("ListView1")));
    QCOMPARE(list->topLevelItemCount(), debts.size());
    QHash<int, QImage> pictures; // by style: one picture each, 16 x 16, drawn in the first column
    for (int r = 0; r < debts.size(); ++r) {
        QTreeWidgetItem* item = list->topLevelItem(r);
        QCOMPARE(item->text(7), debts.at(r));
        const int style = debts.at(r) == QStringLiteral("€ 0,00") ? 1 : 2;
        QCOMPARE(item->data(0, Qt::UserRole + 1).toInt(), style);
        QVERIFY(!item->icon(0).isNull());
        const QImage picture = item->icon(0).pixmap(QSize(16, 16)).toImage();
        QCOMPARE(picture.size(), QSize(16, 16));
        QCOMPARE(pictures.value(style, picture), picture);
        pictures.insert(style, picture);
    }
    QCOMPARE(list->iconSize(), QSize(16, 16));
    if (pictures.size() == 2)
        QVERIFY(pictures.value(1) != pictures.value(2));
    // at the size the screen gives the window, each cell is drawn under its caption, inside the list; the
    // debt column keeps its width (that of the other amounts) rather than take the rest of the list's
    QVERIFY(f->screen()->geometry().contains(f->frameGeometry()));
    // (the first column's text follows its small picture, right of its caption)
    const QStringList away = qv::test::CellsAwayFromCaption(list, {1, 2, 3, 4, 5, 6, 7});
    QVERIFY2(away.isEmpty(), qPrintable(away.join(u'\n')));
    QCOMPARE(list->columnWidth(7), list->columnWidth(6));
    QVERIFY2(m_prompter->p.messages().isEmpty(), qPrintable(m_prompter->p.messages().join(u'\n')));
    f->close();
    QTRY_VERIFY(!f);
}

QTEST_MAIN(TstMemberRecord)
#include "tst_memberrecord.moc"
