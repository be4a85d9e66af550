#pragma once

#include "CustomReportRun.h"
#include "CustomReportSql.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace Engine {
class Database;
class Query;
} // namespace Engine

namespace CustomReports {

class TfrmExportOptions;

// The criteria dialog of a custom report: one row of controls per criterion, then the report to
// the screen, the printer or an export file.
class TfrmCustomFilter : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomFilter(Engine::Database *database, QWidget *parent = nullptr);
    ~TfrmCustomFilter() override;

    // Installs the "frmCustomFilter" opener (report name, execute-only, show dialog).
    static void install();

    void Execute(const QString &reportName, bool executeOnly, bool showDialog);
    void LoadReport(const QString &reportName);
    void BuildCriteriaPanels();

    struct Value
    {
        QVariant value; // typed for binding
        QString display;
        bool enabled = false;
    };
    // The value of the control of that name (a criterion's, or its "From"/"To").
    Value GetCriterionValue(const QString &controlName, const TCustomSqlField &field) const;

    // Screen, Print, Execute and the exports; false when a step failed (reported) or the export
    // was cancelled.
    bool ScreenClick();
    bool PrintClick();
    bool ExecuteClick();
    bool ExportClick(int exportType);

    const TCustomReportSql &definition() const { return m_definition; }
    const QStringList &captionLines() const { return m_captionLines; }
    // The export options dialog before it is shown; tests answer it.
    std::function<int(TfrmExportOptions &)> showExportOptions;
    // The template last prepared (Execute leaves it for the caller).
    ReportEngine::Report *report() const { return m_report.get(); }

private:
    void buildButtons();
    QWidget *addRow(const TCustomSqlField &field);
    QWidget *addValueControl(QWidget *row, const TCustomSqlField &field, const QString &name, int left);
    void allClicked(const QString &criterion, bool checked);
    QList<CriterionEntry> entries() const;
    // Applies the criteria, runs the setup SQL, loads the template.
    void PrepareReport();
    bool run(const QString &routine, const std::function<void()> &body);
    void print(const QString &device, const QString &fileName);

    Engine::Database *m_database;
    TCustomReportSql m_definition;
    CustomReportItem m_item;
    bool m_executeOnly = false;
    QStringList m_captionLines;
    QWidget *m_criteria;
    QLabel *m_lblAll;
    QToolButton *m_btnScreen, *m_btnPrint, *m_btnExport, *m_btnExecute, *m_btnCancel;
    std::vector<std::unique_ptr<Engine::Query>> m_lookups;
    std::unique_ptr<ReportEngine::Report> m_report;
    std::unique_ptr<ReportEngine::DataViewRunner> m_views;
};

} // namespace CustomReports
