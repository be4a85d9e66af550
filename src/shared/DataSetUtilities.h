#pragma once

#include "engine/Types.h"

#include <QString>
#include <QVariant>

namespace Engine {
class DataSet;
class Field;
}

// Small data-set services the wizards, the payroll link and the set-up screens share.
namespace Custom {

// Posts the data set when it is being edited or inserted; otherwise does nothing.
void PostIfEditing(Engine::DataSet &dataSet);
// A closed data set gets one field per stored column, in column order, none required; an open
// one is left alone. Its controls are disabled meanwhile.
void RebuildFields(Engine::DataSet &dataSet);
// The data set's field of that name, unchanged, or a new one of the type (size -1: the type's
// own), neither required nor read-only, of the kind given.
Engine::Field *AddDataField(Engine::DataSet &dataSet, Engine::FieldType type, const QString &fieldName, int size,
                            Engine::FieldKind kind);
// False for a Boolean field without a value, the field's value otherwise (null stays null).
QVariant FieldValueOrFalse(const Engine::Field &field);
// "True" or "False", or only "T" or "F".
void PayrollFieldCall(bool flag, bool firstLetterOnly, QString &text);

} // namespace Custom
