// The first screen of a 20,000-row list and scrolling to its end: our grid over a Table beside a
// plain QSqlQueryModel in a QTableView on the same SQLite table, in one run.

#include "engine/Database.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"

#include <QApplication>
#include <QDate>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

constexpr int rowCount = 20000;

// The declared layout behind both sides: Fixture creates the table from it, and its column order
// must agree with the values bound there.
TableDef staffTable()
{
    TableDef table;
    table.database = QStringLiteral("DBCommon");
    table.name = QStringLiteral("BenchStaff");
    table.columns = {
        Engine::columnDef(QStringLiteral("Code"), FieldType::Integer),
        Engine::columnDef(QStringLiteral("Surname"), FieldType::String, 30),
        Engine::columnDef(QStringLiteral("FirstName"), FieldType::String, 30),
        Engine::columnDef(QStringLiteral("Start"), FieldType::Date),
        Engine::columnDef(QStringLiteral("Salary"), FieldType::Currency),
        Engine::columnDef(QStringLiteral("Active"), FieldType::Boolean),
    };
    table.columns[0].required = true;
    table.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary}};
    return table;
}

// The temporary folder is declared first and so removed last, after the session and its database
// are gone.
struct Fixture
{
    QTemporaryDir dir;
    Session session{QStringLiteral("sesBenchGrid")};
    Database *database = nullptr;
    QString quotedTable;

    Fixture()
    {
        database = session.addDatabase(QStringLiteral("DBCommon"), dir.path());
        database->open();
        const TableDef table = staffTable();
        SchemaCatalogue::instance().add(table);
        database->ensureTable(table);
        QSqlDatabase connection = database->connection();
        quotedTable = QStringLiteral("\"%1\".\"%2\"").arg(database->schemaName(), table.name);
        // One transaction around all 20,000 inserts, as SQLite would otherwise commit row by row.
        connection.transaction();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO %1 (\"Code\", \"Surname\", \"FirstName\", \"Start\", \"Salary\", \"Active\") "
                                      "VALUES (?, ?, ?, ?, ?, ?)").arg(quotedTable));
        const QDate base(2001, 1, 1);
        for (int i = 1; i <= rowCount; ++i) {
            insert.addBindValue(i);
            insert.addBindValue(QStringLiteral("Surname%1").arg(i));
            insert.addBindValue(QStringLiteral("First%1").arg(i % 97));
            insert.addBindValue(base.addDays(i % 5000).toString(Qt::ISODate));
            // Currency is stored as a whole number, the amount times CurrencyScale; row 1 holds
            // 50001 units of it. Widening to qint64 before the multiplication keeps the product
            // from being computed as int.
            insert.addBindValue(qint64(50000 + i) * CurrencyScale);
            insert.addBindValue(i % 3 != 0);
            if (!insert.exec())
                qFatal("insert failed: %s", qPrintable(insert.lastError().text()));
        }
        connection.commit();
    }
};

// Built on the first call and then shared. Both benchmarks fetch it ahead of their loops, so the
// filling is not timed.
Fixture &fixture()
{
    static Fixture data;
    return data;
}

// Delivers the pending show, layout and scroll events and then paints at once. Without the direct
// repaint, drawing could be left for a later pass of the event loop and fall outside the
// measurement.
void settle(QWidget &widget)
{
    QCoreApplication::processEvents();
    widget.repaint();
}

// Opening the table, building the grid and tearing both down all count in the time. Table, source
// and grid are declared in that order so that the grid goes first and the table it reads goes
// last.
void BM_GridFirstScreenAndEnd(benchmark::State &state)
{
    Fixture &data = fixture();
    for (auto _ : state) {
        Table table;
        table.setDatabase(data.database);
        table.setTableName(QStringLiteral("BenchStaff"));
        table.open();
        Toolkit::DataSource source(&table);
        Toolkit::DataGrid grid;
        grid.resize(800, 600);
        grid.setDataSource(&source);
        grid.show();
        settle(grid);
        grid.view()->scrollToBottom();
        settle(grid);
        // Asks for a value in the last row, so the benchmark does touch the end of the list and
        // does not just move the scroll bar.
        benchmark::DoNotOptimize(grid.model()->index(rowCount - 1, 1).data());
        // Overwritten in each iteration, so the report shows the count of the last grid and not a
        // sum.
        state.counters["pages"] = grid.model()->fetcher().pageReads();
    }
}
BENCHMARK(BM_GridFirstScreenAndEnd)->Unit(benchmark::kMillisecond);

void BM_QSqlQueryModelFirstScreenAndEnd(benchmark::State &state)
{
    Fixture &data = fixture();
    // The model is declared before the view and therefore outlives it. As on the grid's side, the
    // query, the widget and their destruction are all timed.
    for (auto _ : state) {
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT * FROM %1 ORDER BY \"Code\"").arg(data.quotedTable),
                       data.database->connection());
        QTableView view;
        view.resize(800, 600);
        view.setModel(&model);
        view.show();
        settle(view);
        // Scrolling to the end: the model fetches the next block each time the bar reaches it.
        do {
            view.scrollToBottom();
            settle(view);
        } while (model.canFetchMore());
        // This index is valid only once the model has loaded all 20,000 rows, which the loop above
        // ensures.
        benchmark::DoNotOptimize(model.index(rowCount - 1, 1).data());
        // Shows how many rows the model holds at the end, to set beside the grid's page count.
        state.counters["rows"] = model.rowCount();
    }
}
BENCHMARK(BM_QSqlQueryModelFirstScreenAndEnd)->Unit(benchmark::kMillisecond);

} // namespace
