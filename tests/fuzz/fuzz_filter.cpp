// The filter language: any text parses or is a FilterError; what parses evaluates on rows of
// every field type and renders for both back ends.
#include "engine/Errors.h"
#include "engine/FilterExpression.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

using namespace Engine;

namespace {

// Feeds one fuzz input through the filter parser twice, once for each case mode, then evaluates
// what parsed on three rows and renders it for both back ends. The parser learns field types from
// resolve(), and both ways of evaluating take their values from valueOf(), which asks resolve()
// again, so types and values rest on one table. The results are dropped: nothing here compares
// them, and an exception other than an EngineError leaves the function.
struct Column
{
    const char *name;
    FieldType type;
};

const Column columns[] = {
    {"Id", FieldType::Integer},      {"ContactCode", FieldType::Integer}, {"Active", FieldType::Boolean},
    {"Type", FieldType::String},     {"Name", FieldType::String},         {"Notes", FieldType::Memo},
    {"Start", FieldType::Date},      {"Created", FieldType::DateTime},    {"Salary", FieldType::Currency},
    {"Rate", FieldType::Float},      {"Shift", FieldType::Time},          {"Photo", FieldType::Graphic},
};

FieldType resolve(const QString &name)
{
    for (const Column &column : columns) {
        if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
            return column.type;
    }
    return FieldType::Unknown;
}

// Values as rows hold them, some null, some of another type than the field's.
QVariant valueOf(const QString &name, int row)
{
    const FieldType type = resolve(name);
    // Row 0 is null whatever the field, row 1 fits the type and row 2 is awkward: an Integer field
    // gives null, then 17, then the text 9e99.
    if (row == 0)
        return QVariant();
    switch (type) {
    case FieldType::Integer:
        return row == 1 ? QVariant(qlonglong(17)) : QVariant(QStringLiteral("9e99"));
    case FieldType::Boolean:
        return row == 1 ? QVariant(true) : QVariant(QStringLiteral("x"));
    case FieldType::String:
    case FieldType::Memo:
        return row == 1 ? QVariant(QStringLiteral("Élodie O'Brien")) : QVariant(QString::fromUtf8("\xF0\x9F\x98\x80%_"));
    case FieldType::Date:
        return row == 1 ? QVariant(QDate(2024, 3, 5)) : QVariant(1e300);
    case FieldType::DateTime:
        return row == 1 ? QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59))) : QVariant(-1e300);
    case FieldType::Time:
        return row == 1 ? QVariant(QTime(8, 30)) : QVariant(QStringLiteral("25:61"));
    case FieldType::Currency:
    case FieldType::Float:
        return row == 1 ? QVariant(1000.5) : QVariant(std::numeric_limits<double>::infinity());
    default:
        // Graphic fields and unknown names end here, with the same bytes for rows 1 and 2. The
        // length is passed because the leading zero byte would otherwise end the data.
        return QVariant(QByteArray("\0\1", 2));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool caseInsensitive : {false, true}) {
        // Inside the loop, so that a text refused in one case mode is still tried in the other.
        try {
            const auto filter = FilterExpression::parse(text, resolve, caseInsensitive);
            for (int row = 0; row < 3; ++row) {
                filter->evaluate([row](const QString &name) { return valueOf(name, row); });
                // The callback returns a reference, so the value has to live outside it; each call
                // overwrites the one before.
                QVariant scratch;
                filter->evaluateIndexed([&](int field) -> const QVariant & {
                    scratch = valueOf(filter->fieldNames().at(field), row);
                    return scratch;
                });
            }
            const auto quote = [](const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); };
            filter->toSql(Backend::SQLite, quote);
            filter->toSql(Backend::PostgreSQL, quote);
        } catch (const EngineError &) {
        }
    }
    return 0;
}
