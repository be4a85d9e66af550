/*
 * Opens one set of data in two ways, through an engine session and through a plain Qt SQL
 * connection, so that a benchmark can time both. The constructor branches on the back end, to a
 * file in the temporary folder or to the server described by the environment. The plain connection
 * is held by name alone, so it is looked up on each use and the destructor must unregister it.
 */
#include "BenchBackend.h"

#include "engine/ConnectionText.h"
#include "engine/Database.h"

#include <QSqlQuery>
#include <QStringList>

namespace Bench {

bool serverGiven()
{
    // A variable that is set but empty counts as no server.
    return !qgetenv("PS_BENCH_PG").isEmpty();
}

Engine::ServerSettings serverSettings()
{
    return Engine::serverSettingsFromText(QString::fromUtf8(qgetenv("PS_BENCH_PG")));
}

const char *backendName(Engine::Backend backend)
{
    return backend == Engine::Backend::SQLite ? "SQLite" : "PostgreSQL";
}

BenchDatabase::BenchDatabase(Engine::Backend backend, const QString &databaseName)
    : m_backend(backend)
{
    // The suffix keeps session and connection names apart, so a SQLite and a PostgreSQL bench can
    // exist together.
    const QString suffix = QLatin1String(backendName(backend));
    m_rawName = QStringLiteral("raw") + suffix;
    QSqlDatabase raw;
    if (backend == Engine::Backend::SQLite) {
        m_session = std::make_unique<Engine::Session>(QStringLiteral("sesBench") + suffix);
        m_db = m_session->addDatabase(databaseName, m_dir.path());
        m_db->open();
        raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_rawName);
        // This must be the file the engine has just opened in the same folder, or the two would
        // work on different data.
        raw.setDatabaseName(m_dir.filePath(QStringLiteral("tables.sqlite")));
        raw.open();
        QSqlQuery(raw).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    } else {
        const Engine::ServerSettings server = serverSettings();
        m_session = std::make_unique<Engine::Session>(QStringLiteral("sesBench") + suffix, Engine::Session::Mode::Remote);
        m_session->setServerSettings(server);
        m_db = m_session->addDatabase(databaseName);
        m_db->open();
        raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_rawName);
        raw.setHostName(server.host);
        raw.setPort(server.port);
        raw.setDatabaseName(server.database);
        raw.setUserName(server.user);
        raw.setPassword(server.password);
        raw.open();
    }
}

BenchDatabase::~BenchDatabase()
{
    // The handle is a temporary that is gone by the next statement, since Qt requires that none be
    // in use when a connection is removed.
    QSqlDatabase::database(m_rawName).close();
    QSqlDatabase::removeDatabase(m_rawName);
}

QString BenchDatabase::serverSyncLabel() const
{
    if (m_backend == Engine::Backend::SQLite)
        return {};
    QSqlQuery query(raw());
    query.exec(QStringLiteral("SHOW fsync"));
    return QStringLiteral("fsync=") + (query.next() ? query.value(0).toString() : QStringLiteral("?"));
}

} // namespace Bench
