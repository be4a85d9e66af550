#pragma once

#include <QString>
#include <QStringList>

// The rights text every user and group owns: 571 characters, 'Y' granted, anything else
// refused, positions counted from 0. Code names a right by the constants below, never by a
// bare number; the captions shown on the security screen come from the same table
// (Rights.cpp), so a position is spelt in one place only.
namespace Rights {

inline constexpr int Length = 571;

// Single rights (the General page of the security screen).
enum Position : int {
    AdministratorRights = 545,   // "Administrator Rights?": kept with the entry, tested nowhere
    AccessToProduct = 546,       // may log in
    SecurityRights = 547,        // the security screen; other users' passwords without the old one
    AccessToWindows = 549,       // the Windows toolbar and menu, the Toolbars menu, list/form toggle
    ReportViewer = 550,          // the report viewer and the graphs
    ReportBuilder = 551,         // the report designer and explorer
    ReportBuilderViewOnly = 552, // the designer opens read-only
    AccessToProcesses = 553,     // the processes menu
    AccessToOptions = 554,       // the options menu
    AccessToTools = 555,         // the tools menu
    CreateEmails = 556,          // e-mail alert functions
    EmailContactsOnly = 557,     // with CreateEmails: e-mail functions in the contacts window only
    AddToDropdownLists = 558,    // adding a typed entry a lookup does not list; menu General Codes
    WebPassword = 570,           // an employee's web login from the record window

    // Report categories, processes, option groups and tools, in the security screen's order.
    ReportGeneral = 330,
    ReportStaffBiographical,
    ReportStaffMedical,
    ReportStaffKnowledge,
    ReportStaffIssue,
    ReportStaffMonetary,
    ReportStaffLeave,
    ReportHazards,
    ReportIncidents,
    ReportEquipment,
    ReportCommittee,
    ReportArea,
    ReportStructure,
    ReportPosition, // 343

    ProcessAddUnlinkedPayrollEmployees = 350,
    ProcessListInvalidPayrollLinks,
    ProcessSynchronizeRolloverOfDates,
    ProcessSynchronizeLocationDescriptions,
    ProcessLeaveAccrualInitialisation,
    ProcessSmartImportFacility, // 355

    OptionGroupApplication = 380,
    OptionGroupScreens,
    OptionGroupReports,
    OptionGroupProcesses, // 383

    ToolGeneralCodes = 559, // also the menu item Country/Region
    ToolCompanies,
    ToolContacts,
    ToolCalculator,
    ToolCalendar,
    ToolClipboardViewer,
    ToolImportDefinitions,
    ToolIndexing,
    ToolFieldDefinitions,
    ToolEmailDefaults, // 568
};

// Screens (record kinds 1..15) and their tabs (1..10).
inline constexpr int ScreenCount = 15;
inline constexpr int TabsPerScreen = 10;
constexpr int viewScreen(int screen) { return screen - 1; }
constexpr int changeScreen(int screen) { return screen + 14; }
constexpr int viewTab(int screen, int tab) { return 19 + 10 * screen + tab; }
constexpr int changeTab(int screen, int tab) { return 169 + 10 * screen + tab; }

// Option pages: item i of option group g (0 Application, 1 Screens, 2 Reports, 3 Processes).
inline constexpr int OptionPagesPerGroup = 15;
constexpr int optionPage(int group, int item) { return 395 + OptionPagesPerGroup * group + item; }
inline constexpr int OptionPageGeneral = 410;    // Screens group, item 0
inline constexpr int OptionPageFormatting = 425; // Reports group, item 0
constexpr int optionPageOfScreen(int screen) { return OptionPageGeneral + screen; }

// The pages of the security screen that list rights by caption.
enum class Page { General, Reports, Processes, OptionGroups, Tools };

struct Right
{
    int position;
    const char *caption;
    Page page;
};

// Every captioned right of one page, in the screen's order.
QList<Right> onPage(Page page);
QStringList captions(Page page);
// The caption of a captioned position; empty for screens, tabs, option pages and unused ones.
QString caption(int position);

// The text made exactly Length long: missing positions 'N', anything past the end dropped.
QString padded(const QString &rights);
// Only 'Y' grants; a position outside the text (or the table) is refused.
bool granted(const QString &rights, int position);
// Writes one position, padding the text first.
void set(QString &rights, int position, bool grant);
// A full text of 'Y' (or 'N').
QString all(bool grant);

// The logged-in user's right (AdministrationServices::values().UserRights).
bool user(int position);

} // namespace Rights

namespace Custom {

enum RightMode { RightView = 0, RightChange = 1 };

// Screen and tab rights of the logged-in user. View: the screen's view right, and with a tab of
// 1 or more that tab's as well; change: the same with the change rights. No user is exempt.
bool HasRight(int screen, int tab, int mode);

} // namespace Custom
