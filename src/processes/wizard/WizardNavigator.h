#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>

namespace Engine {
class Query;
}
class TFEmployeeSelector;
class WizardType;

// The wizard shell's rules without its widgets: the choice list of the wizards the user may run,
// setting a type up, preparing pages, the page-entry rule behind Next and Previous, visited marks,
// the Exit question, the Process handler and the clean-up. The shell shows this state and calls
// these operations; the tests drive them alone.
class WizardNavigator
{
public:
    static inline const QString PromptLine = QStringLiteral("...Please select a wizard");
    static inline const QString NoWizardTitle = QStringLiteral("Wizards help you perform tasks");
    static inline const QString ExitQuestion = QStringLiteral("You have not processed. Do you still wish to exit?");

    // The run's globals: set again by each set-up.
    struct Globals
    {
        int WizardType = 0;
        QString WizardData;
        bool WizardFromMain = false;
        QString WizardAction;
        bool WizardFirstEntry = false;
        int WizardProcessNumber = 0;
        int WizardLeaveUnitIndex = 0;
        std::array<quint8, 100> WizardChoiceTypes{};
    };

    // work: the custom data module's work query, reset when the shell closes (none in tests).
    explicit WizardNavigator(Engine::Query *work = nullptr);
    ~WizardNavigator();
    WizardNavigator(const WizardNavigator &) = delete;
    WizardNavigator &operator=(const WizardNavigator &) = delete;

    // Told after every change the shell shows (type, page, buttons, texts).
    std::function<void()> changed;

    // ---- The shell's operations ----
    // Fills the choice list, selects the type in it and sets it up. A type the user is not
    // offered is refused, naming it, and clears ShowWizard; a type above 9 sets up type 0.
    void Execute(int type, const QString &data, bool fromMain, const QString &action);
    // The choice list closed up on a line (0 the prompt line).
    void chooseLine(int line);
    // Sets a type up; false when it was refused (type 0 then set up).
    bool Initialise(int type, const QString &data, bool fromMain, const QString &action);
    void PreparePage(int page);
    // The page-entry rule for a 0-based index; a refusal's message is shown.
    bool AllowTabChange(int index);
    void Next();
    void Previous();
    // True when the shell may close (after the question on an unprocessed last page).
    bool Exit();
    // The Process button of the active page.
    void ProcessChoice();
    void ResetLaterWizardPages();
    // A record window reopens a processed batch: enters page `page` when the rule allows it,
    // hides Previous and loads the batches. False (nothing shown) when refused.
    bool JumpToPage(int page);
    // The shell closes: the types' clean-up, the work query reset, the record kind back.
    void CloseWizard();

    // ---- For the types ----
    Globals &globals() { return m_globals; }
    const Globals &globals() const { return m_globals; }
    const QString &DataCode() const { return m_dataCode; }
    bool showWizard() const { return m_showWizard; }
    void setShowWizard(bool on) { m_showWizard = on; }
    // The visited mark (Tag) of a 1-based page.
    int visited(int page) const { return m_visited.value(page - 1); }
    void setPreviousVisible(bool on);
    void setNextVisible(bool on);
    // The employee selector of the run: made anew on the first entry of a set-up.
    TFEmployeeSelector &employeeSelector();
    TFEmployeeSelector *existingEmployeeSelector() const { return m_employeeSelector.get(); }
    Engine::Query *work() const { return m_work; }

    // ---- What the shell shows ----
    const QStringList &choiceLines() const { return m_choiceLines; }
    int choiceIndex() const { return m_choiceIndex; }
    int ChoiceIndexOfType(int type) const;
    int type() const { return m_globals.WizardType; }
    WizardType *currentType() const { return m_current; }
    int pageCount() const;
    int activeIndex() const { return m_activeIndex; }
    bool previousVisible() const { return m_previousVisible; }
    bool nextVisible() const { return m_nextVisible; }
    bool processEnabled() const { return m_processEnabled; }
    const QString &title() const { return m_title; }
    const QString &pageTitle() const { return m_pageTitle; }
    const QString &pageDescription() const { return m_pageDescription; }
    int savedKind() const { return m_savedKind; }

private:
    void AddWizardChoices();
    void AddWzdItem(int type, const QString &caption, int &count);
    void AssignPageDescriptions(int page);
    void notify();

    Globals m_globals;
    Engine::Query *m_work;
    std::map<int, std::unique_ptr<WizardType>> m_types; // the page holder's types, by number
    WizardType *m_current = nullptr;
    std::unique_ptr<TFEmployeeSelector> m_employeeSelector;
    QStringList m_choiceLines;
    int m_choiceIndex = 0;
    bool m_keptFromMain = false;
    bool m_showWizard = false;
    bool m_firstSetUp = true;
    int m_savedKind = 0;
    bool m_resetNextPage = true;
    QString m_dataCode;
    QList<int> m_visited;
    int m_activeIndex = 0;
    bool m_previousVisible = false;
    bool m_nextVisible = false;
    bool m_processEnabled = true;
    QString m_title = NoWizardTitle;
    QString m_pageTitle;
    QString m_pageDescription;
    int m_notifyHeld = 0;
};
