/*
 * Small stateless helpers for datasets and field values: they post a pending edit, rebuild the
 * fields of a closed dataset, add a field once and turn flags or null Booleans into plain values.
 */
#include "DataSetUtilities.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

namespace Custom {

void PostIfEditing(Engine::DataSet &dataSet)
{
    if (dataSet.isEditing())
        dataSet.post();
}

void RebuildFields(Engine::DataSet &dataSet)
{
    if (dataSet.isActive())
        return;
    // The destructor enables the controls again even when a field call below throws.
    struct ControlsDisabled
    {
        Engine::DataSet &dataSet;
        explicit ControlsDisabled(Engine::DataSet &set)
            : dataSet(set)
        {
            dataSet.disableControls();
        }
        ~ControlsDisabled() { dataSet.enableControls(); }
    } disabled(dataSet);
    for (const QString &name : dataSet.fieldNames())
        dataSet.removeField(name);
    dataSet.addFieldsForStoredColumns();
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        dataSet.field(i)->setRequired(false);
}

Engine::Field *AddDataField(Engine::DataSet &dataSet, Engine::FieldType type, const QString &fieldName, int size,
                            Engine::FieldKind kind)
{
    // An existing field is returned as it is, even if its type, size or kind differs from the
    // request.
    if (Engine::Field *existing = dataSet.findField(fieldName))
        return existing;
    // A size of -1 means none given and is passed on as 0.
    Engine::Field *field = dataSet.addField(fieldName, type, size == -1 ? 0 : size, kind);
    field->setRequired(false);
    field->setReadOnly(false);
    return field;
}

QVariant FieldValueOrFalse(const Engine::Field &field)
{
    // Only a null Boolean becomes false; other nulls stay null.
    const QVariant value = field.value();
    if (field.dataType() == Engine::FieldType::Boolean && value.isNull())
        return false;
    return value;
}

void PayrollFieldCall(bool flag, bool firstLetterOnly, QString &text)
{
    text = flag ? QStringLiteral("True") : QStringLiteral("False");
    if (firstLetterOnly)
        text.truncate(1);
}

} // namespace Custom
