/*
 * Closing and reopening work as a pair around index changes: the list returned by
 * closeRelatedTables goes to openRelatedTables once modifyIndex is done. The index rebuild keeps
 * its drop and create in one transaction. The report item lookup stands apart and reads its names
 * through a temporary filter.
 */
#include "RelatedTables.h"

#include "engine/Database.h"
#include "engine/SchemaCache.h"
#include "engine/Table.h"

namespace CommonData {

namespace {

constexpr qint64 LeaveReportsFolder = 560;

// Switches a dataset's filter off and clears it on every way out of the scope.
struct FilterCleared
{
    Engine::DataSet &dataSet;
    ~FilterCleared()
    {
        dataSet.setFiltered(false);
        dataSet.setFilter(QString());
    }
};

} // namespace

QList<Engine::DataSet *> closeRelatedTables(const QList<Engine::DataSet *> &datasets, const QString &tableName)
{
    const QString wanted = Engine::tableBaseName(tableName);
    QList<Engine::DataSet *> found;
    for (Engine::DataSet *dataSet : datasets) {
        // Datasets that are not tables, such as queries, fail the cast and are passed over, as are
        // tables already closed; the result therefore holds just what has to be reopened.
        const auto *table = dynamic_cast<const Engine::Table *>(dataSet);
        if (table && table->isActive()
            && Engine::tableBaseName(table->tableName()).compare(wanted, Qt::CaseInsensitive) == 0)
            found.append(dataSet);
    }
    // Closing waits until the whole list has been examined, so closing one dataset cannot change
    // which others are found active.
    for (Engine::DataSet *dataSet : found)
        dataSet->close();
    return found;
}

void openRelatedTables(const QList<Engine::DataSet *> &closed)
{
    for (Engine::DataSet *dataSet : closed) {
        // One that was reopened in the meantime is left as it is.
        if (!dataSet->isActive())
            dataSet->open();
    }
}

void modifyIndex(Engine::Database &database, const QString &tableName, const QString &indexFields,
                 const QString &indexName)
{
    // Here the drop runs directly, outside the unit below, and a missing index is an error; in the
    // rebuild a missing index just means there is nothing to drop.
    if (indexFields.isEmpty()) {
        database.dropIndex(tableName, indexName);
        return;
    }
    // Drop and create are one unit: an index that cannot be made leaves the old one in place.
    // The lookups of both ask the server for the catalogue's stamp once.
    const Engine::SchemaCache::Hold catalogueHeld;
    // Inside a caller's transaction the work joins it, and commit or rollback is left to the
    // caller; the exception still goes on so that the caller can decide.
    const bool own = !database.inTransaction();
    if (own)
        database.startTransaction();
    try {
        for (const Engine::IndexDef &index : database.storedIndexes(tableName)) {
            if (index.name.compare(indexName, Qt::CaseInsensitive) == 0) {
                // The stored spelling is passed on, since the match ignores case.
                database.dropIndex(tableName, index.name);
                break;
            }
        }
        // Empty parts are skipped, so "Surname;;FirstName" gives two fields.
        database.createIndex(tableName,
                             {indexName, indexFields.split(u';', Qt::SkipEmptyParts), Engine::IndexOption::CaseInsensitive});
        if (own)
            database.commit();
    } catch (...) {
        if (own)
            database.rollback();
        throw;
    }
}

QStringList historyReportItems(Engine::DataSet &folders, Engine::DataSet &items)
{
    if (!folders.isActive())
        folders.open();
    if (!folders.locate(QStringLiteral("Name;ParentId;Type"), {QStringLiteral("History"), LeaveReportsFolder, QStringLiteral("L")}))
        return {};
    const qint64 folderId = folders.fieldByName(QStringLiteral("FolderId"))->asInteger();

    // Set up before the filter is changed, so a failure while opening or reading still removes it.
    // The items dataset stays open afterwards.
    FilterCleared cleared{items};
    items.setFilter(QStringLiteral("FolderId = %1").arg(folderId));
    items.setFiltered(true);
    if (!items.isActive())
        items.open();
    QStringList names;
    for (const Engine::RowValues &row : items.rowsAt(1, items.recordCount()))
        names.append(row.values.at(items.fieldByName(QStringLiteral("Name"))->index()).toString());
    return names;
}

} // namespace CommonData
