#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>

class QToolButton;
class TPaylinkTables;
class TtvnDBISAMTable;
namespace Toolkit {
class DataGrid;
class DataSource;
}

// "Link to Delphi Tables": which tables and queries of the program's data modules an import of
// one dataset writes into or only opens.
class TfrmDelphiTables : public QDialog
{
    Q_OBJECT

public:
    // The component names of each data module by unit ("CommonTables", "CustomTables",
    // "CustomTables1"): the tables and queries of the running modules.
    using ComponentLists = QHash<QString, QStringList>;
    static ComponentLists runningModuleLists();

    explicit TfrmDelphiTables(TPaylinkTables &module, QWidget *parent = nullptr,
                              ComponentLists lists = runningModuleLists());
    ~TfrmDelphiTables() override;

    // Opens the dataset's link rows; Execute also shows the window modally.
    void Prepare(const QString &templateId, const QString &datasetName);
    void Execute(const QString &templateId, const QString &datasetName);

    // The DelphiTable drop-down of a row's unit: the CustomTables, CustomTables1 or (anything
    // else) CommonTables list.
    QStringList TablesOfUnit(const QString &unit) const;

    void NewClick();
    void DeleteClick();
    TtvnDBISAMTable &Links() const { return *m_links; }

    Toolkit::DataGrid *dbgLinks = nullptr;
    QToolButton *btnNew = nullptr, *btnDelete = nullptr, *btnExit = nullptr;

protected:
    void done(int result) override;

private:
    ComponentLists m_lists;
    std::unique_ptr<TtvnDBISAMTable> m_links;
    Toolkit::DataSource *m_source = nullptr;
    QString m_templateId, m_datasetName;
};
