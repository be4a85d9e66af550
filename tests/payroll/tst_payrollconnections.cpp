/*
 * Checks how payroll companies are linked to their payroll databases: building ODBC connection
 * texts, creating data sources, then connecting and reading employees. The early tests compare
 * pure text functions, while the later ones write rows into the fixture's payroll tables and let
 * TPaylinkTables or TPayroll act on them. Databases are SQLite files reached through a sandboxed
 * ODBC configuration, except for one test that needs a PostgreSQL server. Messages to the user are
 * captured by the scripted UI and compared by count and wording. Tables, module, UI and registry
 * are renewed for each test, but the temporary folder is shared, so files written by one test are
 * still there for the next.
 */
#include "HrFixture.h"
#include "OdbcSandbox.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"

#include "payroll/connections/DataLinkFile.h"
#include "payroll/connections/OdbcCatalog.h"
#include "payroll/connections/OdbcConnectionText.h"
#include "payroll/link/PaylinkTables.h"

#include "engine/Errors.h"
#include "foundation/OptionsStore.h"
#include "platform/registry/RegistryStore.h"
#include "shared/MemIniFile.h"
#include "shared/SealedSecret.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    OdbcSandbox::writeFile(path, text);
}

QByteArray fileText(const QString &path)
{
    return OdbcSandbox::fileText(path);
}

} // namespace

// One object runs all the tests, and Qt Test calls the private slots in the order they are
// declared. Moving a slot can change what it finds in the shared folder:
// creationRefusesBadInputBeforeWriting() expects no epay.ini, and
// creationFillsTheFileAndRegistryTexts(), which comes after it, writes one.
class TestPayrollConnections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void orderingIsCutOnlyAtTheTopLevelClause_data();
    void orderingIsCutOnlyAtTheTopLevelClause();
    void connectionTextsKeepTheirValues();
    void dataLinkFilesGiveTheirOdbcText();

    void createdDataSourceConnectsAndListsTheEmployees();
    void inactiveAndMissingDataSourcesLeaveTheLinkOff();
    void creationRefusesBadInputBeforeWriting();
    void creationFillsTheFileAndRegistryTexts();
    void myobSchemaEntryIsAddedOnce();
    void startUpGoesOnPastAFailingCompany();
    void activeBoxReconnectsOneCompany();
    void serverPasswordWithSemicolonConnects();
    void haldrowConnectsThroughItsDataLinkFile();

private:
    void addProgram(const QString &id, const QString &driver, const QVariant &file = {}, const QVariant &registry = {});
    void addCompany(const QString &code, const QString &name, const QString &templateId, bool active, bool autoCreate);
    QString payrollDatabase(const QString &name);

    std::unique_ptr<OdbcSandbox> m_odbc;
    // Lives as long as the test object and is not emptied between tests. It holds the key file,
    // the payroll databases and the program files, so names used in it must not collide unless
    // reuse is intended.
    QTemporaryDir m_folders;
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TPaylinkTables> m_module;
    std::unique_ptr<ScriptedUiServices> m_ui;
    // Held by value because its address is installed as the process-wide store; it has to stay in
    // place while tests run.
    RegistryStore m_registry;
};

void TestPayrollConnections::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // Must come before the first seal() call, so that passwords sealed in the tests and opened by
    // the payroll code share one key file in the temporary folder.
    SealedSecret::setDefaultKeyFile(m_folders.filePath(QStringLiteral("HR_Loc.key")));
    m_odbc = std::make_unique<OdbcSandbox>();
    RegistryStore::install(&m_registry);
}

void TestPayrollConnections::init()
{
    // Called without arguments, this leaves odbc.ini empty, which
    // creationRefusesBadInputBeforeWriting() relies on when it checks that nothing was written.
    m_odbc->setDataSources();
    // Assigning a fresh value clears the keys of the previous test but keeps the address that
    // initTestCase() installed, so no second install() is needed.
    m_registry = RegistryStore();
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    m_fixture->table(QStringLiteral("rbField"));
    // The module is opened on the fixture's location settings, so the tables have to be created
    // first; a failed opening would make every later check meaningless.
    m_module = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    QVERIFY(!m_module->openFailed());
    m_ui = std::make_unique<ScriptedUiServices>();
}

void TestPayrollConnections::cleanup()
{
    // Torn down in the reverse of the order in init(), so the module is gone before the fixture
    // whose tables it works on.
    m_ui.reset();
    m_module.reset();
    m_fixture.reset();
}

// Adds one payroll program with its three text templates. The placeholders in brackets are filled
// in by CreatePayrollDSN(). The name is the id in upper case, which is why program "epayday" and
// company "ACME1" give the data source "EPAYDAY_ACME1". With file and registry left null, creation
// only has the data source to make.
void TestPayrollConnections::addProgram(const QString &id, const QString &driver, const QVariant &file,
                                        const QVariant &registry)
{
    m_fixture->addRow(QStringLiteral("PLProgram"),
                      {{"Id", id},
                       {"Name", id.toUpper()},
                       {"DefaultDriver", driver},
                       {"DSNCreateInfo", "DSN=[DSN_NAME]\r\nDescription=[COMPANY_NAME]\r\nDatabase=[DB_PATH]\r\n"
                                         "UID=[USER_NAME]\r\nPassword=[PASSWORD]"},
                       {"File", file},
                       {"Registry", registry}});
}

// A company with its setting and data-source row; its payroll database is an SQLite file.
void TestPayrollConnections::addCompany(const QString &code, const QString &name, const QString &templateId,
                                        bool active, bool autoCreate)
{
    // The fixture already registers its own company, so only other codes need a Registration row;
    // adding it again would duplicate the code.
    if (code != HrFixture::RegistrationCode)
        m_fixture->addRow(QStringLiteral("Registration"), {{"Code", code}, {"CompanyName", name}, {"Product", "HR"}});
    // The program id is read through the template, so the PLTemplate row must be added before this
    // is called.
    const QString programId = m_module->RunSql(QStringLiteral("select ProgramId from PLTemplate where Id = :Id"),
                                               QStringLiteral("ProgramId"), {{QStringLiteral("Id"), templateId}});
    // The DataSource here and the DSNName below are built the same way and must stay equal:
    // start-up creates the source under one and connects under the other. With program "epayday"
    // and code "CO01" both are "EPAYDAY_CO01". The two flags are separate: Active asks for the
    // connection, while IsActive in PLCompanyDSN asks for the source to be created.
    m_fixture->addRow(QStringLiteral("PLSetting"), {{"CompanyId", code},
                                                    {"DataSource", programId.toUpper() + "_" + code},
                                                    {"UserName", "pay"},
                                                    {"Password", SealedSecret::seal(QStringLiteral("secret"))},
                                                    {"TemplateId", templateId},
                                                    {"Active", active}});
    m_fixture->addRow(QStringLiteral("PLCompanyDSN"), {{"Code", code},
                                                       {"CompanyName", name},
                                                       {"DSNName", programId.toUpper() + "_" + code},
                                                       {"PayrollDataLocation", payrollDatabase(code)},
                                                       {"IsActive", autoCreate},
                                                       {"Driver", "SQLite3"},
                                                       {"PayrollProgDir", m_folders.path()}});
}

// Returns the path of an SQLite file with two employees, making it on first use. Later calls with
// the same name, even from another test, get the existing file unchanged. Brown with key 2 is
// inserted before Smith with key 1, so insertion order differs from key order.
QString TestPayrollConnections::payrollDatabase(const QString &name)
{
    const QString path = m_folders.filePath(name + QStringLiteral(".db"));
    if (QFileInfo::exists(path))
        return path;
    {
        // The inner block ends the lifetime of both the query and the database handle before
        // removeDatabase(). Qt warns that the connection is still in use if a handle or query
        // outlives that call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("payroll-setup"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("create table Employees (Id integer, Name varchar(40))"));
        query.exec(QStringLiteral("insert into Employees values (2, 'Brown'), (1, 'Smith')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("payroll-setup"));
    return path;
}

// Each row pairs a statement with what must be left of it. Only the text from the clause onwards
// goes, so the blank or line break before it stays in the expected value. The remaining rows hold
// the letters of the clause inside a longer word, a bracketed name, a subquery or a quoted string,
// where cutting would damage the statement.
void TestPayrollConnections::orderingIsCutOnlyAtTheTopLevelClause_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower case") << "select Id from Employees order by Id" << "select Id from Employees ";
    QTest::newRow("upper case is the same clause") << "select Id from Employees ORDER BY Id" << "select Id from Employees ";
    QTest::newRow("over lines") << "select Id from E\r\nOrder\r\n  By Id" << "select Id from E\r\n";
    QTest::newRow("orders table") << "select Id from orders" << "select Id from orders";
    QTest::newRow("border column") << "select border from E" << "select border from E";
    QTest::newRow("order without by") << "select [order] , order_no from E" << "select [order] , order_no from E";
    QTest::newRow("inside brackets") << "select * from (select Id from E order by Id) x" << "select * from (select Id from E order by Id) x";
    // Both cases at once: the quoted words must be skipped and the real clause after them still
    // found.
    QTest::newRow("inside quotes") << "select 'order by' as t from E order by t" << "select 'order by' as t from E ";
}

void TestPayrollConnections::orderingIsCutOnlyAtTheTopLevelClause()
{
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QCOMPARE(TPayroll::WithoutOrdering(statement), expected);
}

void TestPayrollConnections::connectionTextsKeepTheirValues()
{
    using namespace OdbcConnectionText;
    // With the last argument false the user and password are left out, although both are given.
    QCOMPARE(forDataSource("PAY", "u", "p", false), QStringLiteral("DSN=PAY"));
    // Values holding a semicolon or a closing brace go inside braces, with an inner closing brace
    // doubled. Without that, the user "a;UID=root" would end at the semicolon and the rest would
    // be read as a second UID attribute.
    const QString text = forDataSource("PAY;X", "a;UID=root", "p}w;d", true);
    QCOMPARE(text, QStringLiteral("DSN={PAY;X};UID={a;UID=root};PWD={p}}w;d}"));
    const Attributes expected{{"DSN", "PAY;X"}, {"UID", "a;UID=root"}, {"PWD", "p}w;d"}};
    // Parsing must undo the quoting exactly, giving back the three original values in their order.
    QCOMPARE(parse(text), expected);
    // Qt's driver adds "DSN=" itself unless the text names a driver or a server.
    QCOMPARE(qtDatabaseName(QStringLiteral("UID=u;DSN={a;b}")), QStringLiteral("{a;b};UID=u"));
    QCOMPARE(qtDatabaseName(QStringLiteral("DRIVER={x};SERVER=h")), QStringLiteral("DRIVER={x};SERVER=h"));
    // Qt's ODBC driver takes a text ending in ".dsn" as the name of a file data source. Here only
    // the password value ends that way, so the text is refused instead of being misread.
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, qtDatabaseName(QStringLiteral("DSN=a;PWD=x.dsn")));
}

void TestPayrollConnections::dataLinkFilesGiveTheirOdbcText()
{
    using DataLinkFile::OdbcText;
    // Extended Properties already hold an ODBC text, so that is the result, and the OLE DB
    // settings around it are dropped.
    QCOMPARE(OdbcText("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DSN=PAY;UID=u\""),
             QStringLiteral("DSN=PAY;UID=u"));
    // Without Extended Properties the OLE DB names are translated: Data Source becomes DSN, User
    // ID becomes UID and Password becomes PWD. The output order is fixed and not that of the
    // input, and the single quotes around "a;b" turn into braces.
    QCOMPARE(OdbcText("Provider=MSDASQL.1;Password='a;b';User ID=u;Data Source=PAY"),
             QStringLiteral("DSN=PAY;UID=u;PWD={a;b}"));
    // A text that is already ODBC, with no provider, passes through unchanged.
    QCOMPARE(OdbcText("DRIVER={PostgreSQL Unicode};SERVER=h"), QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=h"));
    const QString utf8 = m_folders.filePath(QStringLiteral("utf8.udl"));
    // The section line and the comment line are skipped and the line break at the end is removed,
    // leaving the bare initialisation string. This file is plain UTF-8; the Haldrow tests cover
    // UTF-16 with a byte order mark.
    writeFile(utf8, "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=MSDASQL.1;Data Source=PAY\r\n");
    QCOMPARE(DataLinkFile::InitString(utf8), QStringLiteral("Provider=MSDASQL.1;Data Source=PAY"));
    const QString empty = m_folders.filePath(QStringLiteral("empty.udl"));
    writeFile(empty, "[oledb]\r\n; nothing\r\n");
    // A file with only a header and a comment is an error, not an empty connection text.
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, DataLinkFile::InitString(empty));
}

void TestPayrollConnections::createdDataSourceConnectsAndListsTheEmployees()
{
    addProgram("epayday", "SQLite3");
    m_fixture->addRow("PLTemplate", {{"Id", "EPD1"}, {"Name", "ePayDay"}, {"ProgramId", "epayday"}});
    m_fixture->addRow("PLProgramDataset", {{"TemplateId", "EPD1"},
                                           {"DatasetName", "Employee"},
                                           {"DatasetSql", "select Id as PayrollKey, Name from Employees order by Id"}});
    QVERIFY(m_module->CreatePayrollDSN("epayday", "ACME1", "Acme", payrollDatabase("ACME1"), m_folders.path(), "pay",
                                       SealedSecret::seal("secret"), "SQLite3", false));
    QVERIFY(PayrollConnection::DataSourceExists("EPAYDAY_ACME1"));
    const QByteArray odbcIni = fileText(m_odbc->odbcIni());
    // The program's DSN text contains a Password line, but the stored section must hold neither
    // the value nor the key. The password is given again on each connection.
    QVERIFY(odbcIni.contains("[EPAYDAY_ACME1]"));
    QVERIFY(!odbcIni.contains("secret"));
    QVERIFY(!odbcIni.contains("Password"));

    TPayroll payroll;
    payroll.CompanyId = "ACME1";
    // Needed before Connect(), which takes the Employee statement of template EPD1 from the
    // payroll tables.
    payroll.Template.DBFunctions = &m_module->DBFunctions();
    // The last three arguments are whether the link is wanted, whether user and password go into
    // the connection text, and whether to stay silent on failure. The second is false here, hence
    // no UID in the database name; the later call passes true and finds "UID=pay" there.
    payroll.Connect("pay", SealedSecret::seal("secret"), "EPAYDAY_ACME1", "EPD1", true, false, false);
    QVERIFY2(payroll.Active, qPrintable(m_ui->dialogs.isEmpty() ? QString() : m_ui->dialogs.first().text));
    QVERIFY(payroll.Connection().isOpen());
    QVERIFY(!payroll.Connection().databaseName().contains("UID"));
    // The ordering is cut from the template's statement, and sorting is left to an index on the
    // rows in memory.
    QCOMPARE(payroll.EmployeeQuery.Sql, QStringLiteral("select Id as PayrollKey, Name from Employees "));
    Engine::MemTable &employees = payroll.EmployeeQuery.Rows();
    QCOMPARE(employees.recordCount(), 2);
    // Sorted by name, Brown comes before Smith, so the first row has key 2. Sorted by key it would
    // have been 1, which shows that the index took effect.
    employees.setIndexFieldNames("Name");
    employees.first();
    QCOMPARE(employees.fieldValue("PayrollKey").toInt(), 2);
    QVERIFY(employees.locate("PayrollKey", 1));
    QCOMPARE(employees.fieldValue("Name").toString(), QStringLiteral("Smith"));
    QVERIFY(employees.isReadOnly());

    // A template without an employee list connects with the query closed.
    payroll.Connect("pay", {}, "EPAYDAY_ACME1", "OTHER", true, true, false);
    QVERIFY(payroll.Active);
    QVERIFY(!payroll.EmployeeQuery.isOpen());
    QVERIFY(payroll.Connection().databaseName().contains("UID=pay"));
    QVERIFY(m_ui->dialogs.isEmpty());
}

void TestPayrollConnections::inactiveAndMissingDataSourcesLeaveTheLinkOff()
{
    TPayroll payroll;
    payroll.CompanyId = "ACME1";
    // Asking for an inactive link must not even look for the data source: the name does not exist
    // and still no message appears.
    payroll.Connect("pay", {}, "ANYTHING", "EPD1", false, true, false);
    QVERIFY(!payroll.Active);
    QVERIFY(!payroll.ActiveRequested);
    QVERIFY(!payroll.Connection().isOpen());
    QVERIFY(!payroll.EmployeeQuery.isOpen());

    payroll.Connect("pay", {}, "NOPE", "EPD1", true, false, true);
    QVERIFY(!payroll.Active);
    // ActiveRequested keeps what was asked for while Active tells what was reached, so a failed
    // connection can be told from one that was switched off.
    QVERIFY(payroll.ActiveRequested);
    QVERIFY(m_ui->dialogs.isEmpty());

    // The same failure as before with the silent flag off, so this time it is reported. The dialog
    // list is not cleared within the test, and the counts below add up.
    payroll.Connect("pay", {}, "NOPE", "EPD1", true, false, false);
    QVERIFY(!payroll.Active);
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs.first().text, QStringLiteral("Cannot activate as datasource \"NOPE\" not found"));

    // A listed data source whose database cannot be opened: reported, and off.
    writeFile(m_odbc->odbcIni(), "[BROKEN]\nDriver=SQLite3\nDatabase=/nonexistent/folder/x.db\nNoCreat=1\n");
    payroll.Connect("pay", {}, "BROKEN", "EPD1", true, false, false);
    QVERIFY(!payroll.Active);
    QCOMPARE(m_ui->dialogs.size(), 2);
    QVERIFY(m_ui->dialogs.last().text.startsWith("Problem with payroll connection"));

    TPayrolls payrolls;
    payrolls.Add("ACME1");
    QVERIFY(payrolls.Find("ACME1"));
    // Company codes are matched exactly, with no trimming and no folding of case.
    QVERIFY(!payrolls.Find("ACME1 "));
    QVERIFY(!payrolls.Find("acme1"));
}

void TestPayrollConnections::creationRefusesBadInputBeforeWriting()
{
    // The first line of the File text is the path to write to and the lines after it are the
    // content.
    addProgram("epayday", "SQLite3", "[EXE_PATH]/epay.ini\r\nDSN=[DSN_NAME]");
    const auto create = [&](const QString &company, const QString &name, const QString &driver, bool lenient) {
        return m_module->CreatePayrollDSN("epayday", company, name, payrollDatabase("ACME1"), m_folders.path(), "pay",
                                          {}, driver, lenient);
    };
    QVERIFY(!create("ACME1", "Acme", "No Such Driver", false));
    QCOMPARE(m_ui->dialogs.last().text, QStringLiteral("ODBC Driver \"No Such Driver\" is not found"));
    // The company name is put into the Description line of the DSN text. A line break in it would
    // start a new line, and "Injected=1" would become an attribute of its own.
    QVERIFY(!create("ACME1", "Acme\rInjected=1", "SQLite3", false));
    QVERIFY(m_ui->dialogs.last().text.contains("company name"));
    // Both refusals must come before any output: no section in odbc.ini and no program file in the
    // shared folder.
    QVERIFY(fileText(m_odbc->odbcIni()).isEmpty());
    QVERIFY(!QFileInfo::exists(m_folders.filePath("epay.ini")));

    // A file path outside the program's folders is never touched.
    m_module->RunSql("update PLProgram set File = :File where Id = 'epayday'", {},
                     {{"File", m_odbc->odbcInstIni() + "\r\nlost"}});
    QVERIFY(!create("ACME1", "Acme", "SQLite3", false));
    QVERIFY(m_ui->dialogs.last().text.contains("outside"));
    QVERIFY(fileText(m_odbc->odbcInstIni()).contains("SQLite3"));

    // The MYOB schema step needs its configuration folder; without one it is skipped.
    m_module->RunSql("update PLProgram set File = null where Id = 'epayday'");
    const int shown = m_ui->dialogs.size();
    QVERIFY(m_module->CreatePayrollDSN("epayday", "M1", "Myob Co", payrollDatabase("M1"), m_folders.path(), "pay", {},
                                       "MYODBC", true));
    QCOMPARE(m_ui->dialogs.size(), shown);
}

void TestPayrollConnections::creationFillsTheFileAndRegistryTexts()
{
    addProgram("epayday", "SQLite3", "[EXE_PATH]\\epay.ini\r\nDSN=[DSN_NAME]\r\nPath=[DB_PATH]\r\nPwd=[PASSWORD]",
               "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\ePayDay]\r\n"
               "\"DSN\"=\"[DSN_NAME]\"\r\n\"Data\"=[DB_PATH]\r\n\"Password\"=[PASSWORD]\r\n\"pwd\"=\"x\"");
    // A path with backslashes and quotes, both of which have a special meaning in registry text.
    const QString data = QStringLiteral("C:\\Pay\\Data \"2\"");
    QVERIFY(m_module->CreatePayrollDSN("epayday", "acme1", "Acme", data, m_folders.path(), "pay",
                                       SealedSecret::seal("secret"), "SQLite3", false));
    QVERIFY(PayrollConnection::DataSourceExists("EPAYDAY_acme1"));
    // The path line is not part of the content, and line ends come out as plain line feeds. The
    // data source name is in upper case here and in lower case in the registry, while the source
    // itself keeps "acme1" as given. The path is copied unchanged and the password placeholder is
    // left empty.
    QCOMPARE(fileText(m_folders.filePath("epay.ini")),
             QByteArray("DSN=EPAYDAY_ACME1\nPath=") + data.toUtf8() + "\nPwd=\n");
    const RegistryStore::Key *key = m_registry.FindKey("HKEY_CURRENT_USER", "Software\\ePayDay");
    QVERIFY(key);
    QCOMPARE(key->value("DSN")->text(), QStringLiteral("epayday_acme1"));
    // The template has no quotes around this placeholder, so the filled-in value must arrive
    // quoted and escaped for the importer to give back the same path.
    QCOMPARE(key->value("Data")->text(), data);
    // Password values stay out of the settings store, whatever their spelling.
    QVERIFY(!key->value("Password"));
    QVERIFY(!key->value("pwd"));

    // A registry text the importer refuses fails the creation with its code.
    m_module->RunSql("update PLProgram set Registry = :Registry where Id = 'epayday'", {},
                     {{"Registry", "[HKLM\\Software\\ePayDay]"}});
    QVERIFY(!m_module->CreatePayrollDSN("epayday", "acme2", "Acme", data, m_folders.path(), "pay", {}, "SQLite3", false));
    QVERIFY(m_ui->dialogs.last().text.contains("error 11"));
}

void TestPayrollConnections::myobSchemaEntryIsAddedOnce()
{
    addProgram("myob", "MYODBC");
    const QString config = m_folders.filePath("config");
    const QString schema = m_folders.filePath("schema");
    QDir().mkpath(config);
    QDir().mkpath(schema);
    // The schema folder is found in two steps: the option names the configuration folder, and
    // openrda.ini in it gives SchemaPath.
    writeFile(config + "/openrda.ini", "[Common]\nSchemaPath=" + schema.toUtf8() + "\n");
    writeFile(schema + "/oadrd.ini", "[Other]\r\nTYPE=MYOB\r\n");
    OptionsStore::OptionsIni().writeString("Payroll", "ODBC driver configuration folder", config);
    // The second pass repeats the same company and must leave the file as it is.
    for (int i = 0; i < 2; ++i)
        QVERIFY(m_module->CreatePayrollDSN("myob", "AC01", "Acme", m_folders.path(), m_folders.path(), "pay", {},
                                           "MYODBC", true));
    // init() does not reset the options store, so the folder is set back to empty to keep it out
    // of later tests.
    OptionsStore::OptionsIni().writeString("Payroll", "ODBC driver configuration folder", QString());
    // The new section goes after the existing one, which is kept byte for byte. Its TYPE=MYOB line
    // must not be mistaken for the company's own entry; the section name, made from the company
    // code, decides.
    QCOMPARE(fileText(schema + "/oadrd.ini"),
             QByteArray("[Other]\r\nTYPE=MYOB\r\n[MYOB_AC01]\r\nCONNECT_STRING=\r\nTYPE=MYOB\r\nSCHEMA_PATH=\r\n"
                        "REMARKS=\r\n"));
}

void TestPayrollConnections::startUpGoesOnPastAFailingCompany()
{
    addProgram("epayday", "SQLite3");
    m_fixture->addRow("PLTemplate", {{"Id", "EPD1"}, {"Name", "ePayDay"}, {"ProgramId", "epayday"}});
    m_fixture->addRow("PLTemplate", {{"Id", "EPD2"}, {"Name", "Broken"}, {"ProgramId", "epayday"}});
    m_fixture->addRow("PLProgramDataset", {{"TemplateId", "EPD1"},
                                           {"DatasetName", "Employee"},
                                           {"DatasetSql", "select Id as PayrollKey, Name from Employees"}});
    // Template EPD2 has this rule and no Employee dataset. BR01 differs from the two working
    // companies by its template; its database and data source are made in the same way.
    m_fixture->addRow("PLRule", {{"TemplateId", "EPD2"}, {"DatasetName", "Employee"}, {"PayrollFields", "Name"},
                                 {"HRFields", "12abc"}, {"IsActive", true}, {"Rec", 0}, {"Lookup", false}});
    m_fixture->addRow("PLPayrollField", {{"TemplateId", "EPD2"}, {"DatasetName", "Employee"}, {"FieldName", "Name"}});
    addCompany(HrFixture::RegistrationCode, "Acme Manufacturing", "EPD1", true, true);
    // The failing company stands between two good ones, both by code and by insertion, so CO01 can
    // only be active if start-up went on after the failure.
    addCompany("BR01", "Broken Pty", "EPD2", true, true);
    addCompany("CO01", "Third Co", "EPD1", true, true);
    m_module->OpenPayrollConnections();

    TPayrolls &payrolls = m_module->Payrolls();
    QCOMPARE(payrolls.Count(), 3);
    for (const char *code : {"AC01", "CO01"}) {
        TPayroll *payroll = payrolls.Find(QLatin1String(code));
        QVERIFY(payroll);
        QVERIFY2(payroll->Active, code);
        QCOMPARE(payroll->EmployeeQuery.Rows().recordCount(), 2);
    }
    // A company that failed stays in the list, switched off, so Count() is 3 while ActiveCount()
    // is 2. One message naming the company is all the user sees.
    QVERIFY(payrolls.Find("BR01"));
    QVERIFY(!payrolls.Find("BR01")->Active);
    QCOMPARE(m_ui->dialogs.size(), 1);
    QVERIFY(m_ui->dialogs.first().text.contains("Broken Pty"));
    QCOMPARE(payrolls.ActiveCount(), 2);
    // The missing data sources were made first.
    QVERIFY(PayrollConnection::DataSourceExists("EPAYDAY_CO01"));
}

void TestPayrollConnections::activeBoxReconnectsOneCompany()
{
    addProgram("epayday", "SQLite3");
    m_fixture->addRow("PLTemplate", {{"Id", "EPD1"}, {"Name", "ePayDay"}, {"ProgramId", "epayday"}});
    // The data source row asks for automatic creation, but the setting is inactive. Start-up makes
    // no source in that case, as the first attempt to connect below shows.
    addCompany(HrFixture::RegistrationCode, "Acme Manufacturing", "EPD1", false, true);
    m_module->OpenPayrollConnections();
    TPayroll *payroll = m_module->Payrolls().Find("AC01");
    QVERIFY(payroll && !payroll->Active);

    // Its data source does not exist yet: said so, and off.
    QVERIFY(!m_module->ConnectPayroll("AC01", true));
    QCOMPARE(m_ui->dialogs.last().text, QStringLiteral("Cannot activate as datasource \"EPAYDAY_AC01\" not found"));
    QVERIFY(m_module->CreatePayrollDSN("epayday", "AC01", "Acme", payrollDatabase("AC01"), m_folders.path(), "pay", {},
                                       "SQLite3", false));
    QVERIFY(m_module->ConnectPayroll("AC01", true));
    QCOMPARE(m_module->Payrolls().ActiveCount(), 1);
    // The result is the state reached, not whether the call succeeded: switching off works and
    // still returns false. An unknown company also gives false.
    QVERIFY(!m_module->ConnectPayroll("AC01", false));
    QVERIFY(!m_module->Payrolls().Find("AC01")->Connection().isOpen());
    QVERIFY(!m_module->ConnectPayroll("NOPE", true));
}

void TestPayrollConnections::serverPasswordWithSemicolonConnects()
{
    if (!TestBackend::serverAvailable())
        QSKIP("PS_TEST_PG is not set: no PostgreSQL server for this run");
    const Engine::ServerSettings server = TestBackend::serverSettings();
    {
        QSqlDatabase admin = TestBackend::addServerConnection(server, "odbc-admin");
        QVERIFY(admin.open());
        QSqlQuery query(admin);
        // Roles belong to the server and outlast the test run, so one left from an earlier run has
        // to go before it can be created again.
        query.exec("drop role if exists payroll_semicolon");
        QVERIFY2(query.exec("create role payroll_semicolon login password 'pa;ss}word'"), qPrintable(query.lastError().text()));
        admin.close();
    }
    QSqlDatabase::removeDatabase("odbc-admin");
    // The section names no user or password, so the login can only succeed with the values
    // Connect() puts into the text, quoted correctly.
    writeFile(m_odbc->odbcIni(),
              QStringLiteral("[PGPAY]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\n")
                  .arg(server.host)
                  .arg(server.port)
                  .arg(server.database)
                  .toUtf8());
    TPayroll payroll;
    payroll.CompanyId = "PG1";
    payroll.Connect("payroll_semicolon", SealedSecret::seal("pa;ss}word"), "PGPAY", "NONE", true, true, false);
    QVERIFY2(payroll.Active, qPrintable(m_ui->dialogs.isEmpty() ? QString() : m_ui->dialogs.first().text));

    // The Haldrow payroll's data-link file may name the driver and server itself.
    const QString folder = m_folders.filePath("haldrow-pg");
    QDir().mkpath(folder);
    // Two layers of quoting meet here: double quotes hold the whole ODBC text as one OLE DB value,
    // and braces inside it hold the password with its closing brace doubled.
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                        "Provider=MSDASQL.1;Extended Properties=\"DRIVER={PostgreSQL Unicode};SERVER=%1;"
                                        "PORT=%2;DATABASE=%3;UID=payroll_semicolon;PWD={pa;ss}}word}\"\r\n")
                             .arg(server.host)
                             .arg(server.port)
                             .arg(server.database);
    // Written as UTF-16 with a little-endian byte order mark. utf16() gives units in the byte
    // order of the machine, so mark and text agree on little-endian hosts. The length is doubled
    // because size() counts units of two bytes.
    writeFile(folder + "/Payroll.UDL",
              QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    TPayroll haldrow;
    haldrow.CompanyId = "HAL2";
    // For the Haldrow template the data source argument is a folder, and the connection text comes
    // from Payroll.UDL inside it. User and password are empty because the file supplies them.
    haldrow.Connect({}, {}, folder, TPayroll::HaldrowTemplateId, true, false, false);
    QVERIFY2(haldrow.Active, qPrintable(m_ui->dialogs.isEmpty() ? QString() : m_ui->dialogs.last().text));
    QVERIFY(haldrow.Connection().isOpen());
}

void TestPayrollConnections::haldrowConnectsThroughItsDataLinkFile()
{
    TPayroll payroll;
    payroll.CompanyId = "HAL1";
    const QString folder = m_folders.filePath("haldrow");
    QDir().mkpath(folder);
    // Missing: raised only when interactive.
    payroll.Connect({}, {}, folder, TPayroll::HaldrowTemplateId, true, false, true);
    QVERIFY(!payroll.Active);
    // A missing data source is shown in a dialog, but a missing data-link file is thrown to the
    // caller. The link must be off after the exception too.
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError,
                             payroll.Connect({}, {}, folder, TPayroll::HaldrowTemplateId, true, false, false));
    QVERIFY(!payroll.Active);

    // This time the data-link file names a data source instead of a driver and server, so the
    // section has to exist before the same object connects again.
    writeFile(m_odbc->odbcIni(), QByteArray("[HALDROW]\nDriver=SQLite3\nDatabase=")
                                               + payrollDatabase("HAL1").toUtf8() + "\n");
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=HALDROW\r\n");
    writeFile(folder + "/Payroll.UDL",
              QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    payroll.Connect({}, {}, folder, TPayroll::HaldrowTemplateId, true, false, false);
    QVERIFY2(payroll.Active, qPrintable(m_ui->dialogs.isEmpty() ? QString() : m_ui->dialogs.first().text));
    QVERIFY(payroll.Connection().isOpen());
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestPayrollConnections)
#include "tst_payrollconnections.moc"
