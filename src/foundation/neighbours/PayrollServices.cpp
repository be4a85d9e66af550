/*
 * Supplies the payroll behaviour that applies while nothing is installed, and the switch between
 * it and an installed object. The before-post hook sets a pending mark on the staff table and the
 * after-post hook clears it, so the two must run in that order around one post. Callers reach
 * either object through instance().
 */
#include "PayrollServices.h"

#include "shared/TtvnDBISAMTable.h"

#include "engine/Schema.h"

namespace {

PayrollServices g_default;
PayrollServices *g_installed = nullptr;

bool isStaffTable(const TtvnDBISAMTable &table)
{
    return Engine::tableBaseName(table.tableName()).compare(QLatin1String("Staff"), Qt::CaseInsensitive) == 0;
}

bool anyFieldChanged(const TtvnDBISAMTable &table)
{
    // Only stored fields count; a calculated or lookup value that differs does not mark the row.
    for (int i = 0; i < table.fieldCount(); ++i) {
        const Engine::Field *field = table.field(i);
        if (field->fieldKind() == Engine::FieldKind::Data && field->value() != field->oldValue())
            return true;
    }
    return false;
}

} // namespace

void PayrollServices::PayrollTrackBeforePost(TtvnDBISAMTable &table)
{
    if (!isStaffTable(table))
        return;
    // An insert is marked without comparing fields; an edit that changed nothing stays unmarked.
    if (table.state() == Engine::DataSetState::Insert)
        table.InsertedFlags.AuditPending = true;
    else if (anyFieldChanged(table))
        table.ChangedFlags.AuditPending = true;
}

void PayrollServices::PayrollTrackAfterPost(TtvnDBISAMTable &table)
{
    if (!isStaffTable(table))
        return;
    table.InsertedFlags.AuditPending = false;
    table.ChangedFlags.AuditPending = false;
}

void PayrollServices::PayrollChangeDo(Engine::Field &changed)
{
    Q_UNUSED(changed)
}

void PayrollServices::RenameCompanyCode(const QString &oldCode, const QString &newCode)
{
    Q_UNUSED(oldCode)
    Q_UNUSED(newCode)
}

void PayrollServices::OpenPayrollConnections() {}

PayrollServices &PayrollServices::instance()
{
    // Chosen anew on each call, so a reference kept across install() still means the previous
    // object. The installer must pass nullptr before its object dies.
    return g_installed ? *g_installed : g_default;
}

void PayrollServices::install(PayrollServices *services)
{
    g_installed = services;
}
