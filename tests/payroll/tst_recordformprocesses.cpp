// The record window's sub-processes over the real data modules: which entries act, the wizards
// they open, the rostering send and unlink, the web login and the area timesheets.
#include "HrFixture.h"
#include "ScriptedRecordWindow.h"
#include "TestBackend.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/Payrolls.h"
#include "payroll/recordform/RecordFormProcesses.h"
#include "payroll/rostering/TRuvasterTables.h"

#include "admin/users/UserDialogChecks.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "shared/SealedSecret.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Code of the employee that staff() moves to and that the tests link, terminate or give a web
// login.
constexpr qint64 Smith = HrFixture::StaffSmith;

} // namespace

// Calls the record window's entries by number and reads the effect from three places: the dialogs
// and status texts the fixture recorded, the wizard arguments kept in m_wizards, and the tables.
// Answers to questions are queued before the call, because nobody is there to click. Much of the
// state is global, such as the window openers, the web login dialog, the last error and the record
// kind, so init and cleanup set it anew around each test.
class TestRecordFormProcesses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyTheListedEntriesAct();
    void theRosteringConnectionIsTheCompanysRuvExport();
    void wizardsOpenWithTheirNumberModeAndWord_data();
    void wizardsOpenWithTheirNumberModeAndWord();
    void aLinkedEmployeeIsNotSentAgain();
    void anUnconnectedRosteringDatabaseShowsTheError();
    void unlinkNeedsALink();
    void webLoginOfATerminatedEmployee();
    void webLoginEditStartsEmptyAndCancelSavesNothing();
    void timesheetsAreReadAgainAfterAFailure();

private:
    // A number means nothing without the record kind and the tab, so both are set before the call.
    // With kind 2, number 11 opens the leave approval wizard on tab 8 but starts the rostering
    // send on tab 1.
    void process(int kind, int tab, int number)
    {
        AppState::instance().currentRecordKind = kind;
        m_window.pageTag = tab;
        RecordFormProcesses::RecordFormProcess(number);
    }
    Engine::DataSet &staff();
    // Runs a changing statement through SelectValue and drops the answer. The open data sets do
    // not learn of the change from this, so tests call staff() afterwards to have the new row
    // shown.
    void runHr(const QString &statement, const QVariantMap &parameters = {})
    {
        m_paylink->DBFunctions().SelectValue(statement, {}, parameters);
    }

    // Belongs to the test object, not to one test, so the key file's directory exists until all
    // tests have run.
    QTemporaryDir m_keys;
    // Declared before the modules that work on its tables, so it is destroyed after them even if
    // cleanup did not run.
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
    std::unique_ptr<TPaylinkTables> m_paylink;
    std::unique_ptr<TRuvasterTables> m_rostering;
    ScriptedRecordWindow m_window;
    // One entry per opened wizard, holding the arguments it was given, in the order of opening.
    QList<QVariantList> m_wizards;
};

void TestRecordFormProcesses::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // Done once, ahead of the fixtures and modules that init creates, so that the default key file
    // lies in a temporary directory.
    SealedSecret::setDefaultKeyFile(m_keys.filePath(QStringLiteral("HR_Loc.key")));
}

void TestRecordFormProcesses::init()
{
    m_fixture = std::make_unique<HrFixture>();
    // The tables have to exist before the modules below are created on them.
    for (const char *database : {"DBCommon", "DBCustom", "DBPayLink"})
        m_fixture->createTables(QLatin1String(database));
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(m_fixture->locationSettings());
    QVERIFY(m_custom->create());
    m_paylink = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    // Gives the company a payroll whose template is RuvExport, which is what makes it a rostering
    // connection. One test changes the template to show the connection disappear.
    m_paylink->Payrolls().Add(HrFixture::RegistrationCode).TemplateId = QStringLiteral("RuvExport");
    m_rostering = std::make_unique<TRuvasterTables>();
    // The location is empty, so the rostering database stays unconnected; the test of the failed
    // send depends on that.
    m_rostering->setLocation({});
    m_wizards.clear();
    // Stands in for the wizard window and notes the arguments. The function holds this object's
    // pointer and is kept globally, so cleanup has to take it out again.
    WindowOpeners::install(QStringLiteral("FWizard"), [this](const QVariantList &arguments) { m_wizards << arguments; });
    // Global text that would otherwise carry an error over from the test before.
    TovrinCommon::LastError.clear();
}

void TestRecordFormProcesses::cleanup()
{
    // Empty functions remove what the tests installed. Some of those lambdas refer to local
    // variables of a test that has ended, and a later call through them would be invalid.
    WindowOpeners::install(QStringLiteral("FWizard"), {});
    WindowOpeners::install(QStringLiteral("FTimesheet"), {});
    RecordFormProcesses::setWebLoginDialog({});
    // Modules go before the fixture, since they work on its tables and settings.
    m_rostering.reset();
    m_paylink.reset();
    m_custom.reset();
    m_common->dataSet("TcomCheckKey").close();
    m_common.reset();
    m_fixture.reset();
    AppState::instance().currentRecordKind = 0;
}

// Returns the staff data set freshly read and placed on the test employee. It is called again
// after each change made with runHr, because the refresh brings the new values in.
Engine::DataSet &TestRecordFormProcesses::staff()
{
    Engine::DataSet &shown = *m_custom->component(QStringLiteral("TStaff"));
    if (!shown.isActive())
        shown.open();
    shown.refresh();
    // QVERIFY leaves its function with a plain return, which a function returning a reference
    // cannot compile. Inside the lambda it records the failure, and staff() still goes on to
    // return the data set.
    [&] { QVERIFY(shown.locate(QStringLiteral("Code"), Smith)); }();
    return shown;
}

void TestRecordFormProcesses::onlyTheListedEntriesAct()
{
    staff();
    // Links all employees, so an entry that wrongly reached the rostering code would have a link
    // to act on or complain about. The staff() call after it makes the key visible in the shown
    // row.
    runHr(QStringLiteral("UPDATE Staff SET LinkingKey = '4'"));
    staff();
    // Runs numbers 1 to 9 for each record kind from 0 to 12, 117 calls in all. The result is
    // checked after the last one, so a failure does not tell which entry acted.
    for (int kind = 0; kind <= 12; ++kind) {
        for (int number = 1; number <= 9; ++number)
            process(kind, 1, number);
    }
    // These numbers do act elsewhere: 14 for kind 2 on tab 8, and 11 for kind 2 on tabs 1 and 8.
    // On this tab, or for kind 4, they must do nothing.
    process(2, 1, 14);
    process(2, 2, 11);
    process(4, 1, 11);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
    QVERIFY(m_wizards.isEmpty());
}

// The record window names the company by its number; the connection is its registration's.
void TestRecordFormProcesses::theRosteringConnectionIsTheCompanysRuvExport()
{
    using RecordFormProcesses::RosteringExportConnection;
    QVERIFY(RosteringExportConnection(QString::number(HrFixture::Acme)));
    QVERIFY(RosteringExportConnection(HrFixture::RegistrationCode));
    // The second company has no payroll in this fixture, so there is nothing to find.
    QVERIFY(!RosteringExportConnection(QString::number(HrFixture::Bolt)));
    QVERIFY(!RosteringExportConnection(QString()));
    // The payroll is still there under the same code; another template alone is enough to make it
    // no rostering connection.
    m_paylink->Payrolls().Find(HrFixture::RegistrationCode)->TemplateId = QStringLiteral("Payroll");
    QVERIFY(!RosteringExportConnection(QString::number(HrFixture::Acme)));
}

void TestRecordFormProcesses::wizardsOpenWithTheirNumberModeAndWord_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("number");
    // The four arguments the wizard has to receive: its number, a mode letter, a flag and a word.
    QTest::addColumn<QVariantList>("opened");
    QTest::newRow("leave approval") << 2 << 8 << 11 << QVariantList{2, "M", false, ""};
    // Entries 12, 13 and 14 open the same wizard, 3, in the same mode, so the word alone tells it
    // what to do.
    QTest::newRow("leave to payroll") << 2 << 8 << 12 << QVariantList{3, "M", false, ""};
    QTest::newRow("leave print") << 2 << 8 << 13 << QVariantList{3, "M", false, "Print"};
    QTest::newRow("leave export") << 2 << 8 << 14 << QVariantList{3, "M", false, "Export"};
    QTest::newRow("bulk remove") << 3 << 1 << 13 << QVariantList{5, "D", false, ""};
    QTest::newRow("approvals") << 3 << 1 << 14 << QVariantList{6, "", false, ""};
    QTest::newRow("individual update") << 5 << 1 << 12 << QVariantList{7, "S", false, ""};
    QTest::newRow("quick skills") << 12 << 1 << 12 << QVariantList{9, "Q", false, ""};
    QTest::newRow("other positions") << 12 << 1 << 15 << QVariantList{8, "P", false, ""};
}

void TestRecordFormProcesses::wizardsOpenWithTheirNumberModeAndWord()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(int, number);
    QFETCH(QVariantList, opened);
    process(kind, tab, number);
    // Checked before the elements are read, because an entry that opened nothing would leave the
    // list empty and the indexing below out of range.
    QCOMPARE(m_wizards.size(), 1);
    QCOMPARE(m_wizards[0].size(), 4);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
    // Compared as text, so the entry may pass its values in other variant types: a number 2 and
    // the text "2" count as equal.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_wizards[0][i].toString(), opened[i].toString());
}

void TestRecordFormProcesses::aLinkedEmployeeIsNotSentAgain()
{
    runHr(QStringLiteral("UPDATE Staff SET LinkingKey = '4' WHERE Code = :Code"), {{QStringLiteral("Code"), Smith}});
    staff();
    process(2, 1, 11);
    QVERIFY(m_fixture->ui.statusTexts.contains(
        QStringLiteral("Selected employee already exists in Ruvaster\r\rYou cannot add again")));
    QCOMPARE(m_fixture->ui.dialogs.size(), 1); // the error box only, no question
}

void TestRecordFormProcesses::anUnconnectedRosteringDatabaseShowsTheError()
{
    staff();
    // The answer No ends the entry after its question, which leaves one dialog on record.
    m_fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
    process(2, 1, 11);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs[0].caption, QStringLiteral("Add Employee to Ruvaster"));
    QCOMPARE(m_fixture->ui.dialogs[0].text, QStringLiteral("Would you like to add Smith, John Mr to Ruvaster?"));

    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
    process(2, 1, 11);
    // The records add up over both calls: the refused question, the same question answered Yes,
    // and the error box, which is therefore at index 2.
    QCOMPARE(m_fixture->ui.dialogs.size(), 3);
    QCOMPARE(m_fixture->ui.dialogs[2].kind, DialogKind::Error);
    QCOMPARE(m_fixture->ui.dialogs[2].caption, QStringLiteral("Add Employee to Ruvaster"));
    QCOMPARE(m_fixture->ui.dialogs[2].text, QStringLiteral("There was an error trying to create employee in Ruvaster\r\r"));
    // The failed send must not leave a key behind, or the employee would count as linked from then
    // on.
    QVERIFY(m_fixture->stored("Staff", Smith, "LinkingKey").toString().isEmpty());
}

void TestRecordFormProcesses::unlinkNeedsALink()
{
    staff();
    process(2, 1, 12);
    // Without a link there is one message and no question, so no answer is queued for it.
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs[0].caption, QStringLiteral("Unlink Employee from Ruvaster"));
    QCOMPARE(m_fixture->ui.dialogs[0].text, QStringLiteral("Employee is not linked so cannot unlink"));

    runHr(QStringLiteral("UPDATE Staff SET LinkingKey = '4' WHERE Code = :Code"), {{QStringLiteral("Code"), Smith}});
    staff();
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
    process(2, 1, 12);
    // Index 1, because the message from the first call is still on record at index 0.
    QCOMPARE(m_fixture->ui.dialogs[1].text,
             QStringLiteral("Are you sure you want to unlink Smith, John Mr from Ruvaster?\r\r"
                            " Then entry will still remain in Ruvaster"));
    // Looks at the stored row first and then at the shown one. The key has to be gone from both,
    // and staff() refreshes the data set before the second check.
    QVERIFY(m_fixture->stored("Staff", Smith, "LinkingKey").toString().isEmpty());
    QVERIFY(staff().fieldByName(QStringLiteral("LinkingKey"))->asString().isEmpty());
}

void TestRecordFormProcesses::webLoginOfATerminatedEmployee()
{
    runHr(QStringLiteral("UPDATE Staff SET TerminateFlag = :Yes WHERE Code = :Code"),
          {{QStringLiteral("Yes"), true}, {QStringLiteral("Code"), Smith}});
    staff();
    int shown = 0;
    // The comma expression counts the call and then returns 2, the answer for Cancel, so the
    // dialog changes nothing.
    RecordFormProcesses::setWebLoginDialog([&shown](QString &, QString &, int) { return ++shown, 2; });
    process(2, 1, 13);
    QVERIFY(m_fixture->ui.statusTexts.contains(
        QStringLiteral("You cannot create web login because this person is terminated.")));
    // The refusal has to come before the dialog, not after the user has filled it in.
    QCOMPARE(shown, 0);

    // With a login the terminated employee can still edit it.
    m_fixture->addRow("WebLogin", {{"StaffCode", Smith}, {"UserName", "JSMITH1"}, {"Password", "stored-hash"}});
    process(2, 1, 13);
    QCOMPARE(shown, 1);
}

void TestRecordFormProcesses::webLoginEditStartsEmptyAndCancelSavesNothing()
{
    m_fixture->addRow("WebLogin", {{"StaffCode", Smith}, {"UserName", "JSMITH1"}, {"Password", "stored-hash"}});
    staff();
    QList<int> modes;
    QStringList offered;
    // Captured by reference, so changing it to 1 further down turns the same dialog from Cancel
    // into OK.
    int answer = 2;
    RecordFormProcesses::setWebLoginDialog([&](QString &name, QString &password, int mode) {
        modes << mode;
        // Name and password joined by a slash. "JSMITH1/" therefore says that the password was
        // offered empty and the stored one was not shown.
        offered << name + u'/' + password;
        // Changed even when the answer is Cancel, so the check after the first call proves that
        // the edited name is then ignored.
        name = QStringLiteral("JSMITH2");
        return answer;
    });
    process(2, 1, 13);
    QCOMPARE(modes, QList<int>{Admin::UserEditWebLogin});
    QCOMPARE(offered, QStringList{"JSMITH1/"});
    QCOMPARE(m_paylink->DBFunctions().SelectValue(QStringLiteral("SELECT UserName FROM WebLogin"), QStringLiteral("UserName")),
             QStringLiteral("JSMITH1"));

    // OK with the password left empty: the new name, the stored password kept.
    answer = 1;
    process(2, 1, 13);
    auto logins = m_paylink->DBFunctions().CreateQuery(QStringLiteral("SELECT UserName, Password FROM WebLogin"), false);
    logins->open();
    QCOMPARE(logins->fieldByName(QStringLiteral("UserName"))->asString(), QStringLiteral("JSMITH2"));
    QCOMPARE(logins->fieldByName(QStringLiteral("Password"))->asString(), QStringLiteral("stored-hash"));
}

void TestRecordFormProcesses::timesheetsAreReadAgainAfterAFailure()
{
    Engine::DataSet &timesheets = *m_custom->component(QStringLiteral("TAreaTimesheet"));
    timesheets.open();
    // The row count is taken from the open data set, and the same data set is counted again at the
    // end.
    const int before = timesheets.recordCount();
    QVariantList arguments;
    // Plays a timesheet window that stores a row and then fails, so there is something new to read
    // although the window never returned normally.
    WindowOpeners::install(QStringLiteral("FTimesheet"), [&](const QVariantList &given) {
        arguments = given;
        runHr(QStringLiteral("INSERT INTO AreaTimesheet (Code, AreaCode) VALUES (90001, 31)"));
        throw Engine::EngineError(QStringLiteral("the window failed"));
    });
    // The failure must still reach the caller: reading the timesheets again may not swallow the
    // exception.
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, process(10, 3, 11));
    QCOMPARE(arguments.value(1).toInt(), 1);
    QCOMPARE(arguments.value(2).toString(), QStringLiteral("Area"));
    // The test does not refresh the data set itself, so the extra row can be seen only if the
    // entry read it again on the way out.
    QCOMPARE(timesheets.recordCount(), before + 1);
}

// Unlike the other payroll tests this one does not use the guiless form, so a GUI application
// object exists when the Qt GUI modules are in use.
QTEST_MAIN(TestRecordFormProcesses)
#include "tst_recordformprocesses.moc"
