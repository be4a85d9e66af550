/*
 * Writes time labels as SQL text and reads the same labels back in C++. GetDateSQL and
 * GetTimeAsOfSQL pick an expression by interval number, GetDateKey turns a finished label into a
 * sortable date, and the two next functions parse one label and build its neighbour with its key.
 * The character positions used in parsing follow the layouts in the SQL tables, so the two must
 * change together. The interval number is also the index into those tables, which ties their order
 * to the Interval enum. The remaining functions assemble date conditions and WHERE texts and keep
 * no state.
 */
#include "TimeLabels.h"

#include "foundation/DateRoutines.h"

#include <QLocale>
#include <QStringList>

#include <array>
#include <cmath>

namespace GraphTime {
namespace {

// Calendar labels by interval; %1 is the column. The week is the week of the calendar year, so
// that a label and the walk agree on both back ends (the engine's WEEK is the ISO week).
const std::array<const char *, 8> calendarLabels = {
    R"(IF (%1 IS NULL THEN "NO DATE" ELSE CAST(%1 AS CHAR(12))))",
    R"(IF (%1 IS NULL THEN "NO DATE" ELSE "W" || CAST(CAST((%1 - CAST(CAST(EXTRACT(YEAR FROM %1) AS CHAR(4)) || "-01-01" AS DATE)) / 7 AS INTEGER) + 1 AS CHAR(2)) || " Y" || CAST(EXTRACT(YEAR FROM %1) AS CHAR(4))))",
    R"(IF (%1 IS NULL THEN "NO DATE" ELSE "M" || CAST(EXTRACT(MONTH FROM %1) AS CHAR(12)) || " Y" || CAST(EXTRACT(YEAR FROM %1) AS CHAR(4))))",
    R"(IF (%1 IS NULL THEN "NO DATE" ELSE IF (EXTRACT(MONTH FROM %1) between 1 and 3 then "Q1 Y" || cast(extract(year from  %1) AS CHAR(4))else if (extract(month from %1) between 4 and 6 then "Q2 Y" || cast(extract(year from  %1) AS CHAR(4))else if (extract(month from %1) between 7 and 9 then "Q3 Y" || cast(extract(year from  %1) AS CHAR(4))else "Q4 Y" || cast(extract(year from  %1) AS CHAR(4)))))))",
    R"(IF (%1 IS NULL THEN "NO DATE" ELSE "Y" || CAST(EXTRACT(YEAR FROM %1) AS CHAR(12))))",
    R"(IF (%1 IS NULL THEN "NO DATE" ELSE "Y" || CAST(ROUND(EXTRACT(YEAR FROM %1) / 2) * 2 - 1 AS CHAR(12)) || "-" || SUBSTRING(CAST(ROUND(EXTRACT(YEAR FROM %1) / 2) * 2 AS CHAR(12)) FROM 3 FOR 2)))",
    R"(IF (%1 IS NULL THEN "NO DATE" ELSE "Y" || CAST(CAST(EXTRACT(YEAR FROM %1) / 5 AS INTEGER) * 5 AS CHAR(12)) || "-" || SUBSTRING(CAST(CAST(EXTRACT(YEAR FROM %1) / 5 AS INTEGER) * 5 + 4 AS CHAR(12)) FROM 3 FOR 2)))",
    R"(IF (%1 IS NULL THEN "NO DATE" ELSE "Y" || CAST(ROUND(EXTRACT(YEAR FROM %1) / 10 + 0.5) * 10 - 10 AS CHAR(12)) || "-" || SUBSTRING(CAST(ROUND(EXTRACT(YEAR FROM %1) / 10 + 0.5) * 10 - 1 AS CHAR(12)) FROM 3 FOR 2)))",
};

// Band labels by interval, after the common opening; %1 is the column, %2 the as-of expression.
const char *const bandOpening = R"(IF (%1 IS NULL THEN "NO DATE" ELSE IF(%2 - %1 < 0 then "FUTURE" ELSE )";
// Each entry also closes the two parentheses that bandOpening leaves open, so the two parts form a
// complete expression just when joined. Day is a plain count of days; the other bands start with
// "Y" and take years as days divided by 365.25.
const std::array<const char *, 8> bandLabels = {
    R"(CAST(CAST((%2 - %1) AS INTEGER) AS CHAR(10)))))",
    R"("Y" || cast( cast(   ((%2 - %1) / 365.25)  AS INTEGER   )  AS CHAR(10)) || " W" || cast(cast((cast(   ((%2 - %1) / 365.25) AS DECIMAL(3,3)   ) -  cast(   ((%2 - %1) / 365.25) AS INTEGER   ) ) * 52.1428 + 1 as integer) AS CHAR(10)))))",
    R"("Y" || cast( cast(   ((%2 - %1) / 365.25)  AS INTEGER   )  AS CHAR(10)) || " M" || cast(cast((cast(   ((%2 - %1) / 365.25) AS DECIMAL(3,3)   ) -  cast(   ((%2 - %1) / 365.25) AS INTEGER   ) ) * 12 + 1 as integer) AS CHAR(10)))))",
    R"("Y" || cast( cast(((%2 - %1) / 365.25)  AS INTEGER)  AS CHAR(10)) || " Q" || cast(cast((cast(   ((%2 - %1) / 365.25) AS DECIMAL(3,3)   ) -  cast(   ((%2 - %1) / 365.25) AS INTEGER   ) ) * 4 + 1 as integer) AS CHAR(10)))))",
    R"("Y" || cast( cast(((%2 - %1) / 365.25)  AS INTEGER)  AS CHAR(10)))))",
    R"("Y" || CAST(ROUND(cast(((%2 - %1) / 365.25 - 1)  AS INTEGER) / 2) * 2 AS CHAR(10))|| "-" || CAST(ROUND(CAST((%2 - %1) / 365.25 - 1  AS INTEGER) / 2) * 2 + 1 AS CHAR(10)))))",
    R"("Y" || CAST(CAST(cast(((%2 - %1) / 365.25)  AS INTEGER) / 5 AS INTEGER) * 5 AS CHAR(10))|| "-" || CAST(CAST(CAST((%2 - %1) / 365.25  AS INTEGER) / 5 AS INTEGER) * 5 + 4 AS CHAR(10)))))",
    R"("Y" || CAST(ROUND(cast(((%2 - %1) / 365.25)  AS INTEGER) / 10 + 0.5) * 10 - 10 AS CHAR(10))|| "-" || CAST(ROUND(CAST((%2 - %1) / 365.25  AS INTEGER) / 10 + 0.5) * 10 - 1 AS CHAR(10)))))",
};

const std::array<const char *, 8> headings = {
    " Per Day",  " Per Week", " Per Month", " Per Quarter", " Per Year", " Per Two Year Intervals",
    " Per Five Year Intervals", " Per Ten Year Intervals",
};

// The year step and the span of the multi-year periods (2, 5 and 10 years).
struct YearSpan
{
    // Years from the first year of one label to the first year of the next.
    int step;
    int last; // years after the first that the label's second part names
};
// Indexed by interval minus TwoYear, so the rows keep the order of the enum. {5, 4} makes 2000 the
// label "Y2000-04" and 2005 the one after it.
const std::array<YearSpan, 3> yearSpans = {{{2, 1}, {5, 4}, {10, 9}}};

// Intervals arrive as plain numbers and index the tables directly, so the public functions that
// use these tables test them here first.
bool validInterval(int interval) { return interval >= Day && interval <= TenYear; }

QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Characters from (counted from 1) of text, trimmed, as a whole number.
std::optional<int> numberAt(const QString &text, int from, int count)
{
    // The trim lets one width serve short and long numbers: characters 2 and 3 of "M3 Y2004" are
    // "3 ", read as 3, and those of "M12 Y2004" are 12. A text that is too short gives an empty
    // piece, which fails to convert and returns nothing.
    bool ok = false;
    const int value = text.mid(from - 1, count).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<Step> stepOn(const QString &label, const QDate &key)
{
    // QDate is invalid for a month outside 1 to 12 and for year 0, so a step that leaves the
    // calendar ends the walk here.
    if (!key.isValid())
        return std::nullopt;
    return Step{label, key};
}

// The divisor lies just above 52 / 12, so the last week of a quarter stays in its third month: 13
// / 4.3334 is 2.9999, cut to 2, month 3. Week 14 gives 3.23 and so month 4.
int monthOfWeek(int week) { return int(std::trunc(week / 4.3334)) + 1; }

QDate weekKey(int year, int week)
{
    // Week 53 comes out as month 13 and is keyed 31 December, which sorts after week 52 on 28
    // December.
    const int month = monthOfWeek(week);
    return month > 12 ? QDate(year, 12, 31) : QDate(year, month, GetDayFromWeek(week));
}

// Quarters 1 to 4 give the months 1, 4, 7 and 10.
QDate quarterKey(int year, int quarter) { return QDate(year, quarter * 3 - 2, 1); }

// Takes the third and fourth digit, so it expects a four-digit year: 2009 gives "09".
QString twoDigits(int year) { return QString::number(year).mid(2, 2); }

} // namespace

QString GetDateSQL(const QString &column, int interval, bool queryType)
{
    if (!validInterval(interval))
        return QString();
    const QString expression = QString::fromUtf8(calendarLabels[interval]).arg(column);
    // With queryType the text holds two select columns; interval 2 begins "2 AS QUERYTYPE,IF (".
    return queryType ? QString::number(interval) + QStringLiteral(" AS QUERYTYPE,") + expression : expression;
}

// With an empty asOf the expression contains the parameter named by TodayParameter, which whoever
// runs the statement has to bind. A given asOf is inserted as it stands, so it must already be a
// valid expression.
QString GetTimeAsOfSQL(const QString &column, const QString &asOf, bool queryType, int interval)
{
    if (!validInterval(interval))
        return QString();
    // Today is bound as a date, so that the engine subtracts dates.
    const QString date = asOf.isEmpty() ? QStringLiteral("CAST(:%1 AS DATE)").arg(QLatin1String(TodayParameter)) : asOf;
    // Both placeholders are filled by one arg call, so a percent sign with a digit inside the
    // column text is not taken for a placeholder.
    const QString expression = QString::fromUtf8(bandOpening).arg(column, date)
                               + QString::fromUtf8(bandLabels[interval]).arg(column, date);
    return queryType ? QString::number(interval) + QStringLiteral(" AS QUERYTYPE,") + expression : expression;
}

QString GetDateWHERE(const QString &column, const DateRange &range)
{
    if (range.all)
        return QString();
    const auto quoted = [](const QDate &date) { return QLatin1Char('"') + dateText(date) + QLatin1Char('"'); };
    // A null date leaves that end open: with just a From the result is column >= "2004-03-01".
    // Both dates give BETWEEN, which includes the two end days, and two null dates give no
    // condition.
    const bool from = range.from.isValid(), to = range.to.isValid();
    if (from && to)
        return column + QStringLiteral(" BETWEEN ") + quoted(range.from) + QStringLiteral(" AND ") + quoted(range.to);
    if (from)
        return column + QStringLiteral(" >= ") + quoted(range.from);
    if (to)
        return column + QStringLiteral(" <= ") + quoted(range.to);
    return QString();
}

QString WhereSourceDateBetween(const QString &startColumn, const QString &endColumn, const QDate &asOf)
{
    const QString date = QLatin1Char('\'') + dateText(asOf) + QLatin1Char('\'');
    // The comparisons are strict, so a record that starts or ends on asOf itself does not match. A
    // null start counts as already begun and a null end as still running.
    return QStringLiteral("((%1 IS NULL) or (%1 < %3)) AND ((%2 IS NULL) OR (%2 > %3))").arg(startColumn, endColumn, date);
}

QString WhereAdd(const QString &existing, const QString &condition)
{
    // The added condition is bracketed but existing is not, so existing must not carry a bare OR:
    // AND would bind tighter than it. When one side is empty the other is returned unchanged.
    if (!existing.isEmpty() && !condition.isEmpty())
        return existing + QStringLiteral(" AND (") + condition + QLatin1Char(')');
    return existing.isEmpty() ? condition : existing;
}

QString CheckWhere(const QString &text)
{
    // Blank text stays without a keyword. The test ignores leading blanks but not case, so a text
    // that brings its own keyword must have it in capitals.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && trimmed.left(5) != QLatin1String("WHERE"))
        return QStringLiteral(" WHERE ") + text;
    return text;
}

QString GetHeadingExtra(int interval)
{
    return validInterval(interval) ? QString::fromUtf8(headings[interval]) : QString();
}

// Works with monthOfWeek to spread 13 weeks over three months as 4, 4 and 5. Weeks 1 to 4 give the
// days 1, 8, 15 and 22, week 5 is day 1 of the second month, week 9 day 1 of the third, and week
// 13 day 28. Keys therefore rise with the week number.
int GetDayFromWeek(int week)
{
    static const std::array<int, 4> days = {1, 8, 15, 22};
    if (week > 51 || week <= 0 || week % 13 == 0)
        return 28;
    return days[((week - 1) % 13) % 4];
}

QDate blankDate() { return TovrinCommon::EmptyDateValue().date(); }

QDate GetDateKey(const QString &label, bool calendar)
{
    const QStringList words = label.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return blankDate();
    const QString first = words.value(0), second = words.value(1);
    // A calendar label names its period first ("M3 Y2004"), a band its years first ("Y35 M4"), so
    // the deciding letter and the two words swap places. A band of one word is treated as a year
    // band.
    const QChar kind = calendar ? first.at(0) : (second.isEmpty() ? QLatin1Char('Y') : second.at(0));
    const QString yearWord = calendar ? second : first;
    const QString periodWord = calendar ? first : second;
    // Stays null unless a branch can read the label. "NO DATE" matches no branch and "FUTURE" has
    // no number after its first letter, so both end as the blank date.
    QDate key;
    if (kind == QLatin1Char('Y')) {
        // A multi-year label is keyed by its first year: "Y2000-04" gives 1 January 2000.
        const QString span = first.section(QLatin1Char('-'), 0, 0);
        if (span.size() > 1)
            if (const auto year = numberAt(span, 2, 4))
                key = QDate(*year, 1, 1);
    } else if (kind == QLatin1Char('Q') || kind == QLatin1Char('M') || kind == QLatin1Char('W')) {
        const auto year = numberAt(yearWord, 2, 4);
        const auto period = numberAt(periodWord, 2, 2);
        if (year && period) {
            if (kind == QLatin1Char('Q'))
                key = quarterKey(*year, *period);
            else if (kind == QLatin1Char('M'))
                key = QDate(*year, *period, 1);
            else
                key = weekKey(*year, *period);
        }
    } else if (kind.isDigit()) {
        // Day labels are read in the default locale's short date format; a text in another layout
        // gives the blank date.
        key = QLocale().toDate(label.trimmed(), QLocale::ShortFormat);
    }
    return key.isValid() ? key : blankDate();
}

std::optional<Step> nextCalendarLabel(const QString &label, int interval)
{
    // Everything after the "Y" is the year, up to a dash if there is one. "NO DATE" holds no "Y"
    // and so has no successor.
    const int yearAt = label.indexOf(QLatin1Char('Y'));
    if (yearAt < 0)
        return std::nullopt;
    const QString yearText = label.mid(yearAt + 1);
    bool ok = false;
    const int year = yearText.section(QLatin1Char('-'), 0, 0).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    switch (interval) {
    case Week:
    case Month:
    case Quarter: {
        const auto period = numberAt(label, 2, interval == Quarter ? 1 : 2);
        if (!period)
            return std::nullopt;
        // Indexed by interval minus Week, which needs Week, Month and Quarter to stay next to each
        // other in the enum.
        static const char prefixes[] = "WMQ";
        const int periodsInYear = interval == Week ? 52 : interval == Month ? 12 : 4;
        // "M12 Y2004" becomes 13, more than 12, and so turns into "M1 Y2005" keyed 1 January 2005.
        // Weeks roll over after 52, so both W52 and W53 lead to W1 of the next year.
        int next = *period + 1, nextYear = year;
        if (next > periodsInYear) {
            next = 1;
            ++nextYear;
        }
        const QString text = QLatin1Char(prefixes[interval - Week]) + QString::number(next) + QStringLiteral(" Y")
                             + QString::number(nextYear);
        const QDate key = interval == Week ? weekKey(nextYear, next)
                          : interval == Month ? QDate(nextYear, next, 1)
                                              : quarterKey(nextYear, next);
        return stepOn(text, key);
    }
    case Year:
        return stepOn(QStringLiteral("Y") + QString::number(year + 1), QDate(year + 1, 1, 1));
    case TwoYear:
    case FiveYear:
    case TenYear: {
        const YearSpan span = yearSpans[interval - TwoYear];
        // "Y2005-09" with a step of 5 gives first year 2010 and the label "Y2010-14".
        const int first = year + span.step;
        return stepOn(QStringLiteral("Y") + QString::number(first) + QLatin1Char('-') + twoDigits(first + span.last),
                      QDate(first, 1, 1));
    }
    default:
        return std::nullopt;
    }
}

std::optional<Step> nextBandLabel(const QString &label, int interval)
{
    const QStringList words = label.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    switch (interval) {
    case Day: {
        bool ok = false;
        const int days = words.first().toInt(&ok);
        if (!ok)
            return std::nullopt;
        // The key is the day count taken as a day number from 30 December 1899, so 1 is 31
        // December 1899. Counting goes on below zero here; the caller has to end the walk.
        return stepOn(QString::number(days - 1), QDate(1899, 12, 30).addDays(days - 1));
    }
    case Week:
    case Month:
    case Quarter: {
        const auto years = numberAt(words.first(), 2, 3);
        const auto period = numberAt(words.value(1), 2, 2);
        if (!years || !period)
            return std::nullopt;
        static const char prefixes[] = "WMQ";
        const int periodsInYear = interval == Week ? 52 : interval == Month ? 12 : 4;
        // Bands count down: "Y35 M1" gives period 0, which turns into "Y34 M12". From "Y1 M1" the
        // year would be 0, which has no valid key, so nothing is returned.
        int next = *period - 1, nextYears = *years;
        if (next < 1) {
            next = periodsInYear;
            --nextYears;
        }
        const QString text = QStringLiteral("Y") + QString::number(nextYears) + QStringLiteral(" ")
                             + QLatin1Char(prefixes[interval - Week]) + QString::number(next);
        const QDate key = interval == Week ? weekKey(nextYears, next)
                          : interval == Month ? QDate(nextYears, next, 1)
                                              : quarterKey(nextYears, next);
        return stepOn(text, key);
    }
    case Year: {
        const auto years = numberAt(label, 2, 4);
        if (!years)
            return std::nullopt;
        return stepOn(QStringLiteral("Y") + QString::number(*years - 1), QDate(*years - 1, 1, 1));
    }
    case TwoYear:
    case FiveYear:
    case TenYear: {
        const auto start = numberAt(words.first().section(QLatin1Char('-'), 0, 0), 2, 3);
        if (!start)
            return std::nullopt;
        const YearSpan span = yearSpans[interval - TwoYear];
        // "Y30-34" gives "Y25-29", and "Y5-9" ends the walk because its predecessor starts at year
        // 0. Unlike calendar labels, the second part is written in full.
        const int first = *start - span.step;
        return stepOn(QStringLiteral("Y") + QString::number(first) + QLatin1Char('-') + QString::number(first + span.last),
                      QDate(first, 1, 1));
    }
    default:
        return std::nullopt;
    }
}

} // namespace GraphTime
