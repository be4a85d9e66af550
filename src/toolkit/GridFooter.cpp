/*
 * Draws a strip of summary cells lined up with a header and works out their texts lazily. Model
 * signals and recalculate() just mark the texts stale and ask for a repaint; painting then calls
 * summaryText(), which runs calculate() when they are stale and otherwise reads the cached list.
 * Each footer serves either a flat model or a tree model, and the small column helpers pick
 * between the two pointers.
 */
#include "GridFooter.h"

#include "DataSetModel.h"
#include "DataTreeModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

#include <vector>

namespace Toolkit {

namespace {

// Running state of one column, fed value by value through add() or, for a total the dataset
// supplies, written straight into sum and count. Nulls are not counted, so 10, null, 20 gives
// count 2, sum 30 and average 15.00.
struct Accumulator
{
    SummaryKind kind = SummaryKind::None;
    double sum = 0;
    QVariant min;
    QVariant max;
    int count = 0;

    void add(const QVariant &value)
    {
        if (!value.isValid() || value.isNull())
            return;
        ++count;
        switch (kind) {
        case SummaryKind::Sum:
        case SummaryKind::Average:
            if (value.typeId() != QMetaType::QDate && value.typeId() != QMetaType::QDateTime
                && value.canConvert<double>())
                sum += value.toDouble();
            break;
        case SummaryKind::Min:
            // The first value is taken because min is still invalid. A value that cannot be
            // ordered against it compares as neither less nor greater, so the kept one stays.
            if (!min.isValid() || QVariant::compare(value, min) == QPartialOrdering::Less)
                min = value;
            break;
        case SummaryKind::Max:
            if (!max.isValid() || QVariant::compare(value, max) == QPartialOrdering::Greater)
                max = value;
            break;
        case SummaryKind::None:
        case SummaryKind::Count:
            break;
        }
    }
};

} // namespace

// The cast picks the private constructor; without it the call would resolve to this one again. A
// delegating constructor cannot initialise members as well, hence the assignment in the body.
GridFooter::GridFooter(DataSetModel *model, QHeaderView *header, QWidget *parent)
    : GridFooter(static_cast<QAbstractItemModel *>(model), header, parent)
{
    m_model = model;
}

GridFooter::GridFooter(DataTreeModel *model, QHeaderView *header, QWidget *parent)
    : GridFooter(static_cast<QAbstractItemModel *>(model), header, parent)
{
    m_tree = model;
}

GridFooter::GridFooter(QAbstractItemModel *model, QHeaderView *header, QWidget *parent)
    : QWidget(parent)
    , m_items(model)
    , m_header(header)
{
    // The flag is set at once, so a summaryText() call before the repaint already recalculates.
    // The repaint waits for the event loop, where Qt merges a burst of updates into one paint; the
    // timer is dropped if the footer is destroyed first.
    auto later = [this] {
        m_stale = true;
        QTimer::singleShot(0, this, [this] { update(); });
    };
    connect(model, &QAbstractItemModel::modelReset, this, later);
    connect(model, &QAbstractItemModel::dataChanged, this, later);
    // Header changes move or resize cells without altering totals, so the texts stay valid.
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
}

int GridFooter::columnCount() const
{
    return m_items->columnCount();
}

SummaryKind GridFooter::summaryOf(int column) const
{
    return m_model ? m_model->column(column).summary : m_tree->column(column).summary;
}

Engine::DataSet *GridFooter::dataSet() const
{
    return m_model ? m_model->dataSet() : m_tree->dataSet();
}

Engine::Field *GridFooter::fieldAt(int column) const
{
    if (m_model)
        return m_model->fieldAt(column);
    Engine::DataSet *set = dataSet();
    return set ? set->findField(m_tree->column(column).fieldName) : nullptr;
}

// Each list handed to take follows the order of columns: position i holds the value of columns[i],
// not of column i.
void GridFooter::readShownRows(const std::vector<int> &columns, const std::function<void(const QVariantList &)> &take)
{
    if (m_tree) {
        readTreeRows(QModelIndex(), columns, take);
        return;
    }
    m_model->fetcher().fetchAll();
    const int rows = m_model->rowCount();
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        for (int c : columns)
            values << m_model->fieldValue(r, c);
        take(values);
    }
}

// Walks depth first, a parent before its children, so nested rows enter the totals too, whether
// expanded or not. Children hang from the index in column 0, as Qt's tree models have it.
void GridFooter::readTreeRows(const QModelIndex &parent, const std::vector<int> &columns,
                              const std::function<void(const QVariantList &)> &take)
{
    for (int r = 0; r < m_tree->rowCount(parent); ++r) {
        QVariantList values;
        for (int c : columns)
            values << m_tree->index(r, c, parent).data(Qt::EditRole);
        take(values);
        readTreeRows(m_tree->index(r, 0, parent), columns, take);
    }
}

void GridFooter::recalculate()
{
    m_stale = true;
    update();
}

void GridFooter::calculate()
{
    // Cleared before any row is read, so a change signalled during the calculation marks the texts
    // stale again.
    m_stale = false;
    m_texts.clear();
    const int columns = columnCount();
    bool any = false;
    for (int c = 0; c < columns; ++c)
        any = any || summaryOf(c) != SummaryKind::None;
    if (!any)
        return;
    std::vector<Accumulator> sums(columns);
    std::vector<int> summed;
    QList<Engine::Field *> fields;
    Engine::DataSet *set = dataSet();
    // Posted rows are totalled by the back end where it can, else read a column at a time
    // without the grid's pages; a row being edited counts with the values it shows.
    const bool posted = set && set->isActive() && !set->isEditing();
    for (int c = 0; c < columns; ++c) {
        Accumulator &sum = sums[c];
        sum.kind = summaryOf(c);
        if (sum.kind == SummaryKind::None)
            continue;
        Engine::Field *field = fieldAt(c);
        QVariant total;
        // When columnTotal() returns true the column is finished and its rows are not read here.
        // Min and Max are not asked for this way and go on to the row reading below.
        if (posted && (sum.kind == SummaryKind::Sum || sum.kind == SummaryKind::Average || sum.kind == SummaryKind::Count)
            && set->columnTotal(field, total, sum.count)) {
            sum.sum = total.toDouble();
            continue;
        }
        // Both lists grow together, so position i of a row belongs to column summed[i]: with
        // columns 1 and 4 left over, row.value(1) goes to sums[4].
        summed.push_back(c);
        fields << field;
    }
    // One column without a field sends all the remaining columns through the shown rows instead.
    if (!summed.empty() && posted && !fields.contains(nullptr)) {
        for (const QVariantList &row : set->columnValues(fields)) {
            for (int i = 0; i < int(summed.size()); ++i)
                sums[summed[i]].add(row.value(i));
        }
    } else if (!summed.empty()) {
        readShownRows(summed, [&](const QVariantList &row) {
            for (int i = 0; i < int(summed.size()); ++i)
                sums[summed[i]].add(row.value(i));
        });
    }
    // Adds a text for each column, empty where there is no summary, so that m_texts can be indexed
    // by column number.
    for (int c = 0; c < columns; ++c) {
        const Engine::Field *field = fieldAt(c);
        const Accumulator &sum = sums[c];
        QString text;
        switch (sum.kind) {
        case SummaryKind::None:
            break;
        case SummaryKind::Sum:
            text = field ? DataSetModel::displayText(*field, sum.sum) : QString::number(sum.sum);
            break;
        case SummaryKind::Min:
            text = field ? DataSetModel::displayText(*field, sum.min) : sum.min.toString();
            break;
        case SummaryKind::Max:
            text = field ? DataSetModel::displayText(*field, sum.max) : sum.max.toString();
            break;
        case SummaryKind::Count:
            text = QString::number(sum.count);
            break;
        case SummaryKind::Average:
            // A column with no counted values shows nothing, which also avoids dividing by zero.
            text = sum.count ? QString::number(sum.sum / sum.count, 'f', 2) : QString();
            break;
        }
        m_texts << text;
    }
}

QString GridFooter::summaryText(int column)
{
    const Engine::DataSet *set = dataSet();
    // While the dataset's controls are disabled the previous texts are returned and the stale flag
    // stays, so the first call after they are enabled recalculates.
    if (m_stale && !(set && set->controlsDisabled()))
        calculate();
    return m_texts.value(column);
}

int GridFooter::columnAt(int x) const
{
    return m_header->logicalIndexAt(x);
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const int left = m_header->geometry().left();
    for (int c = 0; c < columnCount(); ++c) {
        if (m_header->isSectionHidden(c))
            continue;
        // Section positions are relative to the header, so its left edge is added: left 20,
        // position 100 and size 80 give a cell at x 120, 79 wide. Moved and scrolled sections are
        // followed as well.
        const QRect cell(left + m_header->sectionViewportPosition(c), 1, m_header->sectionSize(c) - 1, height() - 2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(cell.adjusted(1, 1, -1, -1));
        const QString text = summaryText(c);
        if (text.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void GridFooter::contextMenuEvent(QContextMenuEvent *event)
{
    // Takes off the offset that painting adds. A click beyond the last section is reported as
    // column -1.
    const int column = m_header->logicalIndexAt(event->pos().x() - m_header->geometry().left());
    emit contextMenuRequestedForColumn(column, event->globalPos());
}

} // namespace Toolkit
