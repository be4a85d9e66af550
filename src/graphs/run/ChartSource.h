#pragma once

#include "GraphChoices.h"

#include <QString>

// What the statement of a graph tells the driver about the memory table ChartAll it fills.
struct ChartRequest
{
    enum SourceKind { OneByDate = 0, OneByBand = 1, SeriesByDate = 10, SeriesByBand = 11 };

    QString statement;            // fills MEMORY ChartAll
    bool dateKeyed = false;       // rows carry key1 and are ordered by it
    bool legendIsPrimary = false; // the legend is the primary key and the series are location keys
    int seriesCount = 1;
    QString format = QStringLiteral("#,##0"); // of the axis values
    int sourceKind = OneByDate;
    bool calendarLegend = true; // legends are calendar intervals rather than bands
    bool secondaryOnly = false; // one series by location level only
    QString pair;               // "Hire^Term": the two values of a paired graph; empty otherwise
    // The code list whose entries are the primary keys; an empty table for none.
    QString primaryLookupTable;
    QString primaryLookupField;
    int primaryLookupList = 0;
    QString source2Statement; // fills MEMORY srcMem2 with the location keys of the chosen level
};

// The statements of the standard graphs. The driver asks for ChartAll once per run.
class ChartSource
{
public:
    virtual ~ChartSource() = default;
    // GraphCustom.CreateChartAll: false when the graph has nothing to draw.
    virtual bool CreateChartAll(const GraphChoices &choices, ChartRequest &request) = 0;
};

// The source until the standard graphs' statements exist: every graph has nothing to draw.
class NoChartSource : public ChartSource
{
public:
    bool CreateChartAll(const GraphChoices &, ChartRequest &) override { return false; }
};
