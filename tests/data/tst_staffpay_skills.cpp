// The skill analysis of employees' skill rows: the requirement of their current active
// positions and the gaps, after an achievement, a position's requirement or skill, or a
// position's list of skills changes.

#include "tst_staffpay_modules.h"
#include "TestBackend.h"

#include "data/staffpay/SkillAnalysis.h"
#include "engine/Database.h"
#include "engine/Errors.h"

#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace {

// Changes achievements, position requirements and the lists of positions held, by editing cursors
// or by calling the rules in m->custom, and then compares the required and gap figures that
// result. Two rules give those figures: the largest requirement among the positions that count
// wins, and the gap is that requirement less the achievement, but not below zero. Cursors such as
// TStaffSkill and TPositionSkill take the part of record windows, while FStaffSkillWork is the
// work cursor. Tests share no rows, because init builds the modules and their data anew before
// each one.
constexpr qint64 Welding = 11001, Forklift = 11002, FirstAid = 11003;
constexpr qint64 Brown = HrFixture::StaffBrown, Nguyen = HrFixture::StaffNguyen;
constexpr qint64 Manager = HrFixture::ProductionManager, Supervisor = HrFixture::LineSupervisor;
// Codes of rows in the Skill table, not of employees: these are what skillValue and stored expect.
constexpr qint64 BrownWelding = 9401, NguyenWelding = 9402, BrownForklift = 9403;
constexpr qint64 ManagerWelding = 9501, SupervisorWelding = 9502;

} // namespace

// Brown holds the production manager's (3 and 30 % of welding) and the line supervisor's
// position (5 and 50 %); Nguyen holds the line supervisor's.
class TestStaffPaySkills : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before the first test, whereas init and cleanup run around each test
    // function and each of its data rows.
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void achievementGivesRequirementAndGap_data();
    void achievementGivesRequirementAndGap();
    void workCursorTwinIsTheSameRule();
    void deletingARequirementLeavesTheOthers();
    void requirementChangeReachesTheHolders();
    void inactivePositionsAreIgnored();
    void itemThatIsNoNumberIsSkipped();
    void skillCodeChangeMovesTheRequirement();
    void positionGetSkillsAddsEachOnce();
    void failingEmployeeIsPassedOver();
    void holdersAmongManyAreThoseListingThePosition();
    void heldRowIsWrittenOnceItsHolderLetsGo();
    void changeJoinsTheCallersTransaction();
    void postEventsOfTheWorkCursorStillRun();
    void removedAssignmentTakesItsRequirement();

private:
    Engine::DataSet &showPosition(qint64 position);
    // Reads the stored row, not a cursor's edit buffer. A null field comes back as 0, so a test
    // that must tell "never written" from "written as zero" asks stored for the QVariant and
    // checks isNull.
    qint64 skillValue(qint64 row, const char *field) const
    {
        return m->stored(QStringLiteral("Skill"), row, QLatin1String(field)).toLongLong();
    }

    std::unique_ptr<StaffPayModules> m;
};

void TestStaffPaySkills::init()
{
    m = std::make_unique<StaffPayModules>();
    HrFixture &f = *m->fixture;
    // Brown is subject to both welding requirements, 3 and 30 % here and 5 and 50 % below, so his
    // figures show whether the larger one wins and what is left when it goes away.
    f.addRow("PositionSkill", {{"Code", ManagerWelding}, {"PositionCode", Manager}, {"SkillCode", Welding},
                               {"RequiredNbr", 3}, {"RequiredPercent", 30}});
    f.addRow("PositionSkill", {{"Code", SupervisorWelding}, {"PositionCode", Supervisor}, {"SkillCode", Welding},
                               {"RequiredNbr", 5}, {"RequiredPercent", 50}});
    // Neither employee has a first aid row. This requirement is there for the position's list of
    // skills.
    f.addRow("PositionSkill", {{"Code", 9503}, {"PositionCode", Supervisor}, {"SkillCode", FirstAid},
                               {"RequiredNbr", 1}, {"RequiredPercent", 100}});
    // The skill rows are added without required or gap figures. A null in those fields later on
    // therefore means that no analysis has written the row.
    f.addRow("Skill", {{"Code", BrownWelding}, {"StaffCode", Brown}, {"SkillCode", Welding}, {"AchieveCurrent", 4},
                       {"AchievePercent", 40}});
    f.addRow("Skill", {{"Code", NguyenWelding}, {"StaffCode", Nguyen}, {"SkillCode", Welding}, {"AchieveCurrent", 2},
                       {"AchievePercent", 20}});
    // No position asks for forklift at the start, which makes this row the control for changes to
    // welding and the target when a requirement moves to another skill.
    f.addRow("Skill", {{"Code", BrownForklift}, {"StaffCode", Brown}, {"SkillCode", Forklift}, {"AchieveCurrent", 1},
                       {"AchievePercent", 10}});
}

void TestStaffPaySkills::cleanup()
{
    m.reset();
}

// The record window on a position and its skills.
Engine::DataSet &TestStaffPaySkills::showPosition(qint64 position)
{
    // TPosition is moved first so that it stands on the same position as the filter on its skills
    // below; the filter by itself would not move it.
    Engine::DataSet &positions = m->opened(QStringLiteral("TPosition"));
    // qFatal and not QVERIFY, since a failing QVERIFY returns without a value and this function
    // has to return a reference.
    if (!positions.locate(QStringLiteral("Code"), position))
        qFatal("no position %lld", position);
    return m->opened(QStringLiteral("TPositionSkill"), QStringLiteral("PositionCode = %1").arg(position));
}

void TestStaffPaySkills::achievementGivesRequirementAndGap_data()
{
    QTest::addColumn<int>("achieved");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("gapPercent");
    // The supervisor's 5 and 50 % exceed the manager's 3 and 30 %, so the gaps are 5 - 4 = 1 and
    // 50 - 40 = 10.
    QTest::newRow("below the larger requirement") << 4 << 40 << 1 << 10;
    // The differences would be -1 and -20 here; a surplus counts as no gap.
    QTest::newRow("above every requirement") << 6 << 70 << 0 << 0;
}

void TestStaffPaySkills::achievementGivesRequirementAndGap()
{
    QFETCH(int, achieved);
    QFETCH(int, percent);
    QFETCH(int, gap);
    QFETCH(int, gapPercent);
    Engine::DataSet &skills = m->opened(QStringLiteral("TStaffSkill"), QStringLiteral("StaffCode = %1").arg(Brown));
    QVERIFY(skills.locate(QStringLiteral("Code"), BrownWelding));
    skills.edit();
    // The row is never posted in this test. Setting the fields must be enough to fill in the
    // required and gap figures, which are read from the edit buffer.
    skills.fieldByName("AchieveCurrent")->setAsInteger(achieved);
    skills.fieldByName("AchievePercent")->setAsInteger(percent);
    QCOMPARE(skills.fieldByName("RequiredCurrent")->asInteger(), 5);
    QCOMPARE(skills.fieldByName("RequiredPercent")->asInteger(), 50);
    QCOMPARE(skills.fieldByName("GapCurrent")->asInteger(), gap);
    QCOMPARE(skills.fieldByName("GapPercent")->asInteger(), gapPercent);
    QVERIFY(TovrinCommon::LastError.isEmpty());
}

void TestStaffPaySkills::workCursorTwinIsTheSameRule()
{
    Engine::DataSet &skills = m->opened(QStringLiteral("FStaffSkillWork"));
    QVERIFY(skills.locate(QStringLiteral("Code"), NguyenWelding));
    skills.edit();
    skills.fieldByName("AchieveCurrent")->setAsInteger(7);
    skills.post();
    QCOMPARE(skillValue(NguyenWelding, "RequiredCurrent"), 5);
    QCOMPARE(skillValue(NguyenWelding, "GapCurrent"), 0);
    // The achieved percentage is still 20, so 50 - 20 = 30 remains although 7 meets the required
    // 5: number and percentage are worked out independently.
    QCOMPARE(skillValue(NguyenWelding, "GapPercent"), 30);
}

void TestStaffPaySkills::deletingARequirementLeavesTheOthers()
{
    Engine::DataSet &requirements = showPosition(Supervisor);
    QVERIFY(requirements.locate(QStringLiteral("Code"), SupervisorWelding));
    requirements.deleteRecord();
    // With the supervisor's requirement gone the manager's 3 and 30 % are the largest left.
    // Brown's achieved 4 covers the 3, hence no gap below.
    QCOMPARE(skillValue(BrownWelding, "RequiredCurrent"), 3);
    QCOMPARE(skillValue(BrownWelding, "RequiredPercent"), 30);
    QCOMPARE(skillValue(BrownWelding, "GapCurrent"), 0);
    QCOMPARE(skillValue(NguyenWelding, "RequiredCurrent"), 0);
    QCOMPARE(skillValue(BrownForklift, "RequiredCurrent"), 0); // another skill: untouched
    // Null and not merely zero, which shows that the pass for welding did not write the forklift
    // row.
    QVERIFY(m->stored(QStringLiteral("Skill"), BrownForklift, QStringLiteral("GapCurrent")).isNull());
}

void TestStaffPaySkills::requirementChangeReachesTheHolders()
{
    Engine::DataSet &requirements = showPosition(Supervisor);
    QVERIFY(requirements.locate(QStringLiteral("Code"), SupervisorWelding));
    requirements.edit();
    // No post follows. The change of the field alone has to reach the stored rows of the holders:
    // 8 - 4 = 4 is missing for Brown and 8 - 2 = 6 for Nguyen.
    requirements.fieldByName("RequiredNbr")->setAsInteger(8);
    QCOMPARE(skillValue(BrownWelding, "RequiredCurrent"), 8);
    QCOMPARE(skillValue(BrownWelding, "GapCurrent"), 4);
    QCOMPARE(skillValue(NguyenWelding, "RequiredCurrent"), 8);
    QCOMPARE(skillValue(NguyenWelding, "GapCurrent"), 6);
}

void TestStaffPaySkills::inactivePositionsAreIgnored()
{
    // A requirement of an inactive position changes nothing ...
    m->fixture->addRow("Position", {{"Code", 24}, {"Description", "Welder"}, {"Active", false}});
    m->fixture->addRow("PositionSkill", {{"Code", 9504}, {"PositionCode", 24}, {"SkillCode", Welding},
                                         {"RequiredNbr", 9}, {"RequiredPercent", 90}});
    Engine::DataSet &requirements = showPosition(24);
    QVERIFY(requirements.locate(QStringLiteral("Code"), 9504));
    requirements.edit();
    requirements.fieldByName("RequiredNbr")->setAsInteger(10);
    // Still null: position 24 has no effect on Brown's row, which has not been written since init.
    QVERIFY(m->stored(QStringLiteral("Skill"), BrownWelding, QStringLiteral("RequiredCurrent")).isNull());

    // ... and an inactive position held counts for nobody.
    Engine::DataSet &staff = m->opened(QStringLiteral("FStaffWork"));
    QVERIFY(staff.locate(QStringLiteral("Code"), Brown));
    staff.edit();
    // Positions held are a list of codes separated by semicolons: 21 is the production manager, 22
    // the line supervisor and 24 the inactive welder added above.
    staff.fieldByName("PositionCurrentCodes")->setAsString(QStringLiteral("21;22;24"));
    staff.post();
    qint64 percent = 0, number = 0;
    // The percentage is passed before the number, and both are in-out arguments. Position 24 asks
    // for more than 5 and 50 %, so getting exactly those figures shows that it was left out. The
    // final 0 excludes no position.
    m->custom->CalculateSkillAnalysis(Brown, Welding, percent, number, 0);
    QCOMPARE(number, 5);
    QCOMPARE(percent, 50);
}

void TestStaffPaySkills::itemThatIsNoNumberIsSkipped()
{
    Engine::DataSet &staff = m->opened(QStringLiteral("FStaffWork"));
    QVERIFY(staff.locate(QStringLiteral("Code"), Brown));
    staff.edit();
    staff.fieldByName("PositionCurrentCodes")->setAsString(QStringLiteral("21;x;22"));
    staff.post();
    qint64 percent = 0, number = 4; // the running maxima only rise
    // The last argument names a position to leave out. Without the supervisor only the manager's 3
    // and 30 % count: the number stays at its starting 4, because 3 is lower, and the percentage
    // rises from 0 to 30.
    m->custom->CalculateSkillAnalysis(Brown, Welding, percent, number, Supervisor);
    QCOMPARE(number, 4);
    QCOMPARE(percent, 30);
    // The variables keep their values from the call before. With no position left out the
    // supervisor's 5 lifts the 4, which also shows that the item after the "x" is still read.
    m->custom->CalculateSkillAnalysis(Brown, Welding, percent, number, 0);
    QCOMPARE(number, 5);
    QVERIFY(TovrinCommon::LastError.isEmpty());
}

void TestStaffPaySkills::skillCodeChangeMovesTheRequirement()
{
    Engine::DataSet &requirements = showPosition(Supervisor);
    QVERIFY(requirements.locate(QStringLiteral("Code"), SupervisorWelding));
    requirements.edit();
    // One change of the field affects two skills, so the rows of the skill left behind and of the
    // one taken up must both be worked out again, here without a post.
    requirements.fieldByName("SkillCode")->setAsInteger(Forklift);
    QCOMPARE(skillValue(BrownWelding, "RequiredCurrent"), 3); // welding without the supervisor's
    QCOMPARE(skillValue(NguyenWelding, "RequiredCurrent"), 0);
    QCOMPARE(skillValue(BrownForklift, "RequiredCurrent"), 5); // forklift with it
    // Brown has achieved 1 in forklift, and the requirement that moved brings its 5 along: 5 - 1 =
    // 4.
    QCOMPARE(skillValue(BrownForklift, "GapCurrent"), 4);
}

void TestStaffPaySkills::positionGetSkillsAddsEachOnce()
{
    // With this row the supervisor lists three skills. It sets no required figures, and the skill
    // is listed all the same.
    m->fixture->addRow("PositionSkill", {{"Code", 9505}, {"PositionCode", Supervisor}, {"SkillCode", Forklift}});
    // The list starts with a skill the position also has, so the call must add the other two and
    // not repeat this one.
    QString list = QString::number(FirstAid);
    m->custom->PositionGetSkills(list, Supervisor);
    QStringList items = list.split(u';');
    // Sorted because the order of the added items is not part of the rule. The codes have equal
    // length, so text order matches number order.
    items.sort();
    QCOMPARE(items, (QStringList{QString::number(Welding), QString::number(Forklift), QString::number(FirstAid)}));
    m->custom->PositionGetSkills(list, Supervisor);
    QCOMPARE(list.split(u';').size(), 3);
}

// Another program holds Nguyen's skill row: Brown is still recomputed.
void TestStaffPaySkills::failingEmployeeIsPassedOver()
{
    std::unique_ptr<TtvnDBISAMTable> other = m->fixture->newCursor(QStringLiteral("Skill"));
    QVERIFY(other->locate(QStringLiteral("Code"), NguyenWelding));
    // Starting an edit on a second cursor locks the row, as another program would.
    other->edit();
    m->custom->SkillChange(0, Supervisor, StaffPay::Requirement{6, 60}, Welding);
    other->cancel();
    // The stored requirement of the supervisor is still 5. The 6 comes from the figures handed to
    // SkillChange, which count in place of the stored ones.
    QCOMPARE(skillValue(BrownWelding, "RequiredCurrent"), 6);
    QVERIFY(m->stored(QStringLiteral("Skill"), NguyenWelding, QStringLiteral("RequiredCurrent")).isNull());
}

// With many employees holding the skill their lists are read in one pass: only those with the
// line supervisor's code as an item are its holders, however the item is written.
void TestStaffPaySkills::holdersAmongManyAreThoseListingThePosition()
{
    // The first four lists contain 22 once blanks, a leading zero or a plus sign are read as part
    // of a number, even after an item that is none. The next three merely contain the digits: 122,
    // 221, and 2 followed by 2. A search for the text "22" would take 122 and 221 for holders.
    const struct
    {
        const char *list;
        bool holds;
    } cases[] = {{"22", true},   {"21; 22 ", true}, {"x;022", true}, {"+22", true},
                 {"122", false}, {"221;21", false}, {"2;2", false},  {"21", false}};
    constexpr qint64 FirstStaff = 5001, FirstRow = 9601;
    constexpr int Employees = 40; // far more than are looked up one by one
    for (int i = 0; i < Employees; ++i) {
        // Employees beyond the listed cases hold position 21 alone, so they add to the number of
        // rows without adding holders.
        const char *list = i < int(std::size(cases)) ? cases[i].list : "21";
        m->fixture->addRow("Staff", {{"Code", FirstStaff + i}, {"Surname", QStringLiteral("S%1").arg(i)},
                                     {"PositionCurrentCodes", QString::fromLatin1(list)}});
        m->fixture->addRow("Skill", {{"Code", FirstRow + i}, {"StaffCode", FirstStaff + i}, {"SkillCode", Welding},
                                     {"AchieveCurrent", 1}, {"AchievePercent", 10}});
    }
    m->custom->SkillChange(0, Supervisor, StaffPay::Requirement{6, 60}, Welding);
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QVariant required = m->stored(QStringLiteral("Skill"), FirstRow + i, QStringLiteral("RequiredCurrent"));
        // A holder must have a figure and anyone else must have none, so the two flags have to
        // differ. The list is shown as the message when a case fails.
        QVERIFY2(required.isNull() != cases[i].holds, cases[i].list);
        if (cases[i].holds)
            QCOMPARE(required.toLongLong(), 6);
    }
    QVERIFY(m->stored(QStringLiteral("Skill"), FirstRow + Employees - 1, QStringLiteral("RequiredCurrent")).isNull());
    // Brown comes from init and not from the loop, and the same pass must find him: 6 - 4 = 2 is
    // his gap.
    QCOMPARE(skillValue(BrownWelding, "RequiredCurrent"), 6);
    QCOMPARE(skillValue(BrownWelding, "GapCurrent"), 2);
}

// Another program holds Nguyen's skill row until the edit-error handler asks again: his row is
// written too, the work cursor shows the new figures, and no row stays locked after the pass.
void TestStaffPaySkills::heldRowIsWrittenOnceItsHolderLetsGo()
{
    std::unique_ptr<TtvnDBISAMTable> other = m->fixture->newCursor(QStringLiteral("Skill"));
    QVERIFY(other->locate(QStringLiteral("Code"), NguyenWelding));
    other->edit();
    Engine::DataSet &skills = m->opened(QStringLiteral("FStaffSkillWork"));
    int asked = 0;
    skills.onEditError = [&](Engine::DataSet &, const Engine::EngineError &, Engine::DataAction &action) {
        ++asked;
        // The lock has to go before Retry is answered, otherwise the next attempt would meet the
        // same locked row and ask again.
        other->cancel();
        action = Engine::DataAction::Retry;
    };
    m->custom->SkillChange(0, Supervisor, StaffPay::Requirement{6, 60}, Welding);
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    // Asked once: Brown's row was free, and the second attempt at Nguyen's succeeded.
    QCOMPARE(asked, 1);
    for (const qint64 row : {BrownWelding, NguyenWelding}) {
        QCOMPARE(skillValue(row, "RequiredCurrent"), 6);
        QCOMPARE(skillValue(row, "RequiredPercent"), 60);
        QVERIFY(skills.locate(QStringLiteral("Code"), row));
        QCOMPARE(skills.fieldByName("RequiredCurrent")->asInteger(), 6);
    }
    // The percentages are 60 - 40 = 20 for Brown and 60 - 20 = 40 for Nguyen.
    QCOMPARE(skillValue(BrownWelding, "GapPercent"), 20);
    QCOMPARE(skillValue(NguyenWelding, "GapPercent"), 40);
    for (const qint64 row : {BrownWelding, NguyenWelding}) {
        QVERIFY(other->locate(QStringLiteral("Code"), row));
        other->edit(); // throws while the pass still holds the row
        other->cancel();
    }
}

// Inside a transaction of the caller the rows are written as part of it: the work cursor shows
// them, and the rollback takes them back.
void TestStaffPaySkills::changeJoinsTheCallersTransaction()
{
    Engine::DataSet &skills = m->opened(QStringLiteral("FStaffSkillWork"));
    QVERIFY(skills.locate(QStringLiteral("Code"), BrownWelding));
    Engine::Database *database = dynamic_cast<Engine::Table &>(skills).database();
    database->startTransaction();
    // A failing QVERIFY or QCOMPARE returns from the function at once, and this guard then ends
    // the transaction. On the normal path it has been rolled back already, hence the inTransaction
    // test.
    auto rollback = qScopeGuard([database] {
        if (database->inTransaction())
            database->rollback();
    });
    m->custom->SkillChange(0, Supervisor, StaffPay::Requirement{6, 60}, Welding);
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    // SkillChange must leave the caller's transaction open; had it committed, the rollback below
    // could not take the rows back.
    QVERIFY(database->inTransaction());
    QCOMPARE(skills.fieldByName("RequiredCurrent")->asInteger(), 6); // the row it stood on, re-read
    database->rollback();
    QVERIFY(m->stored(QStringLiteral("Skill"), BrownWelding, QStringLiteral("RequiredCurrent")).isNull());
    QVERIFY(TovrinCommon::LastError.isEmpty());
}

// A work cursor with a post event of its own has every changed row posted through it.
void TestStaffPaySkills::postEventsOfTheWorkCursorStillRun()
{
    Engine::DataSet &skills = m->opened(QStringLiteral("FStaffSkillWork"));
    QList<qint64> posted;
    skills.afterPost = [&](Engine::DataSet &row) { posted.append(row.fieldByName("Code")->asInteger()); };
    m->custom->SkillChange(0, Supervisor, StaffPay::Requirement{6, 60}, Welding);
    // The handler refers to the local list, so it is detached before that list goes out of scope.
    skills.afterPost = nullptr;
    std::sort(posted.begin(), posted.end());
    // Exactly the two welding rows, each posted once. Brown's forklift row must not appear.
    QCOMPARE(posted, (QList<qint64>{BrownWelding, NguyenWelding}));
    QCOMPARE(skillValue(NguyenWelding, "RequiredCurrent"), 6);
}

// Brown leaves the line supervisor's position: his welding row falls to the manager's 3, while
// Nguyen, still a line supervisor, keeps 5.
void TestStaffPaySkills::removedAssignmentTakesItsRequirement()
{
    // Posting an achievement fills in the required figures that init leaves empty, so there is
    // something to fall from. For Brown the 4 equals what he has already, while Nguyen rises from
    // 2.
    for (const qint64 row : {BrownWelding, NguyenWelding}) {
        Engine::DataSet &skills = m->opened(QStringLiteral("FStaffSkillWork"));
        QVERIFY(skills.locate(QStringLiteral("Code"), row));
        skills.edit();
        skills.fieldByName("AchieveCurrent")->setAsInteger(4);
        skills.post();
    }
    QCOMPARE(skillValue(BrownWelding, "RequiredCurrent"), 5);
    // Called for its effect of putting TPosition on the supervisor before the incumbents of that
    // position are opened; the skills it returns are not needed.
    showPosition(Supervisor);
    Engine::DataSet &incumbents =
        m->opened(QStringLiteral("TPositionStaff"), QStringLiteral("PositionCode = %1").arg(Supervisor));
    QVERIFY(incumbents.locate(QStringLiteral("Code"), HrFixture::HoldingBrown22));
    incumbents.deleteRecord();
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    // The list of positions held must lose its 22 as well, since the requirement is worked out
    // from that list.
    QCOMPARE(m->stored(QStringLiteral("Staff"), Brown, QStringLiteral("PositionCurrentCodes")).toString(),
             QString::number(Manager));
    QCOMPARE(skillValue(BrownWelding, "RequiredCurrent"), 3);
    QCOMPARE(skillValue(BrownWelding, "GapCurrent"), 0);
    QCOMPARE(skillValue(NguyenWelding, "RequiredCurrent"), 5);
    // Nguyen's gap is 5 - 4 = 1 with the achievement posted above.
    QCOMPARE(skillValue(NguyenWelding, "GapCurrent"), 1);
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStaffPaySkills)
#include "tst_staffpay_skills.moc"
