#pragma once

#include "Types.h"

#include <QSqlDatabase>
#include <QString>

namespace Engine {

class ConnectionPool;
class Database;

// The in-memory database "Memory" of a program: its sessions share their connections, and with
// them the memory tables. On SQLite it is one shared in-memory database attached as schema
// "memory" to every connection of the program, so that each query sees the same memory tables
// and joins them with disk tables; it disappears when the program's last connection closes. On
// PostgreSQL the memory tables are the temporary tables of the program's connection, dropped by
// the server when the connection ends.
class MemoryDatabase
{
public:
    // The schema name memory tables are qualified with in SQL.
    static QString schemaName(Backend backend);

    // Makes the database's connection ready for the system's SQL (see prepareConnection), once
    // per connection.
    static void prepare(const Database *database);
    // Makes a connection ready for the system's SQL: the program's shared memory database
    // attached and LIKE comparing case-sensitively, as the dialect does. False while it cannot
    // be attached yet (inside a transaction): the next statement tries again.
    static bool prepareConnection(const QSqlDatabase &connection, Backend backend, const QString &memoryName);

    // The name of a program's memory database, unique in this process.
    static QString memoryNameOf(const ConnectionPool *pool);
};

} // namespace Engine
