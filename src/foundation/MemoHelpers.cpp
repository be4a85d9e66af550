/*
 * Runs the shared helpers inside Guarded under a routine name, so that a failure in them is
 * reported with that name and does not need handling by callers.
 */
#include "MemoHelpers.h"

#include "ErrorReport.h"

#include "shared/ShareState.h"

namespace TovrinCommon {

void StoreRTFStripped(const Engine::Field &memo)
{
    Guarded(QStringLiteral("TovrinCommon.StoreRTFStripped"), [&] { TovrinCommonShare::ShareStoreRTFStripped(memo); });
}

void AssignCurrentCompanyVariables(Engine::DataSet &registration)
{
    Guarded(QStringLiteral("TovrinCommon.AssignCurrentCompanyVariables"),
            [&] { TovrinCommonShare::ShareAssignCurrentCompanyVariables(registration); });
}

} // namespace TovrinCommon
