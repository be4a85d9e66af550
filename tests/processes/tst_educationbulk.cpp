// The education bulk change (wizard type 5) driven through the wizard shell's rules: the mode
// from the caller, the entries, the field choices and criteria, the review rows and the update,
// with the criteria query bound by parameters and each update written as one transaction.

#include "EducationTestData.h"

#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "processes/education/EducationFields.h"
#include "processes/education/TFNotesDialog.h"
#include "processes/education/TFprocEducSkill.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardCatalogue.h"
#include "processes/wizard/WizardNavigator.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace EducationBulk;
using namespace EducationTestData;

namespace {

// Runs the bulk change through adding, modifying and deleting, and also tests the field table, the
// criteria query and the review form on their own. init seeds four entries and registers the type,
// but the wizard is opened by start, so that each test picks its mode. From there the usual path
// is Next to the entries, setEntry and tick to fill them, toReview to build the rows and process
// to write them. What is typed lies in the entries table, the rows to be written lie in the review
// form, and the stored table is compared at the end.
constexpr int BulkType = 5;
// Held1 and Held2 are Brown's entries, Held3 is Nguyen's and Held4 is Smith's.
constexpr qint64 Held1 = 9901, Held2 = 9902, Held3 = 9903, Held4 = 9904;

// Turns a field name into its row in the check list, which follows the order of fieldList:
// "Category" gives 1 and "Notes" gives 19. An unknown name gives -1, which is no row, so the name
// must be spelled as in the list.
int itemOf(const char *field)
{
    const QStringList fields = EducationFields::fieldList().split(QLatin1Char('^'));
    return int(fields.indexOf(QLatin1String(field)));
}

} // namespace

class TestEducationBulk : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    // The wizard's sources come from these cursors, so they are built before start and released
    // after the wizard.
    std::unique_ptr<TestCursors> cursors;
    std::unique_ptr<Engine::Query> work;
    std::unique_ptr<WizardNavigator> wizard;
    QString keptRights;

    // Needs a wizard made by start, because the pointer is empty until then. Gives nullptr when
    // the current type is of another class.
    EducationBulkWizard *type() const { return dynamic_cast<EducationBulkWizard *>(wizard->currentType()); }
    // The number of dialogs so far. Tests compare it before and after a step, since lastShown
    // cannot tell a repeated message from an old one.
    int shown() const { return int(fixture->ui.dialogs.size()); }
    QString lastShown() const { return fixture->ui.dialogs.isEmpty() ? QString() : fixture->ui.dialogs.last().text; }

    // The mode is what a caller would pass: "A" opens with Add ticked, "M" is the modify path, and
    // an empty text ticks nothing.
    void start(const QString &mode)
    {
        wizard = std::make_unique<WizardNavigator>(work.get());
        wizard->Execute(BulkType, mode, false, QString());
        QVERIFY(type());
    }
    // Writes to the current row and leaves it in edit, unposted, as a user would who goes straight
    // on to Next. A row already being edited is not put into edit again, so several calls fill one
    // row.
    void setEntry(const char *field, const QVariant &value)
    {
        Engine::MemTable &entries = type()->memEducation();
        if (!entries.isEditing())
            entries.edit();
        entries.fieldByName(QLatin1String(field))->setValue(value);
    }
    // Acts on the set of ticks in view. In Modify that is the new values at first, and the
    // criteria after btnCriteria has been clicked.
    void tick(const char *field, bool on = true)
    {
        type()->cblEducFields()->item(itemOf(field))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // From step 2 to step 4 with the employees ticked.
    void toReview(const QList<qint64> &staff)
    {
        // The step number is one more than the index, so this goes from index 1 to the employees
        // at index 2.
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        TFEmployeeSelector &selector = wizard->employeeSelector();
        // Clears the ticks first, so that the list handed in is exactly the staff chosen.
        selector.GridSelect(false);
        for (qint64 code : staff)
            selector.FindEmployeeByCode(code, true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
    }
    void process()
    {
        // Enters the last step, which a test with nothing ticked for review cannot reach.
        // ProcessChoice then asks its question, and without a queued answer it goes on to write.
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 4);
        wizard->ProcessChoice();
    }

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        keptRights = AdministrationServices::values().UserRights;
        AdministrationServices::values().UserRights = Rights::all(true);
        addCourses(*fixture);
        // Notes and NotesPlain both start as "old", so a change to either one can be seen.
        addEducation(*fixture, Held1, HrFixture::StaffBrown, CourseSafety,
                     {{"Category", "Induction"}, {"Cost", 100.0}, {"Notes", "old"}, {"NotesPlain", "old"}});
        // Has no category and costs a quarter more than Held1, which makes it the match for an
        // empty category and a near miss for a cost of 100.
        addEducation(*fixture, Held2, HrFixture::StaffBrown, CourseWelding, {{"Cost", 100.25}});
        // The apostrophe in the category is there for the quoted text case of criteriaAreBound.
        addEducation(*fixture, Held3, HrFixture::StaffNguyen, CourseSafety, {{"Category", "Men's Health"}});
        // Shares its category with Held1, so a delete by "Induction" reaches two employees.
        addEducation(*fixture, Held4, HrFixture::StaffSmith, CourseHealth, {{"Category", "Induction"}});
        cursors = std::make_unique<TestCursors>(*fixture);
        work = std::make_unique<Engine::Query>();
        work->setDatabase(fixture->database(QStringLiteral("DBCustom")));
        WizardCatalogue::registerType(BulkType, [this] {
            return std::make_unique<EducationBulkWizard>([this] { return cursors->sources(*fixture); });
        });
    }
    void cleanup()
    {
        // The wizard goes before the query, cursors and fixture it works with. Resetting it is
        // harmless in the tests that never made one.
        wizard.reset();
        WizardCatalogue::registerType(BulkType, {});
        AdministrationServices::values().UserRights = keptRights;
        work.reset();
        cursors.reset();
        fixture.reset();
    }

    // The field table: twenty fields in the list's order, each with its own columns.
    void theFieldTable()
    {
        QCOMPARE(EducationFields::choices().size(), EducationFields::Count);
        QCOMPARE(EducationFields::fieldList(),
                 QStringLiteral("CourseCode^Category^Mandatory^Score^FacilitatorCode^CompanyCode^StartDate^"
                                "FinishDate^Duration^DurationType^ExpiryDate^Cost^Contrib$^Contrib%^AchieveDate^"
                                "AchieveLevel^AttendFlag^AreaCode^LocationCode^Notes"));
        // A list shorter than the table is filled up with unticked fields: two values in, twenty
        // flags out.
        QString flags = EducationFields::flagsOf({false, true});
        QCOMPARE(flags.size(), 20);
        // The second value belongs to the second field, so the flags lead back to Category.
        QCOMPARE(EducationFields::tickedFields(flags), QStringList{QStringLiteral("Category")});
        QVERIFY(!EducationFields::anyTicked(EducationFields::flagsOf({})));
    }

    // Criteria values are parameters: an empty value tests for an empty column, a number
    // compares as a number, a quote stays text.
    void criteriaAreBound_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<qint64>>("found");
        // An invalid QVariant leaves the field null. Held2 is the one entry without a category
        // among the chosen employees.
        QTest::newRow("empty category") << "Category" << QVariant() << QList<qint64>{Held2};
        // Held2 costs 100.25 and must not match, so the comparison has to be exact.
        QTest::newRow("cost 100") << "Cost" << QVariant(100) << QList<qint64>{Held1};
        // Pasted into the SQL text, the apostrophe would end the literal early.
        QTest::newRow("quoted text") << "Category" << QVariant(QStringLiteral("Men's Health")) << QList<qint64>{Held3};
        QTest::newRow("course") << "CourseCode" << QVariant(CourseSafety) << QList<qint64>{Held1, Held3};
    }
    void criteriaAreBound()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QList<qint64>, found);
        Engine::MemTable entries;
        defineEntryTable(entries);
        entries.append();
        entries.fieldByName(QStringLiteral("Code"))->setValue(CriteriaRow);
        entries.fieldByName(field)->setValue(value);
        entries.post();
        QList<bool> ticks(EducationFields::Count, false);
        // One ticked field makes one condition, so each case tests its own column alone.
        ticks[itemOf(field.toLatin1().constData())] = true;
        const QString flags = EducationFields::flagsOf(ticks);
        const Statement statement = criteriaStatement(entries, flags);
        // The values must not appear in the SQL text itself. "Men" and "100" are the beginnings of
        // two values used in the cases.
        QVERIFY(!statement.sql.contains(QLatin1String("Men")));
        QVERIFY(!statement.sql.contains(QLatin1String("100")));
        // Employees Brown and Nguyen in Emp (Smith's entry is outside).
        TFEmployeeSelector selector;
        selector.RetrieveSelectedStaff(QString(), nullptr, nullptr, *work);
        selector.FindEmployeeByCode(HrFixture::StaffBrown, true);
        selector.FindEmployeeByCode(HrFixture::StaffNguyen, true);
        // Has to run before the criteria query is opened, because that query takes its employees
        // from Emp.
        selector.FillMemoryEmp(*work);
        Engine::Query query;
        query.setDatabase(fixture->database(QStringLiteral("DBCustom")));
        OpenCriteriaQuery(query, entries, flags);
        QList<qint64> codes;
        for (const QVariantList &row : query.columnValues({query.fieldByName(QStringLiteral("Code"))}))
            codes << row.at(0).toLongLong();
        // The order of the query is not under test, so the codes are sorted to match the ascending
        // lists of the cases.
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, found);
    }

    // Without a mode from the caller nothing is ticked, and Next from step 2 stays silently.
    void noModeStaysSilently()
    {
        start(QString());
        QVERIFY(!type()->chkAdd()->isChecked());
        QVERIFY(!type()->chkModify()->isChecked());
        QVERIFY(!type()->chkDelete()->isChecked());
        QVERIFY(!type()->chkNotPresent()->isEnabled());
        QCOMPARE(wizard->pageTitle(), QStringLiteral("Step 1: Select options"));
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        // Counted rather than read, because a silent refusal shows in no dialog being added.
        const int before = shown();
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        QCOMPARE(shown(), before);
        // A mode box unticks the others.
        type()->chkModify()->click();
        // Delete has to untick Modify by itself, since a run has a single mode.
        type()->chkDelete()->click();
        QVERIFY(!type()->chkModify()->isChecked());
        QVERIFY(type()->chkDelete()->isChecked());
    }

    // Add with "Create only if not present?": who holds the course gets no row; the rows
    // written carry the entry's values and a code of their own.
    void addOnlyWhereNotHeld()
    {
        start(QStringLiteral("A"));
        QVERIFY(type()->chkAdd()->isChecked());
        QVERIFY(type()->chkNotPresent()->isEnabled());
        // The seeded Safety entry of Brown is what this option must notice later on.
        type()->chkNotPresent()->click();
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        // No entry yet: refused.
        wizard->Next();
        QCOMPARE(lastShown(), NoEntriesText);
        // The refusal above kept the wizard at the entries, so the entry can be added without
        // going back.
        type()->btnEntryAdd()->click();
        setEntry("CourseCode", CourseSafety);
        setEntry("Score", 7);
        // Two employees and one course could give two rows. Brown already holds CourseSafety
        // through Held1, so Smith's row is the one left.
        toReview({HrFixture::StaffSmith, HrFixture::StaffBrown});
        Engine::MemTable &items = type()->reviewForm()->memEducItemPick();
        QCOMPARE(items.recordCount(), 1);
        QCOMPARE(items.fieldByName(QStringLiteral("StaffCode"))->asInteger(), HrFixture::StaffSmith);
        // The review grid is moved onto page 4, which is the page at index 3.
        QCOMPARE(type()->reviewForm()->gridEducItemPick()->parentWidget(), type()->page(4));
        process();
        QCOMPARE(type()->resultText(), QStringLiteral("1 entries have been created. Please exit now."));
        // Smith's CourseHealth from the seed remains, and Brown's courses are the same as before.
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffSmith), (QList<qint64>{CourseSafety, CourseHealth}));
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffBrown), (QList<qint64>{CourseSafety, CourseWelding}));
        const QMap<qint64, QVariant> scores = educationOf(*fixture, HrFixture::StaffSmith, QStringLiteral("Score"));
        QCOMPARE(scores.value(9801).toInt(), 7); // the counter's next code
        // After a successful run both the way back and the process button are closed, so the same
        // rows cannot be added twice.
        QVERIFY(!wizard->previousVisible());
        QVERIFY(!wizard->processEnabled());
    }

    // An edited entry without a course is refused with the course message.
    void courseMustBeSelected()
    {
        start(QStringLiteral("A"));
        wizard->Next();
        type()->btnEntryAdd()->click(); // kept at once, then edited on
        setEntry("Score", 3);
        // The score alone does not make an entry, so the move is refused.
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        QCOMPARE(lastShown(), QStringLiteral("Course/Subject must be selected"));
        // The refused row is still in edit, so the user can choose the course and go on without
        // losing the score.
        QVERIFY(type()->memEducation().isEditing());
    }

    // Modify with Notes as the entry value writes Notes and NotesPlain and nothing else.
    void modifyWritesTheTickedFields()
    {
        start(QStringLiteral("M"));
        wizard->Next();
        // Modify opens on the new values, and the criteria come after them.
        QVERIFY(type()->btnEntryValues()->isChecked());
        // A modify run has one set of new values, so the grid that lists several entries stays
        // hidden.
        QVERIFY(type()->entryGrid()->isHidden());
        // The tick is what opens the field for typing, as the next check shows.
        tick("Notes");
        QVERIFY(type()->entryControl(QStringLiteral("Notes"))->isEnabled());
        setEntry("Notes", QStringLiteral("Refresher due"));
        // No criteria yet.
        wizard->Next();
        QCOMPARE(lastShown(), NoCriteriaText);
        type()->btnCriteria()->click();
        // The same list now shows the ticks of the criteria. Those of the new values are kept
        // apart, so Notes is unticked here though it was ticked above.
        QCOMPARE(type()->cblEducFields()->item(itemOf("Notes"))->checkState(), Qt::Unchecked);
        tick("CourseCode");
        setEntry("CourseCode", CourseSafety);
        // Of the three entries these two employees have, Held1 and Held3 are for CourseSafety.
        // Held2 is for CourseWelding and falls out.
        toReview({HrFixture::StaffBrown, HrFixture::StaffNguyen});
        Engine::MemTable &modify = type()->reviewForm()->memEducBulkModify();
        QCOMPARE(modify.recordCount(), 2);
        // The first choice still holds the ticks of the new values: Notes and nothing else.
        // CourseCode, ticked as a criterion, must not show up here, or the course would be written
        // too.
        QCOMPARE(type()->fieldChoices().at(0), EducationFields::flagsOf([] {
                     QList<bool> ticks(EducationFields::Count, false);
                     ticks[itemOf("Notes")] = true;
                     return ticks;
                 }()));
        QVERIFY(modify.locate(QStringLiteral("Code"), Held1));
        // The review row carries the old value beside the new one.
        QCOMPARE(modify.fieldByName(QStringLiteral("NotesOrig"))->asString(), QStringLiteral("old"));
        process();
        QCOMPARE(type()->resultText(), QStringLiteral("2 entries have been modified. Please exit now."));
        QCOMPARE(fixture->stored(QStringLiteral("Education"), Held1, QStringLiteral("Notes")).toString(),
                 QStringLiteral("Refresher due"));
        // Held3 had no notes before. Ticking Notes alone also fills the plain text column.
        QCOMPARE(fixture->stored(QStringLiteral("Education"), Held3, QStringLiteral("NotesPlain")).toString(),
                 QStringLiteral("Refresher due"));
        QCOMPARE(fixture->stored(QStringLiteral("Education"), Held1, QStringLiteral("Category")).toString(),
                 QStringLiteral("Induction"));
        // Held2 did not meet the criteria, so its notes are still empty.
        QCOMPARE(fixture->stored(QStringLiteral("Education"), Held2, QStringLiteral("Notes")).toString(), QString());
    }

    // "Create only if not present?" keeps its tick into Delete but never empties the list; a
    // row deleted since the review was built is passed over and not counted.
    void deleteIgnoresTheAddOption()
    {
        start(QStringLiteral("A"));
        // Ticked while Add is the mode. The change to Delete leaves the tick in place and disables
        // the box.
        type()->chkNotPresent()->click();
        type()->chkDelete()->click();
        QVERIFY(type()->chkNotPresent()->isChecked());
        QVERIFY(!type()->chkNotPresent()->isEnabled());
        wizard->Next();
        QCOMPARE(type()->lblInstruction()->text(), QStringLiteral("Specify criteria for choosing entries to delete"));
        // Nothing is ticked yet. Going on would mean a delete without a condition, so the move is
        // refused.
        wizard->Next();
        QCOMPARE(lastShown(), NoCriteriaText);
        tick("Category");
        setEntry("Category", QStringLiteral("Induction"));
        // Held1 and Held4 have the category "Induction". Nguyen's Held3 has another, so two rows
        // come up for three employees.
        toReview({HrFixture::StaffSmith, HrFixture::StaffBrown, HrFixture::StaffNguyen});
        Engine::MemTable &items = type()->reviewForm()->memEducItemPick();
        QCOMPARE(items.recordCount(), 2);
        QCOMPARE(type()->reviewForm()->gridEducItemPick()->columns().first().caption, QStringLiteral("Del?"));
        // Smith's entry goes meanwhile.
        QVERIFY(cursors->education->locate(QStringLiteral("Code"), Held4));
        cursors->education->deleteRecord();
        process();
        // Two rows were under review, but Held4 was gone by the time of the run, so the count is 1
        // and no error stops the other delete.
        QCOMPARE(type()->resultText(), QStringLiteral("1 entries have been deleted. Please exit now."));
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffBrown), (QList<qint64>{CourseWelding}));
    }

    // A failure while writing leaves none of the rows, shows the error once and keeps the
    // review rows for another try.
    void aFailureWritesNothing()
    {
        start(QStringLiteral("A"));
        wizard->Next();
        // Five entries for one employee make five rows. Courses come up twice on purpose: without
        // "Create only if not present?" repeats are allowed.
        for (qint64 course : {CourseSafety, CourseWelding, CourseHealth, CourseSafety, CourseWelding}) {
            type()->btnEntryAdd()->click();
            setEntry("CourseCode", course);
        }
        toReview({HrFixture::StaffSmith});
        QCOMPARE(type()->reviewForm()->memEducItemPick().recordCount(), 5);
        // The third post fails after two have gone through, so the test shows that those two are
        // undone and not just that the rest are left out.
        int posts = 0;
        cursors->education->beforePost = [&posts](Engine::DataSet &) {
            if (++posts == 3)
                throw Engine::EngineError(QStringLiteral("disk full"));
        };
        const int before = shown();
        process();
        QCOMPARE(shown(), before + 2); // the question and the error
        QCOMPARE(lastShown(), QStringLiteral("disk full"));
        // Smith has the one seeded course again, as before the run.
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffSmith), (QList<qint64>{CourseHealth}));
        // The button stays enabled after a failure, unlike after a successful run, so the rows
        // still held can be processed again.
        QVERIFY(wizard->processEnabled());
        QCOMPARE(type()->reviewForm()->memEducItemPick().recordCount(), 5);
        // The hook refers to a local of this test, so it is taken off before that local goes away.
        cursors->education->beforePost = nullptr;
        // The wizard is still on the last step, so the run is repeated without another Next.
        wizard->ProcessChoice();
        // One seeded course plus the five rows of the second run make six.
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffSmith).size(), 6);
    }

    // The entry's area and facilitator carry the record forms' close-ups under their own names:
    // an inactive area is kept only when the user confirms it.
    void theEntryCloseUps()
    {
        start(QStringLiteral("A"));
        wizard->Next();
        QCOMPARE(type()->entryControl(QStringLiteral("FacilitatorCode"))->objectName(),
                 QStringLiteral("edtEducBulkFacilitator"));
        auto *area = qobject_cast<Toolkit::DBLookupCombo *>(type()->entryControl(QStringLiteral("AreaCode")));
        QVERIFY(area);
        QCOMPARE(area->objectName(), QStringLiteral("edtEducBulkArea"));
        // A small lookup table of the test's own, in which area 2 is the inactive one.
        Engine::MemTable areas;
        areas.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        areas.addField(QStringLiteral("Description"), Engine::FieldType::String, 40);
        areas.addField(QStringLiteral("Active"), Engine::FieldType::Boolean);
        areas.open();
        areas.appendRows({{1, "Workshop", true}, {2, "Old Store", false}});
        area->setLookupDataSet(&areas);
        area->setLookupField(QStringLiteral("Code"));
        area->setDisplayFields({QStringLiteral("Description")});
        // The value is set before the list is closed, which is the state the close-up handler
        // finds after a pick.
        setEntry("AreaCode", 2);
        const int before = shown();
        // Queued before the signal, because the question is asked and answered while the handler
        // runs.
        fixture->ui.answers << DialogAnswer{DialogResult::No, QString()};
        emit area->closeUp(true);
        QCOMPARE(shown(), before + 1);
        QVERIFY(lastShown().endsWith(QStringLiteral("\" is inactive. Are you sure you want to continue?")));
        // Answering No undoes the pick: the field was empty before area 2 was set, and it is empty
        // again.
        QVERIFY(type()->memEducation().fieldByName(QStringLiteral("AreaCode"))->isNull()); // as it was
        // The combo outlives the local table, so the table is taken away from it before the test
        // returns.
        area->setLookupDataSet(nullptr);
    }

    // A facilitator chosen in a review row brings the contact's company, when it has one.
    void aFacilitatorBringsTheCompany()
    {
        // The form is built without a wizard. The contacts cursor is what it needs here, to look
        // up the facilitator's company.
        TFprocEducSkill form({{}, cursors->contacts.get()});
        form.SetupMode(QStringLiteral("E"));
        Engine::MemTable &items = form.memEducItemPick();
        items.append();
        // Another company is set first, so the facilitator has something to overwrite. In the
        // opposite order this line would hide the effect.
        items.fieldByName(QStringLiteral("CompanyCode"))->setValue(HrFixture::Bolt);
        items.fieldByName(QStringLiteral("FacilitatorCode"))->setValue(HrFixture::ContactSmith);
        const qint64 company = fixture->stored(QStringLiteral("Contact"), HrFixture::ContactSmith,
                                               QStringLiteral("CompanyCode")).toLongLong();
        // A facilitator without a company brings none, so the comparison below would prove nothing
        // if this were 0.
        QVERIFY(company > 0);
        QCOMPARE(items.fieldByName(QStringLiteral("CompanyCode"))->asInteger(), company);
        items.fieldByName(QStringLiteral("Notes"))->setValue(QStringLiteral("{\\rtf1 Plain}"));
        // The plain text is filled as soon as Notes is set, before the row is posted.
        QVERIFY(!items.fieldByName(QStringLiteral("NotesPlain"))->isNull());
        items.post();
    }

    // The notes window edits an entry's notes and a new value, never the approval grid's notes,
    // a row to be deleted or an old value.
    void notesReadOnly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("an entry") << "E" << "item" << "Notes" << false;
        // Shares the mode and the table of the case above, so the grid alone makes the difference.
        QTest::newRow("an approval") << "E" << "approval" << "Notes" << true;
        QTest::newRow("a row to delete") << "ED" << "item" << "Notes" << true;
        QTest::newRow("a new value") << "EM" << "modify" << "Notes" << false;
        // The row and grid are those of the case above. The field alone makes it an old value and
        // closes it to editing.
        QTest::newRow("an old value") << "EM" << "modify" << "NotesOrig" << true;
    }
    void notesReadOnly()
    {
        QFETCH(QString, mode);
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(bool, readOnly);
        TFprocEducSkill form({{}, cursors->contacts.get()});
        form.SetupMode(mode);
        // Mode "EM" has its rows in the modify table. The item and approval grids are both tested
        // on the rows of the pick table.
        Engine::MemTable &rows = mode == QLatin1String("EM") ? form.memEducBulkModify() : form.memEducItemPick();
        // The notes are opened for the current row, so there has to be one.
        rows.append();
        rows.fieldByName(QStringLiteral("StaffCode"))->setValue(HrFixture::StaffBrown);
        rows.post();
        Toolkit::DataGrid *shown = grid == QLatin1String("modify")     ? form.gridEducBulkModify()
                                   : grid == QLatin1String("approval") ? form.gridEducApprovals()
                                                                       : form.gridEducItemPick();
        int opened = 0;
        // Takes the place of showing the window, so the test can look at the dialog without
        // waiting for a user to close it.
        form.showNotes = [&](TFNotesDialog &dialog) {
            ++opened;
            QCOMPARE(dialog.isReadOnlyShown(), readOnly);
            QCOMPARE(dialog.closeButton()->text(), QStringLiteral("  &Close"));
        };
        form.openNotes(shown, field);
        // The checks on the dialog sit inside the callback and would be skipped without a word if
        // it were not called, so the calls are counted.
        QCOMPARE(opened, 1);
    }

    // No as the answer writes nothing; an unticked review list cannot be left.
    void noReviewRowNoUpdate()
    {
        start(QStringLiteral("A"));
        wizard->Next();
        type()->btnEntryAdd()->click();
        setEntry("CourseCode", CourseWelding);
        toReview({HrFixture::StaffNguyen});
        Engine::MemTable &items = type()->reviewForm()->memEducItemPick();
        items.edit();
        // Unticks the one row there is, which leaves nothing to add.
        items.fieldByName(QStringLiteral("Add"))->setValue(false);
        items.post();
        wizard->Next();
        // The wizard stays at the review, where the row can be ticked again.
        QCOMPARE(wizard->activeIndex(), 3);
        QCOMPARE(lastShown(), NoEducationText);
        items.edit();
        items.fieldByName(QStringLiteral("Add"))->setValue(true);
        items.post();
        wizard->Next();
        // The answer has to be waiting before ProcessChoice, which asks its question within the
        // call.
        fixture->ui.answers << DialogAnswer{DialogResult::No, QString()};
        wizard->ProcessChoice();
        // Nguyen still has just the seeded CourseSafety.
        QCOMPARE(coursesOf(*fixture, HrFixture::StaffNguyen), (QList<qint64>{CourseSafety}));
        // Answering No is not a finished run, so the process can still be started.
        QVERIFY(wizard->processEnabled());
    }
};

// Supplies main for this test program. The moc file below is needed because the class is declared
// in a .cpp file.
QTEST_MAIN(TestEducationBulk)
#include "tst_educationbulk.moc"
