#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine {
class Database;
class Query;
}

// The statements of a graph run, each translated and prepared once and run again with new values.
class WorkStatements
{
public:
    explicit WorkStatements(Engine::Database &database);
    ~WorkStatements();
    Engine::Database &database() const { return m_database; }
    void run(const QString &sql, const QVariantMap &parameters = {});
    // The statement's query, closed, for the caller to bind and open.
    Engine::Query &query(const QString &sql);

private:
    Engine::Database &m_database;
    std::unordered_map<QString, std::unique_ptr<Engine::Query>> m_queries;
};

// One memory table of a graph run (ChartAll, a ChartSort table, srcMem1 ...), read in an order and
// changed by statements: rows are appended by column name and found by their legend.
class WorkTable
{
public:
    WorkTable(WorkStatements &statements, const QString &name);
    // With statements of its own.
    WorkTable(Engine::Database &database, const QString &name);
    ~WorkTable();

    const QString &name() const { return m_name; }

    // Every row, in the order clause's order (" ORDER BY key1", or empty).
    std::vector<QVariantMap> rows(const QString &order = QString()) const;
    // The first row in that order; empty when the table is.
    QVariantMap firstRow(const QString &order = QString()) const;
    // The values of one column, in order; distinct when asked.
    QStringList values(const QString &column, const QString &order = QString(), bool distinct = false) const;
    QStringList columns() const;
    bool hasColumn(const QString &column) const;
    int count() const;

    void append(const QVariantMap &values);
    // Sets the columns of the rows whose column `where` holds value.
    void update(const QString &where, const QVariant &value, const QVariantMap &values);
    void removeWhere(const QString &column, const QVariant &value);

    // Runs a statement of the dialect on the table's database with named parameters.
    static void run(Engine::Database &database, const QString &sql, const QVariantMap &parameters = {});

private:
    std::unique_ptr<WorkStatements> m_own;
    WorkStatements &m_statements;
    QString m_name;
};
