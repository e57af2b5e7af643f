/*
 * Fills the console's list, and the child nodes of its tree, from queries described as data. Each
 * built-in shape gives a query, an id column and the columns to show, and FillByPattern carries
 * out any of them. The registry keeps a callable per name, so a filler written by hand and one
 * made from a shape are found and run in the same way. One mutex guards the registry's maps, but
 * it is not held while a filler runs.
 */
#include "listfillers.h"
#include "consolelistmodel.h"
#include "faultlog.h"
#include "moddata.h"
#include "qvvariant.h"
#include "settingstree.h"
#include "values.h"
#include "vbruntime.h"
#include <QHash>
#include <QMutex>

namespace qv::console {

void ReportFillError(const QString& procedure, const QString& description)
{
    qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, description);
}

// Reports the connection's last error unless its first recorded error is ErrClosed, in which case
// it stays silent. The empty test must come first, since constFirst needs an element; with no
// recorded error the text is still reported.
void ReportFillError(const QString& procedure, const qv::db::Connection& c)
{
    if (c.Errors().isEmpty() || c.Errors().constFirst().number != qv::db::ErrClosed)
        ReportFillError(procedure, c.LastErrorText());
}

namespace {

// Every shape has a filler under the same name, but a filler added through Register need not have
// a shape.
struct Registry {
    QHash<QString, Filler> fillers;
    QHash<QString, ListShape> shapes;
};

Registry& registry();

// Turns a value into the text of a cell. Null and empty values become blanks, two for Raw and
// Amount and one for the other kinds, so a cell is not left with an empty string.
QString cellText(const QVariant& v, CellKind kind)
{
    const bool null = qv::IsEmptyOrNull(v);
    switch (kind) {
    case CellKind::Raw:
        return null ? QStringLiteral("  ") : modData::ValueText(v);
    case CellKind::Text:
        return null ? QStringLiteral(" ") : modData::ValueText(v);
    case CellKind::Whole:
        // The value is rounded to a whole number before it is formatted, with halves going to the
        // even neighbour: 2.5 shows as 2 and 3.5 as 4.
        return null ? QStringLiteral(" ") : qv::Format(qv::ToLongHalfEven(qv::ToDouble(v)), QStringLiteral("#,##0"));
    case CellKind::Date:
        return null ? QStringLiteral(" ") : qv::Format(v, QStringLiteral("dd-mm-yyyy"));
    case CellKind::Amount:
        return null ? QStringLiteral("  ") : qv::Format(v, QStringLiteral("#,##0.00"));
    }
    return QString();
}

QString s(const char* t) { return QString::fromUtf8(t); }

ColumnShape col(const char* caption, int width, const char* field, CellKind kind = CellKind::Raw,
               Qt::Alignment align = Qt::AlignLeft)
{
    return ColumnShape{s(caption), width, s(field), kind, align};
}

/** A one-description list: "Nº Série" (1000) and the description column. */
ListShape simple(const char* name, const char* table, const char* id, const char* caption, int width, bool skipNull,
                const char* order = "descrit")
{
    ListShape l;
    l.name = s(name);
    // Table and order names cannot be bound as parameters, so they are put into the text; they
    // must be literals from this code, not user input. For Fill_Paises this gives SELECT * FROM
    // tbPaises ORDER BY descrit.
    l.sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(s(table), s(order));
    l.idField = s(id);
    l.columns = {col("Nº Série", 1000, id), col(caption, width, "descrit")};
    if (skipNull)
        l.skipNullField = QStringLiteral("descrit");
    return l;
}

// The node must be the dispatch key of the group, because FillByPattern builds the child keys from
// it and the dispatch table looks them up by that prefix.
ListShape group(const char* name, const char* table, const char* node)
{
    ListShape l = simple(name, table, "tipo_id", "Grupo", 5000, true);
    l.treeNode = s(node);
    return l;
}

ListShape subGroup(const char* name, const char* table)
{
    ListShape l;
    l.name = s(name);
    l.sql = QStringLiteral("SELECT * FROM %1 WHERE tipo_id = ? ORDER BY descrit").arg(s(table));
    // Goes with the single "?" in the query: the filler's argument, here the parent's id, is bound
    // to it.
    l.argIsParameter = true;
    l.idField = QStringLiteral("subtipo_id");
    l.columns = {col("Nº Série", 1000, "subtipo_id"), col("Sub-Grupo", 5000, "descrit")};
    l.skipNullField = QStringLiteral("descrit");
    return l;
}

QList<ListShape> builtInShapes()
{
    QList<ListShape> out;
    // Contact catalogues.
    out << simple("Fill_Profissoes", "tbProfissoes", "profissao_id", "Profissão", 3500, false)
        << simple("Fill_Nacionalidades", "tbNacionalidades", "nac_id", "Nacionalidade", 3500, false)
        << simple("Fill_Paises", "tbPaises", "pais_id", "País", 3500, false);
    // Law-practice catalogues (rows without a description are left out).
    out << simple("Fill_Processos_Tipos", "tbProcessos_Tipos", "tipo_id", "Descrição", 6000, true)
        << simple("Fill_Trabalhos_Tipos", "tbProcessos_Trabalhos_Tipos", "tipo_id", "Descrição", 6000, true);
    // Contact groups, with a child node per group, and their sub-groups.
    out << group("Fill_TOutros", "tbOutros_Contactos_Tipos", "t_tipos_outros")
        << group("Fill_TClientes_Advogados", "tbClientes_Advogados_Tipos", "t_advogados_grupos")
        << group("Fill_TClientes", "tbClientes_Tipos", "t_tipos_clientes")
        << group("Fill_TFornecedores", "tbFornecedores_Tipos", "t_tipos_fornecedores")
        << group("Fill_TEntidades", "tbEntidades_Custos_Tipos", "t_tipos_entidades");
    out << subGroup("Fill_TOutros_Sub", "tbOutros_Contactos_Tipos_Sub")
        << subGroup("Fill_TClientes_Advogados_Sub", "tbClientes_Advogados_Tipos_Sub")
        << subGroup("Fill_TClientes_Sub", "tbClientes_Tipos_Sub")
        << subGroup("Fill_TFornecedores_Sub", "tbFornecedores_Tipos_Sub")
        << subGroup("Fill_TEntidades_Sub", "tbEntidades_Custos_Tipos_Sub")
        << subGroup("Fill_Associados_Sub", "tbAssociados_Tipos_Sub");
    // Commercial catalogues.
    out << simple("Fill_Bancos", "tbContas_Bancarias_Bancos", "banco_id", "Bancos", 6000, true)
        << simple("Fill_Contas_Bancarias_Tipos", "tbContas_Bancarias_Tipos", "tipo_id", "Tipo de Conta Bancária", 6000, true);
    ListShape modos = simple("Fill_Modos_Pagamento", "tbModos_Pagamento", "modo_pagamento_id", "Modo de Pagamento", 5000, false);
    modos.predefIcon = true;
    // Ordered by the number of days instead of the description, so that the terms run from
    // shortest to longest.
    ListShape condicoes = simple("Fill_Condicoes_Pagamento", "tbCondicoes_Pagamento", "cond_pag_id", "Modo de Pagamento", 5000,
                                false, "no_dias");
    condicoes.columns << col("Nº Dias", 1500, "no_dias");
    condicoes.predefIcon = true;
    ListShape familias = simple("Fill_Familias", "tbProdutos_Familias", "familia_id", "Familia", 5000, false);
    familias.treeNode = QStringLiteral("t_familias");
    // Written out because subGroup fixes the columns tipo_id and subtipo_id, while this table uses
    // familia_id and subfamilia_id.
    ListShape sub;
    sub.name = QStringLiteral("Fill_Sub_Familias");
    sub.sql = QStringLiteral("SELECT * FROM tbProdutos_Subfamilias WHERE familia_id = ? ORDER BY descrit");
    sub.argIsParameter = true;
    sub.idField = QStringLiteral("subfamilia_id");
    sub.columns = {col("Nº Série", 1000, "subfamilia_id"), col("Sub-Familia", 5000, "descrit")};
    out << modos << condicoes << familias << sub
        << simple("Fill_Tipos_Retorno", "tbEncomendas_Estados", "estado_id", "Tipo de Retorno", 5000, false, "estado_id")
        << simple("Fill_Tipos_Custos_Grupos", "tbCustos_Tipos_Grupos", "grupo_id", "Grupo", 5000, false);
    // Document counters: the counter's name in the id's place.
    ListShape counters;
    counters.name = QStringLiteral("Fill_Contadores_Docs");
    // recibo_no_copias does not end in "no", so it needs a condition of its own.
    counters.sql = QStringLiteral("SELECT * FROM tbContadores WHERE nome LIKE '%_no' OR nome = 'recibo_no_copias' ORDER BY nome");
    counters.idField = QStringLiteral("nome");
    counters.columns = {col("Descrição", 4000, "nome"), col("Contador", 2000, "contador")};
    counters.skipNullField = QStringLiteral("nome");
    out << counters;
    // Cost centres and their groups.
    ListShape centros;
    centros.name = QStringLiteral("Fill_Centros_Custo");
    // The left join keeps centres that have no group; their grupo is Null and shows as a blank.
    // Both tables have a descrit column, so the group's is renamed and the order names the
    // centre's.
    centros.sql = QStringLiteral("SELECT c.*, g.descrit AS grupo FROM tbCentros_Custo c LEFT JOIN tbCentros_Custo_Grupos g"
                                 " ON g.grupo_id = c.grupo_id ORDER BY c.descrit");
    centros.idField = QStringLiteral("centro_id");
    centros.columns = {col("ID", 1000, "centro_id", CellKind::Whole), col("Código", 1000, "codigo", CellKind::Text),
                       col("Centro de Custo", 5000, "descrit", CellKind::Text), col("Grupo", 2500, "grupo", CellKind::Text),
                       col("Validade Inicio", 1400, "validade_inicio", CellKind::Date),
                       col("Validade Fim", 1400, "validade_fim", CellKind::Date)};
    centros.predefIcon = true;
    // Here the argument is the id of the row to select, not a query parameter; 0 selects nothing.
    centros.selectArgument = true;
    ListShape centrosGrupos;
    centrosGrupos.name = QStringLiteral("Fill_Centros_Custo_Grupos");
    centrosGrupos.sql = QStringLiteral("SELECT * FROM tbCentros_Custo_Grupos ORDER BY descrit");
    centrosGrupos.idField = QStringLiteral("grupo_id");
    centrosGrupos.columns = {col("Código", 1000, "grupo_id", CellKind::Text), col("Descrição", 5000, "descrit", CellKind::Text),
                             col("Referência", 2500, "codigo", CellKind::Text)};
    centrosGrupos.selectArgument = true;
    out << centros << centrosGrupos;
    return out;
}

// Callers outside this function hold g_lock. The built-in shapes go in on the first call, so
// whatever is registered later replaces them by name.
Registry& registry()
{
    static Registry r = [] {
        Registry x;
        for (const ListShape& l : builtInShapes()) {
            x.shapes.insert(l.name, l);
            // The shape is captured by copy, because the list that l refers to is gone once the
            // loop ends.
            x.fillers.insert(l.name, [l](FillContext& ctx, qint32 arg) { ListFillers::FillByPattern(ctx, l, arg); });
        }
        return x;
    }();
    return r;
}

QMutex g_lock;

} // namespace

void ListFillers::Register(const QString& name, Filler filler)
{
    QMutexLocker lock(&g_lock);
    registry().fillers.insert(name, std::move(filler));
}

// Replaces the shape and its filler under one lock, so no reader sees the new shape with the old
// filler.
void ListFillers::RegisterShape(const ListShape& shape)
{
    QMutexLocker lock(&g_lock);
    registry().shapes.insert(shape.name, shape);
    registry().fillers.insert(shape.name, [shape](FillContext& ctx, qint32 arg) { FillByPattern(ctx, shape, arg); });
}

// The shapes come from a hash, so their order means nothing.
QList<ListShape> ListFillers::Shapes()
{
    QMutexLocker lock(&g_lock);
    return registry().shapes.values();
}

// Returns a copy, which the caller runs after the lock is released, so a filler may itself use the
// registry. An unknown name gives a default-constructed Filler; test for that before calling it.
Filler ListFillers::Find(const QString& name)
{
    QMutexLocker lock(&g_lock);
    return registry().fillers.value(name);
}

bool ListFillers::Exists(const QString& name)
{
    QMutexLocker lock(&g_lock);
    return registry().fillers.contains(name);
}

// Runs one shape from start to end. The shape must have at least one column, since the first one
// supplies the row's own text.
void ListFillers::FillByPattern(FillContext& ctx, const ListShape& shape, qint32 arg)
{
    if (ctx.testConnection)
        ctx.testConnection();
    ctx.list.Clear();
    for (const ColumnShape& c : shape.columns)
        ctx.list.AddColumn(c.caption, c.width, c.align);
    // Old child nodes go before new ones are added, or a second fill would meet its own nodes. The
    // "#" keeps the parent node itself out of the match.
    if (!shape.treeNode.isEmpty())
        ctx.tree.RemoveNodesWithPrefix(shape.treeNode + QLatin1Char('#'));
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(shape.sql, shape.argIsParameter ? QVariantList{arg} : QVariantList{});
    // The list has been cleared and given its columns by now, so a failed query leaves headings
    // without rows.
    if (!rs) {
        ReportFillError(shape.name, ctx.c);
        return;
    }
    QString selectedKey;
    for (; !rs->EOF_(); rs->MoveNext()) {
        // A row skipped here gets no tree node either.
        if (!shape.skipNullField.isEmpty() && qv::IsEmptyOrNull(rs->Value(shape.skipNullField)))
            continue;
        const QVariant id = rs->Value(shape.idField);
        const QString idText = modData::ValueText(id);
        ListRow row;
        // Id 12 gives the row key "#12", and below, under t_familias, the node key
        // "t_familias#12", which FindSubKey can split again.
        row.key = QLatin1Char('#') + idText;
        row.text = cellText(rs->Value(shape.columns.constFirst().field), shape.columns.constFirst().kind);
        // A raw first column shows the same id text that the key is made of, even if its field is
        // another column.
        if (shape.columns.constFirst().kind == CellKind::Raw)
            row.text = idText;
        if (shape.predefIcon) {
            // A shape with predefIcon needs a query that returns the predef column.
            const QVariant p = rs->Value(QStringLiteral("predef"));
            row.icon = qv::IsNonZero(p) ? 6 : 3;
        }
        for (int i = 1; i < shape.columns.size(); ++i)
            row.subItems << cellText(rs->Value(shape.columns.at(i).field), shape.columns.at(i).kind);
        ctx.list.AddRow(row);
        if (shape.selectArgument && arg != 0 && id.toLongLong() == arg)
            selectedKey = row.key;
        if (!shape.treeNode.isEmpty()) {
            const QVariant caption = rs->Value(shape.treeCaptionField);
            ctx.tree.AddNode(shape.treeNode, shape.treeNode + QLatin1Char('#') + idText,
                             qv::IsEmptyOrNull(caption) ? QStringLiteral("  ") : modData::ValueText(caption), 2);
        }
    }
    // The row is looked up only after the loop, when all rows are in the list. No match gives a
    // negative index, and the current row is then left alone.
    const int selected = selectedKey.isEmpty() ? -1 : ctx.list.FindKey(selectedKey);
    if (selected >= 0) {
        ctx.list.SetCurrentRow(selected);
        if (ctx.scrollTo)
            ctx.scrollTo(selected);
    }
}

} // namespace qv::console
