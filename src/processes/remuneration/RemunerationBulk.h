#pragma once

#include "data/staffpay/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Engine {
class DataSet;
class Database;
class MemTable;
class Query;
class Table;
}
namespace StaffPay {
struct PayCursors;
}

// Remuneration changed for many employees at once, component by component, live or as
// modelling: the component list, the result list of a "Current" and a "New" row per current
// entry, and writing it. No widgets: the wizard's pages show the two lists.
namespace RemunerationBulk {

inline constexpr qint64 IndicatorCurrent = 1059;
inline constexpr qint64 IndicatorNotCurrent = 1060;
inline constexpr qint64 IndicatorModelling = 1061;
inline constexpr qint64 RemunerationCounter = 308;
inline constexpr int ComponentList = 421;

static inline const QString CurrentRow = QStringLiteral("Current");
static inline const QString NewRow = QStringLiteral("New");
static inline const QString NoEntriesText = QStringLiteral("No entries to process");

// Step 1's choices.
struct Options
{
    bool live = false;
    bool removePrevious = false;
    QDate expiry;
    QDate effective;
};

// An entry's figures: amount, on-cost rate (percent of the amount), FBT, super.
struct Figures
{
    StaffPay::Money amount;
    double onCost = 0;
    StaffPay::Money fbt;
    StaffPay::Money totalOnCost;
    bool superFlag = false;
    StaffPay::Money superAmount;
    StaffPay::Money total;
};

// One component's changes; a percentage that is not 0 wins over the dollar change.
struct Change
{
    double basePercent = 0;
    StaffPay::Money baseDollars;
    double onCostPercent = 0;
    double onCostDollars = 0;
    double fbtPercent = 0;
    StaffPay::Money fbtDollars;
};

// The new entry's figures from the current one; super at superPercent of the new amount when
// the entry has super. A figure beyond the currency range is refused, naming `where`.
Figures newFigures(const Figures &current, const Change &change, double superPercent, const QString &where);

// The fields of the component list (memRemItemPick) and of the result list (memRemProcessed).
void defineComponentList(Engine::MemTable &items);
void defineResultList(Engine::MemTable &processed);

// One ticked row per component of the code list, in its order, every change 0.
void FillRemItems(Engine::MemTable &items, Engine::DataSet &components);
void GridSelect(Engine::MemTable &items, bool tick);
QList<qint64> tickedComponents(Engine::MemTable &items);

// Builds remWork from the current entries of the ticked components on the work query and the
// result list from it, employee by employee in the order given; the staff work cursor gives the
// names. The number of result rows.
int ProcessRemUpdate(Engine::Query &work, Engine::MemTable &items, Engine::MemTable &processed,
                     const QList<qint64> &staffCodes, Engine::DataSet &staffWork, const Options &options);

// After an edit of a result row: Total again from Amount, OnCost, FBT and SuperAmount.
void RecomputeTotal(Engine::MemTable &processed);

// Where processing writes: the remuneration cursor, the pay rules' cursors (the staff cursors
// receive the rebuilt totals), and what a key draw needs.
struct CommitCursors
{
    Engine::Database &database;
    Engine::Table &remuneration;
    const StaffPay::PayCursors &pay;
    Engine::Table &checkKey;
    Engine::DataSet &counters;
};

// Writes the ticked rows in one transaction, the new entries' keys drawn before it: each ticked
// Current row expires or deletes its own entry (live) or, with remove-previous in modelling,
// the employee's modelling entries of its component; each ticked New row becomes an entry.
// The touched employees' totals are then rebuilt, each once, from one read of the entries. A failure rolls everything back and names the
// employee and component; the lists stay. The number of entries written.
int CommitToActiveData(const CommitCursors &cursors, Engine::MemTable &processed, const Options &options);

} // namespace RemunerationBulk
