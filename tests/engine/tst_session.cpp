/*
 * Checks how sessions and databases are named, opened, refused and put through transactions. Each
 * test that opens data builds its own TestDatabase, takes Database pointers from that fixture or
 * from a session it makes, and goes on to create tables with simpleTable() and to fill and count
 * them with insertRow() and countRows(). The failure tests first prepare a bad folder, file, lock
 * or login, then add the database and capture the text that open() throws. Tests that concern data
 * files skip on PostgreSQL, and the login test skips on the embedded back end.
 */
#include "TestBackend.h"
#include "EngineErrors.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "engine/SqlSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <unistd.h>

using namespace Engine;

namespace {
// Builds the two-column definition the tests share: a required integer Code as primary key, then
// Name of size 30. insertRow() names no columns, so the order {code, name} must stay in step with
// its two values.
TableDef simpleTable(const QString &tableName, const QString &database = QStringLiteral("DBCommon"))
{
    TableDef table;
    table.database = database;
    table.name = tableName;
    ColumnDef code;
    code.name = QStringLiteral("Code");
    code.type = FieldType::Integer;
    code.required = true;
    ColumnDef name;
    name.name = QStringLiteral("Name");
    name.size = 30;
    table.columns = {code, name};
    table.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
    return table;
}

int countRows(Database *db, const QString &table)
{
    // A table name cannot be a bound parameter, so it goes into the text through quoteName()
    // together with the schema that this connection uses for the database.
    return selectValue(db->connection(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteName(db->schemaName(), table))).toInt();
}

void insertRow(Database *db, const QString &table, int code, const QString &name)
{
    // Code and name are bound to the two placeholders in column order. A table with another number
    // of columns than simpleTable() makes would need another statement.
    runSql(db->connection(), QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(quoteName(db->schemaName(), table)), {code, name});
}

} // namespace

// Tests share no data through members, so they can be run singly or reordered. Names given to
// QSqlDatabase::addDatabase() are global to the process, however, which is why the tests that add
// one also remove it.
class SessionTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls initTestCase() before the first test, and runs none of the test functions if it
    // fails or skips.
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void sessionsAreFoundByName()
    {
        TestDatabase data(QStringLiteral("sesDBCommon"));
        // The session was created as "sesDBCommon" and is looked up in capitals. Comparing
        // addresses proves that find() returns the very same object and not an equal one.
        QCOMPARE(Session::find(QStringLiteral("SESDBCOMMON")), &data.session());
        QCOMPARE(data.session().lockRetryCount(), 5);
        QCOMPARE(data.session().lockWaitTime(), 100);
        {
            // The inner block ends this session's life before the last lookup. A destroyed session
            // has to leave the register, or find() would hand out a dangling pointer.
            Session other(QStringLiteral("sesOther"));
            QCOMPARE(Session::find(QStringLiteral("sesother")), &other);
        }
        QCOMPARE(Session::find(QStringLiteral("sesOther")), nullptr);
    }

    void databasesAreFoundByNameInAnyCase()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        QCOMPARE(data.session().database(QStringLiteral("dbcommon")), db);
        QCOMPARE(data.session().database(QStringLiteral("DBNone")), nullptr);
        // The two lookups differ on an unknown name: database() returns null and leaves the check
        // to the caller, while databaseByName() throws NotFound.
        QVERIFY_THROWS_EXCEPTION(NotFound, data.session().databaseByName(QStringLiteral("DBNone")));
        // Because lookup ignores case, "DBCOMMON" would be a second owner of the name "DBCommon",
        // so adding it must throw.
        QVERIFY_THROWS_EXCEPTION(EngineError, data.session().addDatabase(QStringLiteral("DBCOMMON"), data.folder()));
    }

    // Two names on one folder are one store of tables, on one connection.
    void namesOnOneFolderShareTables()
    {
        TestDatabase data;
        Database *common = data.addDatabase(QStringLiteral("DBCommon"), QStringLiteral("shared"));
        Database *security = data.addDatabase(QStringLiteral("DBSecurity"), QStringLiteral("shared"));
        common->ensureTable(simpleTable(QStringLiteral("Registration")));
        QVERIFY(security->tableExists(QStringLiteral("Registration")));
        // Equal connection names show that both databases work through one Qt connection, not
        // through two connections to one file.
        QCOMPARE(common->connection().connectionName(), security->connection().connectionName());
        if (!data.isPostgres())
            QVERIFY(QFile::exists(data.folder(QStringLiteral("shared")) + QStringLiteral("/tables.sqlite")));
    }

    void tableNamesResolveInAnyCaseWithOrWithoutExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Staff";
        // The lookup has to drop the extension, the quotes and the difference in case, and
        // storedTableName() must still give back "Staff", spelled as it was created.
        QTest::newRow("upper with extension") << "STAFF.DAT";
        QTest::newRow("quoted file name") << "'Staff.DAT'";
        QTest::newRow("double-quoted") << "\"staff.dat\"";
    }

    void tableNamesResolveInAnyCaseWithOrWithoutExtension()
    {
        QFETCH(QString, name);
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(simpleTable(QStringLiteral("Staff")));
        QVERIFY(db->tableExists(name));
        QCOMPARE(db->storedTableName(name), QStringLiteral("Staff"));
        // A near miss guards against matching by prefix: "Staffs" begins with an existing name but
        // is another table.
        QVERIFY(!db->tableExists(QStringLiteral("Staffs")));
    }

    // A statement on one database's connection can name the tables of the session's others.
    void otherFoldersAreAttached()
    {
        TestDatabase data;
        Database *common = data.addDatabase(QStringLiteral("DBCommon"), QStringLiteral("common"));
        Database *custom = data.addDatabase(QStringLiteral("DBCustom"), QStringLiteral("custom"));
        common->ensureTable(simpleTable(QStringLiteral("Contact")));
        custom->ensureTable(simpleTable(QStringLiteral("Staff"), QStringLiteral("DBCustom")));
        insertRow(common, QStringLiteral("Contact"), 1, QStringLiteral("Ann"));
        insertRow(custom, QStringLiteral("Staff"), 1, QStringLiteral("Clerk"));
        // Running the join from both sides shows that attaching works both ways.
        // schemaNameOn(*via) is needed because the name of a database's schema depends on the
        // connection that the statement runs on.
        for (Database *via : {common, custom}) {
            // Both tables hold one row with Code 1, so the join gives one row: 'Ann' || '/' ||
            // 'Clerk' is "Ann/Clerk".
            const QString sql = QStringLiteral("SELECT c.\"Name\" || '/' || s.\"Name\" FROM %1 c JOIN %2 s ON s.\"Code\" = c.\"Code\"")
                                    .arg(quoteName(common->schemaNameOn(*via), QStringLiteral("Contact")),
                                         quoteName(custom->schemaNameOn(*via), QStringLiteral("Staff")));
            QCOMPARE(selectValue(via->connection(), sql).toString(), QStringLiteral("Ann/Clerk"));
        }
    }

    void badFolderIsAClearError_data()
    {
        // The kind picks the branch that spoils the path in the test, and expected is the part of
        // the message that tells this cause from the other three.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "missing" << "does not exist";
        QTest::newRow("a file") << "file" << "is not a folder";
        QTest::newRow("unwritable") << "unwritable" << "cannot be written";
        QTest::newRow("no folder") << "empty" << "no data folder";
    }

    void badFolderIsAClearError()
    {
        if (TestBackend::isPostgres())
            QSKIP("data folders are the embedded back end's");
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        TestDatabase data;
        QString path = data.folder(QStringLiteral("bad"));
        if (kind == QLatin1String("missing")) {
            path += QStringLiteral("/nowhere");
        } else if (kind == QLatin1String("file")) {
            path += QStringLiteral("/plain.txt");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("unwritable")) {
            // Root passes over permission bits, so the folder would stay writable and open() would
            // have no reason to fail.
            if (::geteuid() == 0)
                QSKIP("root writes to any folder");
            // Without the write bit no file can be created here. The execute bit stays, so the
            // QFile::exists() check at the end can still look inside the folder.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            path.clear();
        }
        // Adding a database with a bad path has to succeed, since this call stands outside
        // errorOf(). The folder's fault is expected from open().
        Database *db = data.session().addDatabase(QStringLiteral("DBCommon"), path);
        const QString message = errorOf([&] { db->open(); });
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("DBCommon")), qPrintable(message));
        QVERIFY(!db->isOpen());
        // A refused open must leave nothing behind, neither an open state nor a new data file.
        QVERIFY(!QFile::exists(path + QStringLiteral("/tables.sqlite")));
    }

    void fileThatIsNotADatabaseIsRefusedUntouched()
    {
        if (TestBackend::isPostgres())
            QSKIP("data files are the embedded back end's");
        TestDatabase data;
        const QString file = data.folder() + QStringLiteral("/tables.sqlite");
        const QByteArray garbage(4096, 'x');
        {
            // The block closes the file before the database opens it, so the 4096 bytes are
            // flushed to disk. They lack the header text that an SQLite file starts with.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(garbage);
        }
        Database *db = data.session().addDatabase(QStringLiteral("DBCommon"), data.folder());
        const QString message = errorOf([&] { db->open(); });
        QVERIFY2(message.contains(QLatin1String("is not a database")), qPrintable(message));
        // Reading the bytes back proves that the refused open did not overwrite the file with a
        // new, empty database.
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), garbage);
    }

    // The first open of a day checks the file; damage names the file and the table.
    void damagedFileIsReportedByTable()
    {
        if (TestBackend::isPostgres())
            QSKIP("data files are the embedded back end's");
        TestDatabase data;
        const QString file = data.folder() + QStringLiteral("/tables.sqlite");
        {
            // The inner block destroys the connection handle and the query before removeDatabase()
            // is called. Qt warns that a connection is still in use if either of them outlives it.
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(file);
            QVERIFY(writer.open());
            QSqlQuery query(writer);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE Small (a)")));
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE Big (a)")));
            // Fills Big with 2000 texts of 100 digits, about 200,000 bytes or some 50 pages of
            // 4096 bytes. Small stays empty, so nearly the whole file belongs to Big.
            QVERIFY(query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                                              " INSERT INTO Big SELECT printf('%0100d', i) FROM n")));
            query.finish();
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        {
            QFile out(file);
            // ReadWrite keeps the present content, where WriteOnly would cut the file to nothing.
            // The write at 4096 * 20 = 81,920 then replaces one page well inside Big's rows.
            QVERIFY(out.open(QIODevice::ReadWrite));
            QVERIFY(out.seek(4096 * 20));
            out.write(QByteArray(4096, 'x'));
        }
        Database *db = data.session().addDatabase(QStringLiteral("DBCommon"), data.folder());
        const QString message = errorOf([&] { db->open(); });
        QVERIFY2(message.contains(QLatin1String("is damaged")), qPrintable(message));
        QVERIFY2(message.contains(file), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("table Big")), qPrintable(message));
        // Naming the intact table as well would send the user after the wrong data, so Small must
        // be absent from the message.
        QVERIFY2(!message.contains(QLatin1String("table Small")), qPrintable(message));
    }

    void fileLockedByAnotherProgramIsAClearError()
    {
        if (TestBackend::isPostgres())
            QSKIP("data files are the embedded back end's");
        TestDatabase data;
        const QString file = data.folder() + QStringLiteral("/tables.sqlite");
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(file);
            QVERIFY(holder.open());
            QSqlQuery query(holder);
            // With this mode SQLite keeps its file locks after a transaction ends, and BEGIN
            // EXCLUSIVE then shuts out readers too. The uncommitted insert holds that state while
            // open() is tried.
            QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE t (a)")));
            QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO t VALUES (1)")));

            // The shortened wait is set before open(), which would otherwise spend the session's
            // usual time on a lock that this test does not release meanwhile.
            data.session().setBusyTimeout(50);
            Database *db = data.session().addDatabase(QStringLiteral("DBCommon"), data.folder());
            const QString message = errorOf([&] { db->open(); });
            QVERIFY2(message.contains(QLatin1String("locked by another program")), qPrintable(message));
            // The lock is given up and the connection closed inside the block, so that
            // removeDatabase() finds no handle in use.
            QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

    void refusedLoginIsAClearErrorWithoutThePassword()
    {
        if (!TestBackend::isPostgres())
            QSKIP("logins are the server back end's");
        TestDatabase data;
        // Changes the password alone, so the server address and user stay valid and the refusal
        // can come from the login itself.
        ServerSettings wrong = data.serverSettings();
        wrong.password = QStringLiteral("Wrong-Secret-9");
        // A session of its own carries the wrong settings, and the fixture's session keeps the
        // working ones.
        Session session(QStringLiteral("sesWrong"), Session::Mode::Remote);
        session.setServerSettings(wrong);
        Database *db = session.addDatabase(QStringLiteral("DBCommon"));
        const QString message = errorOf([&] { db->open(); });
        QVERIFY2(message.contains(QLatin1String("refused")), qPrintable(message));
        QVERIFY2(message.contains(wrong.user), qPrintable(message));
        // Messages may end up in logs or on screen, so the user name may appear in them but the
        // password may not.
        QVERIFY2(!message.contains(wrong.password), qPrintable(message));
        QVERIFY(!db->isOpen());
    }

    void transactionsCommitAndRollBack()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        db->ensureTable(simpleTable(QStringLiteral("Country")));
        db->startTransaction();
        QVERIFY(db->inTransaction());
        insertRow(db, QStringLiteral("Country"), 1, QStringLiteral("Kept"));
        db->commit();
        // The second transaction starts after a commit, which also shows that commit() leaves the
        // database ready for another. Row 1 was committed and row 2 is rolled back, so the count
        // is 1.
        db->startTransaction();
        insertRow(db, QStringLiteral("Country"), 2, QStringLiteral("Dropped"));
        db->rollback();
        QVERIFY(!db->inTransaction());
        QCOMPARE(countRows(db, QStringLiteral("Country")), 1);
    }

    void nestedTransactionIsAnError()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        db->startTransaction();
        QVERIFY_THROWS_EXCEPTION(StateError, db->startTransaction());
        // The refused second start must not end or disturb the first transaction, which can still
        // be rolled back. With none open after that, commit() throws as well.
        QVERIFY(db->inTransaction());
        db->rollback();
        QVERIFY_THROWS_EXCEPTION(StateError, db->commit());
    }

    // A second session reads what the first committed: another program's view of the file.
    void secondSessionSeesCommittedRows()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        db->ensureTable(simpleTable(QStringLiteral("Company")));
        // No transaction is open here, so the row is committed at once. Inside an uncommitted one
        // the other session would count 0.
        insertRow(db, QStringLiteral("Company"), 7, QStringLiteral("Acme"));
        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        Database *seen = other->addDatabase(QStringLiteral("DBCommon"), data.folder());
        QCOMPARE(countRows(seen, QStringLiteral("Company")), 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
