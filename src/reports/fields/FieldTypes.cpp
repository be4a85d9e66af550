/*
 * Turns a field's data type into a one-letter code, and that letter into a display name and the
 * grid settings open to the user. The letter links the two halves: typeLetter yields it, and the
 * look-ups find it in one table, with a fallback for letters not listed. The grid's row codes are
 * made here too.
 */
#include "FieldTypes.h"

#include "engine/Field.h"

#include <QHash>

namespace ReportFieldTypes {

namespace {

struct Letter
{
    const char *letter;
    const char *name;
    Editable editable;
};

// The flags run sort order, display, total, group, page break, so Sortable allows all but the
// total.
constexpr Editable Sortable{true, true, false, true, true};
constexpr Editable Summable{true, true, true, true, true};
constexpr Editable ShowOnly{false, true, false, false, false};

const Letter Letters[] = {
    {"A", "AlphaNumeric", Sortable}, {"B", "Boolean", Sortable}, {"D", "Date", Sortable}, {"T", "Time", Sortable},
    {"E", "Money", Summable},        {"F", "Float", Summable},   {"N", "Number", Summable}, {"M", "Memo", ShowOnly},
    {"G", "Graphic", ShowOnly},
};

// The comparison heeds case. Callers turn the null result into "Alpha" or show-only.
const Letter *letterOf(const QString &letter)
{
    for (const Letter &entry : Letters)
        if (letter == QLatin1String(entry.letter))
            return &entry;
    return nullptr;
}

} // namespace

QString typeLetter(const Engine::Field &field)
{
    using Engine::FieldType;
    switch (field.dataType()) {
    case FieldType::String:
        return field.tag() == 2 || field.tag() == 3 ? QStringLiteral("M") : QStringLiteral("A");
    case FieldType::SmallInt:
    case FieldType::Integer:
        return QStringLiteral("N");
    case FieldType::Boolean:
        return QStringLiteral("B");
    case FieldType::Float:
        return QStringLiteral("F");
    case FieldType::Currency:
        return QStringLiteral("E");
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("D");
    case FieldType::Time:
        return QStringLiteral("T");
    case FieldType::Memo:
        return QStringLiteral("M");
    case FieldType::Graphic:
        return QStringLiteral("G");
    default:
        return QStringLiteral("A");
    }
}

QString typeName(const QString &letter)
{
    const Letter *entry = letterOf(letter);
    return entry ? QLatin1String(entry->name) : QStringLiteral("Alpha");
}

Editable editableColumns(const QString &letter)
{
    const Letter *entry = letterOf(letter);
    return entry ? entry->editable : ShowOnly;
}

// Base 26 with A as 0: 53 splits into 2 and 1, giving "CB". Letters last up to 675, "ZZ".
QString rowCode(int n)
{
    return QString(QChar(u'A' + n / 26)) + QChar(u'A' + n % 26);
}

} // namespace ReportFieldTypes
