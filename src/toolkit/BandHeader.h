#pragma once

#include "GridColumn.h"

#include <QWidget>

class QHeaderView;

namespace Toolkit {

// The band row of a grid: one caption over each group of adjacent columns, following the
// columns' widths, order and scrolling.
class BandHeader : public QWidget
{
    Q_OBJECT
public:
    BandHeader(QHeaderView *columns, QWidget *parent = nullptr);

    void setBands(const QList<GridBand> &bands);
    const QList<GridBand> &bands() const { return m_bands; }
    // Where a band lies over the columns, in this widget's coordinates; empty when all its
    // columns are hidden.
    QRect bandRect(int band) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHeaderView *m_columns;
    QList<GridBand> m_bands;
};

} // namespace Toolkit
