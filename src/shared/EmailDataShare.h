#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TtvnDBISAMTable;
namespace Engine {
class DataSet;
}

// The record-change triggers of the e-mail alerts, the same in the program and the shared
// library: the table class's e-mail hooks call them before a post, after it and before a delete;
// they match the change against the enabled alert definitions, kept in memory as trigger lists,
// and hand each definition that fires, with the record's key, to the queue callback (the program
// creates or refreshes the e-mail, the library queues an event for the program's merge pass).
namespace EmailDataShare {

// While set, every trigger routine returns at once (a new staff record is posted under it).
inline bool EmailTriggersSuspended = false;

// The definition code, the record's key, the table positioned on the record, and whether the
// e-mail may be made when none exists yet. Runs inside the post or delete that raised it.
using QueueCallback = std::function<void(qint64 definitionCode, qint64 recordKey, TtvnDBISAMTable &table, bool add)>;

struct ValueTrigger
{
    QString table;       // upper case, with ".DAT"
    QStringList columns; // the watched columns, upper case
    bool allColumns = false; // "*** ALL FIELDS": every column but the first
    QString keyColumn;
    qint64 code = 0;
    bool onModify = false;
    bool onNew = false;
    bool onDelete = false;
};

struct DateTrigger
{
    QString table;
    QString dateColumn;
    QString keyColumn;
    qint64 code = 0;
};

// The one trigger instance: the definition table, the callback and the trigger lists, keyed by
// the watched table's name so that a table nobody watches costs one hash look-up.
class TDummyEmailDBClass
{
public:
    void EmailTriggerInit(Engine::DataSet *definitions, QueueCallback callback);
    // Fills both lists from the enabled definitions; each is emptied even when none is left.
    void EmailTriggersLoad(Engine::DataSet &definitions);

    void EmailTriggerBeforePost(TtvnDBISAMTable &table);
    void EmailTriggerAfterPost(TtvnDBISAMTable &table);
    void EmailTriggerBeforeDelete(TtvnDBISAMTable &table);
    // Looks the definition up (a code no longer stored is ignored), reads the record's key from
    // its key column and calls the callback. A null or non-integer key throws.
    void EmailTriggerQueue(qint64 definitionCode, bool add, TtvnDBISAMTable &table);

    const QList<ValueTrigger> &valueTriggers(const QString &tableName) const;
    const QList<DateTrigger> &dateTriggers(const QString &tableName) const;
    bool isBound() const { return m_definitions != nullptr; }

private:
    void queueReporting(qint64 definitionCode, bool add, TtvnDBISAMTable &table, const char *step);

    Engine::DataSet *m_definitions = nullptr;
    QueueCallback m_callback;
    QHash<QString, QList<ValueTrigger>> m_value;
    QHash<QString, QList<DateTrigger>> m_date;
};

TDummyEmailDBClass &DummyEmailDB();

// The name the lists are keyed by: upper case, ".DAT" added when the name has no extension.
QString triggerTableName(const QString &tableName);

// Two values differ for the triggers: an empty value differs from any non-empty one.
bool valuesDiffer(const QVariant &before, const QVariant &after);

// The e-mail run log: what the engine did and what went wrong, for the run-log window. A line is
// also kept in memory (the last few hundred) and handed to the writer the program installs.
using RunLogWriter = std::function<void(const QString &line)>;
void setRunLogWriter(RunLogWriter writer);
void AddRunLogLine(const QString &line);
QStringList runLogLines();
void clearRunLog();

// A failure of the alerts that must not undo the user's post: shown once on the status line and
// written to the run log.
void reportAlertFailure(const QString &text);

} // namespace EmailDataShare
