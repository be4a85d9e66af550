// The custom data module's leave-accrual routines, over its own cursors and the second module's.

#include "LeaveAccrualRules.h"

#include "data/modules/CustomTables.h"

void TCustomTables::AddEmployeeLeaveAccrualDefaults(qint64 staffCode)
{
    LeaveAccruals::AddEmployeeLeaveAccrualDefaults(LeaveAccruals::cursorsOf(*this), staffCode);
}

void TCustomTables::AddEmployeeLeaveAccrualDefaultsAll()
{
    LeaveAccruals::AddEmployeeLeaveAccrualDefaultsAll(LeaveAccruals::cursorsOf(*this));
}

void TCustomTables::AddLeaveAccrual(qint64 leaveType, qint64 unitCode)
{
    LeaveAccruals::AddLeaveAccrual(LeaveAccruals::cursorsOf(*this), leaveType, unitCode);
}

void TCustomTables::CalcLeaveAccrualHours(Engine::Field &changed)
{
    LeaveAccruals::CalcLeaveAccrualHours(changed);
}
