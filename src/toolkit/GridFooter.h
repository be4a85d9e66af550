#pragma once

#include <QWidget>

class QHeaderView;

namespace Toolkit {

class DataSetModel;

// The summary footer under a grid: one cell per column, aligned with the header, showing the
// column's summary over every row of the list.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(DataSetModel *model, QHeaderView *header, QWidget *parent = nullptr);

    // Summary text of a column (empty without a summary); computed on demand.
    QString summaryText(int column);
    // Column under a point of the footer, -1 for none.
    int columnAt(int x) const;

    QSize sizeHint() const override;

public slots:
    void recalculate();

signals:
    void contextMenuRequestedForColumn(int column, const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void calculate();
    DataSetModel *m_model;
    QHeaderView *m_header;
    QStringList m_texts;
    bool m_stale = true;
};

} // namespace Toolkit
