/*
 * Turns a search definition into what a printed list needs: one SQL statement for the rows and a
 * positioned set of columns. Both functions first read the user's own rows and turn to the
 * definition's only when the user has none. They share no state, so either can be called first. A
 * failed read ends the work and hands back the connection's last error text.
 */
#include "reportquery.h"
#include "listquery.h"
#include "qvvariant.h"
#include "sqltext.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::finder {

// The condition goes in through GetValid, which repeats it after each UNION part, and the sort is
// appended afterwards. Sorting text added to base earlier would end up in front of the condition
// and break the statement.
bool BuildReportStatement(qv::db::Connection& c, int pesquisaId, const QString& tableName, const QString& user,
                          const QString& strWhere, const QString& forcedWhere, QString* command, QString* error)
{
    bool ok = true;
    const SearchTable table = ReadSearchTable(c, pesquisaId, tableName, &ok);
    QString base;
    QString order;
    if (table.found) {
        base = table.sql;
        TSelect(base);
        order = QStringLiteral(" ORDER BY ");
    }
    qv::db::RecordsetPtr orderRows = c.OpenRecordset(
        QStringLiteral("SELECT descrit FROM tbPesquisas_Print_Order_UserDefaults WHERE pesquisa_id = ? AND user_descrit = ? ORDER BY id"),
        {pesquisaId, user});
    // Only an open, empty result leads to the definition's order; a failed read of the user's
    // order falls through to the error return below.
    if (orderRows && orderRows->IsOpen() && orderRows->EOF_())
        orderRows = c.OpenRecordset(QStringLiteral("SELECT descrit FROM tbPesquisas_Print_Order WHERE pesquisa_id = ? ORDER BY id"),
                                    {pesquisaId});
    if (!orderRows || !orderRows->IsOpen()) {
        *error = c.LastErrorText();
        return false;
    }
    if (orderRows->EOF_())
        order.clear();
    for (; !orderRows->EOF_(); orderRows->MoveNext()) {
        const QString expression = GetCalcField(orderRows->Value(0).toString(), base);
        // " ORDER BY " is exactly 10 characters long, so a greater length means an expression is
        // already there and a comma is due.
        if (order.length() > 10)
            order += QLatin1Char(',');
        order += expression;
    }
    *command = GetValid(base, BuildWhere(strWhere, forcedWhere)) + order;
    return true;
}

ReportColumns ReadReportColumns(qv::db::Connection& c, int pesquisaId, const QString& user)
{
    ReportColumns r;
    // %1 takes the layout table and %2 an extra condition. The first parameter feeds the join on
    // the user's widths, so the user is bound even when the layout itself is the definition's and
    // %2 is empty.
    const QString columns = QStringLiteral(
        "SELECT p.descrit, f.caption, f.format, f.align, f.width_print, u.width_print AS width_print_user "
        "FROM %1 p LEFT JOIN tbPesquisas_Fields f ON f.pesquisa_id = p.pesquisa_id AND f.name = p.descrit "
        "LEFT JOIN tbPesquisas_Fields_UserDefaults u ON u.pesquisa_id = p.pesquisa_id AND u.name = p.descrit AND u.user_descrit = ? "
        "WHERE p.pesquisa_id = ?%2 ORDER BY p.id");
    qv::db::RecordsetPtr cols = c.OpenRecordset(columns.arg(QStringLiteral("tbPesquisas_Print_UserDefaults"),
                                                            QStringLiteral(" AND p.user_descrit = ?")),
                                                {user, pesquisaId, user});
    if (cols && cols->IsOpen() && cols->EOF_())
        cols = c.OpenRecordset(columns.arg(QStringLiteral("tbPesquisas_Print"), QString()), {user, pesquisaId});
    if (!cols || !cols->IsOpen()) {
        r.failure = ReportColumns::Failure::Read;
        r.kind = qv::Outcome::Kind::Failed;
        r.message = c.LastErrorText();
        return r;
    }
    const PolicyCheck holds = DatabasePolicyCheck(c);
    int left = 0;
    int k = 0;
    for (; !cols->EOF_(); cols->MoveNext()) {
        const QVariant descrit = cols->Value(QStringLiteral("descrit"));
        // Withheld columns are dropped before k is raised, so they take neither a number nor room
        // on the page, and the printed numbers stay consecutive.
        if (!qv::IsEmptyOrNull(descrit) && FieldWithheld(descrit.toString(), user, holds, false))
            continue;
        // With the limit at 14, the fifteenth column that is not withheld ends the read.
        if (++k > ReportMaxColumns) {
            r.failure = ReportColumns::Failure::TooMany;
            r.kind = qv::Outcome::Kind::Failed;
            r.message = QStringLiteral("A impressão tem mais de %1 colunas e não pode ser feita. "
                                       "Retire colunas em \"Editar layout de impressão\".").arg(ReportMaxColumns);
            return r;
        }
        const QVariant caption = cols->Value(QStringLiteral("caption"));
        const QVariant align = cols->Value(QStringLiteral("align"));
        QVariant width = cols->Value(QStringLiteral("width_print_user"));
        if (qv::IsEmptyOrNull(width))
            width = cols->Value(QStringLiteral("width_print"));
        // The LEFT JOIN yields Null here when the layout names a field the definition no longer
        // has, which is why a removed field is reported in this branch.
        if (qv::IsEmptyOrNull(caption) || qv::IsEmptyOrNull(width) || qv::IsEmptyOrNull(align)) {
            r.failure = ReportColumns::Failure::NullValue;
            r.kind = qv::Outcome::Kind::Failed;
            r.message = QStringLiteral("A impressão não pode ser feita: a coluna \"%1\" não tem um campo da pesquisa com "
                                       "legenda, largura de impressão e alinhamento (o campo foi removido ou falta-lhe um "
                                       "destes valores). Corrija as colunas em \"Editar layout de impressão\".")
                              .arg(qv::TextOrEmpty(descrit));
            return r;
        }
        ReportColumn col;
        col.k = k;
        col.caption = caption.toString();
        col.left = left;
        col.width = int(qv::ToLongHalfEven(width.toDouble()));
        col.align = align.toInt();
        col.field = descrit.toString();
        const QVariant format = cols->Value(QStringLiteral("format"));
        col.format = qv::TextOrEmpty(format);
        r.columns.append(col);
        // Each column starts where the previous one ends: widths 1000, 1500 and 800 give left
        // edges 0, 1000 and 2500.
        left += col.width;
    }
    return r;
}

} // namespace qv::finder
