// The leave-accrual handlers of the custom data module, bound by name, and the accrual door's
// statement and events.

#include "LeaveAccrualRules.h"

#include "data/modules/CustomTables.h"
#include "platform/AppState.h"

#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"

#include <memory>

namespace LeaveAccruals {

namespace {

// The accrual rows joined with their type and employee.
const char *const AccrualDoorSql =
    "SELECT S.PayrollKey, A.StaffCode, T.DescriptionShort, T.DescriptionLong, A.LeaveCode, A.Prorata, A.Accrued, "
    "A.Total, A.UnitCode FROM LeaveAccrual A, TableCode T, Staff S "
    "WHERE (T.Code = A.LeaveCode) AND (S.Code = A.StaffCode) ORDER BY S.PayrollKey";

// The amounts whose change recomputes a row's hours.
const char *const AmountFields[] = {"InitialAccrued", "Accrued", "Prorata", "Total", "Taken"};

bool starting()
{
    return AppState::instance().starting;
}

// Runs after the event the dataset had already.
void chain(DataModule::Event &event, DataModule::Event added)
{
    // The present handler is copied into the new closure before the assignment replaces it. It may
    // be empty, hence the test, and if it throws the added one does not run.
    event = [before = event, added = std::move(added)](Engine::DataSet &dataSet) {
        if (before)
            before(dataSet);
        added(dataSet);
    };
}

// Ties the rows written for a new accrual type to the fate of the type's own post: before-post
// writes them, after-post keeps them, and a cancel or post error removes them.
void bindAccrualType(TCustomTables &module)
{
    // The handlers share this one object, which carries the record of written rows between events;
    // their copies of the pointer keep it alive after this function returns.
    auto post = std::make_shared<AccrualTypePost>();
    module.registerHandler(QStringLiteral("QAccrualTypeNewRecord"), [&module](Engine::DataSet &types) {
        NewAccrualType(static_cast<Engine::Table &>(types), cursorsOf(module).keys);
    });
    module.registerHandler(QStringLiteral("QAccrualTypeBeforePost"), [&module, post](Engine::DataSet &type) {
        post->beforePost(type, cursorsOf(module));
    });
    Engine::DataSet &types = module.dataSet(QStringLiteral("QAccrualType"));
    chain(types.afterPost, [&module, post](Engine::DataSet &) { post->afterPost(cursorsOf(module)); });
    chain(types.afterCancel, [post](Engine::DataSet &) { post->abandon(); });
    // Chained by hand because this event takes three arguments. The rows are removed first, so
    // they are dealt with even if the earlier handler throws.
    types.onPostError = [before = types.onPostError, post](Engine::DataSet &dataSet, const Engine::EngineError &error,
                                                            Engine::DataAction &action) {
        post->abandon();
        if (before)
            before(dataSet, error, action);
    };
}

void bindAccrualDoor(TCustomTables &module)
{
    auto &door = static_cast<Engine::Query &>(module.dataSet(QStringLiteral("qryAccrualLeave")));
    door.setSql(QLatin1String(AccrualDoorSql));
    door.setRequestLive(true);
    // Assigned, not chained: it replaces whatever before-post event the query had.
    door.beforePost = [&module](Engine::DataSet &row) {
        ImportBeforePost(row, cursorsOf(module), module.dataSet(QStringLiteral("QCourseDur")));
    };
    // The door's fields are made when it opens.
    chain(door.afterOpen, [&module](Engine::DataSet &row) {
        // The closures hold the module by reference, so it must outlive the events set here.
        if (Engine::Field *key = row.findField(QStringLiteral("PayrollKey")))
            key->onChange = [&module](Engine::Field &changed) {
                ImportPayrollKeyChange(changed, cursorsOf(module).staffWork);
            };
    });
}

} // namespace

// The names registered here are looked up as text; TStaffLeaveAccrualHoursChange must stay the
// same as in bindFieldEvents.
void registerHandlers(TCustomTables &module)
{
    bindAccrualType(module);
    module.registerFieldHandler(QStringLiteral("TStaffLeaveAccrualHoursChange"), [](Engine::Field &changed) {
        // While the program is starting, changed amounts are not recomputed.
        if (!starting())
            LeaveAccrualHoursChange(changed);
    });
    bindAccrualDoor(module);
}

void bindFieldEvents(TCustomTables &module)
{
    Engine::DataSet &accruals = module.dataSet(QStringLiteral("TStaffLeaveAccrual"));
    // An amount the dataset does not have is skipped. Total is in the list although the handler
    // also writes it, which is why LeaveAccrualHoursChange guards against re-entry.
    for (const char *name : AmountFields)
        if (Engine::Field *field = accruals.findField(QLatin1String(name)))
            module.bindFieldEvent(*field, QStringLiteral("OnChange"), QStringLiteral("TStaffLeaveAccrualHoursChange"));
}

} // namespace LeaveAccruals
