#pragma once

#include <QList>
#include <QString>

// The education fields a bulk change may set or select by, in the order of the field choice
// list: one table read by the check list, the entry panel, the criteria and the modify grid.
namespace EducationFields {

// How an entry control edits its field.
enum class Control { Course, CodeList, Check, Spin, Contact, Company, Date, Edit, Area, Location, RichText };

struct Choice
{
    const char *caption;      // the check-list item
    const char *label;        // the entry control's label
    const char *field;        // the memEducation and Education column
    const char *modifyColumn; // the new-value column of the modify grid
    const char *origColumn;   // the old-value column beside it
    Control control;
    int codeList;             // the code list of a lookup, 0 for none
    int maximum;              // a spin edit's top value
};

inline constexpr int Count = 20;

const QList<Choice> &choices();
// The fields joined by '^', as the choice state's positions stand for them.
QString fieldList();
// The choice of a field, nullptr when the list has none.
const Choice *find(const QString &field);

// A Y/N string of Count characters: 'Y' where the item is ticked.
QString flagsOf(const QList<bool> &ticks);
QList<bool> ticksOf(const QString &flags);
bool anyTicked(const QString &flags);
// The fields ticked in a Y/N string, in list order.
QStringList tickedFields(const QString &flags);

} // namespace EducationFields
