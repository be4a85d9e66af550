#pragma once

#include "data/edits/PendingPosts.h"

#include <QDate>
#include <QString>

#include <functional>

namespace Engine {
class DataSet;
}

namespace CustomData {

// The routines of other rules that the synchronisation calls; an empty one does nothing.
struct SyncRoutines
{
    // TCommonTables.TransactionProcess; without it every step counts as posted.
    std::function<DataRules::PostOutcome(const QString &step)> TransactionProcess;
    std::function<void(qint64 staffCode, const QString &reason, const QDate &oldDate, const QDate &newDate, int mode)>
        HRTerminateProcess;
    std::function<void(Engine::DataSet &emergency, qint64 staffCode, qint64 type)> SynchronizeEmergency;
    std::function<void(Engine::DataSet &consideration, qint64 staffCode, qint64 type)> ConsiderChangeRec;
    std::function<void(int which)> SynchronizeAddressPhone;
    std::function<void()> SynchronizeIntegration;
    std::function<void()> ShowIncidentRegisterWarning;
    std::function<void()> LocationAddressPhoneUpdateCheck;
    std::function<void()> ClearNewEmployeeValues; // the new-employee codes of the posting rules
    Engine::DataSet *registration = nullptr;      // the security module's registration cursor
};

// What the synchronisation remembers between main records (members of the module).
struct SyncState
{
    qint64 lastStaff = 0;
    QDate lastTerminateDate; // invalid: the employee had none
    bool areaContactsSyncing = false;
};

// Keeps the detail tables, counters and derived controls of the record windows in step with the
// main record and the active detail entry. Components are found by name (both custom modules);
// the record window is RecordWindowServices. Every handler and step reports its own failures.
class Synchronizer
{
public:
    Synchronizer(DataRules::DataSetFinder find, SyncRoutines routines, SyncState &state);

    // BeforeScroll of the main tables: ends the pending edits of the record being left. When they
    // could not all be posted the move is stopped (the silent abort).
    void AllBeforeScroll(Engine::DataSet &dataSet);
    void AllAfterScroll(Engine::DataSet *dataSet);
    void AllSubAfterScroll(Engine::DataSet &dataSet);
    void SubScrollDataSets();
    void SynchronizeTables();
    void SynchronizeAreaContact(int which);
    static bool AllowNavigation() { return true; }

    // The per-kind steps, also called on their own by the record windows.
    void SynchronizeContact();
    void SynchronizeBiog();
    void SynchronizeKnowledge();
    void SynchronizeIssue();
    void SynchronizeMonetary();
    void SynchronizeHazard();
    void SynchronizeIncident();
    void SynchronizeEquipment();
    void SynchronizeCommittee();
    void SynchronizeArea();
    void SynchronizeLocation();
    void SynchronizePosition();
    void SynchronizeStaffPosition();
    void SynchronizeMedical();
    void SynchronizeLeaveAccrual();
    void SynchronizeLeave();

    // The detail table of a kind's page (tab 0: a kind whose every page shows one table), or
    // an empty name.
    static QString detailTableOf(int kind, int tab);
    // The main table of a record kind, or an empty name.
    static QString mainTableOf(int kind);

private:
    Engine::DataSet *find(const QString &name) const;
    Engine::DataSet &need(const QString &name) const;
    // Runs a step under its own report tag.
    void step(const char *name, const std::function<void()> &body);
    // A step's tab filters and detail filters from its declaration.
    void runDeclared(const char *stepName);
    qint64 mainCode() const;
    void colourLinkedEntries(int kind, Engine::DataSet &entry);

    DataRules::DataSetFinder m_find;
    SyncRoutines m_routines;
    SyncState &m_state;
};

} // namespace CustomData
