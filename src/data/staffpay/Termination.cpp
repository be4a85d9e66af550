/*
 * Finishes, re-dates or reopens an employee's position assignments and employment entries as the
 * terminate date is set, moved or cleared. TerminationTrigger compares the date before and after a
 * post of the staff row and picks a mode, which HRTerminateProcess runs as one guarded unit on the
 * work cursors. Performing notes each row it closes in the journal; moving and undoing find their
 * rows through that journal alone, so a row that is not journaled keeps its dates. The exit
 * interview comes after the unit, and only when the unit succeeded.
 */
#include "Termination.h"

#include "EmploymentSummary.h"
#include "StaffEntries.h"
#include "WorkRows.h"

#include "engine/DataSet.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/GuardedUnit.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/DateRoutines.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "shared/OptionValues.h"
#include "shared/custom/RuleSupport.h"

namespace StaffPay {

namespace {

const QString Code = QStringLiteral("Code");
const QString TerminateDate = QStringLiteral("TerminateDate");

// The journal of one termination: (type, code of the row), in the order written.
struct JournalRow
{
    // "P" is an assignment, "E" an employment entry and "F" the performance entry of the exit
    // interview; code is the Code of that row in its own table.
    QString type;
    qint64 code;
};

// Gives a copy of the employee's journal, so callers may delete journal rows while they walk the
// list. The filter lasts only for the inner block and is gone before any caller writes. Types are
// upper-cased here because the callers compare them with capital letters.
QList<JournalRow> journalOf(Engine::DataSet &journal, qint64 staffCode)
{
    QList<QVariantList> rows;
    {
        const TovrinCommon::ScopedFilter own(journal, QStringLiteral("StaffCode = %1").arg(staffCode));
        rows = RuleSupport::readRows(journal, {QStringLiteral("Type"), QStringLiteral("RecCode")});
    }
    QList<JournalRow> result;
    for (const QVariantList &row : rows)
        result.append({row.at(0).toString().toUpper(), row.at(1).toLongLong()});
    return result;
}

// Journal rows are found in any case of their type, as older programs wrote them.
bool locateJournal(Engine::DataSet &journal, qint64 staffCode, const QString &type, qint64 code)
{
    return journal.locate(QStringLiteral("StaffCode;Type;RecCode"), {staffCode, type, code},
                          Engine::LocateOption::CaseInsensitive);
}

bool journaled(Engine::DataSet &journal, qint64 staffCode, const QString &type, qint64 code)
{
    return locateJournal(journal, staffCode, type, code);
}

// A failed post cancels the append, so the journal cursor is not left in insert state, and the
// error goes on to fail the surrounding unit.
void addJournal(Engine::DataSet &journal, qint64 staffCode, const QString &type, qint64 code)
{
    journal.append();
    try {
        journal.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staffCode);
        journal.fieldByName(QStringLiteral("Type"))->setAsString(type);
        journal.fieldByName(QStringLiteral("RecCode"))->setAsInteger(code);
        journal.post();
    } catch (...) {
        journal.cancel();
        throw;
    }
}

// False means no row has the code. undo ignores the result, so an interview that was already
// deleted by hand does not stop the rest.
bool deleteRow(Engine::DataSet &cursor, qint64 code)
{
    const TovrinCommon::ScopedFilter one(cursor, QStringLiteral("Code = %1").arg(code));
    cursor.first();
    if (cursor.eof())
        return false;
    cursor.deleteRecord();
    return true;
}

// Loops because the same type and code may stand in the journal more than once, perhaps in
// different case. The upper-cased type of the copied row still finds them, since the locate
// ignores case.
void deleteJournal(Engine::DataSet &journal, qint64 staffCode, const JournalRow &row)
{
    while (locateJournal(journal, staffCode, row.type, row.code))
        journal.deleteRecord();
}

// Moves only rows the journal names. With journal rows P 12 and E 40, assignment 12 gets the new
// Finish and entry 40 the new ToDate, while other rows of the employee stay as they are. A
// journaled row that no longer exists is passed over, as changeRow then just returns false.
void redate(const WorkCursors &cursors, qint64 staffCode, const QDate &date)
{
    for (const JournalRow &row : journalOf(cursors.journal, staffCode)) {
        if (row.type == u"E")
            changeRow(cursors.employment, row.code,
                      [&](Engine::DataSet &entry) { setDate(*entry.fieldByName(QStringLiteral("ToDate")), date); });
        else if (row.type == u"P")
            changeRow(cursors.assignments, row.code,
                      [&](Engine::DataSet &assignment) { setDate(*assignment.fieldByName(QStringLiteral("Finish")), date); });
        else if (row.type == u"F")
            changeRow(cursors.performance, row.code,
                      [&](Engine::DataSet &entry) { setDate(*entry.fieldByName(QStringLiteral("Date")), date); });
    }
}

void setStaff(const WorkCursors &cursors, qint64 staffCode, const std::function<void(Engine::DataSet &)> &change)
{
    changeRow(cursors.staff, staffCode, change);
}

// Reverses perform row by row: dates it set become empty again and the interview is deleted. Each
// journal row goes once its own row is dealt with, so a later termination starts with an empty
// journal.
void undo(const WorkCursors &cursors, qint64 staffCode)
{
    for (const JournalRow &row : journalOf(cursors.journal, staffCode)) {
        if (row.type == u"E")
            changeRow(cursors.employment, row.code, [](Engine::DataSet &entry) {
                entry.fieldByName(QStringLiteral("ToDate"))->clear();
                entry.fieldByName(QStringLiteral("Reason"))->clear();
            });
        else if (row.type == u"P")
            changeRow(cursors.assignments, row.code,
                      [](Engine::DataSet &assignment) { assignment.fieldByName(QStringLiteral("Finish"))->clear(); });
        else if (row.type == u"F")
            deleteRow(cursors.performance, row.code);
        deleteJournal(cursors.journal, staffCode, row);
    }
    setStaff(cursors, staffCode, [](Engine::DataSet &staff) {
        // With the flag off, TerminationTrigger takes the next terminate date as a new termination
        // and not as a move of this one.
        staff.fieldByName(QStringLiteral("TerminateProcessed"))->setAsBoolean(false);
        staff.fieldByName(QStringLiteral("TerminateReason"))->clear();
    });
}

// Closes assignments first and employment entries second. Both key lists are taken before their
// rows change, because setting Finish or ToDate drops a row from the very filter that selected it.
void perform(const WorkCursors &cursors, qint64 staffCode, qint64 contactCode, const QString &reason, const QDate &date)
{
    AppState &state = AppState::instance();
    // The summary held before the termination goes to the Previous columns once, with the first
    // assignment finished.
    const QList<qint64> assignments =
        keysUnder(cursors.assignments, QStringLiteral("(ContactCode = %1) and (Finish = NULL)").arg(contactCode));
    for (qsizetype i = 0; i < assignments.size(); ++i) {
        // True only in the first pass: with three open assignments the first is posted with it on,
        // the other two with it off. The earlier value is back at the end of each pass.
        const ScopedValue<bool> previous(state.savePreviousPosition, i == 0);
        changeRow(cursors.assignments, assignments.at(i),
                  [&](Engine::DataSet &assignment) { setDate(*assignment.fieldByName(QStringLiteral("Finish")), date); });
        // The check keeps one journal row per assignment when a termination is performed again for
        // the same employee.
        if (!journaled(cursors.journal, staffCode, QStringLiteral("P"), assignments.at(i)))
            addJournal(cursors.journal, staffCode, QStringLiteral("P"), assignments.at(i));
    }
    // Posting employment entries recalculates summaries, so the flag stays off here and the
    // Previous columns keep what the first assignment's post left in them.
    const ScopedValue<bool> noPrevious(state.savePreviousPosition, false);
    // Read after the assignments are posted. Only entries tied to an assignment, with a
    // PositionStaffCode above 0, are closed; open entries without one stay open.
    const QList<qint64> entries = keysUnder(
        cursors.employment,
        QStringLiteral("(StaffCode = %1) and (ToDate = NULL) and (PositionStaffCode > 0)").arg(staffCode));
    for (const qint64 entry : entries) {
        const bool closed = changeRow(cursors.employment, entry, [&](Engine::DataSet &row) {
            setDate(*row.fieldByName(QStringLiteral("ToDate")), date);
            // An empty reason is stored as null, not as an empty text.
            if (reason.isEmpty())
                row.fieldByName(QStringLiteral("Reason"))->clear();
            else
                row.fieldByName(QStringLiteral("Reason"))->setAsString(reason);
        });
        // Journaled only if the entry was still there to be closed, so undoing does not look for a
        // row that was never changed.
        if (closed && !journaled(cursors.journal, staffCode, QStringLiteral("E"), entry))
            addJournal(cursors.journal, staffCode, QStringLiteral("E"), entry);
    }
    // From now on a changed terminate date is a move and no longer a new termination; see
    // afterPost.
    setStaff(cursors, staffCode,
             [](Engine::DataSet &staff) { staff.fieldByName(QStringLiteral("TerminateProcessed"))->setAsBoolean(true); });
}

// The exit interview of a termination that has none; its own unit, after the termination.
void addExitInterview(const WorkCursors &cursors, qint64 staffCode, const QDate &date)
{
    if (!OptionValues::boolean(QStringLiteral("bioExitInterview")))
        return;
    // A journaled "F" row means the interview exists already, so performing again adds no second
    // one.
    for (const JournalRow &row : journalOf(cursors.journal, staffCode))
        if (row.type == u"F")
            return;
    // The termination is already committed at this point, so an error here is dropped and the
    // process still counts as done.
    try {
        const qint64 interview =
            Custom::CreatePerformance(cursors.keys, cursors.performance, staffCode,
                                      OptionValues::integer(QStringLiteral("bioExitInterviewType")), date);
        // Without a positive code there is no row to point to, and nothing is journaled. The
        // journal row is what later lets redate move the interview and undo delete it.
        if (interview > 0)
            addJournal(cursors.journal, staffCode, QStringLiteral("F"), interview);
    } catch (...) {
    }
}

// Only tables know their database; for another kind of dataset the cast gives null.
Engine::Database *databaseOf(Engine::DataSet &dataSet)
{
    auto *table = dynamic_cast<Engine::Table *>(&dataSet);
    return table ? table->database() : nullptr;
}

// The cursors a termination writes or stands on: on failure their edits go and, once rolled
// back, they read their rows again.
QList<Engine::DataSet *> touchedBy(const WorkCursors &cursors)
{
    return {&cursors.staff,       &cursors.employment, &cursors.assignments, &cursors.positionStaff,
            &cursors.performance, &cursors.journal,    &cursors.positions,   &cursors.contacts};
}

qint64 contactOf(Engine::DataSet &staff, qint64 staffCode)
{
    const QVariantList found = staff.lookup(Code, {staffCode}, QStringLiteral("ContactCode"));
    return found.isEmpty() ? 0 : found.at(0).toLongLong();
}

} // namespace

// Works on the field's own row and puts it into edit if needed, leaving the post to the caller.
// The flag, the audit text and the date part columns all follow the one new date.
void TStaffTerminateDateChange(Engine::Field &terminateDate)
{
    Engine::DataSet &staff = *terminateDate.dataSet();
    const QList<Engine::Field *> f = RuleSupport::requireFields(
        staff, {QStringLiteral("TerminateFlag"), QStringLiteral("TerminateAudit")});
    const QDate date = terminateDate.isNull() ? QDate() : terminateDate.asDate();
    // Strictly before today: yesterday's date sets the flag, today's date does not. A cleared date
    // gives false.
    const bool terminated = date.isValid() && date < Clock::today();
    const bool before = f[0]->asBoolean();
    RuleSupport::beginEdit(staff);
    f[0]->setAsBoolean(terminated);
    // Moving from one past date to another keeps the flag and so writes no audit line. The old
    // flag had to be read before the assignment above overwrote it.
    if (terminated != before) {
        const QString line = QStringLiteral("%1 %2 %3").arg(AppState::instance().userCode,
                                                             Clock::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                                             terminated ? QStringLiteral("Terminated")
                                                                        : QStringLiteral("UnTerminated"));
        // Earlier lines are kept. A line break is put in only when the old text does not already
        // end with one, so each entry starts on its own line.
        QString audit = f[1]->asString();
        if (!audit.isEmpty() && !audit.endsWith(u'\n'))
            audit += QStringLiteral("\r\n");
        f[1]->setAsString(audit + line);
    }
    TovrinCommon::WriteYrMthDay(terminateDate, QStringLiteral("Terminate"));
    PayrollServices::instance().PayrollChangeDo(terminateDate);
}

// Calls with nothing to do, such as a staff code of 0 or a mode outside 0 to 2, return true; false
// is kept for a unit that failed.
bool HRTerminateProcess(const WorkCursors &cursors, qint64 staffCode, int mode, const QString &reason,
                        const QDate &previousDate, const QDate &newDate)
{
    Q_UNUSED(previousDate) // the journal, not the old date, tells what a termination changed
    if (staffCode <= 0 || mode < TerminateRedate || mode > TerminatePerform)
        return true;
    if (mode == TerminatePerform && !(newDate.isValid() && newDate < Clock::today()))
        return true; // a termination is performed once its date has passed
    AppState &state = AppState::instance();
    // Off for the whole process, so moving and undoing never save Previous columns; perform turns
    // it on for its first assignment only.
    const ScopedValue<bool> previous(state.savePreviousPosition, false);
    const bool done = TovrinCommon::GuardedUnit(QStringLiteral("CustomData.HRTerminateProcess1"), databaseOf(cursors.journal),
                                                touchedBy(cursors), [&] {
        // The work cursors may be closed or hold old rows, so they are opened or read again before
        // a key is taken.
        for (Engine::DataSet *dataSet : {&cursors.journal, &cursors.employment, &cursors.assignments,
                                         &cursors.performance, &cursors.staff})
            RuleSupport::openOrRefresh(*dataSet);
        switch (mode) {
        case TerminateRedate:
            redate(cursors, staffCode, newDate);
            break;
        case TerminateUndo:
            undo(cursors, staffCode);
            break;
        case TerminatePerform:
            // Assignments are kept by contact, not by staff code, hence the lookup of the
            // employee's ContactCode.
            perform(cursors, staffCode, contactOf(cursors.staff, staffCode), reason, newDate);
            break;
        }
    });
    if (!done)
        return false;
    if (mode == TerminatePerform)
        addExitInterview(cursors, staffCode, newDate);
    return true;
}

// Drops what an earlier post that never reached afterPost may have left, then remembers the row's
// code and stored date. The old value must be taken here, because after the post it equals the new
// one.
void TerminationTrigger::beforePost(Engine::DataSet &staff)
{
    m_pending.remove(&staff);
    if (AppState::instance().starting || !staff.hasField(TerminateDate) || !staff.isEditing())
        return;
    m_pending.insert(&staff, {staff.fieldByName(Code)->asInteger(), dateOf(staff.fieldByName(TerminateDate)->oldValue())});
}

// Acts only if the cursor still stands on the row that beforePost saw. Two empty dates compare
// equal, so a post that left the date alone ends without running the process.
void TerminationTrigger::afterPost(Engine::DataSet &staff, const Process &process)
{
    const auto found = m_pending.constFind(&staff);
    if (found == m_pending.constEnd())
        return;
    // Copied and removed before the process runs: the removal ends the iterator, and a further
    // post of this cursor during the process starts with a clean slate.
    const Pending pending = *found;
    m_pending.remove(&staff);
    if (AppState::instance().starting || !process || staff.isEmpty()
        || staff.fieldByName(Code)->asInteger() != pending.staffCode)
        return;
    const QDate now = dateOf(staff.fieldByName(TerminateDate)->value());
    if (now == pending.before)
        return;
    const bool processed = staff.fieldByName(QStringLiteral("TerminateProcessed"))->asBoolean();
    // An empty date always undoes. Otherwise TerminateProcessed decides: a first date performs,
    // and a date changed after that moves the rows. A future date replaced by a past one still
    // performs, since nothing was processed for the future one.
    const int mode = !now.isValid() ? TerminateUndo : !processed ? TerminatePerform : TerminateRedate;
    process(pending.staffCode, mode, staff.fieldByName(QStringLiteral("TerminateReason"))->asString(), pending.before,
            now);
}

} // namespace StaffPay
