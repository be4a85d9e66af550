/*
 * Shows one payroll template as an editable grid and keeps the template object, the in-memory rows
 * behind the grid and the stored template in step. Prepare loads the object, FillList copies it
 * into the rows, and edits travel back through AfterEdit and applyRow, which change the object and
 * save it. A row's Id is its position in the template's field list, so adding, editing, deleting
 * and choosing a sort field end with a new FillList. While m_filling is set, the code's own writes
 * to the rows are not taken for user edits.
 */
#include "TfrmTemplates.h"

#include "BarButtons.h"
#include "ScreenTexts.h"
#include "TfrmMapping.h"
#include "TfrmNewTemplate.h"
#include "TfrmScript.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/templates/MapFields.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"

#include <QMenu>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using MapFields::TPayrollField;
using namespace PayrollScreens;

namespace {

// Describes one column of the in-memory table; size is a length for String columns and 0 for the
// other types, Memo included.
struct MemoryField
{
    const char *name;
    Engine::FieldType type;
    int size;
};

// The list's rows, one per payroll field of the template.
const MemoryField memoryFields[] = {
    {"Id", Engine::FieldType::Integer, 0},          {"Active", Engine::FieldType::Boolean, 0},
    {"DatasetName", Engine::FieldType::String, 50}, {"Rule", Engine::FieldType::String, 250},
    {"Category", Engine::FieldType::String, 20},    {"Script", Engine::FieldType::Memo, 0},
    {"InPayIdList", Engine::FieldType::Boolean, 0}, {"InProcesses", Engine::FieldType::Boolean, 0},
    {"FieldName", Engine::FieldType::String, 50},   {"Rec", Engine::FieldType::Integer, 0},
    {"WithScript", Engine::FieldType::Boolean, 0},  {"ReadOnly_", Engine::FieldType::Boolean, 0},
    {"Sorted", Engine::FieldType::Boolean, 0},      {"IsEmployeeSub", Engine::FieldType::Boolean, 0},
    {"DatasetId", Engine::FieldType::String, 20},   {"DisplayOrder", Engine::FieldType::Integer, 0},
    {"LookupField", Engine::FieldType::Boolean, 0},
};

// Serves both as the grid's list of cells open to typing and as the filter for value changes to be
// written. A field added here also needs a line in applyRow, or its edits would be lost at the
// next FillList.
const QStringList editableFields{QStringLiteral("Active"), QStringLiteral("Rec"), QStringLiteral("InPayIdList"),
                                 QStringLiteral("InProcesses"), QStringLiteral("ReadOnly_")};

struct ToolButton
{
    const char *name;
    const char *hint; // "caption|help"
};

// buildLayout assigns the buttons to members by position, so the order here must match its
// made.at(0) to made.at(6).
const ToolButton toolButtons[] = {
    {"btnAdvanced", "Advanced Functions|Show Advanced Functions"},
    {"btnAdd", "Add Item|Add new item"},
    {"btnEdit", "Edit Item|Edit selected item"},
    {"btnDelete", "Delete Item|Delete selected item"},
    {"btnGlobalScripts", "Global Scripts|Global import scripts"},
    {"btnChooseSort", "Choose Sort|Choose primary sort order for lists"},
    {"btnExit", "&Exit|Close"},
};

// The PLGlobal columns of each script, and the default each falls back on.
struct GlobalColumn
{
    const char *column;
    const char *defaultColumn;
};

// GlobalScriptClick pastes the column name into its SQL text, because a bound parameter cannot
// stand for a column, so names must come from fixed literals like these. A null pair tells the
// caller there is nothing to open.
GlobalColumn globalColumn(TfrmTemplates::GlobalScript which)
{
    switch (which) {
    case TfrmTemplates::GlobalScript::BeforeImport:
        return {"BeforeImportScript", "DefaultBeforeImportScript"};
    case TfrmTemplates::GlobalScript::AfterImport:
        return {"AfterImportScript", "DefaultAfterImportScript"};
    case TfrmTemplates::GlobalScript::ImportTable:
        return {"ImportTableScript", "DefaultImportTableScript"};
    case TfrmTemplates::GlobalScript::TableStructure:
        break;
    }
    return {nullptr, nullptr};
}

} // namespace

// Builds in dependency order: the rows get their columns and index and are opened before the data
// source and the grid attach to them, and SetAdvanced runs last because it touches buttons and
// columns that buildLayout creates.
TfrmTemplates::TfrmTemplates(TPaylinkTables &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_template(std::make_unique<MapFields::TTemplate>())
    , m_rows(std::make_unique<Engine::MemTable>())
{
    setObjectName(QStringLiteral("frmTemplates"));
    setWindowTitle(QStringLiteral("Templates"));
    resize(760, 560);
    m_template->DBFunctions = &module.DBFunctions();
    m_rows->setName(QStringLiteral("TmemTemplate"));
    for (const MemoryField &field : memoryFields)
        m_rows->addField(QLatin1String(field.name), field.type, field.size);
    m_rows->setIndexFieldNames(QStringLiteral("DatasetName;DisplayOrder"));
    m_rows->open();
    m_source = new Toolkit::DataSource(m_rows.get(), this);
    runMapping = [](TfrmMapping &window) { return window.exec(); };
    runNewTemplate = [](TfrmNewTemplate &window) { return window.exec(); };
    runScript = [](TfrmScript &window) { return window.exec(); };
    buildLayout();
    SetAdvanced(false);
}

TfrmTemplates::~TfrmTemplates()
{
    // The list goes before the rows it shows.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // The source is a child of the dialog, so the base destructor would otherwise delete it, and
    // that runs after the member m_rows is already destroyed.
    delete m_source;
}

void TfrmTemplates::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    QList<QToolButton *> made;
    for (const ToolButton &spec : toolButtons)
        made << BarButtons::add(bar, spec.name, QLatin1String(spec.hint));
    btnAdvanced = made.at(0);
    btnAdd = made.at(1);
    btnEdit = made.at(2);
    btnDelete = made.at(3);
    btnGlobalScripts = made.at(4);
    btnChooseSort = made.at(5);
    btnExit = made.at(6);
    btnAdvanced->setCheckable(true);
    auto *scripts = new QMenu(btnGlobalScripts);
    scripts->addAction(QStringLiteral("Table Structure"), this, [this] { GlobalScriptClick(GlobalScript::TableStructure); });
    scripts->addAction(QStringLiteral("Before Import"), this, [this] { GlobalScriptClick(GlobalScript::BeforeImport); });
    scripts->addAction(QStringLiteral("After Import"), this, [this] { GlobalScriptClick(GlobalScript::AfterImport); });
    btnGlobalScripts->setMenu(scripts);
    btnGlobalScripts->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(bar);

    dbgTemplate = new Toolkit::DataGrid(this);
    dbgTemplate->setObjectName(QStringLiteral("dbgTemplate"));
    layout->addWidget(dbgTemplate, 1);
    m_module.AssignGridSettings(*dbgTemplate, *m_rows, true, {});
    dbgTemplate->setDataSource(m_source);
    using Toolkit::ColumnKind;
    dbgTemplate->setColumns({
        {.fieldName = QStringLiteral("Active"), .caption = QStringLiteral("Active?"), .kind = ColumnKind::Check, .width = 55},
        {.fieldName = QStringLiteral("Rule"), .caption = QStringLiteral("Import Fields --> HR Fields"), .width = 360},
        {.fieldName = QStringLiteral("Category"), .caption = QStringLiteral("Category"), .width = 110},
        {.fieldName = QStringLiteral("Rec"), .caption = QStringLiteral("Rec #"), .width = 50},
        {.fieldName = QStringLiteral("InPayIdList"), .caption = QStringLiteral("Pay Id"), .kind = ColumnKind::Check, .width = 55},
        {.fieldName = QStringLiteral("InProcesses"), .caption = QStringLiteral("Processes"), .kind = ColumnKind::Check, .width = 65},
        {.fieldName = QStringLiteral("ReadOnly_"), .caption = QStringLiteral("Read Only"), .kind = ColumnKind::Check, .width = 65},
        {.fieldName = QStringLiteral("DatasetName"), .caption = QStringLiteral("Dataset"), .width = 120},
        {.fieldName = QStringLiteral("Sorted"), .caption = QStringLiteral("Sorted"), .kind = ColumnKind::Check, .width = 40},
    });
    // Grouped by the one, drawn by the other: neither is shown.
    dbgTemplate->setColumnHidden(QStringLiteral("DatasetName"), true);
    dbgTemplate->setColumnHidden(QStringLiteral("Sorted"), true);
    dbgTemplate->setEditable(true);
    dbgTemplate->setAutoSort(false);
    dbgTemplate->setCellReadOnlyRule([](int, const QString &field) { return !editableFields.contains(field); });
    // SetAdvanced addresses bands by index: 0 is the untitled one with the main columns, 1 is
    // Display. A band put in front of Display would shift that number.
    dbgTemplate->setBands({{QString(), {QStringLiteral("Active"), QStringLiteral("Rule"), QStringLiteral("Category"), QStringLiteral("Rec")}},
                           {QStringLiteral("Display"),
                            {QStringLiteral("InPayIdList"), QStringLiteral("InProcesses"), QStringLiteral("ReadOnly_")}}});
    dbgTemplate->setRowBoldRule([this](int row) { return rowIsSorted(row); });
    dbgTemplate->setGroupFields({QStringLiteral("DatasetName")});

    connect(btnAdvanced, &QToolButton::toggled, this, &TfrmTemplates::SetAdvanced);
    connect(btnAdd, &QToolButton::clicked, this, &TfrmTemplates::AddClick);
    connect(btnEdit, &QToolButton::clicked, this, &TfrmTemplates::EditClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmTemplates::DeleteClick);
    connect(btnChooseSort, &QToolButton::clicked, this, &TfrmTemplates::ChooseSortClick);
    connect(btnExit, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_source, &Toolkit::DataSource::scrolled, this, &TfrmTemplates::updateButtons);
    connect(m_source, &Toolkit::DataSource::dataChanged, this, &TfrmTemplates::updateButtons);
    // Only changes to editable fields outside a fill get past this filter. Ids are collected in a
    // set, so changing Active and then Rec on one row before AfterEdit runs causes a single write
    // of that row.
    connect(m_source, &Toolkit::DataSource::fieldValueChanged, this, [this](Engine::Field *field) {
        if (m_filling || !field || !editableFields.contains(field->fieldName()))
            return;
        m_changedRows.insert(int(m_rows->fieldByName(QStringLiteral("Id"))->asInteger()));
        // The zero timer waits until control is back in the event loop, so AfterEdit does not post
        // the row while the field's change signal is still being handled. If several timers are
        // queued, the first writes the collected rows and the later ones find the set empty.
        QTimer::singleShot(0, this, &TfrmTemplates::AfterEdit);
    });
}

bool TfrmTemplates::rowIsSorted(int row) const
{
    // Read through the list's own rows, which it has fetched already.
    // Asked for every row the grid groups: the column is found again only when the columns change.
    Toolkit::DataSetModel *model = dbgTemplate->model();
    if (!model)
        return false;
    const QString sorted = QStringLiteral("Sorted");
    // The cached index is reused only while it is in range and still names Sorted; once another
    // column stands there, the lookup is repeated.
    if (m_sortedColumn < 0 || m_sortedColumn >= model->columnCount() || model->column(m_sortedColumn).fieldName != sorted)
        m_sortedColumn = model->columnOfField(sorted);
    return model->fieldValue(row, m_sortedColumn).toBool();
}

// A cancelled dialog, or an accepted one without an id, returns before the template is loaded and
// before m_prepared is set, so Execute shows nothing and done has nothing to write.
bool TfrmTemplates::Prepare(const QString &templateId)
{
    QString id = templateId;
    if (id.isEmpty()) {
        TfrmNewTemplate dialog(m_module, this);
        if (runNewTemplate(dialog) != QDialog::Accepted || dialog.TemplateId.isEmpty())
            return false;
        id = dialog.TemplateId;
    }
    m_template->Load(id);
    FillList();
    m_prepared = true;
    return true;
}

void TfrmTemplates::Execute(const QString &templateId)
{
    if (Prepare(templateId))
        exec();
}

void TfrmTemplates::showEvent(QShowEvent *event)
{
    setWindowTitle(QStringLiteral("Choose items - ") + m_template->Name);
    dbgTemplate->groupedView()->expandAll();
    dbgTemplate->setFocus();
    QDialog::showEvent(event);
}

// Rebuilds the rows from the template object, so anything present only in the rows disappears,
// such as the placeholder of a cancelled AddClick. Three fields give Ids 0, 1 and 2 in template
// order, whatever order the index shows them in.
void TfrmTemplates::FillList()
{
    const QScopedValueRollback filling(m_filling, true);
    // Collected Ids could point at other rows after renumbering, so they are dropped; a caller
    // that wants pending edits kept runs AfterEdit first.
    m_changedRows.clear();
    Engine::MemTable &rows = *m_rows;
    rows.disableControls();
    try {
        // One bulk load: the rows are the template's, nothing to check or default.
        QList<QVariantList> filled;
        filled.reserve(m_template->PayrollFields.Count());
        for (int i = 0; i < m_template->PayrollFields.Count(); ++i) {
            const TPayrollField &field = *m_template->PayrollFields.Items(i);
            // Values follow the column order of memoryFields. The assert below compares only the
            // counts, so swapping two entries would still compile and fill the wrong columns.
            QVariant values[] = {i, field.IsActive, field.DatasetName, field.GetMappingText(), field.CategoryName,
                                 field.CustomScript, field.InPayrollKeysList, field.DisplayInProc, field.Name,
                                 int(field.Rec), !field.CustomScript.isEmpty(), field.ReadOnly, field.Sorted,
                                 field.IsEmployeeSub, field.DatasetName, field.DisplayOrder, field.Lookup};
            static_assert(std::size(values) == std::size(memoryFields));
            filled.emplace_back(std::make_move_iterator(std::begin(values)), std::make_move_iterator(std::end(values)));
        }
        // The old rows go only once the new list is complete, so an exception while building it
        // leaves the previous rows in place.
        rows.emptyTable();
        rows.appendRows(filled); // and on the first row
    } catch (...) {
        rows.enableControls();
        throw;
    }
    rows.enableControls(); // the grid groups the rows again, expanded
    updateButtons();
}

void TfrmTemplates::SetAdvanced(bool on)
{
    // setChecked emits toggled, which calls this method again with the same value. The state then
    // already matches, so the nesting stops after one level and the outer call merely repeats the
    // same settings.
    if (btnAdvanced->isChecked() != on)
        btnAdvanced->setChecked(on);
    dbgTemplate->setColumnHidden(QStringLiteral("Rec"), !on);
    dbgTemplate->setBandVisible(1, on);
    for (QToolButton *button : {btnAdd, btnEdit, btnDelete, btnChooseSort, btnGlobalScripts})
        BarButtons::setVisible(button, on);
}

// Runs after cursor moves and data changes. Emptiness is tested first so that no field is read
// without a current row; choosing a sort field is offered only on rows of the Employee dataset.
void TfrmTemplates::updateButtons()
{
    const bool any = !m_rows->isEmpty();
    btnEdit->setEnabled(any);
    btnDelete->setEnabled(any);
    btnChooseSort->setEnabled(any && text(*m_rows, "DatasetName") == QLatin1String("Employee"));
}

int TfrmTemplates::templateIndexOfRow() const
{
    return m_template->PayrollFields.IndexOfField(text(*m_rows, "FieldName"), text(*m_rows, "DatasetName"));
}

// Posts the open row, writes the collected rows and saves once. Other methods call it to flush
// pending edits before they read or replace the rows; with nothing collected it ends after the
// post.
void TfrmTemplates::AfterEdit()
{
    TovrinCommon::Guarded(QStringLiteral("Templates.dbgTemplateEditValueChanged"), [this] {
        if (m_rows->isEditing())
            m_rows->post();
        if (m_changedRows.isEmpty())
            return;
        // applyRow moves the cursor to each changed row, so the user's position is remembered and
        // restored.
        const Engine::Bookmark here = m_rows->bookmark();
        const QSet<int> changed = std::exchange(m_changedRows, {});
        for (int id : changed)
            applyRow(id);
        m_rows->gotoBookmark(here);
        m_template->Save();
    });
}

void TfrmTemplates::applyRow(const QVariant &id)
{
    if (!m_rows->locate(QStringLiteral("Id"), id))
        return;
    const QString fieldName = text(*m_rows, "FieldName"), dataset = text(*m_rows, "DatasetName");
    if (fieldName.isEmpty())
        return;
    auto flag = [this](const char *name) { return m_rows->fieldByName(QLatin1String(name))->asBoolean(); };
    // ReadOnly is written to PLPayrollField directly as well as into the object below; the other
    // values are only set on the object here, which AfterEdit then saves.
    m_module.RunSql(QStringLiteral("update PLPayrollField set ReadOnly = :ReadOnly where TemplateId = :TemplateId "
                                   "and DatasetName = :DatasetName and FieldName = :FieldName"),
                    QString(),
                    {{QStringLiteral("ReadOnly"), flag("ReadOnly_")}, {QStringLiteral("TemplateId"), m_template->Id},
                     {QStringLiteral("DatasetName"), dataset}, {QStringLiteral("FieldName"), fieldName}});
    if (TPayrollField *field = m_template->PayrollFields.FindField(fieldName, dataset)) {
        field->IsActive = flag("Active");
        field->InPayrollKeysList = flag("InPayIdList");
        field->DisplayInProc = flag("InProcesses");
        field->ReadOnly = flag("ReadOnly_");
        field->Rec = quint16(m_rows->fieldByName(QStringLiteral("Rec"))->asInteger());
    }
}

void TfrmTemplates::EditClick()
{
    if (m_rows->isEmpty() || m_rows->fieldByName(QStringLiteral("DatasetId"))->isNull())
        return;
    // Pending edits must be in the template object before the editor opens, because the editor is
    // given that object and FillList later rebuilds the rows from it. AfterEdit returns to the
    // same row, so the names read next belong to the selected one.
    AfterEdit();
    const QString fieldName = text(*m_rows, "FieldName");
    TfrmMapping mapping(this);
    mapping.Execute(m_template.get(), fieldName, text(*m_rows, "DatasetName"));
    if (runMapping(mapping) != QDialog::Accepted) {
        // Whatever the editor changed in the template object is dropped with it.
        TovrinCommon::Guarded(QStringLiteral("Templates.EditClick"), [this] { m_template->Load(m_template->Id); });
    }
    FillList();
    dbgTemplate->setFocus();
}

// Appends a placeholder row and lets EditClick do the rest. With five fields, Ids 0 to 4, the new
// row gets Id 5. DatasetId "0" gets it past EditClick's null test, while the field name stays
// unset and reaches the editor empty.
void TfrmTemplates::AddClick()
{
    AfterEdit();
    {
        const QScopedValueRollback filling(m_filling, true);
        m_rows->append();
        m_rows->fieldByName(QStringLiteral("Id"))->setAsInteger(m_template->PayrollFields.Count());
        m_rows->fieldByName(QStringLiteral("DatasetId"))->setAsString(QStringLiteral("0"));
        m_rows->post();
    }
    EditClick();
}

// The template field and the row are removed separately, then FillList renumbers: after deleting
// Id 1 of 0, 1 and 2, the former 2 becomes 1.
void TfrmTemplates::DeleteClick()
{
    if (m_rows->isEmpty() || text(*m_rows, "FieldName").isEmpty())
        return;
    if (!yes(QStringLiteral("Are you sure you want to delete this rule?")))
        return;
    TovrinCommon::Guarded(QStringLiteral("Templates.DeleteClick"), [this] {
        const int index = templateIndexOfRow();
        // An index of -1 gives null here, so a row unknown to the template removes nothing from
        // it.
        if (TPayrollField *field = m_template->PayrollFields.Items(index)) {
            field->HRFields.Clear();
            m_template->PayrollFields.Delete(index);
        }
        m_template->Save();
        const QScopedValueRollback filling(m_filling, true);
        m_rows->deleteRecord();
    });
    // Ids are positions in the template: the list follows the removal.
    FillList();
}

// Marks the selected field as the sorted one in three places: the rows, the template object and
// the table PLPayrollField.
void TfrmTemplates::ChooseSortClick()
{
    if (m_rows->isEmpty())
        return;
    TovrinCommon::Guarded(QStringLiteral("Templates.ChooseSortClick"), [this] {
        AfterEdit();
        const QVariant focused = m_rows->fieldByName(QStringLiteral("Id"))->value();
        const QString fieldName = text(*m_rows, "FieldName"), dataset = text(*m_rows, "DatasetName");
        const QScopedValueRollback filling(m_filling, true);
        m_rows->disableControls();
        for (m_rows->first(); !m_rows->eof(); m_rows->next()) {
            const bool sorted = m_rows->fieldByName(QStringLiteral("Id"))->value() == focused;
            // Only rows whose flag differs are edited: moving the choice from one field to another
            // touches two rows, choosing the same one again touches none.
            if (m_rows->fieldByName(QStringLiteral("Sorted"))->asBoolean() != sorted) {
                m_rows->edit();
                m_rows->fieldByName(QStringLiteral("Sorted"))->setAsBoolean(sorted);
                m_rows->post();
            }
        }
        m_rows->locate(QStringLiteral("Id"), focused);
        m_rows->enableControls();
        for (int i = 0; i < m_template->PayrollFields.Count(); ++i) {
            TPayrollField &field = *m_template->PayrollFields.Items(i);
            field.Sorted = field.Name.compare(fieldName, Qt::CaseInsensitive) == 0 && field.DatasetName == dataset;
        }
        const QVariantMap where{{QStringLiteral("TemplateId"), m_template->Id}, {QStringLiteral("DatasetName"), dataset},
                                {QStringLiteral("FieldName"), fieldName}};
        // Clearing the whole template must come before setting the one field; in the reverse order
        // the chosen flag would be wiped too.
        m_module.RunSql(QStringLiteral("update PLPayrollField set Sorted = False where TemplateId = :TemplateId"), QString(), where);
        m_module.RunSql(QStringLiteral("update PLPayrollField set Sorted = True where TemplateId = :TemplateId "
                                       "and DatasetName = :DatasetName and FieldName = :FieldName"),
                        QString(), where);
    });
    // The list shows the template again, on the same row.
    const QVariant focused = m_rows->fieldByName(QStringLiteral("Id"))->value();
    FillList();
    // The template's order is unchanged, so the Id still names the same row after the refill.
    m_rows->locate(QStringLiteral("Id"), focused);
}

void TfrmTemplates::GlobalScriptClick(GlobalScript which)
{
    const GlobalColumn column = globalColumn(which);
    if (!column.column)
        return;
    TovrinCommon::Guarded(QStringLiteral("Templates.GlobalScriptClick"), [&] {
        Engine::DataSet &global = m_module.dataSet(QStringLiteral("qryGlobal"));
        global.close();
        global.open();
        if (global.isEmpty())
            return;
        TfrmScript editor(this);
        editor.SetDBFunctions(&m_module.DBFunctions());
        const QString stored = text(global, column.column);
        // An empty stored script opens with the default text instead. On acceptance the editor's
        // text goes to the script column, and the default column is left alone.
        editor.SetScript(stored.isEmpty() ? text(global, column.defaultColumn) : stored);
        // Read while the dataset is open, since it is closed before the editor runs and the update
        // needs the Id afterwards.
        const QVariant id = global.fieldByName(QStringLiteral("Id"))->value();
        global.close();
        // PLGlobal has no key for a live row to be written by: its row is updated by Id.
        if (runScript(editor) == QDialog::Accepted)
            m_module.RunSql(QStringLiteral("update PLGlobal set %1 = :Script where Id = :Id").arg(QLatin1String(column.column)),
                            QString(), {{QStringLiteral("Script"), editor.Script()}, {QStringLiteral("Id"), id}});
    });
}

// Accepting, rejecting and Escape all end here, so edits whose zero timer has not fired yet are
// still handed to AfterEdit before the dialog closes. Without a prepared template that step is
// skipped.
void TfrmTemplates::done(int result)
{
    if (m_prepared)
        AfterEdit();
    QDialog::done(result);
}
