// QvFinderBench: the search window's list of 100,000 rows filled while its statement is read
// (qv::finder::FillWhileReading, as the window lists; from an empty list, until the view has laid the rows out),
// against reading the same rows; and when the first rows are painted, against the time the whole read takes. Both sides run in turn until each has run a second;
// their medians are compared. On SQLite and (under the test command's cluster variables) PostgreSQL.
// Usage: QvFinderBench [rows]   (QV_BENCH_BACKEND names one backend; BENCH_NOFORMAT=1 drops the column format)
#include "firstpaint.h"
#include "listatreeview.h"
#include "listread.h"
#include "testsupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

void verdict(const QString& job, const QString& backend, int n, double limitMs, const QString& ratio, const QString& goal, bool met)
{
    std::printf("QVBENCH|%s|%s|%s rows|%.0f ms|%s|%s|%s\n", qPrintable(job), qPrintable(backend), qPrintable(QLocale(QLocale::English).toString(n)),
                limitMs, qPrintable(ratio), qPrintable(goal), met ? "met" : "NOT MET");
    std::fflush(stdout);
}

bool seed(qv::db::Connection& c, int n)
{
    if (c.Execute("DELETE FROM tbUsers") < 0 || !c.BeginTrans())
        return false;
    auto q = c.Prepare("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, ?, ?)");
    if (!q)
        return false;
    QVariantList codes, names, flags;
    for (int i = 0; i < n; ++i) {
        codes << QString("u%1").arg(i);
        names << QString("Utilizador número %1").arg(i);
        flags << (i % 7 == 0 ? 1 : 0);
    }
    q->addBindValue(codes);
    q->addBindValue(names);
    q->addBindValue(flags);
    if (!q->execBatch()) {
        c.RollbackTrans();
        return false;
    }
    return c.CommitTrans() && (c.backend() != qv::db::Backend::PostgreSQL || c.Execute("ANALYZE tbUsers") >= 0);
}

bool run(QApplication& app, const QString& backend, int n, QTextStream& out)
{
    const QString job = QStringLiteral("search list fill");
    qv::test::TestDatabase db(backend);
    if (!db.ok() || !seed(db.connection(), n)) {
        out << backend << ": " << db.error() << db.connection().LastErrorText() << "\n";
        verdict(job, backend, n, 0, QStringLiteral("-"), QStringLiteral("<= 2x"), false);
        return false;
    }
    auto& c = db.connection();
    const QString sql = "SELECT user_id, code, descrit, disabled FROM tbUsers ORDER BY user_id";

    QTreeView view;
    view.resize(800, 600);
    view.show();
    qv::finder::Lista l;
    QList<QIcon> icons{QIcon(), QIcon()};
    SetList(l, &view);
    l.SetIList(&icons);
    l.Key_Field = "user_id";
    l.AddCondition("disabled", 1, 2);
    l.EditHeader(0, "code", "Código", 1500, 0, QString());
    l.EditHeader(1, "descrit", "Nome", 3500, 0, QString());
    l.EditHeader(2, "disabled", "Inactivo", 900, 2, qEnvironmentVariableIsSet("BENCH_NOFORMAT") ? QString() : "0");
    app.processEvents();

    QElapsedTimer t;
    qv::test::FirstPaint painted(&view, t);
    QList<double> reads, fills, firsts;
    double readTotal = 0, fillTotal = 0;
    QString why;
    while (readTotal < 1000 || fillTotal < 1000 || reads.size() < 3) {
        t.restart();
        const qv::db::RecordsetPtr rs = c.OpenRecordset(sql);
        reads << t.nsecsElapsed() / 1e6;
        readTotal += reads.last();
        if (!rs || rs->RecordCount() != n)
            return false;
        // each fill starts from an empty list, as the window's first listing does
        l.model()->clearRows();
        app.processEvents();
        painted.arm();
        t.restart();
        const qv::db::RecordsetPtr shown = qv::finder::FillWhileReading(l, c, sql, &why);
        app.processEvents();
        fills << t.nsecsElapsed() / 1e6;
        fillTotal += fills.last();
        firsts << double(painted.ms());
        if (!shown || l.ItemsCount() != n) {
            out << backend << ": " << why << "\n";
            verdict(job, backend, n, 0, QStringLiteral("-"), QStringLiteral("<= 2x"), false);
            return false;
        }
    }
    const double readMs = median(reads), fillMs = median(fills), firstMs = median(firsts);
    const double ratio = fillMs / readMs;
    out << backend << ": rows " << l.ItemsCount() << "\n"
        << "  read: " << QString::number(readMs, 'f', 1) << " ms (median)\n"
        << "  fill while reading: " << QString::number(fillMs, 'f', 1) << " ms (median)\n"
        << "  ratio: " << QString::number(ratio, 'f', 2) << " (target at most 2.00)\n"
        << "  first rows painted: " << QString::number(firstMs, 'f', 1) << " ms into the fill (the read alone takes "
        << QString::number(readMs, 'f', 1) << " ms)\n";
    out.flush();
    verdict(job, backend, n, readMs, QString::number(ratio, 'f', 2) + u'x', QStringLiteral("<= 2x"), ratio <= 2.0);
    const bool early = firstMs >= 0 && firstMs < readMs;
    verdict(job + QStringLiteral(", first rows shown"), backend, n, readMs, QString::number(firstMs / readMs, 'f', 2) + u'x',
            QStringLiteral("< 1x (before the last row is read)"), early);
    return ratio <= 2.0 && early;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int n = argc > 1 ? QString(argv[1]).toInt() : 100000;
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    if (!qEnvironmentVariable("QV_BENCH_BACKEND").isEmpty())
        backends = QStringList{qEnvironmentVariable("QV_BENCH_BACKEND")};
    bool ok = true;
    for (const QString& backend : backends)
        ok = run(app, backend, n, out) && ok;
    return ok ? 0 : 1;
}
