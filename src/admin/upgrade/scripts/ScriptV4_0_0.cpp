// 4.0.0: leave, the payroll link, e-mail alert defaults, import ids of the field dictionary and
// the keys of the code lists. Its parts A to E are in ScriptV4_0_0Parts.cpp.

#include "PayrollTemplateRows.h"
#include "ScriptRows.h"
#include "ScriptSchemas.h"
#include "ScriptV4_0_0Parts.h"

#include "admin/upgrade/PayrollTemplates.h"
#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionScripts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/catalogue/PayrollLinkSeeds.h"

namespace Upgrade {

namespace {

using ScriptRows::run;
using ScriptRows::single;

// Codes are integers here as everywhere in this system, also where the old engine kept them as
// floating-point numbers.
const char *const createdTables[] = {
    "CREATE TABLE IF NOT EXISTS Leave (StaffCode INTEGER, Code INTEGER, LeaveCode INTEGER, Category CHAR(30), "
    "RequestDate DATE, Reason CHAR(100), StartDate DATE, StartTime TIME, FinishDate DATE, FinishTime TIME, "
    "Duration FLOAT, DurationHours FLOAT, DurationType INTEGER, CostLostTime MONEY, Cost MONEY, \"Contrib$\" MONEY, "
    "\"Contrib%\" FLOAT, ApprovedYes BOOLEAN, ApprovedNo BOOLEAN, ApprovedBy INTEGER, ApprovedDate DATE, "
    "ApprovedTime TIME, ApprovedReason CHAR(100), TakenYes BOOLEAN, TakenNo BOOLEAN, TakenEnteredBy INTEGER, "
    "TakenEnteredDate DATE, TakenEnteredTime TIME, TakenEnteredReason CHAR(100), PayrolledFlag BOOLEAN, "
    "PayrolledBy CHAR(10), PayrolledDate DATE, PayrolledTime TIME, PayrollProcessNbr INTEGER, PayrollKey CHAR(20), "
    "UnPayrolledBy CHAR(10), UnPayrolledDate DATE, UnPayrolledTime TIME, IsAction BOOLEAN, Status CHAR(1), "
    "Notes MEMO, NotesPlain MEMO, UNIQUE PRIMARY KEY (StaffCode, Code) COMPRESS DUPBYTE)",
    "CREATE TABLE IF NOT EXISTS LeaveAccrual (StaffCode INTEGER, Code INTEGER, LeaveCode INTEGER, InitialAccrued FLOAT, "
    "InitialAccruedHours FLOAT, Accrued FLOAT, AccruedHours FLOAT, UnitCode INTEGER, RolloverDate DATE, "
    "Prorata FLOAT, ProRataHours FLOAT, Total FLOAT, TotalHours FLOAT, Taken FLOAT, TakenHours FLOAT, "
    "LastUpdateDate DATE, UNIQUE PRIMARY KEY (StaffCode, Code) COMPRESS DUPBYTE)",
    "CREATE TABLE IF NOT EXISTS PLCompanyDSN (Code CHAR(6), CompanyName CHAR(50), DSNName CHAR(30), "
    "PayrollDataLocation CHAR(200), IsActive BOOLEAN DEFAULT FALSE, Driver CHAR(40), PayrollProgDir CHAR(200), "
    "UNIQUE PRIMARY KEY (Code))",
    "CREATE TABLE IF NOT EXISTS PLDelphiDatasets (TemplateId CHAR(10), DatasetName CHAR(40), Unit CHAR(20), "
    "DelphiTable CHAR(30), TableOrder SMALLINT, OpenOnly BOOLEAN, LinkingKey CHAR(50))",
    "CREATE INDEX IF NOT EXISTS TemplateId ON PLDelphiDatasets (TemplateId, DatasetName)",
    "CREATE TABLE IF NOT EXISTS PLDisplayCategory (Id VARCHAR(20) NOT NULL, Name VARCHAR(30), PRIMARY KEY (Id))",
    "CREATE TABLE IF NOT EXISTS PLGlobal (Id SMALLINT, BeforeImportScript MEMO, AfterImportScript MEMO, "
    "ImportTableScript MEMO, DefaultBeforeImportScript MEMO, DefaultImportTableScript MEMO, "
    "DefaultAfterImportScript MEMO)",
    "CREATE TABLE IF NOT EXISTS PLImportSetting (InsertAll BOOLEAN, UpdateAll BOOLEAN, IncludeTerminated BOOLEAN, "
    "ErrorLogFile VARCHAR(200))",
    "CREATE TABLE IF NOT EXISTS PLPayrollField (TemplateId CHAR(10), DatasetName CHAR(40), FieldName CHAR(30), "
    "FieldDescription CHAR(60), DisplayOrder SMALLINT, DisplayCategoryId CHAR(20), HRFieldId INTEGER, "
    "VisibleToUser BOOLEAN, TableCode INTEGER, AddNew BOOLEAN, ReadOnly BOOLEAN, LinkingKey CHAR(50), "
    "Sorted BOOLEAN DEFAULT FALSE, UNIQUE PRIMARY KEY (TemplateId, DatasetName, FieldName))",
    "CREATE TABLE IF NOT EXISTS PLProgram (Id VARCHAR(10) NOT NULL, Name VARCHAR(30) NOT NULL, UserInstructions MEMO, "
    "DefaultDriver VARCHAR(50), AllowCreate BOOLEAN, TemplateGenKey SMALLINT, DSNCreateInfo MEMO, "
    "DBTextCreateInfo MEMO, DBFileFilter VARCHAR(50), DBDefaultExt VARCHAR(20), ProgramFileFilter VARCHAR(50), "
    "ProgramDefaultExt VARCHAR(10), File MEMO, Registry MEMO, LinkingKey CHAR(50), PRIMARY KEY (Id))",
    "CREATE TABLE IF NOT EXISTS PLProgramDataset (TemplateId CHAR(10), DatasetName CHAR(40), DatasetSql MEMO, "
    "IsEmployeeSub BOOLEAN, UseLinkingKeys BOOLEAN, LinkingKey CHAR(50), "
    "UNIQUE PRIMARY KEY (TemplateId, DatasetName))",
    "CREATE TABLE IF NOT EXISTS PLRule (TemplateId CHAR(10), DatasetName CHAR(40), PayrollFields CHAR(250), "
    "HRFields CHAR(250), DisplayOrder SMALLINT, ReferenceTableRule MEMO, CustomScript MEMO, IsActive BOOLEAN, "
    "InPayrollKeysList BOOLEAN, DisplayInProc BOOLEAN, Rec INTEGER, LinkingKey CHAR(50), Lookup BOOLEAN, "
    "UNIQUE PRIMARY KEY (TemplateId, DatasetName, PayrollFields))",
    "CREATE TABLE IF NOT EXISTS PLTemplate (Id VARCHAR(10) NOT NULL, Name VARCHAR(30) NOT NULL, "
    "ProgramId VARCHAR(10) NOT NULL, PRIMARY KEY (Id))",
    "CREATE TABLE IF NOT EXISTS PLSetting (CompanyId VARCHAR(6) NOT NULL, DataSource VARCHAR(40), "
    "UserName VARCHAR(40), Password VARCHAR(40), TemplateId VARCHAR(10), Active BOOLEAN, PRIMARY KEY (CompanyId))",
    "CREATE TABLE IF NOT EXISTS Awards (AwardCode INTEGER NOT NULL, DescriptionShort VARCHAR(15), "
    "DescriptionLong VARCHAR(30), PRIMARY KEY (AwardCode))",
};

// Several later steps need these columns: markImportable writes Id, Importable, ImportCategory and
// ImportVisible of rbField, and setKeyFields writes KeyField of "Table". The AT positions within a
// statement run on, for example 13 to 16 in remuneration, so a column added in between shifts the
// ones after it.
const char *const alters[] = {
    "ALTER TABLE AreaGuideline REDEFINE Type CHAR(80)",
    "ALTER TABLE locationPolicy REDEFINE Type CHAR(80)",
    "ALTER TABLE IncidentAction ADD ShowInLeaveFlag BOOLEAN, ADD LeaveHistoryCode INTEGER",
    "ALTER TABLE rbField ADD Id INTEGER AT 1, ADD Importable BOOLEAN DEFAULT TRUE, ADD ImportCategory VARCHAR(20), "
    "ADD ImportVisible BOOLEAN NOT NULL DEFAULT FALSE",
    "ALTER TABLE remuneration ADD SuperAmount MONEY AT 13, ADD SuperPercentage FLOAT AT 14, ADD SuperFlag BOOLEAN AT 15, "
    "ADD WorkedPerType CHAR(10) AT 16",
    "ALTER TABLE STAFF ADD RemTotalSuper MONEY AT 84, ADD RemHrsWorkedType INTEGER AT 85, ADD RemAward VARCHAR(30) AT 86",
    "ALTER TABLE STAFF REDEFINE Position CHAR(200), REDEFINE PositionPrevious CHAR(200), "
    "REDEFINE EmailAddress CHAR(100), REDEFINE EmailAddress2 CHAR(100), DROP PRIMARY KEY",
    "ALTER TABLE \"Table\" ADD KeyField VARCHAR(20)",
    "ALTER TABLE contact REDEFINE EmailAddress CHAR(100), REDEFINE EmailAddress2 CHAR(100)",
    "ALTER TABLE company REDEFINE EmailAddress CHAR(100)",
};

// The table must stay the first element: v4_0_0Schema takes only emailDefaults[0], while the
// upgrade runs the whole array with the two indexes, which need the table to exist.
const char *const emailDefaults[] = {
    "CREATE TABLE IF NOT EXISTS EmailDefault (Code AUTOINC, SortDisplay INTEGER, EmailGroup CHAR(30), "
    "ParentCode INTEGER, UseTable CHAR(30), UseField CHAR(30), Level INTEGER, Description CHAR(50), "
    "DescriptionShort CHAR(10), EnableFlag BOOLEAN, DefaultMerge CHAR(30), ToFld MEMO, CCFld MEMO, BCFld MEMO, "
    "Trigger CHAR(1), AutoSendFlag BOOLEAN, TriggerBase CHAR(50), TriggerNbr INTEGER, TriggerType CHAR(10), "
    "TriggerTime TIME, RecurFlag BOOLEAN, recNew BOOLEAN, recDelete BOOLEAN, recModify BOOLEAN, "
    "ChangeFields CHAR(250), LinkingKey VARCHAR(50)) DESCRIPTION 'Email Defaults'",
    "CREATE INDEX IF NOT EXISTS idxSortOrder ON EmailDefault (SortDisplay)",
    "CREATE INDEX IF NOT EXISTS idxDescription ON EmailDefault (Description)",
};

// The tables that got the key of the data exchange, in the order they got it.
const char *const linkedTables[] = {
    "Address", "Area", "AreaContact", "AreaGuideline", "asco", "attachment", "Awards", "Children", "Citizenship",
    "Committee", "CommitteeAudit", "CommitteeIssue", "CommitteeMeeting", "CommitteePosition", "company", "country",
    "Education", "Email", "EmailHistory", "emergency", "emergencyconsideration", "employment", "Equipment",
    "EquipmentHistory", "Hazard", "HazardAction", "ImportDefinition", "Incident", "IncidentAction",
    "IncidentCompensation", "IncidentEmployee", "Inoculation", "Issue", "Leave", "LeaveAccrual", "location",
    "locationpolicy", "Medical", "MedicalHistory", "membership", "passport", "Performance", "Phone", "PLCompanyDSN",
    "PLDisplayCategory", "PLGlobal", "PLImportSetting", "PLSetting", "Position", "PositionSkill", "PositionStaff",
    "PositionSuccessor", "Prescription", "rbFolder", "rbItem", "Remuneration", "Report", "ReportDefault",
    "ReportFields", "ReportFieldsDefault", "Skill", "Staff", "StaffTerminated", "Table", "TableCode", "User", "Visa"};

// Builds one text of ALTER statements separated by semicolons, used by the upgrade and by
// v4_0_0Schema. It has no IF NOT EXISTS, so a listed table must exist and must not have the column
// yet. That is why PLRule or PLProgram, created above with a LinkingKey of their own, are not in
// the list, while Leave and Awards are.
QString linkingKeyBatch()
{
    QStringList statements;
    // The quotes are needed because names such as Table and User are SQL keywords.
    for (const char *table : linkedTables)
        statements << QStringLiteral("ALTER TABLE \"%1\" ADD LinkingKey VARCHAR(50)").arg(QLatin1String(table));
    return statements.join(QStringLiteral(";\n"));
}

// Screen and tab captions in the options store.
struct FormRow
{
    const char *key;
    const char *caption; // nullptr: the program's title
    // Goes unchanged into the fourth part of the line, between False and the repeated caption.
    int group;
};

// The index in this array is the number of the line in [Forms], counted from 0, and TabRow::form
// refers to it. Inserting or moving a row therefore attaches the tabs below to other screens; new
// rows belong at the end.
const FormRow forms[] = {
    {"TovrinHR", nullptr, 1},
    {"Payroll", "Payroll", 1},
    {"StaffBiog", "Staff - Biographical", 1},
    {"StaffKnow", "Staff - Knowledge", 1},
    {"StaffIssu", "Staff - Issue", 1},
    {"SaffMone", "Staff - Monetary", 1}, // spelled so in the stores of that version
    {"OHSHazard", "OHS - Hazards", 1},
    {"OHSIncide", "OHS - Incidents", 1},
    {"OHSEquipm", "OHS - Equipment", 1},
    {"OHSCommit", "OHS - Committees", 2},
    {"OHSArea", "OHS - Areas", 2},
    {"CompStruc", "Company - Structure", 2},
    {"CompPos", "Company - Positions", 2},
};

struct TabRow
{
    // Index into forms. The tabs use 1 to 12, so row 0, the program itself, has none.
    int form;
    const char *key;
    const char *caption; // nullptr: the key
};

// Rows of one form must stay together, because tabLines restarts the position whenever the form
// changes. The prescription row is found by its place in the array, counted from 1: eight rows of
// form 1, then the fifth of form 2, makes 13. A row inserted before it means changing
// PrescriptionTabRow too.
const TabRow tabs[] = {
    {1, "Details", nullptr},    {1, "Tax", nullptr},        {1, "Payrun", nullptr},       {1, "Leave", nullptr},
    {1, "Bank", nullptr},       {1, "AllDed", "All/Deds"},  {1, "Dates", nullptr},        {1, "Term", "Termination"},
    {2, "Details", nullptr},    {2, "Additional", nullptr}, {2, "Emergency", nullptr},    {2, "Medical", nullptr},
    {2, "Prescription", nullptr}, {2, "History", nullptr},  {2, "Accrual", nullptr},      {2, "Leave", nullptr},
    {3, "EducTrain", "Educ/Train"}, {3, "Employment", nullptr}, {3, "Performance", nullptr},
    {3, "Memberships", nullptr}, {3, "Skills", nullptr},
    {4, "General", nullptr},    {4, "Clothing", nullptr},   {5, "Remuneration", nullptr},
    {6, "Details", nullptr},    {6, "Actions", nullptr},    {6, "Incidents", nullptr},
    {7, "Details", nullptr},    {7, "Victims", nullptr},    {7, "Actions", nullptr},      {7, "Compensation", nullptr},
    {8, "Details", nullptr},    {8, "History", nullptr},
    {9, "Details", nullptr},    {9, "Meetings", nullptr},   {9, "Audits", nullptr},       {9, "Issues", nullptr},
    {10, "Details", nullptr},   {10, "Guidelines", nullptr},
    {11, "Location", "Locations"}, {11, "Policies", nullptr},
    {12, "Position", "Positions"}, {12, "Skills", nullptr}, {12, "Successors", nullptr},
};

// The prescription tab is hidden unless the option shows it.
constexpr int PrescriptionTabRow = 13;

QStringList formLines()
{
    QStringList lines{QStringLiteral("[Forms]")};
    for (int i = 0; i < int(std::size(forms)); ++i) {
        const FormRow &form = forms[i];
        const QString caption = form.caption ? QLatin1String(form.caption) : TovrinCommon::programTitle();
        // The first arg fills the number, the two-argument one fills key and caption, and the last
        // one the group. %3 stands twice, so the caption appears in both places: row 1 becomes
        // 1=Payroll;Payroll;False;1;Payroll.
        lines << QStringLiteral("%1=%2;%3;False;%4;%3").arg(i).arg(QLatin1String(form.key), caption).arg(form.group);
    }
    return lines;
}

// Numbers the tabs through from 1 over the whole section and, separately, within their form. The
// sixth row becomes 6=1;6;AllDed;All/Deds, and the ninth, the first of form 2, becomes
// 9=2;1;Details;Details.
QStringList tabLines(bool prescriptionShown)
{
    QStringList lines{QStringLiteral("[Tabs]")};
    int previousForm = 0, position = 0;
    for (int i = 0; i < int(std::size(tabs)); ++i) {
        const TabRow &tab = tabs[i];
        // previousForm starts at 0, which no tab uses, so the first row also gets position 1.
        position = tab.form == previousForm ? position + 1 : 1;
        previousForm = tab.form;
        const int row = i + 1;
        QString line = QStringLiteral("%1=%2;%3;%4;%5")
                           .arg(row)
                           .arg(tab.form)
                           .arg(position)
                           .arg(QLatin1String(tab.key), QLatin1String(tab.caption ? tab.caption : tab.key));
        // Only a hidden prescription tab gets the extra ending, which gives
        // 13=2;5;Prescription;Prescription;False; while the other lines stop after the caption.
        if (row == PrescriptionTabRow && !prescriptionShown)
            line += QStringLiteral(";False;");
        lines << line;
    }
    return lines;
}

// Looks for the bracketed name anywhere in the text and ignores case, so [forms] counts as present
// as well.
bool hasSection(const QString &text, const QString &section)
{
    return text.contains(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive);
}

// Stores that have the sections already keep theirs.
void addCaptionSections()
{
    // Asked once before the rewrite, so one primary registration with the option switched on shows
    // the tab in the sections written to the others too.
    const bool prescriptionShown = Custom::UpgradeHasRows(QStringLiteral(
        "SELECT * FROM Registration WHERE \"Primary\" and Pos('bioEnablePrescription=1' IN IniSettings) > 0"));
    const QString column = QStringLiteral("IniSettings");
    rewriteRows(QStringLiteral("Registration"), {column}, QStringLiteral("\"Primary\" = True"), [&](StoredRow &row) {
        QString text = row.value(column).toString();
        QStringList added;
        // The two sections are tested separately: a store with [Forms] but no [Tabs] gets only the
        // tabs appended and keeps its own form lines.
        if (!hasSection(text, QStringLiteral("Forms")))
            added << formLines();
        if (!hasSection(text, QStringLiteral("Tabs")))
            added << tabLines(prescriptionShown);
        if (added.isEmpty())
            return;
        // Without this line break a section header would be glued to the last setting of a text
        // that does not end in a newline, and would no longer start a line.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QStringLiteral("\r\n");
        // The stored text is kept in full and the new lines go after it, with a CRLF after the
        // last one so that later additions start on a fresh line.
        row[column] = text + added.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    });
}

// The rows the first import batch left importable and the final ids do not name again.
struct FirstImportId
{
    int id;
    const char *table;
    const char *field;
    const char *category;
};

// These ids lie above the 1 to 106 that UpgradeV4_0_0_FieldIds hands out, so the two sets do not
// collide.
const FirstImportId firstImportIds[] = {
    {107, "phone.DAT", "Type", ""},
    {116, "address.DAT", "Type", ""},
    {117, "education.DAT", "CourseCode", "EdunTraining"},
};

// Must run before UpgradeV4_0_0_FieldIds. The first statement switches the flag off for the whole
// dictionary, so run later it would also undo the fields marked there.
void firstImportIdBatch()
{
    // The column was added with a default of TRUE, so without this reset fields that are not named
    // in the import lists could still count as importable.
    run(QStringLiteral("update rbField set Importable = false"));
    for (const FirstImportId &row : firstImportIds)
        markImportable(row.id, QLatin1String(row.table), QLatin1String(row.field), QLatin1String(row.category));
}

using ScriptRows::CodeEntry;

// Children of the existing codes 420 and 320. The counter is left out, so it is stored as null.
const CodeEntry leaveLists[] = {
    {426, "RemAwards", "Award", 420, "AN"},
    {365, "LveTypes", "Leave Type", 320, "AN"},
    {367, "LveReasons", "Leave Reason", 320, "AN"},
    {366, "LveCategory", "Leave Category", 320, "AN"},
};

// Codes 321 and 322 become the parents of the entries that addVisaAndPassportLists collects from
// the Visa and Passport tables.
const CodeEntry identityLists[] = {
    {233, "ASCO", "ASCO", 232, "AN"},
    {321, "Visa", "Visa", 320, "AN"},
    {322, "Passport", "Passport", 320, "AN"},
};

struct ListDescription
{
    // The same number as the code of the list in TableCode; here it keys the row in "Table".
    int table;
    const char *description;
    // Fourteen Y/N characters. In the rows written here a Y goes together with a label: the second
    // character is Y where ParameterString1 is filled, as for LeaveTypes with Category.
    const char *flag;
    const char *categoryLabel;
};

// The descriptions must agree letter for letter with those in codeKeyedLists, since setKeyFields
// matches on number and description. They differ from the short texts in leaveLists: LeaveTypes
// here, LveTypes there.
const ListDescription leaveDescriptions[] = {
    {426, "RemAwards", "NNNNNNNNNNNNNN", nullptr},
    {365, "LeaveTypes", "NYNNNNNNNNNNNN", "Category"},
    {366, "LeaveCategory", "NNNNNNNNNNNNNN", nullptr},
    {367, "LeaveReason", "NNNNNNNNNNNNNN", nullptr},
};

// Registers a list in two places: as an entry in TableCode and as a row in "Table" with its
// parameter settings. Must come before setKeyFields, which only updates and would otherwise find
// no rows for these four lists.
void addLeaveLists()
{
    for (const CodeEntry &entry : leaveLists)
        ScriptRows::insertCodeEntry(entry);
    for (const ListDescription &list : leaveDescriptions)
        run(QStringLiteral("INSERT INTO \"Table\" (\"Table\", Description, ParameterFlag, ParameterString1) "
                           "VALUES (:Table, :Description, :Flag, :Label)"),
            {{QStringLiteral("Table"), list.table},
             {QStringLiteral("Description"), QLatin1String(list.description)},
             {QStringLiteral("Flag"), QLatin1String(list.flag)},
             {QStringLiteral("Label"), list.categoryLabel ? QVariant(QLatin1String(list.categoryLabel)) : QVariant()}});
}

// Reads the first column of the result and leaves out null and empty values, so no list entry
// without a text arises. The distinctness comes from the GROUP BY in the caller's statement, not
// from this function. The resolver returns nothing because the statements have no parameters.
QStringList distinctValues(const QString &sql)
{
    QStringList values;
    for (const auto &row : Engine::DatabaseSql::run(Custom::UpgradeDatabase(), sql, [](const QString &) { return QVariant(); }, true).rows)
        if (!row.value(0).toString().isEmpty())
            values << row.value(0).toString();
    return values;
}

// Entries numbered on from a start: the running count plus the start plus one.
void addEntriesFrom(const QStringList &values, int newValue, int parent)
{
    // With newValue 501 the first text gets code 503 and the second 504. The same text serves as
    // short and long description; an empty list inserts nothing.
    for (int i = 0; i < values.size(); ++i)
        run(QStringLiteral("INSERT INTO TableCode (Code, DescriptionShort, DescriptionLong, ParentCode) "
                           "VALUES (:Code, :Text, :Text, :Parent)"),
            {{QStringLiteral("Code"), i + 1 + newValue + 1},
             {QStringLiteral("Text"), values.at(i)},
             {QStringLiteral("Parent"), parent}});
}

// The TableCode row whose ParameterNumber1 keeps the count of codes given out. The visa types
// start from it, and the largest code is written back to it.
constexpr int CodeCounter = 12;

// Turns the free texts in Visa.Type and Passport.Name into code list entries. For example, with a
// counter of 13000 that is also the largest code, two visa types get 13003 and 13004; the
// passports then start from that maximum, so a single name gets 13007, and the counter ends at
// 13007.
void addVisaAndPassportLists()
{
    for (const CodeEntry &entry : identityLists)
        ScriptRows::insertCodeEntry(entry);
    const QString largestCode = QStringLiteral("SELECT MAX(Code) FROM TableCode");
    addEntriesFrom(distinctValues(QStringLiteral("SELECT Type FROM Visa GROUP BY Type")),
                   single(QStringLiteral("SELECT ParameterNumber1 FROM TableCode WHERE Code = %1").arg(CodeCounter)).toInt() + 1,
                   321);
    // The counter has not been moved yet at this point, so the passports start from the largest
    // code actually stored. Starting from the counter again would repeat the codes just given to
    // the visa types.
    addEntriesFrom(distinctValues(QStringLiteral("SELECT Name FROM Passport GROUP BY Name")),
                   single(largestCode).toInt() + 1, 322);
    // Must stay last: the maximum has to include the entries of both lists, or the next code taken
    // from the counter could already exist.
    run(QStringLiteral("UPDATE TableCode SET ParameterNumber1 = :Largest WHERE Code = %1").arg(CodeCounter),
        {{QStringLiteral("Largest"), single(largestCode)}});
}

struct DurationFactor
{
    const char *unit;
    // Hours in one unit, stored in ParameterNumber2 under the label Hours Per:.
    double hours;
    bool isDefault;
};

// Based on an 8-hour day and a 40-hour week: a year is 52 x 40 = 2080 hours and a month a twelfth
// of that, 173.33. One row only carries the default mark.
const DurationFactor courseDurations[] = {
    {"Hours", 1, true}, {"Days", 8, false}, {"Weeks", 40, false}, {"Months", 173.33, false}, {"Years", 2080, false},
};

// Switches on parameters of lists 352 and 421 and then fills them for the duration units. The
// units are found by their long description under parent 352, so an entry that was renamed or
// removed is passed over without an insert.
void setCourseDurationParameters()
{
    run(QStringLiteral("UPDATE \"Table\" SET ParameterFlag = 'NNNNYNNNNNNNYN', ParameterNumber2 = 'Hours Per:', "
                       "ParameterLogic1 = 'Default:' WHERE \"Table\" = 352"));
    run(QStringLiteral("UPDATE \"Table\" SET ParameterFlag = 'NNNNNNNNNNNNYN', ParameterLogic1 = 'Inc in Super Calc?' "
                       "WHERE \"Table\" = 421"));
    for (const DurationFactor &factor : courseDurations)
        run(QStringLiteral("UPDATE TableCode SET ParameterNumber2 = :Hours, ParameterLogic1 = :Default "
                           "WHERE ParentCode = 352 AND DescriptionLong = :Unit"),
            {{QStringLiteral("Hours"), factor.hours},
             {QStringLiteral("Default"), factor.isDefault},
             {QStringLiteral("Unit"), QLatin1String(factor.unit)}});
}

struct KeyedList
{
    int table;
    const char *description;
};

// Number and description together identify a list. A row in "Table" with the same number but
// another description is left alone, so a list that a customer has put to another use does not get
// a key field by mistake.
const KeyedList codeKeyedLists[] = {
    {35, "Sex"},          {323, "EmployType"}, {325, "Class"},      {327, "Residency"},  {331, "MedType"},
    {333, "Method"},      {334, "FreqType"},   {335, "DosageType"}, {341, "BloodType"},  {342, "Consider"},
    {343, "ContType"},    {344, "Allergy"},    {345, "Ailment"},    {346, "Inoculatn"},  {348, "MedAction"},
    {349, "MedCat"},      {351, "CourseSubj"}, {352, "CourseDur"},  {353, "AchieveLev"}, {354, "CourseCat"},
    {362, "JobFamily"},   {365, "LeaveTypes"}, {366, "LeaveCategory"}, {367, "LeaveReason"}, {371, "PerfType"},
    {381, "MembType"},    {391, "SkillType"},  {392, "AchieveMet"}, {401, "GenItem"},    {411, "ClothItem"},
    {421, "RemComp"},     {423, "RemInd"},     {425, "RemReason"},  {426, "RemAwards"},  {456, "PolType"},
    {457, "PolCat"},      {458, "PolTarget"},  {521, "Role"},       {849, "HzdPrty"},    {850, "HzdCat"},
    {851, "HzdAction"},   {852, "HzdCat2"},    {853, "HzdCat3"},    {854, "HzdActCat"},  {855, "IncCat"},
    {856, "IncBody"},     {857, "IncAction"},  {858, "IncReason"},  {859, "IncComp"},    {860, "IncCat2"},
    {861, "IncCat3"},     {862, "IncCat4"},    {863, "IncCat5"},    {864, "IncActCat"},  {865, "EqpCat"},
    {866, "EqpAction"},   {867, "EqpWarrant"}, {868, "EqpHistCat"}, {870, "ComPos"},     {871, "ComRole"},
    {872, "ComMeet"},     {873, "ComAudit"},   {874, "ComIssue"},   {875, "ComPrior"},   {876, "ComAudCat"},
    {877, "ComAudIss"},   {878, "ComAudIss2"}, {880, "AreContact"}, {881, "AreGuide"},   {882, "AreTarget"},
    {883, "AreGdCat"},
};

// Runs after the KeyField column has been added and after addLeaveLists, whose four rows are among
// those updated here.
void setKeyFields()
{
    for (const KeyedList &list : codeKeyedLists)
        run(QStringLiteral("UPDATE \"Table\" SET KeyField = 'Code' WHERE \"Table\" = :Table AND Description = :Description"),
            {{QStringLiteral("Table"), list.table}, {QStringLiteral("Description"), QLatin1String(list.description)}});
    // These two are matched by number alone and are keyed by Type instead of Code.
    run(QStringLiteral("UPDATE \"Table\" SET KeyField = 'Type' WHERE \"Table\" IN (45, 46)"));
    run(QStringLiteral("UPDATE \"Table\" SET KeyField = 'Code' WHERE \"Table\" = 890 AND Description = 'HzdRisk'"));
}

} // namespace

// Called twice during 4.0.0: once after the template rows and again from UpgradeV4_0_0_Items, when
// the field dictionary has its import ids.
void writePayrollLinkSeeds()
{
    // rbField is reached through the item's own connection, which sees what the item changed.
    PayrollLinkSeeds::writeMissing(Custom::UpgradeDatabase(), Custom::UpgradeDatabase());
}

// Gives one field of the dictionary its import id and shows it under the category. Table and field
// names are compared without regard to case, so phone.DAT also finds PHONE.DAT. It only updates: a
// field missing from rbField stays missing, and an empty category is stored as such.
void markImportable(int id, const QString &table, const QString &field, const QString &category)
{
    Custom::UpgradeStep(QStringLiteral("UPDATE rbField SET Id = :Id, Importable = True, ImportCategory = :Category, "
                                       "ImportVisible = True WHERE Upper(TableName) = Upper(:TableName) AND "
                                       "Upper(FieldName) = Upper(:FieldName)"),
                        0,
                        {{QStringLiteral("Id"), id},
                         {QStringLiteral("Category"), category},
                         {QStringLiteral("TableName"), table},
                         {QStringLiteral("FieldName"), field}});
}

// Collects the structure only, without the row changes of the upgrade. The order matters, because
// the closing batch alters tables that the first statements create. Its last element holds many
// statements in one string, so elements and statements do not correspond one to one.
QStringList v4_0_0Schema()
{
    QStringList statements;
    for (const char *statement : createdTables)
        statements << QLatin1String(statement);
    for (const char *statement : alters)
        statements << QLatin1String(statement);
    statements << QLatin1String(emailDefaults[0]) << linkingKeyBatch();
    return statements;
}

} // namespace Upgrade

// The order of the calls carries the upgrade. Tables and columns come first, since the later steps
// fill them; the leave lists come before the key fields; the reset of the importable flags comes
// before the ids are set. Of the parts, the folders move first, then the items and e-mail defaults
// that refer to them, and only then are the leave items added under the final folder numbers.
void UpgradeV4_0_0()
{
    using namespace Upgrade;
    runAll(createdTables, runner);
    runAll(alters, runner);
    runAll(emailDefaults, runner);
    addCaptionSections();
    firstImportIdBatch();
    PayrollTemplateRows::apply(QStringLiteral("4.0.0"), 6);
    writePayrollLinkSeeds();
    // Takes the key away and makes FolderId a plain integer; the next call turns it into an
    // autoinc column and restores the key. The two belong together, because in between rbFolder
    // has no primary key.
    runner(QStringLiteral("DROP INDEX rbFolder.PRIMARY; ALTER TABLE rbFolder REDEFINE FolderId integer"));
    runner(QStringLiteral("alter TABLE rbFolder redefine FolderId autoinc, redefine PRIMARY KEY (FolderId) COMPRESS FULL"));
    addLeaveLists();
    addVisaAndPassportLists();
    // Has to follow createdTables, as the batch also alters Leave, LeaveAccrual, Awards and some
    // of the payroll link tables created there.
    runner(linkingKeyBatch());
    setCourseDurationParameters();
    setKeyFields();
    UpgradeV4_0_0_Folders();
    // Must come between the folders and the items: run after UpgradeV4_0_0_Items it would also
    // shift the new items in folders 161 and 162 by 10.
    UpgradeV4_0_0_Renumber();
    UpgradeV4_0_0_FieldIds();
    UpgradeV4_0_0_Items();
    UpgradeV4_0_0_Reports();
    InsertPayrollTemplates();
}
