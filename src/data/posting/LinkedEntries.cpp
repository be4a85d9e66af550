/*
 * Copies the shared fields of a posted row to the rows that show the same event, and unlinks such
 * rows when one side is deleted. Two constant tables drive this: an entry names the posted or
 * deleted dataset and up to two hops, which follow walks by codes and flags to the target row. The
 * walk gathers its changes in a LinkPlan, and apply runs once after the last table entry. An
 * exception during the walk is handed to the plan through fail, so apply is reached in that case
 * too. The hops move the cursors of shared work datasets, which is why a change carries the
 * target's Code beside its dataset.
 */
#include "LinkedEntries.h"

#include "LinkPlan.h"
#include "LinkSupport.h"
#include "RuleContext.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/MessageDialog.h"

namespace Posting::LinkedEntries {

namespace {

// One step from a row to the row it links to: the row of `table` whose `key` equals the previous
// row's `from`, when the previous row's `previousFlag` is set (if named) and the found row's own
// `flag` is set (if named).
struct Hop
{
    // nullptr ends the walk, so {} in the second slot makes a one-step link.
    const char *table = nullptr;
    const char *key = nullptr;
    const char *from = nullptr;
    // Part of the locate key, so a row with the right code but the flag off does not match, and
    // the search can still find another one.
    const char *flag = nullptr;
    // Tested on the row the walk stands on, before its `from` field is read.
    const char *previousFlag = nullptr;
};

// The field lists copied from a posted row to the row it shows (the n-th source field into the
// n-th target field), the code lists its ActionCode is mapped between, and how the target is found.
struct FieldLink
{
    const char *source;
    // nullptr here means that the link carries no ActionCode, as for the guideline and policy
    // rows.
    const char *sourceList;
    const char *targetList;
    // Both lists are split at ";" and paired by position, so a field added to one needs its
    // partner at the same place in the other.
    const char *sourceFields;
    const char *targetFields;
    Hop hops[2];
    const char *refresh; // shown again afterwards
};

constexpr const char *PolicyFields = "Type;Category;ReviseDate;Version;ExpiryDate;Active;Target;FileLocation;WebAddress";
// A posted compensation with Code 12 leads to the action row whose CompensationCode is 12 and
// whose ShowInCompFlag is true.
constexpr Hop ActionOfCompensation{"FIncidentActionWork", "CompensationCode", "Code", "ShowInCompFlag"};
constexpr Hop ActionOfHistory{"FIncidentActionWork", "HistoryCode", "Code", "ShowInHistoryFlag"};

// A dataset may have several links, and copyOnPost runs each one that names it. Example of two
// hops: compensation 12 finds the action with CompensationCode 12; if that action has
// ShowInHistoryFlag set and HistoryCode 40, the medical history row with Code 40 is the target.
// ContactCode and StaffCode hold different kinds of code, so linkedValue translates between them.
const FieldLink FieldLinks[] = {
    {"TIncidentCompensation", "QIncComp", "QIncAction", "Date;ContactCode;Cost;Contrib$;Contrib%",
     "Date;ContactCode;Cost;Contrib$;Contrib%", {ActionOfCompensation, {}}, "TIncidentAction"},
    {"TIncidentCompensation", "QIncComp", "QMedAction", "Date;ContactCode;Cost;Contrib$;Contrib%",
     "StartDate;StaffCode;Cost;Contrib$;Contrib%",
     {ActionOfCompensation, {"FMedicalHistoryWork", "Code", "HistoryCode", nullptr, "ShowInHistoryFlag"}},
     "TIncidentAction"},
    {"TMedicalHistory", "QMedAction", "QIncAction",
     "Category;PerformedBy;StaffCode;StartDate;FinishDate;Duration;DurationType;Cost;Contrib$;Contrib%",
     "Category;PerformedBy;ContactCode;Date;FinishDate;Duration;DurationType;Cost;Contrib$;Contrib%",
     {ActionOfHistory, {}}, nullptr},
    {"TMedicalHistory", "QMedAction", "QIncComp", "StartDate;StaffCode;Cost;Contrib$;Contrib%",
     "Date;ContactCode;Cost;Contrib$;Contrib%",
     {ActionOfHistory, {"FIncidentCompensationWork", "Code", "CompensationCode", nullptr, "ShowInCompFlag"}}, nullptr},
    {"TMedicalHistory", "QMedAction", "QIncRTW", "PerformedBy;StaffCode;StartDate;FinishDate;Duration;DurationType",
     "PerformedBy;ContactCode;StartOn;ExpireOn;SuitableDutiesDuration;SuitableDutiesDurationType",
     {{"FIncidentRTWWork", "HistoryCode", "Code", "ShowInHistoryFlag"}, {}}, nullptr},
    {"TAreaGuideline", nullptr, nullptr, PolicyFields, PolicyFields,
     {{"FLocationPolicyWork", "Code", "PolicyCode", "IsGuideline"}, {}}, nullptr},
    {"TLocationPolicy", nullptr, nullptr, PolicyFields, PolicyFields,
     {{"FAreaGuidelineWork", "PolicyCode", "Code", "ShowInPolicyFlag"}, {}}, nullptr},
};

// The entries a deleted row unlinks, in the order their names are listed: each found row (through
// the hops from the deleted row) adds its name; the fields named in `clear` are cleared on it.
struct Unlink
{
    const char *deleted;
    const char *name;
    Hop hops[2];
    const char *clear; // nullptr: the row is only named
    const char *refresh;
};

// The deleted row must have IsAction set for the walk to start. Unlike the hops used for posting,
// the action's own show flag is not tested: the matching code is enough to unlink it.
constexpr Hop ActionLinkedTo(const char *key)
{
    return {"FIncidentActionWork", key, "Code", nullptr, "IsAction"};
}
// Serves as the second hop after an action was found, and as the first hop when the deleted row is
// the action itself.
constexpr Hop HistoryOfAction{"FMedicalHistoryWork", "Code", "HistoryCode", nullptr, "ShowInHistoryFlag"};
constexpr Hop CompensationOfAction{"FIncidentCompensationWork", "Code", "CompensationCode", nullptr, "ShowInCompFlag"};

// Table order is the order of the names in the message. An entry reached through an action, from a
// deleted compensation, history or leave row, has nullptr for `clear`: it is named to the user but
// not changed, since its link is to the action and not to the deleted row.
const Unlink Unlinks[] = {
    {"TIncidentCompensation", "Incident Action", {ActionLinkedTo("CompensationCode"), {}},
     "ShowInCompFlag;CompensationCode", "TIncidentAction"},
    {"TIncidentCompensation", "Biographical History", {ActionLinkedTo("CompensationCode"), HistoryOfAction}, nullptr,
     nullptr},
    {"TMedicalHistory", "Incident Action", {ActionLinkedTo("HistoryCode"), {}}, "ShowInHistoryFlag;HistoryCode", nullptr},
    {"TMedicalHistory", "Incident Compensation", {ActionLinkedTo("HistoryCode"), CompensationOfAction}, nullptr, nullptr},
    {"TStaffLeave", "Biographical Medical History", {ActionLinkedTo("LeaveHistoryCode"), HistoryOfAction}, nullptr,
     nullptr},
    {"TStaffLeave", "Incident Compensation", {ActionLinkedTo("LeaveHistoryCode"), CompensationOfAction}, nullptr, nullptr},
    {"TStaffLeave", "Incident Action", {ActionLinkedTo("LeaveHistoryCode"), {}}, "ShowInLeaveFlag;LeaveHistoryCode",
     nullptr},
    {"TIncidentAction", "Incident Compensation", {CompensationOfAction, {}}, "IsAction", "TIncidentCompensation"},
    {"TIncidentAction", "Biographical Medical History", {HistoryOfAction, {}}, "IsAction", nullptr},
    // The action's leave entry is found by its employee and leave type too (leaveOfAction).
    {"TLocationPolicy", "Area Guideline", {{"FAreaGuidelineWork", "PolicyCode", "Code", nullptr, "IsGuideline"}, {}},
     "ShowInPolicyFlag;PolicyCode", "TAreaGuideline"},
    {"TAreaGuideline", "Location Guideline", {{"FLocationPolicyWork", "Code", "PolicyCode", nullptr, "ShowInPolicyFlag"}, {}},
     "IsGuideline", "TLocationPolicy"},
};

bool named(const Engine::DataSet &dataSet, const char *name)
{
    return dataSet.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A null flag counts as not set.
bool flagSet(const Engine::DataSet &row, const char *field)
{
    const Engine::Field *flag = row.fieldByName(QLatin1String(field));
    return !flag->isNull() && flag->asBoolean();
}

// The row the hops lead to, with the cursor on it; nullptr when a step finds nothing.
Engine::DataSet *follow(const RuleContext &context, Engine::DataSet &start, const Hop (&hops)[2])
{
    // Each pass through the loop replaces `row` by the row just found, so the second hop reads its
    // code and flag from the result of the first.
    Engine::DataSet *row = &start;
    for (const Hop &hop : hops) {
        if (!hop.table)
            break;
        if (hop.previousFlag && !flagSet(*row, hop.previousFlag))
            return nullptr;
        const qint64 value = Links::codeOf(*row, QLatin1String(hop.from));
        // A null code reads as 0 and ends the walk here; otherwise rows without any link could
        // match each other on 0.
        if (value <= 0)
            return nullptr;
        Engine::DataSet &next = context.dataSet(QLatin1String(hop.table));
        Links::ensureOpen(next);
        // With a flag the key becomes two fields, for example "CompensationCode;ShowInCompFlag"
        // located with {12, true}.
        const bool found = hop.flag ? next.locate(QLatin1String(hop.key) + u';' + QLatin1String(hop.flag), {value, true})
                                    : next.locate(QLatin1String(hop.key), value);
        if (!found)
            return nullptr;
        row = &next;
    }
    return row;
}

// The value written into the target field t for the source field s, or an invalid value when
// nothing is written: employees and contacts are translated, a return-to-work duration unit is
// found by its name.
QVariant linkedValue(const RuleContext &context, Engine::DataSet &source, const QString &s, const QString &t,
                     bool returnToWork)
{
    // A translation that yields 0 becomes an invalid value, and planCopy then leaves the target
    // field as it is.
    const auto positive = [](qint64 code) { return code > 0 ? QVariant(code) : QVariant(); };
    // The source field is tested before the target field. No pair in FieldLinks has StaffCode on
    // both sides, so one translation at most applies to a pair.
    if (s == QLatin1String("StaffCode"))
        return positive(Links::contactOfStaff(context, Links::codeOf(source, s)));
    // The source's unit is taken as text and searched in QCourseDur, so the return-to-work row
    // receives that list's Code.
    if (returnToWork && s == QLatin1String("DurationType"))
        return positive(Links::codeOfText(context, QStringLiteral("QCourseDur"), QStringLiteral("DescriptionLong"),
                                          source.fieldByName(s)->asString()));
    if (t == QLatin1String("StaffCode"))
        return positive(Links::staffOfContact(context, Links::codeOf(source, s)));
    const QVariant value = source.fieldByName(s)->value();
    return value.isValid() ? value : QVariant(source.fieldByName(s)->dataType() == Engine::FieldType::Boolean
                                                  ? QVariant(false)
                                                  : QVariant());
}

void planCopy(const RuleContext &context, Engine::DataSet &source, const FieldLink &link, LinkPlan &plan)
{
    Engine::DataSet *target = follow(context, source, link.hops);
    if (!target)
        return;
    // Read while the cursor still stands on the target. A later link can walk through the same
    // dataset and move it: both compensation links pass through FIncidentActionWork.
    const qint64 code = Links::codeOf(*target, QStringLiteral("Code"));
    const bool returnToWork = named(*target, "FIncidentRTWWork");
    const QStringList sources = QString::fromLatin1(link.sourceFields).split(u';');
    const QStringList targets = QString::fromLatin1(link.targetFields).split(u';');
    Links::Values values;
    for (int n = 0; n < sources.size() && n < targets.size(); ++n) {
        const QString &s = sources.at(n);
        const QString &t = targets.at(n);
        if (t.isEmpty())
            continue;
        // Plain fields are copied even when null, so emptying Cost on the posted row empties it on
        // the target. Translated fields are written only when a counterpart was found: a StaffCode
        // without a contact leaves the target's ContactCode untouched.
        const bool copied = s != QLatin1String("StaffCode") && t != QLatin1String("StaffCode")
                            && !(returnToWork && s == QLatin1String("DurationType"));
        const QVariant value = linkedValue(context, source, s, t, returnToWork);
        if (copied || value.isValid())
            values.append({t, copied ? source.fieldByName(s)->value() : value});
    }
    if (link.sourceList) {
        // The mapping may ask the user to add a missing entry. A refusal gives 0, and the target
        // then keeps its ActionCode while the other fields are still copied.
        const qint64 mapped = Links::mappedCode(context, QLatin1String(link.sourceList), QLatin1String(link.targetList),
                                                Links::codeOf(source, QStringLiteral("ActionCode")));
        if (mapped > 0)
            values.append({QStringLiteral("ActionCode"), mapped});
    }
    LinkChange change;
    change.target = target;
    change.code = code;
    change.values = values;
    change.tag = QStringLiteral("CustomData.AllSubBeforePost");
    plan.add(change);
    if (link.refresh)
        plan.refreshAfter(context.find(QLatin1String(link.refresh)));
}

Links::Values clearedValues(const Engine::DataSet &row, const char *fields)
{
    Links::Values values;
    for (const QString &name : QString::fromLatin1(fields).split(u';')) {
        // Boolean fields are cleared to false and the others to null, so a cleared show flag holds
        // a definite value instead of an unknown one.
        const bool flag = row.fieldByName(name)->dataType() == Engine::FieldType::Boolean;
        values.append({name, flag ? QVariant(false) : QVariant()});
    }
    return values;
}

void planClear(Engine::DataSet &row, const char *fields, LinkPlan &plan)
{
    LinkChange change;
    change.target = &row;
    // As in planCopy, the code is taken at once, before a further walk can move this cursor.
    change.code = Links::codeOf(row, QStringLiteral("Code"));
    change.values = clearedValues(row, fields);
    change.tag = QStringLiteral("CustomData.AllSubBeforeDelete");
    plan.add(change);
}

// The leave entry an action made: found by its code, the action person's employee and the leave
// type named like the action.
Engine::DataSet *leaveOfAction(const RuleContext &context, Engine::DataSet &action)
{
    if (!flagSet(action, "ShowInLeaveFlag"))
        return nullptr;
    // The action's three fields are resolved to codes first; without a leave code or a leave type
    // of the same name there is nothing to search for.
    const qint64 code = Links::codeOf(action, QStringLiteral("LeaveHistoryCode"));
    const qint64 employee = Links::staffOfContact(context, Links::codeOf(action, QStringLiteral("ContactCode")));
    const qint64 leaveType = Links::leaveTypeOfAction(context, Links::codeOf(action, QStringLiteral("ActionCode")));
    if (code <= 0 || leaveType <= 0)
        return nullptr;
    Engine::DataSet &leave = context.dataSet(QStringLiteral("FStaffLeaveWork"));
    Links::ensureOpen(leave);
    // All three fields must agree, so a leave entry that has since been given another employee or
    // leave type is no longer treated as this action's.
    return leave.locate(QStringLiteral("Code;StaffCode;LeaveCode"), {code, employee, leaveType}) ? &leave : nullptr;
}

} // namespace

void copyOnPost(const RuleContext &context, Engine::DataSet &posted)
{
    LinkPlan plan(posted);
    try {
        // No break after a match: a posted medical history runs its action, compensation and
        // return-to-work links in turn, all into one plan.
        for (const FieldLink &link : FieldLinks)
            if (named(posted, link.source))
                planCopy(context, posted, link, plan);
    } catch (...) {
        plan.fail(QStringLiteral("CustomData.AllSubBeforePost"), std::current_exception());
    }
    plan.apply();
}

void unlinkOnDelete(const RuleContext &context, Engine::DataSet &deleted)
{
    LinkPlan plan(deleted);
    QStringList names;
    try {
        // Clearing is planned here, not done. A deleted medical history first plans to clear the
        // action's HistoryCode, and the next entry still needs that code to reach the compensation
        // through the same action.
        for (const Unlink &unlink : Unlinks) {
            if (!named(deleted, unlink.deleted))
                continue;
            Engine::DataSet *linked = follow(context, deleted, unlink.hops);
            if (!linked)
                continue;
            names << QLatin1String(unlink.name);
            if (unlink.clear)
                planClear(*linked, unlink.clear, plan);
            if (unlink.refresh)
                plan.refreshAfter(context.find(QLatin1String(unlink.refresh)));
        }
        // Handled outside the table because this search needs three translated keys, which a Hop
        // cannot express. Its name therefore comes last in the message.
        if (named(deleted, "TIncidentAction"))
            if (Engine::DataSet *leave = leaveOfAction(context, deleted)) {
                names << QStringLiteral("Leave History");
                planClear(*leave, "IsAction", plan);
            }
    } catch (...) {
        plan.fail(QStringLiteral("CustomData.AllSubBeforeDelete"), std::current_exception());
    }
    // The message follows apply, so an exception leaving apply also skips the message.
    plan.apply();
    if (names.isEmpty())
        return;
    QVariant unused;
    // With two names the text reads "Associated Incident Action and Biographical History found".
    TovrinCommon::DisplayDialog(5, QStringLiteral("Information"),
                                QStringLiteral("Associated ") + names.join(QStringLiteral(" and ")) + QStringLiteral(" found"),
                                QStringLiteral("These need to be deleted separately if desired"), QString(), false, unused);
}

} // namespace Posting::LinkedEntries
