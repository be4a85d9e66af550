/*
 * Checks who may hold a record lock, how long others wait for it and when it goes away, with
 * conflicts between two cursors of one session, between two sessions and between separate
 * programs. Locks are asked for through Database with a table name, a key text and the address of
 * a local int that names the holder. A helper process, driven over its input and output, plays the
 * other program. Two tests go below Database and drive ConnectionShared directly, for shared syncs
 * and release signals. Locals are declared with the data first and sessions or helpers after it,
 * so the holders are destroyed before the data they work on.
 */
#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/ConnectionShared.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/RecordLocks.h"
#include "engine/Field.h"
#include "engine/Session.h"
#include "engine/Table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QTest>
#include <QThread>

using namespace Engine;

namespace {
// No test here creates or opens this table: a lock is asked for by table name and key text alone.
const QString table = QStringLiteral("Staff");

// The lock helper as a second program on the same data.
class Holder
{
public:
    // Returns without waiting for the helper to start or to try its lock. A test therefore reads
    // the first line, "locked" or "busy", before it relies on the lock's state.
    Holder(const TestDatabase &data, const QString &rowKey)
    {
        // The helper finds the data by database name on PostgreSQL and by folder otherwise.
        const QString where = data.isPostgres() ? data.serverSettings().database : data.folder();
        m_process.setProgram(QStringLiteral(LOCK_HOLDER));
        m_process.setArguments({where, table, rowKey});
        m_process.start();
    }
    // Asks for a normal end first and kills after five seconds without one. The second wait reaps
    // a killed process, so that QProcess is not destroyed while its program runs; after kill() the
    // whole block is skipped.
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until a whole line is there, so a partly received answer just goes round the loop
    // again. If ten seconds pass without output, or the program ends, it returns a text with the
    // helper's error output; the caller's QCOMPARE then fails and shows that text.
    QString readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return QStringLiteral("(no answer: %1)").arg(QString::fromLocal8Bit(m_process.readAllStandardError()));
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Sent at once: QProcess writes only from an event loop or a wait on the process.
    void tell(const char *line)
    {
        // The bytes go out as given, so the caller's text carries its own newline.
        m_process.write(line);
        m_process.waitForBytesWritten(5000);
    }
    // Returns after the process has ended, so what a test sees next is the state a dead program
    // left, not one still dying.
    void kill()
    {
        m_process.kill(); // SIGKILL: no chance to clean up
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};
} // namespace

// The int locals of the tests stand for cursors. Only their addresses matter, as the identity of a
// holder; their values stay 0 and are not read. Such an int has to outlive the locks taken in its
// name, or another variable could get the same address.
class LocksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void anotherSessionMeetsTheLockUntilItIsReleased()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        data.configure(*other);
        // Same alias and same folder, but another session, so both Database objects compete for
        // the same records.
        Database *otherDb = other->addDatabase(QStringLiteral("DBCommon"), data.folder());
        int mine = 0, theirs = 0;
        QVERIFY(db->tryLockRecord(table, QStringLiteral("1"), &mine));
        // Asking again as the same holder succeeds. Grants are not counted: the single unlock
        // below frees the record although it was granted twice.
        QVERIFY(db->tryLockRecord(table, QStringLiteral("1"), &mine)); // held already
        QVERIFY(!otherDb->tryLockRecord(table, QStringLiteral("1"), &theirs));
        // A lock is identified by table and key together, so key 2 of this table and key 1 of
        // another are both free.
        QVERIFY(otherDb->tryLockRecord(table, QStringLiteral("2"), &theirs));
        QVERIFY(otherDb->tryLockRecord(QStringLiteral("Leave"), QStringLiteral("1"), &theirs));
        db->unlockRecord(table, QStringLiteral("1"), &mine);
        QVERIFY(otherDb->tryLockRecord(table, QStringLiteral("1"), &theirs));
    }

    void twoCursorsOfOneSessionConflict()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        // Both holders go through one Database, so what tells them apart is the address passed,
        // not the session or connection.
        int first = 0, second = 0;
        QVERIFY(db->tryLockRecord(table, QStringLiteral("5"), &first));
        QVERIFY(!db->tryLockRecord(table, QStringLiteral("5"), &second));
        // Frees by holder, without naming table or key.
        db->unlockAll(&first);
        QVERIFY(db->tryLockRecord(table, QStringLiteral("5"), &second));
    }

    void setLockTakesNoneWhenOneKeyIsHeld_data()
    {
        QTest::addColumn<QString>("heldBy");
        QTest::newRow("another cursor") << QStringLiteral("cursor");
        QTest::newRow("another session") << QStringLiteral("session");
        QTest::newRow("another program") << QStringLiteral("program");
    }

    // All or none: the set fails on the one held key, names it, and leaves every other key free.
    void setLockTakesNoneWhenOneKeyIsHeld()
    {
        QFETCH(QString, heldBy);
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        data.configure(*other);
        Database *otherDb = other->addDatabase(QStringLiteral("DBCommon"), data.folder());
        const QString text = QStringLiteral("A") + QChar(0x1f) + QStringLiteral("7"); // a composite key
        // The key that will be held, 2, stands third of four, so there are keys before it that
        // must be given back and one after it that must not stay taken.
        const QStringList keys{QStringLiteral("1"), text, QStringLiteral("2"), QStringLiteral("3")};
        int mine = 0, cursor = 0, theirs = 0;
        std::unique_ptr<Holder> program;
        // Just one of the three holders takes key 2, depending on the data row; the rest of the
        // test is the same for all three.
        if (heldBy == QLatin1String("cursor")) {
            QVERIFY(db->tryLockRecord(table, QStringLiteral("2"), &cursor));
        } else if (heldBy == QLatin1String("session")) {
            QVERIFY(otherDb->tryLockRecord(table, QStringLiteral("2"), &theirs));
        } else {
            program = std::make_unique<Holder>(data, QStringLiteral("2"));
            // Waiting for this answer makes sure the other program has the lock before the set is
            // tried.
            QCOMPARE(program->readLine(), QStringLiteral("locked"));
        }
        // Starts with a wrong value to show that the call writes it: the refused key on failure,
        // and an empty string on success further down.
        QString held = QStringLiteral("stale");
        QVERIFY(!db->tryLockRecords(table, keys, &mine, &held));
        QCOMPARE(held, QStringLiteral("2"));
        // The other session proves a key free by taking it, then gives it back so that the whole
        // set can be taken later.
        for (const QString &key : {QStringLiteral("1"), text, QStringLiteral("3")}) {
            QVERIFY2(otherDb->tryLockRecord(table, key, &theirs), qPrintable(key));
            otherDb->unlockRecord(table, key, &theirs);
        }
        // Once the key is let go the same set is taken whole.
        db->unlockAll(&cursor);
        // Both unlockAll calls run for every data row, so at least one of them is made for a
        // holder with no locks, which must do no harm.
        otherDb->unlockAll(&theirs);
        if (program) {
            program->tell("release\n");
            QCOMPARE(program->readLine(), QStringLiteral("released"));
        }
        // Uses the same holder as the refused attempt: that attempt must have left nothing behind
        // that blocks this one.
        QVERIFY(db->tryLockRecords(table, keys, &mine, &held));
        QVERIFY(held.isEmpty());
        for (const QString &key : keys)
            QVERIFY2(!otherDb->tryLockRecord(table, key, &theirs), qPrintable(key));
    }

    // Letting go of a set frees each of its keys, also those the holder had taken one by one, and
    // those of another table or holder stay held.
    void releasingASetFreesAllOfIt()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        data.configure(*other);
        Database *otherDb = other->addDatabase(QStringLiteral("DBCommon"), data.folder());
        int mine = 0, cursor = 0, theirs = 0;
        QStringList keys;
        // 300 keys, from 100 to 399, so key 400 below lies just outside the set.
        for (int key = 100; key < 400; ++key)
            keys << QString::number(key);
        // Key 150 is also in the set. The holder's own earlier lock must not count as a conflict,
        // and releasing the set must free it too.
        QVERIFY(db->tryLockRecord(table, QStringLiteral("150"), &mine));
        QVERIFY(db->tryLockRecord(QStringLiteral("Leave"), QStringLiteral("100"), &mine));
        QVERIFY(db->tryLockRecord(table, QStringLiteral("400"), &cursor));
        // Key 101 is already in the list and is added once more, giving 301 entries for 300
        // records. The repeat must not conflict with the first, and the release below, which names
        // 101 once, must still free it.
        QVERIFY(db->tryLockRecords(table, keys + QStringList{QStringLiteral("101")}, &mine)); // a key twice
        // The last key of the list stands for the far end of the set.
        QVERIFY(!otherDb->tryLockRecord(table, QStringLiteral("399"), &theirs));
        db->unlockRecords(table, keys, &mine);
        // Takes the keys one at a time from the other session, so a single one left locked fails
        // the test and is named. The as_const keeps the loop from detaching the list.
        for (const QString &key : std::as_const(keys))
            QVERIFY2(otherDb->tryLockRecord(table, key, &theirs), qPrintable(key));
        // Held by the same holder but in another table, so releasing the set does not reach it.
        // Key 400 in the next check has the right table but another holder.
        QVERIFY(!otherDb->tryLockRecord(QStringLiteral("Leave"), QStringLiteral("100"), &theirs));
        QVERIFY(!otherDb->tryLockRecord(table, QStringLiteral("400"), &theirs));
        // A set taken whole is let go with the holder's other locks too.
        otherDb->unlockAll(&theirs);
        // The other session has just let go of its 300 locks; without that this set would be
        // refused. The holder still has its lock in the other table as well, so the unlockAll that
        // follows has both kinds to free.
        QVERIFY(db->tryLockRecords(table, keys, &mine));
        db->unlockAll(&mine);
        for (const QString &key : std::as_const(keys))
            QVERIFY2(otherDb->tryLockRecord(table, key, &theirs), qPrintable(key));
        // Refused to this session before, granted now: unlockAll reached across tables.
        QVERIFY(otherDb->tryLockRecord(QStringLiteral("Leave"), QStringLiteral("100"), &theirs));
    }

    // A killed program's lock does not refuse a set for good.
    void setLockClearsAKilledProgramsLock()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        Holder holder(data, QStringLiteral("12"));
        QCOMPARE(holder.readLine(), QStringLiteral("locked"));
        int mine = 0;
        const QStringList keys{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")};
        // The helper is still alive here, so its lock on key 12 counts and the set is refused.
        QVERIFY(!db->tryLockRecords(table, keys, &mine));
        holder.kill();
        // The server notices the dropped connection within moments.
        QElapsedTimer waited;
        waited.start();
        bool taken = false;
        // Tries at once and then about every 50 ms for up to five seconds, because a dead
        // program's lock may take a moment to go. The assignment inside the condition keeps the
        // last result for the check below.
        while (!(taken = db->tryLockRecords(table, keys, &mine)) && waited.elapsed() < 5000)
            QTest::qWait(50);
        QVERIFY(taken);
        // A new program asking for key 12 must find it busy, which shows that the key is now held
        // by this test and was not merely cleared.
        Holder later(data, QStringLiteral("12"));
        QCOMPARE(later.readLine(), QStringLiteral("busy"));
    }

    void conflictIsRetriedThenReported_data()
    {
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("wait");
        // With no retries the wait must not be spent at all, so here the 200 ms serve as an upper
        // limit.
        QTest::newRow("no retry") << 0 << 200;
        QTest::newRow("no wait") << 3 << 0;
        QTest::newRow("two retries") << 2 << 5;
        // Three retries of 60 ms each mean a conflict may be reported after 180 ms at the
        // earliest.
        QTest::newRow("three long waits") << 3 << 60;
    }

    // A conflict is reported once the session's retries have waited their time, never sooner.
    void conflictIsRetriedThenReported()
    {
        QFETCH(int, retries);
        QFETCH(int, wait);
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        // Retry count and wait time belong to the session, so they are set before the lock calls
        // that use them.
        data.session().setLockRetryCount(retries);
        data.session().setLockWaitTime(wait);
        int first = 0, second = 0;
        db->lockRecord(table, QStringLiteral("9"), &first);
        QElapsedTimer waited;
        waited.start();
        try {
            // lockRecord reports a refusal by throwing, unlike tryLockRecord, which returns false.
            // If it returns at all, the next line fails the test.
            db->lockRecord(table, QStringLiteral("9"), &second);
            QFAIL("the second lock was granted");
        } catch (const LockConflict &conflict) {
            QVERIFY2(conflict.message().contains(table), qPrintable(conflict.message()));
        }
        // The lower limit is the product of both settings: 2 retries of 5 ms give 10 ms, and 0
        // retries or 0 ms give 0, which always holds.
        QVERIFY2(waited.elapsed() >= retries * wait, qPrintable(QString::number(waited.elapsed())));
        if (retries == 0)
            QVERIFY2(waited.elapsed() < wait, qPrintable(QString::number(waited.elapsed())));
    }

    // Within the wait the record is tried again and again, so one freed early is taken at once.
    void recordFreedDuringTheWaitIsTakenAtOnce()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        Holder holder(data, QStringLiteral("21"));
        QCOMPARE(holder.readLine(), QStringLiteral("locked"));
        data.session().setLockRetryCount(1);
        // One retry with a very long wait. Were the record tried again only when the wait is over,
        // the call would last 20 seconds, and the 10 second limit below would catch it.
        data.session().setLockWaitTime(20000);
        // Sent before the clock starts; the helper keeps the lock for a while longer, so
        // lockRecord first meets it held.
        holder.tell("release after 300\n");
        QElapsedTimer waited;
        waited.start();
        int mine = 0;
        // Throws LockConflict if the record is not obtained, so returning is itself the proof that
        // the lock was taken.
        db->lockRecord(table, QStringLiteral("21"), &mine);
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(holder.readLine(), QStringLiteral("released"));
    }

    // A post of a locked row lets the lock go before its commit syncs (SQLite); the row is
    // written for everyone once the post returns, and the data file syncs every later commit
    // as before, also after a post that failed.
    void postOfALockedRowIsWrittenAndLaterCommitsStillSync()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        TableDef def;
        def.database = QStringLiteral("DBCommon");
        def.name = QStringLiteral("Counter");
        ColumnDef code;
        code.name = QStringLiteral("Code");
        code.type = FieldType::Integer;
        // Copied from the other column, so it is an integer as well and differs in name alone.
        ColumnDef value = code;
        value.name = QStringLiteral("Value");
        def.columns = {code, value};
        def.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
        db->ensureTable(def);
        // Reads the setting on the connection the posts go through, since SQLite keeps it per
        // connection. Where the statement fails, as on PostgreSQL, it gives -1 both before and
        // after, and the comparisons hold trivially.
        const auto syncLevel = [&] {
            QSqlQuery query(db->connection());
            return query.exec(QStringLiteral("PRAGMA main.synchronous")) && query.next() ? query.value(0).toInt() : -1;
        };
        // Taken before the first post, as the value each later check must find again.
        const int level = syncLevel();
        Table counter;
        counter.setDatabase(db);
        counter.setTableName(QStringLiteral("Counter"));
        counter.open();
        // Row 1 is the one edited and posted in the rounds; row 2 is kept for the post that fails.
        for (const int key : {1, 2}) {
            counter.append();
            counter.fieldByName(QStringLiteral("Code"))->setAsInteger(key);
            counter.fieldByName(QStringLiteral("Value"))->setAsInteger(0);
            counter.post();
        }
        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        data.configure(*other);
        // Without retries a lock still held after a post makes the edit below fail at once instead
        // of being hidden by a wait.
        other->setLockRetryCount(0);
        Database *otherDb = other->addDatabase(QStringLiteral("DBCommon"), data.folder());
        Table seen;
        seen.setDatabase(otherDb);
        seen.setTableName(QStringLiteral("Counter"));
        seen.open();
        // Three rounds, so a setting that is not restored after one post would show in the same
        // round or affect the next. In round 2, for example, one session posts 2 and the other
        // must read 2 after its refresh.
        for (int round = 1; round <= 3; ++round) {
            QVERIFY(counter.locate(QStringLiteral("Code"), 1));
            counter.edit();
            counter.fieldByName(QStringLiteral("Value"))->setAsInteger(round);
            counter.post();
            QCOMPARE(syncLevel(), level);
            // The second table has been open since before the post, so it has to read the data
            // again to see the new value.
            seen.refresh();
            QVERIFY(seen.locate(QStringLiteral("Code"), 1));
            QCOMPARE(seen.fieldByName(QStringLiteral("Value"))->asInteger(), qint64(round));
            seen.edit(); // the lock is free
            // Gives the lock back; otherwise the edit of the next round would meet it.
            seen.cancel();
        }
        // A post the key refuses leaves the row in edit, its lock held, and the syncs as they were.
        QVERIFY(counter.locate(QStringLiteral("Code"), 2));
        counter.edit();
        // Code is the primary key and row 1 already has 1, so the post of row 2 must fail with
        // DuplicateKey.
        counter.fieldByName(QStringLiteral("Code"))->setAsInteger(1);
        QVERIFY_THROWS_EXCEPTION(DuplicateKey, counter.post());
        QCOMPARE(syncLevel(), level);
        QVERIFY(counter.isEditing());
        // Ends the edit that the failed post left open.
        counter.cancel();
    }

    // Programs on one folder share the log's syncs: a sync covers the turns taken before it
    // began, never one taken while it runs, and a damaged shared file makes every program sync
    // for itself rather than none.
    void sharedSyncCoversOnlyTurnsTakenBeforeIt_data()
    {
        QTest::addColumn<QByteArray>("fileStart"); // written over the shared file first
        QTest::addColumn<bool>("turnDuringASync");
        QTest::addColumn<int>("syncs");
        // Three calls one after another, or two and then two at once: the second of these takes
        // its turn while the first's sync runs.
        QTest::newRow("one after another") << QByteArray() << false << 3;
        // The two calls before count two, the call caught in mid-sync counts three, and the call
        // that came during it may not rely on that sync and counts four.
        QTest::newRow("taken during another's sync") << QByteArray() << true << 4;
        // The number is the same as for an untouched folder: a bad start of the file must not let
        // a call skip its sync.
        QTest::newRow("synced count past the turns") << QByteArray(8, '\0') + QByteArray(8, '\x7f') << false << 3;
    }

    void sharedSyncCoversOnlyTurnsTakenBeforeIt()
    {
        if (TestBackend::isPostgres())
            QSKIP("the shared file is the embedded back end's");
        QFETCH(QByteArray, fileStart);
        QFETCH(bool, turnDuringASync);
        QFETCH(int, syncs);
        QTemporaryDir folder;
        // Written before the two objects are made, so that they meet the damaged file when they
        // open the folder. The QFile is flushed and closed at the end of the block.
        if (!fileStart.isEmpty()) {
            QFile file(QDir(folder.path()).filePath(ConnectionShared::fileName()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileStart);
        }
        // Two objects on one folder stand for two programs, though both live in this process.
        ConnectionShared first(folder.path()), second(folder.path());
        // Atomic because the callback may run on either of the two threads below.
        QAtomicInt synced;
        // Stands for the real sync: it counts the call and reports success.
        const auto count = [&] {
            synced.fetchAndAddOrdered(1);
            return true;
        };
        QVERIFY(first.syncCommitted(count));
        // Its turn comes after the first call's sync has ended, so it needs one of its own and the
        // count reaches two.
        QVERIFY(second.syncCommitted(count));
        if (turnDuringASync) {
            // inSync tells the test that the first sync has begun; letGo keeps that sync from
            // ending until the second call has had time to take its turn.
            QSemaphore inSync, letGo;
            std::unique_ptr<QThread> syncing(QThread::create([&] {
                first.syncCommitted([&] {
                    inSync.release();
                    letGo.acquire();
                    return count();
                });
            }));
            syncing->start();
            // The second thread must not start earlier, or its turn could come before the sync and
            // be covered by it.
            inSync.acquire();
            std::unique_ptr<QThread> waiting(QThread::create([&] { second.syncCommitted(count); }));
            waiting->start();
            QThread::msleep(50); // it takes its turn and waits for the lock
            // If the second thread was slow and takes its turn only after this, it still needs its
            // own sync. The expected count does not depend on the sleep.
            letGo.release();
            // Both threads must have ended before the count is read and before their QThread
            // objects are destroyed.
            QVERIFY(syncing->wait(10000) && waiting->wait(10000));
        } else {
            QVERIFY(first.syncCommitted(count));
        }
        QCOMPARE(synced.loadRelaxed(), syncs);
        // A failed sync is reported and covers nothing.
        QVERIFY(!first.syncCommitted([] { return false; }));
    }

    // A program waiting for a lock wakes when a lock of the key is let go in another program,
    // also when the release came between its try and its wait; the wait's time still bounds it.
    void lockWaitEndsAtTheRelease()
    {
        if (TestBackend::isPostgres())
            QSKIP("the shared file is the embedded back end's");
        QTemporaryDir folder;
        ConnectionShared waiter(folder.path()), holder(folder.path());
        // Waiter and holder use one and the same number for the record; a signal for it is what
        // the waiter looks for.
        const quint32 key = RecordLocks::stableHash(QStringLiteral("STAFF\n42"));
        QElapsedTimer waited;
        waited.start();
        // The mark is read before the release is signalled. The wait compares against it, so a
        // release that falls between the two calls ends the wait at once. A mark read after the
        // release would not show it.
        quint32 mark = waiter.releaseMark(key);
        holder.signalRelease(key);
        waiter.waitForRelease(key, mark, 30000);
        // Half of the 30 second limit: a wait that ran to its end fails here, while a slow machine
        // still has plenty of room.
        QVERIFY2(waited.elapsed() < 15000, "a release before the wait was missed");

        // A fresh mark is needed, as the earlier release has made the old one out of date and the
        // wait would end without the new signal.
        mark = waiter.releaseMark(key);
        std::unique_ptr<QThread> release(QThread::create([&] {
            QThread::msleep(100);
            holder.signalRelease(key);
        }));
        waited.restart();
        release->start();
        waiter.waitForRelease(key, mark, 30000);
        QVERIFY2(waited.elapsed() < 15000, "the wait did not end at the release");
        // The thread has to be finished before its object goes and before the next check, which
        // relies on no further release arriving.
        QVERIFY(release->wait(10000));

        waited.restart();
        // Nobody signals this time, so the 50 ms limit ends the wait. The check asks for 40 to
        // allow for coarse timers.
        waiter.waitForRelease(key, waiter.releaseMark(key), 50);
        QVERIFY(waited.elapsed() >= 40);
    }

    void lockFileThatIsNotADatabaseLeavesNoOwnerBehind()
    {
        if (TestBackend::isPostgres())
            QSKIP("lock files are the embedded back end's");
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        QFile garbage(QDir(data.folder()).filePath(RecordLocks::lockFileName()));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 4096 bytes that do not begin with the header of an SQLite file, put in place before the
        // first lock call opens it.
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        const QDir owners(QDir(data.folder()).filePath(RecordLocks::ownerFolderName()));
        // Repeated because each failed attempt could leave an owner file of its own; the list is
        // checked after all three.
        for (int attempt = 0; attempt < 3; ++attempt) {
            int mine = 0;
            QVERIFY_THROWS_EXCEPTION(EngineError, db->tryLockRecord(table, QStringLiteral("1"), &mine));
        }
        // Also empty if the owner folder was not made at all.
        QCOMPARE(owners.entryList(QDir::Files), QStringList());
    }

    void closingTheSessionFreesItsLocks()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        // Both holders are declared outside the block, so the session's end is the one thing that
        // changes between the refusal and the grant.
        int mine = 0, theirs = 0;
        {
            // Destroyed at the end of the block without any unlock call, which is the case under
            // test.
            std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
            Database *otherDb = other->addDatabase(QStringLiteral("DBCommon"), data.folder());
            QVERIFY(otherDb->tryLockRecord(table, QStringLiteral("3"), &theirs));
            QVERIFY(!db->tryLockRecord(table, QStringLiteral("3"), &mine));
        }
        QVERIFY(db->tryLockRecord(table, QStringLiteral("3"), &mine));
    }

    void anotherProgramHoldsTheLockUntilItReleases()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        Holder holder(data, QStringLiteral("42"));
        QCOMPARE(holder.readLine(), QStringLiteral("locked"));
        int mine = 0;
        QVERIFY(!db->tryLockRecord(table, QStringLiteral("42"), &mine));
        // The program's lock covers its one key, not the table.
        QVERIFY(db->tryLockRecord(table, QStringLiteral("43"), &mine));
        holder.tell("release\n");
        // The answer is read before the next try, so that the try cannot run ahead of the release.
        QCOMPARE(holder.readLine(), QStringLiteral("released"));
        QVERIFY(db->tryLockRecord(table, QStringLiteral("42"), &mine));
    }

    void anotherProgramMeetsOurLock()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        int mine = 0;
        QVERIFY(db->tryLockRecord(table, QStringLiteral("7"), &mine));
        // The opposite direction: this test holds the record first, and the helper must report
        // that it cannot have it.
        Holder holder(data, QStringLiteral("7"));
        QCOMPARE(holder.readLine(), QStringLiteral("busy"));
    }

    // A killed program's owner file and lock rows go when the next program opens the folder,
    // before anyone meets its locks; a living program's stay.
    void openingTheFolderClearsKilledOwners()
    {
        if (TestBackend::isPostgres())
            QSKIP("owner files are the embedded back end's");
        TestDatabase data;
        const QDir owners(QDir(data.folder()).filePath(RecordLocks::ownerFolderName()));
        // Started before the killed one, so its files must survive both the other helper's start
        // and the clearing done later.
        Holder living(data, QStringLiteral("22"));
        QCOMPARE(living.readLine(), QStringLiteral("locked"));
        Holder killed(data, QStringLiteral("21"));
        QCOMPARE(killed.readLine(), QStringLiteral("locked"));
        killed.kill();
        // The killed program had no chance to remove its owner file, so there are still two.
        QCOMPARE(owners.entryList(QDir::Files).size(), 2);

        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        int mine = 0;
        // Locks a key neither helper touched. The clearing therefore cannot come from meeting the
        // dead program's lock on key 21.
        QVERIFY(db->tryLockRecord(table, QStringLiteral("99"), &mine));
        // The number is the same as before, but one file has gone and one has come; the rows read
        // below tell which locks remain.
        QCOMPARE(owners.entryList(QDir::Files).size(), 2); // the living program's and ours
        // Opens the lock file on a connection of its own, under its own name, to look at the
        // stored rows instead of asking the engine.
        QSqlDatabase locks = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lockrows"));
        {
            locks.setDatabaseName(QDir(data.folder()).filePath(RecordLocks::lockFileName()));
            QVERIFY(locks.open());
            QSqlQuery rows(locks);
            QVERIFY(rows.exec(QStringLiteral("SELECT \"RowKey\" FROM \"RecordLock\" ORDER BY \"RowKey\"")));
            QStringList keys;
            while (rows.next())
                keys << rows.value(0).toString();
            // Key 21 of the killed program is gone, 22 of the living one stays and 99 is the lock
            // just taken.
            QCOMPARE(keys, (QStringList{"22", "99"}));
            locks.close();
        }
        // The query has ended with the block and this drops the last handle. Qt wants both gone
        // before the connection is removed by name.
        locks = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lockrows"));
        // Clearing the dead owner must not have loosened the living program's lock.
        QVERIFY(!db->tryLockRecord(table, QStringLiteral("22"), &mine));
    }

    void killedProgramLeavesNoLockBehind()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        Holder holder(data, QStringLiteral("11"));
        QCOMPARE(holder.readLine(), QStringLiteral("locked"));
        int mine = 0;
        QVERIFY(!db->tryLockRecord(table, QStringLiteral("11"), &mine));
        holder.kill();
        // The server notices the dropped connection within moments; give it a few tries.
        data.session().setLockRetryCount(50);
        // Fifty retries of 100 ms give the dead program's lock about five seconds to go before
        // lockRecord would throw.
        data.session().setLockWaitTime(100);
        db->lockRecord(table, QStringLiteral("11"), &mine);
        // As lockRecord has returned, the record should now be ours, and a new program must be
        // refused.
        Holder later(data, QStringLiteral("11"));
        QCOMPARE(later.readLine(), QStringLiteral("busy"));
    }
};

// Runs the slots on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(LocksTest)
#include "tst_locks.moc"
