#pragma once

#include "DataSource.h"
#include "GridColumn.h"
#include "RowFetcher.h"

#include "platform/TreeService.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>

namespace Toolkit {

// The rows of a dataset as a tree, each row under the row whose key field (Code) equals its
// parent field (ParentCode). A tree list shows the whole tree, so the model reads every row
// once (again after the rows change). Dropping nodes on a node re-parents them through the
// dataset, refusing a parent that would close a cycle.
class DataTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit DataTreeModel(DataSource *source, QObject *parent = nullptr);
    // A model over another source with the key fields, key mode and columns of like, read once.
    DataTreeModel(DataSource *source, const DataTreeModel &like, QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    Engine::DataSet *dataSet() const;

    void setKeyField(const QString &name);
    const QString &keyField() const { return m_keyField; }
    void setParentField(const QString &name);
    const QString &parentField() const { return m_parentField; }
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const { return m_columns; }
    const GridColumn &column(int index) const { return m_columns.at(index); }

    // Text keys (user and group codes): each distinct key text gets a node number for the
    // tree service, counted from 1 in record order and renumbered at every reload; a parent text
    // that names no row, or the row itself, makes a root.
    void setTextKeys(bool on);
    bool textKeys() const { return m_textKeys; }
    QModelIndex indexOfKey(const QString &key) const;
    QString keyOf(const QModelIndex &index) const;

    const TreeService &tree() const { return m_tree; }
    QModelIndex indexOfCode(qint64 code) const;
    qint64 codeOf(const QModelIndex &index) const;
    // Row of the node's record in the dataset's order (0-based).
    int recordRow(const QModelIndex &index) const;
    // The node of the dataset's current record.
    QModelIndex currentIndex() const;
    void moveTo(const QModelIndex &index);

    // Makes newParentCode (0: none) the parent of each node, in turn, through the dataset.
    // Nodes that would close a cycle or are their own parent are skipped. Returns the nodes moved.
    int reparent(const QList<qint64> &codes, qint64 newParentCode);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    static qint64 codeFromValue(const QVariant &value);

signals:
    void currentNodeChanged(const QModelIndex &index);

private:
    struct Node
    {
        qint64 code = 0;
        int recordRow = -1;
        int parentNode = -1;     // index into m_nodes, -1 for a root
        QList<int> children;     // indexes into m_nodes
        int position = 0;        // among its siblings
    };
    void connectSource();
    void reload();
    qint64 nodeCode(const QVariant &value) const; // the node number of a key or parent value
    void followCurrent();
    int computeCurrentRecordRow() const;
    QList<qint64> codesFrom(const QMimeData *data) const;
    qint64 dropParent(int row, const QModelIndex &parent) const;
    const Node *nodeOf(const QModelIndex &index) const;

    QPointer<DataSource> m_source;
    RowFetcher m_fetcher;
    QString m_keyField = QStringLiteral("Code");
    QString m_parentField = QStringLiteral("ParentCode");
    QList<GridColumn> m_columns;
    TreeService m_tree;
    std::vector<Node> m_nodes;
    QList<int> m_roots;
    QHash<qint64, int> m_nodeByCode;
    QHash<int, int> m_nodeByRecordRow;
    bool m_textKeys = false;
    QHash<QString, qint64> m_codeByKey; // text keys only
    QStringList m_keyByCode;            // text keys only: node number - 1 -> key
    bool m_moving = false;
    bool m_reloadPending = false; // the rows changed during a move
    int m_currentRecordRow = -1; // asked of the dataset once per move, not per painted cell
};

} // namespace Toolkit
