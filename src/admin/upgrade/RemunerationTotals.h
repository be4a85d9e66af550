#pragma once

#include <QString>
#include <QtGlobal>

namespace Engine {
class Table;
}

namespace Upgrade {

// Sums in ten-thousandths of the currency unit, as currency fields hold them.
struct RemunerationSums
{
    qint64 amount = 0;
    qint64 amountTotal = 0;
    qint64 fbt = 0;
    qint64 amountTotalPlusFbt = 0;
};

// The current remuneration row after a change of the field: indicator and active flag from the
// dates, the amounts from each other, then the employee's totals. The row is posted.
void UpgradeRemunerationChange(Engine::Table &remuneration, const QString &changedField);
// The employee's totals over the active (1059) rows other than the row, starting from start.
void UpgradeRemunerationTotals(qint64 rowCode, qint64 staffCode, const RemunerationSums &start);

// Every employee's totals from the first of their rows, after the amounts' nulls became 0.
void refreshRemunerationTotals();

} // namespace Upgrade
