/*
 * Shows the e-mail entries of one contact in a grid with a bound details panel, and lets the user
 * add, cancel, delete, send and remerge them. The history table is handed in and filtered to the
 * contact by showContact, while the period box passes its index to the date filter. Before a
 * navigator move, a new entry or a change of contact, CheckEmailSent settles an entry still in
 * edit. EmailAfterScroll sets the labels and buttons for the current row, and ShowEmailDetails
 * shows or hides the panels. Sending and merging are done by EmailServices, with the alert tables
 * looked up by name in a data module.
 */
#include "ContactEmails.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/DatePeriods.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/EmailServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "screens/contacts/RegisterWindows.h"
#include "screens/main/TFMain.h"
#include "shared/DataModule.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBComboBox.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBMemo.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"
#include "toolkit/RecordNavigator.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using TovrinCommon::Guarded;

namespace {

// An index into periodItems, so it has to move with the list if entries are inserted before it.
constexpr int DefaultPeriod = 2; // "Today & Future"

// A data-aware box of the details panel, named and bound to its field.
template <class Box>
Box *boundBox(QWidget *parent, Toolkit::DataSource *source, const char *name, const char *field)
{
    auto *box = new Box(parent);
    box->setObjectName(QLatin1String(name));
    box->bind(source, QLatin1String(field));
    return box;
}
// The one mode in which CheckEmailSent asks the user and a successful send is confirmed. In the
// other modes a pending entry is posted without a question.
constexpr int ManualMode = 2;
constexpr int DialogOk = 5, DialogYesNo = 0, DialogYesNoBack = 3;
constexpr int ResultYes = 6, ResultNo = 7;

QString where(const char *routine)
{
    return QStringLiteral("ContactForm.") + QLatin1String(routine);
}

// The field must exist in the set, since the result of fieldByName is used without a check.
bool flag(const Engine::DataSet &history, const char *field)
{
    return history.fieldByName(QLatin1String(field))->asBoolean();
}

// Opens or refreshes the alert e-mails and finds the row of the code.
bool locateEmail(Engine::DataSet *emails, qint64 code)
{
    if (!emails)
        return false;
    TovrinCommon::CheckTableOpen(emails);
    return emails->locate(QStringLiteral("Code"), code);
}

int emailMode()
{
    return TFMain::values().EmailMode;
}

void message(int kind, const QString &caption, const QString &first, const QString &second = QString())
{
    QVariant unused;
    TovrinCommon::DisplayDialog(kind, caption, first, second, QString(), false, unused);
}

int ask(int kind, const QString &caption, const QString &first, const QString &second)
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(kind, caption, first, second, QString(), false, unused);
}

} // namespace

ContactEmailsPage::ContactEmailsPage(Engine::Table &history, Engine::DataSet &contacts, QWidget *parent)
    : QWidget(parent)
    , m_history(history)
    , m_contacts(contacts)
{
    setObjectName(QStringLiteral("tabEmail"));
    m_source = new Toolkit::DataSource(&m_history, this);
    buildWidgets();
    // The table outlives the page, so the handler found here is kept and put back by the
    // destructor. The new handler captures nothing and therefore does not depend on the page's own
    // members.
    m_ownAfterPost = m_history.afterPost;
    m_history.afterPost = [](Engine::DataSet &entry) {
        // EmailHistoryAfterPost: an alert's entry refreshes the alert's status text.
        const qint64 emailCode = entry.fieldByName(QStringLiteral("EmailCode"))->asInteger();
        // Entries made by addEntry carry EmailCode 0 and have no alert whose status could be
        // refreshed.
        if (emailCode > 0)
            EmailServices::instance().UpdateEmailStatus(emailCode);
    };
}

ContactEmailsPage::~ContactEmailsPage()
{
    m_history.afterPost = m_ownAfterPost;
    // The grid is a child widget and is destroyed only after this body, so it must let go of the
    // source before the source is deleted. Deleting a child object by hand also takes it off its
    // parent's list, so it is not deleted twice.
    m_grid->setDataSource(nullptr);
    delete m_source;
}

// The position is the meaning: applyPeriod hands the index on as the period number. Reordering the
// list would change which dates a choice selects.
const QStringList &ContactEmailsPage::periodItems()
{
    static const QStringList items{
        QStringLiteral("Today Only"),      QStringLiteral("Future Only"),         QStringLiteral("Today & Future"),
        QStringLiteral("Today & Tomorrow"), QStringLiteral("This Week"),          QStringLiteral("This Month"),
        QStringLiteral("This Quarter"),    QStringLiteral("This & Next Week"),    QStringLiteral("This & Next Month"),
        QStringLiteral("This & Next Quarter"), QStringLiteral("Next Week"),       QStringLiteral("Next Month"),
        QStringLiteral("Next Quarter"),    QStringLiteral("Last Week"),           QStringLiteral("Last Month "),
        QStringLiteral("Last Quarter"),    QStringLiteral("All Past")};
    return items;
}

// The order of the tests sets the precedence. An entry that was sent and later cancelled shows
// red, not green; one that was overridden and sent shows blue. An invalid colour means that no
// special colour is given, as for unsent entries.
QColor ContactEmailsPage::entryColour(bool cancelled, bool overridden, bool sent)
{
    if (cancelled)
        return Qt::red;
    if (overridden)
        return Qt::blue;
    if (sent)
        return Qt::darkGreen;
    return QColor();
}

void ContactEmailsPage::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("dbDatePeriod"));
    m_period->addItems(periodItems());
    m_period->setCurrentIndex(DefaultPeriod);
    // The activated signal comes only from a choice by the user, so setting the index in code,
    // here or in dbDatePeriodCloseUp, does not run the handler again.
    connect(m_period, &QComboBox::activated, this, &ContactEmailsPage::dbDatePeriodCloseUp);
    top->addWidget(m_period);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("lblCounter2"));
    top->addWidget(m_counter, 1);
    m_navigator = new Toolkit::RecordNavigator(this);
    m_navigator->setObjectName(QStringLiteral("fxDBNav2"));
    m_navigator->setDataSource(m_source);
    // The moves, inserts and deletes are carried out by the handler below, which must first settle
    // an entry in edit.
    m_navigator->setSuppressAction(true);
    connect(m_navigator, &Toolkit::RecordNavigator::clicked, this, [this](Toolkit::RecordNavigator::Button button) {
        Guarded(where("fxDBNav2NavClick"), [&] {
            switch (button) {
            case Toolkit::RecordNavigator::Insert:
                addEntry();
                break;
            case Toolkit::RecordNavigator::Delete:
                deleteEntry();
                break;
            case Toolkit::RecordNavigator::First:
            case Toolkit::RecordNavigator::Prior:
            case Toolkit::RecordNavigator::Next:
            case Toolkit::RecordNavigator::Last:
                CheckEmailSent();
                // Still in edit means the user chose to go back to the entry, so the move is
                // dropped.
                if (m_history.isEditing())
                    return;
                if (button == Toolkit::RecordNavigator::First)
                    m_history.first();
                else if (button == Toolkit::RecordNavigator::Prior)
                    m_history.prior();
                else if (button == Toolkit::RecordNavigator::Next)
                    m_history.next();
                else
                    m_history.last();
                EmailAfterScroll();
                break;
            default:
                break;
            }
        });
    });
    top->addWidget(m_navigator);
    layout->addLayout(top);

    m_grid = new Toolkit::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridEmails"));
    layout->addWidget(m_grid, 1);

    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("pnlLegend"));
    auto *legend = new QHBoxLayout(m_legend);
    // These colours repeat those of entryColour, with "Replaced" standing for the overridden flag.
    // Change both together.
    const struct
    {
        const char *text;
        QColor colour;
    } keys[] = {{"Unsent", QColor()}, {"Sent", Qt::darkGreen}, {"Cancelled", Qt::red}, {"Replaced", Qt::blue}};
    for (const auto &key : keys) {
        auto *label = new QLabel(QLatin1String(key.text), m_legend);
        if (key.colour.isValid())
            label->setStyleSheet(QStringLiteral("color: %1").arg(key.colour.name()));
        legend->addWidget(label);
    }
    layout->addWidget(m_legend);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("pnlDetails"));
    auto *form = new QFormLayout(m_details);
    m_fullName = new QLabel(m_details);
    m_fullName->setObjectName(QStringLiteral("lblFullName"));
    form->addRow(QStringLiteral("Contact:"), m_fullName);
    form->addRow(QStringLiteral("Date:"), boundBox<Toolkit::DBDateEdit>(m_details, m_source, "dbQueueDate", "QueueDate"));
    form->addRow(QStringLiteral("Time:"), boundBox<Toolkit::DBLineEdit>(m_details, m_source, "dbQueueTime", "QueueTime"));
    auto *sent = new Toolkit::DBCheckBox(QStringLiteral("Sent?"), m_details);
    sent->setObjectName(QStringLiteral("cbSent"));
    sent->bind(m_source, QStringLiteral("SuccessFlag"));
    form->addRow(sent);
    m_tries = new QLabel(m_details);
    m_tries->setObjectName(QStringLiteral("lblTries"));
    form->addRow(QStringLiteral("Tries:"), m_tries);
    auto *type = new Toolkit::DBComboBox(m_details);
    type->setObjectName(QStringLiteral("dbSendType"));
    type->setItemList({QStringLiteral("To\tTo"), QStringLiteral("Copy\tCC"), QStringLiteral("Blind Copy\tBC")});
    type->bind(m_source, QStringLiteral("SendType"));
    form->addRow(QStringLiteral("Type:"), type);
    form->addRow(QStringLiteral("Address:"),
                 boundBox<Toolkit::DBLineEdit>(m_details, m_source, "dbEmailAddress", "EmailAddress"));
    form->addRow(QStringLiteral("Subject:"), boundBox<Toolkit::DBLineEdit>(m_details, m_source, "wwDBEdit11", "Description"));
    form->addRow(QStringLiteral("Content:"), boundBox<Toolkit::DBMemo>(m_details, m_source, "dbContent", "Content"));
    auto *cancelRow = new QHBoxLayout;
    m_cancelled = new Toolkit::DBCheckBox(QStringLiteral("Cancelled?"), m_details);
    m_cancelled->setObjectName(QStringLiteral("cbCancelled"));
    m_cancelled->bind(m_source, QStringLiteral("CancelFlag"));
    // The clicked signal is not sent when code sets the box, so scrolling to a cancelled entry
    // does not stamp a new cancel date.
    connect(m_cancelled, &QCheckBox::clicked, this, &ContactEmailsPage::cbCancelledClick);
    cancelRow->addWidget(m_cancelled);
    auto *by = new Toolkit::DBLineEdit(m_details);
    by->setObjectName(QStringLiteral("dbCancelBy"));
    by->bind(m_source, QStringLiteral("CancelBy"));
    by->setReadOnly(true);
    cancelRow->addWidget(new QLabel(QStringLiteral("By"), m_details));
    cancelRow->addWidget(by);
    m_cancelledWhen = new QLabel(m_details);
    m_cancelledWhen->setObjectName(QStringLiteral("lblCancelledWhen"));
    cancelRow->addWidget(new QLabel(QStringLiteral("On"), m_details));
    cancelRow->addWidget(m_cancelledWhen, 1);
    form->addRow(cancelRow);
    layout->addWidget(m_details);

    auto *buttons = new QHBoxLayout;
    m_send = new QPushButton(QStringLiteral("Send"), this);
    m_send->setObjectName(QStringLiteral("btnSend"));
    connect(m_send, &QPushButton::clicked, this, &ContactEmailsPage::btnSendClick);
    m_remerge = new QPushButton(QStringLiteral("Remerge"), this);
    m_remerge->setObjectName(QStringLiteral("btnRemerge"));
    connect(m_remerge, &QPushButton::clicked, this, &ContactEmailsPage::btnRemergeClick);
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    buttons->addWidget(m_remerge);
    layout->addLayout(buttons);

    // The append in addEntry may scroll the set before the fields are filled, so the refresh is
    // held back while m_appending is set.
    connect(m_source, &Toolkit::DataSource::scrolled, this, [this] {
        if (!m_appending)
            EmailAfterScroll();
    });
}

// The grid follows the entries only once the page is first shown: until then a contact change
// costs it no reading.
void ContactEmailsPage::showEvent(QShowEvent *event)
{
    // A missing data source marks the first showing; later showings find it set and skip the
    // column setup.
    if (!m_grid->dataSource())
        fillGrid();
    QWidget::showEvent(event);
}

void ContactEmailsPage::fillGrid()
{
    m_grid->setDataSource(m_source);
    m_grid->setColumns({{QStringLiteral("Description"), QStringLiteral("Email")},
                        {QStringLiteral("Trigger"), QStringLiteral("Trigger")},
                        {QStringLiteral("SendType"), QStringLiteral("Type")},
                        {QStringLiteral("QueueDate"), QStringLiteral("Date")},
                        {QStringLiteral("QueueTime"), QStringLiteral("Time")},
                        {QStringLiteral("SuccessFlag"), QStringLiteral("Sent?"), Toolkit::ColumnKind::Check},
                        {QStringLiteral("NbrTries"), QStringLiteral("Tries")}});
    m_grid->model()->setTextColourRule([this](int row) {
        // Grid rows count from 0 and the table's rows from 1, so grid row 0 asks for record 1. The
        // flags are read from the row being painted, not from the current record.
        const QList<Engine::RowValues> rows = m_history.rowsAt(row + 1, 1);
        if (rows.isEmpty())
            return QColor();
        const auto value = [&](const char *field) {
            return rows.first().values.value(m_history.fieldByName(QLatin1String(field))->index()).toBool();
        };
        return entryColour(value("CancelFlag"), value("OverriddenFlag"), value("SuccessFlag"));
    });
}

// The wish is kept in a property of the button because ShowEmailDetails hides the button when
// there are no entries and must know later whether to bring it back. Until this has been called
// the property reads as false and the button stays hidden. Testing isHidden rather than isVisible
// gives the right answer even before the page itself is on screen.
void ContactEmailsPage::setSendVisible(bool visible)
{
    m_send->setProperty("modeVisible", visible);
    m_send->setVisible(visible && !m_details->isHidden());
}

// The flag covers the time inside addEntry, and the Insert state covers the time after it until
// the new entry is posted or cancelled.
bool ContactEmailsPage::appending() const
{
    return m_appending || m_history.state() == Engine::DataSetState::Insert;
}

int ContactEmailsPage::period() const
{
    return m_period->currentIndex();
}

int ContactEmailsPage::entryCount() const
{
    return m_history.isActive() ? m_history.recordCount() : 0;
}

void ContactEmailsPage::showContact(qint64 contactCode)
{
    // Another contact: the unsent question first, which never stops the move.
    if (contactCode != m_contact)
        contactChanging();
    m_contact = contactCode;
    // Contact 42 gives the filter "ContactCode = 42". It is set again even when the contact is
    // unchanged.
    m_history.setFilter(QStringLiteral("ContactCode = %1").arg(contactCode));
    m_history.setFiltered(true);
    ShowEmailDetails();
}

void ContactEmailsPage::applyPeriod()
{
    TovrinCommon::SetDatePeriodFilter(m_history, period(), QStringLiteral("Range"), QStringLiteral("QueueDate"));
}

void ContactEmailsPage::dbDatePeriodCloseUp(int item)
{
    Guarded(where("dbDatePeriodCloseUp"), [&] {
        UiServices::instance().setStatusText(QStringLiteral("Wait"));
        m_period->setCurrentIndex(item);
        applyPeriod();
        // The filter may have dropped the row that was current, so the page restarts at the first
        // entry of the new period before the labels and panels are brought up to date.
        m_history.first();
        updateCounter();
        EmailAfterScroll();
        ShowEmailDetails();
        UiServices::instance().setStatusText(QString());
    });
}

void ContactEmailsPage::updateCounter()
{
    Guarded(where("UpdateCounter2"), [this] {
        // An entry being added is counted on top of the table's own count: with three stored
        // entries and one in Insert state the label is built from 4.
        m_counter->setText(RegisterWindows::counterText(entryCount() + (appending() ? 1 : 0)));
    });
}

void ContactEmailsPage::ShowEmailDetails()
{
    // An entry being added counts as something to show, so the panels stay open for a contact
    // whose first entry is not yet posted.
    const bool any = entryCount() > 0 || appending();
    for (QWidget *part : {m_details, static_cast<QWidget *>(m_grid), m_legend, static_cast<QWidget *>(m_remerge)})
        part->setVisible(any);
    m_send->setVisible(any && m_send->property("modeVisible").toBool());
    m_fullName->setText(m_contacts.isEmpty() ? QString()
                                             : m_contacts.fieldByName(QStringLiteral("FullName"))->asString());
    updateCounter();
}

void ContactEmailsPage::EmailAfterScroll()
{
    // While an entry is being edited or added, addEntry and cbCancelledClick set the buttons
    // themselves, and a refresh from here would undo that.
    if (m_history.state() != Engine::DataSetState::Browse)
        return;
    Guarded(where("EmailAfterScroll"), [this] {
        if (m_history.isEmpty()) {
            m_cancelledWhen->clear();
            m_tries->clear();
            m_send->setEnabled(false);
            m_remerge->setEnabled(false);
            return;
        }
        const bool cancelled = flag(m_history, "CancelFlag");
        m_cancelledWhen->setText(cancelled ? m_history.fieldByName(QStringLiteral("CancelDate"))->asString()
                                                 + u' ' + m_history.fieldByName(QStringLiteral("CancelTime"))->asString()
                                           : QString());
        const qint64 tries = m_history.fieldByName(QStringLiteral("NbrTries"))->asInteger();
        // No tries leaves the label blank, one gives "1 try" and three give "3 tries".
        m_tries->setText(tries == 0 ? QString() : tries == 1 ? QStringLiteral("1 try") : QStringLiteral("%1 tries").arg(tries));
        m_send->setEnabled(!cancelled);
        // Remerging replaces the content from the alert, so it is offered only for entries not yet
        // sent, cancelled or overridden. "Custom" is the description addEntry writes, and such an
        // entry has no alert to merge from. The text must stay the same in both places.
        m_remerge->setEnabled(!flag(m_history, "SuccessFlag") && !cancelled && !flag(m_history, "OverriddenFlag")
                              && m_history.fieldByName(QStringLiteral("Description"))->asString()
                                     != QLatin1String("Custom"));
        updateCounter();
    });
}

// Settles an entry in edit before the page leaves it. None means there was nothing to settle, Yes
// that the entry was posted and No that the edit was cancelled. Back leaves the edit open, and it
// is up to the caller to stop or go on.
ContactEmailsPage::Answer ContactEmailsPage::CheckEmailSent()
{
    if (!m_history.isActive() || m_history.state() == Engine::DataSetState::Browse)
        return Answer::None;
    if (emailMode() != ManualMode) {
        m_source->post();
        return Answer::Yes;
    }
    QVariant unused;
    const int result = TovrinCommon::DisplayDialog(DialogYesNoBack, QStringLiteral("Email Question?"),
                                                   QStringLiteral("Email has not been sent"),
                                                   QStringLiteral("Send email now?  Or [Back] to continue editing"),
                                                   QString(), false, unused);
    if (result == ResultYes) {
        m_source->post();
        return Answer::Yes;
    }
    if (result == ResultNo) {
        m_history.cancel();
        return Answer::No;
    }
    // Any result other than yes or no lands here, so nothing is posted or thrown away without a
    // clear answer.
    return Answer::Back;
}

void ContactEmailsPage::contactChanging()
{
    if (m_appending)
        return;
    // The change of contact goes ahead whatever the answer. On Back the entry is therefore posted,
    // since it would otherwise be left in edit while the filter moves to another contact.
    if (CheckEmailSent() == Answer::Back && m_history.isEditing())
        m_source->post();
}

void ContactEmailsPage::addEntry()
{
    m_remerge->setVisible(true);
    if (CheckEmailSent() == Answer::Back)
        return;
    // Must be set before the append: it holds back the refresh on scrolling and makes
    // contactChanging return at once.
    m_appending = true;
    // Clears the flag on every way out, including an exception from the append or from setting a
    // field. A flag left set would stop EmailAfterScroll from following the scrolling.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_appending};
    const QDateTime now = Clock::now();
    const auto contact = [this](const char *field) {
        return m_contacts.isEmpty() ? QString() : m_contacts.fieldByName(QLatin1String(field))->asString();
    };
    m_history.append();
    // EmailCode 0 marks an entry without an alert: btnSendClick skips the alert lookup and the
    // lock test for it, and the after-post handler does nothing. The alias is put together from
    // the contact, so Surname "Smith" and FirstName "Ann" give "<Smith, Ann>". Trigger takes at
    // most the first 10 characters of the user code.
    const QList<QPair<const char *, QVariant>> values{
        {"EmailCode", 0},
        {"ContactCode", m_contact},
        {"EmailAddress", contact("EmailAddress")},
        {"EmailAlias", QStringLiteral("<") + contact("Surname") + QStringLiteral(", ") + contact("FirstName") + u'>'},
        {"SendType", QStringLiteral("To")},
        {"Trigger", AppState::instance().userCode.left(10)},
        {"Description", QStringLiteral("Custom")},
        {"Content", QStringLiteral("<Enter email content here>")},
        {"QueueDate", now.date()},
        {"QueueTime", now.time()},
        {"SuccessFlag", false},
        {"NbrTries", 0},
        {"TriedDateTime", QString()},
        {"CancelFlag", false},
        {"CancelBy", QString()},
        {"CancelDate", QVariant()},
        {"CancelTime", QVariant()},
        {"OverriddenFlag", false},
        {"RemergeFlag", false}};
    for (const auto &[field, value] : values)
        m_history.fieldByName(QLatin1String(field))->setValue(value);
    for (QWidget *part : {m_details, static_cast<QWidget *>(m_grid), m_legend})
        part->setVisible(true);
    m_send->setVisible(m_send->property("modeVisible").toBool());
    // The buttons are set by hand because EmailAfterScroll leaves them alone outside Browse state.
    m_remerge->setEnabled(false);
    m_send->setEnabled(true);
    // Found by the object name given in buildWidgets; if that name changes, the focus is silently
    // not moved.
    if (QWidget *date = findChild<QWidget *>(QStringLiteral("dbQueueDate")))
        date->setFocus();
    updateCounter();
}

void ContactEmailsPage::deleteEntry()
{
    // A new entry not yet posted is not deleted here.
    if (m_history.isEmpty() || appending())
        return;
    QString first, second = QStringLiteral("Would you still like to delete this entry?");
    // Sent is tested before cancelled, so an entry with both flags gets the warning about history.
    if (flag(m_history, "SuccessFlag"))
        first = QStringLiteral("Email has already been sent. You may want to keep it for historical purposes");
    else if (flag(m_history, "CancelFlag"))
        first = QStringLiteral("Are you sure you would you like to delete this entry?"), second.clear();
    else
        first = QStringLiteral("For historical purposes it may be better\rto cancel the email rather than delete it");
    if (ask(DialogYesNo, QStringLiteral("Confirm"), first, second) == ResultYes) {
        m_history.deleteRecord();
        // Sets the labels for the row now current; the next call then hides the panels if the last
        // entry has gone.
        EmailAfterScroll();
        ShowEmailDetails();
    }
    m_grid->update();
}

void ContactEmailsPage::cbCancelledClick(bool ticked)
{
    // The stamp goes only into a row already in edit; this handler does not open one.
    if (!m_history.isEditing())
        return;
    const QDateTime now = Clock::now();
    m_history.fieldByName(QStringLiteral("CancelFlag"))->setValue(ticked);
    m_history.fieldByName(QStringLiteral("CancelBy"))->setValue(ticked ? AppState::instance().userCode : QString());
    // Unticking writes empty values back, so no old date or time stays behind on an entry that is
    // no longer cancelled.
    m_history.fieldByName(QStringLiteral("CancelDate"))->setValue(ticked ? QVariant(now.date()) : QVariant());
    m_history.fieldByName(QStringLiteral("CancelTime"))->setValue(ticked ? QVariant(now.time()) : QVariant());
    m_cancelledWhen->setText(ticked ? m_history.fieldByName(QStringLiteral("CancelDate"))->asString() + u' '
                                          + m_history.fieldByName(QStringLiteral("CancelTime"))->asString()
                                    : QString());
    // EmailAfterScroll does not run during an edit, so the label above and this button are updated
    // here.
    m_send->setEnabled(!ticked);
}

// Gives null when the module is not there. Callers pass the result to locateEmail, which treats
// null as not found.
Engine::DataSet *ContactEmailsPage::alertEmails() const
{
    DataModule *module = DataModule::named(QStringLiteral("EmailTables"));
    return module ? module->component(QStringLiteral("TcomEmail")) : nullptr;
}

Engine::DataSet *ContactEmailsPage::alertDefinitions() const
{
    DataModule *module = DataModule::named(QStringLiteral("EmailTables"));
    return module ? module->component(QStringLiteral("TcomEmailDefault")) : nullptr;
}

void ContactEmailsPage::btnSendClick()
{
    Guarded(where("btnSendClick"), [this] {
        if (m_history.isEmpty() && !m_history.isEditing())
            return;
        const qint64 emailCode = m_history.fieldByName(QStringLiteral("EmailCode"))->asInteger();
        // Only entries that come from an alert have a source row that must exist and be free.
        if (emailCode != 0) {
            Engine::DataSet *emails = alertEmails();
            if (!locateEmail(emails, emailCode)) {
                TovrinCommon::CallError(QStringLiteral("There is an issue sending email\r\rThe source entry for this "
                                                       "email could not be found"));
                return;
            }
            // The engine's lock test, on a cursor of its own so that no edit-error handler of the
            // module answers for it: the row can be taken into edit only when nobody holds it.
            bool locked = false;
            // A set that is not a table cannot be opened a second time by name, so it goes on
            // without the lock test.
            if (auto *table = dynamic_cast<Engine::Table *>(emails)) {
                Engine::Table probe;
                probe.setDatabase(table->database());
                probe.setTableName(table->tableName());
                try {
                    probe.open();
                    if (probe.locate(QStringLiteral("Code"), emailCode)) {
                        probe.edit();
                        // The edit was only a test; cancelling it at once gives the row back
                        // unchanged.
                        probe.cancel();
                    }
                } catch (const Engine::EngineError &) {
                    locked = true;
                }
            }
            if (locked) {
                message(DialogOk, QStringLiteral("Lock Error!"),
                        QStringLiteral("(C50) Cannot modify entry in table ")
                            + m_history.fieldByName(QStringLiteral("EmailAlias"))->asString() + u','
                            + m_history.fieldByName(QStringLiteral("EmailAddress"))->asString()
                            + QStringLiteral(" because the entry is being edited by another user"));
                // The user's pending changes to the entry are dropped when the alert is held by
                // someone else.
                if (m_history.isEditing())
                    m_history.cancel();
                return;
            }
        }
        // SendHistoryEntry is given only the entry's code, so what was typed has to be stored in
        // the table first. The code is likewise read after the post.
        if (m_history.isEditing())
            m_source->post();
        // The question comes after the post, so answering no stops the sending but keeps the
        // changes.
        if (flag(m_history, "SuccessFlag")
            && ask(DialogYesNo, QStringLiteral("Email Question?"),
                   QStringLiteral("Email has previously been sent.  Do you still wish to send?"), QString())
                   != ResultYes)
            return;
        const qint64 code = m_history.fieldByName(QStringLiteral("Code"))->asInteger();
        QString problem;
        const bool sent = EmailServices::instance().SendHistoryEntry(code, problem);
        // Reads the entry again after the service has worked on it and returns to the same row, so
        // that EmailAfterScroll shows its present flags and tries.
        m_history.refresh();
        m_history.locate(QStringLiteral("Code"), code);
        // Success is announced only in manual mode, while a failure is reported in every mode
        // together with the text the service gave.
        if (sent && emailMode() == ManualMode)
            message(DialogOk, QStringLiteral("Email Confirmation"), QStringLiteral("Email has been successfully sent"));
        else if (!sent)
            TovrinCommon::CallError(QStringLiteral("There is an issue sending email\r\r") + problem);
        EmailAfterScroll();
    });
}

// Follows the chain from the entry to its alert by EmailCode, and from the alert to its definition
// by Group, then has the service merge the content again. The merged text goes into an entry in
// edit and is not posted here; a later send, move or change of contact settles it.
void ContactEmailsPage::btnRemergeClick()
{
    Guarded(where("btnRemergeClick"), [this] {
        if (m_history.isEmpty())
            return;
        const qint64 emailCode = m_history.fieldByName(QStringLiteral("EmailCode"))->asInteger();
        Engine::DataSet *emails = alertEmails();
        Engine::DataSet *definitions = alertDefinitions();
        if (!definitions || !locateEmail(emails, emailCode)) {
            message(DialogOk, QStringLiteral("Warning!"),
                    QStringLiteral("Email no longer exists possibly because:") + QStringLiteral("\r\r")
                        + QStringLiteral("Underlying entry has recently been deleted"),
                    QStringLiteral("Previous content has been retained!"));
            return;
        }
        TovrinCommon::CheckTableOpen(definitions);
        if (!definitions->locate(QStringLiteral("Code"), emails->fieldByName(QStringLiteral("Group"))->value()))
            return;
        // The merge is handed the Content field itself to write to, so the row must be in edit
        // before the call.
        if (!m_history.isEditing())
            m_history.edit();
        const bool merged = EmailServices::instance().MergeEmailContent(
            definitions->fieldByName(QStringLiteral("ParentCode"))->asInteger(),
            emails->fieldByName(QStringLiteral("MergeChosen"))->asString(),
            definitions->fieldByName(QStringLiteral("UseField"))->asString(),
            emails->fieldByName(QStringLiteral("EmailKey"))->asInteger(), false, false,
            *m_history.fieldByName(QStringLiteral("Content")));
        if (!merged)
            message(DialogOk, QStringLiteral("Warning!"),
                    QStringLiteral("Merge is blank possibly because:") + QStringLiteral("\r\r")
                        + QStringLiteral("Email definition is filtered for only certain entries"),
                    QStringLiteral("Previous content has been retained!"));
    });
}
