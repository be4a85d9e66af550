/*
 * Turns reads and changes of a memory table into SQL and runs them on the session's database.
 * Changes and counts go through WorkStatements, which keeps one prepared query per SQL text, while
 * the other reads build a new query each time. Table names, column names and order clauses are
 * joined into the text as they stand; only values are bound as parameters. A WorkTable either
 * borrows its statements, which must then outlive it, or owns a set.
 */
#include "WorkTable.h"

#include "engine/Field.h"
#include "engine/Query.h"

#include <QSet>

namespace {

void bindAll(Engine::Query &query, const QVariantMap &parameters)
{
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.setParam(it.key(), it.value());
}

} // namespace

WorkStatements::WorkStatements(Engine::Database &database)
    : m_database(database)
{
}

// Defined here because destroying the kept queries needs the full Engine::Query type, which the
// header only declares.
WorkStatements::~WorkStatements() = default;

Engine::Query &WorkStatements::query(const QString &sql)
{
    // A text seen for the first time gets an empty slot here, filled just below. The text must
    // match exactly to find its query again.
    std::unique_ptr<Engine::Query> &query = m_queries[sql];
    if (!query) {
        query = std::make_unique<Engine::Query>();
        query->setDatabase(&m_database);
        query->setSql(sql);
        query->prepare();
    }
    // Closing ends any read still open on the same text, so two callers cannot step through one
    // statement at the same time.
    query->close();
    return *query;
}

void WorkStatements::run(const QString &sql, const QVariantMap &parameters)
{
    Engine::Query &statement = query(sql);
    bindAll(statement, parameters);
    statement.execSql();
}

WorkTable::WorkTable(WorkStatements &statements, const QString &name)
    : m_statements(statements)
    , m_name(name)
{
}

// m_own is declared before m_statements in the class and so is built first; swapping the two
// members would bind the reference through an empty pointer.
WorkTable::WorkTable(Engine::Database &database, const QString &name)
    : m_own(std::make_unique<WorkStatements>(database))
    , m_statements(*m_own)
    , m_name(name)
{
}

WorkTable::~WorkTable() = default;

// The query lives for this one call and is not kept for reuse.
void WorkTable::run(Engine::Database &database, const QString &sql, const QVariantMap &parameters)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(sql);
    bindAll(query, parameters);
    query.execSql();
}

namespace {

// Reads what the query selected, every row as column (lower case) to value.
std::vector<QVariantMap> readRows(Engine::Query &query)
{
    query.open();
    QStringList names;
    // Lower-case names let callers look up "legend" however the statement spelled the column.
    for (int i = 0; i < query.fieldCount(); ++i)
        names << query.field(i)->fieldName().toLower();
    std::vector<QVariantMap> result;
    for (query.first(); !query.eof(); query.next()) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], query.field(i)->value());
        result.push_back(std::move(row));
    }
    query.close();
    return result;
}

} // namespace

std::vector<QVariantMap> WorkTable::rows(const QString &order) const
{
    // A fresh query: the table's columns may differ from one run to the next.
    Engine::Query query;
    query.setDatabase(&m_statements.database());
    // The order clause is appended directly, so it must begin with a space.
    query.setSql(QStringLiteral("SELECT * FROM MEMORY ") + m_name + order);
    return readRows(query);
}

QVariantMap WorkTable::firstRow(const QString &order) const
{
    Engine::Query query;
    query.setDatabase(&m_statements.database());
    query.setSql(QStringLiteral("SELECT TOP 1 * FROM MEMORY ") + m_name + order);
    std::vector<QVariantMap> rows = readRows(query);
    return rows.empty() ? QVariantMap() : std::move(rows.front());
}

QStringList WorkTable::values(const QString &column, const QString &order, bool distinct) const
{
    // Only the one column is read; a column the table lacks reads empty on every row.
    if (!hasColumn(column))
        return QStringList(count(), QString());
    Engine::Query query;
    query.setDatabase(&m_statements.database());
    query.setSql(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM MEMORY ") + m_name + order);
    query.open();
    QStringList result;
    QSet<QString> seen;
    for (query.first(); !query.eof(); query.next()) {
        const QString value = query.field(0)->value().toString();
        // The first occurrence keeps its place: a, b, a gives a, b.
        if (distinct && seen.contains(value))
            continue;
        seen.insert(value);
        result << value;
    }
    query.close();
    return result;
}

QStringList WorkTable::columns() const
{
    Engine::Query query;
    query.setDatabase(&m_statements.database());
    // The condition is never true, so the query yields the column names without any rows.
    query.setSql(QStringLiteral("SELECT * FROM MEMORY ") + m_name + QStringLiteral(" WHERE 1 = 0"));
    query.open();
    QStringList result;
    for (const QString &field : query.fieldNames())
        result << field.toLower();
    query.close();
    return result;
}

// Runs a query on each call, so ask once before a loop, as showDays does.
bool WorkTable::hasColumn(const QString &column) const { return columns().contains(column.toLower()); }

int WorkTable::count() const
{
    Engine::Query &query = m_statements.query(QStringLiteral("SELECT COUNT(*) AS n FROM MEMORY ") + m_name);
    query.open();
    const int rows = int(query.field(0)->asInteger());
    query.close();
    return rows;
}

void WorkTable::append(const QVariantMap &values)
{
    QStringList names, parameters;
    QVariantMap bound;
    int index = 0;
    // The map runs in key order, so the same set of columns always gives the same text and finds
    // its prepared statement again: legend and xaxis give (legend,xaxis) VALUES (:V0,:V1). At
    // least one column is needed for a valid statement.
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++index) {
        names << it.key();
        parameters << QStringLiteral(":V%1").arg(index);
        bound.insert(QStringLiteral("V%1").arg(index), it.value());
    }
    m_statements.run(
        QStringLiteral("INSERT INTO MEMORY %1 (%2) VALUES (%3)").arg(m_name, names.join(QLatin1Char(',')), parameters.join(QLatin1Char(','))),
        bound);
}

void WorkTable::update(const QString &where, const QVariant &value, const QVariantMap &values)
{
    QStringList settings;
    // The search value has a parameter name of its own, so the column searched may also be among
    // those set, as when a legend is rewritten.
    QVariantMap bound{{QStringLiteral("Key"), value}};
    int index = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++index) {
        settings << QStringLiteral("%1 = :V%2").arg(it.key()).arg(index);
        bound.insert(QStringLiteral("V%1").arg(index), it.value());
    }
    m_statements.run(QStringLiteral("UPDATE MEMORY %1 SET %2 WHERE %3 = :Key").arg(m_name, settings.join(QLatin1Char(',')), where),
        bound);
}

void WorkTable::removeWhere(const QString &column, const QVariant &value)
{
    m_statements.run(QStringLiteral("DELETE FROM MEMORY %1 WHERE %2 = :Key").arg(m_name, column), {{QStringLiteral("Key"), value}});
}
