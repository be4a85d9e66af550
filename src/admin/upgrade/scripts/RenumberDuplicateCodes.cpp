#include "RenumberDuplicateCodes.h"

#include "LaterScriptRows.h"

#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Table.h"

namespace Upgrade {

using LaterScripts::selected;

void RenumberDuplicateCodes(const QString &key, const QString &table, int counter)
{
    const auto duplicated = selected(QStringLiteral("SELECT \"%1\", COUNT(1) FROM \"%2\" GROUP BY \"%1\" HAVING COUNT(1) > 1")
                                         .arg(key, table));
    if (duplicated.isEmpty())
        return;
    qint64 next = selected(QStringLiteral("SELECT MAX(\"%1\") FROM \"%2\"").arg(key, table)).value(0).value(0).toLongLong();
    // The rows are told apart by the cursor alone: the table's key is not unique yet.
    const std::unique_ptr<Engine::Table> rows = openUpgradeTable(table);
    for (const QList<QVariant> &value : duplicated) {
        const QString filter = QStringLiteral("%1 = %2").arg(key, QString::number(value.value(0).toLongLong()));
        // Each pass reads the value's rows afresh: the first keeps the value, the second is given
        // the next number and so leaves the filter.
        for (qint64 extra = value.value(1).toLongLong() - 1; extra > 0; --extra) {
            rows->setFiltered(false);
            rows->setFilter(filter);
            rows->setFiltered(true);
            rows->first();
            rows->next();
            if (rows->eof())
                break;
            rows->edit();
            rows->fieldByName(key)->setAsInteger(++next);
            rows->post();
        }
    }
    rows->setFiltered(false);
    Custom::UpgradeStep(QStringLiteral("UPDATE TableCode SET ParameterNumber1 = :Last WHERE Code = :Counter"), 0,
                        {{QStringLiteral("Last"), next}, {QStringLiteral("Counter"), counter}});
}

} // namespace Upgrade
