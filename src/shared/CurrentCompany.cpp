/*
 * Copies the registered company's name, id, ACN and numeric code from the current row of the
 * registration dataset into the shared ShareState instance.
 */
#include "ShareState.h"

#include "engine/DataSet.h"

namespace TovrinCommonShare {

void ShareAssignCurrentCompanyVariables(Engine::DataSet &registration)
{
    ShareState &state = ShareState::instance();
    state.RegisteredCompanyName = registration.fieldByName(QStringLiteral("CompanyName"))->asString();
    // The id is read from "Code"; the numeric RegisteredCompanyCode is read from "CompanyCode".
    state.RegisteredCompanyId = registration.fieldByName(QStringLiteral("Code"))->asString();
    state.RegisteredCompanyACN = registration.fieldByName(QStringLiteral("CompanyACN"))->asString();
    state.RegisteredCompanyCode = registration.fieldByName(QStringLiteral("CompanyCode"))->asInteger();
}

} // namespace TovrinCommonShare
