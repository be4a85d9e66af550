// Edits that hold on the fixture's tables: refused dates keep the old value, the multi-entry
// panels' numbering and empty entries, and the "End" pass of pending edits.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/edits/DateValidation.h"
#include "data/edits/MultiEntryPosts.h"
#include "data/edits/TransactionProcess.h"
#include "engine/Errors.h"
#include "platform/AppState.h"

#include <QTest>

using namespace Engine;

class TestEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void everyGuardedDateIsBound();
    void refusedDateKeepsTheOldValue_data();
    void refusedDateKeepsTheOldValue();

    void emptyNewEntryStoresNothing();
    void emptiedEntryRaisesTheMark();
    void numberZeroBecomesOne();
    void takenNumberMovesOn();
    void allNumbersTaken();
    void lockConflictIsNotRenumbered();

    void endPostsTheKindsTables();
    void endStopsAtTheFirstFailure();
    void otherStepsAndNoWindowPostNothing();
    void failedCommonPostSkipsTheCustomTables();

private:
    // Makes a cursor and registers it under the component name, so that finder can stand in for a
    // data module's lookup. The caller owns the result and must keep it alive for as long as the
    // rules may look it up.
    std::unique_ptr<TtvnDBISAMTable> cursor(const QString &table, const QString &component);
    DataRules::DataSetFinder finder() const;
    void bindMultiEntry(TtvnDBISAMTable &table);

    std::unique_ptr<HrFixture> m_fixture;
    // Not owning: the pointers refer to cursors held by a test function or by m_cursors. cleanup
    // empties the map before the next test starts.
    std::map<QString, TtvnDBISAMTable *> m_components;
    std::vector<std::unique_ptr<TtvnDBISAMTable>> m_cursors;
    // Raised by the before-post rule when a stored entry has been emptied. The rule gets it
    // through the handler set in bindMultiEntry.
    bool m_emptiedEntry = false;
};

void TestEdits::init()
{
    m_fixture = std::make_unique<HrFixture>();
    // The "End" step posts nothing while no record window is open, so one is assumed by default.
    // Tests that need the other case set it to zero themselves.
    AppState::instance().openRecordWindows = 1;
}

void TestEdits::cleanup()
{
    // The lookup is emptied before the cursors it points to, and the cursors go before the fixture
    // that made them.
    m_components.clear();
    m_cursors.clear();
    m_fixture.reset();
}

std::unique_ptr<TtvnDBISAMTable> TestEdits::cursor(const QString &table, const QString &component)
{
    auto made = m_fixture->newCursor(table);
    made->setName(component);
    // Keys are stored in lower case and finder lowers its argument too, so component names match
    // in any case. Two components may share a table, as TMedical and TMedical2 do.
    m_components[component.toLower()] = made.get();
    return made;
}

DataRules::DataSetFinder TestEdits::finder() const
{
    // A name that was not registered gives null. The rules accept that, which lets a test create
    // just the few tables it is about.
    return [this](const QString &name) -> DataSet * {
        const auto found = m_components.find(name.toLower());
        return found == m_components.end() ? nullptr : found->second;
    };
}

void TestEdits::bindMultiEntry(TtvnDBISAMTable &table)
{
    // The two handlers work together: before posting, an empty entry is stopped and the number is
    // put right; if the post then meets a taken key, the error handler picks another number and
    // asks for a retry.
    table.beforePost = [this](DataSet &dataSet) { CustomData::TStaffMultiBeforePost(dataSet, m_emptiedEntry); };
    table.onPostError = &CustomData::TStaffMultiPostError;
}

void TestEdits::everyGuardedDateIsBound()
{
    // Fixes the size of the list of guarded dates. When a date pair is added or removed, this
    // number and the one at the end of the test change together.
    QCOMPARE(int(CustomData::dateOrderFieldsEnd() - CustomData::dateOrderFieldsBegin()), 55);
    // Every guarded field exists on its table, so that the binding misses none.
    static const std::map<QString, QString> files{
        {"TStaff", "Staff"},
        {"TStaffEducation", "Education"},
        {"TStaffEmployment", "Employment"},
        {"TStaffPerformance", "Performance"},
        {"TStaffMembership", "Membership"},
        {"TStaffIssue", "Issue"},
        {"TStaffRemuneration", "Remuneration"},
        {"TLocation", "Location"},
        {"TPosition", "Position"},
        {"TArea", "Area"},
        {"TPositionStaff", "PositionStaff"},
        {"TMedicalHistory", "MedicalHistory"},
        {"THazardAction", "HazardAction"},
        {"TEquipmentHistory", "EquipmentHistory"},
        {"TCommitteePosition", "CommitteePosition"},
        {"TCommitteeMeeting", "CommitteeMeeting"},
        {"TCommitteeAudit", "CommitteeAudit"},
        {"TStaffLeave", "Leave"},
        {"THazard", "Hazard"},
        {"TEquipment", "Equipment"},
        {"TCommitteeIssue", "CommitteeIssue"},
        {"TIncident", "Incident"},
        {"TIncidentHazard", "Incident"},
        {"TIncidentAction", "IncidentAction"},
        {"TPrescription", "Prescription"},
    };
    // The cursors are kept in a member because the lookup holds bare pointers. A temporary would
    // be gone before the binding runs.
    for (const auto &[component, file] : files)
        m_cursors.push_back(cursor(file, component));
    // The binding returns how many fields it reached. A misspelt field or component would lower
    // that below 55 instead of raising an error.
    QCOMPARE(CustomData::BindDateCompareValidate(finder(), nullptr), 55);
}

void TestEdits::refusedDateKeepsTheOldValue_data()
{
    // The table is the stored file and the component is the name the rules look up. The message is
    // built from the field names, so the hazard row expects "Close Date" and "Report Date" where
    // the others expect finish and start.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("startField");
    QTest::addColumn<QString>("finishField");
    QTest::addColumn<QString>("message");
    QTest::newRow("leave") << 2 << "Leave" << "TStaffLeave" << "StartDate" << "FinishDate"
                           << "(C47) Finish Date must be later than Start Date";
    QTest::newRow("holding") << 12 << "PositionStaff" << "TPositionStaff" << "Start" << "Finish"
                             << "(C47) Finish Date must be later than Start Date";
    QTest::newRow("hazard") << 6 << "Hazard" << "THazard" << "ReportDate" << "CloseDate"
                            << "(C47) Close Date must be later than Report Date";
}

void TestEdits::refusedDateKeepsTheOldValue()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, component);
    QFETCH(QString, startField);
    QFETCH(QString, finishField);
    QFETCH(QString, message);
    AppState::instance().currentRecordKind = kind;
    // The cursor must be registered before the binding, which attaches its checks to the
    // components it can find at that moment.
    auto rows = cursor(table, component);
    CustomData::BindDateCompareValidate(finder(), nullptr);
    rows->append();
    rows->fieldByName("Code")->setValue(9001);
    rows->fieldByName(startField)->setAsDate(QDate(2024, 3, 10));
    rows->fieldByName(finishField)->setAsDate(QDate(2024, 3, 20));
    // The first pair, 10 and 20 March, is in order and leaves the flag up, so the change seen
    // below is due to the refused date.
    QVERIFY(AppState::instance().dateValidationPassed);

    QVERIFY_THROWS_EXCEPTION(Abort, rows->fieldByName(finishField)->setAsDate(QDate(2024, 3, 1)));
    QCOMPARE(rows->fieldByName(finishField)->asDate(), QDate(2024, 3, 20));
    QVERIFY(!AppState::instance().dateValidationPassed);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs.first().lines.value(1), message);

    // An acceptable date sets the flag again.
    rows->fieldByName(finishField)->setAsDate(QDate(2024, 3, 11));
    QVERIFY(AppState::instance().dateValidationPassed);
    rows->cancel();
}

void TestEdits::emptyNewEntryStoresNothing()
{
    auto passports = cursor("Passport", "TStaffPassport");
    bindMultiEntry(*passports);
    passports->append();
    passports->fieldByName("Code")->setValue(HrFixture::StaffSmith);
    // The employee's code and the Id do not count as content, so this entry is still treated as
    // empty.
    passports->fieldByName("Id")->setValue("X1");
    // The abort stops the post, and the rule has also dropped the new record: the table is back in
    // Browse with no rows. No dialog appears, because nothing the user typed is lost.
    QVERIFY_THROWS_EXCEPTION(Abort, passports->post());
    QCOMPARE(passports->state(), DataSetState::Browse);
    QCOMPARE(passports->recordCount(), 0);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

void TestEdits::emptiedEntryRaisesTheMark()
{
    auto children = cursor("Children", "TStaffChildren");
    bindMultiEntry(*children);
    children->append();
    children->fieldByName("Code")->setValue(HrFixture::StaffSmith);
    children->fieldByName("Name")->setValue("Tom");
    children->post();
    // A filled entry leaves the mark down, so the next post is what raises it.
    QVERIFY(!m_emptiedEntry);
    children->edit();
    children->fieldByName("Name")->clear();
    // Emptying a stored entry is handled differently from leaving a new one empty: this post goes
    // through without an abort, and the mark tells the caller that an entry is now blank.
    children->post();
    QVERIFY(m_emptiedEntry);
}

void TestEdits::numberZeroBecomesOne()
{
    auto allergies = cursor("Medical", "TMedical");
    bindMultiEntry(*allergies);
    allergies->append();
    allergies->fieldByName("Code")->setValue(HrFixture::StaffSmith);
    allergies->fieldByName("Indicator")->setValue("A");
    allergies->fieldByName("Type")->setValue("Peanuts");
    // Numbers start at 1, so zero is taken as "not set" and corrected before the record is
    // written.
    allergies->fieldByName("Number")->setValue(0);
    allergies->post();
    QCOMPARE(allergies->fieldByName("Number")->asInteger(), 1);
}

void TestEdits::takenNumberMovesOn()
{
    auto allergies = cursor("Medical", "TMedical");
    auto ailments = cursor("Medical", "TMedical2");
    bindMultiEntry(*allergies);
    bindMultiEntry(*ailments);
    // Smith already has number 1 as an allergy with indicator A.
    m_fixture->addRow("Medical", {{"Code", HrFixture::StaffSmith}, {"Number", 1}, {"Indicator", "A"},
                                  {"Type", "Peanuts"}});
    // The numbers of one employee span allergies, ailments and disabilities.
    ailments->append();
    ailments->fieldByName("Code")->setValue(HrFixture::StaffSmith);
    ailments->fieldByName("Indicator")->setValue("L");
    ailments->fieldByName("Type")->setValue("Asthma");
    ailments->fieldByName("Number")->setValue(1);
    // The ailment asks for 1, meets the duplicate key and is retried with 2. A different indicator
    // does not make the number free, since both kinds share one key range per employee.
    ailments->post();
    QCOMPARE(ailments->fieldByName("Number")->asInteger(), 2);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

void TestEdits::allNumbersTaken()
{
    auto visas = cursor("Visa", "TStaffVisa");
    // Fills the whole range for Brown, so that no retry can find a gap.
    for (int number = 1; number <= CustomData::MultiEntryMaxNumber; ++number)
        m_fixture->addRow("Visa", {{"Code", HrFixture::StaffBrown}, {"Number", number}, {"Type", "Work"}});
    bindMultiEntry(*visas);
    visas->append();
    visas->fieldByName("Code")->setValue(HrFixture::StaffBrown);
    visas->fieldByName("Type")->setValue("Tourist");
    visas->fieldByName("Number")->setValue(1);
    // Starting from 1, each duplicate moves the number up by one until the maximum is passed. The
    // limit is what ends the retries; then a single dialog is shown and the post is aborted.
    QVERIFY_THROWS_EXCEPTION(Abort, visas->post());
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs.first().lines.value(1), QStringLiteral("(7) There is a problem posting the entry"));
    visas->cancel();
    // Counted through a new cursor, so the refused entry cannot be included.
    QCOMPARE(m_fixture->newCursor("Visa")->recordCount(), CustomData::MultiEntryMaxNumber);
}

void TestEdits::lockConflictIsNotRenumbered()
{
    auto visas = cursor("Visa", "TStaffVisa");
    visas->append();
    visas->fieldByName("Number")->setValue(4);
    DataAction action = DataAction::Fail;
    // The handler is called directly, because the kind of error decides the outcome. Another
    // number would not help against a lock, so the action stays Fail and the 4 is kept; a
    // duplicate key moves it to 5 and asks for a retry.
    CustomData::TStaffMultiPostError(*visas, LockConflict("Table Visa: record locked by another user"), action);
    QCOMPARE(action, DataAction::Fail);
    QCOMPARE(visas->fieldByName("Number")->asInteger(), 4);
    CustomData::TStaffMultiPostError(*visas, DuplicateKey("Table Visa: a record with this key exists"), action);
    QCOMPARE(action, DataAction::Retry);
    QCOMPARE(visas->fieldByName("Number")->asInteger(), 5);
    visas->cancel();
}

void TestEdits::endPostsTheKindsTables()
{
    auto hazards = cursor("Hazard", "THazard");
    auto hazardActions = cursor("HazardAction", "THazardAction");
    auto incidentActions = cursor("IncidentAction", "TIncidentAction");
    // Both action tables have an unsaved record, but only the hazard one belongs to kind 6.
    hazardActions->append();
    hazardActions->fieldByName("Code")->setValue(7001);
    hazardActions->fieldByName("HazardCode")->setValue(HrFixture::Hazard);
    incidentActions->append();
    incidentActions->fieldByName("Code")->setValue(7101);
    incidentActions->fieldByName("IncidentCode")->setValue(HrFixture::Incident);

    bool errorFlag = false;
    QString errorText;
    const DataRules::PostOutcome outcome =
        DataRules::CustomTransactionProcess("End", 6, finder(), errorFlag, errorText);
    QVERIFY(outcome.posted);
    QVERIFY(!errorFlag);
    QCOMPARE(hazardActions->state(), DataSetState::Browse);
    QCOMPARE(m_fixture->stored("HazardAction", 7001, "HazardCode").toLongLong(), HrFixture::Hazard);
    // The incident action is still being inserted: the pass goes by the record kind and not by
    // which tables have open edits. It is cancelled so that nothing is left pending.
    QCOMPARE(incidentActions->state(), DataSetState::Insert);
    incidentActions->cancel();
}

void TestEdits::endStopsAtTheFirstFailure()
{
    // The second table of kind 8 refuses its post; the later tables keep their edits.
    auto equipment = cursor("Equipment", "TEquipment");
    auto history = cursor("EquipmentHistory", "TEquipmentHistory");
    m_fixture->addRow("EquipmentHistory", {{"Code", 7201}});
    equipment->append();
    equipment->fieldByName("Code")->setValue(7301);
    history->append();
    // The duplicate key makes the second post fail, while the equipment record before it is valid.
    history->fieldByName("Code")->setValue(7201); // taken
    bool errorFlag = false;
    QString errorText;
    const DataRules::PostOutcome outcome =
        DataRules::CustomTransactionProcess("End", 8, finder(), errorFlag, errorText);
    QVERIFY(!outcome.posted);
    QVERIFY(errorFlag);
    QCOMPARE(outcome.table, QStringLiteral("TEquipmentHistory"));
    QVERIFY(errorText.startsWith("Problem Ending Transaction Control for Custom Files\r\rTEquipmentHistory: "));
    // Equipment was posted before the failure and is not taken back. The failed record stays in
    // Insert, so its values can be corrected and posted again.
    QCOMPARE(equipment->state(), DataSetState::Browse);
    QCOMPARE(history->state(), DataSetState::Insert);

    // Through the common step the failure is reported once and the move can be stopped.
    auto contacts = cursor("Contact", "TcomContact");
    // The common step receives the custom pass as a function, so it can be run here with the kind
    // fixed at 8.
    const auto custom = [this](const QString &step, bool &flag, QString &text) {
        return DataRules::CustomTransactionProcess(step, 8, finder(), flag, text);
    };
    AppState::instance().currentRecordKind = 8;
    const DataRules::PostOutcome again = DataRules::TransactionProcess("End", finder(), custom);
    QVERIFY(!again.posted);
    // One dialog in total after both calls, with the failing table named in its text.
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QVERIFY(m_fixture->ui.dialogs.first().text.contains("TEquipmentHistory"));
    history->cancel();
}

void TestEdits::otherStepsAndNoWindowPostNothing()
{
    auto hazards = cursor("Hazard", "THazard");
    auto contacts = cursor("Contact", "TcomContact");
    hazards->first();
    hazards->edit();
    hazards->fieldByName("Description")->setValue("Changed");
    contacts->first();
    contacts->edit();
    contacts->fieldByName("Notes")->setValue("Changed");
    // Counts how often the custom step is reached, which the editing states alone would not show.
    int customCalls = 0;
    const auto custom = [&](const QString &step, bool &flag, QString &text) {
        ++customCalls;
        return DataRules::CustomTransactionProcess(step, 6, finder(), flag, text);
    };
    // These steps are passed on to the custom pass, once each, but they leave the edits in both
    // groups open.
    for (const char *step : {"Start", "Cancel"}) {
        QVERIFY(DataRules::TransactionProcess(QLatin1String(step), finder(), custom).posted);
        QVERIFY(hazards->isEditing());
        QVERIFY(contacts->isEditing());
    }
    QCOMPARE(customCalls, 2);
    AppState::instance().openRecordWindows = 0;
    QVERIFY(DataRules::TransactionProcess("End", finder(), custom).posted);
    // Still two: without a record window the common step returns before it reaches the custom
    // pass, and even so reports success.
    QCOMPARE(customCalls, 2);
    QVERIFY(hazards->isEditing());
    QVERIFY(contacts->isEditing());
    AppState::instance().openRecordWindows = 1;
    // The same edits are posted once a window is open, so it was the window count that held them
    // back.
    QVERIFY(DataRules::TransactionProcess("End", finder(), custom).posted);
    QVERIFY(!hazards->isEditing());
    QVERIFY(!contacts->isEditing());
}

void TestEdits::failedCommonPostSkipsTheCustomTables()
{
    auto companies = cursor("Company", "TcomCompany");
    auto hazards = cursor("Hazard", "THazard");
    companies->append();
    // The duplicate code makes the common group fail, and that group is posted first.
    companies->fieldByName("Code")->setValue(HrFixture::Acme); // taken
    hazards->first();
    hazards->edit();
    hazards->fieldByName("Description")->setValue("Changed");
    const auto custom = [this](const QString &step, bool &flag, QString &text) {
        return DataRules::CustomTransactionProcess(step, 6, finder(), flag, text);
    };
    const DataRules::PostOutcome outcome = DataRules::TransactionProcess("End", finder(), custom);
    QVERIFY(!outcome.posted);
    QCOMPARE(outcome.table, QStringLiteral("TcomCompany"));
    QVERIFY(outcome.text.startsWith("Problem Ending Transaction Control for Common Files\r\rTcomCompany: "));
    // THazard belongs to kind 6 and would have been posted, so its open edit shows that the custom
    // pass was skipped. Custom records are thus not saved when the common ones they may refer to
    // could not be.
    QVERIFY(hazards->isEditing());
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    companies->cancel();
    hazards->cancel();
}

QTEST_GUILESS_MAIN(TestEdits)
#include "tst_edits.moc"
