/*
 * Shows the rows of a data source as a table or, when grouped, as a tree, with a group panel, band
 * header, filter bar and footer around it. setDataSource makes the model and connects it both
 * ways: followCurrentRow brings the model's row to the view, and moveTo brings the user's row to
 * the model. The tree holds copies of the model's rows, so model changes queue a rebuild, and
 * edits in the tree go back through groupItemChanged. Rules are kept in the grid because a new
 * data source means a new model.
 */
#include "DataGrid.h"

#include "BandHeader.h"

#include "DataSetModel.h"
#include "DataSource.h"
#include "GridColours.h"
#include "GridFilterBar.h"
#include "GridFooter.h"
#include "GridView.h"
#include "GroupPanel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Toolkit {

namespace {
// Column 0 of a record's tree item holds its model row under this role. Group rows have no such
// value, which is how the tree's handlers tell the two apart.
constexpr int RowRole = Qt::UserRole + 1;
constexpr int MaxPictureHeight = 30000; // beyond this a picture cannot be made
} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_view(new GridView(this))
    , m_groupPanel(new GroupPanel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    // Reads m_model at the time of the call: there is no model yet at this point, and
    // setDataSource replaces it later.
    m_bandHeader = new BandHeader([this](const QString &field) { return m_model ? m_model->columnOfField(field) : -1; }, this);
    m_bandHeader->hide();
    m_bandHeader->follow(m_view->horizontalHeader());
    layout->addWidget(m_bandHeader);
    layout->addWidget(m_stack, 1);
    m_stack->addWidget(m_view);
    m_groupPanel->hide();

    // The list look: no grid lines, no focus rectangle, the selection kept visible.
    m_view->setShowGrid(false);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->verticalHeader()->hide();
    fitRowHeight();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Once the user drags a column, its place on screen (visual index) differs from its model
    // column (logical index). Code that takes a column number must know which of the two it has.
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Highlight, GridColours::instance().gridHighlight());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The inactive colours are set too, so that the selection looks the same when the focus is
    // elsewhere.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, GridColours::instance().gridHighlight());
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    m_view->setPalette(palette);

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        emit listMenuRequested(m_view->viewport()->mapToGlobal(at));
    });
    connect(m_view->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint &at) {
        const QPoint global = m_view->horizontalHeader()->mapToGlobal(at);
        // A screen with a list popup of its own takes the right click; otherwise the header
        // offers grouping by the column.
        if (isSignalConnected(QMetaMethod::fromSignal(&DataGrid::listMenuRequested))) {
            emit listMenuRequested(global);
            return;
        }
        // A click beside the columns gives -1 and opens no menu.
        const int column = m_view->horizontalHeader()->logicalIndexAt(at);
        if (column < 0 || !m_model)
            return;
        QMenu menu(this);
        menu.addAction(tr("Group By This Column"), this, [this, column] { groupByColumn(column); });
        menu.exec(global);
    });
    connect(m_groupPanel, &GroupPanel::ungroupRequested, this, [this](int position) {
        QStringList fields = m_groupFields;
        fields.removeAt(position);
        setGroupFields(fields);
    });
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->installEventFilter(this);
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_autoSort)
            sortByColumn(column, m_multiSort && QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!m_model || !index.isValid())
            return;
        const GridColumn &column = m_model->column(index.column());
        emit cellClicked(index.row(), column.fieldName);
        // A click in a button column raises both signals, cellClicked first.
        if (column.kind == ColumnKind::Button)
            emit buttonClicked(index.row(), column.fieldName);
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, &DataGrid::layoutChanged);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, &DataGrid::layoutChanged);
}

DataGrid::~DataGrid() = default;

void DataGrid::changeEvent(QEvent *event)
{
    // The model shows plain rows when the palette's Base and Button colours are equal.
    // setDataSource makes the same test for a new model, so the two conditions must stay alike.
    if (event->type() == QEvent::PaletteChange && m_model)
        m_model->setPlainRows(palette().color(QPalette::Base) == palette().color(QPalette::Button));
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
    QWidget::changeEvent(event);
}

void DataGrid::fitRowHeight()
{
    // The rows fit the font they are shown in, also when the grid is given another one later.
    m_view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
}

DataSource *DataGrid::dataSource() const
{
    return m_model ? m_model->dataSource() : nullptr;
}

// Replaces the model and the footer, also when the source is null; setters that need a model call
// it that way to get an empty one. Columns, editability and footer visibility belong to the old
// objects, so they are read before those go. The sort order is not carried over.
void DataGrid::setDataSource(DataSource *source)
{
    const QList<GridColumn> kept = m_model ? columns() : QList<GridColumn>();
    const bool footerShown = isFooterVisible();
    const bool editable = isEditable();
    // The footer was built on the old model, so it goes before that model does.
    delete m_footer;
    m_footer = nullptr;
    DataSetModel *old = m_model;
    m_model = new DataSetModel(source, this);
    m_sortFields.clear();
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_model->setAllRecordsLoaded(m_loadAllRecords);
    m_model->setPlainRows(palette().color(QPalette::Base) == palette().color(QPalette::Button));
    m_model->setEditable(editable);
    m_model->setCellReadOnlyRule(m_cellReadOnly);
    m_model->setRowBoldRule(m_rowBold);
    m_model->setCheckToggleRule(m_checkToggle);
    connect(m_model, &DataSetModel::rowEdited, this, &DataGrid::rowEdited);
    // columns() lists them as they stand on screen, so the order the user dragged them into
    // becomes the new model's column order.
    if (!kept.isEmpty())
        m_model->setColumns(kept);
    m_view->setModel(m_model);
    // Deleted only now that the view has the new model, so the view never holds a destroyed one.
    delete old;
    if (m_filterBar)
        m_filterBar->attach(m_model->dataSet());
    m_footer = new GridFooter(m_model, m_view->horizontalHeader(), this);
    layout()->addWidget(m_footer);
    m_footer->setVisible(footerShown);
    // The menu works on columns() positions, which follow the header's order.
    connect(m_footer, &GridFooter::contextMenuRequestedForColumn, this, [this](int column, const QPoint &at) {
        emit footerMenuRequested(column < 0 ? -1 : m_view->horizontalHeader()->visualIndex(column), at);
    });
    connect(m_model, &DataSetModel::currentRowChanged, this, &DataGrid::followCurrentRow);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The header keeps the user's widths and order over a reset of the rows.
        m_selectionOrder.clear();
        if (m_filterBar) // the source may have been given another dataset
            m_filterBar->attach(m_model->dataSet());
        // A reset drops the view's current index, so the dataset's row has to be selected again.
        followCurrentRow(m_model->currentRow());
        if (!m_groupFields.isEmpty())
            rebuildGroups();
    });
    // Grouped rows are a copy: changed rows are grouped again once the change is over.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, changed, this, &DataGrid::regroupLater);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::regroupLater);
    // setModel gave the view a new selection model. These connections therefore have to follow it,
    // and are made again for each model.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::onSelectionChanged);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While followCurrentRow moves the view, m_following is set and the move is not
                // sent back to the model.
                if (!m_following && current.isValid())
                    m_model->moveTo(current.row());
            });
    applyColumnWidths();
    followCurrentRow(m_model->currentRow());
}

// Gives the columns as they stand on screen, with the header's present widths. A position in this
// list is a visual one: with model columns A, B and C, and C dragged to the front, position 0 is
// C, which is model column 2.
QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> result;
    if (!m_model)
        return result;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        GridColumn column = m_model->column(logical);
        column.width = header->sectionSize(logical);
        // A column a band or setColumnHidden hides keeps its own visibility.
        if (!ruleHiddenFields().contains(column.fieldName, Qt::CaseInsensitive))
            column.visible = !header->isSectionHidden(logical);
        result << column;
    }
    return result;
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // Columns can be set before there is a data source; a model without one is made to hold them.
    if (!m_model)
        setDataSource(nullptr);
    m_model->setColumns(columns);
    // The columns come in the order given: forget the header's own moves.
    QHeaderView *header = m_view->horizontalHeader();
    // Works from left to right: when column n is moved to position n, columns 0 to n-1 are already
    // in place, so the move only takes a section from further right and leaves them alone.
    for (int logical = 0; logical < header->count(); ++logical)
        header->moveSection(header->visualIndex(logical), logical);
    applyColumnWidths();
    emit layoutChanged();
}

void DataGrid::addColumn(const GridColumn &column)
{
    // When the model has no columns of its own, the list starts empty, so the first column added
    // stands alone instead of joining the ones shown so far.
    QList<GridColumn> all = m_model && m_model->hasOwnColumns() ? columns() : QList<GridColumn>();
    all << column;
    setColumns(all);
}

int DataGrid::columnCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

// The column is a position in columns(), the numbering footerMenuRequested uses too. Passing the
// list back through setColumns makes the order on screen the model's own order. A position out of
// range changes nothing.
void DataGrid::setColumnSummary(int column, SummaryKind kind)
{
    QList<GridColumn> all = columns();
    if (column < 0 || column >= all.size())
        return;
    all[column].summary = kind;
    setColumns(all);
    if (m_footer)
        m_footer->recalculate();
}

void DataGrid::applyColumnWidths()
{
    if (!m_model)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    const int character = m_view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QHeaderView::ResizeMode mode = m_autoWidth ? QHeaderView::Stretch : QHeaderView::Interactive;
    // Widths are taken only by interactive sections: the mode asked for comes after them.
    header->setSectionResizeMode(QHeaderView::Interactive);
    if (m_groupView)
        m_groupView->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn &column = m_model->column(c);
        int width = column.width;
        // Without a set width the field decides: its display width, else its size up to 30, else
        // 12 characters, plus 12 pixels of margin. A field of size 50 with no display width counts
        // as 30 characters; at 7 pixels each that makes 222.
        if (width <= 0) {
            const Engine::Field *field = m_model->fieldAt(c);
            const int characters = field && field->displayWidth() > 0 ? field->displayWidth()
                : field && field->size() > 0 ? qMin(field->size(), 30) : 12;
            width = characters * character + 12;
        }
        // minWidth counts characters while width is in pixels, hence the product. It also widens a
        // column whose set width is smaller.
        width = qMax(width, column.minWidth * character);
        header->resizeSection(c, width);
        header->setSectionHidden(c, !column.visible);
        if (m_groupView && c < m_groupView->columnCount())
            m_groupView->setColumnWidth(c, width);
    }
    // The loop went by each column's visible flag alone. This hides again the columns that a
    // hidden band or setColumnHidden keeps away.
    applyHiddenColumns();
    header->setSectionResizeMode(mode);
    if (m_groupView)
        m_groupView->header()->setSectionResizeMode(mode);
}

bool DataGrid::isHeaderVisible() const
{
    // isHidden tells whether the header itself was hidden; isVisible would also be false while the
    // grid's window is not on screen. The footer, filter bar and group panel are asked the same
    // way.
    return !m_view->horizontalHeader()->isHidden();
}

void DataGrid::setHeaderVisible(bool visible)
{
    m_view->horizontalHeader()->setVisible(visible);
    if (m_groupView)
        m_groupView->header()->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    return m_footer && !m_footer->isHidden();
}

void DataGrid::setFooterVisible(bool visible)
{
    if (!m_model)
        setDataSource(nullptr);
    m_footer->setVisible(visible);
}

bool DataGrid::isFilterBarVisible() const
{
    return m_filterBar && !m_filterBar->isHidden();
}

void DataGrid::setFilterBarVisible(bool visible)
{
    if (!visible) {
        if (m_filterBar) {
            // The bar is cleared before it is hidden, and the object is kept for the next time it
            // is shown.
            m_filterBar->clear();
            m_filterBar->hide();
        }
        return;
    }
    if (!m_filterBar) {
        m_filterBar = new GridFilterBar(this);
        auto *box = static_cast<QVBoxLayout *>(layout());
        // Goes right below the table, so a footer already in the layout stays at the bottom.
        box->insertWidget(box->indexOf(m_stack) + 1, m_filterBar);
    }
    m_filterBar->attach(m_model ? m_model->dataSet() : nullptr);
    m_filterBar->show();
}

bool DataGrid::isGroupPanelVisible() const
{
    return !m_groupPanel->isHidden();
}

void DataGrid::setGroupPanelVisible(bool visible)
{
    m_groupPanel->setVisible(visible);
    // Groups are taken off in the panel, so hiding it ends the grouping as well.
    if (!visible && !m_groupFields.isEmpty())
        setGroupFields({});
}

void DataGrid::setAutoWidth(bool on)
{
    m_autoWidth = on;
    applyColumnWidths();
}

void DataGrid::setLoadAllRecords(bool on)
{
    m_loadAllRecords = on;
    if (m_model)
        m_model->setAllRecordsLoaded(on);
    if (!on && !m_groupFields.isEmpty())
        setGroupFields({}); // grouping needs every record
}

void DataGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    // Multi-selection forces whole rows whatever m_rowSelect says: onSelectionChanged reads
    // selectedRows(), which lists only rows selected in every column.
    m_view->setSelectionBehavior(on || m_multiSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The selection behaviour depends on m_multiSelect too, so it is worked out again.
    setRowSelect(m_rowSelect);
}

bool DataGrid::isEditable() const
{
    return m_model && m_model->isEditable();
}

void DataGrid::setEditable(bool on)
{
    if (!m_model)
        setDataSource(nullptr);
    m_model->setEditable(on);
}

// Moves the view to the model's row; a negative row clears the current index. When the view
// already stands on the row nothing is done, which matters for multi-selection: a row the user
// picked comes back here through the model, and ClearAndSelect would drop the other selected rows.
void DataGrid::followCurrentRow(int row)
{
    if (!m_model || m_following)
        return;
    m_following = true;
    QItemSelectionModel *selection = m_view->selectionModel();
    if (row < 0) {
        selection->clearCurrentIndex();
    } else if (selection->currentIndex().row() != row) {
        // Stays in the column the view was in; with no current index the column is -1 and the
        // first one is taken.
        const int column = qMax(0, selection->currentIndex().column());
        const QModelIndex index = m_model->index(row, column);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
    m_following = false;
}

// Keeps m_selectionOrder in the order rows were selected, which the selection model does not
// record. Rows still selected keep their places, new ones follow in ascending order, and the
// current row comes last if it is new. From 5, 2, adding 3 and 7 with 7 current gives 5, 2, 3, 7.
void DataGrid::onSelectionChanged()
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    // Keep the rows still selected in their old order, then add the new ones.
    QList<int> ordered;
    for (int row : std::as_const(m_selectionOrder)) {
        if (rows.contains(row))
            ordered << row;
    }
    std::sort(rows.begin(), rows.end());
    const int current = m_view->selectionModel()->currentIndex().row();
    for (int row : std::as_const(rows)) {
        if (!ordered.contains(row) && row != current)
            ordered << row;
    }
    if (rows.contains(current) && !ordered.contains(current))
        ordered << current; // the row just clicked comes last
    // Only the count is compared, so replacing one selected row by another updates the order
    // without a signal.
    const bool changed = ordered.size() != m_selectionOrder.size();
    m_selectionOrder = ordered;
    if (changed)
        emit selectedCountChanged(int(m_selectionOrder.size()));
}

QList<Engine::Bookmark> DataGrid::selectedBookmarks() const
{
    QList<Engine::Bookmark> bookmarks;
    // The bookmarks come in the order of selection, not of the table. Without a model the list is
    // empty and m_model is not touched.
    for (int row : m_selectionOrder)
        bookmarks << m_model->bookmark(row);
    return bookmarks;
}

void DataGrid::gotoRow(Where where)
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    const int current = qMax(0, m_model->currentRow());
    const int last = m_model->rowCount() - 1;
    int target = current;
    switch (where) {
    case Where::First: target = 0; break;
    case Where::Prior: target = qMax(0, current - 1); break;
    case Where::Next: target = qMin(last, current + 1); break;
    case Where::Last: target = last; break;
    }
    // Only the model is moved here; the view comes along through followCurrentRow.
    m_model->moveTo(target);
}

void DataGrid::groupByColumn(int column)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    const QString field = m_model->column(column).fieldName;
    if (m_groupFields.contains(field, Qt::CaseInsensitive))
        return;
    setGroupPanelVisible(true);
    // The new field becomes the innermost level below the groups already there.
    setGroupFields(m_groupFields + QStringList{field});
}

// Switches between table and tree. An empty list brings the table back; otherwise all records are
// loaded, the groups built and the tree put in front. The band header has to follow whichever
// header is then on show, so each branch ends by telling it.
void DataGrid::setGroupFields(const QStringList &fields)
{
    m_groupFields = fields;
    QStringList captions;
    for (const QString &field : fields) {
        // A field without a column is still accepted, and the panel shows its plain name.
        const int column = m_model ? m_model->columnOfField(field) : -1;
        captions << (column >= 0 ? m_model->headerData(column, Qt::Horizontal).toString() : field);
    }
    m_groupPanel->setGroups(captions);
    if (fields.isEmpty()) {
        m_stack->setCurrentWidget(m_view);
        m_bandHeader->follow(m_view->horizontalHeader());
        return;
    }
    if (!m_loadAllRecords)
        setLoadAllRecords(true);
    rebuildGroups();
    m_stack->setCurrentWidget(groupView());
    m_bandHeader->follow(m_groupView->header());
}

QTreeWidget *DataGrid::groupView()
{
    // Made when the rows are first grouped: most grids never are.
    if (m_groupView)
        return m_groupView;
    m_groupView = new QTreeWidget(this);
    m_groupView->setPalette(m_view->palette());
    m_groupView->setRootIsDecorated(true);
    m_groupView->setAlternatingRowColors(false);
    m_groupView->header()->setVisible(isHeaderVisible());
    m_stack->addWidget(m_groupView);
    connect(m_groupView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_buildingGroups && item && m_model && item->data(0, RowRole).isValid())
            m_model->moveTo(item->data(0, RowRole).toInt());
    });
    connect(m_groupView, &QTreeWidget::itemChanged, this, &DataGrid::groupItemChanged);
    return m_groupView;
}

// Builds the tree afresh in one pass over the model's rows. For each row the groups on its path
// are found or made level by level, and the row's item is hung under the innermost one. Counts,
// spanning and expansion follow at the end, when all rows are in.
void DataGrid::rebuildGroups()
{
    // groupView() makes the tree if there is none, so m_groupView can be used from here on. Its
    // signals are blocked so that filling it does not look like the user's edits.
    const QSignalBlocker quiet(groupView());
    m_buildingGroups = true;
    // This build takes in the changes so far, so one still queued by regroupLater finds nothing
    // left to do.
    m_groupsStale = false;
    // Resets the flag on every way out, including the early return below.
    const auto built = qScopeGuard([this] { m_buildingGroups = false; });
    m_groupView->clear();
    if (!m_model || m_groupFields.isEmpty())
        return;
    const int columns = m_model->columnCount();
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << m_model->headerData(c, Qt::Horizontal).toString();
    m_groupView->setColumnCount(columns);
    m_groupView->setHeaderLabels(headers);
    // Fetching can add rows to the model; m_buildingGroups keeps regroupLater from queuing another
    // build for them.
    m_model->fetcher().fetchAll();
    QList<int> groupColumns;
    for (const QString &field : std::as_const(m_groupFields))
        groupColumns << m_model->columnOfField(field);
    // Group rows keyed by their values level by level, in the order the values first appear.
    // Items are filled before they join the tree, which then takes them all at once.
    struct Group
    {
        QTreeWidgetItem *item = nullptr;
        int rows = 0;
    };
    QList<Group> groups;
    // Holds positions in groups, not pointers, because appending to the list may move its
    // elements.
    QHash<QString, qsizetype> groupOfPath;
    // Rows come mostly in runs of one group: each level's last path is tried first.
    QStringList lastPaths(groupColumns.size());
    QList<qsizetype> lastGroups(groupColumns.size(), -1);
    QList<QTreeWidgetItem *> topLevel;
    QTreeWidgetItem *current = nullptr;
    // What depends on the column alone is asked once: its field, whether it shows a check box,
    // and its alignment, which is set only where it is not the tree's own.
    constexpr int plainAlignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    const QList<GridColumn> gridColumns = m_model->columns();
    QList<bool> checkColumns;
    QList<int> alignments;
    QList<Engine::Field *> fields;
    for (int c = 0; c < columns; ++c) {
        checkColumns << (gridColumns.value(c).kind == ColumnKind::Check);
        alignments << (m_model->rowCount() > 0
                           ? m_model->data(m_model->index(0, c), Qt::TextAlignmentRole).toInt()
                           : plainAlignment);
        fields << m_model->fieldAt(c);
    }
    Engine::DataSet *set = m_model->dataSet();
    const int editedRow = set && set->isEditing() ? m_model->currentRow() : -1;
    constexpr Qt::ItemFlags cellFlags = Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    QList<QVariant> values(columns);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // The row's values are read once, as the model shows them (the edited row live).
        const QList<QVariant> *stored = row == editedRow ? nullptr : m_model->fetcher().values(row);
        // Stored values are found by the field's index in the dataset, not by the column number,
        // since columns may stand in another order. Columns without a field, and rows without
        // stored values, are asked of the model.
        for (int c = 0; c < columns; ++c)
            values[c] = stored && fields.at(c) ? stored->value(fields.at(c)->index()) : m_model->fieldValue(row, c);
        QStringList texts;
        texts.reserve(columns);
        for (int c = 0; c < columns; ++c)
            texts << (checkColumns.at(c) || !fields.at(c) ? QString() : DataSetModel::displayText(*fields.at(c), values.at(c)));
        QTreeWidgetItem *parent = nullptr;
        QString path;
        for (int level = 0; level < groupColumns.size(); ++level) {
            const int column = groupColumns.at(level);
            const QString value = column >= 0 ? texts.at(column) : QString();
            // The path carries the outer values as well, so equal inner values under different
            // outer groups stay apart. The separator keeps "ab" with "c" from giving the same path
            // as "a" with "bc".
            path = level == 0 ? value : path + QLatin1Char('\x1f') + value;
            // The remembered path includes the outer levels, so a change of outer group also makes
            // the inner one be looked up anew.
            if (lastGroups.at(level) < 0 || lastPaths.at(level) != path) {
                auto found = groupOfPath.constFind(path);
                if (found == groupOfPath.constEnd()) {
                    found = groupOfPath.insert(path, groups.size());
                    groups.append(Group{});
                }
                lastPaths[level] = path;
                lastGroups[level] = found.value();
            }
            // Taken only after the append above, which could have left an earlier reference
            // dangling.
            Group &group = groups[lastGroups.at(level)];
            if (!group.item) {
                group.item = new QTreeWidgetItem;
                if (parent)
                    parent->addChild(group.item);
                else
                    topLevel << group.item;
                group.item->setText(0, headers.value(column) + QStringLiteral(" : ") + value);
            }
            // Counted at every level: an outer group with inner groups of 3 and 2 rows ends up
            // showing 5, not 2.
            ++group.rows;
            parent = group.item;
        }
        // Last column first: the item then sizes its columns once, not once a column.
        auto *item = new QTreeWidgetItem;
        for (int c = columns - 1; c >= 0; --c)
            item->setText(c, texts.at(c));
        item->setData(0, RowRole, row);
        Qt::ItemFlags flags = item->flags() & ~cellFlags;
        // The model's font and text colour are the row's (the bold-row and colour rules).
        const QVariant font = columns > 0 ? m_model->data(m_model->index(row, 0), Qt::FontRole) : QVariant();
        const QVariant colour = columns > 0 ? m_model->data(m_model->index(row, 0), Qt::ForegroundRole) : QVariant();
        for (int c = 0; c < columns; ++c) {
            if (checkColumns.at(c))
                item->setCheckState(c, values.at(c).toBool() ? Qt::Checked : Qt::Unchecked);
            if (alignments.at(c) != plainAlignment)
                item->setTextAlignment(c, Qt::Alignment(alignments.at(c)));
            if (font.isValid())
                item->setFont(c, font.value<QFont>());
            if (colour.isValid())
                item->setForeground(c, colour.value<QBrush>());
            // The model is asked only until both flags are found; one editable or checkable cell
            // is enough to give the flag to the item.
            if ((flags & cellFlags) != cellFlags)
                flags |= m_model->flags(m_model->index(row, c)) & cellFlags;
        }
        // Tree items carry one set of flags: a cell the model keeps read-only refuses the
        // change in groupItemChanged.
        item->setFlags(flags);
        if (parent)
            parent->addChild(item);
        else
            topLevel << item;
        if (row == m_model->currentRow())
            current = item;
    }
    // The count can be added only now, when the last row has been placed.
    for (const Group &group : std::as_const(groups))
        group.item->setText(0, group.item->text(0) + QStringLiteral(" (%1)").arg(group.rows));
    m_groupView->addTopLevelItems(topLevel);
    // Spanning, like the expanding below, takes effect only on items that are already in a tree,
    // so it cannot be set while the groups are built.
    for (const Group &group : std::as_const(groups))
        group.item->setFirstColumnSpanned(true);
    if (current)
        m_groupView->setCurrentItem(current);
    // Only the groups have rows to show: expanding them is expanding all.
    for (const Group &group : std::as_const(groups))
        group.item->setExpanded(true);
    // The grouped rows keep the columns' widths, and fill the width as the columns do.
    m_groupView->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < columns; ++c)
        m_groupView->setColumnWidth(c, m_view->horizontalHeader()->sectionSize(c));
    m_groupView->header()->setSectionResizeMode(m_autoWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
    applyHiddenColumns();
}

// Queues one rebuild for the next turn of the event loop, however many changes come before it: 200
// changed rows still mean one build. The delay is needed for edits made in the tree, too. Their
// setData can lead here from within groupItemChanged, and rebuilding at once would delete the item
// still being handled.
void DataGrid::regroupLater()
{
    if (m_groupFields.isEmpty() || m_buildingGroups)
        return;
    m_groupsStale = true;
    if (m_regroupQueued)
        return;
    m_regroupQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_regroupQueued = false;
        // A reset since the change has grouped the rows already.
        if (m_groupsStale && !m_groupFields.isEmpty())
            rebuildGroups();
    });
}

// Carries an edit in the tree to the model. itemChanged does not say what was changed, so the cell
// is compared with the model: by check state where the model has one, otherwise by text. Group
// rows hold no model row and are passed over.
void DataGrid::groupItemChanged(QTreeWidgetItem *item, int column)
{
    if (m_buildingGroups || !m_model || !item->data(0, RowRole).isValid())
        return;
    const QModelIndex index = m_model->index(item->data(0, RowRole).toInt(), column);
    const QVariant check = m_model->data(index, Qt::CheckStateRole);
    bool changed = false;
    if (check.isValid() && check.toInt() != int(item->checkState(column)))
        changed = m_model->setData(index, int(item->checkState(column)), Qt::CheckStateRole);
    else if (!check.isValid() && item->text(column) != m_model->data(index).toString())
        changed = m_model->setData(index, item->text(column), Qt::EditRole);
    if (!changed) { // refused: the cell shows the record again
        // Without the blocker, putting the old value back would raise itemChanged and come in here
        // again.
        const QSignalBlocker quiet(m_groupView);
        if (check.isValid())
            item->setCheckState(column, Qt::CheckState(m_model->data(index, Qt::CheckStateRole).toInt()));
        else
            item->setText(column, m_model->data(index).toString());
    }
}

void DataGrid::setBands(const QList<GridBand> &bands)
{
    m_bandHeader->setBands(bands);
    applyHiddenColumns();
}

QList<GridBand> DataGrid::bands() const
{
    return m_bandHeader->bands();
}

void DataGrid::setBandVisible(int band, bool visible)
{
    QList<GridBand> all = m_bandHeader->bands();
    if (band < 0 || band >= all.size())
        return;
    all[band].visible = visible;
    setBands(all);
}

void DataGrid::setColumnHidden(const QString &fieldName, bool hidden)
{
    // Taken out first, so that hiding a field twice leaves one entry and showing it once is
    // enough.
    m_hiddenFields.removeAll(fieldName);
    if (hidden)
        m_hiddenFields << fieldName;
    applyHiddenColumns();
}

bool DataGrid::isColumnHidden(const QString &fieldName) const
{
    const int column = m_model ? m_model->columnOfField(fieldName) : -1;
    // A field that has no column counts as hidden.
    return column < 0 || m_view->horizontalHeader()->isSectionHidden(column);
}

// The rule is stored as well as passed on, because setDataSource hands it to each new model. The
// check-toggle and read-only rules work the same way.
void DataGrid::setRowBoldRule(std::function<bool(int row)> rule)
{
    m_rowBold = std::move(rule);
    if (m_model)
        m_model->setRowBoldRule(m_rowBold);
}

// Collects the fields hidden by setColumnHidden or by a hidden band. columns() leaves the visible
// flag of these untouched, so that showing the band again brings each column back as it was set
// before.
QStringList DataGrid::ruleHiddenFields() const
{
    QStringList hidden = m_hiddenFields;
    for (const GridBand &band : m_bandHeader->bands()) {
        if (!band.visible)
            hidden << band.fields;
    }
    return hidden;
}

void DataGrid::applyHiddenColumns()
{
    if (!m_model)
        return;
    const QStringList hidden = ruleHiddenFields();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn &column = m_model->column(c);
        // Three things must agree for a column to show: its own visible flag, its band, and
        // setColumnHidden.
        const bool hide = !column.visible || hidden.contains(column.fieldName, Qt::CaseInsensitive);
        m_view->horizontalHeader()->setSectionHidden(c, hide);
        if (m_groupView && c < m_groupView->columnCount())
            m_groupView->setColumnHidden(c, hide);
    }
    m_bandHeader->update();
}

// Paints the whole table, not just the part on screen, by enlarging the grid until the rows fit,
// rendering it, and then restoring size, scroll bars and scroll position. Every setting changed on
// the way has to be put back before the return.
QImage DataGrid::renderAll()
{
    if (!m_model)
        return QImage(size(), QImage::Format_RGB32);
    const QHeaderView *header = m_view->horizontalHeader();
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    int height = (isHeaderVisible() ? header->height() : 0) + rowHeight * m_model->rowCount() + 2 * m_view->frameWidth();
    if (isFooterVisible())
        height += m_footer->sizeHint().height() + 3;
    if (isGroupPanelVisible())
        height += m_groupPanel->sizeHint().height();
    // The limit cuts long tables: at 20 pixels a row the picture ends after roughly 1500 rows.
    height = qMin(height, MaxPictureHeight);
    const int width = qMax(header->length() + 2 * m_view->frameWidth(), 1);
    const QSize kept = size();
    const Qt::ScrollBarPolicy vertical = m_view->verticalScrollBarPolicy();
    const Qt::ScrollBarPolicy horizontal = m_view->horizontalScrollBarPolicy();
    // Scroll bars would take room from the rows and show up in the picture.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read before the resize, which shrinks the scroll range and with it the value.
    const int scrolledTo = m_view->verticalScrollBar()->value();
    auto *view = static_cast<GridView *>(m_view);
    view->setLaidOutWhileHidden(true);
    resize(width, height);
    layout()->activate(); // a hidden grid gets no resize event to lay itself out
    m_view->verticalScrollBar()->setValue(0);
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(palette().color(QPalette::Base));
    render(&picture);
    resize(kept);
    layout()->activate();
    // Has to wait until the old size is laid out again; at full height the range is too short and
    // the value would be clamped.
    m_view->verticalScrollBar()->setValue(scrolledTo);
    m_view->setVerticalScrollBarPolicy(vertical);
    m_view->setHorizontalScrollBarPolicy(horizontal);
    view->setLaidOutWhileHidden(false);
    return picture;
}

void DataGrid::print(QPrinter &printer)
{
    const QImage picture = renderAll();
    QPainter painter(&printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Shrinks the picture to the page width but never enlarges it beyond its size at 96 dots per
    // inch. At 300 dpi the upper limit is 3.125; a picture 1600 wide on a page of 2400 gets 1.5.
    const qreal scale = qMin(qreal(page.width()) / picture.width(), printer.resolution() / 96.0);
    // Page height in picture pixels: 3000 at a scale of 1.5 holds 2000. At least 1, or the loop
    // would not advance.
    const int sliceHeight = qMax(1, int(page.height() / scale));
    for (int top = 0; top < picture.height(); top += sliceHeight) {
        if (top > 0)
            printer.newPage();
        // The last slice is cut to what is left, since copy fills any area outside the picture
        // with black.
        const QImage slice = picture.copy(0, top, picture.width(), qMin(sliceHeight, picture.height() - top));
        painter.drawImage(QRectF(0, 0, slice.width() * scale, slice.height() * scale), slice);
    }
}

void DataGrid::setCellEditorRule(CellEditorRule rule)
{
    // A view does not delete its delegate when given another, so the old one is deleted here. The
    // new one has the view as its parent and goes with it.
    delete m_view->itemDelegate();
    m_view->setItemDelegate(new CellEditorDelegate(std::move(rule), [this](int column) {
        const QList<GridColumn> shown = columns();
        return column >= 0 && column < shown.size() ? shown.at(column).fieldName : QString();
    }, m_view));
}

void DataGrid::setCheckToggleRule(CheckToggleRule rule)
{
    m_checkToggle = std::move(rule);
    if (m_model)
        m_model->setCheckToggleRule(m_checkToggle);
}

void DataGrid::setCellReadOnlyRule(CellReadOnlyRule rule)
{
    m_cellReadOnly = std::move(rule);
    if (m_model)
        m_model->setCellReadOnlyRule(m_cellReadOnly);
}

} // namespace Toolkit
