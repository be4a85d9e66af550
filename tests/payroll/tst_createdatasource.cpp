/*
 * Drives the data source setup window against a payroll module on a test database, with the ODBC
 * ini files redirected to a sandbox and the dialogs recorded. Each test adds a payroll program,
 * calls Prepare for company AC01 and template MYOB1, works the window's controls and handlers
 * directly, and then checks the stored rows, the dialog texts, the ini file or a picture. The
 * sandbox lives for the whole run, while the database, the module and the dialog recorder are
 * rebuilt around each test.
 */
#include "HrFixture.h"
#include "OdbcSandbox.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/screens/OdbcSourcesWindow.h"
#include "payroll/screens/TfrmCreateDS.h"

#include "admin/users/TFUser.h"
#include "engine/Field.h"
#include "shared/SealedSecret.h"
#include "shared/TtvnDBISAMTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

class TestCreateDataSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingMakesTheCompanyRow();
    void programWithoutDriverKeepsTheDriverControlsOff();
    void createSwitchesTheLinkOffAndMakesTheDataSource();
    void createWithoutAutoCreateOpensTheOdbcWindow();
    void passwordChangeKeepsTheStoredOneOnCancel();
    void screenshots();

private:
    void addProgram(const QString &driver);
    QString stored(const QString &sql);

    std::unique_ptr<OdbcSandbox> m_odbc;
    QTemporaryDir m_folders;
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TPaylinkTables> m_module;
    std::unique_ptr<ScriptedUiServices> m_ui;
};

void TestCreateDataSource::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // Set before init seals the first password, because sealing and the later reading of it have
    // to use the same key file.
    SealedSecret::setDefaultKeyFile(m_folders.filePath(QStringLiteral("HR_Loc.key")));
    m_odbc = std::make_unique<OdbcSandbox>();
}

void TestCreateDataSource::init()
{
    // The sandbox outlives the test, so its odbc.ini is emptied here; otherwise MYOB_AC01 made by
    // one test would still be there in the next.
    m_odbc->setDataSources();
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    m_fixture->table(QStringLiteral("rbField"));
    // Opened on the fixture's own location settings, so the rows added through m_fixture are the
    // ones the module reads. The tables have to exist by now.
    m_module = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    QVERIFY(!m_module->openFailed());
    m_fixture->addRow("PLTemplate", {{"Id", "MYOB1"}, {"Name", "Myob"}, {"ProgramId", "myob"}});
    m_fixture->addRow("PLSetting", {{"CompanyId", "AC01"}, {"UserName", "pay"},
                                    {"Password", SealedSecret::seal("old")}, {"TemplateId", "MYOB1"}, {"Active", true}});
    // Comes after the template and setting rows, so that they are in place when the connections
    // are opened.
    m_module->OpenPayrollConnections();
    m_ui = std::make_unique<ScriptedUiServices>();
}

// Releases in the reverse order of init: the module goes before the fixture whose database it was
// opened on.
void TestCreateDataSource::cleanup()
{
    m_ui.reset();
    m_module.reset();
    m_fixture.reset();
}

// An empty driver is stored as null, which gives a program without a default driver. DSNCreateInfo
// is a pattern with one setting to a line and its placeholders in square brackets.
void TestCreateDataSource::addProgram(const QString &driver)
{
    m_fixture->addRow("PLProgram", {{"Id", "myob"},
                                    {"Name", "MYOB Accounting"},
                                    {"DefaultDriver", driver.isEmpty() ? QVariant() : driver},
                                    {"AllowCreate", true},
                                    {"DSNCreateInfo", "DSN=[DSN_NAME]\r\nDatabase=[DB_PATH]"},
                                    {"DBDefaultExt", "*.db"}});
}

// RunSql is asked for the column named Value, so each statement passed in has to alias its result
// to that name.
QString TestCreateDataSource::stored(const QString &sql)
{
    return m_module->RunSql(sql, QStringLiteral("Value"));
}

void TestCreateDataSource::openingMakesTheCompanyRow()
{
    addProgram("SQLite3");
    TfrmCreateDS window(*m_module);
    // A blank or unknown company or template makes Prepare return false, and the count of 0 below
    // shows that none of the four refusals left a row behind.
    QVERIFY(!window.Prepare(QString(), "MYOB1"));
    QVERIFY(!window.Prepare("AC01", QString()));
    QVERIFY(!window.Prepare("NOPE", "MYOB1"));
    QVERIFY(!window.Prepare("AC01", "NOPE"));
    QCOMPARE(stored("select count(*) as Value from PLCompanyDSN"), QStringLiteral("0"));

    QVERIFY(window.Prepare("AC01", "MYOB1"));
    QCOMPARE(stored("select DSNName as Value from PLCompanyDSN where Code = 'AC01'"), QStringLiteral("MYOB_AC01"));
    QCOMPARE(stored("select Driver as Value from PLCompanyDSN where Code = 'AC01'"), QStringLiteral("SQLite3"));
    QCOMPARE(stored("select CompanyName as Value from PLCompanyDSN where Code = 'AC01'"),
             QStringLiteral("Acme Manufacturing"));
    QVERIFY(window.chkAutoCreate->isChecked());
    QCOMPARE(window.windowTitle(), QStringLiteral("Datasource Setup "));
    // The window starts folded at 177 pixels; checking Advanced unfolds it to 435.
    QCOMPARE(window.height(), 177);
    QVERIFY(!window.tglDataFolder->isChecked());
    QVERIFY(window.tglProgDirFolder->isChecked());
    window.btnAdvanced->setChecked(true);
    QCOMPARE(window.height(), 435);
    QCOMPARE(window.cboDriver->currentText(), QStringLiteral("SQLite3"));
    QCOMPARE(window.btnTest->toolTip(), QStringLiteral("Test datasource"));

    // No data source yet: Test says so, and closing selects none.
    window.TestClick();
    QVERIFY(m_ui->dialogs.last().text.startsWith("A datasource is not present."));
    window.Finish();
    QVERIFY(window.SelectedDatasource.isEmpty());
}

// Without a default driver Prepare still succeeds and makes the row with an empty Driver, but the
// controls that depend on a driver stay disabled.
void TestCreateDataSource::programWithoutDriverKeepsTheDriverControlsOff()
{
    addProgram(QString());
    TfrmCreateDS window(*m_module);
    QVERIFY(window.Prepare("AC01", "MYOB1"));
    for (QWidget *control : std::initializer_list<QWidget *>{window.cboDriver, window.edtDataLocation, window.btnTest,
                                                             window.btnCreate, window.chkAutoCreate})
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(window.lblProgDir->text(), QStringLiteral("Directory"));
    QVERIFY(stored("select Driver as Value from PLCompanyDSN where Code = 'AC01'").isEmpty());
}

void TestCreateDataSource::createSwitchesTheLinkOffAndMakesTheDataSource()
{
    addProgram("SQLite3");
    TfrmCreateDS window(*m_module);
    QVERIFY(window.Prepare("AC01", "MYOB1"));
    // A driver that is not installed: refused, and the link is off all the same.
    window.cboDriver->setCurrentText("Missing Driver");
    // In a combo box that is not editable, setCurrentText selects only a text already in the list,
    // so the item is added before it is selected.
    window.cboDriver->addItem("Missing Driver");
    window.cboDriver->setCurrentText("Missing Driver");
    window.CreateClick();
    QCOMPARE(m_ui->dialogs.last().text, QStringLiteral("ODBC Driver \"Missing Driver\" is not found"));
    // Lower case keeps the check independent of how the backend spells a boolean.
    QCOMPARE(stored("select Active as Value from PLSetting where CompanyId = 'AC01'").toLower(),
             QStringLiteral("false"));

    window.cboDriver->setCurrentText("SQLite3");
    window.edtDataLocation->setText(m_folders.filePath("myob.db"));
    window.CreateClick();
    QCOMPARE(m_ui->dialogs.last().text, QStringLiteral("DSN has been successfully created"));
    window.Finish();
    QCOMPARE(window.SelectedDatasource, QStringLiteral("MYOB_AC01"));
    // Connects through the data source just made, with the user and the plain form of the password
    // that init stored sealed.
    QVERIFY(window.TestConnection("pay", "old"));
}

void TestCreateDataSource::createWithoutAutoCreateOpensTheOdbcWindow()
{
    addProgram("SQLite3");
    TfrmCreateDS window(*m_module);
    QVERIFY(window.Prepare("AC01", "MYOB1"));
    window.chkAutoCreate->setChecked(false);
    QStringList shown;
    // The hook builds the sources window without showing it and copies its lists, so CreateClick
    // returns without waiting for a user.
    window.openOdbcAdministrator = [&](QWidget *parent) {
        OdbcSourcesWindow sources(parent);
        for (int i = 0; i < sources.lstDrivers->count(); ++i)
            shown << sources.lstDrivers->item(i)->text();
        shown << sources.lstFiles->item(0)->text();
    };
    window.CreateClick();
    // The two drivers come from the sandbox's odbcinst.ini and the file is its odbc.ini; other
    // names here would mean that the redirection did not take hold.
    QCOMPARE(shown, (QStringList{"SQLite3", "PostgreSQL Unicode", m_odbc->odbcIni()}));
    QVERIFY(OdbcSandbox::fileText(m_odbc->odbcIni()).isEmpty());
    QCOMPARE(stored("select IsActive as Value from PLCompanyDSN where Code = 'AC01'").toLower(),
             QStringLiteral("false"));
}

void TestCreateDataSource::passwordChangeKeepsTheStoredOneOnCancel()
{
    addProgram("SQLite3");
    TfrmCreateDS window(*m_module);
    QVERIFY(window.Prepare("AC01", "MYOB1"));
    const QString before = stored("select Password as Value from PLSetting where CompanyId = 'AC01'");
    QString caption;
    // Returning false plays a cancelled dialog, after which the stored password has to be the same
    // text as before.
    window.runPasswordDialog = [&](Admin::TFUser &dialog) {
        caption = dialog.windowTitle();
        return false;
    };
    window.PasswordClick();
    QCOMPARE(caption, QStringLiteral("Change Password"));
    QCOMPARE(stored("select Password as Value from PLSetting where CompanyId = 'AC01'"), before);

    window.runPasswordDialog = [](Admin::TFUser &dialog) {
        // A semicolon separates the items of a connection string, so this password also shows that
        // such a character survives storing.
        dialog.edtNewPwd->setText("fresh;one");
        dialog.edtConfirmPwd->setText("fresh;one");
        dialog.btnOkClick();
        return dialog.passed();
    };
    window.PasswordClick();
    const QString after = stored("select Password as Value from PLSetting where CompanyId = 'AC01'");
    // The table holds the sealed form; PayrollPassword turns it back into plain text with the
    // company's code.
    QVERIFY(SealedSecret::isSealed(after));
    QCOMPARE(TPaylinkTables::PayrollPassword(after, "AC01"), QStringLiteral("fresh;one"));
}

void TestCreateDataSource::screenshots()
{
    addProgram("SQLite3");
    TfrmCreateDS window(*m_module);
    QVERIFY(window.Prepare("AC01", "MYOB1"));
    window.show();
    // The window has to be on the screen before it is grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(TestSupport::grabToPng(window, QStringLiteral("datasource-setup")));
    window.btnAdvanced->setChecked(true);
    QVERIFY(TestSupport::grabToPng(window, QStringLiteral("datasource-setup-advanced")));
}

QTEST_MAIN(TestCreateDataSource)
#include "tst_createdatasource.moc"
