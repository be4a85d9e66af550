#pragma once

// A tree's stored shape, read once from its table whatever any cursor's filter: each row's
// parent, level and name. The re-parent rule walks up it and the parent checks test it. The
// re-parent rule needs only the rows above the new parent, and reads no others.

#include "OrganisationTrees.h"

#include "platform/TreeService.h"

#include <QHash>
#include <QList>
#include <QString>

namespace OrganisationTrees {

class TreeShape
{
public:
    struct Ancestor
    {
        qint64 code = 0;
        int level = 0;
        QString name;
    };
    // The walk up from a row: the row first, then its parents, at most MaxLevels of them. It ends
    // at a root, at a code no row has, or at a code met before (looped).
    struct Walk
    {
        QList<Ancestor> chain;
        bool looped = false;
        bool tooLong = false; // more than MaxLevels rows above, the row included
    };

    // Every row of the table.
    TreeShape(Engine::Table &table, const TreeDescriptor &tree);
    // Only the rows of the walk up from the row with the code: the walk and the levels of its
    // rows are all it answers.
    TreeShape(Engine::Table &table, const TreeDescriptor &tree, qint64 from);

    bool contains(qint64 code) const { return m_rows.contains(code); }
    // The stored level, kept within 1..MaxLevels; 0 for a code no row has.
    int levelOf(qint64 code) const;
    Walk walkUp(qint64 code) const;
    QList<Ancestor> ancestorsFrom(qint64 code) const { return walkUp(code).chain; }
    // How many levels the row's subtree reaches below it (0 for a leaf).
    int heightBelow(qint64 code) const;

private:
    struct Row
    {
        qint64 parent = 0;
        int level = 0;
        QString name;
    };
    QHash<qint64, Row> m_rows;
    TreeService m_tree;
};

} // namespace OrganisationTrees
