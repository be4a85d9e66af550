/*
 * Stores report templates as rows of the report library table, turning a Report into text and back
 * through TemplateFormat. Each operation opens its own table object, and those that address a
 * single item position it with locateItem before they read or write a field. Only the database
 * pointer is shared between calls, so no row position carries over from one to the next.
 */
#include "TemplateStore.h"

#include "Report.h"
#include "ReportError.h"
#include "TemplateFormat.h"

#include "engine/Field.h"
#include "engine/Table.h"

#include <QDateTime>

namespace ReportEngine {

namespace {

// The value list in locateItem follows this column order, so the two have to change together.
const QString itemKey = QStringLiteral("FolderId;ItemType;Name");

void openItems(Engine::Table &table, Engine::Database *database)
{
    table.setDatabase(database);
    table.setTableName(TemplateStore::tableName());
    table.open();
}

bool locateItem(Engine::Table &table, const QString &name, int folderId)
{
    return table.locate(itemKey, QVariantList{folderId, TemplateStore::reportItemType, name},
                        Engine::LocateOption::CaseInsensitive);
}

} // namespace

TemplateStore::TemplateStore(Engine::Database *database)
    : m_database(database)
{
}

bool TemplateStore::exists(const QString &name, int folderId) const
{
    Engine::Table table;
    openItems(table, m_database);
    return locateItem(table, name, folderId);
}

int TemplateStore::folderOf(const QString &name) const
{
    Engine::Table table;
    openItems(table, m_database);
    // The folder is part of the lookup key and is unknown here, so the rows are walked instead.
    // For a name held in folders 3 and 7, the row that comes first in the table's order decides.
    for (table.first(); !table.eof(); table.next()) {
        if (table.fieldByName(QStringLiteral("Name"))->asString().compare(name, Qt::CaseInsensitive) == 0
            && table.fieldByName(QStringLiteral("ItemType"))->asInteger() == reportItemType
            && table.fieldByName(QStringLiteral("FolderId"))->asInteger() != -2)
            return int(table.fieldByName(QStringLiteral("FolderId"))->asInteger());
    }
    return -1;
}

void TemplateStore::load(Report &report, const QString &name, int folderId) const
{
    Engine::Table table;
    openItems(table, m_database);
    if (!locateItem(table, name, folderId))
        throw ReportError(QStringLiteral("The report \"%1\" is not in folder %2 of the report library").arg(name).arg(folderId));
    TemplateFormat::load(report, table.fieldByName(QStringLiteral("Template"))->asBytes(), name);
}

QByteArray TemplateStore::text(const QString &name, int folderId) const
{
    Engine::Table table;
    openItems(table, m_database);
    if (!locateItem(table, name, folderId))
        return QByteArray();
    const QByteArray stored = table.fieldByName(QStringLiteral("Template"))->asBytes();
    // An item whose blob is null gives an empty but non-null array, so isNull() on the result
    // tells a missing item from an empty one.
    return stored.isNull() ? QByteArray("") : stored;
}

void TemplateStore::save(const Report &report, const QString &name, int folderId) const
{
    // The text is made before a row is touched, so an exception here leaves the library as it was.
    const QByteArray text = TemplateFormat::save(report);
    Engine::Table table;
    openItems(table, m_database);
    if (locateItem(table, name, folderId)) {
        // The key columns are left alone: saving "sales" over "Sales" keeps the stored spelling.
        table.edit();
    } else {
        table.append();
        table.fieldByName(QStringLiteral("FolderId"))->setAsInteger(folderId);
        table.fieldByName(QStringLiteral("ItemType"))->setAsInteger(reportItemType);
        table.fieldByName(QStringLiteral("Name"))->setAsString(name);
    }
    table.fieldByName(QStringLiteral("Template"))->setAsBytes(text);
    // The size is in bytes of the encoded text, not in characters.
    table.fieldByName(QStringLiteral("Size"))->setAsInteger(text.size());
    table.fieldByName(QStringLiteral("Modified"))->setAsDateTime(QDateTime::currentDateTime());
    table.post();
}

} // namespace ReportEngine
