// The template rule list of a 2,000-rule template: the window's memory table filled from the
// loaded template and grouped by dataset in its grid, beside the same rows appended to a bare
// memory table with nothing showing it.

#include "HrFixture.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/screens/TfrmTemplates.h"
#include "payroll/templates/MapFields.h"

#include "engine/Field.h"
#include "engine/MemTable.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int Rules = 2000;
const QStringList Datasets{"ContactDetails", "Employee", "LeaveAccruals", "LeaveTypes"};

struct Data
{
    HrFixture fixture;
    std::unique_ptr<TPaylinkTables> module;

    Data()
    {
        fixture.createTables(QStringLiteral("DBPayLink"));
        fixture.addRow("rbField", {{"Id", 53}, {"TableName", "Staff.DAT"}, {"FieldName", "Surname"}, {"UserAlias", "Last Name"}});
        module = std::make_unique<TPaylinkTables>(fixture.locationSettings());
        fixture.addRow("PLTemplate", {{"Id", "Big"}, {"Name", "Big"}, {"ProgramId", "big"}});
        for (int row = 0; row < Rules; ++row) {
            const QString dataset = Datasets.at(row % 4), field = QStringLiteral("F%1").arg(row);
            fixture.addRow("PLPayrollField", {{"TemplateId", "Big"}, {"DatasetName", dataset}, {"FieldName", field},
                                              {"FieldDescription", field}, {"DisplayOrder", Rules - row}});
            fixture.addRow("PLRule", {{"TemplateId", "Big"}, {"DatasetName", dataset}, {"PayrollFields", field},
                                      {"HRFields", "53"}, {"IsActive", true}});
        }
    }
};

// Freed while the application still exists: after it, the module's connection would be closed
// with Qt's SQL layer already gone.
std::unique_ptr<Data> &madeData()
{
    static std::unique_ptr<Data> made;
    return made;
}

Data &data()
{
    if (!madeData()) {
        madeData() = std::make_unique<Data>();
        qAddPostRoutine([] { madeData().reset(); });
    }
    return *madeData();
}

void BM_RuleListFill(benchmark::State &state)
{
    TfrmTemplates window(*data().module);
    if (!window.Prepare(QStringLiteral("Big"))) {
        state.SkipWithError("no template");
        return;
    }
    for (auto _ : state) {
        window.FillList();
        QCoreApplication::processEvents(); // the grouped rows made again as well
    }
    state.counters["rows"] = window.TmemTemplate().recordCount();
}
BENCHMARK(BM_RuleListFill)->Unit(benchmark::kMillisecond);

// The same values appended to a memory table of the same fields, nothing listening.
void BM_RawMemTableAppend(benchmark::State &state)
{
    MapFields::TTemplate templ;
    templ.DBFunctions = &data().module->DBFunctions();
    templ.Load(QStringLiteral("Big"));
    TfrmTemplates shape(*data().module);
    Engine::MemTable rows;
    for (const QString &name : shape.TmemTemplate().fieldNames()) {
        const Engine::Field *field = shape.TmemTemplate().fieldByName(name);
        rows.addField(name, field->dataType(), field->size());
    }
    rows.setIndexFieldNames(QStringLiteral("DatasetName;DisplayOrder"));
    rows.open();
    QList<Engine::Field *> fields;
    for (const QString &name : rows.fieldNames())
        fields << rows.fieldByName(name);
    for (auto _ : state) {
        rows.emptyTable();
        for (int i = 0; i < templ.PayrollFields.Count(); ++i) {
            const MapFields::TPayrollField &field = *templ.PayrollFields.Items(i);
            rows.append();
            const QVariantList values{i, field.IsActive, field.DatasetName, field.GetMappingText(), field.CategoryName,
                                      field.CustomScript, field.InPayrollKeysList, field.DisplayInProc, field.Name,
                                      int(field.Rec), !field.CustomScript.isEmpty(), field.ReadOnly, field.Sorted,
                                      field.IsEmployeeSub, field.DatasetName, field.DisplayOrder, field.Lookup};
            for (int f = 0; f < fields.size(); ++f)
                fields.at(f)->setValue(values.value(f));
            rows.post();
        }
    }
    state.counters["rows"] = rows.recordCount();
}
BENCHMARK(BM_RawMemTableAppend)->Unit(benchmark::kMillisecond);

} // namespace
