#pragma once

#include "Types.h"

#include <QString>
#include <map>
#include <memory>

namespace Engine {

class Connection;
class ConnectionPool;
class Database;

// Where the server lives; always from the caller's settings, never from code.
struct ServerSettings
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
};

// A session groups the databases a module works with. Local sessions keep each database in a
// folder (one SQLite file per folder); remote sessions keep all of them in one PostgreSQL database.
// The sessions of one program share its connections (ConnectionPool); each keeps its name, lock
// retries and waits, private folder and memory tables. Sessions are found by name, as the
// system's queries and tables name their session.
class Session
{
public:
    enum class Mode { Local, Remote };

    // Without a pool the session joins the standard one, the program's.
    explicit Session(const QString &name, Mode mode = Mode::Local, std::shared_ptr<ConnectionPool> pool = {});
    ~Session(); // closes its databases and drops its memory tables
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const QString &name() const { return m_name; }
    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    Backend backend() const { return m_mode == Mode::Local ? Backend::SQLite : Backend::PostgreSQL; }

    const ServerSettings &serverSettings() const { return m_server; }
    void setServerSettings(const ServerSettings &settings) { m_server = settings; }

    // How often, and how many milliseconds apart, a locked record is tried again before the
    // edit-error event runs.
    int lockRetryCount() const { return m_lockRetryCount; }
    void setLockRetryCount(int count) { m_lockRetryCount = count; }
    int lockWaitTime() const { return m_lockWaitTime; }
    void setLockWaitTime(int milliseconds) { m_lockWaitTime = milliseconds; }

    // Folder for the session's own temporary files.
    const QString &privateDir() const { return m_privateDir; }
    void setPrivateDir(const QString &dir) { m_privateDir = dir; }

    // How long a statement waits, in milliseconds, for a data file that another program is
    // writing before it fails (SQLite).
    int busyTimeout() const { return m_busyTimeout; }
    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }

    // Databases by name (any case). addDatabase makes one; in local mode directory is its folder.
    Database *addDatabase(const QString &name, const QString &directory = QString());
    Database *database(const QString &name) const; // nullptr when unknown
    Database *databaseByName(const QString &name) const; // throws NotFound
    QList<Database *> databases() const;

    static Session *find(const QString &name); // any case; nullptr when there is none

    ConnectionPool &pool() const { return *m_pool; }

    // A session on connections of its own with this one's settings, for a write that must
    // commit at once while this session's unit of work is open (a key draw). Made on first use
    // and kept with this session, so its connection is opened once, not for every write.
    Session &detachedSession();

    // For Database: the connection a database lives on, shared by every database of the
    // program on the same folder (SQLite) or server database. Throws EngineError.
    std::shared_ptr<Connection> connectionFor(const Database &database);
    void connectionReleased(const Connection *connection);

private:
    std::shared_ptr<ConnectionPool> m_pool; // before the databases, which it outlives
    QString m_name;
    Mode m_mode;
    ServerSettings m_server;
    int m_lockRetryCount = 5;
    int m_lockWaitTime = 100;
    QString m_privateDir;
    int m_busyTimeout = 5000;
    std::map<QString, std::unique_ptr<Database>> m_databases; // key: upper-cased name
    std::unique_ptr<Session> m_detached;
};

} // namespace Engine
