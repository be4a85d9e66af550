#pragma once

namespace Engine {
class DataSet;
}

namespace CustomData {

// Custom.DefaultsFromFilter: every "Field = Value" pair of the dataset's filter text (pairs joined
// by the word AND in any case; names and values trimmed, single quotes taken out of the values)
// is written into the same-named field of the new row, so that a row added under a filtered list
// stays in it. A pair naming no field of the dataset is passed over; an empty filter does nothing.
// A value the field cannot take reaches the caller.
void DefaultsFromFilter(Engine::DataSet &dataSet);

} // namespace CustomData
