/*
 * Carries out the record window's menu processes. The menu number, the current record kind and the
 * active page's tag together pick one row of a fixed table; pending edits are posted, and then the
 * row's action runs. Wizard and timesheet actions go on to the window openers, while the employee
 * actions first need a current row in TStaff. Data sets are looked up by name in the shared
 * TCustomTables module, and a lookup gives null when the module is absent.
 */
#include "RecordFormProcesses.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/Payrolls.h"
#include "payroll/rostering/TRuvasterTables.h"

#include "admin/users/TFUser.h"
#include "data/RecordWindowServices.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "shared/OptionValues.h"
#include "shared/WebPasswords.h"

#include <QScopeGuard>

namespace RecordFormProcesses {

namespace {

// These match the bare kind numbers 2 and 3 in Entries.
constexpr int BiographyKind = 2, KnowledgeKind = 3;
const QString RosteringTemplateId = QStringLiteral("RuvExport");
const QString AddCaption = QStringLiteral("Add Employee to Ruvaster");
const QString UnlinkCaption = QStringLiteral("Unlink Employee from Ruvaster");

enum class Action { Send, Unlink, WebLogin, Wizard, LeaveWizard, Timesheet };

// Kind, tab and number form the key that entryFor matches. Wizard, mode and word are read only by
// openWizard, so the other actions leave them at their defaults.
struct Entry
{
    int kind;
    int tab;
    int number;
    Action action;
    int wizard = 0;
    const char *mode = "";
    const char *word = "";
};

// Kind 2, tab 8, number 13 opens wizard 3 with mode "M" and the word "Print". The first matching
// row wins, so a key must not appear twice, and a number below 10 would never be reached.
const Entry Entries[] = {
    {2, 1, 11, Action::Send},
    {2, 1, 12, Action::Unlink},
    {2, 1, 13, Action::WebLogin},
    {2, 8, 11, Action::Wizard, 2, "M"},
    {2, 8, 12, Action::LeaveWizard, 3, "M"},
    {2, 8, 13, Action::Wizard, 3, "M", "Print"},
    {2, 8, 14, Action::Wizard, 3, "M", "Export"},
    {3, 1, 11, Action::Wizard, 5, "A"},
    {3, 1, 12, Action::Wizard, 5, "M"},
    {3, 1, 13, Action::Wizard, 5, "D"},
    {3, 1, 14, Action::Wizard, 6},
    {5, 1, 11, Action::Wizard, 7, "M"},
    {5, 1, 12, Action::Wizard, 7, "S"},
    {10, 3, 11, Action::Timesheet},
    {12, 1, 11, Action::Wizard, 8, "Q"},
    {12, 1, 13, Action::Wizard, 8, "S"},
    {12, 1, 14, Action::Wizard, 8, "A"},
    {12, 1, 15, Action::Wizard, 8, "P"},
    {12, 1, 12, Action::Wizard, 9, "Q"},
    {12, 1, 16, Action::Wizard, 9, "S"},
    {12, 1, 17, Action::Wizard, 9, "A"},
    {12, 1, 18, Action::Wizard, 9, "P"},
};

// The pending edits each kind's processes post first.
struct PendingPost
{
    int kind;
    int tab; // 0: any
    const char *dataSet;
};
// Biography edits are posted by page: tab 1 posts TStaff and tab 8 posts TStaffLeave. The
// knowledge kind has tab 0, so its education edits are posted whichever page is active.
const PendingPost PendingPosts[] = {
    {BiographyKind, 1, "TStaff"}, {BiographyKind, 8, "TStaffLeave"}, {KnowledgeKind, 0, "TStaffEducation"}};

// The holder is built on first use, so it does not depend on the order in which static objects are
// initialised. While it is empty, the user dialog is shown.
WebLoginDialog &webLoginDialog()
{
    static WebLoginDialog dialog;
    return dialog;
}

Engine::DataSet *customDataSet(const char *name)
{
    TCustomTables *module = TCustomTables::instance();
    return module ? module->component(QLatin1String(name)) : nullptr;
}

// Looks in the second module that hangs off TCustomTables; either module may be absent, and both
// cases give null.
Engine::DataSet *workDataSet(const char *name)
{
    TCustomTables *module = TCustomTables::instance();
    DataModule *second = module ? module->secondModule() : nullptr;
    return second ? second->component(QLatin1String(name)) : nullptr;
}

// A null, closed or merely browsed data set is left alone, so callers can pass a lookup result
// without checking it.
void postPending(Engine::DataSet *dataSet)
{
    if (dataSet && dataSet->isActive() && dataSet->isEditing())
        dataSet->post();
}

DialogResult show(DialogKind kind, const QString &caption, const QString &text)
{
    DialogRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    request.lines = {text};
    return UiServices::instance().showDialog(request).result;
}

// A field the data set lacks reads the same as a blank one: both give an empty text.
QString staffText(Engine::DataSet &staff, const char *field)
{
    const Engine::Field *value = staff.findField(QLatin1String(field));
    return value ? value->asString().trimmed() : QString();
}

// The employee the record window shows.
Engine::DataSet *currentStaff()
{
    Engine::DataSet *staff = customDataSet("TStaff");
    return staff && staff->isActive() && !staff->isEmpty() ? staff : nullptr;
}

// The template id alone decides whether a payroll that was found counts as the rostering one; its
// Active flag is not consulted here.
TPayroll *rosteringPayroll(const QString &companyCode)
{
    TPaylinkTables *paylink = TPaylinkTables::instance();
    if (!paylink || companyCode.trimmed().isEmpty())
        return nullptr;
    TPayroll *payroll = paylink->Payrolls().Find(companyCode);
    if (!payroll) {
        // The record window names the company by its number; its registration holds the code.
        bool number = false;
        // Reached only when no payroll has the text as its id. For "12" the Registration row with
        // CompanyCode 12 supplies the code for a second search; a text that is no whole number
        // leaves the payroll null.
        const qint64 company = companyCode.toLongLong(&number);
        if (number)
            payroll = paylink->Payrolls().Find(paylink->RunSql(
                QStringLiteral("SELECT Code FROM Registration WHERE CompanyCode = :Company"), QStringLiteral("Code"),
                {{QStringLiteral("Company"), company}}));
    }
    return payroll && payroll->TemplateId == RosteringTemplateId ? payroll : nullptr;
}

// A filled LinkingKey marks the employee as already linked, so the request is refused before the
// user is asked anything.
void sendToRostering(Engine::DataSet &staff)
{
    if (!staffText(staff, "LinkingKey").isEmpty()) {
        TovrinCommon::CallError(QStringLiteral("Selected employee already exists in Ruvaster\r\rYou cannot add again"));
        return;
    }
    if (show(DialogKind::YesNo, AddCaption,
             QStringLiteral("Would you like to add ") + staffText(staff, "FullName") + QStringLiteral(" to Ruvaster?"))
        != DialogResult::Yes)
        return;
    TRuvasterTables *rostering = TRuvasterTables::instance();
    TPayroll *payroll = rosteringPayroll(staffText(staff, "CompanyRegCode"));
    QString message;
    const qint64 code = staff.fieldByName(QStringLiteral("Code"))->asInteger();
    // The value -1 covers both a failed transfer and a missing rostering module or payroll. In the
    // second case nothing has filled the message, so the dialog shows just its fixed sentence.
    const qint64 result = rostering && payroll ? rostering->TransferEmployee(code, *payroll, message) : -1;
    if (result == -1)
        show(DialogKind::Error, AddCaption,
             QStringLiteral("There was an error trying to create employee in Ruvaster\r\r") + message);
    else
        show(DialogKind::Ok, AddCaption, message);
}

// The reverse check to sending: an employee without a LinkingKey has nothing to unlink and is
// turned away before the question.
void unlinkFromRostering(Engine::DataSet &staff)
{
    if (staffText(staff, "LinkingKey").isEmpty()) {
        show(DialogKind::Ok, UnlinkCaption, QStringLiteral("Employee is not linked so cannot unlink"));
        return;
    }
    if (show(DialogKind::YesNo, UnlinkCaption,
             QStringLiteral("Are you sure you want to unlink ") + staffText(staff, "FullName")
                 + QStringLiteral(" from Ruvaster?") + QStringLiteral("\r\r")
                 + QStringLiteral(" Then entry will still remain in Ruvaster"))
        != DialogResult::Yes)
        return;
    if (TRuvasterTables *rostering = TRuvasterTables::instance())
        rostering->ClearLinkingKey(staff.fieldByName(QStringLiteral("Code"))->asInteger());
}

// Name and password go in as the starting entries and come back as the user left them. A dialog
// set through setWebLoginDialog takes over completely, without the policy and name-check services.
int runWebLoginDialog(TCustomTables &module, QString &name, QString &password, int mode)
{
    if (webLoginDialog())
        return webLoginDialog()(name, password, mode);
    Admin::UserDialogServices services;
    // Both callbacks hold the module by reference, so they must not be called after it is gone.
    services.webPasswordPolicy = [&module] { return module.GetWebPasswordPolicy(); };
    services.webLoginExists = [&module](const QString &login) { return module.WebLoginExists(login); };
    return Admin::TFUser::DisplayForm(name, password, mode, services);
}

// An existing login is edited without its stored password (a hash): left empty, it stays.
void webLogin(Engine::DataSet &staff)
{
    TCustomTables *module = TCustomTables::instance();
    Engine::DataSet *logins = workDataSet("TWebLogin");
    if (!module || !logins)
        return;
    TovrinCommon::CheckTableOpen(logins);
    const qint64 code = staff.fieldByName(QStringLiteral("Code"))->asInteger();
    // The search does two jobs: it decides between editing and creating, and it leaves the data
    // set on the row whose UserName is read below.
    const bool existing = logins->locate(QStringLiteral("StaffCode"), code);
    QString name;
    QString password;
    int mode = Admin::UserEditWebLogin;
    if (existing) {
        name = logins->fieldByName(QStringLiteral("UserName"))->asString();
    } else {
        // Termination blocks only a new login; one that already exists can still be edited.
        if (staff.fieldByName(QStringLiteral("TerminateFlag"))->asBoolean()) {
            TovrinCommon::CallError(QStringLiteral("You cannot create web login because this person is terminated."));
            return;
        }
        mode = Admin::UserNewWebLogin;
        name = module->MakeWebLoginName(staff);
        password = Custom::NewPassword(module->GetWebPasswordPolicy());
    }
    // The dialog may change the name, so the one it started with is kept and SaveWebLogin receives
    // both.
    const QString offered = name;
    if (runWebLoginDialog(*module, name, password, mode) == 1)
        module->SaveWebLogin(name, offered, !existing, code, password);
}

// The leave wizard differs from the others only in having its work table opened first. A row
// without mode and word, such as wizard 6, passes two empty texts.
void openWizard(const Entry &entry)
{
    if (entry.action == Action::LeaveWizard)
        TovrinCommon::CheckTableOpen(workDataSet("FStaffLeaveWork"));
    WindowOpeners::open(QStringLiteral("FWizard"), {entry.wizard, QLatin1String(entry.mode), false,
                                                    QLatin1String(entry.word)});
}

// The timesheet window reads the area's list again itself; it is read again here also when the
// window failed.
void areaTimesheets()
{
    Engine::DataSet *timesheets = customDataSet("TAreaTimesheet");
    postPending(timesheets);
    // The guard runs on every way out, including an exception from the window. It skips a closed
    // data set and one still being edited.
    const auto refresh = qScopeGuard([timesheets] {
        if (timesheets && timesheets->isActive() && !timesheets->isEditing())
            timesheets->refresh();
    });
    Engine::DataSet *area = customDataSet("TArea");
    // Without a current area the window receives code 0.
    const qint64 code = area && area->isActive() && !area->isEmpty()
                            ? area->fieldByName(QStringLiteral("Code"))->asInteger()
                            : 0;
    // A zero or negative option becomes 1, while 4 stays 4.
    const qint64 period = OptionValues::integer(QStringLiteral("areaTimeframeUnit"));
    WindowOpeners::open(QStringLiteral("FTimesheet"), {code, period > 0 ? period : 1, QStringLiteral("Area")});
}

// The pointer refers to the static table and so stays valid; null means that this combination has
// no process.
const Entry *entryFor(int kind, int tab, int number)
{
    for (const Entry &entry : Entries) {
        if (entry.kind == kind && entry.tab == tab && entry.number == number)
            return &entry;
    }
    return nullptr;
}

// Wizards and timesheets return before the employee is looked up, so they work without a current
// staff row. The last branch takes whatever is neither Send nor Unlink, so a new action needs its
// own case or it would end up in webLogin.
void act(const Entry &entry)
{
    switch (entry.action) {
    case Action::Wizard:
    case Action::LeaveWizard:
        openWizard(entry);
        return;
    case Action::Timesheet:
        areaTimesheets();
        return;
    default:
        break;
    }
    Engine::DataSet *staff = currentStaff();
    if (!staff)
        return;
    if (entry.action == Action::Send)
        sendToRostering(*staff);
    else if (entry.action == Action::Unlink)
        unlinkFromRostering(*staff);
    else
        webLogin(*staff);
}

} // namespace

void RecordFormProcess(int number)
{
    if (number < 10)
        return;
    const int kind = AppState::instance().currentRecordKind;
    const int tab = RecordWindowServices::instance().activePageTag();
    // The row is looked up before anything is posted, so a menu number without a process leaves
    // the user's edits pending.
    const Entry *entry = entryFor(kind, tab, number);
    if (!entry)
        return;
    for (const PendingPost &pending : PendingPosts) {
        if (pending.kind == kind && (pending.tab == 0 || pending.tab == tab))
            postPending(customDataSet(pending.dataSet));
    }
    act(*entry);
}

bool RosteringExportConnection(const QString &companyCode)
{
    return rosteringPayroll(companyCode) != nullptr;
}

void setWebLoginDialog(WebLoginDialog dialog)
{
    webLoginDialog() = std::move(dialog);
}

} // namespace RecordFormProcesses
