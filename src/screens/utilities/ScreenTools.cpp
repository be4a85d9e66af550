/*
 * Registers functions that build and run the tool dialogs on demand, so callers reach them by form
 * name or through the record rules' services without knowing the dialog classes. Nothing opens
 * during install; each dialog is made on the stack when its function is called and is gone when
 * that returns.
 */
#include "ScreenTools.h"

#include "TFCalendar.h"
#include "TFIndexing.h"
#include "TFQuickDialogs.h"

#include "data/records/RecordRules.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/TFMain.h"

#include <QVariant>

namespace ScreenTools {

void install()
{
    WindowOpeners::install(QStringLiteral("FIndexing"), [](const QVariantList &arguments) {
        TFIndexing editor(TFMain::instance());
        // A missing argument reads as table number 0; the editor is shown only when Execute
        // returns true.
        if (editor.Execute(arguments.value(0).toInt()))
            editor.exec();
    });
    WindowOpeners::install(QStringLiteral("FCalendar"), [](const QVariantList &) {
        TFCalendar calendar(TFMain::instance());
        calendar.exec();
    });
    WindowOpeners::install(QStringLiteral("FAboutBox"), [](const QVariantList &) {
        TFAboutBox about(TFMain::instance());
        about.exec();
    });
    RecordRules::Services &services = RecordRules::services();
    services.QuickPosition = []() -> qint64 {
        Engine::DataSet *positions = ModuleLookup::customDataSet(QStringLiteral("FPositionLookup"));
        if (!positions)
            return 0;
        TFQuickPos dialog(*positions, TFMain::instance());
        // 0 stands for no position chosen, both here on cancel and above when there is no lookup
        // data set.
        return dialog.exec() == QDialog::Accepted ? dialog.chosenPosition() : 0;
    };
    services.QuickLoginSetup = [](qint64 contactCode) {
        TSecurityTables *security = TSecurityTables::instance();
        if (!security)
            return;
        TFQuickLoginSetup dialog(security->dataSet(QStringLiteral("TcomUser")), security->dataSet(QStringLiteral("QGroupList")),
                                 TFMain::instance());
        dialog.SetContactCode(contactCode);
        dialog.exec();
    };
}

} // namespace ScreenTools
