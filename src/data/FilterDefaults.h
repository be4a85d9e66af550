#pragma once

namespace Engine {
class DataSet;
}

namespace CustomData {

// Custom.DefaultsFromFilter: every "Field = value" equality of the dataset's filter that all its
// rows meet (joined by AND, not under OR or NOT) is written into that field of the new row, so
// that a row added under a filtered list stays in it. The equalities come from the parsed
// filter, so a value holding the word "and" stays whole. An equality written inside brackets is
// passed over, as are names that are no field of the dataset; an empty filter does nothing. A
// value the field cannot take reaches the caller.
void DefaultsFromFilter(Engine::DataSet &dataSet);

} // namespace CustomData
