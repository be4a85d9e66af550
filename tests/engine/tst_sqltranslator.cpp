// The dialect's statements, translated for the back end under test and run on one small
// fixture: every row of the table below must come out the same on SQLite and PostgreSQL.
#include "engine/Errors.h"
#include "engine/MemoryDatabase.h"
#include "engine/SqlRunner.h"
#include "engine/SqlSchema.h"
#include "engine/SqlTranslator.h"
#include "engine/SqliteStrict.h"
#include "TestBackend.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Engine;

// The tests share one connection, one catalogue and one translator, set up once in initTestCase().
// Staff, Leave and Location are read-only for the tests. Tables that a data row makes itself stay
// for the rows after it, and some later rows build on them, so the order of the rows matters.
class TestSqlTranslator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt pairs a slot with the one of the same name ending in _data: the data slot fills the
    // table, then the test slot runs once per row, in the order the rows were added.
    void dialectStatements_data();
    void dialectStatements();
    void unknownConstructs_data();
    void unknownConstructs();
    void hostileInput_data();
    void hostileInput();
    void refusedStatementNamesIt();
    void nothingRunsHalfTranslated();
    void parametersAreBound();
    void outputQuotesIdentifiers();

private:
    SqlRunResult run(const QString &text, const QVariantMap &parameters = {});
    QStringList rowsOf(const QString &text, const QVariantMap &parameters = {});

    // Holds the SQLite data file, and deletes its folder when the test object is destroyed. On
    // PostgreSQL the tables live in the schema m_schema instead.
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    QString m_schema;
    // Catalogue and translator are pointers because they can be made only once the back end is
    // known and the connection is open.
    std::unique_ptr<ConnectionSchema> m_catalogue;
    std::unique_ptr<SqlTranslator> m_translator;
};

void TestSqlTranslator::initTestCase()
{
    PS_REQUIRE_BACKEND();
    const Backend backend = TestBackend::backend();
    if (backend == Backend::SQLite) {
        // A named connection, which leaves Qt's default connection alone.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sql"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("data.db")));
        QVERIFY(m_db.open());
        // SQLite by default may take a double-quoted name that matches no column for a text. A
        // wrongly translated name would then give odd rows instead of an error.
        refuseQuotedStrings(m_db);
        m_schema = QStringLiteral("main");
    } else {
        m_db = TestBackend::addServerConnection(TestBackend::serverSettings(), QStringLiteral("sql"));
        QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));
        // Twelve hexadecimal digits of a new UUID make the schema's name unique, for instance
        // "sql_" followed by 12 digits. Runs that share a server do not meet in each other's
        // tables.
        m_schema = QStringLiteral("sql_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        QSqlQuery query(m_db);
        QVERIFY(query.exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(m_schema)));
        // The search path applies to this connection and makes names without a schema resolve to
        // the new one.
        QVERIFY(query.exec(QStringLiteral("SET search_path TO \"%1\"").arg(m_schema)));
    }
    // The connection is prepared before the catalogue is built on it and before the first
    // statement runs.
    MemoryDatabase::prepareConnection(m_db, backend, QStringLiteral("tst_sqltranslator"));
    m_catalogue = std::make_unique<ConnectionSchema>(m_db, backend, m_schema);
    m_translator = SqlTranslator::create(backend);

    // The fixture is itself written in the dialect and goes through the translator, so a broken
    // CREATE TABLE or INSERT shows up here first. The NULLs are there on purpose: Staff 3 has no
    // HireDate, and Leave 13 has no StartDate, ApprovedYes or Category. Later rows count on what
    // those do in comparisons.
    run(QStringLiteral(
        "CREATE TABLE Staff (Code INTEGER, Surname CHAR(30), FirstName CHAR(30), HireDate DATE, BirthDate DATE,"
        " TerminateFlag BOOLEAN, Type CHAR(1), EmploymentType CHAR(20), LocLevelDescription1 CHAR(30),"
        " PRIMARY KEY (Code));"
        "CREATE TABLE Leave (StaffCode FLOAT, Code INTEGER, LeaveCode INTEGER, StartDate DATE, Duration FLOAT,"
        " ApprovedYes BOOLEAN, PayrolledFlag BOOLEAN, Category CHAR(30), UNIQUE PRIMARY KEY (StaffCode, Code) COMPRESS DUPBYTE)"
        " DESCRIPTION 'Leave';"
        "CREATE TABLE IF NOT EXISTS Location (Code INTEGER, Level INTEGER, LevelDescription1 CHAR(30));"
        "INSERT INTO Staff VALUES (1, 'Smith', 'Anna', '2003-02-10', '1980-05-01', False, 'G', 'Sales', 'North');"
        "INSERT INTO Staff VALUES (2, 'jones', 'Bob', '1999-07-15', '1975-11-30', True, 'U', 'Admin', 'South');"
        "INSERT INTO 'STAFF.DAT' (Code, Surname, FirstName, HireDate, BirthDate, TerminateFlag, Type, EmploymentType,"
        " LocLevelDescription1) VALUES (3, 'Brown', 'Cara', NULL, '1990-01-20', False, 'G', 'Sales', 'North');"
        "INSERT INTO Leave VALUES (1, 10, 365, '2024-03-05', 2.5, True, False, 'Annual'),"
        " (1, 11, 366, '2024-04-01', 1, False, False, 'Sick'), (2, 12, 365, '2023-12-24', 3, True, True, 'Annual'),"
        " (3, 13, 365, NULL, 0.5, NULL, False, NULL);"
        "INSERT INTO Location VALUES (1, 1, 'North'), (2, 1, 'South'), (3, 2, 'North')"));
}

void TestSqlTranslator::cleanupTestCase()
{
    // The connection can be closed here if the setup stopped early. CASCADE drops the schema with
    // the tables in it; the SQLite file goes with its temporary folder.
    if (m_db.isOpen() && TestBackend::isPostgres())
        QSqlQuery(m_db).exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(m_schema));
}

// Translates the whole text first and runs it afterwards, so an error in the last statement stops
// the first one too. A text may therefore create a table and use it in its next statement, before
// that table exists in the database.
SqlRunResult TestSqlTranslator::run(const QString &text, const QVariantMap &parameters)
{
    const QList<TranslatedStatement> statements = m_translator->translate(text, *m_catalogue);
    // The runner asks for values by name. QVariantMap::value() gives an invalid QVariant for a
    // name that is not in the map, which is how a missing parameter comes to be null.
    SqlRunner runner(m_db, [&](const QString &name) { return parameters.value(name); });
    const SqlRunResult result = runner.run(statements, true);
    // The catalogue must read the schema again after a change, or the next translation would use
    // the old columns. This point is reached only if running did not throw.
    for (const TranslatedStatement &statement : statements) {
        if (statement.changesSchema)
            m_catalogue->invalidate();
    }
    return result;
}

// Rows as "a|b|c": booleans as 1 and 0, numbers without trailing zeros, dates in ISO form.
QStringList TestSqlTranslator::rowsOf(const QString &text, const QVariantMap &parameters)
{
    // For a text of several statements the rows are those of the last one, as the rows that fill a
    // memory table and then read it expect.
    const SqlRunResult result = run(text, parameters);
    QStringList rows;
    for (const QList<QVariant> &row : result.rows) {
        QStringList cells;
        for (const QVariant &value : row) {
            // Null is tested first, because a null QVariant of a number type converts to 0 and
            // would look like a stored zero.
            if (value.isNull())
                cells << QStringLiteral("NULL");
            else if (value.typeId() == QMetaType::Bool)
                cells << (value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            else if (value.typeId() == QMetaType::Double)
                cells << QString::number(value.toDouble(), 'g', 12);
            else if (value.typeId() == QMetaType::QDate)
                cells << value.toDate().toString(Qt::ISODate);
            else
                cells << value.toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void TestSqlTranslator::dialectStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("rows");

    // The report generator's statement, with quoted file names, quoted columns and TOP last.
    QTest::newRow("report query") << QStringLiteral(
        "select A.'StaffCode',B.'Surname'\nFROM 'Leave.DAT' A LEFT OUTER JOIN 'STAFF.DAT' B ON (A.StaffCode = B.Code)\n"
        "order by Surname\nTOP 10") << QStringList{"3|Brown", "1|Smith", "1|Smith", "2|jones"};
    // TOP stands last but limits the ordered rows: Brown, Smith, Smith, jones is cut to Brown,
    // Smith.
    QTest::newRow("report query, row limit") << QStringLiteral(
        "select A.'StaffCode',B.'Surname'\nFROM 'Leave.DAT' A LEFT OUTER JOIN 'STAFF.DAT' B ON (A.StaffCode = B.Code)\n"
        "order by Surname\nTOP 2") << QStringList{"3|Brown", "1|Smith"};
    // Only Leave 10 and 12 have the category Annual, which UPPER() makes match 'ANN%'. Their years
    // are 2024 and 2023. Leave 13 has a null category and drops out.
    QTest::newRow("report criteria") << QStringLiteral(
        "select A.'Code' FROM 'Leave.DAT' A where (UPPER(Category) LIKE 'ANN%') and (A.StartDate IS NOT NULL) "
        "and ((EXTRACT(YEAR FROM StartDate) = 2024) or (EXTRACT(YEAR FROM StartDate) = 2023)) order by Code")
        << QStringList{"10", "12"};
    // Constant casts stand in for columns to be filled later. The single blank must not be padded
    // to 250 characters, and INTO MEMORY still returns the rows it stored.
    QTest::newRow("report placeholders") << QStringLiteral(
        "select A.'Code', CAST(0 AS INTEGER) AS 'calc_Age', CAST(' ' AS CHARACTER(250)) AS 'calc_Name', "
        "CAST(NULL AS DATE) AS 'calc_Date', CAST(0 AS MONEY) AS 'calc_Cost', CAST(NULL AS BLOB(1,1)) AS 'calc_Memo' "
        "INTO MEMORY memQuery FROM 'Leave.DAT' A WHERE A.Code < 12 order by Code")
        << QStringList{"10|0| |NULL|0|NULL", "11|0| |NULL|0|NULL"};
    // TOP 0 means no rows. Reading 0 as "no limit" would return all three.
    QTest::newRow("TOP after FROM, TOP 0") << QStringLiteral("select Code from Staff top 0;") << QStringList{};
    QTest::newRow("TOP after SELECT") << QStringLiteral("SELECT TOP 2 Code FROM Staff ORDER BY Code")
                                      << QStringList{"1", "2"};
    QTest::newRow("TOP after the select list") << QStringLiteral("SELECT Code TOP 1 FROM Staff ORDER BY Code DESC")
                                               << QStringList{"3"};
    // Order is by character code, where 'S' (U+0053) comes before 'j' (U+006A), so jones leads in
    // descending order. A language collation on the server could put Smith first.
    QTest::newRow("text orders by code point") << QStringLiteral(
        "SELECT Surname FROM Staff WHERE Surname > 'Brown' ORDER BY Surname DESC") << QStringList{"jones", "Smith"};
    QTest::newRow("names in any case") << QStringLiteral("SELECT code, SURNAME FROM \"staff.dat\" WHERE CODE = 1")
                                       << QStringList{"1|Smith"};
    // Double quotes serve for names and for texts. "Type" is a column of Staff and is read as one,
    // while "G" matches no column and becomes the text 'G'.
    QTest::newRow("double-quoted text and name") << QStringLiteral("SELECT Code FROM Staff WHERE \"Type\" = \"G\" ORDER BY Code")
                                                 << QStringList{"1", "3"};
    // The text has to be compared as a date. Leave 13 has no StartDate, so neither this row nor
    // the next one finds it.
    QTest::newRow("double-quoted date") << QStringLiteral("select Code from Leave where StartDate >= \"2024-01-01\" order by Code")
                                        << QStringList{"10", "11"};
    QTest::newRow("single-quoted date") << QStringLiteral("select Code from Leave where StartDate < '2024-01-01'")
                                        << QStringList{"12"};
    // The dialect treats = NULL as IS NULL. Passed on unchanged, the comparison would be unknown
    // for each row and find nothing; here it finds Cara, who has no HireDate.
    QTest::newRow("= NULL") << QStringLiteral("SELECT Code FROM Staff WHERE HireDate = NULL") << QStringList{"3"};
    QTest::newRow("<> NULL") << QStringLiteral("SELECT Code FROM Staff WHERE (HireDate <> NULL) ORDER BY Code")
                             << QStringList{"1", "2"};
    QTest::newRow("True and False") << QStringLiteral("SELECT Code, TerminateFlag FROM Staff WHERE TerminateFlag = False ORDER BY Code")
                                    << QStringList{"1|0", "3|0"};
    // Leave 13 has a null ApprovedYes. NOT of null is null again and not true, so that row stays
    // out and 11 alone remains.
    QTest::newRow("NOT on a flag") << QStringLiteral("SELECT Code FROM Leave WHERE not ApprovedYes and not PayrolledFlag")
                                   << QStringList{"11"};
    QTest::newRow("IF") << QStringLiteral("SELECT Code, IF(TerminateFlag = False THEN \"Active\" ELSE \"Gone\") AS State FROM Staff ORDER BY Code")
                        << QStringList{"1|Active", "2|Gone", "3|Active"};
    QTest::newRow("EXTRACT") << QStringLiteral("SELECT EXTRACT(YEAR FROM HireDate), EXTRACT(MONTH FROM HireDate), extract(day from HireDate) FROM Staff WHERE Code = 1")
                             << QStringList{"2003|2|10"};
    // 1 January 2024 was a Monday, so week 1 is 1 to 7 January. 5 March is day 65 of the year,
    // which falls in week 10.
    QTest::newRow("EXTRACT WEEK") << QStringLiteral("SELECT EXTRACT(WEEK FROM StartDate) FROM Leave WHERE Code = 10")
                                  << QStringList{"10"};
    // Positions count from 1: "ith" starts at the third letter of Smith. A text that is not found
    // gives 0.
    QTest::newRow("Pos") << QStringLiteral("SELECT Pos('ith' IN Surname), Pos('x' IN Surname) FROM Staff WHERE Code = 1")
                         << QStringList{"3|0"};
    QTest::newRow("SUBSTRING") << QStringLiteral("SELECT SUBSTRING(Surname FROM 2 FOR 3), SUBSTRING(Surname FROM 3) FROM Staff WHERE Code = 1")
                               << QStringList{"mit|ith"};
    QTest::newRow("UPPER LOWER TRIM ||") << QStringLiteral("SELECT UPPER(Surname) || ', ' || LOWER(FirstName) || TRIM('  x  ') || RTrim('y  ') FROM Staff WHERE Code = 2")
                                         << QStringList{"JONES, bobxy"};
    // Brown must not match 'b%'. SQLite's own LIKE ignores the case of ASCII letters, so the
    // translation cannot leave it as it is.
    QTest::newRow("LIKE is case-sensitive") << QStringLiteral("SELECT Code FROM Staff WHERE Surname LIKE 'j%' OR Surname LIKE 'S%' OR Surname LIKE 'b%' ORDER BY Code")
                                            << QStringList{"1", "2"};
    // A cast to integer cuts toward zero: 3.5 gives 3, -3.5 gives -3 and 2.5 gives 2, where
    // PostgreSQL's own cast would round. CHAR(n) shortens Smith to "Smi" but does not pad 'abc',
    // as the closing bracket shows. A cast to one decimal does round, from 2.75 to 2.8.
    QTest::newRow("CAST") << QStringLiteral(
        "SELECT CAST(7 / 2 AS INTEGER), CAST(-7 / 2 AS INTEGER), CAST(Duration AS INTEGER), CAST('abc' AS CHAR(10)) || ']', "
        "CAST(Surname AS CHAR(3)), CAST(2.75 AS DECIMAL(3,1)) FROM Leave A JOIN Staff B ON A.StaffCode = B.Code WHERE A.Code = 10")
        << QStringList{"3|-3|2|abc]|Smi|2.8"};
    // Two integers divide to a fraction, so 7 / 2 is 3.5. Both back ends by themselves would drop
    // the remainder. 366 / 2 still prints as 183.
    QTest::newRow("division yields a fraction") << QStringLiteral("SELECT 7 / 2, Duration / 2, LeaveCode / 2 FROM Leave WHERE Code = 11")
                                                << QStringList{"3.5|0.5|183"};
    // A number added to a date counts days: 5 March plus 30 is 4 April, and minus 5 is 29
    // February, as 2024 is a leap year. A date less a date gives days, and the text on the left
    // has to be read as a date for that.
    QTest::newRow("date arithmetic") << QStringLiteral("SELECT StartDate + 30, StartDate - 5, '2024-03-15' - StartDate FROM Leave WHERE Code = 10")
                                     << QStringList{"2024-04-04|2024-02-29|10"};
    // EmploymentType is neither grouped nor aggregated, which PostgreSQL refuses by itself. Type G
    // has codes 1 and 3, both Sales, so the count is 2. Type U has one row and fails HAVING, which
    // uses the select-list name yaxis.
    QTest::newRow("HAVING on a select-list name, short GROUP BY") << QStringLiteral(
        "SELECT Type AS legend, COUNT(Code) AS yaxis, EmploymentType FROM Staff GROUP BY legend HAVING yaxis > 1")
        << QStringList{"G|2|Sales"};
    QTest::newRow("aggregates") << QStringLiteral("SELECT MAX(Duration) AS m, MIN(StartDate), SUM(Duration), COUNT(*), COUNT(DISTINCT LeaveCode) FROM Leave")
                                << QStringList{"3|2023-12-24|7|4|2"};
    // The sum runs over the groups' totals and not over the group numbers. Annual has two rows and
    // gives 2; Sick adds its one row and gives 3.
    QTest::newRow("running sum over the groups") << QStringLiteral(
        "SELECT RUNSUM(1) AS c, Category FROM Leave WHERE Category IS NOT NULL GROUP BY Category ORDER BY Category")
        << QStringList{"2|Annual", "3|Sick"};
    QTest::newRow("running sum over the rows") << QStringLiteral("SELECT Code, RUNSUM(Duration) FROM Leave ORDER BY Code")
        << QStringList{"10|2.5", "11|3.5", "12|6.5", "13|7"};
    QTest::newRow("IN subquery") << QStringLiteral("SELECT Surname FROM Staff WHERE Code IN (SELECT StaffCode FROM Leave WHERE LeaveCode = 366)")
                                 << QStringList{"Smith"};
    // Smith and jones each have an approved leave. Brown's only leave has a null flag, which does
    // not count as true, so NOT EXISTS keeps Brown. StaffCode belongs to the inner table and
    // s.Code to the outer one.
    QTest::newRow("correlated EXISTS") << QStringLiteral(
        "SELECT Surname FROM Staff s WHERE NOT EXISTS (SELECT Code FROM Leave WHERE StaffCode = s.Code AND ApprovedYes) ORDER BY Surname")
        << QStringList{"Brown"};
    // Leave 11 comes in through the list and 10 through its duration of 2.5, because BETWEEN
    // includes its upper bound. Leave 12 lasts 3 and stays out.
    QTest::newRow("IN list, BETWEEN") << QStringLiteral("SELECT Code FROM Leave WHERE LeaveCode IN (366, 999) OR Duration BETWEEN 2 AND 2.5 ORDER BY Code")
                                      << QStringList{"10", "11"};
    // The trailing blanks of 'Taken    ' must survive. Leave 13 has a null flag and is counted in
    // neither part, so the counts are 1 and 2, not 4 together. INTO MEMORY stands in the first
    // part, yet the rows of both are returned.
    QTest::newRow("UNION of two parts") << QStringLiteral(
        "SELECT 'Taken    ' AS keyPrimaryExtra, COUNT(Code) AS yaxis INTO MEMORY ChartAll FROM Leave WHERE ApprovedYes = True\n"
        "UNION\nSELECT 'Not Taken', COUNT(Code) FROM Leave WHERE ApprovedYes = False\nORDER BY keyPrimaryExtra")
        << QStringList{"Not Taken|1", "Taken    |2"};

    // Chart statements: shape 5 into the memory table, then read back.
    QTest::newRow("chart, primary only") << QStringLiteral(
        "select employmenttype AS legend, COUNT(code) AS yaxis, 0 AS xaxis, employmenttype AS keyPrimary\n"
        "INTO MEMORY ChartAll FROM staff\n WHERE (TerminateFlag = False)\nGROUP BY legend\n HAVING COUNT(code) > 0\nORDER BY legend")
        << QStringList{"Sales|2|0|Sales"};
    // ChartAll was already filled by earlier rows with other columns, so INTO MEMORY has to
    // replace a table of that name and not add to it or fail.
    QTest::newRow("chart, read back") << QStringLiteral(
        "select employmenttype AS legend, COUNT(code) AS yaxis INTO MEMORY ChartAll FROM staff GROUP BY legend;\n"
        "SELECT legend, yaxis FROM MEMORY ChartAll ORDER BY yaxis DESC, legend")
        << QStringList{"Sales|2", "Admin|1"};
    // Grouping by legend means grouping by the result of the IF. The active staff 1 and 3 are both
    // North, and the one who left counts as Gone, so South does not appear.
    QTest::newRow("chart, location series") << QStringLiteral(
        "select 0 AS QueryType, IF(TerminateFlag = False then LocLevelDescription1 else \"Gone\") AS legend, COUNT(code) AS yaxis, "
        "0 AS xaxis INTO MEMORY ChartAll FROM staff GROUP BY legend HAVING yaxis > 0 ORDER BY legend")
        << QStringList{"0|Gone|1|0", "0|North|2|0"};
    QTest::newRow("chart, location keys") << QStringLiteral(
        "SELECT LevelDescription1 AS keySecondary, LevelDescription1 INTO MEMORY srcMem2 FROM \"Location.DAT\" "
        "WHERE (level = 1) ORDER BY keySecondary") << QStringList{"North|North", "South|South"};
    // Three memory tables feed one another within a single text. The two joined by a comma pair
    // every row: Sales, the one type among active staff, with North and South. The last statement
    // names its memory table as a quoted path, with a single backslash once C++ has read the
    // literal.
    QTest::newRow("chart, series of two memory tables") << QStringLiteral(
        "SELECT LevelDescription1 AS keySecondary INTO MEMORY srcMem2 FROM \"Location\" WHERE (level = 1);"
        "SELECT EmploymentType AS keyPrimary INTO MEMORY srcMem1 FROM \"STAFF\" a WHERE TerminateFlag = False "
        "GROUP BY keyPrimary ORDER BY keyPrimary;"
        "SELECT keySecondary || \" \" || keyPrimary AS keyCombined, keyPrimary, keySecondary INTO MEMORY chartSeries "
        "FROM MEMORY srcMem1 a, MEMORY srcMem2 b GROUP BY keyCombined ORDER BY keyCombined;"
        "SELECT keyCombined, \"\" AS keyPrimary FROM \"Memory\\chartSeries\" ORDER BY 1")
        << QStringList{"North Sales|", "South Sales|"};
    // Numbers cast to CHAR(12) must come without padding or decimals, or the label would not read
    // "M2 Y2003".
    QTest::newRow("chart, month labels") << QStringLiteral(
        "SELECT IF (HireDate IS NULL THEN \"NO DATE\" ELSE \"M\" || CAST(EXTRACT(MONTH FROM HireDate) AS CHAR(12)) || \" Y\" || "
        "CAST(EXTRACT(YEAR FROM HireDate) AS CHAR(4))) AS legend FROM Staff ORDER BY Code")
        << QStringList{"M2 Y2003", "M7 Y1999", "NO DATE"};
    // The ELSE IFs nest, and one "else" follows a bracket with no blank between. March gives Q1,
    // April Q2, and December reaches the last ELSE.
    QTest::newRow("chart, quarter labels") << QStringLiteral(
        "SELECT IF (StartDate IS NULL THEN \"NO DATE\" ELSE IF (EXTRACT(MONTH FROM StartDate) between 1 and 3 then \"Q1 Y\" || "
        "cast(extract(year from  StartDate) AS CHAR(4))else if (extract(month from StartDate) between 4 and 6 then \"Q2 Y\" || "
        "cast(extract(year from  StartDate) AS CHAR(4))else \"Q4 Y\" || cast(extract(year from  StartDate) AS CHAR(4))))) "
        "FROM Leave ORDER BY Code") << QStringList{"Q1 Y2024", "Q2 Y2024", "Q4 Y2023", "NO DATE"};
    // 2003 / 2 is 1001.5, rounded to 1002; times 2 less 1 is 2003, and the second year is 2004,
    // cut to "04". Whole-number division would give 1001 and the wrong label 2001.
    QTest::newRow("chart, two-year labels") << QStringLiteral(
        "SELECT \"Y\" || CAST(ROUND(EXTRACT(YEAR FROM HireDate) / 2) * 2 - 1 AS CHAR(12)) || \"-\" || "
        "SUBSTRING(CAST(ROUND(EXTRACT(YEAR FROM HireDate) / 2) * 2 AS CHAR(12)) FROM 3 FOR 2) FROM Staff WHERE Code < 3 ORDER BY Code")
        << QStringList{"Y2003-04", "Y1999-00"};
    // 2003 / 5 is 400.6, cut to 400, so the band starts at 2000 and ends at 2004. A cast that
    // rounded would give 401 and start it at 2005.
    QTest::newRow("chart, five-year labels") << QStringLiteral(
        "SELECT \"Y\" || CAST(CAST(EXTRACT(YEAR FROM HireDate) / 5 AS INTEGER) * 5 AS CHAR(12)) || \"-\" || "
        "SUBSTRING(CAST(CAST(EXTRACT(YEAR FROM HireDate) / 5 AS INTEGER) * 5 + 4 AS CHAR(12)) FROM 3 FOR 2) FROM Staff WHERE Code < 3 ORDER BY Code")
        << QStringList{"Y2000-04", "Y1995-99"};
    // 2003 / 10 + 0.5 is 200.8, rounded to 201; times 10 less 10 is 2000, and less 1 is 2009. For
    // 1999 the sum is 200.4, rounded to 200, which gives 1990 to 1999.
    QTest::newRow("chart, ten-year labels") << QStringLiteral(
        "SELECT \"Y\" || CAST(ROUND(EXTRACT(YEAR FROM HireDate) / 10 + 0.5) * 10 - 10 AS CHAR(12)) || \"-\" || "
        "SUBSTRING(CAST(ROUND(EXTRACT(YEAR FROM HireDate) / 10 + 0.5) * 10 - 1 AS CHAR(12)) FROM 3 FOR 2) FROM Staff WHERE Code < 3 ORDER BY Code")
        << QStringList{"Y2000-09", "Y1990-99"};
    // From 1980-05-01 to 2024-06-30 is 16,131 days, or 44.164 years. The rest, 0.164 * 12 + 1 =
    // 2.97, is cut to month 2. DECIMAL(3,3) must keep the 44 in front, although PostgreSQL's
    // numeric(3,3) holds no value of 1 or more.
    QTest::newRow("chart, age bands") << QStringLiteral(
        "SELECT IF (BirthDate IS NULL THEN \"NO DATE\" ELSE IF('2024-06-30' - BirthDate < 0 then \"FUTURE\" ELSE "
        "\"Y\" || cast( cast(   (('2024-06-30' - BirthDate) / 365.25)  AS INTEGER   )  AS CHAR(10)) || \" M\" || "
        "cast(cast((cast(   (('2024-06-30' - BirthDate) / 365.25) AS DECIMAL(3,3)   ) -  cast(   (('2024-06-30' - BirthDate) / 365.25) "
        "AS INTEGER   ) ) * 12 + 1 as integer) AS CHAR(10)))) AS legend FROM Staff ORDER BY Code")
        << QStringList{"Y44 M2", "Y48 M7", "Y34 M6"};

    // Memory tables made by script and joined with disk tables.
    QTest::newRow("memory join") << QStringLiteral(
        "DROP TABLE IF EXISTS MEMORY Emp; CREATE TABLE MEMORY Emp (Code INTEGER);\n"
        "insert into memory Emp values (1);\ninsert into memory Emp values (3);\n"
        "select ed.* from Leave ed join memory Emp e on ed.StaffCode = e.Code where not ed.ApprovedYes")
        << QStringList{"1|11|366|2024-04-01|1|0|0|Sick"};
    // Both tables have a column Code, and a table cannot have two of one name, so the second is
    // stored as Code_2. Here Code is the leave's 10 and Code_2 the staff member's 1.
    QTest::newRow("INTO MEMORY of a join, one name per column") << QStringLiteral(
        "SELECT * INTO MEMORY Joined FROM Leave A JOIN Staff B ON A.StaffCode = B.Code;"
        "SELECT Code, Code_2, Surname FROM MEMORY Joined WHERE Code = 10") << QStringList{"10|1|Smith"};
    QTest::newRow("INTO MEMORY\\name") << QStringLiteral(
        "SELECT Code INTO MEMORY\\Work FROM Staff WHERE Code < 3; SELECT COUNT(*) FROM MEMORY Work") << QStringList{"2"};
    // The definition is accepted without a comma before PRIMARY KEY. The SELECT then writes to the
    // same name with other columns, one of them the unnamed constant True. Leave 12 is already
    // payrolled and stays out.
    QTest::newRow("leave to payroll work table") << QStringLiteral(
        "DROP TABLE IF EXISTS MEMORY LveToPayWork;\nCREATE TABLE MEMORY LveToPayWork\n"
        "(LveId INTEGER, StaffCode INTEGER , LeaveCode INTEGER, StartDate DATE, SendFlag BOOLEAN, Duration NUMERIC(10,2), DurationType INTEGER\n"
        "PRIMARY KEY (StaffCode, LeaveCode));\nSELECT Code AS LveID,StaffCode,LeaveCode,StartDate, True,Duration\n"
        "INTO MEMORY LveToPayWork FROM Leave\nWHERE ((LeaveCode IN (365,366)) AND ((PayrolledFlag = False)))\nORDER BY StaffCode,LeaveCode;")
        << QStringList{"10|1|365|2024-03-05|1|2.5", "11|1|366|2024-04-01|1|1", "13|3|365|NULL|1|0.5"};

    // Definitions, as the upgrade scripts write them.
    QTest::newRow("auto-increment and NOAUTOINC") << QStringLiteral(
        "DROP TABLE IF EXISTS Folder; CREATE TABLE IF NOT EXISTS Folder (FolderId AUTOINC, Name CHAR(20) NOT NULL, "
        "Active BOOLEAN DEFAULT True, PRIMARY KEY (FolderId));"
        "INSERT INTO Folder (FolderId, Name) VALUES (50, 'numbered'); INSERT INTO Folder NOAUTOINC (FolderId, Name) VALUES (99, 'kept');"
        "INSERT INTO Folder (Name) VALUES ('next'); SELECT FolderId, Name, Active FROM Folder ORDER BY FolderId")
        << QStringList{"1|numbered|1", "99|kept|1", "100|next|1"};
    // The numbered column is not the primary key here. SQLite numbers rows by itself only in an
    // integer primary key, so the translation has to supply 1 and 2 in another way.
    QTest::newRow("auto-increment beside another key") << QStringLiteral(
        "CREATE TABLE Alert (Code AUTOINC NOT NULL, Grp CHAR(10), Created TIMESTAMP DEFAULT CURRENT_TIMESTAMP, PRIMARY KEY (Grp));"
        "INSERT INTO Alert (Grp) VALUES ('a'); INSERT INTO Alert (Grp) VALUES ('b');"
        "SELECT Code, Grp, Created IS NOT NULL FROM Alert ORDER BY Code") << QStringList{"1|a|1", "2|b|1"};
    // Numbering starts behind the largest stored value: the table already holds 5, so the new row
    // gets 6. The old primary key is dropped first and defined again in the same statement as the
    // new type.
    QTest::newRow("redefined as auto-increment") << QStringLiteral(
        "CREATE TABLE rbFolder (FolderId INTEGER, Name CHAR(20), PRIMARY KEY (FolderId)); INSERT INTO rbFolder VALUES (5, 'a');"
        "DROP INDEX rbFolder.PRIMARY; ALTER TABLE rbFolder REDEFINE FolderId integer;"
        "alter TABLE rbFolder redefine FolderId autoinc, redefine PRIMARY KEY (FolderId) COMPRESS FULL;"
        "INSERT INTO rbFolder (Name) VALUES ('b'); SELECT FolderId, Name FROM rbFolder ORDER BY FolderId")
        << QStringList{"5|a", "6|b"};
    // Uses the Folder table that the row "auto-increment and NOAUTOINC" left behind. LAST AUTOINC
    // sets the last number given out, so the next one is 501.
    QTest::newRow("LAST AUTOINC") << QStringLiteral(
        "ALTER TABLE Folder LAST AUTOINC 500; INSERT INTO Folder (Name) VALUES ('after'); SELECT MAX(FolderId) FROM Folder")
        << QStringList{"501"};
    // Positions count from 1, so AreaCode becomes the second column and LocationCode the third,
    // and StaffCode and Notes move back. The old row gets nulls in the new columns. The INSERT
    // without a column list proves the new order: 8 lands in StaffCode.
    QTest::newRow("ALTER TABLE ADD AT") << QStringLiteral(
        "DROP TABLE IF EXISTS Edu; CREATE TABLE Edu (Code INTEGER, StaffCode INTEGER, Notes MEMO, PRIMARY KEY (Code));"
        "CREATE INDEX IF NOT EXISTS StaffCode ON Edu (StaffCode); INSERT INTO Edu VALUES (1, 7, 'x');"
        "alter table Edu add AreaCode INTEGER at 2, add LocationCode INTEGER at 3;"
        "INSERT INTO Edu VALUES (2, 5, 6, 8, 'y'); SELECT * FROM Edu ORDER BY Code")
        << QStringList{"1|NULL|NULL|7|x", "2|5|6|8|y"};
    // Goes on with Edu from the row before. The stored number 7 becomes the text "7", and row 2
    // turns from 8 into 'S' || '8'. Row 1 was not updated, so its new Score stays null.
    QTest::newRow("ALTER TABLE REDEFINE, ADD at the end") << QStringLiteral(
        "ALTER TABLE Edu REDEFINE StaffCode CHAR(10); ALTER TABLE Edu ADD Score FLOAT;"
        "UPDATE Edu SET Score = 0, StaffCode = 'S' || StaffCode WHERE Code = 2; SELECT Code, StaffCode, Score FROM Edu ORDER BY Code")
        << QStringList{"1|7|NULL", "2|S8|0"};
    // The second CREATE INDEX has the same name with other properties, and IF NOT EXISTS must pass
    // over it quietly. Folder held four rows, and deleting 'after' leaves three.
    QTest::newRow("case-insensitive unique index") << QStringLiteral(
        "CREATE UNIQUE NOCASE INDEX IF NOT EXISTS idxName ON Folder (Name); CREATE INDEX IF NOT EXISTS idxName ON Folder (Name);"
        "DELETE FROM Folder WHERE Name = 'after'; SELECT COUNT(*) FROM Folder") << QStringList{"3"};
    // 'KEPT' differs from the stored 'kept' in case alone, which the unique index would refuse.
    // The insert working, with a count of 4, proves that the index is gone. The second DROP finds
    // nothing and must not fail.
    QTest::newRow("DROP INDEX") << QStringLiteral("DROP INDEX Folder.idxName; DROP INDEX IF EXISTS Folder.idxName; "
                                                  "INSERT INTO Folder (Name) VALUES ('KEPT'); SELECT COUNT(*) FROM Folder")
                                << QStringList{"4"};

    // What users type stays itself: percent signs, the characters below U+0020, letters beyond ASCII.
    QTest::newRow("percent signs in texts") << QStringLiteral(
        "SELECT CAST('ab%2cd' AS CHAR(10)), 'x%1y' || Surname FROM Staff WHERE Code = 1")
        << QStringList{"ab%2cd|x%1ySmith"};
    // Collects the 31 characters from U+0001 to U+001F. NUL is left out, since PostgreSQL cannot
    // store it in a text.
    QString control;
    for (char16_t c = 1; c < 0x20; ++c)
        control += QChar(c);
    // The lengths prove that no character was lost or doubled: 31 plus the letters a and b is 33,
    // and "name" between two control characters is 6. Handing the values to one arg() call keeps a
    // percent sign in one of them from being taken for a placeholder.
    QTest::newRow("control characters in texts")
        << QStringLiteral("CREATE TABLE MEMORY Ctl (T CHAR(40)); INSERT INTO MEMORY Ctl VALUES ('a%1b');"
                          "SELECT T, LENGTH(T), LENGTH('%2name%3') FROM MEMORY Ctl")
               .arg(control, QString(QChar(1)), QString(QChar(2)))
        << QStringList{QStringLiteral("a%1b|%2|6").arg(control, QString::number(control.size() + 2))};
    // SQLite's own functions map ASCII letters only. The full mapping can also change the length,
    // as ß becomes SS, and it depends on position: the last capital sigma of a word becomes ς and
    // the others σ.
    QTest::newRow("case mapping beyond ASCII") << QStringLiteral(
        "SELECT UPPER('straße élodie'), LOWER('ÉLODIE ΟΔΥΣΣΕΑΣ') FROM Staff WHERE Code = 1")
        << QStringList{"STRASSE ÉLODIE|élodie οδυσσεας"};
    // Sets a depth that must still work. The much deeper rows in hostileInput_data() must be
    // refused.
    QTest::newRow("80 levels of parentheses") << QStringLiteral("SELECT %1Code%2 FROM Staff WHERE Code = 1")
                                                      .arg(QString(80, QLatin1Char('(')), QString(80, QLatin1Char(')')))
                                               << QStringList{"1"};
}

void TestSqlTranslator::dialectStatements()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, rows);
    // An error from the engine is caught so that the failure shows its message; Qt would otherwise
    // report no more than an unexpected exception.
    try {
        QCOMPARE(rowsOf(sql), rows);
    } catch (const EngineError &error) {
        QFAIL(qPrintable(error.message()));
    }
}

// Statements that the translator must refuse and not pass on to the database. They are kept short
// because the test expects the message to quote the whole statement.
void TestSqlTranslator::unknownConstructs_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("unknown function") << QStringLiteral("SELECT FROBNICATE(Code) FROM Staff");
    QTest::newRow("running sum outside a select list") << QStringLiteral("UPDATE Staff SET Code = RUNSUM(Code)");
    // Category is a column of Leave and here also the name given to the running sum, without AS.
    // The sum is built from the groups, so it cannot be what they are grouped by.
    QTest::newRow("grouped by a running sum") << QStringLiteral("SELECT RUNSUM(1) Category FROM Leave GROUP BY Category");
    QTest::newRow("unknown statement") << QStringLiteral("FROB TABLE Staff");
    QTest::newRow("unknown EXTRACT part") << QStringLiteral("SELECT EXTRACT(FORTNIGHT FROM HireDate) FROM Staff");
    QTest::newRow("unknown type") << QStringLiteral("CREATE TABLE MEMORY X (A WIDGET)");
    QTest::newRow("unbalanced") << QStringLiteral("SELECT (Code FROM Staff");
    QTest::newRow("unterminated text") << QStringLiteral("SELECT 'Code FROM Staff");
    QTest::newRow("ON without JOIN") << QStringLiteral("SELECT Code FROM Staff ON 1");
    // A comma joins without a condition, so there is no JOIN that the ON could belong to.
    QTest::newRow("ON after a comma") << QStringLiteral("SELECT S.Code FROM Staff S, Leave L ON S.Code = L.StaffCode");
    QTest::newRow("two ONs") << QStringLiteral("SELECT S.Code FROM Staff S JOIN Leave L ON 1 = 1 ON 2 = 2");
    QTest::newRow("USING") << QStringLiteral("SELECT S.Code FROM Staff S JOIN Leave L USING (Code)");
    QTest::newRow("clause out of place") << QStringLiteral("SELECT Code FROM Staff WHERE ON 1");
}

// Input built to break the translator gives an SqlError that quotes a few hundred characters of
// it at most, and never a crash, a hang or a changed text.
void TestSqlTranslator::hostileInput_data()
{
    // The second column holds a piece of the expected message, so a statement refused for some
    // other reason still fails the test.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("problem");
    QTest::newRow("20,000 parentheses")
        << QStringLiteral("SELECT %1 1 %2 FROM Staff").arg(QString(20000, QLatin1Char('(')), QString(20000, QLatin1Char(')')))
        << QStringLiteral("nested deeper than");
    // Each NOT takes the one after it as its operand, so a chain nests as deeply as parentheses
    // do. Minus signs, subqueries and POS calls below take the same limit by other routes.
    QTest::newRow("100,000 NOTs") << QStringLiteral("SELECT Code FROM Staff WHERE %1 1 = 1").arg(QStringLiteral("NOT ").repeated(100000))
                                  << QStringLiteral("nested deeper than");
    QTest::newRow("20,000 minus signs") << QStringLiteral("SELECT %1 1 FROM Staff").arg(QStringLiteral("- ").repeated(20000))
                                        << QStringLiteral("nested deeper than");
    QTest::newRow("5,000 subqueries")
        << QStringLiteral("SELECT %1 1 %2 FROM Staff").arg(QStringLiteral("(SELECT ").repeated(5000), QString(5000, QLatin1Char(')')))
        << QStringLiteral("nested deeper than");
    QTest::newRow("5,000 POS") << QStringLiteral("SELECT %1 'a' %2 FROM Staff")
                                      .arg(QStringLiteral("POS('a' IN ").repeated(5000), QString(5000, QLatin1Char(')')))
                               << QStringLiteral("nested deeper than");
    // The fault is a plain one, but the statement is over 50,000 characters long, so quoting it in
    // full would break the limit on the message's size.
    QTest::newRow("a long text in an error")
        << QStringLiteral("SELECT FROBNICATE(Code) FROM Staff WHERE Surname = '%1'").arg(QString(50000, QLatin1Char('x')))
        << QStringLiteral("Unknown function");
    // A clause given twice or out of its order, named with where it stands, never run with one
    // of the two dropped.
    QTest::newRow("second WHERE") << QStringLiteral("SELECT Code FROM Staff WHERE Code = 1 WHERE Code = 2")
                                  << QStringLiteral("WHERE repeated at position 39");
    // Positions count characters from 1. "SELECT Code FROM Staff " is 23 characters long, so the
    // second FROM starts at 24.
    QTest::newRow("second FROM") << QStringLiteral("SELECT Code FROM Staff FROM Leave")
                                 << QStringLiteral("FROM repeated at position 24");
    QTest::newRow("second ORDER BY") << QStringLiteral("SELECT Code FROM Staff ORDER BY Code ORDER BY Surname")
                                     << QStringLiteral("ORDER BY repeated at position 38");
    QTest::newRow("WHERE after GROUP BY")
        << QStringLiteral("SELECT Surname FROM Staff GROUP BY Surname WHERE Code = 1")
        << QStringLiteral("WHERE out of place at position 44");
    QTest::newRow("FROM after WHERE") << QStringLiteral("SELECT Code WHERE Code = 1 FROM Staff")
                                      << QStringLiteral("FROM out of place at position 28");
    QTest::newRow("SELECT after SELECT") << QStringLiteral("SELECT Code FROM Staff SELECT Code FROM Leave")
                                         << QStringLiteral("SELECT without UNION at position 24");
    QTest::newRow("UNION UNION") << QStringLiteral("SELECT Code FROM Staff UNION UNION SELECT Code FROM Leave")
                                 << QStringLiteral("UNION repeated at position 30");
    QTest::newRow("UNION at the end") << QStringLiteral("SELECT Code FROM Staff UNION")
                                      << QStringLiteral("SELECT expected after UNION");
    // Texts may hold control characters, as the row "control characters in texts" shows, but names
    // may not, even in quotes.
    QTest::newRow("a name holding a control character") << QStringLiteral("SELECT * FROM \"St%1aff\"").arg(QChar(1))
                                                        << QStringLiteral("control characters");
}

void TestSqlTranslator::hostileInput()
{
    QFETCH(QString, sql);
    QFETCH(QString, problem);
    try {
        // Only translates and runs nothing. The nesting limit must therefore be the translator's
        // own and not one of the database behind it.
        m_translator->translate(sql, *m_catalogue);
        QFAIL("no error");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(problem), qPrintable(error.message().left(500)));
        // The limit holds for the longest input above too, and the failure output is cut to 500
        // characters so that it cannot flood the log.
        QVERIFY2(error.message().size() < 1000, qPrintable(error.message().left(500)));
    }
}

void TestSqlTranslator::unknownConstructs()
{
    QFETCH(QString, sql);
    try {
        m_translator->translate(sql, *m_catalogue);
        QFAIL("no error");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(sql), qPrintable(error.message()));
    }
}

void TestSqlTranslator::refusedStatementNamesIt()
{
    const QString statement = QStringLiteral("SELECT Code FROM NoSuchTable");
    try {
        // The first statement is fine, so the message must end with the second one alone and not
        // with the whole text.
        run(QStringLiteral("SELECT Code FROM Staff; ") + statement);
        QFAIL("no error");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().endsWith(QLatin1String("in statement: ") + statement), qPrintable(error.message()));
    }
}

void TestSqlTranslator::nothingRunsHalfTranslated()
{
    // The first statement is valid by itself. Since run() translates the whole text before it runs
    // any of it, the unknown function in the second keeps the table from being created.
    QVERIFY_THROWS_EXCEPTION(SqlError, run(QStringLiteral("CREATE TABLE MEMORY Half (A INTEGER); SELECT FROBNICATE(A) FROM MEMORY Half")));
    // The exception left run() before its own refresh. Without this call the lookup could answer
    // from what the catalogue had read earlier and miss a table that does exist.
    m_catalogue->invalidate();
    QVERIFY(!m_catalogue->findTable(QStringLiteral("Half"), true));
}

void TestSqlTranslator::parametersAreBound()
{
    // The value of Name is shaped like a piece of SQL. Pasted into the statement it would make the
    // condition true for every row and bring Smith into the result; as a bound value it matches no
    // surname.
    const QVariantMap parameters{{QStringLiteral("Code"), 2}, {QStringLiteral("Other"), 3},
                                 {QStringLiteral("Name"), QStringLiteral("x' OR '1'='1")}};
    QCOMPARE(rowsOf(QStringLiteral("SELECT Surname FROM Staff WHERE Code = :Code OR Code = :Other OR Surname = :Name ORDER BY Code"),
                    parameters),
             (QStringList{"jones", "Brown"}));
    // A parameter must also reach a statement that fills a memory table. Two of the three values
    // are not used by this text, and that is no error.
    QCOMPARE(rowsOf(QStringLiteral("SELECT Code, Surname INTO MEMORY Picked FROM Staff WHERE Code > :Code; "
                                   "SELECT * FROM MEMORY Picked ORDER BY Code"), parameters),
             (QStringList{"3|Brown"}));
    // Dates and flags as parameters compare with stored dates and flags on both back ends.
    QCOMPARE(rowsOf(QStringLiteral("SELECT Code FROM Leave WHERE StartDate >= :From AND ApprovedYes = :Yes ORDER BY Code"),
                    {{QStringLiteral("From"), QDate(2024, 3, 5)}, {QStringLiteral("Yes"), true}}),
             QStringList{"10"});
    // A parameter without a value is null, never left unbound.
    QCOMPARE(rowsOf(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE Code = :Missing")), QStringList{"0"});
}

void TestSqlTranslator::outputQuotesIdentifiers()
{
    // Looks at the generated text without running it. The names given in small letters must come
    // out quoted and spelled as in the catalogue, "Code" and "Type", because quoted names are
    // case-sensitive on PostgreSQL.
    const QList<TranslatedStatement> statements =
        m_translator->translate(QStringLiteral("select a.code from staff a where a.type = :t"), *m_catalogue);
    QCOMPARE(statements.size(), 1);
    QCOMPARE(statements.first().steps.first().sql,
             QStringLiteral("SELECT \"a\".\"Code\" FROM %1 \"a\" WHERE (\"a\".\"Type\" = ?)")
                 .arg(TestBackend::isPostgres() ? QStringLiteral("\"%1\".\"Staff\"").arg(m_schema)
                                                : QStringLiteral("\"main\".\"Staff\"")));
    // The placeholder ? carries no name, so the names are listed beside the statement, and the
    // runner uses them to look up the values.
    QCOMPARE(statements.first().steps.first().parameters, QStringList{"t"});
}

// A console main function is enough here, as these tests need no windows.
QTEST_GUILESS_MAIN(TestSqlTranslator)
#include "tst_sqltranslator.moc"
