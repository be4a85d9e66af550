/*
 * Maintains the import datasets of the payroll-link templates, the payroll fields of each dataset
 * and the categories of the HR fields, on three tab pages. The tables, lookup queries and data
 * sources live in Data and are built before the controls that bind to them; Prepare then opens
 * them and loads the name maps that the calculated fields read. PostPending is the gate: changing
 * page, adding a dataset, opening the link window and closing go on only when it has stored the
 * pending edits. The dataset chosen on the fields page becomes the payroll-field filter. A saved
 * change to a dataset's SQL selects that dataset there and refreshes its fields.
 */
#include "TfrmFieldSetup.h"

#include "BarButtons.h"
#include "ScreenTexts.h"
#include "TfrmDelphiTables.h"

#include "payroll/fields/PayrollFieldRefresh.h"
#include "payroll/link/PaylinkTables.h"
#include "payroll/templates/TemplateCopy.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/TransactionScope.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBMemo.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PayrollScreens;

namespace {

// The hourglass while a routine runs.
struct WaitCursor
{
    // Qt stacks override cursors, so every set needs its restore. Tying the pair to a scope covers
    // early returns and exceptions.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

struct Label
{
    const char *field;
    const char *label;
};

// Sets the captions the grids show, as column() gives none of its own. A name without a field in
// the set is passed over.
void label(Engine::DataSet &set, std::initializer_list<Label> labels)
{
    for (const Label &entry : labels) {
        if (Engine::Field *field = set.findField(QLatin1String(entry.field)))
            field->setDisplayLabel(QLatin1String(entry.label));
    }
}

// Adds a field that stores nothing itself: it shows the result column of the source row whose
// sourceKey equals this row's key. For LookupCategory, a DisplayCategoryId of 3 shows the Name of
// the category with Id 3. Only a pointer to the source is kept, so the source has to live as long
// as the field is read.
Engine::Field *lookupField(Engine::DataSet &set, const char *name, int size, Engine::DataSet &source, const char *key,
                           const char *sourceKey, const char *result)
{
    Engine::Field *field = set.addField(QLatin1String(name), Engine::FieldType::String, size, Engine::FieldKind::Lookup);
    field->lookupDataSet = &source;
    field->keyFields = QLatin1String(key);
    field->lookupKeyFields = QLatin1String(sourceKey);
    field->lookupResultField = QLatin1String(result);
    return field;
}

// The table is returned closed, for Prepare to open. The database is a parameter because the HR
// fields are read from DBCommon, not from the payroll-link database.
std::unique_ptr<TtvnDBISAMTable> table(const TPaylinkTables &module, const char *name, const char *database, const char *tableName)
{
    auto made = std::make_unique<TtvnDBISAMTable>();
    made->setName(QLatin1String(name));
    made->setSessionName(module.sessionName());
    made->setDatabaseName(QLatin1String(database));
    made->setTableName(QLatin1String(tableName));
    made->Audit = false;
    made->Email = false;
    return made;
}

// Uses the module's database; a caller that needs another one sets it afterwards, as buildDatasets
// does for the lookup tables.
std::unique_ptr<Engine::Query> query(const TPaylinkTables &module, const char *name, const char *sql)
{
    auto made = std::make_unique<Engine::Query>();
    made->setName(QLatin1String(name));
    made->setSessionName(module.sessionName());
    made->setDatabaseName(module.databaseName());
    made->setSql(QLatin1String(sql));
    return made;
}

// The box lists the display column and, once bound, stores the key column in the bound field. A
// width of 0 leaves the minimum width as it is.
Toolkit::DBLookupCombo *lookupCombo(QWidget *parent, const char *name, Engine::DataSet &list, const char *key,
                                    const char *display, int rows, int width)
{
    auto *combo = new Toolkit::DBLookupCombo(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setLookupField(QLatin1String(key));
    combo->setLookupDataSet(&list);
    combo->setSelectedColumns({QLatin1String(display) + QStringLiteral("\t40\t")});
    combo->setListOnly(true);
    combo->setMaxVisibleItems(rows);
    if (width > 0)
        combo->setMinimumWidth(width);
    return combo;
}

// A column captioned by its field's label.
Toolkit::GridColumn column(const char *field, int width, Toolkit::ColumnKind kind = Toolkit::ColumnKind::Mask)
{
    Toolkit::GridColumn made;
    made.fieldName = QLatin1String(field);
    made.width = width;
    made.kind = kind;
    return made;
}

} // namespace

// Members are destroyed in reverse order, so the sources go before the sets they point to. The
// queries also go before the tables whose lookup fields refer to them, so the tables must be
// closed by then.
struct TfrmFieldSetup::Data
{
    std::unique_ptr<TtvnDBISAMTable> programDataset, payrollField, hrField;
    std::unique_ptr<Engine::Query> datasets, templates, displayCategory, displayCategory2, tables;
    std::unique_ptr<Toolkit::DataSource> datasetSource, payrollFieldSource, hrFieldSource;
};

TfrmFieldSetup::TfrmFieldSetup(TPaylinkTables &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_data(std::make_unique<Data>())
{
    setObjectName(QStringLiteral("frmFieldSetup"));
    setWindowTitle(QStringLiteral("Field Setup"));
    resize(820, 600);
    // The link window is already prepared when it is handed over, so a replacement can work on its
    // rows without showing it.
    runDelphiTables = [](TfrmDelphiTables &window) { window.exec(); };
    buildDatasets();
    buildLayout();
}

TfrmFieldSetup::~TfrmFieldSetup()
{
    // The controls go before the rows they show.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // The tables' handlers and lookup fields reach into this window and the queries, so the tables
    // are closed while both still exist.
    for (Engine::DataSet *set : {static_cast<Engine::DataSet *>(m_data->programDataset.get()),
                                 static_cast<Engine::DataSet *>(m_data->payrollField.get()),
                                 static_cast<Engine::DataSet *>(m_data->hrField.get())})
        set->close();
}

TtvnDBISAMTable &TfrmFieldSetup::tblProgramDataset() const { return *m_data->programDataset; }
TtvnDBISAMTable &TfrmFieldSetup::tblPayrollField() const { return *m_data->payrollField; }
TtvnDBISAMTable &TfrmFieldSetup::tblHRField() const { return *m_data->hrField; }
Engine::Query &TfrmFieldSetup::qryDatasets() const { return *m_data->datasets; }

void TfrmFieldSetup::buildDatasets()
{
    Data &d = *m_data;
    d.templates = query(m_module, "qryTemplate", "select Id, Name from PLTemplate");
    // Listname is the text the filter box shows and is searched by. Template Monthly with dataset
    // Staff gives "Monthly - Staff"; sqlChanged builds the same text, so the two forms have to
    // stay alike. The inner join leaves out datasets whose template does not exist.
    d.datasets = query(m_module, "qryDatasets",
                       "select d.TemplateId, t.Name || ' - ' || d.DatasetName as Listname, t.Name, d.DatasetName "
                       "from PLProgramDataset d inner join PLTemplate t on t.Id = d.TemplateId "
                       "order by t.Name, d.DatasetName");
    d.displayCategory = query(m_module, "qryDisplayCategory", "select Id, Name from PLDisplayCategory order by Name");
    // The same rows in a set of their own: the payroll fields and the HR fields each look up in a
    // separate set, so neither moves the other's position.
    d.displayCategory2 = query(m_module, "qryDisplayCategory2", "select Id, Name from PLDisplayCategory order by Name");
    // Tables with a null or empty KeyField are kept out of the lookup list.
    d.tables = query(m_module, "qryTable",
                     "select t.\"Table\" as Code, t.Description from \"Table\" t where t.KeyField is not null and t.KeyField <> '' "
                     "order by t.Description");
    d.tables->setDatabaseName(QStringLiteral("DBCommon"));

    d.programDataset = table(m_module, "tblProgramDataset", "DBPayLink", "PLProgramDataset");
    d.programDataset->setIndexFieldNames(QStringLiteral("TemplateId;DatasetName"));
    // The stored columns get their field objects while the table is still closed, so that label()
    // finds them and the calculated field can stand beside them.
    d.programDataset->addFieldsForStoredColumns();
    d.programDataset->addField(QStringLiteral("TemplateName"), Engine::FieldType::String, 40, Engine::FieldKind::Calculated);
    label(*d.programDataset, {{"TemplateName", "Template"}, {"DatasetName", "Dataset Name"}, {"DatasetSql", "SQL"},
                              {"IsEmployeeSub", "Masterfile?"}, {"UseLinkingKeys", "Use Linking Key?"}});
    d.programDataset->onCalcFields = [this](Engine::DataSet &set) { calcDataset(set); };
    d.programDataset->beforePost = [this](Engine::DataSet &set) { beforeDatasetPost(set); };

    d.payrollField = table(m_module, "tblPayrollField", "DBPayLink", "PLPayrollField");
    d.payrollField->setIndexFieldNames(QStringLiteral("DisplayOrder;FieldName"));
    d.payrollField->addFieldsForStoredColumns();
    lookupField(*d.payrollField, "LookupCategory", 30, *d.displayCategory, "DisplayCategoryId", "Id", "Name")
        ->setDisplayLabel(QStringLiteral("Category"));
    // Calculated from m_hrDescriptions instead of looked up; the text it shows is itself a
    // calculated field of the HR table.
    d.payrollField->addField(QStringLiteral("LookupHRField"), Engine::FieldType::String, 130, Engine::FieldKind::Calculated)
        ->setDisplayLabel(QStringLiteral("Linking Key"));
    lookupField(*d.payrollField, "LookupTableCode", 60, *d.tables, "TableCode", "Code", "Description")
        ->setDisplayLabel(QStringLiteral("LookupTable"));
    label(*d.payrollField, {{"FieldName", "Field Name"}, {"FieldDescription", "Description"}, {"DisplayOrder", "Order"},
                            {"VisibleToUser", "Visible?"}, {"AddNew", "Add?"}, {"ReadOnly", "Read Only?"},
                            {"TableCode", "Table Code"}});
    d.payrollField->onCalcFields = [this](Engine::DataSet &set) { calcPayrollField(set); };
    // The filter reads the two members at each call, so a change takes effect on the next refresh.
    // An empty m_filterTemplate lets any template through, while the dataset name must match in
    // either case.
    d.payrollField->setOnFilterRecord([this](Engine::DataSet &row, bool &accept) {
        accept = row.fieldByName(QStringLiteral("DatasetName"))->asString() == m_filterDataset
                 && (m_filterTemplate.isEmpty() || row.fieldByName(QStringLiteral("TemplateId"))->asString() == m_filterTemplate);
    });
    d.payrollField->setFiltered(true);

    d.hrField = table(m_module, "tblHRField", "DBCommon", "rbField");
    d.hrField->setIndexFieldNames(QStringLiteral("Id"));
    d.hrField->addFieldsForStoredColumns();
    lookupField(*d.hrField, "LookupCategory", 30, *d.displayCategory2, "ImportCategory", "Id", "Name")
        ->setDisplayLabel(QStringLiteral("Category"));
    d.hrField->addField(QStringLiteral("Description"), Engine::FieldType::String, 130, Engine::FieldKind::Calculated);
    label(*d.hrField, {{"TableName", "Table Name"}, {"FieldName", "Field Name"}, {"UserAlias", "Field Alias"},
                       {"ImportVisible", "Visible?"}});
    d.hrField->onCalcFields = [this](Engine::DataSet &set) { calcHRField(set); };
    // The same table feeds the HR grid, the Linking Key list and m_hrDescriptions, so rows with an
    // Id of 0 or less are missing from all three.
    d.hrField->setOnFilterRecord([](Engine::DataSet &row, bool &accept) {
        accept = row.fieldByName(QStringLiteral("Id"))->asInteger() > 0;
    });
    d.hrField->setFiltered(true);

    d.datasetSource = std::make_unique<Toolkit::DataSource>(d.programDataset.get());
    d.payrollFieldSource = std::make_unique<Toolkit::DataSource>(d.payrollField.get());
    d.hrFieldSource = std::make_unique<Toolkit::DataSource>(d.hrField.get());
}

void TfrmFieldSetup::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    btnAdd = BarButtons::add(bar, "btnAdd", QStringLiteral("Create Import Dataset|Create import dataset"));
    btnRefresh = BarButtons::add(bar, "btnRefresh", QStringLiteral("Refresh|Refresh from import dataset"));
    btnDelete = BarButtons::add(bar, "btnDelete", QStringLiteral("Delete Import Dataset|Delete import dataset"));
    auto *exit = BarButtons::add(bar, "btnExit", QStringLiteral("&Exit|Close"));
    layout->addWidget(bar);
    pgcSetup = new QTabWidget(this);
    pgcSetup->setObjectName(QStringLiteral("pgcSetup"));
    pgcSetup->addTab(buildDatasetPage(), QStringLiteral("Import Datasets"));
    pgcSetup->addTab(buildFieldPage(), QStringLiteral("Import Fields"));
    pgcSetup->addTab(buildHRPage(), QStringLiteral("Peplar/Safrin Fields"));
    layout->addWidget(pgcSetup, 1);

    connect(btnAdd, &QToolButton::clicked, this, &TfrmFieldSetup::AddDatasetClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmFieldSetup::DeleteDatasetClick);
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmFieldSetup::RefreshClick);
    connect(exit, &QToolButton::clicked, this, &QDialog::accept);
    connect(pgcSetup, &QTabWidget::currentChanged, this, &TfrmFieldSetup::pageChanged);
    // The signal was connected after the tabs were added, so the buttons' first state is set by a
    // direct call.
    pageChanged(0);
}

QWidget *TfrmFieldSetup::buildDatasetPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    Data &d = *m_data;
    auto *templateRow = new QHBoxLayout;
    cboTemplate = lookupCombo(page, "cboTemplate", *d.templates, "Id", "Name", 12, 0);
    cboTemplate->bind(d.datasetSource.get(), QStringLiteral("TemplateId"));
    // The template is half of the key that ties payroll fields, rules and table links to the
    // dataset, so the box stays locked until Allow Edit is pressed.
    cboTemplate->setEnabled(false);
    cboTemplate->installEventFilter(this);
    btnAllowEdit = new QToolButton(page);
    btnAllowEdit->setObjectName(QStringLiteral("btnAllowEdit"));
    btnAllowEdit->setText(QStringLiteral("Allow Edit"));
    btnAllowEdit->setCheckable(true);
    templateRow->addWidget(cboTemplate, 1);
    templateRow->addWidget(btnAllowEdit);
    form->addRow(QStringLiteral("Template"), templateRow);
    edtDatasetName = new Toolkit::DBLineEdit(page);
    edtDatasetName->setObjectName(QStringLiteral("edtDatasetName"));
    edtDatasetName->bind(d.datasetSource.get(), QStringLiteral("DatasetName"));
    form->addRow(QStringLiteral("Dataset Name"), edtDatasetName);
    chkMasterfile = new Toolkit::DBCheckBox(QStringLiteral("Masterfile?"), page);
    chkMasterfile->setObjectName(QStringLiteral("chkMasterfile"));
    chkMasterfile->bind(d.datasetSource.get(), QStringLiteral("IsEmployeeSub"));
    chkUseLinkingKey = new Toolkit::DBCheckBox(QStringLiteral("Use Linking Key?"), page);
    chkUseLinkingKey->setObjectName(QStringLiteral("chkUseLinkingKey"));
    chkUseLinkingKey->bind(d.datasetSource.get(), QStringLiteral("UseLinkingKeys"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkMasterfile);
    checks->addWidget(chkUseLinkingKey);
    btnDelphiLink = new QToolButton(page);
    btnDelphiLink->setObjectName(QStringLiteral("btnDelphiLink"));
    btnDelphiLink->setText(QStringLiteral("Delphi Table Link"));
    btnDelphiLink->setToolTip(QStringLiteral("Link required Delphi tables"));
    checks->addStretch();
    checks->addWidget(btnDelphiLink);
    form->addRow(checks);
    memSql = new Toolkit::DBMemo(page);
    memSql->setObjectName(QStringLiteral("memSql"));
    memSql->bind(d.datasetSource.get(), QStringLiteral("DatasetSql"));
    form->addRow(QStringLiteral("SQL"), memSql);
    layout->addLayout(form);
    dbgDatasets = new Toolkit::DataGrid(page);
    dbgDatasets->setObjectName(QStringLiteral("dbgDatasets"));
    layout->addWidget(dbgDatasets, 1);
    // The box follows the button's state, so code that checks or unchecks the button locks or
    // unlocks the box as well.
    connect(btnAllowEdit, &QToolButton::toggled, cboTemplate, &QWidget::setEnabled);
    connect(btnDelphiLink, &QToolButton::clicked, this, &TfrmFieldSetup::DelphiTableLinkClick);
    return page;
}

QWidget *TfrmFieldSetup::buildFieldPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    Data &d = *m_data;
    auto *filterRow = new QHBoxLayout;
    lblFilter = new QLabel(QStringLiteral("Filter by Import Dataset"), page);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    cboFilter = new QComboBox(page);
    cboFilter->setObjectName(QStringLiteral("cboFilter"));
    cboFilter->setMaxVisibleItems(25);
    cboFilter->setMinimumWidth(300);
    filterRow->addWidget(lblFilter);
    filterRow->addWidget(cboFilter, 1);
    layout->addLayout(filterRow);
    dbgPayrollFields = new Toolkit::DataGrid(page);
    dbgPayrollFields->setObjectName(QStringLiteral("dbgPayrollFields"));
    layout->addWidget(dbgPayrollFields, 1);
    auto *lookups = new QFormLayout;
    cboCategory = lookupCombo(page, "cboCategory", *d.displayCategory, "Id", "Name", 12, 0);
    cboCategory->bind(d.payrollFieldSource.get(), QStringLiteral("DisplayCategoryId"));
    lookups->addRow(QStringLiteral("Category"), cboCategory);
    // The list is the HR table object itself, the one the HR page edits, and not a separate query.
    cboLinkingKey = lookupCombo(page, "cboLinkingKey", *d.hrField, "Id", "Description", 20, 250);
    cboLinkingKey->bind(d.payrollFieldSource.get(), QStringLiteral("HRFieldId"));
    cboLinkingKey->installEventFilter(this);
    lookups->addRow(QStringLiteral("Linking Key"), cboLinkingKey);
    cboLookupTable = lookupCombo(page, "cboLookupTable", *d.tables, "Code", "Description", 20, 250);
    cboLookupTable->bind(d.payrollFieldSource.get(), QStringLiteral("TableCode"));
    lookups->addRow(QStringLiteral("LookupTable"), cboLookupTable);
    layout->addLayout(lookups);
    // activated comes only from a choice by the user. Refilling the box or setting its index in
    // code does not run filterChosen.
    connect(cboFilter, &QComboBox::activated, this, &TfrmFieldSetup::filterChosen);
    return page;
}

// The grid serves to find a row; ImportCategory, the one value that can be changed on this page,
// is set in the box below it.
QWidget *TfrmFieldSetup::buildHRPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    dbgHRFields = new Toolkit::DataGrid(page);
    dbgHRFields->setObjectName(QStringLiteral("dbgHRFields"));
    layout->addWidget(dbgHRFields, 1);
    auto *form = new QFormLayout;
    cboHRCategory = lookupCombo(page, "cboHRCategory", *m_data->displayCategory2, "Id", "Name", 12, 0);
    cboHRCategory->bind(m_data->hrFieldSource.get(), QStringLiteral("ImportCategory"));
    form->addRow(QStringLiteral("Category"), cboHRCategory);
    layout->addLayout(form);
    return page;
}

bool TfrmFieldSetup::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the template box locks it again: unchecking the button emits toggled, which disables
    // the box.
    if (watched == cboTemplate && event->type() == QEvent::FocusOut)
        btnAllowEdit->setChecked(false);
    // Delete removes the linking key from the current payroll field by setting HRFieldId to null,
    // putting the row into edit first if needed. The row is not posted here.
    if (watched == cboLinkingKey && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        TovrinCommon::Guarded(QStringLiteral("FieldSetup.LinkingKeyKeyDown"), [this] {
            if (tblPayrollField().isEmpty())
                return;
            if (!tblPayrollField().isEditing())
                tblPayrollField().edit();
            tblPayrollField().fieldByName(QStringLiteral("HRFieldId"))->clear();
        });
        // The key counts as handled even when there was no row or the change failed, so the box
        // does not act on it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Maps template ids to names for calcDataset and sqlChanged. The query is closed first so that
// reopening reads the current rows; Prepare is the one caller, so the names are as they were then.
void TfrmFieldSetup::loadNames()
{
    m_templateNames.clear();
    m_data->templates->close();
    m_data->templates->open();
    for (const QVariantList &row : m_data->templates->columnValues(
             {m_data->templates->fieldByName(QStringLiteral("Id")), m_data->templates->fieldByName(QStringLiteral("Name"))}))
        m_templateNames.insert(row.value(0).toString(), row.value(1).toString());
}

// A template id that is not in the map gives an empty name.
void TfrmFieldSetup::calcDataset(Engine::DataSet &dataset)
{
    dataset.fieldByName(QStringLiteral("TemplateName"))->setAsString(m_templateNames.value(text(dataset, "TemplateId")));
}

// A null HRFieldId gives an empty text, and so does an id missing from the map, such as one left
// out by the HR table's filter.
void TfrmFieldSetup::calcPayrollField(Engine::DataSet &field)
{
    const Engine::Field *id = field.fieldByName(QStringLiteral("HRFieldId"));
    field.fieldByName(QStringLiteral("LookupHRField"))->setAsString(id->isNull() ? QString() : m_hrDescriptions.value(id->asInteger()));
}

// TableName Employee with FieldName Surname gives "Employee - Surname". An exception is told to
// the user under the handler's name and does not travel on into the code that is reading the row.
void TfrmFieldSetup::calcHRField(Engine::DataSet &field)
{
    try {
        field.fieldByName(QStringLiteral("Description"))->setAsString(text(field, "TableName") + QStringLiteral(" - ") + text(field, "FieldName"));
    } catch (...) {
        tell(QStringLiteral("tblHRFieldCalcFields"));
    }
}

// The order of opening matters: the name maps and lookup lists are filled before the tables whose
// calculated and lookup fields read them. The HR table therefore opens before the payroll fields,
// which take their Linking Key text from it.
void TfrmFieldSetup::Prepare()
{
    Data &d = *m_data;
    loadNames();
    for (Engine::Query *list : {d.displayCategory.get(), d.displayCategory2.get(), d.tables.get()})
        list->open();
    d.hrField->open();
    m_hrDescriptions.clear();
    for (const QVariantList &row : d.hrField->columnValues({d.hrField->fieldByName(QStringLiteral("Id")),
                                                            d.hrField->fieldByName(QStringLiteral("Description"))}))
        m_hrDescriptions.insert(row.value(0).toLongLong(), row.value(1).toString());
    d.programDataset->open();
    m_filterTemplate.clear();
    // Until a dataset is chosen, only payroll fields of a dataset named "zzz" would pass the
    // filter, so the grid starts empty unless one has that name.
    m_filterDataset = QStringLiteral("zzz");
    d.payrollField->open();
    reopenDatasets();

    using Toolkit::ColumnKind;
    TPaylinkTables::GridSwitches fixed;
    m_module.AssignGridSettings(*dbgDatasets, *d.programDataset, false, fixed);
    dbgDatasets->setDataSource(d.datasetSource.get());
    dbgDatasets->setColumns({column("TemplateName", 140),
                             column("DatasetName", 160),
                             column("DatasetSql", 420)});
    m_module.AssignGridSettings(*dbgPayrollFields, *d.payrollField, true, fixed);
    dbgPayrollFields->setDataSource(d.payrollFieldSource.get());
    dbgPayrollFields->setColumns({column("FieldName", 130),
                                  column("FieldDescription", 170),
                                  column("LookupCategory", 100),
                                  column("DisplayOrder", 50),
                                  column("VisibleToUser", 55, ColumnKind::Check),
                                  column("LookupHRField", 160),
                                  column("LookupTableCode", 120),
                                  column("AddNew", 45, ColumnKind::Check),
                                  column("ReadOnly", 70, ColumnKind::Check),
                                  column("TableCode", 70)});
    // The columns that can be typed into. FieldName and the three derived columns are read-only in
    // the grid; category, linking key and lookup table are set in the boxes beneath it, and
    // TableCode can be changed either way.
    static const QStringList typedFields{QStringLiteral("FieldDescription"), QStringLiteral("DisplayOrder"),
                                         QStringLiteral("VisibleToUser"), QStringLiteral("AddNew"),
                                         QStringLiteral("ReadOnly"), QStringLiteral("TableCode")};
    dbgPayrollFields->setCellReadOnlyRule([](int, const QString &field) { return !typedFields.contains(field); });
    m_module.AssignGridSettings(*dbgHRFields, *d.hrField, true, fixed);
    dbgHRFields->setDataSource(d.hrFieldSource.get());
    dbgHRFields->setColumns({column("Id", 50),
                             column("TableName", 150),
                             column("FieldName", 150),
                             column("UserAlias", 150),
                             column("LookupCategory", 120)});
    dbgHRFields->setCellReadOnlyRule([](int, const QString &) { return true; }); // the category has its own box
    // The question is put off to the event loop, so the field's change is complete before a cancel
    // or post touches the row. While m_askingSql is set, further changes to the SQL do not queue
    // another question.
    d.programDataset->fieldByName(QStringLiteral("DatasetSql"))->onChange = [this](Engine::Field &) {
        if (!m_askingSql)
            QTimer::singleShot(0, this, &TfrmFieldSetup::sqlChanged);
    };
    {
        // Signals are held back so that pageChanged runs once, by the call below, whether or not
        // the index really changed.
        const QSignalBlocker quiet(pgcSetup);
        pgcSetup->setCurrentIndex(0);
    }
    pageChanged(0);
}

void TfrmFieldSetup::Execute()
{
    Prepare();
    exec();
}

// Refills the filter box and restores the choice by its text. After a rename or deletion the old
// text is not found, findText gives -1 and the box has no selection; RefreshClick then does
// nothing until a dataset is chosen.
void TfrmFieldSetup::reopenDatasets()
{
    const QString chosen = cboFilter->currentText();
    m_data->datasets->close();
    m_data->datasets->open();
    const QSignalBlocker quiet(cboFilter);
    cboFilter->clear();
    // Each entry carries its template id and dataset name in this order; filterChosen and
    // RefreshClick read them by position.
    for (const QVariantList &row : m_data->datasets->columnValues(
             {m_data->datasets->fieldByName(QStringLiteral("Listname")), m_data->datasets->fieldByName(QStringLiteral("TemplateId")),
              m_data->datasets->fieldByName(QStringLiteral("DatasetName"))}))
        cboFilter->addItem(row.value(0).toString(), QStringList{row.value(1).toString(), row.value(2).toString()});
    cboFilter->setCurrentIndex(cboFilter->findText(chosen));
}

// The tab widget has already switched when this runs. If the pending edits cannot be posted, the
// old page is put back with signals blocked, so that the return does not call this method again.
void TfrmFieldSetup::pageChanged(int page)
{
    if (page != m_page && !PostPending()) {
        const QSignalBlocker quiet(pgcSetup);
        pgcSetup->setCurrentIndex(m_page);
        return;
    }
    m_page = page;
    BarButtons::setVisible(btnAdd, page == 0);
    BarButtons::setVisible(btnDelete, page == 0);
    BarButtons::setVisible(btnRefresh, page == 1);
}

// Returns false when a post fails. The first failure ends the routine, so rows of the tables after
// it stay unposted.
bool TfrmFieldSetup::PostPending()
{
    return TovrinCommon::Guarded(QStringLiteral("FieldSetup.PostPending"), [this] {
        if (tblProgramDataset().isEditing()) {
            m_data->datasetSource->post();
            // A new or renamed dataset changes the entries of the filter box, so the box is
            // refilled after each dataset post.
            reopenDatasets();
        }
        if (tblPayrollField().isEditing())
            m_data->payrollFieldSource->post();
        if (tblHRField().isEditing())
            m_data->hrFieldSource->post();
    });
}

// Runs before a dataset row is stored; throwing here stops the post, and PostPending then reports
// failure to its caller.
void TfrmFieldSetup::beforeDatasetPost(Engine::DataSet &dataset)
{
    const QString name = text(dataset, "DatasetName").trimmed();
    if (name.isEmpty())
        throw Engine::ValidationError(QStringLiteral("Enter a dataset name"));
    const QString templateId = text(dataset, "TemplateId");
    // Duplicates are looked for only when the row is new or its key has changed. A stored row
    // whose SQL alone was edited would otherwise find itself and be refused.
    const bool renamed = dataset.state() == Engine::DataSetState::Insert
                         || dataset.fieldByName(QStringLiteral("DatasetName"))->oldValue().toString() != name
                         || dataset.fieldByName(QStringLiteral("TemplateId"))->oldValue().toString() != templateId;
    if (renamed
        && !TemplateCopy::run(*m_module.database(),
                              QStringLiteral("select DatasetName from PLProgramDataset where TemplateId = :TemplateId and DatasetName = :DatasetName"),
                              {{QStringLiteral("TemplateId"), templateId}, {QStringLiteral("DatasetName"), name}}, true)
                .isEmpty())
        throw Engine::ValidationError(QStringLiteral("The template already has a dataset named %1").arg(name));
}

// An index of -1, which SetFilterEntry passes on for an unknown entry, leaves the filter as it
// was.
void TfrmFieldSetup::filterChosen(int index)
{
    if (index < 0)
        return;
    lblFilter->setText(cboFilter->itemText(index));
    const QStringList keys = cboFilter->itemData(index).toStringList();
    applyFilter(keys.value(0), keys.value(1));
    // A dataset without payroll fields is offered the same fill that the Refresh button does. The
    // question comes after applyFilter, because only then does the table hold the chosen dataset's
    // rows.
    if (tblPayrollField().isEmpty()
        && yes(QStringLiteral("There are no payroll fields for this dataset, would you like to automatically populate these?"), QString()))
        RefreshPayrollFields(keys.value(0), keys.value(1));
}

// Setting the index in code does not emit activated, so filterChosen is called directly.
void TfrmFieldSetup::SetFilterEntry(const QString &listName)
{
    const int index = cboFilter->findText(listName);
    cboFilter->setCurrentIndex(index);
    filterChosen(index);
}

void TfrmFieldSetup::applyFilter(const QString &templateId, const QString &datasetName)
{
    // The edited row is posted while the old filter still lets it through. Only then do the
    // members change, and the refresh after that reads them.
    if (tblPayrollField().isEditing())
        m_data->payrollFieldSource->post();
    m_filterTemplate = templateId;
    m_filterDataset = datasetName;
    tblPayrollField().refresh();
    tblPayrollField().first();
}

void TfrmFieldSetup::RefreshClick()
{
    if (cboFilter->currentIndex() < 0)
        return;
    const QStringList keys = cboFilter->currentData().toStringList();
    RefreshPayrollFields(keys.value(0), keys.value(1));
}

// The refresh works on the database and not on this window's table. A pending row is therefore
// posted first so that it is seen, and the table is read again afterwards. An empty outcome
// message means there is nothing to tell.
void TfrmFieldSetup::RefreshPayrollFields(const QString &templateId, const QString &datasetName)
{
    WaitCursor hourglass;
    TovrinCommon::Guarded(QStringLiteral("FieldSetup.RefreshPayrollFields"), [&] {
        if (tblPayrollField().isEditing())
            m_data->payrollFieldSource->post();
        const PayrollFieldRefresh::Outcome outcome =
            PayrollFieldRefresh::refresh(*m_module.database(), templateId, datasetName, [](const QStringList &names) {
                return yes(PayrollFieldRefresh::ruledFieldsQuestion(names));
            });
        tblPayrollField().refresh();
        if (!outcome.message.isEmpty())
            tell(outcome.message);
    });
}

// The row being edited is stored before a new one is begun; if that fails, no row is added.
void TfrmFieldSetup::AddDatasetClick()
{
    if (!PostPending())
        return;
    // A new dataset needs a template, so the template box is unlocked as if Allow Edit had been
    // pressed.
    btnAllowEdit->setChecked(true);
    TovrinCommon::Guarded(QStringLiteral("FieldSetup.AddClick"), [this] { tblProgramDataset().append(); });
}

void TfrmFieldSetup::DeleteDatasetClick()
{
    WaitCursor hourglass;
    TtvnDBISAMTable &datasets = tblProgramDataset();
    if (datasets.isEmpty())
        return;
    // A new row that was never posted has nothing stored under it, so it is dropped without a
    // question.
    if (datasets.state() == Engine::DataSetState::Insert) {
        datasets.cancel();
        return;
    }
    if (yes(QStringLiteral("Are you sure you want to delete this dataset? This will delete all associated payroll fields!"),
            QStringLiteral("Warning!"))) {
        TovrinCommon::Guarded(QStringLiteral("FieldSetup.DeleteClick"), [&] {
            // Drops unposted edits so that the keys read next are the stored ones. If Staff was
            // renamed to Staff2 but not posted, the rows deleted are those of Staff.
            datasets.cancel();
            const QVariantMap keys{{QStringLiteral("TemplateId"), text(datasets, "TemplateId")},
                                   {QStringLiteral("DatasetName"), text(datasets, "DatasetName")}};
            Engine::Database &payLink = *m_module.database();
            // The dataset goes with everything that belongs to it.
            Engine::TransactionScope unit(&payLink);
            // The same two key columns find the rows in all four tables, and the dataset's own row
            // goes last. Table names come from this fixed list, while the key values are passed as
            // parameters.
            for (const char *owned : {"PLPayrollField", "PLRule", "PLDelphiDatasets", "PLProgramDataset"})
                TemplateCopy::run(payLink,
                                  QStringLiteral("delete from %1 where TemplateId = :TemplateId and DatasetName = :DatasetName")
                                      .arg(QLatin1String(owned)),
                                  keys);
            // Reached only after all four deletes have gone through; the tables are read again
            // after the commit, so the grids show its result.
            unit.commit();
            datasets.refresh();
            tblPayrollField().refresh();
        });
    }
    // Also runs after a "no" or a failed delete, when it merely reads the list again.
    reopenDatasets();
}

// The links are kept by template id and dataset name, so a new or renamed dataset has to be stored
// before its links are opened.
void TfrmFieldSetup::DelphiTableLinkClick()
{
    if (!PostPending() || tblProgramDataset().isEmpty())
        return;
    TfrmDelphiTables window(m_module, this);
    window.Prepare(text(tblProgramDataset(), "TemplateId"), text(tblProgramDataset(), "DatasetName"));
    runDelphiTables(window);
}

void TfrmFieldSetup::sqlChanged()
{
    TtvnDBISAMTable &datasets = tblProgramDataset();
    // Time has passed since the change was queued, so the row may already be posted or cancelled.
    // A row being inserted is not asked about either; it is stored by the usual post.
    if (datasets.state() != Engine::DataSetState::Edit)
        return;
    // Set until this method returns by whichever path, so SQL changes caused by the cancel or the
    // post below raise no second question.
    const QScopedValueRollback asking(m_askingSql, true);
    if (!yes(QStringLiteral("Do you want to save SQL statement changes?"))) {
        // Cancelling drops every unposted edit of the row, not just the SQL.
        datasets.cancel();
        return;
    }
    // Built in the form of Listname, so that SetFilterEntry can find it in the box, which
    // PostPending refills after the post.
    const QString entry = m_templateNames.value(text(datasets, "TemplateId")) + QStringLiteral(" - ") + text(datasets, "DatasetName");
    if (!PostPending())
        return;
    SetFilterEntry(entry);
    // Works on the box's current entry, so it has to follow SetFilterEntry.
    RefreshClick();
}

// Exit, Escape and the window's close button all pass through here; when a pending row cannot be
// posted, the window stays open.
void TfrmFieldSetup::done(int result)
{
    if (!PostPending())
        return;
    QDialog::done(result);
}
