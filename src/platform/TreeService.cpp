/*
 * Keeps a tree as a map from code to parent code, plus a list that holds the display order. Both
 * must hold the same codes, so adding and removing change them together. Children and subtrees are
 * worked out from these on each call, and the walks remember visited codes so that a cycle in
 * loaded data cannot trap them.
 */
#include "TreeService.h"

#include <QSet>

void TreeService::clear()
{
    m_parents.clear();
    m_order.clear();
}

void TreeService::load(const QList<Node> &nodes)
{
    clear();
    for (const Node &node : nodes)
        addNode(node.code, node.parentCode);
}

void TreeService::addNode(qint64 code, qint64 parentCode)
{
    // Adding a known code again changes its parent but keeps its place, so no code is listed
    // twice.
    if (!m_parents.contains(code))
        m_order << code;
    m_parents.insert(code, parentCode);
}

void TreeService::removeNode(qint64 code)
{
    if (m_parents.remove(code))
        m_order.removeOne(code);
}

bool TreeService::moveNode(qint64 code, qint64 newParentCode)
{
    // In a chain 1 > 2 > 3, moving 1 below 3 is refused because the ancestors of 3 are 2 and 1. An
    // unknown parent is accepted and makes the node a root.
    if (!contains(code) || code == newParentCode || isCircularReference(code, newParentCode))
        return false;
    m_parents.insert(code, newParentCode);
    return true;
}

bool TreeService::isRoot(qint64 code) const
{
    const qint64 parent = parentOf(code);
    return parent <= 0 || parent == code || !contains(parent);
}

QList<qint64> TreeService::roots() const
{
    QList<qint64> result;
    for (qint64 code : m_order) {
        if (isRoot(code))
            result << code;
    }
    return result;
}

QList<qint64> TreeService::children(qint64 code) const
{
    QList<qint64> result;
    for (qint64 child : m_order) {
        // A node stored as its own parent counts as a root, not as its own child.
        if (child != code && m_parents.value(child) == code)
            result << child;
    }
    return result;
}

QList<qint64> TreeService::ancestors(qint64 code) const
{
    QList<qint64> result;
    QSet<qint64> seen{code};
    qint64 current = code;
    while (contains(current) && !isRoot(current)) {
        current = parentOf(current);
        if (seen.contains(current))
            break; // the stored data holds a cycle
        seen.insert(current);
        result << current;
    }
    return result;
}

bool TreeService::isAncestor(qint64 ancestor, qint64 code) const
{
    return ancestors(code).contains(ancestor);
}

bool TreeService::isCircularReference(qint64 code, qint64 proposedParentCode) const
{
    if (!contains(code) || !contains(proposedParentCode) || code == proposedParentCode)
        return false;
    return isAncestor(code, proposedParentCode);
}

QList<qint64> TreeService::collectNodeKeys(qint64 code) const
{
    QList<qint64> result;
    QSet<qint64> seen{code};
    // Children are listed in one pass over the nodes per level, so a large tree stays linear
    // enough: group the children first.
    QHash<qint64, QList<qint64>> byParent;
    for (qint64 child : m_order)
        byParent[m_parents.value(child)] << child;
    QList<qint64> stack;
    // The stack returns the last entry first, so children are pushed in reverse: for 2 and 3, 3
    // goes on first and 2, with its whole subtree, comes out before it.
    const QList<qint64> first = byParent.value(code);
    for (auto it = first.crbegin(); it != first.crend(); ++it)
        stack << *it;
    while (!stack.isEmpty()) {
        const qint64 current = stack.takeLast();
        if (seen.contains(current))
            continue;
        seen.insert(current);
        result << current;
        const QList<qint64> below = byParent.value(current);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            stack << *it;
    }
    return result;
}

QList<qint64> TreeService::depthFirstOrder() const
{
    QList<qint64> result;
    for (qint64 root : roots()) {
        result << root;
        result << collectNodeKeys(root);
    }
    return result;
}
