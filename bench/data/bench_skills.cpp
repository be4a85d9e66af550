// A position's changed requirement of a skill that 50 positions require and 5,000 employees
// hold, beside the same reads and updates written as prepared statements in one transaction.
// Each employee holds two neighbouring positions of the 50, which all ask the same but the
// first; its requirement moves between two figures above the others, so the rows of its 200
// holders change each time while the other 4,800 are read and left alone.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "data/staffpay/SkillAnalysis.h"
#include "engine/Database.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using BenchSupport::appendRow;
using BenchSupport::openTable;

constexpr int Positions = 50;
// 5,000 employees with two positions each make 10,000 holdings, or 200 for each of the 50
// positions.
constexpr int Employees = 5000;
// The starting codes leave room between the ranges: positions run from 100 to 149, employees from
// 10000 to 14999 and skill rows from 50000 to 54999.
constexpr qint64 Skill = 7, FirstPosition = 100, FirstStaff = 10000, FirstSkillRow = 50000;
constexpr qint64 Changed = FirstPosition; // the position whose requirement changes
// Must stay below every figure the benchmarks give the changed position (5 to 8, and 50 to 80
// percent). Otherwise these would win the maximum and the holders' rows would not change.
constexpr qint64 OtherNumber = 2, OtherPercent = 20;

struct Data
{
    // Declared before the table cursors so that it is destroyed after them, since they work on its
    // database.
    TestDatabase data;
    Engine::Database *custom = nullptr;
    std::unique_ptr<Engine::Table> positions, positionSkills, staff, staffSkills;

    Data()
    {
        custom = data.addDatabase(QStringLiteral("DBCustom"));
        positions = openTable(custom, "Position");
        positionSkills = openTable(custom, "PositionSkill");
        staff = openTable(custom, "Staff");
        staffSkills = openTable(custom, "Skill");
        custom->startTransaction();
        for (int p = 0; p < Positions; ++p) {
            const qint64 code = FirstPosition + p;
            appendRow(*positions, {{"Code", code}, {"Description", QStringLiteral("P%1").arg(code)}, {"Active", true}});
            // The requirement row takes the position's code as its own, which lets
            // setRequirement() find it by Code alone.
            appendRow(*positionSkills, {{"Code", code}, {"PositionCode", code}, {"SkillCode", Skill},
                                        {"RequiredNbr", OtherNumber}, {"RequiredPercent", OtherPercent}});
        }
        for (int e = 0; e < Employees; ++e) {
            const qint64 code = FirstStaff + e;
            const qint64 held = FirstPosition + e % Positions;
            // The second position wraps round: employee 0 holds 100 and 101, employee 49 holds 149
            // and 100. Position 100 is therefore held by the employees whose index modulo 50 is 0
            // or 49.
            const qint64 other = FirstPosition + (e + 1) % Positions;
            appendRow(*staff, {{"Code", code}, {"Surname", QStringLiteral("S%1").arg(code)},
                               {"PositionCurrentCodes", QStringLiteral("%1;%2").arg(held).arg(other)}});
            // The stored figures already agree with the requirements: 3 and 40 achieved against 2
            // and 20 required leave no gap. The first change therefore starts from settled rows.
            appendRow(*staffSkills, {{"Code", FirstSkillRow + e}, {"StaffCode", code}, {"SkillCode", Skill},
                                     {"AchieveCurrent", 3}, {"AchievePercent", 40}, {"RequiredCurrent", OtherNumber},
                                     {"RequiredPercent", OtherPercent}, {"GapCurrent", 0}, {"GapPercent", 0}});
        }
        custom->commit();
    }

    StaffPay::SkillCursors cursors() { return {*positions, *positionSkills, *staff, *staffSkills}; }

    // A missing row gives -1, which equals none of the figures used here, so the benchmarks'
    // checks fail on it.
    qint64 requiredOf(qint64 staffCode)
    {
        const QVariantList found =
            staffSkills->lookup(QStringLiteral("StaffCode;SkillCode"), {staffCode, Skill}, QStringLiteral("RequiredCurrent"));
        return found.isEmpty() ? -1 : found.first().toLongLong();
    }
};

Data &data()
{
    static Data made;
    return made;
}

// The requirement row of the changed position, given its new figures as the edit rule does.
void setRequirement(Data &d, qint64 number, qint64 percent)
{
    Engine::Table &rows = *d.positionSkills;
    rows.locate(QStringLiteral("Code"), Changed);
    rows.edit();
    rows.fieldByName(QStringLiteral("RequiredNbr"))->setAsInteger(number);
    rows.fieldByName(QStringLiteral("RequiredPercent"))->setAsInteger(percent);
    rows.post();
}

void BM_SkillRequirementChange(benchmark::State &state)
{
    Data &d = data();
    qint64 number = 5;
    for (auto _ : state) {
        state.PauseTiming();
        // The requirement row is posted while the clock is stopped, so only the recomputation of
        // the employees' rows is timed.
        setRequirement(d, number, number * 10);
        state.ResumeTiming();
        StaffPay::SkillChange(d.cursors(), 0, Changed, {number, number * 10}, Skill);
        state.PauseTiming();
        // The first employee holds positions 100 and 101 and must show the new figure. The second
        // holds 101 and 102 and must still show 2, which catches a recomputation that reaches too
        // far.
        if (d.requiredOf(FirstStaff) != number || d.requiredOf(FirstStaff + 1) != OtherNumber) {
            state.SkipWithError("the holders' rows were not recomputed");
            break;
        }
        state.ResumeTiming();
        // Alternating keeps every iteration a real change; with the same figure twice, the
        // holders' rows would already be right and there would be nothing to write.
        number = number == 5 ? 6 : 5;
    }
}
BENCHMARK(BM_SkillRequirementChange)->Unit(benchmark::kMillisecond)->Iterations(6);

// A table as plain SQL names it on either back end: schema and stored names quoted.
QString qualified(Engine::Database *database, const QString &table)
{
    return BenchSupport::storedName(*database, table);
}

// The same: the requirements of the active positions read once, every skill row of the skill
// with its employee's position list, and the changed holders' rows updated by key.
void BM_RawSkillRequirementChange(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.custom->connection();
    const QString positionSkills = qualified(d.custom, QStringLiteral("PositionSkill"));
    const QString positions = qualified(d.custom, QStringLiteral("Position"));
    const QString skills = qualified(d.custom, QStringLiteral("Skill"));
    const QString staff = qualified(d.custom, QStringLiteral("Staff"));
    // Both benchmarks share one Data, and the one above ends its six iterations on 6. Starting
    // from 7 makes the first iteration here a change as well.
    qint64 number = 7;
    for (auto _ : state) {
        state.PauseTiming();
        setRequirement(d, number, number * 10);
        state.ResumeTiming();
        connection.transaction();
        QSqlQuery required(connection);
        required.prepare(QStringLiteral("SELECT s.\"PositionCode\", s.\"RequiredNbr\", s.\"RequiredPercent\" FROM %1 s "
                                        "JOIN %2 p ON p.\"Code\" = s.\"PositionCode\" WHERE s.\"SkillCode\" = ? AND p.\"Active\"")
                             .arg(positionSkills, positions));
        required.addBindValue(Skill);
        if (!BenchSupport::execOrSkip(state, required))
            break;
        // Holding the requirements in memory means no further query for each employee when their
        // largest is sought.
        QHash<qint64, StaffPay::Requirement> byPosition;
        while (required.next())
            byPosition.insert(required.value(0).toLongLong(), {required.value(1).toLongLong(), required.value(2).toLongLong()});
        QSqlQuery rows(connection);
        rows.prepare(QStringLiteral("SELECT k.\"Code\", k.\"AchieveCurrent\", k.\"AchievePercent\", k.\"RequiredCurrent\", "
                                    "k.\"RequiredPercent\", s.\"PositionCurrentCodes\" FROM %1 k "
                                    "JOIN %2 s ON s.\"Code\" = k.\"StaffCode\" WHERE k.\"SkillCode\" = ?")
                         .arg(skills, staff));
        rows.addBindValue(Skill);
        if (!BenchSupport::execOrSkip(state, rows))
            break;
        QSqlQuery update(connection);
        // Prepared once and executed again for each changed row; only the bound values differ.
        update.prepare(QStringLiteral("UPDATE %1 SET \"RequiredCurrent\" = ?, \"RequiredPercent\" = ?, \"GapCurrent\" = ?, "
                                      "\"GapPercent\" = ? WHERE \"Code\" = ?")
                           .arg(skills));
        while (rows.next()) {
            const QList<qint64> held = StaffPay::codesOf(rows.value(5).toString());
            // The positions are stored as text such as "100;101", so holders are picked out here
            // rather than in the SELECT. All 5,000 rows are read and 4,800 stop at this test.
            if (!held.contains(Changed))
                continue;
            StaffPay::Requirement largest;
            for (const qint64 position : held) {
                const auto found = byPosition.constFind(position);
                // A position that is inactive or does not require the skill is absent from the
                // hash and adds nothing to the maximum.
                if (found == byPosition.constEnd())
                    continue;
                // Number and percent are maximised separately, so they may come from different
                // positions. For the first employee, 7 and 70 from position 100 beat 2 and 20 from
                // position 101.
                largest.number = std::max(largest.number, found->number);
                largest.percent = std::max(largest.percent, found->percent);
            }
            // A row that already carries the right requirement is not written.
            if (largest.number == rows.value(3).toLongLong() && largest.percent == rows.value(4).toLongLong())
                continue;
            // Values are bound by position, so this order must follow the placeholders of the
            // UPDATE, with the key last. Qt starts again at the first placeholder after each
            // execution.
            update.addBindValue(largest.number);
            update.addBindValue(largest.percent);
            // A gap never goes below zero. With 7 and 70 required against 3 and 40 achieved, the
            // gaps are 4 and 30. The explicit type is needed because std::max does not accept a
            // plain 0 beside a qint64.
            update.addBindValue(std::max<qint64>(0, largest.number - rows.value(1).toLongLong()));
            update.addBindValue(std::max<qint64>(0, largest.percent - rows.value(2).toLongLong()));
            update.addBindValue(rows.value(0));
            if (!BenchSupport::execOrSkip(state, update))
                break;
        }
        // The commit falls inside the measured time, so the cost of making the updates permanent
        // is counted.
        connection.commit();
        state.PauseTiming();
        if (d.requiredOf(FirstStaff) != number) {
            state.SkipWithError("the holders' rows were not updated");
            break;
        }
        state.ResumeTiming();
        // Alternates for the same reason as above: a repeated figure would leave no row to update.
        number = number == 7 ? 8 : 7;
    }
}
BENCHMARK(BM_RawSkillRequirementChange)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
