#pragma once

#include <QString>

#include <map>
#include <memory>

class QSqlQuery;

namespace Engine {

class IdleCursorStatements;

// The prepared statements of one connection, kept by their back-end text between runs: a
// statement run again (a prepared Query, a rule writing rows in batches) is bound and run
// without being parsed again, on PostgreSQL without a PREPARE and a DEALLOCATE round trip each
// time. A statement is taken out while it runs, so a run inside another's prepares its own; it
// is kept again only after a run that worked. Schema changes made here empty the cache; SQLite
// prepares a kept statement again by itself when another program changed a table.
class StatementCache
{
public:
    explicit StatementCache(int capacity = 64);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement kept for the text, taken out of the cache; null when none is kept.
    std::unique_ptr<QSqlQuery> take(const QString &sql);
    // Keeps a statement that ran, its result let go; the least recently used goes beyond capacity.
    void keep(const QString &sql, std::unique_ptr<QSqlQuery> query);
    void clear();
    // The SQLite statements table cursors let go, for the next cursor that runs the same text;
    // cursors hold it weakly, so that a cursor outliving the connection finalizes its own.
    const std::shared_ptr<IdleCursorStatements> &idleCursorStatements() const { return m_idle; }

private:
    struct Kept
    {
        std::unique_ptr<QSqlQuery> query;
        quint64 lastUse = 0;
    };
    std::map<QString, Kept> m_kept;
    quint64 m_uses = 0;
    int m_capacity;
    std::shared_ptr<IdleCursorStatements> m_idle;
};

} // namespace Engine
