// QvImportBench: the contact import of 10,000 and 100,000 lines (tax number, name, two addresses with code
// and locality, phone, mobile, e-mail, note; one line in ten repeats a tax number, one in ten matches a
// seeded contact) and of a file with only nome_completo, on SQLite and PostgreSQL, in one transaction.
// The limit, measured in the same run: the same file through the same reader into a bare table of text
// columns, one INSERT per line, one transaction. Prints R = import / limit per size, R(large) / R(small),
// the resident memory growth sampled every 1,000 advances of the progress window (run and report) and the
// reader's peak over its end.
// The member import likewise: 10,000 and 100,000 lines with the 37 member columns, the seven codes, two
// addresses and three numbers, one line in ten matching a seeded member by its code.
// The quota payments import of 5,000 and 20,000 lines (one quota type, protected, each line paying its member's
// month exactly) against the same limit.
// A side that takes under a second runs again (the import on a fresh database) until its runs add up to a
// second, and the medians are compared. Goals: contact import R <= 10 at each size and R(large) / R(small) < 1.5;
// quota payments import likewise; member import R(large) / R(small) < 1.5; each verdict is also printed as one
// QVBENCH line.
// QV_BENCH_STATEMENTS=1 also prints, on PostgreSQL, the statements the contact and member imports send per line.
// Usage: QvImportBench [small large [full|nome_completo|members]]   (PostgreSQL rows need the test command's QV_TEST_PG_* variables;
//        QvImportBench quotas [small large]                          QV_BENCH_BACKEND picks one backend)
#include "components.h"
#include "contactimport.h"
#include "paymentsimport.h"
#include "quotasclass.h"
#include "importreader.h"
#include "importreport.h"
#include "memberimport.h"
#include "iprogresswindow.h"
#include "benchreport.h"
#include "statementlog.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Finds the line of the process status that starts with key and returns its number in kB: "VmRSS:
// 12345 kB" gives 12345. The result is 0 when the file cannot be opened or no line matches, so
// without /proc the memory figures come out as zero and the timings still work.
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The key has to include its colon, because exactly its length is cut off; a colon left in
    // front would make the number unreadable and the result 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
qint64 residentKb() { return statusKb("VmRSS:"); }
// Writing 5 to clear_refs brings the kernel's peak resident size (VmHWM) down to the present size,
// so a later reading covers only what came after. If the file cannot be opened, the peak remains
// that of the whole process so far.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

/** The progress window, sampling resident memory every 1,000 advances. */
class SamplingProgress : public QObject {
    Q_OBJECT
public:
    // Static because the window is created through the registered factory and measure() never
    // holds the object. The list grows across windows until measure() clears it.
    static inline QList<qint64> samples;
    // Counts the calls, not the amount passed to Advance.
    static inline int advances = 0;
    // Resets the count and adds a sample without clearing the list. The first sample after a clear
    // is therefore the starting level that growth() compares with.
    Q_INVOKABLE void Start(qint32, const QString&, const QString&, qint32)
    {
        advances = 0;
        samples << residentKb();
    }
    Q_INVOKABLE void Advance(qint32)
    {
        // 10,000 calls give ten samples besides the one from Start. Under 1,000 calls there is
        // only that one, and the growth reads as zero.
        if (++advances % 1000 == 0)
            samples << residentKb();
    }
    Q_INVOKABLE void Close() {}
};

// Full and NameOnly both go through the contact import, Members through the member import. Full
// and Members also need matching rows seeded beforehand; NameOnly starts without any.
enum class Kind { Full, NameOnly, Members };

/** One verdict as the bench collector reads it. */
void verdict(const char* job, const QString& backend, const QString& size, const QString& limit, const QString& ratio, const QString& goal,
             bool met)
{
    qv::test::bench::Verdict(QString::fromUtf8(job), backend, size, limit, ratio, goal, met);
}

/** The verdicts of one job at two sizes: R at each, and the growth between them. */
void verdicts(const char* job, const QString& backend, int small, int large, double limitSmall, double limitLarge, double ra, double rb)
{
    const auto lines = [](int n) { return QLocale(QLocale::English).toString(n) + QStringLiteral(" lines"); };
    const auto ms = [](double v) { return QString::number(v, 'f', 0) + QStringLiteral(" ms"); };
    const auto times = [](double v) { return QString::number(v, 'f', 2) + u'x'; };
    // The goal is tested on the unrounded ratio while the text has two decimals, so a ratio of
    // 10.004 is printed as 10.00x and still misses the goal.
    verdict(job, backend, lines(small), ms(limitSmall), times(ra), QStringLiteral("<= 10x"), ra <= 10);
    verdict(job, backend, lines(large), ms(limitLarge), times(rb), QStringLiteral("<= 10x"), rb <= 10);
    const QString growth = QString::fromLatin1(job) + QStringLiteral(", growth");
    // Growth is the large ratio over the small one: 3.0 and 4.2 give 1.40, which meets the goal.
    // The limit column names the ratio that serves as the base, such as R(10000).
    verdict(qPrintable(growth), backend, lines(small) + QStringLiteral(" to ") + lines(large), QStringLiteral("R(%1)").arg(small),
            QString::number(rb / ra, 'f', 2), QStringLiteral("< 1.5"), rb / ra < 1.5);
}

// A backend named in the environment is used alone and without the availability test. If its
// database cannot be opened, the measurement comes back not ok and is printed as failed.
QStringList benchBackends()
{
    if (!qEnvironmentVariable("QV_BENCH_BACKEND").isEmpty())
        return {qEnvironmentVariable("QV_BENCH_BACKEND")};
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    return backends;
}

QString memberFile(const QString& folder, int n)
{
    const QString path = folder + QStringLiteral("/bench_members_%1.csv").arg(n);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Header and rows are matched by position alone: four personal columns, then kMemberColumns,
    // then the codes, addresses and numbers. A column added here needs its value at the same place
    // in each row below.
    QStringList head{QStringLiteral("nome_completo"), QStringLiteral("no_contribuinte"), QStringLiteral("sexo"), QStringLiteral("dnascimento")};
    for (const qv::imports::members::MemberColumn& m : qv::imports::members::kMemberColumns)
        head << QString::fromLatin1(m.name);
    head << QStringLiteral("socio_empresa") << QStringLiteral("base") << QStringLiteral("categoria") << QStringLiteral("situacao_laboral")
         << QStringLiteral("modo_pagamento") << QStringLiteral("equipamento") << QStringLiteral("estado_civil") << QStringLiteral("morada")
         << QStringLiteral("cod_postal") << QStringLiteral("localidade") << QStringLiteral("morada1") << QStringLiteral("telefone")
         << QStringLiteral("telemovel") << QStringLiteral("email");
    f.write(head.join(u';').toUtf8() + "\r\n");
    for (int i = 0; i < n; ++i) {
        QStringList row{QStringLiteral("MARIA JOSÉ FERREIRA %1").arg(i), QString::number(200000000 + i), QStringLiteral("F"), QStringLiteral("15-03-1980")};
        for (const qv::imports::members::MemberColumn& m : qv::imports::members::kMemberColumns) {
            const QString name = QString::fromLatin1(m.name);
            if (name == QLatin1String("auxiliar"))
                row << (i % 10 == 7 ? QStringLiteral("S%1").arg(i) : QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            else
                row << (m.kind == 1 ? QStringLiteral("01-02-2020") : m.kind == 2 ? QStringLiteral("1") : QStringLiteral("%1%2").arg(name.left(3)).arg(i));
        }
        row << QStringLiteral("10") << QStringLiteral("LX") << QStringLiteral("EF") << QStringLiteral("1") << QStringLiteral("DD") << QStringLiteral("1")
            << QStringLiteral("C") << QStringLiteral("Rua Direita, %1").arg(i) << QStringLiteral("1000-100") << QStringLiteral("Lisboa")
            << QStringLiteral("Avenida Central, %1").arg(i) << QStringLiteral("21%1").arg(i, 7, 10, QLatin1Char('0'))
            << QStringLiteral("91%1").arg(i, 7, 10, QLatin1Char('0')) << QStringLiteral("socio%1@exemplo.pt").arg(i);
        f.write(row.join(u';').toUtf8() + "\r\n");
    }
    // The file object is destroyed on return, which flushes and closes the file before anyone
    // reads it.
    return path;
}

/** One in ten lines of the member file is a stored member (code S<i>). */
bool seedMembers(qv::db::Connection& c, int n)
{
    c.BeginTrans();
    std::optional<qv::db::PreparedStatement> q = c.Prepare(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, created_by, modified_by) "
                                                          "VALUES (?, ?, 1, 'sa', 'sa')"));
    std::optional<qv::db::PreparedStatement> m = c.Prepare(QStringLiteral("INSERT INTO tbAssociados (contacto_id, tipo_id, auxiliar) VALUES (?, 1, ?)"));
    // The first free id; COALESCE turns the NULL of an empty table into 0, so numbering then
    // starts at 1.
    const qint64 base = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1 FROM tbContactos")).toLongLong();
    // The same lines that memberFile() gives an S code. For 10,000 lines this runs from 7 to 9,997
    // and stores 1,000 members.
    for (int i = 7; i < n; i += 10) {
        q->Bind(0, base + i);
        q->Bind(1, QStringLiteral("Sócio Semeado %1").arg(i));
        m->Bind(0, base + i);
        m->Bind(1, QStringLiteral("S%1").arg(i));
        // The contact goes in before the member row that carries its id, and a failed contact
        // skips the member. False makes measure() give up on this database.
        if (q->Run() < 0 || m->Run() < 0)
            return false;
    }
    // The ids above were assigned by hand, so the counter is moved past the highest of them; left
    // behind, it would point at ids already taken.
    c.Execute(QStringLiteral("UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos) WHERE contacto_id IS NOT NULL"));
    return c.CommitTrans();
}

// Writes the contact file, either twelve columns or the name alone. The 1 or 0 at the end of the
// file name keeps the two forms apart when they have the same number of lines.
QString file(const QString& folder, int n, bool full)
{
    const QString path = folder + QStringLiteral("/bench_%1_%2.csv").arg(n).arg(full ? 1 : 0);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    if (!full) {
        f.write("nome_completo\r\n");
        for (int i = 0; i < n; ++i)
            f.write(QStringLiteral("Pessoa Sem Dados %1\r\n").arg(i).toUtf8());
        return path;
    }
    f.write("nome_completo;no_contribuinte;morada;cod_postal;localidade;morada1;cod_postal1;localidade1;telefone;telemovel;email;obs1\r\n");
    for (int i = 0; i < n; ++i) {
        // one in ten repeats an earlier line's tax number, one in ten is a seeded contact's
        const int tax = i % 10 == 3 && i > 10 ? 100000000 + i - 7 : i % 10 == 7 ? 900000000 + i : 100000000 + i;
        // The note contains a semicolon, the column separator, so it has to stay in quotes or the
        // line would have one field too many. Each placeholder may occur several times and is
        // replaced everywhere by one arg call.
        f.write(QStringLiteral("JOSÉ MANUEL PEREIRA %1;%2;Rua Direita, %1;1000-100;Lisboa;Avenida Central, %1;4000-%3;Porto;21%4;91%4;"
                               "pessoa%1@exemplo.pt;\"Nota do registo %1; importada\"\r\n")
                    .arg(i).arg(tax).arg(i % 1000, 3, 10, QLatin1Char('0')).arg(i, 7, 10, QLatin1Char('0'))
                    .toUtf8());
    }
    return path;
}

// Stores the contacts that the full file will match: numbers 900000007, 900000017 and so on, one
// for each line whose index ends in 7. The formula must stay equal to the one in file(), or the
// import would find no seeded contact.
bool seed(qv::db::Connection& c, int n)
{
    c.BeginTrans();
    std::optional<qv::db::PreparedStatement> q = c.Prepare(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, no_contribuinte, "
                                                          "created_by, modified_by) VALUES (?, ?, 1, ?, 'sa', 'sa')"));
    const qint64 base = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1 FROM tbContactos")).toLongLong();
    for (int i = 7; i < n; i += 10) {
        q->Bind(0, base + i);
        q->Bind(1, QStringLiteral("Semeado %1").arg(i));
        q->Bind(2, QString::number(900000000 + i));
        if (q->Run() < 0)
            return false;
    }
    // As in seedMembers(), the counter has to follow ids that were assigned by hand.
    c.Execute(QStringLiteral("UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos) WHERE contacto_id IS NOT NULL"));
    return c.CommitTrans();
}

/** The limit: the reader, then one INSERT per line into a table of text columns, in one transaction. */
double limitOnce(qv::db::Connection& c, const QString& path)
{
    // The clock includes the reading, as it does for the import, so the ratio compares the two
    // whole paths from file to committed rows.
    QElapsedTimer t;
    t.start();
    const qv::imports::ReadResult r = qv::imports::ReadImportFile(path);
    qv::db::Recordset& rs = *r.records;
    QStringList cols, marks;
    // Columns and placeholders follow the file's own header, so one function serves every layout:
    // two fields a and b give "a TEXT, b TEXT" and "?, ?".
    for (int i = 0; i < rs.FieldCount(); ++i) {
        cols << rs.FieldName(i) + QStringLiteral(" TEXT");
        marks << QStringLiteral("?");
    }
    // The limit is run several times on one database, so the table of the run before has to go
    // first.
    c.Execute(QStringLiteral("DROP TABLE IF EXISTS bench_bare"));
    c.Execute(QStringLiteral("CREATE TABLE bench_bare (") + cols.join(QStringLiteral(", ")) + u')');
    c.BeginTrans();
    std::optional<qv::db::PreparedStatement> q = c.Prepare(QStringLiteral("INSERT INTO bench_bare VALUES (") + marks.join(QStringLiteral(", ")) + u')');
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) {
        for (int i = 0; i < rs.FieldCount(); ++i)
            q->Bind(i, rs.Value(i));
        // A negative time marks failure, which no real run can produce; limitMs() passes it on.
        if (q->Run() < 0)
            return -1;
    }
    c.CommitTrans();
    return t.nsecsElapsed() / 1e6;
}

/** The limit's median over runs that add up to a second at least. */
double limitMs(qv::db::Connection& c, const QString& path)
{
    QList<double> runs;
    double total = 0;
    // Both conditions must be met: runs of 300 ms stop after the fourth, at 1,200 ms, while runs
    // of 1,500 ms still go on to the third so that the median has a middle value.
    while (total < 1000 || runs.size() < 3) {
        const double ms = limitOnce(c, path);
        if (ms < 0)
            return -1;
        runs << ms;
        total += ms;
    }
    return qv::test::bench::Median(runs);
}

// Times are in milliseconds and memory in megabytes. ok is set as the last step, so a measurement
// that returned early is recognised as failed even if some figures are already filled in.
struct Measure {
    double importMs = 0, limit = 0, readPeakMb = 0, runGrowthMb = 0, reportGrowthMb = 0;
    bool ok = false;
};

// Takes one size on a fresh database: seed, limit, timed read and import, then the report for its
// memory alone. The order matters, since the samples are static and each stretch has to be cleared
// before the next.
Measure measure(const QString& backend, const QString& path, int n, Kind kind)
{
    const bool full = kind == Kind::Full;
    Measure m;
    qv::test::TestDatabase db(backend);
    if (!db.ok())
        return m;
    qv::db::Connection& c = db.connection();
    // Seeding happens before either clock starts, so it counts on neither side.
    if ((full && !seed(c, n)) || (kind == Kind::Members && !seedMembers(c, n)))
        return m;
    m.limit = limitMs(c, path);
    QElapsedTimer t;
    t.start();
    resetPeak();
    const qv::imports::ReadResult r = qv::imports::ReadImportFile(path);
    // What the reader needed for a time and then released: the peak less what is still resident
    // with the records held. A peak of 300,000 kB with 248,800 kB left gives 50 MB.
    m.readPeakMb = (statusKb("VmHWM:") - residentKb()) / 1024.0;
    SamplingProgress::samples.clear();
    // The statement log is attached only on PostgreSQL and only on request, so an ordinary run is
    // timed without it.
    std::optional<qv::test::StatementLog> sent;
    if (backend == QLatin1String("postgres") && !qEnvironmentVariable("QV_BENCH_STATEMENTS").isEmpty())
        sent.emplace(c);
    // Both imports return this one type, which lets the checks below serve them alike.
    qv::imports::ContactImportResult res;
    if (kind == Kind::Members) {
        qv::imports::members::MemberImportOptions o;
        o.user = QStringLiteral("sa");
        res = qv::imports::members::RunMemberImport(c, *r.records, o);
    } else {
        qv::imports::ContactImportOptions o;
        o.user = QStringLiteral("sa");
        res = qv::imports::RunContactImport(c, *r.records, o);
    }
    // Stopped before the statistics and the report, neither of which belongs to the import time.
    m.importMs = t.nsecsElapsed() / 1e6;
    if (sent) {
        const QStringList statements = sent->take();
        std::printf("postgres statements: %lld for %d lines (%d created, %d matched), %.2f per line%s\n", qint64(statements.size()), n,
                    res.created, res.matched, double(statements.size()) / n,
                    sent->ok() ? "" : qPrintable(QStringLiteral(" (") + sent->error() + u')'));
        // Groups the statements by their first 90 characters after collapsing white space, so
        // texts that differ only further on count as one. The list is sorted by text, not by
        // frequency.
        if (qEnvironmentVariable("QV_BENCH_STATEMENTS") == QLatin1String("texts")) {
            QMap<QString, int> kinds;
            for (const QString& st : statements)
                ++kinds[st.simplified().left(90)];
            for (auto k = kinds.cbegin(); k != kinds.cend(); ++k)
                std::printf("  %6d  %s\n", k.value(), qPrintable(k.key()));
        }
        sent.reset();
    }
    // The import time is already set at this point, but ok is still false, so the caller discards
    // it.
    if (res.kind != qv::imports::ContactImportResult::Kind::Done) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(res.message));
        return m;
    }
    // The highest sample over the first, in MB: 100,000, 101,024 and 100,500 kB give 1. It cannot
    // be negative, as the search starts from the first sample, and an empty list gives 0.
    const auto growth = [] {
        qint64 lo = SamplingProgress::samples.value(0), hi = lo;
        for (qint64 s : SamplingProgress::samples)
            hi = qMax(hi, s);
        return (hi - lo) / 1024.0;
    };
    m.runGrowthMb = growth();
    // Without this the report's growth would be measured from the start of the import.
    SamplingProgress::samples.clear();
    QTemporaryDir out;
    // A small RTF template with two fields in the text and a table row with four more. It is
    // closed before the report is written, because the report opens it by name and needs its
    // content on disk.
    QFile tpl(out.filePath(QStringLiteral("t.doc")));
    tpl.open(QIODevice::WriteOnly);
    tpl.write("{\\rtf1 P\r\n\\par <<import_id>> <<count>>\\trowd A\\row\\trowd <<related_id>>|<<descrit>>|<<operacao>>|<<obs>>\\row Z\r\n}\r\n");
    tpl.close();
    qv::imports::WriteImportReport(c, res.importId, tpl.fileName(), out.filePath(QStringLiteral("r.doc")));
    m.reportGrowthMb = growth();
    m.ok = true;
    return m;
}

/** n members of one company with this month's quota of 10,00 on a final document each, and the file paying them. */
bool seedQuotas(qv::db::Connection& c, int n, const QString& path)
{
    // The ids 95, 50 and 950 are repeated as literals in the statements below, and measureQuotas()
    // passes 50 and 950 to the import. They have to be changed together.
    const QStringList fixed{
        QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name) VALUES (95, 'Quota', 1, '95_no')"),
        QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, tipo_doc_id, unica, quota_fixa, quota_valor) VALUES (50, 'Quota', 95, 1, 1, 10)"),
        QStringLiteral("INSERT INTO tbAssociados_Empresas (empresa_id, descrit, auxiliar) VALUES (950, 'Empresa', 'EMP9')")};
    for (const QString& s : fixed)
        if (c.Execute(s) < 0)
            return false;
    c.BeginTrans();
    const qint64 base = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1 FROM tbContactos")).toLongLong();
    std::optional<qv::db::PreparedStatement> contact = c.Prepare(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, created_by) VALUES (?, ?, 1, 'sa')"));
    std::optional<qv::db::PreparedStatement> member = c.Prepare(QStringLiteral("INSERT INTO tbAssociados (contacto_id, no_socio, activo, no_empresa, empresa_id) VALUES (?, ?, 1, ?, 950)"));
    std::optional<qv::db::PreparedStatement> doc = c.Prepare(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, contacto_id, data, "
                                                            "finalizado, valor, total) VALUES (1, ?, 95, ?, ?, 1, 10, 10)"));
    std::optional<qv::db::PreparedStatement> quota = c.Prepare(QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor, "
                                                              "documento_main_id, armazem_id) VALUES (?, ?, 2024, 3, 50, 10, ?, 1)"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("no_empresa;nome;valor\r\n");
    const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
    for (int i = 0; i < n; ++i) {
        const qint64 id = base + i;
        contact->Bind(0, id);
        contact->Bind(1, QStringLiteral("Associado %1").arg(i));
        member->Bind(0, id);
        member->Bind(1, QString::number(i));
        member->Bind(2, QStringLiteral("E%1").arg(i));
        doc->Bind(0, 500000 + i);
        doc->Bind(1, id);
        doc->Bind(2, day);
        quota->Bind(0, id);
        quota->Bind(1, day);
        quota->Bind(2, 500000 + i);
        // Contact, member, document, quota: each row comes after those whose ids it carries, and
        // the first failure stops the rest.
        if (contact->Run() < 0 || member->Run() < 0 || doc->Run() < 0 || quota->Run() < 0)
            return false;
        // The amount is written with a decimal comma and equals the 10 of the seeded quota, so the
        // line settles its month with nothing over or short.
        f.write(QStringLiteral("E%1;Associado %1;10,00\r\n").arg(i).toUtf8());
    }
    return c.CommitTrans();
}

/** One size of the quota payments import: import and limit in ms. */
Measure measureQuotas(const QString& backend, const QString& folder, int n)
{
    Measure m;
    qv::test::TestDatabase db(backend);
    if (!db.ok())
        return m;
    qv::db::Connection& c = db.connection();
    // seedQuotas() writes this file anew for each measurement; a repeat at the same size
    // overwrites it with the same name.
    const QString path = folder + QStringLiteral("/quotas_%1_%2.csv").arg(backend).arg(n);
    if (!seedQuotas(c, n, path))
        return m;
    m.limit = limitMs(c, path);
    QElapsedTimer t;
    t.start();
    const qv::imports::ReadResult r = qv::imports::ReadImportFile(path);
    qv::duesimports::PaymentsImportOptions o;
    // Year and month have to agree with the 2024 and 3 written into the seeded quotas.
    o.ano = QStringLiteral("2024");
    o.mes = QStringLiteral("3");
    o.empresaId = 950;
    o.tipos = {{50, QStringLiteral("Quota")}};
    o.autoUpdate = false;
    o.transactions = true;
    o.user = QStringLiteral("sa");
    o.armazem = 1;
    // The seeded amounts leave no excess to book as an advance. The callback ignores its arguments
    // and answers with a fixed text.
    const qv::duesimports::AdvanceDocuments none = [](qv::db::Connection&, qint32, qint32, const qv::Currency&, qint32) {
        return QStringLiteral("sem adiantamentos");
    };
    const qv::duesimports::RunOutcome res = qv::duesimports::RunPaymentsImport(c, *r.records, o, none);
    m.importMs = t.nsecsElapsed() / 1e6;
    // Seeded documents are numbered from 500000, so this counts their payments. Requiring exactly
    // n also fails a run that says it is done but left lines unpaid or paid some twice.
    const qint64 paid = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE documento_main_id >= 500000")).toLongLong();
    if (res.kind != qv::duesimports::RunOutcome::Kind::Done || paid != n) {
        std::fprintf(stderr, "quota payments failed: %s (%lld paid)\n", qPrintable(res.message), paid);
        return m;
    }
    m.ok = true;
    return m;
}

/** measure() again on a fresh database until the imports add up to a second; the median import and limit. */
template <class F>
Measure repeated(F once)
{
    Measure first = once();
    // A failed run, or one that took a second or more, is returned as it is, without a median.
    if (!first.ok || first.importMs >= 1000)
        return first;
    QList<double> imports{first.importMs}, limits{first.limit};
    double total = first.importMs;
    // Runs of 400 ms end after three, at 1,200 ms; runs of 100 ms need ten. Two runs of 900 ms
    // pass the second, yet a third follows for the sake of the median.
    while (total < 1000 || imports.size() < 3) {
        const Measure m = once();
        // A single failed repeat fails the whole measurement instead of being left out.
        if (!m.ok)
            return m;
        imports << m.importMs;
        limits << m.limit;
        total += m.importMs;
    }
    // Only the two times become medians; the memory figures remain those of the first run.
    first.importMs = qv::test::bench::Median(imports);
    first.limit = qv::test::bench::Median(limits);
    return first;
}

int benchQuotas(int small, int large)
{
    // the run creates the dues class; with the quotas left as billed it never calls it
    qv::Components::RegisterClass(QStringLiteral("QvMembership.Quotas"), [] { return new qv::membership::dues::Quotas; });
    // Holds the payment files and removes them when it goes out of scope, so it must outlive the
    // measurements.
    QTemporaryDir dir;
    for (const QString& backend : benchBackends()) {
        const Measure a = repeated([&] { return measureQuotas(backend, dir.path(), small); });
        const Measure b = repeated([&] { return measureQuotas(backend, dir.path(), large); });
        // One failed size is enough to drop the backend, because the growth needs both ratios. A
        // failed verdict is still written, and the next backend gets its turn.
        if (!a.ok || !b.ok) {
            std::printf("%s quota payments: failed\n", qPrintable(backend));
            verdict("quota payments import", backend, QStringLiteral("%1 and %2 lines").arg(small).arg(large), QStringLiteral("failed"),
                    QStringLiteral("-"), QStringLiteral("<= 10x"), false);
            continue;
        }
        // An import of 4,000 ms against a limit of 1,000 ms gives a ratio of 4.
        const double ra = a.importMs / a.limit, rb = b.importMs / b.limit;
        std::printf("%-8s %-14s n=%-6d import %8.0f ms limit %7.0f ms R=%5.2f | n=%-6d import %8.0f ms limit %7.0f ms R=%5.2f | "
                    "R(%d)/R(%d)=%4.2f\n",
                    qPrintable(backend), "quota payments", small, a.importMs, a.limit, ra, large, b.importMs, b.limit, rb, large, small,
                    rb / ra);
        // Output to a pipe is buffered, so without the flush a finished backend could stay unseen
        // during the long runs that follow.
        std::fflush(stdout);
        verdicts("quota payments import", backend, small, large, a.limit, b.limit, ra, rb);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "quotas") {
        // The window is registered under its id and its name alike, so the sampler is created
        // whichever of the two is asked for. This has to precede the first import.
        qv::Components::RegisterClass(qv::ProgressWindowClassId, [] { return new SamplingProgress; });
        qv::Components::RegisterClass(qv::ProgressWindowClassName, [] { return new SamplingProgress; });
        // The sizes count only as a pair: "quotas 100" alone still runs 5,000 and 20,000 lines.
        return benchQuotas(argc > 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000,
                           argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 20000);
    }
    // Here too one size by itself is ignored and both defaults apply.
    const int small = argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int large = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    qv::Components::RegisterClass(qv::ProgressWindowClassId, [] { return new SamplingProgress; });
    qv::Components::RegisterClass(qv::ProgressWindowClassName, [] { return new SamplingProgress; });
    QTemporaryDir dir;
    const QStringList backends = benchBackends();
    for (const Kind kind : {Kind::Full, Kind::NameOnly, Kind::Members}) {
        const bool full = kind == Kind::Full;
        // The label is printed and is also what the third argument is compared with. An argument
        // that equals none of the three skips every kind, and the program ends without a
        // measurement.
        const char* label = kind == Kind::Full ? "full" : kind == Kind::NameOnly ? "nome_completo" : "members";
        if (argc > 3 && QString::fromLocal8Bit(argv[3]) != QLatin1String(label))
            continue;
        // The files are made once for each kind and shared by all backends and repeats; only the
        // databases are new each time.
        const QString paths[2] = {kind == Kind::Members ? memberFile(dir.path(), small) : file(dir.path(), small, full),
                                  kind == Kind::Members ? memberFile(dir.path(), large) : file(dir.path(), large, full)};
        for (const QString& backend : backends) {
            const Measure a = repeated([&] { return measure(backend, paths[0], small, kind); });
            const Measure b = repeated([&] { return measure(backend, paths[1], large, kind); });
            // A null job stands for the member import, which is judged on growth alone and has no
            // goal for the ratio itself.
            const char* job = kind == Kind::Full ? "contact import" : kind == Kind::NameOnly ? "contact import, names only" : nullptr;
            if (!a.ok || !b.ok) {
                std::printf("%s %s: failed\n", qPrintable(backend), label);
                verdict(job ? job : "member import, growth", backend, QStringLiteral("%1 and %2 lines").arg(small).arg(large),
                        QStringLiteral("failed"), QStringLiteral("-"), job ? QStringLiteral("<= 10x") : QStringLiteral("< 1.5"), false);
                continue;
            }
            const double ra = a.importMs / a.limit, rb = b.importMs / b.limit;
            // The memory columns show the larger figure of the two sizes, so they are a worst case
            // and not the value of one particular run.
            std::printf("%-8s %-13s n=%-6d import %8.0f ms limit %7.0f ms R=%5.2f | n=%-6d import %8.0f ms limit %7.0f ms R=%5.2f | "
                        "R(%d)/R(%d)=%4.2f | memory: run +%.1f MB, report +%.1f MB, reading peak %.1f MB over its end\n",
                        qPrintable(backend), label, small, a.importMs, a.limit, ra, large, b.importMs, b.limit, rb,
                        large, small, rb / ra, qMax(a.runGrowthMb, b.runGrowthMb), qMax(a.reportGrowthMb, b.reportGrowthMb),
                        qMax(a.readPeakMb, b.readPeakMb));
            std::fflush(stdout);
            if (job)
                verdicts(job, backend, small, large, a.limit, b.limit, ra, rb);
            else // the member import: its growth only
                verdict("member import, growth", backend,
                        QLocale(QLocale::English).toString(small) + QStringLiteral(" lines to ") + QLocale(QLocale::English).toString(large)
                            + QStringLiteral(" lines"),
                        QStringLiteral("R(%1)").arg(small), QString::number(rb / ra, 'f', 2), QStringLiteral("< 1.5"), rb / ra < 1.5);
        }
    }
    return 0;
}

#include "qvimportbench.moc"
