#pragma once

#include <QFlags>
#include <QString>
#include <QVariant>

namespace Engine {

// The type numbers are the ones the system passes around as integers (field definitions, report
// dictionaries, run-time field creation), so they are fixed.
enum class FieldType : int {
    Unknown = 0,
    String = 1,
    SmallInt = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    BCD = 8,
    Date = 9,
    Time = 10,
    DateTime = 11,
    Bytes = 12,
    VarBytes = 13,
    AutoInc = 14,
    Blob = 15,
    Memo = 16,
    Graphic = 17,
};

enum class FieldKind : int { Data = 0, Calculated = 1, Lookup = 2 };

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };

// What an edit-error or post-error handler decides.
enum class DataAction { Fail, Abort, Retry };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

enum class Backend { SQLite, PostgreSQL };

// Currency values are kept as 64-bit integers scaled by 10,000, as the engine always did.
constexpr qint64 CurrencyScale = 10000;

QString fieldTypeName(FieldType type);
bool isTextType(FieldType type);
bool isIntegerType(FieldType type);
bool isNumericType(FieldType type);
bool isBlobType(FieldType type);
bool isDateTimeType(FieldType type);

// How fields show and read dates and times as text (the class library's short date and long time
// formats). The program sets them from the user's locale at start; the defaults are the
// day-first forms the system was written for.
struct DateFormats
{
    QString shortDate = QStringLiteral("dd/MM/yyyy");
    QString longTime = QStringLiteral("hh:mm:ss");
};
const DateFormats &dateFormats();
void setDateFormats(const DateFormats &formats);

} // namespace Engine
