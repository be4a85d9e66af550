/*
 * Works out what a skill demands of each employee, as the largest number and percentage over the
 * active positions held, and hands the result to the skill rows. For one skill the requirements
 * are read once into a map by position, each employee's position list is parsed into codes, and
 * the two are joined to give one target per row, which the row store then writes. The cursors
 * passed in are the shared state: each entry routine opens or refreshes those it reads before
 * anything is looked up. A change to a position's skills runs through the same per-skill
 * recomputation as a single requirement change, while an edited row gets its figures assigned
 * directly.
 */
#include "SkillAnalysis.h"

#include "SkillAnalysisRows.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "shared/custom/RuleSupport.h"

#include <QHash>
#include <QSet>
#include <QStringTokenizer>

#include <algorithm>
#include <functional>

namespace StaffPay {

namespace {

const QString Code = QStringLiteral("Code");
const QString StaffCode = QStringLiteral("StaffCode");
const QString SkillCode = QStringLiteral("SkillCode");
const QString PositionCode = QStringLiteral("PositionCode");
const QString PositionCurrentCodes = QStringLiteral("PositionCurrentCodes");

// Above this many employees their position lists are read in one pass instead of one by one.
constexpr int LookupLimit = 32;

// What the positions that require one skill ask of it, read once: active positions only.
class SkillRequirements
{
public:
    SkillRequirements(const SkillCursors &cursors, qint64 skillCode)
    {
        QList<QVariantList> rows;
        {
            // The rows are copied out inside this block, so the filter lasts only for the read.
            const RuleSupport::ScopedFilter bySkill(cursors.positionSkills,
                                                    QStringLiteral("SkillCode = %1").arg(skillCode));
            rows = RuleSupport::readRows(cursors.positionSkills,
                                         {PositionCode, QStringLiteral("RequiredNbr"), QStringLiteral("RequiredPercent")});
        }
        for (const QVariantList &row : rows) {
            // The first row of an active position wins: with rows 3/50 and 5/40 for the same
            // position, 3/50 is kept and the second is dropped without another lookup.
            const qint64 position = row.at(0).toLongLong();
            if (m_required.contains(position) || !active(cursors.positions, position))
                continue;
            m_required.insert(position, {row.at(1).toLongLong(), row.at(2).toLongLong()});
        }
    }

    // Works only upwards from what the caller put in largest. Number and percentage are compared
    // separately and may come from different positions: 2/80 and 5/60 together give 5/80.
    void raise(const QList<qint64> &positions, qint64 excluded, Requirement &largest) const
    {
        for (const qint64 position : positions) {
            // Code 0 stands for a list item that was no number, so it is skipped even when nothing
            // is excluded.
            if (position == 0 || position == excluded)
                continue;
            const auto found = m_required.constFind(position);
            if (found == m_required.constEnd())
                continue;
            largest.number = std::max(largest.number, found->number);
            largest.percent = std::max(largest.percent, found->percent);
        }
    }

private:
    static bool active(Engine::DataSet &positions, qint64 position)
    {
        // Matching on both columns makes a missing position and an inactive one look the same: no
        // result.
        return !positions.lookup(QStringLiteral("Code;Active"), {position, true}, Code).isEmpty();
    }

    // Keyed by position code. A position absent here either does not require the skill or is not
    // active; raise passes over both.
    QHash<qint64, Requirement> m_required;
};

// The employee's current positions.
QList<qint64> currentCodesOf(Engine::DataSet &staff, qint64 staffCode)
{
    // An employee who is not found gets an empty list, the same as one without positions.
    const QVariantList found = staff.lookup(Code, {staffCode}, PositionCurrentCodes);
    return found.isEmpty() ? QList<qint64>() : codesOf(found.at(0).toString());
}

// The current positions of the employees, by staff code; of many employees only of those that
// hold the position. A list holding a position of 1 or more has its digits in its text (0 is
// also any item that is no number).
QHash<qint64, QList<qint64>> currentCodesOf(Engine::DataSet &staff, const QList<qint64> &employees, qint64 holding)
{
    QHash<qint64, QList<qint64>> codes;
    // The short path ignores holding and returns lists of non-holders too, so the caller has to
    // test membership itself.
    if (employees.size() <= LookupLimit) {
        for (const qint64 employee : employees)
            codes.insert(employee, currentCodesOf(staff, employee));
        return codes;
    }
    const QSet<qint64> wanted(employees.begin(), employees.end());
    const QStringList columns{Code, PositionCurrentCodes};
    // The text match only narrows the read: looking for 12 also finds lists with 112 or 120.
    // Without a narrowed table the whole staff cursor is read.
    const std::unique_ptr<Engine::Table> naming =
        holding >= 1 ? narrowTable(staff, columns, QStringLiteral("PositionCurrentCodes LIKE '%%1%'").arg(holding))
                     : nullptr;
    for (const QVariantList &row : RuleSupport::readRows(naming ? *naming : staff, columns))
        if (wanted.contains(row.at(0).toLongLong()))
            codes.insert(row.at(0).toLongLong(), codesOf(row.at(1).toString()));
    return codes;
}

void openAll(const SkillCursors &cursors)
{
    for (Engine::DataSet *dataSet : {&cursors.positions, &cursors.positionSkills, &cursors.staff, &cursors.staffSkills})
        RuleSupport::openOrRefresh(*dataSet);
}

// Gives each row the requirement required finds for its employee's positions; a row it finds
// none for is left.
void recompute(SkillAnalysisRows &store, qint64 skillCode, const QList<SkillRow> &rows,
               const QHash<qint64, QList<qint64>> &positions,
               const std::function<bool(const QList<qint64> &, Requirement &)> &required)
{
    // Each row starts from a zero requirement, and an employee missing from positions counts as
    // holding none. Targets are gathered first and stored in one call per skill.
    QList<SkillTarget> targets;
    for (const SkillRow &row : rows) {
        Requirement largest;
        if (required(positions.value(row.staffCode), largest))
            targets.append({row, largest});
    }
    store.store(skillCode, targets);
}

QList<qint64> employeesOf(const QList<SkillRow> &rows)
{
    QList<qint64> employees;
    for (const SkillRow &row : rows)
        employees.append(row.staffCode);
    return employees;
}

} // namespace

// Order and duplicates are kept, and blank items are dropped: "12; x;;7" gives 12, 0, 7. A number
// too large for 64 bits also reads 0.
QList<qint64> codesOf(const QString &list)
{
    QList<qint64> codes;
    for (const QStringView item : QStringView(list).tokenize(u';')) {
        const QStringView trimmed = item.trimmed();
        if (trimmed.isEmpty())
            continue;
        bool ok = false;
        const qint64 code = trimmed.toLongLong(&ok);
        codes.append(ok ? code : 0);
    }
    return codes;
}

void CalculateSkillAnalysis(const SkillCursors &cursors, qint64 staffCode, qint64 skillCode, Requirement &largest,
                            qint64 excludedPosition)
{
    // The skill rows' cursor is left out because nothing here reads it.
    for (Engine::DataSet *dataSet : {&cursors.positions, &cursors.positionSkills, &cursors.staff})
        RuleSupport::openOrRefresh(*dataSet);
    SkillRequirements(cursors, skillCode).raise(currentCodesOf(cursors.staff, staffCode), excludedPosition, largest);
}

void SkillChange(const SkillCursors &cursors, qint64 staffCode, qint64 positionCode, Requirement required,
                 qint64 skillCode)
{
    if (skillCode <= 0)
        return;
    openAll(cursors);
    const SkillRequirements requirements(cursors, skillCode);
    SkillAnalysisRows store(cursors.staffSkills);
    const QList<SkillRow> rows = store.rowsOf(skillCode, staffCode);
    const QHash<qint64, QList<qint64>> positions = currentCodesOf(cursors.staff, employeesOf(rows), positionCode);
    recompute(store, skillCode, rows, positions, [&](const QList<qint64> &current, Requirement &largest) {
        // Returning false leaves the row untouched. This is also what weeds out employees whose
        // list matched only by its digits.
        if (!current.contains(positionCode))
            return false;
        // The position's stored requirement is excluded and the given one takes its place, so a
        // lowered figure takes effect. Stored 5/80, given 3/60 and another position asking 2/90
        // result in 3/90.
        requirements.raise(current, positionCode, largest);
        largest.number = std::max(largest.number, required.number);
        largest.percent = std::max(largest.percent, required.percent);
        return true;
    });
}

void RecalculateEmployeeSkills(const SkillCursors &cursors, qint64 staffCode, const QString &list)
{
    if (staffCode <= 0)
        return;
    openAll(cursors);
    // The position list does not depend on the skill, so one read serves the whole loop.
    const QHash<qint64, QList<qint64>> positions{{staffCode, currentCodesOf(cursors.staff, staffCode)}};
    SkillAnalysisRows store(cursors.staffSkills);
    for (const qint64 skill : codesOf(list)) {
        if (skill <= 0)
            continue;
        const SkillRequirements requirements(cursors, skill);
        recompute(store, skill, store.rowsOf(skill, staffCode), positions, [&](const QList<qint64> &current,
                                                                               Requirement &largest) {
            requirements.raise(current, 0, largest);
            // Unlike in SkillChange, the row is always a target: an employee with no requiring
            // position left goes back to a requirement of zero.
            return true;
        });
    }
}

void PositionGetSkills(const SkillCursors &cursors, QString &list, qint64 positionCode)
{
    RuleSupport::openOrRefresh(cursors.positionSkills);
    QList<QVariantList> rows;
    {
        const RuleSupport::ScopedFilter byPosition(cursors.positionSkills,
                                                   QStringLiteral("PositionCode = %1").arg(positionCode));
        rows = RuleSupport::readRows(cursors.positionSkills, {SkillCode});
    }
    // The codes are tracked beside the text so that duplicates are found by value, while the
    // existing text is only appended to: "3;5" with required skills 5 and 8 becomes "3;5;8".
    QList<qint64> held = codesOf(list);
    for (const QVariantList &row : rows) {
        const qint64 skill = row.at(0).toLongLong();
        if (held.contains(skill))
            continue;
        held.append(skill);
        // A list already ending in a separator gets no second one.
        if (!list.isEmpty() && !list.endsWith(u';'))
            list += u';';
        list += QString::number(skill);
    }
}

void PositionAssignSkills(const SkillCursors &cursors, const QString &list, const QString &mode)
{
    Q_UNUSED(mode)
    RuleSupport::openOrRefresh(cursors.positionSkills);
    RuleSupport::openOrRefresh(cursors.positions);
    if (list.trimmed().isEmpty())
        return;
    for (const qint64 skill : codesOf(list)) {
        QList<QVariantList> rows;
        {
            const RuleSupport::ScopedFilter bySkill(cursors.positionSkills, QStringLiteral("SkillCode = %1").arg(skill));
            // The rows must be complete before the loop below, since SkillChange refreshes and
            // filters this same cursor.
            rows = RuleSupport::readRows(cursors.positionSkills,
                                         {PositionCode, QStringLiteral("RequiredNbr"), QStringLiteral("RequiredPercent")});
        }
        for (const QVariantList &row : rows) {
            const qint64 position = row.at(0).toLongLong();
            // Looked up by code alone to tell a missing position, which is skipped, from an
            // inactive one, which goes on with a zero requirement so that its holders' figures can
            // fall.
            const QVariantList found = cursors.positions.lookup(Code, {position}, QStringLiteral("Active"));
            if (found.isEmpty())
                continue;
            Requirement required;
            if (found.at(0).toBool())
                required = {row.at(1).toLongLong(), row.at(2).toLongLong()};
            // Staff code 0 addresses all holders; skill codes of 0 or below end inside
            // SkillChange.
            SkillChange(cursors, 0, position, required, skill);
        }
    }
}

void TStaffSkillAchieveChange(const SkillCursors &cursors, Engine::Field &changed)
{
    Engine::DataSet &row = *changed.dataSet();
    const QList<Engine::Field *> f = RuleSupport::requireFields(
        row, {StaffCode, SkillCode, QStringLiteral("AchieveCurrent"), QStringLiteral("AchievePercent")});
    // Starting at zero and excluding no position makes the result the full requirement; the
    // achieved figures come from the row being changed.
    Requirement largest;
    CalculateSkillAnalysis(cursors, f[0]->asInteger(), f[1]->asInteger(), largest, 0);
    assignFigures(row, figuresOf(largest, f[2]->asInteger(), f[3]->asInteger()));
}

} // namespace StaffPay
