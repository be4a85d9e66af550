#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace Engine {

class Database;

// One statement of the system's SQL written for many rows: translated and prepared once, then
// bound by position and run per row on the database's connection, without the parameter look-ups
// by name and the statement cache of a Query run. For bulk writers that run the same statement
// thousands of times in one unit. Parameters are numbered by their first appearance in the
// statement; one named twice takes the same value.
class RowWriter
{
public:
    RowWriter(Database &database, const QString &sql);

    int parameterCount() const { return int(m_places.size()); }
    void bind(int parameter, const QVariant &value)
    {
        for (int place : m_places.at(parameter))
            m_query.bindValue(place, value);
    }
    // Runs with the values bound; an SqlError (Busy when the file was locked) quotes the statement.
    void run();
    // Rows the last run changed.
    int rowsAffected() const { return m_query.numRowsAffected(); }

private:
    Database &m_database;
    QString m_source;
    QSqlQuery m_query;
    QList<QList<int>> m_places; // each parameter's positions in the back end's statement
};

} // namespace Engine
