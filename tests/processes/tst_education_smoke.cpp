// Screenshots on a real X server: the education bulk change's modify grid (old values beside
// the new), the approval grid with its "Approved" band, and the quick run's confirmation box
// holding the auto-enter panel.

#include "EducationTestData.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "processes/education/EducationApprovalWizard.h"
#include "processes/education/EducationFields.h"
#include "processes/education/EducationSkillCopyWizard.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/TFWizard.h"
#include "processes/wizard/WizardCatalogue.h"
#include "shared/MemIniFile.h"
#include "toolkit/DBLookupCombo.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace EducationTestData;

// Drives three education wizards over a fixture database to the screen wanted, and grabs a picture
// of it there. A test registers a factory for its wizard number, opens a shell with Execute, and
// then works the navigator and the wizard type's own widgets as a user would. The factories
// capture the test's locals by reference, so those locals are declared before the shell and the
// number is given an empty factory at the end. Row counts are checked before the grids are
// grabbed, so that a picture of an empty grid cannot pass.
class TestEducationSmoke : public QObject
{
    Q_OBJECT

    static void shoot(QWidget &window, const char *name)
    {
        window.resize(1100, 600);
        QVERIFY2(TestSupport::showAndGrab(window, QLatin1String(name)), name);
    }

    std::unique_ptr<HrFixture> fixture;
    QString keptRights;

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        // The rights are shared by the whole process, so the old value is kept before it is
        // overwritten and cleanup puts it back.
        keptRights = AdministrationServices::values().UserRights;
        AdministrationServices::values().UserRights = Rights::all(true);
        addCourses(*fixture);
        addEducation(*fixture, 9901, HrFixture::StaffBrown, CourseSafety,
                     {{"Category", "Induction"}, {"Cost", 100.0}, {"StartDate", QDate(2024, 1, 10)}});
        // This entry is already approved, so approvalGrid sees it when decided entries are
        // included, while modifyGrid finds it by its course like the other one.
        addEducation(*fixture, 9902, HrFixture::StaffNguyen, CourseSafety, {{"Cost", 80.0}, {"ApprovedYes", true}});
    }
    void cleanup()
    {
        AdministrationServices::values().UserRights = keptRights;
        fixture.reset();
    }

    void modifyGrid()
    {
        TestCursors cursors(*fixture);
        WizardCatalogue::registerType(5, [&] {
            return std::make_unique<EducationBulkWizard>([&] { return cursors.sources(*fixture); });
        });
        Engine::Query work;
        work.setDatabase(fixture->database(QStringLiteral("DBCustom")));
        {
            // The inner block destroys the shell before the factory is emptied and before the
            // query and cursors it works on go out of scope.
            TFWizard shell(nullptr, &work);
            shell.Execute(5, QStringLiteral("M"), false, QString());
            WizardNavigator &wizard = shell.navigator();
            wizard.Next();
            auto *type = dynamic_cast<EducationBulkWizard *>(wizard.currentType());
            QVERIFY(type);
            const QStringList fields = EducationFields::fieldList().split(QLatin1Char('^'));
            // The check list has its rows in the order of fieldList, so a position in the split
            // list is also the row: "Cost" is at 11, counted from 0.
            type->cblEducFields()->item(int(fields.indexOf(QStringLiteral("Cost"))))->setCheckState(Qt::Checked);
            Engine::MemTable &entries = type->memEducation();
            entries.edit();
            entries.fieldByName(QStringLiteral("Cost"))->setAsCurrency(120);
            entries.post();
            shoot(shell, "education_bulk_values");
            type->btnCriteria()->click();
            // After the click on the criteria button the same list and the same entries table take
            // the criteria. Row 0 is CourseCode, so Cost 120 stays the new value and the course
            // decides which entries are changed.
            type->cblEducFields()->item(0)->setCheckState(Qt::Checked);
            entries.edit();
            entries.fieldByName(QStringLiteral("CourseCode"))->setValue(CourseSafety);
            entries.post();
            wizard.Next();
            wizard.employeeSelector().GridSelect(true);
            wizard.Next();
            // Entries 9901 and 9902 are both for CourseSafety and every employee is ticked, which
            // gives two rows.
            QCOMPARE(type->reviewForm()->memEducBulkModify().recordCount(), 2);
            shoot(shell, "education_bulk_modify_grid");
        }
        WizardCatalogue::registerType(5, {});
    }

    void approvalGrid()
    {
        TestCursors cursors(*fixture);
        WizardCatalogue::registerType(6, [&] {
            return std::make_unique<EducationApprovalWizard>([&] { return cursors.sources(*fixture); });
        });
        Engine::Query work;
        work.setDatabase(fixture->database(QStringLiteral("DBCustom")));
        {
            TFWizard shell(nullptr, &work);
            shell.Execute(6, QString(), false, QString());
            WizardNavigator &wizard = shell.navigator();
            auto *type = dynamic_cast<EducationApprovalWizard *>(wizard.currentType());
            QVERIFY(type);
            // Without this click the approved entry 9902 would be left out and the count below
            // would be 1.
            type->rbIncludeYes()->click();
            wizard.Next();
            wizard.employeeSelector().GridSelect(true);
            wizard.Next();
            QCOMPARE(type->reviewForm()->memEducItemPick().recordCount(), 2);
            type->reviewForm()->toggleApproval(0, QStringLiteral("ApprovedYes"), true);
            shoot(shell, "education_approval_grid");
        }
        WizardCatalogue::registerType(6, {});
    }

    void quickRunBox()
    {
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", 897}, {"ParameterNumber1", 9850}});
        // Both courses are mandatory for the position. Brown already holds CourseSafety from init,
        // so CourseWelding is the one he lacks.
        fixture->addRow(QStringLiteral("PositionEducation"),
                        {{"Code", 9601}, {"PositionCode", HrFixture::LineSupervisor}, {"CourseCode", CourseSafety},
                         {"Mandatory", true}});
        fixture->addRow(QStringLiteral("PositionEducation"),
                        {{"Code", 9602}, {"PositionCode", HrFixture::LineSupervisor}, {"CourseCode", CourseWelding},
                         {"Mandatory", true}});
        fixture->options().writeBool(QStringLiteral("OptionsCustom"), QStringLiteral("posEducQuickAutoEnter"), true);
        // The factory hands out a raw pointer to this cursor, so it is declared ahead of the shell
        // and outlives it.
        auto education = fixture->newCursor(QStringLiteral("Education"));
        WizardCatalogue::registerType(8, [&] {
            return std::make_unique<EducationSkillCopyWizard>(PositionCopy::Kind::Education, [&] {
                const CommonDataShare::KeyCursors keys = fixture->keyCursors();
                PositionCopySources sources;
                sources.database = fixture->database(QStringLiteral("DBCustom"));
                sources.education = education.get();
                sources.checkKey = &keys.checkKey;
                sources.counters = &keys.tableCode;
                sources.currentPosition = HrFixture::LineSupervisor;
                sources.currentHolding = HrFixture::HoldingBrown22;
                sources.currentName = QStringLiteral("Brown, Peter");
                return sources;
            });
        });
        Engine::Query work;
        work.setDatabase(fixture->database(QStringLiteral("DBCustom")));
        bool shot = false;
        // The timer is started before Execute because the box is modal and holds Execute until it
        // is answered. The timer fires inside the box's own event loop, and shot carries the
        // result back out to the check after Execute.
        QTimer::singleShot(300, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            box->resize(560, box->sizeHint().height());
            // Lets the resize be laid out and painted before the picture is taken.
            QTest::qWait(100);
            shot = TestSupport::grabToPng(*box, QStringLiteral("education_quick_run_box"));
            // The text is searched rather than compared, so a shortcut mark as in "&No" still
            // matches. The click closes the box, and without it Execute would not return.
            for (QPushButton *button : box->findChildren<QPushButton *>())
                if (button->text().contains(QLatin1String("No")))
                    button->click();
        });
        TFWizard shell(nullptr, &work);
        shell.Execute(8, QStringLiteral("Q"), false, QString());
        QVERIFY(shot);
        // A quick run has no pages to show afterwards, so the shell reports that the wizard is not
        // to be shown.
        QVERIFY(!shell.ShowWizard());
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffBrown), QList<qint64>{CourseSafety}); // No wrote nothing
        WizardCatalogue::registerType(8, {});
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestEducationSmoke)
#include "tst_education_smoke.moc"
