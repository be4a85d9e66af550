// A new child row of the current main record on a tab: its key, its link to the main record and
// its defaults, posted at once when the user pressed Insert.

#include "RecordRules.h"
#include "RecordSupport.h"
#include "RecordTables.h"

#include "data/RecordWindowServices.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

#include <optional>

namespace RecordRules {

namespace {

using namespace RecordTables;

// Keeps the low seven bits of a kind, so that 0x83 becomes 3 and can be compared with the kind
// constants. Whatever a caller carries in the higher bits is dropped.
constexpr int KindBits = 0x7F;

// Relies on the order of the kind constants: each kind from Biography to Monetary falls under the
// terminated check in NewSubRecord.
bool isEmployeeKind(int kind)
{
    return kind >= Biography && kind <= Monetary;
}

// Reads the parent's date by code through a work cursor, so the main record's own cursor is not
// moved. A parent that is not found goes to createdOr1990 as a null date.
QDate parentCreated(const Posting::RuleContext &context, const char *workCursor, qint64 parentCode)
{
    Engine::DataSet &work = context.dataSet(QLatin1String(workCursor));
    RuleSupport::openOrRefresh(work);
    const QVariantList created = work.lookup(QStringLiteral("Code"), {parentCode}, QStringLiteral("Created"));
    const QDate date = created.isEmpty() ? QDate() : created.first().toDate();
    return createdOr1990(date);
}

// Carries out one entry of the defaults table. The meaning of entry.name depends on the source: an
// option for some, the parent's work cursor for the two ParentCreated sources. An entry whose
// condition option is off leaves its field untouched.
void writeDefault(const Posting::RuleContext &context, Engine::DataSet &row, const Default &entry, qint64 masterCode)
{
    if (entry.whenOption && !OptionValues::boolean(entry.whenOption))
        return;
    Engine::Field &field = *row.fieldByName(QLatin1String(entry.field));
    switch (entry.source) {
    case Source::Value:
        field.setValue(entry.value);
        break;
    case Source::Today:
        field.setAsDate(Clock::today());
        break;
    case Source::Now:
        field.setValue(Clock::now().time());
        break;
    case Source::UserContact:
        // Zero is accepted and written; only a negative contact code leaves the field as it is.
        if (const int contact = MainWindowServices::values().UserContactCode; contact >= 0)
            field.setAsInteger(contact);
        break;
    case Source::OptionBoolean:
        field.setAsBoolean(OptionValues::boolean(entry.name));
        break;
    case Source::DurationUnit: {
        // A 1-based place in the cached units; 0 or beyond them leaves the unit empty.
        const qint64 place = OptionValues::integer(entry.name);
        const QList<TUnitTypes> &units = ShareState::instance().UnitTypes;
        // With three cached units, option value 1 takes element 0 and value 3 takes element 2,
        // while 0 and 4 write nothing.
        if (place >= 1 && place <= units.size())
            field.setAsInteger(units.at(place - 1).Code);
        break;
    }
    case Source::ParentCreated:
        field.setAsDate(parentCreated(context, entry.name, masterCode));
        break;
    case Source::LaterOfTodayAndParentCreated:
        // Keeps the default from falling before the parent's date: a parent dated tomorrow gives
        // tomorrow, an older one gives today.
        field.setAsDate(std::max(Clock::today(), parentCreated(context, entry.name, masterCode)));
        break;
    }
}

// Fills the row but leaves the post to NewSubRecord or its caller. The link is written before the
// defaults, and those follow in the order of defaultsOf, so a later entry for the same field wins.
void appendRow(TCustomTables &module, int kind, int tab, const SubTable &table, Engine::DataSet &row, qint64 key,
               qint64 masterCode)
{
    if (kind == Knowledge) {
        CustomShare::AppendHistoryEntry(key, masterCode, table.counter, row, MainWindowServices::values().UserContactCode);
    } else {
        // A remuneration row already being inserted takes the key and the defaults.
        if (kind != Monetary || row.state() != Engine::DataSetState::Insert)
            row.append();
        // A table with ownKey is skipped because key is still 0 at this point; NewSubRecord reads
        // the real one from the Key field after the post.
        if (!table.ownKey)
            row.fieldByName(QStringLiteral("Code"))->setAsInteger(key);
    }
    row.fieldByName(QLatin1String(table.linkField))->setAsInteger(masterCode);
    const Posting::RuleContext context = contextOf(module);
    for (const Default *entry : defaultsOf(QLatin1String(table.table), tab))
        writeDefault(context, row, *entry, masterCode);
}

// The tab's detail panels and its first entry, before the row is made.
void prepareTab(int kind, int tab)
{
    RecordWindowServices &window = RecordWindowServices::instance();
    // For incidents the panels follow the visible page, while the first entry is still chosen by
    // the tab number.
    const int page = kind == IncidentKind ? window.activeVisiblePage() : tab;
    window.RecordKindRoutine(QStringLiteral("Custom.PanelEnable"), {page, 1});
    window.RecordKindRoutine(QStringLiteral("Custom.FocusFirstEntry"), {tab, kind == IncidentKind});
}

} // namespace

// Returns true when the insert must stop. A staff row that is not found, or an empty flag, counts
// as not terminated.
bool StaffTerminatedCheck(TCustomTables &module, qint64 staffCode)
{
    Engine::DataSet &staff = contextOf(module).dataSet(QStringLiteral("FStaffWork"));
    RuleSupport::openOrRefresh(staff);
    const QVariantList flag = staff.lookup(QStringLiteral("Code"), {staffCode}, QStringLiteral("TerminateFlag"));
    if (flag.isEmpty() || !flag.first().toBool())
        return false;
    TovrinCommon::CallError(QStringLiteral("You cannot add an entry because this person is terminated."));
    return true;
}

// With a null data set it only draws a key and returns it. Otherwise it fills a row and, when
// interactive, posts it as well. For a table with its own key the result stays 0 until that post.
qint64 NewSubRecord(TCustomTables &module, int kind, Engine::DataSet *dataSet, bool interactive, int tab,
                    qint64 masterCode)
{
    kind &= KindBits;
    qint64 key = 0;
    TovrinCommon::Guarded(QStringLiteral("Custom.NewSubRecord"), [&] {
        // For these kinds the master code is the staff code. The check stands first, so that a
        // refusal uses up no key and touches no row.
        if (isEmployeeKind(kind) && StaffTerminatedCheck(module, masterCode))
            return;
        // A child row needs its main record.
        if (dataSet && masterCode <= 0)
            return;
        // The tab passed in is replaced before the table and its defaults are chosen by it.
        if (kind == EquipmentKind)
            tab = RecordWindowServices::instance().activePageTag();
        if (interactive) {
            // The optional raises the flag for Biography only. It ends with this block, so the key
            // is drawn with the flag back at its earlier value.
            std::optional<ScopedValue<bool>> starting;
            if (kind == Biography)
                starting.emplace(AppState::instance().starting, true);
            prepareTab(kind, tab);
        }
        const SubTable *table = subTableOf(kind, tab);
        if (!table)
            return;
        if (table->ownKey) {
            if (!dataSet)
                return;
        } else {
            key = drawKey(module, table->counter, QLatin1String(table->table));
            if (key < 1 || !dataSet)
                return;
        }
        // The change rules of the cost, membership, remuneration and duration fields stand aside
        // while the row is filled and posted.
        std::optional<ScopedValue<bool>> changeRules;
        if (kind == Knowledge || kind == Monetary)
            changeRules.emplace(AppState::instance().fieldChangeRunning, true);
        {
            // A scope of its own: this flag is put back before the post, while changeRules stays
            // raised through it.
            std::optional<ScopedValue<bool>> starting;
            if (kind == Biography)
                starting.emplace(AppState::instance().starting, true);
            appendRow(module, kind, tab, *table, *dataSet, key, masterCode);
        }
        // The row is left in insert for the caller to post. changeRules ends with this return, so
        // it does not cover that later post.
        if (!interactive)
            return;
        try {
            dataSet->post();
            if (table->ownKey)
                key = dataSet->fieldByName(QStringLiteral("Key"))->asInteger();
        } catch (...) {
            // The row stays in insert for the user to correct.
            TovrinCommon::CallError(QStringLiteral("(23) Custom.NewSubRecord")
                                    + TovrinCommon::exceptionMessage(std::current_exception()));
            return;
        }
        RecordWindowServices::instance().UpdateSubCounter(RecordWindowServices::instance().activePageTag());
    });
    return key;
}

void install()
{
    // Mind the argument order: the hook takes parentCode before tab, but NewSubRecord takes tab
    // before the master code. Both are integers, so a swap would compile unnoticed.
    MainWindowServices::recordRoutines().NewSubRecord = [](int kind, Engine::DataSet *child, bool postNow,
                                                           qint64 parentCode, int tab) -> qint64 {
        // Looked up at each call and not captured, so the hook can be installed before the module
        // exists; until then it returns 0.
        TCustomTables *module = TCustomTables::instance();
        return module ? NewSubRecord(*module, kind, child, postNow, tab, parentCode) : 0;
    };
}

} // namespace RecordRules
