/*
 * Rebuilds a position's place in the tree from its ancestors and flattens it into the fields of
 * one row. of walks up from the parent, fills a slot per level and derives the joined texts; write
 * then pairs fields with values by index. Callers have to check valid before writing, since an
 * early return can leave the chain partly filled.
 */
#include "PositionChain.h"

#include "data/trees/TreeShape.h"
#include "engine/DataSet.h"
#include "engine/Field.h"

namespace PositionChain {

using OrganisationTrees::MaxLevels;

Chain of(const OrganisationTrees::TreeShape &shape, qint64 code, const QString &description, qint64 parentCode)
{
    Chain chain;
    // Both lists get their full length first, because slots are assigned by index and values reads
    // all MaxLevels of them.
    for (int i = 0; i < MaxLevels; ++i) {
        chain.codes << 0;
        chain.names << QString();
    }
    int deepest = 0, parentLevel = 0;
    if (parentCode > 0 && parentCode != code) {
        const OrganisationTrees::TreeShape::Walk walk = shape.walkUp(parentCode);
        if (walk.looped || walk.tooLong)
            return chain;
        for (const OrganisationTrees::TreeShape::Ancestor &above : walk.chain) {
            if (above.code == code)
                return chain; // the walk came back to the position itself
            // A stored level below 1 is taken as 1, which keeps the index from going negative.
            const int level = above.level > 0 ? above.level : 1;
            chain.codes[level - 1] = above.code;
            chain.names[level - 1] = above.name;
            deepest = qMax(deepest, level);
        }
        if (!walk.chain.isEmpty())
            parentLevel = walk.chain.first().level > 0 ? walk.chain.first().level : 1;
    }
    if (deepest >= MaxLevels)
        return chain;
    // With ancestors A at level 1 and B at level 2, position C goes to index 2 and gets level 3,
    // parents "A/B" and the name "C (A/B)".
    chain.codes[deepest] = code;
    chain.names[deepest] = description;
    chain.level = parentLevel + 1;
    QStringList above;
    for (int slot = 0; slot < chain.level - 1; ++slot)
        above << chain.names.at(slot);
    chain.parents = above.join(QLatin1Char('/'));
    chain.nameWithParents = chain.parents.isEmpty() ? description : description + QStringLiteral(" (") + chain.parents + QLatin1Char(')');
    chain.valid = true;
    return chain;
}

// The order here must match values, or write would put values into the wrong fields.
QStringList fields()
{
    QStringList names{QStringLiteral("Level")};
    for (int slot = 1; slot <= MaxLevels; ++slot)
        names << QStringLiteral("Level%1").arg(slot) << QStringLiteral("LevelDescription%1").arg(slot);
    names << QStringLiteral("Parents") << QStringLiteral("NameWithParents");
    return names;
}

QVariantList values(const Chain &chain)
{
    QVariantList values{chain.level};
    for (int slot = 0; slot < MaxLevels; ++slot)
        values << chain.codes.at(slot) << chain.names.at(slot);
    values << chain.parents << chain.nameWithParents;
    return values;
}

void write(const Chain &chain, Engine::DataSet &position)
{
    const QStringList names = fields();
    const QVariantList chainValues = values(chain);
    for (int i = 0; i < names.size(); ++i)
        position.fieldByName(names.at(i))->setValue(chainValues.at(i));
}

} // namespace PositionChain
