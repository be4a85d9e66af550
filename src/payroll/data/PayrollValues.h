#pragma once

#include <QList>
#include <QString>
#include <optional>

// How one payroll value becomes the values of HR fields: the code translation of a rule's
// reference text and the split of a value over several fields at their separators.
namespace PayrollData {

// "{SPACE}" a blank, "{TAB}" a tab, "{.}", "{,}", "{'}", "{;}" themselves, "{None}" nothing; any
// other token is its own text.
QString SeparatorText(const QString &token);

// "W=Weeks,F=Fortnight": the text after "=" of the first pair whose code equals the value (both
// sides of a pair trimmed); no match gives the value. A pair without "=" is a ConversionError
// naming `where` and the rule.
QString ApplyReferenceRule(const QString &rule, const QString &value, const QString &where);

// One HR field of a rule: whether the memory table has its column, and the separator token
// written after it in the rule (empty for the last).
struct SplitField
{
    bool hasColumn = true;
    QString separator;
};

// The value split over the fields, walking from the last to the first: a field after a
// separator takes the trimmed text after that separator's last occurrence; a separator that is
// not there leaves the field unset and the value whole for the fields before it; the first field
// (and a field whose own token is "{None}") takes what is left. Fields without column stay unset.
QList<std::optional<QString>> SplitPayrollValue(const QList<SplitField> &fields, const QString &value);

// A lookup rule's reference text "table;key columns;result field", checked.
struct LookupReference
{
    QString table;
    QStringList keyColumns;
    QString resultField;
};
LookupReference ParseLookupReference(const QString &text, const QString &where);

} // namespace PayrollData
