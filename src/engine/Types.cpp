/*
 * Answers questions about a field type from one constant table and keeps the program-wide date
 * formats. The type queries go through info(), which picks a row by the enumerator's numeric
 * value, so the rows must stand in the enum's order. The formats live in a single object that
 * setDateFormats() overwrites and dateFormats() exposes by reference.
 */
#include "Types.h"

namespace Engine {

namespace {
struct TypeInfo
{
    FieldType type;
    const char *name;
    // The flags overlap: Memo is both text and blob, and integer types are numeric too, while
    // Boolean sets none.
    bool text, integer, numeric, blob, dateTime;
};

// One row per type: what the rest of the engine asks about it.
constexpr TypeInfo typeTable[] = {
    {FieldType::Unknown, "Unknown", false, false, false, false, false},
    {FieldType::String, "String", true, false, false, false, false},
    {FieldType::SmallInt, "SmallInt", false, true, true, false, false},
    {FieldType::Integer, "Integer", false, true, true, false, false},
    {FieldType::Word, "Word", false, true, true, false, false},
    {FieldType::Boolean, "Boolean", false, false, false, false, false},
    {FieldType::Float, "Float", false, false, true, false, false},
    {FieldType::Currency, "Currency", false, false, true, false, false},
    {FieldType::BCD, "BCD", false, false, true, false, false},
    {FieldType::Date, "Date", false, false, false, false, true},
    {FieldType::Time, "Time", false, false, false, false, true},
    {FieldType::DateTime, "DateTime", false, false, false, false, true},
    {FieldType::Bytes, "Bytes", false, false, false, true, false},
    {FieldType::VarBytes, "VarBytes", false, false, false, true, false},
    {FieldType::AutoInc, "AutoInc", false, true, true, false, false},
    {FieldType::Blob, "Blob", false, false, false, true, false},
    {FieldType::Memo, "Memo", true, false, false, true, false},
    {FieldType::Graphic, "Graphic", false, false, false, true, false},
};

const TypeInfo &info(FieldType type)
{
    // A value outside the table, such as -1 or 18 with its 18 rows, gets the Unknown row, whose
    // flags are all false.
    const int i = int(type);
    return (i >= 0 && i < int(std::size(typeTable))) ? typeTable[i] : typeTable[0];
}
} // namespace

QString fieldTypeName(FieldType type) { return QString::fromLatin1(info(type).name); }
bool isTextType(FieldType type) { return info(type).text; }
bool isIntegerType(FieldType type) { return info(type).integer; }
bool isNumericType(FieldType type) { return info(type).numeric; }
bool isBlobType(FieldType type) { return info(type).blob; }
bool isDateTimeType(FieldType type) { return info(type).dateTime; }

namespace {
DateFormats &formatStore()
{
    // Built on the first call, so code running during static initialization can already use it.
    static DateFormats formats;
    return formats;
}
} // namespace

const DateFormats &dateFormats() { return formatStore(); }
// Assigns in place, so a reference obtained earlier from dateFormats() shows the new formats.
void setDateFormats(const DateFormats &formats) { formatStore() = formats; }

} // namespace Engine
