/*
 * Joins the declarations of the nine table groups into one list on first use and searches it by
 * table, column or home database, handing out pointers that stay valid because the list is
 * constant afterwards.
 */
#include "Catalogue.h"

#include "Declarations.h"

namespace Catalogue {

namespace {

QList<Engine::TableDef> allTables()
{
    QList<Engine::TableDef> all;
    for (auto group : {securityTables, sharedTables, staffTables, structureTables, employeeDetailTables,
                       safetyTables, reportDictionaryTables, payrollLinkTables, emailTables})
        all += group();
    return all;
}

} // namespace

const QList<Engine::TableDef> &tables()
{
    static const QList<Engine::TableDef> all = allTables();
    return all;
}

const Engine::TableDef *findTable(const QString &name)
{
    const QString plain = Engine::tableBaseName(name);
    for (const Engine::TableDef &table : tables()) {
        if (table.name.compare(plain, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

const Engine::ColumnDef *findColumn(const QString &qualifiedName)
{
    // Splitting at the last dot keeps an extension with the table: "STAFF.DAT.Title" gives
    // "STAFF.DAT" and "Title". No dot (-1) or a leading dot (0) leaves no table name, so nothing
    // can be found.
    const qsizetype dot = qualifiedName.lastIndexOf(u'.');
    if (dot <= 0)
        return nullptr;
    const Engine::TableDef *table = findTable(qualifiedName.left(dot));
    if (!table)
        return nullptr;
    return table->column(qualifiedName.mid(dot + 1));
}

QList<const Engine::TableDef *> tablesOf(const QString &database)
{
    QList<const Engine::TableDef *> result;
    for (const Engine::TableDef &table : tables()) {
        if (table.database.compare(database, Qt::CaseInsensitive) == 0)
            result.append(&table);
    }
    return result;
}

} // namespace Catalogue
