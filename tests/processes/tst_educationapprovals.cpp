// The education approval wizard (type 6) driven through the wizard shell's rules: the period and
// "Include Accepted/Rejected Items?", the decisions toggled with their stamps, all rows at once,
// and the update counting only the entries that changed.

#include "EducationTestData.h"

#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/Clock.h"
#include "processes/education/EducationApprovalWizard.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardCatalogue.h"
#include "processes/wizard/WizardNavigator.h"
#include "toolkit/DataGrid.h"

#include <QDateEdit>
#include <QRadioButton>
#include <QTest>

using namespace EducationTestData;

namespace {

// Takes wizard type 6 from its options page to the written decisions, using the navigator without
// a shell window. init seeds four entries, signs in a known contact and opens the wizard on its
// first page. A test then sets the period and the include choice and calls toDecisions, which
// ticks two employees and lands on the list of decisions. Toggles work on the review form's
// in-memory rows, and processCountsTheChanged compares the stored table after the update. The
// fixture, cursors, query and wizard build on one another, so cleanup takes them down in reverse
// order.
constexpr int ApprovalType = 6;
// Codes of the seeded entries. Outside belongs to Smith, whom toDecisions leaves unticked, so it
// must not turn up in any list.
constexpr qint64 Undecided = 9911, Approved = 9912, Rejected = 9913, Outside = 9914;

} // namespace

class TestEducationApprovals : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    // The factory reads this member each time the wizard asks for its sources, so the cursors have
    // to exist before Execute and stay until the wizard is gone.
    std::unique_ptr<TestCursors> cursors;
    std::unique_ptr<Engine::Query> work;
    std::unique_ptr<WizardNavigator> wizard;
    QString keptRights;
    int keptContact = -1;

    // Gives nullptr when the current type is of another class. init checks this once, and the
    // tests then use the pointer unchecked.
    EducationApprovalWizard *type() const { return dynamic_cast<EducationApprovalWizard *>(wizard->currentType()); }
    // Looked up through the current type on each call, so no reference is kept across a change of
    // wizard.
    Engine::MemTable &items() const { return type()->reviewForm()->memEducItemPick(); }
    QString lastShown() const { return fixture->ui.dialogs.isEmpty() ? QString() : fixture->ui.dialogs.last().text; }

    // Brown and Nguyen chosen, the list built.
    void toDecisions()
    {
        // Indexes count from 0 and pages from 1: this leaves the options (index 0, page 1) for the
        // employees (index 1, page 2).
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        TFEmployeeSelector &selector = wizard->employeeSelector();
        // Clears the ticks first, so that exactly the two employees found below are chosen.
        selector.GridSelect(false);
        selector.FindEmployeeByCode(HrFixture::StaffBrown, true);
        selector.FindEmployeeByCode(HrFixture::StaffNguyen, true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
    }
    // Reads the codes in the table's own order, unsorted, because the tests compare the order as
    // well. One field is asked for, so each row holds its code at position 0.
    QList<qint64> listed() const
    {
        QList<qint64> codes;
        for (const QVariantList &row : items().columnValues({items().fieldByName(QStringLiteral("Code"))}))
            codes << row.at(0).toLongLong();
        return codes;
    }
    // Reads the current row, so the caller has to move the table to the right one first. An empty
    // field cannot be told from a false one here, which is what isNull is for.
    bool flag(const char *name) const { return items().fieldByName(QLatin1String(name))->asBoolean(); }
    bool isNull(const char *name) const { return items().fieldByName(QLatin1String(name))->isNull(); }

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        keptRights = AdministrationServices::values().UserRights;
        AdministrationServices::values().UserRights = Rights::all(true);
        keptContact = MainWindowServices::values().UserContactCode;
        // The signed-in contact differs from ContactBrown, who is stamped on the Approved entry,
        // so a new stamp can be told from the old one.
        MainWindowServices::values().UserContactCode = int(HrFixture::ContactSmith);
        addCourses(*fixture);
        // No approval field is set at all, which is what makes this entry undecided.
        addEducation(*fixture, Undecided, HrFixture::StaffBrown, CourseSafety,
                     {{"StartDate", QDate(2024, 1, 10)}, {"FinishDate", QDate(2024, 1, 12)}});
        // Carries a full stamp, so that the tests can see it replaced, cleared or left alone.
        addEducation(*fixture, Approved, HrFixture::StaffBrown, CourseWelding,
                     {{"StartDate", QDate(2024, 2, 1)}, {"FinishDate", QDate(2024, 2, 3)}, {"ApprovedYes", true},
                      {"ApprovedNo", false}, {"ApprovedBy", HrFixture::ContactBrown}, {"ApprovedDate", QDate(2024, 1, 2)},
                      {"ApprovedReason", "Budget"}});
        addEducation(*fixture, Rejected, HrFixture::StaffNguyen, CourseSafety,
                     {{"StartDate", QDate(2023, 12, 1)}, {"FinishDate", QDate(2023, 12, 2)}, {"ApprovedNo", true}});
        // Starts on the same day as Undecided, so the period would let it in and just the choice
        // of employees keeps it out.
        addEducation(*fixture, Outside, HrFixture::StaffSmith, CourseSafety, {{"StartDate", QDate(2024, 1, 10)}});
        cursors = std::make_unique<TestCursors>(*fixture);
        work = std::make_unique<Engine::Query>();
        work->setDatabase(fixture->database(QStringLiteral("DBCustom")));
        WizardCatalogue::registerType(ApprovalType, [this] {
            return std::make_unique<EducationApprovalWizard>([this] { return cursors->sources(*fixture); });
        });
        wizard = std::make_unique<WizardNavigator>(work.get());
        // Runs the wizard as far as its first page, which is where every test begins.
        wizard->Execute(ApprovalType, QString(), false, QString());
        QVERIFY(type());
    }
    void cleanup()
    {
        // The wizard goes first because it works with the query, the cursors and the fixture. The
        // factory is emptied before the cursors it reads are released.
        wizard.reset();
        WizardCatalogue::registerType(ApprovalType, {});
        AdministrationServices::values().UserRights = keptRights;
        MainWindowServices::values().UserContactCode = keptContact;
        work.reset();
        cursors.reset();
        fixture.reset();
    }

    void thePeriod_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("decided");
        QTest::addColumn<QList<qint64>>("found");
        // An invalid QDate stands for no limit, since thePeriod then leaves the date edit
        // untouched.
        QTest::newRow("all, decided too") << QDate() << QDate() << true << QList<qint64>{Undecided, Approved, Rejected};
        QTest::newRow("undecided only") << QDate() << QDate() << false << QList<qint64>{Undecided};
        // The limit is the very day Undecided starts, which shows that the start counts as inside.
        // Rejected began on 1 December 2023 and drops out.
        QTest::newRow("from a start") << QDate(2024, 1, 10) << QDate() << true << QList<qint64>{Undecided, Approved};
        // The limit is the day Undecided finishes, and it is still listed. Approved, from 1 to 3
        // February, is left out.
        QTest::newRow("to an end") << QDate() << QDate(2024, 1, 12) << true << QList<qint64>{Undecided, Rejected};
    }
    // The listed entries by the period and the box; by employee, then course.
    void thePeriod()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, decided);
        QFETCH(QList<qint64>, found);
        QCOMPARE(wizard->pageTitle(), QStringLiteral("Step 1: Select your options"));
        QVERIFY(type()->rbIncludeNo()->isChecked());
        if (start.isValid())
            type()->dtStart()->setDate(start);
        if (end.isValid())
            type()->dtEnd()->setDate(end);
        (decided ? type()->rbIncludeYes() : type()->rbIncludeNo())->click();
        toDecisions();
        QList<qint64> codes = listed();
        // The order is part of the check: Brown's entries come before Nguyen's.
        QCOMPARE(codes, found);
        // The review form's grid is moved onto the wizard's own page. Page 3 is the one shown at
        // index 2.
        QCOMPARE(type()->reviewForm()->gridEducApprovals()->parentWidget(), type()->page(3));
    }

    // Within an employee the entries go by the course's name, not its code; the grid shows it.
    void byCourseName()
    {
        // A code above all the others, so an order by code would put this entry last instead of
        // first.
        constexpr qint64 Health = 9915;
        addEducation(*fixture, Health, HrFixture::StaffBrown, CourseHealth, {{"StartDate", QDate(2024, 3, 1)}});
        type()->rbIncludeYes()->click();
        toDecisions();
        // Brown's three entries come first, led by "Men's Health", and then Nguyen's one.
        QCOMPARE(listed(), (QList<qint64>{Health, Undecided, Approved, Rejected}));
        items().first();
        QCOMPARE(items().fieldByName(QStringLiteral("CourseDescription"))->asString(), QStringLiteral("Men's Health"));
    }

    // A toggle keeps the pair exclusive and stamps the decision; unticking clears the stamp.
    void togglesStampTheDecision()
    {
        type()->rbIncludeYes()->click();
        toDecisions();
        TFprocEducSkill &form = *type()->reviewForm();
        // Row 0 is Undecided, as the first case of thePeriod shows. The next check relies on the
        // toggle leaving the table on the row it changed.
        form.toggleApproval(0, QStringLiteral("ApprovedYes"), true);
        QCOMPARE(items().fieldValue(QStringLiteral("Code")).toLongLong(), Undecided);
        QVERIFY(flag("ApprovedYes"));
        QCOMPARE(items().fieldByName(QStringLiteral("ApprovedBy"))->asInteger(), HrFixture::ContactSmith);
        QCOMPARE(items().fieldByName(QStringLiteral("ApprovedDate"))->asDate(), Clock::today());
        // A reason is typed in as a user would do it, so that the untick below has all four stamp
        // fields to clear.
        items().edit();
        items().fieldByName(QStringLiteral("ApprovedReason"))->setAsString(QStringLiteral("Needed"));
        items().post();
        form.toggleApproval(0, QStringLiteral("ApprovedYes"), false);
        QVERIFY(!flag("ApprovedYes"));
        for (const char *name : {"ApprovedBy", "ApprovedDate", "ApprovedTime", "ApprovedReason"})
            QVERIFY2(isNull(name), name);
        // "No" on the approved row rejects it and stamps the rejection.
        form.toggleApproval(1, QStringLiteral("ApprovedNo"), true);
        // This row was stamped by ContactBrown on 2 January 2024, so both the contact and the date
        // must have been replaced.
        QCOMPARE(items().fieldValue(QStringLiteral("Code")).toLongLong(), Approved);
        QVERIFY(!flag("ApprovedYes"));
        QVERIFY(flag("ApprovedNo"));
        QCOMPARE(items().fieldByName(QStringLiteral("ApprovedBy"))->asInteger(), HrFixture::ContactSmith);
        QCOMPARE(items().fieldByName(QStringLiteral("ApprovedDate"))->asDate(), Clock::today());
        // While busy a toggle does nothing.
        form.busy = true;
        // Row 2 is Rejected. Had the toggle worked, ApprovedYes would be true afterwards.
        form.toggleApproval(2, QStringLiteral("ApprovedYes"), true);
        form.busy = false;
        // A toggle that does nothing need not move the table, so the row is looked up by its code.
        QVERIFY(items().locate(QStringLiteral("Code"), Rejected));
        QVERIFY(!flag("ApprovedYes"));
    }

    // "Approve All" then "Untick All" leaves every row undecided, its stamp cleared.
    void allAtOnce()
    {
        type()->rbIncludeYes()->click();
        toDecisions();
        // The list holds one undecided, one approved and one rejected row, so the button has to
        // set, keep and reverse a decision.
        type()->rbApproveAll()->click();
        for (items().first(); !items().eof(); items().next())
            QVERIFY(flag("ApprovedYes") && !flag("ApprovedNo") && !isNull("ApprovedDate"));
        type()->rbUntickAll()->click();
        // The reason "Budget" on the Approved row must go too, not just the flags.
        for (items().first(); !items().eof(); items().next())
            QVERIFY(!flag("ApprovedYes") && !flag("ApprovedNo") && isNull("ApprovedBy") && isNull("ApprovedReason"));
        type()->rbRejectAll()->click();
        QVERIFY(items().locate(QStringLiteral("Code"), Undecided));
        QVERIFY(flag("ApprovedNo"));
    }

    // The update counts only the entries in which a value changed and writes them.
    void processCountsTheChanged()
    {
        type()->rbIncludeYes()->click();
        toDecisions();
        // Three rows are listed and one is changed, which is why the result text speaks of 1
        // entry.
        type()->reviewForm()->toggleApproval(0, QStringLiteral("ApprovedYes"), true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
        // No answer is queued here, and the run goes on past the question. A refusal would have to
        // be queued beforehand.
        wizard->ProcessChoice();
        QCOMPARE(fixture->ui.dialogs.at(fixture->ui.dialogs.size() - 1).text,
                 QStringLiteral("Records will be modified. Continue?"));
        QCOMPARE(type()->resultText(), QStringLiteral("1 entries have been modified. Please exit now."));
        QVERIFY(fixture->stored(QStringLiteral("Education"), Undecided, QStringLiteral("ApprovedYes")).toBool());
        QCOMPARE(fixture->stored(QStringLiteral("Education"), Undecided, QStringLiteral("ApprovedBy")).toLongLong(),
                 HrFixture::ContactSmith);
        // The untouched Approved row keeps its reason in the table.
        QCOMPARE(fixture->stored(QStringLiteral("Education"), Approved, QStringLiteral("ApprovedReason")).toString(),
                 QStringLiteral("Budget"));
        // Once the decisions are written there is no way back to the list.
        QVERIFY(!wizard->previousVisible());
    }

    // Nothing to decide: the last step cannot be entered.
    void nothingToProcess()
    {
        // Every seeded entry starts before 2025, so the list comes out empty.
        type()->dtStart()->setDate(QDate(2025, 1, 1));
        toDecisions();
        QVERIFY(items().isEmpty());
        // The move is refused, so the index stays at 2 and the message says why.
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        QCOMPARE(lastShown(), QStringLiteral("No entries to Process"));
    }
};

QTEST_MAIN(TestEducationApprovals)
#include "tst_educationapprovals.moc"
