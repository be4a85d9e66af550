#pragma once

#include "GridColumn.h"

#include <QWidget>
#include <functional>

class QHeaderView;

namespace Toolkit {

// The row of band headings above a grid's column headers: each band spans the columns of its
// fields that are shown, wherever the user moved or sized them.
class BandHeader : public QWidget
{
    Q_OBJECT

public:
    using ColumnOfField = std::function<int(const QString &field)>;
    BandHeader(ColumnOfField columnOf, QWidget *parent = nullptr);

    void setBands(const QList<GridBand> &bands);
    const QList<GridBand> &bands() const { return m_bands; }
    // The column headers the bands follow (the plain view's or the grouped view's).
    void follow(QHeaderView *header);
    // Where a band is drawn, in this widget's coordinates; empty when none of its columns shows.
    QRect bandRect(int band) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColumnOfField m_columnOf;
    QList<GridBand> m_bands;
    QHeaderView *m_header = nullptr;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace Toolkit
