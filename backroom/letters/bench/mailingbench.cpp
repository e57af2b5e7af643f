// The mailing half of QvLetterBench: a batch of n grouped letters (3 receipts each) built, then published
// from the receipts template (timed), against writing the same bytes through the same writer.
#include "mailingbench.h"
#include "currency.h"
#include "documentwriter.h"
#include "mailingbatch.h"
#include "mailingpublish.h"
#include "modregistry.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {

bool seed(qv::db::Connection& c, int n)
{
    const qint64 first = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1 FROM tbContactos")).toLongLong();
    const qint64 policy = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(apolice_id), 0) + 1 FROM tbClientes_Apolices")).toLongLong();
    if (!c.BeginTrans())
        return false;
    for (int i = 0; i < n; ++i) {
        const qint64 id = first + i;
        c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, modified_by) "
                                 "VALUES (?, ?, 1, ?, ?, 'sa', 'sa')"),
                  {id, QStringLiteral("Cliente Ção %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("B%1").arg(i), QString::number(500000000 + i)});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, morada_default) "
                                 "VALUES (?, 'Rua D. João V, 3º', '1250-123', 'Lisboa', 1)"),
                  {id});
        c.Execute(QStringLiteral("INSERT INTO tbClientes_Apolices (apolice_id, contacto_id, apolice_no) VALUES (?, ?, ?)"),
                  {policy + i, id, QStringLiteral("BP-%1").arg(i)});
        for (int k = 0; k < 3; ++k)
            c.Execute(QStringLiteral("INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, data_vencimento, premio_total, "
                                     "total_divida) VALUES (?, ?, 1, ?, '2030-03-10 10:00:00', ?, ?)"),
                      {policy + i, id, QStringLiteral("BR-%1-%2").arg(i).arg(k), QVariant::fromValue(qv::Currency::fromUnits(100 + k)),
                       QVariant::fromValue(qv::Currency::fromUnits(100 + k))});
    }
    return c.CommitTrans();
}

bool measure(int letters, BenchMeasure* m, QTextStream& err)
{
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    if (!db.ok() || !seed(db.connection(), letters)) {
        err << "seed failed: " << db.error() << db.connection().LastErrorText() << Qt::endl;
        return false;
    }
    qv::db::Connection& c = db.connection();
    c.Execute(QStringLiteral("DELETE FROM tbMailling_Tipos"));
    c.Execute(QStringLiteral("INSERT INTO tbMailling_Tipos (tipo_id, descrit, doc) VALUES (1, 'Recibos', 'Aviso_Recibos.doc')"));
    letters::BuildRequest b;
    b.type.key = QStringLiteral("#1");
    b.type.workingView = QStringLiteral("vwClientes_Recibos");
    b.type.strwhere = QStringLiteral("recibo_no LIKE 'BR-%'");
    b.type.data = QStringLiteral("data_vencimento");
    b.type.relatedId = QStringLiteral("recibo_id");
    b.from = QDate(2030, 3, 1);
    b.to = QDate(2030, 3, 31);
    b.user = QStringLiteral("sa");
    const letters::BuildResult built = letters::BuildBatch(c, b);
    if (built.outcome != letters::BuildResult::Built) {
        err << "build failed" << Qt::endl;
        return false;
    }
    letters::PublishRequest p;
    p.loteId = built.loteId;
    p.user = QStringLiteral("sa");
    p.openOnFinish = false;
    MailingSamples().clear();
    QElapsedTimer t;
    t.start();
    const letters::PublishResult r = letters::Abrir_Lote(c, p);
    m->runMs = t.nsecsElapsed() / 1e6;
    if (r.outcome != letters::PublishResult::Written || r.letters != letters) {
        err << "publish failed (" << r.letters << " letters)" << Qt::endl;
        return false;
    }
    m->samples = MailingSamples();
    if (m->samples.size() > 1)
        m->growthKb = *std::max_element(m->samples.begin() + 1, m->samples.end()) - m->samples.first();

    // The same bytes through the same writer.
    QFile doc(r.document);
    if (!doc.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLatin1(doc.readAll());
    const qsizetype eol = text.indexOf(QLatin1String("\r\n"));
    const QString prolog = text.left(eol);
    const QStringList bodies = text.mid(eol + 2).chopped(5).split(QStringLiteral("\\page\r\n"));
    t.restart();
    qv::rtf::DocumentWriter w(qv::rtf::DocumentWriter::Layout::Mailing());
    if (w.open(r.document + QStringLiteral(".copy")))
        return false;
    w.writeProlog(prolog);
    for (const QString& body : bodies)
        w.writeLetter(body);
    w.finish();
    m->writeMs = t.nsecsElapsed() / 1e6;
    return true;
}

} // namespace

QList<qint64>& MailingSamples()
{
    static QList<qint64> samples;
    return samples;
}

bool RunMailingBench(int small, int large, QTextStream& out, QTextStream& err)
{
    qv::test::ScopedPrompter quiet;
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), QStringLiteral("Templates"),
                                    QCoreApplication::applicationDirPath() + QStringLiteral("/Templates"));
    BenchMeasure s, l;
    if (!measure(small, &s, err) || !measure(large, &l, err))
        return false;
    out << "Mailing batches: grouped letters of 3 receipts each, template Aviso_Recibos.doc, SQLite" << Qt::endl;
    PrintBench(out, QStringLiteral("letters"), QStringLiteral("publish"), small, s, large, l);
    return true;
}

void PrintBench(QTextStream& out, const QString& unit, const QString& run, int small, const BenchMeasure& s, int large,
                const BenchMeasure& l)
{
    for (const auto& [n, m] : {std::pair<int, const BenchMeasure&>{small, s}, std::pair<int, const BenchMeasure&>{large, l}})
        out << QStringLiteral("%1 %2: %3 %4 ms, write %5 ms, R = %6; resident memory over the loop %7 -> %8 kB (growth %9 kB)")
                   .arg(n)
                   .arg(unit, run)
                   .arg(m.runMs, 0, 'f', 1)
                   .arg(m.writeMs, 0, 'f', 1)
                   .arg(m.ratio(), 0, 'f', 2)
                   .arg(m.samples.value(0))
                   .arg(m.samples.isEmpty() ? 0 : m.samples.last())
                   .arg(m.growthKb)
            << Qt::endl;
    const double linear = s.ratio() > 0 ? l.ratio() / s.ratio() : 0;
    out << QStringLiteral("R(%1) / R(%2) = %3 (limit 1.30): %4")
               .arg(large)
               .arg(small)
               .arg(linear, 0, 'f', 2)
               .arg(linear <= 1.3 ? QStringLiteral("linear") : QStringLiteral("NOT linear"))
        << Qt::endl;
    out << QStringLiteral("loop growth at %1 %2 = %3 kB (limit 4096 kB): %4")
               .arg(large)
               .arg(unit)
               .arg(l.growthKb)
               .arg(l.growthKb < 4096 ? QStringLiteral("flat") : QStringLiteral("NOT flat"))
        << Qt::endl;
}
