#pragma once

#include "graphs/run/GraphChoices.h"

#include <QString>

// The location-level grouping of the graph statements: the key that cuts the charted rows by
// the chosen level (their copies of the location's level descriptions), the series key with the
// primary grouping, the filter of one chosen location, and the statement that lists the keys.
namespace LocationKeys {

inline constexpr const char *DefaultPrefix = "locleveldescription";
inline constexpr const char *SourceTable = "Location.DAT";

struct Keys
{
    QString key;      // S
    QString combined; // C
    QString filter;   // empty when every location of the level is charted
};

// BuildLocationKeys. extra joins the combined key after a blank; terminated takes the location
// a terminated employee left (the "Previous" columns).
Keys BuildLocationKeys(const GraphChoices &choices, const QString &extra, bool terminated,
                       const QString &prefix = QLatin1String(DefaultPrefix));

// CreateSource2: the location keys of the chosen level into srcMem2; empty without a level.
QString CreateSource2(const GraphChoices &choices, const QString &sourceTable = QLatin1String(SourceTable));

// A text as an SQL string: single quotes, inner quotes doubled.
QString quoted(const QString &text);

} // namespace LocationKeys
