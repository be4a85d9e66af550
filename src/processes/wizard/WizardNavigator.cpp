/*
 * Runs a wizard without touching its widgets: it keeps the current type, active page, visited
 * marks and button states, and calls changed after altering them. Execute or chooseLine leads to
 * Initialise, which sets the type up and prepares page 1; Next, Previous and JumpToPage then move
 * the active index and end in PreparePage. PreparePage counts pages from 1, while the active index
 * and AllowTabChange count from 0. CloseWizard ends the run while the types are still alive.
 */
#include "WizardNavigator.h"

#include "WizardCatalogue.h"
#include "WizardType.h"
#include "processes/selectors/TFEmployeeSelector.h"

#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Progress.h"
#include "platform/AppState.h"

WizardNavigator::WizardNavigator(Engine::Query *work)
    : m_work(work)
{
}

// Defined here because the header only forward-declares the classes its unique_ptr members delete.
WizardNavigator::~WizardNavigator() = default;

void WizardNavigator::notify()
{
    if (changed)
        changed();
}

int WizardNavigator::pageCount() const
{
    return m_current ? m_current->pageCount() : 0;
}

void WizardNavigator::Execute(int type, const QString &data, bool fromMain, const QString &action)
{
    // Set before Initialise, so that a type clearing the flag during its own set-up is not
    // overruled.
    m_showWizard = true;
    m_globals.WizardChoiceTypes.fill(0);
    m_choiceLines = {PromptLine};
    AddWizardChoices();
    m_choiceIndex = ChoiceIndexOfType(type);
    m_keptFromMain = fromMain;
    if (!Initialise(type, data, fromMain, action))
        m_showWizard = false;
    notify();
}

void WizardNavigator::AddWizardChoices()
{
    int count = 0;
    for (int type = 1; type <= WizardCatalogue::TypeCount; ++type)
        if (WizardCatalogue::offered(type))
            AddWzdItem(type, QLatin1String(WizardCatalogue::entry(type)->choiceLine), count);
}

void WizardNavigator::AddWzdItem(int type, const QString &caption, int &count)
{
    m_choiceLines << caption;
    ++count;
    if (count < int(m_globals.WizardChoiceTypes.size()))
        m_globals.WizardChoiceTypes[size_t(count)] = quint8(type);
}

int WizardNavigator::ChoiceIndexOfType(int type) const
{
    if (type == 0)
        return 0;
    for (size_t line = 1; line < m_globals.WizardChoiceTypes.size() && m_globals.WizardChoiceTypes[line] != 0; ++line)
        if (m_globals.WizardChoiceTypes[line] == type)
            return int(line);
    return 0;
}

void WizardNavigator::chooseLine(int line)
{
    const int type = line > 0 && line < int(m_globals.WizardChoiceTypes.size()) ? m_globals.WizardChoiceTypes[size_t(line)] : 0;
    m_choiceIndex = type ? line : 0;
    Initialise(type, QString(), m_keptFromMain, QString());
    notify();
}

bool WizardNavigator::Initialise(int type, const QString &data, bool fromMain, const QString &action)
{
    // Only the first set-up saves the record kind, so CloseWizard restores the value from before
    // the whole run, however many wizards were chosen in between.
    if (m_firstSetUp) {
        m_savedKind = AppState::instance().currentRecordKind;
        m_firstSetUp = false;
    }
    m_resetNextPage = true;
    m_current = nullptr; // the page control goes back to the holder

    const WizardCatalogue::TypeEntry *entry = WizardCatalogue::entry(type);
    bool refused = false;
    if (entry && !WizardCatalogue::offered(type)) {
        // A record window may ask for a wizard the user cannot run: say so and set up none.
        TovrinCommon::DialogErrorMessage(QStringLiteral("You may not run the wizard \"%1\"")
                                             .arg(QLatin1String(entry->title)));
        refused = true;
        entry = nullptr;
    }
    if (!entry)
        type = 0;

    m_globals.WizardType = type;
    m_globals.WizardData = data;
    m_globals.WizardFromMain = fromMain;
    m_globals.WizardProcessNumber = 0;
    m_globals.WizardFirstEntry = true;
    m_globals.WizardLeaveUnitIndex = 0;

    if (entry) {
        m_title = QLatin1String(entry->title);
        if (entry->keepsData)
            m_dataCode = data;
        if (entry->keepsAction)
            m_globals.WizardAction = action;
        m_resetNextPage = entry->resetNextPage;
        // A type object is made on first use and kept until the navigator goes, so choosing it
        // again runs Initialise on the same object.
        std::unique_ptr<WizardType> &made = m_types[type];
        if (!made)
            made = WizardCatalogue::create(type);
        m_current = made.get();
        m_current->Initialise(*this);
    }
    m_visited = QList<int>(pageCount(), 0);
    m_activeIndex = 0;
    PreparePage(1);
    notify();
    return !refused;
}

void WizardNavigator::PreparePage(int page)
{
    const WizardCatalogue::TypeEntry *entry = WizardCatalogue::entry(type());
    if (entry && entry->reenablesProcess)
        m_processEnabled = true;
    AssignPageDescriptions(page);
    if (!m_current || page < 0) {
        m_previousVisible = m_nextVisible = false;
        notify();
        return;
    }
    m_current->PreparePage(*this, page);
    if (m_activeIndex < m_visited.size())
        m_visited[m_activeIndex] = 1;
    if (m_resetNextPage && m_activeIndex + 1 < m_visited.size())
        m_visited[m_activeIndex + 1] = 0;
    if (m_dataCode != QLatin1String("Q") && page >= 1 && page <= pageCount())
        m_activeIndex = page - 1;
    // Computed after the type's own PreparePage, so values set there through setPreviousVisible or
    // setNextVisible are replaced. For type 3 with four pages, page 4 has index 3 = 4 - 1 and
    // Previous stays hidden. The entry is not null here, because m_current is set only along with
    // one.
    m_previousVisible = page > 1 && !(entry->lastPageHidesPrevious && m_activeIndex == pageCount() - 1);
    m_nextVisible = pageCount() > page && !m_current->keepsNextHidden(page);
    notify();
}

void WizardNavigator::AssignPageDescriptions(int page)
{
    if (!m_current || page < 0) {
        m_title = NoWizardTitle;
        m_pageTitle.clear();
        m_pageDescription.clear();
        return;
    }
    WizardType::PageText text;
    const bool known = m_current->pageText(page, text);
    // A page without a text still gets its step number, as in "Step 2: ", while the previous
    // description stays.
    m_pageTitle = QStringLiteral("Step ") + QString::number(page) + QStringLiteral(": ") + (known ? text.title : QString());
    if (known)
        m_pageDescription = text.description;
}

bool WizardNavigator::AllowTabChange(int index)
{
    // Asking for a page the type does not have is refused without a word; the index just past
    // the last page stands for "every page complete" (the jump to a processed batch).
    if (!m_current || index < 0 || index > pageCount())
        return false;
    QString message;
    const bool allowed = m_current->AllowTabChangeCustom(*this, index, message);
    if (!allowed && !message.isEmpty())
        TovrinCommon::DialogErrorMessage(message);
    return allowed;
}

void WizardNavigator::Next()
{
    const int i = m_activeIndex;
    // The page count is checked here too, because AllowTabChange accepts the index just past the
    // last page.
    if (i + 1 >= pageCount() || !AllowTabChange(i + 1))
        return;
    m_activeIndex = i + 1;
    PreparePage(i + 2);
}

void WizardNavigator::Previous()
{
    if (!m_current)
        return;
    const int i = m_activeIndex;
    const WizardCatalogue::TypeEntry *entry = WizardCatalogue::entry(type());
    if ((i == 1 && entry->previousFromSecondFree) || m_dataCode == QLatin1String("Q"))
        m_activeIndex = 0;
    else if (i >= 1 && AllowTabChange(i - 1))
        m_activeIndex = i - 1;
    // When the rule refuses, the index is unchanged and the same page is prepared again.
    PreparePage(m_activeIndex + 1);
}

bool WizardNavigator::Exit()
{
    // The question needs Previous shown and Next hidden, as on the last of several pages. On a
    // first page, or after JumpToPage has hidden Previous, none is asked.
    if (!m_previousVisible || m_nextVisible)
        return true;
    QVariant unused;
    return TovrinCommon::DisplayDialog(0, QString(), ExitQuestion, QString(), QString(), false, unused)
        != int(DialogResult::No);
}

void WizardNavigator::ProcessChoice()
{
    if (!m_current || !m_processEnabled || m_current->processPage() != m_activeIndex + 1)
        return;
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Processing"), true);
    bool wrote = false;
    try {
        wrote = m_current->ProcessChoice(*this);
    } catch (...) {
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
        notify();
        throw;
    }
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
    // Only a run that wrote spends the button: after No or an error it may be run again.
    if (wrote)
        m_processEnabled = false;
    notify();
}

void WizardNavigator::ResetLaterWizardPages()
{
    // With five pages and active index 1, this clears indexes 2 to 4, the marks of pages 3 to 5.
    for (int i = m_activeIndex + 1; i < m_visited.size(); ++i)
        m_visited[i] = 0;
}

bool WizardNavigator::JumpToPage(int page)
{
    // From page 1 the sum is the index just past the wanted page: for page 3 of 3 it is 0 + 3 = 3,
    // which stands for every page complete.
    if (!AllowTabChange(m_activeIndex + page) || page < 1 || page > pageCount())
        return false;
    m_activeIndex = page - 1;
    PreparePage(page);
    // Must follow PreparePage, which would show Previous again.
    m_previousVisible = false;
    m_current->LoadProcessNumbers(*this);
    notify();
    return true;
}

void WizardNavigator::setPreviousVisible(bool on)
{
    m_previousVisible = on;
    notify();
}

void WizardNavigator::setNextVisible(bool on)
{
    m_nextVisible = on;
    notify();
}

TFEmployeeSelector &WizardNavigator::employeeSelector()
{
    // The first call after each set-up replaces the selector, so a reference kept from an earlier
    // set-up is dangling.
    if (m_globals.WizardFirstEntry || !m_employeeSelector) {
        m_employeeSelector = std::make_unique<TFEmployeeSelector>(this);
        m_globals.WizardFirstEntry = false;
    }
    return *m_employeeSelector;
}

void WizardNavigator::CloseWizard()
{
    // Clearing m_current before notifying lets the shell detach the pages while the types still
    // exist.
    m_current = nullptr;
    notify(); // the shell gives the pages back
    if (m_work) {
        m_work->setFiltered(false);
        m_work->setFilter(QString());
        m_work->close();
        m_work->setSql(QString());
    }
    // The selector goes before the types' Close, where existingEmployeeSelector() therefore
    // returns nullptr.
    m_employeeSelector.reset();
    for (auto &[number, made] : m_types)
        if (made)
            made->Close(*this);
    AppState::instance().currentRecordKind = m_savedKind;
}
