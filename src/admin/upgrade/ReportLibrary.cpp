/*
 * Moves settings files into the user rows, replaces the sample contact and renumbers the report
 * library so that a fixed set of folders fits in. The library functions share the folder numbers
 * in rbFolder and rbItem, and their order matters. Users' folders go up by 10000 and the numbers
 * 34 and 36 are vacated before the fixed folders are inserted. Delivered items come after that,
 * since they are added only to folders that hold no items yet. Problems that need not stop the
 * upgrade are left as notes for the running item.
 */
#include "ReportLibrary.h"

#include "StepSupport.h"
#include "UpgradeRunner.h"

#include "engine/Database.h"
#include "shared/MemIniFile.h"
#include "shared/ShareState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Upgrade {

namespace {

// The table and key names are put into the statement as text, so they must be constants of the
// code; only the number is bound as a value.
bool exists(const char *table, const char *key, qint64 code)
{
    return Custom::UpgradeHasRows(QStringLiteral("SELECT \"%2\" FROM \"%1\" WHERE \"%2\" = :Code")
                                      .arg(QLatin1String(table), QLatin1String(key)),
                                  {{QStringLiteral("Code"), code}});
}

// The fixed folders of the library: e-mail merge fields and data definitions.
struct Folder
{
    int id;
    const char *name;
    int parent;
};

// A parent of 0 means that the folder has no parent in this list. Each other parent stands before
// its children, so inserting in list order creates it first.
const Folder fixedFolders[] = {
    {34, "Email", 0},           {36, "Data Definitions", 0},
    {100, "General", 34},       {101, "Companies", 100},      {102, "Contacts", 100},
    {110, "Staff Biographical", 34}, {111, "General", 110},  {112, "Passports", 110},  {113, "Visas", 110},
    {114, "Citizenship", 110},  {115, "Children", 110},       {116, "Considerations", 110},
    {120, "Staff Medical", 34}, {121, "Issues", 120},         {122, "Innoculation", 120}, {123, "History", 120},
    {130, "Staff Knowledge", 34}, {131, "Education", 130},    {132, "Employment", 130}, {133, "Performance", 130},
    {134, "Membership", 130},   {135, "Skill", 130},
    {140, "Staff Issue", 34},   {141, "General", 140},
    {150, "Monetary", 34},      {151, "General", 150},
    {160, "Hazard", 34},        {161, "General", 160},        {162, "Action", 160},
    {170, "Incident", 34},      {171, "General", 170},        {172, "Victim", 170},     {173, "Action", 170},
    {174, "Compensation", 170},
    {180, "Equipment", 34},     {181, "General", 180},        {182, "History", 180},
    {190, "Committee", 34},     {191, "General", 190},        {192, "Position", 190},   {193, "Meeting", 190},
    {194, "Audit", 190},        {195, "Issue", 190},
    {200, "Area", 34},          {201, "General", 200},        {202, "Guidelines", 200}, {203, "Contacts", 200},
    {210, "Structure", 34},     {211, "Location", 210},       {212, "Policy", 210},
    {220, "Position", 34},      {221, "General", 220},        {222, "Incumbent", 220},  {223, "Skills", 220},
    {224, "Successors", 220},
};

// Folder, its first candidate number: a folder of the library's own may hold the number.
void moveFolderUp(int folder, int firstFree)
{
    if (!exists("rbFolder", "FolderId", folder))
        return;
    // The search goes upwards from the first candidate until a number is unused: with 37 and 38
    // taken, folder 34 becomes 39.
    int target = firstFree;
    while (exists("rbFolder", "FolderId", target))
        ++target;
    const QVariantMap numbers = {{QStringLiteral("Old"), folder}, {QStringLiteral("New"), target}};
    direct(QStringLiteral("UPDATE \"rbFolder\" NOAUTOINC SET \"FolderId\" = :New WHERE \"FolderId\" = :Old"), numbers);
    // Items refer to their folder by number, so they have to follow it or they would end up in the
    // fixed folder that takes the old number.
    direct(QStringLiteral("UPDATE \"rbItem\" SET \"FolderId\" = :New WHERE \"FolderId\" = :Old"), numbers);
}

// The old sample contact, and the one that takes its place under code 2.
const char *const oldSampleFirstName = "Sample";
const char *const oldSampleSurname = "Contact";

} // namespace

void userSettingsIntoDatabase()
{
    const QString folder = Custom::UpgradeDatabase().directory();
    if (folder.isEmpty())
        return; // the server keeps no settings files
    const QString product = ShareState::instance().ProductCode;
    const QString settingsColumn = QStringLiteral("IniSettings");
    // Returning early from the visitor leaves the row unchanged, and rewriteRows then writes
    // nothing for that user.
    rewriteRows(
        QStringLiteral("User"), {QStringLiteral("Code"), settingsColumn}, QStringLiteral("\"Type\" = 'U'"),
        [&](StoredRow &user) {
            // With product code ABC, the user ANNA has the file ABC_ANNA.ini in the database's
            // folder.
            const QString path = QDir(folder).filePath(product + QLatin1Char('_') + user.value(QStringLiteral("Code")).toString()
                                                       + QStringLiteral(".ini"));
            if (!QFileInfo::exists(path))
                return;
            QFile file(path);
            // An unreadable file does not fail the item: the user's column stays as it was, the
            // file keeps its name and a note records it.
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                noteForItem(QStringLiteral("The settings file %1 could not be read and was left").arg(path));
                return;
            }
            MemIniFile ini;
            ini.setText(QString::fromUtf8(file.readAll()));
            user[settingsColumn] = ini.text();
            // Renamed only once the settings are committed, so that a failed item finds the file again.
            afterItemCommit([path] {
                // QFile::rename does not overwrite an existing file, so a leftover _old file has
                // to be removed first.
                QFile::remove(path + QStringLiteral("_old"));
                QFile::rename(path, path + QStringLiteral("_old"));
            });
        });
}

void replaceSampleContact()
{
    const QVariantMap old = {{QStringLiteral("First"), QLatin1String(oldSampleFirstName)},
                             {QStringLiteral("Surname"), QLatin1String(oldSampleSurname)}};
    const QString match = QStringLiteral("UPPER(\"FirstName\") = UPPER(:First) AND UPPER(\"Surname\") = UPPER(:Surname)");
    // Without the old sample contact nothing is added either, so a database whose users removed it
    // stays without one. Names are compared without regard to case.
    if (!Custom::UpgradeHasRows(QStringLiteral("SELECT \"Code\" FROM \"Contact\" WHERE ") + match, old))
        return;
    direct(QStringLiteral("DELETE FROM \"Contact\" WHERE ") + match, old);
    // Checked after the delete, so that code 2 counts as free when the old sample contact itself
    // held it. If another contact has it, the old sample is still gone and no new one is added.
    if (exists("Contact", "Code", 2)) {
        noteForItem(QStringLiteral("Contact 2 is in use: the sample contact was not added"));
        return;
    }
    direct(QStringLiteral("INSERT INTO \"Contact\" (\"Code\", \"Title\", \"FirstName\", \"Surname\", \"FullName\", "
                          "\"EmailAddress\", \"JobPosition\", \"SetAddress1\", \"SetAddress2\", \"SetPhone1\", "
                          "\"SetPhone2\") VALUES (2, 'Mr', 'Peter', 'Example', 'Example, Peter Mr', "
                          "'peter.example@example.com', 'Marketing Manager', 101, 100, 106, 105)"));
}

// Shifts the folders marked as deletable by 10000 and carries references along, so that low
// numbers are left to the fixed folders. It is not repeatable: a second run would take folder
// 10012 on to 20012.
void moveUserFolders()
{
    direct(QStringLiteral("UPDATE \"rbFolder\" NOAUTOINC SET \"FolderId\" = \"FolderId\" + 10000 WHERE \"CanDelete\" = True"));
    direct(QStringLiteral("UPDATE \"rbFolder\" SET \"ParentId\" = \"ParentId\" + 10000 WHERE \"CanDelete\" = True AND "
                          "\"FolderId\" > 9999 AND \"ParentId\" NOT IN (SELECT F.\"FolderId\" FROM \"rbFolder\" F)"));
    // Relies on the folders having moved already. Subtracting 10000 from a new number gives the
    // old one that the items still carry: folder 10012 yields 12, and the items in 12 go to 10012.
    direct(QStringLiteral("UPDATE \"rbItem\" SET \"FolderId\" = \"FolderId\" + 10000 WHERE \"FolderId\" IN (SELECT "
                          "F.\"FolderId\" - 10000 FROM \"rbFolder\" F WHERE F.\"CanDelete\" = True AND F.\"FolderId\" > 10000)"));
}

// Must run before insertFixedFolders, which takes 34 and 36. The second search steps over whatever
// number the first one used: if folder 34 went to 39, folder 36 gets 40 or higher.
void makeRoomForFixedFolders()
{
    moveFolderUp(34, 37);
    moveFolderUp(36, 39);
}

void insertFixedFolders()
{
    // CanDelete is False for these rows, which is the mark that moveUserFolders goes by, so it
    // passes them over.
    for (const Folder &folder : fixedFolders)
        direct(QStringLiteral("INSERT INTO \"rbFolder\" NOAUTOINC (\"FolderId\", \"Name\", \"ParentId\", \"CanDelete\", "
                              "\"Type\") VALUES (:Id, :Name, :Parent, False, 'E')"),
               {{QStringLiteral("Id"), folder.id},
                {QStringLiteral("Name"), QLatin1String(folder.name)},
                {QStringLiteral("Parent"), folder.parent}});
    // Automatic numbering goes on from 9999, which keeps new folders clear of the fixed numbers,
    // the highest of which is 224.
    direct(QStringLiteral("ALTER TABLE rbFolder LAST AUTOINC 9999"));
}

void insertDeliveredItems()
{
    // The delivered items arrive in a table of their own; where it is absent there is nothing to
    // copy.
    if (!Custom::UpgradeDatabase().tableExists(QStringLiteral("upd_rbItem")))
        return;
    const QString columns = QStringLiteral("\"ItemId\", \"FolderId\", \"Name\", \"Size\", \"ItemType\", \"Type\", \"User\", "
                                           "\"Modified\", \"Deleted\", \"Template\"");
    // The test is by folder, not by item: one existing item in a folder keeps out all delivered
    // items for it. Both %1 places receive the same list, so target and source columns match up.
    direct(QStringLiteral("INSERT INTO \"rbItem\" NOAUTOINC (%1) SELECT %1 FROM \"upd_rbItem\" U WHERE NOT EXISTS (SELECT "
                          "I.\"ItemId\" FROM \"rbItem\" I WHERE I.\"FolderId\" = U.\"FolderId\")")
               .arg(columns));
}

} // namespace Upgrade
