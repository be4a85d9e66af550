/*
 * Holds the rules for working with TableCode rows: which actions a tree node permits, where its
 * parameter controls go, and how entries are added, imported and deleted. A deletion goes in
 * steps: planSubtreeDeletion collects the codes that may go, deletionSynopsis words the plan, and
 * deleteRows carries it out. liveModules gathers the open databases and tables, from which
 * drawEntryKey takes a new key. After a change, ReSelectQuery and TableCodeAfterChange reload the
 * data sets that depend on the list. Nothing here keeps state between calls.
 */
#include "CodeTableRules.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/KeyGenerator.h"
#include "shared/CommonDataShare.h"
#include "shared/DataModule.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/TextLists.h"
#include "shared/custom/CustomDataShare.h"

#include <QMultiHash>
#include <QSet>

#include <algorithm>

namespace CodeTables {

namespace {

// Letter n names entry n - 1: letter 4 is ParameterNumber1 and letter 13 is ParameterLogic1. The
// order is therefore fixed by the flag strings, and Letters must equal the number of entries.
const char *const ParameterFields[] = {
    "ParameterShortString1", "ParameterString1", "ParameterString2", "ParameterNumber1", "ParameterNumber2",
    "ParameterNumber3",      "ParameterDollar1", "ParameterDollar2", "ParameterDollar3", "ParameterGraphic",
    "ParameterDate1",        "ParameterDate2",   "ParameterLogic1",  "ParameterLogic2",
};
constexpr int Letters = 14;

// The lists whose letters have controls; every other 'Y' shows its caption only.
struct ListControl
{
    int list;
    // Position in the flag string, counted from 1.
    int letter;
    Control control;
    // 0 for controls that do not choose from another list.
    int lookupList;
    const char *column;
};

// The first entry matching list and letter is taken. For counter lists, controlOf answers letter 4
// before it looks here.
const ListControl ListControls[] = {
    {351, 2, Control::Lookup, 354, "DescriptionLong\t5\tCategory"},
    {351, 3, Control::Lookup, 352, "DescriptionLong\t5\tCategory"},
    {351, 5, Control::Spin, 0, nullptr},
    {351, 13, Control::Check, 0, nullptr},
    {352, 5, Control::Spin, 0, nullptr},
    {352, 13, Control::Check, 0, nullptr},
    {365, 2, Control::Lookup, 366, "DescriptionLong\t5\tCategory"},
    {365, 13, Control::Check, 0, nullptr},
    {391, 2, Control::Lookup, 393, "DescriptionLong\t5\tCategory"},
    {391, 3, Control::Lookup, 394, "DescriptionLong\t5\tType"},
    {421, 13, Control::Check, 0, nullptr},
    {857, 2, Control::Lookup, 858, "DescriptionLong\t5\tReason"},
    {857, 3, Control::Lookup, 864, "DescriptionLong\t5\tCategory"},
};

constexpr int FirstTop = 100;
constexpr int LabelStep = 21;
constexpr int ControlStep = 26;
constexpr int CounterLetter = 4;

// Returns null for a letter that shows its caption only. The counter entry is static so that the
// pointer stays valid after the return.
const ListControl *controlOf(int list, int letter)
{
    if (letter == CounterLetter && isCounterList(list)) {
        static const ListControl counter{0, CounterLetter, Control::Counter, 0, nullptr};
        return &counter;
    }
    for (const ListControl &entry : ListControls)
        if (entry.list == list && entry.letter == letter)
            return &entry;
    return nullptr;
}

// Parameters are looked up by name without the colon; a name missing from the map gives an invalid
// QVariant. Callers that read rows must pass wantRows, while deleteRows uses the affected count.
Engine::SqlRunResult runSql(Engine::Database &database, const QString &text, const QVariantMap &values,
                            bool wantRows = false)
{
    return Engine::DatabaseSql::run(database, text, [&values](const QString &name) { return values.value(name); },
                                    wantRows);
}

} // namespace

bool isCounterList(int list)
{
    return std::find(std::begin(CounterLists), std::end(CounterLists), list) != std::end(CounterLists);
}

// The values are matched by position, so they must follow the member order of NodeRights.
NodeRights rightsOf(const QString &letters)
{
    namespace P = Catalogue::Protection;
    return {P::mayAddBelow(letters), P::mayEditShort(letters), P::mayEditLong(letters), P::mayDelete(letters)};
}

// At level 0 or below the node's rights are replaced by default ones. Level 1 may add if its
// rights allow it, but import and remove start at level 2. Remove depends on the level alone; the
// letters of the rows below are tested in planSubtreeDeletion.
ButtonStates buttonStates(int level, const NodeRights &rights)
{
    const NodeRights granted = level > 0 ? rights : NodeRights{};
    ButtonStates states;
    states.remove = level > 1;
    states.add = granted.add;
    states.import = granted.add && level > 1;
    states.codeReadOnly = !granted.editShort;
    states.nameReadOnly = !granted.editLong;
    return states;
}

// A letter outside 1 to 14 gives an empty name instead of reading past the array.
QString parameterField(int letter)
{
    return letter >= 1 && letter <= Letters ? QLatin1String(ParameterFields[letter - 1]) : QString();
}

// Places the letters marked 'Y' from top to bottom. For list 351 and "NYYNY", letter 2 has its
// label at 100 and control at 121, letter 3 at 147 and 168, letter 5 at 194 and 215. A flag
// shorter than 14 ends the layout early, and further characters are ignored.
QList<ParameterPlacement> parameterLayout(int list, const QString &parameterFlag, const QStringList &descriptionRow,
                                          const std::function<QString(const QString &)> &alias)
{
    QList<ParameterPlacement> placements;
    int top = FirstTop;
    for (int letter = 1; letter <= Letters && letter <= parameterFlag.size(); ++letter) {
        if (parameterFlag.at(letter - 1).toUpper() != u'Y')
            continue;
        ParameterPlacement placement;
        placement.letter = letter;
        placement.field = parameterField(letter);
        // The caption of letter 1 is at index 3 of the row; a row that is too short gives an empty
        // caption.
        const QString caption = descriptionRow.value(letter + 2);
        placement.caption = alias ? alias(caption) : caption;
        placement.labelTop = top;
        top += LabelStep;
        // A letter without a control takes up the label step only, so the next label follows 21
        // below.
        if (const ListControl *control = controlOf(list, letter)) {
            placement.control = control->control;
            placement.controlTop = top;
            placement.lookupList = control->lookupList;
            placement.lookupColumn = control->column ? QLatin1String(control->column) : QString();
            top += ControlStep;
        }
        placements.append(placement);
    }
    return placements;
}

// Without '^' the caption is returned unchanged; otherwise the text before the mark is dropped.
// "Fee^12" asks for alias 12 and falls back to "12" when none is found, while "Fee^Rate" gives
// "Rate" without asking.
QString TableUserAlias(const QString &caption, const std::function<QString(qint64 id, bool &found)> &userAlias)
{
    const qsizetype mark = caption.indexOf(u'^');
    if (mark < 0)
        return caption;
    const QString after = caption.mid(mark + 1).trimmed();
    bool number = false;
    const qint64 id = after.toLongLong(&number);
    bool found = false;
    const QString alias = number && userAlias ? userAlias(id, found) : QString();
    return found ? alias : after;
}

// Keeps a single default among the course durations by clearing the flag on the other rows. True
// means that the update was run, not that it changed a row.
bool TableCodeDefaultReset(Engine::Database &common, int list, const QString &focusedShort, bool focusedIsDefault)
{
    if (list != CourseDurations || !focusedIsDefault)
        return false;
    // The NULL test is needed because in SQL a comparison with NULL is not true, so rows without a
    // short text would keep their flag.
    runSql(common,
           QStringLiteral("UPDATE TableCode SET ParameterLogic1 = FALSE WHERE ParentCode = :List AND "
                          "ParameterLogic1 = TRUE AND ((DescriptionShort IS NULL) OR (DescriptionShort <> :Short))"),
           {{QStringLiteral("List"), list}, {QStringLiteral("Short"), focusedShort}});
    return true;
}

// An empty answer means that the entry may be deleted, which is the answer for lists other than
// LeaveTypes. Accruals with a zero or missing total do not stop the deletion;
// LeaveTypeAccrualDelete removes them.
QString TableCodeDeleteCheck(Engine::Database &custom, int list, qint64 code)
{
    if (list != LeaveTypes)
        return QString();
    const QVariantMap values{{QStringLiteral("Code"), code}};
    if (!runSql(custom,
                QStringLiteral("SELECT Code FROM LeaveAccrual WHERE LeaveCode = :Code AND Total <> 0 AND "
                               "Total IS NOT NULL"),
                values, true)
             .rows.isEmpty())
        return QStringLiteral("Deletion rejected. Employee Leave Accruals found.");
    if (!runSql(custom, QStringLiteral("SELECT Code FROM Leave WHERE LeaveCode = :Code"), values, true).rows.isEmpty())
        return QStringLiteral("Deletion rejected.  Employee Leave found.");
    return QString();
}

// Deletes the accruals whatever their total, so TableCodeDeleteCheck has to come first.
void LeaveTypeAccrualDelete(Engine::Database &custom, int list, qint64 code)
{
    if (list != LeaveTypes)
        return;
    runSql(custom, QStringLiteral("DELETE FROM LeaveAccrual WHERE LeaveCode = :Code"), {{QStringLiteral("Code"), code}});
}

// The node itself is not part of the plan, only what lies below it. With 11 and 12 under node 10
// and 13 under 11, the order is 11, 12, 13. A missing check counts as no objection.
SubtreeDeletion planSubtreeDeletion(const QList<Catalogue::Protection::TreeRow> &rows, qint64 node,
                                    const std::function<QString(qint64 code)> &check)
{
    // Holds pointers into rows, which must stay unchanged during the walk. A row that is its own
    // parent is left out, as it is no child.
    QMultiHash<qint64, const Catalogue::Protection::TreeRow *> children;
    for (const Catalogue::Protection::TreeRow &row : rows)
        if (row.code != row.parentCode)
            children.insert(row.parentCode, &row);
    // Every row below the node, breadth first; a row met again (a looped tree) is not walked twice.
    SubtreeDeletion plan;
    QSet<qint64> seen{node};
    QList<qint64> pending{node};
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const auto below = children.equal_range(pending.at(next));
        // The hash yields rows with the same parent newest first, hence the reversal.
        QList<const Catalogue::Protection::TreeRow *> found(below.first, below.second);
        std::reverse(found.begin(), found.end()); // in table order
        for (const Catalogue::Protection::TreeRow *row : std::as_const(found)) {
            if (seen.contains(row->code))
                continue;
            seen.insert(row->code);
            // Queued before the protection test, so rows under a protected one are still visited
            // and judged by their own letters.
            pending.append(row->code);
            if (!Catalogue::Protection::mayDelete(row->protectedLetters)) {
                ++plan.protectedCount;
                continue;
            }
            const QString reason = check ? check(row->code) : QString();
            if (reason.isEmpty()) {
                plan.rows.append(row->code);
            } else {
                plan.refusals.append(QStringLiteral("(C43) ") + reason);
                // A refused row counts as protected as well, so the synopsis includes it among the
                // entries that stay.
                ++plan.protectedCount;
            }
        }
    }
    return plan;
}

// The second line is left out when nothing is held back.
QString deletionSynopsis(const SubtreeDeletion &plan)
{
    QString text = QString::number(plan.rows.size()) + QStringLiteral(" table entries will be deleted\r");
    if (plan.protectedCount > 0)
        text += QString::number(plan.protectedCount) + QStringLiteral(" protected table entries will not be deleted\r");
    return text;
}

// The batches share one transaction, committed after the last one. The result is the number of
// rows the database reports as deleted, which can be lower than the number of codes given. An
// empty list deletes nothing and returns 0.
int deleteRows(Engine::Table &codes, const QList<qint64> &rows,
               const std::function<void(qint64 code)> &afterDelete)
{
    // Limits the parameters in one statement: 1200 codes go as 500, 500 and 200.
    constexpr int Batch = 500;
    Engine::TransactionScope unit(codes.database(), {&codes});
    int deleted = 0;
    for (qsizetype first = 0; first < rows.size(); first += Batch) {
        const QList<qint64> batch = rows.mid(first, Batch);
        QStringList names;
        QVariantMap values;
        for (qsizetype i = 0; i < batch.size(); ++i) {
            // The statement needs the colon, the map key must not have it. Numbering restarts at
            // C0 with each batch.
            names << QStringLiteral(":C%1").arg(i);
            values.insert(QStringLiteral("C%1").arg(i), batch.at(i));
        }
        deleted += runSql(*codes.database(),
                          QStringLiteral("DELETE FROM TableCode WHERE Code IN (") + names.join(u',') + u')', values)
                       .rowsAffected;
        // Runs for each code of the batch before the commit, whether or not its row was still
        // there.
        if (afterDelete)
            for (const qint64 code : batch)
                afterDelete(code);
    }
    unit.commit();
    // The rows were deleted by SQL and not through this table object, so it has to read them
    // again.
    codes.refresh();
    TtvnDBISAMTable::tellWritten(codes.tableName());
    return deleted;
}

// "AB, Long name" gives "AB" and "Long name". Blanks are trimmed before the cut to 10 and 80
// characters, so they do not use up the length; words after the second are ignored.
QList<ImportEntry> parseImportLines(const QStringList &lines)
{
    QList<ImportEntry> entries;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QString comma = QStringLiteral(",");
        entries.append({TovrinCommonShare::ExtractWordN(1, line, comma).trimmed().left(10),
                        TovrinCommonShare::ExtractWordN(2, line, comma).trimmed().left(80)});
    }
    return entries;
}

// The same condition as the add button in buttonStates; the two must be changed together.
bool mayAddBelow(int level, const NodeRights &rights)
{
    return level > 0 && rights.add;
}

// Fills the current record without posting it, so the caller must have it in insert or edit state
// and post it afterwards. An empty text leaves its field as it was.
void fillNewEntry(Engine::DataSet &row, qint64 code, qint64 parentCode, const QString &shortText,
                  const QString &longText)
{
    row.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
    row.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(parentCode);
    row.fieldByName(QStringLiteral("Protected"))->setAsString(Catalogue::Protection::UserEntry);
    // New entries of these two lists start with ParameterLogic1 switched on.
    if (parentCode == CourseSubjects || parentCode == LeaveTypes)
        row.fieldByName(QStringLiteral("ParameterLogic1"))->setAsBoolean(true);
    if (!shortText.isEmpty())
        row.fieldByName(QStringLiteral("DescriptionShort"))->setAsString(shortText);
    if (!longText.isEmpty())
        row.fieldByName(QStringLiteral("DescriptionLong"))->setAsString(longText);
}

// Whatever is not loaded keeps its default in the result, so callers must test the pointers.
// checkKey is also null when the component is not a Table.
Modules liveModules()
{
    Modules modules;
    if (DataModule *common = DataModule::named(QStringLiteral("TCommonTables"))) {
        modules.common = common->database();
        modules.commonSession = common->sessionName();
        if (Engine::DataSet *check = common->component(QStringLiteral("TcomCheckKey")))
            modules.checkKey = dynamic_cast<Engine::Table *>(check);
        modules.counters = common->component(QStringLiteral("TcomTableCode"));
    }
    if (DataModule *custom = DataModule::named(QStringLiteral("TCustomTables")))
        modules.custom = custom->database();
    return modules;
}

// Gives 0 without asking for a key when either table is missing, so the caller must test for 0
// before using it as a code.
qint64 drawEntryKey(const Modules &modules)
{
    if (!modules.checkKey || !modules.counters)
        return 0;
    return TovrinCommon::NextKey(*modules.checkKey, *modules.counters, EntryCounter, QStringLiteral("TableCode"),
                                 QStringLiteral("DBCommon"), modules.commonSession, CommonDataShare::NextKey, 1, false);
}

// Reopens the data sets whose tag is the list number and returns how many there were. Those in
// DBCommon come first; the others are tried only if none was found there.
int ReSelectQuery(int list)
{
    const auto reselect = [list](bool common) {
        int count = 0;
        for (DataModule *module : DataModule::modules())
            for (Engine::DataSet *dataSet : module->components()) {
                const bool inCommon =
                    module->databaseOf(dataSet).compare(QLatin1String("DBCommon"), Qt::CaseInsensitive) == 0;
                // Closed data sets are skipped, so this does not open one that was not in use.
                if (dataSet->tag() != list || inCommon != common || !dataSet->isActive())
                    continue;
                dataSet->close();
                dataSet->open();
                ++count;
            }
        return count;
    };
    const int common = reselect(true);
    return common > 0 ? common : reselect(false);
}

// Two lists have a cached copy to reload, each with its own loader; for other lists, or when the
// module or its data set is not there, nothing happens.
void TableCodeAfterChange(int list)
{
    const char *cache = list == CourseDurations ? "QCourseDur" : list == LeaveTypes ? "QAccrualType" : nullptr;
    if (!cache)
        return;
    DataModule *custom = DataModule::named(QStringLiteral("TCustomTables"));
    Engine::DataSet *dataSet = custom ? custom->component(QLatin1String(cache)) : nullptr;
    if (!dataSet)
        return;
    if (list == CourseDurations)
        CustomDataShare::LoadCodeTableFloat(*dataSet);
    else
        CustomDataShare::LoadCodeTable(*dataSet);
}

} // namespace CodeTables
