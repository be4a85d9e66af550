#pragma once

#include "EducationBulk.h"
#include "TFprocEducSkill.h"
#include "processes/wizard/PagedWizardType.h"

#include "engine/MemTable.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class EducationEmployeeStep;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
namespace Engine {
class Table;
}
namespace Toolkit {
class DataGrid;
class DataSource;
}

// Where the education wizards read and write; any may be missing outside the program.
struct EducationSources
{
    Engine::Database *database = nullptr;       // the custom database
    Engine::DataSet *education = nullptr;       // the staff education work cursor
    Engine::DataSet *staffWork = nullptr;       // names (Code, FullName)
    Engine::Table *checkKey = nullptr;
    Engine::DataSet *counters = nullptr;
    Engine::DataSet *shownEducation = nullptr;  // the record window's, refreshed after processing
    TFprocEducSkill::Lists lists;
};
using EducationSourcesProvider = std::function<EducationSources()>;
// The program's custom and common modules.
EducationSources programEducationSources();

// Wizard type 5, "Education Bulk Change": the mode, the entries or the fields and criteria,
// the employees, the review rows and the update.
class EducationBulkWizard : public PagedWizardType
{
public:
    explicit EducationBulkWizard(EducationSourcesProvider sources = {});
    ~EducationBulkWizard() override;

    int pageCount() const override { return 5; }
    bool pageText(int page, PageText &text) const override;
    void Initialise(WizardNavigator &wizard) override;
    void PreparePage(WizardNavigator &wizard, int page) override;
    bool AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message) override;
    int processPage() const override { return 5; }
    bool ProcessChoice(WizardNavigator &wizard) override;
    void Close(WizardNavigator &wizard) override;

    EducationBulk::Mode mode() const;
    Engine::MemTable &memEducation() { return m_entries; }
    TFprocEducSkill *reviewForm() const { return m_form.get(); }
    // The field choice state: entry 0 the entry values (Delete: the criteria), entry 1 the
    // criteria; empty until step 2 is first entered in Modify or Delete.
    const QStringList &fieldChoices() const { return m_choices; }
    const QString &allEntriesState() const { return m_allStates; }
    const QString &resultText() const { return m_result; }

    // The controls, for the tests.
    QCheckBox *chkAdd() const { return m_add; }
    QCheckBox *chkModify() const { return m_modify; }
    QCheckBox *chkDelete() const { return m_delete; }
    QCheckBox *chkNotPresent() const { return m_notPresent; }
    QPushButton *btnEntryAdd() const { return m_entryAdd; }
    QPushButton *btnEntryDelete() const { return m_entryDelete; }
    QPushButton *btnEntryValues() const { return m_entryValues; }
    QPushButton *btnCriteria() const { return m_criteria; }
    QListWidget *cblEducFields() const { return m_fields; }
    QCheckBox *chkAllEntries() const { return m_allEntries; }
    QWidget *entryPanel() const { return m_panel; }
    QWidget *entryControl(const QString &field) const;
    QLabel *lblInstruction() const { return m_instruction; }
    QLabel *lblHeading() const { return m_heading; }
    QLabel *lblTitle() const { return m_title; }
    Toolkit::DataGrid *entryGrid() const { return m_entryGrid; }
    EducationEmployeeStep *employeeStep() const { return m_employees.get(); }

private:
    void buildPages() override;
    void buildEntryPanel(QWidget *page);
    void modeClicked(QCheckBox *box);
    void prepareValues();
    void showView(bool criteria);
    void storeTicks(int entry);
    void tickFromFlags(const QString &flags);
    void fieldTicked(int item);
    void allEntriesClicked();
    bool postEntry();
    void addEntry();
    void deleteEntry();
    bool courseMissing();
    void prepareReview(WizardNavigator &wizard);
    int commit(const EducationSources &data);
    void resetLater();
    EducationSources sources() const;

    EducationSourcesProvider m_sources;
    WizardNavigator *m_wizard = nullptr;
    Engine::MemTable m_entries;
    std::unique_ptr<TFprocEducSkill> m_form;
    QStringList m_choices;
    QString m_allStates;
    QString m_result;
    bool m_showingView = false;
    QCheckBox *m_add = nullptr, *m_modify = nullptr, *m_delete = nullptr, *m_notPresent = nullptr;
    QLabel *m_heading = nullptr, *m_title = nullptr, *m_instruction = nullptr, *m_resultLabel = nullptr;
    Toolkit::DataGrid *m_entryGrid = nullptr;
    Toolkit::DataSource *m_entrySource = nullptr;
    QPushButton *m_entryAdd = nullptr, *m_entryDelete = nullptr;
    QPushButton *m_entryValues = nullptr, *m_criteria = nullptr;
    QListWidget *m_fields = nullptr;
    QCheckBox *m_allEntries = nullptr;
    QWidget *m_panel = nullptr;
    QList<QPair<QLabel *, QWidget *>> m_controls; // by choice
    std::unique_ptr<EducationEmployeeStep> m_employees;
};
