#pragma once

#include "DataAware.h"

#include <QComboBox>

class QStandardItemModel;
class QTableView;

namespace Toolkit {

// Lookup combo: the field holds a key of the lookup dataset (lookupField), the box shows the
// first of the display fields and drops down a list with all of them. Typed text that matches
// no row raises notInList; a handler that adds the entry sets *accept, and the box then picks
// the new row (or, for lists that store their text, stores the text). Refused text goes back
// to the stored value.
class DBLookupCombo : public QComboBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);

    Engine::DataSet *lookupDataSet() const { return m_lookup; }
    void setLookupDataSet(Engine::DataSet *dataSet);
    const QString &lookupField() const { return m_lookupField; }
    void setLookupField(const QString &field);
    const QStringList &displayFields() const { return m_displayFields; }
    void setDisplayFields(const QStringList &fields);

    // Drop-down columns as lines "Field<tab>Width<tab>Title" (width in characters); a line
    // "Field;CheckBox;True;False" shows that column's Boolean as a check box. Setting them
    // replaces the display fields; an empty list clears them.
    struct Column
    {
        QString field;
        int width = 0;
        QString title;
        bool checkBox = false;
    };
    void setSelectedColumns(const QStringList &lines);
    QStringList selectedColumns() const { return m_columnLines; }
    const QList<Column> &columns() const { return m_columns; }
    // Column titles over the drop-down list (off unless asked for).
    bool showTitles() const { return m_showTitles; }
    void setShowTitles(bool on);
    // A list-only combo takes no typed text: only entries of the list can be chosen.
    bool isListOnly() const { return m_listOnly; }
    void setListOnly(bool on);

    // The chosen key as text, also without a data source.
    QString value() const { return m_value; }
    void setValue(const QString &key);

    // Re-reads the lookup rows (after an entry was added).
    void refreshList();
    void ensureList();
    // Read the list only when it first drops down or typed text is looked for (long lists on
    // forms with many combos); until then the shown text is looked up. Off unless asked for.
    void setReadOnDemand(bool on) { m_readOnDemand = on; }
    // The lookup dataset is moved to the row the user picks, before the value is stored, so that
    // the pick's other columns can be read from it (rows of one key stay apart). Off unless
    // asked for: a lookup dataset is often some window's own cursor.
    void setMovesLookupToChoice(bool on) { m_movesLookup = on; }
    // Takes typed text as if the user had left the box.
    void commitText(const QString &text);
    // Picks the entry of the list row as the user does (the close-up follows).
    void chooseRow(int row);

    // The drop-down table; made here when the list has not dropped down yet.
    QTableView *view() const;

    void showPopup() override;
    void hidePopup() override;

signals:
    void notInList(const QString &text, bool *accept);
    void valueChanged(const QString &key);
    // The list is about to drop down; the list has been closed (changed: the user picked
    // another entry than the one stored before).
    void dropDown();
    void closeUp(bool changed);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void showKey(const QString &key);
    int rowOfText(const QString &text) const;
    int rowOfKey(const QString &key) const;
    bool store(const QVariant &key);
    void commitTyped();
    // Columns as wide as their headers and texts, the drop-down as wide as its columns.
    void fitListColumns();
    void invalidateList();
    void moveLookupTo(int row);
    // Reads the lookup dataset again from its table; false when it cannot (closed, editing).
    bool rereadLookup();
    // The shown text of a key read from the lookup dataset when the list was not read yet.
    QString lookupText(const QString &key) const;
    // The drop-down table, made when the list is first shown.
    QTableView *listView();
    // Inline completion over the list once it holds entries.
    void completeFromList();

    QStandardItemModel *m_items;
    QTableView *m_list = nullptr;
    bool m_completing = false;
    Engine::DataSet *m_lookup = nullptr;
    QString m_lookupField = QStringLiteral("Code");
    QStringList m_displayFields;
    QString m_value;
    bool m_showing = false;
    bool m_typed = false;
    bool m_showTitles = false;
    bool m_listOnly = false;
    bool m_listRead = false;
    bool m_readOnDemand = false;
    bool m_movesLookup = false;
    QString m_valueAtDropDown;
    QStringList m_columnLines;
    QList<Column> m_columns;
};

} // namespace Toolkit
