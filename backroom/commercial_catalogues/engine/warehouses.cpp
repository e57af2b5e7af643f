/*
 * Keeps the rows of tbArmazens for the console's list and the warehouse editor. Every function
 * works on the connection it is handed and keeps no state between calls. The writers answer with
 * an Outcome: Fail carries an error text, Refuse a rule that was not met, Done the warehouse's id.
 * Creating, saving and removing each open a Transaction and call commit() as the last step, so any
 * earlier return leaves without committing. Column names come from one fixed list, which ties the
 * loaded row to the saved one.
 */
#include "warehouses.h"
#include "consolelistmodel.h"
#include "listfillers.h"
#include "moddata.h"
#include "parentlocks.h"
#include "procedures.h"
#include "qvvariant.h"
#include "tablekeys.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::catalogs {

void FillArmazens(qv::console::FillContext& ctx, qint32)
{
    // The hook is optional; when set it runs before the list is cleared and the query opened.
    if (ctx.testConnection)
        ctx.testConnection();
    ctx.list.Clear();
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 1000);
    ctx.list.AddColumn(QStringLiteral("Descrição"), 5000);
    ctx.list.AddColumn(QStringLiteral("SQL Gateway"), 1500);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM tbArmazens ORDER BY descrit"));
    // By now the old rows are gone and the columns set, so a failed query leaves an empty list
    // with its headings.
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Armazens"), ctx.c.LastErrorText());
        return;
    }
    // Empty and Null show as two blanks.
    const auto cell = [](const QVariant& v) { return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : modData::ValueText(v); };
    for (; !rs->EOF_(); rs->MoveNext()) {
        // Warehouse 8 gets the key "#8" and the text "8"; selection goes by either.
        const QString id = modData::ValueText(rs->Value(QStringLiteral("armazem_id")));
        ctx.list.AddRow({QLatin1Char('#') + id, id, 3,
                         {cell(rs->Value(QStringLiteral("descrit"))), cell(rs->Value(QStringLiteral("sql_gateway")))}});
    }
}

// Built once and returned by reference, so callers may keep it. The names are lower case to match
// the keys LoadWarehouse makes.
const QStringList& WarehouseColumns()
{
    static const QStringList cols{
        QStringLiteral("armazem_id"), QStringLiteral("contribuinte"), QStringLiteral("descrit"), QStringLiteral("can_modify_produts"),
        QStringLiteral("has_stocks"), QStringLiteral("sql_gateway"), QStringLiteral("sincronize_utilizadores"),
        QStringLiteral("sincronize_modos_pagamento"), QStringLiteral("last_update"), QStringLiteral("save_numbers"),
        QStringLiteral("host"), QStringLiteral("host_username"), QStringLiteral("host_password"), QStringLiteral("host_database"),
        QStringLiteral("nome"), QStringLiteral("morada"), QStringLiteral("cod_postal"), QStringLiteral("localidade"),
        QStringLiteral("distrito")};
    return cols;
}

Outcome CreateWarehouse(qv::db::Connection& c)
{
    // Opened before NextKey, so taking the id and inserting its row belong to one transaction.
    qv::db::Transaction t(c);
    QString error;
    const std::optional<qint64> id = NextKey(c, QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), &error);
    // NextKey's own text comes first; the connection's last error serves when that is empty.
    if (!id)
        return Outcome::Fail(error.isEmpty() ? c.LastErrorText() : error);
    // predef is set here and is not among WarehouseColumns(), so a later save leaves it alone.
    if (c.Execute(QStringLiteral("INSERT INTO tbArmazens (armazem_id, predef, can_modify_produts, has_stocks, sql_gateway, "
                                 "last_update, sincronize_utilizadores, sincronize_modos_pagamento) VALUES (?, 0, 0, 0, 0, ?, 0, 0)"),
                  {*id, qv::NoDate()})
        < 0)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(*id);
}

std::optional<QVariantHash> LoadWarehouse(qv::db::Connection& c, qint32 id, QString* error)
{
    qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbArmazens WHERE armazem_id = ?"), {id});
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return std::nullopt;
    }
    // *error is not touched here: a caller tells a missing row from a failure by passing in an
    // empty string.
    if (rs->EOF_())
        return std::nullopt;
    QVariantHash row;
    for (int i = 0; i < rs->FieldCount(); ++i)
        row.insert(rs->FieldName(i).toLower(), rs->Value(i));
    return row;
}

Outcome SaveWarehouse(qv::db::Connection& c, qint32 id, const QVariantHash& values, bool hadStocks,
                      const std::function<bool()>& afterWrite)
{
    QStringList sets;
    QVariantList params;
    // Walks the fixed list, not the values, so unknown keys never reach the SQL. Values with
    // descrit and has_stocks give "armazem_id = ?, descrit = ?, has_stocks = ?" with id, descrit,
    // has_stocks; the id added after the loop serves the WHERE.
    for (const QString& col : WarehouseColumns()) {
        if (col == QLatin1String("armazem_id")) {
            sets << col + QStringLiteral(" = ?");
            params << id;
        } else if (values.contains(col)) {
            sets << col + QStringLiteral(" = ?");
            params << values.value(col);
        }
    }
    params << id;
    qv::db::Transaction t(c);
    const qint64 rows = c.Execute(QStringLiteral("UPDATE tbArmazens SET ") + sets.join(QStringLiteral(", "))
                                      + QStringLiteral(" WHERE armazem_id = ?"),
                                  params);
    if (rows < 0)
        return Outcome::Fail(c.LastErrorText());
    if (rows == 0)
        return Outcome::Refuse(RemovedMeanwhile());
    // Runs between the update and the commit, so a false return leaves before the change is
    // committed.
    if (afterWrite && !afterWrite())
        return Outcome::Fail(QStringLiteral("O armazém %1 não está na lista.").arg(id));
    // From no stocks to 1 picks ADD_ARMAZEM, from stocks to 0 DELETE_ARMAZEM; an unchanged state
    // leaves the name empty and ok true.
    const QVariant stocks = values.value(QStringLiteral("has_stocks"));
    const bool hasStocks = qv::IsNonZero(stocks);
    const QString procedure = !hadStocks && hasStocks ? QStringLiteral("ADD_ARMAZEM")
                              : hadStocks && !hasStocks ? QStringLiteral("DELETE_ARMAZEM")
                                                        : QString();
    bool ok = true;
    if (!procedure.isEmpty())
        c.CallProcedure(procedure, {id}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

Outcome DeleteWarehouseRow(qv::db::Connection& c, qint32 id)
{
    // Only a negative result fails; a row already gone still counts as done.
    if (c.Execute(QStringLiteral("DELETE FROM tbArmazens WHERE armazem_id = ?"), {id}) < 0)
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

Outcome RemoveWarehouse(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    // The counts, the delete and the procedure form one transaction; the row is held first, so a document
    // written meanwhile is either counted or refused.
    if (!qv::db::ParentLocks::Hold(c, QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), id))
        return Outcome::Fail(c.LastErrorText());
    // Stops at the first table with dependents, so the number in the message is that table's
    // count, not a total.
    for (const char* table : {"tbDocumentos", "tbDocumentos_Fornec", "tbEncomendas"}) {
        bool ok = false;
        const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) AS no FROM %1 WHERE armazem_id = ?").arg(QLatin1String(table)),
                                    {id}, &ok);
        if (!ok)
            return Outcome::Fail(c.LastErrorText());
        if (n.toLongLong() != 0)
            return Outcome::Refuse(QStringLiteral("Não é possível remover este armazem porque existem ") + modData::ValueText(n)
                           + QStringLiteral(" registos dependentes."));
    }
    if (qv::db::ParentLocks::Remove(c, QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), id) < 0)
        return Outcome::Fail(c.LastErrorText());
    bool ok = true;
    // Called whatever has_stocks held in the removed row.
    c.CallProcedure(QStringLiteral("DELETE_ARMAZEM"), {id}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

} // namespace qv::catalogs
