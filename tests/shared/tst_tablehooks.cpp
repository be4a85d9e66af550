/*
 * Checks in which order a TtvnDBISAMTable runs its hooks and its ordinary dataset events, and what
 * switches them off. LoggedTable gives each hook and event a handler that appends its name to one
 * list, so a test performs an insert, edit or delete and compares the list with the expected
 * sequence. Other tests replace single handlers to see what a hook can read, stop or stamp at that
 * moment. The tables live in a test database that init builds afresh for each row, with the global
 * clock and application state reset around it.
 */
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"

#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/Schema.h"
#include "platform/AppState.h"
#include "platform/Clock.h"

#include <QHash>
#include <QTest>

namespace {

// Builds a definition with the columns Code and Name plus the stamp columns asked for, so tests
// can choose which of them a table lacks.
Engine::TableDef tableDef(const QString &name, const QStringList &stampColumns)
{
    Engine::TableDef def;
    def.database = QStringLiteral("DBCommon");
    def.name = name;
    def.columns = {Engine::columnDef(QStringLiteral("Code"), Engine::FieldType::Integer),
                   Engine::columnDef(QStringLiteral("Name"), Engine::FieldType::String, 30)};
    for (const QString &stampColumn : stampColumns) {
        // Only CreatedWhen is a timestamp, which takes no length; the other stamp columns are
        // texts of 50 characters.
        const bool when = stampColumn == QLatin1String("CreatedWhen");
        def.columns.append(Engine::columnDef(stampColumn, when ? Engine::FieldType::DateTime : Engine::FieldType::String, when ? 0 : 50));
    }
    // Code is the primary key, so rows put into one table need different codes.
    def.indexes = {{QString(), {QStringLiteral("Code")}, Engine::IndexOption::Primary}};
    return def;
}

// A table with both switches on whose every hook and own event writes its name into one log.
struct LoggedTable
{
    TtvnDBISAMTable table;
    // The handlers capture this object's address to reach the log, so a LoggedTable must stay
    // where it was constructed and not be copied or moved.
    QStringList log;

    explicit LoggedTable(Engine::Database *db, const QString &name = QStringLiteral("HookTest"))
    {
        // Email is already on after construction while Audit is off, so only this one needs
        // setting to have both on.
        table.Audit = true;
        table.setDatabase(db);
        table.setTableName(name);
        // Hooks receive the derived table and ordinary events the base DataSet, hence two makers.
        // The captured entry is a bare pointer, which is fine for string literals, as they last as
        // long as the program.
        auto logAs = [this](const char *entry) { return [this, entry](TtvnDBISAMTable &) { log << entry; }; };
        auto ownAs = [this](const char *entry) { return [this, entry](Engine::DataSet &) { log << entry; }; };
        table.EmailBeforePost = logAs("EmailBeforePost");
        table.EmailAfterPost = logAs("EmailAfterPost");
        table.EmailBeforeDelete = logAs("EmailBeforeDelete");
        table.EmailAfterDelete = logAs("EmailAfterDelete");
        table.AuditBeforePost = logAs("AuditBeforePost");
        table.AuditAfterPost = logAs("AuditAfterPost");
        table.NewRecordHook = logAs("NewRecordHook");
        table.beforePost = ownAs("BeforePost");
        table.afterPost = ownAs("AfterPost");
        table.beforeDelete = ownAs("BeforeDelete");
        table.afterDelete = ownAs("AfterDelete");
        table.onNewRecord = ownAs("OnNewRecord");
        // Opening comes last, once the database, the name and all handlers are in place.
        table.open();
    }

    // Runs a whole insert: append sets off the new-record handlers, post the ones before and after
    // posting. Code must be filled in between, because it is the key.
    void appendRow(int code)
    {
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
        table.post();
    }
};

} // namespace

class TestTableHooks : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Comes from m_data and is of use only while that exists; init renews both together.
    Engine::Database *m_db = nullptr;

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        // Cleared before anything else, so a user left by an earlier test cannot end up in a
        // stamp.
        AppState::instance().reset();
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBCommon"));
        m_db = m_data->addDatabase(QStringLiteral("DBCommon"));
        m_db->ensureTable(tableDef(QStringLiteral("HookTest"), {}));
        // The three definitions differ only in their stamp columns: none, all three, or the time
        // alone. StampNewRecord has to cope with what it finds.
        m_db->ensureTable(tableDef(QStringLiteral("Stamped"), {"CreatedBy", "CreatedByEmployee", "CreatedWhen"}));
        m_db->ensureTable(tableDef(QStringLiteral("WhenOnly"), {"CreatedWhen"}));
        Engine::TableDef defaulted = tableDef(QStringLiteral("Defaulted"), {});
        // The default is written as an SQL expression, so the inner quotes belong to it; the field
        // itself receives fresh without them.
        defaulted.columns[1].defaultValue = QStringLiteral("'fresh'");
        m_db->ensureTable(defaulted);
    }

    void cleanup()
    {
        // Tables are locals of the test functions and so are already destroyed when the database
        // goes away here.
        m_data.reset();
        Clock::setFixed(QDateTime());
        AppState::instance().reset();
    }

    void constructionDefaults()
    {
        TtvnDBISAMTable table;
        QVERIFY(table.Email);
        QVERIFY(!table.Audit);
        QCOMPARE(table.NewEntryKey, -1);
        QVERIFY(!table.InsertedFlags.EmailPending && !table.InsertedFlags.AuditPending);
        QVERIFY(!table.ChangedFlags.EmailPending && !table.ChangedFlags.AuditPending);
    }

    // Within each phase the e-mail hook comes first, then tracking, then the table's own event.
    // Each switch silences its own hooks only, while NewRecordHook and the ordinary events run
    // regardless. Tracking has no delete hook, so the removal lists depend on the e-mail switch
    // alone.
    void hookOrder_data()
    {
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("audit");
        QTest::addColumn<QStringList>("insert");
        QTest::addColumn<QStringList>("remove");
        QTest::newRow("both on")
            << true << true
            << QStringList{"NewRecordHook", "OnNewRecord", "EmailBeforePost", "AuditBeforePost", "BeforePost",
                           "EmailAfterPost", "AuditAfterPost", "AfterPost"}
            << QStringList{"EmailBeforeDelete", "BeforeDelete", "EmailAfterDelete", "AfterDelete"};
        QTest::newRow("e-mail off: tracking and new-record hooks still run")
            << false << true
            << QStringList{"NewRecordHook", "OnNewRecord", "AuditBeforePost", "BeforePost", "AuditAfterPost",
                           "AfterPost"}
            << QStringList{"BeforeDelete", "AfterDelete"};
        QTest::newRow("tracking off")
            << true << false
            << QStringList{"NewRecordHook", "OnNewRecord", "EmailBeforePost", "BeforePost", "EmailAfterPost",
                           "AfterPost"}
            << QStringList{"EmailBeforeDelete", "BeforeDelete", "EmailAfterDelete", "AfterDelete"};
        QTest::newRow("both off: the new-record hook always runs")
            << false << false << QStringList{"NewRecordHook", "OnNewRecord", "BeforePost", "AfterPost"}
            << QStringList{"BeforeDelete", "AfterDelete"};
    }
    void hookOrder()
    {
        QFETCH(bool, email);
        QFETCH(bool, audit);
        QFETCH(QStringList, insert);
        QFETCH(QStringList, remove);
        LoggedTable logged(m_db);
        // The switches are set after the table was opened, so they have to be looked at when a
        // hook is due and not just at opening.
        logged.table.Email = email;
        logged.table.Audit = audit;
        logged.appendRow(1);
        QCOMPARE(logged.log, insert);
        // Emptied so that the second comparison covers the delete alone.
        logged.log.clear();
        logged.table.deleteRecord();
        QCOMPARE(logged.log, remove);
    }

    // Changing an existing row is no new record, so the list equals that of an insert without its
    // first two entries.
    void editPostRunsThePostHooksOnly()
    {
        LoggedTable logged(m_db);
        logged.appendRow(1);
        logged.log.clear();
        logged.table.edit();
        logged.table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("changed"));
        logged.table.post();
        QCOMPARE(logged.log, (QStringList{"EmailBeforePost", "AuditBeforePost", "BeforePost", "EmailAfterPost",
                                          "AuditAfterPost", "AfterPost"}));
    }

    // applyDefaultSwitches decides from the table and database names, and the tables here are
    // never opened. Staff.DAT gets tracking while Leave.DAT of the same database does not, so the
    // database name alone is not enough.
    void switchesAsDeclared_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("audit");
        QTest::newRow("staff") << "Staff.DAT" << "DBCustom" << true << true;
        QTest::newRow("leave export") << "LeaveExport" << "DBCustom" << true << true;
        QTest::newRow("another custom table") << "Leave.DAT" << "DBCustom" << true << false;
        // The database name is empty here, so the table name by itself must be enough to turn both
        // switches off.
        QTest::newRow("a security table, by its declaration") << "User.DAT" << "" << false << false;
        // The reverse case: the table name is unknown and the database name decides.
        QTest::newRow("an undeclared table of the security database") << "Scratch" << "DBSecurity" << false << false;
    }
    void switchesAsDeclared()
    {
        QFETCH(QString, table);
        QFETCH(QString, database);
        QFETCH(bool, email);
        QFETCH(bool, audit);
        TtvnDBISAMTable declared;
        declared.setDatabaseName(database);
        declared.setTableName(table);
        declared.applyDefaultSwitches();
        QCOMPARE(declared.Email, email);
        QCOMPARE(declared.Audit, audit);
    }

    // One row per hook, so that each is left out once while the other six stay assigned.
    void unassignedHooksAreSkipped_data()
    {
        QTest::addColumn<QString>("unassigned");
        for (const char *hook : {"EmailBeforePost", "EmailAfterPost", "EmailBeforeDelete", "EmailAfterDelete",
                                 "AuditBeforePost", "AuditAfterPost", "NewRecordHook"})
            QTest::newRow(hook) << hook;
    }
    void unassignedHooksAreSkipped()
    {
        QFETCH(QString, unassigned);
        LoggedTable logged(m_db);
        TtvnDBISAMTable &t = logged.table;
        // Maps each name to the address of the member in this table, which lets the row's text
        // pick the hook to clear. The pointers hold as long as logged does.
        const QHash<QString, TtvnDBISAMTable::NotifyEvent *> hooks{
            {"EmailBeforePost", &t.EmailBeforePost}, {"EmailAfterPost", &t.EmailAfterPost},
            {"EmailBeforeDelete", &t.EmailBeforeDelete}, {"EmailAfterDelete", &t.EmailAfterDelete},
            {"AuditBeforePost", &t.AuditBeforePost}, {"AuditAfterPost", &t.AuditAfterPost},
            {"NewRecordHook", &t.NewRecordHook}};
        *hooks.value(unassigned) = nullptr;
        logged.appendRow(5);
        t.deleteRecord();
        // Every other hook and every event of the table's own still ran, in their order.
        QStringList expected{"NewRecordHook", "OnNewRecord", "EmailBeforePost", "AuditBeforePost", "BeforePost",
                             "EmailAfterPost", "AuditAfterPost", "AfterPost",
                             "EmailBeforeDelete", "BeforeDelete", "EmailAfterDelete", "AfterDelete"};
        // Each name stands in the list once, so removing one entry leaves exactly what should
        // still run.
        expected.removeOne(unassigned);
        QCOMPARE(logged.log, expected);
        // The insert and delete must have done their work too, not just called their handlers.
        QVERIFY(t.isEmpty());
    }

    void newRecordHookRunsBeforeTheDefaults()
    {
        LoggedTable logged(m_db, QStringLiteral("Defaulted"));
        // Fetched once after opening and read inside both handlers; the field shows the current
        // row, so it follows the append.
        Engine::Field *name = logged.table.fieldByName(QStringLiteral("Name"));
        QStringList seen;
        logged.table.NewRecordHook = [&](TtvnDBISAMTable &) { seen << "hook:" + name->asString(); };
        logged.table.onNewRecord = [&](Engine::DataSet &) { seen << "own:" + name->asString(); };
        logged.table.append();
        // The hook still sees an empty Name and the table's own event sees the default. So a value
        // set in the hook comes before the defaults, and code that needs the defaults belongs in
        // onNewRecord.
        QCOMPARE(seen, (QStringList{"hook:", "own:fresh"}));
        logged.table.cancel();
    }

    void failingBeforePostHookAbortsThePost()
    {
        LoggedTable logged(m_db);
        // Replaces the logging handler with one that throws. EmailBeforePost comes earlier and has
        // already run by then, which is why the log is searched for BeforePost and not expected to
        // be empty.
        logged.table.AuditBeforePost = [](TtvnDBISAMTable &) { throw Engine::EngineError(QStringLiteral("refused")); };
        logged.table.append();
        logged.table.fieldByName(QStringLiteral("Code"))->setAsInteger(1);
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, logged.table.post());
        // The row stays in insert state with its values, so the user can correct it and post again
        // or cancel.
        QCOMPARE(logged.table.state(), Engine::DataSetState::Insert);
        QVERIFY(!logged.log.contains(QStringLiteral("BeforePost"))); // the table's own event never ran
        logged.table.cancel();
        // After cancelling nothing is left, which proves that the refused row never reached the
        // table.
        QVERIFY(logged.table.isEmpty());
    }

    void hooksSeeThePendingMarks()
    {
        // The hook owners' use of the marks: set before the post, read and cleared after it.
        LoggedTable logged(m_db);
        bool seenInAfterPost = false;
        logged.table.AuditBeforePost = [](TtvnDBISAMTable &t) {
            // The state has to be read before the post, while it still tells an insert from an
            // edit. The mark carries that knowledge over to the hook that runs afterwards.
            if (t.state() == Engine::DataSetState::Insert)
                t.InsertedFlags.AuditPending = true;
        };
        logged.table.AuditAfterPost = [&seenInAfterPost](TtvnDBISAMTable &t) {
            seenInAfterPost = t.InsertedFlags.AuditPending;
            // The table leaves the mark to the hooks, so it must be cleared here or a later edit
            // would look like an insert.
            t.InsertedFlags.AuditPending = false;
        };
        logged.appendRow(1);
        QVERIFY(seenInAfterPost);
        QVERIFY(!logged.table.InsertedFlags.AuditPending);
    }

    // An empty QVariant means that the column must be null. In the last row the two expected
    // values are not compared at all, as WhenOnly has neither column.
    void stamp_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QVariant>("createdBy");
        QTest::addColumn<QVariant>("createdByEmployee");
        QTest::newRow("logged in, main window created")
            << "Stamped" << "ADMIN" << "Smith, John Mr" << QVariant("ADMIN") << QVariant("Smith, John Mr");
        QTest::newRow("before the main window: no employee name")
            << "Stamped" << "ADMIN" << "" << QVariant("ADMIN") << QVariant();
        QTest::newRow("before log-in: only the time") << "Stamped" << "" << "" << QVariant() << QVariant();
        QTest::newRow("timestamp column only") << "WhenOnly" << "ADMIN" << "Smith" << QVariant() << QVariant();
    }
    void stamp()
    {
        QFETCH(QString, table);
        QFETCH(QString, user);
        QFETCH(QString, employee);
        QFETCH(QVariant, createdBy);
        QFETCH(QVariant, createdByEmployee);
        const QDateTime now(QDate(2024, 3, 5), QTime(9, 30, 15));
        // With the clock fixed, the stamped time can be compared exactly, down to the second.
        Clock::setFixed(now);
        // The user must be in place before append, because the stamp is written when the new
        // record starts and not when it is posted.
        AppState::instance().userCode = user;
        AppState::instance().userFullName = employee;

        TtvnDBISAMTable stamped;
        stamped.setDatabase(m_db);
        stamped.setTableName(table);
        stamped.NewRecordHook = CommonDataShare::StampNewRecord;
        stamped.open();
        stamped.append();
        stamped.fieldByName(QStringLiteral("Code"))->setAsInteger(1);
        stamped.post();
        // Reads the row again, so the comparisons see what was stored and not just what the edit
        // buffer held.
        stamped.refresh();
        QCOMPARE(stamped.fieldByName(QStringLiteral("CreatedWhen"))->asDateTime(), now);
        // findField gives null for a column the table lacks, so that check is skipped. A null
        // field becomes an empty QVariant, so a blank text written for an unknown employee would
        // fail where null is expected.
        if (Engine::Field *by = stamped.findField(QStringLiteral("CreatedBy")))
            QCOMPARE(by->isNull() ? QVariant() : QVariant(by->asString()), createdBy);
        if (Engine::Field *name = stamped.findField(QStringLiteral("CreatedByEmployee")))
            QCOMPARE(name->isNull() ? QVariant() : QVariant(name->asString()), createdByEmployee);
    }

    void noHookNoStamp()
    {
        // A user is logged in, so the missing hook is the only reason for the fields to stay null.
        // Stamping is something a table opts into and does not follow from having the columns.
        AppState::instance().userCode = QStringLiteral("ADMIN");
        TtvnDBISAMTable payrollLink;
        payrollLink.setDatabase(m_db);
        payrollLink.setTableName(QStringLiteral("Stamped"));
        payrollLink.open();
        payrollLink.append();
        QVERIFY(payrollLink.fieldByName(QStringLiteral("CreatedWhen"))->isNull());
        QVERIFY(payrollLink.fieldByName(QStringLiteral("CreatedBy"))->isNull());
        payrollLink.cancel();
    }
};

QTEST_GUILESS_MAIN(TestTableHooks)
#include "tst_tablehooks.moc"
