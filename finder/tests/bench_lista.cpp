// QvFinderBench: the search window's list of 100,000 rows filled while its statement is read
// (qv::finder::FillWhileReading, as the window lists; from an empty list, until the view has laid the rows out),
// against reading the same rows; and when the first rows are painted, against the time the whole read takes. Both sides run in turn until each has run a second;
// their medians are compared. On SQLite and (under the test command's cluster variables) PostgreSQL.
// Usage: QvFinderBench [rows]   (QV_BENCH_BACKEND names one backend; BENCH_NOFORMAT=1 drops the column format)
#include "benchreport.h"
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
    if (!q->RunBatch({codes, names, flags})) {
        c.RollbackTrans();
        return false;
    }
    return c.CommitTrans() && (c.backend() != qv::db::Backend::PostgreSQL || c.Execute("ANALYZE tbUsers") >= 0);
}

bool run(QApplication& app, const QString& backend, int n, QTextStream& out)
{
    const QString job = QStringLiteral("search list fill");
    const QString size = qv::test::bench::Count(n) + QStringLiteral(" rows");
    const QString goal = QStringLiteral("<= 2x");
    const auto failed = [&](const QString& why) { return qv::test::bench::Failed(out, job, backend, size, goal, why); };
    qv::test::TestDatabase db(backend);
    if (!db.ok())
        return failed(QStringLiteral("database: ") + db.error());
    auto& c = db.connection();
    if (!seed(c, n))
        return failed(QStringLiteral("seeding: ") + c.LastErrorText());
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
    QList<double> firsts;
    QString why;
    // Each fill starts from an empty list, as the window's first listing does.
    const auto read = [&] {
        return qv::test::bench::TimeMs([&] {
            const qv::db::RecordsetPtr rs = c.OpenRecordset(sql);
            return rs && rs->RecordCount() == n;
        });
    };
    const auto fill = [&] {
        l.model()->clearRows();
        app.processEvents();
        painted.arm();
        t.restart();
        const qv::db::RecordsetPtr shown = qv::finder::FillWhileReading(l, c, sql, &why);
        app.processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        firsts << double(painted.ms());
        return shown && l.ItemsCount() == n ? ms : -1.0;
    };
    double readMs = 0, fillMs = 0;
    if (!qv::test::bench::MedianPair(read, fill, &readMs, &fillMs))
        return failed(QStringLiteral("read or fill failed: ") + why + c.LastErrorText());
    const double ratio = fillMs / readMs, firstMs = qv::test::bench::Median(firsts);
    out << backend << ": rows " << l.ItemsCount() << "\n"
        << "  read: " << qv::test::bench::Ms(readMs) << " (median)\n"
        << "  fill while reading: " << qv::test::bench::Ms(fillMs) << " (median)\n"
        << "  ratio: " << QString::number(ratio, 'f', 2) << " (target at most 2.00)\n"
        << "  first rows painted: " << qv::test::bench::Ms(firstMs) << " into the fill (the read alone takes "
        << qv::test::bench::Ms(readMs) << ")\n";
    out.flush();
    const bool met = qv::test::bench::Verdict(job, backend, size, qv::test::bench::Ms(readMs), qv::test::bench::Times(ratio), goal, ratio <= 2.0);
    const bool early = firstMs >= 0 && firstMs < readMs;
    qv::test::bench::Verdict(job + QStringLiteral(", first rows shown"), backend, size, qv::test::bench::Ms(readMs),
                             qv::test::bench::Times(firstMs / readMs), QStringLiteral("< 1x (before the last row is read)"), early);
    return met && early;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int n = argc > 1 ? QString(argv[1]).toInt() : 100000;
    bool ok = true;
    for (const QString& backend : qv::test::bench::Backends())
        ok = run(app, backend, n, out) && ok;
    return ok ? 0 : 1;
}
