/*
 * Builds the security data module and runs the start-up sequence on it. The constructor binds the
 * handlers and builds the tables from their declarations; SecurityTablesCreate then checks the
 * display, loads the locations, opens the registration, sets up an empty database, loads the
 * options and opens the user tables, stopping at the first step that fails. Most failures pass
 * through failed(), which reports a text and raises the shared database error flag. Once the
 * tables are in use, the handlers pass registration changes to payroll and user table events to
 * the users screen.
 */
#include "SecurityData.h"

#include "ErrorReport.h"
#include "MemoHelpers.h"
#include "OptionsStore.h"
#include "ProgramLocations.h"
#include "neighbours/AdministrationServices.h"
#include "neighbours/EmailServices.h"
#include "neighbours/FirstTimeSetup.h"
#include "neighbours/PayrollServices.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Session.h"
#include "platform/AppState.h"
#include "shared/CommonDataShare.h"
#include "shared/ModuleSessions.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/SmallWindows.h"

#include <QApplication>
#include <QScreen>

namespace {

// Set as the last act of the constructor, so instance() does not return a module whose tables are
// still being built; null when there is none.
TSecurityTables *g_instance = nullptr;

const QString securityDatabase = QStringLiteral("DBSecurity");

// The names in editError and events are plain text and must match those registered in
// bindHandlers, so a handler renamed here has to be renamed there too. Several entries share a
// table so that each has its own cursor and filter: moving FcomUserLookup leaves TcomUser on its
// row.
const ComponentDecl securityComponents[] = {
    {.name = "TcomRegistration", .table = "Registration", .email = ComponentDecl::Off, .audit = ComponentDecl::Off,
     .editError = "MasterEditError",
     .events = "BeforePost=TcomRegistrationBeforePost;AfterDelete=TcomRegistrationAfterDelete"},
    {.name = "FcomRegistration", .table = "Registration", .email = ComponentDecl::Off, .audit = ComponentDecl::Off,
     .editError = "DBISAMEditError"},
    {.name = "TcomUser", .table = "User", .email = ComponentDecl::Off, .audit = ComponentDecl::Off, .editError = "MasterEditError",
     .events = "BeforeScroll=TcomUserBeforeScroll;AfterScroll=TcomUserAfterScroll;AfterPost=TcomUserAfterPost"},
    {.name = "FcomUserLookup", .table = "User", .email = ComponentDecl::Off, .audit = ComponentDecl::Off, .editError = "DBISAMEditError"},
    {.name = "QUserList", .table = "User", .filter = "Type = 'U'", .editError = "DBISAMEditError"},
    {.name = "QGroupList", .table = "User", .filter = "Type = 'G'"},
    {.name = "qWork", .kind = ComponentDecl::Query},
};

// The tables opened for use at the end of the creation, in this order.
const char *const userTables[] = {"TcomUser", "FcomUserLookup", "QGroupList", "QUserList"};

QString message(std::exception_ptr error)
{
    return TovrinCommon::exceptionMessage(error);
}

QString productFilter()
{
    return QStringLiteral("Product = '%1'").arg(ShareState::instance().ProductCode);
}

QSize primaryScreenSize()
{
    QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    // Without an application or a screen, this fallback is the smallest size screenCheck accepts,
    // and the 96 dots per inch below pass as well, so a run without a display gets through.
    return screen ? screen->size() : QSize(800, 600);
}

qreal primaryScreenDpi()
{
    QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

} // namespace

TSecurityTables::Environment &TSecurityTables::environment()
{
    // Made on the first call and returned by reference, so values changed before
    // SecurityTablesCreate runs are the ones its checks use.
    static Environment current{primaryScreenSize, primaryScreenDpi, LocationFile::searchFolders(), {}, {}, {}};
    return current;
}

TSecurityTables::TSecurityTables()
    : DataModule(QStringLiteral("SecurityTables"), QStringLiteral("sesDBSecurity"), securityDatabase)
{
    bindHandlers();
    build(securityComponents);
    // Both timers fire once a minute when running; here they are only set up, not started.
    tmEmailTakeover.setInterval(60000);
    QObject::connect(&tmEmailTakeover, &QTimer::timeout, [this] { tmEmailTakeoverTimer(); });
    m_roleRefresh.setInterval(60000);
    QObject::connect(&m_roleRefresh, &QTimer::timeout, [this] { refreshRole(); });
    g_instance = this;
}

TSecurityTables::~TSecurityTables()
{
    // E-mail work is stopped before the user is closed and the options are emptied, so its timers
    // do not fire while that data is being taken down.
    EmailServices &email = EmailServices::instance();
    email.mayRun = nullptr;
    email.tmEmailSend.stop();
    email.tmEmailProcess.stop();
    TovrinCommon::Guarded(QStringLiteral("SecurityData.SecurityTablesDestroy"), [this] {
        CloseCurrentUser();
        OptionsStore::OptionsIni().clear();
        OptionsStore::UserIni().clear();
    });
    // If a later module has taken over the pointer, destroying this one must not clear it.
    if (g_instance == this)
        g_instance = nullptr;
}

TSecurityTables *TSecurityTables::instance()
{
    return g_instance;
}

void TSecurityTables::bindHandlers()
{
    using Engine::DataSet;
    // Wraps a member function in a callable bound to this module, giving both edit error handlers
    // the form registerErrorHandler is passed.
    auto editError = [this](auto handler) {
        return [this, handler](DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
            (this->*handler)(dataSet, error, action);
        };
    };
    registerErrorHandler(QStringLiteral("DBISAMEditError"), editError(&TSecurityTables::DBISAMEditError));
    registerErrorHandler(QStringLiteral("MasterEditError"), editError(&TSecurityTables::MasterEditError));
    registerHandler(QStringLiteral("TcomRegistrationBeforePost"),
                    [this](DataSet &dataSet) { registrationBeforePost(dataSet); });
    registerHandler(QStringLiteral("TcomRegistrationAfterDelete"),
                    [this](DataSet &dataSet) { registrationAfterDelete(dataSet); });

    // The users screen hears the user table while it is open.
    struct Forward
    {
        const char *handler;
        std::function<void(DataSet &)> AdministrationServices::SecurityScreen::*target;
    };
    // Pairs a handler name with the SecurityScreen member it forwards to. The member is read when
    // the event arrives, not here, so a callback the screen assigns later is still reached.
    static const Forward forwards[] = {
        {"TcomUserBeforeScroll", &AdministrationServices::SecurityScreen::BeforeScroll},
        {"TcomUserAfterScroll", &AdministrationServices::SecurityScreen::AfterScroll},
        {"TcomUserAfterPost", &AdministrationServices::SecurityScreen::AfterPost},
    };
    for (const Forward &forward : forwards) {
        const QString name = QLatin1String(forward.handler);
        // name is copied into the handler because the local string is gone by the time an event
        // arrives.
        registerHandler(name, [name, target = forward.target](DataSet &dataSet) {
            AdministrationServices::SecurityScreen &screen = AdministrationServices::securityScreen();
            // Events are dropped while the users screen is closed or has left that callback unset.
            if (!screen.SecurityScreenOpen || !(screen.*target))
                return;
            TovrinCommon::Guarded(QStringLiteral("SecurityData.") + name, [&] { (screen.*target)(dataSet); });
        });
    }
}

bool TSecurityTables::GetErrorFlag() const
{
    // The flag lives in AppState, not in this object, so code without access to the module can
    // read it and it outlasts the module.
    return AppState::instance().databaseError;
}

void TSecurityTables::SetErrorFlag(bool error)
{
    AppState::instance().databaseError = error;
}

bool TSecurityTables::failed(const QString &text)
{
    TovrinCommon::CallError(text);
    SetErrorFlag(true);
    // The result is false by design, so a step can report and leave in one statement: return
    // failed(text).
    return false;
}

bool TSecurityTables::SecurityTablesCreate()
{
    try {
        return createSteps();
    } catch (...) {
        // Catches what the steps do not catch themselves, such as an exception out of loadOptions,
        // and turns it into the same report and false result.
        return failed(QStringLiteral("(C17) SecurityData.SecurityTablesCreate") + message(std::current_exception()));
    }
}

bool TSecurityTables::createSteps()
{
    AdministrationServices::CustomProductSettings();
    if (!screenCheck())
        return false;
    // Cleared before the steps run because loadOptions takes its result from this flag; an error
    // left from an earlier attempt would make it fail.
    SetErrorFlag(false);
    m_lockMark = {};
    FirstRun = false;
    if (!ProgramLocations::load(environment().locationFolders))
        return false;
    // The order matters, and && stops at the first false. firstTimeSetUp searches the table
    // openRegistration opened, loadOptions reads from the registration row it found or created,
    // and currentCompany needs TcomRegistration, which openSecurityFiles opens.
    return openRegistration() && firstTimeSetUp() && loadOptions() && lastAccessCheck() && openSecurityFiles()
           && currentCompany();
}

bool TSecurityTables::screenCheck()
{
    const QSize size = environment().screenSize();
    if (size.height() < 600 || size.width() < 800)
        return failed(QStringLiteral("(C14) Screen Size must be at least 800 x 600 to run this application"));
    // Rounded before comparing, so 96.4 passes while 120, a display scaled to 125 percent, is
    // refused.
    if (qRound(environment().screenDpi()) != 96)
        return failed(QStringLiteral("(C15) Font resolution must be 96 pixels per inch to run this application"));
    return true;
}

// Sessions, the tables' fields and hooks, the registration cursor.
bool TSecurityTables::openRegistration()
{
    try {
        const LocationSettings &settings = ProgramLocations::settings();
        FirstTimeSetup::ensureSchema(settings);
        auto session = ModuleSessions::create(settings, securityDatabase);
        ModuleSessions::defaultSession(settings);
        // The database is opened through the local pointer first, because the pointer is given
        // away to adoptSession on the next line and must not be used afterwards.
        session->databaseByName(securityDatabase)->open();
        adoptSession(std::move(session));
        CommonDataShare::RefreshDatasets(*this);
        table(QStringLiteral("FcomRegistration")).open();
        return true;
    } catch (...) {
        return failed(QStringLiteral("(C38) Problem Opening Registration Table\r\r") + message(std::current_exception()));
    }
}

// An empty database is set up for first use; one that holds registrations or users of its own
// but lost its primary row is refused untouched.
bool TSecurityTables::firstTimeSetUp()
{
    const QString product = ShareState::instance().ProductCode;
    TtvnDBISAMTable &registration = table(QStringLiteral("FcomRegistration"));
    // On an ordinary start the primary row is found and the method ends here, with no window shown
    // and nothing written.
    if (OptionsStore::locatePrimaryRow(registration, product))
        return true;
    TtvnDBISAMTable &users = table(QStringLiteral("FcomUserLookup"));
    // Opened just long enough to learn whether any user exists, and closed again before the set-up
    // can begin.
    users.open();
    const bool hasUsers = !users.isEmpty();
    users.close();
    if (hasUsers || registration.locate(QStringLiteral("Product"), product))
        return failed(QStringLiteral("(C36) Problem Initializing for First Time use\r\r")
                      + QStringLiteral("The database holds users or registrations but no primary registration row of ")
                      + product + QStringLiteral("; nothing was written"));
    // The module lets go of its table and database before InitDatabases works on them, and reopens
    // them afterwards in the opposite order, since the table needs an open database.
    registration.close();
    database()->close();
    try {
        std::unique_ptr<Toolkit::FirstTimeWindow> window;
        // Widgets need a QApplication. Under any other application object the window stays null,
        // the progress callback skips it, and the set-up runs without display.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            window = std::make_unique<Toolkit::FirstTimeWindow>();
            window->show();
        }
        const bool seeded = FirstTimeSetup::InitDatabases(ProgramLocations::settings(), [&](const QString &text) {
            if (window)
                window->progress(text);
        });
        if (!seeded) {
            SetErrorFlag(true);
            return false;
        }
        // Set only after the set-up has succeeded, so a failed attempt does not count as a first
        // run.
        FirstRun = true;
        database()->open();
        registration.open();
        return true;
    } catch (...) {
        return failed(QStringLiteral("(C36) Problem Initializing for First Time use\r\r") + message(std::current_exception()));
    }
}

bool TSecurityTables::loadOptions()
{
    TtvnDBISAMTable &registration = table(QStringLiteral("FcomRegistration"));
    const QString product = ShareState::instance().ProductCode;
    // Held as a member so that the store, which is built on the options and this registration
    // table, lives on after the method returns.
    m_optionsStore = std::make_unique<MemoIniStore>(OptionsStore::OptionsIni(), registration, QStringLiteral("IniSettings"));
    OptionsStore::LoadSteps steps;
    steps.productCode = product;
    steps.commonDir = ProgramLocations::settings().CommonDir;
    steps.versionCheck = [this](MemIniFile &options) { return CheckAppVersion(options); };
    // The callback refers to local variables of this method, so it is valid only while the load
    // call below is running. It opens just what is closed and can therefore be called in either
    // state; the row is located again because reopening a table loses its position.
    steps.reopenRegistration = [&] {
        try {
            if (!database()->isOpen())
                database()->open();
            if (!registration.isActive())
                registration.open();
            OptionsStore::locatePrimaryRow(registration, product);
        } catch (...) {
            // Thrown instead of passed to failed(), because the callback returns nothing by which
            // it could tell the load to stop.
            throw Engine::EngineError(QStringLiteral("(C38) Problem Opening Registration Table\r\r")
                                      + message(std::current_exception()));
        }
    };
    OptionsStore::load(*m_optionsStore, steps);
    // The outcome of the load is taken from the error flag rather than from a return value.
    return !GetErrorFlag();
}

bool TSecurityTables::openSecurityFiles()
{
    try {
        if (!database()->isOpen())
            database()->open();
        for (const char *name : {"TcomRegistration", "FcomRegistration"}) {
            TtvnDBISAMTable &registration = table(QLatin1String(name));
            // Both registration cursors are closed, limited to this product's rows and reopened,
            // so from here on they do not show registrations of other products.
            registration.close();
            registration.setFilter(productFilter());
            registration.setFiltered(true);
            registration.open();
        }
        // The reopened cursor no longer stands on the primary row, so it is placed there again.
        OptionsStore::locatePrimaryRow(table(QStringLiteral("FcomRegistration")), ShareState::instance().ProductCode);
        for (const char *name : userTables)
            table(QLatin1String(name)).open();
        return true;
    } catch (...) {
        return failed(QStringLiteral("(C38) Problem Accessing Security Files\r\r") + message(std::current_exception()));
    }
}

bool TSecurityTables::currentCompany()
{
    try {
        TtvnDBISAMTable &registration = table(QStringLiteral("TcomRegistration"));
        // No registration row for this product is not an error: start-up goes on without the
        // current company variables being assigned.
        if (registration.isEmpty())
            return true;
        // TcomRegistration has its own cursor, so positioning FcomRegistration earlier did not
        // move this one.
        OptionsStore::locatePrimaryRow(registration, ShareState::instance().ProductCode);
        TovrinCommon::AssignCurrentCompanyVariables(registration);
        return true;
    } catch (...) {
        return failed(QStringLiteral("(C21) Problem Accessing Registration Details\r\r")
                      + message(std::current_exception()));
    }
}

// A post that changes a company's code renames it in the payroll link first; when that fails the
// post is refused and the row stays in edit.
void TSecurityTables::registrationBeforePost(Engine::DataSet &dataSet)
{
    // An inserted row has no earlier code to rename, so only edits go further.
    if (dataSet.state() != Engine::DataSetState::Edit)
        return;
    const Engine::Field *code = dataSet.fieldByName(QStringLiteral("Code"));
    const QString oldCode = code->oldValue().toString();
    // Changing "A1" to "B2" calls RenameCompanyCode("A1", "B2"), while an edit of other fields
    // leaves payroll alone. The comparison is case-sensitive, so "a1" to "A1" counts as a rename.
    if (oldCode != code->asString())
        PayrollServices::instance().RenameCompanyCode(oldCode, code->asString());
}

void TSecurityTables::registrationAfterDelete(Engine::DataSet &)
{
    // Runs once the row is gone, so a delete that was refused leaves the payroll connections as
    // they are.
    PayrollServices::instance().OpenPayrollConnections();
}
