#pragma once

// Insert and Delete of the record windows: the new main record of the current kind with its key
// and defaults, a new child row of a tab, the follow-up of a new employee, and the deletion of a
// main record or a child row after the kind's checks and the user's answer. The rules work on the
// datasets of the live custom and common modules; what they ask of the window goes through
// RecordWindowServices and UiServices, so they run without a display.

#include <QString>

#include <functional>

class TCustomTables;

namespace CommonDataShare {
struct KeyCursors;
}
namespace Engine {
class DataSet;
}

namespace RecordRules {

// What the rules need of other subsystems that are not theirs to call directly; an empty entry
// gives the stated default.
struct Services
{
    // The quick assignment window ("Quick Add Incumbent To Position!"): the chosen position's
    // code, 0 when cancelled or none was chosen. Empty: the window is not available.
    std::function<qint64()> QuickPosition;
    // The quick login window ("Create a User Login") for the new employee's contact. Empty: the
    // window is opened by form name.
    std::function<void(qint64 contactCode)> QuickLoginSetup;
    // Custom.CreateEmployment: the employment entry of a new assignment; the code of the entry.
    // Empty: no employment entry is made.
    std::function<qint64(const CommonDataShare::KeyCursors &keys, Engine::DataSet &employment, qint64 staffCode,
                         qint64 companyCode, qint64 positionStaffCode, const QString &identifier,
                         const QString &family, const QString &description)>
        CreateEmployment;
    // The caption of a tab of a record kind (the tab catalogue). Empty: "Emergency" for the
    // biography kind's tab 3, else nothing.
    std::function<QString(int kind, int tab)> TabCaption;
};
Services &services();

// Custom.NewRecord: Insert on the record window of the current kind; dataSet is its main table.
// createTopLevel: the list's "Create Top Level" runs this Insert (a committee, area or position
// becomes a root).
void NewRecord(TCustomTables &module, Engine::DataSet &dataSet, bool createTopLevel);

// Custom.NewSubRecord: a new child row of the main record masterCode on the kind's tab (only the
// kind's low seven bits count). Without a dataset only the key is drawn. Interactive: the tab's
// panels and focus, the post and the counter. Result: the key, 0 when nothing was done, below 1
// when the key generator failed.
qint64 NewSubRecord(TCustomTables &module, int kind, Engine::DataSet *dataSet, bool interactive, int tab,
                    qint64 masterCode);

// Custom.StaffTerminatedCheck: true (after telling the user) when the employee is terminated.
bool StaffTerminatedCheck(TCustomTables &module, qint64 staffCode);

// Custom.AddNewEmployee: the contact with its sets, the staff row with its defaults (left in
// insert) and the accrual rows, as one unit; false, with nothing left behind, when the row could
// not be made. Reports its own failure.
bool AddNewEmployee(TCustomTables &module, const QString &name, qint64 staffCode, qint64 companyCode,
                    Engine::DataSet &staff);

// Custom.AddProcessDriven: the follow-up of a new employee (initial review and training, the
// quick assignment, the quick login), on the biography kind only.
void AddProcessDriven(TCustomTables &module, qint64 staffCode);

// Custom.DeleteRecord and Custom.DeleteSubRecord: Delete on the record window's main and child
// navigators.
void DeleteRecord(TCustomTables &module, Engine::DataSet &dataSet);
void DeleteSubRecord(TCustomTables &module, Engine::DataSet &dataSet);

// Installs NewSubRecord as the record routine the data rules call (MainWindowServices), over the
// live custom module.
void install();

} // namespace RecordRules
