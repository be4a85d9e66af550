/*
 * Builds the where text of a report from its criteria and collects the values as named parameters.
 * ConstructSQLFilter walks the criteria and sends each to the table half or the calculated half;
 * ConstructSQLCriteria splits a value list and joins one condition per value with "or". The
 * column's type decides how a value is read, and each condition takes its placeholder from the
 * Parameters object passed down, so text and parameters of one half must stay together.
 */
#include "SqlCriteria.h"

#include "engine/Errors.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/DateRoutines.h"

#include <QDate>

namespace ReportQuery {

namespace {

// Decides whether a value is parsed as a number, parsed as a date or bound as text. Boolean
// columns are written before a kind is chosen.
enum class Kind { Number, Date, Text };

Kind kindOf(Engine::FieldType type)
{
    using Engine::FieldType;
    if (TovrinCommon::isNumberType(type))
        return Kind::Number;
    switch (type) {
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return Kind::Date;
    default:
        return Kind::Text;
    }
}

[[noreturn]] void notANumber(const QString &fieldName, const QString &value)
{
    throw Engine::EngineError(QStringLiteral("The criterion on %1 needs a number, not \"%2\"").arg(fieldName, value));
}

double numberOf(const QString &text, const QString &fieldName)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        notANumber(fieldName, text);
    return number;
}

// An empty value tests for no value: "IS NULL", or "IS NOT NULL" for "<>".
QString nullTest(const QString &column, const QString &op)
{
    return column + (op == QLatin1String("<>") ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
}

// "[Y]", "[M>", "[D<": the part of the date and the comparison.
QString extractCondition(const QString &column, const QString &op, const QString &value, const QString &fieldName,
                         Parameters &parameters)
{
    const QChar part = op.size() > 1 ? op.at(1).toUpper() : QChar();
    const QString partName = part == QLatin1Char('D')   ? QStringLiteral("DAY")
                             : part == QLatin1Char('M') ? QStringLiteral("MONTH")
                                                        : QStringLiteral("YEAR");
    // Only a third character of > or < counts as a comparison: "[M>" gives >, while the closing
    // bracket of "[Y]" gives =.
    const QChar sign = op.size() > 2 && (op.at(2) == QLatin1Char('>') || op.at(2) == QLatin1Char('<')) ? op.at(2)
                                                                                                        : QLatin1Char('=');
    bool ok = false;
    const QString trimmed = value.trimmed();
    int number = trimmed.toInt(&ok);
    if (!ok)
        notANumber(fieldName, value);
    // Short years are given a century with the turn at 50: "50" becomes 2050, "51" becomes 1951
    // and "1951" stays as typed.
    if (partName == QLatin1String("YEAR") && trimmed.size() <= 2)
        number += number <= 50 ? 2000 : 1900;
    return QStringLiteral("EXTRACT(%1 FROM %2) %3 %4").arg(partName, column, QString(sign), parameters.add(number));
}

QString likeValue(const QString &op, const QString &value)
{
    if (op == QLatin1String("A.."))
        return value + QLatin1Char('%');
    if (op == QLatin1String("..A"))
        return QLatin1Char('%') + value;
    if (op == QLatin1String("[]"))
        return QLatin1Char('%') + value + QLatin1Char('%');
    return value;
}

bool isLike(const QString &op)
{
    return op == QLatin1String("A..") || op == QLatin1String("..A") || op == QLatin1String("[]");
}

QString oneCondition(const QString &value, const QString &op, bool caseSensitive, const QString &column, Kind kind,
                     const QString &fieldName, Parameters &parameters)
{
    switch (kind) {
    case Kind::Number:
        if (value.trimmed().isEmpty())
            return nullTest(column, op);
        return column + QLatin1Char(' ') + op + QLatin1Char(' ') + parameters.add(numberOf(value, fieldName));
    case Kind::Date: {
        if (value.trimmed().isEmpty())
            return nullTest(column, op);
        if (op.startsWith(QLatin1Char('[')))
            return extractCondition(column, op, value, fieldName, parameters);
        const QDate date = TovrinCommon::ParseDateText(value.trimmed());
        return column + QLatin1Char(' ') + op + QLatin1Char(' ') + parameters.add(date);
    }
    // Text is tested for emptiness untrimmed, so a value of blanks is compared as text, where a
    // number or date column would get a null test.
    case Kind::Text:
        break;
    }
    // The engine keeps empty text as null.
    if (value.isEmpty() && !isLike(op))
        return nullTest(column, op);
    // Ignoring case needs both sides raised, the column in SQL and the value here. With "A.." and
    // "smi" the condition is UPPER(column) LIKE :c1, and c1 holds "SMI%".
    const QString written = caseSensitive ? column : QStringLiteral("UPPER(") + column + QLatin1Char(')');
    const QString text = caseSensitive ? value : value.toUpper();
    const QString sqlOp = isLike(op) ? QStringLiteral("LIKE") : op;
    return written + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') + parameters.add(likeValue(op, text));
}

} // namespace

QString Parameters::add(const QVariant &value)
{
    // Parameters are never removed, so the count gives an unused name: with two held, the next is
    // c3.
    const QString name = QStringLiteral("c") + QString::number(m_values.size() + 1);
    m_values.insert(name, value);
    return QLatin1Char(':') + name;
}

QStringList criterionValues(const QString &text)
{
    // Empty parts are kept: "5;" gives "5" and an empty value, which on a number column adds a
    // null test.
    return text.split(QLatin1Char(';'));
}

QString ConstructSQLCriteria(const QString &values, const QString &op, bool caseSensitive, const QString &column,
                             Engine::FieldType type, const QString &fieldName, Parameters &parameters)
{
    // Operators are at most three characters, as in "[Y]" or "A.."; trimming drops the padding of
    // shorter ones.
    const QString oper = op.left(3).trimmed();
    const QStringList list = criterionValues(values);
    if (type == Engine::FieldType::Boolean) {
        // Only the first value counts and no parameter is taken; anything but TRUE or YES, in
        // either case, reads as False.
        const QString first = list.first().trimmed().toUpper();
        const bool on = first == QLatin1String("TRUE") || first == QLatin1String("YES");
        return column + QLatin1Char(' ') + oper + (on ? QStringLiteral(" True") : QStringLiteral(" False"));
    }
    const Kind kind = kindOf(type);
    QString text;
    for (int i = 0; i < list.size(); ++i) {
        const QString condition = oneCondition(list.at(i), oper, caseSensitive, column, kind, fieldName, parameters);
        if (i == 0) {
            text = condition;
            continue;
        }
        // The first condition is bracketed only once a second one follows: "5" stays x = :c1,
        // while "5;7" becomes (x = :c1) or (x = :c2).
        if (i == 1)
            text = QLatin1Char('(') + text + QLatin1Char(')');
        text += QStringLiteral(" or (") + condition + QLatin1Char(')');
    }
    return text;
}

SqlFilter ConstructSQLFilter(const QList<SqlCriterion> &criteria, Parameters &tableParameters,
                             Parameters &calculatedParameters)
{
    SqlFilter filter;
    for (const SqlCriterion &c : criteria) {
        // Text and parameters are picked by the same flag, because each half may count from c1 and
        // its placeholders mean something only beside its own values.
        QString &out = c.calculated ? filter.calculated : filter.tables;
        Parameters &parameters = c.calculated ? calculatedParameters : tableParameters;
        QString clause = ConstructSQLCriteria(c.value1, c.op1, c.caseSensitive, c.column, c.type, c.fieldName, parameters);
        if (!c.andOr.isEmpty())
            clause += QLatin1Char(' ') + c.andOr + QLatin1Char(' ')
                      + ConstructSQLCriteria(c.value2, c.op2, c.caseSensitive, c.column, c.type, c.fieldName, parameters);
        // An empty half marks its first criterion, so each half opens with its own where: two
        // table criteria and one calculated give "where (a) and (b)" and "where (c)".
        out += (out.isEmpty() ? QStringLiteral("where (") : QStringLiteral(" and (")) + clause + QLatin1Char(')');
    }
    return filter;
}

} // namespace ReportQuery
