#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "engine/Types.h"

#include <functional>

namespace Engine {
class DataSet;
class Database;
class Field;
class MemTable;
class Query;
class Table;
}

// Education entries added, changed or removed for many employees at once: the entry table the
// user fills, the review lists built from it and from the criteria, and writing a list in one
// transaction. No widgets: the wizard's steps show these tables.
namespace EducationBulk {

enum class Mode { None, Add, Modify, Delete };
// "A", "M" and "D"; anything else is no mode.
Mode modeOf(const QString &text);

inline constexpr int EducationCounter = 302;
// The entry table's rows of the two views in Modify (and Delete's criteria).
inline constexpr int EntryValuesRow = 1;
inline constexpr int CriteriaRow = 2;
// Field tags: 0 copied into the target table, 1 the tick, 9 never written.
inline constexpr int TagWritten = 0, TagTick = 1, TagNotWritten = 9;

static inline const QString NoEntriesText = QStringLiteral("No entries to continue");
static inline const QString NoEntryValuesText = QStringLiteral("No Entry Values to continue");
static inline const QString NoCriteriaText = QStringLiteral("No Criteria to continue");
static inline const QString NoEmployeeText = QStringLiteral("At least one employee must be selected to continue");
static inline const QString NoEducationText =
    QStringLiteral("At least one employee education must be selected to continue");
static inline const QString CourseMissingText = QStringLiteral(" must be selected");

// A review table's field: name, type, size and tag; added under a mode's names (ReviewModes),
// a field the mode hides never written.
struct FieldDef
{
    const char *name;
    Engine::FieldType type;
    int size;
    int tag;
};
void addFields(Engine::MemTable &table, const FieldDef *begin, const FieldDef *end, const QString &mode = QString(),
               Engine::FieldKind kind = Engine::FieldKind::Data);

// The pairs of a review table's written fields (tag 0, data) and the target's columns of the
// same name.
using FieldPairs = QList<QPair<Engine::Field *, Engine::Field *>>;
FieldPairs writtenFields(Engine::DataSet &items, Engine::DataSet &target);

// A list's controls held while it is filled, let go however the filling ends.
class ControlsHeld
{
public:
    explicit ControlsHeld(Engine::DataSet &set);
    ~ControlsHeld();
    ControlsHeld(const ControlsHeld &) = delete;
    ControlsHeld &operator=(const ControlsHeld &) = delete;

private:
    Engine::DataSet &m_set;
};

// A cursor's new-record rule held back while rows with codes of their own are appended.
class NewRecordHeld
{
public:
    explicit NewRecordHeld(Engine::DataSet &set);
    ~NewRecordHeld();
    NewRecordHeld(const NewRecordHeld &) = delete;
    NewRecordHeld &operator=(const NewRecordHeld &) = delete;

private:
    Engine::DataSet &m_set;
    std::function<void(Engine::DataSet &)> m_kept;
};

// The fields of memEducation (an education row and its '@' fields), memEducItemPick (the review
// rows, with their tags) and memEducBulkModify (new values beside the old ones).
void defineEntryTable(Engine::MemTable &entries);
// In a mode to positions ("PE") under its names (ReviewModes).
void defineItemPick(Engine::MemTable &items, const QString &mode = QString());
void defineBulkModify(Engine::MemTable &modify);

// Where a name column looks its code up: the list, its key and the name shown.
struct LookupSource
{
    Engine::DataSet *dataSet = nullptr;
    QString keyField;
    QString resultField;
};
using LookupResolver = std::function<LookupSource(const QString &codeField)>;
void bindLookups(Engine::DataSet &table, const LookupResolver &resolve);
// The rules of an education row on a review table: the plain-text copy of Notes, the
// contributions following Cost, and a facilitator's company (from the contacts cursor, when
// given) written into CompanyCode.
void attachRules(Engine::DataSet &table, Engine::DataSet *contacts);

// The name columns (lookups) of the code fields the table has, before it opens.
void addLookupFields(Engine::MemTable &table);

// A new entry row of Add mode, left in insert: Code from the table's counter (its Tag, which
// goes up by one) and the request and approval defaults of a new education entry.
void appendEntry(Engine::MemTable &entries, qint64 requesterContactCode);

// The employees a list is built for, with their names, in the order given.
struct Employee
{
    qint64 code = 0;
    QString name;
};
// The codes found in the staff cursor (Code, FullName), in the order given; others are left out.
QList<Employee> employeesOf(Engine::DataSet &staff, const QList<qint64> &codes);

// The courses each employee holds already, by staff code.
using HeldCourses = QHash<qint64, QSet<qint64>>;
HeldCourses heldCourses(Engine::Database &database, const QList<qint64> &staffCodes);

// One review row for the employee from the source's current row: ticked, staff code and name,
// then every field of the source the review table has and still holds empty. With held given
// ("Create only if not present?" in an adding mode), an employee who holds the course gets no
// row. True when a row was added.
bool AddItemFromEntry(Engine::MemTable &items, Engine::DataSet &source, const Employee &employee,
                      const HeldCourses *held);
// Every entry row for every employee.
int BuildBulkAddItems(Engine::MemTable &items, Engine::MemTable &entries, const QList<Employee> &employees,
                      const HeldCourses *held);

// The statement that selects the Education rows of the employees in the memory table Emp that
// meet the criteria row's ticked fields, every value a bound parameter.
struct Statement
{
    QString sql;
    QVariantMap params;
};
Statement criteriaStatement(Engine::DataSet &entries, const QString &flags);
// Opens the query on the statement, its parameters bound.
void openStatement(Engine::Query &query, const Statement &statement);
// Makes the criteria row current and opens the query on the statement.
void OpenCriteriaQuery(Engine::Query &query, Engine::MemTable &entries, const QString &flags);

// One modify row per query row: the entry values of the ticked fields (from the entry-values
// row), the entry's code and employee, and its old values as text.
int BuildModifyList(Engine::MemTable &modify, Engine::Query &rows, Engine::MemTable &entries,
                    const QString &valueFlags, const QHash<qint64, QString> &names,
                    const LookupResolver &resolve = {});
// One review row per query row whose employee is named.
int BuildDeleteList(Engine::MemTable &items, Engine::Query &rows, const QHash<qint64, QString> &names);

// Where the ticked rows are written: the education cursor (its new-record rule is held back,
// the codes come as one block) and what the key draw needs.
struct Cursors
{
    Engine::Database &database;
    Engine::DataSet &education;
    Engine::Table &checkKey;
    Engine::DataSet &counters;
};
// Each writes the ticked rows in one transaction and returns how many it wrote; a failure
// rolls every row back and throws. Rows whose Education row has gone are passed over.
int commitAdd(const Cursors &cursors, Engine::MemTable &items);
int commitModify(const Cursors &cursors, Engine::MemTable &modify, const QString &valueFlags);
int commitDelete(const Cursors &cursors, Engine::MemTable &items);

// The ticked rows of a review table.
int tickedCount(Engine::DataSet &items);

} // namespace EducationBulk
