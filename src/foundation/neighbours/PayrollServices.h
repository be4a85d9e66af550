#pragma once

#include <QString>

class MemIniFile;
class TtvnDBISAMTable;
namespace Engine {
class Field;
}

// What the foundation needs of the payroll link: its tracking hooks, the template import's
// running mark and its view of the options store. The payroll link installs its own; until
// then the least behaviour keeps the pending marks of staff rows.
class PayrollServices
{
public:
    virtual ~PayrollServices() = default;

    // Staff rows only: marks an insert, and an edit in which any field differs from its old value.
    virtual void PayrollTrackBeforePost(TtvnDBISAMTable &table);
    // Reads and clears the marks.
    virtual void PayrollTrackAfterPost(TtvnDBISAMTable &table);

    // TPaylinkTables.RenameCompanyCode: a registered company's code changes from the old to the
    // new value. An exception refuses the registration's post.
    virtual void RenameCompanyCode(const QString &oldCode, const QString &newCode);
    // TPaylinkTables.OpenPayrollConnections: reloads the company connections after a
    // registration was deleted.
    virtual void OpenPayrollConnections();
    // TCustomTables.PayrollChangeDo: a staff field that the payroll link follows has changed. It
    // changes no data and never throws; the least behaviour does nothing.
    virtual void PayrollChangeDo(Engine::Field &changed);

    // Set while the template import writes a template's datasets.
    bool TemplateImportRunning = false;
    // The payroll link's options store (AppIni): the program's OptionsIni. Setting it replaces
    // the store's content and reloads the list colours from it.
    MemIniFile &AppIni();
    void setAppIni(const MemIniFile &options);

    static PayrollServices &instance();
    static void install(PayrollServices *services); // not owned; nullptr restores the default
};
