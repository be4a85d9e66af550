// A typical rule filter over 20,000 rows: evaluated in memory by the filter engine, rendered to SQL
// by it, and the same selection written by hand in plain Qt SQL, all in one run.

#include "engine/FilterExpression.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

constexpr int rowCount = 20000;

// Selects what is in force on 5 March 2024 for one contact, a null date meaning no limit on that
// side. rawWhere and BM_RawEvaluateInMemory state the same condition, so a change here has to be
// made there too.
const QString filterText = QStringLiteral(
    "((Start <= '2024-03-05') OR (Start = null)) and ((Finish >= '2024-03-05') OR (Finish = null)) "
    "and (ContactCode = 17)");

// The placeholders take the start limit, the finish limit and the contact code, in that order.
const QString rawWhere = QStringLiteral(
    "((\"Start\" <= ? OR \"Start\" IS NULL) AND (\"Finish\" >= ? OR \"Finish\" IS NULL) AND \"ContactCode\" = ?)");

// The order is that of the values in each Fixture row, because the readers turn a name into its
// position here.
const QStringList columnNames = {"Id", "ContactCode", "Start", "Finish", "Surname"};

FieldType resolve(const QString &name)
{
    // The keys are in capitals because the name is raised before the lookup, so Start and START
    // both find the date type. A name not listed gives Unknown.
    static const QHash<QString, FieldType> types = {
        {"ID", FieldType::Integer},  {"CONTACTCODE", FieldType::Integer}, {"START", FieldType::Date},
        {"FINISH", FieldType::Date}, {"SURNAME", FieldType::String},
    };
    return types.value(name.toUpper(), FieldType::Unknown);
}

QString quote(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Holds the same 20,000 rows twice, in memory and in a SQLite file, so that every way of filtering
// sees equal data.
struct Fixture
{
    std::vector<QVariantList> rows;
    QTemporaryDir dir;

    Fixture()
    {
        const QDate base(2020, 1, 1);
        rows.reserve(rowCount);
        for (int i = 0; i < rowCount; ++i) {
            // Every seventh start and every third finish is null, so both halves of each OR in the
            // filter are used. Row i = 57 matches: its contact is 57 % 40 = 17, its start is 27
            // February 2020 and its finish is null.
            const QVariant start = i % 7 == 0 ? QVariant() : QVariant(base.addDays(i % 1700));
            const QVariant finish = i % 3 == 0 ? QVariant() : QVariant(base.addDays(i % 1700 + 200));
            // The Id is i + 1 and so always above 0, which runSql relies on when it counts.
            rows.push_back({i + 1, qlonglong(i % 40), start, finish, QStringLiteral("Name%1").arg(i)});
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
        db.open();
        QSqlQuery query(db);
        // The dates are stored as ISO text, whose alphabetical order is also date order, so the
        // comparisons in SQL hold.
        query.exec(QStringLiteral("CREATE TABLE \"Rows\" (\"Id\" INTEGER PRIMARY KEY, \"ContactCode\" INTEGER, "
                                  "\"Start\" TEXT, \"Finish\" TEXT, \"Surname\" TEXT)"));
        // One transaction for all the inserts, as 20,000 separate commits would make the setup
        // very slow.
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO \"Rows\" VALUES (?, ?, ?, ?, ?)"));
        for (const QVariantList &row : rows) {
            for (const QVariant &value : row)
                query.addBindValue(value);
            query.exec();
        }
        db.commit();
    }
};

Fixture &fixture()
{
    // Built at the first call and shared by the benchmarks after that. They call it ahead of their
    // loops, so the setup is not timed.
    static Fixture instance;
    return instance;
}

int runSql(const QString &where, const QList<QVariant> &parameters)
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("bench")));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT \"Id\" FROM \"Rows\" WHERE ") + where);
    for (const QVariant &parameter : parameters)
        query.addBindValue(parameter);
    // Ends the whole run, because a failed query would otherwise show up as a very fast one with
    // no matches.
    if (!query.exec())
        qFatal("%s", qPrintable(query.lastError().text()));
    int matched = 0;
    // Reads the Id of every row, so the cost of fetching the result is part of the time.
    while (query.next())
        matched += query.value(0).toInt() > 0;
    return matched;
}

// The reader a dataset gives the evaluator: a field by name, in any case.
void BM_FilterEvaluateInMemory(benchmark::State &state)
{
    Fixture &f = fixture();
    const auto filter = FilterExpression::parse(filterText, resolve);
    QHash<QString, int> index;
    for (int i = 0; i < columnNames.size(); ++i)
        index.insert(columnNames[i], i);
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QVariantList &row : f.rows) {
            // Returns a copy of the value after a hash lookup, for every field the filter asks
            // for. The names must be spelt as in columnNames, since the hash is case sensitive.
            const auto reader = [&](const QString &name) { return row[index.value(name)]; };
            matched += filter->evaluate(reader);
        }
    }
    state.counters["rows"] = rowCount;
    // This count should agree with those of the indexed, hand-written and SQL versions, which
    // shows that they select the same rows.
    state.counters["matched"] = matched;
}
BENCHMARK(BM_FilterEvaluateInMemory)->Unit(benchmark::kMillisecond);

// The reader of a dataset that maps the filter's field names to its columns once.
void BM_FilterEvaluateIndexed(benchmark::State &state)
{
    Fixture &f = fixture();
    const auto filter = FilterExpression::parse(filterText, resolve);
    QList<int> columns;
    // Entry n is the row position of the filter's field n: if field 0 is Start, columns[0] is 2.
    // The lookup by name is thus paid once and not for every row.
    for (const QString &name : filter->fieldNames())
        columns << int(columnNames.indexOf(name));
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QVariantList &row : f.rows)
            matched += filter->evaluateIndexed([&](int field) -> const QVariant & { return row[columns[field]]; });
    }
    state.counters["rows"] = rowCount;
    state.counters["matched"] = matched;
}
BENCHMARK(BM_FilterEvaluateIndexed)->Unit(benchmark::kMillisecond);

// The same rows in memory, tested by hand-written C++ (the floor for any in-memory filter).
void BM_RawEvaluateInMemory(benchmark::State &state)
{
    Fixture &f = fixture();
    const QDate date(2024, 3, 5);
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QVariantList &row : f.rows) {
            const QVariant &start = row[2];
            const QVariant &finish = row[3];
            // An invalid QVariant is the null of these rows and passes its side, so validity is
            // tested before the date is compared.
            matched += (!start.isValid() || start.toDate() <= date) && (!finish.isValid() || finish.toDate() >= date)
                && row[1].toLongLong() == 17;
        }
    }
    state.counters["rows"] = rowCount;
    state.counters["matched"] = matched;
}
BENCHMARK(BM_RawEvaluateInMemory)->Unit(benchmark::kMillisecond);

// The by-name reader of BM_FilterEvaluateInMemory asked for one field a row, the least any
// evaluation by name does: the floor of that benchmark beside the evaluator's own work.
void BM_RawReadByName(benchmark::State &state)
{
    Fixture &f = fixture();
    QHash<QString, int> index;
    for (int i = 0; i < columnNames.size(); ++i)
        index.insert(columnNames[i], i);
    const QString name = QStringLiteral("ContactCode");
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QVariantList &row : f.rows) {
            // Declared with the evaluator's reader type and not auto, so that the call goes
            // through that type.
            const FilterExpression::ValueReader reader = [&](const QString &name) { return row[index.value(name)]; };
            // No dates are tested here, so the count is 20000 / 40 = 500 and is not meant to equal
            // that of the full filter.
            matched += reader(name).toLongLong() == 17;
        }
    }
    state.counters["rows"] = rowCount;
    state.counters["matched"] = matched;
}
BENCHMARK(BM_RawReadByName)->Unit(benchmark::kMillisecond);

// Parse, render and run on SQLite.
void BM_FilterRenderedSql(benchmark::State &state)
{
    // Called for its effect alone: it creates the database that runSql finds by connection name.
    fixture();
    int matched = 0;
    for (auto _ : state) {
        // Parsing and rendering sit inside the loop, so their cost is counted along with the
        // query.
        const auto filter = FilterExpression::parse(filterText, resolve);
        const FilterExpression::Sql sql = filter->toSql(Backend::SQLite, quote);
        matched = runSql(sql.where, sql.parameters);
    }
    state.counters["rows"] = rowCount;
    state.counters["matched"] = matched;
}
BENCHMARK(BM_FilterRenderedSql)->Unit(benchmark::kMillisecond);

void BM_RawSql(benchmark::State &state)
{
    fixture();
    const QDate date(2024, 3, 5);
    int matched = 0;
    for (auto _ : state)
        matched = runSql(rawWhere, {date, date, 17});
    state.counters["rows"] = rowCount;
    state.counters["matched"] = matched;
}
BENCHMARK(BM_RawSql)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object has to exist before the first fixture() call, since Qt loads its SQL
    // drivers as plugins. That is why main is written out here and BENCHMARK_MAIN is not used.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
