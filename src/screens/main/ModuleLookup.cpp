/*
 * Resolves data modules and their datasets by name at each call, so a module that is not live
 * gives nullptr instead of a stale pointer.
 */
#include "ModuleLookup.h"

#include "data/modules/CommonTables.h"
#include "engine/DataSet.h"
#include "shared/DataModule.h"

namespace ModuleLookup {

DataModule *moduleNamed(const QString &name)
{
    return DataModule::named(name);
}

TCommonTables *commonTables()
{
    return dynamic_cast<TCommonTables *>(moduleNamed(QStringLiteral("TCommonTables")));
}

Engine::DataSet *dataSet(const QString &name)
{
    QString moduleName = QStringLiteral("TCustomTables");
    QString component = name;
    const int dot = name.indexOf(QLatin1Char('.'));
    // "TCustomTables1.FStaffWork" splits at the dot into module and component; "TStaff" has no dot
    // and is sought in TCustomTables. A leading dot does not count as a separator.
    if (dot > 0) {
        moduleName = name.left(dot);
        component = name.mid(dot + 1);
    }
    DataModule *module = moduleNamed(moduleName);
    return module ? module->component(component) : nullptr;
}

Engine::DataSet *fieldDictionary()
{
    TCommonTables *common = commonTables();
    Engine::DataSet *dictionary = common ? common->component(QStringLiteral("TcomFieldDef")) : nullptr;
    return dictionary && dictionary->isActive() ? dictionary : nullptr;
}

Engine::DataSet *customDataSet(const QString &name)
{
    if (Engine::DataSet *found = dataSet(name))
        return found;
    return dataSet(QStringLiteral("TCustomTables1.") + name);
}

} // namespace ModuleLookup
