/*
 * Holds one year of area timesheets as a memory grid, one row per area with twelve month columns,
 * and writes it back to the stored table. loadYear fills the grid from the area and timesheet
 * cursors, setCell changes one cell and passes the difference to the area roll-up, and save turns
 * the grid into a list of period writes that are stored as one unit. The period length decides
 * which months carry a period; the functions at the top work this out from one caption table. A
 * code of -1 in a cell links the steps: loadYear leaves it where no row is stored, and save makes
 * a row for it. A year has to be loaded before cells are set or saved, since new rows take their
 * dates from the loaded year.
 */
#include "TimesheetYear.h"

#include "AreaTimesheets.h"
#include "LinkSupport.h"
#include "RuleContext.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/KeyGenerator.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "shared/CommonDataShare.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

#include <QHash>
#include <QSet>

#include <array>

namespace Posting {

namespace TimesheetPeriods {

namespace {

// Per period length the caption of each month's column; nullptr where no period starts.
struct PeriodLength
{
    int months;
    // Index 0 is January. A caption that is not null is also the mark that a period starts in that
    // month, so startsPeriod needs no table of its own.
    std::array<const char *, 12> captions;
};

// The one-month row has to stay first, because caption() falls back on Lengths[0] for a single
// month's name. A new length needs a row here and a caption at every month its periods start.
const PeriodLength Lengths[] = {
    {1, {"January ", "February ", "March ", "April ", "May ", "June ", "July ", "August ", "September ",
         "October ", "November ", "December "}},
    {2, {"January/February ", nullptr, "March/April ", nullptr, "May/June ", nullptr, "July/August ", nullptr,
         "September/October ", nullptr, "November/December ", nullptr}},
    {3, {"January/February/March ", nullptr, nullptr, "April/May/June ", nullptr, nullptr, "July/August/September ",
         nullptr, nullptr, "October/November/December ", nullptr, nullptr}},
    {6, {"January to June ", nullptr, nullptr, nullptr, nullptr, nullptr, "July to December ", nullptr, nullptr,
         nullptr, nullptr, nullptr}},
    {12, {"Full Year", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr}},
};

// Searches by the length itself, not by position, so 4 or 0 gives nullptr, which the callers treat
// as a length without periods.
const PeriodLength *lengthOf(int months)
{
    for (const PeriodLength &length : Lengths)
        if (length.months == months)
            return &length;
    return nullptr;
}

} // namespace

bool isValidLength(int months)
{
    return lengthOf(months);
}

bool startsPeriod(int months, int month)
{
    const PeriodLength *length = lengthOf(months);
    // The month is checked before it is used as an index; month 0 would otherwise turn into a huge
    // unsigned index.
    return length && month >= 1 && month <= 12 && length->captions[size_t(month - 1)];
}

int periodStartOf(int months, int month)
{
    // Leaving early here also keeps a length of 0 away from the division below.
    if (!isValidLength(months))
        return month;
    // The integer division drops the months since the period began. With quarters, August gives (8
    // - 1) / 3 = 2, then 2 * 3 + 1 = 7, so it belongs to the period starting in July.
    return (month - 1) / months * months + 1;
}

QString caption(int months, int month)
{
    if (startsPeriod(months, month))
        return QLatin1String(lengthOf(months)->captions[size_t(month - 1)]);
    // Reached for a month inside a period, such as May with quarters, which gives "May ". The
    // index is not checked here, so callers must pass a month from 1 to 12.
    return QLatin1String(Lengths[0].captions[size_t(month - 1)]);
}

QStringList rangeChoices(int months)
{
    if (months == 12)
        return {};
    // For a length of 6 the list becomes "All", "January to June", "July to December". A length
    // that is not in the table leaves "All" alone.
    QStringList choices{QStringLiteral("All")};
    for (int month = 1; month <= 12; ++month)
        if (startsPeriod(months, month))
            choices << caption(months, month).trimmed();
    return choices;
}

} // namespace TimesheetPeriods

namespace {

constexpr int AreaKind = 10;
constexpr int TimesheetTab = 3;
// Width of the memory table's Name field; loadYear cuts longer area names to it.
constexpr int NameLength = 100;

const QString AreaCode = QStringLiteral("AreaCode");
const QString ParentCode = QStringLiteral("ParentCode");
const QString Level = QStringLiteral("Level");
const QString ChangedFlag = QStringLiteral("ChangedFlag");
const QString PeriodStart = QStringLiteral("PeriodStart");

// Sets up the columns before the table is opened. The month fields get their names from the static
// helpers of TimesheetYear, which loadYear and save use as well, so a renamed column has to change
// there.
void defineMemory(Engine::MemTable &memory)
{
    using Engine::FieldType;
    memory.setName(QStringLiteral("memTimesheet"));
    memory.addField(AreaCode, FieldType::Integer);
    memory.addField(ParentCode, FieldType::Integer);
    memory.addField(Level, FieldType::Integer);
    memory.addField(QStringLiteral("Name"), FieldType::String, NameLength);
    for (int month = 1; month <= 12; ++month)
        memory.addField(TimesheetYear::monthField(month), FieldType::Float);
    for (int month = 1; month <= 12; ++month)
        memory.addField(TimesheetYear::codeField(month), FieldType::Integer);
    for (int month = 1; month <= 12; ++month)
        memory.addField(TimesheetYear::headCountField(month), FieldType::Float);
    memory.addField(ChangedFlag, FieldType::Boolean);
    memory.open();
}

double number(const QVariant &value)
{
    // An empty Duration or HeadCount counts as 0, so the grid never holds nulls in these columns
    // after a load.
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// The timesheet table restricted to one year for the length of a read, its range put back.
class YearRange
{
public:
    // A cursor that is not an Engine::Table gets no range at all, which is why loadYear still
    // compares the year of each row it reads.
    YearRange(Engine::DataSet &timesheets, int year)
        : m_table(dynamic_cast<Engine::Table *>(&timesheets))
    {
        Links::ensureOpen(timesheets);
        if (!m_table)
            return;
        // The caller's index name is kept before the switch, so the destructor can set it again.
        m_index = m_table->indexName();
        m_table->setIndexName(QStringLiteral("idxPeriodStartCode"));
        m_table->setRange({QDate(year, 1, 1)}, {QDate(year, 12, 31)});
    }
    ~YearRange()
    {
        if (!m_table)
            return;
        // Undone in the opposite order, range first and then index. Exceptions end here because
        // one leaving a destructor would terminate the program.
        try {
            m_table->cancelRange();
            m_table->setIndexName(m_index);
        } catch (...) {
        }
    }
    // A copy would put the range and the index back a second time, so copying is ruled out.
    YearRange(const YearRange &) = delete;
    YearRange &operator=(const YearRange &) = delete;

private:
    Engine::Table *m_table;
    QString m_index;
};

// One period of a memory row to be written.
struct PeriodWrite
{
    qint64 area = 0;
    // The month in which the period starts, 1 to 12, and not each month the period covers.
    int month = 0;
    qint64 code = 0; // drawn for a new row
    bool isNew = false;
    double duration = 0;
    double headCount = 0;
};

// The area timesheets' key counter.
constexpr qint64 TimesheetCounter = 837;

// Keys for the new writes: one block drawn from the counter, and a key of its own for each code
// of the block that the table holds already (written by hand or by an import).
void drawKeys(const RuleContext &context, Engine::DataSet &timesheets, QList<PeriodWrite> &writes)
{
    int count = 0;
    for (const PeriodWrite &write : std::as_const(writes))
        count += write.isNew ? 1 : 0;
    // With only stored rows to rewrite, the key counter is left untouched.
    if (count == 0)
        return;
    const auto fail = [] { throw Engine::EngineError(QStringLiteral("No key could be drawn for a new timesheet period")); };
    const qint64 last = TovrinCommon::NextKey(context.table(QStringLiteral("TcomCheckKey")),
                                              context.dataSet(QStringLiteral("TcomTableCode")), TimesheetCounter,
                                              QString(), QString(), QString(), CommonDataShare::NextKey, count, false);
    // The block runs from last - count + 1 to last, so a last key below count would make it start
    // under 1. With count 3 and last 2 it would start at 0.
    if (last < count)
        fail();
    QSet<qint64> taken;
    if (auto *table = dynamic_cast<Engine::Table *>(&timesheets)) {
        Engine::Query used;
        used.setDatabase(table->database());
        // Only codes inside the drawn block matter. For last 120 and count 3 the query looks at
        // 118 to 120.
        used.setSql(QStringLiteral("SELECT \"Code\" FROM \"%1\" WHERE \"Code\" BETWEEN %2 AND %3")
                        .arg(table->tableName())
                        .arg(last - count + 1)
                        .arg(last));
        used.open();
        for (used.first(); !used.eof(); used.next())
            taken.insert(used.fieldByName(QStringLiteral("Code"))->asInteger());
    }
    qint64 next = last - count + 1;
    for (PeriodWrite &write : writes) {
        if (!write.isNew)
            continue;
        // The counter moves on even when the code turns out to be taken, so the other writes keep
        // their own places in the block. If 119 is taken out of 118 to 120, the second write gets
        // a separate key and the third still gets 120.
        write.code = next++;
        if (taken.contains(write.code)) {
            write.code = MainWindowServices::NewSubRecord(AreaKind, nullptr, false, write.area, TimesheetTab);
            // A key below 1 means that none was given. The exception leaves through save() before
            // the stored table is touched.
            if (write.code < 1)
                fail();
        }
    }
}

} // namespace

// Only builds the empty grid; no year is read yet. The context and both cursors are kept as
// references and have to outlive this object.
TimesheetYear::TimesheetYear(const RuleContext &context, Engine::DataSet &timesheets, Engine::DataSet &areas,
                             int periodMonths)
    : m_context(context)
    , m_timesheets(timesheets)
    , m_areas(areas)
    , m_memory(std::make_unique<Engine::MemTable>())
    , m_periodMonths(periodMonths)
{
    defineMemory(*m_memory);
}

// Defined here because the header only forward declares Engine::MemTable, and the unique_ptr needs
// the full type to delete it.
TimesheetYear::~TimesheetYear() = default;

void TimesheetYear::loadYear(int year)
{
    Engine::MemTable &memory = *m_memory;
    // Edits that were not saved are dropped without a question; a caller that wants to keep them
    // has to check changed() and save first.
    memory.emptyTable();
    m_changed = false;
    m_year = year;
    m_deepestLevel = 1;

    Links::ensureOpen(m_areas);
    QList<QVariantList> areas;
    {
        RuleSupport::ScopedFilter all(m_areas, QString());
        areas = RuleSupport::readRows(m_areas, {QStringLiteral("Code"), ParentCode, Level, QStringLiteral("Name")});
    }
    // Each area's periods first, so that every memory row is appended whole.
    struct Cell
    {
        double duration = 0;
        // -1 stands for a period without a stored row, and save() creates one for it.
        qint64 code = -1;
        double headCount = 0;
    };
    using YearCells = std::array<Cell, 12>;
    QHash<qint64, YearCells> cellsOfArea;
    {
        QList<QVariantList> periods;
        {
            YearRange range(m_timesheets, year);
            periods = RuleSupport::readRows(m_timesheets, {QStringLiteral("Code"), AreaCode, PeriodStart,
                                                           QStringLiteral("Duration"), QStringLiteral("HeadCount")});
        }
        for (const QVariantList &period : std::as_const(periods)) {
            const QDate start = period.at(2).toDate();
            // An empty PeriodStart has year 0 and is dropped here too, before its month 0 could
            // reach the array index.
            if (start.year() != year)
                continue;
            // Rows stored with another period length still find a column. With quarters, a row
            // starting in May goes to April, which is index 3.
            const int month = TimesheetPeriods::periodStartOf(m_periodMonths, start.month());
            cellsOfArea[period.at(1).toLongLong()][size_t(month - 1)] =
                Cell{number(period.at(3)), period.at(0).toLongLong(), number(period.at(4))};
        }
    }

    struct MonthFields
    {
        Engine::Field *duration, *code, *headCount;
    };
    // The fields are looked up once, outside the loop, rather than 36 times by name for every
    // area.
    std::array<MonthFields, 12> months{};
    for (int month = 1; month <= 12; ++month)
        months[size_t(month - 1)] = {memory.fieldByName(monthField(month)), memory.fieldByName(codeField(month)),
                                     memory.fieldByName(headCountField(month))};
    Engine::Field *areaField = memory.fieldByName(AreaCode);
    Engine::Field *parentField = memory.fieldByName(ParentCode);
    Engine::Field *levelField = memory.fieldByName(Level);
    Engine::Field *nameField = memory.fieldByName(QStringLiteral("Name"));
    Engine::Field *changedField = memory.fieldByName(ChangedFlag);
    // Shared by all areas without a stored period: zero values and code -1 in each month.
    const YearCells empty{};
    memory.disableControls();
    try {
        // A period of an area the area table lacks is neither shown nor changed.
        for (const QVariantList &area : std::as_const(areas)) {
            // Looked up without operator[], which would add an entry to the hash for each area
            // that has no periods.
            const YearCells &cells = cellsOfArea.contains(area.at(0).toLongLong())
                                         ? *cellsOfArea.constFind(area.at(0).toLongLong())
                                         : empty;
            memory.append();
            areaField->setValue(area.at(0));
            parentField->setValue(area.at(1));
            levelField->setValue(area.at(2));
            nameField->setAsString(area.at(3).toString().left(NameLength));
            // All twelve months are filled, also those that start no period with the current
            // length; these keep 0 and -1.
            for (size_t month = 0; month < months.size(); ++month) {
                months[month].duration->setAsFloat(cells[month].duration);
                months[month].code->setAsInteger(cells[month].code);
                months[month].headCount->setAsFloat(cells[month].headCount);
            }
            changedField->setAsBoolean(false);
            memory.post();
            m_deepestLevel = std::max(m_deepestLevel, area.at(2).toInt());
        }
    } catch (...) {
        // The controls have to come back on before the error travels on, or the grid would stay
        // frozen.
        memory.enableControls();
        throw;
    }
    memory.enableControls();
    memory.first();
}

bool TimesheetYear::hasRowsIn(int year) const
{
    YearRange range(m_timesheets, year);
    return !RuleSupport::readRows(m_timesheets, {QStringLiteral("Code")}).isEmpty();
}

void TimesheetYear::setCell(const QString &field, double value)
{
    Engine::Field *cell = m_memory->fieldByName(field);
    // The relatives get the difference and not the value: a cell going from 40 to 46 passes on 6,
    // and one going from 46 to 40 passes on -6. It works on the current memory row, so the caller
    // has to stand on the right area.
    const double change = value - cell->asFloat();
    if (change == 0)
        return;
    m_changed = true;
    AreaTimesheets::AreaTimesheetRollUp(m_context, *m_memory, field, change);
    // The roll-up adds the change to the relatives; the row itself takes the value.
    if (m_memory->state() == Engine::DataSetState::Browse)
        m_memory->edit();
    cell->setAsFloat(value);
    m_memory->post();
}

// Works in three stages: collect the writes and draw keys, store them in one unit, then bring the
// memory rows up to date. The memory is not altered before the unit has succeeded, so a failed
// save can be tried again.
void TimesheetYear::save()
{
    if (!m_changed || !TimesheetPeriods::isValidLength(m_periodMonths))
        return;
    Engine::MemTable &memory = *m_memory;
    QList<PeriodWrite> writes;
    QList<QVariant> rowIds; // the memory row of each write
    // The new rows' keys are drawn first: a failed draw stops the save before anything is written.
    memory.disableControls();
    const Engine::Bookmark kept = memory.bookmark();
    try {
        for (memory.first(); !memory.eof(); memory.next()) {
            const qint64 area = Links::codeOf(memory, AreaCode);
            const bool rowChanged = memory.fieldByName(ChangedFlag)->asBoolean();
            for (int month = 1; month <= 12; ++month) {
                if (!TimesheetPeriods::startsPeriod(m_periodMonths, month))
                    continue;
                PeriodWrite write{area, month, memory.fieldByName(codeField(month))->asInteger(), false,
                                  memory.fieldByName(monthField(month))->asFloat(),
                                  memory.fieldByName(headCountField(month))->asFloat()};
                write.isNew = write.code == -1;
                // A stored period is rewritten only when its row is marked as changed, but a
                // missing one is created for every area, even with 0 hours.
                if (!write.isNew && !rowChanged)
                    continue;
                writes << write;
                // Kept in step with writes, so that entry i of both lists belongs together when
                // the codes go back into the memory rows.
                rowIds << memory.bookmark().rowId;
            }
        }
        drawKeys(m_context, m_timesheets, writes);
    } catch (...) {
        memory.gotoBookmark(kept);
        memory.enableControls();
        throw;
    }

    const QList<TUnitTypes> &units = ShareState::instance().UnitTypes;
    const qint64 place = OptionValues::integer(QStringLiteral("areaTimePrefUnit"));
    // The option counts from 1: a value of 2 takes units.at(1). Zero or a place past the end of
    // the list leaves the unit of new rows empty.
    const QVariant unit = place >= 1 && place <= units.size() ? QVariant(units.at(place - 1).Code) : QVariant();
    Engine::DataSet &table = m_timesheets;
    try {
        Links::ensureOpen(table);
        runAsOneUnit(databaseOf(table), {&table}, [&] {
            RuleSupport::ScopedFilter all(table, QString());
            for (const PeriodWrite &write : std::as_const(writes)) {
                if (write.isNew) {
                    const QDate start(m_year, write.month, 1);
                    table.append();
                    Links::writeValues(table, {{QStringLiteral("Code"), write.code},
                                               {AreaCode, write.area},
                                               {PeriodStart, start},
                                               {QStringLiteral("PeriodEnd"), start.addMonths(m_periodMonths).addDays(-1)},
                                               {QStringLiteral("DurationType"), unit}});
                } else if (table.locate(QStringLiteral("Code"), write.code)) {
                    table.edit();
                } else {
                    // A stored row that has disappeared in the meantime is passed over and not
                    // made anew.
                    continue;
                }
                Engine::Field *duration = table.fieldByName(QStringLiteral("Duration"));
                duration->setAsFloat(write.duration);
                table.fieldByName(QStringLiteral("HeadCount"))->setAsFloat(write.headCount);
                // Called when both values are in the row and before the post, so whatever the rule
                // sets goes into the same post.
                CustomShare::DurationChange(*duration);
                table.post();
            }
        });
    } catch (...) {
        memory.gotoBookmark(kept);
        memory.enableControls();
        throw;
    }

    // Written: the memory rows hold the new codes and nothing is pending.
    try {
        for (qsizetype i = 0; i < writes.size(); ++i) {
            memory.gotoBookmark(Engine::Bookmark{rowIds.at(i)});
            memory.edit();
            // For a new row this replaces -1 with the drawn code, so the next save finds the
            // stored row and edits it.
            memory.fieldByName(codeField(writes.at(i).month))->setAsInteger(writes.at(i).code);
            memory.fieldByName(ChangedFlag)->setAsBoolean(false);
            memory.post();
        }
        for (memory.first(); !memory.eof(); memory.next())
            if (memory.fieldByName(ChangedFlag)->asBoolean()) {
                memory.edit();
                memory.fieldByName(ChangedFlag)->setAsBoolean(false);
                memory.post();
            }
    } catch (...) {
        memory.enableControls();
        throw;
    }
    m_changed = false;
    memory.gotoBookmark(kept);
    memory.enableControls();
}

bool TimesheetYear::rowShown(int level, qint64 area, int shownLevel, const std::optional<QSet<qint64>> &visibleAreas)
{
    // No set at all means that the user may see every area, while an empty set hides them all.
    // With shownLevel 2, a row of level 3 is hidden in either case.
    return level <= shownLevel && (!visibleAreas || visibleAreas->contains(area));
}

} // namespace Posting
