// QvSaftBench: the SAF-T export of one warehouse's signed invoices of four lines each, on SQLite and on
// PostgreSQL (when the test command's QV_TEST_PG_* variables are set), at N and 4N documents (default
// 12,500 and 50,000). The limit, measured in the same run: reading the same rows with plain statements
// (the chain's rows, the headers and the lines, as the export reads them) plus writing the same bytes
// through the same checked writer. Goals at 4N: export <= 3x the limit, peak resident memory of the
// export < 100 MB, and growth ratio(4N) / ratio(N) <= 1.3. Each export runs in a child process of its
// own, so its peak memory is its own; each is run three times against three limits and the best of each kept.
//   QvSaftBench [N]          QVBENCH_PERF=<file> records each export's profile with perf.
// Besides the text, every verdict is one line QVBENCH|job|backend|size|limit|ratio|goal|met or NOT MET.
#include "currency.h"
#include "rowstream.h"
#include "safefile.h"
#include "saftexport.h"
#include "seriesstore.h"
#include "signer.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <limits>

namespace {

constexpr int kWarehouse = 9;
constexpr int kType = 990;
const QString kDocName = QStringLiteral("bench_no");
const QDate kStart(2024, 1, 1);
constexpr double kRatioGoal = 3.0, kMemoryGoalMb = 100.0, kGrowthGoal = 1.3;

bool run(qv::db::Connection& c, const QString& sql, const QVariantList& p = {})
{
    if (c.Execute(sql, p) >= 0)
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(c.LastErrorText()));
    return false;
}

QVariant money(const char* text)
{
    return QVariant::fromValue(*qv::Currency::parse(QString::fromLatin1(text)));
}

/** n signed invoices of four lines in the bench's warehouse, inserted in blocks, chained as the
 *  finalisation chains them; the series' row holds the last signature. */
bool seed(qv::db::Connection& c, int n, const QString& key)
{
    if (!qv::fiscal::EnsureSeriesStore(c)
        || !run(c, QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, invoice_type_id, doc_name) "
                                  "VALUES (?, 'Factura bench', 1, 1, ?)"),
                {kType, kDocName})
        || !run(c, QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES (?, 1)"), {kDocName})
        || !run(c, QStringLiteral("INSERT INTO tbProdutos (produto_id, codigo, descrit, tipo_id) VALUES (99001, 'SRV1', 'Serviço', 2)")))
        return false;
    const QStringList docColumns{QStringLiteral("armazem_id"), QStringLiteral("documento_main_id"), QStringLiteral("tipo_doc_id"),
                                 QStringLiteral("documento_no"), QStringLiteral("data"), QStringLiteral("finalizado"),
                                 QStringLiteral("anulado"), QStringLiteral("contacto_id"), QStringLiteral("morada"),
                                 QStringLiteral("localidade"), QStringLiteral("cod_postal"), QStringLiteral("valor"),
                                 QStringLiteral("iva"), QStringLiteral("desconto"), QStringLiteral("desconto_perc"),
                                 QStringLiteral("total"), QStringLiteral("hash"), QStringLiteral("hash_in")};
    const QStringList lineColumns{QStringLiteral("armazem_id"), QStringLiteral("documento_main_id"), QStringLiteral("documento_item_id"),
                                  QStringLiteral("produto_id"), QStringLiteral("codigo"), QStringLiteral("nome"),
                                  QStringLiteral("preco"), QStringLiteral("quantidade"), QStringLiteral("taxa_iva"),
                                  QStringLiteral("iva_id"), QStringLiteral("desconto")};
    const QDateTime start(kStart, QTime(9, 0, 0));
    const qv::Currency total = *qv::Currency::parse(QStringLiteral("255.89"));
    QString previous;
    constexpr int block = 2000;
    for (int from = 0; from < n; from += block) {
        QVector<QVariantList> docs, lines;
        for (int i = from; i < std::min(n, from + block); ++i) {
            const qint64 id = 800000 + i;
            const QDateTime data = start.addSecs(qint64(i) * 600);
            const QString message = qv::fiscal::SigningMessage(data, kDocName, kWarehouse, i + 1, total, previous);
            const QString signature = qv::fiscal::AssinarMensagem(message, key);
            docs.append({kWarehouse, id, kType, QString::number(i + 1), data, 1, i % 97 == 5 ? 1 : 0, 1,
                         QStringLiteral("Rua & Praça, %1").arg(i % 100), QStringLiteral("Lisboa"), QStringLiteral("1000-001"),
                         money("210"), money("45.89"), money("0"), money("0.05"), QVariant::fromValue(total), signature, message});
            previous = signature;
            for (int l = 1; l <= 4; ++l)
                lines.append({kWarehouse, id, l, l == 1 ? QVariant(99001) : QVariant(), QStringLiteral("SRV%1").arg(l),
                              QStringLiteral("Serviço <%1>").arg(l), QVariant::fromValue(*qv::Currency::parse(QString::number(10.5 * l))),
                              money("2"), money("0.23"), 3, money("0")});
        }
        if (c.InsertRows(QStringLiteral("tbDocumentos"), docColumns, docs) < 0
            || c.InsertRows(QStringLiteral("tbDocumentos_Details"), lineColumns, lines) < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(c.LastErrorText()));
            return false;
        }
    }
    return run(c, QStringLiteral("INSERT INTO tbContadores_Series (nome, armazem_id, contador, hash, hash_inprogress) VALUES (?, ?, ?, ?, 0)"),
               {kDocName, kWarehouse, n + 1, previous});
}

qv::fiscal::SaftOptions options(const QString& folder, const QString& key)
{
    qv::fiscal::SaftOptions o;
    o.armazem = kWarehouse;
    o.inicio = kStart;
    o.fim = QDate(2030, 12, 31);
    o.folder = folder;
    o.keyText = key;
    o.producer.taxId = QStringLiteral("509999999");
    o.created = QDate(2025, 1, 2);
    return o;
}

qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

/** Reads every row of a statement forward, in one fetch on PostgreSQL (as a plain query takes its whole
 *  answer); rows read. */
qint64 plainRead(qv::db::Connection& c, const QString& sql, const QVariantList& params)
{
    qv::db::RowStream q(c, sql, params, std::numeric_limits<int>::max());
    qint64 rows = 0;
    const int columns = q.FieldCount();
    while (q.Next()) {
        for (int i = 0; i < columns; ++i)
            (void)q.Value(i);
        ++rows;
    }
    return q.Failed() ? -1 : rows;
}

/** The limit once: the same rows with plain statements, the same bytes through the same writer. */
bool limitOnce(qv::db::Connection& c, const QString& file, const QString& folder, double* readMs, double* writeMs, qint64* bytes)
{
    const QDateTime from(kStart, QTime(0, 0)), to(QDate(2030, 12, 31), QTime(23, 59, 59));
    const QStringList reads = qv::fiscal::SaftReadStatements(c.dialect());
    QElapsedTimer t;
    t.start();
    if (plainRead(c, reads.value(0), {kType, kWarehouse}) < 0 || plainRead(c, reads.value(1), {kWarehouse, from, to}) < 0
        || plainRead(c, reads.value(2), {kWarehouse, from, to}) < 0)
        return false;
    *readMs = double(t.nsecsElapsed()) / 1e6;
    QFile in(file);
    qv::SafeFile out(QDir(folder).filePath(QStringLiteral("copia.xml")));
    if (!in.open(QIODevice::ReadOnly) || !out.open())
        return false;
    qint64 writeNs = 0;
    *bytes = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 18);
        t.restart();
        out.write(chunk);
        writeNs += t.nsecsElapsed();
        *bytes += chunk.size();
    }
    t.restart();
    if (!out.commit())
        return false;
    *writeMs = double(writeNs + t.nsecsElapsed()) / 1e6;
    return true;
}

/** The child: the export and its limit on the database of QVBENCH_CONNECTION, three rounds each, the
 *  best of each kept (a shared machine's other work only ever adds time). Prints
 *  "<export ms> <read ms> <write ms> <bytes> <peak kB>", the peak taken after the first export. */
int child(const QString& folder)
{
    const QString key = QString::fromLocal8Bit(qgetenv("QVBENCH_KEY"));
    qv::db::Connection c;
    if (!c.Open(QString::fromLocal8Bit(qgetenv("QVBENCH_CONNECTION")))) {
        std::fprintf(stderr, "%s\n", qPrintable(c.LastErrorText()));
        return 1;
    }
    double exportMs = 0, readMs = 0, writeMs = 0;
    qint64 bytes = 0, peak = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const qv::fiscal::SaftResult r = qv::fiscal::ExportSaft(c, options(folder, key));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (round == 0)
            peak = peakKb();
        if (!r.done()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 1;
        }
        double read = 0, write = 0;
        if (!limitOnce(c, r.file, folder, &read, &write, &bytes))
            return 1;
        if (round == 0 || ms < exportMs)
            exportMs = ms;
        if (round == 0 || read + write < readMs + writeMs) {
            readMs = read;
            writeMs = write;
        }
    }
    std::printf("%.1f %.1f %.1f %lld %lld\n", exportMs, readMs, writeMs, static_cast<long long>(bytes), static_cast<long long>(peak));
    return 0;
}

struct Sample {
    double exportMs = 0, readMs = 0, writeMs = 0, peakMb = 0;
    qint64 bytes = 0;
    double limit() const { return readMs + writeMs; }
    double ratio() const { return exportMs / limit(); }
};

bool measure(const QString& backend, int n, const QString& key, Sample* s)
{
    qv::test::TestDatabase db(backend);
    if (!db.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error()));
        return false;
    }
    if (!seed(db.connection(), n, key))
        return false;
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QVBENCH_CONNECTION"), db.connectionString());
    env.insert(QStringLiteral("QVBENCH_KEY"), key);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // QVBENCH_PERF=<file>: the export runs under "perf record -g", its profile in <file>.<backend>.<size>.
    const QString perf = QString::fromLocal8Bit(qgetenv("QVBENCH_PERF"));
    const QStringList childArgs{QStringLiteral("--child"), dir.path()};
    if (perf.isEmpty())
        p.start(QCoreApplication::applicationFilePath(), childArgs);
    else
        p.start(QStringLiteral("perf"), QStringList{QStringLiteral("record"), QStringLiteral("-g"), QStringLiteral("-o"),
                                                    QStringLiteral("%1.%2.%3").arg(perf, backend).arg(n), QStringLiteral("--"),
                                                    QCoreApplication::applicationFilePath()}
                                            + childArgs);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() < 5)
        return false;
    s->exportMs = f[0].toDouble();
    s->readMs = f[1].toDouble();
    s->writeMs = f[2].toDouble();
    s->bytes = f[3].toLongLong();
    s->peakMb = f[4].toDouble() / 1024.0;
    return true;
}

void verdict(const char* job, const QString& backend, const QString& size, const QString& limit, const QString& ratio,
             const char* goal, bool met)
{
    std::printf("QVBENCH|%s|%s|%s|%s|%s|%s|%s\n", job, qPrintable(backend), qPrintable(size), qPrintable(limit), qPrintable(ratio),
                goal, met ? "met" : "NOT MET");
}

void report(const QString& backend, int n, const Sample& small, const Sample& large)
{
    for (const auto& [size, s] : {std::pair{n, small}, std::pair{4 * n, large}})
        std::printf("%s, %d documents: export %.0f ms for %lld bytes; limit %.0f ms (reading %.0f ms + writing %.0f ms); "
                    "ratio %.2fx; peak memory %.1f MB\n",
                    qPrintable(backend), size, s.exportMs, static_cast<long long>(s.bytes), s.limit(), s.readMs, s.writeMs,
                    s.ratio(), s.peakMb);
    const double growth = large.ratio() / small.ratio();
    std::printf("%s: growth ratio(%d) / ratio(%d) = %.2f\n", qPrintable(backend), 4 * n, n, growth);
    const QString size = QString::number(4 * n);
    verdict("SAF-T export", backend, size, QStringLiteral("%1 ms").arg(large.limit(), 0, 'f', 0),
            QStringLiteral("%1x").arg(large.ratio(), 0, 'f', 2), "<= 3x", large.ratio() <= kRatioGoal);
    verdict("SAF-T export peak RSS", backend, size, QStringLiteral("%1 MB").arg(large.peakMb, 0, 'f', 1),
            QStringLiteral("%1x").arg(large.peakMb / kMemoryGoalMb, 0, 'f', 2), "< 100 MB", large.peakMb < kMemoryGoalMb);
    verdict("SAF-T export growth", backend, QStringLiteral("%1->%2").arg(n).arg(4 * n),
            QStringLiteral("%1 ms").arg(large.limit(), 0, 'f', 0), QStringLiteral("%1x").arg(growth, 0, 'f', 2), "<= 1.3x",
            growth <= kGrowthGoal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]));
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 12500;
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")});
    p.waitForFinished(30000);
    const QString key = QString::fromLatin1(p.readAllStandardOutput());
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    int failures = 0;
    for (const QString& backend : backends) {
        Sample small, large;
        if (!measure(backend, n, key, &small) || !measure(backend, 4 * n, key, &large)) {
            std::fprintf(stderr, "QvSaftBench: the %s export failed\n", qPrintable(backend));
            ++failures;
            continue;
        }
        report(backend, n, small, large);
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}
