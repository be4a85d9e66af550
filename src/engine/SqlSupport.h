#pragma once

#include <QSqlDatabase>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace Engine {

// Small helpers every part of the engine uses to talk to Qt SQL: names are always quoted, values
// always bound, and a failure always becomes an SqlError that quotes the statement.

// "Name" with embedded quotes doubled.
QString quoteName(const QString &name);
// "schema"."name", or just "name" when the schema is empty.
QString quoteName(const QString &schema, const QString &name);

// Prepares and runs one statement with positional ('?') parameters; throws SqlError naming the
// statement and the back end's message.
QSqlQuery runSql(const QSqlDatabase &db, const QString &statement, const QVariantList &parameters = {});
// Runs a statement and returns the first column of the first row (invalid when no row).
QVariant selectValue(const QSqlDatabase &db, const QString &statement, const QVariantList &parameters = {});

// True for a unique or primary key violation on either back end.
// SQLite's codes for a data file another program is writing (its own codes are shorter than a
// server's five-character SQLSTATE).
bool isBusyError(const QSqlError &error);
// The text a Busy error gives for a failed statement.
QString busyText(const QString &reason, const QString &statement);
bool isDuplicateKeyError(const QSqlError &error);
// Runs a statement and reads every row, so that other statements may run while the caller
// walks them (the server driver keeps one result per connection).
QList<QVariantList> selectRows(const QSqlDatabase &db, const QString &statement, const QVariantList &parameters = {});

// Prepared statements kept for reuse on one connection, as a cursor runs the same few statements
// again and again (preparing a statement over a wide table costs more than running it).
class PreparedStatements
{
public:
    explicit PreparedStatements(int capacity = 16) : m_capacity(capacity) {}
    // Runs the statement with the values; throws like runSql. Call finish() on the query once
    // read, so that it holds no snapshot of the database.
    QSqlQuery &run(const QSqlDatabase &db, const QString &statement, const QVariantList &parameters);
    void clear();

private:
    int m_capacity;
    QStringList m_order; // least recently used first
    QHash<QString, QSqlQuery> m_queries;
};

// The back end's message of a failed statement, without the driver's boilerplate.
QString sqlErrorText(const QSqlError &error);

// The SQLite library's own handle of an open Qt SQLite connection; nullptr for any other.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

} // namespace Engine
