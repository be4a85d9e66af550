// Conversions between the values of rows, the literals of filter texts and the types the filter
// compares in.

#include "Excerpt.h"
#include "FieldConversion.h"
#include "FilterNode.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace Engine {

namespace {

// A number compared with a date field is a day number of the class library ("StartDate = -9999"
// matches no row).
using FieldConversion::fromDayNumber;
using FieldConversion::isNumber;

// Two digits fall in a window that turns after 50: "50" gives 2050 and "51" gives 1951. A year of
// another length is taken as it stands.
int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() != 2)
        return year;
    return year <= 50 ? 2000 + year : 1900 + year;
}

// Reads four groups in a row from `first` on: hour, minute, second, fraction. A group that took no
// part is empty text, which converts to 0, so "9:30" gives 09:30:00. With no hour at all the text
// was a date alone and stands for midnight.
QTime timeFrom(const QRegularExpressionMatch &m, int first)
{
    if (!m.hasCaptured(first))
        return QTime(0, 0);
    const QString ms = m.captured(first + 3);
    // The fraction is padded on the right to count as milliseconds: ".5" becomes "500" and ".05"
    // becomes "050", 50 ms.
    return QTime(m.captured(first).toInt(), m.captured(first + 1).toInt(), m.captured(first + 2).toInt(),
                 ms.isEmpty() ? 0 : ms.leftJustified(3, QLatin1Char('0')).toInt());
}

// The patterns check only the number of digits, so 30 February or hour 25 gets this far. Either
// one makes the whole result invalid instead of leaving a half-filled value.
QDateTime validDateTime(const QDate &date, const QTime &time)
{
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

// Seconds are optional, and a fraction can follow only seconds. The four capture groups are what
// timeFrom counts on; a group added here shifts its numbers. The pattern has no anchors, as it is
// also built into the date patterns.
const QString timePattern = QStringLiteral(R"((\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)");

// Text outside both lists gives nullopt rather than false, so that toBoolean can tell "no" from
// text that is no boolean.
std::optional<bool> booleanFromText(const QString &text)
{
    static const QStringList yes = {QStringLiteral("TRUE"), QStringLiteral("T"), QStringLiteral("YES"),
                                    QStringLiteral("Y"), QStringLiteral("1")};
    static const QStringList no = {QStringLiteral("FALSE"), QStringLiteral("F"), QStringLiteral("NO"),
                                   QStringLiteral("N"), QStringLiteral("0")};
    const QString upper = text.trimmed().toUpper();
    if (yes.contains(upper))
        return true;
    if (no.contains(upper))
        return false;
    return std::nullopt;
}


// Gives a qlonglong, the one form isFilterValueOf takes for an integer, or an empty variant. The
// number 3.0 becomes 3 and 3.5 becomes nothing; text has to be a whole number as written, so "3.0"
// fails.
QVariant toInteger(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return qlonglong(value.toBool());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Only a whole number within range converts; anything else is no integer (and never
        // reaches the cast, which would be undefined).
        const double d = value.toDouble();
        constexpr double limit = 9223372036854775808.0; // 2^63
        // The range test is written as a negation so that NaN, which fails both comparisons, is
        // turned away too. 2^63 itself is excluded because the largest qlonglong is one less,
        // while -2^63 still fits.
        if (!(d >= -limit && d < limit) || d != std::floor(d))
            return QVariant();
        return qlonglong(d);
    }
    bool ok = false;
    const qlonglong n = isNumber(value) ? value.toLongLong(&ok) : value.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// Text is read with a decimal point whatever the system's locale: "1.5" converts and "1,5" gives
// an empty variant.
QVariant toFloat(const QVariant &value)
{
    bool ok = false;
    const double d = isNumber(value) ? value.toDouble(&ok) : value.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// Numbers and text follow different rules: the number 2 is true, as is any other nonzero one, but
// the text "2" is in neither word list and gives an empty variant.
QVariant toBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value;
    if (isNumber(value))
        return value.toDouble() != 0;
    const auto b = booleanFromText(value.toString());
    return b ? QVariant(*b) : QVariant();
}

// A date counts as its midnight, which lets it be compared with values that carry a time.
QVariant toDateTime(const QVariant &value)
{
    QDateTime result;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        result = value.toDateTime();
        break;
    case QMetaType::QDate:
        result = QDateTime(value.toDate(), QTime(0, 0));
        break;
    default:
        result = isNumber(value) ? fromDayNumber(value.toDouble()) : parseFilterDateTime(value.toString());
    }
    // An invalid QDateTime inside a variant would still make QVariant::isValid true, so a failure
    // is turned into an empty variant, which toDate tests for.
    return result.isValid() ? QVariant(result) : QVariant();
}

// Whatever is not a date already goes through toDateTime and loses its time of day: "2024-05-01
// 13:45" gives 1 May 2024.
QVariant toDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? value : QVariant();
    const QVariant dateTime = toDateTime(value);
    return dateTime.isValid() ? QVariant(dateTime.toDateTime().date()) : QVariant();
}

QVariant toTime(const QVariant &value)
{
    QTime result;
    switch (value.typeId()) {
    case QMetaType::QTime:
        result = value.toTime();
        break;
    case QMetaType::QDateTime:
        result = value.toDateTime().time();
        break;
    default:
        if (isNumber(value))
            result = fromDayNumber(value.toDouble() - std::floor(value.toDouble())).time();
        else
            result = parseFilterTime(value.toString());
    }
    return result.isValid() ? QVariant(result) : QVariant();
}

} // namespace

FilterValueType filterValueType(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return FilterValueType::Text;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return FilterValueType::Integer;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return FilterValueType::Float;
    case FieldType::Boolean:
        return FilterValueType::Boolean;
    case FieldType::Date:
        return FilterValueType::Date;
    case FieldType::Time:
        return FilterValueType::Time;
    case FieldType::DateTime:
        return FilterValueType::DateTime;
    default: // pictures, blobs and bytes cannot be filtered on
        return FilterValueType::Null;
    }
}

bool isFilterNumeric(FilterValueType type)
{
    return type == FilterValueType::Integer || type == FilterValueType::Float;
}

// A time of day alone is not counted here, as it has no date to compare by.
bool isFilterTemporal(FilterValueType type)
{
    return type == FilterValueType::Date || type == FilterValueType::DateTime;
}

// Asks for the exact stored type, not a convertible one: an int is no Integer until toInteger has
// made it a qlonglong. The type id is tested before filterRef reads the content as that type.
bool isFilterValueOf(const QVariant &value, FilterValueType type)
{
    switch (type) {
    case FilterValueType::Text:
        return value.typeId() == QMetaType::QString && !filterRef<QString>(value).isNull();
    case FilterValueType::Integer:
        return value.typeId() == QMetaType::LongLong;
    case FilterValueType::Float:
        return value.typeId() == QMetaType::Double;
    case FilterValueType::Boolean:
        return value.typeId() == QMetaType::Bool;
    case FilterValueType::Date:
        return value.typeId() == QMetaType::QDate && filterRef<QDate>(value).isValid();
    case FilterValueType::DateTime:
        return value.typeId() == QMetaType::QDateTime && filterRef<QDateTime>(value).isValid();
    case FilterValueType::Time:
        return value.typeId() == QMetaType::QTime && filterRef<QTime>(value).isValid();
    default:
        return false;
    }
}

// A value already in its form is handed back unconverted. Failure is not an exception but an empty
// variant, and so is a request for Null or Condition, which have no conversion.
QVariant toFilterValue(QVariant value, FilterValueType type)
{
    if (isFilterValueOf(value, type))
        return value;
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (type) {
    case FilterValueType::Text:
        return value.toString();
    case FilterValueType::Integer:
        return toInteger(value);
    case FilterValueType::Float:
        return toFloat(value);
    case FilterValueType::Boolean:
        return toBoolean(value);
    case FilterValueType::Date:
        return toDate(value);
    case FilterValueType::DateTime:
        return toDateTime(value);
    case FilterValueType::Time:
        return toTime(value);
    case FilterValueType::Null:
    case FilterValueType::Condition:
        break;
    }
    return QVariant();
}

// Takes year-month-day, or day/month/year with the day first: "3/4/24" is 3 April 2024. Text of
// neither shape gives an invalid QDateTime.
QDateTime parseFilterDateTime(const QString &text)
{
    // The first piece leaves a group open that ")?$" closes after the time pattern, which makes
    // the whole time optional. Both patterns have three date groups, so the time starts at group 4
    // in either.
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T])")
                                        + timePattern + QStringLiteral(")?$"));
    static const QRegularExpression dayFirst(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})(?: )")
                                             + timePattern + QStringLiteral(")?$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = iso.match(trimmed);
    if (m.hasMatch()) {
        return validDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                             timeFrom(m, 4));
    }
    m = dayFirst.match(trimmed);
    if (m.hasMatch()) {
        return validDateTime(QDate(fullYear(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt()),
                             timeFrom(m, 4));
    }
    return QDateTime();
}

// No date comes before the time here, so its groups start at 1. "24:00" fits the pattern but is no
// valid QTime, and the result is invalid like that of unmatched text.
QTime parseFilterTime(const QString &text)
{
    static const QRegularExpression time(QLatin1Char('^') + timePattern + QLatin1Char('$'));
    const QRegularExpressionMatch m = time.match(text.trimmed());
    return m.hasMatch() ? timeFrom(m, 1) : QTime();
}

// Builds the error for the caller to throw. `position` counts from 1, while excerpt gets it
// counted from 0. All the texts go into one arg call, so a "%2" inside the filter text is not
// taken for a placeholder.
FilterError filterError(const QString &text, int position, const QString &what)
{
    return FilterError(QStringLiteral("Invalid filter \"%1\": %2 at position %3")
                           .arg(excerpt(text, position - 1), what, QString::number(position)));
}

} // namespace Engine
