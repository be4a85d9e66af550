#include "BandHeader.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace Toolkit {

BandHeader::BandHeader(ColumnOfField columnOf, QWidget *parent)
    : QWidget(parent)
    , m_columnOf(std::move(columnOf))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BandHeader::setBands(const QList<GridBand> &bands)
{
    m_bands = bands;
    setVisible(!bands.isEmpty());
    update();
}

void BandHeader::follow(QHeaderView *header)
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_header = header;
    if (header) {
        auto repaint = [this] { update(); };
        m_connections << connect(header, &QHeaderView::sectionResized, this, repaint)
                      << connect(header, &QHeaderView::sectionMoved, this, repaint)
                      << connect(header, &QHeaderView::geometriesChanged, this, repaint)
                      << connect(header, &QHeaderView::sectionCountChanged, this, repaint);
        if (auto *view = qobject_cast<QAbstractScrollArea *>(header->parentWidget()))
            m_connections << connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    }
    update();
}

QRect BandHeader::bandRect(int band) const
{
    if (!m_header || band < 0 || band >= m_bands.size() || !m_bands.at(band).visible)
        return {};
    int left = INT_MAX, right = INT_MIN;
    for (const QString &field : m_bands.at(band).fields) {
        const int column = m_columnOf(field);
        if (column < 0 || column >= m_header->count() || m_header->isSectionHidden(column))
            continue;
        const int x = m_header->sectionViewportPosition(column) + m_header->x();
        left = qMin(left, x);
        right = qMax(right, x + m_header->sectionSize(column));
    }
    if (left > right)
        return {};
    return QRect(left, 0, right - left, height());
}

QSize BandHeader::sizeHint() const
{
    return {0, fontMetrics().height() + 6};
}

void BandHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int band = 0; band < m_bands.size(); ++band) {
        const QRect rect = bandRect(band);
        if (rect.isEmpty())
            continue;
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = rect;
        option.text = m_bands.at(band).caption;
        option.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

} // namespace Toolkit
