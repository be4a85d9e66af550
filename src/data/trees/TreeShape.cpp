#include "TreeShape.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "engine/Table.h"

#include <QSet>

#include <algorithm>

namespace OrganisationTrees {

namespace {

qint64 integerOf(const Engine::Field &field)
{
    return field.isNull() ? 0 : field.asInteger();
}

} // namespace

TreeShape::TreeShape(Engine::Table &table, const TreeDescriptor &tree)
{
    Engine::Query query;
    query.setDatabase(table.database());
    query.setSql(QStringLiteral("SELECT Code, ParentCode, Level, %1 FROM %2")
                     .arg(QLatin1String(tree.nameColumn), Engine::tableBaseName(table.tableName())));
    query.open();
    QList<TreeService::Node> nodes;
    for (query.first(); !query.eof(); query.next()) {
        const qint64 code = integerOf(*query.field(0));
        const Row row{integerOf(*query.field(1)), int(integerOf(*query.field(2))), query.field(3)->asString()};
        m_rows.insert(code, row);
        nodes.append({code, row.parent});
    }
    query.close();
    m_tree.load(nodes);
}

int TreeShape::levelOf(qint64 code) const
{
    if (code <= 0 || !m_rows.contains(code))
        return 0;
    return std::clamp(m_rows.value(code).level, 1, MaxLevels);
}

TreeShape::Walk TreeShape::walkUp(qint64 code) const
{
    Walk walk;
    QSet<qint64> seen;
    for (qint64 current = code; current > 0 && m_rows.contains(current);) {
        if (seen.contains(current)) {
            walk.looped = true;
            break;
        }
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
    const int own = m_tree.depth(code);
    int deepest = own;
    for (qint64 descendant : m_tree.collectNodeKeys(code))
        deepest = std::max(deepest, m_tree.depth(descendant));
    return deepest - own;
}

} // namespace OrganisationTrees
