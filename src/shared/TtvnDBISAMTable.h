#pragma once

#include "engine/Table.h"

#include <functional>

// Pending marks of one post, set by a before-post hook and read and cleared by the matching
// after-post hook.
struct TEntryFlags
{
    bool EmailPending = false;
    bool AuditPending = false;
};

// The table class of the data modules: a table with hook points through which the e-mail
// alerts and the payroll tracking watch every post and delete, and through which new records
// get their creation stamp, without touching the table's own events. In every dispatcher the
// order is: e-mail hook, tracking hook, the table's own event. A hook's exception propagates
// like one of the table's own events (a failing before-post hook aborts the post).
class TtvnDBISAMTable : public Engine::Table
{
public:
    using NotifyEvent = std::function<void(TtvnDBISAMTable &)>;

    TtvnDBISAMTable();
    ~TtvnDBISAMTable() override;

    bool Email = true;  // switch of the e-mail hooks
    bool Audit = false; // switch of the tracking hooks

    // The switches as the data modules declare them: the tracking hooks watch only the staff
    // table and the leave-export work table, the e-mail hooks every table but those of the
    // security database (by the catalogue's home database, else the table's own).
    static bool auditByDefault(const QString &tableName);
    static bool emailByDefault(const QString &tableName, const QString &databaseName);
    // Sets both switches from the table's name and database name.
    void applyDefaultSwitches();
    TEntryFlags InsertedFlags;
    TEntryFlags ChangedFlags;
    // Key of the entry the e-mail triggers last inserted: its next post still counts as new (the
    // alert is refreshed with the filled-in record), and that post clears it.
    qint64 NewEntryKey = -1;
    // What the e-mail before-post step leaves for the after-post step: whether the post is an
    // insert, and the date alerts whose date column the post changes.
    struct EmailPostState
    {
        bool inserting = false;
        QList<qint64> changedDates;
    } EmailPost;

    NotifyEvent EmailBeforePost;
    NotifyEvent EmailAfterPost;
    NotifyEvent EmailBeforeDelete;
    NotifyEvent EmailAfterDelete;
    NotifyEvent AuditBeforePost;
    NotifyEvent AuditAfterPost;
    NotifyEvent NewRecordHook; // runs whatever the switches say

    // Told, with the table's name, after any table-class cursor of the program posted or
    // deleted a row: what caches rows of a table forgets them. For the program's lifetime.
    using WriteObserver = std::function<void(const QString &tableName)>;
    static void addWriteObserver(WriteObserver observer);
    // Tells them of rows written past the table class (a pass that writes a set of rows at once).
    static void tellWritten(const QString &tableName);

    // Counts the calls of edit(): the lock-error handling tells a retry within one edit from a
    // new edit by it.
    quint64 editOperation() const { return m_editOperation; }

protected:
    void doBeforeEdit() override;
    void doAfterDelete() override;
    void doAfterPost() override;
    void doBeforeDelete() override;
    void doBeforePost() override;
    void doOnNewRecord() override;

private:
    quint64 m_editOperation = 0;
    void runEmailHook(const NotifyEvent &hook);
    void runAuditHook(const NotifyEvent &hook);
    void tellWriteObservers();
};
