// Posting and deleting through the custom module's handlers: the field-list copies between linked
// entries and their unlinking on delete, as one unit with the source's own post or delete; the
// checklist check; the staff post of a new employee; the company name on staff records; the
// index tables.

#include "tst_postingmodules.h"

#include "TestBackend.h"

#include "engine/Errors.h"
#include "shared/OptionValues.h"

using namespace Engine;

namespace {

// Physiotherapy has a code of its own under each of three different numbers in init, so the
// entries linked to one action cannot simply share a code.
constexpr qint64 ActionPhysio = 20001, ActionSick = 20002, CompPhysio = 20011, MedPhysio = 20021;
constexpr qint64 Action = 7001;
constexpr qint64 ReviewType = 20031, Induction = 20041;

} // namespace

// Most tests go one way: postLinkedAction posts action 7001 with the links asked for, linked reads
// the codes of the entries made for it, and the test then edits or deletes one of the linked rows
// through its dataset and compares the others in the tables. The action's row holds the codes of
// its compensation, history and leave entries, so the checks start from it. The record kind in
// AppState is 7 at the start, and tests on other records change it before they post.
class TestPostingLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup() { m.reset(); }

    void historyPostUpdatesTheActionAndTheCompensation_data();
    void historyPostUpdatesTheActionAndTheCompensation();
    void returnToWorkUnitFoundByName_data();
    void returnToWorkUnitFoundByName();
    void aCompensationNoActionShowsChangesNothingElse();
    void aLockedLinkedRowFailsTheHistoryPost();
    void guidelinesAndPoliciesRoundTrip();

    void deletingUnlinksAndNamesWhatIsLeft_data();
    void deletingUnlinksAndNamesWhatIsLeft();
    void deletingALeaveEntryNamesTheActionsOtherEntries();

    void theChecklistOpensOnAPostNeverOnAnInsert();
    void anEmploymentEntrysPostAsksItsChecklist();
    void aNewEmployeesEntriesFollowTheHireDate();
    void registrationReachesEveryStaffRecordOfTheCompany();
    void aStaffRowHeldElsewhereFailsTheWholeRegistration();
    void indexTablesByTabKey_data();
    void indexTablesByTabKey();

private:
    // An action of Brown's showing compensation, history and leave as asked, posted.
    void postLinkedAction(bool compensation, bool history, bool leave);
    QVariant action(const char *field) { return m->stored(QStringLiteral("IncidentAction"), Action, QLatin1String(field)); }
    // An empty link reads as 0, so a code above 0 means that the entry was made.
    qint64 linked(const char *field) { return action(field).toLongLong(); }

    std::unique_ptr<PostingModules> m;
};

void TestPostingLinks::init()
{
    m = std::make_unique<PostingModules>();
    m->addCode(ActionPhysio, 857, QStringLiteral("Physiotherapy"));
    m->addCode(ActionSick, 857, QStringLiteral("Sick Leave"));
    m->addCode(CompPhysio, 859, QStringLiteral("Physiotherapy"));
    m->addCode(MedPhysio, 348, QStringLiteral("Physiotherapy"));
    m->addCode(ReviewType, 371, QStringLiteral("Probation review"));
    m->addCode(Induction, 351, QStringLiteral("Induction"));
    m->addRow(QStringLiteral("LeaveAccrual"), {{"Code", 8801}, {"StaffCode", HrFixture::StaffBrown}, {"LeaveCode", HrFixture::SickLeave}});
    // Set anew for each test, since AppState outlives m and some tests below leave it at 2 or 11.
    AppState::instance().currentRecordKind = 7;
}

// The post at the end is what makes the linked entries and writes their codes into the action's
// row, so linked can be used straight afterwards. TIncidentAction stays open on incident 6101, and
// callers fetch it again with dataSet.
void TestPostingLinks::postLinkedAction(bool compensation, bool history, bool leave)
{
    DataSet &actions = m->filtered(QStringLiteral("TIncidentAction"), QStringLiteral("IncidentCode = 6101"));
    actions.append();
    actions.fieldByName(QStringLiteral("Code"))->setAsInteger(Action);
    actions.fieldByName(QStringLiteral("ContactCode"))->setAsInteger(HrFixture::ContactBrown);
    // The leave flag alone decides the code: with all three flags on, the action is Sick Leave and
    // not Physiotherapy.
    actions.fieldByName(QStringLiteral("ActionCode"))->setAsInteger(leave ? ActionSick : ActionPhysio);
    actions.fieldByName(QStringLiteral("Date"))->setAsDate(QDate(2024, 3, 1));
    actions.fieldByName(QStringLiteral("Cost"))->setAsFloat(100);
    actions.fieldByName(QStringLiteral("ShowInCompFlag"))->setAsBoolean(compensation);
    actions.fieldByName(QStringLiteral("ShowInHistoryFlag"))->setAsBoolean(history);
    actions.fieldByName(QStringLiteral("ShowInLeaveFlag"))->setAsBoolean(leave);
    actions.post();
}

void TestPostingLinks::historyPostUpdatesTheActionAndTheCompensation_data()
{
    QTest::addColumn<bool>("employeeHasContact");
    QTest::newRow("employee with a contact") << true;
    QTest::newRow("employee without a contact") << false;
}

void TestPostingLinks::historyPostUpdatesTheActionAndTheCompensation()
{
    QFETCH(bool, employeeHasContact);
    postLinkedAction(true, true, false);
    const qint64 compensation = linked("CompensationCode");
    const qint64 history = linked("HistoryCode");
    // The compensation names someone else until the history is posted.
    std::unique_ptr<TtvnDBISAMTable> comp = m->fixture->newCursor(QStringLiteral("IncidentCompensation"));
    QVERIFY(comp->locate(QStringLiteral("Code"), compensation));
    comp->edit();
    comp->fieldByName(QStringLiteral("ContactCode"))->setAsInteger(HrFixture::ContactJones);
    comp->post();
    if (!employeeHasContact) {
        std::unique_ptr<TtvnDBISAMTable> staff = m->fixture->newCursor(QStringLiteral("Staff"));
        QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
        staff->edit();
        staff->fieldByName(QStringLiteral("ContactCode"))->clear();
        staff->post();
        // The contact was cleared through another cursor. Without the refresh FStaffWork could
        // still hold the staff row with the old contact.
        m->dataSet(QStringLiteral("FStaffWork")).refresh();
    }

    AppState::instance().currentRecordKind = 2;
    DataSet &histories = m->filtered(QStringLiteral("TMedicalHistory"), QStringLiteral("StaffCode = 1002"));
    QVERIFY(histories.locate(QStringLiteral("Code"), history));
    histories.edit();
    histories.fieldByName(QStringLiteral("Cost"))->setAsFloat(320);
    histories.fieldByName(QStringLiteral("Category"))->setAsString(QStringLiteral("Follow-up"));
    histories.post();
    QCOMPARE(action("Cost").toDouble(), 320.0);
    QCOMPARE(action("Category").toString(), QStringLiteral("Follow-up"));
    // Cost and category are copied, but the action's own code is not touched by the new category:
    // it still reads 20001.
    QCOMPARE(action("ActionCode").toLongLong(), ActionPhysio);
    // The new cost reaches the compensation too, although the post was made on the history; the
    // action's row holds the codes of both.
    QCOMPARE(m->stored(QStringLiteral("IncidentCompensation"), compensation, QStringLiteral("Cost")).toDouble(), 320.0);
    // Jones, stored above, gives way to Brown only when the employee has a contact. A missing
    // contact must not empty the one that is there.
    QCOMPARE(m->stored(QStringLiteral("IncidentCompensation"), compensation, QStringLiteral("ContactCode")).toLongLong(),
             employeeHasContact ? HrFixture::ContactBrown : HrFixture::ContactJones);
    QVERIFY(m->errors().isEmpty());
}

void TestPostingLinks::returnToWorkUnitFoundByName_data()
{
    QTest::addColumn<QString>("unitName");
    QTest::addColumn<qint64>("unit");
    QTest::newRow("a unit of that name") << "Weeks" << HrFixture::UnitWeeks;
    // The return-to-work row is stored with UnitDays, so with an unknown name the unit still reads
    // days, and the post is not refused.
    QTest::newRow("no unit of that name") << "Fortnights" << HrFixture::UnitDays;
}

void TestPostingLinks::returnToWorkUnitFoundByName()
{
    QFETCH(QString, unitName);
    QFETCH(qint64, unit);
    m->addRow(QStringLiteral("MedicalHistory"),
              {{"Code", 9301}, {"StaffCode", HrFixture::StaffBrown}, {"IsRTW", true}, {"StartDate", QDate(2024, 3, 4)}});
    // HistoryCode together with ShowInHistoryFlag ties this row to history 9301; no action takes
    // part in this test.
    m->addRow(QStringLiteral("IncidentRTW"), {{"Code", 9401},
                                              {"IncidentCode", HrFixture::Incident},
                                              {"HistoryCode", 9301},
                                              {"ShowInHistoryFlag", true},
                                              {"SuitableDutiesDurationType", HrFixture::UnitDays}});
    AppState::instance().currentRecordKind = 2;
    DataSet &histories = m->filtered(QStringLiteral("TMedicalHistory"), QStringLiteral("StaffCode = 1002"));
    QVERIFY(histories.locate(QStringLiteral("Code"), 9301));
    histories.edit();
    // The history keeps its unit as text and the return-to-work row keeps a code, so the copy has
    // to look the unit up by its name.
    histories.fieldByName(QStringLiteral("DurationType"))->setAsString(unitName);
    histories.fieldByName(QStringLiteral("Duration"))->setAsFloat(3);
    histories.post();
    QCOMPARE(m->stored(QStringLiteral("IncidentRTW"), 9401, QStringLiteral("SuitableDutiesDurationType")).toLongLong(), unit);
    QCOMPARE(m->stored(QStringLiteral("IncidentRTW"), 9401, QStringLiteral("SuitableDutiesDuration")).toDouble(), 3.0);
    // Neither the contact nor the start date was edited, yet both arrive: the post copies more
    // than the changed fields. The history was stored with a staff code and no contact, so Brown's
    // contact has to come from the staff record.
    QCOMPARE(m->stored(QStringLiteral("IncidentRTW"), 9401, QStringLiteral("ContactCode")).toLongLong(),
             HrFixture::ContactBrown);
    QCOMPARE(m->stored(QStringLiteral("IncidentRTW"), 9401, QStringLiteral("StartOn")).toDate(), QDate(2024, 3, 4));
}

void TestPostingLinks::aCompensationNoActionShowsChangesNothingElse()
{
    m->addRow(QStringLiteral("IncidentCompensation"), {{"Code", 9501}, {"IncidentCode", HrFixture::Incident}, {"Cost", 10}});
    // The action carries the compensation's code but not ShowInCompFlag. The code alone does not
    // make a link to copy along, so the action's cost has to stay at 10 while the compensation's
    // own post goes through with 99.
    m->addRow(QStringLiteral("IncidentAction"),
              {{"Code", 9502}, {"IncidentCode", HrFixture::Incident}, {"CompensationCode", 9501}, {"Cost", 10}});
    DataSet &comps = m->filtered(QStringLiteral("TIncidentCompensation"), QStringLiteral("IncidentCode = 6101"));
    QVERIFY(comps.locate(QStringLiteral("Code"), 9501));
    comps.edit();
    comps.fieldByName(QStringLiteral("Cost"))->setAsFloat(99);
    comps.post();
    QCOMPARE(m->stored(QStringLiteral("IncidentAction"), 9502, QStringLiteral("Cost")).toDouble(), 10.0);
    QCOMPARE(m->countRows(QStringLiteral("MedicalHistory"), QString()), 0);
    QCOMPARE(m->stored(QStringLiteral("IncidentCompensation"), 9501, QStringLiteral("Cost")).toDouble(), 99.0);
}

void TestPostingLinks::aLockedLinkedRowFailsTheHistoryPost()
{
    postLinkedAction(true, true, false);
    const qint64 history = linked("HistoryCode");
    const qint64 compensation = linked("CompensationCode");
    std::unique_ptr<TtvnDBISAMTable> other = m->fixture->newCursor(QStringLiteral("IncidentCompensation"));
    QVERIFY(other->locate(QStringLiteral("Code"), compensation));
    // Holding the row in edit on a second cursor locks it, so the copy into the compensation
    // cannot be written.
    other->edit();
    DataSet &histories = m->filtered(QStringLiteral("TMedicalHistory"), QStringLiteral("StaffCode = 1002"));
    QVERIFY(histories.locate(QStringLiteral("Code"), history));
    histories.edit();
    histories.fieldByName(QStringLiteral("Cost"))->setAsFloat(555);
    // A linked row that cannot be written fails the source's own post: Abort leaves post, and one
    // error is recorded for the whole attempt.
    QVERIFY_THROWS_EXCEPTION(Engine::Abort, histories.post());
    QCOMPARE(m->errors().size(), 1);
    // The lock is released and the failed edit dropped before the tables are read. All three rows
    // still hold the 100 from postLinkedAction, so neither the history nor the action was written
    // without the compensation.
    other->cancel();
    histories.cancel();
    QCOMPARE(m->stored(QStringLiteral("MedicalHistory"), history, QStringLiteral("Cost")).toDouble(), 100.0);
    QCOMPARE(action("Cost").toDouble(), 100.0);
    QCOMPARE(m->stored(QStringLiteral("IncidentCompensation"), compensation, QStringLiteral("Cost")).toDouble(), 100.0);
}

void TestPostingLinks::guidelinesAndPoliciesRoundTrip()
{
    // Guidelines are posted here under kind 10 and policies under kind 11, so the kind changes
    // again halfway through.
    AppState::instance().currentRecordKind = 10;
    m->addRow(QStringLiteral("LocationPolicy"), {{"Code", 801}, {"LocationCode", HrFixture::Factory}, {"IsGuideline", true}});
    m->addRow(QStringLiteral("AreaGuideline"),
              {{"Code", 811}, {"AreaCode", HrFixture::Workshop}, {"PolicyCode", 801}, {"ShowInPolicyFlag", true}});
    DataSet &guidelines = m->filtered(QStringLiteral("TAreaGuideline"), QStringLiteral("AreaCode = 31"));
    QVERIFY(guidelines.locate(QStringLiteral("Code"), 811));
    guidelines.edit();
    guidelines.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("Procedure"));
    guidelines.fieldByName(QStringLiteral("Version"))->setAsString(QStringLiteral("2.1"));
    guidelines.fieldByName(QStringLiteral("ExpiryDate"))->setAsDate(QDate(2025, 1, 1));
    guidelines.post();
    QCOMPARE(m->stored(QStringLiteral("LocationPolicy"), 801, QStringLiteral("Type")).toString(), QStringLiteral("Procedure"));
    QCOMPARE(m->stored(QStringLiteral("LocationPolicy"), 801, QStringLiteral("Version")).toString(), QStringLiteral("2.1"));

    AppState::instance().currentRecordKind = 11;
    DataSet &policies = m->filtered(QStringLiteral("TLocationPolicy"), QStringLiteral("LocationCode = 11"));
    QVERIFY(policies.locate(QStringLiteral("Code"), 801));
    policies.edit();
    policies.fieldByName(QStringLiteral("WebAddress"))->setAsString(QStringLiteral("intranet/ppe"));
    policies.post();
    QCOMPARE(m->stored(QStringLiteral("AreaGuideline"), 811, QStringLiteral("WebAddress")).toString(),
             QStringLiteral("intranet/ppe"));
    // The type came from the guideline in the first half and was copied to the policy. The copy
    // back has to leave it as it was, so that both rows agree after the round trip.
    QCOMPARE(m->stored(QStringLiteral("AreaGuideline"), 811, QStringLiteral("Type")).toString(), QStringLiteral("Procedure"));

    // Located again so that the delete does not depend on where the post left the cursor.
    QVERIFY(policies.locate(QStringLiteral("Code"), 801));
    policies.deleteRecord();
    QCOMPARE(m->shown(DialogKind::Ok),
             QStringList{"Associated Area Guideline found\nThese need to be deleted separately if desired"});
    // Deleting the policy keeps the guideline's row and takes both halves of the link off it, the
    // flag and the code. A null code passes the next check as well, since it reads as 0.
    QCOMPARE(m->stored(QStringLiteral("AreaGuideline"), 811, QStringLiteral("ShowInPolicyFlag")).toBool(), false);
    QVERIFY(m->stored(QStringLiteral("AreaGuideline"), 811, QStringLiteral("PolicyCode")).toLongLong() == 0);
}

void TestPostingLinks::deletingUnlinksAndNamesWhatIsLeft_data()
{
    QTest::addColumn<bool>("compensation");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("leave");
    QTest::addColumn<QString>("box");
    // The names come in the order compensation, history, leave, whatever entries are there, and
    // are joined by the word and.
    QTest::newRow("all three") << true << true << true
                               << "Associated Incident Compensation and Biographical Medical History and Leave History found";
    QTest::newRow("only history") << false << true << false << "Associated Biographical Medical History found";
    // An empty text stands for no dialog at all, not for a dialog without text.
    QTest::newRow("none") << false << false << false << "";
}

void TestPostingLinks::deletingUnlinksAndNamesWhatIsLeft()
{
    QFETCH(bool, compensation);
    QFETCH(bool, history);
    QFETCH(bool, leave);
    QFETCH(QString, box);
    postLinkedAction(compensation, history, leave);
    // The codes are read before the delete, since they stand in the row that is about to go. An
    // entry that was not asked for has no row to look at, so the checks at the end skip it.
    const qint64 comp = linked("CompensationCode"), hist = linked("HistoryCode"), leaveEntry = linked("LeaveHistoryCode");
    DataSet &actions = m->dataSet(QStringLiteral("TIncidentAction"));
    QVERIFY(actions.locate(QStringLiteral("Code"), Action));
    actions.deleteRecord();
    const QStringList shown = m->shown(DialogKind::Ok);
    QCOMPARE(shown, box.isEmpty() ? QStringList() : QStringList{box + "\nThese need to be deleted separately if desired"});
    QCOMPARE(m->fixture->ui.dialogs.isEmpty() ? QString() : m->fixture->ui.dialogs.last().caption,
             box.isEmpty() ? QString() : QStringLiteral("Information"));
    QCOMPARE(m->countRows(QStringLiteral("IncidentAction"), QStringLiteral("Code = 7001")), 0);
    // The linked rows outlive the action and just lose their IsAction mark, which is why the box
    // tells the user to delete them separately.
    if (compensation)
        QCOMPARE(m->stored(QStringLiteral("IncidentCompensation"), comp, QStringLiteral("IsAction")).toBool(), false);
    if (history)
        QCOMPARE(m->stored(QStringLiteral("MedicalHistory"), hist, QStringLiteral("IsAction")).toBool(), false);
    if (leave)
        QCOMPARE(m->stored(QStringLiteral("Leave"), leaveEntry, QStringLiteral("IsAction")).toBool(), false);
}

void TestPostingLinks::deletingALeaveEntryNamesTheActionsOtherEntries()
{
    postLinkedAction(true, true, true);
    const qint64 leaveEntry = linked("LeaveHistoryCode");
    QVERIFY(leaveEntry > 0);
    AppState::instance().currentRecordKind = 2;
    DataSet &leave = m->filtered(QStringLiteral("TStaffLeave"), QStringLiteral("StaffCode = 1002"));
    QVERIFY(leave.locate(QStringLiteral("Code"), leaveEntry));
    leave.deleteRecord();
    // The deleted entry is not named itself, and the order differs from that on deleting an
    // action: history, compensation, then the action.
    QCOMPARE(m->shown(DialogKind::Ok),
             QStringList{"Associated Biographical Medical History and Incident Compensation and Incident Action found\n"
                         "These need to be deleted separately if desired"});
    // On the action just the leave link is undone, flag and code together; the history is still
    // shown.
    QCOMPARE(action("ShowInLeaveFlag").toBool(), false);
    QVERIFY(action("LeaveHistoryCode").toLongLong() == 0);
    QCOMPARE(action("ShowInHistoryFlag").toBool(), true);
}

void TestPostingLinks::theChecklistOpensOnAPostNeverOnAnInsert()
{
    QList<QVariantList> opened;
    // The routine that would show the checklist is replaced by one that notes its arguments. The
    // lambda refers to the local list, so it may be called only while this test runs.
    MainWindowServices::recordRoutines().ShowChecklist = [&](int form, int tab, qint64 key) {
        opened << QVariantList{form, tab, key};
    };
    // The form code equals the record kind 7 from init and the tab code equals the page set below.
    // One mandatory question is enough for the checklist to open.
    m->addRow(QStringLiteral("QuestionSetup"),
              {{"Code", 9601}, {"FormCode", 7}, {"TabCode", 4}, {"Question", "Witness told?"}, {"Mandatory", true}, {"Sort", 1}});
    m->window->visiblePage = 4;
    postLinkedAction(false, false, false);
    QVERIFY(opened.isEmpty());
    // No locate is needed: the dataset is still on the action just posted. This time the row is
    // edited and not inserted, so its post opens the checklist once, with the action's code as the
    // key.
    DataSet &actions = m->dataSet(QStringLiteral("TIncidentAction"));
    actions.edit();
    actions.fieldByName(QStringLiteral("Cost"))->setAsFloat(1);
    actions.post();
    QCOMPARE(opened, (QList<QVariantList>{{7, 4, Action}}));
}

// The employment list's post is a sub-record post too: the page in front's checklist, then the
// entry's active flag from its dates.
void TestPostingLinks::anEmploymentEntrysPostAsksItsChecklist()
{
    QList<QVariantList> opened;
    MainWindowServices::recordRoutines().ShowChecklist = [&](int form, int tab, qint64 key) {
        opened << QVariantList{form, tab, key};
    };
    // The question is matched in the same way as for an action: form 2 and tab 6 against the
    // record kind and the page set below.
    m->addRow(QStringLiteral("QuestionSetup"),
              {{"Code", 9602}, {"FormCode", 2}, {"TabCode", 6}, {"Question", "Contract signed?"}, {"Mandatory", true}, {"Sort", 1}});
    AppState::instance().currentRecordKind = 2;
    m->window->visiblePage = 6;
    DataSet &entries = m->opened(QStringLiteral("TStaffEmployment"));
    QVERIFY(entries.locate(QStringLiteral("Code"), 5004));
    entries.edit();
    // The test writes the end date and never the Active field, so the false read back at the end
    // is worked out by the post.
    entries.fieldByName(QStringLiteral("ToDate"))->setAsDate(QDate(2024, 3, 1));
    entries.post();
    QCOMPARE(opened, (QList<QVariantList>{{2, 6, 5004}}));
    QCOMPARE(m->stored(QStringLiteral("Employment"), 5004, QStringLiteral("Active")).toBool(), false);
}

void TestPostingLinks::aNewEmployeesEntriesFollowTheHireDate()
{
    MemIniFile &options = m->fixture->options();
    OptionValues::setBoolean(options, QStringLiteral("bioInitReview"), true);
    OptionValues::setInteger(options, QStringLiteral("bioInitReviewType"), ReviewType);
    OptionValues::setInteger(options, QStringLiteral("bioInitReviewMonths"), 1);
    OptionValues::setBoolean(options, QStringLiteral("bioInitTrain"), true);
    OptionValues::setInteger(options, QStringLiteral("bioInitTrainType"), Induction);
    AppState::instance().currentRecordKind = 2;
    DataSet &staff = m->opened(QStringLiteral("TStaff"));
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    m->custom->CreateAutoInitReview(HrFixture::StaffBrown);
    m->custom->CreateAutoInitTrain(HrFixture::StaffBrown);
    // The two methods leave the codes of what they made in marks, and the staff post goes by these
    // marks to find the entries whose dates have to follow. No position is made in this test, so
    // its mark is set by hand below.
    const qint64 review = m->custom->marks().initialReviewCode;
    const qint64 training = m->custom->marks().initialTrainingCode;
    QVERIFY(review > 0 && training > 0);
    // The hire date at this point is 10 March 2024. One month on, as set in bioInitReviewMonths,
    // is 10 April; the training starts on the hire date itself.
    QCOMPARE(m->stored(QStringLiteral("Performance"), review, QStringLiteral("Date")).toDate(), QDate(2024, 4, 10));
    QCOMPARE(m->stored(QStringLiteral("Performance"), review, QStringLiteral("PerformCode")).toLongLong(), ReviewType);
    QCOMPARE(m->stored(QStringLiteral("Education"), training, QStringLiteral("StartDate")).toDate(), QDate(2024, 3, 10));
    m->custom->marks().newPositionStaffCode = HrFixture::HoldingBrown21;

    staff.edit();
    staff.fieldByName(QStringLiteral("HireDate"))->setAsDate(QDate(2024, 1, 31));
    staff.post();
    // February has no 31st, so one month after 31 January is clipped to the 29th, 2024 being a
    // leap year. The date is worked out anew from the hire date: moving the old review back by the
    // same 39 days would give 2 March.
    QCOMPARE(m->stored(QStringLiteral("Performance"), review, QStringLiteral("Date")).toDate(), QDate(2024, 2, 29));
    QCOMPARE(m->stored(QStringLiteral("Education"), training, QStringLiteral("StartDate")).toDate(), QDate(2024, 1, 31));
    QCOMPARE(m->stored(QStringLiteral("PositionStaff"), HrFixture::HoldingBrown21, QStringLiteral("Start")).toDate(),
             QDate(2024, 1, 31));
    // Back at 0 after the post, so no start date is left over for the next one.
    QCOMPARE(m->custom->marks().pendingPositionStart, 0);
}

void TestPostingLinks::registrationReachesEveryStaffRecordOfTheCompany()
{
    m->custom->RegistrationChange(HrFixture::Acme, QStringLiteral("Acme Pty Ltd"), QStringLiteral("AC02"));
    const int acme = m->countRows(QStringLiteral("Staff"), QStringLiteral("CompanyCode = 1"));
    // Without any staff record of the company the comparison below would hold with 0 on both sides
    // and show nothing.
    QVERIFY(acme > 0);
    QCOMPARE(m->countRows(QStringLiteral("Staff"),
                          QStringLiteral("CompanyCode = 1 and CompanyNameBase = 'Acme Pty Ltd' and CompanyRegCode = 'AC02'")),
             acme);
    // The company code limits the change: staff of other companies must not get the new
    // registration.
    QCOMPARE(m->countRows(QStringLiteral("Staff"), QStringLiteral("CompanyCode <> 1 and CompanyRegCode = 'AC02'")), 0);
    QVERIFY(m->errors().isEmpty());
}

// The rows are written together: one another program holds stops the pass and nothing is written.
void TestPostingLinks::aStaffRowHeldElsewhereFailsTheWholeRegistration()
{
    const QString before = m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("CompanyRegCode")).toString();
    std::unique_ptr<TtvnDBISAMTable> other = m->fixture->newCursor(QStringLiteral("Staff"));
    QVERIFY(other->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    // The edit on a second cursor locks Brown's row, one of those the change has to write.
    other->edit();
    // Unlike the failed history post, this call does not throw to its caller; the failure shows as
    // one entry in errors.
    m->custom->RegistrationChange(HrFixture::Acme, QStringLiteral("Acme Pty Ltd"), QStringLiteral("AC02"));
    other->cancel();
    QCOMPARE(m->errors().size(), 1);
    // Rows written before the locked one was reached have to be taken back as well, so no staff
    // record may show AC02.
    QCOMPARE(m->countRows(QStringLiteral("Staff"), QStringLiteral("CompanyRegCode = 'AC02'")), 0);
    QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("CompanyRegCode")).toString(), before);
}

void TestPostingLinks::indexTablesByTabKey_data()
{
    QTest::addColumn<int>("indexKind");
    QTest::addColumn<QString>("table");
    // The kind plus one is looked up in tabKeys, and the place where it stands picks the table.
    // Kind 10 looks for key 11, in second place, and gives FStaffWork; kind 13 looks for 14, in
    // fifth place, and gives the same table.
    QTest::newRow("staff") << 10 << "FStaffWork";
    QTest::newRow("biography too") << 13 << "FStaffWork";
    QTest::newRow("areas") << 18 << "FAreaWork";
    QTest::newRow("positions") << 20 << "FPositionWork";
    // Kind 8 looks for key 9, which is in the list but stands first, and no table goes with the
    // first place.
    QTest::newRow("first key") << 8 << "";
    // Kind 40 looks for key 41, which the list does not hold, so the result is the same as for the
    // first place.
    QTest::newRow("successor not in the list") << 40 << "";
}

void TestPostingLinks::indexTablesByTabKey()
{
    QFETCH(int, indexKind);
    QFETCH(QString, table);
    // Key k + 1 at position k - 8 for the kinds 9 to 20.
    m->window->tabKeys = {9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    Engine::DataSet *found = m->custom->AssignIndexTable(indexKind);
    // A kind without a table gives a null pointer, which is turned into an empty name here to
    // match the rows that expect none.
    QCOMPARE(found ? found->name() : QString(), table);
}

QTEST_GUILESS_MAIN(TestPostingLinks)
#include "tst_posting_links.moc"
