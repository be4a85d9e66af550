/*
 * Lets the user choose a definition, a file and a company, shows the file's rows in a grid and
 * hands the selected rows to SmartImportRun. prepare() comes first and fills the lists;
 * viewImport() then reads the file into a fresh work table, and process() works on that table and
 * the company kept with it. The grid reads the table through a data source, so the three are taken
 * apart in the order grid, source, table. The grid's visibility doubles as the sign that a file
 * has been read: it is hidden before a read and shown after a successful one.
 */
#include "SmartImportPanel.h"

#include "ImportDefinitions.h"
#include "ImportWidgets.h"
#include "ImportReader.h"
#include "LiveImport.h"
#include "SmartImportRead.h"
#include "TFImport.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Progress.h"
#include "screens/main/TFMain.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DataGrid.h"
#include "toolkit/GridSettings.h"
#include "toolkit/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char HeadingText[] = "Import Common Fields from External Source";
const char PanelText[] =
    "Import of common HR fields using a user-defined format text file.  If a import key is present in the import "
    "file format then HR will check whether the employee defined by this import key exists and if it does will "
    "update rather than create a new employee entry.  \n\nTo import, first select an import definition, ensure the "
    "file location is correct and then press the View Import File option.  A list of all available entries will "
    "display in the grid.  Select the items you wish to import and press the Process button";

constexpr int ListLines = 10;

QString importFolder()
{
    // applicationDirPath() needs an application object, so without one the folder is empty.
    return QCoreApplication::instance() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Import"))
                                        : QString();
}

} // namespace

SmartImportPanel::SmartImportPanel(TCustomTables &custom, TCommonTables &common, QWidget *parent)
    : QWidget(parent)
    , m_custom(custom)
    , m_common(common)
{
    setObjectName(QStringLiteral("grpProcess4"));
    build();
}

SmartImportPanel::~SmartImportPanel()
{
    // Members are destroyed before the QWidget base deletes its children, so the grid outlives
    // m_source and m_work. Without this line it would still point to a deleted data source while
    // it is being torn down.
    dxDBGrid3->setDataSource(nullptr);
}

Engine::DataSet &SmartImportPanel::definitions() const
{
    // The cursor is shared with the definition dialog, and its current row serves as the chosen
    // definition, so callers place it with find() or first() before ImportDefinitions::current()
    // reads it.
    return m_common.dataSet(QStringLiteral("TcomImportDefinition"));
}

void SmartImportPanel::build()
{
    auto *heading = new QLabel(QLatin1String(HeadingText), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    auto *text = new QLabel(QLatin1String(PanelText), this);
    text->setWordWrap(true);

    iconDefinition = new QToolButton(this);
    iconDefinition->setObjectName(QStringLiteral("iconDefinition"));
    iconDefinition->setText(QStringLiteral("Define Import"));
    ImportWidgets::setHint(iconDefinition, QStringLiteral("Define Import|Define Import Definition"));
    wwDBLookupCombo3 = new QComboBox(this);
    wwDBLookupCombo3->setObjectName(QStringLiteral("wwDBLookupCombo3"));
    wwDBLookupCombo3->setMaxVisibleItems(ListLines);
    FilenameEdit1 = new QLineEdit(this);
    FilenameEdit1->setObjectName(QStringLiteral("FilenameEdit1"));
    auto *browseButton = new QToolButton(this);
    browseButton->setText(QStringLiteral("..."));
    wwDBLookupCombo4 = new QComboBox(this);
    wwDBLookupCombo4->setObjectName(QStringLiteral("wwDBLookupCombo4"));
    wwDBLookupCombo4->setMaxVisibleItems(ListLines);
    iconView = new QToolButton(this);
    iconView->setObjectName(QStringLiteral("iconView"));
    iconView->setText(QStringLiteral("View Import"));
    ImportWidgets::setHint(iconView, QStringLiteral("View Import|View available items in import file"));
    CheckBox6 = new QCheckBox(QStringLiteral("Add All?"), this);
    CheckBox6->setObjectName(QStringLiteral("CheckBox6"));
    lblCount3 = new QLabel(QStringLiteral("0 Entries"), this);
    lblCount3->setObjectName(QStringLiteral("lblCount3"));
    dxDBGrid3 = new Toolkit::DataGrid(this);
    dxDBGrid3->setObjectName(QStringLiteral("dxDBGrid3"));
    dxDBGrid3->setMultiSelect(true);
    dxDBGrid3->setEditable(true);

    auto *fields = new QGridLayout;
    fields->addWidget(iconDefinition, 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("Definition"), this), 0, 1);
    fields->addWidget(wwDBLookupCombo3, 0, 2, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("File Name"), this), 1, 1);
    fields->addWidget(FilenameEdit1, 1, 2);
    fields->addWidget(browseButton, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Company"), this), 2, 1);
    fields->addWidget(wwDBLookupCombo4, 2, 2, 1, 2);
    fields->addWidget(iconView, 3, 0);
    auto *counts = new QHBoxLayout;
    counts->addWidget(CheckBox6);
    counts->addStretch();
    counts->addWidget(lblCount3);
    auto *page = new QVBoxLayout(this);
    page->addWidget(heading);
    page->addWidget(text);
    page->addLayout(fields);
    page->addLayout(counts);
    page->addWidget(dxDBGrid3, 1);

    // activated comes from the user's choice alone, not from setCurrentText(), which is why
    // prepare() and openDefinitionDialog() call definitionChosen() themselves.
    connect(wwDBLookupCombo3, &QComboBox::activated, this, [this] { definitionChosen(); });
    connect(iconDefinition, &QToolButton::clicked, this, [this] { openDefinitionDialog(); });
    connect(browseButton, &QToolButton::clicked, this, [this] { browse(); });
    connect(iconView, &QToolButton::clicked, this, [this] { viewImport(); });
    // clicked is not emitted by setChecked(), so readFile() has to call selectAll() as well when
    // it ticks the box.
    connect(CheckBox6, &QCheckBox::clicked, this, [this](bool checked) { selectAll(checked); });
    connect(dxDBGrid3, &Toolkit::DataGrid::selectedCountChanged, this, [this] { updateCount(); });
    // A value the user types over one the file could not give is written like the others.
    connect(dxDBGrid3, &Toolkit::DataGrid::rowEdited, this, [this](int, const QString &fieldName) {
        if (m_work)
            ImportReader::clearFailed(*m_work, fieldName);
    });
    // The run relies on the last two: the failed column decides which values are skipped, and the
    // line column is quoted in failure messages. Typing in them would mislead it.
    dxDBGrid3->setCellReadOnlyRule([](int, const QString &fieldName) {
        return fieldName == QLatin1String("Action") || fieldName == QLatin1String(ImportReader::LineColumn)
               || fieldName == QLatin1String(ImportReader::FailedColumn);
    });
}

void SmartImportPanel::prepare()
{
    // process() refuses to run while the company is negative, so a new start needs a new
    // successful read.
    m_smartImportCompany = -1;
    TovrinCommon::Guarded(QStringLiteral("Processes.SmartImportPrepare"), [this] {
        LiveImport::opened(m_custom.secondModule()->dataSet(QStringLiteral("FStaffWork")));
        Engine::DataSet &definitionRows = LiveImport::opened(definitions());
        wwDBLookupCombo3->clear();
        wwDBLookupCombo3->addItems(ImportDefinitions::descriptions(definitionRows));
        definitionRows.first();
        wwDBLookupCombo3->setCurrentText(ImportDefinitions::current(definitionRows).description);
        wwDBLookupCombo4->clear();
        if (Engine::DataSet *registrations = m_common.registrationCursor()) {
            LiveImport::opened(*registrations);
            for (const QVariantList &row :
                 registrations->columnValues({registrations->fieldByName(QStringLiteral("CompanyName"))}))
                wwDBLookupCombo4->addItem(row.value(0).toString());
        }
        definitionChosen();
    });
    // Hiding the grid also makes canProcess() false, so a work table left from an earlier view
    // cannot be processed.
    CheckBox6->hide();
    lblCount3->hide();
    dxDBGrid3->hide();
}

void SmartImportPanel::definitionChosen()
{
    // find() moves the shared cursor to the definition, from which current() then reads. Quotes in
    // the stored path are removed: "C:\hr\staff.txt" is shown without its quotes. With no match
    // the file name stays as it was.
    if (ImportDefinitions::find(definitions(), wwDBLookupCombo3->currentText()))
        FilenameEdit1->setText(ImportDefinitions::current(definitions()).directoryFileLoc.remove(QLatin1Char('"')));
}

void SmartImportPanel::openDefinitionDialog()
{
    {
        TFImport dialog(definitions(), window());
        dialog.exec();
    }
    const QString chosen = wwDBLookupCombo3->currentText();
    wwDBLookupCombo3->clear();
    wwDBLookupCombo3->addItems(ImportDefinitions::descriptions(definitions()));
    // The user's choice is found again by its text. If that description has been renamed or
    // deleted, setCurrentText() changes nothing and the list stays on its first entry, which
    // addItems() made current.
    wwDBLookupCombo3->setCurrentText(chosen);
    definitionChosen();
}

void SmartImportPanel::browse()
{
    QString start = FilenameEdit1->text();
    start.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), ImportReader::normalisedPath(start, importFolder()));
    if (!chosen.isEmpty())
        FilenameEdit1->setText(chosen);
}

bool SmartImportPanel::viewImport()
{
    // Stays false when readFile() throws. The exception is reported here and not passed on, so the
    // ProgressFinish call below is still reached.
    bool read = false;
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Processing"), true);
    try {
        read = readFile();
    } catch (...) {
        TovrinCommon::CallError(QStringLiteral("(PRG) Processes.iconViewClick\r\r")
                  + TovrinCommon::exceptionMessage(std::current_exception()));
    }
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 1, 0, 0, QString(), false);
    return read;
}

bool SmartImportPanel::readFile()
{
    // The description is all that ties the list to the dataset. Nothing has been hidden or cleared
    // yet, so an earlier view survives a name that is not found.
    if (!ImportDefinitions::find(definitions(), wwDBLookupCombo3->currentText()))
        return false;
    const ImportDefinitions::Definition definition = ImportDefinitions::current(definitions());
    for (QWidget *widget : std::initializer_list<QWidget *>{dxDBGrid3, CheckBox6, lblCount3})
        widget->hide();
    // From the user to the used: the grid lets go of the source before it is deleted, and the
    // source goes before the table it was built on is replaced.
    dxDBGrid3->setDataSource(nullptr);
    m_source.reset();
    m_work = std::make_unique<Engine::MemTable>();
    m_failedRows.clear();
    Engine::DataSet *registrations = m_common.registrationCursor();
    const QString companyName = wwDBLookupCombo4->currentText();
    // -1 stands for no registration cursor as well as for an unknown name. The work table is
    // already new and the grid hidden by now, so after this failure nothing can be processed.
    const qint64 company = registrations ? SmartImportRead::registeredCompany(*registrations, companyName) : -1;
    if (company < 0) {
        TovrinCommon::CallError(QStringLiteral("The company %1 is not a registered company").arg(companyName));
        return false;
    }
    Engine::DataSet &staff = LiveImport::opened(m_custom.secondModule()->dataSet(QStringLiteral("FStaffWork")));
    const QString fileName = ImportReader::normalisedPath(FilenameEdit1->text(), importFolder());
    const SmartImportRead::Result result = SmartImportRead::read(definition, fileName, company, staff, *m_work);
    for (const QString &name : result.unknownNames) {
        QVariant none;
        TovrinCommon::DisplayDialog(5, QString(), name, QString(), QString(), false, none);
    }
    if (!result.error.isEmpty()) {
        TovrinCommon::CallError(result.error);
        return false;
    }
    // Kept from this read and not taken from the list at Process time: the rows were marked
    // against this company's payroll keys, so choosing another company afterwards has no effect
    // until the file is viewed again.
    m_smartImportCompany = company;
    // Rows are kept counting from 0, as the bold rule below looks them up: a third row with an
    // unread value is stored as 2.
    const QList<QVariantList> failed = m_work->columnValues({m_work->fieldByName(QLatin1String(ImportReader::FailedColumn))});
    for (int row = 0; row < failed.size(); ++row)
        if (!failed.at(row).value(0).toString().isEmpty())
            m_failedRows.insert(row);
    m_source = std::make_unique<Toolkit::DataSource>(m_work.get());
    m_source->setObjectName(QStringLiteral("memSImport"));
    dxDBGrid3->setDataSource(m_source.get());
    // The user's stored column settings and the list events, as every list of the program has.
    if (TFMain *main = TFMain::instance())
        main->AssignGridSettings(*dxDBGrid3, *m_work, Toolkit::GridOptions{});
    dxDBGrid3->setMultiSelect(true); // the settings may have turned it off
    dxDBGrid3->setColumnHidden(QLatin1String(ImportReader::LineColumn), true);
    // Rows holding a value the file could not give are drawn in bold; "Not Read" names the cells.
    dxDBGrid3->setRowBoldRule([this](int row) { return m_failedRows.contains(row); });
    for (QWidget *widget : std::initializer_list<QWidget *>{dxDBGrid3, CheckBox6, lblCount3})
        widget->show();
    CheckBox6->setChecked(true);
    selectAll(true);
    return true;
}

void SmartImportPanel::selectAll(bool all)
{
    if (all)
        dxDBGrid3->view()->selectAll();
    else
        dxDBGrid3->view()->clearSelection();
    updateCount();
}

void SmartImportPanel::updateCount()
{
    const int rows = m_work && m_work->isActive() ? m_work->recordCount() : 0;
    lblCount3->setText(QStringLiteral("%1 entries     %2 selected").arg(rows).arg(dxDBGrid3->selectedCount()));
}

bool SmartImportPanel::canProcess() const
{
    // isVisible() also asks that the panel's window is shown, so a panel not on display cannot
    // process even with rows read.
    return m_work && m_work->isActive() && dxDBGrid3->isVisible();
}

SmartImportRun::Report SmartImportPanel::process()
{
    SmartImportRun::Report report;
    if (!canProcess() || m_smartImportCompany < 0)
        return report;
    QList<int> rows;
    // Bookmarks become record numbers before the run starts, because UpdateHREmps() goes to its
    // rows by number. This moves the work table's cursor.
    for (const Engine::Bookmark &bookmark : dxDBGrid3->selectedBookmarks()) {
        m_work->gotoBookmark(bookmark);
        rows.append(m_work->recNo());
    }
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, int(rows.size()), QStringLiteral("Processing"), true);
    TovrinCommon::Guarded(QStringLiteral("Processes.UpdateHREmps"), [&] {
        SmartImportRun::Services services = LiveImport::services(m_custom, m_common);
        const int total = int(rows.size());
        // The one callback LiveImport leaves empty, as it needs the number of rows: with 8
        // selected it reports 1 of 8 up to 8 of 8.
        services.progress = [total](int done) {
            TovrinCommon::ProgressBarDo(TovrinCommon::ProgressPosition, 1, done, total, QStringLiteral("Processing"), true);
        };
        report = SmartImportRun::UpdateHREmps(*m_work, rows, m_smartImportCompany, services);
    });
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 1, 0, 0, QString(), false);
    QVariant none;
    TovrinCommon::DisplayDialog(5, QStringLiteral("Smart Import"), report.summary(), QString(), QString(), false, none);
    return report;
}
