/*
 * Puts four radio boxes on a wizard page and turns a click on one into a selection in the employee
 * selector. The constructor lays out the boxes, prepare stores the wizard each time the step is
 * entered, and click fills or places the staff list before marking rows in it. Until the first
 * prepare there is no wizard, so clicks do nothing.
 */
#include "EducationEmployeeStep.h"

#include "processes/Processes.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardNavigator.h"

#include "toolkit/BusyCursor.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

EducationEmployeeStep::EducationEmployeeStep(QWidget *page, std::function<void()> beforeClick)
    : m_page(page), m_beforeClick(std::move(beforeClick))
{
    auto *boxes = new QHBoxLayout;
    auto *group = new QButtonGroup(page);
    m_fromGrid = new QRadioButton(QStringLiteral("From Grid Highlighted"));
    m_all = new QRadioButton(QStringLiteral("All"));
    m_none = new QRadioButton(QStringLiteral("None"));
    m_active = new QRadioButton(QStringLiteral("All Non-terminated"));
    for (QRadioButton *box : {m_fromGrid, m_all, m_none, m_active}) {
        group->addButton(box);
        boxes->addWidget(box);
        QObject::connect(box, &QRadioButton::clicked, box, [this, box] { click(box); });
    }
    boxes->addStretch();
    // The page must already have a QVBoxLayout, as the cast is not checked.
    static_cast<QVBoxLayout *>(page->layout())->addLayout(boxes);
}

void EducationEmployeeStep::prepare(WizardNavigator &wizard)
{
    m_wizard = &wizard;
    const int page = wizard.activeIndex() + 1;
    if (!wizard.visited(page)) {
        // setChecked does not emit clicked, so the selection has to be run by hand.
        m_fromGrid->setChecked(true);
        click(m_fromGrid);
    } else {
        wizard.employeeSelector().list().placeOn(m_page);
    }
}

void EducationEmployeeStep::click(QRadioButton *box)
{
    if (!m_wizard)
        return;
    if (m_beforeClick)
        m_beforeClick();
    Toolkit::BusyCursor busy;
    TFEmployeeSelector &selector = m_wizard->employeeSelector();
    // Staff are retrieved only while the list is empty; later clicks reuse the rows and just place
    // the list on this page.
    if (selector.memStaffSelector().recordCount() == 0 && m_wizard->work())
        selector.RetrieveSelectedStaff(QStringLiteral("M"), Processes::currentKindGrid(), m_page, *m_wizard->work());
    else
        selector.list().placeOn(m_page);
    if (box == m_all) {
        selector.GridSelect(true);
        m_wizard->setNextVisible(true);
    } else if (box == m_none) {
        selector.GridSelect(false);
    } else if (box == m_fromGrid) {
        selector.GridSelect(false);
        selector.SetSelection(QStringLiteral("M"), Processes::currentKindGrid());
    } else {
        // Clearing first keeps an earlier choice from mixing with the new one.
        selector.GridSelect(false);
        selector.SelectActive();
    }
}
