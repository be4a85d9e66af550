#pragma once

#include "Types.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace Engine {

// What the SQL translator knows of one table: its real name and columns (so that names written
// in any case, or quoted as text, resolve to the stored spelling) and how to reach it.
struct SqlColumn
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    QString declaration; // back-end type with NOT NULL and DEFAULT, for rebuilding the table
    int primaryKeyPosition = 0; // 1-based position in the primary key, 0 when not in it
};

struct SqlTable
{
    QString name;   // as stored
    QString schema; // "main", an attached alias, a PostgreSQL schema, or empty
    bool memory = false;
    QList<SqlColumn> columns;
    QStringList indexDefinitions; // CREATE INDEX statements of the table's own indexes

    const SqlColumn *column(const QString &name) const; // any case
    QString qualifiedName() const; // "schema"."name"
};

// The tables a statement can name. Implementations look names up without regard to case.
class SqlSchema
{
public:
    virtual ~SqlSchema() = default;
    // A stored table by its base name (no quotes, no ".DAT"), or a memory table.
    virtual std::optional<SqlTable> findTable(const QString &name, bool memory) const = 0;
    // The schema that new disk tables of the statement's database go into (may be empty).
    virtual QString defaultSchema() const = 0;
};

// The schema of one Qt connection, read from the back end's catalogue and cached until
// invalidate(). On SQLite the memory tables live in the attached schema "memory"; on PostgreSQL
// they are the connection's temporary tables.
class ConnectionSchema : public SqlSchema
{
public:
    ConnectionSchema(const QSqlDatabase &connection, Backend backend, const QString &schema = QString());

    std::optional<SqlTable> findTable(const QString &name, bool memory) const override;
    QString defaultSchema() const override { return m_schema; }
    void invalidate();

    // The schema names to search besides the default one (other attached databases).
    void setSearchSchemas(const QStringList &schemas) { m_searchSchemas = schemas; }

private:
    std::optional<SqlTable> readTable(const QString &schema, const QString &name, bool memory) const;
    QStringList tablesIn(const QString &schema, const QString &name, bool memory) const;
    void readColumnsSqlite(SqlTable &table) const;
    void readColumnsPostgres(SqlTable &table) const;

    QSqlDatabase m_connection;
    Backend m_backend;
    QString m_schema;
    QStringList m_searchSchemas;
    mutable std::map<QString, std::optional<SqlTable>> m_cache; // key: "m:" or "d:" + upper-cased name
};

// "Name" with inner quotes doubled: every identifier the engine writes is quoted.
QString quoteSqlName(const QString &name);
// The field type a declared back-end column type stands for.
FieldType fieldTypeFromDeclaration(const QString &declaredType, int *size = nullptr);

} // namespace Engine
