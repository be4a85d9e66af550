/*
 * Checks that a DataGrid over a large stored table stays on the cursor's true row and reads only a
 * small part of the table. initTestCase fills one table that the cases share, and cleanup puts its
 * rows back after each case. One test runs scripts of cursor steps and compares grid and cursor
 * with counts taken from the database in SQL. The other two count the fetches of a CountingTable
 * to limit what the first screen, a jump to the end and header sorts may cost.
 */
#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace Engine;

namespace {

// Codes run from 1 to RowCount, so at the start a row's code is also its place in Code order.
constexpr int RowCount = 20000;

// A table cursor that counts how often it reads rows from the database.
class CountingTable : public Table
{
public:
    // Counts fetch calls, including those that find no row. A case may set it back to zero to
    // measure only what follows.
    int reads = 0;

protected:
    bool backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row) override
    {
        ++reads;
        return Table::backendFetch(move, fromRowId, row);
    }
    bool backendFetchAt(int rowNumber, RowBuffer &row) override
    {
        ++reads;
        return Table::backendFetchAt(rowNumber, row);
    }
    bool backendFetchById(const QVariant &rowId, RowBuffer &row) override
    {
        ++reads;
        return Table::backendFetchById(rowId, row);
    }
};

// The primary index on Code gives the order that positionFollowsTheCursor relies on when it takes
// a row's place from a count of codes.
TableDef listDef()
{
    TableDef table;
    table.database = QStringLiteral("DBCustom");
    table.name = QStringLiteral("GridList");
    table.columns = {Engine::columnDef("Code", FieldType::Integer), Engine::columnDef("Surname", FieldType::String, 30),
                     Engine::columnDef("Active", FieldType::Boolean)};
    table.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
    return table;
}

} // namespace

// The grid over a stored table of 20,000 rows, on both back ends.
class TestGridTable : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Set by initTestCase from m_data. All the helpers below use it, so none can run earlier.
    Database *m_db = nullptr;

    // The list table opened and shown in the grid.
    bool showList(Table &table, Toolkit::DataSource &source, Toolkit::DataGrid &grid)
    {
        table.setDatabase(m_db);
        table.setTableName(QStringLiteral("GridList"));
        table.open();
        source.setDataSet(&table);
        grid.setDataSource(&source);
        grid.resize(600, 400);
        grid.show();
        return QTest::qWaitForWindowExposed(&grid);
    }

    // Both names are quoted because PostgreSQL folds unquoted names to lower case and would then
    // not find GridList.
    QString listTable() const { return QStringLiteral("\"%1\".\"GridList\"").arg(m_db->schemaName()); }
    void exec(const QString &sql)
    {
        QSqlQuery query(m_db->connection());
        if (!query.exec(sql))
            QFAIL(qPrintable(query.lastError().text()));
    }
    // A failed query ends the program here, since QFAIL expands to a bare return, which a function
    // returning int cannot hold. The condition must bring its own leading space and WHERE.
    int count(const QString &where)
    {
        QSqlQuery query(m_db->connection());
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(listTable()) + where) || !query.next())
            qFatal("%s", qPrintable(query.lastError().text()));
        return query.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesGridTable"));
        m_db = m_data->addDatabase(QStringLiteral("DBCustom"));
        m_db->ensureTable(listDef());
        QSqlDatabase connection = m_db->connection();
        // One transaction around all the inserts, as 20,000 separate commits would be slow.
        QVERIFY(connection.transaction());
        QSqlQuery insert(connection);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO \"%1\".\"GridList\" (\"Code\", \"Surname\", \"Active\") VALUES (?, ?, ?)")
                                   .arg(m_db->schemaName())));
        for (int i = 1; i <= RowCount; ++i) {
            insert.addBindValue(i);
            insert.addBindValue(QStringLiteral("Surname %1").arg(i));
            // Even codes are active, so the filter case sees 10,000 rows at first and code 400 is
            // its 200th.
            insert.addBindValue(i % 2 == 0);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QVERIFY(connection.commit());
    }
    void cleanupTestCase() { m_data.reset(); }

    // The list's rows as the cases leave them: the rows they added gone, those they took back.
    void cleanup()
    {
        exec(QStringLiteral("DELETE FROM %1 WHERE \"Code\" > %2").arg(listTable()).arg(RowCount));
        // The even codes that the scripts remove, so each goes back with Active true, as
        // initTestCase wrote it. Codes still present are left alone by the NOT EXISTS test.
        for (const int code : {2, 4000, 7000})
            exec(QStringLiteral("INSERT INTO %1 (\"Code\", \"Surname\", \"Active\") SELECT %2, 'Surname %2', %3 "
                                "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE \"Code\" = %2)")
                     .arg(listTable())
                     .arg(code)
                     .arg(m_db->backend() == Backend::SQLite ? QStringLiteral("1") : QStringLiteral("TRUE")));
    }

    void positionFollowsTheCursor_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("steps");
        // Steps: first, last, next, prior, go N (row number), find CODE, insert CODE, delete,
        // other CODE (another program adds a row), gone CODE (another program deletes one),
        // refresh, filter (the case's filter on), unfiltered.
        QTest::newRow("moves") << QString() << QStringList{"last", "prior", "prior", "first", "next", "go 10000", "next",
                                                           "prior", "find 15000", "next", "last", "next", "first", "prior"};
        // Code 7000 is appended but must show at place 7000, not at the end. The last two steps
        // take out row 1 and put it back, which matters because cleanup does not restore it.
        QTest::newRow("inserts and deletes")
            << QString() << QStringList{"find 7000", "delete", "prior", "insert 7000", "next", "last", "insert 20001",
                                        "prior", "next", "delete", "last", "first", "delete", "insert 1"};
        // Code 20003 is odd, so it is posted as inactive and falls outside the filter at once.
        // Grid and cursor must still agree on whichever row is current then.
        QTest::newRow("filter changes")
            << QStringLiteral("Active = True")
            << QStringList{"filter", "last", "prior", "insert 20002", "insert 20003", "find 4000", "delete", "next",
                           "unfiltered", "last", "filter", "go 200", "next"};
        // After the refresh there are 20,001 rows, two more and one fewer, and code 15000 has
        // moved up to place 14999 because code 2 is gone.
        QTest::newRow("another program's rows")
            << QString() << QStringList{"find 15000", "other 20005", "other 20006", "gone 2", "refresh", "next", "last",
                                        "prior", "first", "next"};
    }

    // The grid's current row and row count, and the cursor's record number and count, agree with
    // the row's true place after every step.
    void positionFollowsTheCursor()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, steps);
        Table table;
        Toolkit::DataSource source;
        Toolkit::DataGrid grid;
        QVERIFY(showList(table, source, grid));
        bool filtered = false;
        for (const QString &step : std::as_const(steps)) {
            // "go 10000" gives the verb "go" and the number 10000. A step without a number gives
            // 0, which its branch does not use.
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            const int number = step.section(QLatin1Char(' '), 1).toInt();
            if (verb == QLatin1String("first"))
                table.first();
            else if (verb == QLatin1String("last"))
                table.last();
            else if (verb == QLatin1String("next"))
                table.next();
            else if (verb == QLatin1String("prior"))
                table.prior();
            else if (verb == QLatin1String("go"))
                table.setRecNo(number);
            else if (verb == QLatin1String("find"))
                QVERIFY(table.locate(QStringLiteral("Code"), number));
            else if (verb == QLatin1String("delete"))
                table.deleteRecord();
            else if (verb == QLatin1String("refresh"))
                table.refresh();
            else if (verb == QLatin1String("insert")) {
                table.append();
                table.fieldByName(QStringLiteral("Code"))->setValue(number);
                table.fieldByName(QStringLiteral("Surname"))->setValue(QStringLiteral("Surname %1").arg(number));
                // The same even-number rule as in initTestCase, so inserted rows divide between
                // the filtered and unfiltered counts in the same way.
                table.fieldByName(QStringLiteral("Active"))->setValue(number % 2 == 0);
                table.post();
            } else if (verb == QLatin1String("other"))
                exec(QStringLiteral("INSERT INTO %1 (\"Code\", \"Surname\", \"Active\") VALUES (%2, 'Other', %3)")
                         .arg(listTable())
                         .arg(number)
                         .arg(m_db->backend() == Backend::SQLite ? QStringLiteral("1") : QStringLiteral("TRUE")));
            else if (verb == QLatin1String("gone"))
                exec(QStringLiteral("DELETE FROM %1 WHERE \"Code\" = %2").arg(listTable()).arg(number));
            else if (verb == QLatin1String("filter") || verb == QLatin1String("unfiltered")) {
                filtered = verb == QLatin1String("filter");
                // The text goes in before the switch, so the filter has its condition when it
                // turns on.
                table.setFilter(filtered ? filter : QString());
                table.setFiltered(filtered);
            }
            // Another program's rows show after a refresh only.
            if (verb == QLatin1String("other") || verb == QLatin1String("gone"))
                continue;
            // repaint() paints at once instead of queueing the work, so the grid has fetched its
            // visible rows before the checks.
            grid.view()->viewport()->repaint();
            // SQLite holds a Boolean as 1, while PostgreSQL does not compare a boolean with an
            // integer.
            const QString activeTrue = m_db->backend() == Backend::SQLite ? QStringLiteral("1") : QStringLiteral("TRUE");
            const QString condition = filtered ? QStringLiteral(" AND \"Active\" = ") + activeTrue : QString();
            const int code = table.fieldByName(QStringLiteral("Code"))->asInteger();
            // The row's place is worked out without the cursor: the number of rows, within the
            // filter if it is on, whose code is not above the current one.
            const int place = count(QStringLiteral(" WHERE \"Code\" <= %1").arg(code) + condition);
            const int rows = count(QStringLiteral(" WHERE 1 = 1") + condition);
            const QByteArray at = (step + QStringLiteral(" at code %1").arg(code)).toUtf8();
            QVERIFY2(!table.isEmpty(), at.constData());
            QCOMPARE(table.recNo(), place);
            QCOMPARE(table.recordCount(), rows);
            Toolkit::DataSetModel *model = grid.model();
            // Model rows count from 0 and record numbers from 1.
            QVERIFY2(model->currentRow() == place - 1, at.constData());
            QVERIFY2(model->rowCount() == rows, at.constData());
            // Reads the cell as well, since the right row number could still go with a stale row's
            // data.
            QCOMPARE(model->index(place - 1, 0).data().toInt(), code);
        }
    }

    void firstScreenAndEndReadOnlyWhatIsShown()
    {
        CountingTable table;
        table.setDatabase(m_db);
        table.setTableName(QStringLiteral("GridList"));
        table.open();
        int scrolls = 0;
        // Set after the table opens, so the count starts with showing the grid.
        table.afterScroll = [&](DataSet &) { ++scrolls; };
        Toolkit::DataSource source(&table);
        Toolkit::DataGrid grid;
        grid.setDataSource(&source);
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.model()->rowCount(), RowCount);
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("Surname 1"));
        // The limit is loose, but far below the 20,000 fetches that loading every row would take.
        QVERIFY2(table.reads < 300, qPrintable(QString::number(table.reads)));

        grid.view()->scrollToBottom();
        grid.view()->viewport()->repaint();
        QCOMPARE(grid.model()->index(RowCount - 1, 1).data().toString(), QString("Surname 20000"));
        // The counter was not set back, so this limit covers the first screen and the jump to the
        // end together.
        QVERIFY2(table.reads < 600, qPrintable(QString::number(table.reads)));
        // Scrolling the view leaves the cursor on record 1 and raises no scroll event, although
        // the grid has fetched rows far from it.
        QCOMPARE(table.recNo(), 1);
        QCOMPARE(scrolls, 0);

        // Clicking a row far down moves the cursor there, and the scroll event runs once.
        grid.view()->setCurrentIndex(grid.model()->index(RowCount - 2, 1));
        QCOMPARE(table.fieldValue("Code").toInt(), RowCount - 1);
        QCOMPARE(scrolls, 1);
    }

    // A header click orders the table in SQL: the grid reads a page of the new order, not the table.
    void headerClickSortsInSql()
    {
        CountingTable table;
        Toolkit::DataSource source;
        Toolkit::DataGrid grid;
        QVERIFY(showList(table, source, grid));
        QHeaderView *header = grid.view()->horizontalHeader();
        // Clicks the middle of a header section, in viewport coordinates, then repaints so that
        // the fetches for the new order fall within the count.
        const auto click = [&](int column, Qt::KeyboardModifiers modifiers = {}) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
            grid.view()->viewport()->repaint();
        };
        // Drops the fetches of the first display, so the limit below covers the five header clicks
        // only.
        table.reads = 0;
        click(1);
        click(1); // Surname, descending
        QCOMPARE(table.indexFields(), QStringList{"Surname"});
        // Surnames sort as text: "Surname 9999" comes before "Surname 20000" in descending order
        // because 9 is above 2.
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("Surname 9999"));
        QCOMPARE(grid.model()->index(1, 1).data().toString(), QString("Surname 9998"));
        click(2);
        click(0, Qt::ShiftModifier);
        click(0, Qt::ShiftModifier); // Active, then Code descending
        // Active ascending puts the inactive, odd codes first. Code descending then gives 19999
        // and 19997.
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QString::number(RowCount - 1));
        QCOMPARE(grid.model()->index(1, 0).data().toString(), QString::number(RowCount - 3));
        QVERIFY2(table.reads < 600, qPrintable(QString::number(table.reads)));
        // The indicator stays on Active, the first sort key, although Code was clicked last.
        QCOMPARE(header->sortIndicatorSection(), 2);
    }
};

QTEST_MAIN(TestGridTable)
#include "tst_gridtable.moc"
