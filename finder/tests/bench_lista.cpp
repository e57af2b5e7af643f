// QvFinderBench: fills Lista from 100,000 rows and compares with reading the same rows; reports when the
// first rows are painted.
#include "firstpaint.h"
#include "listatreeview.h"
#include "testsupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int n = argc > 1 ? QString(argv[1]).toInt() : 100000;
    qv::test::TestDatabase db("sqlite");
    if (!db.ok()) {
        out << "database: " << db.error() << "\n";
        return 1;
    }
    auto& c = db.connection();
    c.Execute("DELETE FROM tbUsers");
    c.BeginTrans();
    auto q = c.Prepare("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, ?, ?)");
    if (!q)
        return 1;
    QVariantList codes, names, flags;
    for (int i = 0; i < n; ++i) {
        codes << QString("u%1").arg(i);
        names << QString("Utilizador número %1").arg(i);
        flags << (i % 7 == 0 ? 1 : 0);
    }
    q->addBindValue(codes);
    q->addBindValue(names);
    q->addBindValue(flags);
    q->execBatch();
    c.CommitTrans();
    const QString sql = "SELECT user_id, code, descrit, disabled FROM tbUsers ORDER BY user_id";

    QElapsedTimer t;
    t.start();
    auto rs = c.OpenRecordset(sql);
    const qint64 readMs = t.elapsed();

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
    qv::test::FirstPaint painted(&view, t);
    t.restart();
    l.Fill(rs, false);
    app.processEvents();
    const qint64 fillMs = t.elapsed();

    t.restart();
    auto again = c.OpenRecordset(sql);
    const qint64 readAgainMs = t.elapsed();
    const qint64 reference = qMax<qint64>(1, qMin(readMs, readAgainMs));
    out << "rows: " << l.ItemsCount() << "\n"
        << "read: " << reference << " ms\n"
        << "fill: " << fillMs << " ms\n"
        << "ratio: " << QString::number(double(fillMs) / double(reference), 'f', 2) << " (target at most 2.00)\n"
        << "first rows painted: " << painted.ms() << " ms into the fill (" << readMs + painted.ms()
        << " ms after the query began)\n";
    return l.ItemsCount() == n ? 0 : 1;
}
