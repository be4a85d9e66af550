// 4.10.3: every employee's names copied into his contact where the full names differ.

#include "LaterScriptRows.h"

#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

#include <QStringList>

// Copies six name columns from Staff to the linked Contact in one statement built from a column
// list. The full name alone decides, null counting as empty: a differing Surname beside equal full
// names changes nothing.
void UpgradeV4_10_3()
{
    const QString version = QStringLiteral("4.10.3");
    BeginUpgradeVersion(version);
    QStringList sets;
    // Each name fills both places, as in Surname = (SELECT s.Surname ...).
    for (const char *column : {"FullName", "Surname", "Firstname", "OtherNames", "Title", "PreferredName"})
        sets << QStringLiteral("%1 = (SELECT s.%1 FROM Staff s WHERE s.ContactCode = Contact.Code)").arg(QLatin1String(column));
    LaterScripts::step(1, QStringLiteral("UPDATE Contact SET %1 WHERE EXISTS (SELECT s.Code FROM Staff s WHERE s.ContactCode = "
                                         "Contact.Code AND COALESCE(s.FullName, '') <> COALESCE(Contact.FullName, ''))")
                              .arg(sets.join(QStringLiteral(", "))));
    EndUpgradeVersion(version);
}
