// The Haldrow part of the payroll services: the staff table's tracking hooks and the timer's pass.
#include "HaldrowLink.h"

#include "payroll/link/PayrollLinkServices.h"
#include "payroll/link/PaylinkTables.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "platform/Clock.h"
#include "shared/DataModule.h"
#include "shared/TtvnDBISAMTable.h"

// With no module this does nothing, whereas PayrollTrackAfterPost below falls back to the base
// service.
void PayrollLinkServices::PayrollTrackBeforePost(TtvnDBISAMTable &table)
{
    if (TPaylinkTables *module = TPaylinkTables::instance())
        HaldrowLink(*module).PayrollTrackBeforePost(table);
}

void PayrollLinkServices::PayrollTrackAfterPost(TtvnDBISAMTable &table)
{
    // A HaldrowLink is made for this one call. The base service runs from here only when there is
    // no module.
    if (TPaylinkTables *module = TPaylinkTables::instance())
        HaldrowLink(*module).PayrollTrackAfterPost(table);
    else
        PayrollServices::PayrollTrackAfterPost(table);
}

bool PayrollLinkServices::HaldrowModuleLoaded() const
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return false;
    // One payroll with a gateway is enough, so the search stops at the first. An empty list gives
    // false.
    for (int i = 0; i < module->Payrolls().Count(); ++i) {
        if (module->Payrolls().Items(i)->Gateway)
            return true;
    }
    return false;
}

// One pass for all Haldrow companies: each entry goes to its own employee's company.
void PayrollLinkServices::PayrollSynchronize()
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return;
    HaldrowLink link(*module);
    // This check comes before the staff cursor is looked up, so a setup without a Haldrow company
    // never meets the NotFound error below.
    if (!link.anyHaldrowCompany())
        return;
    DataModule *custom = DataModule::named(QStringLiteral("TCustomTables"));
    // A missing module and a missing component both end as null, so one check covers them.
    Engine::DataSet *staff = custom ? custom->component(QStringLiteral("FStaff")) : nullptr;
    if (!staff)
        throw Engine::NotFound(QStringLiteral("The staff cursor FStaff is not there"));
    link.PayrollQueueRetry(*staff, Clock::now());
}
