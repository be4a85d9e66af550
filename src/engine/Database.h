#pragma once

#include "Types.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Engine {

class Session;
struct TableDef;

// A named database of a session: a folder in local mode (its tables in one SQLite file there,
// shared with every other database name on the same folder), the session's PostgreSQL database
// in server mode.
class Database
{
public:
    Database(Session *session, const QString &name, const QString &directory);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Session *session() const { return m_session; }
    const QString &name() const { return m_name; }
    const QString &directory() const { return m_directory; }
    void setDirectory(const QString &directory);
    Backend backend() const;

    // Opening fails with a clear EngineError for a missing or unwritable folder, a file that is
    // not a database or is locked, or a refused server login.
    void open();
    void close();
    bool isOpen() const;

    // The Qt connection the datasets of this database use.
    QSqlDatabase connection() const;
    // Schema name that qualifies this database's tables in SQL ("main", an attached alias, or
    // the PostgreSQL schema).
    QString schemaName() const;

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Tables.
    bool tableExists(const QString &tableName) const;
    QStringList tableNames() const;
    // Creates the table and its indexes, or adds the columns and indexes an older table lacks.
    void ensureTable(const TableDef &table);
    void dropTable(const QString &tableName);

private:
    struct Private;
    Private *d;
    Session *m_session;
    QString m_name;
    QString m_directory;
};

} // namespace Engine
