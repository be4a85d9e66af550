// The main window on 20,000 employees: created, shown and the employee list's first screen
// painted, beside a plain QSqlQueryModel in a QTableView showing the first screen of the same
// table. The main window must stay under 1 s and at most twice the plain model. Offscreen, on
// the back end of PS_TEST_BACKEND (SQLite by default).

#include "HrFixture.h"

#include "admin/options/OptionsAtStart.h"
#include "engine/Database.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "screens/main/KindLists.h"
#include "screens/main/TFMain.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Compares the time to bring up the application's window with a list in it to that of a bare Qt
// view over the same table. Both benchmarks share one seeded database, made before the first loop
// starts. Each pass builds its window from nothing, shows it at 1024 by 700, lets settle() finish
// the painting and destroys it again, so construction and teardown are both inside the measured
// time.
constexpr int employees = 20000;

struct Data
{
    HrFixture fixture;
    QString quotedStaff;

    Data()
    {
        Engine::Database *custom = fixture.database(QStringLiteral("DBCustom"));
        // The result is not used; the call stands here because the raw INSERT below needs the
        // table.
        fixture.table(QStringLiteral("Staff"));
        quotedStaff = QStringLiteral("\"%1\".\"Staff\"").arg(custom->schemaName());
        QSqlDatabase connection = custom->connection();
        connection.transaction();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO %1 (\"Code\", \"Surname\", \"FirstName\", \"FullName\", \"Sex\", "
                                      "\"EmploymentType\") VALUES (?, ?, ?, ?, ?, ?)")
                           .arg(quotedStaff));
        for (int i = 1; i <= employees; ++i) {
            // Values bind by position, so they must follow the column list; exec() starts the
            // positions over for the next row. Row 100 becomes code 100100, Surname100, First3,
            // Female.
            insert.addBindValue(100000 + i);
            insert.addBindValue(QStringLiteral("Surname%1").arg(i));
            insert.addBindValue(QStringLiteral("First%1").arg(i % 97));
            insert.addBindValue(QStringLiteral("Surname%1, First%2").arg(i).arg(i % 97));
            insert.addBindValue(i % 2 ? QStringLiteral("Male") : QStringLiteral("Female"));
            insert.addBindValue(QStringLiteral("Full Time"));
            if (!insert.exec())
                qFatal("insert failed: %s", qPrintable(insert.lastError().text()));
        }
        connection.commit();
        AdministrationServices::values().UserRights = QString(Rights::Length, QLatin1Char('Y'));
        Admin::OptionsAtStart::install();
    }
};

// Made at the first benchmark and gone before the application, whose SQL layer the fixture's
// databases need to close.
std::unique_ptr<Data> &madeData()
{
    static std::unique_ptr<Data> made;
    return made;
}

Data &data()
{
    if (!madeData()) {
        madeData() = std::make_unique<Data>();
        // Post routines run as the application object is destroyed, ahead of static destructors,
        // which then find the pointer empty. Registered only when Data is made, so once.
        qAddPostRoutine([] { madeData().reset(); });
    }
    return *madeData();
}

void settle(QWidget &widget)
{
    QCoreApplication::processEvents();
    // repaint() paints at once instead of queuing a paint event, so the painting falls within the
    // pass being timed.
    widget.repaint();
}

void BM_MainWindowWithEmployeeList(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        auto staff = d.fixture.newCursor(QStringLiteral("Staff"));
        Toolkit::DataSource source(staff.get());
        TFMain main;
        // The finder holds a reference to source, which is declared before main and so outlives
        // it. Names other than SStaff get null.
        main.lists().setFinders([&source](const QString &name) { return name == QLatin1String("SStaff") ? &source : nullptr; },
                                [](const QString &) -> Engine::DataSet * { return nullptr; });
        main.resize(1024, 700);
        main.show();
        main.selector()->setCurrentIndex(0);
        // Called directly because a combo box signals no change when the index set is already the
        // current one.
        main.COptionSelectChange();
        settle(main);
        Toolkit::DataGrid *grid = main.lists().grid(2);
        if (!grid)
            state.SkipWithError("the employee list was not made");
    }
}
BENCHMARK(BM_MainWindowWithEmployeeList)->Unit(benchmark::kMillisecond);

void BM_QSqlQueryModelFirstScreen(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT * FROM %1 ORDER BY \"Code\"").arg(d.quotedStaff),
                       d.fixture.database(QStringLiteral("DBCustom"))->connection());
        QTableView view;
        view.resize(1024, 700);
        view.setModel(&model);
        view.show();
        settle(view);
        // Reads a cell of the first row, so the pass ends with data really taken from the query.
        benchmark::DoNotOptimize(model.index(0, 1).data());
    }
}
BENCHMARK(BM_QSqlQueryModelFirstScreen)->Unit(benchmark::kMillisecond);

} // namespace
