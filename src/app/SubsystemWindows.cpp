#include "SubsystemWindows.h"

#include "admin/firsttime/FirstTime.h"
#include "admin/login/SplashLogin.h"
#include "admin/options/OptionsAtStart.h"
#include "admin/security/TFSecurity.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "payroll/link/PayrollLinkServices.h"
#include "reports/viewer/TFReport.h"
#include "screens/main/TFMain.h"
#include "screens/record/window/SubFormHost.h"

void installSubsystemWindows()
{
    FirstTimeCommon::install();
    PayrollLinkServices::install();
    Admin::installSplashLogin();
    Admin::OptionsAtStart::install();
    RecordWindow::install();
    Reports::TFReport::install();
    WindowOpeners::install(QStringLiteral("FSecurity"), [](const QVariantList &) {
        if (TSecurityTables *security = TSecurityTables::instance())
            Admin::TFSecurity::Execute(Admin::SecurityCursors::of(*security), TFMain::instance());
    });
}
