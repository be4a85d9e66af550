#pragma once

// What the termination, position and employment rules work on: the work cursors of the two
// custom modules and the common module's contact work cursor, and the routines of the
// association and tree rules they call. None of the cursors is one a screen shows.

#include "shared/CommonDataShare.h"

#include <QString>

#include <functional>

namespace Engine {
class DataSet;
class Field;
} // namespace Engine

namespace StaffPay {

struct WorkCursors
{
    Engine::DataSet &staff;            // FStaffWork
    Engine::DataSet &employment;       // FStaffEmploymentWork (its post rules recalculate summaries)
    Engine::DataSet &assignments;      // FStaffPositionWork (its field rules follow dates and incumbents)
    Engine::DataSet &positionStaff;    // FPositionStaffWork (read)
    Engine::DataSet &positions;        // FPositionWork
    Engine::DataSet &locations;        // FLocationWork
    Engine::DataSet &performance;      // FStaffPerformanceWork
    Engine::DataSet &journal;          // TStaffTerminate (StaffTerminated.DAT)
    Engine::DataSet &currentEmployment; // FStaffEmploymentLookup (read)
    Engine::DataSet &contacts;         // FcomContactWork
    CommonDataShare::KeyCursors keys;
};

// The routines of other rules; an empty one does nothing.
struct Neighbours
{
    // UpdateIncumbentFld: "A", "D" or "M" the holder of the assignment in the position row.
    std::function<void(const QString &mode, Engine::DataSet &position, const QString &name, qint64 assignment)>
        updateIncumbent;
    // TreeNameChange for a position's Description.
    std::function<void(Engine::Field &description)> treeNameChange;
    // AssignEmpDefaultCompany ("Address" or "Phone") and AssignEmpDefaultClear.
    std::function<void(const QString &kind, qint64 staffCode, qint64 positionCode)> assignEmpDefaultCompany;
    std::function<void(qint64 staffCode)> assignEmpDefaultClear;
    // StaffEmploymentCompanyUpdate: the company of the employment entries of a position's staff.
    std::function<void(qint64 positionCode, qint64 companyCode)> staffEmploymentCompanyUpdate;
    // PositionGetSkills / PositionAssignSkills / the changed employee's own skill rows.
    std::function<void(QString &list, qint64 positionCode)> positionGetSkills;
    std::function<void(const QString &list, const QString &mode)> positionAssignSkills;
    std::function<void(qint64 staffCode, const QString &list)> recalculateEmployeeSkills;
};

} // namespace StaffPay
