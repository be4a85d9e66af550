/*
 * Reads the three dictionary tables into lists and answers lookups from memory. load hands readAll
 * a function for each table that turns the current row into an entry, using shared helpers that
 * trim the text columns. Tables and fields are sorted by alias once, so fields can filter without
 * sorting again. Until load has run, the lists are empty and lookups find nothing.
 */
#include "DataDictionary.h"

#include "engine/Field.h"
#include "engine/Table.h"

namespace ReportEngine {

namespace {

bool flag(Engine::Table &table, const char *column, bool byDefault)
{
    const QString text = table.fieldByName(QString::fromLatin1(column))->asString().trimmed();
    // A blank column takes the default; otherwise only "T" in either case counts as true, so "Y"
    // or "True" reads as false.
    return text.isEmpty() ? byDefault : text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

QString text(Engine::Table &table, const char *column)
{
    return table.fieldByName(QString::fromLatin1(column))->asString().trimmed();
}

QStringList list(Engine::Table &table, const char *column)
{
    // Empty parts are dropped before trimming, so a part made of blanks keeps its place as an
    // empty entry: "=, ,>" gives three operators, and sql() reads the second as "=".
    QStringList parts = text(table, column).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

// The function is called with the table placed on each row in turn and has to copy what it needs,
// since the table object is gone when readAll returns.
template<typename Read>
void readAll(Engine::Database *database, const char *tableName, Read read)
{
    Engine::Table table;
    table.setDatabase(database);
    table.setTableName(QString::fromLatin1(tableName));
    table.open();
    for (table.first(); !table.eof(); table.next())
        read(table);
}

QString sqlNameOf(const QString &tableName)
{
    const qsizetype dot = tableName.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut, so "Staff.DAT" gives "Staff". A name whose only dot comes
    // first is kept whole.
    return dot > 0 ? tableName.left(dot) : tableName;
}

} // namespace

QString DictionaryTable::sqlName() const
{
    return sqlNameOf(tableName);
}

QString DictionaryJoin::sql() const
{
    const QString left = sqlNameOf(table1);
    const QString right = sqlNameOf(table2);
    // A blank type gives "INNER JOIN", "left" gives "LEFT JOIN", and "left outer join" is only put
    // in upper case.
    QString type = joinType.trimmed().isEmpty() ? QStringLiteral("INNER") : joinType.trimmed().toUpper();
    if (!type.endsWith(QLatin1String("JOIN")))
        type += QStringLiteral(" JOIN");
    QStringList conditions;
    // Fields are paired by position up to the shorter list, and a missing or empty operator counts
    // as "=". Only the right table is named after the join type, so the left one must already be
    // in the FROM clause.
    for (qsizetype i = 0; i < qMin(fields1.size(), fields2.size()); ++i) {
        const QString op = operators.value(i, QStringLiteral("=")).isEmpty() ? QStringLiteral("=") : operators.value(i, QStringLiteral("="));
        conditions.append(QStringLiteral("%1.%2 %3 %4.%5").arg(left, fields1.at(i), op, right, fields2.at(i)));
    }
    return QStringLiteral("%1 %2 ON %3").arg(type, right, conditions.join(QStringLiteral(" AND ")));
}

DataDictionary::DataDictionary(Engine::Database *database, QString aliasColumn)
    : m_database(database)
    , m_aliasColumn(std::move(aliasColumn))
{
}

void DataDictionary::load()
{
    // Clearing first lets a repeated load replace the lists instead of adding to them.
    m_tables.clear();
    m_fields.clear();
    m_joins.clear();
    readAll(m_database, "rbTable", [this](Engine::Table &t) {
        m_tables.append({text(t, "TableName"), text(t, "TableAlias"), text(t, "KeyFieldName")});
        // The fallback has to be set before the sort, which orders by alias.
        if (m_tables.last().alias.isEmpty())
            m_tables.last().alias = m_tables.last().sqlName();
    });
    std::sort(m_tables.begin(), m_tables.end(), [](const DictionaryTable &a, const DictionaryTable &b) {
        return a.alias.compare(b.alias, Qt::CaseInsensitive) < 0;
    });
    // This copy has to outlive the reading below, because the row function passes a pointer into
    // it.
    const QByteArray aliasColumn = m_aliasColumn.toLatin1();
    readAll(m_database, "rbField", [&](Engine::Table &t) {
        if (t.fieldByName(QStringLiteral("IgnoreFlag"))->asBoolean())
            return;
        // The values fill the members of DictionaryField in their declared order: four texts, then
        // five flags. Inserting or moving a member there means changing this list too.
        DictionaryField field{text(t, "TableName"), text(t, "FieldName"), text(t, aliasColumn.constData()),
                              text(t, "DataType"), flag(t, "Selectable", true), flag(t, "Searchable", true),
                              flag(t, "Sortable", true), flag(t, "AutoSearch", false), flag(t, "Mandatory", false)};
        if (field.alias.isEmpty())
            field.alias = field.fieldName;
        m_fields.append(field);
    });
    // The sort spans the fields of all tables; those with equal aliases stay in the order they
    // were read.
    std::stable_sort(m_fields.begin(), m_fields.end(), [](const DictionaryField &a, const DictionaryField &b) {
        return a.alias.compare(b.alias, Qt::CaseInsensitive) < 0;
    });
    readAll(m_database, "rbJoin", [this](Engine::Table &t) {
        m_joins.append({text(t, "TableName1"), text(t, "TableName2"), text(t, "JoinType"), list(t, "FieldNames1"),
                        list(t, "FieldNames2"), list(t, "Operators")});
    });
}

QList<DictionaryField> DataDictionary::fields(const QString &tableName) const
{
    QList<DictionaryField> list;
    for (const DictionaryField &field : m_fields) {
        if (field.tableName.compare(tableName, Qt::CaseInsensitive) == 0)
            list.append(field);
    }
    return list;
}

QList<DictionaryJoin> DataDictionary::joins(const QString &tableName) const
{
    QList<DictionaryJoin> list;
    // Each join returned has the requested table as table1: a stored inner join from Staff to
    // Branch comes back for Branch with tables and field lists swapped. A join of a table with
    // itself meets the first test and is listed once.
    for (const DictionaryJoin &join : m_joins) {
        if (join.table1.compare(tableName, Qt::CaseInsensitive) == 0)
            list.append(join);
        // An inner join reads the same from either side; an outer one only as stored.
        else if (join.table2.compare(tableName, Qt::CaseInsensitive) == 0
                 && (join.joinType.trimmed().isEmpty() || join.joinType.trimmed().startsWith(QLatin1String("inner"), Qt::CaseInsensitive)))
            list.append({join.table2, join.table1, join.joinType, join.fields2, join.fields1, join.operators});
    }
    return list;
}

// The pointer refers into the table list, so the next load invalidates it; it is null when no name
// matches.
const DictionaryTable *DataDictionary::table(const QString &tableName) const
{
    for (const DictionaryTable &table : m_tables) {
        if (table.tableName.compare(tableName, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

} // namespace ReportEngine
