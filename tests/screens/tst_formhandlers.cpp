// The kind forms' handlers in the record window over the real data modules: the incident's Yes/No
// pairs making, reopening and removing their linked entries with their dialogs, the action
// close-up's leave unit, the emergency groups and the address editor's place, a location's
// street-address mark, the child steppers, the area contacts and the guideline's policy, and the
// file buttons, and the leave page's height. With PS_SCREENSHOT_DIR set the first-aid details and
// insurer dialogs are written there as incident_first_aid_details.png and incident_insurer_notified.png.

#include "RecordWindowFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "data/contacts/SetEditWindows.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/ScreenState.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForm.h"
#include "screens/record/handlers/AddressPhoneHandlers.h"
#include "screens/record/handlers/AreaHandlers.h"
#include "screens/record/handlers/EmployeeHandlers.h"
#include "screens/record/handlers/IncidentHandlers.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/GridSettings.h"
#include "toolkit/StepButtons.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Closes the next modal dialog as soon as it shows, after looking at it.
void whenDialogShows(std::function<void(QWidget &)> look = {})
{
    // The zero timer fires once the event loop runs, which is inside the modal dialog's own loop.
    // This function therefore has to be called before the click that opens the dialog, because
    // that click does not return until the dialog is closed. The callback is captured by value
    // since it runs after this function has returned. If no modal dialog is active when the timer
    // fires, nothing happens and it is not tried again.
    QTimer::singleShot(0, [look] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            if (look)
                look(*dialog);
            dialog->close();
        }
    });
}

// The address and phone windows as a test drives them: they record where they were opened.
class ScriptedSetWindows : public CommonData::SetEditWindows
{
public:
    // Installs itself for as long as it lives, so a test keeps one on its stack while it calls the
    // address handlers, and the destructor takes it out again.
    ScriptedSetWindows() { install(this); }
    ~ScriptedSetWindows() override { install(nullptr); }
    int showAddress(int left, int top) override
    {
        // The place is noted first, then the typing runs as if the window were open, and the
        // answer is given last, in the order in which a real window would go through them.
        shownAt << QPoint(left, top);
        if (typing)
            typing();
        return answer;
    }
    int showPhone(int left, int top) override { return showAddress(left, top); }
    // A fixed width makes the right-aligned place predictable in
    // secondAddressEditorIsRightAligned.
    int addressWidth() const override { return 300; }
    int phoneWidth() const override { return 200; }

    QList<QPoint> shownAt;
    // Cancel unless a test sets another answer, so a test that only looks at the place does not
    // confirm an edit.
    int answer = CommonData::ModalCancel;
    std::function<void()> typing; // what the user types into the window's row
};

} // namespace

// Each test sets its options and extra rows first, opens a window of one kind with open, and then
// drives it by clicks or by calling a handler directly. The results are read from the form's data
// sets and, for rows already posted, through the fixture's stored values.
class TestFormHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void firstAidYesMakesOneLinkedAction();
    void firstAidWithoutActionOnlyTicks();
    void failedLinkedEntryIsDropped();
    void personCombosOfferTheIncidentsPersons();
    void followUpCareReturnToWorkShowsMedicalCertificate();
    void insurerNotifiedMakesTheClaim();
    void actionCloseUpGivesThePreferredUnit();
    void personAtTimeOfTheIncidentOrToday();
    void emergencyTypeWithoutRowLeavesItsGroupEmpty();
    void secondAddressEditorIsRightAligned();
    void onlyTheStreetAddressMarksTheLocation();
    void locationShowsItsInheritedAddress();
    void passportStepperAppendsAfterTheLast();
    void areaContactsAndGuidelinePolicy();
    void missingFileIsReported();
    void browsedFileGoesIntoTheRow();
    void leavePanelFitsItsPage();

private:
    // The reference is good until the next open or until cleanup, since both destroy the window
    // behind it.
    TFSub &open(int kind);
    void openFirstAid(const QString &action);
    // The name has to be one that formDataSet knows, because the result is dereferenced directly.
    Engine::DataSet &dataSet(const char *name) { return *RecordForms::formDataSet(QLatin1String(name)); }
    template<typename T>
    T *control(const char *name)
    {
        // Looks in the form of the window opened last, so open has to come first. Tests check the
        // pointer before they use it where a wrong name or type would otherwise crash them.
        return m_window->kindForm()->controlAs<T>(QLatin1String(name));
    }
    void clickBox(const char *name);

    // Declared before the window, so the data modules outlive the forms that show their data.
    std::unique_ptr<RecordWindowFixture> m_fixture;
    std::unique_ptr<TFSub> m_window;
};

void TestFormHandlers::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    for (const int counter : {826, 827, 838, 828, 835, 836, 316, 306})
        m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", counter}, {"ParameterNumber1", 7000}});
    // A failed check in init makes QTest skip the test function, so no test runs without its
    // modules.
    QVERIFY(m_fixture->createModules());
    RecordWindow::install();
}

void TestFormHandlers::cleanup()
{
    // The window has to agree to close before it is destroyed. Tests that leave a row in edit
    // therefore cancel or post it at their end.
    if (m_window)
        QVERIFY(m_window->FormCloseQuery());
    m_window.reset();
    // The routines and the two type lists are shared by the whole process and do not go with the
    // fixture, so they are emptied here to keep one test's entries out of the next.
    MainWindowServices::recordRoutines() = {};
    ShareState::instance().LeaveTypes.clear();
    ShareState::instance().UnitTypes.clear();
    m_fixture.reset();
}

TFSub &TestFormHandlers::open(int kind)
{
    ScreenState::instance().CurrentKindSlot = kind;
    // The new window is built before the assignment destroys the old one. In
    // browsedFileGoesIntoTheRow both therefore exist for a moment when the next kind is opened.
    m_window = std::make_unique<TFSub>(kind);
    m_window->resize(1000, 700);
    // Shown for real, because the tests send mouse clicks, ask for global positions and measure
    // laid-out heights.
    m_window->show();
    return *m_window;
}

// The incident window on its persons page, first aid making actions of the type (none when empty).
void TestFormHandlers::openFirstAid(const QString &action)
{
    // The options are written before the window opens, so whichever moment the form reads them it
    // finds the values of this test.
    OptionValues::setBoolean(m_fixture->options(), QStringLiteral("incFirstAidToActions"), true);
    // For an empty type the option is not written at all, which is the case
    // firstAidWithoutActionOnlyTicks needs.
    if (!action.isEmpty())
        OptionValues::setText(m_fixture->options(), QStringLiteral("incFirstAidAction"), action);
    open(7).pageControl()->setCurrentIndex(2);
}

void TestFormHandlers::clickBox(const char *name)
{
    auto *box = control<QAbstractButton>(name);
    // A failed check returns from this helper only; the calling test goes on, and its own later
    // checks still run.
    QVERIFY2(box, name);
    // Clicks four pixels from the left edge at half the height, so a box 20 pixels high is hit at
    // (4, 10), on the side where the tick mark sits in a left-to-right layout.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// Takes one person through four steps: Yes makes an action, No keeps it, Yes opens it again, and
// No after its deletion asks nothing. Each step starts from the state the last one left, so their
// order cannot change.
void TestFormHandlers::firstAidYesMakesOneLinkedAction()
{
    openFirstAid(QStringLiteral("12"));
    Engine::DataSet &persons = dataSet("TIncidentEmployee");
    Engine::DataSet &actions = dataSet("TIncidentAction");
    // The handler works on the current row, so the person has to be found before the click.
    QVERIFY(persons.locate(QStringLiteral("Code"), HrFixture::VictimBrown));
    QString caption;
    // The callback may write to the local by reference, since it runs while clickBox is still
    // waiting on the dialog. What lands in "caption" is the dialog's object name, not its title.
    whenDialogShows([&caption](QWidget &dialog) {
        caption = dialog.objectName();
        // The certificate box must not exist in the first-aid dialog;
        // followUpCareReturnToWorkShowsMedicalCertificate checks the opposite case.
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("chkMedCert")));
        TestSupport::grabToPng(dialog, QStringLiteral("incident_first_aid_details"));
    });
    clickBox("incChkFirstAidAdministeredYes");
    QCOMPARE(caption, QStringLiteral("formIncidentExtraDetailPopup"));
    const qint64 linked = persons.fieldByName(QStringLiteral("faActionCode"))->asInteger();
    QVERIFY(linked > 0);
    // The link is the Code of a row already stored in IncidentAction. The option's text "12" has
    // become its ActionCode, and its contact is that of the person who was current.
    QCOMPARE(m_fixture->stored(QStringLiteral("IncidentAction"), linked, QStringLiteral("ActionCode")).toInt(), 12);
    QCOMPARE(m_fixture->stored(QStringLiteral("IncidentAction"), linked, QStringLiteral("ContactCode")).toLongLong(),
             HrFixture::ContactBrown);
    QVERIFY(!persons.fieldByName(QStringLiteral("FirstAidNo"))->asBoolean());

    // No, then Yes again: the question is answered No, and the same action opens again.
    m_fixture->ui.answers = {{DialogResult::No, QString()}};
    clickBox("incChkFirstAidAdministeredNo");
    // One recorded question up to here also shows that the first Yes asked nothing; its details
    // window is closed by the timer and is not counted among these dialogs.
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs.first().caption, QStringLiteral("Delete?"));
    QVERIFY(persons.fieldByName(QStringLiteral("FirstAidNo"))->asBoolean());
    QVERIFY(!persons.fieldByName(QStringLiteral("FirstAidYes"))->asBoolean());
    // Counted before the second Yes, so that an equal count afterwards, with the same link, proves
    // the action was reopened and no second one was made.
    const int rows = actions.recordCount();
    whenDialogShows();
    clickBox("incChkFirstAidAdministeredYes");
    QCOMPARE(actions.recordCount(), rows);
    QCOMPARE(persons.fieldByName(QStringLiteral("faActionCode"))->asInteger(), linked);

    // Once the action is gone, No asks nothing.
    QVERIFY(actions.locate(QStringLiteral("Code"), linked));
    // Answers the question that deleting the action itself raises. The dialogs are counted only
    // after that, so the comparison below concerns the click on No alone.
    m_fixture->ui.answers = {{DialogResult::Yes, QString()}};
    actions.deleteRecord();
    const qsizetype asked = m_fixture->ui.dialogs.size();
    clickBox("incChkFirstAidAdministeredNo");
    QCOMPARE(m_fixture->ui.dialogs.size(), asked);
}

void TestFormHandlers::firstAidWithoutActionOnlyTicks()
{
    openFirstAid(QString());
    Engine::DataSet &persons = dataSet("TIncidentEmployee");
    const int actions = dataSet("TIncidentAction").recordCount();
    // No closing timer is set because no dialog is expected. If one did open, the click would wait
    // on it.
    clickBox("incChkFirstAidAdministeredYes");
    QVERIFY(persons.fieldByName(QStringLiteral("FirstAidYes"))->asBoolean());
    // An unset link reads as 0, and the unchanged row count shows that no action was made without
    // one either.
    QCOMPARE(persons.fieldByName(QStringLiteral("faActionCode"))->asInteger(), qint64(0));
    QCOMPARE(dataSet("TIncidentAction").recordCount(), actions);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

// The action that cannot be posted after its dialog is dropped, and the person keeps no link.
void TestFormHandlers::failedLinkedEntryIsDropped()
{
    openFirstAid(QStringLiteral("12"));
    Engine::DataSet &persons = dataSet("TIncidentEmployee");
    Engine::DataSet &actions = dataSet("TIncidentAction");
    const int rows = actions.recordCount();
    // Keeps the data set's own handler, so it can be put back once the failing post has been
    // provoked.
    const auto before = actions.beforePost;
    actions.beforePost = [](Engine::DataSet &) { throw Engine::EngineError(QStringLiteral("the disk is full")); };
    // Emptied first, so that the message found below can only come from this click.
    TovrinCommon::LastError.clear();
    whenDialogShows();
    clickBox("incChkFirstAidAdministeredYes");
    // Put back before the checks, because a failed check leaves the test at once and the throwing
    // handler would stay in place.
    actions.beforePost = before;
    QVERIFY2(TovrinCommon::LastError.contains(QLatin1String("the disk is full")), qPrintable(TovrinCommon::LastError));
    // The data set has to be back in browse with its old row count: the new action was cancelled
    // and not left half entered.
    QCOMPARE(actions.state(), Engine::DataSetState::Browse);
    QCOMPARE(actions.recordCount(), rows);
    // The failure undoes the action but not the answer. The link stays null while FirstAidYes
    // remains ticked.
    QVERIFY(persons.fieldByName(QStringLiteral("faActionCode"))->isNull());
    QVERIFY(persons.fieldByName(QStringLiteral("FirstAidYes"))->asBoolean());
}

void TestFormHandlers::personCombosOfferTheIncidentsPersons()
{
    TFSub &window = open(7);
    window.pageControl()->setCurrentIndex(3);
    auto *person = control<Toolkit::DBLookupCombo>("incLookupCombo9");
    QVERIFY(person && person->lookupDataSet());
    Engine::DataSet &contacts = *person->lookupDataSet();
    // Taken before the filter is set, as the number that CancelContactFilter has to bring back.
    const int everyone = contacts.recordCount();
    // The filter sits on the lookup data set and not on the combo, which is why the record count
    // drops to the incident's two persons and why it has to be cancelled afterwards.
    Custom::SetVictimFilter(*person);
    QCOMPARE(contacts.recordCount(), 2);
    QVERIFY(contacts.locate(QStringLiteral("Code"), HrFixture::ContactJones));
    // A search sees only rows that pass the filter, so failing to find Smith shows that this
    // contact is left out.
    QVERIFY(!contacts.locate(QStringLiteral("Code"), HrFixture::ContactSmith));
    Custom::CancelContactFilter(*person);
    QCOMPARE(contacts.recordCount(), everyone);
}

void TestFormHandlers::followUpCareReturnToWorkShowsMedicalCertificate()
{
    OptionValues::setBoolean(m_fixture->options(), QStringLiteral("incFollowupCareToRTW"), true);
    OptionValues::setText(m_fixture->options(), QStringLiteral("incFollowupCareRTWAction"), QStringLiteral("14"));
    TFSub &window = open(7);
    window.pageControl()->setCurrentIndex(2);
    bool medCertShown = false;
    QString whoCaption;
    whenDialogShows([&](QWidget &dialog) {
        QWidget *box = dialog.findChild<QWidget *>(QStringLiteral("chkMedCert"));
        // Asks whether the box itself was hidden, which does not depend on its parents being on
        // screen as isVisible would.
        medCertShown = box && !box->isHidden();
        if (auto *who = dialog.findChild<QLabel *>(QStringLiteral("lblWho")))
            whoCaption = who->text();
    });
    clickBox("incChkFollowupCareYes");
    QVERIFY(medCertShown);
    QCOMPARE(whoCaption, QStringLiteral("Who Administered"));
    // Follow-up care links through fcRTWCode to a row of IncidentRTW, where first aid uses
    // faActionCode and IncidentAction. The option's "14" becomes that row's ActionCode.
    const qint64 linked = dataSet("TIncidentEmployee").fieldByName(QStringLiteral("fcRTWCode"))->asInteger();
    QCOMPARE(m_fixture->stored(QStringLiteral("IncidentRTW"), linked, QStringLiteral("ActionCode")).toInt(), 14);
}

// The insurer's notification on the return-to-work page makes the claim of the RTW's person, in
// its dialog captioned by the user's alias, its labels reading the users' aliases of their fields.
void TestFormHandlers::insurerNotifiedMakesTheClaim()
{
    m_fixture->addRow(QStringLiteral("IncidentRTW"), {{"Code", 6501}, {"IncidentCode", HrFixture::Incident},
                                                      {"ContactCode", HrFixture::ContactBrown}});
    Engine::DataSet &dictionary = *m_fixture->common().component(QStringLiteral("TcomFieldDef"));
    // The dictionary may already be active from creating the modules, so it is opened only when
    // needed.
    if (!dictionary.isActive())
        dictionary.open();
    // One table name is given with its extension and one without. Both aliases have to be found,
    // so the lookup must treat the two spellings alike.
    for (const auto &[table, field, alias] : {std::tuple{"IncidentRTW.DAT", "InsurerNotifiedYes", "Claim Lodged Yes"},
                                              std::tuple{"IncidentCompensation", "ClaimNbr", "Insurer Ref"}}) {
        dictionary.append();
        dictionary.fieldByName(QStringLiteral("TableName"))->setValue(QLatin1String(table));
        dictionary.fieldByName(QStringLiteral("FieldName"))->setValue(QLatin1String(field));
        dictionary.fieldByName(QStringLiteral("UserAlias"))->setValue(QLatin1String(alias));
        dictionary.post();
    }
    // The resolvers and the alias switch are settings of the toolkit as a whole and not of this
    // window, so the guard below has to undo them.
    Toolkit::setFieldDictionaryResolver(&ModuleLookup::fieldDictionary);
    Toolkit::setTableNameResolver([](const Engine::DataSet &dataSet) {
        const auto *table = dynamic_cast<const Engine::Table *>(&dataSet);
        // A data set that is not a table gives an empty name. For a table the extension is cut,
        // which is what lets names with and without it meet.
        return table ? Engine::tableBaseName(table->tableName()) : QString();
    });
    Toolkit::setFieldAliasesEnabled(true);
    // Runs on each way out, including the early return of a failed check, so the aliases do not
    // reach the captions of later tests.
    const auto aliasesGo = qScopeGuard([] {
        Toolkit::setFieldAliasesEnabled(false);
        Toolkit::setTableNameResolver({});
        Toolkit::setFieldDictionaryResolver({});
    });
    OptionValues::setBoolean(m_fixture->options(), QStringLiteral("incInsurerToComp"), true);
    OptionValues::setText(m_fixture->options(), QStringLiteral("incInsurerCompAction"), QStringLiteral("15"));
    open(7).pageControl()->setCurrentIndex(4);
    Engine::DataSet &rtw = dataSet("TIncidentRTW");
    // The RTW row is made current because the claim takes its contact and incident from there.
    QVERIFY(rtw.locate(QStringLiteral("Code"), 6501));
    // Gathers what the dialog shows, since its widgets can no longer be read once the click has
    // returned. A control that is not found leaves its text empty, and the comparison below then
    // fails.
    struct Shown
    {
        QString name, title, who, statusColumns, fromColumns, claimNumber;
    } shown;
    whenDialogShows([&shown](QWidget &dialog) {
        shown.name = dialog.objectName();
        shown.title = dialog.windowTitle();
        if (auto *who = dialog.findChild<QLabel *>(QStringLiteral("incLblCompensationClaimContact")))
            shown.who = who->text();
        if (auto *status = dialog.findChild<Toolkit::DBLookupCombo *>(QStringLiteral("incLcCompensationStatus")))
            shown.statusColumns = status->selectedColumns().join(QLatin1Char('|'));
        if (auto *from = dialog.findChild<Toolkit::DBLookupCombo *>(QStringLiteral("incLcCompensationClaimFrom")))
            shown.fromColumns = from->selectedColumns().join(QLatin1Char('|'));
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (label->buddy() && label->buddy()->objectName() == QLatin1String("edtClaimNbr"))
                shown.claimNumber = label->text();
        TestSupport::grabToPng(dialog, QStringLiteral("incident_insurer_notified"));
    });
    clickBox("incChkRTWInsurerNotifiedYes");
    QCOMPARE(shown.name, QStringLiteral("formIncidentRTWPopup"));
    // The alias is "Claim Lodged Yes", but the title leaves out the "Yes" that marks the box.
    QCOMPARE(shown.title, QStringLiteral("Claim Lodged"));
    QCOMPARE(shown.who, QStringLiteral("Who Notified"));
    // A column entry holds field, width and heading, parted by tabs. Several would be joined by a
    // bar, so this text also proves there is exactly one column.
    QCOMPARE(shown.statusColumns, QStringLiteral("DescriptionLong\t20\tStatus"));
    QCOMPARE(shown.fromColumns, QStringLiteral("Name\t30\tName"));
    QCOMPARE(shown.claimNumber, QStringLiteral("Insurer Ref"));
    const qint64 claim = rtw.fieldByName(QStringLiteral("CompensationCode"))->asInteger();
    QVERIFY(claim > 0);
    // The claim has to carry the option's "15" as its action, Brown from the RTW row as its
    // contact, and the same incident.
    QCOMPARE(m_fixture->stored(QStringLiteral("IncidentCompensation"), claim, QStringLiteral("ActionCode")).toInt(), 15);
    QCOMPARE(m_fixture->stored(QStringLiteral("IncidentCompensation"), claim, QStringLiteral("ContactCode")).toLongLong(),
             HrFixture::ContactBrown);
    QCOMPARE(m_fixture->stored(QStringLiteral("IncidentCompensation"), claim, QStringLiteral("IncidentCode")).toLongLong(),
             HrFixture::Incident);
    QVERIFY(!rtw.fieldByName(QStringLiteral("InsurerNotifiedNo"))->asBoolean());
}

void TestFormHandlers::actionCloseUpGivesThePreferredUnit()
{
    // Annual Leave names Days as its unit, while Weeks comes first in the unit list. Taking simply
    // the first unit would therefore give the wrong text.
    ShareState::instance().LeaveTypes = {{HrFixture::AnnualLeave, QStringLiteral("Annual Leave"), HrFixture::UnitDays, {}}};
    ShareState::instance().UnitTypes = {{HrFixture::UnitWeeks, QStringLiteral("Weeks"), 40},
                                        {HrFixture::UnitDays, QStringLiteral("Days"), 8}};
    m_fixture->addRow(QStringLiteral("IncidentAction"), {{"Code", 6301}, {"IncidentCode", HrFixture::Incident}});
    TFSub &window = open(7);
    window.pageControl()->setCurrentIndex(3);
    Engine::DataSet &actions = dataSet("TIncidentAction");
    QVERIFY(actions.locate(QStringLiteral("Code"), 6301));
    auto *combo = control<Toolkit::DBLookupCombo>("incLookupCombo6");
    QVERIFY(combo);
    // The text is the name of the leave type set up above, as if the user had picked it.
    combo->setEditText(QStringLiteral("Annual Leave"));
    // Place 0 leaves DurationType empty and place 2 gives "Days", the second unit in the list and
    // also the leave type's own. The empty case comes first, while the row does not hold a unit
    // yet.
    for (const auto &[place, unit] : {std::pair{0, ""}, std::pair{2, "Days"}}) {
        OptionValues::setInteger(m_fixture->options(), QStringLiteral("bioLeavePrefUnit"), place);
        // The window stays open between the two cases, so the close-up has to read the option
        // afresh on each call.
        Custom::incActionCloseup(*combo, false);
        QCOMPARE(actions.fieldByName(QStringLiteral("DurationType"))->asString(), QLatin1String(unit));
    }
}

// Brown held the Quality Officer's post through 2016 and 2017, and holds two others today.
void TestFormHandlers::personAtTimeOfTheIncidentOrToday()
{
    TFSub &window = open(7);
    window.pageControl()->setCurrentIndex(2);
    Engine::DataSet &incident = dataSet("TIncident");
    Engine::DataSet &persons = dataSet("TIncidentEmployee");
    auto *person = control<Toolkit::DBLookupCombo>("incLookupCombo4");
    QVERIFY(person);
    struct Case
    {
        QVariant occurred;
        const char *held;
        const char *notHeld;
    };
    // June 2016 falls within the Quality Officer's time, and an empty date means today. Each case
    // also names a post that must not appear, so a text that listed both would fail.
    for (const Case &at : {Case{QDate(2016, 6, 1), "Quality Officer", "Production Manager"},
                           Case{QVariant(), "Production Manager", "Quality Officer"}}) {
        incident.edit();
        incident.fieldByName(QStringLiteral("OccurDate"))->setValue(at.occurred);
        // Posted before the close-up is called, so that the incident carries the date the position
        // is looked up for.
        incident.post();
        QVERIFY(persons.locate(QStringLiteral("Code"), HrFixture::VictimBrown));
        Custom::PersonAtTimeCloseUp(7, *person);
        const QString position = persons.fieldByName(QStringLiteral("PositionAtTime"))->asString();
        QVERIFY2(position.contains(QLatin1String(at.held)) && !position.contains(QLatin1String(at.notHeld)),
                 qPrintable(position));
        // Drops the text just filled in, so the second case starts without the first one's
        // position.
        persons.cancel();
    }
}

void TestFormHandlers::emergencyTypeWithoutRowLeavesItsGroupEmpty()
{
    TFSub &window = open(2);
    window.pageControl()->setCurrentIndex(2);
    auto *memo = control<QPlainTextEdit>("Memo3");
    auto *edit = control<QLineEdit>("Edit3");
    QVERIFY(memo && edit);
    // Old text is put in first; only then do empty boxes prove that SetDetails clears them.
    memo->setPlainText(QStringLiteral("left over"));
    Engine::DataSet &staff = dataSet("TStaff");
    staff.edit();
    // The type is changed in the unposted row, and there is no emergency entry of type 10001 for
    // it. The group then has to be emptied and locked, so that nothing can be typed without a row
    // to hold it.
    staff.fieldByName(QStringLiteral("SetEmergencyType1"))->setAsInteger(10001);
    Custom::SetDetails(*window.kindForm(), *control<Toolkit::DBLookupCombo>("wwDBLookupCombo17"));
    QVERIFY(memo->toPlainText().isEmpty());
    QVERIFY(edit->text().isEmpty());
    QVERIFY(!memo->isEnabled());
    QVERIFY(!edit->isEnabled());
    // Drops the trial type, so no open edit is left when cleanup asks the window to close.
    staff.cancel();
}

void TestFormHandlers::secondAddressEditorIsRightAligned()
{
    ScriptedSetWindows windows;
    TFSub &window = open(2);
    auto *first = control<QWidget>("Memo1");
    auto *second = control<QWidget>("Memo2");
    QVERIFY(first && second);
    // The second editor is opened first, so its place is entry 0 of the list and the first
    // editor's is entry 1.
    Custom::ShowAddress(*window.kindForm(), *second);
    Custom::ShowAddress(*window.kindForm(), *first);
    QCOMPARE(windows.shownAt.size(), 2);
    const QPoint secondAt = second->mapToGlobal(QPoint(0, 0));
    // The window's right edge has to meet the editor's. With the editor at x 500 and 400 wide, the
    // 300 wide window opens at 500 + 400 - 300 = 600 and both end at 900. The first editor keeps
    // its own left edge.
    QCOMPARE(windows.shownAt.at(0), QPoint(secondAt.x() + second->width() - 300, secondAt.y()));
    QCOMPARE(windows.shownAt.at(1), first->mapToGlobal(QPoint(0, 0)));
}

void TestFormHandlers::onlyTheStreetAddressMarksTheLocation()
{
    m_fixture->addLocationSets();
    ScriptedSetWindows windows;
    // Confirmed this time, because a cancelled window would not show whether the address edit
    // marks the location.
    windows.answer = CommonData::ModalOk;
    TFSub &window = open(11);
    Engine::DataSet &locations = dataSet("TLocation");
    QVERIFY(locations.locate(QStringLiteral("Code"), HrFixture::Factory));
    locations.edit();
    // Gives the location a street type (110) and a postal type (111), so that each of the two
    // editors has an address to open.
    locations.fieldByName(QStringLiteral("SetAddress1"))->setAsInteger(110);
    locations.fieldByName(QStringLiteral("SetAddress2"))->setAsInteger(111);
    Engine::DataSet &addresses = *RecordForms::formDataSet(QStringLiteral("TcomAddress"));
    // Makes the same change in whichever address is current when the window opens, so the two
    // calls below differ only in the editor they come from.
    windows.typing = [&addresses] {
        addresses.edit();
        addresses.fieldByName(QStringLiteral("Street2"))->setAsString(QStringLiteral("Gate 4"));
    };
    ContactAssociations::LocationMarks &marks = m_fixture->custom().locationMarks();
    // Cleared so that the flag can only come from the calls below.
    marks = {};
    // The postal editor has to go first. The street address sets the flag, and after that a wrong
    // mark from the postal one could not be seen.
    Custom::ShowAddress(*window.kindForm(), *control<QWidget>("Memo2"));
    QCOMPARE(windows.shownAt.size(), 1);
    QVERIFY(!marks.addressChanged);
    Custom::ShowAddress(*window.kindForm(), *control<QWidget>("Memo1"));
    QCOMPARE(windows.shownAt.size(), 2);
    QVERIFY(marks.addressChanged);
    marks = {};
    locations.cancel();
}

void TestFormHandlers::locationShowsItsInheritedAddress()
{
    m_fixture->addLocationSets();
    // Written straight to the table before the window opens, so the form meets the types as stored
    // data and not as an edit of its own.
    TtvnDBISAMTable &stored = m_fixture->table(QStringLiteral("Location"));
    QVERIFY(stored.locate(QStringLiteral("Code"), HrFixture::Factory));
    stored.edit();
    stored.fieldByName(QStringLiteral("SetAddress1"))->setAsInteger(110);
    stored.fieldByName(QStringLiteral("SetAddress2"))->setAsInteger(111);
    stored.post();
    TtvnDBISAMTable &addresses = m_fixture->table(QStringLiteral("Address"));
    // Set 7011 with type 110 is the Factory's own street address; set 7100 with type 111 is the
    // postal address it takes from Head Office.
    for (const auto &[set, type, memo] : {std::tuple{7011, 110, "1 Factory Lane"}, std::tuple{7100, 111, "PO Box 100"}}) {
        // A set holds an address for each type, so the set's code alone would not pick out the
        // row.
        QVERIFY(addresses.locate(QStringLiteral("Code;Type"), QVariantList{set, type}));
        addresses.edit();
        addresses.fieldByName(QStringLiteral("AddressMemo"))->setAsString(QLatin1String(memo));
        addresses.post();
    }
    open(11);
    // Each scroll shows the record's rows.
    for (const qint64 location : {HrFixture::HeadOffice, HrFixture::Factory})
        QVERIFY(dataSet("TLocation").locate(QStringLiteral("Code"), location));
    // Factory owns its street address; its postal row passes to Head Office's, shown locked.
    struct Expected
    {
        const char *box;
        const char *memo;
        bool inherited;
        const char *text;
    };
    for (const Expected &expected : {Expected{"CheckBox1", "Memo1", false, "1 Factory Lane"},
                                     Expected{"CheckBox2", "Memo2", true, "PO Box 100"}}) {
        auto *box = control<QAbstractButton>(expected.box);
        auto *memo = control<QPlainTextEdit>(expected.memo);
        QVERIFY(box && memo);
        // The box is ticked exactly when the address is inherited, and the memo is then locked,
        // since its text belongs to the other location.
        QCOMPARE(box->isChecked(), expected.inherited);
        QCOMPARE(memo->isEnabled(), !expected.inherited);
        QVERIFY2(memo->toPlainText().contains(QLatin1String(expected.text)), qPrintable(memo->toPlainText()));
    }
}

void TestFormHandlers::passportStepperAppendsAfterTheLast()
{
    // Each of the three gets one passport, so the count of 1 holds whichever of them the window
    // opens on.
    for (const qint64 staff : {HrFixture::StaffSmith, HrFixture::StaffBrown, HrFixture::StaffNguyen})
        m_fixture->addRow(QStringLiteral("Passport"), {{"Code", staff}, {"Number", 1}, {"Id", "P1"}});
    TFSub &window = open(2);
    window.pageControl()->setCurrentIndex(1);
    Engine::DataSet &passports = dataSet("TStaffPassport");
    QCOMPARE(passports.recordCount(), 1);
    auto *stepper = control<Toolkit::StepButtons>("sbPassport");
    QVERIFY(stepper);
    const int rows = passports.recordCount();
    // Locked: it only moves.
    stepper->setProperty("tag", 1);
    stepper->bottomButton()->click();
    QCOMPARE(passports.state(), Engine::DataSetState::Browse);
    stepper->setProperty("tag", 0);
    stepper->bottomButton()->click();
    QCOMPARE(passports.state(), Engine::DataSetState::Insert);
    // The new row is not posted yet but already counts: with one passport stored the label reads
    // "(2)".
    QCOMPARE(control<QLabel>("lblPassport")->text(), QStringLiteral("(%1)").arg(rows + 1));
    passports.cancel();
    // A row that cannot be posted is reported and kept.
    passports.first();
    // An unposted change makes the next step post the row first, and the handler set below makes
    // that post fail.
    passports.edit();
    passports.fieldByName(QStringLiteral("Id"))->setAsString(QStringLiteral("P2"));
    const auto before = passports.beforePost;
    passports.beforePost = [](Engine::DataSet &) { throw Engine::EngineError(QStringLiteral("locked by another user")); };
    // Emptied so that the message checked below can only come from this step.
    TovrinCommon::LastError.clear();
    stepper->bottomButton()->click();
    // Put back before the checks, as a failed one would return with the throwing handler still
    // set.
    passports.beforePost = before;
    QVERIFY2(TovrinCommon::LastError.contains(QLatin1String("locked by another user")), qPrintable(TovrinCommon::LastError));
    // The step is given up and the row stays in edit with "P2" in it, so the user's typing is not
    // lost.
    QCOMPARE(passports.state(), Engine::DataSetState::Edit);
    QCOMPARE(passports.fieldByName(QStringLiteral("Id"))->asString(), QStringLiteral("P2"));
    // Ends the edit, so cleanup does not meet a changed row when it asks the window to close.
    passports.cancel();
}

void TestFormHandlers::areaContactsAndGuidelinePolicy()
{
    // The Workshop's parent Plant has a safety officer of type 12001.
    m_fixture->addRow(QStringLiteral("AreaContact"), {{"AreaCode", HrFixture::Plant}, {"ContactType", 12001},
                                                      {"ContactCode", HrFixture::ContactSmith}});
    m_fixture->addRow(QStringLiteral("AreaGuideline"), {{"Code", 8901}, {"AreaCode", HrFixture::Workshop},
                                                        {"Type", "Manual handling"}, {"Version", "2"},
                                                        {"WebAddress", "https://example.org/lifting"}});
    TFSub &window = open(10);
    Engine::DataSet &areas = dataSet("TArea");
    QVERIFY(areas.locate(QStringLiteral("Code"), HrFixture::Workshop));
    Engine::DataSet &contacts = dataSet("TAreaContact");
    // The Workshop needs a current contact row of type 12001 to receive the parent's contact, so
    // one is made when the data set is empty or stands on another type.
    if (contacts.isEmpty() || contacts.fieldByName(QStringLiteral("ContactType"))->asInteger() != 12001) {
        contacts.append();
        contacts.fieldByName(QStringLiteral("AreaCode"))->setAsInteger(HrFixture::Workshop);
        contacts.fieldByName(QStringLiteral("ContactType"))->setAsInteger(12001);
        contacts.post();
    }
    auto *parentBox = control<QAbstractButton>("DBCheckBox1");
    auto *combo = control<QWidget>("areComboBox3");
    QVERIFY(parentBox && combo);
    clickBox("DBCheckBox1");
    // Ticking the box copies the contact from the parent area, and the combo is locked because the
    // value is no longer chosen here.
    QCOMPARE(contacts.fieldByName(QStringLiteral("ContactCode"))->asInteger(), HrFixture::ContactSmith);
    QVERIFY(!combo->isEnabled());
    // At level 1 the combo stays open with the box ticked.
    Custom::AreaContactControlSet(*window.kindForm(), 1, true, true);
    QVERIFY(!combo->isEnabled());
    areas.edit();
    // The same call follows with the same arguments, so only the level can be what opens the
    // combo. The change stays in the unposted row and is cancelled afterwards.
    areas.fieldByName(QStringLiteral("Level"))->setAsInteger(1);
    Custom::AreaContactControlSet(*window.kindForm(), 1, true, true);
    QVERIFY(combo->isEnabled());
    areas.cancel();
    contacts.cancel();

    // The guideline published as a policy of the area's location (Factory).
    window.pageControl()->setCurrentIndex(1);
    Engine::DataSet &guidelines = dataSet("TAreaGuideline");
    QVERIFY(guidelines.locate(QStringLiteral("Code"), 8901));
    clickBox("areCheckBox1");
    // The link is the code of the policy made by the tick. It is kept in a local because unticking
    // clears the field, while the stored policy is still to be looked up.
    const qint64 policy = guidelines.fieldByName(QStringLiteral("PolicyCode"))->asInteger();
    QVERIFY(policy > 0);
    QCOMPARE(m_fixture->stored(QStringLiteral("LocationPolicy"), policy, QStringLiteral("LocationCode")).toLongLong(),
             HrFixture::Factory);
    QCOMPARE(m_fixture->stored(QStringLiteral("LocationPolicy"), policy, QStringLiteral("Type")).toString(),
             QStringLiteral("Manual handling"));
    QVERIFY(m_fixture->stored(QStringLiteral("LocationPolicy"), policy, QStringLiteral("IsGuideline")).toBool());
    // Unticked and answered No: the policy stays, no longer a guideline's.
    m_fixture->ui.answers = {{DialogResult::No, QString()}};
    // The second click unticks the box. Answering No refuses only the deletion; the unlinking
    // happens either way.
    clickBox("areCheckBox1");
    QCOMPARE(m_fixture->ui.dialogs.last().text,
             QStringLiteral("Policy will be unlinked from this guideline.\nDo you wish to also delete policy entry?"));
    QVERIFY(guidelines.fieldByName(QStringLiteral("PolicyCode"))->isNull());
    // A valid Code shows that the policy row is still stored, while its IsGuideline mark has gone.
    QVERIFY(m_fixture->stored(QStringLiteral("LocationPolicy"), policy, QStringLiteral("Code")).isValid());
    QVERIFY(!m_fixture->stored(QStringLiteral("LocationPolicy"), policy, QStringLiteral("IsGuideline")).toBool());
    // The cleared link is still in an open edit, so it is posted before the window closes.
    guidelines.post();
}

void TestFormHandlers::missingFileIsReported()
{
    TFSub &window = open(10);
    window.pageControl()->setCurrentIndex(1);
    auto *edit = control<QLineEdit>("areFilenameEdit1");
    QVERIFY(edit);
    // The edit holds the path in quotes, and the message below has to name the file without them.
    edit->setText(QStringLiteral("\"/nowhere/minutes.pdf\""));
    Custom::FileImageClick(*window.kindForm());
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs.first().kind, DialogKind::Error);
    QCOMPARE(m_fixture->ui.dialogs.first().caption, QStringLiteral("File not found"));
    QCOMPARE(m_fixture->ui.dialogs.first().text, QStringLiteral("/nowhere/minutes.pdf cannot be found"));
}

// The browse button of each form's file-name edit asks for a file from the edit's name; the chosen
// one lands in the edit and the row's file field, and a cancelled dialog changes nothing.
void TestFormHandlers::browsedFileGoesIntoTheRow()
{
    m_fixture->addRow(QStringLiteral("AreaGuideline"), {{"Code", 8902}, {"AreaCode", HrFixture::Workshop},
                                                        {"Type", "Lifting"}, {"FileLocation", "/docs/old.pdf"}});
    open(10).pageControl()->setCurrentIndex(1);
    // The guidelines shown are those of the current area, so the Workshop has to be current before
    // the row can be found.
    QVERIFY(dataSet("TArea").locate(QStringLiteral("Code"), HrFixture::Workshop));
    Engine::DataSet &guidelines = dataSet("TAreaGuideline");
    QVERIFY(guidelines.locate(QStringLiteral("Code"), 8902));
    auto *edit = control<QLineEdit>("areFilenameEdit1");
    QVERIFY(edit);
    auto *browse = edit->findChild<QAction *>(QStringLiteral("browse"));
    QVERIFY(browse);
    edit->setText(QStringLiteral("\"/docs/old.pdf\""));
    // No file answer is scripted yet, so this question counts as cancelled. It still records the
    // name it was asked with, which is the edit's text without its quotes.
    browse->trigger();
    QCOMPARE(m_fixture->ui.fileQuestions, QStringList{QStringLiteral("/docs/old.pdf")});
    // After a cancel the row is not even put into edit, and the edit keeps its text, quotes
    // included.
    QCOMPARE(guidelines.state(), Engine::DataSetState::Browse);
    QCOMPARE(edit->text(), QStringLiteral("\"/docs/old.pdf\""));
    m_fixture->ui.fileAnswers = {QStringLiteral("/docs/new manual.pdf")};
    browse->trigger();
    QCOMPARE(edit->text(), QStringLiteral("/docs/new manual.pdf"));
    // Choosing a file puts the row into edit without posting it, so the test posts it before
    // looking at the stored value.
    QCOMPARE(guidelines.state(), Engine::DataSetState::Edit);
    guidelines.post();
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaGuideline"), 8902, QStringLiteral("FileLocation")).toString(),
             QStringLiteral("/docs/new manual.pdf"));
    // The meetings' and policies' edits have the same button.
    for (const int kind : {9, 11}) {
        // The window being replaced is asked to close first, as cleanup would do, because open
        // destroys it without asking.
        QVERIFY(m_window->FormCloseQuery());
        open(kind);
        const QString name = kind == 9 ? QStringLiteral("comFilenameEdit1") : QStringLiteral("locFilenameEdit1");
        // The file-name edits may sit on pages that were not turned to, so the pages are all built
        // before the search.
        m_window->kindForm()->buildAllPages();
        auto *other = m_window->kindForm()->controlAs<QLineEdit>(name);
        QVERIFY2(other && other->findChild<QAction *>(QStringLiteral("browse")), qPrintable(name));
    }
}

// The leave page control takes the height of what its page shows: the details panel, or the
// status panels the leave options leave visible, each at its own height.
void TestFormHandlers::leavePanelFitsItsPage()
{
    // Each of the three gets one leave row, with the codes 9901, 9902 and 9903, so there is a
    // leave to show whichever of them the window opens on.
    qint64 code = 9901;
    for (const qint64 staff : {HrFixture::StaffSmith, HrFixture::StaffBrown, HrFixture::StaffNguyen})
        m_fixture->addRow(QStringLiteral("Leave"), {{"StaffCode", staff}, {"Code", code++}, {"LeaveCode", HrFixture::AnnualLeave}});
    TFSub &window = open(2);
    window.pageControl()->setCurrentIndex(7);
    auto *leave = control<QTabWidget>("pcLeave");
    QVERIFY(leave);
    const auto fits = [leave](const QStringList &panels) {
        // Settles the layouts from the outside in: first the window's, then the events that follow
        // from it, then the page's own. Measuring earlier would give the heights from before the
        // change.
        leave->window()->layout()->activate();
        QApplication::processEvents();
        QWidget *page = leave->currentWidget();
        page->layout()->activate();
        int bottom = 0;
        for (const QString &name : panels) {
            auto *panel = page->findChild<QWidget *>(name);
            QVERIFY2(panel, qPrintable(name));
            // A panel at its size hint is neither squeezed nor stretched to fill the page.
            QCOMPARE(panel->height(), panel->sizeHint().height());
            // Each panel overwrites the last, so only the final name counts for the space below.
            // The names therefore have to be given from top to bottom.
            bottom = panel->geometry().bottom();
        }
        // Below the last panel no more than the frame's few pixels are spare.
        const int spare = page->height() - page->layout()->contentsMargins().bottom() - 1 - bottom;
        // A negative number would mean that the last panel runs past the page and is cut off.
        QVERIFY2(spare >= 0 && spare <= 4, qPrintable(QString::number(spare)));
    };
    // The details page; the status page with the taken panel hidden by the options, then shown
    // again; the details page again.
    struct Step
    {
        int page;
        bool takenShown;
        QStringList panels;
    };
    const QString request = QStringLiteral("pnlLeaveRequest"), approved = QStringLiteral("Panel48"),
                  taken = QStringLiteral("Panel49"), payrolled = QStringLiteral("Panel51");
    for (const Step &step : {Step{0, true, {QStringLiteral("pnlTabLeaveDetails")}},
                             Step{1, false, {request, approved, payrolled}},
                             Step{1, true, {request, approved, taken, payrolled}},
                             Step{0, true, {QStringLiteral("pnlTabLeaveDetails")}}}) {
        // Stands in for the leave options by hiding or showing the taken panel directly.
        control<QWidget>("Panel49")->setVisible(step.takenShown);
        // Turning to the page that is already current sends no change signal. The third step stays
        // on page 1 and only shows the panel again, so the heights have to be set by a direct
        // call; otherwise the page change does it.
        if (leave->currentIndex() == step.page)
            Custom::SetLeavePanelHeights(*window.kindForm());
        else
            leave->setCurrentIndex(step.page);
        fits(step.panels);
        // A failed check inside fits leaves only the lambda, so the loop has to stop itself here.
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(TestFormHandlers)
#include "tst_formhandlers.moc"
