/*
 * Builds the report viewer's window by hand: a tree with an option area on the left, navigation
 * above the preview, a side bar beside it, and a tabbed panel of grids and formatting underneath.
 * buildControls drives the other builders, each of which returns a finished panel and stores the
 * controls needed later in members that are null until then. The controls hold no logic; their
 * signals go to methods of the class, many through MenuOptions, which receives a number called the
 * tag. Menu bar, pop-ups and side bar share tags, so the same command takes one route wherever it
 * is chosen.
 */
#include "TFReport.h"

#include "reports/saved/ReportStore.h"

#include "reportengine/ReportViewer.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/StatusBar.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Reports {

namespace {

// Holds bare declarations without a selector, because it is used in two ways: set directly on a
// label, and placed inside a QHeaderView::section rule for the tree's header. A selector or braces
// added here would break the second use.
const QString GridHeadingGrey = QStringLiteral("background-color: rgb(187, 187, 187); font-weight: bold;");

// Stores the tag as a dynamic property and makes no connection, so the caller wires the click. The
// tag stays 0 when the caller gives none.
QToolButton *button(QWidget *parent, const char *name, const QString &text, int tag = 0)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setProperty("tag", tag);
    return b;
}

// The layout must not belong to another widget yet, since setLayout hands it over to the new
// panel. Callers keep their own pointer to it and go on adding controls after this returns.
QWidget *panel(QWidget *parent, const char *name, QBoxLayout *layout)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    p->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    return p;
}

// Keeps one numbering for both variants: 0 is Default, 1 to 3 are the top positions, 4 to 6 the
// bottom ones. With headingOnly the list just ends at 3, so an index means the same place in
// either kind of box.
QComboBox *alignBox(QWidget *parent, const char *name, bool headingOnly)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems({QStringLiteral("Default"), QStringLiteral("Top Left"), QStringLiteral("Top Centre"),
                   QStringLiteral("Top Right")});
    if (!headingOnly)
        box->addItems({QStringLiteral("Bottom Left"), QStringLiteral("Bottom Centre"), QStringLiteral("Bottom Right")});
    return box;
}

// Besides on and off the box can be partially checked. Read it with checkState(), because
// isChecked() also returns true for the partial state.
QCheckBox *threeState(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setTristate(true);
    return box;
}

// Starts without entries and accepts typed text, so the value is in currentText(); the current
// index need not match what the user typed.
QComboBox *editableBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    return box;
}

// The screen's menu commands: menu, caption, shortcut, Tag.
struct Command
{
    // Doubles as the grouping key in buildMenus, so commands of one menu need exactly the same
    // spelling, ampersand included.
    const char *menu;
    const char *name;
    const char *caption;
    // Text in the form QKeySequence parses, modifiers joined with a plus sign.
    const char *shortcut;
    // The number handed to MenuOptions when the command is chosen.
    int tag;
};

// Row order is screen order: a menu appears where its title first occurs, and a command goes to
// the end of its menu. mniOptions therefore lands in the Reports menu after Exit, although its row
// stands near the end. Some tags are repeated as plain numbers in the builders below (330, 332 and
// 334 in the tree's pop-up, 207 to 209 and 250 to 255 in the side bar), so a changed tag has to be
// changed there too.
const Command Commands[] = {
    {"&Reports", "mniProcess", "P&rocess", "Shift+Ctrl+R", 320},
    {"&Reports", "mniPrint", "&Print", "Shift+Ctrl+P", 315},
    {"&Reports", "mniExit", "&Exit Reports", "Shift+Ctrl+E", 399},
    {"&Custom", "mniDelete", "&Delete", "Ctrl+D", 330},
    {"&Custom", "mniRename", "&Rename", "Ctrl+R", 332},
    {"&Custom", "mniSave", "&Save", "Ctrl+S", 334},
    {"&Page", "mniFirst", "&First", "Ctrl+F", 201},
    {"&Page", "mniPrevious", "&Previous", "Ctrl+P", 202},
    {"&Page", "mniNext", "&Next", "Ctrl+N", 203},
    {"&Page", "mniLast", "&Last", "Ctrl+L", 204},
    {"&Page", "mniFullWidth", "&Full Width", "Ctrl+W", 207},
    {"&Page", "mniFullHeight", "&Full Height", "Ctrl+H", 208},
    {"&Page", "mni100", "&100 Percent", "Ctrl+1", 209},
    {"&Screen", "mniFullScreen", "Full Screen &Toggle", "Ctrl+T", 220},
    {"&Screen", "mniCriteria", "&Criteria Toggle", "Ctrl+C", 221},
    {"&Fields", "mniTop", "&Top", "Alt+T", 240},
    {"&Fields", "mniUp", "&Up", "Alt+U", 241},
    {"&Fields", "mniDown", "&Down", "Alt+D", 242},
    {"&Fields", "mniBottom", "&Bottom", "Alt+B", 243},
    {"&Fields", "mniFormatting", "&Formatting", "Alt+F", 245},
    {"&Records", "mniAll", "&All", "Alt+A", 250},
    {"&Records", "mniNone", "&None", "Alt+N", 251},
    {"&Records", "mniSelectCriteria", "&Criteria", "Alt+C", 252},
    {"&Records", "mniView", "&View", "Alt+V", 255},
    {"&Reports", "mniOptions", "&Options", "Alt+O", 509},
    {"&Help", "mniAbout", "&About", "Ctrl+B", 901},
    {"&Help", "mniWhatsThis", "&What's This?", "Ctrl+I", 903},
    {"&Help", "mniHelp", "&Help", "Ctrl+H", 905},
};

} // namespace

// The panels are created with the window as parent and move to their splitter or layout when
// added. Qt's parent chain then owns them, so the member pointers must not be deleted separately.
void TFReport::buildControls()
{
    auto *central = new QWidget(this);
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *vertical = new QSplitter(Qt::Vertical, central);
    vertical->setObjectName(QStringLiteral("OptionsSplitter"));
    auto *top = new QSplitter(Qt::Horizontal, vertical);
    top->addWidget(buildLeftPanel());
    auto *right = new QWidget(top);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(buildNavigation());
    auto *previewRow = new QHBoxLayout;
    // Made before the side bar, whose zoom slider drives it.
    Preview1 = new ReportEngine::ReportViewer(right);
    Preview1->setObjectName(QStringLiteral("Preview1"));
    previewRow->addWidget(Preview1, 1);
    previewRow->addWidget(buildSideBar());
    rightLayout->addLayout(previewRow, 1);
    top->addWidget(right);
    // Index 1 is the preview side, because the left panel was added first. Extra width goes to the
    // preview while the tree keeps its size.
    top->setStretchFactor(1, 1);
    vertical->addWidget(top);
    vertical->addWidget(buildBottomPanel());
    outer->addWidget(vertical);
    setCentralWidget(central);

    RStatusBar1 = new Toolkit::StatusBar(this);
    RStatusBar1->setObjectName(QStringLiteral("RStatusBar1"));
    setStatusBar(RStatusBar1);
    buildMenus();
}

// Puts the tree above the option area in a splitter of its own. The option area starts empty under
// a "No Options" heading.
QWidget *TFReport::buildLeftPanel()
{
    pnlLeft = panel(this, "pnlLeft", new QVBoxLayout);
    pnlLeft->setMinimumWidth(185);
    auto *split = new QSplitter(Qt::Vertical, pnlLeft);
    DBTreeView = new Toolkit::DataTreeList(split);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    DBTreeView->header()->setStyleSheet(QStringLiteral("QHeaderView::section { ") + GridHeadingGrey + QStringLiteral(" }"));
    auto *popup = new QMenu(DBTreeView);
    popup->setObjectName(QStringLiteral("popCustomReport"));
    // The order matters: the handler below enables the entries by position, 0 for Delete, 1 for
    // Rename and 2 for Save.
    const QList<QPair<QString, int>> entries = {{QStringLiteral("&Delete Report"), 330},
                                                {QStringLiteral("&Rename Report"), 332},
                                                {QStringLiteral("&Save Report"), 334}};
    for (const auto &[caption, tag] : entries) {
        QAction *entry = popup->addAction(caption);
        entry->setProperty("tag", tag);
        // The tag is captured by copy, since the local list is gone by the time an entry is
        // chosen.
        connect(entry, &QAction::triggered, this, [this, tag] { MenuOptions(tag); });
    }
    DBTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The enabled states are worked out at each request, so they fit the report that is current at
    // that moment. The position arrives in viewport coordinates, as for any Qt scroll area, and is
    // therefore mapped through the viewport and not the tree itself.
    connect(DBTreeView, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint &at) {
        // Delete and Rename are for the user's own reports; Save follows the Save button.
        const QList<QAction *> actions = popup->actions();
        actions.at(0)->setEnabled(mayChangeCurrent(int(ReportSaved::ReportChange::Delete)));
        actions.at(1)->setEnabled(mayChangeCurrent(int(ReportSaved::ReportChange::Rename)));
        // btnSave is still null when this handler is connected, as buildSideBar runs later.
        // Reading the member inside the handler, and not capturing its value, is what makes this
        // work.
        actions.at(2)->setEnabled(btnSave->isEnabled());
        popup->popup(DBTreeView->viewport()->mapToGlobal(at));
    });
    auto *below = panel(split, "pnlOptionsHolder", new QVBoxLayout);
    pnlReportName = new QLabel(QStringLiteral("No Options"), below);
    pnlReportName->setObjectName(QStringLiteral("pnlReportName"));
    pnlReportName->setStyleSheet(GridHeadingGrey);
    pnlReportName->setAlignment(Qt::AlignCenter);
    below->layout()->addWidget(pnlReportName);
    pnlOptions = new QWidget(below);
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    // The fixed height keeps the option area from growing when the splitter is dragged.
    pnlOptions->setFixedHeight(244);
    below->layout()->addWidget(pnlOptions);
    // Both widgets are already children of the splitter; adding them explicitly settles the order,
    // tree on top.
    split->addWidget(DBTreeView);
    split->addWidget(below);
    pnlLeft->layout()->addWidget(split);
    return pnlLeft;
}

QWidget *TFReport::buildNavigation()
{
    auto *row = new QHBoxLayout;
    QWidget *navigate = panel(this, "pnlReportNavigate", row);
    BtnProcess = button(navigate, "BtnProcess", tr("Process"));
    popProcess = new QMenu(BtnProcess);
    popProcess->setObjectName(QStringLiteral("popProcess"));
    // Here the number is a row limit passed straight to RefreshRepClick, not a MenuOptions
    // command. Choosing "25 entries" calls RefreshRepClick(25), and 0 stands for no limit, as in
    // "Process All".
    const QList<QPair<QString, int>> limits = {{QStringLiteral("Process All"), 0}, {QStringLiteral("10 entries"), 10},
                                               {QStringLiteral("25 entries"), 25}, {QStringLiteral("50 entries"), 50},
                                               {QStringLiteral("100 entries"), 100}};
    for (const auto &[caption, tag] : limits) {
        QAction *entry = popProcess->addAction(caption);
        entry->setProperty("tag", tag);
        connect(entry, &QAction::triggered, this, [this, tag] { RefreshRepClick(tag); });
    }
    BtnProcess->setMenu(popProcess);
    // A click on the button itself does the same as "Process All".
    connect(BtnProcess, &QToolButton::clicked, this, [this] { RefreshRepClick(0); });
    // Splits the button into a clickable face and an arrow for the menu. With InstantPopup the
    // face would open the menu and the click above would not come.
    BtnProcess->setPopupMode(QToolButton::MenuButtonPopup);
    BtnPrint = button(navigate, "BtnPrint", tr("Print"));
    connect(BtnPrint, &QToolButton::clicked, this, &TFReport::Print);
    row->addWidget(BtnProcess);
    row->addWidget(BtnPrint);

    auto *subRow = new QHBoxLayout;
    QWidget *sub = panel(navigate, "pnlReportNavigateSub", subRow);
    const char *names[] = {"repSpeedButton1", "repSpeedButton2", "repSpeedButton3", "repSpeedButton4"};
    const QString captions[] = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    // Tags run from 1 while the arrays and pageButtons count from 0, so tag 3 is ">" and sits at
    // pageButtons index 2. pageButton receives 1 to 4, unlike the menu's page commands, which
    // carry 201 to 204.
    for (int tag = 1; tag <= 4; ++tag) {
        QToolButton *page = button(sub, names[tag - 1], captions[tag - 1], tag);
        connect(page, &QToolButton::clicked, this, [this, tag] { pageButton(tag); });
        pageButtons << page;
        subRow->addWidget(page);
    }
    ReportPages = new QLabel(QStringLiteral("Page 0 of 0"), sub);
    ReportPages->setObjectName(QStringLiteral("ReportPages"));
    subRow->addWidget(ReportPages);
    row->addStretch(1);
    row->addWidget(sub);

    auto *fullRow = new QHBoxLayout;
    QWidget *full = panel(navigate, "pnlFullPage", fullRow);
    BtnFullPage = button(full, "BtnFullPage", tr("Full Screen"));
    btnFullPage2 = button(full, "btnFullPage2", tr("Normal Screen"));
    // Matches m_fullScreen, which starts false: only the button that leads to the full screen is
    // offered at first.
    btnFullPage2->hide();
    // Both buttons call the same method without an argument, so the direction has to come from the
    // screen's state.
    for (QToolButton *b : {BtnFullPage, btnFullPage2}) {
        connect(b, &QToolButton::clicked, this, &TFReport::BtnFullPageClick);
        fullRow->addWidget(b);
    }
    row->addWidget(full);
    return navigate;
}

QWidget *TFReport::buildSideBar()
{
    auto *column = new QVBoxLayout;
    QWidget *bar = panel(this, "pnlResize", column);
    const char *zoomNames[] = {"btn100", "btnWidth", "btnHeight"};
    const QString zoomCaptions[] = {QStringLiteral("100%"), tr("Width"), tr("Height")};
    for (int tag = 1; tag <= 3; ++tag) {
        QToolButton *zoom = button(bar, zoomNames[tag - 1], zoomCaptions[tag - 1], tag);
        // Translates the button's tag to the menu's command: 1 gives 209 (100 percent), 2 gives
        // 207 (width) and 3 gives 208 (height). The first needs its own case because 209 comes
        // last in the menu's numbering. A fourth button could not simply join the loop, as 205 + 4
        // is 209 again.
        connect(zoom, &QToolButton::clicked, this, [this, tag] { MenuOptions(tag == 1 ? 209 : 205 + tag); });
        zoomButtons << zoom;
        column->addWidget(zoom);
    }
    ZoomSpin = new QSlider(Qt::Vertical, bar);
    ZoomSpin->setObjectName(QStringLiteral("ZoomSpin"));
    // The limits come from the viewer, so the slider cannot ask for a zoom outside its range.
    ZoomSpin->setRange(ReportEngine::ReportViewer::minimumZoom, ReportEngine::ReportViewer::maximumZoom);
    // Set before the connection below, so building the slider does not call the preview.
    ZoomSpin->setValue(100);
    connect(ZoomSpin, &QSlider::valueChanged, this, [this](int value) { Preview1->setZoomPercent(value); });
    column->addWidget(ZoomSpin);

    btnExtended = button(bar, "btnExtended", tr("Criteria"));
    btnExtended2 = button(bar, "btnExtended2", tr("Hide Criteria"));
    // As with the full screen pair, one method without an argument serves both buttons.
    for (QToolButton *b : {btnExtended, btnExtended2}) {
        connect(b, &QToolButton::clicked, this, &TFReport::btnExtendedClick);
        column->addWidget(b);
    }

    auto *moves = new QVBoxLayout;
    pnlUpDown = panel(bar, "pnlUpDown", moves);
    const char *moveNames[] = {"btnUpFirst", "btnUp", "btnDown", "btnDownLast"};
    const QString moveCaptions[] = {tr("Top"), tr("Up"), tr("Down"), tr("Bottom")};
    // Tags 1 to 4 run from top to bottom in the same order as both arrays, so the three must be
    // changed together. No member holds these buttons; they can be found by object name.
    for (int tag = 1; tag <= 4; ++tag)
        moves->addWidget(button(pnlUpDown, moveNames[tag - 1], moveCaptions[tag - 1], tag));
    moves->addWidget(button(pnlUpDown, "btnFieldDef", tr("Field")));
    column->addWidget(pnlUpDown);

    auto *selections = new QVBoxLayout;
    pnlAllNone = panel(bar, "pnlAllNone", selections);
    const QList<QPair<const char *, QString>> selectionButtons = {{"btnSelectedAll", tr("All")},
                                                                  {"btnSelectedNone", tr("None")},
                                                                  {"btnSelectCrit", tr("Criteria")},
                                                                  {"btnEntry", tr("View")}};
    // Runs parallel to selectionButtons, so "View" gets 255. The numbers are listed because they
    // have a gap after 252 and cannot be counted up from the first. They equal the tags of the
    // Records menu.
    const int selectionTags[] = {250, 251, 252, 255};
    int next = 0;
    for (const auto &[name, caption] : selectionButtons) {
        QToolButton *b = button(pnlAllNone, name, caption, selectionTags[next++]);
        const int tag = b->property("tag").toInt();
        connect(b, &QToolButton::clicked, this, [this, tag] { MenuOptions(tag); });
        selections->addWidget(b);
    }
    column->addWidget(pnlAllNone);

    auto *saves = new QVBoxLayout;
    QWidget *pnlSave = panel(bar, "pnlSave", saves);
    btnDefault = button(pnlSave, "btnDefault", tr("Default"));
    btnSave = button(pnlSave, "btnSave", tr("Save"));
    connect(btnSave, &QToolButton::clicked, this, [this] { CheckSave(); });
    btnDefault->setToolTip(QStringLiteral("Restore Default"));
    btnDefault->setStatusTip(QStringLiteral("Restores Default settings for this report"));
    connect(btnDefault, &QToolButton::clicked, this, [this] { btnDefaultClick(); });
    saves->addWidget(btnDefault);
    saves->addWidget(btnSave);
    // The stretch pushes the Default and Save buttons to the bottom of the bar.
    column->addStretch(1);
    column->addWidget(pnlSave);
    return bar;
}

// The two grids and the formatting panel are stacked in one column under the tab bar, not held in
// a page widget. Showing the one that fits the tab is therefore left to other methods of the
// class.
QWidget *TFReport::buildBottomPanel()
{
    auto *column = new QVBoxLayout;
    pnlOptionsExtended = panel(this, "pnlOptionsExtended", column);
    auto *heading = new QHBoxLayout;
    tabExtended = new QTabBar(pnlOptionsExtended);
    tabExtended->setObjectName(QStringLiteral("tabExtended"));
    // The order fixes the tab indexes: 0 Criteria, 1 Selected, 2 Formatting.
    for (const char *caption : {"Criteria", "Selected", "Formatting"})
        tabExtended->addTab(QLatin1String(caption));
    // Connected only after the tabs are in. QTabBar makes the first added tab current and emits
    // currentChanged for it, which would otherwise run tabExtendedChange while the grids are still
    // null.
    connect(tabExtended, &QTabBar::currentChanged, this, [this] { tabExtendedChange(); });
    lblFieldType = new QLabel(pnlOptionsExtended);
    lblFieldType->setObjectName(QStringLiteral("lblFieldType"));
    lblFieldType->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    lblReportType = new QLabel(pnlOptionsExtended);
    lblReportType->setObjectName(QStringLiteral("lblReportType"));
    lblReportType->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    heading->addWidget(tabExtended);
    heading->addStretch(1);
    heading->addWidget(lblFieldType);
    heading->addWidget(lblReportType);
    column->addLayout(heading);

    ExtendedGrid2 = new Toolkit::DataGrid(pnlOptionsExtended);
    ExtendedGrid2->setObjectName(QStringLiteral("ExtendedGrid2"));
    ExtendedGrid1 = new Toolkit::DataGrid(pnlOptionsExtended);
    ExtendedGrid1->setObjectName(QStringLiteral("ExtendedGrid1"));
    // Only this grid allows several rows to be selected at once.
    ExtendedGrid1->setMultiSelect(true);
    {
        // The Selected grid's pop-up: its rows to files.
        auto *popExport = new QMenu(ExtendedGrid1);
        popExport->setObjectName(QStringLiteral("popExport"));
        QAction *exportGrid = popExport->addAction(QStringLiteral("Export Grid"));
        exportGrid->setProperty("tag", 231);
        // The number is written out here and again in the property above, so both have to change
        // together. It has no row in Commands; this pop-up is its only entry in these builders.
        connect(exportGrid, &QAction::triggered, this, [this] { MenuOptions(231); });
        // Policy and signal are set on the inner view, not on the grid around it, since the view
        // is the widget under the mouse. The position is again in viewport coordinates.
        ExtendedGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(ExtendedGrid1->view(), &QWidget::customContextMenuRequested, this, [this, popExport](const QPoint &at) {
            popExport->popup(ExtendedGrid1->view()->viewport()->mapToGlobal(at));
        });
    }
    // Belongs to the panel but to no layout, so it can lie over the other controls. Code that
    // shows it also has to give it a position.
    calMonth = new QCalendarWidget(pnlOptionsExtended);
    calMonth->setObjectName(QStringLiteral("calMonth"));
    calMonth->hide();
    // The equal stretch factors share the height among whichever of the three are visible; hidden
    // ones take no room.
    column->addWidget(ExtendedGrid2, 1);
    column->addWidget(ExtendedGrid1, 1);
    column->addWidget(buildFormatting(), 1);
    return pnlOptionsExtended;
}

// Lays four group boxes side by side, each with a form layout. The controls are created as
// children of pnlExtendedDef and move to their group box when a row takes them in.
QWidget *TFReport::buildFormatting()
{
    auto *row = new QHBoxLayout;
    pnlExtendedDef = panel(this, "pnlExtendedDef", row);
    // Appends each box to formattingPanels, so the order of the calls below is the order of that
    // list: heading, formats, printer, other. The form layout is returned for the caller to add
    // rows.
    const auto group = [this, row](const char *name, const QString &caption) {
        auto *box = new QGroupBox(caption, pnlExtendedDef);
        box->setObjectName(QLatin1String(name));
        box->setLayout(new QFormLayout);
        row->addWidget(box);
        formattingPanels << box;
        return static_cast<QFormLayout *>(box->layout());
    };
    const auto line = [this](const char *name) {
        auto *edit = new QLineEdit(pnlExtendedDef);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };

    QFormLayout *heading = group("pnlHeading", QStringLiteral("Heading Information"));
    repTitle = line("repTitle");
    heading->addRow(QStringLiteral("Report Title:"), repTitle);
    // The title can only stand at the top, so this box stops at index 3; the date, page and
    // company boxes also offer the bottom positions.
    repTitleAlign = alignBox(pnlExtendedDef, "repTitleAlign", true);
    heading->addRow(QString(), repTitleAlign);
    repDateFlag = threeState(pnlExtendedDef, "repDateFlag", QStringLiteral("Display Date?"));
    repDateText = line("repDateText");
    repDateAlign = alignBox(pnlExtendedDef, "repDateAlign", false);
    heading->addRow(repDateFlag);
    heading->addRow(QStringLiteral("Text:"), repDateText);
    // The empty label keeps the box in the field column, in line with the text above it.
    heading->addRow(QString(), repDateAlign);
    repPageFlag = threeState(pnlExtendedDef, "repPageFlag", QStringLiteral("Display Page?"));
    repPageText = line("repPageText");
    repPageAlign = alignBox(pnlExtendedDef, "repPageAlign", false);
    heading->addRow(repPageFlag);
    heading->addRow(QStringLiteral("Text:"), repPageText);
    heading->addRow(QString(), repPageAlign);
    repCompanyFlag = threeState(pnlExtendedDef, "repCompanyFlag", QStringLiteral("Display Company?"));
    repCompanyText = editableBox(pnlExtendedDef, "repCompanyText");
    repCompanyAlign = alignBox(pnlExtendedDef, "repCompanyAlign", false);
    heading->addRow(repCompanyFlag);
    heading->addRow(QStringLiteral("Which? "), repCompanyText);
    heading->addRow(QString(), repCompanyAlign);
    // The icon controls are created but hidden and given no form row. repIconFlag still goes into
    // formattingChecks below, so code walking that list meets a box the user cannot see. The
    // alignment box is in no list and can be reached only by its object name.
    repIconFlag = threeState(pnlExtendedDef, "repIconFlag", QString());
    QComboBox *iconAlign = alignBox(pnlExtendedDef, "repIconAlign", false);
    repIconFlag->hide();
    iconAlign->hide();

    QFormLayout *formats = group("pnlFormats", QStringLiteral("Formatting"));
    repMoneyFormat = editableBox(pnlExtendedDef, "repMoneyFormat");
    repNumberFormat = editableBox(pnlExtendedDef, "repNumberFormat");
    repFloatFormat = editableBox(pnlExtendedDef, "repFloatFormat");
    repDateFormat = editableBox(pnlExtendedDef, "repDateFormat");
    formats->addRow(tr("Money:"), repMoneyFormat);
    formats->addRow(tr("Number:"), repNumberFormat);
    formats->addRow(tr("Float:"), repFloatFormat);
    formats->addRow(tr("Date:"), repDateFormat);

    QFormLayout *printer = group("pnlPrinter", QStringLiteral("Printer Default"));
    repPrinterDefault = new QComboBox(pnlExtendedDef);
    repPrinterDefault->setObjectName(QStringLiteral("repPrinterDefault"));
    repPrinterPaper = new QComboBox(pnlExtendedDef);
    repPrinterPaper->setObjectName(QStringLiteral("repPrinterPaper"));
    // Default holds index 0, so further paper names should be appended after it.
    repPrinterPaper->addItem(QStringLiteral("Default"));
    repPrinterOrientation = new QComboBox(pnlExtendedDef);
    repPrinterOrientation->setObjectName(QStringLiteral("repPrinterOrientation"));
    // Indexes are 0 Default, 1 Portrait and 2 Landscape.
    repPrinterOrientation->addItems({QStringLiteral("Default"), QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    printer->addRow(tr("Printer:"), repPrinterDefault);
    printer->addRow(tr("Paper:"), repPrinterPaper);
    printer->addRow(tr("Orientation:"), repPrinterOrientation);

    QFormLayout *other = group("pnlOther", QStringLiteral("Other "));
    repAlternateRow = new QCheckBox(QStringLiteral("Alternate Row Colours?"), pnlExtendedDef);
    repAlternateRow->setObjectName(QStringLiteral("repAlternateRow"));
    repAlternateRow->setTristate(true);
    repRichTextAsImage = new QCheckBox(QStringLiteral("Rich Text as Image?"), pnlExtendedDef);
    repRichTextAsImage->setObjectName(QStringLiteral("repRichTextAsImage"));
    repRichTextAsImage->setTristate(true);
    other->addRow(repAlternateRow);
    other->addRow(repRichTextAsImage);

    // These lists let other code treat the controls as a group, so a new check box or combo box
    // has to be added here as well. The line edits repTitle, repDateText and repPageText are in
    // neither list and need handling by name.
    formattingChecks = {repDateFlag, repPageFlag, repCompanyFlag, repIconFlag, repAlternateRow, repRichTextAsImage};
    formattingCombos = {repTitleAlign,  repDateAlign,    repPageAlign,   repCompanyText,    repCompanyAlign,
                        repMoneyFormat, repNumberFormat, repFloatFormat, repDateFormat,     repPrinterDefault,
                        repPrinterPaper, repPrinterOrientation};
    return pnlExtendedDef;
}

// Makes menus and actions in one pass over Commands, creating a menu when its title first turns
// up.
void TFReport::buildMenus()
{
    QHash<QString, QMenu *> menus;
    for (const Command &command : Commands) {
        const QString title = QLatin1String(command.menu);
        // A reference into the hash: an unknown title inserts a null pointer, and the assignment
        // below stores the new menu in that slot. Later rows with the same title find it there.
        QMenu *&menu = menus[title];
        if (!menu) {
            menu = menuBar()->addMenu(title);
            // Works on a copy, because remove() changes its string in place. "&Reports" gives the
            // object name "mnuReports".
            menu->setObjectName(QStringLiteral("mnu") + QString(title).remove(QLatin1Char('&')));
        }
        QAction *action = menu->addAction(QLatin1String(command.caption));
        action->setObjectName(QLatin1String(command.name));
        action->setShortcut(QKeySequence(QLatin1String(command.shortcut)));
        action->setProperty("tag", command.tag);
        const int tag = command.tag;
        connect(action, &QAction::triggered, this, [this, tag] { MenuOptions(tag); });
        // The four page commands, first to last, start out hidden but still join the commands
        // list, which thus keeps the row order of the table.
        if (tag >= 201 && tag <= 204)
            action->setVisible(false);
        commands << action;
    }
}

} // namespace Reports
