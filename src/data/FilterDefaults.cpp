/*
 * Presets a row's fields from the dataset's filter: the text is parsed, and the equalities it
 * yields are written to their fields unless an opening bracket stands directly before them.
 */
#include "FilterDefaults.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/FilterExpression.h"

namespace CustomData {

namespace {

// Whether the name at the 1-based position is the first thing inside a bracket: "(Type = 'G')".
bool opensBracket(const QString &text, int position)
{
    // The position is 1-based, so position - 2 is the index just before the name. In "(Type =
    // 'G')" the name is at 2 and index 0 holds the bracket; at position 1 the loop never runs.
    for (int i = position - 2; i >= 0; --i) {
        if (text.at(i).isSpace())
            continue;
        return text.at(i) == QLatin1Char('(');
    }
    return false;
}

} // namespace

void DefaultsFromFilter(Engine::DataSet &dataSet)
{
    const QString filter = dataSet.filter();
    if (filter.trimmed().isEmpty())
        return;
    const auto expression = Engine::FilterExpression::parse(
        filter,
        [&dataSet](const QString &name) {
            const Engine::Field *field = dataSet.findField(name);
            return field ? field->dataType() : Engine::FieldType::Unknown;
        },
        dataSet.filterCaseInsensitive());
    for (const Engine::FilterExpression::Equality &equality : expression->equalities()) {
        if (opensBracket(filter, equality.position))
            continue;
        if (Engine::Field *field = dataSet.findField(equality.field))
            field->setValue(equality.value);
    }
}

} // namespace CustomData
