#pragma once

#include "engine/Session.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace Engine {
class Database;
}

// A fresh place for one test's data on the back end the run is for: folders in a temporary
// directory on SQLite, or a new PostgreSQL database on the PS_TEST_PG server that is dropped
// again afterwards. It owns one session; databases are added to it by name.
//
//     TestDatabase data;
//     Engine::Database *db = data.addDatabase("DBCommon");
class TestDatabase
{
public:
    explicit TestDatabase(const QString &sessionName = QStringLiteral("sesTest"));
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    Engine::Backend backend() const { return m_backend; }
    bool isPostgres() const { return m_backend == Engine::Backend::PostgreSQL; }
    Engine::Session &session() { return *m_session; }

    // Adds and opens a database of the session; on SQLite it lives in the named sub-folder of
    // the temporary directory (made when missing), so two names on one folder share their tables.
    Engine::Database *addDatabase(const QString &name, const QString &folder = QStringLiteral("data"));
    // The absolute path of a sub-folder of the temporary directory (made when missing).
    QString folder(const QString &name = QStringLiteral("data")) const;
    // The settings of this test's PostgreSQL database (empty on SQLite).
    const Engine::ServerSettings &serverSettings() const { return m_server; }
    // A session of another program on the same data: its connections are its own.
    std::unique_ptr<Engine::Session> newSession(const QString &name) const;
    // One field of a table's rows, in their stored order, as another program reads them.
    QStringList readAsAnotherProgram(const QString &databaseName, const QString &tableName, const QString &fieldName,
                                     const QString &folder = QStringLiteral("data")) const;
    // Settings a session needs to reach the same data (mode and server).
    void configure(Engine::Session &session) const;

private:
    void createServerDatabase();
    void dropServerDatabase();

    Engine::Backend m_backend;
    QTemporaryDir m_dir;
    Engine::ServerSettings m_server;
    std::unique_ptr<Engine::Session> m_session;
};
