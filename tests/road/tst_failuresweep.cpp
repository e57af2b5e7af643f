// The sweep through the seams, on each backend in a process of its own: the windows the road tests open, each
// with a failure forced through a real seam in its load, its save or its main action (a column or a table gone,
// a write refused as a revoked right refuses it, the server ending the session inside a removal, a writer whose
// disk is full). Each failure is told to the clerk once (the reporter's notice, or the window's own box where it
// has one), in Portuguese and never in the server's words, and the log keeps one record of it.
#include "components.h"
#include "faultlog.h"
#include "qvvariant.h"
#include "shell.h"
#include "roadsupport.h"
#include "safefile.h"
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>
#include <thread>

using namespace launcher;
using namespace qv::test;
using namespace roadtest;

namespace {

/** The failures the test forces, through the administrator's own connection to the database. */
class Faults {
public:
    Faults(qv::db::Connection& c, bool pg) : m_c(c), m_pg(pg) {}
    ~Faults()
    {
        if (m_ender.joinable())
            m_ender.join();
    }

    /** A column the window reads gone (renamed), and back. */
    bool HideColumn(const QString& table, const QString& column)
    {
        return run(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %2_gone").arg(table, column));
    }
    bool ShowColumn(const QString& table, const QString& column)
    {
        return run(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2_gone TO %2").arg(table, column));
    }
    /** A table the window reads gone (renamed; the views that read it follow it), and back. */
    bool HideTable(const QString& table) { return run(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table)); }
    bool ShowTable(const QString& table) { return run(QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table)); }
    /** A view gone, and made again as it was. */
    bool HideView(const QString& view)
    {
        if (m_pg)
            return run(QStringLiteral("ALTER VIEW %1 RENAME TO %1_gone").arg(view));
        m_viewSql = m_c.Scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"), {view}).toString();
        return !m_viewSql.isEmpty() && run(QStringLiteral("DROP VIEW %1").arg(view));
    }
    bool ShowView(const QString& view)
    {
        return m_pg ? run(QStringLiteral("ALTER VIEW %1_gone RENAME TO %1").arg(view)) : run(m_viewSql);
    }
    /** Every write to the table refused as the server refuses a write without the right (PostgreSQL: 42501,
     *  "permission denied"; SQLite, which has no rights, aborts it with the same words). */
    bool RefuseWrites(const QString& table)
    {
        if (m_pg)
            return run(QStringLiteral("CREATE OR REPLACE FUNCTION qv_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                      "RAISE EXCEPTION 'permission denied for table %', TG_TABLE_NAME USING ERRCODE = '42501'; "
                                      "END $$"))
                && run(QStringLiteral("CREATE TRIGGER qv_refuse BEFORE INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW "
                                      "EXECUTE FUNCTION qv_refuse()").arg(table));
        for (const char* op : {"INSERT", "UPDATE", "DELETE"})
            if (!run(QStringLiteral("CREATE TRIGGER qv_refuse_%1 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                    "'permission denied for table %2'); END").arg(QLatin1String(op), table)))
                return false;
        return true;
    }
    bool AllowWrites(const QString& table)
    {
        if (m_pg)
            return run(QStringLiteral("DROP TRIGGER qv_refuse ON %1").arg(table));
        for (const char* op : {"INSERT", "UPDATE", "DELETE"})
            if (!run(QStringLiteral("DROP TRIGGER qv_refuse_%1").arg(QLatin1String(op))))
                return false;
        return true;
    }
    /** Every table and view of the schema gone (views dropped and made again on SQLite, renamed on
     *  PostgreSQL), and back: every list that reads one cannot be filled. */
    bool HideEverything()
    {
        m_tables.clear();
        m_views.clear();
        const QString views = m_pg ? QStringLiteral("SELECT viewname, '' FROM pg_views WHERE schemaname = 'public'")
                                   : QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY rowid");
        const QString tables = m_pg ? QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public'")
                                    : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                                     "AND name <> 'qv_logins'");
        for (auto rs = m_c.OpenRecordset(views); rs && !rs->EOF_(); rs->MoveNext())
            m_views.append({rs->Value(0).toString(), rs->Value(1).toString()});
        for (auto rs = m_c.OpenRecordset(tables); rs && !rs->EOF_(); rs->MoveNext())
            if (!rs->Value(0).toString().startsWith(QLatin1String("qv_")))
                m_tables << rs->Value(0).toString();
        for (auto it = m_views.crbegin(); it != m_views.crend(); ++it)
            if (!run(m_pg ? QStringLiteral("ALTER VIEW %1 RENAME TO %1_gone").arg(it->first) : QStringLiteral("DROP VIEW %1").arg(it->first)))
                return false;
        for (const QString& t : std::as_const(m_tables))
            if (!HideTable(t))
                return false;
        return !m_tables.isEmpty();
    }
    bool ShowEverything()
    {
        for (const QString& t : std::as_const(m_tables))
            if (!ShowTable(t))
                return false;
        for (const auto& [name, sql] : std::as_const(m_views))
            if (!run(m_pg ? QStringLiteral("ALTER VIEW %1_gone RENAME TO %1").arg(name) : sql))
                return false;
        return true;
    }
    /** PostgreSQL: a delete from the table waits a moment (a trigger), and meanwhile the server ends the
     *  session that deletes (pg_terminate_backend, from a connection of its own in another thread). */
    bool EndSessionWhileDeleting(const QString& table)
    {
        if (!run(QStringLiteral("CREATE OR REPLACE FUNCTION qv_wait() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                "PERFORM pg_sleep(5); RETURN OLD; END $$"))
            || !run(QStringLiteral("CREATE TRIGGER qv_wait BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION qv_wait()").arg(table)))
            return false;
        const qv::db::ConnectionValues values = m_c.Values();
        const int self = m_c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        m_ender = std::thread([values, self] {
            qv::db::Connection admin;
            if (!admin.Open(values))
                return;
            for (int i = 0; i < 200; ++i) {
                QThread::msleep(50);
                const QVariant pid = admin.Scalar(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                                                 "AND pid <> ? AND wait_event = 'PgSleep'"), {self});
                if (!qv::IsEmptyOrNull(pid)) {
                    admin.Scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
                    return;
                }
            }
        });
        return true;
    }
    bool StopEndingSessions(const QString& table)
    {
        if (m_ender.joinable())
            m_ender.join();
        return run(QStringLiteral("DROP TRIGGER qv_wait ON %1").arg(table));
    }

private:
    bool run(const QString& sql)
    {
        if (m_c.Execute(sql) >= 0)
            return true;
        qWarning("%s: %s", qPrintable(sql), qPrintable(m_c.LastErrorText()));
        return false;
    }
    qv::db::Connection& m_c;
    bool m_pg;
    QString m_viewSql;
    QStringList m_tables;
    QList<std::pair<QString, QString>> m_views;
    std::thread m_ender;
};

/** Lines of the fault log. */
int LogRecords()
{
    QFile f(qv::FaultLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts).size());
}

} // namespace

class TstFailureSweep : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        SetEndLauncherAction([] {});
    }
    void sweep_data() { qv::test::AddBackendRows(); }
    void sweep();

private:
    /** Runs act with a failure in place (made by fault, taken away by undo) and checks it was told once: one
     *  notice (or, ownBox, the window's own box and no notice), no server words in what was shown, one record. */
    enum class Tell { Notice, OwnBox, Either };
    void once(const QString& seam, const std::function<bool()>& fault, const std::function<void()>& act,
              const std::function<bool()>& undo, Tell tell = Tell::Notice);
    void consoleLists(Faults& f);
    void openMembers();
    QWidget* openRow(int row, const char* window);
    void closeAll(const char* window);

    ScopedPrompter* m_sp = nullptr;
    QWidget* m_main = nullptr;
    QTreeWidget* m_tree = nullptr;
    QAbstractItemView* m_list = nullptr;
};

void TstFailureSweep::once(const QString& seam, const std::function<bool()>& fault, const std::function<void()>& act,
                           const std::function<bool()>& undo, Tell tell)
{
    QCoreApplication::processEvents(); // a new pass: an earlier failure is not this one
    const qsizetype before = m_sp->p.shown.size();
    const int records = LogRecords();
    QVERIFY2(fault(), qPrintable(seam));
    act();
    const bool undone = undo();
    qv::FlushFailureNotices(); // the end of the pass
    QStringList notices, boxes, all;
    bool titled = true;
    for (qsizetype i = before; i < m_sp->p.shown.size(); ++i) {
        const qv::PromptRecord& r = m_sp->p.shown.at(i);
        if (r.kind == QLatin1String("Notice")) {
            notices << r.text;
            titled = titled && !r.title.isEmpty();
        }
        else if (r.kind == QLatin1String("MsgBox") && (r.style & 0x70) != qv::Mb::Question)
            boxes << r.text;
        all << r.kind + u':' + r.title + u':' + r.text;
    }
    const QString told = seam + QStringLiteral(": ") + all.join(QStringLiteral(" / "));
    QVERIFY2(undone, qPrintable(seam));
    switch (tell) {
    case Tell::Notice:
        QVERIFY2(notices.size() == 1, qPrintable(told));
        break;
    case Tell::OwnBox:
        QVERIFY2(notices.isEmpty() && boxes.size() == 1, qPrintable(told));
        break;
    case Tell::Either:
        QVERIFY2(notices.size() + boxes.size() == 1, qPrintable(told));
        break;
    }
    for (const QString& t : std::as_const(all)) {
        QVERIFY2(ServerWordsIn(t).isEmpty(), qPrintable(told));
        QVERIFY2(!t.endsWith(u':'), qPrintable(told)); // every box says something
    }
    QVERIFY2(titled, qPrintable(told)); // under the window's caption or the application's title
    QVERIFY2(LogRecords() - records == 1, qPrintable(told + QStringLiteral(" | records: %1").arg(LogRecords() - records)));
    qInfo("%s", qPrintable(told));
}

void TstFailureSweep::openMembers()
{
    for (QLabel* l : m_main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Associados"))
            QTest::mouseClick(l, Qt::LeftButton);
    QVERIFY(ClickNode(m_tree, QStringLiteral("#SQL4")));
    QVERIFY(m_list->model()->rowCount() > 0);
}

QWidget* TstFailureSweep::openRow(int row, const char* window)
{
    m_list->setCurrentIndex(m_list->model()->index(row, 0));
    QMetaObject::invokeMethod(m_main, "mnAbrir_Click");
    QCoreApplication::processEvents();
    return VisibleWindow(QLatin1String(window));
}

void TstFailureSweep::closeAll(const char* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(window) && w->isVisible()) {
            QPointer<QWidget> guard(w);
            m_sp->p.answer(qv::Mb::No); // a question about unsaved changes: leave them
            w->close();
            QTRY_VERIFY(!guard || !guard->isVisible());
        }
}

// Every node of the console whose list fills from the database, with every table and view gone: each says
// once that its list cannot be filled.
void TstFailureSweep::consoleLists(Faults& f)
{
    for (QLabel* l : m_main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Ferramentas Administrativas"))
            QTest::mouseClick(l, Qt::LeftButton);
    QWidget* admin = nullptr;
    QTRY_VERIFY((admin = VisibleWindow(QStringLiteral("frmAdmin"))));
    auto* tree = admin->findChild<QTreeView*>(QStringLiteral("TreeView1"));
    auto* list = admin->findChild<QTreeView*>(QStringLiteral("ListView1"));
    QVERIFY(tree && tree->model() && list);
    tree->expandAll();
    const QList<QPersistentModelIndex> nodes = TreeNodes(tree->model());
    const auto click = [&](const QPersistentModelIndex& node) {
        tree->scrollTo(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
        QCoreApplication::processEvents();
    };
    // Which lists fill from the database: they show rows as the demonstration has them.
    QList<QPersistentModelIndex> filled;
    const qsizetype before = m_sp->p.shown.size();
    for (const QPersistentModelIndex& node : std::as_const(nodes)) {
        click(node);
        if (list->model() && list->model()->rowCount() > 0)
            filled << node;
    }
    qv::FlushFailureNotices();
    QStringList clean;
    for (qsizetype i = before; i < m_sp->p.shown.size(); ++i)
        if ((m_sp->p.shown.at(i).style & 0x70) != qv::Mb::Question) // a list may ask before it fills
            clean << m_sp->p.shown.at(i).kind + u':' + m_sp->p.shown.at(i).text;
    QVERIFY2(clean.isEmpty(), qPrintable(clean.join(QStringLiteral(" / "))));
    QVERIFY(filled.size() >= 10);
    QVERIFY(f.HideEverything());
    for (const QPersistentModelIndex& node : std::as_const(filled)) {
        once(QStringLiteral("consola / ") + node.data().toString() + QStringLiteral(", sem tabelas"), [] { return true; },
             [&] { click(node); }, [] { return true; }, Tell::Either);
        if (QTest::currentTestFailed())
            break;
    }
    QVERIFY(f.ShowEverything());
    admin->close();
}

void TstFailureSweep::sweep()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("sweep", backend);
    const bool pg = backend == QLatin1String("postgres");
    SandboxDirs dirs;
    ScopedPrompter sp;
    m_sp = &sp;
    if (pg)
        DropDemoDatabase();
    General launcherGeneral;
    RoadSession session;
    StartAndLogIn(launcherGeneral, sp, pg, &session);
    if (QTest::currentTestFailed())
        return;
    m_main = session.main;
    m_tree = m_main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    m_list = m_main->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QVERIFY(m_tree && m_list);
    qv::db::Connection c;
    QVERIFY2(c.Open(DemoValues(pg, session)), qPrintable(c.LastErrorText()));
    Faults f(c, pg);

    // The desktop's list: its statement reads a column that is gone. The list tells it in its own box.
    QVERIFY(ClickNode(m_tree, QStringLiteral("#SQL1")));
    const int contacts = m_list->model()->rowCount();
    QVERIFY(contacts > 0);
    once(QStringLiteral("lista Todos os contactos, tabela em falta"), [&] { return f.HideTable(QStringLiteral("tbContactos")); },
         [&] { QVERIFY(ClickNode(m_tree, QStringLiteral("#SQL1"))); },
         [&] { return f.ShowTable(QStringLiteral("tbContactos")); }, Tell::OwnBox);
    QVERIFY(ClickNode(m_tree, QStringLiteral("#SQL1")));
    QCOMPARE(m_list->model()->rowCount(), contacts);

    // The contact record: its load, and a save the server refuses.
    once(QStringLiteral("contacto, leitura"), [&] { return f.HideTable(QStringLiteral("tbContactos_Singulares")); },
         [&] { openRow(0, "frmContacto"); },
         [&] {
             closeAll("frmContacto");
             return f.ShowTable(QStringLiteral("tbContactos_Singulares"));
         });
    // A person with a tax number, so the save refuses nothing itself.
    const QString person = c.Scalar(QStringLiteral("SELECT MIN(s.contacto_id) FROM tbContactos_Singulares s JOIN tbContactos t "
                                                   "ON t.contacto_id = s.contacto_id WHERE t.no_contribuinte <> ''")).toString();
    int personRow = -1;
    for (int r = 0; r < m_list->model()->rowCount(); ++r)
        if (m_list->model()->index(r, 0).data(Qt::UserRole).toString() == person)
            personRow = r;
    QVERIFY2(personRow >= 0, qPrintable(person));
    QWidget* contact = openRow(personRow, "frmContacto");
    QVERIFY(contact);
    once(QStringLiteral("contacto, gravar sem permissão"), [&] { return f.RefuseWrites(QStringLiteral("tbContactos")); },
         [&] {
             Type(contact, QStringLiteral("ucQvPersonBox1"), "FXChave", QStringLiteral("Chave da varredura"));
             Toolbar(contact, "btGravar");
         },
         [&] { return f.AllowWrites(QStringLiteral("tbContactos")); }, Tell::OwnBox);
    closeAll("frmContacto");
    if (QTest::currentTestFailed())
        return;

    // The member record: its load, its quota list, a save refused, a removal whose session ends part way
    // (PostgreSQL) or whose delete is refused (SQLite), and the health-plan card on a full disk.
    openMembers();
    if (QTest::currentTestFailed())
        return;
    once(QStringLiteral("associado, leitura"), [&] { return f.HideTable(QStringLiteral("tbAssociados_Tipos")); },
         [&] { openRow(0, "frmInicial"); },
         [&] {
             closeAll("frmInicial");
             return f.ShowTable(QStringLiteral("tbAssociados_Tipos"));
         });
    QWidget* member = openRow(0, "frmInicial");
    QVERIFY(member);
    QPointer<QWidget> memberGuard(member);
    auto* tabs = member->findChild<QTabBar*>(QStringLiteral("TabStrip1_Tabs"));
    QVERIFY(tabs);
    int quotasTab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).remove(u'&').startsWith(QLatin1String("Quotiza")))
            quotasTab = i;
    QVERIFY(quotasTab > 0);
    once(QStringLiteral("associado, lista das quotas"), [&] { return f.HideView(QStringLiteral("vwAssociados_Quotas")); },
         [&] { tabs->setCurrentIndex(quotasTab); },
         [&] { return f.ShowView(QStringLiteral("vwAssociados_Quotas")); });
    tabs->setCurrentIndex(0);
    once(QStringLiteral("associado, gravar sem permissão"), [&] { return f.RefuseWrites(QStringLiteral("tbAssociados")); },
         [&] { Toolbar(member, "btGravar"); }, [&] { return f.AllowWrites(QStringLiteral("tbAssociados")); }, Tell::OwnBox);
    QVERIFY(memberGuard);
    qv::SafeFileFault full;
    full.stage = qv::SafeFileFault::Stage::Write;
    full.pathContains = QStringLiteral("CartaoSaude");
    once(QStringLiteral("associado, cartão do plano de saúde num disco cheio"),
         [&] {
             qv::SetSafeFileFault(full);
             return true;
         },
         [&] { QMetaObject::invokeMethod(member, "mnImprimirCartaoPlanoSaude_Click"); },
         [&] {
             qv::ClearSafeFileFault();
             return true;
         });
    QVERIFY(memberGuard);
    once(QString::fromUtf8(pg ? "associado, remover com a sessão terminada pelo servidor" : "associado, remover sem permissão"),
         [&] { return pg ? f.EndSessionWhileDeleting(QStringLiteral("tbAssociados")) : f.RefuseWrites(QStringLiteral("tbAssociados")); },
         [&] {
             sp.p.answer(qv::Mb::Yes);
             sp.p.answer(qv::Mb::No); // the member part alone
             Toolbar(member, "btApagar");
             QCoreApplication::processEvents();
         },
         [&] { return pg ? f.StopEndingSessions(QStringLiteral("tbAssociados")) : f.AllowWrites(QStringLiteral("tbAssociados")); });
    closeAll("frmInicial");
    if (QTest::currentTestFailed())
        return;
    consoleLists(f);
    if (QTest::currentTestFailed())
        return;

    c.Close();
    sp.p.clear();
    sp.p.answer(qv::Mb::Yes);
    QPointer<QWidget> mainGuard(m_main);
    m_main->close();
    QTRY_VERIFY(!mainGuard || !mainGuard->isVisible());
    CloseLauncherWindows(pg);
}

QTEST_MAIN(TstFailureSweep)
#include "tst_failuresweep.moc"
