// 5.0.0: web logins and course requests: the request and approval columns, the web flags of
// policies and guidelines, the users' areas and the view choices as bits.

#include "LaterScriptRows.h"
#include "PayrollTemplateRows.h"
#include "ScriptSchemas.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

#include "shared/MemIniFile.h"
#include "shared/ShareState.h"

namespace Upgrade {

namespace {

using LaterScripts::step;

// Prepares a database for web logins and course requests: it adds columns, code lists and
// parameter captions, then fills the new flags and converts stored user settings. Each column
// group below is added under one statement number and also feeds the schema list. Columns must
// exist before the updates that set them, so the web flags are added at 7 and 8 and filled at 17
// and 18. Two conversions rewrite rows through callbacks without a number and carry their own
// guard against repetition.
const AddedColumn educationColumns[] = {
    {"Education", "PreferredDate", "DATE", 22},     {"Education", "RequestBy", "INTEGER", 23},
    {"Education", "RequestDate", "DATE", 24},       {"Education", "RequestTime", "TIME", 25},
    {"Education", "RequestReason", "CHAR(100)", 26}, {"Education", "ApprovedYes", "BOOLEAN", 27},
    {"Education", "ApprovedNo", "BOOLEAN", 28},     {"Education", "ApprovedBy", "INTEGER", 29},
    {"Education", "ApprovedDate", "DATE", 30},      {"Education", "ApprovedTime", "TIME", 31},
    {"Education", "ApprovedReason", "CHAR(100)", 32},
};
// A group of its own, since it belongs to another table and has its own number, 6.
const AddedColumn leaveColumns[] = {{"Leave", "RequestTime", "TIME", 6}};
// Positions follow each other, so the second column counts on the first being in place.
const AddedColumn policyColumns[] = {{"LocationPolicy", "webVisible", "BOOLEAN", 15},
                                     {"LocationPolicy", "webVisibleToAll", "BOOLEAN", 16}};
// The same two flags as for policies, one position further on.
const AddedColumn guidelineColumns[] = {{"AreaGuideline", "webVisible", "BOOLEAN", 16},
                                        {"AreaGuideline", "webVisibleToAll", "BOOLEAN", 17}};
// Six columns at positions 24 to 29, listed in ascending order so that each one finds its
// predecessors already added.
const AddedColumn userColumns[] = {
    {"User", "AreaFlag2", "BOOLEAN", 24}, {"User", "AreaCode2", "INTEGER", 25},
    {"User", "AreaFlag3", "BOOLEAN", 26}, {"User", "AreaCode3", "INTEGER", 27},
    {"User", "AreaGroupOverride", "BOOLEAN", 28}, {"User", "LocationCode", "INTEGER", 29},
};

// Each list uses two statement numbers when inserted: 1 and 2 for the first, 3 and 4 for the
// second.
const LaterScripts::CodeList reasonLists[] = {
    {898, "EdRequestReason", "EdRequestR", "Requested Reasons", 350},
    {899, "EdApproveReason", "EdApproveR", "Approve Reasons", 350},
};

// The default question of new web logins, where the administrator set none. No answer is
// written: each web user gives his own.
void setDefaultSecurityQuestion()
{
    // The filter picks the primary registration of the running product; the product code is bound
    // as a parameter at the end of the call.
    rewriteRows(QStringLiteral("Registration"), {QStringLiteral("IniSettings")},
                QStringLiteral("Product = :Product AND \"Primary\" = True"),
                [](StoredRow &row) {
                    // The column holds a whole ini text, so it is parsed, changed in memory and
                    // written back complete, which keeps the other settings.
                    MemIniFile options;
                    options.setText(row.value(QStringLiteral("IniSettings")).toString());
                    const QString section = QStringLiteral("OptionsCustom"), key = QStringLiteral("webDefaultSecQuestion");
                    // Leaving here keeps the row as it was. It also makes a repeated run harmless,
                    // since the first one has written the key.
                    if (options.valueExists(section, key))
                        return;
                    options.writeString(section, key, QStringLiteral("Mother's Maiden Name"));
                    row[QStringLiteral("IniSettings")] = options.text();
                },
                {{QStringLiteral("Product"), ShareState::instance().ProductCode}});
}

// The old single view choice becomes its bit: subordinates, own details, security level; all
// employees otherwise. It runs in the item's transaction, and never again once the item is done.
void viewChoicesAsBits()
{
    // A second conversion would take new bits for old choices: 1 becomes 2, then 2 would become 4,
    // and 4, being out of range, would fall back to 1.
    if (LaterScripts::versionFinished())
        return;
    rewriteRows(QStringLiteral("User"), {QStringLiteral("ViewWhich")}, QString(), [](StoredRow &row) {
        static const int bits[] = {1, 2, 4, 8};
        // A null or non-numeric choice reads as 0 and so ends as 1.
        const int old = row.value(QStringLiteral("ViewWhich")).toInt();
        // Old 1, 2 and 3 become 2, 4 and 8. The range check also keeps the index inside the array;
        // its entry 0 is not reached.
        row[QStringLiteral("ViewWhich")] = old >= 1 && old <= 3 ? bits[old] : 1;
    });
}

} // namespace

// Lists the added columns of all five groups, without the data changes.
QStringList v5_0_0Schema()
{
    return LaterScripts::addColumnsSql({educationColumns, leaveColumns, policyColumns, guidelineColumns, userColumns});
}

} // namespace Upgrade

void UpgradeV5_0_0()
{
    using namespace Upgrade;
    using namespace LaterScripts;
    const QString version = QStringLiteral("5.0.0");
    BeginUpgradeVersion(version);
    // Runs without a statement number, relying on its own check for an existing key.
    setDefaultSecurityQuestion();
    insertCodeList(reasonLists[0], 1, 2);
    insertCodeList(reasonLists[1], 3, 4);
    // The number stands for the whole group, so all eleven education columns share 5.
    addColumns(5, educationColumns);
    addColumns(6, leaveColumns);
    addColumns(7, policyColumns);
    addColumns(8, guidelineColumns);
    step(9, QStringLiteral("UPDATE \"Table\" SET ParameterFlag = 'NYYNYNNNNNNNYN', ParameterString1 = 'Category', "
                           "ParameterString2 = 'Duration Type', ParameterNumber2 = 'Duration', "
                           "ParameterLogic1 = 'Web Visible?' WHERE \"Table\" = 351"));
    step(10, QStringLiteral("UPDATE \"Table\" SET ParameterFlag = 'NYNNNNNNNNNNYN', ParameterLogic1 = 'Web Visible?' "
                            "WHERE \"Table\" = 365"));
    // Sets the flag captioned by the two statements before, on every code under lists 351 and 365.
    step(11, QStringLiteral("UPDATE TableCode SET ParameterLogic1 = True WHERE ParentCode IN (351, 365)"));
    insertCounter(12, 19, "WebLogins", "Web Logins", 11);
    addColumns(13, userColumns);
    // Only 14 and 15 are free here, as the next statement is 16.
    PayrollTemplateRows::apply(version, 14);
    step(16, staffFullNamesSql());
    // There is no condition: every existing policy becomes visible, as the guidelines do in the
    // next statement.
    step(17, QStringLiteral("UPDATE LocationPolicy SET webVisible = True, webVisibleToAll = True"));
    step(18, QStringLiteral("UPDATE AreaGuideline SET webVisible = True, webVisibleToAll = True"));
    PayrollTemplateRows::apply(version, 19);
    // The table name matches in any letter case, the field name only as written.
    step(20, QStringLiteral("DELETE FROM rbField WHERE Upper(TableName) = 'STAFF.DAT' AND FieldName = 'RemHrsWorked'"));
    // Appends one letter to each user's rights, so unlike the fixed updates above it must not run
    // twice: a second run would add another Y.
    step(21, QStringLiteral("UPDATE \"User\" SET %1 = %1 || 'Y'").arg(rightsColumn()));
    viewChoicesAsBits();
    MergeFieldDefinitionUpdates(version);
    EndUpgradeVersion(version);
}
