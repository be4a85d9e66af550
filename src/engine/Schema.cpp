#include "Schema.h"

namespace Engine {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const ColumnDef *TableDef::column(const QString &name) const
{
    for (const ColumnDef &def : columns) {
        if (sameName(def.name, name))
            return &def;
    }
    return nullptr;
}

const IndexDef *TableDef::index(const QString &name) const
{
    if (name.trimmed().isEmpty())
        return primaryIndex();
    for (const IndexDef &def : indexes) {
        if (sameName(def.name, name))
            return &def;
    }
    return nullptr;
}

const IndexDef *TableDef::primaryIndex() const
{
    for (const IndexDef &def : indexes) {
        if (def.options.testFlag(IndexOption::Primary))
            return &def;
    }
    return nullptr;
}

QString tableBaseName(const QString &name)
{
    QString base = name.trimmed();
    if (base.size() >= 2 && (base.front() == u'\'' || base.front() == u'"') && base.back() == base.front())
        base = base.mid(1, base.size() - 2).trimmed();
    if (base.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
        base.chop(4);
    return base;
}

SchemaCatalogue &SchemaCatalogue::instance()
{
    static SchemaCatalogue catalogue;
    return catalogue;
}

void SchemaCatalogue::add(const TableDef &table)
{
    for (const auto &known : m_tables) {
        if (sameName(known->name, table.name)) {
            *known = table;
            return;
        }
    }
    m_tables.push_back(std::make_unique<TableDef>(table));
}

const TableDef *SchemaCatalogue::find(const QString &tableName) const
{
    const QString base = tableBaseName(tableName);
    for (const auto &table : m_tables) {
        if (sameName(table->name, base))
            return table.get();
    }
    return nullptr;
}

QList<const TableDef *> SchemaCatalogue::tables() const
{
    QList<const TableDef *> result;
    for (const auto &table : m_tables)
        result << table.get();
    return result;
}

QList<const TableDef *> SchemaCatalogue::tablesOf(const QString &database) const
{
    QList<const TableDef *> result;
    for (const auto &table : m_tables) {
        if (sameName(table->database, database))
            result << table.get();
    }
    return result;
}

} // namespace Engine
