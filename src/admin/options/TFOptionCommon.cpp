/*
 * Builds the Web, General and Formatting option pages and carries their values between the
 * controls, the option keys and the running program. Tables tie a control name to its label, key
 * and kind, and the shared page code works from them. What a table can't express is done in three
 * steps: beforeFill loads the choice lists, afterFill sets what depends on the loaded values, and
 * afterStore copies stored keys into the main window's values and writes the options out. Controls
 * are found again by object name, so a name in a table, in a build method and in a later lookup
 * must agree. Colours and the proxy password go around the tables, with m_coloursChanged recording
 * whether the colours need storing.
 */
#include "TFOptionCommon.h"

#include "OptionRules.h"

#include "data/weblogins/WebLogins.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/ListColours.h"
#include "foundation/MessageDialog.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/ReportServices.h"
#include "platform/SystemProxy.h"
#include "platform/UiServices.h"
#include "screens/main/TFMain.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/SealedSecret.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/StatusBar.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace Admin {

using OptionPage::ask;
using OptionPage::child;
using OptionPage::Field;
using OptionPage::Kind;
using OptionPage::Memory;

namespace {

constexpr Memory M = Memory::InForce;

// Web page: all of its keys are held in force from the start.
const OptionPage::Fields webLogins = {
    {"chkAutoCreateLogin", "Auto Create Web Logins?", "webAutoCreateLogin", Kind::Check, M},
    {"chkGracePeriod", "Expiry Grace Period?", "webGracePeriod", Kind::Check, M},
    {"edtGracePeriodDays", "Days", "webGracePeriodDays", Kind::Number, M},
};
// Each naming rule is a box with its letter count, followed by a second box and count for the
// other name. Surname first and first name first are the two mirrored forms; the number and
// payroll key boxes stand alone.
const OptionPage::Fields webUserId = {
    {"chkSFS", "First", "webSFS", Kind::Check, M},
    {"spnSFSLts", "letters of surname ", "webSFSLts", Kind::Spin, M, 0, 20},
    {"chkSFF", "& first", "webSFF", Kind::Check, M},
    {"spnSFFLts", "letters of first name", "webSFFLts", Kind::Spin, M, 0, 20},
    {"chkFSF", "First", "webFSF", Kind::Check, M},
    {"spnFSFLts", "letters of first name ", "webFSFLts", Kind::Spin, M, 0, 20},
    {"chkFSS", "& first", "webFSS", Kind::Check, M},
    {"spnFSSLts", "letters of surname", "webFSSLts", Kind::Spin, M, 0, 20},
    {"chkUniqueNbr", "Unique Incremental Number ", "webUniqueNbr", Kind::Check, M},
    {"chkPayrollKey", "Payroll  Key", "webPayrollKey", Kind::Check, M},
};
// Two of these are lists that beforeFill loads each time: the profiles from the environment, the
// emergency contacts through bindCodeLists.
const OptionPage::Fields webOther = {
    {"cboDefaultProfile", "Default Profile", "webDefaultProfileCode", Kind::Lookup, M},
    {"edtDefaultSecQuestion", "Default Security Question", "webDefaultSecQuestion", Kind::Text, M},
    {"edtDefaultSecAnswer", "Default Security Answer", "webDefaultSecAnswer", Kind::Text, M},
    {"cboEmergencyContact", "Default Emergency Contact:", "webLoginEmergencyContact", Kind::CodeList, M},
};
// The boxes that each start a naming rule: one of them at a time.
const char *const userIdBoxes[] = {"chkSFS", "chkFSF", "chkUniqueNbr", "chkPayrollKey"};
constexpr int ContactTypeList = 343;

// These keys take effect beyond the page: storeGeneral reads them back to switch the e-mail
// functions and to set the payroll timer.
const OptionPage::Fields generalFlags = {
    {"chkFieldDefinitions", "Use Custom Field Definitions?", "FieldDefinitions", Kind::Check},
    {"chkEmailFlag", "Use Smart Email Facility?", "EmailFlag", Kind::Check},
    {"edtPayrollRefreshRate", "Payroll Refresh Rate (min):", "PayrollRefreshRate", Kind::Number},
};
// The password has no row here because it must not be stored as typed. buildGeneral makes its
// control by hand, afterFill opens the sealed value and storeGeneral seals it again.
const OptionPage::Fields generalProxy = {
    {"chkUseProxy", "Use Proxy Server", "UseProxy", Kind::Check},
    {"edtProxyAddress", "Address:", "ProxyAddress", Kind::Text},
    {"edtProxyPort", "Port:", "ProxyPort", Kind::Text},
    {"edtProxyUser", "User:", "ProxyUser", Kind::Text},
};

// The colour buttons in the order of the colour list; each swatch is "sh" + the name without "sb".
struct ColourButton
{
    // Object name of the button. Its first two letters are replaced to find the swatch, so it must
    // keep a two-letter prefix.
    const char *name;
    // Index into the colour array that paintSwatches reads and swatchColours fills.
    Toolkit::GridColours::Slot slot;
    const char *caption;
};
// The position in this table also decides the place in the grid: buildGeneral fills four rows
// downwards, then moves two columns to the right.
const ColourButton colourButtons[] = {
    {"sbGridHighlight", Toolkit::GridColours::GridHighlight, "Grid Highlight"},
    {"sbGridRow1", Toolkit::GridColours::GridRow1, "Grid Row 1"},
    {"sbGridRow2", Toolkit::GridColours::GridRow2, "Grid Row 2"},
    {"sbGridRowSelected", Toolkit::GridColours::GridRowSelected, "Grid Row Selected"},
    {"sbError", Toolkit::GridColours::Error, "Error"},
    {"sbFieldDisabled", Toolkit::GridColours::Disabled, "Field Disabled"},
    {"sbFieldShared", Toolkit::GridColours::Shared, "Field Shared"},
    {"sbReportRow", Toolkit::GridColours::ReportRow, "Report Alternate Row "},
};

// Drops the first two letters and puts "sh" in front: "sbError" becomes "shError". pickColour
// forms the same name itself from a QString, so a change to the pattern has to be made in both
// places.
QString swatchName(const char *buttonName)
{
    return QStringLiteral("sh") + QLatin1String(buttonName).mid(2);
}

const QStringList titlePositions = {QStringLiteral("Top Left"), QStringLiteral("Top Centre"), QStringLiteral("Top Right")};
// Built from titlePositions, so it must stay below it: objects at this level in one source file
// are constructed in the order they are written.
const QStringList allPositions = titlePositions + QStringList{QStringLiteral("Bottom Left"), QStringLiteral("Bottom Centre"),
                                                              QStringLiteral("Bottom Right")};

// The alignment boxes get their fixed texts once in buildFormatting, while the company box is
// refilled from the registration data by beforeFill.
const OptionPage::Fields headingFields = {
    {"cboTitleAlign", "Report Title: Align:", "TitleAlign", Kind::Choice},
    {"chkDateFlag", "Display Date?", "DateFlag", Kind::Check},
    {"edtDateText", "Text:", "DateText", Kind::Text},
    {"cboDateAlign", "Align:", "DateAlign", Kind::Choice},
    {"chkPageFlag", "Display Page?", "PageFlag", Kind::Check},
    {"edtPageText", "Text:", "PageText", Kind::Text},
    {"cboPageAlign", "Align:", "PageAlign", Kind::Choice},
    {"chkCompanyFlag", "Display Company?", "CompanyFlag", Kind::Check},
    {"cboCompanyText", "Which? ", "CompanyText", Kind::Choice},
    {"cboCompanyAlign", "Align:", "CompanyAlign", Kind::Choice},
};
// The choices come from the report services in beforeFill; money, number and float share the
// "Number" list and only the date has its own.
const OptionPage::Fields formatFields = {
    {"cboDateFormat", "Date Format:", "DateFormat", Kind::Choice},
    {"cboMoneyFormat", "Money Format:", "MoneyFormat", Kind::Choice},
    {"cboNumberFormat", "Number Format:", "NumberFormat", Kind::Choice},
    {"cboFloatFormat", "Float Format:", "FloatFormat", Kind::Choice},
};
const OptionPage::Fields otherFields = {
    {"chkAlternateRow", "Alternate Row Colours?", "AlternateRow", Kind::Check},
    {"chkRichTextAsImage", "Rich Text as Image?", "RichTextAsImage", Kind::Check},
};
const OptionPage::Fields exportFields = {
    {"edtReportExportPath", "File Location", "ReportExportPath", Kind::Text},
};

// The main window's values of the Report keys, refreshed when the page is stored.
struct ReportText
{
    const char *key;
    // Pointer to member, which lets one loop in storeFormatting write each value without a line of
    // code per key.
    QString TFMain::Values::*member;
};
// IconAlign is listed although the page has no control for it, so the main window's value still
// follows the stored key. A new text key needs a row here before storeFormatting passes it on.
const ReportText reportTexts[] = {
    {"TitleAlign", &TFMain::Values::TitleAlign},     {"DateText", &TFMain::Values::DateText},
    {"DateAlign", &TFMain::Values::DateAlign},       {"PageText", &TFMain::Values::PageText},
    {"PageAlign", &TFMain::Values::PageAlign},       {"CompanyText", &TFMain::Values::CompanyText},
    {"CompanyAlign", &TFMain::Values::CompanyAlign}, {"IconAlign", &TFMain::Values::IconAlign},
    {"MoneyFormat", &TFMain::Values::MoneyFormat},   {"NumberFormat", &TFMain::Values::NumberFormat},
    {"FloatFormat", &TFMain::Values::FloatFormat},   {"DateFormat", &TFMain::Values::DateFormat},
    {"ReportExportPath", &TFMain::Values::ReportExportPath},
};
struct ReportFlag
{
    const char *key;
    bool TFMain::Values::*member;
};
// The same scheme for yes/no keys, kept apart because a pointer to member has one fixed type.
// IconFlag has no control either.
const ReportFlag reportFlags[] = {
    {"DateFlag", &TFMain::Values::DateFlag},         {"PageFlag", &TFMain::Values::PageFlag},
    {"CompanyFlag", &TFMain::Values::CompanyFlag},   {"IconFlag", &TFMain::Values::IconFlag},
    {"AlternateRow", &TFMain::Values::AlternateRow}, {"RichTextAsImage", &TFMain::Values::RichTextAsImage},
};


// Shows a message with nothing to decide; the answer ask returns is dropped.
void inform(const QString &caption, const QString &text)
{
    ask(5, caption, text);
}


} // namespace

// All three pages are built here, before any is filled, so the fill and store steps can rely on
// every control being present.
TFOptionCommon::TFOptionCommon(TFOption &host)
    : OptionPageProvider(host, {QStringLiteral("OptionsCommon.OptionTreeViewChange"),
                                QStringLiteral("OptionsCommon.OptionTreeViewChanging")})
{
    buildWeb();
    buildGeneral();
    buildFormatting();
}

// Called once per group with that group's position and compares it with the positions held by the
// host, so the host must have recorded the position before the call. Groups other than Application
// and Reports get no node from here. Positions start at -1 in the host, so an index of 0 or more
// can't match a group whose position was not set.
void TFOptionCommon::Options(QTreeWidgetItem *group, int groupIndex)
{
    TovrinCommon::Guarded(QStringLiteral("OptionsCommon.Options"), [&] {
        if (groupIndex == m_host.groupPosition(TFOption::Application)) {
            m_host.OptAddItem(General, QStringLiteral("General"), group);
            m_host.OptAddItem(Web, QStringLiteral("Web"), group);
        } else if (groupIndex == m_host.groupPosition(TFOption::Reports)) {
            m_host.OptAddItem(Formatting, QStringLiteral("Formatting"), group);
        }
    });
}

void TFOptionCommon::buildWeb()
{
    QWidget *page = addPanel(Web, QStringLiteral("Web Options"));
    QFormLayout *form = nullptr;
    QGroupBox *logins = section(page, QStringLiteral("Logins"), webLogins, &form);
    auto *create = new QPushButton(QStringLiteral("Create Users Now "), logins);
    create->setObjectName(QStringLiteral("btnCreateUsersNow"));
    form->addRow(create);
    // The page is the context object, so Qt drops the connection when the page is destroyed and
    // the captured pointer isn't used through it afterwards.
    QObject::connect(create, &QPushButton::clicked, page, [this] { CreateUsersNow(); });
    auto *autoCreate = child<QCheckBox>(page, "chkAutoCreateLogin");
    // Follows the box while the page is in use. toggled fires only when the state changes, so
    // afterFill sets the first visibility itself.
    QObject::connect(autoCreate, &QCheckBox::toggled, create, &QWidget::setVisible);
    QGroupBox *userId = section(page, QStringLiteral("User Id based on"), webUserId);
    // Only the boxes that start a rule join the group. The "& first" boxes stay outside it, since
    // they are ticked together with a starting box: chkSFS with chkSFF, for example.
    for (const char *name : userIdBoxes) {
        auto *box = child<QCheckBox>(userId, name);
        OptionPage::joinExclusiveGroup(box, 1);
    }
    section(page, QStringLiteral("Other"), webOther);
    endPanel(page);
    // The three sections are joined into one list because fields(Web) is what CreateUsersNow later
    // stores in one go.
    setFields(Web, webLogins + webUserId + webOther);
}

void TFOptionCommon::buildGeneral()
{
    QWidget *page = addPanel(General, QStringLiteral("General Application Options"));
    section(page, QString(), generalFlags);
    QFormLayout *proxyForm = nullptr;
    QGroupBox *proxy = section(page, QStringLiteral("Proxy"), generalProxy, &proxyForm);
    // Made by hand rather than from generalProxy, so neither filling nor storing by table touches
    // it. Its object name is what afterFill, storeGeneral and proxyFieldsEnabled look up.
    auto *password = new QLineEdit(proxy);
    password->setObjectName(QStringLiteral("edtProxyPassword"));
    password->setEchoMode(QLineEdit::Password);
    proxyForm->addRow(QStringLiteral("Password:"), password);
    auto *retrieve = new QPushButton(QStringLiteral("  Retrieve Settings"), proxy);
    retrieve->setObjectName(QStringLiteral("btnRetrieveSettings"));
    proxyForm->addRow(retrieve);
    QObject::connect(retrieve, &QPushButton::clicked, page, [this] { RetrieveProxySettings(); });
    QObject::connect(child<QCheckBox>(proxy, "chkUseProxy"), &QCheckBox::toggled, page,
                     [this](bool on) { proxyFieldsEnabled(on); });

    auto *colours = new QGroupBox(QStringLiteral("Colours"), page);
    auto *grid = new QGridLayout(colours);
    // Counts buttons, not grid rows; the row and columns are worked out from it below.
    int row = 0;
    for (const ColourButton &button : colourButtons) {
        auto *swatch = new QLabel(colours);
        swatch->setObjectName(swatchName(button.name));
        swatch->setFixedSize(40, 18);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        auto *pick = new QPushButton(QLatin1String(button.caption), colours);
        pick->setObjectName(QLatin1String(button.name));
        // Copies the pointer to the name, a string literal that lives as long as the program.
        // Capturing the loop variable by reference would leave the slot with a reference that ends
        // with the loop.
        QObject::connect(pick, &QPushButton::clicked, page, [this, name = button.name] { pickColour(QLatin1String(name)); });
        // The swatch and its button take neighbouring columns. Button 5, sbFieldDisabled, gives
        // row 5 % 4 = 1 and columns (5 / 4) * 2 = 2 and 3.
        grid->addWidget(swatch, row % 4, (row / 4) * 2);
        grid->addWidget(pick, row % 4, (row / 4) * 2 + 1);
        ++row;
    }
    auto *reset = new QPushButton(QStringLiteral("Reset"), colours);
    reset->setObjectName(QStringLiteral("btnResetColours"));
    reset->setToolTip(QStringLiteral("Reset"));
    reset->setStatusTip(QStringLiteral("Restore original colors"));
    // Row 4 lies just below the four colour rows, under the second column of buttons. With more
    // than eight colours the table would spread to columns 4 and 5 and leave this cell free.
    grid->addWidget(reset, 4, 3);
    QObject::connect(reset, &QPushButton::clicked, page, [this] { ResetColours(); });
    page->layout()->addWidget(colours);

    auto *smtp = new QPushButton(QStringLiteral("  Click for SMTP Setup  "), page);
    smtp->setObjectName(QStringLiteral("btnSmtpSetup"));
    QObject::connect(smtp, &QPushButton::clicked, page, [this] { SmtpSetup(); });
    page->layout()->addWidget(smtp);
    endPanel(page);
    // The password and the colours are left out on purpose; storeGeneral writes both.
    setFields(General, generalFlags + generalProxy);
}

void TFOptionCommon::buildFormatting()
{
    QWidget *page = addPanel(Formatting, QString());
    auto *note = new QLabel(
        QStringLiteral("Global reporting options will affect all reports but can be over-ridden for individual reports if desired"),
        page);
    note->setWordWrap(true);
    page->layout()->addWidget(note);
    section(page, QStringLiteral("Heading Information"), headingFields);
    section(page, QStringLiteral("Formatting"), formatFields);
    section(page, QStringLiteral("Other "), otherFields);
    QFormLayout *exportForm = nullptr;
    QGroupBox *exports = section(page, QStringLiteral("Export"), exportFields, &exportForm);
    auto *browse = new QToolButton(exports);
    browse->setObjectName(QStringLiteral("btnReportExportPath"));
    browse->setText(QStringLiteral("..."));
    exportForm->addRow(browse);
    QObject::connect(browse, &QToolButton::clicked, page, [page] {
        auto *path = child<QLineEdit>(page, "edtReportExportPath");
        // The dialog opens at the folder now in the box and returns an empty string when
        // cancelled, in which case the old path stays.
        const QString folder = QFileDialog::getExistingDirectory(page, QStringLiteral("File Location"), path->text());
        if (!folder.isEmpty())
            path->setText(folder);
    });
    endPanel(page);
    // These texts never change, so they are added once here instead of on each fill. A report
    // title can only go at the top, hence its shorter list.
    for (const char *name : {"cboTitleAlign"})
        child<QComboBox>(page, name)->addItems(titlePositions);
    for (const char *name : {"cboDateAlign", "cboPageAlign", "cboCompanyAlign"})
        child<QComboBox>(page, name)->addItems(allPositions);
    // Editable so that a text which is not one of the registered company names can be typed in.
    child<QComboBox>(page, "cboCompanyText")->setEditable(true);
    setFields(Formatting, headingFields + formatFields + otherFields + exportFields);
}

// Puts the choices into the lists ahead of the values, because a box that isn't editable can only
// select a text it already holds. General has no such lists.
void TFOptionCommon::beforeFill(int page)
{
    QWidget *shown = panel(page);
    const OptionsEnvironment &environment = m_host.environment();
    if (page == Web) {
        // A list that cannot be read leaves its lookup empty; the page's other values still show.
        TovrinCommon::Guarded(QStringLiteral("OptionsCommon.OptionTreeViewChange"), [&] {
            if (environment.webProfiles)
                OptionPage::setItems(child<QComboBox>(shown, "cboDefaultProfile"), environment.webProfiles());
        });
        bindCodeLists(Web, {{"cboEmergencyContact", ContactTypeList, "Contact Type", 30}});
    } else if (page == Formatting) {
        auto *companies = child<QComboBox>(shown, "cboCompanyText");
        // The page can be filled more than once; without clearing, each visit would add the
        // companies again.
        companies->clear();
        // Without registration data the list simply stays empty, and afterFill allows for that.
        if (Engine::DataSet *registration = environment.registration) {
            for (registration->first(); !registration->eof(); registration->next())
                companies->addItem(registration->fieldByName(QStringLiteral("CompanyName"))->asString());
            // The walk above leaves the shared data set past its last row. This moves it back to
            // the product's own row, which other users of the data set may be relying on.
            OptionsStore::locatePrimaryRow(*registration, environment.productCode);
        }
        for (const char *name : {"cboMoneyFormat", "cboNumberFormat", "cboFloatFormat"}) {
            child<QComboBox>(shown, name)->clear();
            child<QComboBox>(shown, name)->addItems(ReportServices::formatList(QStringLiteral("Number")));
        }
        child<QComboBox>(shown, "cboDateFormat")->clear();
        child<QComboBox>(shown, "cboDateFormat")->addItems(ReportServices::formatList(QStringLiteral("Date")));
    }
}

// Brings the controls that depend on loaded values into line with them. The signals can't be
// relied on for this: if a box already had the loaded state, toggled does not fire.
void TFOptionCommon::afterFill(int page)
{
    QWidget *shown = panel(page);
    if (page == Web) {
        child<QPushButton>(shown, "btnCreateUsersNow")->setVisible(child<QCheckBox>(shown, "chkAutoCreateLogin")->isChecked());
    } else if (page == General) {
        // A password stored before it was sealed is still read; it is sealed when the page is left.
        const QString stored = OptionValues::text(options(), QStringLiteral("ProxyPassword"));
        // Starts from the stored text, so an unsealed value is shown as it is; only a sealed one
        // is replaced by what opening it gives.
        QString password = stored;
        if (SealedSecret::isSealed(stored)) {
            try {
                password = SealedSecret::open(stored);
            } catch (const std::exception &) {
                // The box is left empty so that the sealed text is not shown as if it were the
                // password, and the rest of the page is still filled.
                password.clear();
                TovrinCommon::CallError(QStringLiteral("The stored proxy password cannot be opened with this installation's key"));
            }
        }
        child<QLineEdit>(shown, "edtProxyPassword")->setText(password);
        proxyFieldsEnabled(child<QCheckBox>(shown, "chkUseProxy")->isChecked());
        // The swatches show the colours in use now, held by GridColours, not the stored
        // colourValues key.
        paintSwatches(Toolkit::GridColours::instance().colours);
    } else if (page == Formatting) {
        auto *company = child<QComboBox>(shown, "cboCompanyText");
        // Tests for the key itself, not for an empty value: a company text stored as empty is
        // respected, and the first company is offered only when nothing was ever stored. With no
        // companies the index is -1, which selects nothing.
        if (!options().valueExists(QStringLiteral("Report"), QStringLiteral("CompanyText")))
            company->setCurrentIndex(company->count() > 0 ? 0 : -1);
    }
    // What the fill painted is not a choice by the user, so storing straight after it leaves the
    // colours alone.
    m_coloursChanged = false;
}

// Runs once the table fields are in the option keys, so the methods called here read the keys
// rather than the controls. Web needs no further step.
void TFOptionCommon::afterStore(int page)
{
    if (page == General)
        storeGeneral();
    else if (page == Formatting)
        storeFormatting();
}

void TFOptionCommon::storeGeneral()
{
    QWidget *shown = panel(General);
    MemIniFile &ini = options();
    TFMain::Values &main = TFMain::values();
    // 1. Field aliases and e-mail.
    main.FieldDefinitions = OptionValues::boolean(ini, QStringLiteral("FieldDefinitions"));
    main.EmailActive = OptionValues::boolean(ini, QStringLiteral("EmailFlag"));
    // Kept apart from EmailActive: the user's wish is one value, what the rules make of it
    // another, and the menu and status bar follow the second.
    main.EmailFunctionsAllowed = OptionRules::EmailFunctionsAllowed(main.EmailActive);
    // The main window, its menu item and its status bar may each be absent; the values above are
    // set regardless.
    if (TFMain *window = TFMain::instance()) {
        if (QAction *definitions = window->item(QStringLiteral("MEmailDefault")))
            definitions->setEnabled(main.EmailFunctionsAllowed);
        if (window->statusBar1())
            window->statusBar1()->setEmailAllowed(main.EmailFunctionsAllowed);
    }
    // 2. Proxy and the payroll timer, whether it runs or not.
    main.UseProxy = OptionValues::boolean(ini, QStringLiteral("UseProxy"));
    main.ProxyAddress = OptionValues::text(ini, QStringLiteral("ProxyAddress"));
    main.ProxyPort = OptionValues::text(ini, QStringLiteral("ProxyPort"));
    main.ProxyUser = OptionValues::text(ini, QStringLiteral("ProxyUser"));
    main.PayrollRefreshRate = int(OptionValues::integer(ini, QStringLiteral("PayrollRefreshRate")));
    // The rate is in minutes and QTimer counts milliseconds: 5 gives 300000. setInterval changes a
    // running timer at once but does not start a stopped one.
    if (QTimer *timer = m_host.environment().payrollTimer)
        timer->setInterval(main.PayrollRefreshRate * 60000);
    // 3. The password, sealed.
    OptionValues::setText(ini, QStringLiteral("ProxyPassword"),
                          SealedSecret::seal(child<QLineEdit>(shown, "edtProxyPassword")->text()));
    // 4. Colours only after a change or a reset.
    if (m_coloursChanged) {
        // The shared colours are updated first because toText writes out what GridColours holds;
        // the other way round the old colours would be stored.
        Toolkit::GridColours::instance().colours = swatchColours();
        OptionValues::setText(ini, QStringLiteral("colourValues"), Toolkit::GridColours::instance().toText());
    }
    m_coloursChanged = false;
    // 5.
    writeOptions();
}

// Passes the keys on to the main window's values, so reports can use the new settings without a
// restart, and then writes the options.
void TFOptionCommon::storeFormatting()
{
    MemIniFile &ini = options();
    // Kept as they are: no control shows them.
    OptionValues::setBoolean(ini, QStringLiteral("IconFlag"), OptionValues::boolean(ini, QStringLiteral("IconFlag")));
    OptionValues::setText(ini, QStringLiteral("IconAlign"), OptionValues::text(ini, QStringLiteral("IconAlign")));
    TFMain::Values &main = TFMain::values();
    // Each row pairs a key with its member: the text under "TitleAlign", say "Top Centre", goes to
    // TFMain::Values::TitleAlign.
    for (const ReportText &entry : reportTexts)
        main.*entry.member = OptionValues::text(ini, QLatin1String(entry.key));
    for (const ReportFlag &entry : reportFlags)
        main.*entry.member = OptionValues::boolean(ini, QLatin1String(entry.key));
    writeOptions();
}

// Called from the box's signal and from afterFill. chkUseProxy is not in the list, as it has to
// stay usable to turn the fields on again.
void TFOptionCommon::proxyFieldsEnabled(bool enabled)
{
    QWidget *shown = panel(General);
    for (const char *name : {"edtProxyAddress", "edtProxyPort", "edtProxyUser", "edtProxyPassword", "btnRetrieveSettings"})
        child<QWidget>(shown, name)->setEnabled(enabled);
}

// Sets two things per swatch: the palette, which is what the user sees, and the "colour" property,
// which pickColour and swatchColours read back. Both must be set together or the stored colour
// would differ from the shown one.
void TFOptionCommon::paintSwatches(const std::array<QColor, Toolkit::GridColours::SlotCount> &colours)
{
    for (const ColourButton &button : colourButtons) {
        auto *swatch = panel(General)->findChild<QLabel *>(swatchName(button.name));
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, colours[button.slot]);
        swatch->setPalette(palette);
        swatch->setProperty("colour", colours[button.slot]);
    }
}

std::array<QColor, Toolkit::GridColours::SlotCount> TFOptionCommon::swatchColours() const
{
    // Starts from the colours in use, so a slot that has no button keeps its colour instead of
    // becoming an invalid one.
    std::array<QColor, Toolkit::GridColours::SlotCount> colours = Toolkit::GridColours::instance().colours;
    for (const ColourButton &button : colourButtons)
        colours[button.slot] = panel(General)->findChild<QLabel *>(swatchName(button.name))->property("colour").value<QColor>();
    return colours;
}

// Changes the swatch only. The program's colours stay as they are until storeGeneral collects the
// swatches, which the flag set at the end asks for.
void TFOptionCommon::pickColour(const QString &buttonName)
{
    auto *swatch = panel(General)->findChild<QLabel *>(QStringLiteral("sh") + buttonName.mid(2));
    if (!swatch)
        return;
    const QColor chosen = QColorDialog::getColor(swatch->property("colour").value<QColor>(), panel(General));
    // A cancelled dialog returns an invalid colour; the swatch and the flag are then left
    // untouched.
    if (!chosen.isValid())
        return;
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, chosen);
    swatch->setPalette(palette);
    swatch->setProperty("colour", chosen);
    m_coloursChanged = true;
}

void TFOptionCommon::ResetColours()
{
    TovrinCommon::Guarded(QStringLiteral("OptionsCommon.ResetClick"), [this] {
        // The load comes before the painting, since the swatches are painted from GridColours. If
        // it throws, neither the swatches nor the flag change.
        TovrinCommon::LoadGridColours(true);
        paintSwatches(Toolkit::GridColours::instance().colours);
        // Set after painting so that the reset colours are also written to the colourValues key
        // when the page is stored.
        m_coloursChanged = true;
    });
}

void TFOptionCommon::RetrieveProxySettings()
{
    if (ask(0, QStringLiteral("Warning!"), QStringLiteral("This will override any current settings. Do you wish to continue?"))
        == 7)
        return;
    UiServices::instance().setBusy(true);
    // An empty result means that no settings could be read, which is reported below with the
    // fields left as they were.
    const std::optional<SystemProxy::Server> server = SystemProxy::current();
    UiServices::instance().setBusy(false);
    if (!server) {
        TovrinCommon::CallError(QStringLiteral(
            "Registry key not found. Possible causes are that you do not have Internet explorer working properly or you "
            "do not have proper permissions."));
        return;
    }
    // Only address and port are taken over; user and password keep what was typed. Nothing is
    // stored yet, as these are just the controls.
    child<QLineEdit>(panel(General), "edtProxyAddress")->setText(server->address);
    child<QLineEdit>(panel(General), "edtProxyPort")->setText(server->port);
}

// The e-mail window works on the same option keys as this page. When it returns false nothing is
// written; otherwise the keys are written before the reload hook runs, and the hook is called only
// if one is set.
void TFOptionCommon::SmtpSetup()
{
    TovrinCommon::Guarded(QStringLiteral("OptionsCommon.SmtpSetupClick"), [this] {
        if (!EmailServices::instance().EmailOptionsWindow(options()))
            return;
        writeOptions();
        if (MainWindowServices::windowHooks().ReloadEmailSettings)
            MainWindowServices::windowHooks().ReloadEmailSettings();
    });
}

// Stores the Web page, makes the missing logins from those settings and reports the result. It
// gives up before making any when the user doesn't confirm or the page can't be stored.
void TFOptionCommon::CreateUsersNow()
{
    if (ask(0, QStringLiteral("Confirmation"),
            QStringLiteral("New logins will be created for those who do not already have a login based on specified "
                           "options\r\nDo you wish to continue?"))
        != 6)
        return;
    // The settings on screen apply: the page is stored first and stays shown.
    if (!TovrinCommon::Guarded(QStringLiteral("OptionsCommon.OptionTreeViewChanging"),
                               [this] { OptionPage::store(panel(Web), fields(Web), options()); }))
        return;
    keysChanged();
    const OptionsEnvironment &environment = m_host.environment();
    // Both databases are needed to make logins; without either one the user is told that none were
    // created.
    if (!environment.product || !environment.custom) {
        inform(QStringLiteral("Info!"), OptionRules::LoginsCreatedText(0));
        return;
    }
    // Declared outside the guarded block because the message below needs it. It is assigned only
    // when the whole run returns, so after an exception it still has its initial state.
    OptionRules::LoginsMade made;
    TovrinCommon::Guarded(QStringLiteral("OptionsCommon.CreateUsersNowClick"), [&] {
        UiServices::instance().setBusy(true);
        // Its destructor ends the busy state on every way out of the block, including an
        // exception, and does so before the guard around it handles the error.
        struct Idle
        {
            ~Idle() { UiServices::instance().setBusy(false); }
        } idle;
        made = OptionRules::CreateMissingWebLogins(WebLogins::cursorsOf(*environment.product), *environment.custom);
    });
    QString text = OptionRules::LoginsCreatedText(made.created);
    // People without a new login are added one to a line under the count, so a partly successful
    // run shows both what was made and what was not.
    if (!made.failures.isEmpty())
        text += QStringLiteral("\r\nNo login could be made for:\r\n") + made.failures.join(QStringLiteral("\r\n"));
    inform(QStringLiteral("Info!"), text);
}

} // namespace Admin
