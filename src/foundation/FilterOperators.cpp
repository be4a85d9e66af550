#include "FilterOperators.h"

#include "ErrorReport.h"

#include "engine/Errors.h"
#include "engine/FieldConversion.h"
#include "shared/StrUtils.h"
#include "shared/TextLists.h"

#include <QDateTime>

#include <array>
#include <optional>

using Engine::FieldType;

namespace TovrinCommon {

namespace {

enum class Op { None, Equal, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual, BeginsWith, EndsWith, Contains };

struct OperatorItem
{
    const char *item;
    Op op;
};

// The pick-list items, in the order the lists offer them.
const OperatorItem clearItem{"           Clear", Op::None};
const OperatorItem equalItem{"=         Equal", Op::Equal};
const OperatorItem notEqualItem{"<>        NotEqual", Op::NotEqual};
const std::array<OperatorItem, 4> orderItems = {{{">         Greater", Op::Greater},
                                                 {">=        Greater or Eq", Op::GreaterOrEqual},
                                                 {"<         Less Than", Op::Less},
                                                 {"<=        Less or Eq", Op::LessOrEqual}}};
const std::array<const char *, 9> datePartItems = {
    "[D]       Day Equals",   "[M]       Month Equals",   "[Y]       Year Equals",
    "[D>       Day Greater",  "[M>       Month Greater",  "[Y>       Year Greater",
    "[D<       Day Less Than", "[M<       Month Less Than", "[Y<       Year Less Than"};
const std::array<OperatorItem, 3> textItems = {{{"A..       Begins Withs", Op::BeginsWith},
                                                {"..A       Ends With", Op::EndsWith},
                                                {"[]        Contains", Op::Contains}}};

Op operatorOf(const QString &text)
{
    const QString code = text.left(3).trimmed();
    for (const OperatorItem *item : {&equalItem, &notEqualItem}) {
        if (code == QLatin1String(item->item).left(3).trimmed())
            return item->op;
    }
    for (const auto &item : orderItems) {
        if (code == QLatin1String(item.item).left(3).trimmed())
            return item.op;
    }
    for (const auto &item : textItems) {
        if (code == QLatin1String(item.item).left(3).trimmed())
            return item.op;
    }
    return Op::None;
}

template<typename T>
bool ordered(Op op, const T &v, const T &c)
{
    switch (op) {
    case Op::Equal: return v == c;
    case Op::NotEqual: return !(v == c);
    case Op::Greater: return c < v;
    case Op::GreaterOrEqual: return !(v < c);
    case Op::Less: return v < c;
    case Op::LessOrEqual: return !(c < v);
    default: return false;
    }
}

bool compareText(Op op, const QString &v, const QString &c)
{
    switch (op) {
    case Op::BeginsWith: return v.startsWith(c);
    case Op::EndsWith: return v.endsWith(c);
    case Op::Contains: return v.contains(c);
    default: return ordered(op, v, c);
    }
}

bool isNumeric(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Float
           || type == FieldType::Currency;
}

bool isDate(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

QString numberText(double number)
{
    QString text = QString::number(number, 'g', 15);
    const QChar separator = StrUtils::LocaleDecimalSeparator();
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

// The value as text, the way the class library's variants turn into strings.
QString valueText(const QVariant &value)
{
    if (Engine::FieldConversion::isNull(value))
        return QString();
    const Engine::DateFormats &formats = Engine::dateFormats();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return numberText(value.toDouble());
    case QMetaType::QDate: return value.toDate().toString(formats.shortDate);
    case QMetaType::QTime: return value.toTime().toString(formats.longTime);
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        const QString date = when.date().toString(formats.shortDate);
        return when.time() == QTime(0, 0) ? date : date + QLatin1Char(' ') + when.time().toString(formats.longTime);
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

// A cleaned-up number text read as a floating number with the locale's separator.
double readNumber(const QString &input)
{
    QString text = input;
    text.truncate(StrUtils::NumericCleanup(text));
    const QChar separator = StrUtils::LocaleDecimalSeparator();
    if (separator != QLatin1Char('.'))
        text.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(input));
    return number;
}

bool compareNumber(Op op, const QString &criterion, const QString &value, bool criteriaEmpty)
{
    const double c = criteriaEmpty ? 0.0 : readNumber(criterion);
    const double v = value.isEmpty() ? 0.0 : readNumber(value);
    return ordered(op, v, c);
}

std::optional<QDateTime> readValueDate(const QString &text)
{
    try {
        return Engine::FieldConversion::dateTime(QVariant(text), QString());
    } catch (const Engine::ConversionError &) {
        return std::nullopt;
    }
}

// A date that did not convert, or a missing value, is equal to no date and neither before nor
// after one.
bool compareDate(Op op, const QString &criterion, const QString &value, bool criteriaEmpty)
{
    if (op == Op::BeginsWith || op == Op::EndsWith || op == Op::Contains)
        return compareText(op, value, criterion);
    if (criteriaEmpty)
        return op == Op::NotEqual;
    const QDate c = QDate::fromString(criterion, Engine::dateFormats().shortDate);
    if (!c.isValid())
        return false;
    const std::optional<QDateTime> v = value.isEmpty() ? std::nullopt : readValueDate(value);
    if (!v)
        return op == Op::NotEqual;
    return ordered(op, *v, QDateTime(c, QTime(0, 0)));
}

bool compareBoolean(Op op, const QString &criteria, const QVariant &value)
{
    const QString word = TovrinCommonShare::ExtractWordN(1, criteria, QStringLiteral(";")).toUpper();
    const bool criterion = word == QLatin1String("TRUE") || word == QLatin1String("YES");
    const bool v = !Engine::FieldConversion::isNull(value) && Engine::FieldConversion::boolean(value, QString());
    if (op == Op::Equal)
        return v == criterion;
    if (op == Op::NotEqual)
        return v != criterion;
    return false;
}

bool compareOne(Op op, FieldType type, bool caseSensitive, const QString &criterion, const QString &value,
                bool criteriaEmpty)
{
    if (isNumeric(type))
        return compareNumber(op, criterion, value, criteriaEmpty);
    if (isDate(type))
        return compareDate(op, criterion, value, criteriaEmpty);
    if (caseSensitive)
        return compareText(op, value, criterion);
    return compareText(op, value.toUpper(), criterion.toUpper());
}

} // namespace

void AssignValidOperators(QStringList &items, const QString &typeLetter)
{
    Guarded(QStringLiteral("TovrinCommon.AssignValidOperators"), [&] {
        items.clear();
        for (const OperatorItem *item : {&clearItem, &equalItem, &notEqualItem})
            items << QLatin1String(item->item);
        if (typeLetter.isEmpty())
            return;
        const QChar letter = typeLetter.at(0);
        if (letter == QLatin1Char('B'))
            return;
        const bool textType = !QStringLiteral("DEFNT").contains(letter);
        if (textType) {
            for (const auto &item : textItems)
                items << QLatin1String(item.item);
        }
        for (const auto &item : orderItems)
            items << QLatin1String(item.item);
        if (letter == QLatin1Char('D')) {
            for (const char *item : datePartItems)
                items << QLatin1String(item);
        }
    });
}

bool CompareVariables(const QString &criteria, const QString &operatorText, Engine::FieldType dataType,
                      bool caseSensitive, const QVariant &value)
{
    bool result = false;
    Guarded(QStringLiteral("TovrinCommon.CompareVariables"), [&] {
        const Op op = operatorOf(operatorText);
        if (dataType == FieldType::Boolean) {
            result = compareBoolean(op, criteria, value);
            return;
        }
        const QString text = valueText(value);
        const QString delimiter = QStringLiteral(";");
        const int count = std::max(1, TovrinCommonShare::WordCount(criteria, delimiter));
        const bool criteriaEmpty = criteria.isEmpty();
        // "<>" passes when the value equals none of the criteria, every other operator when it
        // matches one.
        const Op test = op == Op::NotEqual ? Op::Equal : op;
        bool matched = false;
        for (int i = 1; i <= count && !matched; ++i) {
            const QString criterion = TovrinCommonShare::ExtractWordN(i, criteria, delimiter);
            matched = compareOne(test, dataType, caseSensitive, criterion, text, criteriaEmpty);
        }
        result = op == Op::NotEqual ? !matched : matched;
    });
    return result;
}

} // namespace TovrinCommon
