/*
 * Adds leave-accrual rows for employees and accrual types, and derives their totals and hours. The
 * bulk routes collect the staff codes, draw keys through LeaveAccrualKeys and insert through the
 * shared work query, so the accrual cursor needs a refresh afterwards. For a new accrual type the
 * rows are written before the type itself, and their key range is remembered so that a failed or
 * cancelled post can delete them. The import works row by row: the payroll key finds the employee,
 * and posting then updates or adds one accrual row.
 */
#include "LeaveAccrualRules.h"

#include "data/imports/ListEntries.h"
#include "data/modules/CustomTables.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "shared/DataSetShare.h"
#include "shared/ShareError.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/LeaveAccrualRows.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"

#include <limits>

namespace LeaveAccruals {

namespace {

constexpr int AccrualTypeList = 365;
constexpr int ProgressEvery = 10;

using CustomDataShare::AccrualType;
using CustomDataShare::LeaveAccrualKeys;

// The accrual types of the list cursor, every row, its unit in ParameterNumber1.
QList<AccrualType> typesOf(Engine::DataSet &accrualTypes)
{
    CustomDataShare::LoadCodeTable(accrualTypes);
    TovrinCommonShare::OpenOrRefresh(accrualTypes);
    return CustomDataShare::accrualTypesLoaded();
}

// A closed cursor is left closed; there is nothing stale in it to renew.
void refreshIfOpen(Engine::DataSet &dataSet)
{
    if (dataSet.isActive())
        dataSet.refresh();
}

// The progress display of the bulk rule, ended however the rule ends.
class StatusProgress
{
public:
    explicit StatusProgress(int total)
        : m_total(total)
    {
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Step 2 of 2"), true);
    }
    ~StatusProgress() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true); }
    void employeeDone(int done) const
    {
        // Reports at multiples of ten only: with 25 employees the bar moves at 10 and 20, and the
        // destructor finishes it.
        if (done % ProgressEvery == 0)
            TovrinCommon::ProgressBarDo(TovrinCommon::ProgressPosition, 0, done, m_total, QStringLiteral("Processing"),
                                        false);
    }

private:
    int m_total;
};

bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The value a field of the changed field's row has now: the changed field's own value for itself.
QVariant rowValue(Engine::Field &changed, const char *name)
{
    if (sameName(changed.fieldName(), name))
        return changed.value();
    return changed.dataSet()->fieldByName(QLatin1String(name))->value();
}

// The accrual type named by the door's description: its code, refused when there is none.
qint64 importedType(Engine::DataSet &door, Engine::DataSet &accrualTypes)
{
    TovrinCommonShare::OpenOrRefresh(accrualTypes);
    const QString description = door.fieldByName(QStringLiteral("DescriptionLong"))->asString();
    const QVariantList found =
        description.isEmpty() ? QVariantList()
                              : accrualTypes.lookup(QStringLiteral("DescriptionLong"), {description}, QStringLiteral("Code"));
    // The raise must not return, since the last line reads the first element of a list that may be
    // empty. A code of zero or below is refused like a missing one.
    if (found.isEmpty() || found.first().toLongLong() <= 0)
        TovrinCommonShare::RaiseShareError(QStringLiteral("(PRG) CustomData.qryAccrualLeaveBeforePost\r\r"
                                                          "Leave accrual type \"%1\" is not found")
                                               .arg(description));
    return found.first().toLongLong();
}

// The door's values go into the accrual row: every stored field the row also has, a null first
// made 0, the description excepted.
void copyImported(Engine::DataSet &door, Engine::DataSet &accrual)
{
    for (int i = 0; i < door.fieldCount(); ++i) {
        Engine::Field *from = door.field(i);
        if (sameName(from->fieldName(), "DescriptionLong") || from->isCalculated())
            continue;
        Engine::Field *to = accrual.findField(from->fieldName());
        if (!to || to->isCalculated())
            continue;
        // The zero is written into the door's own field, so the imported row changes too and not
        // just the accrual row.
        if (from->isNull())
            from->setAsFloat(0);
        to->setValue(from->value());
    }
}

} // namespace

// Collects the datasets the rules work on from three modules. The event handlers call it each time
// they run and do not keep the result. The values must stay in the order of the members of
// Cursors, and qWork must really be a Query because the cast is unchecked.
Cursors cursorsOf(TCustomTables &module)
{
    DataModule *second = module.secondModule();
    if (!second)
        throw Engine::NotFound(QStringLiteral("The second custom data module is not there"));
    DataModule &common = DataModule::existing(QStringLiteral("TCommonTables"));
    return {static_cast<Engine::Query &>(module.dataSet(QStringLiteral("qWork"))),
            second->dataSet(QStringLiteral("FStaffWork")),
            second->dataSet(QStringLiteral("FStaffLeaveAccrualWork")),
            module.dataSet(QStringLiteral("QAccrualType")),
            {common.table(QStringLiteral("TcomCheckKey")), common.dataSet(QStringLiteral("TcomTableCode"))}};
}

QList<qint64> staffCodes(Engine::Database *database)
{
    Engine::Query codes;
    codes.setDatabase(database);
    codes.setSql(QStringLiteral("SELECT Code FROM Staff ORDER BY Code"));
    codes.open();
    QList<qint64> found;
    // Asks for every row in one call, starting at row 1; a code that is empty or 0 is dropped, so
    // no accrual row is made for it.
    for (const Engine::RowValues &row : codes.rowsAt(1, std::numeric_limits<int>::max()))
        if (const qint64 code = row.values.value(0).toLongLong(); code != 0)
            found << code;
    return found;
}

void AddEmployeeLeaveAccrualDefaults(const Cursors &cursors, qint64 staffCode)
{
    CustomDataShare::AddLeaveAccrualDefaults(staffCode, cursors.accrualWork, cursors.accrualTypes, cursors.work,
                                             cursors.keys);
}

void AddEmployeeLeaveAccrualDefaultsAll(const Cursors &cursors)
{
    TovrinCommonShare::OpenOrRefresh(cursors.staffWork);
    TovrinCommonShare::OpenOrRefresh(cursors.accrualWork);
    const QList<AccrualType> types = typesOf(cursors.accrualTypes);
    const QList<qint64> staff = staffCodes(cursors.work.database());
    // Created after the lists are loaded, so a failure there shows no bar, and before the inserts,
    // so a failure in them still ends it.
    const StatusProgress progress(int(staff.size()));
    LeaveAccrualKeys keys(cursors.keys, cursors.work);
    CustomDataShare::AddAccrualRows(cursors.work, keys, staff, types, [&](int done) { progress.employeeDone(done); });
    // The rows went in through the work query, so the cursor sees them only after a refresh.
    cursors.accrualWork.refresh();
}

void AddLeaveAccrual(const Cursors &cursors, qint64 leaveType, qint64 unitCode)
{
    // Without a real type code there is nothing to attach rows to, so the call does nothing.
    if (leaveType <= 0)
        return;
    TovrinCommonShare::OpenOrRefresh(cursors.accrualWork);
    TovrinCommonShare::OpenOrRefresh(cursors.staffWork);
    LeaveAccrualKeys keys(cursors.keys, cursors.work);
    CustomDataShare::AddAccrualRows(cursors.work, keys, staffCodes(cursors.work.database()),
                                    {AccrualType{leaveType, unitCode}});
    cursors.accrualWork.refresh();
}

// Recomputes the row from the accrued and pro-rata amounts: 10 accrued and 2.5 pro rata give a
// total of 12.5, and each of the three is converted to hours by the row's unit. Total is derived
// here, so a value typed into it is replaced.
void CalcLeaveAccrualHours(Engine::Field &changed)
{
    Engine::DataSet &row = *changed.dataSet();
    const qint64 unit = rowValue(changed, "UnitCode").toLongLong();
    const double accrued = rowValue(changed, "Accrued").toDouble();
    const double prorata = rowValue(changed, "Prorata").toDouble();
    const double total = accrued + prorata;
    row.fieldByName(QStringLiteral("Total"))->setAsFloat(total);
    row.fieldByName(QStringLiteral("TotalHours"))->setAsFloat(CustomShare::DurationToHours(unit, total));
    row.fieldByName(QStringLiteral("AccruedHours"))->setAsFloat(CustomShare::DurationToHours(unit, accrued));
    row.fieldByName(QStringLiteral("ProRataHours"))->setAsFloat(CustomShare::DurationToHours(unit, prorata));
}

void LeaveAccrualHoursChange(Engine::Field &changed)
{
    AppState &state = AppState::instance();
    // Writing Total in the calculation fires that field's change event, which leads back here; the
    // flag ends that inner call at once. It belongs to the application state, so any other rule
    // that sets it also suppresses this one.
    if (state.fieldChangeRunning)
        return;
    ScopedValue guard(state.fieldChangeRunning, true);
    CalcLeaveAccrualHours(changed);
}

void NewAccrualType(Engine::Table &types, const CommonDataShare::KeyCursors &keys)
{
    ListEntries::SetNewEntryDefaults(types, AccrualTypeList, keys);
}

// Writes a row for every employee before the new type is posted. The caller must follow with
// afterPost or abandon, or the record of these rows stays until the next beforePost, which deletes
// them.
void AccrualTypePost::beforePost(Engine::DataSet &type, const Cursors &cursors)
{
    abandon(); // a post that failed before its write left its rows here
    // Changing an existing type adds no rows.
    if (type.state() != Engine::DataSetState::Insert)
        return;
    const qint64 code = type.fieldByName(QStringLiteral("Code"))->asInteger();
    // Checked before any write, because the code becomes the LeaveCode of every new row.
    if (code <= 0)
        TovrinCommonShare::RaiseShareError(
            QStringLiteral("(PRG) CustomData.QAccrualTypeBeforePost\r\rThe new accrual type has no code"));
    TovrinCommonShare::OpenOrRefresh(cursors.staffWork);
    Engine::Database *database = cursors.work.database();
    const QList<qint64> staff = staffCodes(database);
    LeaveAccrualKeys keys(cursors.keys, cursors.work);
    // One key per employee is reserved up front, so the range is known before the inserts. If
    // three employees get keys 41 to 43, first is 41 and last is 43, and abandon deletes between
    // those bounds.
    keys.reserve(int(staff.size()));
    const auto [first, last] = keys.heldRange();
    const qint64 unit = type.fieldByName(QStringLiteral("ParameterNumber1"))->asInteger();
    // The rows of every employee go in one transaction of the product database; the type row
    // is posted by its own session afterwards.
    Engine::TransactionScope rows(database);
    CustomDataShare::AddAccrualRows(cursors.work, keys, staff, {AccrualType{code, unit}});
    rows.commit();
    // Noted only after the commit, so inserts that fail leave abandon nothing to delete.
    m_written = Written{database, code, first, last};
}

void AccrualTypePost::afterPost(const Cursors &cursors)
{
    if (!m_written)
        return;
    // Forgetting the range makes the rows permanent: a later cancel or post error no longer
    // removes them.
    m_written.reset();
    refreshIfOpen(cursors.accrualWork);
}

void AccrualTypePost::abandon()
{
    if (!m_written)
        return;
    // The record is emptied before the delete runs, so a second call, such as a cancel after a
    // post error, does nothing.
    const Written written = *std::exchange(m_written, std::nullopt);
    Engine::Query remove;
    remove.setDatabase(written.database);
    // The leave code and the key range together confine the delete to the rows of this post;
    // accruals of other types are untouched even if their keys fall within the range.
    remove.setSql(QStringLiteral("DELETE FROM LeaveAccrual WHERE LeaveCode = :Leave AND Code >= :First AND Code <= :Last"));
    remove.setParam(QStringLiteral("Leave"), written.leave);
    remove.setParam(QStringLiteral("First"), written.first);
    remove.setParam(QStringLiteral("Last"), written.last);
    try {
        remove.execSql();
    } catch (const Engine::EngineError &) {
        // the type's own failure is the one its caller reports
    }
}

void ImportPayrollKeyChange(Engine::Field &payrollKey, Engine::DataSet &staffWork)
{
    TovrinCommonShare::OpenOrRefresh(staffWork);
    const QString key = payrollKey.asString().trimmed();
    if (key.isEmpty())
        return;
    const QVariantList found = staffWork.lookup(QStringLiteral("PayrollKey"), {key}, QStringLiteral("Code"));
    // An unknown payroll key leaves StaffCode as it was. ImportBeforePost passes over a row whose
    // StaffCode is 0.
    if (!found.isEmpty() && found.first().isValid())
        payrollKey.dataSet()->fieldByName(QStringLiteral("StaffCode"))->setValue(found.first());
}

void ImportBeforePost(Engine::DataSet &door, const Cursors &cursors, Engine::DataSet &durationUnits)
{
    const qint64 staff = door.fieldByName(QStringLiteral("StaffCode"))->asInteger();
    // Returning here lets the door's own post go on without touching any accrual row.
    if (staff == 0)
        return;
    // Resolved before the accrual cursor is touched, so a refused description leaves no row in
    // edit.
    const qint64 type = importedType(door, cursors.accrualTypes);
    Engine::DataSet &accrual = cursors.accrualWork;
    TovrinCommonShare::OpenOrRefresh(accrual);
    try {
        // Employee and type together identify the row, so importing the same pair again updates it
        // and adds no second one.
        if (accrual.locate(QStringLiteral("StaffCode;LeaveCode"), {staff, type})) {
            accrual.edit();
        } else {
            accrual.append();
            // The work cursor's new-row rule draws the key from the accrual counter.
            if (accrual.fieldByName(QStringLiteral("Code"))->asInteger() <= 0) {
                LeaveAccrualKeys keys(cursors.keys, cursors.work);
                accrual.fieldByName(QStringLiteral("Code"))->setAsInteger(keys.next());
            }
        }
        copyImported(door, accrual);
        // Set after the copy, because the door also has a LeaveCode column that was just copied;
        // the type found by description has to win.
        accrual.fieldByName(QStringLiteral("LeaveCode"))->setAsInteger(type);
        TovrinCommonShare::OpenOrRefresh(durationUnits);
        accrual.post();
    } catch (...) {
        // The failure may come before the row entered edit, hence the test. Cancelling frees the
        // shared cursor for the next row, and the rethrow passes the error on to the door's post.
        if (accrual.isEditing())
            accrual.cancel();
        throw;
    }
}

} // namespace LeaveAccruals
