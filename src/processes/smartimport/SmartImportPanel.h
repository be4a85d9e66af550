#pragma once

#include "SmartImportRun.h"

#include <QSet>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TCommonTables;
class TCustomTables;

namespace Engine {
class MemTable;
}
namespace Toolkit {
class DataGrid;
class DataSource;
}

// The smart import panel: the user picks an import definition, a file and a registered company,
// views the file's rows in the grid, selects those to import (and may correct values), and
// Process creates or updates the employees.
class SmartImportPanel : public QWidget
{
public:
    SmartImportPanel(TCustomTables &custom, TCommonTables &common, QWidget *parent = nullptr);
    ~SmartImportPanel() override;

    // Process 6 chosen: the first definition and company, the definition's file, no grid.
    void prepare();
    // iconViewClick: reads the file into a new work table; false when no rows were read.
    bool viewImport();
    // The Process button: the selected rows, when a file has been read; the run's report.
    SmartImportRun::Report process();
    bool canProcess() const;

    Engine::MemTable *workTable() const { return m_work.get(); }
    Toolkit::DataGrid *grid() const { return dxDBGrid3; }
    qint64 smartImportCompany() const { return m_smartImportCompany; }

private:
    void build();
    bool readFile();
    void definitionChosen();
    void openDefinitionDialog();
    void browse();
    void selectAll(bool all);
    void updateCount();
    Engine::DataSet &definitions() const;

    TCustomTables &m_custom;
    TCommonTables &m_common;
    std::unique_ptr<Engine::MemTable> m_work;
    std::unique_ptr<Toolkit::DataSource> m_source;
    qint64 m_smartImportCompany = -1;
    QSet<int> m_failedRows;

    QToolButton *iconDefinition = nullptr;
    QComboBox *wwDBLookupCombo3 = nullptr;
    QLineEdit *FilenameEdit1 = nullptr;
    QComboBox *wwDBLookupCombo4 = nullptr;
    QToolButton *iconView = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QLabel *lblCount3 = nullptr;
    Toolkit::DataGrid *dxDBGrid3 = nullptr;
};
