/*
 * Hands out prepared statements by their text and takes them back after a run. take() moves
 * ownership to the caller and removes the entry, and keep() stores it under a rising use number.
 */
#include "StatementCache.h"

#include "CursorStatements.h"

#include <QSqlQuery>

namespace Engine {

StatementCache::StatementCache(int capacity)
    : m_capacity(qMax(1, capacity))
    , m_idle(std::make_shared<IdleCursorStatements>())
{
}

StatementCache::~StatementCache() = default;

std::unique_ptr<QSqlQuery> StatementCache::take(const QString &sql)
{
    auto it = m_kept.find(sql);
    if (it == m_kept.end())
        return nullptr;
    std::unique_ptr<QSqlQuery> query = std::move(it->second.query);
    m_kept.erase(it);
    return query;
}

void StatementCache::keep(const QString &sql, std::unique_ptr<QSqlQuery> query)
{
    query->finish();
    Kept &kept = m_kept[sql];
    kept.query = std::move(query);
    kept.lastUse = ++m_uses;
    if (int(m_kept.size()) <= m_capacity)
        return;
    // The new entry has the highest lastUse and, with a capacity of at least 1, is not alone here,
    // so an older one is dropped.
    auto oldest = m_kept.begin();
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    }
    m_kept.erase(oldest);
}

void StatementCache::clear()
{
    m_kept.clear();
    m_idle->clear();
}

} // namespace Engine
