// Delete on a record window: the current main record of the kind with its entries, after the
// kind's checks and the user's answer in the delete dialog. Each deletion is one unit, so that a
// failure leaves everything as it was and is reported once; the trees lose the whole subtree.

#include "RecordRules.h"
#include "RecordSupport.h"
#include "RecordTables.h"

#include "data/associations/PositionLinks.h"
#include "data/modules/CustomTables.h"
#include "data/posting/AreaTimesheets.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "platform/TreeService.h"
#include "platform/UiServices.h"
#include "shared/OptionValues.h"
#include "shared/custom/RuleSupport.h"
#include "shared/DataSetUtilities.h"

namespace RecordRules {

namespace {

using namespace RecordTables;

// Codes bound to one statement at most.
constexpr int CodesPerStatement = 1000;

// Rows of a child table of a tree kind, counted for the synopsis and deleted with the subtree.
struct ChildRows
{
    const char *table;
    // Starts with a blank because the count is put directly in front of it, as in "5 Contact
    // entries".
    const char *label;
    // Only a line of the synopsis, shown while this option is on: the rows go with another line's.
    const char *lineOnlyWhen = nullptr;
    // Deleted one by one through the assignment rule, which takes the employment entries along.
    bool throughAssignmentRule = false;
};

// All that deleteTree needs to know about one kind of tree. A further kind with a Code and
// ParentCode table needs an entry in treeKindOf and a case in DeleteRecord.
struct TreeKind
{
    int kind;
    const char *table;
    // The field whose value names the record in the dialog; positions use Description, the others
    // Name.
    const char *nameField;
    const char *entriesLabel;
    // The column that holds the tree record's code. It has to have the same name in all the child
    // tables of the kind.
    const char *linkField;
    // The order counts twice: as the order of the synopsis lines and as the order in which the
    // rows are deleted.
    QList<ChildRows> children;
    const char *warning; // when Ceased is empty; nullptr: none
    // These data sets have their controls disabled during the deletion and are refreshed after it.
    QStringList controls;
};

const TreeKind &treeKindOf(int kind)
{
    // Static, so the reference handed out stays valid after the call. PositionStaff stands twice
    // under positions: the first entry deletes the rows, the second only adds a line with the same
    // count to the synopsis.
    static const TreeKind kinds[] = {
        {CommitteeKind, "Committee", "Name", " Committee entries", "CommitteeCode",
         {{"CommitteePosition", " Position entries"},
          {"CommitteeMeeting", " Meeting entries"},
          {"CommitteeAudit", " Audit entries"},
          {"CommitteeIssue", " Issue entries"}},
         nullptr,
         {"TCommittee", "TCommitteePosition", "TCommitteeMeeting", "TCommitteeAudit", "TCommitteeIssue"}},
        {AreaKind, "Area", "Name", " Area entries", "AreaCode",
         {{"AreaContact", " Contact entries"}, {"AreaGuideline", " Guideline entries"}, {"AreaTimesheet", " Timesheet entries"}},
         "Area has not been ceased.  Make sure you have chosen the correct Area to delete",
         {"TArea", "TAreaTimesheet", "TAreaGuideline", "TAreaContact"}},
        {Positions, "Position", "Description", " Position entries", "PositionCode",
         {{"PositionSkill", " Position Skill entries"},
          {"PositionStaff", " Staff Position History entries", nullptr, true},
          {"PositionStaff", " Staff Employment entries", "posDeleteEmployment"},
          {"PositionSuccessor", " Staff Successor entries"}},
         "Position has not been ceased.  Make sure you have chosen the correct Position to delete",
         {"TPosition", "TPositionStaff", "TPositionSkill", "TPositionSuccessor"}},
    };
    for (const TreeKind &tree : kinds)
        if (tree.kind == kind)
            return tree;
    // A kind without an entry stops with an error before anything is asked or deleted.
    throw Engine::NotFound(QStringLiteral("No tree kind %1").arg(kind));
}

QString numberList(const QList<qint64> &codes)
{
    // The codes 4, 7 and 9 become "4,7,9". An empty list would give an empty IN clause, but
    // overCodes runs no statement for one.
    QStringList numbers;
    numbers.reserve(codes.size());
    for (const qint64 code : codes)
        numbers << QString::number(code);
    return numbers.join(QLatin1Char(','));
}

// Runs "head IN (codes)" once per batch of codes: counted, deleted, or the first column's codes
// collected. The codes are 64-bit integers the rule read itself and go in as numbers: binding
// thousands of named parameters costs more than the statement. Table and column names come from
// the tables above only.
enum class Over { Count, Delete, Select };
qint64 overCodes(Engine::Database &database, const QString &head, const QList<qint64> &codes, Over what,
                 QList<qint64> *selected = nullptr)
{
    qint64 total = 0;
    // 2500 codes make three statements, with 1000, 1000 and 500 codes. An empty list makes none
    // and returns 0.
    for (qsizetype start = 0; start < codes.size(); start += CodesPerStatement) {
        Engine::Query query;
        query.setDatabase(&database);
        query.setSql(head + QStringLiteral(" IN (") + numberList(codes.mid(start, CodesPerStatement)) + QLatin1Char(')'));
        if (what == Over::Delete) {
            query.execSql();
            total += query.rowsAffected();
            continue;
        }
        query.open();
        // Each batch gives one count and they are added up, which is right as long as no code
        // stands twice in the list.
        if (what == Over::Count)
            total += query.field(0)->asInteger();
        else
            for (const Engine::RowValues &row : query.rowsAt(1, query.recordCount()))
                *selected << row.values.value(0).toLongLong();
        query.close();
    }
    return total;
}

qint64 countRows(Engine::Database &database, const char *table, const char *field, const QList<qint64> &codes)
{
    // The head ends with the column name, because overCodes appends " IN (...)" straight after it.
    return overCodes(database, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(field)),
                     codes, Over::Count);
}

void deleteRows(Engine::Database &database, const char *table, const char *field, const QList<qint64> &codes)
{
    overCodes(database, QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(field)), codes,
              Over::Delete);
}

// The record and every row below it, read from the whole table (no cursor's filter).
QList<qint64> subtreeOf(Engine::Database &database, const char *table, qint64 code)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(QStringLiteral("SELECT Code, ParentCode FROM %1").arg(QLatin1String(table)));
    query.open();
    QList<TreeService::Node> nodes;
    // An empty ParentCode is read as 0.
    for (const Engine::RowValues &row : query.rowsAt(1, query.recordCount()))
        nodes.append({row.values.value(0).toLongLong(), row.values.value(1).toLongLong()});
    const TreeService tree(nodes);
    // The record's own code has to come first: deleteTree takes size minus one as the number of
    // entries below it, and mid(1) as the rows to delete before the record itself.
    QList<qint64> codes{code};
    codes += tree.collectNodeKeys(code);
    return codes;
}

bool ask(const DeleteDialogRequest &request)
{
    // Only a Yes lets the deletion go on; any other way of leaving the dialog counts as no.
    return UiServices::instance().showDeleteDialog(request).result == DialogResult::Yes;
}

// An area named Stores gives "Delete  Stores  from  Area table?"; the question mark comes in with
// tableWord.
QString messageFor(Engine::DataSet &dataSet, const char *nameField, const QString &tableWord)
{
    return QStringLiteral("Delete  ") + dataSet.fieldByName(QLatin1String(nameField))->asString()
           + QStringLiteral("  from  ") + tableWord;
}

QString ceasedWarning(Engine::DataSet &dataSet, const char *warning)
{
    // The pointer is tested first, so a kind without a warning, such as committees, need not have
    // a Ceased field.
    return warning && dataSet.fieldByName(QStringLiteral("Ceased"))->isNull() ? QLatin1String(warning) : QString();
}

// Shows the progress bar for as long as the object lives. It is created after the user's Yes, and
// the destructor ends the bar when the deletion throws as well.
struct Deleting
{
    Deleting() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Deleting"), true); }
    ~Deleting() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 1, 0, 0, QString(), true); }
};

void refreshAfter(const Posting::RuleContext &context, const QStringList &names)
{
    // Names the context does not find and data sets that are closed are passed over, so nothing is
    // opened just to be refreshed.
    for (const QString &name : names)
        if (Engine::DataSet *dataSet = context.find(name); dataSet && dataSet->isActive())
            dataSet->refresh();
}

// Deletes the current row through its cursor (its own rules stand aside while Starting is set).
void deleteCurrent(Engine::DataSet &dataSet, qint64 code)
{
    Custom::PostIfEditing(dataSet);
    dataSet.refresh();
    // The refresh may have moved the cursor, so the row is looked up again by its code; deleting
    // without this could hit a neighbouring row. If the row is gone, the exception undoes the
    // whole unit, including the entries removed before.
    if (!dataSet.locate(QStringLiteral("Code"), code))
        throw Engine::NotFound(QStringLiteral("The record %1 is no longer there").arg(code));
    dataSet.deleteRecord();
}

void deleteCase(TCustomTables &module, Engine::DataSet &dataSet, int kind)
{
    static const struct
    {
        int kind;
        const char *associated;
        const char *tableWord;
        const char *controls;
    } cases[] = {
        {HazardKind, "Hazard", "Hazard table?", "THazard;THazardAction"},
        {IncidentKind, "Incident", "Incident table?", "TIncident;TIncidentEmployee;TIncidentAction;TIncidentCompensation"},
        {EquipmentKind, "Equipment", "Equipment table?", "TEquipment;TEquipmentHistory"},
    };
    // Picks the entry by distance from HazardKind, so the three kinds need consecutive numbers in
    // the order of the table: the incident kind has to be HazardKind + 1 and the equipment kind
    // HazardKind + 2.
    const auto &entry = cases[kind - HazardKind];
    ScopedValue<bool> starting(AppState::instance().starting, true);
    const Posting::RuleContext context = contextOf(module);
    try {
        {
            // The inner block ends the disabling of the controls before the after-scroll handling
            // runs, while Starting stays set until the function returns.
            AllControlsDisabled disabled(context, QString::fromLatin1(entry.controls).split(QLatin1Char(';')));
            if (dataSet.isEmpty())
                return;
            // Read before the dialog opens, so the deletion goes by this code and not by wherever
            // the cursor stands afterwards.
            const qint64 code = codeOf(dataSet, QStringLiteral("Code"));
            DeleteDialogRequest request;
            request.message = messageFor(dataSet, "Description", QLatin1String(entry.tableWord));
            module.AssociatedList(code, QLatin1String(entry.associated), request.synopsis, QStringLiteral("Find"));
            if (ask(request)) {
                Deleting deleting;
                runAsOneUnit(module, {&dataSet}, [&] {
                    // The entries go before the record they belong to, and both are in one unit,
                    // so neither can be lost without the other.
                    removeAssociatedEntries(module, code, QLatin1String(entry.associated));
                    deleteCurrent(dataSet, code);
                });
            }
        }
        // Runs after a No as well as after a deletion; only an empty data set skips it.
        runAfterScroll(dataSet);
    } catch (...) {
        // A failure needs the after-scroll handling too, since the cursor may have been refreshed
        // or moved before the error.
        runAfterScroll(dataSet);
        throw;
    }
}

void deleteLocation(TCustomTables &module, Engine::DataSet &dataSet)
{
    if (dataSet.isEmpty())
        return;
    // Refused before Starting is set and before the dialog, so a top level location leaves no
    // trace of the attempt.
    if (codeOf(dataSet, QStringLiteral("Level")) == 1) {
        TovrinCommon::CallError(QStringLiteral("(2) Sorry, top level can only be deleted from Registration Screen"));
        return;
    }
    ScopedValue<bool> starting(AppState::instance().starting, true);
    AllControlsDisabled disabled(contextOf(module), {QStringLiteral("TLocation"), QStringLiteral("TLocationPolicy")});
    const qint64 code = codeOf(dataSet, QStringLiteral("Code"));
    DeleteDialogRequest request;
    request.message = messageFor(dataSet, "Name", QStringLiteral("Structure table?"));
    module.AssociatedList(code, QStringLiteral("Location"), request.synopsis, QStringLiteral("Find"));
    // The warning does not prevent the deletion; it is only shown in the dialog, and the user can
    // still answer Yes.
    request.warning = ceasedWarning(
        dataSet, "Location has not been ceased.  Make sure you have chosen the correct Location to delete");
    if (!ask(request))
        return;
    Deleting deleting;
    runAsOneUnit(module, {&dataSet}, [&] {
        removeAssociatedEntries(module, code, QStringLiteral("Location"));
        deleteCurrent(dataSet, code);
    });
}

// A position's assignments go one by one through the assignment rule, which ends or deletes
// their employment entries.
void deleteAssignments(TCustomTables &module, const Posting::RuleContext &context, const QList<qint64> &positions)
{
    Engine::Database &database = *module.database();
    Engine::DataSet &assignments = context.dataSet(QStringLiteral("FPositionStaffWork"));
    Engine::DataSet &employment = context.dataSet(QStringLiteral("FStaffEmploymentWork"));
    RuleSupport::openOrRefresh(assignments);
    QList<qint64> holdings;
    // All codes are collected before the first row is deleted, so the deletions cannot disturb the
    // reading.
    overCodes(database, QStringLiteral("SELECT Code FROM PositionStaff WHERE PositionCode"), positions, Over::Select,
              &holdings);
    for (const qint64 holding : std::as_const(holdings)) {
        // A row this cursor does not show is passed over; deleteTree removes what is left in
        // PositionStaff with a plain statement afterwards.
        if (!assignments.locate(QStringLiteral("Code"), holding))
            continue;
        // The rule works on the current assignment, so it has to run between the locate and the
        // delete.
        PositionLinks::positionStaffBeforeDelete(assignments, employment, nullptr, module.marks().positionStaffDeleting);
        assignments.deleteRecord();
    }
}

// Collects the codes of the subtree once and uses the same list for the counts shown to the user
// and for the deletion. Child rows go first, then the records below, and the chosen record last
// through its own cursor.
void deleteTree(TCustomTables &module, Engine::DataSet &dataSet, int kind)
{
    const TreeKind &tree = treeKindOf(kind);
    ScopedValue<bool> starting(AppState::instance().starting, true);
    const Posting::RuleContext context = contextOf(module);
    AllControlsDisabled disabled(context, tree.controls);
    if (dataSet.isEmpty())
        return;
    Engine::Database &database = *module.database();
    const qint64 code = codeOf(dataSet, QStringLiteral("Code"));
    const QList<qint64> codes = subtreeOf(database, tree.table, code);

    DeleteDialogRequest request;
    request.message = messageFor(dataSet, tree.nameField, QLatin1String(tree.table) + QStringLiteral(" table?"));
    request.warning = ceasedWarning(dataSet, tree.warning);
    // The chosen record is not counted: a subtree of four codes in the area tree reads "3 Area
    // entries".
    request.synopsis = QString::number(codes.size() - 1) + QLatin1String(tree.entriesLabel) + QStringLiteral("\r\r");
    for (const ChildRows &rows : tree.children)
        if (!rows.lineOnlyWhen || OptionValues::boolean(rows.lineOnlyWhen))
            request.synopsis += QString::number(countRows(database, rows.table, tree.linkField, codes))
                                + QLatin1String(rows.label) + QLatin1Char('\r');
    if (!ask(request))
        return;

    Deleting deleting;
    QStringList touched = tree.controls;
    runAsOneUnit(module, {&dataSet}, [&] {
        // Has to come before the loop below, which deletes the area's timesheet rows, and while
        // the area is still the current record, as its ParentCode is read here.
        if (kind == AreaKind)
            Posting::AreaTimesheets::AreaTimesheetSubtractFromParents(context, codeOf(dataSet, QStringLiteral("ParentCode")),
                                                                      code);
        for (const ChildRows &rows : tree.children) {
            // Such an entry names a table that another entry already clears.
            if (rows.lineOnlyWhen)
                continue;
            if (rows.throughAssignmentRule) {
                // Set to 0 before the assignments are run through, so that no code from an earlier
                // deletion carries over into this one.
                module.marks().deletedStaffCode = 0;
                deleteAssignments(module, context, codes);
            }
            // Also runs after the assignment rule, for assignments its cursor did not show.
            deleteRows(database, rows.table, tree.linkField, codes);
        }
        // The records below go by statement, without their cursor. For a record with nothing below
        // it the list is empty and no statement runs.
        deleteRows(database, tree.table, "Code", codes.mid(1));
        deleteCurrent(dataSet, code);
    });
    // Reached only when the unit went through. The controls are still disabled here, so the
    // screens redraw once the refreshes are done.
    refreshAfter(context, touched);
}

} // namespace

// The entry point, which chooses the deletion by the record kind of the application state and not
// by the data set. The caller therefore has to pass the main data set of the current kind. A
// closed data set or a kind without a case does nothing.
void DeleteRecord(TCustomTables &module, Engine::DataSet &dataSet)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.DeleteRecord"), [&] {
        if (!dataSet.isActive())
            return;
        switch (const int kind = AppState::instance().currentRecordKind) {
        case Biography:
            deleteStaff(module, dataSet);
            break;
        case HazardKind:
        case IncidentKind:
        case EquipmentKind:
            deleteCase(module, dataSet, kind);
            break;
        case CommitteeKind:
        case AreaKind:
        case Positions:
            deleteTree(module, dataSet, kind);
            break;
        case Structure:
            deleteLocation(module, dataSet);
            break;
        default:
            break;
        }
    });
}

} // namespace RecordRules
