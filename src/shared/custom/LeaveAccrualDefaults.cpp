/*
 * Gives one employee the accrual rows still missing, after reloading the program-wide type table
 * that AddAccrualRows is fed from.
 */
#include "CustomDataShare.h"
#include "LeaveAccrualRows.h"

#include "shared/DataSetShare.h"

#include "engine/DataSet.h"
#include "engine/Query.h"

namespace CustomDataShare {

void AddLeaveAccrualDefaults(qint64 staffCode, Engine::DataSet &accruals, Engine::DataSet &accrualTypes,
                             Engine::Query &work, const CommonDataShare::KeyCursors &keys)
{
    TovrinCommonShare::OpenOrRefresh(accruals);
    LoadCodeTable(accrualTypes);
    TovrinCommonShare::OpenOrRefresh(accrualTypes);
    LeaveAccrualKeys accrualKeys(keys, work);
    AddAccrualRows(work, accrualKeys, {staffCode}, accrualTypesLoaded());
    // The rows were written through SQL, so the open cursor has to be read again to show them.
    accruals.refresh();
}

} // namespace CustomDataShare
