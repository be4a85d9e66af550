/*
 * Decides, around the posts and deletes of a table, which e-mail alert definitions fire, and hands
 * them to a callback. EmailTriggersLoad turns the enabled definition rows into two in-memory lists
 * keyed by table name. The before-post step compares old and new field values and leaves marks on
 * the table object; the after-post step takes those marks, clears them and queues the matching
 * codes, so the two work as a pair on the same object. EmailTriggerInit must have supplied the
 * definition table and the callback before anything is delivered. Failures caught in these steps
 * go to a run log shared by the whole process.
 */
#include "EmailDataShare.h"

#include "TtvnDBISAMTable.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "platform/UiServices.h"

#include <QtGlobal>

namespace EmailDataShare {

namespace {

// Compared with text that upperText has already upper-cased, so this constant has to stay in upper
// case.
const QString AllFields = QStringLiteral("*** ALL FIELDS");
constexpr int RunLogLinesKept = 500;

const QString valueFilter = QStringLiteral("((EnableFlag = True) and (Trigger = 'V'))");
// Date alerts must also have AutoSendFlag set; value alerts are loaded without looking at it.
const QString dateFilter = QStringLiteral("((EnableFlag = True) and (AutoSendFlag = True) and (Trigger = 'D'))");

struct RunLog
{
    QStringList lines;
    RunLogWriter writer;
};

// The log is created on first use, so a line may be added at any time without depending on the
// order in which globals are set up.
RunLog &runLog()
{
    static RunLog log;
    return log;
}

// Puts a dataset's filter back however the load ends.
class FilterGuard
{
public:
    explicit FilterGuard(Engine::DataSet &dataSet)
        : m_dataSet(dataSet)
        , m_filter(dataSet.filter())
        , m_filtered(dataSet.isFiltered())
    {
    }
    // The text is put back while filtering is off, and filtering comes on again only if it was on
    // before. Exceptions stop here because one leaving a destructor would end the program.
    ~FilterGuard()
    {
        try {
            m_dataSet.setFiltered(false);
            m_dataSet.setFilter(m_filter);
            m_dataSet.setFiltered(m_filtered);
        } catch (...) {
        }
    }

private:
    // Held by reference, so the data set must outlive the guard.
    Engine::DataSet &m_dataSet;
    QString m_filter;
    bool m_filtered;
};

QString upperText(const Engine::DataSet &row, const char *column)
{
    return row.fieldByName(QLatin1String(column))->asString().trimmed().toUpper();
}

bool flag(const Engine::DataSet &row, const char *column)
{
    return row.fieldByName(QLatin1String(column))->asBoolean();
}

// Builds the in-memory form of one definition row. UseTable is not passed through
// triggerTableName, so the row must hold the name with its extension for a look-up to find it.
// "Surname,,Code" gives the columns SURNAME and CODE, the empty part being dropped.
ValueTrigger valueTriggerOf(const Engine::DataSet &row)
{
    ValueTrigger trigger;
    trigger.table = upperText(row, "UseTable");
    const QString columns = upperText(row, "ChangeFields");
    trigger.allColumns = columns == AllFields;
    if (!trigger.allColumns)
        for (const QString &column : columns.split(u',', Qt::SkipEmptyParts))
            trigger.columns << column.trimmed();
    trigger.keyColumn = upperText(row, "UseField");
    trigger.code = row.fieldByName(QStringLiteral("Code"))->asInteger();
    trigger.onModify = flag(row, "recModify");
    trigger.onNew = flag(row, "recNew");
    trigger.onDelete = flag(row, "recDelete");
    return trigger;
}

DateTrigger dateTriggerOf(const Engine::DataSet &row)
{
    // Filled by position in the order DateTrigger declares its members: table, date column, key
    // column, code. The first three are all strings, so a swapped pair would still compile.
    return {upperText(row, "UseTable"), upperText(row, "TriggerBase"), upperText(row, "UseField"),
            row.fieldByName(QStringLiteral("Code"))->asInteger()};
}

// Reads the rows that pass the filter and groups them by table, keeping their order within each
// table. The old list is emptied only once the new filter is in place, so a filter that throws
// leaves it as it was. The data set's cursor is moved and FilterGuard does not bring it back.
template<typename Trigger, typename Make>
void fillList(Engine::DataSet &definitions, const QString &filter, QHash<QString, QList<Trigger>> &list, Make make)
{
    definitions.setFiltered(false);
    definitions.setFilter(filter);
    definitions.setFiltered(true);
    list.clear();
    for (definitions.first(); !definitions.eof(); definitions.next()) {
        Trigger trigger = make(definitions);
        list[trigger.table].append(trigger);
    }
}

bool columnChanged(const Engine::Field &field)
{
    return valuesDiffer(field.oldValue(), field.value());
}

bool watchedColumnsChanged(const TtvnDBISAMTable &table, const ValueTrigger &trigger)
{
    if (trigger.allColumns) {
        // Starts at 1 because "all fields" leaves out the first column. Fields of a kind other
        // than Data are passed over, so a changed calculated value raises no alert.
        for (int i = 1; i < table.fieldCount(); ++i) {
            const Engine::Field *field = table.field(i);
            if (field->fieldKind() == Engine::FieldKind::Data && columnChanged(*field))
                return true;
        }
        return false;
    }
    for (const QString &column : trigger.columns)
        if (columnChanged(*table.fieldByName(column)))
            return true;
    return false;
}

} // namespace

// Both "staff" and "Staff.dat" become "STAFF.DAT"; a name that already contains a dot keeps its
// own extension.
QString triggerTableName(const QString &tableName)
{
    QString name = tableName.trimmed().toUpper();
    if (!name.contains(u'.'))
        name += QStringLiteral(".DAT");
    return name;
}

bool valuesDiffer(const QVariant &before, const QVariant &after)
{
    // Null is settled before the values are compared, so null against 0 counts as a change, while
    // null against null does not.
    if (before.isNull() || after.isNull())
        return before.isNull() != after.isNull();
    return before != after;
}

TDummyEmailDBClass &DummyEmailDB()
{
    static TDummyEmailDBClass instance;
    return instance;
}

// Keeps a plain pointer without owning it: the data set has to stay alive while it is bound here.
// The trigger lists are not filled by this call.
void TDummyEmailDBClass::EmailTriggerInit(Engine::DataSet *definitions, QueueCallback callback)
{
    m_definitions = definitions;
    m_callback = std::move(callback);
}

void TDummyEmailDBClass::EmailTriggersLoad(Engine::DataSet &definitions)
{
    FilterGuard restore(definitions);
    fillList(definitions, valueFilter, m_value, valueTriggerOf);
    fillList(definitions, dateFilter, m_date, dateTriggerOf);
}

const QList<ValueTrigger> &TDummyEmailDBClass::valueTriggers(const QString &tableName) const
{
    // A shared empty list lets the method return a reference even for a table nobody watches. A
    // reference to a real list lasts only until EmailTriggersLoad clears the lists again.
    static const QList<ValueTrigger> none;
    const auto found = m_value.constFind(triggerTableName(tableName));
    return found == m_value.cend() ? none : *found;
}

const QList<DateTrigger> &TDummyEmailDBClass::dateTriggers(const QString &tableName) const
{
    static const QList<DateTrigger> none;
    const auto found = m_date.constFind(triggerTableName(tableName));
    return found == m_date.cend() ? none : *found;
}

// Sets the insert mark for a new record (an insert, or the one post after it) and the change mark
// for a change of a watched column or of a date alert's date column. Nothing is cleared here.
void TDummyEmailDBClass::EmailTriggerBeforePost(TtvnDBISAMTable &table)
{
    if (EmailTriggersSuspended || (m_value.isEmpty() && m_date.isEmpty()))
        return;
    const QString name = triggerTableName(table.tableName());
    const auto values = m_value.constFind(name);
    const auto dates = m_date.constFind(name);
    if (values == m_value.cend() && dates == m_date.cend())
        return;
    const bool inserting = table.state() == Engine::DataSetState::Insert;
    const bool editing = table.state() == Engine::DataSetState::Edit;
    // Starts this post with a fresh record of its own, so date codes noted for an earlier post
    // cannot be queued now.
    table.EmailPost = {inserting, {}};
    try {
        if (values != m_value.cend())
            for (const ValueTrigger &trigger : *values) {
                const Engine::Field *key = table.fieldByName(trigger.keyColumn);
                // The post after an insert still counts as part of the new record. If the insert
                // stored key 57, the next post of record 57 sets the insert mark although the
                // table is in edit state; the after-post step then resets NewEntryKey to -1, and a
                // third post is an ordinary change. The null test comes first so that an empty key
                // is never converted.
                const bool followsInsert = table.NewEntryKey >= 0 && !key->isNull() && key->asInteger() == table.NewEntryKey;
                if (followsInsert || (inserting && trigger.onNew))
                    table.InsertedFlags.EmailPending = true;
                else if (editing && trigger.onModify && watchedColumnsChanged(table, trigger))
                    table.ChangedFlags.EmailPending = true;
            }
        // Date alerts react to edits only; a date entered while inserting does not raise one.
        if (editing && dates != m_date.cend())
            for (const DateTrigger &trigger : *dates)
                if (columnChanged(*table.fieldByName(trigger.dateColumn))) {
                    // The code is noted so that the after-post step queues just the date alerts
                    // whose own column moved.
                    table.EmailPost.changedDates << trigger.code;
                    table.ChangedFlags.EmailPending = true;
                }
    } catch (const std::exception &error) {
        reportAlertFailure(QStringLiteral("E-mail alerts of %1: %2")
                               .arg(table.tableName(), QString::fromUtf8(error.what())));
    }
}

// Queues what the marks call for, keeps the key of an inserted record for its next post, and
// clears both marks whatever happens.
void TDummyEmailDBClass::EmailTriggerAfterPost(TtvnDBISAMTable &table)
{
    if (EmailTriggersSuspended)
        return;
    // The marks are copied and cleared before anything is queued, because the callback runs inside
    // this post and receives the same table: a post it makes there must not meet the old marks.
    const bool inserted = table.InsertedFlags.EmailPending;
    const bool changed = table.ChangedFlags.EmailPending;
    const TtvnDBISAMTable::EmailPostState post = table.EmailPost;
    table.InsertedFlags.EmailPending = false;
    table.ChangedFlags.EmailPending = false;
    table.EmailPost = {};
    if (!inserted && !changed)
        return;
    if (inserted && !post.inserting)
        table.NewEntryKey = -1; // the one post after the insert is done
    const QString name = triggerTableName(table.tableName());
    // value() returns a list of its own, so the loop stays valid even if a callback reloads the
    // triggers.
    for (const ValueTrigger &trigger : m_value.value(name)) {
        if (inserted && post.inserting) {
            try {
                // Read after the post and remembered for the followsInsert test of the next one.
                // If reading fails, -1 means that no later post is taken for a follow-up.
                table.NewEntryKey = table.fieldByName(trigger.keyColumn)->asInteger();
            } catch (const std::exception &) {
                table.NewEntryKey = -1;
            }
        }
        if ((inserted && trigger.onNew) || (changed && trigger.onModify))
            queueReporting(trigger.code, true, table, "AfterPost");
    }
    // Date alerts pass false for add, so the callback may not make an e-mail that does not exist
    // yet; value alerts pass true.
    if (changed)
        for (const DateTrigger &trigger : m_date.value(name))
            if (post.changedDates.contains(trigger.code))
                queueReporting(trigger.code, false, table, "AfterPost");
}

// Queues before the delete because EmailTriggerQueue still has to read the key from the record.
void TDummyEmailDBClass::EmailTriggerBeforeDelete(TtvnDBISAMTable &table)
{
    if (EmailTriggersSuspended)
        return;
    const auto values = m_value.constFind(triggerTableName(table.tableName()));
    if (values == m_value.cend())
        return;
    for (const ValueTrigger &trigger : *values)
        if (trigger.onDelete)
            queueReporting(trigger.code, true, table, "BeforeDelete");
}

void TDummyEmailDBClass::EmailTriggerQueue(qint64 definitionCode, bool add, TtvnDBISAMTable &table)
{
    // Without a bound table and callback, or with the definition table closed, the alert is
    // dropped silently rather than reported as a failure.
    if (!m_definitions || !m_callback || !m_definitions->isActive())
        return;
    // Moves the cursor of the definition table to the row; the key column is then read from that
    // row, not from the trigger lists.
    if (!m_definitions->locate(QStringLiteral("Code"), definitionCode))
        return;
    const QString keyColumn = m_definitions->fieldByName(QStringLiteral("UseField"))->asString().trimmed();
    const Engine::Field *key = table.fieldByName(keyColumn);
    if (key->isNull())
        throw Engine::ConversionError(
            QStringLiteral("The record has no key in %1.%2").arg(table.tableName(), keyColumn));
    m_callback(definitionCode, key->asInteger(), table, add);
}

// A failing alert is reported and leaves the user's post or delete standing.
void TDummyEmailDBClass::queueReporting(qint64 definitionCode, bool add, TtvnDBISAMTable &table, const char *step)
{
    try {
        EmailTriggerQueue(definitionCode, add, table);
    } catch (const std::exception &error) {
        // The three texts go in with a single arg call, so a percent sign and digit inside a table
        // name or error message are not taken for a placeholder.
        reportAlertFailure(QStringLiteral("E-mail alert %1 (%2, %3): %4")
                               .arg(definitionCode)
                               .arg(table.tableName(), QLatin1String(step), QString::fromUtf8(error.what())));
    }
}

void setRunLogWriter(RunLogWriter writer)
{
    runLog().writer = std::move(writer);
}

void AddRunLogLine(const QString &line)
{
    RunLog &log = runLog();
    // The line is stored before the writer runs, so it stays in memory even if the writer throws.
    // Adding a 501st line drops the oldest. A writer must not call AddRunLogLine itself, or it
    // would recurse.
    log.lines << line;
    if (log.lines.size() > RunLogLinesKept)
        log.lines.removeFirst();
    if (log.writer)
        log.writer(line);
}

QStringList runLogLines()
{
    return runLog().lines;
}

void clearRunLog()
{
    runLog().lines.clear();
}

void reportAlertFailure(const QString &text)
{
    UiServices::instance().setStatusText(text);
    AddRunLogLine(text);
}

} // namespace EmailDataShare
