/*
 * Runs the window of one record kind: a top line of buttons and counters, the kind's list on the
 * left and the kind form's page control on the right. The constructor builds the widgets, then
 * FormCreate opens the tables, arranges the sheets and moves the page control in, with
 * AppState::starting set so that page and row handlers stay quiet. Top buttons go to
 * NavigatorNavClick, the form's child-row buttons through a hidden navigator to
 * NavigatorSubNavClick; both call the hooks in RecordWindowRoutines and recount. The main record
 * is moved, added to or deleted only after transaction("End") has posted. FormCloseQuery gives the
 * page control and lists back before DeleteForm resets the shared state.
 */
#include "TFSub.h"

#include "KindFiles.h"
#include "RecordKeys.h"
#include "RecordWindowRoutines.h"

#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/SchemaCache.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "foundation/Rights.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/KindLists.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindForms.h"
#include "screens/record/KindFormSetUp.h"
#include "screens/record/processes/SubProcessMenus.h"
#include "shared/DataModule.h"
#include "shared/ShareState.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/FormHelpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The first widget of the name below parent, searched as QObject::findChild searches (each level's
// own children first), the subtree of skipped apart.
QWidget *widgetOutside(const QObject &parent, const QString &name, const QObject *skipped)
{
    const QObjectList &children = parent.children();
    for (QObject *child : children)
        if (child != skipped && child->isWidgetType() && child->objectName() == name)
            return static_cast<QWidget *>(child);
    // This pass goes depth first: a match deep under the first child is returned before a
    // shallower one under the second.
    for (QObject *child : children)
        if (child != skipped)
            if (QWidget *found = widgetOutside(*child, name, skipped))
                return found;
    return nullptr;
}

// Holds the window that instance() returns. The QPointer turns null by itself when the widget is
// destroyed, and a newer window simply takes the place of the older one.
QPointer<TFSub> &global()
{
    static QPointer<TFSub> window;
    return window;
}

// The top line's buttons: name, Tag, hint ("caption|help line").
struct TopButton
{
    const char *name;
    // Stored as the dynamic property "tag". It does not identify a button, since three of them
    // carry 5; the buttons are found by name.
    int tag;
    const char *text;
    const char *hint;
};
// Only the buttons left of the record counter are listed here; SpeedButton8 and SpeedButton9 are
// added by buildWindow after the counter label.
const TopButton TopButtons[] = {
    {"SpeedButton1", 1, "|<", "First|Jumps back to the first entry"},
    {"SpeedButton2", 2, "<", "Previous|Back to previous entry"},
    {"SpeedButton3", 3, ">", "Next|Forward to next entry"},
    {"SpeedButton4", 4, ">|", "Last|Jump to the last entry"},
    {"SpeedButton5", 5, "+", "Add|Add new entry to database"},
    {"SpeedButton6", 5, "x", "Refresh|Refreshes current screen details"},
    {"SpeedButton7", 5, "-", "Delete|Deletes current record"},
};

// The top-line button of each navigator button.
struct NavigatorButton
{
    Toolkit::RecordNavigator::Button button;
    int speedButton;
};
// Read in both directions: a click on the speed button becomes the navigator button, and the
// navigator button's enabled state is copied to the speed button. A number completes the name
// SpeedButtonN and must name a button that buildWindow makes, because the result of the lookup is
// used at once.
const NavigatorButton NavigatorButtons[] = {
    {Toolkit::RecordNavigator::First, 1},  {Toolkit::RecordNavigator::Prior, 2},
    {Toolkit::RecordNavigator::Next, 3},   {Toolkit::RecordNavigator::Last, 4},
    {Toolkit::RecordNavigator::Insert, 5}, {Toolkit::RecordNavigator::Delete, 7},
    {Toolkit::RecordNavigator::Cancel, 6},
};

// The kind form's sub-navigator buttons of a tab.
struct SubNavigatorButton
{
    const char *prefix;
    Toolkit::RecordNavigator::Button button;
};
// The tab number completes the name: on tab 3 the insert button is SubAdd3. A form that lacks one
// of these buttons is passed over in AssignSubNavButtons.
const SubNavigatorButton SubNavigatorButtons[] = {
    {"SubAdd", Toolkit::RecordNavigator::Insert},  {"SubFirst", Toolkit::RecordNavigator::First},
    {"SubPrevious", Toolkit::RecordNavigator::Prior}, {"SubNext", Toolkit::RecordNavigator::Next},
    {"SubLast", Toolkit::RecordNavigator::Last},   {"SubDelete", Toolkit::RecordNavigator::Delete},
};

QToolButton *topButton(QWidget *parent, const char *name, int tag, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("tag", tag);
    button->setText(text);
    // "Add|Add new entry to database" gives the tool tip "Add" and the status tip "Add new entry
    // to database". A hint without a bar, such as "Checklist", leaves the status tip empty.
    button->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    button->setStatusTip(hint.section(QLatin1Char('|'), 1));
    button->setAutoRaise(true);
    return button;
}

// Takes the exception as a pointer because the callers catch everything and have no typed
// exception at hand. The routine's name is shown with the prefix "SubForm.".
void report(const QString &routine, std::exception_ptr error)
{
    TovrinCommon::CallError(TovrinCommon::routineErrorText(QStringLiteral("SubForm.") + routine,
                                                           TovrinCommon::exceptionMessage(error)));
}

// An unposted new row that has no record number yet is added to the stored rows: 4 rows and one
// being inserted give 5. A null or closed data set counts 0, so callers need not check first.
int countOf(const Engine::DataSet *dataSet)
{
    if (!dataSet || !dataSet->isActive())
        return 0;
    int count = dataSet->recordCount();
    if (dataSet->state() == Engine::DataSetState::Insert && dataSet->recNo() <= 0)
        ++count;
    return count;
}

// The single test for the limited view: FormCreate uses it for the record filter, the e-mail
// button, the list and the display mode, AddDeleteOptions for the buttons and the list panel.
bool limitedUser()
{
    return ShareState::instance().UserViewWhich == 4;
}

// A table whose module runs the after-scroll rule ("AllAfterScroll", "AllSubAfterScroll") at
// each of its scrolls already.
bool runsOnScroll(const Engine::DataSet &table, const char *rule)
{
    // The semicolon at the end of both strings makes the rule's name match to its last letter, and
    // lets the last entry of the events text match too.
    const QString event = QStringLiteral("AfterScroll=") + QLatin1String(rule) + QLatin1Char(';');
    // The first module that declares the table decides. A table that no module declares counts as
    // not running the rule, so the caller runs it.
    for (const DataModule *module : DataModule::modules())
        if (const ComponentDecl *declaration = module->declarationOf(&table))
            return declaration->events && (QLatin1String(declaration->events) + QLatin1Char(';')).contains(event);
    return false;
}

} // namespace

TFSub::TFSub(int kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("FSub"));
    // Closing the window does not free it; the destructor runs when the owner deletes the object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(800, 600);
    setMinimumSize(493, 460);
    buildWindow();
    // Set before FormCreate, so that code called during the creation can already reach the window
    // through instance().
    global() = this;
    // The creation opens the kind's cursors, its lookups and code lists together: on the server
    // the catalogue is asked once for them all.
    const Engine::SchemaCache::Hold catalogueHeld;
    FormCreate();
}

TFSub::~TFSub()
{
    handBackListViews(); // the main window's lists outlive the panel
    // FormCloseQuery sets m_closed once the page control is back with its form and DeleteForm is
    // about to run, so a window closed that way is not taken down twice.
    if (!m_closed) {
        // A window that failed to open, or one closed without its query, leaves nothing open.
        if (m_form)
            m_form->revertPageControl();
        DeleteForm();
    }
    // A newer window may have registered itself meanwhile, and its entry must stay.
    if (global() == this)
        global() = nullptr;
}

// Null before the first window and after the registered one is destroyed. A window that is closed
// but not yet deleted is still returned.
TFSub *TFSub::instance()
{
    return global();
}

void TFSub::buildWindow()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTopLine"));
    auto *line = new QHBoxLayout(top);
    line->setContentsMargins(2, 2, 2, 2);
    line->setSpacing(1);
    for (const TopButton &button : TopButtons)
        line->addWidget(topButton(top, button.name, button.tag, QLatin1String(button.text), QLatin1String(button.hint)));
    m_recCount = new QLabel(QStringLiteral("No entries"), top);
    m_recCount->setObjectName(QStringLiteral("LRecCount"));
    m_recCount->setMinimumWidth(80);
    line->addSpacing(8);
    line->addWidget(m_recCount);
    line->addWidget(topButton(top, "SpeedButton8", 7, QStringLiteral("Attach"),
                              QStringLiteral("Attach Document|Attach Documents to current entry")));
    m_viewOnly = new QLabel(QStringLiteral("View Only"), top);
    m_viewOnly->setObjectName(QStringLiteral("lblViewOnly"));
    m_viewOnly->hide();
    line->addWidget(m_viewOnly);
    m_attachCount = new QLabel(QStringLiteral("(0)"), top);
    m_attachCount->setObjectName(QStringLiteral("lblAttach"));
    line->addWidget(m_attachCount);
    line->addWidget(topButton(top, "SpeedButton9", 1, QStringLiteral("Email"),
                              QStringLiteral("Email Alert|Setup or modify email alert for current entry")));
    line->addWidget(topButton(top, "btnChecklist", 1, QStringLiteral("Checklist"), QStringLiteral("Checklist")));
    line->addStretch();
    line->addWidget(topButton(top, "btnRefresh", 5, QStringLiteral("Refresh"),
                              QStringLiteral("Refresh|Obtains the latest changes available")));
    QToolButton *processes = topButton(top, "sbSubProcess", 0, QStringLiteral("Processes"), QStringLiteral("Processes"));
    m_popProcess = new QMenu(processes);
    m_popProcess->setObjectName(QStringLiteral("popProcess"));
    // Nine entries, a separator and nine more are made in advance and hidden, so their order in
    // the menu is fixed whichever of them are shown later.
    for (int n = 1; n <= 9; ++n)
        m_popProcess->addAction(QStringLiteral("mnuProcess%1").arg(n))->setVisible(false);
    QAction *separator = m_popProcess->addSeparator();
    separator->setObjectName(QStringLiteral("mnuProcessSeparator"));
    separator->setVisible(false);
    for (int n = 1; n <= 9; ++n)
        m_popProcess->addAction(QStringLiteral("mnuSubProcess%1").arg(n))->setVisible(false);
    processes->setMenu(m_popProcess);
    wireProcessMenu();
    processes->setPopupMode(QToolButton::InstantPopup);
    processes->hide(); // until the kind's process menu fills it
    line->addWidget(processes);
    column->addWidget(top);

    m_navigator = new Toolkit::RecordNavigator(this);
    m_navigator->setObjectName(QStringLiteral("Navigator"));
    // Both navigators stay hidden: they follow a data source and report button states and presses,
    // while this window's handlers carry out the moves and edits themselves. That is why their own
    // action is suppressed.
    m_navigator->setSuppressAction(true);
    m_navigator->hide();
    m_navigatorSub = new Toolkit::RecordNavigator(this);
    m_navigatorSub->setObjectName(QStringLiteral("NavigatorSub"));
    m_navigatorSub->setSuppressAction(true);
    m_navigatorSub->hide();
    // The visible buttons call NavigatorNavClick directly and do not press m_navigator, which here
    // supplies the data source and the enabled states.
    for (const NavigatorButton &mapped : NavigatorButtons) {
        const auto which = mapped.button;
        connect(speedButton(mapped.speedButton), &QToolButton::clicked, this, [this, which] { NavigatorNavClick(which); });
    }
    connect(m_navigator, &Toolkit::RecordNavigator::buttonsUpdated, this, &TFSub::NavigatorBtnEnable);
    connect(m_navigatorSub, &Toolkit::RecordNavigator::clicked, this, &TFSub::NavigatorSubNavClick);
    wireTopButtons();

    auto *body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("splBody"));
    m_panelA = new QWidget(body);
    m_panelA->setObjectName(QStringLiteral("PanelA"));
    m_panelA->setStatusTip(QStringLiteral("Entries List"));
    auto *listColumn = new QVBoxLayout(m_panelA);
    listColumn->setContentsMargins(0, 0, 0, 0);
    buildListPanel();
    m_panelControl = new QWidget(body);
    m_panelControl->setObjectName(QStringLiteral("PanelControl"));
    auto *controlStack = new QGridLayout(m_panelControl);
    controlStack->setContentsMargins(0, 0, 0, 0);
    m_noEntries = new QLabel(QStringLiteral("NO ENTRIES"), m_panelControl);
    m_noEntries->setObjectName(QStringLiteral("PanelControlCaption"));
    m_noEntries->setAlignment(Qt::AlignCenter);
    // The caption shares cell 0,0 with the page control that FormCreate adds later. It shows when
    // UpdateCounter hides the page control at a count of 0.
    controlStack->addWidget(m_noEntries, 0, 0);
    body->addWidget(m_panelA);
    body->addWidget(m_panelControl);
    body->setSizes({310, 490});
    // The start widths 310 and 490 fill the 800 of the constructor; width gained later goes to the
    // form side, the list keeps its own.
    body->setStretchFactor(1, 1);
    column->addWidget(body, 1);
}

// Valid for 1 to 9 once buildWindow has run; other numbers give null, and most callers use the
// result unchecked.
QToolButton *TFSub::speedButton(int number) const
{
    return findChild<QToolButton *>(QStringLiteral("SpeedButton%1").arg(number));
}

// The window's own widgets come first, so they win over a control of the same name in the kind
// form. Null means that neither has it.
QWidget *TFSub::component(const QString &name) const
{
    // The kind form's page control, moved in, holds hundreds of controls: the search of the
    // window's own passes it by, and the form's index of its controls answers for it.
    if (QWidget *own = widgetOutside(*this, name, m_form ? m_form->PageControl1() : nullptr))
        return own;
    return m_form ? m_form->control(name) : nullptr;
}

// Opens the kind in numbered steps that build on each other. An error in any of them is reported
// and sets m_creationFailed; the object stays alive for its owner, but the page set-up at the end
// and the saving in FormDeactivate are then left out.
void TFSub::FormCreate()
{
    AppState &app = AppState::instance();
    ScreenState &screen = ScreenState::instance();
    // While this is set, PageControl1Change and DBSubGridChangeNode return at once, so tab changes
    // during the set-up do not act on half-opened tables. It is cleared after the try block, on
    // failure too.
    app.starting = true;
    try {
        // 1-2: flags, caption and the kind form's page control.
        app.recordWindowMayClose = true;
        m_displayMode = ListAndForm;
        setProperty("tag", m_kind);
        if (m_kind >= 0 && m_kind <= TovrinCommon::NumberOfScreens)
            setWindowTitle(TovrinCommon::FormInfo[size_t(m_kind)].Name);
        // The two form calls below take no kind as argument, so the current kind has to be in
        // place before them.
        app.currentRecordKind = m_kind;
        Custom::CreateCurrentForm();
        m_form = Custom::GetCurrentForm();
        if (!m_form)
            throw std::runtime_error("the record kind has no form");
        m_pageControl = m_form->PageControl1();
        screen.CurrentKindForm = m_form;
        screen.CurrentPageControl = m_pageControl;
        // 3: the kind's tables and files.
        if (TCustomTables *custom = TCustomTables::instance())
            custom->OpenTables(QStringLiteral("Screen"), m_kind);
        Custom::AssignCurrentFiles(m_kind);
        m_navigator->setDataSource(RecordForms::formSource(Custom::kindFiles(m_kind).dataSource));
        // 4: the slot's lists follow no table while the window is built.
        detachListViews();
        // 5-6: the sheets by the catalogue and the rights; the page control moves in.
        setUpSheets();
        static_cast<QGridLayout *>(m_panelControl->layout())->addWidget(m_pageControl, 0, 0);
        connect(m_pageControl, &QTabWidget::currentChanged, this, &TFSub::PageControl1Change, Qt::UniqueConnection);
        // 7: counted open; the first visible sheet in front.
        ++app.openRecordWindows;
        // Remembers that this window raised the counter. If the creation fails before this point,
        // DeleteForm must not lower it.
        m_counted = true;
        if (m_kind >= 0 && m_kind <= TovrinCommon::NumberOfScreens)
            TovrinCommon::FormInfo[size_t(m_kind)].Open = true;
        itemMenuEnabled(true);
        // 8: the kind form's set-up, of the pages made so far and of each page made later.
        connect(m_form, &TKindForm::pageBuilt, this, [this](int tab) {
            // A page built after the close no longer belongs to this window, whose page control
            // has been given back.
            if (!m_closed) {
                Custom::SetUpBuiltPage(tab, *this);
                // The labels of this page did not exist when step 9 ran, so the aliases are
                // assigned again.
                Toolkit::assignFieldAliases(m_pageControl, Toolkit::installedFieldDictionary());
            }
        });
        // These calls treat the pages that exist now. The connection above is made first, so a
        // page built during them is not missed.
        Custom::AddFormExtra1(m_kind, *this);
        Custom::ApplyFormRights(m_kind, *this);
        Custom::AllowChanges(m_kind, *this);
        // 9: the labels take the user's field aliases.
        Toolkit::assignFieldAliases(m_pageControl, Toolkit::installedFieldDictionary());
        // 10: a limited user sees his own record only.
        if (limitedUser())
            Custom::OwnStaffFilter(m_kind);
        // 11-12: e-mail and checklist buttons.
        speedButton(9)->setVisible(RecordWindowRoutines::instance().emailShown() && !limitedUser());
        component(QStringLiteral("btnChecklist"))
            ->setVisible(RecordWindowRoutines::instance().questionsExist(RecordKeys::mainKeyKind(m_kind), 1));
        // 10, 13: the slot's list with its stored filter in the list panel.
        if (!limitedUser())
            placeListView();
        // 13: back to the record shown when the kind's window last closed.
        const int slot = screen.CurrentKindSlot;
        Engine::DataSet *main = screen.CurrentMainTable;
        if (main && main->isActive() && slot >= 1 && slot <= ScreenState::Slots) {
            // Slots count from 1 and the array from 0: slot 3 reads element 2. The values -1 and 0
            // mean that there is no record to return to; FormCloseQuery stores 0 when mainCode()
            // finds none.
            const qint64 last = screen.LastRecordCode[size_t(slot - 1)];
            if (last != -1 && last != 0)
                main->locate(QStringLiteral("Code"), last);
        }
        // 14: the lookup columns; the first shown sheet in front.
        Custom::DisplayColumns(m_kind, *m_form);
        for (int i = 0; i < m_pageControl->count(); ++i)
            if (m_pageControl->isTabVisible(i)) {
                // A change signal sent here is dropped because starting is still set, which is why
                // PageControl1Change is called by hand near the end.
                m_pageControl->setCurrentIndex(i);
                break;
            }
    } catch (...) {
        report(QStringLiteral("FormCreate"), std::current_exception());
        m_creationFailed = true;
    }
    // 15: in every case.
    app.starting = false;
    // Reached after a failed creation as well, hence the checks for a missing or closed table. The
    // try of its own keeps a second error from leaving the constructor.
    try {
        Engine::DataSet *main = m_navigator->dataSource() ? m_navigator->dataSource()->dataSet() : nullptr;
        if (main && main->isActive() && !main->isEmpty()) {
            // The record was read while the calculated fields waited for the window: read again.
            main->gotoBookmark(main->bookmark());
            // A table whose module has the rule on its AfterScroll event gets it from the re-read
            // above; the others need the call here. Without the test the rule would run twice.
            if (RecordWindowRoutines::instance().AllAfterScroll && !runsOnScroll(*main, "AllAfterScroll"))
                RecordWindowRoutines::instance().AllAfterScroll(main);
        }
    } catch (...) {
        report(QStringLiteral("FormCreate"), std::current_exception());
    }
    UpdateCounter(0);
    // The page in front gets its child list, sub-navigator and counter.
    if (!m_creationFailed)
        PageControl1Change();
    if (!m_creationFailed && limitedUser()) {
        // A limited user works in form-only mode.
        FormMode();
        // The mode cycles from list and form to list only to form only, so two steps are needed;
        // one alone would leave the form hidden.
        FormMode();
    }
}

// Gives each sheet its caption, tag and visibility from the catalogue. Sheets are hidden and not
// removed, so a tab's index stays the same whatever the user may see.
void TFSub::setUpSheets()
{
    m_pageControl->setTabBarAutoHide(false);
    QFont font = m_pageControl->font();
    font.setPointSize(8);
    m_pageControl->setFont(font);
    for (int n = m_pageControl->count() - 1; n >= 0; --n) {
        QWidget *sheet = m_pageControl->widget(n);
        // The index runs from 0, the catalogue's tabs and the tags from 1: the sheet at index 0 is
        // tab 1.
        const TTabs &tab = TovrinCommon::tabOf(m_kind, n + 1);
        const QString caption = tab.Caption.trimmed();
        if (caption.isEmpty()) {
            m_pageControl->setTabVisible(n, false);
            // Tag 0 is also what activePageTag() gives when there is no page, so a sheet without a
            // caption counts as none.
            sheet->setProperty("tag", 0);
            continue;
        }
        sheet->setProperty("tag", n + 1);
        m_pageControl->setTabText(n, caption);
        // The right's number comes from the kind and the sheet index: for kind 3 the first sheet
        // asks 3 * 10 + 0 + 20 = 50 and the tenth 59. The next number, 60, is the first sheet of
        // kind 4, so a kind has room for ten sheets.
        const bool shown = tab.Visible && Rights::user(m_kind * 10 + n + 20);
        m_pageControl->setTabVisible(n, shown);
    }
}

// Gives the sheet number from 1 that setUpSheets stored, not the tab index, and 0 without a page.
int TFSub::activePageTag() const
{
    QWidget *page = m_pageControl ? m_pageControl->currentWidget() : nullptr;
    return page ? page->property("tag").toInt() : 0;
}

// The answer 0 stands for no record: no main table, a closed one, or one without a Code field.
qint64 TFSub::mainCode() const
{
    const Engine::DataSet *main = ScreenState::instance().CurrentMainTable;
    const Engine::Field *code = main && main->isActive() ? main->findField(QStringLiteral("Code")) : nullptr;
    return code ? code->asInteger() : 0;
}

// Steps through three modes in a fixed cycle. Callers that want a certain mode have to know the
// present one and call as often as needed.
void TFSub::FormMode()
{
    switch (m_displayMode) {
    case ListAndForm:
        m_displayMode = ListOnly;
        m_panelControl->hide();
        break;
    case ListOnly:
        m_displayMode = FormOnly;
        m_panelControl->show();
        // Taken before the window shrinks, so that the return to list and form can restore it.
        m_savedSize = size();
        m_panelA->hide();
        resize(487, 460);
        break;
    default:
        m_displayMode = ListAndForm;
        m_panelControl->show();
        m_panelA->show();
        // The size is valid only once form-only mode has been entered.
        if (m_savedSize.isValid())
            resize(m_savedSize);
        break;
    }
}

// Staggers the windows by the number open: with n = 1 the left edge is 2 and the width is reduced
// by 20, with n = 3 they are 42 and 60. The right edge stays at width - 18 each time. Inside an
// MDI area the frame is moved, not this widget.
void TFSub::Position(int height, int width)
{
    const int n = AppState::instance().openRecordWindows;
    QWidget *frame = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
    frame->setGeometry(n * 20 - 18, 2, width - n * 20, height - 35);
}

// Mode 1 counts the rows of the list panel's grid, any other mode those of the navigator's table.
// A missing grid or data source counts 0 and so hides the page control too.
void TFSub::UpdateCounter(int mode)
{
    try {
        int count = 0;
        if (mode == 1) {
            const int slot = ScreenState::instance().CurrentKindSlot;
            Q_UNUSED(slot)
            auto *grid = m_panelA->findChild<Toolkit::DataGrid *>();
            count = grid && grid->dataSource() ? countOf(grid->dataSource()->dataSet()) : 0;
        } else {
            count = countOf(m_navigator->dataSource() ? m_navigator->dataSource()->dataSet() : nullptr);
        }
        m_recCount->setText(RecordKeys::counterText(count));
        // At 0 the page control gives way to the NO ENTRIES caption. Because countOf includes an
        // unposted new row, the first entry of an empty kind can still be typed.
        if (m_pageControl)
            m_pageControl->setVisible(count > 0);
    } catch (...) {
        // The counter is a display; a failure leaves the last text.
    }
}

void TFSub::UpdateSubCounter(int tab, Toolkit::RecordNavigator *subNavigator, int mode)
{
    if (!subNavigator || !subNavigator->dataSource() || !m_form)
        return;
    TovrinCommon::Guarded(QStringLiteral("SubForm.UpdateSubCounter"), [&] {
        Engine::DataSet *child = subNavigator->dataSource()->dataSet();
        int count = countOf(child);
        // Mode 1 counts what the current child grid shows; without such a grid the child table's
        // own count stands.
        if (mode == 1) {
            auto *grid = qobject_cast<Toolkit::DataGrid *>(ScreenState::instance().CurrentChildGrid);
            count = grid && grid->dataSource() ? countOf(grid->dataSource()->dataSet()) : count;
        }
        // On tab 2 the names become SubLabel2, SubAttach2 and SubChecklist2. A form that lacks one
        // of them is passed over.
        const QString number = QString::number(tab);
        if (auto *label = m_form->controlAs<QLabel>(QStringLiteral("SubLabel") + number))
            label->setText(RecordKeys::counterText(count));
        for (const char *button : {"SubAttach", "SubChecklist"})
            if (QWidget *widget = m_form->control(QLatin1String(button) + number))
                widget->setEnabled(count > 0);
        Custom::PanelEnable(tab, count, child);
        enableDeleteChild(count > 0);
    });
}

// Runs whenever the hidden navigator has updated its buttons, and copies their states to the top
// line.
void TFSub::NavigatorBtnEnable()
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.NavigatorBtnEnable"), [this] {
        for (const NavigatorButton &mapped : NavigatorButtons)
            if (QToolButton *own = m_navigator->button(mapped.button))
                speedButton(mapped.speedButton)->setEnabled(own->isEnabled());
        // Attach and Checklist have no navigator button of their own and take the state of First.
        const bool first = m_navigator->button(Toolkit::RecordNavigator::First)->isEnabled();
        speedButton(8)->setEnabled(first);
        if (QWidget *checklist = component(QStringLiteral("btnChecklist")))
            checklist->setEnabled(first);
        // Records of the tree-shaped kinds are deleted from their tree list only.
        const ScreenState &screen = ScreenState::instance();
        const int slot = screen.CurrentKindSlot;
        // Has to follow the copying loop, which would enable Delete again. The range check comes
        // first because slot 0, set when no record window is open, would read index -1.
        if (slot >= 1 && slot <= ScreenState::Slots && KindLists::slotHasTree(slot)
            && screen.ListViewMode[size_t(slot - 1)] != ScreenState::TreeView)
            speedButton(7)->setEnabled(false);
    });
}

void TFSub::NavigatorNavClick(Toolkit::RecordNavigator::Button button)
{
    using Nav = Toolkit::RecordNavigator;
    // A return inside this lambda ends the whole click, the recount included, so a refused post
    // leaves the record and the display as they were.
    TovrinCommon::Guarded(QStringLiteral("SubForm.NavigatorNavClick"), [&] {
        Engine::DataSet *main = m_navigator->dataSource() ? m_navigator->dataSource()->dataSet() : nullptr;
        RecordWindowRoutines &routines = RecordWindowRoutines::instance();
        switch (button) {
        case Nav::Insert:
            // The form is hidden in list-only mode; one step of FormMode leads to form only, where
            // the new entry can be typed.
            if (m_displayMode == ListOnly)
                FormMode();
            StartNewEntry();
            break;
        case Nav::Delete:
            if (!routines.transaction(QStringLiteral("End")).posted)
                return;
            if (main && routines.DeleteRecord)
                routines.DeleteRecord(*main);
            // Called whether or not the table's module has run the rule already, so the rule must
            // bear running twice for one record.
            if (main && routines.AllAfterScroll)
                routines.AllAfterScroll(main);
            break;
        case Nav::Cancel:
            routines.transaction(QStringLiteral("Cancel"));
            break;
        default:
            // Pending edits of the record being left must post first; a failure keeps it.
            if (!main || !main->isActive())
                return;
            if (!routines.transaction(QStringLiteral("End")).posted)
                return;
            moveMain(*main, button);
            break;
        }
        UpdateCounter(0);
    });
}

// Expects an open table with nothing left to post; NavigatorNavClick sees to both. Any button
// other than First, Prior and Next leads to the last record.
void TFSub::moveMain(Engine::DataSet &main, Toolkit::RecordNavigator::Button button)
{
    using Nav = Toolkit::RecordNavigator;
    // A move reads the record and runs its after-scroll rules: "Wait" shows, and goes in every case.
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Wait"), true);
    const auto finish = qScopeGuard(
        [] { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true); });
    if (button == Nav::First)
        main.first();
    else if (button == Nav::Prior)
        main.prior();
    else if (button == Nav::Next)
        main.next();
    else
        main.last();
}

void TFSub::StartNewEntry()
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.StartNewEntry"), [this] {
        RecordWindowRoutines &routines = RecordWindowRoutines::instance();
        if (!routines.transaction(QStringLiteral("End")).posted)
            return;
        Engine::DataSet *main = m_navigator->dataSource() ? m_navigator->dataSource()->dataSet() : nullptr;
        // The flag that holds back the closing of the window holds back a new entry as well.
        if (AppState::instance().recordWindowMayClose && main && routines.NewRecord)
            routines.NewRecord(*main);
        // In an empty kind the unposted row takes the count from 0 to 1, which brings the page
        // control back.
        UpdateCounter(0);
    });
}

void TFSub::AssignSubNavButtons(int tab, Toolkit::RecordNavigator *subNavigator)
{
    if (!m_form || !subNavigator)
        return;
    // The previous connections are cut first. Otherwise each return to a page would connect its
    // buttons once more, and one click on SubAdd would insert twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_subButtons))
        disconnect(connection);
    m_subButtons.clear();
    const QString number = QString::number(tab);
    for (const SubNavigatorButton &mapped : SubNavigatorButtons) {
        auto *button = m_form->controlAs<QToolButton>(QLatin1String(mapped.prefix) + number);
        if (!button)
            continue;
        const auto which = mapped.button;
        // The press comes back as the navigator's clicked signal and so reaches
        // NavigatorSubNavClick.
        m_subButtons << connect(button, &QToolButton::clicked, subNavigator, [subNavigator, which] {
            subNavigator->press(which);
        });
        m_subButtons << connect(subNavigator, &Toolkit::RecordNavigator::buttonsUpdated, button,
                                [button, subNavigator, which] {
                                    if (QToolButton *own = subNavigator->button(which))
                                        button->setEnabled(own->isEnabled());
                                });
    }
    // The connections above report later changes only; this update gives the buttons just joined
    // their present state.
    subNavigator->updateButtons();
    // isHidden() asks for the button's own state; isVisible() would also be false while the page
    // or the window is not on screen.
    if (auto *subDelete = m_form->control(QStringLiteral("SubDelete") + number))
        showChildItems(!subDelete->isHidden());
}

void TFSub::NavigatorSubNavClick(Toolkit::RecordNavigator::Button button)
{
    using Nav = Toolkit::RecordNavigator;
    TovrinCommon::Guarded(QStringLiteral("SubForm.NavigatorSubNavClick"), [&] {
        Engine::DataSet *child = m_navigatorSub->dataSource() ? m_navigatorSub->dataSource()->dataSet() : nullptr;
        RecordWindowRoutines &routines = RecordWindowRoutines::instance();
        auto *grid = qobject_cast<Toolkit::DataGrid *>(ScreenState::instance().CurrentChildGrid);
        switch (button) {
        case Nav::First: case Nav::Prior: case Nav::Next: case Nav::Last:
            // The grid moves first if there is one, and the child table is the fallback. The cast
            // needs First, Prior, Next and Last to have the same numbers in Where as in the
            // navigator's enum.
            if (grid)
                grid->gotoRow(Toolkit::DataGrid::Where(int(button)));
            else if (child && child->isActive()) {
                if (button == Nav::First) child->first();
                else if (button == Nav::Prior) child->prior();
                else if (button == Nav::Next) child->next();
                else child->last();
            }
            break;
        case Nav::Insert:
            // The hook gets the main record's code, 0 if there is none, and the sheet number, so
            // it can tie the new row to its parent and tab.
            if (child && routines.NewSubRecord)
                routines.NewSubRecord(*child, mainCode(), activePageTag());
            break;
        case Nav::Delete:
            if (child && routines.DeleteSubRecord)
                routines.DeleteSubRecord(*child);
            break;
        default:
            break;
        }
        UpdateSubCounter(activePageTag(), m_navigatorSub, 0);
    });
}

// A limited user loses the move buttons, the counter and the list whatever mayChange says; for
// others mayChange decides only about Add and Delete.
void TFSub::AddDeleteOptions(bool mayChange)
{
    const bool limited = limitedUser();
    for (int n : {1, 2, 3, 4})
        speedButton(n)->setVisible(!limited);
    for (int n : {5, 7})
        speedButton(n)->setVisible(mayChange && !limited);
    speedButton(6)->hide();
    m_recCount->setVisible(!limited);
    m_panelA->setVisible(!limited);
}

void TFSub::DisplayAttachNbr()
{
    if (Engine::DataSet *attachments = RecordForms::formDataSet(QStringLiteral("TcomAttachment"))) {
        if (!attachments->isActive())
            return;
        TovrinCommon::Guarded(QStringLiteral("SubForm.DisplayAttachNbr"), [&] {
            const QString key = RecordKeys::mainAttachKey(m_kind, mainCode());
            // The filter stays on the attachment table afterwards. DisplayAttachSubNbr sets the
            // same filter for a child row, so the table shows the attachments of whichever was
            // counted last.
            attachments->setFilter(QStringLiteral("AttachCode = '%1'").arg(key));
            attachments->setFiltered(true);
            m_attachCount->setText(QStringLiteral("(%1)").arg(attachments->recordCount()));
        });
    }
}

// Counts the attachments of the current child row into the tab's label, lblSubAttach2 on tab 2. It
// runs at each row change, so an error is dropped and not shown.
void TFSub::DisplayAttachSubNbr(int tab)
{
    try {
        auto *label = m_form ? m_form->controlAs<QLabel>(QStringLiteral("lblSubAttach") + QString::number(tab)) : nullptr;
        Engine::DataSet *child = m_navigatorSub->dataSource() ? m_navigatorSub->dataSource()->dataSet() : nullptr;
        Engine::DataSet *attachments = RecordForms::formDataSet(QStringLiteral("TcomAttachment"));
        if (!label || !child || !child->isActive() || !attachments || !attachments->isActive())
            return;
        // The tab is part of the key, as rows of different child tables can have the same Code.
        const QString key = RecordKeys::childAttachKey(m_kind, child->fieldByName(QStringLiteral("Code"))->asInteger(), tab);
        attachments->setFilter(QStringLiteral("AttachCode = '%1'").arg(key));
        attachments->setFiltered(true);
        label->setText(QStringLiteral("(%1)").arg(attachments->recordCount()));
    } catch (...) {
        // A display only.
    }
}

void TFSub::PageControl1Change()
{
    if (AppState::instance().starting)
        return;
    TovrinCommon::Guarded(QStringLiteral("SubForm.PageControl1Change"), [this] {
        // Runs before CurrentChildGrid is read, so that the grid connected below is the one it
        // leaves current.
        Custom::TabSheetChange(*this);
        // The front page's child grid reports its row changes.
        disconnect(m_childScroll);
        auto *grid = qobject_cast<Toolkit::DataGrid *>(ScreenState::instance().CurrentChildGrid);
        QWidget *page = m_pageControl ? m_pageControl->currentWidget() : nullptr;
        // A grid that is not on the front page is left unconnected; otherwise a page without a
        // grid would answer to the rows of another.
        if (grid && grid->dataSource() && page && page->isAncestorOf(grid))
            m_childScroll = connect(grid->dataSource(), &Toolkit::DataSource::scrolled, this, &TFSub::DBSubGridChangeNode);
        Custom::SubProcessMenus();
    });
}

void TFSub::DBSubGridChangeNode()
{
    if (AppState::instance().starting)
        return;
    TovrinCommon::Guarded(QStringLiteral("SubForm.DBSubGridChangeNode"), [this] {
        auto *grid = qobject_cast<Toolkit::DataGrid *>(ScreenState::instance().CurrentChildGrid);
        Engine::DataSet *child = grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
        const auto &afterScroll = RecordWindowRoutines::instance().AllSubAfterScroll;
        // As with the main table, the rule is left to the module if it runs at the table's own
        // scrolls.
        if (child && child->isActive() && afterScroll && !runsOnScroll(*child, "AllSubAfterScroll"))
            afterScroll(*child);
        DisplayAttachSubNbr(activePageTag());
        Custom::StaffSubProcessCaptions();
    });
}

void TFSub::watchActivation(QMdiArea &area, QMdiSubWindow *frame)
{
    m_frame = frame;
    // Read once here, because no signal comes for a window that is already active.
    m_active = area.activeSubWindow() == frame;
    connect(&area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *active) {
        // Only the step from active to inactive saves; the signal also comes when two other
        // windows change places. A null window, sent when none is active, counts as leaving this
        // one.
        const bool wasActive = m_active;
        m_active = active && active == m_frame;
        if (wasActive && !m_active)
            FormDeactivate();
    });
}

void TFSub::FormDeactivate()
{
    // A closed window has been saved already, and one whose creation failed may have no usable
    // tables.
    if (m_closed || m_creationFailed)
        return;
    TovrinCommon::Guarded(QStringLiteral("SubForm.FormDeactivate"), [] { RecordWindowRoutines::instance().saveRecord(); });
}

// Returns true only when the record is posted and the window has let go of its form; with false it
// stays open and usable. The checks that can refuse come before the steps that take the window
// apart.
bool TFSub::FormCloseQuery()
{
    AppState &app = AppState::instance();
    ScreenState &screen = ScreenState::instance();
    if (screen.CurrentKindSlot == 0 && !m_form)
        return true;
    if (!app.recordWindowMayClose)
        return false;
    if (!RecordWindowRoutines::instance().saveRecord())
        return false;
    bool mayClose = false;
    TovrinCommon::Guarded(QStringLiteral("SubForm.FormCloseQuery"), [&] {
        const int slot = screen.CurrentKindSlot;
        // Has to be read while the main table is open, since mainCode() gives 0 for a closed one.
        if (slot >= 1 && slot <= ScreenState::Slots)
            screen.LastRecordCode[size_t(slot - 1)] = mainCode();
        // The focused control's own exit checks run before the date order is asked.
        if (QWidget *focused = focusWidget())
            focused->clearFocus();
        if (!app.dateValidationPassed) {
            TovrinCommon::CallErrorLast();
            return;
        }
        QWidget *focus = focusWidget();
        try {
            Custom::TabSheetChanging(*this);
            if (!RecordWindowRoutines::instance().transaction(QStringLiteral("End")).posted)
                return; // the record stays in edit, the window open
            // The page control is a child of this window's panel for now, and Qt deletes children
            // with their parent. Given back, it survives the window together with its kind form.
            Custom::RevertParent(m_pageControl);
            handBackListViews();
            screen.CurrentWorkTable = nullptr;
            mayClose = true;
        } catch (...) {
            if (focus)
                focus->setFocus();
            // Passed on so that Guarded reports it; mayClose is still false, and the window stays
            // open.
            throw;
        }
    });
    if (!mayClose)
        return false;
    // Set before DeleteForm, so that neither the destructor nor closeEvent goes through the close
    // again.
    m_closed = true;
    DeleteForm();
    return true;
}

void TFSub::DeleteForm()
{
    AppState &app = AppState::instance();
    ScreenState &screen = ScreenState::instance();
    if (m_counted)
        --app.openRecordWindows;
    m_counted = false;
    if (m_kind >= 0 && m_kind <= TovrinCommon::NumberOfScreens)
        TovrinCommon::FormInfo[size_t(m_kind)].Open = false;
    // Clears the flags of all kinds, not only of this one.
    app.kindTablesOpened.fill(false);
    // The shared state is reset only when the last window goes, as another open window still
    // relies on it. The test also covers a window that failed before it was counted but had
    // already set the current kind and form.
    if (app.openRecordWindows <= 0) {
        app.openRecordWindows = 0;
        app.currentRecordKind = 0;
        screen.CurrentKindSlot = 0;
        screen.CurrentKindForm = nullptr;
        screen.CurrentPageControl = nullptr;
        itemMenuEnabled(false);
        if (TFMain *main = TFMain::instance())
            if (QAction *formDisplay = main->item(QStringLiteral("IconFormDisplay")))
                formDisplay->setEnabled(false);
        showChildItems(false);
    }
}

void TFSub::closeEvent(QCloseEvent *event)
{
    // A window already closed through FormCloseQuery is not asked again, as its page control and
    // lists are gone.
    if (m_closed || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
