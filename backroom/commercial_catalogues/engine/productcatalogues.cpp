/*
 * Fills the console lists of colours, sizes and price types and writes their changes. Colours and
 * sizes share one set of functions, steered by an AttributeCatalogue that supplies the table, key
 * and texts, and their saves go through SaveRow. Price types have their own functions, because
 * creating or removing one also runs a stored procedure and choosing a default touches several
 * rows. Those multi-step changes commit only after every step has succeeded, so an early return
 * leaves nothing committed.
 */
#include "productcatalogues.h"
#include "consolelistmodel.h"
#include "listfillers.h"
#include "moddata.h"
#include "qvvariant.h"
#include "tablerows.h"
#include "vbruntime.h"
#include "counters.h"

namespace qv::catalogs {

// The description is built on the first call and lives until the program ends, so callers may keep
// the reference.
const AttributeCatalogue& Colours()
{
    static const AttributeCatalogue k{QStringLiteral("Fill_Cores"), QStringLiteral("tbProdutos_Cores"), QStringLiteral("cor_id"),
                                      QStringLiteral("frmCores"), QStringLiteral("Tipo de Cor (Produtos)"), QStringLiteral("Cor"),
                                      QStringLiteral("Deseja remover a cor "), QStringLiteral("mnCores")};
    return k;
}

const AttributeCatalogue& Sizes()
{
    static const AttributeCatalogue k{QStringLiteral("Fill_Tamanhos"), QStringLiteral("tbProdutos_Tamanhos"), QStringLiteral("tamanho_id"),
                                      QStringLiteral("frmTamanhos"), QStringLiteral("Tipo de Tamanho (Produtos)"), QStringLiteral("Tamanho"),
                                      QStringLiteral("Deseja remover o tamanho "), QStringLiteral("mnTamanhos")};
    return k;
}

// The table name is placed straight into the SQL, so k must come from Colours() or Sizes() or be
// built from equally fixed names.
void FillAttributes(qv::console::FillContext& ctx, const AttributeCatalogue& k)
{
    if (ctx.testConnection)
        ctx.testConnection();
    ctx.list.Clear();
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 1000);
    ctx.list.AddColumn(QStringLiteral("Descrição"), 4000);
    ctx.list.AddColumn(QStringLiteral("Código"), 4000);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY descrit").arg(k.table));
    if (!rs) {
        qv::console::ReportFillError(k.filler, ctx.c.LastErrorText());
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant desc = rs->Value(QStringLiteral("descrit"));
        // A row without a description is left out of the list altogether, whereas a missing code
        // only shows as blanks.
        if (qv::IsEmptyOrNull(desc))
            continue;
        const QVariant code = rs->Value(QStringLiteral("code"));
        const QString id = modData::ValueText(rs->Value(k.keyField));
        ctx.list.AddRow({QLatin1Char('#') + id, id, 3,
                         {modData::ValueText(desc), qv::IsEmptyOrNull(code) ? QStringLiteral("  ") : modData::ValueText(code)}});
    }
}

Outcome SaveAttribute(qv::db::Connection& c, const AttributeCatalogue& k, qint32 id, const QString& descrit, const QString& code)
{
    // Columns and values are matched by position, so both lists must keep the same order. With the
    // Identity choice a new row's Outcome.id is 0 when the key cannot be read back, even though
    // the row was written.
    return SaveRow(c, id, k.table, k.keyField, {QStringLiteral("descrit"), QStringLiteral("code")}, {TrimmedOrNull(descrit), TrimmedOrNull(code)},
                   NewKey::Identity);
}

Outcome RemoveAttribute(qv::db::Connection& c, const AttributeCatalogue& k, qint32 id)
{
    // Only a failed statement counts as a failure; an id that no longer exists deletes no row and
    // still answers Done.
    if (c.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(k.table, k.keyField), {id}) < 0)
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

// ------------------------------------------------------------------ price types

QString PriceDefaultColumn(PriceDefault kind)
{
    switch (kind) {
    case PriceDefault::Sale:
        return QStringLiteral("predef_venda");
    case PriceDefault::Cost:
        return QStringLiteral("predef_custo");
    case PriceDefault::Order:
        return QStringLiteral("predef_encomenda");
    }
    return QString();
}

void FillTiposPrecos(qv::console::FillContext& ctx, qint32)
{
    if (ctx.testConnection)
        ctx.testConnection();
    ctx.list.Clear();
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 1000);
    ctx.list.AddColumn(QStringLiteral("Tipo de Preço"), 3800);
    ctx.list.AddColumn(QStringLiteral("Preço de Venda"), 1400);
    ctx.list.AddColumn(QStringLiteral("Preço de Custo"), 1400);
    ctx.list.AddColumn(QStringLiteral("Preço de Encomenda"), 1700);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM tbProdutos_Precos_Tipos ORDER BY tipo_id"));
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Tipos_Precos"), ctx.c.LastErrorText());
        return;
    }
    // Three states are shown: a blank for Null, "..." for 0 and "(Predefinido)" for any other
    // number.
    const auto mark = [](const QVariant& v) {
        if (qv::IsEmptyOrNull(v))
            return QStringLiteral(" ");
        return qv::ToDouble(v) != 0 ? QStringLiteral("(Predefinido)") : QStringLiteral("...");
    };
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString id = modData::ValueText(rs->Value(QStringLiteral("tipo_id")));
        const QVariant name = rs->Value(QStringLiteral("descrit"));
        ctx.list.AddRow({QLatin1Char('#') + id, id, 3,
                         {qv::IsEmptyOrNull(name) ? QStringLiteral("  ") : modData::ValueText(name),
                          mark(rs->Value(QStringLiteral("predef_venda"))), mark(rs->Value(QStringLiteral("predef_custo"))),
                          mark(rs->Value(QStringLiteral("predef_encomenda")))}});
    }
}

Outcome NewPriceType(qv::db::Connection& c, const QString& name)
{
    qv::db::Transaction t(c);
    // Old errors are cleared so that any error found after Take belongs to it. That is how the two
    // causes of an empty id are told apart: with an error it is a failure, without one the counter
    // row is missing.
    c.ClearErrors();
    const std::optional<qint64> id = qv::db::Counters::Take(c, QStringLiteral("preco_tipo_id"));
    if (!id) {
        if (!c.Errors().isEmpty())
            return Outcome::Fail(c.LastErrorText());
        return Outcome::Refuse(QStringLiteral("Não foi possível criar o tipo de preço porque o contador \"preco_tipo_id\" não existe."));
    }
    // All three flags start at 0, so a new type becomes a default only through SetPriceDefault.
    if (c.Execute(QStringLiteral("INSERT INTO tbProdutos_Precos_Tipos (tipo_id, descrit, predef_venda, predef_custo, predef_encomenda) "
                                 "VALUES (?, ?, 0, 0, 0)"),
                  {*id, name})
        < 0)
        return Outcome::Fail(c.LastErrorText());
    bool ok = true;
    // The procedure receives the new id after the type's row exists, and its failure abandons that
    // row and the counter step together.
    c.CallProcedure(QStringLiteral("ADD_TIPO_PRECO"), {*id}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(*id);
}

Outcome RenamePriceType(qv::db::Connection& c, qint32 id, const QString& name)
{
    const qint64 rows = c.Execute(QStringLiteral("UPDATE tbProdutos_Precos_Tipos SET descrit = ? WHERE tipo_id = ?"), {name, id});
    if (rows < 0)
        return Outcome::Fail(c.LastErrorText());
    // No matched row means that the type was removed while its name was being edited.
    if (rows == 0)
        return Outcome::Refuse(RemovedMeanwhile());
    return Outcome::Done(id);
}

Outcome SetPriceDefault(qv::db::Connection& c, qint32 id, PriceDefault kind, bool products)
{
    const QString col = PriceDefaultColumn(kind);
    qv::db::Transaction t(c);
    // The flag is cleared on every type before one is set, which leaves a single default of this
    // kind. The other two flag columns are not touched.
    if (c.Execute(QStringLiteral("UPDATE tbProdutos_Precos_Tipos SET %1 = 0").arg(col)) < 0)
        return Outcome::Fail(c.LastErrorText());
    const qint64 rows = c.Execute(QStringLiteral("UPDATE tbProdutos_Precos_Tipos SET %1 = 1 WHERE tipo_id = ?").arg(col), {id});
    if (rows < 0)
        return Outcome::Fail(c.LastErrorText());
    // The clearing above has already run, so this return must stay ahead of the commit; otherwise
    // a removed id would leave the kind with no default.
    if (rows == 0)
        return Outcome::Refuse(RemovedMeanwhile());
    // Suppose product A has prices of types 1 and 2, product B only of type 1, and id is 2. A's
    // type 1 price loses its flag and its type 2 price gains it, while B is outside the subquery
    // and keeps its own. For the cost and order kinds, products has no effect.
    if (kind == PriceDefault::Sale && products) {
        // Only products that have a price of this type change their default.
        if (c.Execute(QStringLiteral("UPDATE tbProdutos_Precos SET predef = 0 WHERE tipo_id <> ? AND produto_id IN "
                                     "(SELECT produto_id FROM tbProdutos_Precos WHERE tipo_id = ?)"),
                      {id, id})
                < 0
            || c.Execute(QStringLiteral("UPDATE tbProdutos_Precos SET predef = 1 WHERE tipo_id = ?"), {id}) < 0)
            return Outcome::Fail(c.LastErrorText());
    }
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

Outcome RemovePriceType(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    bool ok = true;
    // The procedure runs while the type's row still exists, and the row is deleted after it in the
    // same transaction.
    c.CallProcedure(QStringLiteral("DELETE_TIPO_PRECO"), {id}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    if (c.Execute(QStringLiteral("DELETE FROM tbProdutos_Precos_Tipos WHERE tipo_id = ?"), {id}) < 0)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

} // namespace qv::catalogs
