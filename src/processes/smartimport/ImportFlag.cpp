/*
 * Hands out a reference, so callers change the shared flag itself.
 */
#include "ImportFlag.h"

#include "foundation/neighbours/PayrollServices.h"

namespace ImportFlag {

bool &importRunning()
{
    return PayrollServices::instance().UpdatingFromPayroll;
}

} // namespace ImportFlag
