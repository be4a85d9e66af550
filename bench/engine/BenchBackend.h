#pragma once

#include "engine/Session.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// The back ends an engine benchmark runs on: SQLite in a temporary folder always, PostgreSQL
// when PS_BENCH_PG names a server ("host=... port=... user=... password=... dbname=...", the
// text scripts/pg-server prints).
namespace Bench {

bool serverGiven();
Engine::ServerSettings serverSettings();
const char *backendName(Engine::Backend backend);

// One session holding one database on the back end, and a plain Qt SQL connection of its own to
// the same data, as a hand-written program would open it.
class BenchDatabase
{
public:
    BenchDatabase(Engine::Backend backend, const QString &databaseName);
    ~BenchDatabase();

    Engine::Backend backend() const { return m_backend; }
    Engine::Database *database() const { return m_db; }
    QSqlDatabase raw() const { return QSqlDatabase::database(m_rawName); }
    // "fsync=off" or "fsync=on" for the server, empty on SQLite: the test server runs without
    // syncs, which its figures must say.
    QString serverSyncLabel() const;

private:
    Engine::Backend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<Engine::Session> m_session;
    Engine::Database *m_db = nullptr;
    QString m_rawName;
};

} // namespace Bench
