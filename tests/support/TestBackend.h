#pragma once

#include "engine/Session.h"

#include <QSqlDatabase>
#include <QString>

// Which back end a test executable runs on: PS_TEST_BACKEND is "sqlite" or "postgres" (CTest
// registers database suites twice); PS_TEST_PG holds the throwaway server's connection text
// ("host=... port=... user=... password=... dbname=...") that scripts/test sets.
namespace TestBackend {

Engine::Backend backend();
bool isPostgres();
// The server named by PS_TEST_PG; empty settings when it is not set.
Engine::ServerSettings serverSettings();
bool serverAvailable();
// A plain Qt connection to the server under that name, not opened yet: for the raw sides of the
// benchmarks and the tests that talk to the server without the engine.
QSqlDatabase addServerConnection(const Engine::ServerSettings &server, const QString &name);
// A helper program's database: on the server the session goes remote (the folder is then unused),
// else the database lives in the folder. Opened.
Engine::Database *openDatabase(Engine::Session &session, const QString &name, const QString &folder);

} // namespace TestBackend

// In initTestCase: skip the whole suite when it is meant for PostgreSQL and no server is set.
#define PS_REQUIRE_BACKEND()                                                                        \
    do {                                                                                           \
        if (TestBackend::isPostgres() && !TestBackend::serverAvailable())                          \
            QSKIP("PS_TEST_PG is not set: no PostgreSQL server for this run");                     \
    } while (false)
