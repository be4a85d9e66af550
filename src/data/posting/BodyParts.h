#pragma once

class DataModule;

namespace Engine {
class DataSet;
class Field;
}

namespace Posting {

// The body parts of the current incident employee as a list of rows (FIncidentBodyParts, a table
// of the in-memory database): loaded from the person's comma lists BodyParts and BodyPartsShort
// when the person's cursor moves, and joined back into them when the list changes. While the
// list is filled or joined, AppState::fieldChangeRunning keeps its own change handlers quiet.
namespace BodyParts {

// BeforeOpen of the list: its fields (Code auto-increment, Description 40, DescriptionShort 10),
// their change handlers bound through the module, and the table made when it is missing.
void defineList(DataModule &module, Engine::DataSet &list);

// The list emptied and filled with the person's items (the short form empty where its list is
// shorter), on its first row; the form's counter shows "(n)". Nothing while starting, while the
// person's controls are disabled or when the front record window is not an incident's.
void load(Engine::DataSet &employees, Engine::DataSet &list);

// The list written back: rows without a description deleted, the others' trimmed texts joined
// with "," into the person's BodyParts and BodyPartsShort, the person posted and refreshed.
// Nothing while the re-entry flag is set.
void join(Engine::DataSet &list, Engine::DataSet &employees, Engine::DataSet &incidents);

// A body part holding a comma would split into two on the next load: it is refused with a message
// naming the text.
void refuseComma(Engine::Field &changed);

} // namespace BodyParts

} // namespace Posting
