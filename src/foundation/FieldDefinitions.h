#pragma once

#include "engine/Types.h"

#include <QString>

namespace Engine {
class DataSet;
class Field;
}

// Persistent fields made at run time: a work table given the fields of another dataset, or one
// field added for a report or work table.
namespace TovrinCommon {

// Gives the target a field like each of the source's, in order (auto-increment becomes integer,
// calculated fields stay calculated). A target named "TDX..." gets no blob, memo or graphic
// fields. Errors are reported under "DuplicateTableDef".
void DuplicateTableDef(const Engine::DataSet &source, Engine::DataSet &target);

// Makes the target's copy of one source field of the given type and copies its properties; the
// component name loses the source dataset's name in front. A failure is reported as
// "(C44) ... Could not create field <component name>" and raised again.
Engine::Field *DuplicateTableDefAssignFieldValues(Engine::FieldType type, const Engine::Field &source,
                                                  Engine::DataSet &target, const QString &sourceDataSetName);

// "Staff__CostDollar" for table "Staff.DAT" and field "@Cost$": the component name CreateField
// gives a field.
QString RunTimeFieldComponentName(const QString &tableName, const QString &fieldName);

// Adds one field of a type number (1 to 13, 15 to 17) to a closed dataset; a name already taken
// falls back to the component name. On a query the field's origin is "<table>.<field>". Errors
// are reported unless silent; a refused type (auto-increment included) creates nothing.
Engine::Field *CreateField(Engine::FieldKind kind, int dataType, const QString &tableName, bool silent,
                           Engine::DataSet &dataSet, bool required, bool readOnly, int alignment, int tag,
                           int size, int displayWidth, const QString &displayLabel, const QString &fieldName);

// Gives the target a field like each of the source's: kind, type, name, size, label, width,
// alignment and Tag. An unknown type raises "<name> is unrecognised fieldtype".
void CloneFieldDefs(const Engine::DataSet &source, Engine::DataSet &target);

} // namespace TovrinCommon
