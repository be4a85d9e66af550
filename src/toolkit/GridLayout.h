#pragma once

#include "engine/DataSet.h"

#include <QString>

class QObject;

namespace Toolkit {

class DataGrid;
class DataTreeList;
class SettingsStore;

// Where a list keeps its settings: its component name, "_" and its Tag ("SelectGrid2_2").
QString settingsSection(const QObject &list);

enum class LayoutMode { General, LoadAll };

// Loads a list's columns and options from the user's settings. General: the columns of
// "DisplayFields" (the defaults when it is empty), then, when the section named them, the
// stored layout. LoadAll: the "LoadAllRecords" choice (default true; false switches row
// selection on).
void loadFromIniFileCustomGrid(DataGrid &grid, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                               const QString &defaultDisplayFields, LayoutMode mode, SettingsStore &settings);
void loadFromIniFileCustomTree(DataTreeList &tree, Engine::DataSet &dataSet, Engine::DataSet *fieldDictionary,
                               const QString &defaultDisplayFields, LayoutMode mode, SettingsStore &settings);

// Writes "LoadAllRecords", "DisplayFields" and the list's own layout (column widths, order,
// visibility, summaries, header, footer, group panel, automatic width) into its section.
void saveToIniFileCustom(DataGrid &grid, SettingsStore &settings);
void saveToIniFileCustomTree(DataTreeList &tree, SettingsStore &settings);

// The list's own layout alone.
void saveGridLayout(const DataGrid &grid, SettingsStore &settings, const QString &section);
void restoreGridLayout(DataGrid &grid, const SettingsStore &settings, const QString &section);
void saveTreeLayout(const DataTreeList &tree, SettingsStore &settings, const QString &section);
void restoreTreeLayout(DataTreeList &tree, const SettingsStore &settings, const QString &section);

} // namespace Toolkit
