#include "FilterOperators.h"

#include "ErrorReport.h"

#include "engine/Errors.h"
#include "engine/FieldConversion.h"
#include "shared/StrUtils.h"
#include "shared/TextLists.h"

#include <QDateTime>

#include <array>
#include <optional>
#include <vector>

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

// The operator codes, read from the start of an item.
struct OperatorCode
{
    QString code;
    Op op;
};

const std::vector<OperatorCode> &operatorCodes()
{
    static const std::vector<OperatorCode> codes = [] {
        std::vector<OperatorCode> list;
        const auto add = [&list](const OperatorItem &item) {
            list.push_back({QString::fromLatin1(item.item).left(3).trimmed(), item.op});
        };
        add(equalItem);
        add(notEqualItem);
        for (const auto &item : orderItems)
            add(item);
        for (const auto &item : textItems)
            add(item);
        return list;
    }();
    return codes;
}

Op operatorCodeOf(const QString &text)
{
    const QStringView code = QStringView(text).left(3).trimmed();
    for (const OperatorCode &entry : operatorCodes()) {
        if (entry.code == code)
            return entry.op;
    }
    return Op::None;
}

// The operator of the item; the last one read is kept, as a report asks it for every row.
Op operatorOf(const QString &text)
{
    thread_local QString lastText;
    thread_local Op lastOp = Op::None;
    if (lastText.isNull() || lastText.constData() != text.constData() || lastText.size() != text.size()) {
        lastOp = operatorCodeOf(text);
        lastText = text;
    }
    return lastOp;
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

// A cleaned-up number text read as a floating number with the locale's separator; nothing when
// it is not one.
std::optional<double> readNumber(const QString &input)
{
    QString text = input;
    text.truncate(StrUtils::NumericCleanup(text));
    const QChar separator = StrUtils::LocaleDecimalSeparator();
    if (separator != QLatin1Char('.'))
        text.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

[[noreturn]] void notANumber(const QString &text)
{
    throw Engine::ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// A number value as CompareVariables reads it: through its text, so a number held as text is
// cleaned up as typed criteria are.
double valueNumber(const QVariant &value)
{
    if (Engine::FieldConversion::isNull(value))
        return 0.0;
    if (Engine::FieldConversion::isNumber(value))
        return value.toDouble();
    const QString text = valueText(value);
    if (text.isEmpty())
        return 0.0;
    const std::optional<double> number = readNumber(text);
    if (!number)
        notANumber(text);
    return *number;
}

std::optional<QDateTime> readValueDate(const QString &text)
{
    try {
        return Engine::FieldConversion::dateTime(QVariant(text), QString());
    } catch (const Engine::ConversionError &) {
        return std::nullopt;
    }
}

// The criteria of one call read once: a report asks the same criteria for every row.
struct Criteria
{
    QString text;
    FieldType type = FieldType::Unknown;
    bool caseSensitive = false;
    QChar separator;
    QStringList items;                      // as written, upper-cased for texts in any case
    std::vector<std::optional<double>> numbers; // numeric types
    std::vector<QDate> dates;               // date types: invalid when not a date

    bool matches(const QString &criteria, FieldType dataType, bool sensitive) const
    {
        // The caller mostly hands the same shared string for every row.
        return type == dataType && caseSensitive == sensitive
               && (text.constData() == criteria.constData() ? text.size() == criteria.size() : text == criteria)
               && separator == StrUtils::LocaleDecimalSeparator();
    }
};

const Criteria &criteriaOf(const QString &text, FieldType type, bool caseSensitive)
{
    thread_local Criteria cached;
    if (cached.matches(text, type, caseSensitive))
        return cached;
    Criteria criteria;
    criteria.text = text;
    criteria.type = type;
    criteria.caseSensitive = caseSensitive;
    criteria.separator = StrUtils::LocaleDecimalSeparator();
    const QString delimiter = QStringLiteral(";");
    const int count = std::max(1, TovrinCommonShare::WordCount(text, delimiter));
    for (int i = 1; i <= count; ++i) {
        QString item = TovrinCommonShare::ExtractWordN(i, text, delimiter);
        if (isNumeric(type))
            criteria.numbers.push_back(text.isEmpty() ? std::optional<double>(0.0) : readNumber(item));
        else if (isDate(type))
            criteria.dates.push_back(QDate::fromString(item, Engine::dateFormats().shortDate));
        else if (!caseSensitive)
            item = item.toUpper();
        criteria.items << item;
    }
    cached = std::move(criteria);
    return cached;
}

// A date that did not convert, or a missing value, is equal to no date and neither before nor
// after one.
bool compareDate(Op op, const Criteria &criteria, qsizetype i, const QString &value,
                 const std::optional<QDateTime> &valueDate)
{
    if (op == Op::BeginsWith || op == Op::EndsWith || op == Op::Contains)
        return compareText(op, value, criteria.items.at(i));
    if (criteria.text.isEmpty())
        return op == Op::NotEqual;
    const QDate c = criteria.dates.at(size_t(i));
    if (!c.isValid())
        return false;
    if (!valueDate)
        return op == Op::NotEqual;
    return ordered(op, *valueDate, QDateTime(c, QTime(0, 0)));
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

// Whether any criterion matches under the operator, in their order; a criterion that is not a
// number stops the walk with an error, as it did when it was read.
bool anyMatches(Op op, FieldType type, const Criteria &criteria, const QVariant &value)
{
    const qsizetype count = criteria.items.size();
    if (isNumeric(type)) {
        const double v = valueNumber(value);
        for (qsizetype i = 0; i < count; ++i) {
            const std::optional<double> &c = criteria.numbers.at(size_t(i));
            if (!c)
                notANumber(criteria.items.at(i));
            if (ordered(op, v, *c))
                return true;
        }
        return false;
    }
    const QString text = criteria.caseSensitive || isDate(type) ? valueText(value) : valueText(value).toUpper();
    if (isDate(type)) {
        const std::optional<QDateTime> valueDate = text.isEmpty() ? std::nullopt : readValueDate(text);
        for (qsizetype i = 0; i < count; ++i) {
            if (compareDate(op, criteria, i, text, valueDate))
                return true;
        }
        return false;
    }
    for (const QString &c : criteria.items) {
        if (compareText(op, text, c))
            return true;
    }
    return false;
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
    // Called for every row of a report: the report of a failure is written out here rather than
    // through Guarded, which costs more than the comparison itself.
    bool result = false;
    try {
        const Op op = operatorOf(operatorText);
        if (dataType == FieldType::Boolean)
            return compareBoolean(op, criteria, value);
        if (op == Op::None)
            return false;
        // "<>" passes when the value equals none of the criteria, every other operator when it
        // matches one.
        const bool matched = anyMatches(op == Op::NotEqual ? Op::Equal : op, dataType,
                                        criteriaOf(criteria, dataType, caseSensitive), value);
        result = op == Op::NotEqual ? !matched : matched;
    } catch (const Engine::Abort &) {
    } catch (...) {
        CallError(routineErrorText(QStringLiteral("TovrinCommon.CompareVariables"),
                                   exceptionMessage(std::current_exception())));
    }
    return result;
}

} // namespace TovrinCommon
