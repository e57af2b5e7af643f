// QvCatalogueBench [rows]: Fill_CPostais of 200,000 postal codes (the question answered Yes) against
// reading the same rows into a Recordset, on SQLite and, under the test cluster's variables, PostgreSQL.
// Prints each time and the ratio against the limit of 2; exits 1 when a ratio is over the limit.
#include "consolelistmodel.h"
#include "lawcatalogues.h"
#include "listfillers.h"
#include "settingstree.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

namespace {

bool fillTable(qv::db::Connection& c, int rows)
{
    if (c.Execute(QStringLiteral("DELETE FROM tbContactos_Moradas_Cpostais")) < 0)
        return false;
    qv::db::Transaction t(c);
    std::optional<QSqlQuery> q = c.Prepare(QStringLiteral(
        "INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (?, ?, ?, ?, ?)"));
    if (!q)
        return false;
    QVariantList ids, codes, places, councils, districts;
    for (int i = 1; i <= rows; ++i) {
        // Keys and codes in different orders, so the ORDER BY does real work.
        const int code = (i * 7919) % rows;
        ids << i;
        codes << QStringLiteral("%1-%2").arg(1000 + code / 1000, 4, 10, QLatin1Char('0')).arg(code % 1000, 3, 10, QLatin1Char('0'));
        places << QStringLiteral("Localidade %1").arg(i % 5000);
        councils << QStringLiteral("Concelho %1").arg(i % 308);
        districts << (i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("Distrito %1").arg(i % 18)));
    }
    q->addBindValue(ids);
    q->addBindValue(codes);
    q->addBindValue(places);
    q->addBindValue(councils);
    q->addBindValue(districts);
    return q->execBatch() && t.commit();
}

/** The best of three runs, in milliseconds. */
template <class F>
qint64 best(F f)
{
    qint64 out = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        if (!f())
            return -1;
        const qint64 ms = t.elapsed();
        out = out < 0 ? ms : std::min(out, ms);
    }
    return out;
}

bool run(const QString& backend, int rows, QTextStream& out)
{
    qv::test::TestDatabase db(backend);
    if (!db.ok()) {
        out << backend << ": " << db.error() << "\n";
        return false;
    }
    qv::db::Connection& c = db.connection();
    if (!fillTable(c, rows)) {
        out << backend << ": " << c.LastErrorText() << "\n";
        return false;
    }
    const QString sql = QStringLiteral("SELECT * FROM tbContactos_Moradas_Cpostais ORDER BY codigo");
    const qint64 recordset = best([&] { return c.OpenRecordset(sql) != nullptr; });
    qv::test::ScopedPrompter sp;
    sp.p.handler = [](const qv::PromptRecord&) { return QVariant(int(qv::Mb::Yes)); };
    qv::console::ConsoleListModel list;
    qv::console::SettingsTreeModel tree;
    qv::console::FillContext ctx{c, list, tree, nullptr, {}, {}};
    const qint64 fill = best([&] {
        qv::contactcat::FillCPostais(ctx, 0);
        return list.Count() == rows;
    });
    if (recordset < 0 || fill < 0) {
        out << backend << ": the read failed\n";
        return false;
    }
    const double ratio = double(fill) / double(std::max<qint64>(recordset, 1));
    out << backend << ": " << rows << " postal codes, Recordset " << recordset << " ms, Fill_CPostais " << fill << " ms, ratio "
        << QString::number(ratio, 'f', 2) << " (limit 2.00) " << (ratio <= 2.0 ? "ok" : "OVER") << "\n";
    return ratio <= 2.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    QTextStream out(stdout);
    bool ok = run(QStringLiteral("sqlite"), rows, out);
    if (qv::test::PostgresAvailable())
        ok = run(QStringLiteral("postgres"), rows, out) && ok;
    else
        out << "postgres: not available (run under the test cluster's variables)\n";
    return ok ? 0 : 1;
}
