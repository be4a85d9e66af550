// A 5,000-row staff listing with two group levels (branch, department), laid out and written to
// PDF, to text and to a spreadsheet, beside the bare reading of the same rows: once through the
// dataset the report reads, once as a plain Qt SQL query over the same rows in SQLite.

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "reportengine/Report.h"
#include "reportengine/ReportDevice.h"
#include "reportengine/ReportLayout.h"

#include <QDate>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace ReportEngine;

namespace {

constexpr int rowCount = 5000;

const QStringList branches{"North", "South", "East", "West", "Central"};
const QStringList departments{"Admin", "Sales", "Stores", "Workshop"};

struct Fixture
{
    // Declared before the report, and so destroyed after it, because the report is given a pointer
    // to this dataset.
    Engine::MemTable staff;
    Report report;
    QTemporaryDir dir;

    Fixture()
    {
        staff.addField("Code", Engine::FieldType::Integer);
        staff.addField("Branch", Engine::FieldType::String, 20);
        staff.addField("Department", Engine::FieldType::String, 20);
        staff.addField("Surname", Engine::FieldType::String, 30);
        staff.addField("Salary", Engine::FieldType::Float);
        staff.addField("StartDate", Engine::FieldType::Date);
        staff.open();
        for (int i = 0; i < rowCount; ++i) {
            staff.append();
            staff.fieldByName("Code")->setAsInteger(i + 1);
            // Splits the rows into five unbroken blocks of 1,000: row 1250 gives 1250 * 5 / 5000 =
            // 1, South. The report takes rows in dataset order, so a branch must stay together to
            // form one group.
            staff.fieldByName("Branch")->setAsString(branches.at(i * branches.size() / rowCount));
            // The department changes after every 50 rows: row 1250 gives 25 % 4 = 1, Sales. A
            // branch of 1,000 rows therefore has 20 department runs, with each of the four names
            // coming round five times.
            staff.fieldByName("Department")->setAsString(departments.at((i / 50) % departments.size()));
            staff.fieldByName("Surname")->setAsString(QStringLiteral("Surname%1").arg(i));
            // Salaries stay between 500 and 2499; row 100 gives 500 + 3700 % 2000 = 2200.
            staff.fieldByName("Salary")->setAsFloat(500 + (i * 37) % 2000);
            staff.fieldByName("StartDate")->setAsDate(QDate(2010, 1, 1).addDays(i));
            staff.post();
        }
        buildReport();
        report.setPipeline("Data", &staff);

        // The connection is registered under a name, by which BM_BareQtSqlQuery fetches it later.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(dir.filePath("bench.db"));
        db.open();
        QSqlQuery query(db);
        query.exec("CREATE TABLE Staff (Code INTEGER, Branch TEXT, Department TEXT, Surname TEXT, Salary REAL, StartDate TEXT)");
        // A single transaction around the 5,000 inserts saves SQLite a commit for each row.
        db.transaction();
        query.prepare("INSERT INTO Staff VALUES (?, ?, ?, ?, ?, ?)");
        // The SQL table is copied from the dataset itself, so both hold the same rows. Values are
        // bound by position, so the columns in CREATE TABLE must keep the order of the addField
        // calls.
        for (staff.first(); !staff.eof(); staff.next()) {
            for (int f = 0; f < staff.fieldCount(); ++f)
                query.bindValue(f, staff.field(f)->value());
            query.exec();
        }
        db.commit();
    }

    // Adds a component bound to a field and marks it for saving. The save order also goes into the
    // name, so the fourth detail column becomes Salary4. The pointer is returned so that the
    // caller can set what differs, such as bold type or a display format.
    Component *data(Band &band, ComponentKind kind, const QString &field, QRectF rect, int saveOrder)
    {
        Component *component = band.add(kind, field + QString::number(saveOrder));
        component->field = field;
        component->rect = rect;
        component->font.pointSize = 8;
        component->save = true;
        component->saveOrder = saveOrder;
        return component;
    }

    void buildReport()
    {
        report.pageHeader.height = 10;
        Component *pages = report.pageHeader.add(ComponentKind::SystemVariable, "PageNOfM");
        pages->variable = SystemVariableKind::PageNOfM;
        pages->rect = QRectF(150, 0, 45, 5);
        // Branch is added before Department, which makes it the outer of the two group levels.
        for (const QString &level : {QStringLiteral("Branch"), QStringLiteral("Department")}) {
            Group *group = report.addGroup(level);
            group->breakField = level;
            group->header.height = 6;
            data(group->header, ComponentKind::DBText, level, {0, 1, 60, 4}, 1)->font.bold = true;
            group->footer.height = 6;
            Component *sum = data(group->footer, ComponentKind::DBCalc, "Salary", {150, 1, 30, 4}, 1);
            // Ties the footer's sum to its own group, so it starts again with each new branch or
            // department.
            sum->resetGroup = level;
            sum->displayFormat = "$#,##0.00";
        }
        report.detail.height = 5;
        data(report.detail, ComponentKind::DBText, "Code", {5, 0.5, 15, 4}, 1);
        data(report.detail, ComponentKind::DBText, "Surname", {22, 0.5, 60, 4}, 2);
        data(report.detail, ComponentKind::DBText, "StartDate", {85, 0.5, 25, 4}, 3)->displayFormat = "dd/mm/yyyy";
        data(report.detail, ComponentKind::DBText, "Salary", {150, 0.5, 30, 4}, 4)->displayFormat = "$#,##0.00";
        report.summary.visible = true;
        report.summary.height = 8;
        // No reset group is set on this sum, unlike the footers' sums, so it runs over the whole
        // report.
        data(report.summary, ComponentKind::DBCalc, "Salary", {150, 2, 30, 4}, 1)->displayFormat = "$#,##0.00";
    }
};

// Made once. The render benchmarks call it before their loop, so filling the dataset and the SQL
// table is not timed.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// Lays the report out afresh on each pass and, if a device is named, prints the result to a file
// in the fixture's temporary directory. An empty device name leaves just the layout. Passes reuse
// the same file name.
void render(benchmark::State &state, const QString &device, const QString &file)
{
    Fixture &f = fixture();
    int pages = 0;
    for (auto _ : state) {
        const RenderedReport rendered = ReportLayout::run(f.report);
        pages = rendered.pageCount();
        if (!device.isEmpty())
            DeviceRegistry::instance().create(device)->print(rendered, DeviceTarget{f.dir.filePath(file), nullptr, false, {}});
    }
    state.counters["pages"] = pages;
    // The count of rows over all passes, which the library divides by the elapsed time: 10 passes
    // make 50,000 rows.
    state.counters["rows/s"] = benchmark::Counter(double(rowCount) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_LayoutOnly(benchmark::State &state)
{
    render(state, QString(), QString());
}

void BM_LayoutAndPdf(benchmark::State &state)
{
    render(state, "PDFFile", "listing.pdf");
}

void BM_LayoutAndText(benchmark::State &state)
{
    render(state, "TextFile", "listing.txt");
}

void BM_LayoutAndSpreadsheet(benchmark::State &state)
{
    render(state, "ExcelFile", "listing.xlsx");
}

// The forward pass the report makes, reading every field, without any layout.
void BM_BareDataSetPass(benchmark::State &state)
{
    Engine::MemTable &staff = fixture().staff;
    for (auto _ : state) {
        // Adding up the text lengths forces each value to be fetched and converted, and handing
        // the sum to DoNotOptimize keeps the compiler from dropping the reads.
        qint64 sum = 0;
        for (staff.first(); !staff.eof(); staff.next()) {
            for (int f = 0; f < staff.fieldCount(); ++f)
                sum += staff.field(f)->value().toString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The same rows as a plain Qt SQL query on SQLite, every value read.
void BM_BareQtSqlQuery(benchmark::State &state)
{
    // Called for its side effect: the fixture's constructor opens the connection that the next
    // line asks for by name.
    fixture();
    QSqlDatabase db = QSqlDatabase::database("bench");
    for (auto _ : state) {
        QSqlQuery query(db);
        // Has to come before exec. It tells Qt that rows are read once in order, so they need not
        // be cached.
        query.setForwardOnly(true);
        // The sort is part of the measured time. It puts the branches in alphabetical order,
        // Central first, while the dataset starts with North.
        query.exec("SELECT * FROM Staff ORDER BY Branch, Department, Code");
        qint64 sum = 0;
        while (query.next()) {
            for (int f = 0; f < 6; ++f)
                sum += query.value(f).toString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_BareQtSqlQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDataSetPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAndText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAndSpreadsheet)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this must be set
    // before it. The offscreen plugin lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The layout and the devices work with fonts, which need a living QGuiApplication; that is why
    // there is a main here and not BENCHMARK_MAIN.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
