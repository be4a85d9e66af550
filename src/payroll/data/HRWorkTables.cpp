/*
 * Copies the address and phone import queries of the custom data module into two memory tables
 * that belong to the second module. A load opens the query if needed, creates or empties the
 * target and then appends the query's rows one at a time. No table pointer is kept between calls:
 * loading and reading both find the table by name, and without its module a load does nothing.
 */
#include "HRWorkTables.h"

#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "shared/TtvnDBISAMTable.h"

namespace PayrollData::HRWorkTables {

namespace {

Engine::Table *memoryTable(const char *name)
{
    TCustomTables1 *second = TCustomTables1::instance();
    return second ? dynamic_cast<Engine::Table *>(second->component(QLatin1String(name))) : nullptr;
}

Engine::TableDef layoutOf(const Engine::DataSet &query, const QString &tableName, const QString &keyField)
{
    Engine::TableDef definition;
    definition.database = QStringLiteral("Memory");
    definition.name = tableName;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const Engine::Field &field = *query.field(i);
        // The copy writes the query's own numbers, so a self-numbering column becomes a plain
        // Integer one. The size counts for strings and is 0 for other types.
        const Engine::FieldType type =
            field.dataType() == Engine::FieldType::AutoInc ? Engine::FieldType::Integer : field.dataType();
        definition.columns << Engine::columnDef(field.fieldName(), type,
                                                type == Engine::FieldType::String ? field.size() : 0);
    }
    // The index is called PayrollKey even when another field leads it: a key field "LinkingKey"
    // gives an index on LinkingKey and CompanyRegCode.
    const QString key = keyField.isEmpty() ? QStringLiteral("PayrollKey") : keyField;
    definition.indexes << Engine::IndexDef{QStringLiteral("PayrollKey"), {key, QStringLiteral("CompanyRegCode")}, {}};
    return definition;
}

void load(const char *queryName, const char *tableName, const QString &keyField)
{
    TCustomTables *custom = TCustomTables::instance();
    Engine::Table *table = memoryTable(tableName);
    if (!custom || !table)
        return;
    Engine::DataSet &query = custom->dataSet(QLatin1String(queryName));
    if (!query.isActive())
        query.open();
    if (table->isActive()) {
        table->close();
        table->emptyTable();
    } else if (!table->exists()) {
        table->createTable(layoutOf(query, table->tableName(), keyField));
        table->setIndexName(QStringLiteral("PayrollKey"));
    } else {
        table->emptyTable();
        table->setIndexName(QStringLiteral("PayrollKey"));
    }
    table->open();
    for (query.first(); !query.eof(); query.next()) {
        table->append();
        // Values are paired by position, which works because layoutOf adds the columns in query
        // order; the shorter side ends the loop.
        for (int i = 0; i < query.fieldCount() && i < table->fieldCount(); ++i)
            table->field(i)->setValue(query.field(i)->value());
        table->post();
    }
    query.first();
}

} // namespace

void LoadPayrollAddresses(const QString &keyField)
{
    load("qryAddressImport", "memAddress", keyField);
}

void LoadPayrollPhones(const QString &keyField)
{
    load("qryPhoneImport", "memPhone", keyField);
}

Engine::Table *AddressTable()
{
    return memoryTable("memAddress");
}

Engine::Table *PhoneTable()
{
    return memoryTable("memPhone");
}

} // namespace PayrollData::HRWorkTables
