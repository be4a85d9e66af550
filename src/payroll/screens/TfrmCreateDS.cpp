/*
 * Edits how one company's payroll data source is set up, creates or tests that source, and reports
 * its name in SelectedDatasource. Prepare must succeed first: it loads the program behind the
 * template, adds the company's PLCompanyDSN row if needed and fills the widgets. From then on the
 * widgets hold the working values, and they are written back by browsing, by Create, on closing
 * and on destruction. Three tables are involved: PLCompanyDSN per company, PLProgram per import
 * program, and the module's shared tblSettings for the user name, password and active flag.
 */
#include "TfrmCreateDS.h"

#include "OdbcSourcesWindow.h"

#include "payroll/connections/OdbcCatalog.h"
#include "payroll/connections/OdbcConnectionText.h"
#include "payroll/link/PaylinkTables.h"

#include "admin/users/TFUser.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "shared/SealedSecret.h"
#include "shared/TtvnDBISAMTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int normalHeight = 177;
constexpr int advancedHeight = 435;

const QString importExeDirectory = QStringLiteral("Import Exe Directory");

// The program's filters are written "Text|*.txt|...": Qt wants "Text (*.txt);;...".
QString qtFilter(const QString &filter)
{
    // An all-files entry is always added at the end. "Data|*.dbf;*.db" becomes "Data (*.dbf
    // *.db);;All Files (*.*)": texts and patterns are taken in pairs, and Qt separates patterns by
    // spaces.
    const QString all = filter.isEmpty() ? QStringLiteral("All Files|*.*") : filter + QStringLiteral("|All Files|*.*");
    const QStringList parts = all.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return filters.join(QLatin1String(";;"));
}

// A program that names no particular extension works on a whole folder: "" and "*.*" give true,
// "*.dbf" gives false. This only sets the starting state of the toggles, which the user can still
// change.
bool folderMode(const QString &defaultExt)
{
    return defaultExt.isEmpty() || defaultExt == QLatin1String("*.*");
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &hint)
{
    auto *button = new QToolButton(parent);
    const QString caption = hint.section(u'|', 0, 0);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint.section(u'|', 1));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

// Holds the PLProgram values the dialog needs after the query is gone. Prepare fills it by
// position, so the order of the members must match the braces there.
struct TfrmCreateDS::ProgramRow
{
    QString id, name, defaultDriver, dbFileFilter, dbDefaultExt, programFileFilter, programDefaultExt;
    bool allowCreate = false;
};

TfrmCreateDS::TfrmCreateDS(TPaylinkTables &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_program(std::make_unique<ProgramRow>())
{
    setObjectName(QStringLiteral("frmCreateDS"));
    setWindowTitle(QStringLiteral("Datasource Setup "));
    // The password dialog counts as confirmed only when it returns 1 and also reports that the
    // entry passed. This and the administrator call are members, so a caller can put another
    // function in their place.
    runPasswordDialog = [](Admin::TFUser &dialog) { return dialog.exec() == 1 && dialog.passed(); };
    openOdbcAdministrator = &OdbcSourcesWindow::OpenAdministrator;
    buildLayout();
    showAdvanced(false);
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Covers a dialog that was prepared but destroyed without being closed; after a normal close it
// just writes the same values again. The child widgets can still be read here, because QObject's
// destructor deletes them later. The destructor has to be defined in this file, where ProgramRow
// is complete.
TfrmCreateDS::~TfrmCreateDS()
{
    if (m_prepared)
        TovrinCommon::Guarded(QStringLiteral("CreateDataSource.FormDestroy"), [this] {
            saveCompanyRow();
            saveProgramRow();
        });
}

void TfrmCreateDS::buildLayout()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Puts a caption, its field and up to two buttons on the next grid row; row is captured by
    // reference and moves on with each call. The label is returned because some are later disabled
    // or renamed by Prepare.
    auto addLabelled = [&](const char *caption, QWidget *field, QWidget *extra = nullptr, QWidget *extra2 = nullptr) {
        auto *label = new QLabel(QLatin1String(caption), this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        if (extra2)
            grid->addWidget(extra2, row, 3);
        ++row;
        return label;
    };
    lblCompanyName = new QLabel(this);
    addLabelled("Company", lblCompanyName);
    lblDsnName = new QLabel(this);
    lblDsnCaption = addLabelled("DSN", lblDsnName);
    lblProgramName = new QLabel(this);
    addLabelled("Import Product", lblProgramName);
    cboDriver = new QComboBox(this);
    lblDriver = addLabelled("ODBC Driver Name", cboDriver);

    edtDataLocation = new QLineEdit(this);
    btnBrowseData = toolButton(this, "btnBrowseData", QStringLiteral("...|Browse"));
    tglDataFolder = toolButton(this, "tglDataFolder", QStringLiteral("Folder|Folder or file"));
    tglDataFolder->setCheckable(true);
    lblImportData = addLabelled("Import Data", edtDataLocation, btnBrowseData, tglDataFolder);

    edtProgDir = new QLineEdit(this);
    btnBrowseProgDir = toolButton(this, "btnBrowseProgDir", QStringLiteral("...|Browse"));
    tglProgDirFolder = toolButton(this, "tglProgDirFolder", QStringLiteral("Folder|Folder or file"));
    tglProgDirFolder->setCheckable(true);
    lblProgDir = addLabelled("Import Exe Directory", edtProgDir, btnBrowseProgDir, tglProgDirFolder);

    edtUserName = new QLineEdit(this);
    btnPassword = toolButton(this, "btnPassword", QStringLiteral("Password|Change password"));
    addLabelled("User Name", edtUserName, btnPassword);

    auto *tools = new QHBoxLayout;
    btnTest = toolButton(this, "btnTest", QStringLiteral("Test|Test datasource"));
    btnCreate = toolButton(this, "btnCreate", QStringLiteral("Create|Create datasource"));
    chkAutoCreate = new QCheckBox(QStringLiteral("Auto Create? "), this);
    btnAdvanced = toolButton(this, "btnAdvanced", QStringLiteral("Advanced|Advanced Settings"));
    btnAdvanced->setCheckable(true);
    btnExit = new QPushButton(QStringLiteral("&Exit"), this);
    for (QWidget *tool : std::initializer_list<QWidget *>{btnTest, btnCreate, chkAutoCreate, btnAdvanced})
        tools->addWidget(tool);
    tools->addStretch();
    tools->addWidget(btnExit);
    grid->addLayout(tools, row++, 0, 1, 4);

    pgAdvanced = new QTabWidget(this);
    // Pairs each memo member's address with its tab caption, so that the loop can create the memo
    // and store it.
    for (auto [memo, caption] : {std::pair{&memDSNCreateInfo, "DSN Create Info"}, std::pair{&memFile, "File"},
                                 std::pair{&memRegistry, "Registry"}}) {
        *memo = new QPlainTextEdit(pgAdvanced);
        pgAdvanced->addTab(*memo, QLatin1String(caption));
    }
    grid->addWidget(pgAdvanced, row++, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    connect(btnTest, &QToolButton::clicked, this, &TfrmCreateDS::TestClick);
    connect(btnCreate, &QToolButton::clicked, this, &TfrmCreateDS::CreateClick);
    connect(btnPassword, &QToolButton::clicked, this, &TfrmCreateDS::PasswordClick);
    connect(btnAdvanced, &QToolButton::toggled, this, &TfrmCreateDS::showAdvanced);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    // The filters are read at the click, not now: m_program is still empty here, and Prepare later
    // fills the same object.
    connect(btnBrowseData, &QToolButton::clicked, this, [this] {
        browse(edtDataLocation, tglDataFolder, m_program->dbFileFilter, m_program->dbDefaultExt);
    });
    connect(btnBrowseProgDir, &QToolButton::clicked, this, [this] {
        browse(edtProgDir, tglProgDirFolder, m_program->programFileFilter, m_program->programDefaultExt);
    });
}

void TfrmCreateDS::showAdvanced(bool shown)
{
    // The height is fixed in both states, so the window has to be resized along with the tabs.
    pgAdvanced->setVisible(shown);
    setFixedHeight(shown ? advancedHeight : normalHeight);
}

// Loads everything for one company and template, and returns false before changing anything when
// either is empty, the company is not registered or the template leads to no program. The order
// matters: the company row must exist before loadRows reads it, and the driver list must be filled
// before loadRows selects from it.
bool TfrmCreateDS::Prepare(const QString &companyCode, const QString &templateId)
{
    if (companyCode.isEmpty() || templateId.isEmpty())
        return false;
    const QString companyName = m_module.RunSql(QStringLiteral("select CompanyName from Registration where Code = :Code"),
                                                QStringLiteral("CompanyName"), {{QStringLiteral("Code"), companyCode}});
    const QString programId = m_module.RunSql(QStringLiteral("select ProgramId from PLTemplate where Id = :Id"),
                                              QStringLiteral("ProgramId"), {{QStringLiteral("Id"), templateId}});
    // Existence is checked by Code, because an empty CompanyName could not be told from a missing
    // registration.
    const bool registered = !m_module.RunSql(QStringLiteral("select Code from Registration where Code = :Code"),
                                             QStringLiteral("Code"), {{QStringLiteral("Code"), companyCode}})
                                 .isEmpty();
    if (!registered || programId.isEmpty())
        return false;
    m_companyCode = companyCode;

    auto program = m_module.DBFunctions().CreateQuery(QStringLiteral("select * from PLProgram where Id = :Id"), false,
                                                      {{QStringLiteral("Id"), programId}});
    program->open();
    const auto text = [&program](const char *name) { return program->fieldByName(QLatin1String(name))->asString(); };
    *m_program = {text("Id"), text("Name"), text("DefaultDriver"), text("DBFileFilter"), text("DBDefaultExt"),
                  text("ProgramFileFilter"), text("ProgramDefaultExt"),
                  program->fieldByName(QStringLiteral("AllowCreate"))->asBoolean()};
    // These texts belong to the program, not the company: saving them changes them for other
    // companies that use the same program too.
    memDSNCreateInfo->setPlainText(text("DSNCreateInfo"));
    memFile->setPlainText(text("File"));
    memRegistry->setPlainText(text("Registry"));

    const QVariantMap code{{QStringLiteral("Code"), companyCode}};
    // The first visit creates the company's row; an existing one is left as it is. For program
    // "abc" and company "01" the data source name becomes "ABC_01". Auto Create starts from the
    // program's AllowCreate, and the driver from its default.
    if (m_module.RunSql(QStringLiteral("select Code from PLCompanyDSN where Code = :Code"), QStringLiteral("Code"), code)
            .isEmpty()) {
        m_module.RunSql(QStringLiteral("insert into PLCompanyDSN (Code, DSNName, CompanyName, IsActive, Driver) "
                                       "values (:Code, :DSNName, :CompanyName, :IsActive, :Driver)"),
                        {},
                        {{QStringLiteral("Code"), companyCode},
                         {QStringLiteral("DSNName"),
                          m_program->id.isEmpty() ? QString() : m_program->id.toUpper() + QLatin1Char('_') + companyCode},
                         {QStringLiteral("CompanyName"), companyName},
                         {QStringLiteral("IsActive"), m_program->allowCreate},
                         {QStringLiteral("Driver"), m_program->defaultDriver}});
    }

    // A program without a default driver has no ODBC source to set up, so only its directory
    // remains to be entered and CreateClick does nothing.
    const bool withDriver = !m_program->defaultDriver.isEmpty();
    cboDriver->clear();
    if (withDriver)
        cboDriver->addItems(OdbcCatalog::Drivers());
    lblProgDir->setText(withDriver ? importExeDirectory : QStringLiteral("Directory"));
    for (QWidget *control : std::initializer_list<QWidget *>{btnCreate, btnTest, chkAutoCreate, lblDriver, cboDriver,
                                                             lblImportData, edtDataLocation, btnBrowseData,
                                                             tglDataFolder, lblDsnCaption, lblDsnName})
        control->setEnabled(withDriver);
    tglDataFolder->setChecked(folderMode(m_program->dbDefaultExt));
    tglProgDirFolder->setChecked(folderMode(m_program->programDefaultExt));
    lblProgramName->setText(m_program->name);
    loadRows();
    // Set last, because it allows Finish and the destructor to save. Set any earlier, a failure
    // while loading would let half-filled widgets overwrite the stored rows.
    m_prepared = true;
    return true;
}

// Refills the widgets from the stored rows, so entries not yet saved are lost. Prepare calls it
// once, and CreateClick calls it again after creating a source.
void TfrmCreateDS::loadRows()
{
    auto row = m_module.DBFunctions().CreateQuery(QStringLiteral("select * from PLCompanyDSN where Code = :Code"), false,
                                                  {{QStringLiteral("Code"), m_companyCode}});
    row->open();
    const auto text = [&row](const char *name) { return row->fieldByName(QLatin1String(name))->asString(); };
    lblCompanyName->setText(text("CompanyName"));
    lblDsnName->setText(text("DSNName"));
    edtDataLocation->setText(text("PayrollDataLocation"));
    edtProgDir->setText(text("PayrollProgDir"));
    chkAutoCreate->setChecked(row->fieldByName(QStringLiteral("IsActive"))->asBoolean());
    if (!m_program->defaultDriver.isEmpty()) {
        const QString driver = text("Driver");
        // A stored driver that is not installed on this machine is added to the list. Otherwise
        // the box would stay on another driver, and the next save would store that one.
        if (cboDriver->findText(driver) < 0 && !driver.isEmpty())
            cboDriver->addItem(driver);
        cboDriver->setCurrentText(driver);
    }
    TtvnDBISAMTable *settings = settingsRow();
    edtUserName->setText(settings ? settings->fieldByName(QStringLiteral("UserName"))->asString() : QString());
    // Without a settings row there is nowhere to keep a user name or password, so both are
    // disabled.
    edtUserName->setEnabled(settings);
    btnPassword->setEnabled(settings);
}

// Gives the module's shared settings table positioned on this company, or nullptr when it has no
// row. The pointer is to the table and not to a copy, so it means this company only as long as
// nobody moves the cursor.
TtvnDBISAMTable *TfrmCreateDS::settingsRow()
{
    TtvnDBISAMTable &settings = m_module.table(QStringLiteral("tblSettings"));
    if (!settings.isActive())
        settings.open();
    // A row of this company already in edit is returned as it stands, without a locate in the
    // middle of the edit.
    if (settings.isEditing() && settings.fieldByName(QStringLiteral("CompanyId"))->asString() == m_companyCode)
        return &settings;
    return settings.locate(QStringLiteral("CompanyId"), m_companyCode) ? &settings : nullptr;
}

// Returns the password in its stored form. Code that needs the readable one passes it through
// PayrollPassword with the company code, as TestClick does.
QString TfrmCreateDS::storedPassword()
{
    TtvnDBISAMTable *settings = settingsRow();
    return settings ? settings->fieldByName(QStringLiteral("Password"))->asString() : QString();
}

// Writes the widgets to PLCompanyDSN, and the user name to the settings row if there is one.
// Prepare must have set the company code, since it selects the row in both tables.
void TfrmCreateDS::saveCompanyRow()
{
    QVariantMap values{{QStringLiteral("Code"), m_companyCode},
                       {QStringLiteral("PayrollDataLocation"), edtDataLocation->text()},
                       {QStringLiteral("PayrollProgDir"), edtProgDir->text()},
                       {QStringLiteral("IsActive"), chkAutoCreate->isChecked()}};
    QString statement = QStringLiteral("update PLCompanyDSN set PayrollDataLocation = :PayrollDataLocation, "
                                       "PayrollProgDir = :PayrollProgDir, IsActive = :IsActive");
    // Without a default driver the box is empty, and including it would wipe the stored driver.
    if (!m_program->defaultDriver.isEmpty()) {
        statement += QStringLiteral(", Driver = :Driver");
        values.insert(QStringLiteral("Driver"), cboDriver->currentText());
    }
    m_module.RunSql(statement + QStringLiteral(" where Code = :Code"), {}, values);
    if (TtvnDBISAMTable *settings = settingsRow()) {
        Engine::Field *userName = settings->fieldByName(QStringLiteral("UserName"));
        // The row goes into edit only when the name really differs, so an unchanged name causes no
        // write.
        if (userName->asString() != edtUserName->text()) {
            if (!settings->isEditing())
                settings->edit();
            userName->setAsString(edtUserName->text());
        }
        // This also posts an edit that was already open on the row when the method was called.
        if (settings->isEditing())
            settings->post();
    }
}

void TfrmCreateDS::saveProgramRow()
{
    m_module.RunSql(QStringLiteral("update PLProgram set DSNCreateInfo = :DSNCreateInfo, File = :File, "
                                   "Registry = :Registry where Id = :Id"),
                    {},
                    {{QStringLiteral("Id"), m_program->id},
                     {QStringLiteral("DSNCreateInfo"), memDSNCreateInfo->toPlainText()},
                     {QStringLiteral("File"), memFile->toPlainText()},
                     {QStringLiteral("Registry"), memRegistry->toPlainText()}});
}

void TfrmCreateDS::browse(QLineEdit *edit, QToolButton *folderToggle, const QString &filter, const QString &defaultExt)
{
    QString chosen;
    // The toggle beside the field decides between choosing a folder and choosing a file, whatever
    // the program's default was.
    if (folderToggle->isChecked()) {
        chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Payroll Data Location"), edit->text(),
                                                   QFileDialog::ShowDirsOnly);
    } else {
        QFileDialog dialog(this, QString(), edit->text(), qtFilter(filter));
        // Qt wants the bare suffix, so "*.mdb" is passed as "mdb".
        dialog.setDefaultSuffix(QString(defaultExt).remove(QLatin1String("*.")));
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles().value(0);
    }
    // A cancelled dialog leaves chosen empty, and the field keeps its old text.
    if (chosen.isEmpty())
        return;
    edit->setText(chosen);
    // The choice is stored at once, along with the other company fields, and does not wait for the
    // window to close.
    TovrinCommon::Guarded(QStringLiteral("CreateDataSource.Browse"), [this] { saveCompanyRow(); });
}

void TfrmCreateDS::message(const QString &text)
{
    QVariant value;
    TovrinCommon::DisplayDialog(5, QString(), text, QString(), QString(), false, value);
}

void TfrmCreateDS::CreateClick()
{
    if (m_program->defaultDriver.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TovrinCommon::Guarded(QStringLiteral("CreateDataSource.CreateClick"), [this] {
        // The link is switched off first: the data source under it is about to change.
        if (TtvnDBISAMTable *settings = settingsRow()) {
            // A running link is closed only when the stored flag says it is active and the module
            // has a payroll for the company. The stored flag is cleared below in either case.
            if (settings->fieldByName(QStringLiteral("Active"))->asBoolean()) {
                if (TPayroll *payroll = m_module.Payrolls().Find(m_companyCode)) {
                    payroll->CloseConnection();
                    payroll->Active = false;
                }
            }
            if (!settings->isEditing())
                settings->edit();
            settings->fieldByName(QStringLiteral("Active"))->setAsBoolean(false);
            settings->post();
        }
        // Saved before anything is created, because loadRows below refills the widgets from the
        // stored row and would drop unsaved entries.
        saveCompanyRow();
        if (chkAutoCreate->isChecked()) {
            saveProgramRow();
            const bool created = m_module.CreatePayrollDSN(
                m_program->id, m_companyCode, lblCompanyName->text(), edtDataLocation->text(), edtProgDir->text(),
                edtUserName->text(), storedPassword(), cboDriver->currentText(), false);
            // Read back whether or not the creation succeeded, so that the window shows what is
            // stored now.
            loadRows();
            if (created)
                message(QStringLiteral("DSN has been successfully created"));
        } else {
            openOdbcAdministrator(this);
            // The drivers may have changed in the administrator, so the list is read again; the
            // earlier choice is put back if it is still listed.
            const QString driver = cboDriver->currentText();
            cboDriver->clear();
            cboDriver->addItems(OdbcCatalog::Drivers());
            cboDriver->setCurrentText(driver);
        }
    });
    QApplication::restoreOverrideCursor();
}

void TfrmCreateDS::TestClick()
{
    // A missing data source gets its own message, with a hint on how to create one, before any
    // connection is tried.
    if (!PayrollConnection::DataSourceExists(lblDsnName->text())) {
        message(QStringLiteral("A datasource is not present. The link will not work until datasource is created either "
                               "manually or using the 'Auto Create' option."));
        return;
    }
    // The test uses the user name as typed, saved or not, with the stored password turned into its
    // readable form.
    if (TestConnection(edtUserName->text(), TPaylinkTables::PayrollPassword(storedPassword(), m_companyCode)))
        message(QStringLiteral("Test connection was successful on this PC\r\rPlease note that this may not work on "
                               "other PCs if the correct ODBC driver has not been installed!"));
}

// Opens a temporary connection to the data source, shows the error text if that fails and returns
// whether it opened. The fixed connection name can be used again because it is removed after each
// test.
bool TfrmCreateDS::TestConnection(const QString &userName, const QString &password)
{
    const QString name = QStringLiteral("datasource-test");
    bool connected = false;
    QString error;
    {
        // The enclosing block ends the life of this object before removeDatabase runs; Qt warns
        // that the connection is still in use if a copy of it remains.
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        try {
            connection.setDatabaseName(OdbcConnectionText::qtDatabaseName(OdbcConnectionText::compose(
                {{QStringLiteral("DSN"), lblDsnName->text()}, {QStringLiteral("UID"), userName},
                 {QStringLiteral("PWD"), password}})));
            connected = connection.open();
            error = connection.lastError().text();
        } catch (...) {
            // An exception becomes an error text here, so the connection is still closed and
            // removed, and the user sees one kind of message for both failures.
            error = TovrinCommon::exceptionMessage(std::current_exception());
        }
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!connected)
        TovrinCommon::DialogErrorMessage(
            QStringLiteral("Problem encountered trying to make a connection,  Error received was: \r\r") + error);
    return connected;
}

void TfrmCreateDS::PasswordClick()
{
    TtvnDBISAMTable *settings = settingsRow();
    if (!settings)
        return;
    // The dialog is given the present password in readable form.
    const QString plain = TPaylinkTables::PayrollPassword(storedPassword(), m_companyCode);
    // The dialog does not show the name in this mode but wants one.
    const QString name = edtUserName->text().isEmpty() ? m_companyCode : edtUserName->text();
    Admin::TFUser dialog(Admin::UserDialogGiven{Admin::UserStoredPassword, name, plain}, Admin::UserDialogServices{},
                         this);
    // The button's position is relative to this window, so pos() is added to get screen
    // coordinates; the dialog then opens 90 pixels below the top of the button.
    const QPoint buttonTop = btnPassword->mapTo(this, QPoint(0, 0));
    dialog.move(pos() + buttonTop + QPoint(0, 90));
    // Cancelling changes nothing. The settings table is shared, so a replacement for this call
    // must leave its cursor on the company's row, which is edited next.
    if (!runPasswordDialog(dialog))
        return;
    Engine::Field *password = settings->fieldByName(QStringLiteral("Password"));
    if (!settings->isEditing())
        settings->edit();
    password->clear();
    // The new password is sealed before it goes into the field, the form that storedPassword later
    // returns.
    password->setAsString(SealedSecret::seal(dialog.password()));
    settings->post();
}

// Saves both rows and then publishes the result. Before a successful Prepare it does nothing, and
// SelectedDatasource keeps its value.
void TfrmCreateDS::Finish()
{
    if (!m_prepared)
        return;
    TovrinCommon::Guarded(QStringLiteral("CreateDataSource.FormClose"), [this] {
        saveCompanyRow();
        saveProgramRow();
    });
    // The name is reported only if the data source exists on this machine; an empty result tells
    // the caller that there is none to use.
    SelectedDatasource = PayrollConnection::DataSourceExists(lblDsnName->text()) ? lblDsnName->text() : QString();
}

// Accept, reject and the window's close button all end here in QDialog, so Escape saves just as
// Exit does; there is no way to leave and discard.
void TfrmCreateDS::done(int result)
{
    Finish();
    QDialog::done(result);
}

// When Prepare refuses the company or template, no window appears and nothing is saved.
void TfrmCreateDS::Execute(const QString &companyCode, const QString &templateId)
{
    if (Prepare(companyCode, templateId))
        exec();
}
