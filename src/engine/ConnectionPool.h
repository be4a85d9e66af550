#pragma once

#include <QList>
#include <QString>

#include <map>
#include <memory>

namespace Engine {

class Connection;
class Database;
class Session;

// The connections of one program, shared by all of its sessions: one per data folder (SQLite;
// each attaches the program's other folders, so one statement can name tables of several) and
// one per server database. Every module's session writes through them, so a rule's transaction
// covers each row the rule writes, whichever module's cursor wrote it. What belongs to a session
// (its name, lock retries and waits, private folder, memory tables) stays with the session.
//
// A program has one pool; nothing assumes one program per process: a host that runs several
// (the web library, a test standing in for a second program) gives each its own pool.
class ConnectionPool
{
public:
    ConnectionPool();
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool &) = delete;
    ConnectionPool &operator=(const ConnectionPool &) = delete;

    // The pool of the sessions that are made without one.
    static const std::shared_ptr<ConnectionPool> &standard();

    // The connection the database lives on, opened with the session's settings when the pool has
    // none for its folder (or server database) yet. Throws EngineError.
    std::shared_ptr<Connection> connectionFor(const Session &session, const Database &database);
    // A database let go of its connection; the last one closes it, and the others detach it.
    void connectionReleased(const Connection *connection);

    // The open connections of a running unit of work (see TransactionScope): a write on one that
    // is not in the unit's transaction yet starts it there, and the unit commits or rolls back
    // all of them together.
    bool unitRunning() const { return m_unitRunning; }
    void startUnit(Connection &first);
    void joinUnit(Connection &connection);
    void commitUnit();
    void rollbackUnit() noexcept;

private:
    QString aliasFor(const QString &databaseName) const;
    QList<std::shared_ptr<Connection>> open() const;

    int m_serial;
    int m_connectionCount = 0;
    std::map<QString, std::weak_ptr<Connection>> m_connections; // canonical folder, or the server database
    bool m_unitRunning = false;
    QList<Connection *> m_unit; // the first one started the unit
};

} // namespace Engine
