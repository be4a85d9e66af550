// TCustomTables' forwarding methods of the staff pay, skill, termination, position and
// employment rules (src/data/staffpay): each hands the rule the module's own cursors.

#include "CustomTables.h"

#include "CommonTables.h"

#include "data/staffpay/EmploymentSummary.h"
#include "data/staffpay/Positions.h"
#include "data/staffpay/Remuneration.h"
#include "data/staffpay/SkillAnalysis.h"
#include "data/staffpay/StaffChanges.h"
#include "data/staffpay/Termination.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "shared/TtvnDBISAMTable.h"

using TovrinCommon::Guarded;

// The staff cursor goes in as component()'s pointer, which other methods here test for null. The
// calculating dataset is the caller's, so the same rules serve the record window and background
// work.
StaffPay::PayCursors TCustomTables::payCursors(Engine::DataSet &calc) const
{
    return {calc, m_second->dataSet(QStringLiteral("FStaffWork")), component(QStringLiteral("TStaff"))};
}

// All four cursors come from m_second, so the skill rules search and move those and not this
// module's own TPosition or TStaffSkill.
StaffPay::SkillCursors TCustomTables::skillCursors() const
{
    return {m_second->dataSet(QStringLiteral("FPositionWork")), m_second->dataSet(QStringLiteral("FPositionSkillWork")),
            m_second->dataSet(QStringLiteral("FStaffWork")), m_second->dataSet(QStringLiteral("FStaffSkillWork"))};
}

// Runs outside Guarded, as RemunerationTotalCalc() does, so whatever the rule throws goes straight
// to the caller.
void TCustomTables::RemunerationChangeProcess(Engine::DataSet &calc, Engine::DataSet *second, Engine::Field &changed)
{
    Q_UNUSED(second) // one entry's rule never reads the bulk processing's totals
    StaffPay::RemunerationChangeProcess(payCursors(calc), changed);
}

void TCustomTables::RemunerationTotalCalc(Engine::DataSet &calc, Engine::DataSet *second, bool includeAll,
                                          qint64 staffCode, qint64 entryCode, const StaffPay::PaySums &start)
{
    StaffPay::RemunerationTotalCalc(payCursors(calc), second, includeAll, staffCode, entryCode, start);
}

void TCustomTables::CalculateSkillAnalysis(qint64 staffCode, qint64 skillCode, qint64 &largestPercent,
                                           qint64 &largestNumber, qint64 excludedPosition)
{
    Guarded(QStringLiteral("CustomData.CalculateSkillAnalysis"), [&] {
        // Requirement takes the number first and the percentage second, the reverse of this
        // method's parameters. Both parameters are input as well as output: their values go into
        // the rule as the starting point. They are written back only after the rule returns, so if
        // it throws, the caller's values stay as they were.
        StaffPay::Requirement largest{largestNumber, largestPercent};
        StaffPay::CalculateSkillAnalysis(skillCursors(), staffCode, skillCode, largest, excludedPosition);
        largestNumber = largest.number;
        largestPercent = largest.percent;
    });
}

void TCustomTables::SkillChange(qint64 staffCode, qint64 positionCode, qint64 requiredPercent, qint64 requiredNumber,
                                qint64 skillCode)
{
    // The order is swapped here on purpose. A call with requiredPercent 80 and requiredNumber 2
    // becomes Requirement{2, 80}; both are qint64, so the compiler would not notice them the wrong
    // way round.
    SkillChange(staffCode, positionCode, StaffPay::Requirement{requiredNumber, requiredPercent}, skillCode);
}

void TCustomTables::SkillChange(qint64 staffCode, qint64 positionCode, const StaffPay::Requirement &required,
                                qint64 skillCode)
{
    Guarded(QStringLiteral("CustomData.SkillChange"),
            [&] { StaffPay::SkillChange(skillCursors(), staffCode, positionCode, required, skillCode); });
}

void TCustomTables::PositionGetSkills(QString &list, qint64 positionCode)
{
    Guarded(QStringLiteral("CustomData.PositionGetSkills"),
            [&] { StaffPay::PositionGetSkills(skillCursors(), list, positionCode); });
}

void TCustomTables::PositionAssignSkills(const QString &list, const QString &mode)
{
    Guarded(QStringLiteral("CustomData.PositionAssignSkills"),
            [&] { StaffPay::PositionAssignSkills(skillCursors(), list, mode); });
}

void TCustomTables::TStaffSkillAchieveChange(Engine::Field &changed)
{
    Guarded(QStringLiteral("CustomData.TStaffSkillAchieveChange"),
            [&] { StaffPay::TStaffSkillAchieveChange(skillCursors(), changed); });
}

// The values are matched to WorkCursors by position, and many have the same type, so two exchanged
// lines could compile and send a rule to the wrong table. Only TStaffTerminate and
// FStaffEmploymentLookup belong to this module; the rest come from the work and common modules.
// The inner braces fill one nested member with two cursors.
StaffPay::WorkCursors TCustomTables::workCursors() const
{
    DataModule &work = workModule();
    DataModule &common = commonModule();
    return {work.dataSet(QStringLiteral("FStaffWork")),
            work.dataSet(QStringLiteral("FStaffEmploymentWork")),
            work.dataSet(QStringLiteral("FStaffPositionWork")),
            work.dataSet(QStringLiteral("FPositionStaffWork")),
            work.dataSet(QStringLiteral("FPositionWork")),
            work.dataSet(QStringLiteral("FLocationWork")),
            work.dataSet(QStringLiteral("FStaffPerformanceWork")),
            dataSet(QStringLiteral("TStaffTerminate")),
            dataSet(QStringLiteral("FStaffEmploymentLookup")),
            common.dataSet(QStringLiteral("FcomContactWork")),
            {common.table(QStringLiteral("TcomCheckKey")), common.dataSet(QStringLiteral("TcomTableCode"))}};
}

// Lets the rules call back into this module without knowing its class. Each callback captures
// this, so the result must not outlive the module; the methods here build a fresh one for a single
// call.
StaffPay::Neighbours TCustomTables::staffNeighbours()
{
    StaffPay::Neighbours neighbours;
    neighbours.updateIncumbent = [this](const QString &mode, Engine::DataSet &position, const QString &name,
                                        qint64 assignment) { UpdateIncumbentFld(mode, position, name, assignment); };
    neighbours.treeNameChange = [this](Engine::Field &description) { TreeNameChange(description); };
    neighbours.assignEmpDefaultCompany = [this](const QString &kind, qint64 staffCode, qint64 positionCode) {
        AssignEmpDefaultCompany(kind, staffCode, positionCode);
    };
    neighbours.assignEmpDefaultClear = [this](qint64 staffCode) { AssignEmpDefaultClear(staffCode); };
    neighbours.staffEmploymentCompanyUpdate = [this](qint64 positionCode, qint64 companyCode) {
        // The callback offers only a position and a company, so the leading argument is fixed at
        // 0, as it is in SetLocationDescriptions().
        StaffEmploymentCompanyUpdate(0, positionCode, companyCode);
    };
    neighbours.positionGetSkills = [this](QString &list, qint64 positionCode) { PositionGetSkills(list, positionCode); };
    neighbours.positionAssignSkills = [this](const QString &list, const QString &mode) {
        PositionAssignSkills(list, mode);
    };
    neighbours.recalculateEmployeeSkills = [this](qint64 staffCode, const QString &list) {
        // Guarded is given the label of PositionAssignSkills, not this callback's own name, so
        // look there when tracing a report.
        Guarded(QStringLiteral("CustomData.PositionAssignSkills"),
                [&] { StaffPay::RecalculateEmployeeSkills(skillCursors(), staffCode, list); });
    };
    return neighbours;
}

void TCustomTables::HRTerminateProcess(qint64 staffCode, int mode, const QString &reason, const QDate &previousDate,
                                       const QDate &newDate)
{
    Guarded(QStringLiteral("CustomData.HRTerminateProcess1"), [&] {
        StaffPay::HRTerminateProcess(workCursors(), staffCode, mode, reason, previousDate, newDate);
    });
}

void TCustomTables::TStaffTerminateDateChange(Engine::Field &terminateDate)
{
    StaffPay::TStaffTerminateDateChange(terminateDate);
}

void TCustomTables::TPositionLocationCodeChange(Engine::Field &locationCode)
{
    // While a new position is being set up, a location code of zero or less is passed over. At
    // other times it goes on, so clearing the location still updates the descriptions and the
    // company.
    if (AppState::instance().newPositionRunning && locationCode.asInteger() <= 0)
        return;
    Guarded(QStringLiteral("CustomData.TPositionLocationCodeChange"), [&] {
        // An assignment still being edited is posted first, so its values are stored before the
        // company update that follows. If the dataset is missing or not in edit, the step is
        // skipped.
        if (Engine::DataSet *assignments = component(QStringLiteral("TPositionStaff")))
            if (assignments->isEditing())
                assignments->post();
        SetLocationDescriptions(locationCode, true);
    });
}

void TCustomTables::TPositionStaffStartFinishChange(Engine::Field &changed)
{
    Guarded(QStringLiteral("CustomData.TPositionStaffStartFinishChange"), [&] {
        StaffPay::TPositionStaffStartFinishChange(workCursors(), staffNeighbours(), changed);
    });
}

void TCustomTables::SetLocationDescriptions(Engine::Field &locationField, bool updateCompany)
{
    Guarded(QStringLiteral("CustomData.SetLocationDescriptions"), [&] {
        // The rule returns the location's company as well as filling in the descriptions. With
        // updateCompany false that value is dropped; otherwise it is passed on with the Code of
        // the row that owns locationField, which stands for the position.
        const qint64 company =
            StaffPay::SetLocationDescriptions(workModule().dataSet(QStringLiteral("FLocationWork")), locationField);
        if (updateCompany)
            StaffEmploymentCompanyUpdate(0, locationField.dataSet()->fieldByName(QStringLiteral("Code"))->asInteger(),
                                         company);
    });
}

void TCustomTables::AssignPosLocPrevious(Engine::DataSet &staff)
{
    Guarded(QStringLiteral("CustomData.AssignPosLocPrevious"), [&] { StaffPay::AssignPosLocPrevious(staff); });
}

void TCustomTables::EmploymentChange(Engine::DataSet &employment, const QString &event)
{
    Guarded(QStringLiteral("CustomData.EmploymentChange"), [&] {
        // This method only reads the two marks, so they must already hold the previous and the
        // deleted employee when it is called.
        const StaffPay::EmploymentMarks marks{m_marks.previousEmploymentStaff, m_marks.deletedStaffCode};
        StaffPay::EmploymentChange(workCursors(), employment, event, marks);
        // The record window's list of the employee's entries shows what the work cursor wrote.
        Engine::DataSet *shown = component(QStringLiteral("TStaffEmployment"));
        // Skipped if the list is missing or closed, if it is itself the dataset being changed, or
        // if it has an edit in progress, so the refresh cannot disturb an unfinished row.
        if (shown && shown != &employment && shown->isActive() && !shown->isEditing())
            shown->refresh();
    });
}

namespace {

bool isShownStaff(const TCustomTables &module, const Engine::Field &field)
{
    // Compares dataset objects, not employees: a work cursor standing on the same person as the
    // record window still counts as not shown.
    return field.dataSet() == module.component(QStringLiteral("TStaff"));
}

Engine::DataSet *registrationCursor()
{
    // The common module is tried not only when the security module is absent but also when it is
    // there without this cursor. If neither has it the result is null, which the caller must
    // check.
    if (DataModule *security = DataModule::named(QStringLiteral("TSecurityTables")))
        if (Engine::DataSet *registration = security->component(QStringLiteral("FcomRegistration")))
            return registration;
    // Without the security module (the web library) the common module holds the same cursor.
    auto *common = dynamic_cast<TCommonTables *>(DataModule::named(QStringLiteral("TCommonTables")));
    return common ? common->registrationCursor() : nullptr;
}

} // namespace

// The record window's staff row writes to the contact it shows; the work cursor's row to its own
// contact through the contact work cursor.
void TCustomTables::TStaffCompanyCodeChange(Engine::Field &companyCode)
{
    // Worked out before the try block because the catch handler needs it too.
    const bool shown = isShownStaff(*this, companyCode);
    try {
        DataModule &common = commonModule();
        Engine::DataSet *registration = registrationCursor();
        // Thrown inside the try block, so it does not reach the caller: the handler below reports
        // it like other failures.
        if (!registration)
            throw Engine::NotFound(QStringLiteral("the registration table is not there"));
        const StaffPay::CompanyCursors cursors{
            *registration,
            shown ? dataSet(QStringLiteral("FContactStaff")) : common.dataSet(QStringLiteral("FcomContactWork")),
            common.dataSet(QStringLiteral("TcomCompany")), common.table(QStringLiteral("FcomAddressWork")),
            common.table(QStringLiteral("FcomPhoneWork"))};
        StaffPay::ScreenEffects screen;
        // For a work cursor's row the callback stays empty, so a change made in the background
        // does not start the payroll synchronisation from here.
        if (shown)
            screen.synchronizeIntegration = [] { PayrollServices::instance().SynchronizeIntegration(); };
        StaffPay::TStaffCompanyCodeChange(companyCode, cursors, screen);
    } catch (const Engine::Abort &) {
    } catch (...) {
        // An Abort ends quietly in the handler above; other exceptions are reported here and go no
        // further. The message is passed on unchanged if the row is the shown one or the text
        // already begins with "(PRG) "; otherwise routineErrorText() is given the routine's name
        // as well. The missing registration table is thus reported in its bare wording for the
        // record window and through routineErrorText() for a work row.
        const QString message = TovrinCommon::exceptionMessage(std::current_exception());
        TovrinCommon::CallError(shown || message.startsWith(QLatin1String("(PRG) "))
                                    ? message
                                    : TovrinCommon::routineErrorText(QStringLiteral("CustomData.TStaffCompanyCodeChange"),
                                                                     message));
    }
}

void TCustomTables::TStaffNameChange(Engine::Field &changed)
{
    Guarded(QStringLiteral("CustomData.TStaffNameChange"), [&] {
        DataModule &work = workModule();
        // The contact cursor follows the row that changed, so a rename through the work cursor
        // leaves the contact on screen alone. The position cursors are work cursors in both cases.
        // TStaffBirthDateChange() picks its contact the same way.
        StaffPay::TStaffNameChange(changed,
                                   isShownStaff(*this, changed) ? dataSet(QStringLiteral("FContactStaff"))
                                                                : commonModule().dataSet(QStringLiteral("FcomContactWork")),
                                   work.dataSet(QStringLiteral("FPositionStaffWork")),
                                   work.dataSet(QStringLiteral("FPositionWork")));
    });
}

void TCustomTables::TStaffBirthDateChange(Engine::Field &birthDate)
{
    Guarded(QStringLiteral("CustomData.TStaffBirthDateChange"), [&] {
        StaffPay::TStaffBirthDateChange(birthDate, isShownStaff(*this, birthDate)
                                                       ? dataSet(QStringLiteral("FContactStaff"))
                                                       : commonModule().dataSet(QStringLiteral("FcomContactWork")));
    });
}

void TCustomTables::TStaffHireDateChange(Engine::Field &hireDate)
{
    Guarded(QStringLiteral("CustomData.TStaffHireDateChange"), [&] { StaffPay::TStaffHireDateChange(hireDate); });
}

void TCustomTables::TStaffEmploymentTypeChange(Engine::Field &employmentType)
{
    StaffPay::TStaffEmploymentTypeChange(employmentType);
}

void TCustomTables::TStaffSpouseCodeChange(Engine::Field &spouseCode)
{
    Guarded(QStringLiteral("CustomData.TStaffSpouseCodeChange"), [&] {
        // Uses the contact work cursor even for the record window's row, so FContactStaff is not
        // moved off the employee's own contact.
        StaffPay::TStaffSpouseCodeChange(spouseCode, commonModule().dataSet(QStringLiteral("FcomContactWork")));
    });
}

void TCustomTables::TPositionStaffContactCodeValidate(Engine::Field &contactCode)
{
    // Not wrapped in Guarded, so an exception from the validation reaches the code that is setting
    // the field.
    StaffPay::TPositionStaffContactCodeValidate(contactCode, workModule().dataSet(QStringLiteral("FStaffWork")));
}

void TCustomTables::TPositionChange(Engine::Field &changed)
{
    Guarded(QStringLiteral("CustomData.TPositionChange"),
            [&] { StaffPay::TPositionChange(workCursors(), staffNeighbours(), changed); });
}

void TCustomTables::TPositionDateChange(Engine::Field &changed)
{
    Guarded(QStringLiteral("CustomData.TPositionDateChange"), [&] {
        StaffPay::TPositionDateChange(workCursors(), changed);
        // The rule works through the work cursors, so the displayed assignments are read again
        // afterwards. Unlike TPositionLocationCodeChange(), this does not post an open edit; it
        // leaves the edit alone and skips the refresh.
        if (Engine::DataSet *assignments = component(QStringLiteral("TPositionStaff")))
            if (assignments->isActive() && !assignments->isEditing())
                assignments->refresh();
    });
}

void TCustomTables::TPositionAscoCodeChange(Engine::Field &ascoCode)
{
    Guarded(QStringLiteral("CustomData.TPositionAscoCodeChange1"),
            [&] { StaffPay::TPositionAscoCodeChange(dataSet(QStringLiteral("QAsco_")), ascoCode); });
}

// A position's incumbents (TPositionStaff) belong to the position the record window shows; an
// employee's positions and the work cursor's rows name theirs by PositionCode.
void TCustomTables::TPositionStaffContactCodeChange(Engine::Field &contactCode)
{
    Guarded(QStringLiteral("CustomData.TPositionStaffContactCodeChange"), [&] {
        Engine::DataSet *position = nullptr;
        // For a change in another dataset position stays null, which leaves the rule to find the
        // position from the row itself.
        if (contactCode.dataSet() == component(QStringLiteral("TPositionStaff")))
            position = component(QStringLiteral("TPosition"));
        StaffPay::TPositionStaffContactCodeChange(workCursors(), staffNeighbours(), contactCode, position);
    });
}
