/*
 * Refuses kinds 11 and 12 while StructureActive is off, and clears the message first so that an
 * allowed kind leaves it empty.
 */
#include "AllowScreen.h"

#include "foundation/neighbours/AdministrationServices.h"

namespace Custom {

bool AllowScreen(QString &message, int kind)
{
    message.clear();
    if ((kind == 11 || kind == 12) && !AdministrationServices::optionsInForce().StructureActive) {
        message = QStringLiteral("The Structure/Position option is currently turned off\r\rCheck options for further details");
        return false;
    }
    return true;
}

} // namespace Custom
