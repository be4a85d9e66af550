/*
 * Converts values between the forms callers pass in, the form a field of a given type holds, and
 * the form kept in storage. toFieldValue is the strict way in: it sorts the target type into a
 * Family, passes on values that already fit, and sends the rest to a converter that returns null
 * for blank input or throws a ConversionError naming the field. The readers such as integer,
 * number and boolean go the other way and turn null into zero, false or an empty value. Currency
 * alone differs in storage, where it is an integer scaled by CurrencyScale. Dates and numbers meet
 * in a day count from dayZero.
 */
#include "FieldConversion.h"

#include "Errors.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace Engine::FieldConversion {

namespace {

constexpr double msecsPerDay = 86400000.0;

struct IntegerRange
{
    FieldType type;
    qint64 low, high;
};

// Only the narrow integer types have a range of their own; keys and codes are 64-bit.
constexpr IntegerRange integerRanges[] = {
    {FieldType::SmallInt, -32768, 32767},
    {FieldType::Word, 0, 65535},
};

ConversionError invalidText(const QString &text, const char *what, const QString &fieldName)
{
    return ConversionError(QStringLiteral("'%1' is not a valid %2 for field '%3'")
                               .arg(text, QLatin1String(what), fieldName));
}

// The value is quoted through text(), which has a fallback for every variant type, so building the
// message does not itself raise a conversion error.
ConversionError impossible(const QVariant &value, const char *what, const QString &fieldName)
{
    return ConversionError(QStringLiteral("Cannot convert %1 value '%2' to %3 for field '%4'")
                               .arg(QLatin1String(value.typeName()), text(value),
                                    QLatin1String(what), fieldName));
}

int typeIdOf(const QVariant &value) { return value.metaType().id(); }

// Bool is left out on purpose: the converters treat it in a branch of its own, giving 1 or 0.
bool isIntegerVariant(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatVariant(int id) { return id == QMetaType::Double || id == QMetaType::Float; }

std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    // The C locale makes the decimal sign a point whatever the user's settings. Text that parses
    // to infinity or NaN is refused like any other bad text.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Rounds half to even, as the class library's Round did.
std::optional<qint64> roundToInteger(double value)
{
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The limits lie just inside
    // the qint64 range, because casting a double beyond it is undefined; NaN fails the isfinite
    // test.
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18)
        return std::nullopt;
    return qint64(rounded);
}

// Scales up, rounds to a whole unit and scales back, so the result is the double nearest to a
// multiple of 1/CurrencyScale. Halves go to the even unit.
double roundToCurrency(double value) { return std::nearbyint(value * CurrencyScale) / CurrencyScale; }

// The configured long time format wins over the fixed list, so a text both could read follows the
// configuration. An invalid QTime means that no format matched; the callers decide whether that is
// an error.
QTime parseTime(const QString &text)
{
    static const char *const formats[] = {"h:mm:ss.zzz", "h:mm:ss", "h:mm", "h:mm:ss AP", "h:mm AP",
                                          "h:mm:ss ap", "h:mm ap"};
    const QString trimmed = text.trimmed();
    const QTime configured = QTime::fromString(trimmed, dateFormats().longTime);
    if (configured.isValid())
        return configured;
    for (const char *format : formats) {
        const QTime time = QTime::fromString(trimmed, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

QDate parseDateOnly(const QString &text)
{
    // Text shaped like 2024-03-05 is read as ISO and nothing else. An impossible date such as
    // 2024-02-30 therefore comes back invalid at once instead of being tried against the other
    // formats.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-')
        return QDate::fromString(text, Qt::ISODate);
    const QDate configured = QDate::fromString(text, dateFormats().shortDate);
    if (configured.isValid())
        return configured;
    // These fallbacks put the day first, so when the configured format does not match, 5/3/2024 is
    // the fifth of March.
    for (const char *format : {"d/M/yyyy", "d-M-yyyy", "d.M.yyyy"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    // Two-digit years: up to 50 in this century, the rest in the last.
    static const QRegularExpression shortYear(QStringLiteral(R"(^(\d{1,2})[/.-](\d{1,2})[/.-](\d{2})$)"));
    const QRegularExpressionMatch match = shortYear.match(text);
    if (match.hasMatch()) {
        const int year = match.captured(3).toInt();
        // The captures are day, month, year: 5/3/50 gives 5 March 2050 and 5/3/51 gives 5 March
        // 1951. A month of 13 passes the pattern but makes an invalid QDate, which callers treat
        // as unreadable.
        return QDate(year <= 50 ? 2000 + year : 1900 + year, match.captured(2).toInt(), match.captured(1).toInt());
    }
    return {};
}

// A date, optionally followed by a time ("2024-03-05", "2024-03-05T10:00:00", "05/03/2024 10:00").
QDateTime parseDateTime(const QString &input)
{
    const QString text = input.trimmed();
    // A T separates date and time only at index 10, right after a ten-character date; otherwise
    // the first space does. Later spaces stay in the time part, so "05/03/2024 10:00 AM" splits
    // into the date and "10:00 AM".
    int split = text.indexOf(u'T');
    if (split != 10)
        split = text.indexOf(u' ');
    if (split < 0) {
        const QDate date = parseDateOnly(text);
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    const QDate date = parseDateOnly(text.left(split));
    const QTime time = parseTime(text.mid(split + 1));
    // Both halves must be readable. A good date followed by a bad time is refused as a whole
    // rather than taken as midnight.
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3. The price is that the
// text of a double need not read back as exactly the same double.
QString floatText(double value) { return QString::number(value, 'g', 15); }

QString dateTimeText(const QDateTime &value)
{
    // Midnight shows as the date alone, as the class library wrote it.
    const QString date = value.date().toString(dateFormats().shortDate);
    if (value.time() == QTime(0, 0))
        return date;
    return date + u' ' + value.time().toString(dateFormats().longTime);
}

// Types without a row in integerRanges pass unchecked. 40000 is refused for a SmallInt, accepted
// for a Word, and -1 is the other way round.
qint64 checkRange(qint64 value, const Target &target)
{
    for (const IntegerRange &range : integerRanges) {
        if (range.type == target.type && (value < range.low || value > range.high))
            throw ConversionError(QStringLiteral("Value %1 is out of range for field '%2' (%3 to %4)")
                                      .arg(QString::number(value), target.fieldName, QString::number(range.low),
                                           QString::number(range.high)));
    }
    return value;
}

QVariant toText(const QVariant &value, const Target &target)
{
    QString result = text(value);
    // Only String fields with a positive size are cut; a Memo, or a size of 0, keeps the whole
    // text. Truncation is silent, while other misfits throw.
    if (target.type == FieldType::String && target.size > 0 && result.size() > target.size)
        result.truncate(target.size);
    // The engine kept no difference between an empty text and no text.
    return result.isEmpty() ? QVariant() : QVariant(result);
}

QVariant toInteger(const QVariant &value, const Target &target)
{
    const int id = typeIdOf(value);
    std::optional<qint64> result;
    if (isIntegerVariant(id))
        result = value.toLongLong();
    else if (id == QMetaType::QString) {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return {};
        result = parseInteger(text);
        if (!result)
            throw invalidText(text, "integer value", target.fieldName);
    } else if (isFloatVariant(id))
        result = roundToInteger(value.toDouble());
    else if (id == QMetaType::Bool)
        result = value.toBool() ? 1 : 0;
    if (!result)
        throw impossible(value, "an integer", target.fieldName);
    return qlonglong(checkRange(*result, target));
}

QVariant toFloat(const QVariant &value, const Target &target)
{
    const int id = typeIdOf(value);
    if (isFloatVariant(id) || isIntegerVariant(id))
        return value.toDouble();
    if (id == QMetaType::QString) {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return {};
        if (const auto number = parseNumber(text))
            return *number;
        throw invalidText(text, "floating point value", target.fieldName);
    }
    if (id == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    // A date counts as its day number, so 1 January 1900 at noon gives 2.5. QTime is not accepted
    // here; number() handles it before calling this function.
    if (id == QMetaType::QDate || id == QMetaType::QDateTime)
        return toDayNumber(value.toDateTime());
    throw impossible(value, "a number", target.fieldName);
}

QVariant toBoolean(const QVariant &value, const Target &target)
{
    const int id = typeIdOf(value);
    if (id == QMetaType::Bool)
        return value;
    if (isIntegerVariant(id) || isFloatVariant(id))
        return value.toDouble() != 0.0;
    if (id == QMetaType::QString) {
        // Any leading part of "True" or "False", in any case.
        const QString text = value.toString();
        // This test must come first, since every string starts with the empty string and "" would
        // otherwise be read as False. The text is not trimmed, so a lone space is an error and not
        // a null.
        if (text.isEmpty())
            return {};
        if (QStringLiteral("False").startsWith(text, Qt::CaseInsensitive))
            return false;
        if (QStringLiteral("True").startsWith(text, Qt::CaseInsensitive))
            return true;
        throw invalidText(text, "boolean value", target.fieldName);
    }
    throw impossible(value, "a Boolean", target.fieldName);
}

// Returns a valid result for the text and number branches or throws, with what naming the wanted
// kind of value in the message. A time without a date is placed on dayZero.
QDateTime toDateTimeValue(const QVariant &value, const Target &target, const char *what)
{
    const int id = typeIdOf(value);
    if (id == QMetaType::QDateTime)
        return value.toDateTime();
    if (id == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (id == QMetaType::QTime)
        return QDateTime(dayZero(), value.toTime());
    if (isIntegerVariant(id) || isFloatVariant(id)) {
        const QDateTime result = fromDayNumber(value.toDouble());
        if (!result.isValid())
            throw impossible(value, what, target.fieldName);
        return result;
    }
    if (id == QMetaType::QString) {
        const QString text = value.toString();
        // The date reading is tried before the bare time. "10:30" is no date, so it falls through
        // to parseTime and becomes 10:30 on 30 December 1899.
        QDateTime result = parseDateTime(text);
        if (!result.isValid()) {
            const QTime time = parseTime(text);
            if (time.isValid())
                result = QDateTime(dayZero(), time);
        }
        if (!result.isValid())
            throw invalidText(text, what, target.fieldName);
        return result;
    }
    throw impossible(value, what, target.fieldName);
}

bool isEmptyText(const QVariant &value)
{
    return typeIdOf(value) == QMetaType::QString && value.toString().trimmed().isEmpty();
}

} // namespace

// A type that reaches no returning case ends in Any, and toFieldValue hands such values on
// unconverted.
Family familyOf(FieldType type)
{
    switch (type) {
    case FieldType::String: case FieldType::Memo:
        return Family::Text;
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::Word: case FieldType::AutoInc:
        return Family::Integer;
    case FieldType::Float: case FieldType::BCD:
        return Family::Float;
    case FieldType::Currency:
        return Family::Currency;
    case FieldType::Boolean:
        return Family::Boolean;
    case FieldType::Date:
        return Family::Date;
    case FieldType::Time:
        return Family::Time;
    case FieldType::DateTime:
        return Family::DateTime;
    case FieldType::Bytes: case FieldType::VarBytes: case FieldType::Blob: case FieldType::Graphic:
        return Family::Bytes;
    case FieldType::Unknown:
        break;
    }
    return Family::Any;
}

bool isNull(const QVariant &value)
{
    // Qt does not report a variant holding an invalid date as null, hence the second look by type.
    // An empty string is not null here; toText makes it so when it is written to a text field.
    if (!value.isValid() || value.isNull())
        return true;
    // An invalid date stands for no date.
    switch (typeIdOf(value)) {
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    default:
        return false;
    }
}

bool fitsAsIs(const QString &text, const Target &target)
{
    // Empty text never fits because it has to become null, and a size of 0 or less means no limit.
    // The size is compared in UTF-16 units, the same measure toText cuts by.
    return familyOf(target.type) == Family::Text && !text.isEmpty()
        && (target.type != FieldType::String || target.size <= 0 || text.size() <= target.size);
}

// The common case of rows read from a back end: the value already has the field's type.
static bool alreadyFits(const QVariant &value, const Target &target, Family family)
{
    // Each cast of constData() relies on the type id having been compared first in the same
    // condition; reordering the two would read the memory as the wrong type.
    const int id = typeIdOf(value);
    switch (family) {
    case Family::Text:
        return id == QMetaType::QString && fitsAsIs(*static_cast<const QString *>(value.constData()), target);
    case Family::Integer:
        // SmallInt and Word are left out so that they still go through checkRange. Currency and
        // Time fall to the default and always take the full conversion.
        return id == QMetaType::LongLong && (target.type == FieldType::Integer || target.type == FieldType::AutoInc);
    case Family::Float:
        return id == QMetaType::Double;
    case Family::Boolean:
        return id == QMetaType::Bool;
    case Family::Date:
        return id == QMetaType::QDate && static_cast<const QDate *>(value.constData())->isValid();
    case Family::DateTime:
        return id == QMetaType::QDateTime && static_cast<const QDateTime *>(value.constData())->isValid();
    case Family::Bytes:
        return id == QMetaType::QByteArray;
    default:
        return false;
    }
}

bool fitsAsIs(const QVariant &value, const Target &target)
{
    return value.isValid() && alreadyFits(value, target, familyOf(target.type)) && !value.isNull();
}

QVariant toFieldValue(const QVariant &value, const Target &target)
{
    // The cheap null test comes first and the fit test second, so rows already in the right type
    // leave early. The full isNull, which also catches invalid dates, runs only for what remains.
    if (!value.isValid() || value.isNull())
        return {};
    const Family family = familyOf(target.type);
    if (alreadyFits(value, target, family))
        return value;
    if (isNull(value))
        return {};
    switch (family) {
    case Family::Text:
        return toText(value, target);
    case Family::Integer:
        return toInteger(value, target);
    case Family::Float:
        return toFloat(value, target);
    case Family::Currency: {
        const QVariant number = toFloat(value, target);
        // Blank text makes toFloat return null, and that must pass through; rounding it would turn
        // no amount into 0.
        return number.isValid() ? QVariant(roundToCurrency(number.toDouble())) : number;
    }
    case Family::Boolean:
        return toBoolean(value, target);
    case Family::Date:
        if (isEmptyText(value))
            return {};
        if (typeIdOf(value) == QMetaType::QDate)
            return value;
        return toDateTimeValue(value, target, "date").date();
    case Family::Time:
        if (isEmptyText(value))
            return {};
        if (typeIdOf(value) == QMetaType::QTime)
            return value;
        // Text is first read as a time alone. If that fails it may still be a date with a time, of
        // which only the time is kept: "2024-03-05 10:00" gives 10:00.
        if (typeIdOf(value) == QMetaType::QString) {
            const QTime time = parseTime(value.toString());
            if (time.isValid())
                return time;
        }
        return toDateTimeValue(value, target, "time").time();
    case Family::DateTime:
        if (isEmptyText(value))
            return {};
        return toDateTimeValue(value, target, "date and time");
    case Family::Bytes:
        if (typeIdOf(value) == QMetaType::QByteArray)
            return value;
        return bytes(value);
    case Family::Any:
        break;
    }
    return value;
}

QVariant toStorage(FieldType type, const QVariant &value)
{
    if (type != FieldType::Currency || isNull(value))
        return value;
    return qlonglong(std::llround(value.toDouble() * CurrencyScale));
}

// Gives the same result as toFieldValue followed by toStorage, with shortcuts for the usual cases.
// The Currency shortcut must keep roundToCurrency before llround: the first sends halves to the
// even unit, whereas llround alone would send them away from zero.
QVariant storedForm(const QVariant &value, const Target &target)
{
    if (target.type == FieldType::Currency) {
        if (typeIdOf(value) == QMetaType::Double && std::isfinite(*static_cast<const double *>(value.constData())))
            return qlonglong(std::llround(roundToCurrency(*static_cast<const double *>(value.constData())) * CurrencyScale));
    } else if (fitsAsIs(value, target)) {
        return value;
    }
    return toStorage(target.type, toFieldValue(value, target));
}

QVariant fromStorage(FieldType type, const QVariant &stored)
{
    if (type != FieldType::Currency || isNull(stored))
        return stored;
    return double(stored.toLongLong()) / CurrencyScale;
}

QString text(const QVariant &value)
{
    if (isNull(value))
        return {};
    const int id = typeIdOf(value);
    if (isFloatVariant(id))
        return floatText(value.toDouble());
    switch (id) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(dateFormats().shortDate);
    case QMetaType::QTime:
        return value.toTime().toString(dateFormats().longTime);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

qint64 integer(const QVariant &value, const QString &fieldName)
{
    if (isNull(value))
        return 0;
    const int id = typeIdOf(value);
    // A date gives its whole day number with the time dropped. Floor rather than a cast keeps this
    // right before dayZero: -0.25, which is 18:00 on 29 December 1899, gives -1 and not 0.
    if (id == QMetaType::QDate || id == QMetaType::QDateTime)
        return qint64(std::floor(toDayNumber(value.toDateTime())));
    // Blank text comes back as an invalid QVariant, whose toLongLong is 0, so it reads like null.
    // Unreadable text still throws.
    const QVariant result = toInteger(value, Target{FieldType::Integer, 0, fieldName});
    return result.toLongLong();
}

double number(const QVariant &value, const QString &fieldName)
{
    if (isNull(value))
        return 0.0;
    if (typeIdOf(value) == QMetaType::QTime)
        return QTime(0, 0).msecsTo(value.toTime()) / msecsPerDay;
    return toFloat(value, Target{FieldType::Float, 0, fieldName}).toDouble();
}

bool boolean(const QVariant &value, const QString &fieldName)
{
    if (isNull(value))
        return false;
    if (typeIdOf(value) == QMetaType::QString) {
        // Reading text as a Boolean looks at the first letter only.
        const QString text = value.toString();
        // "Yes" reads as true here although toBoolean refuses to write it, and any other first
        // character, "1" included, reads as false without an error.
        return !text.isEmpty() && QStringLiteral("TtYy").contains(text.at(0));
    }
    return toBoolean(value, Target{FieldType::Boolean, 0, fieldName}).toBool();
}

QDateTime dateTime(const QVariant &value, const QString &fieldName)
{
    if (isNull(value) || isEmptyText(value))
        return {};
    return toDateTimeValue(value, Target{FieldType::DateTime, 0, fieldName}, "date and time");
}

QByteArray bytes(const QVariant &value)
{
    if (isNull(value))
        return {};
    if (typeIdOf(value) == QMetaType::QByteArray)
        return value.toByteArray();
    // Values that are not bytes go through their text form, so the number 12 becomes the two bytes
    // of "12".
    return text(value).toUtf8();
}

bool matchesKey(const QVariant &have, const QVariant &want, FieldType type, LocateOptions options)
{
    const bool haveNull = isNull(have), wantNull = isNull(want);
    // Null matches only null, in every type and with every option, so a null never reaches the
    // comparisons below.
    if (haveNull || wantNull)
        return haveNull == wantNull;
    if (familyOf(type) != Family::Text)
        return have == want;
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive
                                                                                   : Qt::CaseSensitive;
    const QString text = have.toString();
    const QString wanted = want.toString();
    // With PartialKey the wanted text has to be a prefix of the record's text: "Smi" finds
    // "Smith", but "Smith" does not find "Smi". The options have no effect on other types, which
    // were compared above.
    return options.testFlag(LocateOption::PartialKey) ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QDate dayZero() { return QDate(1899, 12, 30); }

// An invalid value gives 0.0, the same number as midnight on dayZero, so callers that must tell
// them apart test for null first.
double toDayNumber(const QDateTime &value)
{
    if (!value.isValid())
        return 0.0;
    return dayZero().daysTo(value.date()) + QTime(0, 0).msecsTo(value.time()) / msecsPerDay;
}

// An invalid QDateTime for a number outside the years 1 to 9999.
QDateTime fromDayNumber(double days)
{
    // The class library's dates run from 1 January 0001 to 31 December 9999; a number outside
    // (or no number at all) is no date, and is never converted to an integer.
    constexpr double firstDay = -693593.0, afterLastDay = 2958466.0;
    // The test is written as a negated range because every comparison with NaN is false, which
    // makes NaN fail it too.
    if (!(days >= firstDay && days < afterLastDay))
        return QDateTime();
    // Floor keeps the fraction from 0 up to 1 for negative numbers as well: -1.25 splits into day
    // -2 and 0.75, or 64800000 milliseconds. If rounding reaches a full day, addMSecs carries it
    // into the next date.
    const double whole = std::floor(days);
    const qint64 msecs = std::llround((days - whole) * msecsPerDay);
    return QDateTime(dayZero().addDays(qint64(whole)), QTime(0, 0)).addMSecs(msecs);
}

} // namespace Engine::FieldConversion
