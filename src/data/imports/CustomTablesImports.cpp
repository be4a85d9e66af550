// The custom data module's payroll-import helpers and superannuation recalculations.

#include "FieldLocking.h"
#include "ImportDoors.h"
#include "SuperRecalc.h"

#include "data/modules/CustomTables.h"

QString TCustomTables::AppendWithSeparator(const QString &text, const QString &separator, const QString &value)
{
    // The member of the same name would hide the free function, so the namespace has to be spelled
    // out.
    return ImportDoors::AppendWithSeparator(text, separator, value);
}

void TCustomTables::RecalcSuperTotals(bool flag)
{
    // Both work tables belong to the second module, which must exist by the time this is called.
    SuperRecalc::RecalcSuperTotals({secondModule()->dataSet(QStringLiteral("FStaffWork")),
                                    secondModule()->dataSet(QStringLiteral("FStaffRemunerationWork"))},
                                   flag);
}

void TCustomTables::RecalcSuperAmounts(double percentage)
{
    // Works on the same pair of tables, in the same order, as RecalcSuperTotals.
    SuperRecalc::RecalcSuperAmounts({secondModule()->dataSet(QStringLiteral("FStaffWork")),
                                     secondModule()->dataSet(QStringLiteral("FStaffRemunerationWork"))},
                                    percentage);
}

void TCustomTables::SetFormControlsEnabled(const QString &form, const QString &key, bool enabled)
{
    // Needs no table of this module; the key alone selects the controls.
    FieldLocking::SetFormControlsEnabled(form, key, enabled);
}
