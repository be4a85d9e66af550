// A new employee: the contact, the staff row and the accrual rows, and the follow-up work the
// new employee starts (initial review and training, the quick assignment, the quick login).

#include "RecordRules.h"
#include "RecordSupport.h"
#include "RecordTables.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"
#include "foundation/OptionsStore.h"
#include "shared/OptionValues.h"
#include "shared/custom/NewEmployee.h"
#include "shared/custom/RuleSupport.h"
#include "shared/DataSetUtilities.h"

namespace RecordRules {

namespace {

QVariant valueOf(Engine::DataSet &dataSet, const char *field)
{
    return dataSet.fieldByName(QLatin1String(field))->value();
}

// The quick assignment of the new employee to the chosen position.
void assignToPosition(TCustomTables &module, const Posting::RuleContext &context, qint64 staffCode, qint64 positionCode)
{
    Engine::DataSet &positions = context.dataSet(QStringLiteral("FPositionWork"));
    RuleSupport::openOrRefresh(positions);
    // An unknown position ends the assignment here, before a key is drawn or a row is made.
    if (!positions.locate(QStringLiteral("Code"), positionCode))
        return;
    Engine::DataSet &locations = context.dataSet(QStringLiteral("FLocationWork"));
    RuleSupport::openOrRefresh(locations);
    const QVariantList level1 =
        locations.lookup(QStringLiteral("Code"), {valueOf(positions, "LocationCode")}, QStringLiteral("Level1"));
    // The company is the Level1 code of the position's location. When the location is not found it
    // is 0, and the assignment goes on with that value.
    const qint64 company = level1.isEmpty() ? 0 : level1.first().toLongLong();

    const qint64 holding = drawKey(module, 313, QStringLiteral("PositionStaff"));
    // Without a key there is no holding row, no employment and no incumbent update, but the two
    // default company calls at the end still run.
    if (holding > 0) {
        Engine::DataSet &staffWork = context.dataSet(QStringLiteral("FStaffWork"));
        RuleSupport::openOrRefresh(staffWork);
        // One lookup brings two values: person 0 is ContactCode and person 1 is FullName. They are
        // read with value(), which gives an empty QVariant when the staff row is not found, where
        // direct indexing would read past the end of the list.
        const QVariantList person = staffWork.lookup(QStringLiteral("Code"), {staffCode},
                                                     QStringLiteral("ContactCode;FullName"));
        Engine::DataSet &holdings = context.dataSet(QStringLiteral("FPositionStaffWork"));
        RuleSupport::openOrRefresh(holdings);
        holdings.append();
        holdings.fieldByName(QStringLiteral("Code"))->setAsInteger(holding);
        holdings.fieldByName(QStringLiteral("ContactCode"))->setValue(person.value(0));
        holdings.fieldByName(QStringLiteral("PositionCode"))->setAsInteger(positionCode);
        holdings.fieldByName(QStringLiteral("Ratio"))->setAsInteger(100);
        holdings.fieldByName(QStringLiteral("Start"))->setAsDate(Clock::today());
        // The role is optional. Without a QRole data set, or without a row for the bioPositionRole
        // option, Role is left unset and the holding is posted all the same.
        if (Engine::DataSet *roles = context.find(QStringLiteral("QRole"))) {
            RuleSupport::openOrRefresh(*roles);
            const QVariantList role = roles->lookup(QStringLiteral("Code"), {OptionValues::integer("bioPositionRole")},
                                                    QStringLiteral("DescriptionLong"));
            if (!role.isEmpty())
                holdings.fieldByName(QStringLiteral("Role"))->setValue(role.first());
        }
        // The holding must be stored before the steps below, because the employment and the
        // incumbent update are both given its key.
        holdings.post();
        if (services().CreateEmployment)
            services().CreateEmployment(keysOf(), context.dataSet(QStringLiteral("FStaffEmploymentWork")), staffCode,
                                        company, holding, valueOf(positions, "Identifier").toString(),
                                        valueOf(positions, "FamilyDescription").toString(),
                                        valueOf(positions, "Description").toString());
        if (Engine::DataSet *staff = context.find(QStringLiteral("TStaff")); staff && staff->isActive())
            staff->refresh();
        // Works on the row that the locate above found in the positions cursor, so nothing in
        // between may move that cursor. An edit left open on it is posted straight after.
        module.UpdateIncumbentFld(QStringLiteral("A"), positions, person.value(1).toString(), holding);
        Custom::PostIfEditing(positions);
        // NewRecordStep::employee reads this mark back after AddProcessDriven and keeps it across
        // the after-scroll.
        module.marks().newPositionStaffCode = holding;
    }
    module.AssignEmpDefaultCompany(QStringLiteral("Address"), staffCode, positionCode);
    module.AssignEmpDefaultCompany(QStringLiteral("Phone"), staffCode, positionCode);
}

} // namespace

// Returns true only when the staff row stands in insert and the accrual defaults have been added.
// The row is not posted here: that is left to the caller, and NewRecordStep::employee does it
// inside a unit of its own that encloses this one.
bool newEmployeeRows(TCustomTables &module, const QString &name, qint64 staffCode, qint64 companyCode,
                     Engine::DataSet &staff)
{
    // Stays raised for the whole creation and is put back at the end of the function, also when an
    // exception leaves it.
    ScopedValue<bool> starting(AppState::instance().starting, true);
    TCommonTables &common = commonOf();
    const CommonDataShare::ContactCursors cursors{common.table(QStringLiteral("FcomContact")),
                                                  common.dataSet(QStringLiteral("FcomCompanyWork")),
                                                  keysOf(),
                                                  common.table(QStringLiteral("FcomAddressWork")),
                                                  common.table(QStringLiteral("FcomPhoneWork")),
                                                  common.component(QStringLiteral("memContact")),
                                                  OptionsStore::OptionsIni()};
    // The sets named to the unit: contact, address, phone and those accrual sets that exist. The
    // staff set is not among them, which is why its insert is cancelled by hand when the accruals
    // fail.
    QList<Engine::DataSet *> touched{&cursors.contact, &cursors.address, &cursors.phone};
    for (const char *accruals : {"FStaffLeaveAccrualWork", "TStaffLeaveAccrual"})
        if (Engine::DataSet *dataSet = contextOf(module).find(QLatin1String(accruals)))
            touched.append(dataSet);
    bool made = false;
    // The staff row stays in insert for its window; the rows it needs go with the unit.
    runAsOneUnit(module, touched, [&] {
        CustomShare::StaffNewEntryShare(name, staffCode, companyCode, staff, cursors, false, true);
        // No insert state means that no staff row was begun. The return ends the unit without an
        // error, and made stays false.
        if (staff.state() != Engine::DataSetState::Insert)
            return;
        try {
            module.AddEmployeeLeaveAccrualDefaults(staffCode);
        } catch (...) {
            // The insert is dropped before the exception goes on. The rethrow is needed as well,
            // since swallowing the error here would let the unit end as if it had succeeded.
            staff.cancel();
            throw;
        }
        made = true;
    });
    return made;
}

// The guarded way in to newEmployeeRows. NewRecordStep::employee calls the inner function directly
// instead, so that an error reaches its own unit and handlers. The result is held outside the
// lambda and stays false when the creation fails.
bool AddNewEmployee(TCustomTables &module, const QString &name, qint64 staffCode, qint64 companyCode,
                    Engine::DataSet &staff)
{
    bool made = false;
    TovrinCommon::Guarded(QStringLiteral("Custom.AddNewEmployee"),
                          [&] { made = newEmployeeRows(module, name, staffCode, companyCode, staff); });
    // The refresh has a guard of its own, apart from the creation, and does not alter the result.
    // A list that is absent or closed is left alone.
    if (Engine::DataSet *view = contextOf(module).find(QStringLiteral("FContactStaff")); view && view->isActive())
        TovrinCommon::Guarded(QStringLiteral("Custom.AddNewEmployee"), [&] { view->refresh(); });
    return made;
}

// The staff row must be posted before this is called, because the assignment and the login both
// look it up by code in FStaffWork. Review and training come first and depend on no option here;
// assignment and login follow when their options are on. All four share one guard, so an exception
// in one skips those after it.
void AddProcessDriven(TCustomTables &module, qint64 staffCode)
{
    if (AppState::instance().currentRecordKind != RecordTables::Biography)
        return;
    TovrinCommon::Guarded(QStringLiteral("Custom.AddProcessDriven"), [&] {
        const Posting::RuleContext context = contextOf(module);
        module.CreateAutoInitReview(staffCode);
        module.CreateAutoInitTrain(staffCode);
        if (AdministrationServices::optionsInForce().StructureActive && OptionValues::boolean("bioPositionAssign")) {
            // Zero stands for no choice, whether QuickPosition returned it or is not installed,
            // and the assignment is then skipped.
            qint64 position = 0;
            if (services().QuickPosition)
                position = services().QuickPosition();
            else
                WindowOpeners::NotAvailable();
            if (position > 0)
                assignToPosition(module, context, staffCode, position);
        }
        if (OptionValues::boolean("bioUserLoginCreate")) {
            Engine::DataSet &staffWork = context.dataSet(QStringLiteral("FStaffWork"));
            RuleSupport::openOrRefresh(staffWork);
            const QVariantList contact =
                staffWork.lookup(QStringLiteral("Code"), {staffCode}, QStringLiteral("ContactCode"));
            // The login is set up for the contact, not for the staff row, hence the lookup. A
            // staff row that is not found gives 0, which is passed on as it is.
            const qint64 contactCode = contact.isEmpty() ? 0 : contact.first().toLongLong();
            if (services().QuickLoginSetup)
                services().QuickLoginSetup(contactCode);
            else
                WindowOpeners::open(QStringLiteral("FQuickLoginSetup"), {contactCode});
        }
    });
}

// One set of hooks for the whole program, made at the first call, so code that installs a hook
// need not care about start-up order. The callers above test a hook before they use it.
Services &services()
{
    static Services installed;
    return installed;
}

} // namespace RecordRules
