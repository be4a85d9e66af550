/*
 * Chooses the back end from environment variables and opens databases to match, so the same test
 * code can run on SQLite or PostgreSQL.
 */
#include "TestBackend.h"

#include "engine/ConnectionText.h"
#include "engine/Database.h"

#include <QStringList>

namespace TestBackend {

Engine::Backend backend()
{
    // An unset or unknown value means SQLite.
    return qgetenv("PS_TEST_BACKEND") == "postgres" ? Engine::Backend::PostgreSQL : Engine::Backend::SQLite;
}

bool isPostgres()
{
    return backend() == Engine::Backend::PostgreSQL;
}

Engine::ServerSettings serverSettings()
{
    return Engine::serverSettingsFromText(QString::fromUtf8(qgetenv("PS_TEST_PG")));
}

bool serverAvailable()
{
    // Only looks for a host in the settings; no connection is tried.
    return !serverSettings().host.isEmpty();
}

QSqlDatabase addServerConnection(const Engine::ServerSettings &server, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(server.password);
    return db;
}

Engine::Database *openDatabase(Engine::Session &session, const QString &name, const QString &folder)
{
    const bool server = isPostgres();
    // The session is switched once, before its first database is added; later calls find it remote
    // and leave its settings alone.
    if (server && session.mode() != Engine::Session::Mode::Remote) {
        session.setMode(Engine::Session::Mode::Remote);
        session.setServerSettings(serverSettings());
    }
    Engine::Database *database = session.addDatabase(name, server ? QString() : folder);
    database->open();
    return database;
}

} // namespace TestBackend
