#pragma once

#include "PayrollDatasets.h"

#include "engine/DataSet.h"

#include <functional>

namespace Engine {
class Database;
class MemTable;
} // namespace Engine

// Driving the payroll link's import row by row: every auto data set with its run log, or the
// rows the user selected of the data set on screen. The comparison and the writing of a row
// are the payroll link's (PayrollServices); this side counts, logs, refuses a payroll key that
// another employee of the company holds, and keeps an employee's leave accruals whole.
namespace PayrollImport {

struct Context
{
    Engine::Database *custom = nullptr; // the staff and leave accrual tables
    Engine::Database *common = nullptr; // the company table
    std::function<void()> repaint;      // after each log line
};

// The run log tblLog: Log (250 characters) and the hidden AutoInc key.
void defineLog(Engine::MemTable &log);

// The company's Code in the company table by its name; raises "Company <name> not found in list".
qint64 companyCodeOf(const Context &context, const QString &companyName);

// The comparison of one data set (null when the company has no connection or the template no
// such data set); raises as the payroll link does.
Engine::DataSet *createComparison(const PayrollDatasets::Row &row);

// Auto mode: each data set in turn, logged; a failing data set or row never stops the run.
void runAuto(const QList<PayrollDatasets::Row> &datasets, Engine::MemTable &log, const Context &context);

// Manual mode: the selected rows of the comparison, from the last selected back; each imported
// row leaves the comparison. A failure ends the run with the rows before it imported. For
// "LeaveAccruals" a partial selection of a key is refused (reported, false) and each employee's
// balances are reset and his rows imported as one unit.
bool runManual(const PayrollDatasets::Row &row, Engine::DataSet &comparison, const QList<Engine::Bookmark> &selected,
               const Context &context);

inline constexpr const char *LeaveAccrualsDataset = "LeaveAccruals";

} // namespace PayrollImport
