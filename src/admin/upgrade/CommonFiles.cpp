/*
 * Upgrades the shared tables of the administration database one numbered step at a time.
 * UpgradeCommonFiles looks the number up in a map, runs the step found there and then clears a
 * range of code rows, whatever the number was. The ALTER and CREATE texts of steps 2, 5, 6 and 8
 * are built by functions of their own, which the step runs and UpgradeCommonFilesSchema merely
 * returns, so both work from the same text. Later steps lean on earlier ones: step 9 fills the Id
 * column that step 8 adds to rbField.
 */
#include "CommonFiles.h"

#include "ReportLibrary.h"
#include "StepSupport.h"
#include "UpgradeRunner.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Table.h"
#include "foundation/OptionsStore.h"
#include "platform/Clock.h"
#include "shared/MemIniFile.h"

#include <map>

namespace Upgrade {

namespace {

// The first entry must stay first, because cleanUp runs it again by its index. Both ends of each
// range are included: a TableCode row with Code 799 goes and 800 stays, but a row with Code 1500
// goes too when its ParentCode is 750.
const char *const step1Deletes[] = {
    "DELETE FROM \"TableCode\" WHERE (\"Code\" >= 700 AND \"Code\" <= 799) OR (\"ParentCode\" >= 700 AND "
    "\"ParentCode\" <= 799)",
    "DELETE FROM \"Table\" WHERE \"Table\" >= 700 AND \"Table\" <= 799",
    "DELETE FROM \"Report\" WHERE \"Number\" >= 12000 AND \"Number\" <= 12900",
    "DELETE FROM \"ReportDefault\" WHERE \"Number\" >= 12000 AND \"Number\" <= 12900",
    "DELETE FROM \"ReportFields\" WHERE \"Number\" >= 12000 AND \"Number\" <= 12900",
    "DELETE FROM \"ReportFieldsDefault\" WHERE \"Number\" >= 12000 AND \"Number\" <= 12900",
};

// Brings the stored date into one form, year-month-day, such as 2024-03-05. A date that comes back
// invalid is replaced by today's; a std::exception skips the write and lets step 1 finish.
void rewriteLastAccessed()
{
    try {
        MemIniFile &options = OptionsStore::OptionsIni();
        const QString section = QStringLiteral("Options");
        const QString key = QStringLiteral("LastAccessed");
        QDate date = OptionsStore::LastAccessed(options);
        if (!date.isValid())
            date = Clock::today();
        options.writeString(section, key, date.toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const std::exception &) {
        // An unreadable date stays as it was.
    }
}

// The tables' file format needs no upgrade here: the engine keeps one format.
void shared1()
{
    for (const char *statement : step1Deletes)
        direct(QString::fromUtf8(statement));
    rewriteLastAccessed();
}

const AddedColumn shared2Columns[] = {
    {"Registration", "IniSettings", "MEMO", 0}, {"User", "IniSettings", "MEMO", 0},
    {"Contact", "UserText", "CHAR(100)", 23},   {"Contact", "UserDate", "DATE", 24},
    {"Contact", "UserTable", "CHAR(100)", 25},
};

QStringList shared2Schema()
{
    return addColumnsSql(shared2Columns);
}

void shared2()
{
    runAll(shared2Schema(), direct);
    // The table number 60 here and the Code 60 of the next insert belong together; change one and
    // the other has to follow.
    direct(QStringLiteral("INSERT INTO \"Table\" (\"Table\", \"Description\", \"ParameterFlag\") VALUES (60, "
                          "'MiscTable', 'NNNNNNNNNNNNNN')"));
    // NOAUTOINC makes the engine store the given Code 60 instead of generating the next number.
    direct(QStringLiteral("INSERT INTO \"TableCode\" NOAUTOINC (\"Code\", \"DescriptionShort\", \"DescriptionLong\", "
                          "\"ParentCode\", \"Protected\") VALUES (60, 'MiscTable', 'Miscellaneous', 25, 'AN')"));
}

void shared3()
{
    convertPictures(QStringLiteral("Company"), QStringLiteral("Icon"));
}

// These tables receive the generated "Key" column in step 5. The same eleven are listed with "Key"
// as their key field in dictionaryKeys, so a table added here needs its entry there as well.
const char *const keyedTables[] = {"Children", "Citizenship", "Inoculation", "Medical", "Passport", "Visa",
                                   "Address", "AreaContact", "Emergency", "EmergencyConsideration", "Phone"};

// The index comes last because it needs EmailHistory to exist. Despite its name it covers the
// queue date and the contact code. IF NOT EXISTS lets the three statements run again on a database
// that already has these objects.
const char *const shared5Statements[] = {
    "CREATE TABLE IF NOT EXISTS \"Email\" (\"Code\" AUTOINC, \"EmailGroup\" CHARACTER(30), \"Group\" INTEGER, "
    "\"EmailKey\" INTEGER, \"Description\" CHARACTER(30), \"MergeChosen\" CHARACTER(30), \"Content\" MEMO, "
    "\"QueueFlag\" BOOLEAN, \"QueueDate\" DATE, \"QueueTime\" TIME, \"IgnoreFlag\" BOOLEAN, \"Status\" "
    "CHARACTER(30), PRIMARY KEY (\"Code\"))",
    "CREATE TABLE IF NOT EXISTS \"EmailHistory\" (\"Code\" AUTOINC, \"EmailCode\" INTEGER, \"ContactCode\" INTEGER, "
    "\"EmailAddress\" CHARACTER(100), \"EmailAlias\" CHARACTER(50), \"SendType\" CHARACTER(3), \"Trigger\" "
    "CHARACTER(6), \"Description\" CHARACTER(30), \"QueueDate\" DATE, \"QueueTime\" TIME, \"SuccessFlag\" BOOLEAN, "
    "\"NbrTries\" INTEGER, \"TriedDateTime\" MEMO, \"Content\" MEMO, \"CancelFlag\" BOOLEAN, \"CancelBy\" "
    "CHARACTER(20), \"CancelDate\" DATE, \"CancelTime\" TIME, \"OverriddenFlag\" BOOLEAN, \"RemergeFlag\" BOOLEAN, "
    "PRIMARY KEY (\"Code\"))",
    "CREATE INDEX IF NOT EXISTS \"idxEmpNo\" ON \"EmailHistory\" (\"QueueDate\", \"ContactCode\")",
};

// Table, key field of the field dictionary's tables.
const std::pair<const char *, const char *> dictionaryKeys[] = {
    {"AREA", "Code"}, {"AREAGUIDELINE", "Code"}, {"ASCO", "Code"}, {"COMMITTEE", "Code"},
    {"COMMITTEEAUDIT", "Code"}, {"COMMITTEEISSUE", "Code"}, {"COMMITTEEMEETING", "Code"},
    {"COMMITTEEPOSITION", "Code"}, {"COMPANY", "Code"}, {"CONTACT", "Code"}, {"EDUCATION", "Code"},
    {"EMAIL", "Code"}, {"EMAILDEFAULT", "Code"}, {"EMAILHISTORY", "Code"}, {"EMPLOYMENT", "Code"},
    {"EQUIPMENT", "Code"}, {"EQUIPMENTHISTORY", "Code"}, {"HAZARD", "Code"}, {"HAZARDACTION", "Code"},
    {"INCIDENT", "Code"}, {"INCIDENTACTION", "Code"}, {"INCIDENTCOMPENSATION", "Code"},
    {"INCIDENTEMPLOYEE", "Code"}, {"ISSUE", "Code"}, {"LOCATION", "Code"}, {"LOCATIONPOLICY", "Code"},
    {"MEDICALHISTORY", "Code"}, {"MEMBERSHIP", "Code"}, {"PERFORMANCE", "Code"}, {"POSITION", "Code"},
    {"POSITIONSKILL", "Code"}, {"POSITIONSTAFF", "Code"}, {"POSITIONSUCCESSOR", "Code"},
    {"REMUNERATION", "Code"}, {"SKILL", "Code"}, {"STAFF", "Code"}, {"TABLECODE", "Code"},
    {"ADDRESS", "Key"}, {"AREACONTACT", "Key"}, {"CHILDREN", "Key"}, {"CITIZENSHIP", "Key"},
    {"EMERGENCY", "Key"}, {"EMERGENCYCONSIDERATION", "Key"}, {"INOCULATION", "Key"}, {"MEDICAL", "Key"},
    {"PASSPORT", "Key"}, {"PHONE", "Key"}, {"VISA", "Key"}, {"COUNTRY", "Number"}, {"TABLE", "Table"},
};

// As the item's own connection sees the table, its earlier changes included.
bool columnIsText(const QString &table, const QString &column)
{
    // The answer is false for a missing table or column as well as for one of another type, so a
    // caller cannot tell these cases apart.
    const std::optional<Engine::SqlTable> stored = Engine::DatabaseSql::schemaOf(Custom::UpgradeDatabase())->findTable(table, false);
    if (!stored)
        return false;
    for (const Engine::SqlColumn &c : stored->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.type == Engine::FieldType::String || c.type == Engine::FieldType::Memo;
    return false;
}

// Turns the text column GroupFlag into a Boolean by way of the helper column GroupFlag1. Once
// converted, the column is no longer text, so a second call returns at the first check.
void groupFlagAsBoolean()
{
    if (!columnIsText(QStringLiteral("User"), QStringLiteral("GroupFlag")))
        return;
    direct(QStringLiteral("ALTER TABLE \"User\" ADD \"GroupFlag1\" BOOLEAN AT 6"));
    // Only the texts '0' and '-1' are translated. A row with anything else, or with no value,
    // keeps a null in GroupFlag1, and that null is carried into the new GroupFlag.
    direct(QStringLiteral("UPDATE \"User\" SET \"GroupFlag1\" = False WHERE \"GroupFlag\" = '0'"));
    direct(QStringLiteral("UPDATE \"User\" SET \"GroupFlag1\" = True WHERE \"GroupFlag\" = '-1'"));
    // The Boolean takes the old name and place: added anew at 5 and filled, as the dialect renames no column.
    direct(QStringLiteral("ALTER TABLE \"User\" DROP \"GroupFlag\""));
    direct(QStringLiteral("ALTER TABLE \"User\" ADD \"GroupFlag\" BOOLEAN AT 5"));
    // The copy has to come before the helper column is dropped, since by now GroupFlag1 holds the
    // only copy of the flags.
    direct(QStringLiteral("UPDATE \"User\" SET \"GroupFlag\" = \"GroupFlag1\""));
    direct(QStringLiteral("ALTER TABLE \"User\" DROP \"GroupFlag1\""));
}

// Adds a table to the dictionary unless the same pair of name and alias is there, compared without
// regard to case. A row for the same table under a different alias does not prevent the insert.
void dictionaryTable(const char *table, const char *alias)
{
    if (!Custom::UpgradeHasRows(QStringLiteral("SELECT \"TableName\" FROM \"rbTable\" WHERE UPPER(\"TableName\") = "
                                               "UPPER(:TableName) AND UPPER(\"TableAlias\") = UPPER(:Alias)"),
                                {{QStringLiteral("TableName"), QLatin1String(table)}, {QStringLiteral("Alias"), QLatin1String(alias)}}))
        direct(QStringLiteral("INSERT INTO \"rbTable\" (\"TableName\", \"TableAlias\") VALUES (:TableName, :Alias)"),
               {{QStringLiteral("TableName"), QLatin1String(table)}, {QStringLiteral("Alias"), QLatin1String(alias)}});
}

// E-mail tables, record keys and the user's e-mail columns.
QStringList shared5Tables()
{
    QStringList statements;
    for (const char *statement : shared5Statements)
        statements << QString::fromUtf8(statement);
    for (const char *table : keyedTables)
        statements << QStringLiteral("ALTER TABLE \"%1\" ADD \"Key\" AUTOINC AT 1").arg(QLatin1String(table));
    statements << QStringLiteral("ALTER TABLE \"User\" ADD \"EmailProcess\" BOOLEAN AT 19, ADD \"EmailLastChecked\" TIMESTAMP AT 20");
    return statements;
}

// Kept apart from shared5Tables because shared5 has work to do between the two lists.
const QStringList shared5Dictionary = {
    QStringLiteral("ALTER TABLE \"rbTable\" ADD \"KeyFieldName\" CHAR(30) AT 3"),
    QStringLiteral("ALTER TABLE \"rbField\" ADD \"ContactType\" CHAR(1) AT 10, ADD \"ContactTypeAlias\" CHAR(60) AT 11")};

// Gives the fixed statements only. The GroupFlag conversion and the dropping of UserAlias depend
// on what the database holds, so they are not in this list.
QStringList shared5Schema()
{
    return shared5Tables() + shared5Dictionary;
}

void shared5()
{
    runAll(shared5Tables(), direct);
    groupFlagAsBoolean();
    // The drop comes before the dictionary columns are added, so that position 3 for KeyFieldName
    // is counted in a table without UserAlias.
    if (Custom::UpgradeColumnExists(QStringLiteral("ALTER TABLE rbTable ADD UserAlias "), Custom::UpgradeCommonName))
        direct(QStringLiteral("ALTER TABLE \"rbTable\" DROP \"UserAlias\""));
    runAll(shared5Dictionary, direct);
    userSettingsIntoDatabase();
    replaceSampleContact();
    moveUserFolders();
    makeRoomForFixedFolders();
    insertFixedFolders();
    insertDeliveredItems();
    dictionaryTable("LocationPolicy.DAT", "Location Policies");
    dictionaryTable("Location.DAT", "Locations");
    // Runs after KeyFieldName has been added and the two location tables entered, so their rows
    // get a key as well. The names in dictionaryKeys must be upper case without extension: "AREA"
    // becomes "AREA.DAT" and is compared with the upper-cased stored name.
    for (const auto &[table, key] : dictionaryKeys)
        direct(QStringLiteral("UPDATE \"rbTable\" SET \"KeyFieldName\" = :Key WHERE UPPER(\"TableName\") = :TableName"),
               {{QStringLiteral("Key"), QLatin1String(key)}, {QStringLiteral("TableName"), QLatin1String(table) + QStringLiteral(".DAT")}});
}

// Contact column the dictionary describes: its alias and type.
void contactDictionaryRow(const char *field, const char *alias, const char *type)
{
    // A row that already describes the column is left untouched, even if its alias or type
    // differs. The comparison ignores case, which it must, as the insert below stores the table as
    // 'contact.DAT'.
    if (Custom::UpgradeHasRows(QStringLiteral("SELECT \"FieldName\" FROM \"rbField\" WHERE UPPER(\"TableName\") = "
                                              "'CONTACT.DAT' AND UPPER(\"FieldName\") = UPPER(:FieldName)"),
                               {{QStringLiteral("FieldName"), QLatin1String(field)}}))
        return;
    // The alias is bound once and fills both FieldAlias and UserAlias.
    Custom::UpgradeStep(QStringLiteral("INSERT INTO \"rbField\" (\"TableName\", \"FieldName\", \"FieldAlias\", "
                                       "\"UserAlias\", \"IgnoreFlag\", \"Selectable\", \"Searchable\", \"Sortable\", "
                                       "\"DataType\", \"AutoSearch\", \"Mandatory\") VALUES ('contact.DAT', :FieldName, "
                                       ":Alias, :Alias, False, 'T', 'T', 'T', :DataType, 'F', 'F')"),
                        0,
                        {{QStringLiteral("FieldName"), QLatin1String(field)},
                         {QStringLiteral("Alias"), QLatin1String(alias)},
                         {QStringLiteral("DataType"), QLatin1String(type)}});
}

// shared6 picks these statements by index, so their order and number are fixed. Position 26 is
// counted with LinkingKey already in place at 23; swapping the two would change the column layout.
QStringList shared6Schema()
{
    return {QStringLiteral("alter table Contact add LinkingKey char(50) at 23;"),
            QStringLiteral("alter table Contact add UserDate2 date at 26;")};
}

void shared6()
{
    const QStringList schema = shared6Schema();
    runner(schema.at(0));
    contactDictionaryRow("LinkingKey", "Linking Key", "dtString");
    runner(schema.at(1));
    contactDictionaryRow("UserDate2", "Misc Date 2", "dtDate");
}

// Widens the address columns of two tables with two statements in one text, parted by a semicolon.
// This step has no entry in sharedSchemas, so UpgradeCommonFilesSchema returns an empty list for
// 7.
void shared7()
{
    Custom::UpgradeStep(QStringLiteral("alter table contact redefine EmailAddress char(100), redefine EmailAddress2 "
                                       "char(100);alter table company redefine EmailAddress char(100)"),
                        0);
}

// The names must be parted by exactly a comma and one space, because shared8 puts its table prefix
// in by replacing that pair. Id is left out on purpose of this list: step 9 names it separately.
const QString deliveredColumns = QStringLiteral(
    "TableName, FieldName, FieldAlias, UserAlias, IgnoreFlag, Selectable, Searchable, Sortable, DataType, ContactType, "
    "ContactTypeAlias, AutoSearch, Mandatory, MappedField, Importable, ImportCategory, ImportVisible");

// Tells whether the table of delivered field rows is present. Without it step 8 only adds its
// columns and step 9 does nothing.
bool delivered()
{
    return Custom::UpgradeDatabase().tableExists(QStringLiteral("upd_rbfield"));
}

QStringList shared8Schema()
{
    return {QStringLiteral("ALTER TABLE rbField ADD \"Id\" INTEGER AT 1, ADD Importable boolean default true, ADD "
                           "ImportCategory VARCHAR(20), ADD ImportVisible BOOLEAN NOT NULL DEFAULT False;")};
}

void shared8()
{
    // The new columns have to exist before the insert, which names Importable, ImportCategory and
    // ImportVisible.
    runAll(shared8Schema(), runner);
    if (!delivered())
        return;
    // Adds only fields rbField lacks, so rows already there keep their captions and settings. The
    // second argument turns "TableName, FieldName" into "U.TableName, U.FieldName". The new rows
    // get no Id here.
    direct(QStringLiteral("INSERT INTO rbField (%1) SELECT %2 FROM upd_rbfield U WHERE NOT EXISTS (SELECT F.FieldName "
                          "FROM rbField F WHERE UPPER(F.TableName) = UPPER(U.TableName) AND UPPER(F.FieldName) = "
                          "UPPER(U.FieldName))")
               .arg(deliveredColumns, QStringLiteral("U.") + QString(deliveredColumns).replace(QStringLiteral(", "), QStringLiteral(", U."))));
}

// Brings the Ids in rbField into line with the delivered ones, row by row, and inserts fields that
// are still absent.
void shared9()
{
    if (!delivered())
        return;
    // The query has no parameters, so the lookup function has nothing to supply.
    const Engine::SqlRunResult rows = Engine::DatabaseSql::run(
        Custom::UpgradeDatabase(), QStringLiteral("SELECT TableName, FieldName, Id FROM upd_rbfield"),
        [](const QString &) { return QVariant(); }, true);
    for (const QList<QVariant> &row : rows.rows) {
        const QVariantMap key = {{QStringLiteral("TableName"), row.value(0)}, {QStringLiteral("FieldName"), row.value(1)}};
        const Engine::SqlRunResult found = Engine::DatabaseSql::run(
            Custom::UpgradeDatabase(),
            QStringLiteral("SELECT Id FROM rbField WHERE UPPER(TableName) = UPPER(:TableName) AND UPPER(FieldName) = "
                           "UPPER(:FieldName)"),
            [&](const QString &name) { return key.value(name); }, true);
        if (found.rows.isEmpty()) {
            // Here the names are compared exactly, which suffices because the key values were read
            // from upd_rbfield itself.
            direct(QStringLiteral("INSERT INTO rbField (Id, %1) SELECT Id, %1 FROM upd_rbfield WHERE TableName = "
                                  ":TableName AND FieldName = :FieldName")
                       .arg(deliveredColumns),
                   key);
            continue;
        }
        const QVariant old = found.rows.first().value(0);
        const QVariant given = row.value(2);
        if (old == given)
            continue;
        if (!old.isNull())
            direct(QStringLiteral("UPDATE rbField SET Id = NULL WHERE Id = :Old"), {{QStringLiteral("Old"), old}});
        // A delivered row without an Id writes nothing here, so a field that had 12 ends up with
        // null after the statement above.
        if (!given.isNull()) {
            QVariantMap withId = key;
            withId.insert(QStringLiteral("Id"), given);
            direct(QStringLiteral("UPDATE rbField SET Id = :Id WHERE UPPER(TableName) = UPPER(:TableName) AND "
                                  "UPPER(FieldName) = UPPER(:FieldName)"),
                   withId);
        }
    }
}

// Removes the TableCode rows from 700 to 799, and those under such a parent, after every step and
// not just in step 1.
void cleanUp()
{
    direct(QString::fromUtf8(step1Deletes[0]));
}

using Routine = void (*)();

// There is no step 4: that number, like any other not listed, runs cleanUp alone.
const std::map<int, Routine> sharedSteps = {{1, shared1}, {2, shared2}, {3, shared3}, {5, shared5},
                                            {6, shared6}, {7, shared7}, {8, shared8}, {9, shared9}};

using Schema = QStringList (*)();

const std::map<int, Schema> sharedSchemas = {{2, shared2Schema}, {5, shared5Schema}, {6, shared6Schema}, {8, shared8Schema}};

} // namespace

// Only builds text and changes nothing in the database. An empty list means either that the number
// has no step or that its step has no schema function.
QStringList UpgradeCommonFilesSchema(int number)
{
    const auto schema = sharedSchemas.find(number);
    return schema == sharedSchemas.end() ? QStringList() : schema->second();
}

// If the step throws, the exception passes to the caller and cleanUp is not reached.
void UpgradeCommonFiles(int number)
{
    if (const auto step = sharedSteps.find(number); step != sharedSteps.end())
        step->second();
    cleanUp();
}

} // namespace Upgrade
