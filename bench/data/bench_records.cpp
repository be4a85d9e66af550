// Deleting an area with 2,000 descendants and 20,000 timesheet rows through the record rules
// (the synopsis counts, the subtraction from the parents, the subtree's rows in one unit), beside
// the same rows deleted by plain statements in one transaction.

#include "BenchModules.h"
#include "BenchRows.h"

#include "data/modules/CustomTables.h"
#include "data/records/RecordRules.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

// These codes double as row numbers in fill(), where row 1 becomes the root and row 2 the deleted
// area, so changing them means changing the row tests there as well.
constexpr qint64 Root = 1, Deleted = 2;
constexpr int Branches = 40; // below the deleted area; each with 49 leaves: 2,000 descendants
constexpr int Leaves = 49;
// A branch counts itself along with its leaves: 40 * (49 + 1) = 2,000.
constexpr int Descendants = Branches * (Leaves + 1);
// The root gets ten periods too, so the table holds 20,020 rows, and 20,010 of them belong to the
// deleted area and its subtree.
constexpr int PeriodsPerArea = 10; // 20,010 timesheet rows below and at the deleted area

// Answers Yes to the delete dialog.
class YesToDelete : public DefaultUiServices
{
public:
    // The answer holds only while this object lives, so it has to stay in scope around the
    // deletion.
    YesToDelete() { install(this); }
    ~YesToDelete() override { install(nullptr); }
    DeleteDialogAnswer showDeleteDialog(const DeleteDialogRequest &) override { return {DialogResult::Yes, {}}; }
};

struct Data : BenchModules
{
    Data() { openModules(); }

    // The root, the deleted area and its subtree, with their periods.
    void fill()
    {
        custom->startTransaction();
        runSql(*custom, QStringLiteral("DELETE FROM \"Area\""));
        runSql(*custom, QStringLiteral("DELETE FROM \"AreaTimesheet\""));
        const int areas = 2 + Descendants;
        insertRows(*custom, QStringLiteral("Area"), {"Code", "ParentCode", "Level", "Name"}, areas, [](int row) {
            if (row == 1)
                return QVariantList{Root, QVariant(), 1, QStringLiteral("Root")};
            if (row == 2)
                return QVariantList{Deleted, Root, 2, QStringLiteral("Deleted")};
            const int below = row - 3; // 0 .. Descendants - 1
            const bool branch = below < Branches;
            // Branches take rows 3 to 42 and the leaves follow in blocks of 49. Row 91 gives 3 +
            // 48 / 49 = 3, row 92 gives 3 + 49 / 49 = 4, and the last row, 2002, gives 3 + 1959 /
            // 49 = 42, the last branch.
            const qint64 parent = branch ? Deleted : 3 + (below - Branches) / Leaves;
            return QVariantList{row, parent, branch ? 3 : 4, QStringLiteral("Area %1").arg(row)};
        });
        insertRows(*custom, QStringLiteral("AreaTimesheet"),
                   {"Code", "AreaCode", "PeriodStart", "PeriodEnd", "Duration", "DurationHours"},
                   (areas - 1) * PeriodsPerArea + PeriodsPerArea, [](int row) {
                       // Ten consecutive rows share an area: rows 1 to 10 go to the root, rows 11
                       // to 20 to the deleted area.
                       const int area = (row - 1) / PeriodsPerArea + 1;
                       // The ten periods of an area are the months January to October 2023, each
                       // ending on the last day of its month.
                       const QDate start = QDate(2023, 1, 1).addMonths((row - 1) % PeriodsPerArea);
                       return QVariantList{row, area, start, start.addMonths(1).addDays(-1), 1.0, 1.0};
                   });
        custom->commit();
    }

    int remaining(const char *table)
    {
        QSqlQuery counted(custom->connection());
        counted.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
        counted.next();
        return counted.value(0).toInt();
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_DeleteAreaSubtree(benchmark::State &state)
{
    Data &made = data();
    YesToDelete yes;
    AppState::instance().currentRecordKind = 10;
    Engine::Table &areas = made.customTables->table(QStringLiteral("TArea"));
    for (auto _ : state) {
        state.PauseTiming();
        made.fill();
        if (!areas.isActive())
            areas.open();
        // fill() changes the tables without going through this cursor, so the cursor must read
        // again before it can find the new row.
        areas.refresh();
        // DeleteRecord is given no code, only the table, so the cursor's position chooses the
        // area.
        areas.locate(QStringLiteral("Code"), Deleted);
        state.ResumeTiming();
        RecordRules::DeleteRecord(*made.customTables, areas);
    }
    // Read after the last iteration. With the whole subtree gone, one area and the root's ten
    // timesheets remain, the same figures the plain statements leave.
    state.counters["areasLeft"] = made.remaining("Area");
    state.counters["timesheetsLeft"] = made.remaining("AreaTimesheet");
}
BENCHMARK(BM_DeleteAreaSubtree)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows by hand: the subtree's codes, then the two deletes in one transaction.
void BM_RawDeleteAreaSubtree(benchmark::State &state)
{
    Data &made = data();
    for (auto _ : state) {
        state.PauseTiming();
        made.fill();
        state.ResumeTiming();
        QSqlQuery codes(made.custom->connection());
        // The root is the only area outside the subtree, so excluding it yields all 2,001 codes
        // without walking the parent links. This read is part of the measured time.
        codes.exec(QStringLiteral("SELECT \"Code\" FROM \"Area\" WHERE \"Code\" <> %1").arg(Root));
        QStringList list;
        while (codes.next())
            list << codes.value(0).toString();
        made.custom->startTransaction();
        runSql(*made.custom,
               QStringLiteral("DELETE FROM \"AreaTimesheet\" WHERE \"AreaCode\" IN (%1)").arg(list.join(QLatin1Char(','))));
        runSql(*made.custom, QStringLiteral("DELETE FROM \"Area\" WHERE \"Code\" IN (%1)").arg(list.join(QLatin1Char(','))));
        made.custom->commit();
    }
    state.counters["areasLeft"] = made.remaining("Area");
    state.counters["timesheetsLeft"] = made.remaining("AreaTimesheet");
}
BENCHMARK(BM_RawDeleteAreaSubtree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
