/*
 * Decides which fields of a data set are offered and finds a field again from its caption,
 * comparing with the same caption function so that both directions agree.
 */
#include "FieldChoices.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "screens/main/ModuleLookup.h"
#include "toolkit/FieldCaption.h"

namespace FieldChoices {

bool offered(const Engine::Field &field)
{
    return field.tag() < 2 && !field.isCalculated();
}

QString caption(const Engine::DataSet &table, const Engine::Field &field)
{
    return Toolkit::fieldCaption(table, field, ModuleLookup::fieldDictionary());
}

// Of two offered fields with equal captions, the first by index is returned.
Engine::Field *offeredField(const Engine::DataSet &table, const QString &text)
{
    for (int i = 0; i < table.fieldCount(); ++i) {
        Engine::Field *field = table.field(i);
        if (offered(*field) && caption(table, *field) == text)
            return field;
    }
    return nullptr;
}

} // namespace FieldChoices
