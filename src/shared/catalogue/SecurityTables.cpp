#include "Declarations.h"
#include "TableBuilders.h"

namespace Catalogue {

using namespace Build;

// The security database: the registered companies of each product and the users and groups.
// The user table keeps four columns per product code; "HR" is this system's, the second set
// belongs to a sister product that may share the table.
QList<TableDef> securityTables()
{
    return {
        table(DBSecurity, "Registration",
              {text("Code", 6), integer("CompanyCode"), text("Product", 3), boolean("Primary"),
               text("CompanyName", 50), text("CompanyACN", 15), integer("SetAddress1"), integer("SetPhone1"),
               memo("IniSettings")},
              NoStamp,
              {primary("Code"), index("idxProduct", "Product;Primary")}),
        // Password holds a password hash (an argon2id text of up to 128 characters).
        table(DBSecurity, "User",
              {text("Code", 20), text("Password", 128), text("Type", 1), text("ParentCode", 20),
               boolean("GroupFlag"), boolean("LinkedFlag"), integer("ContactCode"), integer("ViewWhich"),
               date("HRLastAccess"), memo("HRSecurity"), integer("HRNbrLogins"), text("HRMachineId", 20),
               date("OHLastAccess"), memo("OHSecurity"), integer("OHNbrLogins"), text("OHMachineId", 20),
               integer("ViewNbr"), boolean("ViewNbrBelow"), boolean("EmailProcess"),
               timestamp("EmailLastChecked"), memo("IniSettings"), boolean("AreaFlag"),
               boolean("AreaGroupOverride"), text("LinkingKey", 50)},
              NoStamp,
              {primary("Code", NoCase), index("idxType", "Type;Code", NoCase)}),
    };
}

} // namespace Catalogue
