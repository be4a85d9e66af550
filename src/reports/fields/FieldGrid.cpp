#include "FieldGrid.h"

#include "FieldTypes.h"

#include "engine/DataSet.h"
#include "engine/Field.h"


namespace {

// Puts the name at index position of the list (moving it when listed), padding with empty
// entries up to the position first; an empty entry there takes the name.
void placeAt(QStringList &list, const QString &name, int position)
{
    const qsizetype at = list.indexOf(name);
    if (at >= 0)
        list.removeAt(at);
    position = qMax(position, 0);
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

const char *const SettingFields[] = {"Order",     "SortOrder", "Display",  "Total",    "Group",
                                     "PageBreak", "Op1",       "Criteria1", "AndOrFlag", "Op2",
                                     "Criteria2", "defTitle",  "defWidth", "defFormat", "defCaseSens"};

} // namespace

ReportFieldGrid::ReportFieldGrid()
{
    using Engine::FieldType;
    m_table.setName(QStringLiteral("TTempReportFields"));
    const struct
    {
        const char *name;
        FieldType type;
        int size;
    } columns[] = {
        {"Code", FieldType::String, 7},        {"Name", FieldType::String, 50},
        {"Order", FieldType::Integer, 0},      {"SortOrder", FieldType::Integer, 0},
        {"Display", FieldType::Boolean, 0},    {"Total", FieldType::Boolean, 0},
        {"Group", FieldType::Boolean, 0},      {"PageBreak", FieldType::Boolean, 0},
        {"FieldName", FieldType::String, 30},  {"FldType", FieldType::String, 2},
        {"FldWidth", FieldType::Integer, 0},   {"Op1", FieldType::String, 5},
        {"Criteria1", FieldType::String, 150}, {"AndOrFlag", FieldType::String, 3},
        {"Op2", FieldType::String, 5},         {"Criteria2", FieldType::String, 150},
        {"defTitle", FieldType::String, 30},   {"defWidth", FieldType::Integer, 0},
        {"defFormat", FieldType::String, 30},  {"defCaseSens", FieldType::Boolean, 0},
        {"TableName", FieldType::String, 50},
    };
    for (const auto &column : columns)
        m_table.addField(QLatin1String(column.name), column.type, column.size);
    m_table.setIndexFieldNames(QStringLiteral("Order"));
    m_table.open();
}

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

void ReportFieldGrid::appendRow(const QString &name, const QString &fieldName, const QString &letter, int width,
                                const QString &tableName, bool display, bool defWidth)
{
    m_table.append();
    field("Code")->setAsString(ReportFieldTypes::rowCode(++m_rowCount));
    field("Name")->setAsString(name.trimmed().left(50));
    field("Order")->setAsInteger(0);
    field("Display")->setAsBoolean(display);
    field("Total")->setAsBoolean(false);
    field("Group")->setAsBoolean(false);
    field("PageBreak")->setAsBoolean(false);
    field("FieldName")->setAsString(fieldName);
    field("FldType")->setAsString(letter);
    field("FldWidth")->setAsInteger(width);
    if (defWidth)
        field("defWidth")->setAsInteger(width);
    field("TableName")->setAsString(tableName);
    m_table.post();
}

void ReportFieldGrid::GridInitialize(Engine::DataSet &repTable, const LabelOf &labelOf, const TableNameOf &tableNameOf)
{
    const Guard guard(*this);
    m_table.emptyTable();
    m_rowCount = 0;
    m_entryViewFields.clear();
    for (int i = 0; i < repTable.fieldCount(); ++i) {
        const Engine::Field *source = repTable.field(i);
        if (source->tag() < 0 || source->tag() > 3)
            continue;
        const QString label = labelOf ? labelOf(*source) : source->displayLabel();
        if (source->dataType() != Engine::FieldType::Graphic)
            m_entryViewFields << source->fieldName() + QLatin1Char('\t') + QString::number(source->displayWidth())
                                     + QLatin1Char('\t') + label;
        appendRow(label, source->fieldName(), ReportFieldTypes::typeLetter(*source), source->displayWidth(),
                  tableNameOf ? tableNameOf(*source) : QString(), false, false);
    }
}

void ReportFieldGrid::ReportFieldAdd(const QString &name, const QString &fieldName, int width,
                                     const QString &tableName, const QString &letter)
{
    appendRow(name, fieldName, letter, width, tableName, true, true);
    m_table.first();
}

void ReportFieldGrid::QuestionFieldsAdd(int questionCount)
{
    const Guard guard(*this);
    for (int n = 1; n <= questionCount; ++n)
        for (const FieldRow &row : QuestionRows)
            ReportFieldAdd(QLatin1String(row.name) + QString::number(n) + QLatin1String(row.suffix),
                           QLatin1String(row.fieldName) + QString::number(n), row.width, QStringLiteral("Questions"),
                           QLatin1String(row.letter));
}

void ReportFieldGrid::ClearFields()
{
    const Guard guard(*this);
    for (m_table.last(); !m_table.bof(); m_table.prior()) {
        m_table.edit();
        for (const char *name : SettingFields)
            field(name)->clear();
        m_table.post();
        if (m_table.recordCount() == 0)
            break;
    }
}

void ReportFieldGrid::editRow()
{
    if (m_table.state() == Engine::DataSetState::Browse)
        m_table.edit();
}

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

void ReportFieldGrid::AssignGroupForPageBreak(bool value)
{
    if (!field("Group")->asBoolean())
        AssignSortForGroup(true);
    editRow();
    field("PageBreak")->setAsBoolean(value);
    m_table.post();
}

void ReportFieldGrid::CompactSortOrder()
{
    m_groupList.removeAll(QString());
    m_sortList.removeAll(QString());
    for (qsizetype i = 0; i < m_groupList.size(); ++i)
        placeAt(m_sortList, m_groupList.at(i), int(i));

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

bool ReportFieldGrid::rowInUse()
{
    return field("Display")->asBoolean() || field("SortOrder")->asInteger() > 0 || field("Total")->asBoolean()
           || field("Group")->asBoolean() || !field("Op1")->asString().trimmed().isEmpty()
           || !field("Op2")->asString().trimmed().isEmpty();
}
