#pragma once

#include <QString>

#include <functional>
#include <utility>

class WorkTable;

// Numbering the x-axis of a graph's rows once its statement has run and, with "Even Time Line?",
// adding the intervals that have no data so that the axis has no gaps.
namespace TimeAxisFill {

inline const QString NoDate = QStringLiteral("NO DATE");
inline const QString Future = QStringLiteral("FUTURE");

// Asks a Yes/No question; true for Yes.
using Ask = std::function<bool(const QString &text)>;

struct Walk
{
    bool dateKeyed = false;
    bool evenTime = false;
    bool calendar = true;  // calendar labels rather than age or service bands
    bool oneSeries = true; // the rows are ChartAll's; else a ChartSort table's
    QString order;         // the rows' plotting order (" ORDER BY key1")
    QString first, last;   // the first and last time labels of the graph
    Ask ask;               // the long-axis question
};

// GetFirstLastLegendValue: the first label that is not "NO DATE" (the last one read when all
// are) and the last that is not "FUTURE"; two empty texts for no rows.
std::pair<QString, QString> GetFirstLastLegendValue(const WorkTable &table, const QString &order);

// GroupDateSQL (calendar labels) and GroupTimeAsOfSQL (bands): false when the user declined to
// plot a long axis; nothing was added then.
bool GroupDateSQL(WorkTable &table, const Walk &walk);
bool GroupTimeAsOfSQL(WorkTable &table, const Walk &walk);

} // namespace TimeAxisFill
