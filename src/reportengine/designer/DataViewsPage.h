#pragma once

#include "reportengine/DataView.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace ReportEngine {

class DataDictionary;
class ReportDesign;

// The data views of the layout as SQL text, beside the data dictionary: its tables by alias
// with their fields (those the dictionary hides left out) and the joins of the chosen table.
// Fields go into the select list only when selectable and into ORDER BY only when sortable.
// "Apply" makes the edited views the layout's, as one undoable step.
class DataViewsPage : public QWidget
{
    Q_OBJECT
public:
    DataViewsPage(ReportDesign &design, const DataDictionary *dictionary, QWidget *parent = nullptr);

    // Shows the layout's views again (after a load or an undo), keeping the chosen view.
    void reload();
    // The page holds edits not applied yet; an undo elsewhere does not throw them away.
    bool hasPendingEdits() const;
    void apply();
    QList<DataView> views() const;

    QListWidget *viewList() const { return m_views; }
    QPlainTextEdit *sqlEditor() const { return m_sql; }
    QTreeWidget *dictionaryTree() const { return m_tree; }
    QListWidget *joinList() const { return m_joins; }

    // What the buttons insert at the SQL cursor, for the selected dictionary entry.
    void insertTable();
    void insertField();
    void insertOrderBy();
    void insertJoin();

private:
    void showView(int row);
    void storeView();
    void addView();
    void removeView();
    void dictionarySelectionChanged();
    void insertText(const QString &text);

    ReportDesign &m_design;
    const DataDictionary *m_dictionary;
    QList<DataView> m_loaded; // as last shown
    QList<DataView> m_edited;
    int m_row = -1;
    QListWidget *m_views;
    QLineEdit *m_name, *m_pipeline, *m_database;
    QComboBox *m_master;
    QPlainTextEdit *m_sql;
    QTreeWidget *m_tree;
    QListWidget *m_joins;
    QPushButton *m_insertField, *m_insertOrder, *m_insertJoin;
};

} // namespace ReportEngine
