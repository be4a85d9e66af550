/*
 * Keeps the columns and options of grids and trees in a section of the settings store and brings
 * them back. Loading first builds columns from a list of field names, then lays the stored order,
 * widths, visibility and summaries over them; saving writes both the names and the layout from the
 * same column list. Grids and trees share the column format and differ in the view options they
 * store.
 */
#include "GridLayout.h"

#include "DataGrid.h"
#include "DataTreeList.h"
#include "ErrorReport.h"
#include "GridSettings.h"
#include "SettingsStore.h"

#include <QHeaderView>

namespace Toolkit {

namespace {

const QString DisplayFieldsKey = QStringLiteral("DisplayFields");
const QString LoadAllRecordsKey = QStringLiteral("LoadAllRecords");
const QString ColumnCountKey = QStringLiteral("ColumnCount");

// Positions count from 1, both when saving and when restoring.
QString columnKey(int position)
{
    return QStringLiteral("Column%1").arg(position);
}

// "Field,width,visible,summary"
QString columnText(const GridColumn &column)
{
    // The summary is stored as the number of its SummaryKind, so renumbering that enumeration
    // would change the meaning of layouts already saved. A shown column Price, 80 wide, with
    // summary number 1 becomes "Price,80,1,1".
    return QStringLiteral("%1,%2,%3,%4")
        .arg(column.fieldName)
        .arg(column.width)
        .arg(column.visible ? 1 : 0)
        .arg(int(column.summary));
}

void saveColumns(const QList<GridColumn> &columns, SettingsStore &settings, const QString &section)
{
    // The count limits what is read back: after going from six columns to four, any old Column5
    // and Column6 entries are ignored.
    settings.setValue(section, ColumnCountKey, QString::number(columns.size()));
    for (int i = 0; i < columns.size(); ++i)
        settings.setValue(section, columnKey(i + 1), columnText(columns.at(i)));
}

// The stored layout applied to the columns the list has: stored ones first, in stored order,
// with their widths; columns the layout does not name keep their place at the end.
QList<GridColumn> restoredColumns(const QList<GridColumn> &current, const SettingsStore &settings,
                                  const QString &section)
{
    // Matched columns move from remaining to result, so one column cannot be placed twice. With A,
    // B, C in the list and C, A stored, the outcome is C, A, B.
    QList<GridColumn> remaining = current;
    QList<GridColumn> result;
    const int count = settings.value(section, ColumnCountKey).toInt();
    for (int i = 1; i <= count; ++i) {
        const QStringList parts = settings.value(section, columnKey(i)).split(QLatin1Char(','));
        // A short or empty entry is skipped; the column it stood for stays in remaining and ends
        // up at the end.
        if (parts.size() < 4)
            continue;
        for (int c = 0; c < remaining.size(); ++c) {
            if (remaining.at(c).fieldName.compare(parts.at(0), Qt::CaseInsensitive) != 0)
                continue;
            // Removing an element inside the loop is harmless here because the loop ends right
            // after it.
            GridColumn column = remaining.takeAt(c);
            // Stored text is forced into range: a negative or unreadable width becomes 0, anything
            // but "0" means visible, and a summary number of 9 becomes 5.
            column.width = qMax(0, parts.at(1).toInt());
            column.visible = parts.at(2) != QLatin1String("0");
            column.summary = SummaryKind(qBound(0, parts.at(3).toInt(), 5));
            result << column;
            break;
        }
    }
    return result + remaining;
}

QStringList fieldNames(const QList<GridColumn> &columns)
{
    QStringList names;
    for (const GridColumn &column : columns)
        names << column.fieldName;
    return names;
}

// Sets stored to whether the section had its own names, since the returned list no longer tells
// them from the defaults. Empty parts are dropped, so "A;;B" gives A and B.
QStringList displayFields(const SettingsStore &settings, const QString &section, const QString &defaults,
                          bool *stored)
{
    QString text = settings.value(section, DisplayFieldsKey);
    *stored = !text.isEmpty();
    if (text.isEmpty())
        text = defaults;
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

// A list without a tag property gets the number 0. Two lists with the same name and tag share one
// section and overwrite each other's settings.
QString settingsSection(const QObject &list)
{
    return list.objectName() + QLatin1Char('_') + QString::number(list.property("tag").toInt());
}

void saveGridLayout(const DataGrid &grid, SettingsStore &settings, const QString &section)
{
    saveColumns(grid.columns(), settings, section);
    settings.setBoolValue(section, QStringLiteral("HeaderVisible"), grid.isHeaderVisible());
    settings.setBoolValue(section, QStringLiteral("FooterVisible"), grid.isFooterVisible());
    settings.setBoolValue(section, QStringLiteral("GroupPanelVisible"), grid.isGroupPanelVisible());
    settings.setBoolValue(section, QStringLiteral("AutoWidth"), grid.autoWidth());
}

// The current state serves as the default for each option, so a key the section lacks leaves that
// option as it is.
void restoreGridLayout(DataGrid &grid, const SettingsStore &settings, const QString &section)
{
    grid.setColumns(restoredColumns(grid.columns(), settings, section));
    grid.setHeaderVisible(settings.boolValue(section, QStringLiteral("HeaderVisible"), grid.isHeaderVisible()));
    grid.setFooterVisible(settings.boolValue(section, QStringLiteral("FooterVisible"), grid.isFooterVisible()));
    grid.setGroupPanelVisible(settings.boolValue(section, QStringLiteral("GroupPanelVisible"), grid.isGroupPanelVisible()));
    grid.setAutoWidth(settings.boolValue(section, QStringLiteral("AutoWidth"), grid.autoWidth()));
}

void saveTreeLayout(const DataTreeList &tree, SettingsStore &settings, const QString &section)
{
    saveColumns(tree.columns(), settings, section);
    // isHidden() gives the header's own setting, whereas isVisible() would also be false while the
    // window around it is not shown.
    settings.setBoolValue(section, QStringLiteral("HeaderVisible"), !tree.header()->isHidden());
    settings.setBoolValue(section, QStringLiteral("FooterVisible"), tree.isFooterVisible());
}

void restoreTreeLayout(DataTreeList &tree, const SettingsStore &settings, const QString &section)
{
    tree.setColumns(restoredColumns(tree.columns(), settings, section));
    tree.header()->setVisible(settings.boolValue(section, QStringLiteral("HeaderVisible"), !tree.header()->isHidden()));
    tree.setFooterVisible(settings.boolValue(section, QStringLiteral("FooterVisible"), tree.isFooterVisible()));
}

void loadFromIniFileCustomGrid(DataGrid &grid, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                               const QString &defaultDisplayFields, LayoutMode mode, SettingsStore &settings)
{
    const QString section = settingsSection(grid);
    // This mode sets the two options and leaves the columns alone, which is why callers may pass
    // empty defaults with it.
    if (mode == LayoutMode::LoadAll) {
        const bool loadAll = settings.boolValue(section, LoadAllRecordsKey, true);
        grid.setLoadAllRecords(loadAll);
        grid.setRowSelect(!loadAll);
        return;
    }
    // Returns before the columns are removed, so a grid without defaults keeps its columns even
    // when the section names some.
    if (defaultDisplayFields.isEmpty())
        return;
    grid.removeAllColumns();
    bool stored = false;
    for (const QString &name : displayFields(settings, section, defaultDisplayFields, &stored)) {
        try {
            addGridColumn(grid, dataSet, fieldDictionary, name);
        } catch (const Engine::EngineError &) {
            // A field the table no longer has is left out.
        }
    }
    // Has to follow the loop, because the layout can only rearrange columns that are already in
    // the grid.
    if (stored)
        restoreGridLayout(grid, settings, section);
}

void loadFromIniFileCustomTree(DataTreeList &tree, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                               const QString &defaultDisplayFields, LayoutMode mode, SettingsStore &settings)
{
    guarded(QStringLiteral("MainForm.LoadFromIniFileCustomTree"), [&] {
        const QString section = settingsSection(tree);
        const bool wasEnabled = tree.isEnabled();
        // Undoes the freeze below in reverse order on each way out, including the early return and
        // an exception. If the tree was already disabled on entry nothing is frozen here, and so
        // nothing is released.
        struct Hold
        {
            DataTreeList &tree;
            Engine::DataSet &dataSet;
            bool active;
            ~Hold()
            {
                if (!active)
                    return;
                tree.setUpdatesEnabled(true);
                tree.setEnabled(true);
                dataSet.enableControls();
            }
        } hold{tree, dataSet, wasEnabled};
        if (wasEnabled) {
            dataSet.disableControls();
            tree.setEnabled(false);
            tree.setUpdatesEnabled(false);
        }
        if (mode == LayoutMode::LoadAll) {
            const bool loadAll = settings.boolValue(section, LoadAllRecordsKey, true);
            tree.setLoadAllRecords(loadAll);
            tree.setSelectionMode(loadAll ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
            return;
        }
        // There is no early return for empty defaults as with the grid: if the section names no
        // fields either, the tree is left without columns.
        tree.setColumns({});
        bool stored = false;
        for (const QString &name : displayFields(settings, section, defaultDisplayFields, &stored)) {
            // The try is inside the loop so that a name that fails costs one column and the rest
            // are still added.
            try {
                addGridColumn(tree, dataSet, fieldDictionary, name);
            } catch (const Engine::EngineError &) {
            }
        }
        if (stored)
            restoreTreeLayout(tree, settings, section);
    });
}

void saveToIniFileCustom(DataGrid &grid, SettingsStore &settings)
{
    guarded(QStringLiteral("MainForm.SaveToIniFileCustom"), [&] {
        const QString section = settingsSection(grid);
        settings.setBoolValue(section, LoadAllRecordsKey, grid.loadAllRecords());
        // Hidden columns are named too, as their visibility is kept in the layout. Writing the
        // names is also what makes the next load apply that layout; a grid without columns writes
        // an empty text and gets the defaults again.
        settings.setValue(section, DisplayFieldsKey, fieldNames(grid.columns()).join(QLatin1Char(';')));
        saveGridLayout(grid, settings, section);
        settings.flush();
    });
}

void saveToIniFileCustomTree(DataTreeList &tree, SettingsStore &settings)
{
    guarded(QStringLiteral("MainForm.SaveToIniFileCustomTree"), [&] {
        const QString section = settingsSection(tree);
        settings.setBoolValue(section, LoadAllRecordsKey, tree.loadAllRecords());
        settings.setValue(section, DisplayFieldsKey, fieldNames(tree.columns()).join(QLatin1Char(';')));
        saveTreeLayout(tree, settings, section);
        // Flushed once, after the names and the layout are both written.
        settings.flush();
    });
}

} // namespace Toolkit
