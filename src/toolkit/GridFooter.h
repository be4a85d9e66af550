#pragma once

#include "GridColumn.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QHeaderView;
class QModelIndex;

namespace Engine {
class DataSet;
class Field;
}

namespace Toolkit {

class DataSetModel;
class DataTreeModel;

// The summary footer under a grid or a tree list: one cell per column, aligned with the
// header, showing the column's summary over every row of the list.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(DataSetModel *model, QHeaderView *header, QWidget *parent = nullptr);
    GridFooter(DataTreeModel *model, QHeaderView *header, QWidget *parent = nullptr);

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
    GridFooter(QAbstractItemModel *items, QHeaderView *header, QWidget *parent);
    void calculate();
    int columnCount() const;
    SummaryKind summaryOf(int column) const;
    Engine::DataSet *dataSet() const;
    Engine::Field *fieldAt(int column) const;
    // The values of the columns as the list shows them, a row at a time.
    void readShownRows(const std::vector<int> &columns, const std::function<void(const QVariantList &row)> &take);
    void readTreeRows(const QModelIndex &parent, const std::vector<int> &columns,
                      const std::function<void(const QVariantList &row)> &take);

    QAbstractItemModel *m_items;
    DataSetModel *m_model = nullptr;
    DataTreeModel *m_tree = nullptr;
    QHeaderView *m_header;
    QStringList m_texts;
    bool m_stale = true;
};

} // namespace Toolkit
