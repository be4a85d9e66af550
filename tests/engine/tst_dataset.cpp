/*
 * Pins down how a DataSet moves, edits, filters, searches and reports, using tables held in
 * memory. Most tests take a staff table from Fixture, drive it by direct calls or by a script of
 * step names that run() looks up in steps(), and compare the cursor, state and rows afterwards.
 * What the dataset announces is captured in two ways: recordEvents() fills its event handlers, and
 * RecordingListener is attached from outside. Subclasses of MemTable replace single back end calls
 * to bring about lock conflicts, failed writes, defaults and stored columns.
 */
#include "tst_dataset_fixture.h"

#include "engine/Errors.h"

#include <QTest>
#include <functional>

using namespace Engine;

namespace {

// A memory table whose locks and writes fail a given number of times, and which records the
// lock calls, to stand in for a back end with other users on it.
class FlakyTable : public MemTable
{
public:
    // The three counters count down, one for each refused call. With 2 here the first two locks
    // fail and the third succeeds; 0 means no failure.
    int lockFailures = 0;
    int writeFailures = 0;
    int deleteFailures = 0;
    // When set, this name is written into the stored row as soon as a lock on it is granted, as if
    // another user had changed the row just before.
    QString renameOnLock;
    QStringList calls;

protected:
    // The call is recorded before the failure check, so refused attempts are counted as well;
    // editErrorEvent relies on that to count retries.
    void backendLock(const QVariant &rowId) override
    {
        calls << QStringLiteral("lock %1").arg(rowId.toInt());
        if (lockFailures > 0) {
            --lockFailures;
            throw LockConflict(QStringLiteral("Record locked by another user"));
        }
        // Runs only once the lock is granted, and writes through MemTable directly, so the
        // dataset's own copy of the row is out of date until it reads the row again. Value 1 is
        // the Name field.
        if (!renameOnLock.isEmpty()) {
            RowBuffer row;
            MemTable::backendFetchById(rowId, row);
            row.values[1] = renameOnLock;
            MemTable::backendUpdate(rowId, row.values, {});
        }
    }
    void backendUnlock(const QVariant &rowId) override { calls << QStringLiteral("unlock %1").arg(rowId.toInt()); }
    // Throws before the row reaches MemTable, so a failed attempt stores nothing and a retry
    // cannot leave two rows.
    QVariant backendInsert(const QList<QVariant> &values) override
    {
        if (writeFailures > 0) {
            --writeFailures;
            throw DuplicateKey(QStringLiteral("Duplicate key in TStaff"));
        }
        return MemTable::backendInsert(values);
    }
    // As with inserts, a refused delete leaves the row in place for the next attempt.
    void backendDelete(const QVariant &rowId) override
    {
        if (deleteFailures > 0) {
            --deleteFailures;
            throw LockConflict(QStringLiteral("Record locked by another user"));
        }
        MemTable::backendDelete(rowId);
    }
};

// Gives three rows, codes 1 to 3 with names Name1 to Name3, and the cursor on the first. The call
// list is cleared last, so a test sees only the lock calls that it causes itself.
std::unique_ptr<FlakyTable> flakyStaff()
{
    auto table = std::make_unique<FlakyTable>();
    table->setName(QStringLiteral("TStaff"));
    table->addField(QStringLiteral("Code"), FieldType::Integer);
    table->addField(QStringLiteral("Name"), FieldType::String, 10);
    table->open();
    for (int i = 1; i <= 3; ++i) {
        table->append();
        table->field(0)->setAsInteger(i);
        table->field(1)->setAsString(QStringLiteral("Name%1").arg(i));
        table->post();
    }
    table->first();
    table->calls.clear();
    return table;
}

// Writes the name of each event into a list as it runs.
void recordEvents(DataSet &ds, QStringList &log)
{
    // Each handler keeps a reference to the list, so the list must outlive the dataset, whose
    // closing on destruction also runs events. The names are string literals, so keeping the bare
    // pointer is enough.
    const auto note = [&log](const char *name) { return [&log, name](DataSet &) { log << QLatin1String(name); }; };
    ds.beforeInsert = note("BeforeInsert");
    ds.afterInsert = note("AfterInsert");
    ds.beforeEdit = note("BeforeEdit");
    ds.afterEdit = note("AfterEdit");
    ds.beforePost = note("BeforePost");
    ds.afterPost = note("AfterPost");
    ds.beforeCancel = note("BeforeCancel");
    ds.afterCancel = note("AfterCancel");
    ds.beforeDelete = note("BeforeDelete");
    ds.afterDelete = note("AfterDelete");
    ds.beforeScroll = note("BeforeScroll");
    ds.afterScroll = note("AfterScroll");
    // This replaces any handler already set. A test that needs its own OnNewRecord must therefore
    // set it after calling recordEvents().
    ds.onNewRecord = note("OnNewRecord");
    ds.beforeOpen = note("BeforeOpen");
    ds.afterOpen = note("AfterOpen");
    ds.beforeClose = note("BeforeClose");
    ds.afterClose = note("AfterClose");
    ds.beforeRefresh = note("BeforeRefresh");
    ds.afterRefresh = note("AfterRefresh");
}

// Keeps one short word for each notification in order of arrival, so a test can compare the whole
// sequence and would notice an extra or repeated call.
class RecordingListener : public DataSetListener
{
public:
    QStringList calls;
    void dataSetStateChanged(DataSet &) override { calls << QStringLiteral("state"); }
    void dataSetScrolled(DataSet &) override { calls << QStringLiteral("scrolled"); }
    void dataSetChanged(DataSet &) override { calls << QStringLiteral("changed"); }
    void fieldChanged(DataSet &, Field &field) override { calls << QStringLiteral("field ") + field.fieldName(); }
    void controlsEnabled(DataSet &, bool enabled) override
    {
        calls << (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    }
    void dataSetDestroyed(DataSet &) override { calls << QStringLiteral("destroyed"); }
};

// A source that reports stored columns, for the fields a dataset makes itself.
class ColumnSource : public MemTable
{
protected:
    // The last value of each entry marks a required column, which here is Code alone;
    // fieldsFromStoredColumns checks that this reaches the field made from it.
    QList<ColumnInfo> backendColumns() override
    {
        return {{QStringLiteral("Code"), FieldType::Integer, 0, true},
                {QStringLiteral("Name"), FieldType::String, 20, false},
                {QStringLiteral("Start"), FieldType::Date, 0, false}};
    }
};

// One step of a script run on a dataset.
using Step = std::function<void(DataSet &)>;

// The words of the scripts. "set" writes 9 into Code, a value that no fixture row has, so a 9 in
// an expected result means the row the script wrote. "+9" and "-9" overshoot in either direction,
// as the tables start with at most five rows.
const QHash<QString, Step> &steps()
{
    static const QHash<QString, Step> table = {
        {QStringLiteral("first"), [](DataSet &ds) { ds.first(); }},
        {QStringLiteral("last"), [](DataSet &ds) { ds.last(); }},
        {QStringLiteral("next"), [](DataSet &ds) { ds.next(); }},
        {QStringLiteral("prior"), [](DataSet &ds) { ds.prior(); }},
        {QStringLiteral("+9"), [](DataSet &ds) { ds.moveBy(9); }},
        {QStringLiteral("-9"), [](DataSet &ds) { ds.moveBy(-9); }},
        {QStringLiteral("+2"), [](DataSet &ds) { ds.moveBy(2); }},
        {QStringLiteral("insert"), [](DataSet &ds) { ds.insert(); }},
        {QStringLiteral("append"), [](DataSet &ds) { ds.append(); }},
        {QStringLiteral("edit"), [](DataSet &ds) { ds.edit(); }},
        {QStringLiteral("set"), [](DataSet &ds) { ds.fieldByName(QStringLiteral("Code"))->setAsInteger(9); }},
        {QStringLiteral("post"), [](DataSet &ds) { ds.post(); }},
        {QStringLiteral("cancel"), [](DataSet &ds) { ds.cancel(); }},
        {QStringLiteral("delete"), [](DataSet &ds) { ds.deleteRecord(); }},
        {QStringLiteral("refresh"), [](DataSet &ds) { ds.refresh(); }},
        {QStringLiteral("close"), [](DataSet &ds) { ds.close(); }},
    };
    return table;
}

// Runs the steps from left to right on one dataset. An exception from a step ends the script and
// reaches the caller.
void run(DataSet &ds, const QString &script)
{
    // Empty parts are skipped, so an empty script does nothing and the test sees the table just as
    // the fixture left it.
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (!steps().contains(step))
            QTest::qFail(qPrintable(QStringLiteral("unknown step ") + step), __FILE__, __LINE__);
        steps()[step](ds);
    }
}

} // namespace

// Each test builds its own table, so the tests do not depend on each other's order.
class TestDataSet : public QObject
{
    Q_OBJECT
private slots:
    // ---- Navigation ------------------------------------------------------------------------

    void navigation_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("code"); // 0: no current record
        QTest::addColumn<bool>("eof");
        QTest::addColumn<bool>("bof");
        QTest::addColumn<int>("recNo");

        QTest::newRow("opened") << 3 << "" << 1 << false << true << 1;
        QTest::newRow("next leaves bof") << 3 << "next" << 2 << false << false << 2;
        QTest::newRow("next on last sets eof and stays") << 3 << "last next" << 3 << true << false << 3;
        QTest::newRow("walk past the end") << 3 << "next next next next" << 3 << true << false << 3;
        QTest::newRow("last") << 3 << "last" << 3 << true << false << 3;
        // last() has already set eof, yet prior() moves a full row, to 2, and does not merely
        // clear the flag.
        QTest::newRow("prior after last") << 3 << "last prior" << 2 << false << false << 2;
        QTest::newRow("prior on first sets bof") << 3 << "next prior prior" << 1 << false << true << 1;
        QTest::newRow("move beyond the end") << 3 << "+9" << 3 << true << false << 3;
        QTest::newRow("move before the start") << 3 << "last -9" << 1 << false << true << 1;
        // Reaching the last row is not passing it: two moves from row 1 land on row 3 and eof
        // stays false.
        QTest::newRow("move by two") << 3 << "+2" << 3 << false << false << 3;
        QTest::newRow("single row last") << 1 << "last" << 1 << true << false << 1;
        QTest::newRow("empty") << 0 << "" << 0 << true << true << 0;
        QTest::newRow("empty next") << 0 << "next last prior" << 0 << true << true << 0;
        QTest::newRow("delete the middle goes to the next") << 3 << "next delete" << 3 << false << false << 2;
        // last() set eof and the delete keeps it while the cursor falls back to row 2. The next
        // case deletes the same row after reaching it with next(), where eof was false and stays
        // false.
        QTest::newRow("delete the last goes to the new last") << 3 << "last delete" << 2 << true << false << 2;
        QTest::newRow("delete the last reached by next") << 3 << "next next delete" << 2 << false << false << 2;
        QTest::newRow("delete the first keeps bof") << 3 << "delete" << 2 << false << true << 1;
        QTest::newRow("delete the only row") << 1 << "delete" << 0 << true << true << 0;
        // The new row takes its place at the end of the table wherever the cursor stood, so code 9
        // is record 4.
        QTest::newRow("posted insert is current") << 3 << "insert set post" << 9 << false << false << 4;
        QTest::newRow("cancelled insert returns") << 3 << "next insert set cancel" << 2 << false << false << 2;
        // A cancelled append does not go back to row 1, where it began, but stays at the end on
        // row 3, with eof false.
        QTest::newRow("cancelled append lands on last") << 3 << "append cancel" << 3 << false << false << 3;
        // With no row to edit, edit() starts an insert instead of failing.
        QTest::newRow("edit of empty inserts") << 0 << "edit set post" << 9 << false << false << 1;
        // The untouched insert vanishes and the cursor is back on row 1, from where next() moves
        // on to row 2.
        QTest::newRow("unchanged insert dropped by next") << 3 << "insert next" << 2 << false << false << 2;
        // The changed insert is posted first and becomes record 4, the last one. The move then
        // finds no further row, so eof is set and the cursor stays on code 9.
        QTest::newRow("changed insert posted by next") << 3 << "insert set next" << 9 << true << false << 4;
    }
    void navigation()
    {
        QFETCH(int, rows);
        QFETCH(QString, script);
        QFETCH(int, code);
        QFETCH(bool, eof);
        QFETCH(bool, bof);
        QFETCH(int, recNo);
        // Takes the first rows of the fixture, so 3 gives codes 1, 2 and 3, and 0 gives an open
        // but empty table.
        auto table = Fixture::staff(Fixture::fiveStaff().mid(0, rows));
        run(*table, script);
        QCOMPARE(table->isEmpty(), code == 0);
        // Without a current record there is no code to compare, so 0 in the data stands for an
        // empty table.
        if (code != 0)
            QCOMPARE(Fixture::code(*table), code);
        QCOMPARE(table->eof(), eof);
        QCOMPARE(table->bof(), bof);
        QCOMPARE(table->recNo(), recNo);
    }

    void moveByCountsTheRowsMoved()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        // The result is the signed number of rows really moved. From row 1, +3 reaches row 4, +5
        // finds only one more row, +1 finds none, and -10 gets back to row 1 after 4.
        QCOMPARE(table->moveBy(3), 3);
        QCOMPARE(table->moveBy(5), 1);
        QCOMPARE(table->moveBy(1), 0);
        QCOMPARE(table->moveBy(-10), -4);
    }

    void recNoAndRecordCountUnderFilter()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        QCOMPARE(table->recordCount(), 5);
        table->setRecNo(4);
        QCOMPARE(Fixture::code(*table), 4);
        // A number beyond the end is cut back to the last row and is no error.
        table->setRecNo(99);
        QCOMPARE(Fixture::code(*table), 5);
        table->setFilter(QStringLiteral("Dept = 'A'"));
        table->setFiltered(true);
        QCOMPARE(table->recordCount(), 3);
        QCOMPARE(Fixture::codes(*table), (QList<int>{1, 3, 5}));
        // Under a filter, record numbers count the visible rows only. Codes 1, 3 and 5 are left,
        // so record 2 is code 3.
        table->setRecNo(2);
        QCOMPARE(Fixture::code(*table), 3);
        QCOMPARE(table->recNo(), 2);
    }

    // ---- Events ---------------------------------------------------------------------------

    void eventOrder_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("events");

        // Starting an insert counts as a scroll too. OnNewRecord runs before AfterInsert, so
        // handlers of the latter find the new row already filled in.
        QTest::newRow("insert and post") << "insert set post"
                                         << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                                        "AfterScroll", "BeforePost", "AfterPost"};
        QTest::newRow("append and cancel") << "append cancel"
                                           << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                                          "AfterScroll", "BeforeCancel", "AfterCancel"};
        QTest::newRow("edit and post") << "edit set post"
                                       << QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"};
        QTest::newRow("edit and cancel") << "edit cancel"
                                         << QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"};
        QTest::newRow("delete") << "delete" << QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"};
        // The row was never stored, so deleting it runs the cancel events and none of the delete
        // events.
        QTest::newRow("delete while inserting cancels") << "insert delete"
                                                        << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord",
                                                                       "AfterInsert", "AfterScroll", "BeforeCancel",
                                                                       "AfterCancel"};
        QTest::newRow("next") << "next" << QStringList{"BeforeScroll", "AfterScroll"};
        // The last BeforeScroll has no AfterScroll because next() finds nowhere to go; only a move
        // that happens reports its end.
        QTest::newRow("next at the end runs only before-scroll") << "last next"
                                                                 << QStringList{"BeforeScroll", "AfterScroll", "BeforeScroll"};
        // The pending edit is posted completely before the move begins. If the post failed, the
        // cursor would still be on the edited row.
        QTest::newRow("navigation posts a changed edit") << "edit set next"
                                                         << QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost",
                                                                        "BeforeScroll", "AfterScroll"};
        QTest::newRow("refresh") << "refresh" << QStringList{"BeforeRefresh", "AfterRefresh"};
        // Closing discards the edit without a post and without the cancel events, so a handler
        // that cleans up after an edit must also deal with closing.
        QTest::newRow("close drops an edit") << "edit set close" << QStringList{"BeforeEdit", "AfterEdit", "BeforeClose", "AfterClose"};
    }
    void eventOrder()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, events);
        QStringList log; // outlives the table, whose close at the end is recorded too
        auto table = Fixture::staff(Fixture::fiveStaff());
        recordEvents(*table, log);
        run(*table, script);
        QCOMPARE(log, events);
    }

    void openRunsAfterScrollWhenNotEmpty()
    {
        // A source whose rows are there when it opens.
        class Stored : public MemTable
        {
        protected:
            void backendOpen() override
            {
                // The base class opens first, then the row goes straight into its store. Going
                // through append() and post() would add events of their own to the log.
                MemTable::backendOpen();
                MemTable::backendInsert({1});
            }
        };
        QStringList log;
        Stored stored;
        stored.addField(QStringLiteral("Code"), FieldType::Integer);
        recordEvents(stored, log);
        stored.open();
        QCOMPARE(Fixture::code(stored), 1);
        // Landing on the first row at opening is reported by AfterScroll alone, after AfterOpen,
        // so AfterOpen handlers run before any scroll handler.
        QCOMPARE(log, (QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"}));
        log.clear();
        stored.close();
        QCOMPARE(log, (QStringList{"BeforeClose", "AfterClose"}));
    }

    void newRecordSeesDefaultsAndDoesNotCountAsAChange()
    {
        class Defaults : public MemTable
        {
        protected:
            QList<QVariant> backendDefaults() override
            {
                // Starts with an empty value for each field and fills in Dept only, so the other
                // fields of a new record begin as null.
                QList<QVariant> values(fieldCount());
                values[fieldByName(QStringLiteral("Dept"))->index()] = QStringLiteral("HQ");
                return values;
            }
        } table;
        table.addField(QStringLiteral("Code"), FieldType::Integer);
        table.addField(QStringLiteral("Dept"), FieldType::String, 5);
        table.addField(QStringLiteral("CreatedWhen"), FieldType::DateTime);
        QString deptSeen;
        // By the time OnNewRecord runs, the back end's defaults are in the row. What the handler
        // sets here must not mark the record as modified, or an untouched new row would be posted
        // instead of dropped.
        table.onNewRecord = [&deptSeen](DataSet &ds) {
            deptSeen = ds.fieldByName(QStringLiteral("Dept"))->asString();
            ds.fieldByName(QStringLiteral("CreatedWhen"))->setAsDateTime(QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
        };
        table.open();
        table.append();
        QVERIFY(!table.isModified());
        QCOMPARE(deptSeen, QStringLiteral("HQ"));
        QCOMPARE(table.fieldByName(QStringLiteral("CreatedWhen"))->asDateTime().time(), QTime(9, 0));
        table.checkBrowseMode(); // nothing typed: the new record goes
        QCOMPARE(table.recordCount(), 0);
        table.append();
        // An assignment after append() has returned does count as a change, so this time
        // checkBrowseMode() posts the row. The default HQ is stored with it although nobody typed
        // it.
        table.fieldByName(QStringLiteral("Code"))->setAsInteger(1);
        QVERIFY(table.isModified());
        table.checkBrowseMode();
        QVERIFY(!table.isModified());
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.fieldByName(QStringLiteral("Dept"))->asString(), QStringLiteral("HQ"));
    }

    void beforePostMayAbortAndKeepTheEdit()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        // The exception leaves post() before anything is written. The dataset stays in Edit state
        // with the typed value, and only the cancel below brings Smith back.
        table->beforePost = [](DataSet &) { throw Abort(); };
        table->edit();
        table->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Changed"));
        QVERIFY_THROWS_EXCEPTION(Abort, table->post());
        QCOMPARE(table->state(), DataSetState::Edit);
        table->cancel();
        QCOMPARE(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Smith"));
    }

    void wrongStateCallsAreErrors()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        QVERIFY_THROWS_EXCEPTION(StateError, table->post());
        table->cancel(); // nothing to cancel: no error
        table->close();
        QVERIFY_THROWS_EXCEPTION(StateError, table->next());
        QVERIFY_THROWS_EXCEPTION(StateError, table->edit());
        // Asking a closed table for its count gives 0, while moving or editing raises an error.
        QCOMPARE(table->recordCount(), 0);
        // This table is open but has no rows. edit() would turn into an insert here, but there is
        // nothing that deleteRecord() could fall back on.
        auto empty = Fixture::staff();
        QVERIFY_THROWS_EXCEPTION(StateError, empty->deleteRecord());
        auto readOnly = Fixture::staff(Fixture::fiveStaff());
        readOnly->setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(StateError, readOnly->edit());
        QVERIFY_THROWS_EXCEPTION(StateError, readOnly->append());
    }

    // ---- Error events ------------------------------------------------------------------------

    void editErrorEvent_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("action"); // -1: no handler
        QTest::addColumn<QString>("outcome"); // edited, abort or error
        QTest::addColumn<int>("handlerCalls");

        QTest::newRow("no conflict") << 0 << int(DataAction::Fail) << "edited" << 0;
        // Two refusals mean two handler calls, and the third attempt gets the lock. The handler is
        // asked again after each failure; one Retry does not cover later ones.
        QTest::newRow("retry until free") << 2 << int(DataAction::Retry) << "edited" << 2;
        QTest::newRow("abort is silent") << 1 << int(DataAction::Abort) << "abort" << 1;
        QTest::newRow("fail raises the conflict") << 1 << int(DataAction::Fail) << "error" << 1;
        // The -1 never becomes a DataAction; it only keeps the handler from being set. The
        // conflict then reaches the caller just as it does with Fail.
        QTest::newRow("no handler raises the conflict") << 1 << -1 << "error" << 0;
    }
    void editErrorEvent()
    {
        QFETCH(int, failures);
        QFETCH(int, action);
        QFETCH(QString, outcome);
        QFETCH(int, handlerCalls);
        auto table = flakyStaff();
        table->lockFailures = failures;
        int calls = 0;
        if (action >= 0) {
            table->onEditError = [&calls, action](DataSet &, const EngineError &error, DataAction &decision) {
                ++calls;
                QCOMPARE(error.message(), QStringLiteral("Record locked by another user"));
                decision = DataAction(action);
            };
        }
        // The two exceptions are caught apart because they mean different things: Abort is the
        // silent way out, while LockConflict is the back end's own error passed on.
        QString result = QStringLiteral("edited");
        try {
            table->edit();
        } catch (const Abort &) {
            result = QStringLiteral("abort");
        } catch (const LockConflict &) {
            result = QStringLiteral("error");
        }
        QCOMPARE(result, outcome);
        QCOMPARE(calls, handlerCalls);
        QCOMPARE(table->state(), outcome == QStringLiteral("edited") ? DataSetState::Edit : DataSetState::Browse);
        // Refused attempts are recorded too. The retry case expects 2 + 1 = 3 lock calls, and a
        // single refused attempt without a retry expects 1 + 0 = 1.
        QCOMPARE(table->calls.count(QStringLiteral("lock 1")), failures + (outcome == QStringLiteral("edited") ? 1 : 0));
    }

    void postErrorEvent_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("retry") << int(DataAction::Retry) << "posted";
        QTest::newRow("abort") << int(DataAction::Abort) << "abort";
        QTest::newRow("fail") << int(DataAction::Fail) << "error";
    }
    void postErrorEvent()
    {
        QFETCH(int, action);
        QFETCH(QString, outcome);
        auto table = flakyStaff();
        // One failure is enough: with Retry the counter has dropped to 0 and the second attempt
        // stores the row.
        table->writeFailures = 1;
        table->onPostError = [action](DataSet &, const EngineError &, DataAction &decision) { decision = DataAction(action); };
        table->append();
        table->field(0)->setAsInteger(4);
        QString result = QStringLiteral("posted");
        try {
            table->post();
        } catch (const Abort &) {
            result = QStringLiteral("abort");
        } catch (const DuplicateKey &) {
            result = QStringLiteral("error");
        }
        QCOMPARE(result, outcome);
        // After Abort or Fail the dataset is still in Insert state with the typed values, so the
        // user can correct them and post again.
        QCOMPARE(table->state(), outcome == QStringLiteral("posted") ? DataSetState::Browse : DataSetState::Insert);
        // The row being inserted is not counted until it is posted: 3 stored rows become 4 only
        // when the retry succeeds.
        QCOMPARE(table->recordCount(), outcome == QStringLiteral("posted") ? 4 : 3);
    }

    void deleteErrorEventRetries()
    {
        auto table = flakyStaff();
        table->deleteFailures = 1;
        int calls = 0;
        table->onDeleteError = [&calls](DataSet &, const EngineError &, DataAction &decision) {
            ++calls;
            decision = DataAction::Retry;
        };
        // The first attempt is refused and the second removes code 1, which leaves two rows and
        // the cursor on code 2.
        table->deleteRecord();
        QCOMPARE(calls, 1);
        QCOMPARE(table->recordCount(), 2);
        QCOMPARE(Fixture::code(*table), 2);
    }

    void locksAreReleasedOnPostCancelDeleteAndClose_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("post") << "edit set post" << QStringList{"lock 1", "unlock 1"};
        QTest::newRow("cancel") << "edit cancel" << QStringList{"lock 1", "unlock 1"};
        QTest::newRow("close") << "edit close" << QStringList{"lock 1", "unlock 1"};
        // The delete uses the lock that edit() already took, so there is one lock and one unlock
        // and not two of each.
        QTest::newRow("delete while editing") << "edit delete" << QStringList{"lock 1", "unlock 1"};
        // Without an edit before it, the delete takes a lock of its own and gives it back
        // afterwards.
        QTest::newRow("delete") << "delete" << QStringList{"lock 1", "unlock 1"};
        // A row that is not stored yet has no row id for others to meet, so there is nothing to
        // lock.
        QTest::newRow("insert takes none") << "insert set post" << QStringList{};
    }
    void locksAreReleasedOnPostCancelDeleteAndClose()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, calls);
        auto table = flakyStaff();
        run(*table, script);
        // Compared while the table is still alive, so the unlock must come from the script's last
        // step and not from the table's destruction.
        QCOMPARE(table->calls, calls);
    }

    void editReadsTheStoredRow()
    {
        auto table = flakyStaff();
        table->renameOnLock = QStringLiteral("Other"); // another user changed the row meanwhile
        QCOMPARE(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Name1"));
        // edit() locks first and reads the stored row afterwards. In the opposite order the edit
        // would start from the stale Name1, and posting could overwrite the other user's change.
        table->edit();
        QCOMPARE(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Other"));
        // The old value comes from the same fresh read, so a later comparison of old and new does
        // not see the other user's change as this user's.
        QCOMPARE(table->fieldByName(QStringLiteral("Name"))->oldValue(), QVariant("Other"));
        table->cancel();
    }

    // ---- Filters ---------------------------------------------------------------------------

    void filterTextAndCallback_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("callback"); // keeps names not starting with "Smith"
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QList<int>>("codes");

        QTest::newRow("text") << "Dept = 'A'" << false << true << QList<int>{1, 3, 5};
        QTest::newRow("callback with empty text") << "" << true << true << QList<int>{2, 3, 5};
        // A row must pass both: the text leaves 1, 3 and 5, the callback leaves 2, 3 and 5, and 3
        // and 5 are in both.
        QTest::newRow("both") << "Dept = 'A'" << true << true << QList<int>{3, 5};
        // Switching filtering off disables the callback along with the text, although both remain
        // set.
        QTest::newRow("switched off") << "Dept = 'A'" << true << false << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("nothing passes") << "Dept = 'Z'" << false << true << QList<int>{};
    }
    void filterTextAndCallback()
    {
        QFETCH(QString, filter);
        QFETCH(bool, callback);
        QFETCH(bool, filtered);
        QFETCH(QList<int>, codes);
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setFilter(filter);
        if (callback) {
            table->setOnFilterRecord([](DataSet &ds, bool &accept) {
                // The dataset is in Filter state while it asks the callback, and the check after
                // setFiltered() makes sure that it returns to Browse.
                QCOMPARE(ds.state(), DataSetState::Filter);
                accept = !ds.fieldByName(QStringLiteral("Name"))->asString().startsWith(QStringLiteral("Smith"));
            });
        }
        table->setFiltered(filtered);
        QCOMPARE(table->state(), DataSetState::Browse);
        QCOMPARE(Fixture::codes(*table), codes);
        QCOMPARE(table->recordCount(), codes.size());
        // last() must stop on the last row that passes, not on the last one stored. When nothing
        // passes, the table counts as empty.
        table->last();
        QCOMPARE(table->isEmpty(), codes.isEmpty());
        if (!codes.isEmpty())
            QCOMPARE(Fixture::code(*table), codes.last());
    }

    void filterSetBeforeOpenAndMalformedFilter()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setFilter(QStringLiteral("Dept = 'B'"));
        table->setFiltered(true);
        QCOMPARE(table->recordCount(), 1);
        try {
            // The text is parsed before it replaces the old one. The error quotes the faulty text,
            // and the previous filter with its single row stays in force.
            table->setFilter(QStringLiteral("Dept = = 'A'"));
            QFAIL("malformed filter taken");
        } catch (const FilterError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Dept = = 'A'")), qPrintable(e.message()));
        }
        QCOMPARE(table->filter(), QStringLiteral("Dept = 'B'"));
        QCOMPARE(table->recordCount(), 1);
        // On an open table an unknown field name is refused at once, even though the syntax is
        // right.
        QVERIFY_THROWS_EXCEPTION(FilterError, table->setFilter(QStringLiteral("Nobody = 1")));

        MemTable closed;
        closed.addField(QStringLiteral("Dept"), FieldType::String, 5);
        // On a closed table the same kind of mistake is accepted for the moment and comes out at
        // open(), which must then leave the table closed and not half open.
        closed.setFilter(QStringLiteral("Missing = 1"));
        closed.setFiltered(true);
        QVERIFY_THROWS_EXCEPTION(FilterError, closed.open());
        QVERIFY(!closed.isActive());
    }

    void postedRowHiddenByTheFilterGivesWay()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setFilter(QStringLiteral("Dept = 'A'"));
        table->setFiltered(true);
        table->next(); // code 3
        table->edit();
        table->fieldByName(QStringLiteral("Dept"))->setAsString(QStringLiteral("B"));
        // Moving code 3 to department B takes it out of the filtered rows. The cursor goes to the
        // next visible row, code 5, and codes 1 and 5 remain.
        table->post();
        QCOMPARE(Fixture::code(*table), 5);
        QCOMPARE(table->recordCount(), 2);
    }

    // ---- Locate and lookup ---------------------------------------------------------------------

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("code"); // 0: not found

        // The options travel as plain integers because the data column is an int; the test turns
        // them back into LocateOptions.
        const int none = 0;
        const int nocase = int(LocateOption::CaseInsensitive);
        const int partial = int(LocateOption::PartialKey);
        QTest::newRow("one field") << "Code" << QVariantList{3} << none << 3;
        QTest::newRow("text given for a number") << "Code" << QVariantList{"4"} << none << 4;
        // An exact match passes over Jones in row 2 and finds row 5. The next case ignores case
        // and stops at row 2, the first match in table order.
        QTest::newRow("case matters") << "Name" << QVariantList{"JONES"} << none << 5;
        QTest::newRow("case ignored") << "Name" << QVariantList{"JONES"} << nocase << 2;
        // Finds row 1 although the cursor stands on row 2, so the search covers the table from its
        // start and not only what follows the cursor.
        QTest::newRow("partial") << "Name" << QVariantList{"Smith"} << partial << 1;
        QTest::newRow("partial second") << "Name" << QVariantList{"Smithe"} << partial << 4;
        QTest::newRow("whole value without partial") << "Name" << QVariantList{"Smi"} << none << 0;
        // All fields must match in the same row. Department A has codes 1, 3 and 5, and of these
        // only 5 is inactive.
        QTest::newRow("several fields") << "Dept;Active" << QVariantList{"A", false} << none << 5;
        QTest::newRow("several fields any case") << "name;DEPT" << QVariantList{"jones", "a"} << nocase << 5;
        // A null searches for a null: it finds the row without an amount and does not match
        // everything or nothing.
        QTest::newRow("null value") << "Amount" << QVariantList{QVariant()} << none << 4;
        QTest::newRow("date") << "Start" << QVariantList{QDate(2022, 3, 8)} << none << 3;
        QTest::newRow("currency") << "Amount" << QVariantList{30.25} << none << 3;
        QTest::newRow("missing") << "Code" << QVariantList{42} << none << 0;
    }
    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, code);
        auto table = Fixture::staff(Fixture::fiveStaff());
        // Starts on row 2, so that a failed search can be seen to leave the cursor where it was
        // and not on the first or last row.
        table->next();
        QCOMPARE(table->locate(fields, values, LocateOptions(options)), code != 0);
        QCOMPARE(Fixture::code(*table), code != 0 ? code : 2);
    }

    void locateHonoursTheFilterAndNamesBadFields()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setFilter(QStringLiteral("Dept = 'A'"));
        table->setFiltered(true);
        // Code 2 exists but the filter hides it, so it is not found. For the same reason the
        // search for "jones" passes over it and stops at code 5.
        QVERIFY(!table->locate(QStringLiteral("Code"), 2));
        QVERIFY(table->locate(QStringLiteral("Name"), QStringLiteral("jones"), LocateOption::CaseInsensitive));
        QCOMPARE(Fixture::code(*table), 5);
        QVERIFY_THROWS_EXCEPTION(NotFound, table->locate(QStringLiteral("Nobody"), 1));
        // Two field names need two values; a single one is an error and not a search by the first
        // field alone.
        QVERIFY_THROWS_EXCEPTION(EngineError, table->locate(QStringLiteral("Code;Name"), QVariantList{1}));
    }

    void lookupDoesNotMove()
    {
        QStringList log;
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setRecNo(2);
        recordEvents(*table, log);
        // The result holds the values in the order of the requested fields, taken from row 1,
        // while the cursor stays on row 2. No match gives an empty list.
        const QVariantList found = table->lookup(QStringLiteral("Dept;Active"), QVariantList{"A", true},
                                                 QStringLiteral("Name;Amount"));
        QCOMPARE(found, (QVariantList{"Smith", 10.5}));
        QVERIFY(table->lookup(QStringLiteral("Code"), QVariantList{99}, QStringLiteral("Name")).isEmpty());
        QCOMPARE(Fixture::code(*table), 2);
        QVERIFY(log.isEmpty());
    }

    void rowsAtReadsWithoutMoving()
    {
        QStringList log;
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setRecNo(2);
        recordEvents(*table, log);
        // Record numbers start at 1 and the count is an upper limit: from record 4 of 5, ten rows
        // asked for give two.
        QList<RowValues> rows = table->rowsAt(4, 10);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].values.value(0), QVariant(qlonglong(4)));
        QCOMPARE(rows[1].values.value(3), QVariant(50.0)); // currency in units
        table->setFilter(QStringLiteral("Dept = 'A'"));
        table->setFiltered(true);
        table->next();
        // Applying the filter and moving have written events, which must go before the check that
        // reading rows causes none.
        log.clear();
        // Positions follow the filter: the visible rows are 1, 3 and 5, so two rows from record 2
        // on are codes 3 and 5.
        rows = table->rowsAt(2, 2);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].values.value(0), QVariant(qlonglong(3)));
        QCOMPARE(rows[1].values.value(0), QVariant(qlonglong(5)));
        table->gotoBookmark(rows[1].bookmark);
        QCOMPARE(Fixture::code(*table), 5);
        QVERIFY(table->rowsAt(9, 1).isEmpty());
        QCOMPARE(log, (QStringList{"BeforeScroll", "AfterScroll"})); // the bookmark's move only
    }

    // ---- Bookmarks and refresh -----------------------------------------------------------------

    void bookmarksSurviveRefreshAndOrder()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setRecNo(3);
        // The bookmark names the row and not its position, so it still leads to code 3 after a
        // refresh and under another sort order.
        const Bookmark mark = table->bookmark();
        QVERIFY(mark.isValid());
        table->first();
        table->refresh();
        QVERIFY(table->bookmarkValid(mark));
        table->gotoBookmark(mark);
        QCOMPARE(Fixture::code(*table), 3);
        table->setIndexFieldNames(QStringLiteral("Name"));
        QCOMPARE(Fixture::code(*table), 3); // the order changed, the cursor stayed
        table->first();
        table->gotoBookmark(mark);
        QCOMPARE(Fixture::code(*table), 3);
        // Once its row is gone the bookmark is invalid, and going to it raises an error where it
        // might have landed on a neighbour.
        table->deleteRecord();
        QVERIFY(!table->bookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(NotFound, table->gotoBookmark(mark));
    }

    void refreshKeepsTheCurrentRow()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setRecNo(4);
        table->refresh();
        QCOMPARE(Fixture::code(*table), 4);
        QCOMPARE(table->eof(), false);
        // A row the filter now hides gives way to its neighbour.
        table->onFilterRecord = [](DataSet &ds, bool &accept) { accept = Fixture::code(ds) != 4; };
        table->refresh();
        // Assigning the callback does not switch filtering on, so the refresh before this line
        // still shows all the rows.
        QVERIFY(table->isFiltered() == false);
        table->setFiltered(true);
        // With code 4 hidden the visible rows are 1, 2, 3 and 5, so record 3 is code 3.
        table->setRecNo(3);
        // Now 3 is hidden and 4 is back. The refresh finds the current row gone from 1, 2, 4 and 5
        // and settles on the next one, code 4.
        table->onFilterRecord = [](DataSet &ds, bool &accept) { accept = Fixture::code(ds) != 3; };
        table->refresh();
        QCOMPARE(Fixture::code(*table), 4);
    }

    // ---- Fields made by the dataset --------------------------------------------------------------

    void fieldsFromStoredColumns()
    {
        ColumnSource source;
        source.open();
        QCOMPARE(source.fieldNames(), (QStringList{"Code", "Name", "Start"}));
        QVERIFY(source.fieldByName(QStringLiteral("Code"))->isRequired());
        QCOMPARE(source.fieldByName(QStringLiteral("Name"))->size(), 20);
        // The set of fields is fixed while the dataset is open, so adding one is refused until it
        // is closed.
        QVERIFY_THROWS_EXCEPTION(StateError, source.addField(QStringLiteral("Extra"), FieldType::Integer));
        source.close();
        QCOMPARE(source.fieldCount(), 0); // made at open, gone at close

        // Field names are compared without regard to case. "name" already stands for the stored
        // column Name, so only Code and Start are added, behind the fields that were there.
        source.addField(QStringLiteral("name"), FieldType::String, 20);
        source.addField(QStringLiteral("@Calc"), FieldType::Integer, 0, FieldKind::Calculated);
        source.addFieldsForStoredColumns();
        QCOMPARE(source.fieldNames(), (QStringList{"name", "@Calc", "Code", "Start"}));
        // Refused as a duplicate of Code, again regardless of case.
        QVERIFY_THROWS_EXCEPTION(EngineError, source.addField(QStringLiteral("CODE"), FieldType::Integer));
        source.open();
        source.close();
        QCOMPARE(source.fieldCount(), 4); // the program's own fields stay
    }

    void nameAndTag()
    {
        auto table = Fixture::staff();
        QCOMPARE(table->name(), QStringLiteral("TStaff"));
        table->setTag(56);
        QCOMPARE(table->tag(), 56);
        table->field(0)->setTag(7);
        QCOMPARE(table->field(0)->tag(), 7);
    }

    // ---- Controls and listeners ------------------------------------------------------------------

    void listenersAreTold()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        RecordingListener listener;
        table->addListener(&listener);
        table->next();
        table->edit();
        table->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("X"));
        table->post();
        // In order: next() gives "scrolled", edit() gives "state" and "changed", the assignment
        // gives "field Name", and post() gives "state" and "changed" again.
        QCOMPARE(listener.calls, (QStringList{"scrolled", "state", "changed", "field Name", "state", "changed"}));
        table->removeListener(&listener);
        table->next();
        QCOMPARE(listener.calls.size(), 6);
    }

    void listenerAndDataSetMayGoInEitherOrder()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        {
            // This listener is destroyed while still registered, so it has to be taken off the
            // dataset's list by its own destruction.
            RecordingListener shortLived;
            table->addListener(&shortLived);
        }
        table->next(); // the gone listener is not called
        auto listener = std::make_unique<RecordingListener>();
        table->addListener(listener.get());
        // Here the dataset goes first. It must say so while the listener still exists, and the
        // listener must then forget it.
        table.reset();
        QCOMPARE(listener->calls.last(), QStringLiteral("destroyed"));
        listener.reset(); // detaching from a gone dataset is harmless
    }

    void newRecordMayRefuseTheInsert()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->next();
        table->onNewRecord = [](DataSet &) { throw Abort(); };
        // Refusing the new row undoes the whole insert: the cursor is back on code 2, the state is
        // Browse, and no empty row stays behind.
        QVERIFY_THROWS_EXCEPTION(Abort, table->insert());
        QCOMPARE(table->state(), DataSetState::Browse);
        QCOMPARE(Fixture::code(*table), 2);
        QCOMPARE(table->recordCount(), 5);
    }

    void newRecordMayCancelTheRow()
    {
        QStringList log; // outlives the table, whose events write into it
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->next();
        recordEvents(*table, log);
        // Set after recordEvents(), which would otherwise replace it. The handler ends the insert
        // from inside append(), so append() has to notice that the row is gone and must not run
        // AfterInsert.
        table->onNewRecord = [](DataSet &ds) { ds.cancel(); };
        table->append();
        QCOMPARE(table->state(), DataSetState::Browse);
        QCOMPARE(table->recordCount(), 5);
        QVERIFY(!log.contains(QStringLiteral("AfterInsert")));
        QVERIFY(!table->eof());
        QCOMPARE(Fixture::code(*table), 5); // a cancelled append lands on the last row
    }

    void caseInsensitiveFilter()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setFilter(QStringLiteral("Name = 'JONES'"));
        table->setFiltered(true);
        QCOMPARE(Fixture::codes(*table), QList<int>{5});
        // Changing the option applies the active filter again at once, so Jones in row 2 joins
        // JONES in row 5 without a refresh.
        table->setFilterCaseInsensitive(true);
        QCOMPARE(Fixture::codes(*table), (QList<int>{2, 5}));
    }

    void disabledControlsHearOnceWhenEnabled()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        RecordingListener listener;
        table->addListener(&listener);
        // The calls nest, so two disables need two enables. The listener hears only about the
        // first disable and the last enable.
        table->disableControls();
        table->disableControls();
        QVERIFY(table->controlsDisabled());
        // A full pass over five rows would normally tell the listener about each move; while
        // controls are disabled none of it gets through.
        for (table->first(); !table->eof(); table->next()) {
        }
        table->edit();
        // The first enable only lowers the depth, so the moves and the edit made so far are still
        // held back.
        table->enableControls();
        QVERIFY(table->controlsDisabled());
        QCOMPARE(listener.calls, QStringList{"disabled"});
        table->enableControls();
        QVERIFY(!table->controlsDisabled());
        // Everything held back arrives as one "state" and one "changed" after "enabled", however
        // many moves there were, so a display redraws once.
        QCOMPARE(listener.calls, (QStringList{"disabled", "enabled", "state", "changed"}));
        table->enableControls(); // one too many does no harm
        QVERIFY(!table->controlsDisabled());
        table->cancel();
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
