/*
 * Registers the opener for "FOption", which ignores its arguments and builds a fresh environment
 * from the modules at each opening.
 */
#include "OptionWindows.h"

#include "TFOption.h"

#include "foundation/neighbours/WindowOpeners.h"
#include "screens/main/TFMain.h"

namespace Admin {

void installOptionWindows()
{
    WindowOpeners::install(QStringLiteral("FOption"), [](const QVariantList &) {
        TFOption::Execute(OptionsEnvironment::fromModules(), TFMain::instance());
    });
}

} // namespace Admin
