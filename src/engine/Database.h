#pragma once

#include "Schema.h"
#include "Types.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Engine {

class Connection;
class SchemaDdl;
class Session;

// A named database of a session: a folder in local mode (its tables in one SQLite file there,
// shared with every other database name of the program on the same folder), the PostgreSQL
// database in server mode.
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
    // The schema that names this database's tables in a statement run on via's connection
    // (SQLite attaches the session's other folders under their first database's name).
    QString schemaNameOn(const Database &via) const;
    // The connection object shared with the program's other databases on the same folder or server.
    Connection *connectionObject() const;

    void startTransaction();
    void commit();
    void rollback();
    // Whether the database's connection runs a transaction, or the program a unit of work that
    // the connection joins at its first write (see TransactionScope).
    bool inTransaction() const;

    // Tables. Names in any case, with or without ".DAT" or quotes. The database opens on demand.
    bool tableExists(const QString &tableName) const;
    QStringList tableNames() const;
    // The stored spelling of a table name; empty when there is no such table.
    QString storedTableName(const QString &tableName) const;
    // Creates the table and its indexes, or adds the columns and indexes an older table lacks;
    // a faulty declaration is refused before anything is written.
    void ensureTable(const TableDef &table);
    void dropTable(const QString &tableName);
    // What a stored table holds (throw NotFound naming the table).
    QList<ColumnDef> storedColumns(const QString &tableName) const;
    QList<IndexDef> storedIndexes(const QString &tableName) const;
    void createIndex(const QString &tableName, const IndexDef &index);
    void dropIndex(const QString &tableName, const QString &indexName);
    // Problems found, one text each; empty when the database is sound.
    QStringList checkIntegrity() const;

    // Record locks for a cursor (holder): tried the session's retry count at its wait time,
    // then LockConflict naming the table.
    void lockRecord(const QString &tableName, const QString &rowKey, const void *holder);
    bool tryLockRecord(const QString &tableName, const QString &rowKey, const void *holder);
    void unlockRecord(const QString &tableName, const QString &rowKey, const void *holder);
    void unlockAll(const void *holder);
    // A set of record locks taken at once, without waiting: all of them, or none when another
    // cursor or program holds one (held, when given, names its key). Let go of at once too.
    bool tryLockRecords(const QString &tableName, const QStringList &rowKeys, const void *holder,
                        QString *held = nullptr);
    void unlockRecords(const QString &tableName, const QStringList &rowKeys, const void *holder);

private:
    SchemaDdl ddl() const;
    Connection &openConnection() const;

    struct Private;
    Private *d;
    Session *m_session;
    QString m_name;
    QString m_directory;
};

} // namespace Engine
