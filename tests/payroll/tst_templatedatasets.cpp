/*
 * Reads payroll rows over ODBC into memory data sets shaped by a template, compares them with the
 * HR rows and writes chosen rows back to HR. A test of the live link first adds its template rows
 * with the add helpers, then calls connect, which loads the template and so sees only what was
 * added before it. CreateTemplateDatasets then gives the rows, and ImportTemplateDatasets writes
 * the one on which the cursor stands. Other tests call the rule parsers directly, run the imports
 * of the processes screen or change the payroll key on the employee record. The installed
 * services, the staff rules and the last error are shared by the process, so init and cleanup keep
 * them from carrying over.
 */
#include "HrFixture.h"
#include "OdbcSandbox.h"
#include "ScriptedRecordWindow.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"

#include "payroll/data/DatasetStatement.h"
#include "payroll/data/HRWorkTables.h"
#include "payroll/data/PayrollValues.h"
#include "payroll/data/StaffPayrollRules.h"
#include "payroll/data/TemplateDatasets.h"
#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollLinkServices.h"
#include "payroll/haldrow/HaldrowGateway.h"
#include "processes/processes/PayrollImport.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "shared/SealedSecret.h"
#include "shared/ShareState.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace PayrollData;

namespace {

const QString Company = HrFixture::RegistrationCode;
const QString TemplateId = QStringLiteral("TST1");

// Dictionary ids of the HR fields the test template maps.
enum : int {
    // The other ids count up from here, so FirstName is 9002, OtherNames 9003 and Surname 9004.
    // Rules refer to HR fields by these numbers: the rule for a full name becomes
    // "9002{SPACE}9003{SPACE}9004".
    StaffPayrollKey = 9001,
    StaffFirstName,
    StaffOtherNames,
    StaffSurname,
    StaffHireDate,
    StaffClass,
    AccrualLeaveCode,
    AccrualAccrued,
    AccrualTotal,
    StaffPhoto,
};

// One row of the field dictionary; init also uses field as the alias shown to the user.
struct DictionaryRow
{
    int id;
    const char *table, *field, *type;
};

const DictionaryRow dictionary[] = {
    {StaffPayrollKey, "Staff.DAT", "PayrollKey", "dtString"},
    {StaffFirstName, "Staff.DAT", "FirstName", "dtString"},
    {StaffOtherNames, "Staff.DAT", "OtherNames", "dtString"},
    {StaffSurname, "Staff.DAT", "Surname", "dtString"},
    {StaffHireDate, "Staff.DAT", "HireDate", "dtDate"},
    {StaffClass, "Staff.DAT", "Class", "dtString"},
    {AccrualLeaveCode, "LeaveAccrual.DAT", "LeaveCode", "dtInteger"},
    {AccrualAccrued, "LeaveAccrual.DAT", "Accrued", "dtFloat"},
    {AccrualTotal, "LeaveAccrual.DAT", "Total", "dtFloat"},
    {StaffPhoto, "Staff.DAT", "Photo", "dtBlob"},
};

// Haldrow's procedures over a table of employees by Haldrow id.
class HaldrowRows : public HaldrowGateway
{
public:
    // Keyed by the Haldrow id, which a staff row holds in its LinkingKey.
    QMap<int, Row> employees;
    bool connected() const override { return true; }

protected:
    // Stands in for the remote procedures. The key list gives one row for each id, in ascending
    // order as QMap keeps its keys; the employee procedure takes the id as its first argument.
    // Other procedures give no rows.
    QList<Row> call(const QString &procedure, const QList<Argument> &arguments) override
    {
        if (procedure == RetrieveKeysProcedure) {
            QList<Row> rows;
            for (int id : employees.keys())
                rows << Row{{QStringLiteral("EmployeeId"), id}};
            return rows;
        }
        // An id that is not in the map gives a list with one empty row, not an empty list.
        if (procedure == GetEmployeeProcedure)
            return {employees.value(arguments.first().value.toInt())};
        return {};
    }
};

// The record window's calls, with the lookup lists it was given.
class RecordWindow : public ScriptedRecordWindow
{
public:
    // Notes the call as text, so that it appears among the other recorded calls, and keeps the
    // data set itself so that a test can check which rows were handed over.
    void setLookupList(const QString &control, Engine::DataSet *rows, const QString &keyField,
                       const QStringList &columns) override
    {
        lookupRows = rows;
        calls << QStringLiteral("lookup %1 %2 %3").arg(control, keyField, columns.join(u'|'));
    }
    // Only borrowed: the data set belongs to whoever passed it in.
    Engine::DataSet *lookupRows = nullptr;
};

// Reads a column from first to last row and leaves the cursor at the end. A test that goes on to
// import has to locate its row again afterwards, because the import takes the current row.
QStringList columnValues(Engine::DataSet &table, const QString &column)
{
    QStringList values;
    for (table.first(); !table.eof(); table.next())
        values << table.fieldByName(column)->asString();
    return values;
}

} // namespace

// The add helpers only write rows into the fixture's tables. m_payroll knows nothing of them until
// connect, or a further Template.Load, has read them.
class TestTemplateDatasets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void valuesSplitOverTheirFields_data();
    void valuesSplitOverTheirFields();
    void referenceRulesTranslateCodes();
    void keyColumnIsFoundInAnyCase();

    void payrollRowsBecomeMemoryRows();
    void oneEmployeeKeepsTheStatementsConditions();
    void comparisonKeepsOnlyNewAndChangedEmployees();
    void importWritesTheChosenRow();
    void onePayrollRowGivesSeveralRecords();
    void twoStatementsGiveTheTotal();
    void newLeaveTypeGivesEveryOtherEmployeeARow();
    void failingDetailLeavesNothingOfTheRow();
    void missingDetailNamesItsDataset();
    void addressAndPhoneCopiesAreKeyed();
    void haldrowRowsComeFromItsProcedures();

    void processesAutoRunImportsTheMasterfile();
    void processesManualRunImportsWholeAccrualUnits();

    void payrollKeyListShowsTheTypedEmployeeFields();
    void biographyFollowsThePayrollLink();
    void newPayrollKeyIsCheckedConfirmedAndImported();

private:
    void createPayrollDatabase();
    QSqlDatabase payrollConnection();
    void runOnPayroll(const QStringList &statements);
    void addDataset(const QString &name, const QString &sql, bool employeeSub = true);
    void addRule(const QString &dataset, const QString &payrollField, const QString &hrFields, int keyField = 0,
                 const QVariantMap &more = {});
    void addHRDataset(const QString &dataset, const QString &unit, const QString &component, bool openOnly = false);
    void connect();
    void addEmployeeTemplate();
    void addLeaveTemplate(bool addNew, const QString &dataset = QStringLiteral("LeaveAccruals"));
    Engine::DataSet &showStaff(qint64 code);
    // Stores each value into the field of the staff row of its code.
    void updateStaff(const QString &field, const QList<QPair<QVariant, qint64>> &values);
    QList<QVariantList> select(const QString &sql);
    // The processes screen's data sets: the company's active setting of the test template.
    Engine::Database &processDatasets()
    {
        // Every call adds a setting row, so a test calls this once. The data source is the same
        // one that connect uses.
        m_fixture->addRow("PLSetting", {{"CompanyId", Company}, {"TemplateId", TemplateId}, {"Active", true},
                                        {"DataSource", "PAYTEST"}});
        return *m_fixture->database("DBSecurity");
    }
    PayrollImport::Context importContext()
    {
        return {m_fixture->database("DBCustom"), m_fixture->database("DBCommon"), {}};
    }
    QString stored(qint64 staff, const char *field)
    {
        return m_fixture->stored("Staff", staff, QLatin1String(field)).toString();
    }

    std::unique_ptr<OdbcSandbox> m_odbc;
    QTemporaryDir m_folders;
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
    std::unique_ptr<TPaylinkTables> m_module;
    std::unique_ptr<ScriptedUiServices> m_ui;
    // Installed by pointer as the process-wide payroll services in initTestCase, so it has to live
    // as long as the tests run.
    PayrollLinkServices m_services;
    // Points into m_module. connect sets it, and cleanup clears it before the module goes.
    TPayroll *m_payroll = nullptr;
    // The last display order given out. It runs on across all data sets of a test, so fields and
    // rules keep the order in which they were added.
    int m_ruleOrder = 0;
    QString m_template = TemplateId; // the template the helpers add to
};

void TestTemplateDatasets::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // connect seals the payroll password, so the key file has to be settled before the first test.
    SealedSecret::setDefaultKeyFile(m_folders.filePath(QStringLiteral("HR_Loc.key")));
    m_odbc = std::make_unique<OdbcSandbox>();
    PayrollServices::install(&m_services);
}

void TestTemplateDatasets::init()
{
    m_fixture = std::make_unique<HrFixture>();
    for (const char *database : {"DBCommon", "DBCustom", "DBPayLink"})
        m_fixture->createTables(QLatin1String(database));
    m_fixture->addRow("TableCode", {{"Code", 317}, {"ParameterNumber1", 60000}});
    // The rules name HR fields by dictionary id, so a field has to be listed here before a
    // template can map it.
    for (const DictionaryRow &row : dictionary)
        m_fixture->addRow("rbField", {{"Id", row.id},
                                      {"TableName", row.table},
                                      {"FieldName", row.field},
                                      {"UserAlias", row.field},
                                      {"DataType", row.type}});
    // Tells how accruals belong to employees: LeaveAccrual.StaffCode holds Staff.Code. The payroll
    // itself delivers only its own employee key with an accrual.
    m_fixture->addRow("rbJoin", {{"TableName1", "Staff.DAT"},
                                 {"TableName2", "LeaveAccrual.DAT"},
                                 {"FieldNames1", "Code"},
                                 {"FieldNames2", "StaffCode"}});
    m_fixture->addRow("PLTemplate", {{"Id", TemplateId}, {"Name", "Test payroll"}, {"ProgramId", "testpay"}});
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(m_fixture->locationSettings());
    QVERIFY(m_custom->create());
    m_module = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    QVERIFY(!m_module->openFailed());
    // Ties two staff rows to the payroll's employees E7 and E8. E9 gets no staff row here, which
    // is why the tests see it as new.
    updateStaff("PayrollKey", {{"E7", HrFixture::StaffSmith}, {"E8", HrFixture::StaffBrown}});
    createPayrollDatabase();
    m_ui = std::make_unique<ScriptedUiServices>();
    m_ruleOrder = 0;
    m_template = TemplateId;
    TovrinCommon::LastError.clear();
}

void TestTemplateDatasets::cleanup()
{
    StaffPayrollRules::instance().Reset();
    AppState::instance().currentRecordKind = 0;
    // Cleared first, because the payroll it points to goes with m_module on the next line.
    m_payroll = nullptr;
    m_module.reset();
    m_common->dataSet("TcomCheckKey").close();
    m_custom.reset();
    m_common.reset();
    m_fixture.reset();
    m_ui.reset();
}

// A plain Qt connection that only sets up the payroll tables; the code under test reaches the same
// tables over ODBC. It is opened on first use and then kept by name for the following tests.
QSqlDatabase TestTemplateDatasets::payrollConnection()
{
    const QString name = QStringLiteral("payroll-setup");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    if (TestBackend::isPostgres()) {
        QSqlDatabase db = TestBackend::addServerConnection(TestBackend::serverSettings(), name);
        db.open();
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_folders.filePath(QStringLiteral("payroll.db")));
    db.open();
    return db;
}

void TestTemplateDatasets::runOnPayroll(const QStringList &statements)
{
    QSqlQuery query(payrollConnection());
    for (const QString &statement : statements)
        QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
}

// The same payroll tables on SQLite (through the SQLite ODBC driver) and on the test server
// (through psqlODBC).
void TestTemplateDatasets::createPayrollDatabase()
{
    // The tables stay between tests, so they are dropped first. E7 and E9 meet the employee
    // statement by a = 1, E8 and E9 by b = 2, and E10 by neither. Annual Leave of E8 stands twice
    // in payleavea to give two payroll rows for one HR record, and Parental Leave is in the first
    // accrual table only, so it has no second amount.
    runOnPayroll({"drop table if exists payemp", "drop table if exists payleavea", "drop table if exists payleaveb",
                  "create table payemp (empcode varchar(10), fullname varchar(60), started date, grade varchar(10), "
                  "a integer, b integer)",
                  "insert into payemp values ('E7', 'John Smith', '2015-01-05', 'P', 1, 0), "
                  "('E8', 'Ann Maria Browne', '2015-01-05', 'P', 0, 2), "
                  "('E9', 'Lee Wong', '1899-12-30', 'C', 1, 2), ('E10', 'Not Read', '2015-01-05', 'P', 0, 0)",
                  "create table payleavea (empcode varchar(10), leavetype varchar(30), prorata float)",
                  "create table payleaveb (empcode varchar(10), leavetype varchar(30), accrued float)",
                  "insert into payleavea values ('E7', 'Annual Leave', 1.5), ('E7', 'Sick Leave', 2), "
                  "('E7', 'Parental Leave', 0.5), ('E8', 'Annual Leave', 3), ('E8', 'Annual Leave', 3)",
                  "insert into payleaveb values ('E7', 'Annual Leave', 10), ('E7', 'Sick Leave', 4), "
                  "('E8', 'Annual Leave', 7)"});
    QByteArray dataSource;
    if (TestBackend::isPostgres()) {
        // Both branches describe the database that payrollConnection has just filled, under the
        // name PAYTEST by which connect asks for it.
        const Engine::ServerSettings server = TestBackend::serverSettings();
        dataSource = QStringLiteral("[PAYTEST]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\n"
                                    "Username=%4\nPassword=%5\n")
                         .arg(server.host)
                         .arg(server.port)
                         .arg(server.database, server.user, server.password)
                         .toUtf8();
    } else {
        dataSource = "[PAYTEST]\nDriver=SQLite3\nDatabase=" + m_folders.filePath("payroll.db").toUtf8() + "\n";
    }
    m_odbc->setDataSources(dataSource);
}

// With employeeSub the set is part of the employee import; without it the set stands by itself and
// is listed separately on the processes screen. The row goes to the template in m_template.
void TestTemplateDatasets::addDataset(const QString &name, const QString &sql, bool employeeSub)
{
    m_fixture->addRow("PLProgramDataset", {{"TemplateId", m_template},
                                           {"DatasetName", name},
                                           {"DatasetSql", sql},
                                           {"IsEmployeeSub", employeeSub},
                                           {"UseLinkingKeys", true}});
}

// A payroll field with its rule; keyField: the dictionary row the field identifies.
void TestTemplateDatasets::addRule(const QString &dataset, const QString &payrollField, const QString &hrFields,
                                   int keyField, const QVariantMap &more)
{
    // For a list such as "A,B" the field row takes only "A", while the rule below keeps the whole
    // text. The order number is raised here and used again for the rule, so both rows carry the
    // same one. Without keyField the HRFieldId stays null.
    m_fixture->addRow("PLPayrollField", {{"TemplateId", m_template},
                      {"DatasetName", dataset},
                      {"FieldName", payrollField.section(u',', 0, 0)},
                      {"FieldDescription", payrollField + " text"},
                      {"DisplayOrder", ++m_ruleOrder},
                      {"HRFieldId", keyField ? QVariant(keyField) : QVariant()},
                      {"TableCode", more.value("TableCode", 0)},
                      {"AddNew", more.value("AddNew", false)},
                      {"ReadOnly", more.value("ReadOnly", false)},
                      {"Sorted", more.value("Sorted", false)}});
    // The options come from the map more and fall back to off or 0, while a missing reference rule
    // is stored as null. A Rec above 0 puts the field into a record of its own number.
    m_fixture->addRow("PLRule", {{"TemplateId", m_template},
                                 {"DatasetName", dataset},
                                 {"PayrollFields", payrollField},
                                 {"HRFields", hrFields},
                                 {"DisplayOrder", m_ruleOrder},
                                 {"ReferenceTableRule", more.value("ReferenceTableRule")},
                                 {"IsActive", true},
                                 {"InPayrollKeysList", more.value("InPayrollKeysList", false)},
                                 {"DisplayInProc", true},
                                 {"Rec", more.value("Rec", 0)},
                                 {"Lookup", more.value("Lookup", false)}});
}

// Names the HR cursor for a data set by its module and component. With openOnly the cursor is
// listed as one to open, not as one to write to.
void TestTemplateDatasets::addHRDataset(const QString &dataset, const QString &unit, const QString &component,
                                        bool openOnly)
{
    m_fixture->addRow("PLDelphiDatasets", {{"TemplateId", m_template},
                                           {"DatasetName", dataset},
                                           {"Unit", unit},
                                           {"DelphiTable", component},
                                           {"TableOrder", 1},
                                           {"OpenOnly", openOnly}});
}

void TestTemplateDatasets::connect()
{
    m_payroll = &m_module->Payrolls().Add(Company);
    // Load reads the template through these functions, so they have to be set before it is called.
    m_payroll->Template.DBFunctions = &m_module->DBFunctions();
    m_payroll->Template.Load(TemplateId);
    // The password is passed in sealed form, made with the key file chosen in initTestCase.
    m_payroll->Connect("pay", SealedSecret::seal("secret"), "PAYTEST", TemplateId, true, false, false);
    // When the connection fails, the first dialog shown usually holds the reason, so its text
    // becomes the failure message.
    QVERIFY2(m_payroll->Active, qPrintable(m_ui->dialogs.isEmpty() ? QString() : m_ui->dialogs.first().text));
}

// The employees with names split over three fields, the hire date and a translated grade.
void TestTemplateDatasets::addEmployeeTemplate()
{
    // The "or" and the ORDER BY are there for a purpose: reading one employee has to add a
    // condition on the key without breaking either.
    addDataset("Employee", "SELECT empcode AS PayrollKey, fullname AS FullName, started AS Started, grade AS Grade "
                           "FROM payemp WHERE a = 1 or b = 2 ORDER BY empcode");
    addRule("Employee", "PayrollKey", QString::number(StaffPayrollKey), StaffPayrollKey);
    // One payroll value feeds three HR fields. "Ann Maria Browne" is split at the blanks into the
    // first name Ann, the other names Maria and the surname Browne.
    addRule("Employee", "FullName",
            QStringLiteral("%1{SPACE}%2{SPACE}%3").arg(StaffFirstName).arg(StaffOtherNames).arg(StaffSurname));
    addRule("Employee", "Started", QString::number(StaffHireDate));
    // The rule turns the payroll's code into the HR text, P into Permanent. The blank after the
    // comma must not become part of the next code.
    addRule("Employee", "Grade", QString::number(StaffClass), 0,
            {{"ReferenceTableRule", "P=Permanent, C=Casual"}});
    // The only cursor of this data set that is not marked as open only.
    addHRDataset("Employee", "CustomTables1", "FStaffWork");
    // What the name rules of the staff rows look at, as the ready-made templates open it.
    for (const char *cursor : {"FStaffPositionWork", "FPositionStaffWork", "FPositionWork"})
        addHRDataset("Employee", "CustomTables1", QLatin1String(cursor), true);
    addHRDataset("Employee", "CustomTables", "FContactStaff", true);
}

// Accruals of two statements: the second gives Accrued, from which Total = Prorata + Accrued.
void TestTemplateDatasets::addLeaveTemplate(bool addNew, const QString &dataset)
{
    // The leave rows come on top of the employee template, so a test can import an employee
    // together with the accruals.
    addEmployeeTemplate();
    // Two statements in one text, separated by a semicolon. Their rows are brought together by
    // payroll key and leave type.
    addDataset(dataset, "select empcode as PayrollKey, leavetype as LeaveType, prorata as Prorata from payleavea;"
                                "select empcode as PayrollKey, leavetype as LeaveType, accrued as Accrued from payleaveb");
    addRule(dataset, "PayrollKey", QString::number(StaffPayrollKey), StaffPayrollKey);
    // The payroll sends the leave type as text, which is looked up in code list 365. addNew
    // decides what happens to an unknown one: it is added to the list, or the import of the row
    // fails.
    addRule(dataset, "LeaveType", QString::number(AccrualLeaveCode), AccrualLeaveCode,
            {{"TableCode", 365}, {"AddNew", addNew}});
    // Neither statement has a column Total. The field is calculated from Prorata and Accrued,
    // which have no rule of their own here.
    addRule(dataset, "Total", QString::number(AccrualTotal));
    addHRDataset(dataset, "CustomTables1", "FStaffWork", true);
    addHRDataset(dataset, "CustomTables1", "FStaffLeaveAccrualWork");
}

// Writes straight to the table, past the staff cursors and their checks. A cursor that is already
// open does not show the change until it is refreshed, as showStaff does.
void TestTemplateDatasets::updateStaff(const QString &field, const QList<QPair<QVariant, qint64>> &values)
{
    Engine::Query update;
    update.setDatabase(m_fixture->database("DBCustom"));
    update.setSql(QStringLiteral("update Staff set %1 = :Value where Code = :Code").arg(field));
    for (const auto &[value, code] : values) {
        update.setParam("Value", value);
        update.setParam("Code", code);
        update.execSql();
    }
}

Engine::DataSet &TestTemplateDatasets::showStaff(qint64 code)
{
    Engine::DataSet &staff = m_custom->dataSet("TStaff");
    if (!staff.isActive())
        staff.open();
    // Needed after updateStaff, or the record shown could still have the old values.
    staff.refresh();
    staff.locate("Code", code);
    return staff;
}

QList<QVariantList> TestTemplateDatasets::select(const QString &sql)
{
    return m_fixture->selectRows(QStringLiteral("DBCustom"), sql);
}

void TestTemplateDatasets::valuesSplitOverTheirFields_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected"); // "-" for a field left unset
    // The words are matched to the fields from both ends: the last field takes the last word and
    // the first field the first.
    QTest::newRow("three words") << "Anna Maria Smith" << QStringList{"Anna", "Maria", "Smith"};
    // With fewer words than fields, the middle field stays unset and the surname is still found at
    // the end.
    QTest::newRow("two words") << "Anna Smith" << QStringList{"Anna", "-", "Smith"};
    QTest::newRow("one word") << "Smith" << QStringList{"Smith", "-", "-"};
    // Words beyond the number of fields go to the first field: Smith and Jo fill the last two, and
    // "Anna Maria" remains for the first.
    QTest::newRow("four words") << "Anna Maria Jo Smith" << QStringList{"Anna Maria", "Jo", "Smith"};
}

void TestTemplateDatasets::valuesSplitOverTheirFields()
{
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    // Each entry says whether the field has a memory column and which separator follows it. The
    // last field has none.
    const QList<SplitField> fields{{true, "{SPACE}"}, {true, "{SPACE}"}, {true, {}}};
    QStringList got;
    for (const std::optional<QString> &part : SplitPayrollValue(fields, value))
        got << part.value_or("-");
    QCOMPARE(got, expected);

    // A field without memory column is passed over and leaves the value whole.
    const QList<std::optional<QString>> partial = SplitPayrollValue({{true, "{,}"}, {false, {}}}, "Smith, Anna");
    QCOMPARE(partial.value(0).value_or("-"), QStringLiteral("Smith, Anna"));
    QVERIFY(!partial.value(1));
    // A name in braces stands for a character or for nothing, while other text is the separator
    // itself.
    QCOMPARE(SeparatorText("{TAB}"), QStringLiteral("\t"));
    QCOMPARE(SeparatorText("{None}"), QString());
    QCOMPARE(SeparatorText("/"), QStringLiteral("/"));
}

void TestTemplateDatasets::referenceRulesTranslateCodes()
{
    QCOMPARE(ApplyReferenceRule("W=Weeks,F=Fortnight,M=Months", "M", "here"), QStringLiteral("Months"));
    QCOMPARE(ApplyReferenceRule("W=Weeks, F=Fortnight", "F", "here"), QStringLiteral("Fortnight"));
    // A code that the rule does not list is passed on unchanged.
    QCOMPARE(ApplyReferenceRule("W=Weeks,F=Fortnight", "D", "here"), QStringLiteral("D"));
    // The pair "Fortnight" lacks its equals sign, which makes the rule unreadable. The text in the
    // third argument has to appear in the message, so that the user can find the rule among many.
    try {
        ApplyReferenceRule("W=Weeks,Fortnight", "F", "Template T, dataset D, rule R");
        QFAIL("a pair without \"=\" was taken");
    } catch (const Engine::ConversionError &error) {
        QVERIFY2(error.message().contains("Template T, dataset D, rule R"), qPrintable(error.message()));
    }
    // The three parts are the table, its key columns and the column to take. The blank before
    // Branch is trimmed off.
    QCOMPARE(ParseLookupReference("Staff.DAT;EmpCode, Branch;Code", "here").keyColumns,
             QStringList({"EmpCode", "Branch"}));
    // With only two parts there is no telling the key from the result column, so the text is
    // refused.
    QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, ParseLookupReference("Staff.DAT;Code", "here"));
}

void TestTemplateDatasets::keyColumnIsFoundInAnyCase()
{
    // The expression is what stands before AS, and the name is the alias.
    const PayrollKeyColumn upper = FindPayrollKeyColumn("SELECT e.Code AS PayrollKey, e.Name FROM Emp e");
    QCOMPARE(upper.expression, QStringLiteral("e.Code"));
    QCOMPARE(upper.name, QStringLiteral("PayrollKey"));
    // Without an alias the column itself may be the key, and the table prefix is left out of its
    // name.
    QCOMPARE(FindPayrollKeyColumn("select Name, e.PayrollKey from Emp e").name, QStringLiteral("PayrollKey"));
    QVERIFY(FindPayrollKeyColumn("select Name, Code from Emp").isEmpty());
    try {
        EmployeeStatement("select Name from Emp");
        QFAIL("a statement without key column was narrowed");
    } catch (const Engine::EngineError &error) {
        QCOMPARE(error.message(), QStringLiteral("CreateTemplateDatasets: \"PayrollKey\" field not found"));
    }
    // The statement becomes an inner table and the key condition stays outside. Written behind "a
    // = 1 or b = 2" with "and", the condition would bind to b = 2 alone, and all rows with a = 1
    // would come back for any key. The inner ORDER BY is dropped, and the key is passed as a
    // parameter.
    QCOMPARE(EmployeeStatement("select Code as PayrollKey from Emp where a = 1 or b = 2 order by Code"),
             QStringLiteral("select * from (select Code as PayrollKey from Emp where a = 1 or b = 2) t "
                            "where t.PayrollKey = ?"));
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, EmployeeStatement("select Code as PayrollKey; drop x from Emp"));
}

void TestTemplateDatasets::payrollRowsBecomeMemoryRows()
{
    addEmployeeTemplate();
    connect();
    // The arguments in order, as the tests use them: whether this is the employee import, whether
    // to compare with HR, the name of another data set, the company, one payroll key or none, and
    // the template.
    Engine::DataSet *employees = m_services.CreateTemplateDatasets(true, false, {}, Company, {}, TemplateId);
    QVERIFY(employees);
    QCOMPARE(employees->name(), QStringLiteral("Employee"));
    // E10 is missing because the template's statement asks for a = 1 or b = 2, and it has 0 in
    // both.
    QCOMPARE(columnValues(*employees, "staff_PayrollKey"), QStringList({"E7", "E8", "E9"}));
    QCOMPARE(columnValues(*employees, "staff_FirstName"), QStringList({"John", "Ann", "Lee"}));
    QCOMPARE(columnValues(*employees, "staff_OtherNames"), QStringList({"", "Maria", ""}));
    QCOMPARE(columnValues(*employees, "staff_Surname"), QStringList({"Smith", "Browne", "Wong"}));
    QCOMPARE(columnValues(*employees, "staff_Class"), QStringList({"Permanent", "Permanent", "Casual"}));
    // Without the comparison nothing is looked up in HR, so Smith and Brown are called new as
    // well.
    QCOMPARE(columnValues(*employees, "Action"), QStringList({"New", "New", "New"}));
    const QStringList hired = columnValues(*employees, "staff_HireDate");
    QVERIFY(!hired.at(0).isEmpty());
    QCOMPARE(hired.at(2), QString()); // the old programs' empty date
    // The memory rows carry a counter column of their own, which is not meant for the user's grid.
    QVERIFY(!employees->fieldByName("AutoInc")->isVisible());
    QCOMPARE(employees->fieldByName("staff_Surname")->size(), 300);

    // No connection, or no such dataset: nothing.
    QVERIFY(!m_services.CreateTemplateDatasets(true, false, {}, "NONE", {}, TemplateId));
    QVERIFY(!m_services.CreateTemplateDatasets(false, false, "Missing", Company, {}, TemplateId));
    QVERIFY(m_services.PayrollConnectionActive(Company));
    QVERIFY(!m_services.PayrollConnectionActive("NONE"));
}

void TestTemplateDatasets::oneEmployeeKeepsTheStatementsConditions()
{
    addEmployeeTemplate();
    connect();
    // E10 is outside the statement's own condition, whatever its key.
    for (const auto &[key, expected] : QList<QPair<QString, QStringList>>{{"E8", {"E8"}}, {"E10", {}}, {"e8", {}}}) {
        // The last key differs only in case and finds nothing: the payroll database compares
        // exactly, whereas the import below finds the HR record in any case.
        Engine::DataSet *one = m_services.CreateTemplateDatasets(true, false, {}, Company, key, TemplateId);
        QVERIFY(one);
        QCOMPARE(columnValues(*one, "staff_PayrollKey"), expected);
    }

    // This statement selects no payroll key. That makes it impossible to narrow to one employee,
    // and the call has to say so instead of returning everyone's rows.
    m_fixture->addRow("PLProgramDataset", {{"TemplateId", TemplateId},
                                           {"DatasetName", "NoKey"},
                                           {"DatasetSql", "select fullname from payemp"},
                                           {"IsEmployeeSub", false}});
    try {
        m_services.CreateTemplateDatasets(false, false, "NoKey", Company, "E7", TemplateId);
        QFAIL("a dataset without key column was read for one employee");
    } catch (const Engine::EngineError &error) {
        QCOMPARE(error.message(), QStringLiteral("CreateTemplateDatasets: \"PayrollKey\" field not found"));
    }
}

void TestTemplateDatasets::comparisonKeepsOnlyNewAndChangedEmployees()
{
    addEmployeeTemplate();
    connect();
    Engine::DataSet *employees = m_services.CreateTemplateDatasets(true, true, {}, Company, {}, TemplateId);
    QVERIFY(employees);
    // Smith agrees with HR and is gone; Brown's names differ; Wong is not in HR.
    QCOMPARE(columnValues(*employees, "staff_PayrollKey"), QStringList({"E8", "E9"}));
    QCOMPARE(columnValues(*employees, "Action"), QStringList({"Upd", "New"}));
    // The differing HR fields are listed by name with semicolons between them. Brown's first name
    // agrees and is left out; a new employee has nothing to compare, so the entry is empty.
    QCOMPARE(columnValues(*employees, "Mismatches"), QStringList({"OtherNames;Surname", ""}));
}

void TestTemplateDatasets::importWritesTheChosenRow()
{
    addEmployeeTemplate();
    connect();
    Engine::DataSet *employees = m_services.CreateTemplateDatasets(true, true, {}, Company, {}, TemplateId);
    QVERIFY(employees);
    // Chooses what is imported: only the row under the cursor is written, so E9 stays out of HR
    // here.
    QVERIFY(employees->locate("staff_PayrollKey", "E8"));
    m_services.ImportTemplateDatasets(true, true, Company);
    QCOMPARE(stored(HrFixture::StaffBrown, "Surname"), QStringLiteral("Browne"));
    QCOMPARE(stored(HrFixture::StaffBrown, "OtherNames"), QStringLiteral("Maria"));
    QCOMPARE(stored(HrFixture::StaffBrown, "PayrollKey"), QStringLiteral("E8"));
    // The flag must be down again after an import, whether it succeeded or threw, as the check at
    // the end of this test shows.
    QVERIFY(!PayrollServices::instance().PayrollImporting);

    // The payroll key is matched in any case: the record is edited, not added again.
    updateStaff("PayrollKey", {{"e8", HrFixture::StaffBrown}});
    updateStaff("Surname", {{"Brown", HrFixture::StaffBrown}});
    employees = m_services.CreateTemplateDatasets(true, true, {}, Company, {}, TemplateId);
    // "Upd" for the first row shows that the payroll's E8 was matched with the "e8" just stored in
    // HR.
    QCOMPARE(columnValues(*employees, "Action"), QStringList({"Upd", "New"}));
    QVERIFY(employees->locate("staff_PayrollKey", "E8"));
    m_services.ImportTemplateDatasets(true, true, Company);
    QCOMPARE(stored(HrFixture::StaffBrown, "Surname"), QStringLiteral("Browne"));

    // Outside the employee import an unknown employee is refused.
    QVERIFY(employees->locate("staff_PayrollKey", "E9"));
    try {
        // With false as first argument the row counts as detail of an existing employee. No staff
        // row has the key E9, so there is nothing to attach it to.
        m_services.ImportTemplateDatasets(false, true, Company);
        QFAIL("an unknown employee was imported");
    } catch (const Engine::EngineError &error) {
        QCOMPARE(error.message(), QStringLiteral("No employee with Pay Id of E9 can be found. Entry has not been "
                                                 "added or updated."));
    }
    QVERIFY(!PayrollServices::instance().PayrollImporting);
}

void TestTemplateDatasets::onePayrollRowGivesSeveralRecords()
{
    addDataset("Records", "select empcode as PayrollKey, fullname as C1, grade as C2, started as C3, a as C4 from payemp "
                          "where empcode in ('E7', 'E9') order by empcode", false);
    addRule("Records", "PayrollKey", QString::number(StaffPayrollKey), StaffPayrollKey);
    const int fields[] = {StaffFirstName, StaffOtherNames, StaffHireDate, StaffClass};
    // Each rule gets its own record number, so one payroll row becomes four records, each holding
    // the key and one value. Two employees therefore give eight rows.
    for (int rec = 1; rec <= 4; ++rec)
        addRule("Records", QStringLiteral("C%1").arg(rec), QString::number(fields[rec - 1]), 0, {{"Rec", rec}});
    connect();
    Engine::DataSet *records = m_services.CreateTemplateDatasets(false, false, "Records", Company, {}, TemplateId);
    QVERIFY(records);
    QCOMPARE(columnValues(*records, "staff_PayrollKey"), QStringList({"E7", "E7", "E7", "E7", "E9", "E9", "E9", "E9"}));
    // Record number n of E7 stands at index n - 1 and that of E9 at n + 3, so the first names are
    // at 0 and 4 and the hire dates at 2 and 6.
    QCOMPARE(columnValues(*records, "staff_FirstName"), QStringList({"John Smith", "", "", "", "Lee Wong", "", "", ""}));
    const QStringList hired = columnValues(*records, "staff_HireDate");
    QVERIFY(!hired.at(2).isEmpty());
    QCOMPARE(hired.mid(3), QStringList({"", "", "", "", ""})); // E9's date is the old programs' empty one
    // The fourth column is the number a, which is 1 for E7 and arrives as text in the class field.
    QCOMPARE(columnValues(*records, "staff_Class").at(3), QStringLiteral("1"));

    // The Attache accruals make a record only where its leave type is named.
    Engine::Query program;
    // The program id decides how records are formed, so it is changed in the stored template. The
    // change counts only after the template has been loaded again further down.
    program.setDatabase(m_fixture->database("DBPayLink"));
    program.setSql("update PLTemplate set ProgramId = 'attache7' where Id = :Id");
    program.setParam("Id", TemplateId);
    program.execSql();
    addDataset("LeaveAccruals", "select empcode as PayrollKey, fullname as LeaveType1, grade as LeaveType2, "
                                "'' as LeaveType3 from payemp where empcode = 'E7'", false);
    addRule("LeaveAccruals", "PayrollKey", QString::number(StaffPayrollKey), StaffPayrollKey);
    for (int rec = 1; rec <= 3; ++rec)
        addRule("LeaveAccruals", QStringLiteral("LeaveType%1").arg(rec), QString::number(AccrualLeaveCode), 0,
                {{"Rec", rec}});
    // Brings in the new program id as well as the data set and the rules added since connect.
    m_payroll->Template.Load(TemplateId);
    Engine::DataSet *accruals = m_services.CreateTemplateDatasets(false, false, "LeaveAccruals", Company, {}, TemplateId);
    QVERIFY(accruals);
    // The rules ask for three records, but the third leave type is empty in the payroll, so only
    // two are made.
    QCOMPARE(columnValues(*accruals, "LeaveAccrual_LeaveCode"), QStringList({"John Smith", "P"}));
}

void TestTemplateDatasets::twoStatementsGiveTheTotal()
{
    addLeaveTemplate(false);
    connect();
    Engine::DataSet *accruals = m_services.CreateTemplateDatasets(false, false, "LeaveAccruals", Company, {}, TemplateId);
    QVERIFY(accruals);
    QStringList rows;
    for (accruals->first(); !accruals->eof(); accruals->next())
        rows << accruals->fieldByName("staff_PayrollKey")->asString() + "/"
                    + accruals->fieldByName("LeaveAccrual_LeaveCode")->asString() + "/"
                    + accruals->fieldByName("LeaveAccrual_Total")->asString();
    // The order of the joined rows is not part of what is tested, so they are sorted before the
    // comparison.
    rows.sort();
    // Annual Leave of E7 is 1.5 + 10 = 11.5 and Sick Leave 2 + 4 = 6. Parental Leave has no row in
    // the second statement, so its total stays empty instead of showing half a sum. Each of the
    // two equal rows of E8 gets 3 + 7 = 10.
    QCOMPARE(rows, QStringList({"E7/Annual Leave/11.5", "E7/Parental Leave/", "E7/Sick Leave/6", "E8/Annual Leave/10",
                                "E8/Annual Leave/10"}));
}

void TestTemplateDatasets::newLeaveTypeGivesEveryOtherEmployeeARow()
{
    addLeaveTemplate(true);
    connect();
    Engine::DataSet *employees = m_services.CreateTemplateDatasets(true, false, {}, Company, {}, TemplateId);
    QVERIFY(employees);
    QVERIFY(employees->locate("staff_PayrollKey", "E7"));
    // Writes Smith and, as part of the same import, the accrual rows that belong to his key.
    m_services.ImportTemplateDatasets(true, true, Company);

    const QList<QVariantList> types =
        select("select Code, ParentCode, Protected from TableCode where DescriptionLong = 'Parental Leave'");
    // One entry only, although the new type is used for every employee's row afterwards.
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.first().at(1).toInt(), 365);
    QCOMPARE(types.first().at(2).toString(), QStringLiteral("DMN"));
    const qint64 parental = types.first().at(0).toLongLong();
    QVERIFY(parental > 10100); // drawn from the code-list counter
    const QList<QVariantList> rows = select(QStringLiteral("select StaffCode, Prorata, Total from LeaveAccrual "
                                                           "where LeaveCode = %1 order by StaffCode").arg(parental));
    // Smith's own row comes from the payroll; everyone else gets a zero row.
    QCOMPARE(rows.size(), int(select("select Code from Staff").size()));
    for (const QVariantList &row : rows)
        QCOMPARE(row.at(2).toDouble(), 0.0);
    const QList<QVariantList> smith = select(QStringLiteral("select LeaveCode, Total from LeaveAccrual where "
                                                            "StaffCode = %1 order by LeaveCode").arg(HrFixture::StaffSmith));
    // Annual, sick and parental leave. The new type has its code from the counter and sorts last,
    // so the first two rows are the known types.
    QCOMPARE(smith.size(), 3);
    QCOMPARE(smith.at(0).at(0).toLongLong(), HrFixture::AnnualLeave);
    QCOMPARE(smith.at(0).at(1).toDouble(), 11.5);
    QCOMPARE(smith.at(1).at(0).toLongLong(), HrFixture::SickLeave);
    QCOMPARE(smith.at(1).at(1).toDouble(), 6.0);

    // Two payroll rows of one HR record are written once.
    QVERIFY(employees->locate("staff_PayrollKey", "E8"));
    m_services.ImportTemplateDatasets(true, true, Company);
    QCOMPARE(select(QStringLiteral("select Total from LeaveAccrual where StaffCode = %1 and LeaveCode = %2")
                        .arg(HrFixture::StaffBrown)
                        .arg(HrFixture::AnnualLeave))
                 .size(),
             1);
}

void TestTemplateDatasets::failingDetailLeavesNothingOfTheRow()
{
    addLeaveTemplate(false);
    connect();
    // Makes Smith differ from the payroll, which says Permanent. If the failed import left
    // anything behind, this field would show it.
    updateStaff("Class", {{"Casual", HrFixture::StaffSmith}});
    Engine::DataSet *employees = m_services.CreateTemplateDatasets(true, false, {}, Company, {}, TemplateId);
    QVERIFY(employees);
    QVERIFY(employees->locate("staff_PayrollKey", "E7"));
    try {
        // Parental Leave is not in the HR list and the template does not allow it to be added, so
        // the import stops in the middle of Smith's accruals.
        m_services.ImportTemplateDatasets(true, true, Company);
        QFAIL("a leave type that is not in its list was imported");
    } catch (const Engine::EngineError &error) {
        // The message has to name both the employee and the value that was refused, or the user
        // could not tell which payroll row to correct.
        QVERIFY2(error.message().contains("E7") && error.message().contains("Parental Leave"),
                 qPrintable(error.message()));
    }
    QVERIFY(!PayrollServices::instance().PayrollImporting);
    QCOMPARE(stored(HrFixture::StaffSmith, "Class"), QStringLiteral("Casual"));
    // The accruals of the known leave types must be gone as well: the employee and all of the
    // details are written together or not at all.
    QVERIFY(select(QStringLiteral("select Code from LeaveAccrual where StaffCode = %1").arg(HrFixture::StaffSmith))
                .isEmpty());
    QVERIFY(select("select Code from TableCode where DescriptionLong = 'Parental Leave'").isEmpty());
    QVERIFY(select("select Code from LeaveAccrual where LeaveCode = 888").isEmpty());
}

// The comparison's copies of the HR addresses and phones: every employee's rows, found by payroll
// key and registration, replaced (not added to) when read again.
void TestTemplateDatasets::addressAndPhoneCopiesAreKeyed()
{
    // Two rows with one address code and different types: the contact holds a single code, and
    // both addresses have to be found through it.
    m_fixture->addRow("Address", {{"Code", 7501}, {"Type", 101}, {"Street1", "1 Payroll Street"}});
    m_fixture->addRow("Address", {{"Code", 7501}, {"Type", 102}, {"Street1", "PO Box 7"}});
    m_fixture->addRow("Phone", {{"Code", 8501}, {"Type", 106}, {"Number", "5550 1234"}});
    auto contacts = m_fixture->newCursor("Contact");
    QVERIFY(contacts->locate("Code", HrFixture::ContactSmith));
    contacts->edit();
    contacts->fieldByName("AddressCode")->setValue(7501);
    contacts->fieldByName("PhoneCode")->setValue(8501);
    contacts->post();
    // The second module works with the other two through these plain pointers, so both have to
    // outlive it.
    TCustomTables1::Neighbours neighbours;
    neighbours.common = m_common.get();
    neighbours.custom = m_custom.get();
    TCustomTables1 second(neighbours);
    // The values stand in the order of the copies' index fields, payroll key first and company
    // registration second.
    const QVariantList smith{QStringLiteral("E7"), stored(HrFixture::StaffSmith, "CompanyRegCode")};

    using namespace PayrollData;
    // The second pass is the point of the loop: if loading added to the copy instead of replacing
    // it, Smith would have four addresses the second time.
    for (int pass = 0; pass < 2; ++pass) {
        HRWorkTables::LoadPayrollAddresses(QStringLiteral("PayrollKey"));
        HRWorkTables::LoadPayrollPhones(QStringLiteral("PayrollKey"));
        for (Engine::Table *copy : {HRWorkTables::AddressTable(), HRWorkTables::PhoneTable()}) {
            QVERIFY(copy && copy->isActive());
            QCOMPARE(copy->indexFields(), (QStringList{"PayrollKey", "CompanyRegCode"}));
            // The same values as lower and upper limit leave only the rows of this one employee
            // visible.
            copy->setRange(smith, smith);
        }
        Engine::Table &addresses = *HRWorkTables::AddressTable();
        QCOMPARE(addresses.recordCount(), 2);
        QCOMPARE(addresses.fieldByName("StaffCode")->asInteger(), HrFixture::StaffSmith);
        QCOMPARE(HRWorkTables::PhoneTable()->recordCount(), 1);
        QCOMPARE(HRWorkTables::PhoneTable()->fieldByName("Number")->asString(), QStringLiteral("5550 1234"));
        // The limits are lifted so that the next pass starts on copies that show all their rows.
        addresses.cancelRange();
        HRWorkTables::PhoneTable()->cancelRange();
    }
}

void TestTemplateDatasets::missingDetailNamesItsDataset()
{
    // The data set gets a name of its own, so the check below can tell that the mismatch shows the
    // name from the template and not that of the HR table.
    addLeaveTemplate(true, "Accruals");
    connect();
    // Smith agrees with HR but has none of the payroll's accrual rows yet.
    Engine::DataSet *employees = m_services.CreateTemplateDatasets(true, true, {}, Company, {}, TemplateId);
    QVERIFY(employees);
    QVERIFY(employees->locate("staff_PayrollKey", "E7"));
    // Without the missing accruals Smith would not be listed at all, since his own fields agree
    // with the payroll.
    QCOMPARE(employees->fieldByName("Action")->asString(), QStringLiteral("Upd"));
    QCOMPARE(employees->fieldByName("Mismatches")->asString(), QStringLiteral("Accruals"));
}

// The processes screen's auto run over the live link: the comparison's rows written and counted.
void TestTemplateDatasets::processesAutoRunImportsTheMasterfile()
{
    addEmployeeTemplate();
    connect();
    // "Masterfile" is the name under which the employee import is listed, whatever the template's
    // data sets are called.
    m_fixture->addRow("PLAutoDataset", {{"CompanyCode", Company}, {"TemplateId", TemplateId},
                                        {"DatasetName", "Masterfile"}, {"Auto", true}});
    const QList<PayrollDatasets::Row> automatic = PayrollDatasets::CompanyAutoDatasetnames(processDatasets());
    QCOMPARE(automatic.size(), 1);
    Engine::MemTable log;
    PayrollImport::runAuto(automatic, log, importContext());
    QStringList lines;
    for (log.first(); !log.eof(); log.next())
        lines << log.fieldByName("Log")->asString();
    // E9 is the new employee and E8 the update. E7 agrees with HR, so the comparison has already
    // dropped it and it is not counted.
    QCOMPARE(lines, QStringList({"Acme Manufacturing - Masterfile is finished - 1 new, 1 update"}));
    QCOMPARE(stored(HrFixture::StaffBrown, "Surname"), QStringLiteral("Browne"));
    // The payroll rows do not name the company. Wong can only be found by his key here because a
    // new staff row was added for him.
    const QList<QVariantList> wong = select("select Surname, CompanyRegCode from Staff where PayrollKey = 'E9'");
    QCOMPARE(wong.size(), 1);
    QCOMPARE(wong.first().at(0).toString(), QStringLiteral("Wong"));
    QVERIFY(!PayrollServices::instance().UpdatingFromPayroll);
}

// The manual run over the live link: a partial selection of a key's accrual rows is refused
// untouched; a whole one is zeroed and written as one unit and leaves the grid.
void TestTemplateDatasets::processesManualRunImportsWholeAccrualUnits()
{
    addLeaveTemplate(true);
    addDataset("Contacts", "select empcode as PayrollKey from payemp");
    // addLeaveTemplate makes the accruals part of the employee import. Here they have to be a
    // separate entry of the processes screen, so the mark is taken off before connect loads the
    // template.
    Engine::Query ownDataset;
    ownDataset.setDatabase(m_fixture->database("DBPayLink"));
    ownDataset.setSql("update PLProgramDataset set IsEmployeeSub = :No where DatasetName = 'LeaveAccruals'");
    ownDataset.setParam("No", false);
    ownDataset.execSql();
    connect();
    // The template's two employee sub-datasets make one master row.
    const QList<PayrollDatasets::Row> shown = PayrollDatasets::CompanyDatasetnames(processDatasets());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).dataset, QStringLiteral("Acme Manufacturing - Masterfile"));
    const PayrollDatasets::Row &row = shown.at(1);
    QCOMPARE(row.dataset, QStringLiteral("Acme Manufacturing - LeaveAccruals"));
    Engine::DataSet *accruals = PayrollImport::createComparison(row);
    QVERIFY(accruals);
    // Three accrual rows for E7 and two for E8.
    QCOMPARE(accruals->recordCount(), 5);
    // Collects bookmarks because the run is told its selection that way. Walking through the rows
    // moves the grid's cursor.
    auto rowsOf = [accruals](const QString &key) {
        QList<Engine::Bookmark> rows;
        for (accruals->first(); !accruals->eof(); accruals->next())
            if (accruals->fieldByName("staff_PayrollKey")->asString() == key)
                rows << accruals->bookmark();
        return rows;
    };
    const auto smithAccruals = [this] {
        return select(QStringLiteral("select LeaveCode, Total from LeaveAccrual where StaffCode = %1 order by LeaveCode")
                          .arg(HrFixture::StaffSmith));
    };
    // Kept to show that the refused run changes nothing at all, not even the rows that were
    // selected.
    const QList<QVariantList> before = smithAccruals();
    // The run works for the company of the chosen row and has to leave the current company as it
    // found it.
    const qint64 currentCompany = ShareState::instance().RegisteredCompanyCode;

    // Leaves out the first of the three E7 rows. Totals written from a part of a key's rows would
    // be incomplete, so the user is told to select them all.
    QVERIFY(!PayrollImport::runManual(row, *accruals, rowsOf("E7").mid(1), importContext()));
    QVERIFY2(TovrinCommon::LastError.contains("Please select all records with Payroll Key: E7"),
             qPrintable(TovrinCommon::LastError));
    QCOMPARE(smithAccruals(), before);
    QCOMPARE(accruals->recordCount(), 5);

    QVERIFY(PayrollImport::runManual(row, *accruals, rowsOf("E7"), importContext()));
    // Rows that have been written leave the grid, and the two of E8, which were not selected,
    // remain.
    QCOMPARE(columnValues(*accruals, "staff_PayrollKey"), QStringList({"E8", "E8"}));
    const QList<QVariantList> smith = smithAccruals();
    QVERIFY(smith.size() >= 3);
    QCOMPARE(smith.at(0).at(0).toLongLong(), HrFixture::AnnualLeave);
    QCOMPARE(smith.at(0).at(1).toDouble(), 11.5);
    QCOMPARE(ShareState::instance().RegisteredCompanyCode, currentCompany);
}

void TestTemplateDatasets::haldrowRowsComeFromItsProcedures()
{
    // From here on the add helpers write to the Haldrow template instead of the usual test
    // template.
    m_template = TPayroll::HaldrowTemplateId;
    m_fixture->addRow("PLTemplate", {{"Id", m_template}, {"Name", "Haldrow"}, {"ProgramId", "haldrow"}});
    // There is no statement to run, because the rows of this template come from the gateway's
    // procedures.
    addDataset("Employee", "");
    addRule("Employee", "EmployeeCode", QString::number(StaffPayrollKey), StaffPayrollKey);
    addRule("Employee", "Surname", QString::number(StaffSurname));
    addRule("Employee", "Started", QString::number(StaffHireDate));
    addHRDataset("Employee", "CustomTables1", "FStaffWork");
    // Links Smith and Brown to Haldrow by its ids. The payroll keys they got in init play no part
    // in finding them.
    updateStaff("LinkingKey", {{"11", HrFixture::StaffSmith}, {"12", HrFixture::StaffBrown}});

    TPayroll &payroll = m_module->Payrolls().Add(Company);
    payroll.TemplateId = m_template;
    payroll.Template.DBFunctions = &m_module->DBFunctions();
    payroll.Template.Load(m_template);
    // Set by hand instead of through connect, because there is no ODBC data source to open. The
    // payroll now counts as active but still lacks its gateway, which is the case tried next.
    payroll.Active = payroll.ActiveRequested = true;
    try {
        m_services.CreateTemplateDatasets(true, false, {}, Company, {}, m_template);
        QFAIL("Haldrow was read without its connection");
    } catch (const Engine::EngineError &error) {
        QCOMPARE(error.message(), QStringLiteral("Haldrow is not connected"));
    }

    auto haldrow = std::make_unique<HaldrowRows>();
    using Row = HaldrowGateway::Row;
    haldrow->employees.insert(11, Row{{"EmployeeCode", "H11"}, {"Surname", "Smithers"},
                                      {"Started", QDateTime(QDate(2016, 2, 3), QTime(10, 30))}});
    // Linked to Brown, but the row is no employee record and must not turn up among the results.
    haldrow->employees.insert(12, Row{{"EmployeeCode", "H12"}, {"Id", 12}}); // an error result
    // No staff row is linked to id 13, so this employee is left out although Haldrow lists it.
    haldrow->employees.insert(13, Row{{"EmployeeCode", "H13"}, {"Surname", "Unlinked"}});
    // The payroll takes over the gateway, so the local pointer is empty from here on and the rows
    // have to be filled in before.
    payroll.Gateway = std::move(haldrow);
    Engine::DataSet *employees = m_services.CreateTemplateDatasets(true, false, {}, Company, {}, m_template);
    QVERIFY(employees);
    QCOMPARE(columnValues(*employees, "staff_PayrollKey"), QStringList({"H11"}));
    QCOMPARE(columnValues(*employees, "staff_Surname"), QStringList({"Smithers"}));
    Engine::Field *hired = employees->fieldByName("staff_HireDate");
    // Haldrow sends a date with a time of day, and only the date may reach the hire date.
    QVERIFY2(!hired->asString().isEmpty() && !hired->asString().contains("10:30"), qPrintable(hired->asString()));
}

void TestTemplateDatasets::payrollKeyListShowsTheTypedEmployeeFields()
{
    const QVariantMap listed{{"InPayrollKeysList", true}};
    QVariantMap sorted = listed;
    sorted.insert("Sorted", true);
    // Both this rule and the next one are marked as sorted, and the list is expected to sort by
    // the name and not by the key.
    addRule("Employee", "PayrollKey", QString::number(StaffPayrollKey), StaffPayrollKey, sorted);
    addRule("Employee", "FullName", QString::number(StaffFirstName), 0, sorted);
    addRule("Employee", "Started", QString::number(StaffHireDate), 0, listed);
    // Marked for the list like the others, but a picture cannot be shown in a column, so the field
    // is left out.
    addRule("Employee", "Picture", QString::number(StaffPhoto), 0, listed);
    addRule("Employee", "Grade", QString::number(StaffClass));
    // A template loaded on its own is enough for the list: no payroll has to be connected.
    MapFields::TTemplate templ;
    templ.DBFunctions = &m_module->DBFunctions();
    templ.Load(TemplateId);
    const PayrollFieldList list = GetPayrollFieldList(templ, m_module->component("TcomFieldDef"));
    QCOMPARE(list.sortField, QStringLiteral("FullName"));
    // Each line holds the field, the column width and the title, with tabs between them. The key
    // has a fixed title, while the other fields show their description. Grade is missing because
    // it is not marked for the list.
    QCOMPARE(list.lines, QStringList({"PayrollKey\t10\tPayroll Key", "FullName\t15\tFullName text",
                                      "Started\t10\tStarted text"}));
    QVERIFY(list.text().startsWith("PayrollKey\t10\tPayroll Key\r\n"));
}

void TestTemplateDatasets::biographyFollowsThePayrollLink()
{
    addEmployeeTemplate();
    RecordWindow window;
    // The controls that the payroll governs for this company, separated by semicolons. They are
    // locked below while the employee is linked to the payroll.
    window.payrollControls.insert(Company, "wwDBEdit2;wwDBEdit3;");
    AppState::instance().currentRecordKind = 2;
    showStaff(HrFixture::StaffSmith);

    // No connection asked to be active: the plain edit, nothing locked.
    m_services.SynchronizeIntegration();
    QCOMPARE(window.calls, QStringList({"visible cboPayId 0", "visible edtPayId 1"}));

    connect();
    window.calls.clear();
    m_services.SynchronizeIntegration();
    QVERIFY(window.calls.contains("lookup cboPayId PayrollKey PayrollKey\t10\tPayroll Key"));
    // The list shows the rows held by the payroll itself, so the same data set is expected and not
    // a copy.
    QCOMPARE(window.lookupRows, &m_payroll->EmployeeQuery.Rows());
    // With a live payroll the key is picked from the list instead of typed, and the governed
    // controls and the company can no longer be edited.
    for (const char *call : {"enabled wwDBEdit2 0", "enabled wwDBEdit3 0", "visible cboPayId 1", "visible edtPayId 0",
                             "enabled edtPayId 0", "enabled cboCompany 0"})
        QVERIFY2(window.calls.contains(QLatin1String(call)), qPrintable(window.calls.join(", ")));
    QCOMPARE(TovrinCommon::LastError, QString());
    QVERIFY(StaffPayrollRules::instance().PayrollLookupActive);

    // A key the payroll does not hold is reported; an employee without key is not locked.
    updateStaff("PayrollKey", {{"E99", HrFixture::StaffSmith}});
    showStaff(HrFixture::StaffSmith);
    m_services.SynchronizeIntegration();
    QVERIFY2(TovrinCommon::LastError.startsWith(StaffPayrollRules::NotInPayrollMessage), qPrintable(TovrinCommon::LastError));
    // Empties the record of calls, so that what follows can only come from the next employee.
    window.calls.clear();
    showStaff(HrFixture::StaffNguyen);
    m_services.SynchronizeIntegration();
    // An employee without a payroll key belongs to HR alone, so the controls that were locked for
    // Smith have to be opened again.
    QVERIFY2(window.calls.contains("enabled wwDBEdit2 1"), qPrintable(window.calls.join(", ")));
}

void TestTemplateDatasets::newPayrollKeyIsCheckedConfirmedAndImported()
{
    addEmployeeTemplate();
    connect();
    RecordWindow window;
    AppState::instance().currentRecordKind = 2;
    Engine::DataSet &staff = showStaff(HrFixture::StaffBrown);
    // Switches the payroll rules on for the record shown. Without it the key would be an ordinary
    // field in the steps below.
    m_services.SynchronizeIntegration();
    Engine::Field &key = *staff.fieldByName("PayrollKey");

    // Smith holds E7 in the same company.
    staff.edit();
    // The blanks around the key are dropped before it is compared, so " E7 " is recognised as
    // Smith's key. Abort stops the assignment, and the message is left in LastError.
    QVERIFY_THROWS_EXCEPTION(Engine::Abort, key.setAsString(" E7 "));
    QVERIFY2(TovrinCommon::LastError.startsWith("(10) E7 is already assigned to an HR entry"),
             qPrintable(TovrinCommon::LastError));
    QCOMPARE(key.asString(), QStringLiteral("E8"));

    // Declined: the old key stays, without a message.
    TovrinCommon::LastError.clear();
    m_ui->answers << DialogAnswer{DialogResult::No, {}};
    // The row is still in edit after the first refusal, so no further edit call is needed.
    QVERIFY_THROWS_EXCEPTION(Engine::Abort, key.setAsString("E9"));
    QCOMPARE(key.asString(), QStringLiteral("E8"));
    QCOMPARE(m_ui->dialogs.last().caption, QStringLiteral("Confirm"));
    QVERIFY2(m_ui->dialogs.last().text.contains("Current entry will be over-ridden with selected employee information")
                 && m_ui->dialogs.last().text.endsWith("Are you sure you wish to change to \"E9 \"?"),
             qPrintable(m_ui->dialogs.last().text));

    // Confirmed: the row is posted and the employee's payroll data imported.
    m_ui->answers << DialogAnswer{DialogResult::Yes, {}};
    // Nothing is posted explicitly here: setting the key does the checking, the question, the
    // posting and the import in one go.
    key.setAsString("E9");
    QCOMPARE(TovrinCommon::LastError, QString());
    QCOMPARE(stored(HrFixture::StaffBrown, "PayrollKey"), QStringLiteral("E9"));
    QCOMPARE(stored(HrFixture::StaffBrown, "FirstName"), QStringLiteral("Lee"));
    QCOMPARE(stored(HrFixture::StaffBrown, "Surname"), QStringLiteral("Wong"));
    // The record shown is still Brown's: the payroll data went into the existing row and no new
    // employee was added.
    QCOMPARE(staff.fieldByName("Code")->asInteger(), HrFixture::StaffBrown);
}

// Unlike the guiless variant, this main creates a GUI application object when the Qt modules for
// it are linked.
QTEST_MAIN(TestTemplateDatasets)
#include "tst_templatedatasets.moc"
