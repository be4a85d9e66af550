#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace Engine {
class DataSet;
}

// The smart import's write plan: each selected row of the work table becomes a new employee or
// updates the employee of the import's company that holds its payroll key, with the contact's
// home address and phones, the partner or emergency contact, the emergency considerations and a
// few coded fields. Each row is one unit: a row that fails leaves nothing behind, is listed with
// its line, and the run goes on.
namespace SmartImportRun {

// The cursors and record routines the run writes through (the live data modules' in the
// program, see LiveImport.h).
struct Services
{
    Engine::DataSet &staff;     // the staff work cursor
    Engine::DataSet &contacts;  // every contact
    Engine::DataSet &addresses;
    Engine::DataSet &phones;
    Engine::DataSet &emergency; // the employees' emergency contacts
    std::array<Engine::DataSet *, 3> considerations; // one cursor per consideration slot
    Engine::DataSet &companies;
    Engine::DataSet &considerationTypes; // code list 342
    Engine::DataSet &hoursUnits;         // code list 352
    // Every database cursor above, for the unit of each row.
    QList<Engine::DataSet *> touched() const;

    std::function<qint64()> nextStaffCode; // counter 301; 0 or less: none
    // The contact, its sets and the staff row (left in insert) and accruals; false: none made.
    std::function<bool(const QString &name, qint64 staffCode, qint64 companyCode)> addNewEmployee;
    // A new contact of the type ("HRStaff", "HROther") and company (0: none): its code, or 0 or less.
    std::function<qint64(const QString &type, const QString &name, qint64 companyCode)> newContact;
    std::function<qint64(const QString &name)> newCompany;
    // Puts the emergency cursor on the employee's row of the type, adding it when missing.
    std::function<bool(qint64 staffCode, qint64 type)> synchronizeEmergency;
    // Puts the slot's consideration cursor on the employee's row of the type, appending it.
    std::function<bool(int slot, qint64 staffCode, qint64 type)> considerChangeRec;
    // Runs the body in one unit of work over the touched cursors (commits at its end).
    std::function<void(const std::function<void()> &body)> asOneUnit;
    // The selected row's number moved on (gauge); may be empty.
    std::function<void(int done)> progress;
};

struct Report
{
    int created = 0;
    int updated = 0;
    int failed = 0;
    int unreadValues = 0;  // values of the file that could not be read, not written
    QStringList failures;  // "Line n: why"
    // "n created, m updated, k failed", and the failures and unread values below.
    QString summary() const;
};

// UpdateHREmps over the work table's rows at the given row numbers (1-based), in that order,
// for the company of the read. The first pass runs under the import flag.
Report UpdateHREmps(Engine::DataSet &workTable, const QList<int> &rows, qint64 companyCode, Services &services);

} // namespace SmartImportRun
