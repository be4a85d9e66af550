#pragma once

#include <QList>
#include <QString>

// Where the criteria drop-down of a field row takes its values: a code-list cursor or look-up
// table by component name and column, or a fixed list. Widget-free; the report screen resolves
// the components and fills the list.
namespace ReportCriteriaLists {

struct Source
{
    QString component; // empty for a fixed list
    QString column;
    QString values;    // a fixed ';' list
};

struct Plan
{
    QList<Source> sources;  // the first replaces the list, the others add to it
    QList<Source> fallback; // tried when the sources filled nothing
};

// The sources of a field in a data set; baseFile is the report's base table file ("Leave.DAT").
// An empty plan when the field has no list.
Plan planFor(const QString &field, int dataSet, const QString &baseFile);

} // namespace ReportCriteriaLists
