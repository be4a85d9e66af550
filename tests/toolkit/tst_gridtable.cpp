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
    std::unique_ptr<TestDatabase> m_data;
    Database *m_db = nullptr;

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesGridTable"));
        m_db = m_data->addDatabase(QStringLiteral("DBCustom"));
        m_db->ensureTable(listDef());
        QSqlDatabase connection = m_db->connection();
        QVERIFY(connection.transaction());
        QSqlQuery insert(connection);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO \"%1\".\"GridList\" (\"Code\", \"Surname\", \"Active\") VALUES (?, ?, ?)")
                                   .arg(m_db->schemaName())));
        for (int i = 1; i <= RowCount; ++i) {
            insert.addBindValue(i);
            insert.addBindValue(QStringLiteral("Surname %1").arg(i));
            insert.addBindValue(i % 2 == 0);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QVERIFY(connection.commit());
    }
    void cleanupTestCase() { m_data.reset(); }

    void firstScreenAndEndReadOnlyWhatIsShown()
    {
        CountingTable table;
        table.setDatabase(m_db);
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

    // A header click orders the table in SQL: the grid reads a page of the new order, not the table.
    void headerClickSortsInSql()
    {
        CountingTable table;
        table.setDatabase(m_db);
        table.setTableName(QStringLiteral("GridList"));
        table.open();
        Toolkit::DataSource source(&table);
        Toolkit::DataGrid grid;
        grid.setDataSource(&source);
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView *header = grid.view()->horizontalHeader();
        const auto click = [&](int column, Qt::KeyboardModifiers modifiers = {}) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
            grid.view()->viewport()->repaint();
        };
        table.reads = 0;
        click(1);
        click(1); // Surname, descending
        QCOMPARE(table.indexFields(), QStringList{"Surname"});
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("Surname 9999"));
        QCOMPARE(grid.model()->index(1, 1).data().toString(), QString("Surname 9998"));
        click(2);
        click(0, Qt::ShiftModifier);
        click(0, Qt::ShiftModifier); // Active, then Code descending
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QString::number(RowCount - 1));
        QCOMPARE(grid.model()->index(1, 0).data().toString(), QString::number(RowCount - 3));
        QVERIFY2(table.reads < 600, qPrintable(QString::number(table.reads)));
        QCOMPARE(header->sortIndicatorSection(), 2);
    }
};

QTEST_MAIN(TestGridTable)
#include "tst_gridtable.moc"
