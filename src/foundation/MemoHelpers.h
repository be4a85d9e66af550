#pragma once

#include "shared/MemoFields.h"

namespace Engine {
class DataSet;
class Field;
}

// The program's memo and registration helpers: those of the shared units, and the ones that
// report their own failures through CallError under their names.
namespace TovrinCommon {

using TovrinCommonShare::IniToMemoField;
using TovrinCommonShare::MemoFieldToIni;

// The plain text of a rich-text memo into its "Plain" companion field.
void StoreRTFStripped(const Engine::Field &memo);
// The current-company variables from the registration row.
void AssignCurrentCompanyVariables(Engine::DataSet &registration);

} // namespace TovrinCommon
