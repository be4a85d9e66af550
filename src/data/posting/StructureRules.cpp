/*
 * Carries changes in locations and positions to the records that hold copies of their
 * descriptions. The before-post rules compare old and new values and set marks in the module; the
 * after-post rules take and clear those marks and do the spreading, so each pair must run around
 * the same post. A changed location reaches its descendants, their positions and their areas in
 * one unit, and a changed position reaches the staff records of its active incumbents. The
 * remaining rules react to a single field: a holding's active flag updates the position's
 * incumbents, and a location's top level updates the company.
 */
#include "StructureRules.h"

#include "AreaRules.h"
#include "LinkSupport.h"
#include "LocationCopies.h"
#include "PostingRules.h"
#include "RuleContext.h"

#include "data/FilterDefaults.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "platform/TreeService.h"
#include "shared/custom/RuleSupport.h"

namespace Posting::StructureRules {

namespace {

// Field names count from 1 to this number, while the lists of descriptions count from 0.
constexpr int Levels = 10;

QString levelField(const char *stem, int level)
{
    return QLatin1String(stem) + QString::number(level);
}

bool anyLevelChanged(const Engine::DataSet &row, const char *stem)
{
    for (int level = 1; level <= Levels; ++level) {
        const Engine::Field *field = row.fieldByName(levelField(stem, level));
        if (field->value() != field->oldValue())
            return true;
    }
    return false;
}

// Returns a finished list, so callers can edit and move the same cursor while they go through it.
QList<qint64> codesOf(Engine::DataSet &dataSet, const QString &filter)
{
    TovrinCommon::ScopedFilter only(dataSet, filter);
    QList<qint64> codes;
    for (const QVariantList &row : RuleSupport::readRows(dataSet, {QStringLiteral("Code")}))
        codes << row.at(0).toLongLong();
    return codes;
}

// The location and every location below it, from the unfiltered location work cursor.
QList<qint64> locationAndDescendants(Engine::DataSet &locations, qint64 code)
{
    QList<TreeService::Node> nodes;
    {
        // The filter is emptied because a hidden location would cut its whole branch off the tree.
        TovrinCommon::ScopedFilter all(locations, QString());
        for (const QVariantList &row : RuleSupport::readRows(locations, {QStringLiteral("Code"), QStringLiteral("ParentCode")}))
            nodes.append({row.at(0).toLongLong(), row.at(1).toLongLong()});
    }
    const TreeService tree(nodes);
    // The location itself is put first, so it is covered even when nothing lies below it.
    return QList<qint64>{code} + tree.collectNodeKeys(code);
}

// The level descriptions of a position: the posted row's own, or the stored ones.
QStringList levelDescriptionsOf(Engine::DataSet &positions, Engine::DataSet &posted, qint64 code)
{
    QStringList descriptions;
    // The row being posted supplies its own values, so the new descriptions count whatever the
    // work cursor still shows.
    const bool own = Links::codeOf(posted, QStringLiteral("Code")) == code;
    QStringList fields;
    for (int level = 1; level <= Levels; ++level)
        fields << levelField("LocLevelDescription", level);
    if (own) {
        for (const QString &field : fields)
            descriptions << posted.fieldByName(field)->asString();
        return descriptions;
    }
    const QVariantList stored = positions.lookup(QStringLiteral("Code"), {code}, fields.join(u';'));
    // A position that is not found may give fewer values than asked for. The list is padded to ten
    // entries, because positionAfterPost reads each level by index.
    for (int level = 0; level < Levels; ++level)
        descriptions << (level < stored.size() ? stored.at(level).toString() : QString());
    return descriptions;
}

// Where the work cursors cannot be written past: each position of the places through the
// position rules, and its incumbents after it.
void positionByPosition(TCustomTables &module, Engine::DataSet &positions, const QList<qint64> &places)
{
    // The codes of every place are gathered before the first post, since the loop below moves and
    // changes the same cursor.
    QList<qint64> codes;
    for (const qint64 place : places)
        codes += codesOf(positions, QStringLiteral("LocationCode = %1").arg(place));
    for (const qint64 positionCode : std::as_const(codes)) {
        if (!positions.locate(QStringLiteral("Code"), positionCode))
            continue;
        positions.edit();
        // Run by hand, as the location code itself stays the same and only the descriptions behind
        // it have changed.
        module.TPositionLocationCodeChange(*positions.fieldByName(QStringLiteral("LocationCode")));
        positions.post();
        // Set explicitly, because positionAfterPost returns at once without this mark.
        module.marks().positionDescriptionsChanged = true;
        positionAfterPost(module, positions);
    }
}

} // namespace

void positionBeforePost(TCustomTables &module, Engine::DataSet &position)
{
    // Only ever sets the mark; positionAfterPost is what clears it.
    if (anyLevelChanged(position, "LocLevelDescription"))
        module.marks().positionDescriptionsChanged = true;
    CustomData::DefaultsFromFilter(position);
}

void workPositionBeforePost(TCustomTables &module, Engine::DataSet &position)
{
    Engine::Field *parent = position.fieldByName(QStringLiteral("ParentCode"));
    // A new position with parent 0 is treated like one with no parent. The field is cleared while
    // newPositionRunning is true, and the scope ends before the tree rule below runs.
    if (position.state() == Engine::DataSetState::Insert && (parent->isNull() || parent->asInteger() == 0)) {
        ScopedValue quiet(AppState::instance().newPositionRunning, true);
        parent->clear();
    }
    module.TreeParentCodeChange(*parent);
}

void positionAfterPost(TCustomTables &module, Engine::DataSet &position)
{
    // Cleared before the work starts, so the staff posts below cannot set off a second round for
    // the same change.
    if (!std::exchange(module.marks().positionDescriptionsChanged, false))
        return;
    const RuleContext context = PostingRules::context(module);
    Engine::DataSet &holdings = context.dataSet(QStringLiteral("FPositionStaffWork"));
    Engine::DataSet &staff = context.dataSet(QStringLiteral("FStaffWork"));
    Engine::DataSet &positions = context.dataSet(QStringLiteral("FPositionWork"));
    RuleSupport::openOrRefresh(holdings);
    Links::ensureOpen(staff);
    Links::ensureOpen(positions);
    QList<qint64> contacts;
    {
        // The contacts are copied out within this block, so the filter is gone before the staff
        // rows are written.
        TovrinCommon::ScopedFilter active(holdings, QStringLiteral("((PositionCode = %1) and (Active = True))")
                                                        .arg(Links::codeOf(position, QStringLiteral("Code"))));
        for (const QVariantList &row : RuleSupport::readRows(holdings, {QStringLiteral("ContactCode")}))
            contacts << row.at(0).toLongLong();
    }
    for (const qint64 contact : std::as_const(contacts)) {
        if (contact <= 0 || !staff.locate(QStringLiteral("ContactCode"), contact))
            continue;
        QList<QStringList> levels; // per position of the employee
        // The codes are separated by semicolons. From "12; 15;" come 12 and 15, and the empty last
        // part converts to 0 and is dropped.
        for (const QString &code : staff.fieldByName(QStringLiteral("PositionCurrentCodes"))->asString().split(u';'))
            if (code.trimmed().toLongLong() > 0)
                levels << levelDescriptionsOf(positions, position, code.trimmed().toLongLong());
        staff.edit();
        // Each level joins the different descriptions of all the employee's positions in order of
        // first appearance. North, South and North give "North;South"; empty ones are skipped, and
        // a level with none is stored empty.
        for (int level = 0; level < Levels; ++level) {
            QStringList distinct;
            for (const QStringList &descriptions : std::as_const(levels))
                if (!descriptions.at(level).isEmpty() && !distinct.contains(descriptions.at(level)))
                    distinct << descriptions.at(level);
            staff.fieldByName(levelField("LocLevelDescription", level + 1))->setAsString(distinct.join(u';'));
        }
        staff.post();
    }
}

// The change can come from the employee's side or the position's. The first looks up the position
// in the work cursor and the name in the staff table; the second uses the open TPosition row and
// the name combined in the holding itself.
void positionStaffActiveChange(TCustomTables &module, Engine::Field &active)
{
    Engine::DataSet &row = *active.dataSet();
    const RuleContext context = PostingRules::context(module);
    const bool fromEmployee = row.name().compare(QLatin1String("TStaffPosition"), Qt::CaseInsensitive) == 0;
    Engine::DataSet *position = nullptr;
    QString name;
    if (fromEmployee) {
        Engine::DataSet &positions = context.dataSet(QStringLiteral("FPositionWork"));
        Links::ensureOpen(positions);
        if (!positions.locate(QStringLiteral("Code"), Links::codeOf(row, QStringLiteral("PositionCode"))))
            return;
        position = &positions;
        name = Links::lookupValue(context.dataSet(QStringLiteral("FStaffWork")), QStringLiteral("ContactCode"),
                                  Links::codeOf(row, QStringLiteral("ContactCode")), QStringLiteral("FullName"))
                   .toString();
    } else {
        position = &module.dataSet(QStringLiteral("TPosition"));
        if (const Engine::Field *combined = row.findField(QStringLiteral("@comNameCombined")))
            name = combined->asString();
    }
    const qint64 code = Links::codeOf(row, QStringLiteral("Code"));
    // An empty flag counts as off, and the incumbent's name is then passed empty, leaving the
    // holding's code to identify it.
    const bool on = !active.isNull() && active.asBoolean();
    module.UpdateIncumbentFld(on ? QStringLiteral("A") : QStringLiteral("D"), *position, on ? name : QString(), code);
    // Only the work cursor's row is posted here. TPosition stays in edit, so its changes wait for
    // its own post.
    if (fromEmployee && position->isEditing())
        position->post();
}

void locationBeforePost(TCustomTables &module, Engine::DataSet &location)
{
    // The marks are only raised, never lowered, so they last until locationAfterPost takes them.
    TCustomTables::Marks &marks = module.marks();
    if (anyLevelChanged(location, "Level"))
        marks.locationLevelsChanged = true;
    const Engine::Field *name = location.fieldByName(QStringLiteral("Name"));
    if (name->value() != name->oldValue())
        marks.locationNameChanged = true;
}

void locationAfterPost(TCustomTables &module, Engine::DataSet &location)
{
    const RuleContext context = PostingRules::context(module);
    // These are refreshed after every location post, even when neither the levels nor the name
    // changed.
    for (const char *name : {"TArea", "FAreaWork", "FAreaWork1", "FPositionWork"})
        RuleSupport::openOrRefresh(context.dataSet(QLatin1String(name)));
    TCustomTables::Marks &marks = module.marks();
    // The single | is needed: both exchanges must run. With ||, a set first mark would leave the
    // second one standing, and the next post would spread a change that is already done.
    const bool changed = std::exchange(marks.locationLevelsChanged, false) | std::exchange(marks.locationNameChanged, false);
    const qint64 code = Links::codeOf(location, QStringLiteral("Code"));
    if (!changed || code <= 0)
        return;
    Engine::DataSet &locations = context.dataSet(QStringLiteral("FLocationWork"));
    RuleSupport::openOrRefresh(locations);
    // Every location below takes the new descriptions, as the tree rules rename every descendant.
    const QList<qint64> reached = locationAndDescendants(locations, code);
    Engine::DataSet &shownPositions = module.dataSet(QStringLiteral("FPosition"));
    // An edit in progress on the shown position is stored first, before the unit rewrites
    // positions beneath it.
    if (shownPositions.isEditing())
        shownPositions.post();
    Engine::DataSet &positions = context.dataSet(QStringLiteral("FPositionWork"));
    Engine::DataSet &areas = context.dataSet(QStringLiteral("FAreaLookup"));
    Links::ensureOpen(areas);
    QList<qint64> areaCodes;
    {
        // Set aside while the codes are read and again inside the unit, since this one ends with
        // its block.
        AreaRules::FilterCallbackAside aside(areas);
        for (const qint64 place : reached)
            areaCodes += codesOf(areas, QStringLiteral("LocationCode = %1").arg(place));
    }
    LocationCopies copies(module, context);
    runAsOneUnit(databaseOf(positions), {&positions, &areas, &context.dataSet(QStringLiteral("FStaffWork"))}, [&] {
        // Both ways cover the same list of locations; the slower one posts each position and then
        // updates its incumbents.
        if (copies.usable())
            copies.write(reached);
        else
            positionByPosition(module, positions, reached);
        AreaRules::FilterCallbackAside aside(areas);
        for (const qint64 areaCode : std::as_const(areaCodes)) {
            if (!areas.locate(QStringLiteral("Code"), areaCode))
                continue;
            // Each area is edited although its location code stays the same, so that the rule can
            // renew what it derives from the location.
            areas.edit();
            AreaRules::TAreaLocationCodeChange(module, *areas.fieldByName(QStringLiteral("LocationCode")));
            areas.post();
        }
    });
}

void locationLevel1Change(TCustomTables &module, Engine::Field &level1)
{
    const RuleContext context = PostingRules::context(module);
    Engine::DataSet &location = *level1.dataSet();
    Engine::DataSet &locations = context.dataSet(QStringLiteral("FLocationWork"));
    Engine::DataSet &positions = context.dataSet(QStringLiteral("FPositionWork"));
    Links::ensureOpen(positions);
    const qint64 top = level1.isNull() ? 0 : level1.asInteger();
    qint64 company = 0;
    // An empty or zero top level, or a location without a company, leaves 0, which is still passed
    // on for each position below.
    if (top >= 1) {
        const QVariant found = Links::lookupValue(locations, QStringLiteral("Code"), top, QStringLiteral("CompanyCode"));
        company = found.isValid() && !found.isNull() ? found.toLongLong() : 0;
    }
    const QList<qint64> codes =
        codesOf(positions, QStringLiteral("LocationCode = %1").arg(Links::codeOf(location, QStringLiteral("Code"))));
    for (const qint64 position : codes)
        module.StaffEmploymentCompanyUpdate(0, position, company);
}

} // namespace Posting::StructureRules
