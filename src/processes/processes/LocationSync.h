#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Engine {
class Database;
class DataSet;
class Table;
} // namespace Engine

// Process 4: the levels of the four trees and every copy of them (positions' branches and
// locations, incumbents, employment entries, employees' address and phone texts, areas'
// locations, terminated employees' previous positions) recalculated in seven phases. Each
// phase is one unit: a failure rolls back that phase, names it and ends the run; the phases
// before it stay.
namespace LocationSync {

struct Cursors
{
    Engine::Database *database; // the unit's database (the product tables)
    Engine::Table &locations;
    Engine::Table &positions;
    Engine::Table &committees;
    Engine::Table &areas;
    Engine::Table &positionStaff;
    Engine::Table &employment;
    Engine::Table &staff;
    Engine::Table &contacts;
    Engine::Table &addresses;
    Engine::Table &phones;
};

// The record rules it runs; an empty one is passed over.
struct Rules
{
    // The row's location descriptions from its LocationCode; with propagation the company of
    // the employment entries of the position's incumbents follows.
    std::function<void(Engine::DataSet &row, bool propagate)> setLocationDescriptions;
    // The employee's current position fields from the employment entry ("PreProcess").
    std::function<void(Engine::DataSet &employment)> employmentChange;
    // Between phases: lets the window repaint.
    std::function<void()> repaint;
};

struct Result
{
    // Positions whose chain loops or runs too deep: their level fields were left as they were.
    QStringList brokenPositions;
};

Result SynchronizeLocationDescriptions(const Cursors &cursors, const Rules &rules);

// The text that lists the broken positions at the end of a run; empty when there are none.
QString brokenPositionsText(const QStringList &positions);

// The program's cursors and rules (the custom modules' work cursors); throws when they are missing.
void runInProgram();

} // namespace LocationSync
