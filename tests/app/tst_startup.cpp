// The program's start-up and shut-down in-process: the steps in their order on the log-in
// window, what a cancelled log-in, a newer database, a failing step and a failing payroll link
// leave behind, and the order in which the objects are freed.

#include "app/Application.h"
#include "app/ApplicationContext.h"
#include "screens/main/TFMain.h"

#include "admin/firsttime/FirstTime.h"
#include "admin/login/ConfirmIdPassword.h"
#include "admin/login/SplashLogin.h"
#include "admin/login/TFSplash.h"
#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollLinkServices.h"

#include "email/log/RunLog.h"
#include "foundation/neighbours/EmailServices.h"
#include "shared/MemoFields.h"
#include "email/TEmailTables.h"
#include "foundation/neighbours/EmailTables.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"
#include "TestBackend.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "foundation/neighbours/LoginWindow.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "platform/InstanceManager.h"
#include "shared/MemIniFile.h"
#include "shared/ShareDates.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Two sides must agree on this value: writeLocationFile() stores it as it stands for first-time
// set-up, and the log-ins enter its toUpper() form.
const QString AdminPassword = QStringLiteral("Start-Here-42");

// A log-in window that logs in through the real log-in rule with scripted entries and records
// what the start-up asks of it.
class ScriptedLogin : public AdministrationServices::LoginWindow
{
public:
    // The log is held by reference and belongs to the test object, so the entries are still
    // readable after the start-up has destroyed the window.
    ScriptedLogin(QStringList &log, bool cancel)
        : m_log(log)
        , m_cancel(cancel)
    {
        // The flag is raised as soon as the window exists and lowered in Finish(). A cancelled
        // log-in does not get as far as Finish(); init() then replaces the whole Values object
        // before the next test.
        AdministrationServices::values().SplashProgress = true;
    }

    // The call is logged before the outcome is decided, so a cancelled log-in still leaves exactly
    // one entry. A refused password also comes back as Cancelled, which a test would see as a
    // start that fails with cancelled() set.
    Result Login() override
    {
        m_log << QStringLiteral("Login");
        if (m_cancel)
            return Result::Cancelled;
        // The security module has to exist before the window is asked to log in, because the
        // log-in rule works on three of that module's data sets. CreatedInOrder has it first for
        // this reason too.
        TSecurityTables &security = *TSecurityTables::instance();
        Admin::ConfirmIdPassword login({security.dataSet("TcomUser"), security.dataSet("FcomUserLookup"),
                                        security.dataSet("FcomRegistration")},
                                       QStringLiteral("PC1"));
        // The user id goes in as lower case, yet the tests expect the user code in capitals
        // afterwards, so this entry also covers the change of case.
        return login.attempt(QStringLiteral("admin"), AdminPassword.toUpper()) ? Result::Accepted : Result::Cancelled;
    }
    void ShowProgress() override { m_log << QStringLiteral("ShowProgress"); }
    // A step text gets a prefix so that it cannot be taken for one of the fixed entries: "Common
    // Tables" is logged as "Progress:Common Tables".
    void Progress(const QString &text) override
    {
        if (!text.isEmpty()) // the tables' before-open refreshes carry no step
            m_log << QStringLiteral("Progress:") + text;
    }
    void Finish() override
    {
        AdministrationServices::values().SplashProgress = false;
        m_log << QStringLiteral("Finish");
    }

private:
    QStringList &m_log;
    bool m_cancel;
};

// A receiver whose event handling fails, as a screen's handler might.
class ThrowingReceiver : public QObject
{
public:
    // Only QEvent::User fails; other events keep QObject's handling, so the object can be created
    // and destroyed normally.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw Engine::EngineError(QStringLiteral("handler failed"));
        return QObject::event(event);
    }
};

// Fails at the one call the start-up makes to load payroll. The exception's text matters:
// failingPayrollStillReachesMainWindow() looks for it at the end of the progress line.
class FailingPayroll : public PayrollServices
{
public:
    void OpenPayrollConnections() override { throw Engine::EngineError(QStringLiteral("payroll server unreachable")); }
};

// The complete expected log of a successful first start. It is compared as a whole list, so a
// missing, additional or swapped step fails the test. "Final Processing" stands in it twice, once
// before and once during the main window's first showing.
const QStringList StepTexts = {
    "Login", "ShowProgress", "Progress:Common Tables", "Progress:Email Tables", "Progress:Custom Tables",
    "Progress:Loading Payroll", "Progress:Payroll Module Loaded.", "Progress:Main Screen",
    "Progress:Automatic Processes", // the main window's daily pre-processing
    "Progress:Address Screen", "Progress:Phone Screen", "Progress:Final Processing",
    // the main window's first showing
    "Progress:Email Processing", "Progress:Final Processing", "Finish"};

// Names as owned() reports them after a full start. The same list turned round is the expected
// order of freeing, so RunLog goes first and SecurityTables last.
const QStringList CreatedInOrder = {"SecurityTables", "RuvasterTables", "CommonTables", "EmailTables",
                                    "CustomTables",   "PaylinkTables",  "MainScreen",     "AddressScreen", "PhoneScreen",
                                    "RunLog"};

// The list is taken by value, so turning it round leaves the shared constant as it was.
QStringList reversed(QStringList names)
{
    std::reverse(names.begin(), names.end());
    return names;
}

} // namespace

// Each test gets a new database, location file and recording user interface from init(), chooses a
// log-in window, and then runs an ApplicationContext through Start() and, where freeing matters,
// ShutDown(). Results are read from three places: m_log for the steps, m_ui for the messages
// shown, and the context for what it owns.
class TestStartUp : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Holds HR_Loc.ini, which the security module finds through the environment's locationFolders.
    // The folder is removed together with this object.
    std::unique_ptr<QTemporaryDir> m_locationDir;
    // Collects the dialogs that the program asks for, so a test can count and read them through
    // shownTexts().
    std::unique_ptr<ScriptedUiServices> m_ui;
    // Shared by all the scripted windows of a test. seededDatabase() empties it so that a second
    // start is judged by its own steps.
    QStringList m_log;

    // Without an argument the product's data lies in the same folder as the common and e-mail
    // data. missingProductFolderStops() passes another path to break just that one entry.
    void writeLocationFile(const QString &productFolder = QString())
    {
        // The three strings are put in by a single arg() call, so a percent sign inside a folder
        // name is not taken for a placeholder. %1 serves both Common and Email.
        QString text = QStringLiteral("[Location]\nCommon=%1\nEmail=%1\nDunsvale=%2\n[FirstTime]\nAdminPassword=%3\n")
                           .arg(m_data->folder(), productFolder.isEmpty() ? m_data->folder() : productFolder,
                                AdminPassword);
        if (m_data->isPostgres()) {
            const Engine::ServerSettings &server = m_data->serverSettings();
            // The port is a number and needs an arg() of its own; each call fills the lowest
            // placeholders still open, so the order host, port, database, user must follow %1 to
            // %4.
            text += QStringLiteral("[Server]\nRemoteHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                        .arg(server.host)
                        .arg(server.port)
                        .arg(server.database, server.user);
            // The password is not written to the file; it is handed over through the process
            // environment.
            qputenv("PESAF_SERVER_PASSWORD", server.password.toUtf8());
        }
        QFile file(m_locationDir->filePath(QStringLiteral("HR_Loc.ini")));
        // Truncate matters when the file is written a second time within a test: the new text has
        // to replace the old one, not follow it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed when it goes out of scope here, so the text is complete on disk
        // before a context reads it.
        file.write(text.toUtf8());
    }

    void scriptLogin(bool cancel)
    {
        // A factory and not a window is installed, because the start-up creates and owns the
        // window itself. The lambda refers to this test object's log, and cleanup() takes the
        // factory away again.
        AdministrationServices::setLoginWindowFactory([this, cancel] { return std::make_unique<ScriptedLogin>(m_log, cancel); });
    }

    // One entry for each dialog, its lines joined by '|'. The list's size is therefore the number
    // of messages, and the lines "", "handler failed", "" read as "|handler failed|".
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const DialogRequest &dialog : m_ui->dialogs)
            texts << dialog.lines.join(QLatin1Char('|'));
        return texts;
    }

    // A first start that seeds the database and is shut down again.
    void seededDatabase()
    {
        // This start uses a context of its own, which is gone before the caller makes the one
        // under test.
        scriptLogin(false);
        ApplicationContext first;
        QVERIFY2(first.Start(), qPrintable(TovrinCommon::LastError));
        first.ShutDown();
        // What the seeding start logged or showed must not count. newerDatabaseShowsOldVersion(),
        // for one, expects an empty log and a single message.
        m_log.clear();
        m_ui->dialogs.clear();
    }

    // The product's registration row, where the options are kept.
    std::unique_ptr<TtvnDBISAMTable> productRegistration()
    {
        // The session may already know the security database from an earlier use in the same test;
        // it is added only when it is not found.
        Engine::Database *db = m_data->session().database(QStringLiteral("DBSecurity"));
        if (!db)
            db = m_data->addDatabase(QStringLiteral("DBSecurity"));
        auto registration = std::make_unique<TtvnDBISAMTable>();
        registration->setDatabase(db);
        registration->setTableName(QStringLiteral("Registration"));
        registration->open();
        // locatePrimaryRow() also leaves the cursor on the product's row, which the callers go on
        // to read and edit. A missing row ends the whole run, since QVERIFY's plain return does
        // not fit a function that returns a value.
        if (!OptionsStore::locatePrimaryRow(*registration, QStringLiteral("HR")))
            qFatal("no registration row of the product");
        return registration;
    }

    // Replaces the whole settings text, so afterwards the row holds a version and no other option.
    void setStoredVersion(const QString &version)
    {
        const auto registration = productRegistration();
        registration->edit();
        registration->fieldByName(QStringLiteral("IniSettings"))
            ->setAsString(QStringLiteral("[Options]\r\nVersion=%1\r\n").arg(version));
        registration->post();
    }

    // Opens a table of its own, so it reads what was stored and not what the program still holds
    // in memory. A missing user row gives an empty text, which fails the caller's search for
    // LoadTime.
    QString userSettings()
    {
        Engine::Database *db = m_data->session().database(QStringLiteral("DBSecurity"));
        if (!db)
            db = m_data->addDatabase(QStringLiteral("DBSecurity"));
        Engine::Table users;
        users.setDatabase(db);
        users.setTableName(QStringLiteral("User"));
        users.open();
        return users.locate(QStringLiteral("Code"), QStringLiteral("ADMIN"))
            ? users.fieldByName(QStringLiteral("IniSettings"))->asString()
            : QString();
    }

    // Options as an administrator keeps them in the product's registration row.
    void setStoredOptions(const QList<QPair<QString, QString>> &values)
    {
        const auto registration = productRegistration();
        Engine::Field *settings = registration->fieldByName(QStringLiteral("IniSettings"));
        MemIniFile ini;
        // The stored text is loaded first and written back with the new keys, so other options in
        // the row survive, unlike in setStoredVersion().
        TovrinCommonShare::MemoFieldToIni(ini, *settings);
        for (const auto &[key, value] : values)
            ini.writeString(QStringLiteral("OptionsCustom"), key, value);
        TovrinCommonShare::IniToMemoField(ini, *settings);
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        // Puts in the real set-up; startsAndShutsDownInOrder() checks by the company name that it
        // was the one that ran.
        FirstTimeCommon::install();
        FirstTimeSetup::askPassword() = nullptr; // the location file gives it; nobody is asked
        TSecurityTables::Environment &environment = TSecurityTables::environment();
        // Fixed screen values keep the start-up independent of the display that the tests run on.
        environment.screenSize = [] { return QSize(1280, 1024); };
        environment.screenDpi = [] { return 96.0; };
        // The same workstation name that ScriptedLogin passes to the log-in rule.
        // splashWindowLogsIn() looks for it as a key under LastAccessed.
        environment.computerName = QStringLiteral("PC1");
    }

    // The state, option and error objects live as long as the process, so whatever the previous
    // test left in them is cleared before anything new is built.
    void init()
    {
        AppState::instance().reset();
        ShareState::instance().reset();
        AdministrationServices::values() = AdministrationServices::Values();
        OptionsStore::OptionsIni().clear();
        OptionsStore::UserIni().clear();
        TovrinCommon::LastError.clear();
        // Put back to 0 so that an earlier start's value does not carry over;
        // startsAndShutsDownInOrder() then checks that Start() sets the program's own empty date.
        TovrinCommonShare::SetEmptyDate(0);
        m_log.clear();
        m_ui = std::make_unique<ScriptedUiServices>();
        m_data = std::make_unique<TestDatabase>();
        m_locationDir = std::make_unique<QTemporaryDir>();
        // The temporary folder has to exist before its path is given out, and the database before
        // writeLocationFile() asks it for a folder.
        TSecurityTables::environment().locationFolders = {m_locationDir->path()};
        writeLocationFile();
    }

    void cleanup()
    {
        // A test may have installed a payroll object that lived on its own stack, so the pointer
        // is withdrawn before the next test starts.
        PayrollServices::install(nullptr);
        AdministrationServices::setLoginWindowFactory({});
        m_ui.reset();
        m_data.reset();
        m_locationDir.reset();
    }

    // A new database: first-time set-up, log-in, every step announced in order, the main
    // window shown; then freed last created first, the security module last.
    void startsAndShutsDownInOrder()
    {
        scriptLogin(false);
        ApplicationContext context;
        QStringList freed;
        // Called with an object's name as it is freed, which makes the order of ShutDown()
        // visible.
        context.freeing = [&freed](const QString &name) { freed << name; };
        QVERIFY2(context.Start(), qPrintable(TovrinCommon::LastError));
        QCOMPARE(m_log, StepTexts);
        QCOMPARE(context.owned(), CreatedInOrder);
        // The database was created a moment ago, so this start has to see itself as the first.
        QVERIFY(context.security()->FirstRun);
        // The administration subsystem's set-up ran, not the foundation's stand-in.
        Engine::DataSet &registration = context.security()->dataSet(QStringLiteral("FcomRegistration"));
        // This also moves the cursor to the product's row, from which the next check reads the
        // company name.
        QVERIFY(OptionsStore::locatePrimaryRow(registration, QStringLiteral("HR")));
        QCOMPARE(registration.fieldByName(QStringLiteral("CompanyName"))->asString(), QStringLiteral("Your Company Name"));
        QCOMPARE(AppState::instance().userCode, QStringLiteral("ADMIN"));
        QVERIFY(!AppState::instance().starting);
        QVERIFY(context.mainWindow()->isVisible());
        QCOMPARE(TovrinCommonShare::EmptyDate(), TovrinCommonShare::ProgramEmptyDate);
        QCOMPARE(AdministrationServices::values().ProductTitle, QStringLiteral("Safrin"));
        QVERIFY(shownTexts().isEmpty());
        // At this point the load time is only known to be in the settings in memory. After
        // ShutDown() the user's stored row is read to see that it was saved.
        QVERIFY(!OptionsStore::UserIni().readString(QStringLiteral("History"), QStringLiteral("LoadTime")).isEmpty());

        context.ShutDown();
        QCOMPARE(freed, reversed(CreatedInOrder));
        QVERIFY(context.owned().isEmpty());
        // The load time went back into the user's row with the user's settings.
        QVERIFY2(userSettings().contains(QStringLiteral("LoadTime=")), qPrintable(userSettings()));
    }

    void cancelCreatesNoModules()
    {
        scriptLogin(true);
        ApplicationContext context;
        QVERIFY(!context.Start());
        // Start() returns false both for a cancelled log-in and for a failure; cancelled() tells
        // them apart.
        QVERIFY(context.cancelled());
        QCOMPARE(m_log, QStringList{"Login"});
        // These two are made before the log-in is asked for, so they exist even when it is
        // refused. The context still owns them.
        QCOMPARE(context.owned(), (QStringList{"SecurityTables", "RuvasterTables"}));
        QVERIFY(!context.common());
        QVERIFY(!context.email());
        QVERIFY(!context.mainWindow());
        QVERIFY(!AppState::instance().starting);
    }

    void newerDatabaseShowsOldVersion()
    {
        seededDatabase();
        // Higher than the running program's version, which makes the database the newer side.
        setStoredVersion(QStringLiteral("99.0.0.0"));
        ApplicationContext context;
        QVERIFY(!context.Start());
        QVERIFY(!context.cancelled());
        QVERIFY(m_log.isEmpty()); // no log-in window
        // The version is checked before the second module is created, so a refused database leaves
        // the security module alone.
        QCOMPARE(context.owned(), QStringList{"SecurityTables"});
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY2(shownTexts().first().contains(QStringLiteral("You are using an old version (")), qPrintable(shownTexts().first()));
        QVERIFY(shownTexts().first().contains(QStringLiteral("to enable use of (99.0.0.0)")));
        // The application's title is set before the security module speaks.
        QVERIFY2(shownTexts().first().contains(QStringLiteral(") of Peplar & OHS\r\r")), qPrintable(shownTexts().first()));
    }

    void failingPayrollStillReachesMainWindow()
    {
        // Declared before the context, so it is destroyed after it; the services keep only a
        // pointer to it.
        FailingPayroll payroll;
        PayrollServices::install(&payroll);
        scriptLogin(false);
        ApplicationContext context;
        QVERIFY2(context.Start(), qPrintable(TovrinCommon::LastError));
        QVERIFY(m_log.contains(QStringLiteral("Progress:Error loading payroll: payroll server unreachable")));
        QVERIFY(!m_log.contains(QStringLiteral("Progress:Payroll Module Loaded.")));
        QVERIFY(context.mainWindow()->isVisible());
        QVERIFY(shownTexts().isEmpty());
    }

    // The payroll link's own module: opened on the new database, with the rows set-up gave it.
    void payrollLinkModuleLoads()
    {
        PayrollLinkServices::install();
        scriptLogin(false);
        ApplicationContext context;
        const bool started = context.Start();
        // The factory is withdrawn before the result is checked. QVERIFY2 leaves the function on
        // failure, and the factory would then still be in place for the following tests. That is
        // why the result waits in a variable.
        PayrollLinkModule::setFactory({});
        QVERIFY2(started, qPrintable(TovrinCommon::LastError));
        QVERIFY(m_log.contains(QStringLiteral("Progress:Payroll Module Loaded.")));
        TPaylinkTables *module = TPaylinkTables::instance();
        QVERIFY(module && !module->openFailed());
        QCOMPARE(module->Payrolls().Count(), 1); // the one registered company
        // The link's own fourteen and the upgrade scripts' "User", "Incident RTW" and "Leave History".
        QCOMPARE(module->RunSql(QStringLiteral("select count(*) as N from PLDisplayCategory"), QStringLiteral("N")),
                 QStringLiteral("17"));
        // The ready-made templates, listed by name for the options screen.
        Engine::DataSet &templates = module->dataSet(QStringLiteral("qryTemplates"));
        templates.open();
        QCOMPARE(templates.recordCount(), 12);
        // Straight after opening, the cursor is on the first row, so this name also shows that the
        // list is sorted.
        QCOMPARE(templates.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Arrow Dataflex"));
        QVERIFY(shownTexts().isEmpty());
        context.ShutDown();
        // Shutting down frees the module and also clears its instance pointer.
        QVERIFY(!TPaylinkTables::instance());
    }

    // A product folder that is gone stops the start-up after its message; what was made is freed
    // in reverse and the message loop is not reached.
    void missingProductFolderStops()
    {
        if (m_data->isPostgres())
            QSKIP("the server holds every database: there are no folders");
        // The first start runs with good folders, so in the second one the product folder is the
        // only thing wrong.
        seededDatabase();
        writeLocationFile(m_data->folder(QStringLiteral("gone")) + QStringLiteral("/product"));
        ApplicationContext context;
        QStringList freed;
        context.freeing = [&freed](const QString &name) { freed << name; };
        QVERIFY(!context.Start());
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY2(shownTexts().first().contains(QStringLiteral(
                     "(28) CustomData.CustomTablesCreate\rProblem Accessing Custom Files\r\r")),
                 qPrintable(shownTexts().first()));
        // The custom tables are listed although opening them failed: the object was made and has
        // to be freed. The payroll link and the three screens are absent, but the run log was
        // still created.
        const QStringList made = {"SecurityTables", "RuvasterTables", "CommonTables", "EmailTables",
                                  "CustomTables",   "RunLog"};
        QCOMPARE(context.owned(), made);
        QVERIFY(!context.mainWindow());
        // Only the end of the log is compared. After the custom tables fail, the payroll steps are
        // left out while the screen steps are still announced, and Finish() is still called. With
        // ten entries, mid(4) gives the last six.
        QCOMPARE(m_log.mid(m_log.size() - 6),
                 (QStringList{"Progress:Custom Tables", "Progress:Main Screen", "Progress:Address Screen",
                              "Progress:Phone Screen", "Progress:Final Processing", "Finish"}));
        context.ShutDown();
        QCOMPARE(freed, reversed(made));
    }

    // An exception that reaches the event loop is reported and the program goes on.
    void eventLoopReportsExceptions()
    {
        ThrowingReceiver receiver;
        QEvent event(QEvent::User);
        // The direct way: the exception is caught on its way out of sendEvent(), which then
        // returns false.
        QVERIFY(!QCoreApplication::sendEvent(&receiver, &event));
        // The queued way: postEvent() takes ownership, so this event must come from the heap, and
        // it is delivered by processEvents(). Together with the direct one it gives two reports.
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(shownTexts(), (QStringList{"|handler failed|", "|handler failed|"}));
    }

    // A later start hands its command line to this one and ends with 0; the main window comes
    // back from the task bar.
    void secondStartRestoresMainWindow()
    {
        // The process id keeps test runs on one machine from meeting each other through the same
        // key.
        const QString key = QStringLiteral("tst_startup %1").arg(QCoreApplication::applicationPid());
        InstanceManager guard(key);
        QCOMPARE(guard.claim({QStringLiteral("first")}), InstanceManager::Outcome::First);
        scriptLogin(false);
        ApplicationContext context;
        QVERIFY2(context.Start(), qPrintable(TovrinCommon::LastError));
        TFMain *shell = context.mainWindow();
        shell->setWindowState(Qt::WindowMinimized);

        QProcess second;
        second.setProgram(QStringLiteral(INSTANCE_HELPER));
        second.setArguments({key, QStringLiteral("--data"), QStringLiteral("elsewhere")});
        second.start();
        QVERIFY(second.waitForStarted());
        // Waiting this way keeps handling this process's events while the helper runs, which a
        // blocking wait would not do.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 15000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The window may come back only after the helper has ended, so the state is polled and not
        // read once.
        QTRY_VERIFY(!(shell->windowState() & Qt::WindowMinimized));
        QVERIFY(shell->isVisible());
        context.ShutDown();
    }

    // The log-in window itself: a wrong password is refused and the window stays; the right one
    // lets the start-up through to the main window.
    void splashWindowLogsIn()
    {
        Admin::installSplashLogin();
        QStringList attempts = {QStringLiteral("WRONG"), AdminPassword.toUpper()};
        // Answers the modal window from inside the event loop, because Start() does not return
        // while the log-in is open. It is a named std::function so that it can put itself back on
        // the timer.
        std::function<void()> answer = [&] {
            auto *splash = qobject_cast<Admin::TFSplash *>(QApplication::activeModalWidget());
            if (!splash) {
                // The window is not up yet, so look again in 20 ms.
                QTimer::singleShot(20, answer);
                return;
            }
            splash->edtLogin->setText(QStringLiteral("ADMIN"));
            splash->edtPword->setText(attempts.takeFirst());
            splash->btnAccept->click();
            // The wrong password leaves the window open, so another round is queued for the right
            // one. With no attempts left the chain stops.
            if (!attempts.isEmpty())
                QTimer::singleShot(0, answer);
        };
        // Queued before Start(), since nothing after that call runs until the log-in is over.
        QTimer::singleShot(0, answer);
        ApplicationContext context;
        QVERIFY2(context.Start(), qPrintable(TovrinCommon::LastError));
        QVERIFY(attempts.isEmpty());
        // One message for two attempts: the wrong password gave it and the right one gave none.
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY(shownTexts().first().contains(QStringLiteral("(C24) Invalid UserId or Password.  Try again!")));
        QCOMPARE(AppState::instance().userCode, QStringLiteral("ADMIN"));
        QVERIFY(context.mainWindow()->isVisible());
        QVERIFY(!AdministrationServices::values().SplashProgress);
        // Both last-access keys: the log-in's and this workstation's.
        QCOMPARE(OptionsStore::OptionsIni().readString(QStringLiteral("LastAccessed"), QStringLiteral("PC1")).isEmpty(),
                 false);
        QCOMPARE(OptionsStore::OptionsIni().readString(QStringLiteral("Options"), QStringLiteral("LastAccessed")).isEmpty(),
                 false);
    }
    // The program started as the e-mail service: no window and no log-in, both passes on their
    // intervals with the service's SMTP settings; a pass's run goes to the journal and leaves the log.
    void emailServiceRunsThePasses()
    {
        TEmailTables::install(); // the e-mail module's passes, as the program installs them
        seededDatabase();
        // The settings text is split at '^', with the server first and the port second. Flag 1 and
        // mode 0 are the combination under which the service agrees to run; emailServiceRefuses()
        // varies them.
        setStoredOptions({{QStringLiteral("EmailFlag"), QStringLiteral("1")},
                          {QStringLiteral("emailMode"), QStringLiteral("0")},
                          {QStringLiteral("emailSendInterval"), QStringLiteral("3")},
                          {QStringLiteral("emailProcessInterval"), QStringLiteral("30")},
                          {QStringLiteral("emailSettings"), QStringLiteral("mail.example.org^2525^HR Office^hr@example.org")}});
        AdministrationServices::setLoginWindowFactory({}); // nobody logs in
        ApplicationContext service;
        QVERIFY2(service.StartService(), qPrintable(TovrinCommon::LastError));
        QVERIFY(!service.mainWindow());
        QVERIFY(!service.owned().contains(QStringLiteral("MainScreen")));
        QCOMPARE(AppState::instance().userCode, QStringLiteral("*** Service"));
        EmailServices &email = EmailServices::instance();
        QVERIFY(email.tmEmailSend.isActive());
        // The options hold minutes and the timers milliseconds, so 3 becomes 180000 and, below, 30
        // becomes 1800000.
        QCOMPARE(email.tmEmailSend.interval(), 3 * 60000);
        QCOMPARE(email.tmEmailProcess.interval(), 30 * 60000);
        QCOMPARE(email.sendSettings.server, QStringLiteral("mail.example.org"));
        QCOMPARE(email.sendSettings.port, 2525);
        QVERIFY(shownTexts().isEmpty());

        // An empty std::function throws when it is called, so its presence is checked before the
        // pass is run by hand.
        QVERIFY(email.sendRun);
        email.sendRun(); // nothing queued: tried none, no connection made
        // The run's row is still there directly after the pass and disappears once the event loop
        // has turned, hence the plain check followed by a waiting one.
        QCOMPARE(RunLog::instance().rowCount(), 1);
        QTRY_COMPARE(RunLog::instance().rowCount(), 0);
        service.ShutDown();
        QVERIFY(!EmailServices::instance().tmEmailSend.isActive());
        // Takes back what TEmailTables::install() set up, so that later tests start without the
        // e-mail module.
        EmailTablesModule::setFactory({});
        EmailServices::install(nullptr);
    }

    // The service runs only where the options give it the alerts to send.
    void emailServiceRefuses_data()
    {
        // Each row spoils one condition of the working combination, flag 1 with mode 0 and a
        // usable server text. The last column is a fragment of the message expected for it.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("reason");
        QTest::newRow("alerts off") << "0" << "0" << "mail.example.org" << "not switched on";
        QTest::newRow("sessions send (designated)") << "1" << "1" << "mail.example.org" << "program's sessions";
        QTest::newRow("sessions send (manual)") << "1" << "2" << "mail.example.org" << "program's sessions";
        QTest::newRow("no server") << "1" << "0" << "" << "no SMTP server";
        QTest::newRow("port no number") << "1" << "0" << "mail.example.org^twenty" << "settings are incorrect";
    }

    void emailServiceRefuses()
    {
        QFETCH(QString, flag);
        QFETCH(QString, mode);
        QFETCH(QString, settings);
        QFETCH(QString, reason);
        seededDatabase();
        setStoredOptions({{QStringLiteral("EmailFlag"), flag},
                          {QStringLiteral("emailMode"), mode},
                          {QStringLiteral("emailSettings"), settings}});
        AdministrationServices::setLoginWindowFactory({});
        ApplicationContext service;
        // Has to be announced before the call that logs it; the test also fails if the message
        // does not come. The reason is escaped so that it is matched as plain text.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^The e-mail service cannot run: .*")
                                                               + QRegularExpression::escape(reason)));
        QVERIFY(!service.StartService());
        // A refusal must leave neither timer running, or passes would start in spite of it.
        QVERIFY(!EmailServices::instance().tmEmailSend.isActive());
        QVERIFY(!EmailServices::instance().tmEmailProcess.isActive());
    }
};

// The program's own application object, so that the event loop's error handling is the program's.
int main(int argc, char *argv[])
{
    // Created before the tests, because it receives every event delivered in this process;
    // eventLoopReportsExceptions() depends on its catching what a handler throws.
    Application app(argc, argv);
    TestStartUp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
