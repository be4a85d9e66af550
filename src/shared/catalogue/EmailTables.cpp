#include "Declarations.h"
#include "TableBuilders.h"

namespace Catalogue {

using namespace Build;

// The e-mail alert engine's tables: the alert definitions, the queued e-mails with one history
// entry per recipient, and the events the shared library queues for the program's merge pass.
QList<TableDef> emailTables()
{
    return {
        table(DBEmail, "Email",
              {autoInc("Code"), text("EmailGroup", 30), integer("Group"), integer("EmailKey"),
               text("Description", 30), text("MergeChosen", 30), memo("Content"), boolean("QueueFlag"),
               date("QueueDate"), time("QueueTime"), boolean("IgnoreFlag"), text("Status", 30),
               text("LinkingKey", 50)},
              NoStamp,
              {primary("Code"), unique("idxGroupKey", "Group;EmailKey")}),
        table(DBEmail, "EmailHistory",
              {autoInc("Code"), integer("EmailCode"), integer("ContactCode"), text("EmailAddress", 100),
               text("EmailAlias", 50), text("SendType", 3), text("Trigger", 6), text("Description", 30),
               date("QueueDate"), time("QueueTime"), boolean("SuccessFlag"), integer("NbrTries"),
               memo("TriedDateTime"), memo("Content"), boolean("CancelFlag"), text("CancelBy", 20),
               date("CancelDate"), time("CancelTime"), boolean("OverriddenFlag"), boolean("RemergeFlag"),
               text("LinkingKey", 50)},
              NoStamp,
              {primary("Code"), index("idxEmpNo", "QueueDate;ContactCode"), index("idxEmailCode", "EmailCode")}),
        // Rows are found by Code, so it is the primary index although no key column is declared.
        table(DBEmail, "EmailDefault",
              {autoInc("Code"), integer("SortDisplay"), text("EmailGroup", 30), integer("ParentCode"),
               text("UseTable", 30), text("UseField", 30), integer("Level"), text("Description", 50),
               text("DescriptionShort", 10), boolean("EnableFlag"), text("DefaultMerge", 30), memo("ToFld"),
               memo("CCFld"), memo("BCFld"), text("Trigger", 1), boolean("AutoSendFlag"),
               text("TriggerBase", 50), integer("TriggerNbr"), text("TriggerType", 10), time("TriggerTime"),
               boolean("RecurFlag"), boolean("recNew"), boolean("recDelete"), boolean("recModify"),
               text("ChangeFields", 250), text("LinkingKey", 50)},
              NoStamp,
              {primary("Code"), index("idxSortOrder", "SortDisplay"), index("idxDescription", "Description")}),
        // One event per definition and record: the writer leaves an existing row as it is.
        table(DBEmail, "EmailProcess", {integer("Group"), integer("EmailKey"), boolean("Add")}, NoStamp,
              {primary("Group;EmailKey")}),
    };
}

} // namespace Catalogue
