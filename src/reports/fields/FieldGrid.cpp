/*
 * Keeps an in-memory table with one row per report field, beside two name lists holding the sort
 * and the group order. GridInitialize fills the table, ReportFieldAdd and QuestionFieldsAdd append
 * checklist rows, and the remaining calls change settings, some on the current row and some on
 * rows found by name or code. The lists and the SortOrder column hold the same order twice, so the
 * sort and group toggles end in CompactSortOrder, which renumbers the column from the lists. A
 * Guard around larger changes brings the table back to its starting row by that row's code.
 */
#include "FieldGrid.h"

#include "FieldTypes.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

#include <algorithm>
#include <iterator>


namespace {

// Puts the name at index position of the list (moving it when listed), padding with empty
// entries up to the position first; an empty entry there takes the name.
void placeAt(QStringList &list, const QString &name, int position)
{
    // Taken out first, so position counts in the list without the name: moving A to 2 in [A, B, C]
    // leaves [B, C] and gives [B, C, A].
    const qsizetype at = list.indexOf(name);
    if (at >= 0)
        list.removeAt(at);
    position = qMax(position, 0);
    // Empty entries hold places for names still to come. X at 2 in an empty list gives ["", "",
    // X]; Y at 0 then fills the first gap without pushing X along.
    while (list.size() < position)
        list.append(QString());
    if (position < list.size() && list.at(position).isEmpty())
        list[position] = name;
    else
        list.insert(position, name);
}

void removeName(QStringList &list, const QString &name)
{
    list.removeAll(name);
}

// The question number follows the name and ends the field name: question 2 gives "Question2 Yes"
// with field "@Yes_2".
struct FieldRow
{
    const char *name;
    const char *suffix;
    const char *fieldName;
    int width;
    const char *letter;
};

const FieldRow QuestionRows[] = {
    {"Question", "", "@Question_", 50, "A"},
    {"Question", " Yes", "@Yes_", 15, "B"},
    {"Question", " No", "@No_", 15, "B"},
    {"Question", " Checked By", "@CheckedByName_", 30, "A"},
    {"Question", " Checked When", "@When_", 30, "A"},
    {"Question", " Notes", "@Notes_", 30, "A"},
    {"Question", " Created By", "@CreatedBy_", 15, "A"},
    {"Question", " Created By Emp", "@CreatedByEmployee_", 30, "A"},
    {"Question", " Created When", "@CreatedWhen_", 30, "A"},
};

// The grid's columns, in field order; Column names their positions.
struct GridColumn
{
    const char *name;
    Engine::FieldType type;
    int size;
};

const GridColumn GridColumns[] = {
    {"Code", Engine::FieldType::String, 7},        {"Name", Engine::FieldType::String, 50},
    {"Order", Engine::FieldType::Integer, 0},      {"SortOrder", Engine::FieldType::Integer, 0},
    {"Display", Engine::FieldType::Boolean, 0},    {"Total", Engine::FieldType::Boolean, 0},
    {"Group", Engine::FieldType::Boolean, 0},      {"PageBreak", Engine::FieldType::Boolean, 0},
    {"FieldName", Engine::FieldType::String, 30},  {"FldType", Engine::FieldType::String, 2},
    {"FldWidth", Engine::FieldType::Integer, 0},   {"Op1", Engine::FieldType::String, 5},
    {"Criteria1", Engine::FieldType::String, 150}, {"AndOrFlag", Engine::FieldType::String, 3},
    {"Op2", Engine::FieldType::String, 5},         {"Criteria2", Engine::FieldType::String, 150},
    {"defTitle", Engine::FieldType::String, 30},   {"defWidth", Engine::FieldType::Integer, 0},
    {"defFormat", Engine::FieldType::String, 30},  {"defCaseSens", Engine::FieldType::Boolean, 0},
    {"TableName", Engine::FieldType::String, 50},
};

// Indexes both a row's value list and the table's fields, so the order must match GridColumns. The
// assertion below compares the counts, not the order.
enum Column {
    CodeColumn,
    NameColumn,
    OrderColumn,
    SortOrderColumn,
    DisplayColumn,
    TotalColumn,
    GroupColumn,
    PageBreakColumn,
    FieldNameColumn,
    FldTypeColumn,
    FldWidthColumn,
    Op1Column,
    Criteria1Column,
    AndOrFlagColumn,
    Op2Column,
    Criteria2Column,
    defTitleColumn,
    defWidthColumn,
    defFormatColumn,
    defCaseSensColumn,
    TableNameColumn,
    ColumnCount
};
static_assert(std::size(GridColumns) == ColumnCount);

// The settings ClearFields empties.
const Column SettingColumns[] = {OrderColumn,     SortOrderColumn, DisplayColumn,   TotalColumn,     GroupColumn,
                                 PageBreakColumn, Op1Column,       Criteria1Column, AndOrFlagColumn, Op2Column,
                                 Criteria2Column, defTitleColumn,  defWidthColumn,  defFormatColumn, defCaseSensColumn};

// A row's settings emptied; whether it held any.
bool clearSettings(QVariantList &row)
{
    bool cleared = false;
    for (Column column : SettingColumns) {
        // Null means no setting at all, unlike false or 0. A fresh row from newRow holds false and
        // 0 in several of these columns, so it counts as changed.
        if (row.at(column).isNull())
            continue;
        row[column] = QVariant();
        cleared = true;
    }
    return cleared;
}

} // namespace

// Adding the fields in GridColumns order is what makes a Column value valid as a field position.
// The index on Order means that writing an Order can move the row.
ReportFieldGrid::ReportFieldGrid()
{
    m_table.setName(QStringLiteral("TTempReportFields"));
    for (const GridColumn &column : GridColumns)
        m_table.addField(QLatin1String(column.name), column.type, column.size);
    m_table.setIndexFieldNames(QStringLiteral("Order"));
    m_table.open();
}

// Inner guards just count, so a guarded method can call another. The place is kept as the row's
// Code, since positions and orders may change inside the scope; it stays null for an empty table.
ReportFieldGrid::Guard::Guard(ReportFieldGrid &grid)
    : m_grid(grid)
{
    if (m_grid.m_guardDepth++ > 0)
        return;
    Engine::MemTable &table = m_grid.m_table;
    m_grid.m_guardOrder = table.recordCount() > 0 ? table.fieldByName(QStringLiteral("Code"))->value() : QVariant();
    table.disableControls();
}

ReportFieldGrid::Guard::~Guard()
{
    if (--m_grid.m_guardDepth > 0)
        return;
    Engine::MemTable &table = m_grid.m_table;
    table.enableControls();
    if (!m_grid.m_guardOrder.isNull())
        table.locate(QStringLiteral("Code"), m_grid.m_guardOrder);
}

// Builds values without touching the table, but each call uses up a row code. SortOrder, operators
// and criteria stay null, and CompactSortOrder passes over rows with a null SortOrder.
QVariantList ReportFieldGrid::newRow(const QString &name, const QString &fieldName, const QString &letter, int width,
                                     const QString &tableName, bool display, bool defWidth)
{
    QVariantList row(ColumnCount);
    row[CodeColumn] = ReportFieldTypes::rowCode(++m_rowCount);
    row[NameColumn] = name.trimmed().left(50);
    row[OrderColumn] = 0;
    row[DisplayColumn] = display;
    row[TotalColumn] = false;
    row[GroupColumn] = false;
    row[PageBreakColumn] = false;
    row[FieldNameColumn] = fieldName;
    row[FldTypeColumn] = letter;
    row[FldWidthColumn] = width;
    if (defWidth)
        row[defWidthColumn] = width;
    row[TableNameColumn] = tableName;
    return row;
}

void ReportFieldGrid::rewriteRows(const std::function<bool(QVariantList &row)> &change)
{
    const Guard guard(*this);
    // An open edit is posted before the values are read, so that it is not still pending when the
    // table is emptied.
    if (m_table.isEditing())
        m_table.post();
    QList<Engine::Field *> fields;
    for (int i = 0; i < m_table.fieldCount(); ++i)
        fields << m_table.field(i);
    QList<Engine::RowValues> rows = m_table.columnValuesWithBookmarks(fields);
    bool changed = false;
    // The call stands left of ||, so each row reaches the change even after an earlier one
    // returned true.
    for (Engine::RowValues &row : rows)
        changed = change(row.values) || changed;
    if (!changed)
        return;
    // Appended in the order they were first added, so that rows of equal order keep theirs.
    std::stable_sort(rows.begin(), rows.end(), [](const Engine::RowValues &a, const Engine::RowValues &b) {
        return a.bookmark.rowId.toLongLong() < b.bookmark.rowId.toLongLong();
    });
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (Engine::RowValues &row : rows)
        values << std::move(row.values);
    m_table.emptyTable();
    m_table.appendRows(values);
}

// Starts afresh with rows, entry view lines and row codes, so the first row is AB again. The sort
// and group lists are not touched. These rows start hidden and without a defWidth, unlike
// checklist rows.
void ReportFieldGrid::GridInitialize(Engine::DataSet &repTable, const LabelOf &labelOf, const TableNameOf &tableNameOf,
                                     bool withoutSettings)
{
    const Guard guard(*this);
    m_table.emptyTable();
    m_rowCount = 0;
    m_entryViewFields.clear();
    QList<QVariantList> rows;
    for (int i = 0; i < repTable.fieldCount(); ++i) {
        const Engine::Field *source = repTable.field(i);
        if (source->tag() < 0 || source->tag() > 3)
            continue;
        const QString label = labelOf ? labelOf(*source) : source->displayLabel();
        if (source->dataType() != Engine::FieldType::Graphic)
            m_entryViewFields << source->fieldName() + QLatin1Char('\t') + QString::number(source->displayWidth())
                                     + QLatin1Char('\t') + label;
        rows << newRow(label, source->fieldName(), ReportFieldTypes::typeLetter(*source), source->displayWidth(),
                       tableNameOf ? tableNameOf(*source) : QString(), false, false);
        if (withoutSettings)
            clearSettings(rows.last());
    }
    m_table.appendRows(rows);
    m_table.last();
}

void ReportFieldGrid::ReportFieldAdd(const QString &name, const QString &fieldName, int width,
                                     const QString &tableName, const QString &letter)
{
    m_table.appendRows({newRow(name, fieldName, letter, width, tableName, true, true)});
}

// Three questions give 27 rows, question by question; a count of 0 gives none. Call it after
// GridInitialize, which empties the table.
void ReportFieldGrid::QuestionFieldsAdd(int questionCount)
{
    const Guard guard(*this);
    QList<QVariantList> rows;
    for (int n = 1; n <= questionCount; ++n)
        for (const FieldRow &row : QuestionRows)
            rows << newRow(QLatin1String(row.name) + QString::number(n) + QLatin1String(row.suffix),
                           QLatin1String(row.fieldName) + QString::number(n), QLatin1String(row.letter), row.width,
                           QStringLiteral("Questions"), true, true);
    if (!rows.isEmpty())
        m_table.appendRows(rows);
}

void ReportFieldGrid::ClearFields()
{
    rewriteRows(clearSettings);
}

// Carries on an edit already open, so setters can follow one another on a row. Posting is left to
// the caller.
void ReportFieldGrid::editRow()
{
    if (m_table.state() == Engine::DataSetState::Browse)
        m_table.edit();
}

// The row's stored name is used for the lists, which compare case. Gaps are left standing, so
// settings can arrive in any order: X with sort order 3, then Y with 1, gives [Y, "", X], and a
// later CompactSortOrder makes X 2.
void ReportFieldGrid::SetFieldOptions(const QString &fieldName, int order, int sortOrder, const QVariant &display,
                                      const QVariant &total, const QVariant &group, const QVariant &pageBreak,
                                      const QString &op1, const QString &criteria1, const QString &andOr,
                                      const QString &op2, const QString &criteria2)
{
    if (!m_table.locate(QStringLiteral("FieldName"), fieldName, Engine::LocateOption::CaseInsensitive))
        return;
    const QString name = field("FieldName")->asString();
    editRow();
    if (order > 0)
        field("Order")->setAsInteger(order);
    else if (order == 0)
        field("Order")->clear();
    if (sortOrder < 1) {
        field("SortOrder")->clear();
        removeName(m_sortList, name);
    } else {
        field("SortOrder")->setAsInteger(sortOrder);
        placeAt(m_sortList, name, sortOrder - 1);
    }
    if (!display.isNull())
        field("Display")->setAsBoolean(display.toBool());
    if (!total.isNull())
        field("Total")->setAsBoolean(total.toBool());
    if (!group.isNull()) {
        field("Group")->setAsBoolean(group.toBool());
        if (group.toBool())
            placeAt(m_groupList, name, qMax(sortOrder, 1) - 1);
        else
            removeName(m_groupList, name);
    }
    if (!pageBreak.isNull())
        field("PageBreak")->setAsBoolean(pageBreak.toBool());
    const QList<QPair<const char *, QString>> texts = {
        {"Op1", op1}, {"Criteria1", criteria1}, {"AndOrFlag", andOr}, {"Op2", op2}, {"Criteria2", criteria2}};
    for (const auto &[column, text] : texts)
        if (text != Keep)
            field(column)->setAsString(text);
    m_table.post();
}

// Renumbers the rows that the current one passes, then the row itself; orders are expected to run
// from 1 to the record count. With five rows and the current one at 4, top turns 1, 2, 3 into 2,
// 3, 4 and writes 1, while up swaps 3 and 4.
void ReportFieldGrid::MoveRow(int tag)
{
    if (m_table.state() != Engine::DataSetState::Browse)
        m_table.post();
    const QVariant code = field("Code")->value();
    const int a = field("Order")->asInteger();
    const int n = m_table.recordCount();
    const bool upwards = tag == 1 || tag == 2;
    if ((upwards && a < 2) || (!upwards && a >= n))
        return;
    const Guard guard(*this);
    // The initialiser sets the flag and binds the reference to it; the destructor drops the flag
    // on every way out, a throwing post included.
    struct Busy
    {
        bool &flag;
        ~Busy() { flag = false; }
    } busy{m_reorderBusy = true};
    // New orders by row code, decided before any row moves in the sorted table.
    QList<QPair<QVariant, int>> changes;
    for (m_table.first(); !m_table.eof(); m_table.next()) {
        const int order = field("Order")->asInteger();
        const QVariant rowCode = field("Code")->value();
        if (rowCode == code)
            continue;
        if (tag == 1 && order >= 1 && order <= a - 1)
            changes.append({rowCode, order + 1});
        else if (tag == 2 && order == a - 1)
            changes.append({rowCode, a});
        else if (tag == 3 && order == a + 1)
            changes.append({rowCode, a});
        else if (tag == 4 && order >= a + 1 && order <= n)
            changes.append({rowCode, order - 1});
    }
    const int target = tag == 1 ? 1 : tag == 2 ? a - 1 : tag == 3 ? a + 1 : n;
    changes.append({code, target});
    for (const auto &[rowCode, order] : changes) {
        if (!m_table.locate(QStringLiteral("Code"), rowCode))
            continue;
        m_table.edit();
        field("Order")->setAsInteger(order);
        m_table.post();
    }
    m_table.locate(QStringLiteral("Code"), code);
}

void ReportFieldGrid::unsortCurrent(bool ungroup)
{
    const QString name = field("FieldName")->asString();
    editRow();
    field("SortOrder")->clear();
    removeName(m_sortList, name);
    if (ungroup) {
        field("Group")->setAsBoolean(false);
        field("PageBreak")->setAsBoolean(false);
        removeName(m_groupList, name);
    }
}

// A number too large settles at the end: 9 typed beside two sorted rows pads the list, and
// compacting brings it to 3. An ungrouped row typed ahead of grouped ones ends up behind them.
void ReportFieldGrid::SortOrderTyped(const QVariant &value)
{
    const Guard guard(*this);
    bool ok = false;
    const int typed = value.toString().trimmed().toInt(&ok);
    const int v = ok ? typed : 0;
    if (v <= 0) {
        unsortCurrent(true);
    } else {
        editRow();
        field("SortOrder")->setAsInteger(v);
        placeAt(m_sortList, field("FieldName")->asString(), v - 1);
    }
    CompactSortOrder();
}

// A newly grouped field goes last among the groups. The SortOrder written here may still change
// but must not stay null, or CompactSortOrder would pass the row over; that call also enters the
// name in the sort list.
void ReportFieldGrid::AssignSortForGroup(bool on)
{
    const Guard guard(*this);
    const QString name = field("FieldName")->asString();
    if (on) {
        if (!m_groupList.contains(name))
            m_groupList.append(name);
        editRow();
        field("SortOrder")->setAsInteger(int(m_groupList.indexOf(name)) + 1);
    } else {
        unsortCurrent(true);
    }
    editRow();
    field("Group")->setAsBoolean(on);
    CompactSortOrder();
}

// A page break depends on a group, so an ungrouped row is grouped and sorted before the break is
// written.
void ReportFieldGrid::AssignGroupForPageBreak(bool value)
{
    if (!field("Group")->asBoolean())
        AssignSortForGroup(true);
    editRow();
    field("PageBreak")->setAsBoolean(value);
    m_table.post();
}

// Drops the padding, puts the groups at the front of the sort list, then gives rows that have a
// SortOrder their place in it. With groups [G] and sort list [C, G] the list becomes [G, C], and C
// goes from 1 to 2. A sorted row whose name is not listed loses its number.
void ReportFieldGrid::CompactSortOrder()
{
    m_groupList.removeAll(QString());
    m_sortList.removeAll(QString());
    for (qsizetype i = 0; i < m_groupList.size(); ++i)
        placeAt(m_sortList, m_groupList.at(i), int(i));

    // The walk moves the cursor, so an edit in progress is posted here and opened again on the
    // same row at the end.
    const bool editing = m_table.state() != Engine::DataSetState::Browse;
    const QVariant code = m_table.recordCount() > 0 ? field("Code")->value() : QVariant();
    if (editing)
        m_table.post();
    QList<QPair<QVariant, int>> changes;
    for (m_table.first(); !m_table.eof(); m_table.next()) {
        const Engine::Field *sort = field("SortOrder");
        const int p = sort->isNull() ? 0 : sort->asInteger();
        const int s = int(m_sortList.indexOf(field("FieldName")->asString())) + 1;
        if (p != s && !sort->isNull())
            changes.append({field("Code")->value(), s});
    }
    for (const auto &[rowCode, s] : changes) {
        m_table.locate(QStringLiteral("Code"), rowCode);
        m_table.edit();
        if (s > 0)
            field("SortOrder")->setAsInteger(s);
        else
            field("SortOrder")->clear();
        m_table.post();
    }
    if (!code.isNull())
        m_table.locate(QStringLiteral("Code"), code);
    if (editing)
        m_table.edit();
}

// A line is blank when its first three characters are. Any other line leaves the row alone and
// yields its first five characters, the size of the operator columns.
QString ReportFieldGrid::RepCriteriaClearLine(const QString &line, const QString &column)
{
    if (!line.left(3).trimmed().isEmpty())
        return line.left(5);
    editRow();
    field("AndOrFlag")->clear();
    field("Op2")->clear();
    field("Criteria2")->clear();
    if (column == QLatin1String("Op1")) {
        field("Op1")->clear();
        field("Criteria1")->clear();
    }
    m_table.post();
    return QString();
}

// A criterion counts through its operator: a value without one leaves the row unused.
bool ReportFieldGrid::rowInUse()
{
    // By position: the grid's fields are made once, in column order, and this runs for every row.
    const auto at = [this](Column column) { return m_table.field(column); };
    return at(DisplayColumn)->asBoolean() || at(SortOrderColumn)->asInteger() > 0 || at(TotalColumn)->asBoolean()
           || at(GroupColumn)->asBoolean() || !at(Op1Column)->asString().trimmed().isEmpty()
           || !at(Op2Column)->asString().trimmed().isEmpty();
}
