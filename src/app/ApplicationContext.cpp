/*
 * Brings the program up through a table of steps and takes it down again in reverse. Start and
 * StartService each hand a table to runSteps, which calls its steps in turn: a step's Next value
 * says whether to carry on, jump to the last step or stop, while failures travel through the
 * databaseError flag in AppState. Steps give what they make to own(), which keeps it alive in
 * m_owned, and leave plain pointers in members such as m_security and m_common, so a step must
 * stand after those whose pointers it uses. ShutDown empties m_owned from the back.
 */
#include "ApplicationContext.h"

#include "email/log/RunLog.h"
#include "email/log/TfrmLog.h"
#include "email/settings/TFEmailSettings.h"
#include "foundation/neighbours/EmailServices.h"
#include "toolkit/StatusBar.h"

#include "LoadingForm.h"
#include "RunLogJournal.h"

#include "data/daily/PreProcessing.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "foundation/ErrorReport.h"
#include "foundation/ListColours.h"
#include "foundation/ProgramLocations.h"
#include "foundation/QtUiServices.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailTables.h"
#include "foundation/neighbours/LoginWindow.h"
#include "foundation/neighbours/PayrollLinkModule.h"
#include "foundation/neighbours/RuvasterTables.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/contacts/AddressBox.h"
#include "screens/contacts/PhoneBox.h"
#include "screens/contacts/SetEditDialogs.h"
#include "screens/main/TFMain.h"
#include "reports/custom/CustomMenu.h"
#include "shared/EmailDataShare.h"
#include "shared/ModuleSessions.h"
#include "shared/OptionValues.h"
#include "shared/ShareDates.h"
#include "engine/Database.h"
#include "engine/Session.h"

#include <QApplication>
#include <QPointer>

namespace {

using AdministrationServices::LoginWindow;

// Read afresh at each call, because a step can raise the flag while runSteps is under way.
bool databaseError()
{
    return AppState::instance().databaseError;
}

// The phone window and the glue that shows both set windows for the common module; the glue
// goes first.
struct PhoneScreen
{
    // Members are destroyed in reverse order of declaration, so setWindows, which is built on this
    // window, goes before it. Swapping the two fields would turn that round.
    std::unique_ptr<TFPhone> window;
    std::unique_ptr<SetEditDialogs> setWindows;
};

// The machine check's light request on the common and the custom module's sessions, which keeps
// both server sessions in use; the answer is not used.
void keepSessionsAlive(TCommonTables &common)
{
    for (int selector : {1, 2}) {
        QString unused;
        common.ExecuteQuery(QStringLiteral("SELECT CURRENT_TIMESTAMP AS ServerTime"), QStringLiteral("ServerTime"),
                            selector, unused);
    }
}

} // namespace

// The start-up in its fixed order. A step whose progress or work is for "NoError" is passed
// over once a step has failed; a failed security module goes straight to the last step.
const ApplicationContext::Step ApplicationContext::steps[] = {
    {nullptr, When::Always, &ApplicationContext::ShowLoading, When::Always},
    {nullptr, When::Always, &ApplicationContext::CreateSecurity, When::Always},
    {nullptr, When::Always, &ApplicationContext::CheckSecurity, When::Always},
    {nullptr, When::Always, &ApplicationContext::CreateRostering, When::Always},
    {nullptr, When::Always, &ApplicationContext::LogIn, When::Always},
    {nullptr, When::Always, &ApplicationContext::ShowProgress, When::Always},
    {"Common Tables", When::Always, &ApplicationContext::CreateCommon, When::NoError},
    {"Email Tables", When::Always, &ApplicationContext::CreateEmail, When::NoError},
    {"Custom Tables", When::Always, &ApplicationContext::CreateCustom, When::NoError},
    {"Loading Payroll", When::NoError, &ApplicationContext::LoadPayroll, When::NoError},
    {"Main Screen", When::Always, &ApplicationContext::CreateMainScreen, When::NoError},
    {"Address Screen", When::Always, &ApplicationContext::CreateAddressScreen, When::NoError},
    {"Phone Screen", When::Always, &ApplicationContext::CreatePhoneScreen, When::NoError},
    {nullptr, When::Always, &ApplicationContext::CreateRunLog, When::Always},
    {"Final Processing", When::Always, &ApplicationContext::ShowMainScreen, When::NoError},
    {nullptr, When::Always, &ApplicationContext::FinishProgress, When::Always},
};

// The e-mail service's start: the modules the merge and send passes read and write, no window.
const ApplicationContext::Step ApplicationContext::serviceSteps[] = {
    {nullptr, When::Always, &ApplicationContext::ShowLoading, When::Always},
    {nullptr, When::Always, &ApplicationContext::CreateSecurity, When::Always},
    {nullptr, When::Always, &ApplicationContext::CheckSecurity, When::Always},
    {nullptr, When::Always, &ApplicationContext::ServiceLogIn, When::Always},
    {nullptr, When::Always, &ApplicationContext::CreateCommon, When::NoError},
    {nullptr, When::Always, &ApplicationContext::CreateEmail, When::NoError},
    {nullptr, When::Always, &ApplicationContext::CreateCustom, When::NoError},
    {nullptr, When::Always, &ApplicationContext::CreateRunLog, When::NoError},
    {nullptr, When::Always, &ApplicationContext::StartEmailService, When::NoError},
    {nullptr, When::Always, &ApplicationContext::FinishProgress, When::Always},
};

// Defined here because m_login is a unique_ptr to a class the header only declares; making or
// destroying that member needs the full type.
ApplicationContext::ApplicationContext() = default;

// Calls ShutDown because m_owned's own destructor promises no reverse order and would skip the
// freeing callback.
ApplicationContext::~ApplicationContext()
{
    ShutDown();
}

bool ApplicationContext::Start()
{
    return runSteps(steps, int(std::size(steps)));
}

bool ApplicationContext::StartService()
{
    // Set before the first step, since ShowLoading already reads it; CreateRunLog reads it later
    // to choose the journal instead of the log window.
    m_service = true;
    return runSteps(serviceSteps, int(std::size(serviceSteps)));
}

// Progress text and work are judged apart. After a failure "Common Tables" is still announced
// though its step is skipped, while "Loading Payroll" is not announced either. A step that returns
// Go has not necessarily succeeded: the error flag tells, and it is read once more for the result.
bool ApplicationContext::runSteps(const Step *first, int count)
{
    ScopedValue<bool> starting(AppState::instance().starting, true);
    for (int i = 0; i < count; ++i) {
        const Step &step = first[i];
        if (step.progress && (step.progressWhen == When::Always || !databaseError()))
            progress(QLatin1String(step.progress));
        // A skipped step leaves its member pointer null. A later step that uses such a pointer
        // must therefore be NoError as well, or test it as CreateRunLog does with m_main.
        if (step.runWhen == When::NoError && databaseError())
            continue;
        const Next next = (this->*step.run)();
        // The last step is passed over here, so no load time is stored. Objects already in m_owned
        // stay there until ShutDown.
        if (next == Next::End) {
            freeLoading();
            m_login.reset();
            return false;
        }
        // The loop's own increment follows: with the 16 entries of steps, i becomes 14 and then
        // 15, the index of FinishProgress. The closing step must therefore stay last in its table.
        if (next == Next::Finish)
            i = count - 2; // on at the last step
    }
    return !databaseError();
}

// Goes from back to front because later objects refer to earlier ones: the address screen uses
// data sets of the common tables, which in turn hold links into the security module. A second call
// finds an empty list and null pointers, and does nothing.
void ApplicationContext::ShutDown()
{
    freeLoading();
    m_login.reset();
    while (!m_owned.empty()) {
        if (freeing)
            freeing(m_owned.back().name);
        // Moved out first: an object freed may look for its neighbours in the list.
        std::shared_ptr<void> object = std::move(m_owned.back().object);
        m_owned.pop_back();
        object.reset();
    }
    m_security = nullptr;
    m_common = nullptr;
    m_email = nullptr;
    m_main = nullptr;
    m_address = nullptr;
}

QStringList ApplicationContext::owned() const
{
    QStringList names;
    for (const Owned &entry : m_owned)
        names << entry.name;
    return names;
}

// Does nothing while there is no log-in window: before LogIn, after FinishProgress and throughout
// the service's start.
void ApplicationContext::progress(const QString &text)
{
    if (m_login)
        m_login->Progress(text);
}

// Several paths end here, some of them one after another. The pointer is cleared so that a
// repeated call deletes null, which has no effect.
void ApplicationContext::freeLoading()
{
    delete m_loading;
    m_loading = nullptr;
}

// Something on screen at once; the log-in window takes over from it.
ApplicationContext::Next ApplicationContext::ShowLoading()
{
    // The title the security module's messages name, also where no window is shown.
    const QString title = QStringLiteral("Peplar & OHS");
    TSecurityTables::environment().applicationTitle = title;
    // A widget needs a QApplication. Under a plain QCoreApplication the cast gives null and
    // start-up goes on without the window.
    if (!m_service && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_loading = new TFLoading;
        m_loading->showNow();
        QApplication::setApplicationDisplayName(title);
    }
    return Next::Go;
}

// The module is in m_owned before SecurityTablesCreate runs, so ShutDown frees it even if its
// set-up fails. Failure is not looked at here; CheckSecurity does that as the next step.
ApplicationContext::Next ApplicationContext::CreateSecurity()
{
    m_security = own(QStringLiteral("SecurityTables"), std::make_unique<TSecurityTables>());
    m_security->SecurityTablesCreate();
    TovrinCommonShare::SetEmptyDate(TovrinCommonShare::ProgramEmptyDate);
    return Next::Go;
}

// A failed security module has shown its message: no log-in, straight to the end.
ApplicationContext::Next ApplicationContext::CheckSecurity()
{
    if (!databaseError())
        return Next::Go;
    freeLoading();
    // No log-in window exists yet, so the last step returns at once and runSteps answers false
    // from the error flag.
    return Next::Finish;
}

ApplicationContext::Next ApplicationContext::CreateRostering()
{
    // No later step needs this module, so its pointer is not kept; its place in the list still has
    // it freed just before the security module.
    own(QStringLiteral("RuvasterTables"), std::make_unique<TRuvasterTables>());
    return Next::Go;
}

ApplicationContext::Next ApplicationContext::LogIn()
{
    m_login = AdministrationServices::createLoginWindow();
    AdministrationServices::setCurrentLoginWindow(m_login.get());
    freeLoading();
    if (m_login->Login() == LoginWindow::Result::Accepted)
        return Next::Go;
    // Start returns false both for a cancelled log-in and for a failure; this tells them apart,
    // and main exits with 0 for the first and 1 for the second.
    m_cancelled = true;
    return Next::End;
}

ApplicationContext::Next ApplicationContext::ShowProgress()
{
    m_login->ShowProgress();
    AdministrationServices::SetProductTitle();
    TovrinCommon::Guarded(QStringLiteral("TovrinCommon.LoadGridColours"), [] { TovrinCommon::LoadGridColours(false); });
    return Next::Go;
}

// Joins the common tables to the security module through two edit-error handlers and two data
// sets. All of these hold the security module or its parts by address, which works because m_owned
// frees the common tables first. Moving this step ahead of CreateSecurity would leave nothing to
// link to.
ApplicationContext::Next ApplicationContext::CreateCommon()
{
    TSecurityTables *security = m_security;
    TCommonTables::Security links;
    links.masterEditError = [security](Engine::DataSet &dataSet, const Engine::EngineError &error,
                                       Engine::DataAction &action) { security->MasterEditError(dataSet, error, action); };
    links.dbisamEditError = [security](Engine::DataSet &dataSet, const Engine::EngineError &error,
                                       Engine::DataAction &action) { security->DBISAMEditError(dataSet, error, action); };
    links.registration = &security->dataSet(QStringLiteral("FcomRegistration"));
    links.userList = &security->dataSet(QStringLiteral("QUserList"));
    m_common = own(QStringLiteral("CommonTables"), std::make_unique<TCommonTables>(ProgramLocations::settings(), links));
    m_common->create();
    return Next::Go;
}

// OpenEmailDatabase returns true on failure and puts the reason in message. Passing false on
// success cannot hide an earlier failure, since the step runs only while the error flag is clear.
ApplicationContext::Next ApplicationContext::CreateEmail()
{
    m_email = own(QStringLiteral("EmailTables"), EmailTablesModule::create());
    QString message;
    const bool failed = m_email->OpenEmailDatabase(ProgramLocations::settings(), message);
    m_security->SetErrorFlag(failed);
    if (failed)
        TovrinCommon::CallError(message);
    return Next::Go;
}

// The custom data module makes the second one itself and reports its own "(28)".
ApplicationContext::Next ApplicationContext::CreateCustom()
{
    own(QStringLiteral("CustomTables"), std::make_unique<TCustomTables>(ProgramLocations::settings()))->create();
    Daily::install();
    return Next::Go;
}

// Payroll is never a start-up failure: its error is shown and start-up goes on.
ApplicationContext::Next ApplicationContext::LoadPayroll()
{
    // Covers both making the module and opening its connections. If only the second throws, the
    // module is already in m_owned and is freed at shut-down. The handler leaves the error flag
    // alone, so the NoError steps that follow still run.
    try {
        PayrollLinkModule *payroll = own(QStringLiteral("PaylinkTables"), PayrollLinkModule::create());
        payroll->OpenPayrollConnections();
        progress(QStringLiteral("Payroll Module Loaded."));
    } catch (...) {
        progress(QStringLiteral("Error loading payroll: ") + TovrinCommon::exceptionMessage(std::current_exception()));
    }
    return Next::Go;
}

ApplicationContext::Next ApplicationContext::CreateMainScreen()
{
    TFMain::Links links;
    links.userList = &m_security->dataSet(QStringLiteral("QUserList"));
    links.reportItems = &m_common->dataSet(QStringLiteral("TcomReportItem"));
    TCommonTables *common = m_common;
    // The captured pointer stays valid for as long as the main screen can use it, because the
    // screen is created later and so freed earlier than the common tables.
    links.keepSessionsAlive = [common] { keepSessionsAlive(*common); };
    links.customReportQuery = &CustomReports::CustomMenuQuery;
    m_main = own(QStringLiteral("MainScreen"), std::make_unique<TFMain>(links));
    return Next::Go;
}

ApplicationContext::Next ApplicationContext::CreateAddressScreen()
{
    TCommonTables &common = *m_common;
    // Kept in a member because CreatePhoneScreen builds its SetEditDialogs on this window.
    m_address = own(QStringLiteral("AddressScreen"),
                    std::make_unique<TFAddress>(common.dataSet(QStringLiteral("TcomAddress")),
                                                common.dataSet(QStringLiteral("QcomSuburb")),
                                                common.dataSet(QStringLiteral("QcomState")),
                                                common.dataSet(QStringLiteral("QcomCountry"))));
    return Next::Go;
}

ApplicationContext::Next ApplicationContext::CreatePhoneScreen()
{
    TCommonTables &common = *m_common;
    auto phone = std::make_unique<PhoneScreen>();
    phone->window = std::make_unique<TFPhone>(common.dataSet(QStringLiteral("TcomPhone")),
                                              common.dataSet(QStringLiteral("QcomCountry")));
    // Refers to both windows. The address window has its own, earlier entry in m_owned and
    // outlives this one; the phone window shares the entry, where the order of PhoneScreen's
    // fields settles it.
    phone->setWindows = std::make_unique<SetEditDialogs>(*m_address, *phone->window);
    own(QStringLiteral("PhoneScreen"), std::move(phone));
    return Next::Go;
}

// Directs run log lines to the single RunLog, then gives that log one view: the journal in the
// service, the log window under a QApplication, none otherwise. The program's own start runs this
// step even after a failure.
ApplicationContext::Next ApplicationContext::CreateRunLog()
{
    EmailDataShare::setRunLogWriter([](const QString &line) { RunLog::instance().AddLine(line); });
    if (m_service) {
        own(QStringLiteral("RunLog"), std::make_unique<RunLogJournal>(RunLog::instance()));
        return Next::Go;
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QPointer<TfrmLog> log = own(QStringLiteral("RunLog"), std::make_unique<TfrmLog>(RunLog::instance()));
        log->mergeNow = [] {
            // Tested at the moment of the request, not here at start-up, so a mergeRun assigned
            // later is still found and an empty one makes the request do nothing. sendNow works
            // the same way.
            if (EmailServices::instance().mergeRun)
                EmailServices::instance().mergeRun();
        };
        log->sendNow = [] {
            if (EmailServices::instance().sendRun)
                EmailServices::instance().sendRun();
        };
        // Null when an earlier failure caused CreateMainScreen to be skipped. The log window is
        // the connection's context object, so freeing it, which happens before the main screen
        // goes, also ends the connection.
        if (m_main)
            if (auto *bar = m_main->findChild<Toolkit::StatusBar *>())
                QObject::connect(bar, &Toolkit::StatusBar::emailPanelDoubleClicked, log, [log] {
                    log->show();
                    log->raise();
                });
    }
    return Next::Go;
}

// Its first showing assigns the e-mail sending role.
ApplicationContext::Next ApplicationContext::ShowMainScreen()
{
    m_main->show();
    return Next::Go;
}

// Closes the log-in window after good and failed starts alike. Its log-in moment has to be read
// before it is freed, and the shared pointer to it is cleared first, or it would be left pointing
// at a freed window.
ApplicationContext::Next ApplicationContext::FinishProgress()
{
    if (!m_login)
        return Next::Go;
    AdministrationServices::StoreLoadTime(m_login->LoginMoment());
    m_login->Finish();
    AdministrationServices::setCurrentLoginWindow(nullptr);
    m_login.reset();
    return Next::Go;
}

// The service is nobody's session: its stamps name it as the e-mail settings name its entry.
ApplicationContext::Next ApplicationContext::ServiceLogIn()
{
    AppState::instance().userCode = TFEmailSettings::ServiceEntry;
    return Next::Go;
}

// Answers Go even when the service cannot run. Raising the error flag is what makes StartService
// return false, so that main exits with 1 instead of entering the event loop.
ApplicationContext::Next ApplicationContext::StartEmailService()
{
    QString reason;
    if (m_security->StartEmailService(reason)) {
        qInfo("E-mail service started: sending every %lld and merging every %lld minutes.",
              OptionValues::integer(QStringLiteral("emailSendInterval")),
              OptionValues::integer(QStringLiteral("emailProcessInterval")));
        return Next::Go;
    }
    qCritical("The e-mail service cannot run: %s", qPrintable(reason));
    m_security->SetErrorFlag(true);
    return Next::Go;
}
