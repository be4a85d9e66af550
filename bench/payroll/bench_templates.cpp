// A payroll template of 2,000 rules over 2,000 payroll fields in four datasets: loaded into its
// in-memory form and saved back, beside the raw SELECTs of its rules and fields and the raw
// DELETE and INSERTs of the rewrite in one transaction.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "payroll/templates/MapFields.h"
#include "shared/DBFunctions.h"
#include "shared/catalogue/Catalogue.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

// Both the payroll fields and the rules are inserted this many times, and BM_TemplateLoad compares
// the loaded field count with it.
constexpr int Rules = 2000;
// Both inserts index this list with row % 4, so it needs four names; each then receives 500 fields
// and 500 rules.
const QStringList Datasets{"ContactDetails", "Employee", "LeaveAccruals", "LeaveTypes"};

// The benchmarks share this one database and the one set of database functions that the loaded
// templates point to. It therefore has to outlive each TTemplate it hands out, which the static in
// data() ensures for templates held as locals in a benchmark.
struct Data
{
    TestDatabase data{QStringLiteral("sesBenchPayroll")};
    Engine::Database *payLink = nullptr;
    TDBFunctions functions;

    Data()
    {
        Catalogue::registerTables();
        payLink = data.addDatabase(QStringLiteral("DBPayLink"));
        for (const char *table : {"PLTemplate", "PLRule", "PLPayrollField", "PLProgramDataset", "PLDisplayCategory"})
            BenchSupport::openTable(payLink, table);
        // The template code is given a database name and a session name rather than the payLink
        // pointer, so these must agree with the name passed to addDatabase above and with the
        // session of the test database.
        functions.DatabaseName = QStringLiteral("DBPayLink");
        functions.SessionName = data.session().name();
        BenchSupport::runSql(*payLink, QStringLiteral("insert into PLTemplate (Id, Name, ProgramId) values ('Big', 'Big', 'big')"));
        BenchSupport::insertRows(*payLink, QStringLiteral("PLPayrollField"),
                                 {"TemplateId", "DatasetName", "FieldName", "FieldDescription", "DisplayOrder", "ReadOnly",
                                  "Sorted", "TableCode", "AddNew"},
                                 Rules, [](int row) {
                                     // Integer division numbers the fields within their dataset:
                                     // rows 1, 5 and 9 all fall in Employee and get DisplayOrder
                                     // 0, 1 and 2. No two fields of a dataset share an order, so
                                     // sorting by dataset and order has one possible result.
                                     return QVariantList{"Big", Datasets.at(row % 4), QStringLiteral("F%1").arg(row),
                                                         QStringLiteral("Field %1").arg(row), row / 4, row % 3 == 0, false,
                                                         0, false};
                                 });
        BenchSupport::insertRows(*payLink, QStringLiteral("PLRule"),
                                 {"TemplateId", "DatasetName", "PayrollFields", "HRFields", "ReferenceTableRule", "IsActive",
                                  "InPayrollKeysList", "DisplayInProc", "Rec", "Lookup"},
                                 Rules, [](int row) {
                                     // The dataset and F name match those of the payroll field
                                     // with the same row number, which gives each field one rule.
                                     // Row 7 is F7 in LeaveTypes with "52{SPACE}53" and Rec 1; row
                                     // 8 is F8 in ContactDetails with "54" and Rec 2.
                                     return QVariantList{"Big", Datasets.at(row % 4), QStringLiteral("F%1").arg(row),
                                                         row % 2 ? QStringLiteral("52{SPACE}53") : QStringLiteral("54"),
                                                         QStringLiteral("F=Full Time,C=Casual"), true, false, true, row % 3,
                                                         false};
                                 });
    }

    // Gives a freshly loaded template by value. DBFunctions is set before Load so that the load
    // has its database functions at hand, and the result goes on pointing at this object's
    // functions member.
    MapFields::TTemplate loaded()
    {
        MapFields::TTemplate templ;
        templ.DBFunctions = &functions;
        templ.Load(QStringLiteral("Big"));
        return templ;
    }

    // Gives the name under which the table is stored, for the raw statements that bypass the
    // engine and write the name straight into their SQL.
    QString qualified(const QString &table) const { return BenchSupport::storedName(*payLink, table); }
};

// Built once, on first use. The benchmarks fetch it ahead of their loops, so creating and filling
// the tables is left out of the measured time.
Data &data()
{
    static Data made;
    return made;
}

void BM_TemplateLoad(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        // The template lives inside the loop body, so the time covers destroying it as well as
        // loading it.
        MapFields::TTemplate templ = d.loaded();
        // A load that comes back with fewer or more than 2,000 fields is reported as an error,
        // since its time would not be comparable with the raw SELECTs.
        if (templ.PayrollFields.Count() != Rules) {
            state.SkipWithError("the template did not load whole");
            break;
        }
        benchmark::DoNotOptimize(templ.PayrollFields.Count());
    }
}
BENCHMARK(BM_TemplateLoad)->Unit(benchmark::kMillisecond);

// The two SELECTs of the rules and of the payroll fields, every column read.
void BM_RawLoadSelects(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.payLink->connection();
    // Both statements are put together before the loop, so building the strings is not timed. Each
    // has a single placeholder for the template id, which lets one loop run them in turn.
    const QString rules = QStringLiteral("SELECT \"DatasetName\", \"PayrollFields\", \"HRFields\", \"ReferenceTableRule\", "
                                         "\"CustomScript\", \"IsActive\", \"InPayrollKeysList\", \"DisplayInProc\", \"Rec\", "
                                         "\"Lookup\" FROM %1 WHERE \"TemplateId\" = ?")
                              .arg(d.qualified(QStringLiteral("PLRule")));
    // The ORDER BY makes the database sort the fields by dataset and display order, so the cost of
    // that sort is part of the raw figure too.
    const QString fields = QStringLiteral("SELECT \"DatasetName\", \"FieldName\", \"FieldDescription\", \"DisplayOrder\", "
                                          "\"ReadOnly\", \"Sorted\", \"TableCode\", \"AddNew\" FROM %1 WHERE \"TemplateId\" = ? "
                                          "ORDER BY \"DatasetName\", \"DisplayOrder\"")
                               .arg(d.qualified(QStringLiteral("PLPayrollField")));
    for (auto _ : state) {
        int read = 0;
        for (const QString &sql : {rules, fields}) {
            // A negative result marks a failed read and ends the benchmark; otherwise the two
            // counts add up to 4,000 rows with the setup's data.
            const int rows = BenchSupport::readEveryValue(state, connection, sql, QStringLiteral("Big"));
            if (rows < 0)
                return;
            read += rows;
        }
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_RawLoadSelects)->Unit(benchmark::kMillisecond);

void BM_TemplateSave(benchmark::State &state)
{
    Data &d = data();
    // Loading happens once, outside the timing, and the same object is then saved again and again.
    // Each save after the first therefore writes over what the one before it left.
    MapFields::TTemplate templ = d.loaded();
    for (auto _ : state)
        templ.Save();
}
BENCHMARK(BM_TemplateSave)->Unit(benchmark::kMillisecond);

// The rewrite by hand: the rules and the template row deleted and inserted again, one transaction.
void BM_RawSave(benchmark::State &state)
{
    Data &d = data();
    // The loaded template only supplies the values to write. The PLPayrollField rows are not
    // touched by this rewrite, just PLRule and PLTemplate.
    const MapFields::TTemplate templ = d.loaded();
    QSqlDatabase connection = d.payLink->connection();
    const QString rules = d.qualified(QStringLiteral("PLRule"));
    const QString templates = d.qualified(QStringLiteral("PLTemplate"));
    for (auto _ : state) {
        connection.transaction();
        // The statements are prepared anew in each run, so the cost of preparing them counts
        // towards the result along with the transaction.
        QSqlQuery remove(connection);
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE \"TemplateId\" = ?").arg(rules));
        remove.addBindValue(templ.Id);
        QSqlQuery removeTemplate(connection);
        removeTemplate.prepare(QStringLiteral("DELETE FROM %1 WHERE \"Id\" = ?").arg(templates));
        removeTemplate.addBindValue(templ.Id);
        QSqlQuery addTemplate(connection);
        addTemplate.prepare(QStringLiteral("INSERT INTO %1 (\"Id\", \"Name\", \"ProgramId\") VALUES (?, ?, ?)").arg(templates));
        addTemplate.addBindValue(templ.Id);
        addTemplate.addBindValue(templ.Name);
        addTemplate.addBindValue(templ.ProgramId);
        // The conditions run from left to right and stop at the first failure. The old template
        // row has to go before the new one is added, or two rows would carry the same Id.
        if (!BenchSupport::execOrSkip(state, remove) || !BenchSupport::execOrSkip(state, removeTemplate) || !BenchSupport::execOrSkip(state, addTemplate))
            return;
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO %1 (\"TemplateId\", \"DatasetName\", \"PayrollFields\", \"HRFields\", "
                                      "\"ReferenceTableRule\", \"CustomScript\", \"IsActive\", \"InPayrollKeysList\", "
                                      "\"DisplayInProc\", \"Rec\", \"Lookup\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(rules));
        // The rules are written from the payroll fields, each of which carries the values of its
        // rule, so a run makes 2,000 inserts.
        for (const MapFields::TPayrollField &field : templ.PayrollFields) {
            // The eleven values must stay in the order of the column list above, because they are
            // bound by position. JoinHRFields turns the field's list of HR fields back into the
            // text of one column, and Rec is cast so that it is bound as a plain integer.
            for (const QVariant &value : QVariantList{templ.Id, field.DatasetName, field.Name, MapFields::JoinHRFields(field.HRFields),
                                                      field.ReferenceTableRule, field.CustomScript, field.IsActive,
                                                      field.InPayrollKeysList, field.DisplayInProc, int(field.Rec), field.Lookup})
                insert.addBindValue(value);
            if (!BenchSupport::execOrSkip(state, insert))
                return;
        }
        // The commit belongs to the timed part, and the rules and template row are then back in
        // place for the next run.
        connection.commit();
    }
}
BENCHMARK(BM_RawSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
