/*
 * Holds table declarations in one program-wide catalogue and looks up tables, columns and indexes
 * by name, ignoring case. Tables enter through add, and the lookups hand out pointers into the
 * stored declarations, not copies, with null for a name that is not found.
 */
#include "Schema.h"

namespace Engine {

ColumnDef columnDef(const QString &name, FieldType type, int size)
{
    ColumnDef column;
    column.name = name;
    column.type = type;
    column.size = size;
    return column;
}

namespace {
template<typename List>
auto findByName(const List &list, const QString &name) -> decltype(&*list.begin())
{
    for (const auto &item : list) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}
} // namespace

const ColumnDef *TableDef::column(const QString &name) const
{
    return findByName(columns, name);
}

const IndexDef *TableDef::index(const QString &name) const
{
    // The primary index is found by its flag, not by its stored name.
    if (name.isEmpty())
        return primaryIndex();
    return findByName(indexes, name);
}

const IndexDef *TableDef::primaryIndex() const
{
    for (const IndexDef &index : indexes) {
        if (index.options.testFlag(IndexOption::Primary))
            return &index;
    }
    return nullptr;
}

QString tableBaseName(const QString &name)
{
    // Quotes come off first, which puts the suffix at the end: 'staff.dat' becomes staff. The size
    // test stops a lone quote counting as a pair.
    QString base = name.trimmed();
    if (base.size() >= 2) {
        const QChar first = base.front();
        if ((first == QLatin1Char('\'') || first == QLatin1Char('"')) && base.back() == first)
            base = base.mid(1, base.size() - 2).trimmed();
    }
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
    // Overwriting in place keeps TableDef pointers already handed out valid, now showing the new
    // declaration. Names must come without quotes or .DAT, which find strips before comparing.
    for (TableDef &existing : m_tables) {
        if (existing.name.compare(table.name, Qt::CaseInsensitive) == 0) {
            existing = table;
            return;
        }
    }
    m_tables.push_back(table);
}

const TableDef *SchemaCatalogue::find(const QString &tableName) const
{
    return findByName(m_tables, tableBaseName(tableName));
}

QList<const TableDef *> SchemaCatalogue::tables() const
{
    QList<const TableDef *> result;
    for (const TableDef &table : m_tables)
        result.append(&table);
    return result;
}

QList<const TableDef *> SchemaCatalogue::tablesOf(const QString &database) const
{
    QList<const TableDef *> result;
    for (const TableDef &table : m_tables) {
        if (table.database.compare(database, Qt::CaseInsensitive) == 0)
            result.append(&table);
    }
    return result;
}

} // namespace Engine
