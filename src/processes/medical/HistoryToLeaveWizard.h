#pragma once

#include "HistoryMove.h"
#include "processes/wizard/PagedWizardType.h"

#include "engine/MemTable.h"

#include <functional>
#include <memory>
#include <optional>

class QDateEdit;
class QPushButton;
class QRadioButton;
class QWidget;
namespace Toolkit {
class DataGrid;
}

// Where the move reads and writes; missing outside the program.
struct HistoryToLeaveSources
{
    Engine::DataSet *medicalTypes = nullptr; // the medical history type list
    std::optional<HistoryMove::Cursors> cursors;
    QList<Engine::DataSet *> refreshAfter; // the leave, incident action and medical history work tables
};

// The work form of the move: the type list, the types to map and the leave types, their grids
// and the mapping panel the wizard's steps 1 and 2 borrow.
class TFHistToLeaveHist
{
public:
    TFHistToLeaveHist();
    ~TFHistToLeaveHist();

    static inline const QString AddHint = QStringLiteral("Add|Add new entry to database");
    static inline const QString DeleteHint = QStringLiteral("Delete|Deletes current record");

    Engine::MemTable &memMedHistItems() { return m_types; }
    Engine::MemTable &memItemsToMap() { return m_toMap; }
    Engine::MemTable &memMapping() { return m_mapping; }

    // Opens the list of types to map when this is not the run's first entry.
    void Execute(bool firstEntry);
    void FillMedHistItems(Engine::DataSet &medicalTypes, bool tick);
    void GridSelect(bool tick);
    void AddItemsToMap();
    void FillLveHistItems(Engine::DataSet &leaveTypes);
    HistoryMove::Result CommitToActiveData(const HistoryMove::Cursors &cursors, const QDate &ignoreBefore,
                                           const QDate &payrolledOn);

    void btnOffClick();
    void btnOnClick();
    void btnAddClick();
    void btnDeleteClick();
    void gridMappedItemsClick();
    // Leaving the leave type grid posts a name being typed.
    void gridMappedItemsExit();

    Toolkit::DataGrid *gridMedHistItems();
    QWidget *Panel1();
    Toolkit::DataGrid *gridItemsToMap() { return Panel1(), m_toMapGrid; }
    Toolkit::DataGrid *gridMappedItems() { return Panel1(), m_mappingGrid; }
    QPushButton *btnOff() { return Panel1(), m_off; }
    QPushButton *btnOn() { return Panel1(), m_on; }
    QPushButton *btnAdd() { return Panel1(), m_add; }
    QPushButton *btnDelete() { return Panel1(), m_delete; }

private:
    // The leave type grid and the map and remove buttons shown while there are leave types.
    void showLeaveTypes();

    Engine::MemTable m_types, m_toMap, m_mapping;
    Toolkit::DataGrid *m_typeGrid = nullptr;
    QWidget *m_panel = nullptr;
    Toolkit::DataGrid *m_toMapGrid = nullptr, *m_mappingGrid = nullptr;
    QPushButton *m_off = nullptr, *m_on = nullptr, *m_add = nullptr, *m_delete = nullptr;
};

// Wizard type 4, "Move Medical History Items to Leave History": the types, their mapping to leave
// types, the options and the move.
class HistoryToLeaveWizard : public PagedWizardType
{
public:
    using SourcesProvider = std::function<HistoryToLeaveSources()>;
    // sources: asked each time data is needed; the program's custom modules by default.
    explicit HistoryToLeaveWizard(SourcesProvider sources = {});
    ~HistoryToLeaveWizard() override;

    static inline const QString NoItemText = QStringLiteral("At least one item must be selected");
    static inline const QString LossText =
        QStringLiteral("Details in Company , Attended? and Followup Date will be lost\r\nReason && Notes will be Merged");
    static inline const QString LossQuestion = QStringLiteral("Do you still wish to continue?");
    static inline const QString UnmappedText = QStringLiteral(
        "There are still some history items to be mapped\r\nPlease map all items before proceeeding");

    int pageCount() const override { return 4; }
    bool pageText(int page, PageText &text) const override;
    void Initialise(WizardNavigator &wizard) override;
    void PreparePage(WizardNavigator &wizard, int page) override;
    bool AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message) override;
    int processPage() const override { return 4; }
    bool ProcessChoice(WizardNavigator &wizard) override;
    void Close(WizardNavigator &wizard) override;

    TFHistToLeaveHist *workForm() const { return m_form.get(); }
    QRadioButton *rbAll() const { return m_all; }
    QRadioButton *rbNone() const { return m_none; }
    QDateEdit *dtIgnoreBefore() const { return m_ignoreBefore; }
    QDateEdit *dtPayrolledOn() const { return m_payrolledOn; }

private:
    void buildPages() override;
    HistoryToLeaveSources sources() const;

    SourcesProvider m_sources;
    std::unique_ptr<TFHistToLeaveHist> m_form;
    QRadioButton *m_all = nullptr, *m_none = nullptr;
    QDateEdit *m_ignoreBefore = nullptr, *m_payrolledOn = nullptr;
};
