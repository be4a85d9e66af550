/*
 * Fills tables, runs statements and reads results for the benchmarks, partly as plain Qt SQL on a
 * database's connection and partly through engine cursors and queries. Both bulk inserts prepare
 * one statement and bind it row by row; they differ in that insertRows leaves the transaction to
 * its caller while fillTable begins and commits its own. The readers pass each value to
 * DoNotOptimize, so the compiler cannot drop the reads being measured. runBenchmarks keeps the
 * application object alive around the whole run and the final clean-up.
 */
#include "BenchRows.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace BenchSupport {

// Opens no transaction, so a caller with many rows should start one first; otherwise SQLite
// commits after each row. The callback must return as many values as there are columns, since they
// bind by position.
void insertRows(Engine::Database &database, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int row)> &values)
{
    QStringList marks;
    QStringList quoted;
    for (const QString &column : columns) {
        marks << QStringLiteral("?");
        quoted << QLatin1Char('"') + column + QLatin1Char('"');
    }
    QSqlQuery insert(database.connection());
    insert.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                       .arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int row = 1; row <= count; ++row) {
        for (const QVariant &value : values(row))
            insert.addBindValue(value);
        insert.exec();
    }
}

// Uses the table name as given, where storedName asks the database for the name it stores. With
// schema main and table Staff the result is "main"."Staff"; with an empty schema it is just
// "Staff" in quotes.
QString qualifiedName(const Engine::Database &database, const QString &table)
{
    const QString schema = database.schemaName();
    return schema.isEmpty() ? QStringLiteral("\"%1\"").arg(table) : QStringLiteral("\"%1\".\"%2\"").arg(schema, table);
}

QString storedName(const Engine::Database &database, const QString &table)
{
    return Engine::quoteName(database.schemaName(), database.storedTableName(table));
}

bool execOrSkip(benchmark::State &state, QSqlQuery &query)
{
    if (query.exec())
        return true;
    state.SkipWithError(qPrintable(query.lastError().text()));
    return false;
}

int readEveryValue(benchmark::State &state, const QSqlDatabase &connection, const QString &sql, const QVariant &bound)
{
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    query.prepare(sql);
    query.addBindValue(bound);
    if (!execOrSkip(state, query))
        return -1;
    int read = 0;
    while (query.next()) {
        for (int i = 0; i < query.record().count(); ++i)
            benchmark::DoNotOptimize(query.value(i));
        ++read;
    }
    return read;
}

// Begins a transaction on the connection itself, so it must not be called while one is already
// open there.
void fillTable(Engine::Database &database, const QString &table, const QStringList &columns, int count,
               const std::function<QVariantList(int row)> &values)
{
    QStringList marks, names;
    for (const QString &column : columns) {
        marks << QStringLiteral("?");
        names << QLatin1Char('"') + column + QLatin1Char('"');
    }
    QSqlDatabase connection = database.connection();
    connection.transaction();
    QSqlQuery insert(connection);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(qualifiedName(database, table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int row = 1; row <= count; ++row) {
        for (const QVariant &value : values(row))
            insert.addBindValue(value);
        if (!insert.exec())
            qFatal("insert into %s failed: %s", qPrintable(table), qPrintable(insert.lastError().text()));
    }
    // The commit comes before ANALYZE, so the statistics are gathered from committed rows.
    connection.commit();
    if (database.backend() == Engine::Backend::PostgreSQL
        && !QSqlQuery(connection).exec(QStringLiteral("ANALYZE %1").arg(qualifiedName(database, table))))
        qFatal("analyze %s failed", qPrintable(table));
}

void runSql(Engine::Database &database, const QString &sql)
{
    QSqlQuery query(database.connection());
    query.exec(sql);
}

// The second number in statm is the count of resident pages, taken here as 4096 bytes each: 25,600
// pages give 100 MiB.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = status.readAll().split(' ');
    return pages.size() > 1 ? pages.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

int readEveryColumn(Engine::Database *database, const QString &sql)
{
    Engine::Query query;
    query.setDatabase(database);
    query.setSql(sql);
    query.open();
    // The field objects are looked up once before the walk, so the loop costs value reads and
    // cursor steps but no lookups.
    QList<Engine::Field *> fields;
    for (int i = 0; i < query.fieldCount(); ++i)
        fields << query.field(i);
    int rows = 0;
    for (query.first(); !query.eof(); query.next()) {
        for (Engine::Field *field : std::as_const(fields))
            benchmark::DoNotOptimize(field->value());
        ++rows;
    }
    return rows;
}

int runBenchmarks(int argc, char **argv, const std::function<void()> &atEnd)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}

// The name must be in the catalogue, because the definition found there is dereferenced without a
// test.
std::unique_ptr<Engine::Table> openTable(Engine::Database *database, const char *name)
{
    database->ensureTable(*Catalogue::findTable(QLatin1String(name)));
    auto table = std::make_unique<Engine::Table>();
    table->setDatabase(database);
    table->setTableName(QLatin1String(name));
    table->open();
    return table;
}

void appendRow(Engine::Table &table, const QList<QPair<QString, QVariant>> &values)
{
    table.append();
    for (const auto &[field, value] : values)
        table.fieldByName(field)->setValue(value);
    table.post();
}

// Splits the columns in two lists: declared has all of the new layout, kept just those the stored
// table has too. With stored columns Code, Name, Old and declared columns Code, Level, Name, the
// copy takes Code and Name, Level starts as NULL and Old is gone. The columns are created without
// types, which SQLite accepts.
void rebuildAsDeclared(Engine::Database &db, const Engine::TableDef &table)
{
    QStringList kept, declared;
    const QList<Engine::ColumnDef> old = db.storedColumns(table.name);
    for (const Engine::ColumnDef &column : table.columns) {
        declared << QStringLiteral("\"%1\"").arg(column.name);
        // Names match regardless of case, and the declared spelling goes into the copy statement.
        for (const Engine::ColumnDef &stored : old)
            if (stored.name.compare(column.name, Qt::CaseInsensitive) == 0)
                kept << QStringLiteral("\"%1\"").arg(column.name);
    }
    const QString name = table.name;
    runSql(db, QStringLiteral("CREATE TABLE \"%1__new\" (%2)").arg(name, declared.join(u',')));
    // The same column list serves both the INSERT and the SELECT, so values land in the right
    // columns even where the two layouts order them differently. The copy has to come before the
    // DROP, which removes the only other set of the rows.
    runSql(db, QStringLiteral("INSERT INTO \"%1__new\" (%2) SELECT %2 FROM \"%1\"").arg(name, kept.join(u',')));
    runSql(db, QStringLiteral("DROP TABLE \"%1\"").arg(name));
    runSql(db, QStringLiteral("ALTER TABLE \"%1__new\" RENAME TO \"%1\"").arg(name));
    // A rebuilt table has its declared indexes again, as the program's rebuild gives it.
    int made = 0;
    for (const Engine::IndexDef &index : table.indexes) {
        QStringList columns;
        for (const QString &field : index.fields) {
            // An index may name a field that the table does not declare; it is left out, and an
            // index with no field left is not made at all.
            if (!table.column(field))
                continue;
            QString column = QStringLiteral("\"%1\"").arg(field);
            if (index.options.testFlag(Engine::IndexOption::CaseInsensitive))
                column += db.backend() == Engine::Backend::SQLite ? QStringLiteral(" COLLATE NOCASE") : QString();
            columns << column;
        }
        if (columns.isEmpty())
            continue;
        // Not unique: rows an upgrade renumbers later may still share a key here.
        runSql(db, QStringLiteral("CREATE INDEX \"%1__i%2\" ON \"%1\" (%3)").arg(name).arg(++made).arg(columns.join(u',')));
    }
}

} // namespace BenchSupport
