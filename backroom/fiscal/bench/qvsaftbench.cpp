// QvSaftBench: the SAF-T export of a period with N signed documents of three lines each on SQLite (chain
// checks included), against writing the same bytes to a file in the same run. Prints
// R = export time / write time for N and 4N documents; the export is linear when R(4N) <= 1.3 x R(N).
// Usage: QvSaftBench [N]   (default 500)
#include "saftexport.h"
#include "signer.h"
#include "signingchain.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool seed(qv::db::Connection& c, int n)
{
    if (!c.BeginTrans())
        return false;
    bool ok = c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, invoice_type_id, doc_name) "
                                       "VALUES (990, 'Factura bench', 1, 1, 'bench_no')")) >= 0
              && c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('bench_no', 1)")) >= 0;
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0, 0));
    for (int i = 0; ok && i < n; ++i) {
        const qint64 id = 800000 + i;
        ok = c.Execute(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, data, "
                                      "finalizado, anulado, contacto_id, morada, localidade, cod_postal, desconto_perc) "
                                      "VALUES (9, ?, 990, ?, ?, 1, 0, 1, 'Rua & Praça', 'Lisboa', '1000-001', 0.05)"),
                       {id, QString::number(i + 1), start.addSecs(i * 600)})
             >= 0;
        for (int l = 1; ok && l <= 3; ++l)
            ok = c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, "
                                          "codigo, nome, preco, quantidade, taxa_iva, iva_id) VALUES (9, ?, ?, ?, ?, ?, 2, 0.23, 3)"),
                           {id, l, QStringLiteral("SRV%1").arg(l), QStringLiteral("Serviço <%1>").arg(l), 10.5 * l})
                 >= 0;
    }
    return ok && c.CommitTrans();
}

struct Sample {
    double exportMs = 0, writeMs = 0;
    qint64 bytes = 0;
};

bool measure(int n, const QString& key, Sample* s)
{
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    if (!db.ok() || !seed(db.connection(), n))
        return false;
    if (!qv::fiscal::RebuildSeries(db.connection(), 9, 990, key).ok)
        return false;
    QTemporaryDir dir;
    qv::fiscal::SaftOptions o;
    o.armazem = 9;
    o.inicio = QDate(2024, 1, 1);
    o.fim = QDate(2030, 12, 31);
    o.folder = dir.path();
    o.keyText = key;
    o.producer.taxId = QStringLiteral("509999999");
    o.created = QDate::currentDate();
    QElapsedTimer t;
    t.start();
    const qv::fiscal::SaftResult r = qv::fiscal::ExportSaft(db.connection(), o);
    s->exportMs = double(t.nsecsElapsed()) / 1e6;
    if (r.kind != qv::fiscal::SaftResult::Done)
        return false;
    QFile in(r.file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    s->bytes = bytes.size();
    t.restart();
    QFile out(dir.filePath(QStringLiteral("copia.xml")));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The same bytes, one element line at a time, as the export writes them.
    for (const QByteArray& line : bytes.split('\n'))
        out.write(line + '\n');
    out.close();
    s->writeMs = double(t.nsecsElapsed()) / 1e6;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")});
    p.waitForFinished(30000);
    const QString key = QString::fromLatin1(p.readAllStandardOutput());
    Sample small, large;
    if (!measure(n, key, &small) || !measure(4 * n, key, &large)) {
        std::fprintf(stderr, "QvSaftBench: the export failed\n");
        return 1;
    }
    const double rs = small.exportMs / small.writeMs, rl = large.exportMs / large.writeMs;
    std::printf("SAF-T export, %d documents: %.1f ms for %lld bytes; writing the same bytes: %.2f ms; R = %.1f\n", n,
                small.exportMs, small.bytes, small.writeMs, rs);
    std::printf("SAF-T export, %d documents: %.1f ms for %lld bytes; writing the same bytes: %.2f ms; R = %.1f\n", 4 * n,
                large.exportMs, large.bytes, large.writeMs, rl);
    std::printf("per document: %.3f ms and %.3f ms; linear (time per document within 1.3x): %s\n", small.exportMs / n,
                large.exportMs / (4 * n), large.exportMs / (4 * n) <= 1.3 * small.exportMs / n ? "yes" : "no");
    return 0;
}
