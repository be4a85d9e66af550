#pragma once

#include <QString>

class QTabBar;
class QWidget;
class TKindForm;

namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataGrid;
}

// The tab filters of the kind forms' child lists and the panels that follow their result: the
// handlers of the tab controls, the stored tab per user, the entries panel's caption and the
// main window's tab-filter and filter-line captions.
namespace Custom {

// The tbc...TabFilterChange handler of a form's tab control: the child table's filter for the
// main record and the chosen tab, the tab stored, the page's panels by the row count.
void TabFilterChange(TKindForm &form, QTabBar &tabs);
// The same by the handler's name ("TFKnowledge.tbcSkillsTabFilterChange"), on the kind's form
// when it has been made; false when there is no such handler or form.
bool TabFilterChange(const QString &handler);

// Custom.SaveTabFilterIndex: the selected tab under the section of the grid beside the tab
// control (grid name, "_", grid Tag), key "TabFilterIndex"; nothing while starting.
void SaveTabFilterIndex(QTabBar &tabs);

// Custom.ShowEntriesPanel: on a change only, the controls inside the panel are shown (rows) or
// hidden and its caption becomes empty or "No Entries for selected filter".
void ShowEntriesPanel(QWidget *panel, bool hasRows);
// The entries panel's caption; empty while its controls show.
QString entriesPanelCaption(const QWidget *panel);

// The page's tab control, nullptr when it has none.
QTabBar *pageTabControl(const TKindForm &form, int tab);

// Custom.TabFilterMenu: the captions of the main window's "Tab filters" submenu for the grid.
void TabFilterMenu(QWidget *grid);
// Custom.AssignFilterLines: the main list's filter lines of the current kind, the stored one ticked.
void AssignFilterLines();
// Custom.FilterLineExpression: stores line n's filter text as the table's list filter and gives
// its caption.
void FilterLineExpression(Engine::DataSet &table, int line, QString &caption);
// Custom.ApplyListFilters: the table's list filter and list tab filter as its filter.
void ApplyListFilters(Engine::DataSet &table);
// Custom.EmptyChildFilter: the grid's table shows no row until its main record is known.
void EmptyChildFilter(Toolkit::DataGrid &grid);
// The same for a list's table by its key field ("Code" when empty).
void EmptyChildFilter(Engine::DataSet &table, const QString &keyField);

} // namespace Custom
