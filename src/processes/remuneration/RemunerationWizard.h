#pragma once

#include "RemunerationBulk.h"
#include "processes/wizard/PagedWizardType.h"

#include "engine/MemTable.h"

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
namespace Engine {
class Table;
}
namespace Toolkit {
class DataGrid;
}

// Where the remuneration wizard reads and writes; any may be missing outside the program.
struct RemunerationSources
{
    Engine::DataSet *components = nullptr; // the component code list
    Engine::DataSet *staffWork = nullptr;  // names, and the totals the rebuild writes
    Engine::DataSet *calc = nullptr;       // the remuneration cursor the totals are summed from
    Engine::Database *database = nullptr;  // the custom database
    Engine::Table *remuneration = nullptr;
    Engine::Table *checkKey = nullptr;
    Engine::DataSet *counters = nullptr;
    Engine::DataSet *shownStaff = nullptr; // the record window's staff, refreshed after processing
};

// The work form of the remuneration wizard: the component list and the result list, whose grids
// the wizard's steps 3 and 4 borrow.
class TFprocRemuneration
{
public:
    TFprocRemuneration();
    ~TFprocRemuneration();

    Engine::MemTable &memRemItemPick() { return m_items; }
    Engine::MemTable &memRemProcessed() { return m_processed; }
    Toolkit::DataGrid *gridRemItemPick();
    Toolkit::DataGrid *gridRemProcessed();

private:
    Engine::MemTable m_items;
    Engine::MemTable m_processed;
    Toolkit::DataGrid *m_itemGrid = nullptr;
    Toolkit::DataGrid *m_processedGrid = nullptr;
};

// Wizard type 7, "Remuneration Bulk Change": options, employees, components and their changes,
// the result rows to look over and edit, and the update.
class RemunerationWizard : public PagedWizardType
{
public:
    using SourcesProvider = std::function<RemunerationSources()>;
    // sources: asked each time data is needed; the program's custom modules by default.
    explicit RemunerationWizard(SourcesProvider sources = {});
    ~RemunerationWizard() override;

    static inline const QString WarningText = QStringLiteral("All Previous Modelling Entries will be Deleted.");
    static inline const QString NoEmployeeText = QStringLiteral("At least one employee must be selected to continue");
    static inline const QString NoItemText = QStringLiteral("At least one item must be selected");

    int pageCount() const override { return 5; }
    bool pageText(int page, PageText &text) const override;
    void Initialise(WizardNavigator &wizard) override;
    void PreparePage(WizardNavigator &wizard, int page) override;
    bool keepsNextHidden(int page) const override { return page == 4 && m_nothingToProcess; }
    bool AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message) override;
    int processPage() const override { return 5; }
    bool ProcessChoice(WizardNavigator &wizard) override;
    void Close(WizardNavigator &wizard) override;

    // Step 1's choices as the controls hold them.
    RemunerationBulk::Options options() const;
    TFprocRemuneration *workForm() const { return m_form.get(); }

    // The controls, for the tests.
    QRadioButton *rbLive() const { return m_live; }
    QRadioButton *rbModelling() const { return m_modelling; }
    QRadioButton *rbRemoveYes() const { return m_yes; }
    QRadioButton *rbRemoveNo() const { return m_no; }
    QLabel *lblModellingWarning() const { return m_warning; }
    QDateEdit *dtRemExpiry() const { return m_expiry; }
    QDateEdit *dtRemEffective() const { return m_effective; }
    QRadioButton *rbStaffAll() const { return m_staffAll; }
    QRadioButton *rbStaffNone() const { return m_staffNone; }
    QRadioButton *rbStaffGrid() const { return m_staffGrid; }
    QRadioButton *rbItemsAll() const { return m_itemsAll; }
    QRadioButton *rbItemsNone() const { return m_itemsNone; }

private:
    void buildPages() override;
    void showWarning();
    void staffChoice(QRadioButton *box);
    void prepareEmployees(WizardNavigator &wizard);
    void prepareComponents(WizardNavigator &wizard);
    void prepareResults(WizardNavigator &wizard);
    QList<qint64> tickedStaff(WizardNavigator &wizard) const;
    RemunerationSources sources() const;

    SourcesProvider m_sources;
    WizardNavigator *m_wizard = nullptr;
    std::unique_ptr<TFprocRemuneration> m_form;
    QRadioButton *m_live = nullptr, *m_modelling = nullptr, *m_yes = nullptr, *m_no = nullptr;
    QLabel *m_warning = nullptr;
    QDateEdit *m_expiry = nullptr, *m_effective = nullptr;
    QRadioButton *m_staffAll = nullptr, *m_staffNone = nullptr, *m_staffGrid = nullptr;
    QRadioButton *m_itemsAll = nullptr, *m_itemsNone = nullptr;
    bool m_nothingToProcess = false; // step 4 found no entries
};
