#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace Engine {
class DataSet;
class Field;
}

namespace CommonData {

// The filter that selects the rows whose active flag disagrees with today: inactive although
// today lies within [start, finish] (an empty finish is open), or active although it does not.
QString activeFlagFilter(const QString &startField, const QString &finishField, const QString &activeField,
                         const QDate &today);

// The flag that filter asks of a row: true within [start, finish], false before the start or
// after the finish, nothing when neither can be told (no start and no finish past).
std::optional<bool> activeFlagFor(const QDate &start, const QDate &finish, const QDate &today);

// A date field's day; an invalid date when empty.
QDate dayOf(const Engine::Field &field);

// What a pass does beside setting a row's flag: before the row is edited, with the value it gets,
// and after it was posted.
struct ActiveFlagSteps
{
    QString condition; // a filter the rows must pass as well, or empty
    std::function<void(Engine::DataSet &row, bool value)> beforeWrite;
    std::function<void(Engine::DataSet &row)> afterPost;
};

// Sets the active flag of every row the filter selects, in the table's order, to the value its
// dates give today (read again once the row is in edit), so that a second pass changes nothing.
// The three fields are checked before anything changes (Engine::NotFound names the one missing);
// the table's own filter is put back on every path. Errors reach the caller. Returns the number
// of rows written.
int checkChangeActiveFlag(Engine::DataSet &table, const QString &startField, const QString &finishField,
                          const QString &activeField, const ActiveFlagSteps &steps = {});

} // namespace CommonData
