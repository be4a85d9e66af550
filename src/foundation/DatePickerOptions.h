#pragma once

class QDateEdit;

namespace Toolkit {
class DBDateEdit;
}

namespace TovrinCommon {

// Gives the date picker's calendar a year chooser centred on the current year: columns of
// yearsPerColumn years from the current year less half of them, shown when the calendar's year
// is clicked. Errors are reported under "wollSetDateOptions".
void wollSetDateOptions(QDateEdit &picker, int yearsPerColumn, int columns);
void wollSetDateOptions(Toolkit::DBDateEdit &box, int yearsPerColumn, int columns);

// The first year the chooser offers for those sizes in the given year.
int firstChooserYear(int currentYear, int yearsPerColumn, int columns);

} // namespace TovrinCommon
