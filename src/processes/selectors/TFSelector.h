#pragma once

#include "SelectionList.h"

#include "engine/Query.h"

class QWidget;
namespace Toolkit {
class DataGrid;
}

// The item selector: a position's education items, skills or staff, or the other positions,
// three a row with a tick each; never shown: a wizard page borrows its grid. Its query stays
// open after a load, for the routines that tick by the query's flags.
class TFSelector
{
public:
    // The query runs on the custom database unless given another (tests).
    explicit TFSelector(Engine::Database *database = nullptr);

    SelectionList &list() { return m_list; }
    Engine::MemTable &memSelector() { return m_list.table(); }
    Toolkit::DataGrid *gridList() { return m_list.grid(); }
    Engine::Query &qrySelector() { return m_query; }

    void Execute();
    void LoadPositionEducation(qint64 positionCode);
    void LoadPositionSkills(qint64 positionCode);
    void LoadPositionStaff(qint64 positionCode);
    void LoadOtherPositions(qint64 positionCode);
    void SetSelected(qint64 itemCode, bool tick);
    void GridSelect(bool tick);
    // Ticks exactly the mandatory items, or exactly the active staff.
    void SelectMandatory();
    void SelectActive();
    // Ticks exactly the rows selected in another grid (by its Code); a missing grid ticks nothing.
    void SelectFromGrid(Toolkit::DataGrid *grid);

    void FillSelector(Engine::DataSet &source, const QString &codeField, const QString &descriptionField);

private:
    void load(const char *sql, qint64 positionCode);
    void tickByFlag(const QString &flagField);

    Engine::Query m_query;
    SelectionList m_list;
};
