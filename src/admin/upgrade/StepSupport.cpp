#include "StepSupport.h"

#include "UpgradeRunner.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/TableMaintenance.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <utility>

namespace Upgrade {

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

void convertPictures(const QString &table, const QString &column)
{
    if (!Custom::UpgradeHasRows(QStringLiteral("SELECT \"%2\" FROM \"%1\" WHERE \"%2\" IS NOT NULL TOP 1").arg(table, column)))
        return;
    TovrinCommon::ConvertBlobImages(*openUpgradeTable(table), column);
}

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

QStringList &itemNotes()
{
    static QStringList notes;
    return notes;
}

std::vector<std::function<void()>> &pendingActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

} // namespace

void noteForItem(const QString &text)
{
    itemNotes() << text + QStringLiteral("\r\n");
}

QStringList takeItemNotes()
{
    return std::exchange(itemNotes(), {});
}

void afterItemCommit(std::function<void()> action)
{
    pendingActions().push_back(std::move(action));
}

std::vector<std::function<void()>> takeAfterCommit()
{
    return std::exchange(pendingActions(), {});
}

void rewriteUserRights(void (*rewrite)(QString &rights, bool isAdmin))
{
    const QString column = rightsColumn();
    forEachRow(QStringLiteral("User"), [&](Engine::Table &users) {
        Engine::Field *rights = users.fieldByName(column);
        QString text = rights->asString();
        const QString before = text;
        rewrite(text, users.fieldByName(QStringLiteral("Code"))->asString().compare(QLatin1String("ADMIN"),
                                                                                     Qt::CaseInsensitive) == 0);
        if (text != before) {
            users.edit();
            rights->setAsString(text);
        }
    });
}

} // namespace Upgrade
