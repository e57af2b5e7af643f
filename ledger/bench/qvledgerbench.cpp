// QvLedgerBench: the statement's Fill over 50,000 movements of six origins (client, supplier and cost
// receipts, transfers, document payments, patient receipts) against reading the same rows of the statement
// view into a Recordset, in the same run, on SQLite and (when the test cluster is there) PostgreSQL; both
// sides run in turn until each has run a second, and their medians are compared.
// Usage: QvLedgerBench [movements]   (QV_BENCH_BACKEND names one backend)
#include "benchreport.h"
#include "statement.h"
#include "testsupport.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// The opening balance's date, the first movement's day and the start of the measured period.
const QDateTime kStart(QDate(2024, 1, 1), QTime(0, 0));

/** The first id no movement table of the database holds yet (the demonstration data has its own). */
qint64 firstFreeId(qv::db::Connection& c)
{
    // MAX over an empty table is Null and counts as 0, so an empty database gives 1. One maximum
    // over all the tables lets a movement use the same id in each table it touches.
    qint64 top = 0;
    for (const char* sql : {"SELECT MAX(documento_main_id) FROM tbDocumentos", "SELECT MAX(recibo_id) FROM tbDocumentos_Recibos",
                            "SELECT MAX(pag_id) FROM tbDocumentos_Pagamentos", "SELECT MAX(recibo_id) FROM tbDocumentos_Fornec_Recibos",
                            "SELECT MAX(recibo_id) FROM tbCustos_Recibos", "SELECT MAX(trf_id) FROM tbContas_Bancarias_Transferencias",
                            "SELECT MAX(recibo_id) FROM tbPacientes_Tratamentos_Recibos"})
        top = qMax(top, c.Scalar(QString::fromLatin1(sql)).toLongLong());
    return top + 1;
}

/** Inserts n movements on account 900, spread over 2024, one origin after the other. */
bool seed(qv::db::Connection& c, int n, QTextStream& out)
{
    // Payments carry the id of a receipt, so they go before the receipts.
    c.Execute(QStringLiteral("DELETE FROM tbDocumentos_Pagamentos"));
    c.Execute(QStringLiteral("DELETE FROM tbDocumentos_Recibos"));
    c.Execute(QStringLiteral("INSERT INTO tbContas_Bancarias (conta_id, descrit, saldo, saldo_data) VALUES (900, 'Banco', 1000, ?)"),
              {kStart});
    // Account 901 only serves as the other end of the transfers; the statement is measured on 900.
    c.Execute(QStringLiteral("INSERT INTO tbContas_Bancarias (conta_id, descrit, saldo, saldo_data) VALUES (901, 'Caixa', 0, ?)"),
              {kStart});
    c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso) VALUES (900, 'Factura', 1)"));
    // The position in this list is the k that add and the batches use. Documents come before the
    // receipts and payments that name them, and columns must equal the number of question marks in
    // the statement.
    const struct {
        const char* sql;
        int columns;
    } kinds[] = {
        {"INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, data, nome, total) VALUES (?, ?, 900, ?, ?, ?)", 5},
        {"INSERT INTO tbDocumentos_Recibos (armazem_id, recibo_id, data, nome, conta_id) VALUES (?, ?, ?, ?, 900)", 4},
        {"INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor) VALUES (?, ?, ?, ?, ?, ?)", 6},
        {"INSERT INTO tbDocumentos_Fornec_Recibos (armazem_id, recibo_id, data, nome, valor, conta_id) VALUES (?, ?, ?, ?, ?, 900)", 5},
        {"INSERT INTO tbCustos_Recibos (armazem_id, recibo_id, data, nome, valor, conta_id) VALUES (?, ?, ?, ?, ?, 900)", 5},
        {"INSERT INTO tbContas_Bancarias_Transferencias (trf_id, data, data_destino, origem_id, destino_id, valor) "
         "VALUES (?, ?, ?, 900, 901, ?)", 4},
        {"INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, data, valor, conta_id) VALUES (?, ?, ?, ?, ?, 900)", 5},
        {"INSERT INTO tbPacientes_Tratamentos_Recibos (recibo_id, data, nome, valor, conta_id) VALUES (?, ?, ?, ?, 900)", 4},
    };
    // Values are kept by column, not by row: cols[k][j] holds every value for the j-th question
    // mark of statement k, the shape handed to RunBatch.
    QVector<QVariantList> cols[8];
    for (int k = 0; k < 8; ++k)
        cols[k].resize(kinds[k].columns);
    // At least 1, so that fewer than six movements do not divide by zero below.
    const int per = qMax(1, n / 6);
    const qint64 first = firstFreeId(c);
    for (int i = 0; i < n; ++i) {
        // Six equal blocks, with the remainder dealt out in turn: for 50,000 a block is 8,333, and
        // the last two movements, 49,998 and 49,999, go to origins 0 and 1.
        const int origin = i / per < 6 ? i / per : i % 6;
        const qint64 id = first + i;
        // Days repeat after 360, so the last is 25 December and stays inside the period that bench
        // asks for. Movement 400 falls on day 40, 10 February, at 14,800 seconds, 04:06:40.
        const QDateTime when = kStart.addSecs(qint64(i % 360) * 86400 + (i * 37) % 86400);
        const QString name = QStringLiteral("Entidade %1").arg(i % 997);
        // Built as decimal text, so no binary rounding enters the amounts: movement 7 gives 17.07,
        // movement 5,123 gives 133.23.
        const QVariant amount = QStringLiteral("%1.%2").arg(10 + i % 5000).arg(i % 100, 2, 10, QLatin1Char('0'));
        auto add = [&cols](int k, const QVariantList& values) {
            for (int j = 0; j < values.size(); ++j)
                cols[k][j].append(values.at(j));
        };
        switch (origin) {
        case 0: // a client receipt paying one document
            // Three rows that must count as one movement: the account stands on the receipt, the
            // amount on the payment, and the payment ties receipt and document together by the
            // shared id.
            add(0, {1, id, when, name, amount});
            add(1, {1, id, when, name});
            add(2, {1, id, id, id, when, amount});
            break;
        case 1: add(3, {1, id, when, name, amount}); break;
        case 2: add(4, {1, id, when, name, amount}); break;
        // Money leaves 900 for 901, on the same moment at both ends.
        case 3: add(5, {id, when, when, amount}); break;
        case 4:
            // Here the payment names the account itself and has no receipt, unlike origin 0.
            add(0, {1, id, when, name, amount});
            add(6, {1, id, id, when, amount});
            break;
        default: add(7, {id, when, name, amount}); break;
        }
    }
    c.BeginTrans();
    for (int k = 0; k < 8; ++k) {
        auto q = c.Prepare(QString::fromLatin1(kinds[k].sql));
        if (!q)
            return false;
        // A small run leaves some statements without rows, and those are skipped: with three
        // movements only origins 0 to 2 occur, so the last three statements have nothing to
        // insert.
        if (!cols[k].isEmpty() && !cols[k].first().isEmpty() && !q->RunBatch(cols[k])) {
            out << "seed: " << c.LastErrorText() << "\n";
            c.RollbackTrans();
            return false;
        }
    }
    return c.CommitTrans();
}

bool bench(const QString& backend, int n, QTextStream& out)
{
    const QString job = QStringLiteral("statement Fill");
    const QString size = qv::test::bench::Count(n) + QStringLiteral(" movements");
    const QString goal = QStringLiteral("<= 2x");
    // Every early end goes through here, so a backend that could not be measured still gets its
    // verdict. The flush brings out the reason first.
    const auto failed = [&] {
        out.flush();
        qv::test::bench::Verdict(job, backend, size, QStringLiteral("failed"), QStringLiteral("-"), goal, false);
        return false;
    };
    qv::test::TestDatabase db(backend);
    if (!db.ok()) {
        out << backend << ": " << db.error() << "\n";
        return failed();
    }
    auto& c = db.connection();
    if (!seed(c, n, out))
        return failed();
    const QDateTime end(QDate(2024, 12, 31), QTime(0, 0));
    // Built with the same account, period and flag that Fill gets below, so both sides work on the
    // same movements.
    const QString sql = qv::ledger::StatementSql::Movements(c.backend(), QStringLiteral("900"), kStart, end, false);
    int read = 0, filled = 0;
    qv::ledger::StatementModel model;
    const auto readRows = [&] {
        return qv::test::bench::TimeMs([&] {
            auto rs = c.OpenRecordset(sql);
            // Each run overwrites the count; the check at the end sees that of the last run.
            read = rs ? rs->RecordCount() : 0;
            return rs != nullptr;
        });
    };
    const auto fill = [&] {
        return qv::test::bench::TimeMs([&] {
            const auto r = model.Fill(c, {900, kStart, end, false}, QDate(2030, 1, 1));
            // One row of the model is not a movement and is taken off. A failed Fill leaves -1,
            // which can never match a row count.
            filled = r.done() ? model.rowCount() - 1 : -1;
            return r.done();
        });
    };
    double readMs = 0, fillMs = 0;
    if (!qv::test::bench::MedianPair(readRows, fill, &readMs, &fillMs)) {
        out << backend << ": " << c.LastErrorText() << "\n";
        return failed();
    }
    const double ratio = fillMs / readMs;
    out << backend << ": movements " << filled << " (view rows " << read << ")\n"
        << "  read into a Recordset: " << qv::test::bench::Ms(readMs) << " (median)\n"
        << "  Fill: " << qv::test::bench::Ms(fillMs) << " (median)\n"
        << "  ratio: " << QString::number(ratio, 'f', 2) << " (limit 2.00)\n";
    out.flush();
    // Speed counts only when the result is complete: both sides must find exactly the n seeded
    // movements. A receipt counted twice, or a stray movement on account 900, fails the run
    // whatever the ratio.
    const bool whole = filled == read && filled == n;
    if (!whole)
        return failed();
    // The limit is inclusive: 100 ms of reading allows a Fill of up to 200 ms.
    return qv::test::bench::Verdict(job, backend, size, qv::test::bench::Ms(readMs), qv::test::bench::Times(ratio), goal, ratio <= 2.0);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform when constructed. A
    // platform already chosen in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    bool ok = true;
    // bench stands left of the &&, so a failed backend does not keep the next one from running.
    for (const QString& backend : qv::test::bench::Backends())
        ok = bench(backend, n, out) && ok;
    return ok ? 0 : 1;
}
