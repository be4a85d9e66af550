// A payroll template of 2,000 rows (1,000 payroll fields and 1,000 rules over four datasets) written
// out as a template file and read in again over itself, beside the raw prepared SELECTs of the same
// rows and the raw DELETEs and prepared INSERTs of the rewrite in one transaction.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "payroll/templates/TemplateFiles.h"
#include "shared/catalogue/Catalogue.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

// This count is used once for the fields and once for the rules, which makes the 2,000 rows. Both
// inserts number their rows alike, so rule n names field n.
constexpr int RowsEach = 1000;
// Rows pick their dataset with row % 4, so the list must hold four names: row 1 goes to Employee
// and row 4 to ContactDetails, 250 fields and 250 rules for each. A shorter list would put
// Datasets.at() out of range.
const QStringList Datasets{"ContactDetails", "Employee", "LeaveAccruals", "LeaveTypes"};
// The raw benchmarks walk these tables in this order. PLTemplate and PLProgram are left out, so
// the hand-written rewrite leaves the template's own row in place.
const char *const Tables[] = {"PLProgramDataset", "PLPayrollField", "PLRule", "PLDelphiDatasets"};

// One database and one exported text serve all the benchmarks here. The constructor opens the
// tables, inserts the rows and only then exports, and the benchmarks rely on the rows staying the
// same from run to run: each rewrite puts back what it replaces.
struct Data
{
    TestDatabase data{QStringLiteral("sesBenchTemplateFiles")};
    Engine::Database *payLink = nullptr;
    QString text;

    Data()
    {
        Catalogue::registerTables();
        payLink = data.addDatabase(QStringLiteral("DBPayLink"));
        // The cursors that come back are dropped at once, so the setup holds none of these tables
        // open while the benchmarks run.
        for (const char *table : {"PLProgram", "PLTemplate", "PLProgramDataset", "PLDelphiDatasets", "PLPayrollField", "PLRule"})
            BenchSupport::openTable(payLink, table);
        BenchSupport::runSql(*payLink, QStringLiteral("insert into PLProgram (Id, Name) values ('big', 'Big')"));
        BenchSupport::runSql(*payLink, QStringLiteral("insert into PLTemplate (Id, Name, ProgramId) values ('Big', 'Big', 'big')"));
        BenchSupport::insertRows(*payLink, QStringLiteral("PLProgramDataset"),
                                 {"TemplateId", "DatasetName", "DatasetSql", "IsEmployeeSub", "UseLinkingKeys"}, 4, [](int row) {
                                     // Rows are numbered from 1, hence the row - 1: row 1 becomes
                                     // ContactDetails reading from T1, and row 4 becomes
                                     // LeaveTypes reading from T4.
                                     return QVariantList{"Big", Datasets.at(row - 1),
                                                         QStringLiteral("select e.Code as PayrollKey from T%1 e").arg(row), true, true};
                                 });
        BenchSupport::insertRows(*payLink, QStringLiteral("PLPayrollField"),
                                 {"TemplateId", "DatasetName", "FieldName", "FieldDescription", "DisplayOrder", "DisplayCategoryId",
                                  "HRFieldId", "VisibleToUser", "ReadOnly", "Sorted", "TableCode", "AddNew"},
                                 RowsEach, [](int row) {
                                     // The description carries an apostrophe, double quotes and a
                                     // semicolon, so the exported text has to quote them and the
                                     // parser has to get past them. Row 6, for example, is F6 in
                                     // LeaveAccruals with DisplayOrder 1, and it is read-only
                                     // because 6 % 3 is 0.
                                     return QVariantList{"Big", Datasets.at(row % 4), QStringLiteral("F%1").arg(row),
                                                         QStringLiteral("Field's \"%1\"; kept").arg(row), row / 4, QStringLiteral("Payroll"),
                                                         54, true, row % 3 == 0, false, 352, false};
                                 });
        BenchSupport::insertRows(*payLink, QStringLiteral("PLRule"),
                                 {"TemplateId", "DatasetName", "PayrollFields", "HRFields", "ReferenceTableRule", "IsActive",
                                  "InPayrollKeysList", "DisplayInProc", "Rec", "Lookup"},
                                 RowsEach, [](int row) {
                                     // Dataset and field name are worked out as for the payroll
                                     // fields, so each rule points at an existing field. Odd rows
                                     // name two HR fields joined by {SPACE} and even rows one; row
                                     // 5 gives F5 in Employee with "52{SPACE}53" and Rec 2.
                                     return QVariantList{"Big", Datasets.at(row % 4), QStringLiteral("F%1").arg(row),
                                                         row % 2 ? QStringLiteral("52{SPACE}53") : QStringLiteral("54"),
                                                         QStringLiteral("F=Full Time,C=Casual"), true, false, true, row % 3, false};
                                 });
        // The export has to come after the inserts, since the parse and import benchmarks both
        // work from this text and would otherwise handle a template without its rows.
        text = TemplateFiles::exportText(*payLink, QStringLiteral("Big"));
    }

    // A table name cannot be bound as a parameter, so the raw statements put this stored name into
    // their SQL text.
    QString qualified(const QString &table) const { return BenchSupport::storedName(*payLink, table); }
};

// The static is built on the first call, whichever benchmark a filter lets run first. Each
// benchmark calls this before its timed loop, so the setup is not counted in any result.
Data &data()
{
    static Data made;
    return made;
}

void BM_ExportTemplate(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(TemplateFiles::exportText(*d.payLink, QStringLiteral("Big")).size());
}
BENCHMARK(BM_ExportTemplate)->Unit(benchmark::kMillisecond);

// The four tables' rows of the template, every column read.
void BM_RawExportSelects(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.payLink->connection();
    for (auto _ : state) {
        int read = 0;
        for (const char *table : Tables) {
            // The table name goes in through arg while the template id is bound. A negative count
            // means the read failed, and the benchmark then ends without adding it to the total.
            const int rows = BenchSupport::readEveryValue(
                state, connection, QStringLiteral("SELECT * FROM %1 WHERE \"TemplateId\" = ?").arg(d.qualified(QLatin1String(table))),
                QStringLiteral("Big"));
            if (rows < 0)
                return;
            read += rows;
        }
        // The setup gives 4 dataset rows, 1,000 fields and 1,000 rules and adds nothing to
        // PLDelphiDatasets, so the sum is 2,004 while the tables hold just those rows.
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_RawExportSelects)->Unit(benchmark::kMillisecond);

// The reading alone: every line through the SQL tokenizer and checked.
void BM_ParseTemplateFile(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(TemplateFiles::parse(d.text).rows.size());
}
BENCHMARK(BM_ParseTemplateFile)->Unit(benchmark::kMillisecond);

void BM_ImportTemplate(benchmark::State &state)
{
    Data &d = data();
    TemplateFiles::Choices choices;
    // The template is already in the database when its own text is read in, so the import needs a
    // yes to write over it. Answering here keeps the run free of any prompt.
    choices.overrideExisting = [](const QString &) { return true; };
    // The import returns the id it wrote. Anything other than "Big" stops the benchmark with an
    // error, so the time of an import that did nothing is not reported.
    for (auto _ : state)
        if (TemplateFiles::import(*d.payLink, d.text, choices) != QLatin1String("Big")) {
            state.SkipWithError("the template was not written over itself");
            return;
        }
}
BENCHMARK(BM_ImportTemplate)->Unit(benchmark::kMillisecond);

// The rewrite by hand: the template's rows read once, then in each run deleted and inserted again
// through one prepared INSERT a table, one transaction.
void BM_RawImportInserts(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.payLink->connection();
    // Columns and values are both held in SELECT * order, so value i of a row belongs to column i
    // when the INSERT is put together.
    struct TableRows
    {
        QString table;
        QStringList columns;
        QList<QVariantList> rows;
    };
    QList<TableRows> tables;
    for (const char *table : Tables) {
        TableRows held{d.qualified(QLatin1String(table)), {}, {}};
        QSqlQuery query(connection);
        query.prepare(QStringLiteral("SELECT * FROM %1 WHERE \"TemplateId\" = ?").arg(held.table));
        query.addBindValue(QStringLiteral("Big"));
        if (!BenchSupport::execOrSkip(state, query))
            return;
        // The names come from the result itself, so the INSERT follows the table's columns without
        // a list to maintain here. They are quoted because they become part of the SQL text.
        for (int i = 0; i < query.record().count(); ++i)
            held.columns << Engine::quoteName(query.record().fieldName(i));
        while (query.next()) {
            QVariantList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i);
            held.rows << values;
        }
        tables << held;
    }
    // The rows were copied into memory above, so only the deletes, the inserts, their preparation
    // and the commit are timed. Each run puts back the rows it deleted, which leaves the next run
    // the same work.
    for (auto _ : state) {
        connection.transaction();
        for (const TableRows &held : tables) {
            QSqlQuery remove(connection);
            remove.prepare(QStringLiteral("DELETE FROM %1 WHERE \"TemplateId\" = ?").arg(held.table));
            remove.addBindValue(QStringLiteral("Big"));
            if (!BenchSupport::execOrSkip(state, remove))
                return;
            QSqlQuery insert(connection);
            // One placeholder is written for each column, so three columns would give "?, ?, ?".
            // The three-argument arg fills all markers in one pass, so a percent sign inside a
            // column name is not taken for a marker.
            insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(held.table, held.columns.join(QLatin1String(", ")),
                                    QStringList(held.columns.size(), QStringLiteral("?")).join(QLatin1String(", "))));
            // addBindValue fills the placeholders from left to right, and Qt starts again at the
            // first one after the statement has run, so one prepared INSERT serves all rows of the
            // table.
            for (const QVariantList &values : held.rows) {
                for (const QVariant &value : values)
                    insert.addBindValue(value);
                if (!BenchSupport::execOrSkip(state, insert))
                    return;
            }
        }
        connection.commit();
    }
}
BENCHMARK(BM_RawImportInserts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
