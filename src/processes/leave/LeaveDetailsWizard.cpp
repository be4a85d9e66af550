/*
 * Drives the four wizard steps for deciding leave in bulk: window, employees, grid of marks,
 * update. PreparePage builds the widgets on first use and readies the step being shown,
 * AllowTabChangeCustom checks the input between steps, and ProcessChoice commits the grid after a
 * confirmation. The listing, the mark rules and the writing are left to the LeaveDetails
 * functions; here their messages and failures are turned into dialogs and notes. The form made for
 * step three holds the rows that the last step commits, so the grid must be prepared before
 * processing.
 */
#include "LeaveDetailsWizard.h"

#include "LeaveBatches.h"

#include "processes/pages/PageWidgets.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardNavigator.h"

#include "engine/Errors.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "toolkit/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace LeaveDetails;
using PageWidgets::failureText;
using PageWidgets::layoutOf;
using PageWidgets::pickedDate;

namespace {

// The grid's check columns by their Tag.
int tagOfField(const QString &field)
{
    // Field names are compared without regard to case; 0 stands for a column that is not one of
    // the four marks.
    for (int tag = LeaveMarks::ApprovedYesTag; tag <= LeaveMarks::TakenNoTag; ++tag)
        if (LeaveMarks::fieldOfTag(tag).compare(field, Qt::CaseInsensitive) == 0)
            return tag;
    return 0;
}

} // namespace

LeaveDetailsWizard::LeaveDetailsWizard(SourcesProvider sources) : LeaveWizard(std::move(sources)) {}

// The order of the texts is the order of the steps. Other methods address the pages by fixed
// numbers, so inserting a step means adjusting those as well.
QList<WizardType::PageText> LeaveDetailsWizard::pageTexts() const
{
    return {
        {QStringLiteral("Select options"),
         QStringLiteral("Select your criteria to display only the specific entries you require")},
        {QStringLiteral("Choose employees"),
         QStringLiteral("Select the employees for whom the Leave Details are to be attained for.")},
        {QStringLiteral("Make approval and confirmation changes"),
         QStringLiteral("Approve or reject leave items and confirm leave items that were taken")},
        {QStringLiteral("Update Now"),
         QStringLiteral("Press the Process button to commit changes made for leave approval and confirmation")},
    };
}

void LeaveDetailsWizard::buildPages()
{
    // Both processButton and PreparePage come through here, so the widgets are created only when
    // makePages reports that there are pages to fill.
    if (!makePages(QStringLiteral("tsWzdLeaveDetails_")))
        return;
    auto *grid = new QGridLayout;
    m_start = PageWidgets::datePicker("dtStartDate");
    m_end = PageWidgets::datePicker("dtEndDate");
    m_acceptYes = new QCheckBox(QStringLiteral("Yes"));
    m_acceptNo = new QCheckBox(QStringLiteral("No"));
    m_acceptYes->setObjectName(QStringLiteral("cbAcceptYes"));
    m_acceptNo->setObjectName(QStringLiteral("cbAcceptNo"));
    m_acceptNo->setChecked(true);
    // The clicked signal comes from the user and not from setChecked, so clearing the other box
    // does not set off its handler in turn.
    for (auto [box, other] : {std::pair{m_acceptYes, m_acceptNo}, std::pair{m_acceptNo, m_acceptYes}})
        QObject::connect(box, &QCheckBox::clicked, box, [this, other](bool on) {
            if (on)
                other->setChecked(false);
            // The choice decides which entries are listed, so later pages prepared under the old
            // one no longer hold. The pointer is null until the first PreparePage.
            if (m_wizard)
                m_wizard->ResetLaterWizardPages();
        });
    grid->addWidget(new QLabel(QStringLiteral("1. Select a period start date")), 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("(blank for all entries prior to period end date)")), 0, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("2. Select a period end date")), 1, 0);
    grid->addWidget(m_end, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("3. Include Accepted/Rejected and Confirmed Taken Items?")), 2, 0);
    grid->addWidget(m_acceptYes, 2, 1);
    grid->addWidget(m_acceptNo, 2, 2);
    layoutOf(m_pages.at(0))->addLayout(grid);
    layoutOf(m_pages.at(0))->addStretch();

    m_employees.build(m_pages.at(1));

    m_process = new QPushButton(QStringLiteral("Update Now"));
    m_process->setObjectName(QStringLiteral("btnUpdateLeaveApproveTaken"));
    m_process->setToolTip(QStringLiteral("Process|Begin the process"));
    m_note = new QLabel(ExitNote);
    m_note->setObjectName(QStringLiteral("lblLveDetailsNote"));
    layoutOf(m_pages.at(3))->addWidget(m_process);
    layoutOf(m_pages.at(3))->addWidget(m_note);
    layoutOf(m_pages.at(3))->addStretch();
}

QWidget *LeaveDetailsWizard::processButton()
{
    buildPages();
    return m_process;
}

LeaveDetails::Window LeaveDetailsWizard::window() const
{
    // Before the pages are built there are no pickers to read, and an empty window is returned.
    if (!m_start)
        return {};
    // Only the Yes box is read. Both boxes can be unticked, and that counts as No.
    return {pickedDate(m_start), pickedDate(m_end), m_acceptYes->isChecked()};
}

void LeaveDetailsWizard::PreparePage(WizardNavigator &wizard, int page)
{
    buildPages();
    m_wizard = &wizard;
    switch (page) {
    case 1:
        // The end date defaults to today on the first entry only; coming back to this step keeps
        // the date the user picked.
        if (wizard.globals().WizardFirstEntry) {
            m_end->setDate(Clock::today());
            m_note->setText(ExitNote);
        }
        // Undoes the disabling done by ProcessChoice after a successful run, so the wizard can be
        // used for another round.
        m_process->setEnabled(true);
        break;
    case 2:
        m_employees.prepare(wizard);
        break;
    case 3:
        prepareGrid(wizard);
        break;
    default:
        break;
    }
}

void LeaveDetailsWizard::prepareGrid(WizardNavigator &wizard)
{
    // A fresh form each time the step is prepared: the rows are read again, and marks changed on
    // an earlier visit but not committed are dropped.
    m_form = std::make_unique<TFLeaveExporter>();
    const LeaveSources data = sources();
    Lookups lookups;
    lookups.staffWork = data.staffWork;
    // Without the leave type list the rows still appear, with blank type names.
    if (data.leaveTypes)
        lookups.leaveTypeNames = LeaveToPay::namesOf(*data.leaveTypes);
    Engine::MemTable &details = m_form->memLveDetails();
    try {
        if (wizard.work())
            processLveDetails(*wizard.work(), details, EmployeeStep::tickedStaff(wizard), window(), lookups,
                              m_start->time(), m_end->time());
    } catch (const std::exception &failure) {
        // The failure is reported but not passed on, so the page below still receives its grid.
        TovrinCommon::CallError(failureText(failure));
    }
    Toolkit::DataGrid *grid = m_form->gridLveDetails();
    grid->setCheckToggleRule([this](int, const QString &field, bool) {
        // The rules change the marks themselves; the grid's own toggle is always declined.
        if (m_toggling || !m_form)
            return false;
        // Changing the row can bring the grid back into this rule while the click is still being
        // handled; the flag makes such a nested call return at once instead of toggling again.
        m_toggling = true;
        const QString refused =
            gridLveDetailsToggleClick(m_form->memLveDetails(), tagOfField(field), LeaveMarks::Options::current());
        m_toggling = false;
        // Shown after the flag is cleared, so the guard covers only the change to the table and
        // not the time the dialog is open.
        if (!refused.isEmpty())
            TovrinCommon::DialogErrorMessage(refused);
        return false;
    });
    PageWidgets::placeOn(m_pages.at(2), grid);
}

bool LeaveDetailsWizard::AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message)
{
    switch (index) {
    case 1:
        message = checkWindow(window());
        return message.isEmpty();
    case 2: {
        const QList<qint64> staff = EmployeeStep::tickedStaff(wizard);
        if (staff.isEmpty())
            message = NoEmployeeText;
        try {
            if (!wizard.work() || !AnyEntries(*wizard.work(), window(), staff))
                message = NoEntriesText;
        } catch (const std::exception &failure) {
            // A failed query refuses the step and hands its text back as the message, where
            // prepareGrid and ProcessChoice raise an error dialog themselves.
            message = failureText(failure);
        }
        wizard.setNextVisible(false);
        return message.isEmpty();
    }
    case 3:
        return true;
    default:
        return false;
    }
}

// True is returned only after a successful commit. Refusal by the user, absent tables, a wrong
// step or a failure all give false and leave the wizard where it was.
bool LeaveDetailsWizard::ProcessChoice(WizardNavigator &wizard)
{
    // Index 3 is the page carrying the update button, and the form exists only once prepareGrid
    // has run.
    if (wizard.activeIndex() != 3 || !m_form)
        return false;
    if (!confirmed())
        return false;
    const LeaveSources data = sources();
    if (!data.database || !data.leave)
        return false;
    int changed = 0;
    try {
        changed = CommitLeaveDetails(*data.database, *data.leave, m_form->memLveDetails());
    } catch (const std::exception &failure) {
        // The commit is a single transaction, so nothing was stored. The button stays enabled and
        // the grid keeps its marks, which allows another try.
        TovrinCommon::CallError(failureText(failure));
        return false;
    }
    m_note->setText(QString::number(changed) + ProcessedText);
    // With the commit done, the way back is closed and the button disabled, so the same rows are
    // not processed a second time.
    wizard.setPreviousVisible(false);
    m_process->setEnabled(false);
    showCommitted(wizard, data);
    return true;
}
