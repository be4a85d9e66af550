// Queries in the system's dialect on a session's database, and the query helper.
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "shared/DBFunctions.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

using namespace Engine;

// Each test starts from the same three rows in a new database, because Qt Test calls init and
// cleanup around every test function and every data row. Tests reach that database in two ways:
// through m_db directly, or through Query and TDBFunctions objects, which find it by session and
// database name. A change made one way is checked through the other.
class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void opensWithParameters();
    void typedValuesOnBothBackEnds();
    void openReturnsTheRowsOfSelectInto();
    void execSqlCountsRows();
    void openOfAStatementWithoutRowsFails();
    void resultIsReadOnlyUnlessLive();
    void liveResultKeepsPostedRows();
    void preparedQueryRunsAgainWithNewValues();
    void aRepeatedStatementSeesTheTableAsItIsNow_data();
    void aRepeatedStatementSeesTheTableAsItIsNow();
    void aFailedRunLeavesTheNextOneSound();
    void twoPassReportThroughAMemoryTable();
    void queryInsideATransactionBeforeTheMemoryDatabase();
    void duplicateColumnNamesAreTold();
    void anUnknownQuotedNameIsRefused();
    void groupedExpressionWithAParameter();

    void upgradeStatementsOnDeclaredTables();

    void selectValue();
    void selectValueOfNoRowIsEmpty();
    void selectValueWithoutFieldExecutes();
    void transactionCommitAndRollback();
    void secondStartKeepsOneTransaction();
    void transactionNeedsTheRuleTable();
    void addStringField();

private:
    // Owns the session and, through it, the database m_db points to.
    std::unique_ptr<TestDatabase> m_data;
    // Borrowed from m_data, and valid only between init and cleanup.
    Database *m_db = nullptr;
    // Gives a query that is set up but not yet open or prepared. The two names must be the ones
    // init registers, because the query finds its database by them.
    std::unique_ptr<Query> query(const QString &sql)
    {
        auto q = std::make_unique<Query>();
        q->setName(QStringLiteral("QTest"));
        q->setSessionName(QStringLiteral("sesDBPaylink"));
        q->setDatabaseName(QStringLiteral("DBPayLink"));
        q->setSql(sql);
        return q;
    }
    // The argument is put behind FROM unchanged, so a caller may add a condition to the table
    // name, as in PLRule WHERE Rec > 100.
    int count(const QString &table)
    {
        return DatabaseSql::run(*m_db, QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, true).rows.first().first().toInt();
    }
};

// The rows are chosen for the tests: HR3 occurs twice and MYOB once, Rec numbers them 1 to 3,
// Leave is the one inactive row and has no start date, and the MYOB row has no rate. TemplateId
// and DatasetName together form the key, so a test that inserts needs a new pair.
void TestQuery::init()
{
    m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBPaylink"));
    m_db = m_data->addDatabase(QStringLiteral("DBPayLink"));
    DatabaseSql::run(*m_db, QStringLiteral(
        "CREATE TABLE PLRule (TemplateId CHAR(10), DatasetName CHAR(40), IsActive BOOLEAN, Rec INTEGER, Started DATE,"
        " Rate FLOAT, UNIQUE PRIMARY KEY (TemplateId, DatasetName));"
        "INSERT INTO PLRule VALUES ('HR3', 'Employees', True, 1, '2024-03-05', 1.5);"
        "INSERT INTO PLRule VALUES ('HR3', 'Leave', False, 2, NULL, 2);"
        "INSERT INTO PLRule VALUES ('MYOB', 'Employees', True, 3, '2023-01-31', NULL)"), {}, false);
}

void TestQuery::cleanup()
{
    // Cleared first, so the pointer does not outlive the database that goes with m_data.
    m_db = nullptr;
    m_data.reset();
}

// The quoted file name stands for the table PLRule. Parameter and field names are found in any
// case.
void TestQuery::opensWithParameters()
{
    auto q = query(QStringLiteral("select DatasetName, Rec from 'PLRule.DAT' where TemplateId = :Template order by Rec"));
    q->setParam(QStringLiteral("template"), QStringLiteral("HR3"));
    q->open();
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("datasetname"))->asString(), QStringLiteral("Employees"));
    q->next();
    QCOMPARE(q->fieldByName(QStringLiteral("Rec"))->asInteger(), 2);
    q->next();
    QVERIFY(q->eof());
    // The value was set as template, but the name is reported as the statement spells it.
    QCOMPARE(q->paramNames(), QStringList{"Template"});
}

// SQLite has no Boolean or date storage of its own, so the value alone cannot tell the field's
// type. The result must still give a Boolean, a date and the declared size of a CHAR column.
void TestQuery::typedValuesOnBothBackEnds()
{
    auto q = query(QStringLiteral("SELECT IsActive, Started, Rate, TemplateId FROM PLRule WHERE Rec = 1"));
    q->open();
    QCOMPARE(q->fieldByName(QStringLiteral("IsActive"))->dataType(), FieldType::Boolean);
    QCOMPARE(q->fieldByName(QStringLiteral("IsActive"))->value(), QVariant(true));
    QCOMPARE(q->fieldByName(QStringLiteral("Started"))->dataType(), FieldType::Date);
    QCOMPARE(q->fieldByName(QStringLiteral("Started"))->asDate(), QDate(2024, 3, 5));
    QCOMPARE(q->fieldByName(QStringLiteral("Rate"))->asFloat(), 1.5);
    QCOMPARE(q->fieldByName(QStringLiteral("TemplateId"))->size(), 10);
}

// The statement stores its rows in a memory table, and open still shows them. HR3 sorts first, so
// the first row's count is 2.
void TestQuery::openReturnsTheRowsOfSelectInto()
{
    auto q = query(QStringLiteral("SELECT TemplateId, COUNT(*) AS Datasets INTO MEMORY Templates FROM PLRule "
                                  "GROUP BY TemplateId ORDER BY TemplateId"));
    q->open();
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("Datasets"))->asInteger(), 2);
    // Any other query of the session reads the memory table.
    auto other = query(QStringLiteral("SELECT * FROM MEMORY Templates WHERE TemplateId = 'MYOB'"));
    other->open();
    QCOMPARE(other->fieldByName(QStringLiteral("Datasets"))->asInteger(), 1);
}

// The count takes in the rows a statement matched: Leave was inactive already and is counted too,
// which makes 2.
void TestQuery::execSqlCountsRows()
{
    auto q = query(QStringLiteral("UPDATE PLRule SET IsActive = False WHERE TemplateId = :t"));
    q->setParam(QStringLiteral("t"), QStringLiteral("HR3"));
    q->execSql();
    QCOMPARE(q->rowsAffected(), 2);
    // The second statement deletes nothing. A result of 2 therefore shows that the count is not
    // just that of the last statement.
    auto text = query(QStringLiteral("DELETE FROM PLRule WHERE IsActive = False; DELETE FROM PLRule WHERE Rec = 99"));
    text->execSql();
    QCOMPARE(text->rowsAffected(), 2);
    QCOMPARE(count(QStringLiteral("PLRule")), 1);
}

// Open needs a statement that gives rows. After the failure the query must not count as active.
void TestQuery::openOfAStatementWithoutRowsFails()
{
    auto q = query(QStringLiteral("UPDATE PLRule SET Rec = 5 WHERE Rec = 1"));
    QVERIFY_THROWS_EXCEPTION(SqlError, q->open());
    QVERIFY(!q->isActive());
    auto bad = query(QStringLiteral("SELECT Nothing FROM Nowhere"));
    try {
        bad->open();
        QFAIL("no error");
    } catch (const SqlError &error) {
        // The message has to carry the statement, so that a reader of the error can see which one
        // failed.
        QVERIFY2(error.message().contains(QLatin1String("SELECT Nothing FROM Nowhere")), qPrintable(error.message()));
    }
}

void TestQuery::resultIsReadOnlyUnlessLive()
{
    auto q = query(QStringLiteral("SELECT * FROM PLRule"));
    q->open();
    QVERIFY_THROWS_EXCEPTION(StateError, q->edit());
    QVERIFY_THROWS_EXCEPTION(StateError, q->append());
}

// Posting to a live result changes the query's own rows only. The handler carries each change to
// the real table, so the two are checked apart: the rows through q, the table through SelectValue.
void TestQuery::liveResultKeepsPostedRows()
{
    auto q = query(QStringLiteral("SELECT TemplateId, DatasetName, Rec FROM PLRule ORDER BY Rec"));
    q->setRequestLive(true);
    TDBFunctions functions;
    functions.DatabaseName = QStringLiteral("DBPayLink");
    functions.SessionName = QStringLiteral("sesDBPaylink");
    QStringList events;
    // The before-post event writes the real table; the query keeps its row.
    q->beforePost = [&](DataSet &set) {
        events << QStringLiteral("beforePost");
        // The state tells a new row from a changed one. The update finds its row by TemplateId and
        // DatasetName, so it works only while an edit leaves those two alone. The query is freed
        // when the handler returns.
        std::unique_ptr<Query> write = functions.CreateQuery(
            set.state() == DataSetState::Insert
                ? QStringLiteral("INSERT INTO PLRule (TemplateId, DatasetName, Rec) VALUES (:t, :d, :r)")
                : QStringLiteral("UPDATE PLRule SET Rec = :r WHERE TemplateId = :t AND DatasetName = :d"),
            false, {{QStringLiteral("t"), set.fieldValue(QStringLiteral("TemplateId"))},
                    {QStringLiteral("d"), set.fieldValue(QStringLiteral("DatasetName"))},
                    {QStringLiteral("r"), set.fieldValue(QStringLiteral("Rec"))}});
        write->execSql();
    };
    q->afterPost = [&](DataSet &) { events << QStringLiteral("afterPost"); };
    q->open();
    q->append();
    q->fieldByName(QStringLiteral("TemplateId"))->setAsString(QStringLiteral("ATT"));
    q->fieldByName(QStringLiteral("DatasetName"))->setAsString(QStringLiteral("Leave"));
    q->fieldByName(QStringLiteral("Rec"))->setAsInteger(4);
    q->post();
    QCOMPARE(q->recordCount(), 4);
    QCOMPARE(q->fieldByName(QStringLiteral("TemplateId"))->asString(), QStringLiteral("ATT"));
    // The result is ordered by Rec, so this is the row with Rec 1, HR3 and Employees. Its new
    // value 10 becomes the highest in the table, which the MAX below reads back.
    q->first();
    q->edit();
    q->fieldByName(QStringLiteral("Rec"))->setAsInteger(10);
    q->post();
    QCOMPARE(q->fieldByName(QStringLiteral("Rec"))->asInteger(), 10);
    // One pair for each post, with the table written before the row is kept.
    QCOMPARE(events, (QStringList{"beforePost", "afterPost", "beforePost", "afterPost"}));
    QCOMPARE(functions.SelectValue(QStringLiteral("SELECT Rec FROM PLRule WHERE TemplateId = 'ATT'"), QStringLiteral("Rec")),
             QStringLiteral("4"));
    QCOMPARE(functions.SelectValue(QStringLiteral("SELECT MAX(Rec) AS m FROM PLRule"), QStringLiteral("m")), QStringLiteral("10"));
    q->deleteRecord();
    QCOMPARE(q->recordCount(), 3);
}

// One prepared statement serves three runs, with only the values changing between them.
void TestQuery::preparedQueryRunsAgainWithNewValues()
{
    auto q = query(QStringLiteral("INSERT INTO PLRule (TemplateId, DatasetName, Rec) VALUES (:t, :d, :r)"));
    q->prepare();
    for (int i = 10; i < 13; ++i) {
        q->setParam(QStringLiteral("t"), QStringLiteral("GEN"));
        // The names Set10, Set11 and Set12 keep the key unique, as TemplateId is the same in all
        // three rows.
        q->setParam(QStringLiteral("d"), QStringLiteral("Set%1").arg(i));
        q->setParam(QStringLiteral("r"), i);
        q->execSql();
    }
    QCOMPARE(count(QStringLiteral("PLRule WHERE TemplateId = 'GEN'")), 3);
}

// A statement run again is kept prepared; it must still see a table changed since, whether by
// this session's SQL or by another program.
void TestQuery::aRepeatedStatementSeesTheTableAsItIsNow_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("this session") << false;
    QTest::newRow("another program") << true;
}

void TestQuery::aRepeatedStatementSeesTheTableAsItIsNow()
{
    QFETCH(bool, elsewhere);
    const QString text = QStringLiteral("SELECT * FROM PLRule WHERE Rec = :r");
    // Each round uses a new Query with the same text, so whatever is kept between runs has to be
    // kept by the text and not by the object.
    for (int rec : {1, 2}) {
        auto q = query(text);
        q->setParam(QStringLiteral("r"), rec);
        q->open();
        QCOMPARE(q->fieldCount(), 6);
        QCOMPARE(q->fieldByName(QStringLiteral("Rec"))->asInteger(), rec);
    }
    std::unique_ptr<Session> other;
    Database *changer = m_db;
    // A second session with its own database object on the same folder plays the other program.
    if (elsewhere) {
        other = m_data->newSession(QStringLiteral("sesOther"));
        changer = other->addDatabase(QStringLiteral("DBPayLink"), m_data->folder());
    }
    DatabaseSql::run(*changer, QStringLiteral("ALTER TABLE PLRule ADD Note CHAR(10); UPDATE PLRule SET Note = 'seen'"),
                     {}, false);
    // The other session is closed before the statement runs again, so what it changed has to be
    // read from the table itself.
    other.reset();

    auto q = query(text);
    q->setParam(QStringLiteral("r"), 3);
    q->open();
    // Six columns plus Note. A statement still working from its earlier preparation would show
    // six.
    QCOMPARE(q->fieldCount(), 7);
    QCOMPARE(q->fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("seen"));
    QCOMPARE(q->fieldByName(QStringLiteral("TemplateId"))->asString(), QStringLiteral("MYOB"));
}

// A run the back end refuses is reported, also inside a transaction, and the same statement then
// runs again as if nothing had happened.
void TestQuery::aFailedRunLeavesTheNextOneSound()
{
    auto q = query(QStringLiteral("INSERT INTO PLRule (TemplateId, DatasetName, Rec) VALUES (:t, :d, :r)"));
    q->prepare();
    // All three values are set on each call, so nothing of a refused run is left in the parameters
    // of the next.
    const auto insert = [&](const char *templateId, const char *dataset, int rec) {
        q->setParam(QStringLiteral("t"), QLatin1String(templateId));
        q->setParam(QStringLiteral("d"), QLatin1String(dataset));
        q->setParam(QStringLiteral("r"), rec);
        q->execSql();
    };
    insert("GEN", "First", 10);
    // HR3 with Employees is one of the rows from init, so the key refuses it.
    QVERIFY_THROWS_EXCEPTION(SqlError, insert("HR3", "Employees", 11));
    insert("GEN", "Second", 12);

    m_db->startTransaction();
    // GEN with First was stored above, so this run fails inside the transaction. The rollback then
    // ends the transaction before the statement is used again.
    QVERIFY_THROWS_EXCEPTION(SqlError, insert("GEN", "First", 13));
    m_db->rollback();
    insert("GEN", "Third", 14);
    QCOMPARE(count(QStringLiteral("PLRule WHERE TemplateId = 'GEN'")), 3);
    // The three rows from init plus First, Second and Third; neither refused run left a row.
    QCOMPARE(count(QStringLiteral("PLRule")), 6);
}

// The report generator's run with a sorted calculated field: rows into memQuery, the computed
// values written back by the before-post event, then sorted in SQL.
void TestQuery::twoPassReportThroughAMemoryTable()
{
    // The constant 0 gives the memory table an integer column, which the first pass then fills in.
    auto first = query(QStringLiteral("select A.'Rec', A.'DatasetName', CAST(0 AS INTEGER) AS 'calc_Length'\n"
                                      "INTO MEMORY memQuery\nFROM 'PLRule.DAT' A"));
    // Editing the rows in the loop below needs a live result; without it edit throws.
    first->setRequestLive(true);
    first->beforePost = [](DataSet &set) {
        // A separate query writes to the memory table while the first one stays open. It has to
        // use the same session, since another session would not see memQuery.
        Query write;
        write.setSessionName(QStringLiteral("sesDBPaylink"));
        write.setDatabaseName(QStringLiteral("DBPayLink"));
        write.setSql(QStringLiteral("UPDATE MEMORY memQuery SET calc_Length = :l WHERE Rec = :r"));
        write.setParam(QStringLiteral("l"), set.fieldValue(QStringLiteral("calc_Length")));
        write.setParam(QStringLiteral("r"), set.fieldValue(QStringLiteral("Rec")));
        write.execSql();
    };
    first->open();
    // The first pass stores the length of each name: 9 for Employees and 5 for Leave.
    for (first->first(); !first->eof(); first->next()) {
        first->edit();
        first->fieldByName(QStringLiteral("calc_Length"))->setAsInteger(first->fieldByName(QStringLiteral("DatasetName"))->asString().size());
        first->post();
    }
    first->close();
    // Both lengths pass the condition. Had the values not been written back, every calc_Length
    // would still be 0 and no row would come out. The two rows of length 9 are put in order by
    // Rec.
    auto second = query(QStringLiteral("SELECT * FROM MEMORY memQuery\nwhere (calc_Length > 4)\norder by calc_Length, Rec"));
    second->open();
    QStringList order;
    for (second->first(); !second->eof(); second->next())
        order << second->fieldByName(QStringLiteral("DatasetName"))->asString();
    QCOMPARE(order, (QStringList{"Leave", "Employees", "Employees"}));
}

// This session has used no memory table when its transaction starts. A query must run in that
// state, and a memory table must still be possible once the transaction is over.
void TestQuery::queryInsideATransactionBeforeTheMemoryDatabase()
{
    std::unique_ptr<Session> other = m_data->newSession(QStringLiteral("sesOther"));
    Database *db = other->addDatabase(QStringLiteral("DBPayLink"), m_data->folder());
    db->startTransaction();
    // Declared after the session, so it is destroyed before the database it uses.
    Query q;
    q.setDatabase(db);
    q.setSql(QStringLiteral("UPDATE PLRule SET Rec = Rec + 1"));
    q.execSql();
    QCOMPARE(q.rowsAffected(), 3);
    db->rollback();
    // The first statement makes and fills the table, the second counts it, and open shows the rows
    // of the second.
    q.setSql(QStringLiteral("SELECT Rec INTO MEMORY Recs FROM PLRule; SELECT COUNT(*) AS n FROM MEMORY Recs"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("n"))->asInteger(), 3);
}

// Both columns are called Rec. The second gets a number, so that each can still be reached by its
// own name.
void TestQuery::duplicateColumnNamesAreTold()
{
    auto q = query(QStringLiteral("SELECT a.Rec, b.Rec FROM PLRule a JOIN PLRule b ON a.Rec = b.Rec WHERE a.Rec = 2"));
    q->open();
    QCOMPARE(q->fieldNames(), (QStringList{"Rec", "Rec_2"}));
}

// Tables the schema layer made and tables made by SQL keep one idea of the primary key.
// SQLite would take an unknown double-quoted name for a text and select nothing; both back ends
// refuse it, also on a statement written for the back end itself.
void TestQuery::anUnknownQuotedNameIsRefused()
{
    // Runs on the connection itself and so passes by the translation of the dialect. QSqlQuery
    // reports a refusal by returning false and does not throw.
    QSqlQuery raw(m_db->connection());
    // Taken as a text, the quoted name would equal the literal and the statement would succeed, so
    // only a refusal passes here.
    QVERIFY(!raw.exec(QStringLiteral("SELECT 1 WHERE \"NoSuchColumn\" = 'NoSuchColumn'")));
    raw.finish();
    QVERIFY(!raw.exec(QStringLiteral("SELECT \"NoSuchColumn\"")));
}

// The label is the number of days from Started to the parameter, or none where there is no date.
// From 5 March 2024 to 6 March 2024 that is 1, and from 31 January 2023 it is 400, so each of the
// three rows forms a group of its own.
void TestQuery::groupedExpressionWithAParameter()
{
    // Grouped by its name, a label that holds a parameter stays one expression on the server.
    auto q = query(QStringLiteral("SELECT IF(Started IS NULL THEN 'none' ELSE CAST(CAST(:Day AS DATE) - Started AS CHAR(10))) AS "
                                  "label, COUNT(Rec) AS n, Started AS first, IF(Started IS NULL THEN 'none' ELSE CAST(CAST(:Day AS DATE) - "
                                  "Started AS CHAR(10))) AS copy FROM PLRule GROUP BY label"));
    // Day occurs twice in the text, and one value serves both places.
    q->setParam(QStringLiteral("Day"), QDate(2024, 3, 6));
    q->open();
    QStringList rows;
    for (q->first(); !q->eof(); q->next()) {
        rows << q->fieldByName(QStringLiteral("label"))->asString() + QLatin1Char('=') + q->fieldByName(QStringLiteral("n"))->asString();
        // The same expression again takes the group's one value.
        QCOMPARE(q->fieldByName(QStringLiteral("copy"))->asString(), q->fieldByName(QStringLiteral("label"))->asString());
    }
    // The statement has no ORDER BY, so the groups may come in any order. Sorting the texts makes
    // the comparison independent of it.
    rows.sort();
    QCOMPARE(rows, (QStringList{QStringLiteral("1=1"), QStringLiteral("400=1"), QStringLiteral("none=1")}));
}

// Follows a table declared through the schema layer as SQL alters it, then one made by SQL as the
// schema layer reads it back.
void TestQuery::upgradeStatementsOnDeclaredTables()
{
    TableDef table;
    table.database = QStringLiteral("DBPayLink");
    table.name = QStringLiteral("Education");
    ColumnDef code;
    code.name = QStringLiteral("Code");
    code.type = FieldType::Integer;
    ColumnDef notes;
    notes.name = QStringLiteral("Notes");
    notes.size = 20;
    table.columns = {code, notes};
    table.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
    m_db->ensureTable(table);
    // Positions after AT count from 1, so the columns become Code, AreaCode, LocationCode and
    // Notes. The last INSERT names no columns and depends on that order: 5 and 6 go into the new
    // ones and b into Notes.
    auto q = query(QStringLiteral("INSERT INTO Education VALUES (1, 'a');"
                                  "alter table Education add AreaCode INTEGER at 2, add LocationCode INTEGER at 3;"
                                  "INSERT INTO Education VALUES (2, 5, 6, 'b')"));
    q->execSql();
    QCOMPARE(m_db->storedColumns(QStringLiteral("Education")).size(), 4);
    QCOMPARE(m_db->storedColumns(QStringLiteral("Education")).at(1).name, QStringLiteral("AreaCode"));
    // Code 2 is taken. The refusal shows that the declared primary key survived the change of
    // columns.
    auto duplicate = query(QStringLiteral("INSERT INTO Education VALUES (2, 0, 0, 'c')"));
    QVERIFY_THROWS_EXCEPTION(SqlError, duplicate->execSql());

    // With NOCASE the key ignores case, so WORK is refused below while Work is there.
    query(QStringLiteral("CREATE TABLE Visa (Code INTEGER, Type CHAR(20), NOCASE PRIMARY KEY (Type))"))->execSql();
    const QList<IndexDef> indexes = m_db->storedIndexes(QStringLiteral("Visa"));
    QVERIFY(!indexes.isEmpty());
    QVERIFY(indexes.first().options.testFlag(IndexOption::Primary));
    QCOMPARE(indexes.first().fields, QStringList{"Type"});
    query(QStringLiteral("INSERT INTO Visa VALUES (1, 'Work')"))->execSql();
    QVERIFY_THROWS_EXCEPTION(SqlError, query(QStringLiteral("INSERT INTO Visa VALUES (2, 'WORK')"))->execSql());
    // Once the primary key is dropped, the row refused just before is accepted, and the table
    // holds both spellings.
    query(QStringLiteral("DROP INDEX Visa.PRIMARY; INSERT INTO Visa VALUES (2, 'WORK')"))->execSql();
    QCOMPARE(count(QStringLiteral("Visa")), 2);
}

// Gives the named field of the result as text. A field the result does not have is an error of its
// own, NotFound, even though the statement itself is valid.
void TestQuery::selectValue()
{
    TDBFunctions functions;
    functions.DatabaseName = QStringLiteral("DBPayLink");
    functions.SessionName = QStringLiteral("sesDBPaylink");
    QCOMPARE(functions.SelectValue(QStringLiteral("SELECT DatasetName FROM PLRule WHERE Rec = :r"), QStringLiteral("DatasetName"),
                                   {{QStringLiteral("r"), 2}}),
             QStringLiteral("Leave"));
    QVERIFY_THROWS_EXCEPTION(NotFound, functions.SelectValue(QStringLiteral("SELECT Rec FROM PLRule"), QStringLiteral("Nope")));
}

// No row gives an empty text and no exception, so a caller cannot tell it from a row whose value
// is empty.
void TestQuery::selectValueOfNoRowIsEmpty()
{
    TDBFunctions functions;
    functions.DatabaseName = QStringLiteral("DBPayLink");
    functions.SessionName = QStringLiteral("sesDBPaylink");
    QCOMPARE(functions.SelectValue(QStringLiteral("SELECT Rec FROM PLRule WHERE Rec = 99"), QStringLiteral("Rec")), QString());
}

// Without a field name the statement is executed instead of opened, which lets the helper run an
// UPDATE or DELETE. Rec goes from 1, 2, 3 to 101, 102, 103, so all three rows pass the condition.
void TestQuery::selectValueWithoutFieldExecutes()
{
    TDBFunctions functions;
    functions.DatabaseName = QStringLiteral("DBPayLink");
    functions.SessionName = QStringLiteral("sesDBPaylink");
    QCOMPARE(functions.SelectValue(QStringLiteral("UPDATE PLRule SET Rec = Rec + 100"), QString()), QString());
    QCOMPARE(count(QStringLiteral("PLRule WHERE Rec > 100")), 3);
}

// The helper works on the same database as m_db, so its transaction can be seen there.
// TransactionQuery is null again after a rollback, and a commit with no transaction open throws
// StateError.
void TestQuery::transactionCommitAndRollback()
{
    TDBFunctions functions;
    functions.DatabaseName = QStringLiteral("DBPayLink");
    functions.SessionName = QStringLiteral("sesDBPaylink");
    functions.StartTransaction();
    QVERIFY(m_db->inTransaction());
    functions.SelectValue(QStringLiteral("DELETE FROM PLRule WHERE Rec = 1"), QString());
    functions.Rollback();
    QVERIFY(!functions.TransactionQuery());
    QCOMPARE(count(QStringLiteral("PLRule")), 3);
    functions.StartTransaction();
    functions.SelectValue(QStringLiteral("DELETE FROM PLRule WHERE Rec = 1"), QString());
    functions.Commit();
    QCOMPARE(count(QStringLiteral("PLRule")), 2);
    QVERIFY_THROWS_EXCEPTION(StateError, functions.Commit());
}

// Starting again while a transaction is open keeps the open one. The delete lies between the two
// starts, so the rollback must undo it too; had the second start committed it, the count would be
// 2.
void TestQuery::secondStartKeepsOneTransaction()
{
    TDBFunctions functions;
    functions.DatabaseName = QStringLiteral("DBPayLink");
    functions.SessionName = QStringLiteral("sesDBPaylink");
    functions.StartTransaction();
    const Query *first = functions.TransactionQuery();
    QVERIFY(first);
    functions.SelectValue(QStringLiteral("DELETE FROM PLRule WHERE Rec = 1"), QString());
    functions.StartTransaction();
    QVERIFY(functions.TransactionQuery());
    QVERIFY(m_db->inTransaction());
    functions.Rollback();
    // Nothing of the first start was lost or committed behind the caller's back.
    QCOMPARE(count(QStringLiteral("PLRule")), 3);
}

// StartTransaction depends on PLRule and fails when the table is gone. The failure must leave no
// transaction open on the database, or later changes would silently become part of it.
void TestQuery::transactionNeedsTheRuleTable()
{
    DatabaseSql::run(*m_db, QStringLiteral("DROP TABLE PLRule"), {}, false);
    TDBFunctions functions;
    functions.DatabaseName = QStringLiteral("DBPayLink");
    functions.SessionName = QStringLiteral("sesDBPaylink");
    QVERIFY_THROWS_EXCEPTION(SqlError, functions.StartTransaction());
    QVERIFY(!m_db->inTransaction());
}

// A field declared before open is used for the result's column of the same name. The count stays 1
// after opening, so the column is not added a second time.
void TestQuery::addStringField()
{
    auto q = query(QStringLiteral("SELECT TemplateId FROM PLRule"));
    Field *field = TDBFunctions::AddStringField(*q, QStringLiteral("QTestTemplateId"), QStringLiteral("TemplateId"),
                                                QStringLiteral("PLRule.TemplateId"), 10);
    QCOMPARE(field->componentName(), QStringLiteral("QTestTemplateId"));
    QCOMPARE(field->origin(), QStringLiteral("PLRule.TemplateId"));
    QCOMPARE(field->size(), 10);
    q->open();
    QCOMPARE(q->fieldCount(), 1);
    QVERIFY(!q->fieldByName(QStringLiteral("TemplateId"))->asString().isEmpty());
}

// The macro supplies a main without a GUI application. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
