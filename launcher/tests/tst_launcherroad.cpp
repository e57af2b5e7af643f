// The whole road of a first start: demonstration wizard, database from the scripts, login form,
// refused and accepted logins, and the hand-over to the desktop; a set-up stopped after its schema.
#include "demodatabase.h"
#include "fiscaltestdata.h"
#include "frminstalldemo.h"
#include "frmlogin.h"
#include "general.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "roadsupport.h"
#include "components.h"
#include "logins.h"
#include "schema.h"
#include "testsupport.h"
#include "safefile.h"
#include "shell.h"
#include "signer.h"
#include "textfile.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace launcher;

namespace {

// Stands in for the desktop: keeps what Show received.
class DesktopStandIn : public QObject {
    Q_OBJECT
public:
    struct Received {
        int calls = 0;
        QString connString, dbase, user, password, regKey;
        QObject* caller = nullptr;
    };
    static Received& last()
    {
        static Received r;
        return r;
    }
    Q_INVOKABLE void Show(QString& ConnString, QString& Dbase, QString& CUser, QString& CPassword, QObject* Caller,
                          QString& strREGKEY)
    {
        Received& r = last();
        ++r.calls;
        r.connString = ConnString;
        r.dbase = Dbase;
        r.user = CUser;
        r.password = CPassword;
        r.caller = Caller;
        r.regKey = strREGKEY;
    }
};

} // namespace

using namespace roadtest;

class TstLauncherRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        qv::Components::RegisterClass(QStringLiteral("QvWorkbench.General"), [] { return new DesktopStandIn(); });
        SetEndLauncherAction([this] { ++m_ended; });
    }
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
    }
    void wholeRoad_data() { qv::test::AddBackendRows(); }
    void wholeRoad();
    void unknownUserIsRefused();
    void unfinishedDatabaseNeverPassesForBuilt_data();
    void unfinishedDatabaseNeverPassesForBuilt();
    void finishingAfterTheSchema_data() { qv::test::AddBackendRows(); }
    void finishingAfterTheSchema();
    void failedFinishingIsShown_data() { qv::test::AddBackendRows(); }
    void failedFinishingIsShown();
    void secondWorkstationIsToldOfTheKey_data() { qv::test::AddBackendRows(); }
    void secondWorkstationIsToldOfTheKey();

private:
    /** The demonstration's schema built whole and the set-up stopped there, as a process killed right after
     *  the schema's completion mark leaves it; false with a failure recorded when it cannot be made. */
    bool schemaOnly(bool pg, const qv::db::ConnectionValues& demo);
    int m_ended = 0;
};

void TstLauncherRoad::wholeRoad()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg)
        DropDemoDatabase();
    DesktopStandIn::last() = {};
    m_ended = 0;

    // First start without settings: the demonstration wizard.
    General general;
    general.Start();
    auto* wizard = TopLevel<FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    QVERIFY(!FrmLogin::Loaded());

    const DemoLogin admin = DemoAdministrator(pg);
    const QString user = admin.user;
    const QString password = admin.password;
    QVERIFY(!password.isEmpty());
    FillDemoServer(wizard, pg, admin);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QVERIFY2(sp.p.messages().contains(QStringLiteral("Base de dados criada com sucesso!")),
             qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    QCOMPARE(wizard->CurrentPage(), 4);
    QVERIFY(wizard->Command2->isEnabled());
    QVERIFY(!wizard->Command1->isEnabled());

    // The database was built from the scripts: the demo data is there.
    {
        qv::db::Connection c;
        QVERIFY2(c.Open(DemoDatabase(pg, admin)), qPrintable(c.LastErrorText()));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT versao FROM tbVersao")).toInt(), 1);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbUsers WHERE descrit = ?"), {user}).toInt(), 1);
        // Its invoices finalised through the fiscal engine: numbered 1 to 5 and signed.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = 1 AND finalizado = 1 "
                                         "AND hash IS NOT NULL AND documento_no IN ('1', '2', '3', '4', '5')")).toInt(), 5);
        // The demonstration contact's documents, filed under the default storage root.
        const QString root = ReadText(kMainKey, QStringLiteral("ArquivoDocumental"));
        QCOMPARE(root, dirs.dataRoot() + QStringLiteral("/ArquivoDocumental"));
        qv::db::RecordsetPtr docs = c.OpenRecordset(QStringLiteral("SELECT path, filename, subfolder FROM tbArquivo_Documental WHERE contacto_id = ?"),
                                                    {FrmInstallDemo::DemoArchiveContact()});
        QVERIFY(docs);
        QSet<QString> subfolders;
        for (; !docs->EOF_(); docs->MoveNext()) {
            QVERIFY(QFile::exists(docs->Value("path").toString() + docs->Value("filename").toString()));
            QVERIFY(docs->Value("path").toString().startsWith(root + QLatin1Char('/')));
            subfolders << docs->Value("subfolder").toString();
        }
        QCOMPARE(subfolders.size(), 2);
    }

    // "Finalizar": settings, session file, login form.
    QTest::mouseClick(wizard->Command2, Qt::LeftButton);
    FrmLogin* login = FrmLogin::Loaded();
    QVERIFY(login);
    QVERIFY(login->isVisible());
    QCOMPARE(m_ended, 0);
    QStringList lines;
    QVERIFY(qv::ReadCp1252Lines(SessionFilePath(), &lines));
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.at(1), FrmInstallDemo::DemoCatalog());
    QCOMPARE(Dencript(lines.at(4)), password);
    QVERIFY(lines.at(4) != password);
    // The search definitions' password, scrambled from the deployment setting.
    QCOMPARE(Dencript(ReadText(kMainKey, QStringLiteral("DefinirCamposPassword"))), Deploy().definirCamposPassword);
    QVERIFY(!Deploy().definirCamposPassword.isEmpty());
    {
        QFile raw(SessionFilePath());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().endsWith("\r\n"));
    }
    // Not a demonstration machine by IsDemo: the stored credentials are not proposed.
    QVERIFY(login->Text2->text().isEmpty());

    // Wrong password: message A, password emptied, user kept, nothing handed over.
    sp.p.clear();
    login->Text1->setText(user);
    login->Text2->setText(password + QStringLiteral("x"));
    QTest::mouseClick(login->Command9, Qt::LeftButton);
    QCOMPARE(sp.p.messages(),
             QStringList{QStringLiteral("O nome do utilizador ou a palavra passe são inválidos, tem de indicar um "
                                        "utilizador registado.")});
    QCOMPARE(sp.p.shown.first().title, QStringLiteral("Login"));
    QVERIFY(login->Text2->text().isEmpty());
    QCOMPARE(login->Text1->text(), user);
    QCOMPARE(DesktopStandIn::last().calls, 0);
    QVERIFY(ReadText(kMainKey, QStringLiteral("LastLogon")).isEmpty());
    QVERIFY(!login->Command9->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(login->Command9->isEnabled(), 3000);

    // Right password: the desktop receives the session.
    sp.p.clear();
    login->Text2->setText(password);
    QTest::mouseClick(login->Command9, Qt::LeftButton);
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    const DesktopStandIn::Received& r = DesktopStandIn::last();
    QCOMPARE(r.calls, 1);
    QCOMPARE(r.dbase, FrmInstallDemo::DemoCatalog());
    QCOMPARE(r.user, user);
    QVERIFY(r.password != password);
    QCOMPARE(Dencript(r.password), password);
    QCOMPARE(r.caller, static_cast<QObject*>(login));
    QCOMPARE(r.regKey, QStringLiteral("CONTABILIDADE"));
    const auto values = qv::db::ParseConnectionString(r.connString);
    QVERIFY(values);
    QCOMPARE(values->initialCatalog, FrmInstallDemo::DemoCatalog());
    QCOMPARE(values->user, user);
    QCOMPARE(values->connectTimeout, 15);
    QVERIFY(!login->isVisible());
    QCOMPARE(ReadText(kMainKey, QStringLiteral("LastLogon")), user);
    // The shared keys lead every search back to the main section.
    QCOMPARE(ReadText(kSharedKey + QStringLiteral("\\FND\\CONTABILIDADE_TRANSFER"), QStringLiteral("dtUser")), user);
    QCOMPARE(ReadText(kSharedKey + QStringLiteral("\\FND"), QStringLiteral("DataServer")), QStringLiteral("Contabilidade"));
    QCOMPARE(ReadText(kSharedKey + QStringLiteral("\\ucQvLinkline"), QStringLiteral("DataServer")), QStringLiteral("Contabilidade"));

    // A second start during the session is refused.
    sp.p.clear();
    general.Start();
    QCOMPARE(sp.p.messages().size(), 1);
    QVERIFY(sp.p.messages().first().startsWith(QStringLiteral("Já existe outra instancia da aplicação aberta.")));

    // The desktop's exit ends the launcher.
    QVariantList none;
    QVERIFY(!qv::CallByName(r.caller, QStringLiteral("Terminar"), none));
    QCOMPARE(m_ended, 1);

    DataSqlServer().Close();
    if (pg)
        DropDemoDatabase();
}

void TstLauncherRoad::unknownUserIsRefused()
{
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    m_ended = 0;
    General general;
    general.Start();
    auto* wizard = TopLevel<FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QTest::mouseClick(wizard->Command2, Qt::LeftButton);
    FrmLogin* login = FrmLogin::Loaded();
    QVERIFY(login);
    {
        qv::db::Connection c;
        QVERIFY(c.Open(DemoDatabase(false, DemoAdministrator(false))));
        QVERIFY(qv::db::Logins::Create(c, QStringLiteral("ze"), QStringLiteral("segredo;=\"x")));
    }
    sp.p.clear();
    login->Text1->setText(QStringLiteral("ze"));
    login->Text2->setText(QStringLiteral("segredo;=\"x"));
    QTest::mouseClick(login->Command9, Qt::LeftButton);
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("O nome do utilizador não está registado no sistema.")});
    QVERIFY(login->isVisible());
    QVERIFY(ReadText(kMainKey, QStringLiteral("LastLogon")).isEmpty());
    DataSqlServer().Close();
}

void TstLauncherRoad::unfinishedDatabaseNeverPassesForBuilt_data()
{
    QTest::addColumn<bool>("pg");
    QTest::addColumn<bool>("stopped"); // else a database with some of the tables and no completion mark
    for (const bool pg : {false, true}) {
        if (pg && !qv::test::PostgresAvailable())
            continue;
        const char* b = pg ? "postgres" : "sqlite";
        QTest::addRow("%s: a build stopped between statements, then run again", b) << pg << true;
        QTest::addRow("%s: some tables and no mark", b) << pg << false;
    }
}

// The wizard never reports a built database on an unfinished one: a stopped build is finished by the next
// run; a database with some of the tables and no mark is refused by name and left as it is.
void TstLauncherRoad::unfinishedDatabaseNeverPassesForBuilt()
{
    QFETCH(bool, pg);
    QFETCH(bool, stopped);
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg)
        DropDemoDatabase();
    const DemoLogin admin = DemoAdministrator(pg);
    const qv::db::ConnectionValues demo = DemoDatabase(pg, admin);
    if (!stopped) {
        // Somebody's database under the demonstration's name, with one of the suite's tables.
        if (pg) {
            qv::db::Connection a;
            QVERIFY(a.Open(qv::test::PostgresAdmin()));
            QVERIFY(a.Execute(QStringLiteral("CREATE DATABASE contabilidade_qv_demo")) >= 0);
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(demo.sqliteFile()).path()));
            QFile f(demo.sqliteFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        qv::db::Connection c;
        QVERIFY2(c.Open(demo), qPrintable(c.LastErrorText()));
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE tbVersao (versao INTEGER NOT NULL)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbVersao (versao) VALUES (7)")) == 1);
    }

    General general;
    general.Start();
    auto* wizard = TopLevel<FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    FillDemoServer(wizard, pg, admin);
    if (stopped)
        qv::db::SchemaRunner::SetStopAfterBatches(5);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    qv::db::SchemaRunner::SetStopAfterBatches(0);
    QVERIFY(!sp.p.messages().contains(QStringLiteral("Base de dados criada com sucesso!")));
    QCOMPARE(wizard->CurrentPage(), 1);

    if (stopped) {
        // What the stopped build left: a hidden file beside the database, or an empty database.
        if (pg) {
            qv::db::Connection c;
            QVERIFY2(c.Open(demo), qPrintable(c.LastErrorText()));
            QCOMPARE(qv::db::SchemaRunner::Inspect(c), qv::db::SchemaState::Empty);
        } else {
            const QFileInfo file(demo.sqliteFile());
            QVERIFY(!file.exists());
            QCOMPARE(file.dir().entryList({QLatin1Char('.') + file.fileName() + QStringLiteral(".*.building")},
                                          QDir::Files | QDir::Hidden).size(),
                     1);
        }
        sp.p.clear();
        QTest::mouseClick(wizard->Command1, Qt::LeftButton);
        QVERIFY2(sp.p.messages().contains(QStringLiteral("Base de dados criada com sucesso!")),
                 qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
        qv::db::Connection c;
        QVERIFY2(c.Open(demo), qPrintable(c.LastErrorText()));
        QCOMPARE(qv::db::SchemaRunner::Inspect(c), qv::db::SchemaState::Ready);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT versao FROM tbVersao")).toInt(), 1);
        QVERIFY(c.Scalar(c.dialect().TableExistsSql(), {QStringLiteral("tbContadores")}).isValid());
        if (!pg) {
            const QFileInfo file(demo.sqliteFile());
            QCOMPARE(file.dir().entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{file.fileName()});
        }
    } else {
        QCOMPARE(sp.p.messages(), QStringList{qv::db::SchemaRunner::PartialMessage(FrmInstallDemo::DemoCatalog())});
        qv::db::Connection c;
        QVERIFY2(c.Open(demo), qPrintable(c.LastErrorText()));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT versao FROM tbVersao")).toInt(), 7);
    }
    DataSqlServer().Close();
    if (pg)
        DropDemoDatabase();
}

bool TstLauncherRoad::schemaOnly(bool pg, const qv::db::ConnectionValues& demo)
{
    qv::db::ConnectionValues admin = demo;
    if (pg)
        admin.initialCatalog = QStringLiteral("postgres");
    const qv::db::SchemaResult r = qv::db::SchemaRunner::CreateDatabase(demo, admin);
    if (r.failed())
        qWarning("%s", qPrintable(r.message));
    return r.done();
}

namespace {

int Count(qv::db::Connection& c, const QString& sql)
{
    return c.Scalar(sql).toInt();
}

const QString kSignedDemo = QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE armazem_id = 1 AND tipo_doc_id = 1 "
                                           "AND documento_main_id IN (1, 2, 3, 4, 5) AND finalizado = 1 AND hash IS NOT NULL");

} // namespace

// A set-up stopped after the schema's completion mark: the next run of the wizard finishes it, signing the
// demonstration's five invoices and nothing of the user's, and only then says the database was made.
void TstLauncherRoad::finishingAfterTheSchema()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg)
        DropDemoDatabase();
    const DemoLogin admin = DemoAdministrator(pg);
    const qv::db::ConnectionValues demo = DemoDatabase(pg, admin);
    QVERIFY(schemaOnly(pg, demo));
    {
        qv::db::Connection c;
        QVERIFY2(c.Open(demo), qPrintable(c.LastErrorText()));
        QCOMPARE(qv::db::SchemaRunner::Inspect(c), qv::db::SchemaState::Ready);
        QString error;
        QCOMPARE(DemoFinished(c, &error), std::optional<bool>(false));
        // The open documents of the signed types are the demonstration's own five ...
        QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbDocumentos d JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id "
                                         "WHERE COALESCE(d.finalizado, 0) = 0 AND t.invoice_type_id IS NOT NULL")),
                 5);
        QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE armazem_id = 1 AND tipo_doc_id = 1 "
                                         "AND documento_main_id IN (1, 2, 3, 4, 5) AND finalizado = 0")),
                 5);
        // ... and the user writes one of their own before the wizard runs again.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, contacto_id, data, "
                                         "finalizado, imprimido, anulado, cond_pag_id, created_by, nome, genero_id, valor, iva, "
                                         "desconto, desconto_perc, total) VALUES (1, 9700, 1, 1, ?, 0, 0, 0, 1, 'sa', "
                                         "'Ana Maria Silva', 1, 10, 0, 0, 0, 10)"),
                          {QDateTime::currentDateTime()})
                == 1);
    }

    General general;
    general.Start();
    auto* wizard = TopLevel<FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    FillDemoServer(wizard, pg, admin);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QVERIFY2(sp.p.messages() == QStringList{QStringLiteral("Base de dados criada com sucesso!")},
             qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    QCOMPARE(wizard->CurrentPage(), 4);

    qv::db::Connection c;
    QVERIFY2(c.Open(demo), qPrintable(c.LastErrorText()));
    QCOMPARE(Count(c, kSignedDemo), 5);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE documento_main_id = 9700 AND finalizado = 0 "
                                     "AND documento_no IS NULL AND hash IS NULL")),
             1);
    QString error;
    QCOMPARE(DemoFinished(c, &error), std::optional<bool>(true));
    // The series checks and the fresh demonstration's file validates against the authority's schema.
    QTemporaryDir xsd;
    const QString schema = fiscaltest::derivedSchema(QStringLiteral(QV_FISCAL_TEST_DATA), xsd);
    QVERIFY(!schema.isEmpty());
    QCOMPARE(fiscaltest::demoSeriesFault(c, qv::fiscal::SigningKeyText(), schema), QString());
    c.Close();

    // A third run finds it finished and signs nothing more.
    sp.p.clear();
    QVERIFY(wizard->DoInstallDB());
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Base de dados criada com sucesso!")});
    QVERIFY(c.Open(demo));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE finalizado = 0 AND documento_main_id = 9700")), 1);
    c.Close();
    DataSqlServer().Close();
    if (pg)
        DropDemoDatabase();
}

// A finishing step that fails is shown, with its reason, instead of the success; nothing is marked done, and
// once the fault is gone the next run finishes the database.
void TstLauncherRoad::failedFinishingIsShown()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg)
        DropDemoDatabase();
    const DemoLogin admin = DemoAdministrator(pg);
    const qv::db::ConnectionValues demo = DemoDatabase(pg, admin);
    QVERIFY(schemaOnly(pg, demo));
    // An unreadable key where the signer looks: it is kept, so the invoices cannot be signed.
    const QString keyFile = QDir(qv::CommonAppDataDir()).filePath(QStringLiteral("ChaveAssinatura.pem"));
    QVERIFY(qv::WriteFileSafely(keyFile, "not a key", qv::PrivateFileMode));

    General general;
    general.Start();
    auto* wizard = TopLevel<FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    FillDemoServer(wizard, pg, admin);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QCOMPARE(sp.p.messages().size(), 1);
    const QString shown = sp.p.messages().first();
    QVERIFY2(shown.startsWith(QStringLiteral("Não foi possível concluir a base de dados de demonstração.")), qPrintable(shown));
    QVERIFY2(shown.contains(qv::fiscal::kKeyError), qPrintable(shown));
    QCOMPARE(wizard->CurrentPage(), 1);
    {
        qv::db::Connection c;
        QVERIFY2(c.Open(demo), qPrintable(c.LastErrorText()));
        QString error;
        QCOMPARE(DemoFinished(c, &error), std::optional<bool>(false));
        QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = 1 AND finalizado = 1")), 0);
    }

    QVERIFY(QFile::remove(keyFile));
    sp.p.clear();
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Base de dados criada com sucesso!")});
    qv::db::Connection c;
    QVERIFY2(c.Open(demo), qPrintable(c.LastErrorText()));
    QCOMPARE(Count(c, kSignedDemo), 5);
    c.Close();
    DataSqlServer().Close();
    if (pg)
        DropDemoDatabase();
}

// A second workstation's wizard on a demonstration another one built and signed: it makes no key of its own
// and does not say the database was made; it says the documents were signed with another workstation's key
// and where this one expects the key file. With that key file there, it says the database was made.
void TstLauncherRoad::secondWorkstationIsToldOfTheKey()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg)
        DropDemoDatabase();
    const DemoLogin admin = DemoAdministrator(pg);
    General general;
    general.Start();
    auto* wizard = TopLevel<FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    FillDemoServer(wizard, pg, admin);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Base de dados criada com sucesso!")});

    // The other workstation keeps its key; this one has none where it looks.
    const QString keyFile = qv::fiscal::SigningKeyFile();
    QVERIFY(QFile::rename(keyFile, keyFile + QStringLiteral(".outro")));
    sp.p.clear();
    QVERIFY(wizard->DoInstallDB());
    QCOMPARE(sp.p.messages().size(), 1);
    const QString shown = sp.p.messages().first();
    QVERIFY2(shown.contains(QStringLiteral("assinados com a chave de assinatura de outro posto"))
                 && shown.contains(QStringLiteral("\"%1\" (definição ChaveAssinatura)").arg(keyFile)),
             qPrintable(shown));
    QVERIFY(!QFileInfo::exists(keyFile));

    // The installation's one key file, copied where this workstation looks.
    QVERIFY(QFile::copy(keyFile + QStringLiteral(".outro"), keyFile));
    sp.p.clear();
    QVERIFY(wizard->DoInstallDB());
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Base de dados criada com sucesso!")});
    DataSqlServer().Close();
    if (pg)
        DropDemoDatabase();
}

QTEST_MAIN(TstLauncherRoad)
#include "tst_launcherroad.moc"
