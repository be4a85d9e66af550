#pragma once

#include "engine/Types.h"

#include <QString>

namespace Engine {
class DataSet;
class EngineError;
}

namespace CustomData {

// The multi-entry tables of the staff biography: the field that must be filled for an entry to
// exist, by component name; empty for a dataset that is none of them.
QString multiEntryKeyField(const QString &componentName);

// The highest Number an entry may be moved to when its number is taken.
constexpr int MultiEntryMaxNumber = 100;

// BeforePost of a multi-entry table. emptiedEntry is the module's mark that the after-post rule
// consumes: lowered first, raised when an existing entry's key field was emptied. An insert with
// an empty key field is cancelled and the post ends silently; a Number of 0 or less becomes 1.
// A failure of the rule itself is reported, and the post goes on.
void TStaffMultiBeforePost(Engine::DataSet &dataSet, bool &emptiedEntry);

// OnPostError of a multi-entry table: an entry whose (Code, Number) is taken moves to the next
// Number and is posted again, up to MultiEntryMaxNumber; past it "(7) There is a problem
// posting the entry" is shown and the post ends silently. Any other failure (a lock, a refused
// value) passes on unchanged.
void TStaffMultiPostError(Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action);

} // namespace CustomData
