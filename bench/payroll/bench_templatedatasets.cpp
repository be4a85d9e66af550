// The payroll comparison of 20,000 employees (the payroll's rows read into the memory table, each
// matched with its HR record) beside the raw work: the ODBC rows read and one locate per row. And
// 2,000 master rows imported beside the same writes as plain UPDATE statements.

#include "HrFixture.h"
#include "OdbcSandbox.h"
#include "ScriptedUiServices.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollLinkServices.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/SqlSupport.h"
#include "shared/SealedSecret.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times the payroll comparison and import of PayrollLinkServices beside the plain reads, locates
// and updates they rest on. Data builds both sides: HR staff and a template in the fixture's
// databases, and a payroll in a SQLite file reached over ODBC. It then connects a payroll to that
// source and ends the process if it does not become active. The benchmarks share this Data, and
// the later ones write to Staff, so their order matters.
constexpr int Employees = 20000;
constexpr int Imported = 2000;
const QString Company = HrFixture::RegistrationCode;
const QString TemplateId = QStringLiteral("BENCH");

// Ends the process with the statement and the driver's message, so a failed read cannot pass for a
// fast one.
void exec(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
}

struct Data
{
    QTemporaryDir folder;
    OdbcSandbox odbc;
    HrFixture fixture;
    ScriptedUiServices ui;
    // Installed by address in the constructor, so it has to live as long as the payroll code may
    // use it; the static Data sees to that.
    PayrollLinkServices services;
    std::unique_ptr<TCommonTables> common;
    std::unique_ptr<TCustomTables> custom;
    std::unique_ptr<TPaylinkTables> module;
    TPayroll *payroll = nullptr;

    Data()
    {
        // The key file must be named before seal() is called below. It lies in the temporary
        // folder and goes with it.
        SealedSecret::setDefaultKeyFile(folder.filePath(QStringLiteral("HR_Loc.key")));
        PayrollServices::install(&services);
        for (const char *database : {"DBCommon", "DBCustom", "DBPayLink"})
            fixture.createTables(QLatin1String(database));
        // Template, staff and payroll rows are written before the module exists, so that Load and
        // Connect below find them.
        addTemplate();
        fillStaff();
        fillPayroll();
        common = std::make_unique<TCommonTables>(TCommonTables::Security{});
        common->create();
        custom = std::make_unique<TCustomTables>(fixture.locationSettings());
        custom->create();
        module = std::make_unique<TPaylinkTables>(fixture.locationSettings());
        payroll = &module->Payrolls().Add(Company);
        // Set before Load, which comes only after addTemplate has written the rows of this
        // template.
        payroll->Template.DBFunctions = &module->DBFunctions();
        payroll->Template.Load(TemplateId);
        // PAYBENCH has to be the section name fillPayroll writes to the data sources.
        payroll->Connect("pay", SealedSecret::seal("secret"), "PAYBENCH", TemplateId, true, false, true);
        if (!payroll->Active)
            qFatal("the payroll data source did not open");
    }

    void addTemplate()
    {
        const struct
        {
            // These ids are what the rules below refer to: 9001 in the key rule, 9002 to 9004 in
            // the name rule.
            int id;
            const char *field;
        } dictionary[] = {{9001, "PayrollKey"}, {9002, "FirstName"}, {9003, "OtherNames"}, {9004, "Surname"}};
        for (const auto &row : dictionary)
            fixture.addRow("rbField", {{"Id", row.id}, {"TableName", "Staff.DAT"}, {"FieldName", row.field}});
        fixture.addRow("PLTemplate", {{"Id", TemplateId}, {"Name", "Bench"}, {"ProgramId", "bench"}});
        // The aliases in the SQL, PayrollKey and FullName, are the payroll field names the rules
        // use; a changed alias needs a changed rule.
        fixture.addRow("PLProgramDataset", {{"TemplateId", TemplateId},
                                            {"DatasetName", "Employee"},
                                            {"DatasetSql", "select empcode as PayrollKey, fullname as FullName from payemp"},
                                            {"IsEmployeeSub", true},
                                            {"UseLinkingKeys", true}});
        const struct
        {
            const char *payrollField, *hrFields;
            // 0 stands for no single HR field and is stored as a null HRFieldId. FullName needs
            // this, as it is put together from three fields with spaces between them, while
            // PayrollKey maps straight to 9001.
            int key;
        } rules[] = {{"PayrollKey", "9001", 9001}, {"FullName", "9002{SPACE}9003{SPACE}9004", 0}};
        for (const auto &rule : rules) {
            fixture.addRow("PLPayrollField", {{"TemplateId", TemplateId},
                                              {"DatasetName", "Employee"},
                                              {"FieldName", rule.payrollField},
                                              {"HRFieldId", rule.key ? QVariant(rule.key) : QVariant()}});
            fixture.addRow("PLRule", {{"TemplateId", TemplateId},
                                      {"DatasetName", "Employee"},
                                      {"PayrollFields", rule.payrollField},
                                      {"HRFields", rule.hrFields},
                                      {"IsActive", true},
                                      {"DisplayInProc", true},
                                      {"Rec", 0}});
        }
        // Ties the Employee dataset to FStaffWork, the table the raw benchmark searches as well.
        fixture.addRow("PLDelphiDatasets", {{"TemplateId", TemplateId},
                                            {"DatasetName", "Employee"},
                                            {"Unit", "CustomTables1"},
                                            {"DelphiTable", "FStaffWork"},
                                            {"OpenOnly", false}});
    }

    // Every second employee agrees with the payroll; the others have another surname.
    void fillStaff()
    {
        fixture.table(QStringLiteral("Staff"));
        Engine::Database &database = *fixture.database(QStringLiteral("DBCustom"));
        QSqlDatabase connection = database.connection();
        connection.transaction();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO %1 (\"Code\", \"FirstName\", \"Surname\", \"PayrollKey\", "
                                      "\"CompanyRegCode\", \"CompanyCode\") VALUES (?, ?, ?, ?, 'AC01', 1)")
                           .arg(staffTable()));
        // Employee 1 is First1 Last1 on both sides, while employee 2 is First2 Former2 here and
        // First2 Last2 in the payroll. So the 10,000 even numbers differ. The key E1 is the
        // empcode of the payroll row, by which the two are matched.
        for (int i = 1; i <= Employees; ++i) {
            insert.addBindValue(100000 + i);
            insert.addBindValue(QStringLiteral("First%1").arg(i));
            insert.addBindValue(i % 2 ? QStringLiteral("Last%1").arg(i) : QStringLiteral("Former%1").arg(i));
            insert.addBindValue(QStringLiteral("E%1").arg(i));
            if (!insert.exec())
                qFatal("insert failed: %s", qPrintable(insert.lastError().text()));
        }
        connection.commit();
    }

    // The stored, quoted name of Staff, for fillStaff and the raw updates, which write past the
    // engine.
    QString staffTable()
    {
        Engine::Database &database = *fixture.database(QStringLiteral("DBCustom"));
        return Engine::quoteName(database.schemaName(), database.storedTableName(QStringLiteral("Staff")));
    }

    void fillPayroll()
    {
        const QString path = folder.filePath(QStringLiteral("payroll.db"));
        {
            // db and query end with this block, as the connection may not be in use when
            // removeDatabase is called.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-payroll"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            exec(query, "create table payemp (empcode varchar(10), fullname varchar(60))");
            db.transaction();
            query.prepare("insert into payemp values (?, ?)");
            for (int i = 1; i <= Employees; ++i) {
                query.addBindValue(QStringLiteral("E%1").arg(i));
                query.addBindValue(QStringLiteral("First%1 Last%1").arg(i));
                query.exec();
            }
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-payroll"));
        // Comes after the file is filled and closed, and before the constructor connects to the
        // source.
        odbc.setDataSources("[PAYBENCH]\nDriver=SQLite3\nDatabase=" + path.toUtf8() + "\n");
    }
};

Data &data()
{
    static Data made;
    return made;
}

// Has to run before the benchmarks that write, and does so because it is registered first.
// BM_RawUpdates gives employees 2, 4 and so on up to 2000 the payroll's surname, which removes
// 1,000 of the 10,000 differences counted here.
void BM_CreateAndCompare(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        Engine::DataSet *changed = d.services.CreateTemplateDatasets(true, true, {}, Company, {}, TemplateId);
        // Null is tested first, so a comparison that returns no dataset is reported and not read.
        if (!changed || changed->recordCount() != Employees / 2)
            state.SkipWithError("the comparison did not keep the changed employees");
    }
}
BENCHMARK(BM_CreateAndCompare)->Unit(benchmark::kMillisecond);

void BM_RawReadAndLocate(benchmark::State &state)
{
    Data &d = data();
    // Opened once outside the timing, so a pass pays for the payroll read and the locates but not
    // for opening Staff.
    Engine::DataSet &staff = TCustomTables1::instance()->dataSet(QStringLiteral("FStaffWork"));
    staff.open();
    for (auto _ : state) {
        QSqlQuery read(d.payroll->Connection());
        read.setForwardOnly(true);
        exec(read, QStringLiteral("select empcode as PayrollKey, fullname as FullName from payemp"));
        int found = 0;
        // locate returns true or false, which adds 1 or 0. The search needs the company as well as
        // the key, and all 20,000 must be found.
        while (read.next())
            found += staff.locate(QStringLiteral("PayrollKey;CompanyRegCode"), {read.value(0), Company},
                                  Engine::LocateOption::CaseInsensitive);
        if (found != Employees)
            state.SkipWithError("not every employee was found");
    }
}
BENCHMARK(BM_RawReadAndLocate)->Unit(benchmark::kMillisecond);

void BM_ImportMasterRows(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        // Building the rows is left out of the time. It is repeated for each pass, because the
        // previous one has moved through the dataset and written to Staff.
        state.PauseTiming();
        Engine::DataSet *rows = d.services.CreateTemplateDatasets(true, false, {}, Company, {}, TemplateId);
        rows->first();
        state.ResumeTiming();
        // The import is given no row; what changes between the calls is the position of rows, so
        // next() must follow each call. eof ends the loop early if fewer than 2,000 rows are
        // there.
        for (int i = 0; i < Imported && !rows->eof(); ++i, rows->next())
            d.services.ImportTemplateDatasets(true, true, Company);
    }
}
BENCHMARK(BM_ImportMasterRows)->Unit(benchmark::kMillisecond);

void BM_RawUpdates(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.fixture.database(QStringLiteral("DBCustom"))->connection();
    for (auto _ : state) {
        QSqlQuery update(connection);
        // Writes the three name fields behind FullName, found by key and company. The statement is
        // prepared once per pass and then run for E1 to E2000, with the values the payroll holds,
        // such as First1 and Last1.
        update.prepare(QStringLiteral("UPDATE %1 SET \"FirstName\" = ?, \"OtherNames\" = ?, \"Surname\" = ? "
                                      "WHERE \"PayrollKey\" = ? AND \"CompanyRegCode\" = ?")
                           .arg(d.staffTable()));
        for (int i = 1; i <= Imported; ++i) {
            update.addBindValue(QStringLiteral("First%1").arg(i));
            update.addBindValue(QString());
            update.addBindValue(QStringLiteral("Last%1").arg(i));
            update.addBindValue(QStringLiteral("E%1").arg(i));
            update.addBindValue(Company);
            update.exec();
        }
    }
}
BENCHMARK(BM_RawUpdates)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
