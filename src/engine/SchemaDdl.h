#pragma once

#include "Schema.h"
#include "SchemaCache.h"
#include "Types.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace Engine {

// Turns table declarations into tables and indexes on one back end, and reads back what a stored
// table holds. Every name that reaches SQL is checked and quoted.
//
// Physical index names carry the table name ("Staff__idxSurname"), since the system reuses index
// names across tables; the primary index is "<table>__PK" (on SQLite an auto-increment primary key
// is the row id itself and needs none).
class SchemaDdl
{
public:
    // schema: "main" or an attached alias on SQLite, the schema (normally "public") on PostgreSQL.
    // With a cache (the connection's), what is read of the catalogue is kept there. On the server
    // the catalogue's stamp is read once for the object's questions (until its own DDL): make one
    // for an operation, not to keep.
    SchemaDdl(const QSqlDatabase &db, Backend backend, const QString &schema, SchemaCache *cache = nullptr);

    QStringList tableNames() const;
    // The stored spelling of a table named in any case, with or without ".DAT" and quotes;
    // empty when there is no such table.
    QString storedName(const QString &tableName) const;

    // Throw NotFound naming the table when it does not exist.
    QList<ColumnDef> columns(const QString &tableName) const;
    QList<IndexDef> indexes(const QString &tableName) const;
    // The same for a table named in its stored spelling (storedName), without looking it up again.
    QList<ColumnDef> storedColumns(const QString &storedTableName) const;
    QList<IndexDef> storedIndexes(const QString &storedTableName) const;
    // The columns of a table named in any case; empty when there is no such table.
    QList<ColumnDef> columnsIfAny(const QString &tableName) const;

    // Creates the table with its indexes, or adds the columns and indexes an older table lacks.
    // The declaration is checked first; a faulty one is refused before anything is written.
    void ensureTable(const TableDef &table);
    void createIndex(const QString &tableName, const IndexDef &index);
    void dropIndex(const QString &tableName, const QString &indexName);
    void dropTable(const QString &tableName);
    // Problems found, one text each; empty when the database is sound.
    QStringList checkIntegrity() const;

    static QString physicalIndexName(const QString &tableName, const QString &indexName);
    // Throws EngineError naming the table (and column or index) when the declaration is unusable.
    static void validate(const TableDef &table);

private:
    void createTable(const TableDef &table);
    void addColumn(const QString &tableName, const ColumnDef &column);
    QString columnSql(const ColumnDef &column, bool rowIdKey) const;
    QString indexColumnSql(const QString &tableName, const QString &field, IndexOptions options) const;
    QString qualified(const QString &tableName) const;
    QString requireTable(const QString &tableName) const;
    void makeAutoIncTrigger(const QString &tableName, const QString &column);
    QList<ColumnDef> sqliteColumns(const QString &tableName) const;
    QList<ColumnDef> postgresColumns(const QString &tableName) const;
    QList<IndexDef> sqliteIndexes(const QString &tableName) const;
    QList<IndexDef> postgresIndexes(const QString &tableName) const;
    struct Description
    {
        QList<ColumnDef> columns;
        QList<IndexDef> indexes;
    };
    QString postgresStoredName(const QString &baseName) const;
    Description postgresDescription(const QString &tableName) const;
    Description readPostgresDescription(const QString &tableName) const;
    SchemaCache::Stamp serverStamp() const;
    void runDdl(const QString &statement) const;
    QList<ColumnDef> readSqliteColumns(const QString &tableName) const;
    QList<IndexDef> readSqliteIndexes(const QString &tableName) const;

    QSqlDatabase m_db;
    Backend m_backend;
    QString m_schema;
    SchemaCache *m_cache = nullptr;
    mutable std::optional<SchemaCache::Stamp> m_serverStamp;
};

} // namespace Engine
