// The options window's "Integration" page over the payroll link: the settings rows of the
// registered companies, the buttons that need a template, the "Active?" box against a real ODBC
// data source, the automatic-process flag and the template files.

#include "HrFixture.h"
#include "OdbcSandbox.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"

#include "admin/options/IntegrationPage.h"
#include "admin/options/TFOption.h"
#include "admin/options/TFOptionCustom.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollLinkServices.h"
#include "platform/registry/RegistryStore.h"
#include "shared/SealedSecret.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Admin;

// The ODBC sandbox, registry store, services and temporary folder last for the whole run, while
// the fixture, data module, scripted dialogs and window are built anew for each test. The objects
// with the shorter life sit in unique_ptr members so that init() and cleanup() decide when they
// go.
class TestIntegrationPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstFillAddsInactiveRowsAndButtonsFollowTheTemplate();
    void activeNeedsATemplateAndAWorkingDataSource();
    void autoProcessTicksAutoWhenAnyDatasetIsTicked();
    void templateGoesOutAndComesBackIn();

private:
    void openPage();
    void goToCompany(const QString &code);
    bool setting(const QString &code, const char *field);
    // Looks the panel up through the window, so openPage() must have run in the same test; before
    // that m_window is null.
    QWidget *page() const { return m_window->productProvider()->panel(TFOptionCustom::Integration); }

    // Shared by the tests and not emptied between them: the key file, AC01.db and the exported
    // out.sql are all placed here.
    QTemporaryDir m_folders;
    std::unique_ptr<OdbcSandbox> m_odbc;
    RegistryStore m_registry;
    PayrollLinkServices m_services;
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TPaylinkTables> m_module;
    std::unique_ptr<ScriptedUiServices> m_ui;
    std::unique_ptr<TFOption> m_window;
    // Borrowed from the window, which is why cleanup() nulls it before the window goes.
    IntegrationPage *m_page = nullptr;
};

void TestIntegrationPage::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // The key file is pointed into the temporary folder before any fixture or module exists, so
    // sealing in these tests does not depend on a key file elsewhere.
    SealedSecret::setDefaultKeyFile(m_folders.filePath(QStringLiteral("HR_Loc.key")));
    m_odbc = std::make_unique<OdbcSandbox>();
    RegistryStore::install(&m_registry);
    PayrollServices::install(&m_services);
}

void TestIntegrationPage::init()
{
    // Runs before each test because the "Active?" test expects EPAYDAY_AC01 to be absent at first
    // and creates it halfway through.
    m_odbc->setDataSources();
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    m_fixture->table(QStringLiteral("rbField"));
    // BR02 is registered but gets no PLSetting row here, so a row found for it later was added by
    // opening the page.
    m_fixture->addRow("Registration", {{"Code", "BR02"}, {"CompanyName", "Brindle Foods"}, {"Product", "HR"}});
    m_fixture->addRow("PLProgram", {{"Id", "epayday"},
                                    {"Name", "EPAYDAY"},
                                    {"DefaultDriver", "SQLite3"},
                                    {"TemplateGenKey", 0},
                                    {"DSNCreateInfo", "DSN=[DSN_NAME]\r\nDatabase=[DB_PATH]\r\nUID=[USER_NAME]"}});
    // The semicolon and both kinds of quote are deliberate: they end statements and strings in SQL
    // text, and the export and import test has to bring this name through unchanged.
    m_fixture->addRow("PLTemplate", {{"Id", "EPD1"}, {"Name", "ePayDay; 'odd' \"one\""}, {"ProgramId", "epayday"}});
    m_fixture->addRow("PLProgramDataset", {{"TemplateId", "EPD1"}, {"DatasetName", "Employee"},
                                           {"DatasetSql", "select Id, Name from Employees"}});
    m_fixture->addRow("PLPayrollField", {{"TemplateId", "EPD1"}, {"DatasetName", "Employee"}, {"FieldName", "Name"},
                                         {"FieldDescription", "It's \"the\" name; first"}, {"DisplayOrder", 1}});
    // Starts with a template and a data source name but switched off. The PLCompanyDSN row below
    // repeats the same data source name for the same company.
    m_fixture->addRow("PLSetting", {{"CompanyId", HrFixture::RegistrationCode},
                                    {"DataSource", "EPAYDAY_AC01"},
                                    {"UserName", "pay"},
                                    {"TemplateId", "EPD1"},
                                    {"Active", false}});
    m_fixture->addRow("PLCompanyDSN", {{"Code", HrFixture::RegistrationCode},
                                       {"CompanyName", "Acme"},
                                       {"DSNName", "EPAYDAY_AC01"},
                                       {"PayrollDataLocation", m_folders.filePath("AC01.db")},
                                       {"IsActive", false},
                                       {"Driver", "SQLite3"},
                                       {"PayrollProgDir", m_folders.path()}});
    // The rows above are written before the module opens the tables, so it starts on the finished
    // data.
    m_module = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    QVERIFY(!m_module->openFailed());
    m_ui = std::make_unique<ScriptedUiServices>();
    // Builds a string of 571 'Y' characters, so no position in it holds back a right.
    QString rights(571, QLatin1Char('Y'));
    AdministrationServices::values().UserRights = rights;
}

void TestIntegrationPage::cleanup()
{
    // Users go before what they use: the page pointer, the window, the dialogs, the module, and
    // last the fixture, whose table and database the window was given by pointer.
    m_page = nullptr;
    m_window.reset();
    m_ui.reset();
    m_module.reset();
    m_fixture.reset();
}

void TestIntegrationPage::openPage()
{
    OptionsEnvironment environment;
    // The environment takes plain pointers into the fixture, so the fixture has to outlive the
    // window.
    environment.registration = &m_fixture->table("Registration");
    environment.custom = m_fixture->database("DBCustom");
    environment.productCode = "HR";
    m_window = std::make_unique<TFOption>(environment);
    QVERIFY(m_window->selectPage(TFOptionCustom::Integration));
    m_page = m_window->productProvider()->integration();
    // The window is never shown here, so isVisible() would be false. isVisibleTo() asks whether
    // the panel would appear once the window did.
    QVERIFY(page()->isVisibleTo(m_window.get()));
}

void TestIntegrationPage::goToCompany(const QString &code)
{
    // Moves the settings data set itself instead of clicking in a grid; the page's buttons and box
    // are expected to follow its current row.
    QVERIFY(m_services.PayrollSettings()->locate(QStringLiteral("CompanyId"), code));
}

bool TestIntegrationPage::setting(const QString &code, const char *field)
{
    // A new cursor reads what is stored, not what the page displays. A company without a row also
    // gives false, the same answer as an unticked field.
    auto cursor = m_fixture->newCursor("PLSetting");
    if (!cursor->locate(QStringLiteral("CompanyId"), code))
        return false;
    return cursor->fieldByName(QLatin1String(field))->asBoolean();
}

void TestIntegrationPage::firstFillAddsInactiveRowsAndButtonsFollowTheTemplate()
{
    openPage();
    auto cursor = m_fixture->newCursor("PLSetting");
    // Two rows: the one written by init() and the one the page added for BR02.
    QCOMPARE(cursor->recordCount(), 2);
    QVERIFY(cursor->locate(QStringLiteral("CompanyId"), QStringLiteral("BR02")));
    QVERIFY(!cursor->fieldByName("Active")->asBoolean());
    QVERIFY(cursor->fieldByName("TemplateId")->asString().isEmpty());

    // Reads the buttons again at each call and returns the states in the order of the names, so
    // the lists compared below follow that order.
    const auto enabled = [this] {
        QList<bool> states;
        for (const char *name : {"btnDataSource", "btnChooseItems", "btnAutoProcess", "btnCreate"})
            states << page()->findChild<QPushButton *>(QLatin1String(name))->isEnabled();
        return states;
    };
    goToCompany(HrFixture::RegistrationCode);
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
    goToCompany("BR02");
    // Without a template the first three buttons are off, while btnCreate stays available.
    QCOMPARE(enabled(), (QList<bool>{false, false, false, true}));
    QCOMPARE(page()->findChild<QPushButton *>("btnChooseItems")->toolTip(), QStringLiteral("Choose items to import"));

    // A second opening adds nothing.
    m_window.reset();
    openPage();
    // Still two, because the fill leaves companies that already have a row alone.
    QCOMPARE(m_fixture->newCursor("PLSetting")->recordCount(), 2);
}

void TestIntegrationPage::activeNeedsATemplateAndAWorkingDataSource()
{
    openPage();
    auto *box = page()->findChild<QCheckBox *>("chkActive");

    goToCompany("BR02");
    // click() goes through the same signals as a user's click, so the page has to take the tick
    // back itself when it refuses.
    box->click();
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs.last().text, QStringLiteral("Please select a template before trying to make active"));
    QVERIFY(!box->isChecked());
    QVERIFY(!setting("BR02", "Active"));

    // The data source is not there yet: reported, and the row stays off.
    goToCompany(HrFixture::RegistrationCode);
    box->click();
    QVERIFY(!box->isChecked());
    QVERIFY(!setting(HrFixture::RegistrationCode, "Active"));
    QVERIFY(m_ui->dialogs.last().text.contains("EPAYDAY_AC01"));

    // An ODBC data source over an SQLite file: connected and active.
    {
        // The inner block matters: Qt needs every QSqlDatabase and QSqlQuery object of a
        // connection gone before removeDatabase() is called for it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "payroll-file");
        db.setDatabaseName(m_folders.filePath("AC01.db"));
        QVERIFY(db.open());
        // The table and columns match the dataset's "select Id, Name from Employees" set up in
        // init().
        QSqlQuery(db).exec("create table Employees (Id integer, Name varchar(40))");
        db.close();
    }
    QSqlDatabase::removeDatabase("payroll-file");
    QVERIFY(m_module->CreatePayrollDSN("epayday", HrFixture::RegistrationCode, "Acme", m_folders.filePath("AC01.db"),
                                       m_folders.path(), "pay", {}, "SQLite3", false));
    // Reads the connections again now that the data source exists; the next click is the same one
    // that was refused above.
    m_module->OpenPayrollConnections();
    box->click();
    QVERIFY2(box->isChecked(), qPrintable(m_ui->dialogs.last().text));
    QVERIFY(setting(HrFixture::RegistrationCode, "Active"));
    QCOMPARE(m_module->Payrolls().ActiveCount(), 1);

    // The opposite direction: a second click unticks the box and the stored flag follows.
    box->click();
    QVERIFY(!box->isChecked());
    QVERIFY(!setting(HrFixture::RegistrationCode, "Active"));
}

void TestIntegrationPage::autoProcessTicksAutoWhenAnyDatasetIsTicked()
{
    // The company has one unticked and one ticked dataset, so a single tick out of two must be
    // enough to set "Auto". The third row belongs to another company.
    m_fixture->addRow("PLAutoDataset", {{"CompanyCode", HrFixture::RegistrationCode}, {"DatasetName", "Employee"}, {"Auto", false}});
    m_fixture->addRow("PLAutoDataset", {{"CompanyCode", HrFixture::RegistrationCode}, {"DatasetName", "Leave"}, {"Auto", true}});
    m_fixture->addRow("PLAutoDataset", {{"CompanyCode", "BR02"}, {"DatasetName", "Employee"}, {"Auto", true}});
    openPage();
    goToCompany(HrFixture::RegistrationCode);
    QString shown;
    // Queued before the click, because click() does not return while the modal window is open. The
    // timer fires inside that window's own event loop, notes the title and closes it; with no
    // modal window the title stays empty and the comparison fails.
    QTimer::singleShot(0, this, [&shown] {
        if (QWidget *window = QApplication::activeModalWidget()) {
            shown = window->windowTitle();
            window->close();
        }
    });
    page()->findChild<QPushButton *>("btnAutoProcess")->click();
    QCOMPARE(shown, QStringLiteral("Automatic Process Options"));
    QVERIFY(setting(HrFixture::RegistrationCode, "Auto"));
}

void TestIntegrationPage::templateGoesOutAndComesBackIn()
{
    openPage();
    goToCompany(HrFixture::RegistrationCode);
    const QString file = m_folders.filePath("out.sql");
    QString proposed;
    // Stands in for the file dialog. Export calls it with save set and its proposed name is kept;
    // import gets the same path back and so reads what export wrote.
    m_page->chooseFile = [&](bool save, const QString &name) {
        if (save)
            proposed = name;
        return file;
    };
    page()->findChild<QPushButton *>("btnExport")->click();
    QCOMPARE(proposed, QStringLiteral("ePayDay; 'odd' \"one\".sql"));
    QVERIFY(QFileInfo::exists(file));

    // The name exists: Yes reuses the template, whose rows come back as they were.
    {
        // Empties the field rows but keeps the template, so the name clash still occurs and any
        // field row found afterwards came from the file.
        Engine::Query clear;
        clear.setDatabase(m_fixture->database("DBPayLink"));
        clear.setSql("delete from PLPayrollField");
        clear.execSql();
    }
    // The answer is queued first, since the question is asked during the click.
    m_ui->answers.append({DialogResult::Yes, {}});
    page()->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_ui->dialogs.last().text,
             QStringLiteral("A template called ePayDay; 'odd' \"one\" already exists. Do you wish to override this?"));
    auto fields = m_fixture->newCursor("PLPayrollField");
    QCOMPARE(fields->recordCount(), 1);
    // EPD1 again, not a newly drawn id; together with the single PLTemplate row below this shows
    // that the existing template was reused.
    QCOMPARE(fields->fieldByName("TemplateId")->asString(), QStringLiteral("EPD1"));
    QCOMPARE(fields->fieldByName("FieldDescription")->asString(), QStringLiteral("It's \"the\" name; first"));
    QCOMPARE(m_fixture->newCursor("PLTemplate")->recordCount(), 1);

    // No template on the row: nothing is written.
    goToCompany("BR02");
    // The earlier export is removed first, otherwise the file would exist whatever this click did.
    QFile::remove(file);
    page()->findChild<QPushButton *>("btnExport")->click();
    QVERIFY(!QFileInfo::exists(file));
}

QTEST_MAIN(TestIntegrationPage)
#include "tst_integrationpage.moc"
