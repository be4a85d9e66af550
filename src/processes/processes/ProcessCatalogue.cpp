/*
 * Holds the fixed table of processes and answers lookups by process number. entry turns a number
 * into a table row, and allowed builds on it to ask for the user's right. The number serves as the
 * key throughout, so a row's position in the table carries meaning.
 */
#include "ProcessCatalogue.h"

#include "foundation/Rights.h"

namespace ProcessCatalogue {

namespace {

// The texts are turned into QString with fromLatin1, so they have to stay within Latin-1.
const char *const RolloverDescription =
    "HR/OHS is date-driven.  A new day can trigger off background processes as dates roll over. For example, if a "
    "future date is entered for an employee termination then when the future date arrives, different processes need "
    "to take place such as terminating the employee from current positions.\n\n"
    "The processes are normally performed in the background when the first user logs in for the day.  However you "
    "have the option of manually beginning the process here should the need arise.";

const char *const LocationDescription =
    "On the rare occassion that location descriptions in the Employee, Position or Area tables are incorrect, or have "
    "become unsynchronized, a process is available to recalculate those. \n\n"
    "The process triggers are normally performed automatically.  However you have the option of manually triggering "
    "the process here should the need arise.";

const char *const AccrualDescription =
    "When setting up leave accrual types it will create blank entries for each employee.  This should happen "
    "automaticaly but if not, then run this process to ensure all employees have default accrual entries";

} // namespace

const QList<Entry> &entries()
{
    // The static list is built once, on the first call, and is not changed afterwards, so the
    // pointers that entry hands out stay valid. Rows must stand in number order without gaps:
    // process 4 is read from index 3. A new row also needs a higher Count, or entry refuses its
    // number.
    static const QList<Entry> table = {
        {1, "Import Data", Panel::PayrollImport, Rights::ProcessAddUnlinkedPayrollEmployees, "", "",
         "Processes.ImportPayrollRows"},
        {2, "List Invalid HR-Import Links", Panel::InvalidLinks, Rights::ProcessListInvalidPayrollLinks, "", "",
         "Processes.ListInvalidLinks"},
        {3, "Synchronize Rollover of Dates", Panel::Standard, Rights::ProcessSynchronizeRolloverOfDates,
         "Synchronize Rollover of Dates", RolloverDescription, "Custom.PreProcessing"},
        {4, "Synchronize Location Descriptions", Panel::Standard, Rights::ProcessSynchronizeLocationDescriptions,
         "Synchronize Location Descriptions", LocationDescription, "Processes.SynchronizeLocationDescriptions"},
        {5, "Leave Accrual Initialisation", Panel::Standard, Rights::ProcessLeaveAccrualInitialisation,
         "Leave Accrual Initialise", AccrualDescription, "Custom.AddEmployeeLeaveAccrualDefaultsAll"},
        {6, "Smart Import Facility", Panel::SmartImport, Rights::ProcessSmartImportFacility, "", "",
         "Processes.SmartImport"},
    };
    return table;
}

const Entry *entry(int number)
{
    // Checked first because QList::at requires an index within the list.
    if (number < 1 || number > Count)
        return nullptr;
    return &entries().at(number - 1);
}

QStringList rightsNames()
{
    QStringList names;
    for (const Entry &process : entries())
        names << Rights::caption(process.right);
    return names;
}

bool allowed(int number)
{
    // The root has no entry, so it is let through here; the lookup below would refuse it.
    if (number == 0)
        return true;
    const Entry *process = entry(number);
    // An unknown number gives a null entry and is refused without asking for a right.
    return process && Rights::user(process->right);
}

} // namespace ProcessCatalogue
