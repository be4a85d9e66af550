/*
 * Tests field values against a search criterion and turns operators into names and back. A match
 * goes in stages: an inactive criterion lets every value through, the two blank operators are
 * answered next, then blank values that are not texts, and the rest are compared in the field's
 * own type or by a wildcard pattern. One table serves both name directions, so what is written can
 * be read again.
 */
#include "SearchCriterion.h"

#include "engine/Types.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <array>

namespace ReportEngine {

namespace {

struct OperatorName
{
    SearchOperator op;
    const char *name;
};

// An operator without an entry here would get an empty name and could not be read back.
constexpr std::array<OperatorName, 14> operatorNames{{
    {SearchOperator::Equal, "="},
    {SearchOperator::NotEqual, "<>"},
    {SearchOperator::Less, "<"},
    {SearchOperator::LessOrEqual, "<="},
    {SearchOperator::Greater, ">"},
    {SearchOperator::GreaterOrEqual, ">="},
    {SearchOperator::Like, "Like"},
    {SearchOperator::NotLike, "Not Like"},
    {SearchOperator::Between, "Between"},
    {SearchOperator::NotBetween, "Not Between"},
    {SearchOperator::InList, "In List"},
    {SearchOperator::NotInList, "Not In List"},
    {SearchOperator::Blank, "Blank"},
    {SearchOperator::NotBlank, "Not Blank"},
}};

// A text of nothing but spaces counts as blank too.
bool isBlank(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}

// Compares a field value with a criterion's text in the field's own type: numbers as numbers,
// dates as dates (ISO or the short date format), Booleans as Booleans, texts without regard to case.
int compareTo(const QVariant &fieldValue, const QString &text)
{
    // The field's type picks the comparison, and just the sign of the result matters. As numbers 9
    // comes before 10; as texts "10" comes before "9".
    switch (fieldValue.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double a = fieldValue.toDouble();
        const double b = text.trimmed().toDouble();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        QDate other = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!other.isValid())
            other = QDate::fromString(text.trimmed(), Engine::dateFormats().shortDate);
        // The time of day is dropped, so a field holding 5 March 14:30 equals a criterion of 5
        // March.
        const QDate date = fieldValue.toDate();
        return date < other ? -1 : (date > other ? 1 : 0);
    }
    case QMetaType::Bool: {
        const bool other = text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.trimmed() == QLatin1String("1");
        // False sorts before true: false against "true" gives 0 - 1 = -1.
        return int(fieldValue.toBool()) - int(other);
    }
    default:
        return QString::compare(fieldValue.toString(), text, Qt::CaseInsensitive);
    }
}

bool likeMatches(const QString &value, const QString &pattern)
{
    // Each character is translated by itself, with all but the wildcards escaped, so "A?.1*"
    // becomes "A.\.1.*" and the full stop matches just a full stop.
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('_') || c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // The pattern must cover the whole value: "an" does not match "Banana", while "%an%" does. The
    // dot option lets wildcards run across line breaks.
    const QRegularExpression regex(QRegularExpression::anchoredPattern(expression),
                                   QRegularExpression::CaseInsensitiveOption
                                       | QRegularExpression::DotMatchesEverythingOption);
    return regex.match(value).hasMatch();
}

} // namespace

QString searchOperatorName(SearchOperator op)
{
    for (const OperatorName &entry : operatorNames) {
        if (entry.op == op)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

// Case and outer spaces of the name are ignored. When no name fits, *op keeps its value.
bool searchOperatorFromName(const QString &name, SearchOperator *op)
{
    for (const OperatorName &entry : operatorNames) {
        if (name.trimmed().compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *op = entry.op;
            return true;
        }
    }
    return false;
}

bool SearchCriterion::isActive() const
{
    if (showAllValues)
        return false;
    // The blank operators need no value; for the others an empty value means there is nothing to
    // test.
    return op == SearchOperator::Blank || op == SearchOperator::NotBlank || !value.isEmpty();
}

QStringList SearchCriterion::values() const
{
    // Every comma splits, so an entry cannot hold one itself: "5, 10" gives "5" and "10".
    QStringList parts = value.split(QLatin1Char(','));
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

bool SearchCriterion::matches(const QVariant &fieldValue) const
{
    if (!isActive())
        return true;
    if (op == SearchOperator::Blank)
        return isBlank(fieldValue);
    if (op == SearchOperator::NotBlank)
        return !isBlank(fieldValue);
    // A null number or date passes the negative operators and fails the rest. Without this step a
    // null number would be compared as 0 and pass "< 5". Empty texts go on to the comparisons
    // below.
    if (isBlank(fieldValue) && fieldValue.metaType().id() != QMetaType::QString)
        return op == SearchOperator::NotEqual || op == SearchOperator::NotLike
            || op == SearchOperator::NotBetween || op == SearchOperator::NotInList;

    const QStringList parts = values();
    switch (op) {
    case SearchOperator::Equal:
        return compareTo(fieldValue, value) == 0;
    case SearchOperator::NotEqual:
        return compareTo(fieldValue, value) != 0;
    case SearchOperator::Less:
        return compareTo(fieldValue, value) < 0;
    case SearchOperator::LessOrEqual:
        return compareTo(fieldValue, value) <= 0;
    case SearchOperator::Greater:
        return compareTo(fieldValue, value) > 0;
    case SearchOperator::GreaterOrEqual:
        return compareTo(fieldValue, value) >= 0;
    case SearchOperator::Like:
        return likeMatches(fieldValue.toString(), value);
    case SearchOperator::NotLike:
        return !likeMatches(fieldValue.toString(), value);
    case SearchOperator::Between:
    case SearchOperator::NotBetween: {
        // Both ends belong to the range and the lower one must come first: "5,10" holds 5 and 10
        // but not 11, and "10,5" holds nothing. With fewer than two parts nothing is inside, so
        // Not Between passes every value that gets here.
        const bool inside = parts.size() >= 2 && compareTo(fieldValue, parts.at(0)) >= 0
            && compareTo(fieldValue, parts.at(1)) <= 0;
        return op == SearchOperator::Between ? inside : !inside;
    }
    case SearchOperator::InList:
    case SearchOperator::NotInList: {
        bool found = false;
        for (const QString &part : parts)
            found = found || compareTo(fieldValue, part) == 0;
        return op == SearchOperator::InList ? found : !found;
    }
    // Blank and NotBlank were answered above and do not get here.
    default:
        return true;
    }
}

} // namespace ReportEngine
