#include "GridFooter.h"

#include "DataSetModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

#include <vector>

namespace Toolkit {

namespace {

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

GridFooter::GridFooter(DataSetModel *model, QHeaderView *header, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_header(header)
{
    auto later = [this] {
        m_stale = true;
        QTimer::singleShot(0, this, [this] { update(); });
    };
    connect(model, &QAbstractItemModel::modelReset, this, later);
    connect(model, &QAbstractItemModel::dataChanged, this, later);
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
}

void GridFooter::recalculate()
{
    m_stale = true;
    update();
}

void GridFooter::calculate()
{
    m_stale = false;
    m_texts.clear();
    const int columns = m_model->columnCount();
    bool any = false;
    for (int c = 0; c < columns; ++c)
        any = any || m_model->column(c).summary != SummaryKind::None;
    if (!any)
        return;
    std::vector<Accumulator> sums(columns);
    std::vector<int> summed;
    QList<Engine::Field *> fields;
    Engine::DataSet *set = m_model->dataSet();
    // Posted rows are totalled by the back end where it can, else read a column at a time
    // without the grid's pages; a row being edited counts with the values it shows.
    const bool posted = set && set->isActive() && !set->isEditing();
    for (int c = 0; c < columns; ++c) {
        Accumulator &sum = sums[c];
        sum.kind = m_model->column(c).summary;
        if (sum.kind == SummaryKind::None)
            continue;
        Engine::Field *field = m_model->fieldAt(c);
        QVariant total;
        if (posted && (sum.kind == SummaryKind::Sum || sum.kind == SummaryKind::Average || sum.kind == SummaryKind::Count)
            && set->columnTotal(field, total, sum.count)) {
            sum.sum = total.toDouble();
            continue;
        }
        summed.push_back(c);
        fields << field;
    }
    if (!summed.empty() && posted && !fields.contains(nullptr)) {
        for (const QVariantList &row : set->columnValues(fields)) {
            for (int i = 0; i < int(summed.size()); ++i)
                sums[summed[i]].add(row.value(i));
        }
    } else if (!summed.empty()) {
        m_model->fetcher().fetchAll();
        const int rows = m_model->rowCount();
        for (int r = 0; r < rows; ++r) {
            for (int c : summed)
                sums[c].add(m_model->fieldValue(r, c));
        }
    }
    for (int c = 0; c < columns; ++c) {
        const Engine::Field *field = m_model->fieldAt(c);
        const Accumulator &sum = sums[c];
        QString text;
        switch (m_model->column(c).summary) {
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
            text = sum.count ? QString::number(sum.sum / sum.count, 'f', 2) : QString();
            break;
        }
        m_texts << text;
    }
}

QString GridFooter::summaryText(int column)
{
    const Engine::DataSet *set = m_model->dataSet();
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
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_header->isSectionHidden(c))
            continue;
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
    const int column = m_header->logicalIndexAt(event->pos().x() - m_header->geometry().left());
    emit contextMenuRequestedForColumn(column, event->globalPos());
}

} // namespace Toolkit
