/*
 * Copies the code, parent, level and name of tree rows into memory and answers questions of
 * ancestry, level and height from that copy. The first constructor takes every row and also loads
 * m_tree, on which heightBelow rests. The second follows the parents of one code and leaves m_tree
 * unloaded, so it serves walkUp and levelOf only.
 */
#include "TreeShape.h"

#include "data/associations/RowSetWriter.h"
#include "engine/Table.h"

#include <QSet>

#include <algorithm>

namespace OrganisationTrees {

namespace {

QStringList shapeColumns(const TreeDescriptor &tree)
{
    // Both constructors read the values by position, so this order must match their indexes.
    return {QStringLiteral("Code"), QStringLiteral("ParentCode"), QStringLiteral("Level"), QLatin1String(tree.nameColumn)};
}

qint64 integerOf(const QVariant &value)
{
    return value.isNull() ? 0 : value.toLongLong();
}

} // namespace

// Every row in one narrow statement.
TreeShape::TreeShape(Engine::Table &table, const TreeDescriptor &tree)
{
    Associations::StoredTable stored(table.database(), table.tableName());
    const QList<Associations::StoredTable::Row> rows = stored.select(shapeColumns(tree), {});
    QList<TreeService::Node> nodes;
    nodes.reserve(rows.size());
    m_rows.reserve(rows.size());
    for (const Associations::StoredTable::Row &row : rows) {
        const qint64 code = integerOf(row.values.at(0));
        const Row shape{integerOf(row.values.at(1)), int(integerOf(row.values.at(2))), row.values.at(3).toString()};
        m_rows.insert(code, shape);
        nodes.append({code, shape.parent});
    }
    m_tree.load(nodes);
}

// One row at a time up from the code, one more than a walk takes, so that it knows when the
// chain goes on.
TreeShape::TreeShape(Engine::Table &table, const TreeDescriptor &tree, qint64 from)
{
    Associations::StoredTable stored(table.database(), table.tableName());
    const QStringList columns = shapeColumns(tree);
    // The contains test ends the reading when parents loop; the rows already read still let walkUp
    // find the loop.
    for (qint64 current = from; current > 0 && !m_rows.contains(current) && m_rows.size() <= MaxLevels;) {
        const QList<Associations::StoredTable::Row> rows = stored.select(columns, {{columns.at(0), QStringLiteral("="), current}});
        if (rows.isEmpty())
            break;
        const QVariantList &values = rows.first().values;
        const Row shape{integerOf(values.at(1)), int(integerOf(values.at(2))), values.at(3).toString()};
        m_rows.insert(current, shape);
        current = shape.parent;
    }
}

int TreeShape::levelOf(qint64 code) const
{
    if (code <= 0 || !m_rows.contains(code))
        return 0;
    // A stored level of 0 or null counts as 1 and one of 14 as 10, which leaves 0 to mean a code
    // that is not loaded.
    return std::clamp(m_rows.value(code).level, 1, MaxLevels);
}

TreeShape::Walk TreeShape::walkUp(qint64 code) const
{
    Walk walk;
    QSet<qint64> seen;
    for (qint64 current = code; current > 0 && m_rows.contains(current);) {
        // Tested before the length, so a loop of exactly ten codes is reported as looped and not
        // as too long.
        if (seen.contains(current)) {
            walk.looped = true;
            break;
        }
        // Reached only when an eleventh loaded row follows; a chain of ten that ends at a root
        // sets neither flag.
        if (walk.chain.size() == MaxLevels) {
            walk.tooLong = true;
            break;
        }
        seen.insert(current);
        const Row &row = m_rows[current];
        walk.chain.append({current, levelOf(current), row.name});
        current = row.parent;
    }
    return walk;
}

int TreeShape::heightBelow(qint64 code) const
{
    // Only the difference of depths counts: a row at depth 3 with its deepest descendant at 5
    // gives 2, a leaf gives 0.
    const int own = m_tree.depth(code);
    int deepest = own;
    for (qint64 descendant : m_tree.collectNodeKeys(code))
        deepest = std::max(deepest, m_tree.depth(descendant));
    return deepest - own;
}

} // namespace OrganisationTrees
