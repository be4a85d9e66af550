#pragma once

#include "LeaveConversion.h"

#include "engine/Types.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Engine {
class DataSet;
class Field;
class MemTable;
class Query;
}

// Approved leave gathered for payroll up to a period end: the leave-type pick list, the work
// rows read from the leave entries, and the processed items (whole entries, parts up to the
// period end and split remainders) the user corrects before the batch is committed. No widgets.
namespace LeaveToPay {

inline constexpr int LeaveTypeList = 365;
inline constexpr int DurationUnitList = 352;

static inline const QString NoPeriodEndText = QStringLiteral("Must enter a Period End Date");
static inline const QString NoWeekdayText = QStringLiteral("At least one weekday needs to be checked");
static inline const QString NoEmployeeText = QStringLiteral("At least one employee must be selected to continue");
static inline const QString NoEntriesText = QStringLiteral("No entries to process");
static inline const QString NoLeaveTypeText = QStringLiteral("You need to select at least one leave type");
static inline const QString StartAfterFinishText = QStringLiteral("Start Date must be earlier than Finish Date");
static inline const QString FinishBeforeStartText = QStringLiteral("Finish Date must be later than Start Date");

// Which decisions an entry must carry to be offered (the leave options).
struct Decisions
{
    bool useApprove = true;
    bool useConfirm = true;
};
// The selection's condition after the leave types, by the two options.
QString OptionCondition(const Decisions &decisions);

// One leave entry offered for payroll.
struct WorkRow
{
    qint64 lveId = 0;
    qint64 staffCode = 0;
    qint64 leaveCode = 0;
    QDate startDate;
    QTime startTime;
    QDate finishDate;
    QTime finishTime;
    double duration = 0;
    qint64 durationType = 0;
};

// One processed item.
struct Item
{
    bool selFlag = true;
    bool sendFlag = false;
    qint64 staffCode = 0;
    qint64 leaveCode = 0;
    qint64 lveId = 0;
    QString employeeName;
    QString leaveType;
    QDate startDate;
    QTime startTime;
    QDate finishDate;
    QTime finishTime;
    double duration = 0;
    QString calculatedIn;
    double durInTab = 0;
    double workHrsInDay = 0;
    double workDaysInWeek = 0;
    bool useWorkHrs = false;
    bool useLunchHr = false;
    QDate periodEndDate;
    qint64 linkedRecCode = 0; // 0: not a split remainder

    bool isRemainder() const { return linkedRecCode != 0; }
};

// The items of one work row: none when it starts after the period end, else the whole entry, or
// the part up to the period end followed by the split remainder. entryUnit: the name of the
// entry's unit (empty when unknown).
QList<Item> AddToLveToPayProcessed(const LeaveConversion::Conversion &conversion, WorkRow row,
                                   const QString &employeeName, const QString &leaveType, const QString &entryUnit);

// A memory table's field, for the tables of fields the leave lists are defined from.
struct FieldSpec
{
    const char *name;
    Engine::FieldType type;
    int size;
};
void addFields(Engine::MemTable &table, const QList<FieldSpec> &fields);
// Fields of every employee of the staff work cursor, read once: Code -> the fields' values in the
// order given. Empty when the cursor is missing or closed.
QHash<qint64, QVariantList> staffValues(Engine::DataSet *staffWork, const QStringList &fields);
// Every field of a dataset, in its order.
QList<Engine::Field *> allFields(Engine::DataSet &set);

// The pick list (memLveTypeToPayPick) and the processed items (memLveToPayProcessed).
void definePickList(Engine::MemTable &pick);
void defineProcessed(Engine::MemTable &processed);
// One row per leave type of the list cursor, in its order, each Check := check.
void FillLeaveTypes(Engine::MemTable &pick, Engine::DataSet &leaveTypes, bool check);
void CheckAllLeaveTypes(Engine::MemTable &pick, bool check);
// The ticked leave codes with their names, in pick-list order.
QList<QPair<qint64, QString>> tickedLeaveTypes(Engine::MemTable &pick);

void appendItems(Engine::MemTable &processed, const QList<Item> &items);
// Every processed item in the order it was added, whatever order the grid shows.
QList<Item> itemsOf(Engine::MemTable &processed);

// What the gathering reads besides the work query.
struct Lookups
{
    Engine::DataSet *staffWork = nullptr;  // FullName by Code
    QHash<qint64, QString> leaveTypeNames; // list 365: Code -> DescriptionLong
    QHash<qint64, QString> unitNames;      // list 352: Code -> DescriptionLong
};
// Code -> DescriptionLong of a code-list cursor.
QHash<qint64, QString> namesOf(Engine::DataSet &list);

// Builds LveToPayWork on the work query from the leave entries of the ticked types and fills the
// processed items for the employees in the order given. The number of items.
int ProcessLveToPay(Engine::Query &work, Engine::MemTable &pick, Engine::MemTable &processed,
                    const QList<qint64> &staffCodes, const Lookups &lookups,
                    const LeaveConversion::Conversion &conversion, const Decisions &decisions);

// Whether any leave entry with a leave type is still unpayrolled.
bool AnyUnpayrolledLeave(Engine::Query &work);

// The date check of an edited item: empty when its dates are in order (empty dates pass), else
// the message. A split remainder is checked like any other item.
QString checkItemDates(const QDate &start, const QDate &finish, bool startEdited);

} // namespace LeaveToPay
