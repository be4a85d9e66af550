#pragma once

#include "graphs/time/TimeLabels.h"

#include <QStringList>

// What the viewer's controls say when a graph is run, by item index, so that the driver and the
// chart-source statements read them without the screen.
struct GraphChoices
{
    enum ChartKind { Bar = 0, Line, Pie, Area };

    int graphCode = -1;
    int chartKind = Bar;
    int interval = GraphTime::Day; // XAxisInterval
    bool evenTime = false;         // "Even Time Line?"
    GraphTime::DateRange dates;
    int primary = 0;               // dbGroupPrimary item; 0 " none"
    int primaryOther = 0;          // dbGroupPrimaryOther item: band width, aggregate or measure
    bool primaryAllSeries = false; // "All Series?" of the primary, ticked
    bool primaryAllSeriesVisible = true;
    int secondaryLevel = 0;          // dbGroupSecondary item: 0 " none", else the location level
    bool secondaryAllSeries = false; // "All Series?" of the secondary
    bool secondaryItemAll = true;    // "All?" of the secondary item
    int belongTo = 0;                // dbGroupSecondaryBelongTo item
    // The chosen location's level descriptions 1 to belongTo + 1 (qGroupSecondary's current row).
    QStringList chosenLocation;
};
