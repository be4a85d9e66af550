/*
 * Works out and writes the approved, taken and payrolled marks of a leave entry. CheckBoxesEnable,
 * StatusLabels and LeavePanels compute their answers from plain values and touch no record.
 * CheckBoxClick takes a click on a box: the payrolled box goes through the question in
 * PayrolledToggle, the others through the PairMarks table, and both ways change the leave row but
 * leave posting it to the caller. RemComponentCloseUp, by contrast, posts its remuneration row
 * itself.
 */
#include "LeaveMarks.h"

#include "data/staffpay/Remuneration.h"
#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/OptionValues.h"
#include "shared/custom/CustomShare.h"

namespace LeaveMarks {

namespace {

bool flag(const Engine::DataSet &set, const char *name)
{
    // A field the data set does not have counts as an unset mark.
    const Engine::Field *field = set.findField(QLatin1String(name));
    return field && field->asBoolean();
}

Engine::Field &field(Engine::DataSet &set, const QString &name)
{
    return *set.fieldByName(name);
}

// The four boxes of the two pairs: the box's field, its partner in the pair, the stamp prefix.
struct PairMark
{
    int tag;
    const char *field;
    const char *partner;
    const char *prefix;
};
// Both boxes of a pair share one prefix and so one set of stamps: a No after a Yes overwrites the
// date and time of the Yes.
constexpr PairMark PairMarks[] = {
    {ApprovedYesTag, "ApprovedYes", "ApprovedNo", "Approved"},
    {ApprovedNoTag, "ApprovedNo", "ApprovedYes", "Approved"},
    {TakenYesTag, "TakenYes", "TakenNo", "TakenEntered"},
    {TakenNoTag, "TakenNo", "TakenYes", "TakenEntered"},
};

const QString QuestionText = QStringLiteral("Do you still wish to change payroll flag?");
const QString MarkText =
    QStringLiteral("Marking item as payrolled means it will not be selected in the 'Leave To Payroll' process");
const QString UnmarkText = QStringLiteral("Unmarking means item will be reconsidered in 'Leave To Payroll' "
                                          "process even if it has been previously sent to payroll");

MarkState pairState(bool inUse, bool yes, bool no)
{
    if (!inUse)
        return MarkState::Undecided;
    // Yes wins if a row carries both marks.
    return yes ? MarkState::Yes : no ? MarkState::No : MarkState::Undecided;
}

} // namespace

Options Options::current()
{
    Options options;
    options.useApprove = OptionValues::boolean(QStringLiteral("lveUseApprove"));
    options.hideApprove = OptionValues::boolean(QStringLiteral("lveHideApprove"));
    options.useConfirm = OptionValues::boolean(QStringLiteral("lveUseConfirm"));
    options.hideConfirm = OptionValues::boolean(QStringLiteral("lveHideConfirm"));
    options.usePayroll = OptionValues::boolean(QStringLiteral("lveUsePayroll"));
    return options;
}

Marks Marks::of(const Engine::DataSet &leave)
{
    // The values are matched by position, so this order has to follow the members of Marks.
    return {flag(leave, "ApprovedYes"), flag(leave, "ApprovedNo"), flag(leave, "TakenYes"), flag(leave, "TakenNo"),
            flag(leave, "PayrolledFlag")};
}

// The decisions run in the order approval, taken, payrolled: a later one waits for a Yes in the
// earlier ones, and an earlier one locks once a later one is made. Steps that are switched off in
// the options neither wait nor get locked. With all three in use and nothing marked, only the
// approval pair may change.
Enabling CheckBoxesEnable(const Marks &marks, const Options &options)
{
    const bool approved = marks.approvedYes;
    const bool taken = marks.takenYes;
    Enabling enabling;
    // A taken No locks the approval as much as a taken Yes does, because either is a decision
    // built on it.
    enabling.approval = !(options.useApprove
                          && (marks.takenYes || marks.takenNo || (options.usePayroll && marks.payrolled)));
    enabling.taken = !(options.useConfirm
                       && ((options.useApprove && !approved) || (options.usePayroll && marks.payrolled)));
    enabling.payrolled = !(options.usePayroll
                           && ((options.useApprove && !approved) || (options.useConfirm && !taken)));
    return enabling;
}

StatusStates StatusLabels(const Marks &marks, const Options &options)
{
    StatusStates states;
    states.approval = pairState(options.useApprove, marks.approvedYes, marks.approvedNo);
    states.taken = pairState(options.useConfirm, marks.takenYes, marks.takenNo);
    // There is only one flag here and no pair, so while payroll is in use an unset flag shows No,
    // not Undecided.
    states.payrolled = !options.usePayroll ? MarkState::Undecided : marks.payrolled ? MarkState::Yes : MarkState::No;
    return states;
}

QString fieldOfTag(int tag)
{
    // The payrolled box has no partner and is not in PairMarks, so it is answered first.
    if (tag == PayrolledTag)
        return QStringLiteral("PayrolledFlag");
    for (const PairMark &mark : PairMarks)
        if (mark.tag == tag)
            return QLatin1String(mark.field);
    return {};
}

void StampFields(Engine::DataSet &leave, const QString &prefix, bool on)
{
    Engine::Field &by = field(leave, prefix + QStringLiteral("By"));
    if (!on) {
        for (const char *suffix : {"By", "Date", "Time", "Reason"})
            field(leave, prefix + QLatin1String(suffix)).clear();
        return;
    }
    // Contact codes from 0 up count as linked; with a negative one By keeps what it held.
    if (const int contact = MainWindowServices::values().UserContactCode; contact >= 0)
        by.setAsInteger(contact);
    field(leave, prefix + QStringLiteral("Date")).setAsDate(Clock::today());
    field(leave, prefix + QStringLiteral("Time")).setValue(Clock::now().time());
}

void SetPayrolledFields(Engine::DataSet &leave, bool unmark, Engine::DataSet *staffWork)
{
    const QString user = AppState::instance().userCode;
    if (unmark) {
        field(leave, QStringLiteral("UnPayrolledBy")).setAsString(user);
        field(leave, QStringLiteral("UnPayrolledDate")).setAsDate(Clock::today());
        field(leave, QStringLiteral("UnPayrolledTime")).setValue(Clock::now().time());
        for (const char *name : {"PayrolledBy", "PayrolledDate", "PayrolledTime"})
            field(leave, QLatin1String(name)).clear();
        field(leave, QStringLiteral("PayrollProcessNbr")).setAsInteger(0);
        return;
    }
    field(leave, QStringLiteral("PayrolledBy")).setAsString(user);
    field(leave, QStringLiteral("PayrolledDate")).setAsDate(Clock::today());
    field(leave, QStringLiteral("PayrolledTime")).setValue(Clock::now().time());
    // The process number tells a hand mark (-1) from an unmarked entry (0).
    field(leave, QStringLiteral("PayrollProcessNbr")).setAsInteger(-1);
    const QVariant staffCode = field(leave, QStringLiteral("StaffCode")).value();
    // Moves the staff cursor to the employee. When the cursor is missing or closed, or the
    // employee is not found, the entry's PayrollKey stays as it was.
    if (staffWork && staffWork->isActive() && staffWork->locate(QStringLiteral("Code"), staffCode))
        field(leave, QStringLiteral("PayrollKey")).setValue(staffWork->fieldValue(QStringLiteral("PayrollKey")));
}

bool PayrolledToggle(Engine::DataSet &leave, bool newValue, Engine::DataSet *staffWork)
{
    // Edit comes before the question, so a row that cannot be edited fails before the user is
    // asked. After an answer other than Yes the row is still in edit with its fields unchanged,
    // and ending that edit is up to the caller.
    leave.edit();
    QVariant unused;
    const int answer = TovrinCommon::DisplayDialog(0, QString(), (newValue ? MarkText : UnmarkText)
                                                   + QStringLiteral("\n\n") + QuestionText,
                                                   QString(), QString(), false, unused);
    if (answer != int(DialogResult::Yes))
        return false;
    // Stamps and flag are written together in the same edit: newValue true means marking, so
    // unmark is its opposite.
    SetPayrolledFields(leave, !newValue, staffWork);
    field(leave, QStringLiteral("PayrolledFlag")).setAsBoolean(newValue);
    return true;
}

bool CheckBoxClick(int tag, Engine::DataSet &leave, Engine::DataSet *staffWork)
{
    if (tag == PayrolledTag)
        return PayrolledToggle(leave, !flag(leave, "PayrolledFlag"), staffWork);
    for (const PairMark &mark : PairMarks) {
        if (mark.tag != tag)
            continue;
        leave.edit();
        const bool newValue = !flag(leave, mark.field);
        Engine::Field &partner = field(leave, QLatin1String(mark.partner));
        // Keeps the pair exclusive: ticking No on an approved entry clears ApprovedYes first.
        if (newValue && partner.asBoolean())
            partner.setAsBoolean(false);
        // The stamps stay as long as either mark of the pair is set. Ticking a box renews them,
        // while unticking the only ticked box leaves both off and clears By, Date, Time and
        // Reason.
        StampFields(leave, QLatin1String(mark.prefix), newValue || partner.asBoolean());
        field(leave, QLatin1String(mark.field)).setAsBoolean(newValue);
        return true;
    }
    return false;
}

PanelVisibility LeavePanels(const Options &options)
{
    PanelVisibility shown;
    // A hidden pair hides its panel even while its marks are in use.
    shown.approvalPanel = shown.approvalMark = !options.hideApprove;
    shown.takenPanel = shown.takenMark = !options.hideConfirm;
    // Payroll has no hide option, so its use alone decides whether the panel shows.
    shown.payrolledPanel = shown.payrolledMark = options.usePayroll;
    shown.statusPage = options.useApprove || options.useConfirm || options.usePayroll;
    return shown;
}

double LostTimeCost(Engine::DataSet &staff, qint64 unitCode, qint64 staffCode, bool silent, double duration)
{
    // Locating the employee moves the caller's staff cursor. An employee who is not found gives 0
    // without a message, even when silent is false.
    if (!staff.isActive() || !staff.locate(QStringLiteral("Code"), staffCode))
        return 0;
    const double rate = staff.fieldByName(QStringLiteral("remHourlyRate"))->asFloat();
    if (rate == 0) {
        if (!silent)
            TovrinCommon::DialogErrorMessage(NoRateText);
        return 0;
    }
    // The duration is converted from its unit first: one that comes to 15 hours at a rate of 20
    // costs 300.
    return CustomShare::DurationToHours(unitCode, duration) * rate;
}

bool RemComponentCloseUp(Engine::DataSet &components, Engine::DataSet &remuneration, bool selected)
{
    if (!selected || !StaffPay::PaySettings::instance().autoCalcSuper || !components.isActive())
        return false;
    const QVariantList found = components.lookup(QStringLiteral("Code"), {field(remuneration, QStringLiteral("ComponentCode")).value()},
                                                 QStringLiteral("ParameterLogic1"));
    // A component that is not found, or one without a value in ParameterLogic1, leaves the flag
    // alone.
    if (found.isEmpty() || !found.first().isValid())
        return false;
    const bool super = found.first().toBool();
    // When the flag already agrees, the row is neither edited nor posted.
    if (super == flag(remuneration, "SuperFlag"))
        return false;
    remuneration.edit();
    field(remuneration, QStringLiteral("SuperFlag")).setAsBoolean(super);
    remuneration.post();
    return true;
}

} // namespace LeaveMarks
