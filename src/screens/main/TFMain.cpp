/*
 * Builds, starts and closes the main window, an MDI frame around one record window. The
 * constructor makes menus, toolbars, status bar, lists and host, then ends with FormCreate, which
 * loads catalogues and options and starts the machine check timer. The first show runs FormShow
 * with its e-mail work, and each activation runs FormActivate. Closing goes from closeEvent to
 * FormClose, which asks the host; a record window still present afterwards means it refused.
 * Option values sit in one static Values object, while screen state is shared through ScreenState
 * and AppState.
 */
#include "TFMain.h"

#include "KindLists.h"
#include "ListOnlyHost.h"
#include "ModuleLookup.h"
#include "RecordWindowHost.h"
#include "ScreenState.h"

#include "foundation/ErrorReport.h"
#include "foundation/ListColours.h"
#include "foundation/OptionsStore.h"
#include "foundation/Progress.h"
#include "foundation/ProgramLocations.h"
#include "foundation/QtUiServices.h"
#include "foundation/Rights.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "platform/InstanceManager.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/DataModule.h"
#include "shared/OptionValues.h"
#include "shared/SealedSecret.h"
#include "shared/ShareError.h"
#include "engine/Errors.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/GridSettings.h"
#include "toolkit/StatusBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Set at the start of the constructor and cleared at the end of the destructor, so instance()
// gives nullptr outside the window's life.
TFMain *g_instance = nullptr;

// The data modules whose tables get the e-mail and tracking hooks, in order.
const char *const hookedModules[] = {"SecurityTables", "TCommonTables", "TCustomTables", "EmailTables"};

// The help contexts of controls that have none of their own: form, control and context.
struct HelpLine
{
    const char *form;
    const char *control;
    int context;
};
const HelpLine helpLines[] = {
    {"FMain", "IconPrint", 0}, {"FMain", "IconReportDisplay", 1605}, {"FMain", "IconFormDisplay", 1610},
    {"FMain", "IconFilter", 0}, {"FMain", "IconSecurity", 1615}, {"FMain", "IconCalendar", 1360},
    {"FMain", "IconCalculator", 1190}, {"FMain", "IconFastFind", 0}, {"FMain", "IconCOptionSpin", 0},
    {"FSub", "SpeedButton1", 1110}, {"FSub", "SpeedButton2", 1115}, {"FSub", "SpeedButton3", 1120},
    {"FSub", "SpeedButton4", 1125}, {"FSub", "SpeedButton5", 1130}, {"FSub", "SpeedButton6", 1140},
    {"FSub", "SpeedButton7", 1135},
    {"FProcess", "BtnProcess", 3510}, {"FProcess", "repSpeedButton1", 1110}, {"FProcess", "repSpeedButton2", 1115},
    {"FProcess", "repSpeedButton3", 1120}, {"FProcess", "repSpeedButton4", 1125},
    {"FContact", "BAdd", 1130}, {"FContact", "BFirst", 1110}, {"FContact", "BPrevious", 1115},
    {"FContact", "BNext", 1120}, {"FContact", "BLast", 1125}, {"FContact", "BDelete", 1135},
    {"FCompany", "BAdd", 1130}, {"FCompany", "BFirst", 1110}, {"FCompany", "BPrevious", 1115},
    {"FCompany", "BNext", 1120}, {"FCompany", "BLast", 1125}, {"FCompany", "BDelete", 1135},
    {"FTables", "BAdd", 1130}, {"FTables", "SpeedButton1", 1110}, {"FTables", "SpeedButton2", 1115},
    {"FTables", "SpeedButton3", 1120}, {"FTables", "SpeedButton4", 1125}, {"FTables", "SpeedButton6", 1140},
    {"FTables", "BDelete", 1135},
    {"FReport", "BtnProcess", 3510}, {"FReport", "BtnPrint", 3515}, {"FReport", "BtnSetup", 1155},
    {"FReport", "repSpeedButton1", 1110}, {"FReport", "repSpeedButton2", 1115}, {"FReport", "repSpeedButton3", 1120},
    {"FReport", "repSpeedButton4", 1125}, {"FReport", "BtnExit", 1165}, {"FReport", "BtnFullPage2", 3505},
    {"FReport", "btn100", 3520}, {"FReport", "btnWidth", 3525}, {"FReport", "btnHeight", 3530},
    {"FReport", "ZoomSpin", 3535}, {"FReport", "btnExtended", 3540}, {"FReport", "btnUpFirst", 3705},
    {"FReport", "btnUp", 3705}, {"FReport", "btnDown", 3705}, {"FReport", "btnDownLast", 3705},
};

// Help contexts of the window's own parts.
constexpr int MainHelpContext = 10;
constexpr int DockHelpContext = 1500;
constexpr int OptionsToolBarHelpContext = 1600;
constexpr int WindowsToolBarHelpContext = 1800;
constexpr int GridMenuHelpContext = 4500;

// The e-mail options as the start and a reload read them; e-mail stays off while it may not run.
void readEmailSettings(TFMain::Values &v, const MemIniFile &ini, bool mayRun)
{
    // With mayRun false both EmailActive and EmailFunctionsAllowed end up false whatever is
    // stored, yet the user name, mode and intervals are still read.
    v.EmailActive = OptionValues::boolean(ini, QStringLiteral("EmailFlag")) && mayRun;
    // Needs active e-mail and the right to create messages, and is withdrawn from a user limited
    // to e-mailing contacts.
    v.EmailFunctionsAllowed = v.EmailActive && Rights::user(Rights::CreateEmails)
        && !Rights::user(Rights::EmailContactsOnly);
    v.EmailUserName = OptionValues::text(ini, QStringLiteral("emailUserName"));
    v.EmailMode = int(OptionValues::integer(ini, QStringLiteral("emailMode")));
    v.EmailSendInterval = int(OptionValues::integer(ini, QStringLiteral("emailSendInterval")));
    v.EmailProcessInterval = int(OptionValues::integer(ini, QStringLiteral("emailProcessInterval")));
    v.EmailChangeInterval = int(OptionValues::integer(ini, QStringLiteral("emailChangeInterval")));
    v.EmailIgnoreAfter = int(OptionValues::integer(ini, QStringLiteral("emailIgnoreAfter")));
}

} // namespace

TFMain::Values &TFMain::values()
{
    // Built on first use and independent of any window, so the values can be read before a main
    // window exists and after it is gone.
    static Values state;
    return state;
}

TFMain *TFMain::instance()
{
    return g_instance;
}

TFMain::TFMain(QWidget *parent)
    : TFMain(Links(), parent)
{
}

TFMain::TFMain(const Links &links, QWidget *parent)
    : QMainWindow(parent)
    , m_links(links)
    , m_area(new QMdiArea(this))
    , m_statusBar(new Toolkit::StatusBar(this))
{
    // Set before anything else is built, so that code called during construction can already reach
    // the window through instance().
    g_instance = this;
    setObjectName(QStringLiteral("FMain"));
    // The frame of the record windows fills the screen. A window manager maximises; without one
    // (a bare X server) the state alone changes nothing, so the frame takes the screen's area too.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowTitle(AdministrationServices::values().ProductTitle);
    m_area->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(m_area);
    setStatusBar(m_statusBar);
    setProperty("helpContext", MainHelpContext);
    // Both catalogue tables get their fields here because FormCreate loads rows into them at the
    // end of construction.
    FormCatalogue::defineFormTable(m_memForm);
    FormCatalogue::defineTabTable(m_memTab);
    buildMenus();
    bindFooterMenu();
    buildToolBars();
    buildStatusBar();
    // The lists come before the host, since a host reaches them through lists() when it opens,
    // closes or is destroyed.
    m_lists = std::make_unique<KindLists>(*this);
    Toolkit::setFieldDictionaryResolver(&KindLists::fieldDictionary);
    m_host = RecordWindowHost::create(*this);
    // Covers both no installed factory and a factory that returned nothing, so later code can use
    // m_host without a null test.
    if (!m_host)
        m_host = std::make_unique<ListOnlyHost>(*this);

    // One minute in milliseconds. The timer is only set up here; FormCreate starts it near its
    // end.
    m_tmCheckMachineId.setInterval(60000);
    connect(&m_tmCheckMachineId, &QTimer::timeout, this, &TFMain::tmCheckMachinerTimer);
    connect(&m_tmCustom1, &QTimer::timeout, this, [this] {
        // Off while the pass runs, so that a slow pass never overlaps the next tick.
        const bool wasActive = m_tmCustom1.isActive();
        m_tmCustom1.stop();
        TovrinCommon::Guarded(QStringLiteral("Custom.PayrollSynchronize"),
                              [] { PayrollServices::instance().PayrollSynchronize(); });
        if (wasActive)
            m_tmCustom1.start();
    });
    if (qApp)
        qApp->installEventFilter(this);
    // Both hooks capture this window, so the destructor has to empty them.
    MainWindowServices::windowHooks().ReloadEmailSettings = [this] { ReloadEmailSettings(); };
    MainWindowServices::recordKindServices().SecurityButtonVisible = [this] {
        QAction *button = item(QStringLiteral("IconSecurity"));
        return button && button->isVisible();
    };
    // Must stay last: it uses the toolbars, selector, status bar and named items made above,
    // several of them without a null test.
    FormCreate();
}

// FormDestroy: the timers stop, and the views of every slot go with the window.
TFMain::~TFMain()
{
    m_tmCheckMachineId.stop();
    m_tmCustom1.stop();
    if (qApp)
        qApp->removeEventFilter(this);
    // The callback captures this window. Left in place, a second program start would call into a
    // destroyed object.
    if (InstanceManager *guard = InstanceManager::current())
        guard->setCallback({});
    MainWindowServices::windowHooks().ReloadEmailSettings = {};
    MainWindowServices::recordKindServices().SecurityButtonVisible = {};
    // The host goes before the lists because ListOnlyHost's destructor calls lists().takeBack() to
    // rescue views from its panel.
    m_host.reset();
    m_lists.reset();
    // The UI services hold a pointer to this window's status bar, which is about to be destroyed
    // with it.
    if (auto *qt = dynamic_cast<QtUiServices *>(&UiServices::instance()))
        qt->setCurrentStatusBar(nullptr);
    g_instance = nullptr;
}

QAction *TFMain::item(const QString &name) const
{
    // Keys are upper case, so "IconSecurity" is looked up as "ICONSECURITY" and callers may use
    // any case. An unknown name gives nullptr, which is why callers test the result.
    return m_items.value(name.toUpper());
}

QMenu *TFMain::menu(const QString &name) const
{
    return m_menus.value(name.toUpper());
}

void TFMain::FormCreate()
{
    // Painting stays off while the steps below run, so no half-built window is drawn. It is turned
    // on again outside the guarded block.
    setUpdatesEnabled(false);
    TovrinCommon::Guarded(QStringLiteral("MainForm.FormCreate"), [this] {
        // 1. The single-instance guard brings this window forward.
        if (InstanceManager *guard = InstanceManager::current())
            guard->setCallback([this](const QStringList &) { AppMultiInstance(); });
        // 2.-5. Start state, the record-kind and tab catalogues and the selector.
        ResetStartState();
        // Loading has to follow ResetStartState, which calls clearKinds, and has to come before
        // AssignAvailableScreens, which builds on the catalogue.
        FormCatalogue::load(m_memForm, m_memTab, OptionsStore::OptionsIni());
        AssignAvailableScreens();
        m_screens->setVisible(Rights::user(Rights::AccessToWindows));
        m_selector->setVisible(Rights::user(Rights::AccessToWindows));
        // 6.
        ResizeScreen();
        AppState::instance().currentRecordKind = 0;
        AppState::instance().openRecordWindows = 0;
        ScreenState &screen = ScreenState::instance();
        screen.CurrentKindSlot = 0;
        screen.CurrentPageControl = nullptr;
        screen.CurrentKindForm = nullptr;
        // 7., 8. The report page furniture and the e-mail values.
        ReadReportValues();
        ReadEmailValues();
        // 9. List colours, and the plain-text converter others use.
        TovrinCommon::LoadGridColours(false);
        // Parented to the window and given an object name, so it can be found by that name and is
        // destroyed with the window.
        auto *plain = new QTextEdit(this);
        plain->setObjectName(QStringLiteral("PlainTextEdit"));
        plain->setAcceptRichText(false);
        plain->hide();
        // 10., 11.
        ReadConnectionValues();
        AdministrationServices::FMainFormCreateEnd(m_tmCustom1);
        // 12.-14.
        SetNavItems();
        if (QAction *formDisplay = item(QStringLiteral("IconFormDisplay")))
            formDisplay->setEnabled(false);
        BuildHelpContextList();
        // Any mode but 0 disables the MItem menu, so the window starts with it off.
        OptionsChange(1);
        // 15.
        setWindowTitle(AdministrationServices::values().ProductTitle + QStringLiteral(" - User is ")
                       + AppState::instance().userCode);
        screen.LogOffRequested = false;
        // The first machine check comes a full minute after this point, not during the start.
        m_tmCheckMachineId.start();
        // 16. The daily pre-processing.
        AdministrationServices::Progress(QStringLiteral("Automatic Processes"));
        // The routine is an optional hook, and calling an empty std::function would throw.
        if (MainWindowServices::recordRoutines().PreProcessing)
            MainWindowServices::recordRoutines().PreProcessing(0);
        // 17. Every slot starts without views and records; no kind's tables or form are made.
        screen.resetSlots();
        // Flags left from an earlier window would claim that a kind's tables are open, so each one
        // goes back to false.
        AppState::instance().kindTablesOpened.fill(false);
        screen.FullScreenActive = false;
        // 18., 19.
        AssignTableHooks();
        screen.GridFilterList.clear();
        screen.TabFilterList.clear();
        // 20.
        SetCustomReportItems();
    });
    setUpdatesEnabled(true);
}

void TFMain::ResetStartState()
{
    ScreenState &screen = ScreenState::instance();
    screen.WhatsThisMode = false;
    if (auto *qt = dynamic_cast<QtUiServices *>(&UiServices::instance()))
        qt->setCurrentStatusBar(m_statusBar);
    // The shared state outlives the window, so what an earlier main window left there is cleared
    // instead of relying on the initial values.
    screen.CurrentWorkTable = nullptr;
    AppState::instance().dateValidationPassed = true;
    FormCatalogue::clearKinds();
}

void TFMain::ReadReportValues()
{
    Values &v = values();
    const MemIniFile &ini = OptionsStore::OptionsIni();
    // The two helpers pass only a key, leaving section and default to OptionValues. CompanyText
    // below is the exception and names both itself.
    auto text = [&ini](const char *key) { return OptionValues::text(ini, QLatin1String(key)); };
    auto flag = [&ini](const char *key) { return OptionValues::boolean(ini, QLatin1String(key)); };
    v.TitleAlign = text("TitleAlign");
    v.DateFlag = flag("DateFlag");
    v.DateText = text("DateText");
    v.DateAlign = text("DateAlign");
    v.PageText = text("PageText");
    v.PageFlag = flag("PageFlag");
    v.PageAlign = text("PageAlign");
    v.CompanyFlag = flag("CompanyFlag");
    // The registered company name is the default, so report headings have a name before the user
    // has stored one.
    v.CompanyText = ini.readString(QStringLiteral("Report"), QStringLiteral("CompanyText"),
                                   ShareState::instance().RegisteredCompanyName);
    v.CompanyAlign = text("CompanyAlign");
    v.IconFlag = flag("IconFlag");
    v.IconAlign = text("IconAlign");
    v.MoneyFormat = text("MoneyFormat");
    v.NumberFormat = text("NumberFormat");
    v.FloatFormat = text("FloatFormat");
    v.DateFormat = text("DateFormat");
    v.AlternateRow = flag("AlternateRow");
    v.RichTextAsImage = flag("RichTextAsImage");
    v.ReportExportPath = text("ReportExportPath");
}

void TFMain::ReadEmailValues()
{
    Values &v = values();
    const MemIniFile &ini = OptionsStore::OptionsIni();
    v.FieldDefinitions = OptionValues::boolean(ini, QStringLiteral("FieldDefinitions"));
    // The toolkit keeps its own switch for field aliases, so the option has to be passed on as
    // well as stored.
    Toolkit::setFieldAliasesEnabled(v.FieldDefinitions);
    const TSecurityTables *security = TSecurityTables::instance();
    // This is the security module's FirstRun, not the one in ScreenState. Without a security
    // module the run counts as an ordinary one.
    const bool firstRun = security && security->FirstRun;
    // On a first run mayRun is false, which keeps e-mail off for this start even when EmailFlag is
    // stored as on.
    readEmailSettings(v, ini, !firstRun);
    EmailServices::instance().busy = false;
}

// The proxy password stays in the options store, sealed; nothing here holds it.
void TFMain::ReadConnectionValues()
{
    Values &v = values();
    const MemIniFile &ini = OptionsStore::OptionsIni();
    v.UseProxy = OptionValues::boolean(ini, QStringLiteral("UseProxy"));
    v.ProxyAddress = OptionValues::text(ini, QStringLiteral("ProxyAddress"));
    v.ProxyPort = OptionValues::text(ini, QStringLiteral("ProxyPort"));
    v.ProxyUser = OptionValues::text(ini, QStringLiteral("ProxyUser"));
    // Read before FormCreate hands the m_tmCustom1 timer to FMainFormCreateEnd, so the rate is
    // current by then.
    v.PayrollRefreshRate = int(OptionValues::integer(ini, QStringLiteral("PayrollRefreshRate")));
}

QString TFMain::ProxyPassword()
{
    try {
        // The password is unsealed on each call and returned without being kept in Values, so a
        // changed option takes effect at the next call.
        return SealedSecret::open(OptionValues::text(QStringLiteral("ProxyPassword")));
    } catch (const ShareError &error) {
        // Turned into an EngineError so that callers meet the engine's error type, with the reason
        // kept in the text.
        throw Engine::EngineError(QStringLiteral("The proxy password cannot be opened: ") + error.message());
    }
}

void TFMain::ReloadEmailSettings()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.ReloadEmailSettings"), [this] {
        Values &v = values();
        const MemIniFile &ini = OptionsStore::OptionsIni();
        // Unlike the start, a reload passes true, so e-mail can become active here even during a
        // first run.
        readEmailSettings(v, ini, true);
        if (TSecurityTables *security = TSecurityTables::instance())
            security->EmailProcessWho(false);
        // The status bar and the MEmailDefault item keep their own enabled state and must follow
        // the newly read value.
        m_statusBar->setEmailAllowed(v.EmailFunctionsAllowed);
        if (QAction *definitions = item(QStringLiteral("MEmailDefault")))
            definitions->setEnabled(v.EmailFunctionsAllowed);
    });
}

void TFMain::BuildHelpContextList()
{
    // Cleared first so that a repeated call does not double the entries.
    HelpContextList.clear();
    // Each row becomes one name=value line: FSub, SpeedButton1 and 1110 give
    // "FSub.SpeedButton1=1110". Rows with context 0 are added too, as in "FMain.IconPrint=0".
    for (const HelpLine &line : helpLines)
        HelpContextList << QStringLiteral("%1.%2=%3").arg(QLatin1String(line.form), QLatin1String(line.control)).arg(line.context);
    m_options->setProperty("helpContext", OptionsToolBarHelpContext);
    m_screens->setProperty("helpContext", WindowsToolBarHelpContext);
    if (QMenu *grid = menu(QStringLiteral("GridMenu")))
        grid->setProperty("helpContext", GridMenuHelpContext);
    // The window's own helpContext already holds 10, so the dock context needs a property of its
    // own.
    setProperty("dockHelpContext", DockHelpContext);
}

// The e-mail hooks when alerts are on and not sent by hand, the tracking hooks with the Haldrow
// link; the staff table is tracked in any case. The second custom module's work tables get none.
void TFMain::AssignTableHooks()
{
    // Collects tables module by module in the order of hookedModules. Modules that are not live
    // are skipped, and so are components that are not TtvnDBISAMTable. It must run after
    // ReadEmailValues, since EmailActive and EmailMode are passed on below.
    QList<TtvnDBISAMTable *> tables;
    for (const char *name : hookedModules) {
        DataModule *module = ModuleLookup::moduleNamed(QLatin1String(name));
        if (!module)
            continue;
        for (Engine::DataSet *component : module->components())
            if (auto *table = dynamic_cast<TtvnDBISAMTable *>(component))
                tables << table;
    }
    DataModule *custom = ModuleLookup::moduleNamed(QStringLiteral("TCustomTables"));
    // The staff table is handed over separately because it is treated differently from the rest.
    // It is nullptr when the module or the table is missing.
    auto *staff = custom ? dynamic_cast<TtvnDBISAMTable *>(custom->component(QStringLiteral("TStaff"))) : nullptr;
    MainWindowServices::AssignTableHooks(tables, staff, values().EmailActive, values().EmailMode,
                                         PayrollServices::instance().HaldrowModuleLoaded());
}

void TFMain::buildStatusBar()
{
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    connect(m_statusBar, &Toolkit::StatusBar::lastErrorRequested, this,
            [] { MainWindowServices::ReDisplayErrorMsg(); });
}

void TFMain::OptionsChange(int mode)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.OptionsChange"), [this, mode] {
        // Mode 0 enables the menu and any other value disables it; the start and the record
        // window's own close button both pass 1.
        if (QAction *itemMenu = item(QStringLiteral("MItem")))
            itemMenu->setEnabled(mode == 0);
    });
}

void TFMain::StatusBarWrite(const QString &text)
{
    // StatusBarWrite, ClearStatusErrorLine and AppOnHint all write the same message panel, so the
    // latest text replaces whatever was there, including a hint.
    TovrinCommon::Guarded(QStringLiteral("MainForm.StatusBarWrite"), [this, &text] { m_statusBar->setMessage(text); });
}

void TFMain::ClearStatusErrorLine()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.ClearStatusErrorLine"), [this] { m_statusBar->setMessage(QString()); });
}

void TFMain::AppOnHint(const QString &hint)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.AppOnHint"), [this, &hint] { m_statusBar->setMessage(hint); });
}

// The help line takes the width the fixed panels leave (the status bar stretches it); only its
// preferred width follows the window, so that shrinking the window is never refused.
void TFMain::ResizeScreen()
{
    // A minimum width taken from a long message would otherwise stop the user from narrowing the
    // window.
    m_statusBar->messagePanel()->setMinimumWidth(0);
}

void TFMain::DockStationResize()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.DockStationResize"), [this] {
        // Sub-windows are placed in viewport coordinates, hence the viewport's rectangle and not
        // the area's geometry. With no record window open there is nothing to place.
        if (AppState::instance().openRecordWindows > 0)
            m_host->Position(m_area->viewport()->rect());
    });
}

void TFMain::AppMultiInstance()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.AppMultiInstance"), [this] {
        // Clearing just the minimised bit keeps the maximised one, so the window returns at its
        // former size. A minimised window has to be restored before raising it can bring it into
        // view.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    });
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again whenever the window is hidden and shown, but the start-up e-mail work
    // must run once.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFMain::FormShow()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.FormShow"), [this] {
        // Read once, so that the first and last progress texts either both go to the splash or
        // both stay away.
        const bool toSplash = AdministrationServices::values().SplashProgress;
        if (toSplash)
            AdministrationServices::Progress(QStringLiteral("Email Processing"));
        if (TSecurityTables *security = TSecurityTables::instance())
            security->EmailProcessWho(values().EmailMode == MainWindowServices::ManualEmailMode);
        EmailServices &email = EmailServices::instance();
        // Trigger definitions are loaded before the merge and send runs below.
        email.LoadTriggerDefinitions();
        // Nothing is processed at start unless the send timer is active. The merge also needs its
        // own timer and runs ahead of the send; either routine may be unset.
        if (email.tmEmailSend.isActive()) {
            TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Email Process"), true);
            TovrinCommon::Guarded(QStringLiteral("MainForm.FormShow"), [&email] {
                if (email.tmEmailProcess.isActive() && email.mergeRun)
                    email.mergeRun();
                if (email.sendRun)
                    email.sendRun();
            });
            TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
        }
        m_statusBar->setEmailAllowed(values().EmailFunctionsAllowed);
        if (QAction *definitions = item(QStringLiteral("MEmailDefault")))
            definitions->setEnabled(values().EmailFunctionsAllowed);
        if (toSplash)
            AdministrationServices::Progress(QStringLiteral("Final Processing"));
    });
}

void TFMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event arrives on both gaining and losing activation; the second test keeps only the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFMain::FormActivate()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.FormActivate"), [this] {
        m_statusBar->setEmailAllowed(values().EmailFunctionsAllowed);
        if (QAction *definitions = item(QStringLiteral("MEmailDefault")))
            definitions->setEnabled(values().EmailFunctionsAllowed);
        // Makes this window's status bar the current one again each time the window becomes
        // active.
        if (auto *qt = dynamic_cast<QtUiServices *>(&UiServices::instance()))
            qt->setCurrentStatusBar(m_statusBar);
        if (QWidget *record = m_host->window())
            record->update();
        ScreenState::instance().FirstRun = false;
    });
}

void TFMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ResizeScreen();
    DockStationResize();
}

// Closing closes the record window first; when it refuses, the main window stays.
void TFMain::closeEvent(QCloseEvent *event)
{
    FormClose();
    // FormClose has already asked the host, so a window that is still there has refused. A
    // requested log-off overrides the refusal and closes the main window anyway.
    if (m_host->window() && !ScreenState::instance().LogOffRequested) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFMain::FormClose()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.FormClose"), [this] {
        // The host goes first, so pending edits are posted before the remaining sub-windows are
        // closed.
        m_host->Close();
        // The list can still hold the record window just closed, as its deletion is deferred.
        // ListOnlyHost then finds no open window and answers true at once.
        for (QMdiSubWindow *child : m_area->subWindowList())
            child->close();
        if (QWidget *attachments = findChild<QWidget *>(QStringLiteral("FAttachment")))
            delete attachments;
    });
}

// The idle work: a requested log-off closes the window outside the timer's event.
void TFMain::AppEvents1Idle()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.AppEvents1Idle"), [this] {
        if (ScreenState::instance().LogOffRequested && !m_closing) {
            // Idle work runs repeatedly, so the flag is set before close() to ensure that a
            // log-off asks for the close once.
            m_closing = true;
            close();
        }
    });
}

bool TFMain::event(QEvent *event)
{
    // Menu and toolbar hints arrive as status tips. Returning true keeps QMainWindow from also
    // showing them through its own status bar handling; an empty tip clears the line.
    if (event->type() == QEvent::StatusTip) {
        AppOnHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}
