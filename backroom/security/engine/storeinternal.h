#pragma once
// What the account and group writers share: a row update with the whole set of its links, and the
// removal of an account or group (policy entries, links, row) in one transaction.
#include "securitystore.h"

namespace qv::security::detail {

/** Runs update (its parameters) and rewrites the links keyed by keyColumn ("user_id" or "group_id"). */
Result UpdateWithLinks(qv::db::Connection& c, const QString& update, const QVariantList& params, const QString& keyColumn,
                       qint64 key, const QList<Link>& links);
/** Takes the code that codeQuery finds out of every policy, then deletes the links (by keyColumn) and the
 *  row of table. */
Result DeleteWithLinks(qv::db::Connection& c, const QString& codeQuery, const QVariant& codeParam, const QString& table,
                       const QString& keyColumn, qint64 key);

/** The refusal when counter name is missing (missing) or above 9999 (exhausted); nullopt when it can number.
 *  A row whose value is Null gives exhausted when nullExhausts, else missing. */
std::optional<Result> CounterRefusal(qv::db::Connection& c, const QString& name, const QString& missing, const QString& exhausted,
                                     bool nullExhausts = false);

} // namespace qv::security::detail
