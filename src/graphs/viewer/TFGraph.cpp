/*
 * Builds the graph viewer window in code and carries the user's choices to the charts. The
 * constructor runs FormCreate, which lays out the panels, fills the catalogue tree and connects
 * its cursor to UpdateGraphScreen; that method sets GraphCode and shows the options for the chosen
 * row. RefreshGraphClick gathers the widgets' state through choices(), passes it to m_run and
 * draws the resulting plot on the page of the current chart kind. A GraphCode of -1 stands for no
 * graph and blocks processing. ChartKind indexes the charts and their stacked pages alike, so
 * these keep one order.
 */
#include "TFGraph.h"

#include "graphs/catalogue/GraphCatalogue.h"
#include "graphs/chart/ChartHost.h"
#include "graphs/time/DatePresets.h"

#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "foundation/QtUiServices.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "screens/main/TFMain.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/StatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The position is the interval number: the index chosen in dbTimePeriod goes straight into
// XAxisInterval, and FillPrimaryWithDay takes the entries from position 4 on.
const QStringList timePeriods = {QStringLiteral("Day"),     QStringLiteral("Week"),    QStringLiteral("Month"),
                                 QStringLiteral("Quarter"), QStringLiteral("Year"),    QStringLiteral("2 Year"),
                                 QStringLiteral("5 Year"),  QStringLiteral("10 Year")};
// In the order of ChartKind, which the chart pages and page scroll bars built below follow too.
const char *const chartNames[] = {"Bar", "Line", "Pie", "Area"};

struct DatePreset
{
    int tag;
    const char *caption;
};
// The tags are handed to GraphTime::presetDates and must be known there, or the menu item leaves
// the dates as they are. Tag 0 becomes a separator.
const DatePreset datePresets[] = {
    {1, "Current Fin Year"}, {2, "Current Year"}, {3, "Current Quarter"}, {4, "Current Month"}, {5, "Current Week"},
    {0, "-"},
    {11, "Last Fin Year"},   {12, "Last Year"},   {13, "Last Quarter"},   {14, "Last Month"},   {15, "Last Week"},
};

// "Short|Long": the short part is the tool tip, the long part the status line's text.
template <typename W>
W *named(W *widget, const char *name, const QString &hint = QString(), int helpContext = 0)
{
    widget->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        // A hint that starts with the bar, such as "|To Date", gives an empty tool tip and just a
        // status text; one without a bar serves as both.
        widget->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        widget->setStatusTip(hint.contains(QLatin1Char('|')) ? hint.section(QLatin1Char('|'), 1) : hint);
    }
    // 0 means no help topic, and the property is then not set at all.
    if (helpContext)
        widget->setProperty("helpContext", helpContext);
    return widget;
}

QToolButton *toolButton(QToolBar *bar, const char *name, const QString &text, const QString &hint = QString(), int help = 0)
{
    auto *button = named(new QToolButton(bar), name, hint, help);
    button->setText(text);
    bar->addWidget(button);
    return button;
}

} // namespace

TFGraph::TFGraph(Engine::Database &database, ChartSource &source, QWidget *parent)
    : QMainWindow(parent)
    , m_database(database)
    , m_run(database, source)
{
    setObjectName(QStringLiteral("FGraph"));
    resize(1000, 680);
    TovrinCommon::Guarded(QStringLiteral("GraphForm.FormCreate"), [this] { FormCreate(); });
}

TFGraph::~TFGraph()
{
    // The tree's source goes before the table it shows.
    if (DBTreeView)
        DBTreeView->setDataSource(nullptr);
    delete SmemGraph;
}

// The order counts: panels, chart area, tool bar and menu must exist before the closing calls,
// since chooseChart and UpdateGraphScreen touch widgets from all of them. The charts are also
// built before the tool bar whose scroll bars turn their pages.
void TFGraph::FormCreate()
{
    setWindowTitle(AdministrationServices::values().ProductTitle + QStringLiteral(" Graph Viewer - User is ")
                   + AppState::instance().userCode);
    // While this is true the tree's scrolled handler does nothing, so the screen is set up once,
    // by the call near the end.
    ScopedValue<bool> starting(Starting, true);
    XAxisInterval = 0;
    qGroupSecondary.setDatabase(&m_database);

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *splitter = new QSplitter(central);
    layout->addWidget(splitter);
    setCentralWidget(central);
    buildLeftPanel(splitter);
    buildChartArea(splitter);
    // Extra width goes to the chart area, the second pane.
    splitter->setStretchFactor(1, 1);
    buildToolBar();
    buildMenu();
    GStatusBar1 = named(new Toolkit::StatusBar(this), "GStatusBar1");
    named(GStatusBar1->lastErrorButton(), "btnErrorMsg", QStringLiteral("|Displays last error message encountered"));
    setStatusBar(GStatusBar1);

    // The catalogue, opened one level under its root.
    GraphCatalogue::defineGraphTable(memGraph);
    memGraph.open();
    // The root row is a heading: with GraphFlag false, choosing it leaves GraphCode at -1 and
    // hides the option panels. ReportRecordsAdd then adds its rows to the same table.
    memGraph.append();
    memGraph.fieldByName(QStringLiteral("Code"))->setValue(0);
    memGraph.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Standard Graphs"));
    memGraph.fieldByName(QStringLiteral("EquivKey"))->setValue(0);
    memGraph.fieldByName(QStringLiteral("GraphFlag"))->setValue(false);
    memGraph.post();
    GraphCatalogue::ReportRecordsAdd(memGraph);
    SmemGraph = new Toolkit::DataSource(&memGraph);
    // Keys as texts: the root row's code 0 is then a node of its own, with the groups under it.
    DBTreeView->setKeyFields(QStringLiteral("Code"), QStringLiteral("ParentCode"));
    DBTreeView->setTextKeys(true);
    DBTreeView->setColumns({Toolkit::GridColumn{QStringLiteral("Name"), QStringLiteral("Graph Description")}});
    DBTreeView->header()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(187, 187, 187); font-weight: bold; }"));
    DBTreeView->setDataSource(SmemGraph);
    DBTreeView->collapseAll();
    if (QAbstractItemModel *model = DBTreeView->model(); model && model->rowCount() > 0)
        DBTreeView->expand(model->index(0, 0));
    // Puts the cursor back on the first row before the signal is connected, so that
    // UpdateGraphScreen below starts from there.
    memGraph.first();
    connect(SmemGraph, &Toolkit::DataSource::scrolled, this, [this] {
        if (!Starting)
            UpdateGraphScreen();
    });

    // The pickers start with the whole current month, for instance 1 to 29 February 2004. The
    // range takes effect once "All?" is cleared.
    const QDate today = Clock::today();
    dateFrom->setSelectedDate(QDate(today.year(), today.month(), 1));
    dateTo->setSelectedDate(QDate(today.year(), today.month(), today.daysInMonth()));

    pnlOptions->setVisible(true);
    pnlOptionsExtended->setVisible(false);
    BtnPrint->setEnabled(false);
    // The chart buttons stay off, like Print, until RefreshGraphClick has drawn a plot.
    Toolkit::setChildrenEnabled(pnlButtonOptions, false, false);
    chooseChart(GraphChoices::Bar);
    for (QScrollBar *bar : pageScrollbars)
        showInToolBar(bar, false);
    GraphCode = -1;
    SetGraphHints();
    UpdateGraphScreen();
    if (TFMain *main = TFMain::instance())
        main->ResizeScreen(); // the main window's status panel follows its width again
}

void TFGraph::buildLeftPanel(QWidget *host)
{
    pnlLeft = named(new QWidget(host), "pnlLeft");
    auto *layout = new QVBoxLayout(pnlLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    DBTreeView = named(new Toolkit::DataTreeList(pnlLeft), "DBTreeView", QString(), 3100);
    // The stretch gives spare height to the tree, while the options below take what they need.
    layout->addWidget(DBTreeView, 1);
    pnlGraphName = named(new QLabel(QStringLiteral("No Options"), pnlLeft), "pnlGraphName");
    QFont bold = pnlGraphName->font();
    bold.setBold(true);
    pnlGraphName->setFont(bold);
    pnlGraphName->setAlignment(Qt::AlignCenter);
    // Without this a label does not paint its palette's window colour, and the grey set below
    // would not show.
    pnlGraphName->setAutoFillBackground(true);
    QPalette grey = pnlGraphName->palette();
    grey.setColor(QPalette::Window, QColor(187, 187, 187));
    pnlGraphName->setPalette(grey);
    layout->addWidget(pnlGraphName);
    pnlOptions = named(new QWidget(pnlLeft), "pnlOptions", QString(), 3200);
    // buildDateChoices and buildGroupChoices add their panels through options->layout(), so this
    // layout has to be in place before they are called.
    auto *options = new QVBoxLayout(pnlOptions);
    options->setContentsMargins(0, 0, 0, 0);
    buildDateChoices(pnlOptions);
    buildGroupChoices(pnlOptions);
    layout->addWidget(pnlOptions);
}

void TFGraph::buildDateChoices(QWidget *options)
{
    pnlDateChoices = named(new QWidget(options), "pnlDateChoices");
    auto *grid = new QGridLayout(pnlDateChoices);
    lblDateRange = named(new QLabel(QStringLiteral("Date  range"), pnlDateChoices), "lblDateRange");
    cbDateAll = named(new QCheckBox(QStringLiteral("All?"), pnlDateChoices), "cbDateAll",
                      QStringLiteral("|Use all dates or only selection of dates"));
    // Set before the toggled signal is connected, so no slot runs for it; the cbDateAllChange call
    // at the end brings the pickers into line.
    cbDateAll->setChecked(true);
    dateFrom = named(new Toolkit::DBDateEdit(pnlDateChoices), "dateFrom", QStringLiteral("|From Date (or As of date)"));
    dateTo = named(new Toolkit::DBDateEdit(pnlDateChoices), "dateTo", QStringLiteral("|To Date"));
    sbDatePeriod = named(new QToolButton(pnlDateChoices), "sbDatePeriod");
    sbDatePeriod->setText(QStringLiteral("..."));
    popDateOptions = named(new QMenu(this), "popDateOptions");
    for (const DatePreset &preset : datePresets) {
        if (preset.tag == 0) {
            popDateOptions->addSeparator();
            continue;
        }
        QAction *item = popDateOptions->addAction(QString::fromUtf8(preset.caption));
        const int tag = preset.tag;
        connect(item, &QAction::triggered, this, [this, tag] { assignDates(tag); });
    }
    // A right click on the From date opens the same preset menu as the "..." button.
    dateFrom->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dateFrom, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popDateOptions->popup(dateFrom->mapToGlobal(at)); });
    connect(sbDatePeriod, &QToolButton::clicked, this, [this] { popDateOptions->popup(datePeriodPoint()); });
    connect(cbDateAll, &QCheckBox::toggled, this, [this] { cbDateAllChange(); });
    lblXRange = named(new QLabel(QStringLiteral("X-axis  range"), pnlDateChoices), "lblXRange");
    pnlXRange = named(new QWidget(pnlDateChoices), "pnlXRange");
    auto *xRange = new QHBoxLayout(pnlXRange);
    xRange->setContentsMargins(0, 0, 0, 0);
    cbEvenTime = named(new QCheckBox(QStringLiteral("Even Time Line?"), pnlXRange), "cbEvenTime",
                       QStringLiteral("|Show all date intervals"));
    dbTimePeriod = named(new QComboBox(pnlXRange), "dbTimePeriod", QStringLiteral("|X-axis range"));
    dbTimePeriod->addItems(timePeriods);
    // Qt reports -1 when a combo box has no current item; qMax turns that into 0, the Day
    // interval.
    connect(dbTimePeriod, &QComboBox::currentIndexChanged, this, [this](int index) { XAxisInterval = qMax(0, index); });
    xRange->addWidget(cbEvenTime);
    xRange->addWidget(dbTimePeriod);
    grid->addWidget(lblDateRange, 0, 0);
    grid->addWidget(cbDateAll, 0, 1);
    grid->addWidget(sbDatePeriod, 0, 2);
    grid->addWidget(dateFrom, 1, 0, 1, 2);
    grid->addWidget(dateTo, 2, 0, 1, 2);
    grid->addWidget(lblXRange, 3, 0, 1, 3);
    grid->addWidget(pnlXRange, 4, 0, 1, 3);
    options->layout()->addWidget(pnlDateChoices);
    cbDateAllChange();
}

void TFGraph::buildGroupChoices(QWidget *options)
{
    pnlPrimaryChoices = named(new QWidget(options), "pnlPrimaryChoices");
    auto *primary = new QGridLayout(pnlPrimaryChoices);
    lblGroupPrimary = named(new QLabel(QStringLiteral("Group By"), pnlPrimaryChoices), "lblGroupPrimary");
    primary->addWidget(lblGroupPrimary, 0, 0);
    dbGroupPrimary = named(new QComboBox(pnlPrimaryChoices), "dbGroupPrimary", QStringLiteral("|Primary grouping selection"));
    dbGroupPrimary->addItem(QStringLiteral(" none"));
    dbGroupPrimaryOther = named(new QComboBox(pnlPrimaryChoices), "dbGroupPrimaryOther",
                                QStringLiteral("|Primary Grouping extra option"));
    cbGroupPrimaryAllSeries = named(new QCheckBox(QStringLiteral("All Series?"), pnlPrimaryChoices), "cbGroupPrimaryAllSeries",
                                    QStringLiteral("|Show all series even if no entries for series"));
    primary->addWidget(dbGroupPrimary, 1, 0);
    primary->addWidget(dbGroupPrimaryOther, 1, 1);
    primary->addWidget(cbGroupPrimaryAllSeries, 2, 0);
    // activated fires on the user's choice but not on setCurrentIndex, so code that changes this
    // list does not come back into SetGraphControls.
    connect(dbGroupPrimary, &QComboBox::activated, this, [this](int index) { SetGraphControls(index); });
    options->layout()->addWidget(pnlPrimaryChoices);
    // Starts with the extra list hidden and the primary list at full width.
    ShowPrimaryDay(false);

    pnlSecondaryChoices = named(new QWidget(options), "pnlSecondaryChoices");
    auto *secondary = new QGridLayout(pnlSecondaryChoices);
    lblGroupSecondary = named(new QLabel(QStringLiteral("Group By Secondary"), pnlSecondaryChoices), "lblGroupSecondary");
    dbGroupSecondary = named(new QComboBox(pnlSecondaryChoices), "dbGroupSecondary");
    dbGroupSecondary->addItem(QStringLiteral(" none"));
    cbGroupSecondaryAllSeries = named(new QCheckBox(QStringLiteral("All Series?"), pnlSecondaryChoices), "cbGroupSecondaryAllSeries");
    pnlGroupSecondaryItem = named(new QWidget(pnlSecondaryChoices), "pnlGroupSecondaryItem");
    auto *item = new QHBoxLayout(pnlGroupSecondaryItem);
    item->setContentsMargins(0, 0, 0, 0);
    cbGroupSecondaryItem = named(new QCheckBox(QStringLiteral("All?"), pnlGroupSecondaryItem), "cbGroupSecondaryItem");
    cbGroupSecondaryItem->setChecked(true);
    dbGroupSecondaryBelongTo = named(new QComboBox(pnlGroupSecondaryItem), "dbGroupSecondaryBelongTo");
    dbGroupSecondaryItem = named(new Toolkit::DBLookupCombo(pnlGroupSecondaryItem), "dbGroupSecondaryItem");
    dbGroupSecondaryItem->setLookupField(QStringLiteral("Code"));
    dbGroupSecondaryItem->setListOnly(true);
    // The lookup reads its rows from qGroupSecondary, which FormCreate has already tied to the
    // database.
    dbGroupSecondaryItem->setLookupDataSet(&qGroupSecondary);
    lblGroupSecondaryItem = named(new QLabel(QStringLiteral("For Location"), pnlSecondaryChoices), "lblGroupSecondaryItem");
    item->addWidget(cbGroupSecondaryItem);
    item->addWidget(dbGroupSecondaryBelongTo);
    item->addWidget(dbGroupSecondaryItem);
    connect(cbGroupSecondaryItem, &QCheckBox::toggled, this, [this] { SetGroupSecondaryItemChange(); });
    connect(dbGroupSecondary, &QComboBox::activated, this, [this] { dbGroupSecondaryChange(); });
    connect(dbGroupSecondaryBelongTo, &QComboBox::activated, this, [this](int index) { OpenLocationChoices(index); });
    secondary->addWidget(lblGroupSecondary, 0, 0);
    secondary->addWidget(dbGroupSecondary, 1, 0);
    secondary->addWidget(cbGroupSecondaryAllSeries, 2, 0);
    secondary->addWidget(lblGroupSecondaryItem, 3, 0);
    secondary->addWidget(pnlGroupSecondaryItem, 4, 0);
    options->layout()->addWidget(pnlSecondaryChoices);
}

void TFGraph::buildToolBar()
{
    auto *bar = named(new QToolBar(this), "ToolBar", QString(), 3500);
    addToolBar(bar);
    BtnFullPage = toolButton(bar, "BtnFullPage", QStringLiteral("Full Screen"));
    btnFullPage2 = toolButton(bar, "btnFullPage2", QStringLiteral("Normal Screen"), QString(), 3505);
    // Full Screen and Normal Screen are two buttons for one switch: both call BtnFullPageClick,
    // and at the start just the first is shown. The Extra Options pair below works the same way.
    showInToolBar(btnFullPage2, false);
    for (QToolButton *button : {BtnFullPage, btnFullPage2})
        connect(button, &QToolButton::clicked, this, [this] { BtnFullPageClick(); });
    BtnProcess = toolButton(bar, "BtnProcess", QStringLiteral("Process"), QStringLiteral("Process graph|Processes and displays graph"), 3510);
    connect(BtnProcess, &QToolButton::clicked, this, [this] { RefreshGraphClick(); });
    BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Graph|Prints contents of Graph to Printer"), 3515);
    pcbGraphSelect = named(new QComboBox(bar), "pcbGraphSelect", QStringLiteral("Graph Types|Choose graph type to display"));
    // The item's position is used as the chart kind, so the entries must keep the order of
    // chartNames.
    for (int i = 0; i < 4; ++i)
        pcbGraphSelect->addItem(QString::fromUtf8(chartNames[i]), i); // caption and picture index
    pcbGraphSelect->setMaxVisibleItems(4);
    pcbGraphSelect->setCurrentIndex(0);
    connect(pcbGraphSelect, &QComboBox::activated, this, [this](int index) { pcbGraphSelectChange(index); });
    bar->addWidget(pcbGraphSelect);
    btnExtended = toolButton(bar, "btnExtended", QStringLiteral("Extra Options"));
    btnExtended2 = toolButton(bar, "btnExtended2", QStringLiteral("Hide Extra Options"));
    showInToolBar(btnExtended2, false);
    for (QToolButton *button : {btnExtended, btnExtended2})
        connect(button, &QToolButton::clicked, this, [this] { btnOptionExtraClick(); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { BtnPrintClick(); });
    pageNavigator = named(new QWidget(bar), "pageNavigator", QStringLiteral("|Navigate through graph pages"));
    bar->addWidget(pageNavigator);
    showInToolBar(pageNavigator, false);
    // One scroll bar for each chart kind, so each chart can keep its own page position. FormCreate
    // hides them all at the start.
    for (int i = 0; i < 4; ++i) {
        static const char *const names[] = {"pageScrollbarBar", "pageScrollbarLine", "pageScrollbarPie", "pageScrollbarArea"};
        QScrollBar *pages = named(new QScrollBar(Qt::Horizontal, bar), names[i]);
        pages->setFixedWidth(120);
        // i is captured by value, so bar i turns the pages of chart i whichever chart is on
        // screen. The chart is looked up when the signal arrives, which needs buildChartArea to
        // have filled the array by then.
        connect(pages, &QScrollBar::valueChanged, this, [this, i](int page) { charts[size_t(i)]->showPage(page); });
        pageScrollbars[size_t(i)] = pages;
        bar->addWidget(pages);
    }
}

void TFGraph::buildChartArea(QWidget *host)
{
    auto *PnlPreview = named(new QWidget(host), "PnlPreview");
    auto *layout = new QHBoxLayout(PnlPreview);
    layout->setContentsMargins(0, 0, 0, 0);
    chartPages = named(new QStackedWidget(PnlPreview), "chartPages");
    static const char *const names[] = {"chartBar", "chartLine", "chartPie", "chartArea"};
    // The index is the chart kind in three places at once: the value given to ChartHost, the
    // position in charts and the page number in chartPages.
    for (int i = 0; i < 4; ++i) {
        charts[size_t(i)] = named(new ChartHost(i, chartPages), names[i]);
        chartPages->addWidget(charts[size_t(i)]);
    }
    layout->addWidget(chartPages, 1);
    pnlOptionsExtended = named(new QWidget(PnlPreview), "pnlOptionsExtended");
    buildExtraOptions(pnlOptionsExtended);
    layout->addWidget(pnlOptionsExtended);
    pnlButtonOptions = named(new QWidget(PnlPreview), "pnlButtonOptions");
    buildCommanders(pnlButtonOptions);
    layout->addWidget(pnlButtonOptions);
    // Nothing has been plotted yet; RefreshGraphClick shows the pages after a successful draw.
    chartPages->setVisible(false);
}

void TFGraph::showInToolBar(QWidget *widget, bool shown)
{
    // A tool bar shows and hides its widgets through their actions.
    if (auto *bar = qobject_cast<QToolBar *>(widget->parentWidget()))
        for (QAction *action : bar->actions())
            if (bar->widgetForAction(action) == widget) {
                action->setVisible(shown);
                return;
            }
    // Reached by a widget that is not in a tool bar, or for which its bar holds no action; it is
    // switched directly.
    widget->setVisible(shown);
}

ChartHost *TFGraph::currentChart() const { return charts[size_t(ChartKind)]; }

// Keeps ChartKind within 0 to 3, because currentChart uses it as an index without a check of its
// own. Setting the combo box from here does not emit activated, so pcbGraphSelectChange is not
// called in return.
void TFGraph::chooseChart(int kind)
{
    ChartKind = qBound(0, kind, 3);
    chartPages->setCurrentIndex(ChartKind);
    pcbGraphSelect->setCurrentIndex(ChartKind);
}

// Takes a snapshot of the option widgets, so that the run works from plain values. Combo boxes
// without a current item report -1, which is raised to 0 except for the primary grouping.
GraphChoices TFGraph::choices() const
{
    GraphChoices c;
    c.graphCode = GraphCode;
    c.chartKind = ChartKind;
    c.interval = XAxisInterval;
    c.evenTime = cbEvenTime->isChecked();
    c.dates.all = cbDateAll->isChecked();
    // An empty picker becomes a null date, which a DateRange treats as an open end.
    c.dates.from = dateFrom->isEmptyDate() ? QDate() : dateFrom->selectedDate();
    c.dates.to = dateTo->isEmptyDate() ? QDate() : dateTo->selectedDate();
    c.primary = dbGroupPrimary->currentIndex(); // -1: an empty list (no area levels)
    c.primaryOther = qMax(0, dbGroupPrimaryOther->currentIndex());
    c.primaryAllSeries = cbGroupPrimaryAllSeries->isChecked();
    // isHidden tells whether the box itself was switched off. isVisible would also be false
    // whenever a parent or the whole window is not shown.
    c.primaryAllSeriesVisible = !cbGroupPrimaryAllSeries->isHidden();
    c.secondaryLevel = qMax(0, dbGroupSecondary->currentIndex());
    c.secondaryAllSeries = cbGroupSecondaryAllSeries->isChecked();
    c.secondaryItemAll = cbGroupSecondaryItem->isChecked();
    c.belongTo = qMax(0, dbGroupSecondaryBelongTo->currentIndex());
    c.chosenLocation = chosenLocation();
    return c;
}

void TFGraph::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event both when the window gains and when it loses activation; isActiveWindow
    // picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Runs on every activation, not just the first, so FillSecondaryChoices has to bear being
// repeated. The status bar is handed over only when the installed UI services are the Qt ones.
void TFGraph::FormActivate()
{
    if (auto *qt = dynamic_cast<QtUiServices *>(&UiServices::instance()))
        qt->setCurrentStatusBar(GStatusBar1);
    FillSecondaryChoices();
}

// A new level makes the earlier location choice meaningless, so "All?" is ticked again and the
// chosen item is cleared. ShowBelongToLevels goes before OpenLocationChoices, which is given the
// index that is then current in the belong-to list.
void TFGraph::dbGroupSecondaryChange()
{
    XAxisInterval = qMax(0, dbTimePeriod->currentIndex());
    cbGroupSecondaryItem->setChecked(true);
    SetGroupSecondaryItemChange();
    ShowBelongToLevels(qMax(0, dbGroupSecondary->currentIndex()));
    OpenLocationChoices(dbGroupSecondaryBelongTo->currentIndex());
    dbGroupSecondaryItem->setValue(QString());
}

void TFGraph::UpdateGraphScreen()
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Loading..."), false);
    TovrinCommon::Guarded(QStringLiteral("GraphForm.UpdateReportScreen"), [this] {
        // The table must be open and hold a row before its fields are read. Heading rows fail the
        // GraphFlag test and are treated like an empty table: GraphCode becomes -1, Process is
        // disabled and the three choice panels are hidden.
        const bool graph = memGraph.isActive() && !memGraph.isEmpty()
                           && memGraph.fieldByName(QStringLiteral("GraphFlag"))->asBoolean();
        GraphCode = graph ? int(memGraph.fieldByName(QStringLiteral("Code"))->asInteger()) : -1;
        BtnProcess->setEnabled(GraphCode != -1);
        mnuProcess->setEnabled(GraphCode != -1);
        pcbGraphSelect->setEnabled(GraphCode != -1);
        pnlDateChoices->setVisible(graph);
        pnlPrimaryChoices->setVisible(graph);
        pnlSecondaryChoices->setVisible(graph);
        pnlGraphName->setText(graph ? memGraph.fieldByName(QStringLiteral("Name"))->asString() : QStringLiteral("No Options"));
        if (graph) {
            ShowOptionPanels();
            // Each newly chosen graph starts with the first primary grouping.
            SetGraphControls(0);
        }
        // Returns to automatic titles, so a title typed for one graph is not kept for the next:
        // RefreshGraphClick overwrites memTitle when this is ticked.
        cbTitleAuto->setChecked(true);
        SetGroupSecondaryItemChange();
    });
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false);
}

// Hides the old picture, runs the statements for the current choices, then draws and unlocks the
// chart controls if the run produced a plot. With any other outcome the chart pages stay hidden.
void TFGraph::RefreshGraphClick()
{
    if (GraphCode == -1)
        return;
    chartPages->setVisible(false);
    // Null until the first run. The chart cleared is the one used last time, which may be on
    // another page than the one about to be drawn.
    if (PreviousChart)
        PreviousChart->clear();
    m_lastPlot = m_run.RefreshGraphClick(choices());
    TovrinCommon::Guarded(QStringLiteral("GraphForm.RefreshGraphClick"), [this] {
        // Leaves just the lambda; the bookkeeping after it still runs.
        if (m_lastPlot.outcome != ChartPlot::Drawn)
            return;
        PrepareSeriesLabels();
        if (cbTitleAuto->isChecked())
            memTitle->setPlainText(TitleLines.join(QLatin1Char('\n')));
        // The title is read back from the memo, so automatic and typed titles take the same path,
        // one list entry for each line.
        currentChart()->draw(m_lastPlot, memTitle->toPlainText().split(QLatin1Char('\n')));
        cbLegendChange(cbLegend->currentText());
        // Sums the values of all series, not the longest one: three series of 12 values give 36.
        int points = 0;
        for (const PlottedSeries &series : m_lastPlot.series)
            points += int(series.values.size());
        FitPointsAndLabels(points);
        chartPages->setVisible(true);
        BtnPrint->setEnabled(true);
        // Turns on the whole button panel, so the depth button has to be disabled after this call
        // and not before it.
        Toolkit::setChildrenEnabled(pnlButtonOptions, true, false);
        // Qt Charts draws no depth: the button stays, greyed (Ctrl+D still sets the mode).
        if (QWidget *depth = findChild<QWidget *>(QStringLiteral("btnDepth")))
            depth->setEnabled(false);
        for (QAction *action : std::as_const(m_drawnActions))
            action->setEnabled(true);
    });
    // Remembered for the next run: the count is 0 when nothing was drawn, while PreviousChart is
    // set either way so that it gets cleared.
    PreviousSeriesCount = m_lastPlot.outcome == ChartPlot::Drawn ? int(m_lastPlot.series.size()) : 0;
    PreviousChart = currentChart();
}

// Choosing one location makes sense just when "All?" is cleared, so both lists follow it. Other
// methods call this directly as well, because setChecked emits toggled only if the state really
// changes.
void TFGraph::SetGroupSecondaryItemChange()
{
    const bool choose = !cbGroupSecondaryItem->isChecked();
    dbGroupSecondaryItem->setEnabled(choose);
    dbGroupSecondaryBelongTo->setEnabled(choose);
}

// Switches the date panel between a range and a single as-of date. Without the range, dateFrom
// alone remains and serves as the as-of date; the To date, "All?", the preset button and the
// x-axis controls are hidden.
void TFGraph::ShowDateChoices(bool showRange, bool showGroup)
{
    pnlDateChoices->setVisible(showGroup);
    lblDateRange->setText(showRange ? QStringLiteral("Date Range") : QStringLiteral("As Of"));
    for (QWidget *widget : std::initializer_list<QWidget *>{pnlXRange, lblXRange, dateTo, cbDateAll, sbDatePeriod})
        widget->setVisible(showRange);
    // In as-of mode "All?" must be off, or the one remaining picker would stay disabled and
    // choices() would report all dates. In range mode it is ticked again. The explicit call below
    // covers the case where the box already had that state and emits no signal.
    cbDateAll->setChecked(showRange);
    cbDateAllChange();
}

// The two pickers and the preset button are usable just while "All?" is cleared; the dates in them
// are kept.
void TFGraph::cbDateAllChange()
{
    const bool choose = !cbDateAll->isChecked();
    dateFrom->setEnabled(choose);
    dateTo->setEnabled(choose);
    sbDatePeriod->setEnabled(choose);
}

void TFGraph::ShowPrimaryDay(bool show)
{
    dbGroupPrimaryOther->setVisible(show);
    // The primary list narrows to make room for the second list beside it.
    dbGroupPrimary->setFixedWidth(show ? 99 : 178);
}

void TFGraph::FillPrimaryWithDay()
{
    dbGroupPrimaryOther->clear();
    // Skips Day to Quarter and offers Year, 2 Year, 5 Year and 10 Year, so index 0 in this list
    // corresponds to interval 4.
    dbGroupPrimaryOther->addItems(timePeriods.mid(4));
    dbGroupPrimaryOther->setCurrentIndex(0);
}

void TFGraph::assignDates(int tag)
{
    // A tag without a preset leaves both pickers unchanged. Today comes from Clock, the same
    // source that FormCreate uses for the starting dates.
    if (const auto period = GraphTime::presetDates(tag, Clock::today())) {
        dateFrom->setSelectedDate(period->first);
        dateTo->setSelectedDate(period->second);
    }
}

QPoint TFGraph::datePeriodPoint() const
{
    // For a top-level window geometry() is in screen coordinates without the frame, so adding the
    // panels' offsets gives a screen point.
    const QPoint screen = geometry().topLeft();
    // Places the menu just right of the date panel: a window at x 100 with the panel at 0 and 200
    // wide gives 304.
    const int x = screen.x() + pnlDateChoices->x() + pnlDateChoices->width() + 4;
    const int y = screen.y() + pnlOptions->y() + pnlDateChoices->y() + 18;
    // Negative results, from a window partly beyond the left or top edge, are raised to 0.
    return QPoint(qMax(0, x), qMax(0, y));
}
