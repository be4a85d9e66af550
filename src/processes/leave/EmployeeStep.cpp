/*
 * Runs the employee choice on a wizard page: a click on a box reloads the grid from the caller's
 * selection, then ticks or clears it. build comes first, because prepare uses the boxes and page
 * it stores, and clicks do nothing until prepare has stored the wizard.
 */
#include "EmployeeStep.h"

#include "processes/Processes.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardNavigator.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

void EmployeeStep::build(QWidget *page)
{
    m_page = page;
    auto *boxes = new QHBoxLayout;
    auto *group = new QButtonGroup(page);
    m_all = new QRadioButton(QStringLiteral("All"));
    m_none = new QRadioButton(QStringLiteral("None"));
    m_grid = new QRadioButton(QStringLiteral("From Grid Highlighted"));
    for (QRadioButton *box : {m_all, m_none, m_grid}) {
        group->addButton(box);
        boxes->addWidget(box);
        // clicked comes from the user only, so the setChecked in prepare picks a starting box
        // without running choose.
        QObject::connect(box, &QRadioButton::clicked, box, [this, box] { choose(box); });
    }
    boxes->addStretch();
    // The cast is unchecked: the page must already have a QVBoxLayout.
    static_cast<QVBoxLayout *>(page->layout())->addLayout(boxes);
}

void EmployeeStep::prepare(WizardNavigator &wizard)
{
    m_wizard = &wizard;
    TFEmployeeSelector &selector = wizard.employeeSelector();
    // Kept in a variable because the answer is needed again after Execute has run.
    const bool fresh = selector.memStaffSelector().recordCount() == 0;
    if (fresh)
        selector.Execute();
    const bool fromMain = wizard.globals().WizardFromMain;
    (wizard.DataCode().isEmpty() || fromMain ? m_none : m_grid)->setChecked(true);
    m_grid->setVisible(!fromMain);
    if (fresh && wizard.work())
        selector.RetrieveSelectedStaff(wizard.DataCode(), Processes::currentKindGrid(), m_page, *wizard.work());
    else
        selector.list().placeOn(m_page);
}

void EmployeeStep::choose(QRadioButton *box)
{
    if (!m_wizard || !m_wizard->work())
        return;
    m_wizard->ResetLaterWizardPages();
    TFEmployeeSelector &selector = m_wizard->employeeSelector();
    selector.RetrieveSelectedStaff(m_wizard->DataCode(), Processes::currentKindGrid(), m_page, *m_wizard->work());
    // "From Grid Highlighted" needs no branch, as the reload above has already taken the grid's
    // selection.
    if (box == m_all) {
        selector.GridSelect(true);
        m_wizard->setNextVisible(true);
    } else if (box == m_none) {
        selector.GridSelect(false);
    }
}

QList<qint64> EmployeeStep::tickedStaff(WizardNavigator &wizard)
{
    TFEmployeeSelector *selector = wizard.existingEmployeeSelector();
    return selector ? selector->tickedStaff() : QList<qint64>();
}
