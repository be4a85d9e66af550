#pragma once

#include "CustomReportEditing.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace CustomReports {

// The custom report editor: a library item's description, category, data view, three SQL texts,
// criteria and XML. Edits stay in memory until "E&xit" or an action that needs the stored item.
class TfrmCustomReport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomReport(Engine::Database *database, QWidget *parent = nullptr);

    // Installs the "frmCustomReport" opener (item name, optionally a definition file to import).
    static void install();

    void LoadReport(const QString &name);
    bool MenuChanged() const { return m_editing.MenuChanged(); }
    CustomReportEditing &editing() { return m_editing; }

    // The buttons; false when the action was refused or failed (reported).
    bool ExitClick();
    void CancelClick();
    bool DeleteClick();
    bool PreviewClick();
    bool EditClick();
    bool PopulateClick();
    bool ExportClick(const QString &fileName = QString());
    bool ImportClick(const QString &fileName = QString());

    // Opening the template for design belongs to the report library's designer; it installs this.
    static inline std::function<void(ReportEngine::Report &, const QString &name, int folderId)> designTemplate;

    void showPage(int index);

private:
    void collect();           // screen into the definition
    void showDefinition();    // definition onto the screen
    void RefreshCriteria();
    void criterionEdited(int row, int column);
    bool save();
    bool guarded(const QString &routine, const std::function<void()> &body);

    CustomReportEditing m_editing;
    Engine::Database *m_database;
    QLineEdit *m_name, *m_description;
    QComboBox *m_category, *m_dataView;
    QTabWidget *m_pages, *m_sqlPages;
    QPlainTextEdit *m_setupSql, *m_reportSql, *m_postSql, *m_xml;
    QTableWidget *m_grid;
    int m_page = 0;
    bool m_filling = false;
};

} // namespace CustomReports
