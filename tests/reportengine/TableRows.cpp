/*
 * Writes one record straight into a table through Engine::Table, taking each map key as the name
 * of a column.
 */
#include "TableRows.h"

#include "engine/Field.h"
#include "engine/Table.h"

void insertRow(Engine::Database *database, const QString &table, const QVariantMap &values)
{
    Engine::Table t;
    t.setDatabase(database);
    t.setTableName(table);
    t.open();
    t.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.fieldByName(it.key())->setValue(it.value());
    t.post();
}
