#pragma once

#include <QDialog>

class TPaylinkTables;
namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataGrid;
class DataSource;
}

// "Automatic Process Options": which import datasets of a company are processed automatically,
// over the payroll-link module's PLAutoDataset rows as its caller filtered them.
class TFAutoDataset : public QDialog
{
    Q_OBJECT

public:
    TFAutoDataset(TPaylinkTables &module, QWidget *parent = nullptr);

    // The company's rows shown modally (`show` runs the window; tests answer it), then the
    // company's PLSetting.Auto set to whether any row is ticked and the filter removed.
    static bool ExecuteForCompany(TPaylinkTables &module, const QString &companyCode, QWidget *parent,
                                  const std::function<void(TFAutoDataset &)> &show = {});

    Toolkit::DataGrid *dbgAutoDataset = nullptr;

protected:
    void done(int result) override;

private:
    Engine::DataSet &m_rows;
    Toolkit::DataSource *m_source;
};
