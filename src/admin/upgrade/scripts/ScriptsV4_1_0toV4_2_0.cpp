// 4.1.0 and 4.2.0: area timesheets, lost time, the lookup indexes, passwords brought to hashes and
// the staff details copied into contacts.

#include "PayrollTemplateRows.h"
#include "ScriptRows.h"
#include "ScriptSchemas.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionScripts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "reportengine/Report.h"
#include "reportengine/TemplateFormat.h"
#include "shared/PasswordHash.h"
#include "shared/Scramblers.h"

#include <QHash>

namespace Upgrade {

namespace {

using namespace ScriptRows;

// The table comes first because both indexes need it and because v4_1_0Schema takes element 0 as
// the table's statement. IF NOT EXISTS lets all three run again.
const char *const areaTimesheetTable[] = {
    "CREATE TABLE IF NOT EXISTS AreaTimesheet (Code INTEGER, AreaCode INTEGER, Duration FLOAT, DurationType INTEGER, "
    "DurationHours FLOAT, PeriodStart DATE, PeriodEnd DATE, LinkingKey VARCHAR(50), PRIMARY KEY (Code)) "
    "DESCRIPTION 'Area Timesheet'",
    "CREATE INDEX IF NOT EXISTS idxPeriodStartCode ON AreaTimesheet (PeriodStart, AreaCode)",
    "CREATE INDEX IF NOT EXISTS idxAreaCode ON AreaTimesheet (AreaCode)",
};

// Also part of v4_1_0Schema. The three places ascend, so each already counts the columns added
// before it.
const char *const LostTimeColumns =
    "ALTER TABLE IncidentAction ADD LostTime FLOAT AT 19, ADD LostTimeType INTEGER AT 20, ADD LostTimeHours FLOAT AT 21";

constexpr ListingReport timesheetListing{6432, "Listing", 6430, 140, "Area Timesheets"};

// The first value has to be the number of timesheetListing, 6432, which ties the fields to their
// listing. The number of rows is taken with std::size, so rows can be added without changing the
// call.
const ReportField timesheetFields[] = {
    {6432, "NameWithParents", 1, 0, true, false, false, false, nullptr, 160, nullptr, false},
    {6432, "Duration", 2, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {6432, "PeriodStart", 3, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {6432, "PeriodEnd", 4, 0, true, false, false, false, nullptr, 0, nullptr, false},
    {6432, "LevelDescription1", 5, 1, false, false, false, false, nullptr, 0, nullptr, false},
    {6432, "LevelDescription2", 6, 2, false, false, false, false, nullptr, 0, nullptr, false},
    {6432, "LevelDescription3", 7, 3, false, false, false, false, nullptr, 0, nullptr, false},
    {6432, "LevelDescription4", 8, 4, false, false, false, false, nullptr, 0, nullptr, false},
    {6432, "LevelDescription5", 9, 5, false, false, false, false, nullptr, 0, nullptr, false},
    {6432, "LevelDescription6", 10, 6, false, false, false, false, nullptr, 0, nullptr, false},
};

// Outer joins keep a timesheet whose area or duration type is not found. Code and LinkingKey exist
// in both AreaTimesheet and Area, so Area's are also selected under names of their own ending in
// _2.
const char *const TimesheetQuery =
    "SELECT AreaTimesheet.*, Area.Code AS Code_2, Area.Level AS Level_2, Area.LinkingKey AS LinkingKey_2, Area.*, "
    "Tablecode.DescriptionLong, Tablecode.DescriptionShort FROM AreaTimesheet "
    "LEFT OUTER JOIN Area ON Area.Code = AreaTimesheet.AreaCode "
    "LEFT OUTER JOIN Tablecode ON Tablecode.Code = AreaTimesheet.DurationType";

// The data-view item: a template whose only content is the query the listing reads.
QByteArray timesheetTemplate()
{
    // Built in memory and saved to bytes, so the item needs no template file. masterPipeline names
    // the pipeline of the data view below, so the two AreaTimesheet texts have to change together.
    ReportEngine::Report report;
    report.name = QStringLiteral("Area Timesheet");
    report.masterPipeline = QStringLiteral("AreaTimesheet");
    report.dataViews << ReportEngine::DataView{QStringLiteral("Query_AreaTimesheet"), QStringLiteral("AreaTimesheet"),
                                               QStringLiteral("dbData"), QLatin1String(TimesheetQuery)};
    return ReportEngine::TemplateFormat::save(report);
}

// The lookup indexes, each named after its column.
struct LookupIndex
{
    // Serves as index name and as indexed column. StaffCode, for instance, names an index on
    // Medical and another on Inoculation, so the names are unique within a table only.
    const char *column;
    const char *table;
};

const LookupIndex lookupIndexes[] = {
    {"CompanyCode", "contact"},          {"Code", "Staff"},
    {"StaffCode", "Medical"},            {"StaffCode", "Inoculation"},
    {"AreaCode", "Hazard"},              {"AreaCode", "Incident"},
    {"AreaCode", "Equipment"},           {"AreaCode", "Committee"},
    {"AreaCode", "AreaGuideline"},       {"HazardCode", "HazardAction"},
    {"IncidentCode", "IncidentAction"},  {"ContactCode", "IncidentAction"},
    {"IncidentCode", "IncidentCompensation"}, {"ContactCode", "IncidentCompensation"},
    {"IncidentCode", "IncidentEmployee"}, {"ContactCode", "IncidentEmployee"},
    {"EquipmentCode", "EquipmentHistory"}, {"CommitteeCode", "CommitteeMeeting"},
    {"CommitteeCode", "CommitteeAudit"}, {"CommitteeCode", "CommitteeIssue"},
    {"CommitteeCode", "CommitteePosition"}, {"ContactCode", "AreaContact"},
    {"LocationCode", "locationpolicy"},
};

// One text for the whole list, which UpgradeV4_2_0 hands to a single runner call. The first entry
// becomes CREATE INDEX IF NOT EXISTS CompanyCode ON contact (CompanyCode) COMPRESS DUPBYTE, with
// %1 filled in twice.
QString lookupIndexText()
{
    QStringList statements;
    for (const LookupIndex &index : lookupIndexes)
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%1) COMPRESS DUPBYTE")
                          .arg(QLatin1String(index.column), QLatin1String(index.table));
    return statements.join(QStringLiteral(";\n"));
}

// The prescription lookups and the wider phone columns: one text, skipped whole once
// Prescription has its plain comments.
QString prescriptionText()
{
    static const char *const mapped[][2] = {{"MedicationCode", "@MedicationName"},
                                            {"PrescribedByCode", "@PrescribedByName"},
                                            {"ReviewedByCode", "@ReviewedByName"},
                                            {"SignedByCode", "@SignedByName"}};
    QStringList statements;
    // Upper() finds the table name in whatever case the dictionary holds it.
    const QString prescription = QStringLiteral("Upper(TableName) = 'PRESCRIPTION.DAT'");
    for (const auto &field : mapped)
        statements << QStringLiteral("UPDATE rbField SET MappedField = '%1' WHERE %2 AND FieldName = '%3'")
                          .arg(QLatin1String(field[1]), prescription, QLatin1String(field[0]));
    statements << QStringLiteral("UPDATE rbField SET DataType = 'dtString' WHERE %1 AND FieldName IN "
                                 "('Method', 'DosageType', 'FrequencyType')")
                      .arg(prescription);
    // This column marks the whole text as done, so a statement added here later would not reach a
    // store that already has CommentsPlain.
    statements << QStringLiteral("ALTER TABLE Prescription ADD CommentsPlain MEMO AT 17")
               << QStringLiteral("ALTER TABLE AreaTimesheet ADD HeadCount FLOAT AT 6")
               << QStringLiteral("ALTER TABLE Phone REDEFINE Number CHAR(50), REDEFINE PhoneMemo CHAR(70)")
               << QStringLiteral("ALTER TABLE Staff REDEFINE PhoneBusiness CHAR(50), REDEFINE PhoneHome CHAR(50), "
                                 "REDEFINE PhoneMobile CHAR(50)")
               << QStringLiteral("ALTER TABLE location REDEFINE PhoneSwitch CHAR(50), REDEFINE PhoneFax CHAR(50)");
    return statements.join(QStringLiteral(";\n"));
}

// Accepts the codes 32 to 126, space to tilde; an empty text passes. hashOldPassword takes this as
// the sign that decoding worked, so a password with an accented letter, such as é at 233, counts
// as not decoded.
bool isPrintable(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// An old keyed password becomes the hash the log-in checks (of the upper-cased text, which
// the log-in window enters). A hash is left, so a second run changes nothing; a text that does
// not decode is left too and named, and that user cannot log in until given a new password.
bool hashOldPassword(QString &stored, const QString &key, const QString &owner)
{
    // An empty password stays empty and is not hashed. False means that stored is unchanged, and
    // the callers then leave the row alone.
    if (stored.isEmpty() || PasswordHash::isHash(stored))
        return false;
    // Decoding works in place, so it is done on a copy; stored still holds the old text if the
    // result is rejected.
    QString plain = stored;
    StrUtils::KeyedXorCrypt(plain, key);
    if (!isPrintable(plain)) {
        noteForItem(QStringLiteral("The password of %1 was left: it does not decode; set a new one").arg(owner));
        return false;
    }
    stored = PasswordHash::make(plain.toUpper());
    return true;
}

void hashPasswords()
{
    const QString password = QStringLiteral("Password"), code = QStringLiteral("Code");
    // The user's code is both the key of the old text and the name given in the note.
    rewriteRows(QStringLiteral("User"), {code, password}, QString(), [&](StoredRow &row) {
        QString stored = row.value(password).toString();
        if (hashOldPassword(stored, row.value(code).toString(), row.value(code).toString()))
            row[password] = stored;
    });
    const QString web = QStringLiteral("WebPassword");
    // Only older stores have the column; the table may be in the other folder.
    const Engine::SqlRunResult registration = Engine::DatabaseSql::run(
        Custom::UpgradeDatabase(), QStringLiteral("SELECT * FROM Registration TOP 0"), [](const QString &) { return QVariant(); },
        true);
    // TOP 0 returns the columns without a row, and indexOf() gives a negative number for a name
    // that is not among them. Asking first keeps the rewrite below from naming a column that is
    // not there.
    if (registration.record.indexOf(web) < 0)
        return;
    // Only the primary registration is rewritten. Its code is the key, but the note calls it the
    // web log-in.
    rewriteRows(QStringLiteral("Registration"), {code, web}, QStringLiteral("\"Primary\" = True"), [&](StoredRow &row) {
        QString stored = row.value(web).toString();
        if (hashOldPassword(stored, row.value(code).toString(), QStringLiteral("the web log-in")))
            row[web] = stored;
    });
}

// These names are selected from Staff and written to Contact, so each must exist in both tables.
// The value at position i of a staff list belongs to name i here.
const QStringList contactDetails{QStringLiteral("Title"),     QStringLiteral("EmailAddress"),
                                 QStringLiteral("FullName"),  QStringLiteral("FirstName"),
                                 QStringLiteral("Surname"),   QStringLiteral("BirthDate"),
                                 QStringLiteral("Sex")};

// A contact whose names both differ from its employee's takes the employee's details.
void copyStaffDetailsToContacts()
{
    // If two employees point to one contact, the one read last wins, as insert() replaces the
    // entry.
    QHash<qint64, QVariantList> staffByContact;
    const auto rows = Engine::DatabaseSql::run(Custom::UpgradeDatabase(),
                                               QStringLiteral("SELECT ContactCode, %1 FROM Staff WHERE ContactCode IS NOT NULL")
                                                   .arg(contactDetails.join(QStringLiteral(", "))),
                                               [](const QString &) { return QVariant(); }, true)
                          .rows;
    // mid(1) drops ContactCode, so FirstName, column 4 of the result, is at 3, its position in
    // contactDetails.
    for (const auto &row : rows)
        staffByContact.insert(row.value(0).toLongLong(), row.mid(1));
    const int first = int(contactDetails.indexOf(QStringLiteral("FirstName")));
    const int surname = int(contactDetails.indexOf(QStringLiteral("Surname")));
    rewriteRows(QStringLiteral("Contact"), contactDetails, QString(), [&](StoredRow &row) {
        const auto staff = staffByContact.constFind(row.value(QStringLiteral("Code")).toLongLong());
        if (staff == staffByContact.cend())
            return;
        // One equal name is enough to leave the contact: Ann Smith against employee Ann Jones is
        // not touched. NULL and empty both read as an empty text, so two missing surnames count as
        // equal.
        if (staff->at(first).toString() == row.value(contactDetails.at(first)).toString()
            || staff->at(surname).toString() == row.value(contactDetails.at(surname)).toString())
            return;
        // All details are copied, so one that the employee lacks overwrites the contact's as well.
        for (int i = 0; i < contactDetails.size(); ++i)
            row[contactDetails.at(i)] = staff->at(i);
    });
}

} // namespace

QStringList v4_1_0Schema()
{
    return {QLatin1String(LostTimeColumns), QLatin1String(areaTimesheetTable[0])};
}

// Both statements stand in prescriptionText too, so a change here belongs there as well.
QStringList v4_2_0Schema()
{
    return {QStringLiteral("ALTER TABLE Prescription ADD CommentsPlain MEMO AT 17"),
            QStringLiteral("ALTER TABLE AreaTimesheet ADD HeadCount FLOAT AT 6")};
}

} // namespace Upgrade

void UpgradeV4_1_0()
{
    using namespace Upgrade;
    using namespace ScriptRows;
    addDisplayCategory(QStringLiteral("Area Timesheets"));
    runner(QLatin1String(LostTimeColumns));
    insertFolder(614, QStringLiteral("Timesheets"), 610, QStringLiteral("L"));
    insertFolder(214, QStringLiteral("Timesheets"), 210, QStringLiteral("L"));
    runAll(areaTimesheetTable, runner);
    insertCodeEntry({837, "AreaTime", "Area Timesheets", 820, nullptr, 0});
    insertListingReport(QStringLiteral("Report"), timesheetListing);
    insertListingReport(QStringLiteral("ReportDefault"), timesheetListing);
    insertReportFields(timesheetFields, qsizetype(std::size(timesheetFields)));
    // The template is bound as a value because it is bytes and not text that could stand in the
    // statement.
    run(QStringLiteral("INSERT INTO rbItem (FolderId, Name, Size, ItemType, Template) "
                       "VALUES (36, 'Area Timesheet', 6387, 3, :Template)"),
        {{QStringLiteral("Template"), timesheetTemplate()}});
    MergeFieldDefinitionUpdates(QStringLiteral("4.1.0"));
}

void UpgradeV4_2_0()
{
    using namespace Upgrade;
    runner(lookupIndexText());
    hashPasswords();
    runner(prescriptionText());
    // HeadCount has just been added by prescriptionText and is NULL in older rows until this sets
    // it.
    runner(QStringLiteral("update AreaTimesheet set HeadCount = 0"));
    copyStaffDetailsToContacts();
    MergeFieldDefinitionUpdates(QString());
}
