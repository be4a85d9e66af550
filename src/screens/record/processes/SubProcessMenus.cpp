/*
 * Decides which follow-up and bulk processes the record window offers for the page in front, and
 * words their entries. Two constant tables drive it: one holds the pages with the rights they ask
 * for, the other the entries with what each needs besides. A refill hides the button and entries
 * first, then finds the page, checks its rights and shows the entries that pass, so an early exit
 * leaves nothing on offer. The positions page gets a second pass that names the focused incumbent.
 * A separate lookup picks the child row field that describes a row for window captions.
 */
#include "SubProcessMenus.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "foundation/neighbours/ProcessServices.h"
#include "foundation/neighbours/RuvasterTables.h"
#include "platform/AppState.h"
#include "screens/main/ModuleLookup.h"
#include "screens/record/window/TFSub.h"
#include "shared/OptionValues.h"
#include "toolkit/DataSource.h"

#include <QTabWidget>
#include <QToolButton>

#include <iterator>

namespace {

// What else an entry needs besides its page's rights.
enum class Needs {
    Nothing,
    Rostering,     // the rostering program's link for the employee's company
    WebLoginRight, // rights position 570
    UsePayroll,    // lveUsePayroll
    PrintLeave,    // lveUsePayroll and lvePrintLeave
    ExportLeave,   // lveUsePayroll and lveExportLeave
    Incumbent,     // shown always, enabled with a focused incumbent
};

// The pages that offer processes. tab 0: every tab of the kind. With rights the kind's and the
// rights tab's change rights must hold; the button is then hidden again when they fail.
struct Page
{
    int kind;
    int tab;
    // False skips the rights check altogether; rightsTab and pageVisible are then not looked at.
    bool withRights;
    // Can differ from tab: the Monetary page matches on any tab but is checked against the change
    // right of tab 1.
    int rightsTab;
    bool pageVisible; // the page must be visible too
};

constexpr int Biography = 2, Knowledge = 3, Monetary = 5, Area = 10, Position = 12;
constexpr int LeaveTab = 8;

// A page must be listed here before its rows in Entries can show, because fillMenu stops when
// pageOf finds no match.
const Page Pages[] = {
    {Biography, 1, false, 0, false},
    {Biography, LeaveTab, true, LeaveTab, false},
    {Knowledge, 1, true, 1, false},
    {Monetary, 0, true, 1, true},
    // The timesheet entry follows the timesheet tab's change right.
    {Area, 3, true, 3, true},
    {Position, 1, true, 1, true},
};

struct Entry
{
    int kind;
    int tab;
    // Must be unique within a page, since it becomes the Tag by which the window finds the entry.
    int entry; // 1..9, Tag entry + 10
    Needs needs;
    const char *caption;
    const char *hint; // nullptr: the caption
};

// The captions are starting values. captionOf replaces the web login one when a login exists, and
// StaffSubProcessCaptions rewrites the two Incumbent entries.
const Entry Entries[] = {
    {Biography, 1, 1, Needs::Rostering, "Send To Ruvaster", nullptr},
    {Biography, 1, 2, Needs::Rostering, "Unlink From Ruvaster", nullptr},
    {Biography, 1, 3, Needs::WebLoginRight, "Create web login", nullptr},
    {Biography, LeaveTab, 1, Needs::Nothing, "Update Leave Approval/Taken", nullptr},
    {Biography, LeaveTab, 2, Needs::UsePayroll, "Leave To Payroll", "Leave Taken process for transferral to a linked payroll"},
    {Biography, LeaveTab, 3, Needs::PrintLeave, "Print - Leave Taken", "Print already processed Leave to Payroll process"},
    {Biography, LeaveTab, 4, Needs::ExportLeave, "Export - Leave Taken", "Export already processed Leave to Payroll process"},
    {Knowledge, 1, 1, Needs::Nothing, "Bulk Add", "Add Education Items for all grid-selected employees"},
    {Knowledge, 1, 2, Needs::Nothing, "Bulk Modify", "Modify Education Items for all grid-selected employees"},
    {Knowledge, 1, 3, Needs::Nothing, "Bulk Remove", "Remove Education Items for all grid-selected employees"},
    {Knowledge, 1, 4, Needs::Nothing, "Update Approvals", "Update Training Approval/Rejection"},
    {Monetary, 0, 1, Needs::Nothing, "Bulk Update", "Bulk update of multiple employee active remuneration items"},
    {Monetary, 0, 2, Needs::Nothing, "Individual Update", "Individual update of an employee's active remuneration items"},
    {Area, 3, 1, Needs::Nothing, "Update Timesheets", "Update timesheets (hours worked) for period"},
    {Position, 1, 1, Needs::Incumbent, "Quick Add Educ/Train", "Add Education Items"},
    {Position, 1, 2, Needs::Incumbent, "Quick Add Skills", nullptr},
    {Position, 1, 3, Needs::Nothing, "Add Educ/Train - Selected Employees", "Add Education Items to all grid-selected Employees"},
    {Position, 1, 4, Needs::Nothing, "Add Educn/Train - Active Employees", "Add Education Items to all Active Employees"},
    {Position, 1, 5, Needs::Nothing, "Add Educ/Train - To Other Positions", "Copy Education Items to Other Positions"},
    {Position, 1, 6, Needs::Nothing, "Add Skills - Selected Employees", "Add Skill Items to Selected Employees"},
    {Position, 1, 7, Needs::Nothing, "Add Skills - Active Employees", "Add Skill Items to Active Employees"},
    {Position, 1, 8, Needs::Nothing, "Add Skills - To Other Positions", "Copy Skill Items to Other Positions"},
};

// A page tab of 0 is a wildcard: Monetary with tab 4 matches the page {Monetary, 0}, while
// Biography with tab 2 matches neither its tab 1 nor its tab 8.
bool pageMatches(int kind, int tab, int pageKind, int pageTab)
{
    return kind == pageKind && (pageTab == 0 || tab == pageTab);
}

const Page *pageOf(int kind, int tab)
{
    for (const Page &page : Pages)
        if (pageMatches(kind, tab, page.kind, page.tab))
            return &page;
    return nullptr;
}

// The index is tested first because a tab widget without pages reports -1 as its current index.
bool frontPageVisible(const TFSub &window)
{
    const QTabWidget *pages = window.pageControl();
    return pages && pages->currentIndex() >= 0 && pages->isTabVisible(pages->currentIndex());
}

// A closed data set counts as a missing one, so callers have a single null test to make.
Engine::DataSet *activeDataSet(const QString &name)
{
    Engine::DataSet *dataSet = ModuleLookup::customDataSet(name);
    return dataSet && dataSet->isActive() ? dataSet : nullptr;
}

// Null stands for no sub-navigator, no data source, a closed table or an empty one alike. A
// non-null result therefore has a row whose fields can be read.
Engine::DataSet *childRows(const TFSub &window)
{
    Toolkit::RecordNavigator *sub = window.NavigatorSub();
    Engine::DataSet *rows = sub && sub->dataSource() ? sub->dataSource()->dataSet() : nullptr;
    return rows && rows->isActive() && !rows->isEmpty() ? rows : nullptr;
}

// Reads the current employee's row. A missing table, row or field gives 0, which rosteringLinked
// treats as no company.
qint64 staffValue(const char *field)
{
    Engine::DataSet *staff = activeDataSet(QStringLiteral("TStaff"));
    const Engine::Field *value = staff && !staff->isEmpty() ? staff->findField(QLatin1String(field)) : nullptr;
    return value ? value->asInteger() : 0;
}

// The company is tested before the connection is asked for, so an employee without a company code
// makes no call to the payroll services.
bool rosteringLinked()
{
    const qint64 company = staffValue("CompanyCode");
    return RuvasterTablesModule::instance() && company > 0
        && PayrollServices::instance().RosteringExportConnection(QString::number(company));
}

bool webLoginExists()
{
    Engine::DataSet *logins = ModuleLookup::customDataSet(QStringLiteral("TWebLogin"));
    if (!logins)
        return false;
    // The table is opened here if need be, which is why it is fetched directly and not through
    // activeDataSet, which would turn a closed table into null.
    TovrinCommon::CheckTableOpen(logins);
    const QVariantList found = logins->lookup(QStringLiteral("StaffCode"), {staffValue("Code")}, QStringLiteral("StaffCode"));
    // A miss can show as an empty list or as a null first value, so both are tested.
    return !found.isEmpty() && !found.first().isNull();
}

struct LeaveOptions
{
    bool usePayroll = false;
    bool print = false;
    bool exportLeave = false;
};

// The start-up value of lveUsePayroll goes back to the store, which the leave options are read from.
LeaveOptions leaveOptions()
{
    MemIniFile &store = OptionValues::store();
    // The write has to come before the reads below, or usePayroll would be taken from whatever the
    // store held until then. The print and export options are read as stored.
    OptionValues::setBoolean(store, QStringLiteral("lveUsePayroll"),
                             AdministrationServices::optionsInForce().boolean(QStringLiteral("lveUsePayroll")));
    return {OptionValues::boolean(store, QStringLiteral("lveUsePayroll")),
            OptionValues::boolean(store, QStringLiteral("lvePrintLeave")),
            OptionValues::boolean(store, QStringLiteral("lveExportLeave"))};
}

// Gives 0 when no child row is focused or the row has no ContactCode; callers take a value above 0
// as a focused incumbent.
qint64 incumbentContact(const TFSub &window)
{
    Engine::DataSet *rows = childRows(window);
    const Engine::Field *contact = rows ? rows->findField(QStringLiteral("ContactCode")) : nullptr;
    return contact ? contact->asInteger() : 0;
}

// Decides between shown and hidden. Printing and exporting leave each need the payroll option too:
// with usePayroll off and print on, the print entry stays away.
bool entryOffered(const Entry &entry, const LeaveOptions &leave)
{
    switch (entry.needs) {
    case Needs::Rostering:
        return rosteringLinked();
    case Needs::WebLoginRight:
        return Rights::user(Rights::WebPassword);
    case Needs::UsePayroll:
        return leave.usePayroll;
    case Needs::PrintLeave:
        return leave.usePayroll && leave.print;
    case Needs::ExportLeave:
        return leave.usePayroll && leave.exportLeave;
    case Needs::Nothing:
    // An incumbent entry is offered even without an incumbent; fillMenu then shows it disabled.
    case Needs::Incumbent:
        break;
    }
    return true;
}

QString captionOf(const Entry &entry)
{
    // The need is tested first so that the login table is searched for this one entry and not for
    // the others.
    if (entry.needs == Needs::WebLoginRight && webLoginExists())
        return QStringLiteral("Edit web login");
    return QLatin1String(entry.caption);
}

void setProcessButtonVisible(TFSub &window, bool visible)
{
    if (QWidget *button = window.component(QStringLiteral("sbSubProcess")))
        button->setVisible(visible);
}

// Rebuilds the menu from nothing for the current kind and tab. It can be called again at any time
// because no state is carried over from the previous fill.
void fillMenu(TFSub &window)
{
    const int kind = window.kind();
    const int tab = window.activePageTag();
    // Hiding comes before any test, so the returns below need no clean-up of entries left from
    // another page.
    window.hideSubProcessEntries();
    setProcessButtonVisible(window, false);
    const Page *page = pageOf(kind, tab);
    if (!page)
        return;
    if (page->withRights) {
        // The screen right and the tab right must both hold. For Area tab 3 that is
        // changeScreen(10) and changeTab(10, 3), and the tab in front must be visible as well.
        const bool allowed = Rights::user(Rights::changeScreen(kind))
            && Rights::user(Rights::changeTab(kind, page->rightsTab)) && (!page->pageVisible || frontPageVisible(window));
        if (!allowed)
            return; // the button stays hidden
    }
    const bool leavePage = kind == Biography && tab == LeaveTab;
    // Reading the leave options also writes to the option store, so it is done for the leave page
    // alone; other pages get all options off.
    const LeaveOptions leave = leavePage ? leaveOptions() : LeaveOptions{};
    const bool incumbent = incumbentContact(window) > 0;
    for (const Entry &entry : Entries) {
        if (!pageMatches(kind, tab, entry.kind, entry.tab) || !entryOffered(entry, leave))
            continue;
        const QString caption = captionOf(entry);
        // Entry 3 goes out as Tag 13. An entry without a hint of its own repeats the final
        // caption, so the web login hint changes along with its caption.
        window.SubProcessMenuEnable(SubProcesses::tagOfEntry(entry.entry), caption,
                                    entry.needs != Needs::Incumbent || incumbent,
                                    entry.hint ? QLatin1String(entry.hint) : caption);
        // The button appears with the first entry that passes. When none does, as on Biography tab
        // 1 without rostering and the web login right, it stays hidden.
        setProcessButtonVisible(window, true);
    }
    if (leavePage)
        ProcessServices::SetLeavePanels();
    // Has to follow the loop, which has just given entries 1 and 2 their plain captions; this call
    // puts the incumbent's name in.
    if (kind == Position && tab == 1)
        Custom::StaffSubProcessCaptions();
}

} // namespace

namespace Custom {

void SubProcessMenus()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.SubProcessMenus"), [] {
        if (TFSub *window = TFSub::instance())
            fillMenu(*window);
    });
}

// Can be called without a refill, for instance when the focused row changes, so it checks the
// window, kind and tab itself.
void StaffSubProcessCaptions()
{
    TovrinCommon::Guarded(QStringLiteral("PositionForm.StaffSubProcessCaptions"), [] {
        TFSub *window = TFSub::instance();
        if (!window || window->kind() != Position || window->activePageTag() != 1)
            return;
        Engine::DataSet *rows = childRows(*window);
        const bool focused = incumbentContact(*window) > 0;
        const Engine::Field *name = rows ? rows->findField(QStringLiteral("@comNameCombined")) : nullptr;
        // Stays empty without an incumbent or a name field. With a row named A the skills entry
        // reads "Quick Add Skills to A", otherwise just "Quick Add Skills".
        const QString to = focused && name ? QStringLiteral(" to ") + name->asString() : QString();
        QString education = QStringLiteral("Quick Add Educ/Train");
        QString skills = QStringLiteral("Quick Add Skills");
        // While no incumbent is focused the skills entry keeps its caption as its hint.
        const QString educationHint = focused ? education + to : QStringLiteral("Add Education Items");
        const QString skillsHint = skills + to;
        window->SubProcessMenuEnable(SubProcesses::tagOfEntry(1), education + to, focused, educationHint);
        window->SubProcessMenuEnable(SubProcesses::tagOfEntry(2), skills + to, focused, skillsHint);
    });
}

// The kind comes from the application state and the tab from the caller; the window supplies only
// the child row whose field is read.
QString AttachSubDescription(int tab)
{
    struct Description
    {
        int kind;
        int tab; // 0: any tab
        const char *field;
    };
    static const Description Descriptions[] = {
        {Knowledge, 1, "@CourseDescription"},   {Knowledge, 2, "PositionDescription"},
        {Knowledge, 3, "@PerformDescription"},  {Knowledge, 4, "@MemberDescription"},
        {Knowledge, 5, "@SkillDescription"},    {4, 0, "@Description"},
        {Monetary, 0, "@ComponentDescription"}, {Position, 1, "@comNameCombined"},
        {Position, 2, "@CourseDescription"},    {Position, 3, "@SkillDescription"},
        {Position, 4, "@comNameCombined"},
    };
    // Lives outside the guarded body so that each early return in it still leaves an empty text to
    // hand back.
    QString text;
    TovrinCommon::Guarded(QStringLiteral("Custom.AttachSubDescription"), [tab, &text] {
        TFSub *window = TFSub::instance();
        if (!window)
            return;
        const int kind = AppState::instance().currentRecordKind;
        for (const Description &description : Descriptions)
            if (pageMatches(kind, tab, description.kind, description.tab)) {
                Engine::DataSet *rows = childRows(*window);
                const Engine::Field *field = rows ? rows->findField(QLatin1String(description.field)) : nullptr;
                if (field)
                    text = field->asString();
                // The search ends at the first matching line even if its field was not found, so
                // the result is then empty.
                return;
            }
    });
    return text;
}

void PanelExtraObjectChange(QObject *object)
{
    Q_UNUSED(object)
}

} // namespace Custom
