/*
 * Stores a key in a field while showing the text that a lookup dataset has for it. The lookup rows
 * are copied into m_items, whose first column carries the key and the bookmark; m_value holds the
 * current key, and showKey turns it into text. Picks go through chooseRow and typed text through
 * commitTyped and commitText, both ending in store, which writes to the link or, with no data
 * source, to m_value alone. Changing the lookup set-up invalidates the list, and it is read again
 * at once or on demand.
 */
#include "DBLookupCombo.h"

#include "DataSetModel.h"
#include "ErrorReport.h"
#include "FieldCaption.h"
#include "RowFetcher.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace Toolkit {

namespace {
// Both roles are set on a row's first cell only, so readers must ask column 0.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int RowIdRole = Qt::UserRole + 2; // the lookup row's bookmark

// Lent to each combo's line edit while the combo takes it: a line edit that has a completer
// keeps the combo from making its own over the still empty list.
QCompleter &standInCompleter()
{
    static QCompleter *standIn = [] {
        auto *made = new QCompleter(QCoreApplication::instance());
        made->setCompletionMode(QCompleter::InlineCompletion); // never makes a popup list
        return made;
    }();
    return *standIn;
}
} // namespace

DBLookupCombo::DBLookupCombo(QWidget *parent)
    : QComboBox(parent)
    , DataAware(this)
    , m_items(qobject_cast<QStandardItemModel *>(model()))
{
    // A form holds dozens of these: the parts of a combo that cost most to set up (the drop-down
    // table over the model, the completer's proxy of it) wait until there is a list to show or
    // complete. Giving the box its line edit directly, instead of switching it to editable,
    // keeps the combo from making its default drop-down list first.
    auto *edit = new QLineEdit(this);
    edit->setCompleter(&standInCompleter());
    setLineEdit(edit);
    edit->setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);

    connect(m_link, &FieldDataLink::refresh, this, &DBLookupCombo::showValue);
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBLookupCombo::commitTyped);
    connect(this, &QComboBox::activated, this, &DBLookupCombo::chooseRow);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (m_showing)
            return;
        // Kept apart from the link's modified mark so that a combo without a data source also
        // commits its typing.
        m_typed = true;
        if (m_link->dataSource() && m_link->edit())
            m_link->setModified(true);
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, &DBLookupCombo::commitTyped);
}

QTableView *DBLookupCombo::view() const
{
    return const_cast<DBLookupCombo *>(this)->listView();
}

// Makes the drop-down table on first use. Until then m_list is null and fitListColumns and
// setShowTitles leave it alone; the title setting and the widths are applied here instead.
QTableView *DBLookupCombo::listView()
{
    if (m_list)
        return m_list;
    m_list = new QTableView(this);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->horizontalHeader()->setVisible(m_showTitles);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setView(m_list);
    fitListColumns();
    return m_list;
}

void DBLookupCombo::completeFromList()
{
    if (m_completing || m_items->rowCount() == 0)
        return;
    // One completer is enough: later reads clear and refill the same model, which it keeps
    // following.
    m_completing = true;
    auto *completer = new QCompleter(m_items, lineEdit());
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCompletionColumn(modelColumn());
    setCompleter(completer);
}

void DBLookupCombo::setLookupDataSet(Engine::DataSet *dataSet)
{
    m_lookup = dataSet;
    invalidateList();
}

void DBLookupCombo::setLookupField(const QString &field)
{
    m_lookupField = field;
    invalidateList();
}

void DBLookupCombo::setDisplayFields(const QStringList &fields)
{
    m_displayFields = fields;
    invalidateList();
}

void DBLookupCombo::setSelectedColumns(const QStringList &lines)
{
    m_columnLines = lines;
    // A line such as "Name\t20\tFull name" gives the field, its width in characters and its title.
    // "Active;CheckBox;T;F" ticks the column Active if an earlier line listed it, and otherwise
    // adds it as a column of its own.
    m_columns.clear();
    QStringList fields;
    for (const QString &line : lines) {
        Column column;
        if (line.contains(QLatin1String(";CheckBox;"), Qt::CaseInsensitive)) {
            column.field = line.section(QLatin1Char(';'), 0, 0);
            column.checkBox = true;
            // A control-type line marks a column listed by its own line.
            bool listed = false;
            for (Column &existing : m_columns)
                if (existing.field.compare(column.field, Qt::CaseInsensitive) == 0) {
                    existing.checkBox = true;
                    listed = true;
                }
            if (listed)
                continue;
        } else {
            const QStringList parts = line.split(QLatin1Char('\t'));
            column.field = parts.value(0);
            column.width = parts.value(1).toInt();
            column.title = parts.value(2);
        }
        m_columns << column;
        fields << column.field;
    }
    // Comes last because it may read the list at once, and refreshList takes titles and check
    // boxes from m_columns.
    setDisplayFields(fields);
}

void DBLookupCombo::setShowTitles(bool on)
{
    m_showTitles = on;
    if (m_list)
        m_list->horizontalHeader()->setVisible(on);
}

void DBLookupCombo::setListOnly(bool on)
{
    m_listOnly = on;
    // A list-only box refuses typing whatever the field's rights, but its list can still be
    // opened.
    lineEdit()->setReadOnly(on || (m_link->dataSource() && !m_link->canModify()));
}

void DBLookupCombo::chooseRow(int row)
{
    // The pick replaces any typing, so the mark is dropped before focus loss could commit the old
    // text.
    m_typed = false;
    const QString before = m_value;
    // The lookup dataset moves first, so that it stands on the chosen row when valueChanged and
    // closeUp are emitted.
    moveLookupTo(row);
    store(m_items->index(row, 0).data(KeyRole));
    emit closeUp(m_value != before);
}

void DBLookupCombo::moveLookupTo(int row)
{
    if (!m_movesLookup || !m_lookup || !m_lookup->isActive() || m_lookup->isEditing() || row < 0)
        return;
    const Engine::Bookmark chosen{m_items->index(row, 0).data(RowIdRole)};
    // The row may have gone since the list was read, so the bookmark is checked before the jump.
    if (!chosen.isValid() || !m_lookup->bookmarkValid(chosen))
        return;
    m_lookup->gotoBookmark(chosen);
}

void DBLookupCombo::showPopup()
{
    m_valueAtDropDown = m_value;
    // Handlers run before the list is read, so what they change in the lookup dataset shows in
    // this drop-down.
    emit dropDown();
    // Rows posted through any other cursor since the list was read belong in it.
    rereadLookup();
    refreshList();
    listView();
    QComboBox::showPopup();
}

void DBLookupCombo::hidePopup()
{
    QComboBox::hidePopup();
}

// Finds the text for a key without reading the whole list, which lets a form show its records
// while the lists are unread. The key itself is shown when the dataset is closed, a field is
// missing or no row matches.
QString DBLookupCombo::lookupText(const QString &key) const
{
    if (key.isEmpty() || !m_lookup || !m_lookup->isActive() || m_displayFields.isEmpty())
        return key;
    if (!m_lookup->findField(m_lookupField) || !m_lookup->findField(m_displayFields.first()))
        return key;
    const QVariantList found = m_lookup->lookup(m_lookupField, {key}, m_displayFields.first());
    return found.isEmpty() || !found.first().isValid() ? key : found.first().toString();
}

bool DBLookupCombo::rereadLookup()
{
    // A lookup dataset being edited or inserted into is not refreshed; the list is then built from
    // the rows as they stand.
    if (!m_lookup || !m_lookup->isActive() || m_lookup->state() != Engine::DataSetState::Browse)
        return false;
    return guarded(QStringLiteral("DBLookupCombo.DropDown"), [this] { m_lookup->refresh(); });
}

void DBLookupCombo::invalidateList()
{
    if (!m_readOnDemand) {
        refreshList();
        return;
    }
    // A form sets a combo's lookup dataset, key and display fields one after the other, each
    // invalidating a list that was never read: an empty model is left alone.
    if (m_items->rowCount() > 0 || m_items->columnCount() > 0) {
        m_showing = true;
        m_items->clear();
        m_showing = false;
    }
    // The next ensureList reads the rows again; meanwhile showKey gets its text from lookupText.
    m_listRead = false;
    showKey(m_value);
}

void DBLookupCombo::ensureList()
{
    if (!m_listRead)
        refreshList();
}

// Copies the lookup rows into the model. Display fields the dataset lacks are skipped, and if none
// is left the key is shown. Without an open dataset or its key field the list stays empty and
// counts as unread, so ensureList will try again. Clearing the model loses the current row, which
// is why the work ends with showKey.
void DBLookupCombo::refreshList()
{
    m_showing = true;
    m_items->clear();
    Engine::DataSet *set = m_lookup && m_lookup->isActive() ? m_lookup : nullptr;
    Engine::Field *key = set ? set->findField(m_lookupField) : nullptr;
    QList<Engine::Field *> shown;
    for (const QString &name : std::as_const(m_displayFields)) {
        if (Engine::Field *field = set ? set->findField(name) : nullptr)
            shown << field;
    }
    if (shown.isEmpty() && key)
        shown << key;
    QStringList headers;
    for (const Engine::Field *field : std::as_const(shown)) {
        QString title = fieldCaption(*set, *field);
        // A title from the selected columns wins over the field's caption.
        for (const Column &column : std::as_const(m_columns))
            if (column.field.compare(field->fieldName(), Qt::CaseInsensitive) == 0 && !column.title.isEmpty())
                title = column.title;
        headers << title;
    }
    m_items->setColumnCount(int(shown.size()));
    m_items->setHorizontalHeaderLabels(headers);
    if (key) {
        RowFetcher rows(set);
        rows.fetchAll();
        for (int row = 0; row < rows.rowCount(); ++row) {
            QList<QStandardItem *> cells;
            for (Engine::Field *field : std::as_const(shown)) {
                const QVariant value = rows.value(row, field->index());
                auto *cell = new QStandardItem(DataSetModel::displayText(*field, value));
                for (const Column &column : std::as_const(m_columns))
                    if (column.checkBox && column.field.compare(field->fieldName(), Qt::CaseInsensitive) == 0) {
                        // A check box cell shows its mark alone, without the value's text beside
                        // it.
                        cell->setText(QString());
                        cell->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
                    }
                cells << cell;
            }
            // The key is kept as text, the form in which rowOfKey compares it.
            cells.first()->setData(rows.value(row, key->index()).toString(), KeyRole);
            cells.first()->setData(rows.bookmark(row).rowId, RowIdRole);
            m_items->appendRow(cells);
        }
    }
    m_listRead = key != nullptr;
    m_showing = false;
    completeFromList();
    fitListColumns();
    showKey(m_value);
}

void DBLookupCombo::fitListColumns()
{
    QTableView *list = m_list;
    if (!list)
        return; // fitted when the list is first shown
    list->resizeColumnsToContents();
    const int charWidth = list->fontMetrics().averageCharWidth();
    // A width of 20 at 7 pixels a character gives 20 * 7 + 8 = 148 pixels. Columns with width 0
    // keep the size of their contents.
    for (int column = 0; column < m_items->columnCount() && column < m_columns.size(); ++column)
        if (m_columns.at(column).width > 0)
            list->setColumnWidth(column, m_columns.at(column).width * charWidth + 8);
    // The minimum width adds the frame, the scroll bar and all the columns, so the list can be
    // wider than the box.
    int width = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_items->columnCount(); ++column)
        width += list->columnWidth(column);
    list->setMinimumWidth(width);
}

int DBLookupCombo::rowOfText(const QString &text) const
{
    // Typed text is compared with the first column, ignoring case; of rows with equal text the
    // first wins.
    for (int row = 0; row < m_items->rowCount(); ++row) {
        if (m_items->item(row, 0)->text().compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

int DBLookupCombo::rowOfKey(const QString &key) const
{
    // An empty key means no value and matches no row. Other keys must match exactly, including
    // case.
    if (key.isEmpty())
        return -1;
    for (int row = 0; row < m_items->rowCount(); ++row) {
        if (m_items->item(row, 0)->data(KeyRole).toString() == key)
            return row;
    }
    return -1;
}

void DBLookupCombo::setValue(const QString &key)
{
    // Sets and shows the key without writing to the field or emitting valueChanged; store does
    // both.
    m_value = key;
    showKey(key);
}

void DBLookupCombo::showKey(const QString &key)
{
    m_showing = true;
    const int row = rowOfKey(key);
    const QString text = row >= 0 ? m_items->item(row, 0)->text() : lookupText(key);
    // Every refresh of the record shows the key again; what already shows is left as it is.
    if (row != currentIndex())
        setCurrentIndex(row);
    if (text != currentText())
        setEditText(text);
    // The box now shows the stored value, so no typing is left to commit.
    m_typed = false;
    m_showing = false;
}

void DBLookupCombo::showValue()
{
    Engine::Field *field = m_link->field();
    // A combo without a data source keeps the key given by setValue or store.
    if (!field && !m_link->dataSource())
        return;
    m_value = field && m_link->value().isValid() ? field->asString() : QString();
    showKey(m_value);
    lineEdit()->setReadOnly(m_listOnly || !m_link->canModify());
    // Tag 1 marks a control the form's rights locked: the next record must not unlock it.
    const bool locked = property("tag").toInt() == 1;
    setEnabled(!locked && (m_link->canModify() || !field));
}

bool DBLookupCombo::store(const QVariant &key)
{
    const QString text = key.isValid() ? key.toString() : QString();
    if (m_link->dataSource()) {
        // An empty key is written as null. m_value is not set on this path: it follows when the
        // link's refresh runs showValue. A refused write returns before valueChanged is emitted.
        if (!m_link->write(key.isValid() && !text.isEmpty() ? key : QVariant()))
            return false;
    } else {
        m_value = text;
        showKey(text);
    }
    emit valueChanged(m_value);
    return true;
}

void DBLookupCombo::commitTyped()
{
    if (m_typed && !m_listOnly)
        commitText(currentText());
}

void DBLookupCombo::commitText(const QString &typed)
{
    // Cleared first, so that a focus loss while a notInList handler runs does not commit the same
    // text again.
    m_typed = false;
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        store(QVariant());
        return;
    }
    // The text is looked for in the list already read, then once more after a reread; only if both
    // fail is notInList emitted. Emptied text has already been stored as null above.
    ensureList();
    int row = rowOfText(text);
    if (row < 0 && rereadLookup()) {
        refreshList(); // an entry another cursor posted is no new entry
        row = rowOfText(text);
    }
    if (row >= 0) {
        moveLookupTo(row);
        store(m_items->item(row, 0)->data(KeyRole));
        return;
    }
    // Remembered to tell afterwards whether the handler changed the field.
    const QVariant before = m_link->value();
    bool accept = false;
    emit notInList(text, &accept);
    // A refused entry puts the stored value's text back in place of the typing.
    if (!accept) {
        if (m_link->dataSource())
            showValue();
        else
            showKey(m_value);
        return;
    }
    // The handler may have added the entry to the lookup dataset, so the list is read again. This
    // also shows the old key's text in the box, which is why the last branch sets the typed text
    // again.
    refreshList();
    // The handler may have stored the new entry's key itself.
    if (m_link->dataSource() && m_link->value() != before) {
        showValue();
        return;
    }
    row = rowOfText(text);
    if (row >= 0) {
        store(m_items->item(row, 0)->data(KeyRole));
    } else if (!m_displayFields.isEmpty() && m_displayFields.first().compare(m_lookupField, Qt::CaseInsensitive) == 0) {
        // With a list of city names that stores the names themselves, an accepted "Oslo" is its
        // own key.
        store(text); // the list stores its text: the typed text stays
    } else {
        m_showing = true;
        setEditText(text); // accepted without an entry: the text stays in the box
        m_showing = false;
    }
}

void DBLookupCombo::focusOutEvent(QFocusEvent *event)
{
    // Runs before the base class handles the focus loss, so leaving the box commits what was
    // typed.
    commitTyped();
    QComboBox::focusOutEvent(event);
}

} // namespace Toolkit
