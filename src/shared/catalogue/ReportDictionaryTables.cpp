/*
 * Builds the declarations of ten tables, all placed in DBCommon, and returns them by value; no
 * database is touched here. Six are written out in full in reportDictionaryTables(). The other
 * four come in two pairs from reportTable() and reportFieldsTable(), which take only the table
 * name, so a live table and its shipped copy cannot drift apart. All ten use NoStamp, so table()
 * appends nothing and a table has exactly the columns written here.
 */
#include "Declarations.h"
#include "TableBuilders.h"

namespace Catalogue {

using namespace Build;

namespace {

// A listing report's own row; the shipped copy has the same columns in the same order, since
// restoring copies by position.
TableDef reportTable(const char *name)
{
    // Add, drop or move a column here and both Report and ReportDefault change together, which the
    // copy by position relies on. LinkingKey is written out because NoStamp makes table() append
    // nothing; switching to Stamped would add a second LinkingKey. Number is a plain integer, not
    // an autoInc, so whoever inserts a row supplies it.
    return table(DBCommon, name,
                 {integer("Number"), text("Name", 50), text("Type", 1), text("User", 20), integer("ParentNumber"),
                  integer("ParentTop"), integer("EquivKey"), text("Title", 40), text("TitleAlign", 15),
                  boolean("DateDisplay"), text("DateText", 40), text("DateAlign", 15), boolean("PageDisplay"),
                  text("PageText", 40), text("PageAlign", 15), boolean("CompanyDisplay"), text("CompanyText", 100),
                  text("CompanyAlign", 15), boolean("IconDisplay"), text("IconAlign", 15), text("FormatMoney", 30),
                  text("FormatNumber", 30), text("FormatFloat", 30), text("FormatDate", 30), text("Printer", 100),
                  text("PrinterPage", 60), text("PrinterOrientation", 10), boolean("AlternateRow"),
                  boolean("RichTextAsImage"), text("LinkingKey", 50)},
                 NoStamp, {primary("Number")});
}

// One field of a listing report, in display order.
TableDef reportFieldsTable(const char *name)
{
    // The primary key is the pair of report number and field name without regard to case, so a
    // report can hold a field only once: with "Sex" present under report 510, "SEX" under 510 is a
    // duplicate, while "Sex" under 515 is not. idxOrder is not unique, so two fields of one report
    // may carry the same Order.
    return table(DBCommon, name,
                 {integer("Number"), text("FieldName", 60), integer("Order"), integer("SortOrder"), boolean("Display"),
                  boolean("Total"), boolean("Group"), boolean("PageBreak"), text("Op1", 20), text("Crit1", 150),
                  text("AndOr", 3), text("Op2", 20), text("Crit2", 150), text("Title", 60), integer("Width"),
                  text("Format", 30), boolean("CaseSens"), text("LinkingKey", 50)},
                 NoStamp, {primary("Number;FieldName", NoCase), index("idxOrder", "Number;Order")});
}

} // namespace

// The report library: its folder tree, its items and the field dictionary that gives every
// column its captions (the system's and the installation's own); the listing reports'
// definitions and their shipped defaults.
QList<TableDef> reportDictionaryTables()
{
    // These two columns are prepared ahead of the list because boolean() sets only a name and a
    // type. Importable has a default but is not required, so it may still be empty.
    ColumnDef importable = boolean("Importable");
    importable.defaultValue = QStringLiteral("true");
    // Unlike Importable, this column must hold a value. Defaults are given as text, even for a
    // boolean column.
    ColumnDef importVisible = boolean("ImportVisible");
    importVisible.required = true;
    importVisible.defaultValue = QStringLiteral("false");

    // In rbField two unique keys work side by side: a field name occurs once per table, and so
    // does a FieldAlias, both without regard to case. UserAlias has no such key, and idxId is not
    // unique, so neither UserAlias nor Id identifies a row. rbJoin has no index at all, so its
    // declaration does not stop the same join from being entered twice.
    return {
        table(DBCommon, "rbFolder",
              {autoInc("FolderId"), text("Name", 60), integer("ParentId"), boolean("CanDelete"), text("Type", 1),
               text("LinkingKey", 50)},
              NoStamp,
              {primary("FolderId"), index("idxParentId", "ParentId;Name", NoCase)}),
        table(DBCommon, "rbItem",
              {autoInc("ItemId"), integer("FolderId"), text("Name", 60), integer("Size"), integer("ItemType"),
               text("Type", 1), text("User", 10), timestamp("Modified"), timestamp("Deleted"), blob("Template"),
               text("CustomDesc", 100), memo("CustomSettings"), memo("SecurityID"), text("MenuCategory", 100),
               text("DataViewName", 50), text("LinkingKey", 50)},
              NoStamp,
              {primary("ItemId"), index("ixFolderIdItemTypeName", "FolderId;ItemType;Name", NoCase)}),
        table(DBCommon, "rbField",
              {integer("Id"), text("TableName", 60), text("FieldName", 60), text("FieldAlias", 60),
               text("UserAlias", 60), boolean("IgnoreFlag"), text("Selectable", 1), text("Searchable", 1),
               text("Sortable", 1), text("DataType", 60), text("ContactType", 1), text("ContactTypeAlias", 60),
               text("AutoSearch", 1), text("Mandatory", 1), text("MappedField", 30), importable,
               text("ImportCategory", 20), importVisible, text("LinkingKey", 50)},
              NoStamp,
              {primary("TableName;FieldName", NoCase), unique("idxAlias", "TableName;FieldAlias", NoCase),
               index("idxId", "Id")}),
        table(DBCommon, "rbTable", {text("TableName", 60), text("TableAlias", 60), text("KeyFieldName", 30)}, NoStamp,
              {primary("TableName", NoCase)}),
        table(DBCommon, "rbJoin",
              {text("TableName1", 60), text("TableName2", 60), text("JoinType", 20), text("FieldNames1", 250),
               text("FieldNames2", 250), text("Operators", 60)},
              NoStamp, {}),
        // Declared for the designer's own library; no operation of the system uses it.
        table(DBCommon, "rbLibrary",
              {autoInc("MasterCode"), text("Name", 30), text("Category", 20), text("SubCategory", 20),
               text("Description", 100), blob("SampleView"), integer("Size"), blob("Template"),
               text("CustomDesc", 100), memo("CustomSettings"), integer("SecurityCode"), text("MenuCategory", 100),
               text("DataViewName", 50), timestamp("CreateDate"), timestamp("UpdateDate"), text("Version", 10)},
              NoStamp, {primary("MasterCode")}),
        reportTable("Report"),
        reportFieldsTable("ReportFields"),
        reportTable("ReportDefault"),
        reportFieldsTable("ReportFieldsDefault"),
    };
}

} // namespace Catalogue
