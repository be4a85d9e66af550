#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Engine {
class Database;
}

namespace ReportEngine {

struct DictionaryTable
{
    QString tableName; // the file name, "Staff.DAT"
    QString alias;     // what the designer shows
    QString keyField;

    // The name SQL uses: the file name without its extension.
    QString sqlName() const;
};

struct DictionaryField
{
    QString tableName;
    QString fieldName;
    QString alias;
    QString dataType;
    bool selectable = true;
    bool searchable = true;
    bool sortable = true;
    bool autoSearch = false;
    bool mandatory = false;
};

struct DictionaryJoin
{
    QString table1, table2;
    QString joinType;
    QStringList fields1, fields2, operators;

    // "INNER JOIN Branch ON Staff.Branch = Branch.Code": the join to insert after the first
    // table of a FROM clause.
    QString sql() const;
};

// The data dictionary the designer offers over the system's tables: tables by their alias,
// their fields by the installation's alias column (hidden fields left out) and the joins between
// them. Read once from rbTable, rbField and rbJoin.
class DataDictionary
{
public:
    // aliasColumn: "FieldAlias" or "UserAlias".
    DataDictionary(Engine::Database *database, QString aliasColumn);

    void load();
    const QList<DictionaryTable> &tables() const { return m_tables; }
    // A table's fields by alias; an empty alias falls back to the field name.
    QList<DictionaryField> fields(const QString &tableName) const;
    // The joins of a table with any other, whichever side it is on.
    QList<DictionaryJoin> joins(const QString &tableName) const;
    const DictionaryTable *table(const QString &tableName) const; // any case

private:
    Engine::Database *m_database;
    QString m_aliasColumn;
    QList<DictionaryTable> m_tables;
    QList<DictionaryField> m_fields;
    QList<DictionaryJoin> m_joins;
};

} // namespace ReportEngine
