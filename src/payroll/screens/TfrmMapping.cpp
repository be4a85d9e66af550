/*
 * Edits how one payroll field of a template is imported: the HR fields it fills, the separators
 * between them, and either value replacements or a lookup through another table. Execute loads two
 * trees from the database; the focused payroll node then selects or creates a rule in the
 * template's list, and fillRows spreads that rule over in-memory tables shown in grids. Picks,
 * separator clicks and deletions change those tables, and OkClick has saveRule turn them back into
 * the rule before the template is saved. The rule is held by index, with -1 for none, and
 * m_loading keeps cursor moves made while loading from being taken for the user's choices.
 */
#include "TfrmMapping.h"

#include "ScreenTexts.h"
#include "TreeDropDown.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/templates/MapFields.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "shared/DBFunctions.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using MapFields::THRField;
using MapFields::TPayrollField;
using namespace PayrollScreens;

// The position in this array is the button's index: buildLayout makes one button per entry and
// SeparatorClick writes the marker of the same position. Both use the literal 7, so a change in
// length has to be made there too.
const TfrmMapping::Separator TfrmMapping::separators[7] = {
    {"CLEAR", "{None}"}, {"COMMA", "{,}"},   {"FULL STOP", "{.}"},  {"QUOTE", "{'}"},
    {"TAB", "{TAB}"},    {"SPACE", "{SPACE}"}, {"SEMICOLON", "{;}"},
};

namespace {

// Two spellings of "no separator" are in use. "None" is what PickHRField puts on a lone row, and
// rebuildRuleText leaves it out of the rule text; "{None}" is the marker stored in the rule, into
// which saveRule converts "None" and blank.
const QString noSeparator = QStringLiteral("None");
const QString noneMarker = QStringLiteral("{None}");

struct FieldSpec
{
    const char *name;
    Engine::FieldType type;
    int size;
};

// The table is returned already open, so a DataSource or an append can use it at once. Fields are
// added before open, in the order of the list.
std::unique_ptr<Engine::MemTable> memTable(const char *name, std::initializer_list<FieldSpec> fields)
{
    auto table = std::make_unique<Engine::MemTable>();
    table->setName(QLatin1String(name));
    for (const FieldSpec &field : fields)
        table->addField(QLatin1String(field.name), field.type, field.size);
    table->open();
    return table;
}

// Empty parts are dropped so that an empty rule gives no rows at all, where a plain split would
// give one blank entry.
QStringList items(const QString &list)
{
    return list.split(u',', Qt::SkipEmptyParts);
}

// The template's own functions win over those of the shared module, which also serve when there is
// no template. The result is null when neither exists, so callers have to test it.
TDBFunctions *functionsFor(MapFields::TTemplate *templ)
{
    if (templ && templ->DBFunctions)
        return templ->DBFunctions;
    TPaylinkTables *module = TPaylinkTables::instance();
    return module ? &module->DBFunctions() : nullptr;
}

QToolButton *button(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The tree tables: one node per row, group nodes for each run of equal categories.
struct TreeRow
{
    QString id, fieldName, description, tableName, category, dataset;
};

// Expects rows sorted by category, because a group starts wherever the category differs from the
// row before; unsorted input would give several groups of the same name. Categories "", Pay, Pay,
// Tax give N1 at the root, G1 with N2 and N3 below it, then G2 with N4. The G and N prefixes keep
// the two counters from producing equal keys.
void fillTree(Engine::MemTable &tree, const QList<TreeRow> &rows)
{
    tree.disableControls();
    tree.emptyTable();
    QString runCategory, runNode;
    int groups = 0, nodes = 0;
    for (const TreeRow &row : rows) {
        if (!row.category.isEmpty() && row.category != runCategory) {
            runNode = QStringLiteral("G%1").arg(++groups);
            // A group node gets no Id. Code throughout the window takes an empty Id as the sign of
            // a category, which cannot be mapped.
            tree.append();
            setText(tree, "Node", runNode);
            setText(tree, "FieldName", row.category);
            setText(tree, "Description", row.category);
            setText(tree, "Category", row.category);
            tree.post();
        }
        runCategory = row.category;
        tree.append();
        setText(tree, "Node", QStringLiteral("N%1").arg(++nodes));
        // A row without a category stays at the root. runNode may still hold the previous group's
        // key at this point, hence the test.
        setText(tree, "ParentNode", row.category.isEmpty() ? QString() : runNode);
        setText(tree, "Id", row.id);
        setText(tree, "FieldName", row.fieldName);
        setText(tree, "Description", row.description);
        setText(tree, "TableName", row.tableName);
        setText(tree, "Category", row.category);
        setText(tree, "DatasetName", row.dataset);
        tree.post();
    }
    tree.first();
    tree.enableControls();
}

// Both trees share one layout so that fillTree can fill either. Node and ParentNode are strings,
// which is why the tree lists are switched to text keys in buildLayout.
std::unique_ptr<Engine::MemTable> treeTable(const char *name)
{
    return memTable(name, {{"Node", Engine::FieldType::String, 20},
                           {"ParentNode", Engine::FieldType::String, 20},
                           {"Id", Engine::FieldType::String, 80},
                           {"FieldName", Engine::FieldType::String, 60},
                           {"Description", Engine::FieldType::String, 100},
                           {"TableName", Engine::FieldType::String, 60},
                           {"Category", Engine::FieldType::String, 30},
                           {"DatasetName", Engine::FieldType::String, 40}});
}

} // namespace

// The tables are declared before the data sources because members are initialised in declaration
// order and each source takes a table's pointer. Destruction runs in reverse, so the sources go
// before their tables.
struct TfrmMapping::Tables
{
    std::unique_ptr<Engine::MemTable> hrRows = memTable("memHR", {{"HRId", Engine::FieldType::Integer, 0},
                                                                  {"FieldName", Engine::FieldType::String, 60},
                                                                  {"Description", Engine::FieldType::String, 100},
                                                                  {"TableName", Engine::FieldType::String, 60},
                                                                  {"Separator", Engine::FieldType::String, 10}});
    std::unique_ptr<Engine::MemTable> values = memTable("memValues", {{"OriginalValue", Engine::FieldType::String, 100},
                                                                      {"ImportValue", Engine::FieldType::String, 100}});
    std::unique_ptr<Engine::MemTable> lookups = memTable("memLookups", {{"PayrollField", Engine::FieldType::String, 60},
                                                                        {"LookupField", Engine::FieldType::String, 60},
                                                                        {"ResultField", Engine::FieldType::String, 60}});
    std::unique_ptr<Engine::MemTable> hrTree = treeTable("memHRTree");
    std::unique_ptr<Engine::MemTable> payrollTree = treeTable("memPayrollTree");
    Toolkit::DataSource hrSource{hrRows.get()}, valueSource{values.get()}, lookupSource{lookups.get()},
        hrTreeSource{hrTree.get()}, payrollTreeSource{payrollTree.get()};
};

TfrmMapping::TfrmMapping(QWidget *parent)
    : QDialog(parent)
    , m_tables(std::make_unique<Tables>())
{
    setObjectName(QStringLiteral("frmMapping"));
    setWindowTitle(QStringLiteral("Mapping"));
    resize(640, 520);
    buildLayout();
    // Sorts the payroll tree by description, whatever order its query delivered. The grouping does
    // not suffer, since fillTree has already fixed each row's parent by key.
    m_tables->payrollTree->setIndexFieldNames(QStringLiteral("Description"));
    connect(&m_tables->payrollTreeSource, &Toolkit::DataSource::scrolled, this, &TfrmMapping::payrollNodeChanged);
    connect(&m_tables->hrSource, &Toolkit::DataSource::scrolled, this, &TfrmMapping::updateSeparatorButtons);
    // Installed on the application rather than on the dialog, because mouse moves go to the child
    // widget under the pointer and the dialog itself would not see them.
    qApp->installEventFilter(this);
}

// C++ destroys m_tables after this body but before the QDialog base, which would otherwise delete
// the child widgets last. Deleting them here keeps the grids and trees from outliving the data
// sources they point to.
TfrmMapping::~TfrmMapping()
{
    qApp->removeEventFilter(this);
    // The lists and trees go before the rows they show.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

Engine::MemTable &TfrmMapping::HRRows() const { return *m_tables->hrRows; }
Engine::MemTable &TfrmMapping::ValueRows() const { return *m_tables->values; }
Engine::MemTable &TfrmMapping::LookupRows() const { return *m_tables->lookups; }
Engine::MemTable &TfrmMapping::HRTree() const { return *m_tables->hrTree; }
Engine::MemTable &TfrmMapping::PayrollTree() const { return *m_tables->payrollTree; }

void TfrmMapping::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    btnChoosePayroll = button(this, QStringLiteral("Choose Payroll Field"), "btnChoosePayroll");
    chkLookup = new QCheckBox(QStringLiteral("Lookup Field?"), this);
    chkLookup->setObjectName(QStringLiteral("chkLookup"));
    btnCancel = button(this, QStringLiteral("  &Cancel"), "btnCancel");
    btnOk = button(this, QStringLiteral("  &Ok"), "btnOk");
    top->addWidget(btnChoosePayroll);
    top->addWidget(chkLookup);
    top->addStretch();
    top->addWidget(btnCancel);
    top->addWidget(btnOk);
    layout->addLayout(top);
    edtRule = new QLineEdit(this);
    edtRule->setObjectName(QStringLiteral("edtRule"));
    edtRule->setReadOnly(true);
    layout->addWidget(edtRule);

    auto makeGrid = [this](const char *name, Toolkit::DataSource *source, const QList<Toolkit::GridColumn> &columns) {
        auto *grid = new Toolkit::DataGrid(this);
        grid->setObjectName(QLatin1String(name));
        grid->setDataSource(source);
        grid->setColumns(columns);
        grid->setEditable(true);
        // Row order carries meaning: HR fields are joined in this order, and the lookup rows are
        // saved as parallel lists. The grids therefore do not sort by themselves.
        grid->setAutoSort(false);
        return grid;
    };

    pnlHR = new QGroupBox(QStringLiteral("HR Field Mappings"), this);
    auto *hrLayout = new QVBoxLayout(pnlHR);
    auto *hrBar = new QHBoxLayout;
    btnAddHR = button(pnlHR, QStringLiteral("+"), "btnAddHR");
    btnDeleteHR = button(pnlHR, QStringLiteral("-"), "btnDeleteHR");
    hrBar->addWidget(btnAddHR);
    hrBar->addWidget(btnDeleteHR);
    for (int i = 0; i < 7; ++i) {
        // The temporary byte array behind constData lives until the end of the whole expression,
        // long enough for button() to copy the name. The handler below captures i by value, so
        // each button keeps its own index.
        QToolButton *separator = button(pnlHR, QLatin1String(separators[i].caption),
                                        QStringLiteral("btnSep%1").arg(i).toLatin1().constData());
        separatorButtons << separator;
        hrBar->addWidget(separator);
        connect(separator, &QToolButton::clicked, this, [this, i] { SeparatorClick(i); });
    }
    hrBar->addStretch();
    hrLayout->addLayout(hrBar);
    grdHR = makeGrid("grdHR", &m_tables->hrSource,
                     {{.fieldName = QStringLiteral("Description"), .caption = QStringLiteral("HR Field"), .width = 300},
                      {.fieldName = QStringLiteral("Separator"), .caption = QStringLiteral("Separator"), .width = 100}});
    grdHR->setCellReadOnlyRule([](int, const QString &) { return true; }); // chosen, never typed
    hrLayout->addWidget(grdHR);
    layout->addWidget(pnlHR, 1);

    pnlValues = new QGroupBox(QStringLiteral("Data Value Mappings"), this);
    auto *valueLayout = new QVBoxLayout(pnlValues);
    auto *valueBar = new QHBoxLayout;
    btnAddValue = button(pnlValues, QStringLiteral("+"), "btnAddValue");
    btnDeleteValue = button(pnlValues, QStringLiteral("-"), "btnDeleteValue");
    valueBar->addWidget(btnAddValue);
    valueBar->addWidget(btnDeleteValue);
    valueBar->addStretch();
    valueLayout->addLayout(valueBar);
    auto *stack = new QStackedWidget(pnlValues);
    // SetLookup finds the stack by this name, so the two strings must stay equal.
    stack->setObjectName(QStringLiteral("stkValues"));
    grdValues = makeGrid("grdValues", &m_tables->valueSource,
                         {{.fieldName = QStringLiteral("OriginalValue"), .caption = QStringLiteral("Original Value"), .width = 200},
                          {.fieldName = QStringLiteral("ImportValue"), .caption = QStringLiteral("Import Value"), .width = 200}});
    grdLookups = makeGrid("grdLookups", &m_tables->lookupSource,
                          {{.fieldName = QStringLiteral("PayrollField"), .caption = QStringLiteral("Payroll Field"), .width = 180},
                           {.fieldName = QStringLiteral("LookupField"), .caption = QStringLiteral("Lookup Field"), .width = 180},
                           {.fieldName = QStringLiteral("ResultField"), .caption = QStringLiteral("Result Field"), .width = 180}});
    grdLookups->setCellReadOnlyRule([](int, const QString &) { return true; }); // picked from the trees
    stack->addWidget(grdValues);
    stack->addWidget(grdLookups);
    valueLayout->addWidget(stack);
    layout->addWidget(pnlValues, 1);

    tlHR = new Toolkit::DataTreeList(this);
    tlHR->setObjectName(QStringLiteral("tlHR"));
    tlHR->setTextKeys(true);
    tlHR->setKeyFields(QStringLiteral("Node"), QStringLiteral("ParentNode"));
    tlHR->setDataSource(&m_tables->hrTreeSource);
    tlHR->setColumns({{.fieldName = QStringLiteral("Description"), .caption = QStringLiteral("HR Field")}});
    dropHR = new TreeDropDown(tlHR, QStringLiteral("Choose HR Field"), 300, this);
    tlPayroll = new Toolkit::DataTreeList(this);
    tlPayroll->setObjectName(QStringLiteral("tlPayroll"));
    tlPayroll->setTextKeys(true);
    tlPayroll->setKeyFields(QStringLiteral("Node"), QStringLiteral("ParentNode"));
    tlPayroll->setDataSource(&m_tables->payrollTreeSource);
    tlPayroll->setColumns({{.fieldName = QStringLiteral("Description"), .caption = QStringLiteral("Import Fields")}});
    dropPayroll = new TreeDropDown(tlPayroll, QString(), 450, this);
    for (Toolkit::DataTreeList *tree : {tlHR, tlPayroll})
        TPaylinkTables::AssignTreeListSettings(*tree, false, true);

    // The dialog closes as accepted only when OkClick reports success; after a failed save it
    // stays open.
    connect(btnOk, &QToolButton::clicked, this, [this] {
        if (OkClick())
            accept();
    });
    connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(chkLookup, &QCheckBox::toggled, this, &TfrmMapping::SetLookup);
    connect(btnAddHR, &QToolButton::clicked, this, &TfrmMapping::AddHRRow);
    connect(btnDeleteHR, &QToolButton::clicked, this, &TfrmMapping::DeleteHRRow);
    // One pair of buttons serves both grids, so the mode is read at the moment of the click.
    connect(btnAddValue, &QToolButton::clicked, this, [this] { lookupMode() ? AddLookupRow() : AddValueRow(); });
    connect(btnDeleteValue, &QToolButton::clicked, this, &TfrmMapping::DeleteValueRow);
    connect(btnChoosePayroll, &QToolButton::clicked, this, [this] {
        // A second click on the button closes the list. eventFilter spares this button for the
        // same reason: hiding the list on the way to it would make the click open it again.
        if (dropPayroll->isVisible()) {
            dropPayroll->hide();
            return;
        }
        // With this flag off, the picked handler below does nothing and the rule is chosen by the
        // tree's scroll signal through payrollNodeChanged. With it on, a pick fills the
        // PayrollField column of a lookup row instead.
        m_pickingForLookup = false;
        tlPayroll->setColumns({{.fieldName = QStringLiteral("Description"), .caption = QStringLiteral("Import Fields")}});
        dropPayroll->dropUnder(btnChoosePayroll, 300);
    });
    connect(grdHR->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            openHRDropDown();
    });
    // Column 0 is the payroll field and is picked from the payroll tree, there listed by field
    // name. Columns 1 and 2 are the lookup and result fields and come from the HR tree; the pick
    // handler reads the column again to tell them apart.
    connect(grdLookups->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0) {
            m_pickingForLookup = true;
            tlPayroll->setColumns({{.fieldName = QStringLiteral("FieldName"), .caption = QStringLiteral("Import Fields")}});
            dropPayroll->dropUnder(grdLookups, 300);
        } else {
            m_pickingForLookup = true;
            dropHR->dropUnder(grdLookups, 300);
        }
    });
    // Picking a category leaves the list open so that the user can go on to a field below it. For
    // a field, the flag decides whether the pick goes to a lookup row or to an HR row.
    connect(dropHR, &TreeDropDown::picked, this, [this] {
        const QString id = text(HRTree(), "Id");
        if (id.isEmpty())
            return; // a category
        dropHR->hide();
        if (m_pickingForLookup)
            PickLookupField(id.toInt(), grdLookups->view()->currentIndex().column() == 2);
        else
            PickHRField(id.toInt());
    });
    connect(dropPayroll, &TreeDropDown::picked, this, [this] {
        if (m_pickingForLookup) {
            if (!text(PayrollTree(), "Id").isEmpty())
                PickLookupPayrollField(text(PayrollTree(), "FieldName"));
            dropPayroll->hide();
        }
    });
}

// Sees the events of the whole application, so it first checks that the widget belongs to this
// window. The event is passed on in every case; hiding the list never swallows the mouse move.
bool TfrmMapping::eventFilter(QObject *watched, QEvent *event)
{
    // The payroll drop-down goes when the mouse moves over any other part of the window.
    if (event->type() == QEvent::MouseMove && dropPayroll && dropPayroll->isVisible()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this && widget != dropPayroll && !dropPayroll->isAncestorOf(widget)
            && widget != btnChoosePayroll)
            dropPayroll->hide();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMapping::openHRDropDown()
{
    m_pickingForLookup = false;
    dropHR->dropUnder(grdHR, 300);
}

// Loads the data but does not show the window. Without a template just the HR tree is loaded and
// no rule is selected.
void TfrmMapping::Execute(MapFields::TTemplate *templ, const QString &fieldName, const QString &datasetName)
{
    m_template = templ;
    m_ruleIndex = -1;
    // Filling the trees moves their cursors, and each scroll would reach payrollNodeChanged, which
    // could add a rule to the template for whatever node the cursor passes.
    m_loading = true;
    loadHRTree();
    if (templ) {
        loadPayrollTree();
        m_loading = false;
        loadRule(fieldName, datasetName);
    }
    m_loading = false;
    updateSeparatorButtons();
}

// Fields without a category survive through the outer join and end up at the root. Sorting by
// category name first is what fillTree needs to build one group per category.
void TfrmMapping::loadHRTree()
{
    TDBFunctions *functions = functionsFor(m_template);
    if (!functions)
        return;
    auto query = functions->CreateQuery(
        QStringLiteral("select f.Id, f.FieldName, f.UserAlias, f.TableName, c.Name as CategoryName from rbField f "
                       "left outer join PLDisplayCategory c on c.Id = f.ImportCategory "
                       "where f.ImportVisible = True order by c.Name, f.Id"),
        false);
    QList<TreeRow> rows;
    for (query->open(); !query->eof(); query->next())
        rows.append({text(*query, "Id"), text(*query, "FieldName"), text(*query, "UserAlias"), text(*query, "TableName"),
                     text(*query, "CategoryName"), {}});
    fillTree(HRTree(), rows);
}

// The inner join drops payroll fields whose dataset is no longer defined for the template. Needs
// m_template to be set, unlike loadHRTree.
void TfrmMapping::loadPayrollTree()
{
    auto query = m_template->DBFunctions->CreateQuery(
        QStringLiteral("select pf.DatasetName, pf.FieldName, pf.DisplayOrder, pf.FieldDescription, c.Name as CategoryName "
                       "from PLPayrollField pf "
                       "inner join PLProgramDataset pd on pd.TemplateId = pf.TemplateId and pd.DatasetName = pf.DatasetName "
                       "left outer join PLDisplayCategory c on c.Id = pf.DisplayCategoryId "
                       "where pf.TemplateId = :TemplateId and pf.VisibleToUser = True "
                       "order by c.Name, pf.DisplayOrder"),
        false, {{QStringLiteral("TemplateId"), m_template->Id}});
    QList<TreeRow> rows;
    for (query->open(); !query->eof(); query->next()) {
        const QString dataset = text(*query, "DatasetName");
        // The Id joins dataset and field, since a field name alone may occur in several datasets:
        // field Surname of dataset Staff becomes "Staff-Surname". loadRule builds the same form to
        // find the node, so both must change together.
        rows.append({dataset + u'-' + text(*query, "FieldName"), text(*query, "FieldName"),
                     text(*query, "FieldDescription"), {}, text(*query, "CategoryName"), dataset});
    }
    fillTree(PayrollTree(), rows);
}

// Looks the rule up by index on every call instead of keeping a pointer. A null result means that
// no rule is selected, and callers test for it.
TPayrollField *TfrmMapping::Rule() const
{
    return m_template ? m_template->PayrollFields.Items(m_ruleIndex) : nullptr;
}

QString TfrmMapping::RuleText() const
{
    return edtRule->text();
}

// An existing rule decides by its own flag. Before there is one, the check box decides, so it can
// be ticked first and createRuleFromFocusedNode then copies it into the new rule.
bool TfrmMapping::lookupMode() const
{
    const TPayrollField *rule = Rule();
    return rule ? rule->Lookup : chkLookup->isChecked();
}

// Selects the rule of a field or, if the template has none, adds one from the focused tree node.
// An empty field name clears the HR rows and leaves the selected index as it was.
void TfrmMapping::loadRule(const QString &fieldName, const QString &datasetName)
{
    const QScopedValueRollback loading(m_loading, true);
    HRRows().emptyTable();
    if (fieldName.isEmpty())
        return;
    m_ruleIndex = m_template->PayrollFields.IndexOfField(fieldName, datasetName);
    if (m_ruleIndex >= 0) {
        m_lookupTable.clear();
        // Brings the tree to the rule's node. m_loading is set here, so the scroll this causes
        // does not come back into loadRule.
        PayrollTree().locate(QStringLiteral("Id"), datasetName + u'-' + fieldName);
    } else {
        createRuleFromFocusedNode();
    }
    fillRows();
}

// Adds nothing when the focused node is a category or the tree is empty, and m_ruleIndex then
// keeps its value. Otherwise the new rule goes into the template's list at once, and its index is
// found by searching for it again by name and dataset.
void TfrmMapping::createRuleFromFocusedNode()
{
    Engine::MemTable &tree = PayrollTree();
    if (!m_template || tree.isEmpty() || text(tree, "Id").isEmpty())
        return;
    TPayrollField field;
    field.Name = text(tree, "FieldName");
    field.Description = text(tree, "Description");
    field.DatasetName = text(tree, "DatasetName");
    field.Lookup = chkLookup->isChecked();
    field.CategoryName = text(tree, "ParentNode").isEmpty() ? QString() : text(tree, "Category");
    field.IsActive = true;
    m_template->PayrollFields.AddPayrollField(field);
    m_ruleIndex = m_template->PayrollFields.IndexOfField(field.Name, field.DatasetName);
}

// Copies the selected rule into the three row tables, which are emptied first so that nothing of
// the previous rule remains. The way back for the HR fields and the reference rule is saveRule,
// and the two must agree on the formats.
void TfrmMapping::fillRows()
{
    const QScopedValueRollback loading(m_loading, true);
    HRRows().emptyTable();
    ValueRows().emptyTable();
    LookupRows().emptyTable();
    const TPayrollField *rule = Rule();
    if (!rule) {
        rebuildRuleText();
        return;
    }
    for (const THRField &field : rule->HRFields) {
        HRRows().append();
        HRRows().fieldByName(QStringLiteral("HRId"))->setAsInteger(field.Id);
        setText(HRRows(), "FieldName", field.Name);
        setText(HRRows(), "Description", field.Description);
        setText(HRRows(), "TableName", field.TableName);
        setText(HRRows(), "Separator", field.Separator);
        HRRows().post();
    }
    HRRows().first();
    if (rule->Lookup) {
        // A lookup rule is stored as "table;lookup fields;result fields", with its payroll fields
        // in Name. Name "Dept,Region" and rule "Units;Code,Area;UnitId" give the rows
        // Dept/Code/UnitId and Region/Area/blank, because value() returns an empty string past the
        // end of a list.
        const QStringList parts = rule->ReferenceTableRule.split(u';');
        m_lookupTable = parts.value(0);
        const QStringList payroll = rule->Name.split(u','), lookups = parts.value(1).split(u','),
                          results = parts.value(2).split(u',');
        for (qsizetype k = 0; k < payroll.size() && !payroll.at(k).isEmpty(); ++k) {
            LookupRows().append();
            setText(LookupRows(), "PayrollField", payroll.at(k));
            setText(LookupRows(), "LookupField", lookups.value(k));
            setText(LookupRows(), "ResultField", results.value(k));
            LookupRows().post();
        }
    } else {
        // A value rule is a list of pairs: "M=Male,F=Female" gives two rows. Only the first equals
        // sign divides a pair, so "X=a=b" gives the original X and the import value "a=b".
        for (const QString &pair : items(rule->ReferenceTableRule))
            AddValueRow(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    }
    {
        // Without the blocker, setChecked would call SetLookup through the toggled signal, in
        // addition to the direct call below.
        const QSignalBlocker quiet(chkLookup);
        chkLookup->setChecked(rule->Lookup);
    }
    // Comes after the lookup rows are filled. While m_loading is set, SetLookup leaves the rule
    // text alone, and the single rebuild follows below with all rows in place.
    SetLookup(rule->Lookup);
    rebuildRuleText();
}

// Does more than refresh the text: for a lookup rule it also rewrites Name and Description from
// the PayrollField column, so rows Dept and Region make the name "Dept,Region". Calling it before
// the lookup rows are filled would blank the rule's name.
void TfrmMapping::rebuildRuleText()
{
    TPayrollField *rule = Rule();
    if (!rule) {
        edtRule->clear();
        return;
    }
    if (rule->Lookup) {
        QStringList payroll;
        for (const QVariantList &row : LookupRows().columnValues({LookupRows().fieldByName(QStringLiteral("PayrollField"))}))
            payroll << row.value(0).toString();
        rule->Name = payroll.join(u',');
        rule->Description = rule->Name;
    }
    QString ruleText = rule->Description + QStringLiteral(" --> ");
    for (const QVariantList &row : HRRows().columnValues(
             {HRRows().fieldByName(QStringLiteral("Description")), HRRows().fieldByName(QStringLiteral("Separator"))})) {
        // Each separator stands after its own field. Description "Full Name" with the rows
        // First{SPACE} and Last reads "Full Name --> First{SPACE}Last".
        ruleText += row.value(0).toString();
        if (row.value(1).toString() != noSeparator)
            ruleText += row.value(1).toString();
    }
    edtRule->setText(ruleText);
}

void TfrmMapping::updateSeparatorButtons()
{
    Engine::MemTable &rows = HRRows();
    // A separator stands between a field and the next, so the last row takes none. Of three rows,
    // the buttons work on rows 1 and 2; with a single row they stay off.
    const bool notLast = !rows.isEmpty() && rows.recNo() < rows.recordCount();
    for (QToolButton *separator : std::as_const(separatorButtons))
        separator->setEnabled(notLast);
}

// Runs on each move in the payroll tree. In value mode the focused node decides the rule, and a
// category deselects it. In lookup mode the tree serves to pick fields for the rows, so a rule
// already selected is kept and the node is used only to start one.
void TfrmMapping::payrollNodeChanged()
{
    if (m_loading || !m_template)
        return;
    Engine::MemTable &tree = PayrollTree();
    if (tree.isEmpty())
        return;
    if (!lookupMode()) {
        if (text(tree, "Id").isEmpty()) { // a category
            m_ruleIndex = -1;
            fillRows();
            return;
        }
        loadRule(text(tree, "FieldName"), text(tree, "DatasetName"));
    } else if (!Rule()) {
        createRuleFromFocusedNode();
        fillRows();
    }
}

// Calls payrollNodeChanged itself so that the choice does not depend on the cursor having moved.
// If the scroll signal has already run it, the second pass finds the rule the first one added and
// just reloads it.
void TfrmMapping::PickPayrollNode(const QString &id)
{
    PayrollTree().locate(QStringLiteral("Id"), id);
    payrollNodeChanged();
    dropPayroll->hide();
}

// Writes the chosen HR field over the current row, adding a row first if there is none. An id that
// is not in the tree changes nothing. The search uses text because the tree keeps its ids as
// strings.
void TfrmMapping::PickHRField(int hrFieldId)
{
    if (!HRTree().locate(QStringLiteral("Id"), QString::number(hrFieldId)))
        return;
    Engine::MemTable &rows = HRRows();
    if (rows.isEmpty())
        AddHRRow();
    rows.edit();
    rows.fieldByName(QStringLiteral("HRId"))->setAsInteger(hrFieldId);
    setText(rows, "FieldName", text(HRTree(), "FieldName"));
    setText(rows, "Description", text(HRTree(), "Description"));
    setText(rows, "TableName", text(HRTree(), "TableName"));
    // A lone field has nothing to be separated from. With more rows the current separator is kept,
    // so replacing a field does not lose it.
    if (rows.recordCount() == 1)
        setText(rows, "Separator", noSeparator);
    rows.post();
    // recNo counts from 1 and the model's rows from 0. Column 1 is the separator column.
    grdHR->view()->setCurrentIndex(grdHR->model()->index(rows.recNo() - 1, 1));
    rebuildRuleText();
    updateSeparatorButtons();
}

void TfrmMapping::PickLookupField(int hrFieldId, bool result)
{
    if (!HRTree().locate(QStringLiteral("Id"), QString::number(hrFieldId)))
        return;
    Engine::MemTable &rows = LookupRows();
    if (rows.isEmpty())
        AddLookupRow();
    // The rule stores one lookup table for all its rows, and the first row sets it. Picks in later
    // rows change just their field names.
    if (rows.recNo() == 1)
        m_lookupTable = text(HRTree(), "TableName");
    rows.edit();
    setText(rows, result ? "ResultField" : "LookupField", text(HRTree(), "FieldName"));
    rows.post();
}

// Rebuilds the rule text, unlike PickLookupField, because the payroll fields make up the name of a
// lookup rule while the lookup and result fields do not appear in it.
void TfrmMapping::PickLookupPayrollField(const QString &fieldName)
{
    Engine::MemTable &rows = LookupRows();
    if (rows.isEmpty())
        AddLookupRow();
    rows.edit();
    setText(rows, "PayrollField", fieldName);
    rows.post();
    rebuildRuleText();
}

// The new row is posted blank and gets its field from the drop-down, which opens when the window
// is visible. If the user picks nothing, the row has no HRId and saveRule passes over it.
void TfrmMapping::AddHRRow()
{
    Engine::MemTable &rows = HRRows();
    rows.append();
    rows.post();
    rows.last();
    if (isVisible())
        openHRDropDown();
    updateSeparatorButtons();
}

void TfrmMapping::DeleteHRRow()
{
    Engine::MemTable &rows = HRRows();
    if (rows.isEmpty())
        return;
    if (!yes(QStringLiteral("Are you sure you want to delete this rule item?")))
        return;
    rows.deleteRecord();
    // When the deletion leaves the cursor on the last row, that row has no successor any more, so
    // its old separator is replaced.
    if (!rows.isEmpty() && rows.recNo() == rows.recordCount()) {
        rows.edit();
        setText(rows, "Separator", noneMarker);
        rows.post();
    }
    rebuildRuleText();
    updateSeparatorButtons();
}

void TfrmMapping::AddValueRow(const QString &original, const QString &import)
{
    Engine::MemTable &rows = ValueRows();
    rows.append();
    setText(rows, "OriginalValue", original);
    setText(rows, "ImportValue", import);
    rows.post();
}

void TfrmMapping::AddLookupRow()
{
    LookupRows().append();
    LookupRows().post();
    LookupRows().last();
}

// Works on whichever grid the current mode shows. The rule text is rebuilt for lookup rows alone,
// as value pairs are not part of it.
void TfrmMapping::DeleteValueRow()
{
    const bool lookup = lookupMode();
    Engine::MemTable &rows = lookup ? LookupRows() : ValueRows();
    if (rows.isEmpty())
        return;
    const QString question = lookup ? QStringLiteral("Are you sure you want to delete this field?")
                                    : QStringLiteral("Are you sure you want to delete this rule item?");
    if (!yes(question))
        return;
    rows.deleteRecord();
    if (lookup)
        rebuildRuleText();
}

void TfrmMapping::SeparatorClick(int index)
{
    Engine::MemTable &rows = HRRows();
    // Repeats the rule of updateSeparatorButtons, so that a call made without the button cannot
    // put a separator on the last row either.
    if (index < 0 || index >= 7 || rows.isEmpty() || rows.recNo() >= rows.recordCount())
        return;
    rows.edit();
    setText(rows, "Separator", QLatin1String(separators[index].marker));
    rows.post();
    rebuildRuleText();
}

// Reached from the check box and from fillRows. It brings the check box, the visible grid, the
// title and the rule's flag to the same mode; the blocker stops setChecked from calling it again.
void TfrmMapping::SetLookup(bool lookup)
{
    if (chkLookup->isChecked() != lookup) {
        const QSignalBlocker quiet(chkLookup);
        chkLookup->setChecked(lookup);
    }
    findChild<QStackedWidget *>(QStringLiteral("stkValues"))->setCurrentWidget(lookup ? grdLookups : grdValues);
    // In lookup mode the payroll fields are picked in the grid's first column, so the button that
    // switches rules is turned off.
    btnChoosePayroll->setEnabled(!lookup);
    pnlValues->setTitle(lookup ? QStringLiteral("Lookup Data Value") : QStringLiteral("Data Value Mappings"));
    if (TPayrollField *rule = Rule()) {
        // Has to compare with the rule's old flag, which is overwritten below. Rows left from an
        // earlier switch are kept, so turning the mode off and on again adds no second row.
        if (rule->Lookup != lookup && lookup && LookupRows().isEmpty()) {
            // The rule's own field is the first lookup row.
            const QScopedValueRollback loading(m_loading, true);
            LookupRows().append();
            setText(LookupRows(), "PayrollField", rule->Name);
            LookupRows().post();
        }
        rule->Lookup = lookup;
    }
    if (!m_loading)
        rebuildRuleText();
}

// Turns the row tables back into the selected rule; with no rule it does nothing. This changes the
// template in memory, and OkClick then saves it.
void TfrmMapping::saveRule()
{
    TPayrollField *rule = Rule();
    if (!rule)
        return;
    rule->Lookup = chkLookup->isChecked();
    // A row still being edited has not been stored yet, so it is posted before the rows are read.
    // The lookup and value tables below need the same.
    if (HRRows().isEditing())
        HRRows().post();
    QList<THRField> chosen;
    for (const QVariantList &row : HRRows().columnValues(
             {HRRows().fieldByName(QStringLiteral("HRId")), HRRows().fieldByName(QStringLiteral("FieldName")),
              HRRows().fieldByName(QStringLiteral("Description")), HRRows().fieldByName(QStringLiteral("TableName")),
              HRRows().fieldByName(QStringLiteral("Separator"))})) {
        if (row.value(0).isNull() || row.value(0).toInt() == 0)
            continue;
        THRField field;
        field.Id = row.value(0).toInt();
        field.Name = row.value(1).toString();
        field.Description = row.value(2).toString();
        field.TableName = row.value(3).toString();
        const QString separator = row.value(4).toString();
        // Each field that has a successor is stored with an explicit marker, and the last one with
        // an empty separator. Rows with None, {,} and {SPACE} are saved as {None}, {,} and empty.
        field.Separator = separator.isEmpty() || separator == noSeparator ? noneMarker : separator;
        chosen.append(field);
    }
    if (!chosen.isEmpty())
        chosen.last().Separator.clear();
    // The old list is emptied first, so fields deleted in the grid disappear from the rule and the
    // new order replaces the old.
    rule->HRFields.Clear();
    for (const THRField &field : std::as_const(chosen))
        rule->HRFields.AddHRField(field);

    if (rule->Lookup) {
        if (LookupRows().isEditing())
            LookupRows().post();
        QStringList lookups, results;
        for (const QVariantList &row : LookupRows().columnValues(
                 {LookupRows().fieldByName(QStringLiteral("LookupField")), LookupRows().fieldByName(QStringLiteral("ResultField"))})) {
            lookups << row.value(0).toString();
            if (!row.value(1).toString().isEmpty())
                results << row.value(1).toString();
        }
        rule->ReferenceTableRule = m_lookupTable + u';' + lookups.join(u',') + u';' + results.join(u',');
    } else {
        if (ValueRows().isEditing())
            ValueRows().post();
        QStringList originals, imports;
        for (const QVariantList &row : ValueRows().columnValues(
                 {ValueRows().fieldByName(QStringLiteral("OriginalValue")), ValueRows().fieldByName(QStringLiteral("ImportValue"))})) {
            const QString original = row.value(0).toString(), import = row.value(1).toString();
            // A pair without an import value is not saved, so clearing that cell removes the
            // mapping.
            if (import.isEmpty())
                continue;
            // A repeated original value keeps its first position but takes the later import value:
            // M=Male, F=Female, M=Man is saved as "M=Man,F=Female".
            const qsizetype earlier = originals.indexOf(original);
            if (earlier >= 0) {
                imports[earlier] = import;
            } else {
                originals << original;
                imports << import;
            }
        }
        QStringList pairs;
        for (qsizetype i = 0; i < originals.size(); ++i)
            pairs << originals.at(i) + u'=' + imports.at(i);
        rule->ReferenceTableRule = pairs.join(u',');
    }
    rebuildRuleText();
}

// Returns whether the window may close. Any exception from building or saving the rule is shown
// and turned into false, so it does not escape into Qt's event handling. Without a template there
// is nothing to save and the result is true.
bool TfrmMapping::OkClick()
{
    try {
        saveRule();
        if (m_template)
            m_template->Save();
        return true;
    } catch (...) {
        // The window stays open on the unsaved rule.
        TovrinCommon::DialogErrorMessage(TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}
