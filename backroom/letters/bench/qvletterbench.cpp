// QvLetterBench: personalised letters for 100 and 1,000 recipients from a 30 KB template that uses every
// field, on SQLite and (under the test command's cluster variables) PostgreSQL. The two sizes are merged in
// turn until each has run a second and their medians compared: linear when the time per letter at 1,000 is
// within 1.3 times that at 100. Prints R = merge time / writing the same bytes through the same writer
// (medians) for each size, and the resident memory at each advance of the progress window (flat when the
// loop grows it by less than 4 MB). Then the same for mailing batches: grouped letters of three receipts
// each, published (mailingbench.cpp).
// Usage: QvLetterBench [small large]   (QV_BENCH_BACKEND names one backend)
#include "benchreport.h"
#include "components.h"
#include "documentwriter.h"
#include "letterfields.h"
#include "letterrun.h"
#include "mailingbench.h"
#include "iprogresswindow.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

/** Resident memory of this process in kB (/proc/self/statm). */
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

/** The progress window, sampling resident memory at every advance. */
class SamplingProgress : public QObject {
    Q_OBJECT
public:
    static inline QList<qint64> samples;
    Q_INVOKABLE void Start(qint32, const QString&, const QString&, qint32) { samples.clear(); }
    Q_INVOKABLE void Advance(qint32)
    {
        samples << residentKb();
        MailingSamples() << samples.last();
    }
    Q_INVOKABLE void Close() {}
};

QByteArray bigTemplate()
{
    QString body;
    int n = 0;
    while (body.size() < 30 * 1024) {
        for (const QString& f : letters::FieldNames())
            body += QStringLiteral("Campo %1: <<%2>> \\'e7\\'e3o.\\par\r\n").arg(++n).arg(f);
        body += QStringLiteral("&lt;&lt;relacao_nome&gt;&gt;\\par\r\n");
    }
    return ("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\pard " + body + "}\r\n").toLatin1();
}

bool seed(qv::db::Connection& c, int n, qint64* first)
{
    *first = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1 FROM tbContactos")).toLongLong();
    if (!c.BeginTrans())
        return false;
    for (int i = 0; i < n; ++i) {
        const qint64 id = *first + i;
        c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, modified_by) "
                                 "VALUES (?, ?, 1, ?, ?, 'sa', 'sa')"),
                  {id, QStringLiteral("Contacto Ção %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(i), QString::number(500000000 + i)});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, titulo, sexo_id) VALUES (?, 'Nome', 'Apelido', 'Dra.', 2)"), {id});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, morada_default) "
                                 "VALUES (?, 'Rua D. João V, 3º {Bloco\\B}', '1250-123', 'Lisboa', 1)"),
                  {id});
        if (i > 0)
            c.Execute(QStringLiteral("INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) VALUES (?, ?, 1, 1, 'nota')"),
                      {id, id - 1});
    }
    return c.CommitTrans();
}

/** The letters of document written again through the same writer; milliseconds, -1 on a failure. */
double writeAgain(const QString& document)
{
    QFile doc(document);
    if (!doc.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(doc.readAll());
    const qsizetype firstPar = text.indexOf(QLatin1String("\\pard"));
    const QString prolog = text.left(firstPar);
    const QStringList bodies = text.mid(firstPar).chopped(5).split(QStringLiteral("\\page\r\n"));
    QElapsedTimer t;
    t.start();
    qv::rtf::DocumentWriter w(qv::rtf::DocumentWriter::Layout::Letters());
    if (w.open(document + QStringLiteral(".copy")))
        return -1;
    w.writeProlog(prolog);
    for (const QString& b : bodies)
        w.writeLetter(b);
    if (!w.finish())
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

/** One size of the merge: a database of its own and a copy of the template named after the size (the
 *  document is named after the template, so the two sizes keep their own). */
struct MergeSize {
    std::unique_ptr<qv::test::TestDatabase> db;
    letters::LetterRequest request;
    int recipients = 0;
    QString document;
};

bool prepare(const QString& backend, const QString& folder, int n, MergeSize* s, QTextStream& err)
{
    s->db = std::make_unique<qv::test::TestDatabase>(backend);
    s->recipients = n;
    qint64 first = 0;
    if (!s->db->ok() || !seed(s->db->connection(), n, &first)) {
        err << s->db->error() << s->db->connection().LastErrorText() << Qt::endl;
        return false;
    }
    const QString name = QStringLiteral("bench_%1.doc").arg(n);
    if (!QFile::exists(folder + u'/' + name) && !QFile::copy(folder + QStringLiteral("/bench.doc"), folder + u'/' + name))
        return false;
    s->request.strPath = folder;
    s->request.strFile = name;
    s->request.strWhere =
        QStringLiteral("SELECT * FROM vwContactos_Empresariais_Completos WHERE contacto_id >= %1 ORDER BY nome_union").arg(first);
    return true;
}

double mergeOnce(MergeSize& s, BenchMeasure* m, QTextStream& err)
{
    QElapsedTimer t;
    t.start();
    const letters::LetterResult result = letters::Abrir_Personalizado(s.db->connection(), s.request);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!result.done() || result.letters != s.recipients) {
        err << "merge failed" << Qt::endl;
        return -1;
    }
    s.document = result.document;
    m->addSamples(SamplingProgress::samples);
    ++m->runs;
    return ms;
}

/** Both sizes merged in turn (medians), then each document written again (medians). */
bool measure(const QString& backend, const QString& folder, int small, int large, BenchMeasure* s, BenchMeasure* l, QTextStream& err)
{
    MergeSize a, b;
    if (!prepare(backend, folder, small, &a, err) || !prepare(backend, folder, large, &b, err))
        return false;
    if (!qv::test::bench::MedianPair([&] { return mergeOnce(a, s, err); }, [&] { return mergeOnce(b, l, err); }, &s->runMs, &l->runMs))
        return false;
    s->writeMs = qv::test::bench::MedianMs([&] { return writeAgain(a.document); });
    l->writeMs = qv::test::bench::MedianMs([&] { return writeAgain(b.document); });
    return s->writeMs > 0 && l->writeMs > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const int small = argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    const int large = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    qv::test::SandboxDirs dirs;
    qv::Components::RegisterClass(qv::ProgressWindowClassId, [] { return new SamplingProgress; });
    const QString folder = dirs.dataRoot() + QStringLiteral("/UserTemplates");
    QDir().mkpath(folder);
    QFile t(folder + QStringLiteral("/bench.doc"));
    if (!t.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray bytes = bigTemplate();
    t.write(bytes);
    t.close();
    bool ok = true;
    for (const QString& backend : qv::test::bench::Backends()) {
        out << "QvLetterBench: template " << bytes.size() << " bytes, every field, " << backend << Qt::endl;
        BenchMeasure s, l;
        if (!measure(backend, folder, small, large, &s, &l, err)) {
            s = l = BenchMeasure();
            ok = false;
        }
        PrintBench(out, backend, QStringLiteral("letter merge"), QStringLiteral("recipients"), QStringLiteral("merge"), small, s, large, l);
        ok = RunMailingBench(backend, small, large, out, err) && ok;
    }
    return ok ? 0 : 1;
}

#include "qvletterbench.moc"
