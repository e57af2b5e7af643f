#pragma once
/** @file Inside the data layer: one rule for where Nulls sort, below every value (first ascending, last
 *  descending), as SQLite sorts them. PostgreSQL sorts Null above every value; every statement it runs passes
 *  through NullsLow first (Connection's Execute, reads, Prepare and RowStream, so also the schema runner's
 *  views and indexes and the read-only road's lists). */
#include <QHash>
#include <QString>
#include <functional>

namespace qv::db::detail {

/** A relation as the rule sees it: a table (whose NOT NULL columns are known), a view, or none. */
struct RelationShape {
    bool exists = false;
    bool table = false;
    QHash<QString, bool> columns; ///< lower-case name -> declared NOT NULL
};

/** The shape of a relation by its lower-case name (as an unquoted name resolves on the connection). */
using RelationLookup = std::function<RelationShape(const QString& relation)>;

/** sql with Nulls sorted below every value on PostgreSQL. Each item of each ORDER BY (of a query, inside
 *  OVER () and in an aggregate) that does not say where Nulls go gets NULLS FIRST ascending and NULLS LAST
 *  descending, and so does each key of a CREATE INDEX (such an index serves both orders). An item left as it
 *  stands: a column that cannot hold Null there (NOT NULL in its table, the table not on the outer side of a
 *  join), so a default index, a primary key's too, still gives its order. A text it cannot read (a quote left
 *  open) comes back as it is. */
QString NullsLow(const QString& sql, const RelationLookup& lookup);

/** Whether sql may hold something NullsLow changes (an ORDER BY or a CREATE INDEX): a cheap look. */
bool MayOrder(const QString& sql);

} // namespace qv::db::detail
