#pragma once

#include <QMap>
#include <QString>
#include <functional>

namespace Engine {
class Database;
struct TableDef;
}

// The rows the version scripts seed, as a new database must hold them too: one data file per
// table (its column names, then one row of single-quoted literals a line), made once from the
// whole upgrade chain and delivered with the program.
namespace UpgradeBaseline {

// The texts of the data files for what the database holds now, by table name: every catalogue
// table with rows, the rows in key order.
QMap<QString, QString> filesOf(Engine::Database &database);

// The delivered files, by table name.
QMap<QString, QString> deliveredFiles();

// Writes the delivered rows whose keys the tables lack yet, each table into the database
// databaseOf gives for its home ("DBCommon", ...); a home without a database is left out.
// Rows the set-up wrote itself stay as they are. Runs inside the caller's transaction.
void writeDeliveredRows(const std::function<Engine::Database *(const QString &home)> &databaseOf);

// The rows of one file: the column names and the values, typed as the table declares them.
struct Rows
{
    QStringList columns;
    QList<QVariantList> values;
};
Rows parse(const QString &table, const QString &text);
// The columns by which a delivered row counts as present already.
QStringList presenceKey(const Engine::TableDef &declared, const QStringList &columns);

} // namespace UpgradeBaseline
