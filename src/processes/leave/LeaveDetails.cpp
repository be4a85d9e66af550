/*
 * Lists unpayrolled leave entries of chosen employees in an in-memory table, lets their approval
 * and taken marks be changed there, and writes the differences back. The window check and
 * AnyEntries are meant to pass first; processLveDetails then fills the table,
 * gridLveDetailsToggleClick edits its current row, and CommitLeaveDetails compares each row with
 * its stored entry. Until that commit no leave entry is touched. The existence test and the
 * listing share one window condition and one parameter binding, so they agree on which entries
 * qualify.
 */
#include "LeaveDetails.h"

#include "LeaveToPay.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"

namespace LeaveDetails {

namespace {

// An entry stays undecided while either pair is still blank, so one that is approved but has no
// taken mark is listed. The leading space lets the text be appended straight to the window
// condition.
const QString UndecidedCondition = QStringLiteral(
    " and ((ApprovedYes = False and ApprovedNo = False) or (TakenYes = False and TakenNo = False)) ");

// The grid's fields, in the work table's column order after the names.
enum DetailField { FStaffCode, FFullName, FLeaveCode, FLeaveType, FStartDate, FStartTime, FFinishDate, FFinishTime,
                   // The four marks and the payrolled flag must stay adjacent and in this order,
                   // because processLveDetails copies them by offset in one loop.
                   FApprovedYes, FApprovedNo, FTakenYes, FTakenNo, FPayrolledFlag, FLveID, DetailFieldCount };

// Rows are appended as plain value lists, so the order here has to match DetailField exactly; a
// field added to one must be added at the same place in the other.
const QList<LeaveToPay::FieldSpec> DetailFields = {
    {"StaffCode", Engine::FieldType::Integer, 0}, {"FullName", Engine::FieldType::String, 30},
    {"LeaveCode", Engine::FieldType::Integer, 0}, {"LeaveType", Engine::FieldType::String, 30},
    {"StartDate", Engine::FieldType::Date, 0},    {"StartTime", Engine::FieldType::Time, 0},
    {"FinishDate", Engine::FieldType::Date, 0},   {"FinishTime", Engine::FieldType::Time, 0},
    {"ApprovedYes", Engine::FieldType::Boolean, 0}, {"ApprovedNo", Engine::FieldType::Boolean, 0},
    {"TakenYes", Engine::FieldType::Boolean, 0},  {"TakenNo", Engine::FieldType::Boolean, 0},
    {"PayrolledFlag", Engine::FieldType::Boolean, 0}, {"LveID", Engine::FieldType::Integer, 0},
};

// The work table's columns, in the select list's order.
enum WorkColumn { WLveID, WStaffCode, WLeaveCode, WStartDate, WStartTime, WFinishDate, WFinishTime, WApprovedYes,
                  WApprovedNo, WTakenYes, WTakenNo, WPayrolledFlag };

// A blank start is the engine's day zero: every entry up to the end.
const QDate DayZero(1899, 12, 30);

// An entry must lie wholly inside the window. With 1 to 31 March, leave from 28 February to 3
// March is left out although it overlaps. Any statement using this text needs bindWindow
// afterwards to supply both dates.
QString windowCondition(const Window &window)
{
    return QStringLiteral("PayrolledFlag = False and StartDate >= :StartDate and FinishDate <= :EndDate")
        + (window.includeDecided ? QString() : UndecidedCondition);
}

void bindWindow(Engine::Query &work, const Window &window)
{
    work.setParam(QStringLiteral("StartDate"), window.start.isValid() ? window.start : DayZero);
    work.setParam(QStringLiteral("EndDate"), window.end);
}

// The caller's query serves several statements in turn, and a filter left from an earlier use
// would hide rows of the next result.
void reset(Engine::Query &work)
{
    work.close();
    work.setFiltered(false);
    work.setFilter(QString());
}


// Field names of one yes/no pair, so that writePair can treat approval and taken alike.
struct PairFields
{
    const char *yes;
    const char *no;
    const char *prefix;
    const char *reason;
};
constexpr PairFields Approval{"ApprovedYes", "ApprovedNo", "Approved", "ApprovedReason"};
// The stamp prefix here is longer than the stem of the mark names, so it can't be derived from
// them.
constexpr PairFields Taken{"TakenYes", "TakenNo", "TakenEntered", "TakenEnteredReason"};

bool mark(Engine::DataSet &set, const char *name)
{
    return set.fieldByName(QLatin1String(name))->asBoolean();
}

// Writes the grid's pair into the entry when it differs; true when it did.
bool writePair(Engine::Table &leave, Engine::MemTable &details, const PairFields &pair)
{
    const bool yes = mark(details, pair.yes), no = mark(details, pair.no);
    // An unchanged pair is left before stamping, which keeps the date, time and reason of the
    // earlier decision.
    if (yes == mark(leave, pair.yes) && no == mark(leave, pair.no))
        return false;
    // When the approval pair has already opened the entry for editing, the taken pair joins that
    // edit, and a single post by the caller stores both.
    if (leave.state() != Engine::DataSetState::Edit)
        leave.edit();
    leave.fieldByName(QLatin1String(pair.yes))->setAsBoolean(yes);
    leave.fieldByName(QLatin1String(pair.no))->setAsBoolean(no);
    LeaveMarks::StampFields(leave, QLatin1String(pair.prefix), true);
    leave.fieldByName(QLatin1String(pair.reason))->setAsString(WizardReason);
    return true;
}

} // namespace

// Equal dates pass, so a one-day window is allowed. A blank start skips the look at the end date;
// a blank end is then met by AnyEntries, which answers false.
QString checkWindow(const Window &window)
{
    if (!window.start.isValid())
        return {};
    return !window.end.isValid() || window.start > window.end ? DatesText : QString();
}

bool AnyEntries(Engine::Query &work, const Window &window, const QList<qint64> &staffCodes)
{
    // An empty list would produce "IN ()" with nothing to match, so it is answered without a
    // query.
    if (staffCodes.isEmpty() || !window.end.isValid())
        return false;
    QStringList names;
    // Each employee gets a numbered parameter: three codes give ":S0,:S1,:S2", bound under the
    // same numbers below.
    for (int i = 0; i < staffCodes.size(); ++i)
        names << QStringLiteral(":S") + QString::number(i);
    reset(work);
    work.setSql(QStringLiteral("SELECT StaffCode FROM Leave WHERE ") + windowCondition(window)
                + QStringLiteral(" and StaffCode IN (") + names.join(QLatin1Char(',')) + QStringLiteral(")"));
    bindWindow(work, window);
    for (int i = 0; i < staffCodes.size(); ++i)
        work.setParam(QStringLiteral("S") + QString::number(i), staffCodes.at(i));
    work.open();
    const bool any = !work.eof();
    work.close();
    return any;
}

void defineDetails(Engine::MemTable &details)
{
    details.setName(QStringLiteral("memLveDetails"));
    LeaveToPay::addFields(details, DetailFields);
    details.fieldByName(QStringLiteral("StartTime"))->setDisplayFormat(QStringLiteral("hh:mm am/pm"));
    details.fieldByName(QStringLiteral("FinishTime"))->setDisplayFormat(QStringLiteral("hh:mm AM/PM"));
}

int processLveDetails(Engine::Query &work, Engine::MemTable &details, const QList<qint64> &staffCodes,
                      const Window &window, const Lookups &lookups, const QTime &startTime, const QTime &endTime)
{
    if (!details.isActive())
        details.open();
    // Emptied before the end date is tested, so a window without an end leaves no rows of an
    // earlier listing behind.
    details.emptyTable();
    if (!window.end.isValid())
        return 0;
    reset(work);
    // The select below creates this memory table, and one left from the previous listing would be
    // in its way.
    work.setSql(QStringLiteral("DROP TABLE IF EXISTS MEMORY LveDetailsWork"));
    work.execSql();
    work.setSql(QStringLiteral("SELECT Code AS LveID,StaffCode,LeaveCode,StartDate,StartTime,FinishDate,FinishTime, "
                               "ApprovedYes, ApprovedNo, TakenYes, TakenNo, PayrolledFlag INTO MEMORY LveDetailsWork "
                               "FROM Leave WHERE ")
                + windowCondition(window) + QStringLiteral(" ORDER BY StaffCode,LeaveCode"));
    bindWindow(work, window);
    work.open();
    QHash<qint64, QList<QVariantList>> rowsOf;
    // One select fetches the entries of all employees; grouping them by code here lets the rows
    // follow the caller's employee order. Within an employee the select's order by leave code is
    // kept.
    for (const QVariantList &row : work.columnValues(LeaveToPay::allFields(work)))
        rowsOf[row.at(WStaffCode).toLongLong()] << row;
    work.close();

    const QHash<qint64, QVariantList> names = LeaveToPay::staffValues(lookups.staffWork, {QStringLiteral("FullName")});
    QList<QVariantList> rows;
    for (qint64 staff : staffCodes) {
        const auto found = rowsOf.constFind(staff);
        if (found == rowsOf.constEnd())
            continue;
        const QString name = names.value(staff).value(0).toString();
        for (const QVariantList &entry : *found) {
            QVariantList values(DetailFieldCount);
            values[FStaffCode] = staff;
            values[FFullName] = name;
            values[FLeaveCode] = entry.at(WLeaveCode);
            values[FLeaveType] = lookups.leaveTypeNames.value(entry.at(WLeaveCode).toLongLong());
            values[FStartDate] = entry.at(WStartDate);
            // The substitute time exists only in the grid row. CommitLeaveDetails writes marks and
            // their stamps, so the stored entry keeps its blank time.
            values[FStartTime] = entry.at(WStartTime).isNull() && startTime.isValid() ? QVariant(startTime)
                                                                                      : entry.at(WStartTime);
            values[FFinishDate] = entry.at(WFinishDate);
            values[FFinishTime] = entry.at(WFinishTime).isNull() && endTime.isValid() ? QVariant(endTime)
                                                                                      : entry.at(WFinishTime);
            // Copies the four marks and the payrolled flag, which sit in the same order in both
            // enums. A null mark becomes false, the same as not ticked.
            for (int i = 0; i < 5; ++i)
                values[FApprovedYes + i] = entry.at(WApprovedYes + i).toBool();
            values[FLveID] = entry.at(WLveID);
            rows << values;
        }
    }
    details.appendRows(rows);
    details.first();
    return int(rows.size());
}

QString gridLveDetailsToggleClick(Engine::MemTable &details, int tag, const LeaveMarks::Options &options)
{
    const QString field = LeaveMarks::fieldOfTag(tag);
    if (field.isEmpty() || tag > LeaveMarks::TakenNoTag || details.isEmpty())
        return {};
    const LeaveMarks::Marks marks = LeaveMarks::Marks::of(details);
    // The rules are judged on the row's marks as they stand before the click, so a refusal leaves
    // nothing to undo.
    const LeaveMarks::Enabling enabling = LeaveMarks::CheckBoxesEnable(marks, options);
    const bool approval = tag <= LeaveMarks::ApprovedNoTag;
    // The listed entries are unpayrolled; a payrolled one is refused whatever the payroll option.
    if (approval && (!enabling.approval || (options.useApprove && marks.payrolled)))
        return ApprovalRefusedText;
    if (!approval && (!enabling.taken || (options.useConfirm && marks.payrolled)))
        return TakenRefusedText;
    const bool value = !details.fieldByName(field)->asBoolean();
    // Yes tags are odd and No tags even, so the partner of 1 is 2 and that of 4 is 3.
    const int partnerTag = tag % 2 == 1 ? tag + 1 : tag - 1;
    if (details.state() != Engine::DataSetState::Edit)
        details.edit();
    details.fieldByName(field)->setAsBoolean(value);
    // Ticking clears the partner, so a click never ends with both set. Unticking leaves the
    // partner alone, which allows both to be blank and the entry to be undecided again.
    if (value)
        details.fieldByName(LeaveMarks::fieldOfTag(partnerTag))->setAsBoolean(false);
    details.post();
    return {};
}

int CommitLeaveDetails(Engine::Database &database, Engine::Table &leave, Engine::MemTable &details)
{
    if (!details.isActive())
        return 0;
    details.checkBrowseMode();
    // The changes last only if commit() below is reached; an exception from any row leaves the
    // scope before that.
    Engine::TransactionScope unit(&database, {&leave});
    if (!leave.isActive())
        leave.open();
    int changed = 0;
    for (details.first(); !details.eof(); details.next()) {
        // All three values must match, so an entry moved to another employee or leave code since
        // the listing is passed over just like a deleted one.
        if (!leave.locate(QStringLiteral("StaffCode;LeaveCode;Code"),
                          {details.fieldByName(QStringLiteral("StaffCode"))->value(),
                           details.fieldByName(QStringLiteral("LeaveCode"))->value(),
                           details.fieldByName(QStringLiteral("LveID"))->value()}))
            continue;
        const bool approval = writePair(leave, details, Approval);
        // Kept as a statement of its own: joined to the line above with ||, it would be skipped
        // whenever the approval pair had changed.
        const bool taken = writePair(leave, details, Taken);
        if (!approval && !taken)
            continue;
        // One post per entry, even when both pairs changed, so the count is of entries and not of
        // pairs.
        leave.post();
        ++changed;
    }
    unit.commit();
    details.first();
    return changed;
}

} // namespace LeaveDetails
