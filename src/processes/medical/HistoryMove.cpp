/*
 * Turns medical history entries into leave rows, from the choice of types to the database move.
 * Ticked rows of the type list become the list to map, each row there is given a leave type's
 * name, mappingsOf pairs that name with a code, and CommitToActiveData carries the pairs out. A
 * leave code of 0 marks a type that was typed in rather than picked from the code list. After
 * adding new leave types, the commit works out every row before it opens the one transaction that
 * writes the move.
 */
#include "HistoryMove.h"

#include "processes/keys/KeyBlock.h"

#include "data/imports/ListEntries.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/DataSetShare.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/RowStatement.h"

#include <QHash>
#include <QMultiHash>

#include <limits>

namespace HistoryMove {

namespace {

// Names are matched against other lists by their whole text: the lists keep the code lists'
// full 80 characters and show the narrower widths.
constexpr int NameSize = 80;

Engine::Field *field(const Engine::DataSet &set, const char *name)
{
    return set.fieldByName(QLatin1String(name));
}

// Returns one list per record, its values in the order of the names passed. Callers read them by
// position, so changing the names at a call means changing the row.at() positions below it. The
// fields are looked up once, not per record.
QList<QVariantList> valuesOf(Engine::DataSet &set, std::initializer_list<const char *> names)
{
    QList<Engine::Field *> fields;
    for (const char *name : names)
        fields << field(set, name);
    return set.columnValues(fields);
}

// Code by DescriptionLong of a code-list cursor (the first of a name).
QHash<QString, qint64> codesByName(Engine::DataSet &list)
{
    TovrinCommonShare::OpenOrRefresh(list);
    QHash<QString, qint64> codes;
    for (const QVariantList &row : valuesOf(list, {"DescriptionLong", "Code"}))
        if (!codes.contains(row.at(0).toString()))
            codes.insert(row.at(0).toString(), row.at(1).toLongLong());
    return codes;
}

void setValue(Engine::DataSet &set, const char *name, const QVariant &value)
{
    field(set, name)->setValue(value);
}

// Does nothing unless a row is in edit mode, so it can go ahead of any read. It makes a tick or
// name still being entered count for the functions that go on to read the list.
void postPending(Engine::MemTable &set)
{
    if (set.isEditing())
        set.post();
}

} // namespace

// The field order matters beyond display: FillMedHistItems appends rows by position as name, code,
// tick and an empty StartDate.
void defineTypeList(Engine::MemTable &types)
{
    using Engine::FieldType;
    types.setName(QStringLiteral("memMedHistItems"));
    types.addField(QStringLiteral("MedicalHistTypeName"), FieldType::String, NameSize)->setDisplayWidth(20);
    types.addField(QStringLiteral("ActionCode"), FieldType::Integer);
    types.addField(QStringLiteral("selFlag"), FieldType::Boolean);
    types.addField(QStringLiteral("StartDate"), FieldType::DateTime);
}

// AddItemsToMap fills this list by position as well, leaving MappedValue and StartDate null. An
// empty MappedValue is what marks a type as not mapped. The index is on the type's name, which
// mapping and unmapping leave alone, so those edits do not reorder the rows.
void defineItemsToMap(Engine::MemTable &toMap)
{
    using Engine::FieldType;
    toMap.setName(QStringLiteral("memItemsToMap"));
    toMap.addField(QStringLiteral("MedicalHistTypeName"), FieldType::String, NameSize)->setDisplayWidth(30);
    toMap.addField(QStringLiteral("ActionCode"), FieldType::Integer);
    toMap.addField(QStringLiteral("MappedValue"), FieldType::String, NameSize)->setDisplayWidth(30);
    toMap.addField(QStringLiteral("StartDate"), FieldType::DateTime);
    toMap.setIndexFieldNames(QStringLiteral("MedicalHistTypeName"));
}

// LeaveCode separates the two sorts of row: those filled from the code list bring their code,
// while a row appended by addLeaveType starts without one, which later reads as 0.
void defineMapping(Engine::MemTable &mapping)
{
    using Engine::FieldType;
    mapping.setName(QStringLiteral("memMapping"));
    mapping.addField(QStringLiteral("LeaveTypeName"), FieldType::String, NameSize)->setDisplayWidth(40);
    mapping.addField(QStringLiteral("LeaveCode"), FieldType::Integer);
    mapping.setIndexFieldNames(QStringLiteral("LeaveTypeName"));
}

void FillMedHistItems(Engine::MemTable &types, Engine::DataSet &medicalTypes, bool tick)
{
    TovrinCommonShare::OpenOrRefresh(medicalTypes);
    QList<QVariantList> rows;
    for (const QVariantList &row : valuesOf(medicalTypes, {"DescriptionLong", "Code"}))
        rows << QVariantList{row.at(0), row.at(1), tick, QVariant()};
    if (!types.isActive())
        types.open();
    types.emptyTable();
    types.appendRows(rows);
    types.first();
}

void GridSelect(Engine::MemTable &types, bool tick)
{
    postPending(types);
    // The controls are held off while the cursor walks the list. The walk ends on the first row,
    // not on the one that was current before.
    types.disableControls();
    for (types.first(); !types.eof(); types.next()) {
        types.edit();
        field(types, "selFlag")->setAsBoolean(tick);
        types.post();
    }
    types.first();
    types.enableControls();
}

bool anyTicked(Engine::MemTable &types)
{
    postPending(types);
    for (const QVariantList &row : valuesOf(types, {"selFlag"}))
        if (row.at(0).toBool())
            return true;
    return false;
}

void AddItemsToMap(Engine::MemTable &types, Engine::MemTable &toMap, Engine::MemTable &mapping)
{
    postPending(types);
    // Clearing both lists also drops the mappings made earlier, so a second pass through this step
    // starts unmapped. The leave type list then stays empty until FillLveHistItems runs.
    for (Engine::MemTable *list : {&mapping, &toMap}) {
        if (!list->isActive())
            list->open();
        list->emptyTable();
    }
    QList<QVariantList> rows;
    QSet<QString> names;
    for (const QVariantList &row : valuesOf(types, {"selFlag", "MedicalHistTypeName", "ActionCode"})) {
        const QString name = row.at(1).toString();
        // An unticked row does not claim its name. With Asthma unticked under code 3 and ticked
        // under 5 and 9, the row for 5 is kept and the one for 9 is skipped.
        if (!row.at(0).toBool() || names.contains(name))
            continue;
        names.insert(name);
        rows << QVariantList{name, row.at(2), QVariant(), QVariant()};
    }
    toMap.appendRows(rows);
    toMap.first();
}

int FillLveHistItems(Engine::MemTable &mapping, Engine::DataSet &leaveTypes)
{
    TovrinCommonShare::OpenOrRefresh(leaveTypes);
    QList<QVariantList> rows;
    for (const QVariantList &row : valuesOf(leaveTypes, {"DescriptionLong", "Code"}))
        rows << QVariantList{row.at(0), row.at(1)};
    if (!mapping.isActive())
        mapping.open();
    // This drops the names typed in through addLeaveType too; only rows of the code list come
    // back, and the returned count is theirs.
    mapping.emptyTable();
    mapping.appendRows(rows);
    mapping.first();
    return int(rows.size());
}

void mapCurrent(Engine::MemTable &toMap, Engine::MemTable &mapping)
{
    postPending(mapping);
    if (toMap.isEmpty() || mapping.isEmpty())
        return;
    toMap.edit();
    // Only the name is copied, not the code. mappingsOf looks the code up later by this text, so
    // if the leave type's row is renamed or deleted in the meantime, the mapping comes out with
    // code 0 unless another listed row has the name.
    setValue(toMap, "MappedValue", field(mapping, "LeaveTypeName")->value());
    toMap.post();
}

void removeCurrent(Engine::MemTable &toMap)
{
    if (toMap.isEmpty())
        return;
    toMap.edit();
    field(toMap, "MappedValue")->clear();
    toMap.post();
}

void addLeaveType(Engine::MemTable &mapping)
{
    postPending(mapping);
    // The row is left unposted here; mapCurrent and mappingsOf post a pending row before they read
    // the list.
    mapping.append();
}

void deleteLeaveType(Engine::MemTable &mapping)
{
    if (mapping.isEditing())
        mapping.cancel();
    if (!mapping.isEmpty())
        mapping.deleteRecord();
}

bool followLeaveType(Engine::MemTable &toMap, Engine::MemTable &mapping)
{
    if (mapping.isEmpty() || toMap.isEmpty())
        return false;
    // The leave type's name is searched among the medical type names, so a row is found only where
    // both lists use the same text. A row that has no name yet answers false without a search.
    const QString name = field(mapping, "LeaveTypeName")->asString();
    return !name.isEmpty() && toMap.locate(QStringLiteral("MedicalHistTypeName"), name);
}

// For an empty list this is false while allMapped is true, so allMapped alone does not show that
// there is something to move.
bool anyMapped(Engine::MemTable &toMap)
{
    postPending(toMap);
    for (const QVariantList &row : valuesOf(toMap, {"MappedValue"}))
        if (!row.at(0).toString().isEmpty())
            return true;
    return false;
}

bool allMapped(Engine::MemTable &toMap)
{
    postPending(toMap);
    for (const QVariantList &row : valuesOf(toMap, {"MappedValue"}))
        if (row.at(0).toString().isEmpty())
            return false;
    return true;
}

QList<Mapping> mappingsOf(Engine::MemTable &toMap, Engine::MemTable &mapping)
{
    postPending(mapping);
    QHash<QString, qint64> listed;
    // Rows without a positive code are the typed names. Leaving them out makes the lookup below
    // give 0 for them. With Annual listed under 4 and Study typed in, a type mapped to Annual gets
    // 4 and one mapped to Study gets 0.
    for (const QVariantList &row : valuesOf(mapping, {"LeaveTypeName", "LeaveCode"}))
        if (row.at(1).toLongLong() > 0)
            listed.insert(row.at(0).toString(), row.at(1).toLongLong());
    QList<Mapping> mappings;
    for (const QVariantList &row : valuesOf(toMap, {"ActionCode", "MedicalHistTypeName", "MappedValue"})) {
        const QString leave = row.at(2).toString();
        if (!leave.isEmpty())
            mappings.append({row.at(0).toLongLong(), row.at(1).toString(), leave, listed.value(leave)});
    }
    return mappings;
}

// ---- The move ----

namespace {

// One medical history entry to move, in the order of the select.
enum EntryColumn { Code, StaffCode, ActionCode, Category, StartDate, FinishDate, Duration, DurationType, Cost,
                   ContribAmount, ContribPercent, Reason, Results, Notes, NotesPlain, PerformedBy };

// Each type code is a parameter of its own: for three types and a date the condition reads
// ActionCode IN (:T0, :T1, :T2) AND StartDate >= :IgnoreBefore. The selected columns must stay in
// the order of EntryColumn, which indexes the rows. At least one type is needed, and
// CommitToActiveData sees to that by returning early without mappings.
QString entriesSql(int types, bool ignoring)
{
    QStringList codes;
    for (int i = 0; i < types; ++i)
        codes << QStringLiteral(":T%1").arg(i);
    QString sql = QStringLiteral("SELECT Code, StaffCode, ActionCode, Category, StartDate, FinishDate, Duration, "
                                 "DurationType, Cost, \"Contrib$\", \"Contrib%\", Reason, Results, Notes, NotesPlain, "
                                 "PerformedBy FROM MedicalHistory WHERE ActionCode IN (")
                  + codes.join(QStringLiteral(", ")) + QLatin1Char(')');
    // A null StartDate does not satisfy the comparison, so once a date is given, undated entries
    // stay where they are.
    if (ignoring)
        sql += QStringLiteral(" AND StartDate >= :IgnoreBefore");
    return sql + QStringLiteral(" ORDER BY Code");
}

// Reads the whole result into memory and closes the query, so the rows can be used after the query
// is gone.
QList<QVariantList> selectRows(Engine::Query &query)
{
    query.open();
    QList<QVariantList> rows;
    for (Engine::RowValues &row : query.rowsAt(1, std::numeric_limits<int>::max()))
        rows << std::move(row.values);
    query.close();
    return rows;
}

QList<QVariantList> entriesOf(Engine::Database &database, const QList<qint64> &types, const QDate &ignoreBefore)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(entriesSql(int(types.size()), ignoreBefore.isValid()));
    for (qsizetype i = 0; i < types.size(); ++i)
        query.setParam(QStringLiteral("T%1").arg(i), types.at(i));
    // The parameter exists in the statement only under this same test, so the two conditions have
    // to agree.
    if (ignoreBefore.isValid())
        query.setParam(QStringLiteral("IgnoreBefore"), ignoreBefore);
    return selectRows(query);
}

// A staff code that is not found gets these defaults: an empty payroll key and contact 0, which
// the move treats as having no incident action.
struct Employee
{
    QString payrollKey;
    qint64 contact = 0;
};

// Staff is read once into a hash, so the loop over the entries needs no query of its own per
// entry.
QHash<qint64, Employee> employeesOf(Engine::Database &database)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(QStringLiteral("SELECT Code, PayrollKey, ContactCode FROM Staff"));
    QHash<qint64, Employee> employees;
    for (const QVariantList &row : selectRows(query))
        employees.insert(row.at(0).toLongLong(), {row.at(1).toString(), row.at(2).toLongLong()});
    return employees;
}

// The incident actions shown in the history, by action code and contact, oldest first: each
// moved entry takes one of them.
struct ActionKey
{
    qint64 action;
    qint64 contact;
    bool operator==(const ActionKey &) const = default;
};
// QHash finds this by argument-dependent lookup. It must use no member that operator== ignores, or
// equal keys could hash differently and be missed.
size_t qHash(const ActionKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.action, key.contact);
}

QHash<ActionKey, QList<qint64>> historyActionsOf(Engine::Database &database)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(QStringLiteral("SELECT Code, ActionCode, ContactCode FROM IncidentAction "
                                "WHERE ShowInHistoryFlag = :Shown ORDER BY Code"));
    query.setParam(QStringLiteral("Shown"), true);
    QHash<ActionKey, QList<qint64>> actions;
    // A new key starts with an empty list. The select is ordered by Code, so each list is
    // ascending and takeFirst later yields the lowest code.
    for (const QVariantList &row : selectRows(query))
        actions[{row.at(1).toLongLong(), row.at(2).toLongLong()}] << row.at(0).toLongLong();
    return actions;
}

// The two carriage returns go only between two non-empty texts, so a text standing alone is not
// padded.
QString joined(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("\r\r") + second;
}

// Empty text is stored as NULL rather than as an empty string.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The leave row's columns: the values every row shares, then each row's own.
const char *const SharedLeaveColumns[] = {"ApprovedYes", "ApprovedNo", "TakenYes", "TakenNo", "PayrolledFlag",
                                          "PayrolledBy", "PayrolledDate", "PayrolledTime", "PayrollProcessNbr",
                                          "CreatedBy", "CreatedByEmployee", "CreatedWhen"};
// Move::values is built in this same order and matched by position only, so a column added or
// moved here needs the same change in CommitToActiveData. ApprovedBy takes the entry's
// PerformedBy.
const char *const RowLeaveColumns[] = {"Code", "StaffCode", "LeaveCode", "Category", "StartDate", "FinishDate",
                                       "Duration", "DurationType", "Cost", "Contrib$", "Contrib%", "Reason", "Notes",
                                       "NotesPlain", "ApprovedBy", "PayrollKey", "IsAction"};
constexpr int SharedCount = int(std::size(SharedLeaveColumns));
constexpr int PerRowCount = int(std::size(RowLeaveColumns));

// The shared parameters are numbered once and repeated in every row, then each row has a run of
// its own. With 12 shared and 17 per row, both of two rows name 0 to 11, the first adds 12 to 28
// and the second 29 to 45. The column names are quoted because Contrib$ and Contrib% are not plain
// identifiers.
QString leaveInsertSql(int rows)
{
    using CustomDataShare::RowStatement;
    QStringList columns, shared, values;
    for (const char *column : SharedLeaveColumns)
        columns << QLatin1Char('"') + QLatin1String(column) + QLatin1Char('"');
    for (const char *column : RowLeaveColumns)
        columns << QLatin1Char('"') + QLatin1String(column) + QLatin1Char('"');
    for (int n = 0; n < SharedCount; ++n)
        shared << RowStatement::parameter(n);
    for (int i = 0; i < rows; ++i) {
        QStringList row = shared;
        for (int k = 0; k < PerRowCount; ++k)
            row << RowStatement::parameter(SharedCount + i * PerRowCount + k);
        values << QLatin1Char('(') + row.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO Leave (%1) VALUES %2")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// RowStatement is handed this function rather than a finished text, so the number of rows per
// statement is settled there.
QString medicalDeleteSql(int rows)
{
    QStringList codes;
    for (int i = 0; i < rows; ++i)
        codes << CustomDataShare::RowStatement::parameter(i);
    return QStringLiteral("DELETE FROM MedicalHistory WHERE Code IN (%1)").arg(codes.join(QStringLiteral(", ")));
}

// One entry's leave row and the incident action it re-points (0: none), worked out before the
// transaction.
struct Move
{
    QVariantList values; // in the order of RowLeaveColumns
    qint64 action = 0;
};

// A mapped type whose listed leave type is gone from the list refuses the run, naming it.
void requireListedTypes(Engine::Table &leaveTypes, const QList<Mapping> &mappings)
{
    TovrinCommonShare::OpenOrRefresh(leaveTypes);
    QSet<qint64> codes;
    for (const QVariantList &row : valuesOf(leaveTypes, {"Code"}))
        codes.insert(row.at(0).toLongLong());
    // Typed names carry code 0 and pass, since they are not expected to be in the list yet.
    for (const Mapping &mapping : mappings)
        if (mapping.leaveCode > 0 && !codes.contains(mapping.leaveCode))
            throw Engine::EngineError(QStringLiteral("The leave type \"%1\" that %2 is mapped to no longer exists")
                                          .arg(mapping.leaveTypeName, mapping.typeName));
}

// Mapped leave types by action code; the typed new ones added to the list first.
QHash<qint64, qint64> leaveTypesOf(const Cursors &cursors, const QList<Mapping> &mappings, int &added)
{
    // Typed names are checked against the current list first, so one that exists there already
    // takes its code and is not counted as new.
    QHash<QString, qint64> listed = codesByName(cursors.leaveTypes);
    added = 0;
    for (const Mapping &mapping : mappings) {
        if (mapping.leaveCode > 0 || listed.contains(mapping.leaveTypeName))
            continue;
        // Recording the new code under its name lets a later mapping reuse it: two medical types
        // both mapped to a new Study add one entry, and added ends at 1.
        listed.insert(mapping.leaveTypeName,
                      ListEntries::AddEntry(cursors.leaveTypes, LeaveTypeList, mapping.leaveTypeName, QString(),
                                            cursors.accruals.keys));
        ++added;
    }
    // The program's cache of leave types, and every employee's row of each type.
    CustomDataShare::LoadCodeTable(cursors.leaveTypes);
    LeaveAccruals::AddEmployeeLeaveAccrualDefaultsAll(cursors.accruals);
    QHash<qint64, qint64> byAction;
    // Each mapping finds a code here: its own, or the one held for its name after the loop above.
    for (const Mapping &mapping : mappings)
        byAction.insert(mapping.actionCode, mapping.leaveCode > 0 ? mapping.leaveCode : listed.value(mapping.leaveTypeName));
    return byAction;
}

// The entries' rows held while they move: another user's open edit refuses the move.
class EntryLocks
{
public:
    EntryLocks(Engine::Database &database, const QList<QVariantList> &entries)
        : m_database(database)
        , m_table(database.storedTableName(QStringLiteral("MedicalHistory")))
    {
        for (const QVariantList &entry : entries)
            m_keys << entry.at(Code).toString();
        QString held;
        // The lock and the unlock pass the same table, keys and owner, this object. When the
        // constructor throws, the destructor does not run, so a refused lock is not followed by an
        // unlock from here.
        if (!m_keys.isEmpty() && !m_database.tryLockRecords(m_table, m_keys, this, &held))
            throw Engine::LockConflict(QStringLiteral("The medical history entry %1 is being changed by another user; "
                                                      "nothing was moved")
                                           .arg(held));
    }
    ~EntryLocks()
    {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program, and it may be running while another exception unwinds.
        try {
            if (!m_keys.isEmpty())
                m_database.unlockRecords(m_table, m_keys, this);
        } catch (...) {
            // the move's own outcome is what the caller hears of
        }
    }

private:
    Engine::Database &m_database;
    QString m_table;
    QStringList m_keys;
};

} // namespace

Result CommitToActiveData(const Cursors &cursors, const QList<Mapping> &mappings, const Options &options)
{
    Result result;
    if (mappings.isEmpty())
        return result;
    requireListedTypes(cursors.leaveTypes, mappings);
    // Keyed by action code, so a code that is mapped twice appears once in the select.
    QHash<qint64, QString> typeNames;
    for (const Mapping &mapping : mappings)
        typeNames.insert(mapping.actionCode, mapping.typeName);
    Engine::Database &database = cursors.database;
    const QList<QVariantList> entries = entriesOf(database, typeNames.keys(), options.ignoreBefore);
    // Held from before anything is written, so that a row being edited elsewhere refuses the run.
    const EntryLocks locks(database, entries);
    // This runs before the transaction scope opens, so added leave types are not part of what a
    // failed move rolls back. If there are no entries to move, the types are still added and
    // counted, and moved stays 0.
    const QHash<qint64, qint64> leaveOf = leaveTypesOf(cursors, mappings, result.newLeaveTypes);
    if (entries.isEmpty())
        return result;
    const QHash<QString, qint64> durationTypes = codesByName(cursors.durationTypes);
    const QHash<QString, qint64> incidentActions = codesByName(cursors.incidentActionTypes);
    const QHash<qint64, Employee> employees = employeesOf(database);
    // Not const, because each match in the loop below takes an action out of its list.
    QHash<ActionKey, QList<qint64>> shownActions = historyActionsOf(database);
    // One key per entry and in step with them: keys.at(i) becomes the Code of the leave row made
    // from entries.at(i).
    const QList<qint64> keys = KeyBlock::draw({database, cursors.accruals.keys.checkKey, cursors.accruals.keys.tableCode},
                                              LeaveCounter, QStringLiteral("Leave"), int(entries.size()));

    QList<Move> moves;
    moves.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariantList &entry = entries.at(i);
        const qint64 type = entry.at(ActionCode).toLongLong();
        const Employee employee = employees.value(entry.at(StaffCode).toLongLong());
        // The incident action that showed the entry in the history shows it as leave now.
        qint64 action = 0;
        // The link between the two code lists is the name: the medical type's text is looked up
        // among the incident action names, and the code found there is what the shown actions are
        // searched by.
        const auto incidentAction = incidentActions.constFind(typeNames.value(type));
        if (employee.contact > 0 && incidentAction != incidentActions.constEnd()) {
            auto shown = shownActions.find({incidentAction.value(), employee.contact});
            // Taking the action out stops a second entry from using it. If a type and contact have
            // actions 11 and 15, the first of three entries gets 11, the second 15, and the third
            // keeps 0 and re-points nothing.
            if (shown != shownActions.end() && !shown->isEmpty())
                action = shown->takeFirst();
        }
        const QString durationText = entry.at(DurationType).toString();
        const QString results = entry.at(Results).toString();
        // An empty duration type stays null, while a text missing from the list becomes 0, the
        // hash's default. Results has no column of its own in the leave row, so it goes ahead of
        // both the notes and the plain notes. The payroll key is filled only when the run is
        // marked payrolled, and the last value says whether an action was found.
        moves.append({{keys.at(i), entry.at(StaffCode), leaveOf.value(type), entry.at(Category), entry.at(StartDate),
                       entry.at(FinishDate), entry.at(Duration),
                       durationText.isEmpty() ? QVariant() : durationTypes.value(durationText), entry.at(Cost),
                       entry.at(ContribAmount), entry.at(ContribPercent), entry.at(Reason),
                       orNull(joined(results, entry.at(Notes).toString())),
                       orNull(joined(results, entry.at(NotesPlain).toString())), entry.at(PerformedBy),
                       options.payrolledOn.isValid() ? orNull(employee.payrollKey) : QVariant(), action > 0},
                      action});
    }

    const AppState &state = AppState::instance();
    // Taken once, so all rows of a run share the same creation time and, when marked payrolled,
    // the same payroll time.
    const QDateTime now = Clock::now();
    const bool payrolled = options.payrolledOn.isValid();
    // Declared after the locks and therefore destroyed before them: the entries stay locked until
    // the transaction has been committed or rolled back. Leaving the function without commit is
    // what rolls it back.
    Engine::TransactionScope unit(&database);
    try {
        CustomDataShare::RowStatement insert(database, leaveInsertSql, PerRowCount);
        // These follow SharedLeaveColumns by position. Each row is written as approved and taken;
        // the payroll user, date, time and process number stay null unless payrolledOn is valid.
        insert.setShared({true, false, true, false, payrolled, payrolled ? orNull(state.userCode) : QVariant(),
                          payrolled ? QVariant(options.payrolledOn) : QVariant(),
                          payrolled ? QVariant(now.time()) : QVariant(), payrolled ? QVariant(-1) : QVariant(),
                          orNull(state.userCode), orNull(state.userFullName), now});
        // The callback fills one row's own parameters, and each Move holds exactly PerRowCount
        // values for them.
        insert.write(moves.size(), [&](QVariant *values, qsizetype row) {
            std::copy(moves.at(row).values.cbegin(), moves.at(row).values.cend(), values);
        });
        Engine::Query repoint;
        repoint.setDatabase(&database);
        repoint.setSql(QStringLiteral("UPDATE IncidentAction SET ShowInLeaveFlag = :Yes, LeaveHistoryCode = :Leave, "
                                      "ShowInHistoryFlag = :No, HistoryCode = NULL WHERE Code = :Code"));
        repoint.setParam(QStringLiteral("Yes"), true);
        repoint.setParam(QStringLiteral("No"), false);
        for (const Move &move : std::as_const(moves)) {
            if (move.action <= 0)
                continue;
            // The first value is the Code of the leave row inserted above, so the action points to
            // a row that is already written.
            repoint.setParam(QStringLiteral("Leave"), move.values.at(0));
            repoint.setParam(QStringLiteral("Code"), move.action);
            repoint.execSql();
        }
        // The entries go once their leave rows are written.
        CustomDataShare::RowStatement remove(database, medicalDeleteSql, 1);
        // The delete shares nothing between rows; its one parameter per row is the entry's Code.
        remove.setShared({});
        // Deletes by the codes read at the start instead of repeating the type and date condition,
        // so an entry added in the meantime is not removed without having been moved.
        remove.write(entries.size(), [&](QVariant *values, qsizetype row) { values[0] = entries.at(row).at(Code); });
    } catch (const Engine::EngineError &error) {
        // Thrown from inside the handler, so the commit below is skipped. Exceptions of other
        // types pass without this text but skip the commit in the same way.
        throw Engine::EngineError(QStringLiteral("The medical history entries could not be moved, none was: ")
                                  + error.message());
    }
    unit.commit();
    result.moved = int(entries.size());
    return result;
}

} // namespace HistoryMove
