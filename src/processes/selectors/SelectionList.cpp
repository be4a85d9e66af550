/*
 * Lays a flat list of items out three to a row in a memory table and shows it through one grid
 * with a tick box per item. A fill deals the items across the rows; the tick routines then reach
 * them by code or by cell, and tickedCodes reads the result back. A changed tick travels from the
 * field's onChange through onTickChanged to tickChanged, unless a Bulk object is alive and holds
 * m_bulk above zero. The tick routines move the table's own cursor, so a caller cannot count on
 * its position afterwards.
 */
#include "SelectionList.h"

#include "screens/record/GridDrawEvents.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// The field order, the arithmetic in fill and the toggle rule build on this. It must stay a single
// digit, because the rule reads the column from one character.
constexpr int Columns = 3;
constexpr int NameLength = 50;
constexpr int TickWidth = 30;
constexpr int NameWidth = 160;
} // namespace

SelectionList::Bulk::Bulk(SelectionList &list)
    : m_list(list)
{
    // A count, not a flag, so marks can nest: notices resume when the last one ends.
    ++m_list.m_bulk;
    m_list.m_table.disableControls();
}

SelectionList::Bulk::~Bulk()
{
    // The controls come back while the mark still counts, so a tick change set off by the refresh
    // would stay silent too.
    m_list.m_table.enableControls();
    --m_list.m_bulk;
}

SelectionList::SelectionList(const QString &tableName, const QString &codePrefix, const QString &namePrefix,
                             bool withTerminated)
    : m_codePrefix(codePrefix)
    , m_namePrefix(namePrefix)
    , m_withTerminated(withTerminated)
{
    m_table.setName(tableName);
    defineFields(withTerminated);
    m_table.open();
}

SelectionList::~SelectionList()
{
    // A page that borrowed the grid may have deleted it already; the QPointer is null then and
    // this does nothing. Otherwise the grid goes here, before the table it shows.
    delete m_grid;
}

void SelectionList::defineFields(bool withTerminated)
{
    using Engine::FieldType;
    // Numbers the table's rows, not the items; fill leaves its value null.
    m_table.addField(QStringLiteral("Code"), FieldType::AutoInc);
    for (int column = 1; column <= Columns; ++column) {
        Engine::Field *tick = m_table.addField(tickField(column), FieldType::Boolean);
        tick->onChange = [this](Engine::Field &) { onTickChanged(); };
        m_table.addField(codeField(column), FieldType::Integer);
        m_table.addField(nameField(column), FieldType::String, NameLength);
    }
    if (withTerminated)
        for (int column = 1; column <= Columns; ++column)
            m_table.addField(QStringLiteral("TerminateFlag") + QString::number(column), FieldType::Boolean);
}

// setTick takes no Bulk mark of its own, so a caller that ticks many codes quietly must hold one
// around the loop.
void SelectionList::onTickChanged()
{
    if (m_bulk == 0 && tickChanged)
        tickChanged();
}

// If a page deleted the grid along with itself, m_grid is null again and a new grid is built over
// the same table, ticks included.
Toolkit::DataGrid *SelectionList::grid()
{
    if (m_grid)
        return m_grid;
    m_source = new Toolkit::DataSource(&m_table);
    m_grid = new Toolkit::DataGrid;
    m_source->setParent(m_grid);
    m_grid->setDataSource(m_source);
    Custom::HookGridDrawEvents(m_grid);
    QList<Toolkit::GridColumn> columns;
    for (int column = 1; column <= Columns; ++column) {
        Toolkit::GridColumn tick{tickField(column), QString(), Toolkit::ColumnKind::Check};
        tick.width = TickWidth;
        Toolkit::GridColumn name;
        name.fieldName = nameField(column);
        name.width = NameWidth;
        name.readOnly = true;
        columns << tick << name;
    }
    m_grid->setColumns(columns);
    m_grid->setHeaderVisible(false);
    m_grid->setAutoWidth(true);
    m_grid->setLoadAllRecords(true);
    m_grid->setEditable(true);
    m_grid->setMultiSelect(false);
    m_grid->setAutoSort(false);
    // An empty slot has no tick to set.
    m_grid->setCheckToggleRule([this](int, const QString &field, bool) {
        // The column is the last character of the field's name: selFlag2 gives 2, so the code in
        // column 2 decides.
        const int column = field.right(1).toInt();
        return m_table.fieldByName(codeField(column))->asInteger() > 0;
    });
    QObject::connect(m_grid, &Toolkit::DataGrid::cellClicked, m_grid, [this](int, const QString &field) {
        if (field.startsWith(QLatin1String("selFlag"), Qt::CaseInsensitive) && tickColumnClicked)
            tickColumnClicked();
    });
    return m_grid;
}

void SelectionList::placeOn(QWidget *page)
{
    if (!page)
        return;
    QLayout *layout = page->layout();
    if (!layout)
        layout = new QVBoxLayout(page);
    // setParent leaves a widget hidden, hence the show at the end. From here the page owns the
    // grid and deletes it if it goes first.
    Toolkit::DataGrid *list = grid();
    list->setParent(page);
    layout->addWidget(list);
    list->show();
}

void SelectionList::fill(const QList<Item> &items)
{
    Bulk bulk(*this);
    m_table.emptyTable();
    // Field order: Code, then per column tick, code and name, then the terminated flags.
    const int width = 1 + 3 * Columns + (m_withTerminated ? Columns : 0);
    QList<QVariantList> rows;
    // Rounded up: 7 items need (7 + 2) / 3 = 3 rows.
    rows.reserve((items.size() + Columns - 1) / Columns);
    for (int i = 0; i < items.size(); ++i) {
        const int column = i % Columns;
        // A new row starts with null values, so slots no item reaches keep a null code, which
        // marks them as empty.
        if (column == 0)
            rows.append(QVariantList(width));
        QVariantList &row = rows.last();
        const Item &item = items.at(i);
        // For i = 4 the column is 1, so the tick goes to index 4, the code to 5, the name to 6 and
        // the terminated flag to 11.
        row[1 + 3 * column] = false;
        row[2 + 3 * column] = item.code;
        row[3 + 3 * column] = item.name.left(NameLength);
        if (m_withTerminated)
            row[1 + 3 * Columns + column] = item.terminated;
    }
    m_table.appendRows(rows);
}

// Items made here keep terminated at false, whatever the source holds.
void SelectionList::fill(Engine::DataSet &source, const QString &codeField, const QString &nameField)
{
    QList<Item> items;
    const QList<QVariantList> rows =
        source.columnValues({source.fieldByName(codeField), source.fieldByName(nameField)});
    items.reserve(rows.size());
    for (const QVariantList &row : rows)
        items.append({row.at(0).toLongLong(), row.at(1).toString()});
    fill(items);
}

// A code held twice is ticked once. Column 1 is searched through the whole table first, so a match
// there in row 3 wins over one in column 2 of row 1.
bool SelectionList::setTick(qint64 code, bool tick)
{
    for (int column = 1; column <= Columns; ++column) {
        if (!m_table.locate(codeField(column), code))
            continue;
        m_table.edit();
        m_table.fieldByName(tickField(column))->setAsBoolean(tick);
        m_table.post();
        return true;
    }
    return false;
}

// The rule gets the row from 0 and the column from 1, and runs with the cursor on that row, so it
// may read the table's other fields.
void SelectionList::tickWhere(const std::function<bool(int row, int column)> &rule)
{
    Bulk bulk(*this);
    int row = 0;
    for (m_table.first(); !m_table.eof(); m_table.next(), ++row) {
        bool editing = false;
        for (int column = 1; column <= Columns; ++column) {
            if (m_table.fieldByName(codeField(column))->asInteger() <= 0 || !rule(row, column))
                continue;
            // The row is opened at its first accepted item and posted once; rows without one are
            // not touched.
            if (!editing)
                m_table.edit();
            editing = true;
            m_table.fieldByName(tickField(column))->setAsBoolean(true);
        }
        if (editing)
            m_table.post();
    }
    m_table.first();
}

void SelectionList::tickAll(bool tick)
{
    if (tick) {
        tickWhere([](int, int) { return true; });
        return;
    }
    // tickWhere can only set ticks, so clearing needs its own loop.
    Bulk bulk(*this);
    for (m_table.first(); !m_table.eof(); m_table.next()) {
        m_table.edit();
        for (int column = 1; column <= Columns; ++column)
            if (m_table.fieldByName(codeField(column))->asInteger() > 0)
                m_table.fieldByName(tickField(column))->setAsBoolean(false);
        m_table.post();
    }
    m_table.first();
}

QList<qint64> SelectionList::tickedCodes()
{
    QList<Engine::Field *> fields;
    for (int column = 1; column <= Columns; ++column)
        fields << m_table.fieldByName(tickField(column)) << m_table.fieldByName(codeField(column));
    QList<qint64> codes;
    // Each row comes back as tick and code pairs: indexes 0 and 1, 2 and 3, 4 and 5. Null codes
    // are dropped here, but a ticked code of 0 would pass.
    for (const QVariantList &row : m_table.columnValues(fields))
        for (int column = 0; column < Columns; ++column)
            if (row.at(2 * column).toBool() && !row.at(2 * column + 1).isNull())
                codes << row.at(2 * column + 1).toLongLong();
    return codes;
}
