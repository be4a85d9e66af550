#include "BenchRows.h"

#include "engine/Database.h"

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

int runBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchSupport
