#pragma once

#include "engine/MemTable.h"
#include "payroll/connections/PayrollQuery.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

class TPaylinkTables;
class TPayroll;
namespace Engine {
class DataSet;
class Field;
class Table;
}
namespace MapFields {
struct TPayrollField;
class TTemplate;
}

namespace PayrollData {

// A column of a template dataset's memory table beyond its text: the code list whose
// descriptions it carries (0 for none), whether an unknown description adds a code, whether the
// processes screen shows it, and the lookup rule that fills it (-1 for none).
struct MemoryColumn
{
    QString name;
    int tableCode = 0;
    bool addNew = false;
    bool visible = true;
    int lookupRule = -1;
    QString label;
};

// One template dataset read into memory: its memory table, the HR datasets it opens (linked)
// and writes (imports), and the key items of each HR table (upper-cased base name, "PHONE" or
// "ADDRESS") joined by ";".
struct TemplateDataset
{
    TemplateDataset();
    ~TemplateDataset();

    QString name;
    std::unique_ptr<Engine::Table> table;
    QList<MemoryColumn> columns;
    int maxRec = 1;
    QList<Engine::DataSet *> linked;
    QList<Engine::DataSet *> imports;
    QMap<QString, QString> keyFields;

    const MemoryColumn *column(const QString &name) const; // any case
};

// The key of one memory row for one HR dataset: the HR table's tag (empty when the row has no
// usable key), the key fields joined by ";" and their values. A code-list description that is
// not in its list is no value: it fails every match, and a new record must get its code from the
// copy step.
struct KeyValues
{
    QString table;
    QString keyList;
    QVariantList values;
    QList<int> unknownCodes;        // positions in values
    QStringList unknownDescriptions; // the descriptions, in the same order
};

// The payroll link's work on a company's payroll rows: read into memory tables, matched with the
// HR records, imported. The state lives from one CreateTemplateDatasets to the next.
class TemplateDatasets
{
public:
    explicit TemplateDatasets(TPaylinkTables &module);
    ~TemplateDatasets();
    TemplateDatasets(const TemplateDatasets &) = delete;
    TemplateDatasets &operator=(const TemplateDatasets &) = delete;

    // Reads the template's datasets of the company (employee mode: every employee sub-dataset,
    // "Employee" first; else the named one), only the rows of the payroll key when one is
    // given, and matches them with the HR records when asked. The first memory table, or null
    // when the company has no connection or the template no such dataset.
    Engine::DataSet *CreateTemplateDatasets(bool employeeMode, bool compare, const QString &templateId,
                                            const QString &payrollKey, const QString &companyId,
                                            const QString &datasetName);
    // Marks each master row "New" or "Upd" with its differing fields; rows that agree with HR go.
    void CompareTemplateDatasets(const QString &companyId);
    // Writes the master's current row and its detail rows into the HR datasets, as one
    // transaction: a failure leaves nothing of the row and names its payroll key.
    void ImportTemplateDatasets(bool employeeMode, bool useLinkingKeys, const QString &companyId);
    void ClearTemplateDatasets();

    int Count() const { return int(m_datasets.size()); }
    TemplateDataset &Dataset(int index) { return *m_datasets.at(size_t(index)); }

    KeyValues BuildKeyValues(TemplateDataset &dataset, int importIndex, const QString &companyId);
    // The handled-key text of the HR dataset and key: component name, ":" and values, ",".
    static QString KeyValuesText(const Engine::DataSet &hrDataset, const KeyValues &key);
    // The stored (not calculated or looked-up) field of that name: what keys and payroll values use.
    static Engine::Field *StoredField(const Engine::DataSet &record, const QString &name);
    // A new entry of the code list, with its description; for the leave types every other
    // employee gets a zero accrual row of it.
    qint64 AddCodeTableEntry(int list, const QString &description);

private:
    struct DatasetRow
    {
        QString name, sql;
    };
    QList<DatasetRow> datasetRows(bool employeeMode, const QString &templateId, const QString &datasetName);
    Engine::MemTable &readSource(TPayroll &payroll, const DatasetRow &row, const QString &payrollKey);
    void joinSecondStatement();
    void loadHaldrowEmployees(TPayroll &payroll);
    void collectHRDatasets(TemplateDataset &dataset, const QString &templateId);
    void buildKeyFields(TemplateDataset &dataset, const QString &templateId);
    void addMemoryColumns(TemplateDataset &dataset, const MapFields::TTemplate &templ, Engine::DataSet &source);
    void createMemoryTable(TemplateDataset &dataset);
    void loadAddressesAndPhones(TemplateDataset &dataset);
    void fillTemplateDataset(TemplateDataset &dataset, const MapFields::TTemplate &templ, Engine::DataSet &source);
    void copyPayrollRow(TemplateDataset &dataset, const MapFields::TTemplate &templ, Engine::DataSet &source, int rec);
    void splitValue(TemplateDataset &dataset, const MapFields::TTemplate &templ, const MapFields::TPayrollField &rule,
                    const QString &value);
    void lookupReferenceValue(TemplateDataset &dataset, const MapFields::TTemplate &templ, const MemoryColumn &column,
                              Engine::DataSet &source);
    QString where(const MapFields::TTemplate &templ, const QString &dataset, const QString &rule) const;

    // Comparison and import of one master row.
    QString compareMasterRow(const QString &companyId, bool &employeeFound);
    void compareRow(TemplateDataset &dataset, int datasetIndex, const QString &companyId, QStringList &handled,
                    QStringList &mismatches, bool &employeeFound);
    void importRow(TemplateDataset &dataset, bool useLinkingKeys, const QString &companyId, QStringList &handled);
    void copyIntoRecord(TemplateDataset &dataset, Engine::DataSet &record, const QString &table);
    template<typename Action>
    void forEachRow(int datasetIndex, Action action);

    // Code lists, read once per list and call.
    QString codeDescription(int list, const QVariant &code);
    QVariant codeOf(int list, const QString &description);
    void forgetCodes() { m_codes.clear(); }

    Engine::DataSet &staffWork() const;
    QString tableTag(const Engine::DataSet &hrDataset, const QString &previous = {}) const;

    TPaylinkTables &m_module;
    std::vector<std::unique_ptr<TemplateDataset>> m_datasets;
    PayrollQuery m_first, m_second;
    Engine::MemTable m_joined, m_haldrowRows;
    QString m_programId;
    QString m_templateId;
    QMap<int, QList<QPair<QVariant, QString>>> m_codes;
};

} // namespace PayrollData
