/*
 * Lets a caller that holds only a QWidget pointer reach the columns and footer of a DataGrid or
 * DataTreeList. Each function tries a qobject_cast to the grid and then to the tree. A null
 * pointer or another kind of widget fails both casts, so the getters return an empty list, null or
 * false and the setters do nothing.
 */
#include "ListColumns.h"

#include "DataGrid.h"
#include "DataTreeList.h"
#include "GridFooter.h"

namespace Toolkit {

QList<GridColumn> listColumns(const QWidget *list)
{
    if (auto *grid = qobject_cast<const DataGrid *>(list))
        return grid->columns();
    if (auto *tree = qobject_cast<const DataTreeList *>(list))
        return tree->columns();
    return {};
}

void setListColumns(QWidget *list, const QList<GridColumn> &columns)
{
    if (auto *grid = qobject_cast<DataGrid *>(list))
        grid->setColumns(columns);
    else if (auto *tree = qobject_cast<DataTreeList *>(list))
        tree->setColumns(columns);
}

void setListColumnSummary(QWidget *list, int column, SummaryKind kind)
{
    if (auto *grid = qobject_cast<DataGrid *>(list))
        grid->setColumnSummary(column, kind);
    else if (auto *tree = qobject_cast<DataTreeList *>(list))
        tree->setColumnSummary(column, kind);
    // Comes after the summary kind is set, so the footer recalculates with the new kind. The
    // pointer is null for other widgets.
    if (GridFooter *footer = listFooter(list))
        footer->recalculate();
}

GridFooter *listFooter(const QWidget *list)
{
    if (auto *grid = qobject_cast<const DataGrid *>(list))
        return grid->footer();
    if (auto *tree = qobject_cast<const DataTreeList *>(list))
        return tree->footer();
    return nullptr;
}

bool isListFooterVisible(const QWidget *list)
{
    if (auto *grid = qobject_cast<const DataGrid *>(list))
        return grid->isFooterVisible();
    if (auto *tree = qobject_cast<const DataTreeList *>(list))
        return tree->isFooterVisible();
    return false;
}

void setListFooterVisible(QWidget *list, bool visible)
{
    if (auto *grid = qobject_cast<DataGrid *>(list))
        grid->setFooterVisible(visible);
    else if (auto *tree = qobject_cast<DataTreeList *>(list))
        tree->setFooterVisible(visible);
}

} // namespace Toolkit
