/*
 * Turns one text from a file into a typed value, or into a failure that tells the caller to write
 * nothing. AssignField picks the reading by column type and hands dates to dayMonthYear, the only
 * place where a year's century is decided. Codes are a separate, later step: translated() works on
 * the value already read. An empty text is not a failure, so callers must test the failed flag and
 * not whether the value is null.
 */
#include "FieldValues.h"

#include <QStringList>
#include <QTime>

namespace FieldValues {

namespace {

// A two-digit year up to this is of this century, above it of the last.
constexpr int CenturyPivot = 50;

// The texts are made once: a file gives one on each of its lines.
const struct
{
    const char *column;
    // Kept in upper case, because translated() raises the incoming code before comparing.
    const char *code;
    QString text;
} translations[] = {
    {"Sex", "M", QStringLiteral("Male")},
    {"Sex", "F", QStringLiteral("Female")},
    {"EmploymentType", "F", QStringLiteral("Full-time")},
    {"EmploymentType", "P", QStringLiteral("Part-time")},
    {"EmploymentType", "C", QStringLiteral("Casual")},
};

// A part of a date: plain digits read directly, anything else as the text's number.
int datePart(QStringView text, bool *ok)
{
    // At most four digits reach the loop, so the sum cannot overflow; for empty text toInt reports
    // the failure.
    if (text.isEmpty() || text.size() > 4)
        return text.toInt(ok);
    int value = 0;
    for (const QChar c : text) {
        const char16_t digit = c.unicode();
        if (digit < u'0' || digit > u'9')
            return text.toInt(ok);
        value = value * 10 + (digit - u'0');
    }
    *ok = true;
    return value;
}

Converted fail()
{
    // Null and failed, unlike a plain {} result, which is null but counts as read.
    return {QVariant(), true};
}

Converted dateValue(const QString &text)
{
    const QDate date = dayMonthYear(text);
    return date.isValid() ? Converted{date, false} : fail();
}

Converted dateTimeValue(const QString &text)
{
    const QString datePart = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    // Everything after the first word is the time, so "3/7/05 14:30 x" fails as a whole instead of
    // losing its tail.
    const QString timePart = text.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
    const QDate date = dayMonthYear(datePart);
    if (!date.isValid())
        return fail();
    // A date without a time is midnight.
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        time = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(timePart, QStringLiteral("H:mm"));
        if (!time.isValid())
            return fail();
    }
    return {QDateTime(date, time), false};
}

} // namespace

QDate dayMonthYear(const QString &text)
{
    // Read in place: a file may hold a date on each of many thousand lines.
    const QStringView whole = QStringView(text).trimmed();
    const qsizetype first = whole.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : whole.indexOf(u'/', first + 1);
    // Exactly two slashes are needed: "3/7" and "3/7/05/1" are both refused.
    if (second < 0 || whole.indexOf(u'/', second + 1) >= 0)
        return {};
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = datePart(whole.first(first).trimmed(), &dayOk);
    const int month = datePart(whole.sliced(first + 1, second - first - 1).trimmed(), &monthOk);
    const QStringView yearText = whole.sliced(second + 1).trimmed();
    int year = datePart(yearText, &yearOk);
    // A negative year must go before the century is added: "-5" is two characters long and would
    // become 1995.
    if (!dayOk || !monthOk || !yearOk || year < 0)
        return {};
    // The text's length decides, not the number: "50" gives 2050, "51" gives 1951, "0005" stays
    // the year 5, and a three-digit year is refused.
    if (yearText.size() == 2)
        year += year <= CenturyPivot ? 2000 : 1900;
    else if (yearText.size() != 4)
        return {};
    return QDate(year, month, day); // invalid for 31/2 and the like
}

Converted AssignField(const QString &text, Engine::FieldType type)
{
    using Engine::FieldType;
    QString trimmed = text.trimmed();
    if (type == FieldType::String || type == FieldType::Memo)
        return {std::move(trimmed), false};
    if (type == FieldType::Boolean) {
        // Tested ahead of the empty check below, so an empty Boolean is false and not null.
        const QChar first = trimmed.isEmpty() ? QChar() : trimmed.at(0).toUpper();
        return {first == QLatin1Char('Y') || first == QLatin1Char('T'), false};
    }
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: {
        // Text that is not wholly a number fails: "12.5" is no integer.
        const qint64 number = trimmed.toLongLong(&ok);
        return ok ? Converted{number, false} : fail();
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const double number = trimmed.toDouble(&ok);
        return ok ? Converted{number, false} : fail();
    }
    case FieldType::Date:
        return dateValue(trimmed);
    case FieldType::DateTime:
        return dateTimeValue(trimmed);
    default:
        // A type the import does not read: never written over what is stored.
        return fail();
    }
}

QVariant translated(const QString &column, const QVariant &value)
{
    if (column == QLatin1String("PayrollKey"))
        return value.toString().trimmed();
    // " f " matches as "F"; the column decides between "Female" and "Full-time". A text that is no
    // code, such as "Male", passes through unchanged.
    const QString code = value.toString().trimmed().toUpper();
    for (const auto &translation : translations)
        if (column == QLatin1String(translation.column) && code == QLatin1String(translation.code))
            return translation.text;
    return value;
}

bool translates(const QString &column)
{
    // "PayrollKey" is asked for by name, as it has no entry in the table and its width is 0.
    return column == QLatin1String("PayrollKey") || translationWidth(column) > 0;
}

int translationWidth(const QString &column)
{
    // "Sex" gives 6 from "Female", "EmploymentType" 9 from "Full-time".
    int width = 0;
    for (const auto &translation : translations)
        if (column == QLatin1String(translation.column))
            width = std::max(width, int(translation.text.size()));
    return width;
}

} // namespace FieldValues
