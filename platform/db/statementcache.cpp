#include "statementcache.h"

namespace qv::db::detail {

QSqlQuery* StatementCache::find(const QString& sql, int params, quint64 schema, std::shared_ptr<const RecordsetColumns>** columns,
                                void*** native)
{
    // The text of the last one again (a loop's statement, often the very same string) skips the hashing.
    std::pair<const QString, Kept>* e = m_last;
    if (!e || e->first.size() != sql.size() || (e->first.constData() != sql.constData() && e->first != sql)) {
        const auto it = m_kept.find(sql);
        if (it == m_kept.end())
            return nullptr;
        e = &*it;
    }
    if (e->second.params != params || e->second.schema != schema) {
        m_last = nullptr;
        const QString key = e->first;
        m_kept.erase(key);
        return nullptr;
    }
    m_last = e;
    e->second.used = ++m_uses;
    *columns = &e->second.columns;
    if (native)
        *native = &e->second.native;
    else
        e->second.native = nullptr;
    return e->second.query.get();
}

QSqlQuery* StatementCache::keep(const QString& sql, int params, quint64 schema, std::unique_ptr<QSqlQuery> query,
                                std::shared_ptr<const RecordsetColumns>** columns)
{
    if (int(m_kept.size()) >= m_limit) {
        auto oldest = m_kept.begin();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->second.used < oldest->second.used)
                oldest = it;
        if (&*oldest == m_last)
            m_last = nullptr;
        m_kept.erase(oldest);
    }
    auto& e = *m_kept.try_emplace(sql).first;
    Kept& k = e.second;
    k.query = std::move(query);
    k.params = params;
    k.schema = schema;
    k.used = ++m_uses;
    k.columns.reset();
    k.native = nullptr;
    m_last = &e;
    *columns = &k.columns;
    return k.query.get();
}

} // namespace qv::db::detail
