#pragma once

#include "engine/Types.h"

#include <QString>

// Which column of the smart import's work table a field-list name gets: a column like the
// field it stands for (a Staff field, or an address, phone or contact field for the derived
// names), a derived text column, or none.
namespace FieldResolver {

enum class Outcome {
    Column,  // a column of the type and size below
    None,    // no column and no message: not a field the import offers
    Unknown, // an "@" name no rule takes: the user is told its name
};

struct Resolution
{
    Outcome outcome = Outcome::None;
    QString table;     // the table of the field it stands for; empty for a derived column
    QString field;     // that field's name
    Engine::FieldType type = Engine::FieldType::String;
    int size = 0;      // the field's size (text), or the derived column's
    QString caption;
};

// Only names of the import field catalogue resolve.
Resolution resolve(const QString &name);

// The column's size for a fixed-width layout's declared width (0: the field's own), never more
// than the field's size; a separated layout takes the field's size.
int columnSize(const Resolution &resolution, bool fixed, int declaredWidth);

} // namespace FieldResolver
