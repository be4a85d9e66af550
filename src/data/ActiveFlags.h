#pragma once

#include <QDate>
#include <QString>

namespace Engine {
class DataSet;
}

namespace CommonData {

// The filter that selects the rows whose active flag disagrees with today: inactive although
// today lies within [start, finish] (an empty finish is open), or active although it does not.
QString activeFlagFilter(const QString &startField, const QString &finishField, const QString &activeField,
                         const QDate &today);

// Flips the active flag of every row the filter selects, in the table's order. The three fields are checked before anything changes
// (Engine::NotFound names the one missing); the filter is switched off and cleared on every path.
// Errors reach the caller. Returns the number of rows flipped.
int checkChangeActiveFlag(Engine::DataSet &table, const QString &startField, const QString &finishField,
                          const QString &activeField);

} // namespace CommonData
