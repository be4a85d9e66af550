/*
 * Keeps the entries linked to an incident action or a return-to-work row in step with that row.
 * Each planning step looks up the linked row by the code held in the source, then either plans a
 * write, after appending a row when there is none, or asks how to unlink it. The steps put their
 * changes into one LinkPlan, and runPlanned applies it after the last step, so questions and
 * lookups come before the first write. A step that returns early simply adds no change. The work
 * cursors are shared with the plan, and an appended row waits there in insert state until the plan
 * posts or cancels it.
 */
#include "IncidentActionLinks.h"

#include "LinkPlan.h"
#include "LinkSupport.h"
#include "RuleContext.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "shared/custom/RuleSupport.h"

namespace Posting::IncidentActionLinks {

namespace {

using Links::codeOf;

// The tags name the routine in the error text. Each change carries its tag too, so a failure while
// writing is reported under the step that planned it.
const QString CompensationTag = QStringLiteral("CustomDataShare.IncidentCompensationHandle");
const QString HistoryTag = QStringLiteral("CustomDataShare.IncidentHistoryHandle");
const QString LeaveTag = QStringLiteral("CustomDataShare.IncidentLeaveHandle");
const QString RTWHistoryTag = QStringLiteral("CustomDataShare.IncidentRTWHistoryHandle");

// Kind and tab are passed to NewSubRecord together with a parent code that must suit the kind: the
// incident's code goes with IncidentKind, the employee's with BiographyKind.
constexpr int BiographyKind = 2;
constexpr int IncidentKind = 7;
constexpr int CompensationTab = 5;
constexpr int HistoryTab = 6;
constexpr int LeaveTab = 8;

QVariant value(const Engine::DataSet &row, const char *field)
{
    return row.fieldByName(QLatin1String(field))->value();
}

// A null flag counts as not set, so a row whose flag was never filled in is treated as not to be
// shown.
bool flag(const Engine::DataSet &row, const QString &field)
{
    const Engine::Field *found = row.fieldByName(field);
    return !found->isNull() && found->asBoolean();
}

// A new entry of the target through the record window's new-sub-record step, left in insert; false
// when none could be made (a terminated employee, no record window).
bool appendEntry(Engine::DataSet &target, int kind, qint64 parentCode, int tab)
{
    // The target has to be open before the record window is asked for a row in it.
    Links::ensureOpen(target);
    // Success needs both a positive code and the target in insert state, because the plan later
    // fills and posts this very row without searching for it.
    const qint64 code = MainWindowServices::NewSubRecord(kind, &target, false, parentCode, tab);
    if (code > 0 && target.state() == Engine::DataSetState::Insert)
        return true;
    // A row left in insert without a usable code is dropped here, since no change is planned for
    // it and the plan would not know to cancel it.
    if (target.state() == Engine::DataSetState::Insert)
        target.cancel();
    return false;
}

// A code below 1 means no link and is not looked up. A positive code whose row no longer exists
// also counts as no link.
bool linkedRowExists(Engine::DataSet &target, qint64 code)
{
    return code >= 1 && Links::hasRow(target, QStringLiteral("Code"), {code});
}

// The linked row is written (found or appended), or, when it is not to be shown, unlinked after the
// question: Yes deletes it, No clears its flag.
struct LinkTarget
{
    // The cursor the step has opened; the plan later moves, edits and posts through it, so it must
    // outlive the plan.
    Engine::DataSet &target;
    qint64 linked;         // 0 when there is no linked row
    // Used for unlinking only; a write sets the flag through its list of values.
    QString flagField;     // IsAction, IsRTW
    QString linkField;     // the source's field holding the link
    QString tag;
};

// The question is asked while planning, so no unit of writes is open while the user thinks. Either
// answer removes the link from the source; they differ in whether the row itself survives. Call it
// only with an existing row, as the plan has to find the code again.
void planUnlink(const LinkTarget &link, const QString &first, const QString &second, LinkPlan &plan)
{
    LinkChange change;
    change.kind = Links::askYes(first, second) ? LinkChange::Delete : LinkChange::Unflag;
    change.target = &link.target;
    change.code = link.linked;
    change.flagField = link.flagField;
    change.sourceLinkField = link.linkField;
    change.tag = link.tag;
    plan.add(change);
}

void planWrite(const LinkTarget &link, Links::Values values, qint64 actionCode, LinkPlan &plan)
{
    // An action code without a counterpart in the target's list is left out instead of written as
    // 0, so an existing row keeps the ActionCode it has.
    if (actionCode > 0)
        values.append({QStringLiteral("ActionCode"), actionCode});
    LinkChange change;
    change.kind = LinkChange::Write;
    change.target = &link.target;
    // Decides how the plan treats the row: 40 makes it locate and edit row 40, 0 makes it fill the
    // row already waiting in insert.
    change.code = link.linked;
    change.values = std::move(values);
    change.sourceLinkField = link.linkField;
    change.tag = link.tag;
    plan.add(change);
}

// Runs the steps in order on one plan and then writes everything as one unit. A return inside a
// step ends that step only; the following ones still run and the plan is still applied.
void runPlanned(Engine::DataSet &source, const QList<std::pair<QString, std::function<void(LinkPlan &)>>> &steps)
{
    LinkPlan plan(source);
    // Declared outside the try so that the handler knows which step was running.
    QString tag;
    try {
        for (const auto &[stepTag, step] : steps) {
            tag = stepTag;
            step(plan);
        }
    } catch (...) {
        // Does not return, so apply is reached only when every step has finished.
        plan.fail(tag, std::current_exception());
    }
    // Stands outside the try because apply reports its own failures; inside, its abort would go
    // through fail a second time.
    plan.apply();
}

} // namespace

// Needs no employee, unlike the history and leave steps: the parent of a new entry is the
// incident.
void planCompensation(const RuleContext &context, Engine::DataSet &action, bool show, LinkPlan &plan)
{
    Engine::DataSet &work = context.dataSet(QStringLiteral("FIncidentCompensationWork"));
    Links::ensureOpen(work);
    const qint64 linkedCode = codeOf(action, QStringLiteral("CompensationCode"));
    const bool exists = linkedRowExists(work, linkedCode);
    // A stale code becomes 0 here. With CompensationCode 40 and no row 40, show appends a new row
    // whose code replaces 40 in the action.
    const LinkTarget link{work, exists ? linkedCode : 0, QStringLiteral("IsAction"), QStringLiteral("CompensationCode"),
                          CompensationTag};
    // The refresh is only noted here; it happens after a successful write, and not at all when no
    // change was planned.
    plan.refreshAfter(context.find(QStringLiteral("TIncidentCompensation")));
    if (show) {
        // The action code is translated from the action list to the compensation list. This comes
        // before the append, so a failing lookup leaves no row in insert.
        const qint64 actionCode = Links::mappedCode(context, QStringLiteral("QIncAction"), QStringLiteral("QIncComp"),
                                                    codeOf(action, QStringLiteral("ActionCode")));
        if (!exists && !appendEntry(work, IncidentKind, codeOf(action, QStringLiteral("IncidentCode")), CompensationTab))
            return;
        planWrite(link,
                  {{QStringLiteral("IsAction"), true},
                   {QStringLiteral("Date"), value(action, "Date")},
                   {QStringLiteral("ContactCode"), value(action, "ContactCode")},
                   {QStringLiteral("Cost"), value(action, "Cost")},
                   {QStringLiteral("Contrib$"), value(action, "Contrib$")},
                   {QStringLiteral("Contrib%"), value(action, "Contrib%")}},
                  actionCode, plan);
    } else if (exists) {
        // Reached only for a row that exists, so clearing the flag of an action without an entry
        // asks nothing.
        planUnlink(link, QStringLiteral("Compensation will be unlinked from this action."),
                   QStringLiteral("Do you wish to also delete compensation entry?"), plan);
    }
}

// Showing needs an employee. If the action's contact is changed to someone who is not one, the
// existing entry goes down the unlink path even though show is true.
void planHistory(const RuleContext &context, Engine::DataSet &action, bool show, LinkPlan &plan)
{
    Engine::DataSet &work = context.dataSet(QStringLiteral("FMedicalHistoryWork"));
    Links::ensureOpen(work);
    const qint64 linkedCode = codeOf(action, QStringLiteral("HistoryCode"));
    const bool exists = linkedRowExists(work, linkedCode);
    const qint64 employee = Links::staffOfContact(context, codeOf(action, QStringLiteral("ContactCode")));
    const LinkTarget link{work, exists ? linkedCode : 0, QStringLiteral("IsAction"), QStringLiteral("HistoryCode"),
                          HistoryTag};
    if (show && employee > 0) {
        const qint64 actionCode = Links::mappedCode(context, QStringLiteral("QIncAction"), QStringLiteral("QMedAction"),
                                                    codeOf(action, QStringLiteral("ActionCode")));
        if (!exists && !appendEntry(work, BiographyKind, employee, HistoryTab))
            return;
        // StaffCode is written on updates too, so the entry follows the action when its contact
        // becomes another employee.
        planWrite(link,
                  {{QStringLiteral("IsAction"), true},
                   {QStringLiteral("Category"), value(action, "Category")},
                   {QStringLiteral("StartDate"), value(action, "Date")},
                   {QStringLiteral("FinishDate"), value(action, "FinishDate")},
                   {QStringLiteral("PerformedBy"), value(action, "PerformedBy")},
                   {QStringLiteral("Duration"), value(action, "Duration")},
                   {QStringLiteral("DurationType"), value(action, "DurationType")},
                   {QStringLiteral("StaffCode"), employee},
                   {QStringLiteral("Cost"), value(action, "Cost")},
                   {QStringLiteral("Contrib$"), value(action, "Contrib$")},
                   {QStringLiteral("Contrib%"), value(action, "Contrib%")}},
                  actionCode, plan);
    } else if (exists) {
        planUnlink(link, QStringLiteral("History will be unlinked from this action."),
                   QStringLiteral("Do you wish to also delete history entry?"), plan);
    }
}

// The leave type comes from the action code and the employee from the contact. Without an accrual
// row for that pair the step plans nothing, whatever show says.
void planLeave(const RuleContext &context, Engine::DataSet &action, bool show, LinkPlan &plan)
{
    Engine::DataSet &work = context.dataSet(QStringLiteral("FStaffLeaveWork"));
    Engine::DataSet &accruals = context.dataSet(QStringLiteral("FStaffLeaveAccrualWork"));
    // Both cursors are brought up to date first, as the accrual check and the link check rely on
    // their rows.
    RuleSupport::openOrRefresh(work);
    RuleSupport::openOrRefresh(accruals);
    const qint64 employee = Links::staffOfContact(context, codeOf(action, QStringLiteral("ContactCode")));
    const qint64 leaveType = Links::leaveTypeOfAction(context, codeOf(action, QStringLiteral("ActionCode")));
    // The accrual row must be the employee's own: another employee's row of the type is no reason.
    if (leaveType <= 0 || !Links::hasRow(accruals, QStringLiteral("StaffCode;LeaveCode"), {employee, leaveType}))
        return;
    const qint64 linkedCode = codeOf(action, QStringLiteral("LeaveHistoryCode"));
    // The row must match code, employee and leave type together. If the action links row 12 of
    // employee 5 but now names employee 9, the search for 12 with 9 fails, and showing appends a
    // new row for employee 9.
    const bool exists = linkedCode >= 1
                        && Links::hasRow(work, QStringLiteral("Code;StaffCode;LeaveCode"), {linkedCode, employee, leaveType});
    const LinkTarget link{work, exists ? linkedCode : 0, QStringLiteral("IsAction"), QStringLiteral("LeaveHistoryCode"),
                          LeaveTag};
    if (show && employee > 0) {
        // The action holds its duration unit as text while the leave row wants a code; a text that
        // is not found is written as null, not as 0.
        const qint64 unit = Links::codeOfText(context, QStringLiteral("QCourseDur"), QStringLiteral("DescriptionShort"),
                                              action.fieldByName(QStringLiteral("DurationType"))->asString());
        if (!exists && !appendEntry(work, BiographyKind, employee, LeaveTab))
            return;
        // The last argument is 0 because a leave row gets no ActionCode; LeaveCode carries the
        // type instead.
        planWrite(link,
                  {{QStringLiteral("StaffCode"), employee},
                   {QStringLiteral("IsAction"), true},
                   {QStringLiteral("StartDate"), value(action, "Date")},
                   {QStringLiteral("StartTime"), value(action, "Time")},
                   {QStringLiteral("FinishDate"), value(action, "FinishDate")},
                   {QStringLiteral("FinishTime"), value(action, "FinishTime")},
                   {QStringLiteral("Reason"), value(action, "Type")},
                   {QStringLiteral("Duration"), value(action, "Duration")},
                   {QStringLiteral("DurationType"), unit > 0 ? QVariant(unit) : QVariant()},
                   {QStringLiteral("Cost"), value(action, "Cost")},
                   {QStringLiteral("Contrib$"), value(action, "Contrib$")},
                   {QStringLiteral("Contrib%"), value(action, "Contrib%")},
                   {QStringLiteral("LeaveCode"), leaveType}},
                  0, plan);
    } else if (exists) {
        planUnlink(link, QStringLiteral("Leave will be unlinked from this action."),
                   QStringLiteral("Do you wish to also delete history entry?"), plan);
    }
}

// Each flag is read only when its step runs. One plan serves all three, so a failing leave entry
// also undoes the compensation and history writes.
void runActionHandles(const RuleContext &context, Engine::DataSet &action)
{
    runPlanned(action,
               {{CompensationTag,
                 [&](LinkPlan &plan) {
                     planCompensation(context, action, flag(action, QStringLiteral("ShowInCompFlag")), plan);
                 }},
                {HistoryTag,
                 [&](LinkPlan &plan) {
                     planHistory(context, action, flag(action, QStringLiteral("ShowInHistoryFlag")), plan);
                 }},
                {LeaveTag, [&](LinkPlan &plan) {
                     planLeave(context, action, flag(action, QStringLiteral("ShowInLeaveFlag")), plan);
                 }}});
}

// Runs the same step as runActionHandles, but show comes from the caller and the row's flag is not
// read.
void runActionHandle(const RuleContext &context, Engine::DataSet &action, Handle handle, bool show)
{
    switch (handle) {
    case Handle::Compensation:
        runPlanned(action, {{CompensationTag, [&](LinkPlan &plan) { planCompensation(context, action, show, plan); }}});
        break;
    case Handle::History:
        runPlanned(action, {{HistoryTag, [&](LinkPlan &plan) { planHistory(context, action, show, plan); }}});
        break;
    case Handle::Leave:
        runPlanned(action, {{LeaveTag, [&](LinkPlan &plan) { planLeave(context, action, show, plan); }}});
        break;
    }
}

// Follows the pattern of planHistory with the return-to-work row as source: the link sits in that
// row's HistoryCode, and the entry is marked by IsRTW instead of IsAction.
void runRTWHistoryHandle(const RuleContext &context, Engine::DataSet &returnToWork, bool include)
{
    runPlanned(returnToWork, {{RTWHistoryTag, [&](LinkPlan &plan) {
        Engine::DataSet &work = context.dataSet(QStringLiteral("FMedicalHistoryWork"));
        Links::ensureOpen(work);
        const qint64 linkedCode = codeOf(returnToWork, QStringLiteral("HistoryCode"));
        const bool exists = linkedRowExists(work, linkedCode);
        const qint64 employee = Links::staffOfContact(context, codeOf(returnToWork, QStringLiteral("ContactCode")));
        const LinkTarget link{work, exists ? linkedCode : 0, QStringLiteral("IsRTW"), QStringLiteral("HistoryCode"),
                              RTWHistoryTag};
        if (include && employee > 0) {
            const qint64 actionCode = Links::mappedCode(context, QStringLiteral("QIncRTW"), QStringLiteral("QMedAction"),
                                                        codeOf(returnToWork, QStringLiteral("ActionCode")));
            // The opposite direction to the leave step: the row holds a unit code, and the history
            // entry takes the unit's long description.
            const QVariant unitName =
                Links::lookupValue(context.dataSet(QStringLiteral("QCourseDur")), QStringLiteral("Code"),
                                   value(returnToWork, "SuitableDutiesDurationType"), QStringLiteral("DescriptionLong"));
            if (!exists && !appendEntry(work, BiographyKind, employee, HistoryTab))
                return;
            planWrite(link,
                      {{QStringLiteral("IsRTW"), true},
                       {QStringLiteral("StartDate"), value(returnToWork, "StartOn")},
                       {QStringLiteral("FinishDate"), value(returnToWork, "ExpireOn")},
                       {QStringLiteral("PerformedBy"), value(returnToWork, "PerformedBy")},
                       {QStringLiteral("StaffCode"), employee},
                       {QStringLiteral("Duration"), value(returnToWork, "SuitableDutiesDuration")},
                       {QStringLiteral("DurationType"), unitName}},
                      actionCode, plan);
        } else if (exists) {
            // Also reached when include is true but the contact is no employee.
            planUnlink(link, QStringLiteral("History will be unlinked from this RTW action."),
                       QStringLiteral("Do you wish to also delete history entry?"), plan);
        }
    }}});
}

} // namespace Posting::IncidentActionLinks
