/*
 * Finds and keeps prepared statements in a hash map, with a use counter to choose which one goes
 * when the map is full. A shortcut pointer remembers the last entry; it survives a rehash, as
 * unordered_map does not move its nodes, but must be cleared before its entry is erased.
 */
#include "statementcache.h"
#include <sqlite3.h>

namespace qv::db::detail {

void SqliteFinalize::operator()(sqlite3_stmt* st) const
{
    sqlite3_finalize(st);
}

StatementCache::Kept* StatementCache::find(const QString& sql, int params, quint64 schema)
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
        // The key is copied because e->first lives in the node that erase() destroys.
        const QString key = e->first;
        m_kept.erase(key);
        return nullptr;
    }
    m_last = e;
    e->second.used = ++m_uses;
    return &e->second;
}

StatementCache::Kept* StatementCache::keep(const QString& sql, int params, quint64 schema)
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
    // try_emplace may return an entry already there; the reset frees its old statement.
    k = Kept();
    k.params = params;
    k.schema = schema;
    k.used = ++m_uses;
    m_last = &e;
    return &k;
}

} // namespace qv::db::detail
