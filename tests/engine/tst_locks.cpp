#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/RecordLocks.h"
#include "engine/Session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Engine;

namespace {
const QString table = QStringLiteral("Staff");

// The lock helper as a second program on the same data.
class Holder
{
public:
    Holder(const TestDatabase &data, const QString &rowKey)
    {
        const QString where = data.isPostgres() ? data.serverSettings().database : data.folder();
        m_process.setProgram(QStringLiteral(LOCK_HOLDER));
        m_process.setArguments({where, table, rowKey});
        m_process.start();
    }
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return QStringLiteral("(no answer: %1)").arg(QString::fromLocal8Bit(m_process.readAllStandardError()));
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void tell(const char *line) { m_process.write(line); }
    void kill()
    {
        m_process.kill(); // SIGKILL: no chance to clean up
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};
} // namespace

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
        Database *otherDb = other->addDatabase(QStringLiteral("DBCommon"), data.folder());
        int mine = 0, theirs = 0;
        QVERIFY(db->tryLockRecord(table, QStringLiteral("1"), &mine));
        QVERIFY(db->tryLockRecord(table, QStringLiteral("1"), &mine)); // held already
        QVERIFY(!otherDb->tryLockRecord(table, QStringLiteral("1"), &theirs));
        QVERIFY(otherDb->tryLockRecord(table, QStringLiteral("2"), &theirs));
        QVERIFY(otherDb->tryLockRecord(QStringLiteral("Leave"), QStringLiteral("1"), &theirs));
        db->unlockRecord(table, QStringLiteral("1"), &mine);
        QVERIFY(otherDb->tryLockRecord(table, QStringLiteral("1"), &theirs));
    }

    void twoCursorsOfOneSessionConflict()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        int first = 0, second = 0;
        QVERIFY(db->tryLockRecord(table, QStringLiteral("5"), &first));
        QVERIFY(!db->tryLockRecord(table, QStringLiteral("5"), &second));
        db->unlockAll(&first);
        QVERIFY(db->tryLockRecord(table, QStringLiteral("5"), &second));
    }

    void conflictIsRetriedThenReported()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        data.session().setLockRetryCount(2);
        data.session().setLockWaitTime(5);
        int first = 0, second = 0;
        db->lockRecord(table, QStringLiteral("9"), &first);
        try {
            db->lockRecord(table, QStringLiteral("9"), &second);
            QFAIL("the second lock was granted");
        } catch (const LockConflict &conflict) {
            QVERIFY2(conflict.message().contains(table), qPrintable(conflict.message()));
        }
    }

    void lockFileThatIsNotADatabaseLeavesNoOwnerBehind()
    {
        if (TestBackend::isPostgres())
            QSKIP("lock files are the embedded back end's");
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        QFile garbage(QDir(data.folder()).filePath(RecordLocks::lockFileName()));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        const QDir owners(QDir(data.folder()).filePath(RecordLocks::ownerFolderName()));
        for (int attempt = 0; attempt < 3; ++attempt) {
            int mine = 0;
            QVERIFY_THROWS_EXCEPTION(EngineError, db->tryLockRecord(table, QStringLiteral("1"), &mine));
        }
        QCOMPARE(owners.entryList(QDir::Files), QStringList());
    }

    void closingTheSessionFreesItsLocks()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        int mine = 0, theirs = 0;
        {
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
        QVERIFY(db->tryLockRecord(table, QStringLiteral("43"), &mine));
        holder.tell("release\n");
        QCOMPARE(holder.readLine(), QStringLiteral("released"));
        QVERIFY(db->tryLockRecord(table, QStringLiteral("42"), &mine));
    }

    void anotherProgramMeetsOurLock()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        int mine = 0;
        QVERIFY(db->tryLockRecord(table, QStringLiteral("7"), &mine));
        Holder holder(data, QStringLiteral("7"));
        QCOMPARE(holder.readLine(), QStringLiteral("busy"));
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
        data.session().setLockWaitTime(100);
        db->lockRecord(table, QStringLiteral("11"), &mine);
        Holder later(data, QStringLiteral("11"));
        QCOMPARE(later.readLine(), QStringLiteral("busy"));
    }
};

QTEST_GUILESS_MAIN(LocksTest)
#include "tst_locks.moc"
