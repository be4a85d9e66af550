/*
 * Checks that sessions built on one ConnectionPool act as one program: they share a connection
 * where their data lies in one place, and one transaction even where it does not. Each test makes
 * a TestDatabase and a pool, opens a table through one or more ModuleSession objects, writes, and
 * then compares the result with what an outside reader or the other connection finds. A session
 * made without the pool plays the other program. Several tests depend on the order in which
 * scopes, sessions and the pool end.
 */
#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Connection.h"
#include "engine/ConnectionPool.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"

#include <QTest>

#include <stdexcept>

using namespace Engine;

namespace {

// All tables here have the same shape, with Code as the primary key, so a test tells them apart by
// table name alone.
TableDef namedTable(const QString &name)
{
    TableDef def;
    def.name = name;
    def.columns = {columnDef(QStringLiteral("Code"), FieldType::Integer), columnDef(QStringLiteral("Name"), FieldType::String, 20)};
    def.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
    return def;
}

// A module's session of the program that the pool stands for, with its database open.
struct ModuleSession
{
    // Members are destroyed in reverse order, so the table goes before the session through which
    // its database was opened.
    std::unique_ptr<Session> session;
    Database *database = nullptr;
    Table table;

    // The order matters: the session is configured before it gets a database, and the table
    // definition is ensured before the cursor opens on it. On PostgreSQL the folder argument stays
    // empty, because the data lies in the server database.
    ModuleSession(const TestDatabase &data, const std::shared_ptr<ConnectionPool> &pool, const QString &name,
                  const QString &databaseName, const QString &folder, const QString &tableName)
        : session(std::make_unique<Session>(name, Session::Mode::Local, pool))
    {
        data.configure(*session);
        database = session->addDatabase(databaseName, data.isPostgres() ? QString() : data.folder(folder));
        database->ensureTable(namedTable(tableName));
        table.setDatabase(database);
        table.setTableName(tableName);
        table.open();
    }

    // Posts at once. Inside an open TransactionScope that covers this database, the row still
    // depends on the outcome of the outermost scope.
    void append(int code, const QString &name)
    {
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setValue(code);
        table.fieldByName(QStringLiteral("Name"))->setValue(name);
        table.post();
    }
};

} // namespace

// Every test builds its own data and pool, so no connection or open transaction carries over from
// one test to the next.
class ConnectionPoolTest : public QObject
{
    Q_OBJECT

    // The names in a table as another program reads them.
    static QStringList stored(const TestDatabase &data, const QString &databaseName, const QString &folder,
                              const QString &tableName)
    {
        return data.readAsAnotherProgram(databaseName, tableName, QStringLiteral("Name"), folder);
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void oneUnitAcrossSessions_data()
    {
        QTest::addColumn<QString>("customFolder");
        QTest::addColumn<bool>("fails");
        QTest::newRow("one folder, committed") << "common" << false;
        QTest::newRow("one folder, failed") << "common" << true;
        QTest::newRow("two folders, committed") << "custom" << false;
        QTest::newRow("two folders, failed") << "custom" << true;
    }

    // The common and the custom module each write through their own session; one unit covers
    // both, by table and by SQL, and a failure after the first write leaves neither.
    void oneUnitAcrossSessions()
    {
        QFETCH(QString, customFolder);
        QFETCH(bool, fails);
        TestDatabase data;
        auto pool = std::make_shared<ConnectionPool>();
        ModuleSession common(data, pool, QStringLiteral("sesDBCommon"), QStringLiteral("DBCommon"), QStringLiteral("common"),
                             QStringLiteral("Location"));
        ModuleSession custom(data, pool, QStringLiteral("sesDBCustom"), QStringLiteral("DBCustom"), customFolder,
                             QStringLiteral("Staff"));
        // On a server both databases share one connection whatever the folder. With data files
        // that holds only when both modules use "common", so the "custom" rows expect two
        // different connection objects.
        const bool oneFile = data.isPostgres() || customFolder == QLatin1String("common");
        QCOMPARE(common.database->connectionObject() == custom.database->connectionObject(), oneFile);

        QStringList ran;
        try {
            // The scope is opened on the common database but also names the custom table, so one
            // commit or one failure settles both modules.
            TransactionScope unit(common.database, {&common.table, &custom.table});
            common.append(1, QStringLiteral("Head office"));
            // The custom session has written nothing yet and must already be inside the unit, even
            // when its connection object is a different one.
            QVERIFY(custom.database->inTransaction());
            // A scope opened inside the unit joins it instead of owning a transaction, so its
            // commit below settles nothing by itself.
            TransactionScope inner(custom.database, {&custom.table});
            QVERIFY(!inner.owns());
            custom.append(1, QStringLiteral("Ann"));
            // This insert goes past custom.table, so the cursor's final count of 2 shows that it
            // picked up a row it did not post.
            DatabaseSql::run(*custom.database, QStringLiteral("INSERT INTO Staff (Code, Name) VALUES (2, 'Bob')"), {}, false);
            // Registered under the inner scope, yet due only when the outer one commits: in the
            // failing rows inner.commit() has run and the list must still be empty.
            TransactionScope::afterCommit(custom.database, [&ran] { ran << QStringLiteral("alert"); });
            inner.commit();
            // Leaving the block by the exception destroys both scopes with the outer one
            // uncommitted, which takes back Head office, Ann and Bob alike.
            if (fails)
                throw std::runtime_error("injected");
            unit.commit();
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!common.database->inTransaction());
        QVERIFY(!custom.database->inTransaction());
        const QStringList staff = fails ? QStringList() : QStringList{"Ann", "Bob"};
        const QStringList locations = fails ? QStringList() : QStringList{"Head office"};
        QCOMPARE(stored(data, QStringLiteral("DBCustom"), customFolder, QStringLiteral("Staff")), staff);
        QCOMPARE(stored(data, QStringLiteral("DBCommon"), QStringLiteral("common"), QStringLiteral("Location")), locations);
        QCOMPARE(ran, fails ? QStringList() : QStringList{"alert"});
        QCOMPARE(custom.table.recordCount(), staff.size()); // the cursors show what is stored
        QCOMPARE(common.table.recordCount(), locations.size());
    }

    // Two sessions may call different folders by one database name; each keeps its own, and
    // both stay reachable from the other's connection.
    void oneNameOnTwoFolders()
    {
        TestDatabase data;
        if (data.isPostgres())
            QSKIP("one server database holds every name");
        auto pool = std::make_shared<ConnectionPool>();
        ModuleSession first(data, pool, QStringLiteral("sesFirst"), QStringLiteral("DBTest"), QStringLiteral("a"),
                            QStringLiteral("Alpha"));
        ModuleSession second(data, pool, QStringLiteral("sesSecond"), QStringLiteral("DBTest"), QStringLiteral("b"),
                             QStringLiteral("Beta"));
        first.append(1, QStringLiteral("A"));
        second.append(1, QStringLiteral("B"));
        // Both databases are called DBTest, so the second needs another schema name on the first
        // one's connection. A query under the first's own name would look in folder "a", which has
        // no Beta table.
        const QString onFirst = second.database->schemaNameOn(*first.database);
        QVERIFY(!onFirst.isEmpty());
        QVERIFY(onFirst != first.database->schemaName());
        QCOMPARE(selectValue(first.database->connection(),
                             QStringLiteral("SELECT \"Name\" FROM %1").arg(quoteName(onFirst, QStringLiteral("Beta"))))
                     .toString(),
                 QStringLiteral("B"));
    }

    // A post that meets another program's write lock past the busy timeout names the table and
    // keeps the edit, so that posting again once the other program is done writes it.
    void anotherProgramWritingKeepsTheEdit()
    {
        TestDatabase data;
        if (data.isPostgres())
            QSKIP("the server locks rows, not the data file");
        auto pool = std::make_shared<ConnectionPool>();
        ModuleSession mine(data, pool, QStringLiteral("sesMine"), QStringLiteral("DBTest"), QStringLiteral("data"),
                           QStringLiteral("People"));
        mine.append(1, QStringLiteral("Ann"));
        // SQLite now waits at most 100 ms for the lock, which keeps the expected failure quick.
        selectValue(mine.database->connection(), QStringLiteral("PRAGMA busy_timeout = 100"));
        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        // The open scope alone holds the write lock, without any write. It sits in a pointer so
        // that the test can end it while both sessions live on.
        auto unit = std::make_unique<TransactionScope>(other->addDatabase(QStringLiteral("DBTest"), data.folder()));

        mine.table.edit();
        mine.table.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Bob"));
        try {
            mine.table.post();
            QFAIL("the post went through");
        } catch (const Busy &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Table People: another program is writing")),
                     qPrintable(error.message()));
        }
        QVERIFY(mine.table.isEditing());
        QCOMPARE(mine.table.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Bob"));
        // Ending the scope frees the lock. The second post sends the edit that was kept, with no
        // new call to edit() or setValue().
        unit.reset();
        mine.table.post();
        QCOMPARE(stored(data, QStringLiteral("DBTest"), QStringLiteral("data"), QStringLiteral("People")), QStringList{"Bob"});
    }

    // Another program's sessions have connections of their own, and a pool that nothing holds
    // any more is gone with its connections.
    void programsKeepTheirOwnConnections()
    {
        TestDatabase data;
        auto pool = std::make_shared<ConnectionPool>();
        // A weak pointer watches the pool without keeping it alive.
        std::weak_ptr<ConnectionPool> watched = pool;
        {
            ModuleSession mine(data, pool, QStringLiteral("sesMine"), QStringLiteral("DBTest"), QStringLiteral("data"),
                               QStringLiteral("People"));
            // The session name is the same as the pooled one on purpose: the separate connection
            // must come from not sharing the pool, not from a different name.
            std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesMine"));
            Database *theirs = other->addDatabase(QStringLiteral("DBTest"), data.isPostgres() ? QString() : data.folder());
            QVERIFY(theirs->connectionObject() != mine.database->connectionObject());
            // Drops the test's own reference while the pooled session still exists, so the pool's
            // life now hangs on that session, which ends with this block.
            pool.reset();
        }
        QVERIFY(watched.expired());
    }
};

QTEST_GUILESS_MAIN(ConnectionPoolTest)
#include "tst_connectionpool.moc"
