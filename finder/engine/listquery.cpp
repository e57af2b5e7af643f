/*
 * Turns the stored definition of a search into what its list needs: one SQL statement, the columns
 * and the row-icon conditions. AssembleListStatement reads the table row and the sort rows, then
 * has BuildWhere, BuildOrderBy and BuildListStatement join them with the caller's criteria.
 * ReadListColumns and ReadConditions read the rest independently of it and report through ok and
 * error, while the statement carries its failure in its own outcome. Sort and column rows come
 * from the user's own set when it has any, otherwise from the set shared by the search. Nothing is
 * kept between calls.
 */
#include "listquery.h"
#include "modcheckpermissions.h"
#include "qvvariant.h"
#include "sqltext.h"
#include "values.h"
#include "vbruntime.h"
#include <QDateTime>

namespace qv::finder {

PolicyCheck DatabasePolicyCheck(qv::db::Connection& c)
{
    // The returned function holds a reference to the connection, so the connection must outlive
    // every copy of it.
    return [&c](const QString& user, const QString& code) { return modCheckPermissions::CheckSecurityPolicy(c, user, code); };
}

// True means leave the field out: holding the policy code is what withholds it, not what grants
// it. Without a check function no field is withheld.
bool FieldWithheld(const QString& field, const QString& user, const PolicyCheck& holds, bool searchField)
{
    if (!holds)
        return false;
    // Both names on a line share one code, so holding "#0060" withholds comissao_m and
    // comissao_m_perc together. The comparison is exact, including case.
    static const struct {
        const char* a;
        const char* b;
        const char* code;
    } commission[] = {{"comissao", "comissao_perc", "#0063"},
                      {"comissao_m", "comissao_m_perc", "#0060"},
                      {"comissao_c", "comissao_c_perc", "#0061"},
                      {"comissao_cr", "comissao_cr_perc", "#0062"}};
    for (const auto& line : commission)
        if (field == QLatin1String(line.a) || field == QLatin1String(line.b))
            return holds(user, QLatin1String(line.code));
    // Either code is enough, and the second is looked up only when the first is not held.
    if (searchField
        && (field == QLatin1String("executivo_id") || field == QLatin1String("comercial_id")
            || field == QLatin1String("origem_id")))
        return holds(user, QStringLiteral("#0065")) || holds(user, QStringLiteral("#0056"));
    return false;
}

QString BuildOrderBy(const QStringList& sortExpressions, const QString& orderByCommand)
{
    // The text stays empty when there is nothing to sort by, so the caller can append it
    // unconditionally.
    QString order;
    if (!sortExpressions.isEmpty())
        order = QStringLiteral(" ORDER BY ") + sortExpressions.join(QLatin1Char(','));
    if (!orderByCommand.trimmed().isEmpty()) {
        if (order.trimmed().isEmpty())
            order = QStringLiteral(" ORDER BY ") + orderByCommand;
        else if (!order.contains(orderByCommand, Qt::CaseInsensitive))
            order = order.left(10) + QLatin1Char(' ') + orderByCommand + QStringLiteral(", ") + order.mid(10);
    }
    return order;
}

QString BuildWhere(const QString& strWhere, const QString& forcedWhere)
{
    // The trimmed text only decides whether a part counts; the part itself is inserted untrimmed.
    const bool w = !strWhere.trimmed().isEmpty();
    const bool f = !forcedWhere.trimmed().isEmpty();
    if (w && f)
        return QStringLiteral(" WHERE (") + strWhere + QStringLiteral(") AND (") + forcedWhere + QStringLiteral(")");
    if (w)
        return QStringLiteral(" WHERE (") + strWhere + QStringLiteral(") ");
    if (f)
        return QStringLiteral(" WHERE (") + forcedWhere + QStringLiteral(")");
    return QString();
}

QString BuildListStatement(const QString& tableStatement, const QString& where, const QString& orderBy)
{
    // The order text is either empty or starts with its own space, so it can follow the filtered
    // statement directly.
    return GetValid(tableStatement, where) + orderBy;
}

SearchTable ReadSearchTable(qv::db::Connection& c, int pesquisaId, const QString& name, bool* ok)
{
    SearchTable t;
    auto rs = c.OpenRecordset(
        QStringLiteral("SELECT * FROM tbPesquisas_Tables WHERE pesquisa_id = ? AND name = ?"),
        {pesquisaId, qv::VbTrim(name)});
    // Only a query that could not be opened clears ok; a search without a matching row leaves ok
    // true and found false.
    if (ok)
        *ok = bool(rs);
    if (!rs || rs->EOF_())
        return t;
    t.found = true;
    t.id = rs->Value(QStringLiteral("id")).toInt();
    t.name = ConvertNullToString(rs->Value(QStringLiteral("name")));
    t.sql = ConvertNullToString(rs->Value(QStringLiteral("sql_descrit")));
    return t;
}

namespace {
QString errorOf(qv::db::Connection& c)
{
    const QString e = c.LastErrorText();
    // The fallback text keeps a failure from reaching the user with an empty message.
    return e.isEmpty() ? QStringLiteral("Erro na base de dados.") : e;
}
} // namespace

ListStatement AssembleListStatement(qv::db::Connection& c, const ListRequest& r)
{
    ListStatement out;
    bool ok = false;
    const SearchTable table = ReadSearchTable(c, r.pesquisaId, r.tableName, &ok);
    if (!ok) {
        out.kind = qv::Outcome::Kind::Failed;
        out.message = errorOf(c);
        return out;
    }
    QString tableSql, tableName;
    if (table.found && !table.sql.isEmpty()) { // a Null sql_descrit leaves both empty
        tableSql = table.sql;
        tableName = table.name;
    }
    auto sort = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_List_Order_UserDefaults WHERE "
                                               "pesquisa_id = ? AND user_descrit = ? ORDER BY id"),
                                {r.pesquisaId, r.user});
    // Only an opened but empty result falls back to the shared order. A failed query stays null
    // and is reported below, instead of being taken for a user without sort rows.
    if (sort && sort->EOF_())
        sort = c.OpenRecordset(
            QStringLiteral("SELECT * FROM tbPesquisas_List_Order WHERE pesquisa_id = ? ORDER BY id"),
            {r.pesquisaId});
    if (!sort) {
        out.kind = qv::Outcome::Kind::Failed;
        out.message = errorOf(c);
        return out;
    }
    QStringList terms;
    for (; !sort->EOF_(); sort->MoveNext()) {
        const QVariant d = sort->Value(QStringLiteral("descrit"));
        // One sort row without a field stops the whole listing rather than being skipped, and the
        // message tells the user where to correct it.
        if (qv::IsEmptyOrNull(d)) {
            out.kind = qv::Outcome::Kind::Failed;
            out.message = QStringLiteral("A ordenação da lista tem uma linha sem campo: corrija-a em \"Editar layout das colunas\".");
            return out;
        }
        if (tableSql.isEmpty()) {
            GetCalcField(d.toString(), tableSql); // tells the user no statement is defined
            out.kind = qv::Outcome::Kind::Failed;
            out.message = QStringLiteral("Não foi definido um command SQL para a determinação da string de retorno.");
            return out;
        }
        // Each sort field is resolved against the table's statement, so the terms hold what
        // GetCalcField returns and not the bare field name.
        terms << GetCalcField(d.toString(), tableSql);
    }
    // Reached with an empty statement only when there were no sort rows, since the loop above
    // returns at its first row in that case.
    if (tableSql.isEmpty()) {
        out.kind = qv::Outcome::Kind::Failed;
        out.message = QStringLiteral("Não foi definido um command SQL para a pesquisa.");
        return out;
    }
    out.sql = BuildListStatement(tableSql, BuildWhere(r.strWhere, r.forcedWhere),
                                 BuildOrderBy(terms, r.orderByCommand));
    out.tableName = tableName;
    return out;
}

QVector<ListColumn> ReadListColumns(qv::db::Connection& c, int pesquisaId, const QString& user,
                                    const PolicyCheck& holds, bool* ok, QString* error)
{
    QVector<ListColumn> cols;
    // Starts as false so that each early return reports failure; it turns true only after the last
    // row.
    if (ok)
        *ok = false;
    auto query = [&](const QString& t, bool byUser) {
        QString sql = QStringLiteral("SELECT %1.*, tbPesquisas_Fields.caption, tbPesquisas_Fields.align, "
                                     "tbPesquisas_Fields.format, tbPesquisas_Fields.width, "
                                     "tbPesquisas_Fields_UserDefaults.width as width_user FROM %1 "
                                     "LEFT JOIN tbPesquisas_Fields ON %1.pesquisa_id = tbPesquisas_Fields.pesquisa_id "
                                     "AND %1.descrit = tbPesquisas_Fields.name "
                                     "LEFT JOIN tbPesquisas_Fields_UserDefaults ON %1.pesquisa_id = "
                                     "tbPesquisas_Fields_UserDefaults.pesquisa_id AND %1.descrit = "
                                     "tbPesquisas_Fields_UserDefaults.name AND "
                                     "tbPesquisas_Fields_UserDefaults.user_descrit = ? WHERE %1.pesquisa_id = ?")
                          .arg(t);
        // The values follow the order of the question marks in the text: the user in the join
        // comes before the search id in WHERE, and the optional user filter comes last.
        QVariantList params{user, pesquisaId};
        if (byUser) {
            sql += QStringLiteral(" AND %1.user_descrit = ?").arg(t);
            params << user;
        }
        sql += QStringLiteral(" ORDER BY %1.id").arg(t);
        return c.OpenRecordset(sql, params);
    };
    auto rs = query(QStringLiteral("tbPesquisas_List_UserDefaults"), true);
    if (rs && rs->EOF_())
        rs = query(QStringLiteral("tbPesquisas_List"), false);
    if (!rs) {
        if (error)
            *error = errorOf(c);
        return cols;
    }
    int withheld = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant descrit = rs->Value(QStringLiteral("descrit"));
        // A row without a field name is skipped without counting as withheld, so later positions
        // do not move up for it.
        if (qv::IsEmptyOrNull(descrit))
            continue;
        // A withheld column is left out; the columns after it close the gap.
        if (FieldWithheld(descrit.toString(), user, holds, false)) {
            ++withheld;
            continue;
        }
        ListColumn col;
        // With ids 1, 2 and 3 and the second withheld, the third column gets position 3 - 1 = 2.
        // This relies on the rows arriving in id order.
        col.position = rs->Value(QStringLiteral("id")).toInt() - withheld;
        col.field = descrit.toString();
        col.caption = ConvertNullToString(rs->Value(QStringLiteral("caption")));
        const QVariant wu = rs->Value(QStringLiteral("width_user"));
        bool good1 = true, good2 = true;
        // The user's width wins over the field's own, which is used when the user has none stored.
        const QString w = ConvertNullToLong(qv::NullAs(wu, rs->Value(QStringLiteral("width"))), &good1);
        const QString a = ConvertNullToLong(rs->Value(QStringLiteral("align")), &good2);
        if (!good1 || !good2) {
            if (error)
                *error = QStringLiteral("Type mismatch");
            // The columns read so far are returned with ok still false, so a caller must test ok
            // before using them.
            return cols;
        }
        col.width = w.toInt();
        col.align = a.toInt();
        col.format = ConvertNullToString(rs->Value(QStringLiteral("format")));
        cols.append(col);
    }
    if (ok)
        *ok = true;
    return cols;
}

QVariant ConditionValue(const QString& type, const QVariant& valor, bool* ok)
{
    if (ok)
        *ok = true;
    auto fail = [&] {
        if (ok)
            *ok = false;
        return QVariant();
    };
    if (type == QLatin1String("Long")) {
        // Empty, Null and non-numeric values are refused here, so a condition cannot silently
        // become a comparison with 0.
        if (qv::IsEmptyOrNull(valor) || !qv::IsNumeric(valor))
            return fail();
        return QVariant(qint32(qv::ToLongHalfEven(qv::ToDouble(valor))));
    }
    if (type == QLatin1String("String")) {
        // Only Null is refused: an empty text is a legitimate value to compare with.
        if (qv::IsNull(valor))
            return fail();
        return QVariant(valor.toString());
    }
    if (type == QLatin1String("Date")) {
        const QDateTime dt = qv::ToDate(valor);
        if (!dt.isValid())
            return fail();
        return QVariant(dt);
    }
    if (type == QLatin1String("Single")) {
        if (qv::IsEmptyOrNull(valor) || !qv::IsNumeric(valor))
            return fail();
        return QVariant(float(qv::ToDouble(valor)));
    }
    // A type name not listed above passes the value through unchanged, Null included, and leaves
    // ok true.
    return valor;
}

QVector<ListCondition> ReadConditions(qv::db::Connection& c, int pesquisaId, bool* ok, QString* error)
{
    QVector<ListCondition> out;
    if (ok)
        *ok = false;
    auto rs = c.OpenRecordset(
        QStringLiteral("SELECT * FROM tbPesquisas_Conditions WHERE pesquisa_id = ? ORDER BY image_id"), {pesquisaId});
    if (!rs) {
        if (error)
            *error = errorOf(c);
        return out;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        bool good = true;
        ListCondition cond;
        cond.field = ConvertNullToString(rs->Value(QStringLiteral("field")));
        cond.value = ConditionValue(ConvertNullToString(rs->Value(QStringLiteral("type"))),
                                    rs->Value(QStringLiteral("valor")), &good);
        cond.imageId = rs->Value(QStringLiteral("image_id")).toInt();
        if (!good) {
            if (error)
                *error = QStringLiteral("Type mismatch");
            // One value that cannot be converted ends the reading; the conditions before it are
            // returned, but ok stays false.
            return out;
        }
        out.append(cond);
    }
    if (ok)
        *ok = true;
    return out;
}

} // namespace qv::finder
