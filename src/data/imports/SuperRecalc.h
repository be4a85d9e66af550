#pragma once

// The options screen's bulk recalculations of superannuation over every employee's remuneration
// entries in force (indicator 1059), through the staff and remuneration work cursors.

namespace Engine {
class DataSet;
}

namespace SuperRecalc {

struct Cursors
{
    Engine::DataSet &staffWork;
    Engine::DataSet &remunerationWork;
};

// With the flag set: every employee whose RemTotalSuper is 0 and RemAmountTotalPlusFBT is not
// gets each entry's SuperAmount added to both totals and to the entry's AmountTotalPlusFBT.
void RecalcSuperTotals(const Cursors &cursors, bool flag);
// Every employee with both totals not 0: each entry with SuperFlag gets SuperAmount = Amount x
// percentage / 100, and both totals and the entry's AmountTotalPlusFBT move by the difference.
// One transaction per employee; the work cursors are refreshed at the end.
void RecalcSuperAmounts(const Cursors &cursors, double percentage);

} // namespace SuperRecalc
