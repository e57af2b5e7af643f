// The mailing half of QvLetterBench: batches of n grouped letters (3 receipts each) built, then published
// from the receipts template (timed), the two sizes in turn until each has run a second; R = publish time /
// writing the same bytes through the same writer (medians) for each size.
#include "mailingbench.h"
#include "settingskey.h"
#include "benchreport.h"
#include "currency.h"
#include "documentwriter.h"
#include "mailingbatch.h"
#include "mailingpublish.h"
#include "modregistry.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

// Adds n contacts, each with an address, one policy and three receipts, inside one transaction.
// The result is false when that transaction cannot be opened or committed.
bool seed(qv::db::Connection& c, int n)
{
    // Ids continue after the highest one already stored, so the new rows never meet existing keys.
    // On an empty table MAX is NULL, COALESCE makes it 0 and the first id is 1.
    const qint64 first = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1 FROM tbContactos")).toLongLong();
    const qint64 policy = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(apolice_id), 0) + 1 FROM tbClientes_Apolices")).toLongLong();
    if (!c.BeginTrans())
        return false;
    for (int i = 0; i < n; ++i) {
        // With first = 1 and i = 7 this is contact 8, named "Cliente Ção 00007", with the key B7
        // and the number 500000007.
        const qint64 id = first + i;
        c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, modified_by) "
                                 "VALUES (?, ?, 1, ?, ?, 'sa', 'sa')"),
                  {id, QStringLiteral("Cliente Ção %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("B%1").arg(i), QString::number(500000000 + i)});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, morada_default) "
                                 "VALUES (?, 'Rua D. João V, 3º', '1250-123', 'Lisboa', 1)"),
                  {id});
        c.Execute(QStringLiteral("INSERT INTO tbClientes_Apolices (apolice_id, contacto_id, apolice_no) VALUES (?, ?, ?)"),
                  {policy + i, id, QStringLiteral("BP-%1").arg(i)});
        // The receipts carry 100, 101 and 102 units. Their BR- numbers and the due date of 10
        // March 2030 must keep matching the filter and the period in prepare(), or the batch would
        // hold no letters.
        for (int k = 0; k < 3; ++k)
            c.Execute(QStringLiteral("INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, data_vencimento, premio_total, "
                                     "total_divida) VALUES (?, ?, 1, ?, '2030-03-10 10:00:00', ?, ?)"),
                      {policy + i, id, QStringLiteral("BR-%1-%2").arg(i).arg(k), QVariant::fromValue(qv::Currency::fromUnits(100 + k)),
                       QVariant::fromValue(qv::Currency::fromUnits(100 + k))});
    }
    return c.CommitTrans();
}

/** The letters of document written again through the same writer; milliseconds, -1 on a failure. */
double writeAgain(const QString& document)
{
    QFile doc(document);
    if (!doc.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps each byte to one character, so offsets counted in text are also byte offsets in
    // the file.
    const QString text = QString::fromLatin1(doc.readAll());
    // The prolog is the text before the first line break. The break's two characters belong
    // neither to it nor to the first body, hence eol + 2 below.
    const qsizetype eol = text.indexOf(QLatin1String("\r\n"));
    const QString prolog = text.left(eol);
    // The last five characters are cut first, so that the end of the file does not stay in the
    // last body. Two page separators then give three bodies, one for each letter.
    const QStringList bodies = text.mid(eol + 2).chopped(5).split(QStringLiteral("\\page\r\n"));
    QElapsedTimer t;
    // Started after reading and splitting, so that only the writer's own work counts, from its
    // construction to finish().
    t.start();
    qv::rtf::DocumentWriter w(qv::rtf::DocumentWriter::Layout::Mailing());
    // A true value from open() means failure here, the reverse of finish() below. The copy goes
    // beside the document, which stays as it was published.
    if (w.open(document + QStringLiteral(".copy")))
        return -1;
    w.writeProlog(prolog);
    for (const QString& body : bodies)
        w.writeLetter(body);
    if (!w.finish())
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

/** One size of the batch: a database of its own whose mailing type names a copy of the receipts template
 *  after the size (the document is named after the template, so the two sizes keep their own). */
struct BatchSize {
    // Owned here, so the database lasts as long as the size it belongs to. Each timed publish
    // reads from it.
    std::unique_ptr<qv::test::TestDatabase> db;
    letters::PublishRequest request;
    int letters = 0;
    QString document;
};

// Fills s with all that publishOnce() needs. The batch is built here once, outside the timed part,
// and every run publishes that same batch again.
bool prepare(const QString& backend, const QString& templates, int n, BatchSize* s, QTextStream& err)
{
    s->db = std::make_unique<qv::test::TestDatabase>(backend);
    s->letters = n;
    if (!s->db->ok() || !seed(s->db->connection(), n)) {
        err << "seed failed: " << s->db->error() << s->db->connection().LastErrorText() << Qt::endl;
        return false;
    }
    const QString name = QStringLiteral("Aviso_Recibos_%1.doc").arg(n);
    // QFile::copy refuses a target that exists. When both sizes are equal, say 100 and 100, the
    // second call finds the first one's copy and uses it.
    if (!QFile::exists(templates + u'/' + name)
        && !QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Templates/Aviso_Recibos.doc"), templates + u'/' + name))
        return false;
    qv::db::Connection& c = s->db->connection();
    // After this the table holds a single type, number 1, whose document is the copy named after
    // n.
    c.Execute(QStringLiteral("DELETE FROM tbMailling_Tipos"));
    c.Execute(QStringLiteral("INSERT INTO tbMailling_Tipos (tipo_id, descrit, doc) VALUES (1, 'Recibos', ?)"), {name});
    letters::BuildRequest b;
    b.type.key = QStringLiteral("#1");
    b.type.workingView = QStringLiteral("vwClientes_Recibos");
    // Keeps the batch to the receipts added by seed(), whatever else the database contains.
    b.type.strwhere = QStringLiteral("recibo_no LIKE 'BR-%'");
    b.type.data = QStringLiteral("data_vencimento");
    b.type.relatedId = QStringLiteral("recibo_id");
    // The period covers the whole of March 2030, and the seeded due date of the 10th lies inside
    // it.
    b.from = QDate(2030, 3, 1);
    b.to = QDate(2030, 3, 31);
    b.user = QStringLiteral("sa");
    const letters::BuildResult built = letters::BuildBatch(c, b);
    if (!built.done()) {
        err << "build failed" << Qt::endl;
        return false;
    }
    s->request.loteId = built.loteId;
    s->request.user = QStringLiteral("sa");
    s->request.openOnFinish = false;
    return true;
}

// Publishes the prepared batch once and returns the milliseconds, or -1 on a failure. Only a good
// run touches s and m.
double publishOnce(BatchSize& s, BenchMeasure* m, QTextStream& err)
{
    // The list is shared by the whole program and filled while a batch is published. Left
    // uncleared, it would mix the previous run's samples into this one.
    MailingSamples().clear();
    QElapsedTimer t;
    t.start();
    const letters::PublishResult r = letters::Abrir_Lote(s.db->connection(), s.request);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // One letter is expected for each seeded contact. A run that produced fewer would look fast,
    // so it counts as failed.
    if (!r.done() || r.letters != s.letters) {
        err << "publish failed (" << r.letters << " letters)" << Qt::endl;
        return -1;
    }
    s.document = r.document;
    m->addSamples(MailingSamples());
    ++m->runs;
    return ms;
}

/** Both sizes published in turn (medians), then each document written again (medians). */
bool measure(const QString& backend, const QString& templates, int small, int large, BenchMeasure* s, BenchMeasure* l, QTextStream& err)
{
    BatchSize a, b;
    // Both databases are ready before the first timing, so no set-up falls between the alternating
    // runs.
    if (!prepare(backend, templates, small, &a, err) || !prepare(backend, templates, large, &b, err))
        return false;
    if (!qv::test::bench::MedianPair([&] { return publishOnce(a, s, err); }, [&] { return publishOnce(b, l, err); }, &s->runMs,
                                     &l->runMs))
        return false;
    // Must follow the publishing, because document is set by publishOnce(). It names the result of
    // the last good run.
    s->writeMs = qv::test::bench::MedianMs([&] { return writeAgain(a.document); });
    l->writeMs = qv::test::bench::MedianMs([&] { return writeAgain(b.document); });
    // ratio() divides by these medians, so a zero or a failed write makes the whole measurement
    // fail.
    return s->writeMs > 0 && l->writeMs > 0;
}

} // namespace

void BenchMeasure::addSamples(const QList<qint64>& run)
{
    // Only the first run that has samples is kept for the printed start and end figures. Later
    // runs can still raise growthKb.
    if (samples.isEmpty())
        samples = run;
    // Growth is the highest later sample less the first: 5000, 5200, 5100 gives 200 kB. One sample
    // shows no growth, and a run that only shrinks leaves the figure unchanged.
    if (run.size() > 1)
        growthKb = qMax(growthKb, *std::max_element(run.begin() + 1, run.end()) - run.first());
}

QList<qint64>& MailingSamples()
{
    // Created on the first call and returned by reference, so the code that samples and the code
    // that reads work on the same list.
    static QList<qint64> samples;
    return samples;
}

bool RunMailingBench(const QString& backend, int small, int large, QTextStream& out, QTextStream& err)
{
    qv::test::ScopedPrompter quiet;
    QTemporaryDir templates;
    // Has to be set before measure(), which puts the template copies in this folder. QTemporaryDir
    // deletes the folder when the function returns.
    modRegistry::DefinirValorString(qv::SettingsKey({qv::MainSettingsSection}), QStringLiteral("Templates"),
                                    templates.path());
    BenchMeasure s, l;
    const bool ok = measure(backend, templates.path(), small, large, &s, &l, err);
    out << "Mailing batches: grouped letters of 3 receipts each, template Aviso_Recibos.doc, " << backend << Qt::endl;
    if (!ok) {
        // An empty measure has no runs, which sends PrintBench() into its failed branch even when
        // one of the sizes did get measured.
        BenchMeasure none;
        PrintBench(out, backend, QStringLiteral("mailing publish"), QStringLiteral("letters"), QStringLiteral("publish"), small, none,
                   large, none);
        return false;
    }
    PrintBench(out, backend, QStringLiteral("mailing publish"), QStringLiteral("letters"), QStringLiteral("publish"), small, s, large, l);
    return true;
}

void PrintBench(QTextStream& out, const QString& backend, const QString& job, const QString& unit, const QString& run, int small,
                const BenchMeasure& s, int large, const BenchMeasure& l)
{
    namespace bench = qv::test::bench;
    const QString sizes = QStringLiteral("%1 / %2 %3").arg(bench::Count(small), bench::Count(large), unit);
    if (s.runs == 0 || l.runs == 0) {
        // Verdict() is not given out, so text still waiting in that stream is written first to
        // keep the order of the lines.
        out.flush();
        bench::Verdict(job + QStringLiteral(", linear"), backend, sizes, QStringLiteral("failed"), QStringLiteral("-"), QStringLiteral("<= 1.3x"), false);
        bench::Verdict(job + QStringLiteral(", memory"), backend, bench::Count(large) + u' ' + unit, QStringLiteral("4096 kB"),
                       QStringLiteral("failed"), QStringLiteral("< 1x"), false);
        return;
    }
    for (const auto& [n, m] : {std::pair<int, const BenchMeasure&>{small, s}, std::pair<int, const BenchMeasure&>{large, l}})
        out << QStringLiteral("%1 %2: %3 %4 ms (median of %5 runs), write %6 ms (median), R = %7; resident memory over the first loop "
                              "%8 -> %9 kB (most growth of a run %10 kB)")
                   .arg(n)
                   .arg(unit, run)
                   .arg(m.runMs, 0, 'f', 1)
                   .arg(m.runs)
                   .arg(m.writeMs, 0, 'f', 1)
                   .arg(m.ratio(), 0, 'f', 2)
                   .arg(m.samples.value(0))
                   .arg(m.samples.isEmpty() ? 0 : m.samples.last())
                   .arg(m.growthKb)
            << Qt::endl;
    // Linear: the time per letter at the large size within 1.3 times that at the small size. (R(large) / R(small)
    // would judge the writer's fixed cost of a file, which the small size's write is mostly made of.)
    const double pace = s.runMs * large / small;
    // With 100 letters in 50 ms the pace for 1,000 is 500 ms; a measured 600 ms gives 1.2x, within
    // the limit. A pace of zero yields 0 instead of a division by zero.
    const double linear = pace > 0 ? l.runMs / pace : 0;
    out << QStringLiteral("%1 at the pace of %2: %3 ms; measured %4 ms, %5x (limit 1.30): %6")
               .arg(large)
               .arg(small)
               .arg(pace, 0, 'f', 1)
               .arg(l.runMs, 0, 'f', 1)
               .arg(linear, 0, 'f', 2)
               .arg(linear <= 1.3 ? QStringLiteral("linear") : QStringLiteral("NOT linear"))
        << Qt::endl;
    out << QStringLiteral("loop growth at %1 %2 = %3 kB (limit 4096 kB): %4")
               .arg(large)
               .arg(unit)
               .arg(l.growthKb)
               .arg(l.growthKb < 4096 ? QStringLiteral("flat") : QStringLiteral("NOT flat"))
        << Qt::endl;
    bench::Verdict(job + QStringLiteral(", linear"), backend, sizes, bench::Ms(pace), bench::Times(linear), QStringLiteral("<= 1.3x"),
                   linear <= 1.3);
    // Only the large size is judged on memory. A growth of 1024 kB shows as 0.25x, and exactly
    // 4096 kB already fails.
    bench::Verdict(job + QStringLiteral(", memory"), backend, bench::Count(large) + u' ' + unit, QStringLiteral("4096 kB"),
                   bench::Times(double(l.growthKb) / 4096.0), QStringLiteral("< 1x"), l.growthKb < 4096);
}
