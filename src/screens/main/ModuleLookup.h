#pragma once

#include <QString>

class DataModule;
class TCommonTables;
namespace Engine {
class DataSet;
}

// The data modules the main window reaches, found among the live modules by name.
namespace ModuleLookup {

DataModule *moduleNamed(const QString &name); // any case; nullptr when none
TCommonTables *commonTables();
// A component by "Module.Component" ("TCustomTables1.FStaffWork"), or of the custom module when
// no module is named; nullptr when there is none.
Engine::DataSet *dataSet(const QString &name);
// The field dictionary TcomFieldDef of the common module while it is open, else nullptr.
Engine::DataSet *fieldDictionary();
// A component of the custom module, else of the second custom module (TCustomTables1).
Engine::DataSet *customDataSet(const QString &name);

} // namespace ModuleLookup
