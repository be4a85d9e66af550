#pragma once

// The four organisation trees (locations, positions, areas, committees). Every row carries a copy
// of its branch: Level, Level1..Level10 (ancestor codes, its own at its depth), LevelDescription1..10
// (their names), Parents ("/"-joined ancestor names) and NameWithParents; locations also
// ParentCompanyCode (the top of the branch). These rules keep the copies right when a name or a
// parent changes, on the edited row at once and on its descendants when the row is posted, in
// one transaction with that post, and refuse parents that would break the tree.

#include <QString>

namespace Engine {
class DataSet;
class Field;
class Table;
} // namespace Engine

namespace OrganisationTrees {

constexpr int MaxLevels = 10;

// One tree, by the component names of the data modules.
struct TreeDescriptor
{
    const char *word;        // what the dataset's name (without its first letter) begins with
    const char *recordTable; // the record window's table
    const char *lookup;      // the cursor through which descendants are rewritten
    const char *work;        // the second module's work cursor
    const char *nameColumn;
    const char *levelIndex;  // the lookup's level-ordered index
    int recordKind;
    bool location;           // ParentCompanyCode and the employment entries' company follow
};

// The tree a dataset belongs to ("TLocation", "FLocationWork", "FAreaWork1", "FPosition" ...);
// nullptr for any other.
const TreeDescriptor *treeOf(const Engine::DataSet &dataSet);
const TreeDescriptor *treeNamed(const QString &word);

// What a rule needs besides the edited row. The descendants are read and rewritten through
// rows; the tree's shape, for the parent checks, is read from the table behind it. For
// locations, the company of a branch comes from locations and the employment entries of the
// positions at each rewritten location (positions, assignments, employment) take it.
struct TreeCursors
{
    Engine::Table &rows;
    Engine::DataSet *locations = nullptr;   // FLocationWork
    Engine::DataSet *positions = nullptr;   // FPositionWork
    Engine::DataSet *assignments = nullptr; // FPositionStaffWork
    Engine::DataSet *employment = nullptr;  // FStaffEmploymentLookup
};

// The ancestors' names of the row from its level names, root first, joined with "/": it stops at
// the row's own level or at the first blank name. Empty on failure, which is reported.
QString GetParentDesc(Engine::DataSet &row);

// OnChange of the name column: the row's own copies now; the descendants' names when the row
// is posted (a cancel drops them). Failures are reported as the routine's.
void TreeNameChange(Engine::Field &name, const TreeCursors &cursors);

// OnChange of ParentCode: the row's level, ancestors, names and texts from the new parent now;
// its descendants (and, for locations, their company and employment entries) when the row is
// posted, as one unit with that post. A failure rolls back the post and the pass and is reported.
void TreeParentCodeChange(Engine::Field &parentCode, const TreeCursors &cursors);

// OnValidate of ParentCode: refuses (report, then the silent abort) the row itself, one of its
// descendants, a parent whose own parents loop, and a parent that would take the row or its
// descendants below level 10; 0 makes a root. An error refuses too. Silent while a new area
// (areas) or a new position (positions) is being set up.
void ParentCodeValidate(Engine::Field &parentCode, const TreeDescriptor &tree, Engine::Table &treeTable);

// Whether a rename or re-parent of the dataset's current row waits for its post.
bool passPending(const Engine::DataSet &row);

} // namespace OrganisationTrees
