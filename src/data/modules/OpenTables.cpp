#include "OpenTables.h"

#include "OpenTablesKinds.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/SchemaCache.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/FieldDefinitions.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/DataModule.h"
#include "shared/ShareState.h"
#include "shared/catalogue/FieldTags.h"
#include "toolkit/RefreshBatch.h"

#include <memory>
#include <optional>
#include <vector>

namespace CustomData {

namespace {

using Catalogue::FieldTags::Hidden;
using Catalogue::FieldTags::Shown;

const QString ScreenMode = QStringLiteral("Screen");
const QString ReportMode = QStringLiteral("Report");
const QString SecondModulePrefix = QStringLiteral("CustomTables1.");

// The record kinds the opening branches on.
enum RecordKind {
    Payroll = 1,
    StaffBiography = 2,
    StaffIssue = 4,
    StaffMonetary = 5,
    Hazard = 6,
    Incident = 7,
    Area = 10,
    CompanyStructure = 11,
    CompanyPositions = 12,
};
constexpr int PayrollTab = 9;      // of the staff biography
constexpr int RemunerationTab = 1; // of the staff monetary kind

// View-scope bits of ShareState::UserViewWhich.
constexpr int ViewSubordinates = 2;
constexpr int ViewSecurityLevel = 8;
constexpr int ViewChosenLocations = 16;

// The lists Custom.LocationPositionSync builds.
constexpr int SyncStaff = 1;
constexpr int SyncAreas = 2;

// A lookup or work cursor's Tag once it holds its master's fields.
constexpr int FieldsCopied = 1;

// What the shared step opens, by range of kinds, in this order.
struct SharedOpening
{
    int firstKind;
    int lastKind;
    std::vector<const char *> dataSets;
};
const SharedOpening SharedOpenings[] = {
    {OpenTablesKinds::FirstKind, OpenTablesKinds::LastKind, {"FContactStaff", "TPosition"}},
    {StaffBiography, StaffMonetary, {"CustomTables1.FStaffPositionWork", "CustomTables1.FStaffWork", "TStaff"}},
    {Hazard, Area, {"TArea"}},
    {Hazard, Incident, {"TEquipment"}},
};

// What a master's BeforeOpen opens first.
struct BeforeOpening
{
    const char *master;
    std::vector<const char *> dataSets;
};
const BeforeOpening BeforeOpenings[] = {
    {"FContactStaff", {"CustomTables1.FStaffWork"}},
    {"TStaff", {"QCourseDur"}},
    {"TIncidentEmployee", {"FIncidentBodyParts", "CustomTables1.FIncidentWork"}},
    {"THazardAction", {"CustomTables1.FHazardWork"}},
    {"TPosition", {"CustomTables1.FPositionWork", "CustomTables1.FLocationWork", "FContactStaff"}},
};

// Rights are read through the one accessor: only 'Y' grants, so a short rights text hides.
bool remunerationHidden()
{
    return !Rights::user(Rights::viewScreen(StaffMonetary))
           || !Rights::user(Rights::viewTab(StaffMonetary, RemunerationTab));
}

bool payrollHidden()
{
    return !MainWindowServices::FormVisible(StaffBiography)
           || !MainWindowServices::TabVisible(StaffBiography, PayrollTab)
           || !Rights::user(Rights::viewScreen(StaffBiography))
           || !Rights::user(Rights::viewTab(StaffBiography, PayrollTab));
}

// Pay fields kept out of the field lists of users who may not see them.
struct HiddenFields
{
    const char *master;
    const QStringList &(*fields)();
    bool (*hidden)();
};
const HiddenFields HiddenFieldSets[] = {
    {"TStaff", &Catalogue::FieldTags::staffRemunerationFields, &remunerationHidden},
    {"TStaff", &Catalogue::FieldTags::staffPayrollFields, &payrollHidden},
    {"TStaffLeave", &Catalogue::FieldTags::leaveRemunerationFields, &remunerationHidden},
};

// What a master's AfterOpen does with each of its cursors.
enum class Rely {
    CopyFields,           // given the master's fields once (closed first), then opened
    CopyFieldsWhenClosed, // the same, but an open cursor keeps its fields
    OpenOnly,
};
struct RelyCursor
{
    const char *master;
    const char *cursor;
    Rely rely = Rely::CopyFields;
    bool staffCode = false; // also gets the calculated @StaffCode
};
const RelyCursor RelyCursors[] = {
    {"TStaff", "FStaff"},
    {"FContactStaff", "FContactStaffLookup", Rely::CopyFields, true},
    {"FContactStaff", "FContactStaffLookup2", Rely::CopyFields, true},
    {"TStaffEmployment", "FStaffEmploymentLookup"},
    {"TStaffRemuneration", "FStaffRemunerationCalc"},
    {"TStaffRemuneration", "CustomTables1.FStaffRemunerationWork", Rely::CopyFieldsWhenClosed},
    {"TLocation", "FLocationLookup"},
    {"TPosition", "FPositionLookup"},
    {"THazard", "FHazardLookup"},
    {"TIncident", "FIncidentLookup"},
    {"TIncidentEmployee", "FIncidentEmployeeLookup"},
    {"TEquipment", "FEquipmentLookup"},
    {"TEquipment", "CustomTables1.FEquipmentWork", Rely::OpenOnly},
    {"TCommittee", "FCommitteeLookup"},
    {"TCommittee", "CustomTables1.FCommitteeWork", Rely::OpenOnly},
    {"TArea", "FAreaLookup"},
    {"TArea", "CustomTables1.FAreaWork", Rely::OpenOnly},
    {"TArea", "CustomTables1.FAreaWork1", Rely::OpenOnly},
};

bool named(const Engine::DataSet &dataSet, const char *name)
{
    return dataSet.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool kindOpened(int kind)
{
    const auto &opened = AppState::instance().kindTablesOpened;
    return kind >= 1 && kind <= int(opened.size()) && opened[size_t(kind - 1)];
}

// The target (closed) drops whatever fields it had and takes a copy of each of the source's.
void replaceFields(const Engine::DataSet &source, Engine::DataSet &target)
{
    for (const QString &name : target.fieldNames())
        target.removeField(name);
    TovrinCommon::DuplicateTableDef(source, target);
}

// The staff code of a staff contact, filled by the cursor's own calculated-field handler.
void addStaffCodeField(Engine::DataSet &cursor)
{
    const auto *table = dynamic_cast<const Engine::Table *>(&cursor);
    const QString tableName = table ? table->tableName() : QStringLiteral("Contact.DAT");
    constexpr int RightAligned = 1;
    TovrinCommon::CreateField(Engine::FieldKind::Calculated, int(Engine::FieldType::Integer), tableName, false, cursor,
                              false, false, RightAligned, Hidden, 0, 5, QStringLiteral("Staff Code"),
                              QStringLiteral("@StaffCode"));
}

} // namespace

KindTables::KindTables(const KindTableModules &modules, KindTableHooks hooks)
    : m_modules(modules)
    , m_hooks(std::move(hooks))
{
}

Engine::DataSet *KindTables::find(const QString &name) const
{
    if (name.startsWith(SecondModulePrefix, Qt::CaseInsensitive))
        return m_modules.custom1.component(name.mid(SecondModulePrefix.size()));
    return m_modules.custom.component(name);
}

Engine::DataSet &KindTables::dataSet(const QString &name) const
{
    if (Engine::DataSet *found = find(name))
        return *found;
    throw Engine::NotFound(QStringLiteral("%1 has no component %2").arg(m_modules.custom.name(), name));
}

void KindTables::OpenTables(const QString &mode, int kind)
{
    // Every cursor opened, refreshed or moved here tells the controls bound to it to show their
    // values again: while a record window is being made (its handlers write no control), they
    // show them once, when the kind's tables are all open.
    std::optional<Toolkit::RefreshBatch> shownOnce;
    if (AppState::instance().starting)
        shownOnce.emplace();
    TovrinCommon::Guarded(QStringLiteral("CustomData.OpenTables"), [&] {
        if (mode == ScreenMode) {
            auto &opened = AppState::instance().kindTablesOpened;
            if (kind >= 1 && kind <= int(opened.size())) {
                // Set before opening and left set after a failure: the kind waits for the
                // record windows to close before it is tried again.
                if (opened[size_t(kind - 1)])
                    return;
                opened[size_t(kind - 1)] = true;
            }
        } else if (mode != ReportMode) {
            return;
        }
        openSequence(kind);
        if (kind >= Hazard && kind <= Area)
            MainWindowServices::LocationPositionSync(SyncAreas);
        else if ((kind == CompanyStructure || kind == CompanyPositions)
                 && TovrinCommonShare::SecurityFlagSet(ViewSubordinates | ViewChosenLocations))
            MainWindowServices::LocationPositionSync(SyncStaff);
        try {
            AdministrationServices::SetLevelFields();
        } catch (...) {
            // Labels are cosmetic: the tables are open, and that is what the caller waits for.
        }
    });
}

void KindTables::openSequence(int kind)
{
    // A kind opens dozens of cursors at once: on the server the catalogue is asked once for them
    // all instead of a round trip each.
    const Engine::SchemaCache::Hold catalogueHeld;
    for (const char *name : OpenTablesKinds::sequence(kind)) {
        if (name == OpenTablesKinds::SharedStep)
            OpenTablesShared(kind);
        else
            TovrinCommon::CheckTableOpen(find(QLatin1String(name)));
    }
}

void KindTables::OpenTablesShared(int kind)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.OpenTablesShared"), [&] {
        for (const SharedOpening &opening : SharedOpenings) {
            if (kind < opening.firstKind || kind > opening.lastKind)
                continue;
            for (const char *name : opening.dataSets)
                TovrinCommon::CheckTableOpen(find(QLatin1String(name)));
        }
        if (kind < StaffBiography || kind > StaffMonetary)
            return;
        // The staff lists are built by the first staff kind opened; the routine builds them once
        // per run anyway.
        for (int other = Payroll; other <= StaffIssue; ++other)
            if (other != kind && kindOpened(other))
                return;
        if (TovrinCommonShare::SecurityFlagSet(ViewSubordinates | ViewSecurityLevel | ViewChosenLocations))
            MainWindowServices::LocationPositionSync(SyncStaff);
    });
}

void KindTables::OpenTablesBefore(Engine::DataSet &master)
{
    for (const BeforeOpening &opening : BeforeOpenings) {
        if (!named(master, opening.master))
            continue;
        for (const char *name : opening.dataSets)
            dataSet(QLatin1String(name)).open();
    }
    if (named(master, "FContactStaff"))
        prepareContactStaff(master);
    else if (named(master, "TPosition") && m_hooks.positionDescriptionsChanged)
        *m_hooks.positionDescriptionsChanged = false;
    hideFields(master);
}

void KindTables::prepareContactStaff(Engine::DataSet &contactStaff)
{
    // Opened once and never closed, so this runs once; a second opening keeps the copy (and
    // the fields controls may hold) as it is.
    if (m_contactStaffCopied)
        return;
    m_contactStaffCopied = true;
    replaceFields(m_modules.common.dataSet(QStringLiteral("TcomContact")), contactStaff);
    if (Engine::Field *company = contactStaff.findField(QStringLiteral("CompanyCode")))
        company->onValidate = m_hooks.CompanyCodeValidate;
}

void KindTables::hideFields(Engine::DataSet &master)
{
    for (const HiddenFields &set : HiddenFieldSets) {
        if (!named(master, set.master) || !set.hidden())
            continue;
        for (const QString &name : set.fields())
            if (Engine::Field *field = master.findField(name))
                field->setTag(Hidden);
    }
    if (named(master, "TStaff") && MainWindowServices::SecurityButtonVisible())
        if (Engine::Field *level = master.findField(QStringLiteral("SecurityLevel")))
            level->setTag(Shown);
}

void KindTables::OpenTablesRely(Engine::DataSet &master)
{
    for (const RelyCursor &entry : RelyCursors) {
        if (!named(master, entry.master))
            continue;
        Engine::DataSet &cursor = dataSet(QLatin1String(entry.cursor));
        if (entry.rely != Rely::OpenOnly && cursor.tag() == 0) {
            cursor.setTag(FieldsCopied);
            if (entry.rely == Rely::CopyFields || !cursor.isActive()) {
                cursor.close();
                replaceFields(master, cursor);
                if (entry.staffCode)
                    addStaffCodeField(cursor);
            }
        }
        cursor.open();
    }
}

void KindTables::registerHandlers(const KindTableModules &modules, KindTableHooks hooks)
{
    auto opening = std::make_shared<KindTables>(modules, std::move(hooks));
    modules.custom.registerHandler(QStringLiteral("OpenTablesBefore"),
                                   [opening](Engine::DataSet &dataSet) { opening->OpenTablesBefore(dataSet); });
    modules.custom.registerHandler(QStringLiteral("OpenTablesRely"),
                                   [opening](Engine::DataSet &dataSet) { opening->OpenTablesRely(dataSet); });
}

} // namespace CustomData
