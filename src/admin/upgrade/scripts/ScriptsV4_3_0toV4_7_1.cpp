// 4.3.0 to 4.7.1: area and audit dates, equipment links, hazard and incident categories, area
// users, the payroll columns of employees, the keys on Code and the rights of the new incident tab.

#include "PayrollTemplateRows.h"
#include "ScriptRows.h"
#include "ScriptSchemas.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionScripts.h"

namespace Upgrade {

namespace {

using namespace ScriptRows;

// The update comes last because it fills the Active column that the first statement adds; without
// it existing areas would hold a null there.
const char *const AreaDates =
    "ALTER TABLE Area ADD Created DATE AT 3, ADD Ceased DATE AT 4, ADD Active BOOLEAN AT 5;\n"
    "ALTER TABLE CommitteeAudit ADD FollowUpBy INTEGER AT 15, ADD FollowUpOn DATE AT 16, ADD Completed BOOLEAN AT 17;\n"
    "update Area set Active = True";

const char *const EquipmentLinks = "ALTER TABLE Hazard ADD EquipmentCode INTEGER AT 5;\n"
                                   "ALTER TABLE Incident ADD EquipmentCode INTEGER AT 5";

const char *const HazardCategory4 = "ALTER TABLE Hazard ADD Category4 CHAR(30) AT 12;\n"
                                    "ALTER TABLE Hazard ADD Category4Short CHAR(10) AT 13";

const char *const AreaUsers = "ALTER TABLE \"User\" ADD AreaFlag BOOLEAN AT 22, ADD AreaCode INTEGER AT 23";

// Surname, a comma and the first name (either alone when the other is empty), then the title.
const char *const FullNames =
    "UPDATE Staff SET FullName = CASE WHEN COALESCE(Surname, '') = '' THEN COALESCE(FirstName, '') "
    "WHEN COALESCE(FirstName, '') = '' THEN Surname ELSE Surname || ', ' || FirstName END || "
    "CASE WHEN COALESCE(Title, '') = '' THEN '' WHEN COALESCE(Surname, '') = '' AND COALESCE(FirstName, '') = '' "
    "THEN Title ELSE ' ' || Title END";

const char *const ItemSettings =
    "ALTER TABLE rbItem ADD CustomDesc VARCHAR(100) AT 11, ADD CustomSettings MEMO AT 12, ADD SecurityID MEMO AT 13, "
    "ADD MenuCategory VARCHAR(100) AT 14, ADD DataViewName VARCHAR(50) AT 15";

const char *const EducationScore = "ALTER TABLE EDUCATION ADD Score INTEGER AT 16";

// The check of the tables before the items may have made the queue already.
const char *const PayrollQueue =
    "CREATE TABLE IF NOT EXISTS PayrollUpdate (Id AUTOINC NOT NULL, StaffCode INTEGER NOT NULL, Flag SMALLINT NOT NULL, "
    "Created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, ErrorMsg CHAR(250))";

// A column's name and SQL type. The position is not kept here: payColumnsSql counts it from the
// order of the entries, so inserting or moving one shifts the columns that follow.
struct PayColumn
{
    const char *name;
    const char *type;
};

const PayColumn payColumns[] = {
    {"payTFN", "CHAR(20)"},         {"payTFNDeclaredOn", "DATE"},    {"payTaxScale", "CHAR(5)"},
    {"payTaxWeeks", "INTEGER"},     {"payAustralianResident", "BOOLEAN"}, {"payAboriginal", "BOOLEAN"},
    {"sprFundName", "CHAR(50)"},    {"sprProvider", "INTEGER"},      {"sprMemberNbr", "CHAR(20)"},
    {"sprTFNSupplied", "BOOLEAN"},  {"payYTDGross", "MONEY"},        {"payYTDTax", "MONEY"},
    {"payYTDNet", "MONEY"},         {"payYTDNonTax", "MONEY"},       {"payYTDSuper", "MONEY"},
};

// One bank account's columns, still without the account number: payBankBSB becomes payBankBSB1 to
// payBankBSB3 in payColumnsSql. UpgradeV4_6_0 and UpgradeV4_6_2 spell out some of the finished
// names, so a rename here must be made there too.
const PayColumn bankColumns[] = {
    {"payBankActive", "BOOLEAN"},   {"payBankBSB", "CHAR(6)"},        {"payBankName", "CHAR(30)"},
    {"payBankBranch", "CHAR(30)"},  {"payBankAccountNbr", "CHAR(20)"}, {"payBankAccountName", "CHAR(30)"},
};

constexpr int FirstPayColumn = 125;

// The employee's pay columns at 125 to 159, one statement.
QString payColumnsSql()
{
    QStringList clauses;
    int at = FirstPayColumn;
    // Appends one clause and advances the shared counter, so the order of the calls alone sets the
    // positions. The first arg call fills %1 and %2 together and the second fills %3: the first
    // clause reads ADD payTFN CHAR(20) AT 125.
    const auto add = [&](const QString &name, const char *type) {
        clauses << QStringLiteral("ADD %1 %2 AT %3").arg(name, QLatin1String(type)).arg(at++);
    };
    for (const PayColumn &column : payColumns)
        add(QLatin1String(column.name), column.type);
    // The account is the outer loop, which keeps the six columns of an account together: 140 to
    // 145, 146 to 151 and 152 to 157. The two notes columns then take 158 and 159.
    for (int account = 1; account <= 3; ++account)
        for (const PayColumn &column : bankColumns)
            add(QLatin1String(column.name) + QString::number(account), column.type);
    add(QStringLiteral("payNotes"), "MEMO");
    add(QStringLiteral("payNotesPlain"), "MEMO");
    return QStringLiteral("ALTER TABLE STAFF ") + clauses.join(QStringLiteral(", "));
}

const char *const IncidentColumns[] = {
    "ALTER TABLE Incident ADD Category6 CHAR(60) AT 16, ADD Category6Short CHAR(10) AT 17, ADD Category7 CHAR(60) AT 18, "
    "ADD Category7Short CHAR(10) AT 19, ADD Category8 CHAR(60) AT 20, ADD Category8Short CHAR(10) AT 21, "
    "ADD Category9 CHAR(60) AT 22, ADD Category9Short CHAR(10) AT 23, ADD Risk CHAR(20) AT 24, "
    "ADD NotifyTime TIME AT 32, ADD Signed DATE AT 36, ADD Witness2Code INTEGER AT 37, ADD Signed2 DATE AT 38, "
    "ADD OccurrenceNotes MEMO AT 43, ADD OccurrenceNotesPlain MEMO AT 44",
    "ALTER TABLE IncidentCompensation ADD ClaimNbr CHAR(25) AT 6",
    "ALTER TABLE IncidentEmployee ADD ProportionWorked CHAR(25) AT 8, ADD ReportingTo INTEGER AT 9",
};

// The Code index on Staff is dropped before Code becomes the primary key, and "if exists" lets a
// database without that index pass. A primary key takes no duplicates, so Code must be distinct
// within each table.
const char *const codeKeys[] = {
    "drop index if exists Staff.Code",
    "ALTER TABLE Staff REDEFINE PRIMARY KEY (Code)",
    "ALTER TABLE Hazard REDEFINE PRIMARY KEY (Code)",
    "ALTER TABLE Incident REDEFINE PRIMARY KEY (Code)",
    "ALTER TABLE Equipment REDEFINE PRIMARY KEY (Code)",
};

// Writes the row of one code list under a fixed number; NOAUTOINC stores the number passed in
// instead of a generated one. Nothing here looks for an existing row, so UpgradeV4_7_1 does that
// before it calls.
void insertCodeList(int table, const QString &description)
{
    run(QStringLiteral("INSERT INTO \"Table\" NOAUTOINC (\"Table\", Description, ParameterFlag, KeyField) "
                       "VALUES (:Table, :Description, 'NNNNNNNNNNNNNN', 'Code')"),
        {{QStringLiteral("Table"), table}, {QStringLiteral("Description"), description}});
}

// Tab 2 of incidents came new with the rights of tab 1; the old tabs 2 to 4 move to 3 to 5. Only
// texts of the length of that version are moved, so a second run leaves them.
void moveIncidentTabRights(QString &rights, bool)
{
    constexpr int Length = 571;
    // Also keeps the indexes below in range, the highest being 244.
    if (rights.size() != Length)
        return;
    // Counting down reads each right before it is overwritten; counting up would spread tab 1's
    // right over all five places. With A B C D E at 90 to 94 the result is A A B C D, so the new
    // tab 2 starts as a copy of tab 1.
    for (const int first : {90, 240}) // 0-based positions of tab 1's view and change rights
        for (int position = first + 4; position > first; --position)
            rights[position] = rights[position - 1];
}

} // namespace

// Makes the statement available outside the unnamed namespace. COALESCE turns a null into an empty
// text, since joining a null would make the whole name null. Surname A, first name B and title C
// give "A, B C"; a title alone gives "C" without a leading space.
QString staffFullNamesSql()
{
    return QLatin1String(FullNames);
}

QStringList v4_3_0Schema()
{
    return {QLatin1String(AreaDates)};
}

QStringList v4_4_0Schema()
{
    return {QLatin1String(EquipmentLinks)};
}

QStringList v4_5_0Schema()
{
    return {QLatin1String(HazardCategory4)};
}

// Lists the structure statements of UpgradeV4_6_0 in the order they run there. The updates of
// FullName, the pay flags and Score are left out, as they fill rows rather than change tables.
QStringList v4_6_0Schema()
{
    return {QLatin1String(AreaUsers), QLatin1String(ItemSettings), payColumnsSql(), QLatin1String(EducationScore),
            QLatin1String(PayrollQueue)};
}

QStringList v4_7_0Schema()
{
    QStringList statements;
    for (const char *statement : IncidentColumns)
        statements << QLatin1String(statement);
    return statements;
}

} // namespace Upgrade

void UpgradeV4_3_0()
{
    Upgrade::runner(QLatin1String(Upgrade::AreaDates));
    PayrollTemplateRows::apply(QStringLiteral("4.3.0"), 2);
    Upgrade::MergeFieldDefinitionUpdates(QString());
}

void UpgradeV4_4_0()
{
    Upgrade::runner(QLatin1String(Upgrade::EquipmentLinks));
    PayrollTemplateRows::apply(QStringLiteral("4.4.0"), 2);
    Upgrade::MergeFieldDefinitionUpdates(QString());
}

// The number 891 is stored twice: as an entry below 810 in TableCode and as the number of its own
// list in Table. Both rows also carry the short text HzdCat4.
void UpgradeV4_5_0()
{
    Upgrade::runner(QLatin1String(Upgrade::HazardCategory4));
    ScriptRows::run(QStringLiteral("INSERT INTO TableCode NOAUTOINC (Code, DescriptionShort, DescriptionLong, ParentCode, "
                                   "Protected) VALUES (891, 'HzdCat4', 'Category 4', 810, 'AN')"));
    Upgrade::insertCodeList(891, QStringLiteral("HzdCat4"));
}

void UpgradeV4_5_1()
{
    PayrollTemplateRows::apply(QStringLiteral("4.5.1"), 1);
}

void UpgradeV4_6_0()
{
    using namespace Upgrade;
    runner(QLatin1String(AreaUsers));
    runner(QLatin1String(FullNames));
    PayrollTemplateRows::apply(QStringLiteral("4.6.0"), 3);
    runner(QLatin1String(ItemSettings));
    PayrollTemplateRows::apply(QStringLiteral("4.6.0"), 5);
    runner(payColumnsSql());
    // Has to follow payColumnsSql, which adds these six columns. Added columns start out null, and
    // with no WHERE every employee gets a definite True or False.
    runner(QStringLiteral("UPDATE STAFF SET payAustralianResident = True, payAboriginal = False, sprTFNSupplied = False, "
                          "payBankActive1 = False, payBankActive2 = False, payBankActive3 = False"));
    runner(QLatin1String(EducationScore));
    runner(QStringLiteral("update EDUCATION set Score = 0"));
    runner(QLatin1String(PayrollQueue));
    PayrollTemplateRows::apply(QStringLiteral("4.6.0"), 9);
    ScriptRows::addDisplayCategory(QStringLiteral("Payroll"));
    MergeFieldDefinitionUpdates(QStringLiteral("4.6.0"));
}

void UpgradeV4_6_2()
{
    PayrollTemplateRows::apply(QStringLiteral("4.6.2"), 1);
    // Widens the three BSB columns from the CHAR(6) of bankColumns to CHAR(7). payColumnsSql
    // creates them with 6, so this step has to come after UpgradeV4_6_0.
    Upgrade::runner(QStringLiteral("ALTER TABLE Staff REDEFINE payBankBSB1 CHAR(7);\nALTER TABLE Staff REDEFINE "
                                   "payBankBSB2 CHAR(7);\nALTER TABLE Staff REDEFINE payBankBSB3 CHAR(7)"));
    PayrollTemplateRows::apply(QStringLiteral("4.6.2"), 2);
    Upgrade::MergeFieldDefinitionUpdates(QStringLiteral("4.6.2"));
}

void UpgradeV4_6_3()
{
    PayrollTemplateRows::apply(QStringLiteral("4.6.3"), 1);
}

void UpgradeV4_6_4()
{
    PayrollTemplateRows::apply(QStringLiteral("4.6.4"), 1);
    Upgrade::runAll(Upgrade::codeKeys, Upgrade::runner);
}

void UpgradeV4_7_0()
{
    Upgrade::runAll(Upgrade::IncidentColumns, Upgrade::runner);
    Upgrade::rewriteUserRights(Upgrade::moveIncidentTabRights);
    Upgrade::MergeFieldDefinitionUpdates(QStringLiteral("4.7.0"));
}

void UpgradeV4_7_1()
{
    using namespace ScriptRows;
    static const CodeEntry lists[] = {
        {892, "IncCat6", "Categories 6", 811, "AN"},  {893, "IncCat7", "Categories 7", 811, "AN"},
        {894, "IncCat8", "Categories 8", 811, "AN"},  {895, "IncCat9", "Categories 9", 811, "AN"},
        {896, "PropWorked", "Proportion Worked", 811, "AN"},
    };
    // A number already present is skipped, so a repeated run adds just what is lacking: with 892
    // and 893 there, 894 to 896 go in.
    for (const CodeEntry &list : lists)
        if (!Custom::UpgradeHasRows(QStringLiteral("SELECT \"Table\" FROM \"Table\" WHERE \"Table\" = :Table"),
                                    {{QStringLiteral("Table"), list.code}}))
            Upgrade::insertCodeList(list.code, text(list.shortText));
    // TableCode is tested on its own, because a list may have its row in one table and not yet in
    // the other.
    for (const CodeEntry &list : lists)
        if (!Custom::UpgradeHasRows(QStringLiteral("SELECT Code FROM TableCode WHERE Code = :Code"),
                                    {{QStringLiteral("Code"), list.code}}))
            insertCodeEntry(list);
}
