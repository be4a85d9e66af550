#pragma once

#include "engine/MemTable.h"
#include "reportengine/RenderedPage.h"
#include "reportengine/Report.h"
#include "reportengine/ReportDevice.h"
#include "reports/catalogue/ReportTables.h"
#include "reports/fields/Criteria.h"
#include "reports/fields/FieldGrid.h"
#include "reports/fields/ReportCalcFields.h"
#include "reports/fields/ReportLoading.h"
#include "reports/layout/ReportTemplate.h"
#include "reports/options/OptionPanels.h"
#include "reports/query/ReportRun.h"
#include "reports/query/ReportVisibility.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QTabBar;
class QToolButton;
class QCalendarWidget;
class QGroupBox;
namespace Engine {
class DataSet;
}
namespace ReportEngine {
class ReportViewer;
}
namespace Toolkit {
class DataGrid;
class DataSource;
class DataTreeList;
class StatusBar;
}

namespace Reports {

// What the screen reads beyond the data modules (tests hand their own cursors).
struct ReportLinks
{
    Engine::DataSet *reports = nullptr;      // Report.DAT; the common module's TcomReport when null
    Engine::DataSet *reportFields = nullptr; // ReportFields.DAT; TcomReportField when null
    Engine::DataSet *questionList = nullptr; // a checklist's questions; qryQuestionList when null
    Engine::DataSet *reportDefaults = nullptr;      // ReportDefault.DAT; TcomReportDefault when null
    Engine::DataSet *reportFieldDefaults = nullptr; // ReportFieldsDefault.DAT; TcomReportFieldsDefault when null
    Engine::DataSet *registration = nullptr; // Registration.DAT; the security module's FcomRegistration when null
    ReportTables::ComponentOf componentOf;   // the data modules' components; the live ones when empty
};

// The report viewer: the tree of the reports the user may see, the option panel, the preview
// and the bottom panel of criteria, selected entries and formatting. One instance lives behind
// the "FReport" opener; closing hides it.
class TFReport : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFReport(const ReportLinks &links = ReportLinks(), QWidget *parent = nullptr);
    ~TFReport() override;

    // The one screen, made on the first call.
    static TFReport *instance();
    static void destroyInstance();
    // Installs the "FReport" opener (arguments: report number, row limit).
    static void install();

    // Shows the screen; with a report number focuses that node first.
    void Open(int reportNumber, int rowLimit);

    // Loads the focused tree node into the screen.
    void UpdateReportScreen();
    void EnableSelectionPanel(bool on);
    void OptionsChange(int state);
    void UpdatePage();
    void ChangeSet();
    void SetFormatList(QComboBox &box, const QString &kind);
    bool CheckSave();
    // The user's own reports: delete and rename ask first; restore brings the shipped rows back.
    void DeleteReport();
    void RenameReport();
    void btnDefaultClick();
    // Whether the current report may be changed so (its kind, owner and the user's rights).
    bool mayChangeCurrent(int change) const;
    void MenuOptions(int tag);
    // "Extra Field Options" for the field grid's current row.
    void FieldOptions();
    // The run's lists from the rows in use; with columns also the Selected grid's columns.
    void GridShowFields(bool withColumns);
    // The criteria pick lists: a table's values of a field (table given) or a ';' list of
    // values; sorted. False when the filling failed.
    bool SetFieldLookupList(Engine::DataSet *table, const QString &fieldOrValues, bool clearFirst);
    const QStringList &lookupList() const { return m_lookupList; }
    // Fills the criteria drop-down of the field's row from its sources; only while a criteria
    // column has the focus (false otherwise, and when no list was filled).
    bool SetCriteriaDropDown(const QString &fieldName);
    bool SetCriteriaDropDown(const QString &fieldName, bool criteriaFocused);
    // Entry Display: the current entry's fields in "Entry View".
    void EntryDisplay();
    // Enables or disables every direct child of the panel.
    static void EnableDisablePanelChild(QWidget *panel, bool on);
    // The criteria line of the last CriteriaStore.
    const QString &criteriaDescription() const { return m_criteriaDescription; }

    // Option panel helpers.
    bool RadioGroupCreate(int number, int itemIndex, const QString &items, const QString &caption);
    bool RadioGroupYearChoices(int number, int itemIndex, const QString &caption);
    bool RadioGroupChoiceByTime(int itemIndex);
    void OptionsClear();
    // The report's option panel, then its saved field settings; a click or date writes the grid.
    void OptionsCreate();
    void OptRadioClick(int groupNumber, int item);
    void optDBDateChange(const QString &picker, const QString &text);
    void ResizeOptionsToFit();

    // The Process command: builds and runs the report's statement with the row limit and lays
    // the result out into the preview.
    void RefreshRepClick(int rowLimit);
    bool UpdateReportProcessFile(const QString &criteriaDescription, int mode);
    // Prints the run's pages on the Formatting tab's printer, or writes them to a PDF file.
    void Print();
    // Print's target (the chosen printer, the dialog when the report asks for it) and the print
    // itself; with the target's file name set, the same printer path writes a print file.
    ReportEngine::DeviceTarget printTarget() const;
    bool printTo(const ReportEngine::DeviceTarget &target);
    bool writePdf(const QString &fileName);
    ReportQuery::ReportRun &run() { return m_run; }
    ReportEngine::Report &ppReport1() { return m_report; }
    const ReportEngine::RenderedReport &pages() const { return m_pages; }
    int rowLimit() const { return m_rowLimit; }

    // Screen state.
    double currentReport() const { return m_currentReport; }
    int currentDataSet() const { return m_dataSet; }
    const QString &currentKind() const { return m_kind; }
    bool changed() const { return m_changed; }
    bool extended() const { return m_extended; }
    bool fullScreen() const { return m_fullScreen; }
    Engine::MemTable &memReport() { return m_memReport; }
    ReportFieldGrid &fieldGrid() { return m_fieldGrid; }
    ReportTables &tables() { return m_tables; }
    // Focuses the tree node of that Code; false when there is none.
    bool focusReport(double code);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildLeftPanel();
    QWidget *buildNavigation();
    QWidget *buildSideBar();
    QWidget *buildBottomPanel();
    QWidget *buildFormatting();
    void buildMenus();
    void FormCreate();
    void addStoredReports();
    void applyKindRules(bool formKind);
    void SetCriteriaTab();
    void tabExtendedChange();
    void btnExtendedClick();
    void BtnFullPageClick();
    void pageButton(int tag);
    void applyVisibility();
    ReportQuery::Visibility visibility() const;
    ReportLayouts::LayoutInput layoutInput() const;
    void applyPrintSettings();
    void SetCurrentPrinter();
    void fillPrinters();
    void fillCompanies();
    void trackChanges(QWidget *control);
    void loadDataSet();
    void QuestionFieldsAdd();
    void AssignReportDefault();
    void ChooseAutoFields();
    void showFieldColumns(bool formKind);
    void ExtendedGrid2Scroll();
    void selectEntries(int tag);
    void fieldGridRules();
    void fieldEdited(const QString &fieldName);
    QString letterAt(int row) const;
    QString fieldAt(int row) const;
    QString gridValueAt(int row, const QString &column) const;
    ReportTables::ComponentOf componentOf() const;
    Engine::DataSet *reportRows() const;
    Engine::DataSet *reportFieldRows() const;
    bool treeNodeIsReport() const;
    void treeMoved();
    bool criteriaColumnFocused() const;
    Engine::DataSet *listSource(const QString &component) const;
    ReportOptions::OptionContext optionContext();
    ReportLoading::ReportSettings formattingSettings() const;
    QString currentReportColumn(const char *column) const;
    bool saveAsNew(int choice, const QString &name);
    Engine::DataSet *commonComponent(Engine::DataSet *linked, const char *component) const;

    ReportLinks m_links;
    Engine::MemTable m_memReport;
    Toolkit::DataSource *m_treeSource = nullptr;

    // Screen state.
    double m_currentReport = -1;
    int m_dataSet = -1;
    QString m_kind;
    int m_lastDataSet = -1;
    QString m_lastKind;
    bool m_changed = false;
    bool m_extended = false;
    bool m_fullScreen = false;
    bool m_treeChangeSuppressed = false;
    bool m_processing = false;
    bool m_fieldRulesBusy = false;
    bool m_checkSaveBusy = false;
    int m_rowLimit = 0;
    QString m_criteriaDescription;
    QStringList m_lookupList;

    // Controls the routines reach.
    QWidget *pnlLeft = nullptr;
    Toolkit::DataTreeList *DBTreeView = nullptr;
    QLabel *pnlReportName = nullptr;
    QWidget *pnlOptions = nullptr;
    QToolButton *BtnProcess = nullptr;
    QMenu *popProcess = nullptr;
    QToolButton *BtnPrint = nullptr;
    QList<QToolButton *> pageButtons;
    QLabel *ReportPages = nullptr;
    QToolButton *BtnFullPage = nullptr;
    QToolButton *btnFullPage2 = nullptr;
    QList<QToolButton *> zoomButtons;
    QSlider *ZoomSpin = nullptr;
    QToolButton *btnExtended = nullptr;
    QToolButton *btnExtended2 = nullptr;
    QWidget *pnlUpDown = nullptr;
    QWidget *pnlAllNone = nullptr;
    QToolButton *btnSave = nullptr;
    QToolButton *btnDefault = nullptr;
    ReportEngine::ReportViewer *Preview1 = nullptr;
    QWidget *pnlOptionsExtended = nullptr;
    QTabBar *tabExtended = nullptr;
    QLabel *lblFieldType = nullptr;
    QLabel *lblReportType = nullptr;
    Toolkit::DataGrid *ExtendedGrid2 = nullptr;
    Toolkit::DataGrid *ExtendedGrid1 = nullptr;
    QCalendarWidget *calMonth = nullptr;
    QWidget *pnlExtendedDef = nullptr;
    QList<QGroupBox *> formattingPanels; // heading, formats, printer, other
    QLineEdit *repTitle = nullptr;
    QLineEdit *repDateText = nullptr;
    QLineEdit *repPageText = nullptr;
    QList<QCheckBox *> formattingChecks;
    QList<QComboBox *> formattingCombos;
    QComboBox *repMoneyFormat = nullptr;
    QComboBox *repNumberFormat = nullptr;
    QComboBox *repFloatFormat = nullptr;
    QComboBox *repDateFormat = nullptr;
    QComboBox *repTitleAlign = nullptr;
    QComboBox *repDateAlign = nullptr;
    QComboBox *repPageAlign = nullptr;
    QComboBox *repCompanyAlign = nullptr;
    QComboBox *repCompanyText = nullptr;
    QComboBox *repPrinterDefault = nullptr;
    QComboBox *repPrinterPaper = nullptr;
    QComboBox *repPrinterOrientation = nullptr;
    QCheckBox *repDateFlag = nullptr;
    QCheckBox *repPageFlag = nullptr;
    QCheckBox *repCompanyFlag = nullptr;
    QCheckBox *repIconFlag = nullptr;
    QCheckBox *repAlternateRow = nullptr;
    QCheckBox *repRichTextAsImage = nullptr;
    Toolkit::StatusBar *RStatusBar1 = nullptr;
    QList<QAction *> commands;

    bool m_fieldRowsMade = false; // the field grid's rows were just made, without settings
    ReportTables m_tables;
    ReportFieldGrid m_fieldGrid;
    ReportCustom::CalcContext m_calc;
    ReportQuery::ReportRun m_run;
    ReportEngine::Report m_report;
    ReportLayouts::LayoutState m_layoutState;
    ReportEngine::RenderedReport m_pages;
    QList<ReportCriteria::Criterion> m_runCriteria; // of the last CriteriaStore of the Process command
    Toolkit::DataSource *m_fieldSource = nullptr;
    Toolkit::DataSource *m_selectedSource = nullptr;
};

} // namespace Reports
