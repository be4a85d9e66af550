#pragma once

// Closing and reopening every dataset on one table file (so that the table can be re-indexed),
// and rebuilding one index.

#include <QList>
#include <QString>
#include <QStringList>

namespace Engine {
class Database;
class DataSet;
} // namespace Engine

namespace CommonData {

// Closes every open table cursor among the datasets whose table is the named one (any case, with
// or without .DAT), in the order given, and returns them; the list has no limit.
QList<Engine::DataSet *> closeRelatedTables(const QList<Engine::DataSet *> &datasets, const QString &tableName);
// Opens again those of the datasets that are closed, in order; the first failure reaches the
// caller.
void openRelatedTables(const QList<Engine::DataSet *> &closed);

// Makes the named index of the table on the fields (a ';' list), case-insensitive, replacing an
// index of that name; with no fields the index is dropped. A missing index to drop is
// Engine::NotFound naming it.
void modifyIndex(Engine::Database &database, const QString &tableName, const QString &indexFields,
                 const QString &indexName);

// The names of the report items in the folder "History" (type "L") under folder 560, in the
// items' order; empty when there is no such folder. The items' filter is removed again on every
// path.
QStringList historyReportItems(Engine::DataSet &folders, Engine::DataSet &items);

} // namespace CommonData
