// The parts of the 4.0.0 script: the integrated report folders, the folders and items moved for
// leave, the import ids of the field dictionary, the leave items and the leave listings.

#include "ScriptV4_0_0Parts.h"
#include "ScriptRows.h"

#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"

#include "engine/Database.h"

#include <QDateTime>

namespace {

using namespace ScriptRows;

// The parent is not stored; UpgradeV4_0_0_Folders derives it from the id and the order of the
// rows.
struct Folder
{
    int id;
    const char *name;
};

// 99 holds the top folders (ids ending in 0); every other folder lies under the one before it.
constexpr int IntegratedFolder = 99;
// The order counts, not only the ids: a row moved to another place gets another parent. The ids
// from 500 up also lie outside the range that the folder moves and the item renumbering touch.
const Folder integratedFolders[] = {
    {500, "General"}, {501, "Companies"}, {502, "Contacts"},
    {510, "Staff Biographical"}, {511, "General"}, {512, "Passports"}, {513, "Visas"}, {514, "Citizenship"},
    {515, "Children"}, {516, "Considerations"},
    {520, "Staff Medical"}, {521, "Issues"}, {522, "Innoculation"}, {523, "History"},
    {530, "Staff Knowledge"}, {531, "Education"}, {532, "Employment"}, {533, "Performance"}, {534, "Membership"},
    {535, "Skill"},
    {540, "Staff Issue"}, {541, "General"},
    {550, "Staff Monetary"}, {551, "Remuneration"},
    {560, "Staff Leave"}, {561, "Accruals"}, {562, "History"},
    {570, "Hazard"}, {571, "General"}, {572, "Action"},
    {580, "Incident"}, {581, "General"}, {582, "Victim"}, {583, "Action"}, {584, "Compensation"},
    {590, "Equipment"}, {591, "General"}, {592, "History"},
    {600, "Committee"}, {601, "General"}, {602, "Position"}, {603, "Meeting"}, {604, "Audit"}, {605, "Issue"},
    {610, "Area"}, {611, "General"}, {612, "Guidelines"}, {613, "Contacts"},
    {620, "Structure"}, {621, "Location"}, {622, "Policy"},
    {630, "Position"}, {631, "General"}, {632, "Incumbent"}, {633, "Skills"}, {634, "Successors"},
};


// The folders from 160 up move by 10 to make room for the leave folders.
const char *const folderMoves[] = {
    "UPDATE rbFolder SET CanDelete = True WHERE FolderId >= 160 AND FolderId < 500",
    "UPDATE rbFolder NOAUTOINC SET FolderID = FolderID + 11000 WHERE FolderID <> 10000 AND CanDelete",
    "UPDATE rbFolder SET ParentId = ParentId + 10 WHERE ParentId >= 160 AND ParentId < 500",
    "UPDATE rbFolder NOAUTOINC SET FolderID = (FolderID - 11000) + 10 WHERE FolderID <> 10000 AND CanDelete AND "
    "Type = 'E'",
    "UPDATE rbFolder SET CanDelete = False WHERE FolderID >= 170 AND FolderID < 500",
};

// Joins the columns shared by Report and ReportDefault with the page orientation, which only the
// ReportDefault row receives.
struct LeaveReport
{
    ListingReport report;
    const char *orientation;
};

// The numbers 812, 822 and 824 link these rows to their fields in leaveReportFields; a number
// changed here must be changed there too.
const LeaveReport leaveReports[] = {
    {{812, "Listing", 810, 80, "Leave Accrual Listing"}, "Default"},
    {{822, "Listing", 820, 80, "Leave History Listing"}, "Portrait"},
    {{824, "Status", 820, 80, "Leave Status Listing"}, "Landscape"},
};

// Import ids by category and table file: "id field" pairs.
struct ImportIds
{
    // Stored as ImportCategory. One category may span several tables, as Address does with staff
    // and address; the empty one leaves PayrollKey without a category.
    const char *category;
    // Without the extension; .DAT is appended when the ids are set.
    const char *table;
    // Taken apart by exact separators: a comma with one space between pairs and a single space
    // between id and field. A pair without a field name would break the access to its second part.
    const char *ids;
};

// Over the groups together each id from 1 to 106 occurs once, though not in order: 78 sits among
// the tablecode fields and 72 among those of staff. The numbers 107, 116 and 117 are taken by
// firstImportIds, so a further field needs an id outside both sets.
const ImportIds importIds[] = {
    {"Remuneration", "staff",
     "1 TerminateProcessed, 2 RemHoursWorked, 3 RemAvgEarn, 4 RemHourlyRate, 8 RemAmountTotalPlusFBT, 9 RemFBT, "
     "10 RemAmountTotal, 11 RemOnCost, 12 RemAmount, 34 ReHire, 35 TerminateFlag, 36 TerminateCommentsPlain, "
     "37 TerminateComments, 38 TerminateReason, 39 TerminateDate, 40 Class, 41 EmploymentType, 42 HireDate, "
     "72 TerminateAudit, 82 RemHrsWorkedType, 83 RemAward, 85 AddressBusiness"},
    {"Personal", "staff",
     "5 Photo, 6 NotesPlain, 7 Notes, 13 SpouseName, 14 MaritalStatus, 17 EmailAddress2, 18 EmailAddress, "
     "19 MedicalNotesPlain, 20 MedicalNotes, 21 BloodType, 22 SmokerNbrPerDay, 23 SmokerStrength, 24 SmokerToDate, "
     "25 SmokerFromDate, 26 SmokerFlag, 27 Height, 28 WeightDate, 29 Weight, 43 Status, 44 BirthDate, 45 Sex"},
    {"Residency", "staff",
     "15 ResidencyNotesPlain, 16 ResidencyNotes, 30 ResidencyStatus, 31 ResidencyCountry, 32 VisaExpiry, "
     "33 BirthCountry"},
    {"Name", "staff",
     "46 Initials, 47 SurnamePrevious, 48 OtherNames, 49 PreferredName, 50 FullName, 51 Title, 52 FirstName, "
     "53 Surname"},
    {"", "staff", "54 PayrollKey"},
    {"Address", "staff", "84 AddressHome"},
    {"Phone", "staff", "86 PhoneMobile, 87 PhoneHome, 88 PhoneBusiness"},
    {"Phone", "phone", "55 NotesPlain, 56 Notes, 57 PhoneMemo, 58 Number, 59 AreaCode, 60 CountryCode"},
    {"Address", "address",
     "61 NotesPlain, 62 Notes, 63 AddressMemo, 64 Country, 65 PostCode, 66 State, 67 Suburb, 68 Street2, 69 Street1"},
    {"Type", "tablecode", "70 DescriptionShort, 71 DescriptionLong, 78 Code"},
    {"LeaveAccr", "LeaveAccrual",
     "73 LeaveCode, 74 InitialAccruedHours, 75 Accrued, 76 Total, 77 Prorata, 79 LastUpdateDate, 80 RolloverDate, "
     "81 UnitCode"},
    {"MedicalHist", "Inoculation", "89 BoosterDate, 90 Date, 91 NextDate, 92 Type, 93 Reason"},
    {"Membership", "membership", "94 ExpiryDate, 95 Identifier, 96 JoinedDate, 97 MemberCode"},
    {"EdunTraining", "education",
     "98 StartDate, 99 FinishDate, 100 AchieveDate, 101 AttendFlag, 102 ExpiryDate, 103 Notes"},
    {"EmpSkills", "skill", "104 Code, 105 SkillCode, 106 StaffCode"},
};

// The mixed spelling does no harm, since the updates compare table names in upper case on both
// sides.
const char *const areaTables[] = {"hazard.dat", "Equipment.DAT", "Committee.DAT", "Incident.DAT"};

// One row of rbItem without its layout; the template is copied in afterwards from upd_rbItem when
// that table is there.
struct LeaveItem
{
    int id;
    int folder;
    const char *name;
    // Written as given, not measured from the template.
    int size;
    int type;
};

// The folders are the final numbers: 161 and 162 are the new leave folders, 561 and 562 the
// integrated ones, and 36 lies below the range that moves. The template copy covers ids 282 to
// 301, so the items 302 and 304, both of type 3, are not filled by it.
const LeaveItem leaveItems[] = {
    {282, 562, "stdExportMYOB", 10804, 1},   {284, 562, "stdExportATTACHE", 22268, 1},
    {286, 562, "stdExportEPAYDAY", 9982, 1}, {287, 562, "stdExportHR3", 11652, 1},
    {304, 36, "Leave Accruals", 76010, 3},   {302, 36, "Leave History", 93931, 3},
    {294, 161, "Accruals", 9244, 1},         {295, 162, "History", 15555, 1},
    {296, 561, "stdAccruals", 10774, 1},     {299, 562, "stdLeaveTakenForPayroll", 9018, 1},
};

// A fixed time, so the Modified value of the seeded items does not depend on when the upgrade
// runs. It is parsed as ISO with milliseconds and has to keep that form.
const char *const ItemsCreated = "2007-02-08 17:17:41.899";

// Order starts again at 1 in each report, while the number after it is the separate sort rank: in
// 824 FullName stands second but ranks third, behind StartDate with 2. The field that groups a
// report has its own column switched off. A nullptr title or format is stored as an empty string.
const ReportField leaveReportFields[] = {
    {812, "@LeaveDescription", 1, 1, false, false, true, true, nullptr, 0, nullptr, false},
    {812, "FullName", 2, 2, true, false, false, false, nullptr, 0, nullptr, false},
    {812, "@UnitDescription", 3, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {812, "RolloverDate", 4, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {812, "Accrued", 5, 0, true, true, false, false, nullptr, 0, nullptr, false},
    {812, "Prorata", 6, 0, true, true, false, false, nullptr, 0, nullptr, false},
    {812, "Total", 7, 0, true, true, false, false, nullptr, 0, nullptr, false},
    {812, "LastUpdateDate", 8, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {822, "FullName", 1, 1, false, false, true, false, nullptr, 0, nullptr, false},
    {822, "@LeaveDescription", 2, 0, true, false, false, false, nullptr, 12, nullptr, false},
    {822, "Category", 3, 0, true, false, false, false, nullptr, 12, nullptr, false},
    {822, "RequestDate", 4, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {822, "Reason", 5, 0, true, false, false, false, nullptr, 20, nullptr, false},
    {822, "StartDate", 6, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {822, "StartTime", 7, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {822, "FinishDate", 8, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {822, "FinishTime", 9, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {822, "Duration", 10, 0, true, false, false, false, nullptr, 0, "0.00", false},
    {822, "@DurationTypeDescription", 11, 0, true, false, false, false, "Unit", 10, nullptr, false},
    {824, "@LeaveDescription", 1, 1, false, false, true, false, nullptr, 0, nullptr, false},
    {824, "FullName", 2, 3, true, false, false, false, nullptr, 0, nullptr, false},
    {824, "RequestDate", 3, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {824, "StartDate", 4, 2, true, false, false, false, nullptr, 0, nullptr, false},
    {824, "FinishDate", 5, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {824, "ApprovedYes", 6, 0, true, false, false, false, "Approve?", 10, nullptr, false},
    {824, "ApprovedNo", 7, 0, true, false, false, false, "Reject?", 10, nullptr, false},
    {824, "ApprovedDate", 8, 0, true, false, false, false, "Date", 12, nullptr, false},
    {824, "ApprovedReason", 9, 0, true, false, false, false, "Reject Reason", 0, nullptr, false},
    {824, "TakenYes", 10, 0, true, false, false, false, "Taken?", 0, nullptr, true},
    {824, "TakenNo", 11, 0, true, false, false, false, "Not Taken?", 0, nullptr, false},
    {824, "TakenEnteredDate", 12, 0, true, false, false, false, "Enter Date", 12, nullptr, false},
    {824, "PayrolledFlag", 13, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {824, "PayrolledDate", 14, 0, true, false, false, false, nullptr, 0, nullptr, false},
};


} // namespace

// Builds the integrated tree, makes room in the existing one and then puts the leave folders into
// the gap. The integrated folders go in as not deletable, which keeps them out of the moves that
// select by CanDelete. An id that is already taken would clash with the primary key, so the three
// leave folders cannot be inserted before the moves.
void UpgradeV4_0_0_Folders()
{
    insertFolder(IntegratedFolder, QStringLiteral("Integrated"), 0, QStringLiteral("L"));
    int previous = IntegratedFolder;
    for (const Folder &folder : integratedFolders) {
        // Ids divisible by 10 hang directly under 99; the others take the row before. So 510 goes
        // under 99, 511 under 510 and 512 under 511.
        const bool top = folder.id % 10 == 0;
        insertFolder(folder.id, text(folder.name), top ? IntegratedFolder : previous, QStringLiteral("L"));
        previous = folder.id;
    }
    // CanDelete serves as the mark of what moves. Adding 10 directly would make 160 collide with
    // an existing 170, so the ids first go far out of the way: 160 becomes 11160 and then 170.
    // Parent numbers from 160 to 499 are raised by 10 in between, so children still find their
    // folder. The last statement locks the folders from 170 to 499 again.
    Upgrade::runAll(folderMoves, Upgrade::runner);
    // Takes the number that the former folder 160 has just left; 161 and 162 follow in the same
    // way. The parent 34 is below 160 and was not renumbered.
    insertFolder(160, QStringLiteral("Staff Leave"), 34, QStringLiteral("E"));
    insertFolder(161, QStringLiteral("Accruals"), 160, QStringLiteral("E"));
    insertFolder(162, QStringLiteral("History"), 160, QStringLiteral("E"));
}

void UpgradeV4_0_0_Renumber()
{
    // Follows the shift of the folders with the same bounds, so an item in 160 goes along to 170.
    // The bound of 500 leaves items in the integrated folders where they are.
    run(QStringLiteral("UPDATE rbItem SET FolderId = FolderId + 10 WHERE FolderId >= 160 AND FolderId < 500"));
    run(QStringLiteral("UPDATE EmailDefault SET ParentCode = ParentCode + 10 WHERE ParentCode >= 160"));
    // Only the common columns are written here; the ReportDefault rows with alignment, formats and
    // orientation follow in UpgradeV4_0_0_Reports.
    for (const LeaveReport &leave : leaveReports)
        insertListingReport(QStringLiteral("Report"), leave.report);
}

// Needs the importable flags to have been reset by firstImportIdBatch already. It first adjusts
// how the area fields of four tables are mapped and named, then marks the fields listed in
// importIds one by one.
void UpgradeV4_0_0_FieldIds()
{
    run(QStringLiteral("DELETE FROM rbField WHERE TableName = 'issue.DATE'"));
    for (const char *table : areaTables) {
        const QVariantMap values{{QStringLiteral("Table"), text(table)}};
        // The shared condition of the three updates; the table name itself stays a bound
        // parameter.
        const QString same = QStringLiteral("Upper(TableName) = Upper(:Table)");
        // Points the field with the bare area code at the @Area field of the same table, which the
        // next statement labels Area.
        run(QStringLiteral("UPDATE rbField SET MappedField = '@Area' WHERE %1 AND FieldName = 'AreaCode'").arg(same), values);
        run(QStringLiteral("UPDATE rbField SET UserAlias = 'Area' WHERE %1 AND FieldName = '@Area'").arg(same), values);
        run(QStringLiteral("UPDATE rbField SET FieldAlias = 'Area (With Parents)', UserAlias = 'Area (With Parents)' "
                           "WHERE %1 AND FieldName = '@AreaWithParents'")
                .arg(same),
            values);
    }
    for (const ImportIds &group : importIds) {
        const QString table = text(group.table) + QStringLiteral(".DAT");
        // For the Address group of staff, the pair 84 AddressHome becomes id 84 for field
        // AddressHome in staff.DAT. Splitting on the comma with its space leaves no blank in front
        // of the next id.
        for (const QString &pair : text(group.ids).split(QStringLiteral(", "))) {
            const QStringList parts = pair.split(QLatin1Char(' '));
            Upgrade::markImportable(parts.at(0).toInt(), table, parts.at(1), text(group.category));
        }
    }
}

// Expects the folders to exist and the renumbering to be done. Items go in first, because the
// template copy only updates rows already in rbItem. Without upd_rbItem the items are still
// created, just without the copied templates.
void UpgradeV4_0_0_Items()
{
    // NOAUTOINC keeps the listed ids, which the template copy needs to pair an item with its
    // delivered counterpart.
    for (const LeaveItem &item : leaveItems)
        run(QStringLiteral("INSERT INTO rbItem NOAUTOINC (ItemId, FolderId, Name, Size, ItemType, Modified) "
                           "VALUES (:Id, :Folder, :Name, :Size, :Type, :Modified)"),
            {{QStringLiteral("Id"), item.id},
             {QStringLiteral("Folder"), item.folder},
             {QStringLiteral("Name"), text(item.name)},
             {QStringLiteral("Size"), item.size},
             {QStringLiteral("Type"), item.type},
             {QStringLiteral("Modified"), QDateTime::fromString(QLatin1String(ItemsCreated), Qt::ISODateWithMs)}});
    // No protection, but a counter of 0, which is stored as a value and not as null as in the
    // leave lists.
    insertCodeEntry({317, "LeaveAcc", "Leave Accrual", 300, nullptr, 0});
    // The delivered items carry the layouts; the driver loads them before the first item.
    if (Custom::UpgradeDatabase().tableExists(QStringLiteral("upd_rbItem")))
        run(QStringLiteral("UPDATE rbItem SET Template = (SELECT U.Template FROM upd_rbItem U WHERE U.ItemId = "
                           "rbItem.ItemId) WHERE ItemId BETWEEN 282 AND 301 AND EXISTS (SELECT U.ItemId FROM upd_rbItem "
                           "U WHERE U.ItemId = rbItem.ItemId)"));
    // Repeated here because the import ids in rbField were set only after the first call, in
    // UpgradeV4_0_0_FieldIds.
    Upgrade::writePayrollLinkSeeds();
    insertCodeEntry({18, "Country", "Country", 11, nullptr, 13065});
}

// Writes the leave listings once more, this time as defaults with the page settings passed as
// additional columns, and then the fields for both the current and the default reports. The field
// rows refer to the reports by number only.
void UpgradeV4_0_0_Reports()
{
    // One word for the alignments and number formats that the listings leave at their standard
    // setting.
    const QString shown = QStringLiteral("Default");
    for (const LeaveReport &leave : leaveReports)
        insertListingReport(QStringLiteral("ReportDefault"), leave.report,
                            {{QStringLiteral("TitleAlign"), shown},
                             {QStringLiteral("DateText"), QStringLiteral("Date:")},
                             {QStringLiteral("DateAlign"), shown},
                             {QStringLiteral("PageText"), QStringLiteral("Page:")},
                             {QStringLiteral("PageAlign"), shown},
                             {QStringLiteral("CompanyAlign"), shown},
                             {QStringLiteral("IconDisplay"), true},
                             {QStringLiteral("IconAlign"), shown},
                             {QStringLiteral("FormatMoney"), shown},
                             {QStringLiteral("FormatNumber"), shown},
                             {QStringLiteral("FormatFloat"), shown},
                             {QStringLiteral("FormatDate"), shown},
                             {QStringLiteral("PrinterOrientation"), text(leave.orientation)},
                             {QStringLiteral("AlternateRow"), true},
                             {QStringLiteral("RichTextAsImage"), false}});
    // The count is taken from the array, so a row added to leaveReportFields is written without
    // further change.
    insertReportFields(leaveReportFields, qsizetype(std::size(leaveReportFields)));
}
