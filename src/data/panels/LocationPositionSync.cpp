/*
 * Builds the lists of codes a restricted user may see, then switches on the filters made from
 * them. LocationPositionSync creates a short-lived Sync over a finder and a user; staffLists runs
 * the steps chosen by the view bits, and areaList deals with areas. What lasts between calls is
 * the lists themselves: one that is already open is taken as filled. A filter copies the codes of
 * its list when it is switched on, so the steps fill a list first and set the filter after, again
 * when memStaff may have grown.
 */
#include "LocationPositionSync.h"

#include "data/edits/EditHandlers.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

namespace CustomData {

namespace {

using namespace ViewBits;
constexpr int LocationKey = 1;
constexpr int AreaKey = 2;

const char PositionsAtLocation[] = "select Code, Identifier from Position where LocationCode = :LocationCode";

class Sync
{
public:
    Sync(const DataRules::DataSetFinder &find, const SyncUser &user) : m_find(find), m_user(user) {}

    // The order matters: subordinates() builds memStaff only while that list is closed, and both
    // chosenLocations() and ownDetails() open it, so after either of them no subordinates would be
    // added. With bits 2 and 4 set (which = 6), the subordinates are built first, then the user's
    // own row is added if missing and TStaff is filtered again.
    void staffLists()
    {
        if (has(Subordinates))
            subordinates();
        if (has(Chosen) && !chosenLocations())
            return;
        if (has(OwnDetails) && m_user.linkedContact > 0)
            ownDetails();
        // A view by level adds no rows to memStaff; with which = 8 this is the one step that runs,
        // and the TStaff filter is the level condition alone.
        if (has(SecurityLevel))
            filter("TStaff");
    }

    void areaList()
    {
        if (!m_user.selectedAreasOnly)
            return;
        Engine::DataSet &areas = get("memArea");
        if (areas.isActive())
            return;
        areas.open();
        Engine::DataSet &access = get("TUserAccess");
        TovrinCommon::CheckTableOpen(&access);
        // The filters below copy the codes of memArea, so it has to be filled first. FAreaLookup
        // is handed over here and is also one of the tables those filters cover, which is another
        // reason for them to come last.
        CustomShare::LoadUserKeys(m_user.userCode, QStringLiteral("AreaCode"), AreaKey, opened("FAreaLookup"), areas,
                                  access);
        // The area tables, the safety records tied to areas and the lookups of the selection
        // combos, all of one table.
        SwitchSecurityFilters(SecurityFilterGroup::Areas, m_find, m_user.scope);
    }

private:
    bool has(int bit) const { return (m_user.scope.which & bit) != 0; }

    // A missing component ends the routine with NotFound, whereas the filter switches skip a table
    // or return false.
    Engine::DataSet &get(const char *name) const
    {
        if (Engine::DataSet *found = m_find(QLatin1String(name)))
            return *found;
        throw Engine::NotFound(QStringLiteral("No component %1").arg(QLatin1String(name)));
    }

    // A cursor the lists are read from, opened when it is not yet.
    Engine::DataSet &opened(const char *name) const
    {
        Engine::DataSet &dataSet = get(name);
        openIfClosed(dataSet);
        return dataSet;
    }

    void filter(const char *table) const { SwitchSecurityFilter(QLatin1String(table), m_find, m_user.scope); }

    static void openIfClosed(Engine::DataSet &list)
    {
        if (!list.isActive())
            list.open();
    }

    // The staff code of the user's own employee: 0 when the login names no contact, the contact
    // has no staff row, or the lookup fails.
    qint64 ownStaffCode() const
    {
        if (m_user.linkedContact < 1)
            return 0;
        try {
            // opened() is called inside the try, so an EngineError while opening FStaffWork gives
            // 0 just as a failed lookup does.
            const QVariantList found =
                opened("FStaffWork").lookup(QStringLiteral("ContactCode"), {m_user.linkedContact}, QStringLiteral("Code"));
            return found.isEmpty() ? 0 : found.first().toLongLong();
        } catch (const Engine::EngineError &) {
            return 0;
        }
    }

    void subordinates()
    {
        Engine::DataSet &staff = get("memStaff");
        Engine::DataSet &positions = get("memPosition");
        // When memStaff is open from an earlier run, nothing is built and the two filters are only
        // set again from the rows it holds.
        if (!staff.isActive()) {
            staff.open();
            openIfClosed(positions);
            // A login linked to no employee builds no list: the empty lists then show nothing.
            if (m_user.contactCode != -1) {
                if (const qint64 own = ownStaffCode(); own > 0)
                    CustomShare::BuildCurrentPositions(own, staff, &positions, opened("FStaffPositionWork"),
                                                       opened("FPositionWork"), opened("FStaffWork"));
            }
        }
        // Needed when memStaff was already open but memPosition was not, since the TPosition
        // filter is made from that list's rows.
        openIfClosed(positions);
        filter("TStaff");
        filter("TPosition");
    }

    // False when the location list was built before: the routine ends there.
    bool chosenLocations()
    {
        Engine::DataSet &locations = get("memLocation");
        if (locations.isActive())
            return false;
        locations.open();
        CustomShare::LoadUserKeys(m_user.userCode, QStringLiteral("LocationCode"), LocationKey, opened("FLocationLookup"),
                                  locations, get("TUserAccess"));
        filter("TLocation");
        Engine::DataSet &staff = get("memStaff");
        openIfClosed(staff);
        addStaffAtLocations(locations, staff);
        filter("TStaff");
        return true;
    }

    void addStaffAtLocations(Engine::DataSet &locations, Engine::DataSet &staff)
    {
        // get() returns the DataSet base, while the statement text, its preparation and its
        // parameter need a Query. The component is shared work space, so it is closed before its
        // text is replaced and again when the loop is done.
        auto *work = dynamic_cast<Engine::Query *>(&get("qWork"));
        if (!work)
            throw Engine::NotFound(QStringLiteral("qWork is not a query"));
        // The location codes are copied out before the loop, so the loop does not depend on where
        // memLocation stands.
        const QList<QVariantList> chosen = RuleSupport::readRows(locations, {QStringLiteral("LocationCode")});
        Engine::DataSet &holdings = opened("FStaffPositionWork");
        Engine::DataSet &positions = opened("FPositionWork");
        Engine::DataSet &staffWork = opened("FStaffWork");
        // The positions of every location in turn, the statement translated once and run again for each, then their
        // holders with one pass over the holdings: what BuildAccessLevels position by position
        // would add, in the same order.
        work->close();
        work->setSql(QLatin1String(PositionsAtLocation));
        work->prepare();
        // Collects codes across the whole loop: if location 3 has positions 10 and 11 and location
        // 5 has 12, it ends as 10, 11, 12 and the holders are looked for once.
        QList<qint64> atLocations;
        for (const QVariantList &location : chosen) {
            work->setParam(QStringLiteral("LocationCode"), location.first());
            RuleSupport::openOrRefresh(*work);
            for (const QVariantList &position : RuleSupport::readRows(*work, {QStringLiteral("Code")}))
                atLocations << position.first().toLongLong();
        }
        work->close();
        CustomShare::BuildAccessLevelsOf(atLocations, staff, nullptr, false, holdings, positions, staffWork);
    }

    void ownDetails()
    {
        Engine::DataSet &staff = get("memStaff");
        openIfClosed(staff);
        const qint64 own = ownStaffCode();
        // The subordinate or location step may have listed this employee already, so the row is
        // added only when its code is missing.
        if (!visibleCodes(staff, QStringLiteral("StaffCode")).contains(own)) {
            staff.append();
            staff.fieldByName(QStringLiteral("StaffCode"))->setValue(own);
            staff.post();
        }
        filter("TStaff");
    }

    // Both are references, so a Sync must not outlive the finder and user passed to it;
    // LocationPositionSync keeps it for a single call.
    const DataRules::DataSetFinder &m_find;
    const SyncUser &m_user;
};

} // namespace

SyncUser SyncUser::current()
{
    SyncUser user;
    user.scope = ViewScope::current();
    user.contactCode = MainWindowServices::values().UserContactCode;
    user.linkedContact = AdministrationServices::values().UserLinkedContact;
    user.userCode = AppState::instance().userCode;
    user.selectedAreasOnly = AdministrationServices::optionsInForce().UserSelectedAreasOnly;
    return user;
}

void LocationPositionSync(int type, const DataRules::DataSetFinder &find, const SyncUser &user)
{
    Sync sync(find, user);
    if (type == SyncStaffLists)
        sync.staffLists();
    else if (type == SyncAreaList)
        sync.areaList();
}

void installLocationPositionSync()
{
    MainWindowServices::recordKindServices().LocationPositionSync = [](int type) {
        // The product module's own query first: the common module has a qWork of its own.
        const DataRules::DataSetFinder live = liveComponents();
        const DataRules::DataSetFinder find = [live](const QString &name) -> Engine::DataSet * {
            if (TCustomTables *custom = TCustomTables::instance())
                if (Engine::DataSet *own = custom->component(name))
                    return own;
            return live(name);
        };
        // The user is read on each run, so a new login or option counts from the next call,
        // although a list that is still open is not built again.
        LocationPositionSync(type, find, SyncUser::current());
    };
}

} // namespace CustomData
