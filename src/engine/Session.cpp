#include "Session.h"

#include "Connection.h"
#include "Database.h"
#include "Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace Engine {

namespace {
// Every live session, by upper-cased name; the newest of a name wins.
QHash<QString, QList<Session *>> &registry()
{
    static QHash<QString, QList<Session *>> sessions;
    return sessions;
}

int nextSerial()
{
    static int serial = 0;
    return ++serial;
}
} // namespace

Session::Session(const QString &name, Mode mode)
    : m_name(name)
    , m_mode(mode)
    , m_privateDir(QDir::tempPath())
    , m_serial(nextSerial())
{
    registry()[m_name.toUpper()].append(this);
}

Session::~Session()
{
    m_databases.clear(); // closes them, and with them the connections
    auto it = registry().find(m_name.toUpper());
    if (it != registry().end()) {
        it->removeAll(this);
        if (it->isEmpty())
            registry().erase(it);
    }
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
    QList<Database *> result;
    for (const auto &entry : m_databases)
        result.append(entry.second.get());
    return result;
}

std::shared_ptr<Connection> Session::connectionFor(const Database &database)
{
    const QString what = QStringLiteral("Database %1").arg(database.name());
    const QString connectionName = QStringLiteral("ps-%1-%2").arg(QString::number(m_serial), QString::number(++m_connectionCount));
    if (m_mode == Mode::Remote) {
        if (auto existing = m_connections[QString()].lock())
            return existing;
        std::shared_ptr<Connection> connection = Connection::openServer(m_server, connectionName, what);
        m_connections[QString()] = connection;
        return connection;
    }
    const QString folder = QFileInfo(database.directory()).canonicalFilePath();
    if (!folder.isEmpty()) {
        if (auto existing = m_connections[folder].lock())
            return existing;
    }
    // Aliases must differ from SQLite's own schema names.
    QString alias = database.name();
    static const QStringList reserved{QStringLiteral("MAIN"), QStringLiteral("TEMP"), QStringLiteral("MEMORY")};
    if (reserved.contains(alias.toUpper()))
        alias.prepend(QLatin1String("db_"));
    std::shared_ptr<Connection> connection = Connection::openFolder(database.directory(), alias, connectionName,
                                                                    m_busyTimeout, what);
    // Every folder of the session is visible on every other's connection.
    for (auto &entry : m_connections) {
        if (auto other = entry.second.lock(); other && other->backend() == Backend::SQLite) {
            connection->attach(other.get());
            other->attach(connection.get());
        }
    }
    m_connections[folder] = connection;
    return connection;
}

void Session::connectionReleased(const Connection *connection)
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (auto other = it->second.lock()) {
            other->detach(connection);
            ++it;
        } else {
            it = m_connections.erase(it);
        }
    }
}

} // namespace Engine
