/*
 * Supplies two handlers for leave records, registered by name with the TDMDLL. One gives a new
 * record its code; the other runs before a post and throws if a code refers to no existing row or
 * the dates are out of order. The references to check are kept in a table, so a further one needs
 * only another row there.
 */
#include "LeaveRules.h"

#include "TDMDLL.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "shared/CommonDataShare.h"
#include "shared/DataSetShare.h"
#include "shared/TtvnDBISAMTable.h"

namespace LeaveRules {

namespace {

// One check: the field's value must be the Code of a row of the table (under the code list).
struct LeaveCheck
{
    const char *field;
    const char *table;
    // A LeaveCode of 12, for example, needs a TcomTableCode row with Code 12 and ParentCode 365.
    int list; // 0: no code-list filter
    const char *item;
};

const LeaveCheck Checks[] = {
    {"StaffCode", "TStaff", 0, "Employee"},
    {"LeaveCode", "TcomTableCode", 365, "Leave type"},
    {"DurationType", "TcomTableCode", 352, "Duration type"},
    {"ApprovedBy", "TcomContact", 0, "Contact"},
    {"TakenEnteredBy", "TcomContact", 0, "Contact"},
};

bool codeExists(Engine::DataSet &table, int list, const QVariant &code)
{
    // The table is refreshed for each check, and a successful search leaves its shared cursor on
    // the row found.
    TovrinCommonShare::OpenOrRefresh(table);
    if (list == 0)
        return table.locate(QStringLiteral("Code"), code);
    return table.locate(QStringLiteral("Code;ParentCode"), {code, list});
}

void beforePost(TDMDLL &dm, Engine::DataSet &leave)
{
    for (const LeaveCheck &check : Checks) {
        const Engine::Field *field = leave.findField(QLatin1String(check.field));
        // A column the table lacks or a null value passes; only codes that were filled in are
        // checked.
        if (!field || field->isNull())
            continue;
        if (!codeExists(dm.dataSet(QLatin1String(check.table)), check.list, field->asInteger()))
            throw Engine::NotFound(QStringLiteral("There is no %1 for %2 = %3")
                                       .arg(QLatin1String(check.item), QLatin1String(check.field), field->asString()));
    }
    const Engine::Field *start = leave.findField(QStringLiteral("StartDate"));
    const Engine::Field *finish = leave.findField(QStringLiteral("FinishDate"));
    // Equal dates pass, and so does a leave with either date still empty.
    if (start && finish && !start->isNull() && !finish->isNull() && finish->asDate() < start->asDate())
        throw Engine::ConversionError(QStringLiteral("The finish date is before the start date"));
}

void newRecord(TDMDLL &dm, Engine::DataSet &leave)
{
    Engine::Field *code = leave.fieldByName(QStringLiteral("Code"));
    // A code already set is kept, so no number is drawn for it; null and 0 both count as unset.
    if (!code->isNull() && code->asInteger() != 0)
        return;
    code->setValue(dm.nextKey(365, QStringLiteral("Leave.DAT")));
}

} // namespace

void registerHandlers(TDMDLL &dm)
{
    // The handlers hold dm by reference, so it must outlive them.
    dm.registerHandler(QStringLiteral("TStaffLeaveBeforePost"), [&dm](Engine::DataSet &d) { beforePost(dm, d); });
    dm.registerHandler(QStringLiteral("TStaffLeaveNewRecord"), [&dm](Engine::DataSet &d) { newRecord(dm, d); });
}

} // namespace LeaveRules
