// The contacts window offscreen over the shared HR fixture and the e-mail data module: the
// counter and slots of an empty register, the locked personal details of a staff contact, a new
// contact's type and slots, a subordinate-limited user's contacts, the new-contact dialog's
// names, and the e-mail queue's questions, cancelling, re-merging and sending.

#include "../email/MailServer.h"
#include "RecordWindowFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "data/modules/CustomTables.h"
#include "email/EmailModuleServices.h"
#include "email/TEmailTables.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "screens/contacts/ContactEmails.h"
#include "screens/contacts/TFContact.h"
#include "screens/contacts/TFContactDialog.h"
#include "screens/main/TFMain.h"
#include "shared/EmailDataShare.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using HR = HrFixture;

namespace {

// Code that addEntry gives each queued entry as its EmailCode. addEntry does not create the
// matching row in Email, so a test that needs the send to get through adds that row itself, and
// aDeletedSourceSendsNothing depends on its absence.
constexpr qint64 AlertEmail = 50;

// Gathers the text of each dialog so far in order, so a test can look for one message without it
// having to be the last one shown.
QStringList shown(const ScriptedUiServices &ui)
{
    QStringList texts;
    for (const DialogRequest &dialog : ui.dialogs)
        texts << dialog.text;
    return texts;
}

} // namespace

// Each test gets a new fixture from init(), adds its rows, sets any rights and only then opens the
// window. Answers to dialogs are queued in f().ui.answers before the call that asks, and the
// dialogs shown are read back from f().ui.dialogs. Checks on saved data go through the fixture or
// a cursor of their own where the window's cursor may have moved on.
class TestContacts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void anEmptyRegisterShowsNoEntries();
    void aStaffContactKeepsItsPersonalDetailsLocked();
    void aNewContactIsAnOtherContactWithItsSlots();
    void aSubordinateLimitedUserSeesHisPositionsContacts();
    void theDialogsDisplayNames();

    void leavingTheEmailsPageUnsentAsks();
    void aContactChangeSavesTheEntryOnBack();
    void cancellingDisablesSend();
    void aCustomEntryNeverRemerges();
    void sendingReachesTheServer();
    void aDeletedSourceSendsNothing();
    void aLockedSourceSendsNothing();
    void screenshots();

private:
    HR &f() { return *m_fixture; }
    // Call this after the rows and rights are in place. A row added later needs a refresh of the
    // data set or another showing of the window, as the sending and subordinate tests do.
    void openWindow()
    {
        m_window = std::make_unique<TFContact>(m_fixture->common());
        m_window->show();
    }
    // Moves the window's own data set rather than a copy, so the window reacts as it would to a
    // user changing contact, including the question about an unsent e-mail.
    bool locate(qint64 contact) { return m_window->contacts().locate(QStringLiteral("Code"), contact); }
    QWidget *child(const char *name) const { return m_window->findChild<QWidget *>(QLatin1String(name)); }
    void addEntry(qint64 code, const HR::Values &values);
    // Reads the saved row through the fixture and not the page's cursor, so a value the page holds
    // but has not posted does not pass for a stored one.
    QVariant entry(qint64 code, const char *field) { return f().stored(QStringLiteral("EmailHistory"), code, QLatin1String(field)); }
    // Opens on Jones because addEntry files its entries under that contact; they have to be added
    // before this call to be in the queue. Page 1 is the e-mails page and page 0 the one the
    // window starts from.
    void showEmails()
    {
        openWindow();
        QVERIFY(locate(HR::ContactJones));
        QVERIFY(m_window->emailsPageShown());
        QVERIFY(m_window->showPage(1));
    }

    // Members are destroyed in reverse order, so the window goes before the e-mail tables and
    // those before the fixture, the same order cleanup() keeps.
    std::unique_ptr<RecordWindowFixture> m_fixture;
    std::unique_ptr<TEmailTables> m_email;
    std::unique_ptr<TFContact> m_window;
};

void TestContacts::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    f().createTables(QStringLiteral("DBEmail"));
    QVERIFY(m_fixture->createModules());
    // Pins the time to the fixture's own, the one addEntry takes QueueDate from, so results do not
    // depend on the day the test runs.
    Clock::setFixed(HR::now());
    AppState::instance().userCode = HR::UserCode;
    m_email = std::make_unique<TEmailTables>();
    QString message;
    // OpenEmailDatabase answers true when it fails and puts the reason in message, hence the
    // negation.
    QVERIFY2(!m_email->OpenEmailDatabase(f().locationSettings(), message), qPrintable(message));
    EmailModuleServices::install();
    // Manual mode is set twice, in the main window's values and in the stored options, so that
    // both sources agree whichever one is read.
    TFMain::values().EmailActive = true;
    TFMain::values().EmailMode = MainWindowServices::ManualEmailMode;
    OptionValues::setInteger(f().options(), QStringLiteral("emailMode"), MainWindowServices::ManualEmailMode);
    // The type aNewContactIsAnOtherContactWithItsSlots expects to find on an added contact.
    MainWindowServices::values().NewContactType = QStringLiteral("HROther");
}

// Qt Test runs this after a failed test too. The window goes first because it works on the tables
// and services below it, then the services are uninstalled before the e-mail tables are freed. The
// main window values and the clock are process-wide and would otherwise carry over into the next
// test.
void TestContacts::cleanup()
{
    m_window.reset();
    EmailServices::install(nullptr);
    m_email.reset();
    TFMain::values() = {};
    MainWindowServices::values() = {};
    Clock::setFixed(QDateTime());
    m_fixture.reset();
}

// Builds a complete unsent entry for Jones and lays the caller's values over it. For example
// {{"QueueTime", QTime(11, 0)}} changes 10:15 to 11:00 and leaves the other fields as they are.
void TestContacts::addEntry(qint64 code, const HR::Values &values)
{
    HR::Values all{{"Code", code},
                   {"EmailCode", AlertEmail},
                   {"ContactCode", HR::ContactJones},
                   {"EmailAddress", "jones@bolt.example"},
                   {"EmailAlias", "Jones"},
                   {"SendType", "To"},
                   {"Description", "Licence expiring"},
                   {"QueueDate", HR::now().date()},
                   {"QueueTime", QTime(10, 15)},
                   {"SuccessFlag", false},
                   {"CancelFlag", false},
                   {"OverriddenFlag", false},
                   {"RemergeFlag", false},
                   {"NbrTries", 0},
                   {"Content", "Your licence expires on 2 April."}};
    // Overrides are matched by field name against the defaults above, and a name not among them is
    // passed over. A new field therefore has to be given a default before a test can set it. If a
    // name comes twice, the later value wins.
    for (const auto &value : values)
        for (auto &slot : all)
            if (slot.first == value.first)
                slot.second = value.second;
    f().addRow(QStringLiteral("EmailHistory"), all);
}

void TestContacts::anEmptyRegisterShowsNoEntries()
{
    auto contacts = f().newCursor(QStringLiteral("Contact"));
    // Deleting moves the cursor on to a remaining row, so the loop ends once the table is empty.
    // It runs before the window opens, which then meets an empty register from the start.
    while (!contacts->isEmpty())
        contacts->deleteRecord();
    openWindow();
    QCOMPARE(m_window->counterText(), QStringLiteral("No entries"));
    // With no current contact the queue is filtered on code -1, and the shared contact code below
    // holds the same -1.
    QCOMPARE(m_window->emails()->history().filter(), QStringLiteral("ContactCode = -1"));
    QVERIFY(child("pnlDetails")->isHidden());
    QVERIFY(m_window->FormCloseQuery());
    QCOMPARE(MainWindowServices::values().ContactWindowCode, -1);
}

void TestContacts::aStaffContactKeepsItsPersonalDetailsLocked()
{
    openWindow();
    QVERIFY(locate(HR::ContactSmith));
    m_window->AfterScroll();
    // personalFields() supplies the object names of the widgets, so a field added to that list is
    // covered here without a change to the test.
    for (const QString &name : TFContact::personalFields())
        QVERIFY2(!m_window->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    for (const char *name : {"wwDBLookupCombo1", "wwDBLookupCombo3", "Memo1", "Edit2"})
        QVERIFY2(!child(name)->isEnabled(), name);
    // These stay open on a staff contact: the lock covers the personal details and not the whole
    // page.
    for (const char *name : {"wwDBLookupCombo10", "DBRichEdit1", "wwDBEdit9", "wwDBEdit10", "wwDBEdit12"})
        QVERIFY2(child(name)->isEnabled(), name);
    // An outside contact's details are open.
    QVERIFY(locate(HR::ContactJones));
    m_window->AfterScroll();
    QVERIFY(child("wwDBEdit1")->isEnabled());
}

void TestContacts::aNewContactIsAnOtherContactWithItsSlots()
{
    openWindow();
    const int before = m_window->contacts().recordCount();
    m_window->addContact();
    QCOMPARE(m_window->contacts().recordCount(), before + 1);
    Engine::Table &contacts = m_window->contacts();
    QCOMPARE(contacts.fieldByName("Type")->asString(), QStringLiteral("HROther"));
    const QList<qint64> slotTypes{contacts.fieldByName("SetAddress1")->asInteger(), contacts.fieldByName("SetAddress2")->asInteger(),
                              contacts.fieldByName("SetPhone1")->asInteger(), contacts.fieldByName("SetPhone2")->asInteger()};
    // Order is address 1, address 2, phone 1, phone 2. The second slot of each pair has the lower
    // code, so sorting this list would break the comparison.
    QCOMPARE(slotTypes, (QList<qint64>{101, 100, 106, 105}));
    // The new contact is of an outside type, so its details are open straight away, unlike those
    // of a staff contact.
    QVERIFY(child("wwDBEdit1")->isEnabled());
    QCOMPARE(m_window->counterText(), QStringLiteral("%1 entries").arg(before + 1));
}

void TestContacts::aSubordinateLimitedUserSeesHisPositionsContacts()
{
    // Brown holds the Production Manager's position: below it Nguyen and Brown herself at the
    // Line Supervisor's; Jones is an outside contact and seen by everyone; Smith is not seen.
    ShareState::instance().UserViewWhich = 2;
    // The view limit and the contact linked to the user are both set before the window opens,
    // since the list is checked as it stands at the first showing.
    AdministrationServices::values().UserLinkedContact = HR::ContactBrown;
    // An outside contact holding no position, which must be visible just as Jones is.
    f().addRow("Contact", {{"Code", 3999}, {"Surname", "Later"}, {"Type", "HROther"}});
    openWindow();
    QSet<qint64> seen;
    Engine::Table &contacts = m_window->contacts();
    // Walks the window's own data set, so seen holds just what the user's limit lets through.
    for (contacts.first(); !contacts.eof(); contacts.next())
        seen.insert(contacts.fieldByName("Code")->asInteger());
    QVERIFY(seen.contains(HR::ContactBrown));
    QVERIFY(seen.contains(HR::ContactNguyen));
    QVERIFY(seen.contains(HR::ContactJones));
    QVERIFY(seen.contains(3999));
    QVERIFY(!seen.contains(HR::ContactSmith));
    // Asks to close, hides and later shows the same window object. The list must be worked out
    // again on the second showing and not only when the window is built.
    QVERIFY(m_window->FormCloseQuery());
    m_window->hide();
    // A contact added since is seen at the next showing.
    f().addRow("Contact", {{"Code", 3998}, {"Surname", "Latest"}, {"Type", "HROther"}});
    m_window->show();
    QVERIFY(locate(3998));
}

void TestContacts::theDialogsDisplayNames()
{
    TFContactDialog dialog(nullptr);
    dialog.surnameBox()->setText("Smith");
    dialog.firstNameBox()->setText("John");
    dialog.titleBox()->setEditText("Mr");
    // The argument goes only between first name and title; surname and first name are joined by a
    // comma whatever is passed, so a space gives "Smith,John Mr".
    QCOMPARE(dialog.GetDisplayName(","), QStringLiteral("Smith,John,Mr"));
    QCOMPARE(dialog.GetDisplayName(" "), QStringLiteral("Smith,John Mr"));
    QCOMPARE(dialog.GetDisplayName(""), QStringLiteral("Smith,John Mr"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Contact !"));
}

void TestContacts::leavingTheEmailsPageUnsentAsks()
{
    showEmails();
    ContactEmailsPage &page = *m_window->emails();
    // The new entry is left in edit and not yet posted, which is the state that makes leaving the
    // page ask.
    page.addEntry();
    QVERIFY(page.history().isEditing());
    QCOMPARE(page.history().fieldByName("Description")->asString(), QStringLiteral("Custom"));
    QCOMPARE(page.history().fieldByName("Content")->asString(), QStringLiteral("<Enter email content here>"));
    QCOMPARE(page.history().fieldByName("EmailAlias")->asString(), QStringLiteral("<Jones, Mary>"));
    // Only the first ten characters of the user code are expected in Trigger.
    QCOMPARE(page.history().fieldByName("Trigger")->asString(), HR::UserCode.left(10));
    // Back refuses the page change: showPage answers false and the entry stays in edit with its
    // contents.
    f().ui.answers << DialogAnswer{DialogResult::Back, {}};
    QVERIFY(!m_window->showPage(0));
    QCOMPARE(f().ui.dialogs.last().caption, QStringLiteral("Email Question?"));
    QCOMPARE(f().ui.dialogs.last().lines.value(0), QStringLiteral("Email has not been sent"));
    QCOMPARE(f().ui.dialogs.last().lines.value(1), QStringLiteral("Send email now?  Or [Back] to continue editing"));
    QVERIFY(page.history().isEditing());
    // Closing asks the same; Back keeps the window open, Yes saves the entry.
    f().ui.answers << DialogAnswer{DialogResult::Back, {}};
    QVERIFY(!m_window->FormCloseQuery());
    f().ui.answers << DialogAnswer{DialogResult::Yes, {}};
    QVERIFY(m_window->FormCloseQuery());
    QVERIFY(!page.history().isEditing());
    // The entry has been posted but is not marked as sent.
    QCOMPARE(page.history().fieldByName("SuccessFlag")->asBoolean(), false);
}

// Back has another effect here than on a page change. The move to the other contact goes through,
// so the open entry is posted under the contact it was written for instead of staying in edit.
void TestContacts::aContactChangeSavesTheEntryOnBack()
{
    showEmails();
    ContactEmailsPage &page = *m_window->emails();
    page.addEntry();
    f().ui.answers << DialogAnswer{DialogResult::Back, {}};
    QVERIFY(locate(HR::ContactNguyen));
    QVERIFY(!page.history().isEditing());
    // A separate cursor is needed because the page's history now follows Nguyen, while the saved
    // entry belongs to Jones.
    auto history = f().newCursor("EmailHistory");
    history->setFilter(QStringLiteral("(ContactCode = %1) and (Description = 'Custom')").arg(HR::ContactJones));
    history->setFiltered(true);
    QCOMPARE(history->recordCount(), 1);
}

void TestContacts::cancellingDisablesSend()
{
    addEntry(1, {});
    showEmails();
    ContactEmailsPage &page = *m_window->emails();
    auto *send = m_window->findChild<QPushButton *>("btnSend");
    QCOMPARE(page.entryCount(), 1);
    QVERIFY(send->isEnabled());
    // The record has to be in edit first, as the click writes the cancelling user into it.
    page.history().edit();
    page.cbCancelledClick(true);
    QVERIFY(!send->isEnabled());
    QCOMPARE(page.history().fieldByName("CancelBy")->asString(), HR::UserCode);
    // Clearing the box undoes the cancelling: Send is offered again and no cancel date remains.
    page.cbCancelledClick(false);
    QVERIFY(send->isEnabled());
    QVERIFY(page.history().fieldByName("CancelDate")->isNull());
}

void TestContacts::aCustomEntryNeverRemerges()
{
    addEntry(1, {{"Description", "Custom"}, {"EmailCode", 0}});
    addEntry(2, {{"QueueTime", QTime(11, 0)}});
    addEntry(3, {{"QueueTime", QTime(12, 0)}, {"SuccessFlag", true}});
    showEmails();
    ContactEmailsPage &page = *m_window->emails();
    auto *remerge = m_window->findChild<QPushButton *>("btnRemerge");
    // Entry 1 is custom and has no source to merge from, entry 2 is unsent and has one, and entry
    // 3 has a source but was already sent. Only entry 2 may be merged again. The hash has no fixed
    // order, which does no harm because each pass locates its entry by code.
    const QHash<qint64, bool> expected{{1, false}, {2, true}, {3, false}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY(page.history().locate("Code", it.key()));
        page.EmailAfterScroll();
        QCOMPARE(remerge->isEnabled(), it.value());
    }
}

void TestContacts::sendingReachesTheServer()
{
    MailServer server(QStringLiteral("accept"));
    QVERIFY(server.ready());
    // A reference into the installed services, so the lines below change what the page sends with.
    // The whole structure is reset first so that no earlier setting takes part.
    SmtpSendSettings &settings = EmailServices::instance().sendSettings;
    settings = SmtpSendSettings();
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    settings.senderAddress = QStringLiteral("hr@acme.example");
    // The source row the entry points at; without it the send stops before reaching the server.
    f().addRow("Email", {{"Code", AlertEmail}, {"Group", 9}, {"EmailKey", 1}});
    addEntry(1, {});
    showEmails();
    m_window->emails()->btnSendClick();
    QCOMPARE(entry(1, "NbrTries").toInt(), 1);
    QVERIFY(entry(1, "SuccessFlag").toBool());
    QCOMPARE(server.messages().size(), 1);
    QVERIFY(shown(f().ui).contains("Email has been successfully sent"));
    // A send without an address says so.
    addEntry(2, {{"EmailAddress", ""}, {"QueueTime", QTime(11, 0)}});
    // The second entry was added behind the page's cursor, so the page must reread before it can
    // be located.
    m_window->emails()->history().refresh();
    QVERIFY(m_window->emails()->history().locate("Code", 2));
    m_window->emails()->btnSendClick();
    // The complaint may arrive as a dialog or in LastError, and either is accepted.
    QVERIFY(shown(f().ui).contains("There is an issue sending email\n\nEmail Address is blank")
            || TovrinCommon::LastError.contains("Email Address is blank"));
}

void TestContacts::aDeletedSourceSendsNothing()
{
    // A working server is listening although nothing should arrive, so the zero messages below
    // come from the missing source and not from a failed connection. The attempt is not counted in
    // NbrTries either.
    MailServer server(QStringLiteral("accept"));
    QVERIFY(server.ready());
    EmailServices::instance().sendSettings.server = QStringLiteral("127.0.0.1");
    EmailServices::instance().sendSettings.port = server.port();
    addEntry(1, {});
    showEmails();
    m_window->emails()->btnSendClick();
    QVERIFY(TovrinCommon::LastError.contains("The source entry for this email could not be found"));
    QCOMPARE(entry(1, "NbrTries").toInt(), 0);
    QCOMPARE(server.messages().size(), 0);
}

void TestContacts::aLockedSourceSendsNothing()
{
    f().addRow("Email", {{"Code", AlertEmail}, {"Group", 9}, {"EmailKey", 1}});
    addEntry(1, {});
    // A second cursor plays the other user and keeps the source row in edit, and so locked, while
    // Send is clicked.
    auto otherUser = f().newCursor("Email");
    QVERIFY(otherUser->locate("Code", AlertEmail));
    otherUser->edit();
    showEmails();
    m_window->emails()->btnSendClick();
    // Releases the lock before the checks, because a failed check returns from the test at once.
    otherUser->cancel();
    QCOMPARE(f().ui.dialogs.last().caption, QStringLiteral("Lock Error!"));
    QCOMPARE(f().ui.dialogs.last().lines.value(0),
             QStringLiteral("(C50) Cannot modify entry in table Jones,jones@bolt.example because the entry is being "
                            "edited by another user"));
    QCOMPARE(entry(1, "NbrTries").toInt(), 0);
}

void TestContacts::screenshots()
{
    // One waiting, one sent and one cancelled entry, so the picture shows each state and the grid
    // must count three rows.
    addEntry(1, {});
    addEntry(2, {{"QueueTime", QTime(11, 0)}, {"SuccessFlag", true}, {"NbrTries", 1}});
    addEntry(3, {{"QueueTime", QTime(12, 0)}, {"CancelFlag", true}});
    openWindow();
    m_window->resize(1100, 760);
    QVERIFY(locate(HR::ContactJones));
    m_window->AfterScroll();
    QVERIFY(TestSupport::grabToPng(*m_window, "contacts-master"));
    QVERIFY(m_window->showPage(1));
    // The queue's grid follows the entries from the page's first showing on.
    const auto *grid = m_window->findChild<Toolkit::DataGrid *>(QStringLiteral("gridEmails"));
    QVERIFY(grid);
    QCOMPARE(grid->model()->rowCount(), 3);
    QVERIFY(TestSupport::grabToPng(*m_window, "contacts-emails"));
    TFContactDialog dialog(&m_fixture->common());
    dialog.surnameBox()->setText("Wilson");
    dialog.firstNameBox()->setText("Kate");
    dialog.show();
    QVERIFY(TestSupport::grabToPng(dialog, "contacts-new-contact"));
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestContacts)
#include "tst_contacts.moc"
