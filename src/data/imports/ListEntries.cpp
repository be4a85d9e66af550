/*
 * Adds entries to a code list and fills the fields the module sets itself before the row is
 * stored. AddEntry opens the row, calls SetNewEntryDefaults only when the row still lacks a code,
 * then writes the descriptions and posts. SetNewEntryDefaults only fills fields and never posts,
 * so it can also serve a row that another caller has put into insert.
 */
#include "ListEntries.h"

#include "foundation/KeyGenerator.h"
#include "shared/ShareError.h"

#include "engine/Field.h"
#include "engine/Table.h"

namespace ListEntries {

qint64 SetNewEntryDefaults(Engine::Table &list, int parent, const CommonDataShare::KeyCursors &keys)
{
    list.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(parent);
    list.fieldByName(QStringLiteral("Protected"))->setAsString(ProtectedByModule);
    // The check cursor stands on the list's table, TableCode.DAT: every list shares its codes.
    const qint64 code = TovrinCommon::NextKey(keys.checkKey, keys.tableCode, CodeListCounter, list.tableName(),
                                              list.databaseName(), list.sessionName(), CommonDataShare::NextKey, 1,
                                              false);
    if (code > 0)
        list.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
    return code;
}

qint64 AddEntry(Engine::Table &list, int parent, const QString &descriptionLong, const QString &descriptionShort,
                const CommonDataShare::KeyCursors &keys)
{
    list.append();
    // From here a row is pending on the cursor, so each failure, including the refusal below, has
    // to pass through the catch block that cancels it.
    try {
        // The cursor's own new-record rule may have drawn the code already.
        qint64 code = list.fieldByName(QStringLiteral("Code"))->asInteger();
        if (code <= 0)
            code = SetNewEntryDefaults(list, parent, keys);
        if (code <= 0)
            TovrinCommonShare::RaiseShareError(
                QStringLiteral("(PRG) CustomData.AddListEntry\r\rNo code could be drawn for the new entry %1")
                    .arg(descriptionLong.isEmpty() ? descriptionShort : descriptionLong));
        // Written here again because SetNewEntryDefaults is skipped when the row already came with
        // a code.
        list.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(parent);
        list.fieldByName(QStringLiteral("Protected"))->setAsString(ProtectedByModule);
        if (!descriptionLong.isEmpty())
            list.fieldByName(QStringLiteral("DescriptionLong"))->setAsString(descriptionLong);
        if (!descriptionShort.isEmpty())
            list.fieldByName(QStringLiteral("DescriptionShort"))->setAsString(descriptionShort);
        list.post();
        return code;
    } catch (...) {
        // Cancels only while the row is still pending; the rethrow hands the caller the original
        // error.
        if (list.isEditing())
            list.cancel();
        throw;
    }
}

} // namespace ListEntries
