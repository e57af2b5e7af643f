/*
 * Lists, creates, loads, checks, saves and removes the cost types in tbCustos_Tipos. A new type
 * starts as a blank row from CreateBlankCostType, LoadCostType reads a row into a CostType, and
 * SaveCostType writes it back with an UPDATE only, so the row must exist before it is saved.
 * SaveCostType runs CheckCostType before it opens its transaction. FillTiposCustos then either
 * rebuilds the list or refreshes the one row whose id it is given.
 */
#include "costtypes.h"
#include "consolelistmodel.h"
#include "listfillers.h"
#include "moddata.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "tablerows.h"
#include "vbruntime.h"

namespace qv::catalogs {

namespace {
const QString Title = QStringLiteral("Tipos de Custos");

// The left joins keep a cost type in the list even if it has no group or VAT rate; those cells are
// then blank. Callers append their own WHERE or ORDER BY, so the text ends after the last join.
const QString ListSql = QStringLiteral(
    "SELECT tbCustos_Tipos.*, tbCustos_Tipos_Grupos.descrit AS grupo, vwTaxas_Iva.descrit2 AS iva_descrit FROM tbCustos_Tipos "
    "LEFT JOIN tbCustos_Tipos_Grupos ON tbCustos_Tipos.grupo_id = tbCustos_Tipos_Grupos.grupo_id "
    "LEFT JOIN vwTaxas_Iva ON tbCustos_Tipos.iva_id = vwTaxas_Iva.iva_id");

// Gives the seven cells after the serial number, in the order of the headings set in
// FillTiposCustos. The full fill and the refresh of one row both use it, so a column added in one
// place needs its counterpart in the other.
QStringList cells(const qv::db::RecordsetPtr& rs)
{
    const auto text = [&rs](const char* f) {
        const QVariant v = rs->Value(QLatin1String(f));
        return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : modData::ValueText(v);
    };
    const auto date = [&rs](const char* f) {
        const QVariant v = rs->Value(QLatin1String(f));
        return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : qv::Format(v, QStringLiteral("dd-mm-yyyy"));
    };
    // Stored as a fraction and shown as a percentage: 0.5 appears as 50%, and 1 as 100%.
    const QVariant perc = rs->Value(QStringLiteral("perc_iva_dedutivel"));
    return {text("codigo"), text("descrit"), text("grupo"), text("iva_descrit"),
            qv::IsEmptyOrNull(perc) ? QStringLiteral("  ") : qv::Format(perc, QStringLiteral("0.00%")), date("validade_inicio"),
            date("validade_fim")};
}
} // namespace

void FillTiposCustos(qv::console::FillContext& ctx, qint32 id)
{
    if (ctx.testConnection)
        ctx.testConnection();
    // An id other than 0 refreshes that row alone and leaves the rest of the list, its order and
    // its selection untouched; 0 rebuilds everything.
    if (id != 0) {
        qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(ListSql + QStringLiteral(" WHERE tbCustos_Tipos.custo_tipo_id = ?"), {id});
        if (!rs) {
            qv::console::ReportFillError(QStringLiteral("Fill_Tipos_Custos"), ctx.c.LastErrorText());
            return;
        }
        // The row no longer exists in the database, so there is nothing to copy and the list is
        // left as it is.
        if (rs->EOF_())
            return;
        const int row = ctx.list.FindKey(QLatin1Char('#') + QString::number(id));
        // The record exists but its key is not in the list, for instance because the type was
        // created after the last full fill. This is reported and no row is added.
        if (row < 0) {
            qv::console::ReportFillError(QStringLiteral("Fill_Tipos_Custos"), QStringLiteral("O tipo de custo %1 não está na lista.").arg(id));
            return;
        }
        const QStringList c = cells(rs);
        // Column 0 holds the serial number, which does not change, so cell 0 (codigo) goes to
        // column 1 and cell 6 (validade_fim) to column 7.
        for (int i = 0; i < c.size(); ++i)
            ctx.list.SetCell(row, i + 1, c.at(i));
        return;
    }
    ctx.list.Clear();
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 600);
    ctx.list.AddColumn(QStringLiteral("Código"), 800);
    ctx.list.AddColumn(QStringLiteral("Descrição"), 2800);
    ctx.list.AddColumn(QStringLiteral("Grupo"), 1500);
    ctx.list.AddColumn(QStringLiteral("IVA"), 1300);
    ctx.list.AddColumn(QStringLiteral("IVA(%) Dedutível"), 800, Qt::AlignRight);
    ctx.list.AddColumn(QStringLiteral("Validade - Inicio"), 1100);
    ctx.list.AddColumn(QStringLiteral("Validade - Fim"), 1100);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(ListSql + QStringLiteral(" ORDER BY tbCustos_Tipos.descrit"));
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Tipos_Custos"), ctx.c.LastErrorText());
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString key = modData::ValueText(rs->Value(QStringLiteral("custo_tipo_id")));
        ctx.list.AddRow({QLatin1Char('#') + key, key, 3, cells(rs)});
    }
}

// Inserts a row without code, description or group and returns its id for the editor to work on. A
// CostType that still has the empty description or the missing start date is refused by
// CheckCostType, so both must be filled in before the type can be saved.
Outcome CreateBlankCostType(qv::db::Connection& c, const QVariant& ivaId)
{
    qv::db::Transaction t(c);
    if (c.Execute(QStringLiteral("INSERT INTO tbCustos_Tipos (grupo_id, iva_id, perc_iva_dedutivel, validade_inicio, validade_fim) "
                                 "VALUES (NULL, ?, 0, ?, ?)"),
                  {qv::IsEmptyOrNull(ivaId) ? QVariant() : ivaId, qv::NoDate(), QDateTime(QDate(2010, 1, 1), QTime(0, 0))})
        < 0)
        return Outcome::Fail(c.LastErrorText());
    bool ok = false;
    const QVariant last = c.LastIdentity(&ok);
    // Without a usable id the caller could not find the new row, so this returns before the
    // commit.
    if (!ok || qv::IsEmptyOrNull(last))
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(last.toLongLong());
}

// Returns nothing in two cases that the caller can tell apart by error: a failed query sets it,
// while a missing row leaves it unchanged. It should therefore be empty before the call.
std::optional<CostType> LoadCostType(qv::db::Connection& c, qint32 id, QString* error)
{
    qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbCustos_Tipos WHERE custo_tipo_id = ?"), {id});
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return std::nullopt;
    }
    if (rs->EOF_())
        return std::nullopt;
    const auto date = [&rs](const char* f) {
        const QVariant v = rs->Value(QLatin1String(f));
        // A Null or unreadable date becomes NoDate, which CheckCostType later treats as not filled
        // in.
        return qv::IsEmptyOrNull(v) || !qv::IsDate(v) ? qv::NoDate() : qv::ToDate(v);
    };
    CostType t;
    t.grupo_id = rs->Value(QStringLiteral("grupo_id"));
    t.codigo = modData::ValueText(rs->Value(QStringLiteral("codigo")));
    t.descrit = modData::ValueText(rs->Value(QStringLiteral("descrit")));
    t.iva_id = rs->Value(QStringLiteral("iva_id"));
    const std::optional<qv::Currency> perc = qv::Currency::fromVariant(rs->Value(QStringLiteral("perc_iva_dedutivel")));
    // A percentage that cannot be converted, such as Null, is loaded as empty text and not as 0,
    // so the user has to enter one before saving.
    t.perc = perc ? modData::ValueText(perc->toDouble()) : QString();
    t.validade_inicio = date("validade_inicio");
    t.validade_fim = date("validade_fim");
    return t;
}

// Stops at the first rule that is broken, in the order description, percentage, start date, end
// date. The two dates are checked for presence only and are not compared with each other.
Outcome CheckCostType(const CostType& t)
{
    if (t.descrit.isEmpty())
        return Outcome::Refuse(QStringLiteral("Não é possível gravar as informações sem indicar um descrição para este tipo de custo."), QString(),
                       qv::Mb::Information, Title);
    // Empty or non-numeric text ends up as no value, so it is refused by the same test as a number
    // out of range.
    const std::optional<qv::Currency> f = t.perc.isEmpty() || !qv::IsNumeric(t.perc) ? std::nullopt : qv::ToCurrency(t.perc);
    // The limits are included and the value is a fraction: 0, 0.5 and 1 pass, while 50 is refused
    // although it may be meant as 50%.
    if (!f || *f < qv::Currency() || qv::Currency::fromUnits(1) < *f)
        return Outcome::Refuse(QStringLiteral("Não é possível gravar as informações porque o campo da percentagem de Iva deditível não é válido."), QString(),
                       qv::Mb::Information, Title);
    if (qv::IsNoDate(t.validade_inicio))
        return Outcome::Refuse(QStringLiteral("Não é possível gravar as informações porque o campo da data de inicio de validade não está "
                                      "preenchido."), QString(),
                       qv::Mb::Information, Title);
    if (qv::IsNoDate(t.validade_fim))
        return Outcome::Refuse(QStringLiteral("Não é possível gravar as informações porque o campo da data fim de validade não está preenchido."), QString(),
                       qv::Mb::Information, Title);
    return Outcome();
}

Outcome SaveCostType(qv::db::Connection& c, qint32 id, const CostType& t)
{
    const Outcome check = CheckCostType(t);
    if (!check.done())
        return check;
    qv::db::Transaction tx(c);
    // Comes inside the transaction and ahead of the UPDATE that writes the reference to the group.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbCustos_Tipos_Grupos"), QStringLiteral("grupo_id"), t.grupo_id}}))
        return Outcome::Fail(c.LastErrorText());
    // An empty group or VAT id is stored as Null, not as an empty value. The percentage is
    // converted a second time and dereferenced directly, which relies on CheckCostType having
    // refused any text that does not convert.
    const qint64 rows = c.Execute(
        QStringLiteral("UPDATE tbCustos_Tipos SET grupo_id = ?, descrit = ?, codigo = ?, iva_id = ?, perc_iva_dedutivel = ?, "
                       "validade_inicio = ?, validade_fim = ? WHERE custo_tipo_id = ?"),
        {qv::IsEmptyOrNull(t.grupo_id) ? QVariant() : t.grupo_id, TrimmedOrNull(t.descrit), TrimmedOrNull(t.codigo),
         qv::IsEmptyOrNull(t.iva_id) ? QVariant() : t.iva_id, QVariant::fromValue(*qv::ToCurrency(t.perc)), t.validade_inicio,
         t.validade_fim, id});
    if (rows < 0)
        return Outcome::Fail(c.LastErrorText());
    // No row matched, so the type was deleted after it had been loaded.
    if (rows == 0)
        return Outcome::Refuse(RemovedMeanwhile(), QString(), qv::Mb::Information, Title);
    if (!tx.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

// Deletes at once, without counting the costs that use the type and without a transaction of its
// own; RemoveCostType does both. An id that matches no row still ends as done.
Outcome DeleteCostTypeRow(qv::db::Connection& c, qint32 id)
{
    if (c.Execute(QStringLiteral("DELETE FROM tbCustos_Tipos WHERE custo_tipo_id = ?"), {id}) < 0)
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

Outcome RemoveCostType(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    // The row is held before the dependent costs are counted. With the order reversed, the count
    // could be outdated by the time the row is removed.
    if (!qv::db::ParentLocks::Hold(c, QStringLiteral("tbCustos_Tipos"), QStringLiteral("custo_tipo_id"), id))
        return Outcome::Fail(c.LastErrorText());
    bool ok = false;
    const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) AS no FROM tbCustos WHERE custo_tipo_id = ?"), {id}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    // With 4 costs of this type the message reads "porque existem 4 registos dependentes deste
    // tipo de custo.", and the row stays.
    if (n.toLongLong() != 0)
        return Outcome::Refuse(QStringLiteral("Não é possível remover esta rúbrica porque existem ") + modData::ValueText(n)
                       + QStringLiteral(" registos dependentes deste tipo de custo."));
    if (qv::db::ParentLocks::Remove(c, QStringLiteral("tbCustos_Tipos"), QStringLiteral("custo_tipo_id"), id) < 0)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

} // namespace qv::catalogs
