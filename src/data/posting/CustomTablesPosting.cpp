// The custom data module's public methods of the posting rules.

#include "IncidentActionLinks.h"
#include "PostingRules.h"
#include "RuleContext.h"
#include "SafetyRecords.h"
#include "BodyParts.h"

#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"

using namespace Posting;

namespace {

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

void TCustomTables::IncidentRTWHistoryHandle(bool include)
{
    try {
        IncidentActionLinks::runRTWHistoryHandle(PostingRules::context(*this), dataSet(QStringLiteral("TIncidentRTW")),
                                                 include);
    } catch (const Engine::Abort &) {
    }
}

void TCustomTables::JoinBodyParts()
{
    BodyParts::join(dataSet(QStringLiteral("FIncidentBodyParts")), dataSet(QStringLiteral("TIncidentEmployee")),
                    dataSet(QStringLiteral("TIncident")));
}

void TCustomTables::ShowIncidentRegisterWarning()
{
    SafetyRecords::showRegisterWarning(m_marks.incidentRegisterWarningPending);
}
