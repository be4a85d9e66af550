#pragma once

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;
class TPaylinkTables;
class TfrmDelphiTables;
class TtvnDBISAMTable;
namespace Engine {
class DataSet;
class Query;
}
namespace Toolkit {
class DataGrid;
class DataSource;
class DBCheckBox;
class DBLineEdit;
class DBLookupCombo;
class DBMemo;
}

// "Field Setup": the templates' import datasets and their statements, the payroll fields of
// each dataset (derived from the statement's select list on request), and the import category
// of each HR field.
class TfrmFieldSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFieldSetup(TPaylinkTables &module, QWidget *parent = nullptr);
    ~TfrmFieldSetup() override;

    // The "Import Datasets" page, every dataset opened (the payroll fields of no dataset) and,
    // for Execute, the window shown modally.
    void Prepare();
    void Execute();

    // The dataset's payroll fields from its statement's select list.
    void RefreshPayrollFields(const QString &templateId, const QString &datasetName);

    // The Import Fields filter: the entry of qryDatasets ("template - dataset").
    void SetFilterEntry(const QString &listName);
    void RefreshClick();
    void AddDatasetClick();
    void DeleteDatasetClick();
    void DelphiTableLinkClick();
    // Posts the page's pending change; false (with the error shown) when it could not be posted.
    bool PostPending();

    // How the program-table link window is run (tests answer it).
    std::function<void(TfrmDelphiTables &)> runDelphiTables;

    TtvnDBISAMTable &tblProgramDataset() const;
    TtvnDBISAMTable &tblPayrollField() const;
    TtvnDBISAMTable &tblHRField() const;
    Engine::Query &qryDatasets() const;

    QTabWidget *pgcSetup = nullptr;
    QToolButton *btnAdd = nullptr, *btnDelete = nullptr, *btnRefresh = nullptr, *btnAllowEdit = nullptr,
                *btnDelphiLink = nullptr;
    Toolkit::DBLookupCombo *cboTemplate = nullptr, *cboCategory = nullptr, *cboLinkingKey = nullptr,
                           *cboLookupTable = nullptr, *cboHRCategory = nullptr;
    Toolkit::DBLineEdit *edtDatasetName = nullptr;
    Toolkit::DBCheckBox *chkMasterfile = nullptr, *chkUseLinkingKey = nullptr;
    Toolkit::DBMemo *memSql = nullptr;
    QComboBox *cboFilter = nullptr;
    QLabel *lblFilter = nullptr;
    Toolkit::DataGrid *dbgDatasets = nullptr, *dbgPayrollFields = nullptr, *dbgHRFields = nullptr;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Data;
    void buildDatasets();
    void buildLayout();
    QWidget *buildDatasetPage();
    QWidget *buildFieldPage();
    QWidget *buildHRPage();
    void pageChanged(int page);
    void filterChosen(int index);
    void applyFilter(const QString &templateId, const QString &datasetName);
    void sqlChanged();
    void reopenDatasets();
    void beforeDatasetPost(Engine::DataSet &dataset);
    void calcDataset(Engine::DataSet &dataset);
    void calcPayrollField(Engine::DataSet &field);
    void calcHRField(Engine::DataSet &field);
    void loadNames();

    TPaylinkTables &m_module;
    std::unique_ptr<Data> m_data;
    QHash<QString, QString> m_templateNames;
    QHash<qint64, QString> m_hrDescriptions;
    QString m_filterTemplate, m_filterDataset = QStringLiteral("zzz");
    int m_page = 0;
    bool m_askingSql = false;
};
