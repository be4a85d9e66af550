/*
 * Turns the tick on an area guideline into at most one queued change to a policy row and then has
 * LinkPlan carry it out. The planning step reads the guideline's PolicyCode and the area's
 * location, asks the user where a choice is needed, and leaves the final write, delete or unflag
 * to the plan. The entry point puts the guideline into edit state before planning, because
 * planning may clear its PolicyCode, and applies the plan last, whether planning succeeded or
 * failed.
 */
#include "AreaPolicyLinks.h"

#include "LinkPlan.h"
#include "LinkSupport.h"
#include "RuleContext.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/neighbours/MainWindowServices.h"

namespace Posting::AreaPolicyLinks {

namespace {

const QString Tag = QStringLiteral("CustomDataShare.AreaPolicyHandle");
constexpr int StructureKind = 11;
constexpr int PolicyTab = 2;

// The guideline's fields the policy shows, in the policy's field names.
const char *const CopiedFields[] = {"Type", "Category", "Target", "ReviseDate", "Version", "ExpiryDate",
                                    "WebAddress", "FileLocation"};

void plan(const RuleContext &context, Engine::DataSet &guideline, bool ticked, LinkPlan &plan)
{
    Engine::DataSet &policies = context.dataSet(QStringLiteral("FLocationPolicyWork"));
    Links::ensureOpen(policies);
    const qint64 linked = Links::codeOf(guideline, QStringLiteral("PolicyCode"));
    // A PolicyCode whose row is gone counts as no link: ticking then makes a new policy, and
    // unticking only clears the stale code.
    const bool exists = linked > 0 && Links::hasRow(policies, QStringLiteral("Code"), {linked});
    if (ticked) {
        const QVariant location = Links::lookupValue(context.dataSet(QStringLiteral("FAreaWork")), QStringLiteral("Code"),
                                                     guideline.fieldByName(QStringLiteral("AreaCode"))->value(),
                                                     QStringLiteral("LocationCode"));
        // A missing area row and a Null location both become 0 and end here, before NewSubRecord
        // could start a policy without a location.
        const qint64 locationCode = location.isValid() && !location.isNull() ? location.toLongLong() : 0;
        if (locationCode <= 0)
            return;
        if (!exists) {
            const qint64 code = MainWindowServices::NewSubRecord(StructureKind, &policies, false, locationCode, PolicyTab);
            // Both a code and the Insert state are required. A row begun without a usable code is
            // cancelled, so that no half-made insert stays open in the policies.
            if (code <= 0 || policies.state() != Engine::DataSetState::Insert) {
                if (policies.state() == Engine::DataSetState::Insert)
                    policies.cancel();
                return;
            }
        }
        LinkChange change;
        change.kind = LinkChange::Write;
        change.target = &policies;
        // With a PolicyCode of 57 that has a row, the change carries 57; 0 goes with the row that
        // NewSubRecord has just left in Insert state.
        change.code = exists ? linked : 0;
        change.values = {{QStringLiteral("IsGuideline"), true}};
        // One name serves to read the guideline and to write the policy, so an entry in
        // CopiedFields has to exist on both sides.
        for (const char *field : CopiedFields)
            change.values.append({QLatin1String(field), guideline.fieldByName(QLatin1String(field))->value()});
        change.values.append({QStringLiteral("LocationCode"), locationCode});
        change.sourceLinkField = QStringLiteral("PolicyCode");
        change.tag = Tag;
        plan.add(change);
        return;
    }
    if (!exists) {
        guideline.fieldByName(QStringLiteral("PolicyCode"))->clear();
        return;
    }
    LinkChange change;
    // The question is put while planning, before the policy is touched: Yes queues a delete, any
    // other answer queues the removal of the flag.
    change.kind = Links::askYes(QStringLiteral("Policy will be unlinked from this guideline."),
                                QStringLiteral("Do you wish to also delete policy entry?"))
                      ? LinkChange::Delete
                      : LinkChange::Unflag;
    change.target = &policies;
    change.code = linked;
    change.flagField = QStringLiteral("IsGuideline");
    change.sourceLinkField = QStringLiteral("PolicyCode");
    change.tag = Tag;
    plan.add(change);
}

} // namespace

void AreaPolicyHandle(const RuleContext &context, Engine::DataSet &guideline, bool ticked)
{
    if (guideline.state() == Engine::DataSetState::Browse)
        guideline.edit();
    LinkPlan links(guideline);
    links.refreshAfter(context.find(QStringLiteral("TLocationPolicy")));
    // Planning runs inside the try so that its failure reaches the plan under the same tag as the
    // change itself; apply then runs on both paths.
    try {
        plan(context, guideline, ticked, links);
    } catch (...) {
        links.fail(Tag, std::current_exception());
    }
    links.apply();
}

} // namespace Posting::AreaPolicyLinks
