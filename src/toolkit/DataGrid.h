#pragma once

#include "CellEditors.h"
#include "GridColumn.h"

#include "engine/DataSet.h"
#include "engine/SortFields.h"

#include <QWidget>

class QKeyEvent;
class QLabel;
class QPrinter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QStackedWidget;

namespace Toolkit {

class BandHeader;
class DataSetModel;
class DataSource;
class GridFilterBar;
class GridFooter;
class GroupPanel;

// The data grid: a table view over a data source with the list options of the program (header,
// summary footer, group panel, automatic column width, load-all-records, row selection,
// multi-select in the order rows were picked) and the eight list colours. objectName is the
// component name and tag the Tag; together they name the grid's settings section.
class DataGrid : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    DataSource *dataSource() const;
    void setDataSource(DataSource *source);
    DataSetModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    GridFooter *footer() const { return m_footer; }

    // Columns; widths and order as the user left them.
    QList<GridColumn> columns() const;
    void setColumns(const QList<GridColumn> &columns);
    void addColumn(const GridColumn &column);
    void removeAllColumns() { setColumns({}); }
    int columnCount() const;
    void setColumnSummary(int column, SummaryKind kind);

    bool isHeaderVisible() const;
    void setHeaderVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterVisible(bool visible);
    bool isGroupPanelVisible() const;
    void setGroupPanelVisible(bool visible);
    // The filter bar under the rows (GridFilterBar); hidden, it is emptied and filters nothing.
    bool isFilterBarVisible() const;
    void setFilterBarVisible(bool visible);
    GridFilterBar *filterBar() const { return m_filterBar; }
    bool autoWidth() const { return m_autoWidth; }
    void setAutoWidth(bool on);
    bool loadAllRecords() const { return m_loadAllRecords; }
    void setLoadAllRecords(bool on);
    bool rowSelect() const { return m_rowSelect; }
    void setRowSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    bool isEditable() const;
    void setEditable(bool on);
    // Editors and read-only cells chosen row by row (kept when the data source changes).
    void setCellEditorRule(CellEditorRule rule);
    void setCellReadOnlyRule(CellReadOnlyRule rule);
    // Asked before a check cell toggles, with the row and the value it would take; false refuses.
    using CheckToggleRule = std::function<bool(int row, const QString &fieldName, bool newValue)>;
    void setCheckToggleRule(CheckToggleRule rule);

    // Behaviour options, on unless a screen turns them off. Automatic sort: a click on a
    // column header orders the dataset by the column (again: the other way round), and with
    // multi-sort Shift+click adds the column to the order; the order goes to the dataset
    // (SQL on a table, memory on a memory table). Automatic search: typing finds the first
    // row whose focused text column starts with what was typed. Copy: Ctrl+C puts the
    // selected rows on the clipboard. Enter-through: Enter moves to the next cell.
    bool autoSort() const { return m_autoSort; }
    void setAutoSort(bool on) { m_autoSort = on; }
    bool multiSort() const { return m_multiSort; }
    void setMultiSort(bool on) { m_multiSort = on; }
    bool autoSearch() const { return m_autoSearch; }
    void setAutoSearch(bool on) { m_autoSearch = on; }
    bool autoCopy() const { return m_autoCopy; }
    void setAutoCopy(bool on) { m_autoCopy = on; }
    bool enterThrough() const { return m_enterThrough; }
    void setEnterThrough(bool on) { m_enterThrough = on; }

    // The order the grid gave its dataset, shown by the headers' sort marks.
    QList<Engine::SortField> sortFields() const { return m_sortFields; }
    // Orders the dataset; false (nothing changes) when it cannot be ordered so.
    bool setSortFields(const QList<Engine::SortField> &fields);
    // A header click: by this column alone, or added to the order.
    void sortByColumn(int column, bool addToOrder);
    // The selected rows (or the current one) as tab-separated text, one line a row.
    QString selectionText();
    void copySelectionToClipboard();
    // Finds the first row whose field of the column starts with the text, ignoring case.
    bool searchColumn(int column, const QString &text);

    // Grouping by columns' fields (needs every record loaded; the grid then reads them all).
    QStringList groupFields() const { return m_groupFields; }
    void setGroupFields(const QStringList &fields);
    // Adds a column's field to the grouping (the "Group By This Column" command).
    void groupByColumn(int column);
    // A column header dropped on the group panel: grouped, and columnGrouped told.
    void dropColumnOnGroupPanel(int column);

    // Band headings over runs of columns; a hidden band hides its columns as well.
    void setBands(const QList<GridBand> &bands);
    QList<GridBand> bands() const;
    void setBandVisible(int band, bool visible);
    BandHeader *bandHeader() const { return m_bandHeader; }
    // Shows or hides the column of the field, grouped or not.
    void setColumnHidden(const QString &fieldName, bool hidden);
    bool isColumnHidden(const QString &fieldName) const;
    // Rows the rule names are drawn in bold (kept when the data source changes).
    void setRowBoldRule(std::function<bool(int row)> rule);
    // The grouped rows as shown (made when first grouped).
    QTreeWidget *groupedView() { return groupView(); }

    // Selected rows in the order they were selected, and their bookmarks.
    QList<int> selectedRows() const { return m_selectionOrder; }
    QList<Engine::Bookmark> selectedBookmarks() const;
    int selectedCount() const { return int(m_selectionOrder.size()); }

    // Moves to the first, previous, next or last row.
    enum class Where { First = 0, Prior = 1, Next = 2, Last = 3 };
    void gotoRow(Where where);

    // Paints the whole grid, every row, into a picture (copy to the clipboard, print).
    QImage renderAll();
    // Prints every row, the width fitted to the page, as many pages as it takes.
    void print(QPrinter &printer);

signals:
    void selectedCountChanged(int count);
    void layoutChanged();
    // A right click on a row or the header (the list popup), or on the summary footer over a
    // column (the footer menu).
    void listMenuRequested(const QPoint &globalPosition);
    void footerMenuRequested(int column, const QPoint &globalPosition);
    // The user grouped the list by the column (dragged into the group panel).
    void columnGrouped(int column);
    // A click on a cell, by its field; on a button column also buttonClicked.
    void cellClicked(int row, const QString &fieldName);
    void buttonClicked(int row, const QString &fieldName);
    // The user changed a cell of the row in place.
    void rowEdited(int row, const QString &fieldName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A grid given the button-face colour is read-only and paints no row colours.
    void changeEvent(QEvent *event) override;

private:
    void fitRowHeight();
    QTreeWidget *groupView();
    bool handleKey(QKeyEvent *event);
    void headerMouse(QEvent *event);
    void showSortMarks();
    void followCurrentRow(int row);
    void onSelectionChanged();
    void applyColumnWidths();
    void rebuildGroups();
    void groupItemChanged(QTreeWidgetItem *item, int column);
    void regroupLater();
    void applyHiddenColumns();
    QStringList ruleHiddenFields() const;

    int m_tag = 0;
    int m_pressedColumn = -1;
    DataSetModel *m_model = nullptr;
    QStackedWidget *m_stack;
    QTableView *m_view;
    QTreeWidget *m_groupView = nullptr;
    GroupPanel *m_groupPanel;
    GridFooter *m_footer = nullptr;
    GridFilterBar *m_filterBar = nullptr;
    QStringList m_groupFields;
    QList<int> m_selectionOrder;
    CellReadOnlyRule m_cellReadOnly;
    std::function<bool(int)> m_rowBold;
    CheckToggleRule m_checkToggle;
    BandHeader *m_bandHeader = nullptr;
    QStringList m_hiddenFields;
    bool m_buildingGroups = false;
    bool m_regroupQueued = false;
    bool m_groupsStale = false;
    bool m_autoWidth = false;
    bool m_loadAllRecords = true;
    bool m_rowSelect = false;
    bool m_multiSelect = true;
    bool m_following = false;
    bool m_autoSort = true;
    bool m_multiSort = true;
    bool m_autoSearch = true;
    bool m_autoCopy = true;
    bool m_enterThrough = true;
    QList<Engine::SortField> m_sortFields;
    QString m_searchText;
    qint64 m_lastSearchKey = 0;
};

} // namespace Toolkit
