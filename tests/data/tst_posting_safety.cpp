// Safety records through the custom module's handlers: the incident person's body parts, victim
// texts, an incident action's compensation, history and leave entries kept as one unit with its
// post, prescriptions' active flag, the register warning and new-record defaults.

#include "tst_postingmodules.h"

#include "TestBackend.h"

#include "engine/Errors.h"
#include "shared/OptionValues.h"

using namespace Engine;

namespace {

// Drives the custom module's data sets as a form would, with append, edit, post and delete, then
// reads the stored tables back to see what the handlers wrote. Qt Test runs init() before a test
// or data row and cleanup() after it, so rows, errors and dialog answers don't carry over. init()
// also seeds the code rows through which an action is matched to compensation and medical history
// by text. Action tests start from newAction(), which returns a row still in insert; they tick its
// flags, post, and follow the link codes stored in the action row to the entries created.
constexpr qint64 ActionPhysio = 20001, ActionSick = 20002, CompPhysio = 20011, MedPhysio = 20021, MedSick = 20022;
// Key given to the new action, so that stored() can read the row back after the post.
constexpr qint64 Action = 7001;

} // namespace

class TestPostingSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    // Runs even when a failed check has left the test early, so the module is destroyed before the
    // next init().
    void cleanup() { m.reset(); }

    void bodyPartsLoadWithTheirShortForms();
    void clearedAndBlankBodyPartsAreJoinedOut();
    void aCommaInABodyPartIsRefused();
    void victimTextsFollowThePeople();

    void tickingCompensationCreatesOneEntryAndUpdatesIt();
    void untickingWithNoKeepsTheEntryUnlinked();
    void historyAndLeaveNeedAnEmployeeAndHisAccrual_data();
    void historyAndLeaveNeedAnEmployeeAndHisAccrual();
    void aLockedLinkedRowFailsTheActionPost();
    void aRefusedNewSubRecordWritesNothing();

    void prescriptionActiveAgainstNow_data();
    void prescriptionActiveAgainstNow();
    void registerWarningShowsOnce();
    void newRowsTakeTheListFilterAndActiveFollowsDates();

private:
    DataSet &incidentPeople();
    DataSet &newAction(qint64 contact, qint64 actionCode);
    // The row has to be in insert or edit already; the linked entries are looked for after the
    // caller's post.
    void tick(DataSet &row, const char *flag, bool on) { row.fieldByName(QLatin1String(flag))->setAsBoolean(on); }

    std::unique_ptr<PostingModules> m;
};

void TestPostingSafety::init()
{
    m = std::make_unique<PostingModules>();
    // The second argument is the code list. The same wording stands in several lists under
    // different codes, so a linked entry needs the code of its own list and not a copy of the
    // action's: 20001 here, 20021 in list 348.
    m->addCode(ActionPhysio, 857, QStringLiteral("Physiotherapy"));
    m->addCode(ActionSick, 857, QStringLiteral("Sick Leave"));
    // Lower case on purpose: action code 20001, "Physiotherapy", must still find 20011 here.
    m->addCode(CompPhysio, 859, QStringLiteral("physiotherapy"));
    m->addCode(MedPhysio, 348, QStringLiteral("Physiotherapy"));
    m->addCode(MedSick, 348, QStringLiteral("Sick Leave"));
    // This state is shared and outlives m, so it is set again for each test. One test leaves it at
    // 6, and with that value the body part list would not be refilled.
    AppState::instance().currentRecordKind = 7;
}

DataSet &TestPostingSafety::incidentPeople()
{
    // 6101 is the literal form of HrFixture::Incident; rows added with that constant must fall
    // inside this filter.
    return m->filtered(QStringLiteral("TIncidentEmployee"), QStringLiteral("IncidentCode = 6101"));
}

// A new action of the fixture's incident, in insert.
DataSet &TestPostingSafety::newAction(qint64 contact, qint64 actionCode)
{
    // IncidentCode is not set below: the appended row takes it from this filter.
    DataSet &actions = m->filtered(QStringLiteral("TIncidentAction"), QStringLiteral("IncidentCode = 6101"));
    actions.append();
    actions.fieldByName(QStringLiteral("Code"))->setAsInteger(Action);
    actions.fieldByName(QStringLiteral("ContactCode"))->setAsInteger(contact);
    actions.fieldByName(QStringLiteral("ActionCode"))->setAsInteger(actionCode);
    actions.fieldByName(QStringLiteral("Date"))->setAsDate(QDate(2024, 3, 1));
    // This text comes back as the Reason of a leave entry.
    actions.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("Treatment"));
    actions.fieldByName(QStringLiteral("Duration"))->setAsFloat(2);
    // Kept as text in the action, while a leave entry holds the code of the unit,
    // HrFixture::UnitDays.
    actions.fieldByName(QStringLiteral("DurationType"))->setAsString(QStringLiteral("Days"));
    // Starting cost for the tests that later change it and compare the linked entries.
    actions.fieldByName(QStringLiteral("Cost"))->setAsFloat(100);
    // Still unposted, so the caller can tick flags that take effect in the same post as the new
    // row.
    return actions;
}

void TestPostingSafety::bodyPartsLoadWithTheirShortForms()
{
    // Two names but one short form. They pair by position, so Arm gets A and Leg gets none.
    m->addRow(QStringLiteral("IncidentEmployee"), {{"Code", 6203},
                                                   {"IncidentCode", HrFixture::Incident},
                                                   {"ContactCode", HrFixture::ContactNguyen},
                                                   {"BodyParts", "Arm,Leg"},
                                                   {"BodyPartsShort", "A"}});
    DataSet &people = incidentPeople();
    // Moving to the person is what fills the body part list; no separate load is called.
    QVERIFY(people.locate(QStringLiteral("Code"), 6203));
    DataSet &list = m->dataSet(QStringLiteral("FIncidentBodyParts"));
    QCOMPARE(list.recordCount(), 2);
    list.first();
    QCOMPARE(list.fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("Arm"));
    QCOMPARE(list.fieldByName(QStringLiteral("DescriptionShort"))->asString(), QStringLiteral("A"));
    list.next();
    QCOMPARE(list.fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("Leg"));
    // A missing short form is null, not an empty text.
    QVERIFY(list.fieldByName(QStringLiteral("DescriptionShort"))->isNull());
    // The label's count follows the list as it is loaded.
    QCOMPARE(m->window->texts.value(QStringLiteral("lblBodyPart")), QStringLiteral("(2)"));

    // Another kind in front: the list is left as it is.
    AppState::instance().currentRecordKind = 6;
    // This person has one body part, so a reload would bring the count down to 1. A count still at
    // 2 shows that moving the record did nothing to the list.
    QVERIFY(people.locate(QStringLiteral("Code"), HrFixture::VictimBrown));
    QCOMPARE(list.recordCount(), 2);
}

void TestPostingSafety::clearedAndBlankBodyPartsAreJoinedOut()
{
    m->addRow(QStringLiteral("IncidentEmployee"), {{"Code", 6203},
                                                   {"IncidentCode", HrFixture::Incident},
                                                   {"ContactCode", HrFixture::ContactNguyen},
                                                   {"BodyParts", "Arm,Leg,Head"},
                                                   {"BodyPartsShort", "A,L,H"}});
    DataSet &people = incidentPeople();
    QVERIFY(people.locate(QStringLiteral("Code"), 6203));
    DataSet &list = m->dataSet(QStringLiteral("FIncidentBodyParts"));
    list.first();
    list.edit();
    // Setting the field is enough to join the list and store it: no post follows, yet the person's
    // row has changed. Clearing Arm must also drop its short form A, or L and H would slide onto
    // the wrong names.
    list.fieldByName(QStringLiteral("Description"))->setAsString(QString());
    QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), 6203, QStringLiteral("BodyParts")).toString(),
             QStringLiteral("Leg,Head"));
    QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), 6203, QStringLiteral("BodyPartsShort")).toString(),
             QStringLiteral("L,H"));
    // The blank row leaves the list as well as the stored text.
    QCOMPARE(list.recordCount(), 2);

    // Two blank rows in a row both go when the list is joined.
    m->addRow(QStringLiteral("IncidentEmployee"), {{"Code", 6204},
                                                   {"IncidentCode", HrFixture::Incident},
                                                   {"ContactCode", HrFixture::ContactSmith},
                                                   {"BodyParts", ",,Head"}});
    // The set was opened before this row was added, so it is read again before the row is looked
    // for.
    people.refresh();
    QVERIFY(people.locate(QStringLiteral("Code"), 6204));
    // Splitting keeps the empty parts: ",,Head" makes three rows.
    QCOMPARE(list.recordCount(), 3);
    list.last();
    list.edit();
    // A change to the short form joins the list too. The blanks go from both columns, so H is
    // stored alone and not as ",,H".
    list.fieldByName(QStringLiteral("DescriptionShort"))->setAsString(QStringLiteral("H"));
    QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), 6204, QStringLiteral("BodyParts")).toString(),
             QStringLiteral("Head"));
    QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), 6204, QStringLiteral("BodyPartsShort")).toString(),
             QStringLiteral("H"));
    QCOMPARE(list.recordCount(), 1);
}

// The comma separates parts in the stored text, so a name with one in it would load back as two
// body parts.
void TestPostingSafety::aCommaInABodyPartIsRefused()
{
    DataSet &people = incidentPeople();
    QVERIFY(people.locate(QStringLiteral("Code"), HrFixture::VictimBrown));
    DataSet &list = m->dataSet(QStringLiteral("FIncidentBodyParts"));
    list.first();
    list.edit();
    // The refusal comes out of the setter itself as Engine::Abort, and the field is back at its
    // earlier value afterwards.
    QVERIFY_THROWS_EXCEPTION(Engine::Abort,
                             list.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Arm,Leg")));
    QCOMPARE(list.fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("Left hand"));
    QCOMPARE(m->errors().size(), 1);
    // The message quotes the refused text, so the user can see which entry was meant.
    QVERIFY(m->errors().first().contains(QStringLiteral("\"Arm,Leg\"")));
    list.cancel();
    // The refused text must not have reached the person's row, since a field change alone can
    // store the list.
    QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), HrFixture::VictimBrown, QStringLiteral("BodyParts")).toString(),
             QStringLiteral("Left hand"));
}

void TestPostingSafety::victimTextsFollowThePeople()
{
    DataSet &incidents = m->opened(QStringLiteral("TIncident"));
    // The incident whose Victim text is checked is made current before its people change.
    QVERIFY(incidents.locate(QStringLiteral("Code"), HrFixture::Incident));
    DataSet &people = incidentPeople();
    QVERIFY(people.locate(QStringLiteral("Code"), HrFixture::VictimJones));
    people.edit();
    // The row keeps its code VictimJones while the person in it becomes Nguyen, so the text has to
    // be rebuilt from the contact now set.
    people.fieldByName(QStringLiteral("ContactCode"))->setAsInteger(HrFixture::ContactNguyen);
    people.post();
    const QString victims = m->stored(QStringLiteral("Incident"), HrFixture::Incident, QStringLiteral("Victim")).toString();
    QVERIFY2(victims.contains(QStringLiteral("Nguyen")) && !victims.contains(QStringLiteral("Jones")), qPrintable(victims));

    QVERIFY(people.locate(QStringLiteral("Code"), HrFixture::VictimJones));
    // A delete must rebuild the text as a post does: Nguyen goes and Brown, who was not touched,
    // stays.
    people.deleteRecord();
    const QString left = m->stored(QStringLiteral("Incident"), HrFixture::Incident, QStringLiteral("Victim")).toString();
    QVERIFY2(left.contains(QStringLiteral("Brown")) && !left.contains(QStringLiteral("Nguyen")), qPrintable(left));
}

void TestPostingSafety::tickingCompensationCreatesOneEntryAndUpdatesIt()
{
    DataSet &action = newAction(HrFixture::ContactBrown, ActionPhysio);
    QCOMPARE(action.fieldByName(QStringLiteral("IncidentCode"))->asInteger(), HrFixture::Incident); // from the filter
    // The flag alone creates nothing at this point in the test; the entry is checked once the post
    // is through.
    tick(action, "ShowInCompFlag", true);
    action.post();
    QCOMPARE(m->countRows(QStringLiteral("IncidentCompensation"), QStringLiteral("IncidentCode = 6101")), 1);
    const qint64 compensation = m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("CompensationCode")).toLongLong();
    QVERIFY(compensation > 0);
    // One entry in the list means that a new sub-record was asked for once.
    QCOMPARE(m->newSubRecords, QStringList{"7/5"});
    // Reads the table again at each call, so the same lambda shows the new values after the second
    // post.
    const auto comp = [&](const char *field) {
        return m->stored(QStringLiteral("IncidentCompensation"), compensation, QLatin1String(field));
    };
    QCOMPARE(comp("IsAction").toBool(), true);
    QCOMPARE(comp("IncidentCode").toLongLong(), HrFixture::Incident);
    QCOMPARE(comp("ContactCode").toLongLong(), HrFixture::ContactBrown);
    QCOMPARE(comp("ActionCode").toLongLong(), CompPhysio); // same text in any case
    QCOMPARE(comp("Cost").toDouble(), 100.0);

    action.edit();
    // The flag is still ticked, so this post must find the linked entry by CompensationCode and
    // update it. The count stays at 1 and the cost goes from 100 to 150.
    action.fieldByName(QStringLiteral("Cost"))->setAsFloat(150);
    action.post();
    QCOMPARE(m->countRows(QStringLiteral("IncidentCompensation"), QStringLiteral("IncidentCode = 6101")), 1);
    QCOMPARE(comp("Cost").toDouble(), 150.0);
    QVERIFY(m->errors().isEmpty());
}

void TestPostingSafety::untickingWithNoKeepsTheEntryUnlinked()
{
    DataSet &action = newAction(HrFixture::ContactBrown, ActionPhysio);
    tick(action, "ShowInCompFlag", true);
    tick(action, "ShowInHistoryFlag", true);
    action.post();
    const qint64 compensation = m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("CompensationCode")).toLongLong();
    const qint64 history = m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("HistoryCode")).toLongLong();
    QVERIFY(compensation > 0 && history > 0);
    // Matched by text in the medical list: action code 20001 leads to 20021.
    QCOMPARE(m->stored(QStringLiteral("MedicalHistory"), history, QStringLiteral("ActionCode")).toLongLong(), MedPhysio);

    action.edit();
    tick(action, "ShowInCompFlag", false);
    tick(action, "ShowInHistoryFlag", false);
    // Answers are queued before the post and used in the order of the questions, compensation
    // first and history second. Swapping these two lines would keep the wrong entry.
    m->answer(DialogResult::No);  // keep the compensation
    m->answer(DialogResult::Yes); // delete the history entry
    action.post();
    QCOMPARE(m->shown(DialogKind::YesNo),
             QStringList({"Compensation will be unlinked from this action.\nDo you wish to also delete compensation entry?",
                          "History will be unlinked from this action.\nDo you wish to also delete history entry?"}));
    // The kept entry loses its IsAction mark, so it stands as an entry of its own.
    QCOMPARE(m->stored(QStringLiteral("IncidentCompensation"), compensation, QStringLiteral("IsAction")).toBool(), false);
    // An unlinked action may hold null or 0 here; both count as no link.
    QVERIFY(!m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("CompensationCode")).isValid()
            || m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("CompensationCode")).toLongLong() == 0);
    QCOMPARE(m->countRows(QStringLiteral("MedicalHistory"), QStringLiteral("Code = %1").arg(history)), 0);
}

// The two entries have different conditions: history needs a contact who is an employee, while
// leave also needs a leave type with the action's text and an accrual owned by that employee.
void TestPostingSafety::historyAndLeaveNeedAnEmployeeAndHisAccrual_data()
{
    QTest::addColumn<qint64>("contact");
    QTest::addColumn<qint64>("actionCode");
    QTest::addColumn<qint64>("accrualOwner");
    QTest::addColumn<int>("histories");
    QTest::addColumn<int>("leaves");
    QTest::newRow("employee with his accrual") << HrFixture::ContactBrown << ActionSick << HrFixture::StaffBrown << 1 << 1;
    // Jones fails the first condition, so neither entry is made although an accrual exists.
    QTest::newRow("not an employee") << HrFixture::ContactJones << ActionSick << HrFixture::StaffBrown << 0 << 0;
    // "Physiotherapy" has a medical history code but no leave type, so history is written and
    // leave is not.
    QTest::newRow("no leave type of that name") << HrFixture::ContactBrown << ActionPhysio << HrFixture::StaffBrown << 1
                                                << 0;
    // The accrual is for the right leave type but belongs to Nguyen. Brown gets his history entry
    // and no leave.
    QTest::newRow("only another's accrual") << HrFixture::ContactBrown << ActionSick << HrFixture::StaffNguyen << 1 << 0;
}

void TestPostingSafety::historyAndLeaveNeedAnEmployeeAndHisAccrual()
{
    QFETCH(qint64, contact);
    QFETCH(qint64, actionCode);
    QFETCH(qint64, accrualOwner);
    QFETCH(int, histories);
    QFETCH(int, leaves);
    // Has to be there before the post, which is when the accrual is looked for.
    m->addRow(QStringLiteral("LeaveAccrual"), {{"Code", 8801}, {"StaffCode", accrualOwner}, {"LeaveCode", HrFixture::SickLeave}});
    DataSet &action = newAction(contact, actionCode);
    tick(action, "ShowInHistoryFlag", true);
    tick(action, "ShowInLeaveFlag", true);
    action.post();
    // IsAction limits the count to entries that came from an action.
    QCOMPARE(m->countRows(QStringLiteral("MedicalHistory"), QStringLiteral("IsAction = True")), histories);
    QCOMPARE(m->countRows(QStringLiteral("Leave"), QStringLiteral("IsAction = True")), leaves);
    // There is no leave row to read in these cases; the counts above are the whole check.
    if (leaves == 0)
        return;
    const qint64 leave = m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("LeaveHistoryCode")).toLongLong();
    // Leave is kept under the staff code, so the action's contact has been turned into his staff
    // record.
    QCOMPARE(m->stored(QStringLiteral("Leave"), leave, QStringLiteral("StaffCode")).toLongLong(), HrFixture::StaffBrown);
    QCOMPARE(m->stored(QStringLiteral("Leave"), leave, QStringLiteral("LeaveCode")).toLongLong(), HrFixture::SickLeave);
    // The action's text "Days" has become the code of the unit.
    QCOMPARE(m->stored(QStringLiteral("Leave"), leave, QStringLiteral("DurationType")).toLongLong(), HrFixture::UnitDays);
    QCOMPARE(m->stored(QStringLiteral("Leave"), leave, QStringLiteral("Reason")).toString(), QStringLiteral("Treatment"));
}

void TestPostingSafety::aLockedLinkedRowFailsTheActionPost()
{
    DataSet &action = newAction(HrFixture::ContactBrown, ActionPhysio);
    tick(action, "ShowInCompFlag", true);
    tick(action, "ShowInHistoryFlag", true);
    action.post();
    const qint64 compensation = m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("CompensationCode")).toLongLong();
    const qint64 history = m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("HistoryCode")).toLongLong();

    // Another program holds the history row: the compensation written before it is rolled back.
    std::unique_ptr<TtvnDBISAMTable> other = m->fixture->newCursor(QStringLiteral("MedicalHistory"));
    QVERIFY(other->locate(QStringLiteral("Code"), history));
    // An edit through a second cursor holds the record lock until it is cancelled or posted.
    other->edit();
    action.edit();
    action.fieldByName(QStringLiteral("Cost"))->setAsFloat(250);
    QVERIFY_THROWS_EXCEPTION(Engine::Abort, action.post());
    // The action stays in edit with the new cost of 250 in it, which lets the user try again
    // without typing it anew.
    QVERIFY(action.isEditing());
    QCOMPARE(m->errors().size(), 1);
    // The error names the history step, so the post had got past compensation, and that write is
    // what must be undone.
    QVERIFY(m->errors().first().startsWith(QStringLiteral("(PRG) CustomDataShare.IncidentHistoryHandle")));
    // Frees the row for the second attempt below.
    other->cancel();
    // All three rows still show 100. A 250 in any of them would mean that the action and its
    // entries had been stored apart.
    QCOMPARE(m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("Cost")).toDouble(), 100.0);
    QCOMPARE(m->stored(QStringLiteral("IncidentCompensation"), compensation, QStringLiteral("Cost")).toDouble(), 100.0);
    QCOMPARE(m->stored(QStringLiteral("MedicalHistory"), history, QStringLiteral("Cost")).toDouble(), 100.0);

    // Once the row is free the same post goes through.
    action.post();
    QCOMPARE(m->stored(QStringLiteral("IncidentCompensation"), compensation, QStringLiteral("Cost")).toDouble(), 250.0);
    QCOMPARE(m->stored(QStringLiteral("MedicalHistory"), history, QStringLiteral("Cost")).toDouble(), 250.0);
}

void TestPostingSafety::aRefusedNewSubRecordWritesNothing()
{
    // Set before the action is posted, since that is when the new sub-record is asked for.
    m->refuseNewSubRecord = true;
    DataSet &action = newAction(HrFixture::ContactBrown, ActionPhysio);
    tick(action, "ShowInCompFlag", true);
    // Unlike a locked row, a refusal doesn't fail the action: the post goes through and just
    // leaves the compensation out.
    action.post();
    QCOMPARE(m->countRows(QStringLiteral("IncidentCompensation"), QStringLiteral("IncidentCode = 6101")), 0);
    // A null converts to 0 here too, so an empty link and a link of 0 both pass.
    QVERIFY(m->stored(QStringLiteral("IncidentAction"), Action, QStringLiteral("CompensationCode")).toLongLong() == 0);
}

void TestPostingSafety::prescriptionActiveAgainstNow_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("discontinued");
    QTest::addColumn<bool>("active");
    // The expected flags below hold only while the handlers take 10 March 2024 as now.
    const QDate today(2024, 3, 10);
    QTest::newRow("started yesterday, open") << today.addDays(-1) << QDate() << QDate() << true;
    // The end date itself no longer counts: an entry that ends on 10 March is inactive on that
    // day, one that ends on the 11th is still active.
    QTest::newRow("ends today") << today.addDays(-1) << today << QDate() << false;
    QTest::newRow("ends tomorrow") << today.addDays(-1) << today.addDays(1) << QDate() << true;
    // A discontinued date in the past switches the flag off although there is no end date.
    QTest::newRow("discontinued yesterday") << today.addDays(-5) << QDate() << today.addDays(-1) << false;
    QTest::newRow("starts tomorrow") << today.addDays(1) << QDate() << QDate() << false;
}

void TestPostingSafety::prescriptionActiveAgainstNow()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QDate, discontinued);
    QFETCH(bool, active);
    DataSet &staff = m->opened(QStringLiteral("TStaff"));
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    DataSet &prescriptions = m->opened(QStringLiteral("TPrescription"));
    prescriptions.append();
    prescriptions.fieldByName(QStringLiteral("Code"))->setAsInteger(9101);
    // An invalid QDate in the data means no date, and the field is then left as the append made
    // it.
    if (end.isValid())
        prescriptions.fieldByName(QStringLiteral("EndDate"))->setAsDate(end);
    if (discontinued.isValid())
        prescriptions.fieldByName(QStringLiteral("DiscontinuedDate"))->setAsDate(discontinued);
    // Set last, so that the flag is worked out with the other dates already in place.
    prescriptions.fieldByName(QStringLiteral("StartDate"))->setAsDate(start);
    QCOMPARE(prescriptions.fieldByName(QStringLiteral("ActiveFlag"))->asBoolean(), active);
    // The end date alone changes the flag too.
    prescriptions.fieldByName(QStringLiteral("EndDate"))->setAsDate(start.addDays(-1));
    QCOMPARE(prescriptions.fieldByName(QStringLiteral("ActiveFlag"))->asBoolean(), false);
    // With the end date gone the flag must be worked out anew from the other two dates. "ends
    // today" turns active, while "discontinued yesterday" and "starts tomorrow" stay inactive.
    prescriptions.fieldByName(QStringLiteral("EndDate"))->clear();
    QCOMPARE(prescriptions.fieldByName(QStringLiteral("ActiveFlag"))->asBoolean(),
             start <= QDate(2024, 3, 10) && !discontinued.isValid());
    // The flag follows the field changes alone, so the row is never posted.
    prescriptions.cancel();
}

void TestPostingSafety::registerWarningShowsOnce()
{
    OptionValues::setBoolean(m->fixture->options(), QStringLiteral("incShowRegisterWarning"), true);
    OptionValues::setText(m->fixture->options(), QStringLiteral("incRegisterMessage"), QStringLiteral("Not on the register"));
    DataSet &incidents = m->opened(QStringLiteral("TIncident"));
    QVERIFY(incidents.locate(QStringLiteral("Code"), HrFixture::Incident));
    incidents.edit();
    // Ticked and unticked within one edit, so the record ends up off the register and the warning
    // is due after the post.
    incidents.fieldByName(QStringLiteral("RegisterFlag"))->setAsBoolean(true);
    incidents.fieldByName(QStringLiteral("RegisterFlag"))->setAsBoolean(false);
    incidents.post();
    m->custom->ShowIncidentRegisterWarning();
    // The first call uses the warning up; the second must not show it again.
    m->custom->ShowIncidentRegisterWarning();
    QCOMPARE(m->shown(DialogKind::Ok), QStringList{"Not on the register"});
    QCOMPARE(m->fixture->ui.dialogs.last().caption, QStringLiteral("Warning"));

    // Ticked again: nothing to warn of.
    incidents.edit();
    incidents.fieldByName(QStringLiteral("RegisterFlag"))->setAsBoolean(true);
    incidents.post();
    m->custom->ShowIncidentRegisterWarning();
    // The dialog shown earlier is still counted, so 1 means that no new one came up.
    QCOMPARE(m->shown(DialogKind::Ok).size(), 1);
}

void TestPostingSafety::newRowsTakeTheListFilterAndActiveFollowsDates()
{
    // Both conditions of the filter must become defaults of the new row, the number as it is and
    // the text without its quotes. 31 is the literal form of HrFixture::Workshop.
    DataSet &hazards = m->filtered(QStringLiteral("THazard"), QStringLiteral("AreaCode = 31 and Category = 'Slips'"));
    hazards.append();
    QCOMPARE(hazards.fieldByName(QStringLiteral("AreaCode"))->asInteger(), HrFixture::Workshop);
    QCOMPARE(hazards.fieldByName(QStringLiteral("Category"))->asString(), QStringLiteral("Slips"));
    // A report date with no close date makes the hazard active.
    hazards.fieldByName(QStringLiteral("ReportDate"))->setAsDate(QDate(2024, 3, 1));
    QCOMPARE(hazards.fieldByName(QStringLiteral("Active"))->asBoolean(), true);
    // Closed on 9 March, the day before the date these tests take as now, so the flag goes off at
    // once, before any post.
    hazards.fieldByName(QStringLiteral("CloseDate"))->setAsDate(QDate(2024, 3, 9));
    QCOMPARE(hazards.fieldByName(QStringLiteral("Active"))->asBoolean(), false);
    hazards.cancel();
}

// Runs without a GUI application; the dialogs are recorded by the fixture and not drawn on a
// screen.
QTEST_GUILESS_MAIN(TestPostingSafety)
#include "tst_posting_safety.moc"
