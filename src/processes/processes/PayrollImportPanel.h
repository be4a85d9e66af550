#pragma once

#include "PayrollDatasets.h"
#include "PayrollRows.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
namespace Engine {
class DataSet;
class MemTable;
}
namespace Toolkit {
class DataGrid;
class DataSource;
}

// Process 1's panel: the payroll data set chosen in the drop-down, its rows compared with the
// HR records in the grid, the display options and the run log of the automatic import.
class PayrollImportPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PayrollImportPanel(QWidget *parent = nullptr);

    // Shows the grid area when there are payroll data sets, else the red line; false without any.
    bool prepare(const QList<PayrollDatasets::Row> &datasets);
    const QList<PayrollDatasets::Row> &datasets() const { return m_datasets; }

    QCheckBox *chkAuto() const { return m_auto; }
    QComboBox *cboCompany() const { return m_company; }
    QToolButton *btnDatasetView() const { return m_view; }
    QToolButton *btnPrintDataset() const { return m_print; }
    QLabel *lblCount() const { return m_count; }
    QCheckBox *chkAddAll() const { return m_addAll; }
    QCheckBox *chkShowAll() const { return m_showAll; }
    QCheckBox *chkNewOnly() const { return m_newOnly; }
    QCheckBox *chkChangedOnly() const { return m_changedOnly; }
    QCheckBox *chkTerminated() const { return m_terminated; }
    Toolkit::DataGrid *dbgUnlinked() const { return m_grid; }
    QLabel *notLinkedLine() const { return m_notLinked; }

    // "Auto?" clicked: the rest of the top bar follows it.
    void chkAutoClick();
    // The drop-down closed on a data set: shown at once.
    void chooseDataset(int index);
    // Viewing: the comparison of the chosen data set in the grid, filtered by the options.
    void view();
    // A display option was clicked.
    void displayOptionClicked(QCheckBox *box);
    void addAll(bool checked);
    void updateCount();
    void print();
    // The log of an auto run in the grid, or the comparison again.
    void showLog(Engine::MemTable &log);

    const PayrollDatasets::Row *chosen() const;
    Engine::DataSet *comparison() const { return m_comparison; }
    const PayrollRows::DisplayOptions &options() const { return m_options; }

private:
    void rebuildColumns();
    void applyOptions();
    void showOptions();
    void enableDatasetControls(bool enabled);

    QCheckBox *checkBox(const char *name, const char *text, bool checked);
    QList<QWidget *> topBarControls() const;

    QList<PayrollDatasets::Row> m_datasets;
    PayrollRows::DisplayOptions m_options;
    Engine::DataSet *m_comparison = nullptr; // the payroll link's
    Toolkit::DataSource *m_source = nullptr;
    QWidget *m_gridArea = nullptr;
    QCheckBox *m_auto = nullptr;
    QComboBox *m_company = nullptr;
    QToolButton *m_view = nullptr;
    QToolButton *m_print = nullptr;
    QLabel *m_count = nullptr;
    QCheckBox *m_addAll = nullptr;
    QCheckBox *m_showAll = nullptr;
    QCheckBox *m_newOnly = nullptr;
    QCheckBox *m_changedOnly = nullptr;
    QCheckBox *m_terminated = nullptr;
    Toolkit::DataGrid *m_grid = nullptr;
    QLabel *m_notLinked = nullptr;
};
