/*
 * Builds the SQL text of a listing report in one walk over the data set's field entries. For each
 * entry the walk finds the grid row, gives the table an alias letter, and collects the select
 * item, sort position, criteria and result fields. The lines are then put together in SQL order:
 * select, from with joins, where, order, limit. As soon as an '@' field is sorted or filtered the
 * text splits in two: the first statement fills memQuery with placeholders, and the second carries
 * the calculated filter, the sort and the limit. The order of the walk matters, because alias
 * letters are handed out as tables first appear.
 */
#include "ReportStatement.h"

#include "JoinRules.h"
#include "SqlCriteria.h"

#include "reports/fields/FieldGrid.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/TextHelpers.h"

#include <QMap>

namespace ReportQuery {

namespace {

// The value cast for an '@' field in the first statement. It merely reserves a column of the right
// type, which the run overwrites before the second statement reads it.
struct PlaceholderType
{
    const char *letter;
    const char *expression;
};

// Letters without an entry take a blank text of the width.
const PlaceholderType Placeholders[] = {
    {"N", "0 AS INTEGER"}, {"F", "0 AS FLOAT"}, {"E", "0 AS MONEY"}, {"D", "NULL AS DATE"}, {"M", "NULL AS BLOB(1,1)"},
};

constexpr int PlaceholderWidth = 250;

QString quotedColumn(QChar alias, const QString &name)
{
    return alias + QStringLiteral(".'") + name + QLatin1Char('\'');
}

// The table list of the statement: file names and their alias letters by position.
class TableList
{
public:
    // The base file takes position 0 and with it the alias A, on which the join rules and the
    // visibility condition rely.
    explicit TableList(const QString &baseFile) { m_tables << baseFile; }

    // Returns the table's position and adds the table when it is new. Tables are appended and
    // never moved, so a letter already written into a select item stays right.
    int positionOf(int dataSet, const QString &table)
    {
        // QUESTIONS is never joined; its fields are read from the base table.
        if (table == QLatin1String("QUESTIONS"))
            return 0;
        if (const int at = find(table); at >= 0)
            return at;
        // For data set 6210 with just the base table listed, AREA first brings in EQUIPMENT as B
        // and then becomes C, position 2. The P in its join condition then means B.
        const QString before = ReportCustom::JoinTableSubstitute(dataSet, table);
        if (!before.isEmpty() && find(before) < 0)
            m_tables << before;
        m_tables << table;
        return int(m_tables.size()) - 1;
    }
    const QStringList &tables() const { return m_tables; }

private:
    int find(const QString &table) const
    {
        // Case is ignored because the base file keeps its own spelling while the caller passes
        // upper case: "Leave.DAT" and "LEAVE.DAT" are one table.
        for (int i = 0; i < m_tables.size(); ++i)
            if (m_tables.at(i).compare(table, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QStringList m_tables;
};

QString bareCalcName(const QString &name)
{
    // Cuts the leading '@' and keeps at most 50 characters of the rest.
    return name.mid(1, 50).trimmed();
}

// The ORDER BY items by sort position, joined.
QString orderLine(const QMap<int, QString> &items)
{
    if (items.isEmpty())
        return {};
    // A QMap hands out its values by ascending key, so the items come in sort order whatever order
    // the fields were met in, and gaps in the numbering do no harm.
    return QStringLiteral("order by ") + QStringList(items.values()).join(QLatin1Char(','));
}

// Joins the parts that have something to say. The "Where" part appears when criteria were given,
// also in mode 1, where it names the user's selection instead of the conditions.
QString summaryOf(const ReportStatement &s, const StatementInput &input)
{
    QStringList parts;
    if (!s.sortDescription.isEmpty())
        parts << QStringLiteral("Sorted By: ") + s.sortDescription;
    if (!s.groupDescription.isEmpty())
        parts << QStringLiteral("Grouped By: ") + s.groupDescription;
    if (!input.criteria.isEmpty())
        parts << (input.mode == 1 ? QStringLiteral("Where: User Selected")
                                  : QStringLiteral("Where: ") + input.criteriaDescription);
    if (input.rowLimit > 0)
        parts << QStringLiteral("Sample of %1 entries").arg(input.rowLimit);
    return parts.join(QStringLiteral("     ")).trimmed();
}

} // namespace

QList<GridRow> gridRows(ReportFieldGrid &grid)
{
    Engine::MemTable &table = grid.table();
    QList<GridRow> rows;
    if (!table.isActive())
        return rows;
    const QStringList names = table.fieldNames();
    // Column places are looked up once, with exact case. Each name has to exist in the grid's
    // table, as the index goes unchecked into at() for every row.
    const auto at = [&names](const char *name) { return names.indexOf(QLatin1String(name)); };
    const qsizetype fieldName = at("FieldName"), name = at("Name"), tableName = at("TableName"), letter = at("FldType"),
                    width = at("FldWidth"), sort = at("SortOrder"), display = at("Display"), total = at("Total"),
                    group = at("Group"), pageBreak = at("PageBreak"), defTitle = at("defTitle"),
                    defFormat = at("defFormat"), defWidth = at("defWidth");
    for (const Engine::RowValues &row : table.rowsAt(1, table.recordCount())) {
        const QVariantList &v = row.values;
        // The values are matched to GridRow by position, so a change in the order of its members
        // has to be repeated here.
        rows << GridRow{v.at(fieldName).toString(), v.at(name).toString(),     v.at(tableName).toString(),
                        v.at(letter).toString(),    v.at(width).toInt(),       v.at(sort).toInt(),
                        v.at(display).toBool(),     v.at(total).toBool(),      v.at(group).toBool(),
                        v.at(pageBreak).toBool(),   v.at(defTitle).toString(), v.at(defFormat).toString(),
                        v.at(defWidth).toInt()};
    }
    return rows;
}

// The pointer leads into the given list and is good for as long as that list stands unchanged.
const GridRow *findRow(const QList<GridRow> &rows, const QString &fieldName)
{
    for (const GridRow &row : rows)
        if (row.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

QString CalcFieldPlaceholder(const QString &letter, int width)
{
    for (const PlaceholderType &type : Placeholders)
        if (letter == QLatin1String(type.letter))
            return QStringLiteral("CAST(") + QLatin1String(type.expression) + QStringLiteral(") AS ");
    // An empty letter, as for a field without a grid row, ends here too.
    return QStringLiteral("CAST(' ' AS CHARACTER(%1)) AS ").arg(width);
}

ReportStatement UpdateReportStatement(const StatementInput &input)
{
    ReportStatement s;
    TableList tables(input.baseFile);
    // Items are kept by table, so the select list runs through the tables by position: fields met
    // on A, B and A again come out as the two of A, then the one of B.
    QMap<int, QStringList> parts;         // select items by table position
    QMap<int, QString> firstOrder, secondOrder;
    QList<SqlCriterion> criteria;
    // Column, type and the calculated mark are blank until the walk meets the criterion's field. A
    // criterion whose field is not among the entries stays unplaced and is left out of the filter.
    for (const ReportCriteria::Criterion &c : input.criteria)
        criteria << SqlCriterion{QString(), c.fieldName, Engine::FieldType::String, false,
                                 c.op1, c.value1, c.andOr, c.op2, c.value2, c.caseSensitive};
    QList<bool> criterionPlaced(criteria.size(), false);

    for (const QString &entry : input.tableFields) {
        const qsizetype caret = entry.indexOf(QLatin1Char('^'));
        const QString fieldName = entry.mid(caret + 1);
        QString table = entry.left(caret).toUpper();
        const GridRow *row = findRow(input.grid, fieldName);
        // The table named in the grid row takes precedence over the one in the entry.
        if (row)
            table = row->tableName.toUpper();
        else if (fieldName.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
            s.identityPresent = true;
        const bool calculated = fieldName.startsWith(QLatin1Char('@'));
        const QString bare = calculated ? bareCalcName(fieldName) : QString();
        const QString calcColumn = QStringLiteral("calc_") + bare;
        const bool grouped = row && row->group;
        const int sortOrder = row ? row->sortOrder : 0;
        const QString title = row ? row->name : QString();
        s.columns << Column{fieldName, title, 0};

        const Engine::Field *source = input.fieldOf ? input.fieldOf(table, fieldName) : nullptr;
        // This has to be known before the select item is written, and before the loop further down
        // marks the criteria as placed.
        bool filtered = false;
        for (int i = 0; i < criteria.size(); ++i)
            if (!criterionPlaced.at(i) && criteria.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
                filtered = true;
        // An '@' field that is neither sorted nor filtered needs no column, since the handler
        // computes it while repQuery is read. If the report has nothing but such fields,
        // hasSelectColumn stays false and the run stops with a message.
        const bool select = !calculated || sortOrder > 0 || filtered;
        QChar alias = QLatin1Char('A');
        QString column; // as the first statement writes it
        if (select) {
            // This may add the table to the joins, even for an '@' field whose select item does
            // not use the alias.
            const int position = tables.positionOf(input.dataSet, table);
            alias = ReportCustom::aliasLetter(position);
            const qsizetype copied = fieldName.indexOf(QLatin1String("__"));
            if (calculated) {
                // A sorted '@Total' with letter N gives "CAST(0 AS INTEGER) AS 'calc_Total'".
                parts[position] << CalcFieldPlaceholder(row ? row->letter : QString(), PlaceholderWidth)
                                       + QLatin1Char('\'') + calcColumn + QLatin1Char('\'');
                column = calcColumn;
            } else if (copied >= 0) {
                // The part after "__" is the real column and the whole name is its name in the
                // result. With alias B, "Staff__Name" is selected as "B.Name as Staff__Name",
                // while conditions and sorting use "B.'Name'".
                column = quotedColumn(alias, fieldName.mid(copied + 2));
                parts[position] << alias + QLatin1Char('.') + fieldName.mid(copied + 2) + QStringLiteral(" as ")
                                       + fieldName;
            } else {
                column = quotedColumn(alias, fieldName);
                parts[position] << column;
            }
            s.hasSelectColumn = true;
        }
        for (int i = 0; i < criteria.size(); ++i) {
            SqlCriterion &c = criteria[i];
            if (criterionPlaced.at(i) || c.fieldName.compare(fieldName, Qt::CaseInsensitive) != 0)
                continue;
            criterionPlaced[i] = true;
            // The calculated mark tells the filter builder which conditions concern a "calc_"
            // column, as their values do not exist before the first pass is over.
            c.column = column;
            c.calculated = calculated;
            c.type = source ? source->dataType() : Engine::FieldType::String;
            if (calculated)
                s.calcCopies << qMakePair(fieldName, calcColumn);
        }
        if (grouped) {
            ++s.groupCount;
            s.columns.last().groupLevel = sortOrder;
            s.groupDescription = TovrinCommon::InsertWordAtPos(title, s.groupDescription, sortOrder, QLatin1Char(','));
        }
        if (sortOrder > 0) {
            s.sortDescription = TovrinCommon::InsertWordAtPos(title, s.sortDescription, sortOrder, QLatin1Char(','));
            if (calculated) {
                firstOrder[sortOrder] = calcColumn;
                secondOrder[sortOrder] = calcColumn;
                if (!s.calcCopies.contains(qMakePair(fieldName, calcColumn)))
                    s.calcCopies << qMakePair(fieldName, calcColumn);
            } else {
                firstOrder[sortOrder] = column;
                // The second statement reads memQuery, where the table aliases are gone, so the
                // sort goes by the result's column name. In a single pass the sort names the table
                // column itself.
                secondOrder[sortOrder] = QLatin1Char('"') + fieldName + QLatin1Char('"');
            }
        }
        // Without a source field there is nothing to copy a field object from; the select item and
        // the layout column stay.
        if (!source)
            continue;
        const qsizetype copied = fieldName.indexOf(QLatin1String("__"));
        ResultField field{source, fieldName, source->displayLabel(), table, calculated};
        if (copied >= 0)
            field.label = QString(fieldName).replace(QLatin1String("__"), QLatin1String(" "));
        else if (input.aliasOf)
            field.label = input.aliasOf(input.baseFile, fieldName, field.label);
        s.fields << field;
        // A sorted or filtered '@' field yields two result fields: the calculated one under its
        // own name and the stored "calc_" column.
        if (calculated && (sortOrder > 0 || filtered))
            s.fields << ResultField{source, calcColumn, field.label, table, false};
    }
    if (!s.hasSelectColumn)
        return s;

    // Any pair to copy means that a sort or a condition depends on a computed value, which calls
    // for the second pass.
    const bool twoPass = !s.calcCopies.isEmpty();
    QStringList select;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        select << it.value().join(QStringLiteral(", "));
    QString selectLine = QStringLiteral("select ") + select.join(QLatin1Char(','));
    // markSelected needs both columns: the flag to set and the Code to match with the picked rows.
    if (input.mode == 1) {
        selectLine += QStringLiteral(", False as criteriaFlag");
        if (!s.identityPresent)
            selectLine += QStringLiteral(",A.'Code'");
    }
    QStringList first{selectLine};
    if (twoPass)
        first << QStringLiteral("INTO MEMORY memQuery");
    QString from = QStringLiteral("FROM '") + tables.tables().first() + QStringLiteral("' A");
    for (int p = 1; p < tables.tables().size(); ++p) {
        const QString &table = tables.tables().at(p);
        // The outer join keeps base rows that have no partner. The position is counted from 1 in
        // JoinConditionGet, hence p + 1: STAFF at p = 1 in data set 40 gets the alias B and the
        // condition "A.StaffCode = B.Code".
        from += QStringLiteral(" LEFT OUTER JOIN '") + table + QStringLiteral("' ") + ReportCustom::aliasLetter(p)
                + QStringLiteral(" ON (") + ReportCustom::JoinConditionGet(input.dataSet, table.toUpper(), p + 1)
                + QLatin1Char(')');
    }
    first << from;

    Parameters firstParameters, secondParameters;
    QList<SqlCriterion> placed;
    for (int i = 0; i < criteria.size(); ++i)
        if (criterionPlaced.at(i))
            placed << criteria.at(i);
    // Mode 1 puts no criteria into the SQL, as its rows are chosen by Code after opening. The
    // visibility condition below applies in both modes.
    const SqlFilter filter = input.mode == 0 ? ConstructSQLFilter(placed, firstParameters, secondParameters) : SqlFilter();
    QString where = filter.tables;
    // The filter text brings its own "where", so the visibility condition opens one only when that
    // text is empty. The brackets hold an "or" inside the condition together.
    if (!input.visibility.isEmpty())
        where += (where.isEmpty() ? QStringLiteral("where (") : QStringLiteral(" and (")) + input.visibility
                 + QLatin1Char(')');
    if (!where.isEmpty())
        first << where;
    const QString top = input.rowLimit > 0 ? QStringLiteral("TOP %1").arg(input.rowLimit) : QString();
    if (twoPass) {
        QStringList second{QStringLiteral("SELECT * FROM MEMORY memQuery")};
        // Sort and limit belong to the second statement alone. A limit in the first would cut rows
        // away before the calculated conditions and the sort had seen them.
        for (const QString &line : {filter.calculated, orderLine(secondOrder), top})
            if (!line.isEmpty())
                second << line;
        s.second = second.join(QLatin1Char('\n'));
    } else {
        for (const QString &line : {orderLine(firstOrder), top})
            if (!line.isEmpty())
                first << line;
    }
    s.first = first.join(QLatin1Char('\n'));
    s.firstParameters = firstParameters.values();
    s.secondParameters = secondParameters.values();
    s.summary = summaryOf(s, input);
    return s;
}

} // namespace ReportQuery
