/*
 * Declares the five-page payroll variant of the leave wizard on top of LeaveWizard, which owns the
 * pages and the leave-items form and resolves the data sources. This class supplies the page texts
 * and controls, the hooks for moving between pages, and the view of finished batches. The controls
 * are reached through plain pointers once built, while flags such as m_nothingToProcess carry
 * results between steps, here deciding whether Next stays hidden on page 4.
 */
#pragma once

#include "EmployeeStep.h"
#include "LeaveBatchOutput.h"
#include "LeaveBatches.h"
#include "LeaveConversion.h"
#include "LeaveWizard.h"

#include <array>
#include <functional>
#include <memory>

// Forward declarations are enough because the header holds these only as pointers; EmployeeStep
// and ProcessButtons are held by value, so their full definitions must be included.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;
namespace Engine {
class Database;
class DataSet;
class Table;
}
namespace Toolkit {
class DataGrid;
}

// Wizard type 3, "Leave To Payroll Process": options, employees, leave types, the processed items
// to correct and send, and the committed batches to print or export.
class LeaveToPayWizard : public LeaveWizard
{
public:
    explicit LeaveToPayWizard(SourcesProvider sources = {});

    static inline const QString PickHeader = QStringLiteral("Select Leave Types to Paryroll:");
    static inline const QString ProcessedHeader = QStringLiteral("Display of Processed Figures in Grid");
    static inline const QString BatchHeader = QStringLiteral("Choose the process number you would like to view");
    static inline const QString ExportHint = QStringLiteral("Export the Selected Process to a Preset Template");
    static inline const QString PrintHint = QStringLiteral("Print the Selected Process to a Defined Template");

    // The base makes this many pages and numbers them from 1, so page() answers for 1 to 5 and
    // returns null outside that range.
    int pageCount() const override { return 5; }
    void Initialise(WizardNavigator &wizard) override;
    void PreparePage(WizardNavigator &wizard, int page) override;
    // Both conditions must hold: with the flag set, page 3 still gives false, and page 4 gives
    // true until the flag is cleared.
    bool keepsNextHidden(int page) const override { return page == 4 && m_nothingToProcess; }
    bool AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message) override;
    void LoadProcessNumbers(WizardNavigator &wizard) override;
    void Close(WizardNavigator &wizard) override;

    // Page 1's choices as the controls hold them.
    LeaveConversion::Conversion conversion() const;
    // The batch the last page shows.
    int shownProcess() const;
    // Returns a reference to the wizard's own member, so it must not be kept beyond the wizard's
    // lifetime.
    const LeaveBatches::ProcessButtons &processButtons() const { return m_buttons; }
    void showProcess(int number);
    // Print or export the batch shown through the report-library item the options name.
    void btnPrintClick();
    void btnExportClick();

    // The controls, for the tests.
    QDateEdit *dtLvePeriodEndDate() const { return m_periodEnd; }
    QComboBox *cbLveCalcUnit() const { return m_unit; }
    QDoubleSpinBox *seLveHrsPerDay() const { return m_hoursPerDay; }
    QDoubleSpinBox *seLveDaysPerWeek() const { return m_daysPerWeek; }
    QCheckBox *chkLveAutoSplitYes() const { return m_splitYes; }
    QCheckBox *chkLveAutoSplitNo() const { return m_splitNo; }
    QCheckBox *chkLveWorkdayAll() const { return m_all; }
    QCheckBox *chkLveMontoFri() const { return m_monToFri; }
    // Sunday first.
    QCheckBox *dayBox(int day) const { return m_days.at(day); }
    QCheckBox *chkUseWorkingHrs() const { return m_useHours; }
    QCheckBox *chkUseLunchHr() const { return m_useLunch; }
    const EmployeeStep &employees() const { return m_employees; }
    QRadioButton *typesAll() const { return m_typesAll; }
    QRadioButton *typesNone() const { return m_typesNone; }
    QPushButton *btnPrint() const { return m_print; }
    QPushButton *btnExport() const { return m_export; }
    QPushButton *btnLvePayCurrent() const { return m_current; }
    QPushButton *btnLvePay1() const { return m_previous1; }
    QPushButton *btnLvePay2() const { return m_previous2; }

private:
    QList<PageText> pageTexts() const override;
    // Called by the base on every page() request, so it must build only when makePages returns
    // true; otherwise the controls would be made again and the pointers below overwritten.
    void buildPages() override;
    void buildOptionsPage(QWidget *page);
    void buildBatchPage(QWidget *page);
    void dayBoxChanged();
    void workdayAllClicked();
    void monToFriClicked();
    void prepareOptions();
    void prepareLeaveTypes();
    void prepareBatches(WizardNavigator &wizard);
    void saveWorkWeek() const;
    bool gather(WizardNavigator &wizard);
    bool commit(WizardNavigator &wizard, QString &message);
    void output(LeaveBatchOutput::Kind kind);
    QStringList unitNames() const;

    // The controls start null, so the accessors above return null until the pages have been built.
    QDateEdit *m_periodEnd = nullptr;
    QComboBox *m_unit = nullptr;
    QDoubleSpinBox *m_hoursPerDay = nullptr, *m_daysPerWeek = nullptr;
    QCheckBox *m_splitYes = nullptr, *m_splitNo = nullptr, *m_all = nullptr, *m_monToFri = nullptr;
    // Sunday is index 0 and Saturday 6; dayBox reads this through at(), which throws
    // std::out_of_range for any other day. The braces start every entry as null.
    std::array<QCheckBox *, 7> m_days{};
    QCheckBox *m_useHours = nullptr, *m_useLunch = nullptr;
    QTimeEdit *m_workStart = nullptr, *m_workEnd = nullptr, *m_lunchStart = nullptr, *m_lunchEnd = nullptr;
    EmployeeStep m_employees;
    QRadioButton *m_typesAll = nullptr, *m_typesNone = nullptr;
    QPushButton *m_print = nullptr, *m_export = nullptr;
    QPushButton *m_current = nullptr, *m_previous1 = nullptr, *m_previous2 = nullptr;
    Toolkit::DataGrid *m_summary = nullptr;
    LeaveBatches::ProcessButtons m_buttons;
    // Value-initialised, so all seven flags start false.
    std::array<bool, 7> m_workingDayFlags{};
    int m_lastProcess = 0;
    bool m_keepShownProcess = false;
    bool m_dayGuard = false;
    bool m_nothingToProcess = false;
};
