#pragma once

#include "engine/MemTable.h"

#include <QString>

namespace Toolkit {
class DataGrid;
}

// The leave-items form of the leave wizards: the leave-type pick list and the processed items of
// the leave-to-payroll wizard, and the approval grid of the leave approval wizard, with the
// banded grids the wizards' pages borrow.
class TFLeaveExporter
{
public:
    TFLeaveExporter();
    ~TFLeaveExporter();
    TFLeaveExporter(const TFLeaveExporter &) = delete;
    TFLeaveExporter &operator=(const TFLeaveExporter &) = delete;

    Engine::MemTable &memLveTypeToPayPick() { return m_pick; }
    Engine::MemTable &memLveToPayProcessed() { return m_processed; }
    Engine::MemTable &memLveDetails() { return m_details; }

    Toolkit::DataGrid *gridLveTypeToPayPick();
    Toolkit::DataGrid *gridLveTypeToPayProcessed();
    Toolkit::DataGrid *gridLveDetails();

private:
    Engine::MemTable m_pick;
    Engine::MemTable m_processed;
    Engine::MemTable m_details;
    Toolkit::DataGrid *m_pickGrid = nullptr;
    Toolkit::DataGrid *m_processedGrid = nullptr;
    Toolkit::DataGrid *m_detailsGrid = nullptr;
};
