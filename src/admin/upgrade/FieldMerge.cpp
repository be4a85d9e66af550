// The field-dictionary merge of the delivered rows.

#include "CommonFiles.h"
#include "StepSupport.h"
#include "UpgradeRunner.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"

#include <QHash>
#include <QSet>

namespace Upgrade {

namespace {

// The columns a delivered row refreshes, in this order; UserAlias is the users' own caption.
const QStringList refreshedColumns = {
    QStringLiteral("Id"),         QStringLiteral("FieldAlias"),     QStringLiteral("IgnoreFlag"),
    QStringLiteral("Selectable"), QStringLiteral("Searchable"),     QStringLiteral("Sortable"),
    QStringLiteral("DataType"),   QStringLiteral("ContactType"),    QStringLiteral("ContactTypeAlias"),
    QStringLiteral("AutoSearch"), QStringLiteral("Mandatory"),      QStringLiteral("MappedField"),
    QStringLiteral("Importable"), QStringLiteral("ImportCategory"), QStringLiteral("ImportVisible")};

// Compares in upper case, so the spelling of the stored table name does not matter.
bool isLeaveTable(const QString &table)
{
    const QString name = table.toUpper();
    return name == QLatin1String("LEAVE.DAT") || name == QLatin1String("LEAVEACCRUAL.DAT")
        || name == QLatin1String("LEAVEEXPORT.DAT");
}

// Upper case makes the match ignore case, and the line break keeps the two names apart: AB with C
// and A with BC would otherwise both give ABC.
QString keyOf(const QVariant &table, const QVariant &field)
{
    return table.toString().toUpper() + QLatin1Char('\n') + field.toString().toUpper();
}

} // namespace

// Copies one column if it differs and tells whether it did. Nullness is compared as well, so a
// null and an empty value that compare as equal still count as a change.
bool CopyChangedFieldValue(const StoredRow &source, StoredRow &target, const QString &column)
{
    const QVariant from = source.value(column);
    const QVariant to = target.value(column);
    if (from == to && from.isNull() == to.isNull())
        return false;
    target[column] = from;
    return true;
}

void MergeFieldDefinitionUpdates(const QString &version)
{
    Engine::Database &product = Custom::UpgradeDatabase();
    // Without the delivered table there is nothing to merge, and rbField stays as it is.
    if (!product.tableExists(QStringLiteral("upd_rbfield")))
        return;
    // This one list sets both the SELECT order and the names given to the values below, so the two
    // cannot drift apart. UserAlias is read although it is not among the refreshed columns,
    // because the leave tables may need it.
    const QStringList columns = QStringList{QStringLiteral("TableName"), QStringLiteral("FieldName"),
                                            QStringLiteral("UserAlias")} + refreshedColumns;
    const auto deliveredRows =
        Engine::DatabaseSql::run(product, QStringLiteral("SELECT \"%1\" FROM \"upd_rbfield\"").arg(columns.join(QStringLiteral("\", \""))),
                                 [](const QString &) { return QVariant(); }, true)
            .rows;
    QHash<QString, StoredRow> delivered;
    for (const QList<QVariant> &values : deliveredRows) {
        StoredRow row;
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), values.value(i));
        // If two delivered rows share a key, the later one replaces the earlier.
        delivered.insert(keyOf(row.value(QStringLiteral("TableName")), row.value(QStringLiteral("FieldName"))), row);
    }
    // Collects the keys that rbField already has during the rewrite; the loop after it inserts
    // only the others, so it has to run second.
    QSet<QString> present;
    rewriteRows(QStringLiteral("rbField"), columns, QString(), [&](StoredRow &field) {
        const QString key = keyOf(field.value(QStringLiteral("TableName")), field.value(QStringLiteral("FieldName")));
        const auto source = delivered.constFind(key);
        // A field that is not delivered keeps all its values.
        if (source == delivered.constEnd())
            return;
        present << key;
        for (const QString &column : refreshedColumns)
            CopyChangedFieldValue(*source, field, column);
        // Elsewhere an existing caption is left to the users; only for version 4.1.0 do the three
        // leave tables take the delivered one.
        if (version == QLatin1String("4.1.0") && isLeaveTable(field.value(QStringLiteral("TableName")).toString()))
            CopyChangedFieldValue(*source, field, QStringLiteral("UserAlias"));
    });
    for (auto it = delivered.constBegin(); it != delivered.constEnd(); ++it) {
        if (present.contains(it.key()))
            continue;
        // A new field has no caption of the users' to protect, so UserAlias is copied with the
        // rest. The names are passed as delivered, not as the upper-case key, so that the
        // comparison finds the row in upd_rbfield whatever its case rules.
        Custom::UpgradeStep(
            QStringLiteral("INSERT INTO rbfield (Id, TableName, FieldName, FieldAlias, UserAlias, IgnoreFlag, Selectable, "
                           "Searchable, Sortable, DataType, ContactType, ContactTypeAlias, AutoSearch, Mandatory, "
                           "MappedField, Importable, ImportCategory, ImportVisible) select Id, TableName, FieldName, "
                           "FieldAlias, UserAlias, IgnoreFlag, Selectable, Searchable, Sortable, DataType, ContactType, "
                           "ContactTypeAlias, AutoSearch, Mandatory, MappedField, Importable, ImportCategory, "
                           "ImportVisible FROM upd_rbfield WHERE TableName = :TableName AND FieldName = :FieldName"),
            0,
            {{QStringLiteral("TableName"), it->value(QStringLiteral("TableName"))},
             {QStringLiteral("FieldName"), it->value(QStringLiteral("FieldName"))}});
    }
}

} // namespace Upgrade
