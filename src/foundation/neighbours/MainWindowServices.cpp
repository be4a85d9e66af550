/*
 * Connects the main window's shared services to routines that other subsystems install.
 * Function-local statics hold the program values and the routine tables, handed out by reference
 * so that callers can fill them in. The wrappers check whether a routine is installed before
 * calling it and otherwise do nothing or return 0 or false. AssignTableHooks separately ties data
 * tables to the e-mail and payroll services.
 */
#include "MainWindowServices.h"

#include "EmailServices.h"
#include "PayrollServices.h"

#include "foundation/ErrorReport.h"
#include "shared/TtvnDBISAMTable.h"

namespace MainWindowServices {

namespace {

void assignEmailHooks(TtvnDBISAMTable &table)
{
    // The service instance is looked up when the hook fires, not when it is assigned.
    table.EmailBeforePost = [](TtvnDBISAMTable &t) { EmailServices::instance().ProcessEmailBeforePost(t); };
    table.EmailAfterPost = [](TtvnDBISAMTable &t) { EmailServices::instance().ProcessEmailAfterPost(t); };
    table.EmailBeforeDelete = [](TtvnDBISAMTable &t) { EmailServices::instance().ProcessEmailBeforeDelete(t); };
}

void assignTrackingHooks(TtvnDBISAMTable &table)
{
    table.AuditBeforePost = [](TtvnDBISAMTable &t) { PayrollServices::instance().PayrollTrackBeforePost(t); };
    table.AuditAfterPost = [](TtvnDBISAMTable &t) { PayrollServices::instance().PayrollTrackAfterPost(t); };
}

} // namespace

void AssignTableHooks(const QList<TtvnDBISAMTable *> &tables, TtvnDBISAMTable *staffTable, bool emailAlertsActive,
                      int emailMode, bool payrollLinkLoaded)
{
    // Both conditions must hold: with alerts active but the mode at ManualEmailMode, no e-mail
    // hooks are set. A false flag leaves a table's hooks as they are.
    const bool emailHooks = emailAlertsActive && emailMode != ManualEmailMode;
    for (TtvnDBISAMTable *table : tables) {
        if (emailHooks)
            assignEmailHooks(*table);
        if (payrollLinkLoaded)
            assignTrackingHooks(*table);
    }
    // The staff table is tracked even when the payroll link is not loaded, and it gets no e-mail
    // hooks unless it is also in the list.
    if (staffTable)
        assignTrackingHooks(*staffTable);
}

void ReDisplayErrorMsg()
{
    TovrinCommon::CallErrorLast();
}

void AppEvents1Exception(const QString &message)
{
    TovrinCommon::CallError(QString(), message);
}

Values &values()
{
    static Values programValues;
    return programValues;
}

void CustomCommonSettings()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.CustomCommonSettings"),
                          [] { values().NewContactType = QStringLiteral("HROther"); });
}

WindowHooks &windowHooks()
{
    static WindowHooks hooks;
    return hooks;
}

RecordRoutines &recordRoutines()
{
    static RecordRoutines routines;
    return routines;
}

qint64 NewSubRecord(int kind, Engine::DataSet *child, bool postNow, qint64 parentCode, int tab)
{
    const auto &routine = recordRoutines().NewSubRecord;
    // With no routine installed the result is 0, so callers must not take 0 for a new record's
    // key.
    return routine ? routine(kind, child, postNow, parentCode, tab) : 0;
}

void ShowChecklist(int formCode, int tabCode, qint64 key)
{
    if (const auto &routine = recordRoutines().ShowChecklist)
        routine(formCode, tabCode, key);
}

RecordKindServices &recordKindServices()
{
    static RecordKindServices services;
    return services;
}

void LocationPositionSync(int which)
{
    if (const auto &sync = recordKindServices().LocationPositionSync)
        sync(which);
}

bool FormVisible(int kind)
{
    const auto &visible = recordKindServices().FormVisible;
    // The emptiness test comes first because calling an empty std::function throws; an uninstalled
    // check therefore reads as not visible.
    return visible && visible(kind);
}

bool TabVisible(int kind, int tab)
{
    const auto &visible = recordKindServices().TabVisible;
    return visible && visible(kind, tab);
}

bool SecurityButtonVisible()
{
    const auto &visible = recordKindServices().SecurityButtonVisible;
    return visible && visible();
}

} // namespace MainWindowServices
