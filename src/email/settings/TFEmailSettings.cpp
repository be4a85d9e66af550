/*
 * Lets the user choose how e-mails are sent and edit the SMTP settings, kept as one string with
 * '^' between its parts, for the service or for a single user. LoadSettings has to run first, as
 * it fills the controls and stores the pointers other methods use. ShowSmtpSettings reads an entry
 * into the boxes, and SaveSmtpSettings writes them back through smtpText when m_changed is set.
 * m_shownEntry names the entry in the boxes, so a new selection first saves the old one.
 * SaveOptions writes mode and intervals separately; Test and Duplicate use the boxes as they
 * stand, saved or not.
 */
#include "TFEmailSettings.h"

#include "email/TEmailTables.h"
#include "email/send/SmtpClient.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/SmtpConnection.h"
#include "platform/Clock.h"
#include "shared/MemIniFile.h"
#include "shared/MemoFields.h"
#include "shared/OptionValues.h"
#include "shared/SealedSecret.h"
#include "shared/TextLists.h"
#include "toolkit/BusyCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString EmailSection = QStringLiteral("Email");
const QString SettingsKey = QStringLiteral("Settings");
const QString SettingsMemo = QStringLiteral("IniSettings");
// Compared exactly, leading blank included; a user row with this code is offered in neither list.
const QString NoUser = QStringLiteral(" none");

// Values of the emailMode option. NoMode is written when no box is ticked, and loading it ticks
// none again.
constexpr int Manual = 2, DesignatedUser = 1, Service = 0, NoMode = -1;

// The order must match the spins arrays in the constructor, LoadSettings and SaveOptions, which
// pair option and box by index alone.
const struct
{
    const char *option;
    const char *caption;
} intervals[] = {{"emailSendInterval", "Send"},
                 {"emailProcessInterval", "Process"},
                 {"emailChangeInterval", "Change"},
                 {"emailIgnoreAfter", "Ignore After Days"}};

// Parts are numbered from 1: in "S^587^N" part 2 is "587".
QString part(const QString &text, int n)
{
    return TovrinCommonShare::ExtractWordN(n, text, QStringLiteral("^"));
}

// A password stored sealed is shown opened; one that does not open shows nothing.
QString shownPassword(const QString &stored)
{
    // Text that is not sealed is taken as the password itself.
    if (!SealedSecret::isSealed(stored))
        return stored;
    try {
        return SealedSecret::open(stored);
    } catch (const std::exception &) {
        return QString();
    }
}

void message(const QString &text)
{
    QVariant unused;
    TovrinCommon::DisplayDialog(5, QString(), text, QString(), QString(), false, unused);
}

// The SMTP string as "Settings" of section "Email" of the current user row's settings; the row is posted.
void writeUserSettings(Engine::DataSet &users, const QString &text)
{
    Engine::Field &memo = *users.fieldByName(SettingsMemo);
    MemIniFile ini;
    TovrinCommonShare::MemoFieldToIni(ini, memo);
    ini.writeString(EmailSection, SettingsKey, text);
    TovrinCommonShare::IniToMemoField(ini, memo);
}

// First half of the closing message, worded for none, one or several: 3 gives "3 user settings
// items were".
QString duplicatedText(int count)
{
    if (count == 0)
        return QStringLiteral("No user settings were ");
    if (count == 1)
        return QStringLiteral("1 user settings item was");
    return QString::number(count) + QStringLiteral(" user settings items were");
}

} // namespace

// Builds the controls and wires them up, but loads no values. The signals chosen come from user
// action only (clicked, textEdited, activated), so filling controls in code neither marks the
// settings as changed nor starts a save.
TFEmailSettings::TFEmailSettings(QWidget *parent)
    : QDialog(parent)
    , m_service(new QCheckBox(tr("Service"), this))
    , m_user(new QCheckBox(tr("User"), this))
    , m_manual(new QCheckBox(tr("Manual"), this))
    , m_designated(new QComboBox(this))
    , m_send(new QSpinBox(this))
    , m_process(new QSpinBox(this))
    , m_change(new QSpinBox(this))
    , m_ignore(new QSpinBox(this))
    , m_entry(new QComboBox(this))
    , m_copy(new QPushButton(tr("Duplicate"), this))
    , m_settings(new QWidget(this))
    , m_name(new QLineEdit(this))
    , m_email(new QLineEdit(this))
    , m_server(new QLineEdit(this))
    , m_userName(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_port(new QLineEdit(this))
    , m_ssl(new QCheckBox(tr("Use secure connection (SSL)"), this))
    , m_duplicate(new QWidget(this))
    , m_targets(new QListWidget(this))
{
    setObjectName(QStringLiteral("FEmailSettings"));
    setWindowTitle(tr("Email Send Settings"));
    const struct
    {
        QWidget *widget;
        const char *name;
    } names[] = {{m_service, "cbService"}, {m_user, "cbUser"},        {m_manual, "cbManual"},   {m_designated, "dbUser"},
                 {m_send, "edtSend"},      {m_process, "edtProcess"}, {m_change, "edtChange"},  {m_ignore, "edtIgnore"},
                 {m_entry, "dbUserAssign"}, {m_copy, "btnCopy"},      {m_name, "edtName"},      {m_email, "edtEmail"},
                 {m_server, "edtServer"},  {m_userName, "edtUser"},   {m_password, "edtPassword"}, {m_port, "edtPort"},
                 {m_ssl, "cbSSL"},         {m_targets, "clbDuplicate"}, {m_duplicate, "pnlDuplicate"}, {m_settings, "pnlSettings"}};
    for (const auto &named : names)
        named.widget->setObjectName(QLatin1String(named.name));

    auto *heading = new QLabel(tr("Choose settings for sending of emails via SMTP"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *intro = new QLabel(QStringLiteral("Depending on options, either the global SMTP or \r\nindividual user's settings "
                                            "will be used when trying \r\nto send emails.  "),
                             this);

    auto *mode = new QGroupBox(tr("Mode"), this);
    auto *modeLayout = new QGridLayout(mode);
    modeLayout->addWidget(m_service, 0, 0);
    modeLayout->addWidget(m_user, 1, 0);
    modeLayout->addWidget(m_designated, 1, 1);
    modeLayout->addWidget(m_manual, 2, 0);
    for (QCheckBox *box : {m_service, m_user, m_manual})
        connect(box, &QCheckBox::clicked, this, [this, box] { cbServiceUserClick(box); });

    auto *checks = new QGroupBox(tr("Check Intervals"), this);
    auto *checkLayout = new QFormLayout(checks);
    QSpinBox *const spins[] = {m_send, m_process, m_change, m_ignore};
    for (int i = 0; i < 4; ++i) {
        // A spin box pulls values into its range, so a stored 0 is shown as 1.
        spins[i]->setRange(1, 1440);
        spins[i]->setSingleStep(15);
        checkLayout->addRow(tr(intervals[i].caption), spins[i]);
    }

    auto *assign = new QGroupBox(tr("Assign Settings For"), this);
    auto *assignLayout = new QVBoxLayout(assign);
    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(m_entry, 1);
    entryRow->addWidget(m_copy);
    assignLayout->addLayout(entryRow);
    // activated also fires when the same entry is picked again; ShowSmtpSettings then leaves the
    // boxes alone.
    connect(m_entry, qOverload<int>(&QComboBox::activated), this, [this] { dbUserAssignCloseUp(); });
    connect(m_copy, &QPushButton::clicked, this, &TFEmailSettings::btnCopyClick);

    // The box holds the opened password, so it is shown masked.
    m_password->setEchoMode(QLineEdit::Password);
    auto *reply = new QGroupBox(tr("Reply Details"), m_settings);
    auto *replyLayout = new QFormLayout(reply);
    replyLayout->addRow(tr("Name"), m_name);
    replyLayout->addRow(tr("Email"), m_email);
    auto *outgoing = new QGroupBox(tr("Outgoing Mail (SMTP)"), m_settings);
    auto *outgoingLayout = new QFormLayout(outgoing);
    outgoingLayout->addRow(tr("Server"), m_server);
    outgoingLayout->addRow(tr("User"), m_userName);
    outgoingLayout->addRow(tr("Password"), m_password);
    outgoingLayout->addRow(new QLabel(QStringLiteral("(Leave User && Password Blank if not required)"), m_settings));
    outgoingLayout->addRow(tr("Port"), m_port);
    outgoingLayout->addRow(m_ssl);
    auto *settingsLayout = new QVBoxLayout(m_settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(reply);
    settingsLayout->addWidget(outgoing);
    for (QLineEdit *edit : {m_name, m_email, m_server, m_userName, m_password, m_port})
        connect(edit, &QLineEdit::textEdited, this, &TFEmailSettings::edtChange);
    connect(m_ssl, &QCheckBox::clicked, this, &TFEmailSettings::edtChange);

    auto *duplicateFor = new QGroupBox(tr("Duplicate For"), m_duplicate);
    auto *duplicateLayout = new QVBoxLayout(duplicateFor);
    duplicateLayout->addWidget(m_targets);
    duplicateLayout->addWidget(new QLabel(QStringLiteral("Choose the users you wish to\r\nduplicate the currently selected\r\n"
                                                         "user settings to and choose\r\nto begin duplication"),
                                          m_duplicate));
    auto *duplicateButtons = new QHBoxLayout;
    auto *copyCancel = new QPushButton(tr("&Cancel"), m_duplicate);
    auto *copyBegin = new QPushButton(tr("&Duplicate"), m_duplicate);
    copyCancel->setObjectName(QStringLiteral("btnCopyCancel"));
    copyBegin->setObjectName(QStringLiteral("btnCopyBegin"));
    connect(copyCancel, &QPushButton::clicked, this, &TFEmailSettings::btnCopyCancelClick);
    connect(copyBegin, &QPushButton::clicked, this, &TFEmailSettings::btnCopyBeginClick);
    duplicateButtons->addWidget(copyCancel);
    duplicateButtons->addWidget(copyBegin);
    duplicateLayout->addLayout(duplicateButtons);
    auto *duplicatePanel = new QVBoxLayout(m_duplicate);
    duplicatePanel->setContentsMargins(0, 0, 0, 0);
    duplicatePanel->addWidget(duplicateFor);
    // Shares its place with m_settings; showDuplicatePanel shows one and hides the other.
    m_duplicate->hide();
    assignLayout->addWidget(m_settings);
    assignLayout->addWidget(m_duplicate);

    auto *exit = new QPushButton(tr("  E&xit"), this);
    auto *test = new QPushButton(tr("  &Test"), this);
    exit->setObjectName(QStringLiteral("btnOK"));
    test->setObjectName(QStringLiteral("btnTest"));
    connect(exit, &QPushButton::clicked, this, &TFEmailSettings::btnOKClick);
    connect(test, &QPushButton::clicked, this, &TFEmailSettings::btnTestClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(test);
    buttons->addWidget(exit);

    auto *left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(intro);
    left->addWidget(mode);
    left->addWidget(checks);
    left->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(assign, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // Keeps the dialog at its size hint, so it resizes itself when the settings and duplicate
    // panels change places.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Fills the dialog and keeps the pointers, so users, userSettings and options must stay alive
// while it is in use. users may be null: then only the service entry can be edited and the mode
// boxes are disabled. userSettings may be null too, and is then not refreshed after a save.
void TFEmailSettings::LoadSettings(bool optionsAllowed, const QString &chosenUser, Engine::DataSet *users,
                                   MemIniFile *userSettings, MemIniFile &options, const QString &loggedInUser)
{
    m_changed = false;
    // Forgets the entry shown before; otherwise ShowSmtpSettings would see the same name and keep
    // the old text in the boxes.
    m_shownEntry.clear();
    m_users = users;
    m_userSettings = userSettings;
    m_options = &options;
    m_loggedInUser = loggedInUser;
    for (QCheckBox *box : {m_service, m_user, m_manual})
        box->setEnabled(optionsAllowed && users);
    QSpinBox *const spins[] = {m_send, m_process, m_change, m_ignore};
    for (int i = 0; i < 4; ++i)
        spins[i]->setValue(int(OptionValues::integer(options, QLatin1String(intervals[i].option))));

    m_designated->clear();
    m_entry->clear();
    // The fixed items go in first, so index 0 is the fallback in both lists.
    m_designated->addItem(FirstLoggedIn);
    m_entry->addItem(ServiceEntry);
    if (users) {
        for (const QVariantList &row : users->columnValues({users->fieldByName(QStringLiteral("Code"))})) {
            const QString code = row.value(0).toString();
            if (code == NoUser)
                continue;
            m_designated->addItem(code);
            m_entry->addItem(code);
        }
        const QString designated = OptionValues::text(options, QStringLiteral("emailUserName"));
        // findText gives -1 for a name that is not in the list, and qMax turns that into 0: a
        // designated user who no longer exists becomes the first item.
        m_designated->setCurrentIndex(qMax(0, m_designated->findText(designated)));
        m_entry->setCurrentIndex(qMax(0, chosenUser.isEmpty() ? 0 : m_entry->findText(chosenUser)));
    }
    m_entry->setEnabled(users);
    m_copy->setEnabled(users);

    // At most one box is ticked, since the stored number can equal only one of the three. Any
    // other value leaves them all clear.
    const int mode = int(OptionValues::integer(options, QStringLiteral("emailMode")));
    m_service->setChecked(mode == Service);
    m_user->setChecked(mode == DesignatedUser);
    m_manual->setChecked(mode == Manual);
    enableByMode();
    ShowSmtpSettings();
    m_changed = false;
}

// Writes mode, designated user and the four intervals into the given options. The SMTP string is
// not included; SaveSmtpSettings handles that.
void TFEmailSettings::SaveOptions(MemIniFile &options) const
{
    // The boxes are exclusive, so the order of the tests matters only if several were ticked;
    // manual would then win.
    const int mode = m_manual->isChecked() ? Manual
                     : m_user->isChecked() ? DesignatedUser
                     : m_service->isChecked() ? Service
                                              : NoMode;
    OptionValues::setInteger(options, QStringLiteral("emailMode"), mode);
    OptionValues::setText(options, QStringLiteral("emailUserName"), m_designated->currentText());
    const QSpinBox *const spins[] = {m_send, m_process, m_change, m_ignore};
    for (int i = 0; i < 4; ++i)
        OptionValues::setInteger(options, QLatin1String(intervals[i].option), spins[i]->value());
}

// Gives the stored settings string of the service or of a user. An unknown user gives an empty
// string, which showParts turns into blank boxes. For a user, the current row of m_users moves to
// that user.
QString TFEmailSettings::readEntry(const QString &entry)
{
    if (entry == ServiceEntry)
        return OptionValues::text(*m_options, QStringLiteral("emailSettings"));
    if (!m_users || !m_users->locate(QStringLiteral("Code"), entry))
        return QString();
    // Parsed in memory: the settings never pass through a file.
    MemIniFile ini;
    TovrinCommonShare::MemoFieldToIni(ini, *m_users->fieldByName(SettingsMemo));
    return ini.readString(EmailSection, SettingsKey);
}

// Spreads a settings string over the boxes: "S^587^N^A^U^P^T" gives server S, port 587, name N,
// address A, user U, password P and SSL ticked. The numbering must agree with the order
// SmtpConnection::format writes.
void TFEmailSettings::showParts(const QString &text)
{
    m_server->setText(part(text, 1));
    const QString port = part(text, 2).trimmed();
    // A string without a port shows 25, the standard SMTP port.
    m_port->setText(port.isEmpty() ? QStringLiteral("25") : port);
    m_name->setText(part(text, 3));
    m_email->setText(part(text, 4));
    m_userName->setText(part(text, 5));
    m_password->setText(shownPassword(part(text, 6)));
    // Only a capital T ticks the box; a missing part leaves it clear.
    m_ssl->setChecked(part(text, 7) == QLatin1String("T"));
}

void TFEmailSettings::ShowSmtpSettings()
{
    const QString entry = m_entry->currentText();
    // Reading again would replace what the user has typed with the stored text.
    if (entry == m_shownEntry)
        return;
    showParts(readEntry(entry));
    m_shownEntry = entry;
}

// The boxes as a settings string, the password sealed; a port that is no number is kept as
// typed, for the reader to report.
QString TFEmailSettings::smtpText() const
{
    SmtpSendSettings settings;
    settings.server = m_server->text();
    bool numeric = false;
    const int port = m_port->text().trimmed().toInt(&numeric);
    // Stands in when the box holds no number, as the field takes only an int. A blank box is
    // therefore stored as 25.
    settings.port = numeric ? port : 25;
    settings.senderName = m_name->text();
    settings.senderAddress = m_email->text();
    settings.userName = m_userName->text();
    settings.password = m_password->text();
    settings.ssl = m_ssl->isChecked();
    QStringList parts = SmtpConnection::format(settings).split(u'^');
    // Index 1 here is part 2 in showParts, which counts from 1. If "abc" was typed, format writes
    // 25 and this puts "abc" in its place, so the user sees it again on the next load.
    if (!numeric && !m_port->text().trimmed().isEmpty())
        parts[1] = m_port->text().trimmed();
    return parts.join(u'^');
}

// Stores the boxes under the given entry, which must be the one they were filled from; callers
// pass m_shownEntry. Nothing is written without a change or before an entry has been shown.
void TFEmailSettings::SaveSmtpSettings(const QString &entry)
{
    if (!m_changed || entry.isEmpty())
        return;
    m_changed = false;
    const QString text = smtpText();
    // The service string lives in the options, not in a user row, so no data set is needed for it.
    if (entry == ServiceEntry) {
        OptionValues::setText(*m_options, QStringLiteral("emailSettings"), text);
        return;
    }
    if (!m_users || !m_users->locate(QStringLiteral("Code"), entry))
        return;
    writeUserSettings(*m_users, text);
    // The logged-in user's settings are also held in memory. They are read again from the row just
    // written, so the new string applies without a new login. Case is ignored in comparing the
    // names.
    if (m_userSettings && entry.compare(m_loggedInUser, Qt::CaseInsensitive) == 0)
        TovrinCommonShare::MemoFieldToIni(*m_userSettings, *m_users->fieldByName(SettingsMemo));
}

// Clicking a box that is already ticked would clear it; the loop ticks it again, so a click never
// leaves the dialog without a mode. setChecked does not emit clicked, so this handler does not
// call itself.
void TFEmailSettings::cbServiceUserClick(QCheckBox *clicked)
{
    // The three boxes act as one choice: the clicked one ticked, the others not.
    for (QCheckBox *box : {m_service, m_user, m_manual})
        box->setChecked(box == clicked);
    enableByMode();
    m_changed = true;
}

// A designated user matters only in User mode, and the intervals only when something runs by
// itself. Needed after loading as well as after a click, since the signals do not fire for values
// set in code.
void TFEmailSettings::enableByMode()
{
    m_designated->setEnabled(m_user->isChecked());
    for (QSpinBox *spin : {m_send, m_process, m_change, m_ignore})
        spin->setEnabled(!m_manual->isChecked());
}

// Shared by the text boxes and the SSL box. It only marks the change; the writing waits for
// another entry to be picked or the dialog to be left with Exit.
void TFEmailSettings::edtChange()
{
    m_changed = true;
}

void TFEmailSettings::dbUserAssignCloseUp()
{
    TovrinCommon::Guarded(QStringLiteral("EmailSettings.dbUserAssignCloseUp"), [this] {
        // The combo box already shows the new entry, while the boxes still hold the old one's
        // settings. Saving under currentText() would write them to the wrong user, and showing
        // first would lose the edits.
        SaveSmtpSettings(m_shownEntry);
        ShowSmtpSettings();
    });
}

void TFEmailSettings::btnOKClick()
{
    // The dialog closes only if Guarded returns true; otherwise it stays open with the boxes as
    // they were.
    if (TovrinCommon::Guarded(QStringLiteral("EmailSettings.btnOKClick"), [this] { SaveSmtpSettings(m_shownEntry); }))
        accept();
}

void TFEmailSettings::showDuplicatePanel(bool shown)
{
    m_duplicate->setVisible(shown);
    m_settings->setVisible(!shown);
    m_copy->setVisible(!shown);
    // Locked while the panel is open, because duplication takes the boxes and the name of the
    // selected entry as its source.
    m_entry->setEnabled(!shown);
}

// Lists the entries other than the selected one, all unticked, so nothing is copied to a user who
// was not chosen. The list is rebuilt on each opening and keeps no earlier ticks.
void TFEmailSettings::btnCopyClick()
{
    m_targets->clear();
    for (int i = 0; i < m_entry->count(); ++i) {
        if (m_entry->itemText(i) == m_entry->currentText())
            continue;
        auto *item = new QListWidgetItem(m_entry->itemText(i), m_targets);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    showDuplicatePanel(true);
}

void TFEmailSettings::btnCopyCancelClick()
{
    showDuplicatePanel(false);
}

// Copies the settings in the boxes to each ticked user, edits not yet saved included. m_users must
// not be null here; without users the Duplicate button is disabled.
void TFEmailSettings::btnCopyBeginClick()
{
    // Declared outside the guarded part, so the message below can report how many rows were
    // written even if the loop stopped early.
    int count = 0;
    TovrinCommon::Guarded(QStringLiteral("EmailSettings.btnCopyBeginClick"), [this, &count] {
        // locate moves the current row, so the position is noted here and restored after the loop.
        const Engine::Bookmark position = m_users->bookmark();
        const QString text = smtpText();
        for (int i = 0; i < m_targets->count(); ++i) {
            const QListWidgetItem *item = m_targets->item(i);
            // A ticked name without a user row is passed over and not counted.
            if (item->checkState() != Qt::Checked || !m_users->locate(QStringLiteral("Code"), item->text()))
                continue;
            // Only the SMTP string of the target changes; its other settings stay. The same text,
            // sealed password included, goes to every target.
            writeUserSettings(*m_users, text);
            ++count;
        }
        m_users->gotoBookmark(position);
    });
    showDuplicatePanel(false);
    message(duplicatedText(count) + QStringLiteral(" duplicated from ") + m_entry->currentText());
}

// Tries the settings in the boxes without storing them. First comes a connection with login, then
// a real message from the sender address to itself, so a failure in either step is reported with
// its own error text.
void TFEmailSettings::btnTestClick()
{
    Toolkit::BusyCursor busy;
    bool numeric = false;
    const int port = m_port->text().trimmed().toInt(&numeric);
    // Stricter than smtpText: a blank or non-numeric port ends the test here, before any
    // connection, rather than being replaced by 25.
    if (!numeric) {
        TovrinCommon::CallError(QStringLiteral("'%1' is not a valid port").arg(m_port->text().trimmed()));
        return;
    }
    SmtpSendSettings settings;
    settings.server = m_server->text().trimmed();
    settings.port = port;
    settings.senderName = m_name->text().trimmed();
    settings.senderAddress = m_email->text().trimmed();
    // User name and password are passed exactly as typed, since a blank can be part of them;
    // server, name and address are trimmed.
    settings.userName = m_userName->text();
    settings.password = m_password->text();
    settings.ssl = m_ssl->isChecked();
    const SmtpClient client(settings);
    QString error;
    bool sent = client.connect(error);
    if (sent) {
        MailMessage test;
        test.to = {settings.senderAddress};
        // From as real sends give it, the name with the address.
        test.from = TEmailTables::senderFrom(settings);
        test.replyTo = settings.senderAddress;
        test.subject = QStringLiteral("Tovrin Product Email Send Test");
        test.body = m_loggedInUser
                    + QStringLiteral(" requested a test email send for the purpose of automatic email alerts.")
                    + QStringLiteral("\r\n\r\n") + QStringLiteral("This has been successful");
        test.date = Clock::now();
        // This opens a second connection; the one used for the check above is not kept.
        sent = client.send(test, error);
    }
    if (sent)
        message(QStringLiteral("Test send was successful\r\rYour email should soon be available in Inbox of\r")
                + settings.senderAddress);
    else
        message(QStringLiteral("The test was unsuccessful\r\r") + error
                + QStringLiteral("\rPlease check your Internet access and SMTP settings and try again"));
}
