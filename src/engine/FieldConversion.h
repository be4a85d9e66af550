#pragma once

#include "Types.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The value rules of fields, apart from the field objects so that the record buffer, the
// dataset's locate and the fields all convert the same way. Internal to the engine.
namespace Engine::FieldConversion {

// What a value of each field type looks like in a QVariant: QString, qlonglong, double, bool,
// QDate, QTime, QDateTime or QByteArray. Null is an invalid QVariant.
enum class Family { Text, Integer, Float, Currency, Boolean, Date, Time, DateTime, Bytes, Any };
Family familyOf(FieldType type);

// Who is converting, for the error messages.
struct Target
{
    FieldType type;
    int size;
    const QString &fieldName;
};

bool isNull(const QVariant &value);

// Any value to the value form of the target's type: text cut to the declared size, empty text to
// null (numbers, dates, Booleans and, as the engine stored them, texts), numbers rounded half to
// even where the type has no fraction. Throws ConversionError naming the field and the value.
QVariant toFieldValue(const QVariant &value, const Target &target);
// True when toFieldValue would hand the value back unchanged (a row read in the field's own type).
bool fitsAsIs(const QVariant &value, const Target &target);
// The same for text read in a text column.
bool fitsAsIs(const QString &text, const Target &target);

// Record buffers keep currency as a 64-bit integer scaled by 10,000; every other type is kept in
// its value form.
QVariant toStorage(FieldType type, const QVariant &value);
QVariant fromStorage(FieldType type, const QVariant &stored);
// toStorage(target.type, toFieldValue(value, target)) for a value a back end read, taking the
// common case (a value already of the field's type) without the general rules.
QVariant storedForm(const QVariant &value, const Target &target);

// Reading a value form as another kind of value; null reads as "", 0, false or an invalid date.
QString text(const QVariant &value);
qint64 integer(const QVariant &value, const QString &fieldName);
double number(const QVariant &value, const QString &fieldName);
bool boolean(const QVariant &value, const QString &fieldName);
QDateTime dateTime(const QVariant &value, const QString &fieldName);
QByteArray bytes(const QVariant &value);

// Whether a field's value (value form) matches a searched value converted to the field's type:
// nulls match nulls; text exactly, in any case, or by its start as the options say.
bool matchesKey(const QVariant &have, const QVariant &want, FieldType type, LocateOptions options);

// Whether a value is held as a number (any integer or floating type), not as text or a date.
bool isNumber(const QVariant &value);

// Date parts the class library counts in: days since 30 December 1899, the fraction the time.
QDate dayZero();
double toDayNumber(const QDateTime &value);
QDateTime fromDayNumber(double days);

} // namespace Engine::FieldConversion
