/*
 * Declares the calculated fields of a few tables in one fixed list and adds them to datasets. A
 * call of addCalculatedFields picks the declarations of the given table through calculatedFieldsOf
 * and creates the fields the dataset lacks. The declarations hold no formulas: they give only
 * name, type, size and label.
 */
#include "CalculatedFields.h"

#include "engine/DataSet.h"
#include "engine/Schema.h"

namespace Catalogue {

using Engine::FieldType;

const QList<CalculatedField> &calculatedFields()
{
    // Built on the first call and constant from then on, so the pointers that calculatedFieldsOf
    // hands out stay valid and must not be deleted.
    static const QList<CalculatedField> fields = {
        {"Contact", "@AddressBusiness", FieldType::String, 250, "Business Address"},
        {"Contact", "@AddressHome", FieldType::String, 250, "Home Address"},
        {"Contact", "@Age", FieldType::String, 30, "Age"},
        {"Contact", "@AgeNbr", FieldType::Float, 0, "Age (Years)"},
        {"Contact", "@AgeNext", FieldType::Integer, 0, "Age Next Birthday"},
        {"Contact", "@BirthDay", FieldType::Integer, 0, "Birth Day"},
        {"Contact", "@BirthMonth", FieldType::Integer, 0, "Birth Month"},
        {"Contact", "@BirthYear", FieldType::Integer, 0, "Birth Year"},
        {"Contact", "@CompanyName", FieldType::String, 50, "Company"},
        {"Contact", "@Initials", FieldType::String, 20, "Initials"},
        {"Contact", "@PhoneBusiness", FieldType::String, 70, "Business Phone"},
        {"Contact", "@PhoneHome", FieldType::String, 70, "Home Phone"},
        {"Contact", "@PhoneMobile", FieldType::String, 70, "Mobile Phone"},
        {"Contact", "@SpouseName", FieldType::String, 100, "Spouse"},
        // Of the suburb rows: the names of the enclosing state and of its country.
        {"Country", "@State", FieldType::String, 30, "State"},
        {"Country", "@Country", FieldType::String, 30, "Country"},
        {"UserAccess", "@Name", FieldType::String, 255, "Name"},
    };
    return fields;
}

QList<const CalculatedField *> calculatedFieldsOf(const QString &table)
{
    // "COUNTRY.DAT" is cut to "COUNTRY" and matches both Country rows. A table without rows gives
    // an empty list, and addCalculatedFields then does nothing.
    const QString plain = Engine::tableBaseName(table);
    QList<const CalculatedField *> result;
    for (const CalculatedField &field : calculatedFields()) {
        if (plain.compare(QLatin1String(field.table), Qt::CaseInsensitive) == 0)
            result.append(&field);
    }
    return result;
}

void addCalculatedFields(Engine::DataSet &dataSet, const QString &table)
{
    for (const CalculatedField *declared : calculatedFieldsOf(table)) {
        const QString name = QString::fromLatin1(declared->name);
        // Skipping existing names makes a second call harmless and leaves the type and label of a
        // field already there as they are.
        if (dataSet.hasField(name))
            continue;
        Engine::Field *field = dataSet.addField(name, declared->type, declared->size, Engine::FieldKind::Calculated);
        field->setDisplayLabel(QString::fromLatin1(declared->label));
    }
}

} // namespace Catalogue
