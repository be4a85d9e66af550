/*
 * Describes tables by asking the catalogue of SQLite or PostgreSQL, and turns names and declared
 * types into the forms the translator works with. findTable looks in its cache, then lets tablesIn
 * find the stored spelling and readTable fill in columns and index definitions through the reader
 * for the back end. Answers stay cached until invalidate, absent tables included, so a table made
 * in the meantime is not seen before that. Identifiers cannot be bound as parameters, which is why
 * quoteSqlName stands between a name and the SQL text.
 */
#include "SqlSchema.h"

#include "SchemaCache.h"

#include "Errors.h"
#include "Excerpt.h"
#include "TextRules.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Engine {

// The pointer leads into this table's own list, so it is good only while the table lives and its
// columns are not changed. Null means there is no such column.
const SqlColumn *SqlTable::column(const QString &columnName) const
{
    for (const SqlColumn &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QString SqlTable::qualifiedName() const
{
    // An empty schema leaves the name bare, and the back end finds the table by its own search
    // order.
    if (schema.isEmpty())
        return quoteSqlName(name);
    // pg_temp is a keyword-like alias of the session's temporary schema; quoting it would
    // name a schema of that spelling instead.
    const QString qualifier = schema == QLatin1String("pg_temp") ? schema : quoteSqlName(schema);
    return qualifier + QLatin1Char('.') + quoteSqlName(name);
}

QString quoteSqlName(const QString &name)
{
    // The translator marks values in its SQL with control characters; no name needs one.
    if (TextRules::hasControlCharacter(name))
        throw SqlError(QLatin1String("A name cannot hold control characters: ") + excerpt(name));
    QString quoted = name;
    // An inner quote is doubled so that it cannot end the identifier early: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

struct DeclaredType
{
    const char *prefix;
    FieldType type;
};

// Longest prefixes first: "timestamp" before "time", "smallint" before "int".
const DeclaredType declaredTypes[] = {
    {"numeric(19,4)", FieldType::Currency}, {"money", FieldType::Currency}, {"currency", FieldType::Currency},
    {"autoinc", FieldType::AutoInc}, {"unsigned smallint", FieldType::Word}, {"varbinary", FieldType::VarBytes},
    {"binary", FieldType::Bytes}, {"graphic", FieldType::Graphic}, {"memo", FieldType::Memo},
    {"timestamp", FieldType::DateTime}, {"datetime", FieldType::DateTime}, {"date", FieldType::Date},
    {"time", FieldType::Time},          {"smallint", FieldType::SmallInt}, {"bigint", FieldType::Integer},
    {"integer", FieldType::Integer},    {"int", FieldType::Integer},       {"boolean", FieldType::Boolean},
    {"bool", FieldType::Boolean},       {"double", FieldType::Float},      {"float", FieldType::Float},
    {"real", FieldType::Float},         {"money", FieldType::Currency},    {"numeric", FieldType::BCD},
    {"decimal", FieldType::BCD},        {"character", FieldType::String},  {"varchar", FieldType::String},
    {"char", FieldType::String},        {"text", FieldType::Memo},         {"bytea", FieldType::Blob},
    {"blob", FieldType::Blob},
};

} // namespace

FieldType fieldTypeFromDeclaration(const QString &declaredType, int *size)
{
    const QString lower = declaredType.trimmed().toLower();
    // The size is the first number in the parentheses: varchar(20) gives 20 and numeric(10,2)
    // gives 10. Without parentheses, or with something there that is no number, it is 0.
    if (size) {
        *size = 0;
        const int open = lower.indexOf(QLatin1Char('('));
        if (open > 0)
            *size = lower.mid(open + 1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(','), 0, 0).toInt();
    }
    // The first matching prefix wins, so the order of the entries decides: numeric(19,4) is
    // Currency only because it stands before plain numeric, which gives BCD.
    for (const DeclaredType &entry : declaredTypes) {
        if (lower.startsWith(QLatin1String(entry.prefix)))
            return entry.type;
    }
    return FieldType::Unknown;
}

ConnectionSchema::ConnectionSchema(const QSqlDatabase &connection, Backend backend, const QString &schema)
    : m_connection(connection)
    , m_backend(backend)
    , m_schema(schema)
{
}

void ConnectionSchema::invalidate()
{
    m_cache.clear();
}

std::optional<SqlTable> ConnectionSchema::findTable(const QString &name, bool memory) const
{
    // Upper-casing lets all spellings of a name share an entry, and the prefix keeps a memory
    // table apart from a disk table of the same name: d:ORDERS and m:ORDERS.
    const QString key = (memory ? QLatin1String("m:") : QLatin1String("d:")) + name.toUpper();
    auto cached = m_cache.find(key);
    // The entry may hold an empty optional, which answers "not found" without asking the back end
    // again.
    if (cached != m_cache.end())
        return cached->second;

    std::optional<SqlTable> found;
    QStringList schemas;
    if (memory)
        schemas << (m_backend == Backend::SQLite ? QStringLiteral("memory") : QStringLiteral("pg_temp"));
    else
        schemas << m_schema << m_searchSchemas;
    // For disk tables the default schema comes first, so a table there hides one of the same name
    // in a search schema.
    for (const QString &schema : std::as_const(schemas)) {
        for (const QString &stored : tablesIn(schema, name, memory)) {
            if (stored.compare(name, Qt::CaseInsensitive) == 0) {
                found = readTable(schema, stored, memory);
                break;
            }
        }
        if (found)
            break;
    }
    m_cache[key] = found;
    return found;
}

QStringList ConnectionSchema::tablesIn(const QString &schema, const QString &name, bool memory) const
{
    QSqlQuery query(m_connection);
    query.setForwardOnly(true);
    bool ran = false;
    if (m_backend == Backend::SQLite) {
        // Each attached SQLite database has its own sqlite_master, so the query must name one; an
        // empty schema means the main database.
        const QString qualifier = schema.isEmpty() ? QStringLiteral("main") : schema;
        query.prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")
                          .arg(quoteSqlName(qualifier)));
        query.addBindValue(name);
        ran = query.exec();
    } else {
        // The server's catalogue questions run unprepared, their names as constants: one round
        // trip each instead of three.
        ran = query.exec(memory ? QStringLiteral("SELECT relname FROM pg_class WHERE relkind = 'r' "
                                                 "AND relnamespace = pg_my_temp_schema() AND lower(relname) = lower(%1)")
                                      .arg(serverTextLiteral(name))
                                : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                                 "COALESCE(NULLIF(%1, ''), current_schema()) AND table_type = 'BASE TABLE' "
                                                 "AND lower(table_name) = lower(%2)")
                                      .arg(serverTextLiteral(schema), serverTextLiteral(name)));
    }
    QStringList names;
    if (!ran)
        return names; // not attached (yet): no tables
    while (query.next())
        names << query.value(0).toString();
    return names;
}

std::optional<SqlTable> ConnectionSchema::readTable(const QString &schema, const QString &name, bool memory) const
{
    SqlTable table;
    table.name = name;
    table.memory = memory;
    table.schema = schema;
    if (m_backend == Backend::SQLite) {
        // Only SQLite gets a name filled in, since its queries below always prefix one. On
        // PostgreSQL an empty schema stays empty and the search path finds the table.
        if (table.schema.isEmpty())
            table.schema = QStringLiteral("main");
        readColumnsSqlite(table);
    } else {
        readColumnsPostgres(table);
    }
    return table;
}

void ConnectionSchema::readColumnsSqlite(SqlTable &table) const
{
    QSqlQuery query(m_connection);
    query.setForwardOnly(true);
    // The result is read by position: 1 is the name, 2 the declared type, 3 the NOT NULL flag, 4
    // the default and 5 the place in the primary key, counted from 1.
    query.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteSqlName(table.schema), quoteSqlName(table.name)));
    while (query.next()) {
        SqlColumn column;
        column.name = query.value(1).toString();
        const QString declared = query.value(2).toString();
        column.type = fieldTypeFromDeclaration(declared, &column.size);
        column.declaration = declared;
        if (query.value(3).toInt() != 0)
            column.declaration += QLatin1String(" NOT NULL");
        if (!query.value(4).isNull())
            column.declaration += QLatin1String(" DEFAULT ") + query.value(4).toString();
        column.primaryKeyPosition = query.value(5).toInt();
        table.columns << column;
    }
    QSqlQuery create(m_connection);
    create.prepare(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                       .arg(quoteSqlName(table.schema)));
    create.addBindValue(table.name);
    // table_info reports such a column as plain INTEGER, so the stored CREATE TABLE text is
    // searched for the word. Without this the column would count as Integer, and a rebuild of the
    // table would lose its numbering.
    if (create.exec() && create.next() && create.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) {
        for (SqlColumn &column : table.columns) {
            if (column.primaryKeyPosition == 1 && column.type == FieldType::Integer)
                column.type = FieldType::AutoInc;
        }
    }
    // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY constraints have null SQL. They
    // cannot be created by a statement and are left out.
    QSqlQuery indexes(m_connection);
    indexes.setForwardOnly(true);
    indexes.prepare(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                   "AND sql IS NOT NULL").arg(quoteSqlName(table.schema)));
    indexes.addBindValue(table.name);
    indexes.exec();
    while (indexes.next())
        table.indexDefinitions << indexes.value(0).toString();
}

void ConnectionSchema::readColumnsPostgres(SqlTable &table) const
{
    QSqlQuery query(m_connection);
    query.setForwardOnly(true);
    // regclass parses this text as an identifier, so the name inside the literal has to be quoted
    // already; otherwise PostgreSQL would fold it to lower case.
    const QString relation =
        serverTextLiteral(table.schema.isEmpty() ? quoteSqlName(table.name) : table.qualifiedName());
    // format_type gives the type with its length: character varying(20) is then read as String
    // with size 20. System columns have an attnum below 1, and dropped columns stay in
    // pg_attribute, so both are filtered out.
    query.exec(QStringLiteral(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
        "pg_get_expr(d.adbin, d.adrelid), a.attidentity, "
        "COALESCE(array_position(i.indkey::int2[], a.attnum), 0) "
        "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
        "WHERE a.attrelid = %1::regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum").arg(relation));
    while (query.next()) {
        SqlColumn column;
        column.name = query.value(0).toString();
        const QString declared = query.value(1).toString();
        column.type = fieldTypeFromDeclaration(declared, &column.size);
        column.declaration = declared;
        // attidentity is empty for ordinary columns. An identity column counts as AutoInc whatever
        // its declared type says, so this has to come after the type was set.
        if (!query.value(4).toString().isEmpty()) {
            column.declaration += QLatin1String(" GENERATED BY DEFAULT AS IDENTITY");
            column.type = FieldType::AutoInc;
        }
        if (query.value(2).toBool())
            column.declaration += QLatin1String(" NOT NULL");
        if (!query.value(3).isNull())
            column.declaration += QLatin1String(" DEFAULT ") + query.value(3).toString();
        column.primaryKeyPosition = query.value(5).toInt();
        table.columns << column;
    }
    QSqlQuery indexes(m_connection);
    indexes.setForwardOnly(true);
    // The primary key's index is made together with its constraint, so it is not listed among
    // those to create again.
    indexes.exec(QStringLiteral("SELECT pg_get_indexdef(indexrelid) FROM pg_index WHERE indrelid = %1::regclass "
                                "AND NOT indisprimary").arg(relation));
    while (indexes.next())
        table.indexDefinitions << indexes.value(0).toString();
}

} // namespace Engine
