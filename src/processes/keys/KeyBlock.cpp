/*
 * Draws blocks of row codes from a shared counter and checks each block against the codes already
 * stored in the target table before handing any out. Clashing codes are dropped and made up by
 * further draws. The cursors such a draw needs can be fetched from the common module.
 */
#include "KeyBlock.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "shared/CommonDataShare.h"
#include "shared/DataModule.h"

#include <QSet>

namespace KeyBlock {

QList<qint64> draw(const Source &source, int counter, const QString &tableName, int count)
{
    QList<qint64> keys;
    if (count <= 0)
        return keys;
    Engine::Query used;
    used.setDatabase(&source.database);
    used.setSql(QStringLiteral("SELECT Code FROM ") + tableName + QStringLiteral(" WHERE Code >= :First AND Code <= :Last"));
    while (keys.size() < count) {
        const int wanted = count - int(keys.size());
        const qint64 last = CommonDataShare::GetUniqueKey(source.checkKey, source.counters, counter, QString(),
                                                          source.database.name(), source.database.session()->name(),
                                                          CommonDataShare::NextKey, wanted, false);
        // A last key below the number wanted would start the block under 1, and a counter stuck at
        // zero would keep the loop going, so both end here.
        if (last < wanted)
            throw Engine::EngineError(QStringLiteral("No key could be drawn for a new %1 row (counter %2 gave %3)")
                                          .arg(tableName)
                                          .arg(counter)
                                          .arg(last));
        // The counter gives the last key of the block: 5 wanted and 20 returned make 16 to 20. If
        // 18 is taken, four keys are kept and the next round asks for one.
        const qint64 first = last - wanted + 1;
        used.close();
        used.setParam(QStringLiteral("First"), first);
        used.setParam(QStringLiteral("Last"), last);
        used.open();
        QSet<qint64> taken;
        for (const QVariantList &row : used.columnValues({used.fieldByName(QStringLiteral("Code"))}))
            taken.insert(row.at(0).toLongLong());
        used.close();
        for (qint64 key = first; key <= last; ++key)
            if (!taken.contains(key))
                keys << key;
    }
    return keys;
}

ProgramCursors programCursors()
{
    DataModule *common = DataModule::named(QStringLiteral("TCommonTables"));
    if (!common)
        return {};
    // The cast gives null when the component is not a Table, so a caller has to test checkKey by
    // itself.
    return {dynamic_cast<Engine::Table *>(common->component(QStringLiteral("TcomCheckKey"))),
            common->component(QStringLiteral("TcomTableCode"))};
}

} // namespace KeyBlock
