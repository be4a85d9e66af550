#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Engine {
class Database;
class Table;
} // namespace Engine

// What the upgrade steps share: their two ways of running a statement, column additions as
// data, and walks over a table's rows.
namespace Upgrade {

// Runs the text on the product database: no column test, an error stops the item.
void direct(const QString &sql, const QVariantMap &values = {});
// Through the runner, unnumbered: an addition of a column that is there is skipped.
void runner(const QString &sql, const QVariantMap &values = {});
void runAll(const QStringList &statements, void (*how)(const QString &, const QVariantMap &));
void runAll(std::span<const char *const> statements, void (*how)(const QString &, const QVariantMap &));

// One ALTER TABLE ... ADD; at 0 appends.
struct AddedColumn
{
    const char *table;
    const char *column;
    const char *type;
    int at;
};
QString addColumnSql(const AddedColumn &column);
// The columns of one table that follow each other go into one statement, added in turn.
QStringList addColumnsSql(std::span<const AddedColumn> columns);

// The table on the upgrade session's database that holds it, open.
std::unique_ptr<Engine::Table> openUpgradeTable(const QString &table);

// A stored row by column name, as rewriteRows hands it over.
using StoredRow = QVariantMap;

// Reads the columns of every row the condition selects (all rows when it is empty) and writes
// back, by the table's primary key, the columns the visitor changed. Everything goes through the
// product database's connection, which holds the item's transaction and reaches the common
// folder's tables too.
void rewriteRows(const QString &table, const QStringList &columns, const QString &condition,
                 const std::function<void(StoredRow &row)> &visit, const QVariantMap &values = {});

// Re-saves the column's pictures as JPEG at quality 100; data that is no picture is left.
void convertPictures(const QString &table, const QString &column);

// Walks every row of the table on the upgrade's session (rows that a filter selects, when
// given); a visitor that changes a row puts it into edit mode, and the row is posted.
void forEachRow(const QString &table, const std::function<void(Engine::Table &)> &visit,
                const QString &filter = QString());

// The product code's rights column of User ("HRSecurity").
QString rightsColumn();
// Rewrites every user's rights text (told whether the user is ADMIN); changed rows are posted.
void rewriteUserRights(void (*rewrite)(QString &rights, bool isAdmin));

// What an item leaves in its version's log (a file or picture it had to leave alone); the driver
// takes them.
void noteForItem(const QString &text);
QStringList takeItemNotes();
// A file change that may only happen once the running item has committed; dropped when it rolls
// back.
void afterItemCommit(std::function<void()> action);

} // namespace Upgrade
