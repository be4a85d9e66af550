#pragma once

#include "GridColumn.h"

#include <QList>

class QWidget;

namespace Toolkit {

class GridFooter;

// The columns and the summary footer of a list that is a grid or a tree list, for the commands
// that serve both alike; other widgets have none.
QList<GridColumn> listColumns(const QWidget *list);
void setListColumns(QWidget *list, const QList<GridColumn> &columns);
// The column at that position of listColumns() sums its rows so.
void setListColumnSummary(QWidget *list, int column, SummaryKind kind);
GridFooter *listFooter(const QWidget *list);
bool isListFooterVisible(const QWidget *list);
void setListFooterVisible(QWidget *list, bool visible);

} // namespace Toolkit
