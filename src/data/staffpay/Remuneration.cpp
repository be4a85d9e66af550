/*
 * Works out the dependent values of a pay entry from the field that changed, and sums the entries
 * in force into totals on the staff row. A change is first planned without touching the row, then
 * written; the totals take the entry's share from the plan and the other rows from the calculation
 * cursor, and the entry is posted last. The rebuild forms the same totals for many employees from
 * rows handed to it and stores them by SQL under row locks. Pay entries and memberships share one
 * running flag, so a field written by either rule does not start the other or itself again.
 */
#include "Remuneration.h"

#include "engine/DataSet.h"
#include "engine/Database.h"
#include "engine/RowLockSet.h"
#include "engine/RowWriter.h"
#include "engine/Table.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Types.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/custom/RuleSupport.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <optional>

namespace StaffPay {

namespace {

const QString Code = QStringLiteral("Code");
const QString StaffCode = QStringLiteral("StaffCode");
const QString EffectiveDate = QStringLiteral("EffectiveDate");
const QString ExpiryDate = QStringLiteral("ExpiryDate");
const QString Indicator = QStringLiteral("Indicator");
const QString Active = QStringLiteral("Active");
const QString Amount = QStringLiteral("Amount");
const QString OnCost = QStringLiteral("OnCost");
const QString AmountTotal = QStringLiteral("AmountTotal");
const QString Fbt = QStringLiteral("FBT");
const QString SuperFlag = QStringLiteral("SuperFlag");
const QString SuperAmount = QStringLiteral("SuperAmount");
const QString AmountTotalPlusFbt = QStringLiteral("AmountTotalPlusFBT");

// The staff columns of the totals, in the order the totals rule writes them.
struct StaffTotals
{
    PaySums sums;
    // A percentage derived from the finished sums; percentages of single entries are never added
    // up.
    double onCost = 0;
};

bool named(const Engine::Field &field, const QString &name)
{
    return field.fieldName().compare(name, Qt::CaseInsensitive) == 0;
}

QString where(const Engine::DataSet &dataSet, const QString &field)
{
    return dataSet.name() + u'.' + field;
}

EntryChange changeOf(const Engine::Field &changed)
{
    if (named(changed, EffectiveDate) || named(changed, ExpiryDate))
        return EntryChange::Dates;
    if (named(changed, Indicator))
        return EntryChange::Indicator;
    if (named(changed, AmountTotal))
        return EntryChange::AmountTotal;
    if (named(changed, SuperAmount))
        return EntryChange::SuperAmount;
    // Amount, OnCost, FBT and SuperFlag end up here: they need no special case, since the plan is
    // computed forwards from the amount.
    return EntryChange::Other;
}

EntryPlan planEntry(Engine::DataSet &entry, const Engine::Field &changed)
{
    // The indexes below follow the order of this list, so a name added in the middle shifts the
    // ones after it.
    const QList<Engine::Field *> f = RuleSupport::requireFields(
        entry, {EffectiveDate, ExpiryDate, Indicator, Amount, OnCost, Fbt, SuperFlag, AmountTotal, SuperAmount});
    EntryValues values;
    // A null date becomes an invalid one, which the plan reads as no limit on that side.
    values.effective = f[0]->isNull() ? QDate() : f[0]->asDate();
    values.expiry = f[1]->isNull() ? QDate() : f[1]->asDate();
    values.indicator = f[2]->asInteger();
    values.amount = Money::read(*f[3]);
    values.onCost = f[4]->isNull() ? 0 : f[4]->asFloat();
    values.fbt = Money::read(*f[5]);
    values.superFlag = f[6]->asBoolean();
    values.total = Money::read(*f[7]);
    values.superAmount = Money::read(*f[8]);
    return planEntry(values, changeOf(changed), entry.name());
}

// The three computed amounts are written on each run; the indicator, expiry, Active and amount
// only when the plan says so, which leaves what the user entered there alone.
void writeEntry(Engine::DataSet &entry, const EntryPlan &plan)
{
    RuleSupport::beginEdit(entry);
    if (plan.setIndicator)
        entry.fieldByName(Indicator)->setAsInteger(plan.indicator);
    // The flag and the date are separate because a plan can ask for the expiry to be cleared: flag
    // set, date invalid.
    if (plan.setExpiry) {
        if (plan.expiry.isValid())
            entry.fieldByName(ExpiryDate)->setAsDate(plan.expiry);
        else
            entry.fieldByName(ExpiryDate)->clear();
    }
    if (plan.setActive)
        entry.fieldByName(Active)->setAsBoolean(plan.active);
    if (plan.setAmount)
        plan.amount.write(*entry.fieldByName(Amount));
    plan.total.write(*entry.fieldByName(AmountTotal));
    plan.super.write(*entry.fieldByName(SuperAmount));
    plan.totalPlusFbt.write(*entry.fieldByName(AmountTotalPlusFbt));
}

// What the entry itself brings to the staff totals: nothing unless it is in force, and its
// superannuation only when superannuation applies to it.
PaySums contribution(const EntryPlan &plan)
{
    PaySums sums;
    if (plan.indicator != IndicatorCurrent)
        return sums;
    sums.super = plan.superFlag ? plan.super : Money();
    sums.totalPlusFbt = plan.totalPlusFbt;
    sums.fbt = plan.fbt;
    sums.total = plan.total;
    sums.amount = plan.amount;
    return sums;
}

// The entry goes back where it was and, when it already existed, is posted; a failure there is
// the user's to see.
void settleEntry(Engine::DataSet &entry, bool inserting, const Engine::Bookmark &mark, bool post)
{
    // A row being inserted is not posted and has no place to return to; it stays open for the user
    // to complete.
    if (inserting)
        return;
    try {
        if (post && entry.isEditing())
            entry.post();
        // Moves only when the cursor has left the entry, which spares a needless scroll.
        if (mark.isValid() && !(entry.bookmark() == mark))
            entry.gotoBookmark(mark);
    } catch (const Engine::Abort &) {
    } catch (...) {
        // Errors end here instead of leaving the function, so that during failure handling they
        // cannot replace the exception being passed on. An Abort is dropped without a message.
        TovrinCommon::CallError(TovrinCommon::routineErrorText(
            QStringLiteral("CustomData.RemunerationChangeProcess"),
            TovrinCommon::exceptionMessage(std::current_exception())));
    }
}

// A currency value as rows and lookups hand it out (units, null for none).
Money fromUnits(const QVariant &value)
{
    // Rounding is needed because units arrive as doubles: a product such as 123499.99999 must
    // become 123500, where truncation would lose a ten-thousandth.
    return Money::fromScaled(value.isValid() ? qint64(std::llround(value.toDouble() * Engine::CurrencyScale)) : 0);
}

// row: SuperFlag, then SuperAmount, AmountTotalPlusFBT, FBT, AmountTotal and Amount in units.
void addRow(PaySums &sums, const QVariantList &row, const QString &staffName)
{
    const auto money = fromUnits;
    // Superannuation counts only for a flagged row; the other four amounts are added regardless.
    if (row.at(0).toBool())
        sums.super = plus(sums.super, money(row.at(1)), staffName + QStringLiteral(".RemTotalSuper"));
    sums.totalPlusFbt = plus(sums.totalPlusFbt, money(row.at(2)), staffName + QStringLiteral(".RemAmountTotalPlusFBT"));
    sums.fbt = plus(sums.fbt, money(row.at(3)), staffName + QStringLiteral(".RemFBT"));
    sums.total = plus(sums.total, money(row.at(4)), staffName + QStringLiteral(".RemAmountTotal"));
    sums.amount = plus(sums.amount, money(row.at(5)), staffName + QStringLiteral(".RemAmount"));
}

// The calculation cursor's rows in force of the employee, read without moving it.
void addCursorRows(PaySums &sums, Engine::DataSet &calc, bool includeAll, qint64 staffCode, qint64 entryCode,
                   const QString &staffName)
{
    // SuperFlag stands fourth and is followed by the amounts in addRow's order, so the row from
    // index 3 onwards is exactly what addRow expects.
    const QStringList names = {Code, StaffCode, Indicator, SuperFlag};
    const QStringList amounts = {SuperAmount, AmountTotalPlusFbt, Fbt, AmountTotal, Amount};
    const QList<QVariantList> rows = RuleSupport::readRows(calc, names + amounts);
    for (const QVariantList &row : rows) {
        if (row.at(1).toLongLong() != staffCode)
            continue;
        // The entry being changed is skipped because its stored figures are out of date; the
        // caller supplies its new share in the starting sums.
        if (!includeAll && row.at(0).toLongLong() == entryCode)
            continue;
        if (row.at(2).toLongLong() != IndicatorCurrent)
            continue;
        addRow(sums, row.mid(3), staffName);
    }
}

// The bulk processing's figures for the employee, when the entry is in force.
void addSecondRows(PaySums &sums, Engine::DataSet &second, Engine::DataSet &calc, qint64 staffCode, qint64 entryCode,
                   const QString &staffName)
{
    // The columns are listed in addRow's order, without the flag, which comes from the entry.
    const QVariantList staff = second.lookup(Code, {staffCode},
                                             QStringLiteral("RemTotalSuper;RemAmountTotalPlusFBT;RemFBT;RemAmountTotal;RemAmount"));
    const QVariantList entry = calc.lookup(QStringLiteral("StaffCode;Code"), {staffCode, entryCode},
                                           QStringLiteral("Indicator;SuperFlag"));
    // No staff figures, no such entry or an entry not in force adds nothing; the sums stay as they
    // started.
    if (staff.isEmpty() || entry.isEmpty() || entry.at(0).toLongLong() != IndicatorCurrent)
        return;
    // The entry's SuperFlag is put in front, so it decides whether the employee's superannuation
    // figure is counted.
    addRow(sums, QVariantList{entry.at(1)} + staff, staffName);
}

void writeTotals(Engine::DataSet &staff, const StaffTotals &totals)
{
    RuleSupport::beginEdit(staff);
    totals.sums.amount.write(*staff.fieldByName(QStringLiteral("RemAmount")));
    totals.sums.total.write(*staff.fieldByName(QStringLiteral("RemAmountTotal")));
    totals.sums.fbt.write(*staff.fieldByName(QStringLiteral("RemFBT")));
    staff.fieldByName(QStringLiteral("RemOnCost"))->setAsFloat(totals.onCost);
    // With automatic superannuation off, the staff column keeps the value it has.
    if (PaySettings::instance().autoCalcSuper)
        totals.sums.super.write(*staff.fieldByName(QStringLiteral("RemTotalSuper")));
    totals.sums.totalPlusFbt.write(*staff.fieldByName(QStringLiteral("RemAmountTotalPlusFBT")));
    staff.post();
}

// The on-cost percentage of the summed amounts.
void withOnCost(StaffTotals &totals, const QString &staffName)
{
    // An amount of 50000 and a total of 56000 give 6000 x 100 / 50000 = 12. Without an amount the
    // percentage stays 0, which also avoids dividing by zero.
    if (!totals.sums.amount.isZero())
        totals.onCost = double(minus(totals.sums.total, totals.sums.amount, staffName).scaled()) * 100.0
                        / double(totals.sums.amount.scaled());
}

bool showsEmployee(const Engine::DataSet *shown, qint64 staffCode)
{
    // The tests run from left to right, so Code is read only from an open row set that has a row.
    return shown && shown->isActive() && !shown->isEmpty() && shown->fieldByName(Code)->asInteger() == staffCode;
}

// The totals go to the staff row through the work cursor, so that no screen's cursor moves and
// no scroll rule runs; a record window editing that employee gets them in its own edit instead.
void storeTotals(const PayCursors &cursors, qint64 staffCode, const StaffTotals &totals)
{
    Engine::DataSet *shown = cursors.shownStaff;
    // The window's open edit takes the totals; it is posted along with them by writeTotals.
    if (showsEmployee(shown, staffCode) && shown->isEditing()) {
        writeTotals(*shown, totals);
        return;
    }
    RuleSupport::openOrRefresh(cursors.staffWork);
    // An employee not found in the staff table gets no totals, and no error is raised.
    if (!cursors.staffWork.locate(Code, staffCode))
        return;
    writeTotals(cursors.staffWork, totals);
    // A window on this employee is not in edit at this point, since that case returned above, so
    // it can be reread to show the new totals.
    if (showsEmployee(shown, staffCode))
        shown->refresh();
}

} // namespace

EntryPlan planEntry(const EntryValues &values, EntryChange changed, const QString &entryName)
{
    const auto where = [&entryName](const QString &field) { return entryName + u'.' + field; };
    EntryPlan plan;
    plan.indicator = values.indicator;
    plan.amount = values.amount;
    plan.fbt = values.fbt;
    plan.superFlag = values.superFlag;
    // The forward total, replaced further down only when the user typed the total itself.
    plan.total = withPercent(plan.amount, values.onCost, where(AmountTotal));

    const QDate today = Clock::today();
    // Only the two indicators for in force and not in force follow the dates; an entry with
    // another indicator keeps it.
    if (changed == EntryChange::Dates && (plan.indicator == IndicatorCurrent || plan.indicator == IndicatorNotCurrent)) {
        const bool notYet = values.effective.isValid() && today < values.effective;
        // Both limits are inclusive: an entry from 1 July to 31 July is in force on both of those
        // days. A missing date leaves that side open.
        const bool inForce = !notYet && (!values.expiry.isValid() || today <= values.expiry);
        plan.indicator = inForce ? IndicatorCurrent : IndicatorNotCurrent;
        plan.setIndicator = plan.setActive = true;
        plan.active = inForce;
    } else if (changed == EntryChange::Indicator) {
        if (plan.indicator == IndicatorCurrent) {
            // No expiry is given here, so writing the plan clears the date of an entry put back in
            // force.
            plan.setExpiry = plan.setActive = true;
            plan.active = true;
        } else if (plan.indicator == IndicatorNotCurrent) {
            // An entry taken out of force by hand expires today.
            plan.setExpiry = plan.setActive = true;
            plan.expiry = today;
            plan.active = false;
        }
    }
    if (changed == EntryChange::AmountTotal) {
        // The typed total is kept as it stands and not recomputed from the rounded amount. A total
        // of 56000 with an on-cost of 12 % gives an amount of 50000.
        plan.total = values.total;
        plan.amount = beforePercent(plan.total, values.onCost, where(Amount));
        plan.setAmount = true;
    }
    // Has to follow the step above, since the percentage applies to the amount after it was worked
    // back. A typed superannuation amount is kept, even without the flag; otherwise an unflagged
    // entry gets none.
    if (changed == EntryChange::SuperAmount)
        plan.super = values.superAmount;
    else if (plan.superFlag)
        plan.super = percentOf(plan.amount, PaySettings::instance().superPercent, where(SuperAmount));
    // With a total of 56000, FBT of 1000 and superannuation of 5000 the result is 62000.
    plan.totalPlusFbt = plus(plus(plan.total, plan.fbt, where(AmountTotalPlusFbt)), plan.super, where(AmountTotalPlusFbt));
    return plan;
}

PaySettings::PaySettings()
{
    // Starts from an empty option set, so the settings are usable before the real options are
    // loaded.
    load(MemIniFile());
}

PaySettings &PaySettings::instance()
{
    static PaySettings settings;
    return settings;
}

void PaySettings::load(const MemIniFile &options)
{
    // Absent keys give the option table's defaults.
    superPercent = OptionValues::real(options, QStringLiteral("remSuperPercent"));
    autoCalcSuper = OptionValues::boolean(options, QStringLiteral("remAutoCalcSuper"));
}

void RemunerationChangeProcess(const PayCursors &cursors, Engine::Field &changed)
{
    AppState &state = AppState::instance();
    // Fields written during a calculation can report changes of their own; those return here.
    if (state.calculationRunning)
        return;
    Engine::DataSet &entry = *changed.dataSet();
    const ScopedValue<bool> guard(state.calculationRunning, true);
    const bool inserting = entry.state() == Engine::DataSetState::Insert;
    // The place is noted before anything is written, because later steps may move the cursor.
    const Engine::Bookmark mark = inserting ? Engine::Bookmark() : entry.bookmark();
    try {
        // Planning comes before writing, so a value out of range is refused while the row is still
        // unchanged.
        const EntryPlan plan = planEntry(entry, changed);
        writeEntry(entry, plan);
        // The entry is not posted yet, so the cursor's copy of it is left out and the plan's share
        // is passed in its place.
        RemunerationTotalCalc(cursors, nullptr, false, entry.fieldByName(StaffCode)->asInteger(),
                              entry.fieldByName(Code)->asInteger(), contribution(plan));
    } catch (...) {
        // The entry is put back in place but not posted, and the caller receives the original
        // error.
        settleEntry(entry, inserting, mark, false);
        throw;
    }
    settleEntry(entry, inserting, mark, true);
}

void RemunerationTotalCalc(const PayCursors &cursors, Engine::DataSet *second, bool includeAll, qint64 staffCode,
                           qint64 entryCode, const PaySums &start)
{
    // An entry without an employee has no staff row to total.
    if (staffCode <= 0)
        return;
    const QString staffName = cursors.staffWork.name();
    StaffTotals totals;
    totals.sums = start;
    RuleSupport::openOrRefresh(cursors.calc);
    // With a second data set its ready figures are used and includeAll has no effect; otherwise
    // the rows are summed here.
    if (second)
        addSecondRows(totals.sums, *second, cursors.calc, staffCode, entryCode, staffName);
    else
        addCursorRows(totals.sums, cursors.calc, includeAll, staffCode, entryCode, staffName);
    withOnCost(totals, staffName);
    storeTotals(cursors, staffCode, totals);
}

void RemunerationTotalsRebuild(const PayCursors &cursors, Engine::Database &database, const QList<qint64> &staffCodes,
                               const QHash<qint64, QList<QVariantList>> &rowsOf)
{
    if (staffCodes.isEmpty())
        return;
    const QString staffName = cursors.staffWork.name();
    Engine::DataSet *shown = cursors.shownStaff;
    const bool shownEditing = shown && shown->isActive() && !shown->isEmpty() && shown->isEditing();
    // 0 stands for no open edit. It cannot match an employee, because codes of 0 or less are
    // dropped below.
    const qint64 editedStaff = shownEditing ? shown->fieldByName(Code)->asInteger() : 0;
    // Totals are complete for the whole list before the first lock or write, so a sum beyond the
    // currency range stops the run with nothing stored.
    QList<QPair<qint64, StaffTotals>> totalsOf;
    totalsOf.reserve(staffCodes.size());
    for (qint64 staffCode : staffCodes) {
        if (staffCode <= 0)
            continue;
        StaffTotals totals;
        // The rows must be in addRow's order and already limited to entries in force, as no
        // indicator is tested here. An employee without rows gets totals of zero.
        for (const QVariantList &row : rowsOf.value(staffCode))
            addRow(totals.sums, row, staffName);
        withOnCost(totals, staffName);
        totalsOf.append({staffCode, totals});
    }
    QList<qint64> locked;
    // The employee open in the window is left out, because those totals go through the window's
    // own edit.
    for (const auto &[staffCode, totals] : std::as_const(totalsOf))
        if (staffCode != editedStaff)
            locked << staffCode;
    // Without a stored staff table (a list of its own) there are no rows of others to wait for.
    auto *staffTable = dynamic_cast<Engine::Table *>(&cursors.staffWork);
    // Declared at function level so that the locks last until the updates and the refresh are
    // done.
    std::optional<Engine::RowLockSet> locks;
    if (staffTable && staffTable->database()) {
        QStringList keys;
        // Keys and rows run in parallel, which lets the message below turn a held lock key into
        // the employee's code.
        const QList<QVariantList> rows = staffTable->rowsOf(Code, locked, {staffTable->fieldByName(Code)}, &keys);
        locks.emplace(*staffTable, keys, [&](const QString &held) {
            const qsizetype at = keys.indexOf(held);
            return QStringLiteral("The employee %1 is being changed by another user; no totals were written")
                .arg(at >= 0 ? rows.at(at).value(0).toString() : held);
        });
    }
    const bool withSuper = PaySettings::instance().autoCalcSuper;
    // With superannuation off the column is set to itself and has no parameter, so the statement
    // keeps its form but takes one value fewer.
    Engine::RowWriter update(database, QStringLiteral("UPDATE Staff SET RemAmount = :Amount, RemAmountTotal = :Total, "
                                                      "RemFBT = :FBT, RemOnCost = :OnCost, "
                                                      "RemAmountTotalPlusFBT = :PlusFBT, RemTotalSuper = ")
                                           + (withSuper ? QStringLiteral(":Super") : QStringLiteral("RemTotalSuper"))
                                           + QStringLiteral(" WHERE Code = :Code"));
    for (const auto &[staffCode, totals] : std::as_const(totalsOf)) {
        if (staffCode == editedStaff) {
            writeTotals(*shown, totals);
            continue;
        }
        // Values are bound by position and must follow the statement: amount, total, FBT, on-cost,
        // total plus FBT, superannuation if used, then the code.
        QVariantList values{totals.sums.amount.toDouble(), totals.sums.total.toDouble(), totals.sums.fbt.toDouble(),
                            totals.onCost, totals.sums.totalPlusFbt.toDouble()};
        if (withSuper)
            values << totals.sums.super.toDouble();
        values << staffCode;
        for (int i = 0; i < values.size(); ++i)
            update.bind(i, values.at(i));
        update.run();
    }
    // The updates went past the cursor, so it has to be reread before it shows them.
    RuleSupport::openOrRefresh(cursors.staffWork);
    const bool shownTouched = std::any_of(totalsOf.cbegin(), totalsOf.cend(), [shown](const auto &entry) {
        return showsEmployee(shown, entry.first);
    });
    // A window in edit is not refreshed, even if it shows another employee; its open changes stay
    // as they are.
    if (!shownEditing && shownTouched)
        shown->refresh();
}

void MembershipChange(Engine::Field &changed)
{
    AppState &state = AppState::instance();
    if (state.calculationRunning)
        return;
    const ScopedValue<bool> guard(state.calculationRunning, true);
    TovrinCommon::Guarded(QStringLiteral("CustomData.MembershipChange"), [&] {
        Engine::DataSet &membership = *changed.dataSet();
        const QList<Engine::Field *> f = RuleSupport::requireFields(
            membership, {QStringLiteral("Cost"), QStringLiteral("Contrib%"), QStringLiteral("Contrib$")});
        Engine::Field &costField = *f[0];
        Engine::Field &percentField = *f[1];
        Engine::Field &amountField = *f[2];
        Money cost = Money::read(costField);
        Money amount = Money::read(amountField);
        const auto percentFromAmount = [&] {
            // A share of a zero cost has no meaning, and dividing by it is not possible, so the
            // percentage becomes null.
            if (cost.isZero())
                percentField.clear();
            else
                percentField.setAsInteger(wholePercent(amount, cost));
        };
        RuleSupport::beginEdit(membership);
        // The changed field is recognised by being the same object, not by name, so it must belong
        // to this membership row.
        if (&changed == &costField) {
            // A lowered cost pulls the contribution down with it: cost 200 with a contribution of
            // 250 gives 200 and 100 %.
            if (amount > cost) {
                amount = cost;
                amount.write(amountField);
            }
            percentFromAmount();
        } else if (&changed == &amountField) {
            // Here the typed contribution wins and the cost rises to meet it: 250 against a cost
            // of 200 makes the cost 250.
            if (amount > cost) {
                cost = amount;
                cost.write(costField);
            }
            percentFromAmount();
        } else if (&changed == &percentField) {
            qint64 percent = percentField.asInteger();
            // The cap keeps the contribution derived below from exceeding the cost.
            if (percent > 100) {
                percent = 100;
                percentField.setAsInteger(percent);
            }
            // A cost of 80 at 25 % gives 20. With no cost the contribution keeps its value, as
            // there is nothing to take a share of.
            if (!cost.isZero())
                percentOf(cost, double(percent), where(membership, amountField.fieldName())).write(amountField);
        }
    });
}

} // namespace StaffPay
