/*
 * Provides the functions that report expressions can call, and the registry that finds them by
 * name in any case. Each built-in is a table row with a Pascal-style declaration and a lambda that
 * takes its arguments as a list of variants, plus a context supplying the formatter and the
 * current time. Small helpers read the arguments and replace missing ones with neutral values. The
 * registry loads the table when first used, through the same add that the program can call.
 */
#include "ReportFunctions.h"

#include "DisplayFormat.h"

namespace ReportEngine {

namespace {

using Args = QVariantList;
using Context = FunctionContext;

// A missing argument reads as empty text, so the lambdas need no size checks of their own.
QString text(const Args &args, int i)
{
    return i < args.size() ? args.at(i).toString() : QString();
}

// Missing arguments and text that is not a number both give 0.
double number(const Args &args, int i)
{
    return i < args.size() ? args.at(i).toDouble() : 0.0;
}

QDateTime dateTime(const QVariant &value)
{
    // A pure date, such as CurrentDate returns, becomes midnight in UTC. That time exists on every
    // date, whereas local midnight can be skipped by a clock change. Values that cannot be
    // converted give an invalid QDateTime.
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    return value.toDateTime();
}

const DisplayFormat &formatter(const Context &context)
{
    // One shared default formatter serves contexts without their own; being static, it can be
    // returned by reference.
    static const DisplayFormat fallback;
    return context.formatter ? *context.formatter : fallback;
}

// The built-ins: text, numbers, dates and one conditional.
QList<ReportFunction> builtIns()
{
    // The two numbers in each row equal the parameter count of its declaration. Pos adds 1 to a
    // zero-based index, so no match (-1) becomes 0 and a match at the start becomes 1. IntToStr
    // drops the fraction, 3.9 giving 3, and StrToInt gives 0 for text that is not a number. Now
    // and CurrentDate read the context's time, not the clock. IIf receives both results already
    // evaluated and merely picks one.
    return {
        {"UpperCase", "function UpperCase(const S: string): string;", "String", 1, 1,
         [](const Args &a, const Context &) { return QVariant(text(a, 0).toUpper()); }},
        {"LowerCase", "function LowerCase(const S: string): string;", "String", 1, 1,
         [](const Args &a, const Context &) { return QVariant(text(a, 0).toLower()); }},
        {"Trim", "function Trim(const S: string): string;", "String", 1, 1,
         [](const Args &a, const Context &) { return QVariant(text(a, 0).trimmed()); }},
        {"Length", "function Length(const S: string): Integer;", "String", 1, 1,
         [](const Args &a, const Context &) { return QVariant(int(text(a, 0).size())); }},
        {"Copy", "function Copy(const S: string; Index, Count: Integer): string;", "String", 3, 3,
         [](const Args &a, const Context &) {
             // Positions count from 1, and smaller ones are raised to 1: Copy of "Report" from 0
             // with count 3 gives "Rep".
             const int index = std::max(1, int(number(a, 1)));
             // From 3 with count 2 this is mid(2, 2), "po". A negative count must become 0, since
             // mid would take it as the whole rest.
             return QVariant(text(a, 0).mid(index - 1, std::max(0, int(number(a, 2)))));
         }},
        {"Pos", "function Pos(const SubStr, S: string): Integer;", "String", 2, 2,
         [](const Args &a, const Context &) { return QVariant(int(text(a, 1).indexOf(text(a, 0))) + 1); }},
        {"IntToStr", "function IntToStr(Value: Integer): string;", "Conversion", 1, 1,
         [](const Args &a, const Context &) { return QVariant(QString::number(qint64(number(a, 0)))); }},
        {"FloatToStr", "function FloatToStr(Value: Extended): string;", "Conversion", 1, 1,
         [](const Args &a, const Context &c) { return QVariant(formatter(c).generalNumber(number(a, 0))); }},
        {"StrToInt", "function StrToInt(const S: string): Integer;", "Conversion", 1, 1,
         [](const Args &a, const Context &) { return QVariant(text(a, 0).trimmed().toLongLong()); }},
        {"StrToFloat", "function StrToFloat(const S: string): Extended;", "Conversion", 1, 1,
         [](const Args &a, const Context &) { return QVariant(text(a, 0).trimmed().toDouble()); }},
        {"FormatFloat", "function FormatFloat(const Format: string; Value: Extended): string;", "Format", 2, 2,
         [](const Args &a, const Context &c) { return QVariant(formatter(c).formatNumber(number(a, 1), text(a, 0))); }},
        {"FormatDateTime", "function FormatDateTime(const Format: string; DateTime: TDateTime): string;", "Format", 2, 2,
         [](const Args &a, const Context &c) {
             // value() gives an invalid variant for a missing argument, where at() would require
             // the index to exist.
             return QVariant(formatter(c).formatDateTime(dateTime(a.value(1)), text(a, 0)));
         }},
        {"DateToStr", "function DateToStr(Date: TDateTime): string;", "Format", 1, 1,
         [](const Args &a, const Context &c) {
             return QVariant(formatter(c).formatDateTime(dateTime(a.value(0)), formatter(c).settings().shortDateFormat));
         }},
        {"CurrentDate", "function CurrentDate: TDateTime;", "Date", 0, 0,
         [](const Args &, const Context &c) { return QVariant(c.now.date()); }},
        {"Now", "function Now: TDateTime;", "Date", 0, 0,
         [](const Args &, const Context &c) { return QVariant(c.now); }},
        {"IIf", "function IIf(Condition: Boolean; WhenTrue, WhenFalse: Variant): Variant;", "Logic", 3, 3,
         [](const Args &a, const Context &) { return a.value(0).toBool() ? a.value(1) : a.value(2); }},
    };
}

} // namespace

FunctionRegistry &FunctionRegistry::instance()
{
    static FunctionRegistry registry;
    return registry;
}

FunctionRegistry::FunctionRegistry()
{
    // The list is a temporary that lives until the loop ends, so its entries can be moved out.
    for (ReportFunction &function : builtIns())
        add(std::move(function));
}

void FunctionRegistry::add(ReportFunction function)
{
    // The key has to be taken before the function is moved. Adding a name that exists in any case
    // overwrites that entry, built-ins included.
    const QString key = function.name.toUpper();
    m_functions[key] = std::move(function);
}

bool FunctionRegistry::remove(const QString &name)
{
    return m_functions.erase(name.toUpper()) > 0;
}

const ReportFunction *FunctionRegistry::find(const QString &name) const
{
    // The pointer refers to the stored entry: it must not be used after remove, and a later add of
    // the same name changes what it points to.
    const auto it = m_functions.find(name.toUpper());
    return it == m_functions.end() ? nullptr : &it->second;
}

QStringList FunctionRegistry::names() const
{
    QStringList list;
    for (const auto &[key, function] : m_functions)
        list << function.name;
    return list;
}

} // namespace ReportEngine
