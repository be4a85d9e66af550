#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace Engine;

namespace {

constexpr int RowCount = 20000;

// A table cursor that counts how often it reads rows from the database.
class CountingTable : public Table
{
public:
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
private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void firstScreenAndEndReadOnlyWhatIsShown()
    {
        TestDatabase data(QStringLiteral("sesGridTable"));
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(listDef());
        QSqlDatabase connection = db->connection();
        QVERIFY(connection.transaction());
        QSqlQuery insert(connection);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO \"%1\".\"GridList\" (\"Code\", \"Surname\", \"Active\") VALUES (?, ?, ?)")
                                   .arg(db->schemaName())));
        for (int i = 1; i <= RowCount; ++i) {
            insert.addBindValue(i);
            insert.addBindValue(QStringLiteral("Surname %1").arg(i));
            insert.addBindValue(i % 2 == 0);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QVERIFY(connection.commit());

        CountingTable table;
        table.setDatabase(db);
        table.setTableName(QStringLiteral("GridList"));
        table.open();
        int scrolls = 0;
        table.afterScroll = [&](DataSet &) { ++scrolls; };
        Toolkit::DataSource source(&table);
        Toolkit::DataGrid grid;
        grid.setDataSource(&source);
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.model()->rowCount(), RowCount);
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("Surname 1"));
        QVERIFY2(table.reads < 300, qPrintable(QString::number(table.reads)));

        grid.view()->scrollToBottom();
        grid.view()->viewport()->repaint();
        QCOMPARE(grid.model()->index(RowCount - 1, 1).data().toString(), QString("Surname 20000"));
        QVERIFY2(table.reads < 600, qPrintable(QString::number(table.reads)));
        QCOMPARE(table.recNo(), 1);
        QCOMPARE(scrolls, 0);

        // Clicking a row far down moves the cursor there, and the scroll event runs once.
        grid.view()->setCurrentIndex(grid.model()->index(RowCount - 2, 1));
        QCOMPARE(table.fieldValue("Code").toInt(), RowCount - 1);
        QCOMPARE(scrolls, 1);
    }
};

QTEST_MAIN(TestGridTable)
#include "tst_gridtable.moc"
