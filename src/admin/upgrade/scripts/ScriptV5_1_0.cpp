// 5.1.0: leave alerts under the employee's leave tab, the prescription folder and the datasets a
// payroll link exchanges on its own.

#include "LaterScriptRows.h"
#include "ScriptRows.h"
#include "ScriptSchemas.h"

#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"

#include <QTime>

#include <algorithm>
#include <tuple>
#include <vector>

namespace Upgrade {

namespace {

using LaterScripts::step;

// Run in this order as items 1 to 5 of UpgradeV5_1_0, numbered by position. Item 6 has a fixed
// number, so a sixth statement here would take a number already in use. The first two move alerts
// to another group instead of deleting them.
const char *const libraryDeletes[] = {
    "UPDATE EmailDefault SET EmailGroup = 'HRStaffBiog_7' WHERE EmailGroup = 'HRStaffLeave_1'",
    "UPDATE EmailDefault SET EmailGroup = 'HRStaffBiog_8' WHERE EmailGroup = 'HRStaffLeave_2'",
    "DELETE FROM EmailDefault WHERE UseTable = 'MedicalHistory.DAT' AND Description IN ('Leave Requested', 'Leave Taken')",
    "DELETE FROM EmailDefault WHERE UseTable = 'LeaveAccrual.DAT' AND Description = 'Accruals'",
    "DELETE FROM rbItem WHERE FolderId = 123 AND Name IN ('Leave Requested', 'Leave Taken')",
};

// Items 12 to 15, again numbered by position and bounded by the fixed 16 that follows. They run
// before item 17 copies the delivered items of folder 162, so the deletes cannot hit a freshly
// copied row.
const char *const itemDeletes[] = {
    "DELETE FROM rbItem WHERE FolderId = 161 AND Name = 'Accruals'",
    "DELETE FROM rbItem WHERE FolderId = 162 AND Name = 'History'",
    "DELETE FROM rbItem WHERE FolderId = 123 AND Name IN ('Leave Taken', 'Leave Request')",
    "DELETE FROM rbItem WHERE FolderId = 123 AND Name = 'Leave Taken'",
};

// Shared by item 6 and v5_1_0Schema, as are the two texts below, so the script and the listed
// schema cannot drift apart.
const char *const AlertLinkingKey = "ALTER TABLE EmailDefault ADD LinkingKey CHAR(50)";
const char *const PayrollAuto = "ALTER TABLE PLSetting ADD Auto BOOLEAN AT 7";
// Code numbers itself, which is why insertAutoDatasets leaves it out of its column list.
const char *const AutoDatasetTable =
    "CREATE TABLE IF NOT EXISTS PLAutoDataset (Code AUTOINC, CompanyCode CHAR(6), TemplateId CHAR(10), DatasetName CHAR(40), "
    "IsEmployeeSub BOOLEAN, Auto BOOLEAN, UNIQUE PRIMARY KEY (Code))";

// An alert default; every one has sort 1, field "Code", level 3, is disabled, triggers once,
// does not recur and ignores deletions.
struct Alert
{
    // Passed on as the item number; the rows carry 7 to 11 and so fill the gap between item 6 and
    // the item deletes that start at 12.
    int step;
    const char *group;
    // One of the folders 162 and 124, whose items are copied by item 17; folder 124 itself comes
    // only with item 16, after its alert has been inserted.
    int parent;
    const char *table;
    const char *description;
    const char *shortText;
    const char *merge;
    const char *to;
    const char *cc;
    const char *trigger;
    bool autoSend;
    // Set to a date field in the rows with trigger "D" and null in those with "V"; a null is
    // stored as NULL.
    const char *triggerBase;
    const char *triggerType;
    // Must have the form hh:mm AP, since insertAlert parses it that way: "12:01 AM" becomes 00:01.
    // Text in another form gives an invalid time.
    const char *time;
    bool recNew;
    bool recModify;
    // Tells apart the approved and the rejected alert, which otherwise share table, trigger and
    // flags; null elsewhere.
    const char *changeFields;
};

const Alert alerts[] = {
    {7, "HRStaffBiog_8", 162, "Leave.DAT", "Request", "LveReq", "Leave Request", "I^StaffCode^S^-3",
     "1^StaffCode^S^-2", "V", false, nullptr, "DA", "12:00 AM", true, false, nullptr},
    {8, "HRStaffBiog_8", 162, "Leave.DAT", "Taken", "LveTkn", "Leave Taken", "I^StaffCode^S^-3", "1^StaffCode^S^-2",
     "D", true, "FinishDate", "DA", "01:00 AM", false, true, nullptr},
    {9, "HRStaffBiog_8", 162, "Leave.DAT", "Approved", "LveAppr", "Leave Approved", "I^StaffCode^S^-3",
     "1^StaffCode^S^-2", "V", false, nullptr, "DA", "12:00 AM", false, true, "ApprovedYes"},
    {10, "HRStaffBiog_8", 162, "Leave.DAT", "Rejected", "LveRej", "Leave Rejected", "I^StaffCode^S^-3",
     "1^StaffCode^S^-2", "V", false, nullptr, "DA", "12:00 AM", false, true, "ApprovedNo"},
    {11, "HRStaffBiog_6", 124, "Prescription.DAT", "Expiring", "Default", "Expiring", "1^StaffCode^S^-2", nullptr,
     "D", true, "EndDate", "WB", "12:01 AM", false, true, nullptr},
};

// A null pointer becomes an invalid QVariant, which is bound as NULL; an empty text would stay a
// text.
QVariant textOrNull(const char *value)
{
    return value ? QVariant(QString::fromUtf8(value)) : QVariant();
}

void insertAlert(const Alert &alert)
{
    step(alert.step,
         QStringLiteral("INSERT INTO EmailDefault (SortDisplay, EmailGroup, ParentCode, UseTable, UseField, \"Level\", "
                        "Description, DescriptionShort, EnableFlag, DefaultMerge, ToFld, CCFld, \"Trigger\", AutoSendFlag, "
                        "TriggerBase, TriggerNbr, TriggerType, TriggerTime, RecurFlag, recNew, recDelete, recModify, "
                        "ChangeFields) VALUES (1, :Group, :Parent, :UseTable, 'Code', 3, :Description, :Short, False, "
                        ":Merge, :To, :CC, :Trigger, :AutoSend, :TriggerBase, 1, :TriggerType, :TriggerTime, False, "
                        ":RecNew, False, :RecModify, :ChangeFields)"),
         {{QStringLiteral("Group"), textOrNull(alert.group)},
          {QStringLiteral("Parent"), alert.parent},
          {QStringLiteral("UseTable"), textOrNull(alert.table)},
          {QStringLiteral("Description"), textOrNull(alert.description)},
          {QStringLiteral("Short"), textOrNull(alert.shortText)},
          {QStringLiteral("Merge"), textOrNull(alert.merge)},
          {QStringLiteral("To"), textOrNull(alert.to)},
          {QStringLiteral("CC"), textOrNull(alert.cc)},
          {QStringLiteral("Trigger"), textOrNull(alert.trigger)},
          {QStringLiteral("AutoSend"), alert.autoSend},
          {QStringLiteral("TriggerBase"), textOrNull(alert.triggerBase)},
          {QStringLiteral("TriggerType"), textOrNull(alert.triggerType)},
          {QStringLiteral("TriggerTime"), QTime::fromString(QLatin1String(alert.time), QStringLiteral("hh:mm AP"))},
          {QStringLiteral("RecNew"), alert.recNew},
          {QStringLiteral("RecModify"), alert.recModify},
          {QStringLiteral("ChangeFields"), textOrNull(alert.changeFields)}});
}

// One row per company and dataset of its template; the employee sub-datasets are one, the
// "Masterfile", exchanged together.
void insertAutoDatasets()
{
    // The inner join leaves out a setting whose template has no datasets. The rows below are read
    // by position: 0 company, 1 template, 2 dataset name, 3 employee sub-dataset.
    const auto found = LaterScripts::selected(QStringLiteral(
        "SELECT s.CompanyId, s.TemplateId, d.DatasetName, d.IsEmployeeSub FROM PLSetting s JOIN PLProgramDataset d ON "
        "d.TemplateId = s.TemplateId"));
    using Row = std::tuple<QString, bool, QString, QString>; // company, sub-dataset, name, template
    std::vector<Row> rows;
    for (const QList<QVariant> &row : found) {
        const bool employeeSub = row.value(3).toBool();
        // Giving every sub-dataset the same name is what lets unique() fold them later.
        rows.emplace_back(row.value(0).toString(), employeeSub,
                          employeeSub ? QStringLiteral("Masterfile") : row.value(2).toString(), row.value(1).toString());
    }
    // Within a company the sub-datasets come first, then the rest by name. The rows are inserted
    // in this order, so it also decides their AUTOINC codes.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (std::get<0>(a) != std::get<0>(b))
            return std::get<0>(a) < std::get<0>(b);
        if (std::get<1>(a) != std::get<1>(b))
            return std::get<1>(a);
        return std::get<2>(a) < std::get<2>(b);
    });
    // unique() drops only neighbours that are equal in all four parts, so the sort has to come
    // first. A company whose one template has sub-datasets A and B and an ordinary C goes from
    // three rows to two: Masterfile and C.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QVariantMap> inserts;
    for (const auto &[company, employeeSub, name, templateId] : rows)
        inserts << QVariantMap{{QStringLiteral("Company"), company},
                               {QStringLiteral("Template"), templateId},
                               {QStringLiteral("Name"), name},
                               {QStringLiteral("Sub"), employeeSub}};
    Custom::UpgradeStepEach(QStringLiteral("INSERT INTO PLAutoDataset (CompanyCode, TemplateId, DatasetName, IsEmployeeSub, Auto) "
                                           "VALUES (:Company, :Template, :Name, :Sub, False)"),
                            22, inserts);
}

} // namespace

// Lists only the statements that change the structure; the rows and updates of the script are left
// to UpgradeV5_1_0.
QStringList v5_1_0Schema()
{
    return {QLatin1String(AlertLinkingKey), QLatin1String(PayrollAuto), QLatin1String(AutoDatasetTable)};
}

} // namespace Upgrade

void UpgradeV5_1_0()
{
    using namespace Upgrade;
    const QString version = QStringLiteral("5.1.0");
    BeginUpgradeVersion(version);
    int number = 1;
    for (const char *statement : libraryDeletes)
        step(number++, QLatin1String(statement));
    step(6, QLatin1String(AlertLinkingKey));
    for (const Alert &alert : alerts)
        insertAlert(alert);
    // The count starts again at 12 because the alerts took 7 to 11 through their own step members.
    number = 12;
    for (const char *statement : itemDeletes)
        step(number++, QLatin1String(statement));
    // The folder has to be there before item 17 puts items into it.
    ScriptRows::insertFolder(124, QStringLiteral("Prescription"), 120, QStringLiteral("E"), 16);
    step(17, QStringLiteral("INSERT INTO rbitem (FolderId, Name, Size, ItemType, Type, \"User\", Modified, Deleted, Template) "
                            "SELECT FolderId, Name, Size, ItemType, Type, \"User\", Modified, Deleted, Template FROM upd_rbitem "
                            "WHERE FolderId IN (124, 162)"));
    // An added column is NULL in the rows already there; item 20 turns that into False.
    step(19, QLatin1String(PayrollAuto));
    step(20, QStringLiteral("UPDATE PLSetting SET Auto = False"));
    step(21, QLatin1String(AutoDatasetTable));
    // Item 22; it needs the table from item 21.
    insertAutoDatasets();
    step(23, QStringLiteral("UPDATE rbField SET ContactType = 'S', ContactTypeAlias = 'Employee', MappedField = "
                            "'@EmployeeName' WHERE TableName = 'LeaveAccrual.DAT' AND FieldName = 'StaffCode'"));
    EndUpgradeVersion(version);
}
