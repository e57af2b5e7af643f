#pragma once
/** @file The prepared statements a connection keeps, by their text (inside the data layer only). */
#include "recordset.h"
#include <algorithm>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

struct sqlite3_stmt;

namespace qv::db::detail {

/** Whether a kept PostgreSQL statement is prepared again before this run: after 100, 200, 400... runs of its
 *  own, or once the open transaction has written at least as many rows again as it had when this one was
 *  prepared (a thousand at least: a statement run once per batch of lines sees its tables grow a batch
 *  between two runs). The server makes a statement's generic plan with the table sizes of that moment;
 *  inside one long transaction the statistics never change, so a run that grows its tables would keep a
 *  plan made for a fraction of their size. Prepared again, the plan is made with the sizes the server sees
 *  now (and the tables that outgrew their numbers are analysed first). */
struct Replanning {
    quint64 runs = 0;
    quint64 at = 100;
    quint64 writtenAt = 0; // the rows its transaction had written when it was prepared
    bool due(quint64 written)
    {
        if (written < writtenAt) // another transaction
            writtenAt = 0;
        const bool own = ++runs >= at;
        if (!own && written - writtenAt < std::max<quint64>(1000, writtenAt))
            return false;
        if (own)
            at *= 2;
        writtenAt = written;
        return true;
    }
};

/** Frees an SQLite statement of our own. */
struct SqliteFinalize {
    void operator()(sqlite3_stmt* st) const;
};
using SqliteStatementPtr = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

class StatementCache {
public:
    /** One kept statement: the driver's query (PostgreSQL) or sqlite3's own statement (SQLite). */
    struct Kept {
        std::unique_ptr<QSqlQuery> query;
        SqliteStatementPtr stmt;
        std::shared_ptr<const RecordsetColumns> columns; // what its record sets take from its columns
        QStringList writes; // PostgreSQL: the tables its text writes (detail::WrittenTables)
        Replanning replanning;
        int params = 0;
        quint64 schema = 0;
        quint64 used = 0;
    };

    explicit StatementCache(int limit) : m_limit(limit) {}
    /** The kept statement of sql prepared for params values under schema generation schema; nullptr when
     *  there is none (one kept for another count or an older schema is dropped). */
    Kept* find(const QString& sql, int params, quint64 schema);
    /** Keeps a new statement (its query or stmt set by the caller), dropping the least recently used one
     *  beyond the limit. */
    Kept* keep(const QString& sql, int params, quint64 schema);
    void drop(const QString& sql)
    {
        m_last = nullptr;
        m_kept.erase(sql);
    }
    /** Drops every statement (before the connection closes: the driver frees them while it can). */
    void clear()
    {
        m_last = nullptr;
        m_kept.clear();
    }
    int size() const { return int(m_kept.size()); }

private:
    std::unordered_map<QString, Kept> m_kept;
    std::pair<const QString, Kept>* m_last = nullptr; // the last one found or kept: a loop's text again
    quint64 m_uses = 0;
    int m_limit;
};

} // namespace qv::db::detail
