/*
 * Looks a dataset up by component name in two data modules in a fixed order, passing over a module
 * that has no instance.
 */
#include "FindDataSet.h"

#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"

namespace Custom {

Engine::DataSet *FindDataSet(const QString &componentName)
{
    const DataModule *modules[] = {TCustomTables::instance(), TCustomTables1::instance()};
    for (const DataModule *module : modules)
        if (Engine::DataSet *found = module ? module->component(componentName) : nullptr)
            return found;
    return nullptr;
}

} // namespace Custom
