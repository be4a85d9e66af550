#pragma once

#include <QString>
#include <QVariantMap>

namespace Engine {
class Database;
}

// Appends one row to a table of the test's database, column by column.
void insertRow(Engine::Database *database, const QString &table, const QVariantMap &values);
