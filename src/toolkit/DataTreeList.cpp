/*
 * Shows a DataTreeModel as a tree and keeps its current node and the dataset's current record in
 * step. A record change arrives by the model's currentNodeChanged and ends in followCurrent; a
 * node picked by the user goes back through the model's moveTo, and m_following stops the first
 * path from setting off the second. Setters called before there is a data source make a model over
 * none, whose keys and columns the next model takes over. The footer belongs to one model and is
 * built anew with it. Drops are turned into node codes and handed to the model's reparent.
 */
#include "DataTreeList.h"

#include "GridFooter.h"

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace Toolkit {

DataTreeList::DataTreeList(QWidget *parent)
    : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setAutoExpandDelay(700);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsMovable(true);
    // By pixel, so that the range can make room for the footer over the last rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The base view sets its own range at each layout, which drops the room made for the footer,
    // so the room is added again after each change.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &DataTreeList::keepLastRowAboveFooter);
}

void DataTreeList::setDataSource(DataSource *source)
{
    DataTreeModel *old = m_model;
    // The new model takes the old one's keys and columns and reads the rows once.
    m_model = old ? new DataTreeModel(source, *old, this) : new DataTreeModel(source, this);
    // The view must leave the old model before that is deleted. setModel also makes a new
    // selection model, so the currentRowChanged connection has to come after it and be made for
    // each model.
    setModel(m_model);
    delete old;
    connect(m_model, &DataTreeModel::currentNodeChanged, this, &DataTreeList::followCurrent);
    // A reset collapses the tree and loses the current index. The model's setColumns resets
    // without sending currentNodeChanged, so the current node is restored here too. Connected
    // after setModel, this runs after the view's own reset.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        expandAll();
        followCurrent(m_model->currentIndex());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_following && current.isValid())
            m_model->moveTo(current);
    });
    // The model read its rows in its constructor, before these connections existed, so the first
    // expansion and the first current node are set by hand.
    expandAll();
    followCurrent(m_model->currentIndex());
    makeFooter();
}

void DataTreeList::makeFooter()
{
    delete m_footer;
    m_footer = new GridFooter(m_model, header(), this);
    m_footer->setVisible(m_footerShown);
    // The menu works on columns() positions, which follow the header's order.
    connect(m_footer, &GridFooter::contextMenuRequestedForColumn, this, [this](int column, const QPoint &at) {
        // The footer reports logical columns. If logical column 2 has been dragged to the front,
        // the signal carries 0; a negative column is passed on as -1.
        emit footerMenuRequested(column < 0 ? -1 : header()->visualIndex(column), at);
    });
    placeFooter();
}

void DataTreeList::setFooterVisible(bool visible)
{
    // Setting a source, even a null one, also makes the footer, so m_footer can be used below
    // without a test.
    if (!m_model)
        setDataSource(nullptr);
    m_footerShown = visible;
    m_footer->setVisible(visible);
    placeFooter();
    keepLastRowAboveFooter();
}

// The footer lies over the bottom of the rows' area; the scroll range grows by its height.
void DataTreeList::placeFooter()
{
    if (!m_footer)
        return;
    // QRect::bottom() is the last pixel inside, hence the + 1. With rows from y 24, 200 high,
    // bottom() is 223, and a footer 20 high starts at 204 and ends on the same pixel as the rows.
    const QRect rows = viewport()->geometry();
    const int height = m_footer->sizeHint().height();
    m_footer->setGeometry(0, rows.bottom() + 1 - height, rows.right() + 1, height);
    m_footer->raise();
}

void DataTreeList::keepLastRowAboveFooter()
{
    // setMaximum below emits rangeChanged, which calls this method again; m_stretchingRange ends
    // that inner call at once.
    if (m_stretchingRange || !m_footer || !m_footerShown || !m_model || m_model->rowCount() == 0)
        return;
    // The last row shown is found by going down through the last child of each expanded node, not
    // by taking the last root.
    QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
    while (isExpanded(last) && m_model->rowCount(last) > 0)
        last = m_model->index(m_model->rowCount(last) - 1, 0, last);
    // visualRect is relative to the viewport, so the scroll offset is added to get the height of
    // the whole content. Content of 1000 pixels in a viewport of 300 with a footer of 20 needs a
    // maximum of 720 instead of 700.
    const int contentHeight = visualRect(last).bottom() + 1 + verticalOffset();
    const int wanted = qMax(0, contentHeight - viewport()->height() + m_footer->sizeHint().height());
    if (wanted <= verticalScrollBar()->maximum())
        return;
    m_stretchingRange = true;
    verticalScrollBar()->setMaximum(wanted);
    m_stretchingRange = false;
}

void DataTreeList::updateGeometries()
{
    QTreeView::updateGeometries();
    placeFooter();
}

void DataTreeList::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    placeFooter();
}

void DataTreeList::setKeyFields(const QString &keyField, const QString &parentField)
{
    if (!m_model)
        setDataSource(nullptr);
    m_model->setKeyField(keyField);
    m_model->setParentField(parentField);
}

void DataTreeList::setTextKeys(bool on)
{
    if (!m_model)
        setDataSource(nullptr);
    m_model->setTextKeys(on);
}

void DataTreeList::setColumns(const QList<GridColumn> &columns)
{
    if (!m_model)
        setDataSource(nullptr);
    // The names are taken before the model gets its new columns. Upper case makes the comparison
    // ignore case, so a field that only changes its spelling is not announced.
    QStringList before;
    for (const GridColumn &column : m_model->columns())
        before << column.fieldName.toUpper();
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c) {
        // A width of 0 or less leaves the section as wide as it is.
        if (columns.at(c).width > 0)
            header()->resizeSection(c, columns.at(c).width);
        header()->setSectionHidden(c, !columns.at(c).visible);
    }
    if (m_footer)
        m_footer->recalculate();
    // Announced last, when model, header and footer already agree on the new columns.
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).visible && !before.contains(columns.at(c).fieldName.toUpper()))
            emit columnShown(c);
}

void DataTreeList::setColumnSummary(int column, SummaryKind kind)
{
    // The column number is a position in columns(), so in the order shown. Starting from that list
    // carries the present widths and hidden sections through setColumns.
    QList<GridColumn> all = columns();
    if (column < 0 || column >= all.size())
        return;
    all[column].summary = kind;
    setColumns(all);
}

QList<GridColumn> DataTreeList::columns() const
{
    QList<GridColumn> result;
    if (!m_model)
        return result;
    // With logical sections shown in the order 2, 0, 1, the result holds the model's columns 2, 0
    // and 1. A hidden section reports size 0, which setColumns takes as no width.
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        GridColumn column = m_model->column(logical);
        column.width = header()->sectionSize(logical);
        column.visible = !header()->isSectionHidden(logical);
        result << column;
    }
    return result;
}

bool DataTreeList::isCircularReference(qint64 code, qint64 proposedParentCode) const
{
    return m_model && m_model->tree().isCircularReference(code, proposedParentCode);
}

QList<qint64> DataTreeList::collectNodeKeys(qint64 code) const
{
    return m_model ? m_model->tree().collectNodeKeys(code) : QList<qint64>();
}

void DataTreeList::gotoNode(Where where)
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    QModelIndex target;
    const QModelIndex current = currentIndex();
    switch (where) {
    case Where::First:
        target = m_model->index(0, 0);
        break;
    case Where::Prior:
        target = current.isValid() ? indexAbove(current) : QModelIndex();
        break;
    case Where::Next:
        // Without a current node, Next starts at the first one, while Prior goes nowhere.
        target = current.isValid() ? indexBelow(current) : m_model->index(0, 0);
        break;
    case Where::Last: {
        target = m_model->index(m_model->rowCount() - 1, 0);
        while (isExpanded(target) && m_model->rowCount(target) > 0)
            target = m_model->index(m_model->rowCount(target) - 1, 0, target);
        break;
    }
    }
    // Above the first and below the last node the target is invalid and the current node stays.
    // Otherwise the change of current row moves the dataset through moveTo.
    if (target.isValid())
        setCurrentIndex(target);
}

void DataTreeList::followCurrent(const QModelIndex &index)
{
    if (m_following)
        return;
    m_following = true;
    if (index.isValid()) {
        // Replaces the whole selection, so a record change from outside ends a selection of
        // several nodes.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    m_following = false;
}

bool DataTreeList::acceptsSource(QObject *source) const
{
    // Drags are taken only from this very list.
    return source && source->objectName() == objectName() && source == this;
}

qint64 DataTreeList::dropParentAt(const QPoint &position, DropIndicatorPosition *where) const
{
    const QModelIndex under = indexAt(position);
    if (!under.isValid()) {
        if (where)
            *where = OnViewport;
        return 0; // the level of the first node: the top
    }
    const QRect rect = visualRect(under);
    // A quarter of the row at each edge means beside the node, kept between 2 and 12 pixels. A row
    // 20 high has 5 pixels above, 5 below and 10 in the middle that mean onto the node.
    const int margin = qBound(2, rect.height() / 4, 12);
    DropIndicatorPosition indicator = OnItem;
    if (position.y() - rect.top() < margin)
        indicator = AboveItem;
    else if (rect.bottom() - position.y() < margin)
        indicator = BelowItem;
    if (where)
        *where = indicator;
    if (indicator == OnItem)
        return m_model->codeOf(under.siblingAtColumn(0));
    return m_model->tree().parentOf(m_model->codeOf(under.siblingAtColumn(0))); // beside the node
}

void DataTreeList::dropSelectedNodesAt(const QPoint &position)
{
    if (!m_model)
        return;
    // Codes are collected first because indexes do not outlive the reload that a post brings
    // about.
    QList<qint64> codes;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        codes << m_model->codeOf(index);
    if (codes.isEmpty())
        return;
    m_model->reparent(codes, dropParentAt(position));
}

void DataTreeList::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsSource(event->source())) {
        event->ignore();
        return;
    }
    QTreeView::dragEnterEvent(event);
}

void DataTreeList::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsSource(event->source())) {
        event->ignore();
        return;
    }
    QTreeView::dragMoveEvent(event);
}

void DataTreeList::dropEvent(QDropEvent *event)
{
    if (!acceptsSource(event->source())) {
        event->ignore();
        return;
    }
    dropSelectedNodesAt(event->position().toPoint());
    // The base view removes the dragged rows itself when a drag ends as a move, so the action is
    // changed before accepting.
    event->setDropAction(Qt::IgnoreAction); // the dataset moved the rows
    event->accept();
}

} // namespace Toolkit
