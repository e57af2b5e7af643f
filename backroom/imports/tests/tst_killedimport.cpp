// A contact import run all or nothing in a child process, killed part way (after it has written rows in
// its transaction), keeps nothing on either backend: no contact, no log line, the counter where it was; the
// same file then imports whole.
#include "contactimport.h"
#include "components.h"
#include "dataenv.h"
#include "importreader.h"
#include "iprogresswindow.h"
#include "testsupport.h"
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

using namespace qv::imports;

namespace {

const char kChildDb[] = "QV_KILLED_IMPORT_DB";
const char kChildFile[] = "QV_KILLED_IMPORT_FILE";
constexpr int kLines = 200;
constexpr int kStallAt = 150; // past two groups of held rows

/** The child's progress window: at kStallAt lines it says so on stdout and waits to be killed. */
class StallingProgress : public QObject, public qv::IProgressWindow {
    Q_OBJECT
    Q_INTERFACES(qv::IProgressWindow)
public:
    void Start(int&, QString&, QString&, int&) override {}
    void Advance(int&) override
    {
        if (++m_lines < kStallAt)
            return;
        std::fputs("stalled\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    void Close() override {}

private:
    int m_lines = 0;
};

const QString kUser = QStringLiteral("importador");

ContactImportOptions options()
{
    ContactImportOptions o;
    o.transactions = true;
    o.user = kUser;
    return o;
}

/** The child: runs the import of the file on its own connection until the parent kills it. */
int ImportUntilKilled()
{
    qv::db::Connection c;
    if (!c.Open(qEnvironmentVariable(kChildDb)))
        return 2;
    Data::SetSqlServer(&c);
    const auto factory = []() -> QObject* { return new StallingProgress; };
    qv::Components::RegisterClass(qv::ProgressWindowClassId, factory);
    qv::Components::RegisterClass(qv::ProgressWindowClassName, factory);
    const ReadResult read = ReadImportFile(qEnvironmentVariable(kChildFile));
    if (!read.records)
        return 3;
    const ContactImportResult r = RunContactImport(c, *read.records, options());
    std::fprintf(stdout, "ended %d %s\n", int(r.kind), qPrintable(r.message));
    return 4; // it should never end by itself
}

struct Fixture {
    explicit Fixture(const QString& backend) : db(backend)
    {
        if (!db.ok())
            return;
        qv::db::Connection& c = db.connection();
        Data::SetSqlServer(&c);
        c.Execute(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0901', 'Importadores')"));
        c.Execute(QStringLiteral("INSERT INTO tbUsers (descrit, code) VALUES (?, '&0901')"), {kUser});
        c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 1 "
                                 "FROM tbUsers u, tbGroups g WHERE u.descrit = ? AND g.code = '$0901'"), {kUser});
        c.Execute(QStringLiteral("INSERT INTO tbOutros_Contactos_Permitions_Criar_Groups (code, group_code, user_code) "
                                 "VALUES ('$0901', '$09011111', '&09011111')"));
    }
    ~Fixture() { Data::SetSqlServer(nullptr); }
    /** Row counts of what a run writes, and the contact counter. */
    QList<qint64> state()
    {
        QList<qint64> n;
        for (const char* sql : {"SELECT COUNT(*) FROM tbContactos", "SELECT COUNT(*) FROM tbContactos_Singulares",
                                "SELECT COUNT(*) FROM tbContactos_Telefones", "SELECT COUNT(*) FROM tbContactos_Tipos_Links",
                                "SELECT COUNT(*) FROM tbOutros_Contactos", "SELECT COUNT(*) FROM tbOutros_Contactos_Tipos",
                                "SELECT COUNT(*) FROM tbImportacao_Dados_Details", "SELECT MAX(contacto_id) FROM tbContadores"})
            n << db.connection().Scalar(QString::fromLatin1(sql)).toLongLong();
        return n;
    }

    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db;
};

} // namespace

class TstKilledImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedRunKeepsNothing_data() { qv::test::AddBackendRows(); }
    void killedRunKeepsNothing();
};

void TstKilledImport::killedRunKeepsNothing()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("contactos.csv"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QByteArray bytes = "nome_completo;telefone\r\n";
        for (int i = 0; i < kLines; ++i)
            bytes += QStringLiteral("Pessoa Morta %1;21%2\r\n").arg(i).arg(i, 7, 10, QLatin1Char('0')).toUtf8();
        QCOMPARE(out.write(bytes), qint64(bytes.size()));
        QVERIFY(out.flush());
    }
    const QList<qint64> before = f.state();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDb), f.db.connectionString());
    env.insert(QString::fromLatin1(kChildFile), file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains("\n") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    QVERIFY2(said == "stalled\n", said.constData());
    child.kill();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // nothing of the run stays (its log header is written before the run's transaction, and no line)
    QCOMPARE(f.state(), before);
    // and nothing of it is left holding the file or the rows: the same file imports whole
    const ReadResult read = ReadImportFile(file);
    QVERIFY2(read.records, qPrintable(read.message));
    const ContactImportResult r = RunContactImport(f.db.connection(), *read.records, options());
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.created, kLines);
    QCOMPARE(f.state().constFirst(), before.constFirst() + kLines);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty(kChildDb))
        return ImportUntilKilled();
    TstKilledImport t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_killedimport.moc"
