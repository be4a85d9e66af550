#include "Catalogue.h"

#include "Declarations.h"

namespace Catalogue {

namespace {

QList<Engine::TableDef> allTables()
{
    QList<Engine::TableDef> all;
    for (auto group : {securityTables, sharedTables, staffTables, structureTables, employeeDetailTables,
                       safetyTables, reportDictionaryTables})
        all += group();
    return all;
}

// The table part of a name as the system writes it: quotes and a ".DAT" ending dropped.
QString plainTableName(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && (name.front() == u'\'' || name.front() == u'"') && name.back() == name.front())
        name = name.mid(1, name.size() - 2);
    if (name.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace

const QList<Engine::TableDef> &tables()
{
    static const QList<Engine::TableDef> all = allTables();
    return all;
}

const Engine::TableDef *findTable(const QString &name)
{
    const QString plain = plainTableName(name);
    for (const Engine::TableDef &table : tables()) {
        if (table.name.compare(plain, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

const Engine::ColumnDef *findColumn(const QString &qualifiedName)
{
    const qsizetype dot = qualifiedName.lastIndexOf(u'.');
    if (dot <= 0)
        return nullptr;
    const Engine::TableDef *table = findTable(qualifiedName.left(dot));
    if (!table)
        return nullptr;
    const QString column = qualifiedName.mid(dot + 1);
    for (const Engine::ColumnDef &def : table->columns) {
        if (def.name.compare(column, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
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
