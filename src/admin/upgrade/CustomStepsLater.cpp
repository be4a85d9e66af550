// Steps 4 to 17: previous positions, rights, mapped fields, prescriptions and column fixes.

#include "CustomStepRoutines.h"
#include "CustomSteps.h"
#include "EmploymentStrings.h"
#include "ListingReports.h"
#include "StepSupport.h"
#include "TemplatePictures.h"
#include "UpgradeRunner.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"

namespace Upgrade {

namespace {

// Yields 17 columns, one Previous twin for each name in currentPositionColumns: seven written out
// and ten location levels. The two lists and previousOf must agree, since copyCurrentPositions
// builds its column names from the other list and would name a column that does not exist if one
// were missing here.
QList<AddedColumn> step4Columns()
{
    QList<AddedColumn> columns = {{"Staff", "PositionPrevious", "CHAR(50)", 57},
                                  {"Staff", "PositionIdentifierPrevious", "CHAR(25)", 58},
                                  {"Staff", "PositionCommencedPrevious", "DATE", 59},
                                  {"Staff", "PositionFamilyPrevious", "CHAR(50)", 60},
                                  {"Staff", "PositionCountPrevious", "INTEGER", 61},
                                  {"Staff", "PositionCurrentCodesPrevious", "CHAR(50)", 62},
                                  {"Staff", "LocNameWithParentsPrevious", "CHAR(250)", 0}};
    // In the level names the word Previous stands before the digit, not at the end as in the other
    // seven; previousOf follows the same rule.
    static const char *const levels[] = {
        "LocLevelDescriptionPrevious1", "LocLevelDescriptionPrevious2", "LocLevelDescriptionPrevious3",
        "LocLevelDescriptionPrevious4", "LocLevelDescriptionPrevious5", "LocLevelDescriptionPrevious6",
        "LocLevelDescriptionPrevious7", "LocLevelDescriptionPrevious8", "LocLevelDescriptionPrevious9",
        "LocLevelDescriptionPrevious10"};
    for (const char *level : levels)
        columns << AddedColumn{"Staff", level, "CHAR(50)", 0};
    return columns;
}

// The current position columns of an employee still employed, copied into their Previous twins.
const char *const currentPositionColumns[] = {
    "Position",           "PositionIdentifier",   "PositionCommenced",    "PositionFamily",
    "PositionCount",      "PositionCurrentCodes", "LocNameWithParents",   "LocLevelDescription1",
    "LocLevelDescription2", "LocLevelDescription3", "LocLevelDescription4", "LocLevelDescription5",
    "LocLevelDescription6", "LocLevelDescription7", "LocLevelDescription8", "LocLevelDescription9",
    "LocLevelDescription10"};

// Gives the name of a column's twin. PositionFamily becomes PositionFamilyPrevious, but
// LocLevelDescription10 becomes LocLevelDescriptionPrevious10.
QString previousOf(const char *column)
{
    const QString name = QLatin1String(column);
    // The prefix is 19 characters long, so mid(19) leaves just the level number, "10" in
    // LocLevelDescription10. A change to the prefix needs a change to that number.
    if (name.startsWith(QLatin1String("LocLevelDescription")))
        return QStringLiteral("LocLevelDescriptionPrevious") + name.mid(19);
    return name + QStringLiteral("Previous");
}

// Copies all 17 columns in a single UPDATE, one assignment for each name, so a row gets its whole
// previous position or none of it. Employees who have left are not touched here; step4 leaves them
// to fillPreviousPositionsOfLeavers.
void copyCurrentPositions()
{
    QStringList sets;
    for (const char *column : currentPositionColumns)
        sets << QStringLiteral("\"%1\" = \"%2\"").arg(previousOf(column), QLatin1String(column));
    // A flag that was never set counts as still employed. It needs its own IS NULL test, because
    // NULL = False is not true in SQL and those rows would be passed over.
    direct(QStringLiteral("UPDATE \"Staff\" SET %1 WHERE \"TerminateFlag\" IS NULL OR \"TerminateFlag\" = False")
               .arg(sets.join(QStringLiteral(", "))));
}

// Table file and field of the field dictionary, upper-cased, and the contact role of step 5.
struct ContactRole
{
    // Must be in capitals, as must the field: step5 compares both with the UPPER of the stored
    // names, and an entry in mixed case would match no row.
    const char *table;
    const char *field;
    // S for the employee entries and C for the other contacts, written to ContactType as it
    // stands.
    const char *type;
    // The wording stored in ContactTypeAlias for this field.
    const char *alias;
};

// Table and field together pick the row, because the same field name has different roles:
// CONTACTCODE is the victim in INCIDENTACTION.DAT but the successor in POSITIONSUCCESSOR.DAT. Each
// pair occurs once; if one were repeated, the later entry would overwrite the earlier.
const ContactRole contactRoles[] = {
    {"CHILDREN.DAT", "CODE", "S", "Employee"},
    {"CITIZENSHIP.DAT", "CODE", "S", "Employee"},
    {"EDUCATION.DAT", "STAFFCODE", "S", "Employee"},
    {"EMERGENCY.DAT", "CODE", "S", "Employee"},
    {"EMERGENCYCONSIDERATION.DAT", "CODE", "S", "Employee"},
    {"EMPLOYMENT.DAT", "STAFFCODE", "S", "Employee"},
    {"INOCULATION.DAT", "STAFFCODE", "S", "Employee"},
    {"ISSUE.DAT", "STAFFCODE", "S", "Employee"},
    {"MEDICAL.DAT", "STAFFCODE", "S", "Employee"},
    {"MEDICALHISTORY.DAT", "STAFFCODE", "S", "Employee"},
    {"MEMBERSHIP.DAT", "STAFFCODE", "S", "Employee"},
    {"PASSPORT.DAT", "CODE", "S", "Employee"},
    {"PERFORMANCE.DAT", "STAFFCODE", "S", "Employee"},
    {"REMUNERATION.DAT", "STAFFCODE", "S", "Employee"},
    {"SKILL.DAT", "STAFFCODE", "S", "Employee"},
    {"STAFF.DAT", "CODE", "S", "Employee"},
    {"VISA.DAT", "CODE", "S", "Employee"},
    {"AREACONTACT.DAT", "CONTACTTYPE", "C", "Contact Person"},
    {"COMMITTEEAUDIT.DAT", "PERFORMBY", "C", "Performed By"},
    {"COMMITTEEPOSITION.DAT", "INCUMBENT", "C", "Incumbent"},
    {"COMMITTEEISSUE.DAT", "REPORTBY", "C", "Reported By"},
    {"COMMITTEEISSUE.DAT", "ACTIONBY", "C", "Actioned By"},
    {"CONTACT.DAT", "CODE", "C", "Contact"},
    {"CONTACT.DAT", "SPOUSECODE", "C", "Spouse"},
    {"EDUCATION.DAT", "FACILITATORCODE", "C", "Facilitator"},
    {"EMERGENCY.DAT", "CONTACTCODE", "C", "Contact"},
    {"EQUIPMENT.DAT", "PURCHASEBY", "C", "Purchased By"},
    {"EQUIPMENTHISTORY.DAT", "PERFORMBY", "C", "Performed By"},
    {"EQUIPMENTHISTORY.DAT", "COORDINATOR", "C", "Coordinator"},
    {"HAZARD.DAT", "REPORTBY", "C", "Reported By"},
    {"HAZARD.DAT", "REPORTTO", "C", "Reported To"},
    {"HAZARD.DAT", "CLOSEBY", "C", "Closed By"},
    {"HAZARDACTION.DAT", "PERFORMEDBY", "C", "Performed By"},
    {"INCIDENT.DAT", "ASSIGNTO", "C", "Assigned To"},
    {"INCIDENT.DAT", "NOTIFYBY", "C", "Notified By"},
    {"INCIDENTACTION.DAT", "CONTACTCODE", "C", "Victim"},
    {"INCIDENTACTION.DAT", "PERFORMEDBY", "C", "Performed By"},
    {"INCIDENTCOMPENSATION.DAT", "CONTACTCODE", "C", "Victim"},
    {"INCIDENTCOMPENSATION.DAT", "AUTHORISEDBY", "C", "Authorised By"},
    {"INCIDENTEMPLOYEE.DAT", "CONTACTCODE", "C", "Victim"},
    {"MEDICALHISTORY.DAT", "PERFORMEDBY", "C", "Performed By"},
    {"PERFORMANCE.DAT", "PERFORMEDBY", "C", "Performed By"},
    {"PERFORMANCE.DAT", "FOLLOWBY", "C", "Follow Up"},
    {"POSITIONSTAFF.DAT", "CONTACTCODE", "C", "Incumbent"},
    {"POSITIONSUCCESSOR.DAT", "CONTACTCODE", "C", "Successor"},
    {"SKILL.DAT", "REVIEWBY", "C", "Reviewed By"},
    {"STAFF.DAT", "SPOUSECODE", "C", "Spouse"},
};

// Table, field and mapped field of the field dictionary, as the rows were written.
const char *const mappedFields[][3] = {
    {"Area.DAT", "ParentCode", "@ParentPosLocDesc"},
    {"AreaContact.DAT", "ContactType", "@ContactName"},
    {"Committee.DAT", "AreaCode", "@AreaWithParents"},
    {"CommitteeAudit.DAT", "PerformBy", "@PerformByName"},
    {"CommitteeAudit.DAT", "CompanyCode", "@PerformCompanyName"},
    {"CommitteeAudit.DAT", "AreaCode", "@AreaWithParents"},
    {"CommitteeIssue.DAT", "ReportBy", "@ReportByName"},
    {"CommitteeIssue.DAT", "ActionBy", "@ActionByName"},
    {"CommitteeIssue.DAT", "ActionByCompanyCode", "@ActionByCompany"},
    {"CommitteeIssue.DAT", "ReportByCompanyCode", "@ReportByCompany"},
    {"education.DAT", "CourseCode", "@CourseDescription"},
    {"education.DAT", "CompanyCode", "@CompanyName"},
    {"education.DAT", "FacilitatorCode", "@FacilitatorName"},
    {"employment.DAT", "CompanyCode", "@CompanyName"},
    {"Equipment.DAT", "AreaCode", "@AreaWithParents"},
    {"Equipment.DAT", "PurchaseBy", "@PurchaseByName"},
    {"Equipment.DAT", "CompanyCode", "@SupplierName"},
    {"Equipment.DAT", "CompanyContactCode", "@SupplierContact"},
    {"EquipmentHistory.DAT", "ActionCode", "@ActionDescription"},
    {"EquipmentHistory.DAT", "CompanyCode", "@CompanyName"},
    {"EquipmentHistory.DAT", "PerformBy", "@PerformedByName"},
    {"EquipmentHistory.DAT", "Coordinator", "@CoOrdinatorName"},
    {"Hazard.DAT", "AreaCode", "@AreaWithParents"},
    {"Hazard.DAT", "ReportBy", "@ReportByName"},
    {"Hazard.DAT", "ReportTo", "@ReportToName"},
    {"Hazard.DAT", "CloseBy", "@CloseByName"},
    {"Hazard.DAT", "AssignTo", "@AssignToName"},
    {"Hazard.DAT", "Priority", "Priority"},
    {"HazardAction.DAT", "ActionCode", "@ActionDescription"},
    {"HazardAction.DAT", "CompanyCode", "@CompanyName"},
    {"HazardAction.DAT", "PerformedBy", "@PerformedByName"},
    {"Incident.DAT", "AreaCode", "@AreaWithParents"},
    {"Incident.DAT", "AssignTo", "@AssignToName"},
    {"Incident.DAT", "NotifyBy", "@NotifyByName"},
    {"Incident.DAT", "HazardCode", "@HazardDescription"},
    {"Incident.DAT", "WitnessCode", "@WitnessName"},
    {"IncidentAction.DAT", "ActionCode", "@ActionDescription"},
    {"IncidentAction.DAT", "ContactCode", "@StaffName"},
    {"IncidentAction.DAT", "PerformedBy", "@PerformedByName"},
    {"IncidentAction.DAT", "CoordinatorCode", "@Coordinator"},
    {"IncidentAction.DAT", "PerformedCompanyCode", "@PerformedCompany"},
    {"IncidentCompensation.DAT", "ActionCode", "@ActionDescription"},
    {"IncidentCompensation.DAT", "ContactCode", "@StaffName"},
    {"IncidentCompensation.DAT", "CompanyCode", "@CompanyName"},
    {"IncidentCompensation.DAT", "AuthorisedBy", "@AuthorisedByName"},
    {"IncidentEmployee.DAT", "ContactCode", "@VictimName"},
    {"issue.DAT", "ItemCode", "@Description"},
    {"issue.DAT", "SupplierCode", "@SupplierName"},
    {"issue.DAT", "SupplierContactCode", "@SupplierContact"},
    {"MedicalHistory.DAT", "ActionCode", "@ActionDescription"},
    {"MedicalHistory.DAT", "PerformedBy", "@PerformedByName"},
    {"MedicalHistory.DAT", "PerformedByCompanyCode", "@PerformedByCompany"},
    {"membership.DAT", "MemberCode", "@MemberDescription"},
    {"performance.DAT", "PerformCode", "@PerformDescription"},
    {"performance.DAT", "PerformedBy", "@PerformedByName"},
    {"performance.DAT", "FollowBy", "@FollowByName"},
    {"position.DAT", "LocationCode", "@NameWithParents"},
    {"position.DAT", "ParentCode", "@ParentPosLocDesc"},
    {"position.DAT", "AuthorityCode", "@AuthorityName"},
    {"positionskill.DAT", "SkillCode", "@SkillDescription"},
    {"positionsuccessor.DAT", "ContactCode", "@comNameCombined"},
    {"remuneration.DAT", "ComponentCode", "@ComponentDescription"},
    {"remuneration.DAT", "Indicator", "@IndicatorDescription"},
    {"skill.DAT", "SkillCode", "@SkillDescription"},
    {"skill.DAT", "ReviewBy", "@ReviewByName"},
    {"staff.DAT", "CompanyCode", "LocLevelDescription1"},
};

// Compares table and field name as written, without the UPPER that step5 uses, so the mixed
// spelling of the entries, Area.DAT beside education.DAT, has to be kept. A pair that is not in
// the dictionary changes nothing. The MappedField column must exist, which step7 sees to before
// its first call.
void setMappedField(const char *table, const char *field, const char *mapped)
{
    runner(QStringLiteral("UPDATE \"rbField\" SET \"MappedField\" = :Mapped WHERE \"TableName\" = :TableName AND "
                          "\"FieldName\" = :FieldName"),
           {{QStringLiteral("Mapped"), QLatin1String(mapped)},
            {QStringLiteral("TableName"), QLatin1String(table)},
            {QStringLiteral("FieldName"), QLatin1String(field)}});
}

// The table and its two indexes are created only where they do not exist, so an installation that
// already has a Prescription table keeps it with its rows. The indexes must come after the table
// they are built on.
const char *const prescriptionStatements[] = {
    "alter table Report add AlternateRow boolean",
    "alter table Report add RichTextAsImage boolean",
    "alter table Reportdefault add AlternateRow boolean",
    "alter table Reportdefault add RichTextAsImage boolean",
    "CREATE TABLE IF NOT EXISTS \"Prescription\" (\"Code\" integer, \"MedicationCode\" integer, \"RegularFlag\" "
    "boolean, \"Dosage\" float, \"DosageType\" char(10), \"Method\" char(50), \"Frequency\" float, \"FrequencyType\" "
    "char(20), \"ReviewDate\" date, \"StartDate\" date, \"EndDate\" date, \"PrescribedByCode\" integer, "
    "\"ReviewedByCode\" integer, \"DiscontinuedDate\" date, \"SignedByCode\" integer, \"Comments\" memo, "
    "\"StaffCode\" integer, \"ActiveFlag\" boolean, PRIMARY KEY (\"Code\"))",
    "CREATE INDEX IF NOT EXISTS \"StaffCode\" ON \"Prescription\" (\"StaffCode\")",
    "CREATE INDEX IF NOT EXISTS \"MedicationCode\" ON \"Prescription\" (\"MedicationCode\")",
};

// List, short and long description, parent, protection, first parameter number.
struct PrescriptionList
{
    // The number of the list, used both as the code in TableCode and as the key in Table.
    int code;
    const char *name;
    const char *description;
    // The list this one hangs under: 330 itself under 320, the other four under 330.
    int parent;
    // The renumbering in prescriptionLists9 writes the same values for itself, N for list 330 and
    // AN for the rest; a change here has to be made there too.
    const char *protection;
    // Goes into ParameterNumber1 of newly inserted rows only; renumbered lists keep the number
    // they have.
    int parameter;
};

// The parent 330 comes before its sublists, so it is inserted before any row that refers to it.
// Number 332 is not used.
const PrescriptionList prescriptionLists[] = {
    {330, "Prescript", "Prescriptions", 320, "N", 34},   {331, "MedType", "Medication Type", 330, "AN", 0},
    {333, "Method", "Dosage Method", 330, "AN", 0},      {334, "FreqType", "Frequency Type", 330, "AN", 0},
    {335, "DosageType", "Dosage Type", 330, "AN", 0},
};

// Old list, new list: the lists of an installation that made its own.
const std::pair<int, int> prescriptionRenumbering[] = {{600, 330}, {601, 331}, {602, 335}, {603, 333}, {604, 334}};

// Ends with the same five list numbers in either case. A database without prescription lists gets
// them inserted; one that has its own under 600 to 604 keeps those rows and has them renumbered,
// so the entries below them are not lost. The registration in Table and rbTable then follows for
// both.
void prescriptionLists9()
{
    // Both the code and the short name are tested, so a list 600 that serves some other purpose is
    // left alone and the lists are inserted as new.
    const bool ownLists = Custom::UpgradeHasRows(
        QStringLiteral("SELECT \"Code\" FROM \"TableCode\" WHERE \"Code\" = 600 AND \"DescriptionShort\" = 'Prescript'"));
    if (!ownLists) {
        // NOAUTOINC is needed for the lists to get exactly these codes, to which the parent
        // numbers refer.
        for (const PrescriptionList &list : prescriptionLists)
            runner(QStringLiteral("INSERT INTO \"TableCode\" NOAUTOINC (\"Code\", \"DescriptionShort\", \"DescriptionLong\", "
                                  "\"ParentCode\", \"Protected\", \"ParameterNumber1\") VALUES (:Code, :Short, :Long, "
                                  ":Parent, :Protection, :Number)"),
                   {{QStringLiteral("Code"), list.code},
                    {QStringLiteral("Short"), QLatin1String(list.name)},
                    {QStringLiteral("Long"), QLatin1String(list.description)},
                    {QStringLiteral("Parent"), list.parent},
                    {QStringLiteral("Protection"), QLatin1String(list.protection)},
                    {QStringLiteral("Number"), list.parameter}});
    } else {
        // Old and new numbers do not overlap, so no list is picked up twice and the order of the
        // pairs is free. The sublists are not renumbered in sequence: 602 becomes 335, while 603
        // and 604 become 333 and 334.
        for (const auto &[old, renumbered] : prescriptionRenumbering) {
            const QVariantMap codes = {{QStringLiteral("Old"), old},
                                       {QStringLiteral("New"), renumbered},
                                       {QStringLiteral("Protection"), old == 600 ? QStringLiteral("N") : QStringLiteral("AN")}};
            runner(QStringLiteral("UPDATE \"TableCode\" SET \"Code\" = :New, \"Protected\" = :Protection WHERE "
                                  "\"Code\" = :Old"),
                   codes);
            // Whatever hung under the old number has to follow it. For the pair 600 and 330 this
            // moves the sublists themselves; for 601 and 331 it moves the entries of that list.
            // Left out, they would point to a parent that is gone.
            runner(QStringLiteral("UPDATE \"TableCode\" SET \"ParentCode\" = :New WHERE \"ParentCode\" = :Old"), codes);
        }
    }
    // Runs after both branches, as the lists now have the same numbers whether they were inserted
    // or renumbered.
    for (const PrescriptionList &list : prescriptionLists)
        runner(QStringLiteral("INSERT INTO \"Table\" (\"Table\", \"Description\", \"ParameterFlag\") VALUES (:Code, :Name, "
                              "'NNNNNNNNNNNNNN')"),
               {{QStringLiteral("Code"), list.code}, {QStringLiteral("Name"), QLatin1String(list.name)}});
    // The test keeps a database that already lists the table from getting a second row for it.
    if (!Custom::UpgradeHasRows(QStringLiteral("SELECT \"TableName\" FROM \"rbTable\" WHERE \"TableName\" = 'Prescription.Dat'")))
        runner(QStringLiteral("INSERT INTO \"rbTable\" (\"TableName\", \"TableAlias\", \"KeyFieldName\") VALUES "
                              "('Prescription.Dat', 'Prescription', 'Code')"));
}

// The datasets the link reads from EPayDay's own table of employees.
struct EPayDayDataset
{
    // The name under which the dataset is stored for the EPayDay template.
    const char *name;
    // Only stored here as text, not run; its column aliases, such as PayrollKey and HireDate, are
    // the names its result will carry.
    const char *query;
    // True for Employee and ContactDetails, false for the other two.
    bool employeeSub;
    bool linkingKeys;
};

// The CASE expressions search five pairs of type and value columns and take the first that fits:
// if InternetType1 is not 'B' but InternetType2 is, EmailAddress is Internet2, even when a later
// pair would fit as well. There is no ELSE, so an employee without such an entry gets NULL. The
// same holds for MobilePhone with type 'M'.
const EPayDayDataset ePayDayDatasets[] = {
    {"Employee",
     "SELECT EmployeeCode AS PayrollKey, FirstNames, Surname, StartDate AS HireDate, Gender AS Sex, DateOfBirth AS "
     "BirthDate, MaritalStatus, Status, TerminationDate AS TerminateDate, CASE WHEN InternetType1 = 'B' THEN Internet1 "
     "WHEN InternetType2 = 'B' THEN Internet2 WHEN InternetType3 = 'B' THEN Internet3 WHEN InternetType4 = 'B' THEN "
     "Internet4 WHEN InternetType5 = 'B' THEN Internet5 END AS EmailAddress FROM Employees ORDER BY Surname",
     true, true},
    {"ContactDetails",
     "SELECT EmployeeCode AS PayrollKey, Address, Locality, State, Country, PostCode, HomePhone, 'Home' AS AddressType, "
     "'Home' AS PhoneType, 'Mobile' AS MobileType, CASE WHEN PhoneType1 = 'M' THEN Phone1 WHEN PhoneType2 = 'M' THEN "
     "Phone2 WHEN PhoneType3 = 'M' THEN Phone3 WHEN PhoneType4 = 'M' THEN Phone4 WHEN PhoneType5 = 'M' THEN Phone5 END "
     "AS MobilePhone FROM Employees",
     true, true},
    {"LeaveAccruals",
     "SELECT EmployeeCode AS PayrollKey, AnnualLeaveHours, SickLeaveHours, LongServiceLeaveHours, RDOHours, "
     "TimeInLieuHours, 0 AS Prorata, 'Hours' AS Unit FROM Employees",
     false, true},
    {"FrequencyTypes", "SELECT DISTINCT PayFrequency FROM Employees", false, true},
};

} // namespace

QStringList step4Schema()
{
    // The incumbent names become a memo column, and step4 changes the field dictionary to match.
    return addColumnsSql(step4Columns()) << QStringLiteral("ALTER TABLE \"Position\" REDEFINE \"IncumbentNamesCurrent\" MEMO");
}

QStringList step6Schema()
{
    // Gives the column the same type and width with which step 1 adds it to Position.
    return {QStringLiteral("alter table Position redefine LocLevelDescription1 char(50)")};
}

QStringList step7Schema()
{
    // MappedField is what setMappedField writes to, so these statements must have run before any
    // call of it.
    return {QStringLiteral("alter table rbField add MappedField char(30)"),
            QStringLiteral("alter table Report add AlternateRow boolean"),
            QStringLiteral("alter table Report add RichTextAsImage boolean")};
}

QStringList step9Schema()
{
    QStringList statements;
    for (const char *statement : prescriptionStatements)
        statements << QString::fromUtf8(statement);
    return statements;
}

QStringList step11Schema()
{
    return {QStringLiteral("alter table Staff add TerminateAudit memo at 33;"),
            QStringLiteral("alter table staff redefine Class varchar(40);")};
}

QStringList step13Schema()
{
    // Both columns are changed by one ALTER TABLE, so they count as a single statement in the
    // list.
    return {QStringLiteral("alter table Staff redefine EmailAddress char(100), redefine EmailAddress2 char(100)")};
}

// The schema has to come first, because both the copy for current employees and the filling for
// leavers need the Previous columns. The report templates are converted last and depend on
// neither.
void step4()
{
    runAll(step4Schema(), direct);
    // Keeps the field dictionary in line with the column just turned into a memo: its data type
    // changes, and it is no longer offered for searching or sorting. The names are compared in
    // capitals, so the spelling in the dictionary does not matter.
    direct(QStringLiteral("UPDATE \"rbField\" SET \"Searchable\" = 'F', \"Sortable\" = 'F', \"DataType\" = 'dtMemo' WHERE "
                          "UPPER(\"TableName\") = 'POSITION.DAT' AND UPPER(\"FieldName\") = 'INCUMBENTNAMESCURRENT'"));
    copyCurrentPositions();
    fillPreviousPositionsOfLeavers();
    ReportTemplateBitmapToJpeg();
}

// Changes rows only, so this step has no schema entry. The rights routine is passed on directly,
// since unlike those of steps 2 and 9 it takes the administrator flag.
void step5()
{
    rewriteUserRights(rightsOfStep5);
    for (const ContactRole &role : contactRoles)
        direct(QStringLiteral("UPDATE \"rbField\" SET \"ContactType\" = :Type, \"ContactTypeAlias\" = :Alias WHERE "
                              "UPPER(\"TableName\") = :TableName AND UPPER(\"FieldName\") = :FieldName"),
               {{QStringLiteral("Type"), QLatin1String(role.type)},
                {QStringLiteral("Alias"), QLatin1String(role.alias)},
                {QStringLiteral("TableName"), QLatin1String(role.table)},
                {QStringLiteral("FieldName"), QLatin1String(role.field)}});
    // No table name is given, so the new wording goes to each field called HireDate in the
    // dictionary, and it replaces an alias the user had chosen.
    direct(QStringLiteral("UPDATE \"rbField\" SET \"FieldAlias\" = 'Hired Date', \"UserAlias\" = 'Hired Date' WHERE "
                          "\"FieldName\" = 'HireDate'"));
}

void step6()
{
    // From this step on the statements go through runner, where steps 1, 2, 4 and 5 use direct.
    runAll(step6Schema(), runner);
}

// The columns must be added before the loop, as each call in it writes to MappedField.
void step7()
{
    runAll(step7Schema(), runner);
    for (const auto &mapped : mappedFields)
        setMappedField(mapped[0], mapped[1], mapped[2]);
}

// The new table is created before its lists and reports are entered. prescriptionLists9 also has
// to precede any use of list numbers 330 to 335, since before it they may still be 600 to 604.
void step9()
{
    rewriteUserRights([](QString &rights, bool) { rightsOfStep9(rights); });
    runAll(step9Schema(), runner);
    prescriptionLists9();
    insertPrescriptionReports();
}

void step11()
{
    runAll(step11Schema(), runner);
}

// Sets one pair that also stands in mappedFields, with the same value, so a row step7 has already
// set does not change.
void step12()
{
    setMappedField("IncidentAction.DAT", "CoordinatorCode", "@Coordinator");
}

void step13()
{
    runAll(step13Schema(), runner);
}

// Replaces the four datasets of the EPayDay template. Because the old rows are deleted first,
// running it again gives the same four rows and no duplicates.
void step17()
{
    // The payroll link's tables come with the 4.0.0 script; without them there is nothing to replace.
    if (!Custom::UpgradeDatabase().tableExists(QStringLiteral("PLProgramDataset")))
        return;
    // Limited to the one template, so datasets stored for other payroll systems stay as they are.
    runner(QStringLiteral("DELETE from PLProgramDataset WHERE TemplateId = 'EPayDay';"));
    // The INSERT names no columns, so the six values must match the table's columns in number and
    // order: template, name, query, the two flags and a last column left NULL. A column added to
    // PLProgramDataset before this step would make it fail.
    for (const EPayDayDataset &dataset : ePayDayDatasets)
        runner(QStringLiteral("INSERT INTO PLProgramDataset VALUES ('EPayDay', :Name, :Query, :EmployeeSub, "
                              ":LinkingKeys, NULL)"),
               {{QStringLiteral("Name"), QLatin1String(dataset.name)},
                {QStringLiteral("Query"), QLatin1String(dataset.query)},
                {QStringLiteral("EmployeeSub"), dataset.employeeSub},
                {QStringLiteral("LinkingKeys"), dataset.linkingKeys}});
}

} // namespace Upgrade
