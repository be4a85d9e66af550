/*
 * Shows a modal window with two pages: one edits the names, captions and visibility of the
 * catalogue's forms and tabs, the other the descriptions of one table's fields. Catalogue edits go
 * cell by cell into the linked memory tables, matched to the grids by row position, so the filters
 * set here must stay on while the grids are in use. Field descriptions travel from the dictionary
 * through m_descriptions to the grid, and back the same way when another table is chosen or the
 * window closes. FormClose saves the last grid, writes the catalogue and gives the shared tables
 * back without this window's filters.
 */
#include "TfrmFieldDescription.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "screens/main/TFMain.h"
#include "shared/DataModule.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/ShareState.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using TovrinCommon::Guarded;

namespace {

// Must equal the size of FieldDescriptions::Row, which is indexed with slots counted up to this.
constexpr int Slots = 3;
constexpr int ColumnsPerSlot = 2; // the label, then the description

// Slots count from 0 but the field names from 1: slot 0 with "Desc" gives "Fld1Desc", and an empty
// part gives "Fld1", the label.
QString slotField(int slot, const char *part)
{
    return QStringLiteral("Fld%1").arg(slot + 1) + QLatin1String(part);
}

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The flags leave out ItemIsEditable, so the box can be ticked but no text can be typed beside it.
QTableWidgetItem *checkItem(bool on)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Writes one edited cell of a catalogue list back into its memory table row.
void writeBack(Engine::DataSet &table, int row, const QString &field, const QVariant &value)
{
    // The grid row is used as a position in the table as it is now filtered: row 2 is reached by
    // first() and two next() calls. This holds only while the grid and the table list the same
    // rows in the same order.
    if (row < 0 || row >= table.recordCount())
        return;
    table.first();
    for (int i = 0; i < row; ++i)
        table.next();
    table.edit();
    table.fieldByName(field)->setValue(value);
    table.post();
}

} // namespace

// The order matters: m_tables is filled before buildWidgets, which reads it for the chooser, and
// fillKinds runs before fillTabs, which takes its kind from the current row of the kinds grid.
TfrmFieldDescription::TfrmFieldDescription(const Links &links, QWidget *parent)
    : QDialog(parent)
    , m_links(links)
{
    setObjectName(QStringLiteral("frmFieldDescription"));
    setWindowTitle(QStringLiteral("Custom Field Descriptions"));
    m_tables = std::make_unique<Engine::MemTable>();
    m_tables->setName(QStringLiteral("memTables"));
    m_tables->addField(QStringLiteral("TableName"), Engine::FieldType::String, 60);
    m_tables->addField(QStringLiteral("TableAlias"), Engine::FieldType::String, 60);
    m_tables->addField(QStringLiteral("code"), Engine::FieldType::AutoInc);
    // The chooser is filled by walking this table, so its entries follow the alias and not the
    // order of the definitions.
    m_tables->setIndexFieldNames(QStringLiteral("TableAlias"));
    m_tables->open();
    m_descriptions = std::make_unique<Engine::MemTable>();
    m_descriptions->setName(QStringLiteral("memDescription"));
    m_descriptions->addField(QStringLiteral("Code"), Engine::FieldType::AutoInc);
    // Each slot gets three fields, and a one-character fill field stands between neighbouring
    // slots: Fld1, Fld1Name, Fld1Desc, fill1, Fld2 and so on, with no fill after the third.
    for (int slot = 0; slot < Slots; ++slot) {
        for (const char *part : {"", "Name", "Desc"})
            m_descriptions->addField(slotField(slot, part), Engine::FieldType::String, 60);
        if (slot < Slots - 1)
            m_descriptions->addField(QStringLiteral("fill%1").arg(slot + 1), Engine::FieldType::String, 1);
    }
    m_descriptions->open();

    // This blank row gives the chooser an entry with an empty table name; choosing it saves and
    // hides the current grid without opening another.
    m_tables->append();
    m_tables->post();
    if (Engine::DataSet *defs = m_links.tableDefs) {
        // Kept so that FormClose can set the definitions' filter back to what it was on opening.
        m_previousFilter = defs->filter();
        m_previousFiltered = defs->isFiltered();
        if (!defs->isActive())
            defs->open();
        for (defs->first(); !defs->eof(); defs->next()) {
            m_tables->append();
            m_tables->fieldByName(QStringLiteral("TableName"))->setValue(defs->fieldByName(QStringLiteral("TableName"))->value());
            m_tables->fieldByName(QStringLiteral("TableAlias"))->setValue(defs->fieldByName(QStringLiteral("TableAlias"))->value());
            m_tables->post();
        }
    }
    if (m_links.fieldDefs && !m_links.fieldDefs->isActive())
        m_links.fieldDefs->open();
    if (m_links.memForm) {
        // Keeps the form numbered 1 out of the list. fillKinds, fillTabs and writeBack all count
        // rows under this filter, so it stays on until FormClose.
        m_links.memForm->setFilter(QStringLiteral("Number <> 1"));
        m_links.memForm->setFiltered(true);
    }
    buildWidgets();
    fillKinds();
    fillTabs();
}

TfrmFieldDescription::~TfrmFieldDescription()
{
    // Covers a window destroyed without passing through done(). The child widgets still exist
    // here, because QWidget's destructor deletes them later, so saveGrid can read the grid.
    if (!m_closed)
        FormClose();
}

void TfrmFieldDescription::Execute(QWidget *parent)
{
    TFMain *main = TFMain::instance();
    DataModule *common = DataModule::named(QStringLiteral("TCommonTables"));
    DataModule *custom = DataModule::named(QStringLiteral("TCustomTables"));
    TSecurityTables *security = TSecurityTables::instance();
    // The custom module is not required: a null entry in the modules list is skipped by
    // mainComponent.
    if (!main || !common || !security)
        return;
    Links links;
    links.memForm = &main->memForm();
    links.memTab = &main->memTab();
    links.tableDefs = common->component(QStringLiteral("TcomTableDef"));
    links.fieldDefs = common->component(QStringLiteral("TcomFieldDef"));
    links.registration = security->component(QStringLiteral("FcomRegistration"));
    // mainComponent returns the first match, so a table found in the custom module takes
    // precedence over the common one.
    links.modules = {custom, common};
    links.currentKind = AppState::instance().currentRecordKind;
    // Lives on the stack, so the window and its memory tables are gone when exec() has returned;
    // the linked tables are only borrowed and must outlive it.
    TfrmFieldDescription window(links, parent);
    window.exec();
}

void TfrmFieldDescription::install()
{
    // The opener ignores its arguments and takes whichever window is active at the time of the
    // call as parent.
    WindowOpeners::install(QStringLiteral("frmFieldDescription"),
                           [](const QVariantList &) { Execute(QApplication::activeWindow()); });
}

void TfrmFieldDescription::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages);

    auto *function = new QWidget(m_pages);
    function->setObjectName(QStringLiteral("tsFunction"));
    auto *functionLayout = new QHBoxLayout(function);
    m_kinds = new QTableWidget(0, 3, function);
    m_kinds->setObjectName(QStringLiteral("grdForms"));
    m_kinds->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Name"), QStringLiteral("Visible")});
    m_tabs = new QTableWidget(0, 3, function);
    m_tabs->setObjectName(QStringLiteral("grdTabs"));
    m_tabs->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Caption"), QStringLiteral("Visible")});
    for (QTableWidget *grid : {m_kinds, m_tabs}) {
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        functionLayout->addWidget(grid);
    }
    m_pages->addTab(function, QStringLiteral("Function"));
    // Moving between columns of the same row also raises this signal; only a change of row needs
    // the tabs read again.
    connect(m_kinds, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous)
            fillTabs();
    });
    // Column 0 is read-only and has no field to write. Column 1 passes its text and column 2 its
    // check state. The signal also fires for items set by code, which is why the fill methods
    // block it.
    connect(m_kinds, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_links.memForm || item->column() == 0)
            return;
        writeBack(*m_links.memForm, item->row(), item->column() == 1 ? QStringLiteral("Name") : QStringLiteral("Visible"),
                  item->column() == 1 ? QVariant(item->text()) : QVariant(item->checkState() == Qt::Checked));
    });
    connect(m_tabs, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_links.memTab || item->column() == 0)
            return;
        writeBack(*m_links.memTab, item->row(), item->column() == 1 ? QStringLiteral("Caption") : QStringLiteral("Visible"),
                  item->column() == 1 ? QVariant(item->text()) : QVariant(item->checkState() == Qt::Checked));
    });

    auto *tables = new QWidget(m_pages);
    tables->setObjectName(QStringLiteral("tsTables"));
    auto *tablesLayout = new QVBoxLayout(tables);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Table"), tables));
    m_chooser = new QComboBox(tables);
    m_chooser->setObjectName(QStringLiteral("cboTables"));
    for (m_tables->first(); !m_tables->eof(); m_tables->next()) {
        const QString name = m_tables->fieldByName(QStringLiteral("TableName"))->asString();
        // The table name goes along as item data, because the visible alias is not what
        // mainComponent and the dictionary are searched by.
        if (FieldDescriptions::offeredTable(name))
            m_chooser->addItem(m_tables->fieldByName(QStringLiteral("TableAlias"))->asString(), name);
    }
    // Unlike currentIndexChanged, activated is raised by the user's choice only, so filling the
    // box opens no table. It also comes when the same entry is picked again, which saves the grid
    // and loads it afresh.
    connect(m_chooser, &QComboBox::activated, this,
            [this](int index) { chooseTable(m_chooser->itemData(index).toString()); });
    top->addWidget(m_chooser, 1);
    auto *reset = new QPushButton(QStringLiteral("Reset All"), tables);
    reset->setObjectName(QStringLiteral("btnResetAll"));
    reset->setToolTip(QStringLiteral("Reset All"));
    reset->setStatusTip(QStringLiteral("Resets all field names to their original values"));
    connect(reset, &QPushButton::clicked, this, &TfrmFieldDescription::resetAll);
    top->addWidget(reset);
    tablesLayout->addLayout(top);
    m_grid = new QTableWidget(0, Slots * ColumnsPerSlot, tables);
    m_grid->setObjectName(QStringLiteral("grdDescriptions"));
    QStringList headers;
    for (int slot = 0; slot < Slots; ++slot)
        headers << QStringLiteral("Field") << QStringLiteral("Description");
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->hide();
    tablesLayout->addWidget(m_grid, 1);
    m_pages->addTab(tables, QStringLiteral("Tables"));
    resize(820, 520);
}

void TfrmFieldDescription::fillKinds()
{
    if (!m_links.memForm)
        return;
    // Without this, each item set below would raise itemChanged and be written back, moving the
    // cursor of the very table the loop is walking.
    const QSignalBlocker quiet(m_kinds);
    m_kinds->setRowCount(0);
    Engine::MemTable &forms = *m_links.memForm;
    for (forms.first(); !forms.eof(); forms.next()) {
        const int row = m_kinds->rowCount();
        m_kinds->insertRow(row);
        m_kinds->setItem(row, 0, readOnlyItem(forms.fieldByName(QStringLiteral("Description"))->asString()));
        m_kinds->setItem(row, 1, new QTableWidgetItem(forms.fieldByName(QStringLiteral("Name"))->asString()));
        m_kinds->setItem(row, 2, checkItem(forms.fieldByName(QStringLiteral("Visible"))->asBoolean()));
        // Makes the row of the current kind current. With signals blocked this does not refresh
        // the tabs, so the constructor calls fillTabs itself.
        if (forms.fieldByName(QStringLiteral("Number"))->asInteger() == m_links.currentKind)
            m_kinds->setCurrentCell(row, 1);
    }
}

void TfrmFieldDescription::fillTabs()
{
    if (!m_links.memTab || !m_links.memForm)
        return;
    // Stays in use when no row of the kinds grid is current, for example when the current kind is
    // 1 and the filter hides it.
    int kind = m_links.currentKind;
    const int row = m_kinds->currentRow();
    if (row >= 0 && row < m_links.memForm->recordCount()) {
        m_links.memForm->first();
        for (int i = 0; i < row; ++i)
            m_links.memForm->next();
        kind = int(m_links.memForm->fieldByName(QStringLiteral("Number"))->asInteger());
    }
    Engine::MemTable &tabs = *m_links.memTab;
    // A pending edit is posted before the filter changes, since the new filter may hide the row
    // being edited.
    if (tabs.isEditing())
        tabs.post();
    // For kind 4 the filter reads "FormNumber = 4". It stays on after the fill, so that row
    // positions in the tabs grid match the table in writeBack.
    tabs.setFilter(QStringLiteral("FormNumber = %1").arg(kind));
    tabs.setFiltered(true);
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setRowCount(0);
    for (tabs.first(); !tabs.eof(); tabs.next()) {
        const int at = m_tabs->rowCount();
        m_tabs->insertRow(at);
        m_tabs->setItem(at, 0, readOnlyItem(tabs.fieldByName(QStringLiteral("Name"))->asString()));
        m_tabs->setItem(at, 1, new QTableWidgetItem(tabs.fieldByName(QStringLiteral("Caption"))->asString()));
        m_tabs->setItem(at, 2, checkItem(tabs.fieldByName(QStringLiteral("Visible"))->asBoolean()));
    }
    m_tabs->setEnabled(m_tabs->rowCount() > 0);
}

void TfrmFieldDescription::chooseTable(const QString &tableName)
{
    // Has to come first: the grid still holds the previous table's texts, and m_table still says
    // which dictionary rows they belong to.
    saveGrid();
    m_table.clear();
    m_grid->hide();
    if (tableName.isEmpty())
        return;
    Engine::DataSet *component = FieldDescriptions::mainComponent(tableName, m_links.modules);
    if (!component) {
        TovrinCommon::CallError(QStringLiteral("Fields in table (") + tableName + QStringLiteral(") cannot be modified"));
        return;
    }
    Guarded(QStringLiteral("FieldDescription.FillGrid"), [&] {
        const QList<FieldDescriptions::Row> rows =
            FieldDescriptions::fillRows(*component, *m_links.fieldDefs, tableName);
        m_descriptions->emptyTable();
        for (const FieldDescriptions::Row &row : rows) {
            m_descriptions->append();
            for (int slot = 0; slot < Slots; ++slot) {
                const FieldDescriptions::Slot &one = row[size_t(slot)];
                m_descriptions->fieldByName(slotField(slot, ""))->setAsString(one.label);
                m_descriptions->fieldByName(slotField(slot, "Name"))->setAsString(one.name);
                m_descriptions->fieldByName(slotField(slot, "Desc"))->setAsString(one.description);
            }
            m_descriptions->post();
        }
        // Set only after the rows have been loaded. If loading throws, m_table stays empty and
        // saveGrid writes nothing for a half-filled table.
        m_table = tableName;
        showGrid();
    });
}

void TfrmFieldDescription::showGrid()
{
    m_grid->setRowCount(0);
    for (m_descriptions->first(); !m_descriptions->eof(); m_descriptions->next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        for (int slot = 0; slot < Slots; ++slot) {
            // Judged by the field name and not the label, as saveRows does. Padding slots get a
            // read-only cell, so nothing can be typed where there is no field.
            const bool filled = !m_descriptions->fieldByName(slotField(slot, "Name"))->asString().isEmpty();
            m_grid->setItem(row, slot * ColumnsPerSlot,
                            readOnlyItem(m_descriptions->fieldByName(slotField(slot, ""))->asString()));
            QTableWidgetItem *description = filled ? new QTableWidgetItem(
                                                         m_descriptions->fieldByName(slotField(slot, "Desc"))->asString())
                                                   : readOnlyItem(QString());
            // Slot 0 uses columns 0 and 1, slot 2 uses columns 4 and 5.
            m_grid->setItem(row, slot * ColumnsPerSlot + 1, description);
        }
    }
    m_grid->show();
}

// The grid's typed descriptions into the memory table.
void TfrmFieldDescription::takeGrid()
{
    // Walks the grid and the memory table in step. showGrid added one grid row for each record in
    // this order, so neither may be sorted or changed in between.
    int row = 0;
    for (m_descriptions->first(); !m_descriptions->eof() && row < m_grid->rowCount(); m_descriptions->next(), ++row) {
        m_descriptions->edit();
        for (int slot = 0; slot < Slots; ++slot)
            if (QTableWidgetItem *item = m_grid->item(row, slot * ColumnsPerSlot + 1))
                m_descriptions->fieldByName(slotField(slot, "Desc"))->setAsString(item->text());
        m_descriptions->post();
    }
}

void TfrmFieldDescription::resetAll()
{
    // Changes only the grid of the table now shown; the dictionary follows at the next saveGrid.
    // Since the description then equals the label, saveRows puts the FieldAlias into UserAlias.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (int slot = 0; slot < Slots; ++slot)
            if (QTableWidgetItem *item = m_grid->item(row, slot * ColumnsPerSlot + 1))
                if (item->flags() & Qt::ItemIsEditable)
                    item->setText(m_grid->item(row, slot * ColumnsPerSlot)->text());
}

void TfrmFieldDescription::saveGrid()
{
    // An empty m_table means no grid is loaded, so repeated calls, such as on closing after the
    // blank entry was chosen, do nothing.
    if (m_table.isEmpty() || !m_links.fieldDefs)
        return;
    Guarded(QStringLiteral("FieldDescription.SaveGrid"), [this] {
        // The typed texts exist only in the grid until this call; the rows below are built from
        // the memory table and would otherwise carry the old descriptions.
        takeGrid();
        QList<FieldDescriptions::Row> rows;
        for (m_descriptions->first(); !m_descriptions->eof(); m_descriptions->next()) {
            FieldDescriptions::Row row;
            for (int slot = 0; slot < Slots; ++slot)
                row[size_t(slot)] = {m_descriptions->fieldByName(slotField(slot, ""))->asString(),
                                     m_descriptions->fieldByName(slotField(slot, "Name"))->asString(),
                                     m_descriptions->fieldByName(slotField(slot, "Desc"))->asString()};
            rows.append(row);
        }
        FieldDescriptions::saveRows(rows, *m_links.fieldDefs, m_table);
        m_descriptions->emptyTable();
        m_grid->setRowCount(0);
    });
    m_table.clear();
}

void TfrmFieldDescription::FormClose()
{
    // Set before any work, so that the destructor does not run the closing steps again after
    // done() has started them.
    m_closed = true;
    saveGrid();
    Guarded(QStringLiteral("FieldDescription.FormClose"), [this] {
        if (m_links.memForm && m_links.memTab) {
            // Posts edits still open in either table, so that the catalogue is written with them.
            for (Engine::MemTable *table : {m_links.memForm, m_links.memTab})
                if (table->isEditing())
                    table->post();
            // Without a registration table the catalogue goes into the options alone, with no
            // merge into a stored row.
            if (m_links.registration)
                FieldDescriptions::writeCatalogue(*m_links.memForm, *m_links.memTab, OptionsStore::OptionsIni(),
                                                  *m_links.registration, ShareState::instance().ProductCode);
            else
                Custom::FormRecordsWrite(*m_links.memForm, *m_links.memTab, OptionsStore::OptionsIni());
        }
    });
    // Both tables belong to the main window and live on after this one; a filter left behind would
    // hide forms and tabs from their other users.
    for (Engine::MemTable *table : {m_links.memForm, m_links.memTab})
        if (table) {
            table->setFiltered(false);
            table->setFilter(QString());
        }
    if (Engine::DataSet *defs = m_links.tableDefs) {
        defs->setFilter(m_previousFilter);
        defs->setFiltered(m_previousFiltered);
    }
    m_tables->close();
    m_descriptions->close();
}

void TfrmFieldDescription::done(int result)
{
    // QDialog's accept() and reject() both end here, as does closing the window, so the data is
    // saved before the dialog finishes whichever way it is left.
    if (!m_closed)
        FormClose();
    QDialog::done(result);
}
