#pragma once

#include <QDate>
#include <QString>

namespace Engine {
class Table;
}

namespace Upgrade {

// Fills the employee's Previous position columns from the employment rows that held a position
// at the date: one row gives its position and location levels, several give "*** Multi" with
// their positions joined by ";". The staff row must be in edit mode.
void EmploymentStrings(qint64 staffCode, Engine::Table &staff, const QDate &date);

// EmploymentStrings for every terminated employee as of the termination date.
void fillPreviousPositionsOfLeavers();

// The positions committee members held at their start and victims at the incident's date.
void positionsAtTheTime();

} // namespace Upgrade
