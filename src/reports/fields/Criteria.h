#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace Engine {
class DataSet;
}
class ReportFieldGrid;

// The criteria the run and the selection read, gathered from the field grid's rows.
namespace ReportCriteria {

inline constexpr int MaximumCriteria = 20;

struct Criterion
{
    QString fieldName;
    QString op1;
    QString value1;
    QString andOr; // "AND" or "OR" when a second operator is set
    QString op2;
    QString value2;
    bool caseSensitive = false;
};

// CriteriaStore: the criteria of the grid's rows in grid order and their description, one
// parenthesised clause per field joined by " AND ". Past 20 criteria a row with an operator
// warns once ("Maximum of 20 criteria allowed") and the rest are ignored.
QList<Criterion> CriteriaStore(ReportFieldGrid &grid, QString &description);

// The words of an operator code in the description (" begins with " ...).
QString operatorWords(const QString &code);

// GridSelect: the 0-based rows of the dataset that meet every criterion; all rows without any.
QList<int> GridSelect(Engine::DataSet &rows, const QList<Criterion> &criteria);

// The calendar's reading of a date criterion: day-month-year separated by '-', the month a
// month name, a year below 1000 in this millennium; missing parts from today, the
// day cut to the month; today when no date can be formed.
QDate readCalendarDate(const QString &text, const QDate &today);
// "dd-MMM-yyyy" as the calendar writes a chosen day.
QString calendarText(const QDate &date);

} // namespace ReportCriteria
