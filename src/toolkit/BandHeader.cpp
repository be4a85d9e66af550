/*
 * Paints captions over groups of columns of a QHeaderView. No positions are stored: each paint
 * asks bandRect, which reads the header's current sections, and the header's signals for resized,
 * moved or recounted sections only ask for a repaint.
 */
#include "BandHeader.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace Toolkit {

BandHeader::BandHeader(QHeaderView *columns, QWidget *parent)
    : QWidget(parent)
    , m_columns(columns)
{
    const auto repaint = [this] { update(); };
    connect(columns, &QHeaderView::sectionResized, this, repaint);
    connect(columns, &QHeaderView::sectionMoved, this, repaint);
    connect(columns, &QHeaderView::geometriesChanged, this, repaint);
    connect(columns, &QHeaderView::sectionCountChanged, this, repaint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BandHeader::setBands(const QList<GridBand> &bands)
{
    m_bands = bands;
    update();
}

QSize BandHeader::sizeHint() const
{
    // No width is asked for; the height follows the columns' header.
    return {0, m_columns->sizeHint().height()};
}

QRect BandHeader::bandRect(int band) const
{
    const GridBand &b = m_bands.at(band);
    int left = INT_MAX;
    int right = INT_MIN;
    for (int c = b.firstColumn; c < b.firstColumn + b.columnCount && c < m_columns->count(); ++c) {
        if (m_columns->isSectionHidden(c))
            continue;
        // Sections may have been dragged out of order, so the outermost edges count: columns at
        // 100 and 150, 50 and 80 wide, give left 100 and right 230.
        const int x = m_columns->sectionViewportPosition(c);
        left = qMin(left, x);
        right = qMax(right, x + m_columns->sectionSize(c));
    }
    // With no visible column, left is still INT_MAX and right INT_MIN; the empty rectangle makes
    // paintEvent skip the band.
    if (left >= right)
        return {};
    // The header stands inside the view's frame; the band row starts at the grid's edge.
    const int offset = m_columns->mapTo(parentWidget(), QPoint(0, 0)).x() - mapTo(parentWidget(), QPoint(0, 0)).x();
    return QRect(left + offset, 0, right - left, height());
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
