/*
 * Carries duration changes through the area tree and creates or removes the period rows that go
 * with an area. An edited duration becomes a difference, which is added first up the chain of
 * parents and then down the chain of first children, both from the same starting row. These walks
 * steer by the dataset's own cursor: each step reads the current row, finds the next one and
 * writes to it, so filter, position and controls have to be saved around them. Stored rows are
 * changed as one unit, whereas the screen's copy is written directly and marked as changed.
 */
#include "AreaTimesheets.h"

#include "LinkSupport.h"
#include "RuleContext.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

#include <QSet>

namespace Posting::AreaTimesheets {

namespace {

constexpr int MaxLevels = 10;   // the depth of a tree
constexpr int TemplateReach = 999;
constexpr int AreaKind = 10;
constexpr int TimesheetTab = 3;

const QString AreaCode = QStringLiteral("AreaCode");
const QString ParentCode = QStringLiteral("ParentCode");
const QString PeriodStart = QStringLiteral("PeriodStart");
const QString ChangedFlag = QStringLiteral("ChangedFlag");

qint64 areaOf(const Engine::DataSet &row)
{
    return Links::codeOf(row, AreaCode);
}

// The row gets the amount added to the field (and, in the screen's copy, the changed mark).
void addTo(Engine::DataSet &row, const QString &field, bool memoryCopy, double amount)
{
    // Only a browsing row is switched to edit; a row already being edited keeps its pending
    // values, and they are posted along with the amount.
    if (row.state() == Engine::DataSetState::Browse)
        row.edit();
    Engine::Field *target = row.fieldByName(field);
    target->setAsFloat(target->asFloat() + amount);
    if (memoryCopy)
        row.fieldByName(ChangedFlag)->setAsBoolean(true);
    row.post();
}

// Puts a dataset's filter flag back, returns to a bookmark and enables its controls on every path.
class TimesheetWalk
{
public:
    // The bookmark is taken before the filter goes off, and the cursor is sent back to it
    // afterwards, because the walk must begin on the caller's row even if switching the filter
    // moves the cursor.
    explicit TimesheetWalk(Engine::DataSet &timesheet)
        : m_timesheet(timesheet)
        , m_filtered(timesheet.isFiltered())
    {
        m_bookmark = timesheet.bookmark();
        timesheet.disableControls();
        if (m_filtered) {
            timesheet.setFiltered(false);
            timesheet.gotoBookmark(m_bookmark);
        }
    }
    ~TimesheetWalk()
    {
        try {
            // A failed post can leave a row in edit. It is cancelled first, so that restoring the
            // filter and position does not start from a half-written row.
            if (m_timesheet.isEditing())
                m_timesheet.cancel();
            if (m_filtered)
                m_timesheet.setFiltered(true);
            // The bookmark is tested again because the filter has just come back on and the row
            // may no longer be reachable.
            if (m_timesheet.bookmarkValid(m_bookmark))
                m_timesheet.gotoBookmark(m_bookmark);
        } catch (...) {
            // The walk's own failure is what the caller hears of.
        }
        // Stands outside the try so that the controls come back even when restoring the filter or
        // the position fails.
        m_timesheet.enableControls();
    }
    // Returns to the starting row between two walks. Unlike the destructor it lets a failure
    // through to the caller.
    void back() { m_timesheet.gotoBookmark(m_bookmark); }
    TimesheetWalk(const TimesheetWalk &) = delete;
    TimesheetWalk &operator=(const TimesheetWalk &) = delete;

private:
    Engine::DataSet &m_timesheet;
    Engine::Bookmark m_bookmark;
    bool m_filtered;
};

// The area lookup is read unfiltered for the length of a roll-up.
class UnfilteredLookup
{
public:
    // A filter on the lookup could hide a parent or child and cut a walk short. The flag is
    // switched off only if it was on, and only then switched on again.
    explicit UnfilteredLookup(Engine::DataSet &areas)
        : m_areas(areas)
        , m_filtered(areas.isFiltered())
    {
        if (m_filtered)
            m_areas.setFiltered(false);
    }
    ~UnfilteredLookup()
    {
        try {
            if (m_filtered)
                m_areas.setFiltered(true);
        } catch (...) {
        }
    }
    UnfilteredLookup(const UnfilteredLookup &) = delete;
    UnfilteredLookup &operator=(const UnfilteredLookup &) = delete;

private:
    Engine::DataSet &m_areas;
    bool m_filtered;
};

// Puts a table's order back.
class KeptOrder
{
public:
    // An order can be set by index name or by field list, and only the one in use is remembered.
    // An unnamed order on ParentCode and Code, for example, is kept as "ParentCode;Code".
    explicit KeptOrder(Engine::Table &table)
        : m_table(table)
        , m_index(table.indexName())
        , m_fields(table.indexName().isEmpty() ? table.indexFields().join(u';') : QString())
    {
    }
    ~KeptOrder()
    {
        try {
            if (!m_index.isEmpty())
                m_table.setIndexName(m_index);
            else
                m_table.setIndexFieldNames(m_fields);
        } catch (...) {
        }
    }
    KeptOrder(const KeptOrder &) = delete;
    KeptOrder &operator=(const KeptOrder &) = delete;

private:
    Engine::Table &m_table;
    QString m_index;
    QString m_fields;
};

} // namespace

// Since a failed read also gives 0, the walks treat it like the top of the tree and stop there
// instead of failing.
qint64 GetParentAreaCode(Engine::DataSet &areas, qint64 areaCode)
{
    if (areaCode < 1)
        return 0;
    try {
        const QVariant parent = Links::lookupValue(areas, QStringLiteral("Code"), areaCode, ParentCode);
        return parent.isValid() && !parent.isNull() ? parent.toLongLong() : 0;
    } catch (...) {
        return 0;
    }
}

qint64 GetChildAreaCode(Engine::DataSet &areas, qint64 areaCode)
{
    if (areaCode < 1)
        return 0;
    try {
        // The cast throws for a dataset that is not a Table; the catch below turns that into 0
        // like other failures.
        auto &table = dynamic_cast<Engine::Table &>(areas);
        Links::ensureOpen(table);
        // Has to be created before the order is changed, because it records the order it finds.
        KeptOrder kept(table);
        table.setIndexFieldNames(ParentCode);
        // Where several areas share the parent, just one code comes back, so the downward walk
        // follows a single line and not the whole subtree.
        const QVariantList child = table.lookup(ParentCode, {areaCode}, QStringLiteral("Code"));
        return child.isEmpty() || child.first().isNull() ? 0 : child.first().toLongLong();
    } catch (...) {
        return 0;
    }
}

// Moves the cursor up one row per level and leaves it there; AreaTimesheetRollUp restores it. With
// area 30 under 20 under 10 and an amount of 2.5, the rows of 20 and 10 each gain 2.5, and the row
// of 30 is not changed.
void AreaTimesheetAddToParents(const RuleContext &context, Engine::DataSet &timesheet, const QString &field,
                               bool memoryCopy, double amount)
{
    Engine::DataSet &areas = context.dataSet(QStringLiteral("FAreaLookup"));
    // The screen's copy holds one row per area and no period.
    const QVariant period = memoryCopy ? QVariant() : timesheet.fieldByName(PeriodStart)->value();
    // Counting the starting area as seen keeps a ParentCode cycle from adding the amount to the
    // row it came from.
    QSet<qint64> seen{areaOf(timesheet)};
    for (int level = 0; level < MaxLevels; ++level) {
        // Read afresh on each pass: after the first level this is the ancestor that the last
        // locate reached.
        const qint64 area = areaOf(timesheet);
        const qint64 parent = memoryCopy ? Links::codeOf(timesheet, ParentCode) : GetParentAreaCode(areas, area);
        if (parent <= 0 || parent == area || seen.contains(parent))
            return;
        seen.insert(parent);
        const bool found = memoryCopy ? timesheet.locate(AreaCode, parent)
                                      : timesheet.locate(AreaCode + u';' + PeriodStart, {parent, period});
        // The next step would start from the row just sought, so an ancestor without a row for
        // this period ends the climb.
        if (!found)
            return;
        addTo(timesheet, field, memoryCopy, amount);
    }
}

// Goes down one child per level, not to all siblings. If 10 has children 20 and 25 and the lookup
// gives 20, the amount goes to 20 and then to the first child of 20, while 25 is left out.
void AreaTimesheetAddToChildren(const RuleContext &context, Engine::DataSet &timesheet, const QString &field,
                                bool memoryCopy, double amount)
{
    Engine::DataSet &areas = context.dataSet(QStringLiteral("FAreaLookup"));
    // The screen's copy holds one row per area and no period.
    const QVariant period = memoryCopy ? QVariant() : timesheet.fieldByName(PeriodStart)->value();
    QSet<qint64> seen{areaOf(timesheet)};
    for (int level = 0; level < MaxLevels; ++level) {
        const qint64 area = areaOf(timesheet);
        bool found = false;
        if (memoryCopy) {
            // A row that names itself as its parent would be found again as its own child.
            if (area == Links::codeOf(timesheet, ParentCode))
                return;
            found = timesheet.locate(ParentCode, area);
        } else {
            const qint64 child = GetChildAreaCode(areas, area);
            if (child == area || child < 1)
                return;
            found = timesheet.locate(AreaCode + u';' + PeriodStart, {child, period});
        }
        // The check comes after the locate, unlike in the upward walk, because in the screen's
        // copy the child's code is known only once its row is found.
        if (!found || seen.contains(areaOf(timesheet)))
            return;
        seen.insert(areaOf(timesheet));
        addTo(timesheet, field, memoryCopy, amount);
    }
}

void AreaTimesheetRollUp(const RuleContext &context, Engine::DataSet &timesheet, const QString &field, double amount)
{
    // The ChangedFlag field alone decides the mode, so a stored timesheet table must not have a
    // field of that name.
    const bool memoryCopy = timesheet.hasField(ChangedFlag);
    UnfilteredLookup lookup(context.dataSet(QStringLiteral("FAreaLookup")));
    // The walks mark only the rows they add to, so the starting row gets its mark here. Its post
    // comes before the walk takes its bookmark.
    if (memoryCopy) {
        if (timesheet.state() == Engine::DataSetState::Browse)
            timesheet.edit();
        timesheet.fieldByName(ChangedFlag)->setAsBoolean(true);
        timesheet.post();
    }
    const auto walk = [&] {
        TimesheetWalk kept(timesheet);
        AreaTimesheetAddToParents(context, timesheet, field, memoryCopy, amount);
        // The upward walk has left the cursor on an ancestor. Without this return the downward
        // walk would start there and add the amount to the wrong rows.
        kept.back();
        AreaTimesheetAddToChildren(context, timesheet, field, memoryCopy, amount);
    };
    // The stored rows change together or not at all; the screen's copy is saved by the screen.
    if (memoryCopy)
        walk();
    else
        runAsOneUnit(databaseOf(timesheet), {&timesheet}, walk);
}

void durationChange(const RuleContext &context, Engine::Field &duration)
{
    // Runs before the difference is taken, so the row's hours are handled even when the roll-up is
    // skipped.
    CustomShare::DurationChange(duration);
    Engine::DataSet &row = *duration.dataSet();
    const QVariant before = duration.oldValue();
    // Only the difference travels: a change from 4 to 6.5 rolls up 2.5, and from 4 to 1 rolls up
    // -3. A missing old value counts as 0.
    const double amount = duration.asFloat() - (before.isNull() || !before.isValid() ? 0.0 : before.toDouble());
    // The walk reads its starting area and period from the current row, so this dataset has to
    // stand on the changed row before the roll-up is called.
    Engine::DataSet &work = context.dataSet(QStringLiteral("FAreaTimesheetWork"));
    Links::ensureOpen(work);
    // A row not stored yet has nothing to start the walk from.
    if (amount == 0 || !work.locate(QStringLiteral("Code"), row.fieldByName(QStringLiteral("Code"))->value()))
        return;
    AreaTimesheetRollUp(context, work, QStringLiteral("Duration"), amount);
}

void AddAreaTimeSheetDefault(const RuleContext &context, qint64 newAreaCode, Engine::DataSet &timesheets)
{
    Engine::DataSet &areas = context.dataSet(QStringLiteral("FAreaLookup"));
    Engine::DataSet &work = context.dataSet(QStringLiteral("FAreaTimesheetWork"));
    RuleSupport::openOrRefresh(areas);
    RuleSupport::openOrRefresh(work);
    qint64 templateArea = 0;
    {
        // For a new area 1500 the filter admits codes 501 to 1499, and the highest of them becomes
        // the template. The new area itself is excluded.
        TovrinCommon::ScopedFilter near(areas, QStringLiteral("(Code >= %1) and (Code < %2)")
                                                   .arg(newAreaCode - TemplateReach)
                                                   .arg(newAreaCode));
        // Taking the maximum makes the result independent of the order in which the lookup is
        // sorted.
        for (areas.first(); !areas.eof(); areas.next())
            templateArea = std::max(templateArea, Links::codeOf(areas, QStringLiteral("Code")));
    }
    if (templateArea <= 0)
        return;
    // The template's periods are copied out first, so the filter on the work dataset is gone
    // before new rows are made.
    QList<QVariantList> periods;
    {
        TovrinCommon::ScopedFilter only(work, QStringLiteral("AreaCode = %1").arg(templateArea));
        periods = RuleSupport::readRows(work, {PeriodStart, QStringLiteral("PeriodEnd"), QStringLiteral("DurationType")});
    }
    for (const QVariantList &period : std::as_const(periods)) {
        // A sub-record that is refused or not in Insert state ends the whole copy. Periods posted
        // in earlier rounds are not undone here.
        if (MainWindowServices::NewSubRecord(AreaKind, &timesheets, false, newAreaCode, TimesheetTab) <= 0
            || timesheets.state() != Engine::DataSetState::Insert) {
            if (timesheets.state() == Engine::DataSetState::Insert)
                timesheets.cancel();
            return;
        }
        // If a value or the post is refused, the open insert is cancelled before the failure goes
        // on to the caller.
        try {
            Links::writeValues(timesheets, {{PeriodStart, period.at(0)},
                                            {QStringLiteral("PeriodEnd"), period.at(1)},
                                            {QStringLiteral("DurationType"), period.at(2)},
                                            {QStringLiteral("Duration"), 0},
                                            {QStringLiteral("DurationHours"), 0}});
            timesheets.post();
        } catch (...) {
            if (timesheets.isEditing())
                timesheets.cancel();
            throw;
        }
    }
}

// Reads the removed area's durations from its timesheet rows, so it has to be called while those
// rows still exist; with none left, nothing is subtracted. The removed area's own area row is not
// needed, because the climb starts from the ancestor passed in.
void AreaTimesheetSubtractFromParents(const RuleContext &context, qint64 ancestorCode, qint64 removedCode)
{
    if (ancestorCode == 0)
        return;
    Engine::DataSet &work = context.dataSet(QStringLiteral("FAreaTimesheetWork"));
    Engine::DataSet &areas = context.dataSet(QStringLiteral("FAreaWork"));
    RuleSupport::openOrRefresh(work);
    RuleSupport::openOrRefresh(areas);
    // The order matters: the positions 0 to 3 are used below for start, end, duration and hours.
    const QStringList periodFields{PeriodStart, QStringLiteral("PeriodEnd"), QStringLiteral("Duration"),
                                   QStringLiteral("DurationHours")};
    QList<QVariantList> removed;
    {
        TovrinCommon::ScopedFilter only(work, QStringLiteral("AreaCode = %1").arg(removedCode));
        removed = RuleSupport::readRows(work, periodFields);
    }
    // A Null total in a removed row counts as 0 and leaves the ancestor's figure as it was.
    const auto number = [](const QVariant &value) { return value.isValid() && !value.isNull() ? value.toDouble() : 0.0; };
    runAsOneUnit(databaseOf(work), {&work}, [&] {
        TovrinCommon::ScopedFilter unfiltered(work, QString());
        QSet<qint64> seen{removedCode};
        qint64 ancestor = ancestorCode;
        // The climb ends at the top, where the parent is 0, at an area already handled, or after
        // ten levels.
        for (int level = 0; level < MaxLevels && ancestor > 0 && !seen.contains(ancestor); ++level) {
            seen.insert(ancestor);
            for (const QVariantList &period : std::as_const(removed)) {
                // A period missing at one ancestor is skipped for that ancestor only, and the
                // climb goes on. If the removed area had 8 for a period and the ancestor holds 20,
                // the ancestor keeps 12.
                if (!work.locate(QStringLiteral("AreaCode;PeriodStart;PeriodEnd"), {ancestor, period.at(0), period.at(1)}))
                    continue;
                // Both totals are taken before either is written: the duration's own rule
                // recomputes the hours.
                Engine::Field *duration = work.fieldByName(periodFields.at(2));
                Engine::Field *hours = work.fieldByName(periodFields.at(3));
                const double durationLeft = duration->asFloat() - number(period.at(2));
                const double hoursLeft = hours->asFloat() - number(period.at(3));
                work.edit();
                duration->setAsFloat(durationLeft);
                // Written after the duration, so that the subtracted hours replace whatever the
                // duration's rule has just put there.
                hours->setAsFloat(hoursLeft);
                work.post();
            }
            ancestor = GetParentAreaCode(areas, ancestor);
        }
    });
}

} // namespace Posting::AreaTimesheets
