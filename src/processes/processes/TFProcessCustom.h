#pragma once

#include "InvalidLinksPanel.h"
#include "PayrollDatasets.h"
#include "PayrollImportPanel.h"
#include "ProcessSelection.h"
#include "ProcessSources.h"

#include "engine/MemTable.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QTreeWidgetItem;
namespace Toolkit {
class DataGrid;
}

// The panel holder of the Processes screen: it is never shown, owns the panel of every process
// family (the window borrows them), the selection of the current process and the routine each
// process runs. One instance lives while the window is open.
class TFProcessCustom : public QObject
{
    Q_OBJECT
public:
    using Routine = std::function<void()>;

    explicit TFProcessCustom(QObject *parent = nullptr);
    ~TFProcessCustom() override;

    // The rights names of the six processes, appended in the table's order; needs no screen.
    static void SecurityAdd(QStringList &list);

    // Adds the six process nodes under the root and lends the panels to the window's area.
    void ProcessOptions(QTreeWidgetItem *root, QWidget *pnlProcess);
    // The node with the number was chosen (the root is 0); false when refused.
    bool chooseNode(int number);
    void ProcessTreeViewChange();
    void ProcessTreeViewChanging();
    void RunProcess();
    // The "Mismatches" column of the grid takes the width the other visible columns leave.
    static void SetMismatchesColumn(Toolkit::DataGrid &grid);
    // Writes "AutoProcess" and puts the panels away; the window calls it when it closes.
    void FormClose();

    int CurrentProcess() const { return m_selection.current(); }
    ProcessSelection &selection() { return m_selection; }
    // What the Process button runs for a process; the program's routines by default.
    void setRoutine(int number, Routine routine);
    // The databases the processes use; the program's sessions by default.
    void setSources(const ProcessSources &sources);
    const ProcessSources &sources() const { return m_sources; }

    // Process 1: the selected rows of the shown payroll data set, or every auto data set.
    void ImportPayrollRows();
    // Process 4: the trees' levels and every description copied from them.
    void SynchronizeLocationDescriptions();

    QWidget *grpProcessStandard() const { return m_standard; }
    PayrollImportPanel *grpProcess1() const { return m_process1; }
    InvalidLinksPanel *grpProcess2() const { return m_process2; }
    QWidget *grpProcess4() const { return m_process4; }
    QCheckBox *chkAuto() const;
    Engine::MemTable &tblLog() { return m_log; }

private:
    QWidget *panelOf(int number) const;
    void buildStandardPanel();
    void buildSmartImportPanel();
    void showStandard(int number);
    void installDefaultRoutines();
    QList<PayrollDatasets::Row> companyDatasets() const;

    ProcessSelection m_selection;
    QPointer<QWidget> m_store; // the panels' owner while none is lent
    QPointer<QWidget> m_standard;
    QPointer<PayrollImportPanel> m_process1;
    QPointer<InvalidLinksPanel> m_process2;
    QPointer<QWidget> m_process4;
    QLabel *m_heading = nullptr;
    QLabel *m_description = nullptr;
    ProcessSources m_sources;
    Engine::MemTable m_log; // tblLog
    std::array<Routine, 7> m_routines;
    bool m_closed = false;
};
