/*
 * Runs the security screen, in which the rights, group, view scope and areas of user and group
 * entries are edited. Scrolling the users table drives it: BeforeScroll saves the entry being left
 * and AfterScroll loads the next one into EditedRights and the controls. Marks on the general,
 * screen and list pages reach EditedRights when copyPageMarks runs, whereas tab and option-page
 * marks are written there as they change. Two flags keep this from feeding back on itself:
 * SecurityFormBusy silences the scroll hooks while code moves or changes rows, and m_loading
 * silences control handlers while values are being shown. Menu commands go through runCommand, and
 * closeScreen saves the last entry and detaches the hooks.
 */
#include "TFSecurity.h"

#include "TFChooseEntries.h"

#include "admin/users/TFUser.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/GroupForm.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/WebLoginServices.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Admin {

using SecurityRules::ViewBox;

namespace {

// Stands for "no group" both as a ParentCode value and as the first item of lcGroup, which is why
// index 0 serves as the fallback there.
const QString NoGroup = SecurityRules::NoGroup;

// Builds the name of a column kept per product by putting the product code in front: a ProductCode
// of "XY" and the suffix "LastAccess" give "XYLastAccess".
QString productColumn(const char *suffix)
{
    return ShareState::instance().ProductCode + QLatin1String(suffix);
}

// The code of the person using the program, compared with the shown entry to decide what may be
// saved, enabled or deleted.
QString userCode()
{
    return AppState::instance().userCode;
}

struct ViewBoxInfo
{
    ViewBox box;
    const char *name;
    // Qt reads a single ampersand in a caption as a shortcut marker, so a visible one is written
    // twice.
    const char *caption;
};
// The view-scope boxes in the order shown.
const ViewBoxInfo viewBoxes[] = {
    {ViewBox::All, "cbViewAll", "Able to view all entries?"},
    {ViewBox::Own, "cbViewOwn", "Able to view own details?"},
    {ViewBox::Subordinates, "cbViewSubordinates", "Able to view sub-ordinate details?"},
    {ViewBox::SecurityLevel, "cbViewLevel", "View Security Level  "},
    {ViewBox::Locations, "cbViewLocations", "View Location && Below"},
};

struct ListPage
{
    int page;
    Rights::Page rights;
    // The marks of a list occupy consecutive positions from here, in caption order, so item i
    // belongs to first + i. Inserting a caption without a matching position would shift the marks
    // after it.
    int first; // the position of the list's first mark
};
// The pages whose one list is copied into the rights when the page is left.
const ListPage listPages[] = {
    {TFSecurity::Reports, Rights::Page::Reports, Rights::ReportGeneral},
    {TFSecurity::Processes, Rights::Page::Processes, Rights::ProcessAddUnlinkedPayrollEmployees},
    {TFSecurity::Options, Rights::Page::OptionGroups, Rights::OptionGroupApplication},
    {TFSecurity::Tools, Rights::Page::Tools, Rights::ToolGeneralCodes},
};

Qt::CheckState checkState(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

// Gives an empty list for a null or closed data set and for one without a Code field, so callers
// can pass a cursor without checking it.
QStringList codesOf(Engine::DataSet *dataSet)
{
    QStringList codes;
    const Engine::Field *code = dataSet && dataSet->isActive() ? dataSet->findField(QStringLiteral("Code")) : nullptr;
    if (!code)
        return codes;
    // Rows are fetched by position, counted from 1, and the values are picked by field index.
    for (const auto &row : dataSet->rowsAt(1, dataSet->recordCount()))
        codes << row.values.value(code->index()).toString();
    return codes;
}

} // namespace

// Sets just the four cursors that come from the security tables. The screen tests employees,
// access, locations and areas for null before using them and does without the matching choices
// when they are absent.
SecurityCursors SecurityCursors::of(TSecurityTables &module)
{
    SecurityCursors cursors;
    cursors.users = &module.table(QStringLiteral("TcomUser"));
    cursors.groups = &module.table(QStringLiteral("QGroupList"));
    cursors.lookup = &module.table(QStringLiteral("FcomUserLookup"));
    cursors.userList = &module.table(QStringLiteral("QUserList"));
    return cursors;
}

TFSecurity::TFSecurity(const SecurityCursors &cursors, QWidget *parent)
    : QDialog(parent)
    , m_cursors(cursors)
{
    AdministrationServices::SecurityScreen &screen = AdministrationServices::securityScreen();
    // Busy from the start, so that a scroll during construction neither saves nor loads an entry
    // before the controls exist.
    screen.SecurityFormBusy = true;
    setObjectName(QStringLiteral("TFSecurity"));
    setWindowTitle(QStringLiteral("Security"));

    // The dialogs are held as replaceable functions. Their callers treat a result of 1 as
    // confirmed and anything else as cancelled, and take the entered values from the reference
    // arguments.
    userDialog = [this](QString &name, QString &password) {
        UserDialogServices services;
        services.userExists = [this](const QString &code) {
            // Case is ignored, so "SMITH" counts as taken when "Smith" exists.
            return codesOf(m_cursors.lookup).contains(code, Qt::CaseInsensitive);
        };
        return TFUser::DisplayForm(name, password, UserProgramLogin, services, this);
    };
    groupDialog = [this](QString &name, const QString &copyType, QString &copyFrom) {
        TFGroup dialog(*m_cursors.groups, *m_cursors.userList, this);
        return dialog.DisplayForm(name, copyType, copyFrom);
    };

    m_usersSource = new Toolkit::DataSource(m_cursors.users, this);
    buildLayout();
    buildMenus();
    fillGroups();
    fillEmployees();

    // The hooks capture this screen, so they must not outlive it; closeScreen resets them.
    screen.BeforeScroll = [this](Engine::DataSet &) { BeforeScroll(); };
    screen.AfterScroll = [this](Engine::DataSet &) { AfterScroll(); };
    screen.AfterPost = [this](Engine::DataSet &) { AfterPost(); };
    screen.SecurityFormBusy = false;
    screen.SecurityScreenOpen = true;

    // Under m_loading, pageChanged just notes the index and does not copy marks from pages that
    // have not been filled yet.
    m_loading = true;
    pcSecurity->setCurrentIndex(General);
    m_loading = false;
    m_currentPage = General;
    // Scrolls up to this point were ignored, so the entry that is already current has to be loaded
    // by hand.
    enterEntry();
}

TFSecurity::~TFSecurity()
{
    closeScreen();
    delete tlUsers; // before its data source
    tlUsers = nullptr;
}

// Modal: the call returns when the screen is closed, and the cursors have to stay valid until
// then.
void TFSecurity::Execute(const SecurityCursors &cursors, QWidget *parent)
{
    TFSecurity screen(cursors, parent);
    screen.exec();
}

// ---- layout ----

void TFSecurity::buildLayout()
{
    tlUsers = new Toolkit::DataTreeList(this);
    tlUsers->setObjectName(QStringLiteral("tlUsers"));
    tlUsers->setKeyFields(QStringLiteral("Code"), QStringLiteral("ParentCode"));
    // Code and ParentCode hold text, not numbers, so the tree has to link its nodes by text keys.
    tlUsers->setTextKeys(true);
    tlUsers->setColumns({{QStringLiteral("Code"), QStringLiteral("Id")}});
    tlUsers->setDataSource(m_usersSource);
    tlUsers->setDragDropMode(QAbstractItemView::NoDragDrop);
    tlUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    // The context menu is made of the actions added to the tree; buildMenus supplies one.
    tlUsers->setContextMenuPolicy(Qt::ActionsContextMenu);

    lblCode = new QLabel(this);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    lblType = new QLabel(this);
    lblType->setObjectName(QStringLiteral("lblType"));
    lblLastAccess = new QLabel(this);
    lblLastAccess->setObjectName(QStringLiteral("lblLastAccess"));
    lblNote = new QLabel(QStringLiteral("Changes to your own login\nwill not be saved"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setStyleSheet(QStringLiteral("color: red"));
    btnUser = new QToolButton(this);
    btnUser->setObjectName(QStringLiteral("btnUser"));
    btnUser->setText(QStringLiteral("User"));
    btnUser->setToolTip(QStringLiteral("User Security"));
    btnUser->setPopupMode(QToolButton::InstantPopup);
    btnGroup = new QToolButton(this);
    btnGroup->setObjectName(QStringLiteral("btnGroup"));
    btnGroup->setText(QStringLiteral("User Groups"));
    btnGroup->setToolTip(QStringLiteral("User Group Security"));
    btnGroup->setPopupMode(QToolButton::InstantPopup);

    pcSecurity = new QTabWidget(this);
    pcSecurity->setObjectName(QStringLiteral("pcSecurity"));
    // The tabs are added in the order of the page constants, because a tab index is used directly
    // as a page number in showPage, copyPageMarks and listPages. A new page has to take the same
    // place in both.
    pcSecurity->addTab(buildGeneralPage(), QStringLiteral("General"));
    pcSecurity->addTab(buildScreensPage(), QStringLiteral("Screens"));
    pcSecurity->addTab(buildListPage(lvReports, QStringLiteral("lvReports"), QStringLiteral("Report Viewer Group"),
                                     Rights::Page::Reports),
                       QStringLiteral("Reports"));
    pcSecurity->addTab(buildListPage(lvProcesses, QStringLiteral("lvProcesses"), QStringLiteral("Processes"),
                                     Rights::Page::Processes),
                       QStringLiteral("Processes"));
    pcSecurity->addTab(buildOptionsPage(), QStringLiteral("Options"));
    pcSecurity->addTab(buildListPage(lvTools, QStringLiteral("lvTools"), QStringLiteral("Tools Group"), Rights::Page::Tools),
                       QStringLiteral("Tools"));
    // Connected after the tabs are in, because adding the first tab already emits currentChanged,
    // and pageChanged would then work on controls of pages still to be built.
    connect(pcSecurity, &QTabWidget::currentChanged, this, &TFSecurity::pageChanged);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnUser);
    buttons->addWidget(btnGroup);
    buttons->addStretch();
    auto *entry = new QGridLayout;
    entry->addWidget(lblType, 0, 0);
    entry->addWidget(lblCode, 0, 1);
    entry->addWidget(lblLastAccess, 1, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addLayout(entry);
    left->addWidget(lblNote);
    left->addWidget(tlUsers, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(pcSecurity, 3);
    resize(820, 560);
}

QWidget *TFSecurity::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeneral"));

    cbPartOfGroup = new QCheckBox(QStringLiteral("Part of group?"), page);
    cbPartOfGroup->setObjectName(QStringLiteral("cbPartOfGroup"));
    lcGroup = new QComboBox(page);
    lcGroup->setObjectName(QStringLiteral("lcGroup"));
    // The signals clicked and activated come from the person at the screen, not from setChecked or
    // setCurrentIndex, so showing an entry does not trigger these handlers.
    connect(cbPartOfGroup, &QCheckBox::clicked, this, &TFSecurity::partOfGroupClicked);
    connect(lcGroup, &QComboBox::activated, this, &TFSecurity::groupChosen);

    auto *rights = new QGroupBox(page);
    rights->setObjectName(QStringLiteral("gbRights"));
    auto *rightsLayout = new QVBoxLayout(rights);
    for (const Rights::Right &right : Rights::onPage(Rights::Page::General)) {
        auto *box = new QCheckBox(QLatin1String(right.caption), rights);
        box->setObjectName(QStringLiteral("cbRight%1").arg(right.position));
        // Keyed by position in the rights, which lets showGeneralMarks and copyPageMarks move
        // marks both ways without knowing the individual boxes.
        m_rightBoxes.insert(right.position, box);
        rightsLayout->addWidget(box);
    }
    // E-mail in the contacts window only makes sense with e-mail at all.
    connect(m_rightBoxes.value(Rights::CreateEmails), &QCheckBox::toggled, this,
            [this](bool on) { m_rightBoxes.value(Rights::EmailContactsOnly)->setEnabled(on); });

    auto *view = new QGroupBox(page);
    view->setObjectName(QStringLiteral("gbViewScope"));
    auto *viewLayout = new QGridLayout(view);
    cbUserLink = new QCheckBox(QStringLiteral("User Linked To"), view);
    cbUserLink->setObjectName(QStringLiteral("cbUserLink"));
    lcLinkedTo = new QComboBox(view);
    lcLinkedTo->setObjectName(QStringLiteral("lcLinkedTo"));
    // Unticking disables the choice but keeps m_contactCode; whether the link counts is stored
    // separately as linkedFlag.
    connect(cbUserLink, &QCheckBox::clicked, this, [this](bool on) { lcLinkedTo->setEnabled(on); });
    connect(lcLinkedTo, &QComboBox::activated, this, &TFSecurity::linkChosen);
    viewLayout->addWidget(cbUserLink, 0, 0);
    viewLayout->addWidget(lcLinkedTo, 0, 1, 1, 2);
    // Row 0 holds the link controls, so the boxes start at row 1.
    int row = 1;
    for (const ViewBoxInfo &info : viewBoxes) {
        auto *box = new QCheckBox(QLatin1String(info.caption), view);
        box->setObjectName(QLatin1String(info.name));
        m_viewBoxes.insert(int(info.box), box);
        connect(box, &QCheckBox::clicked, this, [this, which = info.box](bool ticked) { viewBoxClicked(which, ticked); });
        viewLayout->addWidget(box, row++, 0);
    }
    seSecurityLevel = new QSpinBox(view);
    seSecurityLevel->setObjectName(QStringLiteral("seSecurityLevel"));
    seSecurityLevel->setRange(0, 999);
    cbLevelBelow = new QCheckBox(QStringLiteral("and below?"), view);
    cbLevelBelow->setObjectName(QStringLiteral("cbLevelBelow"));
    // The grid rows are tied to the order of viewBoxes: counting from row 1, the security level
    // box is the fourth and lands in row 4, and the locations box lands in row 5. Reordering the
    // table means changing these rows too.
    viewLayout->addWidget(seSecurityLevel, 4, 1);
    viewLayout->addWidget(cbLevelBelow, 4, 2);
    btnLocations = new QPushButton(QStringLiteral("Select from Location list"), view);
    btnLocations->setObjectName(QStringLiteral("btnLocations"));
    connect(btnLocations, &QPushButton::clicked, this, [this] { chooseEntries(SecurityEntries::AccessLocation); });
    viewLayout->addWidget(btnLocations, 5, 1, 1, 2);

    auto *areas = new QGroupBox(page);
    areas->setObjectName(QStringLiteral("gbAreas"));
    auto *areaLayout = new QGridLayout(areas);
    cbOverrideGroup = new QCheckBox(QStringLiteral("Override Group?"), areas);
    cbOverrideGroup->setObjectName(QStringLiteral("cbOverrideGroup"));
    cbAllAreas = new QCheckBox(QStringLiteral("View all areas?    or"), areas);
    cbAllAreas->setObjectName(QStringLiteral("cbAllAreas"));
    cbSelectedAreas = new QCheckBox(areas);
    cbSelectedAreas->setObjectName(QStringLiteral("cbSelectedAreas"));
    btnAreas = new QPushButton(QStringLiteral("Select from Area list"), areas);
    btnAreas->setObjectName(QStringLiteral("btnAreas"));
    connect(cbOverrideGroup, &QCheckBox::clicked, this, [this] { showAreaOptions(); });
    // The two area boxes act as a pair of opposites: clicking one sets the other to the reverse.
    // setChecked does not emit clicked, so the two handlers do not call each other. Saving reads
    // cbAllAreas alone.
    connect(cbAllAreas, &QCheckBox::clicked, this, [this](bool on) {
        cbSelectedAreas->setChecked(!on);
        showAreaOptions();
    });
    connect(cbSelectedAreas, &QCheckBox::clicked, this, [this](bool on) {
        cbAllAreas->setChecked(!on);
        showAreaOptions();
    });
    connect(btnAreas, &QPushButton::clicked, this, [this] { chooseEntries(SecurityEntries::AccessArea); });
    areaLayout->addWidget(cbOverrideGroup, 0, 0);
    areaLayout->addWidget(cbAllAreas, 1, 0);
    areaLayout->addWidget(cbSelectedAreas, 1, 1);
    areaLayout->addWidget(btnAreas, 1, 2);

    auto *group = new QHBoxLayout;
    group->addWidget(cbPartOfGroup);
    group->addWidget(lcGroup, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(view);
    right->addWidget(areas);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addWidget(rights);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(group);
    layout->addLayout(columns, 1);
    return page;
}

QWidget *TFSecurity::buildScreensPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsScreens"));
    auto makeList = [page](const QString &name, const QString &caption) {
        auto *list = new QTreeWidget(page);
        list->setObjectName(name);
        list->setRootIsDecorated(false);
        list->setHeaderLabels({caption, QStringLiteral("View"), QStringLiteral("Allow Edits")});
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        return list;
    };
    lvScreens = makeList(QStringLiteral("lvScreens"), QStringLiteral("Screen Group"));
    lvTabs = makeList(QStringLiteral("lvTabs"), QStringLiteral("Tabs"));
    const QStringList screens = SecurityRules::screenCaptions();
    for (int s = 1; s <= screens.size(); ++s) {
        auto *item = new QTreeWidgetItem(lvScreens, {screens.at(s - 1)});
        // Screens are numbered from 1, and the number is kept in the item so that marks are found
        // by it and not by row.
        item->setData(0, Qt::UserRole, s);
        item->setCheckState(1, Qt::Unchecked);
        item->setCheckState(2, Qt::Unchecked);
    }
    // The tab list shows one screen at a time and is refilled whenever another becomes current.
    // Its marks would be lost then, so tabMarkChanged stores them immediately; the screen marks
    // stay in their list until copyPageMarks collects them.
    connect(lvScreens, &QTreeWidget::currentItemChanged, this, [this] { showTabs(); });
    connect(lvTabs, &QTreeWidget::itemChanged, this, &TFSecurity::tabMarkChanged);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lvScreens, 1);
    layout->addWidget(lvTabs, 1);
    return page;
}

// The list is passed as a reference to a pointer, so the member named by the caller is set here.
// The items follow the caption order, which the mark positions depend on.
QWidget *TFSecurity::buildListPage(QListWidget *&list, const QString &name, const QString &caption, Rights::Page page)
{
    auto *widget = new QWidget;
    list = new QListWidget(widget);
    list->setObjectName(name);
    for (const QString &text : Rights::captions(page)) {
        auto *item = new QListWidgetItem(text, list);
        item->setCheckState(Qt::Unchecked);
    }
    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(new QLabel(caption, widget));
    layout->addWidget(list, 1);
    return widget;
}

QWidget *TFSecurity::buildOptionsPage()
{
    // The page starts as an ordinary list page of option groups, and the options of the current
    // group are added beneath it. The group marks are collected on leaving the page, the option
    // marks as they change.
    QWidget *page = buildListPage(lvOptionGroups, QStringLiteral("lvOptionGroups"), QStringLiteral("Option Group"),
                                  Rights::Page::OptionGroups);
    lvOptions = new QListWidget(page);
    lvOptions->setObjectName(QStringLiteral("lvOptions"));
    page->layout()->addWidget(new QLabel(QStringLiteral("Options"), page));
    page->layout()->addWidget(lvOptions);
    connect(lvOptionGroups, &QListWidget::currentRowChanged, this, [this] { showOptionPages(); });
    connect(lvOptions, &QListWidget::itemChanged, this, &TFSecurity::optionPageMarkChanged);
    return page;
}

void TFSecurity::buildMenus()
{
    auto *userMenu = new QMenu(btnUser);
    auto *groupMenu = new QMenu(btnGroup);
    for (const SecurityRules::CommandInfo &info : SecurityRules::commands()) {
        QMenu *menu = info.menu == SecurityRules::CommandMenu::User ? userMenu : groupMenu;
        QAction *action = menu->addAction(QLatin1String(info.caption));
        action->setObjectName(QStringLiteral("mnu%1").arg(info.number));
        action->setData(info.number);
        // The number is captured by value, since info refers to an element that is valid just for
        // this pass of the loop.
        connect(action, &QAction::triggered, this, [this, number = info.number] { runCommand(number); });
        m_actions.insert(info.number, action);
    }
    btnUser->setMenu(userMenu);
    btnGroup->setMenu(groupMenu);
    // The same action sits in the button menu and the tree's context menu, so updateCommands
    // enables or disables it in both places at once.
    tlUsers->addAction(m_actions.value(SecurityRules::UserEmailSettings));
}

// Clearing the box loses the selected group, which is why the callers run enterEntry afterwards.
// The group list is refreshed first so that groups added or deleted meanwhile are reflected.
void TFSecurity::fillGroups()
{
    m_loading = true;
    lcGroup->clear();
    lcGroup->addItem(NoGroup);
    if (m_cursors.groups && m_cursors.groups->isActive())
        m_cursors.groups->refresh();
    for (const QString &code : codesOf(m_cursors.groups))
        lcGroup->addItem(code);
    m_loading = false;
}

void TFSecurity::fillEmployees()
{
    lcLinkedTo->clear();
    // A blank first item with contact 0 stands for no link, and index 0 is what applySettings
    // falls back to. It is the sole item when there is no usable employee list.
    lcLinkedTo->addItem(QString(), qint64(0));
    Engine::DataSet *employees = m_cursors.employees;
    if (!employees || !employees->isActive())
        return;
    const Engine::Field *code = employees->findField(QStringLiteral("Code"));
    const Engine::Field *name = employees->findField(QStringLiteral("FullName"));
    if (!name)
        name = employees->findField(QStringLiteral("Name"));
    const Engine::Field *type = employees->findField(QStringLiteral("Type"));
    if (!code || !name)
        return;
    // Only employee contacts can be linked.
    for (const auto &row : employees->rowsAt(1, employees->recordCount())) {
        // Without a Type field there is nothing to filter by, and the contacts are listed as they
        // come.
        if (type && row.values.value(type->index()).toString() != QLatin1String("HRStaff"))
            continue;
        lcLinkedTo->addItem(row.values.value(name->index()).toString(), row.values.value(code->index()).toLongLong());
    }
}

// ---- the entry ----

QString TFSecurity::entryCode() const
{
    Engine::DataSet *users = m_cursors.users;
    return users && users->isActive() && !users->isEmpty() ? users->fieldByName(QStringLiteral("Code"))->asString()
                                                           : QString();
}

QString TFSecurity::entryType() const
{
    Engine::DataSet *users = m_cursors.users;
    return users && users->isActive() && !users->isEmpty() ? users->fieldByName(QStringLiteral("Type"))->asString()
                                                           : QString();
}

// Reads the stored row, not the check box, so a tick in "Part of group?" has no effect here until
// a group has been joined.
bool TFSecurity::entryTakesGroupRights() const
{
    Engine::DataSet *users = m_cursors.users;
    if (!users || !users->isActive() || users->isEmpty())
        return false;
    return SecurityRules::takesGroupRights(entryType(), users->fieldByName(QStringLiteral("GroupFlag"))->asBoolean(),
                                           users->fieldByName(QStringLiteral("ParentCode"))->asString());
}

// Runs while the row being left is still current, which is what lets leaveEntry write to it.
void TFSecurity::BeforeScroll()
{
    if (AdministrationServices::securityScreen().SecurityFormBusy)
        return;
    TovrinCommon::Guarded(QStringLiteral("SecurityData.TcomUserBeforeScroll"), [this] { leaveEntry(); });
}

void TFSecurity::AfterScroll()
{
    // A row being inserted has no settings to show yet. addUser fills the controls itself once the
    // new user is stored.
    if (AdministrationServices::securityScreen().SecurityFormBusy
        || m_cursors.users->state() == Engine::DataSetState::Insert)
        return;
    TovrinCommon::Guarded(QStringLiteral("SecurityData.TcomUserAfterScroll"), [this] { enterEntry(); });
}

// Waits for the first post that gives the newly added user a contact, then creates its web login.
// The code is cleared afterwards, so further posts of that user do not repeat this. It does not
// look at SecurityFormBusy, so it also works for posts made while the screen is busy.
void TFSecurity::AfterPost()
{
    Engine::DataSet &users = *m_cursors.users;
    if (NewUserCode.isEmpty() || users.fieldByName(QStringLiteral("Code"))->asString() != NewUserCode)
        return;
    const qint64 contact = users.fieldByName(QStringLiteral("ContactCode"))->value().toLongLong();
    if (contact <= 0)
        return;
    WebLoginServices::CreateWebLoginForUser(contact);
    NewUserCode.clear();
}

// Loads the current row into the controls. The order counts: SaveAllowed is needed for enabling
// controls, applySettings fills EditedRights, and showPage draws the marks from it.
void TFSecurity::enterEntry()
{
    Engine::DataSet &users = *m_cursors.users;
    const QString code = entryCode();
    const QString type = entryType();
    // An empty type counts as a user here, so the user controls stay visible when there is no
    // entry.
    const bool isUser = type != QLatin1String("G");
    SaveAllowed = !code.isEmpty() && SecurityRules::saveAllowed(code, type, userCode(),
                                                                AdministrationServices::values().UserGroupCode);
    lblNote->setVisible(!SaveAllowed);
    lblCode->setText(code);
    lblType->setText(isUser ? QStringLiteral("User") : QStringLiteral("Group"));

    SecurityEntries::EntrySettings settings;
    QString parent = NoGroup;
    if (!code.isEmpty()) {
        settings = SecurityEntries::readEntry(users);
        parent = users.fieldByName(QStringLiteral("ParentCode"))->asString();
        lblLastAccess->setText(users.fieldByName(productColumn("LastAccess"))->value().toDate().toString(QStringLiteral("dd/MM/yyyy")));
    } else {
        // With no entry the rights are shown as refused, so marks of the previous entry do not
        // linger.
        settings.rights = Rights::all(false);
        lblLastAccess->clear();
    }
    m_loading = true;
    cbPartOfGroup->setChecked(settings.groupFlag);
    // A group that is not in the list falls back to the first item, no group.
    const int groupIndex = lcGroup->findText(parent);
    lcGroup->setCurrentIndex(groupIndex >= 0 ? groupIndex : 0);
    for (QWidget *control : std::initializer_list<QWidget *>{cbPartOfGroup, lcGroup, cbUserLink, lcLinkedTo, lblLastAccess})
        control->setVisible(isUser);
    // One's own group decides one's rights: it is not changed here.
    cbPartOfGroup->setEnabled(SaveAllowed);
    lcGroup->setEnabled(SaveAllowed && settings.groupFlag);
    // m_loading is a plain flag, not a counter. It has to be off before calling another method
    // that sets it, because that method switches it off at its end.
    m_loading = false;
    applySettings(settings);
    showPage();
}

// Puts settings into the controls without touching the table. enterEntry uses it for a stored row
// and addUser to bring back what was shown before the new row was added.
void TFSecurity::applySettings(const SecurityEntries::EntrySettings &settings)
{
    m_loading = true;
    // Padding comes first, because marks are read and set by position from here on.
    EditedRights = Rights::padded(settings.rights);
    // The contact is kept apart from the combo box. If contact 42 is not among the listed
    // employees, the box shows the blank item but m_contactCode remains 42, and saving writes 42
    // back.
    m_contactCode = settings.contactCode;
    cbUserLink->setChecked(settings.linkedFlag);
    const int linked = lcLinkedTo->findData(settings.contactCode);
    lcLinkedTo->setCurrentIndex(linked >= 0 ? linked : 0);
    lcLinkedTo->setEnabled(settings.linkedFlag);
    m_scope = SecurityRules::ViewScope::fromBits(settings.viewWhich);
    // Taken from the scope and not from the settings, so the value to be saved matches the boxes
    // on screen.
    ViewWhichValue = m_scope.bits();
    seSecurityLevel->setValue(settings.viewNbr);
    cbLevelBelow->setChecked(settings.viewNbrBelow);
    // The stored flag means "selected areas", hence the reversal for the box that shows every
    // area; shownSettings reverses it back.
    cbAllAreas->setChecked(!settings.areaFlag);
    cbSelectedAreas->setChecked(settings.areaFlag);
    cbOverrideGroup->setChecked(settings.areaGroupOverride);
    m_loading = false;
    showViewScope();
}

// Collects what would be saved. The rights come from EditedRights and not from the boxes, so
// leaveEntry, addUser and addGroup call copyPageMarks beforehand to include the page still open.
SecurityEntries::EntrySettings TFSecurity::shownSettings() const
{
    SecurityEntries::EntrySettings settings;
    settings.rights = EditedRights;
    settings.groupFlag = SecurityRules::groupFlag(cbPartOfGroup->isChecked(), lcGroup->currentText());
    settings.linkedFlag = cbUserLink->isChecked();
    settings.contactCode = m_contactCode;
    settings.viewWhich = ViewWhichValue;
    settings.viewNbr = seSecurityLevel->value();
    settings.viewNbrBelow = cbLevelBelow->isChecked();
    settings.areaGroupOverride = cbOverrideGroup->isChecked();
    settings.areaFlag = !cbAllAreas->isChecked();
    return settings;
}

// Saves the current entry if that is allowed. Scrolling, adding an entry and closing the screen
// come through here; without permission the edits are simply dropped.
void TFSecurity::leaveEntry()
{
    if (!SaveAllowed || entryCode().isEmpty())
        return;
    if (entryCode() == SecurityRules::AdminCode) {
        SecurityRules::forceAdminRights(entryCode(), EditedRights);
        // The boxes are ticked too, because copyPageMarks reads them next when the general page is
        // open, and an unticked box would overwrite the right just forced.
        for (int position : {int(Rights::AccessToProduct), int(Rights::SecurityRights)})
            m_rightBoxes.value(position)->setChecked(true);
    }
    copyPageMarks(m_currentPage);
    SecurityEntries::saveEntry(*m_cursors.users, shownSettings());
}

// ---- pages ----

void TFSecurity::pageChanged(int index)
{
    if (m_loading) {
        m_currentPage = index;
        return;
    }
    // The tab has already switched when this signal arrives, but m_currentPage still names the
    // page being left, so its marks are copied before the number is replaced.
    copyPageMarks(m_currentPage);
    m_currentPage = index;
    showPage();
}

// Redraws the pages from EditedRights and the current row. An entry that takes its rights from a
// group has just the general page, without rights and view boxes, since those marks are decided by
// the group.
void TFSecurity::showPage()
{
    const bool takesGroup = entryTakesGroupRights();
    // Hiding tabs can change the current one. The flag keeps pageChanged from treating that as a
    // person leaving a page, and the current page is read again afterwards.
    m_loading = true;
    for (int page = Screens; page < PageCount; ++page)
        pcSecurity->setTabVisible(page, !takesGroup);
    if (takesGroup && pcSecurity->currentIndex() != General)
        pcSecurity->setCurrentIndex(General);
    m_currentPage = pcSecurity->currentIndex();
    m_loading = false;

    showGeneralMarks();
    findChild<QGroupBox *>(QStringLiteral("gbRights"))->setHidden(takesGroup);
    for (QCheckBox *box : std::as_const(m_viewBoxes))
        box->setHidden(takesGroup);
    // Overriding makes sense only for an entry that takes group rights. Both states are set before
    // showAreaOptions, which decides from them.
    cbOverrideGroup->setEnabled(takesGroup);
    cbOverrideGroup->setHidden(entryType() == QLatin1String("G"));
    showAreaOptions();
    showScreenMarks();
    // Follows showScreenMarks and rebuilds the tab rows of the current screen, whose marks belong
    // to the previous entry otherwise.
    showTabs();
    for (const ListPage &list : listPages) {
        QListWidget *widget = list.page == Reports ? lvReports
                              : list.page == Processes ? lvProcesses
                              : list.page == Options ? lvOptionGroups
                                                     : lvTools;
        showListMarks(widget, list.first);
    }
    showOptionPages();
    updateCommands();
}

void TFSecurity::showGeneralMarks()
{
    m_loading = true;
    for (auto it = m_rightBoxes.cbegin(); it != m_rightBoxes.cend(); ++it)
        it.value()->setChecked(Rights::granted(EditedRights, it.key()));
    // Set explicitly because toggled is not emitted when the tick stays as it was, for instance
    // when two entries in a row both lack the right.
    m_rightBoxes.value(Rights::EmailContactsOnly)->setEnabled(m_rightBoxes.value(Rights::CreateEmails)->isChecked());
    m_loading = false;
}

// Item i shows the mark at firstPosition + i: for the report list the third item, i = 2, shows
// position ReportGeneral + 2. copyPageMarks uses the same sum in the other direction.
void TFSecurity::showListMarks(QListWidget *list, int firstPosition)
{
    m_loading = true;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checkState(Rights::granted(EditedRights, firstPosition + i)));
    m_loading = false;
}

void TFSecurity::showScreenMarks()
{
    m_loading = true;
    for (int i = 0; i < lvScreens->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvScreens->topLevelItem(i);
        const int screen = item->data(0, Qt::UserRole).toInt();
        // Column 1 is the right to view a screen and column 2 the right to change it, two separate
        // positions in the rights.
        item->setCheckState(1, checkState(Rights::granted(EditedRights, Rights::viewScreen(screen))));
        item->setCheckState(2, checkState(Rights::granted(EditedRights, Rights::changeScreen(screen))));
    }
    m_loading = false;
}

void TFSecurity::showTabs()
{
    // Clearing, creating and ticking items makes the tree report changes, which tabMarkChanged
    // would otherwise write into EditedRights.
    m_loading = true;
    lvTabs->clear();
    QTreeWidgetItem *current = lvScreens->currentItem();
    // Screen numbers start at 1, so 0 stands for no current screen.
    const int screen = current ? current->data(0, Qt::UserRole).toInt() : 0;
    for (const SecurityRules::TabMarks &tab : SecurityRules::tabsOf(screen)) {
        auto *item = new QTreeWidgetItem(lvTabs, {tab.caption});
        // Screen and tab number travel with the row, so tabMarkChanged can work out the position
        // from the item alone.
        item->setData(0, Qt::UserRole, screen);
        item->setData(1, Qt::UserRole, tab.tab);
        item->setCheckState(1, checkState(Rights::granted(EditedRights, Rights::viewTab(screen, tab.tab))));
        item->setCheckState(2, checkState(Rights::granted(EditedRights, Rights::changeTab(screen, tab.tab))));
    }
    m_loading = false;
}

void TFSecurity::showOptionPages()
{
    m_loading = true;
    lvOptions->clear();
    // The options are looked up by the row of the group, so the order of the group list matters.
    // Qt gives row -1 when no group is current.
    for (const SecurityRules::Mark &mark : SecurityRules::optionPagesOf(lvOptionGroups->currentRow())) {
        auto *item = new QListWidgetItem(mark.caption, lvOptions);
        // Option positions are stored per item, since they come from the mark itself and not from
        // a first position plus the row.
        item->setData(Qt::UserRole, mark.position);
        item->setCheckState(checkState(Rights::granted(EditedRights, mark.position)));
    }
    m_loading = false;
}

void TFSecurity::tabMarkChanged(QTreeWidgetItem *item, int column)
{
    // Column 0 is the caption and has no mark.
    if (m_loading || column < 1)
        return;
    const int screen = item->data(0, Qt::UserRole).toInt();
    const int tab = item->data(1, Qt::UserRole).toInt();
    const int position = column == 1 ? Rights::viewTab(screen, tab) : Rights::changeTab(screen, tab);
    // EditedRights may change even for an entry that cannot be saved; leaveEntry then leaves it
    // out of the table.
    Rights::set(EditedRights, position, item->checkState(column) == Qt::Checked);
}

void TFSecurity::optionPageMarkChanged(QListWidgetItem *item)
{
    if (m_loading)
        return;
    Rights::set(EditedRights, item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
}

// Moves the ticks of one page into EditedRights. Tabs and option pages are missing here because
// their handlers have stored them already. Without permission to save, EditedRights stays as
// loaded on these pages.
void TFSecurity::copyPageMarks(int page)
{
    if (!SaveAllowed)
        return;
    if (page == General) {
        for (auto it = m_rightBoxes.cbegin(); it != m_rightBoxes.cend(); ++it)
            Rights::set(EditedRights, it.key(), it.value()->isChecked());
        return;
    }
    if (page == Screens) {
        for (int i = 0; i < lvScreens->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = lvScreens->topLevelItem(i);
            const int screen = item->data(0, Qt::UserRole).toInt();
            Rights::set(EditedRights, Rights::viewScreen(screen), item->checkState(1) == Qt::Checked);
            Rights::set(EditedRights, Rights::changeScreen(screen), item->checkState(2) == Qt::Checked);
        }
        return;
    }
    for (const ListPage &list : listPages) {
        // The general and screen pages have returned by now, so one matching row of listPages
        // supplies the first position.
        if (list.page != page)
            continue;
        QListWidget *widget = page == Reports ? lvReports : page == Processes ? lvProcesses : page == Options ? lvOptionGroups : lvTools;
        for (int i = 0; i < widget->count(); ++i)
            Rights::set(EditedRights, list.first + i, widget->item(i)->checkState() == Qt::Checked);
    }
}

// ---- view scope, areas, group ----

void TFSecurity::viewBoxClicked(ViewBox box, bool ticked)
{
    if (m_loading)
        return;
    // One click may alter other boxes as well. The scope is changed first and the boxes are then
    // redrawn from it, which also corrects the clicked box if the rules left it in another state.
    SecurityRules::clickViewBox(m_scope, box, ticked);
    ViewWhichValue = m_scope.bits();
    showViewScope();
}

void TFSecurity::showViewScope()
{
    m_loading = true;
    // Has to keep the order of viewBoxes, because the distance of a table row from its start is
    // the index: the security level row is at distance 3 and reads ticked[3].
    const bool ticked[] = {m_scope.all, m_scope.own, m_scope.subordinates, m_scope.securityLevel, m_scope.locations};
    for (const ViewBoxInfo &info : viewBoxes)
        m_viewBoxes.value(int(info.box))->setChecked(ticked[int(&info - viewBoxes)]);
    seSecurityLevel->setEnabled(m_scope.securityLevel);
    cbLevelBelow->setEnabled(m_scope.securityLevel);
    // The location list can be opened only if the scope uses locations and both tables it needs
    // are there.
    btnLocations->setEnabled(m_scope.locations && m_cursors.access && m_cursors.locations);
    m_loading = false;
}

void TFSecurity::showAreaOptions()
{
    // The area choices are hidden in one case: an entry with group rights whose override box is
    // unticked, as the group decides then. For a user without a group the override box is disabled
    // and for a group it is hidden, so both see the choices. isHidden is used since isVisible
    // would also be false while the page or window is not on screen.
    const bool hidden = cbOverrideGroup->isEnabled() && !cbOverrideGroup->isHidden() && !cbOverrideGroup->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{cbAllAreas, cbSelectedAreas, btnAreas})
        control->setHidden(hidden);
    btnAreas->setEnabled(!cbAllAreas->isChecked() && m_cursors.access && m_cursors.areas);
}

// Ticking merely opens the group list, and nothing is stored until a group is chosen. Unticking
// takes the user out of the group at once.
void TFSecurity::partOfGroupClicked(bool ticked)
{
    if (m_loading)
        return;
    lcGroup->setEnabled(ticked && SaveAllowed);
    if (!ticked)
        leaveGroup();
}

void TFSecurity::leaveGroup()
{
    // The row is written before showPage, because entryTakesGroupRights reads ParentCode and
    // GroupFlag from it. Done later, the pages would stay hidden as for a group member.
    TovrinCommon::Guarded(QStringLiteral("SecurityForm.cbPartOfGroupClick"), [this] {
        Engine::DataSet &users = *m_cursors.users;
        users.edit();
        users.fieldByName(QStringLiteral("ParentCode"))->setAsString(NoGroup);
        users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(false);
        users.post();
    });
    m_loading = true;
    lcGroup->setCurrentIndex(0);
    m_loading = false;
    showPage();
}

void TFSecurity::groupChosen(int index)
{
    if (m_loading || !SaveAllowed)
        return;
    const QString group = lcGroup->itemText(index);
    // Choosing "no group" in the list changes nothing; leaving a group goes through the check box.
    if (group == NoGroup)
        return;
    // Once the group is joined, whileBusy reloads the entry, so the screen switches to the reduced
    // view of a group member.
    whileBusy([&] { SecurityEntries::joinGroup(*m_cursors.users, *m_cursors.lookup, group); });
}

// This and applySettings are where m_contactCode is set. The blank item carries 0 and so removes
// the contact.
void TFSecurity::linkChosen(int index)
{
    if (!m_loading)
        m_contactCode = lcLinkedTo->itemData(index).toLongLong();
}

// ---- commands ----

void TFSecurity::updateCommands()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(SecurityRules::commandEnabled(it.key(), entryType(), entryCode(), userCode()));
}

// Looks the number up in a table of methods; a number without a row does nothing. A new command
// needs a row here in addition to its entry in SecurityRules.
void TFSecurity::runCommand(int command)
{
    // The commands check the entry themselves: a refused deletion says why.
    static const struct
    {
        int command;
        void (TFSecurity::*run)();
    } commands[] = {
        {SecurityRules::UserAddNew, &TFSecurity::addUser},
        {SecurityRules::UserModifyPassword, &TFSecurity::modifyPassword},
        {SecurityRules::UserDelete, &TFSecurity::deleteUser},
        {SecurityRules::UserEmailSettings, &TFSecurity::emailSettings},
        {SecurityRules::GroupAddNew, &TFSecurity::addGroup},
        {SecurityRules::GroupDelete, &TFSecurity::deleteGroup},
    };
    const auto found = std::find_if(std::begin(commands), std::end(commands),
                                    [command](const auto &entry) { return entry.command == command; });
    if (found == std::end(commands))
        return;
    (this->*found->run)();
    // Redraws after a cancelled command too, and through updateCommands brings the menus in line
    // with the entry that is now current.
    showPage();
}

// Runs a change to the users table with the scroll hooks silenced, then loads whatever entry is
// current. The earlier flag value is restored, not simply cleared, so a call made while the screen
// is already busy does not end that state. When the body throws, the flag is restored, the error
// goes on to the caller and no entry is loaded.
void TFSecurity::whileBusy(const std::function<void()> &body)
{
    AdministrationServices::SecurityScreen &screen = AdministrationServices::securityScreen();
    const bool wasBusy = screen.SecurityFormBusy;
    screen.SecurityFormBusy = true;
    try {
        body();
    } catch (...) {
        screen.SecurityFormBusy = wasBusy;
        throw;
    }
    screen.SecurityFormBusy = wasBusy;
    // Comes after the flag is restored and does the loading that the silenced AfterScroll skipped.
    enterEntry();
}

namespace {
// Adding a user or a group and changing a password report their errors as "C27 ".
void reportC27(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        // The exception ends here, so whatever follows in the body is skipped while the caller
        // carries on. current_exception yields the error just inside the handler.
        TovrinCommon::CallError(QStringLiteral("C27 ") + TovrinCommon::exceptionMessage(std::current_exception()));
    }
}
} // namespace

// Adds a user in the group of the current entry and leaves the shown settings in place for it. The
// order matters: the old entry is saved first, the settings are taken while it is still current,
// and only then is the row added.
void TFSecurity::addUser()
{
    QString name;
    QString password;
    if (userDialog(name, password) != 1)
        return;
    // A name made of blanks is treated like a cancelled dialog.
    if (name.trimmed().isEmpty())
        return;
    reportC27([&] {
        TovrinCommon::Guarded(QStringLiteral("SecurityData.TcomUserBeforeScroll"), [this] { leaveEntry(); });
        copyPageMarks(m_currentPage);
        const QString parent = entryCode().isEmpty() ? NoGroup : m_cursors.users->fieldByName(QStringLiteral("ParentCode"))->asString();
        const SecurityEntries::EntrySettings shown = shownSettings();
        AdministrationServices::SecurityScreen &screen = AdministrationServices::securityScreen();
        // whileBusy is not used here because it ends with enterEntry, which would replace the
        // shown settings with those of the new row. The flag is therefore cleared by hand on both
        // ways out.
        screen.SecurityFormBusy = true;
        bool added = false;
        try {
            added = SecurityEntries::addUser(*m_cursors.users, name, password, parent, EditedRights);
        } catch (...) {
            screen.SecurityFormBusy = false;
            throw;
        }
        screen.SecurityFormBusy = false;
        // If no user was added, the screen stays as it is and NewUserCode is not touched.
        if (!added)
            return;
        // The new user keeps what the screen shows; its group comes from its row.
        const bool inGroup = m_cursors.users->fieldByName(QStringLiteral("GroupFlag"))->asBoolean();
        SaveAllowed = true;
        // Read from the row and not from the typed name, because AfterPost compares it with the
        // stored Code.
        NewUserCode = entryCode();
        lblNote->setVisible(false);
        lblCode->setText(NewUserCode);
        lblType->setText(QStringLiteral("User"));
        m_loading = true;
        cbPartOfGroup->setChecked(inGroup);
        const int group = lcGroup->findText(m_cursors.users->fieldByName(QStringLiteral("ParentCode"))->asString());
        lcGroup->setCurrentIndex(group >= 0 ? group : 0);
        m_loading = false;
        for (QWidget *control : std::initializer_list<QWidget *>{cbPartOfGroup, lcGroup, cbUserLink, lcLinkedTo})
            control->setVisible(true);
        cbPartOfGroup->setEnabled(true);
        lcGroup->setEnabled(inGroup);
        // These settings are now in the controls only; they reach the new row when leaveEntry runs
        // for it.
        applySettings(shown);
    });
}

// Prefills the dialog with the stored password. The name is shown there as well, but a change to
// it is not used afterwards.
void TFSecurity::modifyPassword()
{
    if (entryType() != QLatin1String("U"))
        return;
    Engine::DataSet &users = *m_cursors.users;
    QString name = entryCode();
    QString password = users.fieldByName(QStringLiteral("Password"))->asString();
    if (userDialog(name, password) != 1)
        return;
    reportC27([&] {
        // EditedRights is handed over together with SaveAllowed, so ticks on the open page have to
        // be in it first.
        copyPageMarks(m_currentPage);
        SecurityEntries::modifyPassword(users, password, SaveAllowed, EditedRights);
    });
}

void TFSecurity::deleteUser()
{
    if (entryType() != QLatin1String("U"))
        return;
    const QString code = entryCode();
    const QString refusal = SecurityRules::userDeleteRefusal(code, userCode());
    // A refusal is reported before the question is asked, so nobody confirms a deletion that
    // cannot happen.
    if (!refusal.isEmpty()) {
        TovrinCommon::CallError(refusal);
        return;
    }
    if (TovrinCommon::DeletePrompt(code, QStringLiteral("User")) != 1)
        return;
    // Deleting changes the current row. With the hooks silenced, the marks on screen are not saved
    // during that change, and the entry that becomes current is loaded afterwards.
    TovrinCommon::Guarded(QStringLiteral("SecurityForm.UserDelete"),
                          [this] { whileBusy([this] { m_cursors.users->deleteRecord(); }); });
}

void TFSecurity::emailSettings()
{
    if (entryType() != QLatin1String("U"))
        return;
    EmailServices::instance().EmailSettingsWindow(entryCode());
    TovrinCommon::Guarded(QStringLiteral("SecurityForm.EmailSettings"), [this] {
        // The code is taken before the refresh, since locate needs it to return to the same user.
        const QString code = entryCode();
        whileBusy([&] {
            m_cursors.users->refresh();
            m_cursors.users->locate(QStringLiteral("Code"), code);
        });
    });
    // The main window's reload hook may be unset, and an empty function must not be called.
    if (MainWindowServices::windowHooks().ReloadEmailSettings)
        MainWindowServices::windowHooks().ReloadEmailSettings();
}

void TFSecurity::addGroup()
{
    const bool isGroup = entryType() == QLatin1String("G");
    QString name;
    // Serves as input and output: it proposes the current entry as the one to copy from and comes
    // back with the choice made in the dialog.
    QString copyFrom = entryCode();
    if (groupDialog(name, isGroup ? QStringLiteral("G") : QStringLiteral("U"), copyFrom) != 1)
        return;
    if (name.trimmed().isEmpty())
        return;
    reportC27([&] {
        // The current entry is saved first so that a copy made from it contains the latest marks.
        TovrinCommon::Guarded(QStringLiteral("SecurityData.TcomUserBeforeScroll"), [this] { leaveEntry(); });
        copyPageMarks(m_currentPage);
        SecurityEntries::EntrySettings shown = shownSettings();
        whileBusy([&] { SecurityEntries::addGroup(*m_cursors.users, *m_cursors.lookup, name, copyFrom, shown); });
        fillGroups();
        // fillGroups has just emptied and refilled the group box, so the entry is loaded once more
        // to select its group again.
        enterEntry();
    });
}

void TFSecurity::deleteGroup()
{
    const QString code = entryCode();
    // The entry that stands for no group cannot be deleted, as users without a group have it as
    // their parent.
    if (entryType() != QLatin1String("G") || code == NoGroup)
        return;
    Engine::DataSet &users = *m_cursors.users;
    // Counted beforehand so the question can name the effect: 3 members add the line "3 users will
    // also be unattached from group", none add no line.
    const int members = SecurityEntries::groupMemberCount(users, code);
    QStringList lines;
    if (members > 0)
        lines << QString::number(members) + QStringLiteral(" users will also be unattached from group");
    if (UiServices::instance().showDeleteDialog(QStringLiteral("Delete  ") + code + QLatin1Char('?'), lines)
        != DialogResult::Yes)
        return;
    UiServices &ui = UiServices::instance();
    ui.setProgressPanel(QStringLiteral("Deleting"), true);
    ui.setBusy(true);
    TovrinCommon::Guarded(QStringLiteral("SecurityForm.GroupDelete"), [&] {
        // The deletion touches the members as well as the group. Silenced hooks keep it from
        // saving and loading entries on the way.
        whileBusy([&] {
            SecurityEntries::deleteGroup(users, code, [&ui](int done, int total) { ui.setProgress(done, total); });
        });
    });
    ui.setBusy(false);
    ui.setProgress(0, 0);
    ui.setProgressPanel(QString(), false);
    // The deleted group has to leave the group box, and reloading the entry then restores the
    // selection that refilling cleared.
    fillGroups();
    enterEntry();
}

// Opens the list of locations, or of areas for a different key type. The chooser writes to the
// access table itself, so its changes do not wait for leaveEntry and nothing is read back here.
// Without an entry or the needed tables it does nothing.
void TFSecurity::chooseEntries(int keyType)
{
    Engine::DataSet *entries = keyType == SecurityEntries::AccessLocation ? m_cursors.locations : m_cursors.areas;
    if (!m_cursors.access || !entries || entryCode().isEmpty())
        return;
    TFChooseEntries chooser(*entries, *m_cursors.access, entryCode(), keyType, this);
    chooser.exec();
}

// ---- closing ----

void TFSecurity::closeScreen()
{
    // done, closeEvent and the destructor all call this, and one closing can pass through more
    // than one of them. The flag makes the last save happen once.
    if (m_closed)
        return;
    m_closed = true;
    // The list goes with the screen: the last save need not be shown in it.
    m_usersSource->setMuted(true);
    // The save comes before the hooks are removed, so a post it makes can still reach AfterPost
    // and create a waiting web login.
    TovrinCommon::Guarded(QStringLiteral("SecurityData.TcomUserBeforeScroll"), [this] { leaveEntry(); });
    AdministrationServices::SecurityScreen &screen = AdministrationServices::securityScreen();
    screen.SecurityScreenOpen = false;
    screen.SecurityFormBusy = false;
    // These functions hold a pointer to this screen, and a later scroll of the table would call
    // into a destroyed object if they stayed.
    screen.BeforeScroll = nullptr;
    screen.AfterScroll = nullptr;
    screen.AfterPost = nullptr;
}

// Saves while the controls still hold the entry, before the dialog ends its modal loop and Execute
// destroys it.
void TFSecurity::done(int result)
{
    closeScreen();
    QDialog::done(result);
}

void TFSecurity::closeEvent(QCloseEvent *event)
{
    closeScreen();
    QDialog::closeEvent(event);
}

} // namespace Admin
