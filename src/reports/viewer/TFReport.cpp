/*
 * Drives the report window: a tree of reports, an option panel, an extended panel with three tabs
 * and a print preview. The current tree row decides everything shown: UpdateReportScreen reads its
 * code, data set and kind, remakes the tables and field rows when data set or kind differ from the
 * last load, then fills the formatting controls from the stored settings. The field grid holds the
 * user's choices, which GridShowFields turns into the record grid's columns and the list of needed
 * fields. Menu commands and buttons meet in MenuOptions by tag number. While m_processing is set,
 * the signals caused by loading are not taken for user edits.
 */
#include "TFReport.h"

#include "OptionChoices.h"
#include "reports/catalogue/ReportCatalogue.h"
#include "reports/catalogue/ReportErrors.h"
#include "reports/fields/CalcFieldSources.h"
#include "reports/fields/Criteria.h"
#include "reports/fields/FieldTypes.h"
#include "reports/fields/ReportFields.h"
#include "reports/fields/ReportLoading.h"
#include "TFReportFields.h"
#include "reports/export/TFGridExport.h"
#include "reports/saved/ReportStore.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/edits/EditHandlers.h"
#include "shared/OptionValues.h"
#include "toolkit/FieldCaption.h"
#include "engine/Query.h"
#include "foundation/FilterOperators.h"
#include "foundation/FormatLists.h"
#include "foundation/QtUiServices.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/ScopedValue.h"
#include "reportengine/ReportViewer.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/TFMain.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/StatusBar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSet>
#include <QTimer>
#include <QItemSelectionModel>
#include <QTableView>
#include <QButtonGroup>
#include <QGroupBox>
#include <QGridLayout>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

namespace Reports {

namespace {

// The shared window: instance() makes it on first use, and the destructor clears the pointer, so a
// later call builds a new one.
TFReport *g_instance = nullptr;

// These values are compared with tabExtended's current index, so they have to follow the order of
// its tabs.
enum Tab { CriteriaTab = 0, SelectedTab = 1, FormattingTab = 2 };

// The three top nodes of the tree.
struct TopNode
{
    int code;
    const char *name;
    const char *title;
};
// Stored reports hang below these codes through their ParentNumber; a row with ParentNumber 2, for
// example, appears under Custom User Reports. Changing a code here would orphan the rows that
// refer to it.
const TopNode TopNodes[] = {
    {0, "Standard Reports", "List of all system reports"},
    {1, "Custom Global Reports", "List of all custom global reports"},
    {2, "Custom User Reports", "List of all custom user reports"},
};

// Makes a quoted literal for a data set filter. Inner quotes are doubled so that they don't end
// the literal early: O'Neil becomes 'O''Neil'.
QString filterText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Gives the first action whose "tag" property matches, or null. The callers here use the result
// directly, so a tag they pass (315, 320, 330, 332, 334) has to exist among the commands. An
// action without the property reads as tag 0.
QAction *commandOf(const QList<QAction *> &commands, int tag)
{
    for (QAction *action : commands)
        if (action->property("tag").toInt() == tag)
            return action;
    return nullptr;
}

// Menus are found by object name; a name the bar doesn't have is passed over silently.
void enableMenu(QMenuBar *bar, const char *name, bool on)
{
    if (QMenu *menu = bar->findChild<QMenu *>(QLatin1String(name)))
        menu->setEnabled(on);
}

void enableChildren(QWidget *panel, bool on)
{
    TFReport::EnableDisablePanelChild(panel, on);
}

} // namespace

// The order matters: the controls come first, then the tables and data sources, and FormCreate
// needs both. The signals that react to the tree and to the formatting controls are connected
// after FormCreate, so that filling them at the start sets nothing off.
TFReport::TFReport(const ReportLinks &links, QWidget *parent)
    : QMainWindow(parent), m_links(links)
{
    setObjectName(QStringLiteral("FReport"));
    // Closing only hides the window (see closeEvent), so the shared instance and its loaded tables
    // survive until destroyInstance.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    ReportCustom::defineReportTree(m_memReport);
    m_treeSource = new Toolkit::DataSource(&m_memReport, this);
    DBTreeView->setKeyFields(QStringLiteral("Code"), QStringLiteral("ParentCode"));
    DBTreeView->setColumns({Toolkit::GridColumn{QStringLiteral("Name"), QStringLiteral("Report Description")}});
    m_fieldSource = new Toolkit::DataSource(&m_fieldGrid.table(), this);
    m_selectedSource = new Toolkit::DataSource(&m_tables.repTable, this);
    ExtendedGrid2->setEditable(true);
    ExtendedGrid2->setLoadAllRecords(true);
    ExtendedGrid2->setDataSource(m_fieldSource);
    showFieldColumns(false);
    connect(m_fieldSource, &Toolkit::DataSource::scrolled, this, [this] { ExtendedGrid2Scroll(); });
    // Two flags hold this back: m_fieldRulesBusy while fieldEdited writes to the rows itself,
    // which would otherwise call it again without end, and m_processing while a report loads or
    // the columns are rebuilt.
    connect(m_fieldSource, &Toolkit::DataSource::fieldValueChanged, this, [this](Engine::Field *field) {
        if (m_fieldRulesBusy || m_processing || !field)
            return;
        // The focus may sit in the grid or in a cell editor inside it, so both are tested. A value
        // written by code while the focus is elsewhere doesn't mark the report as changed.
        if (ExtendedGrid2->hasFocus() || ExtendedGrid2->isAncestorOf(QApplication::focusWidget()))
            ChangeSet();
        // The rules rewrite rows: they run once the grid's own edit is through.
        const QString name = field->fieldName();
        // The field's name is carried over instead of its pointer, because the call runs later
        // from the event loop and looks the field up anew. With this window as context, the call
        // is dropped if the window is gone by then.
        QTimer::singleShot(0, this, [this, name] { fieldEdited(name); });
    });
    fieldGridRules();
    ReportLayouts::buildTemplate(m_report);
    fillPrinters();
    connect(RStatusBar1, &Toolkit::StatusBar::lastErrorRequested, this, [] { MainWindowServices::ReDisplayErrorMsg(); });
    FormCreate();
    // FormCreate has already loaded the first row through UpdateReportScreen, so from here on only
    // later moves in the tree have to be followed.
    connect(m_treeSource, &Toolkit::DataSource::scrolled, this, [this] { treeMoved(); });
    for (QLineEdit *edit : {repTitle, repDateText, repPageText})
        edit->installEventFilter(this);
    // A check box sends clicked for the user's clicks but not for setCheckState, so
    // AssignReportDefault can set the boxes without marking a change.
    for (QCheckBox *box : formattingChecks)
        connect(box, &QCheckBox::clicked, this, [this, box] { trackChanges(box); });
    // Unlike clicked, this signal also comes when code sets the text; the focus test in
    // trackChanges tells the two apart.
    for (QComboBox *box : formattingCombos)
        connect(box, &QComboBox::currentTextChanged, this, [this, box] { trackChanges(box); });
}

// The pointer is cleared only if it names this object, so destroying a window built apart from
// instance() leaves the shared one in place.
TFReport::~TFReport()
{
    if (g_instance == this)
        g_instance = nullptr;
    // The data sources go before the tables they watch.
    DBTreeView->setDataSource(nullptr);
    ExtendedGrid2->setDataSource(nullptr);
    ExtendedGrid1->setDataSource(nullptr);
    // The sources are children of this window, but Qt would delete them only in the base class
    // destructor, after the member tables are gone. Deleting them by hand keeps the order; the
    // grids have let go of them just before.
    delete m_treeSource;
    delete m_fieldSource;
    delete m_selectedSource;
}

// The shared window gets empty links, so the data sets come from the live modules instead of being
// handed in.
TFReport *TFReport::instance()
{
    if (!g_instance)
        g_instance = new TFReport({}, TFMain::instance());
    return g_instance;
}

void TFReport::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

// Registers the window under its name, so callers can open it without knowing the class. Arguments
// left out read as 0: without a report number the window is only shown, and a missing row limit is
// passed on as 0.
void TFReport::install()
{
    GridExport::TFGridExport::install();
    WindowOpeners::install(QStringLiteral("FReport"), [](const QVariantList &arguments) {
        instance()->Open(arguments.value(0).toInt(), arguments.value(1).toInt());
    });
}

// A number of 0 or less, or one that isn't in the tree, skips the run and just brings the window
// to the front. A minimized window comes back maximized; otherwise show() keeps its present size.
void TFReport::Open(int reportNumber, int rowLimit)
{
    // A report asked for is run at once, then shown.
    if (reportNumber > 0 && focusReport(reportNumber))
        RefreshRepClick(rowLimit);
    if (isMinimized())
        showMaximized();
    else
        show();
    raise();
    activateWindow();
}

bool TFReport::focusReport(double code)
{
    return m_memReport.isActive() && m_memReport.locate(QStringLiteral("Code"), code);
}

// Fills the tree and the format lists inside the guarded part, then puts the panels in their
// starting state: simple options, no extended panel, and printing and saving off.
// UpdateReportScreen comes last because it switches on what the first tree row permits, which the
// lines before would undo.
void TFReport::FormCreate()
{
    ReportCustom::FormGuarded(QStringLiteral("FormCreate"), [this] {
        setWindowTitle(TSecurityTables::environment().applicationTitle + QStringLiteral(" Report Viewer - User is ")
                       + ReportCustom::CurrentUserCode());
        // The flag falls at the end of the guarded part, before UpdateReportScreen raises it again
        // for its own load.
        const ScopedValue<bool> building(m_processing, true);
        m_memReport.open();
        {
            // Filled quietly: the tree reads the rows once, when it is bound.
            m_memReport.disableControls();
            // The destructor switches the controls back on however the block is left, an exception
            // included; otherwise the table would stay silent towards the tree.
            struct Enable
            {
                Engine::MemTable &table;
                ~Enable() { table.enableControls(); }
            } enable{m_memReport};
            // The order of the three fills is fixed: top nodes, then the built-in reports, then
            // the stored ones, since addStoredReports accepts a row only when its parent is
            // already in the tree.
            for (const TopNode &node : TopNodes)
                ReportCustom::appendTreeRow(m_memReport, node.code, QLatin1String(node.name),
                                            QLatin1String(node.title), QVariant(), QStringLiteral("S"), node.code,
                                            false);
            ReportCustom::ReportRecordsAdd(m_memReport);
            addStoredReports();
        }
        m_memReport.first();
        DBTreeView->setDataSource(m_treeSource);

        SetFormatList(*repMoneyFormat, QStringLiteral("Number"));
        SetFormatList(*repFloatFormat, QStringLiteral("Number"));
        SetFormatList(*repNumberFormat, QStringLiteral("Number"));
        SetFormatList(*repDateFormat, QStringLiteral("Date"));
    });
    pnlOptions->show();
    pnlOptionsExtended->hide();
    ExtendedGrid1->hide();
    pnlExtendedDef->hide();
    ExtendedGrid2->show();
    btnExtended->show();
    btnExtended->setEnabled(false);
    btnExtended2->hide();
    btnExtended2->setEnabled(false);
    pnlUpDown->hide();
    lblFieldType->hide();
    enableMenu(menuBar(), "mnuFields", false);
    pnlAllNone->hide();
    enableMenu(menuBar(), "mnuRecords", false);
    BtnFullPage->show();
    btnFullPage2->hide();
    BtnPrint->setEnabled(false);
    commandOf(commands, 315)->setEnabled(false);
    btnSave->setEnabled(false);
    btnDefault->setEnabled(false);
    commandOf(commands, 334)->setEnabled(false);
    UpdateReportScreen();
}

// Adds the stored reports this user may see, in the order of the rows. A row is dropped when its
// parent isn't in the tree yet, so a parent has to come before its children: report 501 under
// folder 500 appears only if 500 was added earlier in the loop.
void TFReport::addStoredReports()
{
    Engine::DataSet *reports = m_links.reports;
    if (!reports)
        if (TCommonTables *common = ModuleLookup::commonTables())
            reports = common->component(QStringLiteral("TcomReport"));
    if (!reports)
        return;
    if (!reports->isActive())
        reports->open();
    // The same data set serves reportRows(), so the filter must not outlast this method;
    // AssignReportDefault would then look for its report among the filtered rows only. The
    // destructor also covers a failure halfway.
    struct Unfilter
    {
        Engine::DataSet *set;
        ~Unfilter() { set->setFiltered(false); }
    } unfilter{reports};
    // The engine keeps empty text as null, so the rows of every user are those without a user.
    reports->setFilter(QStringLiteral("User = NULL OR User = ") + filterText(ReportCustom::CurrentUserCode()));
    reports->setFiltered(true);
    // The nodes already in the tree, so that a parent is found without a search of the tree.
    QSet<qint64> nodes;
    for (m_memReport.first(); !m_memReport.eof(); m_memReport.next())
        nodes.insert(qint64(m_memReport.fieldByName(QStringLiteral("Code"))->asFloat()));
    const QString rights = ReportCustom::AdministrationRights();
    const auto field = [reports](const char *name) { return reports->fieldByName(QLatin1String(name)); };
    // The fields are looked up once, ahead of the loop; each pointer then reads the value of
    // whichever row is current.
    const Engine::Field *top = field("ParentTop"), *parentNumber = field("ParentNumber"), *number = field("Number"),
                        *name = field("Name"), *title = field("Title"), *type = field("Type"),
                        *equivKey = field("EquivKey");
    for (reports->first(); !reports->eof(); reports->next()) {
        // A refused row never enters nodes, so whatever hangs below it is left out as well, even
        // if its own rights would allow it.
        if (!ReportCustom::AllowReport(rights, top->asInteger()))
            continue;
        const qint64 parent = parentNumber->asInteger();
        if (!nodes.contains(parent))
            continue;
        const qint64 code = number->asInteger();
        ReportCustom::appendTreeRow(m_memReport, double(code), name->asString(), title->asString(), double(parent),
                                    type->asString(), equivKey->asInteger(), true);
        nodes.insert(code);
    }
}

// Tells a report from a heading by the current row's flag; an empty tree counts as no report. The
// panels that work on a report's fields or records depend on this answer.
bool TFReport::treeNodeIsReport() const
{
    return !m_memReport.eof() || m_memReport.recordCount() > 0
               ? m_memReport.fieldByName(QStringLiteral("DisplayFieldFlag"))->asBoolean()
               : false;
}

// Loads the current tree row in steps that build on each other: take over its code, data set and
// kind, set the rules for the kind, open the lookup tables, remake the report table, then read the
// stored settings and build the options. A heading, or a row whose data set is -1, stops early
// with the selection panel off. Loading the same data set and kind again skips the costly steps.
void TFReport::UpdateReportScreen()
{
    if (!m_memReport.isActive())
        return;
    ReportCustom::FormGuarded(QStringLiteral("UpdateReportScreen"), [this] {
        const ReportCustom::GaugeScope gauge(QStringLiteral("Loading..."));
        const ScopedValue<bool> busy(m_processing, true);
        // Only this load's own rows are known to be without settings.
        const auto rowsLoaded = qScopeGuard([this] { m_fieldRowsMade = false; });
        // Delete and rename go off before anything else, so that the early returns below leave
        // them off; they come back only at the end, and only if this user may change the report.
        commandOf(commands, 330)->setEnabled(false);
        commandOf(commands, 332)->setEnabled(false);

        bool report = false;
        if (m_memReport.recordCount() > 0) {
            m_currentReport = m_memReport.fieldByName(QStringLiteral("Code"))->asFloat();
            pnlReportName->setText(m_memReport.fieldByName(QStringLiteral("Name"))->asString());
            m_dataSet = m_memReport.fieldByName(QStringLiteral("EquivKey"))->asInteger();
            m_kind = m_memReport.fieldByName(QStringLiteral("Flag"))->asString();
            report = treeNodeIsReport();
        } else {
            pnlReportName->clear();
            m_dataSet = -1;
            m_kind.clear();
        }

        btnDefault->setEnabled(m_kind == QLatin1String("S") && report);
        const bool form = m_kind == QLatin1String("F");
        lblReportType->setText(m_kind.isEmpty() ? QString() : form ? QStringLiteral("Form") : QStringLiteral("Listing"));
        applyKindRules(form);

        if (m_dataSet == -1) {
            EnableSelectionPanel(false);
            return;
        }
        if (!report) {
            EnableSelectionPanel(false);
            return;
        }
        // This test needs the previous data set, so it has to stay ahead of the block that updates
        // m_lastDataSet. Module 0 uses the ordinary lookup tables; another number names the custom
        // module whose tables are opened.
        if (m_dataSet != m_lastDataSet) {
            const int kind = ReportCustom::ReportModule(m_dataSet);
            if (kind == 0)
                ReportCustom::LookupTablesOpen(m_dataSet, componentOf());
            else if (TCustomTables *custom = TCustomTables::instance())
                custom->OpenTables(QStringLiteral("Report"), kind);
        }
        // A change of kind alone also reloads: going from a listing to a form over the same data
        // set remakes the tables and field rows, though the lookup tables stay as they are.
        if (m_dataSet != m_lastDataSet || m_kind != m_lastKind) {
            m_lastDataSet = m_dataSet;
            m_lastKind = m_kind;
            loadDataSet();
        }
        AssignReportDefault();
        OptionsCreate();
        EnableSelectionPanel(true);
        commandOf(commands, 330)->setEnabled(mayChangeCurrent(int(ReportSaved::ReportChange::Delete)));
        commandOf(commands, 332)->setEnabled(mayChangeCurrent(int(ReportSaved::ReportChange::Rename)));
    });
    // Loading a report is not a change to it.
    m_changed = false;
    btnSave->setEnabled(false);
    commandOf(commands, 334)->setEnabled(false);
}

// A link handed to the constructor takes precedence over the live modules, here and in the next
// two methods.
ReportTables::ComponentOf TFReport::componentOf() const
{
    return m_links.componentOf ? m_links.componentOf : CustomData::liveComponents();
}

// Null when there is neither a link nor a common tables module; callers have to test for it.
Engine::DataSet *TFReport::reportRows() const
{
    if (m_links.reports)
        return m_links.reports;
    TCommonTables *common = ModuleLookup::commonTables();
    return common ? common->component(QStringLiteral("TcomReport")) : nullptr;
}

Engine::DataSet *TFReport::reportFieldRows() const
{
    if (m_links.reportFields)
        return m_links.reportFields;
    TCommonTables *common = ModuleLookup::commonTables();
    return common ? common->component(QStringLiteral("TcomReportField")) : nullptr;
}

// The data set's tables and the field grid's rows, rebuilt only when the data set or kind changes.
void TFReport::loadDataSet()
{
    // A grid already on the report table keeps its model (a new one costs more than the page it
    // shows): the source shows nothing while the tables are remade, then the grid's columns over
    // the new table, as a new binding would.
    const bool keepModel = ExtendedGrid1->dataSource() == m_selectedSource && ExtendedGrid1->sortFields().isEmpty();
    // Copied before the tables are remade, so that the same columns can be laid over the new table
    // afterwards.
    const QList<Toolkit::GridColumn> columns = ExtendedGrid1->columns();
    if (keepModel)
        m_selectedSource->setEnabled(false);
    else
        ExtendedGrid1->setDataSource(nullptr);
    const auto shown = qScopeGuard([this] { m_selectedSource->setEnabled(true); });
    // The calculation context and the hook are set before TableSetAll, so that a call of the hook
    // during the remake finds the new data set's values and not the last one's.
    m_calc.dataSet = m_dataSet;
    m_calc.tables = &m_tables;
    m_calc.componentOf = componentOf();
    m_tables.addCalcFields = [this](Engine::DataSet &table) {
        ReportCustom::AddNewCalcFields(table, m_tables.baseFile, m_calc);
    };
    ReportCustom::TableSetAll(m_tables, m_dataSet, componentOf());
    Engine::DataSet &repTable = m_tables.repTable;
    applyVisibility();
    const QString baseFile = m_tables.baseFile;
    m_fieldGrid.GridInitialize(
        repTable, [&repTable](const Engine::Field &field) { return Toolkit::fieldCaption(repTable, field); },
        [baseFile](const Engine::Field &field) {
            return ReportFields::FieldTableName(field.componentName(), baseFile);
        },
        true); // the report's settings follow (ChooseAutoFields)
    // The count before and after shows whether questions were added: 40 rows that stay 40 set the
    // flag, while two questions at nine rows each make 58 and leave it false.
    const int tableRows = m_fieldGrid.table().recordCount();
    QuestionFieldsAdd();
    // Question rows are made shown: with those, the settings are cleared as for any other load.
    m_fieldRowsMade = m_fieldGrid.table().recordCount() == tableRows;
    // A table that didn't open leaves the grid without a source. Otherwise the kept model is
    // enabled first and then given its old columns, or the grid is bound afresh.
    if (!repTable.isActive())
        ExtendedGrid1->setDataSource(nullptr);
    else if (keepModel) {
        m_selectedSource->setEnabled(true);
        ExtendedGrid1->setColumns(columns);
    } else
        ExtendedGrid1->setDataSource(m_selectedSource);
}

// The checklist of the report's group: nine rows a question.
void TFReport::QuestionFieldsAdd()
{
    // The form and tab codes stand on the parent's row, so the report's own code is remembered to
    // find the way back. Callers rely on the tree table standing on the report again.
    const QVariant code = m_memReport.fieldByName(QStringLiteral("Code"))->value();
    const QVariant parent = m_memReport.fieldByName(QStringLiteral("ParentCode"))->value();
    if (parent.isNull() || !m_memReport.locate(QStringLiteral("Code"), parent))
        return;
    const int formCode = m_memReport.fieldByName(QStringLiteral("FormCode"))->asInteger();
    const int tabCode = m_memReport.fieldByName(QStringLiteral("TabCode"))->asInteger();
    {
        const ScopedValue<bool> quiet(m_treeChangeSuppressed, true);
        m_memReport.locate(QStringLiteral("Code"), code);
    }
    m_calc.formCode = formCode;
    m_calc.tabCode = tabCode;
    // Without both codes there is no checklist. They are stored before this test, so zeros replace
    // the codes of the report loaded before.
    if (formCode <= 0 || tabCode <= 0)
        return;
    Engine::DataSet *questions = m_links.questionList;
    if (!questions)
        questions = componentOf()(QStringLiteral("qryQuestionList"));
    // Parameters exist only on a query. Another kind of data set, or none at all, gives null here
    // and the report simply gets no question rows.
    auto *query = dynamic_cast<Engine::Query *>(questions);
    if (!query)
        return;
    // Closed first, so that opening it runs the query with the new codes; only the number of rows
    // found is passed on.
    query->close();
    query->setParam(QStringLiteral("FormCode"), formCode);
    query->setParam(QStringLiteral("TabCode"), tabCode);
    query->open();
    m_fieldGrid.QuestionFieldsAdd(query->recordCount());
}

// Copies the stored settings of the current report into the formatting controls. If the report has
// no stored row it returns before touching them, so they keep what they showed.
void TFReport::AssignReportDefault()
{
    Engine::DataSet *reports = reportRows();
    if (!reports)
        return;
    if (!reports->isActive())
        reports->open();
    if (!reports->locate(QStringLiteral("Number"), qint64(m_currentReport)))
        return;
    // The filter stays on after this method: ChooseAutoFields later reads the same data set and
    // expects only this report's rows, for example "Number = 120". It is set before opening, so
    // that the table opens already narrowed.
    if (Engine::DataSet *fields = reportFieldRows()) {
        fields->setFilter(QStringLiteral("Number = ") + QString::number(qint64(m_currentReport)));
        fields->setFiltered(true);
        if (!fields->isActive())
            fields->open();
    }
    const ReportLoading::ReportSettings s = ReportLoading::readReportSettings(*reports);
    // A setting that was never stored shows as the half-checked state, which keeps it apart from a
    // stored no.
    const auto check = [](QCheckBox *box, const std::optional<bool> &value) {
        box->setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
    };
    // The match is exact and minds upper and lower case. A text missing from the list can still
    // appear in an editable box; a listed one is also made the current item, so that index and
    // text agree.
    const auto choose = [](QComboBox *box, const QString &text) {
        const int at = box->findText(text);
        if (box->isEditable() || at < 0)
            box->setEditText(text);
        if (at >= 0)
            box->setCurrentIndex(at);
    };
    repTitle->setText(s.title);
    repDateText->setText(s.dateText);
    repPageText->setText(s.pageText);
    // The company list has to be filled first, since its first item is the fallback text.
    fillCompanies();
    // Without a text of the report's or the options', the first registered company.
    repCompanyText->setEditText(s.companyText.isEmpty() && repCompanyText->count() > 0 ? repCompanyText->itemText(0)
                                                                                      : s.companyText);
    const QList<QPair<QComboBox *, QString>> choices = {
        {repTitleAlign, s.titleAlign},     {repDateAlign, s.dateAlign},       {repPageAlign, s.pageAlign},
        {repCompanyAlign, s.companyAlign}, {repDateFormat, s.dateFormat},     {repMoneyFormat, s.moneyFormat},
        {repNumberFormat, s.numberFormat}, {repFloatFormat, s.floatFormat},   {repPrinterDefault, s.printer},
        {repPrinterPaper, s.paper},        {repPrinterOrientation, s.orientation}};
    for (const auto &[box, text] : choices)
        choose(box, text);
    const QList<QPair<QCheckBox *, std::optional<bool>>> flags = {
        {repDateFlag, s.dateFlag}, {repPageFlag, s.pageFlag}, {repCompanyFlag, s.companyFlag}, {repIconFlag, s.iconFlag}};
    for (const auto &[box, value] : flags)
        check(box, value);
    repAlternateRow->setCheckState(s.alternateRow ? Qt::Checked : Qt::Unchecked);
    repRichTextAsImage->setCheckState(s.richTextAsImage ? Qt::Checked : Qt::Unchecked);
}

// Gives the field rows their stored settings. It needs the field data set open and filtered, as
// AssignReportDefault leaves it, and does nothing when it is closed.
void TFReport::ChooseAutoFields()
{
    Engine::DataSet *fields = reportFieldRows();
    if (!fields || !fields->isActive())
        return;
    const ReportFields::LocationLevels levels =
        ReportFields::LocationLevelsSet(OptionValues::text(QStringLiteral("LocationList")));
    // Splitting an empty text would give a list with one empty name, so that case is turned into
    // an empty list.
    const QStringList levelFields = levels.fields.isEmpty() ? QStringList() : levels.fields.split(QLatin1Char(';'));
    // The flag is read and cleared in one step: it holds for the first call after the rows were
    // made, and a later call has to treat them as already carrying settings.
    ReportLoading::ChooseAutoFields(m_fieldGrid, *fields, levelFields, std::exchange(m_fieldRowsMade, false));
}

// The field grid's columns; a form report only shows names and criteria.
void TFReport::showFieldColumns(bool formKind)
{
    using Toolkit::ColumnKind;
    using Toolkit::GridColumn;
    const auto column = [](const char *field, const char *caption, ColumnKind kind = ColumnKind::Mask, bool visible = true) {
        GridColumn c;
        c.fieldName = QLatin1String(field);
        c.caption = QLatin1String(caption);
        c.kind = kind;
        c.visible = visible;
        return c;
    };
    // A form hides the six setting columns from Order to Break; the name, operator and criteria
    // columns stay for both kinds. FieldName is hidden in both.
    const bool listing = !formKind;
    ExtendedGrid2->setColumns({
        column("Order", "Order", ColumnKind::Mask, listing),
        column("SortOrder", "Sort", ColumnKind::Mask, listing),
        column("Display", "Show", ColumnKind::Check, listing),
        column("Total", "Total", ColumnKind::Check, listing),
        column("Group", " Grp", ColumnKind::Check, listing),
        column("PageBreak", "Break", ColumnKind::Check, listing),
        column("Name", "Name"),
        column("Op1", "Op1"),
        column("Criteria1", "Criteria1"),
        column("AndOrFlag", "A/O"),
        column("Op2", "Op2"),
        column("Criteria2", "Criteria2"),
        column("FieldName", "FieldName", ColumnKind::Mask, false),
    });
}

QString TFReport::letterAt(int row) const
{
    return gridValueAt(row, QStringLiteral("FldType"));
}

QString TFReport::fieldAt(int row) const
{
    return gridValueAt(row, QStringLiteral("FieldName"));
}

// The grid counts rows from 0 but rowsAt is asked from 1, so grid row 0 reads record 1. A row or
// column that doesn't exist gives an empty text, which the rules below treat like an unknown type.
// The const_cast is there only to reach table(); nothing is written.
QString TFReport::gridValueAt(int row, const QString &column) const
{
    Engine::MemTable &rows = const_cast<ReportFieldGrid &>(m_fieldGrid).table();
    const QList<Engine::RowValues> found = rows.rowsAt(row + 1, 1);
    const qsizetype at = rows.fieldNames().indexOf(column);
    return found.isEmpty() || at < 0 ? QString() : found.first().values.value(at).toString();
}

// What each cell of the field grid edits, by the row's type letter.
void TFReport::fieldGridRules()
{
    // True locks the cell. Order and Name are locked in each row; the order changes through the
    // move commands instead.
    ExtendedGrid2->setCellReadOnlyRule([this](int row, const QString &field) {
        if (field == QLatin1String("Order") || field == QLatin1String("Name"))
            return true;
        // The row's type decides the five setting columns. Columns not listed here, such as the
        // criteria, fall through to the end and stay editable.
        const ReportFieldTypes::Editable e = ReportFieldTypes::editableColumns(letterAt(row));
        const QList<QPair<const char *, bool>> settings = {{"SortOrder", e.sortOrder}, {"Display", e.display},
                                                           {"Total", e.total},         {"Group", e.group},
                                                           {"PageBreak", e.pageBreak}};
        for (const auto &[name, editable] : settings)
            if (field == QLatin1String(name))
                return !editable;
        return false;
    });
    ExtendedGrid2->setCellEditorRule([this](int row, const QString &field) {
        using Toolkit::CellEditor;
        const QString letter = letterAt(row);
        if (field == QLatin1String("Op1") || field == QLatin1String("Op2")) {
            // The operators on offer depend on the type letter, so the list is made anew for each
            // cell.
            CellEditor editor{CellEditor::PickList, {}, 5};
            TovrinCommon::AssignValidOperators(editor.items, letter);
            return editor;
        }
        if (field == QLatin1String("AndOrFlag"))
            return CellEditor{CellEditor::PickList, {QStringLiteral("AND"), QStringLiteral("OR")}, 0};
        if (field == QLatin1String("Criteria1") || field == QLatin1String("Criteria2")) {
            // The two types with an editor of their own are answered first, so no value list is
            // looked up for them.
            if (letter == QLatin1String("B"))
                return CellEditor{CellEditor::BooleanPickList, {}, 0};
            if (letter == QLatin1String("D"))
                return CellEditor{CellEditor::Calendar, {}, 0};
            // The lookup leaves its values in m_lookupList. If there are none, the cell falls
            // through to the plain editor and the user types the value.
            SetCriteriaDropDown(fieldAt(row), true);
            if (!m_lookupList.isEmpty())
                return CellEditor{CellEditor::PickList, m_lookupList, 0};
        }
        return CellEditor{};
    });
}

// The field grid's rules after the user's edit of a row.
void TFReport::fieldEdited(const QString &fieldName)
{
    ReportCustom::FormGuarded(QStringLiteral("ExtendedGrid2Edited"), [this, &fieldName] {
        // The rules below write to the rows; the flag keeps those writes from queuing another call
        // of this method.
        const ScopedValue<bool> busy(m_fieldRulesBusy, true);
        Engine::MemTable &rows = m_fieldGrid.table();
        // This runs after the edit that queued it, and the rows may have been emptied in between.
        if (rows.recordCount() == 0)
            return;
        const Engine::Field *field = rows.fieldByName(fieldName);
        // Each column has its own rule, which gets the value just entered and may adjust other
        // settings of the rows. Columns without a rule, such as Display, only have their edit
        // posted.
        if (fieldName == QLatin1String("SortOrder"))
            m_fieldGrid.SortOrderTyped(field->value());
        else if (fieldName == QLatin1String("Group"))
            m_fieldGrid.AssignSortForGroup(field->asBoolean());
        else if (fieldName == QLatin1String("PageBreak"))
            m_fieldGrid.AssignGroupForPageBreak(field->asBoolean());
        else if (fieldName == QLatin1String("Op1") || fieldName == QLatin1String("Op2"))
            m_fieldGrid.RepCriteriaClearLine(field->asString(), fieldName);
        // Neither the user's edit nor a rule may leave the row half edited, since later code walks
        // through the table.
        if (rows.state() != Engine::DataSetState::Browse)
            rows.post();
    });
}

// Follows the current field row. Loading and column building move through the rows too, and
// m_processing keeps those moves out; tabExtendedChange therefore calls this once itself after
// such a pass.
void TFReport::ExtendedGrid2Scroll()
{
    if (m_processing || m_fieldGrid.table().recordCount() == 0)
        return;
    m_lookupList.clear(); // the value lists belong to the field they were filled for
    lblFieldType->setText(
        ReportFieldTypes::typeName(m_fieldGrid.table().fieldByName(QStringLiteral("FldType"))->asString()));
}

// Walks the field rows in use and rebuilds two lists: the fields the report needs, as
// "TABLE^Field", and the calculated ones. A row with table Orders and field Total gives
// "ORDERS^Total". With withColumns false only the lists are made and the grid keeps its columns.
void TFReport::GridShowFields(bool withColumns)
{
    ReportCustom::FormGuarded(QStringLiteral("GridShowFields"), [this, withColumns] {
        const ReportFieldGrid::Guard guard(m_fieldGrid);
        const ScopedValue<bool> busy(m_processing, true);
        QStringList &entries = m_fieldGrid.tableFieldList();
        QStringList &calculated = m_fieldGrid.calcFieldList();
        entries.clear();
        calculated.clear();
        QList<Toolkit::GridColumn> columns;
        Engine::MemTable &rows = m_fieldGrid.table();
        // Several calculated fields may need the same source, so an entry is added once, whatever
        // its upper and lower case.
        const auto add = [&entries](const QString &entry) {
            if (!entries.contains(entry, Qt::CaseInsensitive))
                entries << entry;
        };
        for (rows.first(); !rows.eof(); rows.next()) {
            if (!m_fieldGrid.rowInUse())
                continue;
            const QString name = rows.fieldByName(QStringLiteral("FieldName"))->asString();
            const QString table = rows.fieldByName(QStringLiteral("TableName"))->asString().toUpper();
            // Question rows are handled before the field lookup because they don't depend on a
            // field of the report table. They count as calculated, bring the base table's Code
            // along and get no grid column.
            if (table == QLatin1String("QUESTIONS")) {
                add(table + QLatin1Char('^') + name);
                calculated << name;
                add(m_tables.baseFile.toUpper() + QStringLiteral("^Code"));
                continue;
            }
            const Engine::Field *field = m_tables.repTable.findField(name);
            if (!field)
                continue;
            add(table + QLatin1Char('^') + name);
            // A leading @ marks a calculated field. The fields it is worked out from are added as
            // well, so that they are on the list even when the user didn't choose them.
            if (name.startsWith(QLatin1Char('@'))) {
                calculated << name;
                ReportCustom::CalcFieldSourcesAdd(m_dataSet, table, name, entries);
            }
            if (!withColumns)
                continue;
            Toolkit::GridColumn column;
            column.fieldName = name;
            const QString title = rows.fieldByName(QStringLiteral("defTitle"))->asString();
            // A title the user gave the field wins over its ordinary name.
            column.caption = title.isEmpty() ? rows.fieldByName(QStringLiteral("Name"))->asString() : title;
            switch (field->dataType()) {
            case Engine::FieldType::SmallInt:
            case Engine::FieldType::Integer:
            case Engine::FieldType::Float:
            case Engine::FieldType::Currency:
                column.summary = Toolkit::SummaryKind::Sum;
                break;
            case Engine::FieldType::Date:
            case Engine::FieldType::Time:
            case Engine::FieldType::DateTime:
                column.minWidth = 10;
                break;
            default:
                break;
            }
            columns << column;
        }
        ReportCustom::BaseTableIndex(m_dataSet, entries);
        // The columns first, so that the grid is bound once, over the report's columns only.
        if (withColumns)
            ExtendedGrid1->setColumns(columns);
        Toolkit::DataSource *source = m_tables.repTable.isActive() ? m_selectedSource : nullptr;
        // Bound already: the columns were its only change, and its rows stay read.
        if (ExtendedGrid1->dataSource() != source || !ExtendedGrid1->sortFields().isEmpty())
            ExtendedGrid1->setDataSource(source);
        // On its first row already (just opened): reading it again would only read the page again.
        Engine::DataSet &repTable = m_tables.repTable;
        if (repTable.isActive() && (!repTable.bof() || repTable.state() != Engine::DataSetState::Browse))
            repTable.first();
    });
}

// Only the direct children are switched, as Qt passes the disabled state on to whatever they
// contain. The panel's own state stays untouched.
void TFReport::EnableDisablePanelChild(QWidget *panel, bool on)
{
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(on);
}

// Fills the value list either from one column of a table or, when the table is null, from a text
// separated by semicolons. "Yes;;No" gives No and Yes: empty parts are dropped and the list is
// sorted. With clearFirst false the values join those already there, and the sort then covers
// both. Equal values are not merged.
bool TFReport::SetFieldLookupList(Engine::DataSet *table, const QString &fieldOrValues, bool clearFirst)
{
    return ReportCustom::FormGuarded(QStringLiteral("SetFieldLookupList"), [&] {
        const ReportCustom::GaugeScope gauge{QString(), true};
        if (clearFirst)
            m_lookupList.clear();
        if (table) {
            if (!table->isActive())
                table->open();
            const Engine::Field *field = table->fieldByName(fieldOrValues);
            // The walk moves the table's own position and leaves it at the end.
            for (table->first(); !table->eof(); table->next())
                m_lookupList << field->asString();
        } else {
            m_lookupList << fieldOrValues.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
        m_lookupList.sort();
    });
}

// Shows the current record of the report table in a read-only dialog and waits until it is closed.
void TFReport::EntryDisplay()
{
    ReportCustom::FormGuarded(QStringLiteral("EntryDisplay"), [this] {
        if (!m_tables.repTable.isActive() || m_tables.repTable.recordCount() == 0)
            return;
        QDialog view(this);
        view.setObjectName(QStringLiteral("RecordViewDialog"));
        view.setWindowTitle(QStringLiteral("Entry View"));
        auto *form = new QFormLayout(&view);
        // An entry holds parts separated by tabs: the first is the field name and the third the
        // label. A field the table lacks shows as an empty line instead of stopping the dialog.
        for (const QString &entry : m_fieldGrid.entryViewFields()) {
            const QStringList parts = entry.split(QLatin1Char('\t'));
            const Engine::Field *field = m_tables.repTable.findField(parts.value(0));
            auto *value = new QLineEdit(field ? field->asString() : QString(), &view);
            value->setReadOnly(true);
            form->addRow(parts.value(2), value);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &view);
        connect(buttons, &QDialogButtonBox::rejected, &view, &QDialog::reject);
        form->addRow(buttons);
        view.exec();
    });
}

// Select All, UnSelect and Process Criteria of the Selected tab.
void TFReport::selectEntries(int tag)
{
    // A view without a model has no selection model, which is the case while the grid has no data
    // source.
    QItemSelectionModel *selection = ExtendedGrid1->view()->selectionModel();
    if (!selection)
        return;
    if (tag == 251) {
        selection->clearSelection();
        return;
    }
    const ReportCustom::GaugeScope gauge(tag == 250 ? QStringLiteral("Wait") : QStringLiteral("Selecting"));
    if (tag == 250) {
        ExtendedGrid1->view()->selectAll();
        return;
    }
    const QList<ReportCriteria::Criterion> criteria = ReportCriteria::CriteriaStore(m_fieldGrid, m_criteriaDescription);
    if (!m_tables.repTable.isActive())
        return;
    // The row numbers found in the table are used as row indexes of the view's model, so both have
    // to count the rows in the same order.
    const QList<int> rows = ReportCriteria::GridSelect(m_tables.repTable, criteria);
    selection->clearSelection();
    QAbstractItemModel *model = ExtendedGrid1->view()->model();
    // Each call adds one whole row to the selection; without the clearing above, rows from an
    // earlier choice would remain.
    for (int row : rows)
        selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The condition for pnlUpDown is the one SetCriteriaTab uses, so a change to one has to be made in
// both. Forms also lose the first two formatting panels.
void TFReport::applyKindRules(bool formKind)
{
    showFieldColumns(formKind);
    pnlUpDown->setVisible(!formKind && m_extended && tabExtended->currentIndex() == CriteriaTab && treeNodeIsReport());
    formattingPanels.at(0)->setVisible(!formKind);
    formattingPanels.at(1)->setVisible(!formKind);
}

// Switching on only frees the buttons and, when the extended view is open, shows its panel again.
// Switching off goes further: it deletes the option groups and hides whatever belongs to a report,
// because a heading has nothing to choose.
void TFReport::EnableSelectionPanel(bool on)
{
    btnExtended->setEnabled(on);
    btnExtended2->setEnabled(on);
    BtnProcess->setEnabled(on);
    commandOf(commands, 320)->setEnabled(on);
    if (on) {
        if (m_extended) {
            pnlOptionsExtended->show();
            enableChildren(pnlUpDown, true);
            enableChildren(pnlAllNone, true);
        }
        return;
    }
    OptionsClear();
    pnlUpDown->hide();
    lblFieldType->hide();
    pnlAllNone->hide();
    pnlOptionsExtended->hide();
    enableMenu(menuBar(), "mnuFields", false);
    enableMenu(menuBar(), "mnuRecords", false);
}

// State 0 is the one in which a report can be printed, zoomed and paged; any other value switches
// those controls off.
void TFReport::OptionsChange(int state)
{
    const bool on = state == 0;
    BtnPrint->setEnabled(on);
    commandOf(commands, 315)->setEnabled(on);
    ZoomSpin->setEnabled(on);
    for (QToolButton *b : zoomButtons + pageButtons)
        b->setEnabled(on);
    if (on) {
        enableMenu(menuBar(), "mnuPage", true);
        UpdatePage();
    }
}

void TFReport::UpdatePage()
{
    const QString status = Preview1->statusText();
    ReportPages->setText(status.isEmpty() ? QStringLiteral("Page 0 of 0") : status);
    Preview1->update();
}

// Marks the report as changed and frees the save commands. A form is never marked, so its save
// commands go off here. UpdateReportScreen resets the mark after a load.
void TFReport::ChangeSet()
{
    m_changed = m_kind != QLatin1String("F");
    btnSave->setEnabled(m_changed);
    commandOf(commands, 334)->setEnabled(m_changed);
}

// Only the user's own edits mark the report: a control changes without focus when values load.
void TFReport::trackChanges(QWidget *control)
{
    if (control->hasFocus())
        ChangeSet();
}

// Marks a change when a key is released in one of the three text boxes. The event still goes to
// the base class, so the boxes handle the key as usual.
bool TFReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && (watched == repTitle || watched == repDateText || watched == repPageText))
        ChangeSet();
    return QMainWindow::eventFilter(watched, event);
}

void TFReport::SetFormatList(QComboBox &box, const QString &kind)
{
    box.clear();
    box.addItems(FormatLists::formats(kind));
}

// Decides what is visible from the tab, the extended state and the current tree row. The three
// pages follow the tab alone; the side panels and menus also need a report and the extended view,
// and the up and down buttons a listing too. Call it after a change to any of these.
void TFReport::SetCriteriaTab()
{
    const int tab = tabExtended->currentIndex();
    ExtendedGrid2->setVisible(tab == CriteriaTab);
    ExtendedGrid1->setVisible(tab == SelectedTab);
    pnlExtendedDef->setVisible(tab == FormattingTab);
    const bool report = treeNodeIsReport() && m_extended;
    const bool form = m_kind == QLatin1String("F");
    pnlAllNone->setVisible(report && tab == SelectedTab);
    enableMenu(menuBar(), "mnuRecords", report && tab == SelectedTab);
    pnlUpDown->setVisible(report && !form && tab == CriteriaTab);
    lblFieldType->setVisible(report && tab == CriteriaTab);
    enableMenu(menuBar(), "mnuFields", report && tab == CriteriaTab);
}

void TFReport::tabExtendedChange()
{
    ReportCustom::FormGuarded(QStringLiteral("tabExtendedChange"), [this] {
        const ReportCustom::GaugeScope gauge(QStringLiteral("Processing"));
        // A tree row still being edited is posted first, so that the work below sees its final
        // values.
        if (m_memReport.state() != Engine::DataSetState::Browse)
            m_memReport.post();
        // The report table computes its '@' fields, related copies included, while it is shown.
        const bool selected = tabExtended->currentIndex() == SelectedTab;
        // The flag and the handler are set before the refresh, because the refresh is what
        // computes the calculated fields for the records shown. On the other tabs the handler is
        // taken away, so moving through the table costs no calculation.
        m_calc.selectedPageShown = selected;
        m_tables.repTable.onCalcFields = selected ? Engine::DataSet::Event([this](Engine::DataSet &table) {
            ReportCustom::repTableCalcFields(table, m_calc);
        }) : Engine::DataSet::Event();
        if (selected && m_tables.repTable.isActive())
            m_tables.repTable.refresh();
        // The formatting page shows neither fields nor records, so the columns needn't be rebuilt
        // for it.
        if (tabExtended->currentIndex() != FormattingTab)
            GridShowFields(true);
        // GridShowFields ran with m_processing set, which kept its row moves from updating the
        // type label; this call catches up.
        if (tabExtended->currentIndex() == CriteriaTab)
            ExtendedGrid2Scroll();
    });
    SetCriteriaTab();
}

// The two buttons are one switch with two faces, and only the one that fits the state is visible.
// When closing, the side panels and menus are hidden one by one, since SetCriteriaTab isn't called
// on that path.
void TFReport::btnExtendedClick()
{
    m_extended = !m_extended;
    btnExtended->setVisible(!m_extended);
    btnExtended2->setVisible(m_extended);
    if (m_extended) {
        pnlOptionsExtended->show();
        enableChildren(pnlUpDown, true);
        enableChildren(pnlAllNone, true);
        SetCriteriaTab();
        return;
    }
    pnlOptionsExtended->hide();
    pnlUpDown->hide();
    lblFieldType->hide();
    pnlAllNone->hide();
    enableMenu(menuBar(), "mnuFields", false);
    enableMenu(menuBar(), "mnuRecords", false);
}

// Full page hides the left side and the extended panel but leaves m_extended alone, so the way
// back restores the view the user had. The buttons return enabled only if the current row is a
// report.
void TFReport::BtnFullPageClick()
{
    m_fullScreen = !m_fullScreen;
    BtnFullPage->setVisible(!m_fullScreen);
    btnFullPage2->setVisible(m_fullScreen);
    if (m_fullScreen) {
        pnlLeft->hide();
        pnlOptionsExtended->hide();
        btnExtended->setEnabled(false);
        btnExtended2->setEnabled(false);
        enableChildren(pnlUpDown, false);
        enableChildren(pnlAllNone, false);
        return;
    }
    pnlLeft->show();
    const bool report = treeNodeIsReport();
    pnlOptionsExtended->setVisible(m_extended);
    btnExtended->setEnabled(report);
    btnExtended2->setEnabled(report);
    if (m_extended) {
        enableChildren(pnlUpDown, report);
        enableChildren(pnlAllNone, report);
        SetCriteriaTab();
    }
}

void TFReport::pageButton(int tag)
{
    switch (tag) {
    case 1: Preview1->firstPage(); break;
    case 2: Preview1->priorPage(); break;
    case 3: Preview1->nextPage(); break;
    case 4: Preview1->lastPage(); break;
    default: break;
    }
    UpdatePage();
}

// Menu items, buttons and shortcuts can share this one entry, since only the tag decides. Tags not
// listed belong to the main window.
void TFReport::MenuOptions(int tag)
{
    ReportCustom::FormGuarded(QStringLiteral("MenuOptions"), [this, tag] {
        switch (tag) {
        case 315: Print(); break;
        case 399: close(); break;
        case 334: CheckSave(); break;
        // The last digit is the page command, so 203 becomes 3, the next page.
        case 201: case 202: case 203: case 204: pageButton(tag - 200); break;
        case 207: Preview1->setZoomMode(ReportEngine::ReportViewer::ZoomMode::PageWidth); break;
        case 208: Preview1->setZoomMode(ReportEngine::ReportViewer::ZoomMode::WholePage); break;
        case 209: Preview1->setZoomPercent(100); break;
        case 220: BtnFullPageClick(); break;
        case 221: btnExtendedClick(); break;
        // Tags 240 to 243 become moves 1 to 4. The order of the fields is part of the report, so a
        // move counts as a change.
        case 240: case 241: case 242: case 243: m_fieldGrid.MoveRow(tag - 239); ChangeSet(); break;
        case 250: case 251: case 252: selectEntries(tag); break;
        case 255: EntryDisplay(); break;
        case 320: RefreshRepClick(0); break;
        case 330: DeleteReport(); break;
        case 332: RenameReport(); break;
        case 231:
            // Openers take only variant arguments, so the grid travels as a QObject pointer that
            // the receiver has to cast back.
            WindowOpeners::open(QStringLiteral("FGridExport"), {QVariant::fromValue<QObject *>(ExtendedGrid1)});
            break;
        case 245: FieldOptions(); break;
        default:
            if (TFMain *main = TFMain::instance())
                main->ActivateChoice(tag);
        }
    });
}

// The dialog works on the field rows themselves. The report is marked only when the dialog was
// accepted and something in it was edited.
void TFReport::FieldOptions()
{
    Engine::MemTable &rows = m_fieldGrid.table();
    if (rows.recordCount() == 0)
        return;
    TFReportFields dialog(rows, this);
    if (dialog.exec() == QDialog::Accepted && dialog.edited())
        ChangeSet();
}

// Builds a titled group of radio buttons and places it below the groups already in the panel. An
// itemIndex outside the list leaves no button chosen.
bool TFReport::RadioGroupCreate(int number, int itemIndex, const QString &items, const QString &caption)
{
    const QStringList list = items.split(QLatin1Char(';'));
    auto *group = new QGroupBox(caption, pnlOptions);
    group->setObjectName(QStringLiteral("optRadioGroup") + QString::number(number));
    auto *grid = new QGridLayout(group);
    auto *buttons = new QButtonGroup(group);
    const int columns = ReportOptions::radioColumns(list);
    // Rounds up, and the buttons run down the first column before the second. The seven periods in
    // 2 columns give (7 + 1) / 2 = 4 rows, so item 4, "Next Week", starts the second column.
    // Splitting even an empty text gives one item, so rows is at least 1 and the division below
    // holds.
    const int rows = (int(list.size()) + columns - 1) / columns;
    for (int i = 0; i < list.size(); ++i) {
        auto *radio = new QRadioButton(list.at(i), group);
        radio->setChecked(i == itemIndex);
        // The button's id is its place in the list, so the checked id can be read as the item
        // number, for example a Period value.
        buttons->addButton(radio, i);
        grid->addWidget(radio, i % rows, i / rows);
    }
    // Looks for the lowest edge in the panel. Qt's bottom() is the last row inside a widget, hence
    // the 1: a group at 0 with height 90 has bottom 89, and the next one starts at 90.
    int top = 0;
    for (QWidget *other : pnlOptions->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (other != group)
            top = std::max(top, other->geometry().bottom() + 1);
    group->setGeometry(0, top, pnlOptions->width(), ReportOptions::radioHeight(list));
    // A child added to a panel that is already visible stays hidden until it is shown.
    group->show();
    return false; // the location-level captions come with the field loading
}

bool TFReport::RadioGroupYearChoices(int number, int itemIndex, const QString &caption)
{
    RadioGroupCreate(number, itemIndex, ReportOptions::yearChoiceItems(), caption);
    return true;
}

// The index is a Period value, so 2 preselects "This Month". The group is named optRadioGroup99,
// and other groups must not use that number.
bool TFReport::RadioGroupChoiceByTime(int itemIndex)
{
    RadioGroupCreate(99, itemIndex, ReportOptions::periodItems(), QStringLiteral("For Period"));
    return true;
}

// The children are deleted at once and not later from the event loop; RadioGroupCreate would
// otherwise still find the old groups and place the new ones below them. The panel then returns to
// its base height.
void TFReport::OptionsClear()
{
    const QList<QWidget *> children = pnlOptions->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        delete *it;
    pnlOptions->setFixedHeight(240);
}

// Makes the panel taller when a child reaches beyond it, leaving 5 below: a group at 180 with
// height 90 gives 275. The last child that passes the test sets the height, which relies on groups
// being created from top to bottom.
void TFReport::ResizeOptionsToFit()
{
    for (QWidget *child : pnlOptions->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->y() + child->height() + 5 > 244)
            pnlOptions->setFixedHeight(child->y() + child->height() + 5);
}

// The close event is refused on both paths: when CheckSave gives false the window stays open,
// otherwise it is merely hidden and keeps its state for the next Open.
void TFReport::closeEvent(QCloseEvent *event)
{
    if (!CheckSave()) {
        event->ignore();
        return;
    }
    event->ignore();
    hide();
}

void TFReport::changeEvent(QEvent *event)
{
    // Qt sends this event on losing the focus as well, so the second test picks out the moment the
    // window becomes active. Messages then go to this window's status bar.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (auto *qt = dynamic_cast<QtUiServices *>(&UiServices::instance()))
            qt->setCurrentStatusBar(RStatusBar1);
        ReportCustom::FormGuarded(QStringLiteral("FormActivate"), [this] {
            // Other windows may have changed the data meanwhile, so the tables already open are
            // read again. The last two entries can be null, and a closed table stays closed.
            for (Engine::DataSet *table : {static_cast<Engine::DataSet *>(&m_tables.repTable),
                                           static_cast<Engine::DataSet *>(&m_tables.repTableOther),
                                           static_cast<Engine::DataSet *>(&m_tables.repTableOther2),
                                           static_cast<Engine::DataSet *>(&m_tables.repTableOther3), reportRows(),
                                           reportFieldRows()})
                if (table && table->isActive())
                    table->refresh();
        });
    }
    QMainWindow::changeEvent(event);
}


} // namespace Reports
