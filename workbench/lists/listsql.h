#pragma once
/** @file The list statement of the desktop: the list definition, its placeholders, sort text, condition,
 *  date range and the quick find's queries. No widgets; every function takes the connection it reads.
 *  Values that come from outside the definition (Xi, settings, the user name, typed text) enter SQL only
 *  as escaped literals or "?" parameters. */
#include "connection.h"
#include "outcome.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qv::workbench::listsql {

/** A row of tbMenu_Main_Items as the list fill reads it. */
struct ListDefinition {
    bool found = false;
    QVariant pesquisaId; ///< Null when the column is Null
    QString sqlCommand, sqlWhere, sqlOrder, dataField, dataInicio, dataFim, obs;
    bool sqlWhereNull = true;
    QVariant novo, abrir, apagar, imprimir, pesquisa;
    bool hasSecurity = false;
};

/** Reads the definition; *ok false on a database error (description in *error). */
ListDefinition ReadListDefinition(qv::db::Connection& c, long listId, bool* ok, QString* error);

/** A value put into a quoted literal of the definition: each single quote doubled. */
QString QuoteInside(const QString& value);

/** "[Xi]" (exact case) replaced by xi, when xi is not empty. */
QString ResolveXi(const QString& where, const QString& xi);

/** The first "[REG:key,name]" token (any case) resolved with read(key, name); every identical occurrence
 *  is replaced. Returns false (and *error) when the setting is missing (read gives Null). */
using SettingReader = std::function<QVariant(const QString& key, const QString& name)>;
bool ResolveReg(QString& where, const SettingReader& read, QString* error);

/** "[CurrentUser]" (any case) replaced by the user name. */
QString ResolveCurrentUser(const QString& condition, const QString& user);

/** The sort text: " ORDER BY " + key expressions joined by ",", then sqlOrder and forcedOrder put first
 *  unless the text already contains them (any case). */
QString BuildSortText(const QStringList& keyExpressions, const QString& sqlOrder, const QString& forcedOrder);

/** What no row meets: the rights condition of a user without any group link. */
QString NoRowCondition();

/** The list's condition: W (the definition's) and F (forced by the caller) in brackets, joined by AND when
 *  both are there; with has_security, AND the rights condition R (one that admits nothing when R is blank). */
QString BuildCondition(const QString& W, const QString& F, bool hasSecurity, const QString& R);

/** Adds the date range over field D with the box texts start/end ("dd-mm-yyyy"), then " WHERE ".
 *  False (and *error) when a non-empty bound does not read as a date. */
bool AddDateRange(QString& condition, const QString& D, const QString& startText, const QString& endText,
                  qv::db::Backend backend, QString* error);

/** The date texts of the boxes: "dd-mm-yyyy" of a server expression, today when no row / not a date. */
QString EvaluateDateDefault(qv::db::Connection& c, const QString& expression);

/** Sort expressions of the user's (else the definition's) sort keys, through GetCalcField. */
QStringList ReadSortKeys(qv::db::Connection& c, long listId, const QString& user, const QString& sqlCommand,
                         bool* ok, QString* error);

// Quick find

/** Field kind: 0 text, 1 number, 2 date (tbPesquisas_Fields.type); a failed read is reported and gives 0. */
int CheckFieldType(qv::db::Connection& c, long pesquisaId, const QString& name);

/** One find step: the statement with "?" for the typed value (bound in params), or none when it matches
 *  nothing. */
struct FindQuery {
    bool matchesNothing = false;
    QString sql;
    QVariantList params;
};
FindQuery QuickFindQuery(int kind, const QString& view, const QString& field, const QString& typed,
                         bool containsPass, qv::db::Backend backend);
/** The search window's condition for several hits (pattern for text, equality for numbers and dates). */
QString QuickFindSearchCondition(int kind, const QString& field, const QString& typed, qv::db::Backend backend);
/** The quick find over a list item's find view: each find field in turn with the typed value exactly, then
 *  containing the typed words; the first field with hits answers. The typed value is bound. */
/** Refused when the item has no class, find view or first find field; failed with the database's text; else
 *  done with the hits. */
struct QuickFindResult : qv::Outcome {
    enum Hits { None, One, Several };
    Hits hits = None;
    QString className, chave, tabela, primaryKey;
    qv::db::RecordsetPtr found; ///< One: the hit, on its row
    QVariant key;               ///< One: its primary key
    QString searchCondition;    ///< Several: the search window's condition, as text
};
QuickFindResult QuickFind(qv::db::Connection& c, long listId, const QString& typed);

/** Removes the user's own columns, widths and sort of a list (one transaction); the error text, else "". */
QString ResetUserLayout(qv::db::Connection& c, long listId, const QString& user);

/** The contains pattern: "%" + trimmed text with every blank made "%" + "%". */
QString ContainsPattern(const QString& typed);
/** Typed text as a number (decimal comma) or a date (dd-mm-yyyy); false when it does not read. */
bool ReadTypedNumber(const QString& typed, QVariant* number);
bool ReadTypedDate(const QString& typed, QDateTime* date);

} // namespace qv::workbench::listsql
