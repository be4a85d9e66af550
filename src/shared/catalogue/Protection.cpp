#include "Protection.h"

#include <QSet>

namespace Catalogue::Protection {

QList<qint64> rowsToDelete(const QList<TreeRow> &rows, qint64 node)
{
    // Walk the subtree breadth first; a visited set keeps a looped tree from running for ever.
    QList<qint64> deleted;
    QSet<qint64> seen{node};
    QList<qint64> pending{node};
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const qint64 code = pending.at(next);
        for (const TreeRow &row : rows) {
            if (row.code == code && mayDelete(row.protectedLetters))
                deleted.append(code);
            if (row.parentCode == code && row.code != code && !seen.contains(row.code)) {
                seen.insert(row.code);
                pending.append(row.code);
            }
        }
    }
    return deleted;
}

} // namespace Catalogue::Protection
