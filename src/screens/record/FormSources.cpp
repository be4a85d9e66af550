/*
 * Resolves declared names to live objects, or null: data sources from the custom tables module
 * alone, datasets from the first live module that has the component.
 */
#include "FormSources.h"

#include "data/modules/CustomTables.h"
#include "shared/DataModule.h"

namespace RecordForms {

Toolkit::DataSource *formSource(const QString &name)
{
    TCustomTables *custom = TCustomTables::instance();
    return custom ? custom->dataSource(name) : nullptr;
}

Engine::DataSet *formDataSet(const QString &name)
{
    for (DataModule *module : DataModule::modules())
        if (Engine::DataSet *found = module->component(name))
            return found;
    return nullptr;
}

} // namespace RecordForms
