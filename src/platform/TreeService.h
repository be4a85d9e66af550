#pragma once

#include <QHash>
#include <QList>

// The shape of a tree of records that name their parent by code (locations, positions, areas,
// committees): children, ancestors, subtrees and the cycle test, without any widget. The tree
// lists of the screens and the rules that check a new parent share it.
//
// A parent code of 0 or below, or one that is not in the tree, makes a node a root.
class TreeService
{
public:
    struct Node
    {
        qint64 code = 0;
        qint64 parentCode = 0;
    };

    TreeService() = default;
    explicit TreeService(const QList<Node> &nodes) { load(nodes); }

    void clear();
    // Nodes in the order their children are to be listed.
    void load(const QList<Node> &nodes);
    void addNode(qint64 code, qint64 parentCode);
    void removeNode(qint64 code); // its children become roots
    // Gives a node another parent; false when the node is unknown or that would close a cycle.
    bool moveNode(qint64 code, qint64 newParentCode);

    bool contains(qint64 code) const { return m_parents.contains(code); }
    int count() const { return int(m_order.size()); }
    // The node's parent code as loaded, 0 for a root; 0 for an unknown code.
    qint64 parentOf(qint64 code) const { return m_parents.value(code, 0); }
    bool isRoot(qint64 code) const;
    QList<qint64> roots() const;
    QList<qint64> children(qint64 code) const;
    bool hasChildren(qint64 code) const { return !children(code).isEmpty(); }
    // Ancestors from the parent up to the root; stops at a cycle in the data.
    QList<qint64> ancestors(qint64 code) const;
    // 1 for a root.
    int depth(qint64 code) const { return int(ancestors(code).size()) + 1; }
    bool isAncestor(qint64 ancestor, qint64 code) const;

    // True only when both nodes exist, differ and the node is an ancestor of the proposed
    // parent, so that the proposed parent would close a cycle. A node proposed as its own
    // parent is the caller's own test.
    bool isCircularReference(qint64 code, qint64 proposedParentCode) const;

    // Every descendant's code, depth first in child order, each once.
    QList<qint64> collectNodeKeys(qint64 code) const;

    // Every node in display order: each root followed by its subtree, depth first.
    QList<qint64> depthFirstOrder() const;

private:
    QHash<qint64, qint64> m_parents;
    QList<qint64> m_order;
};
