/*
 * Reads and writes rights as single letters at fixed positions of one text, and answers whether
 * the logged-in user holds a right. The caption functions scan one table in order, so a row's
 * place there decides its place on the screen. The text functions work on whatever rights text is
 * passed in; user() applies granted() to the logged-in user's text, and HasRight builds on user()
 * for screens and tabs. No answer is cached, so a changed text counts from the next question on.
 */
#include "Rights.h"

#include "neighbours/AdministrationServices.h"

namespace Rights {

namespace {

// The captioned rights, page by page in the security screen's order.
const Right table[] = {
    {AdministratorRights, "Administrator Rights?", Page::General},
    {AccessToProduct, "Access To Product Allowed?", Page::General},
    {SecurityRights, "Security Rights?", Page::General},
    {AccessToWindows, "Access To Information Windows/Screens?", Page::General},
    {ReportViewer, "Access To Report Viewer?", Page::General},
    {ReportBuilder, "Access To Report Builder?", Page::General},
    {ReportBuilderViewOnly, "View Only?", Page::General},
    {AccessToProcesses, "Access To Processes", Page::General},
    {AccessToOptions, "Access To Options?", Page::General},
    {AccessToTools, "Access To Tools?", Page::General},
    {CreateEmails, "Can Create Emails?", Page::General},
    {EmailContactsOnly, "Contacts Only?", Page::General},
    {AddToDropdownLists, "Add item to dropdown lists?", Page::General},
    {WebPassword, "Web Password?", Page::General},

    {ReportGeneral, "General", Page::Reports},
    {ReportStaffBiographical, "Staff Biographical", Page::Reports},
    {ReportStaffMedical, "Staff Medical", Page::Reports},
    {ReportStaffKnowledge, "Staff Knowledge", Page::Reports},
    {ReportStaffIssue, "Staff Issue", Page::Reports},
    {ReportStaffMonetary, "Staff Monetary", Page::Reports},
    {ReportStaffLeave, "Staff Leave", Page::Reports},
    {ReportHazards, "Hazards", Page::Reports},
    {ReportIncidents, "Incidents", Page::Reports},
    {ReportEquipment, "Equipment", Page::Reports},
    {ReportCommittee, "Committee", Page::Reports},
    {ReportArea, "Area", Page::Reports},
    {ReportStructure, "Structure", Page::Reports},
    {ReportPosition, "Position", Page::Reports},

    {ProcessAddUnlinkedPayrollEmployees, "Add Unlinked Payroll Employees", Page::Processes},
    {ProcessListInvalidPayrollLinks, "List Invalid HR-Payroll Links", Page::Processes},
    {ProcessSynchronizeRolloverOfDates, "Synchronize Rollover of Dates", Page::Processes},
    {ProcessSynchronizeLocationDescriptions, "Synchronize Location Descriptions", Page::Processes},
    {ProcessLeaveAccrualInitialisation, "Leave Accrual Initialisation", Page::Processes},
    {ProcessSmartImportFacility, "Smart Import Facility", Page::Processes},

    {OptionGroupApplication, "Application", Page::OptionGroups},
    {OptionGroupScreens, "Screens", Page::OptionGroups},
    {OptionGroupReports, "Reports", Page::OptionGroups},
    {OptionGroupProcesses, "Processes", Page::OptionGroups},

    {ToolGeneralCodes, "General Codes", Page::Tools},
    {ToolCompanies, "Companies", Page::Tools},
    {ToolContacts, "Contacts", Page::Tools},
    {ToolCalculator, "Calculator", Page::Tools},
    {ToolCalendar, "Calendar", Page::Tools},
    {ToolClipboardViewer, "Clipboard Viewer", Page::Tools},
    {ToolImportDefinitions, "Import Definitions", Page::Tools},
    {ToolIndexing, "Indexing", Page::Tools},
    {ToolFieldDefinitions, "Field Definitions", Page::Tools},
    {ToolEmailDefaults, "Email Defaults", Page::Tools},
};

} // namespace

QList<Right> onPage(Page page)
{
    QList<Right> rights;
    for (const Right &right : table) {
        if (right.page == page)
            rights.append(right);
    }
    return rights;
}

// Built from onPage, so the same index names the same right in both lists: on the Tools page index
// 3 is "Calculator", position 562.
QStringList captions(Page page)
{
    QStringList texts;
    for (const Right &right : onPage(page))
        texts.append(QString::fromLatin1(right.caption));
    return texts;
}

QString caption(int position)
{
    for (const Right &right : table) {
        if (right.position == position)
            return QString::fromLatin1(right.caption);
    }
    return QString();
}

QString padded(const QString &rights)
{
    // A text of 560 letters gains 11 'N', so positions it never had start as refused; one of 600
    // letters loses its last 29.
    if (rights.size() >= Length)
        return rights.left(Length);
    return rights + QString(Length - rights.size(), QLatin1Char('N'));
}

bool granted(const QString &rights, int position)
{
    // The size test is separate from the Length test because a text may be shorter than Length,
    // and at() must not be asked past the end. The comparison is exact, so a lower-case 'y'
    // refuses.
    return position >= 0 && position < Length && position < rights.size()
        && rights.at(position) == QLatin1Char('Y');
}

void set(QString &rights, int position, bool grant)
{
    // A position out of range leaves the text wholly unchanged, not even padded.
    if (position < 0 || position >= Length)
        return;
    // Padding must come before the write: in an empty text, position 570 has no letter to replace
    // until then.
    rights = padded(rights);
    rights[position] = grant ? QLatin1Char('Y') : QLatin1Char('N');
}

QString all(bool grant)
{
    return QString(Length, grant ? QLatin1Char('Y') : QLatin1Char('N'));
}

bool user(int position)
{
    return granted(AdministrationServices::values().UserRights, position);
}

} // namespace Rights

namespace Custom {

// The positions lie in adjoining blocks: screen view 0 to 14, screen change 15 to 29, tab view 30
// to 179, tab change 180 to 329. That is why the range check matters: screen 3 with tab 11 would
// give 60, which is the view right of screen 4, tab 1.
bool HasRight(int screen, int tab, int mode)
{
    // Out of range, a screen or tab would read a neighbour's position.
    if (screen < 1 || screen > Rights::ScreenCount || tab > Rights::TabsPerScreen
        || (mode != RightView && mode != RightChange))
        return false;
    // For screen 3 and tab 2, view asks positions 2 and 51, change asks 17 and 201. A change
    // question does not look at the view rights.
    const bool change = mode == RightChange;
    const int screenRight = change ? Rights::changeScreen(screen) : Rights::viewScreen(screen);
    if (!Rights::user(screenRight))
        return false;
    // A tab of 0 or less asks about the screen as a whole, which has just been granted.
    if (tab < 1)
        return true;
    return Rights::user(change ? Rights::changeTab(screen, tab) : Rights::viewTab(screen, tab));
}

} // namespace Custom
