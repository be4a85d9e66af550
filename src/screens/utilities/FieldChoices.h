#pragma once

#include <QString>

namespace Engine {
class DataSet;
class Field;
}

// The fields the filter editor and the index editor offer, by the caption a user reads over
// them in the lists (the field dictionary's alias while aliases are on).
namespace FieldChoices {

// Fields of Tag below 2 that are stored, not calculated.
bool offered(const Engine::Field &field);
QString caption(const Engine::DataSet &table, const Engine::Field &field);
// The offered field shown with that caption, or null.
Engine::Field *offeredField(const Engine::DataSet &table, const QString &caption);

} // namespace FieldChoices
