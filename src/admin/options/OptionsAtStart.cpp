/*
 * Loads option values into OptionsInForce at the main form's start and answers questions that
 * depend on them. install() hands over the routines; FMainFormCreateEnd then reads the key table
 * group by group, and in between works out the location levels, sets the payroll timer, fills the
 * code caches and loads the risk matrices, ending with the logged-in user. SetLevelFields uses the
 * level count and names left by that run, so it has to come after it.
 */
#include "OptionsAtStart.h"

#include "data/contacts/ContactFields.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/RiskMatrix.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "shared/DataModule.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/custom/CustomDataShare.h"

#include <QTimer>
#include <iterator>
#include <stdexcept>

namespace Admin::OptionsAtStart {

namespace {

// The groups of keys, read in this order with other work between them.
enum Group { Structure, LeaveEducationPay, Areas, Web };
struct GroupRange
{
    int first;
    int count;
};

// Null when the module is not there; the callers test the result before using it.
Engine::DataSet *component(const char *module, const char *name)
{
    DataModule *owner = DataModule::named(QLatin1String(module));
    return owner ? owner->component(QLatin1String(name)) : nullptr;
}

} // namespace

// The order matters: readGroup picks keys by position, so a key added, removed or moved needs the
// ranges in groups changed to match.
const KeyDecl keys[] = {
    // Structure
    {"StructureActive", 16},
    {"strucPolNewWebVisible", 16},
    {"strucPolNewToAll", 16},
    {"LocationList", 16},
    // Leave, education, remuneration
    {"bioLeavePrefUnit", 7},
    {"lveUseApprove", 7},
    {"lveHideApprove", 7},
    {"lveUseConfirm", 7},
    {"lveHideConfirm", 7},
    {"lveUsePayroll", 7},
    {"lveUseAutoApprove", 7},
    {"lveUseAutoConfirm", 7},
    {"educAutoApproved", 8},
    {"remAutoCalcSuper", 10},
    {"remSuperPercent", 10},
    // Areas
    {"areaTimeframeUnit", 15},
    {"areaTimePrefUnit", 15},
    {"areaShowWorkedTime", 15},
    {"areaShowHeadCount", 15},
    {"areaTimeDecimal", 15},
    {"areaHeadDecimal", 15},
    {"areaConfirmInactive", 15},
    {"areaGuidNewWebVisible", 15},
    {"areaGuidNewToAll", 15},
    // Web logins
    {"webAutoCreateLogin", 2},
    {"webGracePeriod", 2},
    {"webGracePeriodDays", 2},
    {"webSFS", 2},
    {"webSFSLts", 2},
    {"webSFF", 2},
    {"webSFFLts", 2},
    {"webFSS", 2},
    {"webFSSLts", 2},
    {"webFSF", 2},
    {"webFSFLts", 2},
    {"webUniqueNbr", 2},
    {"webPayrollKey", 2},
    {"webDefaultProfileCode", 2},
    {"webLoginEmergencyContact", 2},
    {"webDefaultSecQuestion", 2},
    {"webDefaultSecAnswer", 2},
};
const int keyCount = int(std::size(keys));

namespace {

// Indexed by Group, so the rows follow the enum's order. Each start is the previous start plus its
// count: 0, 4, 15, 24, and the last 17 bring the total to 41 keys.
const GroupRange groups[] = {{0, 4}, {4, 11}, {15, 9}, {24, 17}};

void readGroup(const MemIniFile &options, Group group)
{
    AdministrationServices::OptionsInForce &inForce = AdministrationServices::optionsInForce();
    const GroupRange range = groups[group];
    // A key such as bioLeavePrefUnit is filed as BIOLEAVEPREFUNIT, so code that looks into values
    // directly has to use upper case.
    for (int i = range.first; i < range.first + range.count; ++i)
        inForce.values.insert(QString::fromLatin1(keys[i].key).toUpper(), read(options, keys[i]));
}

} // namespace

const KeyDecl *find(const QString &key)
{
    for (const KeyDecl &decl : keys)
        if (key.compare(QLatin1String(decl.key), Qt::CaseInsensitive) == 0)
            return &decl;
    return nullptr;
}

QVariant read(const MemIniFile &options, const KeyDecl &decl)
{
    const QString key = QLatin1String(decl.key);
    // A key unknown to OptionValues is a mismatch between the two tables, not a missing setting,
    // so it throws instead of giving a default.
    if (!OptionValues::find(key))
        throw std::invalid_argument(std::string("Option key not in the option table: ") + decl.key);
    return OptionValues::value(options, key);
}

// Blank items do not count, so trailing separators add no levels: "Site;Room;;;;;;;;" gives 2 and
// an empty list gives 0. An inactive structure has no levels, whatever the list says.
int LevelCount(const QString &locationList, bool structureActive)
{
    if (!structureActive)
        return 0;
    return int(locationList.split(QLatin1Char(';'), Qt::SkipEmptyParts).size());
}

// Entries beyond levelCount stay empty, and a count above ten is cut to the array's size.
// QList::value gives an empty string past the end of the list, so a short list does not fail.
std::array<QString, 10> LevelDescriptions(const QString &locationList, int levelCount)
{
    std::array<QString, 10> levels;
    const QStringList items = locationList.split(QLatin1Char(';'));
    for (int n = 1; n <= qMin(levelCount, 10); ++n)
        levels[n - 1] = items.value(n - 1);
    return levels;
}

// Finds the user's contact and decides whether the view is limited to the areas chosen for the
// user. A user or group that is not found gives the limited view and an error report instead of an
// exception. Closed datasets are opened here and left open.
UserValues ReadUserValues(Engine::DataSet &users, Engine::DataSet &groupList, Engine::DataSet *contacts,
                          const QString &userCode, const QString &groupCode)
{
    UserValues values;
    if (!users.isActive())
        users.open();
    if (!users.locate(QStringLiteral("Code"), userCode)) {
        values.UserSelectedAreasOnly = true;
        TovrinCommon::CallError(QStringLiteral("The user %1 was not found: only the areas chosen for the user are shown")
                                    .arg(userCode));
        return values;
    }
    if (users.fieldByName(QStringLiteral("LinkedFlag"))->asBoolean()) {
        values.UserContactCode = users.fieldByName(QStringLiteral("ContactCode"))->asInteger();
        // The contact code is kept even when there is no contacts dataset or no matching contact;
        // just the full name is then left unset.
        if (contacts) {
            if (!contacts->isActive())
                contacts->open();
            if (contacts->locate(QStringLiteral("Code"), values.UserContactCode))
                values.UserFullName = contacts->fieldByName(QStringLiteral("FullName"))->asString();
        }
    }
    const bool ownAreaFlag = users.fieldByName(QStringLiteral("AreaFlag"))->asBoolean();
    // The user's own flag decides when there is no group or the override is set; otherwise the
    // group's does. A user with AreaFlag false in a group with AreaFlag true is therefore limited
    // unless AreaGroupOverride is set.
    if (groupCode.isEmpty() || users.fieldByName(QStringLiteral("AreaGroupOverride"))->asBoolean()) {
        values.UserSelectedAreasOnly = ownAreaFlag;
        return values;
    }
    if (!groupList.isActive())
        groupList.open();
    if (groupList.locate(QStringLiteral("Code"), groupCode)) {
        values.UserSelectedAreasOnly = groupList.fieldByName(QStringLiteral("AreaFlag"))->asBoolean();
    } else {
        values.UserSelectedAreasOnly = true;
        TovrinCommon::CallError(
            QStringLiteral("The group %1 of user %2 was not found: only the areas chosen for the user are shown")
                .arg(groupCode, userCode));
    }
    return values;
}

// The timer is stopped first, so it stays off when no connection is active. Minutes become
// milliseconds: 5 gives 300000. A failure stops it again and is reported, so the start-up steps
// that follow still run.
void ArmPayrollTimer(QTimer &payrollTimer, int refreshMinutes)
{
    try {
        payrollTimer.stop();
        if (PayrollServices::instance().ActiveConnectionCount() > 0) {
            payrollTimer.setInterval(refreshMinutes * 60000);
            payrollTimer.start();
        }
    } catch (...) {
        payrollTimer.stop();
        TovrinCommon::CallError(QStringLiteral("(P19) Problem setting up payroll/HR sycnrhonize timer\r\r")
                                + TovrinCommon::exceptionMessage(std::current_exception()));
    }
}

// A missing dataset is passed over without an error, and a failure is reported under this
// routine's own name.
void RefreshLeaveTypes()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.RefreshLeaveTypes"), [] {
        if (Engine::DataSet *accrualTypes = component("TCustomTables", "QAccrualType"))
            CustomDataShare::LoadCodeTable(*accrualTypes);
    });
}

// Works like RefreshLeaveTypes but goes through the float loader.
void RefreshCourseDuration()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.RefreshCourseDuration"), [] {
        if (Engine::DataSet *durations = component("TCustomTables", "QCourseDur"))
            CustomDataShare::LoadCodeTableFloat(*durations);
    });
}

// The steps share one Guarded call, so an exception that escapes one of them skips those after it.
void FMainFormCreateEnd(QTimer &payrollTimer)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.FMainFormCreateEnd"), [&payrollTimer] {
        const MemIniFile &options = OptionsStore::OptionsIni();
        AdministrationServices::OptionsInForce &inForce = AdministrationServices::optionsInForce();
        // 1. The structure and its location levels.
        readGroup(options, Structure);
        // Read back from the values readGroup has just filed. The order is fixed: the level count
        // needs this flag and the list, and the level names need the count.
        inForce.StructureActive = inForce.boolean(QStringLiteral("StructureActive"));
        const QString locationList = inForce.text(QStringLiteral("LocationList"));
        inForce.LevelCount = LevelCount(locationList, inForce.StructureActive);
        AppState::instance().locationLevelNames = LevelDescriptions(locationList, inForce.LevelCount);
        // 3. The payroll synchronise timer.
        ArmPayrollTimer(payrollTimer, int(OptionValues::integer(options, QStringLiteral("PayrollRefreshRate"))));
        // 4., 5. Leave, education and remuneration, and the code caches.
        readGroup(options, LeaveEducationPay);
        RefreshLeaveTypes();
        RefreshCourseDuration();
        // 6. Areas. 7. The risk matrices.
        readGroup(options, Areas);
        RiskMatrix::LoadRiskMatrix(HazardMatrix(), options);
        RiskMatrix::LoadRiskMatrix(IncidentMatrix(), options);
        // 8. Web logins.
        readGroup(options, Web);
        // 9. The logged-in user.
        MainWindowServices::values().UserContactCode = -1;
        // Cleared before the datasets are looked up, so the early return below leaves no earlier
        // name behind.
        AppState::instance().userFullName.clear();
        inForce.UserSelectedAreasOnly = false;
        Engine::DataSet *users = component("SecurityTables", "TcomUser");
        Engine::DataSet *groupList = component("SecurityTables", "QGroupList");
        if (!users || !groupList)
            return;
        const UserValues user = ReadUserValues(*users, *groupList, component("TCommonTables", "FcomContactLookup"),
                                               AppState::instance().userCode,
                                               AdministrationServices::values().UserGroupCode);
        MainWindowServices::values().UserContactCode = int(user.UserContactCode);
        AppState::instance().userFullName = user.UserFullName;
        inForce.UserSelectedAreasOnly = user.UserSelectedAreasOnly;
    });
}

// With UserViewWhich at 4, kinds 6 to 12 are refused whatever the rights, while kinds 2 to 5 still
// go on to the check of the user's screen right.
bool KindAvailable(int kind)
{
    if (kind < 2 || kind > 12)
        return false; // kind 1 is never offered
    const bool ownDetailsOnly = ShareState::instance().UserViewWhich == 4;
    if (kind >= 6 && ownDetailsOnly)
        return false;
    return Rights::user(Rights::viewScreen(kind));
}

// With a LevelCount of 3, LevelDescription1 to 3 get tag 0 and the level's name as label, while 4
// to 10 get tag 9 and keep the label they had.
void SetLevelFields()
{
    const AdministrationServices::OptionsInForce &inForce = AdministrationServices::optionsInForce();
    const std::array<QString, 10> &levels = AppState::instance().locationLevelNames;
    struct LevelField
    {
        const char *module;
        const char *table;
        const char *field;
        const char *suffix; // appended to the label
    };
    // The suffix tells the two sets of staff fields apart: a level named Site is labelled "Site"
    // in one and "Site Previous" in the other.
    static const LevelField fields[] = {
        {"TCustomTables", "TLocation", "LevelDescription", ""},
        {"TCustomTables", "TPosition", "LocLevelDescription", ""},
        {"TCustomTables", "FPosition", "LocLevelDescription", ""},
        {"TCustomTables", "TStaff", "LocLevelDescription", ""},
        {"TCustomTables", "TStaff", "LocLevelDescriptionPrevious", " Previous"},
        {"TCustomTables", "TArea", "LocLevelDescription", ""},
        {"TCustomTables", "FAreaLookup", "LocLevelDescription", ""},
    };
    TovrinCommon::Guarded(QStringLiteral("Custom.SetLevelFields"), [&] {
        for (int n = 1; n <= 10; ++n) {
            const bool used = n <= inForce.LevelCount;
            const QString label = levels[n - 1];
            for (const LevelField &entry : fields) {
                Engine::DataSet *table = component(entry.module, entry.table);
                // Closed datasets are passed over, so one opened later keeps its old tags and
                // labels until this routine runs again.
                if (!table || !table->isActive())
                    continue;
                Engine::Field *field = table->findField(QLatin1String(entry.field) + QString::number(n));
                if (!field)
                    continue;
                field->setTag(used ? 0 : 9);
                if (used)
                    field->setDisplayLabel(label + QLatin1String(entry.suffix));
            }
        }
    });
}

bool ContactIsNotStaff(const Engine::DataSet &contacts)
{
    return ContactAssociations::contactIsNotStaff(contacts);
}

// The main form's start reaches this code through these pointers, so they have to be set before it
// runs.
void install()
{
    AdministrationServices::MainFormStart &start = AdministrationServices::mainFormStart();
    start.FMainFormCreateEnd = FMainFormCreateEnd;
    start.KindAvailable = KindAvailable;
    AdministrationServices::setLevelFieldsRoutine(SetLevelFields);
}

} // namespace Admin::OptionsAtStart
