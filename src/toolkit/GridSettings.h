#pragma once

#include "GridColumn.h"

#include "engine/DataSet.h"

#include <functional>

namespace Toolkit {

class DataGrid;
class DataTreeList;
class SettingsStore;
}

class QTreeView;

namespace Toolkit {

// The common set-up of every list: which column a field gets, its summary and caption (with the
// user's field aliases), and the options a screen asks for. The field dictionary is the table
// of user aliases (TableName, FieldName, UserAlias, FieldAlias, MappedField); it may be null.

// The program-wide switch of user field aliases (the FieldDefinitions option).
bool fieldAliasesEnabled();
void setFieldAliasesEnabled(bool on);

ColumnKind gridColumnClass(const Engine::Field &field);
// The column for a field of the dataset; throws NotFound for an unknown field.
GridColumn makeGridColumn(Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary, const QString &fieldName);
GridColumn addGridColumn(DataGrid &grid, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                         const QString &fieldName);
GridColumn addGridColumn(DataTreeList &tree, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                         const QString &fieldName);

// The table a field came from, for the alias lookup: what the installed resolver says (the
// program answers a Table's own name), else the table named in the field's origin ("Staff.Code").
QString aliasTableName(const Engine::DataSet &dataSet, const Engine::Field &field);
using TableNameResolver = std::function<QString(const Engine::DataSet &)>;
void setTableNameResolver(TableNameResolver resolver);

// Looks the user alias of a field up in the dictionary, ignoring case. The level description
// fields keep a caption they already have (the organisation level names give those).
bool userAliasFieldFound(Engine::DataSet *fieldDictionary, const QString &tableName, const QString &fieldName,
                         QString &alias);

// The look and behaviour of a plain tree list (not bound to a dataset): whole rows selected,
// columns sized, moved and sorted by the user, the list's font in the header too, editing in
// place when allowed. Typing searches the first column (Qt's item views always do).
void assignGridSettings(QTreeView &tree, bool editingAllowed, bool automaticSearch);

// What a screen asks of a list.
struct GridOptions
{
    bool loadFromSettings = false;
    QString defaultDisplayFields; // ';' list
    bool loadAllRecords = true;
    bool autoWidth = false;
    bool showHeader = true;
    bool showFooter = false;
    bool showGroupPanel = false;
};

void assignGridSettings(DataGrid &grid, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                        const GridOptions &options, SettingsStore *settings);
void assignGridSettings(DataTreeList &tree, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                        const GridOptions &options, SettingsStore *settings);

} // namespace Toolkit
