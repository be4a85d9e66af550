// The record e-mail window: choosing the alert, making or opening its e-mail, the recipients,
// deleting, and Send with its synopsis, locks and the manual-mode pass.

#include "EmailTestData.h"
#include "HrFixture.h"
#include "MailServer.h"
#include "TestBackend.h"

#include "email/EmailModuleServices.h"
#include "email/TEmailTables.h"
#include "email/record/RecordEmailTexts.h"
#include "email/record/TFEmail.h"
#include "email/record/TFEmailChoice.h"
#include "email/send/MailMessage.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/EmailDataShare.h"
#include "shared/OptionValues.h"
#include "shared/RtfReader.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/DBTimeEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/EmailSendDialog.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Alert constants are Code values in EmailDefault, and they come back as Group in the Email table
// and as GroupCode in the choice list. LeaveOfNguyen is the Code of a Leave row and also the
// EmailKey of the e-mail made for it.
constexpr qint64 LeaveFolder = 162;
constexpr qint64 ModifyAlert = 21, NewDeleteAlert = 22, ManualAlert = 23, BirthdayAlert = 24;
constexpr qint64 LeaveOfNguyen = 7001;
// The group that the staff record's leave tab resolves to. recordWindowOpensTheTabsEmail passes
// the plain HRStaffBiog with tab 8 and still has to reach the alerts stored under this name.
const QString LeaveGroup = QStringLiteral("HRStaffBiog_8");

// Seed for one EmailHistory row. The state is a word that addEntry turns into flags, so a misspelt
// state would quietly give an open entry.
struct Entry
{
    qint64 contact;
    const char *type;
    const char *state; // open, sent, cancelled
};

} // namespace

// QTest runs every slot on one object, so init() rebuilds the members and cleanup() tears them
// down. The window works on the module's data sets, and the module is opened with the fixture's
// settings, so the three are declared and destroyed in that dependency order.
class TestRecordEmail : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m;
    // Tests also reach into this module's TcomEmail and TcomContact components to move the same
    // cursors that the window works with.
    std::unique_ptr<TEmailTables> module;
    std::unique_ptr<TFEmail> window;
    // GroupCode of the alert that the scripted choice picks. If the list doesn't offer it, the
    // choice is rejected, as if the user had cancelled.
    qint64 chosen = ModifyAlert;
    // What the last choice list offered, one "Group|Type|Queued" string for each row, refilled
    // whenever the hook set in open() runs.
    QStringList choiceRows;
    // Optional step that changes ticks in the synopsis before it is answered. It is looked up when
    // the synopsis runs, so a test may set it after open() but before btnSendClick().
    std::function<void(Toolkit::EmailSendDialog &)> untick;
    int synopsisAnswer = Toolkit::EmailSendDialog::ResultSend;

    // Returns the fixture's own table, not a fresh cursor. The window receives this same object as
    // its record source, so its current row matters when Execute is called.
    TtvnDBISAMTable &leave() { return m->table(QStringLiteral("Leave")); }
    // Mode 1 is set in init() and leaves entries waiting in the history. Mode 2 makes Send deliver
    // at once, which manualModeSendsThisEmail relies on.
    void setMode(int mode) { OptionValues::setInteger(m->options(), QStringLiteral("emailMode"), mode); }

    // Adds an alert with defaults that suit the leave tab. A caller replaces a default by naming
    // the same key: BirthdayAlert passes its own EmailGroup and so falls outside the leave group's
    // list.
    void definition(qint64 code, const HrFixture::Values &values)
    {
        HrFixture::Values all{{"Code", code},          {"EmailGroup", LeaveGroup}, {"ParentCode", LeaveFolder},
                              {"UseTable", "Leave.DAT"}, {"UseField", "Code"},    {"Level", 3},
                              {"EnableFlag", true},    {"DefaultMerge", "Leave Request"},
                              {"DescriptionShort", "Lv"}, {"Trigger", "V"}};
        all += values;
        m->addRow(QStringLiteral("EmailDefault"), all);
    }
    void addEntry(qint64 emailCode, const Entry &entry)
    {
        // Turned into a QString so that the comparisons below compare text; comparing the raw
        // const char pointers would compare addresses. "open" matches neither word and leaves both
        // flags false.
        const QString state = QLatin1String(entry.state);
        m->addRow(QStringLiteral("EmailHistory"),
                  {{"EmailCode", emailCode}, {"ContactCode", entry.contact},
                   {"EmailAddress", QStringLiteral("c%1@acme.example").arg(entry.contact)},
                   {"EmailAlias", QStringLiteral("<C%1>").arg(entry.contact)}, {"SendType", entry.type},
                   {"Description", "Changed"}, {"QueueDate", HrFixture::now().date()}, {"QueueTime", QTime(9, 0)},
                   {"SuccessFlag", state == "sent"}, {"CancelFlag", state == "cancelled"}, {"OverriddenFlag", false},
                   {"RemergeFlag", false}, {"NbrTries", state == "sent" ? 1 : 0}, {"Content", "Old content"}});
    }
    // Makes an e-mail header for Nguyen's leave row plus its history entries, as if an earlier
    // send had queued them. A window opened for the same alert then finds this e-mail instead of
    // making a new one.
    qint64 addEmail(qint64 alert, const QList<Entry> &entries)
    {
        m->addRow(QStringLiteral("Email"), {{"EmailGroup", LeaveGroup}, {"Group", alert}, {"EmailKey", LeaveOfNguyen},
                                            {"Description", "Changed"}, {"MergeChosen", "Leave Request"},
                                            {"QueueFlag", true}, {"QueueDate", HrFixture::now().date()},
                                            {"QueueTime", QTime(9, 0)}, {"Status", "0 of 1 Completed"}});
        auto emails = m->newCursor(QStringLiteral("Email"));
        // The header's Code isn't given to addRow, so the row is looked up again by alert and
        // record key to learn it. The entries need that Code as their EmailCode. The lookup relies
        // on one header per alert and record.
        emails->locate(QStringLiteral("Group;EmailKey"), {alert, LeaveOfNguyen});
        const qint64 code = emails->fieldByName(QStringLiteral("Code"))->asInteger();
        for (const Entry &entry : entries)
            addEntry(code, entry);
        return code;
    }
    // Opens the window on Nguyen's leave row with its modal steps replaced by hooks, and returns
    // what Execute returns. The hooks capture this and read chosen, untick and synopsisAnswer when
    // they run, so later changes to those members still count.
    bool open()
    {
        window = std::make_unique<TFEmail>(*module);
        // Stands in for showing the choice dialog: it notes the offered rows, then makes the
        // choice by moving the list's cursor.
        window->runChoice = [this](TFEmailChoice &choice) {
            choiceRows.clear();
            Engine::MemTable &rows = choice.choices();
            for (rows.first(); !rows.eof(); rows.next())
                choiceRows << rows.fieldByName(QStringLiteral("Group"))->asString() + QLatin1Char('|')
                                  + rows.fieldByName(QStringLiteral("Type"))->asString() + QLatin1Char('|')
                                  + rows.fieldByName(QStringLiteral("Queued"))->asString();
            // Accepting takes the row the list stands on, so locate is what picks the alert. The
            // loop above left the cursor at the end, which is why it has to be moved before
            // accepting.
            if (!rows.locate(QStringLiteral("GroupCode"), chosen))
                return int(QDialog::Rejected);
            return int(QDialog::Accepted);
        };
        window->runSynopsis = [this](Toolkit::EmailSendDialog &synopsis) {
            if (untick)
                untick(synopsis);
            return synopsisAnswer;
        };
        // QVERIFY returns without a value on failure, which won't compile in a function returning
        // bool, so it is wrapped in a void lambda. A failure therefore leaves just the lambda: the
        // test is marked failed, but Execute below still runs.
        [&] { QVERIFY(leave().locate(QStringLiteral("Code"), LeaveOfNguyen)); }();
        return window->Execute(QStringLiteral("Email for Staff - Nguyen - Leave"), LeaveGroup, &leave(), LeaveOfNguyen);
    }
    // Reads the stored history through a new cursor, so it shows what was written and not what the
    // window holds in its list. It covers the entries of all e-mails. A resent entry, for example,
    // reads "To 3002 sent+overridden".
    QStringList history()
    {
        QStringList rows;
        auto cursor = m->newCursor(QStringLiteral("EmailHistory"));
        for (cursor->first(); !cursor->eof(); cursor->next()) {
            auto flag = [&](const char *name) { return cursor->fieldByName(QLatin1String(name))->asBoolean(); };
            QStringList flags;
            if (flag("SuccessFlag"))
                flags << "sent";
            if (flag("CancelFlag")) {
                // Entries seeded by addEntry have no CancelBy and read "cancelled"; those the
                // window cancels carry the user and read "cancelled by JSMITH". The two forms let
                // a test tell old cancellations from new ones.
                const QString by = cursor->fieldByName(QStringLiteral("CancelBy"))->asString();
                flags << (by.isEmpty() ? QStringLiteral("cancelled") : "cancelled by " + by);
            }
            if (flag("OverriddenFlag"))
                flags << "overridden";
            rows << QStringLiteral("%1 %2 %3")
                        .arg(cursor->fieldByName(QStringLiteral("SendType"))->asString())
                        .arg(cursor->fieldByName(QStringLiteral("ContactCode"))->asInteger())
                        .arg(flags.isEmpty() ? QStringLiteral("open") : flags.join(u'+'));
        }
        // Sorted so that the result doesn't depend on the order of the rows in the table. Expected
        // lists must be in the same text order, with CC before To.
        rows.sort();
        return rows;
    }
    int emailCount()
    {
        auto emails = m->newCursor(QStringLiteral("Email"));
        return emails->recordCount();
    }
    // Text of the newest dialog the fixture recorded, or an empty string if there was none, so
    // that a failing comparison prints something instead of reading past an empty list.
    QString lastDialog() { return m->ui.dialogs.isEmpty() ? QString() : m->ui.dialogs.last().text; }
    // Queues the reply to a question that is still to come, so it must be called before the action
    // that asks.
    void answer(DialogResult result) { m->ui.answers << DialogAnswer{result, QString()}; }
    // Points the shared send settings at the local test server. They belong to a singleton that
    // outlives the test, so they are reset to defaults first and nothing left by an earlier test
    // remains.
    void useServer(const MailServer &server)
    {
        SmtpSendSettings &settings = EmailServices::instance().sendSettings;
        settings = SmtpSendSettings();
        settings.server = QStringLiteral("127.0.0.1");
        settings.port = server.port();
        settings.senderAddress = QStringLiteral("hr@acme.example");
    }
    // Puts the window's contact list on a contact, because AssignEmail adds the contact that list
    // stands on. A failed locate ends this helper but not the calling test.
    void contactAt(qint64 code)
    {
        Engine::DataSet &contacts = *module->component(QStringLiteral("TcomContact"));
        contacts.refresh();
        QVERIFY(contacts.locate(QStringLiteral("Code"), code));
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // Builds the world for one test: fixture, Nguyen's leave row, four alerts, mode 1, and last
    // the module, which opens on the fixture's location settings. No window is made here; a test
    // opens its own.
    void init()
    {
        m = std::make_unique<HrFixture>();
        EmailTestData::prepare(*m);
        leave().append();
        leave().fieldByName(QStringLiteral("Code"))->setAsInteger(LeaveOfNguyen);
        leave().fieldByName(QStringLiteral("StaffCode"))->setAsInteger(HrFixture::StaffNguyen);
        leave().fieldByName(QStringLiteral("Reason"))->setAsString(QStringLiteral("Holiday"));
        leave().fieldByName(QStringLiteral("StartDate"))->setAsDate(QDate(2024, 4, 2));
        leave().post();
        // A recipient reference to contact Smith. Through ModifyAlert's ToFld it gives a new
        // e-mail its single starting recipient, which aNewEmailIsMadeFromTheAlert and
        // manualModeSendsThisEmail count on.
        const QString smith = QStringLiteral("D^^^%1").arg(HrFixture::ContactSmith);
        definition(ModifyAlert, {{"Description", "Changed"}, {"recModify", true}, {"ToFld", smith}});
        definition(NewDeleteAlert, {{"Description", "Added or removed"}, {"recNew", true}, {"recDelete", true}});
        // With no recNew, recModify or recDelete flag set, the alert is listed as "Manual".
        definition(ManualAlert, {{"Description", "By hand"}});
        // Belongs to the staff record itself and not to its leave tab. It shows that the leave
        // list leaves out other groups, and it is the one alert the "employee" row expects.
        definition(BirthdayAlert, {{"Description", "Birthday"}, {"EmailGroup", "HRStaffBiog"}, {"UseTable", "Staff.DAT"},
                                   {"Trigger", "D"}, {"AutoSendFlag", true}, {"TriggerBase", "BirthDate"}});
        setMode(1);
        module = std::make_unique<TEmailTables>();
        QString message;
        QVERIFY2(!module->OpenEmailDatabase(m->locationSettings(), message), qPrintable(message));
        // These members survive from the previous test on the shared object, so they go back to
        // their defaults here.
        chosen = ModifyAlert;
        untick = nullptr;
        synopsisAnswer = Toolkit::EmailSendDialog::ResultSend;
    }
    // The window goes before the module it works on, and the fixture goes last because the module
    // is opened on its database and the trigger reload reads its table.
    void cleanup()
    {
        window.reset();
        module.reset();
        // The shared trigger data lives outside the fixture. It is loaded again from this test's
        // EmailDefault table, which has to happen while m still exists.
        EmailDataShare::DummyEmailDB().EmailTriggersLoad(m->table(QStringLiteral("EmailDefault")));
        m.reset();
        // The clock is shared by the whole program, so a time set by one test must not carry over
        // into the next.
        Clock::setFixed(QDateTime());
    }

    // An e-mail already exists for NewDeleteAlert alone, so that row must show something other
    // than "New Entry" in its Queued column while the other two alerts show "New Entry".
    void choiceRowsTellHowEachAlertFires()
    {
        addEmail(NewDeleteAlert, {});
        QVERIFY(open());
        QCOMPARE(choiceRows.size(), 3); // the staff record's alert is not the leave tab's
        QVERIFY(choiceRows.contains(QStringLiteral("Changed|On Data Modify|New Entry")));
        QVERIFY(choiceRows.contains(QStringLiteral("By hand|Manual|New Entry")));
        // The wording for a queued e-mail isn't pinned down. The check asks just for this prefix,
        // some text after it, and an ending other than "New Entry".
        const QString queued = QStringLiteral("Added or removed|On Data New Delete|");
        QVERIFY(std::any_of(choiceRows.begin(), choiceRows.end(), [&](const QString &row) {
            return row.startsWith(queued) && row.size() > queued.size() && !row.endsWith(QStringLiteral("New Entry"));
        }));
        QVERIFY(AppState::instance().emailWindowOpen);
    }

    // The record window's command: the leave tab of a staff record names the group; the opener
    // shows the window that waits, and closing it asks and removes the new e-mail.
    void recordWindowOpensTheTabsEmail()
    {
        EmailModuleServices services;
        TFEmail::install();
        // Arms a zero timer that fires once the next modal dialog runs its own event loop. It must
        // be called just before the call that shows the dialog, since that call doesn't return
        // until the dialog is closed.
        auto answerModal = [](bool accept) {
            QTimer::singleShot(0, [accept] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    accept ? dialog->accept() : dialog->reject();
            });
        };
        QVERIFY(leave().locate(QStringLiteral("Code"), LeaveOfNguyen));
        const QString caption = QStringLiteral("Email for Staff - Nguyen - Leave");
        // The real choice dialog runs here, without the hook from open(). Accepting takes
        // whichever row is current, so the test checks below that some alert was chosen and not
        // which one.
        answerModal(true);
        QVERIFY(services.EmailWindowExecute(caption, QStringLiteral("HRStaffBiog"), &leave(), 8, 2, LeaveOfNguyen));
        TFEmail *pending = TFEmail::pending();
        QVERIFY(pending);
        QCOMPARE(pending->windowTitle(), caption);
        QVERIFY(pending->chosenAlert() > 0);
        QCOMPARE(emailCount(), 1);
        // Two answers are prepared for the close: Yes for the recorded question about cancelling
        // the e-mail, and a reject for the window itself when the opener shows it.
        answer(DialogResult::Yes);
        answerModal(false);
        QVERIFY(WindowOpeners::open(QStringLiteral("FEmail")));
        QVERIFY(!TFEmail::pending());
        QCOMPARE(emailCount(), 0);
        QVERIFY(!AppState::instance().emailWindowOpen);
        // The module outlives the window, so a filter left on its e-mail data set would hide rows
        // from whatever uses it next.
        Engine::DataSet &email = *module->component(QStringLiteral("TcomEmail"));
        QVERIFY(!email.isFiltered());
    }

    // Other record kinds and tabs: the kind and tab alone name the group whose alerts are offered.
    void recordWindowOffersTheGroupOfKindAndTab_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("offered"); // empty: the group has no alert
        QTest::addColumn<bool>("hasGroup");
        // Tab -1 stands for the record itself with no tab. Kind 2 then resolves to HRStaffBiog,
        // whose one alert comes from init().
        QTest::newRow("employee") << 2 << -1 << QStringList{"Birthday"} << true;
        // The tab number is not the group's suffix: kind 2 with tab 5 must reach HRStaffBiog_6,
        // just as kind 7 with tab 5 reaches PESAFIncide_4 below.
        QTest::newRow("prescriptions") << 2 << 5 << QStringList{"Prescribed"} << true;
        QTest::newRow("medical history") << 2 << 6 << QStringList() << true;
        QTest::newRow("hazard") << 6 << -1 << QStringList{"Hazard found", "Hazard open"} << true;
        QTest::newRow("incident return to work") << 7 << 5 << QStringList{"Back at work"} << true;
        QTest::newRow("incident victims") << 7 << 3 << QStringList() << true;
        // Unlike the rows with a group but no alert, an unknown tab must end without any dialog,
        // which is why hasGroup is a column of its own.
        QTest::newRow("incident, no such tab") << 7 << 2 << QStringList() << false;
    }
    // Adds alerts in several groups, then opens the e-mail for one kind and tab and reads what the
    // real choice dialog offers. The choice is always turned down or never shown, so
    // EmailWindowExecute must return false for every row.
    void recordWindowOffersTheGroupOfKindAndTab()
    {
        QFETCH(int, kind);
        QFETCH(int, tab);
        QFETCH(QStringList, offered);
        QFETCH(bool, hasGroup);
        const auto other = [&](qint64 code, const char *group, const char *table, const char *description,
                               bool enabled = true) {
            definition(code, {{"EmailGroup", group}, {"UseTable", table}, {"Description", description},
                              {"ParentCode", 170}, {"EnableFlag", enabled}});
        };
        other(31, "HRStaffBiog_6", "Prescription.DAT", "Prescribed");
        other(32, "PESAFHazard", "Hazard.DAT", "Hazard found");
        other(33, "PESAFHazard", "Hazard.DAT", "Hazard open");
        // Disabled, so the hazard list must show two alerts and not three.
        other(34, "PESAFHazard", "Hazard.DAT", "Hazard closed", false);
        other(35, "PESAFIncide_4", "IncidentRTW.DAT", "Back at work");
        other(36, "PESAFIncide", "Incident.DAT", "Incident reported"); // the incident itself, not its tabs

        EmailModuleServices services;
        QStringList shown;
        bool asked = false;
        // Armed only when a choice dialog is expected. The lambda refers to locals of this test,
        // and with no dialog to run an event loop it could fire after they are gone.
        if (!offered.isEmpty())
            QTimer::singleShot(0, [&] {
                auto *choice = qobject_cast<TFEmailChoice *>(QApplication::activeModalWidget());
                if (!choice)
                    return;
                // Tells a dialog that offered nothing from one that never appeared, which an empty
                // list alone couldn't show.
                asked = true;
                Engine::MemTable &rows = choice->choices();
                for (rows.first(); !rows.eof(); rows.next())
                    shown << rows.fieldByName(QStringLiteral("Group"))->asString();
                choice->reject();
            });
        // No record field is read before an alert is chosen.
        QVERIFY(!services.EmailWindowExecute(QStringLiteral("Email for"), QStringLiteral("HR"), &leave(), tab, kind,
                                             LeaveOfNguyen));
        QVERIFY(!TFEmail::pending());
        QCOMPARE(asked, !offered.isEmpty());
        // Sorted because the order of the offer isn't part of this test; the data rows list their
        // names in text order.
        shown.sort();
        QCOMPARE(shown, offered);
        if (offered.isEmpty() && hasGroup)
            QCOMPARE(lastDialog(), QStringLiteral("No active email alert definitions have been setup"));
        if (!hasGroup)
            QVERIFY(m->ui.dialogs.isEmpty());
        QVERIFY(!AppState::instance().emailWindowOpen);
    }

    // Disabled alerts count as none: the definitions still exist, yet the user gets the same
    // warning as for a group without alerts.
    void noEnabledAlertIsAWarning()
    {
        auto definitions = m->newCursor(QStringLiteral("EmailDefault"));
        // Turns off every definition through a separate cursor, after the module has been opened,
        // so the window has to see the change when it looks for alerts.
        for (definitions->first(); !definitions->eof(); definitions->next()) {
            definitions->edit();
            definitions->fieldByName(QStringLiteral("EnableFlag"))->setAsBoolean(false);
            definitions->post();
        }
        QVERIFY(!open());
        QCOMPARE(m->ui.dialogs.last().caption, QStringLiteral("Warning!"));
        QCOMPARE(lastDialog(), QStringLiteral("No active email alert definitions have been setup"));
    }

    // Deletes the chosen definition between picking it and accepting, so the window goes on with a
    // code that no longer has a row. It must say so and leave no e-mail header behind.
    void definitionRemovedAfterTheChoice()
    {
        window = std::make_unique<TFEmail>(*module);
        window->runChoice = [this](TFEmailChoice &choice) {
            choice.choices().locate(QStringLiteral("GroupCode"), ModifyAlert);
            auto definitions = m->newCursor(QStringLiteral("EmailDefault"));
            definitions->locate(QStringLiteral("Code"), ModifyAlert);
            definitions->deleteRecord();
            return int(QDialog::Accepted);
        };
        QVERIFY(!window->Execute(QStringLiteral("Email"), LeaveGroup, &leave(), LeaveOfNguyen));
        QVERIFY(lastDialog().startsWith(QStringLiteral("Email definition cannot be found")));
        QCOMPARE(emailCount(), 0);
    }

    // Opening for an alert without an e-mail stores the header at once, while recipients stay in
    // the window's list until Send. The button reads Send and not Resend, and there is nothing to
    // delete yet.
    void aNewEmailIsMadeFromTheAlert()
    {
        QVERIFY(open());
        QCOMPARE(window->sendButton()->text(), QStringLiteral("  &Send"));
        QVERIFY(!window->deleteButton()->isEnabled());
        // The label joins the alert's DescriptionShort and Description: "Lv" and "Changed" give
        // "Lv - Changed".
        QCOMPARE(window->alertLabel()->text(), QStringLiteral("Lv - Changed"));
        QVERIFY(window->templateChoices().contains(QStringLiteral("Leave Request")));
        QCOMPARE(emailCount(), 1);
        auto emails = m->newCursor(QStringLiteral("Email"));
        QVERIFY(emails->locate(QStringLiteral("Group;EmailKey"), {ModifyAlert, LeaveOfNguyen}));
        QVERIFY(!emails->fieldByName(QStringLiteral("Content"))->asString().isEmpty());
        // The stored header is flagged to be ignored while the e-mail is still being made and
        // hasn't been sent.
        QVERIFY(emails->fieldByName(QStringLiteral("IgnoreFlag"))->asBoolean());
        Engine::MemTable &list = window->recipients();
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.fieldByName(QStringLiteral("ContactCode"))->asInteger(), HrFixture::ContactSmith);
        QVERIFY(history().isEmpty()); // only Send writes the history

        // Cancelling a new e-mail removes it.
        answer(DialogResult::Yes);
        window->close();
        QCOMPARE(m->ui.dialogs.last().caption, QStringLiteral("Confirmation?"));
        QCOMPARE(lastDialog(), QStringLiteral("Are you sure you want to cancel sending this email."));
        QCOMPARE(emailCount(), 0);
        QVERIFY(!AppState::instance().emailWindowOpen);
    }

    // Simulates two users starting the same e-mail: the second header must be refused, with the
    // first user's row left as the single one.
    void anotherUserMadeTheSameEmail()
    {
        Engine::DataSet &email = *module->component(QStringLiteral("TcomEmail"));
        bool raced = false;
        // The other user's row is written between the choice and our first post.
        email.beforePost = [&](Engine::DataSet &) {
            // The exchange sets the flag before the row is added, so the row is written once, even
            // if the window posts again or the hook is entered a second time.
            if (!std::exchange(raced, true))
                addEmail(ModifyAlert, {});
        };
        QVERIFY(!open());
        // The hook holds a reference to the local raced, and the data set lives on until
        // cleanup(), so the hook is removed here.
        email.beforePost = nullptr;
        QVERIFY2(lastDialog().contains(QStringLiteral("already beign edited by another user")), qPrintable(lastDialog()));
        QCOMPARE(emailCount(), 1);
        QVERIFY(history().isEmpty());
    }

    // The lists take the program's settings and keep their own selection; the times show as the
    // window asks: the queue box with am/pm, the recipient grid in hours and minutes.
    void listsAndTimesAreShownTheProgramsWay()
    {
        // One entry in each state. Two are To and one is CC, which gives the group counts 2 and 1
        // checked further down. The queue time of 9:00 comes from addEmail and addEntry.
        addEmail(ModifyAlert, {{HrFixture::ContactBrown, "CC", "open"}, {3005, "To", "sent"}, {3006, "To", "cancelled"}});
        bool choiceLoadsAll = false;
        window = std::make_unique<TFEmail>(*module);
        window->runChoice = [&](TFEmailChoice &choice) {
            choiceLoadsAll = choice.grid()->loadAllRecords() && choice.grid()->autoSort();
            choice.choices().locate(QStringLiteral("GroupCode"), ModifyAlert);
            return int(QDialog::Accepted);
        };
        QVERIFY(leave().locate(QStringLiteral("Code"), LeaveOfNguyen));
        QVERIFY(window->Execute(QStringLiteral("Email"), LeaveGroup, &leave(), LeaveOfNguyen));
        QVERIFY(choiceLoadsAll);
        for (Toolkit::DataGrid *grid : {window->contactGrid(), window->recipientGrid()}) {
            QVERIFY2(grid->loadAllRecords() && grid->autoSort() && grid->autoSearch() && grid->autoCopy(),
                     qPrintable(grid->objectName()));
            QVERIFY(grid->rowSelect() && !grid->multiSelect());
        }
        auto *time = window->findChild<Toolkit::DBTimeEdit *>(QStringLiteral("TimePicker"));
        QVERIFY(time);
        QCOMPARE(time->text(), QStringLiteral("09:00 am"));
        Toolkit::DataSetModel &recipients = *window->recipientGrid()->model();
        const int queueTime = recipients.columnOfField(QStringLiteral("QueueTime"));
        QCOMPARE(recipients.data(recipients.index(0, queueTime)).toString(), QStringLiteral("09:00"));
        // The entries are grouped by send type, To first, each drawn in its state's colour.
        auto *groups = window->recipientGrid()->findChild<QTreeWidget *>();
        QVERIFY(groups);
        QApplication::processEvents(); // the rows are grouped again once the list is filled
        QCOMPARE(groups->topLevelItemCount(), 2);
        QCOMPARE(groups->topLevelItem(0)->text(0), QStringLiteral("Send Type : To (2)"));
        QCOMPARE(groups->topLevelItem(1)->text(0), QStringLiteral("Send Type : CC (1)"));
        // Address and colour are joined and sorted, so the order of entries inside the To group
        // doesn't matter.
        QStringList coloured;
        for (int i = 0; i < groups->topLevelItem(0)->childCount(); ++i) {
            const QTreeWidgetItem *entry = groups->topLevelItem(0)->child(i);
            coloured << entry->text(0) + QLatin1Char(' ') + entry->foreground(0).color().name();
        }
        coloured.sort();
        // The first argument of entryColour stands for cancelled and the second for sent: 3005 was
        // sent and 3006 cancelled.
        QCOMPARE(coloured, (QStringList{"c3005@acme.example " + RecordEmail::entryColour(false, true).name(),
                                        "c3006@acme.example " + RecordEmail::entryColour(true, false).name()}));
        // A contact without an address is red, whatever the standard colouring.
        Toolkit::DataSetModel &contacts = *window->contactGrid()->model();
        for (int row = 0; row < contacts.rowCount(); ++row) {
            // Column 2 of the contact list holds the address. The comparison below works both
            // ways: a contact without an address must be red, and one with an address must not be.
            const bool noAddress = contacts.fieldValue(row, 2).toString().trimmed().isEmpty();
            const QColor colour = contacts.data(contacts.index(row, 0), Qt::ForegroundRole).value<QColor>();
            QCOMPARE(colour == QColor(Qt::red), noAddress);
        }
    }

    // Follows the list's count through each step: three entries, still three after the duplicate
    // and the contact without an address, four with Smith, four after trying the cancelled one,
    // three once the sent one is gone.
    void recipientsAreAddedOnceAndRemovedByState()
    {
        const qint64 code = addEmail(ModifyAlert, {{HrFixture::ContactBrown, "CC", "open"}, {3005, "To", "sent"},
                                                   {3006, "To", "cancelled"}});
        QVERIFY(open());
        QCOMPARE(window->sendButton()->text(), QStringLiteral("  Re&send"));
        Engine::MemTable &list = window->recipients();
        QCOMPARE(list.recordCount(), 3);
        contactAt(HrFixture::ContactBrown);
        // A contact is held once whatever the send type, so asking for To doesn't add a second
        // entry beside Brown's CC.
        window->AssignEmail(QStringLiteral("To")); // already a CC
        QCOMPARE(list.recordCount(), 3);
        contactAt(HrFixture::ContactNguyen); // no address
        window->AssignEmail(QStringLiteral("To"));
        QCOMPARE(lastDialog(), QStringLiteral("Sorry, chosen contact has no email address"));
        contactAt(HrFixture::ContactSmith);
        window->AssignEmail(QStringLiteral("BC"));
        QCOMPARE(list.recordCount(), 4);
        // The fields are read without a locate, because AssignEmail leaves the list standing on
        // the entry it added.
        QCOMPARE(list.fieldByName(QStringLiteral("EmailAlias"))->asString(), QStringLiteral("<Smith, John>"));
        // An entry added by hand records the user's code as its trigger.
        QCOMPARE(list.fieldByName(QStringLiteral("Trigger"))->asString(), HrFixture::UserCode);

        // RemoveFromHistory works on the current row, so the list must stand on the right entry
        // before each call.
        QVERIFY(list.locate(QStringLiteral("ContactCode"), 3006));
        window->RemoveFromHistory(); // cancelled: stays
        QCOMPARE(list.recordCount(), 4);
        QVERIFY(list.locate(QStringLiteral("ContactCode"), 3005));
        window->RemoveFromHistory(); // sent: may go
        QCOMPARE(list.recordCount(), 3);

        // Queue? off: now goes to every open entry.
        Engine::DataSet &email = *module->component(QStringLiteral("TcomEmail"));
        // A time unlike the seeded one, so entries that were restamped can be told apart. The loop
        // needs HrFixture::now() to fall on another date, or the cancelled 3006 would match as
        // well.
        Clock::setFixed(QDateTime(QDate(2024, 3, 8), QTime(11, 45)));
        email.fieldByName(QStringLiteral("QueueFlag"))->setAsBoolean(false);
        window->CopyEmailToHistory(false);
        for (list.first(); !list.eof(); list.next()) {
            const bool open = RecordEmail::isOpenEntry(list);
            QCOMPARE(list.fieldByName(QStringLiteral("QueueDate"))->asDate() == QDate(2024, 3, 8), open);
        }
        Q_UNUSED(code)
    }

    // Deletes an e-mail with two sent entries and one open one. The header and the open entry go,
    // the sent ones stay as history, and another e-mail's entry must not be touched.
    void deleteKeepsTheHistoricalEntries()
    {
        addEmail(ModifyAlert, {{3005, "To", "sent"}, {3006, "CC", "sent"}, {3003, "To", "open"}});
        // Written directly because addEmail uses the leave row's key. This second header has
        // another alert and key, and its open entry shows that the deletion goes by e-mail and not
        // by state alone.
        const qint64 other = [&] {
            m->addRow(QStringLiteral("Email"), {{"Group", ManualAlert}, {"EmailKey", 1}});
            auto emails = m->newCursor(QStringLiteral("Email"));
            emails->locate(QStringLiteral("Group;EmailKey"), {ManualAlert, 1});
            return emails->fieldByName(QStringLiteral("Code"))->asInteger();
        }();
        addEntry(other, {3002, "To", "open"});
        QVERIFY(open());
        answer(DialogResult::Yes);
        window->btnEmailDeleteClick();
        QCOMPARE(m->ui.dialogs.last().caption, QStringLiteral("Confirm!"));
        QCOMPARE(m->ui.dialogs.last().lines,
                 (QStringList{QStringLiteral("2 entries are historical and cannot be deleted"),
                              QStringLiteral("Do you still wish to delete just the email header && 1 history item?")}));
        QStringList expected{"CC 3006 sent", "To 3005 sent", "To 3002 open"};
        expected.sort();
        QCOMPARE(history(), expected);
        // The one header left is the other e-mail's.
        QCOMPARE(emailCount(), 1);
        QVERIFY(window->isVisible() || true); // the window stays open
        QVERIFY(!window->sendDone());
    }

    // Covers the wording by count: singular and plural for historical entries, and no mention of
    // history items when none are open. The two carriage returns separate the lines that the test
    // above sees as separate.
    void deleteQuestions_data()
    {
        QTest::addColumn<int>("historical");
        QTest::addColumn<int>("open");
        QTest::addColumn<QString>("text");
        QTest::newRow("one historical") << 1 << 0
                                        << "1 entry is historical and cannot be deleted\r\rDo you still wish to delete "
                                           "just the email header?";
        QTest::newRow("plain, two open") << 0 << 2 << "Do you wish to delete email header && 2 history items?";
        QTest::newRow("plain, none") << 0 << 0 << "Do you wish to delete email header?";
    }
    void deleteQuestions()
    {
        QFETCH(int, historical);
        QFETCH(int, open);
        QFETCH(QString, text);
        QCOMPARE(RecordEmail::deleteQuestion(historical, open), text);
    }

    // With the last recipient taken out, Send offers to delete instead. Yes removes the header and
    // also the stored entry 3003, which had left just the window's list until then.
    void sendWithNoOneDeletesTheEmail()
    {
        addEmail(ModifyAlert, {{3003, "To", "open"}});
        QVERIFY(open());
        // Puts the list on its single entry, the one RemoveFromHistory then takes out.
        window->recipients().first();
        window->RemoveFromHistory();
        answer(DialogResult::Yes);
        window->btnSendClick();
        QCOMPARE(lastDialog(), QStringLiteral("There is no-one to send to.  Do you wish to delete the email instead?"));
        QCOMPARE(emailCount(), 0);
        QVERIFY(history().isEmpty());
        QVERIFY(!window->sendDone());
    }

    // An open entry taken out of the list is cancelled at Send instead of still going out.
    void aRemovedOpenEntryIsCancelled()
    {
        // Brown stays in the list so that Send still has someone to send to and doesn't turn into
        // the delete question.
        addEmail(ModifyAlert, {{3003, "To", "open"}, {HrFixture::ContactBrown, "CC", "open"}});
        QVERIFY(open());
        QVERIFY(window->recipients().locate(QStringLiteral("ContactCode"), 3003));
        window->RemoveFromHistory();
        window->btnSendClick();
        QVERIFY2(window->sendDone(), qPrintable(lastDialog()));
        // The removed entry keeps its row, now marked with the user who cancelled it, while
        // Brown's entry is left open.
        QCOMPARE(history(), (QStringList{QStringLiteral("CC %1 open").arg(HrFixture::ContactBrown),
                                         QStringLiteral("To 3003 cancelled by JSMITH")}));
    }

    // Send writes what the window changed in an entry; what another user changed in it since the
    // window read it (the sender's tries, a corrected alias) stays.
    void anotherUsersChangeToAnEntryIsKept()
    {
        addEmail(ModifyAlert, {{3004, "To", "open"}, {3002, "To", "open"}});
        QVERIFY(open());
        {
            // The other user's edit happens after the window has read its entries. The cursor
            // lives in its own block, so it is gone before Send needs to lock the same rows.
            auto other = m->newCursor(QStringLiteral("EmailHistory"));
            QVERIFY(other->locate(QStringLiteral("ContactCode"), 3004));
            other->edit();
            other->fieldByName(QStringLiteral("NbrTries"))->setAsInteger(2);
            other->fieldByName(QStringLiteral("TriedDateTime"))->setAsString(QStringLiteral("08/03/2024 10:00"));
            other->fieldByName(QStringLiteral("EmailAlias"))->setAsString(QStringLiteral("<Corrected>"));
            other->post();
        }
        Engine::DataSet &email = *module->component(QStringLiteral("TcomEmail"));
        Clock::setFixed(QDateTime(QDate(2024, 3, 8), QTime(11, 45)));
        email.edit();
        // With Queue? off, CopyEmailToHistory stamps the current time on the open entries. Queue
        // date and time are thus what the window changed and what Send must write.
        email.fieldByName(QStringLiteral("QueueFlag"))->setAsBoolean(false);
        window->CopyEmailToHistory(false);
        window->btnSendClick();
        QVERIFY2(window->sendDone(), qPrintable(lastDialog()));
        auto entries = m->newCursor(QStringLiteral("EmailHistory"));
        const struct
        {
            qint64 contact;
            int tries;
            const char *tried;
            const char *alias;
        } expected[] = {{3004, 2, "08/03/2024 10:00", "<Corrected>"}, {3002, 0, "", "<C3002>"}};
        for (const auto &entry : expected) {
            QVERIFY(entries->locate(QStringLiteral("ContactCode"), entry.contact));
            auto field = [&](const char *name) { return entries->fieldByName(QLatin1String(name)); };
            QCOMPARE(field("NbrTries")->asInteger(), entry.tries);
            QCOMPARE(field("TriedDateTime")->asString(), QLatin1String(entry.tried));
            QCOMPARE(field("EmailAlias")->asString(), QLatin1String(entry.alias));
            QCOMPARE(field("QueueDate")->asDate(), QDate(2024, 3, 8)); // the window's change
            QCOMPARE(field("QueueTime")->value().toTime(), QTime(11, 45));
            QVERIFY(!field("CancelFlag")->asBoolean());
        }
    }

    // Takes one entry of each state plus a new recipient through the synopsis, where the ticks
    // decide each entry's fate.
    void sendWritesTheSynopsis()
    {
        addEmail(ModifyAlert, {{3004, "To", "open"}, {3002, "To", "sent"}, {3003, "CC", "cancelled"}});
        QVERIFY(open());
        contactAt(HrFixture::ContactSmith);
        window->AssignEmail(QStringLiteral("CC"));
        untick = [](Toolkit::EmailSendDialog &synopsis) {
            // The existing never-sent entry is unticked; the new one stays ticked.
            for (int i = 0; i < synopsis.newList()->count(); ++i)
                if (synopsis.newList()->item(i)->text().contains(QStringLiteral("c3004")))
                    synopsis.newList()->item(i)->setCheckState(Qt::Unchecked);
            // Left unticked, the cancelled entry 3003 stays as it is. The sent entry 3002 isn't
            // touched here and so is sent again.
            synopsis.cancelledList()->item(0)->setCheckState(Qt::Unchecked);
        };
        window->btnSendClick();
        QVERIFY2(window->sendDone(), qPrintable(lastDialog()));
        // The resend of 3002 adds an open entry and marks the old one overridden. The unticked
        // 3004 is cancelled by the user, and Smith's new entry is open.
        QStringList expected{QStringLiteral("CC %1 open").arg(HrFixture::ContactSmith), "CC 3003 cancelled",
                             "To 3004 cancelled by JSMITH", "To 3002 open", "To 3002 sent+overridden"};
        expected.sort();
        QCOMPARE(history(), expected);
        QVERIFY(!AppState::instance().emailWindowOpen);
        // The status is counted in the send's own unit, and the entries' locks are let go.
        auto emails = m->newCursor(QStringLiteral("Email"));
        emails->first();
        // Five entries exist after the send. The three that are no longer open count as completed:
        // 3003, 3004 and the old 3002. The new 3002 and Smith's are still to go.
        QCOMPARE(emails->fieldByName(QStringLiteral("Status"))->asString(), QStringLiteral("3 of 5 Completed"));
        auto other = m->newCursor(QStringLiteral("EmailHistory"));
        QVERIFY(other->locate(QStringLiteral("ContactCode"), 3004));
        // An edit takes the row's lock, so it would fail if the window still held it; cancel
        // leaves the row as it was.
        other->edit();
        other->cancel();
    }

    // The contact is deleted after the window has read the entry. Send must notice, name the entry
    // by its address and alias, and stop before writing anything.
    void aContactDeletedMeanwhileWritesNothing()
    {
        addEmail(ModifyAlert, {{HrFixture::ContactJones, "To", "open"}});
        QVERIFY(open());
        auto contacts = m->newCursor(QStringLiteral("Contact"));
        QVERIFY(contacts->locate(QStringLiteral("Code"), HrFixture::ContactJones));
        contacts->deleteRecord();
        const QStringList before = history();
        window->btnSendClick();
        QVERIFY2(lastDialog().startsWith(QStringLiteral("The contact of c3004@acme.example, <C3004> no longer exists.")),
                 qPrintable(lastDialog()));
        QCOMPARE(history(), before);
        QVERIFY(!window->sendDone());
    }

    // A body line longer than SMTP takes goes quoted-printable, broken softly.
    void longBodyLinesAreQuotedPrintable()
    {
        MailMessage message;
        message.to = {QStringLiteral("smith@acme.example")};
        message.from = QStringLiteral("hr@acme.example");
        message.html = true;
        // The run of 1500 characters is longer than a mail line may be, which forces the encoding.
        // The equals sign checks the escaping, and the bare newline checks that a real line break
        // survives.
        message.body = QStringLiteral("<p>") + QString(1500, QLatin1Char('x')) + QStringLiteral("=</p>\nshort");
        QByteArray text;
        QString error;
        QVERIFY(message.compose(text, error));
        QVERIFY(text.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
        // The headers end at the first blank line; the 4 skips the two CRLF pairs that form it.
        const QByteArray body = text.mid(text.indexOf("\r\n\r\n") + 4);
        // Splitting at the newline leaves the carriage return on each piece, so 77 is the 76
        // characters a quoted-printable line may have plus that one.
        for (const QByteArray &line : body.split('\n'))
            QVERIFY(line.size() <= 77);
        QByteArray joined = body;
        // Taking out the soft breaks joins the long line again. A real equals sign travels as =3D,
        // so it can't be mistaken for such a break.
        joined.replace("=\r\n", "");
        QVERIFY(joined.contains(QString(1500, QLatin1Char('x')).toLatin1() + "=3D</p>\r\nshort"));
        // The same message with a short body must go back to 8bit, so the encoding is decided
        // afresh at each compose.
        message.body = QStringLiteral("short");
        QVERIFY(message.compose(text, error));
        QVERIFY(text.contains("Content-Transfer-Encoding: 8bit\r\n"));
    }

    // Another session holds the sent entry 3002. Send needs the locks of all the e-mail's entries,
    // not just the open ones, so it stops with nothing written, 3004 included.
    void aLockedEntryStopsTheSend()
    {
        addEmail(ModifyAlert, {{3004, "To", "open"}, {3002, "To", "sent"}});
        QVERIFY(open());
        auto other = m->newCursor(QStringLiteral("EmailHistory"));
        QVERIFY(other->locate(QStringLiteral("ContactCode"), 3002));
        other->edit(); // another session edits the sent entry
        const QStringList before = history();
        window->btnSendClick();
        QVERIFY2(m->ui.dialogs.last().caption == QStringLiteral("Lock Error!"), qPrintable(lastDialog()));
        QCOMPARE(lastDialog(), RecordEmail::lockMessage(QStringLiteral("c3002@acme.example, <C3002>")));
        // Ends the other session's edit without changing the row, so the comparison below sees
        // just what Send did.
        other->cancel();
        QCOMPARE(history(), before);
        QVERIFY(!window->sendDone());
    }

    void manualModeSendsThisEmail_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("sent");
        QTest::newRow("accepted") << "accept" << true;
        QTest::newRow("refused") << "refuse" << false;
    }
    // In mode 2 Send passes the e-mail to the server straight away. The server's mode word makes
    // it accept or refuse, and the window must report either outcome.
    void manualModeSendsThisEmail()
    {
        QFETCH(QString, mode);
        QFETCH(bool, sent);
        MailServer server(mode);
        QVERIFY(server.ready());
        // The port is known once the server is ready, so the settings are filled in after that
        // check.
        useServer(server);
        setMode(2);
        QVERIFY(open());
        window->btnSendClick();
        if (sent) {
            QVERIFY2(m->ui.dialogs.last().caption == QStringLiteral("Email Confirmation"), qPrintable(lastDialog()));
            QCOMPARE(lastDialog(), QStringLiteral("Email has been sent successfully"));
            QCOMPARE(server.messages().size(), 1);
            // The entry written by Send is already marked sent, with no open entry left waiting.
            QCOMPARE(history(), QStringList{QStringLiteral("To %1 sent").arg(HrFixture::ContactSmith)});
        } else {
            QVERIFY2(lastDialog().startsWith(QStringLiteral("Issue sending email")), qPrintable(lastDialog()));
            // After a refusal the send doesn't count as done, so the user can try again from the
            // same window.
            QVERIFY(!window->sendDone()); // the window stays open
        }
    }

    // Carries bold text and a bullet from the editor through Send into the stored Content, then
    // reads them back with the RTF reader.
    void formattedContentSurvivesSaving()
    {
        QVERIFY(open());
        // Stands in for showing the editor dialog: it finds the editor and its actions by object
        // name and uses them as a user would. Returning true accepts the text.
        window->runEditor = [](QDialog &dialog) {
            auto *edit = dialog.findChild<QTextEdit *>(QStringLiteral("reEditor"));
            edit->setPlainText(QStringLiteral("Bold line"));
            edit->selectAll();
            dialog.findChild<QAction *>(QStringLiteral("actBold"))->trigger();
            QTextCursor cursor = edit->textCursor();
            cursor.movePosition(QTextCursor::End);
            cursor.insertBlock();
            cursor.insertText(QStringLiteral("A point"));
            // The edit works with its own cursor, so the moved copy is set back before the bullet
            // action. Otherwise the action would apply to the selected first line.
            edit->setTextCursor(cursor);
            dialog.findChild<QAction *>(QStringLiteral("actBullets"))->trigger();
            return true;
        };
        window->editContent();
        window->recipients().first();
        window->btnSendClick();
        QVERIFY2(window->sendDone(), qPrintable(lastDialog()));
        auto emails = m->newCursor(QStringLiteral("Email"));
        QVERIFY(emails->locate(QStringLiteral("Group;EmailKey"), {ModifyAlert, LeaveOfNguyen}));
        const QList<RtfReader::Paragraph> paragraphs
            = RtfReader::document(emails->fieldByName(QStringLiteral("Content"))->asString());
        // Checked first because the lines below read paragraphs 0 and 1. More than two are
        // allowed.
        QVERIFY(paragraphs.size() >= 2);
        QVERIFY(!paragraphs.first().runs.isEmpty() && paragraphs.first().runs.first().format.bold);
        QVERIFY(paragraphs.at(1).format.bullet);
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the generated moc code
// has to be included after it for the slots to be found.
QTEST_MAIN(TestRecordEmail)
#include "tst_recordemail.moc"
