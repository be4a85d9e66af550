// The record-change triggers: which posts and deletes fire which alert definitions, with which
// key and add flag, over the HR fixture's tables.

#include "HrFixture.h"
#include "TestBackend.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "shared/EmailDataShare.h"
#include "shared/TtvnDBISAMTable.h"

#include <QTest>

using EmailDataShare::DummyEmailDB;

namespace {

// Key of the Leave row that init() adds. The expected texts spell it out as 7001, so they must
// change along with it.
constexpr qint64 LeaveOfNguyen = 7001;

// One call of the trigger callback: the definition's code, the key of the record concerned and the
// add flag.
struct Fired
{
    qint64 code;
    qint64 key;
    bool add;
    bool operator==(const Fired &other) const { return code == other.code && key == other.key && add == other.add; }
};

// Turns the calls into one text in the order they came, so a comparison covers count, order and
// values at once and a failure prints readably. Definition 4 for record 6002 with the add flag
// gives "4/6002/add"; no calls give an empty text.
QString describe(const QList<Fired> &fired)
{
    QStringList parts;
    for (const Fired &one : fired)
        parts << QStringLiteral("%1/%2/%3").arg(one.code).arg(one.key).arg(one.add ? "add" : "keep");
    return parts.join(u' ');
}

// Connects a cursor's events to the shared trigger object. The lambdas capture nothing and fetch
// that object at each event, so they hold no reference that could go stale. Deletion is hooked
// before it happens, while the record can still be read.
void hook(TtvnDBISAMTable &table)
{
    table.EmailBeforePost = [](TtvnDBISAMTable &t) { DummyEmailDB().EmailTriggerBeforePost(t); };
    table.EmailAfterPost = [](TtvnDBISAMTable &t) { DummyEmailDB().EmailTriggerAfterPost(t); };
    table.EmailBeforeDelete = [](TtvnDBISAMTable &t) { DummyEmailDB().EmailTriggerBeforeDelete(t); };
}

} // namespace

// Each test adds definition rows, calls load() to turn them into trigger lists, and then posts or
// deletes through a hooked cursor. The trigger object answers through the callback set in init(),
// which appends to a list that the test compares as text. That object, the run log and the suspend
// flag are shared by the whole process, so init() and cleanup() have to connect and release them
// around each test.
class TestEmailTriggers : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m;
    // Filled by the callback and emptied by init(). Within a test it keeps growing unless the test
    // clears it, so later expected texts may include earlier calls.
    QList<Fired> fired;

    // A value definition; flags are "new", "modify", "delete" in any combination.
    void valueDefinition(qint64 code, const QString &table, const QString &fields, const QStringList &flags,
                         bool enabled = true)
    {
        // UseField names the column whose value is passed on as the record key. The "V" makes this
        // a value alert, for which ChangeFields lists the watched columns and the three rec flags
        // choose the kinds of change.
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", code}, {"UseTable", table}, {"UseField", "Code"}, {"Level", 3}, {"Trigger", "V"},
                   {"EnableFlag", enabled}, {"ChangeFields", fields}, {"recNew", flags.contains("new")},
                   {"recModify", flags.contains("modify")}, {"recDelete", flags.contains("delete")},
                   {"Description", QStringLiteral("Alert %1").arg(code)}});
    }
    // The "D" makes this a date alert: TriggerBase names the date column to watch, and no change
    // flags or watched columns are given.
    void dateDefinition(qint64 code, const QString &table, const QString &dateColumn)
    {
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", code}, {"UseTable", table}, {"UseField", "Code"}, {"Level", 3}, {"Trigger", "D"},
                   {"EnableFlag", true}, {"AutoSendFlag", true}, {"TriggerBase", dateColumn}, {"TriggerType", "DA"}});
    }
    // The lists are built from the rows present at this moment, so it has to follow the
    // definitions a test adds or edits.
    void load() { DummyEmailDB().EmailTriggersLoad(m->table(QStringLiteral("EmailDefault"))); }

    // Opens a separate cursor under the caller's spelling of the table name, hooks it and leaves
    // it on the test's leave row. A missing row ends the run with qFatal, because QVERIFY returns
    // without a value and cannot be used in a function that returns one.
    std::unique_ptr<TtvnDBISAMTable> leaveCursor(const QString &name)
    {
        auto cursor = std::make_unique<TtvnDBISAMTable>();
        cursor->setDatabase(m->database(QStringLiteral("DBCustom")));
        cursor->setTableName(name);
        hook(*cursor);
        cursor->open();
        if (!cursor->locate(QStringLiteral("Code"), LeaveOfNguyen))
            qFatal("The fixture's leave row is missing");
        return cursor;
    }
    // One edit, one column and one post, so each call runs the post triggers once.
    static void change(TtvnDBISAMTable &table, const char *field, const QVariant &value)
    {
        table.edit();
        table.fieldByName(QLatin1String(field))->setValue(value);
        table.post();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        m = std::make_unique<HrFixture>();
        // Just these two columns are filled. ApprovedYes, Reason, Notes and LeaveCode stay empty,
        // and several tests count on that.
        m->addRow(QStringLiteral("Leave"), {{"Code", LeaveOfNguyen}, {"StaffCode", HrFixture::StaffNguyen}});
        m->table(QStringLiteral("EmailDefault"));
        fired.clear();
        // The trigger object gets the address of the fixture's table and a callback that captures
        // this test, so both must stay valid until cleanup() replaces them.
        DummyEmailDB().EmailTriggerInit(&m->table(QStringLiteral("EmailDefault")),
                                        [this](qint64 code, qint64 key, TtvnDBISAMTable &, bool add) {
                                            fired << Fired{code, key, add};
                                        });
        // Some tests expect exactly one log line, so lines left by an earlier test must go.
        EmailDataShare::clearRunLog();
    }
    void cleanup()
    {
        // Table and callback are taken back while the fixture still exists; after m.reset() the
        // address would point to a destroyed table.
        DummyEmailDB().EmailTriggerInit(nullptr, {});
        DummyEmailDB().EmailTriggersLoad(m->table(QStringLiteral("EmailDefault"))); // nothing enabled is left
        m.reset();
    }

    // The watched table is named as a file: "Leave.DAT" watches the table however its cursor
    // names it; a definition without the extension watches nothing.
    void tableNamesMatchAsFiles()
    {
        valueDefinition(1, QStringLiteral("Leave.DAT"), QStringLiteral("Notes"), {"modify"});
        valueDefinition(2, QStringLiteral("Leave"), QStringLiteral("Notes"), {"modify"});
        load();
        // Both spellings must fire definition 1 and neither definition 2. The spelling itself is
        // written to Notes, so the second pass changes the column again and does not post the same
        // value.
        for (const QString &name : {QStringLiteral("Leave.DAT"), QStringLiteral("leave")}) {
            fired.clear();
            auto leave = leaveCursor(name);
            change(*leave, "Notes", name);
            QCOMPARE(describe(fired), QStringLiteral("1/7001/add"));
        }
        QVERIFY(DummyEmailDB().valueTriggers(QStringLiteral("Staff")).isEmpty());
    }

    void watchedColumnsDecide_data()
    {
        QTest::addColumn<QString>("watched");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("raised");
        QTest::newRow("another column") << "ApprovedYes" << "Notes" << QVariant("Seen") << false;
        QTest::newRow("empty to true") << "ApprovedYes" << "ApprovedYes" << QVariant(true) << true;
        // An empty flag and a false one count as different values, so this is a change. The
        // lower-case column name also shows that case does not matter in the watched list.
        QTest::newRow("empty to false") << "approvedyes" << "ApprovedYes" << QVariant(false) << true;
        // The blank after the comma must not become part of the second column name.
        QTest::newRow("one of a list") << "Reason, ApprovedYes" << "ApprovedYes" << QVariant(true) << true;
        // Watching all fields leaves the first column out: a new StaffCode alone raises nothing,
        // while the next row's Reason does.
        QTest::newRow("all fields, first column") << "*** All Fields" << "StaffCode" << QVariant(HrFixture::StaffBrown) << false;
        QTest::newRow("all fields, a later one") << "*** All Fields" << "Reason" << QVariant("Move") << true;
    }
    void watchedColumnsDecide()
    {
        QFETCH(QString, watched);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, raised);
        valueDefinition(3, QStringLiteral("Leave.DAT"), watched, {"modify"});
        load();
        auto leave = leaveCursor(QStringLiteral("Leave"));
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid for the whole call.
        change(*leave, column.toLatin1().constData(), value);
        QCOMPARE(describe(fired), raised ? QStringLiteral("3/7001/add") : QString());
        // Whether or not an alert was raised, the post must leave no mark behind that a later post
        // could take for its own change.
        QVERIFY(!leave->ChangedFlags.EmailPending && !leave->InsertedFlags.EmailPending);
    }

    void suspendedTriggersTouchNoMark()
    {
        valueDefinition(3, QStringLiteral("Leave.DAT"), QStringLiteral("Reason"), {"modify"});
        load();
        auto leave = leaveCursor(QStringLiteral("Leave"));
        leave->InsertedFlags.EmailPending = true; // left by the record window's Insert
        {
            // The flag is global to the process. Its earlier value is put back, so the post
            // further down and the tests after this one run with triggers working again.
            const bool before = EmailDataShare::EmailTriggersSuspended;
            EmailDataShare::EmailTriggersSuspended = true;
            change(*leave, "Reason", QStringLiteral("Move"));
            EmailDataShare::EmailTriggersSuspended = before;
        }
        QVERIFY(fired.isEmpty());
        // A suspended post neither uses up the mark that was already there nor sets one for its
        // own change, although Reason is a watched column.
        QVERIFY(leave->InsertedFlags.EmailPending);
        QVERIFY(!leave->ChangedFlags.EmailPending);
        // The next post reads the mark and clears it.
        change(*leave, "Notes", QStringLiteral("Seen"));
        QVERIFY(!leave->InsertedFlags.EmailPending);
    }

    // An insert raises the new-record alert; the post after it raises it again with the record
    // filled in; from then on the record's changes raise the change alerts.
    void aNewHazardThenItsChanges()
    {
        valueDefinition(4, QStringLiteral("Hazard.DAT"), QString(), {"new"});
        valueDefinition(5, QStringLiteral("Hazard.DAT"), QStringLiteral("Description"), {"modify"});
        load();
        // This cursor comes from the fixture, so the events are attached here by hand; they have
        // to be in place before the first post.
        auto hazard = m->newCursor(QStringLiteral("Hazard"));
        hook(*hazard);
        hazard->append();
        hazard->fieldByName(QStringLiteral("Code"))->setAsInteger(6002);
        hazard->post();
        QCOMPARE(describe(fired), QStringLiteral("4/6002/add"));
        // Definition 5 watches Description, yet this first change must repeat definition 4. The
        // list is not cleared between the steps, so the expected text grows by one entry each
        // time.
        change(*hazard, "Description", QStringLiteral("Oil on the floor"));
        QCOMPARE(describe(fired), QStringLiteral("4/6002/add 4/6002/add"));
        // The second change of the same column is the first to raise definition 5.
        change(*hazard, "Description", QStringLiteral("Oil on the floor, cleaned"));
        QCOMPARE(describe(fired), QStringLiteral("4/6002/add 4/6002/add 5/6002/add"));
        // Back at -1, no new record is waiting for its follow-up post.
        QCOMPARE(hazard->NewEntryKey, -1);
    }

    // Definition 7 watches the same table for new records and must stay silent. The alert for the
    // deletion still carries the key 7001, though the record itself is gone by the time of the
    // check.
    void deletionsQueueTheirAlerts()
    {
        valueDefinition(6, QStringLiteral("Leave.DAT"), QString(), {"delete"});
        valueDefinition(7, QStringLiteral("Leave.DAT"), QString(), {"new"});
        load();
        auto leave = leaveCursor(QStringLiteral("Leave"));
        leave->deleteRecord();
        QCOMPARE(describe(fired), QStringLiteral("6/7001/add"));
    }

    // A date alert is queued again, without creating an e-mail, when its own date column changes,
    // also on a table without a change alert.
    void aDateColumnChangeRequeuesItsAlert()
    {
        dateDefinition(8, QStringLiteral("Leave.DAT"), QStringLiteral("FinishDate"));
        load();
        auto leave = leaveCursor(QStringLiteral("Leave"));
        // Another column of the same row comes first, to show that a post alone does not queue the
        // date alert.
        change(*leave, "Reason", QStringLiteral("Move"));
        QVERIFY(fired.isEmpty());
        // The add flag is false here, which describe() writes as "keep".
        change(*leave, "FinishDate", QDate(2024, 3, 20));
        QCOMPARE(describe(fired), QStringLiteral("8/7001/keep"));
    }

    // A definition whose watched column the table lacks is reported once; the post stands and
    // the other alerts still fire.
    void aBrokenDefinitionLeavesThePostStanding()
    {
        valueDefinition(9, QStringLiteral("Leave.DAT"), QStringLiteral("NoSuchColumn"), {"modify"});
        load();
        auto leave = leaveCursor(QStringLiteral("Leave"));
        QVERIFY_THROWS_NO_EXCEPTION(change(*leave, "Reason", QStringLiteral("Move")));
        // Read back through the fixture and not from the cursor, to show that the row was really
        // written.
        QCOMPARE(m->stored(QStringLiteral("Leave"), LeaveOfNguyen, QStringLiteral("Reason")).toString(),
                 QStringLiteral("Move"));
        QCOMPARE(EmailDataShare::runLogLines().size(), 1);
        // The column was defined in mixed case, but the report names it in capitals.
        QVERIFY(EmailDataShare::runLogLines().constFirst().contains(QLatin1String("NOSUCHCOLUMN")));
        // The single log line comes with a single status text for the user.
        QCOMPARE(m->ui.statusTexts.size(), 1);
    }

    // A key column that holds no integer, or nothing, queues nothing and is reported.
    void keysThatAreNoIntegers_data()
    {
        QTest::addColumn<QString>("keyColumn");
        // Reason is a text column and holds "Move" when the key is read; LeaveCode is never
        // filled, so it covers the key without a value.
        QTest::newRow("text") << "Reason";
        QTest::newRow("empty") << "LeaveCode";
    }
    void keysThatAreNoIntegers()
    {
        QFETCH(QString, keyColumn);
        valueDefinition(12, QStringLiteral("Leave.DAT"), QStringLiteral("Notes"), {"modify"});
        TtvnDBISAMTable &definitions = m->table(QStringLiteral("EmailDefault"));
        // valueDefinition() always writes Code as the key column, so the row is changed afterwards
        // and before load() reads it.
        QVERIFY(definitions.locate(QStringLiteral("Code"), 12));
        definitions.edit();
        definitions.fieldByName(QStringLiteral("UseField"))->setAsString(keyColumn);
        definitions.post();
        load();
        auto leave = leaveCursor(QStringLiteral("Leave"));
        // Both columns go into one post, which change() cannot do. Notes is the watched one and
        // raises the alert, while Reason supplies the unusable key in the "text" case.
        leave->edit();
        leave->fieldByName(QStringLiteral("Reason"))->setAsString(QStringLiteral("Move"));
        leave->fieldByName(QStringLiteral("Notes"))->setAsString(QStringLiteral("Seen"));
        QVERIFY_THROWS_NO_EXCEPTION(leave->post());
        QVERIFY(fired.isEmpty());
        QCOMPARE(EmailDataShare::runLogLines().size(), 1);
        // The unusable key stops the alert, not the user's change.
        QCOMPARE(m->stored(QStringLiteral("Leave"), LeaveOfNguyen, QStringLiteral("Notes")).toString(), QStringLiteral("Seen"));
    }

    // A queued definition that is gone is ignored; a definition disabled before the next load no
    // longer fires, and the list empties.
    void listsFollowTheDefinitions()
    {
        valueDefinition(10, QStringLiteral("Leave.DAT"), QStringLiteral("Reason"), {"modify"});
        dateDefinition(11, QStringLiteral("Leave.DAT"), QStringLiteral("FinishDate"));
        load();
        // The lookups ignore case and accept the name with or without its extension.
        QCOMPARE(DummyEmailDB().valueTriggers(QStringLiteral("LEAVE")).size(), 1);
        QCOMPARE(DummyEmailDB().dateTriggers(QStringLiteral("leave.dat")).size(), 1);
        TtvnDBISAMTable &definitions = m->table(QStringLiteral("EmailDefault"));
        QVERIFY(definitions.locate(QStringLiteral("Code"), 10));
        // No load() follows, so definition 10 is still in the list when Reason changes. The post
        // finds its row gone and must fire nothing.
        definitions.deleteRecord();
        auto leave = leaveCursor(QStringLiteral("Leave"));
        change(*leave, "Reason", QStringLiteral("Move"));
        QVERIFY(fired.isEmpty());
        QVERIFY(definitions.locate(QStringLiteral("Code"), 11));
        definitions.edit();
        // Date definition 11 is disabled and not deleted, so its row still exists and load() has
        // to leave it out by the flag.
        definitions.fieldByName(QStringLiteral("EnableFlag"))->setAsBoolean(false);
        definitions.post();
        load();
        QVERIFY(DummyEmailDB().valueTriggers(QStringLiteral("Leave")).isEmpty());
        QVERIFY(DummyEmailDB().dateTriggers(QStringLiteral("Leave")).isEmpty());
        // The definitions table is shared with the fixture, so loading must not leave a filter on
        // it that would hide rows from later searches.
        QCOMPARE(definitions.filter(), QString());
    }
};

// Generates main(), which creates the application object and runs the test slots. The class is
// declared in a .cpp file, so its generated moc code has to be included below.
QTEST_MAIN(TestEmailTriggers)
#include "tst_emailtriggers.moc"
