/*
 * Checks that a TransactionScope makes a group of table writes succeed or vanish as a whole, and
 * that actions queued with afterCommit run only once those writes are stored. Each test starts
 * with a fresh People table holding P1 and P2, edits it through cursors, and reads the names back
 * as another program would, so that uncommitted work cannot pass for stored work. Units left by an
 * exception, nested units, and units without a database are covered too. The last part watches
 * SQLite's synchronous level while syncs are deferred.
 */
#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"

#include <QSqlQuery>
#include <QTest>

#include <stdexcept>

using namespace Engine;

class TransactionScopeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_data;
    // Set by init from the TestDatabase that m_data owns; nothing here deletes it.
    Database *m_db = nullptr;
    std::unique_ptr<Table> m_people;

    void open(Table &table)
    {
        table.setDatabase(m_db);
        table.setTableName(QStringLiteral("People"));
        table.open();
    }

    // Changes one name through the cursor and posts it. A failed QVERIFY marks the test as failed
    // but returns only from this helper, so the calling test goes on.
    void rename(Table &table, int code, const QString &name)
    {
        QVERIFY(table.locate(QStringLiteral("Code"), code));
        table.edit();
        table.fieldByName(QStringLiteral("Name"))->setValue(name);
        table.post();
    }

    // SQLite's synchronous level of the connection (-1 elsewhere).
    int syncLevel()
    {
        QSqlQuery query(m_db->connection());
        if (m_db->backend() != Backend::SQLite)
            return -1;
        // A query that fails also gives -1, the same value as for other backends.
        return query.exec(QStringLiteral("PRAGMA main.synchronous")) && query.next() ? query.value(0).toInt() : -1;
    }

    // The names as another program reads them.
    QStringList storedNames() { return m_data->readAsAnotherProgram(QStringLiteral("DBTest"), QStringLiteral("People"), QStringLiteral("Name")); }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    // Qt Test calls this before each test and cleanup after it, so a rename in one test is never
    // seen by the next.
    void init()
    {
        m_data = std::make_unique<TestDatabase>();
        m_db = m_data->addDatabase(QStringLiteral("DBTest"));
        TableDef def;
        def.name = QStringLiteral("People");
        def.columns = {columnDef(QStringLiteral("Code"), FieldType::Integer), columnDef(QStringLiteral("Name"), FieldType::String, 20)};
        def.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
        m_db->ensureTable(def);
        m_people = std::make_unique<Table>();
        open(*m_people);
        for (int code : {1, 2}) {
            m_people->append();
            m_people->fieldByName(QStringLiteral("Code"))->setValue(code);
            m_people->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("P%1").arg(code));
            m_people->post();
        }
    }
    void cleanup()
    {
        // The cursor goes before the TestDatabase whose database it was opened on.
        m_people.reset();
        m_data.reset();
    }

    void ownerCommits()
    {
        {
            TransactionScope unit(m_db, {m_people.get()});
            // No transaction was open, so this unit started one and is the one to end it.
            QVERIFY(unit.owns());
            rename(*m_people, 1, QStringLiteral("Ann"));
            unit.commit();
        }
        QVERIFY(!m_db->inTransaction());
        QCOMPARE(storedNames(), (QStringList{"Ann", "P2"}));
    }

    // Left by an exception, the unit leaves nothing: the posted row is rolled back, the row in
    // edit dropped, and the cursor shows what is stored.
    void failureLeavesNothing()
    {
        try {
            TransactionScope unit(m_db, {m_people.get()});
            rename(*m_people, 1, QStringLiteral("Ann"));
            // Leaves the cursor in edit on the second row with "Bob" not yet posted, while "Ann"
            // is posted but uncommitted. The failure has to undo both states.
            QVERIFY(m_people->locate(QStringLiteral("Code"), 2));
            m_people->edit();
            m_people->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Bob"));
            throw std::runtime_error("injected");
        } catch (const std::runtime_error &) {
        }
        // Unwinding destroys the unit before the handler is entered, so its rollback is complete
        // by now.
        QVERIFY(!m_db->inTransaction());
        QVERIFY(!m_people->isEditing());
        QVERIFY(m_people->locate(QStringLiteral("Code"), 1));
        QCOMPARE(m_people->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("P1"));
        QCOMPARE(storedNames(), (QStringList{"P1", "P2"}));
    }

    // An inner unit joins the outer one: its commit commits nothing, and the outer one's
    // failure takes the inner writes back and re-reads the inner unit's cursor too.
    void innerUnitJoinsTheOuter()
    {
        // Declared outside the try block so that it outlives both units and can be examined after
        // the rollback.
        Table second;
        open(second);
        try {
            // The outer unit is given no cursors, so second can be re-read only because the inner
            // unit passed it on.
            TransactionScope outer(m_db);
            {
                TransactionScope inner(m_db, {&second});
                QVERIFY(!inner.owns());
                rename(second, 2, QStringLiteral("Bob"));
                inner.commit();
            }
            QVERIFY(m_db->inTransaction());
            throw std::runtime_error("injected");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!m_db->inTransaction());
        QVERIFY(second.locate(QStringLiteral("Code"), 2));
        QCOMPARE(second.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("P2"));
        QCOMPARE(storedNames(), (QStringList{"P1", "P2"}));
    }

    // Queued actions wait for the outermost commit and then see the unit's rows stored; a
    // rolled-back unit runs none of them.
    void afterCommitActions()
    {
        QStringList ran;
        auto queue = [&](const QString &name) {
            // Records the action's name with the names stored at the moment it runs, such as
            // "a:Ann,P2".
            TransactionScope::afterCommit(m_db, [&ran, name, this] { ran << name + QLatin1Char(':') + storedNames().join(QLatin1Char(',')); });
        };
        {
            TransactionScope outer(m_db, {m_people.get()});
            queue(QStringLiteral("a"));
            {
                TransactionScope inner(m_db);
                queue(QStringLiteral("b"));
                inner.commit();
            }
            QVERIFY(ran.isEmpty());
            rename(*m_people, 1, QStringLiteral("Ann"));
            queue(QStringLiteral("c"));
            outer.commit();
        }
        // Actions a and b were queued before the renaming and still see "Ann", which shows that
        // they waited for the outer commit. They run in the order queued, across both units.
        QCOMPARE(ran, (QStringList{"a:Ann,P2", "b:Ann,P2", "c:Ann,P2"}));

        // A unit's actions write with the disk synced once, after the last of them.
        const int before = syncLevel();
        QList<int> levels;
        {
            TransactionScope unit(m_db, {m_people.get()});
            for (int i = 0; i < 2; ++i)
                TransactionScope::afterCommit(m_db, [&] { levels << syncLevel(); });
            unit.commit();
        }
        // One entry for each of the two actions. On SQLite both must see level 1, the reduced one;
        // elsewhere syncLevel reports -1.
        QCOMPARE(levels, (m_db->backend() == Backend::SQLite ? QList<int>{1, 1} : QList<int>{-1, -1}));
        QCOMPARE(syncLevel(), before);

        ran.clear();
        try {
            TransactionScope unit(m_db, {m_people.get()});
            queue(QStringLiteral("dropped"));
            throw std::runtime_error("injected");
        } catch (const std::runtime_error &) {
        }
        // With no unit open the action runs at once. It records only itself, so the action of the
        // failed unit was discarded and not merely delayed.
        queue(QStringLiteral("now"));
        QCOMPARE(ran, (QStringList{"now:Ann,P2"}));
        TransactionScope::afterCommit(nullptr, [&ran] { ran << QStringLiteral("no database"); });
        QCOMPARE(ran.last(), QStringLiteral("no database"));

        // The next unit on the connection starts with an empty queue.
        ran.clear();
        // The actions run earlier must not run a second time when another unit commits.
        TransactionScope next(m_db);
        next.commit();
        QVERIFY(ran.isEmpty());
    }

    void afterCommitFailureIsReportedAndTheRestRun()
    {
        QStringList ran;
        TransactionScope unit(m_db);
        TransactionScope::afterCommit(m_db, [&ran] { ran << QStringLiteral("first"); });
        TransactionScope::afterCommit(m_db, [] { throw EngineError(QStringLiteral("mail server gone")); });
        TransactionScope::afterCommit(m_db, [] { throw Abort(); });
        TransactionScope::afterCommit(m_db, [&ran] { ran << QStringLiteral("last"); });
        // Registered before the commit that logs it; the test fails if this warning does not
        // appear. The Abort has no message announced here.
        QTest::ignoreMessage(QtWarningMsg, "An action after commit failed: mail server gone");
        unit.commit();
        // Neither exception stops the queue or leaves commit, so the action queued after both
        // still runs.
        QCOMPARE(ran, (QStringList{"first", "last"}));
    }

    // Work whose syncs are deferred commits as it goes (another program reads each write at
    // once); on SQLite its commits skip the sync meanwhile, and the program's level is back after,
    // also when the work fails.
    void deferredSyncs()
    {
        const bool sqlite = m_db->backend() == Backend::SQLite;
        const int before = syncLevel();
        Connection *connection = m_db->connectionObject();
        connection->deferSyncs([&] {
            rename(*m_people, 1, QStringLiteral("Ann"));
            QCOMPARE(storedNames(), (QStringList{"Ann", "P2"}));
            // A unit inside the deferred work still commits on its own, as the read after it shows
            // before deferSyncs returns.
            TransactionScope unit(m_db, {m_people.get()});
            rename(*m_people, 2, QStringLiteral("Bob"));
            unit.commit();
            QCOMPARE(storedNames(), (QStringList{"Ann", "Bob"}));
            if (sqlite)
                QCOMPARE(syncLevel(), 1);
        });
        QCOMPARE(syncLevel(), before);
        // The exception has to pass through deferSyncs to the caller, with the level restored on
        // the way.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, connection->deferSyncs([&] {
            rename(*m_people, 1, QStringLiteral("Cy"));
            throw std::runtime_error("stopped");
        }));
        QCOMPARE(syncLevel(), before);
        // "Cy" stays although the work failed: no unit surrounded the renaming, so it was
        // committed when posted. Deferring syncs does not make the work a transaction.
        QCOMPARE(storedNames(), (QStringList{"Cy", "Bob"}));
    }

    void noDatabaseRunsWithoutTransaction()
    {
        // Without a database the unit opens no transaction and commit has nothing to end. The
        // cursor still belongs to m_db, so its post is stored directly.
        TransactionScope unit(nullptr, {m_people.get()});
        QVERIFY(!unit.owns());
        rename(*m_people, 1, QStringLiteral("Ann"));
        unit.commit();
        QCOMPARE(storedNames(), (QStringList{"Ann", "P2"}));
    }
};

QTEST_GUILESS_MAIN(TransactionScopeTest)
#include "tst_transactionscope.moc"
