/*
 * Converts between field values and the text exchanged with callers, the field's type choosing the
 * rule. Writing deals with the special types first and stores what remains as plain text; a number
 * or date that cannot be parsed throws before the field is touched. Reading is a separate set of
 * rules and turns nulls into empty text, except for booleans.
 */
#include "FieldText.h"

#include "engine/Errors.h"
#include "engine/Field.h"

#include <QDate>
#include <QDateTime>

namespace FieldText {

namespace {

using Engine::FieldType;

// These are the types for which empty text means null.
bool isNumberOrDate(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::Word: case FieldType::Float:
    case FieldType::Currency: case FieldType::BCD: case FieldType::Date: case FieldType::Time:
    case FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void refuse(const Engine::Field &field, const QString &text)
{
    throw Engine::ConversionError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, field.fieldName()));
}

void assignNumberOrDate(Engine::Field &field, const QString &text)
{
    const QString value = text.trimmed();
    switch (field.dataType()) {
    case FieldType::Date: {
        // Only the first ten characters count, so "2024-03-01T09:30" stores 2024-03-01.
        const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
        if (!date.isValid())
            refuse(field, text);
        field.setValue(date);
        return;
    }
    case FieldType::DateTime: {
        QDateTime when = QDateTime::fromString(value, Qt::ISODate);
        // Text that does not read as a date with a time gets a second try as a date alone, at
        // midnight.
        if (!when.isValid())
            when = QDateTime(QDate::fromString(value, Qt::ISODate), QTime(0, 0));
        if (!when.isValid())
            refuse(field, text);
        field.setValue(when);
        return;
    }
    case FieldType::Time: {
        const QTime time = QTime::fromString(value, Qt::ISODate);
        if (!time.isValid())
            refuse(field, text);
        field.setValue(time);
        return;
    }
    case FieldType::Float: case FieldType::Currency: case FieldType::BCD: {
        bool ok = false;
        const double number = value.toDouble(&ok); // C locale
        if (!ok)
            refuse(field, text);
        field.setValue(number);
        return;
    }
    default: {
        bool ok = false;
        // Whole numbers only: "12.5" is refused, not rounded.
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            refuse(field, text);
        field.setValue(number);
    }
    }
}

} // namespace

void AssignFieldText(Engine::Field &field, const QString &text)
{
    const FieldType type = field.dataType();
    // The engine numbers such a field itself, so the text is ignored without an error.
    if (type == FieldType::AutoInc)
        return;
    if (isNumberOrDate(type)) {
        // Tested before trimming: text of blanks alone is not empty here and ends up refused.
        if (text.isEmpty())
            field.clear();
        else
            assignNumberOrDate(field, text);
        return;
    }
    // Other text, empty included, leaves the stored value as it was.
    if (type == FieldType::Boolean) {
        if (text == QLatin1String("T"))
            field.setValue(true);
        else if (text == QLatin1String("F"))
            field.setValue(false);
        return;
    }
    if (field.fieldName().compare(QLatin1String("Sex"), Qt::CaseInsensitive) == 0) {
        if (text == QLatin1String("M") || text == QLatin1String("Male"))
            field.setValue(QStringLiteral("Male"));
        else if (text == QLatin1String("F") || text == QLatin1String("Female"))
            field.setValue(QStringLiteral("Female"));
        return;
    }
    field.setValue(text);
}

QString valueText(const Engine::Field &field)
{
    const FieldType type = field.dataType();
    // Comes before the null tests, so a boolean reads as T or F even when null.
    if (type == FieldType::Boolean)
        return field.asBoolean() ? QStringLiteral("T") : QStringLiteral("F");
    // The time of a DateTime is left out; written back, this text stores midnight.
    if (type == FieldType::Date || type == FieldType::DateTime)
        return field.isNull() ? QString() : field.asDate().toString(Qt::ISODate);
    if (field.fieldName().compare(QLatin1String("Sex"), Qt::CaseInsensitive) == 0) {
        const QString sex = field.asString();
        // Stored text other than Male or Female reads as empty.
        return sex == QLatin1String("Male") ? QStringLiteral("M")
               : sex == QLatin1String("Female") ? QStringLiteral("F") : QString();
    }
    if (field.isNull())
        return {};
    // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 reads as 0.3, not
    // 0.30000000000000004.
    if (type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD)
        return QString::number(field.value().toDouble(), 'g', 15);
    return field.value().toString();
}

} // namespace FieldText
