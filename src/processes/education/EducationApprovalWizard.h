/*
 * Ties the four wizard pages to one review form that owns the rows being decided. The page
 * controls are plain pointers because the pages own them as Qt children, while the form and the
 * employee step are owned here. The accessors hand out these objects without ownership and return
 * null until the pages, or for reviewForm page 3, have been prepared.
 */
#pragma once

#include "EducationApprovals.h"
#include "EducationBulkWizard.h"

class EducationEmployeeStep;
class QDateEdit;
class QLabel;
class QRadioButton;

// Wizard type 6, "Update Education Approval": the period, the employees, the decisions in one
// grid and the update.
class EducationApprovalWizard : public PagedWizardType
{
public:
    explicit EducationApprovalWizard(EducationSourcesProvider sources = {});
    ~EducationApprovalWizard() override;

    int pageCount() const override { return 4; }
    bool pageText(int page, PageText &text) const override;
    void Initialise(WizardNavigator &wizard) override;
    void PreparePage(WizardNavigator &wizard, int page) override;
    bool AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message) override;
    // Has to match the page that buildPages gives the Process button; ProcessChoice tests the same
    // page as index 3.
    int processPage() const override { return 4; }
    bool ProcessChoice(WizardNavigator &wizard) override;
    void Close(WizardNavigator &wizard) override;

    // Step 1's choices as the controls hold them.
    EducationApprovals::Period period() const;
    TFprocEducSkill *reviewForm() const { return m_form.get(); }
    const QString &resultText() const { return m_result; }

    // The controls, for the tests.
    QDateEdit *dtStart() const { return m_start; }
    QDateEdit *dtEnd() const { return m_end; }
    QRadioButton *rbIncludeYes() const { return m_includeYes; }
    QRadioButton *rbIncludeNo() const { return m_includeNo; }
    EducationEmployeeStep *employeeStep() const { return m_employees.get(); }
    QRadioButton *rbApproveAll() const { return m_approveAll; }
    QRadioButton *rbUntickAll() const { return m_untickAll; }
    QRadioButton *rbRejectAll() const { return m_rejectAll; }

private:
    void buildPages() override;
    void prepareReview(WizardNavigator &wizard);
    void setAll(const QString &kind);
    void resetLater();
    EducationSources sources() const;

    EducationSourcesProvider m_sources;
    // Not owned; set by Initialise and PreparePage, null after Close.
    WizardNavigator *m_wizard = nullptr;
    // Lives from the preparation of page 3 until Initialise or Close drops it or a new preparation
    // replaces it.
    std::unique_ptr<TFprocEducSkill> m_form;
    std::unique_ptr<EducationEmployeeStep> m_employees;
    QDateEdit *m_start = nullptr, *m_end = nullptr;
    QRadioButton *m_includeYes = nullptr, *m_includeNo = nullptr;
    QRadioButton *m_approveAll = nullptr, *m_untickAll = nullptr, *m_rejectAll = nullptr;
    QLabel *m_resultLabel = nullptr;
    QString m_result;
    // True while setAll runs, so that a nested call returns at once.
    bool m_settingAll = false;
};
