#pragma once

#include "Types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

namespace Engine {

// Tables are declared once, as data: the engine creates them, adds what an older database lacks,
// and answers questions about them on both back ends.

struct ColumnDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // text size; 0 for other types
    bool required = false;
    QString defaultValue;  // literal in the dialect, or empty
    int precision = 0;     // BCD digits after the point
};

// A column of a name, type and (text) size, the way declarations mostly spell them.
ColumnDef columnDef(const QString &name, FieldType type, int size = 0);

enum class IndexOption { Primary = 0x1, Unique = 0x2, CaseInsensitive = 0x4, Descending = 0x8 };
Q_DECLARE_FLAGS(IndexOptions, IndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(IndexOptions)

struct IndexDef
{
    QString name;       // logical name as the program uses it ("" for the primary index)
    QStringList fields; // in key order
    IndexOptions options;
};

struct TableDef
{
    QString database;   // home database name: DBSecurity, DBCommon, DBCustom, DBEmail, DBPayLink
    QString name;       // table name without ".DAT"
    QList<ColumnDef> columns;
    QList<IndexDef> indexes; // the primary index first

    const ColumnDef *column(const QString &name) const; // any case
    const IndexDef *index(const QString &name) const;   // any case; "" = primary
    const IndexDef *primaryIndex() const;
};

// Normalises a table name as the system writes it: 'Leave.DAT', "STAFF.DAT", Leave -> "Leave" case kept.
QString tableBaseName(const QString &name);

// The declarations every database is built from, registered by the catalogue at start.
class SchemaCatalogue
{
public:
    static SchemaCatalogue &instance();
    void add(const TableDef &table);
    const TableDef *find(const QString &tableName) const; // any case, with or without .DAT
    QList<const TableDef *> tables() const;
    QList<const TableDef *> tablesOf(const QString &database) const;

private:
    std::deque<TableDef> m_tables; // a deque keeps the pointers handed out valid as tables are added
};

} // namespace Engine
