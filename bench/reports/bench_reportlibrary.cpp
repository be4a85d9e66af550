// The report explorer over a large library (2,000 folders, 20,000 items), opened and its tree
// built, beside the raw reads of the folder and item tables it stands on.

#include "reports/library/LibraryService.h"
#include "reports/library/ReportBuilderHost.h"
#include "reports/library/ReportExplorer.h"
#include "reports/query/ReportRun.h"

#include "BenchRows.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "engine/Table.h"

#include <QStandardPaths>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int folderCount = 2000;
constexpr int itemCount = 20000;

struct Library
{
    TestDatabase data{ReportQuery::ReportSession};
    Engine::Database *common = data.addDatabase(ReportQuery::ReportDatabase);
    ScriptedUiServices ui;

    Library()
    {
        // Points Qt's standard paths at separate test locations, so what is stored through them
        // stays apart from the user's own files. It is set before an explorer is made.
        QStandardPaths::setTestModeEnabled(true);
        BenchSupport::openTable(common, "rbFolder");
        BenchSupport::openTable(common, "rbItem");
        // The second root carries the name BENCH, the same one that BM_ExplorerOpen gives its
        // host.
        const char *roots[][2] = {{"Common", "C"}, {"BENCH (User)", "U"}, {"Email", "E"}, {"Integrated", "L"}};
        // Four roots, then folders under earlier folders spread over the tree.
        BenchSupport::fillTable(*common, QStringLiteral("rbFolder"), {"FolderId", "Name", "ParentId", "CanDelete", "Type"},
                                folderCount, [&roots](int row) {
                                    // Row numbers start at 1 here, so rows 1 to 4 take the four
                                    // roots. They have parent 0 and can't be deleted.
                                    if (row <= 4)
                                        return QVariantList{row, roots[row - 1][0], 0, false, roots[row - 1][1]};
                                    // The result lies between 1 and row - 1, so a parent has
                                    // always been made before its child and the tree can't contain
                                    // a loop. Row 5 gives 1 + 39595 % 4 = 4, and row 10 gives 1 +
                                    // 79190 % 9 = 9.
                                    const int parent = 1 + (row * 7919) % (row - 1);
                                    return QVariantList{row, QStringLiteral("Folder %1").arg(row), parent, true, "C"};
                                });
        BenchSupport::fillTable(*common, QStringLiteral("rbItem"), {"ItemId", "FolderId", "Name", "Size", "ItemType"},
                                itemCount, [](int row) {
                                    // Spreads the items evenly over folders 1 to 2000, ten to
                                    // each, the roots included.
                                    return QVariantList{row, 1 + row % folderCount, QStringLiteral("Report %1").arg(row),
                                                        1000 + row, 1};
                                });
    }
};

Library &library()
{
    static Library instance;
    return instance;
}

void BM_ExplorerOpen(benchmark::State &state)
{
    Library &f = library();
    // The host is made once outside the loop; what is timed is an explorer's construction, the
    // check on its tree and its destruction.
    ReportLibrary::ReportBuilderHost host(f.common, {QStringLiteral("BENCH"), {}, true, false}, false);
    for (auto _ : state) {
        ReportLibrary::ReportExplorer explorer(host);
        // Two of the four root folders are expected at the top of the tree with these host
        // settings. Any other number means the tree was not built as intended, and the time would
        // mean nothing.
        if (explorer.tree()->topLevelItemCount() != 2)
            state.SkipWithError("no tree");
    }
}

void BM_RawFolderAndItemReads(benchmark::State &state)
{
    Library &f = library();
    for (auto _ : state) {
        const int folders = BenchSupport::readEveryColumn(f.common, QStringLiteral("SELECT * FROM rbFolder"));
        const int items = BenchSupport::readEveryColumn(f.common, QStringLiteral("SELECT * FROM rbItem"));
        // The counts prove that both tables were read to the end; a short read reports an error.
        if (folders != folderCount || items != itemCount)
            state.SkipWithError("wrong row count");
    }
}

} // namespace

BENCHMARK(BM_ExplorerOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFolderAndItemReads)->Unit(benchmark::kMillisecond);
