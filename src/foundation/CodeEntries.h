#pragma once

#include <QtGlobal>

namespace Engine {
class DataSet;
class Table;
}

namespace TovrinCommon {

// The code of the same entry in another code list: the source list's entry found by code, the
// target's by its DescriptionLong in any case. When the target lacks it, the user is asked
// whether to add it; Yes draws a code from counter 12, writes a "DMN" row of the target's list
// (its ParentCode the target cursor's Tag) into TableCode and reopens the target cursor. Gives 0
// for a code of 0 or less, the code itself when the source lacks it or the user says No, and a
// failed draw's result unchanged.
qint64 AddTableCodeEntry(Engine::DataSet &sourceList, Engine::Table &targetList, Engine::DataSet &counters, qint64 code,
                         Engine::DataSet &tableCode);

} // namespace TovrinCommon
