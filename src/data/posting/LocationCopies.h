#pragma once

#include "RowSetPass.h"

#include <QList>

class TCustomTables;

namespace Posting {

class RuleContext;

// What a location's rename or level change writes below it, as sets: the positions of the
// location and of every location below it take their locations' descriptions, their employment
// entries their locations' company, and the positions' active incumbents their level summaries
// (distinct, ";"-joined over all the positions each holds). Rows read once and narrow, the
// changed ones written; the same rows and values as the position rules write position by position.
class LocationCopies
{
public:
    // Declared before the caller's unit: the rows it writes stay locked until the unit ends.
    LocationCopies(TCustomTables &module, const RuleContext &context);

    // False where the work cursors cannot be written past: the caller goes position by position.
    bool usable() const { return m_positions.usable() && m_staff.usable(); }

    // Inside the caller's unit; places are the location and every location below it.
    void write(const QList<qint64> &places);

private:
    TCustomTables &m_module;
    const RuleContext &m_context;
    RowSetPass m_positions;
    RowSetPass m_staff;
};

} // namespace Posting
