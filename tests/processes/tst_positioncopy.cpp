// A position's education items and skills copied to its holders or to other positions (wizard
// types 8 and 9): one review row per item and target ticked as the item is, the add, update and
// skip matrix of skills, what an update keeps, the quick run's box, and the writing.

#include "EducationTestData.h"

#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "processes/education/EducationSkillCopyWizard.h"
#include "processes/education/PositionCopy.h"
#include "processes/selectors/TFSelector.h"
#include "processes/wizard/WizardCatalogue.h"
#include "processes/wizard/WizardNavigator.h"
#include "shared/MemIniFile.h"
#include "toolkit/DBLookupCombo.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTest>

using namespace EducationTestData;
using PositionCopy::Kind;

namespace {

constexpr qint64 Position = HrFixture::LineSupervisor; // held by Brown, Nguyen and (here) Smith
constexpr qint64 HoldingSmith22 = 4101;
// Safety and Welding are stored as mandatory and Health is not, which is why two of three items
// start ticked in the tests below.
constexpr qint64 ItemSafety = 9601, ItemWelding = 9602, ItemHealth = 9603;
constexpr qint64 SkillRigging = 9751, SkillFirstAid = 9752;
// The Need codes are PositionSkill rows, what the position asks for. The Held codes are Skill
// rows, what an employee already has.
constexpr qint64 NeedRigging = 9611, NeedFirstAid = 9612;
constexpr qint64 HeldBrown = 9621, HeldNguyen = 9622;

} // namespace

// Most tests drive the real wizard: start opens it, Next moves through the steps, and
// ProcessChoice writes the ticked review rows. The skill matrix calls PositionCopy directly
// instead. Each test gets a new fixture from init, and the members are shared only between init,
// the test and cleanup.
class TestPositionCopy : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    // These cursors and the work query are owned here and lent to the wizard as plain pointers, so
    // they must outlive it.
    std::unique_ptr<TtvnDBISAMTable> education, positionEducation, skills, positionSkills;
    std::unique_ptr<Engine::Query> work;
    std::unique_ptr<WizardNavigator> wizard;
    QString keptRights;
    // Every text the quick run would have shown, in order of appearance; the answer below is what
    // the replaced box returns, with false standing for No.
    QList<PositionCopy::QuickText> boxes;
    bool answer = false;

    // Gives null when the navigator's current type is another class. start checks this once, and
    // the tests then use the result without testing it again.
    EducationSkillCopyWizard *type() const { return dynamic_cast<EducationSkillCopyWizard *>(wizard->currentType()); }
    Engine::Database &database() { return *fixture->database(QStringLiteral("DBCustom")); }
    QString lastShown() const { return fixture->ui.dialogs.isEmpty() ? QString() : fixture->ui.dialogs.last().text; }

    // Called by the wizard through the function registered in init, not by the tests. It reads the
    // members at the time of that call, so they must be set by then.
    PositionCopySources sources()
    {
        const CommonDataShare::KeyCursors keys = fixture->keyCursors();
        PositionCopySources made;
        made.database = &database();
        made.education = education.get();
        made.positionEducation = positionEducation.get();
        made.skills = skills.get();
        made.positionSkills = positionSkills.get();
        made.checkKey = &keys.checkKey;
        made.counters = &keys.tableCode;
        made.currentPosition = Position;
        // The holding decides who receives the quick run's entries, while the name only fills the
        // text of the box. The quick run test relies on this: it finds the name below in the box
        // and the new courses under StaffBrown.
        made.currentHolding = HrFixture::HoldingBrown22;
        made.currentName = QStringLiteral("Smith, John");
        return made;
    }
    // Replaces any earlier wizard with a new one. An empty code opens the copy to holders, "P" the
    // copy to other positions, and "Q" makes the quick run, which asks its question and writes
    // within Execute. QVERIFY leaves only this helper, so a caller continues after a failure.
    void start(int wizardType, const QString &code)
    {
        wizard = std::make_unique<WizardNavigator>(work.get());
        wizard->Execute(wizardType, code, false, QString());
        QVERIFY(type());
    }
    void tickHoldings(const QList<qint64> &holdings)
    {
        for (qint64 holding : holdings)
            type()->targetSelector()->SetSelected(holding, true);
    }
    // Counts stored rows for one code. Table and field names cannot be bound as parameters, so
    // they are joined into the text and only the code is bound.
    int rowsOf(const QString &table, const char *field, qint64 code)
    {
        Engine::Query read;
        read.setDatabase(&database());
        read.setSql(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + QLatin1String(field)
                    + QStringLiteral(" = :C"));
        read.setParam(QStringLiteral("C"), code);
        read.open();
        return read.field(0)->asInteger();
    }

private slots:
    // Runs before each test function. The rows are stored before the cursors are made and the
    // wizard types registered, so a wizard finds complete data when a test opens it.
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        // The rights are process-wide, so the old value is kept before all rights are granted;
        // cleanup puts it back.
        keptRights = AdministrationServices::values().UserRights;
        AdministrationServices::values().UserRights = Rights::all(true);
        addCourses(*fixture);
        for (const auto &[code, name] : {std::pair{SkillRigging, "Rigging"}, std::pair{SkillFirstAid, "First Aid"}})
            fixture->addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", 391}, {"DescriptionLong", name}});
        // Both counters start at 9850, above the codes that the constants give to the rows stored
        // here.
        for (int counter : {PositionCopy::SkillCounter, PositionCopy::PositionEducationCounter})
            fixture->addRow(QStringLiteral("TableCode"), {{"Code", counter}, {"ParameterNumber1", 9850}});
        // Adds the third holder of the position, the one who has neither the courses nor the
        // skill. The matrix needs this person for its add case.
        fixture->addRow(QStringLiteral("PositionStaff"), {{"Code", HoldingSmith22}, {"PositionCode", Position},
                                                          {"ContactCode", HrFixture::ContactSmith}, {"Active", true}});
        // Only this item has a cost and a category, so finding "Induction" on an employee later
        // shows that the item's own details were copied.
        fixture->addRow(QStringLiteral("PositionEducation"), {{"Code", ItemSafety}, {"PositionCode", Position},
                                                              {"CourseCode", CourseSafety}, {"Mandatory", true},
                                                              {"Cost", 50.0}, {"Category", "Induction"}});
        fixture->addRow(QStringLiteral("PositionEducation"), {{"Code", ItemWelding}, {"PositionCode", Position},
                                                              {"CourseCode", CourseWelding}, {"Mandatory", true}});
        fixture->addRow(QStringLiteral("PositionEducation"), {{"Code", ItemHealth}, {"PositionCode", Position},
                                                              {"CourseCode", CourseHealth}, {"Mandatory", false}});
        fixture->addRow(QStringLiteral("PositionSkill"), {{"Code", NeedRigging}, {"PositionCode", Position},
                                                          {"SkillCode", SkillRigging}, {"RequiredNbr", 3},
                                                          {"RequiredPercent", 60.0}, {"Mandatory", true}});
        // Held at 2 against the required 3, so this row is open to an update. Its review date,
        // reviewer and method are there to show what an update leaves alone.
        fixture->addRow(QStringLiteral("Skill"), {{"Code", HeldBrown}, {"StaffCode", HrFixture::StaffBrown},
                                                  {"SkillCode", SkillRigging}, {"AchieveCurrent", 2},
                                                  {"ReviewDate", QDate(2023, 6, 1)}, {"ReviewBy", HrFixture::ContactSmith},
                                                  {"AchieveMethod", "Course"}});
        // Held at 3, exactly what the position requires. An equal level counts as met, so this
        // holder is skipped when higher requirements are copied.
        fixture->addRow(QStringLiteral("Skill"), {{"Code", HeldNguyen}, {"StaffCode", HrFixture::StaffNguyen},
                                                  {"SkillCode", SkillRigging}, {"AchieveCurrent", 3}});
        education = fixture->newCursor(QStringLiteral("Education"));
        positionEducation = fixture->newCursor(QStringLiteral("PositionEducation"));
        skills = fixture->newCursor(QStringLiteral("Skill"));
        positionSkills = fixture->newCursor(QStringLiteral("PositionSkill"));
        work = std::make_unique<Engine::Query>();
        work->setDatabase(&database());
        // The registered functions capture this object and build a new wizard type on each call.
        // The catalogue outlives the test, so cleanup has to replace them.
        for (int wizardType : {8, 9})
            WizardCatalogue::registerType(wizardType, [this, wizardType] {
                auto made = std::make_unique<EducationSkillCopyWizard>(wizardType == 8 ? Kind::Education : Kind::Skills,
                                                                       [this] { return sources(); });
                // Takes the place of the modal box, which would wait for a user. It records the
                // text and returns the answer the test has set.
                made->confirmQuickRun = [this](const PositionCopy::QuickText &text, QWidget *) {
                    boxes << text;
                    return answer;
                };
                return made;
            });
    }
    // Runs after every test, failed ones included, and the order matters. The wizard goes first
    // because it uses the query and cursors, and the fixture last because they work on its
    // database.
    void cleanup()
    {
        wizard.reset();
        // An empty function replaces each registration, so the catalogue no longer holds one that
        // points at this test object.
        WizardCatalogue::registerType(8, {});
        WizardCatalogue::registerType(9, {});
        AdministrationServices::values().UserRights = keptRights;
        work.reset();
        education.reset();
        positionEducation.reset();
        skills.reset();
        positionSkills.reset();
        fixture.reset();
        // One test object serves all test functions, so texts and answer would otherwise carry
        // over into the next one.
        boxes.clear();
        answer = false;
    }

    // Two employees, three items of which two are ticked: six rows, four ticked, four written.
    void educationForHolders()
    {
        start(8, QString());
        QVERIFY(type()->rbEmployee()->isChecked());
        QVERIFY(type()->chkNotPresent()->isChecked());
        QVERIFY(type()->chkHigher()->isHidden());
        // No position has been chosen yet, so the step refuses and the index stays at 0.
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 0);
        QCOMPARE(lastShown(), EducationSkillCopyWizard::NoPositionText);
        type()->cboEducCopyPosition()->setValue(QString::number(Position));
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        // The two mandatory items are ticked from the start, and the radio button for mandatory
        // items reflects that.
        QCOMPARE(type()->itemSelector()->list().tickedCodes().size(), 2);
        QVERIFY(type()->rbItemsMandatory()->isChecked());
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        // Refused again, this time because no employee is ticked. The index checked after the next
        // call shows that only one step was gained.
        wizard->Next();
        QCOMPARE(lastShown(), QStringLiteral("At least one employee must be selected to continue"));
        tickHoldings({HrFixture::HoldingBrown22, HrFixture::HoldingNguyen});
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
        Engine::MemTable &rows = *type()->reviewRows();
        // The review table holds each item for each target, 3 x 2 = 6 rows. A row takes the tick
        // of its item, so 2 x 2 = 4 are ticked and the two Health rows are not.
        QCOMPARE(rows.recordCount(), 6);
        QCOMPARE(EducationBulk::tickedCount(rows), 4);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 4);
        // Only ticked rows are written: the result names 4 entries, and each employee has Safety
        // and Welding but not Health.
        wizard->ProcessChoice();
        QCOMPARE(type()->resultText(), QStringLiteral("4 entries have been created or modified. Please exit now."));
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffBrown), (QList<qint64>{CourseSafety, CourseWelding}));
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffNguyen), (QList<qint64>{CourseSafety, CourseWelding}));
        const QMap<qint64, QVariant> categories =
            educationOf(*fixture, HrFixture::StaffBrown, QStringLiteral("Category"));
        QVERIFY(categories.values().contains(QVariant(QStringLiteral("Induction"))));
        // Once the entries are written there is no way back, so the same rows cannot be processed
        // a second time.
        QVERIFY(!wizard->previousVisible());
    }

    // With auto-enter a finish before the start refuses step 1; a start alone is accepted.
    void theAutoEnterDates()
    {
        start(8, QString());
        type()->cboEducCopyPosition()->setValue(QString::number(Position));
        // The date panel stays disabled until auto-enter is ticked; click is used so that the box
        // reacts as it does for a user.
        QVERIFY(!type()->autoEnterPanel()->isEnabled());
        type()->chkAutoEnter()->click();
        QVERIFY(type()->autoEnterPanel()->isEnabled());
        type()->dtStart()->setDate(QDate(2024, 3, 10));
        // One day before the start, the smallest wrong order. The step refuses with its own
        // message and stays at 0.
        type()->dtFinish()->setDate(QDate(2024, 3, 9));
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 0);
        QCOMPARE(lastShown(), EducationSkillCopyWizard::DateOrderText);
        type()->dtFinish()->setDate(QDate(2024, 3, 12));
        // The first call passes the corrected dates and the second leaves the item step, which
        // brings up the target selector.
        wizard->Next();
        wizard->Next();
        tickHoldings({HrFixture::HoldingNguyen});
        wizard->Next();
        Engine::MemTable &rows = *type()->reviewRows();
        // One target and three items give three rows. Unticked items get a row too, so the user
        // can still tick them in the review.
        QCOMPARE(rows.recordCount(), 3);
        QCOMPARE(rows.fieldByName(QStringLiteral("StartDate"))->asDate(), QDate(2024, 3, 10));
        QCOMPARE(rows.fieldByName(QStringLiteral("FinishDate"))->asDate(), QDate(2024, 3, 12));
        // The expiry date is not one of the dates entered, so it stays null and is not filled from
        // the finish date.
        QVERIFY(rows.fieldByName(QStringLiteral("ExpiryDate"))->isNull());
    }

    // To other positions: the position's columns, nothing of an employee's own.
    void educationToOtherPositions()
    {
        // The code "P" preselects the copy to other positions. Auto-enter is hidden there, since
        // its dates describe an employee's own attendance.
        start(8, QStringLiteral("P"));
        QVERIFY(type()->rbOtherPositions()->isChecked());
        QVERIFY(type()->chkAutoEnter()->isHidden());
        type()->cboEducCopyPosition()->setValue(QString::number(Position));
        wizard->Next();
        wizard->Next();
        // In this mode the target selector takes position codes, not holdings.
        type()->targetSelector()->SetSelected(HrFixture::ManagingDirector, true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
        Engine::MemTable &rows = *type()->reviewRows();
        QVERIFY(rows.hasField(QStringLiteral("PositionCode")) && rows.hasField(QStringLiteral("Position")));
        QVERIFY(!rows.hasField(QStringLiteral("StaffCode")));
        // The employee's columns still exist in the review table, but their tag keeps them out of
        // the writing.
        for (const char *field : {"StartDate", "FinishDate", "ExpiryDate", "AchieveDate", "AchieveLevel", "AttendFlag"})
            QCOMPARE(rows.fieldByName(QLatin1String(field))->tag(), EducationBulk::TagNotWritten);
        wizard->Next();
        wizard->ProcessChoice();
        // Three rows are reviewed and the two mandatory ones written, to PositionEducation. The
        // count on Education shows that no employee received an entry.
        QCOMPARE(rowsOf(QStringLiteral("PositionEducation"), "PositionCode", HrFixture::ManagingDirector), 2);
        QCOMPARE(rowsOf(QStringLiteral("Education"), "StaffCode", HrFixture::StaffSmith), 0);
    }

    // Add, update or skip: held 2 below the required 3 updates, held 3 is skipped, not held adds;
    // with neither box a new row stands beside the held one.
    void theSkillMatrix_data()
    {
        QTest::addColumn<bool>("notPresent");
        QTest::addColumn<bool>("higher");
        // The targets come in the order Brown, Nguyen, Smith, and a skipped one leaves no gap. The
        // updates list has one flag for each staff entry, true for an update and false for a new
        // row.
        QTest::addColumn<QList<qint64>>("staff");
        QTest::addColumn<QList<bool>>("updates");
        QTest::newRow("higher") << true << true
                                << QList<qint64>{HrFixture::StaffBrown, HrFixture::StaffSmith}
                                << QList<bool>{true, false};
        QTest::newRow("not present only") << true << false << QList<qint64>{HrFixture::StaffSmith} << QList<bool>{false};
        QTest::newRow("neither") << false << false
                                 << QList<qint64>{HrFixture::StaffBrown, HrFixture::StaffNguyen, HrFixture::StaffSmith}
                                 << QList<bool>{false, false, false};
    }
    void theSkillMatrix()
    {
        QFETCH(bool, notPresent);
        QFETCH(bool, higher);
        QFETCH(QList<qint64>, staff);
        QFETCH(QList<bool>, updates);
        Engine::MemTable rows;
        // The review columns must be defined before the build step fills them.
        PositionCopy::defineSkillItems(rows, QStringLiteral("S"));
        // Turns holdings into the people who hold them. All three holders are passed in each case,
        // so any one missing from the result was skipped by the matrix and not left out here.
        const QList<EducationBulk::Employee> targets = PositionCopy::employeesOfHoldings(
            database(), {HrFixture::HoldingBrown22, HrFixture::HoldingNguyen, HoldingSmith22});
        QCOMPARE(targets.size(), 3);
        PositionCopy::BuildSkillItems(rows, database(), QStringLiteral("S"), {{NeedRigging, true}}, targets,
                                      {notPresent, higher, false}, {});
        QList<qint64> found;
        QList<bool> updated;
        for (rows.first(); !rows.eof(); rows.next()) {
            found << rows.fieldByName(QStringLiteral("StaffCode"))->asInteger();
            updated << rows.fieldByName(QStringLiteral("Upd"))->asBoolean();
        }
        // The lists are compared in order, so a change in the sequence of rows fails as well as a
        // missing one.
        QCOMPARE(found, staff);
        QCOMPARE(updated, updates);
    }

    // An update without auto-enter keeps the held review values; one row reports the singular.
    void anUpdateKeepsWhatIsHeld()
    {
        start(9, QString());
        // The holder already has the skill, so with only the box for missing skills there would be
        // no row at all. This box lets the higher requirement, 3 against 2, produce an update.
        type()->chkHigher()->setChecked(true);
        type()->cboEducCopyPosition()->setValue(QString::number(Position));
        wizard->Next();
        wizard->Next();
        tickHoldings({HrFixture::HoldingBrown22});
        wizard->Next();
        QCOMPARE(type()->reviewRows()->recordCount(), 1);
        wizard->Next();
        wizard->ProcessChoice();
        QCOMPARE(type()->resultText(), QStringLiteral("1 entry has been created or modified. Please exit now."));
        // The level rises from 2 to the required 3, while the review date and the method keep the
        // values stored in init.
        QCOMPARE(fixture->stored(QStringLiteral("Skill"), HeldBrown, QStringLiteral("AchieveCurrent")).toInt(), 3);
        QCOMPARE(fixture->stored(QStringLiteral("Skill"), HeldBrown, QStringLiteral("ReviewDate")).toDate(),
                 QDate(2023, 6, 1));
        QCOMPARE(fixture->stored(QStringLiteral("Skill"), HeldBrown, QStringLiteral("AchieveMethod")).toString(),
                 QStringLiteral("Course"));
        // Still one row, so the held entry was changed in place and no second one added beside it.
        QCOMPARE(rowsOf(QStringLiteral("Skill"), "StaffCode", HrFixture::StaffBrown), 1);
    }

    // The quick run: the box names the count and the person; No writes nothing and shows no
    // wizard, Yes writes the mandatory items.
    void theQuickRun()
    {
        // The answer is false at this point, so this first run is the No case. The wizard is not
        // to be shown, and the box appears once.
        start(8, QStringLiteral("Q"));
        QVERIFY(!wizard->showWizard());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().first, QStringLiteral("2 Educ/Train entries will be created for Smith, John.\r\n\r\n"
                                                     "Are you sure you wish to continue?"));
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffBrown), QList<qint64>{});
        answer = true;
        // With this option on, the text comes in three parts: the count first, a line about the
        // details to add, and the question last. Without it the first part holds both count and
        // question.
        fixture->options().writeBool(QStringLiteral("OptionsCustom"), QStringLiteral("posEducQuickAutoEnter"), true);
        start(8, QStringLiteral("Q"));
        QCOMPARE(boxes.last().first, QStringLiteral("\r\n2 Educ/Train entries will be created for Smith, John."));
        QCOMPARE(boxes.last().second, QStringLiteral("\r\nAdd following details to each entry"));
        QCOMPARE(boxes.last().third, QStringLiteral("Are you sure you wish to continue?\r\n"));
        // Only the mandatory courses are there, and each once, which also confirms that the
        // refused first run left nothing behind.
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffBrown), (QList<qint64>{CourseSafety, CourseWelding}));
    }

    // A position without mandatory items confirms 0 entries and writes nothing on Yes.
    void aQuickRunWithoutMandatoryItems()
    {
        answer = true;
        // Clears the mandatory mark on the position's only skill, so the quick run has nothing to
        // offer.
        QVERIFY(positionSkills->locate(QStringLiteral("Code"), NeedRigging));
        positionSkills->edit();
        positionSkills->fieldByName(QStringLiteral("Mandatory"))->setAsBoolean(false);
        positionSkills->post();
        start(9, QStringLiteral("Q"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().first.startsWith(QLatin1String("0 Skill entries will be created for Smith, John.")));
        // The one row is the skill held since init. The box still appears, with a count of 0, and
        // Yes adds nothing to it.
        QCOMPARE(rowsOf(QStringLiteral("Skill"), "StaffCode", HrFixture::StaffBrown), 1);
    }
};

// With the Widgets module in use, QTEST_MAIN creates a QApplication, which must exist before the
// wizard's boxes and date fields can be built.
QTEST_MAIN(TestPositionCopy)
#include "tst_positioncopy.moc"
