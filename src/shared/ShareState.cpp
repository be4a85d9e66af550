#include "ShareState.h"

#include "ShareError.h"

#include "engine/DataSet.h"

ShareState &ShareState::instance()
{
    static ShareState state;
    return state;
}

namespace TovrinCommonShare {

bool SecurityFlagSet(int flag)
{
    return (flag & ShareState::instance().UserViewWhich) > 0;
}

void ShareAssignCurrentCompanyVariables(Engine::DataSet &registration)
{
    ShareState &state = ShareState::instance();
    state.RegisteredCompanyName = registration.fieldByName(QStringLiteral("CompanyName"))->asString();
    state.RegisteredCompanyId = registration.fieldByName(QStringLiteral("Code"))->asString();
    state.RegisteredCompanyACN = registration.fieldByName(QStringLiteral("CompanyACN"))->asString();
    state.RegisteredCompanyCode = registration.fieldByName(QStringLiteral("CompanyCode"))->asInteger();
}

void RaiseShareError(const QString &message)
{
    throw ShareError(message);
}

} // namespace TovrinCommonShare
