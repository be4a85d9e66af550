#pragma once

#include <QDialog>
#include <QSet>
#include <functional>
#include <memory>

class QToolButton;
class QMenu;
class TPaylinkTables;
class TfrmMapping;
class TfrmNewTemplate;
class TfrmScript;
namespace Engine {
class MemTable;
}
namespace MapFields {
class TTemplate;
}
namespace Toolkit {
class DataGrid;
class DataSource;
}

// "Templates": every rule of one template grouped by dataset. Rules are switched on and off,
// flagged for the lists, opened in the rule editor, added and deleted, and one field chosen as
// the primary sort order of lists. Each change saves the template.
class TfrmTemplates : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTemplates(TPaylinkTables &module, QWidget *parent = nullptr);
    ~TfrmTemplates() override;

    // With an empty id the new-template dialog runs first (cancelled: nothing is shown). The
    // template is loaded, the list filled and the window shown modally.
    void Execute(const QString &templateId);
    // Execute without showing; false when there is no template to show.
    bool Prepare(const QString &templateId);

    // How the other windows are run (tests answer them); each gives the modal result.
    std::function<int(TfrmMapping &)> runMapping;
    std::function<int(TfrmNewTemplate &)> runNewTemplate;
    std::function<int(TfrmScript &)> runScript;

    void FillList();
    void SetAdvanced(bool on);
    void EditClick();
    void AddClick();
    void DeleteClick();
    void ChooseSortClick();
    // "Before Import" or "After Import" (or the table script, which has no entry).
    enum class GlobalScript { TableStructure, BeforeImport, AfterImport, ImportTable };
    void GlobalScriptClick(GlobalScript which);
    // The grid's after-edit: the rows changed since written go to the template, which is saved.
    void AfterEdit();

    MapFields::TTemplate &Template() const { return *m_template; }
    Engine::MemTable &TmemTemplate() const { return *m_rows; }
    Toolkit::DataGrid *dbgTemplate = nullptr;
    QToolButton *btnAdvanced = nullptr, *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr,
                *btnGlobalScripts = nullptr, *btnChooseSort = nullptr, *btnExit = nullptr;

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void updateButtons();
    void applyRow(const QVariant &id);
    int templateIndexOfRow() const;
    bool rowIsSorted(int row) const;

    TPaylinkTables &m_module;
    std::unique_ptr<MapFields::TTemplate> m_template;
    std::unique_ptr<Engine::MemTable> m_rows;
    Toolkit::DataSource *m_source = nullptr;
    QSet<int> m_changedRows; // Ids of rows edited and not yet written
    bool m_filling = false;
    bool m_prepared = false;
    mutable int m_sortedColumn = -1; // of the "Sorted" field in the grid, found once
};
