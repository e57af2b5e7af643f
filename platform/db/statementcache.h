#pragma once
/** @file The prepared statements a connection keeps, by their text (inside the data layer only). */
#include "recordset.h"
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <unordered_map>

namespace qv::db::detail {

class StatementCache {
public:
    explicit StatementCache(int limit) : m_limit(limit) {}
    /** The kept statement of sql prepared for params values under schema generation schema; nullptr when
     *  there is none (one kept for another count or an older schema is dropped). With native, *native is the
     *  slot where a caller that runs the driver's own statement handle keeps it; without, that slot is
     *  emptied (the driver may free the handle on a failed run). */
    QSqlQuery* find(const QString& sql, int params, quint64 schema, std::shared_ptr<const RecordsetColumns>** columns,
                    void*** native = nullptr);
    /** Keeps a prepared statement, dropping the least recently used one beyond the limit. */
    QSqlQuery* keep(const QString& sql, int params, quint64 schema, std::unique_ptr<QSqlQuery> query,
                    std::shared_ptr<const RecordsetColumns>** columns);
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
    struct Kept {
        std::unique_ptr<QSqlQuery> query;
        std::shared_ptr<const RecordsetColumns> columns; // what its record sets take from its columns
        void* native = nullptr; // the driver's own handle of the statement, once read
        int params = 0;
        quint64 schema = 0;
        quint64 used = 0;
    };
    std::unordered_map<QString, Kept> m_kept;
    std::pair<const QString, Kept>* m_last = nullptr; // the last one found or kept: a loop's text again
    quint64 m_uses = 0;
    int m_limit;
};

} // namespace qv::db::detail
