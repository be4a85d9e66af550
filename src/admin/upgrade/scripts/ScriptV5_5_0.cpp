// 5.5.0: checklists, return to work after an incident, the areas and locations a user sees as
// rows of their own, a case-insensitive key of the field dictionary and the creation stamps.

#include "LaterScriptRows.h"
#include "ScriptRows.h"
#include "ScriptSchemas.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <QTime>

namespace Upgrade {

namespace {

using LaterScripts::step;

const char *const QuestionSetupTable =
    "CREATE TABLE IF NOT EXISTS QuestionSetup (Code AUTOINC, FormCode INTEGER, TabCode INTEGER, Question CHAR(250), ShowYesNo BOOLEAN, "
    "ShowSingle BOOLEAN, ShowCheckedBy BOOLEAN, ShowCheckedWhen BOOLEAN, ShowNotes BOOLEAN, Mandatory BOOLEAN, "
    "Sort INTEGER NOT NULL, UNIQUE PRIMARY KEY (Code))";
const char *const QuestionSetupIndex = "CREATE INDEX IF NOT EXISTS idxSort ON QuestionSetup (FormCode, TabCode, Sort)";
const char *const QuestionsTable =
    "CREATE TABLE IF NOT EXISTS Questions (Code AUTOINC, \"Key\" INTEGER, QuestionCode INTEGER, Yes BOOLEAN, No BOOLEAN, "
    "CheckedBy INTEGER, \"When\" TIMESTAMP, Notes CHAR(250), UNIQUE PRIMARY KEY (Code))";
// Code is a plain INTEGER here and not AUTOINC as in the other three tables, so whoever inserts a
// row has to supply it.
const char *const IncidentRTWTable =
    "CREATE TABLE IF NOT EXISTS IncidentRTW (Code INTEGER, IncidentCode INTEGER, ActionCode INTEGER, ContactCode INTEGER, "
    "Status CHAR(30), StartOn DATE, ExpireOn DATE, SuitableDutiesDuration FLOAT, SuitableDutiesDurationType INTEGER, "
    "SuitableDutiesDurationHours FLOAT, LostTime FLOAT, LostTimeType INTEGER, LostTimeHours FLOAT, PerformedBy INTEGER, "
    "PerformedCompanyCode INTEGER, InsurerNotifiedYes BOOLEAN, InsurerNotifiedNo BOOLEAN, MedCertForwarded BOOLEAN, "
    "MedCertForwardedWhen DATE, MedCertForwardedTo INTEGER, ShowInHistoryFlag BOOLEAN, HistoryCode INTEGER, "
    "Plan MEMO, PlanPlain MEMO, Notes MEMO, NotesPlain MEMO, CompensationCode INTEGER, UNIQUE PRIMARY KEY (Code))";
// KeyType tells what Key refers to: 1 a location, 2 an area. A user has a row for each, which
// replaces the fixed columns that item 22 drops.
const char *const UserAccessTable =
    "CREATE TABLE IF NOT EXISTS UserAccess (Code AUTOINC, UserCode CHAR(20), \"Key\" INTEGER, KeyType INTEGER, "
    "UNIQUE PRIMARY KEY (Code))";

// The last number is the place of the column. The numbers ascend within a table, so each already
// counts the columns added before it.
const AddedColumn incidentColumns[] = {
    {"Incident", "Comment", "CHAR(250)", 6},          {"Incident", "WitnessStatement", "BOOLEAN", 39},
    {"Incident", "Witness2Statement", "BOOLEAN", 42}, {"Incident", "ManagedBy", "INTEGER", 43},
    {"Incident", "ManagedBy2", "INTEGER", 44},        {"Incident", "ManagedBy3", "INTEGER", 45},
};
// The gaps, such as 16 and 17 between RemAvgEarn and TravellingFrom, are places held by columns
// that are not added here.
const AddedColumn victimColumns[] = {
    {"IncidentEmployee", "BirthDate", "DATE", 8},           {"IncidentEmployee", "Sex", "CHAR(10)", 9},
    {"IncidentEmployee", "EmploymentType", "CHAR(10)", 10}, {"IncidentEmployee", "Class", "CHAR(80)", 11},
    {"IncidentEmployee", "RemHoursWorked", "FLOAT", 12},    {"IncidentEmployee", "RemHrsWorkedType", "INTEGER", 13},
    {"IncidentEmployee", "RemHourlyRate", "FLOAT", 14},     {"IncidentEmployee", "RemAvgEarn", "MONEY", 15},
    {"IncidentEmployee", "TravellingFrom", "CHAR(50)", 18}, {"IncidentEmployee", "TravellingTo", "CHAR(50)", 19},
    {"IncidentEmployee", "TravellingMode", "CHAR(50)", 20}, {"IncidentEmployee", "RTWCoordinatorYes", "BOOLEAN", 21},
    {"IncidentEmployee", "RTWCoordinatorNo", "BOOLEAN", 22}, {"IncidentEmployee", "RTWCoordinatorCode", "INTEGER", 23},
    {"IncidentEmployee", "FirstAidYes", "BOOLEAN", 24},     {"IncidentEmployee", "FirstAidNo", "BOOLEAN", 25},
    {"IncidentEmployee", "FollowupCareYes", "BOOLEAN", 26}, {"IncidentEmployee", "FollowupCareNo", "BOOLEAN", 27},
    {"IncidentEmployee", "faActionCode", "INTEGER", 30},    {"IncidentEmployee", "faRTWCode", "INTEGER", 31},
    {"IncidentEmployee", "fcActionCode", "INTEGER", 32},    {"IncidentEmployee", "fcRTWCode", "INTEGER", 33},
};
const AddedColumn actionColumns[] = {{"IncidentAction", "CompletedOn", "DATE", 24},
                                     {"IncidentAction", "EvaluatedFlag", "BOOLEAN", 25}};
const AddedColumn compensationColumns[] = {{"IncidentCompensation", "Status", "CHAR(30)", 5},
                                           {"IncidentCompensation", "ClaimContact", "INTEGER", 8},
                                           {"IncidentCompensation", "LodgedOn", "DATE", 10}};
const AddedColumn medicalColumns[] = {{"MedicalHistory", "IsRTW", "BOOLEAN", 15}};

// AreaFlag is not dropped: fillUserAccess first folds AreaFlag2 and AreaFlag3 into it. Once this
// has run, the old location and area codes of the users are left only in UserAccess.
const char *const DroppedUserColumns = "ALTER TABLE \"User\" DROP LocationCode, DROP AreaCode, DROP AreaCode2, "
                                       "DROP AreaCode3, DROP AreaFlag2, DROP AreaFlag3";

// insertIncidentListsAndTables picks these by index, so the order of the rows is part of the item
// numbering; new lists belong at the end.
const LaterScripts::CodeList incidentLists[] = {
    {900, "IncTravelling", "IncTravelling", "Travelling Destinations", 811},
    {901, "IncTransportMode", "IncTransportMode", "Transport Modes", 811},
    {902, "IncRWTAction", "IncRWTAction", "RWT Action Types", 811},
    {903, "IncRWTStatus", "IncRWTStatus", "RWT Statuses", 811},
    {904, "IncCompStatus", "IncCompStatus", "Compensation Statuses", 811},
};

// The order matters: insertReturnToWorkReport cuts off the last row for the default layout, so
// ExpireOn has to stay last. The counts matter too: seven rows from item 26 end at 32 and eight
// from 33 end at 40, right before item 41.
const LaterScripts::ListingField rtwFields[] = {
    {"@IncidentDescription", 1, 1, false, true},
    {"@ActionDescription", 2, -1, true, false},
    {"StartOn", 3, 2, true, false},
    {"Status", 4, -1, true, false},
    {"@StaffName", 5, -1, true, false},
    {"@PerformedByName", 6, -1, true, false},
    {"Active", 7, -1, false, false, "=", "True"},
    {"ExpireOn", 14, -1, true, false}, // the current layout's alone
};

// ItemId is left out, so a copied row does not bring along its number from upd_rbitem.
const char *const CopiedItemColumns = "FolderId, Name, Size, ItemType, Type, \"User\", Modified, Deleted, Template";

QVariantMap named(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[name, value] : values)
        map.insert(QLatin1String(name), value);
    return map;
}

// The user's location (kind 1) and up to three areas (kind 2) as rows of UserAccess; the first
// area flag stands for all three. Read from columns that statement 22 drops, so it runs in the
// item's transaction and never again once the item is done.
void fillUserAccess()
{
    // Once item 22 has dropped the columns the SELECT below would fail, so a finished version must
    // not get that far.
    if (LaterScripts::versionFinished())
        return;
    const auto users =
        LaterScripts::selected(QStringLiteral("SELECT Code, LocationCode, AreaCode, AreaCode2, AreaCode3 FROM \"User\""));
    QList<QVariantMap> access;
    // Column 1 is the location, 2 to 4 are the areas. A user with LocationCode 5, AreaCode 12,
    // AreaCode2 0 and AreaCode3 NULL gets two rows, (5, 1) and (12, 2): NULL reads as 0, and
    // anything not above 0 means none.
    for (const QList<QVariant> &user : users)
        for (int column = 1; column <= 4; ++column)
            if (user.value(column).toLongLong() > 0)
                access << named({{"User", user.value(0)}, {"Key", user.value(column)}, {"Type", column == 1 ? 1 : 2}});
    // The 0 here and in the next step stands where other calls have an item number of their own;
    // in UpgradeV5_5_0 both fall between items 21 and 22.
    Custom::UpgradeStepEach(QStringLiteral("INSERT INTO UserAccess (UserCode, \"Key\", KeyType) VALUES (:User, :Key, :Type)"), 0,
                            access);
    // COALESCE is needed because a NULL AreaFlag is not equal to False and its row would be passed
    // over.
    step(0, QStringLiteral("UPDATE \"User\" SET AreaFlag = True WHERE COALESCE(AreaFlag, False) = False AND "
                           "(AreaFlag2 = True OR AreaFlag3 = True)"));
}

// One row less of every table and field name the dictionary holds twice: the one without an id
// when there is one.
void removeDictionaryDuplicates()
{
    Engine::Database &database = Custom::UpgradeDatabase();
    // The pairs are all read before the first delete, so the loop does not walk a result it is
    // changing. While a pair is there twice, the primary key of item 45 cannot be built.
    const auto pairs = LaterScripts::selected(
        QStringLiteral("SELECT TableName, FieldName FROM rbField GROUP BY TableName, FieldName HAVING COUNT(*) > 1"));
    for (const QList<QVariant> &pair : pairs) {
        const QVariantMap values = named({{"Table", pair.value(0)}, {"Field", pair.value(1)}});
        const QString where = QStringLiteral("TableName = :Table AND FieldName = :Field");
        if (Custom::UpgradeHasRows(QStringLiteral("SELECT FieldName FROM rbField WHERE %1 AND Id IS NULL").arg(where), values)) {
            // Rows without an id cannot be told apart by a statement: all go, and all but one come back.
            const auto blank = Engine::DatabaseSql::run(
                database, QStringLiteral("SELECT * FROM rbField WHERE %1 AND Id IS NULL").arg(where),
                [&](const QString &name) { return values.value(name); }, true);
            step(0, QStringLiteral("DELETE FROM rbField WHERE %1 AND Id IS NULL").arg(where), values);
            // Starting at 1 is what makes one row less: of two blank rows the second returns, and
            // of a single one, next to a row with an id, none does.
            for (qsizetype i = 1; i < blank.rows.size(); ++i) {
                QStringList names, marks;
                QVariantMap row;
                // The columns come from the result itself, so a row returns with all its values
                // whatever the table's layout. The placeholders are numbered, c0, c1 and so on, so
                // a field name need not serve as a parameter name.
                for (int c = 0; c < blank.record.count(); ++c) {
                    names << QStringLiteral("\"%1\"").arg(blank.record.fieldName(c));
                    marks << QStringLiteral(":c%1").arg(c);
                    row.insert(QStringLiteral("c%1").arg(c), blank.rows.at(i).value(c));
                }
                step(0, QStringLiteral("INSERT INTO rbField (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), row);
            }
        } else {
            // With ids the lowest goes: of 12 and 40 the row with 40 stays. arg() fills both
            // places of %1 with the same condition, and the two named values are bound in both.
            step(0, QStringLiteral("DELETE FROM rbField WHERE %1 AND Id = (SELECT MIN(Id) FROM rbField WHERE %1)").arg(where),
                 values);
        }
    }
}

void insertIncidentListsAndTables()
{
    using LaterScripts::insertCodeList;
    insertCodeList(incidentLists[0], 6, 7);
    insertCodeList(incidentLists[1], 8, 10);
    LaterScripts::addColumns(11, actionColumns);
    step(12, QLatin1String(IncidentRTWTable));
    LaterScripts::insertCounter(13, 838, "IncRTW", "Incident RTW", 820);
    insertCodeList(incidentLists[2], 14, 15);
    insertCodeList(incidentLists[3], 16, 17);
    LaterScripts::addColumns(18, compensationColumns);
    insertCodeList(incidentLists[4], 19, 20);
}

void insertReturnToWorkReport()
{
    using namespace LaterScripts;
    insertListingReport(24, QStringLiteral("ReportDefault"), 6141, "Listing", 6140, 110, "Incident RTW Listing");
    insertListingReport(25, QStringLiteral("Report"), 6141, "Listing", 6140, 110, "Incident RTW Listing");
    // A span over the array lets one table serve both layouts: the default takes 7 of the 8 rows,
    // the current one all 8.
    const std::span<const ListingField> all(rtwFields);
    insertListingFields(QStringLiteral("ReportFieldsDefault"), 6141, all.first(all.size() - 1), 26, false);
    insertListingFields(QStringLiteral("ReportFields"), 6141, all, 33, false);
}

// Checked first, so a category that is already there is neither doubled nor renamed. The id serves
// as the name too.
void addDisplayCategory(int number, const char *id)
{
    const QVariantMap values = named({{"Id", QLatin1String(id)}});
    if (!Custom::UpgradeHasRows(QStringLiteral("SELECT Id FROM PLDisplayCategory WHERE Id = :Id"), values))
        step(number, QStringLiteral("INSERT INTO PLDisplayCategory (Id, Name) VALUES (:Id, :Id)"), values);
}

// Unlike the alerts of 5.1.0 this one is enabled from the start. Its group begins with the product
// code, so it is put together at run time: with the code HR it would be HROHSIncide_4. The merge
// name matches the item Action Begins that copyDeliveredItems brings into folder 185.
void insertActionBeginsAlert()
{
    step(49,
         QStringLiteral("INSERT INTO EmailDefault (SortDisplay, EmailGroup, ParentCode, UseTable, UseField, \"Level\", "
                        "Description, DescriptionShort, EnableFlag, DefaultMerge, \"Trigger\", AutoSendFlag, TriggerBase, "
                        "TriggerNbr, TriggerType, TriggerTime, RecurFlag, recNew, recDelete, recModify) VALUES (NULL, "
                        ":Group, 185, 'IncidentRTW.DAT', 'Code', 3, 'Action Begins', 'ActBegins', True, 'Action Begins', "
                        "'D', False, 'MedCertForwardedWhen', 1, 'DA', :Time, False, False, False, True)"),
         named({{"Group", ShareState::instance().ProductCode + QStringLiteral("OHSIncide_4")}, {"Time", QTime(0, 0)}}));
}

void copyDeliveredItems()
{
    const QString columns = QLatin1String(CopiedItemColumns);
    step(50, QStringLiteral("INSERT INTO rbitem (%1) SELECT %1 FROM upd_rbitem WHERE (FolderId = 36 AND Name = 'Incident RTW') "
                            "OR (FolderId = 185 AND Name = 'Action Begins')")
                 .arg(columns));
    // Written once and used four times in the UPDATE. Items are matched by folder and name and the
    // ids are tested on the delivered side only, so a local item may have a different id.
    const QString match = QStringLiteral("FROM upd_rbitem u WHERE u.FolderId = rbItem.FolderId AND u.Name = rbItem.Name "
                                         "AND u.ItemId IN (177, 44, 176, 178)");
    // Without the EXISTS an item with no delivered counterpart would get NULL in all three
    // columns, since its subselects find no row.
    step(51, QStringLiteral("UPDATE rbItem SET Template = (SELECT u.Template %1), Size = (SELECT u.Size %1), "
                            "Modified = (SELECT u.Modified %1) WHERE EXISTS (SELECT u.ItemId %1)")
                 .arg(match));
}

QString stampSql(const QString &table)
{
    return QStringLiteral("alter table \"%1\" add CreatedBy char(20), add CreatedByEmployee char(100), add CreatedWhen timestamp")
        .arg(table);
}

// The tables of the product folder: those the catalogue keeps there and those it does not know.
bool inProductFolder(const QString &table)
{
    const Engine::TableDef *declared = Catalogue::findTable(table);
    return !declared || declared->database == QLatin1String("DBCustom");
}

} // namespace

void addCreationStamps()
{
    // Goes by the tables that are really in the database, while v5_5_0Schema goes by the
    // catalogue. UpgradeV5_5_0 calls it near its end, so tables made by earlier items are looked
    // at as well.
    for (const QString &table : Custom::UpgradeDatabase().tableNames())
        if (inProductFolder(table) && takesCreationStamp(table))
            step(0, stampSql(table)); // skipped where CreatedBy is there
}

bool takesCreationStamp(const QString &table)
{
    // Upper-casing makes the tests ignore case: rbField becomes RBFIELD and is left out. The
    // prefixes are tested as plain text, so a table called PlanItem would be left out too, as
    // PLANITEM starts with PL.
    const QString name = table.toUpper();
    return !name.contains(QLatin1Char(' ')) && !name.startsWith(QLatin1String("RB")) && !name.startsWith(QLatin1String("PL"))
        && !name.startsWith(QLatin1String("WEB")) && !name.contains(QLatin1String("PAYROLL"));
}

QStringList v5_5_0Schema()
{
    QStringList statements{QLatin1String(QuestionSetupTable), QLatin1String(QuestionsTable),
                           QLatin1String(IncidentRTWTable), QLatin1String(UserAccessTable)};
    statements << LaterScripts::addColumnsSql(
        {incidentColumns, victimColumns, actionColumns, compensationColumns, medicalColumns});
    // The script drops the old primary key before this statement; the list holds the addition
    // alone.
    statements << QStringLiteral("ALTER TABLE rbField ADD NOCASE PRIMARY KEY (TableName, FieldName)");
    for (const Engine::TableDef *table : Catalogue::tablesOf(QStringLiteral("DBCustom")))
        if (takesCreationStamp(table->name) && table->column(QStringLiteral("CreatedBy")))
            statements << stampSql(table->name);
    return statements;
}

QStringList v5_5_0Drops()
{
    return {QLatin1String(DroppedUserColumns)};
}

} // namespace Upgrade

void UpgradeV5_5_0()
{
    using namespace Upgrade;
    const QString version = QStringLiteral("5.5.0");
    BeginUpgradeVersion(version);
    step(1, QLatin1String(QuestionSetupTable));
    step(2, QLatin1String(QuestionSetupIndex));
    step(3, QLatin1String(QuestionsTable));
    LaterScripts::addColumns(4, incidentColumns);
    LaterScripts::addColumns(5, victimColumns);
    insertIncidentListsAndTables();
    step(21, QLatin1String(UserAccessTable));
    // Has to stay between item 21, which makes the table it fills, and item 22, which drops the
    // columns it reads.
    fillUserAccess();
    removeDictionaryDuplicates();
    step(22, QLatin1String(DroppedUserColumns));
    // Both folders share their number; the item's one transaction keeps a resume from finding
    // only the first of them.
    ScriptRows::insertFolder(185, QStringLiteral("RTW"), 180, QStringLiteral("E"), 23);
    ScriptRows::insertFolder(585, QStringLiteral("RTW"), 580, QStringLiteral("L"), 23);
    insertReturnToWorkReport();
    // UserAlias = FieldName picks the rows whose alias is still the field's own name; an alias
    // that has been changed is kept. Item 47 does the same.
    step(41, QStringLiteral("UPDATE rbField SET FieldAlias = 'Notified On', UserAlias = 'Notified On' WHERE TableName = "
                            "'IncidentCompensation.DAT' AND FieldName = 'Date' AND UserAlias = FieldName"));
    addDisplayCategory(42, "User");
    addDisplayCategory(43, "Incident RTW");
    // The old key goes first, because a table holds only one primary key. In the new one StaffCode
    // and STAFFCODE of the same table are the same entry.
    step(44, QStringLiteral("DROP INDEX IF EXISTS rbField.PRIMARY"));
    step(45, QStringLiteral("ALTER TABLE rbField ADD NOCASE PRIMARY KEY (TableName, FieldName)"));
    step(46, QStringLiteral("DROP INDEX IF EXISTS rbField.idxTableNameFieldName"));
    step(47, QStringLiteral("UPDATE rbField SET UserAlias = 'In Leave?' WHERE TableName = 'IncidentAction.DAT' AND "
                            "FieldName = 'ShowInLeaveFlag' AND UserAlias = FieldName"));
    LaterScripts::addColumns(48, medicalColumns);
    insertActionBeginsAlert();
    copyDeliveredItems();
    addCreationStamps();
    MergeFieldDefinitionUpdates(version);
    EndUpgradeVersion(version);
}
