#pragma once

#include "data/trees/OrganisationTrees.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace OrganisationTrees {
class TreeShape;
}
namespace Engine {
class DataSet;
}

// A position's branch copies recalculated from the stored tree: its level, the codes and names
// of the chain above it slot by slot, Parents and NameWithParents.
namespace PositionChain {

struct Chain
{
    bool valid = false; // false: the chain loops or is deeper than the tree allows
    int level = 1;
    QList<qint64> codes;  // slots 1..MaxLevels, 0 where empty
    QStringList names;    // slots 1..MaxLevels, empty where empty
    QString parents;
    QString nameWithParents;
};

// The chain of the position with the code, description and parent, read from the shape (whose
// levels are the stored ones). A position that is its own parent is at the top; a chain that
// meets a code twice, or whose own slot would lie below the last level, is not valid.
Chain of(const OrganisationTrees::TreeShape &shape, qint64 code, const QString &description, qint64 parentCode);

// The position fields a chain fills, and a valid chain's values for them in that order.
QStringList fields();
QVariantList values(const Chain &chain);

// Writes a valid chain into the position row, which is in edit.
void write(const Chain &chain, Engine::DataSet &position);

} // namespace PositionChain
