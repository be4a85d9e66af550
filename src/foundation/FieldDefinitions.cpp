/*
 * Builds the fields of one data set from another or from single settings. DuplicateTableDef walks
 * the source, adapts types and calls DuplicateTableDefAssignFieldValues for each field it keeps;
 * CloneFieldDefs copies the types as they are; CreateField adds one field at run time. All three
 * refuse types outside the known range, but a failure surfaces differently: reported by the first,
 * thrown by the second, and turned into a null result by CreateField.
 */
#include "FieldDefinitions.h"

#include "ErrorReport.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"

namespace TovrinCommon {

namespace {

using Engine::FieldType;

bool isNumeric(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::AutoInc: return true;
    default: return false;
    }
}

bool isLargeObject(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Memo || type == FieldType::Graphic;
}

// Relies on String being the first and Graphic the last value of FieldType; a type added outside
// them would be refused. Takes an int because CreateField receives a raw number.
bool isKnownType(int type)
{
    return type >= int(FieldType::String) && type <= int(FieldType::Graphic);
}

[[noreturn]] void unrecognisedType(const QString &name)
{
    throw Engine::EngineError(QStringLiteral("%1 is unrecognised fieldtype").arg(name));
}

} // namespace

// The type is passed apart from the source field because DuplicateTableDef may have changed it.
Engine::Field *DuplicateTableDefAssignFieldValues(FieldType type, const Engine::Field &source, Engine::DataSet &target,
                                                  const QString &sourceDataSetName)
{
    try {
        Engine::Field *field = target.addField(source.fieldName(), type, source.size(), source.fieldKind());
        if (!source.isCalculated())
            field->setComponentName(source.componentName().mid(sourceDataSetName.size()).trimmed());
        field->setAlignment(source.alignment());
        field->setDisplayLabel(source.displayLabel());
        field->setDisplayWidth(source.displayWidth());
        field->setReadOnly(source.isReadOnly());
        field->setRequired(source.isRequired());
        field->setTag(source.tag());
        field->setOrigin(source.origin());
        // Tests the target's type, not the source's, as the format belongs to the new field.
        if (isNumeric(type))
            field->setDisplayFormat(source.displayFormat());
        return field;
    } catch (...) {
        CallError(QStringLiteral("(C44) (PRG) TovrinCommon.DuplicateTableDefAssignFieldValues Could not create field ")
                  + source.componentName());
        // Passed on after the field is named, which ends the loop in DuplicateTableDef; fields
        // added before it stay in the target.
        throw;
    }
}

void DuplicateTableDef(const Engine::DataSet &source, Engine::DataSet &target)
{
    Guarded(QStringLiteral("TovrinCommon.DuplicateTableDef"), [&] {
        const bool workTable = target.name().toUpper().startsWith(QLatin1String("TDX"));
        for (int i = 0; i < source.fieldCount(); ++i) {
            const Engine::Field &field = *source.field(i);
            FieldType type = field.dataType();
            if (!isKnownType(int(type)))
                unrecognisedType(field.componentName().isEmpty() ? field.fieldName() : field.componentName());
            // Targets whose name starts with TDX, in any case, get no blob, memo or graphic
            // fields. The type check above still covers those fields.
            if (workTable && isLargeObject(type))
                continue;
            // The copy becomes an ordinary integer field. Both types count as numeric, so the
            // display format is still copied.
            if (type == FieldType::AutoInc)
                type = FieldType::Integer;
            DuplicateTableDefAssignFieldValues(type, field, target, source.name());
        }
    });
}

// Removes each "@" and spells out one closing "$" or "%": table "User.db" with field "Rate%" gives
// "User__RatePercent".
QString RunTimeFieldComponentName(const QString &tableName, const QString &fieldName)
{
    QString name = fieldName;
    name.remove(QLatin1Char('@'));
    if (name.endsWith(QLatin1Char('$')))
        name = name.chopped(1) + QStringLiteral("Dollar");
    else if (name.endsWith(QLatin1Char('%')))
        name = name.chopped(1) + QStringLiteral("Percent");
    return tableName.section(QLatin1Char('.'), 0, 0) + QStringLiteral("__") + name;
}

// Does not let a failure out: the result is null, with a message unless silent is set.
Engine::Field *CreateField(Engine::FieldKind kind, int dataType, const QString &tableName, bool silent,
                           Engine::DataSet &dataSet, bool required, bool readOnly, int alignment, int tag, int size,
                           int displayWidth, const QString &displayLabel, const QString &fieldName)
{
    try {
        // An AutoInc field is refused here like an unknown type, whereas DuplicateTableDef turns
        // it into an integer.
        if (!isKnownType(dataType) || dataType == int(FieldType::AutoInc)) {
            if (silent)
                return nullptr;
            unrecognisedType(fieldName);
        }
        const QString componentName = RunTimeFieldComponentName(tableName, fieldName);
        // Two joined tables may both have "Code": the first keeps that name, the second becomes
        // for example "User__Code".
        const QString name = dataSet.hasField(fieldName) ? componentName : fieldName;
        Engine::Field *field = dataSet.addField(name, FieldType(dataType), size, kind);
        field->setComponentName(componentName);
        field->setAlignment(alignment);
        field->setDisplayLabel(displayLabel);
        field->setDisplayWidth(displayWidth);
        field->setReadOnly(readOnly);
        field->setRequired(required);
        field->setTag(tag);
        // The origin uses the plain field name, so a query field renamed above still points to its
        // real column, such as "User.Code".
        if (dynamic_cast<Engine::Query *>(&dataSet))
            field->setOrigin(tableName.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.') + fieldName);
        return field;
    } catch (...) {
        if (!silent)
            CallError(exceptionMessage(std::current_exception()));
        return nullptr;
    }
}

// Keeps AutoInc and large object types and the full component name. Read-only, required, origin
// and display format are not copied. No Guarded here, so an exception reaches the caller with the
// earlier fields already added.
void CloneFieldDefs(const Engine::DataSet &source, Engine::DataSet &target)
{
    for (int i = 0; i < source.fieldCount(); ++i) {
        const Engine::Field *from = source.field(i);
        if (!isKnownType(int(from->dataType())))
            unrecognisedType(from->fieldName());
        Engine::Field *to = target.addField(from->fieldName(), from->dataType(), from->size(), from->fieldKind());
        to->setComponentName(from->componentName());
        to->setDisplayLabel(from->displayLabel());
        to->setDisplayWidth(from->displayWidth());
        to->setAlignment(from->alignment());
        to->setTag(from->tag());
    }
}

} // namespace TovrinCommon
