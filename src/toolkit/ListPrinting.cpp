/*
 * Turns a grid or tree list into plain text cells first and draws them second, so one drawing
 * routine serves both. gridText() and treeText() read captions, widths and display texts of the
 * shown columns into a ListText; printText() fits the widths to the page and breaks pages between
 * rows. A chart skips all this and prints itself.
 */
#include "ListPrinting.h"

#include "DataGrid.h"
#include "DataSetModel.h"
#include "DataTreeList.h"
#include "GridFooter.h"
#include "OrgChartView.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

namespace Toolkit {

namespace {

// The text of a list as lines of cells, with the columns' relative widths.
struct ListText
{
    // Empty when the list hides its header; printText() then draws no caption line.
    QStringList header;
    QList<QStringList> rows;
    QStringList footer;
    // Section sizes on screen, at least 1 each, in the order of the cells; only their proportions
    // matter in print.
    QList<int> widths;
};

// Adds a node's line before those of its children, so the lines stand as in a fully expanded tree,
// whatever is collapsed on screen.
void addTreeRows(const QAbstractItemModel &model, const QModelIndex &parent, int depth, ListText &text,
                 const QList<int> &columns)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        QStringList cells;
        for (int column : columns) {
            QString cell = model.index(row, column, parent).data(Qt::DisplayRole).toString();
            // Only the column shown first is indented, two spaces a level: a node at depth 3 gets
            // 6 spaces.
            if (column == columns.value(0))
                cell = QString(depth * 2, QLatin1Char(' ')) + cell;
            cells << cell;
        }
        text.rows << cells;
        // By Qt's convention children hang from column 0, whichever column is shown first.
        addTreeRows(model, model.index(row, 0, parent), depth + 1, text, columns);
    }
}

// The logical columns in the order the header shows them, hidden ones left out.
QList<int> shownColumns(const QHeaderView &header, int count)
{
    QList<int> columns;
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header.logicalIndex(visual);
        // logicalIndex() answers -1 for a position the header does not have; such positions are
        // skipped.
        if (logical >= 0 && !header.isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

ListText gridText(DataGrid &grid)
{
    ListText text;
    DataSetModel *model = grid.model();
    QHeaderView *header = grid.view()->horizontalHeader();
    const QList<int> columns = shownColumns(*header, model->columnCount());
    for (int column : columns) {
        text.header << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        text.widths << qMax(1, header->sectionSize(column));
    }
    // Every row, also those a partial load has not fetched yet.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column : columns)
            cells << model->index(row, column).data(Qt::DisplayRole).toString();
        text.rows << cells;
    }
    if (grid.isFooterVisible() && grid.footer())
        for (int column : columns)
            text.footer << grid.footer()->summaryText(column);
    // Cleared only at the end, because the loop that collects the captions also collects the
    // widths, which are needed either way.
    if (!grid.isHeaderVisible())
        text.header.clear();
    return text;
}

ListText treeText(DataTreeList &tree)
{
    ListText text;
    QAbstractItemModel *model = tree.model();
    if (!model)
        return text;
    const QList<int> columns = shownColumns(*tree.header(), model->columnCount());
    for (int column : columns) {
        text.header << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        text.widths << qMax(1, tree.header()->sectionSize(column));
    }
    addTreeRows(*model, QModelIndex(), 0, text, columns);
    if (tree.isFooterVisible() && tree.footer())
        for (int column : columns)
            text.footer << tree.footer()->summaryText(column);
    if (tree.header()->isHidden())
        text.header.clear();
    return text;
}

void printText(const ListText &text, QPrinter &printer)
{
    QPainter painter(&printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height() + 4;
    int total = 0;
    for (int width : text.widths)
        total += width;
    total = qMax(1, total);
    QList<int> lefts;
    QList<int> widths;
    int left = page.left();
    for (int width : text.widths) {
        lefts << left;
        // Shares the page out by proportion: widths 100 and 300 on a page 2000 wide become 500 and
        // 1500. Division rounds down, so the columns may end slightly short of the right edge.
        widths << width * page.width() / total;
        left += widths.last();
    }
    auto drawLine = [&](const QStringList &cells, int top, bool bold) {
        QFont lineFont = font;
        lineFont.setBold(bold);
        painter.setFont(lineFont);
        // Each cell is cut to one line with an ellipsis, which is what lets every row have the
        // same height.
        for (int i = 0; i < cells.size() && i < lefts.size(); ++i)
            painter.drawText(QRect(lefts.at(i) + 2, top, widths.at(i) - 4, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(cells.at(i), Qt::ElideRight, widths.at(i) - 4));
    };
    int top = page.top();
    // Resets the shared top and repeats the captions, so it has to run before the first row of
    // each page is drawn.
    auto startPage = [&] {
        top = page.top();
        if (!text.header.isEmpty()) {
            drawLine(text.header, top, true);
            top += lineHeight;
            painter.drawLine(page.left(), top - 2, page.right(), top - 2);
        }
    };
    startPage();
    for (const QStringList &row : text.rows) {
        if (top + lineHeight > page.bottom()) {
            printer.newPage();
            startPage();
        }
        drawLine(row, top, false);
        top += lineHeight;
    }
    if (!text.footer.isEmpty()) {
        if (top + lineHeight > page.bottom()) {
            printer.newPage();
            startPage();
        }
        painter.drawLine(page.left(), top + 1, page.right(), top + 1);
        drawLine(text.footer, top + 2, true);
    }
}

} // namespace

// For any other widget no painter is opened on the printer, so nothing is printed.
void PrintList(QWidget &list, QPrinter &printer)
{
    if (auto *chart = qobject_cast<OrgChartView *>(&list)) {
        chart->print(printer);
        return;
    }
    if (auto *grid = qobject_cast<DataGrid *>(&list))
        printText(gridText(*grid), printer);
    else if (auto *tree = qobject_cast<DataTreeList *>(&list))
        printText(treeText(*tree), printer);
}

} // namespace Toolkit
