#include "BenchRows.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace BenchSupport {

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

void runSql(Engine::Database &database, const QString &sql)
{
    QSqlQuery query(database.connection());
    query.exec(sql);
}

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

int runBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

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

} // namespace BenchSupport
