// TCustomTables1 on the HR fixture: the inventory, creation that opens nothing, a new employee
// through the staff work cursor, the contact phones its flat phone columns give, the work
// cursors' key defaults and calculated fields, and the checklists.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

#include <QTest>

using namespace Engine;

namespace {

// What the second module takes of the custom data module, declared as that module declares it:
// the staff contacts, the inoculations of the record window (whose post rules it takes over) and
// the accrual types. The inoculation post rule records the datasets it ran for.
class CustomStandIn : public DataModule
{
public:
    // The module name, session name and database name are passed to DataModule. The handlers are
    // registered after build(), under the very names that the events text of inoculation()
    // carries; a rename on one side has to be made on the other too.
    CustomStandIn()
        : DataModule(QStringLiteral("TCustomTables"), QStringLiteral("sesDBCustom"), QStringLiteral("DBCustom"))
    {
        static const ComponentDecl decls[] = {
            contactStaff(),
            inoculation(),
            accrualTypes(),
        };
        build(decls);
        registerHandler(QStringLiteral("TStaffMultiBeforePost"),
                        [this](DataSet &dataSet) { multiBeforePost << dataSet.name(); });
        registerHandler(QStringLiteral("TStaffMultiAfterPost"),
                        [this](DataSet &dataSet) { multiAfterPost << dataSet.name(); });
    }

    // Dataset names in the order the rules ran. A name rather than a count lets a test tell the
    // module's FInoculationWork from this class's own TInoculation.
    QStringList multiBeforePost, multiAfterPost;

private:
    // The declaration is restricted to contacts of type HRStaff, the type a contact made for a new
    // employee is stored with. newStaffWorkRowGetsCodeContactAndDefaults() looks for the new
    // contact here.
    static ComponentDecl contactStaff()
    {
        ComponentDecl decl{"FContactStaff"};
        decl.table = "Contact.DAT";
        decl.database = "DBCommon";
        decl.filter = "Type = 'HRStaff'";
        return decl;
    }
    // Only the declared names matter for the takeover: FInoculationWork declares no post events of
    // its own in the inventory test, yet its post must reach the two handlers named here.
    static ComponentDecl inoculation()
    {
        ComponentDecl decl{"TInoculation"};
        decl.table = "Inoculation.DAT";
        decl.events = "BeforePost=TStaffMultiBeforePost;AfterPost=TStaffMultiAfterPost;OnPostError=TStaffMultiPostError";
        return decl;
    }
    // A code list in the same form as the module's own lists: the tag repeats the parent code of
    // the filter, here 365 in both.
    static ComponentDecl accrualTypes()
    {
        ComponentDecl decl{"QAccrualType"};
        decl.table = "TableCode.DAT";
        decl.database = "DBCommon";
        decl.index = "idx_TableCodeLongDesc";
        decl.filter = "ParentCode = 365";
        decl.tag = 365;
        return decl;
    }
};

// One expected component. The members are plain Latin-1 literals, so an absent value is written ""
// and is compared as an empty string after going through text().
struct Expected
{
    // Used both to look the component up and, taken over the whole array, to check the order of
    // creation.
    const char *name;
    // memAddress and memPhone differ from the other memory datasets: their rows carry a table name
    // and the database "Memory". The name is compared only if the component is a Table.
    const char *table;    // "" for memory datasets and queries
    const char *database; // "" for memory datasets
    // Compared only for Table components. An empty string means that no index name may be set.
    const char *index;
    // An empty filter also means that filtering must be off, and a non-empty one that it must be
    // on; inventory() checks both.
    const char *filter;
    // True if the declaration must name SplashUpdate as its BeforeOpen handler, false if it must
    // name none.
    bool splash;
    // Name of the handler for edit errors, or "" where the declaration must have none.
    const char *editError;
    // Checked only for components that are a TtvnDBISAMTable. On other rows, such as tblSettings,
    // which must not be one, the value has no effect.
    bool email;
};

// The inventory of the module's form, in its order.
const Expected Inventory[] = {
    {"FStaffWork", "Staff.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffEmploymentWork", "Employment.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffPositionWork", "PositionStaff.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FPositionStaffWork", "PositionStaff.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FPositionWork", "Position.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FLocationWork", "Location.DAT", "DBCustom", "idxLocation_Level_Name", "", true, "DBISAMEditError", true},
    {"FAreaWork", "Area.DAT", "DBCustom", "", "", true, "MasterEditError", true},
    {"FAreaWork1", "Area.DAT", "DBCustom", "", "", true, "MasterEditError", true},
    {"FCommitteeWork", "Committee.DAT", "DBCustom", "idxParentCode", "", true, "MasterEditError", true},
    {"FCommitteePositionWork", "CommitteePosition.DAT", "DBCustom", "", "", false, "", true},
    {"FAreaContactWork", "AreaContact.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FAreaGuidelineWork", "AreaGuideline.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FLocationPolicyWork", "LocationPolicy.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FHazardWork", "Hazard.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FEquipmentWork", "Equipment.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FIncidentWork", "Incident.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FIncidentActionWork", "IncidentAction.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FIncidentCompensationWork", "IncidentCompensation.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FIncidentRTWWork", "IncidentRTW.DAT", "DBCustom", "", "", false, "DBISAMEditError", true},
    {"FMedicalHistoryWork", "MedicalHistory.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffEducationWork", "EDUCATION.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffSkillWork", "Skill.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffLeaveWork", "Leave.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffLeaveAccrualWork", "LeaveAccrual.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FInoculationWork", "Inoculation.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FPositionEducationWork", "PositionEducation.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FPositionSkillWork", "PositionSkill.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffPerformanceWork", "PERFORMANCE.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffRemunerationWork", "Remuneration.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FStaffPassportWork", "Passport.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"FMembershipWork", "membership.DAT", "DBCustom", "", "", true, "DBISAMEditError", true},
    {"TUserAccess", "UserAccess.DAT", "DBCustom", "", "", true, "MasterEditError", true},
    {"TWebLogin", "WebLogin.DAT", "DBCustom", "", "", true, "MasterEditError", true},
    {"tblWebProfiles", "WebProfiles.DAT", "DBCustom", "", "", true, "MasterEditError", true},
    {"tblWebSettings", "WebSettings.DAT", "DBCustom", "", "", true, "MasterEditError", true},
    {"QIncTravelling", "TableCode.DAT", "DBCustom", "idx_TableCodeLongDesc", "ParentCode = 900", true, "", true},
    {"QIncTransportMode", "TableCode.DAT", "DBCustom", "idx_TableCodeLongDesc", "ParentCode = 901", true, "", true},
    {"QIncRTW", "TableCode.DAT", "DBCustom", "idx_TableCodeLongDesc", "ParentCode = 902", true, "", true},
    {"QIncRTWStatus", "TableCode.DAT", "DBCustom", "idx_TableCodeLongDesc", "ParentCode = 903", true, "", true},
    {"QIncCompensationStatus", "TableCode.DAT", "DBCustom", "idx_TableCodeLongDesc", "ParentCode = 904", true, "",
     true},
    {"QIncCat", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 855", true, "", false},
    {"QIncCat2", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 860", true, "", false},
    {"QIncCat3", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 861", true, "", false},
    {"QIncCat4", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 862", true, "", false},
    {"QIncCat5", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 863", true, "", false},
    {"QIncCat6", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 892", true, "", false},
    {"QIncCat7", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 893", true, "", false},
    {"QIncCat8", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 894", true, "", false},
    {"QIncCat9", "TableCode.DAT", "DBCommon", "idx_TableCodeLongDesc", "ParentCode = 895", true, "", false},
    {"tblSettings", "PLSetting.DAT", "DBCustom", "", "", false, "", false},
    {"memStaff", "", "", "", "", false, "", false},
    {"memPosition", "", "", "", "", false, "", false},
    {"memArea", "", "", "", "", false, "", false},
    {"memLocation", "", "", "", "", false, "", false},
    {"memAddress", "memAddress", "Memory", "", "", false, "", true},
    {"memPhone", "memPhone", "Memory", "", "", false, "", true},
    {"memQuestion", "", "", "", "", false, "", false},
    {"qryQuestionCount", "", "DBCustom", "", "", false, "", false},
    {"qryMandatoryQuestionCheck", "", "DBCustom", "", "", false, "", false},
    {"qryQuestionList", "", "DBCustom", "", "", false, "", false},
    {"qryQuestions", "", "DBCustom", "", "", false, "", false},
};

// A null pointer gives a null QString, and Qt compares that as equal to an empty one. A
// declaration member that was never set therefore matches the "" of the expected row.
QString text(const char *value)
{
    return QString::fromLatin1(value);
}

} // namespace

// Qt Test runs initTestCase() once, but init() and cleanup() around each test function, and around
// each data row of the tests that have a _data() function. Each run therefore starts on a new
// fixture and new modules, and no test may count on rows left by another. State kept outside these
// objects, such as AppState, is not rebuilt and has to be put right by hand.
class TestCustomTables1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void inventory();
    void creationOpensNothing();
    void everyHandlerBoundOrPending();
    void inoculationWorkRunsTheRecordWindowsPostRules();
    void workCursorDatesKeepTheirOrder();

    void newStaffWorkRowGetsCodeContactAndDefaults();
    void newStaffWorkRowWithoutKeyOrContactIsCancelled_data();
    void newStaffWorkRowWithoutKeyOrContactIsCancelled();
    void flatPhoneAddsOnePhoneRowOnce();
    void existingPhoneRowIsLeftAlone();
    void richTextKeepsItsPlainCopy();

    void tabKeysComeFromTheRecordWindows_data();
    void tabKeysComeFromTheRecordWindows();
    void leaveAndAccrualKeysFromTheirCounters();
    void facilitatorGivesTheEducationRowItsCompany();
    void accrualTypeAndPayrollKey();
    void userAccessNames();

    void questionsExist();
    void mandatoryQuestionCheck_data();
    void mandatoryQuestionCheck();
    void openQuestionsJoinsTheRecordsAnswers();

private:
    int rowCount(const QString &table, const QString &filter);
    qint64 addQuestion(const QString &question, bool mandatory, int sort, int form = 2, int tab = 1);

    // The members are declared in the order they depend on each other. C++ destroys them in
    // reverse, which is the same order cleanup() uses, so teardown stays right even where
    // cleanup() has not run.
    std::unique_ptr<HrFixture> m_fixture;
    // The session the DBCustom tables are reached through. The fixture's data object creates it,
    // but this class owns it and must keep it alive while a module uses it.
    std::unique_ptr<Session> m_customSession;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<CustomStandIn> m_custom;
    std::unique_ptr<TCustomTables1> m_module;
};

void TestCustomTables1::init()
{
    m_fixture = std::make_unique<HrFixture>();
    // Both databases need their tables, as the inventory holds components on DBCommon and on
    // DBCustom.
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    // The session name must be the one the modules use, since the inventory test expects the
    // DBCustom tables to report sesDBCustom. The database is opened at once, before any module is
    // made.
    m_customSession = m_fixture->data().newSession(QStringLiteral("sesDBCustom"));
    // On PostgreSQL there is no folder to point at, so the path is empty; otherwise the database
    // opens on the fixture's data folder.
    m_customSession->addDatabase(QStringLiteral("DBCustom"),
                                 m_fixture->data().isPostgres() ? QString() : m_fixture->data().folder())
        ->open();
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<CustomStandIn>();
    // Set before the module exists, as new records take their company from it: the new-employee
    // test expects Acme both in the contact row and in the staff row.
    ShareState::instance().RegisteredCompanyCode = HrFixture::Acme;
    // The neighbours are passed as raw pointers while the unique_ptr members keep ownership, so
    // both must stay alive for as long as m_module does.
    TCustomTables1::Neighbours neighbours;
    neighbours.common = m_common.get();
    neighbours.custom = m_custom.get();
    m_module = std::make_unique<TCustomTables1>(neighbours);
}

void TestCustomTables1::cleanup()
{
    m_module.reset();
    m_custom.reset();
    m_common.reset();
    m_customSession.reset();
    m_fixture.reset();
    // The routines are shared by the whole process, and some tests install lambdas that capture
    // local variables by reference. Left in place, such a lambda would be called after its test
    // function has returned.
    MainWindowServices::recordRoutines() = {};
    // Several tests require LastError to be empty at their end, so an error recorded by one test
    // must not reach the next.
    TovrinCommon::LastError.clear();
}

// Compares the module with the Inventory array in both directions: first the full list of names,
// so that an extra, missing or moved component fails, then the properties of each component by
// name.
void TestCustomTables1::inventory()
{
    QStringList names;
    for (const DataSet *component : m_module->components())
        names << component->name();
    QStringList expectedNames;
    for (const Expected &expected : Inventory)
        expectedNames << text(expected.name);
    // Comparing the complete lists also guarantees that each lookup by name in the loop below
    // finds its component.
    QCOMPARE(names, expectedNames);

    for (const Expected &expected : Inventory) {
        const QString name = text(expected.name);
        DataSet &component = m_module->dataSet(name);
        // Handler names such as SplashUpdate are read from the declaration, not from the live
        // dataset. The test thus covers what was declared, while unboundHandlers() covers what was
        // connected.
        const ComponentDecl *decl = m_module->declarationOf(&component);
        QVERIFY(decl);
        QCOMPARE(m_module->databaseOf(&component), text(expected.database));
        QCOMPARE(text(decl->beforeOpen), QString(expected.splash ? "SplashUpdate" : ""));
        QCOMPARE(text(decl->editError), text(expected.editError));
        QCOMPARE(component.filter(), text(expected.filter));
        // Filter text alone does not restrict a dataset; the filtered flag has to be on as well.
        // QIncCat, for example, must have "ParentCode = 855" and be filtered, while FStaffWork
        // must have neither.
        QCOMPARE(component.isFiltered(), !text(expected.filter).isEmpty());
        // Queries and other components that are not a Table fail the cast and skip the table and
        // index checks; their remaining properties have been compared by now.
        if (auto *table = dynamic_cast<Table *>(&component)) {
            QCOMPARE(table->tableName(), text(expected.table));
            QCOMPARE(table->indexName(), text(expected.index));
        }
        // Email and Audit are members of the derived table class, hence the second cast. Audit
        // must be off for every such table, which is why it has no column in the array.
        if (auto *table = dynamic_cast<TtvnDBISAMTable *>(&component)) {
            QVERIFY2(table->Email == expected.email, qPrintable(name));
            QVERIFY2(!table->Audit, qPrintable(name));
        }
    }
    // The dataset events bound by name, beyond BeforeOpen and OnEditError.
    const QMap<QString, QString> events = {
        {"FStaffWork", "AfterOpen=FStaffWorkAfterOpen;BeforeEdit=FStaffWorkBeforeEdit;BeforePost=FStaffWorkBeforePost;"
                       "AfterPost=FStaffWorkAfterPost;OnNewRecord=FStaffWorkNewRecord"},
        {"FStaffEmploymentWork", "BeforeEdit=FStaffEmploymentWorkBeforeEdit;BeforePost=FStaffEmploymentWorkBeforePost;"
                                 "AfterPost=FStaffEmploymentWorkAfterPost;BeforeDelete=FStaffEmploymentWorkBeforeDelete;"
                                 "AfterDelete=FStaffEmploymentWorkAfterDelete"},
        {"FCommitteeWork", "OnCalcFields=FCommitteeWorkCalcFields"},
        {"FMedicalHistoryWork", "OnCalcFields=FMedicalHistoryWorkCalcFields"},
        {"FStaffEducationWork", "OnNewRecord=FStaffEducationWorkNewRecord"},
        {"FStaffSkillWork", "OnNewRecord=FStaffSkillWorkNewRecord"},
        {"FStaffLeaveWork", "OnNewRecord=FStaffLeaveWorkNewRecord"},
        {"FStaffLeaveAccrualWork", "OnNewRecord=FStaffLeaveAccrualWorkNewRecord;BeforePost=FStaffLeaveAccrualWorkBeforePost;"
                                   "AfterPost=FStaffLeaveAccrualWorkAfterPost;OnCalcFields=FStaffLeaveAccrualWorkCalcFields"},
        {"FInoculationWork", "OnNewRecord=FInoculationWorkNewRecord"},
        {"FPositionEducationWork", "OnNewRecord=FPositionEducationWorkNewRecord"},
        {"FPositionSkillWork", "OnNewRecord=FPositionSkillWorkNewRecord"},
        {"TUserAccess", "OnCalcFields=TUserAccessCalcFields"},
    };
    // value() returns an empty string for a component that is not in the map. The loop therefore
    // also proves that the components not listed declare no further events. The comparison is
    // textual, so the order of the events within a declaration counts too.
    for (const DataSet *component : m_module->components())
        QCOMPARE(text(m_module->declarationOf(component)->events), events.value(component->name()));

    // The payroll-link settings are the engine's own table, and the code lists carry their list.
    QVERIFY(!dynamic_cast<TtvnDBISAMTable *>(&m_module->dataSet(QStringLiteral("tblSettings"))));
    // Together with the line above, this pins the class from both sides: a Table, but not the
    // derived class with its Email and Audit members.
    QVERIFY(dynamic_cast<Table *>(&m_module->dataSet(QStringLiteral("tblSettings"))));
    // The tag is the number in the list's filter: "ParentCode = 892" goes with tag 892.
    QCOMPARE(m_module->dataSet(QStringLiteral("QIncCat6")).tag(), 892);
    // The name is written in lower case on purpose, so this also checks that dataSet() finds
    // QIncRTW whatever the case.
    QCOMPARE(m_module->dataSet(QStringLiteral("qincrtw")).tag(), 902);
    // The DBCustom lists read through the product database's session, the others through the common one.
    QCOMPARE(m_module->table(QStringLiteral("QIncRTW")).sessionName(), QStringLiteral("sesDBCustom"));
    // QIncRTW and QIncCat both read a table named TableCode.DAT, but from different databases. A
    // wrong session would read the other database's codes without any difference in the table
    // name.
    QCOMPARE(m_module->table(QStringLiteral("QIncCat")).sessionName(), QStringLiteral("sesDBCommon"));
    QCOMPARE(m_module->dataSet(QStringLiteral("memQuestion")).fieldNames(),
             QStringList({"Question", "Yes", "No", "CheckedByName", "When", "Notes", "CreatedBy", "CreatedByEmployee",
                          "CreatedWhen"}));
    QCOMPARE(m_module->dataSet(QStringLiteral("memArea")).fieldNames(), QStringList({"AreaCode"}));
    // init() has just made this module, so the static accessor has to return it and not one from
    // an earlier test.
    QCOMPARE(TCustomTables1::instance(), m_module.get());
}

// Creating the module must set up fields, calculated fields and hooks without opening a single
// dataset. Tests rely on this: they open only the cursors they need, after their fixture rows are
// in place.
void TestCustomTables1::creationOpensNothing()
{
    for (const DataSet *component : m_module->components())
        QVERIFY2(!component->isActive(), qPrintable(component->name()));
    // Every stored table has its fields, and its '@' fields, before it opens.
    QVERIFY(m_module->dataSet(QStringLiteral("FStaffWork")).hasField(QStringLiteral("PhoneHome")));
    // The field has to exist on the closed table and be marked as calculated. userAccessNames()
    // checks the text it yields.
    QVERIFY(m_module->dataSet(QStringLiteral("TUserAccess")).fieldByName(QStringLiteral("@Name"))->isCalculated());
    QVERIFY(m_module->dataSet(QStringLiteral("FStaffLeaveAccrualWork"))
                .fieldByName(QStringLiteral("LeaveType"))
                ->isCalculated());
    // The creation stamp is the new-record hook of every table-class table.
    QVERIFY(m_module->table(QStringLiteral("FStaffWork")).NewRecordHook);
    QVERIFY(TovrinCommon::LastError.isEmpty());
}

// The custom module binds the twins of its association, tree, pay and area rules when it makes this
// module; the pair is checked whole in tst_edithandlers.
void TestCustomTables1::everyHandlerBoundOrPending()
{
    // Lists the handler names that are declared but have no function bound yet. A name that is
    // missing from the expected list must be bound, as FStaffWorkNewRecord is; binding or
    // declaring another handler means changing the list.
    QStringList unbound = m_module->unboundHandlers();
    // Sorting makes the result independent of declaration order. The sort is case-sensitive, so
    // capitals come before small letters: TreeNameChange stands after TStaffTerminateDateChange
    // because "r" sorts after "S".
    unbound.sort();
    QCOMPARE(unbound, QStringList({"ContactChange", "FStaffEmploymentWorkAfterDelete",
                                   "FStaffEmploymentWorkAfterPost", "FStaffEmploymentWorkBeforeDelete",
                                   "FStaffEmploymentWorkBeforeEdit", "FStaffEmploymentWorkBeforePost",
                                   "FStaffSkillWorkAchieveCurrentChange", "FStaffWorkAfterPost",
                                   "FStaffWorkNameChange", "SetConsiderTypeChange", "SetEmergencyTypeValidate",
                                   "TAreaContactTypeChange", "TAreaContactTypeValidate", "TAreaLocationCodeChange",
                                   "TAreaParentCodeValidate", "TCommitteeParentCodeValidate", "TLocationDateChange",
                                   "TLocationParentCodeValidate", "TPositionStaffContactCodeChange",
                                   "TPositionStaffStartFinishChange", "TStaffBirthDateChange",
                                   "TStaffCompanyCodeChange", "TStaffEmploymentTypeChange", "TStaffHireDateChange",
                                   "TStaffSpouseCodeChange", "TStaffTerminateDateChange", "TreeNameChange",
                                   "TreeParentCodeChange"}));
}

void TestCustomTables1::inoculationWorkRunsTheRecordWindowsPostRules()
{
    TtvnDBISAMTable &staff = m_module->table(QStringLiteral("FStaffWork"));
    staff.open();
    // The staff cursor must stand on an employee before the append, as the new inoculation row is
    // expected to carry that employee's key in both Code and StaffCode.
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    TtvnDBISAMTable &inoculation = m_module->table(QStringLiteral("FInoculationWork"));
    inoculation.open();
    inoculation.append();
    QCOMPARE(inoculation.fieldByName(QStringLiteral("Code"))->asInteger(), HrFixture::StaffBrown);
    QCOMPARE(inoculation.fieldByName(QStringLiteral("StaffCode"))->asInteger(), HrFixture::StaffBrown);
    inoculation.fieldByName(QStringLiteral("Number"))->setAsInteger(1);
    inoculation.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("Tetanus"));
    inoculation.post();
    // The recorded name is that of the work cursor, and it appears once in each list: the custom
    // module's rules ran for this dataset, one time before and one time after the post.
    QCOMPARE(m_custom->multiBeforePost, QStringList({"FInoculationWork"}));
    QCOMPARE(m_custom->multiAfterPost, QStringList({"FInoculationWork"}));
}

// A Ceased date that is not later than the Created date must be refused when the field is set, not
// only when the row is posted. The refusal shows one dialog, clears the passed flag, raises Abort
// and leaves the field null.
void TestCustomTables1::workCursorDatesKeepTheirOrder()
{
    // Set before the date is changed, so the check runs with a known record kind.
    AppState::instance().currentRecordKind = 11;
    TtvnDBISAMTable &locations = m_module->table(QStringLiteral("FLocationWork"));
    locations.open();
    QVERIFY(locations.locate(QStringLiteral("Code"), HrFixture::Factory));
    locations.edit();
    // Drops any dialogs recorded so far, so that the count of one below belongs to the refused
    // date alone.
    m_fixture->ui.dialogs.clear();
    QVERIFY_THROWS_EXCEPTION(Engine::Abort,
                             locations.fieldByName(QStringLiteral("Ceased"))->setAsDate(QDate(2009, 6, 1)));
    QVERIFY(locations.fieldByName(QStringLiteral("Ceased"))->isNull());
    QVERIFY(!AppState::instance().dateValidationPassed);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    // value(1) is the second line of the dialog. If there is no such line it gives an empty
    // string, and the comparison fails instead of the program stopping on an index out of range.
    QCOMPARE(m_fixture->ui.dialogs.first().lines.value(1), QStringLiteral("(C47) Ceased Date must be later than Created Date"));
    locations.cancel();
    // The flag lives in the shared AppState, which cleanup() does not reset, so the refusal is
    // undone here for the tests that follow.
    AppState::instance().dateValidationPassed = true;
}

// Counts through a cursor of its own, so the position and filter of the module's cursors stay
// untouched. What it sees is stored rows, not a row still being edited. An empty filter is passed
// to count the whole table.
int TestCustomTables1::rowCount(const QString &table, const QString &filter)
{
    auto cursor = m_fixture->newCursor(table);
    cursor->setFilter(filter);
    cursor->setFiltered(true);
    return cursor->recordCount();
}

// Sets up one checklist question and returns its Code. addRow() is not given a Code, so the key is
// looked up by the question text afterwards; each question in a test therefore needs its own text.
// The result is 0 if the lookup returns nothing.
qint64 TestCustomTables1::addQuestion(const QString &question, bool mandatory, int sort, int form, int tab)
{
    m_fixture->addRow(QStringLiteral("QuestionSetup"), {{"FormCode", form},
                                                        {"TabCode", tab},
                                                        {"Question", question},
                                                        {"ShowYesNo", true},
                                                        {"Mandatory", mandatory},
                                                        {"Sort", sort}});
    auto cursor = m_fixture->newCursor(QStringLiteral("QuestionSetup"));
    return cursor->lookup(QStringLiteral("Question"), {question}, QStringLiteral("Code")).value(0).toLongLong();
}

// Appending an employee does more than start a row: it draws a key, creates and stores a contact,
// and fills the defaults. The contact is already read back from the table while the staff row is
// still in Insert state.
void TestCustomTables1::newStaffWorkRowGetsCodeContactAndDefaults()
{
    TtvnDBISAMTable &staff = m_module->table(QStringLiteral("FStaffWork"));
    staff.open();
    staff.append();
    QCOMPARE(staff.state(), DataSetState::Insert);
    QCOMPARE(staff.fieldByName(QStringLiteral("Code"))->asInteger(), qint64(1101)); // counter 301 was at 1100
    const qint64 contact = staff.fieldByName(QStringLiteral("ContactCode"))->asInteger();
    QCOMPARE(contact, qint64(3101)); // counter 13 was at 3100
    QCOMPARE(m_fixture->stored(QStringLiteral("Contact"), contact, QStringLiteral("Type")).toString(),
             QStringLiteral("HRStaff"));
    QCOMPARE(m_fixture->stored(QStringLiteral("Contact"), contact, QStringLiteral("CompanyCode")).toLongLong(),
             HrFixture::Acme);
    // The staff contacts follow the new contact.
    DataSet &contactStaff = m_custom->dataSet(QStringLiteral("FContactStaff"));
    // The test never opens this dataset itself. Making the new employee has to open it and place
    // it on the contact just created.
    QVERIFY(contactStaff.isActive());
    QCOMPARE(contactStaff.fieldByName(QStringLiteral("Code"))->asInteger(), contact);

    const QList<QPair<const char *, QVariant>> defaults = {
        {"HireDate", HrFixture::now().date()}, {"PositionCount", 0},  {"ReHire", false},
        {"TerminateProcessed", false},         {"TerminateFlag", false}, {"SmokerFlag", false},
        {"SetAddress1", 101},                  {"SetAddress2", 100},  {"SetPhone1", 106},
        {"SetPhone2", 105},                    {"CompanyCode", HrFixture::Acme}, {"SecurityLevel", 100},
    };
    // Compares the variants themselves, so a default left null fails even where 0 or false is
    // expected. The field name is the failure message, which tells the rows of the list apart.
    for (const auto &[field, value] : defaults)
        QVERIFY2(staff.fieldByName(QLatin1String(field))->value() == value, field);
    // The record window's own defaults are not the work cursor's.
    QVERIFY(staff.fieldByName(QStringLiteral("payAustralianResident"))->isNull());

    staff.fieldByName(QStringLiteral("Surname"))->setAsString(QStringLiteral("Tran"));
    staff.post();
    // Reads the stored row by the key drawn at the append, which shows that the post kept both
    // that key and the link to the contact.
    QCOMPARE(m_fixture->stored(QStringLiteral("Staff"), 1101, QStringLiteral("ContactCode")).toLongLong(), contact);
}

// Each row names the counter record to remove. The two cases differ in what could be left behind:
// without the staff counter a contact key can still be drawn, so a contact might remain with no
// employee.
void TestCustomTables1::newStaffWorkRowWithoutKeyOrContactIsCancelled_data()
{
    QTest::addColumn<int>("missingCounter");
    QTest::newRow("no contact counter") << 13;
    QTest::newRow("no staff counter") << 301;
}

void TestCustomTables1::newStaffWorkRowWithoutKeyOrContactIsCancelled()
{
    QFETCH(int, missingCounter);
    TtvnDBISAMTable &codes = m_fixture->table(QStringLiteral("TableCode"));
    QVERIFY(codes.locate(QStringLiteral("Code"), missingCounter));
    codes.deleteRecord();
    // The counter was deleted through the fixture's cursor. The common module has its own cursor
    // on the table and is refreshed so that it no longer sees the deleted row.
    m_common->dataSet(QStringLiteral("TcomTableCode")).refresh();
    const int contacts = rowCount(QStringLiteral("Contact"), QString());

    TtvnDBISAMTable &staff = m_module->table(QStringLiteral("FStaffWork"));
    staff.open();
    const int employees = staff.recordCount();
    staff.append();
    // append() returns without an exception, but the row has been cancelled: the cursor is back in
    // Browse state. Code that appends here must look at the state before it sets fields.
    QCOMPARE(staff.state(), DataSetState::Browse);
    QCOMPARE(staff.recordCount(), employees);
    // Neither table may have gained a row, whichever counter is missing. Both counts are read from
    // the stored tables through fresh cursors.
    QCOMPARE(rowCount(QStringLiteral("Contact"), QString()), contacts);
    QCOMPARE(rowCount(QStringLiteral("Staff"), QString()), employees);
}

// A phone typed into a flat staff column becomes a row in the contact's phone set when the
// employee is posted, but only if the set has no row of that type. Later changes to the flat
// column do not reach the existing row.
void TestCustomTables1::flatPhoneAddsOnePhoneRowOnce()
{
    TtvnDBISAMTable &staff = m_module->table(QStringLiteral("FStaffWork"));
    staff.open();
    staff.append();
    const qint64 contact = staff.fieldByName(QStringLiteral("ContactCode"))->asInteger();
    // A contact points to its phones by PhoneCode. The rows of one set share that value as their
    // Code and differ by Type, so Code and Type together select one phone.
    const qint64 phoneSet = m_fixture->stored(QStringLiteral("Contact"), contact, QStringLiteral("PhoneCode")).toLongLong();
    QVERIFY(phoneSet > 0);
    const QString ofSet = QStringLiteral("Code = %1").arg(phoneSet);
    // The set has its number from the append on, but no rows until a post finds text in a phone
    // column.
    QCOMPARE(rowCount(QStringLiteral("Phone"), ofSet), 0);

    staff.fieldByName(QStringLiteral("Surname"))->setAsString(QStringLiteral("Tran"));
    staff.fieldByName(QStringLiteral("PhoneHome"))->setAsString(QStringLiteral("03 9555 1234"));
    staff.post();
    QCOMPARE(rowCount(QStringLiteral("Phone"), ofSet), 1);
    auto phones = m_fixture->newCursor(QStringLiteral("Phone"));
    // Type 106 is the home phone, the same value the new row gets by default in SetPhone1; the
    // mobile below uses 107.
    QVERIFY(phones->locate(QStringLiteral("Code;Type"), {phoneSet, 106}));
    QCOMPARE(phones->fieldByName(QStringLiteral("PhoneMemo"))->asString(), QStringLiteral("03 9555 1234"));
    QCOMPARE(phones->fieldByName(QStringLiteral("ParentFlag"))->asBoolean(), true);

    // A second post adds nothing for the home phone; a mobile text added meanwhile gets its row.
    staff.edit();
    // Changed on purpose: the flat column now ends in 9999, while the phone row must still end in
    // 1234 at the end of the test.
    staff.fieldByName(QStringLiteral("PhoneHome"))->setAsString(QStringLiteral("03 9555 9999"));
    staff.fieldByName(QStringLiteral("PhoneMobile"))->setAsString(QStringLiteral("0400 555 000"));
    staff.post();
    QCOMPARE(rowCount(QStringLiteral("Phone"), ofSet + QStringLiteral(" and Type = 106")), 1);
    QCOMPARE(rowCount(QStringLiteral("Phone"), ofSet + QStringLiteral(" and Type = 107")), 1);
    // This cursor was opened before the second post, so it is refreshed before its row is read
    // again.
    phones->refresh();
    QVERIFY(phones->locate(QStringLiteral("Code;Type"), {phoneSet, 106}));
    QCOMPARE(phones->fieldByName(QStringLiteral("PhoneMemo"))->asString(), QStringLiteral("03 9555 1234"));
}

void TestCustomTables1::existingPhoneRowIsLeftAlone()
{
    // Smith's phone set (8001) has a home phone already.
    TtvnDBISAMTable &staff = m_module->table(QStringLiteral("FStaffWork"));
    staff.open();
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    staff.edit();
    staff.fieldByName(QStringLiteral("PhoneHome"))->setAsString(QStringLiteral("03 9555 0001"));
    staff.post();
    // The set holds two rows, and it must still hold two after the post: the new text in PhoneHome
    // adds no third row.
    QCOMPARE(rowCount(QStringLiteral("Phone"), QStringLiteral("Code = 8001")), 2);
    auto phones = m_fixture->newCursor(QStringLiteral("Phone"));
    QVERIFY(phones->locate(QStringLiteral("Code;Type"), {8001, 106}));
    // The existing row keeps its number in Number, and PhoneMemo stays null. A post that wrote to
    // the row instead of leaving it alone would show in one of the two.
    QCOMPARE(phones->fieldByName(QStringLiteral("Number"))->asString(), QStringLiteral("0400 100 001"));
    QVERIFY(phones->fieldByName(QStringLiteral("PhoneMemo"))->isNull());
}

// The plain copy must follow as soon as the rich text is set, without a post. It has to hold the
// readable words and none of the RTF control words.
void TestCustomTables1::richTextKeepsItsPlainCopy()
{
    TtvnDBISAMTable &staff = m_module->table(QStringLiteral("FStaffWork"));
    staff.open();
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffNguyen));
    staff.edit();
    staff.fieldByName(QStringLiteral("MedicalNotes"))->setAsString(QStringLiteral("{\\rtf1\\ansi Peanut allergy\\par}"));
    QVERIFY(staff.fieldByName(QStringLiteral("MedicalNotesPlain"))->asString().contains(QStringLiteral("Peanut allergy")));
    QVERIFY(!staff.fieldByName(QStringLiteral("MedicalNotesPlain"))->asString().contains(QStringLiteral("rtf1")));
    staff.cancel();
}

// Gives, for each work cursor, the record kind and tab number that must be passed on when it asks
// for a new key.
void TestCustomTables1::tabKeysComeFromTheRecordWindows_data()
{
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::newRow("education") << "FStaffEducationWork" << 3 << 1;
    QTest::newRow("skill") << "FStaffSkillWork" << 3 << 5;
    QTest::newRow("position education") << "FPositionEducationWork" << 12 << 2;
    QTest::newRow("position skill") << "FPositionSkillWork" << 12 << 3;
}

void TestCustomTables1::tabKeysComeFromTheRecordWindows()
{
    QFETCH(QString, cursor);
    QFETCH(int, kind);
    QFETCH(int, tab);
    // Records each call with all its arguments; the child dataset is reduced to whether it was
    // null.
    QList<QVariantList> calls;
    MainWindowServices::recordRoutines().NewSubRecord = [&calls](int k, DataSet *child, bool postNow, qint64 parent,
                                                                 int t) {
        calls.append({k, child == nullptr, postNow, parent, t});
        // The key is built from the arguments so that each data row expects a different one: 7031
        // for education, 7035 for skill, 7122 for position education and 7123 for position skill.
        // A key drawn with the wrong kind or tab shows up in Code.
        return qint64(7000 + k * 10 + t);
    };
    TtvnDBISAMTable &work = m_module->table(cursor);
    work.open();
    work.append();
    // Exactly one call is allowed, with no child dataset, no immediate post and parent 0. The work
    // cursor only takes the key and fills its own row.
    QCOMPARE(calls, QList<QVariantList>({{kind, true, false, 0, tab}}));
    QCOMPARE(work.fieldByName(QStringLiteral("Code"))->asInteger(), qint64(7000 + kind * 10 + tab));
    work.cancel();
}

// Here the keys come from counter rows in TableCode: the next key is the stored ParameterNumber1
// plus one, so 9000 gives 9001 for leave and 700 gives 701 for an accrual.
void TestCustomTables1::leaveAndAccrualKeysFromTheirCounters()
{
    m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", 365}, {"ParameterNumber1", 9000}});
    m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", 317}, {"ParameterNumber1", 700}});
    // The counter rows were added through the fixture, so the common module's cursor is refreshed
    // before a key is drawn.
    m_common->dataSet(QStringLiteral("TcomTableCode")).refresh();

    TtvnDBISAMTable &leave = m_module->table(QStringLiteral("FStaffLeaveWork"));
    leave.open();
    leave.append();
    QCOMPARE(leave.fieldByName(QStringLiteral("Code"))->asInteger(), qint64(9001));
    leave.cancel();

    TtvnDBISAMTable &accrual = m_module->table(QStringLiteral("FStaffLeaveAccrualWork"));
    accrual.open();
    accrual.append();
    QCOMPARE(accrual.fieldByName(QStringLiteral("Code"))->asInteger(), qint64(701));
    for (const char *balance : {"InitialAccrued", "InitialAccruedHours", "Accrued", "AccruedHours", "ProRata",
                                "ProRataHours", "Total", "TotalHours", "Taken", "TakenHours"}) {
        // Checked apart from the value, so a balance that was never set cannot pass by reading as
        // zero.
        QVERIFY2(!accrual.fieldByName(QLatin1String(balance))->isNull(), balance);
        QCOMPARE(accrual.fieldByName(QLatin1String(balance))->asFloat(), 0.0);
    }
    QCOMPARE(accrual.fieldByName(QStringLiteral("LastUpdateDate"))->asDate(), HrFixture::now().date());
    // Every post dates the row today.
    accrual.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(HrFixture::StaffSmith);
    // An old date is put in first. Without it the stored date could simply be the default set at
    // the append, and the test would not show that the post writes it.
    accrual.fieldByName(QStringLiteral("LastUpdateDate"))->setAsDate(QDate(2020, 1, 1));
    accrual.post();
    QCOMPARE(m_fixture->stored(QStringLiteral("LeaveAccrual"), 701, QStringLiteral("LastUpdateDate")).toDate(),
             HrFixture::now().date());
}

void TestCustomTables1::facilitatorGivesTheEducationRowItsCompany()
{
    m_fixture->addRow(QStringLiteral("Education"), {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}});
    TtvnDBISAMTable &education = m_module->table(QStringLiteral("FStaffEducationWork"));
    education.open();
    QVERIFY(education.locate(QStringLiteral("Code"), 1));
    education.edit();
    // Setting the facilitator fills CompanyCode at once, while the row is still in edit: the
    // contact Jones gives the company Bolt.
    education.fieldByName(QStringLiteral("FacilitatorCode"))->setAsInteger(HrFixture::ContactJones);
    QCOMPARE(education.fieldByName(QStringLiteral("CompanyCode"))->asInteger(), HrFixture::Bolt);
    // A code that is no contact leaves the company as it was.
    education.fieldByName(QStringLiteral("FacilitatorCode"))->setAsInteger(9999);
    // 9999 matches no contact, so the lookup finds nothing and the earlier company must survive
    // instead of being cleared.
    QCOMPARE(education.fieldByName(QStringLiteral("CompanyCode"))->asInteger(), HrFixture::Bolt);
    education.post();
    QCOMPARE(m_fixture->stored(QStringLiteral("Education"), 1, QStringLiteral("CompanyCode")).toLongLong(),
             HrFixture::Bolt);
}

// Both calculated fields of an accrual row are tested: LeaveType depends on the row's leave code,
// PayrollKey on its employee. The second accrual has no leave code, which shows that one field can
// be null while the other is filled.
void TestCustomTables1::accrualTypeAndPayrollKey()
{
    TtvnDBISAMTable &fixtureStaff = m_fixture->table(QStringLiteral("Staff"));
    QVERIFY(fixtureStaff.locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    fixtureStaff.edit();
    fixtureStaff.fieldByName(QStringLiteral("PayrollKey"))->setAsString(QStringLiteral("P1001"));
    fixtureStaff.post();
    m_fixture->addRow(QStringLiteral("LeaveAccrual"),
                      {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}, {"LeaveCode", HrFixture::AnnualLeave}});
    m_fixture->addRow(QStringLiteral("LeaveAccrual"), {{"Code", 2}, {"StaffCode", HrFixture::StaffSmith}});

    TtvnDBISAMTable &staff = m_module->table(QStringLiteral("FStaffWork"));
    staff.open();
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    TtvnDBISAMTable &accrual = m_module->table(QStringLiteral("FStaffLeaveAccrualWork"));
    accrual.open();
    QVERIFY(accrual.locate(QStringLiteral("Code"), 1));
    QCOMPARE(accrual.fieldByName(QStringLiteral("LeaveType"))->asString(), QStringLiteral("Annual Leave"));
    QCOMPARE(accrual.fieldByName(QStringLiteral("PayrollKey"))->asString(), QStringLiteral("P1001"));
    QVERIFY(accrual.locate(QStringLiteral("Code"), 2));
    QVERIFY(accrual.fieldByName(QStringLiteral("LeaveType"))->isNull());
    QCOMPARE(accrual.fieldByName(QStringLiteral("PayrollKey"))->asString(), QStringLiteral("P1001"));

    // Nothing is calculated while the program starts.
    accrual.close();
    AppState::instance().starting = true;
    accrual.open();
    QVERIFY(accrual.locate(QStringLiteral("Code"), 1));
    QVERIFY(accrual.fieldByName(QStringLiteral("LeaveType"))->isNull());
    // The flag belongs to the whole process, so it is put back for the tests that follow.
    AppState::instance().starting = false;
}

// Checks the calculated @Name for four pairs of key type and key. Types 1 and 2 give the record's
// name with its parent in brackets; type 3 gives nothing even for key 11, which does exist under
// type 1, and key 99 of type 1 gives nothing because no record is found.
void TestCustomTables1::userAccessNames()
{
    m_fixture->addRow(QStringLiteral("UserAccess"), {{"UserCode", "JBROWN"}, {"Key", HrFixture::Factory}, {"KeyType", 3}});
    m_fixture->addRow(QStringLiteral("UserAccess"), {{"UserCode", "JBROWN"}, {"Key", 99}, {"KeyType", 1}});
    TtvnDBISAMTable &access = m_module->table(QStringLiteral("TUserAccess"));
    access.open();
    // Keyed by "type/key", so the result does not depend on row order. Two of the expected
    // entries, 1/11 and 2/31, are not added here and come from the fixture.
    QMap<QString, QString> names;
    for (access.first(); !access.eof(); access.next())
        names.insert(QStringLiteral("%1/%2").arg(access.fieldByName(QStringLiteral("KeyType"))->asInteger())
                         .arg(access.fieldByName(QStringLiteral("Key"))->asInteger()),
                     access.fieldByName(QStringLiteral("@Name"))->asString());
    const QMap<QString, QString> expected = {{"1/11", "Factory (Head Office)"},
                                             {"2/31", "Workshop (Plant)"},
                                             {"3/11", ""},
                                             {"1/99", ""}};
    QCOMPARE(names, expected);
}

void TestCustomTables1::questionsExist()
{
    // Uses the defaults of addQuestion(), form 2 and tab 1. The three checks below show that form
    // and tab must both match.
    addQuestion(QStringLiteral("Induction done?"), true, 1);
    QVERIFY(m_module->QuestionsExist(2, 1));
    QVERIFY(!m_module->QuestionsExist(2, 2));
    QVERIFY(!m_module->QuestionsExist(3, 1));
    // The counting query has to be closed again when the call returns, which is also what lets the
    // next call count anew.
    QVERIFY(!m_module->dataSet(QStringLiteral("qryQuestionCount")).isActive());
    // Each call counts afresh: a question set up since the last call counts.
    addQuestion(QStringLiteral("Keys handed back?"), false, 1, 2, 2);
    QVERIFY(m_module->QuestionsExist(2, 2));
    QVERIFY(TovrinCommon::LastError.isEmpty());
}

// An invalid QVariant leaves the column null. The rows show that a Yes or a No both count as an
// answer, that a row with neither does not, and that an answer counts only for the record it was
// given for.
void TestCustomTables1::mandatoryQuestionCheck_data()
{
    // The mandatory question's answer row: the record it is for (0: none), Yes and No.
    QTest::addColumn<qint64>("answerKey");
    QTest::addColumn<QVariant>("yes");
    QTest::addColumn<QVariant>("no");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no answer") << qint64(0) << QVariant() << QVariant() << true;
    QTest::newRow("answered yes") << HrFixture::StaffSmith << QVariant(true) << QVariant() << false;
    QTest::newRow("answered no") << HrFixture::StaffSmith << QVariant() << QVariant(true) << false;
    QTest::newRow("answer row left blank") << HrFixture::StaffSmith << QVariant() << QVariant() << true;
    QTest::newRow("answered for another record") << HrFixture::StaffBrown << QVariant(true) << QVariant() << true;
}

// The checklist must open only if a mandatory question has no answer for this record. The optional
// question is unanswered in every data row, so the rows that expect nothing to open also prove
// that optional questions are passed over.
void TestCustomTables1::mandatoryQuestionCheck()
{
    QFETCH(qint64, answerKey);
    QFETCH(QVariant, yes);
    QFETCH(QVariant, no);
    QFETCH(bool, shown);
    const qint64 mandatory = addQuestion(QStringLiteral("Induction done?"), true, 1);
    addQuestion(QStringLiteral("Locker issued?"), false, 2); // optional, never answered
    // With key 0 no answer row is stored at all, which differs from the row that exists but has
    // neither Yes nor No.
    if (answerKey != 0)
        m_fixture->addRow(QStringLiteral("Questions"),
                          {{"Key", answerKey}, {"QuestionCode", mandatory}, {"Yes", yes}, {"No", no}});
    QList<QVariantList> opened;
    MainWindowServices::recordRoutines().ShowChecklist = [&opened](int form, int tab, qint64 key) {
        opened.append({form, tab, key});
    };
    m_module->MandatoryQuestionCheck(2, 1, HrFixture::StaffSmith);
    // Either one call with the same form, tab and key that were passed to the check, or none.
    QCOMPARE(opened, shown ? QList<QVariantList>({{2, 1, HrFixture::StaffSmith}}) : QList<QVariantList>());
    QVERIFY(TovrinCommon::LastError.isEmpty());
}

// The list must hold each question of the form and tab once, in Sort order, with this record's
// answer beside it where there is one.
void TestCustomTables1::openQuestionsJoinsTheRecordsAnswers()
{
    // Created first but with Sort 2, so it must come second; the order of creation would give the
    // opposite result.
    const qint64 induction = addQuestion(QStringLiteral("Induction done?"), true, 2);
    addQuestion(QStringLiteral("Locker issued?"), false, 1);
    addQuestion(QStringLiteral("Other tab"), false, 1, 2, 3);
    m_fixture->addRow(QStringLiteral("Questions"), {{"Key", HrFixture::StaffSmith},
                                                    {"QuestionCode", induction},
                                                    {"Yes", true},
                                                    {"CheckedBy", HrFixture::ContactBrown},
                                                    {"Notes", "Signed off"}});
    // Another employee's answer to the same question. If the join did not restrict answers to the
    // requested key, the question would appear twice and the count of two below would fail.
    m_fixture->addRow(QStringLiteral("Questions"),
                      {{"Key", HrFixture::StaffNguyen}, {"QuestionCode", induction}, {"No", true}});
    m_module->OpenQuestions(2, 1, HrFixture::StaffSmith);
    DataSet &questions = m_module->dataSet(QStringLiteral("qryQuestions"));
    QVERIFY(questions.isActive());
    QCOMPARE(questions.recordCount(), 2);
    questions.first();
    QCOMPARE(questions.fieldByName(QStringLiteral("Question"))->asString(), QStringLiteral("Locker issued?"));
    // An unanswered question still gets its row, with the answer's columns null. A null Code is
    // thus the sign that nothing has been stored for it yet.
    QVERIFY(questions.fieldByName(QStringLiteral("Code"))->isNull());
    questions.next();
    QCOMPARE(questions.fieldByName(QStringLiteral("QuestionCode"))->asInteger(), induction);
    // The answer is Smith's and not the one stored for Nguyen.
    QCOMPARE(questions.fieldByName(QStringLiteral("Key"))->asInteger(), HrFixture::StaffSmith);
    QCOMPARE(questions.fieldByName(QStringLiteral("Yes"))->asBoolean(), true);
    QCOMPARE(questions.fieldByName(QStringLiteral("Mandatory"))->asBoolean(), true);
    QCOMPARE(questions.fieldByName(QStringLiteral("Notes"))->asString(), QStringLiteral("Signed off"));
    // The stored answer holds only the contact's code in CheckedBy; the query turns it into a
    // display name.
    QCOMPARE(questions.fieldByName(QStringLiteral("CheckedByName"))->asString(), QStringLiteral("Brown, Ann Ms"));
}

// Provides a main() that runs the class with a core application and no GUI. The moc file has to be
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCustomTables1)
#include "tst_customtables1.moc"
