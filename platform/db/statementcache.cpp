#include "statementcache.h"

namespace qv::db::detail {

QSqlQuery* StatementCache::find(const QString& sql, int params, quint64 schema, std::shared_ptr<const RecordsetColumns>** columns)
{
    const auto it = m_kept.find(sql);
    if (it == m_kept.end())
        return nullptr;
    if (it->second.params != params || it->second.schema != schema) {
        m_kept.erase(it);
        return nullptr;
    }
    it->second.used = ++m_uses;
    *columns = &it->second.columns;
    return it->second.query.get();
}

QSqlQuery* StatementCache::keep(const QString& sql, int params, quint64 schema, std::unique_ptr<QSqlQuery> query,
                                std::shared_ptr<const RecordsetColumns>** columns)
{
    if (int(m_kept.size()) >= m_limit) {
        auto oldest = m_kept.begin();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->second.used < oldest->second.used)
                oldest = it;
        m_kept.erase(oldest);
    }
    Kept& k = m_kept[sql];
    k.query = std::move(query);
    k.params = params;
    k.schema = schema;
    k.used = ++m_uses;
    k.columns.reset();
    *columns = &k.columns;
    return k.query.get();
}

} // namespace qv::db::detail
