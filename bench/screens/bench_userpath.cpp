// The user's path on the employee record window with the main window's employee list beside it,
// over 2,000, 20,000 and 200,000 employees, each beside the plain SQL of the same step in one run:
// - Next and Prior near the end and near the start of the list, and First then Last, through
//   the window's navigator, against one keyset read of the next and the prior row;
// - Insert (the new employee with every rule of the record window) and a save of a changed
//   surname, against the same rows written by one raw insert transaction and one UPDATE;
// - the list's caseless filter on the surname (a prefix and an equality): the list's first screen
//   and its count, against the same page and count read through the surname's caseless index.
// The 2,000 and 20,000 employees are appended through the engine's cursors, the 200,000 by raw
// SQL of the same rows. Offscreen, on the back end of PS_TEST_BACKEND (SQLite by default).
//
// Arg: the number of employees.

#include "BenchRows.h"
#include "MainWithEveryKind.h"
#include "RecordWindowFixture.h"

#include "engine/DataSet.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "screens/main/ScreenState.h"
#include "screens/record/window/RecordWindowWiring.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "shared/ShareState.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/RecordNavigator.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qint64 FirstStaff = 100000;
constexpr int EngineFillLimit = 20000; // above it the rows are written by raw SQL

// Surnames as a list holds them: two syllables and a tail, about one in twenty begins "Mar".
QString surnameOf(int row)
{
    static const char *const heads[] = {"Mar", "Jon", "Bro", "Tay", "Wal", "You", "Cla", "Eva", "Tur", "Hal",
                                        "Ken", "Dun", "Rob", "Cob", "Lan", "Ber", "Nor", "Pal", "Gor", "Har"};
    static const char *const tails[] = {"low", "es", "wn", "lor", "ker", "ng", "rke", "ns", "ner", "e"};
    static const char letters[] = "abcdeghjklmnopqruvwxyz";
    QString tail;
    for (int n = row / 200; n > 0; n /= 22)
        tail += QLatin1Char(letters[n % 22]);
    return QLatin1String(heads[row % 20]) + QLatin1String(tails[(row / 20) % 10]) + tail;
}

const QStringList ContactColumns = {"Code", "Type", "Surname", "FirstName"};
const QStringList StaffColumns = {"Code", "ContactCode", "Surname", "FirstName", "FullName"};

QVariantList contactRow(int row)
{
    return {FirstStaff + row, QStringLiteral("HRStaff"), surnameOf(row), QStringLiteral("Alex")};
}

QVariantList staffRow(int row)
{
    return {FirstStaff + row, FirstStaff + row, surnameOf(row), QStringLiteral("Alex"), surnameOf(row) + QStringLiteral(", Alex")};
}

// The engine's cursor appends the rows in one unit.
void appendThroughCursor(Engine::Database &database, const char *table, const QStringList &columns, int count,
                         QVariantList (*values)(int))
{
    auto cursor = BenchSupport::openTable(&database, table);
    database.startTransaction();
    for (int row = 1; row <= count; ++row) {
        const QVariantList line = values(row);
        QList<QPair<QString, QVariant>> named;
        for (int i = 0; i < columns.size(); ++i)
            named.append({columns.at(i), line.at(i)});
        BenchSupport::appendRow(*cursor, named);
    }
    database.commit();
}

struct Data
{
    int employees;
    RecordWindowFixture fixture;
    std::unique_ptr<MainWithEveryKind> opened;
    TFSub *window = nullptr;
    Engine::DataSet *staff = nullptr;

    explicit Data(int count) : employees(count)
    {
        Engine::Database &common = *fixture.database(QStringLiteral("DBCommon"));
        Engine::Database &custom = *fixture.database(QStringLiteral("DBCustom"));
        if (count <= EngineFillLimit) {
            appendThroughCursor(common, "Contact", ContactColumns, count, contactRow);
            appendThroughCursor(custom, "Staff", StaffColumns, count, staffRow);
        } else {
            BenchSupport::fillTable(common, QStringLiteral("Contact"), ContactColumns, count, contactRow);
            BenchSupport::fillTable(custom, QStringLiteral("Staff"), StaffColumns, count, staffRow);
        }
        for (const int counter : {317, 824, 832})
            fixture.addRow(QStringLiteral("TableCode"), {{"Code", counter}, {"ParameterNumber1", 7000}});
        if (!fixture.createModules())
            qFatal("the data modules were not made");
        ShareState::instance().RegisteredCompanyCode = HrFixture::Acme;
        RecordWindow::install();
        RecordWindow::installRoutines();
        opened = std::make_unique<MainWithEveryKind>(fixture.options());
        opened->main.resize(1200, 800);
        opened->main.show();
        window = opened->open(2);
        if (!window)
            qFatal("the employee window was not made");
        staff = ScreenState::instance().CurrentMainTable;
        QCoreApplication::processEvents();
    }

    ~Data()
    {
        if (window)
            window->FormCloseQuery();
        opened.reset();
        ShareState::instance().RegisteredCompanyCode = 0;
    }

    Engine::Database &custom() { return *fixture.database(QStringLiteral("DBCustom")); }
    Engine::Database &common() { return *fixture.database(QStringLiteral("DBCommon")); }
    Toolkit::DataGrid *list() { return opened->grid(2); }

    // The list and the window painted as a person sees them after a step.
    void paint()
    {
        if (Toolkit::DataGrid *grid = list())
            grid->view()->viewport()->repaint();
        window->repaint();
    }

    void click(Toolkit::RecordNavigator::Button button)
    {
        window->NavigatorNavClick(button);
        paint();
    }
};

// One set of rows at a time: the modules and windows are program-wide.
std::unique_ptr<Data> &madeData()
{
    static std::unique_ptr<Data> made;
    return made;
}

Data &data(int employees)
{
    std::unique_ptr<Data> &made = madeData();
    if (!made || made->employees != employees) {
        static const bool freedBeforeTheApplication = [] {
            qAddPostRoutine([] { madeData().reset(); });
            return true;
        }();
        Q_UNUSED(freedBeforeTheApplication)
        made.reset();
        made = std::make_unique<Data>(employees);
    }
    return *made;
}

QSqlQuery run(Engine::Database &database, const QString &sql, const QVariantList &parameters = {})
{
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        qFatal("%s: %s", qPrintable(query.lastError().text()), qPrintable(sql));
    for (const QVariant &parameter : parameters)
        query.addBindValue(parameter);
    if (!query.exec())
        qFatal("%s: %s", qPrintable(query.lastError().text()), qPrintable(sql));
    return query;
}

QString staffTable(Data &made)
{
    return BenchSupport::qualifiedName(made.custom(), QStringLiteral("Staff"));
}

using Nav = Toolkit::RecordNavigator;

void nextPrior(Data &made, benchmark::State &state)
{
    for (auto _ : state) {
        made.click(Nav::Next);
        made.click(Nav::Prior);
    }
}

void BM_NextPriorNearTheEnd(benchmark::State &state)
{
    Data &made = data(int(state.range(0)));
    made.click(Nav::Last);
    made.click(Nav::Prior);
    made.click(Nav::Prior);
    nextPrior(made, state);
}

void BM_NextPriorNearTheStart(benchmark::State &state)
{
    Data &made = data(int(state.range(0)));
    made.click(Nav::First);
    made.click(Nav::Next);
    made.click(Nav::Next);
    nextPrior(made, state);
}

// One keyset read of the row after and the row before the employee at the code.
void rawNextPrior(benchmark::State &state, qint64 near)
{
    Data &made = data(int(state.range(0)));
    const QString table = staffTable(made);
    for (auto _ : state) {
        for (const bool forward : {true, false}) {
            QSqlQuery row = run(made.custom(),
                                QStringLiteral("SELECT * FROM %1 WHERE \"Code\" %2 ? ORDER BY \"Code\" %3 LIMIT 1")
                                    .arg(table, forward ? QStringLiteral(">") : QStringLiteral("<"),
                                         forward ? QStringLiteral("ASC") : QStringLiteral("DESC")),
                                {near});
            row.next();
            benchmark::DoNotOptimize(row.value(0));
        }
    }
}

void BM_RawKeysetNextPrior(benchmark::State &state)
{
    rawNextPrior(state, FirstStaff + state.range(0) - 2);
}

void BM_RawKeysetNextPriorNearTheStart(benchmark::State &state)
{
    rawNextPrior(state, FirstStaff + 3);
}

void BM_FirstThenLast(benchmark::State &state)
{
    Data &made = data(int(state.range(0)));
    for (auto _ : state) {
        made.click(Nav::First);
        made.click(Nav::Last);
    }
}

void BM_RawFirstThenLast(benchmark::State &state)
{
    Data &made = data(int(state.range(0)));
    const QString table = staffTable(made);
    for (auto _ : state) {
        for (const char *direction : {"ASC", "DESC"}) {
            QSqlQuery row = run(made.custom(), QStringLiteral("SELECT * FROM %1 ORDER BY \"Code\" %2 LIMIT 1")
                                                   .arg(table, QLatin1String(direction)));
            row.next();
            benchmark::DoNotOptimize(row.value(0));
        }
    }
}

// Insert on the window (the new employee made by the record rules and posted) and a save of
// the surname typed after.
void BM_InsertAndSave(benchmark::State &state)
{
    Data &made = data(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        made.window->StartNewEntry();
        made.paint();
        made.staff->edit();
        made.staff->fieldByName(QStringLiteral("Surname"))->setValue(QStringLiteral("Newcomer%1").arg(++n));
        made.window->Navigator()->dataSource()->post();
        made.paint();
    }
    if (made.staff->fieldByName(QStringLiteral("Surname"))->asString() != QStringLiteral("Newcomer%1").arg(n))
        state.SkipWithError("the new employee was not saved");
}

// The same two rows by hand: the contact and the employee in one transaction, then the update.
void BM_RawInsertAndSave(benchmark::State &state)
{
    Data &made = data(int(state.range(0)));
    const QString contacts = BenchSupport::qualifiedName(made.common(), QStringLiteral("Contact"));
    const QString staff = staffTable(made);
    qint64 code = 900000000;
    for (auto _ : state) {
        ++code;
        QSqlDatabase customDb = made.custom().connection();
        QSqlDatabase commonDb = made.common().connection();
        const bool shared = customDb.connectionName() == commonDb.connectionName();
        customDb.transaction();
        if (!shared)
            commonDb.transaction();
        run(made.common(), QStringLiteral("INSERT INTO %1 (\"Code\", \"Type\", \"Surname\") VALUES (?, ?, ?)").arg(contacts),
            {code, QStringLiteral("HRStaff"), QString()});
        run(made.custom(), QStringLiteral("INSERT INTO %1 (\"Code\", \"ContactCode\", \"Surname\") VALUES (?, ?, ?)").arg(staff),
            {code, code, QString()});
        if (!shared)
            commonDb.commit();
        customDb.commit();
        run(made.custom(), QStringLiteral("UPDATE %1 SET \"Surname\" = ? WHERE \"Code\" = ?").arg(staff),
            {QStringLiteral("Newcomer"), code});
    }
}

// Arg 1: the filter ("Surname LIKE 'mar%'" or "Surname = '<one surname>'").
QString filterText(Data &made, int which)
{
    return which == 0 ? QStringLiteral("Surname LIKE 'mar%'")
                      : QStringLiteral("Surname = '%1'").arg(surnameOf(made.employees / 2).toUpper());
}

void BM_ListFilter(benchmark::State &state)
{
    Data &made = data(int(state.range(0)));
    const QString filter = filterText(made, int(state.range(1)));
    made.staff->setFilterCaseInsensitive(true);
    int rows = 0;
    for (auto _ : state) {
        made.staff->setFilter(filter);
        made.staff->setFiltered(true);
        made.paint();
        rows = made.staff->recordCount();
        made.staff->setFiltered(false);
        made.paint();
    }
    made.staff->setFilter(QString());
    state.counters["rows"] = rows;
}

// The filtered page and count through the caseless index, then the list's first page unfiltered.
void BM_RawListFilter(benchmark::State &state)
{
    Data &made = data(int(state.range(0)));
    const bool prefix = state.range(1) == 0;
    const QString table = staffTable(made);
    const bool sqlite = made.custom().backend() == Engine::Backend::SQLite;
    const QString key = prefix ? QStringLiteral("mar") : surnameOf(made.employees / 2).toLower();
    QString where;
    QVariantList parameters;
    if (prefix) {
        where = sqlite ? QStringLiteral("\"Surname\" >= ? COLLATE NOCASE AND \"Surname\" < ? COLLATE NOCASE")
                       : QStringLiteral("lower(\"Surname\") >= ? AND lower(\"Surname\") < ?");
        parameters = {key, QStringLiteral("mas")};
    } else {
        where = sqlite ? QStringLiteral("\"Surname\" = ? COLLATE NOCASE") : QStringLiteral("lower(\"Surname\") = ?");
        parameters = {key};
    }
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery page = run(made.custom(), QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY \"Code\" LIMIT 64").arg(table, where), parameters);
        while (page.next())
            benchmark::DoNotOptimize(page.value(0));
        QSqlQuery count = run(made.custom(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), parameters);
        count.next();
        rows = count.value(0).toInt();
        QSqlQuery all = run(made.custom(), QStringLiteral("SELECT * FROM %1 ORDER BY \"Code\" LIMIT 64").arg(table));
        while (all.next())
            benchmark::DoNotOptimize(all.value(0));
    }
    state.counters["rows"] = rows;
}

// Every step of one size before the next size: the rows are made once a size.
void registerAll()
{
    for (const int employees : {2000, 20000, 200000}) {
        const auto add = [employees](const char *name, void (*function)(benchmark::State &)) {
            return benchmark::RegisterBenchmark(name, function)->Arg(employees)->Unit(benchmark::kMillisecond);
        };
        add("BM_NextPriorNearTheEnd", BM_NextPriorNearTheEnd);
        add("BM_RawKeysetNextPrior", BM_RawKeysetNextPrior)->Unit(benchmark::kMicrosecond);
        add("BM_NextPriorNearTheStart", BM_NextPriorNearTheStart);
        add("BM_RawKeysetNextPriorNearTheStart", BM_RawKeysetNextPriorNearTheStart)->Unit(benchmark::kMicrosecond);
        add("BM_FirstThenLast", BM_FirstThenLast);
        add("BM_RawFirstThenLast", BM_RawFirstThenLast)->Unit(benchmark::kMicrosecond);
        add("BM_InsertAndSave", BM_InsertAndSave)->Iterations(20);
        add("BM_RawInsertAndSave", BM_RawInsertAndSave)->Iterations(20);
        for (const int which : {0, 1}) {
            benchmark::RegisterBenchmark("BM_ListFilter", BM_ListFilter)->Args({employees, which})->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_RawListFilter", BM_RawListFilter)->Args({employees, which})->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
