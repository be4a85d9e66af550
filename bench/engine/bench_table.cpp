// A table of 20,000 rows and 160 columns through the table cursor, each beside plain Qt SQL doing
// the same work on the same file in the same run: the first page, a walk over every row, locating
// by key, and appending 10,000 rows in a transaction.

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace Engine;

namespace {

constexpr int rowCount = 20000;
constexpr int columnCount = 160;
constexpr int appendCount = 10000;

// Column i: every sixth a text, then whole numbers, floats, dates, currency and flags.
FieldType typeOf(int i)
{
    static const FieldType cycle[] = {FieldType::String, FieldType::Integer, FieldType::Float,
                                      FieldType::Date, FieldType::Currency, FieldType::Boolean};
    return i == 0 ? FieldType::Integer : cycle[i % 6];
}

QVariant valueOf(int column, int row)
{
    switch (typeOf(column)) {
    case FieldType::String:
        return QStringLiteral("Text %1-%2").arg(row).arg(column);
    case FieldType::Integer:
        return column == 0 ? row : row * 7 + column;
    case FieldType::Float:
        return row / 3.0 + column;
    case FieldType::Date:
        return QDate(2000, 1, 1).addDays((row + column) % 9000);
    case FieldType::Currency:
        return (row % 1000) + 0.25;
    case FieldType::Boolean:
        return (row + column) % 2 == 0;
    default:
        return {};
    }
}

TableDef wideTable(const QString &name)
{
    TableDef table;
    table.database = QStringLiteral("DBCustom");
    table.name = name;
    for (int i = 0; i < columnCount; ++i) {
        ColumnDef column;
        column.name = i == 0 ? QStringLiteral("Code") : QStringLiteral("C%1").arg(i);
        column.type = typeOf(i);
        column.size = column.type == FieldType::String ? 30 : 0;
        table.columns.append(column);
    }
    table.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
    return table;
}

QString insertSql(const QString &table)
{
    QStringList marks;
    for (int i = 0; i < columnCount; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(QLatin1Char(',')));
}

// Values as they are stored on SQLite (dates as ISO text, flags as 0/1), for the raw inserts.
QVariant storedValue(int column, int row)
{
    const QVariant value = valueOf(column, row);
    if (typeOf(column) == FieldType::Date)
        return value.toDate().toString(Qt::ISODate);
    if (typeOf(column) == FieldType::Boolean)
        return int(value.toBool());
    return value;
}

struct Fixture
{
    QTemporaryDir dir;
    Session session{QStringLiteral("sesBench")};
    Database *db = nullptr;
    QSqlDatabase raw;

    Fixture()
    {
        db = session.addDatabase(QStringLiteral("DBCustom"), dir.path());
        db->open();
        db->ensureTable(wideTable(QStringLiteral("Wide")));
        db->ensureTable(wideTable(QStringLiteral("Target")));
        QSqlDatabase c = db->connection();
        db->startTransaction();
        QSqlQuery insert(c);
        insert.prepare(insertSql(QStringLiteral("Wide")));
        for (int row = 1; row <= rowCount; ++row) {
            for (int column = 0; column < columnCount; ++column)
                insert.bindValue(column, storedValue(column, row));
            insert.exec();
        }
        db->commit();
        // Plain Qt SQL on the same file, as a hand-written program would open it.
        raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(dir.filePath(QStringLiteral("tables.sqlite")));
        raw.open();
        QSqlQuery(raw).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

long peakRssKb()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One value read as its column's type, as a program that uses the values must (SQLite hands
// dates over as text and flags as numbers).
qint64 touchValue(int column, const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (typeOf(column)) {
    case FieldType::String:
        return value.toString().size();
    case FieldType::Integer:
        return value.toLongLong();
    case FieldType::Date:
        return value.toDate().day();
    case FieldType::Boolean:
        return value.toBool();
    default:
        return qint64(value.toDouble());
    }
}

// Reads every field of the current record in its type, as a program using the row would.
qint64 touchRecord(Table &table)
{
    qint64 sum = 0;
    for (int i = 0; i < table.fieldCount(); ++i)
        sum += touchValue(i, table.field(i)->value());
    return sum;
}

// The same for plain Qt SQL.
qint64 touchRow(const QSqlQuery &query, int columns)
{
    qint64 sum = 0;
    for (int i = 0; i < columns; ++i)
        sum += touchValue(i, query.value(i));
    return sum;
}

// Values only, not used: the floor of what reading costs.
qint64 touchRowUntyped(const QSqlQuery &query, int columns)
{
    qint64 sum = 0;
    for (int i = 0; i < columns; ++i)
        sum += query.value(i).isNull() ? 0 : 1;
    return sum;
}

void BM_FirstPageTable(benchmark::State &state)
{
    Fixture &f = fixture();
    const long before = peakRssKb();
    for (auto _ : state) {
        Table table;
        table.setDatabase(f.db);
        table.setTableName(QStringLiteral("Wide.DAT"));
        table.open();
        qint64 sum = 0;
        for (int i = 0; i < 50 && !table.eof(); ++i, table.next())
            sum += touchRecord(table);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["peak_rss_growth_MB"] = double(peakRssKb() - before) / 1024.0;
    state.counters["peak_rss_MB"] = double(peakRssKb()) / 1024.0;
}
BENCHMARK(BM_FirstPageTable)->Unit(benchmark::kMillisecond);

void BM_FirstPageRaw(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QSqlQuery query(f.raw);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM \"Wide\" ORDER BY \"Code\""));
        const int columns = query.record().count();
        qint64 sum = 0;
        for (int i = 0; i < 50 && query.next(); ++i)
            sum += touchRow(query, columns);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FirstPageRaw)->Unit(benchmark::kMillisecond);

void BM_WalkTable(benchmark::State &state)
{
    Fixture &f = fixture();
    Table table;
    table.setDatabase(f.db);
    table.setTableName(QStringLiteral("Wide"));
    table.open();
    for (auto _ : state) {
        qint64 sum = 0;
        for (table.first(); !table.eof(); table.next())
            sum += touchRecord(table);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = rowCount;
}
BENCHMARK(BM_WalkTable)->Unit(benchmark::kMillisecond);

void BM_WalkRaw(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QSqlQuery query(f.raw);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM \"Wide\" ORDER BY \"Code\""));
        const int columns = query.record().count();
        qint64 sum = 0;
        while (query.next())
            sum += touchRow(query, columns);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WalkRaw)->Unit(benchmark::kMillisecond);

void BM_WalkRawUntyped(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QSqlQuery query(f.raw);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM \"Wide\" ORDER BY \"Code\""));
        const int columns = query.record().count();
        qint64 sum = 0;
        while (query.next())
            sum += touchRowUntyped(query, columns);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WalkRawUntyped)->Unit(benchmark::kMillisecond);

void BM_LocateTable(benchmark::State &state)
{
    Fixture &f = fixture();
    Table table;
    table.setDatabase(f.db);
    table.setTableName(QStringLiteral("Wide"));
    table.open();
    QRandomGenerator random(7);
    for (auto _ : state) {
        const bool found = table.locate(QStringLiteral("Code"), int(random.bounded(1, rowCount + 1)));
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(touchRecord(table));
    }
}
BENCHMARK(BM_LocateTable)->Unit(benchmark::kMicrosecond);

void BM_LocateRaw(benchmark::State &state)
{
    Fixture &f = fixture();
    QSqlQuery query(f.raw);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM \"Wide\" WHERE \"Code\" = ?"));
    QRandomGenerator random(7);
    for (auto _ : state) {
        query.bindValue(0, int(random.bounded(1, rowCount + 1)));
        query.exec();
        const bool found = query.next();
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(touchRow(query, columnCount));
    }
}
BENCHMARK(BM_LocateRaw)->Unit(benchmark::kMicrosecond);

void BM_AppendPostTable(benchmark::State &state)
{
    Fixture &f = fixture();
    Table table;
    table.setDatabase(f.db);
    table.setTableName(QStringLiteral("Target"));
    table.open();
    QList<Field *> fields;
    for (int i = 0; i < table.fieldCount(); ++i)
        fields << table.field(i);
    for (auto _ : state) {
        f.db->startTransaction();
        for (int row = 1; row <= appendCount; ++row) {
            table.append();
            for (int column = 0; column < columnCount; ++column)
                fields[column]->setValue(valueOf(column, row));
            table.post();
        }
        f.db->rollback();
        state.PauseTiming();
        table.refresh();
        state.ResumeTiming();
    }
    state.counters["rows"] = appendCount;
}
BENCHMARK(BM_AppendPostTable)->Unit(benchmark::kMillisecond);

void BM_AppendPostRaw(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.raw.transaction();
        QSqlQuery insert(f.raw);
        insert.prepare(insertSql(QStringLiteral("Target")));
        for (int row = 1; row <= appendCount; ++row) {
            for (int column = 0; column < columnCount; ++column)
                insert.bindValue(column, valueOf(column, row));
            insert.exec();
        }
        f.raw.rollback();
    }
    state.counters["rows"] = appendCount;
}
BENCHMARK(BM_AppendPostRaw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
