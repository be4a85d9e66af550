#pragma once

// A payroll link for the import tests: comparisons as memory tables with the columns the
// Processes screen reads, and an import that records the rows it was handed and writes what
// the test asks of it.

#include "HrFixture.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/neighbours/PayrollServices.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <map>
#include <memory>

class ScriptedPayroll : public PayrollServices
{
public:
    ScriptedPayroll() { PayrollServices::install(this); }
    ~ScriptedPayroll() override { PayrollServices::install(nullptr); }

    struct Row
    {
        QString action;
        QString key;
        QString mismatches;
        QVariant terminateDate;
    };

    // A comparison for the data set name ("" the employee master).
    Engine::MemTable &comparison(const QString &datasetName, const QList<Row> &rows)
    {
        auto &table = m_tables[datasetName];
        table = std::make_unique<Engine::MemTable>();
        table->setName(QStringLiteral("mem") + datasetName);
        table->addField(QStringLiteral("AutoInc"), Engine::FieldType::AutoInc);
        table->addField(QStringLiteral("Action"), Engine::FieldType::String, 6);
        table->addField(QStringLiteral("Mismatches"), Engine::FieldType::String, 200);
        table->addField(QStringLiteral("staff_PayrollKey"), Engine::FieldType::String, 20);
        table->addField(QStringLiteral("staff_TerminateDate"), Engine::FieldType::Date);
        table->open();
        for (const Row &row : rows)
            table->appendRows({{QVariant(), row.action, row.mismatches, row.key, row.terminateDate}});
        return *table;
    }

    Engine::DataSet *CreateTemplateDatasets(bool, bool, const QString &datasetName, const QString &companyCode,
                                            const QString &, const QString &) override
    {
        if (!PayrollConnectionActive(companyCode))
            return nullptr;
        if (!failCreate.isEmpty())
            throw Engine::EngineError(failCreate);
        auto found = m_tables.find(datasetName);
        return found == m_tables.end() ? nullptr : found->second.get();
    }

    void ImportTemplateDatasets(bool employeeMaster, bool, const QString &companyCode) override
    {
        Engine::DataSet *shown = nullptr;
        for (auto &[name, table] : m_tables) {
            if ((name.isEmpty()) == employeeMaster && table->isActive())
                shown = table.get();
        }
        const QString key = shown->fieldByName(QStringLiteral("staff_PayrollKey"))->asString();
        imported << key;
        flagDuringImport = UpdatingFromPayroll;
        if (failingKeys.contains(key) && --failingKeys[key] <= 0)
            throw Engine::EngineError(QStringLiteral("No employee with Pay Id of ") + key + QStringLiteral(" can be found."));
        if (write)
            write(*shown, companyCode);
    }

    bool PayrollConnectionActive(const QString &companyCode) const override { return active.contains(companyCode); }
    Engine::DataSet *PayrollEmployeeDataset(const QString &companyCode) override
    {
        return active.contains(companyCode) ? employees.get() : nullptr;
    }

    QSet<QString> active;
    QString failCreate; // the comparison cannot be made: this message
    QStringList imported;
    QHash<QString, int> failingKeys; // the import of the key fails at its n-th row
    bool flagDuringImport = false;
    std::function<void(Engine::DataSet &row, const QString &companyCode)> write;
    std::unique_ptr<Engine::MemTable> employees;

private:
    std::map<QString, std::unique_ptr<Engine::MemTable>> m_tables;
};

// Acme's payroll setting on template T1 with the employee sub-datasets "Employees" and
// "Contacts" (the one master, marked "Masterfile") and the data set "LeaveAccruals", both marked
// for the auto import.
inline void addPayrollSettings(HrFixture &fixture)
{
    fixture.addRow(QStringLiteral("PLTemplate"), {{"Id", "T1"}, {"Name", "Paveno"}, {"ProgramId", "1"}});
    fixture.addRow(QStringLiteral("PLSetting"), {{"CompanyId", HrFixture::RegistrationCode}, {"TemplateId", "T1"},
                                                 {"Active", true}, {"DataSource", "pay"}});
    for (const char *name : {"Employees", "Contacts"})
        fixture.addRow(QStringLiteral("PLProgramDataset"), {{"TemplateId", "T1"}, {"DatasetName", name},
                                                            {"IsEmployeeSub", true}, {"UseLinkingKeys", false}});
    fixture.addRow(QStringLiteral("PLProgramDataset"), {{"TemplateId", "T1"}, {"DatasetName", "LeaveAccruals"},
                                                        {"IsEmployeeSub", false}, {"UseLinkingKeys", true}});
    for (const char *name : {"LeaveAccruals", "Masterfile"})
        fixture.addRow(QStringLiteral("PLAutoDataset"), {{"CompanyCode", HrFixture::RegistrationCode},
                                                         {"TemplateId", "T1"}, {"DatasetName", name}, {"Auto", true}});
}
