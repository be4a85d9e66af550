// 4.8.0: the education a position asks for, unique codes for the history tables, the
// "Educ/Train" folder and the payroll data-dictionary lines.

#include "LaterScriptRows.h"
#include "PayrollTemplateRows.h"
#include "RenumberDuplicateCodes.h"
#include "ScriptRows.h"
#include "ScriptSchemas.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"

#include <QDir>
#include <QFileInfo>

namespace Upgrade {

namespace {

using LaterScripts::step;

// Brings a database to 4.8.0 through numbered statements whose numbers are fixed partly in the
// tables below and partly in the script at the end. The tables drive both that script and the
// schema list, so a change to a row reaches both. The order matters: duplicate codes are
// renumbered before keys are defined, and folder 233 is emptied before a new one takes its place.
// The data-dictionary part changes no data and only leaves notes.
const QString Version = QStringLiteral("4.8.0");

// The rows take statements 1 to 4 in this order. A fifth row would collide with statement 5, the
// display category.
const AddedColumn mandatoryColumns[] = {
    {"rbField", "LinkingKey", "VARCHAR(50)", 0},
    {"Education", "Mandatory", "BOOLEAN", 18},
    {"Skill", "Mandatory", "BOOLEAN", 15},
    {"PositionSkill", "Mandatory", "BOOLEAN", 8},
};

// Codes are integers, as the catalogue has them.
const char *const PositionEducationTable =
    "CREATE TABLE IF NOT EXISTS PositionEducation (PositionCode INTEGER, Code INTEGER, CourseCode INTEGER, Duration FLOAT, "
    "DurationType CHAR(10), CompanyCode INTEGER, Category CHAR(30), FacilitatorCode INTEGER, Cost MONEY, "
    "\"Contrib%\" INTEGER, \"Contrib$\" MONEY, Score INTEGER, Mandatory BOOLEAN, AreaCode INTEGER, "
    "LocationCode INTEGER, Notes MEMO, NotesPlain MEMO, LinkingKey CHAR(50), UNIQUE PRIMARY KEY (Code))";

// A history or structure table whose Code becomes its key, with its counter and the index that
// follows the key; the key's statement number, the index's the next.
struct UniqueCodes
{
    // Goes into the SQL unquoted, so it has to be a plain table name.
    const char *table;
    // Handed to the renumbering together with the table name.
    int counter;
    // The index uses keyStep + 1, so neighbouring rows must lie two apart.
    int keyStep;
    // Several tables share a name such as idxStaffCode, so the name identifies an index only
    // together with its table.
    const char *index;
    // Pasted as it stands between the brackets of CREATE INDEX, so several columns are separated
    // by commas.
    const char *columns;
};

// Twelve rows with two numbers each cover statements 10 to 33; the folder moves follow at 34. A
// new row at the end would overlap them.
const UniqueCodes uniqueCodes[] = {
    {"PositionStaff", 313, 10, "idxPosCodeContactCode", "PositionCode, ContactCode"},
    {"LeaveAccrual", 317, 12, "idxStaffCode", "StaffCode"},
    {"Leave", 365, 14, "idxStaffCode", "StaffCode"},
    {"Education", 302, 16, "idxStaffCode", "StaffCode"},
    {"Employment", 303, 18, "idxStaffCode", "StaffCode"},
    {"Performance", 304, 20, "idxStaffCode", "StaffCode"},
    {"Membership", 305, 22, "idxStaffCode", "StaffCode"},
    {"Skill", 306, 24, "idxStaffCodeCode", "StaffCode, Code"},
    {"Issue", 307, 26, "idxStaffCode", "StaffCode"},
    {"Remuneration", 308, 28, "idxStaffCodeCode", "StaffCode, Code"},
    {"PositionSkill", 312, 30, "idxPosCodeSkillCode", "PositionCode, SkillCode"},
    {"PositionSuccessor", 314, 32, "idxPosCodeContactCode", "PositionCode, ContactCode"},
};

// Folder 233 becomes "Educ/Train": what was 234 moves to 235 first, then 233 to 234.
const char *const folderMoves[] = {
    "UPDATE EmailDefault SET ParentCode = 235 WHERE ParentCode = 234",
    "UPDATE EmailDefault SET ParentCode = 234 WHERE ParentCode = 233",
    "UPDATE rbFolder NOAUTOINC SET FolderId = 235 WHERE FolderId = 234",
    "UPDATE rbFolder NOAUTOINC SET FolderId = 234 WHERE FolderId = 233",
    "UPDATE rbItem SET FolderId = 235 WHERE FolderId = 234",
    "UPDATE rbItem SET FolderId = 234 WHERE FolderId = 233",
};

// Used twice, for the report's fields and for its default fields. The script starts these at 89
// and 94, which leaves room for exactly these five rows in the first run.
const LaterScripts::ListingField listingFields[] = {
    {"Ceased", 5, 0, false, false, "=", ""},
    {"@CompanyName", 4, 0, true, false},
    {"Category", 3, 0, true, false},
    {"@CourseDescription", 2, 2, true, false},
    {"@PositionDescription", 1, 1, false, true},
};

// Works table by table: renumber, then key, then index. Leave, for example, has its key defined by
// statement 14 and idxStaffCode created by statement 15.
void makeCodesUnique()
{
    for (const UniqueCodes &table : uniqueCodes) {
        const QString name = QLatin1String(table.table);
        // Has to come before the key, because a primary key on Code cannot be built while two rows
        // hold the same code.
        RenumberDuplicateCodes(QStringLiteral("Code"), name, table.counter);
        step(table.keyStep, QStringLiteral("ALTER TABLE %1 REDEFINE PRIMARY KEY (Code)").arg(name));
        step(table.keyStep + 1, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                    .arg(QLatin1String(table.index), name, QLatin1String(table.columns)));
    }
}

// The Attache7 data-dictionary files want two more lines each. Their paths come from the
// payroll settings, so the upgrade writes no file there: it lists the lines for the
// administrator to add.
void listDataDictionaryLines()
{
    // Only active companies whose setting names the Attache7 template are read; the sort by code
    // keeps the notes in a steady order.
    const auto companies = LaterScripts::selected(
        QStringLiteral("SELECT d.Code, d.PayrollProgDir, d.DSNName, d.PayrollDataLocation FROM PLSetting s "
                       "JOIN PLCompanyDSN d ON s.CompanyId = d.Code WHERE s.TemplateId = 'Attache7' AND d.IsActive = True "
                       "ORDER BY d.Code"));
    for (const QList<QVariant> &company : companies) {
        // A program directory P and a DSN name D give the file P/D.db.
        const QString file = QDir(company.value(1).toString()).filePath(company.value(2).toString() + QStringLiteral(".db"));
        // Without that file there is nothing to add lines to, so the company gets no note.
        if (!QFileInfo(file).isFile())
            continue;
        const QString location = company.value(3).toString();
        // The escapes give a real tab between name and path and a single backslash before the file
        // name. All three texts go in with one arg call, so a percent sign inside a path is not
        // taken for a placeholder.
        noteForItem(QStringLiteral("Company %1: add to %2 the lines \"PAYROLL_EMPLOYEE_BANKACCT\t%3\\bankacct.dat\" "
                                   "and \"FINANCIAL_BRANCHES\t%3\\fundsfl.dat\"")
                        .arg(company.value(0).toString(), file, location));
    }
}

} // namespace

// Returns the structural statements without running them: added columns, the new table and the
// redefined keys. The indexes and data changes are not part of the list.
QStringList v4_8_0Schema()
{
    QStringList statements = addColumnsSql(mandatoryColumns);
    statements << QLatin1String(PositionEducationTable);
    for (const UniqueCodes &table : uniqueCodes)
        statements << QStringLiteral("ALTER TABLE %1 REDEFINE PRIMARY KEY (Code)").arg(QLatin1String(table.table));
    return statements;
}

} // namespace Upgrade

void UpgradeV4_8_0()
{
    using namespace Upgrade;
    using namespace LaterScripts;
    BeginUpgradeVersion(Version);
    // Counts through the added columns only; from 5 on the numbers are written out until the
    // folder moves.
    int number = 1;
    for (const AddedColumn &column : mandatoryColumns)
        step(number++, addColumnSql(column));
    // An existing category is left alone. Number 5 stays reserved either way, so later numbers do
    // not shift.
    if (!Custom::UpgradeHasRows(QStringLiteral("SELECT Id FROM PLDisplayCategory WHERE Id = 'PositionEducation'")))
        step(5, QStringLiteral("INSERT INTO PLDisplayCategory (Id, Name, LinkingKey) VALUES ('PositionEducation', "
                               "'Position Education', '')"));
    step(6, QLatin1String(PositionEducationTable));
    insertCounter(7, 897, "PositionEd", "Position Education", 300);
    // The title's spelling is the delivered one.
    insertListingReport(8, QStringLiteral("Report"), 5412, "Listing", 5400, 70, "Position Educucation Listing");
    insertListingReport(9, QStringLiteral("ReportDefault"), 5412, "Listing", 5400, 70, "Position Educucation Listing");
    makeCodesUnique();
    // Six moves take 34 to 39. Their order must hold: with 233 moved to 234 first, its rows would
    // mix with the old 234 and go on to 235 with them.
    number = 34;
    for (const char *move : folderMoves)
        step(number++, QLatin1String(move));
    // Id 233 is free only now that the moves have taken its old folder to 234.
    ScriptRows::insertFolder(233, QStringLiteral("Educ/Train"), 230, QStringLiteral("E"), 40);
    ScriptRows::addDisplayCategory(QStringLiteral("Payroll"));
    // Numbering starts at 41 and has to stay below 89, where the listing fields begin.
    PayrollTemplateRows::apply(Version, 41);
    listDataDictionaryLines();
    insertListingFields(QStringLiteral("ReportFields"), 5412, listingFields, 89, true);
    insertListingFields(QStringLiteral("ReportFieldsDefault"), 5412, listingFields, 94, true);
    MergeFieldDefinitionUpdates(Version);
    EndUpgradeVersion(Version);
}
