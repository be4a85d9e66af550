// Steps 1 to 3: location columns, the large 3.3.0 step and the pictures.

#include "CustomStepRoutines.h"
#include "CustomSteps.h"
#include "EmploymentStrings.h"
#include "ListingReports.h"
#include "RemunerationTotals.h"
#include "StepSupport.h"

#include "engine/Field.h"
#include "engine/Table.h"
#include "shared/ShareState.h"

#include <QDir>

namespace Upgrade {

namespace {

// Yields 34 columns: for Staff, Position and Area the full location name and ten level columns, 3
// x 11 = 33, and then the web address of AreaGuideline. Each entry holds table, column, type and a
// number that goes to addColumnsSql unchanged.
QList<AddedColumn> step1Columns()
{
    static const char *const levels[] = {"LocLevelDescription10", "LocLevelDescription9", "LocLevelDescription8",
                                         "LocLevelDescription7",  "LocLevelDescription6", "LocLevelDescription5",
                                         "LocLevelDescription4",  "LocLevelDescription3", "LocLevelDescription2",
                                         "LocLevelDescription1"};
    // Table by table, each table's columns in the order they are added.
    const AddedColumn names[] = {{"Staff", "LocNameWithParents", "CHAR(250)", 0},
                                 {"Position", "LocNameWithParents", "CHAR(250)", 36},
                                 {"Area", "LocNameWithParents", "CHAR(250)", 28}};
    // Runs parallel to names: index 0 is Staff, 1 Position, 2 Area. The levels of Position and
    // Area carry the number after that of their name column, 36 and 37, 28 and 29, while both stay
    // 0 for Staff.
    const int levelsAt[] = {0, 37, 29};
    QList<AddedColumn> columns;
    // The bound 3 is the length of both names and levelsAt; a further table needs an entry in each
    // and a higher bound. The levels go in from 10 down to 1, all with the same number for a
    // table, so the order of the array matters for the order of the statements.
    for (int table = 0; table < 3; ++table) {
        columns << names[table];
        for (const char *level : levels)
            columns << AddedColumn{names[table].table, level, "CHAR(50)", levelsAt[table]};
    }
    columns << AddedColumn{"AreaGuideline", "WebAddress", "CHAR(200)", 8};
    return columns;
}

// One text for the FieldList column of the import definition that step1 inserts. Entries are
// parted by commas, each a field name, a bar and a number, and the three literals join without a
// break, so each but the last must end in its comma.
const char *const hr3Fields =
    "PayrollKey|6,Title|4,FirstName|20,Surname|25,PreferredName|15,EmploymentType|9,BirthDate|10,HireDate|10,"
    "TerminateDate|10,Sex|6,@AddressHomeStreet2|50,@AddressHomeSuburb|20,@AddressHomePostCode|4,"
    "@AddressHomeState|25,@PhoneHomeCountryCode|2,@PhoneHomeNumber|15,EmailAddress|30,SurnamePrevious|25";

// The entries are grouped by table with rising numbers inside each table; keep that when adding
// one. Each BOOLEAN column in this list is set to False by step2FlagResets, and several of the
// company code columns are filled by companyFromContact, so a new column of either kind may need
// an entry there as well.
const AddedColumn step2Columns[] = {
    {"Staff", "RemHoursWorked", "FLOAT", 74},
    {"Staff", "RemAvgEarn", "MONEY", 75},
    {"Staff", "RemHourlyRate", "FLOAT", 76},
    {"MedicalHistory", "Category", "CHAR(30)", 4},
    {"MedicalHistory", "PerformedByCompanyCode", "INTEGER", 10},
    {"MedicalHistory", "IsAction", "BOOLEAN", 14},
    {"Performance", "DateOther", "DATE", 6},
    {"Hazard", "CaseCode", "CHAR(20)", 3},
    {"Hazard", "CategoryShort", "CHAR(10)", 6},
    {"Hazard", "Category2", "CHAR(30)", 7},
    {"Hazard", "Category2Short", "CHAR(10)", 8},
    {"Hazard", "Category3", "CHAR(30)", 9},
    {"Hazard", "Category3Short", "CHAR(10)", 10},
    {"Hazard", "AssignTo", "INTEGER", 19},
    {"Hazard", "Priority", "CHAR(20)", 21},
    {"Hazard", "Risk", "CHAR(20)", 22},
    {"HazardAction", "Category", "CHAR(30)", 4},
    {"HazardAction", "CompleteFlag", "BOOLEAN", 13},
    {"Incident", "CaseCode", "CHAR(20)", 3},
    {"Incident", "CategoryShort", "CHAR(10)", 6},
    {"Incident", "Category2", "CHAR(60)", 7},
    {"Incident", "Category2Short", "CHAR(10)", 8},
    {"Incident", "Category3", "CHAR(60)", 9},
    {"Incident", "Category3Short", "CHAR(10)", 10},
    {"Incident", "Category4", "CHAR(60)", 11},
    {"Incident", "Category4Short", "CHAR(10)", 12},
    {"Incident", "Category5", "CHAR(60)", 13},
    {"Incident", "Category5Short", "CHAR(10)", 14},
    {"Incident", "WitnessCode", "INTEGER", 24},
    {"Incident", "RegisterFlag", "BOOLEAN", 25},
    {"Incident", "HazardCode", "INTEGER", 26},
    {"IncidentEmployee", "BodyPartsShort", "CHAR(100)", 5},
    {"IncidentEmployee", "PositionAtTime", "CHAR(50)", 6},
    {"IncidentEmployee", "PositionStaffCodes", "CHAR(200)", 7},
    {"IncidentAction", "Category", "CHAR(30)", 6},
    {"IncidentAction", "FinishDate", "DATE", 9},
    {"IncidentAction", "FinishTime", "TIME", 10},
    {"IncidentAction", "Duration", "FLOAT", 11},
    {"IncidentAction", "DurationType", "CHAR(10)", 12},
    {"IncidentAction", "PerformedCompanyCode", "INTEGER", 14},
    {"IncidentAction", "CoordinatorCode", "INTEGER", 15},
    {"IncidentAction", "MeasureIncFlag", "BOOLEAN", 19},
    {"IncidentAction", "CompletedFlag", "BOOLEAN", 20},
    {"IncidentAction", "ShowInHistoryFlag", "BOOLEAN", 21},
    {"IncidentAction", "ShowInCompFlag", "BOOLEAN", 22},
    {"IncidentAction", "CompensationCode", "INTEGER", 23},
    {"IncidentAction", "HistoryCode", "INTEGER", 24},
    {"IncidentCompensation", "RejectFlag", "BOOLEAN", 11},
    {"IncidentCompensation", "InsurerPaidAmt", "MONEY", 12},
    {"IncidentCompensation", "InsurerAsOfDate", "DATE", 13},
    {"IncidentCompensation", "IsAction", "BOOLEAN", 14},
    {"Equipment", "CompanyContactCode", "INTEGER", 12},
    {"EquipmentHistory", "Category", "CHAR(30)", 4},
    {"EquipmentHistory", "CompleteFlag", "BOOLEAN", 14},
    {"CommitteePosition", "IncumbentCompanyCode", "INTEGER", 8},
    {"CommitteePosition", "PositionAtTime", "CHAR(50)", 9},
    {"CommitteePosition", "PositionStaffCodes", "CHAR(200)", 10},
    {"CommitteeMeeting", "Duration", "FLOAT", 8},
    {"CommitteeMeeting", "DurationType", "CHAR(10)", 9},
    {"CommitteeMeeting", "MinuteFileLocation", "CHAR(200)", 10},
    {"CommitteeAudit", "Category", "CHAR(30)", 4},
    {"CommitteeAudit", "Cost", "MONEY", 12},
    {"CommitteeAudit", "Contrib$", "MONEY", 13},
    {"CommitteeAudit", "Contrib%", "FLOAT", 14},
    {"CommitteeIssue", "ReportByCompanyCode", "INTEGER", 6},
    {"CommitteeIssue", "Category", "CHAR(30)", 8},
    {"CommitteeIssue", "Category2", "CHAR(30)", 9},
    {"CommitteeIssue", "ActionByCompanyCode", "INTEGER", 14},
    {"AreaGuideline", "Category", "CHAR(30)", 4},
    {"AreaGuideline", "ExpiryDate", "DATE", 5},
    {"AreaGuideline", "Active", "BOOLEAN", 11},
    {"AreaGuideline", "ShowInPolicyFlag", "BOOLEAN", 12},
    {"AreaGuideline", "PolicyCode", "INTEGER", 13},
    {"Issue", "SupplierCode", "INTEGER", 9},
    {"Issue", "SupplierContactCode", "INTEGER", 10},
};

// The new table is created only where it does not exist, so one that is already there keeps its
// columns and rows. Incident gets Category at 60 characters, the width of the Category2 to
// Category5 columns that the same step adds beside it.
const char *const step2Statements[] = {
    "CREATE TABLE IF NOT EXISTS \"LocationPolicy\" (\"Code\" INTEGER, \"LocationCode\" INTEGER, \"Type\" "
    "CHARACTER(30), \"Category\" CHARACTER(30), \"ExpiryDate\" DATE, \"ReviseDate\" DATE, \"Version\" CHARACTER(10), "
    "\"Target\" CHARACTER(30), \"FileLocation\" CHARACTER(100), \"WebAddress\" CHARACTER(200), \"Active\" BOOLEAN, "
    "\"IsGuideline\" BOOLEAN, \"Notes\" MEMO, \"NotesPlain\" MEMO, PRIMARY KEY (\"Code\"))",
    "ALTER TABLE \"Issue\" REDEFINE \"Identifier\" CHAR(50)",
    "ALTER TABLE \"Incident\" REDEFINE \"Category\" CHAR(60)",
};

// None of these has a WHERE clause, so each sets the flag in every row of its table. They belong
// directly after the columns are added; run later, on a database in use, they would wipe out flags
// that users have set.
const char *const step2FlagResets[] = {
    "UPDATE \"HazardAction\" SET \"CompleteFlag\" = False",
    "UPDATE \"Incident\" SET \"RegisterFlag\" = False",
    "UPDATE \"EquipmentHistory\" SET \"CompleteFlag\" = False",
    "UPDATE \"AreaGuideline\" SET \"Active\" = False, \"ShowInPolicyFlag\" = False",
    "UPDATE \"MedicalHistory\" SET \"IsAction\" = False",
    "UPDATE \"IncidentAction\" SET \"MeasureIncFlag\" = False, \"CompletedFlag\" = False, \"ShowInHistoryFlag\" = "
    "False, \"ShowInCompFlag\" = False",
    "UPDATE \"IncidentCompensation\" SET \"IsAction\" = False, \"RejectFlag\" = False",
};

// Report 4000 becomes 4012 and is placed under 4000 as its parent, in the live tables and their
// default twins alike. The field rows change number too, or they would lose their report.
// Afterwards no row is numbered 4000 until something inserts one, which is why this has to run
// before insertStep2Reports: a report 4000 added earlier would be moved as well.
const char *const step2Report4012[] = {
    "UPDATE \"ReportFields\" SET \"Number\" = 4012 WHERE \"Number\" = 4000",
    "UPDATE \"ReportFieldsDefault\" SET \"Number\" = 4012 WHERE \"Number\" = 4000",
    "UPDATE \"Report\" SET \"Number\" = 4012, \"ParentNumber\" = 4000, \"ParentTop\" = 60, \"EquivKey\" = 4000 WHERE "
    "\"Number\" = 4000",
    "UPDATE \"ReportDefault\" SET \"Number\" = 4012, \"ParentNumber\" = 4000, \"ParentTop\" = 60, \"EquivKey\" = 4000 "
    "WHERE \"Number\" = 4000",
};

// Listing fields that became plain columns.
const char *const renamedReportFields[][2] = {
    {"@RPO_PositionAsco", "AscoCode"},          {"@RPO_PositionAscoDescription", "AscoDescription"},
    {"@RPO_PositionFamily", "FamilyDescription"}, {"@RPO_PositionCreated", "Created"},
    {"@RPO_PositionCeased", "Ceased"},
};

// Plain updates by fixed number, so a list or code that does not exist is passed over without a
// row being made. step2 runs them after insertStep2CodeLists, which lets them reach rows that
// routine has put in.
const char *const step2Indicators[] = {
    "UPDATE \"Table\" SET \"ParameterFlag\" = 'NYNNNNNNNNNNNN', \"ParameterString1\" = 'Category' WHERE \"Table\" = 391",
    "UPDATE \"TableCode\" SET \"DescriptionShort\" = 'C' WHERE \"Code\" = 1059",
    "UPDATE \"TableCode\" SET \"DescriptionShort\" = 'H' WHERE \"Code\" = 1060",
    "UPDATE \"TableCode\" SET \"DescriptionShort\" = 'M' WHERE \"Code\" = 1061",
};

// Table, contact column, company column: the company of the contact named, where none is set.
const char *const companiesFromContacts[][3] = {
    {"CommitteeIssue", "ReportBy", "ReportByCompanyCode"},
    {"CommitteeIssue", "ActionBy", "ActionByCompanyCode"},
    {"CommitteeAudit", "PerformBy", "CompanyCode"},
    {"CommitteePosition", "Incumbent", "IncumbentCompanyCode"},
    {"MedicalHistory", "PerformedBy", "PerformedByCompanyCode"},
    {"Education", "FacilitatorCode", "CompanyCode"},
    {"IncidentAction", "PerformedBy", "PerformedCompanyCode"},
    {"Issue", "SupplierContactCode", "SupplierCode"},
    {"Equipment", "CompanyContactCode", "CompanyCode"},
    {"EquipmentHistory", "PerformBy", "CompanyCode"},
};

// Fills a company column from the contact named in the same row. With CommitteeIssue, ReportBy and
// ReportByCompanyCode, a row whose ReportBy is 12 gets company 7 when contact 12 has CompanyCode
// 7. A company already set, meaning above 0, is kept.
void companyFromContact(const char *table, const char *contact, const char *company)
{
    // The EXISTS test lets through only rows whose contact is found and has a company; without it
    // the subquery would give NULL or 0 for the others and write that into the row. The contact
    // column is qualified with the outer table's name, because a bare name inside the subquery
    // would be looked up in Contact first.
    direct(QStringLiteral("UPDATE \"%1\" SET \"%3\" = (SELECT C.\"CompanyCode\" FROM \"Contact\" C WHERE C.\"Code\" = "
                          "\"%1\".\"%2\") WHERE \"%2\" > 0 AND (\"%3\" IS NULL OR \"%3\" <= 0) AND EXISTS (SELECT C.\"Code\" "
                          "FROM \"Contact\" C WHERE C.\"Code\" = \"%1\".\"%2\" AND C.\"CompanyCode\" > 0)")
               .arg(QLatin1String(table), QLatin1String(contact), QLatin1String(company)));
}

// Moves the stored attachments of incidents one tab on, by rewriting their codes. It must run just
// once for a database: a second run would take an attachment from tab 1, now on 2, to 3, with
// nothing in the code to show that it had been moved before.
void shiftIncidentAttachments()
{
    // With product code HR the prefix is HROHSIncide and the query looks for HROHSIncide%. The
    // query only narrows the rows; shiftedIncidentAttachCode decides on each code and turns
    // HROHSIncide17_3 into HROHSIncide17_4, while a code with tab 4 stays as it is.
    const QString prefix = ShareState::instance().ProductCode + QStringLiteral("OHSIncide");
    const QString column = QStringLiteral("AttachCode");
    rewriteRows(
        QStringLiteral("Attachment"), {column}, QStringLiteral("\"AttachCode\" LIKE :Prefix"),
        [&](StoredRow &row) { row[column] = shiftedIncidentAttachCode(row.value(column).toString(), prefix); },
        {{QStringLiteral("Prefix"), prefix + QLatin1Char('%')}});
}

} // namespace

QStringList step1Schema()
{
    QStringList statements = addColumnsSql(step1Columns());
    // Duration is already a column of these three tables, so its type is changed rather than a
    // column added.
    for (const char *table : {"MedicalHistory", "CommitteeAudit", "EquipmentHistory"})
        statements << QStringLiteral("ALTER TABLE \"%1\" REDEFINE \"Duration\" FLOAT").arg(QLatin1String(table));
    return statements;
}

QStringList step2Schema()
{
    QStringList statements;
    for (const char *statement : step2Statements)
        statements << QString::fromUtf8(statement);
    // The order of the list is the order in which step2 runs it: the new table and the two
    // redefined columns first, then the added columns.
    return statements + addColumnsSql(step2Columns);
}

void step1()
{
    // The same list that UpgradeStepSchema hands out for step 1 is run here, so the description of
    // the schema and the real change cannot drift apart. The other steps with a schema in this
    // folder's routines work the same way.
    runAll(step1Schema(), direct);
    // NOAUTOINC lets the statement give the definition its fixed code 100 instead of taking the
    // next free number. The definition is of fixed format, so separator and quote letter stay
    // NULL.
    direct(QStringLiteral("INSERT INTO \"ImportDefinition\" NOAUTOINC (\"Code\", \"Description\", \"FixedFlag\", \"Separator\", "
                          "\"QuoteLetter\", \"FieldList\", \"DirectoryFileLoc\") VALUES (100, :Description, True, NULL, "
                          "NULL, :FieldList, :DirectoryFileLoc)"),
           {{QStringLiteral("Description"), QStringLiteral("HR3")},
            {QStringLiteral("FieldList"), QString::fromLatin1(hr3Fields)},
            {QStringLiteral("DirectoryFileLoc"), QStringLiteral("Import/HR3.txt")}});
}

// The order matters. The schema comes first because the flag resets and the company links write to
// columns it adds. Report 4000 is renumbered before new reports are inserted, and the code lists
// are inserted before the indicators update single codes.
void step2()
{
    runAll(step2Schema(), direct);
    runAll(step2FlagResets, direct);
    runAll(step2Report4012, direct);
    // Five renames in two tables make ten statements. The old name is compared whole, so the
    // rename of @RPO_PositionAsco does not touch @RPO_PositionAscoDescription.
    for (const auto &renamed : renamedReportFields)
        for (const char *table : {"ReportFields", "ReportFieldsDefault"})
            direct(QStringLiteral("UPDATE \"%1\" SET \"FieldName\" = :NewName WHERE \"FieldName\" = :OldName")
                       .arg(QLatin1String(table)),
                   {{QStringLiteral("NewName"), QLatin1String(renamed[1])}, {QStringLiteral("OldName"), QLatin1String(renamed[0])}});
    insertStep2CodeLists();
    insertStep2Reports();
    runAll(step2Indicators, direct);
    positionsAtTheTime();
    // The links do not depend on one another: each reads Contact, which none of them writes, so
    // their order is free.
    for (const auto &link : companiesFromContacts)
        companyFromContact(link[0], link[1], link[2]);
    // The rewrite is the same for administrators and other users, so the flag that comes with each
    // text is ignored here; step5 is the one that uses it.
    rewriteUserRights([](QString &rights, bool) { shiftRightsOfStep2(rights); });
    shiftIncidentAttachments();
    refreshRemunerationTotals();
}

// Hands the Photo column of four tables to convertPictures. No table is changed in its structure
// by a statement here, and step 3 accordingly has no schema entry.
void step3()
{
    for (const char *table : {"Staff", "Equipment", "Incident", "Hazard"})
        convertPictures(QLatin1String(table), QStringLiteral("Photo"));
}

} // namespace Upgrade
