// The merge pass: the library's queued record events become e-mails, then every automatic date
// alert is checked against the records of its table.

#include "email/TEmailTables.h"

#include "AlertDates.h"

#include "email/log/RunLog.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/SqlSchema.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "shared/OptionValues.h"

#include <QCoreApplication>
#include <QSet>

namespace {

const QString MergeRun = QStringLiteral("Create email records");
const QString DesignerActive = QStringLiteral("User is currently using ReportBuilder");
// Only enabled definitions that send by themselves and are triggered by a date take part in the
// date alerts.
const QString DateFilter = QStringLiteral("((EnableFlag = True) and (AutoSendFlag = True) and (Trigger = 'D'))");
const QString LineBreak = QStringLiteral("\r\n");
const char *const recipientFields[] = {"ToFld", "CCFld", "BCFld"};

Engine::Field &fieldOf(const Engine::DataSet &dataSet, const char *name)
{
    // The field is dereferenced at once, so the name has to be one the data set has.
    return *dataSet.fieldByName(QLatin1String(name));
}

QString text(const Engine::DataSet &dataSet, const char *name)
{
    return fieldOf(dataSet, name).asString().trimmed();
}

int ignoreAfter()
{
    return int(OptionValues::integer(QStringLiteral("emailIgnoreAfter")));
}

QString tableOf(const Engine::DataSet &definition)
{
    // Keeps what stands before the first dot: "Loans.Due" gives "Loans", and a name without a dot
    // stays whole.
    return text(definition, "UseTable").section(u'.', 0, 0);
}

// The stored columns of a table by upper-cased name; the names a definition gives are checked
// against them before they go into a statement.
class TableColumns
{
public:
    TableColumns(Engine::Database *database, const QString &table)
        : m_table(table)
    {
        Engine::Query probe;
        probe.setDatabase(database);
        probe.setReadOnly(true);
        // The condition is never true, so the query brings the column names without reading a
        // record.
        probe.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(Engine::quoteSqlName(table)));
        probe.open();
        for (const QString &name : probe.fieldNames())
            m_columns.insert(name.toUpper(), name);
    }

    // The quoted column; an unknown one is refused with the table's and the column's names.
    QString quoted(const QString &column) const
    {
        const auto found = m_columns.constFind(column.trimmed().toUpper());
        // The exception ends only the event or definition at hand, as both loops of the pass catch
        // it and put its text in the run's details.
        if (column.trimmed().isEmpty() || found == m_columns.constEnd())
            throw Engine::NotFound(QStringLiteral("The table %1 has no column \"%2\"").arg(m_table, column));
        return Engine::quoteSqlName(*found);
    }
    QString quotedTable() const { return Engine::quoteSqlName(m_table); }

private:
    QString m_table;
    QHash<QString, QString> m_columns;
};

// The statement's condition that keeps to the window's dates, by the parameters bindWindow sets.
QString dueCondition(const QString &dateColumn, const AlertDates::DateWindow &window)
{
    if (window.everyDate)
        return QString();
    if (window.monthDays.isEmpty())
        return QStringLiteral(" AND %1 >= :WindowFrom AND %1 < :WindowEnd").arg(dateColumn);
    QStringList ranges;
    // Each range gets parameters of its own by number, MonthDayFrom0 and MonthDayTo0 for the
    // first. The outer brackets keep the OR between two ranges from undoing the conditions in
    // front of it.
    for (qsizetype i = 0; i < window.monthDays.size(); ++i)
        ranges << QStringLiteral("(EXTRACT(MONTH FROM %1) * 100 + EXTRACT(DAY FROM %1) BETWEEN :MonthDayFrom%2 AND "
                                 ":MonthDayTo%2)")
                      .arg(dateColumn)
                      .arg(i);
    return QStringLiteral(" AND (%1)").arg(ranges.join(QStringLiteral(" OR ")));
}

void bindWindow(Engine::Query &query, const AlertDates::DateWindow &window)
{
    if (window.everyDate)
        return;
    if (window.monthDays.isEmpty()) {
        query.setParam(QStringLiteral("WindowFrom"), window.from);
        query.setParam(QStringLiteral("WindowEnd"), window.to.addDays(1)); // a time of day on the last day counts
        return;
    }
    for (qsizetype i = 0; i < window.monthDays.size(); ++i) {
        query.setParam(QStringLiteral("MonthDayFrom%1").arg(i), window.monthDays.at(i).first);
        query.setParam(QStringLiteral("MonthDayTo%1").arg(i), window.monthDays.at(i).second);
    }
}

} // namespace

// Runs one timed pass from its log row to its summary. While the application closes, or a merge or
// send pass is still at work, it returns before adding a row. Failures inside the pass end up in
// the run's details.
void TEmailTables::tmEmailProcessTimer()
{
    EmailServices &services = EmailServices::instance();
    if (QCoreApplication::closingDown() || m_mergeRunning || m_sendRunning)
        return;
    ScopedValue<bool> running(m_mergeRunning, true);
    RunLog &log = RunLog::instance();
    const int runId = log.AddEntry(MergeRun);
    // The row stays here, so the log shows why nothing was merged; a pass that finds the services
    // busy removes its row again.
    if (AppState::instance().reportDesignerActive) {
        log.SetSummary(runId, DesignerActive);
        return;
    }
    if (services.busy) {
        log.DeleteEntry(runId);
        return;
    }
    ScopedValue<bool> busy(services.busy, true);
    ScopedValue<bool> quiet(m_quietPass, true);
    ScopedValue<int> current(log.currentRun, runId);
    const PassTemplates templates(*this);
    // The counts and details are declared outside the try, so that the summary can still report
    // what was done before a failure.
    int created = 0;
    int skipped = 0;
    QString details;
    Engine::DataSet &definitions = dataSet(QStringLiteral("TcomEmailDefault"));
    try {
        for (const char *name : {"TcomEmail", "TcomEmailHistory", "TcomEmailDefault"})
            TovrinCommon::OpenOrRefresh(dataSet(QLatin1String(name)));
        // Each e-mail is its own unit, but the disk is synced once for the run: a run cut short
        // by the machine going down makes its e-mails again next time.
        m_emailDatabase->connectionObject()->deferSyncs([&] {
            created += mergeLibraryEvents(runId, details);
            // The counts go in by reference, so e-mails made before an exception are still in the
            // summary.
            mergeDateAlerts(runId, details, created, skipped);
        });
    } catch (const std::exception &error) {
        // An unattended session must not stop at a message box: the run ends and says why.
        details += QStringLiteral("The run stopped: ") + QString::fromUtf8(error.what()) + LineBreak;
    }
    // Also reached when the run failed or no date alert was found, so the recipient tables may
    // never have been opened by this pass.
    CloseRecipientTables();
    log.AddDetail(runId, details);
    log.SetSummary(runId, QStringLiteral("Created/Edited %1 records. Skipped %2 records.").arg(created).arg(skipped));
    try {
        // Takes back the filter that mergeDateAlerts set, as the definitions data set is shared
        // and others would see only the date alerts. The log is complete by now, so a failure in
        // this clean-up is dropped.
        definitions.setFiltered(false);
        definitions.setFilter(QString());
        dataSet(QStringLiteral("TcomEmail")).close();
        dataSet(QStringLiteral("TcomEmailHistory")).close();
    } catch (const std::exception &) {
    }
}

// Empties the queue of record events. Each event names a definition and a record key; the record
// is read afresh from the definition's table and handed to QueueRecordValues. The result counts
// the events for which that call returned true.
int TEmailTables::mergeLibraryEvents(int runId, QString &details)
{
    Q_UNUSED(runId)
    Engine::DataSet &events = dataSet(QStringLiteral("tblEmailProcess"));
    TovrinCommon::OpenOrRefresh(events);
    if (events.recordCount() > 0)
        details += QStringLiteral("Processing %1 records. Table: EmailProcess.").arg(events.recordCount()) + LineBreak;
    int created = 0;
    events.first();
    // There is no next() in this loop: it relies on deleteRecord to bring the following event
    // under the cursor.
    while (!events.eof()) {
        // Read before the try, so that the message in the catch can name the alert and the record.
        const qint64 group = fieldOf(events, "Group").asInteger();
        const qint64 key = fieldOf(events, "EmailKey").asInteger();
        const bool add = fieldOf(events, "Add").asBoolean();
        try {
            // An event whose definition cannot be found is removed without a message.
            if (locateDefinition(group)) {
                const Engine::DataSet &definition = dataSet(QStringLiteral("TcomEmailDefault"));
                // Table and column names cannot be bound as parameters, so they are checked
                // against the real columns and quoted; the key is bound.
                const TableColumns columns(m_emailDatabase, tableOf(definition));
                Engine::Query record;
                record.setDatabase(m_emailDatabase);
                record.setReadOnly(true);
                record.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = :Key")
                                  .arg(columns.quotedTable(), columns.quoted(text(definition, "UseField"))));
                record.setParam(QStringLiteral("Key"), key);
                record.open();
                // A record deleted since gives nothing to merge.
                if (!record.eof() && QueueRecordValues(group, key, RecordValues::of(record, tableOf(definition)), add))
                    ++created;
            }
        } catch (const std::exception &error) {
            // A failing event would end every run at the same row: reported and dropped.
            details += QStringLiteral("Alert %1, record %2 failed and was removed: %3")
                           .arg(group)
                           .arg(key)
                           .arg(QString::fromUtf8(error.what()))
                       + LineBreak;
        }
        // Stands outside the try on purpose: if the event cannot be deleted, the exception ends
        // the run, where swallowing it would bring the same event round again without end.
        events.deleteRecord();
    }
    return created;
}

// Narrows the definitions to the date alerts and works through them one at a time. The filter
// stays on when the method returns, and tmEmailProcessTimer removes it.
void TEmailTables::mergeDateAlerts(int runId, QString &details, int &created, int &skipped)
{
    Engine::DataSet &definitions = dataSet(QStringLiteral("TcomEmailDefault"));
    definitions.close();
    definitions.setFilter(DateFilter);
    definitions.setFiltered(true);
    definitions.open();
    // The codes are gathered first and each definition is located again by its code, so the loop
    // does not depend on where the work on one definition leaves the cursor. A code that can no
    // longer be found is passed over.
    QList<qint64> codes;
    for (definitions.first(); !definitions.eof(); definitions.next())
        codes << fieldOf(definitions, "Code").asInteger();
    if (codes.isEmpty())
        return;
    OpenRecipientTables();
    RunLog::instance().AddDetail(runId, QStringLiteral("scrolling through %1 email templates.").arg(codes.size()));
    for (qint64 code : codes) {
        if (!definitions.locate(QStringLiteral("Code"), code))
            continue;
        // Caught per definition, so an unknown trigger type or a missing column costs only that
        // alert and the others still run.
        try {
            mergeDateDefinition(details, created, skipped);
        } catch (const std::exception &error) {
            details += QStringLiteral("Alert %1 \"%2\" was skipped: %3")
                           .arg(code)
                           .arg(text(definitions, "Description"), QString::fromUtf8(error.what()))
                       + LineBreak;
        }
    }
}

// Handles the definition under the cursor in three steps: it reads the records whose date may be
// due, drops those that already have their e-mail if the alert does not recur, and gives the rest
// to ProcessDateRecord. A separate count supplies the number of rows for the log and the skipped
// total.
bool TEmailTables::mergeDateDefinition(QString &details, int &created, int &skipped)
{
    const Engine::DataSet &definition = dataSet(QStringLiteral("TcomEmailDefault"));
    const qint64 code = fieldOf(definition, "Code").asInteger();
    const QString table = tableOf(definition);
    const QString keyColumn = text(definition, "UseField");
    const QString dateColumn = text(definition, "TriggerBase");
    const bool recurring = fieldOf(definition, "RecurFlag").asBoolean();
    const QString triggerType = text(definition, "TriggerType");
    const int units = int(fieldOf(definition, "TriggerNbr").asInteger());
    // The result is thrown away; the call is there for its exception, before any query is run.
    AlertDates::alertDate(QDateTime(Clock::today(), QTime(0, 0)), triggerType, units); // an unknown type fails here

    const TableColumns columns(m_emailDatabase, table);
    QStringList selected{columns.quoted(dateColumn), columns.quoted(keyColumn)};
    // The list starts with a comma, which SkipEmptyParts absorbs. Comparing the quoted names keeps
    // a column from being selected twice when the definition spells it in different ways.
    for (const QString &column : CollectRecipientFields().split(u',', Qt::SkipEmptyParts))
        if (!selected.contains(columns.quoted(column)))
            selected << columns.quoted(column);
    // Only the rows whose date can be due are read; the others are counted as skipped unread.
    const QString dated = columns.quoted(dateColumn) + QStringLiteral(" IS NOT NULL");
    const AlertDates::DateWindow window =
        AlertDates::candidateDates(recurring, units, triggerType, Clock::today(), ignoreAfter());
    Engine::Query candidates;
    candidates.setDatabase(m_emailDatabase);
    candidates.setReadOnly(true);
    candidates.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                          .arg(selected.join(QStringLiteral(", ")), columns.quotedTable(), dated,
                               dueCondition(columns.quoted(dateColumn), window)));
    bindWindow(candidates, window);
    candidates.open();

    // A non-recurring alert is made once per record.
    QSet<qint64> done;
    // A recurring alert leaves the set empty, because its existing e-mail is edited again each
    // time it falls due.
    if (!recurring) {
        Engine::Query made;
        made.setDatabase(m_emailDatabase);
        made.setReadOnly(true);
        made.setSql(QStringLiteral("SELECT \"EmailKey\" FROM \"Email\" WHERE \"Group\" = :Code"));
        made.setParam(QStringLiteral("Code"), code);
        made.open();
        for (made.first(); !made.eof(); made.next())
            done.insert(made.fieldByName(QStringLiteral("EmailKey"))->asInteger());
    }
    // The rows are copied out before the first e-mail is written, so the reading of the candidates
    // is over when the writing begins.
    QList<RecordValues> records;
    for (candidates.first(); !candidates.eof(); candidates.next()) {
        RecordValues record = RecordValues::of(candidates, table);
        if (!done.contains(record.integer(keyColumn)))
            records << record;
    }
    // The rows selected as a whole: those with a date, less the records that have their e-mail.
    Engine::Query counted;
    counted.setDatabase(m_emailDatabase);
    counted.setReadOnly(true);
    // Has to leave out the same records as the set above, or the skipped total would be off. The
    // IS NOT NULL inside matters: NOT IN against a list that holds a NULL is never true, and the
    // count would drop to 0.
    counted.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(columns.quotedTable(), dated)
                   + (recurring ? QString()
                                : QStringLiteral(" AND %1 NOT IN (SELECT \"EmailKey\" FROM \"Email\" WHERE \"Group\" = "
                                                 ":Code AND \"EmailKey\" IS NOT NULL)")
                                      .arg(columns.quoted(keyColumn))));
    if (!recurring)
        counted.setParam(QStringLiteral("Code"), code);
    counted.open();
    const int selectedRows = int(counted.field(0)->asInteger());
    details += QStringLiteral("Processing %1 records. Table: %2, Trigger Field: %3.").arg(selectedRows).arg(table, dateColumn)
               + LineBreak;
    for (const RecordValues &record : records) {
        if (ProcessDateRecord(recurring, units, record, keyColumn, dateColumn, triggerType))
            ++created;
        else
            ++skipped;
    }
    // Adds the rows that the date window kept from being read. With 500 rows counted, 12 in the
    // list and 3 of them made, 9 were skipped in the loop and 488 are added here, 497 in all.
    skipped += selectedRows - int(records.size());
    return true;
}

// Gathers the columns named in the To, CC and BCC lines, so that one query can fetch them along
// with the date. The result is either empty or begins with a comma, such as ",Email,Email2".
QString TEmailTables::CollectRecipientFields() const
{
    const Engine::DataSet &definition = const_cast<TEmailTables *>(this)->dataSet(QStringLiteral("TcomEmailDefault"));
    QStringList names;
    for (const char *field : recipientFields) {
        for (const QString &line : fieldOf(definition, field).asString().split(u'\n')) {
            // The column is the second part between "^" signs; a line without one gives nothing.
            // Trimming also removes the carriage return that splitting at the line feed leaves
            // behind.
            const QString name = line.section(u'^', 1, 1).trimmed();
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
    }
    return names.isEmpty() ? QString() : u',' + names.join(u',');
}

// Sets the day and time an e-mail is queued for: now for anything but an automatic date alert,
// else the alert's date with the definition's time.
void TEmailTables::CalcQueueDateTime(const RecordValues &record, const Engine::DataSet &definition, QTime &queueTime,
                                     QDate &queueDate) const
{
    const QDateTime now = Clock::now();
    if (!IsAutoDateAlert(definition)) {
        queueDate = now.date();
        queueTime = now.time();
        return;
    }
    const QVariant value = record.value(text(definition, "TriggerBase"));
    const QDateTime base = value.metaType().id() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                    : value.toDateTime();
    // Without a usable date the day is today and queueTime keeps what the caller put in, so the
    // caller must set it beforehand.
    if (value.isNull() || !base.isValid()) {
        queueDate = now.date();
        return;
    }
    QDate date = AlertDates::alertDate(base, text(definition, "TriggerType"),
                                       int(fieldOf(definition, "TriggerNbr").asInteger()))
                     .date();
    // Uses the same anniversary as isDue, so an alert made up for late is queued under the day it
    // was due and not under today.
    if (fieldOf(definition, "RecurFlag").asBoolean())
        date = AlertDates::recurringDate(date, now.date(), ignoreAfter());
    queueDate = date;
    queueTime = fieldOf(definition, "TriggerTime").value().toTime();
    // A definition without a valid time is queued for the start of the day.
    if (!queueTime.isValid())
        queueTime = QTime(0, 0);
}

// Makes or renews the e-mail for one record of the current definition. False means the record is
// not due; true covers every due record, including one whose e-mail is marked to be ignored or
// whose content does not merge.
bool TEmailTables::ProcessDateRecord(bool recurring, int units, const RecordValues &record, const QString &keyColumn,
                                     const QString &dateColumn, const QString &triggerType)
{
    if (!AlertDates::isDue(recurring, units, record.value(dateColumn), triggerType, Clock::today(), ignoreAfter()))
        return false;
    const qint64 key = record.integer(keyColumn);
    const Engine::DataSet &definition = dataSet(QStringLiteral("TcomEmailDefault"));
    const qint64 code = fieldOf(definition, "Code").asInteger();
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    Engine::DataSet &history = dataSet(QStringLiteral("TcomEmailHistory"));
    // The e-mail and its history entries belong together, so commit is called only after both are
    // written; the early returns leave without it.
    Engine::TransactionScope unit(m_emailDatabase, {&email, &history});
    // The e-mail's unique key: one e-mail per definition and record.
    if (recurring && email.locate(QStringLiteral("Group;EmailKey"), {code, key}))
        email.edit();
    else
        AppendEmailRow();
    // Checked before any field is written, so an e-mail marked to be ignored keeps its old content
    // and queue date.
    if (fieldOf(email, "IgnoreFlag").asBoolean()) {
        email.cancel();
        return true;
    }
    fieldOf(email, "EmailGroup").setValue(fieldOf(definition, "EmailGroup").value());
    fieldOf(email, "Group").setAsInteger(code);
    fieldOf(email, "EmailKey").setAsInteger(key);
    fieldOf(email, "Description").setValue(fieldOf(definition, "Description").value());
    fieldOf(email, "MergeChosen").setValue(fieldOf(definition, "DefaultMerge").value());
    fieldOf(email, "QueueFlag").setAsBoolean(fieldOf(definition, "AutoSendFlag").asBoolean());
    // Filled in first because CalcQueueDateTime may leave the time as it finds it.
    QTime queueTime = Clock::now().time();
    QDate queueDate;
    CalcQueueDateTime(record, definition, queueTime, queueDate);
    fieldOf(email, "QueueDate").setAsDate(queueDate);
    fieldOf(email, "QueueTime").setValue(queueTime);
    // The call below takes no record key, so the merge has to be pointed at this record first; a
    // key left from the previous record would belong to someone else's e-mail.
    merge.keyField = keyColumn;
    merge.keyValue = key;
    if (!MergeEmailContent(fieldOf(definition, "ParentCode").asInteger(), fieldOf(email, "MergeChosen").asString(), true,
                           true, fieldOf(email, "Content"))) {
        email.cancel();
        return true;
    }
    email.post();
    // Comes after the post, with the same queue day and time as the e-mail, and before the commit,
    // so that both are kept or neither.
    writeNewEntries(definition, record, queueTime, queueDate);
    unit.commit();
    return true;
}
