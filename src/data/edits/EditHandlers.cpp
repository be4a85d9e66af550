/*
 * Registers the edit, scroll and date handlers of a data module under their names, so that events
 * can be bound to them by name. The handlers look up datasets when they fire, searching the live
 * modules where a table may belong to another one. State that must last between events is kept in
 * the caller's EditMarks, which the handlers refer to.
 */
#include "EditHandlers.h"

#include "DateValidation.h"
#include "MultiEntryPosts.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/panels/MultiEntryPanels.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "shared/DataModule.h"

namespace CustomData {

namespace {

const QString StaffTable = QStringLiteral("TStaff");

// The common module's pass over the pending edits; without the module every step counts as posted.
DataRules::PostOutcome commonTransactionProcess(const QString &step)
{
    // The cast also gives null when the name belongs to a module of another type, which is treated
    // like no module at all.
    if (auto *common = dynamic_cast<TCommonTables *>(DataModule::named(QStringLiteral("TCommonTables"))))
        return common->TransactionProcess(step);
    return {};
}

const Engine::DataSet &staffOf(DataModule &module)
{
    return module.dataSet(StaffTable);
}

} // namespace

DataRules::DataSetFinder liveComponents()
{
    // The module list is read on each call, so modules created after the finder was made are
    // searched too. When two modules have a component of the same name, the first in the list
    // wins.
    return [](const QString &name) -> Engine::DataSet * {
        for (DataModule *module : DataModule::modules())
            if (Engine::DataSet *found = module->component(name))
                return found;
        return nullptr;
    };
}

// The synchronizer is cheap to throw away: what has to survive from one scroll to the next is in
// state, which must outlive it.
Synchronizer synchronizerOver(SyncState &state)
{
    const DataRules::DataSetFinder find = liveComponents();
    SyncRoutines routines;
    routines.TransactionProcess = &commonTransactionProcess;
    routines.registration = find(QStringLiteral("FcomRegistration"));
    // A scroll shows the new record's address and phone rows.
    routines.SynchronizeAddressPhone = [](int which) {
        // Looked up at the call, so without a custom module the step does nothing.
        if (TCustomTables *custom = TCustomTables::instance())
            custom->SynchronizeAddressPhone(which);
    };
    return Synchronizer(find, routines, state);
}

void registerEditHandlers(DataModule &module, EditMarks &marks)
{
    registerDateChecks(module);

    // Both post handlers share this one flag, so what the before-post step records is there for
    // the after-post step. The captures refer to the caller's object, not to this local name, so
    // marks must live as long as the handlers can fire.
    bool &emptied = marks.emptiedEntry;
    module.registerHandler(QStringLiteral("TStaffMultiBeforePost"),
                           [&emptied](Engine::DataSet &entry) { TStaffMultiBeforePost(entry, emptied); });
    module.registerHandler(QStringLiteral("TStaffMultiAfterPost"),
                           [&emptied](Engine::DataSet &entry) { TStaffMultiAfterPost(entry, emptied); });
    module.registerErrorHandler(QStringLiteral("TStaffMultiPostError"), &TStaffMultiPostError);
    module.registerHandler(QStringLiteral("spinNewRecord"), &spinNewRecord);
    module.registerHandler(QStringLiteral("spinDeleteRecord"), &spinDeleteRecord);
    // The staff dataset is fetched at the insert, not at registration, so the module must still
    // exist then.
    module.registerHandler(QStringLiteral("TMedicalAfterInsert"), [&module](Engine::DataSet &medical) {
        TMedicalAfterInsert(medical, staffOf(module));
    });
    module.registerHandler(QStringLiteral("TInoculationAfterInsert"), [&module](Engine::DataSet &inoculation) {
        TInoculationAfterInsert(inoculation, staffOf(module));
    });

    // The three scroll handlers share this state, though each event builds its own synchronizer
    // over it.
    SyncState &sync = marks.sync;
    module.registerHandler(QStringLiteral("AllBeforeScroll"),
                           [&sync](Engine::DataSet &main) { synchronizerOver(sync).AllBeforeScroll(main); });
    module.registerHandler(QStringLiteral("AllAfterScroll"),
                           [&sync](Engine::DataSet &main) { synchronizerOver(sync).AllAfterScroll(&main); });
    module.registerHandler(QStringLiteral("AllSubAfterScroll"),
                           [&sync](Engine::DataSet &detail) { synchronizerOver(sync).AllSubAfterScroll(detail); });
}

void registerDateChecks(DataModule &module)
{
    module.registerFieldHandler(QStringLiteral("DateCompareValidate"), [](Engine::Field &date) {
        // Positions are searched again at each validation and may come from another module; when
        // none has the table, null is passed and a holding's dates are not bounded by it.
        DateCompareValidate(date, liveComponents()(QStringLiteral("TPosition")));
    });
}

int bindDateChecks(DataModule &module)
{
    int bound = 0;
    for (const DateOrderField *guarded = dateOrderFieldsBegin(); guarded != dateOrderFieldsEnd(); ++guarded) {
        // Only this module is searched, unlike the finder above, so each module binds its own
        // tables.
        Engine::DataSet *table = module.component(QLatin1String(guarded->table));
        Engine::Field *field = table ? table->findField(QLatin1String(guarded->field)) : nullptr;
        if (!field)
            continue;
        // Bound by the name that registerDateChecks registers, so the two spellings must stay the
        // same.
        module.bindFieldEvent(*field, QStringLiteral("OnValidate"), QStringLiteral("DateCompareValidate"));
        // Counts fields, not tables: a module with just TLocation and both its dates gives 2.
        ++bound;
    }
    return bound;
}

} // namespace CustomData
