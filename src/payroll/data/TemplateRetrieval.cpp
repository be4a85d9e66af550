/*
 * Reads an employee's or a whole company's pay data through a template's statements and lays it
 * out in memory tables whose columns are named after HR fields. For each dataset the steps depend
 * on each other: open the source, collect the HR datasets, work out their keys, derive the
 * columns, create the table, then fill it. The statement results live in members shared by all
 * datasets, so each source must be used up before the next is read. The first table is handed to
 * the caller, after an optional comparison with HR has thinned it out.
 */
#include "TemplateDatasets.h"

#include "DatasetStatement.h"
#include "HRWorkTables.h"
#include "PayrollValues.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollLinkStatements.h"
#include "payroll/link/PayrollTexts.h"

#include "data/associations/FindDataSet.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/Progress.h"

#include <QRegularExpression>

namespace PayrollData {

namespace {

const QString payrollKeyColumn = QStringLiteral("staff_PayrollKey");
const QString employeeDataset = QStringLiteral("Employee");
// Every memory column except AutoInc is a text column of this size, whatever type the payroll or
// HR field has.
constexpr int memoryTextSize = 300;
const QDate firstPayrollDate(1900, 1, 1);

// The status-bar progress of one call, ended on every path out.
class ProgressDisplay
{
public:
    ~ProgressDisplay() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false); }
    void start(const QString &text) const
    {
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, text, false);
    }
    void position(int current, int total, const QString &text) const
    {
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressPosition, 0, current, total, text, false);
    }
};

// A payroll value as text; dates before 1900 (the old payroll programs' empty date) are empty.
QString payrollText(const Engine::Field &field)
{
    if (field.isNull())
        return QString();
    switch (field.dataType()) {
    case Engine::FieldType::Date:
    case Engine::FieldType::DateTime:
        // The limit itself is kept: 1 January 1900 stays, 31 December 1899 becomes empty.
        if (field.value().toDateTime().date() < firstPayrollDate)
            return QString();
        break;
    default:
        break;
    }
    return field.asString();
}

// The memory column of an HR field: its dictionary table's name before the first ".", "_" and
// its field name; empty for a field the dictionary does not know.
QString columnNameOf(const MapFields::THRField &field)
{
    if (field.TableName.isEmpty() || field.Name.isEmpty())
        return QString();
    // Table "staff.dat" and field "Surname" give "staff_Surname".
    return field.TableName.section(u'.', 0, 0) + u'_' + field.Name;
}

// Gives the pay key the type the payroll side uses, judged by the PayrollKey field of the open
// employee query. For a numeric field "0012" becomes 12 and "12.5" becomes 12.5, while "A7" stays
// text. For a text field, or when the query is closed or lacks the field, the key is passed as it
// stands, so leading zeros survive.
QVariant keyValueFor(TPayroll &payroll, const QString &payrollKey)
{
    Engine::MemTable &employees = payroll.EmployeeQuery.Rows();
    const Engine::Field *key = employees.isActive() ? employees.findField(QStringLiteral("PayrollKey")) : nullptr;
    if (!key || Engine::isTextType(key->dataType()))
        return payrollKey;
    bool number = false;
    const qlonglong whole = payrollKey.toLongLong(&number);
    // Whole numbers are tried first, so a long key is not rounded by a conversion to double.
    if (number)
        return whole;
    const double real = payrollKey.toDouble(&number);
    return number ? QVariant(real) : QVariant(payrollKey);
}

Engine::Field *findFieldOf(Engine::DataSet &dataSet, const QString &name)
{
    return dataSet.findField(name);
}

} // namespace

TemplateDataset::TemplateDataset() = default;
TemplateDataset::~TemplateDataset() = default;

// Ignores case, since table tags are upper case while column names keep the dictionary's spelling.
// The pointer leads into the list and must not be kept while columns are added; null means there
// is no such column.
const MemoryColumn *TemplateDataset::column(const QString &name) const
{
    for (const MemoryColumn &candidate : columns) {
        if (candidate.name.compare(name, Qt::CaseInsensitive) == 0)
            return &candidate;
    }
    return nullptr;
}

TemplateDatasets::TemplateDatasets(TPaylinkTables &module) : m_module(module) {}

TemplateDatasets::~TemplateDatasets()
{
    ClearTemplateDatasets();
}

// Drops everything the last retrieval built, the cached code lists included. The table
// CreateTemplateDatasets returned belongs to this object, so pointers to it end here.
void TemplateDatasets::ClearTemplateDatasets()
{
    m_first.Close();
    m_second.Close();
    m_joined.close();
    for (auto &dataset : m_datasets) {
        if (dataset->table)
            dataset->table->close();
    }
    m_datasets.clear();
    forgetCodes();
}

// Returns the first dataset's table, or null if the company has no payroll or the template has no
// fitting dataset. The table stays owned by this object and lasts until the next retrieval or
// clearing.
Engine::DataSet *TemplateDatasets::CreateTemplateDatasets(bool employeeMode, bool compare, const QString &templateId,
                                                         const QString &payrollKey, const QString &companyId,
                                                         const QString &datasetName)
{
    ClearTemplateDatasets();
    const ProgressDisplay progress;
    const QList<DatasetRow> rows = datasetRows(employeeMode, templateId, datasetName);
    TPayroll *payroll = m_module.Payrolls().Find(companyId);
    if (!payroll || rows.isEmpty())
        return nullptr;
    const MapFields::TTemplate &templ = payroll->Template;
    m_programId = templ.ProgramId;
    m_templateId = templateId;
    for (const DatasetRow &row : rows) {
        // Started anew for each dataset, because fillTemplateDataset ends the display when it
        // returns.
        progress.start(QStringLiteral("Retrieving pay info"));
        auto dataset = std::make_unique<TemplateDataset>();
        dataset->name = row.name;
        // Refers to a member that the next pass closes and refills, so all use of it must end
        // within this pass.
        Engine::MemTable &source = readSource(*payroll, row, payrollKey);
        collectHRDatasets(*dataset, templateId);
        buildKeyFields(*dataset, templateId);
        addMemoryColumns(*dataset, templ, source);
        createMemoryTable(*dataset);
        loadAddressesAndPhones(*dataset);
        // Without source rows the dataset still joins the list with an empty table, so there is a
        // master even when the payroll gave nothing.
        if (source.isActive() && !source.isEmpty())
            fillTemplateDataset(*dataset, templ, source);
        m_datasets.push_back(std::move(dataset));
    }
    // No comparison is made when the last dataset is the leave accruals; its rows then stay as
    // they were filled, marked "New".
    if (compare && rows.last().name != QLatin1String("LeaveAccruals"))
        CompareTemplateDatasets(companyId);
    // The comparison leaves the master at its end, so the caller is given the first row again.
    m_datasets.front()->table->first();
    return m_datasets.front()->table.get();
}

// Employee mode takes every dataset flagged for it; otherwise only the named one is taken.
QList<TemplateDatasets::DatasetRow> TemplateDatasets::datasetRows(bool employeeMode, const QString &templateId,
                                                                  const QString &datasetName)
{
    auto query = m_module.DBFunctions().CreateQuery(
        QStringLiteral("select DatasetName, DatasetSql, IsEmployeeSub from PLProgramDataset where TemplateId = :TemplateId "
                       "order by DatasetName"),
        false, {{QStringLiteral("TemplateId"), templateId}});
    query->open();
    QList<DatasetRow> rows;
    for (; !query->eof(); query->next()) {
        const DatasetRow row{query->fieldByName(QStringLiteral("DatasetName"))->asString(),
                             query->fieldByName(QStringLiteral("DatasetSql"))->asString()};
        const bool wanted = employeeMode ? query->fieldByName(QStringLiteral("IsEmployeeSub"))->asBoolean()
                                         : row.name == datasetName;
        if (!wanted)
            continue;
        // The first dataset serves as master for the others, so the employee dataset goes in front
        // of the name order.
        if (row.name == employeeDataset)
            rows.prepend(row);
        else
            rows.append(row);
    }
    return rows;
}

// Opens the payroll rows for one dataset and returns whichever member holds them: the first
// statement's rows, the joined rows or the specially loaded ones. The reference is valid until the
// next call.
Engine::MemTable &TemplateDatasets::readSource(TPayroll &payroll, const DatasetRow &row, const QString &payrollKey)
{
    m_first.Close();
    m_second.Close();
    m_joined.close();
    // This template's rows are loaded by a method of their own, and the dataset's SQL is not used.
    if (payroll.TemplateId == TPayroll::HaldrowTemplateId) {
        loadHaldrowEmployees(payroll);
        return m_haldrowRows;
    }
    const DatasetStatements statements = SplitDatasetSql(row.sql);
    m_first.Sql = statements.first;
    m_first.Parameters.clear();
    // For a single employee the statement is replaced by its employee form, with the pay key as
    // its one parameter; an empty key runs the statement as written.
    if (!payrollKey.isEmpty()) {
        m_first.Sql = EmployeeStatement(statements.first);
        m_first.Parameters << keyValueFor(payroll, payrollKey);
    }
    m_first.Open(payroll.Connection());
    if (statements.second.trimmed().isEmpty())
        return m_first.Rows();
    m_second.Sql = statements.second;
    // The second statement takes no parameter, even for a single employee; the join picks out the
    // rows that belong to the first one's.
    m_second.Parameters.clear();
    m_second.Open(payroll.Connection());
    joinSecondStatement();
    return m_joined;
}

// The first statement's rows with the second's other columns, from the second's row that has
// the same values in the columns both share, and Total = Prorata + Accrued of that row.
void TemplateDatasets::joinSecondStatement()
{
    Engine::MemTable &first = m_first.Rows();
    Engine::MemTable &second = m_second.Rows();
    // Fields of the previous dataset's join must go before this one's are added.
    for (const QString &name : m_joined.fieldNames())
        m_joined.removeField(name);
    QStringList shared, extra;
    for (int i = 0; i < first.fieldCount(); ++i) {
        const Engine::Field *field = first.field(i);
        m_joined.addField(field->fieldName(), field->dataType(), field->size());
        // Columns found in both results form the join key; the second's remaining columns are
        // appended further down.
        if (second.findField(field->fieldName()))
            shared << field->fieldName();
    }
    for (int i = 0; i < second.fieldCount(); ++i) {
        const Engine::Field *field = second.field(i);
        if (!first.findField(field->fieldName())) {
            m_joined.addField(field->fieldName(), field->dataType(), field->size());
            extra << field->fieldName();
        }
    }
    // A Total that either statement delivers is kept and not calculated.
    const bool total = !m_joined.findField(QStringLiteral("Total"));
    if (total)
        m_joined.addField(QStringLiteral("Total"), Engine::FieldType::Float);
    const bool sums = first.findField(QStringLiteral("Prorata")) && second.findField(QStringLiteral("Accrued"));
    m_joined.open();
    m_joined.copyRowsFrom(first);
    for (m_joined.first(); !m_joined.eof(); m_joined.next()) {
        QVariantList values;
        for (const QString &name : shared)
            values << m_joined.fieldByName(name)->value();
        // Without shared columns or a matching row, the first statement's row stays as copied and
        // its added columns remain unset.
        if (shared.isEmpty() || !second.locate(shared.join(u';'), values))
            continue;
        m_joined.edit();
        for (const QString &name : extra)
            m_joined.fieldByName(name)->setValue(second.fieldByName(name)->value());
        // Prorata 2.5 and Accrued 10 give a Total of 12.5. Accrued is read from the second result,
        // which the locate above has just positioned.
        if (total && sums)
            m_joined.fieldByName(QStringLiteral("Total"))
                ->setAsFloat(m_joined.fieldByName(QStringLiteral("Prorata"))->asFloat()
                             + second.fieldByName(QStringLiteral("Accrued"))->asFloat());
        m_joined.post();
    }
    m_joined.first();
}

// Finds the HR datasets that belong to one payroll dataset and makes sure they are open. Entries
// whose component cannot be found are passed over.
void TemplateDatasets::collectHRDatasets(TemplateDataset &dataset, const QString &templateId)
{
    auto query = m_module.DBFunctions().CreateQuery(
        QStringLiteral("select Unit, DelphiTable, OpenOnly from PLDelphiDatasets where TemplateId = :TemplateId and "
                       "DatasetName = :DatasetName"),
        false, {{QStringLiteral("TemplateId"), templateId}, {QStringLiteral("DatasetName"), dataset.name}});
    query->open();
    for (; !query->eof(); query->next()) {
        const QString unit = query->fieldByName(QStringLiteral("Unit"))->asString();
        const QString component = query->fieldByName(QStringLiteral("DelphiTable"))->asString().trimmed();
        Engine::DataSet *hr = nullptr;
        if (unit == QLatin1String("CustomTables"))
            hr = Custom::FindDataSet(component);
        else if (unit == QLatin1String("CustomTables1") && TCustomTables1::instance())
            hr = TCustomTables1::instance()->component(component);
        if (!hr)
            continue;
        // Closing and opening makes a query read its rows afresh; a table only needs to be open.
        if (auto *hrQuery = dynamic_cast<Engine::Query *>(hr)) {
            hrQuery->close();
            hrQuery->open();
        } else {
            TovrinCommon::CheckTableOpen(hr);
        }
        dataset.linked << hr;
        // Open-only datasets serve lookups through the linked list; the others are also compared
        // and written.
        if (!query->fieldByName(QStringLiteral("OpenOnly"))->asBoolean())
            dataset.imports << hr;
    }
}

// Gives the table name under which an HR dataset's keys are stored and its memory columns are
// recognised. The two import queries are not tables and so have fixed tags.
QString TemplateDatasets::tableTag(const Engine::DataSet &hrDataset, const QString &previous) const
{
    if (hrDataset.name() == QLatin1String("qryPhoneImport"))
        return QStringLiteral("PHONE");
    if (hrDataset.name() == QLatin1String("qryAddressImport"))
        return QStringLiteral("ADDRESS");
    if (const auto *table = dynamic_cast<const Engine::Table *>(&hrDataset))
        return Custom::TableBaseName(table->tableName());
    // Any other query takes the tag handed in, which in buildKeyFields is that of the dataset
    // before it.
    return previous;
}

// Fills keyFields with one item list per table, such as "PayrollKey;LinkingKey" under "STAFF",
// which BuildKeyValues later turns into values. It needs the imports list, so collectHRDatasets
// must have run.
void TemplateDatasets::buildKeyFields(TemplateDataset &dataset, const QString &templateId)
{
    auto keys = m_module.DBFunctions().CreateQuery(
        QLatin1String(PayrollLinkStatements::linkingKeys), false,
        {{QStringLiteral("TemplateId"), templateId}, {QStringLiteral("DatasetName"), dataset.name}});
    keys->open();
    bool unplacedStaffKey = false;
    // Declared outside both loops because tableTag falls back on the preceding value.
    QString table;
    for (; !keys->eof(); keys->next()) {
        const QString tableName = keys->fieldByName(QStringLiteral("TableName"))->asString();
        const QString keyTable = Custom::TableBaseName(tableName);
        const QString field = keys->fieldByName(QStringLiteral("FieldName"))->asString().trimmed();
        for (Engine::DataSet *hr : std::as_const(dataset.imports)) {
            table = tableTag(*hr, table);
            // A key field goes to its own table. The pay key also goes to other tables except
            // LEAVE, and the linking key to all, provided the HR dataset stores the field.
            const bool candidate = keyTable == table
                                   || (field == QLatin1String("PayrollKey") && table != QLatin1String("LEAVE"))
                                   || field == QLatin1String("LinkingKey");
            if (candidate && StoredField(*hr, field)) {
                QStringList items = dataset.keyFields.value(table).split(u';', Qt::SkipEmptyParts);
                // Keeps an item once, however many key rows or datasets name it.
                if (!items.contains(field))
                    items << field;
                dataset.keyFields.insert(table, items.join(u';'));
            } else if (tableName.toUpper() == QLatin1String("STAFF.DAT")) {
                // A staff key that some HR dataset could not take means its table has to be
                // reached through the staff record, which the joins below provide.
                unplacedStaffKey = true;
            }
        }
    }
    if (!unplacedStaffKey)
        return;
    // The staff table needs no join to itself; for the others, a join goes in front of the items
    // already collected.
    for (auto it = dataset.keyFields.begin(); it != dataset.keyFields.end(); ++it) {
        if (it.key() == QLatin1String("STAFF"))
            continue;
        // The staff field comes first in the pair: "Code,StaffCode" put before "Type" makes
        // "Code,StaffCode;Type". BuildKeyValues recognises the comma and takes the value from the
        // staff record.
        const QString join = m_module.DBFunctions().SelectValue(
            QStringLiteral("select FieldNames1 || ',' || FieldNames2 as JoinItem from rbJoin where "
                           "upper(TableName1) = 'STAFF.DAT' and upper(TableName2) = :TableName2"),
            QStringLiteral("JoinItem"), {{QStringLiteral("TableName2"), it.key() + QStringLiteral(".DAT")}});
        // A table the reports do not join to the staff keeps its own items.
        if (!join.isEmpty() && join != QLatin1String(","))
            it.value() = join + u';' + it.value();
    }
}

// Derives the memory columns from the template's active rules for this dataset. The source must be
// open, as rules are checked against its fields.
void TemplateDatasets::addMemoryColumns(TemplateDataset &dataset, const MapFields::TTemplate &templ,
                                        Engine::DataSet &source)
{
    dataset.columns = {{QStringLiteral("AutoInc"), 0, false, false, -1, {}},
                       {QStringLiteral("Action"), 0, false, true, -1, {}}};
    // The first rule to name a column settles its code list, label and visibility; later ones with
    // the same name, in any case, change nothing.
    const auto add = [&dataset](MemoryColumn column) {
        if (!column.name.isEmpty() && !dataset.column(column.name))
            dataset.columns << column;
    };
    int maxRec = 1;
    for (int index = 0; index < templ.PayrollFields.Count(); ++index) {
        const MapFields::TPayrollField &rule = *templ.PayrollFields.Items(index);
        if (!rule.IsActive || rule.DatasetName != dataset.name)
            continue;
        if (!rule.Lookup) {
            // A rule for a column the payroll did not deliver creates no memory columns.
            if (!source.findField(rule.Name))
                continue;
            for (const MapFields::THRField &hr : rule.HRFields)
                add({columnNameOf(hr), rule.TableCode, rule.AddNew, rule.DisplayInProc, -1, hr.Description});
            // The highest record number decides how many memory rows one payroll row can give; see
            // fillTemplateDataset.
            maxRec = qMax(maxRec, int(rule.Rec));
            continue;
        }
        // A lookup rule names one or more payroll columns, separated by commas. Each is shown
        // under its own name, and copyPayrollRow copies its value unchanged.
        for (const QString &payrollColumn : rule.Name.split(u',', Qt::SkipEmptyParts)) {
            const QString name = payrollColumn.trimmed();
            const QString label = m_module.DBFunctions().SelectValue(
                QStringLiteral("select FieldDescription from PLPayrollField where TemplateId = :TemplateId and "
                               "DatasetName = :DatasetName and FieldName = :FieldName"),
                QStringLiteral("FieldDescription"),
                {{QStringLiteral("TemplateId"), templ.Id}, {QStringLiteral("DatasetName"), dataset.name},
                 {QStringLiteral("FieldName"), name}});
            add({name, 0, false, rule.DisplayInProc, -1, label});
        }
        // The looked-up result goes to the rule's first HR field. The column keeps the rule's
        // index, by which lookupReferenceValue finds it again, so the rules must not be reordered
        // before the table is filled.
        if (const MapFields::THRField *first = rule.HRFields.Items(0))
            add({columnNameOf(*first), 0, false, false, index, first->Description});
    }
    dataset.columns << MemoryColumn{QStringLiteral("Mismatches"), 0, false, true, -1, {}};
    dataset.maxRec = maxRec;
}

void TemplateDatasets::createMemoryTable(TemplateDataset &dataset)
{
    // The name becomes part of a table name inside SQL text below, where it cannot be passed as a
    // parameter, so only letters, digits and underscores are let through.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plainName.match(dataset.name).hasMatch())
        throw Engine::EngineError(QStringLiteral("Template %1: the dataset name \"%2\" cannot name a memory table")
                                      .arg(m_templateId, dataset.name));
    const QString tableName = QStringLiteral("mem") + dataset.name;
    Engine::TableDef definition;
    definition.database = QStringLiteral("Memory");
    definition.name = tableName;
    for (const MemoryColumn &column : std::as_const(dataset.columns)) {
        definition.columns << (column.name == QLatin1String("AutoInc")
                                   ? Engine::columnDef(column.name, Engine::FieldType::AutoInc)
                                   : Engine::columnDef(column.name, Engine::FieldType::String, memoryTextSize));
    }
    definition.indexes << Engine::IndexDef{QString(), {QStringLiteral("AutoInc")}, Engine::IndexOption::Primary};
    // The second index exists only where there is a pay key column; forEachRow needs it to range
    // detail rows.
    const bool keyed = dataset.column(payrollKeyColumn) != nullptr;
    if (keyed)
        definition.indexes << Engine::IndexDef{payrollKeyColumn, {payrollKeyColumn}, {}};

    // An earlier retrieval may have left a table of this name, which would be in the way of
    // createTable; "if exists" covers the first run.
    Engine::Query drop;
    drop.setSessionName(m_module.sessionName());
    drop.setDatabaseName(m_module.databaseName());
    drop.setSql(QStringLiteral("drop table if exists memory ") + tableName);
    drop.execSql();

    dataset.table = std::make_unique<Engine::Table>();
    Engine::Table &table = *dataset.table;
    table.setName(dataset.name);
    table.setSessionName(m_module.sessionName());
    table.setDatabaseName(QStringLiteral("Memory"));
    table.setTableName(tableName);
    table.createTable(definition);
    // Makes the pay key the active order in place of the AutoInc primary key; the ranges set on
    // this table rely on it.
    if (keyed)
        table.setIndexName(payrollKeyColumn);
    table.open();
    for (const MemoryColumn &column : std::as_const(dataset.columns)) {
        // Visibility and labels are set on field objects, so this waits until the table is open.
        Engine::Field *field = table.fieldByName(column.name);
        field->setVisible(column.visible);
        if (!column.label.isEmpty())
            field->setDisplayLabel(column.label);
    }
}

// Loads the memory copies that searchedRows prefers over the HR queries. Each load gets the first
// key item of its table, so buildKeyFields must have run; for "PayrollKey;Type" that is
// "PayrollKey".
void TemplateDatasets::loadAddressesAndPhones(TemplateDataset &dataset)
{
    if (!dataset.column(payrollKeyColumn))
        return;
    for (Engine::DataSet *hr : std::as_const(dataset.imports)) {
        if (hr->name() == QLatin1String("qryAddressImport"))
            HRWorkTables::LoadPayrollAddresses(dataset.keyFields.value(QStringLiteral("ADDRESS")).section(u';', 0, 0));
        else if (hr->name() == QLatin1String("qryPhoneImport"))
            HRWorkTables::LoadPayrollPhones(dataset.keyFields.value(QStringLiteral("PHONE")).section(u';', 0, 0));
    }
}

void TemplateDatasets::fillTemplateDataset(TemplateDataset &dataset, const MapFields::TTemplate &templ,
                                           Engine::DataSet &source)
{
    const ProgressDisplay progress;
    progress.start(QStringLiteral("Processing pay info"));
    // In this one case a payroll row holds numbered leave types, LeaveType1, LeaveType2 and so on.
    // A number whose type is missing or blank gives no memory row.
    const bool attacheAccruals = templ.ProgramId == QLatin1String("attache7")
                                 && dataset.name == QLatin1String("LeaveAccruals");
    const int total = source.recordCount();
    int position = 0;
    for (source.first(); !source.eof(); source.next()) {
        if (++position % 10 == 0)
            progress.position(position, total, QStringLiteral("Matching info"));
        // Each number up to maxRec gives its own memory row: with a maxRec of 3, ten payroll rows
        // become up to thirty.
        for (int rec = 1; rec <= dataset.maxRec; ++rec) {
            if (attacheAccruals) {
                const Engine::Field *type = source.findField(QStringLiteral("LeaveType") + QString::number(rec));
                if (!type || payrollText(*type).trimmed().isEmpty())
                    continue;
            }
            copyPayrollRow(dataset, templ, source, rec);
        }
    }
}

// Names the rule for parsing errors, so that a wrong template entry can be traced.
QString TemplateDatasets::where(const MapFields::TTemplate &templ, const QString &dataset, const QString &rule) const
{
    return QStringLiteral("Template %1, dataset %2, rule %3").arg(templ.Id, dataset, rule);
}

// Adds one memory row for one record number of the current payroll row. Ruled columns are
// translated and split, others are copied by name, and looked-up columns come last.
void TemplateDatasets::copyPayrollRow(TemplateDataset &dataset, const MapFields::TTemplate &templ,
                                      Engine::DataSet &source, int rec)
{
    Engine::Table &table = *dataset.table;
    table.append();
    try {
        table.fieldByName(QStringLiteral("Action"))->setAsString(QStringLiteral("New"));
        for (int i = 0; i < source.fieldCount(); ++i) {
            const Engine::Field &column = *source.field(i);
            const MapFields::TPayrollField *rule = templ.PayrollFields.FindField(column.fieldName(), dataset.name);
            // Record number 0 applies to every memory row made from this payroll row; any other
            // only to the row of that number.
            if (rule && rule->IsActive && !rule->Lookup && (rule->Rec == 0 || rule->Rec == rec)) {
                splitValue(dataset, templ, *rule, payrollText(column).trimmed());
            } else if (Engine::Field *target = findFieldOf(table, column.fieldName());
                       target && dataset.column(column.fieldName())->lookupRule < 0) {
                // Columns without a fitting rule go to the memory column of the same name, if
                // there is one. Lookup columns are excluded, as the loop below fills them.
                target->setAsString(payrollText(column));
            }
        }
        for (const MemoryColumn &column : std::as_const(dataset.columns)) {
            if (column.lookupRule >= 0)
                lookupReferenceValue(dataset, templ, column, source);
        }
        table.post();
    } catch (...) {
        // Leaves no half-filled row behind in the memory table.
        table.cancel();
        throw;
    }
}

void TemplateDatasets::splitValue(TemplateDataset &dataset, const MapFields::TTemplate &templ,
                                  const MapFields::TPayrollField &rule, const QString &value)
{
    Engine::Table &table = *dataset.table;
    // The reference rule sees the whole value, before it is split over the HR fields.
    const QString translated = rule.ReferenceTableRule.isEmpty()
                                   ? value
                                   : ApplyReferenceRule(rule.ReferenceTableRule, value,
                                                        where(templ, dataset.name, rule.Name));
    QList<SplitField> fields;
    QStringList columns;
    // HR fields without a memory column stay in the list, flagged as absent, so that parts and
    // column names keep the same positions.
    for (const MapFields::THRField &hr : rule.HRFields) {
        columns << columnNameOf(hr);
        fields << SplitField{!columns.last().isEmpty() && table.findField(columns.last()), hr.Separator};
    }
    const QList<std::optional<QString>> parts = SplitPayrollValue(fields, translated);
    for (qsizetype k = 0; k < parts.size(); ++k) {
        // A part without a value leaves its column untouched, which differs from a part that is an
        // empty text.
        if (parts.at(k))
            table.fieldByName(columns.at(k))->setAsString(*parts.at(k));
    }
    Engine::Field *otherNames = table.findField(QStringLiteral("staff_OtherNames"));
    // Only a value spread over several HR fields can have put a name in the wrong place.
    if (rule.HRFields.Count() <= 1 || !otherNames)
        return;
    // Moves the other names into an empty first name or, failing that, surname. With first name
    // "Ann", no surname and other names "Lee", the surname becomes "Lee" and the other names are
    // cleared. The first name comes first, so if both are empty it takes the text and the surname
    // stays empty.
    for (const char *name : {"staff_Firstname", "staff_Surname"}) {
        Engine::Field *target = table.findField(QLatin1String(name));
        if (target && target->asString().isEmpty()) {
            target->setAsString(otherNames->asString());
            otherNames->setAsString(QString());
        }
    }
}

// Fills a lookup column by searching an HR table with values from the payroll row. The result is
// written even when it is empty.
void TemplateDatasets::lookupReferenceValue(TemplateDataset &dataset, const MapFields::TTemplate &templ,
                                            const MemoryColumn &column, Engine::DataSet &source)
{
    const MapFields::TPayrollField &rule = *templ.PayrollFields.Items(column.lookupRule);
    const LookupReference reference =
        ParseLookupReference(rule.ReferenceTableRule, where(templ, dataset.name, rule.Name));
    QString result;
    for (Engine::DataSet *hr : std::as_const(dataset.linked)) {
        const auto *table = dynamic_cast<const Engine::Table *>(hr);
        // Base names are compared, so the rule need not spell the table exactly as the dataset
        // does.
        if (!table || Custom::TableBaseName(table->tableName()) != Custom::TableBaseName(reference.table))
            continue;
        QVariantList values;
        for (const QString &key : reference.keyColumns) {
            const Engine::Field *value = source.findField(key);
            // A key column the source lacks gives a null, which keeps the values in step with the
            // key names.
            values << (value ? value->value() : QVariant());
        }
        if (hr->locate(reference.keyColumns.join(u';'), values))
            result = hr->fieldByName(reference.resultField)->asString();
        // Only the first linked dataset on that table is searched, whether or not a record was
        // found.
        break;
    }
    dataset.table->fieldByName(column.name)->setAsString(result);
}

// Throws when the module is absent, where collectHRDatasets just passes over its datasets. All
// callers share this one cursor, and BuildKeyValues moves it, so no position on it can be relied
// on across calls.
Engine::DataSet &TemplateDatasets::staffWork() const
{
    TCustomTables1 *second = TCustomTables1::instance();
    if (!second)
        throw Engine::NotFound(QStringLiteral("The second custom data module is not there"));
    return second->dataSet(QStringLiteral("FStaffWork"));
}

} // namespace PayrollData
