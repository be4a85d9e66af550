#pragma once

#include "TFLeaveExporter.h"

#include "processes/wizard/WizardType.h"

#include <QList>

#include <functional>
#include <memory>

class QWidget;
namespace Engine {
class Database;
class DataSet;
class Table;
}

// Where the leave wizards read and write; any may be missing outside the program.
struct LeaveSources
{
    Engine::DataSet *staffWork = nullptr;  // names and payroll keys
    Engine::DataSet *leaveTypes = nullptr; // code list 365
    Engine::DataSet *units = nullptr;      // code list 352
    Engine::Database *database = nullptr;  // the custom database
    Engine::Table *leave = nullptr;        // the leave work cursor
    Engine::Table *leaveExport = nullptr;  // the batches
    Engine::Table *checkKey = nullptr;
    Engine::DataSet *counters = nullptr;
    Engine::DataSet *shownLeave = nullptr; // the record window's leave, refreshed after a commit

    // The program's custom modules.
    static LeaveSources program();
};

// What the two leave wizards share: where they read and write, their pages, the leave-items
// form and the clean-up when the shell closes.
class LeaveWizard : public WizardType
{
public:
    using SourcesProvider = std::function<LeaveSources()>;
    // sources: asked each time data is needed; the program's custom modules by default.
    explicit LeaveWizard(SourcesProvider sources);
    ~LeaveWizard() override;

    QWidget *page(int page) override;
    bool pageText(int page, PageText &text) const override;
    void Initialise(WizardNavigator &wizard) override;
    void Close(WizardNavigator &wizard) override;

    TFLeaveExporter *leaveExporter() const { return m_form.get(); }

protected:
    // The type's steps' titles and descriptions, one a page.
    virtual QList<PageText> pageTexts() const = 0;
    // Makes the pages' controls once, after makePages.
    virtual void buildPages() = 0;
    // The empty pages, named prefix + number, each with a column layout; false when made already.
    bool makePages(const QString &prefix);
    LeaveSources sources() const;
    // "Confirmation!": Yes lets the changes be written.
    static bool confirmed();
    // After a commit: the record window's leave reread and, opened from it, its marks redrawn.
    static void showCommitted(const WizardNavigator &wizard, const LeaveSources &data);

    SourcesProvider m_sources;
    WizardNavigator *m_wizard = nullptr;
    std::unique_ptr<TFLeaveExporter> m_form;
    QList<QWidget *> m_pages;
};
