/*
 * Reads the rows of a dataset into a flat list of nodes, links them by key and parent values, and
 * serves them to views as a tree. The internal id of an index is the node's place in m_nodes, so
 * indexes hold only until the next reload, which rebuilds everything. Nodes keep a record row
 * instead of field values, and data() fetches the values by that row. Signals of the source lead
 * to reload or followCurrent; in the other direction moveTo sets the current record and reparent
 * writes new parents through the dataset. While moveTo runs, m_moving holds back reloads and
 * currentNodeChanged.
 */
#include "DataTreeModel.h"

#include "DataSetModel.h"
#include "ErrorReport.h"
#include "FieldCaption.h"
#include "GridColours.h"

#include <QBrush>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace Toolkit {

namespace {
const QString NodeMimeType = QStringLiteral("application/x-peplar-tree-nodes");
}

DataTreeModel::DataTreeModel(DataSource *source, QObject *parent)
    : QAbstractItemModel(parent)
    , m_source(source)
{
    connectSource();
    reload();
}

// The settings are copied in the initialiser list because each of the key setters would read all
// rows again.
DataTreeModel::DataTreeModel(DataSource *source, const DataTreeModel &like, QObject *parent)
    : QAbstractItemModel(parent)
    , m_source(source)
    , m_keyField(like.m_keyField)
    , m_parentField(like.m_parentField)
    , m_columns(like.m_columns)
    , m_textKeys(like.m_textKeys)
{
    connectSource();
    reload();
}

void DataTreeModel::connectSource()
{
    DataSource *source = m_source;
    if (!source)
        return;
    connect(source, &DataSource::dataSetReplaced, this, &DataTreeModel::reload);
    connect(source, &DataSource::dataChanged, this, &DataTreeModel::reload);
    connect(source, &DataSource::scrolled, this, &DataTreeModel::followCurrent);
    // Leaving an edit or insert, by post or cancel, reads the rows again. During editing this must
    // not happen, since reload builds no nodes then and the tree would go empty.
    connect(source, &DataSource::stateChanged, this, [this] {
        Engine::DataSet *set = dataSet();
        if (!set || !set->isEditing())
            reload();
    });
    // An edited field changes only the current record's row. The fetcher is refreshed before the
    // signal, because views ask for the values as soon as they get it.
    connect(source, &DataSource::fieldValueChanged, this, [this] {
        m_fetcher.updateCurrent(m_currentRecordRow);
        const QModelIndex current = currentIndex();
        if (current.isValid())
            emit dataChanged(current, current.siblingAtColumn(columnCount() - 1));
    });
}

Engine::DataSet *DataTreeModel::dataSet() const
{
    // Null when the source is gone or inactive, so callers test the result before use.
    return m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
}

void DataTreeModel::setKeyField(const QString &name)
{
    m_keyField = name;
    reload();
}

void DataTreeModel::setParentField(const QString &name)
{
    m_parentField = name;
    reload();
}

void DataTreeModel::setTextKeys(bool on)
{
    m_textKeys = on;
    reload();
}

qint64 DataTreeModel::nodeCode(const QVariant &value) const
{
    if (!m_textKeys)
        return codeFromValue(value);
    // A text that is no row's key gives 0, the same as having no parent. The map has to be filled
    // first, which reload does in a pass of its own.
    return m_codeByKey.value(value.toString(), 0);
}

QModelIndex DataTreeModel::indexOfKey(const QString &key) const
{
    return m_textKeys ? indexOfCode(m_codeByKey.value(key, 0)) : indexOfCode(key.toLongLong());
}

QString DataTreeModel::keyOf(const QModelIndex &index) const
{
    const qint64 code = codeOf(index);
    if (!m_textKeys)
        return code ? QString::number(code) : QString();
    // Node numbers count from 1 and the list from 0, so node 3 has its key at place 2. Code 0 and
    // numbers beyond the list give an empty key.
    return code > 0 && code <= m_keyByCode.size() ? m_keyByCode.at(code - 1) : QString();
}

void DataTreeModel::setColumns(const QList<GridColumn> &columns)
{
    // Columns do not affect the nodes, so no rows are read. The reset tells views that the column
    // count may differ, and currentNodeChanged is not sent.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

qint64 DataTreeModel::codeFromValue(const QVariant &value)
{
    // Codes are whole numbers, stored in some tables as floating point.
    if (!value.isValid() || value.isNull())
        return 0;
    // Rounding rather than cutting off keeps a stored 6.9999999 equal to code 7. Null values have
    // already become 0, no parent.
    return qRound64(value.toDouble());
}

void DataTreeModel::reload()
{
    // A row posted by the dataset's own scroll events (a screen saving the row it leaves) is
    // read once the move is over: the nodes must not change under it.
    if (m_moving) {
        m_reloadPending = true;
        return;
    }
    // From here to endResetModel views must not use old indexes, because all nodes and lookup
    // tables are replaced together.
    beginResetModel();
    m_fetcher.setDataSet(m_source ? m_source->dataSet() : nullptr);
    m_tree.clear();
    m_nodes.clear();
    m_roots.clear();
    m_nodeByCode.clear();
    m_nodeByRecordRow.clear();
    m_codeByKey.clear();
    m_keyByCode.clear();
    Engine::DataSet *set = dataSet();
    Engine::Field *key = set ? set->findField(m_keyField) : nullptr;
    Engine::Field *parentKey = set ? set->findField(m_parentField) : nullptr;
    // Without both fields, or while a record is being edited, the model stays empty.
    if (key && parentKey && !set->isEditing()) {
        // With no columns set, the visible fields become the columns. They are kept for later
        // reloads, which then skip this step.
        if (m_columns.isEmpty()) {
            for (int i = 0; i < set->fieldCount(); ++i) {
                if (!set->field(i)->isVisible())
                    continue;
                GridColumn column;
                column.fieldName = set->field(i)->fieldName();
                m_columns << column;
            }
        }
        m_fetcher.fetchAll();
        const int rows = m_fetcher.rowCount();
        if (m_textKeys) {
            // Every key is numbered first: a parent may come after its children.
            for (int row = 0; row < rows; ++row) {
                // For rows B (parent A) and A, B becomes 1 and A becomes 2, so the parent of B is
                // already known as 2 in the next pass. The size after adding is the number, which
                // makes it count from 1.
                const QString text = m_fetcher.value(row, key->index()).toString();
                if (!m_codeByKey.contains(text)) {
                    m_keyByCode << text;
                    m_codeByKey.insert(text, m_keyByCode.size());
                }
            }
        }
        for (int row = 0; row < rows; ++row) {
            Node node;
            node.code = nodeCode(m_fetcher.value(row, key->index()));
            node.recordRow = row;
            // The skipped row gets no entry in m_nodeByRecordRow either, so there is no current
            // node while it is the current record. From here on places in m_nodes and record rows
            // can differ.
            if (m_nodeByCode.contains(node.code))
                continue; // a duplicate code cannot be placed twice
            m_tree.addNode(node.code, nodeCode(m_fetcher.value(row, parentKey->index())));
            // The size before push_back is the place the node is about to take.
            m_nodeByCode.insert(node.code, int(m_nodes.size()));
            m_nodeByRecordRow.insert(row, int(m_nodes.size()));
            m_nodes.push_back(node);
        }
        // Linking waits until all nodes are registered, since a parent's record may come after its
        // children's.
        for (int i = 0; i < int(m_nodes.size()); ++i) {
            Node &node = m_nodes[i];
            // A node inside a cycle of the stored data would never show; it is listed as a root.
            const QList<qint64> up = m_tree.ancestors(node.code);
            // The last ancestor is the topmost one reached. If 5 has parent 6 and 6 has parent 5,
            // neither is a root nor leads to one, so both are listed at the top.
            const bool reachesRoot = up.isEmpty() || m_tree.isRoot(up.last());
            if (m_tree.isRoot(node.code) || !reachesRoot) {
                node.position = int(m_roots.size());
                m_roots << i;
            } else {
                // An unknown code would give 0 here, the first node, so this branch relies on
                // isRoot being true for a node whose parent names no row.
                const int parentNode = m_nodeByCode.value(m_tree.parentOf(node.code));
                node.parentNode = parentNode;
                // The number of children linked so far is the new child's row, so siblings keep
                // record order.
                node.position = int(m_nodes[parentNode].children.size());
                m_nodes[parentNode].children << i;
            }
        }
    }
    // Worked out before the reset ends, because views then ask for colours and the current node,
    // which depend on it.
    m_currentRecordRow = computeCurrentRecordRow();
    endResetModel();
    // Sent after the reset, so that receivers get an index of the new tree.
    emit currentNodeChanged(currentIndex());
}

const DataTreeModel::Node *DataTreeModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index and an id beyond the list both give null, which callers answer with 0, -1
    // or an empty value.
    if (!index.isValid() || index.internalId() >= m_nodes.size())
        return nullptr;
    return &m_nodes[index.internalId()];
}

QModelIndex DataTreeModel::indexOfCode(qint64 code) const
{
    const auto found = m_nodeByCode.constFind(code);
    if (found == m_nodeByCode.constEnd())
        return {};
    return createIndex(m_nodes[*found].position, 0, quintptr(*found));
}

qint64 DataTreeModel::codeOf(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->code : 0;
}

int DataTreeModel::recordRow(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->recordRow : -1;
}

int DataTreeModel::computeCurrentRecordRow() const
{
    Engine::DataSet *set = dataSet();
    // A record being inserted has no row among the fetched ones yet, so it counts as no current
    // row.
    if (!set || set->isEmpty() || set->state() == Engine::DataSetState::Insert)
        return -1;
    // recNo counts from 1 and record rows from 0.
    return set->recNo() - 1;
}

QModelIndex DataTreeModel::currentIndex() const
{
    // A row of -1 is not in the table, so no current record gives an invalid index.
    const auto found = m_nodeByRecordRow.constFind(m_currentRecordRow);
    if (found == m_nodeByRecordRow.constEnd())
        return {};
    return createIndex(m_nodes[*found].position, 0, quintptr(*found));
}

void DataTreeModel::followCurrent()
{
    m_currentRecordRow = computeCurrentRecordRow();
    // During moveTo the view has already chosen the node. Telling it again would make it select
    // that node alone and undo a selection of several.
    if (!m_moving)
        emit currentNodeChanged(currentIndex());
}

void DataTreeModel::moveTo(const QModelIndex &index)
{
    Engine::DataSet *set = dataSet();
    const Node *node = nodeOf(index);
    // Nothing is done when the record is already current; record row 4 is recNo 5.
    if (!set || !node || set->recNo() == node->recordRow + 1)
        return;
    const int target = node->recordRow + 1;
    m_moving = true;
    guarded(QStringLiteral("DataTreeModel.MoveTo"), [&] { set->setRecNo(target); });
    // Cleared before the pending reload, which would otherwise only be put off again.
    m_moving = false;
    // Asked of the dataset rather than taken from target, so the row is where the dataset really
    // stands after the move.
    m_currentRecordRow = computeCurrentRecordRow();
    if (m_reloadPending) {
        m_reloadPending = false;
        reload();
    }
}

int DataTreeModel::reparent(const QList<qint64> &codes, qint64 newParentCode)
{
    Engine::DataSet *set = dataSet();
    // An active dataset implies a living source, so m_source needs no test of its own.
    if (!set || m_source->isReadOnly())
        return 0;
    int moved = 0;
    // Text keys are taken before any post: a post reloads the tree and renumbers the nodes.
    auto keyValue = [this](qint64 code) -> QVariant {
        // A numeric code is the key itself; a text key has to be looked up by its node number.
        if (!m_textKeys)
            return code;
        return code > 0 && code <= m_keyByCode.size() ? QVariant(m_keyByCode.at(code - 1)) : QVariant();
    };
    QList<QPair<qint64, QVariant>> keys;
    for (qint64 code : codes)
        keys << qMakePair(code, keyValue(code));
    // No parent is stored as 0 for numeric keys and as null for text keys.
    const QVariant parentValue = newParentCode > 0 ? keyValue(newParentCode) : (m_textKeys ? QVariant() : QVariant(0));
    guarded(QStringLiteral("DataTreeModel.Reparent"), [&] {
        for (const auto &[code, key] : keys) {
            // If 2 lies below 1, moving 1 under 2 would cut both off from the top, so 1 is skipped
            // and the other codes go on.
            if (code == newParentCode || m_tree.isCircularReference(code, newParentCode))
                continue;
            // A node already under this parent needs no post and is not counted.
            if (m_tree.parentOf(code) == newParentCode)
                continue;
            if (!set->locate(m_keyField, key))
                continue;
            set->edit();
            set->fieldByName(m_parentField)->setValue(parentValue);
            set->post();
            // Keeps the tree in step, so the next code is tested for a cycle against the new
            // arrangement.
            m_tree.moveNode(code, newParentCode);
            ++moved;
        }
    });
    return moved;
}

QModelIndex DataTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const QList<int> &siblings = parent.isValid() ? nodeOf(parent)->children : m_roots;
    if (row < 0 || row >= siblings.size())
        return {};
    // The id is that of the node itself, not of its parent; parent() finds the way up from it.
    return createIndex(row, column, quintptr(siblings.at(row)));
}

QModelIndex DataTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    if (!node || node->parentNode < 0)
        return {};
    // The row is the parent's place among its own siblings, and the column is 0, since only that
    // column has children.
    return createIndex(m_nodes[node->parentNode].position, 0, quintptr(node->parentNode));
}

int DataTreeModel::rowCount(const QModelIndex &parent) const
{
    // Views ask for children in each column; answering for column 0 alone keeps the subtree from
    // appearing more than once.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return int(m_roots.size());
    const Node *node = nodeOf(parent);
    return node ? int(node->children.size()) : 0;
}

int DataTreeModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

QVariant DataTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    Engine::DataSet *set = dataSet();
    if (!node || !set)
        return {};
    Engine::Field *field = set->findField(m_columns.at(index.column()).fieldName);
    // Reading a value through the fetcher is not const, while data() has to be.
    auto *self = const_cast<DataTreeModel *>(this);
    switch (role) {
    case Qt::DisplayRole:
        return field ? DataSetModel::displayText(*field, self->m_fetcher.value(node->recordRow, field->index())) : QVariant();
    case Qt::EditRole:
        return field ? self->m_fetcher.value(node->recordRow, field->index()) : QVariant();
    case Qt::BackgroundRole: {
        // Nodes with children keep the list's colour; top-level nodes the window colour.
        const GridColours &colours = GridColours::instance();
        if (!node->children.isEmpty() || node->parentNode < 0)
            return {};
        if (node->recordRow == m_currentRecordRow)
            return QBrush(colours.gridRowSelected());
        // The position among siblings picks the shade, so the alternation starts again under each
        // parent.
        return QBrush(colours.alternateRow(node->position, true));
    }
    default:
        return {};
    }
}

QVariant DataTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size())
        return {};
    const GridColumn &column = m_columns.at(section);
    // A caption set on the column wins, then the field's caption, and without a field the column's
    // own name in words.
    if (!column.caption.isEmpty())
        return column.caption;
    Engine::DataSet *set = dataSet();
    Engine::Field *field = set ? set->findField(column.fieldName) : nullptr;
    return field ? fieldCaption(*field) : nameInWords(column.fieldName);
}

Qt::ItemFlags DataTreeModel::flags(const QModelIndex &index) const
{
    // The drop flag is given to the invalid index too, so the empty area below the nodes accepts
    // drops.
    Qt::ItemFlags flags = QAbstractItemModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList DataTreeModel::mimeTypes() const
{
    return {NodeMimeType};
}

QMimeData *DataTreeModel::mimeData(const QModelIndexList &indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    QList<qint64> codes;
    for (const QModelIndex &index : indexes) {
        const qint64 code = codeOf(index);
        // A selected row comes as one index per column. With four columns that is four indexes of
        // one node, and its code is written once.
        if (index.isValid() && !codes.contains(code))
            codes << code;
    }
    stream << codes;
    auto *data = new QMimeData;
    data->setData(NodeMimeType, bytes);
    return data;
}

QList<qint64> DataTreeModel::codesFrom(const QMimeData *data) const
{
    QList<qint64> codes;
    // Data of another kind gives an empty list, which canDropMimeData refuses.
    if (!data || !data->hasFormat(NodeMimeType))
        return codes;
    QDataStream stream(data->data(NodeMimeType));
    stream >> codes;
    return codes;
}

qint64 DataTreeModel::dropParent(int row, const QModelIndex &parent) const
{
    // Onto a node: the nodes become its last children. Between nodes: they join that level.
    // On the empty area: the level of the first node, the top.
    Q_UNUSED(row)
    return parent.isValid() ? codeOf(parent) : 0;
}

bool DataTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                    const QModelIndex &parent) const
{
    if (action != Qt::MoveAction)
        return false;
    const QList<qint64> codes = codesFrom(data);
    const qint64 target = dropParent(row, parent);
    for (qint64 code : codes) {
        // One node that can move is enough. With 2 below 1, dropping 1 and 4 on 2 is allowed for
        // the sake of 4, and reparent leaves 1 where it is.
        if (code != target && !m_tree.isCircularReference(code, target))
            return true;
    }
    return false;
}

bool DataTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    reparent(codesFrom(data), dropParent(row, parent));
    return false; // the rows were moved through the dataset; the view must not remove any
}

} // namespace Toolkit
