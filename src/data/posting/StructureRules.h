#pragma once

class TCustomTables;

namespace Engine {
class DataSet;
class Field;
}

namespace Posting {

// The position and location rules of the posting rules: the location level descriptions the
// positions, areas and incumbents copy, and the company of the positions' employment entries.
namespace StructureRules {

// Before a position is posted: the descriptions mark when a location level description changed,
// and the list filter's pairs into the row.
void positionBeforePost(TCustomTables &module, Engine::DataSet &position);
// The position work cursor of the position screens: a new root gets a Null parent, and the tree
// follows the parent code (the position rules come after, as for TPosition).
void workPositionBeforePost(TCustomTables &module, Engine::DataSet &position);
// After a position is posted with changed descriptions: each active incumbent's level
// descriptions are rebuilt from all the incumbent's current positions, distinct and ";"-joined.
void positionAfterPost(TCustomTables &module, Engine::DataSet &position);
// An incumbent row's Active changed: the position's incumbent lists follow.
void positionStaffActiveChange(TCustomTables &module, Engine::Field &active);

// Before a location is posted: the level and name marks.
void locationBeforePost(TCustomTables &module, Engine::DataSet &location);
// After it: when a level or the name changed, the positions and areas of the location and of every
// location below it take the new descriptions, and the positions' incumbents follow.
void locationAfterPost(TCustomTables &module, Engine::DataSet &location);
// Level1 of a location changed: the employment company of the staff of its positions.
void locationLevel1Change(TCustomTables &module, Engine::Field &level1);

} // namespace StructureRules

} // namespace Posting
