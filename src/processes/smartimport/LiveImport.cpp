/*
 * Builds the SmartImportRun::Services bundle that ties the import run to the program's data
 * modules. services() opens or refreshes the cursors it passes on, then wraps the record routines
 * in callbacks, so that the run can draw codes and make employees, contacts, companies and
 * emergency entries without knowing the modules. The bundle holds references and pointers into
 * both modules, so both must outlive it. Its progress callback is left empty here for the caller
 * to set.
 */
#include "LiveImport.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/records/RecordRules.h"
#include "data/records/RecordSupport.h"
#include "data/staff/EmergencyEntries.h"
#include "engine/DataSet.h"
#include "engine/TransactionScope.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/custom/RuleSupport.h"

namespace LiveImport {

namespace {

constexpr int StaffCounter = 301;

} // namespace

Engine::DataSet &opened(Engine::DataSet &dataSet)
{
    RuleSupport::openOrRefresh(dataSet);
    return dataSet;
}

SmartImportRun::Services services(TCustomTables &custom, TCommonTables &common)
{
    DataModule &second = *custom.secondModule();
    Engine::DataSet &staff = opened(second.dataSet(QStringLiteral("FStaffWork")));
    // Taken through table() because the newContact callback below hands it on as an Engine::Table,
    // where the other cursors serve as plain datasets.
    TtvnDBISAMTable &contacts = common.table(QStringLiteral("FcomContact"));
    opened(contacts);
    Engine::DataSet &emergency = opened(custom.dataSet(QStringLiteral("TStaffEmergency")));
    const std::array<Engine::DataSet *, 3> considerations{&opened(custom.dataSet(QStringLiteral("TStaffEmergencyCon"))),
                                                          &opened(custom.dataSet(QStringLiteral("TStaffEmergencyCon2"))),
                                                          &opened(custom.dataSet(QStringLiteral("TStaffEmergencyCon3")))};
    SmartImportRun::Services services{staff,
                                      contacts,
                                      opened(common.dataSet(QStringLiteral("FcomAddressWork"))),
                                      opened(common.dataSet(QStringLiteral("FcomPhoneWork"))),
                                      emergency,
                                      considerations,
                                      opened(common.dataSet(QStringLiteral("TcomCompany"))),
                                      opened(custom.dataSet(QStringLiteral("QConsider"))),
                                      opened(custom.dataSet(QStringLiteral("QCourseDur1"))),
                                      {}, {}, {}, {}, {}, {}, {}, {}};
    // The callbacks live on after this function returns, so they capture plain pointers by value
    // and not this function's locals.
    TCustomTables *customModule = &custom;
    TCommonTables *commonModule = &common;
    Engine::DataSet *staffWork = &staff;
    Engine::Table *contactTable = &contacts;
    Engine::DataSet *emergencyContacts = &emergency;
    services.nextStaffCode = [customModule] {
        return RecordRules::drawKey(*customModule, StaffCounter, QStringLiteral("Staff"));
    };
    services.addNewEmployee = [customModule, staffWork](const QString &name, qint64 code, qint64 company) {
        return RecordRules::AddNewEmployee(*customModule, name, code, company, *staffWork);
    };
    services.newContact = [commonModule, contactTable](const QString &type, const QString &name, qint64 company) {
        return commonModule->ContactNewEntry(type, name, company, *contactTable);
    };
    services.newCompany = [commonModule](const QString &name) { return commonModule->CompanyNewEntry(name); };
    services.synchronizeEmergency = [emergencyContacts](qint64 staffCode, qint64 type) {
        return EmergencyEntries::synchronizeEmergency(*emergencyContacts, staffCode, type);
    };
    services.considerChangeRec = [considerations](int slot, qint64 staffCode, qint64 type) {
        // Slots count from 1 and the array from 0: slot 3 uses considerations.at(2). A slot
        // outside 1 to 3 makes at() throw std::out_of_range.
        return EmergencyEntries::considerChangeRec(*considerations.at(size_t(slot - 1)), staffCode, type);
    };
    Engine::Database *database = custom.database();
    const QList<Engine::DataSet *> touched = services.touched();
    // Runs the body inside one transaction over the touched datasets. commit() is reached only
    // when the body returns; an exception skips it and goes on to the caller, so a row that fails
    // half way is not committed.
    services.asOneUnit = [database, touched](const std::function<void()> &body) {
        Engine::TransactionScope unit(database, touched);
        body();
        unit.commit();
    };
    return services;
}

} // namespace LiveImport
