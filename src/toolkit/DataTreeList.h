#pragma once

#include "DataTreeModel.h"

#include <QTreeView>

namespace Toolkit {

class GridFooter;

// The tree list over a data source: nodes by Code and ParentCode, the current node following
// the current record, nodes dragged within the list re-parented (never into their own subtree).
// objectName and tag name its settings section, as for the grid.
class DataTreeList : public QTreeView
{
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DataTreeList(QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_model ? m_model->dataSource() : nullptr; }
    DataTreeModel *treeModel() const { return m_model; }
    void setKeyFields(const QString &keyField, const QString &parentField);
    // Keys that are text (see DataTreeModel::setTextKeys); kept when the data source changes.
    void setTextKeys(bool on);
    // Columns of fields the list did not show before are announced by columnShown.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    void setColumnSummary(int column, SummaryKind kind);

    // The summary footer under the rows, as on a grid.
    GridFooter *footer() const { return m_footer; }
    bool isFooterVisible() const { return m_footerShown; }
    void setFooterVisible(bool visible);

    bool loadAllRecords() const { return m_loadAllRecords; }
    void setLoadAllRecords(bool on) { m_loadAllRecords = on; }

    // The cycle test: true when both nodes are in the list, differ, and the node lies above
    // the proposed parent.
    bool isCircularReference(qint64 code, qint64 proposedParentCode) const;
    // First, previous, next or last node in the order shown.
    enum class Where { First = 0, Prior = 1, Next = 2, Last = 3 };
    void gotoNode(Where where);
    // Every key below the node, depth first.
    QList<qint64> collectNodeKeys(qint64 code) const;
    // Drop of the selected nodes at a point of the list, as a mouse drop would do it.
    void dropSelectedNodesAt(const QPoint &position);

signals:
    void columnShown(int column);
    // A right click on the summary footer over a column (the footer menu).
    void footerMenuRequested(int column, const QPoint &globalPosition);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void followCurrent(const QModelIndex &index);
    bool acceptsSource(QObject *source) const;
    qint64 dropParentAt(const QPoint &position, DropIndicatorPosition *where = nullptr) const;
    void makeFooter();
    void placeFooter();
    void keepLastRowAboveFooter();

    DataTreeModel *m_model = nullptr;
    int m_tag = 0;
    bool m_loadAllRecords = true;
    bool m_following = false;
    GridFooter *m_footer = nullptr;
    bool m_footerShown = false;
    bool m_stretchingRange = false;
};

} // namespace Toolkit
