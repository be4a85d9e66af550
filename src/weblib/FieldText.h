#pragma once

#include <QString>

namespace Engine {
class Field;
}

// Field values as the hosts write and read them: ISO dates, C-locale numbers, "T"/"F" booleans,
// "M"/"F" for the staff gender.
namespace FieldText {

// Empty text clears a number or date; a boolean takes only "T" or "F"; "Sex" takes M, F, Male or
// Female and ignores anything else. A value the field cannot take throws, naming the field.
void AssignFieldText(Engine::Field &field, const QString &text);
QString valueText(const Engine::Field &field);

} // namespace FieldText
