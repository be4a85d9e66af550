/*
 * Turns dataset fields into column descriptions and sets up grids and trees from a screen's
 * options. makeGridColumn() decides caption, kind, summary and widths, and the addGridColumn()
 * overloads append the result to a list. Control also runs in a circle with the layout code:
 * assignGridSettings() calls its loaders, and these call addGridColumn() for each field name. The
 * alias switch and the table name resolver are shared by the whole program.
 */
#include "GridSettings.h"

#include "DataGrid.h"
#include "DataTreeList.h"
#include "ErrorReport.h"
#include "FieldCaption.h"
#include "GridLayout.h"

#include <QHeaderView>
#include <QTreeView>

namespace Toolkit {

namespace {
// Nothing below tests this switch; userAliasFieldFound() searches the dictionary whatever its
// value.
bool aliasesOn = false;

// Created on first use, so a resolver can be set even during static initialisation. It starts
// empty, and aliasTableName() checks for that before calling it.
TableNameResolver &tableNameResolver()
{
    static TableNameResolver resolver;
    return resolver;
}
} // namespace

bool fieldAliasesEnabled()
{
    return aliasesOn;
}

void setFieldAliasesEnabled(bool on)
{
    aliasesOn = on;
}

ColumnKind gridColumnClass(const Engine::Field &field)
{
    using Engine::FieldType;
    // Tested before the data type, so a lookup field that holds a Boolean or a date still becomes
    // a lookup column.
    if (field.isLookup())
        return ColumnKind::Lookup;
    const FieldType type = field.dataType();
    if (type == FieldType::Boolean)
        return ColumnKind::Check;
    if (type == FieldType::Date || type == FieldType::DateTime)
        return ColumnKind::Date;
    // Bytes, variable bytes and the blob kinds (types 15 to 21) get a button column.
    const int number = int(type);
    // The range works on the enumeration's numbers, so inserting or reordering field types would
    // change which ones get a button.
    if (type == FieldType::Bytes || type == FieldType::VarBytes || (number >= 15 && number <= 21))
        return ColumnKind::Button;
    return ColumnKind::Mask;
}

void setTableNameResolver(TableNameResolver resolver)
{
    tableNameResolver() = std::move(resolver);
}

// The resolver's answer wins unless it is empty. Otherwise the name is cut from the field's
// origin, first at the dot and then at the semicolon: "Orders;Items.Name" gives "Orders;Items" and
// then "Orders".
QString aliasTableName(const Engine::DataSet &dataSet, const Engine::Field &field)
{
    if (tableNameResolver()) {
        const QString name = tableNameResolver()(dataSet);
        if (!name.isEmpty())
            return name;
    }
    const QString origin = field.origin();
    return origin.section(QLatin1Char('.'), 0, 0).section(QLatin1Char(';'), 0, 0);
}

// The alias is read as well as written: the caller's text is left untouched whenever the result is
// false.
bool userAliasFieldFound(Engine::DataSet *fieldDictionary, const QString &tableName, const QString &fieldName,
                         QString &alias)
{
    const bool levelName = fieldName.contains(QLatin1String("LocLevelDescription"), Qt::CaseInsensitive)
        || fieldName.contains(QLatin1String("LevelDescription"), Qt::CaseInsensitive);
    // A level description that already has an alias keeps it, without a search; one with an empty
    // alias is looked up like other fields.
    if (levelName && !alias.isEmpty())
        return false;
    if (!fieldDictionary || !fieldDictionary->isActive())
        return false;
    bool found = false;
    // The returns inside leave just the lambda, with found still false. An entry whose UserAlias
    // is empty therefore counts as not found.
    guarded(QStringLiteral("UserAliasFieldFound"), [&] {
        if (!fieldDictionary->locate(QStringLiteral("TableName;FieldName"), {tableName, fieldName},
                                     Engine::LocateOption::CaseInsensitive))
            return;
        const QString userAlias = fieldDictionary->fieldByName(QStringLiteral("UserAlias"))->asString();
        if (userAlias.isEmpty())
            return;
        alias = userAlias;
        found = true;
    });
    return found;
}

GridColumn makeGridColumn(Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary, const QString &fieldName)
{
    using Engine::FieldType;
    const Engine::Field &field = *dataSet.fieldByName(fieldName);
    GridColumn column;
    // Takes the field's own spelling of its name, which may differ in case from the one passed in.
    column.fieldName = field.fieldName();
    column.caption = fieldCaption(dataSet, field, fieldDictionary);
    // Memo and Graphic are settled here first because gridColumnClass() does not return those two
    // kinds.
    if (field.dataType() == FieldType::Memo)
        column.kind = ColumnKind::Memo;
    else if (field.dataType() == FieldType::Graphic)
        column.kind = ColumnKind::Graphic;
    else
        column.kind = gridColumnClass(field);
    // Numeric columns start with a sum in the footer; a stored layout applied later can replace
    // it.
    switch (field.dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency:
        column.summary = SummaryKind::Sum;
        break;
    default:
        break;
    }
    if (column.kind == ColumnKind::Date)
        column.minWidth = 10;
    if (column.kind == ColumnKind::Graphic) {
        column.minWidth = 10;
        column.width = 10;
    }
    return column;
}

// The returned column is a copy for the caller to read; changing it does not alter the grid.
GridColumn addGridColumn(DataGrid &grid, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                         const QString &fieldName)
{
    const GridColumn column = makeGridColumn(dataSet, fieldDictionary, fieldName);
    grid.addColumn(column);
    return column;
}

GridColumn addGridColumn(DataTreeList &tree, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                         const QString &fieldName)
{
    const GridColumn column = makeGridColumn(dataSet, fieldDictionary, fieldName);
    // The tree takes its columns as a whole list, so the current ones are read, extended and set
    // again.
    QList<GridColumn> all = tree.columns();
    all << column;
    tree.setColumns(all);
    return column;
}

void assignGridSettings(QTreeView &tree, bool editingAllowed, bool automaticSearch)
{
    guarded(QStringLiteral("MainForm.AssignGridSettings"), [&] {
        tree.setAllColumnsShowFocus(true);
        // Lets Qt measure one row and use that height for the rest, so rows must not differ in
        // height.
        tree.setUniformRowHeights(true);
        tree.setSelectionBehavior(QAbstractItemView::SelectRows);
        tree.header()->setSectionsMovable(true);
        tree.header()->setSectionResizeMode(QHeaderView::Interactive);
        tree.header()->setStretchLastSection(true);
        tree.header()->setFont(tree.font());
        tree.setTextElideMode(Qt::ElideRight);
        // The full set of triggers includes a change of the current item, so moving through the
        // cells is enough to open an editor.
        tree.setEditTriggers(editingAllowed ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        // Qt's item views always search the first column by typing, which is what automatic
        // search asks for; without it the search simply finds nothing the user did not type.
        Q_UNUSED(automaticSearch)
        tree.setSortingEnabled(true);
    });
}

void assignGridSettings(DataGrid &grid, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                        const GridOptions &options, SettingsStore *settings)
{
    guarded(QStringLiteral("MainForm.AssignGridSettings"), [&] {
        // The options start empty: only what this screen asks for is switched on below.
        grid.setLoadAllRecords(false);
        grid.setRowSelect(false);
        grid.setMultiSelect(false);
        grid.setAutoSort(false);
        grid.setMultiSort(false);
        grid.setAutoSearch(false);
        grid.setAutoCopy(false);
        grid.setEnterThrough(false);
        grid.setHeaderVisible(options.showHeader);
        grid.setFooterVisible(options.showFooter);
        grid.setAutoWidth(options.autoWidth);
        // With settings at hand the user's stored choice decides, and it sets row selection too.
        // Without them the screen's request is taken directly.
        if (options.loadAllRecords) {
            if (options.loadFromSettings && settings)
                loadFromIniFileCustomGrid(grid, dataSet, fieldDictionary, QString(), LayoutMode::LoadAll, *settings);
            else
                grid.setLoadAllRecords(true);
        }
        grid.setAutoCopy(true);
        grid.setAutoSearch(true);
        grid.setAutoSort(true);
        grid.setEnterThrough(true);
        grid.setMultiSelect(true);
        grid.setMultiSort(true);
        grid.setGroupPanelVisible(options.showGroupPanel);
        // Comes after the options above because the stored layout may override header, footer,
        // group panel and automatic width. It can switch the group panel on again, so the check on
        // loaded records has to stay last.
        if (options.loadFromSettings && settings && !options.defaultDisplayFields.isEmpty())
            loadFromIniFileCustomGrid(grid, dataSet, fieldDictionary, options.defaultDisplayFields,
                                      LayoutMode::General, *settings);
        // Grouping needs every record.
        if (!grid.loadAllRecords())
            grid.setGroupPanelVisible(false);
    });
}

void assignGridSettings(DataTreeList &tree, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                        const GridOptions &options, SettingsStore *settings)
{
    guarded(QStringLiteral("MainForm.AssignGridSettings"), [&] {
        // These are the starting values; a stored layout loaded below can still change the header
        // and footer. Without settings the tree's columns are left as they are.
        tree.header()->setVisible(options.showHeader);
        tree.header()->setStretchLastSection(options.autoWidth);
        tree.setFooterVisible(options.showFooter);
        if (options.loadFromSettings && settings) {
            if (options.loadAllRecords)
                loadFromIniFileCustomTree(tree, dataSet, fieldDictionary, QString(), LayoutMode::LoadAll, *settings);
            // Runs with empty defaults too, in which case the columns come from the stored field
            // names alone.
            loadFromIniFileCustomTree(tree, dataSet, fieldDictionary, options.defaultDisplayFields,
                                      LayoutMode::General, *settings);
        }
    });
}

} // namespace Toolkit
