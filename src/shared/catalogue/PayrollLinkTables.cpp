/*
 * Declares the payroll link's tables as data: each entry gives the database, the table name, the
 * columns in order, the stamp setting and the indexes. The tables refer to one another by matching
 * column values, with no relation declared here. A template names its program through ProgramId,
 * and datasets, fields and rules hang off a template through TemplateId and DatasetName, each
 * level adding a column to its primary key. Company settings and the queue of pending staff
 * changes stand beside that tree.
 */
#include "Declarations.h"
#include "TableBuilders.h"

namespace Catalogue {

using namespace Build;

namespace {

// Passed as the database of every table in the list below, so changing it moves them all together.
inline const char *const DBPayLink = "DBPayLink";

// Takes the column by value and returns the changed copy, so it can wrap a column builder inside a
// column list and be wrapped in turn, as in required(withDefault(timestamp("Created"),
// "CURRENT_TIMESTAMP")).
ColumnDef withDefault(ColumnDef def, const char *value)
{
    // The default is kept as text whatever the column's type: "False" for a boolean and
    // CURRENT_TIMESTAMP for a timestamp go in the same way.
    def.defaultValue = QString::fromLatin1(value);
    return def;
}

} // namespace

// The payroll link's configuration and queue, in the product folder. Templates travel as files of
// INSERT statements written column by column, so the column order here is also that file format.
QList<TableDef> payrollLinkTables()
{
    // Columns that refer to each other share a width: TemplateId is 10 characters like
    // PLTemplate.Id, DisplayCategoryId is 20 like PLDisplayCategory.Id, and CompanyCode is 6 like
    // PLCompanyDSN.Code. Widen them together, or a longer key will fit on one side only. PLGlobal
    // and PLImportSetting have no index, so nothing here stops a second row; for PLGlobal,
    // PayrollLinkSeeds looks for Id 1 before it inserts. The index of PLDelphiDatasets is not
    // unique, which lets one dataset list several tables. In PayrollUpdate, employee 12 may wait
    // with Flag 1 and Flag 2, but not twice with Flag 1.
    return {
        table(DBPayLink, "PLProgram",
              {required(text("Id", 10)), required(text("Name", 30)), memo("UserInstructions"),
               text("DefaultDriver", 50), boolean("AllowCreate"), smallInt("TemplateGenKey"), memo("DSNCreateInfo"),
               memo("DBTextCreateInfo"), text("DBFileFilter", 50), text("DBDefaultExt", 20),
               text("ProgramFileFilter", 50), text("ProgramDefaultExt", 10), memo("File"), memo("Registry"),
               text("LinkingKey", 50)},
              NoStamp, {primary("Id")}),
        table(DBPayLink, "PLTemplate", {required(text("Id", 10)), required(text("Name", 30)), required(text("ProgramId", 10))},
              NoStamp, {primary("Id")}),
        table(DBPayLink, "PLProgramDataset",
              {text("TemplateId", 10), text("DatasetName", 40), memo("DatasetSql"), boolean("IsEmployeeSub"),
               boolean("UseLinkingKeys"), text("LinkingKey", 50)},
              NoStamp, {primary("TemplateId;DatasetName")}),
        table(DBPayLink, "PLPayrollField",
              {text("TemplateId", 10), text("DatasetName", 40), text("FieldName", 30), text("FieldDescription", 60),
               smallInt("DisplayOrder"), text("DisplayCategoryId", 20), integer("HRFieldId"), boolean("VisibleToUser"),
               integer("TableCode"), boolean("AddNew"), boolean("ReadOnly"), text("LinkingKey", 50),
               withDefault(boolean("Sorted"), "False")},
              NoStamp, {primary("TemplateId;DatasetName;FieldName")}),
        table(DBPayLink, "PLRule",
              {text("TemplateId", 10), text("DatasetName", 40), text("PayrollFields", 250), text("HRFields", 250),
               smallInt("DisplayOrder"), memo("ReferenceTableRule"), memo("CustomScript"), boolean("IsActive"),
               boolean("InPayrollKeysList"), boolean("DisplayInProc"), integer("Rec"), text("LinkingKey", 50),
               boolean("Lookup")},
              NoStamp, {primary("TemplateId;DatasetName;PayrollFields")}),
        table(DBPayLink, "PLDelphiDatasets",
              {text("TemplateId", 10), text("DatasetName", 40), text("Unit", 20), text("DelphiTable", 30),
               smallInt("TableOrder"), boolean("OpenOnly"), text("LinkingKey", 50)},
              NoStamp, {index("TemplateId", "TemplateId;DatasetName")}),
        table(DBPayLink, "PLDisplayCategory", {required(text("Id", 20)), text("Name", 30), text("LinkingKey", 50)},
              NoStamp, {primary("Id")}),
        table(DBPayLink, "PLGlobal",
              {smallInt("Id"), memo("BeforeImportScript"), memo("AfterImportScript"), memo("ImportTableScript"),
               memo("DefaultBeforeImportScript"), memo("DefaultImportTableScript"), memo("DefaultAfterImportScript"),
               text("LinkingKey", 50)},
              NoStamp, {}),
        table(DBPayLink, "PLImportSetting",
              {boolean("InsertAll"), boolean("UpdateAll"), boolean("IncludeTerminated"), text("ErrorLogFile", 200),
               text("LinkingKey", 50)},
              NoStamp, {}),
        // Password holds the sealed form, which is longer than the 40 characters of the old scramble.
        table(DBPayLink, "PLSetting",
              {required(text("CompanyId", 6)), text("DataSource", 40), text("UserName", 40), text("Password", 128),
               text("TemplateId", 10), boolean("Active"), boolean("Auto"), text("LinkingKey", 50)},
              NoStamp, {primary("CompanyId")}),
        table(DBPayLink, "PLCompanyDSN",
              {text("Code", 6), text("CompanyName", 50), text("DSNName", 30), text("PayrollDataLocation", 200),
               withDefault(boolean("IsActive"), "False"), text("Driver", 40), text("PayrollProgDir", 200),
               text("LinkingKey", 50)},
              NoStamp, {primary("Code")}),
        table(DBPayLink, "PLAutoDataset",
              {autoInc("Code"), text("CompanyCode", 6), text("TemplateId", 10), text("DatasetName", 40),
               boolean("IsEmployeeSub"), boolean("Auto")},
              NoStamp, {primary("Code")}),
        // One pending change per employee and kind: two sessions queueing the same change meet the
        // unique index instead of both appending.
        table(DBPayLink, "PayrollUpdate",
              {autoInc("Id"), required(integer("StaffCode")), required(smallInt("Flag")),
               required(withDefault(timestamp("Created"), "CURRENT_TIMESTAMP")), text("ErrorMsg", 250)},
              NoStamp, {unique("idxStaffFlag", "StaffCode;Flag")}),
    };
}

} // namespace Catalogue
