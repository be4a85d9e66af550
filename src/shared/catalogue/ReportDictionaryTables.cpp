#include "Declarations.h"
#include "TableBuilders.h"

namespace Catalogue {

using namespace Build;

// The report library: its folder tree, its items and the field dictionary that gives every
// column its captions (the system's and the installation's own).
QList<TableDef> reportDictionaryTables()
{
    ColumnDef importable = boolean("Importable");
    importable.defaultValue = QStringLiteral("true");
    ColumnDef importVisible = boolean("ImportVisible");
    importVisible.required = true;
    importVisible.defaultValue = QStringLiteral("false");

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
    };
}

} // namespace Catalogue
