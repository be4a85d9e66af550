/*
 * Keeps data that depends on an area in step with it: contacts inherited by child areas, policies
 * shown by its guidelines, and defaults for new rows. The contact walk goes down the tree level by
 * level, reading children from the area lookup and writing to the contact rows. The location
 * change updates descriptions first and then moves the policies in one unit. Rows needed for a
 * later step are read into lists under a temporary filter, so the filter is gone before anything
 * is written.
 */
#include "AreaRules.h"

#include "LinkSupport.h"
#include "PostingRules.h"
#include "RuleContext.h"

#include "data/modules/CustomTables.h"
#include "platform/AppState.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "shared/OptionValues.h"
#include "shared/custom/RuleSupport.h"

#include <QSet>

namespace Posting::AreaRules {

namespace {

// Limits how many generations below the starting area a contact is passed down.
constexpr int MaxLevels = 10;

// The codes are copied out before the caller writes or goes deeper. On return the ParentCode
// filter is destroyed first and the lookup's own callback comes back after it, the reverse of the
// order in which they were set.
QList<qint64> childrenOf(Engine::DataSet &areas, qint64 areaCode)
{
    FilterCallbackAside aside(areas);
    TovrinCommon::ScopedFilter children(areas, QStringLiteral("ParentCode = %1").arg(areaCode));
    QList<qint64> codes;
    for (const QVariantList &row : RuleSupport::readRows(areas, {QStringLiteral("Code")}))
        codes << row.at(0).toLongLong();
    return codes;
}

} // namespace

// With no callback set the dataset is left alone, and the destructor does nothing either.
FilterCallbackAside::FilterCallbackAside(Engine::DataSet &dataSet)
    : m_dataSet(dataSet)
    , m_callback(dataSet.onFilterRecord)
{
    if (m_callback)
        m_dataSet.setOnFilterRecord({});
}

FilterCallbackAside::~FilterCallbackAside()
{
    if (!m_callback)
        return;
    // An exception leaving a destructor would end the program, so a failure to put the filter back
    // is swallowed.
    try {
        m_dataSet.setOnFilterRecord(m_callback);
        m_dataSet.setFiltered(true);
    } catch (...) {
    }
}

// Null and 0 both mean an unused slot, so two unused slots do not clash. With 3 in
// SetContactType2, entering 3 in SetContactType1 aborts, while 4 passes.
void contactTypeValidate(Engine::Field &changed)
{
    const bool first = changed.fieldName().endsWith(u'1');
    const Engine::Field *other =
        changed.dataSet()->fieldByName(first ? QStringLiteral("SetContactType2") : QStringLiteral("SetContactType1"));
    const qint64 type = changed.isNull() ? 0 : changed.asInteger();
    if (type != 0 && !other->isNull() && other->asInteger() == type)
        throw Engine::Abort();
}

// Works breadth first. If area 5 has children 6 and 7 and only 6 has a ParentFlag row of this
// type, 6 gets the contact and its children come next, while 7 and everything below it stay as
// they are.
void AreaContactChildren(const RuleContext &context, qint64 areaCode, qint64 contactType, qint64 contactCode)
{
    Engine::DataSet &lookup = context.dataSet(QStringLiteral("FAreaLookup"));
    Engine::DataSet &contacts = context.dataSet(QStringLiteral("FAreaContactWork"));
    for (const char *name : {"TArea", "FAreaWork"})
        RuleSupport::openOrRefresh(context.dataSet(QLatin1String(name)));
    RuleSupport::openOrRefresh(contacts);
    Links::ensureOpen(lookup);
    // The starting area counts as seen, so a cycle leading back to it cannot overwrite its own
    // contact.
    QSet<qint64> seen{areaCode};
    QList<qint64> level{areaCode};
    for (int depth = 0; depth < MaxLevels && !level.isEmpty(); ++depth) {
        QList<qint64> next;
        for (const qint64 parent : std::as_const(level)) {
            for (const qint64 child : childrenOf(lookup, parent)) {
                if (seen.contains(child))
                    continue;
                seen.insert(child);
                if (!contacts.locate(QStringLiteral("AreaCode;ContactType;ParentFlag"), {child, contactType, true}))
                    continue;
                contacts.edit();
                Engine::Field *contact = contacts.fieldByName(QStringLiteral("ContactCode"));
                // A code of 0 or less empties the field, so removing the contact from the parent
                // removes it from the inheriting children too.
                if (contactCode > 0)
                    contact->setAsInteger(contactCode);
                else
                    contact->clear();
                contacts.post();
                // Only a child that was just written is followed further, which is what ends a
                // branch at an area with its own contact.
                next << child;
            }
        }
        level = next;
    }
}

void locationPoliciesFollow(const RuleContext &context, Engine::Field &locationCode)
{
    Engine::DataSet &area = *locationCode.dataSet();
    Engine::DataSet &guidelines = context.dataSet(QStringLiteral("FAreaGuidelineWork"));
    Engine::DataSet &policies = context.dataSet(QStringLiteral("FLocationPolicyWork"));
    Links::ensureOpen(guidelines);
    Links::ensureOpen(policies);
    QList<QVariantList> shown;
    {
        // The filter lasts only for this block. The rows are held in the list, so the writes below
        // do not depend on the guidelines' cursor.
        TovrinCommon::ScopedFilter only(
            guidelines, QStringLiteral("AreaCode = %1").arg(RuleSupport::codeText(area.fieldValue(QStringLiteral("Code")))));
        shown = RuleSupport::readRows(guidelines, {QStringLiteral("ShowInPolicyFlag"), QStringLiteral("PolicyCode")});
    }
    const QVariant location = locationCode.value();
    runAsOneUnit(databaseOf(policies), {&policies}, [&] {
        for (const QVariantList &guideline : std::as_const(shown)) {
            // The positions follow the names given to readRows: 0 is ShowInPolicyFlag, 1 is
            // PolicyCode. A guideline that is not shown, or whose policy row cannot be found, is
            // passed over without stopping the others.
            if (!guideline.at(0).toBool() || !policies.locate(QStringLiteral("Code"), guideline.at(1)))
                continue;
            policies.edit();
            policies.fieldByName(QStringLiteral("LocationCode"))->setValue(location);
            policies.post();
        }
    });
}

void TAreaLocationCodeChange(TCustomTables &module, Engine::Field &locationCode)
{
    if (AppState::instance().newAreaRunning)
        return;
    module.SetLocationDescriptions(locationCode, false);
    locationPoliciesFollow(PostingRules::context(module), locationCode);
}

// The stem is joined to fixed endings: "areaGuid" reads areaGuidNewWebVisible and then
// areaGuidNewToAll. With the first option off, neither field is touched.
void webVisibilityDefaults(Engine::DataSet &row, const char *optionStem)
{
    const QString stem = QLatin1String(optionStem);
    if (!OptionValues::boolean(stem + QStringLiteral("NewWebVisible")))
        return;
    row.fieldByName(QStringLiteral("webVisible"))->setAsBoolean(true);
    row.fieldByName(QStringLiteral("webVisibleToAll"))->setAsBoolean(OptionValues::boolean(stem + QStringLiteral("NewToAll")));
}

void lookupFields(Engine::DataSet &lookup)
{
    // Stored columns are added only to a lookup that has no fields yet, so fields set up earlier
    // are kept and reopening adds nothing twice.
    if (lookup.fieldCount() == 0)
        lookup.addFieldsForStoredColumns();
    for (int i = 0; i < lookup.fieldCount(); ++i)
        lookup.field(i)->setRequired(false);
    // The check lets the handler run at each opening without adding a second Status.
    if (!lookup.hasField(QStringLiteral("Status")))
        lookup.addField(QStringLiteral("Status"), Engine::FieldType::String, 10, Engine::FieldKind::Calculated);
}

} // namespace Posting::AreaRules
