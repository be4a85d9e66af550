// The custom data module's public methods of the posting rules.

#include "AreaRules.h"
#include "AreaTimesheets.h"
#include "IncidentActionLinks.h"
#include "PostingRules.h"
#include "RuleContext.h"
#include "SafetyRecords.h"
#include "BodyParts.h"
#include "StaffPostRules.h"

#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"

using namespace Posting;

namespace {

// Runs one of the three action handles on the module's TIncidentAction, as it stands when called.
// Only the silent abort stops here, so a failed plan ends quietly for the caller; an exception of
// another type still goes on to the caller.
void runHandle(TCustomTables &module, IncidentActionLinks::Handle handle, bool show)
{
    try {
        IncidentActionLinks::runActionHandle(PostingRules::context(module), module.dataSet(QStringLiteral("TIncidentAction")),
                                             handle, show);
    } catch (const Engine::Abort &) {
        // Reported where it failed; nothing of it was written.
    }
}

} // namespace

// The argument takes the place of the row's own flag: true creates or updates the linked entry,
// false unlinks an existing one after a question.
void TCustomTables::IncidentCompensationHandle(bool showInCompensation)
{
    runHandle(*this, IncidentActionLinks::Handle::Compensation, showInCompensation);
}

void TCustomTables::IncidentHistoryHandle(bool showInHistory)
{
    runHandle(*this, IncidentActionLinks::Handle::History, showInHistory);
}

void TCustomTables::IncidentLeaveHandle(bool showInLeave)
{
    runHandle(*this, IncidentActionLinks::Handle::Leave, showInLeave);
}

// Needs its own try because the source is TIncidentRTW and the routine differs from the one
// runHandle calls. As there, an abort ends the call without a further message.
void TCustomTables::IncidentRTWHistoryHandle(bool include)
{
    try {
        IncidentActionLinks::runRTWHistoryHandle(PostingRules::context(*this), dataSet(QStringLiteral("TIncidentRTW")),
                                                 include);
    } catch (const Engine::Abort &) {
    }
}

// The order of the three datasets matters: the list, then the person, then the incidents. They
// share one type, so the compiler would not notice a swap.
void TCustomTables::JoinBodyParts()
{
    BodyParts::join(dataSet(QStringLiteral("FIncidentBodyParts")), dataSet(QStringLiteral("TIncidentEmployee")),
                    dataSet(QStringLiteral("TIncident")));
}

void TCustomTables::ShowIncidentRegisterWarning()
{
    SafetyRecords::showRegisterWarning(m_marks.incidentRegisterWarningPending);
}

// The rule runs inside Guarded under the routine's own name; the Guarded result is dropped, so the
// caller learns nothing of the outcome here.
void TCustomTables::AreaContactChildren(qint64 areaCode, qint64 contactType, qint64 contactCode)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.AreaContactChildren"), [&] {
        AreaRules::AreaContactChildren(PostingRules::context(*this), areaCode, contactType, contactCode);
    });
}

// Unlike AreaContactChildren this call has no guard, so an exception from the rule reaches the
// caller. The same holds for the other timesheet methods below.
void TCustomTables::AreaTimesheetRollUp(Engine::DataSet &timesheet, const QString &field, double amount)
{
    AreaTimesheets::AreaTimesheetRollUp(PostingRules::context(*this), timesheet, field, amount);
}

void TCustomTables::AreaTimesheetAddToParents(Engine::DataSet &timesheet, const QString &field, bool memoryCopy,
                                              double amount)
{
    AreaTimesheets::AreaTimesheetAddToParents(PostingRules::context(*this), timesheet, field, memoryCopy, amount);
}

void TCustomTables::AreaTimesheetAddToChildren(Engine::DataSet &timesheet, const QString &field, bool memoryCopy,
                                               double amount)
{
    AreaTimesheets::AreaTimesheetAddToChildren(PostingRules::context(*this), timesheet, field, memoryCopy, amount);
}

// Works on the dataset the caller hands in and needs no rule context, as does GetChildAreaCode.
qint64 TCustomTables::GetParentAreaCode(Engine::DataSet &areas, qint64 areaCode)
{
    return AreaTimesheets::GetParentAreaCode(areas, areaCode);
}

qint64 TCustomTables::GetChildAreaCode(Engine::DataSet &areas, qint64 areaCode)
{
    return AreaTimesheets::GetChildAreaCode(areas, areaCode);
}

void TCustomTables::AddAreaTimeSheetDefault(qint64 newAreaCode, Engine::DataSet &timesheets)
{
    AreaTimesheets::AddAreaTimeSheetDefault(PostingRules::context(*this), newAreaCode, timesheets);
}

void TCustomTables::AreaTimesheetSubtractFromParents(qint64 ancestorCode, qint64 removedCode)
{
    AreaTimesheets::AreaTimesheetSubtractFromParents(PostingRules::context(*this), ancestorCode, removedCode);
}

// Takes the module itself instead of a rule context, as does CreateAutoInitTrain.
void TCustomTables::CreateAutoInitReview(qint64 staffCode)
{
    StaffPostRules::CreateAutoInitReview(*this, staffCode);
}

void TCustomTables::CreateAutoInitTrain(qint64 staffCode)
{
    StaffPostRules::CreateAutoInitTrain(*this, staffCode);
}

// The rule returns nothing, so the result is that of Guarded.
bool TCustomTables::RegistrationChange(qint64 companyCode, const QString &companyName, const QString &registrationCode)
{
    return TovrinCommon::Guarded(QStringLiteral("CustomData.RegistrationChange"), [&] {
        StaffPostRules::RegistrationChange(PostingRules::context(*this), companyCode, companyName, registrationCode);
    });
}

Engine::DataSet *TCustomTables::AssignIndexTable(int indexKind)
{
    return StaffPostRules::AssignIndexTable(PostingRules::context(*this), indexKind);
}

// Empty and null strings both give an invalid QVariant, which stands for null; text of blanks only
// is not empty and stays text. So "" gives null and " " gives " ".
QVariant TCustomTables::StrToVariantOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}
