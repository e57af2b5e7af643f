// QvLetterBench: personalised letters for 100 and 1,000 recipients from a 30 KB template that uses every
// field, on SQLite, against writing the same bytes through the same writer in the same run. Prints
// R = merge time / write time for both sizes (linear when R(1000) <= 1.3 x R(100)) and the resident
// memory at each advance of the progress window (flat when the loop grows it by less than 4 MB).
// Then the same for mailing batches: grouped letters of three receipts each, published (mailingbench.cpp).
// Usage: QvLetterBench [small large]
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

bool measure(const QString& folder, int recipients, BenchMeasure* m, QTextStream& err)
{
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    if (!db.ok()) {
        err << db.error() << Qt::endl;
        return false;
    }
    qv::db::Connection& c = db.connection();
    qint64 first = 0;
    if (!seed(c, recipients, &first)) {
        err << c.LastErrorText() << Qt::endl;
        return false;
    }
    letters::LetterRequest r;
    r.strPath = folder;
    r.strFile = QStringLiteral("bench.doc");
    r.strWhere = QStringLiteral("SELECT * FROM vwContactos_Empresariais_Completos WHERE contacto_id >= %1 ORDER BY nome_union").arg(first);
    QElapsedTimer t;
    t.start();
    const letters::LetterResult result = letters::Abrir_Personalizado(c, r);
    m->runMs = t.nsecsElapsed() / 1e6;
    if (result.outcome != letters::LetterResult::Written || result.letters != recipients) {
        err << "merge failed" << Qt::endl;
        return false;
    }
    m->samples = SamplingProgress::samples;
    if (m->samples.size() > 1)
        m->growthKb = *std::max_element(m->samples.begin() + 1, m->samples.end()) - m->samples.first();

    // The same bytes through the same writer: the document's prolog and letters written again.
    QFile doc(result.document);
    if (!doc.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLatin1(doc.readAll());
    const qsizetype firstPar = text.indexOf(QLatin1String("\\pard"));
    const QString prolog = text.left(firstPar);
    QStringList bodies = text.mid(firstPar).chopped(5).split(QStringLiteral("\\page\r\n"));
    t.restart();
    qv::rtf::DocumentWriter w(qv::rtf::DocumentWriter::Layout::Letters());
    if (w.open(result.document + QStringLiteral(".copy")))
        return false;
    w.writeProlog(prolog);
    for (const QString& b : bodies)
        w.writeLetter(b);
    w.finish();
    m->writeMs = t.nsecsElapsed() / 1e6;
    return true;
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
    out << "QvLetterBench: template " << bytes.size() << " bytes, every field, SQLite" << Qt::endl;
    BenchMeasure s, l;
    if (!measure(folder, small, &s, err) || !measure(folder, large, &l, err))
        return 1;
    PrintBench(out, QStringLiteral("recipients"), QStringLiteral("merge"), small, s, large, l);
    return RunMailingBench(small, large, out, err) ? 0 : 1;
}

#include "qvletterbench.moc"
