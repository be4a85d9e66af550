#pragma once

#include "ContactCalc.h"

#include <QString>

namespace Engine {
class DataSet;
}

namespace CommonDataCalc {

// The elapsed time from the start field to the end field (today when the end is null, or when no
// end field is named) in "@<base>" (years and months), "@<base>Nbr" (years) and "@<base>Next"
// (whole years plus one), each where the dataset has it; nothing when the start is missing or
// the dataset lacks the start or a named end field. The caller tests the starting flag.
void ElapsedTimeAssign(Engine::DataSet &dataSet, const QString &startField, const QString &endField,
                       const QString &baseName);

// The target field receives, as text, the result fields of the lookup table's row whose keys are
// the source field's code (and, with a type of 0 or more, that type); several result fields are
// joined by AddressArrayToString in the given form. Only when both fields exist and the code is
// above 0. The lookup table is a component name (CalcSources). The caller tests the starting
// flag.
void LookupCalcField(const QString &sourceField, const QString &targetField, const QString &keyFields,
                     const QString &resultFields, const QString &form, int type, const QString &lookupTable,
                     Engine::DataSet &dataSet);

} // namespace CommonDataCalc

namespace CustomDataCalc {

// True when the dataset has a field of that name (any case).
bool FieldExists(const QString &fieldName, const Engine::DataSet &dataSet);

} // namespace CustomDataCalc
