/*
 * Declares a four-page leave wizard by overriding the hooks of LeaveWizard: page texts and
 * building, preparation of a page, the rule for changing page, and processing. Processing sits on
 * page 4, the last one, so pageCount and processPage have to change together if a page is added.
 */
#pragma once

#include "EmployeeStep.h"
#include "LeaveDetails.h"
#include "LeaveWizard.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

// Wizard type 2, "Update Leave Approval/Taken": a date window, employees, the grid of their
// undecided (or all) unpayrolled entries to approve or confirm, and the update.
class LeaveDetailsWizard : public LeaveWizard
{
public:
    explicit LeaveDetailsWizard(SourcesProvider sources = {});

    // Inline static, so the header can define the text itself and still be included by several
    // source files.
    static inline const QString ExitNote = QStringLiteral("If you exit without processing, no changes will be reflected");

    int pageCount() const override { return 4; }
    void PreparePage(WizardNavigator &wizard, int page) override;
    bool AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message) override;
    int processPage() const override { return 4; }
    QWidget *processButton() override;
    bool ProcessChoice(WizardNavigator &wizard) override;

    LeaveDetails::Window window() const;

    // The controls, for the tests.
    QDateEdit *dtStartDate() const { return m_start; }
    QDateEdit *dtEndDate() const { return m_end; }
    QCheckBox *cbAcceptYes() const { return m_acceptYes; }
    QCheckBox *cbAcceptNo() const { return m_acceptNo; }
    const EmployeeStep &employees() const { return m_employees; }
    QLabel *processedNote() const { return m_note; }

private:
    QList<PageText> pageTexts() const override;
    void buildPages() override;
    void prepareGrid(WizardNavigator &wizard);

    // The control pointers start null, so the accessors above return null until the controls have
    // been created.
    QDateEdit *m_start = nullptr, *m_end = nullptr;
    QCheckBox *m_acceptYes = nullptr, *m_acceptNo = nullptr;
    EmployeeStep m_employees;
    QPushButton *m_process = nullptr;
    QLabel *m_note = nullptr;
    bool m_toggling = false;
};
