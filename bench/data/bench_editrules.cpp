// The record windows' edit rules over realistic volumes, beside plain Qt SQL in the same run:
// - a restricted view: the first page and the count of 20,000 employees for a user who may see
//   2,000 of them, the filter going to the back end, against "WHERE Code IN (...)";
// - one biography synchronisation of an employee over 100,000 rows of the staff panels, against
//   the panels' counts read by hand.

#include "BenchModules.h"
#include "BenchRows.h"

#include "data/edits/EditHandlers.h"
#include "data/modules/CustomTables.h"
#include "data/panels/SecurityFilters.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "platform/AppState.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

constexpr int Employees = 20000;
constexpr int Visible = 2000;
constexpr int PanelRows = 25000; // per panel table: 100,000 in all
constexpr int PageSize = 50;
constexpr qint64 Employee = 777; // the employee synchronised
const QStringList Panels = {QStringLiteral("Passport"), QStringLiteral("Children"), QStringLiteral("Visa"),
                            QStringLiteral("Citizenship")};

// Every tenth employee is visible.
qint64 visibleCode(int n)
{
    return qint64(n) * (Employees / Visible);
}

struct Data : BenchModules
{
    QString visibleList; // "1, 2, ..." for the raw statements

    Data()
    {
        fill();
        openModules();
        QStringList codes;
        for (int n = 1; n <= Visible; ++n)
            codes << QString::number(visibleCode(n));
        visibleList = codes.join(QStringLiteral(", "));
    }

    void fill()
    {
        custom->startTransaction();
        insertRows(*custom, QStringLiteral("Contact"), {"Code", "Type", "Surname", "FirstName"}, Employees,
                   [](int row) {
                       return QVariantList{row, QStringLiteral("HRStaff"), QStringLiteral("Surname%1").arg(row),
                                           QStringLiteral("First%1").arg(row % 97)};
                   });
        insertRows(*custom, QStringLiteral("Staff"),
                   {"Code", "ContactCode", "Surname", "FirstName", "SecurityLevel"}, Employees, [](int row) {
                       return QVariantList{row, row, QStringLiteral("Surname%1").arg(row),
                                           QStringLiteral("First%1").arg(row % 97), row % 9};
                   });
        for (const QString &panel : Panels)
            insertRows(*custom, panel, {"Code", "Number", "Name"}, PanelRows, [](int row) {
                return QVariantList{row % Employees + 1, row / Employees + 1, QStringLiteral("Entry %1").arg(row)};
            });
        custom->commit();
    }

    TtvnDBISAMTable &table(const QString &name) { return customTables->table(name); }
};

Data &data()
{
    static Data made;
    return made;
}

// The restricted user's first page and count through the module's staff table.
void BM_RestrictedView(benchmark::State &state)
{
    Data &made = data();
    Engine::DataSet &list = made.customTables->secondModule()->dataSet(QStringLiteral("memStaff"));
    list.open();
    // Filled once: the runs of an interleaved or repeated benchmark come back to the same list.
    const bool filled = !list.isEmpty();
    for (int n = 1; !filled && n <= Visible; ++n) {
        list.append();
        list.fieldByName(QStringLiteral("StaffCode"))->setValue(visibleCode(n));
        list.post();
    }
    ShareState::instance().UserViewWhich = 2;
    TtvnDBISAMTable &staff = made.table(QStringLiteral("TStaff"));
    const bool wasOpen = staff.isActive(); // by the biography's run, when it went first
    staff.open();
    made.customTables->SecurityFiltersOn(1);
    int count = 0;
    for (auto _ : state) {
        staff.refresh();
        const QList<Engine::RowValues> page = staff.rowsAt(1, PageSize);
        benchmark::DoNotOptimize(page.size());
        count = staff.recordCount();
    }
    state.counters["rows"] = count;
    if (!wasOpen)
        staff.close();
    staff.setFilter(QString());
    ShareState::instance().UserViewWhich = 1;
}
BENCHMARK(BM_RestrictedView)->Unit(benchmark::kMillisecond);

void BM_RawRestrictedView(benchmark::State &state)
{
    Data &made = data();
    int count = 0;
    for (auto _ : state) {
        QSqlQuery page(made.custom->connection());
        page.exec(QStringLiteral("SELECT * FROM \"Staff\" WHERE \"Code\" IN (%1) ORDER BY \"Code\" LIMIT %2")
                      .arg(made.visibleList)
                      .arg(PageSize));
        while (page.next())
            benchmark::DoNotOptimize(page.value(0));
        QSqlQuery counted(made.custom->connection());
        counted.exec(QStringLiteral("SELECT COUNT(*) FROM \"Staff\" WHERE \"Code\" IN (%1)").arg(made.visibleList));
        counted.next();
        count = counted.value(0).toInt();
    }
    state.counters["rows"] = count;
}
BENCHMARK(BM_RawRestrictedView)->Unit(benchmark::kMillisecond);

// Moving the biography window between two employees: the pending edits ended, every detail table
// filtered to the employee and the panels' counters set (the tables' own scroll handlers).
void BM_SynchronizeBiog(benchmark::State &state)
{
    Data &made = data();
    AppState::instance().currentRecordKind = 2;
    made.customTables->OpenTables(QStringLiteral("Screen"), 2);
    TtvnDBISAMTable &staff = made.table(QStringLiteral("TStaff"));
    AppState::instance().openRecordWindows = 1;
    qint64 employee = Employee;
    for (auto _ : state) {
        employee = employee == Employee ? Employee + 1 : Employee;
        staff.locate(QStringLiteral("Code"), employee);
    }
    AppState::instance().openRecordWindows = 0;
    int entries = 0;
    for (const char *panel : {"TStaffPassport", "TStaffChildren", "TStaffVisa", "TStaffCitizenship"})
        entries += made.table(QLatin1String(panel)).recordCount();
    state.counters["entries"] = entries;
    state.counters["synchronised"] = double(made.customTables->marks().edits.sync.lastStaff == employee);
}
BENCHMARK(BM_SynchronizeBiog)->Unit(benchmark::kMillisecond);

// The same move by hand: the employee's row and the four panels' counts.
void BM_RawPanelCounts(benchmark::State &state)
{
    Data &made = data();
    int entries = 0;
    qint64 employee = Employee;
    for (auto _ : state) {
        employee = employee == Employee ? Employee + 1 : Employee;
        QSqlQuery row(made.custom->connection());
        row.exec(QStringLiteral("SELECT * FROM \"Staff\" WHERE \"Code\" = %1").arg(employee));
        row.next();
        entries = 0;
        for (const QString &panel : Panels) {
            QSqlQuery counted(made.custom->connection());
            counted.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"Code\" = %2").arg(panel).arg(employee));
            counted.next();
            entries += counted.value(0).toInt();
        }
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_RawPanelCounts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
