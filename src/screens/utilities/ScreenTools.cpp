#include "ScreenTools.h"

#include "TFIndexing.h"

#include "foundation/neighbours/WindowOpeners.h"
#include "screens/main/TFMain.h"

#include <QVariant>

namespace ScreenTools {

void install()
{
    WindowOpeners::install(QStringLiteral("FIndexing"), [](const QVariantList &arguments) {
        TFIndexing editor(TFMain::instance());
        if (editor.Execute(arguments.value(0).toInt()))
            editor.exec();
    });
}

} // namespace ScreenTools
