/*
 * Keeps the installed routines in one function-local static and checks for an empty one before
 * calling.
 */
#include "ProcessServices.h"

namespace ProcessServices {

Routines &routines()
{
    static Routines installed;
    return installed;
}

void SetLeavePanels()
{
    if (const auto &routine = routines().SetLeavePanels)
        routine();
}

} // namespace ProcessServices
