#pragma once
/** @file The list query: the chosen table's statement, the criteria and forced restriction, and the order,
 *  joined into one statement; plus the definition rows a listing reads (columns, conditions). */
#include "connection.h"
#include "outcome.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace qv::finder {

/** Policy check: true when the user holds the policy code (CheckSecurityPolicy). */
using PolicyCheck = std::function<bool(const QString& user, const QString& code)>;
/** CheckSecurityPolicy over tbSecurityPolicies on a connection (false on error). */
PolicyCheck DatabasePolicyCheck(qv::db::Connection& c);

/** " ORDER BY " + sort expressions joined by "," ("" when none), then the clicked column put first unless
 *  it already occurs (case-insensitive) anywhere in the text. */
QString BuildOrderBy(const QStringList& sortExpressions, const QString& orderByCommand);
/** The WHERE text from strWhere and PForcedWhere (each tested trimmed): "", " WHERE (f)", " WHERE (w) ",
 *  " WHERE (w) AND (f)". */
QString BuildWhere(const QString& strWhere, const QString& forcedWhere);
/** GetValid(tableStatement, where) + orderBy. */
QString BuildListStatement(const QString& tableStatement, const QString& where, const QString& orderBy);

/** One row of tbPesquisas_Tables. */
struct SearchTable {
    int id = 0;
    QString name;
    QString sql;       ///< sql_descrit ("" when Null)
    bool found = false;
};
/** The row of the search whose name equals the text (table combo). */
SearchTable ReadSearchTable(qv::db::Connection& c, int pesquisaId, const QString& name, bool* ok = nullptr);

/** What one listing needs of the definition. */
struct ListRequest {
    int pesquisaId = 0;
    QString tableName;       ///< Combo5 text
    QString user;            ///< user_descrit (trimmed login)
    QString strWhere;
    QString forcedWhere;
    QString orderByCommand;  ///< clicked column field, or ""
};
/** Done with the statement, or failed with the error's description. */
struct ListStatement : qv::Outcome {
    QString sql;             ///< the complete statement (LastSQL)
    QString tableName;       ///< the table row's name (LastTable); "" when none
};
/** Steps 2-7 of a listing: reads the table row and the sort rows (the user's, else the definition's). */
ListStatement AssembleListStatement(qv::db::Connection& c, const ListRequest& r);

/** A list column as the listing hands it to Lista::EditHeader. */
struct ListColumn {
    int position = 0;       ///< tbPesquisas_List(.._UserDefaults).id
    QString field;          ///< descrit
    QString caption;
    int width = 0;          ///< width_user when not Null, else the field's width; twips
    int align = 0;
    QString format;
};
/** Column rows (the user's, else the definition's), policy-gated, in id order. */
QVector<ListColumn> ReadListColumns(qv::db::Connection& c, int pesquisaId, const QString& user,
                                    const PolicyCheck& holds, bool* ok = nullptr, QString* error = nullptr);

/** A row-icon condition, value converted by its type ("Long", "String", "Date", "Single", other). */
struct ListCondition {
    QString field;
    QVariant value;
    int imageId = 0;
};
QVector<ListCondition> ReadConditions(qv::db::Connection& c, int pesquisaId, bool* ok = nullptr,
                                      QString* error = nullptr);
/** A condition value read by its type name; *ok=false when it cannot be (Null included for typed ones). */
QVariant ConditionValue(const QString& type, const QVariant& valor, bool* ok = nullptr);

/** Commission fields withheld by policy code: the code for a field name, "" when none. Columns use the
 *  four commission codes; search fields also withhold executivo_id/comercial_id/origem_id ("#0065","#0056"). */
bool FieldWithheld(const QString& field, const QString& user, const PolicyCheck& holds, bool searchField);

} // namespace qv::finder
