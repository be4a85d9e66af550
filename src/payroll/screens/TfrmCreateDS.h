#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QPushButton;
class TPaylinkTables;
class TtvnDBISAMTable;
namespace Admin {
class TFUser;
}

// "Datasource Setup ": one company's ODBC data source for its payroll program: the company's
// data-source row, creating the data source (or opening the ODBC administrator), a test
// connection and the payroll password.
class TfrmCreateDS : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCreateDS(TPaylinkTables &module, QWidget *parent = nullptr);
    ~TfrmCreateDS() override;

    // Prepares the company's rows and shows the window modally; either text empty, or an
    // unknown company or template: nothing.
    void Execute(const QString &companyCode, const QString &templateId);
    // The preparation of Execute without showing; false when there is nothing to set up.
    bool Prepare(const QString &companyCode, const QString &templateId);
    // What closing does: pending changes kept, SelectedDatasource set.
    void Finish();

    // The company's data-source name when that data source exists at closing, else empty.
    QString SelectedDatasource;

    bool TestConnection(const QString &userName, const QString &password);

    // How the change-password dialog is run (tests answer it): true after OK.
    std::function<bool(Admin::TFUser &dialog)> runPasswordDialog;
    // How the ODBC administrator is opened.
    std::function<void(QWidget *parent)> openOdbcAdministrator;

    QLabel *lblCompanyName = nullptr, *lblDsnCaption = nullptr, *lblDsnName = nullptr, *lblProgramName = nullptr,
           *lblDriver = nullptr, *lblImportData = nullptr, *lblProgDir = nullptr;
    QComboBox *cboDriver = nullptr;
    QLineEdit *edtDataLocation = nullptr, *edtProgDir = nullptr, *edtUserName = nullptr;
    QToolButton *btnBrowseData = nullptr, *btnBrowseProgDir = nullptr, *tglDataFolder = nullptr,
                *tglProgDirFolder = nullptr, *btnPassword = nullptr, *btnTest = nullptr, *btnCreate = nullptr,
                *btnAdvanced = nullptr;
    QCheckBox *chkAutoCreate = nullptr;
    QPushButton *btnExit = nullptr;
    QTabWidget *pgAdvanced = nullptr;
    QPlainTextEdit *memDSNCreateInfo = nullptr, *memFile = nullptr, *memRegistry = nullptr;

    void CreateClick();
    void TestClick();
    void PasswordClick();

protected:
    void done(int result) override;

private:
    struct ProgramRow;
    void buildLayout();
    void showAdvanced(bool shown);
    void loadRows();
    void saveCompanyRow();
    void saveProgramRow();
    void browse(QLineEdit *edit, QToolButton *folderToggle, const QString &filter, const QString &defaultExt);
    TtvnDBISAMTable *settingsRow();
    QString storedPassword();
    void message(const QString &text);

    TPaylinkTables &m_module;
    QString m_companyCode;
    std::unique_ptr<ProgramRow> m_program;
    bool m_prepared = false;
};
