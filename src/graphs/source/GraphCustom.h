#pragma once

#include "graphs/run/ChartSource.h"

#include <QString>

namespace GraphDeclarations {
struct Declaration;
}

// The statements of the standard graphs (CreateChartAll): one assembler writes the statement
// shapes from the graph's declaration, the user's choices and the location keys.
class GraphCustom : public ChartSource
{
public:
    bool CreateChartAll(const GraphChoices &choices, ChartRequest &request) override;

    // The state a build leaves, as the viewer reads it.
    int SecondaryLevel = 0;
    bool ChartSourceBuilt = false;
    QString PrimaryLookupTable;
    QString PrimaryLookupField;
    QString SecondarySourceTable;
    QString SecondaryKeyPrefix;
    bool SecondaryOnly = false;
    bool CalendarLegend = true;

private:
    void enter(const GraphChoices &choices, ChartRequest &request);
};
