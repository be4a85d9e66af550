/*
 * Checks the engine's table cursor against a real back end, comparing row order, counts, positions
 * and stored values with lists worked out by hand. Qt Test runs init() and cleanup() around each
 * test function and each of its data rows, so a test starts from a new database holding the same
 * six Staff rows and may change them freely. A function whose name ends in _data supplies the
 * cases that the function of the same name reads with QFETCH. Tests set up a cursor, usually
 * through openStaff(), move or write with it, and often open a second cursor or run plain SQL to
 * see what was really stored. The expected lists depend on the seeded rows and on the indexes
 * declared with them, so these have to change together.
 */
#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "engine/TableOrder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Engine;

namespace {
// Declares the table that init() creates and that filterSetAgainMeansWhatItMeansNow() later widens
// by one column. Code alone is marked required, which lets the other columns hold the nulls that
// the ordering and locating tests need.
TableDef staffDef()
{
    TableDef table;
    table.database = QStringLiteral("DBCustom");
    table.name = QStringLiteral("Staff");
    table.columns = {Engine::columnDef(QStringLiteral("Code"), FieldType::Integer), Engine::columnDef(QStringLiteral("Surname"), FieldType::String, 30),
                     Engine::columnDef(QStringLiteral("Department"), FieldType::String, 10), Engine::columnDef(QStringLiteral("Start"), FieldType::Date),
                     Engine::columnDef(QStringLiteral("Salary"), FieldType::Currency), Engine::columnDef(QStringLiteral("Active"), FieldType::Boolean),
                     Engine::columnDef(QStringLiteral("Notes"), FieldType::Memo)};
    // This marks Code by its position in the list above, so a column inserted before it would take
    // over the mark.
    table.columns[0].required = true;
    // The index with the empty name is the primary one, and tests select it by passing an empty
    // index name. The other three give an order that ignores case, one over two fields with no
    // options, and a descending one, so that each kind of order has a case below.
    table.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary},
                     {QStringLiteral("idxSurname"), {QStringLiteral("Surname")}, IndexOption::CaseInsensitive},
                     {QStringLiteral("idxDeptSurname"), {QStringLiteral("Department"), QStringLiteral("Surname")}, {}},
                     {QStringLiteral("idxStartDesc"), {QStringLiteral("Start")}, IndexOption::Descending}};
    return table;
}

// One row for appendPerson(). A null surname or an invalid start date means that the field is not
// set at all and the row stores a null there.
struct Person
{
    int code;
    const char *surname;
    const char *department;
    QDate start;
};

// The expected code lists rest on these rows. Departments pair up as HR 1 and 3, IT 2 and 5, OPS 4
// and 6. The lower-case "adams" tells orders that ignore case from those that don't, and row 6 has
// neither surname nor start, so it shows where nulls sort.
const Person people[] = {
    {1, "Smith", "HR", {2020, 1, 6}},   {2, "adams", "IT", {2019, 5, 1}}, {3, "Brown", "HR", {2021, 3, 15}},
    {4, "Clark", "OPS", {2018, 7, 2}},  {5, "Davis", "IT", {2022, 9, 30}}, {6, nullptr, "OPS", {}},
};

// Both ends are included: offsets(21, 23) gives 21, 22, 23. When from is greater than to the loop
// doesn't run and the list is empty.
QList<int> offsets(int from, int to)
{
    QList<int> result;
    for (int i = from; i <= to; ++i)
        result << i;
    return result;
}

// Reads one field from the first row to the end as text, a null giving an empty string. It moves
// the cursor and leaves it at eof(), so a test that needs a certain row has to go there again
// afterwards.
QStringList walk(Table &table, const QString &field = QStringLiteral("Surname"))
{
    QStringList seen;
    for (table.first(); !table.eof(); table.next())
        seen << table.fieldByName(field)->asString();
    return seen;
}
} // namespace

// The fixture for the cursor tests. m_data holds the test database for the length of one test and
// m_db points into it. Tests keep their cursors as local variables, so these are destroyed before
// cleanup() takes the database away.
class TableTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_data;
    // Handed out by m_data and not deleted here. It may be used from init() until cleanup(), which
    // clears it.
    Database *m_db = nullptr;

    // Opens a table of the test database by name, Staff unless told otherwise. An index, range or
    // filter that should apply from the first read is set on the cursor before this call, and the
    // tests for ranges and posted rows do so.
    void openStaff(Table &table, const QString &name = QStringLiteral("Staff"))
    {
        table.setDatabase(m_db);
        table.setTableName(name);
        table.open();
    }

    // Writes one row through the cursor itself, so it is subject to whatever order, range or
    // filter the cursor has. Fields the person has no value for are left alone rather than set to
    // something empty.
    void appendPerson(Table &table, const Person &person)
    {
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setValue(person.code);
        // Skipping the field keeps it null, which the "nulls first" order and the search for a
        // null surname depend on.
        if (person.surname)
            table.fieldByName(QStringLiteral("Surname"))->setValue(QString::fromLatin1(person.surname));
        table.fieldByName(QStringLiteral("Department"))->setValue(QString::fromLatin1(person.department));
        // A default QDate, written as {} in the rows above, is not valid and so leaves the start
        // null.
        if (person.start.isValid())
            table.fieldByName(QStringLiteral("Start"))->setValue(person.start);
        table.post();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    // Builds the database, the table and the six rows afresh, so deletes and edits made by one
    // test can't change the counts another expects.
    void init()
    {
        // Tests that find the database by name rather than by pointer use this session name, so it
        // has to match their setSessionName() calls.
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBCustom"));
        m_db = m_data->addDatabase(QStringLiteral("DBCustom"));
        // The table has to exist before the cursor opens it, since opening an unknown name throws
        // NotFound.
        m_db->ensureTable(staffDef());
        // The seeding cursor ends with this function, so no test shares its place or its state.
        Table table;
        openStaff(table);
        for (const Person &person : people)
            appendPerson(table, person);
    }

    void cleanup()
    {
        // The pointer is cleared first, because m_data.reset() ends the life of what it points to.
        // Qt Test calls this after a failed test too.
        m_db = nullptr;
        m_data.reset();
    }

    // Three spellings that have to lead to the same table: the plain name, a file name in capitals
    // with its extension, and that file name in lower case within quotes.
    void opensByNameInAnyCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Staff";
        QTest::newRow("file name") << "STAFF.DAT";
        QTest::newRow("quoted") << "'staff.dat'";
    }

    void opensByNameInAnyCase()
    {
        QFETCH(QString, name);
        Table table;
        openStaff(table, name);
        // Six rows show that the spelling led to the seeded table and not to a new or empty one.
        QCOMPARE(table.recordCount(), 6);
        // Field names are matched without regard to case as well: the column is declared as
        // "Surname".
        QVERIFY(table.hasField(QStringLiteral("surname")));
    }

    // No Database pointer is given here. The cursor has to find it from the session name and the
    // database name, the latter in capitals although it was added as "DBCustom".
    void opensBySessionAndDatabaseName()
    {
        Table table;
        table.setSessionName(QStringLiteral("sesDBCustom"));
        table.setDatabaseName(QStringLiteral("DBCUSTOM"));
        table.setTableName(QStringLiteral("Staff"));
        // Asked before open(), so exists() has to resolve the names by itself.
        QVERIFY(table.exists());
        table.open();
        QCOMPARE(table.recordCount(), 6);
    }

    // Covers an unknown table, index and order field. The moment of the error differs: a closed
    // cursor takes an unknown index name and fails on opening, while an open one refuses it at
    // once.
    void unknownNamesAreClearErrors()
    {
        Table missing;
        missing.setDatabase(m_db);
        missing.setTableName(QStringLiteral("Nothing"));
        QVERIFY(!missing.exists());
        // A plain try block is used because the text is checked too: the message has to name the
        // table that was not found.
        try {
            missing.open();
            QFAIL("opened a table that does not exist");
        } catch (const NotFound &error) {
            QVERIFY2(error.message().contains(QLatin1String("Nothing")), qPrintable(error.message()));
        }
        // The failed opening must leave the cursor closed, not half open.
        QVERIFY(!missing.isActive());

        Table table;
        // Nothing is thrown here, since the cursor is closed and has no table to check the name
        // against. The error comes from the opening below.
        table.setIndexName(QStringLiteral("idxNone"));
        QVERIFY_THROWS_EXCEPTION(NotFound, openStaff(table));
        // Clearing the name is enough to use the same cursor again after the failure.
        table.setIndexName(QString());
        openStaff(table);
        // The cursor is open now, so both ways of choosing an order are checked straight away, and
        // a refused one must leave the order in use as it was.
        QVERIFY_THROWS_EXCEPTION(NotFound, table.setIndexName(QStringLiteral("idxNone")));
        QVERIFY_THROWS_EXCEPTION(NotFound, table.setIndexFieldNames(QStringLiteral("Nothing")));
        QCOMPARE(walk(table, QStringLiteral("Code")).size(), 6); // the order it had stays
    }

    // Fields added before opening are matched against the table's columns. One without a column
    // stops the opening, and removing it makes the same cursor usable.
    void fieldTheTableLacksIsAClearError()
    {
        Table table;
        table.addField(QStringLiteral("Code"), FieldType::Integer);
        table.addField(QStringLiteral("Nickname"), FieldType::String, 20);
        try {
            openStaff(table);
            QFAIL("opened with a field the table lacks");
        } catch (const NotFound &error) {
            // The message has to name the field at fault, since Code beside it is valid.
            QVERIFY2(error.message().contains(QLatin1String("Nickname")), qPrintable(error.message()));
        }
        QVERIFY(!table.isActive());
        table.removeField(QStringLiteral("Nickname"));
        openStaff(table);
        QCOMPARE(table.fieldCount(), 1); // the program's own fields only
        QCOMPARE(table.recordCount(), 6);
    }

    void emptyTableRemovesEveryRow()
    {
        Table table;
        table.setIndexName(QStringLiteral("idxDeptSurname"));
        openStaff(table);
        // The range shows two of the six rows, 2 and 5, at the time the table is emptied.
        table.setRange({QStringLiteral("IT")}, {QStringLiteral("IT")});
        table.emptyTable();
        // Without the range the count covers the whole table, so a zero proves that rows outside
        // IT went too.
        table.cancelRange();
        QCOMPARE(table.recordCount(), 0);
        // A cursor without rows is at both ends at once.
        QVERIFY(table.eof() && table.bof());
    }

    // Row numbers start at 1. In primary order they equal the codes of the seeded rows, so recNo()
    // and Code can be checked against each other.
    void navigatesInPrimaryOrder()
    {
        Table table;
        openStaff(table);
        // A cursor that has just been opened stands on the first row and reports the beginning.
        QVERIFY(table.bof());
        QCOMPARE(walk(table, QStringLiteral("Code")), QStringList({"1", "2", "3", "4", "5", "6"}));
        QVERIFY(table.eof());
        table.last();
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 6);
        QCOMPARE(table.recNo(), 6);
        // Two steps back from row 6 lead to row 4.
        table.prior();
        table.prior();
        QCOMPARE(table.recNo(), 4);
        table.setRecNo(2);
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 2);
        table.first();
        // Stepping back from the first row has nowhere to go, and that is what bof() has to
        // report.
        table.prior();
        QVERIFY(table.bof());
    }

    // Walking from a row: the rows beyond it in order, nulls lowest, read in steps the index
    // seeks to (not from the far end of the table).
    void walksBeyondARowBySeeking_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("nullable");
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QStringList>("codes");
        // The number of separate conditions, and so of queries, that the rows beyond the position
        // are split into.
        QTest::addColumn<int>("steps");
        // The row at the position is not part of the answer: from code 4 downwards come 3, 2 and
        // 1.
        QTest::newRow("required key, down") << "Code" << false << QVariant(4) << false << QStringList{"3", "2", "1"} << 1;
        QTest::newRow("required key, up") << "Code" << false << QVariant(4) << true << QStringList{"5", "6"} << 1;
        // Downwards from Clark come Brown, adams and then the null of row 6. A comparison with
        // "less than" doesn't match a null in SQL, so the nulls take a step of their own. The
        // position is written in lower case and still has to stand for Clark.
        QTest::newRow("nullable text, down") << "Surname" << true << QVariant(QStringLiteral("clark")) << false << QStringList{"3", "2", "6"} << 2;
        // Nulls sort lowest, so none can lie above the position and one step is enough: Davis,
        // then Smith.
        QTest::newRow("nullable text, up") << "Surname" << true << QVariant(QStringLiteral("clark")) << true << QStringList{"5", "1"} << 1;
    }

    // Tests the order's conditions without a cursor. Each step is run as a query of its own, the
    // results are joined in the order of the steps, and the whole has to equal the expected walk.
    void walksBeyondARowBySeeking()
    {
        QFETCH(QString, column);
        QFETCH(bool, nullable);
        QFETCH(QVariant, position);
        QFETCH(bool, forward);
        QFETCH(QStringList, codes);
        QFETCH(int, steps);
        const Backend backend = m_db->backend();
        // Picks the column type and also stands as the third value of the order's column. The
        // expected lists for Surname only come out when case is ignored.
        const bool text = column == QLatin1String("Surname");
        const TableOrder order(backend, {{column, text ? FieldType::String : FieldType::Integer, text, false, false, nullable}});
        const QList<SqlCondition> beyond = order.beyondInSteps({position}, forward, false);
        QCOMPARE(beyond.size(), steps);
        // Runs one step and returns one column of its result as text. The parameter named column
        // is a position in the result and hides the column name of the same spelling outside.
        const auto run = [&](const QString &prefix, const SqlCondition &step, int column) {
            // Failures in here end the program with qFatal(), because the checking macros of Qt
            // Test leave by a bare return, which a function that returns a list can't contain.
            QSqlQuery query(m_db->connection());
            // One arg() call puts in all three texts in a single pass, so a percent sign followed
            // by a digit inside the condition would not be replaced in turn.
            if (!query.prepare(prefix + QStringLiteral("SELECT \"Code\" FROM \"%1\".\"Staff\" WHERE %2%3")
                                            .arg(m_db->schemaName(), step.sql, order.orderBy(forward))))
                qFatal("%s", qPrintable(query.lastError().text()));
            // The condition marks its values by position, so they are bound in the order the step
            // lists them.
            for (const QVariant &parameter : step.parameters)
                query.addBindValue(parameter);
            if (!query.exec())
                qFatal("%s", qPrintable(query.lastError().text()));
            QStringList lines;
            while (query.next())
                lines << query.value(column).toString();
            return lines;
        };
        QStringList read;
        for (const SqlCondition &step : beyond) {
            // Appending keeps the order of the steps. For the nullable walk down, the first step
            // gives 3 and 2 and the second gives 6.
            read += run(QString(), step, 0);
            // EXPLAIN QUERY PLAN is SQLite's own statement, so the plan is checked on that back
            // end only, while the rows are checked on each.
            if (backend == Backend::SQLite) {
                // The readable description of a plan step is the fourth column of the result,
                // hence position 3.
                const QString plan = run(QStringLiteral("EXPLAIN QUERY PLAN "), step, 3).join(QLatin1Char('\n'));
                // SQLite writes SEARCH where it seeks to the rows and SCAN where it reads through
                // them. The plan and the condition are printed when the check fails.
                QVERIFY2(plan.contains(QLatin1String("SEARCH")), qPrintable(plan + QLatin1Char('\n') + step.sql));
            }
        }
        QCOMPARE(read, codes);
    }

    void ordersByIndexOrFieldList_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("codes");
        // Null, adams, Brown, Clark, Davis, Smith: with case ignored, adams comes before Brown.
        QTest::newRow("case-insensitive, nulls first") << "idxSurname" << "" << QStringList{"6", "2", "3", "4", "5", "1"};
        // Within IT, Davis comes before adams because this index respects case and capitals sort
        // first. Within OPS the null surname of row 6 leads. The index name is given in capitals
        // to show that its case doesn't matter.
        QTest::newRow("two fields") << "IDXDEPTSURNAME" << "" << QStringList{"3", "1", "5", "2", "6", "4"};
        // From 2022 back to 2018, and the null start last, since nulls count as lowest and the
        // order is reversed.
        QTest::newRow("descending") << "idxStartDesc" << "" << QStringList{"5", "3", "1", "2", "4", "6"};
        // No declared index has these two fields, so the order has to come from the list alone.
        // Field names are separated by semicolons.
        QTest::newRow("field list") << "" << "Department;Code" << QStringList{"1", "3", "2", "5", "4", "6"};
    }

    // The order is changed on a cursor that is already open, then read from both ends.
    void ordersByIndexOrFieldList()
    {
        QFETCH(QString, index);
        QFETCH(QString, fields);
        QFETCH(QStringList, codes);
        Table table;
        openStaff(table);
        if (fields.isEmpty())
            table.setIndexName(index);
        else
            table.setIndexFieldNames(fields);
        QCOMPARE(walk(table, QStringLiteral("Code")), codes);
        // The same order backwards.
        QStringList back;
        // On the way back bof() may turn true only when prior() finds no row before the first one.
        // If it did so on arriving there, that row would be missing from the list. Prepending
        // turns the backward walk into forward order.
        for (table.last(); !table.bof(); table.prior())
            back.prepend(table.fieldByName(QStringLiteral("Code"))->asString());
        QCOMPARE(back, codes);
    }

    void rangeIncludesBothEnds_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QVariantList>("from");
        QTest::addColumn<QVariantList>("to");
        QTest::addColumn<QStringList>("codes");
        // One value on an index of two fields limits the first field and leaves the surname open,
        // so both IT rows show, in surname order.
        QTest::newRow("one department") << "idxDeptSurname" << QVariantList{"IT"} << QVariantList{"IT"} << QStringList{"5", "2"};
        QTest::newRow("span") << "idxDeptSurname" << QVariantList{"HR"} << QVariantList{"IT"} << QStringList{"3", "1", "5", "2"};
        // With a value for each field, both ends meet on a single row.
        QTest::newRow("two fields") << "idxDeptSurname" << QVariantList{"HR", "Brown"} << QVariantList{"HR", "Brown"} << QStringList{"3"};
        QTest::newRow("primary") << "" << QVariantList{2} << QVariantList{4} << QStringList{"2", "3", "4"};
        // The ends follow the index's own rule for case, so ADAMS to brown takes in adams and
        // Brown.
        QTest::newRow("any case") << "idxSurname" << QVariantList{"ADAMS"} << QVariantList{"brown"} << QStringList{"2", "3"};
        // A range past the highest code is not an error, just a cursor with no rows.
        QTest::newRow("empty") << "" << QVariantList{10} << QVariantList{20} << QStringList{};
    }

    void rangeIncludesBothEnds()
    {
        QFETCH(QString, index);
        QFETCH(QVariantList, from);
        QFETCH(QVariantList, to);
        QFETCH(QStringList, codes);
        Table table;
        // The index is chosen before opening, and the range values below apply to its fields. An
        // empty name leaves the primary key, so 2 to 4 then means codes.
        table.setIndexName(index);
        openStaff(table);
        table.setRange(from, to);
        QCOMPARE(walk(table, QStringLiteral("Code")), codes);
        // The count has to respect the range as the walk does.
        QCOMPARE(table.recordCount(), codes.size());
        table.cancelRange();
        QCOMPARE(table.recordCount(), 6);
    }

    // The filter text and the callback work together: a row shows when both accept it, and one
    // switch turns both on and off.
    void filterRunsInSqlWithTheCallback()
    {
        Table table;
        openStaff(table);
        // Text values may stand in single or in double quotes, and both kinds are used here.
        table.setFilter(QStringLiteral("(Department = 'HR') or (Department = \"OPS\")"));
        table.setFiltered(true);
        QCOMPARE(walk(table, QStringLiteral("Code")), QStringList({"1", "3", "4", "6"}));
        QCOMPARE(table.recordCount(), 4);
        // Of the rows 1, 3, 4 and 6 that the text lets through, the callback keeps the even codes
        // 4 and 6. It takes effect at once, since filtering is already on.
        table.setOnFilterRecord([](DataSet &dataSet, bool &accept) {
            accept = dataSet.fieldByName(QStringLiteral("Code"))->asInteger() % 2 == 0;
        });
        QCOMPARE(walk(table, QStringLiteral("Code")), QStringList({"4", "6"}));
        // Neither the text nor the callback is removed, but switching filtering off must bring
        // back all six rows.
        table.setFiltered(false);
        QCOMPARE(table.recordCount(), 6);
    }

    // A narrow read of a few fields gives what the whole rows give, in the cursor's order and
    // selection, and leaves the cursor where it stands.
    void columnValuesFollowTheCursor_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QVariantList>("range"); // from and to of a one-field range; empty for none
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("callback"); // an in-memory filter: even codes only
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("rows");
        // The names are not in the order of the table's columns and cover four types, so the
        // values have to come back in the order asked for and not in that of the table.
        const QStringList typed{"Start", "Code", "Salary", "Surname"};
        QTest::newRow("primary order") << "" << QVariantList{} << "" << false << typed << 6;
        QTest::newRow("index order") << "idxDeptSurname" << QVariantList{} << "" << false << QStringList{"Code"} << 6;
        // HR to IT takes in rows 1, 2, 3 and 5.
        QTest::newRow("range") << "idxDeptSurname" << QVariantList{"HR", "IT"} << "" << false << typed << 4;
        QTest::newRow("filter in SQL") << "idxStartDesc" << QVariantList{} << "Department = 'IT'" << false << typed << 2;
        QTest::newRow("filter in memory") << "" << QVariantList{} << "" << true << QStringList{"Code", "Surname"} << 3;
        // Twice has no column in the database, so its values have to be worked out from each row.
        QTest::newRow("calculated field") << "" << QVariantList{} << "" << false << QStringList{"Twice", "Code"} << 6;
    }

    // Compares three narrow reads with the full rows from rowsAt(): the values alone, the values
    // with bookmarks, and bookmarks alone. The totals of number columns are compared with sums
    // made here from the same rows.
    void columnValuesFollowTheCursor()
    {
        QFETCH(QString, index);
        QFETCH(QVariantList, range);
        QFETCH(QString, filter);
        QFETCH(bool, callback);
        QFETCH(QStringList, fields);
        QFETCH(int, rows);
        Table table;
        table.setDatabase(m_db);
        table.setTableName(QStringLiteral("Staff"));
        // A cursor with fields of its own shows just those, so the stored columns have to be added
        // before the calculated field joins them.
        table.addFieldsForStoredColumns();
        table.addField(QStringLiteral("Twice"), FieldType::Integer, 0, FieldKind::Calculated);
        table.onCalcFields = [](DataSet &dataSet) {
            dataSet.fieldByName(QStringLiteral("Twice"))->setAsInteger(2 * dataSet.fieldByName(QStringLiteral("Code"))->asInteger());
        };
        table.setIndexName(index);
        table.open();
        // The seeded rows have no salary. Giving one to row 3 leaves a column with one value and
        // five nulls, which tells a count of values from a count of rows.
        table.locate(QStringLiteral("Code"), 3);
        table.edit();
        table.fieldByName(QStringLiteral("Salary"))->setAsCurrency(1234.5);
        table.post();
        // The two entries are the low and the high end, each for the first field of the index.
        if (!range.isEmpty())
            table.setRange({range.at(0)}, {range.at(1)});
        if (!filter.isEmpty()) {
            table.setFilter(filter);
            table.setFiltered(true);
        }
        if (callback) {
            table.setOnFilterRecord([](DataSet &dataSet, bool &accept) {
                accept = dataSet.fieldByName(QStringLiteral("Code"))->asInteger() % 2 == 0;
            });
            table.setFiltered(true);
        }
        // Standing on the last row makes it visible if one of the reads below moves the cursor.
        table.last();
        const QVariant standing = table.fieldByName(QStringLiteral("Code"))->value();

        QList<Field *> wanted;
        for (const QString &name : fields)
            wanted << table.fieldByName(name);
        QList<QVariantList> whole;
        QList<Bookmark> bookmarks;
        // Starting at row 1 and asking for far more rows than exist gives the whole selection.
        for (const RowValues &row : table.rowsAt(1, 1000)) {
            QVariantList values;
            // A field's index() is the position of its value within the row, which is how the
            // wanted columns are picked out of the full rows.
            for (const Field *field : wanted)
                values << row.values.value(field->index());
            whole << values;
            bookmarks << row.bookmark;
        }
        const QList<QVariantList> narrow = table.columnValues(wanted);
        // The fixed number is checked first, because two lists that were both empty would also be
        // equal.
        QCOMPARE(narrow.size(), rows);
        QCOMPARE(narrow, whole);

        // The back end's totals of a number column over the same rows; a filter in memory or a
        // calculated field leaves them to the rows.
        for (const char *name : {"Code", "Salary", "Twice"}) {
            const Field *field = table.fieldByName(QLatin1String(name));
            double expected = 0;
            int present = 0;
            for (const RowValues &row : table.rowsAt(1, 1000)) {
                const QVariant value = row.values.value(field->index());
                // A null adds 0 to the sum and, in the line below, nothing to the count. With all
                // six rows, Salary gives 1234.5 and a count of 1.
                expected += value.toDouble();
                present += !value.isNull();
            }
            QVariant total;
            // Starts at a number that can't be a count, so a call that reports success without
            // setting it is noticed.
            int counted = -1;
            const bool totalled = table.columnTotal(field, total, counted);
            // The back end can't see a callback or a calculated field. In those cases the call has
            // to answer false instead of giving a total over other rows.
            QCOMPARE(totalled, !callback && field->fieldKind() == FieldKind::Data);
            if (totalled) {
                // Where no row has a salary, as for department IT, a null total also passes, since
                // a null variant converts to 0.
                QCOMPARE(total.toDouble(), expected);
                QCOMPARE(counted, present);
            }
        }

        // With the rows' bookmarks, and the bookmarks alone.
        const QList<RowValues> keyed = table.columnValuesWithBookmarks(wanted);
        // An empty field list is allowed and gives one entry per row with the bookmark and no
        // values.
        const QList<RowValues> bare = table.columnValuesWithBookmarks({});
        QCOMPARE(keyed.size(), rows);
        QCOMPARE(bare.size(), rows);
        for (int i = 0; i < rows; ++i) {
            // The bookmarks have to be the same ones that rowsAt() gives, row by row, so that
            // either read can be used to return to a row.
            QCOMPARE(keyed.at(i).bookmark, bookmarks.at(i));
            QCOMPARE(keyed.at(i).values, whole.at(i));
            QCOMPARE(bare.at(i).bookmark, bookmarks.at(i));
            QVERIFY(bare.at(i).values.isEmpty());
        }
        // None of the reads above may have moved the cursor from the last row.
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->value(), standing);
        table.gotoBookmark(bare.first().bookmark); // throws when the row is not found by it
        QCOMPARE(table.bookmark(), bare.first().bookmark);
    }

    void locatesAndLooksUp_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        // The code of the row to be found, where 0 means that no row matches.
        QTest::addColumn<int>("code");
        QTest::newRow("exact") << "Surname" << QVariantList{"Brown"} << 0 << 3;
        QTest::newRow("exact is case-sensitive") << "Surname" << QVariantList{"brown"} << 0 << 0;
        QTest::newRow("any case") << "surname" << QVariantList{"BROWN"} << int(LocateOption::CaseInsensitive) << 3;
        QTest::newRow("partial") << "Surname" << QVariantList{"Cl"} << int(LocateOption::PartialKey) << 4;
        // Options are combined as flags and passed as a plain int, since the data column has that
        // type. "AD" is the beginning of adams with case ignored.
        QTest::newRow("partial any case") << "Surname" << QVariantList{"AD"} << int(LocateOption::PartialKey | LocateOption::CaseInsensitive) << 2;
        // Field names are separated by semicolons and the values follow in the same order, each
        // with its own type.
        QTest::newRow("two fields") << "Department;Start" << QVariantList{"IT", QDate(2022, 9, 30)} << 0 << 5;
        // A null value finds the row whose field is null, although a plain SQL comparison with
        // null would match nothing.
        QTest::newRow("null") << "Surname" << QVariantList{QVariant()} << 0 << 6;
        QTest::newRow("none") << "Department" << QVariantList{"Sales"} << 0 << 0;
    }

    void locatesAndLooksUp()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, code);
        Table table;
        openStaff(table);
        // Starting on row 6 makes a lookup that moves the cursor show up, because most of the
        // expected rows are others.
        table.last();
        const QVariantList found = table.lookup(fields, values, QStringLiteral("Code"));
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 6); // lookup does not move
        QCOMPARE(table.locate(fields, values, LocateOptions(options)), code != 0);
        if (code) {
            QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), code);
            // lookup() is called without options, so its answer is compared only in the cases
            // where locate() had none either.
            if (options == 0)
                QCOMPARE(found.value(0).toInt(), code);
        }
    }

    // Both searches use the fields of the index in use. findKey() needs a full match, while
    // findNearest() settles for the closest place in the order.
    void findsKeyAndNearest()
    {
        Table table;
        table.setIndexName(QStringLiteral("idxSurname"));
        openStaff(table);
        // The index ignores case, so capitals find Clark.
        QVERIFY(table.findKey({QStringLiteral("CLARK")}));
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 4);
        QVERIFY(!table.findKey({QStringLiteral("Jones")}));
        // A search that finds nothing leaves the cursor on the row it had.
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 4);
        // No surname is just "C", and the first one at or after it in the order is Clark.
        table.findNearest({QStringLiteral("C")});
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 4);
        // Beyond the highest surname there is no row at or after the value, so the cursor goes to
        // the last one, Smith.
        table.findNearest({QStringLiteral("Zz")});
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 1);
    }

    void postsEditsAndDeletes()
    {
        Table table;
        openStaff(table);
        QVERIFY(table.locate(QStringLiteral("Code"), 3));
        table.edit();
        // Currency keeps four decimals and can be read as a whole number of ten-thousandths:
        // 1234.5678 reads back as 12345678 below.
        table.fieldByName(QStringLiteral("Salary"))->setAsCurrency(1234.5678);
        table.fieldByName(QStringLiteral("Active"))->setAsBoolean(true);
        table.fieldByName(QStringLiteral("Notes"))->setAsString(QStringLiteral("line one\nline two"));
        table.post();
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 3);

        // A second cursor reads the row from the database, so these checks don't depend on what
        // the first one still holds.
        Table other;
        openStaff(other);
        QVERIFY(other.locate(QStringLiteral("Code"), 3));
        QCOMPARE(other.fieldByName(QStringLiteral("Salary"))->asCurrencyScaled(), 12345678);
        QVERIFY(other.fieldByName(QStringLiteral("Active"))->asBoolean());
        QCOMPARE(other.fieldByName(QStringLiteral("Notes"))->asString(), QStringLiteral("line one\nline two"));
        QCOMPARE(other.fieldByName(QStringLiteral("Start"))->asDate(), QDate(2021, 3, 15));

        other.deleteRecord();
        QCOMPARE(other.recordCount(), 5);
        QCOMPARE(other.fieldByName(QStringLiteral("Code"))->asInteger(), 4); // the next row
        // The first cursor still stands on the row the other one deleted. After the refresh the
        // search must not find it.
        table.refresh();
        QVERIFY(!table.locate(QStringLiteral("Code"), 3));
    }

    void duplicateKeyWritesNothing()
    {
        Table table;
        openStaff(table);
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setValue(2);
        QVERIFY_THROWS_EXCEPTION(DuplicateKey, table.post());
        // A refused post leaves the cursor in its editing state with the entered values, so the
        // user can correct or cancel them. It does not fall back to browsing by itself.
        QVERIFY(table.isEditing());
        table.cancel();
        QCOMPARE(table.recordCount(), 6);
    }

    // A posted row comes back from the write itself: it shows where the cursor's range or
    // filter lets it, with what the database stored (numbers it gave included).
    void postedRowShowsUnderTheCursorsConditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("shows");
        QTest::newRow("none") << QString() << 7 << "HR" << true;
        QTest::newRow("inside the range") << "range" << 7 << "HR" << true;
        // The range below goes from 1 to 10, so code 20 is stored but not shown.
        QTest::newRow("beyond the range") << "range" << 20 << "HR" << false;
        QTest::newRow("passes the filter") << "filter" << 7 << "HR" << true;
        QTest::newRow("fails the filter") << "filter" << 7 << "IT" << false;
    }

    void postedRowShowsUnderTheCursorsConditions()
    {
        QFETCH(QString, condition);
        QFETCH(int, code);
        QFETCH(QString, department);
        QFETCH(bool, shows);
        Table table;
        // Ranges and filters are set before opening. No index is chosen, so the range applies to
        // the primary key, Code.
        if (condition == QLatin1String("range"))
            table.setRange({1}, {10});
        if (condition == QLatin1String("filter")) {
            table.setFilter(QStringLiteral("Department = 'HR'"));
            table.setFiltered(true);
        }
        openStaff(table);
        // The number differs by case: six rows without a condition or within the range, two under
        // the filter.
        const int before = table.recordCount();
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setValue(code);
        table.fieldByName(QStringLiteral("Department"))->setValue(department);
        table.fieldByName(QStringLiteral("Salary"))->setAsCurrency(-12.3456);
        table.post();
        QCOMPARE(table.recordCount(), before + (shows ? 1 : 0));
        // When the new row is hidden the cursor can't stand on it and has to be on another row.
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger() == code, shows);
        if (shows)
            QCOMPARE(table.fieldByName(QStringLiteral("Salary"))->asCurrencyScaled(), -123456);

        // An edit that moves the row out of sight leaves it too.
        if (shows && !condition.isEmpty()) {
            // Code 7 becomes 30, beyond the end of the range, or the department becomes OPS, which
            // the filter refuses. The count falls back to what it was before the append.
            table.edit();
            table.fieldByName(condition == QLatin1String("range") ? QStringLiteral("Code") : QStringLiteral("Department"))
                ->setValue(condition == QLatin1String("range") ? QVariant(30) : QVariant(QStringLiteral("OPS")));
            table.post();
            QCOMPARE(table.recordCount(), before);
            QVERIFY(table.fieldByName(QStringLiteral("Code"))->asInteger() != code);
        }
    }

    // Every type through a post and back, on the posting cursor and on a fresh one, and as a
    // searched value: the server's values travel as text both ways.
    void valuesOfEveryTypeRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("value");
        // The type is stored as an int to match the declared column, and the test turns it back
        // into a FieldType.
        const auto row = [](const char *name, FieldType type, int size, const QVariant &value) {
            QTest::newRow(name) << int(type) << size << value;
        };
        // Quotes, a question mark and $1 could be mistaken for the end of a text or for a
        // parameter, and the accented letters test the encoding.
        row("text with quotes and marks", FieldType::String, 40, QStringLiteral("it's a ? \"quoted\" \u00e9t\u00e9 $1"));
        row("memo", FieldType::Memo, 0, QStringLiteral("line one\nline two\ttab"));
        // This is 2 to the power of 53 plus 1, the first whole number a double can't hold. A
        // detour through a double would return a number that ends in 992.
        row("integer beyond a double", FieldType::Integer, 0, qlonglong(9007199254740993LL));
        row("small integer", FieldType::SmallInt, 0, qlonglong(-32768));
        // The sum is not exactly 0.3, so it survives as text only when enough digits are written,
        // 17 in this case.
        row("float", FieldType::Float, 0, 0.1 + 0.2);
        row("negative float", FieldType::Float, 0, -1.5e-300);
        row("boolean false", FieldType::Boolean, 0, false);
        row("boolean true", FieldType::Boolean, 0, true);
        row("date", FieldType::Date, 0, QDate(1899, 12, 30));
        row("time", FieldType::Time, 0, QTime(23, 59, 59, 999));
        row("date and time", FieldType::DateTime, 0, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 12, 345)));
        // The explicit length is needed because the data starts with a zero byte, where a length
        // found by scanning would stop. The seventh byte is the zero that ends the literal, so
        // there is one at each end.
        row("bytes", FieldType::Blob, 0, QByteArray("\x00\x01\xff'\\?", 7));
    }

    // Creates a table whose Value column has the type under test. The database is new for each
    // data row, so the same table name can be used with another type each time.
    void valuesOfEveryTypeRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QVariant, value);
        TableDef kinds;
        kinds.database = QStringLiteral("DBCustom");
        kinds.name = QStringLiteral("Kinds");
        kinds.columns = {Engine::columnDef(QStringLiteral("Code"), FieldType::Integer),
                         Engine::columnDef(QStringLiteral("Value"), FieldType(type), size)};
        kinds.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
        m_db->ensureTable(kinds);
        Table table;
        openStaff(table, QStringLiteral("Kinds"));
        for (int code : {1, 2}) {
            table.append();
            table.fieldByName(QStringLiteral("Code"))->setValue(code);
            // Row 1 keeps a null and row 2 gets the value, so the fresh cursor below can check
            // both.
            if (code == 2)
                table.fieldByName(QStringLiteral("Value"))->setValue(value);
            table.post();
        }
        // The cursor stands on the row it posted last, which is row 2.
        QCOMPARE(table.fieldByName(QStringLiteral("Value"))->value(), value);

        Table other;
        openStaff(other, QStringLiteral("Kinds"));
        other.last();
        QCOMPARE(other.fieldByName(QStringLiteral("Value"))->value(), value);
        other.first();
        QVERIFY(other.fieldByName(QStringLiteral("Value"))->isNull());
        // Memo and blob columns are left out of the search and are tested only by being read back.
        if (FieldType(type) != FieldType::Memo && FieldType(type) != FieldType::Blob) {
            QVERIFY(other.locate(QStringLiteral("Value"), value));
            QCOMPARE(other.fieldByName(QStringLiteral("Code"))->asInteger(), 2);
        }
    }

    // Two cursors of one session and one of another session work on the same table. Each keeps its
    // own order and filter and takes in rows written by others when it is refreshed.
    void cursorsKeepTheirOwnPlaceAndSeeOthersRowsOnRefresh()
    {
        Table first, second;
        openStaff(first);
        second.setIndexName(QStringLiteral("idxSurname"));
        openStaff(second);
        // In surname order the filter leaves adams and Davis, so the first row is code 2.
        second.setFilter(QStringLiteral("Department = 'IT'"));
        second.setFiltered(true);
        first.locate(QStringLiteral("Code"), 4);
        second.first();
        QCOMPARE(second.fieldByName(QStringLiteral("Code"))->asInteger(), 2);

        appendPerson(first, {7, "Abbot", "IT", {2023, 1, 1}});
        // The new row belongs at the front of this cursor's order, yet the cursor stays on its row
        // until it is refreshed.
        QCOMPARE(second.fieldByName(QStringLiteral("Code"))->asInteger(), 2);
        second.refresh();
        QCOMPARE(second.recordCount(), 3);
        second.first();
        // Abbot sorts before adams with case ignored.
        QCOMPARE(second.fieldByName(QStringLiteral("Surname"))->asString(), QStringLiteral("Abbot"));

        // Another program's rows show too.
        std::unique_ptr<Session> program = m_data->newSession(QStringLiteral("sesProgram"));
        Database *theirs = program->addDatabase(QStringLiteral("DBCustom"), m_data->folder());
        Table elsewhere;
        elsewhere.setDatabase(theirs);
        elsewhere.setTableName(QStringLiteral("Staff"));
        elsewhere.open();
        appendPerson(elsewhere, {8, "Young", "IT", {}});
        first.refresh();
        // The six seeded rows and codes 7 and 8.
        QCOMPARE(first.recordCount(), 8);
        QCOMPARE(first.fieldByName(QStringLiteral("Code"))->asInteger(), 7); // stays on the posted row
    }

    // A refresh keeps the current row, or when another program deleted it stands on the row after
    // where it stood (before it at the end), however the cursor came to the row.
    void refreshAfterRowsWereDeletedElsewhere_data()
    {
        QTest::addColumn<bool>("located"); // the row found by locate, else by walking to it
        QTest::addColumn<int>("standing");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<int>("lands"); // 0: no row left
        QTest::newRow("nothing deleted") << false << 4 << QList<int>{} << 4;
        QTest::newRow("the current row") << false << 4 << QList<int>{4} << 5;
        // The next row is gone as well, so the cursor has to look further, to 6.
        QTest::newRow("the current row and the next") << false << 4 << QList<int>{4, 5} << 6;
        // Nothing follows the last row, so the cursor falls back to the one before it.
        QTest::newRow("the last row") << false << 6 << QList<int>{6} << 5;
        QTest::newRow("every row") << false << 4 << QList<int>{1, 2, 3, 4, 5, 6} << 0;
        QTest::newRow("a located row") << true << 4 << QList<int>{4} << 5;
        QTest::newRow("a located last row") << true << 6 << QList<int>{5, 6} << 4;
    }

    // Puts the cursor on a row by searching or by walking, deletes rows without its knowledge, and
    // checks where a refresh leaves it.
    void refreshAfterRowsWereDeletedElsewhere()
    {
        QFETCH(bool, located);
        QFETCH(int, standing);
        QFETCH(QList<int>, deleted);
        QFETCH(int, lands);
        Table table;
        openStaff(table);
        // The field belongs to the cursor and gives the value of the current row, so the same
        // pointer is read before and after the refresh.
        Field *code = table.fieldByName(QStringLiteral("Code"));
        if (located) {
            QVERIFY(table.locate(QStringLiteral("Code"), standing));
        } else {
            // The check in the body ends the test at eof(), so a code that isn't in the table
            // can't keep the loop running.
            for (table.first(); code->asInteger() != standing; table.next())
                QVERIFY(!table.eof());
        }
        // The rows are deleted with plain SQL on the connection, not through a cursor, so the open
        // cursor first meets the change when it refreshes.
        for (const int gone : deleted)
            runSql(m_db->connection(), QStringLiteral("DELETE FROM %1 WHERE \"Code\" = ?").arg(quoteName(m_db->schemaName(), QStringLiteral("Staff"))),
                   {gone});
        table.refresh();
        QCOMPARE(table.isEmpty(), lands == 0);
        QCOMPARE(table.eof(), lands == 0);
        if (lands != 0)
            QCOMPARE(code->asInteger(), lands);
    }

    // A detail cursor shows the rows whose link field equals the master's current key, and takes
    // that key into the rows appended through it.
    void masterDetailFollowsTheMaster()
    {
        TableDef leave;
        leave.database = QStringLiteral("DBCustom");
        leave.name = QStringLiteral("Leave");
        leave.columns = {Engine::columnDef(QStringLiteral("Key"), FieldType::AutoInc), Engine::columnDef(QStringLiteral("StaffCode"), FieldType::Integer),
                         Engine::columnDef(QStringLiteral("Days"), FieldType::Float)};
        leave.indexes = {{QString(), {QStringLiteral("Key")}, IndexOption::Primary},
                         {QStringLiteral("idxStaff"), {QStringLiteral("StaffCode")}, {}}};
        m_db->ensureTable(leave);

        Table staff, detail;
        openStaff(staff);
        detail.setDatabase(m_db);
        detail.setTableName(QStringLiteral("Leave"));
        // The index is on the link field, so the rows of one master lie together in the detail's
        // order.
        detail.setIndexName(QStringLiteral("idxStaff"));
        // The first name is the master's field and the second the detail's, which may differ as
        // they do here.
        detail.setMasterSource(&staff, QStringLiteral("Code"), QStringLiteral("StaffCode"));
        detail.open();
        QCOMPARE(detail.recordCount(), 0);
        for (double days : {1.5, 2.0}) {
            detail.append(); // the link field comes from the master
            detail.fieldByName(QStringLiteral("Days"))->setAsFloat(days);
            detail.post();
        }
        // The test sets Days alone. StaffCode is 1 because the master stands on its first row, and
        // Key gets its number on posting.
        QCOMPARE(detail.fieldByName(QStringLiteral("StaffCode"))->asInteger(), 1);
        QVERIFY(detail.fieldByName(QStringLiteral("Key"))->asInteger() > 0);
        // Moving the master is enough to change what the detail shows. Staff member 2 has no
        // leave, and going back brings the two rows again.
        staff.next();
        QCOMPARE(detail.recordCount(), 0);
        staff.first();
        QCOMPARE(detail.recordCount(), 2);

        // A notice from the master that leaves its keys as they were keeps the detail's place
        // (a grid reading the master's rows sends such notices while the user scrolls).
        detail.last();
        staff.disableControls();
        staff.enableControls();
        staff.refresh();
        QCOMPARE(detail.recNo(), 2);
    }

    void detailOutlivesItsMaster()
    {
        // Declared outside the inner block, so the master is destroyed first while the detail is
        // still open and linked to it.
        Table detail;
        {
            Table staff;
            openStaff(staff);
            detail.setDatabase(m_db);
            detail.setTableName(QStringLiteral("Staff"));
            detail.setMasterSource(&staff, QStringLiteral("Code"), QStringLiteral("Code"));
            detail.open();
            // The master stands on code 1 and the table is linked to itself by Code, so just that
            // row shows.
            QCOMPARE(detail.recordCount(), 1);
        }
        detail.close(); // the master is gone: nothing may reach it
    }

    // The numbered column is tried as the primary key and as an ordinary column beside another
    // key, since the numbering has to work in both places.
    void autoIncrementNumbersNewRowsAfterFixedOnes_data()
    {
        QTest::addColumn<QString>("primary");
        QTest::newRow("the primary key") << "Code";
        QTest::newRow("beside the primary key") << "Description";
    }

    void autoIncrementNumbersNewRowsAfterFixedOnes()
    {
        QFETCH(QString, primary);
        TableDef codes;
        codes.database = QStringLiteral("DBCustom");
        codes.name = QStringLiteral("ImportDefinition");
        codes.columns = {Engine::columnDef(QStringLiteral("Code"), FieldType::AutoInc), Engine::columnDef(QStringLiteral("Description"), FieldType::String, 40)};
        codes.indexes = {{QString(), {primary}, IndexOption::Primary}};
        m_db->ensureTable(codes);
        Table table;
        openStaff(table, QStringLiteral("ImportDefinition"));
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setValue(10); // set-up writes fixed codes
        table.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("fixed"));
        table.post();
        table.append();
        // Code is not set here, so it has to be numbered. The next number follows the fixed 10
        // above, which gives 11 and not 1.
        table.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("numbered"));
        table.post();
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 11);
    }

    // Many rows: read in pages, in order, both ways, with counts and row numbers from SQL.
    void walksLargeTablesPageByPage()
    {
        const int rows = 3000;
        // One transaction around the inserts saves a commit for each of the 3000 rows.
        m_db->startTransaction();
        const QString insert = QStringLiteral("INSERT INTO %1 (\"Code\", \"Surname\", \"Department\") VALUES (?, ?, ?)")
                                   .arg(quoteName(m_db->schemaName(), QStringLiteral("Staff")));
        // Codes run from 100 to 3099, clear of the seeded ones. A code divisible by 7 gets no
        // surname and the others share fifty names, N00 to N49, so many rows are equal in the
        // index order and a page can end in the middle of a group.
        for (int i = 100; i < 100 + rows; ++i)
            runSql(m_db->connection(), insert, {i, (i % 7) ? QVariant(QStringLiteral("N%1").arg(i % 50, 2, 10, QLatin1Char('0'))) : QVariant(),
                                                QStringLiteral("D%1").arg(i % 3)});
        m_db->commit();

        Table table;
        table.setIndexName(QStringLiteral("idxSurname"));
        openStaff(table);
        QCOMPARE(table.recordCount(), rows + 6);
        int seen = 0;
        QString previous;
        QSet<qint64> codes;
        for (table.first(); !table.eof(); table.next()) {
            // Compared in lower case, as the index orders them. A null reads as empty text, which
            // sorts first here as it does in the index.
            const QString surname = table.fieldByName(QStringLiteral("Surname"))->asString().toLower();
            QVERIFY2(previous <= surname, qPrintable(previous + QLatin1String(" > ") + surname));
            previous = surname;
            codes.insert(table.fieldByName(QStringLiteral("Code"))->asInteger());
            ++seen;
        }
        QCOMPARE(seen, rows + 6);
        // The loop count alone could hide one row seen twice and another missed. As many different
        // codes as rows rules that out.
        QCOMPARE(codes.size(), rows + 6);
        int back = 0;
        for (table.last(); !table.bof(); table.prior())
            ++back;
        QCOMPARE(back, rows + 6);
        // Jumps into the middle without walking there, and the row number has to agree.
        table.setRecNo(2000);
        QCOMPARE(table.recNo(), 2000);
        // The ends are written in different case and take in every row named N10 or N11. The count
        // is then compared with a walk over the same range.
        table.setRange({QStringLiteral("n10")}, {QStringLiteral("N11")});
        QCOMPARE(table.recordCount(), walk(table).size());
        QVERIFY(table.recordCount() > 0);
    }

    // The cursor reads its rows in windows of 64: a filter whose rows fit in the first window is
    // counted and listed from it, a larger one by the back end; both must agree with a walk.
    void countsAndListsAroundTheFirstWindow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        // 63, 64 and 65 rows lie just below, at and just above the window size, where the way of
        // counting changes.
        QTest::newRow("one short of a window") << 63;
        QTest::newRow("a whole window") << 64;
        QTest::newRow("one past a window") << 65;
        QTest::newRow("two windows and more") << 130;
    }

    void countsAndListsAroundTheFirstWindow()
    {
        QFETCH(int, rows);
        // The added rows have codes from 1000 on and department W, which no seeded row has, so the
        // filter for W shows exactly the number asked for.
        m_db->startTransaction();
        const QString insert = QStringLiteral("INSERT INTO %1 (\"Code\", \"Surname\", \"Department\") VALUES (?, ?, ?)")
                                   .arg(quoteName(m_db->schemaName(), QStringLiteral("Staff")));
        for (int i = 0; i < rows; ++i)
            runSql(m_db->connection(), insert, {1000 + i, QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("W")});
        m_db->commit();

        Table table;
        openStaff(table);
        // A different filter with two rows comes first, so a count or window kept from it would
        // show up as a wrong number below.
        table.setFilter(QStringLiteral("Department = 'HR'"));
        table.setFiltered(true);
        QCOMPARE(table.recordCount(), 2);
        table.setFilter(QStringLiteral("Department = 'W'"));
        QCOMPARE(table.recordCount(), rows);
        QCOMPARE(table.eof(), rows == 0);

        // More rows are asked for than there are, and the list has to end with the last one.
        const QList<RowValues> listed = table.rowsAt(1, rows + 5);
        QCOMPARE(listed.size(), rows);
        const int code = table.fieldByName(QStringLiteral("Code"))->index();
        for (int i = 0; i < listed.size(); ++i)
            QCOMPARE(listed.at(i).values.at(code).toInt(), 1000 + i);
        // From the last row on there is one row left to give, even though three are asked for.
        QCOMPARE(table.rowsAt(rows, 3).size(), rows > 0 ? 1 : 0);
        // A start just past the end gives an empty list and no error.
        QVERIFY(table.rowsAt(rows + 1, 1).isEmpty());
        if (rows > 0)
            QCOMPARE(table.rowsAt(rows, 1).first().values.at(code).toInt(), 1000 + rows - 1);
        QCOMPARE(walk(table).size(), rows);

        // From the last row, and after a row of the filter is written.
        table.last();
        QCOMPARE(table.recordCount(), rows);
        // The row is written while the filter for HR hides it. When the filter for W is set again
        // its earlier count is out of date, and the new row has to be in both the count and the
        // list.
        table.setFilter(QStringLiteral("Department = 'HR'"));
        appendPerson(table, {999, "Wood", "W", {}});
        table.setFilter(QStringLiteral("Department = 'W'"));
        QCOMPARE(table.recordCount(), rows + 1);
        QCOMPARE(table.rowsAt(1, rows + 5).size(), rows + 1);
    }

    // Cursors opened again run the statements the closed ones let go: rows written in between
    // show, and two cursors of one table at once each walk with their own.
    void cursorsOpenedAgainReadAfresh()
    {
        Table first;
        openStaff(first);
        QCOMPARE(walk(first).first(), QStringLiteral("Smith"));
        first.close();
        // Changed by plain SQL while the first cursor is closed, so any row it had read before is
        // now out of date.
        runSql(m_db->connection(), QStringLiteral("UPDATE %1 SET \"Surname\" = 'Smyth' WHERE \"Code\" = 1")
                                       .arg(quoteName(m_db->schemaName(), QStringLiteral("Staff"))));
        Table second, third;
        openStaff(second);
        openStaff(third);
        second.next();
        // The third cursor walks to its end while the second stands on row 2. The checks that
        // follow show that the second neither moved nor lost its next row. The empty text at the
        // end is the null surname.
        QCOMPARE(walk(third), QStringList({"Smyth", "adams", "Brown", "Clark", "Davis", ""}));
        QCOMPARE(second.fieldByName(QStringLiteral("Code"))->asInteger(), 2);
        second.next();
        QCOMPARE(second.fieldByName(QStringLiteral("Code"))->asInteger(), 3);
        first.open();
        QCOMPARE(walk(first).first(), QStringLiteral("Smyth"));
    }

    // The texts a strip of tabs sets again are parsed and rendered once while the cursor stays
    // open; what they mean follows the case rule in force and the fields of this opening.
    void filterSetAgainMeansWhatItMeansNow()
    {
        Table table;
        openStaff(table);
        table.setFiltered(true);
        // Written in capitals, so it matches Smith only while case is ignored.
        const QString smith = QStringLiteral("Surname = 'SMITH'");
        const QString hr = QStringLiteral("Department = 'HR'");
        table.setFilter(smith);
        QCOMPARE(table.recordCount(), 0);
        // The case rule is changed while another text is in force. When the first text is set
        // again, a result kept under the old rule would give no row instead of row 1.
        table.setFilter(hr);
        table.setFilterCaseInsensitive(true);
        table.setFilter(smith);
        QCOMPARE(walk(table, QStringLiteral("Code")), QStringList{"1"});
        table.setFilter(hr);
        // The same in the other direction: the match found without regard to case must not be used
        // again.
        table.setFilterCaseInsensitive(false);
        table.setFilter(smith);
        QCOMPARE(table.recordCount(), 0);

        // Reopened with the department worked out instead of read and without the start: the same
        // texts are judged on the calculated value, in memory, and refused.
        const QString started = QStringLiteral("Start > '2020-01-01'");
        table.setFilter(started);
        // Rows 1, 3 and 5 started after that day. The null start of row 6 doesn't pass the
        // comparison.
        QCOMPARE(table.recordCount(), 3);
        table.setFilter(hr);
        QCOMPARE(table.recordCount(), 2);
        table.close();
        // The filter is cleared before the fields change, so that the opening below does not
        // depend on it.
        table.setFilter(QString());
        // Naming the fields here limits the cursor to them, and Start is left out on purpose.
        for (const QString &name : {QStringLiteral("Code"), QStringLiteral("Surname")})
            table.addField(name, name == QLatin1String("Code") ? FieldType::Integer : FieldType::String, 30);
        // This field has the name of a stored column but is calculated, so the filter has to judge
        // the calculated value.
        table.addField(QStringLiteral("Department"), FieldType::String, 10, FieldKind::Calculated);
        table.onCalcFields = [](DataSet &dataSet) {
            const bool even = dataSet.fieldByName(QStringLiteral("Code"))->asInteger() % 2 == 0;
            dataSet.fieldByName(QStringLiteral("Department"))->setAsString(even ? QStringLiteral("HR") : QStringLiteral("IT"));
        };
        table.open();
        table.setFilter(hr);
        // By the stored column HR would be rows 1 and 3. The calculated one gives it to the even
        // codes.
        QCOMPARE(walk(table, QStringLiteral("Code")), QStringList({"2", "4", "6"}));
        QVERIFY_THROWS_EXCEPTION(FilterError, table.setFilter(started)); // no such field now

        // A column the table gained since: a text that named no field before names one now.
        Table grades;
        openStaff(grades);
        grades.setFiltered(true);
        const QString graded = QStringLiteral("Grade = 3");
        QVERIFY_THROWS_EXCEPTION(FilterError, grades.setFilter(graded));
        grades.close();
        // The same table declared with one more column. ensureTable() adds the column to the
        // existing table and the rows stay, as the update and the walk below show.
        TableDef withGrade = staffDef();
        withGrade.columns << Engine::columnDef(QStringLiteral("Grade"), FieldType::Integer);
        m_db->ensureTable(withGrade);
        // Grade takes the value of Code, so the filter for 3 has to find row 3.
        runSql(m_db->connection(), QStringLiteral("UPDATE %1 SET \"Grade\" = \"Code\"").arg(quoteName(m_db->schemaName(), QStringLiteral("Staff"))));
        grades.open();
        grades.setFilter(graded);
        QCOMPARE(walk(grades, QStringLiteral("Code")), QStringList{"3"});
    }

    // A window read after a change takes over the rows of the one it drops: no value of an
    // earlier row stays behind (nulls where the last rows had values, long text and bytes), and
    // rows handed out before keep their own values.
    void windowsReadAfterAChangeHoldOnlyTheirOwnRows()
    {
        TableDef notes;
        notes.database = QStringLiteral("DBCustom");
        notes.name = QStringLiteral("Notes");
        notes.columns = {Engine::columnDef(QStringLiteral("Code"), FieldType::Integer),
                         Engine::columnDef(QStringLiteral("Kind"), FieldType::String, 5),
                         Engine::columnDef(QStringLiteral("Label"), FieldType::String, 20),
                         Engine::columnDef(QStringLiteral("Amount"), FieldType::Float),
                         Engine::columnDef(QStringLiteral("Fee"), FieldType::Currency),
                         Engine::columnDef(QStringLiteral("Flag"), FieldType::Boolean),
                         Engine::columnDef(QStringLiteral("Seen"), FieldType::Date),
                         Engine::columnDef(QStringLiteral("Body"), FieldType::Memo),
                         Engine::columnDef(QStringLiteral("Picture"), FieldType::Blob)};
        notes.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
        m_db->ensureTable(notes);
        // 20,000 characters here and 15,000 bytes below, both long enough to make a shortened or
        // shared buffer visible. The code is added at the end of each, so that no two rows have
        // equal values.
        const QString body = QStringLiteral("\u00e9t\u00e9 ").repeated(5000);
        const QByteArray picture = QByteArray("\x00\xff\x10", 3).repeated(5000);
        // Odd rows have every value, even rows none.
        const auto expected = [&](int code) {
            const bool full = code % 2 == 1;
            const auto valueIf = [full](const QVariant &value) { return full ? value : QVariant(); };
            // Flag needs the rest by 4, since full rows have odd codes: row 1 gives true, 3 false
            // and 5 true. Multiplying by 1.5 and 0.25 gives numbers that are stored exactly.
            return QVariantList{code,
                                full ? QStringLiteral("full") : QStringLiteral("empty"),
                                valueIf(QStringLiteral("L%1").arg(code)),
                                valueIf(code * 1.5),
                                valueIf(code * 0.25),
                                valueIf(code % 4 == 1),
                                valueIf(QDate(2024, 1, 1).addDays(code)),
                                valueIf(body + QString::number(code)),
                                valueIf(picture + QByteArray::number(code))};
        };
        Table table;
        openStaff(table, QStringLiteral("Notes"));
        m_db->startTransaction();
        for (int code = 1; code <= 150; ++code) {
            table.append();
            const QVariantList values = expected(code);
            for (int i = 0; i < values.size(); ++i) {
                // A null is left unset, so the even rows really store nulls and not empty values.
                if (!values.at(i).isNull())
                    table.field(i)->setValue(values.at(i));
            }
            table.post();
        }
        m_db->commit();
        // Asks for 200 rows where 150 exist, so the list is as long as the filter allows.
        const auto rowsShown = [&table] {
            QList<QVariantList> rows;
            for (const RowValues &row : table.rowsAt(1, 200))
                rows << row.values;
            return rows;
        };
        const auto rowsOf = [&](const QList<int> &codes) {
            QList<QVariantList> rows;
            for (int code : codes)
                rows << expected(code);
            return rows;
        };
        // Each list has 75 codes, more than one window of 64, so each filter needs more than one
        // read.
        QList<int> full, empty;
        for (int code = 1; code <= 150; ++code)
            (code % 2 == 1 ? full : empty) << code;

        table.setFiltered(true);
        table.setFilter(QStringLiteral("Kind = 'full'"));
        QCOMPARE(rowsShown(), rowsOf(full));
        // These rows are kept while the windows behind them are read again. The third of them is
        // code 5 and must still have its long values after the filter for empty rows has run.
        const QList<RowValues> handedOut = table.rowsAt(1, 3);
        table.setFilter(QStringLiteral("Kind = 'empty'"));
        QCOMPARE(rowsShown(), rowsOf(empty));
        QCOMPARE(handedOut.at(2).values, expected(5));
        // A short result that mixes both kinds follows a long one, and then the long one returns.
        table.setFilter(QStringLiteral("Code > 146"));
        QCOMPARE(rowsShown(), rowsOf({147, 148, 149, 150}));
        table.setFilter(QStringLiteral("Kind = 'full'"));
        QCOMPARE(rowsShown(), rowsOf(full));

        // Rows written since show at the next change, and a refresh reads them afresh.
        runSql(m_db->connection(), QStringLiteral("UPDATE %1 SET \"Label\" = NULL, \"Body\" = 'short' WHERE \"Code\" = 3")
                                       .arg(quoteName(m_db->schemaName(), QStringLiteral("Notes"))));
        QVariantList three = expected(3);
        three[2] = QVariant();
        three[7] = QStringLiteral("short");
        // Changing the filter away and back makes the cursor read the rows again without a
        // refresh.
        table.setFilter(QStringLiteral("Kind = 'empty'"));
        table.setFilter(QStringLiteral("Kind = 'full'"));
        QCOMPARE(rowsShown().at(1), three);
        table.refresh();
        QList<QVariantList> refreshed = rowsOf(full);
        refreshed[1] = three;
        QCOMPARE(rowsShown(), refreshed);
        // The filter change put the cursor on the first full row, and listing rows does not move
        // it. Its own long text is checked as well.
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 1);
        QCOMPARE(table.fieldByName(QStringLiteral("Body"))->value(), expected(1).at(7));

        // Rows listed far from the cursor, then near it: the record it stands on keeps its values.
        table.setFilter(QStringLiteral("Kind = 'empty'"));
        table.setFilter(QStringLiteral("Kind = 'full'"));
        // The full rows have the codes 1, 3, 5 and so on, so row 70 is 2 * 70 - 1 = 139. It lies
        // outside the first window of 64, while row 3, code 5, lies inside it.
        QCOMPARE(table.rowsAt(70, 1).first().values, expected(139));
        QCOMPARE(table.rowsAt(3, 1).first().values, expected(5));
        // Reading rows elsewhere must not replace the values of the current record.
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 1);
        QCOMPARE(table.fieldByName(QStringLiteral("Label"))->value(), expected(1).at(2));
    }

    // A walk that edits and posts each row of several windows: each row once, in order, edited
    // from what is stored when it is locked. An edit that moves its row in the order takes the
    // cursor with it, and one that takes its row out of the filter leaves the cursor on the next
    // row (which the walk's next() then steps over), as a fresh read of the rows would.
    void walkThatEditsEveryRowVisitsEachOnce_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("change"); // besides Notes, which every edit appends "|" to
        QTest::addColumn<QString>("meanwhile"); // who changes row 1020's Notes while the walk is at 1010
        QTest::addColumn<QList<int>>("visited"); // offsets of the codes from 1000
        const QList<int> all = offsets(0, 149);
        QTest::newRow("a plain field") << "" << "Department = 'W'" << "" << "" << all;
        // An "x" at the end of each surname keeps the order: S000x still sorts before S001.
        QTest::newRow("the index field, order kept") << "idxSurname" << "Department = 'W'" << "surname" << "" << all;
        // Row 10 is renamed to S020x, which sorts between S020 and S021. The cursor goes there
        // with it, so the walk continues at 21 and the rows 11 to 20 are not visited.
        QTest::newRow("the index field, a row moved ahead")
            << "idxSurname" << "Department = 'W'" << "move 10 past 20" << "" << offsets(0, 10) + offsets(21, 149);
        QTest::newRow("a filter field, the row still shows")
            << "" << "(Department = 'W') or (Department = 'V')" << "department" << "" << all;
        // When row 0 leaves the filter the cursor moves to row 1, and the walk's next() goes on to
        // 2. So just the even rows are edited.
        QList<int> even;
        for (int i = 0; i < 150; i += 2)
            even << i;
        QTest::newRow("a filter field, the row leaves") << "" << "Department = 'W'" << "department" << "" << even;
        QTest::newRow("another cursor changed a row ahead") << "" << "Department = 'W'" << "" << "cursor" << all;
        QTest::newRow("another program changed a row ahead") << "" << "Department = 'W'" << "" << "program" << all;
    }

    // Adds 150 rows, walks them while editing each one reached, and in two cases lets another
    // cursor change a row ahead. A fresh cursor then checks what was stored in the visited rows
    // and in the others.
    void walkThatEditsEveryRowVisitsEachOnce()
    {
        QFETCH(QString, index);
        QFETCH(QString, filter);
        QFETCH(QString, change);
        QFETCH(QString, meanwhile);
        QFETCH(QList<int>, visited);
        m_db->startTransaction();
        const QString insert = QStringLiteral("INSERT INTO %1 (\"Code\", \"Surname\", \"Department\") VALUES (?, ?, ?)")
                                   .arg(quoteName(m_db->schemaName(), QStringLiteral("Staff")));
        for (int i = 0; i < 150; ++i)
            runSql(m_db->connection(), insert, {1000 + i, QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("W")});
        m_db->commit();

        // Declared before the cursor that uses its database, because local variables are destroyed
        // in reverse order and the cursor has to go first.
        std::unique_ptr<Session> program;
        Table other;
        if (meanwhile == QLatin1String("program")) {
            program = m_data->newSession(QStringLiteral("sesProgram"));
            other.setDatabase(program->addDatabase(QStringLiteral("DBCustom"), m_data->folder()));
            other.setTableName(QStringLiteral("Staff"));
            other.open();
        } else if (meanwhile == QLatin1String("cursor")) {
            openStaff(other);
        }
        Table table;
        table.setIndexName(index);
        table.setFilter(filter);
        table.setFiltered(true);
        openStaff(table);
        // The pointers are taken once and give the values of whichever row the cursor is on.
        Field *code = table.fieldByName(QStringLiteral("Code"));
        Field *surname = table.fieldByName(QStringLiteral("Surname"));
        Field *notes = table.fieldByName(QStringLiteral("Notes"));
        QList<int> seen;
        for (table.first(); !table.eof(); table.next()) {
            const int at = int(code->asInteger()) - 1000;
            seen << at;
            // The other cursor is open only in the cases that have one. Row 1020 lies within 64
            // rows of the start, so the walking cursor may already have read it when it is changed
            // here.
            if (at == 10 && other.isActive()) {
                QVERIFY(other.locate(QStringLiteral("Code"), 1020));
                other.edit();
                other.fieldByName(QStringLiteral("Notes"))->setValue(QStringLiteral("other"));
                other.post();
            }
            // edit() comes before the notes are read, since it brings in the stored values. For
            // row 20 the result is then "other|". Adding to a value read earlier would lose the
            // other text.
            table.edit();
            notes->setValue(notes->asString() + QLatin1Char('|'));
            if (change == QLatin1String("surname"))
                surname->setValue(surname->asString() + QLatin1Char('x'));
            else if (change == QLatin1String("department"))
                table.fieldByName(QStringLiteral("Department"))->setValue(QStringLiteral("V"));
            else if (change == QLatin1String("move 10 past 20") && at == 10)
                surname->setValue(QStringLiteral("S020x"));
            table.post();
            // The cursor stands on the row it posted, or on the next when the row left the filter.
            const bool left = change == QLatin1String("department") && !filter.contains(QLatin1Char('V'));
            // A row that was moved in the order still has its own code, so this holds for the
            // renamed row 10 as well.
            QCOMPARE(code->asInteger(), 1000 + at + (left ? 1 : 0));
        }
        QCOMPARE(seen, visited);

        // The range leaves out the six seeded rows, so the count is that of the added ones.
        Table stored;
        stored.setRange({1000}, {1149});
        openStaff(stored);
        QCOMPARE(stored.recordCount(), 150);
        for (stored.first(); !stored.eof(); stored.next()) {
            const int at = int(stored.fieldByName(QStringLiteral("Code"))->asInteger()) - 1000;
            const bool edited = visited.contains(at);
            // Row 20 carries the other cursor's text where there was one, and a row the walk
            // visited carries one bar: a second bar would mean that it was edited twice.
            const QString expected = (meanwhile.isEmpty() || at != 20 ? QString() : QStringLiteral("other")) + (edited ? QStringLiteral("|") : QString());
            QCOMPARE(stored.fieldByName(QStringLiteral("Notes"))->asString(), expected);
            // Builds the surname the row was given at first, padded to three digits: 7 gives S007.
            QString name = QStringLiteral("S%1").arg(at, 3, 10, QLatin1Char('0'));
            if (change == QLatin1String("surname"))
                name += QLatin1Char('x');
            else if (change == QLatin1String("move 10 past 20") && at == 10)
                name = QStringLiteral("S020x");
            QCOMPARE(stored.fieldByName(QStringLiteral("Surname"))->asString(), name);
            const bool moved = change == QLatin1String("department") && edited;
            QCOMPARE(stored.fieldByName(QStringLiteral("Department"))->asString(), moved ? QStringLiteral("V") : QStringLiteral("W"));
        }
    }

    // Deleting rows of several windows while walking: the cursor lands on the next row each time,
    // and counts and lists agree with what is left.
    void deletesWhileWalkingAcrossWindows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("no filter") << QString();
        // Codes 1000 to 1039 are 40 rows, which fit in one window of 64.
        QTest::newRow("a filter that fits a window") << "(Department = 'W') and (Code < 1040)";
        QTest::newRow("a filter over several windows") << "Department = 'W'";
    }

    // Deletes the rows with even codes and steps over the odd ones, checking the count after each
    // deletion. The rows kept are then compared with a walk, a count and a narrow read.
    void deletesWhileWalkingAcrossWindows()
    {
        QFETCH(QString, filter);
        m_db->startTransaction();
        const QString insert = QStringLiteral("INSERT INTO %1 (\"Code\", \"Department\") VALUES (?, ?)")
                                   .arg(quoteName(m_db->schemaName(), QStringLiteral("Staff")));
        for (int i = 0; i < 150; ++i)
            runSql(m_db->connection(), insert, {1000 + i, QStringLiteral("W")});
        m_db->commit();
        Table table;
        table.setFilter(filter);
        table.setFiltered(!filter.isEmpty());
        openStaff(table);
        Field *code = table.fieldByName(QStringLiteral("Code"));
        // 156 rows without a filter, the seeded six included, then 40 and 150 for the two filters.
        int left = table.recordCount();
        QList<int> kept;
        // The loop header has no step, because a deletion already moves the cursor to the next
        // row. A next() after it would skip one.
        for (table.first(); !table.eof();) {
            const int at = int(code->asInteger());
            if (at % 2 == 0) {
                table.deleteRecord();
                --left;
                QCOMPARE(table.recordCount(), left);
                // At the end there is no next row whose code could be compared.
                if (!table.eof())
                    QVERIFY(code->asInteger() > at);
            } else {
                kept << at;
                table.next();
            }
        }
        QCOMPARE(walk(table, QStringLiteral("Code")).size(), kept.size());
        QCOMPARE(table.recordCount(), kept.size());
        const QList<QVariantList> codes = table.columnValues({code});
        QCOMPARE(codes.size(), kept.size());
        // The codes are compared one by one, so a list of the right length with a wrong row in it
        // is noticed.
        for (int i = 0; i < kept.size(); ++i)
            QCOMPARE(codes.at(i).first().toInt(), kept.at(i));
    }

    // Two sessions compete for one row. A record is locked from edit() until post(), cancel() or
    // close(), and a deletion needs the lock too.
    void editLocksTheRecordForOtherPrograms()
    {
        std::unique_ptr<Session> program = m_data->newSession(QStringLiteral("sesProgram"));
        // One retry and a short wait, so the expected conflicts are reported quickly.
        program->setLockRetryCount(1);
        program->setLockWaitTime(5);
        Database *theirs = program->addDatabase(QStringLiteral("DBCustom"), m_data->folder());
        Table mine, other;
        openStaff(mine);
        other.setDatabase(theirs);
        other.setTableName(QStringLiteral("Staff"));
        other.open();
        int editErrors = 0;
        // Called when edit() can't begin. Fail passes the error on to the caller as an exception.
        // A failed check inside this function leaves the function only, not the test.
        other.onEditError = [&](DataSet &, const EngineError &error, DataAction &action) {
            ++editErrors;
            QVERIFY(dynamic_cast<const LockConflict *>(&error));
            action = DataAction::Fail;
        };

        // Both cursors were just opened and stand on the same first row, so the other's edit()
        // meets this lock.
        mine.edit();
        QVERIFY_THROWS_EXCEPTION(LockConflict, other.edit());
        // The retry happens before the handler is asked, so it is called once for the whole
        // attempt.
        QCOMPARE(editErrors, 1);
        QVERIFY(!other.isEditing());
        QVERIFY_THROWS_EXCEPTION(LockConflict, other.deleteRecord());
        other.next();
        other.edit(); // another row is free
        other.cancel();
        // Back to the row that is still locked, for the second half of the test.
        other.first();

        mine.fieldByName(QStringLiteral("Surname"))->setValue(QStringLiteral("Smythe"));
        mine.post(); // releases
        other.edit();
        QCOMPARE(other.fieldByName(QStringLiteral("Surname"))->asString(), QStringLiteral("Smythe")); // read afresh
        // The roles are now exchanged: the other session holds the lock that the first had
        // released.
        QVERIFY_THROWS_EXCEPTION(LockConflict, mine.edit());
        other.fieldByName(QStringLiteral("Department"))->setValue(QStringLiteral("FIN"));
        other.post(); // writes while the first program's update is done with the file; releases
        mine.refresh();
        QCOMPARE(mine.fieldByName(QStringLiteral("Department"))->asString(), QStringLiteral("FIN"));
        mine.edit();
        // The edit is neither posted nor cancelled, and closing alone has to give the lock back.
        mine.close(); // releases
        other.edit();
        other.cancel();
    }

    // The handler decides how a conflict ends: Retry tries the lock again and Abort gives up with
    // an exception of its own.
    void lockConflictCanBeRetriedOrAborted()
    {
        Table mine, other;
        openStaff(mine);
        openStaff(other); // a second cursor meets the lock as another program would
        // No automatic retries, so the conflict goes straight to the handler, which does the
        // retrying here.
        m_data->session().setLockRetryCount(0);
        mine.edit();
        int calls = 0;
        other.onEditError = [&](DataSet &, const EngineError &, DataAction &action) {
            // The first call frees the row and asks for a retry. Later calls would leave the
            // action as they got it, so a retry that failed could not repeat without end.
            if (++calls == 1) {
                mine.cancel(); // the holder lets go; the retry then succeeds
                action = DataAction::Retry;
            }
        };
        other.edit();
        QVERIFY(other.isEditing());
        other.cancel();
        // The lock is taken again for the second case, since the handler had cancelled the first
        // one.
        mine.edit();
        other.onEditError = [](DataSet &, const EngineError &, DataAction &action) { action = DataAction::Abort; };
        // The exception is Abort and not LockConflict, so a caller can tell a choice to stop from
        // an error.
        QVERIFY_THROWS_EXCEPTION(Abort, other.edit());
    }

    // Work tables of the session's memory database open as tables too.
    void opensTablesOfTheMemoryDatabase()
    {
        DatabaseSql::run(*m_db, QStringLiteral("CREATE TABLE MEMORY memTables (TableName CHAR(60), TableAlias CHAR(60));"
                                               "INSERT INTO MEMORY memTables VALUES ('Staff', 'Employees')"),
                         {}, false);
        Table table;
        table.setSessionName(QStringLiteral("sesDBCustom"));
        // "Memory" names the session's own memory database, and the cursor finds it by name like a
        // stored one.
        table.setDatabaseName(QStringLiteral("Memory"));
        table.setTableName(QStringLiteral("MEMTABLES.DAT"));
        QVERIFY(table.exists());
        table.open();
        QCOMPARE(table.recordCount(), 1);
        table.append();
        table.fieldByName(QStringLiteral("TableName"))->setValue(QStringLiteral("Leave"));
        table.fieldByName(QStringLiteral("TableAlias"))->setValue(QStringLiteral("Absences"));
        table.post();
        QVERIFY(table.locate(QStringLiteral("TableAlias"), QStringLiteral("employees"), LocateOption::CaseInsensitive));
        // The table was created without any key, and its rows still have to be found and edited.
        table.edit();
        table.fieldByName(QStringLiteral("TableAlias"))->setValue(QStringLiteral("People"));
        table.post();
        // Counted by SQL and not by the cursor, which shows that both work on the same table.
        const SqlRunResult result = DatabaseSql::run(*m_db, QStringLiteral("SELECT COUNT(*) FROM MEMORY memTables WHERE TableAlias = 'People'"), {}, true);
        QCOMPARE(result.rows.value(0).value(0).toInt(), 1);

        Table missing;
        missing.setSessionName(QStringLiteral("sesDBCustom"));
        missing.setDatabaseName(QStringLiteral("Memory"));
        missing.setTableName(QStringLiteral("memNothing"));
        QVERIFY(!missing.exists());
        QVERIFY_THROWS_EXCEPTION(NotFound, missing.open());
    }

    void createsWorkTablesFromTheirDeclaration()
    {
        // The declaration has neither a database nor a table name. Both come from the cursor that
        // creates the table.
        TableDef bodyParts;
        bodyParts.columns = {Engine::columnDef(QStringLiteral("Code"), FieldType::AutoInc), Engine::columnDef(QStringLiteral("Description"), FieldType::String, 40)};
        bodyParts.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary},
                             {QStringLiteral("idxDescription"), {QStringLiteral("Description")}, IndexOption::CaseInsensitive}};
        Table table;
        table.setSessionName(QStringLiteral("sesDBCustom"));
        table.setDatabaseName(QStringLiteral("Memory"));
        table.setTableName(QStringLiteral("BodyParts.DAT"));
        QVERIFY(!table.exists());
        table.createTable(bodyParts);
        // A second call for a table that already exists does nothing and is no error.
        table.createTable(bodyParts); // made once
        QVERIFY(table.exists());
        // The index can be used at once, so createTable() has to have made it along with the
        // table.
        table.setIndexName(QStringLiteral("idxDescription"));
        table.open();
        // Code is left out because it numbers itself. The parts are appended out of order, so the
        // sorted walk below depends on the index.
        for (const char *part : {"knee", "Ankle", "elbow"}) {
            table.append();
            table.fieldByName(QStringLiteral("Description"))->setValue(QString::fromLatin1(part));
            table.post();
        }
        QCOMPARE(walk(table, QStringLiteral("Description")), QStringList({"Ankle", "elbow", "knee"}));
        QVERIFY(!m_db->tableExists(QStringLiteral("BodyParts"))); // not among the stored tables
    }

    // The error comes when the value is set, before any post, so the wrong text doesn't reach the
    // database. The start of row 1 has to be the seeded one afterwards.
    void valueThatDoesNotConvertWritesNothing()
    {
        Table table;
        openStaff(table);
        table.edit();
        QVERIFY_THROWS_EXCEPTION(ConversionError, table.fieldByName(QStringLiteral("Start"))->setAsString(QStringLiteral("not a date")));
        table.cancel();
        table.refresh();
        QCOMPARE(table.fieldByName(QStringLiteral("Start"))->asDate(), QDate(2020, 1, 6));
    }

    // Rows appended many at once store what an append, set and post of each stores: the values
    // converted by their fields, empty text as null; the cursor stays until it refreshes.
    void appendedRowsStoreWhatPostsStore()
    {
        const QStringList names{QStringLiteral("Code"), QStringLiteral("Surname"), QStringLiteral("Department"),
                                QStringLiteral("Start"), QStringLiteral("Salary"), QStringLiteral("Active")};
        // All the values are text, in the order of the names, so the fields have to convert them.
        // The empty code at the front is replaced by 7 for the posted row and by 8 for the bulk
        // one.
        const QVariantList values{QString(), QStringLiteral("Evans"), QString(), QStringLiteral("2023-02-01"),
                                  QStringLiteral("12.34567"), QStringLiteral("t")};
        Table posted;
        openStaff(posted);
        posted.append();
        for (qsizetype i = 0; i < names.size(); ++i)
            posted.fieldByName(names.at(i))->setValue(i == 0 ? QVariant(7) : values.at(i));
        posted.post();

        Table table;
        openStaff(table);
        // Placed on row 3 so that a bulk append that moved the cursor would be noticed.
        QVERIFY(table.locate(QStringLiteral("Code"), 3));
        QVariantList bulk = values;
        bulk[0] = 8;
        table.appendRows(names, {bulk});
        QCOMPARE(table.fieldByName(QStringLiteral("Code"))->asInteger(), 3);
        table.refresh();
        // The six seeded rows, the posted 7 and the bulk 8.
        QCOMPARE(table.recordCount(), 8);
        QVERIFY(table.locate(QStringLiteral("Code"), 8));
        posted.refresh();
        QVERIFY(posted.locate(QStringLiteral("Code"), 7));
        // Code is skipped because it differs on purpose. The rest is compared with the posted row
        // instead of fixed values, so the rounding of 12.34567 has to agree in both ways of
        // writing.
        for (const QString &name : names.mid(1)) {
            const Field *mine = table.fieldByName(name), *theirs = posted.fieldByName(name);
            QCOMPARE(mine->isNull(), theirs->isNull());
            QCOMPARE(mine->value(), theirs->value());
        }
        QVERIFY(table.fieldByName(QStringLiteral("Department"))->isNull());
        QCOMPARE(table.fieldByName(QStringLiteral("Start"))->asDate(), QDate(2023, 2, 1));

        // A row a post would refuse is refused the same way.
        QVERIFY_THROWS_EXCEPTION(ValidationError, table.appendRows(names, {values}));
        // Code 2 belongs to a seeded row, so the key is taken.
        bulk[0] = 2;
        QVERIFY_THROWS_EXCEPTION(DuplicateKey, table.appendRows(names, {bulk}));
        // Neither of the refused calls may have left a row behind.
        table.refresh();
        QCOMPARE(table.recordCount(), 8);
    }

    // Rows written at once as their stored values read back as they were, of every kind of
    // column, text that needs escaping and nulls included.
    void storedRowsAppendedAtOnceReadBackUnchanged()
    {
        // No index is declared, so the walk below expects the rows in the order they were written.
        TableDef work;
        work.columns = {Engine::columnDef(QStringLiteral("Text"), FieldType::String, 40),
                        Engine::columnDef(QStringLiteral("Number"), FieldType::Integer),
                        Engine::columnDef(QStringLiteral("Amount"), FieldType::Float),
                        Engine::columnDef(QStringLiteral("Money"), FieldType::Currency),
                        Engine::columnDef(QStringLiteral("Flag"), FieldType::Boolean),
                        Engine::columnDef(QStringLiteral("Day"), FieldType::Date),
                        Engine::columnDef(QStringLiteral("Hour"), FieldType::Time),
                        Engine::columnDef(QStringLiteral("Moment"), FieldType::DateTime),
                        Engine::columnDef(QStringLiteral("Notes"), FieldType::Memo),
                        Engine::columnDef(QStringLiteral("Picture"), FieldType::Blob)};
        // The first row has characters that need escaping in text and bytes, the second has nulls
        // except for a false, which must not turn into a null, and the third has an empty text, a
        // zero amount, a negative exponent-sized number and midnight. Each list follows the order
        // of the columns above.
        const QList<QVariantList> rows = {
            {QStringLiteral("O'Brien \"the\" \\ one\t\u00e9\u4e2d"), 42, 0.1, 12.34, true, QDate(2024, 2, 29),
             QTime(23, 59, 58, 123), QDateTime(QDate(1999, 12, 31), QTime(8, 5, 6, 7)),
             QStringLiteral("two\r\nlines\u0001"), QByteArray("\x00\xff\"\\", 4)},
            {QVariant(), QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant()},
            {QStringLiteral(""), -7, -1.0e300, 0.0, QVariant(), QDate(1900, 1, 1), QTime(0, 0), QVariant(),
             QStringLiteral("[{\"a\":null}]"), QByteArray("x")}};
        Table table;
        table.setSessionName(QStringLiteral("sesDBCustom"));
        table.setDatabaseName(QStringLiteral("Memory"));
        table.setTableName(QStringLiteral("memBulk"));
        table.createTable(work);
        table.open();
        QStringList names;
        // as_const keeps the loop from detaching the shared list, which a range loop over a
        // non-const Qt container may do.
        for (const ColumnDef &column : std::as_const(work.columns))
            names << column.name;
        table.appendStoredRows(names, rows);
        // An empty list of rows is allowed and adds nothing, as the count below confirms.
        table.appendStoredRows(names, {});
        table.refresh();
        QCOMPARE(table.recordCount(), rows.size());
        int at = 0;
        // The row number advances together with the cursor, so row and expected values stay
        // paired.
        for (table.first(); !table.eof(); table.next(), ++at) {
            for (qsizetype c = 0; c < names.size(); ++c) {
                const Field *field = table.fieldByName(names.at(c));
                const QVariant expected = rows.at(at).at(c);
                // Empty text is stored as null, as a post stores it.
                const bool empty = expected.isNull() || (expected.typeId() == QMetaType::QString && expected.toString().isEmpty());
                QVERIFY2(field->isNull() == empty, qPrintable(names.at(c)));
                // Compared as variants, so the type that comes back matters as well as the value.
                // Nulls were settled by the check above.
                if (!empty)
                    QVERIFY2(field->value() == expected, qPrintable(names.at(c) + QLatin1String(": ") + field->asString()));
            }
        }
    }
};

// Runs the tests with a QCoreApplication and needs no display. The moc output is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TableTest)
#include "tst_table.moc"
