/*
 * Runs the modal contacts window: a list beside a Master page of bound fields and, where the
 * e-mail history is available, an Emails page, all following one contact cursor. The window is
 * built once and kept, so FormShow prepares the cursor and pages at each showing and FormClose
 * takes filters and ranges off again. In between, AfterScroll brings everything that depends on
 * the current row up to date. Closing passes through done, which can be refused while an e-mail is
 * unsent. The contactWindowOpen flag decides which of two scroll notifications calls AfterScroll.
 */
#include "TFContact.h"

#include "ContactEmails.h"
#include "RegisterWindows.h"
#include "SlotPanel.h"
#include "TFContactDialog.h"
#include "VisibleContacts.h"

#include "data/contacts/ContactFields.h"
#include "data/edits/EditHandlers.h"
#include "data/lookups/LookupControl.h"
#include "data/modules/CommonTables.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "screens/main/TFMain.h"
#include "screens/record/ComboLookup.h"
#include "shared/DataModule.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBNumberEdit.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/RecordNavigator.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using TovrinCommon::Guarded;

namespace {

const QString Section = QStringLiteral("dxDBGrid1_13");
const QString Code = QStringLiteral("Code");
// Tab positions, in the order buildWidgets adds the pages. The Emails page may not exist, so code
// that uses it also tests m_emails.
constexpr int MasterPage = 0, EmailsPage = 1;

QString where(const char *routine)
{
    return QStringLiteral("ContactForm.") + QLatin1String(routine);
}

// Returned by reference so that Execute can fill it on the first call; later calls find the same
// window.
std::unique_ptr<TFContact> &keptWindow()
{
    static std::unique_ptr<TFContact> window;
    return window;
}

QString otherContactType()
{
    const QString type = MainWindowServices::values().NewContactType;
    return type.isEmpty() ? ContactWindows::OtherContactType : type;
}

// The Master page's controls: name, field, caption, kind, the code list or lookup they show.
enum class Box { Line, Date, Number, List, Partner, Company, Rich };
// The list entry is read for Box::List only, where it names the data set. Partner and Company have
// their data sets fixed in buildMaster.
struct MasterField
{
    const char *name;
    const char *field;
    const char *caption;
    Box box;
    const char *list = nullptr;
};

// The order is the order of the form's rows. Surname to Position fill rows 0 to 12, and
// buildMaster inserts the slots at row 13, ahead of Email 1, so adding or removing an entry above
// that point means changing the 13 too. The control names are also used by personalFields and
// addContact.
const MasterField MasterFields[] = {
    {"wwDBEdit1", "Surname", "Surname:", Box::Line},
    {"wwDBEdit2", "FirstName", "First Name:", Box::Line},
    {"wwDBEdit3", "OtherNames", "Other Names:", Box::Line},
    {"wwDBEdit4", "PreferredName", "Preferred:", Box::Line},
    {"wwDBLookupCombo5", "Title", "Title:", Box::List, "QcomTitle"},
    {"wwDBLookupCombo6", "Sex", "Sex:", Box::List, "QcomSex"},
    {"wwDBDateTimePicker1", "BirthDate", "Birth Date:", Box::Date},
    {"wwDBLookupCombo7", "MaritalStatus", "Marital Status:", Box::List, "QcomMarital"},
    {"wwDBLookupCombo8", "SpouseCode", "Partner:", Box::Partner},
    {"wwDBSpinEdit1", "ChildrenNbr", "Children:", Box::Number},
    {"wwDBEdit5", "ChildrenNames", "Children Names:", Box::Line},
    {"wwDBLookupCombo9", "CompanyCode", "Company:", Box::Company},
    {"wwDBEdit6", "JobPosition", "Position:", Box::Line},
    {"wwDBEdit7", "EmailAddress", "Email 1:", Box::Line},
    {"wwDBEdit8", "EmailAddress2", "Email 2:", Box::Line},
    {"wwDBLookupCombo10", "Category", "Category:", Box::List, "QcomCategory"},
    {"wwDBEdit9", "Owner", "Owner:", Box::Line},
    {"wwDBEdit10", "LinkingKey", "Linking Key:", Box::Line},
    {"wwDBEdit12", "UserText", "Miscellaneous:", Box::Line},
    {"wwDBDateTimePicker2", "UserDate", "Date 1:", Box::Date},
    {"wwDBDateTimePicker3", "UserDate2", "Date 2:", Box::Date},
    {"wwDBLookupCombo11", "UserTable", "List:", Box::List, "QcomContMisc"},
    {"DBRichEdit1", "Notes", "Notes:", Box::Rich},
};

} // namespace

TFContact::TFContact(TCommonTables &common, QWidget *parent)
    : QDialog(parent)
    , m_common(common)
    , m_contacts(common.table(QStringLiteral("TcomContact")))
{
    setObjectName(QStringLiteral("FContact"));
    setWindowTitle(QStringLiteral("Contacts"));
    Guarded(where("FormCreate"), [this] {
        RegisterWindows::placeBesideMain(*this);
        // The table is opened before the widgets are built on it, and the filter and grid settings
        // come after, because the settings need the grid that buildWidgets makes.
        TovrinCommon::CheckTableOpen(&m_contacts);
        m_source = new Toolkit::DataSource(&m_contacts, this);
        buildWidgets();
        RegisterWindows::applyStoredFilter(Section, this, m_contacts);
        RegisterWindows::assignGridSettings(*m_grid, m_contacts, QStringLiteral("FullName;@CompanyName;JobPosition"));
        // Tells the first FormShow that the table has just been read, so that it is not read twice
        // in a row.
        m_justRead = true;
    });
    // These hooks are program-wide and hold this window's pointer, so the destructor has to empty
    // them.
    MainWindowServices::WindowHooks &hooks = MainWindowServices::windowHooks();
    hooks.ContactAfterScroll = [this] { AfterScroll(); };
    hooks.ContactWindowActive = [this] { return isVisible() && isActiveWindow(); };
}

TFContact::~TFContact()
{
    MainWindowServices::WindowHooks &hooks = MainWindowServices::windowHooks();
    hooks.ContactAfterScroll = nullptr;
    hooks.ContactWindowActive = nullptr;
    AppState::instance().contactWindowOpen = false;
    // The widgets are bound to m_source and therefore go before it. Left to QObject's own cleanup,
    // the source could be deleted while bound controls still exist.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_source;
}

void TFContact::Execute(QWidget *parent)
{
    // The cast gives null both when no such module exists and when it is of another type; either
    // way the user gets the not-available notice.
    auto *common = dynamic_cast<TCommonTables *>(DataModule::named(QStringLiteral("TCommonTables")));
    if (!common) {
        WindowOpeners::NotAvailable();
        return;
    }
    std::unique_ptr<TFContact> &window = keptWindow();
    // The parent counts only on the first call, as the window made then is reused.
    if (!window)
        window = std::make_unique<TFContact>(*common, parent);
    window->exec();
}

void TFContact::install()
{
    WindowOpeners::install(QStringLiteral("FContact"), [](const QVariantList &) { Execute(QApplication::activeWindow()); });
    TFContactDialog::install();
}

// EnableDisableFields locks these by object name. A name without a matching control is passed over
// silently, so a control renamed in MasterFields has to be renamed here as well, or it stays open
// for staff.
const QStringList &TFContact::personalFields()
{
    // Everything of an employee's personal details; category, owner, the miscellaneous fields,
    // the linking key and the notes stay open.
    static const QStringList names{"wwDBEdit1", "wwDBEdit2", "wwDBEdit3", "wwDBEdit4", "wwDBEdit5", "wwDBEdit6",
                                   "wwDBEdit7", "wwDBEdit8", "wwDBLookupCombo5", "wwDBLookupCombo6",
                                   "wwDBLookupCombo7", "wwDBLookupCombo8", "wwDBLookupCombo9", "wwDBSpinEdit1",
                                   "wwDBDateTimePicker1"};
    return names;
}

void TFContact::buildWidgets()
{
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter);
    RegisterWindows::ListCommands commands;
    commands.insert = [this] { addContact(); };
    commands.remove = [this] { deleteContact(); };
    // Contact 42 gets the attachment key "comContact42". AfterScroll counts attachments under the
    // same key, so the two must stay alike. With no contact the owner is left empty.
    commands.attachOwner = [this]() -> RegisterWindows::ListCommands::Owner {
        if (m_contacts.isEmpty())
            return {};
        return {QStringLiteral("comContact") + QString::number(currentCode()),
                QStringLiteral("Attachments for Contact - ") + m_contacts.fieldByName(QStringLiteral("FullName"))->asString()};
    };
    commands.afterAttach = [this] { AfterScroll(); };
    commands.refresh = [this] { btnRefreshClick(); };
    const RegisterWindows::ListPanel list = RegisterWindows::buildListPanel(
        splitter, *m_source, 13, QStringLiteral("ContactForm."), Section, *this, m_contacts, commands);
    m_grid = list.grid;
    m_navigator = list.navigator;
    m_counter = list.counter;
    m_attach = list.attach;

    m_pages = new QTabWidget(splitter);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildMaster(), QStringLiteral("Master"));
    // The page is made only when the history cursor exists and is a real table, since it needs the
    // indexes and ranges of Engine::Table.
    if (Engine::DataSet *history = EmailServices::instance().historyCursor())
        if (auto *table = dynamic_cast<Engine::Table *>(history)) {
            m_emails = new ContactEmailsPage(*table, m_contacts, m_pages);
            m_pages->addTab(m_emails, QStringLiteral("Emails"));
        }
    // Connected after the pages are added, so the page change that adding the first tab causes
    // does not come through here.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_switchingPage)
            return;
        // Leaving the Emails page is refused when the unsent question answers Back.
        if (page == MasterPage && m_emails && m_emails->CheckEmailSent() == ContactEmailsPage::Answer::Back) {
            // The tab has already changed when this signal arrives, so refusing means switching
            // back. That switch raises the signal again, and the flag keeps the nested call from
            // doing anything.
            m_switchingPage = true;
            m_pages->setCurrentIndex(EmailsPage);
            m_switchingPage = false;
            return;
        }
        if (page == EmailsPage && m_emails) {
            m_emails->ShowEmailDetails();
            m_emails->dbDatePeriodCloseUp(m_emails->period());
        }
    });
    splitter->setStretchFactor(1, 1);

    // While the window is open the contact table's after-scroll rule runs AfterScroll.
    connect(m_source, &Toolkit::DataSource::scrolled, this, [this] {
        if (!AppState::instance().contactWindowOpen)
            AfterScroll();
        else if (m_emails && m_pages->currentIndex() == EmailsPage)
            m_emails->EmailAfterScroll();
    });
}

// Makes one control per MasterFields entry, binds it to m_source and names it, then adds the
// slots. The page has no parent until buildWidgets puts it into the tab widget.
QWidget *TFContact::buildMaster()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabMaster"));
    auto *form = new QFormLayout(page);
    for (const MasterField &entry : MasterFields) {
        QWidget *box = nullptr;
        const QString field = QLatin1String(entry.field);
        switch (entry.box) {
        case Box::Line: {
            auto *edit = new Toolkit::DBLineEdit(page);
            edit->bind(m_source, field);
            box = edit;
            break;
        }
        case Box::Date: {
            auto *date = new Toolkit::DBDateEdit(page);
            date->bind(m_source, field);
            box = date;
            break;
        }
        case Box::Number: {
            auto *number = new Toolkit::DBNumberEdit(page);
            number->bind(m_source, field);
            box = number;
            break;
        }
        case Box::Rich: {
            auto *rich = new Toolkit::DBRichEdit(page);
            rich->bind(m_source, field);
            rich->setMaximumHeight(96);
            box = rich;
            break;
        }
        case Box::List:
        case Box::Partner:
        case Box::Company: {
            auto *combo = new Toolkit::DBLookupCombo(page);
            // The partner and company lists run to thousands of rows: read when first dropped.
            combo->setReadOnDemand(true);
            if (entry.box == Box::List) {
                combo->setLookupDataSet(&m_common.dataSet(QLatin1String(entry.list)));
                // Code lists are looked up by their description text, whereas the company and
                // partner lookups below use Code.
                combo->setLookupField(QStringLiteral("DescriptionLong"));
                combo->setDisplayFields({QStringLiteral("DescriptionLong")});
                connect(combo, &Toolkit::DBLookupCombo::notInList, this, [this, combo](const QString &text, bool *accept) {
                    // The wrapper gives the shared not-in-list routine its access to this combo
                    // and lives only for the one call.
                    Custom::ComboLookup lookup(*combo);
                    m_common.NotInList(lookup, text, *accept);
                });
            } else if (entry.box == Box::Company) {
                combo->setLookupDataSet(&m_common.dataSet(QStringLiteral("FcomCompanyWork")));
                combo->setLookupField(Code);
                combo->setDisplayFields({QStringLiteral("Name")});
                connect(combo, &Toolkit::DBLookupCombo::notInList, this, [this, combo](const QString &text, bool *accept) {
                    Custom::ComboLookup lookup(*combo);
                    m_common.CompanyNotInList(lookup, text, *accept);
                });
            } else {
                // The lambda below captures this reference by reference. That stays valid after
                // buildMaster returns, because it refers to the data set and not to a local
                // variable.
                Engine::DataSet &partners = m_common.dataSet(QStringLiteral("FcomContactLookup"));
                combo->setLookupDataSet(&partners);
                combo->setLookupField(Code);
                combo->setSelectedColumns({QStringLiteral("FullName\t30\tName"), QStringLiteral("JobPosition\t20\tJob Position")});
                connect(combo, &Toolkit::DBLookupCombo::notInList, this, [this, combo](const QString &text, bool *accept) {
                    Guarded(QStringLiteral("FContact.ContactNotInList"), [&] {
                        Custom::ComboLookup lookup(*combo);
                        m_common.ContactNotInList(0, lookup, text, *accept);
                    });
                });
                connect(combo, &Toolkit::DBLookupCombo::dropDown, this, [&partners] {
                    Guarded(where("wwDBLookupCombo8DropDown"), [&] {
                        // The index is chosen again at every drop-down, so the list comes up in
                        // surname order even if the cursor was switched to another index
                        // meanwhile.
                        if (auto *table = dynamic_cast<Engine::Table *>(&partners))
                            table->setIndexName(QStringLiteral("idx_Contact_Surname"));
                    });
                });
            }
            combo->bind(m_source, field);
            box = combo;
            break;
        }
        }
        box->setObjectName(QLatin1String(entry.name));
        // Matches both EmailAddress and EmailAddress2. The cast further down relies on both being
        // Box::Line entries; another kind of box under such a field name would make it invalid.
        if (field.startsWith(QLatin1String("EmailAddress"))) {
            auto *row = new QHBoxLayout;
            row->addWidget(box, 1);
            auto *mail = new QPushButton(QStringLiteral("Mail"), page);
            mail->setObjectName(field == QLatin1String("EmailAddress") ? QStringLiteral("btnMail1")
                                                                       : QStringLiteral("btnMail2"));
            auto *edit = static_cast<Toolkit::DBLineEdit *>(box);
            connect(mail, &QPushButton::clicked, this, [edit] {
                // The address is read from the box at the click, so text typed but not yet posted
                // is what gets used.
                Guarded(where("btnMail1Click"), [edit] { TovrinCommon::SendMail(edit->text()); });
            });
            row->addWidget(mail);
            form->addRow(QLatin1String(entry.caption), row);
        } else {
            form->addRow(QLatin1String(entry.caption), box);
        }
    }
    m_slots = new SlotPanel(SlotPanel::Owner::Contact, m_common, *m_source, m_common.dataSet(QStringLiteral("QcomAddress")),
                            m_common.dataSet(QStringLiteral("QcomPhone")), page);
    m_slots->setNotInList([this](Toolkit::DBLookupCombo &combo, const QString &text, bool *accept) {
        Custom::ComboLookup lookup(combo);
        m_common.NotInList(lookup, text, *accept);
    });
    // The slots stand below the names and the position, before the e-mail addresses.
    form->insertRow(13, m_slots);
    return page;
}

// The -1 for an empty table is also the value that FormShow takes as no remembered contact when
// FormCloseQuery has stored it.
qint64 TFContact::currentCode() const
{
    return m_contacts.isEmpty() ? -1 : m_contacts.fieldByName(Code)->asInteger();
}

QString TFContact::counterText() const
{
    return m_counter->text();
}

// Tells whether e-mails were enabled at the last showing, not whether the Emails page is the
// current one.
bool TFContact::emailsPageShown() const
{
    return m_emailsEnabled;
}

void TFContact::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFContact::FormShow()
{
    Guarded(where("FormShow"), [this] {
        // Set before any cursor is moved, so that scrolls during the rest of this routine already
        // count as those of an open window.
        AppState::instance().contactWindowOpen = true;
        const DataRules::DataSetFinder find = CustomData::liveComponents();
        // A work table that is not found is skipped, so the window can open without it.
        for (const char *name : {"FStaffWork", "FPositionWork", "FStaffPositionWork"})
            if (Engine::DataSet *work = find(QLatin1String(name)))
                TovrinCommon::CheckTableOpen(work);
        // Needs all three: the page was built, e-mail is active and the user may create e-mails.
        // It is worked out at each showing, so a change takes effect the next time the window
        // opens.
        m_emailsEnabled = m_emails && TFMain::values().EmailActive && Rights::user(Rights::CreateEmails);
        if (m_emailsEnabled) {
            // The period is a range on the queue date, the index's first field.
            m_emails->history().setIndexName(QStringLiteral("idxEmpNo"));
            TovrinCommon::CheckTableOpen(&m_emails->history());
        }
        // Read again at every showing, for the contacts added since; the first showing follows
        // the creation's read at once.
        if (!std::exchange(m_justRead, false))
            TovrinCommon::CheckTableOpen(&m_contacts);
        int &last = MainWindowServices::values().ContactWindowCode;
        // Locate also moves the cursor, so when it finds the remembered contact nothing more is
        // needed. With -1 or a contact that is gone, the first row is taken and remembered
        // instead. An empty table leaves the stored code as it was.
        if ((last == -1 || !m_contacts.locate(Code, last)) && !m_contacts.isEmpty()) {
            m_contacts.first();
            last = int(currentCode());
        }
        if (TovrinCommonShare::SecurityFlagSet(CustomData::ViewBits::Subordinates))
            ContactWindows::BuildVisibleContacts(find, AdministrationServices::values().UserLinkedContact,
                                                 CustomData::ViewScope::current());
        // The period is applied before AfterScroll, which then shows the contact's e-mails within
        // it.
        if (m_emailsEnabled)
            m_emails->dbDatePeriodCloseUp(m_emails->period());
        AfterScroll();
        // A page built earlier stays in the tab widget when e-mails are not enabled, so the tab
        // bar is hidden and the Master page selected to keep it out of reach.
        m_pages->tabBar()->setVisible(m_emailsEnabled);
        if (!m_emailsEnabled)
            m_pages->setCurrentIndex(MasterPage);
        if (m_emailsEnabled) {
            m_emails->setSendVisible(TFMain::values().EmailMode == MainWindowServices::ManualEmailMode);
            m_emails->EmailAfterScroll();
        }
        UiServices::instance().setProgress(0, 0);
        if (Engine::DataSet *staffList = find(QStringLiteral("memStaff")))
            staffList->close();
    });
}

void TFContact::AfterScroll()
{
    // There may be no source yet, and while the table's controls are disabled, as during a bulk
    // operation, updating for each row would be wasted work.
    if (!m_source || m_contacts.controlsDisabled())
        return;
    Guarded(where("AfterScroll"), [this] {
        // A row being inserted is not yet in recordCount: 12 stored contacts and a new one show as
        // 13.
        const int count = m_contacts.recordCount() + (m_contacts.state() == Engine::DataSetState::Insert ? 1 : 0);
        m_counter->setText(RegisterWindows::counterText(count));
        const bool any = !m_contacts.isEmpty();
        if (any)
            m_slots->showSlots();
        else
            for (const char *box : {"Memo1", "Memo2", "Edit1", "Edit2"})
                m_slots->setText(QLatin1String(box), QString());
        // Has to follow showSlots, which ends by applying the slot rules and could otherwise
        // reopen phone boxes that are locked here for staff. With no row the first test decides,
        // so the staff check is not made on an empty table.
        EnableDisableFields(!any || ContactAssociations::contactIsNotStaff(m_contacts));
        m_attach->setText(QStringLiteral("Attach (%1)").arg(
            any ? RegisterWindows::attachmentCount(QStringLiteral("comContact") + QString::number(currentCode())) : 0));
        // Also runs while the Master page is in front, so the Emails page already has the right
        // contact when it is opened.
        if (m_emailsEnabled)
            m_emails->showContact(currentCode());
    });
}

// Locks or opens the personal fields together with the address and phone slots. The other Master
// fields are left alone and stay editable for staff contacts.
void TFContact::EnableDisableFields(bool enabled)
{
    Guarded(where("EnableDisableFields"), [&] {
        for (const QString &name : personalFields())
            if (QWidget *box = findChild<QWidget *>(name))
                Toolkit::enableDisableControl(box, enabled);
        m_slots->setTypesEnabled(enabled);
    });
}

void TFContact::addContact()
{
    m_pages->setCurrentIndex(MasterPage);
    // The row left behind may be a staff contact with its fields locked, so they are opened before
    // the new entry is made.
    EnableDisableFields(true);
    const qint64 code = m_common.ContactNewEntry(otherContactType(), QString(), 0, m_contacts);
    m_contacts.refresh();
    // The refresh can leave the cursor on another row, so the new contact is looked up by its
    // code. A code of 0 or less means there is none to find, and the cursor stays where it is.
    if (code > 0)
        m_contacts.locate(Code, code);
    AfterScroll();
    if (QWidget *surname = findChild<QWidget *>(QStringLiteral("wwDBEdit1")))
        surname->setFocus();
}

void TFContact::deleteContact()
{
    if (m_contacts.isEmpty())
        return;
    m_common.ContactDelete(currentCode(), QStringLiteral("Common"), false, true);
    m_contacts.refresh();
    // When the last contact has gone, this is what blanks the slots and sets the attachment count
    // to 0.
    AfterScroll();
}

void TFContact::btnRefreshClick()
{
    Guarded(where("RefreshButton"), [this] {
        UiServices::instance().setStatusText(QStringLiteral("Refreshing"));
        m_contacts.refresh();
        if (m_emails)
            m_emails->history().refresh();
        UiServices::instance().setProgress(0, 0);
        UiServices::instance().setStatusText(QString());
        // Called explicitly, so the counter, slots and attachment count are brought up to date
        // even if the refresh leaves the cursor on the same row.
        AfterScroll();
    });
}

// False when the page does not exist or when leaving the Emails page was refused and the handler
// switched back.
bool TFContact::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    return m_pages->currentIndex() == page;
}

bool TFContact::FormCloseQuery()
{
    // Asked before anything is changed, so after a refusal the window carries on as it was, with
    // its flag still set and its edits not posted.
    if (m_emails && m_emails->CheckEmailSent() == ContactEmailsPage::Answer::Back)
        return false;
    Guarded(where("FormCloseQuery"), [this] {
        // Focus leaves the edit control before the post, so a control that hands over its text on
        // losing focus has done so by then.
        m_grid->setFocus();
        AppState::instance().contactWindowOpen = false;
        if (m_contacts.isEditing())
            m_source->post();
        // Read after the post, so the remembered code is that of the stored row. FormShow goes
        // back to this contact the next time.
        MainWindowServices::values().ContactWindowCode = int(currentCode());
    });
    return true;
}

void TFContact::FormClose()
{
    Guarded(where("FormClose"), [this] {
        // Undoes what FormShow and the period choice set on the history table. The range is
        // cancelled before the index is reset, because a range belongs to the index it was set on.
        if (m_emailsEnabled) {
            Engine::Table &history = m_emails->history();
            history.setFiltered(false);
            history.setFilter(QString());
            history.cancelRange();
            history.setIndexName(QString());
        }
        // The contact table belongs to the shared tables and outlives this showing, so its filter
        // and restrictions are removed whether or not e-mails were enabled.
        CustomData::clearFilterAndSecurity(m_contacts);
    });
}

// OK, Esc and the window's close button all reach QDialog::done, so checking here covers each of
// them. Returning early keeps the window open and exec running; otherwise the clean-up is finished
// before exec returns to Execute.
void TFContact::done(int result)
{
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(result);
}
