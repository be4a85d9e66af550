/*
 * Edits a working copy of the report's data views and writes it back only on apply. Text runs from
 * the editors through storeView into m_edited, and from there through changeReport into the
 * design; m_loaded keeps the list as last loaded or applied, for comparison. m_row says which
 * entry the editors belong to, so it must be right, or -1, whenever storeView can run. Beside
 * this, the dictionary tree's current item decides what the insert methods write at the SQL
 * cursor.
 */
#include "DataViewsPage.h"

#include "DataDictionary.h"
#include "ReportDesign.h"
#include "SqlHighlighter.h"

#include "reportengine/Report.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ReportEngine {

namespace {

// Table nodes carry only TableRole, while field nodes carry their table's name as well as the next
// three roles. JoinRole is used on the entries of the join list.
constexpr int TableRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;
constexpr int SelectableRole = Qt::UserRole + 2;
constexpr int SortableRole = Qt::UserRole + 3;
constexpr int JoinRole = Qt::UserRole + 4;

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

DataViewsPage::DataViewsPage(ReportDesign &design, const DataDictionary *dictionary, QWidget *parent)
    : QWidget(parent)
    , m_design(design)
    , m_dictionary(dictionary)
{
    m_views = new QListWidget;
    m_views->setObjectName(QStringLiteral("lstDataViews"));
    auto *add = button(tr("&New View"), "btnNewView", this);
    auto *remove = button(tr("&Remove View"), "btnRemoveView", this);
    auto *applyButton = button(tr("A&pply"), "btnApplyViews", this);
    m_name = new QLineEdit;
    m_pipeline = new QLineEdit;
    m_database = new QLineEdit;
    m_master = new QComboBox;
    m_master->setEditable(true);
    m_sql = new QPlainTextEdit;
    m_sql->setObjectName(QStringLiteral("edtSql"));
    m_sql->setFont(QFont(QStringLiteral("Monospace")));
    new SqlHighlighter(m_sql->document());

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("treDictionary"));
    m_tree->setHeaderLabels({tr("Tables and fields")});
    m_joins = new QListWidget;
    m_joins->setObjectName(QStringLiteral("lstJoins"));
    auto *insertTableButton = button(tr("Insert &Table"), "btnInsertTable", this);
    m_insertField = button(tr("Insert &Field"), "btnInsertField", this);
    m_insertOrder = button(tr("Insert &Order By"), "btnInsertOrderBy", this);
    m_insertJoin = button(tr("Insert &Join"), "btnInsertJoin", this);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(m_views);
    auto *viewButtons = new QHBoxLayout;
    viewButtons->addWidget(add);
    viewButtons->addWidget(remove);
    leftLayout->addLayout(viewButtons);
    auto *form = new QFormLayout;
    form->addRow(tr("Name"), m_name);
    form->addRow(tr("Pipeline"), m_pipeline);
    form->addRow(tr("Database"), m_database);
    form->addRow(tr("Master Pipeline"), m_master);
    leftLayout->addLayout(form);
    leftLayout->addWidget(applyButton);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(m_tree, 3);
    rightLayout->addWidget(new QLabel(tr("Joins")));
    rightLayout->addWidget(m_joins, 1);
    auto *insertButtons = new QHBoxLayout;
    for (QPushButton *b : {insertTableButton, m_insertField, m_insertOrder, m_insertJoin})
        insertButtons->addWidget(b);
    rightLayout->addLayout(insertButtons);

    auto *splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(m_sql);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    connect(add, &QPushButton::clicked, this, &DataViewsPage::addView);
    connect(remove, &QPushButton::clicked, this, &DataViewsPage::removeView);
    connect(applyButton, &QPushButton::clicked, this, &DataViewsPage::apply);
    // On a row change m_row still names the row being left, so its text has to be stored before
    // showView moves m_row on and overwrites the editors.
    connect(m_views, &QListWidget::currentRowChanged, this, [this](int row) {
        storeView();
        showView(row);
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &DataViewsPage::dictionarySelectionChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Only field nodes have a parent, so a double click on a top-level node inserts the table.
        item->parent() ? insertField() : insertTable();
    });
    connect(insertTableButton, &QPushButton::clicked, this, &DataViewsPage::insertTable);
    connect(m_insertField, &QPushButton::clicked, this, &DataViewsPage::insertField);
    connect(m_insertOrder, &QPushButton::clicked, this, &DataViewsPage::insertOrderBy);
    connect(m_insertJoin, &QPushButton::clicked, this, &DataViewsPage::insertJoin);

    // Without a dictionary the tree stays empty, and the insert methods that need it return early.
    if (m_dictionary) {
        for (const DictionaryTable &table : m_dictionary->tables()) {
            auto *node = new QTreeWidgetItem(m_tree, {table.alias});
            node->setData(0, TableRole, table.tableName);
            node->setToolTip(0, table.sqlName());
            for (const DictionaryField &field : m_dictionary->fields(table.tableName)) {
                auto *child = new QTreeWidgetItem(node, {field.alias});
                child->setData(0, TableRole, table.tableName);
                child->setData(0, FieldRole, field.fieldName);
                child->setData(0, SelectableRole, field.selectable);
                child->setData(0, SortableRole, field.sortable);
                child->setToolTip(0, QStringLiteral("%1.%2 (%3)").arg(table.sqlName(), field.fieldName, field.dataType));
                // An unselectable field is greyed but kept in the tree, because it may still be
                // sortable and so usable for ORDER BY.
                if (!field.selectable)
                    child->setForeground(0, Qt::gray);
            }
        }
    }
    reload();
    dictionarySelectionChanged();
}

// Compares the working copy with m_loaded position by position, so a view added, removed or
// changed counts as an edit. Calling views() first pulls in text that is still only in the
// editors.
bool DataViewsPage::hasPendingEdits() const
{
    const QList<DataView> edited = views();
    const QList<DataView> &stored = m_loaded;
    if (edited.size() != stored.size())
        return true;
    for (qsizetype i = 0; i < edited.size(); ++i) {
        const DataView &a = edited.at(i), &b = stored.at(i);
        if (a.name != b.name || a.pipeline != b.pipeline || a.databaseName != b.databaseName || a.sql != b.sql)
            return true;
    }
    return false;
}

void DataViewsPage::reload()
{
    const int current = m_views->currentRow();
    m_edited = m_loaded = m_design.report().dataViews;
    // The editors still show text from the old list; with m_row at -1 storeView can't write it
    // into the new one.
    m_row = -1;
    // Clearing and refilling the list would fire the row slot in the middle of the rebuild. The
    // signals stay blocked to the end of the method, which is why showView is called by hand
    // below.
    const QSignalBlocker block(m_views);
    m_views->clear();
    for (const DataView &view : std::as_const(m_edited))
        m_views->addItem(view.name);
    m_master->clear();
    for (const DataView &view : std::as_const(m_edited))
        m_master->addItem(view.pipeline);
    m_master->setCurrentText(m_design.report().masterPipeline);
    // Keeps the chosen row as far as the new list allows: row 4 with three views left becomes 2,
    // and -1 becomes 0 when there are views.
    m_views->setCurrentRow(m_edited.isEmpty() ? -1 : qBound(0, current, int(m_edited.size() - 1)));
    showView(m_views->currentRow());
}

// Binds the editors to a row. A row outside m_edited, such as -1 for an empty list, blanks and
// disables them, and storeView then ignores them.
void DataViewsPage::showView(int row)
{
    m_row = row;
    const bool shown = row >= 0 && row < m_edited.size();
    const DataView view = shown ? m_edited.at(row) : DataView();
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_pipeline, m_database, m_sql})
        w->setEnabled(shown);
    m_name->setText(view.name);
    m_pipeline->setText(view.pipeline);
    m_database->setText(view.databaseName);
    m_sql->setPlainText(view.sql);
}

// Copies the editors into the entry at m_row and refreshes its list caption; it does nothing when
// no valid row is bound. Names are trimmed, the SQL is kept as typed.
void DataViewsPage::storeView()
{
    if (m_row < 0 || m_row >= m_edited.size())
        return;
    DataView &view = m_edited[m_row];
    view.name = m_name->text().trimmed();
    view.pipeline = m_pipeline->text().trimmed();
    view.databaseName = m_database->text().trimmed();
    view.sql = m_sql->toPlainText();
    if (QListWidgetItem *item = m_views->item(m_row))
        item->setText(view.name);
}

void DataViewsPage::addView()
{
    // Stored first so that the search below sees a name that has just been typed.
    storeView();
    QString name;
    // Tries Data, Data2, Data3 and so on until neither a name nor a pipeline matches, ignoring
    // case. With "Data" and "data2" taken, n reaches 3 and the view becomes "Data3".
    for (int n = 1; name.isEmpty(); ++n) {
        const QString candidate = n == 1 ? QStringLiteral("Data") : QStringLiteral("Data%1").arg(n);
        if (std::none_of(m_edited.cbegin(), m_edited.cend(), [&](const DataView &v) {
                return v.pipeline.compare(candidate, Qt::CaseInsensitive) == 0 || v.name.compare(candidate, Qt::CaseInsensitive) == 0;
            }))
            name = candidate;
    }
    // The entry must be in m_edited before setCurrentRow, which fires the row slot and makes
    // showView read the entry at the new index.
    m_edited.append({name, name, QString(), QString()});
    m_views->addItem(name);
    m_views->setCurrentRow(int(m_edited.size() - 1));
}

void DataViewsPage::removeView()
{
    const int row = m_views->currentRow();
    if (row < 0)
        return;
    // Taking the item out can fire the row slot, whose storeView would otherwise write the removed
    // view's text over the entry that moved into its place.
    m_row = -1;
    m_edited.removeAt(row);
    delete m_views->takeItem(row);
    // The slot may have run while the removed item was still counted, so the row is read again
    // once the item is gone.
    showView(m_views->currentRow());
}

// Although const, this flushes the editors into m_edited first, so the result includes the text on
// screen. That changes the working copy and a list caption, hence the cast.
QList<DataView> DataViewsPage::views() const
{
    const_cast<DataViewsPage *>(this)->storeView();
    return m_edited;
}

void DataViewsPage::apply()
{
    const QList<DataView> edited = views();
    const QString master = m_master->currentText().trimmed();
    m_design.changeReport(tr("Data Views"), [&](Report &report) {
        report.dataViews = edited;
        // An empty box falls back to the first view: with pipelines Orders and Items, Orders
        // becomes the master. With no views either, the report keeps the master it has.
        if (!master.isEmpty())
            report.masterPipeline = master;
        else if (!edited.isEmpty())
            report.masterPipeline = edited.first().pipeline;
    });
    // The applied list becomes the new base for comparison, so hasPendingEdits reports nothing
    // until the next edit.
    m_loaded = edited;
}

// Sets the field and order buttons by the flags stored on the node and rebuilds the join list. A
// field node knows its table's name, so choosing a field lists the same joins as choosing its
// table.
void DataViewsPage::dictionarySelectionChanged()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const bool isField = item && item->parent();
    m_insertField->setEnabled(isField && item->data(0, SelectableRole).toBool());
    m_insertOrder->setEnabled(isField && item->data(0, SortableRole).toBool());
    m_joins->clear();
    if (!item || !m_dictionary)
        return;
    for (const DictionaryJoin &join : m_dictionary->joins(item->data(0, TableRole).toString())) {
        // A joined table that the dictionary doesn't list is shown by its raw name instead of an
        // alias.
        const DictionaryTable *other = m_dictionary->table(join.table2);
        auto *entry = new QListWidgetItem(other ? other->alias : join.table2, m_joins);
        entry->setData(JoinRole, join.sql());
        entry->setToolTip(join.sql());
    }
    m_insertJoin->setEnabled(m_joins->count() > 0);
    // insertJoin works on the current entry, so the first one is chosen at once.
    if (m_joins->count() > 0)
        m_joins->setCurrentRow(0);
}

// Adds a blank only where two words would run together: "SELECT" followed by a field gets one,
// while text after a blank, a line break or a comma doesn't, nor does text that itself starts with
// a comma.
void DataViewsPage::insertText(const QString &text)
{
    QTextCursor cursor = m_sql->textCursor();
    const QString before = m_sql->toPlainText().left(cursor.position());
    const bool needsBlank = !before.isEmpty() && !before.back().isSpace() && before.back() != QLatin1Char(',')
                         && !text.startsWith(QLatin1Char(','));
    cursor.insertText(needsBlank ? QLatin1Char(' ') + text : text);
    m_sql->setTextCursor(cursor);
}

// Also works with a field selected, since field nodes carry their table's name; the table is
// inserted then.
void DataViewsPage::insertTable()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !m_dictionary)
        return;
    if (const DictionaryTable *table = m_dictionary->table(item->data(0, TableRole).toString()))
        insertText(table->sqlName());
}

void DataViewsPage::insertField()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    // The flag is tested again here because a double click in the tree arrives without passing
    // through the button that is disabled for such fields.
    if (!item || !item->parent() || !item->data(0, SelectableRole).toBool() || !m_dictionary)
        return;
    const DictionaryTable *table = m_dictionary->table(item->data(0, TableRole).toString());
    // The column is qualified with the table's SQL name, or left bare if the dictionary no longer
    // finds the table.
    insertText((table ? table->sqlName() + QLatin1Char('.') : QString()) + item->data(0, FieldRole).toString());
}

// Builds the clause at the end of the SQL. The first call on "SELECT * FROM t" appends " ORDER BY
// t.a", and a second one finds the clause and appends ", t.b".
void DataViewsPage::insertOrderBy()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !item->parent() || !item->data(0, SortableRole).toBool() || !m_dictionary)
        return;
    const DictionaryTable *table = m_dictionary->table(item->data(0, TableRole).toString());
    const QString column = (table ? table->sqlName() + QLatin1Char('.') : QString()) + item->data(0, FieldRole).toString();
    const bool hasOrder = m_sql->toPlainText().contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive);
    QTextCursor cursor = m_sql->textCursor();
    cursor.movePosition(QTextCursor::End);
    // textCursor() hands out a copy, so the move to the end has to be set back before insertText
    // asks the editor for its cursor.
    m_sql->setTextCursor(cursor);
    insertText(hasOrder ? QStringLiteral(", ") + column : QStringLiteral("ORDER BY ") + column);
}

void DataViewsPage::insertJoin()
{
    if (QListWidgetItem *join = m_joins->currentItem())
        insertText(join->data(JoinRole).toString());
}

} // namespace ReportEngine
