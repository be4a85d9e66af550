/*
 * Translates the edited filter of a list between its stored text, a list of conditions, a table
 * filter expression and a readable sentence. Parsing splits the text, builds each comparison from
 * its type letter, operator and value, and joins the results with AND. A value that does not fit
 * its type stops the whole parse with a ConversionError, so no partial filter comes back. The
 * editor's check uses the same number and yes/no readers as the parser, and the type letters from
 * the field types choose between those readers.
 */
#include "FilterString.h"

#include "TabFilters.h"

#include "engine/Errors.h"
#include "foundation/DateRoutines.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

namespace CustomData {

namespace {

// The operators that match a pattern: their SQL pattern and their readable name.
struct PatternOperator
{
    const char *code;
    const char *before;
    const char *after;
    const char *readable;
};
// The value is placed between before and after: "SM" becomes SM% for "A..", %SM for "..A" and %SM%
// for "[]".
const PatternOperator PatternOperators[] = {
    {"A..", "", "%", "begins with"},
    {"..A", "%", "", "ends in"},
    {"[]", "%", "%", "contains"},
};

const PatternOperator *patternOperator(const QString &op)
{
    for (const PatternOperator &entry : PatternOperators)
        if (op == QLatin1String(entry.code))
            return &entry;
    return nullptr;
}

// The date-part operators "[D", "[M", "[Y" with their readable word and SQL part.
struct DatePartOperator
{
    QChar letter;
    const char *readable;
    const char *part;
};
const DatePartOperator DatePartOperators[] = {
    {QLatin1Char('D'), "DAY ", "day"},
    {QLatin1Char('M'), "MONTH ", "month"},
    {QLatin1Char('Y'), "YEAR ", "year"},
};

// These three letters are all read as numbers and written without quotes.
bool isNumberType(const QString &type)
{
    return type == QLatin1String("N") || type == QLatin1String("E") || type == QLatin1String("F");
}

bool readNumber(const QString &value, double &number)
{
    // The C locale comes first, so "1.5" is one and a half whatever the user's settings; the
    // user's locale is tried when that fails, for example for "1,5" where the comma is the decimal
    // sign.
    bool ok = false;
    number = QLocale::c().toDouble(value.trimmed(), &ok);
    if (!ok)
        number = QLocale().toDouble(value.trimmed(), &ok);
    return ok;
}

bool readInteger(const QString &value, int &number)
{
    bool ok = false;
    number = value.trimmed().toInt(&ok);
    return ok;
}

// A typed date: ISO, the day-first numeric forms, the locale's short form, "5-MAR-2024".
QDate readDate(const QString &value)
{
    const QString text = value.trimmed();
    // The first format that fits wins, so 3/4/2024 is 3 April even where the locale puts the month
    // first.
    for (const char *format : {"yyyy-MM-dd", "d/M/yyyy", "d.M.yyyy", "d-M-yyyy", "d/M/yy"}) {
        QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid()) {
            // Qt reads a two-digit year as 19xx. With "5/3/24" the year 1924 becomes 2024, while
            // 50 stays 1950. Four-digit years are left alone because their formats do not end in
            // "/yy".
            if (date.year() < 1950 && QLatin1String(format).endsWith(QLatin1String("/yy")))
                date = date.addYears(100);
            return date;
        }
    }
    QDate date = QLocale().toDate(text, QLocale::ShortFormat);
    if (date.isValid())
        return date;
    if (text.contains(QLatin1Char('-')) && text.count(QLatin1Char('-')) == 2) {
        const QStringList parts = text.split(QLatin1Char('-'));
        // The middle part must be a month name before ParseDateText is tried; other text falls
        // through to the invalid date that callers refuse.
        if (TovrinCommon::MonthNameToNumber(parts.at(1)) > 0)
            return TovrinCommon::ParseDateText(text);
    }
    return {};
}

// Three results: 1 for yes, 0 for no, -1 for text that is neither. Callers must test for -1 before
// using the result as a flag.
int booleanOf(const QString &value)
{
    const QString text = value.trimmed();
    for (const char *yes : {"True", "Yes"})
        if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return 1;
    for (const char *no : {"False", "No"})
        if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return 0;
    return -1;
}

// Never returns, so callers carry on after it without an else branch. The three-argument arg()
// fills the places in one pass, so a typed value containing "%2" is shown as it is.
[[noreturn]] void refuse(const QString &field, const QString &value, const char *what)
{
    throw Engine::ConversionError(QStringLiteral("The value \"%1\" of %2 is not %3").arg(value, field, QLatin1String(what)));
}

FilterPart datePart(const QString &op, const QString &value, const QString &field)
{
    QString comparison = QStringLiteral("=");
    // The third character holds the comparison: "[M>" compares with >, while a plain "[M" keeps
    // the equals sign.
    if (op.size() >= 3 && (op.at(2) == QLatin1Char('>') || op.at(2) == QLatin1Char('<')))
        comparison = op.at(2);
    const DatePartOperator *part = nullptr;
    for (const DatePartOperator &entry : DatePartOperators)
        if (op.size() >= 2 && op.at(1) == entry.letter)
            part = &entry;
    if (!part)
        throw Engine::ConversionError(QStringLiteral("The operator \"%1\" of %2 is not known").arg(op, field));
    QString readableValue = value;
    int number = 0;
    // A month may be typed as a number or a name. A number fails this test and is read by the last
    // branch; a name is converted here, and 0 means it was not recognised.
    if (part->letter == QLatin1Char('M') && !readInteger(value, number)) {
        number = TovrinCommon::MonthNameToNumber(value);
        if (number == 0)
            refuse(field, value, "a month");
    } else if (part->letter == QLatin1Char('Y')) {
        // The year is completed before it is read, so "24" gives "YEAR = 2024" as readable text
        // and 2024 in the expression.
        readableValue = fullYearText(value);
        if (!readInteger(readableValue, number))
            refuse(field, value, "a year");
    } else if (!readInteger(value, number)) {
        refuse(field, value, "a whole number");
    }
    FilterPart result;
    // The field name already stands inside extract(...), so ParseFilterString must not put it in
    // front again.
    result.fieldFirst = false;
    result.readable = QLatin1String(part->readable) + comparison + QLatin1Char(' ') + readableValue;
    result.expression = QStringLiteral("extract(%1 from %2) %3 %4").arg(QLatin1String(part->part), field, comparison).arg(number);
    return result;
}

// Turns a typed value into the form the filter expression needs: bare numbers, TRUE or FALSE,
// dates as quoted ISO text, and other types as quoted text. The value is checked on the way, and
// refuse() throws when it does not fit.
QString literalOf(const QString &type, const QString &value, const QString &field)
{
    if (isNumberType(type)) {
        double number = 0;
        if (!readNumber(value, number))
            refuse(field, value, "a number");
        // QString::number always writes a point as the decimal sign, so a value typed with a comma
        // still gives a valid expression; up to 15 significant digits are kept.
        return QString::number(number, 'g', 15);
    }
    if (type == QLatin1String("B")) {
        const int flag = booleanOf(value);
        if (flag < 0)
            refuse(field, value, "Yes or No");
        return flag ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (type == QLatin1String("D")) {
        const QDate date = readDate(value);
        if (!date.isValid())
            refuse(field, value, "a date");
        return quotedFilterValue(date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return quotedFilterValue(value);
}

QString part(const QStringList &parts, int index)
{
    return index < parts.size() ? parts.at(index) : QString();
}

} // namespace

QString fullYearText(const QString &year)
{
    const QString text = year.trimmed();
    if (text.size() != 2)
        return text;
    // "50" becomes 2050 and "51" becomes 1951. Two characters that are not digits count as 0 and
    // get "20" in front; datePart then refuses the result because it is not a whole number.
    return (text.toInt() <= 50 ? QStringLiteral("20") : QStringLiteral("19")) + text;
}

QList<FilterCondition> splitFilterString(const QString &text)
{
    QList<FilterCondition> conditions;
    // Empty and blank conditions are dropped, so a trailing ';' adds nothing.
    for (const QString &condition : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (condition.trimmed().isEmpty())
            continue;
        const QStringList parts = condition.split(QLatin1Char('^'));
        FilterCondition entry;
        entry.fieldName = part(parts, 0);
        entry.typeLetter = part(parts, 1);
        entry.caption = part(parts, 2);
        // The match is exact: "true" or a missing part counts as False.
        entry.caseSensitive = part(parts, 3) == QLatin1String("True");
        entry.op1 = part(parts, 4);
        entry.value1 = part(parts, 5);
        entry.conjunction = part(parts, 6);
        entry.op2 = part(parts, 7);
        entry.value2 = part(parts, 8);
        conditions << entry;
    }
    return conditions;
}

QString joinFilterString(const QList<FilterCondition> &conditions)
{
    QStringList joined;
    for (const FilterCondition &entry : conditions) {
        // Cut first, then trimmed: ">= x" is cut to ">= " and stored as ">=". A condition without
        // a first operator is left out of the string.
        const QString op1 = entry.op1.left(3).trimmed();
        if (op1.isEmpty())
            continue;
        QStringList parts{entry.fieldName, entry.typeLetter, entry.caption,
                          entry.caseSensitive ? QStringLiteral("True") : QStringLiteral("False"),
                          op1, entry.value1, entry.conjunction};
        const QString op2 = entry.op2.left(3).trimmed();
        // Both parts are written even when empty, which keeps nine parts per condition; a second
        // value without an operator is dropped.
        parts << (op2.isEmpty() ? QString() : op2) << (op2.isEmpty() ? QString() : entry.value2);
        joined << parts.join(QLatin1Char('^'));
    }
    return joined.join(QLatin1Char(';'));
}

FilterPart BuildFilterCondition(const QString &typeLetter, const QString &op, const QString &value,
                                const QString &fieldName)
{
    // "[]" also starts with a bracket but means "contains", so it is kept out of the date-part
    // branch.
    if (typeLetter == QLatin1String("D") && op.startsWith(QLatin1Char('[')) && op != QLatin1String("[]"))
        return datePart(op, value.trimmed(), fieldName);
    FilterPart result;
    if (const PatternOperator *pattern = patternOperator(op)) {
        // A pattern is text whatever the field's type.
        const QString like = QLatin1String(pattern->before) + value + QLatin1String(pattern->after);
        result.expression = QStringLiteral("LIKE ") + quotedFilterValue(like);
        result.readable = QLatin1String(pattern->readable) + QLatin1Char(' ') + quotedFilterValue(value);
        return result;
    }
    // The literal also goes into the readable text, so a date typed as 5/3/2024 is shown there in
    // its ISO form, 2024-03-05.
    const QString literal = literalOf(typeLetter, typeLetter == QLatin1String("D") ? value.trimmed() : value, fieldName);
    result.expression = op + QLatin1Char(' ') + literal;
    result.readable = op + QLatin1Char(' ') + literal;
    return result;
}

ParsedFilter ParseFilterString(const QString &text)
{
    const QList<FilterCondition> conditions = splitFilterString(text);
    ParsedFilter result;
    const bool several = conditions.size() > 1;
    for (int i = 0; i < conditions.size(); ++i) {
        const FilterCondition &entry = conditions.at(i);
        // Checked before anything is built. The number in the message counts from 1 and leaves out
        // blank conditions, which the split has removed.
        if (entry.fieldName.trimmed().isEmpty() || entry.op1.trimmed().isEmpty())
            throw Engine::ConversionError(QStringLiteral("Condition %1 names no field or operator").arg(i + 1));
        QString expression, readable;
        const bool second = !entry.op2.trimmed().isEmpty();
        // Opens the bracket that the text joining the two comparisons closes. With the values 5
        // and 2 and the conjunction OR, the result is "(Age > 5) OR (Age < 2)".
        if (second) {
            expression += QLatin1Char('(');
            readable += QLatin1Char('(');
        }
        const FilterPart first = BuildFilterCondition(entry.typeLetter, entry.op1.trimmed(), entry.value1, entry.fieldName);
        readable += entry.caption + QLatin1Char(' ') + first.readable;
        expression += (first.fieldFirst ? entry.fieldName + QLatin1Char(' ') : QString()) + first.expression;
        if (second) {
            // Case and surrounding spaces are ignored, and whatever is not OR, including an empty
            // part, counts as AND.
            const QString conjunction = entry.conjunction.trimmed().toUpper() == QLatin1String("OR") ? QStringLiteral("OR")
                                                                                                  : QStringLiteral("AND");
            const FilterPart other = BuildFilterCondition(entry.typeLetter, entry.op2.trimmed(), entry.value2, entry.fieldName);
            readable += QStringLiteral(") %1 (").arg(conjunction) + entry.caption + QLatin1Char(' ') + other.readable
                        + QLatin1Char(')');
            expression += QStringLiteral(") %1 (").arg(conjunction)
                          + (other.fieldFirst ? entry.fieldName + QLatin1Char(' ') : QString()) + other.expression
                          + QLatin1Char(')');
        }
        // With more than one condition each gets its own brackets, so an OR inside one cannot mix
        // with the AND between them. A single condition needs none.
        if (several) {
            expression = QLatin1Char('(') + expression + QLatin1Char(')');
            readable = QLatin1Char('(') + readable + QLatin1Char(')');
        }
        if (i > 0) {
            result.expression += QStringLiteral(" AND ");
            result.readable += QStringLiteral(" AND ");
        }
        result.expression += expression;
        result.readable += readable;
    }
    return result;
}

QString filterValueProblem(const QString &typeLetter, const QString &value)
{
    // Tested before the blank check and for every type, because either character would split the
    // stored string in the wrong place.
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('^')))
        return QStringLiteral("A value may not contain ';' or '^'");
    // A blank value is accepted here whatever the type letter.
    if (value.trimmed().isEmpty())
        return QString();
    double number = 0;
    if (isNumberType(typeLetter) && !readNumber(value, number))
        return QStringLiteral("\"%1\" is not a number").arg(value);
    if (typeLetter == QLatin1String("B") && booleanOf(value) < 0)
        return QStringLiteral("\"%1\" is not Yes or No").arg(value);
    return QString();
}

} // namespace CustomData

namespace CustomData {

QString fieldTypeLetter(Engine::FieldType type)
{
    using Engine::FieldType;
    // The letters decide how literalOf writes a value: N, F and E as numbers, B as TRUE or FALSE,
    // D as a date. A type not listed, such as Word or DateTime, gets "A", and its values are then
    // quoted as text.
    static const struct
    {
        FieldType type;
        const char *letter;
    } letters[] = {
        {FieldType::SmallInt, "N"}, {FieldType::Integer, "N"}, {FieldType::Boolean, "B"}, {FieldType::Float, "F"},
        {FieldType::Currency, "E"}, {FieldType::Date, "D"},    {FieldType::Memo, "M"},    {FieldType::Graphic, "G"},
    };
    for (const auto &entry : letters)
        if (entry.type == type)
            return QLatin1String(entry.letter);
    return QStringLiteral("A");
}

} // namespace CustomData
