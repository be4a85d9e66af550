/*
 * Calls the install routine of each subsystem in one place, covering set-up, log-in, options,
 * reports, e-mail and the record screens. main calls it once, before either ApplicationContext is
 * started, so the routines run while that context has not yet created any data module or window.
 */
#include "SubsystemWindows.h"

#include "admin/firsttime/FirstTime.h"
#include "admin/login/SplashLogin.h"
#include "admin/options/OptionsAtStart.h"
#include "admin/options/OptionWindows.h"
#include "admin/security/TFSecurity.h"
#include "admin/upgrade/UpgradeDriver.h"
#include "data/panels/LocationPositionSync.h"
#include "email/TEmailTables.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "graphs/viewer/GraphViewerOpener.h"
#include "payroll/link/PayrollLinkServices.h"
#include "processes/Processes.h"
#include "reports/library/ReportBuilderHost.h"
#include "reports/custom/TfrmCustomFilter.h"
#include "reports/custom/TfrmCustomReport.h"
#include "reports/viewer/TFReport.h"
#include "screens/companies/TFCompany.h"
#include "screens/contacts/TFContact.h"
#include "screens/countries/TFCountry.h"
#include "screens/main/TFMain.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/utilities/ScreenTools.h"
#include "screens/utilities/codetables/TFTables.h"
#include "screens/utilities/fielddescriptions/TfrmFieldDescription.h"

void installSubsystemWindows()
{
    FirstTimeCommon::install();
    FirstTimeCustom::installUpgrade();
    PayrollLinkServices::install();
    Processes::install();
    Admin::installSplashLogin();
    Admin::OptionsAtStart::install();
    Admin::installOptionWindows();
    RecordWindow::install();
    CustomData::installLocationPositionSync();
    Reports::TFReport::install();
    ReportLibrary::ReportBuilderHost::install();
    CustomReports::TfrmCustomFilter::install();
    CustomReports::TfrmCustomReport::install();
    ScreenTools::install();
    TEmailTables::install();
    TFTables::install();
    TFCountry::install();
    TFCompany::install();
    TFContact::install();
    TfrmFieldDescription::install();
    GraphViewer::install();
    // The security module and the main window are looked up when the opener is called, not here,
    // because neither has been created when main runs this function. Without a security module the
    // request opens nothing. The argument list is ignored, as this window takes its data from the
    // module's cursors.
    WindowOpeners::install(QStringLiteral("FSecurity"), [](const QVariantList &) {
        if (TSecurityTables *security = TSecurityTables::instance())
            Admin::TFSecurity::Execute(Admin::SecurityCursors::of(*security), TFMain::instance());
    });
}
