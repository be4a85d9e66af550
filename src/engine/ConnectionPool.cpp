#include "ConnectionPool.h"

#include "Connection.h"
#include "Database.h"
#include "Errors.h"
#include "Session.h"

#include <QFileInfo>

namespace Engine {

namespace {
int nextSerial()
{
    static int serial = 0;
    return ++serial;
}

QString serverKey(const ServerSettings &server)
{
    return QStringLiteral("server:%1:%2:%3:%4").arg(server.host, QString::number(server.port), server.database, server.user);
}
} // namespace

ConnectionPool::ConnectionPool()
    : m_serial(nextSerial())
{
}

ConnectionPool::~ConnectionPool() = default;

const std::shared_ptr<ConnectionPool> &ConnectionPool::standard()
{
    static const std::shared_ptr<ConnectionPool> pool = std::make_shared<ConnectionPool>();
    return pool;
}

QList<std::shared_ptr<Connection>> ConnectionPool::open() const
{
    QList<std::shared_ptr<Connection>> result;
    for (const auto &entry : m_connections)
        if (auto connection = entry.second.lock())
            result.append(connection);
    return result;
}

// Aliases must differ from SQLite's own schema names and from those of the pool's other folders
// (two sessions may each call a different folder by one database name).
QString ConnectionPool::aliasFor(const QString &databaseName) const
{
    static const QStringList reserved{QStringLiteral("MAIN"), QStringLiteral("TEMP"), QStringLiteral("MEMORY")};
    QString base = databaseName;
    if (reserved.contains(base.toUpper()))
        base.prepend(QLatin1String("db_"));
    const QList<std::shared_ptr<Connection>> connections = open();
    const auto taken = [&](const QString &alias) {
        return std::any_of(connections.begin(), connections.end(), [&](const std::shared_ptr<Connection> &connection) {
            return connection->alias().compare(alias, Qt::CaseInsensitive) == 0;
        });
    };
    QString alias = base;
    for (int n = 2; taken(alias); ++n)
        alias = base + QLatin1Char('_') + QString::number(n);
    return alias;
}

std::shared_ptr<Connection> ConnectionPool::connectionFor(const Session &session, const Database &database)
{
    const QString what = QStringLiteral("Database %1").arg(database.name());
    const QString connectionName = QStringLiteral("ps-%1-%2").arg(QString::number(m_serial), QString::number(++m_connectionCount));
    if (session.mode() == Session::Mode::Remote) {
        const QString key = serverKey(session.serverSettings());
        if (auto existing = m_connections[key].lock())
            return existing;
        std::shared_ptr<Connection> connection = Connection::openServer(session.serverSettings(), connectionName, what);
        connection->setPool(this);
        m_connections[key] = connection;
        return connection;
    }
    const QString folder = QFileInfo(database.directory()).canonicalFilePath();
    if (!folder.isEmpty()) {
        if (auto existing = m_connections[folder].lock())
            return existing;
    }
    std::shared_ptr<Connection> connection = Connection::openFolder(database.directory(), aliasFor(database.name()),
                                                                    connectionName, session.busyTimeout(), what);
    connection->setPool(this);
    // Every folder of the program is visible on every other's connection.
    for (const std::shared_ptr<Connection> &other : open()) {
        if (other->backend() == Backend::SQLite) {
            connection->attach(other.get());
            other->attach(connection.get());
        }
    }
    m_connections[folder] = connection;
    return connection;
}

void ConnectionPool::connectionReleased(const Connection *connection)
{
    m_unit.removeAll(const_cast<Connection *>(connection));
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (auto other = it->second.lock()) {
            other->detach(connection);
            ++it;
        } else {
            it = m_connections.erase(it);
        }
    }
}

// An immediate transaction on SQLite would take the write lock of every folder attached, those
// that the program's other connections must write in the unit too: with several folders each
// connection takes the lock of its own file at its first write there. A connection joins just
// before a write, so its lock is waited for as usual; only a unit that read on the first
// connection before another program wrote there fails at its first write (and leaves nothing).
void ConnectionPool::startUnit(Connection &first)
{
    const QList<std::shared_ptr<Connection>> connections = open();
    const bool severalFiles = std::count_if(connections.begin(), connections.end(), [](const std::shared_ptr<Connection> &c) {
                                  return c->backend() == Backend::SQLite;
                              }) > 1;
    first.begin(!severalFiles);
    m_unitRunning = true;
    m_unit = {&first};
}

void ConnectionPool::joinUnit(Connection &connection)
{
    if (!m_unitRunning || connection.inTransaction())
        return;
    connection.begin(false);
    m_unit.append(&connection);
}

// A commit that fails leaves the connections not yet committed in the unit, for the scope's
// rollback.
void ConnectionPool::commitUnit()
{
    while (!m_unit.isEmpty()) {
        Connection *connection = m_unit.last();
        if (connection->inTransaction())
            connection->commit();
        m_unit.removeLast();
    }
    m_unitRunning = false;
}

void ConnectionPool::rollbackUnit() noexcept
{
    const QList<Connection *> unit = std::exchange(m_unit, {});
    m_unitRunning = false;
    for (Connection *connection : unit) {
        try {
            if (connection->inTransaction())
                connection->rollback();
        } catch (...) {
            // A connection that cannot roll back has lost the transaction with it.
        }
    }
}

} // namespace Engine
