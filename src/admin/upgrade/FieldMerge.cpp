// The field-dictionary merge of the delivered rows.

#include "CommonFiles.h"
#include "StepSupport.h"
#include "UpgradeRunner.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"

namespace Upgrade {

namespace {

// The columns a delivered row refreshes, in this order; UserAlias is the users' own caption.
const char *const refreshedColumns[] = {"Id",         "FieldAlias",  "IgnoreFlag",       "Selectable", "Searchable",
                                        "Sortable",   "DataType",    "ContactType",      "ContactTypeAlias",
                                        "AutoSearch", "Mandatory",   "MappedField",      "Importable",
                                        "ImportCategory", "ImportVisible"};

bool isLeaveTable(const QString &table)
{
    const QString name = table.toUpper();
    return name == QLatin1String("LEAVE.DAT") || name == QLatin1String("LEAVEACCRUAL.DAT")
        || name == QLatin1String("LEAVEEXPORT.DAT");
}

} // namespace

bool CopyChangedFieldValue(Engine::DataSet &source, Engine::DataSet &target, const QString &column)
{
    Engine::Field *from = source.fieldByName(column);
    Engine::Field *to = target.fieldByName(column);
    if (from->value() == to->value() || (from->isNull() && to->isNull()))
        return false;
    if (!target.isEditing())
        target.edit();
    to->setValue(from->value());
    return true;
}

void MergeFieldDefinitionUpdates(const QString &version)
{
    Engine::Database &product = Custom::UpgradeDatabase();
    if (!product.tableExists(QStringLiteral("upd_rbfield")))
        return;
    const std::unique_ptr<Engine::Table> fields = openUpgradeTable(QStringLiteral("rbField"));
    Engine::Table deliveredRows;
    deliveredRows.setDatabase(&product);
    deliveredRows.setTableName(QStringLiteral("upd_rbfield"));
    deliveredRows.open();
    for (deliveredRows.first(); !deliveredRows.eof(); deliveredRows.next()) {
        const QString table = deliveredRows.fieldByName(QStringLiteral("TableName"))->asString();
        const QString field = deliveredRows.fieldByName(QStringLiteral("FieldName"))->asString();
        if (!fields->locate(QStringLiteral("TableName;FieldName"), {table, field}, Engine::LocateOption::CaseInsensitive)) {
            Custom::UpgradeStep(
                QStringLiteral("INSERT INTO rbfield (Id, TableName, FieldName, FieldAlias, UserAlias, IgnoreFlag, "
                               "Selectable, Searchable, Sortable, DataType, ContactType, ContactTypeAlias, AutoSearch, "
                               "Mandatory, MappedField, Importable, ImportCategory, ImportVisible) select Id, TableName, "
                               "FieldName, FieldAlias, UserAlias, IgnoreFlag, Selectable, Searchable, Sortable, DataType, "
                               "ContactType, ContactTypeAlias, AutoSearch, Mandatory, MappedField, Importable, "
                               "ImportCategory, ImportVisible FROM upd_rbfield WHERE TableName = :TableName AND FieldName "
                               "= :FieldName"),
                0, {{QStringLiteral("TableName"), table}, {QStringLiteral("FieldName"), field}});
            continue;
        }
        for (const char *column : refreshedColumns)
            CopyChangedFieldValue(deliveredRows, *fields, QLatin1String(column));
        if (version == QLatin1String("4.1.0") && isLeaveTable(table)) {
            CopyChangedFieldValue(deliveredRows, *fields, QStringLiteral("FieldAlias"));
            CopyChangedFieldValue(deliveredRows, *fields, QStringLiteral("UserAlias"));
        }
        if (fields->isEditing())
            fields->post();
    }
}

} // namespace Upgrade
