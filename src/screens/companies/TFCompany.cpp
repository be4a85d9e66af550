/*
 * Runs the company window: a list of companies beside the details and contacts of the current one.
 * One window is kept between calls: FormShow returns to the last company, AfterScroll brings the
 * other controls in line with the current row, and FormCloseQuery posts pending edits and
 * remembers the position. The companyWindowOpen flag in AppState gates AfterScroll, so commands
 * that move the cursor hold it false and call AfterScroll themselves at the end. Registering and
 * renaming go through the Companies functions, which receive their data sets and callbacks from
 * registrationTables.
 */
#include "TFCompany.h"

#include "data/lookups/LookupControl.h"
#include "data/panels/SecurityFilters.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "platform/UiServices.h"
#include "screens/contacts/RegisterWindows.h"
#include "screens/contacts/SlotPanel.h"
#include "screens/main/GridFilters.h"
#include "screens/main/TFMain.h"
#include "screens/record/ComboLookup.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBPictureView.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/RecordNavigator.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

using TovrinCommon::Guarded;

namespace {

// The suffixes match the grid numbers given in buildWidgets, 11 for the company list and 12 for
// the contacts. SetFilters finds the stored filters under these names.
const QString CompanySection = QStringLiteral("dxDBGrid1_11");
const QString ContactSection = QStringLiteral("dxDBGrid2_12");
const QString Code = QStringLiteral("Code");

QString where(const char *routine)
{
    return QStringLiteral("CompanyForm.") + QLatin1String(routine);
}

// The static pointer starts empty and is filled by the first Execute, so the window and its state
// last from one showing to the next.
std::unique_ptr<TFCompany> &keptWindow()
{
    static std::unique_ptr<TFCompany> window;
    return window;
}

// The data-module events the window's positioning must not run, detached for a scope.
class EventsDetached
{
public:
    // Each exchange saves a handler and clears it in one go. The saved handlers are declared after
    // the two references, and members are initialised in that order.
    EventsDetached(Engine::DataSet &company, Engine::DataSet &contacts)
        : m_company(company)
        , m_contacts(contacts)
        , m_companyAfter(std::exchange(company.afterScroll, nullptr))
        , m_companyBefore(std::exchange(company.beforeScroll, nullptr))
        , m_contactAfter(std::exchange(contacts.afterScroll, nullptr))
        , m_contactCalc(std::exchange(contacts.onCalcFields, nullptr))
    {
    }
    // Runs on every way out of the scope, so an exception during positioning cannot leave the data
    // sets without their handlers.
    ~EventsDetached()
    {
        m_company.afterScroll = m_companyAfter;
        m_company.beforeScroll = m_companyBefore;
        m_contacts.afterScroll = m_contactAfter;
        m_contacts.onCalcFields = m_contactCalc;
        UiServices::instance().setProgress(0, 0);
    }
    // A copy would put the handlers back a second time, possibly over newer ones.
    EventsDetached(const EventsDetached &) = delete;
    EventsDetached &operator=(const EventsDetached &) = delete;

private:
    Engine::DataSet &m_company;
    Engine::DataSet &m_contacts;
    Engine::DataSet::Event m_companyAfter, m_companyBefore, m_contactAfter, m_contactCalc;
};

// Asks for the registration code (unless renaming), the name and the ABN, within their lengths.
bool askRegistration(QWidget *parent, bool withCode, QString &code, QString &name, QString &abn)
{
    QDialog dialog(parent);
    dialog.setObjectName(withCode ? QStringLiteral("dlgRegisterCompany") : QStringLiteral("dlgRenameCompany"));
    dialog.setWindowTitle(withCode ? QStringLiteral("Register Company") : QStringLiteral("Rename Registered Company"));
    auto *form = new QFormLayout(&dialog);
    // Adds one labelled row and returns its edit. The maximum length stops overlong typing, while
    // the check on OK also catches blank required fields.
    const auto line = [&](const QString &label, int length, const QString &text) {
        auto *edit = new QLineEdit(text, &dialog);
        edit->setMaxLength(length);
        form->addRow(label, edit);
        return edit;
    };
    // Stays null when renaming, so later uses must depend on withCode or test the pointer.
    QLineEdit *codeEdit = withCode ? line(QStringLiteral("Registration Code:"), Companies::RegistrationCodeLength, code)
                                   : nullptr;
    QLineEdit *nameEdit = line(QStringLiteral("Company Name:"), Companies::CompanyNameLength, name);
    QLineEdit *abnEdit = line(QStringLiteral("ABN:"), Companies::AbnLength, abn);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    // OK closes the dialog only when the input passes; otherwise the problem is shown and the
    // entered text stays for correction. Capturing by reference works because exec() below returns
    // before these locals go.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const QString problem = withCode ? Companies::registrationInputProblem(codeEdit->text(), nameEdit->text(),
                                                                               abnEdit->text())
                                         : Companies::renameInputProblem(nameEdit->text(), abnEdit->text());
        if (problem.isEmpty())
            dialog.accept();
        else
            TovrinCommon::CallError(problem);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's strings change only after OK. They are handed back untrimmed, as the Companies
    // functions trim them.
    if (codeEdit)
        code = codeEdit->text();
    name = nameEdit->text();
    abn = abnEdit->text();
    return true;
}

} // namespace

// The data sets are held by reference and must outlive the window. custom may be null, which the
// code using it has to allow for.
TFCompany::TFCompany(TCommonTables &common, TCustomTables *custom, Engine::DataSet &registration, QWidget *parent)
    : QDialog(parent)
    , m_common(common)
    , m_custom(custom)
    , m_registration(registration)
    , m_company(common.table(QStringLiteral("TcomCompany")))
    , m_contacts(common.dataSet(QStringLiteral("TcomContact")))
{
    setObjectName(QStringLiteral("FCompany"));
    setWindowTitle(QStringLiteral("Companies/Institutions"));
    // A failure while building is reported instead of leaving the constructor as an exception.
    Guarded(where("FormCreate"), [this] {
        RegisterWindows::placeBesideMain(*this);
        // The tables are opened before the data sources and controls are attached to them.
        TovrinCommon::CheckTableOpen(&m_company);
        TovrinCommon::CheckTableOpen(&m_contacts);
        m_companySource = new Toolkit::DataSource(&m_company, this);
        m_contactSource = new Toolkit::DataSource(&m_contacts, this);
        buildWidgets();
        // Filters are applied here for the first showing; FormShow repeats this only from the
        // second showing on.
        SetFilters();
        RegisterWindows::assignGridSettings(*m_grid, m_company, QStringLiteral("Name;ACN"));
        RegisterWindows::assignGridSettings(*m_contactGrid, m_contacts,
                                            QStringLiteral("FullName;JobPosition;@PhoneBusiness;@AddressBusiness"));
    });
    // The hook lets code outside the window trigger a refresh of the details. It captures this, so
    // the destructor has to clear it.
    MainWindowServices::windowHooks().CompanyAfterScroll = [this] { AfterScroll(); };
}

TFCompany::~TFCompany()
{
    MainWindowServices::windowHooks().CompanyAfterScroll = nullptr;
    AppState::instance().companyWindowOpen = false;
    // The controls and the data sources go before the window.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // Deleting a child by hand also removes it from the window's child list, so the base
    // destructor does not delete it again.
    delete m_companySource;
    delete m_contactSource;
}

void TFCompany::Execute(QWidget *parent)
{
    // Gives null when no module of that name and type is found; the window also needs the
    // registration cursor, so either lack ends in the "not available" notice.
    TCommonTables *common = dynamic_cast<TCommonTables *>(DataModule::named(QStringLiteral("TCommonTables")));
    if (!common || !common->registrationCursor()) {
        WindowOpeners::NotAvailable();
        return;
    }
    std::unique_ptr<TFCompany> &window = keptWindow();
    // Only the first call constructs the window, so the parent passed by later calls has no
    // effect.
    if (!window)
        window = std::make_unique<TFCompany>(*common, TCustomTables::instance(), *common->registrationCursor(), parent);
    // Showing the dialog raises showEvent, which runs FormShow; exec() returns once done() has
    // closed it.
    window->exec();
}

void TFCompany::install()
{
    // Registers the opener under the window's object name; its arguments are ignored and the
    // active window becomes the parent.
    WindowOpeners::install(QStringLiteral("FCompany"), [](const QVariantList &) {
        Execute(QApplication::activeWindow());
    });
}

void TFCompany::buildWidgets()
{
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter);

    // The shared list panel calls back into this window for whatever depends on companies, such as
    // inserting, deleting and refreshing.
    RegisterWindows::ListCommands listCommands;
    listCommands.insert = [this] { addCompany(); };
    listCommands.remove = [this] { deleteCompany(); };
    listCommands.moved = [this] { AfterScroll(); };
    // The owner key is the prefix plus the code, so company 42 gives "comCompany42". AfterScroll
    // builds the same key to count attachments, so the two must stay alike.
    listCommands.attachOwner = [this]() -> RegisterWindows::ListCommands::Owner {
        return {QStringLiteral("comCompany") + QString::number(currentCode()),
                QStringLiteral("Attachments for Company - ") + m_company.fieldByName(QStringLiteral("Name"))->asString()};
    };
    listCommands.afterAttach = [this] { AfterScroll(); };
    listCommands.refresh = [this] { btnRefreshClick(); };
    // The panel's controls are kept in members because AfterScroll and FormCloseQuery use them
    // later.
    const RegisterWindows::ListPanel list = RegisterWindows::buildListPanel(
        splitter, *m_companySource, 11, QStringLiteral("CompanyForm."), CompanySection, *this, m_company, listCommands);
    QWidget *left = list.panel;
    QVBoxLayout *leftLayout = list.layout;
    m_grid = list.grid;
    m_navigator = list.navigator;
    m_counter = list.counter;
    m_attach = list.attach;
    auto *commands = new QHBoxLayout;
    m_register = new QPushButton(QStringLiteral("Register Company"), left);
    m_register->setObjectName(QStringLiteral("btnRegisterCompany"));
    connect(m_register, &QPushButton::clicked, this, &TFCompany::RegisterCompanyClick);
    m_rename = new QPushButton(QStringLiteral("Rename Registered Company"), left);
    m_rename->setObjectName(QStringLiteral("btnRenameRegisteredCompany"));
    connect(m_rename, &QPushButton::clicked, this, &TFCompany::RenameRegisteredCompanyClick);
    commands->addWidget(m_register);
    commands->addWidget(m_rename);
    leftLayout->addLayout(commands);

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    auto *details = new QFormLayout;
    // Creates an edit bound to a field of the current company and adds it to the form. The object
    // names are fixed strings that differ from the field names.
    const auto edit = [&](const char *name, const char *field, const char *label) {
        auto *box = new Toolkit::DBLineEdit(right);
        box->setObjectName(QLatin1String(name));
        box->bind(m_companySource, QLatin1String(field));
        details->addRow(QLatin1String(label), box);
        return box;
    };
    m_name = edit("wwDBEdit1", "Name", "Name:");
    m_abn = edit("wwDBEdit2", "ACN", "ABN:");
    // The slot panel shares the company data source and gets the address and phone data sets for
    // its choices.
    m_slots = new SlotPanel(SlotPanel::Owner::Company, m_common, *m_companySource,
                            m_common.dataSet(QStringLiteral("QcomAddressC")), m_common.dataSet(QStringLiteral("QcomPhoneC")),
                            right);
    // Text missing from a combo's list goes to the common tables through an adapter around the
    // combo, and the answer comes back through accept.
    m_slots->setNotInList([this](Toolkit::DBLookupCombo &combo, const QString &text, bool *accept) {
        Guarded(where("NotInList"), [&] {
            Custom::ComboLookup lookup(combo);
            m_common.NotInList(lookup, text, *accept);
        });
    });
    // After a slot edit the custom tables are told which kind changed and for which company;
    // without that module nothing is passed on.
    m_slots->edited = [this](SlotPanel::Kind kind) {
        if (m_custom)
            m_custom->AssociatedPhoneAddress(kind == SlotPanel::Kind::Address ? QStringLiteral("Address")
                                                                              : QStringLiteral("Phone"),
                                             QStringLiteral("Company"), currentCode());
    };
    details->addRow(m_slots);
    auto *webRow = new QHBoxLayout;
    m_web = new Toolkit::DBLineEdit(right);
    m_web->setObjectName(QStringLiteral("wwDBEdit3"));
    m_web->bind(m_companySource, QStringLiteral("WebPage"));
    auto *browse = new QPushButton(QStringLiteral("Browse"), right);
    browse->setObjectName(QStringLiteral("btnWeb1"));
    // The address is read from the edit when the button is clicked, so it belongs to the row shown
    // at that moment.
    connect(browse, &QPushButton::clicked, this,
            [this] { Guarded(where("btnWeb1Click"), [this] { TovrinCommon::AccessWebAddress(m_web->text()); }); });
    webRow->addWidget(m_web, 1);
    webRow->addWidget(browse);
    details->addRow(QStringLiteral("Web:"), webRow);
    auto *mailRow = new QHBoxLayout;
    m_email = new Toolkit::DBLineEdit(right);
    m_email->setObjectName(QStringLiteral("wwDBEdit4"));
    m_email->bind(m_companySource, QStringLiteral("EmailAddress"));
    auto *mail = new QPushButton(QStringLiteral("Mail"), right);
    mail->setObjectName(QStringLiteral("btnMail1"));
    connect(mail, &QPushButton::clicked, this,
            [this] { Guarded(where("dbtnMail1Click"), [this] { TovrinCommon::SendMail(m_email->text()); }); });
    mailRow->addWidget(m_email, 1);
    mailRow->addWidget(mail);
    details->addRow(QStringLiteral("Email:"), mailRow);
    auto *category = new Toolkit::DBLookupCombo(right);
    category->setObjectName(QStringLiteral("wwDBLookupCombo5"));
    category->setLookupDataSet(&m_common.dataSet(QStringLiteral("QcomCategoryC")));
    category->setLookupField(QStringLiteral("DescriptionLong"));
    category->setDisplayFields({QStringLiteral("DescriptionLong")});
    category->bind(m_companySource, QStringLiteral("Category"));
    // category is captured by value because the local pointer is gone by the time the signal
    // arrives; a reference would dangle.
    connect(category, &Toolkit::DBLookupCombo::notInList, this, [this, category](const QString &text, bool *accept) {
        Guarded(where("NotInList"), [&] {
            Custom::ComboLookup lookup(*category);
            m_common.NotInList(lookup, text, *accept);
        });
    });
    details->addRow(QStringLiteral("Category:"), category);
    auto *logo = new Toolkit::DBPictureView(right);
    logo->setObjectName(QStringLiteral("DBImage1"));
    logo->bind(m_companySource, QStringLiteral("Icon"));
    logo->setMaximumHeight(96);
    // The main window may be absent, in which case the logo view keeps its own defaults.
    if (TFMain *main = TFMain::instance())
        main->SetImageDefaults(*logo);
    details->addRow(QStringLiteral("Logo:"), logo);
    auto *notes = new Toolkit::DBRichEdit(right);
    notes->setObjectName(QStringLiteral("DBRichEdit1"));
    notes->bind(m_companySource, QStringLiteral("Notes"));
    notes->setMaximumHeight(96);
    details->addRow(QStringLiteral("Notes:"), notes);
    rightLayout->addLayout(details);
    m_contactGrid = new Toolkit::DataGrid(right);
    m_contactGrid->setObjectName(QStringLiteral("dxDBGrid2"));
    // Agrees with the 12 at the end of ContactSection.
    m_contactGrid->setTag(12);
    m_contactGrid->setDataSource(m_contactSource);
    rightLayout->addWidget(m_contactGrid, 1);
    rightLayout->addWidget(
        RegisterWindows::filterCancelButton(QStringLiteral("imgFilterCancel2"), where("imgFilterCancel2Click"), ContactSection, *this, m_contacts));
    // Extra width goes to pane 1, the details, rather than to the list in pane 0.
    splitter->setStretchFactor(1, 1);
}

// The contacts are also narrowed to one company in AfterScroll, so this has to run before it.
void TFCompany::SetFilters()
{
    m_contacts.setFiltered(true);
    RegisterWindows::applyStoredFilter(CompanySection, this, m_company);
    RegisterWindows::applyStoredFilter(ContactSection, this, m_contacts);
}

// The base class handles the event first; FormShow then runs on each showing, not just the first.
void TFCompany::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFCompany::FormShow()
{
    Guarded(where("FormShow"), [this] {
        // Must be set before the AfterScroll call below, which returns at once while the flag is
        // false.
        AppState::instance().companyWindowOpen = true;
        {
            // The inner braces end this object's life before AfterScroll, so the handlers are
            // attached again when the contacts are filtered for the found company.
            EventsDetached detached(m_company, m_contacts);
            TovrinCommon::CheckTableOpen(&m_company);
            // A reference to the shared value, so assigning to last also updates what the next
            // showing starts from.
            int &last = MainWindowServices::values().CompanyWindowCode;
            // With -1 the search is skipped. If 7 was remembered but no longer exists, locate
            // fails and the first company's code replaces it; an empty table leaves the value
            // unchanged.
            if ((last == -1 || !m_company.locate(Code, last)) && !m_company.isEmpty()) {
                m_company.first();
                last = int(currentCode());
            }
            if (m_shownBefore)
                SetFilters();
            m_shownBefore = true;
        }
        AfterScroll();
    });
}

// 0 stands for an empty list; callers use it as a code that is not registered.
qint64 TFCompany::currentCode() const
{
    return m_company.isEmpty() ? 0 : m_company.fieldByName(Code)->asInteger();
}

// Recomputes everything that depends on the current company: counter, contact filter, slots,
// locked edits, buttons and attachment count. It can be called repeatedly, and does nothing while
// the window is closed or a command holds the flag false.
void TFCompany::AfterScroll()
{
    if (!AppState::instance().companyWindowOpen)
        return;
    Guarded(where("AfterScroll"), [this] {
        // A row still being inserted is added by hand: four stored companies and one new entry
        // show as five.
        const int count = m_company.recordCount() + (m_company.state() == Engine::DataSetState::Insert ? 1 : 0);
        m_counter->setText(RegisterWindows::counterText(count));
        m_attach->setEnabled(count > 0);
        const qint64 code = currentCode();
        // On an empty list the filter becomes "CompanyCode = 0". The helper keeps the security
        // restriction on contacts, which a plain filter assignment could lose.
        CustomData::setFilterKeepingSecurity(m_contacts, QStringLiteral("CompanyCode = %1").arg(code));
        m_slots->showSlots();
        // Name and ABN are locked for a registered company because copies stand in its
        // registration row, and the name also in its employees. The rename command changes these
        // together.
        const bool registered = Companies::isRegistered(m_registration, ShareState::instance().ProductCode, code);
        for (Toolkit::DBLineEdit *box : {m_name, m_abn})
            Toolkit::enableDisableControl(box, !registered);
        const bool administrator = Rights::user(Rights::AdministratorRights);
        m_register->setEnabled(administrator);
        // Renaming needs a registered company as well as the right; registering needs only the
        // right, as it can create the company.
        m_rename->setEnabled(administrator && registered);
        // The count is not looked up for an empty list, where no company could own attachments.
        const int attached =
            count > 0 ? RegisterWindows::attachmentCount(QStringLiteral("comCompany") + QString::number(code)) : 0;
        m_attach->setText(QStringLiteral("Attach (%1)").arg(attached));
    });
}

void TFCompany::addCompany()
{
    m_slots->setVisible(true);
    qint64 code = 0;
    {
        // Keeps AfterScroll from running while the new row is being made; the flag returns to its
        // former value at the end of the block.
        ScopedValue<bool> quiet(AppState::instance().companyWindowOpen, false);
        code = m_common.CompanyNewEntry(QString());
    }
    // After a failed entry the cursor is left alone, and the refresh below still brings the
    // controls up to date.
    if (code > 0) {
        m_company.refresh();
        m_company.locate(Code, code);
    }
    AfterScroll();
    m_name->setFocus();
}

void TFCompany::deleteCompany()
{
    if (m_company.isEmpty())
        return;
    // The code is taken before the delete; the refresh then drops the row from the list and
    // AfterScroll shows whichever company is current.
    m_common.CompanyDelete(currentCode());
    m_company.refresh();
    AfterScroll();
}

// Builds the callbacks afresh for each command. They capture this and the struct holds references,
// so it must not outlive the window.
Companies::RegistrationTables TFCompany::registrationTables()
{
    Companies::RegistrationTables tables{m_registration, m_company, ShareState::instance().ProductCode, {}, {}, {}, {}};
    tables.newCompany = [this](const QString &name) { return m_common.CompanyNewEntry(name); };
    tables.addLocation = [this](qint64 company) {
        if (!m_custom)
            return false;
        // A negative result means failure. Otherwise the locations are refreshed and searched, so
        // success is reported only when the company really has one.
        if (m_custom->AddNewRegistration() < 0)
            return false;
        Engine::DataSet &locations = m_custom->secondModule()->dataSet(QStringLiteral("FLocationWork"));
        locations.refresh();
        return !locations.lookup(QStringLiteral("CompanyCode"), {company}, Code).isEmpty();
    };
    // Uses m_custom without a test because registerCompany calls it only after addLocation
    // succeeded, which requires the module.
    tables.removeLocation = [this](qint64 company) {
        Engine::DataSet &locations = m_custom->secondModule()->dataSet(QStringLiteral("FLocationWork"));
        locations.refresh();
        // Company and level are matched together, so for company 42 only a row with level 1 is
        // deleted.
        if (locations.locate(QStringLiteral("CompanyCode;Level"), {company, 1}))
            locations.deleteRecord();
    };
    // Without the custom module this is false, which makes the rename put the company row back.
    tables.renameEmployees = [this](qint64 company, const QString &name, const QString &code) {
        return m_custom && m_custom->RegistrationChange(company, name, code);
    };
    return tables;
}

// Tests the right itself, so the rule also holds for callers that do not come through the button.
// A refusal gives -1 without a message.
qint64 TFCompany::RegisterCompany(const QString &code, const QString &name, const QString &abn)
{
    if (!Rights::user(Rights::AdministratorRights))
        return -1;
    qint64 company = 0;
    {
        // The command moves the company cursor several times; with the flag false the details are
        // not rebuilt for each intermediate row.
        ScopedValue<bool> quiet(AppState::instance().companyWindowOpen, false);
        company = Companies::registerCompany(registrationTables(), code, name, abn);
        // Refreshes after a failure too, so rows that were taken back disappear from the list.
        m_company.refresh();
        if (company > 0)
            m_company.locate(Code, company);
    }
    AfterScroll();
    return company;
}

bool TFCompany::RenameRegisteredCompany(const QString &name, const QString &abn)
{
    // Remembered before the command runs, since the refresh can move the cursor and the same
    // company has to be found again afterwards.
    const qint64 code = currentCode();
    if (!Rights::user(Rights::AdministratorRights)
        || !Companies::isRegistered(m_registration, ShareState::instance().ProductCode, code))
        return false;
    bool renamed = false;
    {
        ScopedValue<bool> quiet(AppState::instance().companyWindowOpen, false);
        renamed = Companies::renameRegisteredCompany(registrationTables(), code, name, abn);
        m_company.refresh();
        m_company.locate(Code, code);
    }
    AfterScroll();
    return renamed;
}

void TFCompany::RegisterCompanyClick()
{
    QString code, name, abn;
    // Cancelling leaves everything untouched. The result is not needed here, as failures are
    // reported further down and RegisterCompany refreshes the window.
    if (askRegistration(this, true, code, name, abn))
        RegisterCompany(code, name, abn);
}

void TFCompany::RenameRegisteredCompanyClick()
{
    // Only fills the parameter; with withCode false the dialog neither shows nor changes it.
    QString code;
    QString name = m_company.isEmpty() ? QString() : m_company.fieldByName(QStringLiteral("Name"))->asString();
    QString abn = m_company.isEmpty() ? QString() : m_company.fieldByName(QStringLiteral("ACN"))->asString();
    if (askRegistration(this, false, code, name, abn))
        RenameRegisteredCompany(name, abn);
}

void TFCompany::btnRefreshClick()
{
    // The status text is cleared before AfterScroll, once both data sets have been read again.
    Guarded(where("RefreshButton"), [this] {
        UiServices::instance().setStatusText(QStringLiteral("Refreshing"));
        m_company.refresh();
        m_contacts.refresh();
        UiServices::instance().setStatusText(QString());
        AfterScroll();
    });
}

void TFCompany::FormCloseQuery()
{
    Guarded(where("FormCloseQuery"), [this] {
        UiServices::instance().setStatusText(QStringLiteral("Wait"));
        // Focus leaves any detail edit before the pending row is posted.
        m_grid->setFocus();
        // Cleared early so that the post, index change and filter change below do not rebuild the
        // details of a closing window.
        AppState::instance().companyWindowOpen = false;
        if (m_company.isEditing())
            m_companySource->post();
        m_company.setIndexName(QStringLiteral("idxCompany_Name"));
        // A restricted user's contacts stay restricted.
        CustomData::setFilterKeepingSecurity(m_contacts, QString());
        // FormShow looks for this code at the next showing; -1 marks that there was no company to
        // remember.
        MainWindowServices::values().CompanyWindowCode = m_company.isEmpty() ? -1 : int(currentCode());
        UiServices::instance().setStatusText(QString());
    });
}

// QDialog sends accept, reject, Escape and the title bar's close button through done(), so the
// closing work placed here covers them all and runs before the window hides.
void TFCompany::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}
