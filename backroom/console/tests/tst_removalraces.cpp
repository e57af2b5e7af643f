// The console's removals that count what still points at a row and then delete it, against a writer of
// one of the counted columns on a second connection: a refusal or a clean failure of the writer, never a
// row left pointing at nothing, also when the writer saves what it read before the removal committed. One row per removal; the writer is the suite's own where one exists
// (relations, sub-families), otherwise a writer as each of the suite's writers does it (the parent kept,
// then the insert, in one transaction).
#include "commercialconsole.h"
#include "contactlinks.h"
#include "costtypes.h"
#include "coverages.h"
#include "dispatchtable.h"
#include "documentconsole.h"
#include "lawcatalogues.h"
#include "lookupeditor.h"
#include "parentlocks.h"
#include "testsupport.h"
#include "warehouses.h"
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <functional>
#include <future>
#include <thread>

using qv::db::Connection;
using qv::db::ParentLocks;

namespace {

constexpr qint32 Id = 901;

qv::console::TableDef describedAs(const QString& key)
{
    const qv::console::KeyDescription* d = qv::console::DispatchTable::Find(key);
    return d ? d->def : qv::console::TableDef();
}

using Writer = std::function<bool(Connection&, QString*)>;

/** How the removal and the writer meet. */
enum class Order {
    WriterFirst,  ///< the writer's child is written, not committed, when the removal starts
    RemovalFirst, ///< the writer arrives while the removal pauses between its count and its delete
    StaleSave,    ///< the removal has committed; the writer then saves the value it read before
};

/** A writer as the suite's writers are made: the parent row kept, then the child written, one transaction. */
Writer keepAndInsert(const QString& table, const QString& key, const QVariant& value, const QString& insert)
{
    return [=](Connection& w, QString* error) {
        qv::db::Transaction t(w);
        if (!ParentLocks::Keep(w, {{table, key, value}}) || w.Execute(insert) != 1 || !t.commit()) {
            *error = w.LastErrorText();
            return false;
        }
        return true;
    };
}

struct Case {
    QString parent;   ///< inserts the parent row (key Id)
    QString parents;  ///< counts it
    QString children; ///< counts the rows pointing at it
    std::function<qv::Outcome(Connection&)> remove;
    std::function<Writer(Connection&)> writer; ///< built on the test's own connection (it may read ids there)
    QString staleRefusal = ParentLocks::RemovedText(); ///< the writer's answer when the parent is already gone
};

QHash<QString, Case> cases()
{
    using namespace qv::contactcat;
    using namespace qv::catalogs;
    const QString lancamento = QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (advogado_id, preco_id) VALUES (%1, %2)");
    QHash<QString, Case> h;
    h[QStringLiteral("work type")] = {
        QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tipos (tipo_id, descrit) VALUES (901, 'Tipo')"),
        QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tipos WHERE tipo_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos WHERE tipo_id = 901"),
        [](Connection& c) { return RemoveWorkType(c, Id); },
        [](Connection&) {
            return keepAndInsert(QStringLiteral("tbProcessos_Trabalhos_Tipos"), QStringLiteral("tipo_id"), Id,
                                 QStringLiteral("INSERT INTO tbProcessos_Trabalhos (tipo_id) VALUES (901)"));
        }};
    h[QStringLiteral("lawyer")] = {
        QStringLiteral("INSERT INTO tbAdvogados (advogado_id, contacto_id, activo) VALUES (901, 987901, 1)"),
        QStringLiteral("SELECT COUNT(*) FROM tbAdvogados WHERE advogado_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE advogado_id = 987901"),
        [](Connection& c) { return RemoveLawyer(c, Id); },
        [lancamento](Connection&) {
            return keepAndInsert(QStringLiteral("tbAdvogados"), QStringLiteral("contacto_id"), 987901, lancamento.arg(987901).arg(0));
        }};
    h[QStringLiteral("expense type")] = {
        QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (preco_id, descrit) VALUES (901, 'Despesa')"),
        QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos WHERE preco_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE preco_id = 901"),
        [](Connection& c) { return RemoveExpenseType(c, Id); },
        [lancamento](Connection&) {
            return keepAndInsert(QStringLiteral("tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos"), QStringLiteral("preco_id"), Id,
                                 lancamento.arg(0).arg(901));
        }};
    h[QStringLiteral("relation type")] = {
        QStringLiteral("INSERT INTO tbContactos_Links_Tipos (tipo_id, descrit, relate_singulares, relate_institucionais, "
                       "relate_singulares_institucionais) VALUES (901, 'Sócio', 1, 1, 1)"),
        QStringLiteral("SELECT COUNT(*) FROM tbContactos_Links_Tipos WHERE tipo_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbContactos_Links WHERE tipo_id = 901"),
        [](Connection& c) { return RemoveRelationType(c, Id); },
        [](Connection& c) -> Writer {
            // two contacts of the demonstration data, related by the platform's own writer
            const qint32 a = c.Scalar(QStringLiteral("SELECT MIN(contacto_id) FROM tbContactos")).toInt();
            const qint32 b = c.Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContactos")).toInt();
            return [a, b](Connection& w, QString* error) { return qv::contacts::AddRelation(w, a, b, Id, QString(), false, error); };
        },
        QStringLiteral("Tem de indicar o tipo de relação.")}; // the writer reads the type before it keeps it
    h[QStringLiteral("warehouse")] = {
        QStringLiteral("INSERT INTO tbArmazens (armazem_id, descrit) VALUES (901, 'Armazém')"),
        QStringLiteral("SELECT COUNT(*) FROM tbArmazens WHERE armazem_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE armazem_id = 901"),
        [](Connection& c) { return RemoveWarehouse(c, Id); },
        [](Connection&) {
            return keepAndInsert(QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), Id,
                                 QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id) VALUES (901, 987901)"));
        }};
    h[QStringLiteral("cost type")] = {
        QStringLiteral("INSERT INTO tbCustos_Tipos (custo_tipo_id, descrit) VALUES (901, 'Custo')"),
        QStringLiteral("SELECT COUNT(*) FROM tbCustos_Tipos WHERE custo_tipo_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbCustos WHERE custo_tipo_id = 901"),
        [](Connection& c) { return RemoveCostType(c, Id); },
        [](Connection&) {
            return keepAndInsert(QStringLiteral("tbCustos_Tipos"), QStringLiteral("custo_tipo_id"), Id,
                                 QStringLiteral("INSERT INTO tbCustos (custo_tipo_id) VALUES (901)"));
        }};
    h[QStringLiteral("sub-coverage")] = {
        QStringLiteral("INSERT INTO tbPlano_Saude_Plafonds (rubrica_id, rubrica_id_main, code, descrit) "
                       "SELECT 901, MIN(rubrica_id), '901', 'Sub' FROM tbPlano_Saude_Plafonds"),
        QStringLiteral("SELECT COUNT(*) FROM tbPlano_Saude_Plafonds WHERE rubrica_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbPlano_Saude_Movimentos WHERE rubrica_id = 901"),
        [](Connection& c) { return RemoveSubCoverage(c, Id); },
        [](Connection&) {
            return keepAndInsert(QStringLiteral("tbPlano_Saude_Plafonds"), QStringLiteral("rubrica_id"), Id,
                                 QStringLiteral("INSERT INTO tbPlano_Saude_Movimentos (rubrica_id) VALUES (901)"));
        }};
    h[QStringLiteral("document type")] = {
        QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit) VALUES (901, 'Tipo')"),
        QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Tipos WHERE tipo_doc_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = 901"),
        [](Connection& c) { return RemoveDocumentType(c, DocumentSide::Client, Id); },
        [](Connection&) {
            return keepAndInsert(QStringLiteral("tbDocumentos_Tipos"), QStringLiteral("tipo_doc_id"), Id,
                                 QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id) VALUES (1, 987902, 901)"));
        }};
    h[QStringLiteral("generic: member category")] = {
        QStringLiteral("INSERT INTO tbAssociados_Categorias (categoria_id, descrit) VALUES (901, 'Categoria')"),
        QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Categorias WHERE categoria_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE categoria_id = 901"),
        [](Connection& c) { return qv::console::LookupEditor(c, describedAs(QStringLiteral("t_associados_categorias"))).Delete(Id); },
        [](Connection&) {
            return keepAndInsert(QStringLiteral("tbAssociados_Categorias"), QStringLiteral("categoria_id"), Id,
                                 QStringLiteral("INSERT INTO tbAssociados (contacto_id, categoria_id) VALUES (987901, 901)"));
        }};
    h[QStringLiteral("generic: product family")] = {
        QStringLiteral("INSERT INTO tbProdutos_Familias (familia_id, descrit) VALUES (901, 'Família')"),
        QStringLiteral("SELECT COUNT(*) FROM tbProdutos_Familias WHERE familia_id = 901"),
        QStringLiteral("SELECT COUNT(*) FROM tbProdutos_Subfamilias WHERE familia_id = 901"),
        [](Connection& c) { return qv::console::LookupEditor(c, describedAs(QStringLiteral("t_familias"))).Delete(Id); },
        [](Connection&) -> Writer {
            // the generic editor's own "&Novo" under the family's node
            return [](Connection& w, QString* error) {
                const auto sub = qv::console::DispatchTable::FindSubKey(QStringLiteral("t_familias#901"));
                if (!sub)
                    return false;
                qv::console::TableDef def = sub->description->def;
                def.ParentValue = sub->parentId;
                const qv::Outcome o = qv::console::LookupEditor(w, def).Insert(QStringLiteral("Subfamília"), QVariant());
                *error = o.message;
                return o.done();
            };
        }};
    return h;
}

/** Waits until a session of the database waits for a lock (PostgreSQL); false after five seconds. */
bool someoneWaits(Connection& watcher)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        if (watcher.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND wait_event_type = 'Lock'"))
                .toLongLong()
            > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

class TstRemovalRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qv::catalogs::RegisterStockProcedures(); }
    void race_data();
    void race();
    void genericCountsAgain_data() { qv::test::AddBackendRows(); }
    void genericCountsAgain();
};

void TstRemovalRaces::race_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("which");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")})
        for (const QString& which : {QStringLiteral("work type"), QStringLiteral("lawyer"), QStringLiteral("expense type"),
                                     QStringLiteral("relation type"), QStringLiteral("warehouse"), QStringLiteral("cost type"),
                                     QStringLiteral("sub-coverage"), QStringLiteral("document type"),
                                     QStringLiteral("generic: member category"), QStringLiteral("generic: product family")}) {
            QTest::newRow(qPrintable(b + QStringLiteral(", writer first: ") + which)) << b << int(Order::WriterFirst) << which;
            // SQLite's writers wait for the removal's whole transaction (BEGIN IMMEDIATE): no pause to race in.
            if (b == QLatin1String("postgres"))
                QTest::newRow(qPrintable(b + QStringLiteral(", removal first: ") + which)) << b << int(Order::RemovalFirst) << which;
            QTest::newRow(qPrintable(b + QStringLiteral(", removal committed, then the stale save: ") + which))
                << b << int(Order::StaleSave) << which;
        }
}

// Writer first: its child is written and not yet committed when the removal starts; the removal waits for
// it and refuses. Removal first: the writer arrives while the removal pauses between its count and its
// delete; it waits for the removal and then fails, writing nothing. Stale save: the removal has committed
// when a window that read the value before saves it; the save fails, writing nothing.
void TstRemovalRaces::race()
{
    QFETCH(QString, backend);
    QFETCH(int, order);
    QFETCH(QString, which);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    const Case k = cases().value(which);
    QVERIFY2(c.Execute(k.parent) == 1, qPrintable(c.LastErrorText()));
    const Writer write = k.writer(c);
    const bool pg = backend == QLatin1String("postgres");
    qv::Outcome removed;
    bool written = false;
    QString writerError;
    if (Order(order) == Order::StaleSave) {
        removed = k.remove(c);
        QVERIFY2(removed.done(), qPrintable(removed.message));
        Connection w;
        QVERIFY(w.Open(db.values()));
        written = write(w, &writerError);
        QVERIFY(!written);
        QCOMPARE(writerError, k.staleRefusal);
    } else if (Order(order) == Order::RemovalFirst) {
        Connection watcher;
        QVERIFY(watcher.Open(db.values()));
        std::future<void> writer;
        ParentLocks::SetBeforeRemove([&](Connection&, const QString&) {
            writer = std::async(std::launch::async, [&, values = db.values()] {
                Connection w;
                if (w.Open(values))
                    written = write(w, &writerError);
            });
            someoneWaits(watcher);
        });
        removed = k.remove(c);
        ParentLocks::SetBeforeRemove({});
        QVERIFY(writer.valid());
        writer.get();
        QVERIFY2(removed.done(), qPrintable(removed.message));
        QVERIFY(!written);
        QCOMPARE(writerError, ParentLocks::RemovedText());
    } else {
        std::promise<void> ready;
        std::thread writer([&, values = db.values()] {
            Connection w;
            Connection watcher;
            if (!w.Open(values) || !watcher.Open(values) || !w.BeginTrans()) {
                ready.set_value();
                return;
            }
            written = write(w, &writerError); // inside this test's transaction: nothing committed yet
            ready.set_value();
            if (pg)
                someoneWaits(watcher);
            else
                QThread::msleep(400); // the removal waits for the file's write lock meanwhile
            written = w.CommitTrans() && written;
        });
        ready.get_future().wait();
        removed = k.remove(c);
        writer.join();
        QVERIFY2(written, qPrintable(writerError));
        QVERIFY2(removed.refused(), qPrintable(removed.message));
    }
    const qint64 parents = c.Scalar(k.parents).toLongLong();
    const qint64 children = c.Scalar(k.children).toLongLong();
    QVERIFY2(parents == 1 || children == 0, "a row points at a removed row");
    QCOMPARE(parents, qint64(Order(order) == Order::WriterFirst ? 1 : 0));
    if (Order(order) != Order::WriterFirst)
        QCOMPARE(children, qint64(0));
}

// The generic editor asks its question between its count and its delete; a row written meanwhile is
// counted again with the delete, and the delete refused with the count's own message.
void TstRemovalRaces::genericCountsAgain()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    const Case k = cases().value(QStringLiteral("generic: member category"));
    QVERIFY(c.Execute(k.parent) == 1);
    qv::console::LookupEditor editor(c, describedAs(QStringLiteral("t_associados_categorias")));
    const auto counts = editor.DependantCounts(Id);
    QVERIFY(counts);
    QCOMPARE(counts->value(0).second, qint64(0));
    Connection other;
    QVERIFY(other.Open(db.values()));
    QString error;
    QVERIFY2(k.writer(c)(other, &error), qPrintable(error)); // while the question is on the screen
    const qv::Outcome o = editor.Delete(Id);
    QVERIFY(!o.done());
    QCOMPARE(o.message, qv::console::MsgDependants.arg(1));
    QCOMPARE(c.Scalar(k.parents).toLongLong(), qint64(1));
}

QTEST_GUILESS_MAIN(TstRemovalRaces)
#include "tst_removalraces.moc"
