/*
 * Supplies the filter choices of the record lists and puts the chosen filter on a table. Two
 * constant tables, searched by record kind and line number, give the captions of the choices and
 * the expression behind each one. That expression can then be joined with a tab's filter and set
 * on the table together with the security filter. Smaller helpers blank a child table by an
 * impossible key and keep "name=value" settings in a string list.
 */
#include "ListFilters.h"

#include "data/panels/SecurityFilters.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "platform/UiBusyScope.h"

#include <iterator>

namespace CustomData {

namespace {

struct LineCaptions
{
    int firstKind;
    int lastKind;
    const char *lines[4];
};

const LineCaptions LineCaptionTable[] = {
    {2, 5, {"All Employees", "Non Terminated Employees", nullptr, nullptr}},
    {6, 6, {"All Hazards", "Active Hazards", nullptr, nullptr}},
    {7, 7, {"All Incidents", "Active Incidents", nullptr, nullptr}},
    {8, 8, {"All Equipment", "Active Equipment", nullptr, nullptr}},
    {9, 9, {"All Committee", "Chosen Committee and Sub-ordinates", nullptr, nullptr}},
    {10, 10, {"All Areas", "Chosen Area and Sub-ordinates", nullptr, nullptr}},
    {11, 11,
     {"All Locations", "Active Locations", "Chosen Structure and Sub-ordinates",
      "Chosen Structure and Sub-ordinates \u00bb Active Locations"}},
    {12, 12,
     {"All Positions", "Active Positions", "Chosen Position and Sub-ordinates",
      "Chosen Position and Sub-ordinates \u00bb Active Positions"}},
};

// Filter texts and captions of the lines: %1 the record's Level, %2 its Code, %3 its Name.
struct LineExpression
{
    int firstKind;
    int lastKind;
    int line;
    const char *filter;
    const char *caption;
};

// The record's name, %3, appears in the captions alone; the filters take just the two numbers, so
// a quote in a name cannot break an expression.
const LineExpression LineExpressionTable[] = {
    {2, 5, 1, "TerminateFlag = False", "Terminated = False"},
    {6, 8, 1, "Active = True", "Active = True"},
    {9, 9, 1, "((Level%1 = %2))", "Committee = %3 - inc sub-ordinates"},
    {10, 10, 1, "((Level%1 = %2))", "Area = %3 - inc sub-ordinates"},
    {11, 11, 1, "(Active = True)", "Active = True"},
    {11, 11, 2, "((Level%1 = %2))", "Location = %3 - inc sub-ordinates"},
    {11, 11, 3, "((Level%1 = %2) and (Active = True))", "Location = %3 - inc sub-ordinates (Active = True)"},
    {12, 12, 1, "(Active = True)", "Active = True"},
    {12, 12, 2, "((Level%1 = %2))", "Position = %3 - inc sub-ordinates"},
    {12, 12, 3, "((Level%1 = %2) and (Active = True))", "Position = %3 - inc sub-ordinates"},
};

// Replaces %1 to %3 in one pass, so that a name holding "%1" stays as it is.
QString filled(const char *pattern, qint64 level, qint64 code, const QString &name)
{
    const QString text = QLatin1String(pattern);
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) >= QLatin1Char('1')
            && text.at(i + 1) <= QLatin1Char('3')) {
            // Advancing i skips the digit as well. With level 3 and code 42, "((Level%1 = %2))"
            // becomes "((Level3 = 42))", so the level picks the field that is compared.
            const int which = text.at(++i).digitValue();
            out += which == 1 ? QString::number(level) : which == 2 ? QString::number(code) : name;
            continue;
        }
        out += c;
    }
    return out;
}

bool textKey(Engine::FieldType type)
{
    return type == Engine::FieldType::String;
}

// Date and time types count as numeric here, so EmptyChildFilter compares them with a number too.
bool numericKey(Engine::FieldType type)
{
    using T = Engine::FieldType;
    switch (type) {
    case T::SmallInt:
    case T::Integer:
    case T::Word:
    case T::Float:
    case T::Currency:
    case T::Date:
    case T::Time:
    case T::DateTime:
    case T::AutoInc: return true;
    default: return false;
    }
}

} // namespace

QStringList filterLineCaptions(int kind)
{
    // Always four entries; lines that a kind lacks, and every line of an unlisted kind, stay
    // empty.
    QStringList captions(4);
    for (const LineCaptions &row : LineCaptionTable) {
        if (kind < row.firstKind || kind > row.lastKind)
            continue;
        for (int line = 0; line < 4; ++line)
            if (row.lines[line])
                captions[line] = QString::fromUtf8(row.lines[line]);
    }
    return captions;
}

FilterLine filterLineExpression(int kind, int line, qint64 level, qint64 code, const QString &name)
{
    for (const LineExpression &row : LineExpressionTable)
        if (kind >= row.firstKind && kind <= row.lastKind && line == row.line)
            return {filled(row.filter, level, code, name), filled(row.caption, level, code, name)};
    return {};
}

void ApplyListFilters(Engine::DataSet &table, const QString &listFilter, const QString &tabFilter)
{
    QString combined = listFilter;
    // " and " is added only when both parts have text, so an empty list filter leaves no dangling
    // operator.
    if (!tabFilter.isEmpty())
        combined = combined.isEmpty() ? tabFilter : combined + QLatin1String(" and ") + tabFilter;
    UiBusyScope busy;
    // A restricted user's security filter stays whatever the list shows.
    setFilterKeepingSecurity(table, combined);
}

void EmptyChildFilter(Engine::DataSet &table, const QString &keyField)
{
    // A filter that is already set is left alone.
    if (!table.filter().isEmpty())
        return;
    const Engine::Field *key = table.findField(keyField);
    if (!key)
        return;
    // No record is expected to carry the key "xxxxx" or -9999, so the table shows no rows. Key
    // types that are neither text nor numeric, such as Boolean, get no filter.
    if (textKey(key->dataType()))
        table.setFilter(key->fieldName() + QLatin1String(" = \"xxxxx\""));
    else if (numericKey(key->dataType()))
        table.setFilter(key->fieldName() + QLatin1String(" = -9999"));
}

QString listValue(const QStringList &list, const QString &name)
{
    // The '=' belongs to the prefix, so looking for "Tab" does not find "Table=1".
    const QString prefix = name + QLatin1Char('=');
    for (const QString &entry : list)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    // Callers testing isEmpty() cannot tell a missing name from one stored with an empty value.
    return QString();
}

void setListValue(QStringList &list, const QString &name, const QString &value)
{
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).startsWith(prefix, Qt::CaseInsensitive)) {
            // The entry keeps its place in the list but takes the spelling of name given here.
            // Stopping at the first match changes the same entry that listValue would read.
            list[i] = prefix + value;
            return;
        }
    list << prefix + value;
}

} // namespace CustomData
