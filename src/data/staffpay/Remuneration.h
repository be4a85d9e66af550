#pragma once

// An employee's pay: the derived figures of a remuneration entry while it is edited (which
// entries are in force, the total with on-costs, superannuation, the total with fringe-benefits
// tax), the employee's remuneration totals on the staff row, and the contribution of a
// professional membership. Free routines over the cursors they are handed; the custom data
// module's handlers forward to them.

#include "Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QVariant>

class MemIniFile;

namespace Engine {
class Database;
class DataSet;
class Field;
} // namespace Engine

namespace StaffPay {

// The remuneration indicators with a meaning of their own.
constexpr qint64 IndicatorCurrent = 1059;    // in force
constexpr qint64 IndicatorNotCurrent = 1060; // not yet effective, or expired

// The pay settings, read once at start-up from section "OptionsCustom" and refreshed by the
// options screen: the superannuation percentage of an amount and whether the staff row keeps the
// superannuation total.
struct PaySettings
{
    PaySettings(); // the option table's defaults
    double superPercent = 0;
    bool autoCalcSuper = false;

    static PaySettings &instance();
    // Reads both keys; a key the store does not hold gives the option table's default.
    void load(const MemIniFile &options);
};

// Where the rules read and write: the calculation cursor over the employee's entries, the staff
// work cursor that receives the totals, and the staff table a record window shows, which is
// written directly only while it is editing that employee and otherwise re-read after the post.
struct PayCursors
{
    Engine::DataSet &calc;                 // FStaffRemunerationCalc
    Engine::DataSet &staffWork;            // FStaffWork
    Engine::DataSet *shownStaff = nullptr; // TStaff
};

// Sums of an employee's entries in force.
struct PaySums
{
    Money super;
    Money totalPlusFbt;
    Money fbt;
    Money total;
    Money amount;
};

// An entry's stored values as the entry rule reads them (invalid dates: none).
struct EntryValues
{
    QDate effective;
    QDate expiry;
    qint64 indicator = 0;
    Money amount;
    double onCost = 0;
    Money fbt;
    bool superFlag = false;
    Money total; // AmountTotal
    Money superAmount;
};

// Which of the entry's fields changed, as far as the rule tells them apart.
enum class EntryChange { Dates, Indicator, AmountTotal, SuperAmount, Other };

// What the entry rule writes: the indicator, Active and the expiry where it sets them, the amount
// after a typed total, and always the total, superannuation and the total with FBT.
struct EntryPlan
{
    qint64 indicator = 0;
    bool setIndicator = false;
    bool setActive = false;
    bool active = false;
    bool setExpiry = false;
    QDate expiry; // invalid: cleared
    bool setAmount = false;
    Money amount;
    Money total;
    Money super;
    Money totalPlusFbt;
    Money fbt;
    bool superFlag = false;
};

// The entry rule's decision without a dataset, for writers of many entries at once; entryName
// names the figures in an error.
EntryPlan planEntry(const EntryValues &entry, EntryChange changed, const QString &entryName);

// The entry rule, for the field of a remuneration entry that changed (its dataset is the entry):
// indicator and Active from the dates or the indicator, amount or total from the on-cost,
// superannuation, the total with FBT, then the staff totals. Does nothing while a calculation
// runs. An entry that already existed is posted when the rule ends; a failure of that post is
// reported. Other failures (a figure beyond the currency range, an on-cost of -100 with a typed
// total) reach the caller before anything is written.
void RemunerationChangeProcess(const PayCursors &cursors, Engine::Field &changed);

// Rebuilds the employee's totals on the staff row: the starting sums plus every other entry of
// the calculation cursor that is in force (the entry itself too with includeAll). With the bulk
// processing's dataset of staff totals (second), its figures for the employee are added instead
// of the cursor's rows, when the entry is in force. A staff code of 0 or below, or one the staff
// table does not hold, writes nothing.
void RemunerationTotalCalc(const PayCursors &cursors, Engine::DataSet *second, bool includeAll, qint64 staffCode,
                           qint64 entryCode, const PaySums &start = {});

// The totals of many employees rebuilt at once, each from its entries in force given in rowsOf
// (SuperFlag, SuperAmount, AmountTotalPlusFBT, FBT, AmountTotal, Amount in units): their staff
// rows locked as one set and written by one prepared statement each on the database, the work
// cursor re-read once after. The employee the shown staff table is editing gets them in that
// edit; a shown employee is re-read. A staff row another user holds refuses them all
// (LockConflict) before anything is written; an employee without a staff row is passed over.
void RemunerationTotalsRebuild(const PayCursors &cursors, Engine::Database &database, const QList<qint64> &staffCodes,
                               const QHash<qint64, QList<QVariantList>> &rowsOf);

// The membership contribution after Cost, Contrib% or Contrib$ of the field's row changed: the
// contribution never exceeds the cost, and the percentage and the amount follow each other.
// Does nothing while a calculation runs; failures are reported.
void MembershipChange(Engine::Field &changed);

} // namespace StaffPay
