/*
 * Edits the rows of PLDelphiDatasets that tie one dataset of one template to tables and queries in
 * the program's data modules. The constructor sets up the table and the controls; Prepare then
 * filters the table to the dataset, opens it and hands it to the grid, so it has to run before the
 * window is shown. The drop-down of the DelphiTable column depends on the Unit of the same row and
 * draws on component lists handed over when the window is made. New and closing both post a row
 * that is still being edited.
 */
#include "TfrmDelphiTables.h"

#include "BarButtons.h"

#include "payroll/link/PaylinkTables.h"

#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "shared/DataModule.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct UnitModule
{
    const char *unit;
    const char *module;
};

// Rows store the unit name, while a running module is found by its module name, so the two are
// paired here. The Unit drop-down follows this order.
const UnitModule unitModules[] = {
    {"CommonTables", "TCommonTables"},
    {"CustomTables", "TCustomTables"},
    {"CustomTables1", "TCustomTables1"},
};

const QString newRowUnit = QStringLiteral("CustomTables");

} // namespace

// Each unit gets an entry even when its module is not running; its list is then empty.
TfrmDelphiTables::ComponentLists TfrmDelphiTables::runningModuleLists()
{
    ComponentLists lists;
    for (const UnitModule &unit : unitModules) {
        QStringList names;
        if (const DataModule *module = DataModule::named(QLatin1String(unit.module))) {
            for (const Engine::DataSet *component : module->components()) {
                if (dynamic_cast<const Engine::Table *>(component) || dynamic_cast<const Engine::Query *>(component))
                    names << component->name();
            }
        }
        lists.insert(QLatin1String(unit.unit), names);
    }
    return lists;
}

TfrmDelphiTables::TfrmDelphiTables(TPaylinkTables &module, QWidget *parent, ComponentLists lists)
    : QDialog(parent)
    , m_lists(std::move(lists))
    , m_links(std::make_unique<TtvnDBISAMTable>())
{
    setObjectName(QStringLiteral("frmDelphiTables"));
    setWindowTitle(QStringLiteral("Link to Delphi Tables"));
    resize(520, 300);
    // The links live with the other payroll-link tables, on the payroll-link database.
    m_links->setName(QStringLiteral("qryDelphiDatasets"));
    // Only the session and database names come from the module; the table component is this
    // window's own and stays closed until Prepare.
    m_links->setSessionName(module.sessionName());
    m_links->setDatabaseName(module.databaseName());
    m_links->setTableName(QStringLiteral("PLDelphiDatasets"));
    m_links->setIndexFieldNames(QStringLiteral("TableOrder"));
    m_links->Audit = false;
    m_links->Email = false;
    m_source = new Toolkit::DataSource(m_links.get(), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    btnNew = BarButtons::add(bar, "btnNew", QStringLiteral("&New"));
    btnDelete = BarButtons::add(bar, "btnDelete", QStringLiteral("&Delete"));
    btnExit = BarButtons::add(bar, "btnExit", QStringLiteral("&Exit"));
    layout->addWidget(bar);
    dbgLinks = new Toolkit::DataGrid(this);
    dbgLinks->setObjectName(QStringLiteral("dbgLinks"));
    layout->addWidget(dbgLinks, 1);
    connect(btnNew, &QToolButton::clicked, this, &TfrmDelphiTables::NewClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmDelphiTables::DeleteClick);
    connect(btnExit, &QToolButton::clicked, this, &QDialog::accept);
}

TfrmDelphiTables::~TfrmDelphiTables()
{
    // The list goes before the rows it shows.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // The source is a child of this window, so Qt would delete it only in the base destructor,
    // after m_links is gone. Deleting it here keeps it from outliving its table.
    delete m_source;
}

QStringList TfrmDelphiTables::TablesOfUnit(const QString &unit) const
{
    // A list missing from m_lists comes back empty, so the drop-down is then empty too.
    if (unit == QLatin1String("CustomTables") || unit == QLatin1String("CustomTables1"))
        return m_lists.value(unit);
    return m_lists.value(QStringLiteral("CommonTables"));
}

void TfrmDelphiTables::Prepare(const QString &templateId, const QString &datasetName)
{
    // The keys are kept for NewClick, which writes them into new rows; the filter holds its own
    // copies.
    m_templateId = templateId;
    m_datasetName = datasetName;
    m_links->setOnFilterRecord([templateId, datasetName](Engine::DataSet &row, bool &accept) {
        accept = row.fieldByName(QStringLiteral("TemplateId"))->asString() == templateId
                 && row.fieldByName(QStringLiteral("DatasetName"))->asString() == datasetName;
    });
    m_links->setFiltered(true);
    m_links->open();
    dbgLinks->setDataSource(m_source);
    using Toolkit::ColumnKind;
    dbgLinks->setColumns({{.fieldName = QStringLiteral("Unit"), .caption = QStringLiteral("Unit"), .width = 120},
                          {.fieldName = QStringLiteral("DelphiTable"), .caption = QStringLiteral("Delphi Table"), .width = 200},
                          {.fieldName = QStringLiteral("TableOrder"), .caption = QStringLiteral("Order"), .width = 60},
                          {.fieldName = QStringLiteral("OpenOnly"), .caption = QStringLiteral("Open Only"), .kind = ColumnKind::Check,
                           .width = 70}});
    dbgLinks->setEditable(true);
    dbgLinks->setCellEditorRule([this](int row, const QString &field) {
        Toolkit::CellEditor editor;
        if (field == QLatin1String("Unit")) {
            editor.kind = Toolkit::CellEditor::PickList;
            for (const UnitModule &unit : unitModules)
                editor.items << QLatin1String(unit.unit);
        } else if (field == QLatin1String("DelphiTable")) {
            const QList<Engine::RowValues> rows = m_links->rowsAt(row + 1, 1);
            const int unitIndex = m_links->fieldNames().indexOf(QStringLiteral("Unit"));
            // The grid counts rows from 0 and recNo() from 1. With record 3 being edited, grid row
            // 2 takes its unit from the field, which may hold a choice not yet posted; other rows
            // are read through rowsAt. A row that is not found gives an empty unit and so the
            // CommonTables list.
            const bool current = m_links->isEditing() && row == m_links->recNo() - 1;
            const QString unit = current ? m_links->fieldByName(QStringLiteral("Unit"))->asString()
                                         : rows.value(0).values.value(unitIndex).toString();
            editor.kind = Toolkit::CellEditor::PickList;
            editor.items = TablesOfUnit(unit);
        }
        return editor;
    });
}

void TfrmDelphiTables::Execute(const QString &templateId, const QString &datasetName)
{
    Prepare(templateId, datasetName);
    exec();
}

// A row still being edited is posted first; if that fails, nothing is appended. The new row needs
// both keys, or the filter would hide it.
void TfrmDelphiTables::NewClick()
{
    TovrinCommon::Guarded(QStringLiteral("DelphiTables.NewClick"), [this] {
        if (m_links->isEditing())
            m_source->post();
        m_links->append();
        m_links->fieldByName(QStringLiteral("TemplateId"))->setAsString(m_templateId);
        m_links->fieldByName(QStringLiteral("DatasetName"))->setAsString(m_datasetName);
        m_links->fieldByName(QStringLiteral("Unit"))->setAsString(newRowUnit);
    });
}

// A new row that was never posted is only cancelled, as there is nothing stored to delete. An
// empty list is left alone.
void TfrmDelphiTables::DeleteClick()
{
    TovrinCommon::Guarded(QStringLiteral("DelphiTables.DeleteClick"), [this] {
        if (m_links->state() == Engine::DataSetState::Insert)
            m_links->cancel();
        else if (!m_links->isEmpty())
            m_links->deleteRecord();
    });
}

// Exit, Escape and the window's close button all end here, so each of them posts the row first.
void TfrmDelphiTables::done(int result)
{
    // A failed post keeps the window open on the row.
    if (!TovrinCommon::Guarded(QStringLiteral("DelphiTables.FormClose"), [this] {
            if (m_links->isEditing())
                m_source->post();
        }))
        return;
    QDialog::done(result);
}
