/*
 * Turns unpayrolled leave entries into the items a user corrects before they are committed for
 * payroll. ProcessLveToPay selects the entries of the ticked leave types into a memory table,
 * groups them by employee and passes each through AddToLveToPayProcessed, which converts the
 * duration and drops, keeps or splits the entry at the period end. The results go into the
 * processed table through appendItems, and itemsOf reads them back after editing. Both memory
 * tables must have their fields defined before they are opened or filled. Rows are handled by
 * position, so the enums, the field lists and the select list must keep the same order.
 */
#include "LeaveToPay.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"

namespace LeaveToPay {

using LeaveConversion::Conversion;

namespace {

// Pairs one setting of the two decision options with the SQL text it adds to the selection.
struct ConditionEntry
{
    bool approve;
    bool confirm;
    const char *condition;
};

// Covers the four combinations of the two options, so OptionCondition finds one match for whatever
// is set. Each text begins with AND and therefore has to follow another condition. PayrolledFlag =
// False stands in each of them, so an entry already payrolled is not offered.
const ConditionEntry Conditions[] = {
    {true, true, "AND ((PayrolledFlag = False) and (ApprovedYes = True) and (TakenYes = True))"},
    {true, false, " AND ((PayrolledFlag = False) and (ApprovedYes = True))"},
    {false, true, " AND ((PayrolledFlag = False) and (TakenYes = True))"},
    {false, false, " AND ((PayrolledFlag = False))"},
};

// The processed items' fields, in the row order appendItems and itemsOf use.
enum ItemField { FCode, FSelFlag, FSendFlag, FStaffCode, FLeaveCode, FLveID, FEmployeeName, FLeaveType, FStartDate,
                 FStartTime, FFinishDate, FFinishTime, FDuration, FCalculatedin, FDurinTab, FWorkHrsinDay,
                 FWorkDaysinWeek, FUseWorkHrs, FUseLunchHr, FPeriodEndDate, FLinkedRecCode };

// The order must match ItemField, because appendItems and itemsOf index rows with that enum.
// FDuration is 12, for example, so Duration must stay the thirteenth entry; a field inserted in
// only one of the two lists would shift every later value into the wrong column without a compile
// error.
const QList<FieldSpec> ItemFields = {
    {"Code", Engine::FieldType::AutoInc, 0},        {"SelFlag", Engine::FieldType::Boolean, 0},
    {"SendFlag", Engine::FieldType::Boolean, 0},    {"StaffCode", Engine::FieldType::Integer, 0},
    {"LeaveCode", Engine::FieldType::Integer, 0},   {"LveID", Engine::FieldType::Integer, 0},
    {"EmployeeName", Engine::FieldType::String, 30}, {"LeaveType", Engine::FieldType::String, 30},
    {"StartDate", Engine::FieldType::Date, 0},      {"StartTime", Engine::FieldType::Time, 0},
    {"FinishDate", Engine::FieldType::Date, 0},     {"FinishTime", Engine::FieldType::Time, 0},
    {"Duration", Engine::FieldType::Float, 0},      {"Calculatedin", Engine::FieldType::String, 10},
    {"DurinTab", Engine::FieldType::Float, 0},      {"WorkHrsinDay", Engine::FieldType::Float, 0},
    {"WorkDaysinWeek", Engine::FieldType::Float, 0}, {"UseWorkHrs", Engine::FieldType::Boolean, 0},
    {"UseLunchHr", Engine::FieldType::Boolean, 0},  {"PeriodEndDate", Engine::FieldType::Date, 0},
    {"LinkedRecCode", Engine::FieldType::Integer, 0},
};

// The LveToPayWork columns, in the select list's order.
enum WorkColumn { WLveID, WStaffCode, WLeaveCode, WStartDate, WStartTime, WFinishDate, WFinishTime, WSendFlag,
                  WDuration, WDurationType };

// Builds the selection with one numbered parameter per ticked type: two types give (LeaveCode IN
// (:C0,:C1)). The caller must set C0 up to C(codes - 1) before opening the query.
QString workSql(int codes, const Decisions &decisions)
{
    // Used when no type is ticked, since an empty IN list would not be valid SQL. Rows with leave
    // code 0 that this might select are dropped later, as the caller then has no ticked names to
    // match them with.
    QString types = QStringLiteral("(LeaveCode = 0)  ");
    if (codes > 0) {
        QStringList names;
        for (int i = 0; i < codes; ++i)
            names << QStringLiteral(":C") + QString::number(i);
        types = QStringLiteral("(LeaveCode IN (") + names.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    // The select list must keep the order of WorkColumn. The parenthesis opened after WHERE is
    // closed after the decision condition, so types and decisions form one group.
    return QStringLiteral("SELECT Code AS LveID,StaffCode,LeaveCode,StartDate,StartTime,FinishDate,FinishTime, "
                          "True AS SendFlag,Duration,DurationType INTO MEMORY LveToPayWork FROM Leave WHERE (")
        + types + OptionCondition(decisions) + QStringLiteral(") ORDER BY StaffCode,LeaveCode");
}


// Gives a null value for an invalid date, so the field is left empty; reading null back with
// toDate yields an invalid date again.
QVariant orNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant orNull(const QTime &time)
{
    return time.isValid() ? QVariant(time) : QVariant();
}

} // namespace

// Adds the fields in list order, which is what makes a field's position agree with the enum that
// indexes it.
void addFields(Engine::MemTable &table, const QList<FieldSpec> &fields)
{
    for (const FieldSpec &field : fields)
        table.addField(QLatin1String(field.name), field.type, field.size);
}

// Reads Code in front of the requested fields and takes it off each row as the key, so value 0 of
// a result is the first requested field. If a code occurs twice, the later row replaces the
// earlier one.
QHash<qint64, QVariantList> staffValues(Engine::DataSet *staffWork, const QStringList &fields)
{
    QHash<qint64, QVariantList> values;
    if (!staffWork || !staffWork->isActive())
        return values;
    QList<Engine::Field *> read{staffWork->fieldByName(QStringLiteral("Code"))};
    for (const QString &name : fields)
        read << staffWork->fieldByName(name);
    // The row is a copy on purpose: takeFirst changes it, leaving only the requested values to
    // store.
    for (QVariantList row : staffWork->columnValues(read)) {
        const qint64 code = row.takeFirst().toLongLong();
        values.insert(code, row);
    }
    return values;
}

QList<Engine::Field *> allFields(Engine::DataSet &set)
{
    QList<Engine::Field *> fields;
    for (int i = 0; i < set.fieldCount(); ++i)
        fields << set.field(i);
    return fields;
}

// Searches the table for the pair of options. The empty result after the loop only satisfies the
// compiler as long as the table holds all four pairs.
QString OptionCondition(const Decisions &decisions)
{
    for (const ConditionEntry &entry : Conditions)
        if (entry.approve == decisions.useApprove && entry.confirm == decisions.useConfirm)
            return QLatin1String(entry.condition);
    return {};
}

// Fills missing times, converts the duration to the chosen unit, then decides between no item, one
// item and two. The row is taken by value because its times may be filled in here, leaving the
// caller's row as it was.
QList<Item> AddToLveToPayProcessed(const Conversion &conversion, WorkRow row, const QString &employeeName,
                                   const QString &leaveType, const QString &entryUnit)
{
    // An entry without times takes the start or end of the working day, but only when working
    // hours are in use; times already present are kept.
    if (conversion.useWorkHours) {
        if (!row.startTime.isValid())
            row.startTime = conversion.workStart;
        if (!row.finishTime.isValid())
            row.finishTime = conversion.workEnd;
    }
    // The duration is converted only when the unit names differ. An unknown unit arrives as an
    // empty name and so also goes through convert.
    const double converted =
        entryUnit == conversion.unit ? row.duration : conversion.convert(conversion.unit, entryUnit, row.duration);
    // Only a start after the period end excludes the entry: with a period end of 31 March, a start
    // on 31 March is kept and one on 1 April gives no items. An entry without a start date passes.
    if (row.startDate.isValid() && conversion.periodEnd.isValid() && row.startDate > conversion.periodEnd)
        return {};

    Item item;
    // With automatic splitting on, the item starts out marked for sending; a split remainder is
    // unmarked again below.
    item.sendFlag = conversion.split;
    item.staffCode = row.staffCode;
    item.leaveCode = row.leaveCode;
    item.lveId = row.lveId;
    item.employeeName = employeeName;
    item.leaveType = leaveType;
    item.calculatedIn = conversion.unit;
    item.durInTab = converted;
    item.workHrsInDay = conversion.hoursPerDay;
    item.workDaysInWeek = conversion.daysPerWeek;
    item.useWorkHrs = conversion.useWorkHours;
    item.useLunchHr = conversion.useLunch;
    item.periodEndDate = conversion.periodEnd;
    item.startDate = row.startDate;
    item.startTime = row.startTime;

    // Splits only an entry that has a finish date beyond the period end; one that finishes on the
    // period end stays whole. The test relies on a valid period end, which the wizard demands
    // before its first page can be left.
    if (conversion.split && row.finishDate.isValid() && row.finishDate > conversion.periodEnd) {
        item.finishDate = conversion.periodEnd;
        item.finishTime = conversion.workEnd;
        // Works out the share up to the period end from the full converted duration, using the
        // cut-off finish date and time set just before. durInTab keeps the full figure for this
        // part.
        item.duration = LeaveConversion::CalcLeaveDuration(conversion, converted, item.startDate, item.finishDate,
                                                          item.startTime, item.finishTime);
        // The remainder starts as a copy, so employee, leave type, unit and work-week settings are
        // the same in both parts. Only what differs is replaced below.
        Item rest = item;
        rest.sendFlag = false;
        // A non-zero link is what makes isRemainder true; it points back to the entry that was
        // split.
        rest.linkedRecCode = row.lveId;
        // The remainder begins the day after the period end, so the parts neither overlap nor
        // leave a gap: a period end of 31 March gives a start on 1 April.
        rest.startDate = conversion.periodEnd.addDays(1);
        rest.startTime = conversion.useWorkHours ? conversion.workStart : QTime();
        rest.finishDate = row.finishDate;
        rest.finishTime = conversion.useWorkHours ? row.finishTime : QTime();
        // Taken by subtraction, so the two parts add up to the whole: 40 hours with 24 up to the
        // period end leave 16. Its durInTab is then 16 as well, while the first part keeps 40.
        rest.duration = converted - item.duration;
        rest.durInTab = rest.duration;
        return {item, rest};
    }
    item.finishDate = row.finishDate;
    item.finishTime = row.finishTime;
    item.duration = converted;
    return {item};
}

// FillLeaveTypes appends its rows in this column order, so the two must change together.
void definePickList(Engine::MemTable &pick)
{
    pick.setName(QStringLiteral("memLveTypeToPayPick"));
    addFields(pick, {{"LeaveType", Engine::FieldType::String, 30},
                     {"Check", Engine::FieldType::Boolean, 0},
                     {"LeaveCode", Engine::FieldType::Integer, 0}});
}

// The formats are set after addFields because the fields must exist before they can be looked up
// by name.
void defineProcessed(Engine::MemTable &processed)
{
    processed.setName(QStringLiteral("memLveToPayProcessed"));
    addFields(processed, ItemFields);
    processed.fieldByName(QStringLiteral("Duration"))->setDisplayFormat(QStringLiteral("0.###"));
    processed.fieldByName(QStringLiteral("DurinTab"))->setDisplayFormat(QStringLiteral("0.##"));
    for (const char *name : {"StartTime", "FinishTime"})
        processed.fieldByName(QLatin1String(name))->setDisplayFormat(QStringLiteral("hh:mm AM/PM"));
}

// A closed list gives an empty result, and for a repeated code the last description wins.
QHash<qint64, QString> namesOf(Engine::DataSet &list)
{
    QHash<qint64, QString> names;
    if (!list.isActive())
        return names;
    for (const QVariantList &row :
         list.columnValues({list.fieldByName(QStringLiteral("Code")), list.fieldByName(QStringLiteral("DescriptionLong"))}))
        names.insert(row.at(0).toLongLong(), row.at(1).toString());
    return names;
}

// Opens the table if needed and appends one row per type without emptying it first, so a second
// call on the same table would repeat the types.
void FillLeaveTypes(Engine::MemTable &pick, Engine::DataSet &leaveTypes, bool check)
{
    if (!pick.isActive())
        pick.open();
    QList<QVariantList> rows;
    // Read as code and description, but written as description, tick and code to suit the pick
    // table's columns.
    for (const QVariantList &row : leaveTypes.columnValues(
             {leaveTypes.fieldByName(QStringLiteral("Code")), leaveTypes.fieldByName(QStringLiteral("DescriptionLong"))}))
        rows << QVariantList{row.at(1), check, row.at(0)};
    pick.appendRows(rows);
    pick.first();
}

// Sets the tick row by row and leaves the cursor on the first row. Notification of attached
// controls is switched off around the loop, so a grid does not follow each step; a closed table is
// left alone.
void CheckAllLeaveTypes(Engine::MemTable &pick, bool check)
{
    if (!pick.isActive())
        return;
    pick.checkBrowseMode();
    pick.disableControls();
    for (pick.first(); !pick.eof(); pick.next()) {
        pick.edit();
        pick.fieldByName(QStringLiteral("Check"))->setAsBoolean(check);
        pick.post();
    }
    pick.first();
    pick.enableControls();
}

// Returns nothing for a closed table, which ProcessLveToPay treats like a list with no ticks.
QList<QPair<qint64, QString>> tickedLeaveTypes(Engine::MemTable &pick)
{
    QList<QPair<qint64, QString>> ticked;
    if (!pick.isActive())
        return ticked;
    pick.checkBrowseMode();
    for (const QVariantList &row : pick.columnValues({pick.fieldByName(QStringLiteral("Check")),
                                                      pick.fieldByName(QStringLiteral("LeaveCode")),
                                                      pick.fieldByName(QStringLiteral("LeaveType"))}))
        if (row.at(0).toBool())
            ticked.append({row.at(1).toLongLong(), row.at(2).toString()});
    return ticked;
}

// Opens the table if needed and adds the items in the order given. Code is left unset for the
// auto-increment field to number, and that numbering is what itemsOf sorts by.
void appendItems(Engine::MemTable &processed, const QList<Item> &items)
{
    if (!processed.isActive())
        processed.open();
    QList<QVariantList> rows;
    rows.reserve(items.size());
    for (const Item &item : items) {
        // Sized to the table's field count, with each value null until assigned, so the table must
        // have been set up by defineProcessed for the enum positions to fit.
        QVariantList values(processed.fieldCount());
        values[FSelFlag] = item.selFlag;
        values[FSendFlag] = item.sendFlag;
        values[FStaffCode] = item.staffCode;
        values[FLeaveCode] = item.leaveCode;
        values[FLveID] = item.lveId;
        values[FEmployeeName] = item.employeeName;
        values[FLeaveType] = item.leaveType;
        values[FStartDate] = orNull(item.startDate);
        values[FStartTime] = orNull(item.startTime);
        values[FFinishDate] = orNull(item.finishDate);
        values[FFinishTime] = orNull(item.finishTime);
        values[FDuration] = item.duration;
        values[FCalculatedin] = item.calculatedIn;
        values[FDurinTab] = item.durInTab;
        values[FWorkHrsinDay] = item.workHrsInDay;
        values[FWorkDaysinWeek] = item.workDaysInWeek;
        values[FUseWorkHrs] = item.useWorkHrs;
        values[FUseLunchHr] = item.useLunchHr;
        values[FPeriodEndDate] = orNull(item.periodEndDate);
        // Zero means no link and is stored as null; itemsOf turns null back into 0, so isRemainder
        // gives the same answer after the round trip.
        values[FLinkedRecCode] = item.linkedRecCode ? QVariant(item.linkedRecCode) : QVariant();
        rows << values;
    }
    processed.appendRows(rows);
}

QList<Item> itemsOf(Engine::MemTable &processed)
{
    QList<Item> items;
    if (!processed.isActive())
        return items;
    processed.checkBrowseMode();
    QList<QVariantList> rows = processed.columnValues(allFields(processed));
    // The rows may come back in the order the grid is showing, so the auto-increment code is used
    // to restore the order of adding. This also puts a split part ahead of its remainder again.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QVariantList &a, const QVariantList &b) { return a.at(FCode).toLongLong() < b.at(FCode).toLongLong(); });
    for (const QVariantList &values : std::as_const(rows)) {
        Item item;
        item.selFlag = values.at(FSelFlag).toBool();
        item.sendFlag = values.at(FSendFlag).toBool();
        item.staffCode = values.at(FStaffCode).toLongLong();
        item.leaveCode = values.at(FLeaveCode).toLongLong();
        item.lveId = values.at(FLveID).toLongLong();
        item.employeeName = values.at(FEmployeeName).toString();
        item.leaveType = values.at(FLeaveType).toString();
        item.startDate = values.at(FStartDate).toDate();
        item.startTime = values.at(FStartTime).toTime();
        item.finishDate = values.at(FFinishDate).toDate();
        item.finishTime = values.at(FFinishTime).toTime();
        item.duration = values.at(FDuration).toDouble();
        item.calculatedIn = values.at(FCalculatedin).toString();
        item.durInTab = values.at(FDurinTab).toDouble();
        item.workHrsInDay = values.at(FWorkHrsinDay).toDouble();
        item.workDaysInWeek = values.at(FWorkDaysinWeek).toDouble();
        item.useWorkHrs = values.at(FUseWorkHrs).toBool();
        item.useLunchHr = values.at(FUseLunchHr).toBool();
        item.periodEndDate = values.at(FPeriodEndDate).toDate();
        item.linkedRecCode = values.at(FLinkedRecCode).toLongLong();
        items << item;
    }
    return items;
}

// Rebuilds the processed table from scratch, so corrections made to earlier items are lost when it
// runs again. The result counts items, not entries: one entry split at the period end counts as
// two.
int ProcessLveToPay(Engine::Query &work, Engine::MemTable &pick, Engine::MemTable &processed,
                    const QList<qint64> &staffCodes, const Lookups &lookups, const Conversion &conversion,
                    const Decisions &decisions)
{
    const QList<QPair<qint64, QString>> ticked = tickedLeaveTypes(pick);
    QHash<qint64, QString> pickNames;
    for (const auto &[code, name] : ticked)
        pickNames.insert(code, name);

    // The query is shared with other steps, so its filter is cleared before reuse; a filter left
    // over could hide rows.
    work.close();
    work.setFiltered(false);
    work.setFilter(QString());
    // SELECT ... INTO creates the work table, so the one from a previous run has to be dropped
    // first.
    work.setSql(QStringLiteral("DROP TABLE IF EXISTS MEMORY LveToPayWork"));
    work.execSql();
    work.setSql(workSql(int(ticked.size()), decisions));
    // Parameters are numbered as workSql numbered them: the first ticked type fills C0, the second
    // C1.
    for (int i = 0; i < ticked.size(); ++i)
        work.setParam(QStringLiteral("C") + QString::number(i), ticked.at(i).first);
    work.open();
    // The work table read once and taken employee by employee.
    QHash<qint64, QList<WorkRow>> rowsOf;
    for (const QVariantList &row : work.columnValues(allFields(work))) {
        // Filled by position, so the order here must follow the member order of WorkRow.
        WorkRow entry{row.at(WLveID).toLongLong(),  row.at(WStaffCode).toLongLong(), row.at(WLeaveCode).toLongLong(),
                      row.at(WStartDate).toDate(),   row.at(WStartTime).toTime(),   row.at(WFinishDate).toDate(),
                      row.at(WFinishTime).toTime(), row.at(WDuration).toDouble(),  row.at(WDurationType).toLongLong()};
        rowsOf[entry.staffCode] << entry;
    }
    work.close();

    if (!processed.isActive())
        processed.open();
    processed.emptyTable();
    const QHash<qint64, QVariantList> names = staffValues(lookups.staffWork, {QStringLiteral("FullName")});
    QList<Item> items;
    // The caller's order decides the order of the items. Employees without matching entries are
    // skipped, and entries of employees not listed are ignored. Within one employee the query's
    // order by leave code is kept.
    for (qint64 staff : staffCodes) {
        const auto found = rowsOf.constFind(staff);
        if (found == rowsOf.constEnd())
            continue;
        const QString name = names.value(staff).value(0).toString();
        for (const WorkRow &row : *found) {
            // The entry is kept only if its type is ticked and the ticked name equals the name in
            // the lookup. If the lookup is empty, no named type matches and no items are made.
            const auto picked = pickNames.constFind(row.leaveCode);
            if (picked == pickNames.constEnd() || *picked != lookups.leaveTypeNames.value(row.leaveCode))
                continue;
            items << AddToLveToPayProcessed(conversion, row, name, *picked, lookups.unitNames.value(row.durationType));
        }
    }
    appendItems(processed, items);
    processed.first();
    return int(items.size());
}

// Looks at all employees and ignores the approval and confirmation options, so a true result does
// not promise that ProcessLveToPay will find items for the chosen selection.
bool AnyUnpayrolledLeave(Engine::Query &work)
{
    work.close();
    work.setFiltered(false);
    work.setFilter(QString());
    work.setSql(QStringLiteral("SELECT Code FROM Leave WHERE (LeaveCode <> 0) AND (PayrolledFlag = False)"));
    work.open();
    // Directly after opening, being at the end means the query returned no rows.
    const bool any = !work.eof();
    work.close();
    return any;
}

// Equal dates are accepted. For dates out of order, startEdited picks the message that speaks
// about the date the user has just changed.
QString checkItemDates(const QDate &start, const QDate &finish, bool startEdited)
{
    if (!start.isValid() || !finish.isValid() || start <= finish)
        return {};
    return startEdited ? StartAfterFinishText : FinishBeforeStartText;
}

} // namespace LeaveToPay
