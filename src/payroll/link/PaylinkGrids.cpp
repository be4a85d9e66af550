/*
 * Gives the payroll screens' grids and tree lists the toolkit's look, turning the caller's
 * switches into toolkit options for the grids.
 */
#include "PaylinkTables.h"

#include "toolkit/DataGrid.h"
#include "toolkit/GridSettings.h"

void TPaylinkTables::AssignGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet, bool editable,
                                        const GridSwitches &switches)
{
    Toolkit::GridOptions options;
    options.loadFromSettings = false;
    options.loadAllRecords = switches.loadAll;
    options.autoWidth = switches.autoWidth;
    options.showHeader = switches.header;
    options.showFooter = switches.footer;
    // The group panel and the filter need every row in the list.
    options.showGroupPanel = switches.groupPanel && switches.loadAll;
    Toolkit::assignGridSettings(grid, dataSet, component(QStringLiteral("TcomFieldDef")), options, nullptr);
    // Set after the shared settings, so the caller's choice has the last word.
    grid.setEditable(editable);
}

void TPaylinkTables::AssignTreeListSettings(QTreeView &tree, bool editable, bool autoSearch)
{
    Toolkit::assignGridSettings(tree, editable, autoSearch);
}
