/*
 * Applies list settings to a grid and its dataset by one of two routes, both given the same
 * options.
 */
#include "RecordEmailGrids.h"

#include "screens/main/ModuleLookup.h"
#include "screens/main/TFMain.h"
#include "toolkit/DataGrid.h"
#include "toolkit/GridSettings.h"

namespace RecordEmail {

void assignGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet)
{
    Toolkit::GridOptions options;
    options.loadAllRecords = true;
    // Without a main window the toolkit is called directly.
    if (TFMain *main = TFMain::instance())
        main->AssignGridSettings(grid, dataSet, options);
    else
        Toolkit::assignGridSettings(grid, dataSet, ModuleLookup::fieldDictionary(), options, nullptr);
}

} // namespace RecordEmail
