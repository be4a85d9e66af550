// The record form's part of the payroll services.
#include "RecordFormProcesses.h"

#include "payroll/link/PayrollLinkServices.h"

void PayrollLinkServices::RecordFormProcess(int number)
{
    RecordFormProcesses::RecordFormProcess(number);
}

bool PayrollLinkServices::RosteringExportConnection(const QString &companyCode) const
{
    return RecordFormProcesses::RosteringExportConnection(companyCode);
}
