// The employee record window over 20,000 employees: opened the first time (every cursor closed
// and the kind form not yet made) and a second time (the form kept, the window closed before),
// beside the plain first-page queries of the tables it opened; and a biography page change
// among the four child-list pages beside the plain count of that page's child rows and beside
// the same pages switched in a plain page control, without the window's part. Offscreen,
// on the back end of PS_TEST_BACKEND (SQLite by default).

#include "BenchRows.h"
#include "HrFixture.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ScreenState.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindForms.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int Employees = 20000;
constexpr qint64 FirstStaff = 100000;
constexpr int RowsPerChild = 2;
// The biography's child-list pages (Prescriptions, Medical History, Accrual, Leave) and their tables.
const int ChildPages[] = {5, 6, 7, 8};
const char *const ChildTables[] = {"Prescription", "MedicalHistory", "LeaveAccrual", "Leave"};

using BenchSupport::fillTable;

QString quoted(const Engine::Database &database, const QString &table)
{
    return BenchSupport::qualifiedName(database, table);
}

struct Data
{
    HrFixture fixture;
    std::unique_ptr<TCommonTables> common;
    std::unique_ptr<TCustomTables> custom;
    Engine::MemTable memForm, memTab;

    Data()
    {
        for (const char *database : {"DBCommon", "DBCustom"})
            fixture.createTables(QLatin1String(database));
        fill();
        common = std::make_unique<TCommonTables>(TCommonTables::Security{});
        common->create();
        custom = std::make_unique<TCustomTables>(fixture.locationSettings());
        custom->create();
        FormCatalogue::defineFormTable(memForm);
        FormCatalogue::defineTabTable(memTab);
        FormCatalogue::load(memForm, memTab, fixture.options());
        AdministrationServices::values().UserRights = Rights::all(true);
        RecordWindow::install();
    }

    void fill()
    {
        Engine::Database &commonDb = *fixture.database(QStringLiteral("DBCommon"));
        Engine::Database &customDb = *fixture.database(QStringLiteral("DBCustom"));
        fillTable(commonDb, QStringLiteral("Contact"), {"Code", "Type", "Surname", "FirstName"}, Employees,
                   [](int row) {
                       return QVariantList{FirstStaff + row, QStringLiteral("HRStaff"),
                                           QStringLiteral("Surname%1").arg(row), QStringLiteral("First%1").arg(row % 97)};
                   });
        fillTable(customDb, QStringLiteral("Staff"), {"Code", "ContactCode", "Surname", "FirstName", "FullName"},
                   Employees, [](int row) {
                       return QVariantList{FirstStaff + row, FirstStaff + row, QStringLiteral("Surname%1").arg(row),
                                           QStringLiteral("First%1").arg(row % 97),
                                           QStringLiteral("Surname%1, First%2").arg(row).arg(row % 97)};
                   });
        qint64 code = 1000000;
        for (const char *table : ChildTables)
            fillTable(customDb, QLatin1String(table), {"Code", "StaffCode"}, Employees * RowsPerChild,
                       [&code](int row) { return QVariantList{++code, FirstStaff + (row - 1) / RowsPerChild + 1}; });
    }

    QList<Engine::Table *> openTables() const
    {
        QList<Engine::Table *> tables;
        for (DataModule *module : DataModule::modules())
            for (Engine::DataSet *component : module->components())
                if (auto *table = dynamic_cast<Engine::Table *>(component); table && table->isActive())
                    tables << table;
        return tables;
    }

    void closeEverything()
    {
        for (DataModule *module : DataModule::modules())
            if (module != common.get())
                for (Engine::DataSet *component : module->components())
                    component->close();
        AppState::instance().kindTablesOpened.fill(false);
    }
};

// Made on first use and freed before the application goes, as its windows and timers need.
std::unique_ptr<Data> &madeData()
{
    static std::unique_ptr<Data> made;
    return made;
}

Data &data()
{
    if (!madeData())
        madeData() = std::make_unique<Data>();
    return *madeData();
}

std::unique_ptr<TFSub> openEmployees()
{
    ScreenState::instance().CurrentKindSlot = 2;
    auto window = std::make_unique<TFSub>(2);
    window->resize(1000, 700);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// One page change of a run: the next child-list page put in front and the events that show and
// paint it (apart, so that an instruction count can take these calls alone).
[[gnu::noinline]] void showNextPage(QTabWidget &pages, size_t &next)
{
    pages.setCurrentIndex(ChildPages[next++ % std::size(ChildPages)] - 1);
    QCoreApplication::processEvents();
}

// Arg 0: the first opening (cursors closed, no kind form); 1: the second (the form kept).
void BM_OpenEmployeeWindow(benchmark::State &state)
{
    Data &made = data();
    const bool first = state.range(0) == 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (first) {
            Custom::FreeKindForms();
            made.closeEverything();
        }
        state.ResumeTiming();
        auto window = openEmployees();
        state.PauseTiming();
        if (window->creationFailed())
            state.SkipWithError("the record window was not made");
        window->FormCloseQuery();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["cursors"] = double(made.openTables().size());
}
BENCHMARK(BM_OpenEmployeeWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first page of every table the window opened, read with plain Qt SQL.
void BM_RawFirstPages(benchmark::State &state)
{
    Data &made = data();
    made.closeEverything();
    {
        auto window = openEmployees();
        window->FormCloseQuery();
    }
    QList<QPair<Engine::Database *, QString>> pages;
    for (Engine::Table *table : made.openTables())
        if (table->database())
            pages << qMakePair(table->database(), Engine::tableBaseName(table->tableName()));
    for (auto _ : state) {
        for (const auto &page : pages) {
            QSqlQuery rows(page.first->connection());
            rows.exec(QStringLiteral("SELECT * FROM %1 LIMIT 100").arg(quoted(*page.first, page.second)));
            while (rows.next())
                benchmark::DoNotOptimize(rows.value(0));
        }
    }
    state.counters["cursors"] = double(pages.size());
}
BENCHMARK(BM_RawFirstPages)->Unit(benchmark::kMillisecond)->Iterations(5);

// One page change a run, cycling through the four child-list pages of an employee.
void BM_BiographyPageChange(benchmark::State &state)
{
    data();
    auto window = openEmployees();
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    if (!staff || !staff->locate(QStringLiteral("Code"), FirstStaff + Employees / 2))
        state.SkipWithError("the employee was not found");
    QCoreApplication::processEvents();
    size_t next = 0;
    for (auto _ : state)
        showNextPage(*window->pageControl(), next);
    window->FormCloseQuery();
}
BENCHMARK(BM_BiographyPageChange)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same page change with the window's part taken out: the kind form's page control, with the
// very pages, controls and cursors the window showed, switched in a plain widget of the size it
// had in the window. What Qt costs to show and paint the page; the rest of the window's change
// is the system's.
void BM_QtPageChange(benchmark::State &state)
{
    data();
    QSize size;
    TKindForm *form = nullptr;
    {
        auto window = openEmployees();
        Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
        if (!staff || !staff->locate(QStringLiteral("Code"), FirstStaff + Employees / 2))
            state.SkipWithError("the employee was not found");
        for (int page : ChildPages) { // every child list on the employee's rows, as in the window
            window->pageControl()->setCurrentIndex(page - 1);
            QCoreApplication::processEvents();
        }
        size = window->pageControl()->size();
        form = window->kindForm();
        window->FormCloseQuery();
    }
    QTabWidget *pages = form->PageControl1();
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    pages->show();
    host.resize(size);
    host.show();
    QCoreApplication::processEvents();
    size_t next = 0;
    for (auto _ : state)
        showNextPage(*pages, next);
    form->revertPageControl();
}
BENCHMARK(BM_QtPageChange)->Unit(benchmark::kMillisecond)->Iterations(40);

// The count of the page's child rows of the same employee, with plain Qt SQL.
void BM_RawChildCounts(benchmark::State &state)
{
    Engine::Database &customDb = *data().fixture.database(QStringLiteral("DBCustom"));
    QList<std::shared_ptr<QSqlQuery>> counts;
    for (const char *table : ChildTables) {
        auto count = std::make_shared<QSqlQuery>(customDb.connection());
        count->prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"StaffCode\" = ?").arg(quoted(customDb, QLatin1String(table))));
        counts << count;
    }
    size_t next = 0;
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery &count = *counts[int(next++ % size_t(counts.size()))];
        count.addBindValue(FirstStaff + Employees / 2);
        if (!count.exec() || !count.next())
            state.SkipWithError(qPrintable(count.lastError().text()));
        rows = count.value(0).toInt();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RawChildCounts)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Custom::FreeKindForms();
    madeData().reset();
    return 0;
}
