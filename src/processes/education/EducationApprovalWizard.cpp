/*
 * Leads the user through four pages that approve or reject education entries in bulk: a period,
 * the employees, a grid of decisions and the update. The pages are built once and stay between
 * runs, while the review form holding the rows is made anew whenever page 3 is prepared unvisited.
 * Changes on the first two pages go through resetLater, so that decisions are not kept for a
 * selection that no longer applies. ProcessChoice then writes the form's rows through
 * commitApprovals, which is why the form has to stay alive from page 3 until Close.
 */
#include "EducationApprovalWizard.h"

#include "EducationEmployeeStep.h"
#include "WizardParts.h"

#include "processes/pages/PageWidgets.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardNavigator.h"

#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "platform/AppState.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/DataGrid.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int StaffKnowledgeKind = 3;
} // namespace

EducationApprovalWizard::EducationApprovalWizard(EducationSourcesProvider sources) : m_sources(std::move(sources)) {}

// The form and the employee step have widgets on the pages, so both go before the pages do. Left
// to the member destructors they would go after this body, when the pages had already deleted
// their child widgets.
EducationApprovalWizard::~EducationApprovalWizard()
{
    m_form.reset();
    m_employees.reset();
    qDeleteAll(m_pages);
}

EducationSources EducationApprovalWizard::sources() const
{
    // The provider is asked on each call and nothing is cached, so the review and the update each
    // work with the sources of that moment.
    return m_sources ? m_sources() : programEducationSources();
}

bool EducationApprovalWizard::pageText(int page, PageText &text) const
{
    switch (page) {
    case 1:
        text = {QStringLiteral("Select your options"),
                QStringLiteral("Select your date criteria to display only the specific entries you require")};
        return true;
    case 2:
        text = {QStringLiteral("Choose employees"),
                QStringLiteral("Select the employees for whom entries will be processed")};
        return true;
    case 3:
        text = {QStringLiteral("Specify approval and rejection"), QStringLiteral("Approve or reject leave items in grid")};
        return true;
    case 4:
        text = {QStringLiteral("Update Now"),
                QStringLiteral("Press the Process button to finalise approvals and rejection of Education/Training "
                               "items")};
        return true;
    default:
        return false;
    }
}

void EducationApprovalWizard::buildPages()
{
    // Initialise and PreparePage both call this, so a second call must not make a second set of
    // widgets.
    if (!m_pages.isEmpty())
        return;
    m_pages = PageWidgets::makePages(pageCount(), QStringLiteral("pgWzdEducApproval%1"));

    // Step 1: the period and whether decided entries are listed.
    auto *options = new QGridLayout;
    m_start = PageWidgets::datePicker("dtEducApprovalStart");
    m_end = PageWidgets::datePicker("dtEducApprovalEnd");
    options->addWidget(new QLabel(QStringLiteral("1. Select a period start date")), 0, 0);
    options->addWidget(m_start, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("(blank for all entries prior to period end date)")), 0, 2);
    options->addWidget(new QLabel(QStringLiteral("2. Select a period end date")), 1, 0);
    options->addWidget(m_end, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("(blank for all entries since period start date)")), 1, 2);
    options->addWidget(new QLabel(QStringLiteral("3. Include Accepted/Rejected Items?")), 2, 0);
    auto *include = new QButtonGroup(m_pages.at(0));
    m_includeYes = new QRadioButton(QStringLiteral("Yes"));
    m_includeNo = new QRadioButton(QStringLiteral("No"));
    m_includeYes->setObjectName(QStringLiteral("rbEducIncludeYes"));
    m_includeNo->setObjectName(QStringLiteral("rbEducIncludeNo"));
    include->addButton(m_includeYes);
    include->addButton(m_includeNo);
    // Set before the signals are connected, so the default itself resets nothing.
    m_includeNo->setChecked(true);
    auto *includeBoxes = new QHBoxLayout;
    includeBoxes->addWidget(m_includeYes);
    includeBoxes->addWidget(m_includeNo);
    options->addLayout(includeBoxes, 2, 1);
    for (QDateEdit *picker : {m_start, m_end})
        QObject::connect(picker, &QDateEdit::dateChanged, picker, [this] { resetLater(); });
    for (QRadioButton *box : {m_includeYes, m_includeNo})
        QObject::connect(box, &QRadioButton::clicked, box, [this] { resetLater(); });
    static_cast<QVBoxLayout *>(m_pages.at(0)->layout())->addLayout(options);
    static_cast<QVBoxLayout *>(m_pages.at(0)->layout())->addStretch();

    // Step 2: the employees; each click starts the later steps again.
    m_employees = std::make_unique<EducationEmployeeStep>(m_pages.at(1), [this] { resetLater(); });

    // Step 3: the decisions for all rows at once above the grid.
    auto *allBoxes = new QHBoxLayout;
    auto *all = new QButtonGroup(m_pages.at(2));
    m_approveAll = new QRadioButton(QStringLiteral("Approve All"));
    m_untickAll = new QRadioButton(QStringLiteral("Untick All"));
    m_rejectAll = new QRadioButton(QStringLiteral("Reject All"));
    const QList<QPair<QRadioButton *, QString>> kinds{
        {m_approveAll, QStringLiteral("A")}, {m_untickAll, QStringLiteral("U")}, {m_rejectAll, QStringLiteral("R")}};
    for (const auto &[box, kind] : kinds) {
        all->addButton(box);
        allBoxes->addWidget(box);
        // The lambda needs its own copy of kind: the list is gone once buildPages returns.
        QObject::connect(box, &QRadioButton::clicked, box, [this, kind = kind] { setAll(kind); });
    }
    allBoxes->addStretch();
    static_cast<QVBoxLayout *>(m_pages.at(2)->layout())->addLayout(allBoxes);

    // Step 4: the update.
    const WizardParts::ProcessPage last = WizardParts::addProcessPage(m_pages.at(3), "btnEducApprovalProcess");
    m_process = last.button;
    m_resultLabel = last.result;
}

EducationApprovals::Period EducationApprovalWizard::period() const
{
    // Before buildPages there are no controls; the empty period then means no date limits and
    // undecided entries only.
    if (!m_start)
        return {};
    return {PageWidgets::pickedDate(m_start), PageWidgets::pickedDate(m_end), m_includeYes->isChecked()};
}

void EducationApprovalWizard::resetLater()
{
    // m_wizard is null until a navigator is handed in and again after Close; a control changed
    // then has nothing to reset.
    if (m_wizard)
        m_wizard->ResetLaterWizardPages();
}

void EducationApprovalWizard::Initialise(WizardNavigator &wizard)
{
    m_wizard = &wizard;
    buildPages();
    // Rows and decisions of an earlier run must not show up in this one.
    m_form.reset();
    m_result.clear();
    m_resultLabel->clear();
    AppState::instance().currentRecordKind = StaffKnowledgeKind;
    if (TCustomTables *custom = TCustomTables::instance())
        custom->OpenTables(QStringLiteral("Screen"), StaffKnowledgeKind);
}

void EducationApprovalWizard::PreparePage(WizardNavigator &wizard, int page)
{
    buildPages();
    m_wizard = &wizard;
    // The employee step is prepared on every visit, the review only on an unvisited page 3:
    // rebuilding it would lose the decisions already made when the user steps back and forth.
    if (page == 2)
        m_employees->prepare(wizard);
    else if (page == 3 && !wizard.visited(3))
        prepareReview(wizard);
}

void EducationApprovalWizard::prepareReview(WizardNavigator &wizard)
{
    Toolkit::BusyCursor hourglass;
    const EducationSources data = sources();
    m_form = std::make_unique<TFprocEducSkill>(data.lists);
    m_form->SetupMode(QStringLiteral("E"));
    Toolkit::DataGrid *grid = m_form->gridEducApprovals();
    TFEmployeeSelector &selector = wizard.employeeSelector();
    QHash<qint64, QString> names;
    // names decides which rows BuildApprovalList takes. Without a staff table it stays empty, no
    // row is listed, and AllowTabChangeCustom then refuses the step to the last page.
    if (data.staffWork)
        for (const EducationBulk::Employee &employee :
             EducationBulk::employeesOf(*data.staffWork, selector.list().tickedCodes()))
            names.insert(employee.code, employee.name);
    // busy spans the whole fill and is cleared after the catch, so a reported failure does not
    // leave it set.
    m_form->busy = true;
    try {
        // The statement joins the memory table Emp, so the selection has to be in it before the
        // query opens.
        if (wizard.work())
            selector.FillMemoryEmp(*wizard.work());
        Engine::Query &query = m_form->qryEducation();
        query.setDatabase(data.database);
        EducationBulk::openStatement(query, EducationApprovals::approvalStatement(period()));
        EducationApprovals::BuildApprovalList(m_form->memEducItemPick(), query, names, data.lists.resolve);
    } catch (const std::exception &failure) {
        TovrinCommon::CallError(PageWidgets::failureText(failure));
    }
    m_form->busy = false;
    PageWidgets::placeOn(m_pages.at(2), grid);
}

void EducationApprovalWizard::setAll(const QString &kind)
{
    // The flag stops a second call from running inside the first; without a form there are no rows
    // to set.
    if (m_settingAll || !m_form)
        return;
    m_settingAll = true;
    try {
        Toolkit::BusyCursor hourglass;
        m_form->busy = true;
        EducationApprovals::SetAllApprovals(m_form->memEducItemPick(), kind);
    } catch (const std::exception &failure) {
        TovrinCommon::CallError(PageWidgets::failureText(failure));
    }
    // Both flags are cleared outside the try, or one failure would block every later click.
    m_form->busy = false;
    m_settingAll = false;
}

bool EducationApprovalWizard::AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message)
{
    // index counts from 0, unlike the page numbers above: 2 is page 3, which needs a ticked
    // employee, and 3 is page 4, which needs a filled review list.
    if (index == 2) {
        TFEmployeeSelector *selector = wizard.existingEmployeeSelector();
        if (!selector || selector->list().tickedCodes().isEmpty()) {
            message = EducationBulk::NoEmployeeText;
            return false;
        }
    } else if (index == 3) {
        if (!m_form || !m_form->memEducItemPick().isActive() || m_form->memEducItemPick().isEmpty()) {
            message = EducationApprovals::NoEntriesText;
            return false;
        }
    }
    return true;
}

bool EducationApprovalWizard::ProcessChoice(WizardNavigator &wizard)
{
    // Index 3 is page 4, the one with the Process button. True is returned only once the commit
    // has gone through; each earlier exit leaves m_result alone.
    if (wizard.activeIndex() != 3 || !m_form)
        return false;
    QVariant unused;
    if (TovrinCommon::DisplayDialog(0, QStringLiteral("Confirm"), QStringLiteral("Records will be modified. Continue?"),
                                    QString(), QString(), false, unused)
        != int(DialogResult::Yes))
        return false;
    const EducationSources data = sources();
    if (!data.database || !data.education)
        return false;
    int changed = 0;
    try {
        changed = EducationApprovals::commitApprovals(*data.database, *data.education, m_form->memEducItemPick());
    } catch (const std::exception &failure) {
        TovrinCommon::CallError(PageWidgets::failureText(failure));
        return false;
    }
    // With 7 changed entries the label reads "7 entries have been modified. Please exit now."
    m_result = QString::number(changed) + QStringLiteral(" entries have been modified. Please exit now.");
    m_resultLabel->setText(m_result);
    // The decisions are written, so the way back to the grid is closed.
    wizard.setPreviousVisible(false);
    if (data.shownEducation && data.shownEducation->isActive())
        data.shownEducation->refresh();
    return true;
}

void EducationApprovalWizard::Close(WizardNavigator &wizard)
{
    // The pages and the employee step stay for the next Initialise; only the rows and the link to
    // the navigator go. Without the form, ProcessChoice returns false.
    Q_UNUSED(wizard)
    m_form.reset();
    m_wizard = nullptr;
}
