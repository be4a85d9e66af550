// Edits that hold: the custom module's step of the pending edits and its restricted views.
#include "CustomTables.h"

#include "data/edits/TransactionProcess.h"
#include "data/panels/SecurityFilters.h"
#include "platform/AppState.h"

DataRules::PostOutcome TCustomTables::TransactionProcess(const QString &step, bool &errorFlag, QString &errorText)
{
    // Names are looked up among this module's own datasets. The finder captures this, so it must
    // not be used after the module is gone.
    const DataRules::DataSetFinder own = [this](const QString &name) { return component(name); };
    return DataRules::CustomTransactionProcess(step, AppState::instance().currentRecordKind, own, errorFlag,
                                               errorText);
}

int TCustomTables::SecurityFiltersOn(int which)
{
    // Groups other than People and Areas are not switched here and yield 0. The test comes before
    // the cast below, so only these two values are turned into the enum.
    if (which != int(CustomData::SecurityFilterGroup::People) && which != int(CustomData::SecurityFilterGroup::Areas))
        return 0;
    return CustomData::SwitchSecurityFilters(CustomData::SecurityFilterGroup(which), CustomData::liveComponents(),
                                             CustomData::ViewScope::current());
}
