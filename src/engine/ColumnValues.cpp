/*
 * Converts stored column values to the forms the dataset side works with and back, and works out
 * what a column's default text gives a new record. Dates and times are first read by position,
 * character by character, and text that does not fit goes on to Qt's general ISO parser.
 * fromColumnText does this on the raw bytes and hands what it cannot read to fromColumn, which
 * accepts a QVariant of another type and converts it. fromDefault ends there too for quoted and
 * numeric defaults, so they take the same form as a stored value.
 */
#include "ColumnValues.h"

#include <QDateTime>
#include <QRegularExpression>

namespace Engine::ColumnValues {

namespace {
// The ISO forms the engine writes, read without the general parser (a wide table has many date
// columns, and this runs for each of them on every row read). Text is QString or UTF-8 bytes.
template<typename Text>
int digits(const Text &text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const int c = int(text[i]);
        // A sign, a blank or a byte of a longer UTF-8 character ends the reading with -1, which no
        // run of digits can give, so callers test for a value of 0 or more. They also check the
        // length first, as no bound is tested here.
        if (c < '0' || c > '9')
            return -1;
        // For 2024 the value grows as 2, 20, 202, 2024.
        value = value * 10 + (c - '0');
    }
    return value;
}

template<typename Text>
QDate isoDate(const Text &text, int size)
{
    // Only the first ten characters count, so 2024-03-05 14:30:00 also gives its date. Text of
    // another shape returns an invalid date, which tells the caller to try the general parser.
    if (size >= 10 && text[4] == '-' && text[7] == '-') {
        const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return {};
}

template<typename Text>
QTime isoTime(const Text &text, int from, int size)
{
    // The time starts at from: 0 for a bare time, 11 behind a date and its separator. In
    // 14:30:15.250 the colons stand at 2 and 5, the dot at 8 and the milliseconds at 9 to 11.
    if (size - from >= 8 && text[from + 2] == ':' && text[from + 5] == ':') {
        const int hour = digits(text, from, 2), minute = digits(text, from + 3, 2), second = digits(text, from + 6, 2);
        const int ms = size - from >= 12 && text[from + 8] == '.' ? digits(text, from + 9, 3) : 0;
        if (hour >= 0 && minute >= 0 && second >= 0 && ms >= 0)
            return QTime(hour, minute, second, ms);
    }
    return {};
}

template<typename Text>
QDateTime isoDateTime(const Text &text, int size)
{
    // The shortest form, 2024-03-05T14:30:15, has 19 characters. Both parts must be valid, so
    // 2024-02-30T10:00:00 is refused here although its digits read well.
    if (size >= 19 && (text[10] == 'T' || text[10] == ' ')) {
        const QDate date = isoDate(text, size);
        const QTime time = isoTime(text, 11, size);
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    return {};
}

// A QString's characters as the templates read them.
struct Chars
{
    // Only a reference, so the string must outlive this object.
    const QString &text;
    char16_t operator[](int i) const { return text[i].unicode(); }
};

// Tries the quick reader for the type, then Qt's parser. Types other than Date and Time are read
// as date with time.
QVariant dateFromText(FieldType type, const QString &text)
{
    const Chars chars{text};
    const int size = int(text.size());
    switch (type) {
    case FieldType::Date:
        if (const QDate date = isoDate(chars, size); date.isValid())
            return date;
        return QDate::fromString(text.left(10), Qt::ISODate);
    case FieldType::Time:
        if (const QTime time = isoTime(chars, 0, size); time.isValid())
            return time;
        return QTime::fromString(text, Qt::ISODateWithMs);
    default:
        if (const QDateTime dateTime = isoDateTime(chars, size); dateTime.isValid())
            return dateTime;
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
}
} // namespace

QVariant fromColumnText(FieldType type, const char *utf8, int size)
{
    // A date or time that reads well returns without a QString being made; a break leads to the
    // general path below, where fromColumn tries the text again with Qt's parser behind it.
    switch (type) {
    case FieldType::Date:
        if (const QDate date = isoDate(utf8, size); date.isValid())
            return date;
        break;
    case FieldType::Time:
        if (const QTime time = isoTime(utf8, 0, size); time.isValid())
            return time;
        break;
    case FieldType::DateTime:
        if (const QDateTime dateTime = isoDateTime(utf8, size); dateTime.isValid())
            return dateTime;
        break;
    default:
        break;
    }
    const QString text = QString::fromUtf8(utf8, size);
    return isTextType(type) ? QVariant(text) : fromColumn(type, text);
}

QVariant fromColumn(FieldType type, const QVariant &stored)
{
    // A stored null becomes an invalid QVariant whatever the type, so the cases below deal with
    // real values only.
    if (stored.isNull())
        return {};
    const int have = stored.typeId();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return have == QMetaType::QString ? stored : QVariant(stored.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return have == QMetaType::LongLong ? stored : QVariant(stored.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return have == QMetaType::Double ? stored : QVariant(stored.toDouble());
    case FieldType::Boolean:
        // Text is compared here because QVariant's own toBool takes nearly all text as true: it
        // would turn N into true, where this gives false.
        return stored.typeId() == QMetaType::QString ? QVariant(stored.toString() == QLatin1String("1") || stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                                                     : QVariant(stored.toBool());
    case FieldType::Date:
        return have == QMetaType::QDate ? stored : dateFromText(type, stored.toString());
    case FieldType::Time:
        return have == QMetaType::QTime ? stored : dateFromText(type, stored.toString());
    case FieldType::DateTime:
        return have == QMetaType::QDateTime ? stored : dateFromText(type, stored.toString());
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return stored.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return stored;
}

QVariant toColumn(FieldType type, const QVariant &value, Backend backend)
{
    // Null goes out as an invalid QVariant before the type is looked at; otherwise a null Boolean
    // would be stored as 0 and a null date as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Boolean:
        return backend == Backend::SQLite ? QVariant(int(value.toBool())) : QVariant(value.toBool());
    // Fixed text forms on SQLite, so that SQL compares them in order; the same forms the driver
    // writes for bound dates, as the filters bind them.
    case FieldType::Date:
        return backend == Backend::SQLite ? QVariant(value.toDate().toString(Qt::ISODate)) : QVariant(value.toDate());
    case FieldType::Time:
        // Hours have two digits and milliseconds three, so text order is time order: 09:05:00.000
        // sorts before 14:30:00.000.
        return backend == Backend::SQLite ? QVariant(value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")))
                                          : QVariant(value.toTime());
    case FieldType::DateTime:
        return backend == Backend::SQLite ? QVariant(value.toDateTime().toString(Qt::ISODateWithMs)) : QVariant(value.toDateTime());
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return value.toByteArray();
    default:
        return value;
    }
}

QVariant fromDefault(FieldType type, const QString &defaultText)
{
    QString text = defaultText.trimmed();
    // PostgreSQL shows casts ('N'::character varying) and SQLite keeps brackets.
    static const QRegularExpression cast(QStringLiteral("::[a-z ]+(\\(\\d+(,\\d+)?\\))?$"));
    // Only a cast at the very end goes, with its length or precision: '0'::numeric(10,2) becomes
    // '0'.
    text.remove(cast);
    // Brackets come off one pair at a time, so ((5)) becomes (5) and then 5.
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("CURRENT_DATE")) || upper.startsWith(QLatin1String("DATE('NOW'")))
        return QDate::currentDate();
    // Must come before the time test below: LOCALTIMESTAMP contains LOCALTIME and
    // CURRENT_TIMESTAMP contains CURRENT_TIME, so the other order would give a bare time.
    if (upper.contains(QLatin1String("LOCALTIMESTAMP")) || upper.contains(QLatin1String("CURRENT_TIMESTAMP"))
        || upper.startsWith(QLatin1String("STRFTIME(")) || upper == QLatin1String("NOW()"))
        return QDateTime::currentDateTime();
    if (upper.contains(QLatin1String("LOCALTIME")) || upper.contains(QLatin1String("CURRENT_TIME"))
        || upper.startsWith(QLatin1String("TIME('NOW'")))
        return QTime::currentTime();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) {
        // Inside SQL quotes a doubled quote stands for one, so 'it''s' gives it's.
        text = text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        return fromColumn(type, text);
    }
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
        return upper == QLatin1String("TRUE");
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        return {};
    if (type == FieldType::Boolean)
        return number != 0;
    // A text column keeps the digits as written, so a default of 007 stays 007; other types start
    // from the number, and an Integer column turns 5.0 into 5.
    return fromColumn(type, isTextType(type) ? QVariant(text) : QVariant(number));
}

} // namespace Engine::ColumnValues
