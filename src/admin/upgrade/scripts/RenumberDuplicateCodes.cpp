#include "RenumberDuplicateCodes.h"

#include "LaterScriptRows.h"

#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"

#include "engine/Field.h"
#include "engine/Table.h"

#include <QSet>

namespace Upgrade {

void RenumberDuplicateCodes(const QString &key, const QString &table, int counter)
{
    using LaterScripts::selected;
    QSet<qint64> duplicated;
    for (const QList<QVariant> &row :
         selected(QStringLiteral("SELECT \"%1\" FROM \"%2\" GROUP BY \"%1\" HAVING COUNT(1) > 1").arg(key, table)))
        duplicated.insert(row.value(0).toLongLong());
    if (duplicated.isEmpty())
        return;
    qint64 next = selected(QStringLiteral("SELECT MAX(\"%1\") FROM \"%2\"").arg(key, table)).value(0).value(0).toLongLong();
    // The table's key is not unique yet: its rows are told apart by their bookmarks, all read at
    // once. The first row of a value keeps it, the others take the numbers after the largest.
    const std::unique_ptr<Engine::Table> rows = openUpgradeTable(table);
    Engine::Field *field = rows->fieldByName(key);
    QSet<qint64> kept;
    for (const Engine::RowValues &row : rows->columnValuesWithBookmarks({field})) {
        const qint64 value = row.values.value(0).toLongLong();
        if (!duplicated.contains(value))
            continue;
        if (!kept.contains(value)) {
            kept.insert(value);
            continue;
        }
        rows->gotoBookmark(row.bookmark);
        rows->edit();
        rows->fieldByName(key)->setAsInteger(++next);
        rows->post();
    }
    Custom::UpgradeStep(QStringLiteral("UPDATE TableCode SET ParameterNumber1 = :Last WHERE Code = :Counter"), 0,
                        {{QStringLiteral("Last"), next}, {QStringLiteral("Counter"), counter}});
}

} // namespace Upgrade
