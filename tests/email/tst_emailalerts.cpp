// The e-mail alerts recorded by the e-mail data module: the e-mails a leave request queues, their
// history entries per recipient, the merge from the report library, the status texts and what a
// contact's deletion cancels.

#include "HrFixture.h"
#include "TestBackend.h"

#include "email/DeliveredTemplates.h"
#include "email/EmailModuleServices.h"
#include "email/MergeRestriction.h"
#include "email/TEmailTables.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "reportengine/Report.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"
#include "shared/EmailDataShare.h"
#include "shared/OptionValues.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Engine;

namespace {

constexpr qint64 LeaveFolder = 162;
constexpr qint64 RequestAlert = 1;
constexpr qint64 LeaveOfNguyen = 7001, LeaveOfSmith = 7002;

// Uses the fixture's own date, so the due times compared below stay on one day: at(10, 30, 20)
// plus the 15 minute delay is 10:45:20.
QDateTime at(int hour, int minute, int second)
{
    return QDateTime(HrFixture::now().date(), QTime(hour, minute, second));
}

// One EmailHistory row reduced to what the tests compare. The flags are folded into one text, so a
// row that was sent and later superseded reads "sent+overridden", and a row with none of the three
// reads "open".
struct Entry
{
    qint64 contact;
    QString address;
    QString type;
    QString flags; // "open", "sent", "cancelled", "overridden" joined by '+'
    QTime due;
};

} // namespace

// Each test gets a new fixture and a new module. The Leave table's three e-mail hooks lead into
// the module, so an ordinary post or delete drives the alert code, and the results are read back
// from Email and EmailHistory through separate cursors. The clock is fixed at 10:30:20 unless a
// test moves it, which is why 10:45:20 recurs as the due time.
class TestEmailAlerts : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m;
    // Works on the fixture's databases, so it is declared after m and reset before it.
    std::unique_ptr<TEmailTables> module;

    TtvnDBISAMTable &leave() { return m->table(QStringLiteral("Leave")); }

    // Adds an alert that fires for new leaves and for a changed Reason, then has the module load
    // its triggers again, since the row was added after the module was opened. The to and cc texts
    // are recipient lines of four parts separated by ^, as in I^StaffCode^S^-3.
    void requestDefinition(const QString &to, const QString &cc, const QString &merge = QStringLiteral("Leave Request"))
    {
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", RequestAlert}, {"EmailGroup", "HRStaffBiog_8"}, {"ParentCode", LeaveFolder},
                   {"UseTable", "Leave.DAT"}, {"UseField", "Code"}, {"Level", 3}, {"Description", "Request"},
                   {"EnableFlag", true}, {"DefaultMerge", merge}, {"ToFld", to}, {"CCFld", cc}, {"Trigger", "V"},
                   {"recNew", true}, {"recModify", true}, {"ChangeFields", "Reason"}});
        module->LoadTriggerDefinitions();
    }
    // Posts through the table that carries the hooks, so a matching alert is queued before this
    // returns, unless a transaction is open. The fixed start date gives the date alert test a
    // value to move away from.
    void addLeave(qint64 code, qint64 staff, const QString &reason)
    {
        leave().append();
        leave().fieldByName(QStringLiteral("Code"))->setAsInteger(code);
        leave().fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staff);
        leave().fieldByName(QStringLiteral("Reason"))->setAsString(reason);
        leave().fieldByName(QStringLiteral("StartDate"))->setAsDate(QDate(2024, 4, 2));
        leave().post();
    }
    // Only Reason changes, which is the field requestDefinition lists in ChangeFields. A failed
    // locate ends this helper, not the calling test, which then fails on its own comparisons too.
    void changeLeave(qint64 code, const QString &reason)
    {
        QVERIFY(leave().locate(QStringLiteral("Code"), code));
        leave().edit();
        leave().fieldByName(QStringLiteral("Reason"))->setAsString(reason);
        leave().post();
    }
    // Opens a new cursor on each call. Tests call it again after a change so that they read the
    // stored row and not the state an earlier cursor was opened on.
    std::unique_ptr<TtvnDBISAMTable> emails()
    {
        auto cursor = m->newCursor(QStringLiteral("Email"));
        return cursor;
    }
    // Reads the whole history in the cursor's order without sorting. The expected lists therefore
    // also check the order in which entries were written, To before CC.
    QList<Entry> entries()
    {
        QList<Entry> list;
        auto history = m->newCursor(QStringLiteral("EmailHistory"));
        for (history->first(); !history->eof(); history->next()) {
            auto flag = [&](const char *name) { return history->fieldByName(QLatin1String(name))->asBoolean(); };
            QStringList flags;
            if (flag("SuccessFlag"))
                flags << "sent";
            if (flag("CancelFlag"))
                flags << "cancelled";
            if (flag("OverriddenFlag"))
                flags << "overridden";
            list << Entry{history->fieldByName(QStringLiteral("ContactCode"))->asInteger(),
                          history->fieldByName(QStringLiteral("EmailAddress"))->asString(),
                          history->fieldByName(QStringLiteral("SendType"))->asString(),
                          flags.isEmpty() ? QStringLiteral("open") : flags.join(u'+'),
                          history->fieldByName(QStringLiteral("QueueTime"))->value().toTime()};
        }
        return list;
    }
    // Gives one line per entry, such as "To 3003 open 10:45:20": send type, contact code, flags
    // and due time. The last two are filled in by one arg call.
    QStringList entryTexts()
    {
        QStringList texts;
        for (const Entry &entry : entries())
            texts << QStringLiteral("%1 %2 %3 %4").arg(entry.type).arg(entry.contact).arg(entry.flags, entry.due.toString("hh:mm:ss"));
        return texts;
    }
    // The row is a record number counted from 1. The flag is written straight to the table, past
    // the module, so none of the module's own stamping happens; finishedEntriesAreSuperseded
    // depends on that.
    void setHistoryFlag(int row, const char *flag)
    {
        auto history = m->newCursor(QStringLiteral("EmailHistory"));
        history->setRecNo(row);
        history->edit();
        history->fieldByName(QLatin1String(flag))->setAsBoolean(true);
        history->post();
    }
    // The record to print is passed through the module's merge state, so the key field and value
    // must be set before MergeToText is called. The content stays empty when the merge gives
    // nothing. Note that MergeToText takes the folder before the name, the reverse of this helper.
    QString mergeOf(const QString &reportName, qint64 folder, const QString &keyField, qint64 key)
    {
        module->merge.keyField = keyField;
        module->merge.keyValue = key;
        QString content;
        module->MergeToText(folder, reportName, true, content);
        return content;
    }
    // Loads the first delivered template, lets the caller alter it and saves it under a new name
    // in the leave folder. A test thus differs from a working template only in the part it
    // changes, and the delivered one keeps its own entry.
    void saveTemplate(const QString &name, const std::function<void(ReportEngine::Report &)> &change)
    {
        const auto &item = DeliveredTemplates::items().constFirst();
        ReportEngine::Report report;
        ReportEngine::TemplateFormat::load(report, DeliveredTemplates::text(item));
        change(report);
        ReportEngine::TemplateStore(m->database(QStringLiteral("DBCommon"))).save(report, name, LeaveFolder);
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        m = std::make_unique<HrFixture>();
        // Due times are worked out from this clock and cancellations are stamped from it and from
        // the user code below, so both are set before a test can post anything.
        Clock::setFixed(at(10, 30, 20));
        AppState::instance().userCode = HrFixture::UserCode;
        m->createTables(QStringLiteral("DBEmail"));
        m->table(QStringLiteral("rbItem"));
        // Contact 3004 is left without an address on purpose; recipientLinesOfTheDefinition needs
        // a recipient that has none.
        QVERIFY(m->addEmailAddresses({HrFixture::ContactSmith, HrFixture::ContactBrown, HrFixture::ContactNguyen}));
        DeliveredTemplates::Load(m->database(QStringLiteral("DBCommon")));
        EmailDataShare::clearRunLog();
        module = std::make_unique<TEmailTables>();
        QString message;
        // A true result means failure, with the reason in message.
        QVERIFY2(!module->OpenEmailDatabase(m->locationSettings(), message), qPrintable(message));
        TtvnDBISAMTable &table = leave();
        // The hooks look up module when they run, so they must be cleared before it is destroyed;
        // cleanup does this first.
        table.EmailBeforePost = [this](TtvnDBISAMTable &t) { module->ProcessEmailBeforePost(t); };
        table.EmailAfterPost = [this](TtvnDBISAMTable &t) { module->ProcessEmailAfterPost(t); };
        table.EmailBeforeDelete = [this](TtvnDBISAMTable &t) { module->ProcessEmailBeforeDelete(t); };
    }
    void cleanup()
    {
        TtvnDBISAMTable &table = leave();
        // The order matters here. The hooks go first because they call into the module, then the
        // module, which uses the fixture's databases, and the fixture last, because the trigger
        // load below still needs its EmailDefault table.
        table.EmailBeforePost = table.EmailAfterPost = table.EmailBeforeDelete = nullptr;
        module.reset();
        EmailDataShare::DummyEmailDB().EmailTriggersLoad(m->table(QStringLiteral("EmailDefault")));
        m.reset();
    }

    // The start-up's two messages: the e-mail folder cannot be reached, or a table does not open.
    void openingFailures()
    {
        if (m->data().isPostgres())
            QSKIP("The e-mail folder is a local-mode setting");
        QTemporaryDir empty;
        // The first folder does not exist, which gives the C29 text; the second exists but holds
        // no tables, which gives C30. The two differ in their opening bracket as well, and the
        // comparison is exact.
        const struct
        {
            QString folder;
            const char *message;
        } cases[] = {{empty.filePath(QStringLiteral("missing")), "(C29 Problem Accessing Email Files\r\r"},
                     {empty.path(), "(C30) Problem Opening One of the Email Files\r\r"}};
        for (const auto &failure : cases) {
            LocationSettings settings = m->locationSettings();
            settings.EmailDir = failure.folder;
            // A separate module is opened for each case, so the one from init keeps its open
            // tables.
            TEmailTables other;
            QString message;
            QVERIFY(other.OpenEmailDatabase(settings, message));
            // The message must be longer than the fixed prefix, so a failure that carries no
            // detail of its own does not pass.
            QVERIFY2(message.startsWith(QLatin1String(failure.message)) && message.size() > int(strlen(failure.message)),
                     qPrintable(message));
        }
    }

    // A date alert refreshed by a change of its date keeps the alert's own due time, not the
    // change delay.
    void dateAlertRequeuedByAChange()
    {
        // This alert is due one day before StartDate at 08:00. Moving the start to 10 May 2024
        // must therefore queue it for 9 May at 08:00, whereas the change delay would give 10:45:20
        // on the fixture's day.
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", 4}, {"EmailGroup", "HRStaffBiog_8"}, {"ParentCode", LeaveFolder}, {"UseTable", "Leave.DAT"},
                   {"UseField", "Code"}, {"Level", 3}, {"Description", "Starts"}, {"EnableFlag", true},
                   {"AutoSendFlag", true}, {"DefaultMerge", "Leave Request"}, {"ToFld", "I^StaffCode^S^-3"},
                   {"Trigger", "D"}, {"TriggerBase", "StartDate"}, {"TriggerType", "DB"}, {"TriggerNbr", 1},
                   {"TriggerTime", QTime(8, 0)}});
        module->LoadTriggerDefinitions();
        addLeave(LeaveOfNguyen, HrFixture::StaffNguyen, QStringLiteral("Holiday"));
        // The e-mail is put in by hand so that the coming change has one to refresh.
        m->addRow(QStringLiteral("Email"), {{"Group", 4}, {"EmailKey", LeaveOfNguyen}, {"IgnoreFlag", false}});
        QVERIFY(leave().locate(QStringLiteral("Code"), LeaveOfNguyen));
        leave().edit();
        leave().fieldByName(QStringLiteral("StartDate"))->setAsDate(QDate(2024, 5, 10));
        leave().post();
        auto email = emails();
        QVERIFY(email->locate(QStringLiteral("Group;EmailKey"), {4, LeaveOfNguyen}));
        QCOMPARE(email->fieldByName(QStringLiteral("QueueDate"))->asDate(), QDate(2024, 5, 9));
        QCOMPARE(email->fieldByName(QStringLiteral("QueueTime"))->value().toTime(), QTime(8, 0));
    }

    // Each listed name is the flag set on one history row. Sent, cancelled and overridden rows all
    // count as finished, so two sent and one cancelled out of four give "3 of 4 Completed". When
    // nothing is open the count gives way to "All Completed".
    void statusTexts_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("status");
        QTest::newRow("none") << QStringList{} << "None To Send";
        QTest::newRow("some open") << QStringList{"SuccessFlag", "SuccessFlag", "CancelFlag", ""} << "3 of 4 Completed";
        QTest::newRow("all finished") << QStringList{"SuccessFlag", "OverriddenFlag"} << "All Completed";
    }
    void statusTexts()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, status);
        m->addRow(QStringLiteral("Email"), {{"Code", 50}, {"Group", 9}, {"EmailKey", 1}});
        for (const QString &flag : entries) {
            HrFixture::Values values{{"EmailCode", 50}, {"SuccessFlag", false}, {"CancelFlag", false}, {"OverriddenFlag", false}};
            if (!flag.isEmpty())
                values << qMakePair(flag, QVariant(true));
            m->addRow(QStringLiteral("EmailHistory"), values);
        }
        m->addRow(QStringLiteral("EmailHistory"), {{"EmailCode", 51}}); // another e-mail's
        auto history = m->newCursor(QStringLiteral("EmailHistory"));
        // The filter lets the rows of e-mails 50 and 51 through, and last() leaves the cursor on
        // the row of 51. GetStatusText has to count only e-mail 50 in spite of that, and then put
        // back both the filter and the position.
        history->setFilter(QStringLiteral("EmailCode >= 50"));
        history->setFiltered(true);
        history->last();
        const QVariant current = history->fieldValue(QStringLiteral("Code"));
        QCOMPARE(TEmailTables::GetStatusText(*history, 50), status);
        QCOMPARE(history->filter(), QStringLiteral("EmailCode >= 50"));
        QCOMPARE(history->fieldValue(QStringLiteral("Code")), current);
        // The same text must also reach the Status field of the stored e-mail.
        module->UpdateEmailStatus(50);
        QCOMPARE(m->stored(QStringLiteral("Email"), 50, QStringLiteral("Status")).toString(), status);
    }

    // A value alert needs trigger V and a record flag such as recModify; AutoSendFlag alone does
    // not make one. An automatic date alert needs trigger D and AutoSendFlag, and a recNew flag on
    // it does not turn it into a value alert.
    void alertKinds_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<bool>("valueAlert");
        QTest::addColumn<bool>("autoDateAlert");
        QTest::newRow("value, on a change") << "V" << QStringList{"recModify"} << true << false;
        QTest::newRow("value, no record flag") << "V" << QStringList{"AutoSendFlag"} << false << false;
        QTest::newRow("date, sent automatically") << "D" << QStringList{"AutoSendFlag", "recNew"} << false << true;
        QTest::newRow("date, by hand") << "D" << QStringList{} << false << false;
    }
    void alertKinds()
    {
        QFETCH(QString, trigger);
        QFETCH(QStringList, flags);
        QFETCH(bool, valueAlert);
        QFETCH(bool, autoDateAlert);
        HrFixture::Values values{{"Code", 5}, {"Trigger", trigger}};
        for (const QString &flag : flags)
            values << qMakePair(flag, QVariant(true));
        m->addRow(QStringLiteral("EmailDefault"), values);
        auto definition = m->newCursor(QStringLiteral("EmailDefault"));
        QCOMPARE(TEmailTables::IsValueAlert(*definition), valueAlert);
        QCOMPARE(TEmailTables::IsAutoDateAlert(*definition), autoDateAlert);
    }

    // Each row is joined in the order the fields were added: Code, DisplayID, DisplayData,
    // CodeType, FldName, FldFrom, ShowFlag. CodeType, FldName, FldFrom and Code together form the
    // recipient line used elsewhere, so the Manager row gives 1^StaffCode^S^-2 and Manager's
    // Manager gives 2^StaffCode^S^-1. The returned -2 is the Manager row's code.
    void managerChoices()
    {
        MemTable choices;
        for (const char *name : {"Code", "DisplayID"})
            choices.addField(QLatin1String(name), FieldType::Integer);
        for (const char *name : {"DisplayData", "CodeType", "FldName", "FldFrom"})
            choices.addField(QLatin1String(name), FieldType::String, 40);
        choices.addField(QStringLiteral("ShowFlag"), FieldType::Boolean);
        choices.open();
        QCOMPARE(EmailRecipients::AddManagerChoices(choices, QStringLiteral("StaffCode")), -2);
        QStringList rows;
        for (choices.first(); !choices.eof(); choices.next()) {
            QStringList row;
            for (int i = 0; i < choices.fieldCount(); ++i)
                row << choices.field(i)->asString();
            rows << row.join(u'|');
        }
        QCOMPARE(rows, (QStringList{"-2|-2|Manager|1|StaffCode|S|True", "-1|-1|Manager's Manager|2|StaffCode|S|True"}));
    }

    // Saving a leave request queues one e-mail due 15 minutes later with the request merged, and
    // one entry per recipient; a later change refreshes that e-mail and replaces its open entries.
    void aLeaveRequestIsQueuedAndRefreshed()
    {
        // The To line stands for the person on leave, contact 3003, and the CC line for that
        // person's manager, contact 3002.
        requestDefinition(QStringLiteral("I^StaffCode^S^-3"), QStringLiteral("1^StaffCode^S^-2"));
        addLeave(LeaveOfNguyen, HrFixture::StaffNguyen, QStringLiteral("Family wedding"));
        auto email = emails();
        QCOMPARE(email->recordCount(), 1);
        QCOMPARE(email->fieldByName(QStringLiteral("Group"))->asInteger(), RequestAlert);
        QCOMPARE(email->fieldByName(QStringLiteral("EmailKey"))->asInteger(), LeaveOfNguyen);
        QCOMPARE(email->fieldByName(QStringLiteral("EmailGroup"))->asString(), QStringLiteral("HRStaffBiog_8"));
        QCOMPARE(email->fieldByName(QStringLiteral("QueueDate"))->asDate(), HrFixture::now().date());
        QCOMPARE(email->fieldByName(QStringLiteral("QueueTime"))->value().toTime(), QTime(10, 45, 20));
        const QString content = email->fieldByName(QStringLiteral("Content"))->asString();
        QVERIFY2(content.startsWith(QLatin1String("{\\rtf")), qPrintable(content.left(40)));
        QVERIFY(content.contains(QLatin1String("Family wedding")));
        // Both entries are still open, so none of the two counts as completed.
        QCOMPARE(email->fieldByName(QStringLiteral("Status"))->asString(), QStringLiteral("0 of 2 Completed"));
        QCOMPARE(entryTexts(), (QStringList{"To 3003 open 10:45:20", "CC 3002 open 10:45:20"}));
        QCOMPARE(entries().constFirst().address, QStringLiteral("nguyen@acme.example"));

        // Moving the clock shows that the delay starts again from the change: 10:35:00 plus 15
        // minutes is 10:50:00. The record count stays at one and the entries stay at two, so the
        // old ones were replaced and not added to.
        Clock::setFixed(at(10, 35, 0));
        changeLeave(LeaveOfNguyen, QStringLiteral("Family wedding abroad"));
        email = emails();
        QCOMPARE(email->recordCount(), 1);
        QCOMPARE(email->fieldByName(QStringLiteral("QueueTime"))->value().toTime(), QTime(10, 50, 0));
        QVERIFY(email->fieldByName(QStringLiteral("Content"))->asString().contains(QLatin1String("abroad")));
        QCOMPARE(entryTexts(), (QStringList{"To 3003 open 10:50:00", "CC 3002 open 10:50:00"}));
    }

    // Inside a unit the e-mail waits for the commit, and a unit that rolls back leaves none.
    void postsInsideAUnitQueueOnCommit()
    {
        requestDefinition(QStringLiteral("I^StaffCode^S^-3"), QString());
        Database *custom = m->database(QStringLiteral("DBCustom"));
        {
            // This unit ends without a commit, so leaving the block rolls the leave back. Neither
            // an e-mail nor a run log line may remain.
            TransactionScope unit(custom, {&leave()});
            addLeave(LeaveOfSmith, HrFixture::StaffSmith, QStringLiteral("Surgery"));
        }
        QCOMPARE(emails()->recordCount(), 0);
        QVERIFY(EmailDataShare::runLogLines().isEmpty());
        {
            TransactionScope unit(custom, {&leave()});
            addLeave(LeaveOfNguyen, HrFixture::StaffNguyen, QStringLiteral("Family wedding"));
            // The post has already happened here, but nothing may be stored until commit() runs.
            QCOMPARE(emails()->recordCount(), 0);
            unit.commit();
        }
        QCOMPARE(emails()->recordCount(), 1);
        QVERIFY(emails()->fieldByName(QStringLiteral("Content"))->asString().contains(QLatin1String("Family wedding")));
        QCOMPARE(entryTexts(), QStringList{"To 3003 open 10:45:20"});
    }

    // A deletion's alert is merged while the record still exists and written once it is gone.
    void aDeletionIsMergedBeforeTheRowGoes()
    {
        // Only recDelete is set, so adding the leave below queues nothing and the single e-mail
        // found afterwards comes from the deletion.
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", 2}, {"ParentCode", LeaveFolder}, {"UseTable", "Leave.DAT"}, {"UseField", "Code"},
                   {"Description", "Withdrawn"}, {"EnableFlag", true}, {"DefaultMerge", "Leave Request"},
                   {"ToFld", "I^StaffCode^S^-3"}, {"Trigger", "V"}, {"recDelete", true}});
        module->LoadTriggerDefinitions();
        m->addRow(QStringLiteral("Leave"), {{"Code", LeaveOfNguyen}, {"StaffCode", HrFixture::StaffNguyen}, {"Reason", "Wedding"}});
        QVERIFY(leave().locate(QStringLiteral("Code"), LeaveOfNguyen));
        {
            // The table is named in the unit, so the deletion and the e-mail it causes are settled
            // together at the commit.
            TransactionScope unit(m->database(QStringLiteral("DBCustom")), {&leave()});
            leave().deleteRecord();
            unit.commit();
        }
        // The leave is gone, yet the e-mail holds its reason. That text can only come from a merge
        // done before the row was deleted.
        QVERIFY(!m->stored(QStringLiteral("Leave"), LeaveOfNguyen, QStringLiteral("Code")).isValid());
        QCOMPARE(emails()->recordCount(), 1);
        QVERIFY(emails()->fieldByName(QStringLiteral("Content"))->asString().contains(QLatin1String("Wedding")));
        QCOMPARE(entryTexts(), QStringList{"To 3003 open 10:45:20"});
    }

    // The first-time set-up writes the delivered templates into the report library.
    void theSetUpDeliversTheTemplates()
    {
        m->createTables(QStringLiteral("DBCommon"));
        TEmailTables::install();
        // install() changes state that outlives this test. A destructor undoes it, so it is also
        // undone when a failing QVERIFY2 returns early.
        struct Uninstall
        {
            ~Uninstall()
            {
                EmailServices::install(nullptr);
                EmailTablesModule::setFactory({});
            }
        } uninstall;
        auto items = m->newCursor(QStringLiteral("rbItem"));
        // init has already loaded the templates, so the library is emptied first. Otherwise the
        // exists() checks would pass even if the set-up wrote nothing.
        while (!items->isEmpty())
            items->deleteRecord();
        FirstTimeSetup::writeDeliveredRows(m->session());
        const ReportEngine::TemplateStore store(m->database(QStringLiteral("DBCommon")));
        for (const DeliveredTemplates::Item &item : DeliveredTemplates::items())
            QVERIFY2(store.exists(QLatin1String(item.name), item.folder), item.name);
    }

    // Entries already sent or cancelled stay, superseded, and new open ones are made.
    void finishedEntriesAreSuperseded()
    {
        requestDefinition(QStringLiteral("I^StaffCode^S^-3"), QStringLiteral("1^StaffCode^S^-2"));
        addLeave(LeaveOfNguyen, HrFixture::StaffNguyen, QStringLiteral("Family wedding"));
        // Marks the To entry as sent and the CC entry as cancelled without going through the
        // module, so no cancel stamp is written yet.
        setHistoryFlag(1, "SuccessFlag");
        setHistoryFlag(2, "CancelFlag");
        Clock::setFixed(at(11, 0, 5));
        // The first change supersedes the two finished entries and adds two open ones due at
        // 11:15:05. The second only replaces those open ones, so the history stays at four rows
        // and does not grow to six.
        changeLeave(LeaveOfNguyen, QStringLiteral("Moving house"));
        changeLeave(LeaveOfNguyen, QStringLiteral("Moving house again")); // a change alert now
        QCOMPARE(entryTexts(), (QStringList{"To 3003 sent+overridden 10:45:20", "CC 3002 cancelled+overridden 10:45:20",
                                            "To 3003 open 11:15:05", "CC 3002 open 11:15:05"}));
        auto history = m->newCursor(QStringLiteral("EmailHistory"));
        // Record 2 is the CC entry whose CancelFlag was set by hand. Its stamp reads 11:00:05, the
        // time of the change, so it was written when the entry was superseded.
        history->setRecNo(2);
        QCOMPARE(history->fieldByName(QStringLiteral("CancelBy"))->asString(), HrFixture::UserCode);
        QCOMPARE(history->fieldByName(QStringLiteral("CancelDate"))->asDate(), HrFixture::now().date());
        QCOMPARE(history->fieldByName(QStringLiteral("CancelTime"))->value().toTime(), QTime(11, 0, 5));
        history->setRecNo(1);
        QVERIFY(history->fieldByName(QStringLiteral("CancelBy"))->isNull()); // a sent entry is not stamped
    }

    // The library's events for a record without an e-mail create one only when they may.
    void anEventThatMayNotCreateMakesNothing()
    {
        // The last argument says whether an e-mail may be created. The first call fails because it
        // may not; the second may, but alert 99 has no definition. The record is built from values
        // alone, so no Leave row is needed.
        requestDefinition(QStringLiteral("I^StaffCode^S^-3"), QString());
        RecordValues record;
        record.set(QStringLiteral("Code"), LeaveOfSmith);
        record.set(QStringLiteral("StaffCode"), HrFixture::StaffSmith);
        QVERIFY(!module->QueueRecordValues(RequestAlert, LeaveOfSmith, record, false));
        QVERIFY(!module->QueueRecordValues(99, LeaveOfSmith, record, true)); // no such definition
        QCOMPARE(emails()->recordCount(), 0);
    }

    // With S as the third part the named field holds a staff code that is looked up; without it,
    // as for ApprovedBy, the field holds the contact's code itself. A line can give several
    // contacts, joined here as 3001^3002. Staff code 999 does not exist and still gives one
    // result, with code 0.
    void recipientsOfNguyen_data()
    {
        QTest::addColumn<QString>("recipientLine");
        QTest::addColumn<QString>("codes");
        QTest::newRow("the person") << "I^StaffCode^S^-3" << "3003";
        QTest::newRow("a contact column") << "I^ApprovedBy^^-3" << "3001";
        QTest::newRow("managers") << "1^StaffCode^S^-2" << "3002";
        QTest::newRow("managers' managers") << "2^StaffCode^S^-1" << "3001^3002";
        QTest::newRow("direct") << "D^^^3004" << "3004";
        QTest::newRow("no staff row") << "I^LeaveCode^S^-3" << "0";
    }
    void recipientsOfNguyen()
    {
        QFETCH(QString, recipientLine);
        QFETCH(QString, codes);
        RecordValues record;
        record.set(QStringLiteral("StaffCode"), HrFixture::StaffNguyen);
        record.set(QStringLiteral("ApprovedBy"), HrFixture::ContactSmith);
        record.set(QStringLiteral("LeaveCode"), 999);
        // The tables are opened only for the resolving and must be closed again. The result is
        // still read after they are closed.
        const EmailRecipients::Tables tables = module->OpenRecipientTables();
        const EmailRecipients::Recipients found = EmailRecipients::ResolveEmailRecipients(tables, record, recipientLine);
        module->CloseRecipientTables();
        QCOMPARE(found.codes.join(u'^'), codes);
        // Codes, names and addresses are parallel lists, so an index into one must fit the others,
        // even for a recipient that was not found.
        QCOMPARE(found.names.size(), found.codes.size());
        QCOMPARE(found.addresses.size(), found.codes.size());
        if (codes == QLatin1String("3003"))
            QCOMPARE(found.names.constFirst(), QStringLiteral("<Nguyen, %1>").arg(m->stored("Contact", 3003, "FirstName").toString()));
    }

    // A direct recipient without an address still gets its entry; a line whose number is no
    // integer stops the e-mail, is reported once, and the user's post stands.
    void recipientLinesOfTheDefinition()
    {
        // Contact 3004 has no e-mail address, so the entry is written with an empty one and not
        // dropped.
        requestDefinition(QStringLiteral("D^^^3004"), QString());
        addLeave(LeaveOfNguyen, HrFixture::StaffNguyen, QStringLiteral("Family wedding"));
        QCOMPARE(entryTexts(), QStringList{"To 3004 open 10:45:20"});
        QCOMPARE(entries().constFirst().address, QString());

        // The definition is edited without loading the triggers again. The new line still takes
        // effect, so the recipients are read from the table when the record is posted.
        auto definitions = m->newCursor(QStringLiteral("EmailDefault"));
        definitions->edit();
        definitions->fieldByName(QStringLiteral("ToFld"))->setAsString(QStringLiteral("I^StaffCode^S^x"));
        definitions->post();
        Clock::setFixed(at(10, 40, 0));
        // The bad line must not surface as an exception in the user's own post; the next check
        // confirms that the new reason was stored.
        QVERIFY_THROWS_NO_EXCEPTION(changeLeave(LeaveOfNguyen, QStringLiteral("Moving house")));
        QCOMPARE(m->stored(QStringLiteral("Leave"), LeaveOfNguyen, QStringLiteral("Reason")).toString(), QStringLiteral("Moving house"));
        // A refresh at 10:40:00 would have moved the entry to 10:55:00. The old time shows that
        // the open entry was neither removed nor replaced.
        QCOMPARE(entryTexts(), QStringList{"To 3004 open 10:45:20"}); // nothing half-written
        // The single log line has to name both the faulty recipient line and the alert's
        // description, so that the definition can be found from it.
        QCOMPARE(EmailDataShare::runLogLines().size(), 1);
        QVERIFY(EmailDataShare::runLogLines().constFirst().contains(QLatin1String("I^StaffCode^S^x")));
        QVERIFY(EmailDataShare::runLogLines().constFirst().contains(QLatin1String("Request")));
    }

    // Two leaves are stored so that a merge that ignored the key would print "Wedding" as well. An
    // unknown key or folder 1 gives empty content without a dialog, unlike the missing report at
    // the end.
    void theMergePrintsOnlyTheRecord()
    {
        m->addRow(QStringLiteral("Leave"), {{"Code", LeaveOfNguyen}, {"StaffCode", HrFixture::StaffNguyen}, {"Reason", "Wedding"}});
        m->addRow(QStringLiteral("Leave"), {{"Code", LeaveOfSmith}, {"StaffCode", HrFixture::StaffSmith}, {"Reason", "Surgery"}});
        const QString content = mergeOf(QStringLiteral("Leave Request"), LeaveFolder, QStringLiteral("Code"), LeaveOfSmith);
        QVERIFY(content.contains(QLatin1String("Surgery")));
        QVERIFY(content.contains(QLatin1String("Smith")));
        QVERIFY(!content.contains(QLatin1String("Wedding")));
        QVERIFY(mergeOf(QStringLiteral("Leave Request"), LeaveFolder, QStringLiteral("Code"), 12345).isEmpty());
        QVERIFY(mergeOf(QStringLiteral("Leave Request"), 1, QStringLiteral("Code"), LeaveOfSmith).isEmpty()); // folder 1 never
        QVERIFY(m->ui.dialogs.isEmpty());
        // A pass that merges stays marked busy until it ends itself.
        EmailServices::instance().busy = true;
        QVERIFY(!mergeOf(QStringLiteral("Leave Request"), LeaveFolder, QStringLiteral("Code"), LeaveOfSmith).isEmpty());
        QVERIFY(EmailServices::instance().busy);
        EmailServices::instance().busy = false;
        // When the report is not found, busy must not be left set, or later passes would find the
        // service marked as working.
        mergeOf(QStringLiteral("No Such Report"), LeaveFolder, QStringLiteral("Code"), LeaveOfSmith);
        QVERIFY(!EmailServices::instance().busy);
    }

    // The condition uses the expression behind the key column and not its alias: L.LeaveCode AS
    // Code is narrowed on L.LeaveCode. The key's value travels as the parameter EmailMergeKey and
    // is not written into the text. Statements where a WHERE cannot simply be appended, or whose
    // key is computed, hidden behind * or absent, expect an empty result.
    void mergeViewsNarrowToTheRecord_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("narrowed");
        QTest::newRow("qualified") << "SELECT Leave.Code, Staff.Surname FROM Leave LEFT OUTER JOIN Staff ON Staff.Code = Leave.StaffCode"
                                   << "SELECT Leave.Code, Staff.Surname FROM Leave LEFT OUTER JOIN Staff ON Staff.Code = Leave.StaffCode WHERE Leave.Code = :EmailMergeKey";
        QTest::newRow("plain") << "select Reason, code from Leave" << "select Reason, code from Leave WHERE code = :EmailMergeKey";
        QTest::newRow("aliased") << "SELECT L.LeaveCode AS Code FROM Leave L" << "SELECT L.LeaveCode AS Code FROM Leave L WHERE L.LeaveCode = :EmailMergeKey";
        QTest::newRow("distinct") << "SELECT DISTINCT Code FROM Leave" << "SELECT DISTINCT Code FROM Leave WHERE Code = :EmailMergeKey";
        QTest::newRow("a where of its own") << "SELECT Code FROM Leave WHERE ApprovedYes = True" << "";
        QTest::newRow("ordered") << "SELECT Code FROM Leave ORDER BY Code" << "";
        QTest::newRow("grouped") << "SELECT Code, COUNT(*) FROM Leave GROUP BY Code" << "";
        QTest::newRow("every column") << "SELECT * FROM Leave" << "";
        QTest::newRow("a computed key") << "SELECT Code + 1 AS Code FROM Leave" << "";
        QTest::newRow("a function's key") << "SELECT MAX(Code) AS Code FROM Leave" << "";
        QTest::newRow("no key") << "SELECT Reason FROM Leave" << "";
        QTest::newRow("a union") << "SELECT Code FROM Leave UNION SELECT Code FROM Hazard" << "";
        QTest::newRow("not a select") << "DELETE FROM Leave" << "";
    }
    void mergeViewsNarrowToTheRecord()
    {
        QFETCH(QString, sql);
        QFETCH(QString, narrowed);
        // The key column is matched whatever its case, so "code" in the plain row is found and
        // keeps its own spelling in the condition.
        QCOMPARE(MergeRestriction::restrictToRecord(sql, QStringLiteral("Code")), narrowed);
    }

    // Each delivered template merges its record.
    void deliveredTemplatesMerge()
    {
        // One record of Smith's for each source the templates read. The incident is tied to Smith
        // by contact code, the other two by staff code.
        m->addRow(QStringLiteral("Leave"), {{"Code", LeaveOfSmith}, {"StaffCode", HrFixture::StaffSmith}, {"Category", "Annual"}});
        m->addRow(QStringLiteral("Prescription"), {{"Code", 8001}, {"StaffCode", HrFixture::StaffSmith}, {"DosageType", "Tablet"}});
        m->addRow(QStringLiteral("IncidentRTW"), {{"Code", 8101}, {"ContactCode", HrFixture::ContactSmith}, {"Status", "Planned"}});
        // Templates not listed here are merged with the leave's key. A delivered template based on
        // another table needs its own row above and its own key in this list.
        const QHash<QString, qint64> keys{{"Expiring", 8001}, {"Action Begins", 8101}};
        for (const DeliveredTemplates::Item &item : DeliveredTemplates::items()) {
            const QString name = QLatin1String(item.name);
            const QString content = mergeOf(name, item.folder, QStringLiteral("Code"), keys.value(name, LeaveOfSmith));
            QVERIFY2(content.contains(QLatin1String("Smith")), qPrintable(name));
        }
    }

    // A missing template shows its message and stores nothing; a template that cannot be
    // restricted to the record is not merged at all.
    void mergesThatGiveNothing_data()
    {
        // A missing report names itself in the dialog. The other two templates exist but cannot be
        // limited to one record, and they share one dialog text and the "Merging Error" log line.
        QTest::addColumn<QString>("merge");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("logged");
        QTest::newRow("missing") << "No Such Report" << "\"No Such Report\" report cannot be found" << "no e-mail was made";
        QTest::newRow("not the Email pipeline") << "Other Pipeline" << "Could not merge email entry." << "Merging Error";
        QTest::newRow("no key column") << "No Key" << "Could not merge email entry." << "Merging Error";
    }
    void mergesThatGiveNothing()
    {
        QFETCH(QString, merge);
        QFETCH(QString, dialog);
        QFETCH(QString, logged);
        // The view and the master are renamed together, so the report still fits itself and only
        // the expected pipeline is missing.
        saveTemplate(QStringLiteral("Other Pipeline"), [](ReportEngine::Report &report) {
            report.masterPipeline = QStringLiteral("Data");
            report.dataViews[0].pipeline = QStringLiteral("Data");
        });
        // Without the Code column there is nothing to compare with the record's key, so
        // restrictToRecord cannot narrow the view.
        saveTemplate(QStringLiteral("No Key"), [](ReportEngine::Report &report) {
            report.dataViews[0].sql = QStringLiteral("SELECT StaffCode, Reason FROM Leave");
        });
        requestDefinition(QStringLiteral("I^StaffCode^S^-3"), QString(), merge);
        addLeave(LeaveOfNguyen, HrFixture::StaffNguyen, QStringLiteral("Family wedding"));
        // The alert did fire for the new leave, but neither an e-mail nor an entry may be left
        // without content. The user is told exactly once.
        QCOMPARE(emails()->recordCount(), 0);
        QVERIFY(entries().isEmpty());
        QCOMPARE(m->ui.dialogs.size(), 1);
        QVERIFY2(m->ui.dialogs.constFirst().text.contains(dialog), qPrintable(m->ui.dialogs.constFirst().text));
        QVERIFY2(EmailDataShare::runLogLines().join(u'\n').contains(logged), qPrintable(EmailDataShare::runLogLines().join(u'\n')));
    }

    // A merge that gives nothing for an e-mail already queued leaves it, and its open entries,
    // as they were.
    void aFailedRemergeKeepsTheEmail()
    {
        requestDefinition(QStringLiteral("I^StaffCode^S^-3"), QString());
        addLeave(LeaveOfNguyen, HrFixture::StaffNguyen, QStringLiteral("Family wedding"));
        // Kept for comparison: the stored content must stay identical after both failed attempts
        // below.
        const QString before = emails()->fieldByName(QStringLiteral("Content"))->asString();
        // As with the recipients, the report name is read when the record is posted, so the edit
        // works without loading the triggers again.
        auto definitions = m->newCursor(QStringLiteral("EmailDefault"));
        definitions->edit();
        definitions->fieldByName(QStringLiteral("DefaultMerge"))->setAsString(QStringLiteral("Gone"));
        definitions->post();
        Clock::setFixed(at(10, 40, 0));
        changeLeave(LeaveOfNguyen, QStringLiteral("Moving house"));
        QCOMPARE(emails()->fieldByName(QStringLiteral("Content"))->asString(), before);
        // The e-mail keeps the name of the report its content was made from, not the one that
        // failed. Its entry keeps 10:45:20 too, although a refresh at 10:40:00 would give
        // 10:55:00.
        QCOMPARE(emails()->fieldByName(QStringLiteral("MergeChosen"))->asString(), QStringLiteral("Leave Request"));
        QCOMPARE(entryTexts(), QStringList{"To 3003 open 10:45:20"});
        QVERIFY(EmailDataShare::runLogLines().join(u'\n').contains(QLatin1String("left as it was")));

        // An empty merge of the right report keeps the content as well.
        definitions->edit();
        definitions->fieldByName(QStringLiteral("DefaultMerge"))->setAsString(QStringLiteral("Leave Request"));
        definitions->post();
        RecordValues record;
        record.set(QStringLiteral("StaffCode"), HrFixture::StaffNguyen);
        const QString empty;
        // Creating is allowed in this call, so the false result comes from the content passed in
        // and not from a missing permission.
        QVERIFY(!module->QueueRecordValues(RequestAlert, LeaveOfNguyen, record, true, &empty));
        QCOMPARE(emails()->fieldByName(QStringLiteral("Content"))->asString(), before);
    }

    // The report library's default merge folder comes from the definition the module stands on.
    void defaultMergeName()
    {
        EmailModuleServices services;
        requestDefinition(QStringLiteral("I^StaffCode^S^-3"), QString(), QStringLiteral("Leave Approved"));
        // The service answers from the row this data set stands on, so it is opened and moved to
        // its first row before the question is asked.
        Engine::DataSet &definitions = module->dataSet(QStringLiteral("TcomEmailDefault"));
        TovrinCommon::OpenOrRefresh(definitions);
        definitions.first();
        QCOMPARE(services.defaultMergeName(), QStringLiteral("Leave Approved"));
        // Once the module is gone the service must answer with an empty name and not reach for it.
        // The reset in cleanup then finds nothing left to do.
        module.reset();
        QCOMPARE(services.defaultMergeName(), QString());
    }

    // A deleted contact's open entries are cancelled; its sent ones stay as they were.
    void aDeletedContactsEntriesAreCancelled()
    {
        // Nguyen gets the first leave's To entry and the manager its CC entry; the second leave is
        // Smith's. The cancellation must touch only the first of these.
        requestDefinition(QStringLiteral("I^StaffCode^S^-3"), QStringLiteral("1^StaffCode^S^-2"));
        addLeave(LeaveOfNguyen, HrFixture::StaffNguyen, QStringLiteral("Family wedding"));
        addLeave(LeaveOfSmith, HrFixture::StaffSmith, QStringLiteral("Surgery"));
        // Two further entries for Nguyen: one already sent, and one with e-mail code 0, which
        // belongs to no e-mail.
        m->addRow(QStringLiteral("EmailHistory"), {{"EmailCode", 1}, {"ContactCode", HrFixture::ContactNguyen}, {"SuccessFlag", true}});
        m->addRow(QStringLiteral("EmailHistory"), {{"EmailCode", 0}, {"ContactCode", HrFixture::ContactNguyen}});
        Clock::setFixed(at(11, 0, 0));
        EmailModuleServices services;
        services.CancelPendingForContact(HrFixture::ContactNguyen, m->database(QStringLiteral("DBCommon")));
        QStringList nguyens;
        for (const Entry &entry : entries())
            if (entry.contact == HrFixture::ContactNguyen)
                nguyens << entry.flags;
        // The order follows the history rows: the queued entry is cancelled, the sent one is
        // unchanged, and the one without an e-mail stays open.
        QCOMPARE(nguyens, (QStringList{"cancelled", "sent", "open"})); // the one without an e-mail stays
        // The manager's copy belongs to the same e-mail as the cancelled entry but to another
        // contact, so it stays open.
        QCOMPARE(entryTexts().filter(QLatin1String("3002")), QStringList{"CC 3002 open 10:45:20"});
        QStringList smiths;
        for (const Entry &entry : entries())
            if (entry.contact == HrFixture::ContactSmith)
                smiths << entry.flags;
        QCOMPARE(smiths, QStringList{"open"});
    }

    // One retry for the first lock conflict on any of the module's tables, then the message and
    // abort; the next conflict is retried again.
    void lockConflicts()
    {
        TtvnDBISAMTable &email = module->table(QStringLiteral("TcomEmail"));
        TtvnDBISAMTable &history = module->table(QStringLiteral("TcomEmailHistory"));
        const LockConflict conflict(QStringLiteral("locked"));
        // Starting from Fail shows that the handler itself sets Retry.
        DataAction action = DataAction::Fail;
        module->MasterEditError(email, conflict, action);
        QCOMPARE(action, DataAction::Retry);
        // The retry is counted for the module and not per table. The first conflict was on Email,
        // so this one on EmailHistory already aborts, and the message names EmailHistory.
        module->MasterEditError(history, conflict, action);
        QCOMPARE(action, DataAction::Abort);
        QCOMPARE(m->ui.dialogs.size(), 1);
        QCOMPARE(m->ui.dialogs.constFirst().lines.mid(0, 2),
                 (QStringList{"Lock Error!", "(C50) Cannot modify entry in table EmailHistory because the entry is being "
                                             "edited by another user"}));
        // The abort has given the retry back, so the next conflict is retried again without a
        // second dialog.
        module->MasterEditError(email, conflict, action);
        QCOMPARE(action, DataAction::Retry);
        // An error that is not a lock conflict is not retried: the action goes from Retry to Fail.
        module->MasterEditError(email, NotFound(QStringLiteral("gone")), action);
        QCOMPARE(action, DataAction::Fail);
    }
};

QTEST_MAIN(TestEmailAlerts)
#include "tst_emailalerts.moc"
