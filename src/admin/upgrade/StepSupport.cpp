/*
 * Gives the upgrade steps their common tools: running statements, building ALTER statements,
 * rewriting rows and keeping notes for the current item. Rows can be changed in two ways. One
 * reads them all, lets a visitor alter copies and updates only the changed columns by primary key;
 * the other walks an open table and posts what the visitor edited. Pictures and user rights go
 * through the first. Notes gather in one shared list until they are taken, and actions outside the
 * database can be held back until the commit.
 */
#include "StepSupport.h"

#include "UpgradeRunner.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/TableMaintenance.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <QHash>

#include <utility>

namespace Upgrade {

// Goes past the step runner straight to the upgrade's own session and database, and reports
// progress once per statement.
void direct(const QString &sql, const QVariantMap &values)
{
    Custom::UpgradeExec(sql, Custom::UpgradeSessionName, Custom::UpgradeDatabaseName, values);
    Custom::UpgradeProgress();
}

void runner(const QString &sql, const QVariantMap &values)
{
    Custom::UpgradeStep(sql, 0, values);
}

void runAll(const QStringList &statements, void (*how)(const QString &, const QVariantMap &))
{
    for (const QString &statement : statements)
        how(statement, {});
}

void runAll(std::span<const char *const> statements, void (*how)(const QString &, const QVariantMap &))
{
    for (const char *statement : statements)
        how(QString::fromUtf8(statement), {});
}

namespace {

QString addClause(const AddedColumn &column)
{
    QString clause = QStringLiteral("ADD \"%1\" %2").arg(QLatin1String(column.column), QLatin1String(column.type));
    // Without a positive position the clause names none, and the column's place is left to the
    // engine.
    if (column.at > 0)
        clause += QStringLiteral(" AT %1").arg(column.at);
    return clause;
}

} // namespace

QString addColumnSql(const AddedColumn &column)
{
    return QStringLiteral("ALTER TABLE \"%1\" %2").arg(QLatin1String(column.table), addClause(column));
}

QStringList addColumnsSql(std::span<const AddedColumn> columns)
{
    // One statement per run of a table's columns: a placed column rebuilds the table once.
    QStringList statements;
    const char *table = nullptr;
    for (const AddedColumn &column : columns) {
        // Only neighbouring entries are merged: columns for tables A, A, B, A give three
        // statements. The list should therefore keep a table's columns together.
        if (table && qstrcmp(table, column.table) == 0) {
            statements.last() += QStringLiteral(", ") + addClause(column);
        } else {
            statements << addColumnSql(column);
            table = column.table;
        }
    }
    return statements;
}

namespace {

std::unique_ptr<Engine::Table> upgradeTable(const QString &table)
{
    const Engine::TableDef *declared = Catalogue::findTable(table);
    // The catalogue decides which database holds the table. One declared outside DBCustom is
    // opened in the common database; an undeclared one is looked for in the upgrade's own.
    const bool common = declared && declared->database != QLatin1String("DBCustom");
    auto rows = std::make_unique<Engine::Table>();
    rows->setDatabase(common ? &Custom::UpgradeCommon() : &Custom::UpgradeDatabase());
    rows->setTableName(table);
    return rows;
}

} // namespace

std::unique_ptr<Engine::Table> openUpgradeTable(const QString &table)
{
    std::unique_ptr<Engine::Table> rows = upgradeTable(table);
    rows->open();
    return rows;
}

// Reads the key and the wanted columns of the matching rows, hands each row to the visitor as a
// copy and compares it with the original afterwards. Only differing columns are written, and an
// untouched row costs no update. The table is always taken from the upgrade database, unlike in
// openUpgradeTable.
void rewriteRows(const QString &table, const QStringList &columns, const QString &condition,
                 const std::function<void(StoredRow &row)> &visit, const QVariantMap &values)
{
    const Engine::TableDef *declared = Catalogue::findTable(table);
    // Without a primary key an update could not be aimed at a single row, so this stops before
    // anything is read.
    if (!declared || !declared->primaryIndex())
        throw Engine::EngineError(QStringLiteral("%1 has no declared primary key to write its rows by").arg(table));
    const QStringList key = declared->primaryIndex()->fields;
    QStringList read = key;
    // A requested column that is part of the key is already in the list; reading it twice would
    // also put it into the SET clause twice.
    for (const QString &column : columns)
        if (!read.contains(column, Qt::CaseInsensitive))
            read << column;
    QStringList quoted;
    for (const QString &column : read)
        quoted << QStringLiteral("\"%1\"").arg(column);
    QString select = QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QStringLiteral(", ")), table);
    if (!condition.isEmpty())
        select += QStringLiteral(" WHERE ") + condition;
    Engine::Database &database = Custom::UpgradeDatabase();
    // The result is complete before the first update runs, so rewritten rows cannot enter or leave
    // the set being visited.
    const auto rows = Engine::DatabaseSql::run(database, select, [&](const QString &name) { return values.value(name); }, true).rows;
    QHash<QString, QList<Engine::TranslatedStatement>> updates; // by the changed columns
    for (const QList<QVariant> &stored : rows) {
        StoredRow row;
        for (qsizetype i = 0; i < read.size(); ++i)
            row.insert(read.at(i), stored.value(i));
        const StoredRow before = row;
        visit(row);
        QStringList changed, sets;
        QVariantMap bound;
        for (qsizetype i = 0; i < read.size(); ++i) {
            // Nullness is compared as well, because a null text and an empty one can compare equal
            // as values although the database tells them apart.
            if (row.value(read.at(i)) == before.value(read.at(i)) && row.value(read.at(i)).isNull() == before.value(read.at(i)).isNull())
                continue;
            changed << read.at(i);
            // New values are bound as v and key values as k, each with its index. A key column
            // that changes thus appears twice, with its new value in SET and its old one in WHERE.
            sets << QStringLiteral("\"%1\" = :v%2").arg(read.at(i)).arg(i);
            bound.insert(QStringLiteral("v%1").arg(i), row.value(read.at(i)));
        }
        if (changed.isEmpty())
            continue;
        QStringList where;
        for (qsizetype i = 0; i < key.size(); ++i) {
            where << QStringLiteral("\"%1\" = :k%2").arg(key.at(i)).arg(i);
            // The key comes from the original copy, so the row is still found when the visitor
            // changed a key column.
            bound.insert(QStringLiteral("k%1").arg(i), before.value(key.at(i)));
        }
        // Rows that changed the same columns share one translated statement. The parameter names
        // depend only on the column's place in the read list, so for the same columns the text is
        // identical and only the bound values differ.
        const QString signature = changed.join(u';');
        if (!updates.contains(signature))
            updates.insert(signature, Engine::DatabaseSql::translate(
                                          database, QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3")
                                                        .arg(table, sets.join(QStringLiteral(", ")),
                                                             where.join(QStringLiteral(" AND ")))));
        Engine::DatabaseSql::run(database, updates.value(signature), [&](const QString &name) { return bound.value(name); },
                                 false);
    }
    Custom::UpgradeProgress();
}

void convertPictures(const QString &table, const QString &column)
{
    rewriteRows(table, {column}, QStringLiteral("\"%1\" IS NOT NULL").arg(column), [&](StoredRow &row) {
        // An empty result leaves the stored picture as it is instead of clearing it.
        if (const QByteArray jpeg = TovrinCommon::PictureAsJpeg(row.value(column).toByteArray()); !jpeg.isEmpty())
            row[column] = jpeg;
    });
}

// The visitor puts a row into edit mode itself if it wants to change it; the loop then posts the
// row before moving on. Rows that were only looked at are not written.
void forEachRow(const QString &table, const std::function<void(Engine::Table &)> &visit, const QString &filter)
{
    const std::unique_ptr<Engine::Table> opened = upgradeTable(table);
    Engine::Table &rows = *opened;
    if (!filter.isEmpty()) {
        rows.setFilter(filter);
        rows.setFiltered(true);
    }
    rows.open();
    for (rows.first(); !rows.eof(); rows.next()) {
        visit(rows);
        if (rows.isEditing())
            rows.post();
    }
    Custom::UpgradeProgress();
}

QString rightsColumn()
{
    return ShareState::instance().ProductCode + QStringLiteral("Security");
}

namespace {

// The list is created on first use and shared by all callers, so notes from different helpers end
// up together in the order they were made.
QStringList &itemNotes()
{
    static QStringList notes;
    return notes;
}

} // namespace

void noteForItem(const QString &text)
{
    itemNotes() << text + QStringLiteral("\r\n");
}

QStringList takeItemNotes()
{
    // Hands over the notes and leaves an empty list behind, so that the next item does not repeat
    // them.
    return std::exchange(itemNotes(), {});
}

void afterItemCommit(std::function<void()> action)
{
    Engine::TransactionScope::afterCommit(&Custom::UpgradeDatabase(), std::move(action));
}

// Runs the rewrite over the rights text of every user row, telling it whether the user's code is
// ADMIN in any case.
void rewriteUserRights(void (*rewrite)(QString &rights, bool isAdmin))
{
    const QString column = rightsColumn();
    rewriteRows(QStringLiteral("User"), {QStringLiteral("Code"), column}, QString(), [&](StoredRow &row) {
        QString text = row.value(column).toString();
        rewrite(text, row.value(QStringLiteral("Code")).toString().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0);
        // The column is assigned only if the text differs. A null reads as an empty text, so it
        // stays null when the rewrite leaves it empty.
        if (text != row.value(column).toString())
            row[column] = text;
    });
}

} // namespace Upgrade
