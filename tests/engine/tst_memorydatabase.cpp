// The session's memory database: one for every database of the session, gone with it.
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Session.h"

#include <QTest>

using namespace Engine;

namespace {

// Runs the text with the flag that asks for rows and gives one string per row, its cells joined by
// a bar, so a result compares directly with a QStringList. A null value turns into an empty cell.
QStringList rows(Database *db, const QString &sql)
{
    const SqlRunResult result = DatabaseSql::run(*db, sql, {}, true);
    QStringList texts;
    for (const QList<QVariant> &row : result.rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << value.toString();
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

// Runs the text for its effect and drops the result. An SqlError passes through to the caller,
// which the tests rely on.
void exec(Database *db, const QString &sql)
{
    DatabaseSql::run(*db, sql, {}, false);
}

} // namespace

class TestMemoryDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void everyDatabaseOfTheSessionSeesTheMemoryTables()
    {
        TestDatabase data;
        Database *common = data.addDatabase(QStringLiteral("DBCommon"), QStringLiteral("common"));
        Database *custom = data.addDatabase(QStringLiteral("DBCustom"), QStringLiteral("custom"));
        // Staff is a disk table of the custom folder alone. Emp will hold only code 2, so the join
        // must leave Smith out and keep Jones.
        exec(custom, QStringLiteral("CREATE TABLE Staff (Code INTEGER, Surname CHAR(30), PRIMARY KEY (Code));"
                                    "INSERT INTO Staff VALUES (1, 'Smith'); INSERT INTO Staff VALUES (2, 'Jones')"));
        exec(common, QStringLiteral("CREATE TABLE MEMORY Emp (Code INTEGER); INSERT INTO MEMORY Emp VALUES (2)"));
        // Made through one database's connection, joined with a disk table through another's.
        QCOMPARE(rows(custom, QStringLiteral("SELECT s.Surname FROM Staff s JOIN MEMORY Emp e ON s.Code = e.Code")),
                 QStringList{"Jones"});
        // Two statements in one text: the rows that come back are those of the last one. The
        // backslash form names the same kind of table as the MEMORY keyword.
        QCOMPARE(rows(common, QStringLiteral("SELECT Code INTO MEMORY Copy FROM MEMORY Emp; SELECT COUNT(*) FROM MEMORY\\Copy")),
                 QStringList{"1"});
    }

    void memoryTablesGoWithTheSession()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        {
            // Owned by the inner block, so this session ends at the closing brace, before the
            // second one opens on the same folder.
            std::unique_ptr<Session> first = data.newSession(QStringLiteral("sesFirst"));
            Database *firstDb = first->addDatabase(QStringLiteral("DBCommon"), data.folder());
            exec(firstDb, QStringLiteral("CREATE TABLE MEMORY Work (A INTEGER); INSERT INTO MEMORY Work VALUES (1)"));
            // Another session, open at the same time, has memory tables of its own.
            QVERIFY_THROWS_EXCEPTION(SqlError, rows(db, QStringLiteral("SELECT A FROM MEMORY Work")));
            // The same name can be created here because the first session's table is not visible;
            // the counts 0 and 1 then show two separate tables.
            exec(db, QStringLiteral("CREATE TABLE MEMORY Work (A INTEGER)"));
            QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM MEMORY Work")), QStringList{"0"});
            QCOMPARE(rows(firstDb, QStringLiteral("SELECT COUNT(*) FROM MEMORY Work")), QStringList{"1"});
        }
        std::unique_ptr<Session> second = data.newSession(QStringLiteral("sesSecond"));
        Database *secondDb = second->addDatabase(QStringLiteral("DBCommon"), data.folder());
        QVERIFY_THROWS_EXCEPTION(SqlError, rows(secondDb, QStringLiteral("SELECT A FROM MEMORY Work")));
    }

    void dropTableIfExistsOnAMissingTable()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        // Without IF EXISTS the same drop throws, as the next line shows.
        exec(db, QStringLiteral("DROP TABLE IF EXISTS MEMORY Nothing"));
        QVERIFY_THROWS_EXCEPTION(SqlError, exec(db, QStringLiteral("DROP TABLE MEMORY Nothing")));
    }
};

QTEST_GUILESS_MAIN(TestMemoryDatabase)
#include "tst_memorydatabase.moc"
