// A table of 160 columns through the table cursor, each beside plain Qt SQL doing the same work on
// the same data in the same run: the first page and a walk over every row (of 2,000, 20,000 and
// 200,000 rows), locating by key, and appending 10,000 rows in a transaction. On SQLite, and on
// PostgreSQL when PS_BENCH_PG names a server (the label says whether the server syncs).

#include "BenchBackend.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <map>
#include <sys/resource.h>

using namespace Engine;

namespace {

// Two sets of benchmarks, one through the engine's Table and one through plain queries, do the
// same reads and writes on wide tables whose contents follow from the column and row number alone.
// A fixture per back end creates each filled table once, by a single statement inside the
// database, and the benchmarks that need that size share it. Runs that write do so in a
// transaction and roll it back, so every iteration and every later benchmark finds the data
// unchanged. Registration combines benchmarks, back ends and row counts at run time, and main
// releases the fixtures before the application object goes.
constexpr int columnCount = 160;
constexpr int appendCount = 10000;
// Also one of the row counts below, so locating uses the same table as the walks of that size.
constexpr int locateRows = 20000;
const QList<int> rowCounts = {2000, 20000, 200000};

// Column i: every sixth a text, then whole numbers, floats, dates, currency and flags.
FieldType typeOf(int i)
{
    static const FieldType cycle[] = {FieldType::String, FieldType::Integer, FieldType::Float,
                                      FieldType::Date, FieldType::Currency, FieldType::Boolean};
    // By the cycle column 0 would be a text; it is made an integer because it is the key. Column 1
    // is an integer, column 6 a text and column 7 an integer again.
    return i == 0 ? FieldType::Integer : cycle[i % 6];
}

QVariant valueOf(int column, int row)
{
    switch (typeOf(column)) {
    case FieldType::String:
        return QStringLiteral("Text %1-%2").arg(row).arg(column);
    case FieldType::Integer:
        // The key is the row number itself. Column 7 of row 3 is 3 * 7 + 7 = 28, and the largest
        // table reaches about 1.4 million, well within an int.
        return column == 0 ? row : row * 7 + column;
    case FieldType::Float:
        return row / 3.0 + column;
    case FieldType::Date:
        // The remainder keeps dates within 9,000 days of the start of 2000, however many rows
        // there are.
        return QDate(2000, 1, 1).addDays((row + column) % 9000);
    case FieldType::Currency:
        return (row % 1000) + 0.25;
    case FieldType::Boolean:
        return (row + column) % 2 == 0;
    default:
        return {};
    }
}

// The same values written by the database itself for row n, so that a large table fills fast.
QString valueSql(int column, Backend backend)
{
    // Each case must give what valueOf gives for the same column and row, with n standing for the
    // row. For column 7 the result is the text "n * 7 + 7". A formula changed in one of the two
    // functions has to be changed in the other.
    const QString c = QString::number(column);
    switch (typeOf(column)) {
    case FieldType::String:
        return QStringLiteral("'Text ' || n || '-") + c + QStringLiteral("'");
    case FieldType::Integer:
        return column == 0 ? QStringLiteral("n") : QStringLiteral("n * 7 + ") + c;
    case FieldType::Float:
        return QStringLiteral("n / 3.0 + ") + c;
    case FieldType::Date:
        // SQLite has no date type, so its date() function yields ISO text from a day modifier;
        // PostgreSQL adds the whole number to a date directly. For column 3 and n = 5 both give 9
        // January 2000.
        return backend == Backend::SQLite ? QStringLiteral("date('2000-01-01', '+' || ((n + %1) % 9000) || ' days')").arg(c)
                                          : QStringLiteral("DATE '2000-01-01' + ((n + %1) % 9000)").arg(c);
    case FieldType::Currency:
        return QStringLiteral("(n % 1000) + 0.25");
    case FieldType::Boolean:
        // PostgreSQL gets a true boolean from the comparison, SQLite the number 0 or 1.
        return QStringLiteral("((n + %1) % 2 = 0)").arg(c);
    default:
        return QStringLiteral("NULL");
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
        // The longest text, such as "Text 200000-156", has 15 characters and so fits well within
        // 30.
        column.size = column.type == FieldType::String ? 30 : 0;
        table.columns.append(column);
    }
    // The key on Code rules out duplicate rows and serves the ordered reads, the lookups and the
    // updates by key.
    table.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
    return table;
}

QString insertSql(const QString &qualifiedTable)
{
    // One placeholder per column and no column names, so the values must be bound in the table's
    // own column order.
    QStringList marks;
    for (int i = 0; i < columnCount; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(qualifiedTable, marks.join(QLatin1Char(',')));
}

QString wideName(int rows)
{
    return QStringLiteral("Wide%1").arg(rows);
}

// One database per back end; the wide tables are made on first use.
struct Fixture
{
    Bench::BenchDatabase data;
    // The row counts whose tables this process has already filled. It starts empty, so a table
    // left on a server by an earlier run is made again.
    QList<int> filled;

    explicit Fixture(Backend backend) : data(backend, QStringLiteral("DBCustom"))
    {
        // The append runs write to this table and roll back, so it stays empty between them.
        makeTable(QStringLiteral("Target"));
    }

    Database *db() const { return data.database(); }
    void open(Table &table, const QString &name) const
    {
        table.setDatabase(db());
        table.setTableName(name);
        table.open();
    }
    QString qualified(const QString &name) const { return quoteName(db()->schemaName(), name); }
    QSqlDatabase raw() const { return data.raw(); }

    void makeTable(const QString &name)
    {
        // Dropping first makes sure that the table is created anew and empty, with the current
        // columns, whatever was there before.
        runSql(db()->connection(), QStringLiteral("DROP TABLE IF EXISTS ") + qualified(name));
        db()->ensureTable(wideTable(name));
    }

    // Returns the name of a table holding the keys 1 to rows, making and filling it on the first
    // request. The benchmarks call it before their loops, so that a first request does not count
    // as measured time.
    QString wide(int rows)
    {
        if (!filled.contains(rows)) {
            makeTable(wideName(rows));
            QStringList values;
            for (int column = 0; column < columnCount; ++column)
                values << valueSql(column, data.backend());
            const QString select = QStringLiteral("SELECT ") + values.join(QLatin1String(", "));
            const QString target = qualified(wideName(rows));
            // SQLite counts up with a recursive query that starts at 1 and stops once n reaches
            // the row count; PostgreSQL uses generate_series. Target and select go in through one
            // arg() call, so neither is searched for markers while they are inserted. In the
            // PostgreSQL branch a further arg() follows, and the remainders in the select survive
            // it because their percent signs are followed by a space, not a digit.
            runSql(db()->connection(),
                   data.backend() == Backend::SQLite
                       ? QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < %1) "
                                        "INSERT INTO %2 %3 FROM r").arg(rows).arg(target, select)
                       : QStringLiteral("INSERT INTO %1 %2 FROM generate_series(1, %3) AS r(n)").arg(target, select).arg(rows));
            // A table filled a moment ago has no statistics yet, and the planner needs them to
            // choose well for the ordered reads and key lookups.
            if (data.backend() == Backend::PostgreSQL)
                runSql(db()->connection(), QStringLiteral("ANALYZE ") + target);
            filled << rows;
        }
        return wideName(rows);
    }
};

// Closed before the application ends.
std::map<Backend, std::unique_ptr<Fixture>> fixtures;

Fixture &fixture(Backend backend)
{
    // The first request inserts an empty pointer and then builds the fixture; later requests
    // return the same one, with its list of filled tables.
    auto &f = fixtures[backend];
    if (!f)
        f = std::make_unique<Fixture>(backend);
    return *f;
}

void label(benchmark::State &state, const Fixture &f)
{
    state.SetLabel(f.data.serverSyncLabel().toStdString());
}

long peakRssKb()
{
    rusage usage = {};
    // This is the highest memory use of the whole process so far, in kilobytes on Linux. It never
    // falls, so a difference between two readings shows only growth beyond every earlier peak, and
    // a benchmark that ran before can hide what a later one uses.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One value read as its column's type, as a program that uses the values must (SQLite hands
// dates over as text and flags as numbers; the server driver currency as text).
qint64 touchValue(int column, const QVariant &value)
{
    // A null has no value to convert and adds nothing to the sum.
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
        // Floats and currency both come here as doubles, and the fraction is dropped: 12.25 adds
        // 12.
        return qint64(value.toDouble());
    }
}

// Reads every field of the current record in its type, as a program using the row would.
qint64 touchRecord(Table &table)
{
    qint64 sum = 0;
    // The position decides how a value is read, so the table must have the layout of wideTable,
    // with field i being column i.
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
    // Counts the values that are not null. Fetching each value is still paid for, but not its
    // conversion, so the gap to touchRow is the price of the types.
    for (int i = 0; i < columns; ++i)
        sum += query.value(i).isNull() ? 0 : 1;
    return sum;
}

using Touch = qint64 (*)(const QSqlQuery &, int);

qint64 rawRead(const Fixture &f, const QString &table, int limit, Touch touch)
{
    QSqlQuery query(f.raw());
    query.setForwardOnly(true);
    // The order by key matches the raw rows to the order of their codes. The limit is not part of
    // the statement, which therefore covers the whole table even when 50 rows are read.
    query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY \"Code\"").arg(f.qualified(table)));
    const int columns = query.record().count();
    qint64 sum = 0;
    // The limit is tested before next(), so with a limit of 50 no fifty-first row is fetched.
    for (int i = 0; i < limit && query.next(); ++i)
        sum += touch(query, columns);
    return sum;
}

void BM_FirstPageTable(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    const QString name = f.wide(int(state.range(0)));
    // Read after the table has been filled, so the memory used for filling is already in the
    // starting peak and does not count as growth.
    const long before = peakRssKb();
    for (auto _ : state) {
        Table table;
        table.setDatabase(f.db());
        // The table was created without the extension; here it is opened by the name with .DAT
        // added, while the raw run uses the bare name.
        table.setTableName(name + QStringLiteral(".DAT"));
        table.open();
        qint64 sum = 0;
        // Stops after 50 records or at the end of the table, the same number the raw run asks for.
        for (int i = 0; i < 50 && !table.eof(); ++i, table.next())
            sum += touchRecord(table);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["peak_rss_growth_MB"] = double(peakRssKb() - before) / 1024.0;
    state.counters["peak_rss_MB"] = double(peakRssKb()) / 1024.0;
    label(state, f);
}

void BM_FirstPageRaw(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    const QString name = f.wide(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRead(f, name, 50, touchRow));
    label(state, f);
}

void BM_WalkTable(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    Table table;
    // The table is opened once, before the timing starts, so an iteration covers returning to the
    // first record and walking. The raw walk runs its query again in every iteration.
    f.open(table, f.wide(int(state.range(0))));
    for (auto _ : state) {
        qint64 sum = 0;
        for (table.first(); !table.eof(); table.next())
            sum += touchRecord(table);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = double(state.range(0));
    label(state, f);
}

void BM_WalkRaw(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    const QString name = f.wide(int(state.range(0)));
    // The largest int as the limit means that next() alone ends the reading, at the last row.
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRead(f, name, INT_MAX, touchRow));
    state.counters["rows"] = double(state.range(0));
    label(state, f);
}

void BM_WalkRawUntyped(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    const QString name = f.wide(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRead(f, name, INT_MAX, touchRowUntyped));
    state.counters["rows"] = double(state.range(0));
    label(state, f);
}

void BM_LocateTable(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    Table table;
    f.open(table, f.wide(locateRows));
    // The fixed seed gives this run and the raw one the same sequence of keys. The upper bound is
    // exclusive, hence the + 1: keys run from 1 to 20,000, and all of them exist.
    QRandomGenerator random(7);
    for (auto _ : state) {
        const bool found = table.locate(QStringLiteral("Code"), int(random.bounded(1, locateRows + 1)));
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(touchRecord(table));
    }
    label(state, f);
}

void BM_LocateRaw(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    QSqlQuery query(f.raw());
    query.setForwardOnly(true);
    // Prepared once outside the loop, so a lookup costs binding, running and reading. The call to
    // wide() inside also makes the table if no earlier benchmark has.
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE \"Code\" = ?").arg(f.qualified(f.wide(locateRows))));
    QRandomGenerator random(7);
    for (auto _ : state) {
        query.bindValue(0, int(random.bounded(1, locateRows + 1)));
        query.exec();
        const bool found = query.next();
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(touchRow(query, columnCount));
    }
    label(state, f);
}

void BM_AppendPostTable(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    Table table;
    f.open(table, QStringLiteral("Target"));
    QList<Field *> fields;
    for (int i = 0; i < table.fieldCount(); ++i)
        fields << table.field(i);
    for (auto _ : state) {
        // The rows go into one transaction and are taken back at the end. The next iteration
        // appends the same keys from 1 to 10,000, which would break the primary key if these
        // stayed.
        f.db()->startTransaction();
        for (int row = 1; row <= appendCount; ++row) {
            table.append();
            // The value is made inside the timed loop, as it is in the raw run, so both carry that
            // cost for 160 columns per row.
            for (int column = 0; column < columnCount; ++column)
                fields[column]->setValue(valueOf(column, row));
            table.post();
        }
        f.db()->rollback();
        state.PauseTiming();
        // The rollback removed rows that the table had posted, so it is refreshed to match the
        // database before the next append. The clock is stopped because the raw run has no such
        // step.
        table.refresh();
        state.ResumeTiming();
    }
    state.counters["rows"] = appendCount;
    label(state, f);
}

// Values as the database stores them for the raw inserts: on SQLite dates as ISO text and
// flags as 0/1, as the engine writes them.
QVariant rawValue(int column, int row, Backend backend)
{
    const QVariant value = valueOf(column, row);
    // Only these two types differ between the back ends; every other value, and all values on
    // PostgreSQL, are bound as valueOf gives them.
    if (backend == Backend::SQLite && typeOf(column) == FieldType::Date)
        return value.toDate().toString(Qt::ISODate);
    if (backend == Backend::SQLite && typeOf(column) == FieldType::Boolean)
        return int(value.toBool());
    return value;
}

void BM_AppendPostRaw(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    QSqlDatabase raw = f.raw();
    for (auto _ : state) {
        raw.transaction();
        QSqlQuery insert(raw);
        // Prepared again in each iteration, within the timed transaction, and then run 10,000
        // times. Position i of the statement is column i, as no column names are given.
        insert.prepare(insertSql(f.qualified(QStringLiteral("Target"))));
        for (int row = 1; row <= appendCount; ++row) {
            for (int column = 0; column < columnCount; ++column)
                insert.bindValue(column, rawValue(column, row, backend));
            insert.exec();
        }
        raw.rollback();
    }
    state.counters["rows"] = appendCount;
    label(state, f);
}

// A rule's pass over a work cursor: every row of 2,000 edited (its record lock taken), one field
// changed and posted, in one transaction; beside reading the rows and updating each by key.
constexpr int editRows = 2000;

void BM_WalkEditPostTable(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    Table table;
    f.open(table, f.wide(editRows));
    // C1 is column 1, an integer that is not part of the key, so changing it does not move a
    // record in the key order during the walk.
    Field *changed = table.fieldByName(QStringLiteral("C1"));
    for (auto _ : state) {
        f.db()->startTransaction();
        for (table.first(); !table.eof(); table.next()) {
            table.edit();
            changed->setAsInteger(changed->asInteger() + 1);
            table.post();
        }
        // Takes back the edits, since the first page and walk benchmarks read this same 2,000-row
        // table. Without it C1 would also grow by one in every iteration.
        f.db()->rollback();
        state.PauseTiming();
        table.refresh();
        state.ResumeTiming();
    }
    state.counters["rows"] = editRows;
    label(state, f);
}

void BM_WalkEditPostRaw(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    const QString name = f.qualified(f.wide(editRows));
    QSqlDatabase raw = f.raw();
    for (auto _ : state) {
        raw.transaction();
        QSqlQuery read(raw);
        read.setForwardOnly(true);
        read.exec(QStringLiteral("SELECT * FROM %1 ORDER BY \"Code\"").arg(name));
        // All keys and old values are collected before the first update, so the reading is
        // finished when the writing starts. Positions 0 and 1 are Code and C1.
        QList<std::pair<qint64, qint64>> rows;
        while (read.next())
            rows.append({read.value(0).toLongLong(), read.value(1).toLongLong()});
        QSqlQuery update(raw);
        update.prepare(QStringLiteral("UPDATE %1 SET \"C1\" = ? WHERE \"Code\" = ?").arg(name));
        for (const auto &[code, value] : rows) {
            // The same change as in the table run: for code 1 the value 8 becomes 9. The new value
            // is worked out here from the one read, not by the database.
            update.bindValue(0, value + 1);
            update.bindValue(1, code);
            update.exec();
        }
        raw.rollback();
    }
    state.counters["rows"] = editRows;
    label(state, f);
}

using Body = void (*)(benchmark::State &, Backend);

void registerBenchmarks()
{
    QList<Backend> backends = {Backend::SQLite};
    if (Bench::serverGiven())
        backends << Backend::PostgreSQL;
    for (const Backend backend : backends) {
        const std::string suffix = std::string("/") + Bench::backendName(backend);
        // Returns the registered benchmark so that the caller can set its unit and row counts. The
        // back end is bound as the extra argument of the body, and its name ends the benchmark's
        // name, which keeps the results of the two apart.
        const auto add = [&](const char *name, Body body) {
            return benchmark::RegisterBenchmark((name + suffix).c_str(), body, backend);
        };
        for (const auto &[name, body] : {std::pair<const char *, Body>{"BM_FirstPageTable", BM_FirstPageTable},
                                         {"BM_FirstPageRaw", BM_FirstPageRaw}}) {
            auto *b = add(name, body)->Unit(benchmark::kMillisecond);
            // Each Arg adds a separate run, whose row count the body reads as state.range(0).
            for (const int rows : rowCounts)
                b->Arg(rows);
        }
        for (const auto &[name, body] : {std::pair<const char *, Body>{"BM_WalkTable", BM_WalkTable},
                                         {"BM_WalkRaw", BM_WalkRaw}, {"BM_WalkRawUntyped", BM_WalkRawUntyped}}) {
            auto *b = add(name, body)->Unit(benchmark::kMillisecond);
            for (const int rows : rowCounts)
                b->Arg(rows);
        }
        add("BM_LocateTable", BM_LocateTable)->Unit(benchmark::kMicrosecond);
        add("BM_LocateRaw", BM_LocateRaw)->Unit(benchmark::kMicrosecond);
        add("BM_AppendPostTable", BM_AppendPostTable)->Unit(benchmark::kMillisecond);
        add("BM_AppendPostRaw", BM_AppendPostRaw)->Unit(benchmark::kMillisecond);
        add("BM_WalkEditPostTable", BM_WalkEditPostTable)->Unit(benchmark::kMillisecond);
        add("BM_WalkEditPostRaw", BM_WalkEditPostRaw)->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the fixtures, and with them their databases, while the application object still
    // exists; as globals they would otherwise outlive it.
    fixtures.clear();
    return 0;
}
