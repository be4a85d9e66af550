#pragma once

#include "SelectionList.h"

#include <QStringList>

class QWidget;
class WizardNavigator;
namespace Engine {
class Query;
}
namespace Toolkit {
class DataGrid;
}

// The employee selector: every employee, three a row with a tick each, starting from the
// employees highlighted in a record window's list; never shown: a wizard page borrows its grid.
// The ticked employees can be written to the memory table Emp that the education wizards join.
class TFEmployeeSelector
{
public:
    // wizard: the run whose later pages a changed tick resets and whose Next a tick column
    // click shows; none outside a wizard.
    explicit TFEmployeeSelector(WizardNavigator *wizard = nullptr);

    SelectionList &list() { return m_list; }
    Engine::MemTable &memStaffSelector() { return m_list.table(); }
    Toolkit::DataGrid *gridEmployeeList() { return m_list.grid(); }

    // The grid takes the main window's drawing and count handlers.
    void Execute();
    // Lists every employee by full name through the query, ticks those the source grid gives by
    // mode, and places the grid on the page.
    void RetrieveSelectedStaff(const QString &mode, Toolkit::DataGrid *sourceGrid, QWidget *page, Engine::Query &query);
    // "S": the source grid's current row; "M": its selected rows in picking order, else the
    // current row. A missing grid or any other mode ticks nothing.
    void SetSelection(const QString &mode, Toolkit::DataGrid *sourceGrid);
    void FindEmployeeByCode(qint64 staffCode, bool tick);
    void GridSelect(bool tick);
    // Ticks every employee not terminated; the terminated keep their ticks.
    void SelectActive();
    void BuildEmpList(QStringList &codes);
    // The ticked staff codes, as the wizards' work takes them.
    QList<qint64> tickedStaff();
    // Drops and makes the memory table Emp and writes the ticked staff codes into it, many a
    // statement.
    void FillMemoryEmp(Engine::Query &query);

    static inline const QString StaffSql =
        QStringLiteral("select code, fullname, TerminateFlag from staff order by fullname");

private:
    WizardNavigator *m_wizard;
    SelectionList m_list;
};

// The key field ("Code") of a grid's rows: with selected those selected, in picking order; with
// currentWhenNone the current row's when there are none. Nothing for a missing or empty grid.
QList<qint64> gridKeys(Toolkit::DataGrid *grid, bool selected, bool currentWhenNone);
