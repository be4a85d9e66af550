#pragma once

#include "SmartImportRun.h"

class TCommonTables;
class TCustomTables;

// The smart import over the program's data modules: the cursors and record routines the run
// writes through, each opened or refreshed for the run.
namespace LiveImport {

SmartImportRun::Services services(TCustomTables &custom, TCommonTables &common);

// The dataset, opened or refreshed.
Engine::DataSet &opened(Engine::DataSet &dataSet);

} // namespace LiveImport
