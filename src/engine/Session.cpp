/*
 * Keeps sessions findable by name and gives each one its databases, with connections coming from a
 * pool that several sessions may share. A session enters the registry when it is constructed and
 * leaves it when destroyed. Requests for a connection and notices of its release pass straight
 * through to the pool. A session can also own a second, detached session on a pool of its own,
 * rebuilt when the mode or server settings differ.
 */
#include "Session.h"

#include "Connection.h"
#include "ConnectionPool.h"
#include "Database.h"
#include "Errors.h"

#include <QDir>
#include <QHash>

namespace Engine {

namespace {
// Every live session, by upper-cased name; the newest of a name wins.
QHash<QString, QList<Session *>> &registry()
{
    static QHash<QString, QList<Session *>> sessions;
    return sessions;
}

} // namespace

Session::Session(const QString &name, Mode mode, std::shared_ptr<ConnectionPool> pool)
    : m_pool(pool ? std::move(pool) : ConnectionPool::standard())
    , m_name(name)
    , m_mode(mode)
    , m_privateDir(QDir::tempPath())
{
    registry()[m_name.toUpper()].append(this);
}

Session::~Session()
{
    // Databases go while the session is still whole, because each was given a pointer to it and
    // the pool must outlive them.
    m_detached.reset();
    m_databases.clear(); // closes them, and with them the connections
    auto it = registry().find(m_name.toUpper());
    if (it != registry().end()) {
        // Removal is by pointer, so an older session of the same name becomes findable again when
        // the newest one goes.
        it->removeAll(this);
        if (it->isEmpty())
            registry().erase(it);
    }
}

Session &Session::detachedSession()
{
    const ServerSettings &mine = m_server;
    const auto sameServer = [&mine](const ServerSettings &other) {
        return other.host == mine.host && other.port == mine.port && other.database == mine.database
            && other.user == mine.user && other.password == mine.password;
    };
    // Mode and server settings decide which connections are used, so a difference there needs a
    // new session; a reference returned earlier then dangles. The retry and wait values are simply
    // copied at every call.
    if (!m_detached || m_detached->mode() != m_mode || !sameServer(m_detached->serverSettings())) {
        m_detached.reset(); // settings changed: its connections belong to the old server
        m_detached = std::make_unique<Session>(m_name + QStringLiteral("Detached"), m_mode,
                                               std::make_shared<ConnectionPool>());
        m_detached->setServerSettings(m_server);
    }
    m_detached->setLockRetryCount(m_lockRetryCount);
    m_detached->setLockWaitTime(m_lockWaitTime);
    m_detached->setBusyTimeout(m_busyTimeout);
    return *m_detached;
}

Session *Session::find(const QString &name)
{
    const auto it = registry().constFind(name.toUpper());
    return it == registry().constEnd() || it->isEmpty() ? nullptr : it->last();
}

Database *Session::addDatabase(const QString &name, const QString &directory)
{
    if (name.trimmed().isEmpty())
        throw EngineError(QStringLiteral("Session %1: a database needs a name").arg(m_name));
    // "Data" and "DATA" give the same key, so the second is refused.
    const QString key = name.toUpper();
    if (m_databases.count(key))
        throw EngineError(QStringLiteral("Session %1 already has a database %2").arg(m_name, name));
    auto database = std::make_unique<Database>(this, name, directory);
    Database *result = database.get();
    m_databases.emplace(key, std::move(database));
    return result;
}

Database *Session::database(const QString &name) const
{
    const auto it = m_databases.find(name.toUpper());
    return it == m_databases.end() ? nullptr : it->second.get();
}

Database *Session::databaseByName(const QString &name) const
{
    Database *result = database(name);
    if (!result)
        throw NotFound(QStringLiteral("Session %1 has no database %2").arg(m_name, name));
    return result;
}

QList<Database *> Session::databases() const
{
    // The order is that of the upper-cased names, not the order of adding.
    QList<Database *> result;
    for (const auto &entry : m_databases)
        result.append(entry.second.get());
    return result;
}

std::shared_ptr<Connection> Session::connectionFor(const Database &database)
{
    return m_pool->connectionFor(*this, database);
}

void Session::connectionReleased(const Connection *connection)
{
    m_pool->connectionReleased(connection);
}

} // namespace Engine
