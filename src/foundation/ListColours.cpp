/*
 * Reads the saved colour text from the options and loads it into the shared grid colours.
 */
#include "ListColours.h"

#include "OptionsStore.h"

#include "toolkit/GridColours.h"

namespace TovrinCommon {

void LoadGridColours(bool reset)
{
    const QString text = OptionsStore::OptionsIni().readString(QStringLiteral("OptionsCustom"), QStringLiteral("colourValues"));
    Toolkit::GridColours::instance().load(text, reset);
}

} // namespace TovrinCommon
