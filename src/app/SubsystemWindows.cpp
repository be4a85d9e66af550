#include "SubsystemWindows.h"

#include "admin/firsttime/FirstTime.h"
#include "admin/login/SplashLogin.h"
#include "admin/options/OptionsAtStart.h"
#include "admin/security/TFSecurity.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "screens/main/TFMain.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/utilities/ScreenTools.h"

void installSubsystemWindows()
{
    FirstTimeCommon::install();
    Admin::installSplashLogin();
    Admin::OptionsAtStart::install();
    RecordWindow::install();
    ScreenTools::install();
    WindowOpeners::install(QStringLiteral("FSecurity"), [](const QVariantList &) {
        if (TSecurityTables *security = TSecurityTables::instance())
            Admin::TFSecurity::Execute(Admin::SecurityCursors::of(*security), TFMain::instance());
    });
}
