/*
 * Creates the grid, tree list and chart of each slot on first use and binds them to the data of
 * the current record kind. Static tables map a kind to its slot, source, columns and the tables to
 * re-read. The Assign methods take the kind from AppState, find the slot, create the view if it is
 * due and then set its data source, so they must run after the kind has changed. Views are handed
 * out by slot and may be placed under other parents; takeBack returns them to the main window.
 * Datasets and sources are reached through two replaceable finder functions.
 */
#include "KindLists.h"

#include "ModuleLookup.h"

#include "RecordWindowHost.h"
#include "ScreenState.h"
#include "TFMain.h"

#include "data/edits/TransactionProcess.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/Progress.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "shared/DataModule.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/GridSettings.h"
#include "toolkit/IniSettingsStore.h"
#include "toolkit/OrgChartView.h"

#include <QFont>
#include <iterator>

namespace {

// Kinds and their slots, main data sources and default columns.
struct KindDecl
{
    int kind;
    // Several kinds may share a slot and so one set of views: kinds 2 to 5 all use slot 2.
    int slot;
    // An empty name means the kind has no main source, and mainSource returns nullptr for it.
    const char *source;
    // Field names separated by semicolons. It is empty for kinds 2 to 5 because defaultColumns
    // builds theirs at run time.
    const char *columns;
};
// Slot numbers do not follow the kind numbers: kind 6 has slot 5, but kinds 11 and 12 have slots 3
// and 4. Convert through this table, never by arithmetic.
const KindDecl kinds[] = {
    {1, 1, "", ""},
    {2, 2, "SStaff", ""}, // the employee columns depend on the payroll link
    {3, 2, "SStaff", ""},
    {4, 2, "SStaff", ""},
    {5, 2, "SStaff", ""},
    {6, 5, "SHazard", "ReportDate;Description;CaseCode;Category;Reference"},
    {7, 6, "SIncident", "OccurDate;Description;CaseCode;Category;Reference"},
    {8, 7, "SEquipment", "Description;Category;SerialNbr;ReplaceDate"},
    {9, 8, "SCommittee", "Name;Level;LevelDescription1"},
    {10, 9, "SArea", "Name;Level;LevelDescription1"},
    {11, 3, "SLocation", "Name;Level;AddressPhysical"},
    {12, 4, "SPosition", "Description;Identifier;Equivalence"},
};

// Returns nullptr for a kind without a row; the public lookups turn that into slot 0 or an empty
// string.
const KindDecl *declOf(int kind)
{
    for (const KindDecl &decl : kinds)
        if (decl.kind == kind)
            return &decl;
    return nullptr;
}

// Kinds 9 to 12 sit in slots 8, 9, 3 and 4, the very slots slotHasTree accepts. A new tree-shaped
// kind has to be added in both places.
bool treeKind(int kind)
{
    return kind >= 9 && kind <= 12;
}

// The tables a kind's refresh re-reads, in order; "TCustomTables1." names the second module.
struct RefreshDecl
{
    int kind;
    // Names separated by semicolons. Adjacent literals are joined without a gap, so a piece that
    // continues on the next line must end in a semicolon or two names would fuse into one.
    const char *tables;
};
// Kind 1 has no row, so its refresh covers just the two contact lookups that RefreshButton
// re-reads for every kind.
const RefreshDecl refreshes[] = {
    {2, "FContactStaff;TStaff;TStaffPosition;TStaffVisa;TStaffChildren;TStaffPassport;TStaffEmergency;"
        "TStaffEmergency2;TStaffEmergencyCon;TStaffEmergencyCon2;TStaffEmergencyCon3;TMedical;TMedical2;TMedical3;"
        "TInoculation;TMedicalHistory;FPositionLookup;TPrescription;TStaffLeaveAccrual;TStaffLeave"},
    {3, "TStaff;TStaffEducation;TStaffEmployment;TStaffPerformance;TStaffMembership;TStaffSkill"},
    {4, "TStaff;TStaffIssue"},
    {5, "TStaff;TStaffRemuneration"},
    {6, "THazard;THazardAction;FHazardLookup;TCustomTables1.FHazardWork"},
    {7, "TIncident;TIncidentEmployee;TIncidentAction;TIncidentCompensation;FIncidentLookup;"
        "TCustomTables1.FIncidentWork;FIncidentEmployeeLookup;FIncidentBodyParts"},
    {8, "TEquipment;TEquipmentHistory;FEquipmentLookup;TCustomTables1.FEquipmentWork"},
    {9, "TCommittee;TCommitteePosition;TCommitteeMeeting;TCommitteeAudit;TCommitteeIssue;FCommitteeLookup;"
        "TCustomTables1.FCommitteeWork;TCustomTables1.FCommitteePositionWork"},
    {10, "TArea;TAreaContact;TAreaContact2;TAreaGuideline;TAreaTimesheet;FAreaLookup;TCustomTables1.FAreaWork;"
         "TCustomTables1.FAreaWork1;TCustomTables1.FAreaContactWork"},
    {11, "TLocation;TLocationPolicy;FPosition;TCustomTables1.FPositionWork"},
    {12, "TCustomTables1.FStaffSkillWork;TCustomTables1.FStaffWork;TCustomTables1.FPositionWork;TPosition;"
         "TPositionStaff;TPositionEducation;TPositionSkill;TPositionSuccessor;FSuccessorRequired"},
};

} // namespace

KindLists::KindLists(TFMain &main)
    : m_main(main)
    , m_settings(std::make_unique<Toolkit::IniSettingsStore>(OptionsStore::UserIni()))
{
    // The tables module is looked up at each call and not captured here, so it may be created or
    // replaced after this object.
    m_sources = [](const QString &name) -> Toolkit::DataSource * {
        TCustomTables *custom = TCustomTables::instance();
        return custom ? custom->dataSource(name) : nullptr;
    };
    m_dataSets = ModuleLookup::dataSet;
}

KindLists::~KindLists() = default;

// Replaces both default lookups at once. The source finder may be empty, as mainSource tests it,
// but the dataset finder must be callable because RefreshButton calls it untested.
void KindLists::setFinders(SourceFinder sources, DataSetFinder dataSets)
{
    m_sources = std::move(sources);
    m_dataSets = std::move(dataSets);
}

// Kind 12 gives 4. An unknown kind gives 0, which the Assign methods treat as "nothing to show".
int KindLists::KindViewIndex(int kind)
{
    const KindDecl *decl = declOf(kind);
    return decl ? decl->slot : 0;
}

// MainLists reads the slot back out of this name and of the tree and chart names, so the prefix
// and the trailing number must keep their form.
QString KindLists::gridName(int slot)
{
    return QStringLiteral("SelectGrid%1").arg(slot);
}

QString KindLists::treeName(int slot)
{
    return QStringLiteral("SelectTrees%1").arg(slot);
}

QString KindLists::orgName(int slot)
{
    return QStringLiteral("SelectOrgs%1").arg(slot);
}

// Slot 1 is tagged 0 and the others carry their own number. MainLists::listSection puts the tag
// into the settings section, so renumbering would cut lists off from their stored settings.
int KindLists::slotTag(int slot)
{
    return slot == 1 ? 0 : slot;
}

bool KindLists::slotHasTree(int slot)
{
    return slot == 3 || slot == 4 || slot == 8 || slot == 9;
}

QString KindLists::mainSourceName(int kind)
{
    const KindDecl *decl = declOf(kind);
    return decl ? QLatin1String(decl->source) : QString();
}

// Kinds 2 to 5 get PayrollKey after FullName when a payroll connection exists. The list is asked
// for when the slot's view is created, so a connection added later does not change the defaults of
// an existing grid.
QString KindLists::defaultColumns(int kind)
{
    if (kind >= 2 && kind <= 5) {
        QString columns = QStringLiteral("FullName;");
        if (PayrollServices::instance().ConnectionCount() > 0)
            columns += QStringLiteral("PayrollKey;");
        return columns + QStringLiteral("Sex;@Age;HireDate;EmploymentType;TerminateFlag;CompanyNameBase");
    }
    const KindDecl *decl = declOf(kind);
    return decl ? QLatin1String(decl->columns) : QString();
}

QStringList KindLists::refreshTables(int kind)
{
    for (const RefreshDecl &decl : refreshes)
        if (decl.kind == kind)
            return QString::fromLatin1(decl.tables).split(QLatin1Char(';'));
    return {};
}

// Gives nullptr for a slot out of range as well as for a grid not created yet, so callers test one
// result for both.
Toolkit::DataGrid *KindLists::grid(int slot) const
{
    return slot >= 1 && slot <= Slots ? m_slots[slot - 1].grid.data() : nullptr;
}

Toolkit::DataTreeList *KindLists::tree(int slot) const
{
    return slot >= 1 && slot <= Slots ? m_slots[slot - 1].tree.data() : nullptr;
}

Toolkit::OrgChartView *KindLists::org(int slot) const
{
    return slot >= 1 && slot <= Slots ? m_slots[slot - 1].org.data() : nullptr;
}

// Any mode other than tree or chart means the grid, the same fallback AssignView uses.
QWidget *KindLists::view(int slot, int mode) const
{
    switch (mode) {
    case ScreenState::TreeView:
        return tree(slot);
    case ScreenState::OrgView:
        return org(slot);
    default:
        return grid(slot);
    }
}

// Takes the slot from ScreenState, not from the current record kind. Outside the valid range it
// hands out a static blank slot, emptied on each call, so callers get a usable reference with null
// views and nothing written to it carries over.
KindLists::Slot &KindLists::current()
{
    const int slot = ScreenState::instance().CurrentKindSlot;
    static Slot none;
    none = Slot();
    return slot >= 1 && slot <= Slots ? m_slots[slot - 1] : none;
}

Toolkit::DataSource *KindLists::mainSource(int kind) const
{
    const QString name = mainSourceName(kind);
    return name.isEmpty() || !m_sources ? nullptr : m_sources(name);
}

Engine::DataSet *KindLists::fieldDictionary()
{
    return ModuleLookup::fieldDictionary();
}

void KindLists::setDeleteButton(bool enabled)
{
    m_main.recordWindows().setDeleteButtonEnabled(enabled);
}

// The new grid stays hidden and gets no data source here; AssignGrids sets that afterwards. The
// slot must be valid, since it indexes m_slots unchecked.
void KindLists::createGrid(int slot, int kind)
{
    QWidget *panel = m_main.recordWindows().listPanel();
    auto *grid = new Toolkit::DataGrid(panel ? panel : static_cast<QWidget *>(&m_main));
    grid->setObjectName(gridName(slot));
    grid->setTag(slotTag(slot));
    grid->hide();
    grid->setProperty("keyField", QStringLiteral("Code"));
    m_slots[slot - 1].grid = grid;
    m_main.HookListEvents(grid);
    Toolkit::DataSource *source = mainSource(kind);
    // Kind 1, or a kind whose dataset cannot be found, has no fields to lay out columns from, so
    // the stored grid settings are skipped and the grid is told to load all records.
    if (kind == 1 || !source || !source->dataSet()) {
        grid->setLoadAllRecords(true);
        return;
    }
    Toolkit::GridOptions options;
    options.loadFromSettings = true;
    options.defaultDisplayFields = defaultColumns(kind);
    options.loadAllRecords = false;
    Toolkit::assignGridSettings(*grid, *source->dataSet(), fieldDictionary(), options, m_settings.get());
}

// Shows the current kind in its slot's grid. The delete button is enabled first and then disabled
// again for tree-shaped kinds, so the state left by the previous kind does not linger.
void KindLists::AssignGrids()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.AssignGrids"), [this] {
        const int kind = AppState::instance().currentRecordKind;
        const int slot = KindViewIndex(kind);
        setDeleteButton(true);
        if (slot == 0)
            return;
        Slot &entry = m_slots[slot - 1];
        if (!entry.gridCreated) {
            entry.gridCreated = true; // a failed creation is not tried again
            createGrid(slot, kind);
        }
        Toolkit::DataGrid *list = entry.grid;
        if (!list)
            return;
        list->setUpdatesEnabled(false);
        // Painting is off while the source changes and the row moves. The destructor turns it on
        // again even if one of those steps throws, which would otherwise leave a frozen grid.
        struct Unlock
        {
            Toolkit::DataGrid *grid;
            ~Unlock() { grid->setUpdatesEnabled(true); }
        } unlock{list};
        list->setDataSource(mainSource(kind));
        if (treeKind(kind))
            setDeleteButton(false); // tree-shaped records are not deleted from the grid
        // Moving to the first row needs an open dataset, so a closed one is bound but not
        // positioned.
        if (list->dataSource() && list->dataSource()->dataSet() && list->dataSource()->dataSet()->isActive())
            list->gotoRow(Toolkit::DataGrid::Where::First);
    });
}

void KindLists::AssignView(int mode)
{
    if (mode == ScreenState::TreeView)
        AssignTrees();
    else if (mode == ScreenState::OrgView)
        AssignOrgs();
    else
        AssignGrids();
}

// The tree is built from Code and ParentCode, so a row hangs below the row whose Code its
// ParentCode holds. Column settings need the dataset and are skipped without one.
void KindLists::createTree(int slot, int kind)
{
    auto *list = new Toolkit::DataTreeList(&m_main);
    list->setObjectName(treeName(slot));
    list->setTag(slotTag(slot));
    list->hide();
    list->setKeyFields(QStringLiteral("Code"), QStringLiteral("ParentCode"));
    m_slots[slot - 1].tree = list;
    m_main.HookListEvents(list);
    Toolkit::DataSource *source = mainSource(kind);
    if (!source || !source->dataSet())
        return;
    Toolkit::GridOptions options;
    options.loadFromSettings = true;
    options.defaultDisplayFields = defaultColumns(kind);
    Toolkit::assignGridSettings(*list, *source->dataSet(), fieldDictionary(), options, m_settings.get());
}

void KindLists::AssignTrees()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.AssignTrees"), [this] {
        const int kind = AppState::instance().currentRecordKind;
        const int slot = KindViewIndex(kind);
        setDeleteButton(true);
        if (slot == 0)
            return;
        Slot &entry = m_slots[slot - 1];
        // Only kinds 9 to 12 get a tree. For the others entry.tree stays null and the call does no
        // more than enable the delete button.
        if (treeKind(kind) && !entry.treeCreated) {
            entry.treeCreated = true;
            createTree(slot, kind);
        }
        if (entry.tree) {
            entry.tree->setDataSource(mainSource(kind));
            entry.tree->gotoNode(Toolkit::DataTreeList::Where::First);
        }
    });
}

// Uses the same Code and ParentCode link as the tree, but takes no stored column settings, since a
// node shows one caption field.
void KindLists::createOrg(int slot, int kind)
{
    auto *chart = new Toolkit::OrgChartView(&m_main);
    chart->setObjectName(orgName(slot));
    // Set as a property under the name "tag" because that is where MainLists::listSection reads
    // it.
    chart->setProperty("tag", slotTag(slot));
    chart->hide();
    chart->setKeyFields(QStringLiteral("Code"), QStringLiteral("ParentCode"));
    chart->setCaptionField(QStringLiteral("@OrgDetails"));
    // The node size fields, the frame and the line width, as the chart is asked to draw them.
    chart->setProperty("nodeWidthField", QStringLiteral("@OrgWidthField"));
    chart->setProperty("nodeHeightField", QStringLiteral("@OrgHeightField"));
    chart->setProperty("editing", false);
    chart->setProperty("threeDimensional", true);
    chart->setProperty("animated", true);
    chart->setProperty("lineWidth", 2);
    // Kind 12 alone gets default nodes of 140 by 50 and a fixed-width font, in which caption text
    // keeps its column alignment.
    if (kind == 12) {
        chart->setProperty("defaultNodeHeight", 50);
        chart->setProperty("defaultNodeWidth", 140);
        chart->setProperty("imageAlign", QStringLiteral("TopCenter"));
        chart->setFont(QFont(QStringLiteral("Lucida Console")));
    }
    m_main.HookListEvents(chart);
    m_slots[slot - 1].org = chart;
}

void KindLists::AssignOrgs()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.AssignOrgs"), [this] {
        const int kind = AppState::instance().currentRecordKind;
        const int slot = KindViewIndex(kind);
        // Deletion is off for every kind in the chart view, unlike the grid and tree views, which
        // start by enabling it.
        setDeleteButton(false);
        if (slot == 0)
            return;
        Slot &entry = m_slots[slot - 1];
        if (treeKind(kind) && !entry.orgCreated) {
            entry.orgCreated = true;
            createOrg(slot, kind);
        }
        if (entry.org)
            entry.org->setDataSource(mainSource(kind));
    });
}

// Re-reads the data behind the current kind. Pending edits are posted first, so the refreshed rows
// include them, and the payroll synchronization comes before the kind's own tables, so that
// whatever it changes there is read as well.
void KindLists::RefreshButton()
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Refreshing"), true);
    TovrinCommon::Guarded(QStringLiteral("Custom.RefreshButton"), [this] {
        const int kind = AppState::instance().currentRecordKind;
        DataRules::PostPending(DataRules::kindPostOrder(kind), m_dataSets, QStringLiteral("(PRG) Custom.RefreshButton"));
        if (Engine::DataSet *contacts = m_dataSets(QStringLiteral("TCommonTables.FcomContactLookup")))
            if (contacts->isActive())
                contacts->refresh();
        PayrollServices::instance().PayrollSynchronize();
        if (Engine::DataSet *contactStaff = m_dataSets(QStringLiteral("FContactStaffLookup")))
            if (contactStaff->isActive())
                contactStaff->refresh();
        for (const QString &name : refreshTables(kind)) {
            Engine::DataSet *dataSet = m_dataSets(name);
            // Names the finder cannot resolve and closed datasets are passed over, so a refresh
            // never opens a table.
            if (dataSet && dataSet->isActive())
                dataSet->refresh();
        }
        // This has to follow the loop, because it reads the code and emergency types from the
        // TStaff record just refreshed.
        if (kind == 2)
            synchronizeEmployee();
    });
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
}

// The refreshed employee's emergency contacts stand on his types again, and the address and
// phone displays show the refreshed sets.
void KindLists::synchronizeEmployee()
{
    TCustomTables *custom = TCustomTables::instance();
    Engine::DataSet *staff = m_dataSets(QStringLiteral("TStaff"));
    // Without a current employee there is no Code to select contacts by, and the address displays
    // are left alone too.
    if (!custom || !staff || !staff->isActive() || staff->isEmpty())
        return;
    const qint64 code = staff->fieldByName(QStringLiteral("Code"))->asInteger();
    // Each emergency table is paired with the TStaff field that holds its type; swapping them
    // would show one type's contacts in the other's set.
    const std::pair<const char *, const char *> sets[] = {{"TStaffEmergency", "SetEmergencyType1"},
                                                          {"TStaffEmergency2", "SetEmergencyType2"}};
    for (const auto &[table, type] : sets)
        if (Engine::DataSet *emergency = m_dataSets(QLatin1String(table)); emergency && emergency->isActive())
            custom->SynchronizeEmergency(*emergency, code, staff->fieldByName(QLatin1String(type))->asInteger());
    custom->SynchronizeAddressPhone(0);
}

// Refreshes the dataset below the current slot's tree and leaves the view's binding as it is. A
// slot without a tree, or a closed dataset, makes it a no-op.
void KindLists::RefreshTreeData()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.RefreshTreeData"), [this] {
        Toolkit::DataTreeList *list = current().tree;
        if (list && list->dataSource() && list->dataSource()->dataSet() && list->dataSource()->dataSet()->isActive())
            list->dataSource()->dataSet()->refresh();
    });
}

// Disables the delete button for a tree not bound to any data source. It never enables the button;
// the Assign methods do that.
void KindLists::TreeDeleteCheck()
{
    Toolkit::DataTreeList *list = current().tree;
    if (list && !list->dataSource())
        setDeleteButton(false);
}

// Qt deletes a widget's children with it, so a view left under another parent would vanish when
// that parent is destroyed. The created flags would still be set and the Assign methods would not
// build it again, so call this before such a parent goes away.
void KindLists::takeBack()
{
    for (Slot &entry : m_slots) {
        for (QWidget *view : {static_cast<QWidget *>(entry.grid.data()), static_cast<QWidget *>(entry.tree.data()),
                              static_cast<QWidget *>(entry.org.data())}) {
            if (view && view->parentWidget() != &m_main) {
                // Hidden before it moves, so the view does not appear in the main window until
                // something shows it there.
                view->hide();
                view->setParent(&m_main);
            }
        }
    }
}
