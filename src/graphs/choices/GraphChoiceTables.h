#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// What the options panel offers for each standard graph: the primary grouping items, which
// controls show for a primary choice, and the chart title. Tables of data; the viewer applies them.
namespace GraphChoiceTables {

// The user's caption of a field of a table file (TCommonTables.GetUserAliasField).
using AliasLookup = std::function<QString(const QString &tableFile, const QString &field)>;

// The primary items after " none": aliases, or literal texts such as "Category". Graph 6402 has
// its own list (areaLevels).
QStringList primaryItems(int graphCode, const AliasLookup &alias);
// "Level 1" to "Level N" when maxLevel is a non-empty string of digits, else none.
QStringList areaLevels(const QString &maxLevel);
inline constexpr int AreaGraph = 6402;
inline constexpr int IncidentMonthGraphs[] = {6102, 6104, 6106, 6110}; // also select "Month"

// SetGraphControls: the controls for primary item t.
struct Controls
{
    bool allSeries = false;   // "All Series?" shown
    bool otherShown = false;  // dbGroupPrimaryOther shown
    bool yearsList = false;   // ... with the viewer's years list
    QStringList otherItems;   // ... or with these items
    bool datePanel = true;
    bool range = true;        // range, or as of
};
Controls graphControls(int graphCode, int t);

// ComposeGraphTitle's first line. N the graph's caption, P the primary item's caption, X the
// extra list's item, D the From date, H the interval phrase; t the primary item.
struct TitleParts
{
    QString n, p, x, h;
    QDate d;
    int t = 0;
};
QString firstTitleLine(int graphCode, const TitleParts &parts);

} // namespace GraphChoiceTables
