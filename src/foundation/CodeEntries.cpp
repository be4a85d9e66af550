/*
 * Finds the entry of a second code list that matches an entry of the first by description, and
 * adds it when the user agrees. The work runs inside one Guarded block, where a return ends the
 * block but not the function; whatever result holds by then is what the caller gets. The new row
 * goes in through the TableCode dataset, not through the target list.
 */
#include "CodeEntries.h"

#include "DataSetHelpers.h"
#include "ErrorReport.h"
#include "KeyGenerator.h"

#include "engine/Field.h"
#include "engine/Table.h"
#include "shared/CommonDataShare.h"

namespace TovrinCommon {

namespace {

constexpr qint64 tableCodeCounter = 12;
const int yesButton = 6;

} // namespace

qint64 AddTableCodeEntry(Engine::DataSet &sourceList, Engine::Table &targetList, Engine::DataSet &counters, qint64 code,
                         Engine::DataSet &tableCode)
{
    if (code <= 0)
        return 0;
    // Starting from the given code makes the early returns below hand it back unchanged.
    qint64 result = code;
    Guarded(QStringLiteral("TovrinCommon.AddTableCodeEntry"), [&] {
        if (!sourceList.locate(QStringLiteral("Code"), code))
            return;
        const QString description = sourceList.fieldByName(QStringLiteral("DescriptionLong"))->asString();
        if (targetList.locate(QStringLiteral("DescriptionLong"), description, Engine::LocateOption::CaseInsensitive)) {
            result = targetList.fieldByName(QStringLiteral("Code"))->asInteger();
            return;
        }
        if (NotInListDialog(description) != yesButton)
            return;
        Engine::Table check;
        const qint64 drawn = NextKey(check, counters, tableCodeCounter, QStringLiteral("TableCode"),
                                     QStringLiteral("DBCommon"), QStringLiteral("sesDBCommon"), CommonDataShare::NextKey,
                                     1, false);
        // Set before the check, so that a draw of 0 or less reaches the caller and no row is
        // written for it.
        result = drawn;
        if (drawn <= 0)
            return;
        if (!tableCode.isActive())
            tableCode.open();
        tableCode.append();
        try {
            tableCode.fieldByName(QStringLiteral("Code"))->setAsInteger(drawn);
            tableCode.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(targetList.tag());
            tableCode.fieldByName(QStringLiteral("Protected"))->setAsString(QStringLiteral("DMN"));
            // The short text is the first 10 characters: "Permanent staff" becomes "Permanent ",
            // with the space kept.
            tableCode.fieldByName(QStringLiteral("DescriptionShort"))->setAsString(description.left(10));
            tableCode.fieldByName(QStringLiteral("DescriptionLong"))->setAsString(description);
            tableCode.post();
        } catch (...) {
            tableCode.cancel(); // no half-made entry stays behind
            throw;
        }
        // The row was written through another dataset, so the list is read anew to take it in.
        targetList.close();
        targetList.open();
    });
    return result;
}

} // namespace TovrinCommon
