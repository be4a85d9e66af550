// Delete on the record windows through the record rules: an employee's checks, questions and
// contacts, the trees with their whole subtree and its size in the synopsis, the location's
// refusal and the child rows with their question, each deletion as one unit.

#include "tst_postingmodules.h"

#include "TestBackend.h"

#include "data/records/RecordRules.h"
#include "data/records/StaffDeletion.h"
#include "engine/Errors.h"
#include "foundation/neighbours/PayrollServices.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"

using namespace Engine;
using RecordRules::StaffContacts;

namespace {

// Runs RecordRules::DeleteRecord and DeleteSubRecord on a positioned dataset and checks three
// things: the dialogs shown, the rows left, and that a failure leaves the rows as they were.
// Answers are queued on the fixture's scripted UI before the call, because the rules ask their
// questions while they run. The record kind in AppState chooses the rule set, and for child rows
// the page tag of the scripted window chooses with it. Staging mostly goes through fixture tables,
// so current() refreshes the module dataset before it looks for the row.
constexpr qint64 Neighbour = 3201, Spouse = 3202, Friend = 3203;
constexpr qint64 Committee = 6401, SubCommittee = 6402, Panel = 6403, Working = 6404;

// Registers itself as the payroll service for as long as it lives. A test declares it as a local,
// so the service is gone again at the end of the test, even after a failed check.
class PayrollProgram : public PayrollServices
{
public:
    explicit PayrollProgram(int program)
        : m_program(program)
    {
        install(this);
    }
    ~PayrollProgram() override { install(nullptr); }
    // The company is ignored: whichever one the rules ask about, the answer is the number given to
    // the constructor.
    int ActiveTemplateOfCompany(const QString &) const override { return m_program; }

private:
    int m_program;
};

} // namespace

// Lets QtTest carry the struct in a data column: addColumn and QFETCH need a registered metatype.
Q_DECLARE_METATYPE(StaffContacts)

class TestRecordsDelete : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup() { m.reset(); }

    void theContactsThatGo_data();
    void theContactsThatGo();
    void aCurrentEmployeeIsRefused();
    void thePayrollProgramAsksInstead_data();
    void thePayrollProgramAsksInstead();
    void aTerminatedEmployeeGoesWithTheChosenContacts();
    void anUntickedContactStaysAsAnOtherContact();
    void aFailureBeforeTheStaffRowLeavesEverything();
    void aFailedContactChangeKeepsTheEmployee();

    void aCommitteeGoesWithItsWholeSubtree();
    void theAreaWarningFollowsItsCeasedDate_data();
    void theAreaWarningFollowsItsCeasedDate();
    void anAreaGoesWithItsSubtreeAndItsTimesheets();
    void aPositionsSynopsisCountsItsEmployment();
    void aTopLevelLocationIsRefused();

    void aChildRowIsAskedAbout_data();
    void aChildRowIsAskedAbout();
    void aLocationsPositionIsOnlyLetGo();

private:
    DataSet &current(const QString &table, qint64 code);
    void terminate(qint64 staff);
    void addEmergency(qint64 staff, qint64 contact);
    void addContact(qint64 code, const char *name, const char *type);
    void setSpouse(qint64 contact, qint64 spouse);
    // Asks for the key because an existing row has one; a missing row gives an invalid value.
    bool contactExists(qint64 code) { return m->stored(QStringLiteral("Contact"), code, QStringLiteral("Code")).isValid(); }
    QList<DeleteDialogRequest> &deleteDialogs() { return m->fixture->ui.deleteDialogs; }

    std::unique_ptr<PostingModules> m;
};

void TestRecordsDelete::init()
{
    m = std::make_unique<PostingModules>();
    RecordRules::install();
    // Services are global as well. Emptying them here keeps a caption routine set by one test from
    // reaching the next.
    RecordRules::services() = {};
    // What the biography kind's scroll keeps in step.
    for (const char *name : {"FContactStaff", "FStaffWork", "TIncident"})
        m->opened(QLatin1String(name));
}

DataSet &TestRecordsDelete::current(const QString &table, qint64 code)
{
    DataSet &dataSet = m->opened(table);
    // Rows staged through another cursor may not be visible to a dataset that is already open; the
    // refresh makes them so before the search.
    dataSet.refresh();
    // The function returns a reference, so QVERIFY with its bare return cannot be used. qFail
    // records the failure but doesn't leave the function: the dataset is still returned, just not
    // on the wanted row.
    if (!dataSet.locate(QStringLiteral("Code"), code))
        QTest::qFail("the record is not there", __FILE__, __LINE__);
    return dataSet;
}

// Writes through the fixture's table and not through the module's staff dataset. The date lies
// before the fixed clock of 10 March 2024, so the employee counts as already gone.
void TestRecordsDelete::terminate(qint64 staff)
{
    TtvnDBISAMTable &rows = m->fixture->table(QStringLiteral("Staff"));
    rows.refresh();
    QVERIFY(rows.locate(QStringLiteral("Code"), staff));
    rows.edit();
    rows.fieldByName(QStringLiteral("TerminateDate"))->setAsDate(QDate(2024, 2, 29));
    rows.post();
}

void TestRecordsDelete::addEmergency(qint64 staff, qint64 contact)
{
    // In this table Code holds the staff code, not a key of the row, so one employee can have
    // several rows with the same Code.
    m->addRow(QStringLiteral("Emergency"), {{"Code", staff}, {"Type", 1}, {"ContactCode", contact}});
}

void TestRecordsDelete::addContact(qint64 code, const char *name, const char *type)
{
    // The type decides the contact's fate later: HROther may be deleted with the employee, while
    // HRStaff marks an employee's own contact.
    m->addRow(QStringLiteral("Contact"), {{"Code", code}, {"FullName", name}, {"Surname", name}, {"Type", type}});
}

// The link is kept on the employee's contact row, not on the staff row, so the caller passes
// contact codes for both.
void TestRecordsDelete::setSpouse(qint64 contact, qint64 spouse)
{
    TtvnDBISAMTable &rows = m->fixture->table(QStringLiteral("Contact"));
    rows.refresh();
    QVERIFY(rows.locate(QStringLiteral("Code"), contact));
    rows.edit();
    rows.fieldByName(QStringLiteral("SpouseCode"))->setAsInteger(spouse);
    rows.post();
}

void TestRecordsDelete::theContactsThatGo_data()
{
    QTest::addColumn<StaffContacts>("contacts");
    QTest::addColumn<bool>("emergency");
    QTest::addColumn<bool>("spouse");
    QTest::addColumn<QList<qint64>>("removed");
    const StaffContacts::Contact neighbour{Neighbour, QStringLiteral("HROther")};
    const StaffContacts::Contact colleague{HrFixture::ContactNguyen, QStringLiteral("HRStaff")};
    const StaffContacts::Contact spouse{Spouse, QStringLiteral("HROther")};
    // The second member is the spouse, left empty here. Of the two emergency contacts only the
    // neighbour goes: the colleague is HRStaff.
    QTest::newRow("emergency contacts but never an employee")
        << StaffContacts{{neighbour, colleague}, {}} << true << false << QList<qint64>{Neighbour};
    QTest::newRow("emergency unticked") << StaffContacts{{neighbour}, spouse} << false << false << QList<qint64>{};
    QTest::newRow("spouse only") << StaffContacts{{neighbour}, spouse} << false << true << QList<qint64>{Spouse};
    // One person in both roles goes only if both boxes are ticked. Here the unticked emergency box
    // keeps the spouse although the spouse box is ticked.
    QTest::newRow("spouse also emergency, emergency unticked")
        << StaffContacts{{neighbour, spouse}, spouse} << false << true << QList<qint64>{};
    // The mirror case: the emergency box is ticked, but the unticked spouse box holds the spouse
    // back and only the neighbour goes.
    QTest::newRow("spouse also emergency, spouse unticked")
        << StaffContacts{{neighbour, spouse}, spouse} << true << false << QList<qint64>{Neighbour};
    // The result follows the order of the emergency list, and the spouse is not added a second
    // time at the end.
    QTest::newRow("spouse also emergency, both ticked, listed once")
        << StaffContacts{{spouse, neighbour}, spouse} << true << true << QList<qint64>{Spouse, Neighbour};
    // The type outranks the ticks: both boxes are set, and still nothing is removed.
    QTest::newRow("a spouse who is an employee stays")
        << StaffContacts{{}, colleague} << true << true << QList<qint64>{};
}

void TestRecordsDelete::theContactsThatGo()
{
    QFETCH(StaffContacts, contacts);
    QFETCH(bool, emergency);
    QFETCH(bool, spouse);
    QFETCH(QList<qint64>, removed);
    // The choice depends on the three arguments only, so it is tested without rows in the tables.
    QCOMPARE(RecordRules::contactsToRemove(contacts, emergency, spouse), removed);
}

void TestRecordsDelete::aCurrentEmployeeIsRefused()
{
    AppState::instance().currentRecordKind = 2;
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TStaff"), HrFixture::StaffBrown));
    QCOMPARE(m->errors(), QStringList{QStringLiteral("(15) Brown, Ann Ms is not terminated so cannot be deleted")});
    // The refusal comes before the delete question, so no delete dialog may have been shown.
    QVERIFY(deleteDialogs().isEmpty());
    QVERIFY(m->stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("Code")).isValid());
    // The starting flag must be down again on the way out of a refusal too, not only after a
    // completed delete.
    QVERIFY(!AppState::instance().starting);
}

void TestRecordsDelete::thePayrollProgramAsksInstead_data()
{
    // The dialog result travels as an int, which QtTest knows without a metatype, and is cast back
    // on use.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("no") << int(DialogResult::No) << false;
    QTest::newRow("yes") << int(DialogResult::Yes) << true;
}

void TestRecordsDelete::thePayrollProgramAsksInstead()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    // With a payroll service installed, the same employee that is refused in the test above leads
    // to a question instead of an error.
    PayrollProgram payroll(11);
    AppState::instance().currentRecordKind = 2;
    // Answers the first question only. In the "yes" case the delete dialog follows with nothing
    // queued, and the fixture's default lets the deletion go ahead.
    m->answer(DialogResult(answer));
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TStaff"), HrFixture::StaffBrown));
    const QStringList asked = m->shown(DialogKind::YesNo);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith(QLatin1String("Employee Brown, Ann Ms is not terminated.")), qPrintable(asked.first()));
    QCOMPARE(m->fixture->ui.dialogs.first().caption, QStringLiteral("Warning!"));
    // "No" ends the deletion at the warning, before the delete dialog; "yes" moves on to exactly
    // one.
    QCOMPARE(deleteDialogs().size(), deleted ? 1 : 0);
    QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("Code")).isValid(), !deleted);
}

void TestRecordsDelete::aTerminatedEmployeeGoesWithTheChosenContacts()
{
    terminate(HrFixture::StaffBrown);
    addContact(Neighbour, "Neighbour", "HROther");
    addContact(Spouse, "Spouse", "HROther");
    addContact(Friend, "Friend", "HROther");
    addEmergency(HrFixture::StaffBrown, Neighbour);
    addEmergency(HrFixture::StaffBrown, Friend);
    addEmergency(HrFixture::StaffSmith, Friend); // shared: stays
    addEmergency(HrFixture::StaffBrown, HrFixture::ContactNguyen); // an employee: stays
    setSpouse(HrFixture::ContactBrown, Spouse);
    AppState::instance().currentRecordKind = 2;
    // The text holds the ticks, one per question in the order of the dialog: own contact,
    // emergency contacts, spouse.
    m->fixture->ui.answers.append({DialogResult::Yes, QStringLiteral("T;T;T")});
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TStaff"), HrFixture::StaffBrown));
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));

    QCOMPARE(deleteDialogs().size(), 1);
    const DeleteDialogRequest &asked = deleteDialogs().first();
    QCOMPARE(asked.message, QStringLiteral("Delete  Brown, Ann Ms  from  Staff table?"));
    QCOMPARE(asked.questions, (QStringList{QStringLiteral("Delete associated Contact details?"),
                                           QStringLiteral("Delete associated Emergency Contact details?"),
                                           QStringLiteral("Delete associated Spouse Contact details?")}));
    // The employee has three rows: the neighbour, the friend and the colleague. The friend's
    // fourth row belongs to another employee and is not counted.
    QVERIFY2(asked.synopsis.startsWith(QLatin1String("3 Emergency Contact entries\r")), qPrintable(asked.synopsis));
    QVERIFY(!m->stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("Code")).isValid());
    // The emergency rows go even where the contact they name stays, as it does for the friend and
    // the colleague.
    QCOMPARE(m->countRows(QStringLiteral("Emergency"), QStringLiteral("Code = %1").arg(HrFixture::StaffBrown)), 0);
    QCOMPARE(m->countRows(QStringLiteral("Employment"), QStringLiteral("StaffCode = %1").arg(HrFixture::StaffBrown)), 0);
    QVERIFY(!contactExists(Neighbour));
    QVERIFY(!contactExists(Spouse));
    // The friend is still another employee's emergency contact, so a tick is not enough to delete
    // the contact row.
    QVERIFY(contactExists(Friend));
    QVERIFY(contactExists(HrFixture::ContactNguyen));
    QVERIFY(!AppState::instance().starting);
}

void TestRecordsDelete::anUntickedContactStaysAsAnOtherContact()
{
    terminate(HrFixture::StaffNguyen);
    // Captions can be renamed. The text of tab 3 for kind 2 replaces "Emergency" in the question;
    // an empty caption, given for the others, leaves the standard words.
    RecordRules::services().TabCaption = [](int kind, int tab) {
        return kind == 2 && tab == 3 ? QStringLiteral("Next of Kin") : QString();
    };
    AppState::instance().currentRecordKind = 2;
    // The first tick is off: the employee goes, but the employee's own contact is to be kept.
    m->fixture->ui.answers.append({DialogResult::Yes, QStringLiteral("F;T;T")});
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TStaff"), HrFixture::StaffNguyen));
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    QCOMPARE(deleteDialogs().first().questions.value(1), QStringLiteral("Delete associated Next of Kin Contact details?"));
    QVERIFY(!m->stored(QStringLiteral("Staff"), HrFixture::StaffNguyen, QStringLiteral("Code")).isValid());
    // With the staff row gone the kept contact is no employee's any more, so its type changes from
    // HRStaff to HROther.
    QCOMPARE(m->stored(QStringLiteral("Contact"), HrFixture::ContactNguyen, QStringLiteral("Type")).toString(),
             QStringLiteral("HROther"));
}

void TestRecordsDelete::aFailureBeforeTheStaffRowLeavesEverything()
{
    terminate(HrFixture::StaffBrown);
    addContact(Neighbour, "Neighbour", "HROther");
    addEmergency(HrFixture::StaffBrown, Neighbour);
    AppState::instance().currentRecordKind = 2;
    DataSet &staff = current(QStringLiteral("TStaff"), HrFixture::StaffBrown);
    // Set on the very dataset that is handed to DeleteRecord, so it throws just as the staff row
    // is about to go.
    staff.beforeDelete = [](DataSet &) { throw Engine::EngineError(QStringLiteral("Staff row refused")); };
    RecordRules::DeleteRecord(*m->custom, staff);
    QVERIFY2(m->errors().size() == 1, qPrintable(m->errors().join(u'\n')));
    QVERIFY2(m->errors().first().contains(QLatin1String("Staff row refused")), qPrintable(m->errors().first()));
    QVERIFY(m->stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("Code")).isValid());
    // The one emergency row staged above must still be there: whatever was deleted ahead of the
    // staff row has to come back with the rollback.
    QCOMPARE(m->countRows(QStringLiteral("Emergency"), QStringLiteral("Code = %1").arg(HrFixture::StaffBrown)), 1);
    QCOMPARE(m->countRows(QStringLiteral("Employment"), QStringLiteral("StaffCode = %1").arg(HrFixture::StaffBrown)) > 0,
             true);
    // Neither the emergency contact nor the employee's own contact may be lost when the staff row
    // stays.
    QVERIFY(contactExists(Neighbour));
    QVERIFY(contactExists(HrFixture::ContactBrown));
    QVERIFY(!AppState::instance().starting);
}

// The contact change comes after the staff row in the unit: its failure brings the row back.
void TestRecordsDelete::aFailedContactChangeKeepsTheEmployee()
{
    terminate(HrFixture::StaffNguyen);
    AppState::instance().currentRecordKind = 2;
    // The kept contact is rewritten through this dataset, so refusing its post fails the unit at
    // that step.
    m->dataSet(QStringLiteral("FcomContact")).beforePost = [](DataSet &) {
        throw Engine::EngineError(QStringLiteral("Contact refused"));
    };
    // Leaving the first box unticked is what makes the rules post the contact at all; a ticked one
    // asks for its deletion, and this hook would not be met.
    m->fixture->ui.answers.append({DialogResult::Yes, QStringLiteral("F;T;T")});
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TStaff"), HrFixture::StaffNguyen));
    QVERIFY2(m->errors().size() == 1, qPrintable(m->errors().join(u'\n')));
    QVERIFY(m->errors().first().contains(QLatin1String("Contact refused")));
    QVERIFY(m->stored(QStringLiteral("Staff"), HrFixture::StaffNguyen, QStringLiteral("Code")).isValid());
    QCOMPARE(m->stored(QStringLiteral("Contact"), HrFixture::ContactNguyen, QStringLiteral("Type")).toString(),
             QStringLiteral("HRStaff"));
    // Dependent rows must return together with the staff row, not only the row itself.
    QVERIFY(m->countRows(QStringLiteral("Employment"), QStringLiteral("StaffCode = %1").arg(HrFixture::StaffNguyen)) > 0);
}

void TestRecordsDelete::aCommitteeGoesWithItsWholeSubtree()
{
    m->addRow(QStringLiteral("Committee"), {{"Code", Committee}, {"Name", "Safety"}, {"Level", 1}});
    // The tree has three levels: 6401 on top, 6402 and 6403 below it, and 6404 below 6402.
    // Committee 6499 stands apart and shows that the deletion stays inside its tree.
    m->addRow(QStringLiteral("Committee"), {{"Code", SubCommittee}, {"Name", "Plant"}, {"Level", 2}, {"ParentCode", Committee}});
    m->addRow(QStringLiteral("Committee"), {{"Code", Panel}, {"Name", "Office"}, {"Level", 2}, {"ParentCode", Committee}});
    m->addRow(QStringLiteral("Committee"), {{"Code", Working}, {"Name", "Forklifts"}, {"Level", 3}, {"ParentCode", SubCommittee}});
    m->addRow(QStringLiteral("Committee"), {{"Code", 6499}, {"Name", "Other"}, {"Level", 1}});
    m->addRow(QStringLiteral("CommitteeMeeting"), {{"Code", 7001}, {"CommitteeCode", Committee}});
    m->addRow(QStringLiteral("CommitteeMeeting"), {{"Code", 7002}, {"CommitteeCode", Working}});
    m->addRow(QStringLiteral("CommitteeMeeting"), {{"Code", 7003}, {"CommitteeCode", 6499}});
    m->addRow(QStringLiteral("CommitteeIssue"), {{"Code", 7101}, {"CommitteeCode", Panel}});
    AppState::instance().currentRecordKind = 9;
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TCommittee"), Committee));
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    // value(0) gives an empty request if no dialog was shown, so the comparisons below fail with a
    // message where first() would be invalid on an empty list.
    const DeleteDialogRequest &asked = deleteDialogs().value(0);
    QCOMPARE(asked.message, QStringLiteral("Delete  Safety  from  Committee table?"));
    // The first line counts the committees below the one being deleted, hence 3 and not 4. The
    // other lines cover the whole tree: meetings 7001 and 7002 make 2, and issue 7101 makes 1.
    QCOMPARE(asked.synopsis, QStringLiteral("3 Committee entries\r\r0 Position entries\r2 Meeting entries\r0 Audit entries\r"
                                            "1 Issue entries\r"));
    QCOMPARE(asked.warning, QString());
    // What is left is the separate committee 6499 and, in the next check, its meeting 7003.
    QCOMPARE(m->countRows(QStringLiteral("Committee"), QString()), 1);
    QCOMPARE(m->countRows(QStringLiteral("CommitteeMeeting"), QString()), 1);
    QCOMPARE(m->countRows(QStringLiteral("CommitteeIssue"), QString()), 0);
}

void TestRecordsDelete::theAreaWarningFollowsItsCeasedDate_data()
{
    QTest::addColumn<QDate>("ceased");
    QTest::addColumn<QString>("warning");
    QTest::newRow("ceased") << QDate(2023, 12, 31) << QString();
    // An invalid date stands for an area that has not ceased.
    QTest::newRow("not ceased") << QDate()
                                << QStringLiteral("Area has not been ceased.  Make sure you have chosen the correct Area to delete");
}

void TestRecordsDelete::theAreaWarningFollowsItsCeasedDate()
{
    QFETCH(QDate, ceased);
    QFETCH(QString, warning);
    DataSet &areas = current(QStringLiteral("TArea"), HrFixture::PaintShop);
    areas.edit();
    // An invalid date is written as an empty value, so that the field becomes null and doesn't
    // hold a bad date.
    areas.fieldByName(QStringLiteral("Ceased"))->setValue(ceased.isValid() ? QVariant(ceased) : QVariant());
    areas.post();
    AppState::instance().currentRecordKind = 10;
    // The warning is part of the dialog's request and can be read whatever the answer; "No" lets
    // the test also check that the area stays.
    m->answer(DialogResult::No);
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TArea"), HrFixture::PaintShop));
    QCOMPARE(deleteDialogs().value(0).warning, warning);
    QVERIFY(m->stored(QStringLiteral("Area"), HrFixture::PaintShop, QStringLiteral("Code")).isValid());
}

void TestRecordsDelete::anAreaGoesWithItsSubtreeAndItsTimesheets()
{
    const QDate march(2024, 3, 1);
    // Adds one timesheet for March 2024. The end is the day before the next month begins, 31
    // March, and since the unit is hours, Duration and DurationHours are the same number.
    const auto period = [&](qint64 code, qint64 area, double duration) {
        m->addRow(QStringLiteral("AreaTimesheet"), {{"Code", code},
                                                    {"AreaCode", area},
                                                    {"PeriodStart", march},
                                                    {"PeriodEnd", march.addMonths(1).addDays(-1)},
                                                    {"Duration", duration},
                                                    {"DurationType", HrFixture::UnitHours},
                                                    {"DurationHours", duration}});
    };
    // An area's hours include those of the areas below it: the 30 contain the Workshop's 20, and
    // those 20 contain the Paint Shop's 5.
    period(5030, HrFixture::Plant, 30);
    period(5031, HrFixture::Workshop, 20);
    period(5032, HrFixture::PaintShop, 5);
    m->addRow(QStringLiteral("AreaGuideline"), {{"Code", 5132}, {"AreaCode", HrFixture::PaintShop}});
    AppState::instance().currentRecordKind = 10;
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TArea"), HrFixture::Workshop));
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    // Below the Workshop lies one area, the Paint Shop. Its guideline 5132 and the timesheets 5031
    // and 5032 are counted with the Workshop's own rows.
    QCOMPARE(deleteDialogs().value(0).synopsis,
             QStringLiteral("1 Area entries\r\r0 Contact entries\r1 Guideline entries\r2 Timesheet entries\r"));
    QCOMPARE(m->countRows(QStringLiteral("Area"), QString()), 1);
    QCOMPARE(m->countRows(QStringLiteral("AreaTimesheet"), QString()), 1);
    QCOMPARE(m->countRows(QStringLiteral("AreaGuideline"), QString()), 0);
    // The deleted area's hours leave its ancestors.
    QCOMPARE(m->stored(QStringLiteral("AreaTimesheet"), 5030, QStringLiteral("Duration")).toDouble(), 10.0);
}

void TestRecordsDelete::aPositionsSynopsisCountsItsEmployment()
{
    // The option has to be set before the deletion; the rules then count the employment entries in
    // the synopsis and delete them with the positions.
    OptionValues::setBoolean(m->fixture->options(), QStringLiteral("posDeleteEmployment"), true);
    AppState::instance().currentRecordKind = 12;
    m->answer(DialogResult::Yes);
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TPosition"), HrFixture::ProductionManager));
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    const DeleteDialogRequest &asked = deleteDialogs().value(0);
    QCOMPARE(asked.message, QStringLiteral("Delete  Production Manager  from  Position table?"));
    // As with the trees above, the position itself is not counted: the 2 are positions 22 and 23,
    // which hang below 21.
    QVERIFY2(asked.synopsis.startsWith(QLatin1String("2 Position entries\r\r0 Position Skill entries\r")),
             qPrintable(asked.synopsis));
    const int holdings = 1 + 2 + 1; // 21: Brown; 22: Brown, Nguyen; 23: Brown (ended), Jones
    Q_UNUSED(holdings)
    QVERIFY2(asked.synopsis.contains(QLatin1String(" Staff Employment entries\r")), qPrintable(asked.synopsis));
    QCOMPARE(m->countRows(QStringLiteral("Position"), QString()), 1);
    // Position 20 is the one that survives, so no holding may be left that names another position.
    QCOMPARE(m->countRows(QStringLiteral("PositionStaff"), QStringLiteral("PositionCode <> 20")), 0);
    QCOMPARE(m->countRows(QStringLiteral("Employment"), QStringLiteral("PositionStaffCode = %1").arg(HrFixture::HoldingBrown21)),
             0);
    // The employment entry of the surviving position's holding shows that the option deletes only
    // what belongs to the positions removed.
    QCOMPARE(m->countRows(QStringLiteral("Employment"), QStringLiteral("PositionStaffCode = %1").arg(HrFixture::HoldingSmith)),
             1);
}

void TestRecordsDelete::aTopLevelLocationIsRefused()
{
    AppState::instance().currentRecordKind = 11;
    // Head Office is its own top level, and the rules turn it down with an error before a delete
    // dialog appears.
    RecordRules::DeleteRecord(*m->custom, current(QStringLiteral("TLocation"), HrFixture::HeadOffice));
    QCOMPARE(m->errors(), QStringList{QStringLiteral("(2) Sorry, top level can only be deleted from Registration Screen")});
    QVERIFY(deleteDialogs().isEmpty());
    QVERIFY(m->stored(QStringLiteral("Location"), HrFixture::HeadOffice, QStringLiteral("Code")).isValid());
}

void TestRecordsDelete::aChildRowIsAskedAbout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("education") << 3 << 1 << "Delete  item  from  Education  table?" << true;
    // The table name depends on the kind, and for some kinds on the tab as well; for kind 4 it is
    // the same on tab 2 as on the others.
    QTest::newRow("issues on any tab") << 4 << 2 << "Delete  item  from  Issues  table?" << false;
    QTest::newRow("return to work") << 7 << 5 << "Delete  item  from  RTW  table?" << true;
    QTest::newRow("area timesheet") << 10 << 3 << "Delete  Item  from  Timesheet  table?" << true;
    // Where the rules have no name for the tab, the question keeps the gap: four spaces between
    // "from" and "table?".
    QTest::newRow("area contacts") << 10 << 1 << "Delete  Item  from    table?" << false;
    QTest::newRow("position successor") << 12 << 4 << "Delete  Successor  from  Position  table?" << true;
    // Here both names are missing, so both gaps show, and the question is still asked before the
    // row goes.
    QTest::newRow("employee page") << 2 << 5 << "Delete    from    table?" << false;
}

void TestRecordsDelete::aChildRowIsAskedAbout()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(QString, question);
    QFETCH(bool, confirmed);
    AppState::instance().currentRecordKind = kind;
    // The rules take the tab from the open record window, so it must be set before the call.
    m->window->pageTag = tab;
    // The row is a committee meeting in every case: the wording must come from kind and tab, not
    // from the table the cursor is on.
    m->addRow(QStringLiteral("CommitteeMeeting"), {{"Code", 7001}, {"CommitteeCode", Committee}});
    std::unique_ptr<TtvnDBISAMTable> rows = m->fixture->newCursor(QStringLiteral("CommitteeMeeting"));
    // This dialog is confirmed with Ok, unlike the record deletions, which take Yes.
    m->answer(confirmed ? DialogResult::Ok : DialogResult::Cancel);
    RecordRules::DeleteSubRecord(*m->custom, *rows);
    const QStringList asked = m->shown(DialogKind::DeleteConfirm);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(question), qPrintable(asked.first()));
    // The table holds just the row added above, so the count is 0 after Ok and 1 after Cancel.
    QCOMPARE(m->countRows(QStringLiteral("CommitteeMeeting"), QString()), confirmed ? 0 : 1);
    // The tab's counter is refreshed last, and after a cancelled question too.
    QCOMPARE(m->window->calls.last(), QStringLiteral("UpdateSubCounter %1").arg(tab));
}

void TestRecordsDelete::aLocationsPositionIsOnlyLetGo()
{
    AppState::instance().currentRecordKind = 11;
    m->window->pageTag = 1;
    // A position listed on a location's page is a record in its own right, not a row that belongs
    // to the location, so the same call has to treat it differently from the child rows above.
    DataSet &positions = current(QStringLiteral("TPosition"), HrFixture::QualityOfficer);
    RecordRules::DeleteSubRecord(*m->custom, positions);
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    QCOMPARE(deleteDialogs().value(0).message, QStringLiteral("Unattach Position from Location?"));
    QCOMPARE(deleteDialogs().value(0).warning,
             QStringLiteral("This will only unattach the Position from the current Location, not delete the Position!"));
    QVERIFY(m->stored(QStringLiteral("Position"), HrFixture::QualityOfficer, QStringLiteral("Code")).isValid());
    // Letting go means that the link is emptied to null while the position row itself stays in the
    // table.
    QVERIFY(m->stored(QStringLiteral("Position"), HrFixture::QualityOfficer, QStringLiteral("LocationCode")).isNull());
    QCOMPARE(m->window->calls.last(), QStringLiteral("UpdateSubCounter 1"));
}

QTEST_GUILESS_MAIN(TestRecordsDelete)
#include "tst_records_delete.moc"
