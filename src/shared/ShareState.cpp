/*
 * Keeps the single ShareState, built at first use, tests its view scope bits and throws the shared
 * error.
 */
#include "ShareState.h"

#include "ShareError.h"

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

void RaiseShareError(const QString &message)
{
    throw ShareError(message);
}

} // namespace TovrinCommonShare
